// The record read as the handheld reads it; see recordreader.h.
#include "recordreader.h"

#include <cstring>

static void fieldAdd(RecordField *f, char c) {
    bool digit = c >= '0' && c <= '9';
    // A leading zero of a whole number is nothing the check reads: the
    // digit after it takes its place, so that however many there are, the
    // number keeps its value in the characters kept.
    bool leadingZero = isWholeNumber(&f->number) && digit && f->number.magnitude == 0;
    numberAdd(&f->number, c);
    if (f->len < fieldKept) {
        f->written[f->len] = c;
    }
    f->len++;
    if (leadingZero) {
        f->text[f->kept - 1] = c;
        f->dropped++;
    } else if (f->kept < fieldKept) {
        f->text[f->kept++] = c;
    }
}

static void fieldStart(RecordField *f) {
    memset(f, 0, sizeof *f);
    numberStart(&f->number);
}

bool isCut(const RecordField *f) {
    return f->len - f->dropped > f->kept;
}

// The field as the model check should see it: itself, or for a longer one
// its first characters made the same kind of number as the whole.
static size_t standIn(const RecordField *f, char *to) {
    memcpy(to, f->text, f->kept);
    size_t n = f->kept;
    if (isCut(f)) {
        if (f->number.kind == numberDecimal && memchr(f->text, '.', f->kept) == nullptr) {
            to[n++] = '.';
        } else if (!isNumber(&f->number)) {
            to[n++] = 'x';
        }
    }
    return n;
}

static bool isNegative(const RecordField *f) {
    return f->number.negative && f->number.magnitude != 0;
}

int compareWhole(const RecordField *a, const RecordField *b) {
    bool aNegative = isNegative(a);
    if (aNegative != isNegative(b)) {
        return aNegative ? -1 : 1;
    }
    // Of two numbers of the same sign, the one of more digits is the farther
    // from 0; of as many, the first digit that differs tells.
    int farther = 0;
    if (a->number.digits != b->number.digits) {
        farther = a->number.digits > b->number.digits ? 1 : -1;
    } else {
        const char *aDigits = a->text + (a->number.negative ? 1 : 0);
        const char *bDigits = b->text + (b->number.negative ? 1 : 0);
        size_t aKept = a->kept - static_cast<size_t>(aDigits - a->text);
        size_t bKept = b->kept - static_cast<size_t>(bDigits - b->text);
        int c = memcmp(aDigits, bDigits, aKept < bKept ? aKept : bKept);
        farther = c > 0 ? 1 : c < 0 ? -1 : 0;
    }
    return aNegative ? -farther : farther;
}

// Hands the set read so far to the model check, as if it were a line.
static void endSet(RecordReading *r) {
    checkCoefficientLine(&r->check, r->set, r->setLen, r->sets);
    r->lastSetFields = r->setCount;
    r->setLen = 0;
    r->setCount = 0;
}

// Reads a whole field of the record in its place.
static void takeField(RecordReading *r, const RecordField *f) {
    r->fields++;
    if (r->fields == 1) {
        r->epoch = *f;
    } else if (r->fields == 2) {
        r->name = *f;
    } else {
        if (r->setCount == coefficientDegree) {
            r->sets++;
            if (isWholeNumber(&f->number)) {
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
        if (++r->setCount == coefficientFields) {
            endSet(r);
        }
    }
}

// The field being read is whole; the one before it is not the terminator.
static void endField(RecordReading *r) {
    if (r->field.len == 0) {
        return;
    }
    if (r->last.len > 0) {
        takeField(r, &r->last);
    }
    r->last = r->field;
    fieldStart(&r->field);
}

void recordStart(RecordReading *r) {
    memset(r, 0, sizeof *r);
    checkStart(&r->check);
    fieldStart(&r->field);
    fieldStart(&r->last);
    fieldStart(&r->epoch);
    fieldStart(&r->name);
}

void recordRead(void *context, const char *bytes, size_t len) {
    RecordReading *r = static_cast<RecordReading *>(context);
    for (size_t i = 0; i < len; i++) {
        if (r->lfWaits) {
            // Not the record's end: an LF inside the record is a character.
            r->lfWaits = false;
            fieldAdd(&r->field, '\n');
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
            fieldAdd(&r->field, c);
        }
    }
}

// Its last field, after the model's epoch and name, is the terminator when
// it begins with '9' and ends the record's only line: an LF follows it,
// after spaces or none; or, from a model file's last line without a line
// end, nothing follows it (a coefficient line leaves a space after it), or
// it stands where a set begins.
void recordEnd(RecordReading *r) {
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
