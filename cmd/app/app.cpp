/*
 * Starts the drawing application, routes its commands and ends it. InitInstance parses the command
 * line, then either passes it to a running instance or loads the settings, makes the document
 * template and main frame, and runs the shell command. A later start's command arrives in
 * onHandOver, which goes through OnDDECommand just as printing from the command line does.
 * Settings move from profile objects into static members of CKUi, _CKMVar and CZilView, shared by
 * the whole program. Flags such as m_bTempStarted and m_bSettingsRead record how far the start
 * came, and ExitInstance consults them before it saves or ends those stages.
 */
#include "cmd/app/app.h"

#include "cmd/app/cmd_ids.h"
#include "cmd/app/doc.h"
#include "cmd/app/doc_template.h"
#include "cmd/app/main_frame.h"
#include "cmd/app/menu_keys.h"
#include "cmd/app/printer_query.h"
#include "cmd/app/shell_reg.h"
#include "cmd/app/view.h"
#include "db/core/base.h"
#include "db/core/env.h"
#include "db/core/temp_folder.h"
#include "db/draw/kui.h"
#include "db/geom/mvar.h"
#include "db/select/filter.h"
#include "image/qn_image.h"
#include "outside/calc/tvan_calc.h"
#include "platform/atomic_file.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "res/zil_res.h"
#include "ui/frame/placement.h"
#include "ui/kit/kit_wnd.h"
#include "ui/kit/win_msg.h"
#include "ui/settings/app_profile.h"
#include "ui/settings/old_ver_setting.h"
#include "ui/settings/profile_color.h"
#include "ui/settings/profile_customize.h"
#include "ui/settings/profile.h"
#include "ui/settings/profile_pen_style.h"
#include "ui/settings/stack_txt.h"
#include "ui/settings/ui_paths.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QMenu>
#include <QPointer>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <clocale>

// InitInstance switches this to the OLE name before it makes the frame of an embedded or automated
// start.
QString CZilApp::m_lpszZilMainClassName = QStringLiteral("TV05LTMainClass");

namespace {

constexpr UINT kTemplateWith3D = 301, kTemplatePlain = 305;

const char16_t* const kNotInstalled = u"正しくインストールされていません";

struct QuickButtonRow {
    const char16_t* label;
    const char16_t* name;
    int color;
    int command;
};

// The position is the button index: fillQuickButtons copies row i into m_qbtn[i], so this table
// needs a row for every element of m_qbtn, and reordering rows reorders the buttons.
const QuickButtonRow kQuickButtons[8] = {
    {u"ペ", u"ﾍﾟﾝ番号確認", 6, 3006},       {u"幅", u"画面ﾍﾟﾝ幅", 0, 3007},
    {u"既", u"既存点表示", 4, 3002},         {u"シ", u"ｼﾝﾎﾞﾙ基準点", 7, 3003},
    {u"補", u"寸法補助記号表示", 5, 3008},   {u"グ", u"常にｸﾞﾘｯﾄﾞ表示", 8, 3009},
    {u"全", u"寸法値全角表示", 3, 3005},     {u"参", u"参照図形表示", 10, 3001},
};

// Copies at most N - 1 code units and always ends with a zero, so a longer text is cut: with N =
// 4, "ABCDE" is stored as "ABC". Units after the zero keep their old content. The text must not be
// null.
template <size_t N>
void copyText(char16_t (&out)[N], const char16_t* text) {
    size_t i = 0;
    for (; text[i] && i + 1 < N; ++i) out[i] = text[i];
    out[i] = 0;
}

// A command-line path made absolute, each existing part in the case stored on disk; parts
// that do not exist stay as given.
QString longPathName(const QString& path) {
    const QString absolute = QFileInfo(path).absoluteFilePath();
    return plat::resolveCaseInsensitive(absolute);
}

// The framework's question before a modified drawing is closed.
int askToSave(const QString& title) {
    return plat::messageBox(QStringLiteral("%1 への変更を保存しますか?").arg(title), MB_YESNOCANCEL | MB_ICONEXCLAMATION);
}

// A settings file of the style folder that could not be written at exit (message 2105).
void reportUnsavedSettings(QStringView file) {
    const QString path = CkProfile::PlaceFileName(file);
    if (!path.isEmpty()) _ZilMessageBoxEx(2105, MB_OK | MB_ICONEXCLAMATION, qUtf16Printable(path));
}

} // namespace

// ---- command line ----

