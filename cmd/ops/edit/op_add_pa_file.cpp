/*
 * Places a drawing built from parameters, as a picture (1336) or a symbol (1337). The command
 * moves through four steps: choose a file, set the options on the bar, wait while the file is open
 * in a parameter document, then place the resulting work database at each picked point. The end or
 * abort of that document comes back through ckOnFinishChildDoc and ckOnAbortChildDoc, which move
 * the step on or back. When the cursor works in another drawing, the command there must call
 * ckTakeSource before it uses the step or the work database, since these live in the source
 * command until handed over.
 */
#include "cmd/ops/edit/op_add_pa_file.h"

#include "cmd/app/app.h"
#include "cmd/app/cmd_ids.h"
#include "cmd/app/cmd_table.h"
#include "cmd/app/doc.h"
#include "cmd/app/menu_keys_res.h"
#include "cmd/ops/bars/rbar_item_def.h"
#include "cmd/ops/core/op_msg_map.h"
#include "cmd/ops/core/rbar_exchange.h"
#include "cmd/ops/edit/op_add_file.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/core/pic_info.h"
#include "db/draw/gdi.h"
#include "db/draw/kdc.h"
#include "db/draw/kui.h"
#include "db/geom/mvar.h"
#include "db/special/symb.h"
#include "res/zil_res.h"
#include "ui/dialogs/param_def_dialog.h"
#include "ui/frame/cmd_pack.h"

#include <set>

namespace {

// The lower limit lies above zero, so neither a zero nor a negative scale gets through; mirroring
// has its own two flags. The bar handler, the bar exchange and the remembered value share these
// limits.
constexpr double kPaScaleMin = 1e-6, kPaScaleMax = 1e15;
// The code below compares only with kCmdPaSymbol, so a command of any other number would take the
// picture path.
constexpr int kCmdPaPicture = 1336, kCmdPaSymbol = 1337;

// These numbers tie the bar tables, the exchange and the message map together; an id changed in
// one place only would cut an item off from its handler.
enum PaBarItem : int {
    kPaItemParamDlg = 7,
    kPaItemLayerCompress = 25,
    kPaItemMirrorX = 26,
    kPaItemMirrorY = 27,
    kPaItemUseTable = 28,
    kPaItemFixTable = 29,
    kPaItemSymbMode = 41,
    kPaItemScale = 140,
    kPaItemAngle = 174
};

#define TVAN_PA_HEAD                                                                                                   \
    {135, 30, 0, 0, {}, nullptr}, {1, 8, 0, 0, {}, nullptr}, {4, 0, 0, 0, rbText(u"倍率:"), nullptr},                 \
        {kPaItemScale, 44, 0, 0, {}, nullptr}, {1, 8, 0, 0, {}, nullptr}, {4, 0, 0, 0, rbText(u"回転角:"), nullptr},  \
        {kPaItemAngle, 44, 0, 0, {}, nullptr}, {116, 0, 0, 0, {}, nullptr}, {1, 8, 0, 0, {}, nullptr},                \
        {kPaItemLayerCompress, 44, 0, 0, rbText(u"ﾚｲﾔ圧縮"), nullptr}
// The bar is handed out as a bare pointer without a length, so the all-zero entry must stay last
// in the tail.
#define TVAN_PA_TAIL                                                                                                   \
    {1, 8, 0, 0, {}, nullptr}, {kPaItemMirrorX, 44, 0, 0, rbText(u"X軸対称"), nullptr},                               \
        {kPaItemMirrorY, 44, 0, 0, rbText(u"Y軸対称"), nullptr}, {1, 8, 0, 0, {}, nullptr},                            \
        {kPaItemParamDlg, 44, 0, 0, rbText(u"変数設定"), nullptr}, {1, 8, 0, 0, {}, nullptr},                          \
        {kPaItemFixTable, 66, 0, 0, rbText(u"変数ﾃｰﾌﾞﾙ固定"), nullptr}, {0, 0, 0, 0, {}, nullptr}
const CKRBarItemDef kPaPictureBar[] = {TVAN_PA_HEAD, TVAN_PA_TAIL};
// The lines of the combo text stand in the order of m_nSymbMode: 0 above, 1 normal, 2 below.
// Reordering them would change the meaning of remembered values and of value commands 110 to 112.
const CKRBarItemDef kPaSymbolBar[] = {
    TVAN_PA_HEAD, {kPaItemSymbMode, 44, 0, 0, rbText(u"上配置\n通常配置\n下配置"), nullptr}, TVAN_PA_TAIL};
#undef TVAN_PA_HEAD
#undef TVAN_PA_TAIL

const CKOpMakerRegistration kRegAddPaFile("CKOpAddPaFile",
                                          [](const std::vector<int>&) -> CKOperate* { return new CKOpAddPaFile; });

} // namespace

