/*
 * Places another drawing into the current one, either by appending its entities, by adding a
 * reference to it, or by putting in a work database handed over in memory. ckOnMoveStep drives the
 * steps: choose the file, optionally set a new base point, then place at the cursor. Scale, angle,
 * base point and frame feed both the preview and the placement, and the cached sine and cosine
 * must be recomputed after an angle change. When the cursor is in another document, the operation
 * there reads the source operation through ckGetSourceAdd and takes over its state before placing.
 */
#include "cmd/ops/edit/op_add_file.h"

#include "cmd/app/app.h"
#include "cmd/app/cmd_ids.h"
#include "cmd/app/cmd_table.h"
#include "cmd/app/doc.h"
#include "cmd/app/menu_keys_res.h"
#include "cmd/ops/bars/rbar_item_def.h"
#include "cmd/ops/core/cmd_pack.h"
#include "cmd/ops/core/op_msg_map.h"
#include "cmd/ops/core/rbar_exchange.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/core/ent_attr_map.h"
#include "db/core/env.h"
#include "db/core/head.h"
#include "db/core/hints.h"
#include "db/core/pic_info.h"
#include "db/draw/gdi.h"
#include "db/draw/kdc.h"
#include "db/draw/kui.h"
#include "db/file/native/file_att.h"
#include "db/geom/mvar.h"
#include "db/geom/trans.h"
#include "db/special/ref_ent.h"
#include "db/special/rpict.h"
#include "platform/msgbus.h"
#include "res/zil_res.h"
#include "ui/frame/frame_msgs.h"
#include "ui/settings/conv_settings.h"
#include "ui/settings/profile_customize.h"
#include "ui/settings/ui_paths.h"

#include <QFileInfo>

#include <cmath>
#include <numeric>
#include <string>
#include <vector>

namespace {

// m_dAngle is kept in degrees and converted where radians are needed: 90 gives about 1.5708.
constexpr double kAddRadPerDeg = 0.017453292519943295;
// The lower bound is above zero, so a scale held to this range can neither collapse nor flip the
// drawing.
constexpr double kAddScaleMin = 1e-6, kAddScaleMax = 1e15;
// Native files of this revision or older cannot be placed.
constexpr int kAddOldestRevision = 10;

constexpr int kCmdAddFile = 1001, kCmdAddRef = 1002, kCmdAddWorkDB = 1622;

// The numeric order matters: steps are compared with greater-than tests, used as an index into
// m_pvtPoint and subtracted when stepping back.
enum AddFileStep : int { kStepFile = 0, kStepNewBase = 1, kStepPlace = 2 };
enum AddFileItem : int { kItemAddScale = 140, kItemAddAngle = 174, kItemAddLayerCompress = 25 };

// Both bars begin with the same scale and angle items; the append bar adds the layer compression
// box after them.
#define TVAN_ADD_HEAD                                                                                                  \
    {135, 30, 0, 0, {}, nullptr}, {1, 8, 0, 0, {}, nullptr}, {4, 0, 0, 0, rbText(u"倍率:"), nullptr},                 \
        {kItemAddScale, 44, 0, 0, {}, nullptr}, {1, 8, 0, 0, {}, nullptr}, {4, 0, 0, 0, rbText(u"回転角:"), nullptr}, \
        {kItemAddAngle, 44, 0, 0, {}, nullptr}, {116, 0, 0, 0, {}, nullptr}
const CKRBarItemDef kAddFileBar[] = {TVAN_ADD_HEAD,
                                     {1, 8, 0, 0, {}, nullptr},
                                     {kItemAddLayerCompress, 44, 0, 0, rbText(u"ﾚｲﾔ圧縮"), nullptr},
                                     {0, 0, 0, 0, {}, nullptr}};
const CKRBarItemDef kAddRefBar[] = {TVAN_ADD_HEAD, {0, 0, 0, 0, {}, nullptr}};
#undef TVAN_ADD_HEAD

bool isPi3Path(const QString& path) { return path.endsWith(u".pi3", Qt::CaseInsensitive); }

// "PI3OldSpec" 2 reads old-version entity bodies said to be 68 bytes long as 60.
void setRecoverPI3() { CZlBase::sm_bRecoverPI3 = CkProfileCustomize().ReadPI3OldSpec() == 2 ? 1 : 0; }

// This namespace-scope object registers the factory during static initialisation, under the name
// given as text.
const CKOpMakerRegistration kRegAddFile("CKOpAddFile",
                                        [](const std::vector<int>&) -> CKOperate* { return new CKOpAddFile; });

} // namespace

