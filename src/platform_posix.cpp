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
#include <unistd.h>

long long systemClock() {
    return static_cast<long long>(time(nullptr));
}

long long (*readClock)() = systemClock;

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

// Fills entry for the directory entry name, following links. False when the
// entry has gone or its attributes keep it from the search.
static bool describeEntry(int dirFd, unsigned attrMask, const char *name, FindData *entry) {
    struct stat st;
    unsigned attrib = 0;
    if (fstatat(dirFd, name, &st, 0) != 0) {
        // A dangling link, or an entry removed since it was read.
        attrib = attrSystem;
        memset(&st, 0, sizeof st);
    } else if (S_ISDIR(st.st_mode)) {
        attrib = attrDirectory;
    } else if (S_ISREG(st.st_mode)) {
        attrib = attrArchive;
        if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
            attrib |= attrReadOnly;
        }
    } else {
        attrib = attrSystem;
    }
    if (name[0] == '.') {
        attrib |= attrHidden;
    }
    const unsigned special = attrHidden | attrSystem | attrDirectory;
    if ((attrib & special & ~attrMask) != 0) {
        return false;
    }
    entry->attrib = attrib;
    entry->size = static_cast<unsigned long long>(st.st_size);
    entry->writeTime = static_cast<long long>(st.st_mtime);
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

int findFirst(const char *pattern, unsigned attrMask, FindHandle *search, FindData *entry) {
    char dirName[pathCapacity];
    if (!splitPattern(pattern, dirName, sizeof dirName, search->pattern, sizeof search->pattern)) {
        return -1;
    }
    Listing *listing = readNames(dirName, matchesPattern, search->pattern);
    if (listing == nullptr) {
        return -1;
    }
    search->handle = listing;
    search->attrMask = attrMask;
    if (findNext(search, entry) != 0) {
        findClose(search);
        return -1;
    }
    return 0;
}

int findNext(FindHandle *search, FindData *entry) {
    Listing *listing = static_cast<Listing *>(search->handle);
    while (listing->next < listing->count) {
        if (describeEntry(dirfd(listing->dir), search->attrMask, listing->names[listing->next++],
                          entry)) {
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

bool isSystemHelpOption(const char *) {
    return false;
}

FILE *openModelFile(const char *path, OpenStatus *status, char *matches, size_t matchesSize) {
    matches[0] = '\0';
    FILE *file = fopen(path, "rb");
    if (file != nullptr || errno != ENOENT) {
        *status = file != nullptr ? openDone : openMissing;
        return file;
    }
    // No entry of that name: the regular files of its folder whose names
    // differ from it in letter case alone.
    char dirName[pathCapacity];
    char name[sizeof(FindData::name)];
    Listing *listing = nullptr;
    if (splitPattern(path, dirName, sizeof dirName, name, sizeof name) && name[0] != '\0') {
        listing = readNames(dirName, equalWithoutCase, name);
    }
    if (listing == nullptr) {
        *status = openMissing;
        return nullptr;
    }
    size_t dirLen = static_cast<size_t>(baseName(path) - path);
    size_t count = 0;
    const char *only = nullptr;
    for (size_t i = 0; i < listing->count; i++) {
        struct stat st;
        const char *candidate = listing->names[i];
        if (fstatat(dirfd(listing->dir), candidate, &st, 0) == 0 && S_ISREG(st.st_mode)) {
            size_t used = strlen(matches);
            snprintf(matches + used, matchesSize - used, "%s%s", count > 0 ? ", " : "", candidate);
            only = candidate;
            count++;
        }
    }
    char found[pathCapacity];
    if (count == 1 && dirLen + strlen(only) < sizeof found) {
        memcpy(found, path, dirLen);
        strcpy(found + dirLen, only);
        file = fopen(found, "rb");
    }
    freeListing(listing);
    *status = file != nullptr ? openDone : (count > 1 ? openAmbiguous : openMissing);
    if (count <= 1) {
        matches[0] = '\0';
    }
    return file;
}

bool resolveLinks(const char *path, char *target, size_t size) {
    if (strlen(path) >= size) {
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
            return false;
        }
        link[n] = '\0';
        // A relative target is relative to the link's own folder.
        size_t dirLen = link[0] == '/' ? 0 : static_cast<size_t>(baseName(target) - target);
        if (dirLen + static_cast<size_t>(n) >= size) {
            return false;
        }
        memcpy(target + dirLen, link, static_cast<size_t>(n) + 1);
    }
    return false;
}

FILE *createNewFile(const char *name, bool *taken) {
    // The mode fopen gives a new file, less the umask.
    int fd = open(name, O_WRONLY | O_CREAT | O_EXCL, 0666);
    *taken = fd < 0 && errno == EEXIST;
    FILE *file = fd >= 0 ? fdopen(fd, "wb") : nullptr;
    if (fd >= 0 && file == nullptr) {
        close(fd);
        unlink(name);
    }
    return file;
}

bool replaceFile(const char *tempName, const char *path) {
    // As on Windows, a file that may not be written is not replaced either.
    if (access(path, W_OK) != 0 && errno != ENOENT) {
        return false;
    }
    return rename(tempName, path) == 0;
}

void prepareProcess() {
    signal(SIGXFSZ, SIG_IGN);
}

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

bool removeFile(const char *path) {
    return remove(path) == 0;
}

void noteTempFile(const char *) {}

FILE *typedInput() {
    return stdin;
}