CKOpAddPaFile::CKOpAddPaFile() : CKOpMove(0, 0) {}

// Defined here, where CZlBase is a complete type, because destroying the owned work database needs
// its destructor.
CKOpAddPaFile::~CKOpAddPaFile() = default;

// The result is null in another document when the source operation is absent or of a different
// class, so callers have to test it.
CKOpAddPaFile* CKOpAddPaFile::ckGetSourcePa() {
    if (!ckIsOtherDoc()) return this;
    return dynamic_cast<CKOpAddPaFile*>(ckGetSourceOperate());
}

// Gives -1 when there is no source command. Display and enabling go by this step, because the
// command's own m_nPoint in another document is stale until ckTakeSource runs.
int CKOpAddPaFile::ckGetSourcePaStep() {
    CKOpAddPaFile* src = ckGetSourcePa();
    return src ? src->m_nPoint : -1;
}

// Posts the step instead of calling it, so the file dialog opens only after the running step has
// returned; ckStepFile would otherwise call itself each time a file is refused.
void CKOpAddPaFile::ckPostStepTrigger() { ckPostCmdMessage(int(ID_OPECMD_INC)); }

// ---- life cycle ----

BOOL CKOpAddPaFile::ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                                 unsigned autoFlags) {
    (void)pointMax;
    // The extent comes from the chosen file, not from a selection.
    if (!CKOpSeledEdit::ckInitialize(doc, srcDoc, base, cmdId, 16, autoFlags)) return 0;
    // Leaves the frame empty, with vmin above vmax. The preview methods test for exactly this and
    // draw nothing until a file has supplied a frame.
    m_regFrame.kPreReg();
    return 1;
}

BOOL CKOpAddPaFile::ckEndOperate(CKOperate* next) {
    if (m_pDoc) m_pDoc->ckDestroyPropSheet();
    return CKOpMove::ckEndOperate(next);
}

BOOL CKOpAddPaFile::ckRestart(int keep) {
    // Only the source document opens the file dialog. With keep set, the step stays where it is,
    // but a command already at the file step still gets its trigger; ckOnMoveBack relies on this
    // to show the dialog again.
    if (!ckIsOtherDoc()) {
        if (!keep) m_nPoint = kStepFile;
        if (m_nPoint == kStepFile) ckPostStepTrigger();
    }
    return CKOpMove::ckRestart(keep);
}

UINT CKOpAddPaFile::ckGetPopupMenuID() { return IDR_OPE_PARAM; }

// The source command's step selects the text, so both documents show the same prompt. A missing
// source falls into the default, the text of the placing step.
UINT CKOpAddPaFile::ckGetStepMessageID() {
    switch (ckGetSourcePaStep()) {
    case kStepFile: return 10824;
    case kStepOptions: return 10900;
    case kStepParamDoc: return 10843;
    default: return 10831;
    }
}

BOOL CKOpAddPaFile::ckIsRubberDone(int arg) {
    (void)arg;
    return ckGetSourcePaStep() == kStepOptions ? 1 : 0;
}

// The pointer is only lent: the source command keeps ownership, and it dies as soon as a new file,
// a parameter change or an empty result resets the work database.
CZlBase* CKOpAddPaFile::ckGetDragSrcBase() {
    CKOpAddPaFile* src = ckGetSourcePa();
    return src ? src->m_pWorkBase.get() : nullptr;
}

// ---- preview ----

void CKOpAddPaFile::ckCalcPreviewRect(const tagDVT2D& cursor, tagDVT2D& p1, tagDVT2D& p2) {
    CKOpAddPaFile* src = ckGetSourcePa();
    if (!src) src = this;
    // The base point lands on the cursor and the frame shifts with it. With the base at (10, 5)
    // and the cursor at (110, 55) the move is (100, 50), so a frame corner at (0, 0) goes to (100,
    // 50).
    const tagDVT2D move{cursor.x - src->m_vtBase.x, cursor.y - src->m_vtBase.y};
    p1 = tagDVT2D{src->m_regFrame.vmin.x + move.x, src->m_regFrame.vmin.y + move.y};
    p2 = tagDVT2D{src->m_regFrame.vmax.x + move.x, src->m_regFrame.vmax.y + move.y};
}

