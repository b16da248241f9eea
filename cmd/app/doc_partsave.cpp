// Saves of part of a drawing or under another role: the selection as a drawing (1004), and the
// automation's picture and symbol saves. Each puts the document's and the drawing's own state
// back afterwards.

#include "cmd/app/doc.h"

#include "cmd/app/app.h"
#include "cmd/app/cmd_ids.h"
#include "cmd/app/cmd_table.h"
#include "cmd/app/error_box.h"
#include "cmd/ops/core/operate.h"
#include "cmd/ops/edit/op_del_markup.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/geom/mvar.h"
#include "db/geom/reg2d.h"
#include "db/special/symb.h"
#include "platform/atomic_file.h"
#include "platform/file.h"
#include "platform/msgbox.h"
#include "platform/msgbus.h"
#include "res/zil_res.h"
#include "ui/files/file_dialog.h"
#include "ui/frame/frame_msgs.h"
#include "ui/kit/kit_wnd.h"
#include "ui/settings/conv_settings.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#include <cerrno>

int CZilDoc::s_nSymbWriteErrorForTests = 0;

namespace {

constexpr UINT kSelectCmdId = 1011;

// The wait cursor while a partial save writes.
struct PartSaveWaitCursor {
    PartSaveWaitCursor() {
        if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            on = true;
        }
    }
    ~PartSaveWaitCursor() {
        if (on) QApplication::restoreOverrideCursor();
    }
    bool on = false;
};

// The head values a selection save narrows, kept and put back.
struct SelSaveScope {
    explicit SelSaveScope(CZlBase& b) : base(b), selOnly(b.m_bSelOnly) {
        base._ckBeginSaveSel(att, pic, prop, revision, paramCn);
        base.m_bSelOnly = 1;
    }
    ~SelSaveScope() {
        base._ckEndSaveSel(att, pic, prop, revision, paramCn);
        base.m_bSelOnly = selOnly;
    }
    SelSaveScope(const SelSaveScope&) = delete;
    SelSaveScope& operator=(const SelSaveScope&) = delete;
    CZlBase& base;
    int selOnly;
    CZlFileAtt att;
    CZlPicInfo pic;
    CZlProp prop;
    int revision = 0;
    int paramCn = 0;
};

// The overwrite questions of the automation saves: 1 to go on, 0 refused.
int askOverwrite(const QString& file) {
    const QFileInfo fi(file);
    if (!fi.exists()) return 1;
    if (!fi.isWritable() || !(fi.permissions() & QFileDevice::WriteOwner)) {
        plat::messageBox(fi.fileName() + QStringLiteral("は書き込み禁止ファイルで存在しています。保存できません。"),
                         MB_OK | MB_ICONEXCLAMATION);
        return 0;
    }
    const QString text = fi.fileName() + QStringLiteral("は既に存在しています。\n上書きしますか？");
    return plat::messageBox(text, MB_YESNO | MB_ICONQUESTION) == IDYES ? 1 : 0;
}

// The identity of a file on disk (device, inode, size, change time); all zero when absent.
struct FileStamp {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    long long ctimeNs = 0;
    bool exists = false;
    bool operator==(const FileStamp& o) const {
        return exists == o.exists && dev == o.dev && ino == o.ino && size == o.size && ctimeNs == o.ctimeNs;
    }
};

FileStamp fileStamp(const QString& path) {
    FileStamp s;
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode)) return s;
    s.exists = true;
    s.dev = st.st_dev;
    s.ino = st.st_ino;
    s.size = st.st_size;
    s.ctimeNs = static_cast<long long>(st.st_ctim.tv_sec) * 1000000000LL + st.st_ctim.tv_nsec;
    return s;
}

// Writes bytes as the whole file through the atomic writer: 1; 0 when the file cannot be
// created (message 3048), -1 on a write error (message 3049). The previous file stays as it
// was in both failures. errorAfterHalf (tests) fails the write with that errno.
int writeSymbBytes(const QString& path, const QByteArray& bytes, int errorAfterHalf) {
    plat::AtomicFile out(path);
    if (!out.open(QIODevice::WriteOnly)) {
        _ZilMessageBox(3048, MB_OK | MB_ICONEXCLAMATION);
        return 0;
    }
    bool ok;
    if (errorAfterHalf) {
        // Half the bytes reach the working file, then the write fails.
        out.write(bytes.constData(), bytes.size() / 2);
        out.cancelWriting();
        errno = errorAfterHalf;
        ok = false;
    } else {
        ok = out.write(bytes) == bytes.size() && out.commit();
    }
    if (!ok) {
        _ZilMessageBoxEx(3049, MB_OK | MB_ICONEXCLAMATION, qUtf16Printable(path));
        return -1;
    }
    return 1;
}

