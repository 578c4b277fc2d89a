// The sine, the cosine and the angle of a point that the field takes,
// written here: the program then loads no mathematics library (its pages
// were most of the converting program's memory), and the figures do not
// hang on each system's own library. For angles of a few turns at most, as the
// field gives them; the sine and cosine within about one unit in the last
// place of the exact value, the angle within two.
#ifndef ORVMODEL_FIELDMATH_H
#define ORVMODEL_FIELDMATH_H

// sin x and cos x, x in radians, |x| up to some hundred turns.
void sineAndCosine(double x, double *sine, double *cosine);
// The angle of the point (x, y) from the x axis, in radians, -pi to pi, as
// the C library's atan2(y, x) gives it, zeros' signs included; for finite
// x and y.
double angleOf(double y, double x);

#endif
