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
static bool modelNameShown(const char *name, size_t len, size_t *shownLen, FILE *err) {
    char shown[modelNameMax + 2];
    unsigned long lacking = 0;
    CharsetStatus status = toWindows1252(name, len, shown, sizeof shown, shownLen, &lacking);
    // A control character (a line end, an escape, DEL) would name a
    // database the handheld cannot show, and break the messages that name
    // it.
    bool control = false;
    for (size_t i = 0; i < len; i++) {
        unsigned char c = static_cast<unsigned char>(name[i]);
        control = control || c < 0x20 || c == 0x7F;
    }
    if (status != charsetDone || control) {
        static char modelName[pathCapacity];
        snprintf(modelName, sizeof modelName, "%.*s", static_cast<int>(len), name);
        showableName(modelName);
        if (status == charsetLacking) {
            fprintf(err,
                    "Error: the model name %s has a character outside Windows-1252, the "
                    "handheld's character set (U+%04lX); rename the file\n",
                    modelName, lacking);
        } else {
            fprintf(err,
                    status == charsetNotUtf8 ? "Error: the model name %s is not UTF-8 text\n"
                                             : "Error: the model name %s holds a control "
                                               "character\n",
                    modelName);
        }
        return false;
    }
    return true;
}

// The model file a path names: the path, with ".cof" appended when its
// base name holds no '.' and is not the whole name of a file a pattern
// matched. False when that does not fit in size.
static bool modelFileOf(const char *path, bool wholeName, char *modelFileName, size_t size) {
    int n = snprintf(modelFileName, size, "%s%s", path,
                     !wholeName && strchr(baseName(path), '.') == nullptr ? ".cof" : "");
    return n >= 0 && static_cast<size_t>(n) < size;
}

// True, said on err, when path names a stream inside a file (Windows): the
// database file would be another stream of the model file.
static bool namesStream(const char *path, FILE *err) {
    if (!namesFileStream(path)) {
        return false;
    }
    ShownName shown;
    fprintf(err, "Error: %s holds a ':' past its drive, which names a stream inside a file\n",
            shownName(path, &shown));
    return true;
}

