// The platform layer on POSIX systems (Linux, macOS, the BSDs).
#include "platform.h"

#include <cstring>
#include <ctime>
#include <dirent.h>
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
static bool describeEntry(const FindHandle *search, const char *name, FindData *entry) {
    int dirFd = dirfd(static_cast<DIR *>(search->handle));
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
    if ((attrib & special & ~search->attrMask) != 0) {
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

// Delivers the entries in name order: each call reads the directory again
// and takes the first matching name after the one delivered last. That needs
// no list of names, and a directory of model files is small.
static int deliverNext(FindHandle *search, FindData *entry, bool first) {
    DIR *dir = static_cast<DIR *>(search->handle);
    char best[256] = "";
    bool found = false;
    rewinddir(dir);
    for (;;) {
        struct dirent *de = readdir(dir);
        if (de == nullptr) {
            break;
        }
        const char *name = de->d_name;
        if (strlen(name) >= sizeof best || (!first && compareNames(name, search->lastName) <= 0) ||
            (found && compareNames(name, best) >= 0) || !matchesPattern(search->pattern, name)) {
            continue;
        }
        FindData candidate;
        if (describeEntry(search, name, &candidate)) {
            *entry = candidate;
            strcpy(best, name);
            found = true;
        }
    }
    if (!found) {
        return -1;
    }
    strcpy(search->lastName, best);
    return 0;
}

int findFirst(const char *pattern, unsigned attrMask, FindHandle *search, FindData *entry) {
    char dirName[4096];
    if (!splitPattern(pattern, dirName, sizeof dirName, search->pattern, sizeof search->pattern)) {
        return -1;
    }
    DIR *dir = opendir(dirName);
    if (dir == nullptr) {
        return -1;
    }
    search->handle = dir;
    search->attrMask = attrMask;
    search->lastName[0] = '\0';
    if (deliverNext(search, entry, true) != 0) {
        findClose(search);
        return -1;
    }
    return 0;
}

int findNext(FindHandle *search, FindData *entry) {
    return deliverNext(search, entry, false);
}

void findClose(FindHandle *search) {
    if (search->handle != nullptr) {
        closedir(static_cast<DIR *>(search->handle));
        search->handle = nullptr;
    }
}
