/*
 * Creates, opens and appends drawings for the application, keeps the recent-file list and answers
 * shell commands and help requests. Menu commands come in through the dispatcher at the end; both
 * open routes check the password and then choose by extension: SYD files are appended into a new
 * drawing, DXF and DWG files may first go through the layout choice, and the rest go to the
 * document template. The layout step can leave a working parameter file in force, which its
 * callers must reset after their own open. The document active before an open is closed afterwards
 * if it is still empty, but a failed open leaves it alone. The recent list is read from the
 * profile on first use and written back after each change.
 */
#include "cmd/app/app.h"

#include "cmd/app/child_frame.h"
#include "cmd/app/cmd_ids.h"
#include "cmd/app/doc.h"
#include "cmd/app/doc_template.h"
#include "cmd/app/main_frame.h"
#include "cmd/app/menu_keys_res.h"
#include "cmd/app/view.h"
#include "cmd/ops/core/operate.h"
#include "cmd/ops/param/op_param_exe.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/dxf/bridge/sellan.h"
#include "db/dxf/params/conv_prms.h"
#include "db/geom/mvar.h"
#include "platform/file.h"
#include "res/zil_res.h"
#include "ui/files/dxf_sel_layout.h"
#include "ui/files/file_dialog.h"
#include "ui/files/pwd_check.h"
#include "ui/frame/cmd_actions.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/win_msg.h"
#include "ui/settings/app_profile.h"
#include "ui/settings/conv_settings.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>

namespace {

// Bounds the list in memory, the profile entries File1 to File8 and the menu items built from
// ID_FILE_MRU_FILE1 on.
constexpr int kRecentMax = 8;
constexpr int kSymbType = 27;
// OFN_FILEMUSTEXIST | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT.
constexpr unsigned long kOpenFlags = 0x1000 | 0x4 | 0x2;
const char16_t* const kRecentSection = u"Recent File List";
const char16_t* const kLayoutPrmName = u"__ZilTmp_PaperNamePrm__.pry";

// The filter index the last open dialog ended with, for the process.
int s_nOpenFilterIndex = 0;

// The first argument of "[verb(arg, ...)]", without its quotes.
QString firstArgument(const QString& args) {
    QString a = args.trimmed();
    // Inside quotes a comma belongs to the argument: "a,b.dxf", x gives a,b.dxf. An opening quote
    // that is never closed gives an empty string.
    if (a.startsWith(QLatin1Char('"'))) {
        const qsizetype end = a.indexOf(QLatin1Char('"'), 1);
        return end < 0 ? QString() : a.mid(1, end - 1);
    }
    const qsizetype comma = a.indexOf(QLatin1Char(','));
    return (comma < 0 ? a : a.left(comma)).trimmed();
}

// Takes what follows the last dot, so plan.v2.dxf gives DXF. A name without a dot gives an empty
// string, which the open routes treat like any other drawing file.
QString upperExt(const QString& path) { return QFileInfo(path).suffix().toUpper(); }

// Expects the upper-case form that upperExt returns; "dxf" would not match.
bool isDxfKind(const QString& ext) { return ext == u"DXF" || ext == u"DWG"; }

// The drawing window that shows the document's first view.
CZilChildFrame* childOf(CZilDoc* doc) {
    CZilView* view = doc ? doc->ckGetFirstView() : nullptr;
    // The result is null for no document, no view or a view whose direct parent is not a drawing
    // window. Callers then leave out the placing or closing.
    return view ? dynamic_cast<CZilChildFrame*>(view->parentWidget()) : nullptr;
}

// The show command a drawing window has now.
UINT showCmdOf(const QWidget* w) {
    if (!w) return 0;
    // Maximized is tested first because Qt can report a window as maximized and minimized at once;
    // such a window counts as maximized. The 0 above means there was no window to copy from.
    if (w->isMaximized()) return SW_SHOWMAXIMIZED;
    if (w->isMinimized()) return SW_SHOWMINIMIZED;
    return SW_SHOWNORMAL;
}

// The recent-file item text: "&n path".
QString recentText(int index, const QString& path) { return QStringLiteral("&%1 %2").arg(index + 1).arg(path); }

} // namespace

