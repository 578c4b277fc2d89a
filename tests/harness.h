// What the end-to-end tests need of the system they run on, beyond the
// standard library: starting the program, and the kinds of file system
// entries only one platform has. harness_posix.cpp and harness_windows.cpp
// implement it.
#ifndef ORVMODEL_HARNESS_H
#define ORVMODEL_HARNESS_H

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

// True on Windows, where the program's standard output and standard error
// are text streams that end a line in CR LF, and files have attributes.
extern const bool onWindows;

// How the program is started.
struct Launch {
    std::vector<std::string> args; // its arguments
    std::string inPath;            // standard input from this file; the null device when empty
    bool inputThroughPipe =
        false;               // the file's bytes come through a pipe (false where there is none)
    long fileSizeLimit = -1; // >= 0: every write past that many bytes of a file fails
};

// Runs program in folder dir as launch says (every name in UTF-8), standard output and standard
// error written to outPath and errPath. Sets *status to the exit status, or
// -1 when the program did not end normally, and *inputTaken to the bytes it
// took from its standard input file (-1 where that cannot be told); false
// when it could not be run as asked.
bool runProcess(const std::string &program, const std::string &dir, const Launch &launch,
                const std::string &outPath, const std::string &errPath, int *status,
                long long *inputTaken);

// POSIX entries: a FIFO, and a symbolic link to target. False elsewhere.
bool makeFifo(const std::string &path);
bool makeSymlink(const std::string &target, const std::string &path);

// Sets a file's Windows attributes (hidden 0x02, system 0x04, normal 0x80).
// False elsewhere.
bool setAttributes(const std::string &path, unsigned attributes);

// A UTF-8 path as the standard library's file system calls take it: on
// Windows the "\\?\" form of its full path, so that a path longer than
// the system's limit is one too.
std::filesystem::path fsPath(const std::string &path);
// Opens the file at a UTF-8 path, as fopen does.
FILE *openFile(const std::string &path, const char *mode);

// Removes a scratch folder and all it holds, read-only files included.
bool removeTree(const std::string &dir);

#endif
