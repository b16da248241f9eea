/*
 * Runs two modal tabbed sheets whose pages edit class-wide working copies of a drawing's
 * environment or default record. The shared base creates the pages up front, lays out one row of
 * six buttons and waits in a local event loop until EndSheet records an end code. Clicks arrive
 * through OnCmdMsg, which passes OK to OnOk and the three sheet buttons to OnButton, both supplied
 * by the derived sheets. OnOk has the active page store its input, compares the copy with the
 * drawing's record, and writes it back only when they differ. The copies are static, so callers
 * must fill them before DoModal.
 */
#include "ui/sheets/settings_sheets.h"

#include "db/core/base.h"
#include "db/core/entity.h"
#include "db/core/head.h"
#include "db/draw/kui.h"
#include "platform/dialogs.h"
#include "platform/file.h"
#include "res/zil_res.h"
#include "ui/files/sty_file_dialog.h"
#include "ui/frame/ex_app.h"
#include "ui/frame/ex_frame.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/ctrl_msg.h"
#include "ui/kit/frame_ids.h"
#include "ui/kit/kit_wnd.h"
#include "ui/kit/qn_dialog.h"
#include "ui/kit/qn_edit.h"
#include "ui/kit/win_msg.h"
#include "ui/settings/profile_env.h"
#include "ui/sheets/pag_set_env.h"
#include "ui/sheets/pag_set_init.h"
#include "ui/settings/ui_paths.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFileInfo>
#include <QPointer>
#include <QPushButton>

#include <algorithm>
#include <cstring>
#include <optional>

