// What --field reads: a place "LAT,LON[,HEIGHT]", a date, and the lines of
// many places "LAT LON [HEIGHT [DATE]]". Knows nothing of files or the
// console: each reading takes text and says, in a sentence of its own, what
// is wrong with it.
#ifndef ORVMODEL_FIELDINPUT_H
#define ORVMODEL_FIELDINPUT_H

#include "field.h"

#include <cstddef>

// The bounds of a place read: a latitude of -90 to 90 degrees, a longitude of
// -180 to 360, a height of at least -10 km.
const double placeHeightMin = -10.0;

// Room for what is wrong with a reading, the text at fault shown in it.
const size_t inputWhySize = 160;

// Reads "LAT,LON[,HEIGHT]" into place's latitude, longitude and height (km,
// 0 when left out): decimal degrees, north and east positive, negative or
// with a suffix for south and west ("43.5,-93.25", "43.5N,93.25W"). False,
// with why saying what is wrong ("the latitude 95 is outside -90 to 90"),
// when it is no such place.
bool readPlace(const char *text, FieldPlace *place, char *why);

// Reads a date, "YYYY-MM-DD" (a day of the calendar, 1 to 9999) or a decimal
// year ("2027.5"), as a decimal year: a day's year and the days of that
// year before it over the days the year has. False, with why, for anything
// else.
bool readDate(const char *text, double *year, char *why);

// The decimal year of the day in which the time clock (seconds since
// 1970-01-01 00:00:00 UTC) falls, in UTC.
double yearOfClock(long long clock);

enum PlaceLine {
    placeLineEmpty, // blank, or a '#' line: nothing to compute
    placeLineRead,
    placeLineBad, // why says what is wrong
};
// Reads one line of many places, len characters at line (its LF, if any,
// included): "LAT LON [HEIGHT [DATE]]", the fields separated by spaces or
// tabs, each as readPlace and readDate read them; the date is year when
// left out.
PlaceLine readPlaceLine(const char *line, size_t len, double year, FieldPlace *place, char *why);

#endif
