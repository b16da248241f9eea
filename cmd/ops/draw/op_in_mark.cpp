// The annotation-mark base: steps, numbering, angle constraint, terminator choice, in-place
// text edit, undo and redo inside the command, the option string and remembered values.

#include "cmd/ops/draw/op_in_mark.h"

#include "cmd/app/doc.h"
#include "cmd/app/view.h"
#include "cmd/ops/core/cmd_pack.h"
#include "cmd/ops/core/option_string.h"
#include "cmd/ops/core/rbar_exchange.h"
#include "cmd/pages/prop_sheet.h"
#include "db/core/base.h"
#include "db/core/def.h"
#include "db/core/ent_grp.h"
#include "db/core/env.h"
#include "db/core/hints.h"
#include "db/core/line.h"
#include "db/draw/kdc.h"
#include "db/draw/kui.h"
#include "db/geom/reg2d.h"
#include "platform/numfmt.h"
#include "res/zil_res.h"
#include "ui/dialogs/tx_lead_dialog.h"
#include "ui/settings/stack_txt.h"

#include <array>
#include <cmath>

namespace {

// Two points closer than this count as the same point, both when a click repeats the last one and
// when the picked entity must lie exactly under the pointer.
constexpr double kMarkEps = 0.000001;
constexpr double kMarkPi = 3.14159265358979323846;
// Passed to the base in place of the caller's pointMax, so the point array is sized the same
// whatever the caller asks for.
constexpr int kMarkPointMax = 8;
// Modifier flag of an event that switches the angle constraint off.
constexpr UINT kMarkNoConstraint = 0x8;

// Ranges of the attribute fields of the marks' option string.
constexpr int kMarkColourMax = 263;
constexpr int kMarkPenMax = 8;
constexpr int kMarkLayerMax = 255;
// The option string stores this field relative to the first value, so 17 to 24 travel as 0 to 7.
constexpr int kMarkColorCFirst = 17, kMarkColorCLast = 24;

bool markInside(int v, int lo, int hi) { return v >= lo && v <= hi; }

double markDist(const tagDVT2D& a, const tagDVT2D& b) { return std::hypot(a.x - b.x, a.y - b.y); }

} // namespace

CKOpInMark::CKOpInMark() {
    ckSetOverlayMode(1);
    // The line style is a static of CKOperate, so this reset is not limited to this command
    // object.
    CKOperate::sm_nLineStyle = 0;
}

CKOpInMark::~CKOpInMark() {
    if (m_pView && ckIsTextEditShown(nullptr)) {
        QString discarded;
        ckEndTextEdit(discarded, nullptr);
    }
}

// A zero, negative, infinite or NaN scale is replaced by 1 as well, so the result is a finite
// positive number.
double CKOpInMark::ckPlotScale() const {
    double s = 1.0;
    if (m_pBase) m_pBase->ckGetCZlEnv()->ckGetPScale(&s, nullptr);
    return s > 0.0 && std::isfinite(s) ? s : 1.0;
}

// Fills the same three fields that ckLoadMarkStyle takes from a style file. Without a drawing or
// its defaults they keep their present values.
void CKOpInMark::loadMarkDefaults() {
    CZlDef* def = m_pBase ? m_pBase->thisDef() : nullptr;
    if (!def) return;
    m_dClearance = def->ckGetDefPntrEx2()->m_dVal[0];
    m_nTermOnEnt = def->ckGetDefPointer()->m_byV4;
    m_nTermFree = def->ckGetDefPntrEx2()->m_byLead[1];
}

BOOL CKOpInMark::ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                              unsigned autoFlags) {
    (void)pointMax;
    if (!CKOperate::ckInitialize(doc, srcDoc, base, cmdId, kMarkPointMax, autoFlags)) return 0;
    // The defaults are reached through m_pBase, so they are read after the base initialisation has
    // succeeded.
    loadMarkDefaults();
    return 1;
}

void CKOpInMark::ckOnDefChange(int arg) {
    (void)arg;
    loadMarkDefaults();
}

BOOL CKOpInMark::ckSetView(CZilView* view) {
    CZilView* old = m_pView;
    if (old && view && view != old && ckIsTextEditShown(old)) {
        QString discarded;
        // The edit belongs to the old view and must end before the base switches views. The edit
        // opened in the new view starts from m_strText1 and m_strText2, not from what was typed in
        // the old one.
        ckEndTextEdit(discarded, old);
        const BOOL done = CKOperate::ckSetView(view);
        ckOpenMarkTextEdit();
        return done;
    }
    return CKOperate::ckSetView(view);
}

