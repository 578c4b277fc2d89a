// Model file text as Windows saves it, and as the Macintosh saved it before
// OS X, for the tests of both kinds.
#ifndef ORVMODEL_TESTS_CRLF_H
#define ORVMODEL_TESTS_CRLF_H

#include <string>

// The text with each LF made CR LF.
inline std::string withCrLf(const std::string &text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') {
            out += '\r';
        }
        out += c;
    }
    return out;
}

// The text with each LF made CR.
inline std::string withCr(const std::string &text) {
    std::string out = text;
    for (char &c : out) {
        if (c == '\n') {
            c = '\r';
        }
    }
    return out;
}

#endif
