// The command line: the program's options, one table, read in one pass into
// a record of what was asked; and the statuses a run ends with. The reading
// prints nothing: what is wrong with a command line is in the record, for
// main to say.
#ifndef ORVMODEL_OPTIONS_H
#define ORVMODEL_OPTIONS_H

#include <cstddef>

// The program's exit status.
enum ExitStatus {
    // Every database file was written, possibly with a warning; with --info,
    // every file is a model database in which no fault was found; the help
    // or the version was printed; with --field, the field was computed at
    // every place (possibly with a warning).
    exitDone = 0,
    // Any failure, said on standard error; with several files named, the
    // others were still converted.
    exitFailed = 1,
    // A command line that asks for nothing the program can do (an unknown
    // option, an option's value missing or given where it takes none, --info
    // without a file, a place or a date of --field that is none): nothing was
    // converted, nothing computed.
    exitUsage = 2,
};

// What the command line asks for. Every action but actionConvert decides the
// run: the first argument that asks for one ends the reading.
enum Action {
    actionConvert, // the files named (with --info reported on, with --field the
                   // field computed of), or the dialogue
    actionHelp,
    actionVersion,
    actionUnknownOption, // an argument that is no option: badOption, as written
    actionMissingValue,  // the option badOption takes a value, and none follows it
    actionExtraValue,    // the option badOption takes no value, and was given one
};

struct Request {
    Action action = actionConvert;
    const char *badOption = nullptr; // the option at fault, as its message names it
    bool info = false;               // --info: the files are database files to report on
    const char *field = nullptr;     // --field: the place, "LAT,LON[,HEIGHT]" or "-", as written
    const char *date = nullptr;      // --date: the date of the field, as written
    char **files = nullptr;          // the files named, in their order
    int fileCount = 0;
};

// One option: its names as they are written, "--info" and "-i" (nullptr
// where it has no short one), whether it takes a value, and what it sets in
// the request. Its value (nullptr for an option without one) lasts as long
// as the arguments do.
struct Option {
    const char *longName;
    const char *shortName;
    bool takesValue;
    void (*take)(Request *request, const char *value);
};

// The program's options, in the order of its usage text.
extern const Option programOptions[];
extern const size_t programOptionCount;

// Reads argv into request by the count options, as GNU programs read their
// command lines: an option takes its value as "--name=VALUE", "--name VALUE",
// "-n VALUE" or "-nVALUE", the next argument being its value whatever it
// is; a value given to an option that takes none ("--info=X") is a fault.
// Options come before "--", and every other argument is a file; on Windows
// "/?" is the help too. Long names are not shortened and short options are
// not joined: "--inf" and "-iV" are unknown options. The files are gathered
// at the front of argv's own array, past argv[0].
void readCommandLine(int argc, char **argv, const Option *options, size_t count, Request *request);

#endif
