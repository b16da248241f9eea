// Block changes of the entity group: type, scales, dimension fix, mode and name of the listed
// or selected blocks, with and without undo, the combined changes and the block query.

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/core/env.h"
#include "db/core/int_array.h"
#include "db/edit/ops/block_edit.h"
#include "db/edit/ops/transform_util.h"
#include "db/edit/undo/cmd_block.h"
#include "db/special/block.h"

#include <cmath>

namespace {

// Changes properties of blocks in the entity group on two levels. The list functions send one
// change per call through eachBlockChg and record nothing, while the ckCmd functions gather the
// selected blocks and have blockStepChg run a list function between ckOnCmdBegin and ckOnCmdEnd.
// ckGetSelChxBlock condenses the selection into a CZlBlkChx with a state byte for each property.
// The two combined changes read such a value and run one step per checked property, chained
// through the child argument so that the steps after a successful one get 1.
constexpr BYTE kBlkNA = 0x40;
constexpr BYTE kBlkVaries = 0x80;

CZlBlock* blockAtChg(const CZlEntGrp& g, int i) { return CZlBlock::s_ckAsBlock(g.ckGetEntAt(i)); }

// Every listed index names a block of the group (and the list is not empty).
bool blockListChg(CZlEntGrp& g, int n, const int* list) {
    // The whole list is tested before eachBlockChg touches a block, so a single index that is not
    // a block refuses the change with nothing altered.
    if (n < 1 || !list || !zledit::validList(g, n, list)) return false;
    for (int k = 0; k < n; ++k)
        if (!blockAtChg(g, list[k])) return false;
    return true;
}

// Applies change to every listed block, then recomputes their extents and the group's.
template <class Change>
int eachBlockChg(CZlEntGrp& g, int n, const int* list, Change change) {
    // A refused list gives 0, which blockStepChg passes on to ckOnCmdEnd as the result of the
    // step.
    if (!blockListChg(g, n, list)) return 0;
    for (int k = 0; k < n; ++k) {
        CZlBlock* b = blockAtChg(g, list[k]);
        change(*b);
        b->coInvalidate();
        b->ckCalReg2D(nullptr, &g);
    }
    // Done once after the loop, when the last block has its new extents; inside the loop it would
    // measure blocks that are still to be changed.
    g.ckReGetReg2D(nullptr, 0);
    return 1;
}

// One step of code over the selected blocks; the action when the step began.
template <class Apply>
int blockStepChg(CZlEntGrp& g, USHORT code, const void* value, const double* value2, int child, Apply apply) {
    // The record receives the address of this list and of the caller's values, so all of them have
    // to live until ckOnCmdEnd has returned.
    CKIntAr list;
    // Without a selected block the function leaves before ckOnCmdBegin, so no empty step arises.
    if (g.ckGetSelBlockAr(list) < 1) return 0;
    CKCmdBlkParam data{value, value2, &list};
    if (!g.ckOnCmdBegin(code, child, &data)) {
        // A refused begin is still closed, with 0, to keep begin and end paired; the change itself
        // is not applied.
        g.ckOnCmdEnd(0, &data);
        return 0;
    }
    const int ok = apply(list.ckGetCn(), list.ckGetData());
    g.ckOnCmdEnd(ok, &data);
    return ok;
}

// Scales up to 1e-6 apart count as equal, so 1.0 and 1.0000005 are not reported as varying.
bool differsChg(double a, double b) { return std::fabs(a - b) > 1e-6; }

} // namespace

int CZlEntGrp::ckChxBlkScale(int n, const int* list, double scale) {
    return eachBlockChg(*this, n, list, [&](CZlBlock& b) { b.ckChxBlkScale(scale); });
}
int CZlEntGrp::ckChxBlkZScale(int n, const int* list, double zscale) {
    return eachBlockChg(*this, n, list, [&](CZlBlock& b) { b.ckChxBlkZScale(zscale); });
}
int CZlEntGrp::ckChxBlkZPScale(int n, const int* list, double zscale, double scale) {
    return eachBlockChg(*this, n, list, [&](CZlBlock& b) { b.ckChxBlkZPScale(zscale, scale); });
}
int CZlEntGrp::ckChxBlkType(int n, const int* list, int type) {
    return eachBlockChg(*this, n, list, [&](CZlBlock& b) { b.coChxBlkType(type); });
}
// Any non-zero flag is stored as 1.
int CZlEntGrp::ckChxBlkDimFix(int n, const int* list, int flag) {
    return eachBlockChg(*this, n, list, [&](CZlBlock& b) { b.coSetBlkDimFix(flag ? 1 : 0); });
}
int CZlEntGrp::ckChxBlkMode(int n, const int* list, int mode) {
    return eachBlockChg(*this, n, list, [&](CZlBlock& b) { b.coSetBlkModeI(mode); });
}

