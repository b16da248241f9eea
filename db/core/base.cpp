/*
 * Keeps one drawing together: its tree of entity groups, print settings, saved states, filters and
 * command history. Most calls are handed to m_pGrpEd, the group being edited, and those about the
 * whole drawing to m_pGrpRoot. Opening a block moves m_pGrpEd one level down and pushes the
 * block's index and flags on two stacks, which closing pops again. Undo and redo go through the
 * command tree while a counter marks the replay. Each drawing also registers its address with a
 * serial number on construction and removes it on destruction.
 */
#include "db/core/base.h"
#include "db/core/base_life.h"

#include "db/core/ent_grp.h"
#include "db/core/ent_grp_db.h"
#include "db/core/prop.h"
#include "db/core/entity.h"
#include "db/core/printer_caps.h"
#include "db/edit/undo/cmd_tree.h"
#include "db/geom/point_transform.h"
#include "db/special/block.h"
#include "db/text/font_table.h"
#include "res/zil_res.h"

#include <cmath>
#include <mutex>
#include <unordered_map>

int CZlBase::sm_bConvertMode = 0;
int CZlBase::sm_bNeedCvt = 0;
CZlBase* CZlBase::sm_pcBase = nullptr;
QString CZlBase::sm_V40FontFile;

namespace {

// Deselects every entity of the group.
void deselectAll(CZlEntGrp* grp) {
    if (grp) grp->ckExSelectAll(0, 0, 0, 0);
}

// The box extent of a block being edited.
CKDReg2D blockEditReg(CZlEnt* block) {
    // An entity that is not a block, or a null one, leaves the box all zero.
    CKDReg2D r(0.0, 0.0, 0.0, 0.0);
    if (CZlBlock* b = CZlBlock::s_ckAsBlock(block)) b->coGetBoxReg2D(&r, nullptr);
    return r;
}

// Guards both the table and the counter below, since drawings may be built and destroyed on
// different threads.
std::mutex g_lifeLock;
std::unordered_map<uintptr_t, uint64_t> g_lifeSerials;
uint64_t g_nextSerial = 0;

} // namespace

// Takes the address as a number and never follows it, so it can be asked about a drawing already
// deleted; 0 means that none lives there. Serials start at 1 and are not reused. If a drawing with
// serial 5 is deleted and a new one lands at the same address with serial 6, a holder that
// remembered 5 can tell the difference.
uint64_t ckBaseSerialAt(uintptr_t addr) {
    std::lock_guard<std::mutex> lock(g_lifeLock);
    auto it = g_lifeSerials.find(addr);
    return it == g_lifeSerials.end() ? 0 : it->second;
}

uint64_t ckBaseSerial(const CZlBase* db) { return ckBaseSerialAt(reinterpret_cast<uintptr_t>(db)); }

CZlBase::CZlBase() { init(0); }

CZlBase::CZlBase(int convertMode) { init(convertMode); }

void CZlBase::init(int convertMode) {
    {
        std::lock_guard<std::mutex> lock(g_lifeLock);
        g_lifeSerials[reinterpret_cast<uintptr_t>(this)] = ++g_nextSerial;
    }
    // Both are static: building any drawing sets the conversion mode for the whole process and
    // clears sm_bNeedCvt. Code that makes a second drawing must therefore pass the current mode
    // on, as _czNewWorkBb does.
    sm_bConvertMode = convertMode;
    sm_bNeedCvt = 0;
    // Batch conversion runs without touching the printer.
    if (convertMode == 0) kSetPrintPix();
    m_pGrpRoot = std::make_unique<CZlEntGrp>(this, nullptr, nullptr);
    // A borrowed pointer into the tree that m_pGrpRoot owns. It has to be moved back before the
    // group it names goes away.
    m_pGrpEd = m_pGrpRoot.get();
    m_pFont = std::make_unique<CZlFont>();
    m_pFont->ckInitTv();
    // Room for 1024 steps, then growth in steps of 1024.
    m_pCmdTree = std::make_unique<CKCmdTree>();
    m_pCmdTree->ckInit(this, 1024, 1024);
}

CZlBase::~CZlBase() {
    // The history goes first (and its scratch file with it); its record may name the groups.
    m_pCmdTree.reset();
    m_pGrpEd = nullptr;
    m_pGrpRoot.reset();
    if (sm_pcBase == this) sm_pcBase = nullptr;
    std::lock_guard<std::mutex> lock(g_lifeLock);
    // The serial stays registered until the groups are gone, and the lock is taken only now. The
    // mutex is not recursive, so holding it during the teardown would deadlock if an entity asked
    // for a serial there.
    g_lifeSerials.erase(reinterpret_cast<uintptr_t>(this));
}

