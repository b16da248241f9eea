// The main window's settings commands: the customise sheet (2021), the menu settings (2037)
// and the maker's web page (2049), with the property sheet hidden around the sheets and the
// values the running program takes over afterwards.

#include "cmd/app/main_frame.h"

#include "cmd/app/app.h"
#include "cmd/app/cmd_ids.h"
#include "cmd/app/doc.h"
#include "cmd/app/menu_keys.h"
#include "cmd/app/tool_bars.h"
#include "cmd/app/view.h"
#include "cmd/ops/core/operate.h"
#include "cmd/pages/sheet_frame.h"
#include "db/core/base.h"
#include "db/draw/kdc.h"
#include "db/draw/kui.h"
#include "db/geom/mvar.h"
#include "res/zil_res.h"
#include "ui/kit/kit_res.h"
#include "ui/kit/kit_wnd.h"
#include "ui/settings/profile_customize.h"
#include "ui/settings/profile_id_info.h"
#include "ui/settings/ui_paths.h"
#include "ui/sheets/dlg_customize.h"
#include "ui/sheets/dlg_set_option.h"
#include "ui/sheets/pag_keys_customize.h"
#include "ui/sheets/pag_menu_customize.h"

#include <QDesktopServices>
#include <QUrl>

// Runs the customise sheet and the menu settings for the main window and then passes the accepted
// values to the running program. Both commands hide the active drawing's property sheet, take a
// result from the dialog or from a runner set in its place, and apply it only on OK. The steps
// after that, the return to the default command and the redraw of the windows, follow a cancel as
// well. The property sheet comes back last, when the hider goes out of scope.
CMainFrame::CustomizeRunner CMainFrame::s_customizeRunner;
CMainFrame::MenuSettingsRunner CMainFrame::s_menuSettingsRunner;

namespace {

// The active drawing's property sheet hidden while a settings sheet runs; shown again as it was.
class SettingsSheetHider {
public:
    // Only a sheet that is visible now is hidden and noted, so one the user had already closed is
    // not opened afterwards.
    explicit SettingsSheetHider(CZilDoc* doc) : m_doc(doc) {
        CKSheetFrame* sheet = doc ? doc->ckGetSheetFrame() : nullptr;
        if (sheet && sheet->ckIsVisible()) {
            m_visible = 1;
            doc->ckHidePropSheet(0);
        }
    }
    ~SettingsSheetHider() {
        // The drawing may have been closed or changed while the settings sheet ran. The stored
        // pointer is therefore only compared with the active document, never followed, and nothing
        // happens when they differ.
        if (CZilDoc* doc = CZilDoc::s_ckGetActiveDocument(); doc && doc == m_doc) doc->ckChangePropSheet(m_visible, 1);
    }
    // A copy would run the destructor a second time and switch the property sheet twice.
    SettingsSheetHider(const SettingsSheetHider&) = delete;
    SettingsSheetHider& operator=(const SettingsSheetHider&) = delete;

private:
    CZilDoc* m_doc;
    int m_visible = 0;
};

// Command 2035 to the frame and every window below it.
void settingsRedrawAll(QWidget* frame) {
    // The frame comes first, then its descendants at every depth; widgets without a CKWnd are
    // passed over.
    tvui::SendMessage(frame, WM_COMMAND, ID_VIEW_REDRAW, 0);
    for (QWidget* w : frame->findChildren<QWidget*>())
        if (CKWnd::FromWidget(w)) tvui::SendMessage(w, WM_COMMAND, ID_VIEW_REDRAW, 0);
}

void settingsBackToDefault(CZilDoc* doc) {
    // Does nothing without a document or while no operation is current.
    if (CKOperate* op = doc ? doc->ckGetOperate() : nullptr) op->ckPostCmdMessage(int(ID_TOOL_DEFAULT));
}

} // namespace