BOOL CKOpAddPaFile::ckDrawOpe(CKDC& dc, int arg) {
    (void)arg;
    CKOpAddPaFile* src = ckGetSourcePa();
    // Nothing is drawn before the placing step or with an empty frame. ckGetOpeReg2D applies the
    // same test, so the reported region matches what is drawn.
    if (!ckGetView() || !src || src->m_nPoint < kStepPlace || src->m_regFrame.vmin.x > src->m_regFrame.vmax.x)
        return 1;
    tagDVT2D p1, p2;
    ckCalcPreviewRect(m_vtInput, p1, p2);
    // Both raster modes restore the screen when the same rectangle is drawn a second time.
    // R2_XORPEN with a zero pen colour would change no pixel, while R2_NOTXORPEN inverts there.
    dc.kDrawOpRect(p1, p2, CKUi::sm_rgbFrg != 0 ? R2_XORPEN : R2_NOTXORPEN, CKDC::sm_ckUI.m_pcPenOpe.get());
    return 1;
}

BOOL CKOpAddPaFile::ckGetOpeReg2D(CKDReg2D& region) {
    CKOpAddPaFile* src = ckGetSourcePa();
    // On 0 the caller's region is left untouched; otherwise it is emptied first, so that it holds
    // the preview rectangle alone.
    if (!src || src->m_nPoint < kStepPlace || src->m_regFrame.vmin.x > src->m_regFrame.vmax.x) return 0;
    tagDVT2D p[2];
    ckCalcPreviewRect(m_vtInput, p[0], p[1]);
    region.kPreReg();
    region.kExpand(2, p);
    return 1;
}


// ---- steps ----

int CKOpAddPaFile::ckStepMoveSrc() {
    // A click in another drawing does nothing until the source has a file. The test has to come
    // before ckTakeSource, which moves the rows and the work database out of the source.
    if (ckGetSourcePaStep() <= kStepFile) return 0;
    ckTakeSource();
    return ckOnMoveStep();
}

int CKOpAddPaFile::ckOnMoveStep() {
    switch (m_nPoint) {
    case kStepFile:
        return ckStepFile();
    case kStepOptions:
        return ckStepOpenParamDoc();
    case kStepParamDoc:
        // The parameter document is open: the click waits for its end.
        return m_nPoint;
    default:
        // The step does not advance here, so each further click places another copy. A failed
        // placement returns -1 instead.
        if (!ckPlaceAt(m_vtInput)) return -1;
        return CKOperate::ckOnStep();
    }
}

int CKOpAddPaFile::ckStepFile() {
    // Everything derived from the previous file goes before the dialog opens, so old parameter
    // rows or entities cannot be combined with a newly chosen file, even if the choice is
    // cancelled.
    m_pParamRows.reset();
    m_bUseParamTable = 0;
    m_pWorkBase.reset();
    m_prop = CZlProp();
    m_regFrame.kPreReg();
    QString path, name;
    int params = 0;
    // The symbol and the picture reader fill the same set: path, name, base point, number of
    // parameters, properties and frame. Without a document the result is 0 and is treated like a
    // failed read.
    const int read = m_nCmdID == kCmdPaSymbol
                         ? (m_pDoc ? m_pDoc->_ckFileAddSymbPre(QStringLiteral("ｼﾝﾎﾞﾙ配置P"), _ZilGetFileType(7), &path,
                                                               &name, &m_vtBase, &params, &m_prop, &m_regFrame)
                                   : 0)
                         : (m_pDoc ? m_pDoc->_ckFileAppendPre(QStringLiteral("ﾋﾟｸﾁｭｱ配置P"), _ZilGetFileType(6), &path,
                                                              &name, &m_vtBase, &params, &m_prop, &m_regFrame, nullptr)
                                   : 0);
    m_strPath = path;
    m_strFileName = name;
    if (read <= 0 || m_strPath.isEmpty()) return -1;
    if (!CKOpAddFile::s_ckIsPlaceableRevision(m_strPath)) {
        m_strPath.clear();
        return -1;
    }
    // A file without parameters has nothing to execute here. After the message the step stays at
    // the file choice and the posted trigger opens the dialog again, so the command goes on.
    if (params <= 0) {
        _ZilMessageBox(3130, 0);
        ckPostStepTrigger();
        return m_nPoint;
    }
    m_nPoint = kStepOptions;
    return CKOperate::ckOnStep();
}

