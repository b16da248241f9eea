// The WM_USER messages that the libraries send to the main frame over the message bus: folders,
// the conversion hand-off to temporary native files, the SXF managed files, the option
// exchange, the pending redraw area, the file-open hand-off and the off-screen picture budget.

#include "cmd/app/main_frame.h"

#include "cmd/app/app.h"
#include "cmd/app/doc.h"
#include "cmd/app/view.h"
#include "cmd/ops/core/cmd_pack.h"
#include "cmd/ops/core/operate.h"
#include "db/core/base.h"
#include "db/geom/mvar.h"
#include "platform/ini.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "res/zil_res.h"
#include "ui/files/conv_front.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/win_msg.h"
#include "ui/settings/autosave_man.h"
#include "ui/settings/profile_customize.h"
#include "ui/settings/ui_paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QWidget>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr UINT kExitCmd = 57665;
constexpr UINT kAppendFileCmd = 1002;
constexpr UINT kSelectCmd = 1011, kDimEditBase = 2200;
constexpr int kPackEnabledQuery = 5;
constexpr int kSelCandidatePane = 11;
// The hand-off file is a few lines; a path longer than this is not a path.
constexpr qint64 kMaxHandOffBytes = 64 * 1024;
constexpr int kMaxHandOffPathChars = 4096;

const QString* pathArg(WPARAM w) { return reinterpret_cast<const QString*>(w); }
QString* answerArg(LPARAM l) { return reinterpret_cast<QString*>(l); }

CMainFrame* mainFrame() {
    CZilApp* app = ckGetZilApp();
    return app ? app->ckGetMainFrame() : nullptr;
}

// The canonical form of an existing folder, ending in '/'; empty when it does not exist.
QString canonicalFolder(const QString& folder) {
    const QFileInfo fi(folder);
    if (!fi.isDir()) return {};
    QString c = fi.canonicalFilePath();
    if (c.isEmpty()) return {};
    if (!c.endsWith(u'/')) c += u'/';
    return c;
}

// Whether the canonical path equals a folder of the list or lies below one.
bool withinFolders(const QString& canonical, const QStringList& folders, bool allowFolderItself) {
    if (canonical.isEmpty()) return false;
    const QString asFolder = canonical.endsWith(u'/') ? canonical : canonical + u'/';
    for (const QString& f : folders) {
        if (asFolder == f) {
            if (allowFolderItself) return true;
            continue;
        }
        if (canonical.startsWith(f)) return true;
    }
    return false;
}

// A conversion message: source in wParam, destination in lParam.
LRESULT convert(int (*converter)(const QString&, const QString&), WPARAM wParam, LPARAM lParam) {
    const QString* source = pathArg(wParam);
    const QString* destination = pathArg(WPARAM(lParam));
    if (!source || !destination) return 0;
    return converter(*source, *destination);
}

int sendConversion(UINT message, const QString& source, const QString& destination) {
    return int(plat::sendToMainFrame(
        {message, reinterpret_cast<WPARAM>(&source), reinterpret_cast<LPARAM>(&destination)}));
}

} // namespace

// ---- folders ----

LRESULT CMainFrame::DoGetBinPath(WPARAM, LPARAM lParam) {
    if (QString* out = answerArg(lParam)) *out = Zilui_GetBinPath();
    return 1;
}

LRESULT CMainFrame::DoGetEnvPath(WPARAM, LPARAM lParam) {
    if (QString* out = answerArg(lParam)) *out = Zilui_GetStylePath();
    return 1;
}

// ---- conversion ----

LRESULT CMainFrame::DoIsNeedCvt(WPARAM wParam, LPARAM) {
    const QString* path = pathArg(wParam);
    if (!path || path->size() <= 4) return 0;
    const QStringView ext = QStringView(*path).right(4);
    if (ext.compare(u".dxf", Qt::CaseInsensitive) == 0 || ext.compare(u".dwg", Qt::CaseInsensitive) == 0) return 1;
    if (ext.compare(u".pi3", Qt::CaseInsensitive) == 0) return CkProfileCustomize().ReadPI3OldSpec() == 1 ? 1 : 0;
    return 0;
}

