// The WM_USER messages that the libraries send to the main frame over the message bus: folders,
// the conversion hand-off to temporary native files, the SXF managed files, the option
// exchange, the pending redraw area, the file-open hand-off and the off-screen picture budget.

#include "cmd/app/main_frame.h"
#include "cmd/app/status_bar.h"
#include "cmd/app/tool_bars.h"

#include "cmd/app/app.h"
#include "cmd/app/cmd_ids.h"
#include "cmd/app/doc.h"
#include "cmd/app/view.h"
#include "cmd/ops/core/cmd_pack.h"
#include "cmd/ops/core/operate.h"
#include "db/core/base.h"
#include "db/core/file_hooks.h"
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

// The pack mode by which a sender asks whether a command is enabled; OnOpParam answers it in
// m_nIndex.
constexpr int kPackEnabledQuery = 5;
// The hand-off file is a few lines; a path longer than this is not a path.
constexpr qint64 kMaxHandOffBytes = 64 * 1024;
constexpr int kMaxHandOffPathChars = 4096;

CMainFrame* mainFrameMainFrameUser() {
    CZilApp* app = ckGetZilApp();
    return app ? app->ckGetMainFrame() : nullptr;
}

// The canonical form of an existing folder, ending in '/'; empty when it does not exist.
QString canonicalFolder(const QString& folder) {
    const QFileInfo fi(folder);
    if (!fi.isDir()) return {};
    QString c = fi.canonicalFilePath();
    if (c.isEmpty()) return {};
    // The closing '/' makes the prefix test in withinFolders stop at a folder border: "/w/a/" is
    // no prefix of "/w/ab/x.png", whereas "/w/a" would be.
    if (!c.endsWith(u'/')) c += u'/';
    return c;
}

// Whether the canonical path equals a folder of the list or lies below one.
bool withinFolders(const QString& canonical, const QStringList& folders, bool allowFolderItself) {
    if (canonical.isEmpty()) return false;
    // Folders in the list end in '/', so the path gets one as well for the equality test; "/w/a"
    // then equals the entry "/w/a/".
    const QString asFolder = canonical.endsWith(u'/') ? canonical : canonical + u'/';
    for (const QString& f : folders) {
        if (asFolder == f) {
            if (allowFolderItself) return true;
            // The search goes on, because the folder may still lie below another entry: with
            // "/w/a/" and "/w/" in the list, "/w/a/" is refused by the first and accepted by the
            // second.
            continue;
        }
        if (canonical.startsWith(f)) return true;
    }
    return false;
}

// Sends one of the conversion messages.
template <class Conversion> int sendConversion(const QString& source, const QString& destination) {
    return int(zilmsg::send(Conversion{source, destination}));
}

// The handler's result for the message's payload; `none` for a message without one.
template <class P, class Handler>
LRESULT withPayload(const plat::BusMessage& m, LRESULT none, Handler&& handler) {
    // A missing payload is answered here, so the handlers can take a reference and need no null
    // test of their own.
    P* p = zilmsg::payload<P>(m);
    return p ? handler(*p) : none;
}

} // namespace

// ---- folders ----

LRESULT CMainFrame::DoGetBinPath(zilmsg::GetBinPath& msg) {
    msg.folder = Zilui_GetBinPath();
    return 1;
}

LRESULT CMainFrame::DoGetEnvPath(QString& folder) {
    folder = Zilui_GetStylePath();
    return 1;
}

// ---- conversion ----

LRESULT CMainFrame::DoIsNeedCvt(const QString& path) {
    // The name needs at least one character before the extension: ".dxf" alone has 4 and is
    // refused, "a.dxf" has 5 and goes on.
    if (path.size() <= 4) return 0;
    const QStringView ext = QStringView(path).right(4);
    if (ext.compare(u".dxf", Qt::CaseInsensitive) == 0 || ext.compare(u".dwg", Qt::CaseInsensitive) == 0) return 1;
    // A .pi3 file counts as needing conversion only while the profile setting reads 1, so the
    // answer for the same file can change with the settings.
    if (ext.compare(u".pi3", Qt::CaseInsensitive) == 0) return CkProfileCustomize().ReadPI3OldSpec() == 1 ? 1 : 0;
    return 0;
}