// ---- steps ----

int CKOpInMark::ckOnStep() {
    // m_nPoint counts the stored points: 0 to P while pointers and placement are entered, P + 1
    // when they are complete, P + 2 while the text edit is open. With P = 1 in free text, click
    // one stores the start, click two stores the placement and opens the edit (m_nPoint 3), and
    // click three confirms the text and makes the mark.
    const int P = m_nPointerCount;
    if (!m_pvtPoint) return CKOperate::ckOnStep();
    if (m_nPoint <= P) {
        const int n = m_nPoint;
        // A click on the previous point is not stored and does not advance the step, so no
        // zero-length pointer segment arises.
        if (n == 0 || markDist(m_vtInput, m_pvtPoint[n - 1]) >= kMarkEps) {
            m_pvtPoint[n] = m_vtInput;
            // The next slot is seeded with the same point because the overlay and its region
            // already read index m_nPoint before the pointer moves again.
            m_pvtPoint[n + 1] = m_vtInput;
            // The first click settles the terminator kind from what lies under it, unless
            // m_bTermChosen holds the kind fixed.
            if (n == 0 && !m_bTermChosen) {
                const int kind = ckTermKindAt(m_vtInput, true);
                ckSetTermKindBySnap(kind == 2 ? m_nTermFree : m_nTermOnEnt);
            }
            ckSetCurPoint(m_vtInput);
            ++m_nPoint;
        }
    } else if (m_nPoint > P + 1) {
        // The click confirms the text; its point is not kept.
        ckCloseMarkTextEdit(1, nullptr);
        if (ckMakeMarkEnt() == 1) ckRestart(1);
        return CKOperate::ckOnStep();
    }
    // Not an else branch: the click that stored the placement point has just raised m_nPoint to P
    // + 1 and must go on to the text or the mark in the same call.
    if (m_nPoint == P + 1) {
        if (m_bTextStep) {
            // Free text and two-line text wait for typing, while numbering already has its text
            // and makes the mark at once.
            if (m_nInputMode != 0) {
                ckOpenMarkTextEdit();
                m_nPoint = P + 2;
                return CKOperate::ckOnStep();
            }
            // ckSetMarkMode clears the text, so a number may still have to be drawn here. An
            // existing one is used as it is, since drawing again would skip a number.
            if (m_strText1.isEmpty()) m_strText1 = ckNextMarkNumber(0);
        }
        if (ckMakeMarkEnt() == 1) ckRestart(1);
    }
    return CKOperate::ckOnStep();
}

int CKOpInMark::ckBackStep(int n) {
    const int P = m_nPointerCount;
    if (m_nPoint <= P + 1) return CKOperate::ckBackStep(n);
    // Out of the text step: back to the placement point, the number kept.
    ckCloseMarkTextEdit(0, nullptr);
    // With P = 1 the step falls from 3 to 1, so the next click enters the placement point again
    // and the pointer start is kept.
    m_nPoint = std::max(0, P);
    if (m_nPoint == 0 && P == 0) {
        ckRefreshPropSheet(1, 1);
        return 0;
    }
    ckRefreshPropSheet(1, 1);
    return m_nPoint;
}

BOOL CKOpInMark::ckReset(BOOL restart) {
    ckCloseMarkTextEdit(0, nullptr);
    return CKOperate::ckReset(restart);
}

BOOL CKOpInMark::ckRestart(int flag) {
    // Tested before m_nPoint is zeroed below: the texts are cleared when nothing had been entered
    // yet, whereas flag 1 after a finished mark keeps them for the next one.
    if (m_nPoint == 0 && flag == 0) {
        m_strText1.clear();
        m_strText2.clear();
    }
    m_nPoint = 0;
    if (m_nInputMode == 0 && m_bTextStep) {
        // The shown number has already moved the counter on, so a plain restart steps back by two
        // before drawing. With an increment of 1, counter 5 goes to 3, yields 3 and ends at 4.
        m_strText1 = ckNextMarkNumber(flag == 0 && m_num.nCounter >= 2 ? -2 : 0);
        if (flag == 0) {
            // m_nPoint is 0 by now, so this call does not go through ckReset. It clears the text
            // and the count of marks made, which is why the number is drawn again afterwards.
            ckSetMarkMode(m_nInputMode);
            m_strText1 = ckNextMarkNumber(0);
        }
    }
    return CKOperate::ckRestart(flag);
}