namespace tvsheet {

namespace {

bool sameStyle(const CZlEnvLStyle& a, const CZlEnvLStyle& b) {
    return a.m_strName == b.m_strName && a.m_mcColor == b.m_mcColor && a.m_byPen == b.m_byPen &&
           a.m_byLType == b.m_byLType && a.m_byLayer == b.m_byLayer;
}

// Both arrays must have the same length N, or the call does not compile; the elements are compared
// with their own ==.
template <class T, size_t N>
bool sameArray(const T (&a)[N], const T (&b)[N]) {
    return std::equal(std::begin(a), std::end(a), std::begin(b));
}

bool samePoint(const tagDVT2D& a, const tagDVT2D& b) { return a.x == b.x && a.y == b.y; }

// Serialises the record into memory so that two records can be compared byte by byte. A failed
// write gives an empty array, which defEqual takes as "not comparable".
QByteArray storedDef(const CZlDef& def) {
    plat::CMemFile f;
    try {
        // Both sides of a comparison are written with the same revision, so equal records give the
        // same layout.
        def.ckWrite(&f, CZlHead::kCurRevision);
    } catch (const plat::CException&) {
        return {};
    }
    return QByteArray(reinterpret_cast<const char*>(f.data()), qsizetype(f.GetLength()));
}

} // namespace

// A field missing from this chain would make OnOk treat a change to it alone as no change and end
// the sheet as cancelled, so a new copied field must be added here too. Reals are compared
// exactly: 0.5 against 0.5001 counts as a change. The scale text is compared only up to its
// terminator, so leftover characters behind it do not matter.
bool envFixedEqual(const CZlEnv& a, const CZlEnv& b) {
    // The fields the environment's assignment copies, one by one (the computed snap factor
    // follows from the others and is left out).
    return a.m_dwFlag == b.m_dwFlag && sameArray(a.m_mcPenColors, b.m_mcPenColors) && a.m_dPScale == b.m_dPScale &&
           std::strncmp(a.m_szPScale, b.m_szPScale, sizeof a.m_szPScale) == 0 && a.m_dGridX == b.m_dGridX &&
           a.m_dGridY == b.m_dGridY && a.m_nGridMrkX == b.m_nGridMrkX && a.m_nGridMrkY == b.m_nGridMrkY &&
           a.m_dIGridAngle == b.m_dIGridAngle && a.m_dIGridPitch == b.m_dIGridPitch && a.m_nIGridMrk == b.m_nIGridMrk &&
           a.m_byA == b.m_byA && a.m_byCLine == b.m_byCLine && a.m_dArcDivAng == b.m_dArcDivAng &&
           sameArray(a.m_byTxtOptCopy, b.m_byTxtOptCopy) && a.m_dIdxStAngle == b.m_dIdxStAngle &&
           a.m_dIdxAdAngle == b.m_dIdxAdAngle && a.m_nB == b.m_nB && a.m_byC == b.m_byC &&
           a.m_dPanMove == b.m_dPanMove && a.m_dPanZoom == b.m_dPanZoom && a.m_byPlotPenSw == b.m_byPlotPenSw &&
           sameArray(a.m_dPlotPenWd, b.m_dPlotPenWd) && a.m_dwFlagEx == b.m_dwFlagEx && a.m_byD == b.m_byD &&
           a.m_dDimTxtOff == b.m_dDimTxtOff && a.m_byDispPenSw == b.m_byDispPenSw &&
           sameArray(a.m_wDispPenWd, b.m_wDispPenWd) && a.m_dwCvFlag == b.m_dwCvFlag && a.m_dwSnapSw == b.m_dwSnapSw &&
           a.m_iSnapDigits == b.m_iSnapDigits && a.m_dGridOrgX == b.m_dGridOrgX && a.m_dGridOrgY == b.m_dGridOrgY &&
           a.m_dwPrnFlag == b.m_dwPrnFlag && samePoint(a.m_vtPrnOrg, b.m_vtPrnOrg) &&
           samePoint(a.m_vtSheetSize, b.m_vtSheetSize) &&
           samePoint(a.m_regSheetMargin.vmin, b.m_regSheetMargin.vmin) &&
           samePoint(a.m_regSheetMargin.vmax, b.m_regSheetMargin.vmax) && a.m_dPrnScale == b.m_dPrnScale &&
           samePoint(a.m_vtPrnShift, b.m_vtPrnShift) && a.m_dwPrnE == b.m_dwPrnE && a.m_dwPrnF == b.m_dwPrnF &&
           a.m_dPrnAngle == b.m_dPrnAngle && a.m_dwPrnBaseType == b.m_dwPrnBaseType && a.m_dwDPenFit == b.m_dwDPenFit &&
           a.m_byZOmit == b.m_byZOmit && a.m_byCDiff == b.m_byCDiff && a.m_byDecUp == b.m_byDecUp &&
           a.m_byPoinTx == b.m_byPoinTx && a.m_iDecL == b.m_iDecL && a.m_iDecA == b.m_iDecA && a.m_iDecC == b.m_iDecC &&
           a.m_byBackSSw == b.m_byBackSSw && a.m_byOnlySSw == b.m_byOnlySSw && a.m_mcColBack == b.m_mcColBack &&
           a.m_mcColOnly == b.m_mcColOnly && a.m_byWinFontW == b.m_byWinFontW && a.m_byConfCSw == b.m_byConfCSw &&
           a.m_byMarkupSw == b.m_byMarkupSw;
}

bool envLStylesEqual(const CZlEnv& a, const CZlEnv& b) {
    // The four-iterator form also compares the lengths, so an added or removed style makes the
    // lists unequal. Order counts as well: the same styles in another order are different.
    return std::equal(a.m_aLStyles.begin(), a.m_aLStyles.end(), b.m_aLStyles.begin(), b.m_aLStyles.end(), sameStyle);
}

bool defEqual(const CZlDef& a, const CZlDef& b) {
    const QByteArray x = storedDef(a);
    // When either record cannot be serialised the answer is false, so OnOk takes the record as
    // changed and stores it rather than dropping the user's input.
    return !x.isEmpty() && x == storedDef(b);
}

// ---------------------------------------------------------------- CSetSheetBase

CSetSheetBase::CSetSheetBase(const QString& caption, QWidget* parent, int startPage)
    : CkPropertySheetVarFont(caption, parent, 0), m_nFirstPage(startPage) {}

// The sheet owns its pages, so a page handed to AddOwnedPage must not be deleted elsewhere.
CSetSheetBase::~CSetSheetBase() {
    for (CKPagSetBase* page : m_arPages) delete page;
    m_arPages.clear();
}

// The order of the calls fixes the page index that Page() and the start page use, since the page
// is added to both lists at the same time.
void CSetSheetBase::AddOwnedPage(CKPagSetBase* page) {
    m_arPages.push_back(page);
    AddPage(page);
}

CKPagSetBase* CSetSheetBase::Page(int index) const {
    return index >= 0 && index < PageCount() ? m_arPages[size_t(index)] : nullptr;
}

void CSetSheetBase::BuildPropPageArray() {
    // The base class goes first because its reference rectangle is the starting size that the loop
    // below enlarges.
    CkPropertySheetVarFont::BuildPropPageArray();
    int w = m_rcRefPage.Width(), h = m_rcRefPage.Height();
    for (CKPagSetBase* page : m_arPages) {
        PreparePage(page);
        // The page's initialisation may have shown controls of its mode.
        page->adjustSize();
        // Width and height grow separately: pages of 300 x 200 and 250 x 260 need an area of 300 x
        // 260.
        w = std::max(w, page->width());
        h = std::max(h, page->height());
    }
    // Wide enough that each of the six buttons (a seventh of the width) holds its text.
    int text = fontMetrics().horizontalAdvance(QStringLiteral(u"キャンセル"));
    for (UINT id : {IDC_RESET, IDC_LOAD, IDC_SAVE}) text = std::max(text, fontMetrics().horizontalAdvance(InitialText(id)));
    // With a widest text of 60 this asks for 7 * 76 - 14 = 518. The 16 added to the text leaves
    // room for the button's border on both sides.
    w = std::max(w, 7 * (text + 16) - 14);
    m_rcRefPage = CRect(0, 0, w, h);
}

BOOL CSetSheetBase::OnInitDialog() {
    // The start page must be set before the base class initialises the sheet. An index out of
    // range, such as the default -1, leaves the base class's choice alone.
    if (m_nFirstPage >= 0 && m_nFirstPage < PageCount()) m_nStartPage = m_nFirstPage;
    CkPropertySheetVarFont::OnInitDialog();
    // OK, Cancel and Help below the tab control, then the sheet's own three before them.
    const QRect tabs = GetTabControl()->geometry();
    const int bh = std::max(23, fontMetrics().height() + 10);
    // QRect::bottom() is the last row inside the tab control, so 1 is added to reach the first row
    // below it, then 7 for the gap.
    const int y = tabs.bottom() + 1 + 7;
    setFixedSize(width(), y + bh + 7);
    const int w = width();
    // Six slots and seven gaps fill the width, as 6/7 + 7/49 = 1. With w = 490 a slot is 70 and a
    // gap 10, so the last button starts at 10 + 5 * 80 = 410 and ends 10 before the edge.
    const int slot = w / 7, gap = w / 49;
    // This is both the order from left to right and the tab order.
    const UINT order[] = {IDC_RESET, IDC_LOAD, IDC_SAVE, UINT(IDOK), UINT(IDCANCEL), UINT(IDHELP)};
    QWidget* previous = nullptr;
    for (int k = 0; k < 6; ++k) {
        const UINT id = order[k];
        QString text;
        if (id == UINT(IDOK)) text = QStringLiteral("OK");
        else if (id == UINT(IDCANCEL)) text = QStringLiteral(u"キャンセル");
        else if (id == UINT(IDHELP)) text = QStringLiteral(u"ヘルプ");
        else text = InitialText(id);
        auto* b = new QPushButton(text, this);
        b->setAutoDefault(false);
        b->setDefault(id == UINT(IDOK));
        b->setFont(font());
        // The id is what GetDlgItem searches for, so the focus call below, SetButtonText and the
        // handler branch of DoModal depend on it.
        tvui::SetDlgCtrlID(b, int(id));
        b->setGeometry(gap + k * (slot + gap), y, slot, bh);
        b->show();
        if (previous) QWidget::setTabOrder(previous, b);
        previous = b;
    }
    // Without a database there is nothing to edit. The end code set here makes DoModal return
    // right after Create, before the sheet is shown.
    if (!HasBase()) {
        EndSheet(IDCANCEL);
        return FALSE;
    }
    if (QWidget* ok = tvui::GetDlgItem(this, IDOK)) ok->setFocus(Qt::OtherFocusReason);
    // FALSE tells the framework that the focus has already been set, here on OK.
    return FALSE;
}

// Does nothing while the button does not exist, so texts set before OnInitDialog has made the row
// are lost.
void CSetSheetBase::SetButtonText(UINT id, const QString& text) {
    if (auto* b = qobject_cast<QAbstractButton*>(tvui::GetDlgItem(this, int(id)))) b->setText(text);
}

QString CSetSheetBase::ButtonText(UINT id) const {
    auto* b = qobject_cast<QAbstractButton*>(tvui::GetDlgItem(this, int(id)));
    return b ? b->text() : QString();
}

// Creates the window if needed and returns the end code, where 0 means that the sheet is still
// running. Two ways lead there: an installed handler names the button to press, or a nested event
// loop waits for the user.
int CSetSheetBase::DoModal() {
    // Pages may switch the kit's Enter-key message off; it comes back when the sheet ends.
    const CqnEntKeyMsgScope enterKey(CqnEditMsg::sm_MsgEntKey);
    if (!HasWindow()) Create(parentWidget(), WS_SYSMENU | WS_POPUP | WS_CAPTION);
    if (GetEndCode() != 0) return GetEndCode();
    // The sheet may be deleted while events are processed below. The guard then becomes null, and
    // no member may be touched any more.
    QPointer<CSetSheetBase> guard(this);
    if (plat::hasModalDialogHandler()) {
        show();
        const std::optional<int> button = plat::answerModalDialog({this, 0});
        if (guard && GetEndCode() == 0 && button) {
            QWidget* w = tvui::GetDlgItem(this, *button);
            if (auto* b = qobject_cast<QAbstractButton*>(w)) {
                if (b->isEnabled()) b->click();
            } else if (!w) {
                // An id without a control is delivered as a command, as if a button with that id
                // had been clicked.
                OnCmdMsg(UINT(*button), int(BN_CLICKED), nullptr);
            }
        }
        // No answer, or a button that left the sheet open (for instance OK with a failed
        // validation), ends in a cancel, so this branch cannot leave the sheet running.
        if (guard && GetEndCode() == 0) OnCancel();
        return guard ? GetEndCode() : IDCANCEL;
    }
    setWindowModality(Qt::ApplicationModal);
    show();
    QEventLoop loop;
    m_pLoop = &loop;
    // The sheet may already have ended during show(). A quit() before exec() has no effect, so
    // entering the loop then would wait for an end that has already happened.
    if (GetEndCode() == 0) loop.exec();
    if (!guard) return IDCANCEL;
    // The loop lives on this stack frame; a later EndSheet must not reach it through the member.
    m_pLoop = nullptr;
    return GetEndCode();
}

// The code is recorded before the loop is left, because DoModal reads it as soon as exec()
// returns. The sheet is only hidden here, not deleted.
void CSetSheetBase::EndSheet(int code) {
    m_nEndCode = code;
    hide();
    if (m_pLoop) m_pLoop->quit();
}

void CSetSheetBase::OnCancel() {
    CkPropertySheetVarFont::OnCancel();
    EndSheet(IDCANCEL);
}

bool CSetSheetBase::ValidateActive() {
    CKPagSetBase* page = static_cast<CKPagSetBase*>(GetActivePage());
    // A page whose window was never created holds no input, so it counts as valid. The order of
    // the tests keeps OnKillActive from running on such a page.
    return !page || !page->HasWindow() || page->OnKillActive();
}

void CSetSheetBase::OnHelp() {
    if (m_nHelpID) {
        // The help id is moved up by 0x20000 to form the context number: id 5 asks for 0x20005.
        // With id 0 the main window gets the general help command instead.
        if (CkExWinApp* app = AfxGetApp()) app->WinHelpInternal(DWORD(m_nHelpID) + 0x20000, tvui::HELP_CONTEXT);
        return;
    }
    if (CKWnd* main = CKWnd::FromWidget(tvui::mainWindow())) main->OnCommand(ID_HELP, 0, nullptr);
}

BOOL CSetSheetBase::OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) {
    // A non-null cmdUI is a query for a command's state, not a click, and goes on to the base
    // class. So does Cancel, which has no case here.
    if (!cmdUI && code == int(BN_CLICKED)) {
        switch (id) {
        case IDOK: OnOk(); return TRUE;
        case IDHELP: OnHelp(); return TRUE;
        case IDC_RESET:
        case IDC_LOAD:
        case IDC_SAVE: OnButton(id); return TRUE;
        default: break;
        }
    }
    return CkPropertySheetVarFont::OnCmdMsg(id, code, cmdUI);
}