bool hasSuffix(const QString& path, QStringView ext) {
    return path.endsWith(ext, Qt::CaseInsensitive);
}

} // namespace

// ---- save selection ----

void CZilDoc::OnFileSavesel() {
    // Without the base-point operation the file choice follows at once, with the drawing's
    // own base point.
    if (!ckCmdStartsSomething(ID_FILE_SAVESEL)) {
        if (!ckIsCmdLocked()) _OnFileSavesel();
        return;
    }
    OnOpeCommand(ID_FILE_SAVESEL);
}

void CZilDoc::OnUpdateFileSavesel(CCmdUI* cmdUI) {
    const bool onSelect = m_pOperate && UINT(m_pOperate->ckGetCmdID()) == kSelectCmdId;
    cmdUI->Enable(!ckIsCmdLocked() && !IsBlkEditing() && onSelect && ckIsEnableSelEdit() ? TRUE : FALSE);
}

int CZilDoc::_OnFileSavesel() {
    CZlBase* base = ckGetDBase();
    if (!base) return 0;
    const int keptTarget = base->m_iRevTarget;
    SelSaveScope scope(*base);
    CKFileDialog dlg(0, u"*.tvg", QString(), 6, _ZilGetFileType(1), tvui::mainWindow());
    dlg.SetHelpID(int(_ZilGetCommandHelpID(ID_FILE_SAVESEL, 1)));
    dlg.SetDbBase(base);
    dlg.SetFilterIndex(s_nSaveAsFilterIndex);
    dlg.SetPathType(1);
    dlg.SetTitle(QStringLiteral("選択図形の保存"));
    if (dlg.DoModal() != IDOK || dlg.GetPathName().isEmpty()) return 0;
    s_nSaveAsFilterIndex = dlg.GetFilterIndex();
    if (const int rev = ckGetFilterRevision(s_nSaveAsFilterIndex)) base->m_iRevTarget = rev;
    // The save releases the document's lock on its own file; a copy elsewhere must not take
    // it away for good.
    const QString locked = ckIsShareLocked() ? m_shareLock.path() : QString();
    const BOOL modified = IsModified();
    BOOL saved;
    {
        PartSaveWaitCursor wait;
        saved = OnSaveDocument(dlg.GetPathName());
    }
    SetModifiedFlag(modified);
    if (!locked.isEmpty() && !ckIsShareLocked()) ckShareLockFile(locked);
    base->m_iRevTarget = keptTarget;
    return saved ? 1 : 0;
}

// ---- automation: picture ----

int CZilDoc::ckSavePicEx(const QString& file, const tagDVT2D* basePt, int selOnly, int ask) {
    CZlBase* base = ckGetDBase();
    CZlEntGrp* grp = thisEntGrp();
    if (!base || !grp || file.isEmpty()) return 0;
    if (selOnly && grp->ckGetSelCn() <= 0) {
        plat::messageBox(QStringLiteral("選択図形要素が無いので、保存できません！"), MB_OK | MB_ICONEXCLAMATION);
        return 0;
    }
    if (!selOnly && grp->ckGetEntCn() <= 0) {
        plat::messageBox(QStringLiteral("図形要素が無いので、保存できません！"), MB_OK | MB_ICONEXCLAMATION);
        return 0;
    }
    if (_ZilIsSupportedExtent(file) != 3 && !grp->ckChkSameRpict(file, 0)) {
        _ZilMessageBox(3055, MB_OK | MB_ICONEXCLAMATION);
        return 0;
    }
    if (ask && !askOverwrite(file)) return 0;

    PartSaveWaitCursor wait;
    CKDReg2D reg;
    const int have = selOnly ? grp->ckGetReg2D_Sel(&reg, 1) : grp->ckGetReg2D_ZoomAll(&reg, 1);
    CZlRef& ref = base->theZlRef();
    if (basePt) ref.m_vtBase = *basePt;
    if (have) ref.m_reg = reg;

    const QString locked = ckIsShareLocked() ? m_shareLock.path() : QString();
    const BOOL modified = IsModified();
    const int keptTarget = base->m_iRevTarget;
    BOOL saved;
    if (selOnly) {
        SelSaveScope scope(*base);
        base->m_iRevTarget = 20;
        saved = OnSaveDocument(file);
        SetModifiedFlag(modified);
        base->m_iRevTarget = keptTarget;
        if (!locked.isEmpty() && !ckIsShareLocked()) ckShareLockFile(locked);
    } else {
        base->m_iRevTarget = 20;
        saved = OnSaveDocument(file);
        if (saved) {
            base->m_iRevFile = 20;
            SetPathName(file);
            SetModifiedFlag(FALSE);
        } else {
            base->m_iRevTarget = keptTarget;
        }
    }
    // A picture written for another program stays out of the recent files.
    if (saved)
        if (CZilApp* app = ckGetZilApp()) app->ckRemoveRecentFile(file);
    return saved ? 1 : 0;
}

