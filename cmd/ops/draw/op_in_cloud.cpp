/*
 * Replaces the sides of a closed loop with chains of arcs that bulge outward, and stores them as
 * one block. The inherited selection code finds the loop; ckMakeCloud then runs ckCloudArcs, which
 * splits each side with ckCloudChords and shapes each arc with ckMakeCloudArc, trims the arcs at
 * the corners and moves the kept ones into the block. m_dMaxLength sets the chord length and
 * m_dPitch the bulge, and a change of length in the bar pulls the pitch down to half of it.
 * ckEndCloud clears the outline so that the next loop can be picked.
 */
#include "cmd/ops/draw/op_in_cloud.h"

#include "cmd/app/cmd_table.h"
#include "cmd/app/doc.h"
#include "cmd/ops/bars/rbar_item_def.h"
#include "cmd/ops/core/cmd_pack.h"
#include "cmd/ops/core/op_msg_map.h"
#include "cmd/ops/core/rbar_exchange.h"
#include "cmd/ops/draw/op_in_circle.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/sub_ent.h"
#include "db/geom/curve_cross.h"
#include "db/geom/line_cross.h"
#include "db/geom/ptrk_grp.h"
#include "db/geom/reg2d.h"
#include "db/geom/sub_grp.h"
#include "db/special/block.h"
#include "platform/msgbox.h"
#include "ui/kit/kit_res.h"
#include "ui/kit/kit_wnd.h"

#include <cmath>
#include <memory>

namespace {

constexpr double kCloudZero = 0.000001;
// Ten times kCloudZero, so the probe point in ckCloudArcs clearly leaves the side yet stays close
// beside it.
constexpr double kCloudInsideStep = 0.00001;
constexpr double kCloudTwoPi = 6.283185307179586;
// "作図できませんでした。最大長・ピッチの値を確認して下さい。"
constexpr UINT kCloudMsgFailed = 11090;
constexpr int kCloudSelChange = 1;

enum CloudBarItem : int {
    kCloudItemStyle = 60,
    kCloudItemExec = 7,
    kCloudItemPitch = 167,
    kCloudItemMaxLength = 168
};

#define TVAN_CLOUD_BAR_TAIL                                                                          \
    {3, 8, 0, 0, {}, nullptr}, {60, 0, 0, 0, rbBitmap(9133), u"スタイル読込"}, {1, 8, 0, 0, {}, nullptr}
#define TVAN_CLOUD_BAR_LOOP                                                                          \
    {178, 76, 0, 0, rbText(u"自動閉ﾙｰﾌﾟ選択\nﾄﾚｰｽ閉ﾙｰﾌﾟ選択\n多点ﾙｰﾌﾟ選択\n要素部分選択\n閉ﾙｰﾌﾟ解除"), nullptr}, \
        {181, 34, 0, 0, rbText(u"実・仮\n実\n仮"), u"実仮フィルタ"}, {1, 8, 0, 0, {}, nullptr},              \
        {4, 0, 0, 0, rbText(u"最大長"), nullptr}, {168, 44, 0x108, 0, {}, nullptr},                    \
        {112, 0, 0, 0, {}, nullptr}, {4, 0, 0, 0, rbText(u"ピッチ"), nullptr},                           \
        {167, 44, 0x108, 0, {}, nullptr}, {113, 0, 0, 0, {}, nullptr}, {1, 8, 0, 0, {}, nullptr},       \
        {7, 40, 0, 0, rbText(u"終了"), nullptr}, {0, 0, 0, 0, {}, nullptr}

const CKRBarItemDef kCloudBar[] = {{91, 20, 0, 0, {}, nullptr}, {99, 35, 0, 0, {}, nullptr},
                                   {98, 54, 0, 0, {}, nullptr}, {97, 20, 0, 0, {}, nullptr},
                                   {135, 30, 0, 0, {}, nullptr}, TVAN_CLOUD_BAR_TAIL,
                                   TVAN_CLOUD_BAR_LOOP};
// The markup variant: no layer combo, no style load.
const CKRBarItemDef kCloudMarkupBar[] = {{91, 20, 0, 0, {}, nullptr}, {99, 35, 0, 0, {}, nullptr},
                                         {98, 54, 0, 0, {}, nullptr}, {97, 20, 0, 0, {}, nullptr},
                                         {3, 8, 0, 0, {}, nullptr}, TVAN_CLOUD_BAR_LOOP};

#undef TVAN_CLOUD_BAR_TAIL
#undef TVAN_CLOUD_BAR_LOOP

const CKOpMakerRegistration kRegInCloudMark("CKOpInCloudMark", [](const std::vector<int>& args) -> CKOperate* {
    return new CKOpInCloudMark(args.empty() ? 0 : args[0]);
});

double cloudAngle(const tagDVT2D& c, const tagDVT2D& p) {
    double a = std::atan2(p.y - c.y, p.x - c.x);
    return a < 0.0 ? a + kCloudTwoPi : a;
}

// fmod keeps the sign of its argument, so a negative remainder is lifted by one turn: -1.5 becomes
// about 4.78.
double cloudWrap(double a) {
    a = std::fmod(a, kCloudTwoPi);
    return a < 0.0 ? a + kCloudTwoPi : a;
}

// The angle swept from the arc's start to p along its direction.
double cloudSweepTo(const tagZlARC& arc, const tagDVT2D& p) {
    // For a start at angle 0 and p at a quarter turn, dir 1 gives a quarter turn and dir 0 gives
    // three quarters.
    const double s = cloudAngle(arc.vt[0], arc.vt[1]);
    const double t = cloudAngle(arc.vt[0], p);
    return arc.dir == 1 ? cloudWrap(t - s) : cloudWrap(s - t);
}

double cloudDist(const tagDVT2D& a, const tagDVT2D& b) { return std::hypot(b.x - a.x, b.y - a.y); }

// Null slots are arcs already handed to the block; they are skipped so the block keeps them.
void cloudDeleteArcs(std::vector<CZlArc*>& arcs) {
    for (CZlArc* a : arcs)
        if (a) a->ckDel();
    arcs.clear();
}

} // namespace

