// Selection presets, search-filter setters and the typed pickers of the entity group.

#include "db/select/pickers.h"

#include "db/core/arc.h"
#include "db/geom/mvar.h"
#include "db/select/pick_state.h"
#include "db/select/sel_support.h"
#include "db/text/diml.h"

#include <cmath>
#include <initializer_list>
#include <numbers>

using namespace zlsel;

namespace {

using F = _CZlFilterECPLLG;

double sq(double v) { return v * v; }

// Only switches kinds on, so repeated calls add up. A type without a kind index is passed over
// silently.
void setTypes(F& f, std::initializer_list<int> types) {
    for (int t : types) {
        const int k = F::s_ckKindIndex(t);
        if (k >= 0) f.m_byKind[k] = 1;
    }
}

// The record in force cleared as a preset starts.
F& cleared(CZlBase* b) {
    // Each preset starts here, since kinds left from an earlier preset would otherwise stay
    // admitted. The property part and the EV record are switched off as well. The caller then
    // fills the returned record and calls ckSetFilterSel.
    b->theFilterSel().ckInit(0);
    b->ckInvalidFilterSelProp();
    b->theFilterSelEV().setEV_ON(0);
    return b->theFilterSel();
}

// The dimension line (P4, P5) of a linear dimension.
bool dimLinePoints(CZlEnt* e, tagDVT2D* line) {
    // The type test also guards the cast below, which is valid only for type 12.
    if (!e || e->ckType() != 12) return false;
    const tagDVT2D* p = static_cast<CZlDiml*>(e)->m_diml.pts;
    line[0] = p[4];
    line[1] = p[5];
    return true;
}
// The centre and measured point of a radius or diameter dimension.
bool dimCirclePoints(CZlEnt* e, tagDVT2D* centre, tagDVT2D* pt) {
    // A null entity, one that is not a dimension, and a dimension that returns no points all end
    // in false with both outputs untouched.
    const tagDVT2D* p = e && e->ckIsDimEnt() ? static_cast<CZlDim*>(e)->_ckDimbdrPts() : nullptr;
    if (!p) return false;
    *centre = p[0];
    *pt = p[1];
    return true;
}

// Resets the selection filter in force on every exit of a picker.
struct FilterReset {
    CZlEntGrp* grp;
    ~FilterReset() { grp->ckInvalidFilterSel(); }
};

} // namespace

// ---------------------------------------------------------------- search-filter setters

int ckSetSFilterColor(F& f, WORD colour) {
    // Numbers count from 1 and the array from 0, so colour 1 sets entry 0. A number out of range
    // returns 0 and changes nothing; the pen, line type and layer setters follow the same rule.
    if (colour < 1 || colour > F::kColorCn) return 0;
    f.m_byColor[colour - 1] = 1;
    return 1;
}

int ckSetSFilterPen(F& f, BYTE pen) {
    if (pen < 1 || pen > F::kPenCn) return 0;
    f.m_byPen[pen - 1] = 1;
    return 1;
}

int ckSetSFilterLType(F& f, BYTE ltype) {
    if (ltype < 1 || ltype > F::kLTypeCn) return 0;
    f.m_byLType[ltype - 1] = 1;
    return 1;
}

int ckSetSFilterLayer(F& f, short layer) {
    if (layer < 1 || layer > F::kLayerCn) return 0;
    f.m_byLayer[layer - 1] = 1;
    // Layers and groups have a switch of their own that must be raised with the value; the colour,
    // pen and line type setters only mark their entry.
    f.m_byLayerOn = 1;
    return 1;
}

int ckSetSFilterGroup(F& f, WORD group) {
    if (group < 1 || group > 10) return 0;
    // The record holds one group number, so a second call replaces the first, whereas colours and
    // layers add up.
    f.m_wGroup = group;
    f.m_byGroupOn = 1;
    return 1;
}

