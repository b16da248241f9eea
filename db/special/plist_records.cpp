// Parts-list records: the current record (revisions 4 and later), the body of the oldest
// layout and the undo form. Every read is checked and the table is changed only when the
// whole record arrived.

#include "db/special/plist.h"

#include "db/core/str_field.h"
#include "db/file/records/rec_io.h"

#include <cmath>
#include <memory>

namespace {

using namespace zlrec;

// The two flags differ by 32 alone, which is the 0x20 that ckReadZil tests in m_byOpt before it
// reads a text.
constexpr BYTE kPlistRecFlag = 28;
constexpr BYTE kPlistRecFlagText = 60; // bit 5: a text follows
constexpr int kPlistTableTail = 48;    // the table record from the title row height on
constexpr int kPlistOldRevision = 1;   // the string form of the oldest layout

// Sizes kept within what can be measured and drawn; not a number becomes 0.
double plistSize(double v) {
    // The test has to come before the clamp: std::clamp hands a NaN back unchanged, and an
    // infinity would become the largest size instead of 0. Negative sizes are kept, down to
    // -kMaxSize.
    if (!std::isfinite(v)) return 0.0;
    return std::clamp(v, -_CZlFont::kMaxSize, _CZlFont::kMaxSize);
}

// The origin is left to the caller, so that the current record can put it in front and the undo
// form can go without it. The order of the fields must stay that of readPlistTail64.
void writePlistTail64(plat::CFile* f, const tagZlPLIST& t) {
    writeF64(f, t.m_dTitleH);
    writeF64(f, t.m_dPitch);
    writeU16(f, t.m_wRows);
    writeU16(f, t.m_wCols);
    for (BYTE b : {t.m_byPlace, t.m_byTitleBottom, t.m_byDisp, t.m_byExSw, t.m_byValPen, t.m_byFrameLType})
        writeU8(f, b);
    // The colour form is fixed at 20 and does not follow the file's revision, so revisions 14 and
    // later and the undo form share one layout. The reader must pass the same number.
    ohWriteColor(f, t.m_mcVal, 20);
    writeU8(f, t.m_byRulePen);
    writeU8(f, t.m_byRuleLType);
    ohWriteColor(f, t.m_mcRule, 20);
    writeU8(f, t.m_byBoundPen);
    writeU8(f, t.m_byBoundLType);
    ohWriteColor(f, t.m_mcBound, 20);
}

// Reads the 23 bytes that both tail forms begin with, from the title height to the display byte.
// Both sizes are limited here, so neither tail reader has to do it again.
bool readPlistHeights(plat::CFile* f, tagZlPLIST& t) {
    if (!readF64(f, t.m_dTitleH) || !readF64(f, t.m_dPitch)) return false;
    t.m_dTitleH = plistSize(t.m_dTitleH);
    t.m_dPitch = plistSize(t.m_dPitch);
    return readU16(f, t.m_wRows) && readU16(f, t.m_wCols) && readU8(f, t.m_byPlace) && readU8(f, t.m_byTitleBottom) &&
           readU8(f, t.m_byDisp);
}

// The chain reads in file order and stops at the first short read, which can leave t half filled.
// Callers therefore pass a local table and take it over only on success.
bool readPlistTail64(plat::CFile* f, tagZlPLIST& t) {
    return readPlistHeights(f, t) && readU8(f, t.m_byExSw) && readU8(f, t.m_byValPen) && readU8(f, t.m_byFrameLType) &&
           ohReadColor(f, t.m_mcVal, 20) && readU8(f, t.m_byRulePen) && readU8(f, t.m_byRuleLType) &&
           ohReadColor(f, t.m_mcRule, 20) && readU8(f, t.m_byBoundPen) && readU8(f, t.m_byBoundLType) &&
           ohReadColor(f, t.m_mcBound, 20);
}

// The 56-byte form of revisions 4 to 13: colours as one palette byte, gaps of zeros.
void writePlistTail56(plat::CFile* f, const tagZlPLIST& t) {
    writeF64(f, t.m_dTitleH);
    writeF64(f, t.m_dPitch);
    writeU16(f, t.m_wRows);
    writeU16(f, t.m_wCols);
    // m_byExSw has no place in this form: a zero stands where the 64-byte form keeps it, so its
    // value does not survive a save in these revisions.
    for (BYTE b : {t.m_byPlace, t.m_byTitleBottom, t.m_byDisp, BYTE(0), t.m_byValPen})
        writeU8(f, b);
    // The colour comes before the line type here, while the 64-byte form writes the line type
    // first. The same holds for the rule and the bound.
    ohWriteColor(f, t.m_mcVal, 13);
    writeU8(f, t.m_byFrameLType);
    writeU8(f, 0);
    writeU8(f, t.m_byRulePen);
    ohWriteColor(f, t.m_mcRule, 13);
    writeU8(f, t.m_byRuleLType);
    writeU8(f, 0);
    writeU8(f, t.m_byBoundPen);
    ohWriteColor(f, t.m_mcBound, 13);
    writeU8(f, t.m_byBoundLType);
    // The fields and gaps so far take 35 bytes. Five zeros make 40, and the 16 bytes of the origin
    // written before them complete the 56.
    for (int k = 0; k < 5; ++k)
        writeU8(f, 0);
}

bool readPlistTail56(plat::CFile* f, tagZlPLIST& t) {
    BYTE zero[5];
    if (!readPlistHeights(f, t) || !readExact(f, zero, 1)) return false;
    // Set explicitly because t starts as a copy of the present table and would otherwise keep that
    // table's value.
    t.m_byExSw = 0;
    return readU8(f, t.m_byValPen) && ohReadColor(f, t.m_mcVal, 13) && readU8(f, t.m_byFrameLType) &&
           readExact(f, zero, 1) && readU8(f, t.m_byRulePen) && ohReadColor(f, t.m_mcRule, 13) &&
           readU8(f, t.m_byRuleLType) && readExact(f, zero, 1) && readU8(f, t.m_byBoundPen) &&
           ohReadColor(f, t.m_mcBound, 13) && readU8(f, t.m_byBoundLType) && readExact(f, zero, 5);
}

// count columns of 10 bytes each; the count is checked against the bytes left first.
bool readPlistCols(plat::CFile* f, int count, std::vector<tagZlPLISTCOL>& out) {
    // For 3 columns at least 30 bytes must be left. Testing this before the vector is made keeps a
    // damaged count from causing a large allocation, and the 64-bit product cannot overflow.
    if (uint64_t(count) * tagZlPLISTCOL::kImageSize > bytesLeft(f)) return false;
    // Columns are gathered in a local vector and swapped in at the end, so a short read leaves out
    // as it was.
    std::vector<tagZlPLISTCOL> cols(static_cast<size_t>(count));
    for (tagZlPLISTCOL& c : cols) {
        if (!readF64(f, c.m_dWidth) || !readU8(f, c.m_byTitleAlign) || !readU8(f, c.m_byValueAlign)) return false;
        c.m_dWidth = plistSize(c.m_dWidth);
    }
    out.swap(cols);
    return true;
}

void writePlistCols(plat::CFile* f, const std::vector<tagZlPLISTCOL>& cols) {
    for (const tagZlPLISTCOL& c : cols) {
        writeF64(f, c.m_dWidth);
        writeU8(f, c.m_byTitleAlign);
        writeU8(f, c.m_byValueAlign);
    }
}

// The limits are applied only after both fonts were read; on a failure the two fonts may be partly
// filled, so they must be temporaries.
bool readPlistFonts(plat::CFile* f, int version, _CZlFont& title, _CZlFont& value) {
    if (!title.ckReadZil(f, version) || !value.ckReadZil(f, version)) return false;
    title.ckLimitFont();
    value.ckLimitFont();
    return true;
}

// An origin that is not finite makes the whole record fail, unlike a size, which plistSize turns
// into 0: a table can do with a zero size but has no substitute position.
bool readPlistOrigin(plat::CFile* f, tagDVT2D& p) {
    return readF64(f, p.x) && readF64(f, p.y) && std::isfinite(p.x) && std::isfinite(p.y);
}

} // namespace

