// Writing a drawing by the kind of its file name: the SXF and DXF/DWG writers or the native
// file through the archive. Every named save writes a working file in the autosave folder
// and copies it over the target only after it was written whole; the previous file is kept
// under a backup name meanwhile and given back when anything fails.

#include "cmd/app/doc.h"

#include "cmd/app/app.h"
#include "cmd/app/cmd_ids.h"
#include "cmd/app/main_frame.h"
#include "cmd/app/view.h"
#include "cmd/ops/core/operate.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/head_rec.h"
#include "db/dxf/params/conv_prms.h"
#include "db/edit/undo/cmd_tree.h"
#include "db/file/native/file_att.h"
#include "db/geom/mvar.h"
#include "db/special/block.h"
#include "db/sxf/sxf_write.h"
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

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

int CZilDoc::s_nBackUpSwForTests = -1;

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
    if (folder.isEmpty()) return QString();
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

// Message 3049 for the target, followed by the system's reason when there is one.
void reportWriteFailure(const QString& target, int osError) {
    QString text = _ZilGetMessageEx(3049, qUtf16Printable(target));
    if (osError) text += QStringLiteral("\n\n") + QString::fromLocal8Bit(std::strerror(osError));
    plat::messageBox(text, MB_OK | MB_ICONEXCLAMATION, 3049);
}

} // namespace

// ---- saving ----

BOOL CZilDoc::OnSaveDocument(const QString& path) {
    CZlBase* base = ckGetDBase();
    if (!base) return FALSE;
    // 1: saved to a named file; 2: a selection save or a save without a name.
    const int prevKind = m_nSaveKind;
    m_nSaveKind = (!path.isEmpty() && !base->m_bSelOnly) ? 1 : 2;
    struct KindBack {
        int& kind;
        int prev;
        ~KindBack() { kind = prev; }
    } kindBack{m_nSaveKind, prevKind};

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
        if (!held) {
            for (int n = -1; n <= 99 && backup.isEmpty(); ++n) {
                const QString name = path + QStringLiteral(".Bak") + (n < 0 ? QString() : QString::number(n));
                if (plat::renameNoReplace(path, name)) backup = name;
            }
        }
        if (backup.isEmpty()) {
            _ZilMessageBoxEx(3140, MB_OK | MB_ICONEXCLAMATION, qUtf16Printable(path));
            ckClearStream();
            relock();
            return FALSE;
        }
    }

    // The drawing is written to a working file and copied over the target afterwards.
    const QString written = makeWorkFile(path);
    BOOL ok = FALSE;
    const int kind = _ZilIsSupportedExtent(path);
    if (!written.isEmpty()) {
        if (kind == 3) {
            const QString tail = path.right(3);
            CZlBase::sm_bSXF_APIMode = tail.compare(QStringLiteral("SFC"), Qt::CaseInsensitive) == 0 ? 1 : 0;
            CZlEntGrp* grp = thisEntGrp();
            ok = (grp && sxfwrite::writeAs(*grp, written, path) == 1) ? TRUE : FALSE;
            if (!ok) removeWritten(written, path);
            base->ckClearSXFCvTab(1);
        } else if (kind == 2) {
            ok = ckSaveDxf(path, written);
            if (!ok) removeWritten(written, path);
        } else {
            ok = ckSaveNative(path, written);
            if (!ok) removeWritten(written, path);
        }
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
            break;
        }
    }

    if (ok) {
        // Only now is the drawing on disk under its name.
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
    } else {
        ckClearStream();
        if (!backup.isEmpty()) renameReplace(backup, path);
        relock();
        return FALSE;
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
        plat::CArchive ar(&file, plat::CArchive::store);
        Serialize(ar);
        ar.Close();
        file.Close();
    } catch (const plat::CFileException& e) {
        file.Abort();
        reportWriteFailure(target, e.m_lOsError);
        return FALSE;
    } catch (const plat::CMemoryException&) {
        file.Abort();
        reportWriteFailure(target, ENOMEM);
        return FALSE;
    } catch (const plat::CException&) {
        file.Abort();
        reportWriteFailure(target, 0);
        return FALSE;
    } catch (const std::bad_alloc&) {
        file.Abort();
        reportWriteFailure(target, ENOMEM);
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
    const int written_ok = grp->ckWriteDXF(written, param);
    Zilui_SetConvTempFile(QString());
    _CKMVar::sm_bDxfInterrupt = 1;
    if (written_ok != 1) {
        if (log) {
            Zilui_OutputDxfCnvLog(102, target);
            Zilui_OutputDxfCnvLog(999, target);
        }
        return FALSE;
    }
    if (log) Zilui_OutputDxfCnvLog(101, target);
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
        if (!base->ckRead(ar, m_nReadOpt[1], m_nReadOpt[0], m_nReadOpt[2]))
            throw plat::CArchiveException(plat::CArchiveException::badSchema, name);
        base->ckSetFilterDisp();
        return;
    }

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

    const bool pi3 = QFileInfo(name).suffix().compare(QStringLiteral("pi3"), Qt::CaseInsensitive) == 0;
    if (!pi3 && base->m_iRevTarget > 2) {
        base->ckWrite(ar);
        return;
    }
    // The old layouts hold no blocks: each is replaced by its members. The undo history would
    // point at the wrong entities afterwards, so it is forgotten.
    if (explodeBlocks(thisEntGrpRoot()) > 0) {
        if (CKCmdTree* tree = base->thisCmdTree()) tree->ckInit(base, 1024, 1024);
    }
    if (pi3) {
        // The old-version file writer is not built yet.
        throw plat::CFileException(plat::CFileException::genericException, 0, name);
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