CKOpAddFile::CKOpAddFile() : CKOpMove(0, 0) {}

// The work base is owned here. ckChxAllOpeDocSrc moves it between operations and nulls the giver's
// pointer, so it is deleted once.
CKOpAddFile::~CKOpAddFile() { delete m_pWorkBase; }

// In the document where the command began this is the operation itself. In another document the
// cast gives null when the source is some different operation, so callers have to check.
CKOpAddFile* CKOpAddFile::ckGetSourceAdd() {
    if (!ckIsOtherDoc()) return this;
    return dynamic_cast<CKOpAddFile*>(ckGetSourceOperate());
}

// Returns -1 without a source, which fails the tests for a later step and falls to the default
// prompt.
int CKOpAddFile::ckGetSourceAddStep() {
    CKOpAddFile* src = ckGetSourceAdd();
    return src ? src->m_nPoint : -1;
}

void CKOpAddFile::ckComputeSinCos() {
    m_dSin = std::sin(m_dAngle * kAddRadPerDeg);
    m_dCos = std::cos(m_dAngle * kAddRadPerDeg);
}

// ---- life cycle ----

BOOL CKOpAddFile::ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                               unsigned autoFlags) {
    (void)pointMax;
    // The move base's frame comes from the selection; this command's from the file.
    if (!CKOpSeledEdit::ckInitialize(doc, srcDoc, base, cmdId, 16, autoFlags)) return 0;
    m_attrEnt = _CZlEntAttr();
    if (m_pBase) m_attrEnt.ckLoadDefAttr(m_pBase, 0xffff);
    CKOpSelect::ckSharedAttrMap().ckInitCZlPoint(0);
    m_regFrame.kPreReg();
    if (ckIsWorkDBCmd()) {
        // A handed-over database needs no file choice, so the command begins at placing.
        m_nPoint = kStepPlace;
        if (!ckIsOtherDoc()) {
            // Ownership passes to this operation: the shared slot is nulled so that the base is
            // not taken or deleted twice. In another document nothing is taken here, because it
            // arrives later from the source operation.
            CZilDoc::AppendWorkDB& handed = CZilDoc::s_appendWorkDB;
            m_pWorkBase = handed.base;
            handed.base = nullptr;
            m_vtBase = tagDVT2D{handed.value1, handed.value2};
            m_strPath = handed.name;
            if (CZlEntGrp* grp = m_pWorkBase ? m_pWorkBase->thisEntGrpRoot() : nullptr) {
                // A symbol handed over is taken as read for this document.
                if (cmdId == 1623) grp->_ckPostReadSymb(doc, 0);
                // When the first call finds no region, the frame is taken from ckGetReg2DCline
                // instead.
                if (!grp->ckGetReg2D(&m_regFrame)) grp->ckGetReg2DCline(&m_regFrame);
            }
        }
    }
    ckComputeSinCos();
    return 1;
}

BOOL CKOpAddFile::ckEndOperate(CKOperate* next) {
    if (m_pDoc) m_pDoc->ckDestroyPropSheet();
    return CKOpMove::ckEndOperate(next);
}

// Without keep the command returns to its first step. At the file step it posts the step command
// instead of waiting for a click, so the file choice opens by itself.
BOOL CKOpAddFile::ckRestart(int keep) {
    if (!ckIsOtherDoc()) {
        if (ckIsWorkDBCmd()) {
            if (!keep) m_nPoint = kStepPlace;
        } else {
            if (!keep) m_nPoint = kStepFile;
            if (m_nPoint == kStepFile) ckPostCmdMessage(int(ID_OPECMD_INC));
        }
    }
    return CKOpMove::ckRestart(keep);
}

BOOL CKOpAddFile::ckReset(BOOL restart) {
    // The preview is removed before the base class resets the state it was drawn from.
    ckClearPreview();
    const BOOL r = CKOpMove::ckReset(restart);
    if (m_nCmdID == kCmdAddWorkDB && ckGetAutoWait())
        if (CZilApp* app = ckGetZilApp()) app->ckEndAutoWait(ckGetAutoWait(), 0);
    return r;
}

