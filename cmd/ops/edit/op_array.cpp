/*
 * Builds grid, row and rotational arrays from the current selection, or in move mode sends the
 * selection to the last position. Bar handlers and command parameters fill a pattern of counts,
 * distances and angles, and the preview, its region and the execution all read those same values.
 * A copy is tested against the group's limit before anything is duplicated or made, and a refused
 * count brings a message. After a successful run the point is remembered and the preview stays
 * hidden until the input point leaves it. The geometry works in radians, while the stored angles
 * are degrees.
 */
#include "cmd/ops/edit/op_array.h"

#include "cmd/app/cmd_table.h"
#include "cmd/ops/bars/rbar_item_def.h"
#include "cmd/ops/core/cmd_pack.h"
#include "cmd/ops/core/op_msg_map.h"
#include "cmd/ops/core/rbar_exchange.h"
#include "cmd/ops/edit/op_xform_util.h"
#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/draw/kdc.h"
#include "ui/frame/cmd_target.h"
#include "ui/kit/qn_message_box.h"
#include "ui/kit/win_msg.h"

#include <cmath>
#include <memory>

namespace {

// Pi / 180. Bar and parameters hold degrees, so each angle is multiplied by this before it reaches
// sin or cos.
constexpr double kArrRadPerDeg = 0.017453292519943295;
// How far the input point must get from the executed point before the preview is shown again.
constexpr double kArrMoveZero = 1e-6;
// Control ids of the bar. The tables below write the same ids as plain numbers, so a change here
// must be made there too.
constexpr int kArrItemKind = 41, kArrItemCount = 34, kArrItemRows = 35, kArrItemPitch = 169, kArrItemPitchY = 170,
              kArrItemAngle = 174, kArrItemExec = 7;
constexpr int kArrChange = 1;
constexpr int kArrEditEnter = 5;
// Limit of each single count. The product of two such counts is far larger, so the pattern as a
// whole still needs the fit test.
constexpr int kArrCountMax = 65535;

// Shown when the counts would make more entities than one array edit may add.
const char16_t kTooManyText[] = u"配列エラー：\n作成する図形の数が多すぎるため、この個数では配列できません";

// Head shared by the four array bars. The order of the texts of combo 41 is the pattern's kind:
// index 0 the grid, index 1 the row at an angle.
#define TVAN_ARRAY_HEAD(button, bitmap, tip)                                                                          \
    {button, 0, 0, 0, rbBitmap(bitmap), tip}, {1, 8, 0, 0, {}, nullptr},                                              \
        {41, 40, 0, 0, rbText(u"通常\n斜め"), u"配置方向"}, {1, 8, 0, 0, {}, nullptr}
// Grid bar: 34 is the columns and 169 the X distance. The tables are handed out as bare pointers
// without a length, so the all-zero row has to stay last.
#define TVAN_ARRAY_RECT                                                                                               \
    {4, 0, 0, 0, rbText(u"X個数:"), nullptr}, {34, 30, 0, 0, {}, nullptr}, {1, 4, 0, 0, {}, nullptr},                  \
        {4, 0, 0, 0, rbText(u"Y個数:"), nullptr}, {35, 30, 0, 0, {}, nullptr}, {1, 8, 0, 0, {}, nullptr},              \
        {4, 0, 0, 0, rbText(u"X間隔:"), nullptr}, {169, 44, 0, 0, {}, nullptr}, {1, 4, 0, 0, {}, nullptr},             \
        {4, 0, 0, 0, rbText(u"Y間隔:"), nullptr}, {170, 44, 0, 0, {}, nullptr}, {1, 4, 0, 0, {}, nullptr},             \
        {7, 22, 0, 0, rbText(u"実行"), nullptr}, {0, 0, 0, 0, {}, nullptr}
// Row bar: it reuses 34 for the count and 169 for the distance along the row. Code that reads
// these ids must therefore look at the pattern's kind first.
#define TVAN_ARRAY_LINE                                                                                               \
    {4, 0, 0, 0, rbText(u"個数:"), nullptr}, {34, 30, 0, 0, {}, nullptr}, {1, 4, 0, 0, {}, nullptr},                   \
        {4, 0, 0, 0, rbText(u"間隔:"), nullptr}, {169, 44, 0, 0, {}, nullptr}, {1, 8, 0, 0, {}, nullptr},              \
        {4, 0, 0, 0, rbText(u"角度:"), nullptr}, {174, 44, 0, 0, {}, nullptr}, {1, 4, 0, 0, {}, nullptr},              \
        {7, 22, 0, 0, rbText(u"実行"), nullptr}, {0, 0, 0, 0, {}, nullptr}
// The button's tip names the mode a press changes to, so the copy bar carries button 52 with the
// tip for moving and the move bar 51 with the tip for copying.
const CKRBarItemDef kArrayRectCopy[] = {TVAN_ARRAY_HEAD(52, 9116, u"移動"), TVAN_ARRAY_RECT};
const CKRBarItemDef kArrayRectMove[] = {TVAN_ARRAY_HEAD(51, 9118, u"コピー"), TVAN_ARRAY_RECT};
const CKRBarItemDef kArrayLineCopy[] = {TVAN_ARRAY_HEAD(52, 9116, u"移動"), TVAN_ARRAY_LINE};
const CKRBarItemDef kArrayLineMove[] = {TVAN_ARRAY_HEAD(51, 9118, u"コピー"), TVAN_ARRAY_LINE};
#undef TVAN_ARRAY_HEAD
#undef TVAN_ARRAY_RECT
#undef TVAN_ARRAY_LINE

#define TVAN_RARRAY_BAR(button, bitmap, tip)                                                                          \
    {button, 0, 0, 0, rbBitmap(bitmap), tip}, {1, 8, 0, 0, {}, nullptr}, {4, 0, 0, 0, rbText(u"個数:"), nullptr},      \
        {34, 30, 0, 0, {}, nullptr}, {1, 8, 0, 0, {}, nullptr}, {4, 0, 0, 0, rbText(u"角度:"), nullptr},               \
        {174, 44, 0, 0, {}, nullptr}, {0, 0, 0, 0, {}, nullptr}
const CKRBarItemDef kRArrayCopy[] = {TVAN_RARRAY_BAR(52, 9116, u"移動")};
const CKRBarItemDef kRArrayMove[] = {TVAN_RARRAY_BAR(51, 9118, u"コピー")};
#undef TVAN_RARRAY_BAR

// The arguments are the copy flag and the symbol flag, in that order; a missing one is passed as
// 0.
const CKOpMakerRegistration kRegMovArray("CKOpMovArray", [](const std::vector<int>& args) -> CKOperate* {
    return new CKOpMovArray(args.size() > 0 ? args[0] : 0, args.size() > 1 ? args[1] : 0);
});
const CKOpMakerRegistration kRegRArray("CKOpRArray", [](const std::vector<int>& args) -> CKOperate* {
    return new CKOpRArray(args.empty() ? 0 : args[0]);
});

// The refusal of a count: the message over the control, the focus back in it.
void arrRefuseCount(CKOperate& op, int id) {
    // The control may be null: the message is then shown without a parent and the focus is left
    // alone. The focus is set after the message because the box takes it while open.
    QWidget* ctrl = op.ckGetCtrlWnd(id);
    ZilMessageBoxC(QString::fromUtf16(kTooManyText), ctrl, MB_ICONEXCLAMATION);
    if (ctrl) op.ckSetFocusCtrl(id, 1);
}

// Duplicates of the selected entities for a preview (not in the group); deleted with the list.
struct ArrPreviewDups {
    // A null group or an empty selection leaves the list empty, which callers test before drawing.
    // Entities that give no duplicate are passed over.
    explicit ArrPreviewDups(CZlEntGrp* grp) : m_grp(grp) {
        if (!grp) return;
        const int n = grp->ckGetSelCn();
        m_ents.reserve(size_t(n > 0 ? n : 0));
        for (int i = 0; i < n; ++i)
            if (CZlEnt* e = grp->ckGetEntAt(grp->ckGetSelAt(i)))
                if (CZlEnt* d = e->ckDupZlEnt(grp)) m_ents.push_back(d);
    }
    // The list owns its duplicates, so they go away on every return path of the drawing code.
    ~ArrPreviewDups() {
        for (CZlEnt* e : m_ents) e->ckDel();
    }
    // A copied list would delete the same entities a second time.
    ArrPreviewDups(const ArrPreviewDups&) = delete;
    ArrPreviewDups& operator=(const ArrPreviewDups&) = delete;
    // Moves every duplicate by d, recomputes its extent and draws it.
    void moveAndDraw(CKDC& dc, double dx, double dy) {
        // The shift is relative to where the duplicates stand now, not to the original, because
        // earlier moves stay in them. The extent is recomputed before drawing since the move has
        // made the old one stale.
        for (CZlEnt* e : m_ents) {
            e->ckMove(dx, dy);
            e->ckCalReg2D(nullptr, m_grp);
            e->czDraw(dc);
        }
    }
    void rotateAndDraw(CKDC& dc, const tagDVT2D& centre, double s, double c) {
        // Turns add up from call to call, so the same sine and cosine passed again brings the
        // duplicates one step further.
        for (CZlEnt* e : m_ents) {
            e->ckRotate(&centre, s, c, m_grp);
            e->ckCalReg2D(nullptr, m_grp);
            e->czDraw(dc);
        }
    }
    // Borrowed from the command; only the duplicates are deleted here.
    CZlEntGrp* m_grp;
    std::vector<CZlEnt*> m_ents;
};

double arrDist(const tagDVT2D& a, const tagDVT2D& b) { return std::hypot(b.x - a.x, b.y - a.y); }

} // namespace

