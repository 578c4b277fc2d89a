// The field's model filled from the record's fields; see fieldsource.h.
#include "fieldsource.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// The len characters at text as a decimal number (strtod's reading of them,
// the whole of them, finite): false when they are not one.
bool readNumber(const char *text, size_t len, double *value) {
    if (len == 0 || len > fillFieldMax || strchr("+-.0123456789", text[0]) == nullptr) {
        return false;
    }
    char number[fillFieldMax + 1];
    memcpy(number, text, len);
    number[len] = '\0';
    char *end = nullptr;
    *value = strtod(number, &end);
    return end == number + len && std::isfinite(*value);
}

bool readWhole(const char *text, size_t len, long long *value) {
    size_t i = len > 0 && text[0] == '-' ? 1 : 0;
    if (len <= i || len - i > 12) {
        return false;
    }
    long long v = 0;
    for (size_t k = i; k < len; k++) {
        if (text[k] < '0' || text[k] > '9') {
            return false;
        }
        v = v * 10 + (text[k] - '0');
    }
    *value = i == 1 ? -v : v;
    return true;
}

void fault(FieldFill *fill, FillStatus status, int field, long long number) {
    fill->status = status;
    fill->faultPlace = fill->place;
    fill->fault = field;
    fill->number = number;
}

// The set of six fields read: its coefficients in the model.
void takeSet(FieldFill *fill) {
    long long n = 0;
    long long m = 0;
    if (!readWhole(fill->set[0], fill->setLen[0], &n)) {
        return fault(fill, fillNotWhole, 1, 0);
    }
    if (!readWhole(fill->set[1], fill->setLen[1], &m)) {
        return fault(fill, fillNotWhole, 2, 0);
    }
    if (n < 1 || n > fieldDegreeMax) {
        return fault(fill, fillDegreeOutside, 1, n);
    }
    if (m < 0 || m > n) {
        return fault(fill, fillOrderOutside, 2, m);
    }
    double c[4];
    for (int k = 0; k < 4; k++) {
        if (!readNumber(fill->set[k + 2], fill->setLen[k + 2], &c[k])) {
            return fault(fill, fillNotNumber, k + 3, 0);
        }
    }
    FieldCoefficient *to =
        &fill->model->coefficients[fieldIndex(static_cast<int>(n), static_cast<int>(m))];
    *to = {c[0], c[1], c[2], c[3]};
    if (n > fill->model->degree) {
        fill->model->degree = static_cast<int>(n);
    }
}

// The set read so far to the model check, if there is one, as a line.
void checkSet(FieldFill *fill) {
    if (fill->check == nullptr) {
        return;
    }
    char line[6 * (fillFieldMax + 1)];
    size_t at = 0;
    for (int k = 0; k < fill->setCount; k++) {
        size_t n = strlen(fill->set[k]);
        memcpy(line + at, fill->set[k], n);
        at += n;
        line[at++] = k + 1 < fill->setCount ? ' ' : '\n';
    }
    checkCoefficientLine(fill->check, line, at, fill->sets);
}

// The field being read from bytes is whole.
void endText(FieldFill *fill) {
    if (fill->textLen > 0) {
        // A field too long to keep stands as fillFieldMax + 1 characters.
        fillField(fill, fill->text, fill->textLen, fill->sets + (fill->setCount == 0 ? 1 : 0));
        fill->textLen = 0;
    }
}

} // namespace

void fillStart(FieldFill *fill, FieldModel *model, ModelCheck *check) {
    memset(fill, 0, sizeof *fill);
    memset(model, 0, sizeof *model);
    fill->model = model;
    fill->check = check;
    fill->status = fillDone;
}

void fillField(FieldFill *fill, const char *text, size_t len, unsigned long long place) {
    // A field too long to keep keeps its first characters and one more, so
    // that it is no number.
    size_t kept = len <= fillFieldMax ? len : fillFieldMax;
    fill->fields++;
    if (fill->fields == 1) {
        if (len > fillFieldMax || !readNumber(text, len, &fill->model->epoch)) {
            fault(fill, fillNoEpoch, 1, 0);
        }
        return;
    }
    if (fill->fields == 2) {
        size_t n = kept < fieldNameMax ? kept : fieldNameMax;
        memcpy(fill->model->name, text, n);
        fill->model->name[n] = '\0';
        return;
    }
    if (fill->setCount == 0) {
        // A set held back: the one before it is whole only once another
        // field follows it, since a lone last field is the terminator.
        fill->sets++;
        fill->place = place;
    }
    memcpy(fill->set[fill->setCount], text, kept);
    fill->set[fill->setCount][kept] = '\0';
    fill->setLen[fill->setCount] = len <= fillFieldMax ? len : fillFieldMax + 1;
    if (++fill->setCount == 6) {
        checkSet(fill);
        fill->setCount = 0;
        if (fill->status == fillDone) {
            takeSet(fill);
        }
    }
}

void fillBytes(void *context, const char *bytes, size_t len) {
    FieldFill *fill = static_cast<FieldFill *>(context);
    for (size_t i = 0; i < len; i++) {
        char c = bytes[i];
        if (c == ' ' || c == '\n') {
            endText(fill);
        } else if (fill->textLen <= fillFieldMax) {
            fill->text[fill->textLen++] = c;
        }
    }
}

FillStatus fillEnd(FieldFill *fill) {
    endText(fill);
    if (fill->fields == 0) {
        fault(fill, fillNoEpoch, 1, 0);
    } else if (fill->setCount == 1 && fill->set[0][0] == '9') {
        fill->sets--; // the terminator, no set
        if (fill->check != nullptr) {
            checkTerminator(fill->check, fill->sets);
        }
    } else if (fill->setCount > 0) {
        checkSet(fill);
        if (fill->status == fillDone) {
            fault(fill, fillSetCut, fill->setCount, 0);
        }
    }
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
        snprintf(why, whySize, "the degree %lld is outside 1 to %d", fill->number, fieldDegreeMax);
        break;
    case fillOrderOutside:
        snprintf(why, whySize, "the order %lld is outside 0 to its degree", fill->number);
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
        size_t end = line[len - 1] == '\n' ? len - 1 : len;
        if (header && line[0] == '9') {
            result.terminated = true;
            if (check != nullptr) {
                checkTerminator(check, result.line);
            }
            break;
        }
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
            if (check != nullptr) {
                checkHeaderLine(check, line, len, result.line);
            }
        } else if (header && check != nullptr) {
            checkCoefficientLine(check, line, len, result.line);
        }
    }
    if (!header) {
        result.status = convertEmpty;
        result.line = result.line == 0 ? 1 : result.line;
    }
    return result;
}