LRESULT CMainFrame::DoGetCvtFromPiw(WPARAM wParam, LPARAM lParam) { return convert(ConvertFromPiw, wParam, lParam); }
LRESULT CMainFrame::DoGetCvtToPiw(WPARAM wParam, LPARAM lParam) { return convert(ConvertToPiw, wParam, lParam); }
LRESULT CMainFrame::DoGetCvSXF2Piw(WPARAM wParam, LPARAM lParam) { return convert(ConvSXF2Piw, wParam, lParam); }

QString CMainFrame::ckCvtKindWord(int kind, int needsConversion) {
    if (kind == 4) return QStringLiteral("Quorin");
    return needsConversion ? QStringLiteral("DXF") : QStringLiteral("SXF");
}

LRESULT CMainFrame::DoGetRefFnameL(WPARAM wParam, LPARAM lParam, int append) {
    QString* answer = answerArg(lParam);
    if (!answer) return 0;
    const QString* source = pathArg(wParam);
    if (!source || source->isEmpty() || !QFileInfo::exists(*source)) {
        answer->clear();
        return 1;
    }
    const QString path = *source;
    const int needs = int(plat::sendToMainFrame({zilmsg::kIsNeedCvt, wParam, 0}));
    const int kind = _ZilIsSupportedExtent(path);
    const bool quorin = kind == 4;
    if (!needs && kind != 3 && !quorin) {
        *answer = path;
        return 1;
    }

    CqnAutoSaveMan man;
    QString work;
    if (man.GetTmpFileName(work, path, 1, 1)) {
        // An earlier conversion newer than the source is read again.
        QFile f(work);
        if (f.open(QIODevice::ReadOnly)) *answer = work;
        else answer->clear();
        return 1;
    }
    if (work.isEmpty()) {
        // No working file could be made (the manager has said so).
        answer->clear();
        _CKMVar::sm_bDxfInterrupt = 1;
        return 1;
    }

    UINT message = zilmsg::kGetCvSXF2Piw;
    if (quorin) message = zilmsg::kGetCvtQuorin;
    else if (needs) message = zilmsg::kGetCvtToPiw;
    if (sendConversion(message, path, work)) {
        man.BackupFileName(path, work, (append && kind != 3 && !quorin) ? 3 : 1);
        *answer = work;
        return 1;
    }

    man.BackupFileName(path, work, 3);
    QFile::remove(work);
    answer->clear();
    _CKMVar::sm_bDxfInterrupt = 1;
    const QString text = ckCvtKindWord(kind, needs) + QString::fromUtf8("ファイルの変換に失敗しました。\n") +
                         QString::fromUtf8("ファイルが破損しているか、システムメモリが不足している可能性があります。\n") +
                         QString::fromUtf8("ファイルの確認又は、Windowsを再起動してから再実行してください。");
    plat::messageBox(text, MB_OK | MB_ICONERROR);
    return 1;
}

LRESULT CMainFrame::DoGetRefFnameS(WPARAM wParam, LPARAM lParam, int) {
    QString* answer = answerArg(lParam);
    if (!answer) return 0;
    const QString* source = pathArg(wParam);
    if (!source || source->isEmpty()) {
        answer->clear();
        return 1;
    }
    if (!plat::sendToMainFrame({zilmsg::kIsNeedCvt, wParam, 0})) {
        *answer = *source;
        return 1;
    }
    CqnAutoSaveMan man;
    QString work;
    man.GetTmpFileName(work, *source, 2, 0);
    *answer = work;
    return 1;
}