LRESULT CMainFrame::DoGetCvtFromPiw(const zilmsg::GetCvtFromPiw& msg) {
    return ConvertFromPiw(msg.source, msg.destination);
}
LRESULT CMainFrame::DoGetCvtToPiw(const zilmsg::GetCvtToPiw& msg) {
    return ConvertToPiw(msg.source, msg.destination);
}
LRESULT CMainFrame::DoGetCvSXF2Piw(const zilmsg::GetCvSXF2Piw& msg) {
    return ConvSXF2Piw(msg.source, msg.destination);
}

QString CMainFrame::ckCvtKindWord(int kind, int needsConversion) {
    // Kind 4 is tested first, in the same order in which DoGetRefFnameL picks the converter, so
    // the word in the error text fits the conversion that was tried.
    if (kind == 4) return QStringLiteral("Quorin");
    return needsConversion ? QStringLiteral("DXF") : QStringLiteral("SXF");
}

namespace {

// The file the database reads for a name: the frame's answer (it converts foreign and
// old-version files into a working copy first).
QString resolveReadNameByFrame(const QString& path) {
    zilmsg::GetRefFnameL msg{path, {}};
    // A zero result means that nobody handled the message, and the conversion is then done
    // directly, with append 0. The handler returns 1 even when a conversion fails, so a failure is
    // not tried a second time here.
    if (!zilmsg::send(msg)) CMainFrame::DoGetRefFnameL(msg, 0);
    return msg.answer;
}

} // namespace

void CMainFrame::ckInstallFileHooks() {
    // Both hooks are static functions, so the database can call them without holding a frame
    // pointer.
    kSetReadNameResolver(&resolveReadNameByFrame);
    kSetConvertToPiw(&ConvertToPiw);
}

LRESULT CMainFrame::DoGetRefFnameL(zilmsg::GetRefFnameL& msg, int append) {
    QString* answer = &msg.answer;
    // An empty answer is how the caller learns of a failure; the return value is 1 on every path
    // of this function and just says that the message was handled.
    if (msg.path.isEmpty() || !QFileInfo::exists(msg.path)) {
        answer->clear();
        return 1;
    }
    const QString path = msg.path;
    const int needs = int(zilmsg::send(zilmsg::IsNeedCvt{path}));
    const int kind = _ZilIsSupportedExtent(path);
    const bool quorin = kind == 4;
    // Three cases need a working copy: a file that IsNeedCvt reports, kind 3 and kind 4. Any other
    // file is read in place under its own name.
    if (!needs && kind != 3 && !quorin) {
        *answer = path;
        return 1;
    }

    CqnAutoSaveMan man;
    QString work;
    // The call has three outcomes: true for an earlier conversion that can be reused, false with a
    // name for a conversion still to be made, and false with an empty name when no working file
    // could be had.
    if (man.GetTmpFileName(work, path, 1, 1)) {
        // An earlier conversion newer than the source is read again.
        QFile f(work);
        // The file is opened just to prove that it can be read; it closes again when f goes out of
        // scope.
        if (f.open(QIODevice::ReadOnly)) *answer = work;
        else answer->clear();
        return 1;
    }
    if (work.isEmpty()) {
        // No working file could be made (the manager has said so).
        answer->clear();
        // The flag goes up together with an empty answer here and after a failed conversion, but
        // not for a source file that is missing.
        _CKMVar::sm_bDxfInterrupt = 1;
        return 1;
    }

    int converted = 0;
    // The order matters, as the last branch takes whatever is left, which after the test above can
    // only be kind 3. OnBusMessage answers GetCvtQuorin with 0, so a kind 4 file that reaches this
    // frame's handler takes the failure path below.
    if (quorin)
        converted = sendConversion<zilmsg::GetCvtQuorin>(path, work);
    else if (needs)
        converted = sendConversion<zilmsg::GetCvtToPiw>(path, work);
    else
        converted = sendConversion<zilmsg::GetCvSXF2Piw>(path, work);
    if (converted) {
        // The number is 3 only for a converted file that is being added by ID_FILE_ADDREF: a .dxf
        // added that way gets 3, the same file opened otherwise gets 1, and files of kind 3 or 4
        // get 1 either way.
        man.BackupFileName(path, work, (append && kind != 3 && !quorin) ? 3 : 1);
        *answer = work;
        return 1;
    }

    man.BackupFileName(path, work, 3);
    // A failed conversion may have left a partial file under the working name, so it is removed
    // before the empty answer goes back.
    QFile::remove(work);
    answer->clear();
    _CKMVar::sm_bDxfInterrupt = 1;
    const QString text = ckCvtKindWord(kind, needs) + QString::fromUtf8("ファイルの変換に失敗しました。\n") +
                         QString::fromUtf8("ファイルが破損しているか、システムメモリが不足している可能性があります。\n") +
                         QString::fromUtf8("ファイルの確認又は、Windowsを再起動してから再実行してください。");
    plat::messageBox(text, MB_OK | MB_ICONERROR);
    return 1;
}