CZlBase* CZlBase::_czNewWorkBb() {
    // The work copy keeps the process's conversion mode (a batch conversion stays away from the printer).
    auto* work = new CZlBase(sm_bConvertMode);
    // The work drawing begins with an empty root group and receives only the document pointer, the
    // environment and the defaults; no entities are copied. The caller owns the returned object.
    work->m_pDoc = m_pDoc;
    work->ckSetWorkDB(1);
    work->m_env = m_env;
    work->m_def = m_def;
    return work;
}

// ---- print settings ----

int CZlBase::ckGetPrintOrgVt(tagDVT2D* out) {
    // With the origin switched off the answer is 0, yet out is still set to (0, 0).
    // ckGetPrnSheetRect relies on this and ignores the return value.
    if (!ckIsPrintOrgVtOn()) {
        if (out) *out = {0.0, 0.0};
        return 0;
    }
    if (out) *out = m_env.m_vtPrnOrg;
    return 1;
}

void CZlBase::ckSetPrintOrgVt(const tagDVT2D* org) {
    if (!org) return;
    m_env.m_vtPrnOrg = *org;
    m_env.m_dwPrnFlag |= CZlEnv::PRN_ORGSET;
}

int CZlBase::ckGetPrintScale(double* out) {
    if (out) *out = m_env.m_dPrnScale;
    return 1;
}

void CZlBase::ckSetPrintScale(const double* scale) {
    if (scale) m_env.m_dPrnScale = *scale;
}

int CZlBase::ckGetPrintAngle(double* out) {
    // This getter also writes: with the origin or the sheet display off, the stored angle itself
    // becomes 0, even when out is null. Switching them on again does not bring the former angle
    // back.
    if (!ckIsPrintOrgVtOn() || !ckIsPrnSheetDispOn()) m_env.m_dPrnAngle = 0.0;
    if (!out) return 0;
    *out = m_env.m_dPrnAngle;
    return 1;
}

// Null resets the angle to 0, whereas the setters of origin, scale and base type ignore a null
// pointer.
void CZlBase::ckSetPrintAngle(const double* angle) { m_env.m_dPrnAngle = angle ? *angle : 0.0; }

int CZlBase::ckGetPrintBaseType(int* out) {
    // The stored value is the reverse of the one callers see. Setting 1 stores 0, which reads back
    // as 1; any other nonzero type is also stored as 0 and so reads back as 1.
    if (out) *out = m_env.m_dwPrnBaseType == 0 ? 1 : 0;
    return 1;
}

void CZlBase::ckSetPrintBaseType(const int* type) {
    if (type) m_env.m_dwPrnBaseType = *type ? 0 : 1;
}

void CZlBase::_ckPrnSheetSizeOn(int on) {
    if (on) m_env.m_dwPrnFlag |= CZlEnv::PRN_SIZESET;
    else m_env.m_dwPrnFlag &= ~DWORD(CZlEnv::PRN_SIZESET);
}

void CZlBase::_ckPrnSheetDispOn(int on) {
    if (on) m_env.m_dwPrnFlag |= CZlEnv::PRN_SHEETDISP;
    else m_env.m_dwPrnFlag &= ~DWORD(CZlEnv::PRN_SHEETDISP);
}

int CZlBase::_ckUpdatePrnSheetSize() {
    // The query works on copies, so when the printer gives no answer the last known size and
    // margins remain. The size flag follows the result either way.
    CKDReg2D margins(m_env.m_regSheetMargin);
    tagDVT2D size = m_env.m_vtSheetSize;
    const int ok = _kGetPrintPaperSize(size, &margins);
    if (ok) {
        m_env.m_vtSheetSize = size;
        m_env.m_regSheetMargin = margins;
    }
    _ckPrnSheetSizeOn(ok);
    return ok;
}