LRESULT CMainFrame::DoSetSXFFiles(WPARAM wParam, LPARAM) {
    const QString* path = pathArg(wParam);
    CMainFrame* frame = mainFrame();
    if (!path || path->isEmpty() || !frame) return 1;
    // The reader announces the raster folders it makes: files may be deleted inside them. A
    // file's own folder is not taken as ours.
    const QFileInfo fi(*path);
    if (fi.isDir()) frame->ckAddSxfWorkFolder(fi.absoluteFilePath());
    if (CZilDoc* doc = frame->ckGetActiveDocument()) doc->ckSetManageSXFFiles(*path);
    return 1;
}

// ---- SXF managed files ----

void CMainFrame::ckAddSxfWorkFolder(const QString& folder) {
    const QString c = canonicalFolder(folder);
    if (c.isEmpty() || c == QStringLiteral("/") || m_sxfWorkFolders.contains(c)) return;
    m_sxfWorkFolders.append(c);
}

BOOL CMainFrame::ckIsInSxfWorkFolder(const QString& path) const {
    const QFileInfo fi(path);
    return withinFolders(fi.canonicalFilePath(), m_sxfWorkFolders, false) ? TRUE : FALSE;
}

void CMainFrame::noteSxfReaderFolder() {
    // The SXF reader writes the figure files of "<file>.sfc" into "<file>.sfc.Files/", which
    // it makes itself; no name inside an SXF file can choose that folder.
    QString folder = CZlBase::sm_csSXF_Path;
    if (!folder.endsWith(QLatin1String(".Files/"))) return;
    const QString source = folder.chopped(int(qstrlen(".Files/")));
    if (_ZilIsSupportedExtent(source) != 3 || !QFileInfo(source).isFile()) return;
    ckAddSxfWorkFolder(folder);
}

void CMainFrame::ckSetManageSxfFiles(const QString& path) {
    if (path.isEmpty()) return;
    noteSxfReaderFolder();
    auto it = m_mapSxfFiles.find(path);
    if (it != m_mapSxfFiles.end()) ++it->count;
    else m_mapSxfFiles.insert(path, SxfManaged{1, 0});
}

void CMainFrame::ckSetSaveSxfRef(const QString& path) {
    auto it = m_mapSxfFiles.find(path);
    if (it != m_mapSxfFiles.end()) it->keep = 1;
}

void CMainFrame::ckDelManageSxfFiles(const QString& path) {
    if (path.isEmpty()) return;
    noteSxfReaderFolder();
    auto it = m_mapSxfFiles.find(path);
    if (it != m_mapSxfFiles.end() && --it->count <= 0) {
        if (!it->keep) {
            // Only a regular file inside a working folder of ours; the record goes either way.
            const QFileInfo fi(path);
            if (fi.isFile() && !fi.isSymLink() && ckIsInSxfWorkFolder(path)) QFile::remove(path);
            m_mapSxfFiles.erase(it);
        } else {
            it->count = 0;
        }
    }
    // The folder that holds the path goes when it is empty and a working folder or inside one.
    const QString folder = canonicalFolder(QFileInfo(path).absolutePath());
    if (folder.isEmpty() || !withinFolders(folder, m_sxfWorkFolders, true)) return;
    if (!QDir(folder).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) return;
    if (QDir().rmdir(folder)) m_sxfWorkFolders.removeAll(folder);
}

void CMainFrame::ckDeleteUnkeptSxfFiles() {
    for (auto it = m_mapSxfFiles.cbegin(); it != m_mapSxfFiles.cend(); ++it) {
        if (it->keep) continue;
        const QFileInfo fi(it.key());
        if (fi.isFile() && !fi.isSymLink() && ckIsInSxfWorkFolder(it.key())) QFile::remove(it.key());
    }
    m_mapSxfFiles.clear();
}

// ---- the frame's handlers ----

