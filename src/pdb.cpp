// The database file: its front written as the layout in pdb.h says, every
// integer most significant byte first, and a database file read back.
#include "pdb.h"

#include "charset.h"
#include "platform.h"

#include <cstring>

void setlong(uint8_t *l, uint32_t value) {
    l[0] = static_cast<uint8_t>(value >> 24);
    l[1] = static_cast<uint8_t>(value >> 16);
    l[2] = static_cast<uint8_t>(value >> 8);
    l[3] = static_cast<uint8_t>(value);
}

void setshort(uint8_t *s, uint16_t value) {
    s[0] = static_cast<uint8_t>(value >> 8);
    s[1] = static_cast<uint8_t>(value);
}

bool writeHeader(FILE *fd, const char *posModelName, int16_t version, const char *dbType,
                 const char *creatorID) {
    PDBHeader pdbHeader;
    PDBRecordEntry pdbEntry;
    memset(&pdbHeader, 0, sizeof pdbHeader);
    memset(&pdbEntry, 0, sizeof pdbEntry);

    // Seconds since the handheld's epoch, 1904-01-01, held in 32 bits.
    uint32_t now =
        static_cast<uint32_t>(static_cast<unsigned long long>(readClock()) + pdbEpochOffset);

    // The name, in the handheld's character set, keeps at least one NUL
    // within its 32 bytes.
    size_t nameLen = 0;
    if (toWindows1252(posModelName, strlen(posModelName), pdbHeader.name, sizeof pdbHeader.name,
                      &nameLen) != charsetDone) {
        return false;
    }
    setshort(pdbHeader.flags, pdbBackupFlag);
    setshort(pdbHeader.version, static_cast<uint16_t>(version));
    memcpy(pdbHeader.type, dbType, sizeof pdbHeader.type);
    memcpy(pdbHeader.creator, creatorID, sizeof pdbHeader.creator);
    setlong(pdbHeader.creationTime, now);
    setlong(pdbHeader.modificationTime, now);
    setshort(pdbHeader.numRecords, 1);
    setlong(pdbEntry.offset, pdbRecordOffset);

    const uint8_t gap[2] = {0, 0};
    if (fwrite(&pdbHeader, sizeof pdbHeader, 1, fd) != 1) {
        return false;
    }
    size_t entryWritten = faultAt(faultWriteEntry) ? 0 : fwrite(&pdbEntry, sizeof pdbEntry, 1, fd);
    return entryWritten == 1 && fwrite(gap, 1, sizeof gap, fd) == 2;
}

// The reader of database files.

