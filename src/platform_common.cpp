// The parts of the platform layer that are the same on every system: name
// patterns, the temporary file's name, the files an argument names, the
// clock the program reads, when a console window is the program's own, and
// the fault seam of the test build.
#include "platform.h"

#include <cstdlib>
#include <cstring>
#include <ctime>

static char lowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equalWithoutCase(const char *a, const char *b) {
    for (; *a != '\0' && lowerAscii(*a) == lowerAscii(*b); a++, b++) {
    }
    return *a == *b;
}

// Iterative wildcard match: on a mismatch after a '*', let that '*' swallow
// one more character and try again. By the Windows rule a '?' takes no '.':
// where the name has a '.' or has ended, it stands for nothing; a '.' before
// a '*', a '?' or the pattern's end stands for nothing where the name has
// ended ("noext.*" and "*.*" match "noext"); and a '*' before a '.' never
// swallows the name's last '.' ("*." matches only names without one).
static bool matchWildcards(const char *pattern, const char *name, bool windowsRule) {
    const char *lastDot = strrchr(name, '.');
    const char *star = nullptr;
    const char *resume = nullptr;
    for (;;) {
        if (*pattern == '*') {
            star = pattern++;
            resume = name;
        } else if (*pattern == '?' && windowsRule && (*name == '.' || *name == '\0')) {
            pattern++;
        } else if (*pattern == '.' && windowsRule && *name == '\0' &&
                   (pattern[1] == '*' || pattern[1] == '?' || pattern[1] == '\0')) {
            pattern++;
        } else if (*pattern == '?' && *name != '\0') {
            // One character: a UTF-8 sequence whole.
            pattern++;
            name++;
            while ((*name & 0xC0) == 0x80) {
                name++;
            }
        } else if (*pattern != '\0' && *name != '\0' && lowerAscii(*pattern) == lowerAscii(*name)) {
            pattern++;
            name++;
        } else if (*pattern == '\0' && *name == '\0') {
            return true;
        } else if (star != nullptr && *resume != '\0' &&
                   !(windowsRule && star[1] == '.' && resume == lastDot)) {
            pattern = star + 1;
            name = ++resume;
        } else {
            return false;
        }
    }
}

bool matchesPattern(const char *pattern, const char *name) {
    return matchWildcards(pattern, name, false);
}

bool matchesWindowsPattern(const char *pattern, const char *name) {
    return matchWildcards(pattern, name, true);
}

FILE *createTempFile(const char *path, char *tempName, size_t size) {
    // A name beginning with '.' and ending in ".tmp": never a model file of
    // the listing, never a database file (whose name ends in ".pdb").
    static_assert(sizeof ".orvmodel-XXXXXXXX.tmp" - 1 == tempNameLength, "the name's length");
    static unsigned long serial = 0;
    size_t dirLen = static_cast<size_t>(baseName(path) - path);
    for (int attempt = 0; attempt < 100; attempt++) {
        unsigned long tag = static_cast<unsigned long>(time(nullptr)) ^
                            static_cast<unsigned long>(clock()) * 40503ul ^ serial++ * 2654435761ul;
        int n = snprintf(tempName, size, "%.*s.orvmodel-%08lx.tmp", static_cast<int>(dirLen), path,
                         tag & 0xFFFFFFFFul);
        if (n < 0 || static_cast<size_t>(n) >= size) {
            noteFailure(failTooLong);
            return nullptr;
        }
        bool taken = faultAt(faultTempNameTaken);
        FILE *file = taken ? nullptr : createNewFile(tempName, &taken);
        if (file != nullptr && !copyPermissions(path, file)) {
            noteFailure(failPermissions);
            fclose(file);
            removeTempFile(tempName); // as createNewFile does after a failure of its own
            return nullptr;
        }
        if (file != nullptr || !taken) {
            return file;
        }
    }
    noteFailure(failTempNames);
    return nullptr;
}

ArgumentFiles::~ArgumentFiles() {
    free(paths);
}

const char *nextArgumentFile(ArgumentFiles *files) {
    if (files->left == 0) {
        return nullptr;
    }
    const char *path = files->next;
    files->next += strlen(path) + 1;
    files->left--;
    return path;
}