UINT CKOpAddFile::ckGetCmdNameID() {
    return (m_nCmdID == kCmdAddFile || m_nCmdID == kCmdAddRef) ? 10063 : 10074;
}

UINT CKOpAddFile::ckGetPopupMenuID() { return IDR_OPE_FILE; }

UINT CKOpAddFile::ckGetModeNameID() { return m_nCmdID == kCmdAddRef ? 10102 : 10101; }

_CZlEntAttr* CKOpAddFile::ckGetEntAttr(int kind) {
    (void)kind;
    return &m_attrEnt;
}

BOOL CKOpAddFile::ckIsPmodeEnabled() { return ckGetSourceAddStep() > 0 ? 1 : 0; }

UINT CKOpAddFile::ckGetStepMessageID() {
    switch (ckGetSourceAddStep()) {
    case kStepFile: return 10824;
    case kStepNewBase: return 10783;
    default: return 10831;
    }
}

BOOL CKOpAddFile::ckIsRubberDone(int arg) {
    (void)arg;
    return ckGetSourceAddStep() == kStepNewBase ? 1 : 0;
}

// Work database commands keep the attributes loaded at the start; the others reload the defaults
// and refresh the property sheet.
void CKOpAddFile::ckOnDefChange(int arg) {
    (void)arg;
    if (ckIsWorkDBCmd() || !m_pBase) return;
    m_attrEnt.ckLoadDefAttr(m_pBase, 0xffff);
    ckRefreshPropSheet(1, 1);
}

// Undo is blocked only while this document's own operation waits for the new base point.
BOOL CKOpAddFile::ckIsUndoEnabled() { return (!ckIsOtherDoc() && m_nPoint == kStepNewBase) ? 0 : 1; }

void CKOpAddFile::ckOnKeyDown(UINT key, BOOL down, CZilView* view, UINT modifiers) {
    (void)key;
    (void)down;
    (void)view;
    (void)modifiers;
}

// Entities are drawn at the cursor only with drag drawing on, at the placing step and with a work
// base loaded. Otherwise just the frame is shown.
BOOL CKOpAddFile::ckIsDragDraw() {
    CKOpAddFile* src = ckGetSourceAdd();
    return (kIsDragDraw() && src && src->m_nPoint > kStepNewBase && src->m_pWorkBase) ? 1 : 0;
}

CZlBase* CKOpAddFile::ckGetDragSrcBase() {
    CKOpAddFile* src = ckGetSourceAdd();
    return src ? src->m_pWorkBase : nullptr;
}

BOOL CKOpAddFile::ckGetDragTrans(CKTrans& tr) {
    CKOpAddFile* src = ckGetSourceAdd();
    if (!src || !ckIsDragDraw()) return 0;
    src->ckComputeSinCos();
    // The cursor is this operation's, and the rest comes from the source. With base (10,10) and
    // cursor (110,60) the shift is (100,50).
    tr.ckInitAs(src->m_vtBase, tagDVT2D{m_vtInput.x - src->m_vtBase.x, m_vtInput.y - src->m_vtBase.y}, src->m_dSin,
                src->m_dCos, src->m_dScale, src->m_bMirrorX, src->m_bMirrorY);
    return 1;
}

int CKOpAddFile::ckGetSourceState() { return m_nPoint >= kStepPlace ? 1 : 0; }

// ---- preview ----

void CKOpAddFile::ckCalcPreviewCorners(const tagDVT2D& cursor, tagDVT2D corners[4]) {
    CKOpAddFile* src = ckGetSourceAdd();
    if (!src) src = this;
    const CKDReg2D& r = src->m_regFrame;
    corners[0] = r.vmin;
    corners[1] = tagDVT2D{r.vmax.x, r.vmin.y};
    corners[2] = r.vmax;
    corners[3] = tagDVT2D{r.vmin.x, r.vmax.y};
    const tagDVT2D b = src->m_vtBase;
    // Computed from the angle itself, so the frame does not depend on the cached pair being up to
    // date.
    const double s = std::sin(src->m_dAngle * kAddRadPerDeg), c = std::cos(src->m_dAngle * kAddRadPerDeg);
    for (int i = 0; i < 4; ++i) {
        // The order is mirror about the base point, scale, rotate, then move to the cursor;
        // mirroring after the rotation would turn the frame the other way. With base (0,0), corner
        // (10,0), scale 2, angle 90 and cursor (100,100), the corner lands on (100,120).
        double dx = corners[i].x - b.x, dy = corners[i].y - b.y;
        if (src->m_bMirrorX) dy = -dy;
        if (src->m_bMirrorY) dx = -dx;
        dx *= src->m_dScale;
        dy *= src->m_dScale;
        corners[i] = tagDVT2D{cursor.x + dx * c - dy * s, cursor.y + dx * s + dy * c};
    }
}