void CSetSheetBase::closeEvent(QCloseEvent* e) {
    // The event is refused so that Qt does not close the window itself; closing goes through
    // OnCancel, which sets the end code and leaves the loop. A sheet that has already ended keeps
    // its code.
    e->ignore();
    if (GetEndCode() == 0) OnCancel();
}

} // namespace tvsheet

// ---------------------------------------------------------------- CDlgSetEnvValue

CZlBase* CDlgSetEnvValue::sm_pcZlBase = nullptr;
CZlEnv CDlgSetEnvValue::sm_cZlWrk;
int CDlgSetEnvValue::sm_bModify = 0;

namespace {

constexpr char16_t kEnvFileKind[] = u"環境設定ﾌｧｲﾙ";
constexpr char16_t kEnvFilter[] = u"環境設定ﾌｧｲﾙ(*.en13)|*.en13||";

// Folder and file title of the current environment file.
void splitPath(const QString& path, QString& folder, QString& title) {
    const QFileInfo info(path);
    // With no current file the folder stays empty instead of being derived from an empty path.
    folder = path.isEmpty() ? QString() : info.absolutePath();
    title = info.fileName();
}

} // namespace

CDlgSetEnvValue::CDlgSetEnvValue(const QString& caption, QWidget* parent, int startPage)
    : CSetSheetBase(caption, parent, startPage) {
    sm_bModify = 0;
    // The constructor clears the database pointer, so callers have to set it afterwards; a value
    // set earlier is lost and the sheet would end at once in OnInitDialog.
    sm_pcZlBase = nullptr;
    AddOwnedPage(new CPagSetEnv_Comm);
    AddOwnedPage(new CPagSetEnv_Disp);
    AddOwnedPage(new CPagSetEnv_Pen);
    AddOwnedPage(new CPagSetEnv_Grid);
    AddOwnedPage(new CPagSetEnv_Dim);
    AddOwnedPage(new CPagSetEnv_Unit);
    AddOwnedPage(new CPagSetEnv_TxRate);
}

