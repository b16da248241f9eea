// The common header of the entity records, the single-record save and load of the undo
// scratch file, and the record parts the header and the primitive records share.

#include "db/core/entity.h"
#include "db/core/geo_stamp.h"
#include "db/core/ppp_tbl.h"
#include "db/core/prop.h"
#include "db/core/str_field.h"
#include "db/file/records/rec_io.h"
#include "db/file/records/records.h"
#include "db/special/block_records.h"

#include <algorithm>
#include <memory>
#include <new>

using namespace zlrec;

namespace {

// A point takes 16 bytes, x then y, each a little-endian double. getPt reverses exactly this
// layout, and the offsets in the geometry readers below count on that size.
void writePtEntRecords(plat::CFile* f, const tagDVT2D& p) {
    BYTE b[16];
    plat::putLEDouble(b, p.x);
    plat::putLEDouble(b + 8, p.y);
    f->Write(b, 16);
}

// Reads n bytes into a local buffer; false when short.
template <size_t N> bool readBlock(plat::CFile* f, BYTE (&b)[N]) {
    // The length comes from the array type, so the record size constant that dimensions a caller's
    // buffer also fixes how far the file advances.
    return readExact(f, b, N);
}

// There is no length to check against: p must have 16 readable bytes.
tagDVT2D getPt(const BYTE* p) {
    return {plat::getLEDouble(p), plat::getLEDouble(p + 8)};
}


} // namespace

// ---------------------------------------------------------------- geometry parts

void zlWriteGeomZil(plat::CFile* file, const tagZlLINE& g) {
    writePtEntRecords(file, g.vt[0]);
    writePtEntRecords(file, g.vt[1]);
}

void zlWriteGeomZil(plat::CFile* file, const tagZlCIRC& g) {
    writePtEntRecords(file, g.vc);
    writeF64(file, g.r);
}

// The reader expects three points at 0, 16 and 32, the radius at 48 and the direction at 56 as
// four bytes, 60 in all. A change of order or width here must be mirrored there.
void zlWriteGeomZil(plat::CFile* file, const tagZlARC& g) {
    for (const tagDVT2D& p : g.vt)
        writePtEntRecords(file, p);
    writeF64(file, g.r);
    writeU32(file, uint32_t(g.dir));
}

void zlWriteGeomZil(plat::CFile* file, const tagZlOVAL& g) {
    writePtEntRecords(file, g.vc);
    writeF64(file, g.a);
    writeF64(file, g.b);
    writeF64(file, g.angle);
}

void zlWriteGeomZil(plat::CFile* file, const tagZlEARC& g) {
    for (const tagDVT2D& p : g.vt)
        writePtEntRecords(file, p);
    writeF64(file, g.a);
    writeF64(file, g.b);
    writeF64(file, g.angle);
    writeU32(file, uint32_t(g.dir));
}

// As in the other geometry readers, the whole record is fetched before g is touched, so a short
// read returns 0 and leaves the caller's geometry unchanged.
int zlReadGeomZil(plat::CFile* file, tagZlLINE& g) {
    BYTE b[kZlLineRecSize];
    if (!readBlock(file, b)) return 0;
    g.vt[0] = getPt(b);
    g.vt[1] = getPt(b + 16);
    return 1;
}

int zlReadGeomZil(plat::CFile* file, tagZlCIRC& g) {
    BYTE b[kZlCircRecSize];
    if (!readBlock(file, b)) return 0;
    g.vc = getPt(b);
    g.r = plat::getLEDouble(b + 16);
    return 1;
}

int zlReadGeomZil(plat::CFile* file, tagZlARC& g) {
    BYTE b[kZlArcRecSize];
    if (!readBlock(file, b)) return 0;
    for (int i = 0; i < 3; ++i)
        g.vt[i] = getPt(b + 16 * i);
    g.r = plat::getLEDouble(b + 48);
    // The writer stored the direction through uint32_t; casting back to int32_t restores a
    // negative value too.
    g.dir = int32_t(plat::getLE32(b + 56));
    return 1;
}

int zlReadGeomZil(plat::CFile* file, tagZlOVAL& g) {
    BYTE b[kZlOvalRecSize];
    if (!readBlock(file, b)) return 0;
    g.vc = getPt(b);
    g.a = plat::getLEDouble(b + 16);
    g.b = plat::getLEDouble(b + 24);
    g.angle = plat::getLEDouble(b + 32);
    return 1;
}

int zlReadGeomZil(plat::CFile* file, tagZlEARC& g) {
    BYTE b[kZlEarcRecSize];
    if (!readBlock(file, b)) return 0;
    for (int i = 0; i < 3; ++i)
        g.vt[i] = getPt(b + 16 * i);
    g.a = plat::getLEDouble(b + 48);
    g.b = plat::getLEDouble(b + 56);
    g.angle = plat::getLEDouble(b + 64);
    // Three points and three doubles come first, 48 + 24 = 72 bytes, which puts the direction at
    // offset 72.
    g.dir = int32_t(plat::getLE32(b + 72));
    return 1;
}

// ---------------------------------------------------------------- property record

void zlWritePropZil(plat::CFile* file, const CZlProp& prop, int version) { prop.ckWrite(file, version); }

int zlReadPropZil(plat::CFile* file, CZlProp& prop, int version) { return prop.ckRead(file, version); }

// ---------------------------------------------------------------- parameter-point table