void CMainFrame::OnSetCustmize() {
    CZilDoc* doc = ckGetActiveDocument();
    CZilApp* app = ckGetZilApp();
    const SettingsSheetHider hider(doc);
    // False without the application object or when its id information did not load; the sheet is
    // told so and still runs.
    const BOOL pages = app && app->ckGetIdInfo()->IsSuccess();
    // A runner takes the sheet's place (tests); the option pages fill the result.
    CustomizeResult result;
    if (s_customizeRunner) {
        // The runner returns the button and may fill the other fields of the result through the
        // reference.
        result.button = s_customizeRunner(pages, result);
    } else {
        CDlgSetOption sheet(pages, QStringLiteral(u"カスタマイズ"), this, 0);
        sheet.SetHelpID(int(_ZilGetCommandHelpID(ID_SET_CUSTMIZE, 0)));
        sheet.ckAddOptionPages();
        result.button = sheet.DoModal();
        // The changes are read from the sheet object after the modal loop has ended, while the
        // object still exists.
        result.fontsChanged = sheet.ckFontsChanged();
        result.autosaveChanged = sheet.ckAutoSaveChanged();
        result.menuChoice = sheet.ckMenuChoice();
    }
    if (result.button == IDOK) {
        if (result.fontsChanged || result.autosaveChanged) _ZilMessageBox(3033, MB_OK | MB_ICONINFORMATION);
        if (app) app->ckSetDragMenuOn(result.menuChoice != 0 ? 1 : 0);
        // The three file settings are read back from the stored profile and not taken from the
        // result.
        Zilui_SetEnvFile(CkProfileCustomize::ReadSysEnvFile());
        Zilui_SetDefFile(CkProfileCustomize::ReadSysDefFile());
        Zilui_SetLinStyFile(CkProfileCustomize::ReadLinStyFile());
    }
    settingsBackToDefault(doc);
    // From here on the values are loaded from the stored profile whatever button closed the sheet,
    // so a cancel reloads them too.
    CkProfileCustomize c;
    CZlBase::sm_V40FontFile = c.GetV40FontFile();
    c.ReadNaviSnap(_CKMVar::sm_bNavi, _CKMVar::sm_bSnapCrsEx, _CKMVar::sm_bSnapEqXY, _CKMVar::sm_bSnapHV,
                   _CKMVar::sm_bSnapAng, _CKMVar::sm_dSnapAngPitch);
    // The colours go through locals that start with the present ones, so a colour the reader
    // leaves alone keeps its value.
    DWORD ope = CKUi::sm_rgbOpe, nav = CKUi::sm_rgbNavEnt;
    c.ReadNaviDisp(_CKMVar::sm_bDispNavEnt, _CKMVar::sm_bDispNavAux, ope, nav);
    CKUi::sm_rgbOpe = ope;
    CKUi::sm_rgbNavEnt = nav;
    c.ReadNaviLimit(_CKMVar::sm_bNaviLimit, _CKMVar::sm_nNaviLimit);
    if (CKOperate* op = doc ? doc->ckGetOperate() : nullptr) op->ckClearCapture(doc->ckGetActiveView());
    c.ReadDragDisp(_CKMVar::sm_bDragDraw);
    int background = 0;
    c.ReadSysBgColor(background);
    // The background has to be set before the redraw below, or the windows would be painted with
    // the former one.
    CKDC::sm_ckUI.kInit(background);
    settingsRedrawAll(this);
}