CDlgSetEnvValue::~CDlgSetEnvValue() = default;

QString CDlgSetEnvValue::InitialText(UINT id) const {
    switch (id) {
    case IDC_RESET: return QStringLiteral(u"元に戻す");
    case IDC_LOAD: return QStringLiteral(u"全読込...");
    default: return QStringLiteral(u"全保存...");
    }
}

void CDlgSetEnvValue::OnButton(UINT id) {
    switch (id) {
    case IDC_RESET: OnReset(); break;
    case IDC_LOAD: OnLoad(); break;
    default: OnSave(); break;
    }
}

void CDlgSetEnvValue::OnOk() {
    // Validation comes first because it moves the active page's input into the working copy that
    // is compared below. A refused value leaves the sheet open.
    if (!ValidateActive() || !sm_pcZlBase) return;
    CZlEnv* env = sm_pcZlBase->ckGetCZlEnv();
    // The line styles count as well: a loaded file may change only them.
    if (tvsheet::envFixedEqual(sm_cZlWrk, *env) && tvsheet::envLStylesEqual(sm_cZlWrk, *env)) {
        EndSheet(IDCANCEL);
        return;
    }
    sm_bModify = 1;
    // Must be asked before the assignment, while the drawing still holds the old pen widths. The
    // follow-up call waits until the new ones are in place.
    const int penChanged = sm_cZlWrk.ckIsPenWidthChxed(*env);
    *env = sm_cZlWrk;
    // The assignment leaves the length unit's size alone: it follows the unit code again.
    env->kGetUnitLenth();
    if (penChanged) env->ckOnPenWidthChxed();
    // The numbers of decimals are also kept class-wide in CKUi, and OnReset reads them back from
    // there. Note the pairing of sm_nDecS with m_iDecC.
    CKUi::sm_nDecA = sm_cZlWrk.m_iDecA;
    CKUi::sm_nDecL = sm_cZlWrk.m_iDecL;
    CKUi::sm_nDecS = sm_cZlWrk.m_iDecC;
    EndSheet(IDOK);
}