void CZilCommandLineInfo::ParseCommandLine(const QStringList& arguments) {
    // Set by "pt", after which the first free text beyond the file name is the printer. For
    // example, "/pt a.tvg LP1" gives the file a.tvg and the printer LP1; further texts are
    // ignored.
    bool printerNext = false;
    for (const QString& arg : arguments) {
        // A switch is "/" or "-" and letters only; any other text names the file (paths
        // begin with "/" here).
        const bool letters = arg.size() > 1 && std::all_of(arg.begin() + 1, arg.end(), [](QChar c) {
            return c.unicode() < 0x80 && c.isLetter();
        });
        if (letters && (arg.startsWith(QLatin1Char('/')) || arg.startsWith(QLatin1Char('-')))) {
            const QString s = arg.mid(1);
            if (s.compare(u"pt", Qt::CaseInsensitive) == 0) {
                m_nShellCommand = FilePrintTo;
                printerNext = true;
            } else if (s.compare(u"p", Qt::CaseInsensitive) == 0) {
                m_nShellCommand = FilePrint;
            } else if (s.compare(u"dde", Qt::CaseInsensitive) == 0) {
                m_nShellCommand = FileDDE;
            } else if (s.compare(u"Embedding", Qt::CaseInsensitive) == 0) {
                m_bRunEmbedded = TRUE;
                m_bShowSplash = FALSE;
            } else if (s.compare(u"Automation", Qt::CaseInsensitive) == 0) {
                m_bRunAutomated = TRUE;
                m_bShowSplash = FALSE;
            }
            // An unknown switch made of letters is skipped here as well, so it cannot end up as
            // the file name.
            continue;
        }
        if (m_strFileName.isEmpty()) {
            m_strFileName = arg;
            // Only a command still at FileNew becomes FileOpen; a print command from an earlier
            // switch stays.
            if (m_nShellCommand == FileNew) m_nShellCommand = FileOpen;
        } else if (printerNext && m_strPrinterName.isEmpty()) {
            m_strPrinterName = arg;
        }
    }
    // Done after the loop, so embedding and automation win over a file name or print switch
    // wherever these stand in the arguments.
    if (m_bRunEmbedded || m_bRunAutomated) m_nShellCommand = FileNothing;
}

// Builds the text that another instance receives, and that processShellCommand uses for its own
// printing. Commands without a file action give an empty text, which onHandOver understands as a
// request to come forward.
QString CZilCommandLineInfo::ckHandOverCommand() const {
    // The path is made absolute because the receiving instance may have a different working
    // directory.
    const QString file = m_strFileName.isEmpty() ? QString() : longPathName(m_strFileName);
    switch (m_nShellCommand) {
    case FileOpen:
        return QStringLiteral("[open(\"%1\")]").arg(file);
    case FilePrint:
    case FilePrintTo:
        return QStringLiteral("[print(\"%1\")]").arg(file);
    default:
        return {};
    }
}

// ---- application ----

CZilApp* ckGetZilApp() { return dynamic_cast<CZilApp*>(CkExWinApp::AfxGetApp()); }

CZilApp::CZilApp() {
    CZilChildFrame::ckSetLink(this);
    ckInstallKeyFilter();
}

CZilApp::~CZilApp() {
    // The link is cleared only while it still names this object, so an application that has since
    // set its own link keeps it.
    if (CZilChildFrame::ckGetLink() == this) CZilChildFrame::ckSetLink(nullptr);
    // The main window is deregistered before it is deleted, so GetMainWnd never returns a window
    // under destruction. The template is released only after the frame is gone.
    if (QWidget* w = GetMainWnd()) {
        SetMainWnd(nullptr);
        delete w;
    }
    m_pDocTemplate.reset();
}

// Null before the frame is made, after it is deregistered, or when the main window is of another
// type; callers have to test for it.
CMainFrame* CZilApp::ckGetMainFrame() const { return dynamic_cast<CMainFrame*>(GetMainWnd()); }

// Sets the key only if it can be opened under the current user. Otherwise m_strRegistryKey is left
// alone, and InitInstance falls back to a fixed name when it is empty.
void CZilApp::ckSetAndCheckRegistryProfile() {
    const QString key = QStringLiteral("Software\\") + _ZilGetRegRootPath();
    plat::RegKey k;
    if (k.open(plat::RegRoot::CurrentUser, key)) m_strRegistryKey = _ZilGetRegRootPath();
}

// With activate set, an empty command asks the running instance to come forward. If that send
// finds no instance after all, the answer is 0; any other reply counts as running.
int CZilApp::_kIsZilOnExe(BOOL activate) {
    if (!CZilInstanceLink::isRunning()) return 0;
    if (activate && CZilInstanceLink::send(QString()) == CZilInstanceLink::Reply::NoInstance) return 0;
    return 1;
}

// Empty when either the key or its INSTALL value is missing. InitInstance decides by this alone
// which template it creates and whether m_b3DExport is set.
QString CZilApp::ckGetSNPath() {
    plat::RegKey k;
    if (!k.open(plat::RegRoot::CurrentUser, QStringLiteral("Software\\VorneFieldServices\\Prism Works")))
        return {};
    return k.queryString(QStringLiteral("INSTALL")).value_or(QString());
}