LRESULT CMainFrame::OnBusMessage(const plat::BusMessage& m) {
    const WPARAM w = m.wParam;
    const LPARAM l = m.lParam;
    switch (m.message) {
    case zilmsg::kTbarChg: return OnTbarChg(w, l);
    case zilmsg::kGetBinPath: return DoGetBinPath(w, l);
    case zilmsg::kGetEnvPath:
    case zilmsg::kGetEnvPath2: return DoGetEnvPath(w, l);
    case zilmsg::kIsNeedCvt: return DoIsNeedCvt(w, l);
    case zilmsg::kGetRefFnameL: return OnGetRefFnameL(w, l);
    case zilmsg::kGetRefFnameS: return OnGetRefFnameS(w, l);
    case zilmsg::kGetCvtFromPiw: return DoGetCvtFromPiw(w, l);
    case zilmsg::kGetCvtToPiw: return DoGetCvtToPiw(w, l);
    case zilmsg::kGetCvSXF2Piw: return DoGetCvSXF2Piw(w, l);
    case zilmsg::kSetSXFFiles: return DoSetSXFFiles(w, l);
    case zilmsg::kDispMsg: return OnDispMsg(w, l);
    case zilmsg::kDispCmd: return OnDispCmd(w, l);
    case zilmsg::kDispSCmd: return OnDispSCmd(w, l);
    case zilmsg::kDispScale: return OnDispScale(w, l);
    case zilmsg::kDispUnit: return OnDispUnit(w, l);
    case zilmsg::kDispXY: return OnDispXY(w, l);
    case zilmsg::kPrintSetupChx: return OnPrintSetupChxMsg(w, l);
    case zilmsg::kOpParam: return OnOpParam(w, l);
    case zilmsg::kMenuReDraw: return OnMenuReDraw(w, l);
    case zilmsg::kFileOpen: return OnFileOpenMsg(w, l);
    case zilmsg::kChkDocCount: return OnChkDocCount(w, l);
    case zilmsg::kLoadSymbMan: return OnLoadSymbMan(w, l);
    default: return 0; // 2016 among them: no converter for those files
    }
}

LRESULT CMainFrame::OnTbarChg(WPARAM wParam, LPARAM) {
    // The selection-candidate bar closes its list when it changes.
    if (auto* bar = reinterpret_cast<QWidget*>(wParam); bar && tvui::GetDlgCtrlID(bar) == kSelCandidatePane) {
        const QList<QWidget*> children = bar->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        if (!children.isEmpty()) children.first()->close();
    }
    s_pLastDoc = ckGetActiveDocument();
    return 1;
}

LRESULT CMainFrame::OnGetRefFnameL(WPARAM wParam, LPARAM lParam) {
    const CZilDoc* doc = ckGetActiveDocument();
    const CKOperate* op = doc ? doc->ckGetOperate() : nullptr;
    const int append = op && UINT(op->ckGetCmdID()) == kAppendFileCmd ? 1 : 0;
    return DoGetRefFnameL(wParam, lParam, append);
}

LRESULT CMainFrame::OnGetRefFnameS(WPARAM wParam, LPARAM lParam) { return DoGetRefFnameS(wParam, lParam, 0); }

// The status bar's panes come with the status bar; until then the texts are not shown.
LRESULT CMainFrame::OnDispMsg(WPARAM, LPARAM) { return 1; }
LRESULT CMainFrame::OnDispCmd(WPARAM, LPARAM) { return 1; }
LRESULT CMainFrame::OnDispSCmd(WPARAM, LPARAM) { return 1; }
LRESULT CMainFrame::OnDispScale(WPARAM, LPARAM) { return 1; }
LRESULT CMainFrame::OnDispUnit(WPARAM, LPARAM) { return 1; }
LRESULT CMainFrame::OnDispXY(WPARAM, LPARAM) { return 1; }
// The document's print layout is re-read once printing exists.
LRESULT CMainFrame::OnPrintSetupChxMsg(WPARAM, LPARAM) { return 1; }