LRESULT CMainFrame::DoGetRefFnameS(zilmsg::GetRefFnameS& msg, int) {
    if (msg.path.isEmpty()) {
        msg.answer.clear();
        return 1;
    }
    // Only IsNeedCvt is asked here, not the kind, so an SXF file keeps its own name although
    // DoGetRefFnameL would read it from a working copy.
    if (!zilmsg::send(zilmsg::IsNeedCvt{msg.path})) {
        msg.answer = msg.path;
        return 1;
    }
    CqnAutoSaveMan man;
    QString work;
    // Nothing is converted; the manager is asked just for a name. Its result is not looked at, so
    // the answer is whatever it left in work, which stays empty if it sets nothing.
    man.GetTmpFileName(work, msg.path, 2, 0);
    msg.answer = work;
    return 1;
}

LRESULT CMainFrame::DoSetSXFFiles(const zilmsg::SetSXFFiles& msg) {
    const QString& path = msg.path;
    // The handler is static, so the frame comes from the application; without one there is nowhere
    // to keep the folder and the message counts as done.
    CMainFrame* frame = mainFrameMainFrameUser();
    if (path.isEmpty() || !frame) return 1;
    // The reader announces the raster folders it makes: files may be deleted inside them. A
    // file's own folder is not taken as ours.
    const QFileInfo fi(path);
    // The folder is remembered even when no document is active; the managed path itself then goes
    // unrecorded.
    if (fi.isDir()) frame->ckAddSxfWorkFolder(fi.absoluteFilePath());
    if (CZilDoc* doc = frame->ckGetActiveDocument()) doc->ckSetManageSXFFiles(path);
    return 1;
}

// ---- SXF managed files ----

void CMainFrame::ckAddSxfWorkFolder(const QString& folder) {
    const QString c = canonicalFolder(folder);
    // The root is refused because every absolute path lies below it, which would open the whole
    // disk to the deletions. A folder that does not exist comes back empty and is dropped too.
    if (c.isEmpty() || c == QStringLiteral("/") || m_sxfWorkFolders.contains(c)) return;
    m_sxfWorkFolders.append(c);
}

BOOL CMainFrame::ckIsInSxfWorkFolder(const QString& path) const {
    const QFileInfo fi(path);
    // The canonical path has its links resolved, so a path that leads out of a working folder
    // through a link does not count as inside. A file that does not exist has no canonical path
    // and gives FALSE.
    return withinFolders(fi.canonicalFilePath(), m_sxfWorkFolders, false) ? TRUE : FALSE;
}

void CMainFrame::noteSxfReaderFolder() {
    // The SXF reader writes the figure files of "<file>.sfc" into "<file>.sfc.Files/", which
    // it makes itself; no name inside an SXF file can choose that folder.
    QString folder = CZlBase::sm_csSXF_Path;
    // The folder is accepted by its shape: "/d/a.sfc.Files/" is cut to "/d/a.sfc", which must be
    // of kind 3 and exist as a file. Any other value of the path leaves the list as it is.
    if (!folder.endsWith(QLatin1String(".Files/"))) return;
    const QString source = folder.chopped(int(qstrlen(".Files/")));
    if (_ZilIsSupportedExtent(source) != 3 || !QFileInfo(source).isFile()) return;
    ckAddSxfWorkFolder(folder);
}