// ---- new drawings ----

void CZilApp::OnFileNew() {
    CMainFrame* frame = ckGetMainFrame();
    if (!frame || !m_pDocTemplate) return;
    // 1.
    const bool first = m_pDocTemplate->GetDocuments().empty();
    // Both this and the test for the first document must come before the creation, which changes
    // the document list and can change the active window. A later drawing copies the state of the
    // window active until now; the first one uses the stored state instead.
    UINT showCmd = showCmdOf(frame->MDIGetActive());
    // 2.
    CZilDoc* doc = m_pDocTemplate->OpenDocumentFile(frame, QString());
    if (!doc) return;
    // 3.
    if (first) showCmd = CZilChildFrame::ckStoredShowCmd();
    placeWindow(doc, 1, showCmd, 1);
}

// OnFileNew reports no result, so success is read from the number of documents. Without the
// comparison a failed creation would hand back the drawing that was active before.
CZilDoc* CZilApp::ckNewDocment() {
    CMainFrame* frame = ckGetMainFrame();
    if (!frame || !m_pDocTemplate) return nullptr;
    const size_t before = m_pDocTemplate->GetDocuments().size();
    OnFileNew();
    if (m_pDocTemplate->GetDocuments().size() == before) return nullptr;
    return frame->ckGetActiveDocument();
}

// ---- opening one file ----

void CZilApp::placeWindow(CZilDoc* doc, int place, UINT showCmd, int zoom) {
    CZilChildFrame* child = childOf(doc);
    if (!child) return;
    // The window is placed before the zoom command is sent, so the zoom works on the window as
    // placed. The two flags are independent: place 0 with zoom 1 keeps the window where it is.
    if (place) child->Replace(showCmd);
    if (zoom) tvui::SendMessage(child, WM_COMMAND, ID_ZOOM_ALL, 0);
}

void CZilApp::closeIfEmpty(CZilDoc* before) {
    // The caller took this pointer before the open, and the document may have been closed since.
    // The template's list is therefore asked before the pointer is used. A document without a
    // database counts as empty.
    if (!before || !m_pDocTemplate || !m_pDocTemplate->HasDocument(before)) return;
    CZlBase* base = before->ckGetDBase();
    if (base && !base->ckIsEmpty(1)) return;
    // Through the first view's window, which offers it to the view and then the document.
    if (CZilChildFrame* child = childOf(before)) tvui::SendMessage(child, WM_COMMAND, ID_DOC_CLOSE, 0);
}

CZilDoc* CZilApp::OpenDocumentFile(const QString& path) {
    CMainFrame* frame = ckGetMainFrame();
    if (!frame || !m_pDocTemplate || path.isEmpty()) return nullptr;
    // 1, 2.
    if (frame->ckIsCmdLocked()) return nullptr;
    // Runs before a document or window is created, so a refused password leaves the open drawings
    // as they are.
    if (!Zilui_CheckPassword(path)) return nullptr;
    // 3.
    CZilDoc* before = frame->ckGetActiveDocument();
    // 4.
    const QString ext = upperExt(path);
    CZilDoc* doc = nullptr;
    if (ext == u"SYD") {
        doc = ckDocmentAddOpen(path);
    } else if (isDxfKind(ext)) {
        CZilDoc* layoutDoc = nullptr;
        // Three outcomes: 0 stops the open; 1 with a document means the layouts are dealt with; 1
        // without a document means that the file is opened below in the ordinary way, with
        // whatever parameter file the call has set.
        if (!DoDxfOpenSelPaperSpaceLayout(path, layoutDoc)) {
            Zilui_SetConvTempFile(QString());
            return nullptr;
        }
        // The working parameter file of the layouts is not left in force for later opens.
        if (layoutDoc) {
            Zilui_SetConvTempFile(QString());
            // Layouts opened by the call were already placed, zoomed and added to the recent list
            // there, so the steps below are skipped.
            return layoutDoc;
        }
        // The parameter file set by the layout step must stay in force until this open returns;
        // only then is it reset.
        doc = m_pDocTemplate->OpenDocumentFile(frame, path);
        Zilui_SetConvTempFile(QString());
    } else {
        doc = m_pDocTemplate->OpenDocumentFile(frame, path);
    }
    // 5.
    int placeAndZoom = 0;
    if (doc) {
        // A view sized by its document gets neither a placement nor a zoom from here.
        placeAndZoom = doc->ckIsViewSizedByDoc() ? 0 : 1;
        doc->SetModifiedFlag_EndFileOpen();
        if (ext != u"SYD") AddToRecentFileList(path);
    }
    // 6.
    if (before) {
        // A failed open returns before closeIfEmpty, so an empty drawing that was active stays.
        // After a successful one the new window is only zoomed, because another drawing was
        // already open; the stored show state is applied only when there was none.
        if (!doc) return nullptr;
        closeIfEmpty(before);
    } else {
        if (!doc || !placeAndZoom) return doc;
        placeWindow(doc, 1, CZilChildFrame::ckStoredShowCmd(), 0);
    }
    // 7.
    if (placeAndZoom) placeWindow(doc, 0, 0, 1);
    return doc;
}

