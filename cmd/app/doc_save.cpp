// Writing a drawing by the kind of its file name: the SXF and DXF/DWG writers or the native
// file through the archive. Every named save writes a working file in the autosave folder
// and copies it over the target only after it was written whole; the previous file is kept
// under a backup name meanwhile and given back when anything fails.

#include "cmd/app/doc.h"

#include "cmd/app/app.h"
#include "cmd/app/cmd_ids.h"
#include "cmd/app/error_box.h"
#include "cmd/app/main_frame.h"
#include "cmd/app/view.h"
#include "cmd/ops/core/operate.h"
#include "cmd/ops/edit/op_del_markup.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/head_rec.h"
#include "db/dxf/params/conv_prms.h"
#include "db/dxf/write/write_pending.h"
#include "db/edit/undo/cmd_tree.h"
#include "db/file/native/file_att.h"
#include "db/geom/mvar.h"
#include "db/special/block.h"
#include "db/special/ref_ent.h"
#include "db/sxf/sxf_write.h"
#include "db/file/native/oldv.h"
#include "platform/atomic_file.h"
#include "platform/file_lock.h"
#include "platform/msgbox.h"
#include "platform/msgbus.h"
#include "res/zil_res.h"
#include "ui/kit/kit_wnd.h"
#include "ui/settings/conv_settings.h"
#include "ui/settings/profile_customize.h"
#include "ui/settings/profile_env.h"
#include "ui/settings/profile_init.h"
#include "ui/settings/ui_file_ops.h"
#include "ui/settings/ui_paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

int CZilDoc::s_nBackUpSwForTests = -1;
int CZilDoc::s_nBackupErrorForTests = 0;

