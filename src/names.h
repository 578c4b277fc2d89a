// The names of one conversion, as the dialogue and the command line make
// them: the model file as it is opened, the model name (which names the
// database inside the file) and the database file; and the database files
// one run has written, so that no two of its model files write one.
#ifndef ORVMODEL_NAMES_H
#define ORVMODEL_NAMES_H

#include "platform.h"

#include <cstddef>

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

// The names of the dialogue, from the len characters typed: a name without
// '.' gets ".cof"; the model name is the typed name up to its first '.',
// wherever that stands, and the database file is the model name with
// ".pdb". False, said on standard error, when the model name cannot be one.
bool namesFromTypedLine(const char *typedLine, size_t len, ModelFiles *files);
// The names of a model file named on the command line (or a path typed):
// ".cof" is appended only when its base name holds no '.'; the model name
// is the base name up to its first '.', and the database file is written in
// the model file's own folder. False, said on standard error, when the
// names cannot be made.
bool namesFromArgument(const char *arg, ModelFiles *files);
// True, said on standard error, when the model name is empty (the name
// begins with '.') and the model file is there: it would name no database.
bool modelNameIsEmpty(const ModelFiles *files);

// The database files written so far in a run, each noted as its path and
// then the model file's name, in one block.
struct WrittenFiles {
    char **notes;
    size_t count;
    size_t capacity;
};

// Notes the database file of files as written; false when memory ran out.
bool noteWritten(const ModelFiles *files, WrittenFiles *written);
// True, said on standard error, when the database file of files is one
// written before in the run (the same path, or another path to that file).
bool writtenBefore(const ModelFiles *files, const WrittenFiles *written);
// Forgets every file noted.
void forgetWritten(WrittenFiles *written);

#endif