// ---------------------------------------------------------------- current record

void CZlPlist::ckWriteZil(plat::CFile* file, int version) {
    // The flag has to agree with the condition on the last write below, since it is all that tells
    // the reader whether a text follows.
    _ckWriteZilHead(file, version, m_str.isEmpty() ? kPlistRecFlag : kPlistRecFlagText);
    writeF64(file, m_vtOrg.x);
    writeF64(file, m_vtOrg.y);
    // A copy is written so that the column count can be taken from m_cols, whatever m_wCols holds.
    // The reader takes exactly that many columns, and a wrong count would shift the fonts behind
    // them.
    tagZlPLIST t = *this;
    t.m_wCols = USHORT(m_cols.size());
    if (version >= 14)
        writePlistTail64(file, t);
    else
        writePlistTail56(file, t);
    writePlistCols(file, m_cols);
    m_fontTitle.ckWriteZil(file, version);
    m_fontValue.ckWriteZil(file, version);
    if (!m_str.isEmpty()) muWriteStr(file, m_str, version, 0);
}

int CZlPlist::ckReadZil(plat::CFile* file, int version) {
    if (!CZlEnt::ckReadZil(file, version)) return 0;
    tagZlPLIST t = *this;
    if (!readPlistOrigin(file, t.m_vtOrg)) return 0;
    // The limit of 14 must match the one in ckWriteZil; the two forms differ in length and order,
    // and nothing in the record itself tells them apart.
    if (!(version >= 14 ? readPlistTail64(file, t) : readPlistTail56(file, t))) return 0;
    std::vector<tagZlPLISTCOL> cols;
    if (!readPlistCols(file, t.m_wCols, cols)) return 0;
    _CZlFont title, value;
    if (!readPlistFonts(file, version, title, value)) return 0;
    QString str;
    // Without the flag str stays empty, and _coTakeRead then clears a text the table had before.
    if ((m_byOpt & 0x20) && !muReadStr(file, str, version, 0)) return 0;
    return _coTakeRead(t, cols, title, value, str);
}