namespace {

// The file as a stream of bytes, counted as they go by.
struct DatabaseIn {
    FILE *file;
    unsigned long long pos; // bytes read so far
    bool failed;
};

// Reads up to size bytes; fewer only at the end of the file or on a failure.
size_t readBytes(DatabaseIn *in, void *to, size_t size) {
    size_t n = fread(to, 1, size, in->file);
    in->pos += n;
    if (n < size && ferror(in->file)) {
        in->failed = true;
    }
    return n;
}

// Reads the bytes up to offset end (to the file's end when end is past it),
// handing them to sink when it is not nullptr.
void readUpTo(DatabaseIn *in, unsigned long long end, RecordSink sink, void *context) {
    char block[8192];
    while (in->pos < end && !in->failed) {
        unsigned long long left = end - in->pos;
        size_t want = left < sizeof block ? static_cast<size_t>(left) : sizeof block;
        size_t n = readBytes(in, block, want);
        if (n > 0 && sink != nullptr) {
            sink(context, block, n);
        }
        if (n < want) {
            return;
        }
    }
}

uint32_t getlong(const uint8_t *l) {
    return static_cast<uint32_t>(l[0]) << 24 | static_cast<uint32_t>(l[1]) << 16 |
           static_cast<uint32_t>(l[2]) << 8 | l[3];
}

uint16_t getshort(const uint8_t *s) {
    return static_cast<uint16_t>(s[0] << 8 | s[1]);
}

bool printable(const char *text, size_t len) {
    for (size_t i = 0; i < len; i++) {
        if (text[i] < 0x20 || text[i] > 0x7E) {
            return false;
        }
    }
    return true;
}

// Whether the first len bytes of a header (len may be short of a whole one)
// can be a Palm database's: a name that ends within its 32 bytes, and a type
// and a creator of four printable characters each.
bool headerLooksRight(const PDBHeader *h, size_t len) {
    if (len >= sizeof h->name && memchr(h->name, '\0', sizeof h->name) == nullptr) {
        return false;
    }
    // As much of each as the file holds.
    auto held = [len](size_t start, size_t size) {
        return len <= start ? 0 : len - start < size ? len - start : size;
    };
    return printable(h->type, held(offsetof(PDBHeader, type), sizeof h->type)) &&
           printable(h->creator, held(offsetof(PDBHeader, creator), sizeof h->creator));
}

// The header read into info. pdbDone when it is a database file's whole
// header.
PDBStatus readHeaderInfo(DatabaseIn *in, PDBInfo *info) {
    PDBHeader header;
    memset(&header, 0, sizeof header);
    size_t got = readBytes(in, &header, sizeof header);
    if (in->failed) {
        return pdbReadFailed;
    }
    info->fileSize = got;
    if (got == 0 || !headerLooksRight(&header, got)) {
        return pdbNotDatabase;
    }
    if (got < sizeof header) {
        return pdbCutShort;
    }
    memcpy(info->name, header.name, sizeof header.name);
    info->attributes = getshort(header.flags);
    info->version = getshort(header.version);
    info->creationTime = getlong(header.creationTime);
    info->modificationTime = getlong(header.modificationTime);
    memcpy(info->type, header.type, sizeof header.type);
    memcpy(info->creator, header.creator, sizeof header.creator);
    info->numRecords = getshort(header.numRecords);
    info->resource = (info->attributes & pdbResourceFlag) != 0;
    return pdbDone;
}

// What the record list tells: where each record begins. A record runs up
// to the next one's start, the last one to the end of the file.
struct RecordList {
    unsigned long long first;  // the first record's start
    unsigned long long second; // the second one's, where there is one
    unsigned long long lowest;
    unsigned long long highest;
    bool inOrder; // each record's start at or past the one before
};

// The record list of the info->numRecords records read into list. pdbDone
// when it is whole.
PDBStatus readRecordList(DatabaseIn *in, PDBInfo *info, RecordList *list) {
    *list = {0, 0, ~0ull, 0, true};
    unsigned long long previous = 0;
    for (unsigned i = 0; i < info->numRecords; i++) {
        PDBRecordEntry entry;
        size_t n = readBytes(in, &entry, sizeof entry);
        if (n < sizeof entry) {
            info->fileSize = in->pos;
            return in->failed ? pdbReadFailed : pdbListCut;
        }
        unsigned long long offset = getlong(entry.offset);
        if (i == 0) {
            list->first = offset;
        } else if (i == 1) {
            list->second = offset;
        }
        list->inOrder = list->inOrder && (i == 0 || offset >= previous);
        previous = offset;
        list->lowest = offset < list->lowest ? offset : list->lowest;
        list->highest = offset > list->highest ? offset : list->highest;
    }
    return pdbDone;
}

} // namespace

PDBStatus readDatabase(FILE *file, PDBInfo *info, RecordSink sink, void *context) {
    memset(info, 0, sizeof *info);
    DatabaseIn in = {file, 0, false};
    PDBStatus status = readHeaderInfo(&in, info);
    if (status != pdbDone) {
        return status;
    }
    const unsigned long long listEnd =
        sizeof(PDBHeader) +
        static_cast<unsigned long long>(info->numRecords) * sizeof(PDBRecordEntry);
    RecordList list;
    status = readRecordList(&in, info, &list);
    if (status != pdbDone) {
        return status;
    }

    // The rest of the file, the first record handed on as it goes by.
    unsigned long long firstEnd = ~0ull;
    if (info->numRecords > 0) {
        readUpTo(&in, list.first, nullptr, nullptr);
        if (info->numRecords > 1) {
            firstEnd = list.second;
        }
        if (firstEnd > list.first) {
            readUpTo(&in, firstEnd, sink, context);
        }
    }
    readUpTo(&in, ~0ull, nullptr, nullptr);
    info->fileSize = in.pos;
    if (in.failed) {
        return pdbReadFailed;
    }
    if (info->numRecords == 0) {
        return pdbDone;
    }
    if (list.lowest < listEnd || list.highest > in.pos) {
        return pdbListOutside;
    }
    if (!list.inOrder) {
        return pdbRecordTooBig;
    }
    info->recordOffset = list.first;
    info->recordSize = (info->numRecords > 1 ? list.second : in.pos) - list.first;
    return pdbDone;
}

void formatPalmTime(uint32_t palmTime, char *out) {
    // Days and seconds since 1970-01-01, then the civil date of the day
    // count.
    long long t = static_cast<long long>(palmTime) - static_cast<long long>(pdbEpochOffset);
    long long days = daysOfTime(t);
    long long secs = t - days * 86400;
    long long year = 0;
    int month = 0;
    int day = 0;
    civilDate(days, &year, &month, &day);
    // A 32-bit time lies between the years 1904 and 2040: four digits.
    snprintf(out, pdbTimeTextSize, "%04u-%02u-%02u %02u:%02u:%02u UTC",
             static_cast<unsigned>(year % 10000), static_cast<unsigned>(month % 100),
             static_cast<unsigned>(day % 100), static_cast<unsigned>(secs / 3600 % 100),
             static_cast<unsigned>(secs / 60 % 60), static_cast<unsigned>(secs % 60));
}
