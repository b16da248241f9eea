// Parts-list entity: construction and copies, cells, geometry and transforms, hit tests,
// traits, defaults and the multi-entity table operations.

#include "db/special/plist.h"

#include "db/core/base.h"
#include "db/core/def.h"
#include "db/core/ent_attr_map.h"
#include "db/core/ent_grp.h"
#include "db/core/env.h"
#include "db/geom/line_cross.h"
#include "db/select/pick_state.h"
#include "db/special/plist_map.h"
#include "db/text/map_merge.h"
#include "db/text/text_measure.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

CZlPlist::CZlPlist() = default;

// The members are listed by hand, so a field added to CZlPlist itself must be added here and in
// operator=, or copies lose it.
CZlPlist::CZlPlist(const CZlPlist& o)
    : CZlEnt(o), tagZlPLIST(o), m_str(o.m_str), m_fontTitle(o.m_fontTitle),
      m_fontValue(o.m_fontValue), m_cols(o.m_cols), m_reg(o.m_reg) {
    std::copy(o.m_vtBox, o.m_vtBox + 4, m_vtBox);
}

CZlPlist& CZlPlist::operator=(const CZlPlist& o) {
    if (this == &o) return *this;
    CZlEnt::operator=(o);
    static_cast<tagZlPLIST&>(*this) = o;
    m_str = o.m_str;
    m_fontTitle = o.m_fontTitle;
    m_fontValue = o.m_fontValue;
    m_cols = o.m_cols;
    m_reg = o.m_reg;
    std::copy(o.m_vtBox, o.m_vtBox + 4, m_vtBox);
    // The box and region copied above are cached geometry, so the flags that say whether they are
    // current come with them.
    m_dwValid = o.m_dwValid;
    return *this;
}

CZlPlist::~CZlPlist() = default;
int CZlPlist::ckType() { return 46; }

// The type code is tested before the cast; null comes back for a null entity, another type, or a
// type 46 object of another class.
CZlPlist* CZlPlist::s_ckAsPlist(CZlEnt* e) { return e && e->ckType() == 46 ? dynamic_cast<CZlPlist*>(e) : nullptr; }

// Falls back to the selected drawing when the group is null or has none, so the result can still
// be null.
CZlBase* CZlPlist::s_baseOf(CZlEntGrp* grp) {
    CZlBase* base = grp ? grp->thisDbBase() : nullptr;
    return base ? base : _kGetSelectCZlBase();
}

double CZlPlist::s_plotScale(CZlBase* base) {
    double s = 1.0;
    if (base) base->ckGetCZlEnv()->ckGetPScale(&s, nullptr);
    return s;
}

// ---------------------------------------------------------------- copies

CKObjZil* CZlPlist::ckDup(CZlEntGrp*) { return _ckDup(1); }

CZlPlist* CZlPlist::_ckDup(int keepText) {
    auto* c = new CZlPlist(*this);
    // The copy gets its own property items and no parameter-point table.
    _ckDupPropParam(c, 1);
    // Only the text goes; the columns and m_wRows stay, so the copy is an empty table of the same
    // size.
    if (!keepText) c->m_str.clear();
    return c;
}

// ---------------------------------------------------------------- columns and cells

const tagZlPLISTCOL* CZlPlist::ckGetCol(int i) const {
    return i >= 0 && i < ckGetColCn() ? &m_cols[size_t(i)] : nullptr;
}
tagZlPLISTCOL* CZlPlist::ckGetCol(int i) { return i >= 0 && i < ckGetColCn() ? &m_cols[size_t(i)] : nullptr; }

// Columns beyond kMaxCols are cut off and m_wCols follows the stored number. The text is not
// adjusted, so cells of dropped columns stay in m_str.
void CZlPlist::ckSetCols(const std::vector<tagZlPLISTCOL>& cols) {
    m_cols = cols;
    if (m_cols.size() > size_t(kMaxCols)) m_cols.resize(size_t(kMaxCols));
    m_wCols = USHORT(m_cols.size());
    coInvalidate();
}