LRESULT CMainFrame::OnOpParam(WPARAM, LPARAM lParam) {
    auto* pack = reinterpret_cast<CKCmdPack*>(lParam);
    if (!pack || !pack->m_pValues) return 1;
    const UINT id = UINT(pack->m_pValues->m_nCmdID);
    CZilDoc* doc = ckGetActiveDocument();
    if (pack->m_nMode == kPackEnabledQuery) {
        if (id == kExitCmd && !doc) {
            pack->m_nIndex = 1;
            return 1;
        }
        CKCmdUI ui(id);
        OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &ui);
        pack->m_nIndex = ui.m_nEnableState ? 1 : 0;
        return 1;
    }
    if (!doc) return 1;
    CKOperate* op = doc->ckGetOperate();
    const UINT opCmd = op ? UINT(op->ckGetCmdID()) : 0;
    if (op && (opCmd == id || (opCmd == kSelectCmd && id == kDimEditBase))) op->ckOnCmdParam(pack);
    else doc->ckCommandParam(id, pack);
    return 1;
}

LRESULT CMainFrame::OnMenuReDraw(WPARAM, LPARAM lParam) {
    const auto* r = reinterpret_cast<const RECT*>(lParam);
    if (!r) return 1;
    CRect given(r->left, r->top, r->right, r->bottom);
    given.NormalizeRect();
    if (m_rcPendingRedraw.IsRectEmpty()) {
        m_rcPendingRedraw = given;
    } else {
        m_rcPendingRedraw.left = std::min(m_rcPendingRedraw.left, given.left);
        m_rcPendingRedraw.top = std::min(m_rcPendingRedraw.top, given.top);
        m_rcPendingRedraw.right = std::max(m_rcPendingRedraw.right, given.right);
        m_rcPendingRedraw.bottom = std::max(m_rcPendingRedraw.bottom, given.bottom);
    }
    m_rcPendingRedraw.NormalizeRect();
    return 1;
}

QString CMainFrame::ckGetHandOffPath() {
    const QString folder = plat::privateTempDir();
    if (folder.isEmpty()) return {};
    return QDir(folder).filePath(QString::fromUtf16(kHandOffFile));
}

LRESULT CMainFrame::OnFileOpenMsg(WPARAM, LPARAM) {
    // Only the file in the user's own private folder is taken: a file in a shared folder
    // could be written by anyone.
    const QString file = ckGetHandOffPath();
    if (file.isEmpty()) return 1;
    const QByteArray native = QFile::encodeName(file);
    struct stat st {};
    if (::lstat(native.constData(), &st) != 0) return 1;
    const bool usable = S_ISREG(st.st_mode) && st.st_uid == ::getuid() && st.st_size <= kMaxHandOffBytes;
    QString target;
    if (usable) target = plat::iniReadString(file, QStringLiteral("Sheetpeek"), QStringLiteral("Open"), QStringLiteral("None"));
    ::unlink(native.constData());
    if (!usable || target.isEmpty() || target == QLatin1String("None") || target.size() > kMaxHandOffPathChars)
        return 1;
    if (isMinimized() || !isVisible()) showNormal();
    if (CZilApp* app = ckGetZilApp()) app->OpenDocumentFile(target);
    return 1;
}

LRESULT CMainFrame::OnChkDocCount(WPARAM, LPARAM) {
    CZilApp* app = ckGetZilApp();
    if (!app) return 0;
    const int count = app->ckGetDocCn();
    if (_CKMVar::sm_bFreeOffDrawBmp) {
        if (count <= kKeepOffDrawAtMost) _CKMVar::sm_bFreeOffDrawBmp = 0;
        return 0;
    }
    if (count <= kFreeOffDrawAbove) return 0;
    _CKMVar::sm_bFreeOffDrawBmp = 1;
    const CZilDoc* active = ckGetActiveDocument();
    for (int i = 0; i < count; ++i) {
        CZilDoc* doc = app->ckGetDocument(i);
        if (!doc || doc == active) continue;
        for (CZilViewBase* view : doc->ckGetViews()) app->ckFreeOfflineBMP(view);
    }
    return 0;
}

LRESULT CMainFrame::OnLoadSymbMan(WPARAM, LPARAM) { return 0; }
