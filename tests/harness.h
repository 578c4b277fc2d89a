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
        false;                 // the file's bytes come through a pipe (false where there is none)
    long fileSizeLimit = -1;   // >= 0: every write past that many bytes of a file fails
    long openFilesLimit = -1;  // >= 0: at most that many files open at once
    bool unprivileged = false; // as uid and gid 65534 where the tests run as root
    bool outputClosed = false; // standard output is a pipe whose reader has gone (outPath unused)
    int ignoredSignal = 0;     // > 0: this signal is ignored when the program starts (POSIX)
    std::string fault;         // the program's environment variable ORVMODEL_FAULT, where set
    std::string trace;         // and ORVMODEL_TRACE, the fault seam's trace file (POSIX)
    bool coreDumps = false;    // a run a fault ends may leave a core file (POSIX)
    std::string home;          // HOME for the program where not empty (POSIX)
};

// Runs program in folder dir as launch says (every name in UTF-8), standard
// output and standard error written to outPath and errPath. Sets *status to
// the exit status, or -1 when the program did not end normally, and
// *inputTaken to the bytes it took from its standard input file (-1 where
// that cannot be told); false when it could not be run as asked.
bool runProcess(const std::string &program, const std::string &dir, const Launch &launch,
                const std::string &outPath, const std::string &errPath, int *status,
                long long *inputTaken);

// A run started and not yet waited for (POSIX).
struct Running {
    long long id = -1; // the process
    int input = -1;    // standard input as the harness opened it
    bool throughPipe = false;
    bool coreDumped = false; // the signal that ended it dumped a core (POSIX)
};

// Starts program as runProcess does, without waiting for it; then
// waitProcess waits for its end, telling as runProcess does, and
// *endSignal the signal that ended it (0 when it ended by itself). False
// when it could not be started or waited for, and on Windows.
bool startProcess(const std::string &program, const std::string &dir, const Launch &launch,
                  const std::string &outPath, const std::string &errPath, Running *running);
bool waitProcess(Running *running, int *status, int *endSignal, long long *inputTaken);
// Sends a signal to a run started by startProcess (POSIX).
bool signalProcess(const Running &running, int signal);

// The signals that interrupt a run, by their names: on POSIX every signal
// that can be caught and whose default ends a program (SIGINT, SIGTERM,
// SIGHUP, SIGQUIT, ..., and sent by another program the signals of a fault,
// SIGABRT, SIGSEGV, ...), but SIGPIPE and SIGXFSZ; none elsewhere.
struct Interruption {
    int signal;
    const char *name;
};
std::vector<Interruption> interruptions();

// True where the tests run as root, so that a Launch with unprivileged
// runs the program as another user.
bool runningAsRoot();

// POSIX entries: a FIFO, a symbolic link to target, a socket, and (only
// root may make one) a device like /dev/null. False elsewhere.
bool makeFifo(const std::string &path);
bool makeSymlink(const std::string &target, const std::string &path);
bool makeSocket(const std::string &path);
bool makeNullDevice(const std::string &path);

// The numeric owner and group of an entry, and setting them (-1 keeps
// one as it is). False where there are none.
bool getOwner(const std::string &path, long *uid, long *gid);
bool setOwner(const std::string &path, long uid, long gid);

// Holds the file at path open until releaseHeldFiles, as a program that has
// it open may on Windows: sharing it with no other program (an install tool
// reading it), or, with sharingAll, letting others read, write and delete it
// (a backup or a sync tool, an editor). False elsewhere.
bool holdFile(const std::string &path, bool sharingAll = false);
void releaseHeldFiles();

// Sets and reads a file's Windows attributes (hidden 0x02, system 0x04,
// normal 0x80). False elsewhere.
bool setAttributes(const std::string &path, unsigned attributes);
bool getAttributes(const std::string &path, unsigned *attributes);

// A UTF-8 path as the standard library's file system calls take it: on
// Windows the "\\?\" form of its full path, so that a path longer than
// the system's limit is one too.
std::filesystem::path fsPath(const std::string &path);
// Opens the file at a UTF-8 path, as fopen does.
FILE *openFile(const std::string &path, const char *mode);

// Removes a scratch folder and all it holds, read-only files included.
bool removeTree(const std::string &dir);
// Every entry below dir (links not followed), each a path relative to it
// in UTF-8 with '/' between its parts, put in names; false when a folder
// among them could not be listed whole.
bool listTree(const std::string &dir, std::vector<std::string> *names);

#endif
