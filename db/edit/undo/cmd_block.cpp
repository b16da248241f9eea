/*
 * Records changes of block properties (type, scales, dimension fix, mode) for undo and redo, with
 * one template serving seven record codes. The begin step writes the new value or values, the
 * block list and then each block's old values; the code alone decides which fields are written and
 * how wide they are. Undo restores the old values block by block, while redo hands the new ones to
 * the group's change for the whole list. The write, read, restore and apply switches therefore
 * have to agree for each code. Codes 85 and 89 end with no change region, the others through the
 * shared end step with the extent taken before the change.
 */
#include "db/edit/undo/cmd_block.h"

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/env.h"
#include "db/core/int_array.h"
#include "db/edit/ops/transform_util.h"
#include "db/edit/undo/cmd_io.h"
#include "db/edit/undo/cmd_tree.h"
#include "db/special/block.h"

namespace {

// Bits of the mode word a type change may alter: origin kind, detail and dimension fix.
constexpr DWORD kTypeBitsCmdBlk = _CTvBlock::BLK_FROM | _CTvBlock::BLK_DETAIL | _CTvBlock::BLK_DIMFIX;

// Null when the entity is no block; blockListCmdBlk relies on this, and the callers that
// dereference the result rely on blockListCmdBlk.
CZlBlock* blockAtCmdBlk(CZlEntGrp& g, int i) { return CZlBlock::s_ckAsBlock(g.ckGetEntAt(i)); }

// Besides valid indexes, this demands at least one entry and a block at each of them. Undo and
// redo repeat the test, since the group must still match the stored list.
bool blockListCmdBlk(CZlEntGrp& g, int n, const int* list) {
    if (n < 1 || !list || !zledit::validList(g, n, list)) return false;
    for (int k = 0; k < n; ++k)
        if (!blockAtCmdBlk(g, list[k])) return false;
    return true;
}

// Converts a scale between its drawing-length form and the stored one with the drawing's current
// environment; without a drawing the value passes unchanged.
double envCmdBlk(CZlEntGrp& g, double v, bool toPaper) {
    CZlBase* base = g.thisDbBase();
    if (!base) return v;
    const CZlEnv* env = base->ckGetCZlEnv();
    return toPaper ? env->coScaleD2Z(v) : env->coScaleZ2D(v);
}

// The new value(s) of a record of code.
struct NewCmdBlk {
    // The integer codes fill i, the others d, and 106 also d2.
    int32_t i = 0;
    double d = 0.0;
    double d2 = 0.0;
};

// The old values of one block.
struct OldCmdBlk {
    int32_t i = 0;   // type, flag or mode index
    int32_t fix = 0; // dimension fix (type record)
    double d = 0.0;  // scale, z scale or drawing-length scale
    double d2 = 0.0; // insertion scale (106, type record)
    uint32_t bits = 0;
};

// Decides both the width of the new value in the file and the type behind CKCmdBlkParam::value.
constexpr bool isIntCmdBlk(USHORT code) { return code == 85 || code == 89 || code == 90; }

// The value pointer is untyped: it must point to an int32_t for 85, 89 and 90 and to a double
// otherwise, with value2 set for 106.
void writeNewCmdBlk(plat::CFile* f, USHORT code, const CKCmdBlkParam& p) {
    if (isIntCmdBlk(code)) {
        zlundo::writeI32(f, *static_cast<const int32_t*>(p.value));
        return;
    }
    zlundo::writeF64(f, *static_cast<const double*>(p.value));
    if (code == 106) zlundo::writeF64(f, *p.value2);
}

NewCmdBlk readNewCmdBlk(plat::CFile* f, USHORT code) {
    NewCmdBlk v;
    if (isIntCmdBlk(code)) {
        v.i = zlundo::readI32(f);
        return v;
    }
    v.d = zlundo::readF64(f);
    if (code == 106) v.d2 = zlundo::readF64(f);
    return v;
}

// Code 85 writes 4 + 4 + 8 + 4 = 20 bytes per block. With three blocks its record takes 4 for the
// new type, 16 for the list and 60 for old values, 80 in all.
void writeOldCmdBlk(plat::CFile* f, USHORT code, CZlEntGrp& g, const CZlBlock& b) {
    switch (code) {
    case 85:
        zlundo::writeI32(f, b.coGetBlkType());
        zlundo::writeI32(f, b.coIsBlkDimFix());
        zlundo::writeF64(f, b.m_dScale);
        // Only the bits a type change may alter are kept, so undo leaves the other mode bits as it
        // finds them.
        zlundo::writeI32(f, int32_t(b.m_dwMode & kTypeBitsCmdBlk));
        break;
    case 86: zlundo::writeF64(f, b.m_dScale); break;
    case 87: zlundo::writeF64(f, b.m_dZScale); break;
    // Stored in the drawing-length form, the same form as the new value of this code; undo
    // converts it back.
    case 88: zlundo::writeF64(f, envCmdBlk(g, b.m_dZScale, false)); break;
    case 89: zlundo::writeI32(f, b.coIsBlkDimFix()); break;
    case 90: zlundo::writeI32(f, b.coGetBlkModeI()); break;
    case 106:
        // The z scale comes first, matching d and d2 when read and the argument order of
        // ckChxBlkZPScale.
        zlundo::writeF64(f, b.m_dZScale);
        zlundo::writeF64(f, b.m_dScale);
        break;
    default: break;
    }
}

OldCmdBlk readOldCmdBlk(plat::CFile* f, USHORT code) {
    OldCmdBlk o;
    switch (code) {
    case 85:
        o.i = zlundo::readI32(f);
        o.fix = zlundo::readI32(f);
        // For a type record the insertion scale goes into d2, and d stays 0.
        o.d2 = zlundo::readF64(f);
        o.bits = uint32_t(zlundo::readI32(f));
        break;
    case 89:
    case 90: o.i = zlundo::readI32(f); break;
    case 106:
        o.d = zlundo::readF64(f);
        o.d2 = zlundo::readF64(f);
        break;
    // Codes 86, 87 and 88 each hold a single double.
    default: o.d = zlundo::readF64(f); break;
    }
    return o;
}

// Puts one block's old values back.
void restoreCmdBlk(USHORT code, CZlEntGrp& g, CZlBlock& b, const OldCmdBlk& o) {
    switch (code) {
    case 85:
        // The setters run first and the direct writes below last, so whatever the setters do to
        // the type bits or the scale is overwritten by the recorded values.
        b.coChxBlkType(o.i);
        b.coSetBlkDimFix(o.fix);
        // The type bits come back whole (a detail block made from a symbol block is one
        // again), the scale without scaling the contents.
        b.m_dwMode = (b.m_dwMode & ~kTypeBitsCmdBlk) | (DWORD(o.bits) & kTypeBitsCmdBlk);
        b.m_dScale = o.d2;
        break;
    case 86: b.ckChxBlkScale(o.d); break;
    case 87: b.ckChxBlkZScale(o.d); break;
    // Turns the drawing-length value back into the stored z scale, the reverse of the conversion
    // made when writing.
    case 88: b.ckChxBlkZScale(envCmdBlk(g, o.d, true)); break;
    case 89: b.coSetBlkDimFix(o.i ? 1 : 0); break;
    case 90: b.coSetBlkModeI(o.i); break;
    case 106: b.ckChxBlkZPScale(o.d, o.d2); break;
    default: break;
    }
    b.coInvalidate();
}

// The group's change with the new value(s).
int applyCmdBlk(USHORT code, CZlEntGrp& g, const std::vector<int>& list, const NewCmdBlk& v) {
    const int n = int(list.size());
    const int* l = list.data();
    switch (code) {
    case 85: return g.ckChxBlkType(n, l, v.i);
    case 86: return g.ckChxBlkScale(n, l, v.d);
    case 87: return g.ckChxBlkZScale(n, l, v.d);
    // Shares the z-scale change of code 87 once the drawing-length value is converted.
    case 88: return g.ckChxBlkZScale(n, l, envCmdBlk(g, v.d, true));
    case 89: return g.ckChxBlkDimFix(n, l, v.i);
    case 90: return g.ckChxBlkMode(n, l, v.i);
    case 106: return g.ckChxBlkZPScale(n, l, v.d, v.d2);
    default: return 0;
    }
}

// Type and dimension-fix changes repaint nothing.
constexpr bool repaintsCmdBlk(USHORT code) { return code != 85 && code != 89; }

} // namespace

