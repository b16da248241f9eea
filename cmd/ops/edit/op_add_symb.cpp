/*
 * Places symbol files in a drawing: a file is chosen in a dialog, command 1182 also opens it in a
 * document of its own for a new base point, and each click then inserts the symbol. ckPlaceAt
 * chooses between appending the file, adding a reference to it (1183) and putting the drawing held
 * in m_pWorkBase (1623). m_nPoint holds the step and decides what a click or a step back does. The
 * instance found by ckSource may live in another document, so changes of angle and mirrors are
 * copied to it. Placement turns by m_dSin and m_dCos, which must be recomputed whenever m_dAngle
 * changes.
 */
#include "cmd/ops/edit/op_add_symb.h"

#include "cmd/app/app.h"
#include "cmd/app/cmd_ids.h"
#include "cmd/app/cmd_table.h"
#include "cmd/app/doc.h"
#include "cmd/app/menu_keys_res.h"
#include "cmd/app/view.h"
#include "cmd/ops/bars/rbar_item_def.h"
#include "cmd/ops/core/op_msg_map.h"
#include "cmd/ops/core/rbar_exchange.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/core/hints.h"
#include "db/core/pic_info.h"
#include "db/core/prop.h"
#include "db/geom/mvar.h"
#include "db/special/block.h"
#include "db/special/rsym.h"
#include "db/special/symb.h"
#include "res/zil_res.h"
#include "ui/frame/cmd_pack.h"

#include <cmath>
#include <numbers>

namespace {

// Limits given to the parameter pack for the scale. The lower one lies above zero, so zero and
// negative scales are out of range; mirroring has its own flags.
constexpr double kAddSymbScaleMin = 1e-6, kAddSymbScaleMax = 1e15;
constexpr UINT kAddSymbVkF7 = 118;
constexpr int kAddSymbTypeBlock = 99;

// Control ids shared by the bar tables, the exchange and the message map. Layer, scale and layer
// compression get no handler in ckBuildMsgMap of this class, which then passes the map on to
// CKOpAddFile.
enum AddSymbBarItem : int {
    kAddSymbItemLayerCompress = 25,
    kAddSymbItemMirrorX = 26,
    kAddSymbItemMirrorY = 27,
    kAddSymbItemContinuous = 28,
    kAddSymbItemNoRepeat = 29,
    kAddSymbItemExplode = 30,
    kAddSymbItemSymbMode = 41,
    kAddSymbItemLayer = 135,
    kAddSymbItemScale = 140,
    kAddSymbItemAngle = 174
};

// The items both bars begin with, kept in one macro so that the two tables cannot drift apart.
#define TVAN_ADDSYMB_HEAD                                                                                              \
    {kAddSymbItemLayer, 30, 0, 0, {}, nullptr}, {1, 8, 0, 0, {}, nullptr}, {4, 0, 0, 0, rbText(u"倍率:"), nullptr},           \
        {kAddSymbItemScale, 44, 0, 0, {}, nullptr}, {1, 8, 0, 0, {}, nullptr},                                                \
        {4, 0, 0, 0, rbText(u"割込み回転角:"), nullptr}, {kAddSymbItemAngle, 44, 0, 0, {}, nullptr},                          \
        {116, 0, 0, 0, {}, nullptr}, {1, 8, 0, 0, {}, nullptr}
// ckGetRBarDef returns a bare pointer with no count, so each table has to close with this zero
// item.
#define TVAN_ADDSYMB_END {0, 0, 0, 0, {}, nullptr}
// The order of the three lines in the placement mode item is the meaning of m_nSymbMode: 0 up, 1
// normal, 2 down. s_ckModeBitsOf and the commands 110 to 112 rely on the same order.
const CKRBarItemDef kAddSymbBar[] = {TVAN_ADDSYMB_HEAD,
                                     {kAddSymbItemLayerCompress, 44, 0, 0, rbText(u"ﾚｲﾔ圧縮"), nullptr},
                                     {kAddSymbItemContinuous, 44, 0, 0, rbText(u"連続配置"), nullptr},
                                     {kAddSymbItemNoRepeat, 44, 0, 0, rbText(u"反複なし"), nullptr},
                                     {kAddSymbItemExplode, 44, 0, 0, rbText(u"完全分解"), nullptr},
                                     {kAddSymbItemSymbMode, 44, 0, 0, rbText(u"上配置\n通常配置\n下配置"), nullptr},
                                     {1, 8, 0, 0, {}, nullptr},
                                     {kAddSymbItemMirrorX, 44, 0, 0, rbText(u"X軸対称"), nullptr},
                                     {kAddSymbItemMirrorY, 44, 0, 0, rbText(u"Y軸対称"), nullptr},
                                     TVAN_ADDSYMB_END};
// Bar of the reference placement (1183), without layer compression, explode, placement mode and
// mirrors. ckDoRBarExchange runs the same code for both bars.
const CKRBarItemDef kAddSymbRefBar[] = {TVAN_ADDSYMB_HEAD,
                                        {kAddSymbItemContinuous, 44, 0, 0, rbText(u"連続配置"), nullptr},
                                        {kAddSymbItemNoRepeat, 44, 0, 0, rbText(u"反複なし"), nullptr},
                                        TVAN_ADDSYMB_END};
#undef TVAN_ADDSYMB_HEAD
#undef TVAN_ADDSYMB_END

// Decides two things: such a file skips the revision test in ckSelectFile, and ckPlaceFile reads
// it with ckAppendOldV instead of ckAppend.
bool endsWithSy3(const QString& path) { return path.endsWith(u".sy3", Qt::CaseInsensitive); }

} // namespace