// ---- the pattern ----

int64_t CKArrayPattern::ckCopySets() const {
    // The starting position is not counted: a count of 1 gives 0 sets, and 3 columns by 2 rows
    // give 5. The factors are widened first because 65535 * 65535 does not fit in a 32-bit int.
    if (kind) return int64_t(count) - 1;
    return int64_t(columns) * int64_t(rows) - 1;
}

tagDVT2D CKArrayPattern::ckLinearStep() const {
    // The angle is measured from the X axis: a pitch of 10 at 45 degrees gives a step of about
    // (7.07, 7.07).
    const double a = angle * kArrRadPerDeg;
    return {std::cos(a) * pitch, std::sin(a) * pitch};
}

tagDVT2D CKArrayPattern::ckLastOffset() const {
    // One step fewer than there are positions, as the first has offset zero: 3 columns and 2 rows
    // at a pitch of 10 end at (20, 10), and a count of 1 gives (0, 0).
    if (kind) {
        const tagDVT2D s = ckLinearStep();
        return {(count - 1) * s.x, (count - 1) * s.y};
    }
    return {(columns - 1) * pitchX, (rows - 1) * pitchY};
}

std::vector<tagDVT2D> CKArrayPattern::ckOffsets(int copy) const {
    std::vector<tagDVT2D> out;
    const int64_t sets = ckCopySets();
    // A pattern with just the starting position gives an empty list in both modes, so a move by
    // zero is not listed either.
    if (sets <= 0) return out;
    if (!copy) {
        out.push_back(ckLastOffset());
        return out;
    }
    // Memory is taken for every set at once, which is why an untested pattern with huge counts
    // must not get here.
    out.reserve(size_t(sets));
    if (kind) {
        const tagDVT2D s = ckLinearStep();
        for (int i = 1; i < count; ++i) out.push_back({i * s.x, i * s.y});
        return out;
    }
    // Leaves out only the cell where both indexes are 0. With 3 columns, 2 rows and a pitch of 10
    // the list is (10,0), (20,0), (0,10), (10,10), (20,10), the 5 sets counted by ckCopySets.
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < columns; ++i)
            if (i || j) out.push_back({i * pitchX, j * pitchY});
    return out;
}

