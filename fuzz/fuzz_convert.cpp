// libFuzzer target: arbitrary bytes as a model file, through the same
// convert the program calls. Checks, for every input, what must hold of the
// record, and compares it with a straightforward reading of the format.
//
// The record holds no CR, NUL or Ctrl-Z and no line end but at its very
// end; the model check changes nothing of it; status, line number and
// record agree with a string-based reading, also read in blocks of 4 to 64
// bytes; each block form this processor runs gives what convertByLine
// gives; the two readings of a line by the model check find the same
// faults; and a model the check finds sound is read back without a fault
// by --info's reader.
#include "block/block.h"
#include "coefficients.h"
#include "info.h"
#include "pdb.h"
#include "record.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Reading {
    TextEncoding encoding; // UTF-16 and UTF-32 are refused before any conversion
    ConvertStatus status;
    unsigned long long line;
    bool terminated;
    std::string record;
};

// Reads the model file held in bytes with convert (or with convertByLine,
// the reading of a line at a time), chunk bytes at a time, with the model
// check when check is given.
Reading convertBytes(const uint8_t *data, size_t size, size_t chunk, ModelCheck *check = nullptr,
                     bool byLine = false) {
    static TextFile text;
    // fmemopen takes no empty buffer; an empty file reads the same.
    FILE *in =
        size > 0 ? fmemopen(const_cast<uint8_t *>(data), size, "rb") : fopen("/dev/null", "rb");
    char *out = nullptr;
    size_t outSize = 0;
    FILE *record = open_memstream(&out, &outSize);
    if (in == nullptr || record == nullptr) {
        abort();
    }
    textOpen(&text, in, chunk);
    TextEncoding encoding = textByteOrderMark(&text);
    ConvertResult result = {convertDone, 0, 0, false};
    if (encoding != textUtf16 && encoding != textUtf32) {
        result = byLine ? convertByLine(&text, record, check) : convert(&text, record, check);
    }
    fclose(in);
    if (fclose(record) != 0) {
        abort();
    }
    Reading reading = {encoding, result.status, result.line, result.terminated,
                       std::string(out, outSize)};
    free(out);
    if (result.recordSize != outSize) {
        abort();
    }
    return reading;
}

// The format read the plain way, with strings.
std::string compact(const std::string &line) {
    size_t indent = line.find_first_not_of(' ');
    if (indent == std::string::npos) {
        return "";
    }
    std::string out(line, 0, indent);
    size_t pos = indent;
    while (pos < line.size()) {
        size_t end = line.find(' ', pos);
        if (end == std::string::npos) {
            end = line.size();
        }
        out += line.substr(pos, end - pos) + " ";
        pos = line.find_first_not_of(' ', end);
        if (pos == std::string::npos) {
            if (end < line.size()) {
                out += " "; // spaces before the line end make one more
            }
            break;
        }
    }
    return out;
}

std::string cutHeader(const std::string &compacted) {
    if (compacted.empty()) {
        return compacted;
    }
    char *end = nullptr;
    strtod(compacted.c_str(), &end);
    size_t number = static_cast<size_t>(end - compacted.c_str());
    size_t second = compacted.find_first_not_of(' ', number);
    if (second == std::string::npos) {
        return compacted.substr(0, number);
    }
    size_t secondEnd = compacted.find(' ', second);
    return compacted.substr(0, secondEnd);
}

