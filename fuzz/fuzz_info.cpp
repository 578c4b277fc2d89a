// libFuzzer target: arbitrary bytes as a database file, through the reader
// and the report of --info. Checks, for every input, what the reader says
// against the bytes themselves.
//
// A file read whole is read to its end; the record handed on is the file's
// own bytes at the record list's offset; a report is whole or an error
// line, with no control character; a model database's record holding a
// NUL byte is warned of.
#include "info.h"
#include "pdb.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// abort() is what libFuzzer takes as a crash, so a check that fails stops the run at once, with
// the input at hand and what on stderr.
void require(bool holds, const char *what) {
    if (!holds) {
        fprintf(stderr, "fuzz_info: %s\n", what);
        abort();
    }
}

// The stream reads data in place, so data must outlive it; the caller closes it. The const_cast
// holds because mode "rb" never writes.
FILE *openBytes(const uint8_t *data, size_t size) {
    // fmemopen takes no empty buffer; an empty file reads the same.
    FILE *in =
        size > 0 ? fmemopen(const_cast<uint8_t *>(data), size, "rb") : fopen("/dev/null", "rb");
    require(in != nullptr, "could not open the input");
    return in;
}

// Big-endian: bytes 00 00 00 56 give 86. The caller makes sure that at + 4 bytes are there. Each
// byte is widened before its shift, as an int could not hold 0x80 << 24.
uint32_t u32At(const uint8_t *data, size_t at) {
    return static_cast<uint32_t>(data[at]) << 24 | static_cast<uint32_t>(data[at + 1]) << 16 |
           static_cast<uint32_t>(data[at + 2]) << 8 | data[at + 3];
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    FILE *in = openBytes(data, size);
    std::string record;
    PDBInfo info;
    PDBStatus status = readDatabase(
        in, &info,
        [](void *context, const char *bytes, size_t len) {
            // Appends, so that a record handed on in several pieces is whole for the comparisons
            // below.
            static_cast<std::string *>(context)->append(bytes, len);
        },
        &record);
    fclose(in);
    require(status != pdbReadFailed, "a read of memory failed");
    // This also guards the block below, which reads data up to byte 77 without looking at size
    // again.
    require(size >= 78 || status == pdbNotDatabase || status == pdbCutShort,
            "a header shorter than 78 bytes taken");
    if (status == pdbDone) {
        require(info.fileSize == size, "the file was not read to its end");
        // Eight bytes of list for each record after the 78 of the header: with one record the list
        // ends at 86, the lowest offset its data may have.
        size_t listEnd = 78 + 8 * static_cast<size_t>(info.numRecords);
        require(listEnd <= size, "a record list past the end taken");
        require(memcmp(info.type, data + 60, 4) == 0 && memcmp(info.creator, data + 64, 4) == 0,
                "another type or creator than the file's");
        require(info.numRecords == (data[76] << 8 | data[77]), "another number of records");
        if (info.numRecords > 0) {
            require(info.recordOffset == u32At(data, 78), "another offset than the list's");
            // Must hold before the next check, which builds a string straight from these bounds.
            require(info.recordOffset >= listEnd &&
                        info.recordOffset + info.recordSize <= static_cast<uint64_t>(size),
                    "a record outside the file");
            require(record == std::string(reinterpret_cast<const char *>(data) + info.recordOffset,
                                          static_cast<size_t>(info.recordSize)),
                    "the record handed on is not the file's");
        }
    }

    // The report: what is shown, and a sound file only with nothing said
    // against it.
    in = openBytes(data, size);
    // open_memstream sets each pointer and size for good only at fclose, so the streams are closed
    // before the strings are made. The buffers are then this function's to free.
    char *outText = nullptr;
    size_t outSize = 0;
    char *errText = nullptr;
    size_t errSize = 0;
    FILE *out = open_memstream(&outText, &outSize);
    FILE *err = open_memstream(&errText, &errSize);
    require(out != nullptr && err != nullptr, "could not open the report's streams");
    InfoResult result = reportDatabase(in, "F.pdb", false, out, err);
    fclose(in);
    require(fclose(out) == 0 && fclose(err) == 0, "could not close the report's streams");
    std::string shown(outText, outSize);
    std::string said(errText, errSize);
    free(outText);
    free(errText);
    require(result.shown == (status == pdbDone), "a report of a file that could not be read");
    // 24 is the length of the text compared: 6 for the name and its line end, 18 for the label.
    require(!result.shown || shown.compare(0, 24, "F.pdb\n  database name   ") == 0,
            "a report that does not begin with the file's name");
    require(result.shown || shown.empty(), "a report without the file");
    require(result.shown || said.compare(0, 7, "Error: ") == 0, "a failure without an error line");
    // One way only: a report without warnings may still call the file not sound.
    require(!result.sound || (result.shown && said.empty()), "a sound file with warnings");
    require(!result.shown || said.empty() || said.compare(0, 9, "Warning: ") == 0,
            "a report with something other than warnings");
    // What the file holds reaches the terminal without a control character:
    // a NUL shown, never a line cut short.
    for (size_t i = 0; i < shown.size(); i++) {
        unsigned char c = static_cast<unsigned char>(shown[i]);
        unsigned char next = i + 1 < shown.size() ? static_cast<unsigned char>(shown[i + 1]) : 0;
        // In UTF-8 the controls U+0080 to U+009F are C2 80 to C2 9F: C2 9B fails here, C2 A0
        // passes.
        require((c >= 0x20 || c == '\n') && c != 0x7F &&
                    !(c == 0xC2 && next >= 0x80 && next < 0xA0),
                "a control character in the report");
    }
    // A model database's record holding a NUL is warned of, and only then.
    bool model = result.shown && shown.find("\n  kind ") == std::string::npos;
    bool warned = said.find(": the record holds a NUL byte at byte ") != std::string::npos;
    // The equality asks for both directions; a database with a kind line is held to neither.
    require(!model || warned == (record.find('\0') != std::string::npos),
            "a NUL in the record not warned of, or one warned of that is not there");
    return 0;
}