void CMainFrame::OnSetOption() {
    CZilDoc* doc = ckGetActiveDocument();
    CZilApp* app = ckGetZilApp();
    const SettingsSheetHider hider(doc);
    const BOOL pages = app && app->ckGetIdInfo()->IsSuccess();
    // The dialog is built before the runner is consulted, because a runner works on this same
    // object.
    CDlgCustomize dialog(pages, app ? app->ckIsDragMenuOn() : 0, QStringLiteral("メニュー設定"), this, 0);
    if (pages) {
        if (m_pZilTBars) m_pZilTBars->ckInitCustomizeCategories(&dialog, app && app->ckIs3DExportAvailable());
        if (m_pMenuKeys) m_pMenuKeys->ckInitCustomizePages(&dialog);
    }
    MenuSettingsResult result;
    // The result starts with the values now in force. When the pages are absent, an OK therefore
    // writes the same values back instead of the defaults of the structure.
    result.activeAngle = _CKMVar::sm_dAngleOctalJudge;
    if (app) {
        result.dirMode = app->ckGetPopMenuDir();
        result.activeLen = app->ckGetPopMenuActiveLen();
        result.guide = app->ckGetPopMenuGuide();
        result.nameDisp = app->ckGetPopMenuNameDisp();
    }
    // A runner takes the sheet's place (tests); otherwise the pages fill the result.
    if (s_menuSettingsRunner) {
        result.button = s_menuSettingsRunner(dialog, result);
    } else {
        dialog.SetHelpID(int(_ZilGetCommandHelpID(ID_SET_OPTION, 0)));
        result.button = dialog.DoModal();
        // The menu and key pages are asked only when the dialog was built with pages; without them
        // the values set above stand.
        if (result.button == IDOK && pages) {
            const CPagMenuCustomize* menu = dialog.MenuPage();
            result.dirMode = menu->m_nDirMode;
            result.activeLen = menu->m_nActiveLen;
            result.guide = menu->m_bGuide;
            result.nameDisp = menu->m_bNameDisp;
            result.activeAngle = menu->m_dActiveAng;
            result.keysChanged = dialog.KeysPage()->GetModify() ? 1 : 0;
        }
    }
    if (result.button == IDOK) {
        if (result.keysChanged) {
            _ZilMessageBox(3033, MB_OK | MB_ICONINFORMATION);
            // The stored keys serve this window at once too.
            if (m_pMenuKeys) m_pMenuKeys->ckReloadKeys();
        }
        // The angle is a static value and is stored even without the application object, unlike
        // the four menu values.
        _CKMVar::sm_dAngleOctalJudge = result.activeAngle;
        if (app) {
            app->ckSetPopMenuDir(result.dirMode);
            app->ckSetPopMenuActiveLen(result.activeLen);
            app->ckSetPopMenuGuide(result.guide);
            app->ckSetPopMenuNameDisp(result.nameDisp);
        }
    }
    settingsBackToDefault(doc);
    // Runs after OK and cancel alike, but only if the dialog had its pages.
    if (pages && m_pZilTBars) m_pZilTBars->ckEnableStatusBar(this);
    settingsRedrawAll(this);
}

void CMainFrame::OnExecUrl() {
    QString address;
    // A missing or empty address resource opens nothing and shows no message.
    if (tvui::LoadResString(IDS_HOME_PAGE, address) && !address.isEmpty()) QDesktopServices::openUrl(QUrl(address));
}

void CMainFrame::ckAddSettingsCommands(CKCmdMap& map) {
    // Each call returns the map, which lets the registrations be chained. The customise sheet
    // needs an active drawing and unlocked commands, the menu settings only a drawing, and the web
    // page neither.
    map.OnCommand(ID_SET_CUSTMIZE, [this] { OnSetCustmize(); })
        .OnUpdate(ID_SET_CUSTMIZE,
                  [this](CCmdUI* ui) { ui->Enable(!ckIsCmdLocked() && ckGetActiveDocument() != nullptr); })
        .OnCommand(ID_SET_OPTION, [this] { OnSetOption(); })
        .OnUpdate(ID_SET_OPTION,
                  [this](CCmdUI* ui) { ui->Enable(ckGetActiveDocument() != nullptr); })
        .OnCommand(ID_URL_HOME, [this] { OnExecUrl(); })
        .OnUpdate(ID_URL_HOME, [](CCmdUI* ui) { ui->Enable(TRUE); });
}