// The model file held in bytes read the plain way, its first block the
// first block bytes (at least four).
Reading straightforward(const uint8_t *data, size_t size, size_t block) {
    Reading r = {textPlain, convertDone, 1, false, ""};
    const std::string begin(reinterpret_cast<const char *>(data), size < 4 ? size : 4);
    if (begin == std::string("\xFF\xFE\0\0", 4) || begin == std::string("\0\0\xFE\xFF", 4)) {
        r.encoding = textUtf32;
    } else if (begin.compare(0, 2, "\xFF\xFE") == 0 || begin.compare(0, 2, "\xFE\xFF") == 0) {
        r.encoding = textUtf16;
    }
    if (r.encoding != textPlain) {
        r.line = 0;
        return r;
    }
    // A UTF-8 byte order mark is not there; its bytes anywhere else are text.
    size_t start = begin.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    if (start == 3) {
        r.encoding = textUtf8Bom;
    }
    // Where the first block holds no LF and a CR before its last byte, each
    // CR ends a line, a CR LF too; else CRs go.
    const std::string first(reinterpret_cast<const char *>(data) + start,
                            (size < block ? size : block) - start);
    bool crEnds = first.find('\n') == std::string::npos && first.size() > 1 &&
                  first.find('\r') < first.size() - 1;
    std::string text;
    for (size_t i = start; i < size && data[i] != 0x1A; i++) {
        if (data[i] != '\r') {
            text += static_cast<char>(data[i]);
        } else if (crEnds && !(i + 1 < size && data[i + 1] == '\n')) {
            text += '\n';
        }
    }
    if (text.empty()) {
        r.status = convertEmpty;
        return r;
    }
    size_t pos = 0;
    bool header = true;       // the first line that is not blank
    bool beforeFirst = false; // no coefficient line that is not blank yet
    for (unsigned long long n = 1; pos < text.size(); n++) {
        size_t lf = text.find('\n', pos);
        size_t end = lf == std::string::npos ? text.size() : lf + 1;
        std::string line = text.substr(pos, end - pos);
        pos = end;
        r.line = n;
        std::string first = line.substr(0, lineCapacity);
        if (first.find('\0') != std::string::npos) {
            r.status = convertNulByte;
            return r;
        }
        if (first.size() == lineCapacity && first.back() != '\n') {
            r.status = convertLineTooLong;
            return r;
        }
        if (!header && line[0] == '9') {
            r.terminated = true;
            r.record += line;
            return r;
        }
        if (line.back() == '\n') {
            line.pop_back();
        }
        std::string compacted = compact(line);
        if (header && !compacted.empty()) {
            r.record += cutHeader(compacted);
            header = false;
            beforeFirst = true;
        } else if (beforeFirst && !compacted.empty()) {
            // The first coefficient line stands apart from the header part.
            r.record += (compacted[0] == ' ' ? "" : " ") + compacted;
            beforeFirst = false;
        } else {
            r.record += compacted;
        }
    }
    if (header) {
        r.status = convertEmpty; // blank lines alone
    }
    return r;
}

void require(bool holds, const char *what) {
    if (!holds) {
        fprintf(stderr, "fuzz_convert: %s\n", what);
        abort();
    }
}