// Throws away the edits of all pages, not just the active one, and leaves the sheet open. The
// decimals come from CKUi rather than from the record: with 3 there and 2 in the record, the
// working copy gets 3.
void CDlgSetEnvValue::OnReset() {
    if (!sm_pcZlBase) return;
    sm_cZlWrk = *sm_pcZlBase->ckGetCZlEnv();
    sm_cZlWrk.m_iDecA = CKUi::sm_nDecA;
    sm_cZlWrk.m_iDecL = CKUi::sm_nDecL;
    sm_cZlWrk.m_iDecC = CKUi::sm_nDecS;
    if (CKPagSetBase* page = static_cast<CKPagSetBase*>(GetActivePage())) page->ckShowWorkValues();
}

void CDlgSetEnvValue::OnLoad() {
    ValidateActive();
    QString folder, title;
    splitPath(Zilui_GetEnvFileCurr(), folder, title);
    CKStyFileDialog dlg(1, u".En13", title, CKStyFileDialog::kOpenFlags, kEnvFilter, this);
    dlg.m_ofn.title = QString::fromUtf16(kEnvFileKind) + QStringLiteral(u"の読込");
    dlg.m_ofn.file = title;
    dlg.m_ofn.initialDir = folder;
    if (dlg.DoModal() == IDOK) {
        // The file is read into the working copy only, so the drawing stays unchanged until OK.
        // The path becomes the current environment file only after a successful read.
        CkProfileEnvValue profile;
        if (profile.ReadData(&sm_cZlWrk, dlg.GetPathName()))
            Zilui_SetEnvFileCurr(dlg.GetPathName());
        else
            _ZilMessageBox(2137, MB_OK | MB_ICONEXCLAMATION);
    }
    // Shows the working copy again whatever the dialog's outcome was. Other pages are not
    // refreshed here.
    if (CKPagSetBase* page = static_cast<CKPagSetBase*>(GetActivePage())) page->ckShowWorkValues();
}