// ---- CKOpMovArray ----

CKOpMovArray::CKOpMovArray(int copy, int symbol) : CKOpMove(copy, symbol) { m_regUnused.kPreReg(); }

BOOL CKOpMovArray::ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                                unsigned autoFlags) {
    return CKOpMove::ckInitialize(doc, srcDoc, base, cmdId, pointMax, autoFlags);
}

UINT CKOpMovArray::ckGetCmdNameID() {
    // Tested before the copy flag, so the symbol forms share one name whether they copy or move.
    if (m_bSymbol) return 10065;
    return m_bCopy ? 10085 : 10086;
}

UINT CKOpMovArray::ckGetModeNameID() {
    switch (m_nCmdID) {
    case 1040: return 10119;
    case 1204: return 10198;
    case 1565: return 10161;
    case 1566: return 10276;
    default: return 0;
    }
}

UINT CKOpMovArray::ckGetPopupMenuID() {
    switch (m_nCmdID) {
    case 1565: return 471;
    case 1040: return 472;
    case 1204:
    case 1566: return 465;
    default: return 0;
    }
}

// Draws nothing and reports success; the preview comes from ckOnDrawOpe.
BOOL CKOpMovArray::ckDrawOpe(CKDC& dc, int arg) {
    (void)dc;
    (void)arg;
    return 1;
}

