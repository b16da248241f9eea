// The facade's edit commands: copies, moves, deletes, symbol, attribute, text and dimension-text
// edits, fillets, chamfers and trims, each through the group's undoable edit. The CmdS forms act
// on the selection, the Cmd forms on a list of entity indexes given as a CXIntAr.

#include "automation/base_x_parts.h"
#include "automation/base_x_util.h"
#include "automation/ent_attr_x.h"
#include "automation/int_ar_x.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/core/pic_info.h"
#include "db/geom/vec_angle.h"
#include "db/special/block.h"
#include "db/text/text_string.h"

#include <algorithm>
#include <cmath>
#include <vector>

using namespace bx;
using plat::PArgs;
using plat::PDispatch;
using plat::PHResult;
using plat::PKind;
using plat::PVariant;
using plat::pMethod;

namespace {

// Factors of copies, scales and annotation scales; a move by scale has no upper bound.
constexpr double kMinFactor = 1e-6;
// Both ends are allowed, as bxInRange includes its limits. kMinFactor also serves as the smallest
// radius of the fillets and the smallest length of bxChamfer1.
constexpr double kMaxFactor = 1e15;
// Fillet radii and chamfer lengths.
constexpr double kMaxLength = 1e15;
// Corner edits: the new line or arc takes the first entity's attributes.
constexpr UINT kCornerFlags = 4;

// Every comparison with NaN is false, so the range has to be tested in this positive form; asking
// whether v lies outside the limits would let NaN through.
bool bxInRange(double v, double lo, double hi) { return v >= lo && v <= hi; } // false for NaN

// The turn of an angle in degrees.
struct BxTurn {
    // The public constructor takes degrees, as the automation arguments do: 90 gives a sine of 1
    // and a cosine of nearly 0. Angles already in radians must come in through ofRadians.
    explicit BxTurn(double deg) : BxTurn(deg * kRadPerDeg, 0) {}
    static BxTurn ofRadians(double rad) { return BxTurn(rad, 0); }
    double sin, cos;

private:
    // The unused int only tells this radian constructor apart from the one for degrees.
    BxTurn(double rad, int) : sin(std::sin(rad)), cos(std::cos(rad)) {}
};

// The index list of a CXIntAr argument: ascending, each index once. False for another object,
// an empty list or an index outside the group.
bool bxIndexList(const PVariant& v, const CZlEntGrp& grp, CKIntAr& out) {
    // The count of the group is passed along so that the indexes are checked against the group as
    // it is now. On failure out is left untouched, and the caller must not start the edit.
    std::vector<int> indexes;
    if (!CXIntAr::s_ckIndexListOf(v, grp.ckGetEntCn(), indexes)) return false;
    out.kCopy(int(indexes.size()), indexes.data());
    return true;
}

// A layer that may take edits: 1-255, neither hidden nor locked.
bool bxOpenLayer(CTvBaseX& x, int n) {
    // Needs an attached database, as GetZlBase is used without a test. The callers get here only
    // after they found a group, and thisEntGrp gives none without a database.
    if (n < 1 || n > 255) return false;
    const CZlLayer* layer = x.GetZlBase()->ckGetCZlPicInfo()->ckGetLayer(n);
    return layer && !bxLayerClosed(*layer);
}

// An attribute object's layer, when it sets one, may take edits.
bool bxAttrLayerOpen(CTvBaseX& x, const CxEntAttr& attr) {
    // The layer number counts only when its byte in the map is checked. An object that sets just a
    // colour passes here whatever its m_wLayer holds.
    if (!(attr.thisMap().m_by[_CZlEntAttrMAP::LAYER] & ZLMAP_CHECKED)) return true;
    return bxOpenLayer(x, attr.thisAttr().m_wLayer);
}

// What an edit is given: the facade, its group, the arguments after the list and the list
// (null: the selection).
struct BxEdit {
    // Holds references and views into the running call, so a BxEdit lives on the handler's stack
    // and must not be kept after it.
    CTvBaseX& x;
    CZlEntGrp& grp;
    // Index 0 is the first argument after the list in both forms: for CmdCopyScale(list, base,
    // factor) it is the base, just as for CmdSCopyScale(base, factor). That lets one edit function
    // serve both.
    PArgs a;
    CKIntAr* list;