int CKOpAddPaFile::ckStepOpenParamDoc() {
    CZilApp* app = ckGetZilApp();
    if (!app) return m_nPoint;
    // The step is set before the file is opened, because ckOnFinishChildDoc and ckOnAbortChildDoc
    // ignore a document that ends at any other step.
    m_nPoint = kStepParamDoc;
    // ckOpenParamFile reports only success, so the new document is found by comparing the open
    // documents before and after. If several were new, the last in the list would be taken; if
    // none, m_pChildDoc stays null.
    std::set<CZilDoc*> before;
    for (int i = 0; i < app->ckGetDocCn(); ++i) before.insert(app->ckGetDocument(i));
    // This switch is shared by the whole program. It is set for this one open and put back at
    // once, before any return, so that other opens keep their own setting.
    const int keptNotConv = _CKMVar::sm_bNotConvSymb2Block;
    _CKMVar::sm_bNotConvSymb2Block = m_nCmdID == kCmdPaSymbol ? 1 : 0;
    const int opened = app->ckOpenParamFile(m_strPath, m_nCmdID == kCmdPaSymbol ? 1 : 0);
    _CKMVar::sm_bNotConvSymb2Block = keptNotConv;
    m_pChildDoc = nullptr;
    for (int i = 0; i < app->ckGetDocCn(); ++i)
        if (CZilDoc* d = app->ckGetDocument(i); d && !before.count(d)) m_pChildDoc = d;
    if (!opened) {
        // A document left half made by the failed open goes again.
        if (m_pChildDoc) m_pChildDoc->ckAbortChildDoc();
        m_pChildDoc = nullptr;
        // Set after the abort on purpose. An abort that reports back at once has moved the step to
        // kStepOptions, which this overrides; one that reports later finds kStepFile and is
        // ignored.
        m_nPoint = kStepFile;
        ckPostStepTrigger();
        return m_nPoint;
    }
    return CKOperate::ckOnStep();
}

void CKOpAddPaFile::ckOnFinishChildDoc() {
    // The document may end while the command is active in another drawing, so the state is taken
    // over before the step is tested.
    ckTakeSource();
    // Only the parameter document this command waits for ends its wait.
    if (m_nPoint != kStepParamDoc) return;
    m_pChildDoc = nullptr;
    CZlEntGrp* grp = m_pWorkBase ? m_pWorkBase->thisEntGrpRoot() : nullptr;
    const int count = grp ? grp->ckGetEntCn() : 0;
    // A symbol needs at least two entities in the work database, a picture one. A symbol execution
    // that leaves a single entity therefore shows message 3042, drops the result and returns to
    // the file choice.
    if (count >= (m_nCmdID == kCmdPaSymbol ? 2 : 1)) {
        m_nPoint = kStepPlace;
        if (m_pDoc) m_pDoc->ckChangePropSheet(0, 0);
        ckShowStatus();
        ckDrawRubber(0);
        return;
    }
    _ZilMessageBox(3042, 0);
    m_pWorkBase.reset();
    m_nPoint = kStepFile;
    ckShowStatus();
    ckPostStepTrigger();
}

void CKOpAddPaFile::ckOnAbortChildDoc() {
    ckTakeSource();
    // A document left by a failed open goes without moving the command.
    if (m_nPoint != kStepParamDoc) return;
    m_pChildDoc = nullptr;
    // The chosen file and the parameter rows are kept, so the next click opens the same file again
    // with the options as they then stand.
    m_nPoint = kStepOptions;
    if (m_pDoc) m_pDoc->ckChangePropSheet(0, 0);
    ckShowStatus();
}

int CKOpAddPaFile::ckBackStepMove(int n) { return ckOnMoveBack(n); }

int CKOpAddPaFile::ckBackStepMoveSrc(int n) {
    ckTakeSource();
    return ckOnMoveBack(n);
}