BOOL CKOpInMark::ckIsPmodeEnabled() { return ckIsTextEditShown(nullptr) ? 0 : 1; }

UINT CKOpInMark::ckGetStepMessageID() { return m_nPoint > m_nPointerCount ? 10886 : 0; }

// ---- numbering ----

QString CKOpInMark::ckNextMarkNumber(int k) { return m_num.ckNext(k, ckMarkNumShared()); }

// Starts the input mode afresh, also when mode is the current one: text and made count are
// cleared, and the counter reset is told whether the mode really changed.
void CKOpInMark::ckSetMarkMode(int mode) {
    if (m_nPoint > 2) ckReset(0);
    ckShowStatus();
    m_strText1.clear();
    // The comparison needs the old mode, so this must come before the assignment to m_nInputMode.
    m_num.ckResetCounter(mode != m_nInputMode);
    m_nInputMode = mode;
    m_nMadeCount = 0;
}

void CKOpInMark::ckOnEditUndo() {
    if (!ckIsReady()) return;
    // After a mark numbered 4 the command shows 5 and the counter stands at 6. Undo moves it back
    // two, shows 4 again and leaves it at 5, assuming an increment of 1.
    if (ckMarkUndoRedo(m_pDoc, true, m_nMadeCount) && m_nInputMode == 0) m_strText1 = ckNextMarkNumber(-2);
}

void CKOpInMark::ckOnEditRedo() {
    if (!ckIsReady()) return;
    // Redo takes the counter where undo left it: at 5 it shows 5 and moves to 6, as after the mark
    // was first made.
    if (ckMarkUndoRedo(m_pDoc, false, m_nMadeCount) && m_nInputMode == 0) m_strText1 = ckNextMarkNumber(0);
}

// ---- terminator kind by snap ----

int CKOpInMark::ckTermKindAt(const tagDVT2D& p, bool click) {
    // The kind starts as 2, elsewhere, and becomes 1 when every check passes; a missing group, a
    // failed pick or a failed select ends in 2.
    CZlEntGrp* grp = ckThisEntGrp();
    if (!grp) return 2;
    ckPreparePick(ckGetView());
    int index = -1;
    if (!grp->ckNaviSelectObj(0, &p, &index, 1, 0, 0, nullptr, 0) || index < 0) return 2;
    CZlEnt* ent = grp->ckGetNaviEntAt(index);
    if (!ent) return 2;
    // The type filter applies to clicks, so while the pointer merely hovers these types still
    // count as entities.
    if (click) {
        const int type = ent->ckType();
        if (type == 25 || type == 26 || type == 55) return 2;
    }
    int part = 0;
    // Starts well above the tolerance, so a select that leaves the distance untouched yields 2.
    double dist = 1.0;
    if (!ent->ckSelect(&p, &part, &dist)) return 2;
    return dist < kMarkEps ? 1 : 2;
}

void CKOpInMark::ckOnMovePoint(UINT flags) {
    if (m_nPoint == 0 && !m_bTermChosen) {
        const int kind = ckTermKindAt(m_vtInput, false);
        // The property sheet is refreshed when the kind really changed, not on each pointer move.
        if (ckSetTermKindBySnap(kind == 2 ? m_nTermFree : m_nTermOnEnt)) ckRefreshPropSheet(1, 1);
    }
    CKOperate::ckOnMovePoint(flags);
}

// ---- angle constraint ----

BOOL CKOpInMark::ckGetAngleConstraint(double* angle, int* mode) {
    // Either pointer may be null. Both values are handed out even when the constraint is off, so
    // callers must test the return value.
    if (angle) *angle = m_dConstAngle;
    if (mode) *mode = m_nAngleMode;
    return m_bConstOn;
}