CKOpAddSymb::CKOpAddSymb() {
    // Placements return to the file dialog unless "連続配置" is set.
    m_bContinuous = 0;
}

CKOpAddSymb::~CKOpAddSymb() = default;

// ---- names ----

QString CKOpAddSymb::s_ckSymbNameOf(const QString& fileName) {
    // Only the last extension is cut, so "a.b.sy3" gives "a.b". A name without a dot, or with its
    // only dot in front, stays whole instead of becoming empty.
    const qsizetype dot = fileName.lastIndexOf(u'.');
    return dot > 0 ? fileName.left(dot) : fileName;
}

// Index 1, and any index other than 0 and 2, gives no bits, which is the normal placement.
DWORD CKOpAddSymb::s_ckModeBitsOf(int index) {
    return index == 0 ? DWORD(_CTvBlock::BLK_UP) : index == 2 ? DWORD(_CTvBlock::BLK_DOWN) : DWORD(0);
}

UINT CKOpAddSymb::ckGetCmdNameID() {
    return (m_nCmdID == 1181 || m_nCmdID == 1182 || m_nCmdID == 1183) ? 10066 : 10074;
}

UINT CKOpAddSymb::ckGetModeNameID() {
    if (m_nCmdID == 1182) return 10192;
    if (m_nCmdID == 1183) return 10193;
    return 10191;
}

UINT CKOpAddSymb::ckGetPopupMenuID() { return IDR_OPE_SYMBOL; }

UINT CKOpAddSymb::ckGetStepMessageID() { return ckGetSourceAddStep() == kStepFile ? 10824 : 10831; }

// ---- life cycle ----

BOOL CKOpAddSymb::ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                               unsigned autoFlags) {
    if (!CKOpAddFile::ckInitialize(doc, srcDoc, base, cmdId, pointMax, autoFlags)) return 0;
    // Tells ckBackStepMove that a base-point step lies between the file and the placement.
    m_bNewBase = cmdId == 1182 ? 1 : 0;
    // This command starts with its symbol already given, so the name and base point are taken from
    // the fields the base class has set, and m_bChosen marks the choice as done.
    if (cmdId == 1623) {
        m_strSymbName = m_strPath;
        m_vtFileBase = m_vtBase;
        m_bChosen = 1;
    }
    return 1;
}

// Never returns null: without a source of this class it returns this object. Callers compare the
// result with this before copying, so that nothing is copied onto itself.
CKOpAddSymb* CKOpAddSymb::ckSource() {
    auto* src = dynamic_cast<CKOpAddSymb*>(ckGetSourceAdd());
    return src ? src : this;
}

void CKOpAddSymb::ckTakeSymbState() {
    if (CKOpAddSymb* src = ckSource(); src != this) {
        m_strSymbName = src->m_strSymbName;
        m_nSymbMode = src->m_nSymbMode;
        m_vtFileBase = src->m_vtFileBase;
    }
}

