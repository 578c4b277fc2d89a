// The field's model filled from the record's fields; see fieldsource.h.
#include "fieldsource.h"

#include "record.h"

#include <cstdlib>
#include <cstring>

namespace {

// The len characters at text, read as the model files write a number.
NumberReading numberOf(const char *text, size_t len) {
    NumberReading r;
    numberStart(&r);
    for (size_t i = 0; i < len; i++) {
        numberAdd(&r, text[i]);
    }
    return r;
}

// Takes the place from the set being read, so a fault in the epoch, found before a set has begun,
// keeps the place 0 that fillStart left.
void fault(FieldFill *fill, FillStatus status, int field) {
    fill->status = status;
    fill->fault = field;
    fill->faultPlace = fill->place;
}

// The field k of the set (counted from 0): where it stands and how long.
const char *setField(const FieldFill *fill, int k, size_t *len) {
    const char *at = fill->set;
    const char *end = fill->set + fill->setLen;
    for (int i = 0; i < k; i++) {
        // The set must hold more than k fields, since a space is taken to be found. In "1 0
        // -29404.5", k = 2 moves at from 0 to 2 and then to 4.
        at = static_cast<const char *>(memchr(at, ' ', static_cast<size_t>(end - at))) + 1;
    }
    // The last field of the set has no space after it and runs to the set's end.
    const char *space = static_cast<const char *>(memchr(at, ' ', static_cast<size_t>(end - at)));
    *len = static_cast<size_t>((space != nullptr ? space : end) - at);
    return at;
}

// The degree or order at fault, field k, as written.
void showField(FieldFill *fill, int k) {
    size_t len = 0;
    const char *text = setField(fill, k, &len);
    size_t n = len < fillShownMax ? len : fillShownMax;
    memcpy(fill->shown, text, n);
    // The most written is 20 characters, the three dots and the NUL, which fill the 24 of shown
    // exactly.
    strcpy(fill->shown + n, len > fillShownMax ? "..." : "");
}

// The set of six fields read: its coefficients in the model.
void takeSet(FieldFill *fill) {
    double v[coefficientFields];
    if (!readCoefficientValues(fill->set, fill->setLen, v)) {
        // The first field that is no number as the model files write one.
        for (int k = 0; k < coefficientFields; k++) {
            size_t len = 0;
            const char *text = setField(fill, k, &len);
            NumberReading r = numberOf(text, len);
            // Only the degree and order, k 0 and 1, must be whole numbers; the fault counts fields
            // from 1.
            if (k < 2 && !isWholeNumber(&r)) {
                return fault(fill, fillNotWhole, k + 1);
            }
            // The kept characters of a cut field may still read as a number, so its length is
            // tested as well.
            if (!isNumber(&r) || len > valueTextMax) {
                return fault(fill, fillNotNumber, k + 1);
            }
        }
        return fault(fill, fillNotNumber, 1); // never reached: some field is at fault
    }
    // Both ranges are tested before the values become ints and an index into the coefficients. The
    // degree goes first, as it is the order's upper limit.
    if (v[coefficientDegree] < 1 || v[coefficientDegree] > fieldDegreeMax) {
        showField(fill, 0);
        return fault(fill, fillDegreeOutside, 1);
    }
    if (v[coefficientOrder] < 0 || v[coefficientOrder] > v[coefficientDegree]) {
        showField(fill, 1);
        return fault(fill, fillOrderOutside, 2);
    }
    int n = static_cast<int>(v[coefficientDegree]);
    int m = static_cast<int>(v[coefficientOrder]);
    // A later set of the same degree and order replaces the earlier one.
    fill->model->coefficients[fieldIndex(n, m)] = {v[coefficientG], v[coefficientH],
                                                   v[coefficientGdot], v[coefficientHdot]};
    // The model's degree is the highest one taken, whatever order the sets come in.
    if (n > fill->model->degree) {
        fill->model->degree = n;
    }
}

// The len characters at text as a report shows them: the first ones, and
// whether there are more.
void keepText(FieldText *kept, const char *text, size_t len) {
    kept->len = len < fieldTextMax ? len : fieldTextMax;
    kept->cut = len > fieldTextMax;
    memcpy(kept->text, text, kept->len);
    kept->text[kept->len] = '\0';
}

// The leading zeros of a number's whole part at text, of len characters:
// those before another digit, after a '-'.
size_t leadingZeros(const char *text, size_t len) {
    size_t i = len > 0 && text[0] == '-' ? 1 : 0;
    size_t zeros = 0;
    while (i + zeros + 1 < len && text[i + zeros] == '0' && text[i + zeros + 1] >= '0' &&
           text[i + zeros + 1] <= '9') {
        zeros++;
    }
    return zeros;
}

// The field being read from bytes is whole.
void endText(FieldFill *fill) {
    // Separators in a row, or at the start, leave no text and so give no empty field.
    if (fill->textLen > 0) {
        // fillField counts a set only when its first field arrives, so that field is given the
        // number one higher. The third field of a record finds sets and setCount at 0 and gets
        // place 1; the fourth finds both at 1 and gets 1 too.
        fillField(fill, fill->text, fill->textLen, fill->sets + (fill->setCount == 0 ? 1 : 0));
        fill->textLen = 0;
    }
}

} // namespace

void fillStart(FieldFill *fill, FieldModel *model) {
    // The zeros matter later: a model degree still 0 at the end tells fillEnd that no set was
    // taken.
    memset(fill, 0, sizeof *fill);
    memset(model, 0, sizeof *model);
    fill->model = model;
    fill->status = fillDone;
}