void CMainFrame::ckSetManageSxfFiles(const QString& path) {
    if (path.isEmpty()) return;
    // The reader's folder is noted on each call, since sm_csSXF_Path holds one folder at a time
    // and a later file replaces it.
    noteSxfReaderFolder();
    // One record per path counts its users: two calls with the same path give a count of 2, and it
    // takes two calls of ckDelManageSxfFiles to bring it to 0.
    auto it = m_mapSxfFiles.find(path);
    if (it != m_mapSxfFiles.end()) ++it->count;
    else m_mapSxfFiles.insert(path, SxfManaged{1, 0});
}

void CMainFrame::ckSetSaveSxfRef(const QString& path) {
    auto it = m_mapSxfFiles.find(path);
    // A path that is not recorded is ignored. Nothing here clears the mark again, so it lasts as
    // long as the record.
    if (it != m_mapSxfFiles.end()) it->keep = 1;
}

void CMainFrame::ckDelManageSxfFiles(const QString& path) {
    if (path.isEmpty()) return;
    // This has to come before the test below, because ckIsInSxfWorkFolder looks in the list that
    // it may extend.
    noteSxfReaderFolder();
    auto it = m_mapSxfFiles.find(path);
    // The count goes down before it is compared: with 2 users it becomes 1 and the file stays,
    // with 1 it becomes 0 and the file is dealt with.
    if (it != m_mapSxfFiles.end() && --it->count <= 0) {
        if (!it->keep) {
            // Only a regular file inside a working folder of ours; the record goes either way.
            const QFileInfo fi(path);
            // isFile follows links, so the link test is needed as well; otherwise a link to a
            // regular file would pass.
            if (fi.isFile() && !fi.isSymLink() && ckIsInSxfWorkFolder(path)) QFile::remove(path);
            m_mapSxfFiles.erase(it);
        } else {
            // A kept record stays at 0, so the mark is still there when the path is managed again
            // and the count goes back to 1.
            it->count = 0;
        }
    }
    // The folder that holds the path goes when it is empty and a working folder or inside one.
    const QString folder = canonicalFolder(QFileInfo(path).absolutePath());
    // This runs for a path without a record as well. The folder itself is allowed here, unlike in
    // ckIsInSxfWorkFolder, since removing the emptied working folder is the purpose.
    if (folder.isEmpty() || !withinFolders(folder, m_sxfWorkFolders, true)) return;
    // Hidden and system entries count as content, so a folder holding nothing but a dot file is
    // left alone.
    if (!QDir(folder).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) return;
    // The entry leaves the list only if the folder is really gone. Both names come from
    // canonicalFolder, so they compare equal as text.
    if (QDir().rmdir(folder)) m_sxfWorkFolders.removeAll(folder);
}

// User counts play no part here: each file without the keep mark goes if it passes the same tests
// as in ckDelManageSxfFiles. Folders are left on disk and in the list.
void CMainFrame::ckDeleteUnkeptSxfFiles() {
    for (auto it = m_mapSxfFiles.cbegin(); it != m_mapSxfFiles.cend(); ++it) {
        if (it->keep) continue;
        const QFileInfo fi(it.key());
        if (fi.isFile() && !fi.isSymLink() && ckIsInSxfWorkFolder(it.key())) QFile::remove(it.key());
    }
    // The records of kept files are dropped too, so their marks are lost while the files stay.
    m_mapSxfFiles.clear();
}

// ---- the frame's handlers ----

