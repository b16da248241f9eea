/*
 * Fills, compares, copies and stores the attribute record of an entity: flags, id, two colours
 * with their pens, construction-line colour, line type, group and layer. Loading takes the values
 * from the database's defaults and current layer, and saving goes the other way. Comparing and
 * copying under a map touch only the fields checked there. In files the record takes 26 bytes with
 * full colours or 16 bytes with one-byte colour codes, and reading replaces pens, line types and
 * colour indices that are out of range.
 */
#include "db/core/ent_attr.h"

#include "db/core/base.h"
#include "db/core/def.h"
#include "db/core/ent_attr_map.h"
#include "db/draw/draw_attr.h"
#include "db/geom/mvar.h"
#include "platform/file.h"

namespace {

// The eight fixed construction-line colours (codes 17-24).
constexpr COLORREF kColorsC[8] = {0x0000BF, 0x00BF00, 0x00BFBF, 0xBF0000, 0xBF00BF, 0xBFBF00, 0xC0C0C0, 0x555555};

// Highest palette index, pen number and line type that index their tables.
constexpr WORD kMaxColorIndex = 263;
constexpr BYTE kMaxPen = 8;
constexpr BYTE kMaxLType = 16;

// ZLMAP_NA overrules ZLMAP_CHECKED: a byte with both bits set leaves its field out of the
// comparison and the copy.
bool isChecked(BYTE b) { return (b & ZLMAP_CHECKED) && !(b & ZLMAP_NA); }

// A colour takes six bytes, the index in bytes 0-1 and the RGB value in bytes 2-5, so the colours
// at offsets 6 and 12 of the record lie back to back.
void putColor(BYTE* p, const MCOLOR& c) {
    plat::putLE16(p, c.m_wIndex);
    plat::putLE32(p + 2, c.m_dwRgb);
}

MCOLOR getColor(const BYTE* p) {
    MCOLOR c;
    c.m_wIndex = plat::getLE16(p);
    c.m_dwRgb = plat::getLE32(p + 2);
    return c;
}

// A palette index of the older numbering as it is read from a one-byte field.
WORD oldColorIndex(BYTE code) {
    // In this mode the byte already is the index; otherwise iniInIndex translates it. Either
    // result still passes the range check in coReadFrom.
    if (_CKMVar::sm_bV4PiwCnvMode) return code;
    return MCOLOR::iniInIndex(code);
}

// The older numbering's byte of a colour; an index that cannot be reduced is written as 255.
BYTE oldColorByte(const MCOLOR& c) {
    // The result is tested as a signed number before it is narrowed: 300 becomes 255 instead of
    // wrapping to 44, and -1 becomes 255 too.
    const SHORT i = c.Index(1);
    return (i < 0 || i > 255) ? BYTE(255) : BYTE(i);
}

} // namespace

// The flag of a new entity: mode 0 a figure, 1 a construction line, else as the defaults say.
static WORD defaultFlag(CZlDef* def, USHORT mode) {
    if (mode == 0) return 0;
    if (mode == 1) return _CZlEntAttr::CLINE;
    // Only the low two bits count: 6 & 3 is 2 and gives a construction line, 5 & 3 is 1 and gives
    // a figure.
    return (def->ckGetDefRCmode() & 3) == 2 ? _CZlEntAttr::CLINE : 0;
}

COLORREF _CZlEntAttr::rgbColorC() const { return kColorsC[iColorC()]; }

void _CZlEntAttr::ckLoadDefAttr(CZlBase* base, USHORT mode) {
    CZlDef* def = base ? base->thisDef() : nullptr;
    if (!def) return;
    // The whole flag word is replaced, so bits such as BLANKED or SELBACKUP from earlier use of
    // the record are cleared as well.
    m_wFlag = defaultFlag(def, mode);
    m_dwID = 0;
    m_mcColor1 = m_mcColor2 = def->ckGetDefColor();
    m_byColorC = def->ckGetDefColorC();
    m_byLType = def->ckGetDefLType();
    m_byPen1 = m_byPen2 = def->ckGetDefPen();
    m_wGroup = 0;
    m_wLayer = WORD(base->ckGetCurLayer());
}

void _CZlEntAttr::_ckLoadDefPointerAttr(CZlBase* base, USHORT mode) {
    CZlDef* def = base ? base->thisDef() : nullptr;
    if (!def) return;
    m_wFlag = defaultFlag(def, mode);
    m_dwID = 0;
    // Part 1 of the record is the text and part 2 the pointer. A default-constructed ZlDefPointer
    // gives colour 1 and pen 1 for the text, colour 2 and pen 2 for the pointer.
    const ZlDefPointer* p = def->ckGetDefPointer();
    m_mcColor1 = p->m_mcColorTx; // text part
    m_byPen1 = p->m_byPenTx;
    m_mcColor2 = p->m_mcColorPtr; // pointer part
    m_byPen2 = p->m_byPenPtr;
    m_byColorC = def->ckGetDefColorC();
    m_byLType = 0;
    m_wGroup = 0;
    m_wLayer = WORD(base->ckGetCurLayer());
}