void fillField(FieldFill *fill, const char *text, size_t len, unsigned long long place) {
    // A field longer than any number keeps one character more than a number
    // may have, so that it is read as none.
    size_t kept = len <= valueTextMax ? len : valueTextMax + 1;
    fill->fields++;
    if (fill->fields == 1) {
        // Shown as --info shows it: as a number is written, without the
        // leading zeros of its whole part.
        size_t zeros = leadingZeros(text, len);
        keepText(&fill->model->epochText, text + zeros, len - zeros);
        if (zeros > 0 && text[0] == '-') { // in the place of the last zero
            fill->model->epochText.text[0] = '-';
        }
        NumberReading r = numberOf(text, kept);
        char number[valueTextMax + 2];
        memcpy(number, text, kept);
        number[kept] = '\0';
        if (!isNumber(&r) || kept > valueTextMax) {
            fault(fill, fillNoEpoch, 1);
        } else {
            fill->model->epoch = strtod(number, nullptr);
        }
        return;
    }
    if (fill->fields == 2) {
        keepText(&fill->model->name, text, len);
        return;
    }
    if (fill->setCount == 0) {
        fill->sets++;
        fill->place = place;
        fill->setLen = 0;
    } else {
        fill->set[fill->setLen++] = ' ';
    }
    memcpy(fill->set + fill->setLen, text, kept);
    fill->setLen += kept;
    if (++fill->setCount == coefficientFields) {
        fill->setCount = 0;
        if (fill->status == fillDone) {
            takeSet(fill);
        }
    }
}

// A field may be split between two calls: its start waits in fill->text, and the last field is
// handed on only by fillEnd.
void fillBytes(void *context, const char *bytes, size_t len) {
    FieldFill *fill = static_cast<FieldFill *>(context);
    for (size_t i = 0; i < len; i++) {
        char c = bytes[i];
        if (c == ' ' || c == '\n') {
            endText(fill);
        } else if (fill->textLen <= valueTextMax) {
            // Stops at valueTextMax + 1 characters, the size of text; the rest of the field is
            // dropped, and fillField still sees it as too long.
            fill->text[fill->textLen++] = c;
        }
    }
}

FillStatus fillEnd(FieldFill *fill) {
    // The last field may have no separator after it. Fields given straight to fillField leave no
    // text here, and nothing happens.
    endText(fill);
    if (fill->fields == 0) {
        fault(fill, fillNoEpoch, 1);
    } else if (fill->setCount == 1 && fill->set[0] == '9') {
        // fillField had counted this lone field as the start of a set.
        fill->sets--; // the terminator, no set
    } else if (fill->setCount > 0 && fill->status == fillDone) {
        fault(fill, fillSetCut, fill->setCount);
    }
    // takeSet accepts no degree below 1, so 0 means that no set was taken.
    if (fill->status == fillDone && fill->model->degree == 0) {
        fill->status = fillNoCoefficients;
    }
    return fill->status;
}

void describeFill(const FieldFill *fill, char *why, size_t whySize) {
    switch (fill->status) {
    case fillNoEpoch:
        snprintf(why, whySize, "the model's epoch is not a number");
        break;
    case fillNotWhole:
        snprintf(why, whySize, "the %s is not a whole number",
                 fill->fault == 1 ? "degree" : "order");
        break;
    case fillNotNumber:
        snprintf(why, whySize, "field %d is not a number", fill->fault);
        break;
    case fillDegreeOutside:
        snprintf(why, whySize, "the degree %s is outside 1 to %d", fill->shown, fieldDegreeMax);
        break;
    case fillOrderOutside:
        snprintf(why, whySize, "the order %s is outside 0 to its degree", fill->shown);
        break;
    case fillSetCut:
        snprintf(why, whySize, "the last set has %d of its six fields", fill->fault);
        break;
    case fillNoCoefficients:
        snprintf(why, whySize, "no coefficients");
        break;
    case fillDone:
        why[0] = '\0';
        break;
    }
}

ConvertResult fillFromModelFile(TextFile *text, FieldFill *fill, ModelCheck *check) {
    ConvertResult result = {convertDone, 0, 0, false};
    char buff[lineCapacity + 1];
    bool header = false;
    for (;;) {
        size_t len = 0;
        const char *line = textNextLine(text, buff, sizeof buff, &len);
        if (textError(text)) {
            result.status = convertReadError;
            return result;
        }
        if (len == 0) {
            break;
        }
        result.line++;
        if (textLineHasNul(text)) {
            result.status = convertNulByte;
            return result;
        }
        if (len == lineCapacity && line[len - 1] != '\n') {
            result.status = convertLineTooLong;
            return result;
        }
        if (header && line[0] == '9') {
            result.terminated = true;
            checkTerminatorLine(check, line, len, result.line);
            checkPastTerminator(text, check, result.line);
            break;
        }
        size_t end = line[len - 1] == '\n' ? len - 1 : len;
        int fields = 0;
        for (size_t i = 0; i < end && (header || fields < 2);) {
            while (i < end && line[i] == ' ') {
                i++;
            }
            size_t start = i;
            while (i < end && line[i] != ' ') {
                i++;
            }
            if (i > start) {
                fillField(fill, line + start, i - start, result.line);
                fields++;
            }
        }
        if (!header && fields > 0) {
            header = true;
            checkHeaderLine(check, line, len, result.line);
        } else if (header) {
            checkCoefficientLine(check, line, len, result.line);
        }
    }
    if (!header) {
        result.status = convertEmpty;
        result.line = result.line == 0 ? 1 : result.line;
    }
    return result;
}