namespace {

// Where the walk to cell (col, row) stopped: the position of the cell's first character when
// found; otherwise the position of the row end or the text end, and the row and column
// reached there.
struct PlistCellPos {
    bool found = false;
    qsizetype pos = 0;
    int row = 0;
    int col = 0;
};

// Walks the text once, counting tabs as columns and \r or \r\n as row ends. In "A\tB\r\nC\tD" the
// cell (1,1) is reached at position 7: the row end at 3 leads to position 5 with column 0, and the
// tab at 6 makes it column 1.
PlistCellPos plistFindCell(QStringView t, int col, int row) {
    PlistCellPos p;
    const qsizetype n = t.size();
    qsizetype i = 0;
    while (p.row < row || p.col < col) {
        if (i >= n) break;
        const char16_t c = t[i].unicode();
        if (c == u'\r') {
            if (p.row == row) break; // the row ends before the column
            ++p.row;
            p.col = 0;
            i += (i + 1 < n && t[i + 1] == u'\n') ? 2 : 1;
        } else if (c == u'\t') {
            ++p.col;
            ++i;
        } else {
            ++i;
        }
    }
    p.pos = i;
    // Also true when the walk stops at the text end exactly on the cell, as after a trailing tab;
    // pos is then the text length.
    p.found = p.row == row && p.col == col;
    return p;
}

qsizetype plistCellEnd(QStringView t, qsizetype i) {
    while (i < t.size() && t[i] != u'\t' && t[i] != u'\r' && t[i] != u'\n')
        ++i;
    return i;
}

} // namespace

int CZlPlist::ckGetCellText(int col, int row, QString& out) const {
    // Cleared before the checks, so out is empty whenever 0 is returned.
    out.clear();
    if (col < 0 || row < 0 || col >= m_wCols || row >= m_wRows || m_str.isEmpty()) return 0;
    const QStringView t(m_str);
    const PlistCellPos p = plistFindCell(t, col, row);
    // An empty cell at the very end of the text counts as missing and gives 0, whereas an empty
    // cell followed by a separator gives 1 and an empty string.
    if (!p.found || p.pos >= t.size()) return 0;
    out = t.mid(p.pos, plistCellEnd(t, p.pos) - p.pos).toString();
    return 1;
}

// Replaces, completes or appends, depending on how far the walk got. The text must hold no tabs or
// line breaks, since they would be read back as cell and row ends. A table whose m_str is empty is
// refused.
int CZlPlist::ckSetCellText(int col, int row, const QString* text) {
    if (!text || col < 0 || row < 0 || col >= m_wCols || row >= m_wRows || m_str.isEmpty()) return 0;
    // The view points into m_str, so the new text is built in next and assigned after the last use
    // of the view.
    const QStringView t(m_str);
    const PlistCellPos p = plistFindCell(t, col, row);
    QString next;
    if (p.found) {
        const qsizetype end = plistCellEnd(t, p.pos);
        next = t.left(p.pos).toString() + *text + t.mid(end).toString();
    } else if (p.row == row) {
        // The row exists with fewer cells: it is completed with tabs up to the column.
        next = t.left(p.pos).toString() + QString(col - p.col, u'\t') + *text + t.mid(p.pos).toString();
    } else {
        // Missing rows: each last row is completed with as many tabs as there are columns. A
        // text that would grow beyond what a record can hold is refused.
        const qint64 grow = qint64(row - p.row) * (m_wCols + 2) + col + text->size();
        // The growth is an upper bound. With 3 columns and the text "A\tB", setting cell (2,2) to
        // "x" gives 2 * 5 + 2 + 1 = 13, while 12 characters are really added.
        if (m_str.size() + grow > kMaxTextLen) return 0;
        next = m_str;
        // The row where the walk ended already has p.col tabs, so only the remainder is added to
        // it; the rows after it start from 0.
        int tabs = p.col;
        for (int r = p.row; r < row; ++r) {
            if (tabs < m_wCols) next += QString(m_wCols - tabs, u'\t');
            next += QStringLiteral("\r\n");
            tabs = 0;
        }
        next += QString(col, u'\t');
        next += *text;
    }
    m_str = next;
    coInvalidate();
    return 1;
}

// out needs room for one value more than there are columns. The values are unscaled left edges
// followed by the total width: widths 20, 30 and 10 give 0, 20, 50 and 60.
void CZlPlist::_ckGetCellXs(double* out) const {
    if (!out) return;
    double x = 0.0;
    out[0] = 0.0;
    for (size_t k = 0; k < m_cols.size(); ++k) {
        x += m_cols[k].m_dWidth;
        out[k + 1] = x;
    }
}

std::vector<double> CZlPlist::_ckGetCellXs() const {
    // One element even without columns, so ckGetCellBox can call back() on the result.
    std::vector<double> xs(m_cols.size() + 1, 0.0);
    _ckGetCellXs(xs.data());
    return xs;
}