// Moves p onto a line through the previous point. With the previous point at (0,0), p at (10,8)
// and a step of 45, the direction 38.66 rounds to 45, the projected length is 12.73 and p becomes
// (9,9).
void CKOpInMark::ckConstrainAngle(UINT flags, tagDVT2D& p) {
    double a = 0.0;
    int mode = 0;
    if (!ckGetAngleConstraint(&a, &mode) || (flags & kMarkNoConstraint) || m_nPoint < 1 || !m_pvtPoint) return;
    const tagDVT2D q = m_pvtPoint[m_nPoint - 1];
    const double d = markDist(p, q);
    // Coinciding points have no direction to round, so p is left as it is.
    if (d < kMarkEps) return;
    double deg = a;
    if (mode == 0) {
        // A step of 0 would divide by zero; 180 takes its place and holds the line horizontal.
        const double step = a == 0.0 ? 180.0 : a;
        const double dir = std::atan2(p.y - q.y, p.x - q.x) * 180.0 / kMarkPi;
        deg = std::round(dir / step) * step;
    }
    const double rad = deg * kMarkPi / 180.0;
    const tagDVT2D u{std::cos(rad), std::sin(rad)};
    // The point as entered projected onto the constrained line through q.
    const double t = (p.x - q.x) * u.x + (p.y - q.y) * u.y;
    p = {q.x + t * u.x, q.y + t * u.y};
}

void CKOpInMark::ckUpdateNavi(UINT flags, CZilView* view, int postCursor) {
    CKOperate::ckUpdateNavi(flags, view, postCursor);
    // The base call sets the unconstrained input, so the constraint follows it. The result is then
    // copied to the navigation point and the current slot, which keeps the overlay on the
    // constrained position.
    ckConstrainAngle(flags, m_vtInput);
    m_navi.m_vtNavi = m_vtInput;
    if (m_pvtPoint && m_nPoint >= 0 && m_nPoint < m_nPointMax) m_pvtPoint[m_nPoint] = m_vtInput;
}

BOOL CKOpInMark::ckSnapClickPoint(UINT flags, int x, int y, int setCursor) {
    const BOOL result = CKOperate::ckSnapClickPoint(flags, x, y, setCursor);
    double a = 0.0;
    int mode = 0;
    if (ckGetAngleConstraint(&a, &mode) && !(flags & kMarkNoConstraint) && m_nPoint >= 1) {
        ckConstrainAngle(flags, m_vtInput);
        // Writes the constraint angle back to the bar's angle control.
        ckExAngle(this, 0, 174, a);
    }
    // Stops at the placement index, so the click that confirms the text does not overwrite a
    // stored point.
    if (m_pvtPoint && m_nPoint >= 0 && m_nPoint <= m_nPointerCount) m_pvtPoint[m_nPoint] = m_vtInput;
    return result;
}

double CKOpInMark::ckGetNaviLength(double anglePitch) {
    (void)anglePitch;
    if (m_nPoint < 1) return 0.0;
    // Null pointers are enough here, since just the on/off result is wanted.
    return ckGetAngleConstraint(nullptr, nullptr) ? 1.0 : 0.0;
}

void CKOpInMark::ckGetMarkPoint(tagDVT2D* out, double height) {
    (void)height;
    if (out && m_pvtPoint) *out = m_pvtPoint[m_nPointerCount];
}

tagDVT2D* CKOpInMark::ckGetStepBasePointPtr() {
    if (m_nPoint < 1 || m_nPointerCount == 0 || !m_pvtPoint) return nullptr;
    // The previous point, capped at the placement point: with P = 1 and m_nPoint = 3 the index is
    // min(3, 2) - 1 = 1. The caller gets the address of a member copy that the next call
    // overwrites.
    m_vtStepBase = m_pvtPoint[std::min(m_nPoint, m_nPointerCount + 1) - 1];
    return &m_vtStepBase;
}

// ---- overlay ----

void CKOpInMark::ckOnDrawOpe(CKDC& dc) {
    if (!m_pvtPoint) return;
    _CZlEntAttr attr;
    // Draws as far as the current slot, which follows the pointer: with P = 1 nothing at step 0,
    // then the segment from the start to the pointer.
    for (int i = 0; i < m_nPointerCount && i + 1 <= m_nPoint && i + 1 < m_nPointMax; ++i) {
        CZlLine segment(attr, m_pvtPoint[i], m_pvtPoint[i + 1]);
        segment.ckDrawOpZlEntWithFont(&dc, 13, CKDC::sm_ckUI.m_pcPenOpe.get());
    }
}

BOOL CKOpInMark::ckGetOpeReg2D(CKDReg2D& region) {
    if (!m_pvtPoint || m_nPoint < 1) return 0;
    region.kPreReg();
    // Index m_nPoint is included because it holds the moving point, not yet a stored one.
    for (int i = 0; i <= m_nPoint && i < m_nPointMax; ++i) region.kExpand(m_pvtPoint[i]);
    return 1;
}

void CKOpInMark::redrawMark() {
    _CZlHintRegs regs;
    ckAddOpeRegs(regs, 0);
    ckUpdateOpeDraw(&regs);
}

