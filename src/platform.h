// The thin layer between orvmodel and the system it runs on: the arguments
// and their wildcards, the search of a folder for plain files, finding,
// creating and replacing files, file identity, the console and its window,
// signals, and the clock. Names are UTF-8 on every system.
// platform_posix.cpp and platform_windows.cpp implement the parts that differ;
// platform_common.cpp holds what is the same everywhere.
#ifndef ORVMODEL_PLATFORM_H
#define ORVMODEL_PLATFORM_H

#include <cerrno>
#include <cstddef>
#include <cstdio>

// One entry delivered by the directory search.
struct FindData {
    char name[768]; // the entry's full file name, UTF-8 (up to 255 UTF-16 units)
};

// An open directory search. It delivers plain files alone: no folders, no
// hidden files, no system files (on Windows, by their attributes; on POSIX,
// names beginning with '.' are hidden, and whatever is not a regular file
// once links are followed, a FIFO, a socket, a device or a dangling link,
// counts as a system file). Read-only files are delivered.
struct FindHandle {
    void *handle;
    char pattern[256]; // the name part of the pattern
};

// Starts a search for the plain files matching pattern ('*' and '?'
// wildcards, letters matched without regard to case, by the system's rule:
// matchesWindowsPattern on Windows, matchesPattern elsewhere), delivered in name
// order (letters compared without regard to case) where the system does not
// keep one of its own. Returns 0 and fills entry when one is delivered, -1
// when there is none or the search failed; the handle needs findClose only
// after 0.
int findFirst(const char *pattern, FindHandle *search, FindData *entry);
// Delivers the next entry: 0, or -1 when there is none.
int findNext(FindHandle *search, FindData *entry);
void findClose(FindHandle *search);

// Wildcard match of a file name against a pattern, without regard to the
// case of ASCII letters; a '?' stands for one character (a UTF-8 sequence).
bool matchesPattern(const char *pattern, const char *name);
// The same by the rule of Windows' own matching (its dir): a '?' never
// stands for a '.', and where the name has a '.' or has ended it stands for
// nothing, so that "WMM?.COF" matches "WMM.COF"; a '.' before a '*', a '?'
// or the pattern's end matches the end of a name too, so that "*.*" and
// "noext.*" match "noext"; and "*." matches the names without a '.'.
bool matchesWindowsPattern(const char *pattern, const char *name);
// Two names equal without regard to the case of ASCII letters.
bool equalWithoutCase(const char *a, const char *b);

// The longest path the program handles, its NUL included.
const size_t pathCapacity = 4096;
// The length of the name of a temporary file: ".orvmodel-XXXXXXXX.tmp".
const size_t tempNameLength = 22;
// The longest path of a model file named on the command line: the
// temporary file beside its database file, whose name may be 21 characters
// longer than the path's last part (of one character at least), fits in
// pathCapacity too.
const size_t longestPath = pathCapacity - tempNameLength;

// Whatever the process needs of the system before it starts: on POSIX, a
// write past a file size limit, or to a pipe no one reads any more, fails
// like one on a full disk instead of ending the program. And an interruption
// (on POSIX every signal that can be caught and whose default ends the
// program: SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1 and the others; on
// Windows Ctrl-C, Ctrl-Break or a closed console window) removes the
// temporary file that createNewFile made and that neither replaceFile nor
// removeTempFile has dealt with yet, then ends the program as the
// interruption would have ended it. A signal ignored when the program starts
// (as nohup ignores SIGHUP) stays ignored.
void prepareProcess();
// Lets through an interruption that replaceFile held: it then ends the
// program as it would have. Nothing where none is held.
void releaseInterruptions();
// Replaces the arguments main was given by the program's arguments in
// UTF-8: on Windows those of the wide command line, which hold every name
// whatever the code page; elsewhere they are left as they are.
void takeArguments(int *argc, char ***argv);

// The files one argument of the command line names, each in turn. On
// Windows, where the shell leaves wildcards to the program, an argument
// holding '*' or '?' in its last part names each plain file of its folder
// that matches it, in the listing's order; every other argument, and every
// argument elsewhere, names itself. The holder owns the matches: they are
// released when it goes, whether every path was taken or not, so a caller
// may stop early; a path it delivers lasts as long as the holder (or, for
// the argument itself, as the argument). One holder takes one argument, and
// is never copied.
struct ArgumentFiles {
    char *paths = nullptr;      // the matches, each ended by a NUL (nullptr: arg itself)
    const char *next = nullptr; // the next path to deliver
    size_t left = 0;            // how many are still to come

