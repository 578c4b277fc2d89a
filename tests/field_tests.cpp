// Unit tests of the field a model gives: the published test values of the
// World Magnetic Model 2020, the yearly changes, the poles, the date line,
// heights at the model's bounds, and models of degree 1 and 133 made here.
#include "field.h"
#include "field_model.h"
#include "fixture.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <memory>
#include <random>
#include <string>

namespace {

const double pi = 3.14159265358979323846;

const FieldModel &wmm2020() {
    static const std::unique_ptr<FieldModel> model = readFieldModel(fixture("WMM2020.COF"));
    if (model == nullptr) {
        static const std::unique_ptr<FieldModel> none = emptyFieldModel(0);
        ADD_FAILURE() << "the fixture WMM2020.COF could not be read";
        return *none;
    }
    return *model;
}

FieldValues fieldAt(const FieldModel &model, double lat, double lon, double height, double year) {
    FieldPlace place = {lat, lon, height, year};
    FieldValues v = {};
    EXPECT_TRUE(computeField(&model, &place, &v));
    return v;
}

std::string placeName(double lat, double lon, double height, double year) {
    char text[96];
    snprintf(text, sizeof text, "%.7g,%.7g at %g km in %.2f", lat, lon, height, year);
    return text;
}

// The fourteen figures, for loops over them: the seven and their changes.
const int figureCount = 14;
double figure(const FieldValues &v, int k) {
    const double figures[figureCount] = {v.x,  v.y,  v.z,  v.h,  v.f,  v.i,  v.d,
                                         v.dx, v.dy, v.dz, v.dh, v.df, v.di, v.dd};
    return figures[k];
}
const char *const figureNames[figureCount] = {"X",  "Y",  "Z",  "H",  "F",  "I",  "D",
                                              "dX", "dY", "dZ", "dH", "dF", "dI", "dD"};
bool isAngle(int k) {
    return k == 5 || k == 6 || k == 12 || k == 13;
}

void expectFinite(const FieldValues &v) {
    for (int k = 0; k < figureCount; k++) {
        EXPECT_TRUE(std::isfinite(figure(v, k))) << figureNames[k] << " " << figure(v, k);
    }
    EXPECT_TRUE(std::isfinite(v.gridVariation));
    EXPECT_LE(std::fabs(v.gridVariation), 180);
}

// Every figure of a within nT (nT a year) or degrees (degrees a year) of b's.
void expectClose(const FieldValues &a, const FieldValues &b, double nT, double degrees) {
    for (int k = 0; k < figureCount; k++) {
        EXPECT_NEAR(figure(a, k), figure(b, k), isAngle(k) ? degrees : nT) << figureNames[k];
    }
}

TEST(FieldModel, PublishedTestValuesOfWMM2020) {
    // The model makers' test values, printed to 0.1 nT and 0.01 degree: each
    // figure within half a unit of its last digit.
    // The grid variation, D - longitude north of 55 degrees and D +
    // longitude south of -55, follows from each row's declination.
    struct Row {
        double year, height, lat, lon;
        double x, y, z, h, f, i, d, gv;
    } rows[] = {
        {2020.0, 28, 89, -121, -575.7, -1396.0, 56082.3, 1510.0, 56102.7, 88.46, -112.41, 8.59},
        {2020.0, 48, 80, -96, 1518.0, -1160.5, 55671.9, 1910.8, 55704.7, 88.03, -37.40, 58.60},
        {2020.0, 54, 82, 87, 1555.6, 1941.4, 56520.5, 2487.8, 56575.2, 87.48, 51.30, -35.70},
        {2020.0, 65, 43, 93, 24375.3, 303.2, 49691.4, 24377.2, 55348.7, 63.87, 0.71, 0},
        {2020.0, 51, -33, 109, 21556.3, -2183.2, -52676.0, 21666.6, 56957.9, -67.64, -5.78, 0},
        {2020.0, 39, -59, -8, 14369.9, -4063.3, -24679.0, 14933.4, 28845.4, -58.82, -15.79, -23.79},
        {2020.0, 3, -50, -103, 19684.4, 10512.2, -31883.6, 22315.5, 38917.2, -55.01, 28.10, 0},
        {2020.0, 94, -29, -110, 23467.8, 6650.9, -19320.7, 24392.0, 31116.9, -38.38, 15.82, 0},
        {2020.0, 66, 14, 143, 34916.8, 70.2, 8114.9, 34916.9, 35847.5, 13.08, 0.12, 0},
        {2020.0, 18, 0, 21, 29311.2, 536.0, -14589.0, 29316.1, 32745.6, -26.46, 1.05, 0},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(placeName(r.lat, r.lon, r.height, r.year));
        FieldValues v = fieldAt(wmm2020(), r.lat, r.lon, r.height, r.year);
        EXPECT_NEAR(v.x, r.x, 0.05);
        EXPECT_NEAR(v.y, r.y, 0.05);
        EXPECT_NEAR(v.z, r.z, 0.05);
        EXPECT_NEAR(v.h, r.h, 0.05);
        EXPECT_NEAR(v.f, r.f, 0.05);
        EXPECT_NEAR(v.i, r.i, 0.005);
        EXPECT_NEAR(v.d, r.d, 0.005);
        EXPECT_EQ(v.hasGridVariation, r.lat >= 55 || r.lat <= -55);
        EXPECT_NEAR(v.gridVariation, r.gv, 0.005);
    }
}

TEST(FieldModel, YearlyChangesAreTheFieldsOwn) {
    // X, Y and Z are linear in time: their changes are the differences of
    // the field half a year either side, and the field at a later date is
    // the epoch's moved by them. The other figures' changes are the
    // derivatives of the field's, here by a central difference.
    struct Place {
        double lat, lon, height;
    } places[] = {{89, -121, 28}, {80, -96, 48}, {43, 93, 65},  {-33, 109, 51}, {-59, -8, 39},
                  {0, 21, 18},    {90, 30, 0},   {-90, 0, 850}, {-75, 135, -1}, {60, -180, 5}};
    const double years[] = {2020.0, 2022.5, 2024.9};
    for (const Place &p : places) {
        FieldValues epoch = fieldAt(wmm2020(), p.lat, p.lon, p.height, 2020.0);
        for (double year : years) {
            SCOPED_TRACE(placeName(p.lat, p.lon, p.height, year));
            FieldValues v = fieldAt(wmm2020(), p.lat, p.lon, p.height, year);
            FieldValues before = fieldAt(wmm2020(), p.lat, p.lon, p.height, year - 0.5);
            FieldValues after = fieldAt(wmm2020(), p.lat, p.lon, p.height, year + 0.5);
            EXPECT_NEAR(v.dx, after.x - before.x, 1e-9);
            EXPECT_NEAR(v.dy, after.y - before.y, 1e-9);
            EXPECT_NEAR(v.dz, after.z - before.z, 1e-9);
            EXPECT_NEAR(v.x, epoch.x + (year - 2020.0) * epoch.dx, 1e-9);
            EXPECT_NEAR(v.y, epoch.y + (year - 2020.0) * epoch.dy, 1e-9);
            EXPECT_NEAR(v.z, epoch.z + (year - 2020.0) * epoch.dz, 1e-9);
            EXPECT_NEAR(v.dx, epoch.dx, 1e-9);
            EXPECT_NEAR(v.dy, epoch.dy, 1e-9);
            EXPECT_NEAR(v.dz, epoch.dz, 1e-9);

            const double step = 0.001;
            before = fieldAt(wmm2020(), p.lat, p.lon, p.height, year - step);
            after = fieldAt(wmm2020(), p.lat, p.lon, p.height, year + step);
            EXPECT_NEAR(v.dh, (after.h - before.h) / (2 * step), 1e-5);
            EXPECT_NEAR(v.df, (after.f - before.f) / (2 * step), 1e-5);
            EXPECT_NEAR(v.di, (after.i - before.i) / (2 * step), 1e-7);
            EXPECT_NEAR(v.dd, (after.d - before.d) / (2 * step), 1e-7);
        }
    }
}

TEST(FieldModel, PolesAreFiniteAndMeetTheirNeighbours) {
    // At a pole north is along the place's meridian: the grid variation is
    // the same whatever the longitude, and every figure is the limit of its
    // neighbours' on that meridian, some 11 m away and some 1 cm away, by as
    // much less as they are nearer.
    const double longitudes[] = {-180, -121, 0, 45, 90, 179.5};
    const double heights[] = {0, 28, 850};
    for (double pole : {90.0, -90.0}) {
        for (double height : heights) {
            FieldValues first = fieldAt(wmm2020(), pole, 0, height, 2022.0);
            for (double lon : longitudes) {
                SCOPED_TRACE(placeName(pole, lon, height, 2022.0));
                FieldValues v = fieldAt(wmm2020(), pole, lon, height, 2022.0);
                expectFinite(v);
                EXPECT_TRUE(v.hasGridVariation);
                EXPECT_NEAR(v.gridVariation, first.gridVariation, 1e-9);
                EXPECT_NEAR(v.h, first.h, 1e-9);
                EXPECT_NEAR(v.z, first.z, 1e-9);
                EXPECT_NEAR(v.dh, first.dh, 1e-9);
                // Within 2000 nT and 20 degrees a degree of latitude, well
                // above the field's own gradient there.
                for (double away : {1e-4, 1e-7}) {
                    double lat = pole > 0 ? pole - away : pole + away;
                    expectClose(v, fieldAt(wmm2020(), lat, lon, height, 2022.0), 2000 * away,
                                20 * away);
                }
            }
        }
    }
}

TEST(FieldModel, DateLine) {
    // 180 and -180 (and 540) are one meridian; the field is continuous across it.
    for (double lat : {-90.0, -60.0, 0.0, 33.3, 60.0, 89.0}) {
        SCOPED_TRACE(placeName(lat, 180, 10, 2021.0));
        FieldValues east = fieldAt(wmm2020(), lat, 180, 10, 2021.0);
        expectFinite(east);
        expectClose(east, fieldAt(wmm2020(), lat, -180, 10, 2021.0), 0, 0);
        expectClose(east, fieldAt(wmm2020(), lat, 540, 10, 2021.0), 0, 0);
        EXPECT_EQ(east.gridVariation, fieldAt(wmm2020(), lat, -180, 10, 2021.0).gridVariation);
        expectClose(east, fieldAt(wmm2020(), lat, 179.9999, 10, 2021.0), 0.1, 0.001);
        expectClose(east, fieldAt(wmm2020(), lat, -179.9999, 10, 2021.0), 0.1, 0.001);
    }
    expectClose(fieldAt(wmm2020(), 12, 0, 0, 2020), fieldAt(wmm2020(), 12, 360, 0, 2020), 0, 0);
    expectClose(fieldAt(wmm2020(), 12, 270, 0, 2020), fieldAt(wmm2020(), 12, -90, 0, 2020), 0, 0);
}

// The geocentric radius (km) and colatitude (radians) of a place on the WGS
// 84 ellipsoid, for the closed form below.
void geocentric(double lat, double height, double *radius, double *colatitude) {
    const double a = 6378.137, f = 1 / 298.257223563, e2 = f * (2 - f);
    const double phi = lat * pi / 180;
    const double n = a / std::sqrt(1 - e2 * std::sin(phi) * std::sin(phi));
    const double p = (n + height) * std::cos(phi), z = (n * (1 - e2) + height) * std::sin(phi);
    *radius = std::hypot(p, z);
    *colatitude = std::atan2(p, z);
}

TEST(FieldModel, DipoleOfDegreeOne) {
    // A model of degree 1 is a tilted dipole, whose field has a closed form:
    // with rho = (6371.2 / r)^3 and G = g11 cos lon + h11 sin lon,
    // down -2 rho (g10 cos t + G sin t), north -rho (g10 sin t - G cos t),
    // east rho (g11 sin lon - h11 cos lon) in the geocentric frame. At the
    // equator and the poles the geocentric frame is the geodetic one.
    std::unique_ptr<FieldModel> dipole = emptyFieldModel(1, 2020.0);
    dipole->coefficients[fieldIndex(1, 0)] = {-29404.5, 0, 6.7, 0};
    dipole->coefficients[fieldIndex(1, 1)] = {-1450.7, 4652.9, 7.7, -25.1};
    struct Row {
        double lat, lon, height;
        bool sameFrame;
    } rows[] = {
        {0, 30, 0, true},       {0, -150, 850, true},  {90, 0, 0, true},
        {90, 77, -1, true},     {-90, -45, 850, true}, {43, -93, -1, false},
        {-33, 109, 850, false}, {70, 150, 28, false},  {-89.5, 10, 400, false},
    };
    const double year = 2022.0;
    for (const Row &r : rows) {
        SCOPED_TRACE(placeName(r.lat, r.lon, r.height, year));
        FieldValues v = fieldAt(*dipole, r.lat, r.lon, r.height, year);
        double radius, t;
        geocentric(r.lat, r.height, &radius, &t);
        const double g10 = -29404.5 + 2 * 6.7, g11 = -1450.7 + 2 * 7.7, h11 = 4652.9 - 2 * 25.1;
        const double lon = r.lon * pi / 180;
        const double rho = std::pow(6371.2 / radius, 3);
        const double g = g11 * std::cos(lon) + h11 * std::sin(lon);
        const double down = -2 * rho * (g10 * std::cos(t) + g * std::sin(t));
        const double north = -rho * (g10 * std::sin(t) - g * std::cos(t));
        const double east = rho * (g11 * std::sin(lon) - h11 * std::cos(lon));
        EXPECT_NEAR(v.y, east, 1e-8);
        EXPECT_NEAR(v.f, std::sqrt(down * down + north * north + east * east), 1e-8);
        if (r.sameFrame) {
            EXPECT_NEAR(v.x, north, 1e-8);
            EXPECT_NEAR(v.z, down, 1e-8);
        }
    }
}

TEST(FieldModel, DegreeBounds) {
    // Degree 133: the same figures as degree 12 where the coefficients above
    // 12 are 0, and finite everywhere with every coefficient of its size.
    std::unique_ptr<FieldModel> wide = emptyFieldModel(fieldDegreeMax);
    *wide = wmm2020();
    wide->degree = fieldDegreeMax;
    std::unique_ptr<FieldModel> full = emptyFieldModel(fieldDegreeMax, 2020.0);
    std::mt19937_64 random(24);
    std::uniform_real_distribution<double> unit(-1, 1);
    for (int n = 1; n <= fieldDegreeMax; n++) {
        for (int m = 0; m <= n; m++) {
            full->coefficients[fieldIndex(n, m)] = {
                unit(random) * 30000 / n, m > 0 ? unit(random) * 30000 / n : 0,
                unit(random) * 10 / n, m > 0 ? unit(random) * 10 / n : 0};
        }
    }
    const double places[][3] = {{89, -121, 28}, {43, 93, 65}, {0, 21, 18},    {-59, -8, 39},
                                {90, 0, 0},     {-90, 45, 0}, {89.99, 5, -1}, {-30, 60, 850}};
    for (const auto &p : places) {
        SCOPED_TRACE(placeName(p[0], p[1], p[2], 2023.0));
        FieldValues twelve = fieldAt(wmm2020(), p[0], p[1], p[2], 2023.0);
        expectClose(fieldAt(*wide, p[0], p[1], p[2], 2023.0), twelve, 1e-9, 1e-12);
        expectFinite(fieldAt(*full, p[0], p[1], p[2], 2023.0));
    }
    // Outside 1 to fieldDegreeMax nothing is computed.
    FieldPlace place = {10, 10, 0, 2020};
    FieldValues v;
    for (int degree : {0, -1, fieldDegreeMax + 1}) {
        wide->degree = degree;
        EXPECT_FALSE(computeField(wide.get(), &place, &v)) << degree;
    }
}

TEST(FieldModel, GridVariationFrom55Degrees) {
    // From 55 degrees north and south on, their bounds included: D - the
    // longitude in the north, D + the longitude in the south, -180 to 180.
    auto halfTurn = [](double a) { return a > 180 ? a - 360 : a < -180 ? a + 360 : a; };
    struct Row {
        double lat;
        bool has;
        double sign; // of the longitude in the grid variation
    } rows[] = {
        {.lat = 55, .has = true, .sign = -1},        {.lat = -55, .has = true, .sign = 1},
        {.lat = 54.999999, .has = false, .sign = 0}, {.lat = -54.999999, .has = false, .sign = 0},
        {.lat = 90, .has = true, .sign = -1},        {.lat = -90, .has = true, .sign = 1},
    };
    for (const Row &r : rows) {
        for (double lon : {-170.0, 20.0, 175.0}) {
            SCOPED_TRACE(placeName(r.lat, lon, 0, 2021.0));
            FieldValues v = fieldAt(wmm2020(), r.lat, lon, 0, 2021.0);
            EXPECT_EQ(v.hasGridVariation, r.has);
            EXPECT_NEAR(v.gridVariation, r.has ? halfTurn(v.d + r.sign * lon) : 0, 1e-12);
        }
    }
}

TEST(FieldModel, HeightsAtTheModelsBounds) {
    // -1 and 850 km, the heights the model is made for: finite, and weaker
    // with height at every place.
    for (double lat : {-90.0, -55.0, -12.5, 0.0, 37.0, 55.0, 80.0, 90.0}) {
        for (double lon : {-170.0, -20.0, 0.0, 95.0}) {
            SCOPED_TRACE(placeName(lat, lon, -1, 2020.0));
            FieldValues low = fieldAt(wmm2020(), lat, lon, -1, 2020.0);
            FieldValues high = fieldAt(wmm2020(), lat, lon, 850, 2020.0);
            expectFinite(low);
            expectFinite(high);
            EXPECT_LT(high.f, 0.8 * low.f);
        }
    }
}

} // namespace