LRESULT CMainFrame::OnBusMessage(const plat::BusMessage& m) {
    using namespace zilmsg;
    // Answers without a payload are those of a null parameter before.
    switch (m.message) {
    case TbarChg::kMessage:
        return withPayload<TbarChg>(m, 1, [this](auto& p) { return OnTbarChg(p); });
    case GetBinPath::kMessage:
        return withPayload<GetBinPath>(m, 1, [](auto& p) { return DoGetBinPath(p); });
    case GetEnvPath::kMessage:
        return withPayload<GetEnvPath>(m, 1, [](auto& p) { return DoGetEnvPath(p.folder); });
    case GetEnvPath2::kMessage:
        // Both environment messages share one handler and get the same folder.
        return withPayload<GetEnvPath2>(m, 1, [](auto& p) { return DoGetEnvPath(p.folder); });
    case IsNeedCvt::kMessage:
        return withPayload<IsNeedCvt>(m, 0, [](auto& p) { return DoIsNeedCvt(p.path); });
    case GetRefFnameL::kMessage:
        return withPayload<GetRefFnameL>(m, 0, [this](auto& p) { return OnGetRefFnameL(p); });
    case GetRefFnameS::kMessage:
        return withPayload<GetRefFnameS>(m, 0, [this](auto& p) { return OnGetRefFnameS(p); });
    case GetCvtFromPiw::kMessage:
        return withPayload<GetCvtFromPiw>(m, 0, [](auto& p) { return DoGetCvtFromPiw(p); });
    case GetCvtToPiw::kMessage:
        return withPayload<GetCvtToPiw>(m, 0, [](auto& p) { return DoGetCvtToPiw(p); });
    case GetCvSXF2Piw::kMessage:
        return withPayload<GetCvSXF2Piw>(m, 0, [](auto& p) { return DoGetCvSXF2Piw(p); });
    case SetSXFFiles::kMessage:
        return withPayload<SetSXFFiles>(m, 1, [](auto& p) { return DoSetSXFFiles(p); });
    case DispMsg::kMessage:
        return withPayload<DispMsg>(m, 1, [this](auto& p) { return OnDispMsg(p); });
    case DispCmd::kMessage:
        return withPayload<DispCmd>(m, 1, [this](auto& p) { return OnDispCmd(p); });
    case DispSCmd::kMessage:
        return withPayload<DispSCmd>(m, 1, [this](auto& p) { return OnDispSCmd(p); });
    case DispScale::kMessage:
        return withPayload<DispScale>(m, 1, [this](auto& p) { return OnDispScale(p); });
    case DispUnit::kMessage:
        return withPayload<DispUnit>(m, 1, [this](auto& p) { return OnDispUnit(p); });
    case DispXY::kMessage:
        return withPayload<DispXY>(m, 1, [this](auto& p) { return OnDispXY(p); });
    case PrintSetupChx::kMessage:
        return withPayload<PrintSetupChx>(m, 1, [this](auto& p) { return OnPrintSetupChxMsg(p); });
    case OpParam::kMessage:
        return withPayload<OpParam>(m, 1, [this](auto& p) { return OnOpParam(p); });
    case MenuReDraw::kMessage:
        return withPayload<MenuReDraw>(m, 1, [this](auto& p) { return OnMenuReDraw(p); });
    case FileOpen::kMessage:
        // This message and the next two carry no payload that the frame reads, so they call their
        // handlers directly.
        return OnFileOpenMsg();
    case ChkDocCount::kMessage:
        return OnChkDocCount();
    case LoadSymbMan::kMessage:
        return OnLoadSymbMan();
    case FrameCommand::kMessage:
        return withPayload<FrameCommand>(m, 0, [this](auto& p) -> LRESULT {
            // Only this one id is passed on as a command; a sender cannot run other commands of
            // the frame by this message and gets 0 for them.
            if (p.id != FrameCommand::kDefStyleChanged) return 0;
            return OnFrameCmdMsg(p.id, CN_COMMAND, nullptr) ? 1 : 0;
        });
    default:
        return 0; // GetCvtQuorin among them: no converter for those files
    }
}

LRESULT CMainFrame::OnTbarChg(const zilmsg::TbarChg& msg) {
    // The selection-candidate bar closes its list when it changes.
    if (m_pZilTBars) m_pZilTBars->ckOnToolbarChanged(msg.bar);
    // The active document is noted even when there are no bars yet.
    s_pLastDoc = ckGetActiveDocument();
    return 1;
}