// ---- the open command ----

void CZilApp::OnFileOpen() { DoFileOpen(QString()); }

// Returns how many files were opened, 0 after a cancelled dialog. The first failure ends the loop
// but keeps what is already open: if the second of three files fails, the result is 1. Failures
// inside the loop use break, not return, so that the parameter file is still reset at the end.
int CZilApp::DoFileOpen(const QString& path) {
    CMainFrame* frame = ckGetMainFrame();
    if (!frame || !m_pDocTemplate) return 0;
    // 1.
    QStringList files;
    if (!path.isEmpty()) {
        files << path;
    } else {
        CKFileDialog dlg(1, u"*.tvg", QString(), kOpenFlags, _ZilGetFileType(0), frame);
        dlg.SetHelpID(int(_ZilGetCommandHelpID(ID_FILE_OPEN, 0)));
        dlg.SetPathType(0);
        dlg.SetMultiFile(1);
        dlg.SetFilterIndex(s_nOpenFilterIndex);
        const int answer = dlg.DoModal();
        // Stored before the answer is looked at, so the chosen filter is remembered after a cancel
        // too.
        s_nOpenFilterIndex = dlg.GetFilterIndex();
        if (answer != IDOK) return 0;
        files = dlg.GetMultiFile();
    }
    // 2.
    int opened = 0;
    for (const QString& file : files) {
        // Read again for each file, since the previous round may have changed the active drawing
        // or closed the earlier one.
        CZilDoc* before = frame->ckGetActiveDocument();
        // Every file passes the password check, symbol files included.
        if (!Zilui_CheckPassword(file)) break;
        const QString ext = upperExt(file);
        if (ext == u"SYD") {
            CZilDoc* doc = ckDocmentAddOpen(file);
            if (!doc) break;
            ++opened;
            if (before) closeIfEmpty(before);
            placeWindow(doc, before ? 0 : 1, CZilChildFrame::ckStoredShowCmd(), 1);
            continue;
        }
        if (isDxfKind(ext) && isLayoutChoice()) {
            CZilDoc* layoutDoc = nullptr;
            if (!DoDxfOpenSelPaperSpaceLayout(file, layoutDoc)) break;
            // With no document returned, control falls through to the ordinary open below, which
            // then uses the working parameter file.
            if (layoutDoc) {
                ++opened;
                // The returned document can be the one that was active already, when the file or
                // its layouts were open before; it must not be closed as the leftover empty
                // drawing.
                if (layoutDoc != before) closeIfEmpty(before);
                continue;
            }
        }
        CZilDoc* doc = m_pDocTemplate->OpenDocumentFile(frame, file);
        if (!doc) break;
        ++opened;
        doc->SetModifiedFlag_EndFileOpen();
        AddToRecentFileList(file);
        if (before) closeIfEmpty(before);
        placeWindow(doc, before ? 0 : 1, CZilChildFrame::ckStoredShowCmd(), 1);
    }
    // 3.
    Zilui_SetConvTempFile(QString());
    return opened;
}