int CZlBase::ckGetPrnSheetSize(double scale, tagDVT2D& size, int onlyKnown, CKDReg2D* margins) {
    // With onlyKnown set, the printer is never asked and an unknown size gives 0. On either
    // failure size and margins are left as the caller had them.
    if (!ckIsPrnSheetSizeOn()) {
        if (onlyKnown) return 0;
        if (!_ckUpdatePrnSheetSize()) return 0;
    }
    // The stored size is in millimetres of paper; the scale turns it into drawing units. A sheet
    // of 210 x 297 at scale 50 gives 10500 x 14850.
    size = {m_env.m_vtSheetSize.x * scale, m_env.m_vtSheetSize.y * scale};
    // The margins are four widths held in a region type, not a rectangle: vmin holds left and
    // bottom, vmax right and top.
    if (margins) {
        const tagDREG2D& m = m_env.m_regSheetMargin;
        *margins = CKDReg2D(m.vmin.x * scale, m.vmin.y * scale, m.vmax.x * scale, m.vmax.y * scale);
    }
    _ckPrnSheetSizeOn(1);
    return 1;
}

int CZlBase::ckGetPrnSheetRect(tagDVT2D sheet[4], tagDVT2D printable[4], int, double ex, double ey) {
    tagDVT2D o{0.0, 0.0};
    ckGetPrintOrgVt(&o);
    double s = 1.0, a = 0.0;
    int base = 0;
    ckGetPrintScale(&s);
    ckGetPrintAngle(&a);
    ckGetPrintBaseType(&base);
    tagDVT2D size{0.0, 0.0};
    CKDReg2D m(0.0, 0.0, 0.0, 0.0);
    if (!ckGetPrnSheetSize(s, size, 0, &m)) return 0;
    const double l = m.vmin.x, b = m.vmin.y, r = m.vmax.x, t = m.vmax.y;
    tagDVT2D p, q, qFar;
    // Base type 1 puts the origin at the corner of the sheet, 0 at the corner of the printable
    // area. With a width of 210, side margins of 5, ex 0 and the origin at 0, type 1 gives a sheet
    // from 0 to 210 and a printable area from 5 to 205. Type 0 gives a sheet from -5 to 205 and a
    // printable area from 0 to 200.
    if (base == 1) {
        p = o;
        q = {o.x + l + ex, o.y + b + ey};
        qFar = {o.x + size.x - r - ex, o.y + size.y - t - ey};
    } else {
        p = {o.x - l - ex, o.y - b - ey};
        q = o;
        qFar = {o.x + size.x - l - r - 2 * ex, o.y + size.y - b - t - 2 * ey};
    }
    const tagDVT2D pFar{p.x + size.x, p.y + size.y};
    const double sn = std::sin(a), cs = std::cos(a);
    // Corners run from the minimum up the left side and round to the lower right. Both rectangles
    // turn about the print origin, not about their own centres, so they keep their relation; the
    // angle is in radians.
    auto corners = [&](tagDVT2D* out, const tagDVT2D& mn, const tagDVT2D& mx) {
        out[0] = {mn.x, mn.y};
        out[1] = {mn.x, mx.y};
        out[2] = {mx.x, mx.y};
        out[3] = {mx.x, mn.y};
        _kRotateVt2Ds(4, out, &o, sn, cs);
    };
    if (sheet) corners(sheet, p, pFar);
    if (printable) corners(printable, q, qFar);
    return 1;
}

void CZlBase::kSetPrintPix() {
    ZlPrinterCaps caps;
    if (kGetDefaultPrinterCaps(caps)) {
        m_dPrintPixX = caps.m_dDpiX;
        m_dPrintPixY = caps.m_dDpiY;
    } else {
        // Zero stands for no usable default printer, so a reader has to test the value before
        // dividing by it.
        m_dPrintPixX = m_dPrintPixY = 0.0;
    }
}

int _kGetPrintPaperSize(tagDVT2D& size, CKDReg2D* margins) {
    ZlPrinterCaps c;
    if (!kGetDefaultPrinterCaps(c) || c.m_dDpiX <= 0 || c.m_dDpiY <= 0) return 0;
    // Dots divided by dots per inch give inches, times 25.4 millimetres: 4960 dots at 600 dpi are
    // about 209.97 mm.
    size = {c.m_dPhysW * 25.4 / c.m_dDpiX, c.m_dPhysH * 25.4 / c.m_dDpiY};
    if (margins) {
        // The dots beside the printable area serve only as proportions; the millimetres to share
        // out are the paper size less the reported printable size. With 100 dots on the left, 300
        // on the right and 16 mm to share, the margins become 4 and 12 mm.
        const double lft = c.m_dOffX, rgt = c.m_dPhysW - lft - c.m_dHorzRes;
        const double w = size.x - c.m_dHorzSize;
        const double top = c.m_dOffY, btm = c.m_dPhysH - top - c.m_dVertRes;
        const double h = size.y - c.m_dVertSize;
        double ml = 0, mr = 0, mt = 0, mb = 0;
        // Without side margins the sum is 0 and the test fails, which avoids a division by zero
        // and leaves both margins at 0. The vertical pair works the same way.
        if (std::fabs(lft + rgt - 1e-6) > 1e-6) {
            ml = lft * w / (lft + rgt);
            mr = rgt * w / (lft + rgt);
        }
        if (std::fabs(top + btm - 1e-6) > 1e-6) {
            mt = top * h / (top + btm);
            mb = btm * h / (top + btm);
        }
        *margins = CKDReg2D(ml, mb, mr, mt);
    }
    return 1;
}

