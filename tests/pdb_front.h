// The 88-byte front of a database file as the tests expect it: the 78-byte
// header, one record-list entry and two zero bytes, built field by field
// apart from the program's own writer.
#ifndef ORVMODEL_TESTS_PDB_FRONT_H
#define ORVMODEL_TESTS_PDB_FRONT_H

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

// Seconds from 1904-01-01, the handheld's epoch, to 1970-01-01.
const long long handheldEpoch = 2082844800LL;

// The handheld's time of a clock in seconds since 1970, kept modulo 2^32.
inline uint32_t handheldTime(long long clock) {
    return static_cast<uint32_t>((clock + handheldEpoch) % 4294967296LL);
}

// The fields of a front; those not named here are zero. The defaults are
// what the program writes.
struct PdbFront {
    std::string name;             // its bytes, zero-filled (or cut) to 32
    uint16_t attributes = 0x0008; // backup
    uint16_t version = 12;
    uint32_t creationTime = 0; // seconds since 1904-01-01
    uint32_t modificationTime = 0;
    uint32_t backupTime = 0;
    std::string type = "data"; // zero-filled (or cut) to 4 bytes, as is the creator
    std::string creator = "OrVd";
    uint16_t records = 1;       // the header's count; the list holds one entry all the same
    uint32_t recordOffset = 88; // the entry's offset of the record's data
};

inline void appendBigEndian(std::string *bytes, uint32_t value, int size) {
    for (int shift = 8 * (size - 1); shift >= 0; shift -= 8) {
        bytes->push_back(static_cast<char>((value >> shift) & 0xFF));
    }
}

// The size bytes at bytes[at], most significant first.
inline uint32_t readBigEndian(const std::string &bytes, size_t at, int size = 4) {
    uint32_t value = 0;
    for (int i = 0; i < size; i++) {
        value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<size_t>(i)]);
    }
    return value;
}

inline std::string padded(const std::string &text, size_t size) {
    std::string field = text;
    field.resize(size, '\0');
    return field;
}

// The 88 bytes of front.
inline std::string pdbFront(const PdbFront &front) {
    std::string bytes = padded(front.name, 32);         //  0 name
    appendBigEndian(&bytes, front.attributes, 2);       // 32
    appendBigEndian(&bytes, front.version, 2);          // 34
    appendBigEndian(&bytes, front.creationTime, 4);     // 36
    appendBigEndian(&bytes, front.modificationTime, 4); // 40
    appendBigEndian(&bytes, front.backupTime, 4);       // 44
    bytes += std::string(12, '\0');                     // 48 modification number, app and sort info
    bytes += padded(front.type, 4);                     // 60
    bytes += padded(front.creator, 4);                  // 64
    bytes += std::string(8, '\0');                      // 68 unique ID seed, next record list
    appendBigEndian(&bytes, front.records, 2);          // 76
    appendBigEndian(&bytes, front.recordOffset, 4);     // 78 the entry: offset,
    bytes += std::string(4, '\0');                      // 82 attributes and unique ID
    bytes += std::string(2, '\0');                      // 86 the gap before the record
    return bytes;
}

// The front the program writes for the database named name (its bytes in
// the file) at the handheld time time.
inline PdbFront modelFront(const std::string &name, uint32_t time) {
    PdbFront front;
    front.name = name;
    front.creationTime = time;
    front.modificationTime = time;
    return front;
}

// Checks that db begins with the front the program writes for the database
// named name, made between the clocks start and end, and returns the rest
// of db, the record.
inline std::string checkedRecord(const std::string &db, const std::string &name, long long start,
                                 long long end) {
    if (db.size() < 88) {
        ADD_FAILURE() << "database file of " << db.size() << " bytes";
        return "";
    }
    uint32_t created = readBigEndian(db, 36);
    EXPECT_GE(created, handheldTime(start));
    EXPECT_LE(created, handheldTime(end));
    EXPECT_EQ(db.substr(0, 88), pdbFront(modelFront(name, created)));
    return db.substr(88);
}

#endif