BOOL CKOpAddFile::ckDrawOpe(CKDC& dc, int arg) {
    (void)arg;
    CKOpAddFile* src = ckGetSourceAdd();
    if (!ckGetView() || !src || src->m_nPoint < kStepPlace) return 1;
    const CKDReg2D& r = src->m_regFrame;
    // An empty frame has its minimum above its maximum and is not drawn.
    if (r.vmin.x > r.vmax.x || r.vmin.y > r.vmax.y) return 1;
    tagDVT2D c[4];
    ckCalcPreviewCorners(m_vtInput, c);
    // The first corner is repeated to close the outline.
    const tagDVT2D pts[5] = {c[0], c[1], c[2], c[3], c[0]};
    // With either mode, drawing the same outline twice restores the screen. XOR with a black pen
    // would change nothing, so a zero foreground uses the inverted form.
    const int rop = CKUi::sm_rgbFrg != 0 ? R2_XORPEN : R2_NOTXORPEN;
    dc.kDrawOpPolyLine(5, pts, rop, CKDC::sm_ckUI.m_pcPenOpe.get());
    return 1;
}

void CKOpAddFile::ckOnDrawOpe(CKDC& dc) {
    if (!ckIsDragDraw()) return;
    ckDrawOpe(dc, 0);
    // Every entity of the work database, not a selection, follows the cursor.
    CZlBase* work = ckGetDragSrcBase();
    CZlEntGrp* grp = work ? work->thisEntGrp() : nullptr;
    CKTrans tr;
    if (!grp || grp->ckGetEntCn() == 0 || !ckGetDragTrans(tr)) return;
    std::vector<int> all(size_t(grp->ckGetEntCn()));
    std::iota(all.begin(), all.end(), 0);
    // The shared device pointer is null only during this draw. An early return added between these
    // lines would leave it null for later drawing.
    CKDC* saved = CKDC::sm_pcKDC;
    CKDC::sm_pcKDC = nullptr;
    grp->coDrawTrans(dc, int(all.size()), all.data(), tr, 0);
    CKDC::sm_pcKDC = saved;
}

BOOL CKOpAddFile::ckGetOpeReg2D(CKDReg2D& region) {
    CKOpAddFile* src = ckGetSourceAdd();
    if (!src || src->m_nPoint < kStepPlace) return 0;
    const CKDReg2D& r = src->m_regFrame;
    if (r.vmin.x > r.vmax.x || r.vmin.y > r.vmax.y) return 0;
    tagDVT2D c[4];
    ckCalcPreviewCorners(m_vtInput, c);
    // The four transformed corners are needed because a rotated frame reaches beyond its two
    // diagonal ones.
    region.kPreReg();
    region.kExpand(4, c);
    return 1;
}

void CKOpAddFile::ckClearPreview() {
    if (ckIsOverlayMode())
        ckRedrawOpe(0);
    else
        ckEraseRubber();
}

// ---- steps ----

int CKOpAddFile::ckStepMove() { return ckOnMoveStep(); }

int CKOpAddFile::ckStepMoveSrc() {
    CKOpAddFile* src = ckGetSourceAdd();
    // Until the source operation has reached placing, a click in this document changes nothing and
    // the present step is returned.
    if (!src || src == this || src->m_nPoint < kStepPlace) return m_nPoint;
    // The placement goes into this drawing: the source's state moves here first.
    ckChxAllOpeDocSrc(m_pDoc);
    return ckOnMoveStep();
}

