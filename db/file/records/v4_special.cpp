// Oldest-layout records (revisions 1 to 3) of symbols, file references, parametric lengths
// and radii, and parts lists.

#include "db/core/ent_grp.h"
#include "db/file/records/v4_io.h"
#include "db/geom/sub_grp.h"
#include "db/special/param_ent.h"
#include "db/special/plist.h"
#include "db/special/ref_ent.h"
#include "db/special/symb.h"

#include <numbers>
#include <vector>

using namespace zlrec;

namespace {

// Each writer sets the option byte, has the CZlEnt base write the common head, then appends groups
// of points, numbers and bytes in a fixed order, mostly behind a u16 count. The readers walk the
// same order, so a field moved on one side must move on the other. Values are gathered in locals
// and assigned near the end; 0 reports failure, 1 success. The parts list leaves its body to
// helpers of its own class. Type code and length are framed by the section writer that calls
// ckWrite.
constexpr BYTE kV4OptSymb = 0x3C;
// 0x3C with the outline bit 0x40 added; ckRead tests that bit to learn whether an outline follows
// the name.
constexpr BYTE kV4OptSymbOutline = 0x7C;
constexpr BYTE kV4OptOutline = 0x40;
constexpr BYTE kV4OptRef = 0x3C;
// Decimal 60 is 0x3C, the same bits as the other classes here.
constexpr BYTE kV4OptParam = 60;
constexpr BYTE kV4OptPlist = 0x3C;
constexpr int kTypeSymbV4 = 27;
constexpr int kTypeParamrV4 = 45;

// Only OPT_PROP and OPT_PPP survive from the current option byte; the other bits come from cls.
// The qualified call is needed because a plain ckWrite would dispatch back to the class's own
// writer and recurse.
void writeHeadSpecial(CZlEnt& e, plat::CFile* file, BYTE cls) {
    e.m_byOpt = BYTE((e.m_byOpt & (CZlEnt::OPT_PROP | CZlEnt::OPT_PPP)) | cls);
    e.CZlEnt::ckWrite(file);
}

// The file-name part of a stored name: no folder, no extension.
QString v4BareFileName(const QString& name) {
    // A missing separator gives -1, so mid(0) then keeps the whole name. "a\b/bolt.v2.dat" becomes
    // "bolt.v2".
    const qsizetype slash = std::max(name.lastIndexOf(u'\\'), name.lastIndexOf(u'/'));
    QString base = name.mid(slash + 1);
    const qsizetype dot = base.lastIndexOf(u'.');
    // Greater than 0, not 0 or more: a name such as ".abc" stays whole instead of becoming empty.
    if (dot > 0) base.truncate(dot);
    return base;
}

} // namespace

// ---------------------------------------------------------------- symbol

void CZlSymb::ckWrite(plat::CFile* file) {
    // Decided once, because the option bit and the trailing loop must agree.
    const bool outline = m_border.hasPieces();
    writeHeadSpecial(*this, file, outline ? kV4OptSymbOutline : kV4OptSymb);
    writeU16(file, 1);
    zlv4::writePt(file, m_vtIns);
    writeU16(file, 2);
    writeF64(file, m_dAngle);
    writeF64(file, m_dScale);
    writeU16(file, 1);
    writeU32(file, uint32_t(m_strName.size() + 1));
    zlv4::writeStr(file, m_strName);
    if (outline) m_border.ckWriteLoopZorp(file, 1);
}

int CZlSymb::ckRead(plat::CFile* file) {
    tagDVT2D ins;
    double angle, scale;
    uint32_t nameLen;
    QString name;
    if (!CZlEnt::ckRead(file) || !zlv4::skipCount(file) || !zlv4::readPt(file, ins) || !zlv4::skipCount(file) || !zlv4::readVal(file, angle) ||
        !zlv4::readVal(file, scale) || !zlv4::skipCount(file) || !readU32(file, nameLen) || !zlv4::readStr(file, name))
        return 0;
    // Done whether or not an outline follows, as the read below is skipped when the bit is clear.
    // If that read fails, zlv4::readRecord deletes the entity.
    m_border._ckInit_CTvLoop();
    if ((m_byOpt & kV4OptOutline) && !m_border.theSubGrp().ckRead(file, kTypeSymbV4)) return 0;
    m_vtIns = ins;
    m_dAngle = angle;
    m_dScale = scale;
    m_strName = v4BareFileName(name);
    coInvalidate();
    return 1;
}

// ---------------------------------------------------------------- file references

void CZlRefEnt::ckWrite(plat::CFile* file) {
    writeHeadSpecial(*this, file, kV4OptRef);
    // The insertion point and four frame points; ckRead passes them on in this order as pts[0] to
    // pts[4].
    writeU16(file, 5);
    for (const tagDVT2D& p : {m_vtIns, m_vtFrame[0], m_vtFrame[1], m_vtFrame[2], m_vtFrame[3]})
        zlv4::writePt(file, p);
    writeU16(file, 2);
    writeF64(file, m_dAngle);
    writeF64(file, m_dScale);
    const QString path = theZlPathRef();
    writeU16(file, 1);
    writeU32(file, uint32_t(path.size() + 1));
    zlv4::writeStr(file, path);
}