int ckSetSFilterEntType(F& f, int code) {
    switch (code) {
    // Accepted without adding any kind.
    case 30: return 1;
    // From here on one code can stand for several types: 34 admits circles and arcs, 36 adds lines
    // to them. The kinds are added to what the record already holds.
    case 34: setTypes(f, {3, 4}); return 1;
    case 35: setTypes(f, {5, 6}); return 1;
    case 36: setTypes(f, {1, 3, 4}); return 1;
    case 37: setTypes(f, {1, 3}); return 1;
    case 38: setTypes(f, {3, 5}); return 1;
    case 39: setTypes(f, {1, 4, 5}); return 1;
    case 40: setTypes(f, {1, 4}); return 1;
    case 41: f.ckSetDim(1); return 1;
    case 42: setTypes(f, {21, 22, 23, 24}); return 1;
    case 43: setTypes(f, {10, 54}); return 1;
    case 47: f.ckSetMeasureDim(1); return 1;
    case 50: setTypes(f, {3, 4, 7}); return 1;
    case 51: setTypes(f, {1, 3, 4, 7}); return 1;
    case 52: setTypes(f, {1, 4, 7}); return 1;
    case 63: setTypes(f, {60, 61}); return 1;
    case 64: setTypes(f, {60, 61, 62}); return 1;
    // Balloon and marker codes of the second kind have no setter code of their own.
    case 56: case 57: return 0;
    default: break;
    }
    // Three codes differ from the entity type they select: 11 means 54, 25 means 49 and 53 means
    // 45. All others are taken as the type itself.
    const int type = code == 11 ? 54 : code == 25 ? 49 : code == 53 ? 45 : code;
    const int k = F::s_ckKindIndex(type);
    // A type unknown to the record is reported as 0, unlike in setTypes, which ignores it.
    if (k < 0) return 0;
    f.m_byKind[k] = 1;
    return 1;
}

namespace zlsel {

bool dimDirMatches(const tagDVT2D& a, const tagDVT2D& b, double dir) {
    constexpr double pi = std::numbers::pi;
    // The angle is brought into the range from 0 up to but not including pi, so the order of the
    // two points does not matter: a line drawn at -135 degrees compares as 45. dir is in radians
    // and has to lie in the same range to match.
    double ang = std::atan2(b.y - a.y, b.x - a.x);
    while (ang < 0.0) ang += pi;
    while (ang >= pi) ang -= pi;
    return std::fabs(ang - dir) <= 0.00001;
}

bool dimKindPasses(int type, int kindMask) {
    // The range test comes before the shift, because a type below 12 would give a negative shift
    // count.
    if (type < 12 || type > 20) return false;
    // Bit 0 stands for type 12 and bit 8 for type 20. Type 14 tests 1 << 2, so a mask of 4 admits
    // only that type.
    return (kindMask & (1 << (type - 12))) != 0;
}

} // namespace zlsel

// ---------------------------------------------------------------- presets