    ArgumentFiles() = default;
    ArgumentFiles(const ArgumentFiles &) = delete;
    ArgumentFiles &operator=(const ArgumentFiles &) = delete;
    ~ArgumentFiles();
};
// Starts files, a holder not used before, on the files arg names; false
// when it is a pattern matching none (or its matches do not fit in memory).
bool expandArgument(const char *arg, ArgumentFiles *files);
// The next path, or nullptr when there is no more.
const char *nextArgumentFile(ArgumentFiles *files);

// The name the system's calls get for path, in UTF-8: on Windows a path
// whose full form is too long for a folder's path there (248 characters,
// 12 below a file's 260) in the "\\?\" form of its full path ("\\?\UNC\"
// for a server's share), which has no limit of its own; every other path,
// and every path elsewhere, as it is. False when it does not fit in size.
bool systemPathName(const char *path, char *name, size_t size);

// The part of path after its last folder separator: '/' on POSIX; '/', '\\'
// and a drive's ':' on Windows.
const char *baseName(const char *path);
// True on Windows when path holds a ':' past its drive ("C:", "\\?\C:"):
// there it names a stream inside a file, "WMM.COF:x" one of WMM.COF. False
// elsewhere, where ':' is a character of names.
bool namesFileStream(const char *path);
// True for the system's own way of asking for help: "/?" on Windows.
bool isSystemHelpOption(const char *arg);

// A file dragged into a terminal or a console window is typed as its path,
// quoted as the system quotes it. True when line is quoted so, its path
// then in path (size bytes, cut short where it does not fit). On POSIX: a
// line that begins with a quote (after spaces) or holds a backslash before
// a character the shell reads otherwise (as a terminal writes "\ ", "\("
// or "\&" in a dragged path; "sub\abc" is no such line), and is one word
// by the shell's quoting rules (single quotes, double quotes, a backslash
// outside single quotes), the spaces around it dropped; a "~/" it begins
// with, unquoted, stands for the home folder (HOME). On Windows: a line in
// double quotes, the spaces around them dropped, and a backslash a folder
// separator.
bool quotedPath(const char *line, char *path, size_t size);
// True when path is absolute, a path that does not start from the current
// folder: on Windows a drive letter and ':' ("C:\models\WMM.COF", and
// "c:wmm" from that drive's own current folder), a leading '\' or '/' (from
// the current drive's root, or "\\" a server's share); on POSIX a leading
// '/' or "~/". fullPath (size bytes, cut short where it does not fit) then
// holds it, on POSIX a "~/" the home folder (HOME) where that is set.
bool absolutePath(const char *path, char *fullPath, size_t size);
// What is wrong with the quotes of a typed line that quotedPath does not
// take, where they leave it no name: on Windows, a line that begins with a
// '"' (after spaces) but does not end with one ('"' is in no name there), or
// one that begins with a single quote and holds a ':', which would name a
// stream (Windows quotes a path in double quotes alone). Never on POSIX.
enum QuotesFault {
    quotesSound,
    quoteUnclosed, // a '"' that begins the line ends nothing
    quoteSingle,   // a path in single quotes
};
QuotesFault typedQuotesFault(const char *line);

enum OpenStatus {
    openDone,
    openMissing,   // no such file (or not a file on a disk)
    openAmbiguous, // several files match the name without regard to case
    openRefused,   // the file is there but cannot be opened: failureReason says why
};

// Opens the file path for reading in binary mode: a file on a disk (on
// Windows, never a device). nullptr when it cannot be opened.
FILE *openForReading(const char *path);
// Opens the model file path for reading in binary mode. Where no entry has
// the name as written and the file system tells letter case apart, opens the
// one regular file in its folder whose name equals the last part of path
// without regard to the case of ASCII letters, as Windows does; folder parts
// are used as written. When several do, nothing is opened and matches holds
// their names in name order, separated by ", " (cut short to fit). A file
// that is there but cannot be opened is openRefused, its failure noted.
FILE *openModelFile(const char *path, OpenStatus *status, char *matches, size_t matchesSize);
// The last part of path as its file is named in full: on Windows, where
// path names it by its short (8.3) name (such as M_LL~XLA.COF), its long
// name; else that part as written. False when it does not fit in size.
bool longBaseName(const char *path, char *name, size_t size);