// Finds the circle through a, b and q and sets arc to run from a to b past q. Returns 0 when
// points coincide or all three lie on a line, after which arc may be partly filled.
int ckMakeCloudArc(const tagDVT2D& a, const tagDVT2D& b, const tagDVT2D& q, tagZlARC& arc) {
    if (cloudDist(a, b) < kCloudZero || cloudDist(q, b) < kCloudZero) return 0;
    // The perpendicular bisectors of a-b and b-q, worked relative to a.
    const tagDVT2D rb{b.x - a.x, b.y - a.y};
    const tagDVT2D rq{q.x - a.x, q.y - a.y};
    const tagDVT2D m1{rb.x / 2, rb.y / 2};
    const tagDVT2D m2{(rb.x + rq.x) / 2, (rb.y + rq.y) / 2};
    // Each row is a normal vector and a constant. For a (0, 0), b (10, 0) and q (5, -5) the rows
    // reduce to x = 5 and x + y = 5, giving centre (5, 0) and radius 5; side is then -50 and dir
    // 1.
    const tyLINE_COFF l1{rb.x, rb.y, -(rb.x * m1.x + rb.y * m1.y)};
    const tyLINE_COFF l2{rq.x - rb.x, rq.y - rb.y, -((rq.x - rb.x) * m2.x + (rq.y - rb.y) * m2.y)};
    double cx = 0.0, cy = 0.0;
    if (!Linear2_Equ_Solve(&l1, &l2, &cx, &cy)) return 0;
    arc.vt[0] = {a.x + cx, a.y + cy};
    arc.r = std::hypot(cx, cy);
    arc.vt[1] = a;
    arc.vt[2] = b;
    // Counter-clockwise from a to b passes the side to the right of a->b: the side of q
    // decides the direction (exact where a comparison with the arc's middle is not).
    const double side = rb.x * rq.y - rb.y * rq.x;
    if (side == 0.0 || !std::isfinite(arc.r)) return 0;
    arc.dir = side < 0.0 ? 1 : 0;
    return 1;
}

