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
// degree: Q grows where s^m is small, and the products are never formed
// apart. The derivative along the meridian needs no division by s either:
//
//   dP(n,m)/dt = s^(m-1) (n x Q(n,m) - sqrt(n^2 - m^2) Q(n-1,m))   for m >= 1,
//   dP(n,0)/dt = -sqrt(n (n + 1) / 2) s Q(n,1),
//
// and the east component's 1/s cancels against s^m, m >= 1.
#include "field.h"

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

// The table, filled once on first use (safely, should threads race to it).
const Recursion &recursion() {
    static const bool filled = fillRecursion(&recursionTable);
    (void)filled;
    return recursionTable;
}

// One order's sums over the degrees, of the coefficients g and h (or of their
// changes) weighed for the down (z), north (x) and east (y) components.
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

// The components along the geocentric north, east and down, of the field and
// of its change a year.
struct Components {
    double x, y, z;
};

void geocentricField(const FieldModel *model, double x, double s, double ratio, double lon,
                     Components *field, Components *change) {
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
    const double cosLon = std::cos(lon);
    const double sinLon = std::sin(lon);
    for (int n = 1; n <= degree; n++) {
        radial[n] = radial[n - 1] * ratio;
        cosM[n] = cosM[n - 1] * cosLon - sinM[n - 1] * sinLon;
        sinM[n] = sinM[n - 1] * cosLon + cosM[n - 1] * sinLon;
    }

    // Horner's sums over the orders, of the coefficients and of their changes.
    Components base = {0, 0, 0};
    Components dot = {0, 0, 0};
    // The zonal terms' north component, from Q(n,1).
    double zonalBase = 0;
    double zonalDot = 0;
    for (int m = degree; m >= 0; m--) {
        OrderSums sums = {0, 0, 0, 0, 0, 0};
        OrderSums sumsDot = {0, 0, 0, 0, 0, 0};
        double q = r.diagonal[m];
        double qPrev = 0;
        if (m > 0) {
            const FieldCoefficient &cm = c[fieldIndex(m, m)];
            double w = radial[m] * q;
            double wx = w * m * x;
            addTerm(cm.g, cm.h, (m + 1) * w, wx, w, &sums);
            addTerm(cm.gdot, cm.hdot, (m + 1) * w, wx, w, &sumsDot);
            if (m == 1) {
                double wzonal = radial[1] * r.zonal[1] * q;
                zonalBase += c[fieldIndex(1, 0)].g * wzonal;
                zonalDot += c[fieldIndex(1, 0)].gdot * wzonal;
            }
        }
        for (int n = m + 1; n <= degree; n++) {
            const size_t i = fieldIndex(n, m);
            const RecursionFactor &f = r.factors[i];
            double next = f.a * x * q - f.b * qPrev;
            qPrev = q;
            q = next;
            double w = radial[n] * q;
            double wx = radial[n] * (n * x * q - f.k * qPrev);
            addTerm(c[i].g, c[i].h, (n + 1) * w, wx, w, &sums);
            addTerm(c[i].gdot, c[i].hdot, (n + 1) * w, wx, w, &sumsDot);
            if (m == 1) {
                double wzonal = radial[n] * r.zonal[n] * q;
                zonalBase += c[fieldIndex(n, 0)].g * wzonal;
                zonalDot += c[fieldIndex(n, 0)].gdot * wzonal;
            }
        }
        const double cm = cosM[m];
        const double sm = sinM[m];
        base.z = base.z * s + cm * sums.gz + sm * sums.hz;
        dot.z = dot.z * s + cm * sumsDot.gz + sm * sumsDot.hz;
        if (m > 0) {
            base.x = base.x * s + cm * sums.gx + sm * sums.hx;
            dot.x = dot.x * s + cm * sumsDot.gx + sm * sumsDot.hx;
            base.y = base.y * s + m * (sm * sums.gy - cm * sums.hy);
            dot.y = dot.y * s + m * (sm * sumsDot.gy - cm * sumsDot.hy);
        }
    }
    field->x = base.x - s * zonalBase;
    field->y = base.y;
    field->z = -base.z;
    change->x = dot.x - s * zonalDot;
    change->y = dot.y;
    change->z = -dot.z;
}

// An angle in degrees brought to -180 (excluded) to 180; exact.
double halfTurn(double degrees) {
    double a = std::fmod(degrees, 360.0);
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
    const double sinLat = std::sin(lat);
    const double cosLat = std::cos(lat);
    const double primeVertical = ellipsoidA / std::sqrt(1 - ellipsoidE2 * sinLat * sinLat);
    const double axial = (primeVertical + place->height) * cosLat;
    const double equatorial = (primeVertical * (1 - ellipsoidE2) + place->height) * sinLat;
    const double radius = std::hypot(axial, equatorial);
    const double sinCentric = equatorial / radius; // cos of the colatitude
    const double cosCentric = axial / radius;      // sin of the colatitude
    const double lon = halfTurn(place->longitude);

    Components field;
    Components change;
    geocentricField(model, sinCentric, cosCentric, referenceRadius / radius, lon * radiansPerDegree,
                    &field, &change);
    // The time since the epoch moves every coefficient by its change: the
    // sum is linear in them.
    const double years = place->year - model->epoch;
    field.x += years * change.x;
    field.y += years * change.y;
    field.z += years * change.z;

    // Geocentric to geodetic: a turn about the east direction by the
    // difference of the two latitudes.
    const double cosTurn = cosLat * cosCentric + sinLat * sinCentric;
    const double sinTurn = sinLat * cosCentric - cosLat * sinCentric;
    FieldValues &v = *values;
    v.x = field.x * cosTurn + field.z * sinTurn;
    v.y = field.y;
    v.z = field.z * cosTurn - field.x * sinTurn;
    v.dx = change.x * cosTurn + change.z * sinTurn;
    v.dy = change.y;
    v.dz = change.z * cosTurn - change.x * sinTurn;

    const double degreesPerRadian = 1 / radiansPerDegree;
    v.h = std::hypot(v.x, v.y);
    v.f = std::hypot(v.h, v.z);
    if (v.h > 0) {
        v.d = std::atan2(v.y, v.x) * degreesPerRadian;
        v.dh = (v.x * v.dx + v.y * v.dy) / v.h;
        v.dd = (v.x * v.dy - v.y * v.dx) / (v.h * v.h) * degreesPerRadian;
    } else {
        v.d = 0;
        v.dh = std::hypot(v.dx, v.dy);
        v.dd = 0;
    }
    if (v.f > 0) {
        v.i = std::atan2(v.z, v.h) * degreesPerRadian;
        v.df = (v.x * v.dx + v.y * v.dy + v.z * v.dz) / v.f;
        v.di = (v.h * v.dz - v.z * v.dh) / (v.f * v.f) * degreesPerRadian;
    } else {
        v.i = 0;
        v.df = std::hypot(v.dh, v.dz);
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