void _CZlEntAttr::ckSaveDefAttr(CZlBase* base) const {
    CZlDef* def = base ? base->thisDef() : nullptr;
    if (!def) return;
    // Writes the values that defaultFlag tells apart: 2 brings CLINE back on the next load by
    // default, 1 does not.
    def->ckSetDefRCMode((m_wFlag & CLINE) ? 2 : 1);
    // The defaults hold one colour and one pen, taken from part 1. A record with colours 3 and 5
    // saves 3, which ckLoadDefAttr then puts in both parts.
    def->ckSetDefColor(m_mcColor1);
    def->ckSetDefColorC(m_byColorC);
    def->ckSetDefLType(m_byLType);
    def->ckSetDefPen(m_byPen1);
    // Only the low byte of the layer is used: 0x0102 selects layer 2.
    base->ckSetCurLayer(m_wLayer & 0xFF);
}

int _CZlEntAttr::ckIsClone(const _CZlEntAttr& o) const {
    // Flag bits outside this mask, such as BLANKED and SELBACKUP, do not count, and neither does
    // m_dwID, so entities with different ids can be clones.
    constexpr WORD mask = CLINE | MARKUP | POPIN;
    return ((m_wFlag & mask) == (o.m_wFlag & mask) && m_mcColor1 == o.m_mcColor1 && m_mcColor2 == o.m_mcColor2 &&
            m_byColorC == o.m_byColorC && m_byLType == o.m_byLType && m_byPen1 == o.m_byPen1 &&
            m_byPen2 == o.m_byPen2 && m_wGroup == o.m_wGroup && m_wLayer == o.m_wLayer)
               ? 1
               : 0;
}

int _CZlEntAttr::ckIsSame_CZlEntAttr(const _CZlEntAttr& o, const _CZlEntAttrMAP& map) const {
    using M = _CZlEntAttrMAP;
    // An unchecked field cannot cause a mismatch, so a map with nothing checked gives 1. The
    // SELBACKUP and BLANKED entries are not consulted here, although ckChx_CZlEntAttr copies by
    // them.
    const BYTE* b = map.m_by;
    if (isChecked(b[M::CLINE]) && (m_wFlag & CLINE) != (o.m_wFlag & CLINE)) return 0;
    if (isChecked(b[M::COLOR1]) && m_mcColor1 != o.m_mcColor1) return 0;
    if (isChecked(b[M::COLOR2]) && m_mcColor2 != o.m_mcColor2) return 0;
    if (isChecked(b[M::COLORC]) && m_byColorC != o.m_byColorC) return 0;
    if (isChecked(b[M::LTYPE]) && m_byLType != o.m_byLType) return 0;
    if (isChecked(b[M::PEN1]) && m_byPen1 != o.m_byPen1) return 0;
    if (isChecked(b[M::PEN2]) && m_byPen2 != o.m_byPen2) return 0;
    if (isChecked(b[M::GROUP]) && m_wGroup != o.m_wGroup) return 0;
    if (isChecked(b[M::LAYER]) && m_wLayer != o.m_wLayer) return 0;
    return 1;
}

void _CZlEntAttr::ckChx_CZlEntAttr(const _CZlEntAttr& src, const _CZlEntAttrMAP& map) {
    using M = _CZlEntAttrMAP;
    const BYTE* b = map.m_by;
    // Clears the bit, then takes it from src, so a bit that is off in src is switched off here
    // too; the other flags stay.
    auto copyBit = [this, &src](WORD bit) { m_wFlag = WORD((m_wFlag & ~bit) | (src.m_wFlag & bit)); };
    if (isChecked(b[M::CLINE])) copyBit(CLINE);
    if (isChecked(b[M::COLOR1])) m_mcColor1 = src.m_mcColor1;
    if (isChecked(b[M::COLOR2])) m_mcColor2 = src.m_mcColor2;
    if (isChecked(b[M::COLORC])) m_byColorC = src.m_byColorC;
    if (isChecked(b[M::LTYPE])) m_byLType = src.m_byLType;
    if (isChecked(b[M::PEN1])) m_byPen1 = src.m_byPen1;
    if (isChecked(b[M::PEN2])) m_byPen2 = src.m_byPen2;
    if (isChecked(b[M::GROUP])) m_wGroup = src.m_wGroup;
    if (isChecked(b[M::LAYER])) m_wLayer = src.m_wLayer;
    if (isChecked(b[M::SELBACKUP])) copyBit(SELBACKUP);
    if (isChecked(b[M::BLANKED])) copyBit(BLANKED);
}