void CZilApp::RegisterShellFileTypes() {
    tvshell::registerShellFileTypes(Zilui_GetBinPath() + QStringLiteral("TvaneLt"));
}

void CZilApp::setRegNewFile(const QString& extension) {
    tvshell::registerNewFileAction(Zilui_GetBinPath() + QStringLiteral("TvaneLt"), extension);
}

// The caller owns the result; InitInstance puts it into m_pDocTemplate.
CZilDocTemplate* CZilApp::NewMultiDocTemplate(UINT resourceId) { return new CZilDocTemplate(resourceId); }

// Null means no splash box: ckShowSplash then returns null and ckWaitSplash ends at once.
QDialog* CZilApp::CreateLogoDialog(QWidget* parent) {
    (void)parent;
    return nullptr;
}

// A frame that fails to load is deleted here, so the caller gets either a loaded frame or null and
// has nothing to clean up.
CMainFrame* CZilApp::ckCreateMainFrame() {
    auto* frame = new CMainFrame;
    if (!frame->LoadFrame(300)) {
        delete frame;
        return nullptr;
    }
    return frame;
}

int CZilApp::ckLoadIdTable() { return m_idInfo.Initial(); }

// An index out of range gives null. The pointer refers to the application's own array, so it must
// not be freed or kept beyond the application.
const QBtnInfo* CZilApp::ckGetQBtnInfo(int index) const {
    return index >= 0 && index < int(m_qbtn.size()) ? &m_qbtn[size_t(index)] : nullptr;
}

// Keeps two drawing colours visible against the background, where nonzero means black. Black turns
// white on a black background and white turns black on a white one; other colours, such as
// 0x0000FF, stay. With copyAux the auxiliary colour takes the adjusted navigation colour.
void CZilApp::applyColourContrast(int background, bool copyAux) {
    for (COLORREF* c : {&CKUi::sm_rgbOpe, &CKUi::sm_rgbNavEnt}) {
        if (background && *c == 0) *c = 0xFFFFFF;
        else if (!background && *c == 0xFFFFFF) *c = 0;
    }
    if (copyAux) CKUi::sm_rgbNavAux = CKUi::sm_rgbNavEnt;
}

namespace {

// The navigation and drag-drawing settings into the database's switches (the navigation
// itself always starts off).
void readNavigation(CkProfileCustomize& c) {
    c.ReadNaviSnap(_CKMVar::sm_bNavi, _CKMVar::sm_bSnapCrsEx, _CKMVar::sm_bSnapEqXY, _CKMVar::sm_bSnapHV,
                   _CKMVar::sm_bSnapAng, _CKMVar::sm_dSnapAngPitch);
    int dispEnt = 0, dispAux = 0;
    // The present colours go in as starting values, through DWORD variables that the reader can
    // fill by reference, and are stored back afterwards.
    DWORD ope = CKUi::sm_rgbOpe, nav = CKUi::sm_rgbNavEnt;
    c.ReadNaviDisp(dispEnt, dispAux, ope, nav);
    CKUi::sm_rgbOpe = ope;
    CKUi::sm_rgbNavEnt = nav;
    c.ReadNaviLimit(_CKMVar::sm_bNaviLimit, _CKMVar::sm_nNaviLimit);
    c.ReadDragDisp(_CKMVar::sm_bDragDraw);
}

} // namespace

// The order matters: the background decides the default operation colour, readNavigation may
// replace that colour, and only then is the contrast corrected. COLORREF holds blue in the high
// byte, so 0xFF0000 is blue, for black backgrounds, and 0x0000FF is red, for white ones.
void CZilApp::readCustomizeValues() {
    CkProfileCustomize c;
    CZlBase::sm_V40FontFile = c.GetV40FontFile();
    int background = 0;
    c.ReadSysBgColor(background);
    CKUi::sm_rgbOpe = background ? 0xFF0000 : 0x0000FF;
    CZilView::sm_rgbBack = background ? RGB(0, 0, 0) : RGB(255, 255, 255);
    readNavigation(c);
    c.ReadTxSwSize(_CKMVar::sm_iTxSw, _CKMVar::sm_cnTxSize);
    applyColourContrast(background, true);
    c.ReadCopyProp(_CKMVar::sm_bHoldGrp);
    m_nBackground = background;
}

// Runs after kZilLoadEnv, so the profile has the last word on the navigation values. The new
// colours need the contrast correction again, but the auxiliary colour keeps what it has.
void CZilApp::rereadAfterEnvironment() {
    CkProfileCustomize c;
    readNavigation(c);
    applyColourContrast(m_nBackground, false);
}