// ---- paper-space layouts of DXF and DWG files ----

QString CZilApp::ckGetLayoutDocPath(const QString& path, const QString& layout) {
    // Only the last extension is split off: /d/plan.a.dwg with layout A1 becomes /d/plan.a_A1.dwg,
    // provided the name conversion leaves A1 unchanged. Open layouts are recognized by this path,
    // so it must come out the same each time.
    const QFileInfo fi(path);
    // The layout name is text of the file: it must not reach another folder.
    const QString name = fi.completeBaseName() + QLatin1Char('_') + CZilDoc::ckToFileNameChars(layout) +
                         QLatin1Char('.') + fi.suffix();
    return fi.path() + QLatin1Char('/') + name;
}

QString CZilApp::ckGetLayoutPrmPath(const QString& dxfParamPath) {
    // One fixed name beside the regular parameter file. It is overwritten for each layout, and the
    // user's own parameter file is not changed.
    return QFileInfo(dxfParamPath).path() + QLatin1Char('/') + QString::fromUtf16(kLayoutPrmName);
}

int CZilApp::isLayoutChoice() {
    CZlDxfConvPrms prms;
    // Loaded on each call, so a changed setting counts from the next file on. The condition must
    // match the one in DoDxfOpenSelPaperSpaceLayout.
    prms.ckLoadParamFile(Zilui_GetDxfParamPath());
    return prms.m_in.m_nInDataSpace == 1 && prms.m_in.m_nInAnotPropSw == 2 ? 1 : 0;
}

namespace {

// Saves the parameters into the working parameter file; 0 when it cannot be written.
int saveLayoutPrms(CZlDxfConvPrms& prms, const QString& path) {
    try {
        // A file exception and a zero result both become 0, so callers have a single failure to
        // test.
        return prms.ckSaveParamFile(path) ? 1 : 0;
    } catch (const plat::CFileException&) {
        return 0;
    }
}

} // namespace

int CZilApp::DoDxfOpenSelPaperSpaceLayout(const QString& path, CZilDoc*& result) {
    // Cleared first, because callers tell "layouts dealt with" from "open it the ordinary way" by
    // this pointer alone when the return value is 1. After several layouts it holds the last one
    // opened.
    result = nullptr;
    // 1.
    if (!isDxfKind(upperExt(path))) return 1;
    CMainFrame* frame = ckGetMainFrame();
    if (!frame || !m_pDocTemplate) return 0;
    // 2.
    const QString prmPath = Zilui_GetDxfParamPath();
    CZlDxfConvPrms prms;
    prms.ckLoadParamFile(prmPath);
    if (prms.m_in.m_nInDataSpace != 1 || prms.m_in.m_nInAnotPropSw != 2) return 1;
    // 3.
    QStringList names;
    ckGetDxfFile_LayoutNameList(path, names);
    // Taken before the dialog replaces the list with the selection. It describes the file, not the
    // choice: one layout picked out of three still gets a path of its own, while the only layout
    // of a file keeps the file's path.
    const bool single = names.size() == 1;
    if (names.size() > 1) {
        CDlgDxfSelLayout dlg(frame);
        dlg.m_aLayoutNames = names;
        // A cancelled dialog leaves the list empty, just as a file without layouts does, and both
        // go on to step 6.
        names = dlg.DoModal() == IDOK ? dlg.m_aLayoutNames : QStringList();
    }
    // 4, 5.
    CZilDoc* same = ckGetSamePathDoc(path);
    const QString workPrm = ckGetLayoutPrmPath(prmPath);
    // 6.
    if (names.isEmpty()) {
        // A file already open under its own path answers with that document; otherwise the
        // parameters are put in force unchanged and the caller does the opening.
        if (same) {
            result = same;
            return 1;
        }
        if (!saveLayoutPrms(prms, workPrm)) return 0;
        Zilui_SetConvTempFile(workPrm);
        return 1;
    }
    // 7.
    const QFileInfo fi(path);
    // A temporary path for a document already open under the source path, for example
    // /d/plan_Model.dxf for /d/plan.dwg.
    const QString modelPath = fi.path() + QLatin1Char('/') + fi.completeBaseName() + QStringLiteral("_Model.dxf");
    // A layout already open is skipped; when every layout was, the last of them answers, so
    // the file is not opened again under its own name with the last layout's parameters.
    CZilDoc* skipped = nullptr;
    for (const QString& name : names) {
        const QString docPath = single ? path : ckGetLayoutDocPath(path, name);
        if (CZilDoc* open = ckGetSamePathDoc(docPath)) {
            skipped = open;
            continue;
        }
        // The order matters: the layout name goes into the parameters, these are saved, and the
        // file is put in force before the open. The same file is reused, so each layout must be
        // fully opened before the next name is written.
        prms.m_in.m_strInPaperSpaceName = name;
        if (!saveLayoutPrms(prms, workPrm)) return 0;
        Zilui_SetConvTempFile(workPrm);
        if (same) {
            // The document already open gives up its path and its file lock while the same source
            // file is opened a second time.
            same->SetPathName(modelPath);
            same->ckShareReleaseFile();
        }
        // Opens the source file, not docPath, which is just the name the document receives
        // afterwards. That name lets a later call find the layout as already open.
        CZilDoc* doc = m_pDocTemplate->OpenDocumentFile(frame, path);
        // The document open before gets its path and lock back whether or not this one opened.
        if (same) {
            same->SetPathName(path);
            same->ckShareLockFile();
        }
        if (!doc) return 0;
        result = doc;
        doc->SetModifiedFlag_EndFileOpen();
        doc->SetPathName(docPath);
        placeWindow(doc, 1, CZilChildFrame::ckStoredShowCmd(), 1);
    }
    if (!result) result = skipped;
    else AddToRecentFileList(path);
    // 8.
    return 1;
}