// Cuts a side of length len into chords near m and reports in step the full chord, which scales
// the bulge of a shorter last one. With m 10, a length of 25 gives 10, 10, 5; 20.5 leaves less
// than a tenth of m over, so it gives two of 10.25; 0.5 gives none.
std::vector<double> ckCloudChords(double len, double m, double* step) {
    std::vector<double> chords;
    if (step) *step = m;
    // Written as negations so that NaN is refused as well.
    if (!(m > 0.0) || !(len > 0.0)) return chords;
    if (std::fabs(len - m) < kCloudZero) return {m};
    const double k = std::floor(len / m);
    double full = m;
    double steps = k;
    if (std::fmod(len, m) < 0.1 * m) {
        // The remainder is spread over the full steps; too short a side has none.
        if (k < 1.0) return chords;
        steps = k - 1.0;
        full = len / k;
    }
    if (step) *step = full;
    for (int i = 0; i < int(steps); ++i)
        chords.push_back(full);
    // In the spread case one step was held back above, so the last chord takes up the rounding
    // here.
    const double rest = len - steps * full;
    if (rest > kCloudZero) chords.push_back(rest);
    return chords;
}

CKOpInCloudMark::CKOpInCloudMark(int markup) : m_bMarkup(markup ? 1 : 0) {}

BOOL CKOpInCloudMark::ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                                   unsigned autoFlags) {
    (void)pointMax;
    // Fixed at 3 points whatever the caller passes. m_arc is loaded only after this succeeds, and
    // each cloud arc is a duplicate of it.
    if (!CKOperate::ckInitialize(doc, srcDoc, base, cmdId, 3, autoFlags)) return 0;
    m_arc.ckLoadDef(base, -1);
    return 1;
}

// Once the selection has ended, the next click makes the cloud. The cursor, message, point mode
// and button methods below make the same test and have to agree with this one.
int CKOpInCloudMark::ckGetSelMethod() {
    if (ckIsSelectionEnded()) return 16;
    return CKOpInLoopArea::ckGetSelMethod();
}

int CKOpInCloudMark::ckOnStep() {
    if (ckIsSelectionEnded()) {
        ckMakeCloud();
    } else if (ckGetLoopCount() > 0 && m_nSelMode != LOOP_REMOVE) {
        // One loop makes one cloud: further clicks wait for the cloud.
    } else {
        CKOpSelK::ckOnStep();
        if (ckIsEnableTermpoint()) {
            ckEnableCtrl(kCloudItemExec, 1);
            ckSetFocusCtrl(kCloudItemExec, 0);
        }
    }
    if (m_pDoc) m_pDoc->ckChangePropSheet(1, 0);
    ckShowStatus();
    return m_nPoint;
}

int CKOpInCloudMark::ckBackStep(int n) {
    (void)n;
    return ckBackStepSelection();
}

int CKOpInCloudMark::ckGetCursorID() {
    if (ckIsSelectionEnded()) return OPCURSOR_NEXT;
    return CKOpSelK::ckGetCursorID();
}

BOOL CKOpInCloudMark::ckIsPmodeEnabled() {
    if (ckIsSelectionEnded()) return 1;
    return CKOpSelK::ckIsPmodeEnabled();
}

unsigned CKOpInCloudMark::ckGetPmodeFlags() {
    if (ckIsSelectionEnded()) return 1;
    return CKOpSelK::ckGetPmodeFlags();
}