BOOL CKOpMovArray::ckPatternFits(const CKArrayPattern& pattern) const {
    // A move adds no entities, so no count is too large for it. A copy without a group does not
    // fit. The group is asked with the selected entities and the sets of copies, so the same
    // pattern may fit a small selection and not a large one.
    if (!m_bCopy) return 1;
    const CZlEntGrp* grp = ckThisEntGrp();
    return grp && grp->ckIsArrayFit(grp->ckGetSelCn(), pattern.ckCopySets());
}

void CKOpMovArray::ckOnMovePoint(UINT flags) {
    // Right after a run the preview would lie over the entities just made, so it stays off until
    // the point has really moved. The flag is cleared before the base handles the move.
    if (m_bExecuted && arrDist(m_vtExecuted, m_vtInput) > kArrMoveZero) m_bExecuted = 0;
    CKOpMove::ckOnMovePoint(flags);
}

void CKOpMovArray::ckOnDrawOpe(CKDC& dc) {
    // The fit test must come before the duplicates and the offset list, as both grow with the
    // selection and the counts.
    if (m_bExecuted || ckIsOtherDoc() || m_pattern.ckCopySets() <= 0 || !ckPatternFits(m_pattern)) return;
    ArrPreviewDups dups(ckThisEntGrp());
    if (dups.m_ents.empty()) return;
    // One set of duplicates serves all positions, and this is the offset it stands at. Going from
    // (20, 0) to (0, 10) it is moved by (-20, 10).
    tagDVT2D at{0.0, 0.0};
    for (const tagDVT2D& off : m_pattern.ckOffsets(m_bCopy)) {
        dups.moveAndDraw(dc, off.x - at.x, off.y - at.y);
        at = off;
    }
}

// The selection's box and the same box at the last position are enough, since every other offset
// lies between these two. A box from (0,0) to (5,5) with last offset (20,10) gives (0,0) to
// (25,15). On a return of 0 the caller's region is left untouched.
BOOL CKOpMovArray::ckGetOpeReg2D(CKDReg2D& region) {
    if (ckIsOtherDoc()) return 0;
    CKDReg2D sel;
    sel.kPreReg();
    if (!ckGetSelReg2D(&sel, 0)) return 0;
    const tagDVT2D last = m_pattern.ckLastOffset();
    region = sel;
    region.kExpand(tagDVT2D{sel.vmin.x + last.x, sel.vmin.y + last.y});
    region.kExpand(tagDVT2D{sel.vmax.x + last.x, sel.vmax.y + last.y});
    return 1;
}

// Returns 1 only when the group made the edit. With an empty selection, a refused count or a
// failed edit it returns 0 before the executed point, the modified flag or the views are touched.
int CKOpMovArray::ckExecute() {
    CZlEntGrp* grp = ckThisEntGrp();
    if (!grp || grp->ckGetSelCn() <= 0) return 0;
    if (!ckPatternFits(m_pattern)) {
        arrRefuseCount(*this, kArrItemCount);
        return 0;
    }
    // Taken before the edit, because a move leaves no other trace of where the selection was.
    CKDReg2D old;
    old.kPreReg();
    ckGetSelReg2D(&old, 0);
    // New entities are expected from this index on; the repaint of a copy starts here.
    const int before = grp->ckGetEntCn();
    const bool symbol = ckIsSymbolMode() != 0;
    int ok = 0;
    if (m_bCopy) {
        if (m_pattern.kind) {
            // The row edits take the number of copies, the grid edits below the full columns and
            // rows with the original included. A count of 5 is passed as 4.
            const int k = m_pattern.count - 1;
            const tagDVT2D s = m_pattern.ckLinearStep();
            ok = symbol ? grp->ckCmdCopyMovArraySymb(k, s, 0) : grp->ckCmdCopyMovArray(k, s, 0, nullptr);
        } else {
            const tagDVT2D s{m_pattern.pitchX, m_pattern.pitchY};
            ok = symbol ? grp->ckCmdCopyArraySymbRect(m_pattern.columns, m_pattern.rows, s, 0)
                        : grp->ckCmdCopyArrayRect(m_pattern.columns, m_pattern.rows, s, 0, nullptr);
        }
    } else {
        // Moving goes straight to the last position in one edit; the positions between are not
        // visited.
        const tagDVT2D move = m_pattern.ckLastOffset();
        ok = symbol ? grp->ckCmdMoveSymb(move, nullptr, 0, nullptr) : grp->ckCmdMove(move, 0, nullptr);
    }
    if (!ok) return 0;
    m_vtExecuted = m_vtInput;
    m_bExecuted = 1;
    ckSetModifiedFlag(1);
    // A copy repaints just the index range that was added, and nothing when the entity count did
    // not grow. A move repaints the old and the new box, each only if it is set.
    if (m_bCopy) {
        const int last = grp->ckGetEntCn() - 1;
        if (last >= before) ckUpdateViewsHint16(before, last, 0);
    } else {
        ckSetFlag4(1);
        CKDReg2D now;
        now.kPreReg();
        ckGetSelReg2D(&now, 0);
        if (opxform::isSet(old)) ckUpdateDrawHint4(&old);
        if (opxform::isSet(now)) ckUpdateDrawHint4(&now);
    }
    return 1;
}