int CKOpAddPaFile::ckOnMoveBack(int n) {
    (void)n;
    if (m_nPoint == kStepParamDoc) {
        CZilApp* app = ckGetZilApp();
        // The stored pointer is not owned and the document may have been closed meanwhile, so it
        // is checked against the application before use.
        if (m_pChildDoc && app && app->ckIsValidZilDoc(m_pChildDoc)) {
            // Its end comes back as the abort, which returns to the options.
            m_pChildDoc->ckAbortChildDoc();
            return 1;
        }
    }
    // From placing, two steps go back at once, past the parameter document, which is only a wait
    // and is no longer open. From the other steps it is one.
    const int result = CKOperate::ckBackStep(m_nPoint == kStepPlace ? 2 : 1);
    if (result < 0) return result;
    if (result == kStepFile) {
        ckPostSheetCode1(0x10000);
        // The 1 keeps the step at the file choice, and in the source document ckRestart then posts
        // the trigger that opens the dialog.
        ckRestart(1);
    } else if (result == kStepOptions) {
        ckPostSheetCode2();
    }
    return result;
}

// ---- placement ----

BOOL CKOpAddPaFile::ckPlaceAt(const tagDVT2D& point) {
    CZlEntGrp* grp = ckThisEntGrp();
    if (!grp || !m_pWorkBase) return 0;
    // The same offset as in ckCalcPreviewRect, so the entities land where the rectangle was shown.
    const tagDVT2D move{point.x - m_vtBase.x, point.y - m_vtBase.y};
    CZlPicInfo* info = m_pBase->ckGetCZlPicInfo();
    const WORD layer = WORD(info->ckGetDefLayer());
    int count = 0;
    CKDReg2D region;
    region.kPreReg();
    // The execution has scaled, turned and mirrored the entities already.
    const int added =
        m_nCmdID == kCmdPaSymbol
            ? grp->ckCmdPutSym(m_pWorkBase.get(), nullptr, &m_prop, _CZlSymb::s_ckIndexToSymbMode(m_nSymbMode), 0,
                               &count, m_vtBase, 1.0, 0.0, 1.0, move.x, move.y, 0, 0, m_bLayerCompress, layer, 1,
                               m_dUnit, &region, 0)
            : grp->ckCmdPutPic(m_pWorkBase.get(), 0, &count, m_vtBase, 1.0, 0.0, 1.0, move.x, move.y, 0, 0,
                               m_bLayerCompress, layer, 1, m_dUnit, &region, 0);
    _CKMVar::sm_bDragDraw = 0;
    if (!m_bLayerCompress) {
        // The layers the placed entities use are shown.
        CZlEntGrp* work = m_pWorkBase->thisEntGrpRoot();
        // Entity layers count from 1 and the display table from 0, so layer 1 switches on entry 0
        // and layer 255 entry 254. Numbers outside 1 to 255 are passed over.
        for (int i = 0, n = work ? work->ckGetEntCn() : 0; i < n; ++i)
            if (const CZlEnt* e = work->ckGetEntAt(i); e && e->m_wLayer >= 1 && e->m_wLayer <= 255)
                info->ckSetLayerDisp(e->m_wLayer - 1, 1);
    }
    // With nothing added, the document is not marked as modified and the current point stays as it
    // was; ckOnMoveStep turns this 0 into -1.
    if (!added) return 0;
    // Only entry 0 is used and each placement overwrites it, so repeated placing does not lengthen
    // the history.
    if (m_aPointHist.empty()) m_aPointHist.resize(1);
    m_aPointHist[0] = point;
    ckSetCurPoint(point);
    ckSetModifiedFlag(1);
    // The region started empty and is used for the redraw only if the placement has filled it.
    if (region.vmin.x <= region.vmax.x) ckUpdateDrawHint4(&region);
    if (m_pDoc) {
        m_pDoc->ckClearSel(0, 2, 0);
        m_pDoc->czUpdateDraw(nullptr, 2, nullptr);
    }
    return 1;
}

// ---- another document ----

void CKOpAddPaFile::ckTakeSource() {
    // Does nothing in the source document, so the shared step code can call it without asking
    // where it runs.
    if (ckIsOtherDoc()) ckChxAllOpeDocSrc(m_pDoc);
}

void CKOpAddPaFile::ckChxAllOpeDocSrc(CZilDoc* doc) {
    CKOpAddPaFile* src = ckGetSourcePa();
    if (src && src != this) {
        m_strPath = src->m_strPath;
        m_strFileName = src->m_strFileName;
        m_prop = src->m_prop;
        m_vtBase = src->m_vtBase;
        m_regFrame = src->m_regFrame;
        m_dScale = src->m_dScale;
        m_dAngle = src->m_dAngle;
        m_bMirrorX = src->m_bMirrorX;
        m_bMirrorY = src->m_bMirrorY;
        m_bLayerCompress = src->m_bLayerCompress;
        m_bUseParamTable = src->m_bUseParamTable;
        m_bFixParamTable = src->m_bFixParamTable;
        m_nSymbMode = src->m_nSymbMode;
        // The rows and the work database are moved, not copied, so they have one owner at a time
        // and the source is left without them. Taking over from itself is ruled out by the test
        // above.
        m_pParamRows = std::move(src->m_pParamRows);
        m_pChildDoc = src->m_pChildDoc;
        m_pWorkBase = std::move(src->m_pWorkBase);
        m_dUnit = src->m_dUnit;
        m_nPoint = src->m_nPoint;
    }
    CKOpSeledEdit::ckChxAllOpeDocSrc(doc);
}