// ---- appending into a new drawing ----

int CZilApp::ckAppendFile(CZlBase* base, const QString& path) {
    if (!base || path.isEmpty()) return 0;
    const tagDVT2D origin{0.0, 0.0};
    const WORD layer = WORD(base->ckGetCZlPicInfo()->ckGetDefLayer());
    // Old-version files have their own reader.
    const QString ext = upperExt(path);
    // The extension only selects the reader. Both calls pass the same origin, default layer and
    // other arguments, so a change to one belongs in the other as well.
    const bool oldVersion = ext == u"PI3" || ext == u"SY3" || ext == u"PR3";
    return oldVersion ? base->ckAppendOldV(path, origin, 1.0, 0.0, 1.0, 0.0, 0.0, 0, 0, 0, 0, layer, 0, nullptr, 0, 1)
                      : base->ckAppend(path, origin, 1.0, 0.0, 1.0, 0.0, 0.0, 0, 0, 0, 0, layer, 0, nullptr, 0, 1);
}

// With matches at indexes 1 and 3, found holds 3, 1. Removing 3 leaves index 1 valid, and only the
// removal of 1 carries the final flag. The region is then recalculated once, and 2 is returned.
// Only the group's direct entries are looked at.
int CZilApp::ckDeleteSymbEnts(CZlEntGrp* grp) {
    if (!grp) return 0;
    std::vector<int> found;
    for (int i = grp->ckGetEntCn() - 1; i >= 0; --i) {
        CZlEnt* ent = grp->ckGetEntAt(i);
        if (ent && ent->ckType() == kSymbType) found.push_back(i);
    }
    // From the end, so the indexes still to go stay valid; the last removal rebuilds the
    // group's counts and extents.
    for (size_t k = 0; k < found.size(); ++k) grp->_ckRemove(found[k], 1, k + 1 == found.size() ? 1 : 0);
    if (!found.empty()) grp->ckCalReg2D(0, nullptr);
    return int(found.size());
}