// Modes 6, 8 and 9 switch to message 10769 once ckIsEnableTermpoint allows finishing; the remove
// mode and the sub-steps of mode 8 are tested first and keep their own text.
UINT CKOpInCloudMark::ckGetStepMessageID() {
    if (ckIsSelectionEnded()) return 10769;
    const BOOL finish = ckIsEnableTermpoint();
    switch (curMode()) {
    case 6:
        if (ckIsRemoveMode()) return 10817;
        return finish ? 10769 : 10909;
    case 8:
        if (ckGetSubStep() == 1) return 10748;
        if (ckGetSubStep() == 2) return 10718;
        return finish ? 10769 : 10717;
    case 9:
        return finish ? 10769 : 10799;
    case 13:
        return 10748;
    default:
        return 10798;
    }
}

void CKOpInCloudMark::ckOnMovePoint(UINT flags) {
    CKOpInLoopArea::ckOnMovePoint(flags);
    ckExLength(this, 0, kCloudItemPitch, m_dPitch, TRUE);
    ckExLength(this, 0, kCloudItemMaxLength, m_dMaxLength, TRUE);
}

BOOL CKOpInCloudMark::ckOnLButtonDown(UINT flags, int x, int y, CZilView* view) {
    if (ckIsSelectionEnded()) return CKOperate::ckOnLButtonDown(flags, x, y, view);
    return CKOpSelK::ckOnLButtonDown(flags, x, y, view);
}

void CKOpInCloudMark::ckOnInputTermpoint(int arg) {
    (void)arg;
    // In mode 9 the fence points become a loop only here, so this comes before the loop count is
    // checked.
    if (curMode() == 9) ckAddLoopTrack();
    if (ckGetLoopCount() <= 0) return;
    ckUpdateHintObj();
    ckEmptyTrackFree();
    m_nSelPoint = 0;
    ckMakeCloud();
}

// out receives the arcs in loop order, runs two numbers per side: the index of its first arc and
// its arc count. On false, out still holds the arcs made so far, and the caller deletes them.
bool CKOpInCloudMark::ckCloudArcs(CZlSubGrp& loop, int count, std::vector<CZlArc*>& out, std::vector<int>& runs) {
    CZlEntGrp* grp = ckThisEntGrp();
    const double m = m_dMaxLength;
    const double p = m_dPitch;
    for (int i = 0; i < count; ++i) {
        CZlSubEnt* piece = loop.ckGetObj(i);
        const tagDVT2D* s = piece ? CZlSubGrp::s_ckGetSubTermVt(piece, 0) : nullptr;
        const tagDVT2D* e = piece ? CZlSubGrp::s_ckGetSubTermVt(piece, 1) : nullptr;
        if (!s || !e) return false;
        // Only the two ends count, so a curved piece is treated as the straight line between them.
        const tagDVT2D start = *s, end = *e;
        const double len = cloudDist(start, end);
        if (len < kCloudZero) return false;
        const tagDVT2D t{(end.x - start.x) / len, (end.y - start.y) / len};
        // n starts to the right of the direction of travel. A point just off the middle of the
        // side is tested; if it is inside the loop, n turns round so that the arcs bulge outward.
        tagDVT2D n{t.y, -t.x};
        const tagDVT2D probe{(start.x + end.x) / 2 + kCloudInsideStep * n.x,
                             (start.y + end.y) / 2 + kCloudInsideStep * n.y};
        const int32_t chain = count;
        if (loop._ckIsInSide(probe, 1, &chain, 1.0)) n = {-n.x, -n.y};
        double full = m;
        const std::vector<double> chords = ckCloudChords(len, m, &full);
        if (chords.empty()) return false;
        runs.push_back(int(out.size()));
        runs.push_back(int(chords.size()));
        tagDVT2D a = start;
        double along = 0.0;
        for (size_t k = 0; k < chords.size(); ++k) {
            along += chords[k];
            // The last chord ends on the side's end point itself.
            const tagDVT2D b = k + 1 == chords.size() ? end : tagDVT2D{start.x + along * t.x, start.y + along * t.y};
            // Shorter chords get a smaller bulge in proportion, so the arcs keep one shape: with
            // pitch 5 and full chord 10, a last chord of 5 bulges 2.5.
            const double bulge = p * (chords[k] / full);
            const tagDVT2D q{(a.x + b.x) / 2 + bulge * n.x, (a.y + b.y) / 2 + bulge * n.y};
            auto* arc = static_cast<CZlArc*>(m_arc.ckDup(grp));
            if (!arc) return false;
            // Stored before it is shaped, so that an arc ckMakeCloudArc refuses is deleted with
            // the others.
            out.push_back(arc);
            if (!ckMakeCloudArc(a, b, q, *arc)) return false;
            a = b;
        }
    }
    return true;
}