// Why the last open or creation of a file failed, as the platform layer
// notes it where the system refused it.
enum FileFailure {
    failOther,        // none of these: the system's own error number is kept
    failDenied,       // the file may not be read
    failFolderDenied, // its folder may not be written
    failReadOnly,     // the file is read-only
    failInUse,        // another program holds it open
    failHeld,         // another program holds the file to be replaced
    failDiskFull,
    failReadOnlyDisk,
    failIsFolder,    // a folder has the name of the file to make
    failLinks,       // its symbolic links loop, or run too deep
    failTooLong,     // its path is too long
    failPermissions, // the replaced file's permissions could not be copied
    failTempNames,   // every name tried for the temporary file was taken
    failOtherOwner,  // it belongs to another user, whose it is alone to replace
};
// Notes failure (with the system's error number, for failOther) as the
// last; the platform files call it where the system refuses a file.
void noteFailure(FileFailure failure, long code = 0);
// The failure noted last in a few plain words, with what to do where that
// helps: "permission denied", "it is read-only; make it writable or delete
// it, then try again".
const char *failureReason();

// True when path, its links followed, names an existing entry that is
// neither a regular file nor a folder: a device, a FIFO, a socket.
bool isSpecialFile(const char *path);
// The file that writing path replaces: where path is a symbolic link, the
// file the link finally points to (which need not exist yet); else path.
// False when that cannot be told (a loop of links, a path too long).
bool resolveLinks(const char *path, char *target, size_t size);
// Creates a new empty file for writing in binary mode in the folder of path,
// with a name that neither the listing of model files nor a database file
// ever has; its name is put in tempName. It gets the permissions of the
// regular file at path where there is one (see copyPermissions), else those
// a newly created file gets. nullptr when it cannot be created or given
// those permissions, its failure noted.
FILE *createTempFile(const char *path, char *tempName, size_t size);
// Creates the temporary file name, which must not exist yet, for writing in
// binary mode with the permissions a newly created file gets; until
// replaceFile or removeTempFile, an interruption removes it. nullptr when
// it cannot be created; *taken tells whether that is because it exists.
FILE *createNewFile(const char *name, bool *taken);
// Gives the file open on stream the permission bits of the regular file
// from, and its group where the user may set that; nothing where from does
// not exist or is a folder. False when that fails.
bool copyPermissions(const char *from, FILE *stream);
// Flushes what was written to the file open on stream through to the disk.
// False when that fails.
bool syncFile(FILE *stream);
// Closes the file written on stream; false when that fails.
bool closeFile(FILE *stream);
// Starts writing to the disk what was written to the file open on stream,
// without waiting, so that syncFile later has less to wait for.
void startWriteback(FILE *stream);
// The folder that holds a file about to be replaced, opened before the file
// takes its new name so that the name can be flushed to the disk after.
struct FolderHandle {
    long long handle; // -1: not open
};
// Opens the folder that holds path. A folder that may be written but not
// read cannot be opened: then handle stays -1, and the file put there is
// not flushed with its folder. False when the folder cannot be opened for
// another reason.
bool openFolder(const char *path, FolderHandle *folder);
// Puts the closed file tempName in the place of path in one step, replacing
// what was there; on Windows it takes the hidden and system attributes of
// the file it replaces. False when that fails (tempName is then still
// there), and where an existing file at path may not be written; its failure
// noted. Once it has succeeded, interruptions are held until
// releaseInterruptions, so that an interrupted run still flushes the folder
// and says what it wrote.
bool replaceFile(const char *tempName, const char *path);
// Flushes the folder opened by openFolder to the disk, so that the file just
// put there by replaceFile stays there after a crash, and closes it. False
// when that fails; true for a folder that was not opened.
bool syncFolder(FolderHandle *folder);
// Closes the folder opened by openFolder without flushing it.
void closeFolder(FolderHandle *folder);
// Removes the temporary file tempName; false when that fails.
bool removeTempFile(const char *tempName);