// ---- automation: symbol ----

int CZilDoc::ckSaveSymbEx(const QString& file, const tagDVT2D* basePt, int ask) {
    const CKMarkupLayerScope userLayers(this);
    CZlBase* base = ckGetDBase();
    CZlEntGrp* grp = thisEntGrp();
    if (!base || !grp || file.isEmpty()) return 0;
    if (grp->ckGetSelCn() <= 0) {
        plat::messageBox(QStringLiteral("選択図形要素が無いので、保存できません！"), MB_OK | MB_ICONEXCLAMATION);
        return 0;
    }
    CKDReg2D masked;
    grp->_ckSelSymbMaskFile(&masked);
    if (grp->ckGetSelCn() <= 0) {
        plat::messageBox(QStringLiteral("シンボルとして保存できる図形要素が無いので、保存できません！"),
                         MB_OK | MB_ICONEXCLAMATION);
        return 0;
    }
    if (ask && !askOverwrite(file)) return 0;

    PartSaveWaitCursor wait;
    CZlRef& ref = base->theZlRef();
    struct Kept {
        CZlBase& base;
        int target;
        tagDVT2D vt;
        tagDREG2D reg;
        ~Kept() {
            base.m_iRevTarget = target;
            base.theZlRef().m_vtBase = vt;
            base.theZlRef().m_reg = reg;
        }
    } kept{*base, base->m_iRevTarget, ref.m_vtBase, ref.m_reg};
    CKDReg2D reg;
    if (grp->ckGetSelReg2DSymbTrim(&reg, 0)) ref.m_reg = reg;
    base->m_iRevTarget = 2;
    if (basePt) ref.m_vtBase = *basePt;

    CZlSymb symb;
    symb.ckLoadDef(base, -1);
    symb.m_vtIns = ref.m_vtBase;
    symb.m_dScale = 1.0;
    symb.m_dAngle = 0.0;
    const QString fileName = QFileInfo(file).fileName();
    symb.m_strName = fileName.left(fileName.indexOf(QLatin1Char('.')) < 0 ? fileName.size()
                                                                           : fileName.indexOf(QLatin1Char('.')));

    // A DXF or DWG target: the native symbol goes to the temporary name first.
    const bool convert = zilmsg::send(zilmsg::IsNeedCvt{file}) == 1;
    QString written = file;
    if (convert) {
        zilmsg::GetRefFnameS msg{file, {}};
        zilmsg::send(msg);
        if (msg.answer.isEmpty()) return 0;
        written = msg.answer;
    }

    _ckSet_TvBaseInfo(1, 1);
    plat::CMemFile mem(1u << 16);
    bool encoded = true;
    try {
        if (hasSuffix(written, u".sy3")) encoded = base->ckWriteSymbOldV(&mem) != 0;
        else base->ckWriteSymb(&mem, &symb);
    } catch (const plat::CException&) {
        encoded = false;
    }
    if (!encoded) {
        _ZilMessageBoxEx(3049, MB_OK | MB_ICONEXCLAMATION, qUtf16Printable(written));
        return 0;
    }
    const QByteArray bytes(reinterpret_cast<const char*>(mem.data()), qsizetype(mem.GetLength()));
    if (writeSymbBytes(written, bytes, s_nSymbWriteErrorForTests) != 1) return 0;
    if (!convert) return 1;

    // The selection goes to the target through the DXF writer; the temporary native symbol
    // is not kept. The target must really have been written.
    const FileStamp before = fileStamp(file);
    const int keptSel = base->m_bSelOnly;
    base->m_bSelOnly = 1;
    // A stop asked of an earlier conversion is not this write's.
    _CKMVar::sm_bDxfInterrupt = 0;
    const int dxf = grp->ckWriteDXF(file, Zilui_GetDxfParamPath());
    base->m_bSelOnly = keptSel;
    QFile::remove(written);
    const FileStamp after = fileStamp(file);
    if (dxf != 1) {
        tvapp::reportDxfFailure(file);
        return 0;
    }
    if (!after.exists || after == before) {
        _ZilMessageBoxEx(3049, MB_OK | MB_ICONEXCLAMATION, qUtf16Printable(file));
        return 0;
    }
    return 1;
}