// ---- origins ----

int CZlBase::ckGetOrgVtRel(tagDVT2D& out) const {
    // The point is handed out in any case; only the return value tells whether it was ever set.
    out = m_vtOrgRel;
    return m_bOrgRel;
}

void CZlBase::ckSetOrgVtRel(const tagDVT2D& org) {
    m_vtOrgRel = org;
    m_bOrgRel = 1;
}

void CZlBase::ckChxZlBaseOrgVt(double dx, double dy) {
    // The grid origin, print origin, reference base and region, and current point move by the same
    // amount as the entities, so the drawing keeps its place relative to them. A new member held
    // in drawing coordinates would have to be shifted here too.
    m_env.m_dGridOrgX += dx;
    m_env.m_dGridOrgY += dy;
    m_env.m_vtPrnOrg.x += dx;
    m_env.m_vtPrnOrg.y += dy;
    m_ref.m_vtBase.x += dx;
    m_ref.m_vtBase.y += dy;
    m_ref.m_reg.vmin.x += dx;
    m_ref.m_reg.vmin.y += dy;
    m_ref.m_reg.vmax.x += dx;
    m_ref.m_reg.vmax.y += dy;
    m_vtCurrent.x += dx;
    m_vtCurrent.y += dy;
    CZlEntGrp* root = m_pGrpRoot.get();
    root->coInvalidateTrim(3);
    // Every entity (and the temporary one) moves and takes its new extent; then the group's.
    for (CZlEnt* e : root->theEntAr()) {
        e->ckMove(dx, dy);
        e->ckCalReg2D(nullptr, root);
    }
    if (CZlEnt* tmp = root->thisEntTmp()) {
        tmp->ckMove(dx, dy);
        tmp->ckCalReg2D(nullptr, root);
    }
    root->ckReGetReg2D(nullptr, 0);
}

// Answers for the whole drawing even while a block is open; the ckGetReg2D_ variants further down
// ask the edited group.
int CZlBase::ckGetReg2D(CKDReg2D* out) { return m_pGrpRoot->ckGetReg2D(out); }

// ---- groups and block editing ----

CZlEntGrp* CZlBase::coGetGrpAt(const CKUIntArray& path) {
    // A path holds one entity index for each nesting level, counted from the root: {4, 2} means
    // entity 2 inside the block that is entity 4 of the root group.
    const int n = path.GetSize();
    std::vector<int> steps(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) steps[size_t(i)] = int(path.GetAt(i));
    return m_pGrpRoot->coGetGrpAt(n, steps.data());
}

CZlEntGrp* CZlBase::coChxGrpEd(const CKUIntArray& path) {
    CZlEntGrp* grp = coGetGrpAt(path);
    // A path that leads nowhere returns null and leaves the edited group and its stored path as
    // they were.
    return grp ? _coChxGrpEd(grp, path) : nullptr;
}

CZlEntGrp* CZlBase::_coChxGrpEd(CZlEntGrp* grp, const CKUIntArray& path) {
    if (!grp) return nullptr;
    // The caller may pass m_grpIAr itself, which is then already right and is not assigned to
    // itself.
    if (&path != &m_grpIAr) m_grpIAr = path;
    m_pGrpEd = grp;
    return grp;
}

void CZlBase::coChxGrpEd2Root() {
    m_grpIAr.RemoveAll();
    m_pGrpEd = m_pGrpRoot.get();
}

