// The field of a model at a place: the spherical harmonic sum in geocentric
// coordinates, turned into the ellipsoid's local frame.
//
// With colatitude t, x = cos t and s = sin t, the Schmidt semi-normalised
// function P(n,m) is s^m Q(n,m), where Q is a polynomial in x:
//
//   Q(0,0) = Q(1,1) = 1,  Q(m,m) = sqrt((2m - 1) / 2m) Q(m-1,m-1),
//   Q(n,m) = ((2n - 1) x Q(n-1,m) - sqrt((n-1)^2 - m^2) Q(n-2,m)) / sqrt(n^2 - m^2).
//
// The sum runs over the orders m from the highest down, each order's sum over
// the degrees n, and the powers of s come back by Horner's rule. So nothing is
// divided by s, which is 0 at the poles, and the numbers stay finite to high
// degree: Q grows where s^m is small, and the two are never formed apart. The derivative along the
// meridian needs no division by s either:
//
//   dP(n,m)/dt = s^(m-1) (n x Q(n,m) - sqrt(n^2 - m^2) Q(n-1,m))   for m >= 1,
//   dP(n,0)/dt = -sqrt(n (n + 1) / 2) s Q(n,1),
//
// and the east component's 1/s cancels against s^m, m >= 1.
#include "field.h"

#include "fieldmath.h"

#include <cmath>

