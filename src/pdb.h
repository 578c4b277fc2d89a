// The on-disk front of a Palm OS database file with one record: a 78-byte
// header, one 8-byte record-list entry, then two zero bytes; the record's
// data starts at offset 88. Every integer is unsigned and stored most
// significant byte first, so each one is kept here as the bytes of the file
// (filled by setlong and setshort): the records have no padding and no
// alignment, and their bytes are the file's bytes on every host.
#ifndef ORVMODEL_PDB_H
#define ORVMODEL_PDB_H

#include <cstddef>
#include <cstdint>
#include <cstdio>

struct PDBHeader {                 // offset
    char name[32];                 //  0  NUL-terminated database name, zero-filled
    uint8_t flags[2];              // 32  u16 attributes
    uint8_t version[2];            // 34  u16
    uint8_t creationTime[4];       // 36  u32 seconds since 1904-01-01
    uint8_t modificationTime[4];   // 40  u32 seconds since 1904-01-01
    uint8_t backupTime[4];         // 44  u32 seconds since 1904-01-01
    uint8_t modificationNumber[4]; // 48  u32
    uint8_t appInfoOffset[4];      // 52  u32, 0 when there is no block
    uint8_t sortInfoOffset[4];     // 56  u32, 0 when there is no block
    char type[4];                  // 60  four characters
    char creator[4];               // 64  four characters
    uint8_t uniqueID[4];           // 68  u32
    uint8_t nextRecordID[4];       // 72  u32
    uint8_t numRecords[2];         // 76  u16
};

struct PDBRecordEntry {  // offset in the file
    uint8_t offset[4];   // 78  u32 file offset of the record's data
    uint8_t attr;        // 82  u8 record attributes
    uint8_t uniqueID[3]; // 83  u24
};

static_assert(sizeof(PDBHeader) == 78, "the database header is 78 bytes");
static_assert(sizeof(PDBRecordEntry) == 8, "a record-list entry is 8 bytes");
static_assert(offsetof(PDBHeader, flags) == 32 && offsetof(PDBHeader, creationTime) == 36 &&
                  offsetof(PDBHeader, type) == 60 && offsetof(PDBHeader, numRecords) == 76,
              "the header's fields stand at their file offsets");

const uint16_t pdbBackupFlag = 0x0008;
// Two zero bytes follow the record list before the first record.
const uint32_t pdbRecordOffset = sizeof(PDBHeader) + sizeof(PDBRecordEntry) + 2;
static_assert(pdbRecordOffset == 88, "the record's data starts at offset 88");
// Seconds from 1904-01-01 00:00:00, the handheld's epoch, to 1970-01-01.
const uint32_t pdbEpochOffset = 2082844800u;
// The largest record the handheld can hold.
const unsigned long pdbMaxRecordSize = 65535;

// What the program writes, and what a reader takes for a model database of
// the handheld application: type, creator and version.
const char pdbModelType[5] = "data";
const char pdbModelCreator[5] = "OrVd";
const uint16_t pdbModelVersion = 12;
// The attribute of a resource database, whose records are resources.
const uint16_t pdbResourceFlag = 0x0001;

// Stores value at l, most significant byte first.
void setlong(uint8_t *l, uint32_t value);
// Stores value at s, most significant byte first.
void setshort(uint8_t *s, uint16_t value);
// Writes the 88-byte front of the database file, the database named
// posModelName (UTF-8, written in Windows-1252), at the clock's time. False
// when a write failed, or the name has no form in Windows-1252.
bool writeHeader(FILE *fd, const char *posModelName, int16_t version, const char *dbType,
                 const char *creatorID);

// What the reader of a database file found.
enum PDBStatus {
    pdbDone,
    pdbNotDatabase,  // not a Palm database file (an empty file among them)
    pdbCutShort,     // the file ends inside the database header
    pdbListCut,      // the record list runs past the end of the file
    pdbListOutside,  // the record list points outside the file
    pdbRecordTooBig, // a record ends before it begins: it would be larger than the file
    pdbReadFailed,   // the file could not be read
};

// A database file's header as numbers and text, and where its first record
// lies.
struct PDBInfo {
    char name[33]; // NUL-terminated
    uint16_t attributes;
    uint16_t version;
    uint32_t creationTime; // seconds since 1904-01-01
    uint32_t modificationTime;
    char type[5]; // NUL-terminated
    char creator[5];
    uint16_t numRecords;
    bool resource;                   // the resource attribute is set
    unsigned long long recordOffset; // the first record's, when there is one
    unsigned long long recordSize;
    unsigned long long fileSize; // bytes read, up to the end or up to a failure
};

// Receives the first record's bytes, len at a time, as the reader reads them.
typedef void (*RecordSink)(void *context, const char *bytes, size_t len);

// Reads the database file open on file from its start to its end, through a
// buffer of its own; each byte is read once and nothing is sought. The first
// record's bytes go to sink (when not nullptr) as they come, before the
// file's end is known: what they are worth is told by the status alone.
PDBStatus readDatabase(FILE *file, PDBInfo *info, RecordSink sink, void *context);
// A time of the header as "YYYY-MM-DD HH:MM:SS UTC" in out, which has room
// for pdbTimeTextSize characters.
const size_t pdbTimeTextSize = 32;
void formatPalmTime(uint32_t palmTime, char *out);

#endif
