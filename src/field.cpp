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

// What the sum weighs its terms by, for the degrees n of the model:
// (a / r)^(n + 2), cos n lon and sin n lon, n x and n + 1.
struct Powers {
    double radial[fieldDegreeMax + 1];
    double cosM[fieldDegreeMax + 1];
    double sinM[fieldDegreeMax + 1];
    double nx[fieldDegreeMax + 1];
    double nPlusOne[fieldDegreeMax + 1];
};

void fillPowers(int degree, double x, double ratio, double lon, Powers *p) {
    p->radial[0] = ratio * ratio;
    p->cosM[0] = 1;
    p->sinM[0] = 0;
    double cosLon = 0;
    double sinLon = 0;
    sineAndCosine(lon, &sinLon, &cosLon);
    for (int n = 1; n <= degree; n++) {
        p->radial[n] = p->radial[n - 1] * ratio;
        p->cosM[n] = p->cosM[n - 1] * cosLon - p->sinM[n - 1] * sinLon;
        p->sinM[n] = p->sinM[n - 1] * cosLon + p->cosM[n - 1] * sinLon;
    }
    for (int n = 0; n <= degree; n++) {
        p->nx[n] = n * x;
        p->nPlusOne[n] = n + 1;
    }
}

// Order m's sums over the degrees m to the model's, of the field at the
// epoch (order) and of its change (orderDot). With R(n) = (a / r)^(n + 2)
// Q(n,m) each weighs a coefficient by (n + 1) R(n) for the down component,
// by n x R(n) - sqrt(n^2 - m^2) (a / r) R(n-1) for the north one and by R(n)
// for the east one. R(n) is kept in rOrder, from n = m on (for m > 0) or
// m + 1 on (for m = 0).
inline void sumOrder(const FieldModel *model, const Recursion &r, const Powers &p, int m, double x,
                     double ratio, OrderSums *order, OrderSums *orderDot, double *rOrder) {
    const int degree = model->degree;
    const FieldCoefficient *c = model->coefficients;
    const double xRatio = x * ratio;
    const double ratio2 = ratio * ratio;
    // Summed in locals, which the stores of rOrder cannot touch, so that
    // they stay in registers.
    OrderSums sum = {0, 0, 0, 0, 0, 0};
    OrderSums sumDot = {0, 0, 0, 0, 0, 0};
    double rn = p.radial[m] * r.diagonal[m];
    double rPrev = 0;
    if (m > 0) {
        const FieldCoefficient &cm = c[fieldIndex(m, m)];
        const double wz = p.nPlusOne[m] * rn;
        const double wx = p.nx[m] * rn;
        addTerm(cm.g, cm.h, wz, wx, rn, &sum);
        addTerm(cm.gdot, cm.hdot, wz, wx, rn, &sumDot);
        rOrder[m] = rn;
    }
    for (int n = m + 1; n <= degree; n++) {
        const size_t i = fieldIndex(n, m);
        const RecursionFactor &f = r.factors[i];
        const double next = f.a * xRatio * rn - f.b * ratio2 * rPrev;
        rPrev = rn;
        rn = next;
        const double wz = p.nPlusOne[n] * rn;
        const double wx = p.nx[n] * rn - f.k * ratio * rPrev;
        addTerm(c[i].g, c[i].h, wz, wx, rn, &sum);
        addTerm(c[i].gdot, c[i].hdot, wz, wx, rn, &sumDot);
        rOrder[n] = rn;
    }
    *order = sum;
    *orderDot = sumDot;
}

// The zonal terms' north component, at the epoch (j = 0) and its change
// (j = 1), from R(n) of order 1: dP(n,0)/dt is -sqrt(n (n + 1) / 2) s Q(n,1).
inline void sumZonal(const FieldModel *model, const Recursion &r, const double *rOrder, double s,
                     double *zonal) {
    const FieldCoefficient *c = model->coefficients;
    for (int n = 1; n <= model->degree; n++) {
        const double w = -r.zonal[n] * rOrder[n] * s;
        zonal[0] += c[fieldIndex(n, 0)].g * w;
        zonal[1] += c[fieldIndex(n, 0)].gdot * w;
    }
}

// Horner's step of order m: the sums of the orders above multiplied by s,
// order m's sums added with its cos m lon and sin m lon.
inline void addOrder(int m, double cm, double sm, double s, const OrderSums *order,
                     const OrderSums *orderDot, Components *sum) {
    const OrderSums *sums[2] = {order, orderDot};
    for (int j = 0; j < 2; j++) {
        const OrderSums &o = *sums[j];
        sum->z[j] = sum->z[j] * s + cm * o.gz + sm * o.hz;
        if (m > 0) {
            sum->x[j] = sum->x[j] * s + cm * o.gx + sm * o.hx;
            sum->y[j] = sum->y[j] * s + m * (sm * o.gy - cm * o.hy);
        }
    }
}