void CZlBase::ckSetFilterSelLineOnly() {
    // The presets share one order: clear the record, mark what is admitted, then call
    // ckSetFilterSel so that the selection word is worked out from the finished record.
    setTypes(cleared(this), {1});
    ckSetFilterSel();
}
void CZlBase::ckSetFilterSelCircArcOnly() {
    setTypes(cleared(this), {3, 4});
    ckSetFilterSel();
}
void CZlBase::ckSetFilterSelOvalEarcOnly() {
    setTypes(cleared(this), {5, 6});
    ckSetFilterSel();
}
void CZlBase::ckSetFilterSelArcAbleOnly() {
    setTypes(cleared(this), {5, 6, 9});
    ckSetFilterSel();
}
void CZlBase::ckSetFilterSelArcFigOnly() {
    setTypes(cleared(this), {4});
    ckSetFilterSel();
}
void CZlBase::ckSetFilterSelTangentOnly(int withLines) {
    F& f = cleared(this);
    setTypes(f, {3, 4, 5, 6, 9});
    // Lines are optional because the caller decides whether they make sense for its command; the
    // curved types are admitted in either case.
    if (withLines) setTypes(f, {1});
    ckSetFilterSel();
}
void CZlBase::ckSetFilterSelDivAbleOnly(int withLines) {
    F& f = cleared(this);
    // The same choice as for tangents, but without type 9.
    setTypes(f, {3, 4, 5, 6});
    if (withLines) setTypes(f, {1});
    ckSetFilterSel();
}
void CZlBase::ckSetFilterSelClipModEnt() {
    setTypes(cleared(this), {1, 3, 4, 5, 6});
    ckSetFilterSel();
}
void CZlBase::ckSetFilterSelProjAbleOnly(int withSplines) {
    F& f = cleared(this);
    setTypes(f, {1, 3, 4, 5, 6, 7});
    if (withSplines) setTypes(f, {9});
    ckSetFilterSel();
}
void CZlBase::ckSetFilterSelCircArcHole() {
    setTypes(cleared(this), {3, 4, 7});
    ckSetFilterSel();
}
void CZlBase::ckSetFilterSelCornerArcOnly() {
    setTypes(cleared(this), {1, 3, 4});
    ckSetFilterSel();
}
void CZlBase::ckSetFilterSelTermObjOnly(int withSplines) {
    F& f = cleared(this);
    setTypes(f, {1, 4, 6});
    if (withSplines) setTypes(f, {9});
    ckSetFilterSel();
}
void CZlBase::ckSetFilterSelKnotObjOnly() {
    // Unlike the preset for ends, type 9 is admitted without being asked for.
    setTypes(cleared(this), {1, 4, 6, 9});
    ckSetFilterSel();
}
void CZlBase::ckSetFilterParamOnly() {
    cleared(this).ckSetMeasureDim(1);
    ckSetFilterSel();
}
void CZlBase::ckSetFilterDimOnly() {
    cleared(this).ckSetDim(1);
    ckSetFilterSel();
}
void CZlBase::ckSetFilterSelCZlSymbOnly(int members) {
    F& f = cleared(this);
    setTypes(f, {27});
    // Only the low byte is kept, so 256 would count as 0.
    f.m_bySymbSub = BYTE(members & 0xFF);
    ckSetFilterSel();
}
void CZlBase::ckSetFilterSelOrderAbleOnly() {
    cleared(this).ckSetOrderAble(1);
    ckSetFilterSel();
}
void CZlBase::ckSetFilterSelBlockAndSymb() {
    setTypes(cleared(this), {99, 27});
    ckSetFilterSel();
}
void CZlBase::ckSetFilterSelMarkupOnly() {
    // No kinds are marked; the record asks for the markup state alone. The picker using this
    // preset must also turn off the skipping of markups.
    cleared(this).m_byMarkup = 1;
    ckSetFilterSel();
}
void CZlBase::ckSetFilterSelBlankedOnly() {
    cleared(this).m_byBlanked = 1;
    ckSetFilterSel();
}
// Dimensions of the coordinate (71) and chamfer (18) kinds are not referred to.
void CZlBase::ckSetFilterSelGTOnly() {
    setTypes(cleared(this), {1, 3, 4, 5, 6, 7, 12, 13, 14, 15, 16, 17, 19, 20, 21, 22, 60});
    ckSetFilterSel();
}
void CZlBase::ckSetFilterSelTxLine() {
    F& f = cleared(this);
    setTypes(f, {1, 3, 4, 21, 22, 23});
    f.ckSetDim(1);
    ckSetFilterSel();
}

void CZlBase::ckSetFilterSelOffset(int keep) {
    F* f = nullptr;
    if (!keep) {
        f = &cleared(this);
        setTypes(*f, {1, 3, 4, 7, 5, 6});
    } else {
        // The record is evaluated before m_iKindOn is read below, because that value decides how
        // an existing filter is narrowed.
        ckSetFilterSel();
        f = &theFilterSel();
        // With keep, a filter that already limits kinds only loses splines. One without a kind
        // limit gets the figure kinds, the same set as without keep.
        if (f->m_iKindOn)
            f->m_byKind[F::K_SPLINE] = 0;
        else
            setTypes(*f, {1, 3, 4, 7, 5, 6});
    }
    f->ckDetectSelcFilter();
    // Set after the detection so that it holds whatever the detection found. If spline was the
    // only kind and has just been cleared, the record still filters by kind. The status is read
    // last and so includes this change.
    f->m_iKindOn = 1;
    m_bFilterSelOn = f->ckGetFilterSelStatus();
}

// ---------------------------------------------------------------- forwards

