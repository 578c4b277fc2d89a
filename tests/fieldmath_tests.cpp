// Unit tests of the program's own sine, cosine and angle of a point: against
// the C library's, and the angle near a quarter turn to the last place.
#include "fieldmath.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <random>

TEST(FieldMath, AgreesWithTheCLibrary) {
    // The program's sine, cosine and angle of a point against the C
    // library's, over the angles the field gives them and beyond: within
    // four units in the last place of the value, and for the sine and
    // cosine, whose values near a multiple of pi / 2 are as exact as the
    // argument's reduction, 2^-60 of the argument besides; exact where the
    // angle is 0 or the point on an axis or a diagonal. (Against glibc the
    // program's sine and cosine are within one unit, its angle within two;
    // the 32-bit Windows library's sine, the x87's, reduces by a pi of 66
    // bits, and near a multiple of pi is off by far more than a unit of the
    // small values there.)
#if defined(__GLIBC__)
    // glibc's are nearest nearly everywhere: the program's are held to
    // them closely.
    const double units = 1;
    const double angleUnits = 2;
    const int argumentPart = -2000;
#else
    const double units = 4;
    const double angleUnits = 4;
    const int argumentPart = -60;
#endif
    auto ulp = [](double v) { return std::nextafter(std::fabs(v), INFINITY) - std::fabs(v); };
    auto near = [&](double got, double want, double argument, double n) {
        return std::fabs(got - want) <=
               n * ulp(want) + std::ldexp(std::fabs(argument), argumentPart);
    };
    const double pi = 3.14159265358979323846;
    std::mt19937_64 random(3);
    std::uniform_real_distribution<double> turns(-4 * pi, 4 * pi);
    std::uniform_real_distribution<double> unit(-1, 1);
    // Angles near an eighth of a turn whose sine comes nearest only where
    // 1 - r^2 / 2 gives back what its rounding took (glibc's bound).
    for (double x : {0.80686843386608231, 0.79514248418960953, -0.81771328396932486}) {
        double s = 0;
        double c = 0;
        sineAndCosine(x, &s, &c);
        EXPECT_TRUE(near(s, std::sin(x), x, units)) << "sin " << x << ": " << s - std::sin(x);
        EXPECT_TRUE(near(c, std::cos(x), x, units)) << "cos " << x << ": " << c - std::cos(x);
    }
    for (int k = 0; k < 200000; k++) {
        // Angles of a few turns, tiny ones and those just off a quarter turn.
        double x = k % 4 == 0   ? turns(random)
                   : k % 4 == 1 ? unit(random) * std::pow(2, -double(random() % 60))
                   : k % 4 == 2 ? std::nextafter(pi / 2 * double(int(random() % 17) - 8),
                                                 k % 8 < 4 ? INFINITY : -INFINITY)
                                : unit(random) * 3.2;
        double s = 0;
        double c = 0;
        sineAndCosine(x, &s, &c);
        ASSERT_TRUE(near(s, std::sin(x), x, units)) << "sin " << x << ": " << s - std::sin(x);
        ASSERT_TRUE(near(c, std::cos(x), x, units)) << "cos " << x << ": " << c - std::cos(x);
        // Points of every size and direction, and near the axes and diagonals.
        double y = unit(random) * std::pow(10, double(random() % 40) - 20);
        double w = k % 3 == 0 ? y * (1 + unit(random) * 1e-9)
                              : unit(random) * std::pow(10, double(random() % 40) - 20);
        double a = angleOf(y, w);
        ASSERT_TRUE(near(a, std::atan2(y, w), 0, angleUnits))
            << "atan2 " << y << ", " << w << ": " << a - std::atan2(y, w);
    }
    const double zeros[] = {0.0, -0.0};
    for (double y : zeros) {
        for (double x : {0.0, -0.0, 1.0, -1.0}) {
            EXPECT_EQ(angleOf(y, x), std::atan2(y, x));
            EXPECT_EQ(std::signbit(angleOf(y, x)), std::signbit(std::atan2(y, x)));
        }
    }
    EXPECT_EQ(angleOf(1, 0), std::atan2(1, 0));
    EXPECT_EQ(angleOf(-1, 0), std::atan2(-1, 0));
    EXPECT_EQ(angleOf(1, 1), std::atan2(1, 1));
    EXPECT_EQ(angleOf(1, -1), std::atan2(1, -1));
    double s = 1;
    double c = 0;
    sineAndCosine(0, &s, &c);
    EXPECT_EQ(s, 0);
    EXPECT_EQ(c, 1);
    // At the doubles nearest pi / 2, pi, 2 pi and 4 pi, whatever the C
    // library: the sine or cosine there is what the double leaves of the
    // angle, which only a reduction by pi / 2 to well past the double's
    // places finds (the digits of pi give them).
    const double halfPi = 1.5707963267948966;
    const double leftOfPi = 1.2246467991473532e-16; // pi less the double nearest it
    struct Exact {
        double x;
        bool sine;
        double value;
    } exact[] = {{halfPi, false, leftOfPi / 2},
                 {2 * halfPi, true, leftOfPi},
                 {4 * halfPi, true, -2 * leftOfPi},
                 {8 * halfPi, true, -4 * leftOfPi},
                 {-2 * halfPi, true, -leftOfPi}};
    for (const Exact &e : exact) {
        sineAndCosine(e.x, &s, &c);
        EXPECT_LE(std::fabs((e.sine ? s : c) - e.value), ulp(e.value)) << e.x;
    }
}

TEST(FieldMath, AngleNearAQuarterTurnToTheLastPlace) {
    // Near +-pi / 2 with x >= 0, where the inclination stands near the
    // magnetic poles, the angle is pi / 2 less a small arc tangent: nearest
    // to the exact value but for a thousandth of a unit, which takes pi / 2
    // to well past a double's places. Held to the C library's long double.
#if LDBL_MANT_DIG < 64
    GTEST_SKIP() << "no long double of 64 bits here";
#else
    std::mt19937_64 random(5);
    std::uniform_real_distribution<double> unit(-1, 1);
    for (int k = 0; k < 20000; k++) {
        double y = unit(random) * std::pow(10, double(random() % 40) - 20);
        double x = std::fabs(y) * std::ldexp(std::fabs(unit(random)), -int(8 + random() % 56));
        double a = angleOf(y, x);
        long double exact = std::atan2(static_cast<long double>(y), static_cast<long double>(x));
        double unitInLastPlace = std::nextafter(std::fabs(a), INFINITY) - std::fabs(a);
        ASSERT_LE(std::fabs(a - exact), 0.501L * unitInLastPlace)
            << "atan2 " << y << ", " << x << ": " << static_cast<double>(a - exact);
    }
#endif
}
