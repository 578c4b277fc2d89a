// The sine, the cosine and the angle of a point; see fieldmath.h. Each is
// brought to a small argument by an exact step, then summed by Taylor's
// series to well past the last place.
#include "fieldmath.h"

#include <cmath>

namespace {

// pi / 2 in three parts of 33, 32 and 53 bits: k times either of the first
// two is exact for the k the field's angles give.
const double halfPi1 = 1.5707963267341256;
const double halfPi2 = 6.077100506303966e-11;
const double halfPi3 = 2.0222662487959506e-21;
// pi / 2 and pi as the nearest double and what it leaves.
const double halfPiHigh = 1.5707963267948966;
const double halfPiLow = 6.123233995736766e-17;
const double piHigh = 3.141592653589793;
const double piLow = 1.2246467991473532e-16;
const double twoOverPi = 0.6366197723675814;

// The terms of the series after their first ones, as factors of the powers
// of x squared: for the sine (-1)^k / (2k + 1)!, k from 1; for the cosine
// (-1)^k / (2k)!, k from 2; for the arc tangent (-1)^k / (2k + 1), k from 1.
const int sineTerms = 10;
const int cosineTerms = 9;
const int arcTangentTerms = 9;

struct SeriesFactors {
    double sine[sineTerms];
    double cosine[cosineTerms];
    double arcTangent[arcTangentTerms];
};

constexpr SeriesFactors makeSeriesFactors() {
    SeriesFactors f{};
    double factor = 1; // (-1)^k / (2k + 1)!
    for (int k = 1; k <= sineTerms; k++) {
        factor /= -(2.0 * k) * (2.0 * k + 1);
        f.sine[k - 1] = factor;
    }
    factor = -0.5; // (-1)^k / (2k)!
    for (int k = 2; k < cosineTerms + 2; k++) {
        factor /= -(2.0 * k - 1) * (2.0 * k);
        f.cosine[k - 2] = factor;
    }
    for (int k = 1; k <= arcTangentTerms; k++) {
        f.arcTangent[k - 1] = (k % 2 == 1 ? -1.0 : 1.0) / (2 * k + 1);
    }
    return f;
}

constexpr SeriesFactors series = makeSeriesFactors();

// Horner's rule over the factors, highest first.
template <int terms> double sumOf(const double (&factors)[terms], double z) {
    double sum = factors[terms - 1];
    for (int k = terms - 2; k >= 0; k--) {
        sum = sum * z + factors[k];
    }
    return sum;
}

// sin r and cos r for |r| up to pi / 4.
void smallSineAndCosine(double r, double *sine, double *cosine) {
    const double z = r * r;
    *sine = r + r * z * sumOf(series.sine, z);
    // 1 - z / 2 and the part of it that rounding took off, so that the sum
    // comes out nearest.
    const double half = 0.5 * z;
    const double w = 1 - half;
    *cosine = w + (((1 - w) - half) + z * z * sumOf(series.cosine, z));
}

// atan c for c = 0, 1/4, 1/2, 3/4 and 1, as the nearest double and what
// it leaves.
const double quarterArcTangentHigh[] = {0, 0.24497866312686414, 0.4636476090008061,
                                        0.6435011087932844, 0.7853981633974483};
const double quarterArcTangentLow[] = {0, 1.0698755618734451e-17, 2.2698777452961687e-17,
                                       1.5834785051444286e-17, 3.061616997868383e-17};

// atan t for t from 0 to 1: atan c + atan((t - c) / (1 + t c)) for the
// nearest quarter c, whose argument is at most 1/8 (t - c is exact).
double unitArcTangent(double t) {
    const int i = static_cast<int>(t * 4 + 0.5);
    const double c = 0.25 * i;
    const double u = (t - c) / (1 + t * c);
    const double z = u * u;
    return quarterArcTangentHigh[i] +
           (u + (u * z * sumOf(series.arcTangent, z) + quarterArcTangentLow[i]));
}

} // namespace

void sineAndCosine(double x, double *sine, double *cosine) {
    // x less the nearest multiple k of pi / 2, in three exact steps; then
    // the quarter turn k tells which of the two goes where, and its sign.
    const double q = x * twoOverPi;
    const long long k = static_cast<long long>(q < 0 ? q - 0.5 : q + 0.5);
    const double kd = static_cast<double>(k);
    const double r = ((x - kd * halfPi1) - kd * halfPi2) - kd * halfPi3;
    double s = 0;
    double c = 0;
    smallSineAndCosine(r, &s, &c);
    switch (k & 3) {
    case 0:
        *sine = s;
        *cosine = c;
        break;
    case 1:
        *sine = c;
        *cosine = -s;
        break;
    case 2:
        *sine = -s;
        *cosine = -c;
        break;
    default:
        *sine = -c;
        *cosine = s;
        break;
    }
}

double angleOf(double y, double x) {
    const double ax = std::fabs(x);
    const double ay = std::fabs(y);
    double a = 0;
    if (ay <= ax) {
        a = ax == 0 ? 0 : unitArcTangent(ay / ax);
    } else {
        a = halfPiHigh - (unitArcTangent(ax / ay) - halfPiLow);
    }
    if (std::signbit(x)) {
        a = piHigh - (a - piLow);
    }
    return std::signbit(y) ? -a : a;
}
