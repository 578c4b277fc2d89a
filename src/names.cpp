// The names of one conversion: the model file, the model name and the
// database file, from a line typed at the prompt or a file named on the
// command line; and the database files a run has written.
#include "names.h"

#include "charset.h"

#include <cstdlib>
#include <cstring>

// Checks the model name, the len bytes at name, as the handheld will show
// it: UTF-8 text whose every character Windows-1252 has. Says why not, and
// returns false; else gives the name's length in Windows-1252.
static bool modelNameShown(const char *name, size_t len, size_t *shownLen) {
    char shown[modelNameMax + 2];
    CharsetStatus status = toWindows1252(name, len, shown, sizeof shown, shownLen);
    if (status != charsetDone) {
        static char modelName[pathCapacity];
        snprintf(modelName, sizeof modelName, "%.*s", static_cast<int>(len), name);
        fprintf(stderr,
                status == charsetLacking ? "Error: the model name %s has a character outside "
                                           "Windows-1252, the handheld's character set\n"
                                         : "Error: the model name %s is not UTF-8 text\n",
                modelName);
    }
    return status == charsetDone;
}

// The names of the dialogue, from the line typed: a name without '.' gets
// ".cof"; the model name is the typed name up to its first '.', wherever
// that stands, and the database file is the model name with ".pdb".
bool namesFromTypedLine(const char *typedLine, size_t len, ModelFiles *files) {
    strcpy(files->modelFileName, typedLine);
    const char *dot = strchr(files->modelFileName, '.');
    size_t modelNameLen = dot != nullptr ? static_cast<size_t>(dot - files->modelFileName) : len;
    size_t shownLen = 0;
    if (!modelNameShown(files->modelFileName, modelNameLen, &shownLen)) {
        return false;
    }
    if (shownLen > modelNameMax) {
        fprintf(stderr,
                dot == nullptr ? "Error: a name without '.' is longer than %lu characters\n"
                               : "Error: the model name is longer than %lu characters\n",
                static_cast<unsigned long>(modelNameMax));
        return false;
    }
    if (dot == nullptr) {
        strcat(files->modelFileName, ".cof");
    }
    memcpy(files->posModelName, files->modelFileName, modelNameLen);
    files->posModelName[modelNameLen] = '\0';
    memcpy(files->pdbFileName, files->posModelName, modelNameLen);
    memcpy(files->pdbFileName + modelNameLen, ".pdb", sizeof ".pdb");
    return true;
}

// The names of a model file given on the command line: ".cof" is appended
// only when its base name holds no '.'; the model name is the base name up
// to its first '.', and the database file is written in the model file's
// own folder.
bool namesFromArgument(const char *arg, ModelFiles *files) {
    const char *base = baseName(arg);
    size_t folderLen = static_cast<size_t>(base - arg);
    const char *dot = strchr(base, '.');
    size_t modelNameLen = dot != nullptr ? static_cast<size_t>(dot - base) : strlen(base);
    size_t shownLen = 0;
    if (!modelNameShown(base, modelNameLen, &shownLen)) {
        return false;
    }
    if (shownLen > modelNameMax) {
        fprintf(stderr, "Error: the model name of %s is longer than %lu characters\n", arg,
                static_cast<unsigned long>(modelNameMax));
        return false;
    }
    int n = snprintf(files->modelFileName, sizeof files->modelFileName, "%s%s", arg,
                     dot == nullptr ? ".cof" : "");
    int m = snprintf(files->pdbFileName, sizeof files->pdbFileName, "%.*s%.*s.pdb",
                     static_cast<int>(folderLen), arg, static_cast<int>(modelNameLen), base);
    if (strlen(arg) > longestPath || n < 0 || m < 0 ||
        static_cast<size_t>(n) >= sizeof files->modelFileName ||
        static_cast<size_t>(m) >= sizeof files->pdbFileName) {
        fprintf(stderr, "Error: the path %s is longer than %lu characters\n", arg,
                static_cast<unsigned long>(longestPath));
        return false;
    }
    memcpy(files->posModelName, base, modelNameLen);
    files->posModelName[modelNameLen] = '\0';
    return true;
}

// An empty model name (the name begins with '.') would name no database: it
// is refused once the model file is found, before anything is written; a
// model file that is not found is reported as such.
bool modelNameIsEmpty(const ModelFiles *files) {
    if (files->posModelName[0] != '\0') {
        return false;
    }
    OpenStatus opened = openMissing;
    char matches[8];
    FILE *inFile = openModelFile(files->modelFileName, &opened, matches, sizeof matches);
    if (inFile == nullptr) {
        return false;
    }
    fclose(inFile);
    fprintf(stderr, "Error: the model name of %s is empty\n", files->modelFileName);
    return true;
}

// Notes the database file of files as written; false when memory ran out.
bool noteWritten(const ModelFiles *files, WrittenFiles *written) {
    if (written->count == written->capacity) {
        size_t capacity = written->capacity == 0 ? 16 : written->capacity * 2;
        void *grown = realloc(written->notes, capacity * sizeof *written->notes);
        if (grown == nullptr) {
            return false;
        }
        written->notes = static_cast<char **>(grown);
        written->capacity = capacity;
    }
    size_t pdbLen = strlen(files->pdbFileName);
    size_t modelLen = strlen(files->modelFileName);
    char *note = static_cast<char *>(malloc(pdbLen + modelLen + 2));
    if (note == nullptr) {
        return false;
    }
    memcpy(note, files->pdbFileName, pdbLen + 1);
    memcpy(note + pdbLen + 1, files->modelFileName, modelLen + 1);
    written->notes[written->count++] = note;
    return true;
}

// Two model files of one run must not give one database file, the second
// silently replacing the first (WMM.2025.COF and WMM.2020.COF both give
// WMM.pdb). The same path is the same file; so is another path to the same
// file, looked for where the base names are alike without regard to case
// (a folder that does not tell case apart, a path through another folder).
// Says which, and returns true, when the database file of files is one
// written before.
bool writtenBefore(const ModelFiles *files, const WrittenFiles *written) {
    for (size_t i = 0; i < written->count; i++) {
        const char *earlier = written->notes[i];
        bool same = strcmp(earlier, files->pdbFileName) == 0;
        if (!same && equalWithoutCase(baseName(earlier), baseName(files->pdbFileName))) {
            same = isSamePath(earlier, files->pdbFileName);
        }
        if (same) {
            fprintf(stderr, "Error: %s would replace %s, written from %s in this run\n",
                    files->modelFileName, files->pdbFileName, earlier + strlen(earlier) + 1);
            return true;
        }
    }
    return false;
}

void forgetWritten(WrittenFiles *written) {
    for (size_t i = 0; i < written->count; i++) {
        free(written->notes[i]);
    }
    free(written->notes);
    *written = {nullptr, 0, 0};
}
