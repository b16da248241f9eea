/*
 * Turns numbers, points, index lists and entities into bytes for the undo records and back.
 * Multi-byte values are packed little-endian into a local buffer first, so the stored order does
 * not depend on the machine. Number reads go through one exact-length helper, and stored counts
 * are compared with the bytes left before memory is sized from them. Entities read with
 * readEntImage are parked in a holder that deletes them if the read is abandoned.
 */
#include "db/edit/undo/cmd_io.h"

#include "db/core/base.h"
#include "db/core/entity.h"
#include "db/core/head.h"


namespace zlundo {

namespace {

void readExactCmdIo(plat::CFile* f, void* buf, UINT n) {
    if (f->Read(buf, n) != n)
        throw plat::CFileException(plat::CFileException::endOfFile, 0, f->GetFilePath());
}

// A position at or past the end counts as 0 bytes left; a plain unsigned subtraction would wrap to
// a huge number and let a bad count through.
uint64_t bytesLeftCmdIo(plat::CFile* f) {
    const uint64_t len = f->GetLength(), pos = f->GetPosition();
    return len > pos ? len - pos : 0;
}

} // namespace

void fail(plat::CFile* f) { throw plat::CFileException(plat::CFileException::invalidFile, 0, f->GetFilePath()); }

void writeU8(plat::CFile* f, uint8_t v) { f->Write(&v, 1); }

void writeI32(plat::CFile* f, int32_t v) {
    BYTE b[4];
    plat::putLE32(b, uint32_t(v));
    f->Write(b, 4);
}

void writeF64(plat::CFile* f, double v) {
    BYTE b[8];
    plat::putLEDouble(b, v);
    f->Write(b, 8);
}

void writePt(plat::CFile* f, const tagDVT2D& p) {
    BYTE b[16];
    plat::putLEDouble(b, p.x);
    plat::putLEDouble(b + 8, p.y);
    f->Write(b, 16);
}

void writeI32s(plat::CFile* f, int n, const int* v) {
    if (n <= 0) return;
    std::vector<BYTE> b(size_t(n) * 4);
    for (int i = 0; i < n; ++i) plat::putLE32(b.data() + size_t(i) * 4, uint32_t(v[i]));
    f->Write(b.data(), UINT(b.size()));
}

void writeList(plat::CFile* f, int n, const int* v) {
    writeI32(f, n);
    writeI32s(f, n, v);
}

void writeField(plat::CFile* f, const tagDVT2D& p) { writePt(f, p); }
void writeField(plat::CFile* f, double v) { writeF64(f, v); }
void writeField(plat::CFile* f, int32_t v) { writeI32(f, v); }
void readField(plat::CFile* f, tagDVT2D& p) { p = readPt(f); }
void readField(plat::CFile* f, double& v) { v = readF64(f); }
void readField(plat::CFile* f, int32_t& v) { v = readI32(f); }

uint8_t readU8(plat::CFile* f) {
    uint8_t v;
    readExactCmdIo(f, &v, 1);
    return v;
}

int32_t readI32(plat::CFile* f) {
    BYTE b[4];
    readExactCmdIo(f, b, 4);
    return int32_t(plat::getLE32(b));
}

double readF64(plat::CFile* f) {
    BYTE b[8];
    readExactCmdIo(f, b, 8);
    return plat::getLEDouble(b);
}

tagDVT2D readPt(plat::CFile* f) {
    BYTE b[16];
    readExactCmdIo(f, b, 16);
    return {plat::getLEDouble(b), plat::getLEDouble(b + 8)};
}

int readCount(plat::CFile* f, int minBytesEach) {
    const int32_t n = readI32(f);
    // The product is formed in 64 bits so that a large count cannot wrap. With 4 bytes each and 10
    // bytes left, a count of 2 passes (8) and 3 fails (12).
    if (n < 0 || uint64_t(n) * uint64_t(minBytesEach > 0 ? minBytesEach : 1) > bytesLeftCmdIo(f)) fail(f);
    return n;
}

void readI32s(plat::CFile* f, int n, std::vector<int>& out) {
    // Needed for callers whose n did not come straight from readCount: the knot record reads its
    // numbers with the length of the index list before them.
    if (n < 0 || uint64_t(n) * 4 > bytesLeftCmdIo(f)) fail(f);
    std::vector<BYTE> b(size_t(n) * 4);
    if (n > 0) readExactCmdIo(f, b.data(), UINT(b.size()));
    out.resize(size_t(n));
    for (int i = 0; i < n; ++i) out[size_t(i)] = int(plat::getLE32(b.data() + size_t(i) * 4));
}

void readList(plat::CFile* f, std::vector<int>& out) { readI32s(f, readCount(f, 4), out); }

CZlEnt* readEnt(plat::CFile* f, CZilDocBase* doc, CZlEntGrp* grp) {
    CZlEnt* e = CZlEnt::s_ckLoadZil(f, doc, grp);
    if (!e) fail(f);
    return e;
}

CZilDocBase* docOf(CZlBase* base) { return base ? base->thisDbDoc() : nullptr; }

void writeEntImage(plat::CFile* f, CZlEnt* e) {
    writeU8(f, uint8_t(e->IsBlanked()));
    e->ckSaveZil(f, CZlHead::kCurRevision);
}

CZlEnt* readEntImage(plat::CFile* f, CZilDocBase* doc, CZlEntGrp* grp, EntHolder& held) {
    const uint8_t blanked = readU8(f);
    if (blanked > 1) fail(f);
    CZlEnt* e = readEnt(f, doc, grp);
    // The holder takes the entity at once, so an exception later in the same record still deletes
    // it.
    held.add(e);
    if (blanked)
        e->SetBlankedBit();
    else
        e->ClearBlankedBit();
    return e;
}

EntHolder::~EntHolder() { CZlEnt::s_ckEmptyPtrAr(m_ents); }

std::vector<CZlEnt*> EntHolder::release() {
    std::vector<CZlEnt*> out;
    // The swap leaves the holder empty, so its destructor has nothing left to delete.
    out.swap(m_ents);
    return out;
}

} // namespace zlundo