int CZlBase::coOnBlockEdit() {
    CZlEntGrp* grp = m_pGrpEd;
    int index = -1;
    CZlEnt* block = grp->ckGetFirstSelEnt(&index);
    // The checks come before any change, so a return of 0 leaves the drawing untouched. Only the
    // first selected entity is considered, and it must be a block (type 99) with a member group.
    if (!block || block->ckType() != 99) return 0;
    CZlEntGrp* member = CZlEntGrp::s_coGetMemberGrp(block);
    if (!member) return 0;
    // The flags are saved before the CLINE bit is cleared, because coOnBlockEditBack puts this
    // whole word back.
    const WORD saved = block->m_wFlag;
    block->m_wFlag &= WORD(~_CZlEntAttr::CLINE);
    m_regEd = blockEditReg(block);
    block->_ckSelOff();
    grp->theSelCnAr().ckEmptySel();
    m_pGrpEd = member;
    // One index and one flag backup are pushed for each level opened; coOnBlockEditBack takes them
    // off together, so both must be added here.
    m_grpIAr.Add(UINT(index));
    m_blkEdBak.Add(_CKBlkEdBak{saved});
    m_grpIAr.FreeExtra();
    m_blkEdBak.FreeExtra();
    return 1;
}

int CZlBase::coOnBlockEditBack() {
    if (!IsBlkEditing()) return 0;
    CZlEntGrp* inner = m_pGrpEd;
    // Read while the inner group is still the edited one; the answer decides at the end whether
    // the block is deleted.
    const bool wasEmpty = inner->ckGetEntCn() == 0;
    deselectAll(inner);
    inner->coInvalidateNest();
    const int n = m_grpIAr.GetSize();
    // The last index names the block within its parent, and the path without it names the parent.
    // From {4, 2} the index is 2 and the parent is found at {4}.
    const int index = int(m_grpIAr.GetAt(n - 1));
    m_grpIAr.SetSize(n - 1);
    CZlEntGrp* parent = coGetGrpAt(m_grpIAr);
    if (!parent) parent = m_pGrpRoot.get();
    m_pGrpEd = parent;
    CZlEnt* block = parent->ckGetEntAt(index);
    // The backup count is tested separately because _coChxGrpEd can set a path without pushing any
    // flags.
    const int nb = m_blkEdBak.GetSize();
    if (block && nb > 0) block->m_wFlag = m_blkEdBak.GetAt(nb - 1).m_wFlag;
    if (nb > 0) m_blkEdBak.SetSize(nb - 1);
    // Selected only after the saved flags are back, since that restore replaces the whole word and
    // could wipe out a selection made earlier.
    if (block) block->_ckSelOn();
    parent->ckReBuildGrpCnAr(1);
    // An emptied block goes as an undoable delete (of the block alone, whatever else the
    // parent still has selected).
    if (wasEmpty && block) {
        CKIntAr only;
        only.kInc(index);
        parent->ckCmdDel(&only, 0, nullptr, 0);
    }
    // When the parent lies inside a block itself, editing goes on there, so that block is
    // invalidated and m_regEd takes its box.
    if (CZlEnt* owner = parent->thisEntPa(); owner && owner->ckType() == 99) {
        owner->coInvalidate();
        m_regEd = blockEditReg(owner);
    }
    m_pGrpRoot->coInvalidateTrim(3);
    return 1;
}

void CZlBase::coOnBlockEditEnd() {
    // Levels are closed one by one, so that each block gets its flags back and an emptied one is
    // deleted. coChxGrpEd2Root does neither; it only resets the path and the group.
    while (IsBlkEditing())
        if (!coOnBlockEditBack()) break;
    deselectAll(m_pGrpEd);
    m_bDisableEdBlockDraw = 0;
}

// ---- states ----

void CZlBase::ckPushDef() { m_defStack.push_back(m_def); }

int CZlBase::ckPopDef() {
    // Without a matching push the current defaults stay and the answer is 0; ckPopEnv treats its
    // own, separate stack the same way.
    if (m_defStack.empty()) return 0;
    m_def = m_defStack.back();
    m_defStack.pop_back();
    return 1;
}

void CZlBase::ckPushEnv() { m_envStack.push_back(m_env); }

int CZlBase::ckPopEnv() {
    if (m_envStack.empty()) return 0;
    m_env = m_envStack.back();
    m_envStack.pop_back();
    return 1;
}

// ---- undo ----

int CZlBase::ckOnCmdBegin(USHORT type, int join, void* param) { return m_pGrpEd->ckOnCmdBegin(type, join, param); }
void CZlBase::ckOnCmdEnd(int ok, void* param) { m_pGrpEd->ckOnCmdEnd(ok, param); }