// Starts from the list of ckSortGetSelAr, so the blocks come out in that order. The former
// contents of out are dropped, and selected entities that are not blocks are skipped.
int CZlEntGrp::ckGetSelBlockAr(CKIntAr& out) {
    CKIntAr sel;
    ckSortGetSelAr(sel);
    out.ckEmpty();
    for (int k = 0; k < sel.ckGetCn(); ++k)
        if (blockAtChg(*this, sel[k])) out.kInc(sel[k]);
    return out.ckGetCn();
}

// Looks at the first selected entry only: the result is -1 when nothing is selected and also when
// that entry is no block, even if a later one is.
int CZlEntGrp::coGetSelBlkType() {
    CZlBlock* b = ckGetSelCn() > 0 ? blockAtChg(*this, ckGetSelAt(0)) : nullptr;
    return b ? b->coGetBlkType() : -1;
}

// The first selected block supplies the values and each later block is compared with it, so the
// map bytes tell where the selection differs. The checked bit is not set here; that is left to
// whoever fills in the change. The result is the size of the whole selection, entities that are
// not blocks included, or 0 when it holds no block.
int CZlEntGrp::ckGetSelChxBlock(CZlBlkChx& out) {
    out = CZlBlkChx{};
    bool first = true;
    bool anySymb = false;
    bool anyRef = false;
    bool allRef = true;
    bool firstRef = false;
    for (int i = 0; i < ckGetSelCn(); ++i) {
        CZlBlock* b = blockAtChg(*this, ckGetSelAt(i));
        if (!b) continue;
        const int type = b->coGetBlkType();
        const int fix = b->coIsBlkDimFix();
        anySymb |= type == 1;
        anyRef |= type == 2;
        allRef &= type == 2;
        if (first) {
            first = false;
            firstRef = type == 2;
            out.type = type;
            out.name = b->m_strName;
            // Without the dimension fix the block scale does not apply, so 1.0 stands in and the
            // byte gets 0x40. A second block with the fix and scale 2.0 is then compared with that
            // 1.0 and adds 0x80, giving 0xC0, which checked() still refuses because of 0x40.
            out.scale = fix ? b->m_dScale : 1.0;
            out.zscale = b->m_dZScale;
            out.scaleD = b->coGetScaleD();
            out.dimFix = fix;
            out.mode = b->coGetBlkModeI();
            if (!fix) out.map[CZlBlkChx::SCALE] |= kBlkNA;
            continue;
        }
        BYTE* m = out.map;
        if (type != out.type) m[CZlBlkChx::TYPE] |= kBlkVaries;
        if (b->m_strName != out.name) m[CZlBlkChx::NAME] |= kBlkVaries;
        // One block without the fix makes the scale unavailable for the whole selection, since the
        // bit is only ever added.
        if (!fix)
            m[CZlBlkChx::SCALE] |= kBlkNA;
        else if (differsChg(b->m_dScale, out.scale))
            m[CZlBlkChx::SCALE] |= kBlkVaries;
        if (differsChg(b->m_dZScale, out.zscale)) m[CZlBlkChx::ZSCALE] |= kBlkVaries;
        if (fix != out.dimFix) m[CZlBlkChx::DIMFIX] |= kBlkVaries;
        if (b->coGetBlkModeI() != out.mode) m[CZlBlkChx::MODE] |= kBlkVaries;
    }
    if (first) return 0;
    BYTE* m = out.map;
    // The scale in drawing length is offered only when all selected blocks are of type 2, and it
    // varies where the z scale does. It must be read before the anyRef step below puts 0x40 on
    // ZSCALE, or it would be unavailable for the very blocks it serves.
    m[CZlBlkChx::SCALED] = firstRef && allRef ? m[CZlBlkChx::ZSCALE] : kBlkNA;
    // A block made from a symbol locks type and name for the whole selection: 0x40 makes checked()
    // false, so the combined changes pass over them.
    if (anySymb) {
        m[CZlBlkChx::TYPE] |= kBlkNA;
        m[CZlBlkChx::NAME] |= kBlkNA;
    }
    // One block of type 2 locks these four properties. In a mix with other types SCALED is locked
    // as well, which leaves no scale to change.
    if (anyRef)
        for (int i : {CZlBlkChx::DIMFIX, CZlBlkChx::MODE, CZlBlkChx::SCALE, CZlBlkChx::ZSCALE})
            m[i] |= kBlkNA;
    return ckGetSelCn();
}