// The names of the dialogue, from the line typed: a name without '.' gets
// ".cof"; the model name is the typed name up to its first '.', wherever
// that stands, and the database file is the model name with ".pdb".
static bool namesFromDialogue(const char *typedLine, size_t len, ModelFiles *files, FILE *err) {
    if (namesStream(typedLine, err)) {
        return false;
    }
    strcpy(files->modelFileName, typedLine);
    const char *dot = strchr(files->modelFileName, '.');
    size_t modelNameLen = dot != nullptr ? static_cast<size_t>(dot - files->modelFileName) : len;
    size_t shownLen = 0;
    if (!modelNameShown(files->modelFileName, modelNameLen, &shownLen, err)) {
        return false;
    }
    if (shownLen > modelNameMax) {
        fprintf(err,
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

// The longest line the prompt takes by the dialogue's own rules, in
// characters; a longer one is a path.
const size_t typedMax = 19;

// The room for a path read from a typed line: one longer than any path the
// program handles is refused as such by namesFromArgument.
const size_t typedPathCapacity = pathCapacity + 2;

// True when the model file the dialogue's rules make of the typed line is
// named by its short name (Windows): it would not be named after its long
// name, as on the command line.
static bool namesByShortName(const char *line) {
    static char modelFileName[typedPathCapacity + 4];
    static char longName[typedPathCapacity + 4];
    int n = snprintf(modelFileName, sizeof modelFileName, "%s%s", line,
                     strchr(line, '.') == nullptr ? ".cof" : "");
    return n >= 0 && static_cast<size_t>(n) < sizeof modelFileName &&
           longBaseName(modelFileName, longName, sizeof longName) &&
           strcmp(longName, baseName(modelFileName)) != 0;
}

// True when the typed line is taken as a file named on the command line:
// a path as a file dragged into the window types it, an absolute one, a
// model file named by its short name, or a line too long for the
// dialogue's rules; path then holds the path (cut short where it is longer
// than any the program handles), else the line as it is.
static bool typedPath(const char *line, char *path, size_t size) {
    if (quotedPath(line, path, size) || absolutePath(line, path, size)) {
        return true;
    }
    snprintf(path, size, "%s", line);
    return characterCount(line) > typedMax || namesByShortName(line);
}

// True when the model file the typed line names is there: found, even if
// it cannot be opened, or several matching it without regard to case. It
// is looked up, not read.
static bool typedModelFileFound(const char *line) {
    static char path[typedPathCapacity];
    static char modelFileName[typedPathCapacity + 4];
    if (typedPath(line, path, sizeof path)) {
        if (!modelFileOf(path, false, modelFileName, sizeof modelFileName)) {
            return false;
        }
    } else {
        snprintf(modelFileName, sizeof modelFileName, "%s%s", path,
                 strchr(path, '.') == nullptr ? ".cof" : "");
    }
    OpenStatus opened = openMissing;
    char matches[8];
    FILE *inFile = openModelFile(modelFileName, &opened, matches, sizeof matches);
    if (inFile != nullptr) {
        fclose(inFile);
    }
    return opened != openMissing;
}

bool namesFromTypedLine(const char *typedLine, size_t len, ModelFiles *files, FILE *err) {
    QuotesFault quotes = typedQuotesFault(typedLine);
    if (quotes != quotesSound) {
        fprintf(err, quotes == quoteUnclosed
                         ? "Error: the line typed begins with a double quote but does not end "
                           "with one\n"
                         : "Error: the line typed begins with a single quote, which quotes no "
                           "path on Windows; type the path in double quotes or without them\n");
        return false;
    }
    // Spaces around a name are hard to see: where the model file the line
    // names is not there and the one it names without them is, that one
    // is taken, as a name found in another letter case is.
    size_t first = strspn(typedLine, " ");
    size_t last = len;
    while (last > first && typedLine[last - 1] == ' ') {
        last--;
    }
    const char *line = typedLine;
    if (first > 0 || last < len) {
        static char trimmed[typedPathCapacity];
        snprintf(trimmed, sizeof trimmed, "%.*s", static_cast<int>(last - first),
                 typedLine + first);
        if (!typedModelFileFound(typedLine) && typedModelFileFound(trimmed)) {
            line = trimmed;
        }
    }
    static char path[typedPathCapacity];
    if (typedPath(line, path, sizeof path)) {
        return namesFromArgument(path, files, err);
    }
    return namesFromDialogue(line, strlen(line), files, err);
}

// The names of a model file given on the command line: ".cof" is appended
// only when its base name holds no '.'; the model name is the base name up
// to its first '.', and the database file is written in the model file's
// own folder.
bool namesFromArgument(const char *arg, ModelFiles *files, FILE *err, bool wholeName) {
    if (namesStream(arg, err)) {
        return false;
    }
    size_t folderLen = static_cast<size_t>(baseName(arg) - arg);
    bool fits = modelFileOf(arg, wholeName, files->modelFileName, sizeof files->modelFileName);
    // A file named by its short name is named after its long one.
    static char base[pathCapacity];
    bool cut = false;
    if (!fits || !longBaseName(files->modelFileName, base, sizeof base)) {
        int n = snprintf(base, sizeof base, "%s", baseName(arg));
        cut = n < 0 || static_cast<size_t>(n) >= sizeof base;
    }
    const char *dot = strchr(base, '.');
    size_t modelNameLen = dot != nullptr ? static_cast<size_t>(dot - base) : strlen(base);
    // A model name cut short with its last part, perhaps inside a
    // character, is far longer than the handheld takes: that is said, not
    // what the cut made of its last character.
    bool nameCut = cut && dot == nullptr;
    size_t shownLen = 0;
    if (!nameCut && !modelNameShown(base, modelNameLen, &shownLen, err)) {
        return false;
    }
    if (nameCut || shownLen > modelNameMax) {
        ShownName shown;
        fprintf(err, "Error: the model name of %s is longer than %lu characters\n",
                shownName(arg, &shown), static_cast<unsigned long>(modelNameMax));
        return false;
    }
    int m = snprintf(files->pdbFileName, sizeof files->pdbFileName, "%.*s%.*s.pdb",
                     static_cast<int>(folderLen), arg, static_cast<int>(modelNameLen), base);
    if (strlen(arg) > longestPath || !fits || m < 0 ||
        static_cast<size_t>(m) >= sizeof files->pdbFileName) {
        ShownName shown;
        fprintf(err, "Error: the path %s is longer than %lu characters\n", shownName(arg, &shown),
                static_cast<unsigned long>(longestPath));
        return false;
    }
    memcpy(files->posModelName, base, modelNameLen);
    files->posModelName[modelNameLen] = '\0';
    return true;
}

bool modelNameIsEmpty(const ModelFiles *files) {
    return baseName(files->posModelName)[0] == '\0';
}

// Adds a note of the file whose identity identify tells for path, with
// names (two texts, b may be nullptr) in one block; false when memory ran
// out.
static bool addNote(NotedFiles *noted, bool (*identify)(const char *, FileId *), const char *path,
                    const char *a, const char *b) {
    if (noted->count == noted->capacity) {
        size_t capacity = noted->capacity == 0 ? 16 : noted->capacity * 2;
        void *grown = realloc(noted->notes, capacity * sizeof *noted->notes);
        if (grown == nullptr) {
            return false;
        }
        noted->notes = static_cast<NotedFile *>(grown);
        noted->capacity = capacity;
    }
    size_t aLen = strlen(a);
    size_t bLen = b != nullptr ? strlen(b) : 0;
    char *names = static_cast<char *>(malloc(aLen + bLen + 2));
    if (names == nullptr) {
        return false;
    }
    memcpy(names, a, aLen + 1);
    memcpy(names + aLen + 1, b != nullptr ? b : "", bLen + 1);
    NotedFile *note = &noted->notes[noted->count++];
    note->identified = identify(path, &note->id);
    note->names = names;
    return true;
}

// True when the note is of the file with identity id.
static bool isNoted(const NotedFile *note, const FileId *id) {
    return note->identified && note->id.device == id->device && note->id.file == id->file;
}

bool noteWritten(const ModelFiles *files, NotedFiles *written) {
    return addNote(written, fileIdentity, files->pdbFileName, files->pdbFileName,
                   files->modelFileName);
}

// Two model files of one run must not give one database file, the second
// silently replacing the first (WMM.2025.COF and WMM.2020.COF both give
// WMM.pdb): not by the same path, nor by another path to the same file (a
// folder that does not tell case apart, a link, a path through another
// folder).
bool writtenBefore(const ModelFiles *files, const NotedFiles *written, FILE *err) {
    FileId id;
    bool identified = fileIdentity(files->pdbFileName, &id);
    for (size_t i = 0; i < written->count; i++) {
        const NotedFile *earlier = &written->notes[i];
        if (strcmp(earlier->names, files->pdbFileName) == 0 ||
            (identified && isNoted(earlier, &id))) {
            ShownName model;
            ShownName pdb;
            ShownName first;
            fprintf(err, "Error: %s would replace %s, written from %s in this run\n",
                    shownName(files->modelFileName, &model), shownName(files->pdbFileName, &pdb),
                    shownName(earlier->names + strlen(earlier->names) + 1, &first));
            return true;
        }
    }
    return false;
}

bool noteModelFiles(char *const *files, int count, NotedFiles *models) {
    for (int i = 0; i < count; i++) {
        ArgumentFiles named;
        expandArgument(files[i], &named);
        for (const char *path; (path = nextArgumentFile(&named)) != nullptr;) {
            // The model file as namesFromArgument names it, known by the
            // file the lookup opens for it (found in another letter case, by
            // its short name).
            static char modelFileName[pathCapacity];
            if (modelFileOf(path, named.paths != nullptr, modelFileName, sizeof modelFileName) &&
                !addNote(models, modelFileIdentity, modelFileName, modelFileName, nullptr)) {
                return false;
            }
        }
    }
    return true;
}

bool overwritesModelFile(const ModelFiles *files, const NotedFiles *models, FILE *err) {
    FileId id;
    if (!fileIdentity(files->pdbFileName, &id)) {
        return false;
    }
    // Its own model file is the conversion's to refuse, when it opens it.
    FileId own;
    if (modelFileIdentity(files->modelFileName, &own) && own.device == id.device &&
        own.file == id.file) {
        return false;
    }
    for (size_t i = 0; i < models->count; i++) {
        if (isNoted(&models->notes[i], &id)) {
            ShownName pdb;
            ShownName model;
            fprintf(err, "Error: the database file %s would overwrite the model file %s\n",
                    shownName(files->pdbFileName, &pdb), shownName(models->notes[i].names, &model));
            return true;
        }
    }
    return false;
}

void forgetNoted(NotedFiles *noted) {
    for (size_t i = 0; i < noted->count; i++) {
        free(noted->notes[i].names);
    }
    free(noted->notes);
    *noted = {nullptr, 0, 0};
}