// ---- the option bar ----

const CKRBarItemDef* CKOpAddPaFile::ckGetRBarDef() {
    return m_nCmdID == kCmdPaSymbol ? kPaSymbolBar : kPaPictureBar;
}

void CKOpAddPaFile::ckDoRBarExchange(CKRBarExchange* ex) {
    // The placement combo exists on the symbol bar only. An index outside 0 to 2, such as the -1
    // of an empty selection, leaves the mode unchanged.
    if (m_nCmdID == kCmdPaSymbol) {
        int mode = m_nSymbMode;
        ckDDXComboIndex(ex, kPaItemSymbMode, mode);
        if (mode >= 0 && mode <= 2) m_nSymbMode = mode;
    }
    ckSetCtrlRange(kPaItemScale, kPaScaleMin, kPaScaleMax);
    ckDDXDouble(ex, kPaItemScale, m_dScale);
    ckSetCtrlRange(kPaItemAngle, -360.0, 360.0);
    ckDDXAngle(ex, kPaItemAngle, m_dAngle);
    const std::pair<int, int CKOpAddPaFile::*> checks[] = {{kPaItemLayerCompress, &CKOpAddPaFile::m_bLayerCompress},
                                                          {kPaItemMirrorX, &CKOpAddPaFile::m_bMirrorX},
                                                          {kPaItemMirrorY, &CKOpAddPaFile::m_bMirrorY},
                                                          {kPaItemUseTable, &CKOpAddPaFile::m_bUseParamTable},
                                                          {kPaItemFixTable, &CKOpAddPaFile::m_bFixParamTable}};
    for (const auto& [id, field] : checks) {
        BOOL on = this->*field;
        ckDDXCheck(ex, id, on);
        // The box works on a BOOL and the field is an int, so the value passes through a local and
        // is stored as exactly 0 or 1.
        this->*field = on ? 1 : 0;
    }
    CKOperate::ckDoRBarExchange(ex);
}

void CKOpAddPaFile::ckBuildMsgMap(CKOpMsgMap& map) {
    constexpr int kChange = 1;
    // From the placing step on, the entities have already been executed with these options, so a
    // later change would not reach them; the items are locked until the command goes back.
    const auto beforePlace = [this](CCmdUI* ui) { ui->Enable(ckGetSourcePaStep() < kStepPlace ? 1 : 0); };
    map.On(kPaItemSymbMode, kChange, [this](UINT) { ckOnBarSymbMode(); })
        .On(kPaItemScale, kChange, [this](UINT) { ckOnBarScale(); })
        .On(kPaItemAngle, kChange, [this](UINT) { ckOnBarAngle(); })
        .On(kPaItemLayerCompress, CN_COMMAND, [this](UINT) { ckOnBarLayerCompress(); })
        .On(kPaItemMirrorX, CN_COMMAND, [this](UINT) { ckOnBarMirrorX(); })
        .On(kPaItemMirrorY, CN_COMMAND, [this](UINT) { ckOnBarMirrorY(); })
        .On(kPaItemUseTable, CN_COMMAND, [this](UINT) { ckOnBarUseTable(); })
        .On(kPaItemFixTable, CN_COMMAND, [this](UINT) { ckOnBarFixTable(); })
        .On(kPaItemParamDlg, CN_COMMAND, [this](UINT) { ckOnBarParamDlg(); });
    for (int id : {int(kPaItemSymbMode), int(kPaItemScale), int(kPaItemAngle), int(kPaItemLayerCompress),
                   int(kPaItemMirrorX), int(kPaItemMirrorY), int(kPaItemParamDlg), int(kPaItemFixTable)})
        map.OnUpdate(id, beforePlace);
    map.OnUpdate(kPaItemUseTable, [this](CCmdUI* ui) {
        ui->Enable(ckGetSourcePaStep() <= kStepParamDoc && m_pParamRows && !m_pParamRows->isEmpty() ? 1 : 0);
    });
    CKOpSeledEdit::ckBuildMsgMap(map);
}