LRESULT CMainFrame::OnGetRefFnameL(zilmsg::GetRefFnameL& msg) {
    const CZilDoc* doc = ckGetActiveDocument();
    const CKOperate* op = doc ? doc->ckGetOperate() : nullptr;
    // The running operation decides, not the message: the value is 1 only while the active
    // document's operation is ID_FILE_ADDREF, and it affects just the number under which the
    // working copy is recorded.
    const int append = op && UINT(op->ckGetCmdID()) == ID_FILE_ADDREF ? 1 : 0;
    return DoGetRefFnameL(msg, append);
}

LRESULT CMainFrame::OnGetRefFnameS(zilmsg::GetRefFnameS& msg) {
    return DoGetRefFnameS(msg, 0);
}

// The status bar's texts (nothing before the bars exist).
namespace {
QStatusBar* barOf(const CMainFrame* frame) {
    const CZilToolBars* bars = frame->ckGetZilTBars();
    return bars ? bars->ckGetStatusBar() : nullptr;
}
} // namespace

LRESULT CMainFrame::OnDispMsg(const zilmsg::DispMsg& msg) {
    // Here the string id wins over the text. The two command messages below do the reverse and use
    // the id only when their text is empty.
    if (msg.stringId != 0)
        _ckDispMsgId(msg.stringId, barOf(this));
    else
        _ckDispMsg(msg.text, barOf(this));
    return 1;
}
LRESULT CMainFrame::OnDispCmd(const zilmsg::DispCmd& msg) {
    if (msg.text.isEmpty() && msg.stringId != 0)
        _ckDispCmdId(int(msg.stringId), -1, barOf(this));
    else
        _ckDispCmd(msg.text, QString(), barOf(this));
    return 1;
}
LRESULT CMainFrame::OnDispSCmd(const zilmsg::DispSCmd& msg) {
    // This message fills the second part of the command display and OnDispCmd the first; the part
    // not meant is passed as -1 or as an empty string.
    if (msg.text.isEmpty() && msg.stringId != 0)
        _ckDispCmdId(-1, int(msg.stringId), barOf(this));
    else
        _ckDispCmd(QString(), msg.text, barOf(this));
    return 1;
}
LRESULT CMainFrame::OnDispScale(const zilmsg::DispScale& msg) {
    // A null text is skipped, while an empty but non-null one is passed on, so a sender can still
    // set an empty text.
    if (!msg.text.isNull()) _ckDispScale(msg.text, barOf(this));
    return 1;
}
LRESULT CMainFrame::OnDispUnit(const zilmsg::DispUnit& msg) {
    _ckDispUnit(msg.lengthUnit, msg.angleUnit, barOf(this));
    return 1;
}
LRESULT CMainFrame::OnDispXY(const zilmsg::DispXY& msg) {
    _ckDispXY(msg.x, msg.y, nullptr, barOf(this));
    return 1;
}
// The document's print layout is re-read once printing exists.
LRESULT CMainFrame::OnPrintSetupChxMsg(const zilmsg::PrintSetupChx&) {
    return 1;
}

LRESULT CMainFrame::OnOpParam(zilmsg::OpParam& msg) {
    CKCmdPack* pack = msg.pack;
    // The command id is read from the values, so a pack without them cannot be assigned to a
    // command and is left untouched.
    if (!pack || !pack->m_pValues) return 1;
    const UINT id = UINT(pack->m_pValues->m_nCmdID);
    CZilDoc* doc = ckGetActiveDocument();
    if (pack->m_nMode == kPackEnabledQuery) {
        // Leaving the application counts as enabled when no document is open, without asking the
        // command handlers.
        if (id == ID_APP_EXIT && !doc) {
            pack->m_nIndex = 1;
            return 1;
        }
        CKCmdUI ui(id);
        // The query takes the same route as a menu update, so the answer agrees with what the menu
        // would show. It is read from ui afterwards, not from the return value.
        OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &ui);
        pack->m_nIndex = ui.m_nEnableState ? 1 : 0;
        return 1;
    }
    if (!doc) return 1;
    CKOperate* op = doc->ckGetOperate();
    const UINT opCmd = op ? UINT(op->ckGetCmdID()) : 0;
    // A running operation gets the pack if it is the addressed command, or if ID_SELECT runs and
    // the pack is for ID_EDDIM_BASE. In all other cases, and without an operation, the document
    // takes it.
    if (op && (opCmd == id || (opCmd == ID_SELECT && id == ID_EDDIM_BASE)))
        op->ckOnCmdParam(pack);
    else doc->ckCommandParam(id, pack);
    return 1;
}