namespace {

// Grows by one for every working-file name made; never reset while the program runs.
int g_nWorkOutCounter = 0;

// The folder of the working files, ending with a separator: the autosave folder (made with
// its parents when missing), else the style folder.
QString workFolder() {
    QString dir = Zilui_GetAutoSvPath();
    if (!dir.isEmpty() && QDir().mkpath(dir)) {
        if (!dir.endsWith(QLatin1Char('/'))) dir += QLatin1Char('/');
        return dir;
    }
    dir = Zilui_GetStylePath();
    if (!dir.isEmpty() && !dir.endsWith(QLatin1Char('/'))) dir += QLatin1Char('/');
    return dir;
}

// Creates the file only when no file or link of that name exists; false otherwise.
bool createNew(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

// A free working-file name for the target ("name.WorkOut<n>.ext"), created empty so that no
// one else takes it; empty when none can be made.
QString makeWorkFile(const QString& target) {
    const QFileInfo fi(target);
    const QString folder = workFolder();
    if (folder.isEmpty()) {
        errno = ENOENT;
        return QString();
    }
    const QString stem = fi.completeBaseName();
    const QString ext = fi.suffix().isEmpty() ? QString() : QLatin1Char('.') + fi.suffix();
    QString name = folder + stem + QStringLiteral(".WorkOut") + QString::number(g_nWorkOutCounter++) + ext;
    if (createNew(name)) return name;
    for (int n = 0; n < 10000; ++n) {
        name = folder + stem + QStringLiteral(".WorkOut") + QString::number(g_nWorkOutCounter++) + QString::number(n) + ext;
        if (createNew(name)) return name;
        if (errno != EEXIST) return QString();
    }
    return QString();
}

// Renames over whatever has the new name.
bool renameReplace(const QString& from, const QString& to) {
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

bool pathExists(const QString& path) {
    const QFileInfo fi(path);
    return fi.exists() || fi.isSymLink();
}

// The working file is removed unless it is the target.
void removeWritten(const QString& written, const QString& target) {
    if (written.isEmpty() || written == target) return;
    const QFileInfo fi(written);
    if (fi.exists() && fi.isWritable()) QFile::remove(written);
}

// Blocks of the group replaced by their members, one at a time (not recorded for undo).
int explodeBlocks(CZlEntGrp* grp) {
    if (!grp) return 0;
    int exploded = 0;
    for (;;) {
        int index = -1;
        for (int i = 0, n = grp->ckGetEntCn(); i < n; ++i) {
            if (grp->ckGetEntAt(i)->ckType() == 99) {
                index = i;
                break;
            }
        }
        if (index < 0) return exploded;
        CZlBlock* block = CZlBlock::s_ckAsBlock(grp->ckGetEntAt(index));
        std::vector<CZlEnt*> members;
        if (CZlEntGrp* inner = block ? block->thisGrp() : nullptr) {
            members.swap(inner->theEntAr());
            inner->ckReBuildGrpCnAr(0);
        }
        const int done = members.empty() ? grp->_ckRemove(index, 1, 1)
                                         : grp->ckSplit(index, int(members.size()), members.data(), 1);
        if (!done) {
            for (CZlEnt* e : members) delete e;
            return exploded;
        }
        ++exploded;
    }
}

CMainFrame* mainFrameDocSave() { return dynamic_cast<CMainFrame*>(tvui::mainWindow()); }

// Message 3049 for the target, followed by the reason when there is one.
void reportWriteFailure(const QString& target, const QString& reason) {
    QString text = _ZilGetMessageEx(3049, qUtf16Printable(target));
    if (!reason.isEmpty()) text += QStringLiteral("\n\n") + reason;
    plat::messageBox(text, MB_OK | MB_ICONEXCLAMATION, 3049);
}

// The same with the system's reason for the error number.
void reportWriteFailure(const QString& target, int osError) {
    reportWriteFailure(target, osError ? QString::fromLocal8Bit(std::strerror(osError)) : QString());
}

// The box of an exception that ended a save: the memory box when memory or threads ran out,
// else message 3049 with the system's reason or the exception's text.
void reportSaveException(const QString& target, std::exception_ptr e) {
    if (tvapp::caughtOutOfMemory(e)) _ZilMessageBox(2136, MB_OK | MB_ICONEXCLAMATION);
    else reportWriteFailure(target, tvapp::caughtReason(e));
}

// The name of an entity kind the DXF writer may stop at or leave out.
QString dxfKindName(int type) {
    if ((type >= 12 && type <= 20) || type == 71) return QStringLiteral("寸法");
    switch (type) {
    case 7: return QStringLiteral("穴記号");
    case 21: case 22: return QStringLiteral("引出線");
    case 23: case 56: return QStringLiteral("バルーン");
    case 24: case 57: return QStringLiteral("マーカー");
    case 27: return QStringLiteral("シンボル");
    case 28: case 29: return QStringLiteral("参照");
    case 30: return QStringLiteral("シート");
    case 44: case 45: case 70: return QStringLiteral("パラメトリック要素");
    case 46: return QStringLiteral("部品表");
    case 48: return QStringLiteral("埋め込みオブジェクト");
    case 54: return QStringLiteral("システム文字");
    case 55: return QStringLiteral("イメージ");
    case 60: case 61: return QStringLiteral("幾何公差");
    case 62: return QStringLiteral("データム");
    case 99: return QStringLiteral("ブロック");
    default: return QStringLiteral("要素(種類 %1)").arg(type);
    }
}

} // namespace

namespace tvapp {

// The box of a DXF write that failed: the system's reason when the system reported an error,
// else the kind whose writer stopped the write.
void reportDxfFailure(const QString& target) {
    // The disk box only for an error the system reported.
    if (const int err = kDxfWriteOsError()) {
        reportWriteFailure(target, err);
        return;
    }
    QString text = target + QStringLiteral("\n");
    if (const int kind = kDxfFailedKind())
        text += QStringLiteral("「%1」を DXF に書き出せなかったため、保存できませんでした。").arg(dxfKindName(kind));
    else
        text += QStringLiteral("DXF の書き出しに失敗したため、保存できませんでした。");
    plat::messageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

// One line of the conversion log for each kind the write left out, with its count.
void logDxfLeftOutKinds() {
    std::vector<std::pair<QString, int>> named;
    for (const auto& [type, count] : kDxfLeftOutKinds()) {
        const QString name = dxfKindName(type);
        const auto it = std::find_if(named.begin(), named.end(), [&](const auto& n) { return n.first == name; });
        if (it != named.end()) it->second += count;
        else named.emplace_back(name, count);
    }
    for (const auto& [name, count] : named)
        Zilui_OutputDxfCnvLogLine(QStringLiteral("%1: %2 個は DXF に書き出されませんでした。").arg(name).arg(count));
}

} // namespace tvapp

// ---- saving ----

BOOL CZilDoc::OnSaveDocument(const QString& path) {
    CZlBase* base = ckGetDBase();
    if (!base) return FALSE;
    // Every format is written with the user's layer flags, not a markup erase's display state.
    const CKMarkupLayerScope userLayers(this);
    // 1: saved to a named file; 2: a selection save or a save without a name.
    // The drawing's save state: references found by search take their found paths.
    const int prevKind = base->m_iSaveState;
    base->m_iSaveState = (!path.isEmpty() && !base->m_bSelOnly) ? 1 : 2;
    struct KindBack {
        int32_t& kind;
        int prev;
        ~KindBack() { kind = prev; }
    } kindBack{base->m_iSaveState, prevKind};

    if (!path.isEmpty()) {
        _ckSet_TvBaseSavePath(path);
        CZilApp* app = ckGetZilApp();
        CZilDoc* same = app ? app->ckGetSamePathDoc(path) : nullptr;
        if (same && same != this) {
            _ZilMessageBoxEx(3038, MB_OK | MB_ICONEXCLAMATION, qUtf16Printable(path));
            return FALSE;
        }
    }
    // Nothing can be stored without a file: there is no container to save into.
    if (path.isEmpty()) return FALSE;

    // The document's own lock goes for the save; a failed save takes it again.
    const QString lockedPath = ckIsShareLocked() ? m_shareLock.path() : QString();
    ckShareReleaseFile();
    const auto relock = [&] {
        if (!lockedPath.isEmpty()) ckShareLockFile(lockedPath);
    };

    CZlFileAtt& att = base->theZlFileAtt();
    CZlFileAtt old;
    if (_ZilIsSupportedExtent(path) == 0 && _kLoadZlFileAtt(path, &old, nullptr, nullptr))
        att.m_iCreated = old.m_iCreated;
    else
        att.m_iCreated = GetCurrentDate();

    CZlBase::sm_bNeedCvt = 0;
    ckBackupStream(path);

    const int backupOn = (s_nBackUpSwForTests >= 0 ? s_nBackUpSwForTests : CkProfileCustomize().ReadBackUpSw()) ? 1 : 0;

    // The previous file moves aside to a backup name until the new one is in place, with
    // backups off as well: it is given back when the write fails and removed after success.
    QString backup;
    if (pathExists(path)) {
        const bool held = plat::ShareLock::isHeldElsewhere(path);
        int osError = 0;
        if (!held) {
            // A taken name tries the next; any other failure is the system's answer.
            for (int n = -1; n <= 99 && backup.isEmpty() && !osError; ++n) {
                const QString name = path + QStringLiteral(".Bak") + (n < 0 ? QString() : QString::number(n));
                errno = s_nBackupErrorForTests;
                if (!s_nBackupErrorForTests && plat::renameNoReplace(path, name)) backup = name;
                else if (errno != EEXIST) osError = errno ? errno : EIO;
            }
        }
        if (backup.isEmpty()) {
            if (osError) reportWriteFailure(path, osError);
            else _ZilMessageBoxEx(3140, MB_OK | MB_ICONEXCLAMATION, qUtf16Printable(path));
            ckClearStream();
            relock();
            return FALSE;
        }
    }

    // Whatever ends the save before the new file is in place, the previous file gets its name
    // back and no working file stays; the lock is taken again.
    QString written;
    bool placed = false;
    const auto putBack = qScopeGuard([&] {
        if (placed) return;
        removeWritten(written, path);
        ckClearStream();
        if (!backup.isEmpty()) renameReplace(backup, path);
        relock();
    });

    // The drawing is written to a working file and copied over the target afterwards.
    BOOL ok = FALSE;
    const int kind = _ZilIsSupportedExtent(path);
    try {
        written = makeWorkFile(path);
        if (written.isEmpty()) {
            reportWriteFailure(path, errno);
        } else {
            if (kind == 3) {
                const QString tail = path.right(3);
                CZlBase::sm_bSXF_APIMode = tail.compare(QStringLiteral("SFC"), Qt::CaseInsensitive) == 0 ? 1 : 0;
                CZlEntGrp* grp = thisEntGrp();
                ok = (grp && sxfwrite::writeAs(*grp, written, path) == 1) ? TRUE : FALSE;
                base->ckClearSXFCvTab(1);
            } else if (kind == 2) {
                ok = ckSaveDxf(path, written);
            } else {
                ok = ckSaveNative(path, written);
            }
        }
    } catch (...) {
        reportSaveException(path, std::current_exception());
        ok = FALSE;
    }

    // The copy over the target, with the retry prompt while it fails.
    if (ok) {
        for (;;) {
            const int copied = Zilui_CopyFileProgress(written, path);
            if (copied == 1) {
                QFile::remove(written);
                break;
            }
            if (copied != 0) {
                ok = FALSE;
                break;
            }
            const QString text = path + QStringLiteral("への保管でエラーが発生しましたが、") + written +
                                 QStringLiteral("に一時保管されています。\n") +
                                 QStringLiteral("コピーを再試行しますか？（キャンセルで一時保管ファイルを残します）");
            const int answer = plat::messageBox(text, MB_YESNOCANCEL | MB_ICONEXCLAMATION);
            if (answer == IDYES) continue;
            ok = FALSE;
            if (answer == IDNO) QFile::remove(written);
            else written.clear(); // kept for the user
            break;
        }
    }
    if (!ok) return FALSE;

    // Only now is the drawing on disk under its name.
    placed = true;
    SetModifiedFlag(FALSE);
    ckRestoreStream(path);
    if (!backup.isEmpty()) {
        const QString plain = path + QStringLiteral(".Bak");
        if (!backupOn) {
            QFile::remove(backup);
        } else if (backup.compare(plain, Qt::CaseInsensitive) != 0) {
            // The numbered backup takes the plain name: one backup is left.
            QFile::remove(plain);
            renameReplace(backup, plain);
        }
    }

    if (!base->m_bSelOnly && kind != 3) ckShareLockFile(path);
    if (kind != 3) {
        if (CMainFrame* frame = mainFrameDocSave()) {
            for (const QString& name : m_manageSxfFiles) frame->ckSetSaveSxfRef(name);
        }
    }
    return TRUE;
}

BOOL CZilDoc::ckSaveNative(const QString& target, const QString& written) {
    plat::CFile file;
    plat::CFileException error;
    if (!file.Open(written, plat::CFile::modeCreate | plat::CFile::modeReadWrite | plat::CFile::shareExclusive, &error)) {
        reportWriteFailure(target, error.m_lOsError);
        return FALSE;
    }
    try {
        // Copies of referenced drawings for older revisions go beside the target.
        CZlRefCopyTarget copies(target);
        plat::CArchive ar(&file, plat::CArchive::store);
        Serialize(ar);
        ar.Close();
        file.Close();
    } catch (...) {
        file.Abort();
        reportSaveException(target, std::current_exception());
        return FALSE;
    }
    return TRUE;
}

BOOL CZilDoc::ckSaveDxf(const QString& target, const QString& written) {
    CZlBase* base = ckGetDBase();
    CZlEntGrp* grp = thisEntGrp();
    if (!base || !grp) return FALSE;
    const int log = Zilui_GetCnvLog();
    if (log) Zilui_OutputDxfCnvLog(100, target);
    const QString param = Zilui_GetDxfParamPath();
    const CZlDef keptDef = *base->thisDef();
    const CZlEnv keptEnv = *base->ckGetCZlEnv();
    const int reload =
        (!m_pOperate || m_pOperate->ckGetCmdID() != ID_FILE_SAVESEL) && CkProfileCustomize().ReadDxfReLoad();
    // A stop asked of an earlier conversion is not this write's.
    _CKMVar::sm_bDxfInterrupt = 0;
    const int written_ok = grp->ckWriteDXF(written, param);
    Zilui_SetConvTempFile(QString());
    _CKMVar::sm_bDxfInterrupt = 1;
    if (written_ok != 1) {
        tvapp::reportDxfFailure(target);
        if (log) {
            Zilui_OutputDxfCnvLog(102, target);
            Zilui_OutputDxfCnvLog(999, target);
        }
        return FALSE;
    }
    if (log) {
        tvapp::logDxfLeftOutKinds();
        Zilui_OutputDxfCnvLog(101, target);
    }
    if (!reload) {
        if (log) Zilui_OutputDxfCnvLog(999, target);
    } else {
        // The drawing is read back from what was written; its defaults and environment stay.
        grp->_ckRemove(0, grp->ckGetEntCn(), 1);
        CZlDxfConvPrms prms;
        const bool direct = param.isEmpty() || !prms.ckLoadParamFile(param) || prms.m_in.m_nInAnotPropSw == 2;
        if (direct) {
            _CKMVar::sm_bDxfInterrupt = 0;
            grp->ckReadDXF(written, param, 0, 0, 0);
            _CKMVar::sm_bDxfInterrupt = 1;
        } else {
            // The outside converter makes a native file of it, which is opened in place.
            zilmsg::GetRefFnameL msg{written, {}};
            zilmsg::send(msg);
            const QString& converted = msg.answer;
            if (!converted.isEmpty()) {
                _CKMVar::sm_bV4PiwCnvMode = 1;
                OnOpenDocument(converted);
                _CKMVar::sm_bV4PiwCnvMode = 0;
            }
        }
        *base->thisDef() = keptDef;
        *base->ckGetCZlEnv() = keptEnv;
        UpdateAllViews(nullptr, 0, nullptr);
    }
    return TRUE;
}

// ---- the archive ----

void CZilDoc::Serialize(plat::CArchive& ar) {
    CZlBase* base = ckGetDBase();
    if (!base) throw plat::CArchiveException(plat::CArchiveException::genericException);
    const QString name = ar.GetFile() ? ar.GetFile()->GetFilePath() : QString();
    if (ar.IsLoading()) {
        ckLoadInitInfo(base);
        ckLoadEnvInfo(base);
        _ckSet_TvBaseLoadPath(name);
        const bool oldV = zlnative::ckOldVKind(name) != zlnative::OldVKind::None;
        if (!(oldV ? base->ckReadOldV(ar, m_nReadOpt[1], m_nReadOpt[0], m_nReadOpt[2])
                   : base->ckRead(ar, m_nReadOpt[1], m_nReadOpt[0], m_nReadOpt[2])))
            throw plat::CArchiveException(plat::CArchiveException::badSchema, name);
        base->ckSetFilterDisp();
        return;
    }

    const CKMarkupLayerScope userLayers(this);
    // Old-version files are never written: refused before anything in the drawing changes.
    if (zlnative::ckOldVKind(name) != zlnative::OldVKind::None && !base->ckWriteOldV(ar))
        throw plat::CFileException(plat::CFileException::genericException, 0, name);

    base->theZlFileAtt().m_iUpdated = GetCurrentDate();
    _ckSet_TvBaseInfo(base->m_bSelOnly, 0);

    // The saved extent: the selection's for a selection save, else that of the entities on
    // shown layers, else that of the construction lines, else zero.
    CKDReg2D reg;
    int have = 0;
    if (base->m_bSelOnly) have = base->ckGetReg2D_Sel(&reg, 1);
    else have = base->ckGetReg2D_ZoomAll(&reg, 0) || base->ckGetReg2D_ZoomAll(&reg, 1);
    if (!have) reg = CKDReg2D(0.0, 0.0, 0.0, 0.0);
    base->theZlRef().m_reg = reg;

    if (base->m_iRevTarget > 2) {
        // Blocks the older edition cannot hold go to a folder beside the file being saved
        // (not beside the working file the archive writes).
        const QString out = CZlRefCopyTarget::current().isEmpty() ? name : CZlRefCopyTarget::current();
        const auto blocksDone = qScopeGuard([base] { base->ckPostBlock2Ref(); });
        if (!base->ckPreBlock2Ref(out)) throw plat::CFileException(plat::CFileException::genericException, 0, out);
        base->ckWrite(ar);
        return;
    }
    // The old layouts hold no blocks: each is replaced by its members. The undo history would
    // point at the wrong entities afterwards, so it is forgotten.
    if (explodeBlocks(thisEntGrpRoot()) > 0) {
        if (CKCmdTree* tree = base->thisCmdTree()) tree->ckInit(base, 1024, 1024);
    }
    CZlEnv* env = base->ckGetCZlEnv();
    const int unit = env->kGetUnitLenth();
    const bool asMm = unit == 1 || unit > 4;
    if (asMm) env->kSetUnitLenth(0);
    try {
        base->ckWrite(ar);
    } catch (...) {
        if (asMm) env->kSetUnitLenth(unit);
        throw;
    }
    if (asMm) env->kSetUnitLenth(unit);
}

void CZilDoc::_ckSet_TvBaseInfo(int selOnly, int second) {
    CZlBase* base = ckGetDBase();
    if (!base) return;
    CZilView* view = ckGetActiveView();
    if (!view || view->GetDocument() != this) view = ckGetFirstView();
    if (!view) return;
    (void)second;
    view->_ckUpdateZlWndInfo(base, selOnly);
}