int CKOpInMark::ckAddMarkEnt(CZlEnt* ent, const QString& text) {
    CZlEntGrp* grp = ckThisEntGrp();
    // A failed add returns before any state changes, so the step, the text history and the made
    // count stay as they were.
    if (!grp || !ent || !grp->ckCmdIncEntWithFont(ent, 1, 0)) return 0;
    ckSetModifiedFlag(1);
    // Cleared before the redraw, so the overlay no longer draws pointer segments for the finished
    // mark.
    m_nPoint = 0;
    ckUpdateDrawHint3(ent);
    muStackTxt(text, 1);
    ++m_nMadeCount;
    return 1;
}

// ---- in-place text edit ----

void CKOpInMark::ckOpenMarkTextEdit() {
    QString text = m_strText1;
    // Joined with CR LF so that ckSplitMarkText can take the lines apart again. An empty first
    // line still gets the break, which keeps the second line second.
    if (m_nInputMode == 2 && (!m_strText1.isEmpty() || !m_strText2.isEmpty()))
        text = m_strText1 + QStringLiteral("\r\n") + m_strText2;
    CKDReg2D region;
    region.kPreReg();
    ckOnTextEdit(&region, text);
    const tagDVT2D corners[4] = {
        region.vmin, {region.vmax.x, region.vmin.y}, region.vmax, {region.vmin.x, region.vmax.y}};
    ckActiveTextEdit(corners, text, nullptr, m_nInputMode == 2 ? 2 : 0, -1.0);
}

// When the target view has no open edit, apply changes nothing and the mark texts stay as they
// are.
void CKOpInMark::ckCloseMarkTextEdit(BOOL apply, CZilView* view) {
    CZilView* target = view ? view : ckGetView();
    if (target && target->ckIsTextEditOpen()) {
        QString text;
        ckEndTextEdit(text, target);
        if (apply) {
            if (m_nInputMode == 2) ckSplitMarkText(text, m_strText1, m_strText2);
            else m_strText1 = text;
            ckClipMarkText();
        }
    }
    // A caller that names a view closes that one alone; the sweep through the other views belongs
    // to the null case.
    if (view || !m_pDoc) return;
    for (CZilViewBase* base : m_pDoc->ckGetViews()) {
        auto* other = dynamic_cast<CZilView*>(base);
        if (!other || other == target || !other->ckIsTextEditOpen()) continue;
        QString discarded;
        ckEndTextEdit(discarded, other);
    }
}

// "AB\r\nCD" has its LF at 3, so the first line is the left 2 characters and the second starts at
// 4. Without an LF the second line is cleared, and later breaks stay inside the second line.
void CKOpInMark::ckSplitMarkText(const QString& text, QString& first, QString& second) {
    const qsizetype lf = text.indexOf(u'\n');
    if (lf < 0) {
        first = text;
        second.clear();
        return;
    }
    first = text.left(lf > 0 && text[lf - 1] == u'\r' ? lf - 1 : lf);
    qsizetype from = lf + 1;
    if (from < text.size() && text[from] == u'\r') ++from;
    second = text.mid(from);
}

void CKOpInMark::ckClipMarkText() { ckClipMarkTexts(m_strText1, m_strText2); }

// ---- the text dialog and the style load ----

void CKOpInMark::ckOpenMarkTextDlg() {
    if (m_nInputMode == 0) {
        // The counter has already moved past the number on show, hence the dialog starts from one
        // less.
        if (!ckMarkNumDialog(m_num, ckMarkNumShared(), m_num.nCounter - 1, ckGetView())) return;
        // Clears the old number text and the made count, so ckOnStep draws a number from the new
        // settings at the next mark.
        ckSetMarkMode(0);
    } else if (m_nInputMode == 1) {
        CDlgTxLead dlg;
        dlg.m_strText = m_strText1;
        dlg.m_pZlBase = m_pBase;
        if (dlg.DoModal() != IDOK) return;
        // An empty answer keeps the previous text here, whereas the two-line dialog below may
        // empty both lines.
        if (!dlg.m_strText.isEmpty()) m_strText1 = dlg.m_strText;
    } else {
        CDlgTxLead2 dlg;
        dlg.m_strText1 = m_strText1;
        dlg.m_strText2 = m_strText2;
        if (dlg.DoModal() != IDOK) return;
        m_strText1 = dlg.m_strText1;
        m_strText2 = dlg.m_strText2;
    }
    ckClipMarkText();
    // An open edit still holds the old text, so it is opened again with the new strings.
    if (ckIsTextEditShown(nullptr)) ckOpenMarkTextEdit();
}