void _CZlEntAttr::coWrite(plat::CFile* file, int version) const {
    BYTE buf[26];
    // BLANKED is dropped from the written copy only; the entity in memory stays blanked.
    const WORD flag = WORD(m_wFlag & ~BLANKED);
    plat::putLE16(buf, flag);
    plat::putLE32(buf + 2, m_dwID);
    if (version > 13) {
        putColor(buf + 6, m_mcColor1);
        putColor(buf + 12, m_mcColor2);
        buf[18] = m_byColorC;
        buf[19] = m_byLType;
        buf[20] = m_byPen1;
        buf[21] = m_byPen2;
        plat::putLE16(buf + 22, m_wGroup);
        plat::putLE16(buf + 24, m_wLayer);
        file->Write(buf, 26);
        return;
    }
    // The 16-byte form has no room for the RGB values, so only a reduced index survives for each
    // colour.
    buf[6] = oldColorByte(m_mcColor1);
    buf[7] = oldColorByte(m_mcColor2);
    buf[8] = m_byColorC;
    buf[9] = m_byLType;
    buf[10] = m_byPen1;
    buf[11] = m_byPen2;
    plat::putLE16(buf + 12, m_wGroup);
    plat::putLE16(buf + 14, m_wLayer);
    file->Write(buf, 16);
}

int _CZlEntAttr::coRead(plat::CFile* file, int version) {
    BYTE buf[26];
    // coSize must agree with the version split in coWrite, and buf must hold the larger form. A
    // short read returns before the record is changed.
    const UINT size = UINT(coSize(version));
    if (file->Read(buf, size) != size) return 0;
    coReadFrom(buf, version);
    return 1;
}

void _CZlEntAttr::coReadFrom(const BYTE* buf, int version) {
    const UINT size = UINT(coSize(version));
    // Decoding goes into a fresh record that replaces this one at the end, so no old values remain
    // in fields the buffer does not carry.
    _CZlEntAttr a;
    a.m_wFlag = plat::getLE16(buf);
    a.m_dwID = plat::getLE32(buf + 2);
    if (size == 26) {
        a.m_mcColor1 = getColor(buf + 6);
        a.m_mcColor2 = getColor(buf + 12);
        a.m_byColorC = buf[18];
        a.m_byLType = buf[19];
        a.m_byPen1 = buf[20];
        a.m_byPen2 = buf[21];
        a.m_wGroup = plat::getLE16(buf + 22);
        a.m_wLayer = plat::getLE16(buf + 24);
    } else {
        a.m_mcColor1.setIndex(oldColorIndex(buf[6]));
        a.m_mcColor2.setIndex(oldColorIndex(buf[7]));
        a.m_byColorC = buf[8];
        a.m_byLType = buf[9];
        a.m_byPen1 = buf[10];
        a.m_byPen2 = buf[11];
        a.m_wGroup = plat::getLE16(buf + 12);
        a.m_wLayer = plat::getLE16(buf + 14);
    }
    // Files never hold a blanked entity: a set bit would hide the entity for good.
    a.m_wFlag &= WORD(~BLANKED);
    // Values from files never index a table out of its range. Pen 0 is a value of its own
    // (no pen; symbols have it), not a damaged one.
    if (a.m_byPen1 > kMaxPen) a.m_byPen1 = 1;
    // The limit itself is valid: pen 8 stays, while pen 9 becomes 1.
    if (a.m_byPen2 > kMaxPen) a.m_byPen2 = 1;
    if (a.m_byLType > kMaxLType) a.m_byLType = 1;
    // Only the index is replaced, 264 or more becoming 1; the RGB value read with it is kept.
    if (a.m_mcColor1.m_wIndex > kMaxColorIndex) a.m_mcColor1.m_wIndex = 1;
    if (a.m_mcColor2.m_wIndex > kMaxColorIndex) a.m_mcColor2.m_wIndex = 1;
    *this = a;
}

COLORREF _CZlEntAttr::rgbColor1(int printing) const {
    return zldraw::rgbColor1(*this, printing);
}

COLORREF _CZlEntAttr::rgbColor2(int printing) const {
    return zldraw::rgbColor2(*this, printing);
}

int _CZlEntAttr::ckIsDashLType() const {
    return zldraw::ckIsDashLType(*this);
}