int CZlEntGrp::ckCmdChxBlkType(int type, int child) {
    // The record gets the value through an untyped pointer, so its width has to be fixed here.
    const int32_t v = type;
    return blockStepChg(*this, CKCmdBlkType::kType, &v, nullptr, child,
                        [&](int n, const int* l) { return ckChxBlkType(n, l, type); });
}
int CZlEntGrp::ckCmdChxBlkScale(double scale, int child) {
    return blockStepChg(*this, CKCmdBlkScale::kType, &scale, nullptr, child,
                        [&](int n, const int* l) { return ckChxBlkScale(n, l, scale); });
}
int CZlEntGrp::ckCmdChxBlkZScale(double zscale, int child) {
    return blockStepChg(*this, CKCmdBlkZScale::kType, &zscale, nullptr, child,
                        [&](int n, const int* l) { return ckChxBlkZScale(n, l, zscale); });
}
int CZlEntGrp::ckCmdChxBlkScaleD(double scaleD, int child) {
    CZlBase* base = thisDbBase();
    // The record keeps the length as it was given while the blocks receive the converted z scale.
    // Without a base the value is used unconverted.
    const double z = base ? base->ckGetCZlEnv()->coScaleD2Z(scaleD) : scaleD;
    return blockStepChg(*this, CKCmdBlkScaleD::kType, &scaleD, nullptr, child,
                        [&](int n, const int* l) { return ckChxBlkZScale(n, l, z); });
}
int CZlEntGrp::ckCmdChxBlkDimFix(int flag, int child) {
    const int32_t v = flag ? 1 : 0;
    return blockStepChg(*this, CKCmdBlkDimFix::kType, &v, nullptr, child,
                        [&](int n, const int* l) { return ckChxBlkDimFix(n, l, v); });
}
int CZlEntGrp::ckCmdChxBlkZPScale(double zscale, double scale, int child) {
    return blockStepChg(*this, CKCmdBlkZPScale::kType, &zscale, &scale, child,
                        [&](int n, const int* l) { return ckChxBlkZPScale(n, l, zscale, scale); });
}

// The reorder that may follow is chained with child 1, and its result is not reported: the return
// value tells only whether the mode changed.
int CZlEntGrp::ckCmdChxBlkMode(int mode, int child) {
    const int32_t v = mode;
    const int ok = blockStepChg(*this, CKCmdBlkMode::kType, &v, nullptr, child,
                                [&](int n, const int* l) { return ckChxBlkMode(n, l, mode); });
    // Blocks shown above the others are also brought to the front of the drawing order.
    if (ok && mode == 0 && ckIsEnableChxOrderSel(0, 1)) ckCmdChxOrder(0, ckGetEntCn() - 1, 1);
    return ok;
}

int CZlEntGrp::ckCmdChxBlkName(const QString& name, int child) {
    // Only the selected blocks take the name; texts selected with them keep theirs.
    CKIntAr blocks;
    ckGetSelBlockAr(blocks);
    CKIntAr list;
    for (int k = 0; k < blocks.ckGetCn(); ++k)
        if (blockAtChg(*this, blocks[k])->m_strName != name) list.kInc(blocks[k]);
    // When every selected block already has the name, no step is recorded, and the 0 keeps a
    // combined change from counting one.
    if (list.ckGetCn() < 1) return 0;
    return ckCmdChxCZlStr(&list, name, child, 0);
}

int CZlEntGrp::ckCmdChxBlock(const CZlBlkChx& v, int child) {
    int any = 0;
    // Steps get the caller's child until one of them succeeds, and 1 from then on. With child 0, a
    // type step that fails and a name step that succeeds both get 0, and the following steps get
    // 1.
    auto next = [&]() { return any ? 1 : child; };
    if (v.checked(CZlBlkChx::TYPE)) any |= ckCmdChxBlkType(v.type, next());
    if (v.checked(CZlBlkChx::NAME)) any |= ckCmdChxBlkName(v.name, next());
    if (v.checked(CZlBlkChx::DIMFIX)) any |= ckCmdChxBlkDimFix(v.dimFix, next());
    const bool z = v.checked(CZlBlkChx::ZSCALE);
    const bool s = v.checked(CZlBlkChx::SCALE);
    // Both scales together make one step with a single record instead of two.
    if (z && s) {
        any |= ckCmdChxBlkZPScale(v.zscale, v.scale, next());
    } else {
        if (z) any |= ckCmdChxBlkZScale(v.zscale, next());
        if (s) any |= ckCmdChxBlkScale(v.scale, next());
    }
    if (v.checked(CZlBlkChx::MODE)) any |= ckCmdChxBlkMode(v.mode, next());
    return any ? 1 : 0;
}

// Takes the scale in drawing length in place of the separate scales; the DIMFIX, SCALE, ZSCALE and
// MODE entries of v are not looked at.
int CZlEntGrp::ckCmdChxBlockD(const CZlBlkChx& v, int child) {
    int any = 0;
    auto next = [&]() { return any ? 1 : child; };
    int typed = 0;
    // The result of the type step is kept apart from any, because only a changed type leads to the
    // mode step at the end.
    if (v.checked(CZlBlkChx::TYPE)) any |= typed = ckCmdChxBlkType(v.type, next());
    if (v.checked(CZlBlkChx::NAME)) any |= ckCmdChxBlkName(v.name, next());
    if (v.checked(CZlBlkChx::SCALED)) any |= ckCmdChxBlkScaleD(v.scaleD, next());
    // A new type starts in the normal mode.
    if (typed) ckCmdChxBlkMode(1, 1);
    return any ? 1 : 0;
}