namespace {

const double pi = 3.14159265358979323846;
const double radiansPerDegree = pi / 180;

// WGS 84 and the models' reference radius, in km.
const double ellipsoidA = 6378.137;
const double ellipsoidF = 1 / 298.257223563;
const double ellipsoidE2 = ellipsoidF * (2 - ellipsoidF);
const double referenceRadius = 6371.2;

// The recursion's factors for degree n and order m, the same for every model:
// Q(n,m) = a x Q(n-1,m) - b Q(n-2,m), and k = sqrt(n^2 - m^2).
struct RecursionFactor {
    double a;
    double b;
    double k;
};

struct Recursion {
    RecursionFactor factors[fieldCoefficientMax];
    double diagonal[fieldDegreeMax + 1]; // Q(m,m)
    double zonal[fieldDegreeMax + 1];    // sqrt(n (n + 1) / 2)
};

Recursion recursionTable;

bool fillRecursion(Recursion *r) {
    for (int n = 1; n <= fieldDegreeMax; n++) {
        for (int m = 0; m <= n; m++) {
            RecursionFactor &f = r->factors[fieldIndex(n, m)];
            f.k = std::sqrt(static_cast<double>(n * n - m * m));
            if (m < n) {
                f.a = (2 * n - 1) / f.k;
                f.b = std::sqrt(static_cast<double>((n - 1) * (n - 1) - m * m)) / f.k;
            }
        }
        r->zonal[n] = std::sqrt(n * (n + 1) / 2.0);
    }
    r->diagonal[0] = 1;
    r->diagonal[1] = 1;
    for (int m = 2; m <= fieldDegreeMax; m++) {
        r->diagonal[m] = r->diagonal[m - 1] * std::sqrt((2 * m - 1) / (2.0 * m));
    }
    return true;
}

// The table, filled once on first use. The program computes on one thread;
// a flag of its own, not a guarded static, keeps it free of the C++ run-time
// library.
const Recursion &recursion() {
    static bool filled = false;
    if (!filled) {
        filled = fillRecursion(&recursionTable);
    }
    return recursionTable;
}

// One order's sums over the degrees, weighed for the down (z), north (x) and
// east (y) components, of the coefficients g and h (or of their changes).
struct OrderSums {
    double gz, hz, gx, hx, gy, hy;
};

inline void addTerm(double g, double h, double wz, double wx, double wy, OrderSums *sums) {
    sums->gz += g * wz;
    sums->hz += h * wz;
    sums->gx += g * wx;
    sums->hx += h * wx;
    sums->gy += g * wy;
    sums->hy += h * wy;
}

// The components along the geocentric north, east and down, of the field at
// the epoch (j = 0) and of its change a year (j = 1).
struct Components {
    double x[2];
    double y[2];
    double z[2];
};

void geocentricField(const FieldModel *model, double x, double s, double ratio, double lon,
                     Components *field) {
    const Recursion &r = recursion();
    const int degree = model->degree;
    const FieldCoefficient *c = model->coefficients;

    // (a / r)^(n + 2), and cos m lon and sin m lon.
    double radial[fieldDegreeMax + 1];
    double cosM[fieldDegreeMax + 1];
    double sinM[fieldDegreeMax + 1];
    radial[0] = ratio * ratio;
    cosM[0] = 1;
    sinM[0] = 0;
    double cosLon = 0;
    double sinLon = 0;
    sineAndCosine(lon, &sinLon, &cosLon);
    for (int n = 1; n <= degree; n++) {
        radial[n] = radial[n - 1] * ratio;
        cosM[n] = cosM[n - 1] * cosLon - sinM[n - 1] * sinLon;
        sinM[n] = sinM[n - 1] * cosLon + cosM[n - 1] * sinLon;
    }

    // n x and n + 1, for the weights below.
    double nx[fieldDegreeMax + 1];
    double nPlusOne[fieldDegreeMax + 1];
    for (int n = 0; n <= degree; n++) {
        nx[n] = n * x;
        nPlusOne[n] = n + 1;
    }

    // Horner's sums over the orders, of the field at the epoch (j = 0) and of
    // its change (j = 1). With R(n) = (a / r)^(n + 2) Q(n,m) each order's
    // sum over the degrees weighs a coefficient by (n + 1) R(n) for the down
    // component, by n x R(n) - sqrt(n^2 - m^2) (a / r) R(n-1) for the north
    // one and by R(n) for the east one.
    Components sum = {{0, 0}, {0, 0}, {0, 0}};
    // R(n) of the order summed, which order 1 keeps for the zonal terms'
    // north component.
    double rOrder[fieldDegreeMax + 1];
    double zonal[2] = {0, 0};
    const double xRatio = x * ratio;
    const double ratio2 = ratio * ratio;
    for (int m = degree; m >= 0; m--) {
        OrderSums order = {0, 0, 0, 0, 0, 0};
        OrderSums orderDot = {0, 0, 0, 0, 0, 0};
        double rn = radial[m] * r.diagonal[m];
        double rPrev = 0;
        if (m > 0) {
            const FieldCoefficient &cm = c[fieldIndex(m, m)];
            const double wz = nPlusOne[m] * rn;
            const double wx = nx[m] * rn;
            addTerm(cm.g, cm.h, wz, wx, rn, &order);
            addTerm(cm.gdot, cm.hdot, wz, wx, rn, &orderDot);
            rOrder[m] = rn;
        }
        for (int n = m + 1; n <= degree; n++) {
            const size_t i = fieldIndex(n, m);
            const RecursionFactor &f = r.factors[i];
            const double next = f.a * xRatio * rn - f.b * ratio2 * rPrev;
            rPrev = rn;
            rn = next;
            const double wz = nPlusOne[n] * rn;
            const double wx = nx[n] * rn - f.k * ratio * rPrev;
            addTerm(c[i].g, c[i].h, wz, wx, rn, &order);
            addTerm(c[i].gdot, c[i].hdot, wz, wx, rn, &orderDot);
            rOrder[n] = rn;
        }
        if (m == 1) {
            // The zonal terms' north component: dP(n,0)/dt is
            // -sqrt(n (n + 1) / 2) s Q(n,1).
            for (int n = 1; n <= degree; n++) {
                const double w = -r.zonal[n] * rOrder[n] * s;
                zonal[0] += c[fieldIndex(n, 0)].g * w;
                zonal[1] += c[fieldIndex(n, 0)].gdot * w;
            }
        }
        const double cm = cosM[m];
        const double sm = sinM[m];
        const OrderSums *sums[2] = {&order, &orderDot};
        for (int j = 0; j < 2; j++) {
            const OrderSums &o = *sums[j];
            sum.z[j] = sum.z[j] * s + cm * o.gz + sm * o.hz;
            if (m > 0) {
                sum.x[j] = sum.x[j] * s + cm * o.gx + sm * o.hx;
                sum.y[j] = sum.y[j] * s + m * (sm * o.gy - cm * o.hy);
            }
        }
    }
    for (int j = 0; j < 2; j++) {
        field->x[j] = sum.x[j] + zonal[j];
        field->y[j] = sum.y[j];
        field->z[j] = -sum.z[j];
    }
}

// An angle in degrees brought to -180 (excluded) to 180, exactly; for the
// angles from -540 to 540 the field gives it (longitudes from -180 to 360,
// and differences of two angles from -180 to 180), a turn at most.
double halfTurn(double degrees) {
    double a = degrees;
    if (a > 180) {
        a -= 360;
    } else if (a <= -180) {
        a += 360;
    }
    return a;
}

} // namespace