// The sum over the orders, from the highest down, of the field at the epoch
// and of its change, along the geocentric north, east and down.
void geocentricField(const FieldModel *model, double x, double s, double ratio, double lon,
                     Components *field) {
    const Recursion &r = recursion();
    Powers p;
    fillPowers(model->degree, x, ratio, lon, &p);
    Components sum = {{0, 0}, {0, 0}, {0, 0}};
    // R(n) of the order summed, which order 1 keeps for the zonal terms'
    // north component.
    double rOrder[fieldDegreeMax + 1];
    double zonal[2] = {0, 0};
    for (int m = model->degree; m >= 0; m--) {
        OrderSums order;
        OrderSums orderDot;
        sumOrder(model, r, p, m, x, ratio, &order, &orderDot, rOrder);
        if (m == 1) {
            sumZonal(model, r, rOrder, s, zonal);
        }
        addOrder(m, p.cosM[m], p.sinM[m], s, &order, &orderDot, &sum);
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

// A place in geocentric coordinates, beside its geodetic latitude: what the
// sum is made in and the turn back to the ellipsoid's frame is made of.
struct Geocentric {
    double sinLat; // of the geodetic latitude
    double cosLat;
    double sinCentric; // of the geocentric latitude: cos of the colatitude
    double cosCentric; // sin of the colatitude
    double radius;     // km from the centre
};

// Geodetic to geocentric: the place's distance from the axis and from the
// equator's plane.
void toGeocentric(const FieldPlace *place, Geocentric *g) {
    const double lat = place->latitude * radiansPerDegree;
    g->sinLat = 0;
    g->cosLat = 0;
    sineAndCosine(lat, &g->sinLat, &g->cosLat);
    const double sinLat = g->sinLat;
    const double primeVertical = ellipsoidA / std::sqrt(1 - ellipsoidE2 * sinLat * sinLat);
    const double axial = (primeVertical + place->height) * g->cosLat;
    const double equatorial = (primeVertical * (1 - ellipsoidE2) + place->height) * sinLat;
    g->radius = std::sqrt(axial * axial + equatorial * equatorial);
    g->sinCentric = equatorial / g->radius;
    g->cosCentric = axial / g->radius;
}

// Geocentric to geodetic: a turn about the east direction by the difference
// of the two latitudes, of the field years after the epoch and of its
// change a year.
void turnToGeodetic(const Components *field, double years, const Geocentric *g, FieldValues *v) {
    // The time since the epoch moves every coefficient by its change: the
    // sum is linear in them.
    const double north = field->x[0] + years * field->x[1];
    const double east = field->y[0] + years * field->y[1];
    const double down = field->z[0] + years * field->z[1];
    const double cosTurn = g->cosLat * g->cosCentric + g->sinLat * g->sinCentric;
    const double sinTurn = g->sinLat * g->cosCentric - g->cosLat * g->sinCentric;
    v->x = north * cosTurn + down * sinTurn;
    v->y = east;
    v->z = down * cosTurn - north * sinTurn;
    v->dx = field->x[1] * cosTurn + field->z[1] * sinTurn;
    v->dy = field->y[1];
    v->dz = field->z[1] * cosTurn - field->x[1] * sinTurn;
}

// The figures of the components north, east and down: the intensities,
// the declination and the inclination, and their changes a year.
void addFigures(FieldValues *values) {
    FieldValues &v = *values;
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
}

} // namespace

bool computeField(const FieldModel *model, const FieldPlace *place, FieldValues *values) {
    if (model->degree < 1 || model->degree > fieldDegreeMax) {
        return false;
    }
    Geocentric g;
    toGeocentric(place, &g);
    const double lon = halfTurn(place->longitude);
    Components field;
    geocentricField(model, g.sinCentric, g.cosCentric, referenceRadius / g.radius,
                    lon * radiansPerDegree, &field);
    turnToGeodetic(&field, place->year - model->epoch, &g, values);
    addFigures(values);
    FieldValues &v = *values;
    v.hasGridVariation = place->latitude >= 55 || place->latitude <= -55;
    v.gridVariation = 0;
    if (place->latitude >= 55) {
        v.gridVariation = halfTurn(v.d - lon);
    } else if (place->latitude <= -55) {
        v.gridVariation = halfTurn(v.d + lon);
    }
    return true;
}
