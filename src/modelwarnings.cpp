// The warnings of the model check: what its rules found, as text; see
// reportModelCheck in modelcheck.h.
#include "modelcheck.h"

#include "coefficients.h"

// A degree or order as a warning shows it: its value, or where that was
// too long to hold, the number as written.
static void shownNumber(char *to, size_t size, long long value, const char *written) {
    if (written[0] != '\0') {
        snprintf(to, size, "%s", written);
    } else {
        snprintf(to, size, "%lld", value);
    }
}

// The kind of fault whose first line comes first, of those found and not
// yet reported; -1 when none is left.
static int nextFault(const ModelCheck *check, const bool reported[modelFaultKinds]) {
    int next = -1;
    for (int k = 0; k < modelFaultKinds; k++) {
        const FaultTally &t = check->faults[k];
        if (t.count > 0 && !reported[k] && (next < 0 || t.line < check->faults[next].line)) {
            next = k;
        }
    }
    return next;
}

// The start of a warning: the name, and the line or set of the fault's
// first place.
static void printPlace(FILE *err, const char *name, CheckPlace place, unsigned long long line) {
    char setPlace[countTextSize];
    formatCount(line, setPlace);
    if (place == placeLine) {
        fprintf(err, "Warning: %s line %llu: ", name, line);
    } else if (line > 0) {
        fprintf(err, "Warning: %s: coefficient set %s: ", name, setPlace);
    } else {
        fprintf(err, "Warning: %s: ", name); // before any set
    }
}

// What a fault of the kind is, as its first place showed it; unit names a
// line or a set.
static void printFault(FILE *err, ModelFault kind, const FaultTally &t, const char *unit) {
    // The degree and order of the line, as they are shown.
    char n[writtenNumberMax + 8];
    char m[writtenNumberMax + 8];
    shownNumber(n, sizeof n, t.degree, t.written[0]);
    shownNumber(m, sizeof m, t.order, t.written[1]);
    switch (kind) {
    case faultHeader:
        fprintf(err, "the header line does not begin with a number (the model's epoch)");
        break;
    case faultHeaderFields:
        if (t.number == 1) {
            fprintf(err, "the header line gives the record no model name: the handheld takes the "
                         "next field for it, and reads every coefficient set one field off");
        } else {
            fprintf(err,
                    "the header line gives the record %lld fields, not 2 (the model's epoch and "
                    "name): the handheld reads the last %lld as coefficients",
                    t.number, t.number - 2);
        }
        break;
    case faultFieldCount:
        fprintf(err, "the %s holds %lld field%s, not %d", unit, t.number, t.number == 1 ? "" : "s",
                coefficientFields);
        break;
    case faultNotWhole:
        fprintf(err, "field %lld is not a whole number", t.number);
        break;
    case faultNotNumber:
        fprintf(err, "field %lld is not a number", t.number);
        break;
    case faultDegreeOrder:
        fprintf(err,
                "degree %s, order %s is no coefficient: orders run from 0 to the "
                "degree, degrees from 1",
                n, m);
        break;
    case faultSequence:
        fprintf(err, "degree %s, order %s where degree %lld, order %lld belongs", n, m,
                t.expectedDegree, t.expectedOrder);
        break;
    case faultShortDegree:
        fprintf(err,
                "the terminator comes after degree %lld, order %lld; degree %lld runs to "
                "order %lld",
                t.degree, t.order, t.degree, t.degree);
        break;
    case faultNoCoefficients:
        fprintf(err, "no coefficient %s comes before the terminator", unit);
        break;
    case faultJoinedTerminator:
        fprintf(err, "the record joins the terminator line's first field to the header's last "
                     "field: the handheld reads the two as one");
        break;
    case faultEarlyTerminator:
        fprintf(err,
                "the line begins with '9', so it ends the record, but coefficient lines follow: "
                "line %lld and the lines after it are lost",
                t.number);
        break;
    case faultTerminatorFields:
        fprintf(err,
                "the terminator line holds %lld fields: the handheld reads all but the last as "
                "coefficients",
                t.number);
        break;
    case faultTerminatorUnread:
        fprintf(err,
                "the terminator line holds %lld fields: the handheld reads them as coefficients "
                "and finds no terminator",
                t.number);
        break;
    case modelFaultKinds: // no kind of fault: the count of kinds
        break;
    }
}

void reportModelCheck(const ModelCheck *check, const char *name, FILE *err, CheckPlace place) {
    bool reported[modelFaultKinds] = {};
    for (int next; (next = nextFault(check, reported)) >= 0;) {
        reported[next] = true;
        const FaultTally &t = check->faults[next];
        printPlace(err, name, place, t.line);
        printFault(err, static_cast<ModelFault>(next), t, place == placeLine ? "line" : "set");
        if (t.count > 1 && place == placeLine) {
            fprintf(err, " (%llu lines in all)", t.count);
        } else if (t.count > 1) {
            char count[countTextSize];
            formatCount(t.count, count);
            fprintf(err, " (%s sets in all)", count);
        }
        fprintf(err, "\n");
    }
}

void formatCount(unsigned long long n, char *out) {
    char digits[countTextSize];
    int len = snprintf(digits, sizeof digits, "%llu", n);
    for (int i = 0; i < len; i++) {
        if (i > 0 && (len - i) % 3 == 0) {
            *out++ = ',';
        }
        *out++ = digits[i];
    }
    *out = '\0';
}