// ---------------------------------------------------------------- oldest layout

void CZlPlist::_ckWriteOldBody(plat::CFile* f) const {
    // The body runs in blocks: two points, a counted run of doubles, then counts, bytes and the
    // text. With 3 columns the doubles number 19: 14 for the fonts, 2 heights and 3 widths.
    const int cols = int(m_cols.size());
    writeU16(f, 2);
    // Only the title font's direction is stored; on reading, the value font gets the same one.
    writeF64(f, m_fontTitle.m_vtDir.x);
    writeF64(f, m_fontTitle.m_vtDir.y);
    writeF64(f, m_vtOrg.x);
    writeF64(f, m_vtOrg.y);
    writeU16(f, USHORT(cols + 16));
    for (const _CZlFont* ft : {&m_fontTitle, &m_fontValue})
        for (double v : {ft->m_dHeight, ft->m_dWidth, ft->m_dLinePitch, ft->m_dCharPitch, ft->m_dSlant, ft->m_dRefOffY,
                         ft->m_dRefOffX})
            writeF64(f, v);
    writeF64(f, m_dTitleH);
    writeF64(f, m_dPitch);
    for (const tagZlPLISTCOL& c : m_cols)
        writeF64(f, c.m_dWidth);
    writeU16(f, USHORT(cols + 6));
    writeU16(f, m_wRows);
    writeU16(f, USHORT(cols));
    for (BYTE b : {BYTE(m_fontTitle.m_iFont), m_fontTitle.m_byFlags, BYTE(m_fontValue.m_iFont), m_fontValue.m_byFlags,
                   m_byPlace, m_byTitleBottom, m_byDisp, m_byExSw, m_byValPen})
        writeU8(f, b);
    ohWriteColor(f, m_mcVal, 3);
    for (BYTE b : {m_byFrameLType, BYTE(0), m_byRulePen})
        writeU8(f, b);
    ohWriteColor(f, m_mcRule, 3);
    for (BYTE b : {m_byRuleLType, BYTE(0), m_byBoundPen})
        writeU8(f, b);
    ohWriteColor(f, m_mcBound, 3);
    writeU8(f, m_byBoundLType);
    writeU8(f, 0);
    for (const tagZlPLISTCOL& c : m_cols)
        for (BYTE b : {c.m_byTitleAlign, c.m_byValueAlign, BYTE(0), BYTE(0)})
            writeU8(f, b);
    // Written even when empty, because this layout has no flag for it and the reader expects it
    // every time.
    muWriteStr(f, m_str, kPlistOldRevision, 0);
}

