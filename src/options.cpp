// The command line's options and their reading: one table (long name, short
// name, whether it takes a value, what it sets in the Request), read in one
// pass as GNU programs read theirs (--name=VALUE, --name VALUE, -n VALUE,
// -nVALUE), printing nothing: what is wrong is said by main.
#include "options.h"

#include "platform.h"

#include <cstring>

// The value parameter is unnamed because this option takes none; it is there only to fit the
// signature of Option::take.
static void takeInfo(Request *request, const char *) {
    request->info = true;
}

// Keeps the pointer without a copy, so argv must outlive the request. Given twice, the last one
// wins; fieldOfFiles checks the text later.
static void takeField(Request *request, const char *value) {
    request->field = value;
}

static void takeDate(Request *request, const char *value) {
    request->date = value;
}

// Any action but actionConvert stops the loop in readCommandLine, so arguments after this one are
// not looked at.
static void takeHelp(Request *request, const char *) {
    request->action = actionHelp;
}

static void takeVersion(Request *request, const char *) {
    request->action = actionVersion;
}

const Option programOptions[] = {
    {"--info", "-i", false, takeInfo},       {"--field", "-F", true, takeField},
    {"--date", nullptr, true, takeDate},     {"--help", "-h", false, takeHelp},
    {"--version", "-V", false, takeVersion},
};
const size_t programOptionCount = sizeof programOptions / sizeof programOptions[0];

// The option whose long name is the len bytes at name, or nullptr.
static const Option *longOption(const char *name, size_t len, const Option *options, size_t count) {
    for (size_t i = 0; i < count; i++) {
        // The second test refuses shortened names: "--inf" equals the first 5 bytes of "--info",
        // but longName[5] is 'o', not the end.
        if (strncmp(options[i].longName, name, len) == 0 && options[i].longName[len] == '\0') {
            return &options[i];
        }
    }
    return nullptr;
}

// The option whose short name arg is, or whose short name arg begins with
// where it takes a value ("-nVALUE"); nullptr when there is none.
static const Option *shortOption(const char *arg, const Option *options, size_t count) {
    for (size_t i = 0; i < count; i++) {
        const char *name = options[i].shortName;
        // "-F10,20" matches "-F" on its first two bytes, while "-iV" matches nothing because "-i"
        // takes no value. The null test is for "--date", which has no short name.
        if (name != nullptr &&
            (strcmp(name, arg) == 0 || (options[i].takesValue && strncmp(name, arg, 2) == 0))) {
            return &options[i];
        }
    }
    return nullptr;
}

void readCommandLine(int argc, char **argv, const Option *options, size_t count, Request *request) {
    *request = Request{};
    request->files = argv + 1;
    bool optionsEnd = false;
    for (int i = 1; i < argc && request->action == actionConvert; i++) {
        char *arg = argv[i];
        if (optionsEnd || (arg[0] != '-' && !isSystemHelpOption(arg))) {
            // Never past argv[i]: the arguments still to read stay as they are.
            request->files[request->fileCount++] = arg;
            continue;
        }
        // Reached only while optionsEnd is false, so a second "--" is taken as a file.
        if (strcmp(arg, "--") == 0) {
            optionsEnd = true;
            continue;
        }
        if (isSystemHelpOption(arg)) {
            request->action = actionHelp;
            continue;
        }
        const Option *option = nullptr;
        const char *value = nullptr; // the value written in arg itself
        if (arg[1] == '-') {
            const char *equals = strchr(arg, '=');
            // "--date=2027.5" gives len 6 and the value "2027.5"; "--date=" gives an empty value,
            // which still counts as given.
            size_t len = equals != nullptr ? static_cast<size_t>(equals - arg) : strlen(arg);
            option = longOption(arg, len, options, count);
            value = equals != nullptr ? equals + 1 : nullptr;
        } else {
            option = shortOption(arg, options, count);
            // A match means arg has at least two characters, so arg[2] is at worst its NUL; a lone
            // "-" matches no option and is not read that far.
            value = option != nullptr && arg[2] != '\0' ? arg + 2 : nullptr;
        }
        if (option == nullptr) {
            request->action = actionUnknownOption;
            request->badOption = arg;
        } else if (!option->takesValue && value != nullptr) {
            request->action = actionExtraValue;
            request->badOption = option->longName;
        } else if (option->takesValue && value == nullptr && i + 1 == argc) {
            request->action = actionMissingValue;
            request->badOption = arg;
        } else if (option->takesValue && value == nullptr) {
            // Stepping i here keeps the loop from reading the value as an option, so "--field -"
            // and "--field -33.9,18.4" work.
            option->take(request, argv[++i]);
        } else {
            option->take(request, value);
        }
    }
}