// Reads the box into the field, and returns 0 with the field unchanged if the read fails. The
// value also goes to the source command, because the next ckTakeSource copies the source's options
// over this one's and would undo the change.
BOOL CKOpAddPaFile::ckReadCheckToSource(int id, int CKOpAddPaFile::*field) {
    BOOL on = this->*field;
    if (!ckExCheck(this, 1, id, on)) return 0;
    this->*field = on ? 1 : 0;
    if (CKOpAddPaFile* src = ckGetSourcePa(); src && src != this) src->*field = this->*field;
    return 1;
}

void CKOpAddPaFile::ckOnBarSymbMode() {
    int mode = m_nSymbMode;
    if (ckExComboIndex(this, 1, kPaItemSymbMode, mode) && mode >= 0 && mode <= 2) m_nSymbMode = mode;
    ckRedrawMoveOpe();
}

void CKOpAddPaFile::ckOnBarScale() {
    double scale = m_dScale;
    // A value that cannot be read or lies outside the limits is dropped and the previous scale
    // stays in force.
    if (!ckExDouble(this, 1, kPaItemScale, scale) || scale < kPaScaleMin || scale > kPaScaleMax) return;
    m_dScale = scale;
    if (CKOpAddPaFile* src = ckGetSourcePa(); src && src != this) src->m_dScale = scale;
    ckRedrawMoveOpe();
}

void CKOpAddPaFile::ckOnBarAngle() {
    double angle = m_dAngle;
    if (!ckExAngle(this, 1, kPaItemAngle, angle)) return;
    m_dAngle = angle;
    if (CKOpAddPaFile* src = ckGetSourcePa(); src && src != this) src->m_dAngle = angle;
    ckRedrawMoveOpe();
}

void CKOpAddPaFile::ckOnBarLayerCompress() { ckReadCheckToSource(kPaItemLayerCompress, &CKOpAddPaFile::m_bLayerCompress); }

void CKOpAddPaFile::ckOnBarMirrorX() {
    if (ckReadCheckToSource(kPaItemMirrorX, &CKOpAddPaFile::m_bMirrorX)) ckRedrawMoveOpe();
}

void CKOpAddPaFile::ckOnBarMirrorY() {
    if (ckReadCheckToSource(kPaItemMirrorY, &CKOpAddPaFile::m_bMirrorY)) ckRedrawMoveOpe();
}

void CKOpAddPaFile::ckOnBarFixTable() {
    if (ckReadCheckToSource(kPaItemFixTable, &CKOpAddPaFile::m_bFixParamTable)) ckRedrawMoveOpe();
}

void CKOpAddPaFile::ckOnBarUseTable() {
    BOOL on = m_bUseParamTable;
    ckExCheck(this, 1, kPaItemUseTable, on);
    if (on) {
        // Using the table needs rows. When there are none the flag falls back to 0, and the write
        // at the end clears the box the user has just ticked.
        m_bUseParamTable = (m_pParamRows && !m_pParamRows->isEmpty()) ? 1 : 0;
    } else {
        // Without the table the next execution starts from the file's own values.
        m_bUseParamTable = 0;
        m_pParamRows.reset();
        m_pWorkBase.reset();
    }
    on = m_bUseParamTable;
    ckExCheck(this, 0, kPaItemUseTable, on);
}

void CKOpAddPaFile::ckOnBarParamDlg() {
    if (!m_pParamRows) m_pParamRows = std::make_unique<QStringList>();
    // Confirming the dialog makes the work database out of date, since it was built from the
    // earlier rows; any other result keeps it.
    if (Zilui_DlgParamDef(m_pParamRows.get(), nullptr, m_nCmdID) == 1) m_pWorkBase.reset();
    if (!m_pParamRows->isEmpty()) {
        m_bUseParamTable = 1;
    } else {
        // An empty list is dropped, so that no rows and no list mean the same in the later tests.
        m_pParamRows.reset();
        m_bUseParamTable = 0;
    }
}

// ---- remembered values and value commands ----