// Null means that no new drawing could be made. Once there is one it is returned even if nothing
// could be appended, so a non-null result does not prove that the file was read.
CZilDoc* CZilApp::ckDocmentAddOpen(const QString& path) {
    CMainFrame* frame = ckGetMainFrame();
    if (!frame || !m_pDocTemplate) return nullptr;
    // 1.
    const size_t count = m_pDocTemplate->GetDocuments().size();
    OnFileNew();
    CZilDoc* doc = m_pDocTemplate->GetDocuments().size() > count ? frame->ckGetActiveDocument() : nullptr;
    if (!doc) doc = ckNewDocment();
    if (!doc) return nullptr;
    // 2.
    CZlBase* base = doc->ckGetDBase();
    if (!base) return doc;
    // 3.
    const QString ext = upperExt(path);
    if (ext == u"PI3") {
        int env = 3, init = 1, layers = 1;
        // The header is loaded into the new document before the contents are appended. If that
        // fails, the new drawing is returned as it is, without the refresh steps or the zoom.
        if (!doc->ckGetLoadHeaderFlg(path, &env, &init, &layers)) return doc;
        // Layer status, filter, common style and the default tool are refreshed only after an
        // append with a positive result.
        if (ckAppendFile(base, path) > 0) {
            if (CZlEntGrp* root = base->thisEntGrpRoot()) root->ckReSetLayerStatus();
            tvui::SendMessage(frame, WM_COMMAND, ID_FILTER_REFRESH, 0);
            doc->ckOnDefComStyleChx(2);
            base->ckSetFilterDisp();
            doc->ckCmdToolDefault();
        }
    } else {
        const bool symbolFile = ext == u"SYD" || ext == u"SYW";
        // This flag is static and so shared by all conversions. It is set just for this append and
        // put back to 0 right after, or later reads would run with it as well.
        _CKMVar::sm_bNotConvSymb2Block = symbolFile ? 1 : 0;
        ckAppendFile(base, path);
        _CKMVar::sm_bNotConvSymb2Block = 0;
        // 4.
        if (symbolFile) ckDeleteSymbEnts(base->thisEntGrpRoot());
    }
    // 5.
    tvui::SendMessage(frame, WM_COMMAND, ID_ZOOM_ALL, 0);
    return doc;
}

// ---- recent files ----

void CZilApp::loadRecentFiles() {
    if (m_bRecentLoaded) return;
    m_bRecentLoaded = TRUE;
    m_recentFiles.clear();
    CkAppProfile* profile = CkAppProfile::current();
    for (int i = 0; i < kRecentMax; ++i) {
        const QString entry = QStringLiteral("File%1").arg(i + 1);
        const QString path = profile->GetProfileString(kRecentSection, entry);
        // Empty and repeated entries are dropped and the rest move up: a, empty, a, b loads as a,
        // b.
        if (!path.isEmpty() && !m_recentFiles.contains(path)) m_recentFiles << path;
    }
}

void CZilApp::saveRecentFiles() {
    CkAppProfile* profile = CkAppProfile::current();
    for (int i = 0; i < kRecentMax; ++i) {
        const QString entry = QStringLiteral("File%1").arg(i + 1);
        // All eight entries are written each time. Those past the end of the list get a null
        // string, so paths from a longer list do not come back at the next load.
        if (i < m_recentFiles.size()) profile->WriteProfileString(kRecentSection, entry, m_recentFiles[i]);
        else profile->WriteProfileString(kRecentSection, entry, QStringView());
    }
}

const QStringList& CZilApp::ckGetRecentFiles() {
    loadRecentFiles();
    // A reference to the live list: later additions and removals show through it.
    return m_recentFiles;
}

void CZilApp::AddToRecentFileList(const QString& path) {
    if (path.isEmpty()) return;
    loadRecentFiles();
    // Made absolute so that a relative and a full path to one file share an entry. Removing and
    // then prepending moves a known file to the front; a ninth file pushes out the last.
    const QString full = QFileInfo(path).absoluteFilePath();
    m_recentFiles.removeAll(full);
    m_recentFiles.prepend(full);
    while (m_recentFiles.size() > kRecentMax) m_recentFiles.removeLast();
    saveRecentFiles();
}

int CZilApp::ckRemoveRecentFile(const QString& path) {
    loadRecentFiles();
    // Matches the exact stored text, so the path must be given in the absolute form the list
    // holds.
    const qsizetype i = m_recentFiles.indexOf(path);
    if (i < 0) return 0;
    m_recentFiles.removeAt(i);
    saveRecentFiles();
    return 1;
}