void CDlgSetEnvValue::OnSave() {
    ValidateActive();
    QString folder, title;
    splitPath(Zilui_GetEnvFileCurr(), folder, title);
    CKStyFileDialog dlg(0, u".En13", title, CKStyFileDialog::kSaveFlags, kEnvFilter, nullptr);
    dlg.m_ofn.title = QString::fromUtf16(kEnvFileKind) + QStringLiteral(u"の書出");
    dlg.m_ofn.file = title;
    dlg.m_ofn.initialDir = folder;
    if (dlg.DoModal() == IDOK) {
        const QString path = dlg.GetPathName();
        CkProfileEnvValue profile;
        // What is written is the working copy, including edits not yet confirmed with OK. A full
        // disk gets its own message with the path; after any failure the current file name stays
        // as it was.
        if (profile.WriteData(&sm_cZlWrk, path))
            Zilui_SetEnvFileCurr(path);
        else if (profile.m_nStatus == CkProfileEnvValue::STATUS_NOSPACE)
            _ZilMessageBoxEx(2105, MB_OK | MB_ICONEXCLAMATION, qUtf16Printable(path));
        else
            _ZilMessageBox(2138, MB_OK | MB_ICONEXCLAMATION);
    }
    if (CKPagSetBase* page = static_cast<CKPagSetBase*>(GetActivePage())) page->ckShowWorkValues();
}