void CKOpAddSymb::ckChxAllOpeDocSrc(CZilDoc* doc) {
    ckTakeSymbState();
    CKOpAddFile::ckChxAllOpeDocSrc(doc);
}

// ---- steps ----

void CKOpAddSymb::ckOnOpecmdInc(int kind, const tagDVT2D* point) {
    if (!ckIsReady()) return;
    CZilView* active = m_pDoc->ckGetActiveView();
    // Follows the user to another view of the same drawing, so that the click is handled in the
    // view where it was made. A view of another document is not taken.
    if (active && active != ckGetView() && active->GetDocument() == m_pDoc) ckSetView(active);
    if (!ckGetView()) return;
    // The base point comes from the base-point document.
    if (m_nPoint == kStepBase) return;
    // Calls CKOperate directly, so any click handling in the classes between does not run.
    CKOperate::ckOnOpecmdInc(kind, point);
}

int CKOpAddSymb::ckBackStepMove(int n) {
    // With no repeat set, the way back from placement would lead into the base-point step of a
    // file that is to stay fixed, so the step back ends here with -1.
    if (m_bNoRepeat && m_nPoint == kStepPlace && m_bNewBase) return -1;
    return CKOpAddFile::ckBackStepMove(n);
}

BOOL CKOpAddSymb::ckSelectFile() {
    // With no repeat set the dialog appears only until a file has been chosen. The result 0 is the
    // same as for a cancelled dialog, so a caller cannot tell the two apart.
    if (m_bNoRepeat && m_bChosen) return 0;
    ckShowTitles();
    ckShowStatus();
    const QString title = m_nCmdID == 1183   ? QStringLiteral("ｼﾝﾎﾞﾙ参照配置")
                          : m_nCmdID == 1182 ? QStringLiteral("ｼﾝﾎﾞﾙ基準点変更配置")
                                             : QStringLiteral("ｼﾝﾎﾞﾙ配置");
    // The dialog fills locals, and the members are written only after the file is accepted.
    // Cancelling therefore leaves the former file, base point and properties in force.
    QString path, name;
    tagDVT2D base{0.0, 0.0};
    int params = 0;
    CZlProp props;
    CKDReg2D extent;
    extent.kPreReg();
    if (!m_pDoc->_ckFileAddSymbPre(title, _ZilGetFileType(3), &path, &name, &base, &params, &props, &extent))
        return 0;
    // Files of revision 10 and below (or of no known revision) cannot be placed.
    if (!endsWithSy3(path) && !s_ckIsPlaceableRevision(path)) {
        m_strPath.clear();
        return 0;
    }
    m_strPath = path;
    m_strSymbName = name;
    // m_vtBase is the point the placement works with; m_vtFileBase keeps the one that came with
    // the file.
    m_vtBase = m_vtFileBase = base;
    m_vtBaseOffset = tagDVT2D{0.0, 0.0};
    m_prop = props;
    m_regFrame = extent;
    // The work drawing belongs to the file chosen before. It is owned through a raw pointer, so it
    // must be set to null after the delete.
    delete m_pWorkBase;
    m_pWorkBase = nullptr;
    m_bChosen = 1;
    return 1;
}

// Only 1182 opens the symbol as a document. Its end comes back through ckOnFinishChildDoc or
// ckOnAbortChildDoc, and until then clicks in this drawing are ignored at the base-point step.
void CKOpAddSymb::ckOnFileSelected() {
    if (m_nCmdID != 1182) return;
    // A missing file keeps the command at the base-point step with the message shown.
    if (CZilApp* app = ckGetZilApp()) app->ckOpenSymbolFile(m_strPath, m_pDoc);
}

// At the file step no base point is known yet, hence null.
tagDVT2D* CKOpAddSymb::ckGetStepBasePointPtr() { return m_nPoint > kStepFile ? &m_vtBase : nullptr; }

void CKOpAddSymb::ckTakeViewBack() {
    // The base-point document had the views' attention; this drawing's view works again.
    if (m_pDoc && !ckGetView()) ckSetView(m_pDoc->ckGetFirstView());
}