#define TVAN_FWD0(name)                                                                                           \
    void CZlEntGrp::name() {                                                                                      \
        if (m_pBase) m_pBase->name();                                                                             \
    }
// The same forward for presets with one argument, which is passed on unchanged. A group without a
// base does nothing.
#define TVAN_FWD1(name)                                                                                           \
    void CZlEntGrp::name(int v) {                                                                                 \
        if (m_pBase) m_pBase->name(v);                                                                            \
    }
// The typed pickers below call these group versions, so a preset added to the base needs a line
// here before a picker can use it.
TVAN_FWD0(ckSetFilterSelGTOnly)
TVAN_FWD0(ckSetFilterSelTxLine)
TVAN_FWD0(ckSetFilterSelLineOnly)
TVAN_FWD0(ckSetFilterSelCircArcOnly)
TVAN_FWD0(ckSetFilterSelOvalEarcOnly)
TVAN_FWD0(ckSetFilterSelArcAbleOnly)
TVAN_FWD1(ckSetFilterSelTangentOnly)
TVAN_FWD1(ckSetFilterSelDivAbleOnly)
TVAN_FWD0(ckSetFilterSelClipModEnt)
TVAN_FWD1(ckSetFilterSelOffset)
TVAN_FWD1(ckSetFilterSelProjAbleOnly)
TVAN_FWD0(ckSetFilterSelCircArcHole)
TVAN_FWD0(ckSetFilterSelCornerArcOnly)
TVAN_FWD1(ckSetFilterSelTermObjOnly)
TVAN_FWD0(ckSetFilterSelKnotObjOnly)
TVAN_FWD0(ckSetFilterParamOnly)
TVAN_FWD0(ckSetFilterDimOnly)
TVAN_FWD1(ckSetFilterSelCZlSymbOnly)
TVAN_FWD0(ckSetFilterSelArcFigOnly)
TVAN_FWD0(ckSetFilterSelOrderAbleOnly)
TVAN_FWD0(ckSetFilterSelMarkupOnly)
TVAN_FWD0(ckSetFilterSelBlockAndSymb)
TVAN_FWD0(ckSetFilterSelBlankedOnly)
#undef TVAN_FWD0
#undef TVAN_FWD1

// The selection word is recomputed too, so the drawing does not keep filtering by a
// cleared record.
void CZlEntGrp::ckInvalidFilterSel() {
    // Without a base there is no record to reset, so FilterReset may run on such a group too.
    if (!m_pBase) return;
    m_pBase->ckInvalidFilterSel();
    m_pBase->ckSetFilterSel();
}

// ---------------------------------------------------------------- typed pickers

namespace {

// One typed pick: preset, nearest pick, own test, selection; the filter reset on every exit.
template <class Preset, class Test>
int typedPick(CZlEntGrp* g, Preset preset, const tagDVT2D* pt, CZlEnt** outEnt, int* outIndex, int* part,
              int select, int includeSel, int clineMode, bool unmask, Test test, int skipMarkups = 1) {
    // Declared ahead of the preset so that every return below passes through its destructor.
    FilterReset reset{g};
    preset();
    CZlEnt* e = nullptr;
    int idx = -1;
    // A null point counts as a miss. It is checked first, so neither _ckSelObj nor the test
    // lambdas that read *pt see one.
    if (!pt || !g->_ckSelObj(pt, &e, &idx, includeSel, clineMode, nullptr, part, nullptr, nullptr, skipMarkups))
        return 0;
    // Only the one entity found is tested. If it is refused the pick ends with 0, with no second
    // try for the next nearest, and outEnt and outIndex keep their old values.
    if (!test(e)) return 0;
    if (outEnt) *outEnt = e;
    if (outIndex) *outIndex = idx;
    // Selecting comes last, so a refused entity is not selected.
    if (select) g->_ckSelectPicked(e, idx, unmask);
    return 1;
}

// For pickers whose preset alone decides what is admitted.
constexpr auto kNoTest = [](CZlEnt*) { return true; };

} // namespace