// Runs one step for the current point. A cancelled file choice or a failed placement returns -1
// before the base class advances.
int CKOpAddFile::ckOnMoveStep() {
    if (m_pvtPoint && m_nPoint >= 0 && m_nPoint < m_nPointMax) m_pvtPoint[m_nPoint] = m_vtInput;
    switch (m_nPoint) {
    case kStepFile:
        if (!ckSelectFile()) return -1;
        ckComputeSinCos();
        // The base-point document opened here reads the step's base point.
        ckSetStep(m_bNewBase ? kStepNewBase : kStepPlace, 0);
        ckOnFileSelected();
        break;
    case kStepNewBase:
        // A refused base point leaves the step as it is, so the user can pick again.
        if (ckSetNewBasePoint(m_vtInput)) ckSetStep(kStepPlace, 0);
        break;
    default:
        ckComputeSinCos();
        if (!ckPlaceAt(m_vtInput)) return -1;
        break;
    }
    // If the command stands at the file step after all this, the step command is posted to open
    // the choice again. Work database commands have no such step and end with -1.
    if (m_nPoint != kStepFile) return CKOperate::ckOnStep();
    if (ckIsWorkDBCmd()) return -1;
    ckPostCmdMessage(int(ID_OPECMD_INC));
    return m_nPoint;
}

int CKOpAddFile::ckBackStepMove(int n) {
    (void)n;
    ckClearPreview();
    // When no new base point was asked for, that step is skipped on the way back: 2 minus 2 gives
    // the file step, while with a base point 2 minus 1 gives that step.
    const int back = (m_nPoint == kStepPlace && !m_bNewBase) ? 2 : 1;
    const int result = CKOperate::ckBackStep(back);
    if (result < 0) return result;
    if (result == kStepFile) {
        if (ckIsWorkDBCmd()) return -1;
        ckPostSheetCode1(0x10000);
        // Restarting with keep leaves the step at the file choice and posts the command that opens
        // it.
        ckRestart(1);
    } else if (result == kStepNewBase && m_bNewBase) {
        ckOnFileSelected();
    }
    return result;
}

// ---- the file ----

BOOL CKOpAddFile::s_ckIsPlaceableRevision(const QString& path) {
    // Only files with extent code 0 are checked by revision; other kinds pass here.
    if (_ZilIsSupportedExtent(path) != 0) return 1;
    std::string revision;
    const int read = _kLoadZlFileAtt(path, nullptr, nullptr, &revision);
    // Unreadable attributes count as revision 0 and are refused. Revision 10 is refused too, and
    // 11 is the first accepted.
    return (read ? CZlHead::s_ckRevisionStrToNum(revision) : 0) > kAddOldestRevision ? 1 : 0;
}

BOOL CKOpAddFile::ckSelectFile() {
    if (!m_pDoc) return 0;
    const QString title = m_nCmdID == kCmdAddFile ? QStringLiteral("図面の追加 - 通常配置")
                                                     : QStringLiteral("図面の追加 - 参照配置");
    QString path;
    // Properties and frame are emptied first, so values of an earlier file do not carry over to
    // this one.
    m_prop = CZlProp();
    m_regFrame.kPreReg();
    double pscale = 1.0;
    const int chosen = m_pDoc->_ckFileAppendPre(title, _ZilGetFileType(2), &path, nullptr, &m_vtBase, nullptr,
                                                &m_prop, &m_regFrame, &pscale);
    m_strPath = path;
    if (!m_strPath.isEmpty() && !s_ckIsPlaceableRevision(m_strPath)) {
        m_strPath.clear();
        return 0;
    }
    if (m_nCmdID == kCmdAddRef) {
        // A missing or negative file scale becomes 1, which keeps the division below valid.
        m_dFileScale = pscale > 0.0 ? pscale : 1.0;
        double current = 1.0;
        if (m_pBase) m_pBase->ckGetCZlEnv()->ckGetPScale(&current, nullptr);
        // The reference is scaled by the ratio of the two plot scales: a current scale of 100 and
        // a file scale of 50 give 2.
        m_dScale = current / m_dFileScale;
    }
    // A work base from an earlier choice no longer matches the new path and is dropped, even if
    // the choice was cancelled.
    delete m_pWorkBase;
    m_pWorkBase = nullptr;
    if (m_strPath.isEmpty()) return 0;
    // The other product's drawing has no head to read before its conversion; a reference to
    // its native twin is still placed.
    return (chosen > 0 || (m_nCmdID == kCmdAddRef && _ZilIsSupportedExtent(m_strPath) == 4)) ? 1 : 0;
}

// ---- placement ----