// A work drawing has no undo, nor has one whose history file is not ready.
int CZlBase::ckIsNotSuppotUndo() const { return (m_bWorkDB || !m_pCmdTree->ckIsFileReady()) ? 1 : 0; }

int CZlBase::_ckTellNoUndoFile() {
    if (m_bNoUndoTold || m_bWorkDB) return 0;
    // Set before the box opens, so a second call made while it is showing does not open another.
    // The answer is 1 the first time even in a conversion, where no box appears.
    m_bNoUndoTold = 1;
    // A batch conversion has nobody to tell.
    if (!sm_bConvertMode) _ZilMessageBox(2102, MB_OK | MB_ICONEXCLAMATION);
    return 1;
}

int CZlBase::ckIsUndoAble() const { return m_pCmdTree->ckIsUndoAble(); }
int CZlBase::ckIsRedoAble() const { return m_pCmdTree->ckIsRedoAble(); }
int CZlBase::ckGetUndoRedoReg(CKDReg2D& out) const { return m_pCmdTree->_ckGetUpdateReg(out); }
int CZlBase::ckGetCmdCn() const { return m_pCmdTree->ckGetCmdCn(); }

namespace {

// One undo or redo of the tree while the drawing counts a replay; refused (0) when the tree
// says the step cannot be replayed now.
int replayStep(CKCmdTree& tree, CZlEntGrp* edited, int32_t& nest, bool undo, USHORT& type) {
    type = 0;
    // A step recorded in a group that encloses the edited one is never replayed.
    if (!(undo ? tree.ckIsUndoAble() : tree.ckIsRedoAble())) return 0;
    // The counter is raised only for a step that really runs, after the refusal above, so every
    // raise meets its lowering below.
    ++nest;
    // The select-next candidates are dropped first, as the replay may remove or replace entities
    // they refer to.
    edited->ckEmptySelNextAr();
    const int result = undo ? tree.ckUndo(type, 1) : tree.ckRedo(type, 1);
    --nest;
    return result;
}

} // namespace

int CZlBase::ckOnEditUndo(USHORT& type) { return replayStep(*m_pCmdTree, m_pGrpEd, m_iReplayNest, true, type); }
int CZlBase::ckOnEditRedo(USHORT& type) { return replayStep(*m_pCmdTree, m_pGrpEd, m_iReplayNest, false, type); }

// ---- filters ----

void CZlBase::ckSetFilterSel() {
    _CZlFilterECPLLG& f = theFilterSel();
    // The status is read only after the detection has run, and m_bFilterSelOn keeps the result;
    // after a change to the filter this has to be called again.
    f.ckDetectSelcFilter();
    m_bFilterSelOn = f.ckGetFilterSelStatus();
}

void CZlBase::ckSetFilterDisp() {
    m_filterDisp.ckDetectDispFilter();
    // Three separate switches: the display filter itself, the layers and the groups.
    m_bFilterDispOn[0] = m_filterDisp.ckGetFilterDispStatus();
    m_bFilterDispOn[1] = m_picInfo.ckGetAllLayerDispFlag();
    m_bFilterDispOn[2] = m_picInfo.ckGetAllGrpDispFlag();
}

_CZlFilterProp* CZlBase::ckGetFilterPropSel() {
    _CZlFilterProp& p = theFilterSelProp();
    // The list is filled only when it is not valid for this drawing. A list valid for another
    // drawing is invalidated first. While it stays valid here, properties added to entities later
    // do not appear in it.
    if (!ckGetFilterSelValid() || ckGetBaseFilter() != this) {
        if (ckGetFilterSelValid()) ckInvalidFilterSelProp();
        // The drawing's pairs join those already listed (entries checked before stay put).
        QStringList names, values;
        m_pGrpRoot->ckGetAllPropList(names, values);
        for (qsizetype i = 0; i < names.size() && i < values.size(); ++i)
            CZlProp::s_ckMergeInto(names[i], values[i], p.m_keys, p.m_values);
    }
    ckSetFilterSelValid(1);
    ckSetBaseFilter(this);
    return &p;
}

void CZlBase::ckSetFilterPropSel() {
    // The check marks count only while the list belongs to this drawing; otherwise the list is
    // invalidated and the property filter goes off.
    if (ckGetFilterSelValid() && ckGetBaseFilter() == this) {
        m_bFilterPropOn = theFilterSelProp().ckGetChkedPropCn() > 0 ? 1 : 0;
        return;
    }
    ckInvalidFilterSelProp();
    m_bFilterPropOn = 0;
}

