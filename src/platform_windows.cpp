// The platform layer on Windows, through the Win32 API.
#include "platform.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

static_assert(attrReadOnly == FILE_ATTRIBUTE_READONLY && attrHidden == FILE_ATTRIBUTE_HIDDEN &&
                  attrSystem == FILE_ATTRIBUTE_SYSTEM &&
                  attrDirectory == FILE_ATTRIBUTE_DIRECTORY &&
                  attrArchive == FILE_ATTRIBUTE_ARCHIVE,
              "the attribute bits are the system's own");

long long systemClock() {
    return static_cast<long long>(time(nullptr));
}

long long (*readClock)() = systemClock;

void holdConsoleWindow() {
    DWORD processes[2];
    DWORD mode;
    bool inputIsConsole = GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
    if (!consoleWindowIsOwn(GetConsoleProcessList(processes, 2), inputIsConsole)) {
        return;
    }
    printf("Press Enter to close this window.");
    fflush(stdout);
    int c;
    do {
        c = getchar();
    } while (c != EOF && c != '\n');
}

// The volume and file index of an open file: its identity, whatever the
// letter case or the short name it was opened by.
static bool identify(HANDLE file, BY_HANDLE_FILE_INFORMATION *info) {
    return file != INVALID_HANDLE_VALUE && GetFileInformationByHandle(file, info) != 0;
}

bool isSameFile(FILE *stream, const char *path) {
    BY_HANDLE_FILE_INFORMATION open;
    BY_HANDLE_FILE_INFORMATION named;
    if (!identify(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream))), &open)) {
        return false;
    }
    HANDLE file = CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    bool known = identify(file, &named);
    if (file != INVALID_HANDLE_VALUE) {
        CloseHandle(file);
    }
    return known && open.dwVolumeSerialNumber == named.dwVolumeSerialNumber &&
           open.nFileIndexHigh == named.nFileIndexHigh && open.nFileIndexLow == named.nFileIndexLow;
}

// Seconds since 1970 of a time in 100 ns units since 1601.
static long long unixTime(FILETIME t) {
    unsigned long long ticks =
        (static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
    return static_cast<long long>(ticks / 10000000ULL) - 11644473600LL;
}

// True when the entry found is one the search delivers: its attributes are
// allowed by the mask, and its long name matches the pattern (the system
// also matches the short name, so "*.cof" would find "x.coffee").
static bool deliverable(const FindHandle *search, const WIN32_FIND_DATAA *found, FindData *entry) {
    const unsigned special = attrHidden | attrSystem | attrDirectory;
    if ((found->dwFileAttributes & special & ~search->attrMask) != 0 ||
        strlen(found->cFileName) >= sizeof entry->name ||
        !matchesPattern(search->pattern, found->cFileName)) {
        return false;
    }
    entry->attrib = found->dwFileAttributes;
    entry->size =
        (static_cast<unsigned long long>(found->nFileSizeHigh) << 32) | found->nFileSizeLow;
    entry->writeTime = unixTime(found->ftLastWriteTime);
    strcpy(entry->name, found->cFileName);
    return true;
}

// Moves on from the entry in found to the first deliverable one.
static int deliverFrom(FindHandle *search, WIN32_FIND_DATAA *found, FindData *entry) {
    HANDLE handle = static_cast<HANDLE>(search->handle);
    while (!deliverable(search, found, entry)) {
        if (!FindNextFileA(handle, found)) {
            return -1;
        }
    }
    return 0;
}

int findFirst(const char *pattern, unsigned attrMask, FindHandle *search, FindData *entry) {
    const char *slash = strrchr(pattern, '\\');
    const char *other = strrchr(pattern, '/');
    if (other != nullptr && (slash == nullptr || other > slash)) {
        slash = other;
    }
    const char *namePart = slash != nullptr ? slash + 1 : pattern;
    if (strlen(namePart) >= sizeof search->pattern) {
        return -1;
    }
    strcpy(search->pattern, namePart);
    search->attrMask = attrMask;

    WIN32_FIND_DATAA found;
    HANDLE handle = FindFirstFileA(pattern, &found);
    if (handle == INVALID_HANDLE_VALUE) {
        return -1;
    }
    search->handle = handle;
    if (deliverFrom(search, &found, entry) != 0) {
        findClose(search);
        return -1;
    }
    return 0;
}

int findNext(FindHandle *search, FindData *entry) {
    WIN32_FIND_DATAA found;
    if (!FindNextFileA(static_cast<HANDLE>(search->handle), &found)) {
        return -1;
    }
    return deliverFrom(search, &found, entry);
}

void findClose(FindHandle *search) {
    if (search->handle != nullptr) {
        FindClose(static_cast<HANDLE>(search->handle));
        search->handle = nullptr;
    }
}

// Nothing to prepare: no signal ends a program on a full disk here.
void prepareProcess() {}

const char *baseName(const char *path) {
    const char *name = path;
    for (const char *p = path; *p != '\0'; p++) {
        if (*p == '/' || *p == '\\' || *p == ':') {
            name = p + 1;
        }
    }
    return name;
}

bool isSystemHelpOption(const char *arg) {
    return strcmp(arg, "/?") == 0;
}

// The system finds a name without regard to letter case itself.
FILE *openModelFile(const char *path, OpenStatus *status, char *matches, size_t) {
    matches[0] = '\0';
    FILE *file = fopen(path, "rb");
    *status = file != nullptr ? openDone : openMissing;
    return file;
}

// Devices are not told apart from files here yet.
bool isSpecialFile(const char *) {
    return false;
}

// Links are rare here, and the system replaces a link itself.
bool resolveLinks(const char *path, char *target, size_t size) {
    if (strlen(path) >= size) {
        return false;
    }
    strcpy(target, path);
    return true;
}

FILE *createNewFile(const char *name, bool *taken) {
    int fd = _open(name, _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
    *taken = fd < 0 && errno == EEXIST;
    FILE *file = fd >= 0 ? _fdopen(fd, "wb") : nullptr;
    if (fd >= 0 && file == nullptr) {
        _close(fd);
        _unlink(name);
    }
    return file;
}

// A new file takes the permissions of its folder here.
bool copyPermissions(const char *, FILE *) {
    return true;
}

void startWriteback(FILE *) {}

bool syncFile(FILE *stream) {
    return fflush(stream) == 0 && _commit(_fileno(stream)) == 0;
}

bool replaceFile(const char *tempName, const char *path) {
    return MoveFileExA(tempName, path, MOVEFILE_REPLACE_EXISTING) != 0;
}

// Nothing here syncs a folder.
bool syncFolder(const char *) {
    return true;
}

bool removeTempFile(const char *tempName) {
    return remove(tempName) == 0;
}