BOOL CKOpAddFile::ckPlaceAt(const tagDVT2D& point) {
    const tagDVT2D move{point.x - m_vtBase.x, point.y - m_vtBase.y};
    // The handed-over database takes its own path, without a conversion log or point history.
    if (m_nCmdID == kCmdAddWorkDB) return ckPlaceWorkBase(point);
    // The preview goes first, while the picture beneath it is still the one it was drawn on.
    ckClearPreview();
    if (m_aPointHist.empty()) m_aPointHist.resize(1);
    m_aPointHist[0] = point;
    // The log is opened with code 0, gets 1 for success or 2 for failure, and then 999 in both
    // cases.
    const bool logged = _ZilIsSupportedExtent(m_strPath) == 2 && Zilui_GetCnvLog();
    if (logged) Zilui_OutputDxfCnvLog(0, m_strPath);
    const BOOL ok = m_nCmdID == kCmdAddFile ? ckPlaceAppend(move) : ckPlaceReference(point);
    // A failed placement leaves the current point and the modified flag untouched.
    if (ok) {
        ckSetCurPoint(point);
        ckSetModifiedFlag(1);
        ckDrawRubber(0);
    }
    if (logged) {
        Zilui_OutputDxfCnvLog(ok ? 1 : 2, m_strPath);
        Zilui_OutputDxfCnvLog(999, m_strPath);
    }
    return ok;
}

BOOL CKOpAddFile::ckPlaceAppend(const tagDVT2D& move) {
    CZlEntGrp* grp = m_pBase ? m_pBase->thisEntGrpRoot() : nullptr;
    if (!grp) return 0;
    const WORD layer = WORD(m_pBase->ckGetCZlPicInfo()->ckGetDefLayer());
    CKDReg2D region;
    region.kPreReg();
    // The append runs between begin and end of one command, and the end call is told whether
    // anything was added.
    m_pBase->ckOnCmdBegin(1, 0, nullptr);
    int added = 0;
    if (isPi3Path(m_strPath)) {
        // The recovery setting is read again before each append of this kind, so a changed profile
        // takes effect without a restart.
        setRecoverPI3();
        added = m_pBase->ckAppendOldV(m_strPath, m_vtBase, m_dScale, m_dSin, m_dCos, move.x, move.y, 0, 0, 0,
                                      m_bLayerCompress, layer, 0, &region, 0, 1);
    } else {
        added = m_pBase->ckAppend(m_strPath, m_vtBase, m_dScale, m_dSin, m_dCos, move.x, move.y, 0, 0, 0,
                                  m_bLayerCompress, layer, 0, &region, 0, 1);
    }
    m_pBase->ckOnCmdEnd(added > 0 ? 1 : 0, nullptr);
    _CKMVar::sm_bDragDraw = 0;
    if (added > 0) {
        // Only a filled region is passed on for redrawing.
        if (region.vmin.x <= region.vmax.x) ckUpdateDrawHint4(&region);
        return 1;
    }
    // A negative count and a count of zero get different messages; both make the placement fail.
    _ZilMessageBox(added < 0 ? 3041 : 3042, 0);
    return 0;
}

BOOL CKOpAddFile::ckPlaceReference(const tagDVT2D& point) {
    CZlEntGrp* grp = ckThisEntGrp();
    if (!grp) return 0;
    QString stored = m_strPath;
    if (_ZilIsSupportedExtent(m_strPath) == 4) {
        const QFileInfo info(m_strPath);
        // Only the last extension is replaced, so a file named plan.v2.xyz is referenced as
        // plan.v2.tvg in the same folder.
        stored = info.path() + u'/' + info.completeBaseName() + QStringLiteral(".tvg");
        // The native twin is made by the conversion; the reference points at it either way.
        if (!QFileInfo(stored).isFile()) {
            zilmsg::GetCvtQuorin request{m_strPath, stored};
            zilmsg::send(request);
        }
    }
    return ckAddReference(new CZlRpict(grp), point, stored);
}