// Sets each column to its widest cell plus one font height as spacing. The widths start from 0, so
// a column without any cell in the text ends at 0.
int CZlPlist::ckCalColWidth(CZlBase* db) {
    if (!db) return 0;
    for (tagZlPLISTCOL& c : m_cols)
        c.m_dWidth = 0.0;
    // Measured with copies: the localised font and the width set equal to the height must not
    // reach the table's own fonts.
    _CZlFont fonts[2] = {m_fontTitle, m_fontValue};
    for (_CZlFont& f : fonts) {
        f.ckLocalizeFont(db);
        f.m_dWidth = f.m_dHeight;
    }
    s_ckWalkCells(QStringView(m_str), [&](int row, int col, QStringView cell) {
        // A cell past the last column has no width to raise and is passed over.
        if (col >= ckGetColCn()) return true;
        _CZlFont& f = fonts[row == 0 ? 0 : 1];
        // The cell is a view without a terminator, so it is copied to get a C string; the length
        // passed below counts the terminator.
        const std::u16string buf(reinterpret_cast<const char16_t*>(cell.utf16()), size_t(cell.size()));
        tyTEXTVOL vol;
        db->_ckGetTextVolume(int(buf.size()) + 1, buf.c_str(), &f, &vol, 0, 0);
        // A cell 18 wide in a font 3.5 high asks for 21.5, and a narrower cell later in the column
        // leaves that value alone.
        m_cols[size_t(col)].m_dWidth = std::max(m_cols[size_t(col)].m_dWidth, vol.m_dWidth + f.m_dHeight);
        return true;
    });
    coInvalidate();
    return 1;
}

// A negative col means the full width and a negative vrow the full height, so a whole row or
// column can be asked for, but not both at once. vrow counts rows as they appear from the top,
// which is not the text row when the title is at the bottom.
int CZlPlist::ckGetCellBox(tagDVT2D* out, int col, int vrow, CZlBase* db) const {
    if (!out || (col < 0 && vrow < 0) || col >= ckGetColCn() || vrow >= m_wRows) return 0;
    const double s = s_ckDrawScale(db);
    tagDVT2D c[4];
    coCalCorners(s, c);
    // Positions are measured from corner 0 along the title font's direction and its left-hand
    // normal, so the box turns with the table.
    const tagDVT2D& u = m_fontTitle.m_vtDir;
    const tagDVT2D up{-u.y, u.x};
    const std::vector<double> xs = _ckGetCellXs();
    double x0 = 0.0, x1 = xs.back() * s;
    if (col >= 0) {
        x0 = xs[size_t(col)] * s;
        x1 = xs[size_t(col) + 1] * s;
    }
    // Heights of the visual rows from the top.
    const double H = s * (std::max(int(m_wRows) - 1, 0) * m_dPitch + m_dTitleH);
    double top = H, bottom = 0.0;
    if (vrow >= 0) {
        const int titleRow = m_byTitleBottom ? m_wRows - 1 : 0;
        // With 4 rows, title height 8, pitch 5, scale 1 and the title on top, H is 23. For vrow 2
        // the loop takes off 8 and then 5, giving top 10 and bottom 5.
        double y = H;
        for (int v = 0; v < vrow; ++v)
            y -= s * (v == titleRow ? m_dTitleH : m_dPitch);
        top = y;
        bottom = y - s * (vrow == titleRow ? m_dTitleH : m_dPitch);
    }
    // Order of the corners along the text direction: lower left, lower right, upper right, upper
    // left.
    const double xy[4][2] = {{x0, bottom}, {x1, bottom}, {x1, top}, {x0, top}};
    for (int k = 0; k < 4; ++k)
        out[k] = {c[0].x + xy[k][0] * u.x + xy[k][1] * up.x, c[0].y + xy[k][0] * u.y + xy[k][1] * up.y};
    return 1;
}

// ---------------------------------------------------------------- geometry

void CZlPlist::coCalCorners(double s, tagDVT2D* out) const {
    double w = 0.0;
    for (const tagZlPLISTCOL& c : m_cols)
        w += c.m_dWidth;
    tyTEXTVOL vol;
    vol.m_dWidth = s * w;
    // One row has the title height and the others the pitch; a table with 0 rows still gets the
    // title height. ckGetCellBox uses the same sum for H, and the two must stay equal or the cells
    // drift from the frame.
    vol.m_dHeight = s * (std::max(int(m_wRows) - 1, 0) * m_dPitch + m_dTitleH);
    _kGetTextBox(out, &m_vtOrg, m_fontTitle.m_vtDir.x, m_fontTitle.m_vtDir.y, &vol, m_byPlace);
}