BOOL CZilApp::OnOpenRecentFile(UINT id) {
    loadRecentFiles();
    const int index = int(id) - int(ID_FILE_MRU_FILE1);
    if (index < 0 || index >= m_recentFiles.size()) return TRUE;
    // A copy, not a reference, because a successful open reorders the list while the path is still
    // needed.
    const QString path = m_recentFiles[index];
    // Tested before and after the open: a cancelled or failed open keeps the entry, and only a
    // file that is no longer there brings the message and the removal.
    if (QFileInfo::exists(path)) {
        OpenDocumentFile(path);
        // Kept on success and on a failure while the file is still there.
        if (QFileInfo::exists(path)) return TRUE;
    }
    _ZilMessageBoxEx(3034, MB_OK | MB_ICONEXCLAMATION, qUtf16Printable(path));
    ckRemoveRecentFile(path);
    return TRUE;
}

void CZilApp::ckOnUpdateRecentFileMenu(CCmdUI* cmdUI) {
    if (!cmdUI) return;
    // The whole list is rebuilt during the update of its first item; for the other items only the
    // enabling at the end is done.
    if (cmdUI->m_nID == ID_FILE_MRU_FILE1 && cmdUI->m_pAction) {
        loadRecentFiles();
        // The first item holds the first file; the others follow it as items of their own.
        // Items are hidden rather than deleted: the menu's update pass may still hold them.
        QAction* first = cmdUI->m_pAction;
        first->setText(m_recentFiles.isEmpty() ? QStringLiteral("最近使ったファイル") : recentText(0, m_recentFiles[0]));
        // One action can sit in several menus, so each menu that holds it is brought up to date.
        for (QObject* owner : first->associatedObjects()) {
            auto* menu = qobject_cast<QMenu*>(owner);
            if (!menu) continue;
            QAction* prev = first;
            for (int i = 1; i < kRecentMax; ++i) {
                const int id = int(ID_FILE_MRU_FILE1) + i;
                // Read again in each round, since the insertion below changes the menu's actions.
                const QList<QAction*> actions = menu->actions();
                QAction* item = nullptr;
                for (QAction* a : actions)
                    if (tvui::GetDlgCtrlID(a) == id) item = a;
                if (!item && i < m_recentFiles.size()) {
                    // The entry's one action, shared by every menu that shows the list.
                    item = tvui::CmdAction(UINT(id));
                    if (!item) continue;
                    // Inserts right after the previous entry. When that is the menu's last action
                    // there is no successor, and the null pointer makes Qt append. Hidden entries
                    // also become prev, which keeps the numbers in order.
                    const qsizetype next = actions.indexOf(prev) + 1;
                    menu->insertAction(next < actions.size() ? actions[next] : nullptr, item);
                }
                if (!item) continue;
                item->setVisible(i < m_recentFiles.size());
                if (i < m_recentFiles.size()) item->setText(recentText(i, m_recentFiles[i]));
                prev = item;
            }
        }
    }
    CMainFrame* frame = ckGetMainFrame();
    const bool locked = !frame || frame->ckIsCmdLocked();
    cmdUI->Enable(!locked);
}

// ---- close all, shell commands, help ----

void CZilApp::OnFileCloseall() {
    // Nothing is closed unless SaveAllModified agrees.
    if (SaveAllModified()) CloseAllDocuments(FALSE);
}

