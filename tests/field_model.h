// The tests' own reading of a model file's coefficients into the field's
// model record: the header's epoch and name, then "n m g h gdot hdot" lines
// in any order up to the first line that is not one (the terminator). Only
// for well-formed models the tests hold; the program checks its models apart.
#ifndef ORVMODEL_TESTS_FIELD_MODEL_H
#define ORVMODEL_TESTS_FIELD_MODEL_H

#include "field.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>

// A model record, all coefficients 0 (too large for the stack of a thread).
inline std::unique_ptr<FieldModel> emptyFieldModel(int degree, double epoch = 2020.0) {
    std::unique_ptr<FieldModel> model(new FieldModel());
    model->degree = degree;
    model->epoch = epoch;
    snprintf(model->name.text, sizeof model->name.text, "TEST-%d", degree);
    model->name.len = strlen(model->name.text);
    return model;
}

// The model the text of a model file holds; nullptr when its header or a
// coefficient line cannot be read.
inline std::unique_ptr<FieldModel> readFieldModel(const std::string &text) {
    std::istringstream lines(text);
    std::string line;
    std::unique_ptr<FieldModel> model = emptyFieldModel(0);
    if (!std::getline(lines, line) ||
        sscanf(line.c_str(), "%lf %32s", &model->epoch, model->name.text) != 2) {
        return nullptr;
    }
    model->name.len = strlen(model->name.text);
    while (std::getline(lines, line)) {
        int n, m;
        FieldCoefficient c;
        if (line.compare(0, 6, "999999") == 0 || sscanf(line.c_str(), "%d %d %lf %lf %lf %lf", &n,
                                                        &m, &c.g, &c.h, &c.gdot, &c.hdot) != 6) {
            break;
        }
        if (n < 1 || n > fieldDegreeMax || m < 0 || m > n) {
            return nullptr;
        }
        model->coefficients[fieldIndex(n, m)] = c;
        if (n > model->degree) {
            model->degree = n;
        }
    }
    return model->degree > 0 ? std::move(model) : nullptr;
}

// The bytes a text of the model holds.
inline std::string textOf(const FieldText &t) {
    return std::string(t.text, t.len);
}

// True when a and b are the same model: name, epoch, degree and every
// coefficient, to the last bit.
inline bool sameModel(const FieldModel &a, const FieldModel &b) {
    if (a.degree != b.degree || a.epoch != b.epoch || textOf(a.name) != textOf(b.name) ||
        a.name.cut != b.name.cut) {
        return false;
    }
    for (int n = 1; n <= a.degree; n++) {
        for (int m = 0; m <= n; m++) {
            const FieldCoefficient &x = a.coefficients[fieldIndex(n, m)];
            const FieldCoefficient &y = b.coefficients[fieldIndex(n, m)];
            if (x.g != y.g || x.h != y.h || x.gdot != y.gdot || x.hdot != y.hdot) {
                return false;
            }
        }
    }
    return true;
}

#endif