void CZilApp::readPointModeOptions() {
    CkProfileCustomize c;
    int onEntity = 0;
    c.ReadSysAutoPmodeOpt(_CKMVar::sm_bAutoOptFree, onEntity);
    // Only this one bit follows the setting and the others are preserved: 3 becomes 7 when it is
    // switched on, and 7 becomes 3 when it is switched off.
    if (onEntity) _CKMVar::sm_uAutoOpt |= 4u;
    else _CKMVar::sm_uAutoOpt &= ~4u;
    c.ReadSysAutoPmodeOldDual(_CKMVar::sm_bAutoOld, _CKMVar::sm_bAutoDual);
    c.ReadSysAutoPmodeOptEx(_CKMVar::sm_bAutoExCross, _CKMVar::sm_bAutoExExist, _CKMVar::sm_bAutoExMiddle);
    c.ReadSysPmodeReg(_CKMVar::sm_bPmodeRegSw, _CKMVar::sm_iPmodeRegSize);
    c.ReadKeySw(m_bKeySw);
    _CKMVar::sm_bBlockSelMode = c.ReadSysBlockSelMode();
}

void CZilApp::readApplicationOptions() {
    CkProfileCustomize c;
    m_bDragMenu = c.ReadDragMenu();
    m_nPopMenuDir = c.ReadSysPopMenuDir();
    m_nPopMenuActiveLen = c.ReadSysPopMenuActiveLen();
    m_nPopMenuGuide = c.ReadSysPopMenuGuide();
    m_nPopMenuNameDisp = c.ReadSysPopMenuNameDisp();
    // The diagonal sectors of the eight-direction menus, in degrees; a value outside 0..90 (or
    // none) keeps the default.
    const double ang = c.ReadSysPopMenuActiveAng();
    // A NaN fails both comparisons and therefore keeps the default too.
    if (ang >= 0.0 && ang <= 90.0) _CKMVar::sm_dAngleOctalJudge = ang;
    m_nWheelExec = c.ReadSwWheelExec();
    _CKMVar::sm_bEnDynamicDrag = c.ReadEnDynamicDrag();
    _CKMVar::sm_cnNodeObjNum = c.ReadNodeObjNum();
    _CKMVar::sm_nMSelDpMode = c.ReadMSelDpMode();
    // One selection filter for every drawing, or one per drawing.
    _CTvFilter::ckSetSelFilterSysHold(c.ReadSelFiltSysHold());
    _CKMVar::sm_nDDragJudgeLen = c.ReadDDragJudgeLen();
    _CKMVar::sm_nDimJudgeLen = c.ReadDimJudgeLen();
    _CKMVar::sm_nPrmCharSz = c.ReadPrmCharSize();
    c.ReadRPicFolder(_CKMVar::sm_uRPicSrchFlags, _CKMVar::sm_pathSrchRef0, _CKMVar::sm_pathSrchRef1,
                     _CKMVar::sm_pathSrchRef2, _CKMVar::sm_bEmbedRef);
    _CKMVar::sm_nMode_SelRestore = c.ReadModeSelRestore();
    _CKMVar::sm_nAngPrecision = CkProfileCustomize::ReadAngPrecision();
    _CKMVar::sm_nLenPrecision = CkProfileCustomize::ReadLenPrecision();
    _CKMVar::sm_nCalcPrecision = CkProfileCustomize::ReadCalcPrecision();
    // The three precisions are written straight back, so the profile explicitly holds the values
    // this run works with.
    CkProfileCustomize::WriteAngPrecision(_CKMVar::sm_nAngPrecision);
    CkProfileCustomize::WriteLenPrecision(_CKMVar::sm_nLenPrecision);
    CkProfileCustomize::WriteCalcPrecision(_CKMVar::sm_nCalcPrecision);
}

void CZilApp::fillQuickButtons() {
    for (size_t i = 0; i < m_qbtn.size(); ++i) {
        copyText(m_qbtn[i].label, kQuickButtons[i].label);
        copyText(m_qbtn[i].name, kQuickButtons[i].name);
        m_qbtn[i].colorIndex = kQuickButtons[i].color;
        m_qbtn[i].commandId = kQuickButtons[i].command;
    }
}

// Does nothing when no printer is stored. If the stored one cannot be selected, its name is
// erased, so the next start does not try it again.
void CZilApp::selectStoredPrinter() {
    CkAppProfile* profile = CkAppProfile::current();
    const QString name = profile->GetProfileString(u"PrinterDefault", u"PrinterName", u"");
    if (name.isEmpty()) return;
    const int paper = int(profile->GetProfileInt(u"PrinterDefault", u"PaperSize", 0));
    const int orient = int(profile->GetProfileInt(u"PrinterDefault", u"PaperOrient", 0));
    if (!tvprint::selectPrinter(name, paper, orient))
        profile->WriteProfileString(u"PrinterDefault", u"PrinterName", u"");
}