// True when path names the file open on stream (same device and file), so
// that writing path would destroy what is being read.
bool isSameFile(FILE *stream, const char *path);
// The identity of an existing file, links followed: its device and file
// number (on Windows, its volume and file index).
struct FileId {
    unsigned long long device;
    unsigned long long file;
};
// False when path names no file whose identity can be told.
bool fileIdentity(const char *path, FileId *id);
// The identity of the file openModelFile opens for path, found as it finds
// it (on Windows by the system: in any letter case, by its short name),
// without opening it. False when it finds none.
bool modelFileIdentity(const char *path, FileId *id);

// A console program started from Explorer gets a console window of its own,
// which closes the moment the program ends. True when the console was made
// for this program alone (it counts processCount processes, this one among
// them) and standard input is that console, so that a wait is seen and
// answered there. From a terminal, a script or with redirected input: false.
bool consoleWindowIsOwn(unsigned long processCount, bool inputIsConsole);
// When the console window is the program's own, asks "Press Enter to close
// this window." and waits for a line; elsewhere does nothing.
void holdConsoleWindow();
// The stream the typed line is read from: standard input; on Windows the
// line taken from it as UTF-8, read from the console as UTF-16 there, and
// when redirected as UTF-8 where it is UTF-8 text, else in the code page
// its writer used (a pipe: the console's input code page, or the OEM one
// without a console; a file: the ANSI code page).
FILE *typedInput();

// The calls of the platform layer that the test build of the program
// (orvmodel-faults, compiled with ORVMODEL_FAULTS) can be made to fail. Its
// environment variable ORVMODEL_FAULT names one of them (faultNames), with
// ":N" to fail only the first N calls, or several separated by ','
// ("interruptReplaced,slowConsole"); ORVMODEL_TRACE names a file to which
// it adds a line for each system call that puts the database file on the
// disk (the flushes, the rename, the folder's close, the interruptions
// let through: traceCall). The program as it ships has no such build and
// reads no such variable: faultAt is then false and traceCall nothing, at
// no cost.
enum FaultPoint {
    faultSyncFile,          // the flush of the temporary file fails
    faultCloseFile,         // closeFile fails
    faultCopyPermissions,   // copyPermissions fails
    faultTempNameTaken,     // createNewFile finds its name taken
    faultSyncFolder,        // the folder's flush fails
    faultInterruptWriting,  // an interruption as syncFile starts
    faultInterruptReplaced, // an interruption the moment replaceFile has succeeded
    faultOpenFolder,        // openFolder cannot open the folder (not for want of permission)
    faultFolderUnsyncable,  // the folder's flush is one its file system cannot do (EINVAL)
    faultTempNameRace,      // another program makes the temporary file's name first (POSIX)
    faultWriteEntry,        // the write of the record-list entry fails
    faultWriteRecord,       // the write of a block of the record fails
    faultCrashWriting,      // the program's own fault as syncFile starts (POSIX)
    faultAbortReplaced,     // another program sends SIGABRT the moment replaceFile has
                            // succeeded (POSIX)
    faultSlowConsole,       // the console takes its time to show each piece (Windows)
    faultPoints
};
#ifdef ORVMODEL_FAULTS
// True when the call at point is to fail this time.
bool faultAt(FaultPoint point);
// Interrupts the program as Ctrl-C does, where faultAt(point).
void interruptAt(FaultPoint point);
// Adds the line call to the trace.
void traceCall(const char *call);
#else
inline bool faultAt(FaultPoint) {
    return false;
}
inline void interruptAt(FaultPoint) {}
inline void traceCall(const char *) {}
#endif
// The result of a system call that fails with -1 and errno, as the fault
// seam passes it on: -1 with errno set to error where point is to fail
// (faultPoints: none), else result.
inline int faultResult(int result, FaultPoint point, int error) {
    if (point != faultPoints && faultAt(point)) {
        errno = error;
        return -1;
    }
    return result;
}

// The current calendar time in seconds since 1970-01-01 00:00:00 UTC.
long long systemClock();
// The clock the program reads; tests replace it to fix the time.
extern long long (*readClock)();
// The day of the proleptic Gregorian calendar that is days days after
// 1970-01-01 (before it, where negative): its year, month 1 to 12 and day 1
// to 31.
void civilDate(long long days, long long *year, int *month, int *day);
// The days since 1970-01-01 to the day in which the time t (seconds since
// 1970-01-01 00:00:00) falls, counted down for a time before it.
inline long long daysOfTime(long long t) {
    return t >= 0 ? t / 86400 : -((-t + 86399) / 86400);
}

#endif
