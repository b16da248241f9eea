// Records of the OLE object entity. The item's bytes are kept as read and written back
// unchanged; an item read in one stored form is saved in the other without its object.

#include "db/core/cntr_item.h"
#include "db/file/records/rec_io.h"
#include "db/special/ole_ent.h"

#include <algorithm>
#include <cmath>
#include <memory>

using namespace zlrec;

namespace {

// Class bits of the record flag byte.
constexpr BYTE kOptOleEnt = 0x1C;

bool finiteOle(double v) { return std::isfinite(v); }

} // namespace

// ---------------------------------------------------------------- older layout

void CZlOleEnt::ckWrite(plat::CFile* file) {
    // The class bits are replaced while OPT_PROP and OPT_PPP survive; this comes first so that the
    // flag byte is settled before the common record is written.
    m_byOpt = BYTE((m_byOpt & (OPT_PROP | OPT_PPP)) | kOptOleEnt);
    CZlEnt::ckWrite(file);
    _ckWriteOle1(file);
}

int CZlOleEnt::ckRead(plat::CFile* file) {
    if (!CZlEnt::ckRead(file)) return 0;
    return _ckReadOle1(file);
}

void CZlOleEnt::_ckWriteOle1(plat::CFile* file) {
    // The words 1, 2 and 2 are markers before the origin, the size and the final zero and flag,
    // and _ckReadOle1 depends on the same order and widths. The flag goes out as it is here, while
    // the archive variant adds one.
    writeU16(file, 1);
    writeF64(file, m_vtOrg.x);
    writeF64(file, m_vtOrg.y);
    writeU16(file, 2);
    writeF64(file, m_dWidth);
    writeF64(file, m_dHeight);
    writeU16(file, 2);
    writeU32(file, 0);
    writeU32(file, uint32_t(m_iOnTop));
    plat::CArchive ar(file, plat::CArchive::store);
    // This layout has no form for an absent item, so the write ends in an exception, whereas
    // writeCurrent stores an empty one.
    if (!m_pItem) throw plat::CArchiveException(plat::CArchiveException::genericException);
    m_pItem->SerializeToOLE1(ar);
    ar.Close();
}

int CZlOleEnt::_ckReadOle1(plat::CFile* file) {
    uint16_t mark = 0;
    uint32_t zero = 0, flag = 0;
    tagDVT2D org;
    double w = 0.0, h = 0.0;
    // The markers and the zero word are read only to step over them. A short read answers 0 before
    // the placement changes.
    if (!readU16(file, mark) || !readF64(file, org.x) || !readF64(file, org.y) || !readU16(file, mark) ||
        !readF64(file, w) || !readF64(file, h) || !readU16(file, mark) || !readU32(file, zero) ||
        !readU32(file, flag))
        return 0;
    // Only the low four bits of the flag count, so a stored 0x11 gives 1.
    return takeRecord(file, org, w, h, int32_t(flag & 0xF), m_pDoc, true);
}

int CZlOleEnt::takeRecord(plat::CFile* file, const tagDVT2D& org, double w, double h, int32_t onTop,
                          CZilDocBase* doc, bool ole1) {
    // Tested before anything is assigned: std::clamp lets a NaN through, and its conversion to
    // LONG below would be undefined.
    if (!finiteOle(org.x) || !finiteOle(org.y) || !finiteOle(w) || !finiteOle(h)) return 0;
    m_iOnTop = onTop;
    ckSetPlace(org, w, h);
    // Millimetres become hundredths, so a width of 12.5 gives 1250. The clamp keeps the product
    // within 2e9, below the 32-bit limit of 2147483647.
    m_szExtent = CSize(LONG(100.0 * std::clamp(w, -2e7, 2e7)), LONG(100.0 * std::clamp(h, -2e7, 2e7)));
    try {
        // The smart pointer owns the new item until it has been read completely, so an exception
        // deletes it and the entity keeps its previous item, though placement, flag and extent are
        // already the new ones.
        auto item = std::make_unique<CZilCntrItem>(doc);
        plat::CArchive ar(file, plat::CArchive::load);
        if (ole1)
            item->SerializeToOLE1(ar);
        else
            item->Serialize(ar);
        // Flushing a loading archive moves the file back over bytes it buffered but did not use,
        // so the next record starts at the right position.
        ar.Flush();
        ckSetCntrItem(item.release());
    } catch (const plat::CException&) {
        return 0;
    }
    return 1;
}

