// The report of --info; see info.h.
#include "info.h"

#include "charset.h"
#include "modelcheck.h"
#include "pdb.h"
#include "platform.h"

#include <cstring>

namespace {

// Characters of a field kept; a longer one is known by its first ones and
// by what kind of number it is, which is all the model check reads of it.
const size_t fieldKept = 32;
// Six fields a coefficient set: n, m, g, h and their yearly changes.
const int setFields = 6;

// How far a field has matched the numbers the model files write: an
// optional '-', digits, and for a decimal number a '.' and more digits.
enum FieldState { fieldEmpty, fieldMinus, fieldWhole, fieldDecimal, fieldOther };

struct Field {
    char text[fieldKept + 2]; // the first characters, and room for a mark
    size_t kept;
    unsigned long long len;
    unsigned long long dropped; // leading zeros of a whole number, not kept
    FieldState state;
};

// The record read as the handheld reads it: fields separated by spaces (a
// run of them is one separator), the model's epoch and name, then sets of
// six fields up to the terminator, the record's last line.
struct RecordReading {
    ModelCheck check;
    unsigned long long fields;
    Field field;     // the field being read
    Field last;      // the field read last, read as a field once another follows
    bool lfWaits;    // an LF was read last: the record's end, or a character
    bool spaceAtEnd; // a space was read last
    Field epoch;     // the first field
    Field name;      // the second
    char set[setFields * (fieldKept + 3)];
    size_t setLen;
    int setCount;            // fields of the set being read
    unsigned long long sets; // sets begun
    int lastSetFields;       // fields of the last set
    Field lowDegree;         // of the sets whose degree is a whole number
    Field highDegree;
    bool haveDegree;
    bool terminated;
    unsigned long long bytes;    // of the record, read so far
    unsigned long long nuls;     // NUL bytes among them
    unsigned long long firstNul; // where the first stands, counted from 1
};

void addChar(Field *f, char c) {
    bool digit = c >= '0' && c <= '9';
    // A leading zero of a whole number is nothing the check reads: the
    // digit after it takes its place, so that however many there are, the
    // number keeps its value in the characters kept.
    bool leadingZero = f->state == fieldWhole && digit && f->text[f->kept - 1] == '0' &&
                       (f->kept == 1 || (f->kept == 2 && f->text[0] == '-'));
    switch (f->state) {
    case fieldEmpty:
        f->state = c == '-' ? fieldMinus : digit ? fieldWhole : fieldOther;
        break;
    case fieldMinus:
        f->state = digit ? fieldWhole : fieldOther;
        break;
    case fieldWhole:
        f->state = digit ? fieldWhole : c == '.' ? fieldDecimal : fieldOther;
        break;
    case fieldDecimal:
        f->state = digit ? fieldDecimal : fieldOther;
        break;
    case fieldOther:
        break;
    }
    f->len++;
    if (leadingZero) {
        f->text[f->kept - 1] = c;
        f->dropped++;
    } else if (f->kept < fieldKept) {
        f->text[f->kept++] = c;
    }
}

// True when the field holds more characters than are kept.
bool isCut(const Field *f) {
    return f->len - f->dropped > f->kept;
}

bool isNumber(const Field *f) {
    return f->state == fieldWhole || f->state == fieldDecimal;
}

// The field as the model check should see it: itself, or for a longer one
// its first characters made the same kind of number as the whole.
size_t standIn(const Field *f, char *to) {
    memcpy(to, f->text, f->kept);
    size_t n = f->kept;
    if (isCut(f)) {
        if (f->state == fieldDecimal && memchr(f->text, '.', f->kept) == nullptr) {
            to[n++] = '.';
        } else if (f->state != fieldWhole && f->state != fieldDecimal) {
            to[n++] = 'x';
        }
    }
    return n;
}

// The digits of a whole field, leading zeros aside, as the model check
// counts them: a number of more than heldDigits is too long to hold, and is
// shown as written.
const unsigned long long heldDigits = 12;

unsigned long long digitCount(const Field *f) {
    return f->len - f->dropped - (f->text[0] == '-' ? 1 : 0);
}

bool isNegative(const Field *f) {
    return f->text[0] == '-' && !(f->kept == 2 && f->text[1] == '0');
}

// Compares two whole fields as the numbers they write: below 0 when a is
// the smaller, 0 when they are equal (or differ only past the characters
// kept).
int compareWhole(const Field *a, const Field *b) {
    bool aNegative = isNegative(a);
    if (aNegative != isNegative(b)) {
        return aNegative ? -1 : 1;
    }
    // Of two numbers of the same sign, the one of more digits is the farther
    // from 0; of as many, the first digit that differs tells.
    int farther = 0;
    if (digitCount(a) != digitCount(b)) {
        farther = digitCount(a) > digitCount(b) ? 1 : -1;
    } else {
        const char *aDigits = a->text + (a->text[0] == '-' ? 1 : 0);
        const char *bDigits = b->text + (b->text[0] == '-' ? 1 : 0);
        size_t aKept = a->kept - static_cast<size_t>(aDigits - a->text);
        size_t bKept = b->kept - static_cast<size_t>(bDigits - b->text);
        int c = memcmp(aDigits, bDigits, aKept < bKept ? aKept : bKept);
        farther = c > 0 ? 1 : c < 0 ? -1 : 0;
    }
    return aNegative ? -farther : farther;
}

// Prints a whole field as the model check shows a degree: its value, or
// where that is too long to hold, its first characters as written, and
// "..." when there are more.
void printWhole(FILE *out, const Field *f) {
    if (digitCount(f) > heldDigits) {
        size_t len = f->kept < writtenNumberMax ? f->kept : writtenNumberMax;
        fprintf(out, "%.*s%s", static_cast<int>(len), f->text,
                f->len - f->dropped > writtenNumberMax ? "..." : "");
        return;
    }
    long long v = 0;
    for (size_t i = f->text[0] == '-' ? 1 : 0; i < f->kept; i++) {
        v = v * 10 + (f->text[i] - '0');
    }
    fprintf(out, "%lld", f->text[0] == '-' ? -v : v);
}

// Hands the set read so far to the model check, as if it were a line.
void endSet(RecordReading *r) {
    checkCoefficientLine(&r->check, r->set, r->setLen, r->sets);
    r->lastSetFields = r->setCount;
    r->setLen = 0;
    r->setCount = 0;
}

// Reads a whole field of the record in its place.
void takeField(RecordReading *r, const Field *f) {
    r->fields++;
    if (r->fields == 1) {
        r->epoch = *f;
    } else if (r->fields == 2) {
        r->name = *f;
    } else {
        if (r->setCount == 0) {
            r->sets++;
            if (f->state == fieldWhole) {
                if (!r->haveDegree || compareWhole(f, &r->lowDegree) < 0) {
                    r->lowDegree = *f;
                }
                if (!r->haveDegree || compareWhole(f, &r->highDegree) > 0) {
                    r->highDegree = *f;
                }
                r->haveDegree = true;
            }
        } else {
            r->set[r->setLen++] = ' ';
        }
        r->setLen += standIn(f, r->set + r->setLen);
        if (++r->setCount == setFields) {
            endSet(r);
        }
    }
}

// The field being read is whole; the one before it is not the terminator.
void endField(RecordReading *r) {
    if (r->field.len == 0) {
        return;
    }
    if (r->last.len > 0) {
        takeField(r, &r->last);
    }
    r->last = r->field;
    memset(&r->field, 0, sizeof r->field);
}

void recordBytes(void *context, const char *bytes, size_t len) {
    RecordReading *r = static_cast<RecordReading *>(context);
    for (size_t i = 0; i < len; i++) {
        if (r->lfWaits) {
            // Not the record's end: an LF inside the record is a character.
            r->lfWaits = false;
            addChar(&r->field, '\n');
        }
        char c = bytes[i];
        r->bytes++;
        if (c == '\0' && r->nuls++ == 0) {
            r->firstNul = r->bytes;
        }
        r->spaceAtEnd = c == ' ';
        if (c == ' ') {
            endField(r);
        } else if (c == '\n') {
            r->lfWaits = true;
        } else {
            addChar(&r->field, c);
        }
    }
}

// The record's end. Its last field, after the model's epoch and name, is the
// terminator when it begins with '9' and ends the record's only line: an LF
// follows it, after spaces or none; or, from a model file's last line
// without a line end, nothing follows it (a coefficient line leaves a space
// after it), or it stands where a set begins.
void endRecord(RecordReading *r) {
    endField(r);
    if (r->last.len > 0) {
        if (r->last.text[0] == '9' && r->fields >= 2 &&
            (r->lfWaits || !r->spaceAtEnd || r->setCount == 0)) {
            r->terminated = true;
        } else {
            takeField(r, &r->last);
        }
    }
    if (r->setCount > 0) {
        endSet(r);
    }
    if (r->terminated) {
        checkTerminator(&r->check, r->sets);
    }
}

// Prints text of the file as it may be shown on a terminal: the bytes taken
// as Windows-1252, the handheld's character set, control characters (NUL
// among them) as '?', and "..." after a field that was cut.
void printShown(FILE *out, const char *text, size_t len, bool cut) {
    char bytes[fieldKept + 2];
    len = len < sizeof bytes ? len : sizeof bytes;
    for (size_t i = 0; i < len; i++) {
        bytes[i] = text[i] == '\0' ? '?' : text[i];
    }
    char shown[3 * sizeof bytes + 1];
    fromWindows1252(bytes, len, shown, sizeof shown);
    showableName(shown);
    fputs(shown, out);
    if (cut) {
        fputs("...", out);
    }
}

void printField(FILE *out, const Field *f) {
    printShown(out, f->text, f->kept, isCut(f));
}

void printCount(FILE *out, unsigned long long n) {
    char count[countTextSize];
    formatCount(n, count);
    fputs(count, out);
}

void printHeader(FILE *out, const char *path, const PDBInfo *info) {
    fprintf(out, "%s\n  database name   ", path);
    printShown(out, info->name, strlen(info->name), false);
    fprintf(out, "\n  type, creator   %s, %s", info->type, info->creator);
}

// Why a database file is not one for the handheld application, or nullptr.
const char *otherKind(const PDBInfo *info, char *why, size_t size) {
    bool type = strcmp(info->type, pdbModelType) == 0;
    bool creator = strcmp(info->creator, pdbModelCreator) == 0;
    if (!type || !creator) {
        return !type && !creator ? "another type and creator"
               : !type           ? "another type"
                                 : "another creator";
    }
    if (info->resource) {
        return "a resource database";
    }
    if (info->numRecords != 1) {
        char count[countTextSize];
        formatCount(info->numRecords, count);
        snprintf(why, size, info->numRecords == 0 ? "no record" : "%s records, not one", count);
        return why;
    }
    return nullptr;
}

void reportError(FILE *err, const char *path, PDBStatus status, const PDBInfo *info) {
    switch (status) {
    case pdbNotDatabase:
        fprintf(err, "Error: %s is %snot a Palm database file\n", path,
                info->fileSize == 0 ? "empty: " : "");
        break;
    case pdbCutShort:
        fprintf(err,
                "Error: %s is cut short: it ends inside the database header (%llu of %lu bytes)\n",
                path, info->fileSize, static_cast<unsigned long>(sizeof(PDBHeader)));
        break;
    case pdbListCut:
        fprintf(err, "Error: %s: the record list runs past the end of the file\n", path);
        break;
    case pdbListOutside:
        fprintf(err, "Error: %s: the record list points outside the file\n", path);
        break;
    case pdbRecordTooBig:
        fprintf(err,
                "Error: %s: a record is larger than the file (the record list is out of order)\n",
                path);
        break;
    case pdbReadFailed:
    // Never reached: only a failure is reported. It stands here so that the
    // switch names every status, and a new one left out is a warning.
    case pdbDone:
        fprintf(err, "Error: could not read %s\n", path);
        break;
    }
}

} // namespace