// ---------------------------------------------------------------- CDlgSetInitValue

int CDlgSetInitValue::sm_iInitMode = 1;
CZlEnt* CDlgSetInitValue::sm_pcEnt = nullptr;
CZlBase* CDlgSetInitValue::sm_pcZlBase = nullptr;
CZlDef CDlgSetInitValue::sm_cZlWrk;
CZlDef CDlgSetInitValue::sm_cZlDef;
int CDlgSetInitValue::sm_nLayerEnt = 0;
int CDlgSetInitValue::sm_nLayerOrg = 0;
int CDlgSetInitValue::sm_bModify = 0;

CDlgSetInitValue::CDlgSetInitValue(const QString& caption, QWidget* parent, int startPage)
    : CSetSheetBase(caption, parent, startPage) {
    sm_bModify = 0;
    // The pages depend on sm_iInitMode and sm_pcEnt, so both must be set before construction;
    // changing them later does not change the pages.
    MakePages();
}

CDlgSetInitValue::~CDlgSetInitValue() = default;

int CDlgSetInitValue::ckEntType() { return sm_pcEnt ? sm_pcEnt->ckType() : 0; }

// Mode 1, and any value other than 0 and 2, gets the full set. Mode 0 puts the common page before
// the pages of the entity's kind; mode 2 shows only the kind's pages, or the common page if it has
// none. Type 14, for example, gives the common and dimension pages in mode 0, but the dimension
// and dimension text pages in mode 2. Without an entity the type is 0, which leaves the common
// page.
void CDlgSetInitValue::MakePages() {
    if (sm_iInitMode == 1 || (sm_iInitMode != 0 && sm_iInitMode != 2)) {
        AddOwnedPage(new CPagSetInitV_Comm);
        AddOwnedPage(new CPagSetInitV_Hole);
        AddOwnedPage(new CPagSetInitV_Char);
        AddOwnedPage(new CPagSetInitV_Dimension);
        AddOwnedPage(new CPagSetInitV_DimensionTxt);
        AddOwnedPage(new CPagSetInitV_PointerBase);
        AddOwnedPage(new CPagSetInitV_Hatch);
        AddOwnedPage(new CPagSetInitV_Dot);
        AddOwnedPage(new CPagSetInitV_OLE);
        return;
    }
    const bool same = sm_iInitMode == 0;
    const int type = ckEntType();
    auto kindPages = [&]() -> bool {
        switch (type) {
        case 2: AddOwnedPage(new CPagSetInitV_Dot); return true;
        case 7: AddOwnedPage(new CPagSetInitV_Hole); return true;
        case 10:
        case 27: AddOwnedPage(new CPagSetInitV_Char); return true;
        case 48: AddOwnedPage(new CPagSetInitV_OLE); return true;
        case 49: AddOwnedPage(new CPagSetInitV_Hatch); return true;
        case 21: case 22: case 23: case 24: case 56: case 57:
            AddOwnedPage(new CPagSetInitV_PointerBase);
            return true;
        case 71: AddOwnedPage(new CPagSetInitV_Dimension); return true;
        default:
            if (type >= 12 && type <= 20) {
                AddOwnedPage(new CPagSetInitV_Dimension);
                if (!same) AddOwnedPage(new CPagSetInitV_DimensionTxt);
                return true;
            }
            return false;
        }
    };
    // This list has to match the codes handled in kindPages: a code added only there would get the
    // common page and never its own.
    const bool ownPages = type == 2 || type == 7 || type == 10 || type == 27 || type == 48 || type == 49 ||
                          (type >= 12 && type <= 24) || type == 56 || type == 57 || type == 71;
    if (same || !ownPages) AddOwnedPage(new CPagSetInitV_Comm);
    if (ownPages) kindPages();
}