// The view is restored first because ckOnOpecmdInc drops clicks while there is none. The step is
// set directly, since no click in this drawing ends the base-point step.
void CKOpAddSymb::ckOnFinishChildDoc() {
    ckTakeViewBack();
    m_nPoint = kStepPlace;
    if (m_pDoc) m_pDoc->ckChangePropSheet(0, 0);
    ckShowStatus();
}

void CKOpAddSymb::ckOnAbortChildDoc() {
    if (ckIsOtherDoc()) ckChxAllOpeDocSrc(m_pDoc);
    ckTakeViewBack();
    // Sets the step so that going back by one starts from the base-point step. It also keeps the
    // placement test in ckBackStepMove from refusing the move.
    m_nPoint = kStepBase;
    if (m_pDoc) m_pDoc->ckChangePropSheet(0, 0);
    ckBackStepMove(1);
    ckShowStatus();
}

// ---- placement ----

BOOL CKOpAddSymb::ckPlaceAt(const tagDVT2D& point) {
    const bool fromFile = m_nCmdID != 1623;
    // The preview is taken off before the drawing changes and drawn again only after a successful
    // placement. Command 1623 does neither here.
    if (fromFile) ckClearPreview();
    BOOL ok = 0;
    switch (m_nCmdID) {
    case 1623: ok = ckPlaceWorkDB(point); break;
    case 1183: ok = ckAddReference(new CZlRsym(ckThisEntGrp()), point, m_strPath); break;
    default: ok = ckPlaceFile(point); break;
    }
    _CKMVar::sm_bDragDraw = 0;
    // Stands before the test of the result, so a failed placement also returns to the file step
    // unless continuous placement is set.
    if (!m_bContinuous) m_nPoint = kStepFile;
    if (!ok) return 0;
    ckSetCurPoint(point);
    ckSetModifiedFlag(1);
    CZlEntGrp* grp = m_pBase->thisEntGrp();
    // ckPlaceFile leaves the new block selected, so the separation has to run before ckClearSel
    // drops the selection.
    if (m_bExplode && grp) grp->ckCmdSepBlock(1, 1);
    m_pDoc->ckClearSel(0, 2, 0);
    m_pDoc->czUpdateDraw(nullptr, 0, nullptr);
    if (fromFile) ckDrawRubber(0);
    return 1;
}

BOOL CKOpAddSymb::ckPlaceFile(const tagDVT2D& point) {
    CZlEntGrp* grp = m_pBase->thisEntGrp();
    if (!grp) return 0;
    const int cleared = grp->ckCmdClearSelBackupBit(0);
    if (!m_pBase->ckOnCmdBegin(1, cleared, nullptr)) return 0;
    // The count before the append is also the index of the first new entity: with 120 entities
    // before, the new one is at index 120 and the count becomes 121.
    const int before = grp->ckGetEntCn();
    // The drawing's own setting is switched off for the append and put back right after it. A
    // return added between the two would leave the drawing changed.
    const int32_t sepKept = m_pBase->m_bSepBlock;
    m_pBase->m_bSepBlock = 0;
    const WORD layer = WORD(m_pBase->ckGetCZlPicInfo()->ckGetDefLayer());
    CKDReg2D placed;
    placed.kPreReg();
    // The shift runs from the symbol's base point to the click: base (10, 5) and click (110, 45)
    // give (100, 40).
    const double dx = point.x - m_vtBase.x, dy = point.y - m_vtBase.y;
    const int added =
        endsWithSy3(m_strPath)
            ? m_pBase->ckAppendOldV(m_strPath, m_vtBase, m_dScale, m_dSin, m_dCos, dx, dy, m_bMirrorX, m_bMirrorY, 1,
                                    m_bLayerCompress, layer, 1, &placed, 0, 1)
            : m_pBase->ckAppend(m_strPath, m_vtBase, m_dScale, m_dSin, m_dCos, dx, dy, m_bMirrorX, m_bMirrorY, 1,
                                m_bLayerCompress, layer, 1, &placed, 0, 1);
    m_pBase->m_bSepBlock = sepKept;
    // Closes what ckOnCmdBegin opened, on failure too, with 0 when nothing was added. It must stay
    // ahead of the return below.
    m_pBase->ckOnCmdEnd(added > 0 ? 1 : 0, nullptr);
    // A negative result and zero are both failures, each with its own message.
    if (added <= 0) {
        _ZilMessageBox(added < 0 ? 3041 : 3042, 0);
        return 0;
    }
    // Properties, name and placement mode are given only when the file arrived as exactly one
    // entity. A file that brings in several leaves them untouched.
    if (added == 1 && grp->ckGetEntCn() == before + 1) {
        CZlEnt* ent = grp->ckGetEntAt(before);
        // The entity gets a duplicate because m_prop is needed again for the next click.
        if (m_prop.ckGetCn() > 0) ent->m_pProp = m_prop.ckDup();
        if (CZlBlock* block = ent->ckType() == kAddSymbTypeBlock ? CZlBlock::s_ckAsBlock(ent) : nullptr) {
            grp->ckIncSel(before);
            block->coSetBlkMode(s_ckModeBitsOf(m_nSymbMode));
            block->m_strName = s_ckSymbNameOf(m_strSymbName);
            grp->ckReBuildGrpCnAr(1);
        }
    }
    return 1;
}