int CKOpMovArray::ckOnStep() {
    // Points in another document do not run the array; the step is returned unchanged.
    if (ckIsOtherDoc()) return m_nPoint;
    ckExecute();
    // Back to the first point whether or not the array was made, so the next click or the execute
    // button starts from the same step.
    m_nPoint = 0;
    return CKOperate::ckOnStep();
}

int CKOpMovArray::ckOnCmdParam(CKCmdPack* pack) {
    // Slot 1 is not used by this command. The last number of each call equals the field's initial
    // value in CKArrayPattern, so the two should be changed together.
    if (!pack) return 0;
    pack->ckExchangeInt(0, m_pattern.kind, 0, 1, 0);
    pack->ckExchangeInt(2, m_pattern.columns, 1, kArrCountMax, 1);
    pack->ckExchangeInt(3, m_pattern.rows, 1, kArrCountMax, 1);
    pack->ckExchangeDouble(4, m_pattern.pitchX, 1e-6, 1e15, 10.0);
    pack->ckExchangeDouble(5, m_pattern.pitchY, 1e-6, 1e15, 10.0);
    pack->ckExchangeInt(6, m_pattern.count, 1, kArrCountMax, 1);
    pack->ckExchangeDouble(7, m_pattern.pitch, 1e-6, 1e15, 10.0);
    pack->ckExchangeDouble(8, m_pattern.angle, -360.0, 360.0, 45.0);
    return 1;
}

void CKOpMovArray::ckSetCmdValue(int index, double value, int mode) {
    // 110 and 111 name the kind by themselves (111 - 110 = 1, the row), while index 0 carries it
    // in the value. Other kinds are ignored.
    if (index == 110 || index == 111 || index == 0) {
        int kind = index == 0 ? int(value) : index - 110;
        if (kind < 0 || kind > 1) return;
        // Written to the combo and read back by OnBarKind, so a kind set by command takes the same
        // path as one chosen in the bar.
        ckExComboIndex(this, 0, kArrItemKind, kind);
        OnBarKind();
        return;
    }
    // Runs the same step as a click; the bar's execute button is mapped to this index.
    if (index == 115) {
        ckRedrawOpe(0);
        ckOnStep();
        ckUpdateOpeDraw(nullptr);
        return;
    }
    CKOpMove::ckSetCmdValue(index, value, mode);
}

void CKOpMovArray::ckUpdateCmdUI(int index, CCmdUI* cmdUI) {
    if ((index == 110 || index == 111) && cmdUI) {
        cmdUI->Enable(1);
        cmdUI->SetCheck(m_pattern.kind == index - 110 ? 1 : 0);
        return;
    }
    CKOpMove::ckUpdateCmdUI(index, cmdUI);
}

const CKRBarItemDef* CKOpMovArray::ckGetRBarDef() {
    const bool moveButton = m_nCmdID == 1565;
    if (m_pattern.kind) return moveButton ? kArrayLineMove : kArrayLineCopy;
    return moveButton ? kArrayRectMove : kArrayRectCopy;
}