int CKOpAddPaFile::ckOnCmdParam(CKCmdPack* pack) {
    if (!pack) return 0;
    // Each value is recalled by its number, so a renumbered slot would load one option's value
    // into another. The last three arguments are the limits and the default: the mode runs from 0
    // to 2 and starts at 1, normal placement.
    pack->ckExchangeInt(0, m_bLayerCompress, 0, 1, 0);
    pack->ckExchangeInt(1, m_bUseParamTable, 0, 1, 0);
    pack->ckExchangeInt(2, m_bFixParamTable, 0, 1, 0);
    pack->ckExchangeInt(3, m_bMirrorX, 0, 1, 0);
    pack->ckExchangeInt(4, m_bMirrorY, 0, 1, 0);
    pack->ckExchangeInt(5, m_nSymbMode, 0, 2, 1);
    pack->ckExchangeDouble(6, m_dScale, kPaScaleMin, kPaScaleMax, 1.0);
    pack->ckExchangeDouble(7, m_dAngle, -360.0, 360.0, 0.0);
    return 1;
}

void CKOpAddPaFile::ckSetCmdValue(int index, double value, int mode) {
    (void)value;
    (void)mode;
    // Acts like a click: the flipped value is written to the box before the handler runs, because
    // the handler reads the box. If m_bMirrorX is 0, the box is ticked, ckOnBarMirrorX reads 1 and
    // redraws, and the field ends at 1 whatever was read.
    const auto toggle = [this](int id, int CKOpAddPaFile::*field, void (CKOpAddPaFile::*handler)()) {
        BOOL on = this->*field ? 0 : 1;
        this->*field = on;
        ckExCheck(this, 0, id, on);
        (this->*handler)();
        this->*field = on;
    };
    switch (index) {
    case 101: toggle(kPaItemLayerCompress, &CKOpAddPaFile::m_bLayerCompress, &CKOpAddPaFile::ckOnBarLayerCompress); return;
    case 102: toggle(kPaItemMirrorX, &CKOpAddPaFile::m_bMirrorX, &CKOpAddPaFile::ckOnBarMirrorX); return;
    case 103: toggle(kPaItemMirrorY, &CKOpAddPaFile::m_bMirrorY, &CKOpAddPaFile::ckOnBarMirrorY); return;
    case 104: ckOnBarParamDlg(); return;
    case 105: {
        // The table's use follows its handler: set only when rows exist.
        BOOL on = m_bUseParamTable ? 0 : 1;
        ckExCheck(this, 0, kPaItemUseTable, on);
        // The field is set before the call because ckOnBarUseTable starts from it and keeps that
        // value when the box cannot be read.
        m_bUseParamTable = on;
        ckOnBarUseTable();
        return;
    }
    case 106: toggle(kPaItemFixTable, &CKOpAddPaFile::m_bFixParamTable, &CKOpAddPaFile::ckOnBarFixTable); return;
    case 110:
    case 111:
    case 112:
        // 110, 111 and 112 give the modes 0, 1 and 2. The combo is set first, since the handler
        // takes the mode back from it.
        m_nSymbMode = index - 110;
        ckExComboIndex(this, 0, kPaItemSymbMode, m_nSymbMode);
        ckOnBarSymbMode();
        return;
    default: return;
    }
}

void CKOpAddPaFile::ckUpdateCmdUI(int index, CCmdUI* cmdUI) {
    if (!cmdUI) return;
    // The value commands follow the same locking as the bar items in ckBuildMsgMap; a change to
    // one rule has to be made in both.
    const BOOL open = ckGetSourcePaStep() < kStepPlace ? 1 : 0;
    switch (index) {
    case 101: cmdUI->Enable(open), cmdUI->SetCheck(m_bLayerCompress); return;
    case 102: cmdUI->Enable(open), cmdUI->SetCheck(m_bMirrorX); return;
    case 103: cmdUI->Enable(open), cmdUI->SetCheck(m_bMirrorY); return;
    case 104: cmdUI->Enable(open); return;
    case 105:
        cmdUI->Enable(ckGetSourcePaStep() <= kStepParamDoc && m_pParamRows && !m_pParamRows->isEmpty() ? 1 : 0);
        cmdUI->SetCheck(m_bUseParamTable);
        return;
    case 106: cmdUI->Enable(open), cmdUI->SetCheck(m_bFixParamTable); return;
    case 110:
    case 111:
    case 112:
        cmdUI->Enable(open);
        // The three modes behave as a radio group: with m_nSymbMode at 2 only 112 carries the
        // mark.
        cmdUI->SetCheck(index == 110 + m_nSymbMode ? 1 : 0);
        return;
    default: return;
    }
}