// Asked twice for each sheet button, once to measure the page width and once to make the button,
// so it must not depend on the buttons existing.
QString CDlgSetInitValue::InitialText(UINT id) const {
    if (sm_iInitMode == 0) {
        switch (id) {
        case IDC_RESET: return QStringLiteral(u"全解除");
        case IDC_LOAD: return QStringLiteral(u"全設定");
        default: return QStringLiteral(u"反映して終了");
        }
    }
    static const int kOwn[] = {2, 7, 10, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 27, 46, 48, 49, 60, 62, 71};
    // The short captions are for mode 2 with a listed type: type 10 gives "読込...", type 3
    // "全読込...".
    const bool own = sm_iInitMode == 2 && std::find(std::begin(kOwn), std::end(kOwn), ckEntType()) != std::end(kOwn);
    switch (id) {
    case IDC_RESET: return QStringLiteral(u"元に戻す");
    case IDC_LOAD: return own ? QStringLiteral(u"読込...") : QStringLiteral(u"全読込...");
    default: return own ? QStringLiteral(u"保存...") : QStringLiteral(u"全保存...");
    }
}

BOOL CDlgSetInitValue::OnInitDialog() {
    // The base class makes the button row, so it has to run before the page's OnSetActive, which
    // may change the button texts.
    const BOOL result = CSetSheetBase::OnInitDialog();
    if (GetEndCode() != 0) return result;
    if (sm_iInitMode == 0)
        for (CKPagSetBase* page : m_arPages) page->ckClearPicks();
    // The active page may name the buttons (the common page names the all-items file).
    if (CKPagSetBase* page = static_cast<CKPagSetBase*>(GetActivePage())) page->OnSetActive();
    return result;
}

// In mode 0 the three ids mean clear all picks, pick all, and apply and finish; in the other modes
// they mean restore, load and save, the last two done by the active page.
void CDlgSetInitValue::OnButton(UINT id) {
    CKPagSetBase* active = static_cast<CKPagSetBase*>(GetActivePage());
    if (sm_iInitMode == 0) {
        switch (id) {
        case IDC_SAVE:
            // Set before OnOk, which takes it back when validation fails, so that a sheet left
            // open is not reported as finished.
            m_bFinish = 1;
            OnOk();
            break;
        case IDC_LOAD:
            for (CKPagSetBase* page : m_arPages) page->ckPickAll();
            break;
        default:
            // Only the target copy is restored. sm_cZlWrk holds the picked entity's values and
            // must stay, as it is the source of later picks.
            if (sm_pcZlBase) sm_cZlDef = *sm_pcZlBase->thisDef();
            for (CKPagSetBase* page : m_arPages) page->ckClearPicks();
            if (active) active->ckShowWorkValues();
            break;
        }
        return;
    }
    switch (id) {
    case IDC_RESET:
        // Restores the whole record, so edits made on other pages go too, although only the active
        // page is redrawn.
        if (sm_pcZlBase) sm_cZlWrk = *sm_pcZlBase->thisDef();
        if (active) active->ckShowWorkValues();
        break;
    case IDC_LOAD:
        if (active) active->ckLoadFamily();
        break;
    default:
        if (active) active->ckSaveFamily();
        break;
    }
}

void CDlgSetInitValue::OnOk() {
    if (!ValidateActive() || !sm_pcZlBase) {
        m_bFinish = 0;
        return;
    }
    CZlDef* drawing = sm_pcZlBase->thisDef();
    if (sm_iInitMode == 0) {
        // The picks of every page are copied into the target copy first; before that the
        // comparison below would miss them.
        for (CKPagSetBase* page : m_arPages) page->ckApplyPicks();
        // The current layer counts from 1 and sm_nLayerOrg from 0, so 3 here matches layer 4. A
        // changed layer alone is enough to end with IDOK, even when the defaults are equal.
        if (sm_pcZlBase->ckGetCurLayer() == sm_nLayerOrg + 1 && tvsheet::defEqual(sm_cZlDef, *drawing)) {
            EndSheet(IDCANCEL);
            return;
        }
        sm_bModify = 1;
        *drawing = sm_cZlDef;
        EndSheet(IDOK);
        return;
    }
    if (tvsheet::defEqual(sm_cZlWrk, *drawing)) {
        EndSheet(IDCANCEL);
        return;
    }
    sm_bModify = 1;
    *drawing = sm_cZlWrk;
    EndSheet(IDOK);
}
