// The field a geomagnetic model gives at a place and a time, as the model's
// makers define it and as the handheld computes it from the record: the place
// on the WGS 84 ellipsoid turned into geocentric coordinates, the spherical
// harmonic sum of the model's coefficients (Schmidt semi-normalised
// associated Legendre functions, reference radius 6371.2 km) at the date, the
// coefficients moved from the model's epoch by their yearly changes, and the
// field's components turned back to the ellipsoid's local frame. Knows
// nothing of files or the console: the caller fills the model and the place.
#ifndef ORVMODEL_FIELD_H
#define ORVMODEL_FIELD_H

#include <cstddef>

// The highest degree a model may have. The sum keeps its numbers finite at
// this degree and beyond (the powers of the colatitude's sine are taken out
// of the Legendre functions and put back by Horner's rule); the cap is what
// a model holds in memory, some 290 KB at this degree.
const int fieldDegreeMax = 133;
// Coefficient sets of degree 1 to fieldDegreeMax, each degree n with its
// orders 0 to n, at fieldIndex(n, m); the index 0 (degree 0) stays unused.
const size_t fieldCoefficientMax =
    static_cast<size_t>(fieldDegreeMax + 1) * (fieldDegreeMax + 2) / 2;
inline size_t fieldIndex(int n, int m) {
    return static_cast<size_t>(n) * (n + 1) / 2 + m;
}

// A field of the record as it is written (the model's name, its epoch),
// for the reports: its first fieldTextMax bytes, a NUL among them, and
// whether there are more.
const size_t fieldTextMax = 32;
struct FieldText {
    char text[fieldTextMax + 1]; // a NUL after the len kept
    size_t len;
    bool cut;
};

// One coefficient set of a model line "n m g h gdot hdot": the coefficients
// in nT at the epoch and their changes in nT a year. h of order 0 is unused.
struct FieldCoefficient {
    double g;
    double h;
    double gdot;
    double hdot;
};

struct FieldModel {
    FieldText name;
    FieldText epochText; // the epoch as written
    double epoch;        // decimal year
    int degree;          // the highest degree, 1 to fieldDegreeMax
    FieldCoefficient coefficients[fieldCoefficientMax];
};

struct FieldPlace {
    double latitude;  // degrees, north positive, -90 to 90
    double longitude; // degrees, east positive; any value, 180 and -180 alike
    double height;    // km above the WGS 84 ellipsoid
    double year;      // decimal year
};

// The field in the place's local frame (north, east, down), in nT and
// degrees, and each figure's change a year (nT and degrees a year).
struct FieldValues {
    double x; // north
    double y; // east
    double z; // down
    double h; // horizontal intensity
    double f; // total intensity
    double i; // inclination, positive down
    double d; // declination, positive east of north
    double dx;
    double dy;
    double dz;
    double dh;
    double df;
    double di;
    double dd;
    // Where |latitude| >= 55 degrees: the declination from grid north of the
    // polar stereographic grid, D - longitude in the north and D + longitude
    // in the south, -180 to 180 degrees; else 0.
    bool hasGridVariation;
    double gridVariation;
};

// The field of model at place. False, with nothing computed, when the
// model's degree is outside 1 to fieldDegreeMax. At a geographic pole the
// figures are their limits as a place comes to the pole along the meridian
// of its longitude. Where the horizontal intensity is 0 the declination and
// its change are 0, and the horizontal intensity's change is the rate at
// which it grows from there.
bool computeField(const FieldModel *model, const FieldPlace *place, FieldValues *values);

#endif