    int chain() const { return x.ckChainFlag(); }
    // Only the selection can be empty at this point, because bxIndexList has already refused an
    // empty list.
    bool noSelection() const { return !list && grp.ckGetSelCn() == 0; }
    // The document is marked modified; the edit's result is passed on.
    void touched() { x.SetModifiedFlag(1); }
};

using BxEditFn = int (*)(BxEdit&);

// The selection form (Listed false) or the list form (argument 0 the list) of an edit; its
// result as the member's BOOL.
template <bool Listed, BxEditFn Fn>
PHResult bxForm(PDispatch& d, PArgs a, PVariant& r) {
    // The edit function is a template argument, so each pair of form and edit becomes a plain
    // function that fits a table row. Without a group, or with a refused list, the edit is not
    // called and the client gets False.
    CTvBaseX& x = self(d);
    CZlEntGrp* grp = x.thisEntGrp();
    int result = 0;
    if (grp) {
        // Declared outside the branches because the BxEdit of the list form points to it while the
        // edit runs.
        CKIntAr list;
        if (!Listed) {
            BxEdit e{x, *grp, a, nullptr};
            result = Fn(e);
        } else if (bxIndexList(a[0], *grp, list)) {
            // Drops the list from the arguments, so that the edit sees the same positions as in
            // the selection form.
            BxEdit e{x, *grp, a.subspan(1), &list};
            result = Fn(e);
        }
    }
    return retBool(r, result != 0);
}

// ---- copies and moves ----

int bxCopyInLayer(BxEdit& e) {
    const int layer = e.a[0].i2;
    // The target must be 2 or higher here, whereas bxMoveInLayer also takes layer 1.
    if (layer < 2 || !bxOpenLayer(e.x, layer)) return 0;
    // The document is marked ahead of the edit, whatever the edit then returns. The text edits,
    // the corner edits and bxRepeat mark it only after success.
    e.touched();
    const int ok = e.grp.ckCmdCopyLayer(layer, 0, 1, e.chain(), e.list);
    // Called after a failed edit too, as in the other edits that can put entities on another
    // layer.
    e.grp.ckReSetLayerStatus();
    return ok;
}

// A move to a layer is an attribute edit in which this code checks only the layer byte of the map;
// the colour, pen and line type in attr are not requested.
int bxMoveInLayer(BxEdit& e) {
    const int layer = e.a[0].i2;
    if (!bxOpenLayer(e.x, layer) || e.noSelection()) return 0;
    _CZlEntAttr attr;
    attr.m_wLayer = WORD(layer);
    _CZlEntAttrMAP map;
    map.m_by[_CZlEntAttrMAP::LAYER] = ZLMAP_CHECKED;
    e.touched();
    const int ok = e.grp.ckCmdChxEntAttr(attr, map, e.chain(), e.list);
    e.grp.ckReSetLayerStatus();
    return ok;
}

// Mirror about the line through two points; two equal points give no line.
template <bool Copy>
int bxMirror(BxEdit& e, const tagDVT2D& a, const tagDVT2D& b) {
    // The comparison is exact: two points that differ by the smallest amount still count as a
    // line.
    if (a.x == b.x && a.y == b.y) return 0;
    const tagDVT2D axis[2] = {a, b};
    e.touched();
    return Copy ? e.grp.ckCmdCopyMirror(axis, e.chain(), e.list) : e.grp.ckCmdMirror(axis, e.chain(), e.list);
}
template <bool Copy>
int bxMirror2pts(BxEdit& e) {
    // Both points are converted before bxMirror marks the document, so a bad argument leaves no
    // trace.
    tagDVT2D a, b;
    if (!bxPoint(e.a[0], a) || !bxPoint(e.a[1], b)) return 0;
    return bxMirror<Copy>(e, a, b);
}
template <bool Copy>
int bxMirrorHorz(BxEdit& e) {
    tagDVT2D p;
    if (!bxPoint(e.a[0], p)) return 0;
    // A second point one unit to the right makes the axis horizontal: (3, 4) gives the line
    // through (3, 4) and (4, 4). From about 2^53 up, adding 1.0 can round back to the same number;
    // bxMirror then sees two equal points and returns 0.
    return bxMirror<Copy>(e, p, {p.x + 1.0, p.y});
}
template <bool Copy>
int bxMirrorVert(BxEdit& e) {
    tagDVT2D p;
    if (!bxPoint(e.a[0], p)) return 0;
    // The same with a step upwards: (3, 4) gives the axis through (3, 4) and (3, 5).
    return bxMirror<Copy>(e, p, {p.x, p.y + 1.0});
}

// Repeated copies: the first edit chained by the undo mode, the others to it, so that the call
// is one undo step; the first failure ends them. Marked modified once all succeeded.
template <class Step>
int bxRepeat(BxEdit& e, int n, Step&& step) {
    // With three copies and a chain flag of 0 the steps get 0, 1 and 1, so that one undo takes
    // back all three. A count of 0 would skip the loop and report success; the callers pass the
    // count to bxPoints or bxNumbers first.
    for (int i = 0; i < n; ++i)
        if (!step(i, i == 0 ? e.chain() : 1)) return 0;
    e.touched();
    return 1;
}

// Every displacement is measured from the base, not from the copy before: base (1, 1) with targets
// (4, 1) and (1, 6) gives the moves (3, 0) and (0, 5).
int bxCopyPaMlti(BxEdit& e) {
    tagDVT2D base;
    std::vector<tagDVT2D> to;
    const int n = e.a[2].i2;
    if (!bxPoint(e.a[0], base) || !bxPoints(e.a[1], n, to)) return 0;
    return bxRepeat(e, n, [&](int i, int chain) {
        const tagDVT2D move{to[size_t(i)].x - base.x, to[size_t(i)].y - base.y};
        return e.grp.ckCmdCopyMov(move, chain, e.list);
    });
}

// Takes a single destination, unlike bxCopyPaMlti: from (2, 3) to (5, 3) the entities move by (3,
// 0).
int bxMovePaMlti(BxEdit& e) {
    tagDVT2D base, dest;
    if (!bxPoint(e.a[0], base) || !bxPoint(e.a[1], dest)) return 0;
    e.touched();
    return e.grp.ckCmdMove({dest.x - base.x, dest.y - base.y}, e.chain(), e.list);
}

// The angles are in degrees and are not added up: 30 and 90 ask for turns of 30 and 90, not of 30
// and 120.
int bxCopyRoMagl(BxEdit& e) {
    tagDVT2D centre;
    std::vector<double> angles;
    const int n = e.a[2].i2;
    if (!bxPoint(e.a[0], centre) || !bxNumbers(e.a[1], n, angles)) return 0;
    return bxRepeat(e, n, [&](int i, int chain) {
        const BxTurn t(angles[size_t(i)]);
        return e.grp.ckCmdCopyRot(centre, t.sin, t.cos, chain, nullptr, e.list);
    });
}

int bxMoveRoCpa(BxEdit& e) {
    tagDVT2D centre;
    const double angle = e.a[1].r8;
    // An infinite angle has to be refused here, as its sine and cosine would be NaN and would go
    // into the turn handed to the group.
    if (e.noSelection() || !bxPoint(e.a[0], centre) || !std::isfinite(angle)) return 0;
    const BxTurn t(angle);
    e.touched();
    return e.grp.ckCmdRotate(centre, t.sin, t.cos, e.chain(), nullptr, e.list);
}

int bxCopyScale(BxEdit& e) {
    tagDVT2D base;
    const double f = e.a[1].r8;
    // Zero, negative factors and NaN all fail the range test, so this command cannot mirror by way
    // of a negative scale.
    if (!bxPoint(e.a[0], base) || !bxInRange(f, kMinFactor, kMaxFactor)) return 0;
    e.touched();
    return e.grp.ckCmdCopyScale(base, f, e.chain(), e.list);
}

int bxMoveScale(BxEdit& e) {
    tagDVT2D base;
    const double f = e.a[1].r8;
    // The negated comparison refuses NaN, which a plain f < kMinFactor would let through. Infinity
    // passes it, hence the separate test.
    if (e.noSelection() || !bxPoint(e.a[0], base) || !(f >= kMinFactor) || !std::isfinite(f)) return 0;
    e.touched();
    return e.grp.ckCmdScale(base, f, e.chain(), e.list);
}

// Makes no test of its own: with an empty selection the group still gets the call, and its answer
// is passed on.
int bxDel(BxEdit& e) {
    e.touched();
    return e.grp.ckCmdDel(e.list, 0, nullptr, e.chain());
}

// ---- symbols: the selection must be one symbol with all of its members ----

bool bxSymbEditable(BxEdit& e) { return e.grp.ckIsSymbEditAble() != 0; }

int bxCopySymbArry(BxEdit& e) {
    const double dx = e.a[0].r8, dy = e.a[1].r8;
    const int across = e.a[2].i2, down = e.a[3].i2;
    // The signs are tested before the product, because -2 times -3 is 6 and would pass. A product
    // of 1 is the symbol alone and leaves nothing to copy. Two shorts cannot overflow the int
    // product: 32767 squared is 1,073,676,289.
    if (!bxSymbEditable(e) || across < 0 || down < 0 || across * down <= 1) return 0;
    if (!std::isfinite(dx) || !std::isfinite(dy)) return 0;
    e.touched();
    return e.grp.ckCmdCopyArraySymbRect(across, down, {dx, dy}, e.chain());
}

// The turn and move that bring the direction a1->a2 at a1 onto b1->b2 at b1.
bool bxFloat(BxEdit& e, tagDVT2D& a1, BxTurn& turn, tagDVT2D& move) {
    tagDVT2D a2, b1, b2;
    if (!bxPoint(e.a[0], a1) || !bxPoint(e.a[1], a2) || !bxPoint(e.a[2], b1) || !bxPoint(e.a[3], b2)) return false;
    // The turn is the difference of the two directions. With a from (0, 0) to (1, 0) and b from
    // (5, 5) to (5, 6) it is 90 degrees and the move is (5, 5). The distances between the points
    // play no part, so nothing is scaled.
    const double rad = _kGetAngleLine2P(b1, b2) - _kGetAngleLine2P(a1, a2);
    turn = BxTurn::ofRadians(rad);
    // Enough to bring a1 onto b1, because the turn is made about a1 and leaves that point in
    // place.
    move = {b1.x - a1.x, b1.y - a1.y};
    return true;
}

int bxCopySymbFloat(BxEdit& e) {
    tagDVT2D base, move;
    // BxTurn has no default constructor; the zero turn is replaced by bxFloat before it is used.
    BxTurn turn(0.0);
    if (!bxSymbEditable(e) || !bxFloat(e, base, turn, move)) return 0;
    e.touched();
    return e.grp.ckCmdCopyRotSymb(base, turn.sin, turn.cos, e.chain(), &move);
}

// Differs from bxCopySymbFloat only in the group call, where a null stands before the chain flag.
// Mind that when changing one after the other.
int bxMoveSymbFloat(BxEdit& e) {
    tagDVT2D base, move;
    BxTurn turn(0.0);
    if (!bxSymbEditable(e) || !bxFloat(e, base, turn, move)) return 0;
    e.touched();
    return e.grp.ckCmdRotateSymb(base, turn.sin, turn.cos, nullptr, e.chain(), &move);
}

// The symbol counterpart of bxCopyRoMagl: the angles count separately from the same centre, and
// bxRepeat ties the copies into one undo step.
int bxCopySymbMagl(BxEdit& e) {
    tagDVT2D centre;
    std::vector<double> angles;
    const int n = e.a[2].i2;
    if (!bxSymbEditable(e) || !bxPoint(e.a[0], centre) || !bxNumbers(e.a[1], n, angles)) return 0;
    return bxRepeat(e, n, [&](int i, int chain) {
        const BxTurn t(angles[size_t(i)]);
        return e.grp.ckCmdCopyRotSymb(centre, t.sin, t.cos, chain);
    });
}

// Turns the symbol itself by one angle in degrees; the list of angles belongs to the copying form
// only.
int bxMoveSymbMagl(BxEdit& e) {
    tagDVT2D centre;
    const double angle = e.a[1].r8;
    if (!bxSymbEditable(e) || !bxPoint(e.a[0], centre) || !std::isfinite(angle)) return 0;
    const BxTurn t(angle);
    e.touched();
    return e.grp.ckCmdRotateSymb(centre, t.sin, t.cos, nullptr, e.chain());
}

// As in bxCopyPaMlti, each target is measured from the base and not from the copy before it.
int bxCopySymbMlti(BxEdit& e) {
    tagDVT2D base;
    std::vector<tagDVT2D> to;
    const int n = e.a[2].i2;
    if (!bxSymbEditable(e) || !bxPoint(e.a[0], base) || !bxPoints(e.a[1], n, to)) return 0;
    return bxRepeat(e, n, [&](int i, int chain) {
        return e.grp.ckCmdCopyMovSymb({to[size_t(i)].x - base.x, to[size_t(i)].y - base.y}, chain);
    });
}

int bxMoveSymbMlti(BxEdit& e) {
    tagDVT2D base, dest;
    if (!bxSymbEditable(e) || !bxPoint(e.a[0], base) || !bxPoint(e.a[1], dest)) return 0;
    e.touched();
    return e.grp.ckCmdMoveSymb({dest.x - base.x, dest.y - base.y}, nullptr, e.chain());
}

int bxChxSymbMode(BxEdit& e) {
    static constexpr int kCodes[] = {1, 3, 5}; // normal, above, below
    const int mode = e.a[0].i2;
    // The range test protects the lookup in kCodes: mode 0 gives 1, mode 1 gives 3 and mode 2
    // gives 5.
    if (!bxSymbEditable(e) || mode < 0 || mode > 2) return 0;
    e.touched();
    return e.grp.ckCmdChxModeSymb(kCodes[mode], e.chain());
}

int bxDelSymb(BxEdit& e) {
    // Only the selection form has to be a single complete symbol; a list goes to the group without
    // that test.
    if (!e.list && !bxSymbEditable(e)) return 0;
    e.touched();
    return e.grp.ckCmdDelSymb(nullptr, e.chain(), e.list);
}

// A selected symbol loses its symbol entity (the members stay as entities); else the selected
// blocks fall apart into their members.
int bxSeprSymb(BxEdit& e) {
    int index = -1;
    if (e.grp._ckGetSelZlSymb(&index) && index >= 0) {
        e.touched();
        // A list of one, so that only the symbol entity is deleted. With a null list the delete
        // would act on the whole selection, members included.
        CKIntAr one;
        one.kInc(index);
        return e.grp.ckCmdDel(&one, 0, nullptr, e.chain());
    }
    if (!e.grp._ckGetSelZlSymbBlock(&index)) return 0;
    // Unlike the delete above, this call is not given the chain flag.
    if (!e.grp.ckCmdSepBlock(0, 1)) return 0;
    e.touched();
    return 1;
}

// Registers the selection as a symbol block based at the point; always an undo step of its own.
int bxDynaSymb(BxEdit& e) {
    tagDVT2D at;
    const QString name = e.a[1].str;
    const int kind = e.a[2].i2;
    if (!bxPoint(e.a[0], at) || kind < 0 || kind > 2 || name.isEmpty()) return 0;
    e.grp._ckSelSymbMaskDyna(nullptr);
    // Tested after _ckSelSymbMaskDyna, so that the selection as that call leaves it must hold
    // something.
    if (e.grp.ckGetSelCn() == 0) return 0;
    // Keep early returns out of the lines from here to ckCmdMerBlock: until that call takes the
    // block, nobody else would free it.
    auto* block = new CZlBlock(&e.grp);
    // Has to come before the assignments below, which replace loaded defaults with the values of
    // this symbol.
    block->ckLoadDef(e.x.GetZlBase(), -1);
    block->m_vtIns = at;
    block->m_dAngle = 0.0;
    block->m_dScale = 1.0;
    block->m_strName = name;
    // Both position bits are cleared first, since the loaded defaults may carry either. Kind 0
    // leaves them clear, 1 sets BLK_UP and 2 sets BLK_DOWN.
    block->m_dwMode &= ~DWORD(_CTvBlock::BLK_UP | _CTvBlock::BLK_DOWN);
    if (kind == 1) block->m_dwMode |= _CTvBlock::BLK_UP;
    if (kind == 2) block->m_dwMode |= _CTvBlock::BLK_DOWN;
    block->m_dwMode |= _CTvBlock::BLK_SYMB;
    block->coSetBlkFrom(_CTvBlock::IndexFromOf(27));
    e.touched();
    return e.grp.ckCmdMerBlock(block, 0, 0, 0); // the group destroys a block it cannot make
}

// ---- attributes, texts and scales ----

const CxEntAttr* bxAttrArg(const PVariant& v) {
    // The class is checked by name before the cast; an empty argument or another object gives
    // null, which bxChxAttr refuses. The pointer is borrowed from the argument and lasts no longer
    // than it does.
    return v.obj && v.obj->ckIsKindOf("CxEntAttr") ? static_cast<const CxEntAttr*>(v.obj.get()) : nullptr;
}

// The common end of the selection, list and single-index forms. All refusals come before the
// document is marked, so a closed target layer or an empty selection changes nothing.
int bxChxAttr(BxEdit& e, const CxEntAttr* attr) {
    if (!attr || !bxAttrLayerOpen(e.x, *attr) || e.noSelection()) return 0;
    e.touched();
    const int ok = e.grp.ckCmdChxEntAttr(attr->thisAttr(), attr->thisMap(), e.chain(), e.list);
    e.grp.ckReSetLayerStatus();
    return ok;
}
int bxChxEntAttr(BxEdit& e) { return bxChxAttr(e, bxAttrArg(e.a[0])); }

PHResult bxChxEntAttrAt(PDispatch& d, PArgs a, PVariant& r) {
    CTvBaseX& x = self(d);
    CZlEntGrp* grp = x.thisEntGrp();
    const long index = a[0].i4;
    // The bounds are tested on the long value; only after that is it narrowed to int for the list.
    if (!grp || index < 0 || index >= grp->ckGetEntCn()) return retBool(r, false);
    CKIntAr one;
    one.kInc(int(index));
    // A single entity is handled as a list of one, so the selection plays no part.
    BxEdit e{x, *grp, a.subspan(1), &one};
    return retBool(r, bxChxAttr(e, bxAttrArg(a[1])) != 0);
}

// A text given in code form, in display form (the text itself when that comes out empty).
QString bxDisplayText(const QString& code) {
    QString text;
    if (!_CZlStr::ckCodeToTextU(code, text, 0)) text = code;
    return text;
}

int bxChxStr(BxEdit& e) {
    const QString& code = e.a[0].str;
    // An empty text is refused here, while bxChxDimStr hands one on to the group.
    if (code.isEmpty()) return 0;
    const int ok = e.grp.ckCmdChxCZlStr(e.list, bxDisplayText(code), e.chain(), 0);
    if (ok) e.touched();
    return ok;
}

int bxChxDimStr(BxEdit& e) {
    CKIntAr sorted;
    const CKIntAr* targets = e.list;
    // The sorted selection is gathered only for the check below; the edit itself still gets the
    // null list and works on the selection.
    if (!targets) {
        e.grp.ckSortGetSelAr(sorted);
        targets = &sorted;
    }
    // One entity that is not a dimension refuses the whole edit, so no part of a mixed set is
    // changed.
    if (!e.grp.ckIsAllEntDim(targets->ckGetCn(), targets->ckGetData())) return 0;
    const int ok = e.grp.ckCmdChxCZlDimStr(e.list, bxDisplayText(e.a[0].str), 1, e.chain(), nullptr);
    if (ok) e.touched();
    return ok;
}

// Annotation scales are always an undo step of their own.
int bxChxAntScale(BxEdit& e) {
    const double f = e.a[0].r8;
    if (!bxInRange(f, kMinFactor, kMaxFactor)) return 0;
    if (!e.list) {
        e.touched();
        return e.grp.coCmdAnnScale(f, 0, 0);
    }
    // The listed entities join the selection for the edit and leave it after.
    const int n = e.list->ckGetCn();
    const int* indexes = e.list->ckGetData();
    // coCmdAnnScale takes no list, so the only way to hand it the listed entities is through the
    // selection.
    if (!e.grp.ckSelOnArray(n, indexes, 0)) return 0;
    e.touched();
    const int ok = e.grp.coCmdAnnScale(f, 0, 0);
    // Done whatever the edit returned, so that a failed edit does not leave the listed entities
    // selected.
    e.grp.ckSelOffArray(n, indexes);
    return ok;
}

// ---- fillets, chamfers, trims and dimension text positions ----

template <class Edit>
PHResult bxCorner(PDispatch& d, PArgs a, PVariant& r, double lo, int points, Edit&& edit) {
    // The common frame of the fillets and chamfers: argument 0 is the radius or length, the points
    // follow from argument 1. The array p holds two points, so points must not exceed 2.
    CTvBaseX& x = self(d);
    CZlEntGrp* grp = x.thisEntGrp();
    tagDVT2D p[2];
    bool ok = grp && bxInRange(a[0].r8, lo, kMaxLength);
    // Stops at the first argument that is no point; the edit then does not run.
    for (int i = 0; ok && i < points; ++i) ok = bxPoint(a[1 + size_t(i)], p[i]);
    if (!ok) return retBool(r, false);
    const int result = edit(*grp, a[0].r8, p, x.ckChainFlag());
    if (result) x.SetModifiedFlag(1);
    return retBool(r, result != 0);
}

// A radius of 0 is refused, as the lower limit is kMinFactor.
PHResult bxFillet1(PDispatch& d, PArgs a, PVariant& r) {
    return bxCorner(d, a, r, kMinFactor, 1, [](CZlEntGrp& g, double v, const tagDVT2D* p, int chain) {
        return g.ckCmdFilletPoint(v, &p[0], chain, kCornerFlags);
    });
}
PHResult bxFillet2(PDispatch& d, PArgs a, PVariant& r) {
    return bxCorner(d, a, r, kMinFactor, 2, [](CZlEntGrp& g, double v, const tagDVT2D* p, int chain) {
        return g.ckCmdFillet2Ent(v, &p[0], &p[1], chain, kCornerFlags);
    });
}
PHResult bxChamfer1(PDispatch& d, PArgs a, PVariant& r) {
    return bxCorner(d, a, r, kMinFactor, 1, [](CZlEntGrp& g, double v, const tagDVT2D* p, int chain) {
        return g.ckCmdChamferPoint(v, -1.0, &p[0], chain, kCornerFlags);
    });
}
// The lower limit is 0.0 here, so a length of 0 reaches the group, which bxChamfer1 does not
// allow.
PHResult bxChamfer2(PDispatch& d, PArgs a, PVariant& r) {
    return bxCorner(d, a, r, 0.0, 2, [](CZlEntGrp& g, double v, const tagDVT2D* p, int chain) {
        return g.ckCmdChamfer2Ent(v, -1.0, &p[0], &p[1], chain, kCornerFlags);
    });
}

// A short-result edit of points at arguments first.. (count of them); the document is marked
// modified when it changed.
template <int First, int Count, class Edit>
PHResult bxPointEdit(PDispatch& d, PArgs a, PVariant& r, Edit&& edit) {
    // First skips the arguments before the points: with First 1 and Count 2, arguments 1 and 2
    // become p[0] and p[1]. The array holds three points, so Count must not exceed 3.
    CTvBaseX& x = self(d);
    CZlEntGrp* grp = x.thisEntGrp();
    tagDVT2D p[3];
    bool ok = grp != nullptr;
    for (int i = 0; ok && i < Count; ++i) ok = bxPoint(a[size_t(First + i)], p[i]);
    if (!ok) return retShort(r, 0);
    const int result = edit(*grp, p, x.ckChainFlag());
    if (result) x.SetModifiedFlag(1);
    // The group's result is reduced to 1 or 0, so a client cannot read anything more out of it.
    return retShort(r, result ? 1 : 0);
}

PHResult bxTrimToEntAtP(PDispatch& d, PArgs a, PVariant& r) {
    return bxPointEdit<0, 2>(d, a, r, [](CZlEntGrp& g, tagDVT2D* p, int chain) {
        return g.cxCmdTrimToEntAtPoint(&p[0], &p[1], chain);
    });
}
PHResult bxTrimToEntAtP2(PDispatch& d, PArgs a, PVariant& r) {
    return bxPointEdit<0, 3>(d, a, r, [](CZlEntGrp& g, tagDVT2D* p, int chain) {
        return g.cxCmdTrimToEntAtPoint2(&p[0], &p[1], &p[2], chain);
    });
}
PHResult bxTrimToPntAt(PDispatch& d, PArgs a, PVariant& r) {
    // Read outside bxPointEdit, which converts only the points, and captured by value for the
    // edit.
    const int index = a[0].i4;
    return bxPointEdit<1, 2>(d, a, r, [index](CZlEntGrp& g, tagDVT2D* p, int chain) {
        return g.cxCmdTrimToPointAt(index, &p[0], &p[1], chain);
    });
}
// Has the argument layout of bxTrimToPntAt: the entity index first, then the two points.
PHResult bxPartEraseEntAt(PDispatch& d, PArgs a, PVariant& r) {
    const int index = a[0].i4;
    return bxPointEdit<1, 2>(d, a, r, [index](CZlEntGrp& g, tagDVT2D* p, int chain) {
        return g.cxCmdPartEraseEntAt(index, &p[0], &p[1], chain);
    });
}
PHResult bxChxDimTxPosAt(PDispatch& d, PArgs a, PVariant& r) {
    const int index = a[0].i4;
    // The point stands in the middle of the arguments, at position 3; the direction comes after
    // it, at position 4. That is why bxPointEdit is given First 3 and Count 1.
    const short mode = a[1].i2, kind = a[2].i2, dir = a[4].i2;
    return bxPointEdit<3, 1>(d, a, r, [=](CZlEntGrp& g, tagDVT2D* p, int chain) {
        return g.ckCmdChxDimTextPosAt(index, mode, kind, p[0], dir, chain);
    });
}

} // namespace