// Returning FALSE stops the start at any stage, and the steps depend on their order: the registry
// root precedes profile reading, the template precedes its menu and file type, and the frame
// precedes the shell command.
BOOL CZilApp::InitInstance() {
    // A file-size limit makes a write fail with EFBIG instead of killing the program.
    plat::ignoreFileSizeSignal();
    CkExWinApp::InitInstance();
    // 1. Character classes of the Japanese locale when the system has it. Numbers are the
    // program's: a point before the decimals, whatever locale the system has or guesses (the
    // C library's formatting and Qt's default locale alike).
    std::setlocale(LC_CTYPE, "ja_JP.UTF-8");
    std::setlocale(LC_NUMERIC, "C");
    QLocale numbers(QLocale::Japanese, QLocale::Japan);
    // Without this option the locale would write 12345.5 as 12,345.5.
    numbers.setNumberOptions(QLocale::OmitGroupSeparator);
    QLocale::setDefault(numbers);
    // 2, 5. The registry root of the profile.
    ckSetAndCheckRegistryProfile();
    if (m_strRegistryKey.isEmpty()) m_strRegistryKey = QStringLiteral("Vorne\\TvaneLT\\2013");
    // 6. The command line.
    if (!m_bArgumentsSet) {
        // Arguments supplied beforehand take precedence. In those from Qt the first entry is the
        // program itself, which would otherwise be parsed as a file name.
        m_arguments = QCoreApplication::arguments();
        if (!m_arguments.isEmpty()) m_arguments.removeFirst();
    }
    // Starts from a fresh object because the parser keeps a file name it already finds.
    m_cmdInfo = CZilCommandLineInfo();
    m_cmdInfo.ParseCommandLine(m_arguments);
    // Such a start neither listens nor hands over; it always goes on in its own process.
    const bool embedded = m_cmdInfo.m_bRunEmbedded || m_cmdInfo.m_bRunAutomated;
    // 7. A running instance takes this start's shell command.
    if (!embedded) {
        m_pLink = std::make_unique<CZilInstanceLink>();
        if (m_pLink->listen()) {
            m_pLink->setHandler([this](const QString& command) { onHandOver(command); });
        } else {
            m_pLink.reset();
            // Any reply except NoInstance ends this start, and m_bHandedOver tells that apart from
            // a failure. With NoInstance the program carries on without a link, so it receives no
            // commands from later starts and leaves the image backup files alone.
            if (CZilInstanceLink::send(m_cmdInfo.ckHandOverCommand()) != CZilInstanceLink::Reply::NoInstance) {
                m_bHandedOver = TRUE;
                return FALSE;
            }
        }
    }
    // 8. Leftover backup files of monochrome images, when no other instance runs.
    if (m_pLink) Zilimg_ClearImageBackupFiles();
    // 10. The per-run temporary folder and the settings library.
    if (!_oOnIlvakAppStart()) return FALSE;
    m_bTempStarted = TRUE;
    if (!Zilui_Init()) return FALSE;
    installPrintSetupGuiHandler();
    // 11. The text-entry history.
    muLoadStackTxt();
    m_bHistoryLoaded = TRUE;
    // 12. Line types and colours.
    CkProfilePenStyle::LoadLineTypeTable();
    {
        CkProfileColor colors;
        // Eight colours go to positions 255 to 262 of sm_rgbs, and the next line copies the same
        // range to sm_rgbRs so that both tables agree there.
        colors.ReadColor(CKUi::sm_rgbs.data() + 255, 8, CKUi::sm_rgbCxs.data(), 8, CKUi::sm_rgbExs.data(), 3);
        std::copy_n(CKUi::sm_rgbs.begin() + 255, 8, CKUi::sm_rgbRs.begin() + 255);
        colors.ReadPlotterColor(CKUi::sm_rgbsFix.data(), 8);
    }
    // 13. Customisation values.
    readCustomizeValues();
    // 14. The drawing environment and its stroke fonts.
    const QString style = Zilui_GetStylePath();
    if (!kZilLoadEnv(reinterpret_cast<const char16_t*>(style.utf16()), m_nBackground)) {
        _ZilMessageBox(3070, MB_OK | MB_ICONSTOP);
        return FALSE;
    }
    // 15, 16.
    rereadAfterEnvironment();
    readPointModeOptions();
    m_bSettingsRead = TRUE;
    // 17. The command-id table.
    if (ckLoadIdTable()) {
        m_custTbar.SetIdInfo(&m_idInfo);
        m_menuKey.SetIdInfo(&m_idInfo);
        m_dragMenu.SetIdInfo(&m_idInfo);
    } else if (_ZilMessageBox(3071, MB_YESNO | MB_ICONQUESTION) == IDYES) {
        return FALSE;
    }
    // 18-20.
    m_outsideCmd.ReadData();
    readApplicationOptions();
    fillQuickButtons();
    // 21. The printer.
    selectStoredPrinter();
    tvprint::installPrinterQuery();
    CMainFrame::ckInstallFileHooks();
    // 22.
    m_strHelpFile = Zilui_GetHelpFileName();
    // 24. The template: the menu with the 3D command when the modeller is installed.
    const QString modeller = ckGetSNPath();
    m_pDocTemplate.reset(NewMultiDocTemplate(modeller.isEmpty() ? kTemplatePlain : kTemplateWith3D));
    m_b3DExport = modeller.isEmpty() ? 0 : 1;
    if (!m_pDocTemplate) return FALSE;
    // 26. The key texts of the template's menu, from a key manager of its own.
    if (QMenu* menu = m_pDocTemplate->GetMenu()) {
        CZilMenuKeys keys(&m_menuKey, &m_outsideCmd);
        keys.ckCreateAccel();
        keys.ckSetMenuShortcuts(menu);
    }
    // 27. The remembered command parameters.
    m_bCmdParamStarted = 1;
    if (CkProfileCustomize().ReadCmdParam()) ckLoadCmdParamValue();
    // 29, 30. The main frame.
    if (embedded) m_lpszZilMainClassName = QStringLiteral("TV05LTMainClassOLE");
    CMainFrame* frame = ckCreateMainFrame();
    if (!frame) return FALSE;
    SetMainWnd(frame);
    // The application's key routing runs before the frame's own filter.
    ckInstallKeyFilter();
    // 31.
    frame->setAcceptDrops(true);
    RegisterShellFileTypes();
    setRegNewFile(m_pDocTemplate->GetFilterExt());
    // 32. Embedding or automation: hidden.
    if (embedded) {
        frame->InitialShowWindow(SW_HIDE);
        tvui::PostMessage(frame, WM_COMMAND, ID_FILE_AUTOSAVE_CHK, 0);
        // An embedded or automated start is complete here, before the splash box, the help path
        // check, the shell command and sysInitMacro.
        return TRUE;
    }
    // 33. Normal start.
    const auto shell = m_cmdInfo.m_nShellCommand;
    // Zero while a print or DDE start carries out its shell command, which also suppresses the
    // splash box. It is set to 1 for every normal start once the frame is shown.
    m_bInteractive = (shell == CZilCommandLineInfo::FilePrint || shell == CZilCommandLineInfo::FilePrintTo ||
                      shell == CZilCommandLineInfo::FileDDE)
                         ? 0
                         : 1;
    std::unique_ptr<QDialog> splash;
    if (m_bInteractive && shell != CZilCommandLineInfo::FileOpen) splash.reset(ckShowSplash());
    {
        plat::RegKey style;
        std::optional<QString> help;
        if (style.open(plat::RegRoot::CurrentUser, _ZilGetStyleRegPath()))
            help = style.queryString(QStringLiteral("HelpPath"));
        // A missing HelpPath value is taken as an incomplete installation and ends the start.
        if (!help) {
            plat::messageBox(QString::fromUtf16(kNotInstalled), MB_OK);
            // Deregistered before the delete, because the destructor deletes whatever main window
            // is still set and would free the frame twice.
            SetMainWnd(nullptr);
            delete frame;
            return FALSE;
        }
        // Replaces the name that step 22 took from Zilui_GetHelpFileName.
        m_strHelpFile = *help + QStringLiteral("/TvaneLT.chm");
    }
    if (!m_cmdInfo.m_strFileName.isEmpty()) m_cmdInfo.m_strFileName = longPathName(m_cmdInfo.m_strFileName);
    if (!processShellCommand()) {
        SetMainWnd(nullptr);
        delete frame;
        return FALSE;
    }
    // The document is already open by now; the main frame appears only when the splash time has
    // run out.
    ckWaitSplash(splash.get());
    splash.reset();
    frame->InitialShowWindow(m_cmdInfo.m_bShowSplash ? (SW_SHOW | 1) : SW_SHOW);
    EnsureFloatingToolbarVisible();
    tvui::PostMessage(frame, WM_COMMAND, ID_FILE_AUTOSAVE_CHK, 0);
    sysInitMacro();
    m_bInteractive = 1;
    // The previous version's settings are offered once, with the active drawing's database.
    if (CZilDoc* doc = frame->ckGetActiveDocument())
        m_bOldSettingConverted = Zilui_CheckOldVerSetting(doc->ckGetDBase()) ? 1 : 0;
    return TRUE;
}