bool computeField(const FieldModel *model, const FieldPlace *place, FieldValues *values) {
    if (model->degree < 1 || model->degree > fieldDegreeMax) {
        return false;
    }
    // Geodetic to geocentric: the place's distance from the axis and from the
    // equator's plane.
    const double lat = place->latitude * radiansPerDegree;
    double sinLat = 0;
    double cosLat = 0;
    sineAndCosine(lat, &sinLat, &cosLat);
    const double primeVertical = ellipsoidA / std::sqrt(1 - ellipsoidE2 * sinLat * sinLat);
    const double axial = (primeVertical + place->height) * cosLat;
    const double equatorial = (primeVertical * (1 - ellipsoidE2) + place->height) * sinLat;
    const double radius = std::sqrt(axial * axial + equatorial * equatorial);
    const double sinCentric = equatorial / radius; // cos of the colatitude
    const double cosCentric = axial / radius;      // sin of the colatitude
    const double lon = halfTurn(place->longitude);

    Components field;
    geocentricField(model, sinCentric, cosCentric, referenceRadius / radius, lon * radiansPerDegree,
                    &field);
    // The time since the epoch moves every coefficient by its change: the
    // sum is linear in them.
    const double years = place->year - model->epoch;
    const double north = field.x[0] + years * field.x[1];
    const double east = field.y[0] + years * field.y[1];
    const double down = field.z[0] + years * field.z[1];

    // Geocentric to geodetic: a turn about the east direction by the
    // difference of the two latitudes.
    const double cosTurn = cosLat * cosCentric + sinLat * sinCentric;
    const double sinTurn = sinLat * cosCentric - cosLat * sinCentric;
    FieldValues &v = *values;
    v.x = north * cosTurn + down * sinTurn;
    v.y = east;
    v.z = down * cosTurn - north * sinTurn;
    v.dx = field.x[1] * cosTurn + field.z[1] * sinTurn;
    v.dy = field.y[1];
    v.dz = field.z[1] * cosTurn - field.x[1] * sinTurn;

    const double degreesPerRadian = 1 / radiansPerDegree;
    v.h = std::sqrt(v.x * v.x + v.y * v.y);
    v.f = std::sqrt(v.h * v.h + v.z * v.z);
    if (v.h > 0) {
        v.d = angleOf(v.y, v.x) * degreesPerRadian;
        v.dh = (v.x * v.dx + v.y * v.dy) / v.h;
        v.dd = (v.x * v.dy - v.y * v.dx) / (v.h * v.h) * degreesPerRadian;
    } else {
        v.d = 0;
        v.dh = std::sqrt(v.dx * v.dx + v.dy * v.dy);
        v.dd = 0;
    }
    if (v.f > 0) {
        v.i = angleOf(v.z, v.h) * degreesPerRadian;
        v.df = (v.x * v.dx + v.y * v.dy + v.z * v.dz) / v.f;
        v.di = (v.h * v.dz - v.z * v.dh) / (v.f * v.f) * degreesPerRadian;
    } else {
        v.i = 0;
        v.df = std::sqrt(v.dh * v.dh + v.dz * v.dz);
        v.di = 0;
    }

    v.hasGridVariation = place->latitude >= 55 || place->latitude <= -55;
    v.gridVariation = 0;
    if (place->latitude >= 55) {
        v.gridVariation = halfTurn(v.d - lon);
    } else if (place->latitude <= -55) {
        v.gridVariation = halfTurn(v.d + lon);
    }
    return true;
}