void CZlEntGrp::_ckSelectPicked(CZlEnt* e, int index, bool unmask) {
    if (!e || index < 0) return;
    // Done before the test for an existing selection, so a masked entity loses its mask bit even
    // when it is already selected.
    if (unmask && isMasked(e)) ckClearSelMaskBit(e, index);
    // Without this return a second pick of the same entity would list it twice.
    if (isSel(e)) return;
    e->_ckSelOn();
    // The state is read again after _ckSelOn, and the entity enters the list only if it really
    // became selected. This keeps the list and the entity's own state in agreement.
    if (isSel(e)) _ckIncSelCnAr(e, index);
}

int CZlEntGrp::ckSelObjTangent(const tagDVT2D* pt, CZlEnt** outEnt, int* outIndex, int select, int option,
                               int includeSel, int clineMode) {
    // This picker and the divide picker pass unmask as true, so a picked entity also loses its
    // mask bit; the other typed pickers leave masks alone.
    return typedPick(this, [&] { ckSetFilterSelTangentOnly(option); }, pt, outEnt, outIndex, nullptr, select,
                     includeSel, clineMode, true, kNoTest);
}

int CZlEntGrp::ckSelObjDivAble(const tagDVT2D* pt, CZlEnt** outEnt, int* outIndex, int select, int option,
                               int includeSel, int clineMode) {
    return typedPick(this, [&] { ckSetFilterSelDivAbleOnly(option); }, pt, outEnt, outIndex, nullptr, select,
                     includeSel, clineMode, true, kNoTest);
}

int CZlEntGrp::ckSelObjProjAble(const tagDVT2D* pt, CZlEnt** outEnt, int* outIndex, int select, int includeSel,
                                int clineMode) {
    // Splines are admitted in every call here, as the picker offers no option for them.
    return typedPick(this, [&] { ckSetFilterSelProjAbleOnly(1); }, pt, outEnt, outIndex, nullptr, select,
                     includeSel, clineMode, false, kNoTest);
}

int CZlEntGrp::ckSelObjCircArcHole(const tagDVT2D* pt, CZlEnt** outEnt, int* outIndex, int select,
                                   int includeSel, int clineMode) {
    return typedPick(this, [&] { ckSetFilterSelCircArcHole(); }, pt, outEnt, outIndex, nullptr, select,
                     includeSel, clineMode, false, kNoTest);
}

int CZlEntGrp::ckSelObjGT(const tagDVT2D* pt, CZlEnt** outEnt, int* outIndex, int* part, int select,
                          int includeSel, int clineMode) {
    // It must be a named object: the switch then stays on during the whole pick and goes back to
    // its former value once the result is known.
    _CSelGt gt(1);
    return typedPick(this, [&] { ckSetFilterSelGTOnly(); }, pt, outEnt, outIndex, part, select, includeSel,
                     clineMode, false, kNoTest);
}

int CZlEntGrp::ckSelObjTxLine(const tagDVT2D* pt, CZlEnt** outEnt, int* outIndex, int* part, int select,
                              int includeSel, int clineMode) {
    _CSelGt gt(1);
    return typedPick(this, [&] { ckSetFilterSelTxLine(); }, pt, outEnt, outIndex, part, select, includeSel,
                     clineMode, false, kNoTest);
}

int CZlEntGrp::ckSelObjLine(const tagDVT2D* pt, CZlEnt** outEnt, int* outIndex, int select, int includeSel,
                            int clineMode) {
    return typedPick(this, [&] { ckSetFilterSelLineOnly(); }, pt, outEnt, outIndex, nullptr, select, includeSel,
                     clineMode, false, kNoTest);
}

int CZlEntGrp::ckSelObjCircArc(const tagDVT2D* pt, CZlEnt** outEnt, int* outIndex, int select, int includeSel,
                               int clineMode) {
    return typedPick(this, [&] { ckSetFilterSelCircArcOnly(); }, pt, outEnt, outIndex, nullptr, select,
                     includeSel, clineMode, false, kNoTest);
}

int CZlEntGrp::ckSelObjOvalEarc(const tagDVT2D* pt, CZlEnt** outEnt, int* outIndex, int select, int includeSel,
                                int clineMode) {
    return typedPick(this, [&] { ckSetFilterSelOvalEarcOnly(); }, pt, outEnt, outIndex, nullptr, select,
                     includeSel, clineMode, false, kNoTest);
}