BOOL CKOpAddSymb::ckPlaceWorkDB(const tagDVT2D& point) {
    CZlEntGrp* grp = m_pBase->thisEntGrp();
    // Needs the work drawing in m_pWorkBase, which ckSelectFile deletes when another file is
    // chosen.
    if (!grp || !m_pWorkBase) return 0;
    auto* symb = new CZlSymb();
    symb->ckLoadDef(m_pBase, -1);
    symb->m_vtIns = m_vtBase;
    // The angle is taken from sine and cosine, so it is in radians and agrees with the values
    // passed to ckCmdPutSym. atan2 can be negative, so a full turn is added: sine -1 and cosine 0
    // give -π/2, stored as 3π/2.
    double angle = std::atan2(m_dSin, m_dCos);
    if (angle < 0.0) angle += 2.0 * std::numbers::pi;
    symb->m_dAngle = angle;
    symb->m_dScale = m_dScale;
    symb->m_strName = m_strPath;
    const WORD layer = WORD(m_pBase->ckGetCZlPicInfo()->ckGetDefLayer());
    int count = 0;
    CKDReg2D placed;
    placed.kPreReg();
    const int ok = grp->ckCmdPutSym(m_pWorkBase, symb, &m_prop, _CZlSymb::s_ckIndexToSymbMode(m_nSymbMode), 0, &count,
                                    m_vtBase, m_dScale, m_dSin, m_dCos, point.x - m_vtBase.x, point.y - m_vtBase.y,
                                    m_bMirrorX, m_bMirrorY, m_bLayerCompress, layer, 1, 0.0, &placed, 0);
    if (!ok) {
        _ZilMessageBox(3042, 0);
        return 0;
    }
    return 1;
}

// ---- angle ----


void CKOpAddSymb::ckRotateByStep() {
    if (m_dAngleStep == 0.0) return;
    double angle = m_dAngle + m_dAngleStep;
    // For example 350 with a step of 30 gives 380, which becomes 20.
    if (angle >= 360.0) angle -= 360.0;
    ckApplyAngle(angle);
}

void CKOpAddSymb::ckApplyAngle(double degrees) {
    // The figure on the screen has to go while the old angle still holds; ckRedrawMoveOpe draws it
    // again with the new one.
    ckRedrawOpe(0);
    m_dAngle = degrees;
    ckComputeSinCos();
    // Sine and cosine are copied together with the angle, because the placement reads only these
    // two and the source does not recompute them here.
    if (CKOpAddSymb* src = ckSource(); src != this) {
        src->m_dAngle = m_dAngle;
        src->m_dSin = m_dSin;
        src->m_dCos = m_dCos;
    }
    ckRedrawMoveOpe();
}

void CKOpAddSymb::ckOnKeyDown(UINT key, BOOL down, CZilView* view, UINT modifiers) {
    // F7 ends here on press and on release, and also when the step is zero, so CKOperate never
    // sees it.
    if (key == kAddSymbVkF7) {
        if (down && m_dAngleStep != 0.0) ckRotateByStep();
        return;
    }
    // Shift and the others work as in any command, unlike in the drawing placement.
    CKOperate::ckOnKeyDown(key, down, view, modifiers);
}