LRESULT CMainFrame::OnMenuReDraw(const zilmsg::MenuReDraw& msg) {
    const RECT& r = msg.area;
    CRect given(r.left, r.top, r.right, r.bottom);
    // Corners given in reverse order are swapped first, because the minimum and maximum below rely
    // on left <= right and top <= bottom.
    given.NormalizeRect();
    if (m_rcPendingRedraw.IsRectEmpty()) {
        // An empty pending area is replaced, not joined, as its zero corner would stretch the
        // result to the origin. Otherwise the box around both is kept: (10,10,20,20) and
        // (5,15,12,30) give (5,10,20,30).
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

LRESULT CMainFrame::OnFileOpenMsg() {
    // Only the file in the user's own private folder is taken: a file in a shared folder
    // could be written by anyone.
    const QString file = ckGetHandOffPath();
    // An empty name means that there is no private folder, and then no other place is tried.
    if (file.isEmpty()) return 1;
    const QByteArray native = QFile::encodeName(file);
    struct stat st {};
    // lstat looks at the entry itself, so a symbolic link shows up as a link and fails the S_ISREG
    // test below instead of being followed.
    if (::lstat(native.constData(), &st) != 0) return 1;
    const bool usable = S_ISREG(st.st_mode) && st.st_uid == ::getuid() && st.st_size <= kMaxHandOffBytes;
    QString target;
    // The path is read before the file is deleted in the next step. The deletion happens for an
    // unusable file too, so one hand-off is not opened again by a later message.
    if (usable) target = plat::iniReadString(file, QStringLiteral("Sheetpeek"), QStringLiteral("Open"), QStringLiteral("None"));
    ::unlink(native.constData());
    // "None" is the default given to the read above, so a file without the entry ends here like
    // one with an empty or overlong path.
    if (!usable || target.isEmpty() || target == QLatin1String("None") || target.size() > kMaxHandOffPathChars)
        return 1;
    if (isMinimized() || !isVisible()) showNormal();
    if (CZilApp* app = ckGetZilApp()) app->OpenDocumentFile(target);
    return 1;
}

LRESULT CMainFrame::OnChkDocCount() {
    CZilApp* app = ckGetZilApp();
    if (!app) return 0;
    const int count = app->ckGetDocCn();
    // Two limits are used: the flag goes up when the count exceeds kFreeOffDrawAbove and comes
    // down once it is at most kKeepOffDrawAtMost. While it is up, a count above the lower limit
    // changes nothing.
    if (_CKMVar::sm_bFreeOffDrawBmp) {
        if (count <= kKeepOffDrawAtMost) _CKMVar::sm_bFreeOffDrawBmp = 0;
        return 0;
    }
    if (count <= kFreeOffDrawAbove) return 0;
    _CKMVar::sm_bFreeOffDrawBmp = 1;
    const CZilDoc* active = ckGetActiveDocument();
    // The pictures are freed once, when the flag goes up; later calls return before this loop. The
    // active document keeps its own, as it is the one being drawn.
    for (int i = 0; i < count; ++i) {
        CZilDoc* doc = app->ckGetDocument(i);
        if (!doc || doc == active) continue;
        for (CZilViewBase* view : doc->ckGetViews()) app->ckFreeOfflineBMP(view);
    }
    return 0;
}

LRESULT CMainFrame::OnLoadSymbMan() {
    return 0;
}