int CZlEntGrp::ckSelObjSepAble(const tagDVT2D* pt, CZlEnt** outEnt, int* outIndex, int select, int includeSel,
                               int clineMode) {
    // Uses the corner preset, which admits lines, circles and arcs.
    return typedPick(this, [&] { ckSetFilterSelCornerArcOnly(); }, pt, outEnt, outIndex, nullptr, select,
                     includeSel, clineMode, false, kNoTest);
}

int CZlEntGrp::ckSelObjArcAble(const tagDVT2D* pt, CZlEnt** outEnt, int* outIndex, int select, int includeSel,
                               int clineMode) {
    return typedPick(this, [&] { ckSetFilterSelArcAbleOnly(); }, pt, outEnt, outIndex, nullptr, select,
                     includeSel, clineMode, false, kNoTest);
}

int CZlEntGrp::ckSelObjParam(const tagDVT2D* pt, CZlEnt** outEnt, int* outIndex, int select, int includeSel,
                             int clineMode) {
    return typedPick(this, [&] { ckSetFilterParamOnly(); }, pt, outEnt, outIndex, nullptr, select, includeSel,
                     clineMode, false, kNoTest);
}

int CZlEntGrp::ckSelObjOnlyCZlSymb(const tagDVT2D* pt, CZlEnt** outEnt, int* outIndex, int select,
                                   int includeSel, int clineMode) {
    return typedPick(this, [&] { ckSetFilterSelCZlSymbOnly(0); }, pt, outEnt, outIndex, nullptr, select,
                     includeSel, clineMode, false, kNoTest);
}

int CZlEntGrp::ckSelOrderAbleObj(const tagDVT2D* pt, CZlEnt** outEnt, int* outIndex, int includeSel,
                                 int clineMode) {
    // select is fixed at 0: the entity is reported but not selected.
    return typedPick(this, [&] { ckSetFilterSelOrderAbleOnly(); }, pt, outEnt, outIndex, nullptr, 0, includeSel,
                     clineMode, false, kNoTest);
}

int CZlEntGrp::ckSelDimOnly(const tagDVT2D* pt, CZlEnt** outEnt, int* outIndex, int kindMask, int select,
                            int includeSel, int clineMode, const double* dir) {
    // The preset admits dimensions in general; this test narrows them to the kinds in the mask.
    // When dir is given only linear dimensions can pass, since the direction is read from their
    // dimension line.
    auto test = [&](CZlEnt* e) {
        const int type = e->ckType();
        if (!dimKindPasses(type, kindMask)) return false;
        if (!dir) return true;
        tagDVT2D line[2];
        return type == 12 && dimLinePoints(e, line) && dimDirMatches(line[0], line[1], *dir);
    };
    return typedPick(this, [&] { ckSetFilterDimOnly(); }, pt, outEnt, outIndex, nullptr, select, includeSel,
                     clineMode, false, test);
}

int CZlEntGrp::ckSelDimParamlAble(const tagDVT2D* pt, CZlEnt** outEnt, int* outIndex, int select, int includeSel,
                                  int clineMode) {
    // The bits stand for types 12, 14 and 20.
    return ckSelDimOnly(pt, outEnt, outIndex, 0x1 | 0x4 | 0x100, select, includeSel, clineMode, nullptr);
}

int CZlEntGrp::ckSelDimParamrAble(const tagDVT2D* pt, CZlEnt** outEnt, int* outIndex, int select, int includeSel,
                                  int clineMode) {
    // The bits stand for types 15, 16 and 17, the radius, large-arc and diameter dimensions.
    return ckSelDimOnly(pt, outEnt, outIndex, 0x8 | 0x10 | 0x20, select, includeSel, clineMode, nullptr);
}

int CZlEntGrp::ckSelDimParamAAble(const tagDVT2D* pt, CZlEnt** outEnt, int* outIndex, int select, int includeSel,
                                  int clineMode) {
    // The single bit stands for type 13.
    return ckSelDimOnly(pt, outEnt, outIndex, 0x2, select, includeSel, clineMode, nullptr);
}