int CZlRefEnt::ckRead(plat::CFile* file) {
    tagDVT2D pts[5];
    double angle, scale;
    uint32_t pathLen;
    QString path;
    if (!CZlEnt::ckRead(file) || !zlv4::skipCount(file)) return 0;
    for (tagDVT2D& p : pts)
        if (!zlv4::readPt(file, p)) return 0;
    if (!zlv4::skipCount(file) || !zlv4::readVal(file, angle) || !zlv4::readVal(file, scale) || !zlv4::skipCount(file) ||
        !readU32(file, pathLen) || !zlv4::readStr(file, path))
        return 0;
    // Reached only after the complete record was read, so a short file never hands over partial
    // values.
    takeReadRecord(pts, angle, scale, path);
    return 1;
}

// ---------------------------------------------------------------- parametric length and radius

void CZlParamEnt::ckWrite(plat::CFile* file) {
    constexpr int rev = zlv4::kFieldRevision;
    int n = 0;
    const tagDVT2D* p = ckPts(&n);
    int regPts = 0;
    // The same ckIsWritten filter must guard the point loop below, or the total would not match
    // the points.
    for (int i = 0; i < m_regTbl.ckGetCn(); ++i)
        if (m_regTbl.ckIsWritten(i, rev)) regPts += m_regTbl.ckGetReg(i)->ckGetCn();
    const int regs = m_regTbl.ckGetcnTbl(rev);
    // The extra 1 is the font direction. With 2 feature points and regions of 4 and 5 points the
    // total is 12. The check comes before the first write, so nothing of the body is out when it
    // throws.
    if (regPts + n + 1 > 0xFFFF) throw plat::CFileException(plat::CFileException::genericException);
    writeHeadSpecial(*this, file, kV4OptParam);
    writeU16(file, uint16_t(regPts + n + 1));
    zlv4::writeFontDir(file, m_strAttr.m_font);
    for (int i = 0; i < n; ++i)
        zlv4::writePt(file, p[i]);
    for (int i = 0; i < m_regTbl.ckGetCn(); ++i) {
        if (!m_regTbl.ckIsWritten(i, rev)) continue;
        const _CZlParamReg& r = *m_regTbl.ckGetReg(i);
        for (int k = 0; k < r.ckGetCn(); ++k)
            zlv4::writePt(file, r.ckPts()[k]);
    }
    writeU16(file, 7);
    zlv4::writeFontVals(file, m_strAttr.m_font);
    // Odd region counts round up: 3 regions give 2 + 3 = 5, and 4 regions also give 5.
    writeU16(file, uint16_t((regs + 1) / 2 + 3));
    zlv4::writeFontBytes(file, m_strAttr.m_font);
    writeU32(file, uint32_t(m_nParam));
    writeU16(file, m_wKind);
    m_regTbl._ckWriteCns(file, rev);
    zlv4::writeStr(file, m_strAttr.m_str);
}

int CZlParamEnt::ckRead(plat::CFile* file) {
    if (!CZlEnt::ckRead(file)) return 0;
    int n = 0;
    tagDVT2D* own = ckPts(&n);
    CZlStrAttr text = m_strAttr;
    uint16_t total;
    // The total must cover the feature points and the font direction, and at 16 bytes each must
    // fit in the rest of the file before the vector is sized from it.
    if (!readU16(file, total) || total < n + 1 || uint64_t(total) * 16 > bytesLeft(file) ||
        !zlv4::readFontDir(file, text.m_font))
        return 0;
    std::vector<tagDVT2D> pts(size_t(total - 1));
    for (tagDVT2D& q : pts)
        if (!zlv4::readPt(file, q)) return 0;
    uint32_t number;
    uint16_t kind;
    std::vector<USHORT> counts;
    if (!zlv4::skipCount(file) || !zlv4::readFontVals(file, text.m_font) || !zlv4::skipCount(file) || !zlv4::readFontBytes(file, text.m_font) ||
        !readU32(file, number) || !readU16(file, kind) || !m_regTbl._ckReadCns(file, counts) ||
        !zlv4::readStr(file, text.m_str))
        return 0;
    // The region points are those after the feature points, distributed by the counts.
    uint64_t regPts = 0;
    for (USHORT c : counts)
        regPts += c;
    // A total of 12 with 2 feature points leaves 9 region points, so counts of 4 and 5 pass and
    // any other sum fails the record.
    if (regPts != pts.size() - size_t(n)) return 0;
    CZlParamRegTbl regs;
    // Built in a local table, so the entity's regions stay as they were if this throws.
    if (!regs._ckSetTbl(int(counts.size()), counts.data(), pts.data() + n)) throw plat::CMemoryException();
    for (int i = 0; i < n; ++i)
        own[i] = pts[size_t(i)];
    text.m_font.m_dSlant = std::numbers::pi / 2; // upright
    // For type 45, kinds 0 to 3 become 4 to 7, for example 2 becomes 6. Kinds from 4 up are kept,
    // so a converted kind is not shifted again when written and reread.
    if (ckType() == kTypeParamrV4 && kind < 4) kind = uint16_t(kind + 4);
    m_nParam = int32_t(number);
    m_wKind = kind;
    m_regTbl.m_regs.swap(regs.m_regs);
    m_strAttr = text;
    coInvalidate();
    return 1;
}

// ---------------------------------------------------------------- parts list

void CZlPlist::ckWrite(plat::CFile* file) {
    writeHeadSpecial(*this, file, kV4OptPlist);
    _ckWriteOldBody(file);
}

// The body is read only if the base head was read, since it starts where the head ends.
int CZlPlist::ckRead(plat::CFile* file) {
    return CZlEnt::ckRead(file) && _ckReadOldBody(file) ? 1 : 0;
}
