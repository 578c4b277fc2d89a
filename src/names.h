// The names of one conversion, as the dialogue and the command line make
// them: the model file as it is opened, the model name (which names the
// database inside the file) and the database file; and the database files
// one run has written, so that no two of its model files write one.
#ifndef ORVMODEL_NAMES_H
#define ORVMODEL_NAMES_H

#include "platform.h"

#include <cstddef>
#include <cstdio>

// The longest model name, in bytes of Windows-1252, one a character.
const size_t modelNameMax = 15;

// The names of one conversion: the model file as it is opened, the model
// name (which names the database inside the file; in UTF-8, up to three
// bytes a character of Windows-1252) and the database file.
struct ModelFiles {
    char modelFileName[pathCapacity];
    char posModelName[modelNameMax * 3 + 1];
    char pdbFileName[pathCapacity];
};

// The names of the line typed at the prompt, the len bytes at typedLine
// (no NUL among them, its line end gone). A path as a file dragged into the
// window types it (quotedPath, absolutePath), a model file named by its
// short name (Windows), or a line longer than 19 characters, is a file
// named on the command line (namesFromArgument); a line whose quotes leave
// it no name is refused (typedQuotesFault).
// Any other line follows the dialogue's rules: a name without '.' gets
// ".cof"; the model name is the typed name up to its first '.', wherever
// that stands, and the database file is the model name with ".pdb". Where
// the line has spaces around it, the model file it names is not there and
// the one it names without them is, the line without them is taken. False,
// said on err, when the names cannot be made.
bool namesFromTypedLine(const char *typedLine, size_t len, ModelFiles *files, FILE *err);
// The names of a model file named on the command line (or a path typed):
// ".cof" is appended only when its base name holds no '.' (and never to
// the wholeName of a file a pattern matched); the model name is the base
// name up to its first '.', and the database file is written in the model
// file's own folder. False, said on err, when the names cannot be made.
bool namesFromArgument(const char *arg, ModelFiles *files, FILE *err, bool wholeName = false);
// True when the model name is empty (the name, or its last part, begins
// with '.'): it would name no database. The conversion refuses it once the
// model file is found, so that a model file that is not there is reported
// as such.
bool modelNameIsEmpty(const ModelFiles *files);

// Files one run has noted: the database files it has written, each with
// its path and then its model file's name in one block; or the model files
// it was given. Each is known by its identity where it has one.
struct NotedFile {
    FileId id;
    bool identified;
    char *names;
};
struct NotedFiles {
    NotedFile *notes;
    size_t count;
    size_t capacity;
};

// Notes the database file of files as written; false when memory ran out.
bool noteWritten(const ModelFiles *files, NotedFiles *written);
// True, said on err, when the database file of files is one written
// before in the run (the same path, or another path to that file).
bool writtenBefore(const ModelFiles *files, const NotedFiles *written, FILE *err);
// Notes the model file each of the count files named on the command line
// opens (each file a pattern among them matches); false when memory ran
// out.
bool noteModelFiles(char *const *files, int count, NotedFiles *models);
// True, said on err, when the database file of files, links followed, is
// one of the model files noted other than its own: writing it would destroy
// one. (Its own model file is the conversion's to refuse, once it is open.)
bool overwritesModelFile(const ModelFiles *files, const NotedFiles *models, FILE *err);
// Forgets every file noted.
void forgetNoted(NotedFiles *noted);

#endif