int CZlPlist::_ckReadOldBody(plat::CFile* f) {
    uint16_t nPts = 0, nDbl = 0, nWords = 0, cols = 0;
    tagZlPLIST t = *this;
    _CZlFont title = m_fontTitle, value = m_fontValue;
    tagDVT2D dir;
    if (!readU16(f, nPts) || nPts != 2 || !readF64(f, dir.x) || !readF64(f, dir.y) || !readPlistOrigin(f, t.m_vtOrg))
        return 0;
    // 16 doubles is the least, for a table without columns. The bytes left are tested before the
    // count is used to size the column vector.
    if (!readU16(f, nDbl) || nDbl < 16 || uint64_t(nDbl) * 8 > bytesLeft(f)) return 0;
    for (_CZlFont* ft : {&title, &value})
        for (double* v : {&ft->m_dHeight, &ft->m_dWidth, &ft->m_dLinePitch, &ft->m_dCharPitch, &ft->m_dSlant,
                          &ft->m_dRefOffY, &ft->m_dRefOffX})
            if (!readF64(f, *v)) return 0;
    if (!readF64(f, t.m_dTitleH) || !readF64(f, t.m_dPitch)) return 0;
    std::vector<tagZlPLISTCOL> cs(static_cast<size_t>(nDbl - 16));
    for (tagZlPLISTCOL& c : cs)
        if (!readF64(f, c.m_dWidth)) return 0;
    // The three counts must agree: 19 doubles mean 3 columns, so this count has to be 9 and the
    // column count 3. A mismatch rejects the record.
    if (!readU16(f, nWords) || nWords != nDbl - 16 + 6) return 0;
    if (!readU16(f, t.m_wRows) || !readU16(f, cols) || cols != nDbl - 16) return 0;
    BYTE b[4];
    if (!readExact(f, b, 4)) return 0;
    title.m_iFont = b[0];
    title.m_byOldFont = b[0];
    title.m_byFlags = b[1];
    value.m_iFont = b[2];
    value.m_byOldFont = b[2];
    value.m_byFlags = b[3];
    if (!readU8(f, t.m_byPlace) || !readU8(f, t.m_byTitleBottom) || !readU8(f, t.m_byDisp) || !readU8(f, t.m_byExSw) ||
        !readU8(f, t.m_byValPen) || !ohReadColor(f, t.m_mcVal, 3) || !readU8(f, t.m_byFrameLType) ||
        !readExact(f, b, 1) || !readU8(f, t.m_byRulePen) || !ohReadColor(f, t.m_mcRule, 3) ||
        !readU8(f, t.m_byRuleLType) || !readExact(f, b, 1) || !readU8(f, t.m_byBoundPen) ||
        !ohReadColor(f, t.m_mcBound, 3) || !readU8(f, t.m_byBoundLType) || !readExact(f, b, 1))
        return 0;
    for (tagZlPLISTCOL& c : cs) {
        if (!readExact(f, b, 4)) return 0;
        c.m_byTitleAlign = b[0];
        c.m_byValueAlign = b[1];
        // The widths were read raw with the other doubles and are limited only here; the two
        // heights follow further down.
        c.m_dWidth = plistSize(c.m_dWidth);
    }
    QString str;
    if (!muReadStr(f, str, kPlistOldRevision, 0)) return 0;
    // The direction is made of unit length ((1, 0) when it has none) and is the value font's too.
    const double len = std::hypot(dir.x, dir.y);
    // A direction of (3, 4) has length 5 and becomes (0.6, 0.8). One within a millionth of unit
    // length is kept, so that rounding does not alter it. Components so large that the length
    // overflows also give (1, 0).
    if (!std::isfinite(len) || len == 0.0)
        dir = {1.0, 0.0};
    else if (len < 0.999999 || len > 1.000001)
        dir = {dir.x / len, dir.y / len};
    title.m_vtDir = value.m_vtDir = dir;
    title.ckLimitFont();
    value.ckLimitFont();
    t.m_dTitleH = plistSize(t.m_dTitleH);
    t.m_dPitch = plistSize(t.m_dPitch);
    t.m_wCols = cols;
    return _coTakeRead(t, cs, title, value, str);
}