// In the rows that use bxForm, the flag and the parameter list must agree: true needs a leading kO
// for the list, false must not have one. A mismatch would shift every argument the edit reads by
// one place.
std::span<const plat::PMember> bxCmdMembers() {
    static constexpr plat::PMember kMembers[] = {
        pMethod("CmdSChxAntScale", PKind::Bool, {kD}, bxForm<false, bxChxAntScale>),
        pMethod("CmdChxAntScale", PKind::Bool, {kO, kD}, bxForm<true, bxChxAntScale>),
        pMethod("CmdSCopyInLayer", PKind::Bool, {kS}, bxForm<false, bxCopyInLayer>),
        pMethod("CmdCopyInLayer", PKind::Bool, {kO, kS}, bxForm<true, bxCopyInLayer>),
        pMethod("CmdSCopyMi2pts", PKind::Bool, {kV, kV}, bxForm<false, bxMirror2pts<true>>),
        pMethod("CmdCopyMi2pts", PKind::Bool, {kO, kV, kV}, bxForm<true, bxMirror2pts<true>>),
        pMethod("CmdSCopyMiHorz", PKind::Bool, {kV}, bxForm<false, bxMirrorHorz<true>>),
        pMethod("CmdCopyMiHorz", PKind::Bool, {kO, kV}, bxForm<true, bxMirrorHorz<true>>),
        pMethod("CmdSCopyMiVert", PKind::Bool, {kV}, bxForm<false, bxMirrorVert<true>>),
        pMethod("CmdCopyMiVert", PKind::Bool, {kO, kV}, bxForm<true, bxMirrorVert<true>>),
        pMethod("CmdSCopyPaMlti", PKind::Bool, {kV, kV, kS}, bxForm<false, bxCopyPaMlti>),
        pMethod("CmdCopyPaMlti", PKind::Bool, {kO, kV, kV, kS}, bxForm<true, bxCopyPaMlti>),
        pMethod("CmdSCopyRoMagl", PKind::Bool, {kV, kV, kS}, bxForm<false, bxCopyRoMagl>),
        pMethod("CmdCopyRoMagl", PKind::Bool, {kO, kV, kV, kS}, bxForm<true, bxCopyRoMagl>),
        pMethod("CmdSCopyScale", PKind::Bool, {kV, kD}, bxForm<false, bxCopyScale>),
        pMethod("CmdCopyScale", PKind::Bool, {kO, kV, kD}, bxForm<true, bxCopyScale>),
        pMethod("CmdSCopySymbArry", PKind::Bool, {kD, kD, kS, kS}, bxForm<false, bxCopySymbArry>),
        pMethod("CmdSCopySymbFloat", PKind::Bool, {kV, kV, kV, kV}, bxForm<false, bxCopySymbFloat>),
        pMethod("CmdSCopySymbMagl", PKind::Bool, {kV, kV, kS}, bxForm<false, bxCopySymbMagl>),
        pMethod("CmdSCopySymbMlti", PKind::Bool, {kV, kV, kS}, bxForm<false, bxCopySymbMlti>),
        pMethod("CmdSMoveInLayer", PKind::Bool, {kS}, bxForm<false, bxMoveInLayer>),
        pMethod("CmdMoveInLayer", PKind::Bool, {kO, kS}, bxForm<true, bxMoveInLayer>),
        pMethod("CmdSMoveMi2pts", PKind::Bool, {kV, kV}, bxForm<false, bxMirror2pts<false>>),
        pMethod("CmdMoveMi2pts", PKind::Bool, {kO, kV, kV}, bxForm<true, bxMirror2pts<false>>),
        pMethod("CmdSMoveMiHorz", PKind::Bool, {kV}, bxForm<false, bxMirrorHorz<false>>),
        pMethod("CmdMoveMiHorz", PKind::Bool, {kO, kV}, bxForm<true, bxMirrorHorz<false>>),
        pMethod("CmdSMoveMiVert", PKind::Bool, {kV}, bxForm<false, bxMirrorVert<false>>),
        pMethod("CmdMoveMiVert", PKind::Bool, {kO, kV}, bxForm<true, bxMirrorVert<false>>),
        pMethod("CmdSMovePaMlti", PKind::Bool, {kV, kV}, bxForm<false, bxMovePaMlti>),
        pMethod("CmdMovePaMlti", PKind::Bool, {kO, kV, kV}, bxForm<true, bxMovePaMlti>),
        pMethod("CmdSMoveRoCpa", PKind::Bool, {kV, kD}, bxForm<false, bxMoveRoCpa>),
        pMethod("CmdMoveRoCpa", PKind::Bool, {kO, kV, kD}, bxForm<true, bxMoveRoCpa>),
        pMethod("CmdSMoveScale", PKind::Bool, {kV, kD}, bxForm<false, bxMoveScale>),
        pMethod("CmdMoveScale", PKind::Bool, {kO, kV, kD}, bxForm<true, bxMoveScale>),
        pMethod("CmdSMoveSymbFloat", PKind::Bool, {kV, kV, kV, kV}, bxForm<false, bxMoveSymbFloat>),
        pMethod("CmdSMoveSymbMagl", PKind::Bool, {kV, kD}, bxForm<false, bxMoveSymbMagl>),
        pMethod("CmdSMoveSymbMlti", PKind::Bool, {kV, kV}, bxForm<false, bxMoveSymbMlti>),
        pMethod("CmdSDel", PKind::Bool, {}, bxForm<false, bxDel>),
        pMethod("CmdDel", PKind::Bool, {kO}, bxForm<true, bxDel>),
        pMethod("CmdSChxSymbMode", PKind::Bool, {kS}, bxForm<false, bxChxSymbMode>),
        pMethod("CmdSDelSymb", PKind::Bool, {}, bxForm<false, bxDelSymb>),
        pMethod("CmdDelSymb", PKind::Bool, {kO}, bxForm<true, bxDelSymb>),
        pMethod("CmdSseprSymb", PKind::Bool, {}, bxForm<false, bxSeprSymb>),
        pMethod("CmdSChxEntAttr", PKind::Bool, {kO}, bxForm<false, bxChxEntAttr>),
        pMethod("CmdChxEntAttr", PKind::Bool, {kO, kO}, bxForm<true, bxChxEntAttr>),
        pMethod("CmdChxEntAttrAt", PKind::Bool, {kL, kO}, bxChxEntAttrAt),
        pMethod("CmdSDynaSymb", PKind::Bool, {kV, kT, kS}, bxForm<false, bxDynaSymb>),
        pMethod("CmdSChxStr", PKind::Bool, {kT}, bxForm<false, bxChxStr>),
        pMethod("CmdChxStr", PKind::Bool, {kO, kT}, bxForm<true, bxChxStr>),
        pMethod("CmdFillet1", PKind::Bool, {kD, kV}, bxFillet1),
        pMethod("CmdFillet2", PKind::Bool, {kD, kV, kV}, bxFillet2),
        pMethod("CmdChamfer1", PKind::Bool, {kD, kV}, bxChamfer1),
        pMethod("CmdChamfer2", PKind::Bool, {kD, kV, kV}, bxChamfer2),
        pMethod("CmdChxDimTxPosAt", PKind::Short, {kL, kS, kS, kV, kS}, bxChxDimTxPosAt),
        pMethod("CmdTrimToEntAtP", PKind::Short, {kV, kV}, bxTrimToEntAtP),
        pMethod("CmdTrimToEntAtP2", PKind::Short, {kV, kV, kV}, bxTrimToEntAtP2),
        pMethod("CmdTrimToPntAt", PKind::Short, {kL, kV, kV}, bxTrimToPntAt),
        pMethod("CmdPartEraseEntAt", PKind::Short, {kL, kV, kV}, bxPartEraseEntAt),
        pMethod("CmdSChxDimStr", PKind::Bool, {kT}, bxForm<false, bxChxDimStr>),
        pMethod("CmdChxDimStr", PKind::Bool, {kO, kT}, bxForm<true, bxChxDimStr>),
    };
    return kMembers;
}