// Claims F7 whatever the step is, in line with ckOnKeyDown, which handles the key in every case.
BOOL CKOpAddSymb::ckIsNeedExecKeyProc(UINT key, UINT modifiers) {
    return key == kAddSymbVkF7 ? 1 : CKOpAddFile::ckIsNeedExecKeyProc(key, modifiers);
}

// ---- options ----

const CKRBarItemDef* CKOpAddSymb::ckGetRBarDef() { return m_nCmdID == 1183 ? kAddSymbRefBar : kAddSymbBar; }

void CKOpAddSymb::ckDoRBarExchange(CKRBarExchange* ex) {
    // Control 174 shows the angle step; what it reads sets both angles.
    m_dAngle = m_dAngleStep;
    CKOpAddFile::ckDoRBarExchange(ex);
    m_dAngleStep = m_dAngle;
    // The exchange works on copies, and the fields change only in direction 1, when values are
    // read from the bar. Filling the bar therefore cannot alter the state.
    BOOL mirrorX = m_bMirrorX, mirrorY = m_bMirrorY, cont = m_bContinuous, once = m_bNoRepeat, explode = m_bExplode;
    int mode = m_nSymbMode;
    ckDDXComboIndex(ex, kAddSymbItemSymbMode, mode);
    ckDDXCheck(ex, kAddSymbItemMirrorX, mirrorX);
    ckDDXCheck(ex, kAddSymbItemMirrorY, mirrorY);
    ckDDXCheck(ex, kAddSymbItemContinuous, cont);
    ckDDXCheck(ex, kAddSymbItemNoRepeat, once);
    ckDDXCheck(ex, kAddSymbItemExplode, explode);
    ckEnableCtrl(kAddSymbItemSymbMode, m_bExplode ? 0 : 1);
    if (ex->m_nDirection == 1) {
        // An index outside 0 to 2, such as -1 for a combo box without a selection, keeps the
        // former mode.
        if (mode >= 0 && mode <= 2) m_nSymbMode = mode;
        m_bMirrorX = mirrorX ? 1 : 0;
        m_bMirrorY = mirrorY ? 1 : 0;
        m_bContinuous = cont ? 1 : 0;
        m_bNoRepeat = once ? 1 : 0;
        m_bExplode = explode ? 1 : 0;
    }
}

void CKOpAddSymb::ckBuildMsgMap(CKOpMsgMap& map) {
    constexpr int kChange = 1, kEditChange = 5;
    // The angle step is read when the entry is complete, not at each key ("-" alone is no
    // angle).
    map.On(kAddSymbItemSymbMode, kChange, [this](UINT) { ckOnBarSymbMode(); })
        .On(kAddSymbItemAngle, kChange, [this](UINT) { ckOnBarAngleStep(); })
        .On(kAddSymbItemAngle, kEditChange, [](UINT) {});
    map.On(kAddSymbItemMirrorX, CN_COMMAND, [this](UINT) { ckOnBarMirrorX(); })
        .On(kAddSymbItemMirrorY, CN_COMMAND, [this](UINT) { ckOnBarMirrorY(); })
        .On(kAddSymbItemContinuous, CN_COMMAND, [this](UINT) { ckOnBarContinuous(); })
        .On(kAddSymbItemNoRepeat, CN_COMMAND, [this](UINT) { ckOnBarNoRepeat(); })
        .On(kAddSymbItemExplode, CN_COMMAND, [this](UINT) { ckOnBarExplode(); });
    // Repeats the lock set by ckDoRBarExchange and ckOnBarExplode, so a later update does not
    // enable the mode list while explode is on.
    map.OnUpdate(kAddSymbItemSymbMode, [this](CCmdUI* ui) { ui->Enable(m_bExplode ? 0 : 1); });
    CKOpAddFile::ckBuildMsgMap(map);
}

void CKOpAddSymb::ckOnBarSymbMode() {
    int mode = m_nSymbMode;
    if (ckExComboIndex(this, 1, kAddSymbItemSymbMode, mode) && mode >= 0 && mode <= 2) m_nSymbMode = mode;
    ckRedrawMoveOpe();
}

