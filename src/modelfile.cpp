// Opening a model file and the failures of its reading; see modelfile.h.
#include "modelfile.h"

#include "charset.h"
#include "platform.h"

// Turns a model file's name into a started text reader, and words the error line for each way
// that, or a later conversion, can fail. findModelFile gives its caller an open FILE, which
// startModelText then reads through a TextFile. Names pass through shownName before printing, each
// with a ShownName local to the function, so the text it returns should not be kept after the
// function ends.
void reportConvertFailure(const ConvertResult *result, const char *modelFile, const char *pdbFile,
                          FILE *err) {
    ShownName model;
    const char *modelFileName = shownName(modelFile, &model);
    ShownName pdb;
    switch (result->status) {
    case convertEmpty:
        fprintf(err, "Error: %s is empty\n", modelFileName);
        break;
    case convertLineTooLong:
        // The limit told is one below lineCapacity: a capacity of 100 would read as 99. The cast
        // fits the value to %lu.
        fprintf(err, "Error: %s line %llu is longer than %lu characters\n", modelFileName,
                result->line, static_cast<unsigned long>(lineCapacity - 1));
        break;
    case convertNulByte:
        fprintf(err, "Error: %s line %llu contains a NUL byte\n", modelFileName, result->line);
        break;
    case convertReadError:
        fprintf(err, "Error: could not read %s\n", modelFileName);
        break;
    case convertWriteError:
    // Never reached: only a failure is reported. It stands here so that the
    // switch names every status, and a new one left out is a warning.
    case convertDone:
        fprintf(err, "Error: could not write %s\n", shownName(pdbFile, &pdb));
        break;
    }
}

FILE *findModelFile(const char *name, FILE *err) {
    OpenStatus opened = openMissing;
    char matches[1024];
    FILE *inFile = openModelFile(name, &opened, matches, sizeof matches);
    ShownName shown;
    const char *modelFileName = shownName(name, &shown);
    if (opened == openAmbiguous) {
        showableName(matches);
        fprintf(err, "Error: %s matches more than one file: %s\n", modelFileName, matches);
        return nullptr;
    }
    if (opened == openRefused) {
        fprintf(err, "Error: could not open %s: %s\n", modelFileName, failureReason());
        return nullptr;
    }
    // Ambiguous and refused names have returned above with their own messages, so any other null
    // file is told as not found.
    if (inFile == nullptr) {
        fprintf(err, "Error: could not find %s\n", modelFileName);
        return nullptr;
    }
    return inFile;
}

bool startModelText(TextFile *model, FILE *inFile, const char *name, FILE *err) {
    textOpen(model, inFile, textBufferSize);
    TextEncoding encoding = textByteOrderMark(model);
    if (encoding == textUtf16 || encoding == textUtf32) {
        ShownName shown;
        fprintf(err, "Error: %s is %s text; save it as ANSI or UTF-8 text\n",
                shownName(name, &shown), encoding == textUtf16 ? "UTF-16" : "UTF-32");
        // On false the file is already closed: the caller must neither close inFile again nor read
        // through model.
        fclose(inFile);
        return false;
    }
    return true;
}
