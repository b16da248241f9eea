#pragma once
// Reading and writing the undo scratch file: fixed-width little-endian numbers, index lists
// and whole entities. Writers raise the file exception of the file; readers raise
// CFileException(endOfFile) on a short read and CFileException(invalidFile) on a count that
// the bytes left cannot hold or an entity that cannot be read, so a record handles every
// failure of an operation in one place.

#include "db/geom/dvt2d.h"
#include "platform/file.h"

#include <cstdint>
#include <vector>

class CKIntAr;
class CZlEnt;
class CZlBase;
class CZlEntGrp;
class CZilDocBase;

namespace zlundo {

void writeU8(plat::CFile* f, uint8_t v);
void writeI32(plat::CFile* f, int32_t v);
void writeF64(plat::CFile* f, double v);
void writePt(plat::CFile* f, const tagDVT2D& p);
// n i32 values in one write.
void writeI32s(plat::CFile* f, int n, const int* v);
// An index list: i32 count, then the indexes.
void writeList(plat::CFile* f, int n, const int* v);

uint8_t readU8(plat::CFile* f);
int32_t readI32(plat::CFile* f);
double readF64(plat::CFile* f);
tagDVT2D readPt(plat::CFile* f);
// n i32 values into out (resized); n must be 0 or more and fit the bytes left.
void readI32s(plat::CFile* f, int n, std::vector<int>& out);
// An index list written by writeList.
void readList(plat::CFile* f, std::vector<int>& out);
// A count written as i32 that must lie in 0 .. the bytes left / minBytesEach.
int readCount(plat::CFile* f, int minBytesEach);
// One entity record (u8 type code, revision-20 record) made for the group; the document is
// handed to entities that need it.
CZlEnt* readEnt(plat::CFile* f, CZilDocBase* doc, CZlEntGrp* grp);
// The document of a drawing (null without drawing), handed to the entity readers.
CZilDocBase* docOf(CZlBase* base);
// An entity as it stands: u8 blanked bit, then its record (type code and the current
// revision's record). Raises the file's exception, also for a kind without its record.
void writeEntImage(plat::CFile* f, CZlEnt* e);

class EntHolder;
// An entity written by writeEntImage, made for the group and held; its blanked bit set as
// written.
CZlEnt* readEntImage(plat::CFile* f, CZilDocBase* doc, CZlEntGrp* grp, EntHolder& held);

// The values of a parameter block whose fields(f) visits them in stored order (points,
// doubles, i32 values), written and read back in that order.
void writeField(plat::CFile* f, const tagDVT2D& p);
void writeField(plat::CFile* f, double v);
void writeField(plat::CFile* f, int32_t v);
void readField(plat::CFile* f, tagDVT2D& p);
void readField(plat::CFile* f, double& v);
void readField(plat::CFile* f, int32_t& v);
template <class P>
void writeFields(plat::CFile* f, P& block) {
    block.fields([f](auto& v) { writeField(f, v); });
}
template <class P>
void readFields(plat::CFile* f, P& block) {
    block.fields([f](auto& v) { readField(f, v); });
}

// Raises CFileException(invalidFile) for the file.
[[noreturn]] void fail(plat::CFile* f);

// Entities read back that are not yet in a group: deleted unless released.
class EntHolder {
public:
    EntHolder() = default;
    EntHolder(const EntHolder&) = delete;
    EntHolder& operator=(const EntHolder&) = delete;
    ~EntHolder();
    void add(CZlEnt* e) { m_ents.push_back(e); }
    std::vector<CZlEnt*>& ents() { return m_ents; }
    // The caller owns the entities now.
    std::vector<CZlEnt*> release();

private:
    std::vector<CZlEnt*> m_ents;
};

} // namespace zlundo