int CKOpAddSymb::ckReadCheck(int id, int current) {
    // Starts from the current value, which is what the caller gets back if ckExCheck leaves it
    // untouched.
    BOOL on = current;
    ckExCheck(this, 1, id, on);
    return on ? 1 : 0;
}

void CKOpAddSymb::ckOnBarMirrorX() {
    m_bMirrorX = ckReadCheck(kAddSymbItemMirrorX, m_bMirrorX);
    // The source gets the flag as well, so that both instances agree on the mirror before the
    // redraw.
    if (CKOpAddSymb* src = ckSource(); src != this) src->m_bMirrorX = m_bMirrorX;
    ckRedrawMoveOpe();
}

void CKOpAddSymb::ckOnBarMirrorY() {
    m_bMirrorY = ckReadCheck(kAddSymbItemMirrorY, m_bMirrorY);
    if (CKOpAddSymb* src = ckSource(); src != this) src->m_bMirrorY = m_bMirrorY;
    ckRedrawMoveOpe();
}

void CKOpAddSymb::ckOnBarContinuous() { m_bContinuous = ckReadCheck(kAddSymbItemContinuous, m_bContinuous); }

void CKOpAddSymb::ckOnBarNoRepeat() { m_bNoRepeat = ckReadCheck(kAddSymbItemNoRepeat, m_bNoRepeat); }

void CKOpAddSymb::ckOnBarExplode() {
    m_bExplode = ckReadCheck(kAddSymbItemExplode, m_bExplode);
    // An exploded symbol leaves no block to carry an up or down placement, so the mode returns to
    // 1 (normal) and the list is locked until explode is switched off.
    if (m_bExplode) {
        m_nSymbMode = 1;
        ckExComboIndex(this, 0, kAddSymbItemSymbMode, m_nSymbMode);
    }
    ckEnableCtrl(kAddSymbItemSymbMode, m_bExplode ? 0 : 1);
}

void CKOpAddSymb::ckOnBarAngleStep() {
    double step = m_dAngleStep;
    // An entry that cannot be read, or one beyond 360 degrees either way, leaves both the step and
    // the present angle as they were.
    if (!ckExAngle(this, 1, kAddSymbItemAngle, step)) return;
    if (step < -360.0 || step > 360.0) return;
    m_dAngleStep = step;
    // The step is also the first angle: entering 30 turns the symbol to 30 at once, and the next
    // F7 makes it 60.
    ckApplyAngle(step);
    ckSetFocusCtrlIfFree(kAddSymbItemScale);
}

int CKOpAddSymb::ckOnCmdParam(CKCmdPack* pack) {
    if (!pack) return 0;
    // The index of a value depends on the command: 1 is the scale for a reference but continuous
    // placement otherwise. Both lists have to keep their numbering for packs to be read correctly.
    if (m_nCmdID == 1183) {
        pack->ckExchangeInt(0, m_bContinuous, 0, 1, 0);
        pack->ckExchangeDouble(1, m_dScale, kAddSymbScaleMin, kAddSymbScaleMax, 1.0);
        pack->ckExchangeDouble(2, m_dAngleStep, -360.0, 360.0, 0.0);
    } else {
        pack->ckExchangeInt(0, m_bLayerCompress, 0, 1, 0);
        pack->ckExchangeInt(1, m_bContinuous, 0, 1, 0);
        pack->ckExchangeInt(2, m_bMirrorX, 0, 1, 0);
        pack->ckExchangeInt(3, m_bMirrorY, 0, 1, 0);
        pack->ckExchangeInt(4, m_nSymbMode, 0, 2, 1);
        pack->ckExchangeDouble(5, m_dScale, kAddSymbScaleMin, kAddSymbScaleMax, 1.0);
        pack->ckExchangeDouble(6, m_dAngleStep, -360.0, 360.0, 0.0);
        pack->ckExchangeInt(7, m_bNoRepeat, 0, 1, 0);
        pack->ckExchangeInt(8, m_bExplode, 0, 1, 0);
    }
    // The pack carries only the step, so the angle restarts from it, and sine and cosine must
    // follow before anything is placed.
    m_dAngle = m_dAngleStep;
    ckComputeSinCos();
    return 1;
}