// Takes over ref: without a group it is deleted here, so callers must not use it after a failure.
BOOL CKOpAddFile::ckAddReference(CZlRefEnt* ref, const tagDVT2D& point, const QString& stored) {
    CZlEntGrp* grp = ckThisEntGrp();
    if (!grp || !ref) {
        delete ref;
        return 0;
    }
    // The cast limits the copy to the attribute part and leaves the rest of the reference as
    // constructed.
    static_cast<_CZlEntAttr&>(*ref) = m_attrEnt;
    ref->m_byLType = 0;
    ref->m_vtIns = point;
    ref->m_dAngle = m_dAngle * kAddRadPerDeg;
    ref->m_dScale = m_dScale;
    ref->coSetPathRef(stored);
    // Zero is what gets recorded unless the next call writes a time.
    int64_t time = 0;
    _kGetFileTvTime(stored, time);
    ref->coSetFileTime(time);
    // The reference gets its own copy, so m_prop remains available for placing the same file
    // again.
    if (m_prop.ckGetCn() > 0) ref->m_pProp = std::make_unique<CZlProp>(m_prop);
    // The stored frame comes from the same calculation as the preview, so it matches the outline
    // shown at this point.
    ckCalcPreviewCorners(point, ref->m_vtFrame);
    setRecoverPI3();
    m_pBase->ckOnCmdBegin(1, 0, nullptr);
    grp->ckInc(ref, 1, 0, nullptr);
    m_pBase->ckOnCmdEnd(1, nullptr);
    _CKMVar::sm_bDragDraw = 0;
    ckUpdateDrawHint3(ref);
    return 1;
}

// Returns 1 even when there is nothing to place or nothing was added; only the current point and
// modified flag depend on the result. The work base is kept, so it can be placed again.
BOOL CKOpAddFile::ckPlaceWorkBase(const tagDVT2D& point) {
    CZlEntGrp* grp = ckThisEntGrp();
    if (!grp || !m_pWorkBase) return 1;
    const tagDVT2D move{point.x - m_vtBase.x, point.y - m_vtBase.y};
    const WORD layer = WORD(m_pBase->ckGetCZlPicInfo()->ckGetDefLayer());
    int count = 0;
    const int added = grp->ckCmdPutPic(m_pWorkBase, 0, &count, m_vtBase, m_dScale, m_dSin, m_dCos, move.x, move.y,
                                       0, 0, m_bLayerCompress, layer, 1,
                                       m_pBase->ckGetCZlEnv()->kGetUnitLenSize(), nullptr, 0);
    _CKMVar::sm_bDragDraw = 0;
    if (added) {
        ckSetCurPoint(point);
        ckSetModifiedFlag(1);
    }
    if (m_pDoc) m_pDoc->ckClearSel(0, 2, 0);
    return 1;
}

// ---- another document ----

void CKOpAddFile::ckChxAllOpeDocSrc(CZilDoc* doc) {
    CKOpAddFile* src = ckGetSourceAdd();
    // In the source's own document there is nothing to copy, and this test also keeps the
    // operation from deleting the work base it would hand to itself.
    if (src && src != this) {
        m_strPath = src->m_strPath;
        m_prop = src->m_prop;
        m_vtBase = src->m_vtBase;
        m_regFrame = src->m_regFrame;
        m_bLayerCompress = src->m_bLayerCompress;
        m_dScale = src->m_dScale;
        m_dAngle = src->m_dAngle;
        m_dSin = src->m_dSin;
        m_dCos = src->m_dCos;
        m_nPoint = src->m_nPoint;
        m_bMirrorX = src->m_bMirrorX;
        m_bMirrorY = src->m_bMirrorY;
        m_bContinuous = src->m_bContinuous;
        m_bNewBase = src->m_bNewBase;
        m_dFileScale = src->m_dFileScale;
        // This operation's own base is freed before the source's is taken, and the source's
        // pointer is nulled to leave a single owner.
        delete m_pWorkBase;
        m_pWorkBase = src->m_pWorkBase;
        src->m_pWorkBase = nullptr;
    }
    CKOpSeledEdit::ckChxAllOpeDocSrc(doc);
}

// ---- the option bar ----

const CKRBarItemDef* CKOpAddFile::ckGetRBarDef() { return m_nCmdID == kCmdAddRef ? kAddRefBar : kAddFileBar; }

void CKOpAddFile::ckDoRBarExchange(CKRBarExchange* ex) {
    CKOperate::ckDoRBarExchange(ex);
    // The limits are set before the value is exchanged, so the exchange already runs with them in
    // place.
    ckSetCtrlRange(kItemAddScale, kAddScaleMin, kAddScaleMax);
    ckDDXDouble(ex, kItemAddScale, m_dScale);
    ckSetCtrlRange(kItemAddAngle, -360.0, 360.0);
    ckDDXAngle(ex, kItemAddAngle, m_dAngle);
    // The flag passes through a BOOL because the check box exchange works on that type, and it is
    // stored back as 0 or 1.
    BOOL compress = m_bLayerCompress;
    ckDDXCheck(ex, kItemAddLayerCompress, compress);
    m_bLayerCompress = compress ? 1 : 0;
    ckComputeSinCos();
}