void CKOpMovArray::ckDoRBarExchange(CKRBarExchange* ex) {
    CKOperate::ckDoRBarExchange(ex);
    opxform::exchangeCopy(*this, ex);
    // Exchanged through a local so that an index outside 0 and 1 never reaches the pattern. This
    // comes before the other fields, because the kind decides which of them the shared ids 34 and
    // 169 stand for.
    int kind = m_pattern.kind;
    ckDDXComboIndex(ex, kArrItemKind, kind);
    if (ex->m_nDirection == 1 && (kind == 0 || kind == 1)) m_pattern.kind = kind;
    ckSetCtrlRange(kArrItemCount, 1, kArrCountMax);
    if (m_pattern.kind) {
        ckDDXInt(ex, kArrItemCount, m_pattern.count);
        ckDDXLength(ex, kArrItemPitch, m_pattern.pitch, RBX_ROUNDLEN);
        ckDDXAngle(ex, kArrItemAngle, m_pattern.angle, RBX_ROUNDANG);
    } else {
        ckSetCtrlRange(kArrItemRows, 1, kArrCountMax);
        ckDDXInt(ex, kArrItemCount, m_pattern.columns);
        ckDDXInt(ex, kArrItemRows, m_pattern.rows);
        ckDDXLength(ex, kArrItemPitch, m_pattern.pitchX, RBX_ROUNDLEN);
        ckDDXLength(ex, kArrItemPitchY, m_pattern.pitchY, RBX_ROUNDLEN);
    }
}

void CKOpMovArray::OnBarCopyToggle() {
    ckUpdateOpeDraw(nullptr);
    opxform::toggleCopy(*this);
    ckUpdateOpeDraw(nullptr);
}

void CKOpMovArray::OnBarCount(int which) {
    const int id = which ? kArrItemRows : kArrItemCount;
    // A reference to the field the control stands for at present: the rows, or for id 34 the count
    // of a row or the columns of a grid.
    int& field = which ? m_pattern.rows : (m_pattern.kind ? m_pattern.count : m_pattern.columns);
    int value = field;
    if (!ckExInt(this, 1, id, value) || value <= 0) return;
    // The new count is tried on a copy of the pattern. When it does not fit, the pattern keeps its
    // old value and the control gets that value back before the message appears.
    CKArrayPattern trial = m_pattern;
    (which ? trial.rows : (trial.kind ? trial.count : trial.columns)) = value;
    if (!ckPatternFits(trial)) {
        int previous = field;
        ckExInt(this, 0, id, previous);
        arrRefuseCount(*this, id);
        return;
    }
    field = value;
    ckUpdateOpeDraw(nullptr);
    // Focus follows the bar: columns to rows to X distance in a grid, count to distance in a row.
    ckSetFocusCtrl(which || m_pattern.kind ? kArrItemPitch : kArrItemRows, 0);
}

void CKOpMovArray::OnBarPitch(int which) {
    const int id = which ? kArrItemPitchY : kArrItemPitch;
    double& field = which ? m_pattern.pitchY : (m_pattern.kind ? m_pattern.pitch : m_pattern.pitchX);
    double value = field;
    if (!ckExLength(this, 1, id, value)) return;
    field = value;
    ckUpdateOpeDraw(nullptr);
    // In a grid the focus goes from X to Y distance and then to the execute button; in a row it
    // goes from the distance to the angle.
    ckSetFocusCtrl(which ? kArrItemExec : (m_pattern.kind ? kArrItemAngle : kArrItemPitchY), 0);
}

void CKOpMovArray::OnBarAngle() {
    double value = m_pattern.angle;
    if (!ckExAngle(this, 1, kArrItemAngle, value)) return;
    m_pattern.angle = value;
    ckUpdateOpeDraw(nullptr);
    ckSetFocusCtrl(kArrItemExec, 0);
}

void CKOpMovArray::OnBarKind() {
    int kind = m_pattern.kind;
    // Choosing the present kind again ends here, which avoids a needless change of the bar.
    if (!ckExComboIndex(this, 1, kArrItemKind, kind) || kind < 0 || kind > 1 || kind == m_pattern.kind) return;
    // Updated once while the pattern still has the old kind and once with the new one, as the
    // preview and its region depend on it.
    ckUpdateOpeDraw(nullptr);
    m_pattern.kind = kind;
    ckUpdateOpeDraw(nullptr);
    // The kind selects another table in ckGetRBarDef, so this request must follow the assignment.
    ckPostSheetCode2();
}