int CZlEntGrp::ckSelTermObj(const tagDVT2D* pt, CZlEnt** outEnt, int* outIndex, int* outEnd, int select,
                            int includeSel, int clineMode, int option) {
    int end = 0;
    auto test = [&](CZlEnt* e) {
        const tagDVT2D* t = e->ckGetTermVt();
        if (!t) return false;
        // Squared distances are enough to find the nearer end. With the pick at (1,0) and ends at
        // (0,0) and (10,0) they are 1 and 81, so end 0 is reported.
        const double d0 = sq(t[0].x - pt->x) + sq(t[0].y - pt->y);
        const double d1 = sq(t[1].x - pt->x) + sq(t[1].y - pt->y);
        // On a tie the first end is kept.
        end = d1 < d0 ? 1 : 0;
        return true;
    };
    const int r = typedPick(this, [&] { ckSetFilterSelTermObjOnly(option); }, pt, outEnt, outIndex, nullptr, select,
                            includeSel, clineMode, false, test);
    // The test may have set end although the caller gets no entity, so it is handed out only on
    // success.
    if (r && outEnd) *outEnd = end;
    return r;
}

int CZlEntGrp::ckSelKnotObj(const tagDVT2D* pt, CZlEnt** outEnt, int* outIndex, int* outKnot, int select,
                            int includeSel, int clineMode) {
    int knot = -1;
    auto test = [&](CZlEnt* e) {
        int n = 0;
        const tagDVT2D* k = e->ckGetKnotVt(&n);
        if (!k || n <= 0) return false;
        // Starts at the largest value so that the first knot is normally taken. The strict
        // comparison below keeps the lower index when two knots are equally near.
        double best = _CKMVar::sm_dMAX;
        for (int i = 0; i < n; ++i) {
            const double d = sq(k[i].x - pt->x) + sq(k[i].y - pt->y);
            if (d < best) {
                best = d;
                knot = i;
            }
        }
        // Hitting the curve is not enough; the nearest knot must itself lie within the tolerance.
        // Both sides are squared: with tolerance 2, a knot 3 away gives 9 against 4 and is
        // refused.
        return best <= _kGetSelectTolrp2();
    };
    const int r = typedPick(this, [&] { ckSetFilterSelKnotObjOnly(); }, pt, outEnt, outIndex, nullptr, select,
                            includeSel, clineMode, false, test);
    // knot may hold the index of a knot that was too far away, so it is copied only after a
    // successful pick.
    if (r && outKnot) *outKnot = knot;
    return r;
}

int CZlEntGrp::ckSelObjMarkup(const tagDVT2D* pt, CZlEnt** outEnt, int* outIndex, int select, int includeSel,
                              int clineMode) {
    // The final 0 turns off the default skipping of markups, which would work against a preset
    // that asks for them.
    return typedPick(this, [&] { ckSetFilterSelMarkupOnly(); }, pt, outEnt, outIndex, nullptr, select, includeSel,
                     clineMode, false, kNoTest, 0);
}

int CZlEntGrp::ckSelObjBlockAndSymb(const tagDVT2D* pt, CZlEnt** outEnt, int* outIndex, int select,
                                    int includeSel, int clineMode) {
    return typedPick(this, [&] { ckSetFilterSelBlockAndSymb(); }, pt, outEnt, outIndex, nullptr, select,
                     includeSel, clineMode, false, kNoTest, 0);
}

int CZlEntGrp::ckSelObjBlanked(const tagDVT2D* pt, CZlEnt** outEnt, int* outIndex, int select, int includeSel,
                               int clineMode) {
    return typedPick(this, [&] { ckSetFilterSelBlankedOnly(); }, pt, outEnt, outIndex, nullptr, select,
                     includeSel, clineMode, false, kNoTest, 0);
}

int CZlEntGrp::ckSelSymbMask(int mode, CKDReg2D* region) {
    // Any mode other than 1 takes the file variant.
    return mode == 1 ? _ckSelSymbMaskDyna(region) : _ckSelSymbMaskFile(region);
}

// ---------------------------------------------------------------- list pickers