void CZlOleEnt::ckWrite(plat::CArchive& ar) {
    // Buffered bytes must reach the file first, because the common record goes to the file
    // directly and would otherwise land ahead of them.
    ar.Flush();
    m_byOpt = BYTE((m_byOpt & (OPT_PROP | OPT_PPP)) | kOptOleEnt);
    CZlEnt::ckWrite(ar.GetFile());
    ar << uint16_t(1) << m_vtOrg.x << m_vtOrg.y << uint16_t(2) << m_dWidth << m_dHeight << uint16_t(2)
       << uint32_t(0) << uint32_t(m_iOnTop + 1);
    if (!m_pItem) throw plat::CArchiveException(plat::CArchiveException::genericException);
    m_pItem->SerializeToOLE1(ar);
    ar.Flush();
}

int CZlOleEnt::ckRead(plat::CArchive& ar) {
    ar.Flush();
    if (!CZlEnt::ckRead(ar.GetFile())) return 0;
    uint16_t mark = 0;
    uint32_t zero = 0, flag = 0;
    tagDVT2D org;
    double w = 0.0, h = 0.0;
    try {
        ar >> mark >> org.x >> org.y >> mark >> w >> h >> mark >> zero >> flag;
        // takeRecord opens its own archive on the same file, so this one must first give back what
        // it read ahead.
        ar.Flush();
    } catch (const plat::CException&) {
        return 0;
    }
    // The flag is stored plus one; the item has no document.
    return takeRecord(ar.GetFile(), org, w, h, int32_t(flag & 0xF) - 1, nullptr, true);
}

// ---------------------------------------------------------------- current layout

void CZlOleEnt::writeCurrent(plat::CFile* file) {
    writeF64(file, m_vtOrg.x);
    writeF64(file, m_vtOrg.y);
    writeF64(file, m_dWidth);
    writeF64(file, m_dHeight);
    // Unlike the older layout, the flag is stored without the added one and read back without a
    // mask.
    writeU32(file, uint32_t(m_iOnTop));
    plat::CArchive ar(file, plat::CArchive::store);
    // An entity without an item writes the form of an item without an object.
    CZilCntrItem empty;
    (m_pItem ? m_pItem : &empty)->Serialize(ar);
    ar.Close();
}

int CZlOleEnt::readCurrent(plat::CFile* file, bool withDocument) {
    tagDVT2D org;
    double w = 0.0, h = 0.0;
    uint32_t flag = 0;
    if (!readF64(file, org.x) || !readF64(file, org.y) || !readF64(file, w) || !readF64(file, h) ||
        !readU32(file, flag))
        return 0;
    return takeRecord(file, org, w, h, int32_t(flag), withDocument ? m_pDoc : nullptr, false);
}

void CZlOleEnt::ckWriteZil(plat::CFile* file, int version) {
    _ckWriteZilHead(file, version, kOptOleEnt);
    writeCurrent(file);
}

int CZlOleEnt::ckReadZil(plat::CFile* file, int version) {
    if (!CZlEnt::ckReadZil(file, version)) return 0;
    return readCurrent(file, true);
}

void CZlOleEnt::ckWriteZil(plat::CArchive& ar, int version) {
    // An item without an object writes the same explicit empty form as the file variant, so
    // the reader always finds the fields it reads.
    ar.Flush();
    _ckWriteZilHead(ar.GetFile(), version, kOptOleEnt);
    writeCurrent(ar.GetFile());
}

int CZlOleEnt::ckReadZil(plat::CArchive& ar, int version) {
    ar.Flush();
    if (!CZlEnt::ckReadZil(ar.GetFile(), version)) return 0;
    return readCurrent(ar.GetFile(), false);
}