InfoResult reportDatabaseFile(const char *path, bool separate, FILE *out, FILE *err) {
    // Found as a conversion finds its model file: where no file has the name
    // as written, the one whose name differs from it in letter case alone.
    OpenStatus opened = openMissing;
    char matches[1024];
    FILE *file = openModelFile(path, &opened, matches, sizeof matches);
    if (opened == openAmbiguous) {
        fprintf(err, "Error: %s matches more than one file: %s\n", path, matches);
        return {false, false};
    }
    if (file == nullptr) {
        fprintf(err, "Error: could not read %s\n", path);
        return {false, false};
    }
    InfoResult result = reportDatabase(file, path, separate, out, err);
    if (fclose(file) != 0 && result.shown) {
        fprintf(err, "Error: could not read %s\n", path);
        result.sound = false;
    }
    return result;
}

InfoResult reportDatabase(FILE *file, const char *path, bool separate, FILE *out, FILE *err) {
    static RecordReading r; // kept off the stack
    memset(&r, 0, sizeof r);
    checkStart(&r.check);
    PDBInfo info;
    PDBStatus status = readDatabase(file, &info, recordBytes, &r);
    if (status != pdbDone) {
        reportError(err, path, status, &info);
        return {false, false};
    }
    if (separate) {
        fprintf(out, "\n");
    }

    printHeader(out, path, &info);
    char why[64];
    const char *kind = otherKind(&info, why, sizeof why);
    fprintf(out, "%s\n  version         %u\n",
            kind == nullptr ? ": a model database for the Orvendel application" : "",
            static_cast<unsigned>(info.version));
    char created[pdbTimeTextSize];
    char modified[pdbTimeTextSize];
    formatPalmTime(info.creationTime, created);
    formatPalmTime(info.modificationTime, modified);
    fprintf(out, "  created         %s\n  modified        %s\n", created, modified);
    if (kind != nullptr) {
        fprintf(out, "  records         ");
        printCount(out, info.numRecords);
        fprintf(out, "\n  kind            not a model database for the Orvendel application (%s)\n",
                kind);
        return {false, true};
    }

    endRecord(&r);
    fprintf(out, "  record          ");
    printCount(out, info.recordSize);
    fprintf(out, info.recordSize > pdbMaxRecordSize
                     ? " bytes, more than the handheld holds (at most "
                     : " bytes (the handheld holds at most ");
    printCount(out, pdbMaxRecordSize);
    fprintf(out, ")\n  model           ");
    if (r.fields == 0) {
        fprintf(out, "none");
    } else {
        if (r.fields > 1) {
            printField(out, &r.name);
        } else {
            fprintf(out, "no name");
        }
        fprintf(out, ", epoch ");
        printField(out, &r.epoch);
    }
    fprintf(out, "\n  coefficients    ");
    if (r.sets == 0) {
        fprintf(out, "none");
    } else {
        bool cutSet = r.lastSetFields < setFields;
        unsigned long long whole = r.sets - (cutSet ? 1 : 0);
        printCount(out, whole);
        fprintf(out, whole == 1 ? " set of six fields" : " sets of six fields");
        if (cutSet) {
            fprintf(out, ", then %d field%s", r.lastSetFields, r.lastSetFields == 1 ? "" : "s");
        }
        if (r.haveDegree) {
            fprintf(out,
                    compareWhole(&r.lowDegree, &r.highDegree) == 0 ? ", degree " : ", degrees ");
            printWhole(out, &r.lowDegree);
            if (compareWhole(&r.lowDegree, &r.highDegree) != 0) {
                fprintf(out, " to ");
                printWhole(out, &r.highDegree);
            }
        }
        bool inOrder =
            r.check.faults[faultSequence].count == 0 && r.check.faults[faultDegreeOrder].count == 0;
        fprintf(out, inOrder ? ", in order" : ", out of order");
    }
    fprintf(out, "\n  terminator      %s\n", r.terminated ? "present" : "missing");
    fflush(out);

    // What the handheld would misread: the NUL bytes first, which the report
    // shows as '?', then in the order of the record.
    bool sound = true;
    if (r.nuls > 0) {
        char at[countTextSize];
        formatCount(r.firstNul, at);
        fprintf(err,
                "Warning: %s: the record holds a NUL byte at byte %s; the handheld stops "
                "reading a field there",
                path, at);
        if (r.nuls > 1) {
            char count[countTextSize];
            formatCount(r.nuls, count);
            fprintf(err, " (%s NUL bytes in all)", count);
        }
        fprintf(err, "\n");
        sound = false;
    }
    if (!isNumber(&r.epoch)) {
        fprintf(err, "Warning: %s: the record does not begin with a number (the model's epoch)\n",
                path);
        sound = false;
    }
    reportModelCheck(&r.check, path, err, placeSet);
    sound = sound && !checkFoundFaults(&r.check);
    if (!r.terminated) {
        fprintf(err, "Warning: %s: the record ends without a terminator line\n", path);
        sound = false;
    }
    if (info.recordSize > pdbMaxRecordSize) {
        char size[countTextSize];
        char most[countTextSize];
        formatCount(info.recordSize, size);
        formatCount(pdbMaxRecordSize, most);
        fprintf(err, "Warning: %s: the record is %s bytes long; the handheld holds at most %s\n",
                path, size, most);
        sound = false;
    }
    return {sound, true};
}

bool reportDatabaseFiles(char *const *files, int fileCount, FILE *out, FILE *err) {
    bool sound = true;
    bool shown = false;
    for (int i = 0; i < fileCount; i++) {
        ArgumentFiles named;
        if (!expandArgument(files[i], &named)) {
            fprintf(err, "Error: could not find %s\n", files[i]);
            sound = false;
        }
        for (const char *path; (path = nextArgumentFile(&named)) != nullptr;) {
            InfoResult result = reportDatabaseFile(path, shown, out, err);
            shown = shown || result.shown;
            sound = sound && result.sound;
        }
    }
    return sound;
}