// The single point where both file readers change the table's body. It cannot report a failure, so
// everything must be read and limited before. The swap leaves the former columns in the caller's
// vector.
int CZlPlist::_coTakeRead(const tagZlPLIST& t, std::vector<tagZlPLISTCOL>& cols, const _CZlFont& title,
                          const _CZlFont& value, const QString& str) {
    static_cast<tagZlPLIST&>(*this) = t;
    m_cols.swap(cols);
    m_fontTitle = title;
    m_fontValue = value;
    m_str = str;
    coInvalidate();
    return 1;
}

// ---------------------------------------------------------------- undo form

int CZlPlist::_ckWriteUndo(plat::CFile* f) {
    // The flag is the one without text even if there is a text: the string is always written at
    // the end by _ohWriteStr, and _ckReadUndo reads it without asking. Both sides use revision 20.
    _ckWriteZilHead(f, 20, kPlistRecFlag);
    tagZlPLIST t = *this;
    t.m_wCols = USHORT(m_cols.size());
    writePlistTail64(f, t);
    writePlistCols(f, m_cols);
    m_fontTitle.ckWriteZil(f, 20);
    m_fontValue.ckWriteZil(f, 20);
    _ohWriteStr(f, m_str);
    return 1;
}

int CZlPlist::_ckReadUndo(plat::CFile* f) {
    // Everything is read into a temporary object, so a short undo record leaves this table
    // untouched.
    std::unique_ptr<CZlPlist, CKObjZilDel> r(new CZlPlist());
    if (!r->CZlEnt::ckReadZil(f, 20)) return 0;
    tagZlPLIST t;
    if (!readPlistTail64(f, t)) return 0;
    if (!readPlistCols(f, t.m_wCols, r->m_cols)) return 0;
    if (!readPlistFonts(f, 20, r->m_fontTitle, r->m_fontValue)) return 0;
    if (!_ohReadStr(f, r->m_str)) return 0;
    // This must come before t is assigned to r, since that assignment and the copy after it carry
    // the origin along.
    t.m_vtOrg = m_vtOrg; // the origin is not part of the undo form
    static_cast<tagZlPLIST&>(*r) = t;
    *this = *r;
    coInvalidate();
    return 1;
}

// Two doubles of origin and the 48-byte tail must add up to the table image; a field added to the
// image without a change here stops the build.
static_assert(sizeof(double) * 2 + kPlistTableTail == tagZlPLIST::kImageSize);