// Printing uses the same command text as a hand-over, so both take one path through OnDDECommand.
// FALSE makes InitInstance delete the frame and give up. Commands that open nothing count as
// success.
BOOL CZilApp::processShellCommand() {
    switch (m_cmdInfo.m_nShellCommand) {
    case CZilCommandLineInfo::FileNew:
        OnFileNew();
        return TRUE;
    case CZilCommandLineInfo::FileOpen:
        return OpenDocumentFile(m_cmdInfo.m_strFileName) != nullptr;
    case CZilCommandLineInfo::FilePrint:
    case CZilCommandLineInfo::FilePrintTo:
        return OnDDECommand(m_cmdInfo.ckHandOverCommand());
    default:
        return TRUE;
    }
}

int CZilApp::ExitInstance() {
    // 1.
    sysTermMacro();
    // 2. Settings written back, unless the previous version's were taken over at this start,
    // or this start never read them (they would be overwritten with the built-in values).
    if (!m_bOldSettingConverted && m_bSettingsRead) {
        CkProfileCustomize c;
        c.WriteSysPmodeReg(_CKMVar::sm_bPmodeRegSw, _CKMVar::sm_iPmodeRegSize);
        c.WriteSysBlockSelMode(_CKMVar::sm_bBlockSelMode);
        // Without the command-id table nothing is written; a file that could not be written
        // is named to the user (the previous one stays as it was).
        const bool table = m_menuKey.GetIdInfo() != nullptr;
        // Read before Write, so that the report below depends on the state the toolbars had before
        // saving.
        const bool barsChanged = m_custTbar.GetChangeState() != 0;
        if (!m_custTbar.Write() && table && barsChanged) reportUnsavedSettings(u"ZilTInf.ini");
        if (!m_menuKey.Write() && table) reportUnsavedSettings(u"ZilMenuK.ini");
        if (m_bDragMenu && !m_dragMenu.Write() && table) reportUnsavedSettings(u"ZilDragM.ini");
    }
    // 3. The remembered command parameters, whether or not the settings were written.
    if (m_bCmdParamStarted) ckSaveCmdParamValue();
    // This flag, like the two cleared below, keeps a second call from repeating its stage.
    m_bCmdParamStarted = 0;
    // 4.
    if (m_bTempStarted) _oOnIlvakAppEnd();
    m_bTempStarted = FALSE;
    if (m_bHistoryLoaded && !muSaveStackTxt()) reportUnsavedSettings(u"StackTxt.ini");
    m_bHistoryLoaded = FALSE;
    m_pLink.reset();
    return CkExWinApp::ExitInstance();
}