// ---- option string and remembered values ----

BOOL CKOpInMark::ckGetOptionString(QString& text) {
    text.clear();
    CZlEnv* env = m_pBase ? m_pBase->ckGetCZlEnv() : nullptr;
    _CZlEntAttr* attr = markAttr();
    if (!env || !attr) return 0;
    // Pens, layer and colour C are written zero-based: pen 3 becomes 2, layer 5 becomes 4 and 18
    // becomes 1. ckSetOptionString reads the nine fields in this same order, so the two must
    // change together.
    text = plat::formatW(u"%d_%d_%d_%d_%d_%d_%d_%d_%d_", env->kGetUnitLenth(), env->kGetUnitAngle(),
                         int(attr->m_mcColor1.m_wIndex), int(attr->m_byPen1) - 1, int(attr->m_mcColor2.m_wIndex),
                         int(attr->m_byPen2) - 1, int(attr->m_byColorC) - kMarkColorCFirst, int(attr->m_wLayer) - 1,
                         int(attr->m_wFlag & 0x1)) +
           ckOptionStringTail(this);
    return 1;
}

void CKOpInMark::ckSetOptionString(const QString& text, int keepEnv, int refresh) {
    std::array<int, 9> n{};
    qsizetype pos = 0;
    // If the nine integers cannot be read, nothing is applied, not even the tail.
    if (!ckTakeOptionInts(text, pos, n.data(), int(n.size()))) return;
    // A field outside its range leaves the attribute as it is.
    if (_CZlEntAttr* attr = markAttr()) {
        if (markInside(n[2], 1, kMarkColourMax)) attr->m_mcColor1.setIndex(n[2]);
        if (markInside(n[3] + 1, 1, kMarkPenMax)) attr->m_byPen1 = BYTE(n[3] + 1);
        if (markInside(n[4], 1, kMarkColourMax)) attr->m_mcColor2.setIndex(n[4]);
        if (markInside(n[5] + 1, 1, kMarkPenMax)) attr->m_byPen2 = BYTE(n[5] + 1);
        // Checked after the offset is added back: 7 gives 24 and is taken, 8 gives 25 and is
        // refused.
        if (markInside(n[6] + kMarkColorCFirst, kMarkColorCFirst, kMarkColorCLast))
            attr->m_byColorC = BYTE(n[6] + kMarkColorCFirst);
        if (markInside(n[7] + 1, 1, kMarkLayerMax)) attr->m_wLayer = WORD(n[7] + 1);
        // Just the lowest bit is replaced; the other flags of the attribute survive.
        if (markInside(n[8], 0, 1)) attr->m_wFlag = WORD(n[8] ? (attr->m_wFlag | 0x1) : (attr->m_wFlag & ~0x1));
    }
    // pos now stands after the nine fields, and the two unit values go along with the tail instead
    // of being set here.
    ckApplyOptionStringTail(this, text, pos, n[0], n[1], keepEnv, refresh);
}

int CKOpInMark::ckOnCmdParam(CKCmdPack* pack) {
    if (!pack) return 0;
    if (pack->m_nMode == 2) {
        // A value request exchanges nothing; the first makes the sheet's page run its button.
        if (pack->m_nIndex == 0) {
            CKPropSheet::ckPostSheetMessage(m_pPropSheet, 0x30000 + 10045, this);
            CKPropSheet::ckPostSheetMessage(m_pPropSheet, 0x70000 + 6679, this);
        }
        return 1;
    }
    pack->ckExchangeIntIfSet(0, m_bConstOn, 0, 1, 0);
    pack->ckExchangeInt(1, m_nInputMode, 0, 2, 0);
    // Exchanged ahead of the angle because the limits of parameter 2 depend on the mode; in index
    // order the angle would be checked against the old mode's range.
    pack->ckExchangeInt(5, m_nAngleMode, 0, 1, 0);
    if (m_nAngleMode == 1)
        pack->ckExchangeDouble(2, m_dConstAngle, -360.0, 360.0, 0.0);
    else
        pack->ckExchangeDouble(2, m_dConstAngle, 0.0, 180.0, 0.0);
    pack->ckExchangeInt(3, m_num.nKind, 0, 1, 0);
    pack->ckExchangeInt(4, m_nMultiLine, 0, 1, 1);
    return 1;
}