void CKOpMovArray::ckBuildMsgMap(CKOpMsgMap& map) {
    // Each bar shows either 51 or 52, and both run the same toggle. Counts answer to
    // kArrEditEnter, the distances, angle and kind to kArrChange.
    map.On(51, CN_COMMAND, [this](UINT) { OnBarCopyToggle(); })
        .On(52, CN_COMMAND, [this](UINT) { OnBarCopyToggle(); })
        .On(kArrItemExec, CN_COMMAND, [this](UINT) { ckSetCmdValue(115, 0.0, 0); })
        .On(kArrItemCount, kArrEditEnter, [this](UINT) { OnBarCount(0); })
        .On(kArrItemRows, kArrEditEnter, [this](UINT) { OnBarCount(1); })
        .On(kArrItemPitch, kArrChange, [this](UINT) { OnBarPitch(0); })
        .On(kArrItemPitchY, kArrChange, [this](UINT) { OnBarPitch(1); })
        .On(kArrItemAngle, kArrChange, [this](UINT) { OnBarAngle(); })
        .On(kArrItemKind, kArrChange, [this](UINT) { OnBarKind(); });
    CKOpMove::ckBuildMsgMap(map);
}

// ---- CKOpRArray ----

CKOpRArray::CKOpRArray(int copy) : CKOpMove(copy, 0) {}

BOOL CKOpRArray::ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                              unsigned autoFlags) {
    // Calls CKOperate directly and so passes over the initialization of CKOpMove.
    if (!CKOperate::ckInitialize(doc, srcDoc, base, cmdId, pointMax, autoFlags)) return 0;
    m_regFrame.kPreReg();
    // The centre starts in the middle of the selection's box; without such a box the point is left
    // as it was.
    if (ckGetSelReg2D(&m_regFrame, 0)) m_regFrame.kGetCenterVt(&pt(0));
    return 1;
}

BOOL CKOpRArray::ckDrawOpe(CKDC& dc, int arg) {
    (void)dc;
    (void)arg;
    return 1;
}

BOOL CKOpRArray::ckCountFits(int count) const {
    if (!m_bCopy) return 1;
    const CZlEntGrp* grp = ckThisEntGrp();
    // The count includes the selection's own position: a count of 8 asks for 7 sets of copies.
    return grp && grp->ckIsArrayFit(grp->ckGetSelCn(), int64_t(count) - 1);
}

void CKOpRArray::ckOnMovePoint(UINT flags) {
    // Same hold as in CKOpMovArray: the preview returns once the point has left the executed
    // centre.
    if (m_bExecuted && arrDist(m_vtExecuted, m_vtInput) > kArrMoveZero) m_bExecuted = 0;
    CKOpMove::ckOnMovePoint(flags);
}

int CKOpRArray::ckOnStep() {
    // A count of 1 has nothing to make. This and the other early returns still go through the base
    // step, so the click is finished in the usual way.
    if (ckIsOtherDoc() || m_nCount <= 1) return CKOperate::ckOnStep();
    CZlEntGrp* grp = ckThisEntGrp();
    if (!grp || grp->ckGetSelCn() <= 0) return CKOperate::ckOnStep();
    if (!ckCountFits(m_nCount)) {
        arrRefuseCount(*this, kArrItemCount);
        return CKOperate::ckOnStep();
    }
    // The clicked point replaces the starting centre, and the edits below turn about it.
    pt(0) = m_vtInput;
    ckSetCurPoint(pt(0));
    const double step = m_dStepAngle * kArrRadPerDeg;
    if (m_bCopy) {
        const int before = grp->ckGetEntCn();
        if (grp->ckCmdCopyRotArray(m_nCount - 1, pt(0), step, 0, nullptr)) {
            m_vtExecuted = m_vtInput;
            m_bExecuted = 1;
            ckSetModifiedFlag(1);
            const int last = grp->ckGetEntCn() - 1;
            if (last >= before) ckUpdateViewsHint16(before, last, 0);
        }
    } else {
        // The selection is turned once by the whole angle: 4 positions at 45 degrees give 3 * 45 =
        // 135 degrees.
        const double turn = (m_nCount - 1) * step;
        if (opxform::rotateSelection(*this, pt(0), std::sin(turn), std::cos(turn), 0, 0)) {
            m_vtExecuted = m_vtInput;
            m_bExecuted = 1;
        }
    }
    return CKOperate::ckOnStep();
}

