// The database file's front: the header and the record list, written as
// the layout in pdb.h says, every integer most significant byte first.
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
    return fwrite(&pdbHeader, sizeof pdbHeader, 1, fd) == 1 &&
           fwrite(&pdbEntry, sizeof pdbEntry, 1, fd) == 1 && fwrite(gap, 1, sizeof gap, fd) == 2;
}