void CKOpAddFile::ckBuildMsgMap(CKOpMsgMap& map) {
    // The two combos report Enter (and a left box) as a change; their code 5 comes with every
    // key typed.
    constexpr int kChange = 1;
    map.On(kItemAddScale, kChange, [this](UINT) { ckOnBarScale(); })
        .On(kItemAddAngle, kChange, [this](UINT) { ckOnBarAngle(); })
        .On(kItemAddLayerCompress, CN_COMMAND, [this](UINT) { ckOnBarLayerCompress(); });
    CKOpSeledEdit::ckBuildMsgMap(map);
}

// The frame is redrawn once before the value changes and once after, since the old outline can be
// removed only with the old scale.
void CKOpAddFile::ckOnBarScale() {
    double scale = m_dScale;
    if (!ckExDouble(this, 1, kItemAddScale, scale)) return;
    ckRedrawOpe(0);
    m_dScale = scale;
    CKOpAddFile* src = ckGetSourceAdd();
    // The frame is computed from the source operation, so a value typed in another document has to
    // reach it too.
    if (src && src != this) src->m_dScale = scale;
    ckRedrawMoveOpe();
    ckSetFocusCtrl(kItemAddAngle, 0);
}

void CKOpAddFile::ckOnBarAngle() {
    double angle = m_dAngle;
    if (!ckExAngle(this, 1, kItemAddAngle, angle)) return;
    ckRedrawOpe(0);
    m_dAngle = angle;
    ckComputeSinCos();
    CKOpAddFile* src = ckGetSourceAdd();
    // The sine and cosine go along with the angle so that the source's cached pair stays in step
    // with it.
    if (src && src != this) {
        src->m_dAngle = m_dAngle;
        src->m_dSin = m_dSin;
        src->m_dCos = m_dCos;
    }
    ckRedrawMoveOpe();
    ckSetFocusCtrl(kItemAddScale, 0);
}

void CKOpAddFile::ckOnBarLayerCompress() {
    BOOL on = m_bLayerCompress;
    if (!ckExCheck(this, 1, kItemAddLayerCompress, on)) return;
    m_bLayerCompress = on ? 1 : 0;
    CKOpAddFile* src = ckGetSourceAdd();
    if (src && src != this) src->m_bLayerCompress = m_bLayerCompress;
}

// ---- remembered values and value commands ----

int CKOpAddFile::ckOnCmdParam(CKCmdPack* pack) {
    if (!pack) return 0;
    // The numbers 1 to 3 identify the remembered values, each with its range and default. Sine and
    // cosine are not remembered but derived again afterwards.
    pack->ckExchangeInt(1, m_bLayerCompress, 0, 1, 0);
    pack->ckExchangeDouble(2, m_dScale, kAddScaleMin, kAddScaleMax, 1.0);
    pack->ckExchangeDouble(3, m_dAngle, -360.0, 360.0, 0.0);
    ckComputeSinCos();
    return 1;
}

void CKOpAddFile::ckSetCmdValue(int index, double value, int mode) {
    (void)mode;
    if (index != 0 && index != 100) return;
    // Index 0 sets the flag from the value, and 100 toggles it.
    m_bLayerCompress = index == 0 ? (value != 0.0 ? 1 : 0) : (m_bLayerCompress ? 0 : 1);
    BOOL on = m_bLayerCompress;
    // The box is written first because the handler below reads its state back; otherwise the old
    // state would overwrite the new flag.
    ckExCheck(this, 0, kItemAddLayerCompress, on);
    ckOnBarLayerCompress();
}

void CKOpAddFile::ckUpdateCmdUI(int index, CCmdUI* cmdUI) {
    if (!cmdUI) return;
    if (index == 0) cmdUI->Enable(1);
    // The toggle command also shows the present flag as its check mark.
    if (index == 100) {
        cmdUI->Enable(1);
        cmdUI->SetCheck(m_bLayerCompress ? 1 : 0);
    }
}