int CZlBase::ckIsEnableSelcEnt(CZlEnt* ent) { return ent ? theFilterSel().ckIsEntSelcON(ent) : 0; }

int CZlBase::ckIsEnableSelcProp(CZlProp* prop) { return prop ? theFilterSelProp().ckIsEnableProp(*prop) : 0; }

int CZlBase::ckIsEnableDispEnt(CZlEnt* ent, int mode) {
    // The show-blanked switch is taken from the root group even while a block is being edited. A
    // null entity counts as not displayed.
    return ent ? zlgrp::DispTest(this, m_pGrpRoot->coIsShowBlanked() != 0).basic(ent, mode) : 0;
}

int CZlBase::ckExIsEnableDispEnt(CZlEnt* ent, int mode) {
    return ent ? zlgrp::DispTest(this, m_pGrpRoot->coIsShowBlanked() != 0)(ent, mode) : 0;
}

// ---- selection of the edited group ----

int CZlBase::ckSelectObj(int deselect, const tagDVT2D* pt, CKDReg2D* region, CZlEnt** outEnt, int* outIndex,
                         int toggle, int clineMode, int symbMode, int backupKind) {
    // The pick is made in the edited group, so while a block is open its own entities are the
    // candidates.
    return m_pGrpEd->ckSelectObj(deselect, pt, region, outEnt, outIndex, 0, toggle, clineMode, symbMode, backupKind,
                                 nullptr, nullptr);
}
int CZlBase::ckSelectNext(int* outIndex) { return m_pGrpEd->ckSelectNext(outIndex); }
int CZlBase::ckSelectNextAt(int position, int* outIndex) { return m_pGrpEd->ckSelectNextAt(position, outIndex); }
int CZlBase::ckGetSelNextCount() { return m_pGrpEd->ckGetSelNextCount(); }
int CZlBase::ckGetSelNextAt() { return m_pGrpEd->ckGetSelNextAt(); }
int CZlBase::ckIsAbleSelNext() { return m_pGrpEd->ckIsAbleSelNext(); }
void CZlBase::ckEmptySelNextAr() { m_pGrpEd->ckEmptySelNextAr(); }
int CZlBase::ckSelectRect(int deselect, CKDReg2D* rect, int outside, int toggle, int clineMode, int symbMode,
                          int backupKind) {
    return m_pGrpEd->ckSelectRect(deselect, rect, outside, toggle, clineMode, symbMode, backupKind, nullptr);
}
int CZlBase::ckSelectCross(int deselect, const tagDVT2D* seg, int toggle, int clineMode, int symbMode, int backupKind,
                           CKDReg2D* region) {
    return m_pGrpEd->ckSelectCross(deselect, seg, toggle, clineMode, symbMode, backupKind, region, nullptr);
}
int CZlBase::ckSelectAll(int select, int clineMode, int backupKind, int useFilters, int symbMode, int skipMarkups) {
    return m_pGrpEd->ckSelectAll(select, clineMode, backupKind, useFilters, symbMode, skipMarkups);
}
int CZlBase::ckBackupSel(int kind) { return m_pGrpEd->ckBackupSel(kind, nullptr); }
int CZlBase::ckOnSelStepBack() { return m_pGrpEd->ckOnSelStepBack(); }
int CZlBase::ckOnUpdateSelStepBack() { return m_pGrpEd->ckOnUpdateSelStepBack(); }
int CZlBase::ckOnSelRestore(int symbMode) { return m_pGrpEd->ckOnSelRestore(symbMode); }
int CZlBase::ckOnUpdateSelRestore() { return m_pGrpEd->ckOnUpdateSelRestore(); }
int CZlBase::ckSetSelMaskBit(CZlEnt* ent, int index) { return m_pGrpEd->ckSetSelMaskBit(ent, index); }
int CZlBase::ckClearSelMaskBit(CZlEnt* ent, int index) { return m_pGrpEd->ckClearSelMaskBit(ent, index); }
int CZlBase::ckClearAllSelMaskBit(int keepSelected) { return m_pGrpEd->ckClearAllSelMaskBit(keepSelected); }
int CZlBase::ckIsSymbEditAble() { return m_pGrpEd->ckIsSymbEditAble(); }

// ---- forwarded to the edited group ----