void CZilApp::onHandOver(const QString& command) {
    CMainFrame* frame = ckGetMainFrame();
    // The link listens from step 7 on, but the frame exists only from step 30; a command arriving
    // in between is dropped.
    if (!frame) return;
    if (command.isEmpty()) {
        // Come forward: a hidden window also gets a new drawing.
        if (frame->isMinimized()) {
            frame->showNormal();
        } else if (!frame->isVisible()) {
            frame->show();
            tvui::PostMessage(frame, WM_COMMAND, ID_FILE_NEW, 0);
        } else {
            frame->show();
        }
        frame->raise();
        frame->activateWindow();
        return;
    }
    // Commands run only while no modal dialog is open.
    if (!frame->isEnabled() || QApplication::activeModalWidget()) return;
    // A same-user program announces its file-open hand-off file in the private folder.
    if (command == QString::fromUtf16(CMainFrame::kHandOffCommand)) {
        zilmsg::send(zilmsg::FileOpen{});
        return;
    }
    OnDDECommand(command);
}

BOOL CZilApp::SaveAllModified() {
    if (!m_pDocTemplate) return TRUE;
    for (CZilDoc* doc : m_pDocTemplate->GetDocuments()) {
        if (!doc->IsModified()) continue;
        // Yes cannot save yet (saving comes with the documents' files): the close stops.
        if (askToSave(doc->GetTitle()) != IDNO) return FALSE;
    }
    return TRUE;
}

void CZilApp::CloseAllDocuments(BOOL endSession) {
    // The template is null if the start ended before step 24.
    if (m_pDocTemplate) m_pDocTemplate->CloseAllDocuments();
    CkExWinApp::CloseAllDocuments(endSession);
}