void CZlPppTbl::ckWrite(plat::CFile* file) const {
    const int n = ckGetCn();
    writeU16(file, uint16_t(n));
    for (int i = 0; i < n; ++i) {
        const _CZlPpp* p = ckGetItemI(i);
        BYTE b[8];
        plat::putLE16(b, p->m_wFlag);
        plat::putLE16(b + 2, p->m_wPntCode);
        plat::putLE32(b + 4, p->m_dwParamID);
        file->Write(b, 8);
    }
}

int CZlPppTbl::ckRead(plat::CFile* file) {
    uint16_t n;
    if (!readU16(file, n)) return 0;
    // The count is checked against the rest of the file before the table is sized: 1000 entries
    // need 8000 bytes. A damaged count thus fails here instead of causing a large allocation.
    if (uint64_t(n) * 8 > bytesLeft(file)) return 0;
    if (!ckInit(n)) throw plat::CMemoryException();
    for (int i = 0; i < n; ++i) {
        BYTE b[8];
        if (!readBlock(file, b)) return 0;
        _CZlPpp* p = ckGetItemI(i);
        p->m_wFlag = plat::getLE16(b);
        p->m_wPntCode = plat::getLE16(b + 2);
        p->m_dwParamID = plat::getLE32(b + 4);
    }
    return 1;
}

// ---------------------------------------------------------------- common header

void CZlEnt::_ckWriteZilHead(plat::CFile* file, int version, BYTE classValue) {
    // The two presence bits follow the pointers, whatever classValue holds, because the reader
    // uses them to decide whether those parts follow. The result stays in m_byOpt, where paints
    // and fills pick it up to write their loop.
    m_byOpt =
        BYTE((classValue & ~(OPT_PROP | OPT_PPP)) | (m_pProp ? OPT_PROP : 0) | (m_pPppTbl ? OPT_PPP : 0));
    writeU8(file, m_bySymb);
    coWrite(file, version);
    writeU8(file, m_byOpt);
    if (m_pProp) zlWritePropZil(file, *m_pProp, version);
    if (m_pPppTbl) m_pPppTbl->ckWrite(file);
}

void CZlEnt::ckWriteZil(plat::CFile* file, int version) {
    _ckWriteZilHead(file, version, m_byOpt);
}

int CZlEnt::ckReadZil(plat::CFile* file, int version) {
    zlgeo::geoTouch(this);
    // The symbol byte, the attributes and the content flags in one read. The symbol byte
    // and the content flags carry no count check: a short read leaves 0.
    BYTE head[1 + 26 + 1];
    // The buffer has room for 26 attribute bytes, so coSize must not exceed that for any version
    // read.
    const UINT attr = UINT(coSize(version));
    const UINT got = file->Read(head, attr + 2);
    // If coSize gives 26, 26 bytes fail, 27 are accepted with the flags taken as 0, and 28 supply
    // the flags from head[27].
    if (got < attr + 1) return 0;
    coReadFrom(head + 1, version);
    const BYTE opt = got > attr + 1 ? head[attr + 1] : 0;
    m_bySymb = head[0];
    m_byOpt = opt;
    // Parts from earlier content go before the flags are tested; otherwise a record without them
    // would leave the old ones attached. A failure after this point leaves the entity partly
    // overwritten.
    m_pProp.reset();
    m_pPppTbl.reset();
    if (opt & OPT_PROP) {
        auto prop = std::unique_ptr<CZlProp>(new (std::nothrow) CZlProp());
        if (!prop) throw plat::CMemoryException();
        // The local pointer owns the part until it is completely read, so a failed read frees it
        // and never attaches it.
        if (!zlReadPropZil(file, *prop, version)) return 0;
        m_pProp = std::move(prop);
    }
    if (opt & OPT_PPP) {
        auto tbl = std::unique_ptr<CZlPppTbl>(new (std::nothrow) CZlPppTbl());
        if (!tbl) throw plat::CMemoryException();
        if (!tbl->ckRead(file)) return 0;
        m_pPppTbl = std::move(tbl);
    }
    return 1;
}

// ---------------------------------------------------------------- single records

void CZlEnt::ckSaveZil(plat::CFile* file, int version) {
    // Blocks go as they are, angle and identifiers included.
    CZlBlkImage image;
    // The type byte goes ahead of the header because s_ckLoadZil must create the right class
    // before it can read the rest.
    writeU8(file, uint8_t(ckType()));
    ckWriteZil(file, version);
}

CZlEnt* CZlEnt::s_ckLoadZil(plat::CFile* file, CZilDocBase*, CZlEntGrp* grp) {
    // An OLE entity reaches its document through the group it is made for.
    BYTE type;
    if (!readU8(file, type)) return nullptr;
    CZlBlkImage image;
    CZlEnt* ent = ckCreate(type, grp);
    if (!ent) return nullptr;
    int ok = 0;
    try {
        // Loading assumes the revision 20 layout, so ckSaveZil must have been called with a
        // version that writes the same one.
        ok = ent->ckReadZil(file, 20);
    } catch (const plat::CMemoryException&) {
        // Running out of memory is treated like a short record, so the half-read entity is still
        // deleted below and the caller gets null.
        ok = 0;
    }
    if (!ok) {
        ent->ckDel();
        return nullptr;
    }
    zlppp::dropBadParamPnts(ent);
    return ent;
}