int CKOpInCloudMark::ckMakeCloud() {
    CZlEntGrp* grp = ckThisEntGrp();
    CZlPtrkGrp* loops = grp ? grp->thisPtrkGrpLoop() : nullptr;
    if (!m_pBase || !loops || loops->ckGetLoopCn() <= 0) return -1;
    CZlSubGrp loop;
    if (!loops->ckGetCZlSubGrp(&loop)) return -1;
    int count = 0;
    // Only the first loop is used, and count is then held to the pieces the sub-group really has.
    loops->ckGetLoopIndex(0, &count);
    count = std::min(count, loop.ckGetCn());
    CKDReg2D loopReg;
    loops->ckCalReg2D(0, count, &loopReg);
    const int before = grp->ckGetEntCn();
    // Each path from here has to reach ckOnCmdEnd, with 0 after a failure and 1 once the block is
    // in.
    m_pBase->ckOnCmdBegin(1, 0, nullptr);

    std::vector<CZlArc*> arcs;
    std::vector<int> runs; // per side: first arc, arc count
    if (!ckCloudArcs(loop, count, arcs, runs) || arcs.empty()) {
        cloudDeleteArcs(arcs);
        m_pBase->ckOnCmdEnd(0, nullptr);
        QString text;
        tvui::LoadResString(kCloudMsgFailed, text);
        plat::messageBox(text, MB_OK | MB_ICONINFORMATION);
        return -1;
    }

    // Corners: where the arcs of two sides overlap (a concave corner) both are cut at their
    // crossing and the arcs beyond it dropped.
    const int sides = int(runs.size() / 2);
    std::vector<int> keepFirst(static_cast<size_t>(sides)), keepLast(static_cast<size_t>(sides));
    // Inclusive ranges of arcs to keep. Two sides of three arcs give 0 to 2 and 3 to 5; a cut
    // between arcs 1 and 3 shortens the first range to 0 to 1, and arc 2 is dropped.
    for (int i = 0; i < sides; ++i) {
        keepFirst[size_t(i)] = runs[size_t(2 * i)];
        keepLast[size_t(i)] = runs[size_t(2 * i)] + runs[size_t(2 * i + 1)] - 1;
    }
    // The last side is paired with the first. A single side would be paired with itself, so it is
    // left alone.
    for (int i = 0; sides > 1 && i < sides; ++i) {
        const int j = (i + 1) % sides;
        bool cut = false;
        // Both searches start at the corner and move away from it, and the first usable crossing
        // ends them.
        for (int a = keepLast[size_t(i)]; !cut && a >= keepFirst[size_t(i)]; --a) {
            for (int b = keepFirst[size_t(j)]; !cut && b <= keepLast[size_t(j)]; ++b) {
                CZlArc& first = *arcs[size_t(a)];
                CZlArc& second = *arcs[size_t(b)];
                uint16_t n = 0;
                tagDVT2D xs[100];
                if (!_kVecCalcCrossEnt(&first, &second, &n, xs, 1)) continue;
                for (int k = 0; !cut && k < int(n) && k < 100; ++k) {
                    const tagDVT2D& x = xs[k];
                    // Neighbouring sides share the corner point, so touching at an arc end is no
                    // overlap.
                    if (cloudDist(x, first.vt[1]) <= kCloudZero || cloudDist(x, first.vt[2]) <= kCloudZero ||
                        cloudDist(x, second.vt[1]) <= kCloudZero || cloudDist(x, second.vt[2]) <= kCloudZero)
                        continue;
                    // Refuses a crossing that lies past the end of first. Only end points move
                    // afterwards; centre, radius and dir stay, so both arcs remain on their
                    // circles.
                    if (cloudSweepTo(first, x) >= cloudSweepTo(first, first.vt[2])) continue;
                    first.vt[2] = x;
                    second.vt[1] = x;
                    keepLast[size_t(i)] = a;
                    keepFirst[size_t(j)] = b;
                    cut = true;
                }
            }
        }
    }

    auto* block = new CZlBlock(grp);
    block->ckLoadDef(m_pBase, -1);
    block->_ckSelOff();
    if (m_bMarkup) block->SetMarkupBit();
    block->m_vtIns = loopReg.vmin;
    block->m_dAngle = 0.0;
    block->m_dScale = 1.0;
    CZlEntGrp* members = block->thisGrp();
    for (int i = 0; i < sides; ++i) {
        for (int a = keepFirst[size_t(i)]; a <= keepLast[size_t(i)]; ++a) {
            CZlArc*& arc = arcs[size_t(a)];
            if (m_bMarkup) arc->SetMarkupBit();
            arc->coInvalidate();
            members->ckInc(arc, 1, 0, nullptr);
            // From here the arc belongs to the block's group; clearing the slot leaves only the
            // trimmed arcs for cloudDeleteArcs.
            arc = nullptr;
        }
    }
    cloudDeleteArcs(arcs);
    members->ckReBuildGrpCnAr(0);
    block->coInvalidate();
    block->ckCalReg2D(nullptr, grp);
    const int index = grp->ckInc(block, 1, 0, nullptr);
    m_navi.ckAddTouchEnt(index);
    m_pBase->ckOnCmdEnd(1, nullptr);
    ckSetModifiedFlag(1);
    ckUpdateViewsHint16(before, grp->ckGetEntCn() - 1, 1);
    ckEndCloud(loopReg, count);
    return index;
}