// Recalculates the cached box and region and marks them valid. A null grp takes the scale of the
// selected drawing.
void CZlPlist::ckCalReg2D(CKDReg2D* reg, CZlEntGrp* grp) {
    coCalCorners(s_ckDrawScale(s_baseOf(grp)), m_vtBox);
    // Starts from the first corner and grows over the other three, so for a turned table the
    // region is the upright rectangle around the box.
    CKDReg2D r(m_vtBox[0].x, m_vtBox[0].y, m_vtBox[0].x, m_vtBox[0].y);
    for (int k = 1; k < 4; ++k)
        r.kExpand(m_vtBox[k]);
    m_reg = r;
    if (reg) *reg = r;
    _coValidate();
}

int CZlPlist::ckGetReg2D(CKDReg2D* reg) {
    // Hands out the cached region without checking that it is valid; after a change ckCalReg2D has
    // to run first.
    if (reg) *reg = m_reg;
    return 1;
}

// Four corners and the origin. The count is returned even for a null out, so a caller can ask for
// it first; otherwise out needs room for 5 points.
int CZlPlist::ckGetFeatureVts(tagDVT2D* out) {
    if (out) {
        std::copy(m_vtBox, m_vtBox + 4, out);
        out[4] = m_vtOrg;
    }
    return 5;
}

tagDVT2D* CZlPlist::ckGetPaFeatureVts(int* n, BYTE** kinds, int* flag) {
    if (n) *n = 1;
    if (kinds) *kinds = nullptr;
    if (flag) *flag = 0;
    // Points into the entity itself: a write through it moves the table without invalidating the
    // cached box.
    return &m_vtOrg;
}

int CZlPlist::ckGetDrawExVts(tagDVT2D* out, int* count, BYTE) {
    if (out) {
        std::copy(m_vtBox, m_vtBox + 4, out);
        out[4] = m_vtOrg;
    }
    if (count) *count = 5;
    return 1;
}

void CZlPlist::ckMove(double dx, double dy) {
    m_vtOrg.x += dx;
    m_vtOrg.y += dy;
    coInvalidate();
}

// Moves the origin alone: offset (4,2) from base with f = 3 becomes (12,6). Row heights, widths
// and fonts keep their size; cvAnnScale changes those.
void CZlPlist::ckScale(const tagDVT2D* base, double f, CZlEntGrp*) {
    if (!base) return;
    m_vtOrg = {base->x + (m_vtOrg.x - base->x) * f, base->y + (m_vtOrg.y - base->y) * f};
    coInvalidate();
}

void CZlPlist::ckRotate(const tagDVT2D* base, double sin, double cos, CZlEntGrp*) {
    if (!base) return;
    const double x = m_vtOrg.x - base->x, y = m_vtOrg.y - base->y;
    // Takes the sine and cosine directly: sin 1 and cos 0 turn the offset (2,0) into (0,2).
    m_vtOrg = {base->x + x * cos - y * sin, base->y + x * sin + y * cos};
    // The title font's direction is also the direction of the table in coCalCorners, so without
    // this step only the origin would turn.
    m_fontTitle.ckRotateFont(sin, cos);
    m_fontValue.ckRotateFont(sin, cos);
    coInvalidate();
}

// Mirrors at the horizontal line y. The origin is first moved to the box centre, with the
// placement to match, because the centre maps onto the mirrored centre whatever the former
// placement was: centre height 30 at y = 10 becomes -10.
void CZlPlist::_ckMirror(double y) {
    // The centre is taken from the cached box, which therefore has to be current.
    if (!coIsValid()) ckCalReg2D(nullptr, nullptr);
    const tagDVT2D c{(m_vtBox[0].x + m_vtBox[2].x) / 2, (m_vtBox[0].y + m_vtBox[2].y) / 2};
    m_vtOrg = {c.x, 2.0 * y - c.y};
    m_byPlace = 5;
    m_fontTitle._ckMirror();
    m_fontValue._ckMirror();
    coInvalidate();
}

