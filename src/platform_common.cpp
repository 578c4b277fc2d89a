// The parts of the platform layer that are the same everywhere: name
// patterns, and text-mode reading, done by the program itself so that a model
// file reads byte for byte alike on every platform.
#include "platform.h"

static char lowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool matchesPattern(const char *pattern, const char *name) {
    // Iterative wildcard match: on a mismatch after a '*', let that '*'
    // swallow one more character and try again.
    const char *star = nullptr;
    const char *resume = nullptr;
    while (*name != '\0') {
        if (*pattern == '*') {
            star = pattern++;
            resume = name;
        } else if (*pattern != '\0' &&
                   (*pattern == '?' || lowerAscii(*pattern) == lowerAscii(*name))) {
            pattern++;
            name++;
        } else if (star != nullptr) {
            pattern = star + 1;
            name = ++resume;
        } else {
            return false;
        }
    }
    while (*pattern == '*') {
        pattern++;
    }
    return *pattern == '\0';
}

const unsigned char ctrlZ = 0x1A;

bool consoleWindowIsOwn(unsigned long processCount, bool inputIsConsole) {
    return processCount == 1 && inputIsConsole;
}

void textOpen(TextFile *text, FILE *stream, size_t chunk) {
    text->stream = stream;
    text->chunk = chunk < 1 ? 1 : (chunk > textBufferSize ? textBufferSize : chunk);
    text->pos = 0;
    text->len = 0;
    text->atEnd = false;
    text->failed = false;
}

// Refills the buffer; false when the stream has no more data.
static bool textFill(TextFile *text) {
    if (text->atEnd) {
        return false;
    }
    text->pos = 0;
    text->len = fread(text->buffer, 1, text->chunk, text->stream);
    if (text->len == 0) {
        text->atEnd = true;
        text->failed = ferror(text->stream) != 0;
        return false;
    }
    return true;
}

size_t textReadLine(TextFile *text, char *buff, size_t size) {
    size_t count = 0;
    if (size == 0) {
        return 0;
    }
    while (count + 1 < size) {
        if (text->pos == text->len && !textFill(text)) {
            break;
        }
        unsigned char c = text->buffer[text->pos];
        if (c == ctrlZ) {
            // The input ends here, for this read and every later one.
            text->atEnd = true;
            break;
        }
        text->pos++;
        if (c == '\r') {
            continue;
        }
        buff[count++] = static_cast<char>(c);
        if (c == '\n') {
            break;
        }
    }
    buff[count] = '\0';
    return count;
}