void CKOpAddSymb::ckSetCmdValue(int index, double value, int mode) {
    const int n = int(value);
    // Sets a check box from a command. The handler is called for its further effects, such as the
    // redraw, the copy to the source or the lock of the mode list. Since it reads the control
    // again, the field is written once more afterwards, so the requested value stands whatever the
    // bar returned.
    auto setCheck = [this](int id, int& field, int on, void (CKOpAddSymb::*handler)()) {
        BOOL b = on ? 1 : 0;
        field = b;
        ckExCheck(this, 0, id, b);
        (this->*handler)();
        field = b;
    };
    switch (index) {
    // Numbers 101 to 105 toggle: the negated value is worked out before setCheck touches the
    // field. Numbers 1 to 3 set the state from the given value instead.
    case 101: setCheck(kAddSymbItemContinuous, m_bContinuous, !m_bContinuous, &CKOpAddSymb::ckOnBarContinuous); return;
    case 102: setCheck(kAddSymbItemMirrorX, m_bMirrorX, !m_bMirrorX, &CKOpAddSymb::ckOnBarMirrorX); return;
    case 103: setCheck(kAddSymbItemMirrorY, m_bMirrorY, !m_bMirrorY, &CKOpAddSymb::ckOnBarMirrorY); return;
    case 104: setCheck(kAddSymbItemNoRepeat, m_bNoRepeat, !m_bNoRepeat, &CKOpAddSymb::ckOnBarNoRepeat); return;
    case 105: setCheck(kAddSymbItemExplode, m_bExplode, !m_bExplode, &CKOpAddSymb::ckOnBarExplode); return;
    case 1: setCheck(kAddSymbItemContinuous, m_bContinuous, n, &CKOpAddSymb::ckOnBarContinuous); return;
    case 2: setCheck(kAddSymbItemMirrorX, m_bMirrorX, n, &CKOpAddSymb::ckOnBarMirrorX); return;
    case 3: setCheck(kAddSymbItemMirrorY, m_bMirrorY, n, &CKOpAddSymb::ckOnBarMirrorY); return;
    case 110:
    case 111:
    case 112:
    case 4: {
        // 110 to 112 name the mode themselves, so 112 gives 2, while command 4 takes it from the
        // value and ignores one outside 0 to 2.
        const int m = index == 4 ? n : index - 110;
        if (m < 0 || m > 2) return;
        m_nSymbMode = m;
        ckExComboIndex(this, 0, kAddSymbItemSymbMode, m_nSymbMode);
        ckOnBarSymbMode();
        return;
    }
    case 115: ckRotateByStep(); return;
    default: CKOpAddFile::ckSetCmdValue(index, value, mode);
    }
}

void CKOpAddSymb::ckUpdateCmdUI(int index, CCmdUI* cmdUI) {
    if (!cmdUI) return;
    // The order must match the commands 101 to 105 in ckSetCmdValue: index 103 reads entry 2, the
    // Y mirror.
    const int checks[] = {m_bContinuous, m_bMirrorX, m_bMirrorY, m_bNoRepeat, m_bExplode};
    if (index >= 101 && index <= 105) {
        cmdUI->Enable(1);
        cmdUI->SetCheck(checks[index - 101] ? 1 : 0);
    } else if (index >= 110 && index <= 112) {
        cmdUI->Enable(m_bExplode ? 0 : 1);
        cmdUI->SetCheck(index == 110 + m_nSymbMode ? 1 : 0);
    } else if (index == 115) {
        // Turning by a step of zero would do nothing, so the command is greyed out until a step is
        // entered.
        cmdUI->Enable(m_dAngleStep != 0.0 ? 1 : 0);
    } else if (index >= 1 && index <= 4) {
        cmdUI->Enable(1);
    } else {
        CKOpAddFile::ckUpdateCmdUI(index, cmdUI);
    }
}

namespace {
// Registers a maker under the class name while static objects are initialised, so the command can
// be created by name. The maker ignores its argument list and hands a new object to the caller.
const CKOpMakerRegistration kRegAddSymb("CKOpAddSymb",
                                        [](const std::vector<int>&) -> CKOperate* { return new CKOpAddSymb; });
} // namespace