static FileFailure lastFailure = failOther;
static long lastFailureCode = 0;

void noteFailure(FileFailure failure, long code) {
    lastFailure = failure;
    lastFailureCode = code;
}

const char *failureReason() {
    switch (lastFailure) {
    case failDenied:
        return "permission denied";
    case failFolderDenied:
        return "permission denied for its folder; copy the model file to a folder you may write "
               "to and convert it there";
    case failReadOnly:
        return "it is read-only; make it writable or delete it, then try again";
    case failInUse:
        return "it is in use by another program; close it there, then try again";
    case failHeld:
        return "it is in use by another program (the install tool may hold it); close that "
               "program, then try again";
    case failDiskFull:
        return "the disk is full; free some space, then try again";
    case failReadOnlyDisk:
        return "the disk is read-only; copy the model file to one that may be written and "
               "convert it there";
    case failIsFolder:
        return "a folder has that name; rename or move the folder, then try again";
    case failLinks:
        return "its symbolic links loop or run too deep";
    case failTooLong:
        return "its path is too long";
    case failPermissions:
        return "the old file's permissions could not be given to the new one";
    case failTempNames:
        return "no name for its temporary file was free beside it; remove the .orvmodel-*.tmp "
               "files there, then try again";
    case failOtherOwner:
        return "it belongs to another user, and its folder lets only its owner replace it; copy "
               "the model file to a folder of your own and convert it there";
    case failOther:
        break;
    }
    if (lastFailureCode == 0) {
        return "the system refused it";
    }
    static char other[64];
    snprintf(other, sizeof other, "the system refused it (error %ld)", lastFailureCode);
    return other;
}

long long (*readClock)() = systemClock;

void civilDate(long long days, long long *year, int *month, int *day) {
    // In eras of 400 years, counted from 0000-03-01, so that a leap day is
    // the last of its year.
    long long z = days + 719468;
    long long era = (z >= 0 ? z : z - 146096) / 146097;
    long long doe = z - era * 146097;
    long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    long long mp = (5 * doy + 2) / 153;
    *day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    *month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    *year = yoe + era * 400 + (*month <= 2 ? 1 : 0);
}

bool consoleWindowIsOwn(unsigned long processCount, bool inputIsConsole) {
    return processCount == 1 && inputIsConsole;
}

#ifdef ORVMODEL_FAULTS
// The names ORVMODEL_FAULT gives the points, in their order.
static const char *const faultNames[faultPoints] = {
    "syncFile",         "closeFile",         "copyPermissions", "tempNameTaken",    "syncFolder",
    "interruptWriting", "interruptReplaced", "openFolder",      "folderUnsyncable", "tempNameRace",
    "writeEntry",       "writeRecord",       "crashWriting",    "abortReplaced",    "slowConsole"};

// The points ORVMODEL_FAULT names, "NAME" or "NAME:N", separated by ','.
static void readFaults(long *left) {
    for (const char *p = getenv("ORVMODEL_FAULT"); p != nullptr;) {
        size_t len = strcspn(p, ":,");
        for (int i = 0; i < faultPoints; i++) {
            if (strlen(faultNames[i]) == len && strncmp(p, faultNames[i], len) == 0) {
                left[i] = p[len] == ':' ? strtol(p + len + 1, nullptr, 10) : -1;
            }
        }
        p = strchr(p, ',');
        p = p != nullptr ? p + 1 : nullptr;
    }
}

bool faultAt(FaultPoint point) {
    static bool read = false;
    static long left[faultPoints] = {}; // calls still to fail at each point; -1: every one
    if (!read) {
        read = true;
        readFaults(left);
    }
    if (left[point] == 0) {
        return false;
    }
    if (left[point] > 0) {
        left[point]--;
    }
    return true;
}

void traceCall(const char *call) {
    static FILE *trace = nullptr;
    static bool opened = false;
    if (!opened) {
        opened = true;
        const char *path = getenv("ORVMODEL_TRACE");
        trace = path != nullptr ? fopen(path, "ab") : nullptr;
    }
    if (trace != nullptr) {
        fprintf(trace, "%s\n", call);
        fflush(trace);
    }
}
#endif