BOOL CZilApp::OnDDECommand(const QString& command) {
    const QString text = command.trimmed();
    if (!text.startsWith(QLatin1Char('[')) || !text.endsWith(QLatin1Char(']'))) return FALSE;
    const qsizetype open = text.indexOf(QLatin1Char('('));
    const QString verb = (open < 0 ? text.mid(1, text.size() - 2) : text.mid(1, open - 1)).trimmed();
    // For [open("a(1).dxf")] the verb ends at the first opening bracket and the arguments at the
    // last closing one, so brackets in a file name survive.
    const QString args = open < 0 ? QString() : text.mid(open + 1, text.lastIndexOf(QLatin1Char(')')) - open - 1);
    if (verb == QLatin1String("open")) return OpenDocumentFile(firstArgument(args)) != nullptr;
    // The open verb has already returned, so it runs with the flag unchanged. The other verbs run
    // with it at 0, and the former value is put back afterwards rather than a fixed 1.
    const int interactive = m_bInteractive;
    m_bInteractive = 0;
    BOOL result = FALSE;
    if (verb == QLatin1String("new")) {
        OnFileNew();
        result = TRUE;
    } else if (verb == QLatin1String("print") || verb == QLatin1String("printto")) {
        const QString file = firstArgument(args);
        // The search starts behind the file name, so its own commas do not count: in "a,b.dxf","P"
        // the comma at index 9 is found, and P is the printer. A printto without a second argument
        // is handled as a plain print.
        const qsizetype comma = args.indexOf(QLatin1Char(','), args.indexOf(file) + file.size());
        const bool printTo = verb == QLatin1String("printto") && comma >= 0;
        result = ckShellPrint(file, printTo ? firstArgument(args.mid(comma + 1)) : QString());
    }
    m_bInteractive = interactive;
    return result;
}

DWORD CZilApp::ckMapHelpTopic(DWORD data, int attrDialog, UINT opCommand, int opMode) {
    // The order of the tests decides: in an attribute dialog all but two topics end here, before
    // the range and the operation are considered.
    if (attrDialog && data != 0x26591 && data != 0x26592) return 0x107D1;
    if (data >= 0x10B54 && data <= 0x10BB7) return 0x2660F;
    if (data == 0x21A0C || data == 0x2012D) {
        if (!opCommand) return data;
        UINT cmd = opCommand;
        if (cmd == ID_MPARAM_EXEC && opMode) cmd = opMode == 2 ? ID_MPARAM_PUT_SYM : ID_MPARAM_PUT_PIC;
        // The topic is the command number plus 0x10000. For the parametric execution with a
        // non-zero mode, the placement command replaces it first: mode 2 gives the symbol one,
        // other modes the picture one.
        return 0x10000 + cmd;
    }
    if (data == 0x104A0) return 0x1049E;
    if (data == 0x21770) return 0x1E140;
    return data;
}

void CZilApp::WinHelpInternal(DWORD data, UINT command) {
    CMainFrame* frame = ckGetMainFrame();
    if (!frame) return;
    // Stays 0 without a document or an operation, and the mapping then leaves operation-dependent
    // topics as they were passed.
    UINT opCommand = 0;
    int opMode = 0;
    if (CZilDoc* doc = frame->ckGetActiveDocument()) {
        if (CKOperate* op = doc->ckGetOperate()) opCommand = UINT(op->ckGetCmdID());
        // The parametric execution in a placement's parameter document: the placement's topic.
        if (auto* exe = dynamic_cast<CKOpParamExe*>(doc->ckGetOperate())) opMode = exe->m_nChildMode;
    }
    frame->HtmlHelpW(ckMapHelpTopic(data, m_bAttrDialog, opCommand, opMode), command);
}

// TRUE means the message was dealt with here, FALSE leaves it to the caller. Only recent-file
// items are updated here; open and close all are just executed.
BOOL CZilApp::ckOnOpenCmdMsg(UINT id, int code, CCmdUI* cmdUI) {
    const bool recent = id >= ID_FILE_MRU_FILE1 && id <= ID_FILE_MRU_LAST;
    if (code == CN_UPDATE_COMMAND_UI) {
        if (!recent) return FALSE;
        ckOnUpdateRecentFileMenu(cmdUI);
        return TRUE;
    }
    if (code != CN_COMMAND || !(recent || id == ID_FILE_OPEN || id == ID_FILE_CLOSEALL)) return FALSE;
    // A command message that carries a CCmdUI is only answered as handled; nothing is run.
    if (cmdUI) return TRUE;
    if (recent) OnOpenRecentFile(id);
    else if (id == ID_FILE_OPEN) OnFileOpen();
    else OnFileCloseall();
    return TRUE;
}