void CKOpInCloudMark::ckEndCloud(const CKDReg2D& loopReg, int pieces) {
    CZlEntGrp* grp = ckThisEntGrp();
    // The last fence point of a fence outline; a corner of the loop otherwise.
    const int at = std::max(0, pieces - 1);
    // Read before m_vtsFence is emptied below. The count test keeps the index inside the fence.
    const tagDVT2D cur = curMode() == 9 && m_vtsFence.ckGetCn() > at ? m_vtsFence[at] : loopReg.vmin;
    m_nPoint = 0;
    ckSetCurPoint(cur);
    m_vtsFence.ckEmpty();
    m_nSelPoint = 0;
    if (grp) grp->ckExSelectAll(0, 0, 0, 0);
    ckRefreshPropSheet(1, 0);
    ckShowStatus();
    CKDReg2D reg = loopReg;
    reg.kExpand(m_vtInput);
    ckUpdateDrawHint4(&reg);
}

// ---- bar, values, handlers ----

const CKRBarItemDef* CKOpInCloudMark::ckGetRBarDef() { return m_bMarkup ? kCloudMarkupBar : kCloudBar; }

void CKOpInCloudMark::ckDoRBarExchange(CKRBarExchange* exchange) {
    CKOpInLoopArea::ckDoRBarExchange(exchange);
    ckDDXLength(exchange, kCloudItemPitch, m_dPitch, RBX_ROUNDLEN);
    ckDDXLength(exchange, kCloudItemMaxLength, m_dMaxLength, RBX_ROUNDLEN);
    // Set after the exchange, because the limit depends on the maximum length it may have changed.
    // At half the chord an arc is a semicircle: chord 10, pitch 5, radius 5.
    ckSetCtrlRange(kCloudItemPitch, kCloudZero, m_dMaxLength / 2);
}