template <USHORT Code>
int TCKCmdBlk<Code>::ckOnOpeBegin(void* data) {
    CZlEntGrp* g = thisEntGrp();
    auto* p = static_cast<CKCmdBlkParam*>(data);
    // The second value is required for code 106 alone.
    if (!g || !p || !p->value || (Code == 106 && !p->value2)) return 0;
    CKIntAr sel;
    const CKIntAr* list = p->list;
    // Without a list the currently selected blocks are taken; sel is declared outside this branch
    // because list points to it until the record is written.
    if (!list) {
        g->ckGetSelBlockAr(sel);
        list = &sel;
    }
    const int n = list->ckGetCn();
    const int* idx = list->ckGetData();
    if (!blockListCmdBlk(*g, n, idx)) return 0;
    // The list is checked before this point, so a refused change writes nothing.
    return _ckWriteRecord([&](plat::CFile* f) {
        writeNewCmdBlk(f, Code, *p);
        zlundo::writeList(f, n, idx);
        for (int k = 0; k < n; ++k)
            writeOldCmdBlk(f, Code, *g, *blockAtCmdBlk(*g, idx[k]));
        return true;
    });
}

template <USHORT Code>
int TCKCmdBlk<Code>::ckUndo(CKCmdKnot& knot) {
    CZlEntGrp* g = thisEntGrp();
    if (!g) return 0;
    std::vector<int> list;
    std::vector<OldCmdBlk> old;
    const int ok = _ckReadRecord(knot, [&](plat::CFile* f) {
        // The new values are read only to move the file position on to the list; undo has no use
        // for them.
        readNewCmdBlk(f, Code);
        zlundo::readList(f, list);
        if (!blockListCmdBlk(*g, int(list.size()), list.data())) return false;
        for (size_t k = 0; k < list.size(); ++k)
            old.push_back(readOldCmdBlk(f, Code));
        return true;
    });
    // Everything is read before the first block changes.
    if (!ok) return 0;
    // Taken before the blocks change, so that the end step also knows the area they covered until
    // now.
    const CKDReg2D reg = _ckExtentOf(*g, list);
    for (size_t k = 0; k < list.size(); ++k)
        restoreCmdBlk(Code, *g, *blockAtCmdBlk(*g, list[k]), old[k]);
    if (!repaintsCmdBlk(Code)) {
        // These codes skip the end step, so the region count and the knot's redo offset have to be
        // set here.
        _ckSetChxRegCn(0);
        _ckNoRedoData(knot);
        return 1;
    }
    return _ckEndListed(*g, list, reg, &knot);
}