namespace {

// Every admitted entity hit at the point under the preset; the filter reset on every exit.
template <class Preset>
int listPick(CZlEntGrp* g, Preset preset, const tagDVT2D* pt, std::vector<CZlEnt*>& outEnts,
             CKIntAr& outIndexes, int select, int includeSel, int clineMode) {
    FilterReset reset{g};
    preset();
    // Both lists are emptied before the point is looked at, so a null point gives empty lists
    // instead of leftovers from an earlier call.
    outEnts.clear();
    outIndexes.ckSetCn(0);
    const int nearest = pt ? g->_ckSelObjCnt(pt, outEnts, outIndexes, includeSel, clineMode) : 0;
    // The two lists run in parallel: entry k of one belongs to entry k of the other. Masks are not
    // cleared here.
    if (select)
        for (size_t k = 0; k < outEnts.size(); ++k) g->_ckSelectPicked(outEnts[k], outIndexes[int(k)], false);
    return nearest;
}

} // namespace

int CZlEntGrp::ckSelObjCircArcCnt(const tagDVT2D* pt, std::vector<CZlEnt*>& outEnts, CKIntAr& outIndexes,
                                  int select, int includeSel, int clineMode) {
    return listPick(this, [&] { ckSetFilterSelCircArcOnly(); }, pt, outEnts, outIndexes, select, includeSel,
                    clineMode);
}

int CZlEntGrp::ckSelObjCircArcHoleCnt(const tagDVT2D* pt, std::vector<CZlEnt*>& outEnts, CKIntAr& outIndexes,
                                      int select, int includeSel, int clineMode) {
    return listPick(this, [&] { ckSetFilterSelCircArcHole(); }, pt, outEnts, outIndexes, select, includeSel,
                    clineMode);
}

int CZlEntGrp::ckSelObjSameDimCR_ArcCnt(CZlEnt* dim, const tagDVT2D* pt, std::vector<CZlEnt*>* outEnts,
                                        CKIntAr* outIndexes, int select, int includeSel, int clineMode) {
    // Placed before the argument checks, so even a call with an unsuitable dimension resets the
    // filter in force.
    FilterReset reset{this};
    if (!dim || !dim->ckIsDimEnt() || (dim->ckType() != 15 && dim->ckType() != 17)) return 0;
    tagDVT2D k{}, q{};
    if (!dimCirclePoints(dim, &k, &q)) return 0;
    // The radius is the distance from the centre k to the measured point q: k at (0,0) and q at
    // (3,4) give 5.
    const double r = std::hypot(q.x - k.x, q.y - k.y);
    ckSetFilterSelArcFigOnly();
    // The hits go into local lists first, so the caller's lists receive only arcs that pass the
    // tests below.
    std::vector<CZlEnt*> found;
    CKIntAr foundIdx;
    // The search is made at the dimension's measured point, not at pt, because an arc of this
    // dimension is expected to pass through it.
    _ckSelObjCnt(&q, found, foundIdx, includeSel, clineMode);
    int n = 0;
    for (size_t i = 0; i < found.size(); ++i) {
        CZlEnt* e = found[i];
        if (e->ckType() != 4) continue;
        const CZlArc* a = static_cast<const CZlArc*>(e);
        // The arc must share the dimension's centre and then its radius, each within 0.000001. For
        // centre (0,0) and radius 5, an arc starting at (0,5) stays and one starting at (0,5.1) is
        // dropped.
        if (std::hypot(a->vt[0].x - k.x, a->vt[0].y - k.y) >= 0.000001) continue;
        if (std::fabs(std::hypot(a->vt[1].x - k.x, a->vt[1].y - k.y) - r) >= 0.000001) continue;
        int part = 0;
        double d = 0.0;
        // pt is optional here: when given, the arc must be hit there as well, which picks out one
        // of several arcs on the same circle.
        if (pt && !e->ckSelect(pt, &part, &d)) continue;
        // Matches are appended and the caller's lists are not emptied first, unlike in listPick.
        // Either list may be null, and the result counts only the matches of this call.
        if (outEnts) outEnts->push_back(e);
        if (outIndexes) outIndexes->kInc(foundIdx[int(i)]);
        if (select) _ckSelectPicked(e, foundIdx[int(i)], false);
        ++n;
    }
    return n;
}