void CKOpInCloudMark::ckBuildMsgMap(CKOpMsgMap& map) {
    map.On(kCloudItemPitch, kCloudSelChange, [this](UINT) { OnBarPitch(); })
        .On(kCloudItemMaxLength, kCloudSelChange, [this](UINT) { OnBarMaxLength(); })
        .On(kCloudItemExec, CN_COMMAND, [this](UINT) {
            if (ckIsEnableTermpoint()) ckOnInputTermpoint(0);
        });
    map.OnUpdate(kCloudItemExec, [this](CCmdUI* ui) { ui->Enable(ckIsEnableTermpoint()); });
    CKOpInLoopArea::ckBuildMsgMap(map);
}

void CKOpInCloudMark::OnBarPitch() {
    double pitch = m_dPitch;
    if (!ckExLength(this, 1, kCloudItemPitch, pitch)) return;
    m_dPitch = pitch;
    ckSetFocusCtrl(kCloudItemMaxLength, 0);
}

void CKOpInCloudMark::OnBarMaxLength() {
    double length = m_dMaxLength;
    if (!ckExLength(this, 1, kCloudItemMaxLength, length)) return;
    m_dMaxLength = length;
    // A shorter length can pull the pitch down: from 10 and 5, a new length of 6 gives pitch 3,
    // which is written back to the bar.
    if (m_dPitch > m_dMaxLength / 2) {
        m_dPitch = m_dMaxLength / 2;
        ckExLength(this, 0, kCloudItemPitch, m_dPitch);
    }
    ckSetCtrlRange(kCloudItemPitch, kCloudZero, m_dMaxLength / 2);
    ckSetFocusCtrl(kCloudItemPitch, 0);
}

int CKOpInCloudMark::ckOnCmdParam(CKCmdPack* pack) {
    if (!pack) return 0;
    pack->ckExchangeInt(0, m_nRealVirtual, 0, 2, 1);
    pack->ckExchangeInt(1, m_nSelMode, 0, 4, 0);
    pack->ckExchangeDouble(2, m_dMaxLength, kCloudZero, 1e15, 10.0);
    pack->ckExchangeDouble(3, m_dPitch, kCloudZero, 1e15, 5.0);
    // The exchange writes m_nSelMode directly, so the mode change has to be followed up after a
    // load.
    if (pack->ckIsLoad()) ckOnSelModeChange();
    return 1;
}

void CKOpInCloudMark::ckSetCmdValue(int index, double value, int mode) {
    if (index == 100) {
        if (ckIsEnableTermpoint()) ckOnInputTermpoint(0);
        return;
    }
    // The paint's finish and inner-loop values are no values of this command.
    if (index == 101 || index == 116) {
        CKOperate::ckSetCmdValue(index, value, mode);
        return;
    }
    CKOpInLoopArea::ckSetCmdValue(index, value, mode);
}

void CKOpInCloudMark::ckUpdateCmdUI(int index, CCmdUI* cmdUI) {
    if (!cmdUI) return;
    if (index == 100) {
        cmdUI->Enable(ckIsEnableTermpoint());
        return;
    }
    if (index == 101 || index == 116) {
        CKOperate::ckUpdateCmdUI(index, cmdUI);
        return;
    }
    CKOpInLoopArea::ckUpdateCmdUI(index, cmdUI);
}

void CKOpInCloudMark::ckLoadStyleFile() {
    // The markup bar has no style button, and a call by another route does nothing either.
    if (!m_bMarkup) ::ckLoadStyle(this);
}