BOOL CZilApp::OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) {
    // Asked for every visible action whenever the event loop goes idle: the table is built once.
    if (!m_bCmdMapBuilt) {
        // Both conditions look up the frame on each call instead of capturing it, since the table
        // outlives any one frame and may be built before there is one.
        const auto unlocked = [this] {
            CMainFrame* frame = ckGetMainFrame();
            return frame && !frame->ckIsCmdLocked();
        };
        const auto unlockedWithDoc = [this] {
            CMainFrame* frame = ckGetMainFrame();
            return frame && !frame->ckIsCmdLocked() && frame->ckGetActiveDocument();
        };
        // ID_FILE_OPEN has only an update entry in this table, so the table enables it but does
        // not run it.
        m_cmdMap.OnCommand(ID_FILE_NEW, [this] { OnFileNew(); })
            .OnUpdate(ID_FILE_NEW, [unlocked](CCmdUI* ui) { ui->Enable(unlocked()); })
            .OnUpdate(ID_FILE_OPEN, [unlocked](CCmdUI* ui) { ui->Enable(unlocked()); })
            .OnUpdate(ID_FILE_PRINT_SETUP, [unlocked](CCmdUI* ui) { ui->Enable(unlocked()); })
            .OnUpdate(ID_FILE_CLOSEALL, [unlockedWithDoc](CCmdUI* ui) { ui->Enable(unlockedWithDoc()); })
            .OnCommand(ID_FILE_CLOSEALL,
                       [this] {
                           if (SaveAllModified()) CloseAllDocuments(FALSE);
                       })
            .OnCommand(ID_FILE_PRINT_SETUP, [this] { OnFilePrintSetup(); });
        m_bCmdMapBuilt = TRUE;
    }
    // The first handler that returns TRUE ends the routing: the open commands, then this table,
    // then the base class.
    if (ckOnOpenCmdMsg(id, code, cmdUI)) return TRUE;
    if (m_cmdMap.Dispatch(id, code, cmdUI)) return TRUE;
    return CkExWinApp::OnCmdMsg(id, code, cmdUI);
}

int CZilApp::ckGetDocumentCount() { return ckGetDocCn(); }

BOOL CZilApp::ckIsCustomizing(CZilDocBase* doc) {
    (void)doc;
    CMainFrame* frame = ckGetMainFrame();
    return frame && frame->ckIsCustomizing();
}

void CZilApp::ckShowModifiedMark(CZilDocBase* doc, BOOL on) {
    if (auto* d = dynamic_cast<CZilDoc*>(doc)) d->ckShowModifiedMark(on);
}

// Returns FALSE when the window has to stay open. A document that is null, of another type or
// unknown to the template only loses this window, without a question.
BOOL CZilApp::ckCloseFrame(CZilDocBase* doc, CZilChildFrame* frame) {
    auto* d = dynamic_cast<CZilDoc*>(doc);
    if (!d || !m_pDocTemplate || !m_pDocTemplate->HasDocument(d)) {
        frame->DestroyWindow();
        return TRUE;
    }
    // While another view remains, the document lives on, so nothing is asked. With two views, the
    // first close just removes a window and the second one reaches the check for changes.
    if (d->ckGetViews().size() > 1) {
        frame->DestroyWindow();
        return TRUE;
    }
    if (d->IsModified()) {
        if (askToSave(d->GetTitle()) != IDNO) return FALSE; // saving comes with the documents' files
    }
    // The last view closes through the template, which ends the whole document; the frame is not
    // destroyed directly here.
    m_pDocTemplate->CloseDocument(d);
    return TRUE;
}

// ---- the splash box during start-up ----

namespace {

constexpr qint64 kSplashMs = 5000;
// The longest wait for an event before the clock is read again.
constexpr qint64 kSplashPollMs = 50;

// A steady clock only moves forward, so setting the system time cannot lengthen or shorten the
// splash.
qint64 steadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

// The caller owns the box. The start time stored here must come from the same clock that
// ckWaitSplash reads, because only the difference counts.
QDialog* CZilApp::ckShowSplash() {
    QDialog* box = CreateLogoDialog(nullptr);
    if (!box) return nullptr;
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = box->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        box->move(frame.topLeft());
    }
    box->show();
    box->raise();
    // Painted at once, because the start-up goes on without returning to the event loop.
    box->repaint();
    m_nSplashShown = m_splashClock ? m_splashClock() : steadyMs();
    return box;
}

void CZilApp::ckWaitSplash(QDialog* splash) {
    // A null box ends the loop before the first wait, and so does one deleted while events are
    // handled.
    const QPointer<QDialog> box(splash);
    while (box) {
        const qint64 elapsed = (m_splashClock ? m_splashClock() : steadyMs()) - m_nSplashShown;
        if (elapsed > kSplashMs) break;
        // A timer wakes the wait when the time is up, or sooner to read the clock again.
        QTimer wake;
        wake.setSingleShot(true);
        // The wait is the time left plus 1 ms, capped at 50: after 1000 ms it is 50, after 4980 ms
        // it is 21. The extra millisecond is needed because the loop ends only when more than 5000
        // ms have passed.
        wake.start(int(std::clamp<qint64>(kSplashMs + 1 - elapsed, 0, kSplashPollMs)));
        // This call blocks until some event arrives, so without the timer an idle program would
        // stay here.
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}