void CZlPlist::ckMirror(const tagDVT2D* base, double sin, double cos, CZlEntGrp* grp) {
    if (!base) return;
    tagDVT2D c[4];
    // The corners are calculated afresh with the scale of grp's drawing and do not rely on
    // m_vtBox.
    coCalCorners(s_ckDrawScale(s_baseOf(grp)), c);
    m_vtOrg = {(c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2};
    m_byPlace = 5;
    // Turns the axis horizontal, flips there and turns back. For a vertical axis through (0,0),
    // sin 1 and cos 0, the centre (3,4) goes to (4,-3), flips to (4,3) and ends at (-3,4).
    ckRotate(base, -sin, cos, grp);
    m_vtOrg.y = 2.0 * base->y - m_vtOrg.y;
    m_fontTitle._ckMirror();
    m_fontValue._ckMirror();
    ckRotate(base, sin, cos, grp);
    // The last ckRotate left the geometry invalid, so the box and region are rebuilt before
    // returning.
    ckCalReg2D(nullptr, grp);
}

int CZlPlist::ckSelect(const tagDVT2D* pt, int* part, double* dist) {
    if (!pt || !coIsSelPossible()) return 0;
    if (!coIsValid()) ckCalReg2D(nullptr, nullptr);
    // A cheap rejection by the upright region, widened by the pick tolerance, before the box
    // itself is tested.
    if (!m_reg.kIsInSide(*pt, _kGetSelectTolr())) return 0;
    return _kSelectBox(pt, m_vtBox, part, dist);
}

int CZlPlist::ckSelectCross(const tagDVT2D* line) {
    if (!line || !coIsSelPossible()) return 0;
    if (!coIsValid()) ckCalReg2D(nullptr, nullptr);
    return _kGetCrossVtP2LnPoly(nullptr, line, 4, m_vtBox, 1, 1) > 0 ? 1 : 0;
}

// ---------------------------------------------------------------- traits, sizes, colours

void CZlPlist::cvAnnScale(CZlEntGrp*, double factor) {
    _ckMdfAnnScale(factor);
    coInvalidate();
}

// Scales the sizes and leaves the origin alone. It does not invalidate; cvAnnScale does that after
// it, and another caller would have to do the same.
void CZlPlist::_ckMdfAnnScale(double f) {
    m_dTitleH *= f;
    m_dPitch *= f;
    for (tagZlPLISTCOL& c : m_cols)
        c.m_dWidth *= f;
    m_fontTitle.ckAntScale_CZlFont(f);
    m_fontValue.ckAntScale_CZlFont(f);
}

// The order is frame, title, values, rules, bounds. coGetPens uses the same one, so index i names
// one part in both arrays.
int CZlPlist::coGetColors(MCOLOR* out) {
    if (out) {
        out[0] = m_mcColor1;
        out[1] = m_mcColor2;
        out[2] = m_mcVal;
        out[3] = m_mcRule;
        out[4] = m_mcBound;
    }
    return 5;
}

int CZlPlist::coGetPens(BYTE* out) const {
    if (out) {
        out[0] = m_byPen1;
        out[1] = m_byPen2;
        out[2] = m_byValPen;
        out[3] = m_byRulePen;
        out[4] = m_byBoundPen;
    }
    return 5;
}

// Slots 0 and 1 are the ones _ckIsSameEntPart and _ckChxEntPart go through; any other gives null.
_CZlFont* CZlPlist::ckVGet_CZlFont(int which) {
    if (which == 0) return &m_fontTitle;
    if (which == 1) return &m_fontValue;
    return nullptr;
}

// Changes bit 0 alone and keeps the other bits of m_byExSw.
void CZlPlist::ckSetExA_DimzValue(int on) { m_byExSw = on ? BYTE(m_byExSw | 1) : BYTE(m_byExSw & ~1); }

void CZlPlist::ckGet_CZlEntAttrFrameLn(_CZlEntAttr* out) const {
    if (!out) return;
    *out = static_cast<const _CZlEntAttr&>(*this);
    // The first colour and pen already belong to the frame, so the line type is all that differs
    // from the entity's attributes.
    out->m_byLType = m_byFrameLType;
}

namespace {

// The entity attributes of t with one part's colour, pen and line type.
void plistPartAttr(const CZlPlist& t, _CZlEntAttr* out, const MCOLOR& colour, BYTE pen, BYTE ltype) {
    if (!out) return;
    *out = static_cast<const _CZlEntAttr&>(t);
    // Both colour and pen slots are filled, so it does not matter which of the two the drawing
    // code picks for this part.
    out->m_mcColor1 = out->m_mcColor2 = colour;
    out->m_byPen1 = out->m_byPen2 = pen;
    out->m_byLType = ltype;
}

} // namespace

void CZlPlist::ckGet_CZlEntAttrRuleLn(_CZlEntAttr* out) const {
    plistPartAttr(*this, out, m_mcRule, m_byRulePen, m_byRuleLType);
}

void CZlPlist::ckGet_CZlEntAttrBoundLn(_CZlEntAttr* out) const {
    plistPartAttr(*this, out, m_mcBound, m_byBoundPen, m_byBoundLType);
}

void CZlPlist::ckGet_CZlEntAttrTitleStr(_CZlEntAttr* out) const {
    if (!out) return;
    *out = static_cast<const _CZlEntAttr&>(*this);
    // The title's colour and pen are held in the entity's second slots; copying them into the
    // first makes both slots agree.
    out->m_mcColor1 = m_mcColor2;
    out->m_byPen1 = m_byPen2;
}

void CZlPlist::ckGet_CZlEntAttrValueStr(_CZlEntAttr* out) const {
    plistPartAttr(*this, out, m_mcVal, m_byValPen, m_byLType);
}

// ---------------------------------------------------------------- defaults

void CZlPlist::ckLoadDefAttr(CZlBase* base, USHORT mode) {
    // The general defaults come first, then the list's own pens and colours replace them; without
    // a definition object the general ones remain.
    _CZlEntAttr::ckLoadDefAttr(base, mode);
    CZlDef* def = base ? base->thisDef() : nullptr;
    if (!def) return;
    ZlDefPList& d = *def->ckGetDefPList();
    m_byPen1 = d.framePen();
    m_mcColor1 = d.frameColour();
    m_byPen2 = d.titlePen();
    m_mcColor2 = d.titleColour();
    m_byLType = 0;
}

namespace {

// Values 0 to 5 are height, width, character pitch, line pitch, slant and the direction angle in
// radians, which is stored as a unit vector: angle 0 gives (1,0).
void plistDefFont(_CZlFont& f, const ZlDefPListFont& d) {
    f.m_dHeight = d.m_dVal[0];
    f.m_dWidth = d.m_dVal[1];
    f.m_dCharPitch = d.m_dVal[2];
    f.m_dLinePitch = d.m_dVal[3];
    f.m_dSlant = d.m_dVal[4];
    f.m_vtDir = {std::cos(d.m_dVal[5]), std::sin(d.m_dVal[5])};
    f.m_byPlace = 0;
    f.m_dRefOffX = f.m_dRefOffY = 0.0;
    f.m_iFont = int32_t(d.m_dwV);
    f._ckSetClipTextOff();
    // The value 2 switches bold on, and anything else switches it off; italic follows the same
    // rule with the next byte.
    if (d.m_byE[0] == 2)
        f._ckSetBoldTextOn();
    else
        f._ckSetBoldTextOff();
    if (d.m_byE[1] == 2)
        f._ckSetItalicTextOn();
    else
        f._ckSetItalicTextOff();
}

} // namespace

// Part 0 loads the entity attributes, 1 the table's own settings and fonts, -1 both. Columns, text
// and row count are not changed.
void CZlPlist::ckLoadDef(CZlBase* base, int part) {
    CZlDef* def = base ? base->thisDef() : nullptr;
    if (!def) return;
    if (part == -1 || part == 0) ckLoadDefAttr(base, 0xFFFF);
    if (part == -1 || part == 1) {
        ZlDefPList& d = *def->ckGetDefPList();
        // Row heights follow the default font heights: a title font of 3.0 gives a title row of
        // 4.5.
        m_dTitleH = 1.5 * d.m_font[0].m_dVal[0];
        m_dPitch = 1.5 * d.m_font[1].m_dVal[0];
        m_byFrameLType = d.frameLType();
        m_byRulePen = d.rulePen();
        m_mcRule = d.ruleColour();
        m_byRuleLType = d.ruleLType();
        m_byBoundPen = d.boundPen();
        m_mcBound = d.boundColour();
        m_byBoundLType = d.boundLType();
        m_byValPen = d.valuePen();
        m_mcVal = d.valueColour();
        m_byPlace = d.placement();
        m_byTitleBottom = d.titleBottom();
        m_byDisp = d.display();
        plistDefFont(m_fontTitle, d.m_font[0]);
        plistDefFont(m_fontValue, d.m_font[1]);
    }
    coInvalidate();
}

// ---------------------------------------------------------------- multi-entity editing

namespace {

// The table fields of bytes 0-19 of the map other than the frame line type (which the map
// merges itself), as (byte, compare, copy, merge) steps over two tables.
template <class F> void plistEachField(F&& f) {
    using M = CZlPlistMap;
    // Comparing, copying and merging all run through this list, so a field added here is covered
    // by the three at once. The callback receives a member pointer and must cope with each of the
    // types listed.
    f(M::TITLEH, &tagZlPLIST::m_dTitleH);
    f(M::PITCH, &tagZlPLIST::m_dPitch);
    f(M::ROWS, &tagZlPLIST::m_wRows);
    f(M::COLS, &tagZlPLIST::m_wCols);
    f(M::PLACE, &tagZlPLIST::m_byPlace);
    f(M::TITLEBOTTOM, &tagZlPLIST::m_byTitleBottom);
    f(M::VALPEN, &tagZlPLIST::m_byValPen);
    f(M::VALCOLOR, &tagZlPLIST::m_mcVal);
    f(M::RULEPEN, &tagZlPLIST::m_byRulePen);
    f(M::RULECOLOR, &tagZlPLIST::m_mcRule);
    f(M::RULELTYPE, &tagZlPLIST::m_byRuleLType);
    f(M::BOUNDPEN, &tagZlPLIST::m_byBoundPen);
    f(M::BOUNDCOLOR, &tagZlPLIST::m_mcBound);
    f(M::BOUNDLTYPE, &tagZlPLIST::m_byBoundLType);
}

// Gives 0 or 1: a display byte of 5 has bits 0 and 2 set and yields 1, 0, 1 for i = 0, 1, 2.
int plistDispBit(const tagZlPLIST& t, int i) { return (t.m_byDisp >> i) & 1; }

} // namespace

// Compares just what the maps switch on; two tables that differ elsewhere count as the same.
// Columns and text, the longest comparisons, come last.
int CZlPlist::ckIsSame_CZlEnt(const CZlPlist& other, const _CZlEntAttrMAP& entMap, const CZlPlistMap& map) const {
    if (!_ckIsSameEntPart(other, entMap, map)) return 0;
    bool same = true;
    plistEachField([&](int i, auto member) {
        if (map.ckIsOn(i) && !(this->*member == other.*member)) same = false;
    });
    for (int b = 0; b < 5; ++b)
        if (map.ckIsOn(CZlPlistMap::DISP0 + b) && plistDispBit(*this, b) != plistDispBit(other, b)) same = false;
    if (!same) return 0;
    // Bit 0 must be set and bit 6 clear: 0x01 compares the columns, 0x41 does not. The text below
    // and _ckChxPlist use the same test.
    if ((map.m_byCol & 0x41) == 0x01 && m_cols != other.m_cols) return 0;
    if ((map.m_byText & 0x41) == 0x01 && m_str != other.m_str) return 0;
    return 1;
}

// Takes over from src what the maps switch on. The scalar fields go first, since they may change
// m_wCols, which the column steps below then settle.
int CZlPlist::_ckChxPlist(const CZlPlist& src, const _CZlEntAttrMAP& entMap, const CZlPlistMap& map) {
    _ckChxEntPart(src, entMap, map);
    plistEachField([&](int i, auto member) {
        if (map.ckIsOn(i)) this->*member = src.*member;
    });
    for (int b = 0; b < 5; ++b)
        if (map.ckIsOn(CZlPlistMap::DISP0 + b))
            m_byDisp = BYTE((m_byDisp & ~(1 << b)) | (src.m_byDisp & (1 << b)));
    if ((map.m_byCol & 0x41) == 0x01) {
        m_cols = src.m_cols;
        // Whole columns bring their own number, even when the COLS entry is off or has just set
        // another value.
        m_wCols = USHORT(m_cols.size());
    }
    // Needed when COLS is on without the columns themselves: going from 3 to 5, columns 3 and 4
    // are taken from src.
    _coFitCols(&src);
    // The row count is not derived from the text; it changes only through the ROWS entry.
    if ((map.m_byText & 0x41) == 0x01) m_str = src.m_str;
    coInvalidate();
    return 1;
}

// Merges next into this table and its map, field by field. Returns 1 while some entry handled here
// has neither bit 6 nor bit 7 set, and 0 when none is left like that.
int CZlPlist::_ckMergeMapTable(CZlPlistMap& map, const CZlPlistMap& nextMap, const CZlPlist& next) {
    int left = 0;
    auto track = [&](BYTE b) {
        if (!(b & 0xC0)) left = 1;
    };
    plistEachField([&](int i, auto member) {
        using T = std::remove_reference_t<decltype(this->*member)>;
        if constexpr (std::is_same_v<T, double>) {
            _ckMergeMapReal(map.m_by[i], this->*member, nextMap.m_by[i], next.*member);
        } else if constexpr (std::is_same_v<T, MCOLOR>) {
            _ckMergeMapColor(map.m_by[i], this->*member, nextMap.m_by[i], next.*member);
        } else if constexpr (std::is_same_v<T, USHORT>) {
            // The value is widened for the integer merge and written back afterwards; without the
            // write-back a merged count would be lost.
            int32_t v = this->*member;
            _ckMergeMapInt(map.m_by[i], v, nextMap.m_by[i], next.*member);
            this->*member = USHORT(v);
        } else {
            _ckMergeMapByte(map.m_by[i], this->*member, nextMap.m_by[i], next.*member);
        }
        track(map.m_by[i]);
    });
    for (int b = 0; b < 5; ++b) {
        // A display bit is merged as a byte of its own, then put back into its place without
        // disturbing the other bits.
        BYTE mine = BYTE(plistDispBit(*this, b)), theirs = BYTE(plistDispBit(next, b));
        _ckMergeMapByte(map.m_by[CZlPlistMap::DISP0 + b], mine, nextMap.m_by[CZlPlistMap::DISP0 + b], theirs);
        m_byDisp = BYTE((m_byDisp & ~(1 << b)) | (mine << b));
        track(map.m_by[CZlPlistMap::DISP0 + b]);
    }
    // The merge may have changed m_wCols, so the column array is brought back in step.
    _coFitCols(&next);
    return left;
}

// Restores the rule that m_cols holds m_wCols entries. Surplus columns are dropped from the end;
// new ones come from the same position in from, or stay default when from is null or shorter.
void CZlPlist::_coFitCols(const CZlPlist* from) {
    const size_t n = m_wCols, had = m_cols.size();
    m_cols.resize(n);
    for (size_t k = had; k < n && from; ++k)
        if (k < from->m_cols.size()) m_cols[k] = from->m_cols[k];
}

// Covers the entity attributes, the frame line type and the two fonts, the parts plistEachField
// leaves out. The first difference ends the comparison.
int CZlPlist::_ckIsSameEntPart(const CZlPlist& other, const _CZlEntAttrMAP& entMap, const CZlPlistMap& map) const {
    if (!ckIsSame_CZlEntAttr(other, entMap)) return 0;
    if (map.ckIsOn(CZlPlistMap::FRAMELTYPE) && m_byFrameLType != other.m_byFrameLType) return 0;
    // ckVGet_CZlFont is not const, hence the casts; the fonts are only read here.
    auto& self = const_cast<CZlPlist&>(*this);
    auto& o = const_cast<CZlPlist&>(other);
    for (int slot : {0, 1}) {
        const _CZlFont* a = self.ckVGet_CZlFont(slot);
        const _CZlFont* b = o.ckVGet_CZlFont(slot);
        if (a && b && !a->ckIsSame_CZlFont(b, slot == 0 ? &map.m_mapTitle : &map.m_mapValue)) return 0;
    }
    return 1;
}

// The copying counterpart of _ckIsSameEntPart: a part added to one belongs in the other. It does
// not invalidate, which _ckChxPlist does at its end.
void CZlPlist::_ckChxEntPart(const CZlPlist& src, const _CZlEntAttrMAP& entMap, const CZlPlistMap& map) {
    ckChx_CZlEntAttr(src, entMap);
    if (map.ckIsOn(CZlPlistMap::FRAMELTYPE)) m_byFrameLType = src.m_byFrameLType;
    auto& s = const_cast<CZlPlist&>(src);
    for (int slot : {0, 1}) {
        _CZlFont* a = ckVGet_CZlFont(slot);
        const _CZlFont* b = s.ckVGet_CZlFont(slot);
        if (a && b) a->ckChx_CZlFont(b, slot == 0 ? &map.m_mapTitle : &map.m_mapValue);
    }
}