int CZlBase::ckGetEntCn() const { return m_pGrpEd->ckGetEntCn(); }
CZlEnt** CZlBase::ckGetEntData() const { return m_pGrpEd->ckGetEntData(); }
CZlEnt* CZlBase::ckGetEntAt(int i) const { return m_pGrpEd->ckGetEntAt(i); }
CZlEnt* CZlBase::ckGetEntAtLast() const { return m_pGrpEd->ckGetEntAtLast(); }
// Index -1 stands for the temporary entity, which is not part of the entity list.
CZlEnt* CZlBase::ckGetNaviEntAt(int i) const { return i == -1 ? m_pGrpEd->thisEntTmp() : m_pGrpEd->ckGetEntAt(i); }
// An opened block can be empty while the drawing is not; a nonzero root asks about the root group
// instead.
int CZlBase::ckIsEmpty(int root) const { return (root ? m_pGrpRoot.get() : m_pGrpEd)->ckGetEntCn() == 0 ? 1 : 0; }
int CZlBase::ckGetCLineCn() const { return m_pGrpEd->ckGetCLineCn(); }
int CZlBase::ckGetSymbCn() const { return m_pGrpEd->ckGetSymbCn(); }
int CZlBase::ckGetSymbolizedCn() const { return m_pGrpEd->ckGetSymbolizedCn(); }
int CZlBase::ckGetPopinCn() const { return m_pGrpEd->ckGetPopinCn(); }
int CZlBase::ckGetMarkupCn() const { return m_pGrpEd->ckGetMarkupCn(); }
int CZlBase::ckGetDimCn() const { return m_pGrpEd->ckGetDimCn(); }
int CZlBase::ckGetParamCn() const { return m_pGrpEd->ckGetParamCn(); }
int CZlBase::ckGetParamACn() const { return m_pGrpEd->ckGetParamACn(); }
int CZlBase::ckGetExLlinCn() const { return m_pGrpEd->ckGetExLlinCn(); }
int CZlBase::ckGetExFontCn() const { return m_pGrpEd->ckGetExFontCn(); }
int CZlBase::ckIsPrintAble() { return m_pGrpEd->ckIsPrintAble(); }
int CZlBase::ckIsSelPrintAble() { return m_pGrpEd->ckIsSelPrintAble(); }
int CZlBase::ckGetReg2D_DrawLayer(CKDReg2D* out) { return m_pGrpEd->ckGetReg2D_DrawLayer(out); }
int CZlBase::ckGetReg2D_Print(CKDReg2D* out) { return m_pGrpEd->ckGetReg2D_Print(out); }
int CZlBase::ckGetReg2D_ZoomAll(CKDReg2D* out, int withCLines) { return m_pGrpEd->ckGetReg2D_ZoomAll(out, withCLines); }
int CZlBase::ckGetReg2D_Sel(CKDReg2D* out, int withCLines) { return m_pGrpEd->ckGetReg2D_Sel(out, withCLines); }
int CZlBase::ckGetTxtBoxReg2D(CZlEnt* ent, CKDReg2D* out) { return m_pGrpEd->ckGetTxtBoxReg2D(ent, out); }
CZlEnt* CZlBase::ckGetFirstSelEnt(int* outIndex) { return m_pGrpEd->ckGetFirstSelEnt(outIndex); }
CKSelCnAr& CZlBase::theSelCnAr() { return m_pGrpEd->theSelCnAr(); }
int CZlBase::ckGetSelCn() const { return m_pGrpEd->ckGetSelCn(); }
const UINT* CZlBase::ckGetSelData() const { return m_pGrpEd->ckGetSelData(); }
// Unlike its neighbours this asks the root group, so the colours of the whole drawing are reported
// during block editing too.
int CZlBase::coGetColorUsedMap(BYTE* map, int withRefs) { return m_pGrpRoot->coGetColorUsedMap(map, withRefs, 0); }

int CZlBase::ckDrawOLEServer(CKDC* dc) { return m_pGrpEd->ckDrawOLEServer(dc); }

// The root pointer is already null while the destructor releases the tree, so a call arriving then
// gets 0.
int CZlBase::ckGetDTxPnt2SymbCn(int mode) { return m_pGrpRoot ? m_pGrpRoot->ckGetDTxPnt2SymbCn(mode) : 0; }
int CZlBase::ckGetDim2CompCn(int mode) { return m_pGrpRoot ? m_pGrpRoot->ckGetDim2CompCn(mode) : 0; }