template <USHORT Code>
int TCKCmdBlk<Code>::ckRedo(CKCmdKnot& knot) {
    CZlEntGrp* g = thisEntGrp();
    if (!g) return 0;
    std::vector<int> list;
    NewCmdBlk v;
    // Reading stops after the list; the old values behind it matter to undo only.
    if (!_ckReadRecord(knot, [&](plat::CFile* f) {
            v = readNewCmdBlk(f, Code);
            zlundo::readList(f, list);
            return blockListCmdBlk(*g, int(list.size()), list.data());
        }))
        return 0;
    const CKDReg2D reg = _ckExtentOf(*g, list);
    // A change that returns 0 fails the redo before any region is reported.
    if (!applyCmdBlk(Code, *g, list, v)) return 0;
    if (!repaintsCmdBlk(Code)) {
        _ckSetChxRegCn(0);
        return 1;
    }
    // No knot is passed, as the redo-data offset is set during undo, not redo.
    return _ckEndListed(*g, list, reg, nullptr);
}

// The member bodies live in this source file, so each code used elsewhere needs its instantiation
// here; a new code also needs its switch cases and a registrar.
template class TCKCmdBlk<85>;
template class TCKCmdBlk<86>;
template class TCKCmdBlk<87>;
template class TCKCmdBlk<88>;
template class TCKCmdBlk<89>;
template class TCKCmdBlk<90>;
template class TCKCmdBlk<106>;

namespace {
// One registrar per code, because each code has its own class and so its own maker.
const CKCmdRegistrar registerBlk85({85}, &_ckMakeCmdOf<CKCmdBlkType>);
const CKCmdRegistrar registerBlk86({86}, &_ckMakeCmdOf<CKCmdBlkScale>);
const CKCmdRegistrar registerBlk87({87}, &_ckMakeCmdOf<CKCmdBlkZScale>);
const CKCmdRegistrar registerBlk88({88}, &_ckMakeCmdOf<CKCmdBlkScaleD>);
const CKCmdRegistrar registerBlk89({89}, &_ckMakeCmdOf<CKCmdBlkDimFix>);
const CKCmdRegistrar registerBlk90({90}, &_ckMakeCmdOf<CKCmdBlkMode>);
const CKCmdRegistrar registerBlk106({106}, &_ckMakeCmdOf<CKCmdBlkZPScale>);
} // namespace