void CKOpRArray::ckOnDrawOpe(CKDC& dc) {
    // The preview turns about the current input point, so it follows the cursor before a centre is
    // clicked.
    if (m_bExecuted || ckIsOtherDoc() || m_nCount < 2 || !ckCountFits(m_nCount)) return;
    ArrPreviewDups dups(ckThisEntGrp());
    if (dups.m_ents.empty()) return;
    const double step = m_dStepAngle * kArrRadPerDeg;
    if (!m_bCopy) {
        const double turn = (m_nCount - 1) * step;
        dups.rotateAndDraw(dc, m_vtInput, std::sin(turn), std::cos(turn));
        return;
    }
    const double s = std::sin(step), c = std::cos(step);
    // The duplicates keep their turn, so one sine and cosine pair does for all: with 4 positions
    // at 45 degrees they are drawn at 45, 90 and 135.
    for (int i = 1; i < m_nCount; ++i) dups.rotateAndDraw(dc, m_vtInput, s, c);
}

BOOL CKOpRArray::ckGetOpeReg2D(CKDReg2D& region) {
    if (ckIsOtherDoc()) return 0;
    CKDReg2D sel;
    sel.kPreReg();
    if (!ckGetSelReg2D(&sel, 0)) return 0;
    region = sel;
    // The rotated boxes of the selection hold every rotated duplicate.
    const double step = m_dStepAngle * kArrRadPerDeg;
    // Unlike in a grid, the last position does not bound the others, so every turn is added. Each
    // angle is taken from the unturned box, not from the previous one.
    for (int i = 1; i < m_nCount && m_nCount >= 2; ++i) {
        tagDVT2D corners[4];
        const double a = i * step;
        opxform::turnedCorners(sel, m_vtInput, std::sin(a), std::cos(a), corners);
        region.kExpand(4, corners);
    }
    return 1;
}

int CKOpRArray::ckOnCmdParam(CKCmdPack* pack) {
    if (!pack) return 0;
    // The slots start at 1 here, and the defaults equal the initial values in the class.
    pack->ckExchangeInt(1, m_nCount, 1, kArrCountMax, 1);
    pack->ckExchangeDouble(2, m_dStepAngle, -360.0, 360.0, 45.0);
    return 1;
}

const CKRBarItemDef* CKOpRArray::ckGetRBarDef() { return m_bCopy ? kRArrayCopy : kRArrayMove; }

void CKOpRArray::ckDoRBarExchange(CKRBarExchange* ex) {
    CKOperate::ckDoRBarExchange(ex);
    opxform::exchangeCopy(*this, ex);
    ckSetCtrlRange(kArrItemCount, 1, kArrCountMax);
    ckDDXInt(ex, kArrItemCount, m_nCount);
    ckDDXAngle(ex, kArrItemAngle, m_dStepAngle, RBX_ROUNDANG);
}

void CKOpRArray::OnBarCopyToggle() { opxform::toggleCopy(*this); }

void CKOpRArray::OnBarCount() {
    int value = m_nCount;
    if (!ckExInt(this, 1, kArrItemCount, value) || value <= 0) return;
    // Tested before the field is set; a refused count leaves m_nCount alone and puts the old
    // number back in the control.
    if (!ckCountFits(value)) {
        int previous = m_nCount;
        ckExInt(this, 0, kArrItemCount, previous);
        arrRefuseCount(*this, kArrItemCount);
        return;
    }
    m_nCount = value;
    ckUpdateOpeDraw(nullptr);
    // Count and angle pass the focus to each other, as this bar has no execute button.
    ckSetFocusCtrl(kArrItemAngle, 0);
    ckShowStatus();
}

void CKOpRArray::OnBarAngle() {
    double value = m_dStepAngle;
    if (!ckExAngle(this, 1, kArrItemAngle, value)) return;
    m_dStepAngle = value;
    ckUpdateOpeDraw(nullptr);
    ckSetFocusCtrl(kArrItemCount, 0);
    ckShowStatus();
}

void CKOpRArray::ckBuildMsgMap(CKOpMsgMap& map) {
    map.On(51, CN_COMMAND, [this](UINT) { OnBarCopyToggle(); })
        .On(52, CN_COMMAND, [this](UINT) { OnBarCopyToggle(); })
        .On(kArrItemCount, kArrEditEnter, [this](UINT) { OnBarCount(); })
        .On(kArrItemAngle, kArrChange, [this](UINT) { OnBarAngle(); })
        .On(kArrItemCount, CN_COMMAND, [this](UINT) { ckShowStatus(); })
        .On(kArrItemAngle, CN_COMMAND, [this](UINT) { ckShowStatus(); });
    CKOpMove::ckBuildMsgMap(map);
}
