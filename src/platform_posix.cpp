// The platform layer on POSIX systems (Linux, macOS, the BSDs).
#include "platform.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

long long systemClock() {
    return static_cast<long long>(time(nullptr));
}

// A terminal window outlives the program: nothing to hold.
void holdConsoleWindow() {}

bool isSameFile(FILE *stream, const char *path) {
    struct stat open;
    struct stat named;
    if (fstat(fileno(stream), &open) != 0 || stat(path, &named) != 0) {
        return false;
    }
    return open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

bool fileIdentity(const char *path, FileId *id) {
    struct stat st;
    if (stat(path, &st) != 0) {
        return false;
    }
    id->device = static_cast<unsigned long long>(st.st_dev);
    id->file = static_cast<unsigned long long>(st.st_ino);
    return true;
}

// Splits pattern into the directory to search and the name part to match.
static bool splitPattern(const char *pattern, char *dir, size_t dirSize, char *name,
                         size_t nameSize) {
    const char *slash = strrchr(pattern, '/');
    const char *namePart = slash ? slash + 1 : pattern;
    size_t dirLen = slash ? static_cast<size_t>(slash - pattern) + 1 : 0;
    if (dirLen + 2 > dirSize || strlen(namePart) + 1 > nameSize) {
        return false;
    }
    if (dirLen == 0) {
        strcpy(dir, ".");
    } else {
        memcpy(dir, pattern, dirLen);
        dir[dirLen] = '\0';
    }
    strcpy(name, namePart);
    return true;
}

// Fills entry for the directory entry name when it is a plain file: a
// regular file once links are followed, whose name does not begin with '.'.
static bool describeEntry(int dirFd, const char *name, FindData *entry) {
    struct stat st;
    if (name[0] == '.' || fstatat(dirFd, name, &st, 0) != 0 || !S_ISREG(st.st_mode)) {
        return false;
    }
    strcpy(entry->name, name);
    return true;
}

// Name order as Windows lists a folder: letters compared as upper case,
// then byte for byte, so that the order is a total one.
static int compareNames(const char *a, const char *b) {
    for (const char *p = a, *q = b;; p++, q++) {
        int x = (*p >= 'a' && *p <= 'z') ? *p - 'a' + 'A' : static_cast<unsigned char>(*p);
        int y = (*q >= 'a' && *q <= 'z') ? *q - 'a' + 'A' : static_cast<unsigned char>(*q);
        if (x != y) {
            return x - y;
        }
        if (*p == '\0') {
            return strcmp(a, b);
        }
    }
}

static int compareNamesAt(const void *a, const void *b) {
    return compareNames(*static_cast<char *const *>(a), *static_cast<char *const *>(b));
}

// The matching names of a folder, read once and sorted once; entries are
// described as they are delivered.
struct Listing {
    DIR *dir;
    char **names;
    size_t count;
    size_t capacity;
    size_t next;
};

static void freeListing(Listing *listing) {
    for (size_t i = 0; i < listing->count; i++) {
        free(listing->names[i]);
    }
    free(listing->names);
    closedir(listing->dir);
    free(listing);
}

// Adds a copy of name; false when memory ran out.
static bool addName(Listing *listing, const char *name) {
    if (listing->count == listing->capacity) {
        size_t capacity = listing->capacity == 0 ? 64 : listing->capacity * 2;
        void *grown = realloc(listing->names, capacity * sizeof *listing->names);
        if (grown == nullptr) {
            return false;
        }
        listing->names = static_cast<char **>(grown);
        listing->capacity = capacity;
    }
    char *copy = strdup(name);
    if (copy == nullptr) {
        return false;
    }
    listing->names[listing->count++] = copy;
    return true;
}

// Reads the names in folder dirName that match key (by matches) into a new
// listing, sorted once; nullptr when the folder cannot be read.
static Listing *readNames(const char *dirName, bool (*matches)(const char *, const char *),
                          const char *key) {
    Listing *listing = static_cast<Listing *>(calloc(1, sizeof(Listing)));
    if (listing == nullptr) {
        return nullptr;
    }
    listing->dir = opendir(dirName);
    if (listing->dir == nullptr) {
        free(listing);
        return nullptr;
    }
    for (;;) {
        struct dirent *de = readdir(listing->dir);
        if (de == nullptr) {
            break;
        }
        if (strlen(de->d_name) < sizeof(FindData::name) && matches(key, de->d_name) &&
            !addName(listing, de->d_name)) {
            freeListing(listing);
            return nullptr;
        }
    }
    if (listing->count > 1) {
        qsort(listing->names, listing->count, sizeof *listing->names, compareNamesAt);
    }
    return listing;
}

int findFirst(const char *pattern, FindHandle *search, FindData *entry) {
    char dirName[pathCapacity];
    if (!splitPattern(pattern, dirName, sizeof dirName, search->pattern, sizeof search->pattern)) {
        return -1;
    }
    Listing *listing = readNames(dirName, matchesPattern, search->pattern);
    if (listing == nullptr) {
        return -1;
    }
    search->handle = listing;
    if (findNext(search, entry) != 0) {
        findClose(search);
        return -1;
    }
    return 0;
}

int findNext(FindHandle *search, FindData *entry) {
    Listing *listing = static_cast<Listing *>(search->handle);
    while (listing->next < listing->count) {
        if (describeEntry(dirfd(listing->dir), listing->names[listing->next++], entry)) {
            return 0;
        }
    }
    return -1;
}

void findClose(FindHandle *search) {
    if (search->handle != nullptr) {
        freeListing(static_cast<Listing *>(search->handle));
        search->handle = nullptr;
    }
}

const char *baseName(const char *path) {
    const char *slash = strrchr(path, '/');
    return slash != nullptr ? slash + 1 : path;
}

bool systemPathName(const char *path, char *name, size_t size) {
    int n = snprintf(name, size, "%s", path);
    return n >= 0 && static_cast<size_t>(n) < size;
}

bool namesFileStream(const char *) {
    return false;
}

bool isSystemHelpOption(const char *) {
    return false;
}

// Puts the home folder (HOME) for the '~' of a path that begins with
// "~/", in place, cut short where it does not fit in size; where HOME is
// not set, the path stays as it is.
static void expandHome(char *path, size_t size) {
    const char *home = getenv("HOME");
    if (path[0] != '~' || path[1] != '/' || home == nullptr || home[0] == '\0') {
        return;
    }
    size_t homeLen = strlen(home) < size ? strlen(home) : size - 1;
    size_t restLen = strlen(path + 1);
    if (homeLen + restLen >= size) {
        restLen = size - 1 - homeLen;
    }
    memmove(path + homeLen, path + 1, restLen);
    memcpy(path, home, homeLen);
    path[homeLen + restLen] = '\0';
}

// True when text holds a backslash before a character that the shell
// reads otherwise, as a terminal escapes it in a dragged path (and as
// printf %q writes it).
static bool escapesShellCharacter(const char *text) {
    for (const char *p = strchr(text, '\\'); p != nullptr; p = strchr(p + 2, '\\')) {
        if (p[1] == '\0') {
            return false;
        }
        if (strchr(" \t!\"#$&'()*,;<=>?[\\]^`{|}~", p[1]) != nullptr) {
            return true;
        }
    }
    return false;
}

bool quotedPath(const char *line, char *path, size_t size) {
    const char *word = line + strspn(line, " \t");
    // A terminal quotes a dragged path in single quotes, or puts a
    // backslash before each character the shell would read otherwise (a
    // space, "()'&!$[]"). A backslash before any other character, or at
    // the line's end, quotes nothing: sub\abc is a name of its own.
    if (*word != '\'' && *word != '"' && !escapesShellCharacter(word)) {
        return false;
    }
    size_t n = 0;
    char quote = '\0';
    const char *p = word;
    for (; *p != '\0' && (quote != '\0' || (*p != ' ' && *p != '\t')); p++) {
        char c = *p;
        if (quote == '\0' && (c == '\'' || c == '"')) {
            quote = c;
            continue;
        }
        if (c == quote) {
            quote = '\0';
            continue;
        }
        if (c == '\\' && quote == '\0' && p[1] == '\0') {
            return false; // the line end escaped: the word goes on past it
        }
        // Outside quotes a backslash takes the next character as it is; in
        // double quotes only the characters the shell gives a meaning there.
        if (c == '\\' && (quote == '\0' ||
                          (quote == '"' && p[1] != '\0' && strchr("$`\"\\", p[1]) != nullptr))) {
            c = *++p;
        }
        if (n + 1 < size) {
            path[n++] = c;
        }
    }
    // One word: no quote left open, nothing after the spaces that end it.
    if (quote != '\0' || p[strspn(p, " \t")] != '\0') {
        return false;
    }
    path[n] = '\0';
    if (word[0] == '~' && word[1] == '/') {
        expandHome(path, size);
    }
    return true;
}

bool absolutePath(const char *path, char *fullPath, size_t size) {
    if (path[0] != '/' && !(path[0] == '~' && path[1] == '/')) {
        return false;
    }
    snprintf(fullPath, size, "%s", path);
    expandHome(fullPath, size);
    return true;
}

// Joins the count names with ", " into list; where they do not all fit,
// as many as do, then ", ...".
static void listMatches(char *const *names, size_t count, char *list, size_t size) {
    const char more[] = ", ...";
    size_t used = 0;
    for (size_t i = 0; i < count; i++) {
        const char *separator = i > 0 ? ", " : "";
        size_t len = strlen(separator) + strlen(names[i]);
        // Room for this name, and after it for the mark when more follow.
        size_t needed = len + (i + 1 < count ? sizeof more - 1 : 0);
        if (used + needed >= size) {
            snprintf(list + used, size - used, "%s", i > 0 ? more : more + 2);
            return;
        }
        snprintf(list + used, size - used, "%s%s", separator, names[i]);
        used += len;
    }
}

FILE *openForReading(const char *path) {
    return fopen(path, "rb");
}

// The failure errno tells, of an open (creating false) or of making a file
// in a folder (creating true).
static FileFailure failureOf(int error, bool creating) {
    switch (error) {
    case EACCES:
    case EPERM:
        return creating ? failFolderDenied : failDenied;
    case EBUSY:
    case ETXTBSY:
        return creating ? failHeld : failInUse;
    case ENOSPC:
    case EDQUOT:
        return failDiskFull;
    case EROFS:
        return failReadOnlyDisk;
    case EISDIR:
        return failIsFolder;
    case ELOOP:
        return failLinks;
    case ENAMETOOLONG:
        return failTooLong;
    default:
        return failOther;
    }
}

static void noteErrno(bool creating) {
    int error = errno;
    noteFailure(failureOf(error, creating), error);
}

// No entry of path's name: the one regular file of its folder whose name
// differs from it in letter case alone, put in found. Returns how many
// there are; where several, their names go in matches.
static size_t findCaseBlind(const char *path, char *found, size_t foundSize, char *matches,
                            size_t matchesSize) {
    char dirName[pathCapacity];
    char name[sizeof(FindData::name)];
    Listing *listing = nullptr;
    if (splitPattern(path, dirName, sizeof dirName, name, sizeof name) && name[0] != '\0') {
        listing = readNames(dirName, equalWithoutCase, name);
    }
    if (listing == nullptr) {
        return 0;
    }
    // The regular files among them move to the front, in their order.
    size_t count = 0;
    for (size_t i = 0; i < listing->count; i++) {
        struct stat st;
        char *candidate = listing->names[i];
        if (fstatat(dirfd(listing->dir), candidate, &st, 0) == 0 && S_ISREG(st.st_mode)) {
            listing->names[i] = listing->names[count];
            listing->names[count++] = candidate;
        }
    }
    size_t dirLen = static_cast<size_t>(baseName(path) - path);
    if (count == 1 && dirLen + strlen(listing->names[0]) < foundSize) {
        memcpy(found, path, dirLen);
        strcpy(found + dirLen, listing->names[0]);
    } else if (count == 1) {
        count = 0; // a name that does not fit is not found
    } else if (count > 1) {
        listMatches(listing->names, count, matches, matchesSize);
    }
    freeListing(listing);
    return count;
}

FILE *openModelFile(const char *path, OpenStatus *status, char *matches, size_t matchesSize) {
    matches[0] = '\0';
    FILE *file = fopen(path, "rb");
    if (file == nullptr && errno != ENOENT && errno != ENOTDIR) {
        noteErrno(false);
        *status = openRefused;
        return nullptr;
    }
    if (file != nullptr || errno == ENOTDIR) {
        *status = file != nullptr ? openDone : openMissing;
        return file;
    }
    char found[pathCapacity];
    size_t count = findCaseBlind(path, found, sizeof found, matches, matchesSize);
    if (count == 1) {
        file = fopen(found, "rb");
        if (file == nullptr) {
            noteErrno(false);
        }
    }
    *status = file != nullptr ? openDone
              : count == 1    ? openRefused
              : count > 1     ? openAmbiguous
                              : openMissing;
    return file;
}

bool modelFileIdentity(const char *path, FileId *id) {
    if (fileIdentity(path, id)) {
        return true;
    }
    char found[pathCapacity];
    char matches[8];
    return errno == ENOENT &&
           findCaseBlind(path, found, sizeof found, matches, sizeof matches) == 1 &&
           fileIdentity(found, id);
}

// Short names are Windows' own.
bool longBaseName(const char *path, char *name, size_t size) {
    int n = snprintf(name, size, "%s", baseName(path));
    return n >= 0 && static_cast<size_t>(n) < size;
}

bool isSpecialFile(const char *path) {
    struct stat st;
    return stat(path, &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
}

bool resolveLinks(const char *path, char *target, size_t size) {
    if (strlen(path) >= size) {
        noteFailure(failTooLong);
        return false;
    }
    strcpy(target, path);
    // As many links as the system itself follows in one path.
    for (int hops = 0; hops < 40; hops++) {
        struct stat st;
        if (lstat(target, &st) != 0 || !S_ISLNK(st.st_mode)) {
            return true; // not a link, or nothing there yet
        }
        char link[pathCapacity];
        ssize_t n = readlink(target, link, sizeof link);
        if (n < 0 || static_cast<size_t>(n) >= sizeof link) {
            n < 0 ? noteErrno(true) : noteFailure(failTooLong);
            return false;
        }
        link[n] = '\0';
        // A relative target is relative to the link's own folder.
        size_t dirLen = link[0] == '/' ? 0 : static_cast<size_t>(baseName(target) - target);
        if (dirLen + static_cast<size_t>(n) >= size) {
            noteFailure(failTooLong);
            return false;
        }
        memcpy(target + dirLen, link, static_cast<size_t>(n) + 1);
    }
    noteFailure(failLinks);
    return false;
}

// The temporary file an interruption removes, while tempPending is set.
// Both change only while the interrupting signals are blocked, so that the
// handler never sees a name half written, nor a file made but not noted.
static char pendingTemp[pathCapacity];
static volatile sig_atomic_t tempPending = 0;

// The signals that interrupt a run: every one that can be caught and whose
// default ends the program, but SIGPIPE and SIGXFSZ, which the program
// ignores to see a failing write itself, and the signals of a fault, below.
static const int interruptions[] = {
    SIGINT,    SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU,
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#if defined(__linux__) && defined(SIGPOLL)
    SIGPOLL, // elsewhere SIGIO is ignored by default
#endif
};

// The signals of a fault: the system sends them when the program's own
// code goes wrong, and abort() raises SIGABRT; another program may send
// them too (kill -ABRT). Sent so, they interrupt a run as the others do.
// They are never blocked, for a fault whose signal is blocked has no
// defined end: while the interruptions are blocked, one sent is held in
// heldFault, and let through where they are.
static const int faults[] = {
    SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL,
#ifdef SIGTRAP
    SIGTRAP,
#endif
#ifdef SIGSYS
    SIGSYS,
#endif
};
static volatile sig_atomic_t faultsHeld = 0;
static volatile sig_atomic_t heldFault = 0;

// The interruptions as a set, the real-time signals among them where the
// system has them.
static void interruptionSet(sigset_t *set) {
    sigemptyset(set);
    for (int interruption : interruptions) {
        sigaddset(set, interruption);
    }
#ifdef SIGRTMIN
    for (int realTime = SIGRTMIN; realTime <= SIGRTMAX; realTime++) {
        sigaddset(set, realTime);
    }
#endif
}

// Only what is safe in a signal handler: the file goes where removeTemp
// says, and the signal, back at its default, ends the program the moment
// its handler returns.
static void endBySignal(int signalNumber, bool removeTemp) {
    if (removeTemp && tempPending) {
        unlink(pendingTemp);
    }
    signal(signalNumber, SIG_DFL);
    raise(signalNumber);
}

static void blockInterruptions(sigset_t *old) {
    sigset_t set;
    interruptionSet(&set);
    sigprocmask(SIG_BLOCK, &set, old);
    faultsHeld = 1;
}

// Blocks and restores never nest: a fault signal held meanwhile ends the
// program now, as an interruption let through does.
static void restoreInterruptions(const sigset_t *old) {
    sigprocmask(SIG_SETMASK, old, nullptr);
    faultsHeld = 0;
    if (heldFault != 0) {
        endBySignal(heldFault, true);
    }
}

// The signal mask from before replaceFile held the interruptions.
static sigset_t heldFrom;
static bool held = false;

void releaseInterruptions() {
    if (held) {
        held = false;
        traceCall("release");
        restoreInterruptions(&heldFrom);
    }
}

static void removeTempAndEnd(int interruption) {
    endBySignal(interruption, true);
}

// True when the signal was sent by another program (kill, sigqueue), not
// by the system for a fault nor by the program itself (abort).
static bool sentFromOutside(const siginfo_t *info) {
    bool sent = info->si_code == SI_USER || info->si_code == SI_QUEUE;
#ifdef SI_TKILL
    sent = sent || info->si_code == SI_TKILL;
#endif
    return sent && info->si_pid != getpid();
}

// A fault of the program's own ends it at once, with its core, and
// touches nothing: its memory, the temporary file's name among it, can no
// longer be trusted. One sent from outside is an interruption.
static void onFault(int fault, siginfo_t *info, void *) {
    if (sentFromOutside(info) && faultsHeld) {
        heldFault = fault;
        return;
    }
    endBySignal(fault, sentFromOutside(info));
}

// -1 with errno set to error, as a system call that fails gives.
static int failWith(int error) {
    errno = error;
    return -1;
}

#ifdef ORVMODEL_FAULTS
// Where faultAt(point), another program makes the file name first, with
// bytes of its own.
static void raceAt(FaultPoint point, const char *name) {
    int other = faultAt(point) ? open(name, O_WRONLY | O_CREAT | O_EXCL, 0666) : -1;
    if (other >= 0) {
        const char bytes[] = "another program's file\n";
        (void)!write(other, bytes, sizeof bytes - 1);
        close(other);
    }
}

// Where faultAt(point), a fault of the program's own: a write through a
// null pointer.
static void crashAt(FaultPoint point) {
    if (faultAt(point)) {
        volatile int *volatile nowhere = nullptr;
        *nowhere = 1;
    }
}

// Where faultAt(point), another program sends the program SIGABRT, and is
// waited for.
static void abortFromOutsideAt(FaultPoint point) {
    pid_t sender = faultAt(point) ? fork() : -1;
    if (sender == 0) {
        kill(getppid(), SIGABRT);
        _exit(0);
    }
    while (sender > 0 && waitpid(sender, nullptr, 0) < 0 && errno == EINTR) {
    }
}
#else
static void raceAt(FaultPoint, const char *) {}
static void crashAt(FaultPoint) {}
static void abortFromOutsideAt(FaultPoint) {}
#endif

FILE *createNewFile(const char *name, bool *taken) {
    *taken = false;
    if (strlen(name) >= sizeof pendingTemp) {
        return nullptr;
    }
    sigset_t old;
    blockInterruptions(&old);
    raceAt(faultTempNameRace, name);
    // The mode fopen gives a new file, less the umask.
    int fd = open(name, O_WRONLY | O_CREAT | O_EXCL, 0666);
    *taken = fd < 0 && errno == EEXIST;
    if (fd < 0 && !*taken) {
        noteErrno(true);
    }
    if (fd >= 0) {
        strcpy(pendingTemp, name);
        tempPending = 1;
    }
    restoreInterruptions(&old);
    FILE *file = fd >= 0 ? fdopen(fd, "wb") : nullptr;
    if (fd >= 0 && file == nullptr) {
        close(fd);
        removeTempFile(name);
    }
    return file;
}

bool copyPermissions(const char *from, FILE *stream) {
    if (faultAt(faultCopyPermissions)) {
        return false;
    }
    struct stat old;
    struct stat made;
    if (stat(from, &old) != 0) {
        return errno == ENOENT; // a new database file
    }
    if (!S_ISREG(old.st_mode)) {
        return true; // a folder, which replaceFile refuses
    }
    int fd = fileno(stream);
    if (fstat(fd, &made) != 0) {
        return false;
    }
    // Only a group the user is no member of is refused (EPERM), and that
    // is no failure: the file then keeps the group a new file gets.
    if (made.st_gid != old.st_gid && fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0 &&
        errno != EPERM) {
        return false;
    }
    const mode_t bits = S_IRWXU | S_IRWXG | S_IRWXO;
    return (made.st_mode & bits) == (old.st_mode & bits) || fchmod(fd, old.st_mode & bits) == 0;
}

void startWriteback(FILE *stream) {
#ifdef SYNC_FILE_RANGE_WRITE
    (void)sync_file_range(fileno(stream), 0, 0, SYNC_FILE_RANGE_WRITE);
#else
    (void)stream;
#endif
}

bool syncFile(FILE *stream) {
    interruptAt(faultInterruptWriting);
    crashAt(faultCrashWriting);
    if (fflush(stream) != 0) {
        return false;
    }
    int synced = fsync(fileno(stream));
    traceCall("fsync file");
    return faultResult(synced, faultSyncFile, EIO) == 0;
}

bool closeFile(FILE *stream) {
    return fclose(stream) == 0 && !faultAt(faultCloseFile);
}

bool openFolder(const char *path, FolderHandle *folder) {
    folder->handle = -1;
    char dirName[pathCapacity];
    char name[sizeof(FindData::name)];
    if (!splitPattern(path, dirName, sizeof dirName, name, sizeof name)) {
        return false;
    }
    int fd = faultAt(faultOpenFolder) ? failWith(EIO) : open(dirName, O_RDONLY | O_DIRECTORY);
    folder->handle = fd;
    // Without read permission there is no way to the folder's flush: the
    // file goes in unflushed.
    return fd >= 0 || errno == EACCES;
}

// True when the user, not root, may not replace path because it belongs
// to another user in a folder where only the owner of a file may rename or
// remove it (a folder of mode 1777, as /tmp), which is not the user's own.
static bool ownedInStickyFolder(const char *path) {
    char dirName[pathCapacity];
    char name[sizeof(FindData::name)];
    struct stat folder;
    struct stat file;
    return geteuid() != 0 && splitPattern(path, dirName, sizeof dirName, name, sizeof name) &&
           stat(dirName, &folder) == 0 && (folder.st_mode & S_ISVTX) != 0 &&
           folder.st_uid != geteuid() && lstat(path, &file) == 0 && file.st_uid != geteuid();
}

// Notes why path could not be replaced, the system's error being error.
static void noteNotReplaced(const char *path, int error) {
    if ((error == EACCES || error == EPERM) && ownedInStickyFolder(path)) {
        noteFailure(failOtherOwner, error);
    } else {
        noteFailure(failureOf(error, true), error);
    }
}

// As on Windows, a file that may not be written is not replaced: neither
// one the user may not write nor, as one with the read-only attribute
// there, one whose permissions let no one write it (mode 0444), whoever
// runs the program, root too. True where path may be replaced or is not
// there; else its failure noted.
static bool mayReplace(const char *path) {
    struct stat st;
    const mode_t writers = S_IWUSR | S_IWGRP | S_IWOTH;
    bool noWriter = stat(path, &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & writers) == 0;
    if (!noWriter && (access(path, W_OK) == 0 || errno == ENOENT)) {
        return true;
    }
    int error = noWriter ? EACCES : errno;
    if (error == EACCES && !ownedInStickyFolder(path)) {
        noteFailure(failReadOnly, error);
    } else {
        noteNotReplaced(path, error);
    }
    return false;
}

bool replaceFile(const char *tempName, const char *path) {
    if (!mayReplace(path)) {
        return false;
    }
    sigset_t old;
    blockInterruptions(&old);
    bool replaced = rename(tempName, path) == 0;
    int error = errno;
    traceCall("rename");
    if (!replaced) {
        restoreInterruptions(&old);
        noteNotReplaced(path, error);
        return false;
    }
    tempPending = 0;
    // Held until the folder is flushed and the run has said what it wrote.
    if (!held) {
        heldFrom = old;
        held = true;
    }
    interruptAt(faultInterruptReplaced);
    abortFromOutsideAt(faultAbortReplaced);
    return true;
}

bool syncFolder(FolderHandle *folder) {
    if (folder->handle < 0) {
        return true;
    }
    int fd = static_cast<int>(folder->handle);
    folder->handle = -1;
    int synced = fsync(fd);
    traceCall("fsync folder");
    synced = faultResult(faultResult(synced, faultSyncFolder, EIO), faultFolderUnsyncable, EINVAL);
    // A file system that cannot sync a folder at all says so with EINVAL:
    // there is nothing more to be done there.
    bool flushed = synced == 0 || errno == EINVAL;
    bool closed = close(fd) == 0;
    traceCall("close folder");
    return closed && flushed;
}

void closeFolder(FolderHandle *folder) {
    if (folder->handle >= 0) {
        close(static_cast<int>(folder->handle));
        traceCall("close folder");
        folder->handle = -1;
    }
}

bool removeTempFile(const char *tempName) {
    sigset_t old;
    blockInterruptions(&old);
    bool removed = unlink(tempName) == 0;
    if (removed) {
        tempPending = 0;
    }
    restoreInterruptions(&old);
    return removed;
}

// Sets action for the signal, unless it was ignored when the program
// started (as nohup ignores SIGHUP): that stays ignored.
static void takeSignal(int signalNumber, const struct sigaction *action) {
    struct sigaction before;
    if (sigaction(signalNumber, nullptr, &before) == 0 && before.sa_handler != SIG_IGN) {
        sigaction(signalNumber, action, nullptr);
    }
}

void prepareProcess() {
    signal(SIGXFSZ, SIG_IGN);
    signal(SIGPIPE, SIG_IGN);
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = removeTempAndEnd;
    interruptionSet(&action.sa_mask);
    for (int interruption = 1; interruption < NSIG; interruption++) {
        if (sigismember(&action.sa_mask, interruption) == 1) {
            takeSignal(interruption, &action);
        }
    }
    struct sigaction onFaults;
    memset(&onFaults, 0, sizeof onFaults);
    onFaults.sa_sigaction = onFault;
    onFaults.sa_flags = SA_SIGINFO;
    interruptionSet(&onFaults.sa_mask);
    for (int fault : faults) {
        takeSignal(fault, &onFaults);
    }
}

#ifdef ORVMODEL_FAULTS
void interruptAt(FaultPoint point) {
    if (faultAt(point)) {
        raise(SIGINT);
    }
}
#endif

// The program's arguments are the ones main was given: the system's own
// are bytes, UTF-8 where names are.
void takeArguments(int *, char ***) {}

// The shell has expanded every wildcard meant to be.
bool expandArgument(const char *arg, ArgumentFiles *files) {
    files->paths = nullptr;
    files->next = arg;
    files->left = 1;
    return true;
}

FILE *typedInput() {
    return stdin;
}

// A line a terminal types is read by the shell's quoting rules
// (quotedPath); what they leave open is taken as it is.
QuotesFault typedQuotesFault(const char *) {
    return quotesSound;
}