// Whether the report of --info finds the database file of record sound.
bool readBackSound(const std::string &record) {
    char *db = nullptr;
    size_t dbSize = 0;
    FILE *out = open_memstream(&db, &dbSize);
    require(out != nullptr, "could not open the database file's stream");
    require(writeHeader(out, "F", 12, pdbModelType, pdbModelCreator) &&
                fwrite(record.data(), 1, record.size(), out) == record.size() && fclose(out) == 0,
            "could not write the database file");
    FILE *in = fmemopen(db, dbSize, "rb");
    static FILE *nowhere = fopen("/dev/null", "w");
    require(in != nullptr && nowhere != nullptr, "could not open the report's streams");
    bool sound = reportDatabase(in, "F.pdb", false, nowhere, nowhere).sound;
    fclose(in);
    free(db);
    return sound;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    Reading got = convertBytes(data, size, textBufferSize);
    ModelCheck check;
    checkStart(&check);
    Reading again = convertBytes(data, size, textBufferSize, &check);
    require(got.status == again.status && got.line == again.line && got.record == again.record,
            "the model check changed the record");

    if (got.status == convertDone) {
        const std::string &r = got.record;
        require(r.find('\r') == std::string::npos, "a carriage return in the record");
        require(r.find('\0') == std::string::npos, "a NUL in the record");
        require(r.find('\x1A') == std::string::npos, "a Ctrl-Z in the record");
        size_t lf = r.find('\n');
        require(lf == std::string::npos || lf == r.size() - 1, "a line end inside the record");
        require(lf == std::string::npos || got.terminated, "a line end without a terminator");
    }

    Reading plain = straightforward(data, size, textBufferSize);
    require(got.encoding == plain.encoding,
            "a byte order mark seen otherwise than by the plain reading");
    require(got.status == plain.status, "another status than the plain reading");
    require(got.line == plain.line, "another line number than the plain reading");
    if (got.status == convertDone) {
        require(got.terminated == plain.terminated, "terminator seen otherwise");
        require(got.record == plain.record, "another record than the plain reading");
    }

    // The same with small blocks, whose edges fall anywhere in the input:
    // a CR LF split between two, the first block's CRs and LFs.
    const size_t chunk = 4 + size % 61;
    Reading small = convertBytes(data, size, chunk);
    Reading plainSmall = straightforward(data, size, chunk);
    require(small.status == plainSmall.status && small.line == plainSmall.line,
            "another status or line number than the plain reading, in small blocks");
    require(small.status != convertDone ||
                (small.terminated == plainSmall.terminated && small.record == plainSmall.record),
            "another record than the plain reading, in small blocks");

    // The block reading, in every form this processor runs, against the
    // reading of a line at a time: the same record, status, line number and
    // model check (so the same warnings), at the full block and in small
    // blocks.
    const BlockPath used = blockPathUsed();
    for (size_t blockSize : {textBufferSize, chunk}) {
        ModelCheck lineCheck;
        checkStart(&lineCheck);
        Reading byLine = convertBytes(data, size, blockSize, &lineCheck, true);
        for (BlockPath path : {blockPlain, blockSse2, blockSsse3, blockAvx2, blockAvx512}) {
            if (!blockPathRuns(path)) {
                continue;
            }
            useBlockPath(path);
            ModelCheck blockCheck;
            checkStart(&blockCheck);
            Reading byBlock = convertBytes(data, size, blockSize, &blockCheck);
            require(byBlock.status == byLine.status && byBlock.line == byLine.line &&
                        byBlock.terminated == byLine.terminated && byBlock.record == byLine.record,
                    "the block reading and the reading of a line at a time differ");
            require(memcmp(&blockCheck, &lineCheck, sizeof blockCheck) == 0,
                    "the block reading's model check differs from the line reading's");
        }
        useBlockPath(used);
    }

    // A model in which the model check finds no fault is read back from its
    // database file by --info's reader without a fault either: the check
    // sees what the handheld reads of the header and the terminator line.
    if (got.status == convertDone && !checkFoundFaults(&check) && got.terminated &&
        got.record.size() <= pdbMaxRecordSize) {
        require(readBackSound(got.record), "--info finds a fault the model check does not");
    }

    // The squeeze, sixteen characters at a time where this processor can,
    // against its one-at-a-time form, on the whole input.
    const char *text = reinterpret_cast<const char *>(data);
    std::vector<char> fast(size + 1), slow(size + 1);
    size_t fastLen = squeezeSpaces(text, size, fast.data());
    size_t slowLen = squeezeSpacesByByte(text, size, slow.data());
    require(fastLen == slowLen && memcmp(fast.data(), slow.data(), fastLen) == 0,
            "the two forms of the squeeze differ");

    // The model check's two readings of a line, on the input as one line.
    size_t lineLen = size < lineCapacity ? size : lineCapacity;
    ModelCheck fastCheck;
    ModelCheck slowCheck;
    checkStart(&fastCheck);
    checkStart(&slowCheck);
    checkCoefficientLine(&fastCheck, text, lineLen, 2);
    checkCoefficientLineByByte(&slowCheck, text, lineLen, 2);
    require(memcmp(&fastCheck, &slowCheck, sizeof fastCheck) == 0,
            "the two readings of the model check differ");
    // The reading of a set's values takes the lines in which the check finds
    // six fields, whole numbers first, then numbers (a line's LF aside).
    size_t setLen = lineLen > 0 && text[lineLen - 1] == '\n' ? lineLen - 1 : lineLen;
    bool blank = true;
    for (size_t i = 0; i < setLen; i++) {
        blank = blank && text[i] == ' ';
    }
    double values[coefficientFields];
    bool sixNumbers = fastCheck.faults[faultFieldCount].count == 0 &&
                      fastCheck.faults[faultNotWhole].count == 0 &&
                      fastCheck.faults[faultNotNumber].count == 0 && !blank;
    require(readCoefficientValues(text, setLen, values) == sixNumbers,
            "the values of a set read otherwise than the model check reads the line");
    return 0;
}
