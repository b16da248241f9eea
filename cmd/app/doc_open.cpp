// The reading side of the document: new drawings, opening a file by its kind, the open
// options, the share lock on the open file, SXF raster folders and the automation load.

#include "cmd/app/doc.h"

#include "cmd/app/app.h"
#include "cmd/app/cmd_ids.h"
#include "cmd/app/main_frame.h"
#include "cmd/ops/core/cmd_pack.h"
#include "cmd/ops/core/operate.h"
#include "cmd/pages/open_doc_dialog.h"
#include "cmd/pages/wn_sep_sy_dialog.h"
#include "db/core/base.h"
#include "db/core/dummy_doc.h"
#include "db/core/ent_grp.h"
#include "db/dxf/params/conv_prms.h"
#include "db/file/native/file_att.h"
#include "db/geom/mvar.h"
#include "db/geom/reg2d.h"
#include "platform/msgbox.h"
#include "platform/msgbus.h"
#include "res/zil_res.h"
#include "ui/files/dxf_progress.h"
#include "ui/files/load_drawing.h"
#include "ui/kit/kit_wnd.h"
#include "ui/kit/win_msg.h"
#include "ui/settings/conv_settings.h"
#include "ui/settings/profile_customize.h"
#include "ui/settings/profile_env.h"
#include "ui/settings/profile_init.h"
#include "ui/settings/profile_layer.h"
#include "ui/settings/ui_paths.h"

#include <QFileInfo>

#include <exception>
#include <string>

namespace {

// The oldest revision this program reads (the editions before it are another program's).
constexpr int kFirstReadRevision = 11;

bool hasExt(const QString& path, const char* ext) { return path.endsWith(QLatin1String(ext), Qt::CaseInsensitive); }

// Drawings of the native kinds, whose open options include exploding symbol blocks.
bool isNativeKindName(const QString& path) {
    return hasExt(path, ".tvg") || hasExt(path, ".piw") || hasExt(path, ".pi3");
}

CMainFrame* mainFrame() { return dynamic_cast<CMainFrame*>(tvui::mainWindow()); }

// The file to read for a path, as the frame's conversion hand-off answers: the path itself
// when it needs no conversion, a converted native file, or empty after a failure the frame
// has shown. Without a frame nothing can be converted: the path is read as it is.
QString fileToReadFor(const QString& path) { return zilFileToReadFor(path); }

int needsConversion(const QString& path) {
    return int(zilmsg::send(zilmsg::IsNeedCvt{path}) != 0);
}

// The default tool: through the application to every drawing, as a command is; a document
// the template has not listed yet (it lists a document once it is read) starts it alone.
void startDefaultTool(CZilDoc& doc) {
    CZilApp* app = ckGetZilApp();
    if (app && app->ckIsValidZilDoc(&doc))
        doc.ckCmdToolDefault();
    else
        doc.ckNewOpCommand(ID_TOOL_DEFAULT, &doc, 0);
}

// The conversion log of a DXF open.
struct CnvLog {
    bool on = false;
    void write(int code, const QString& path) const {
        if (on) Zilui_OutputDxfCnvLog(code, path);
    }
};

} // namespace

// ---- new drawings ----

BOOL CZilDoc::OnNewDocument() {
    if (!CZilDocBase::OnNewDocument()) return FALSE;
    // A child document for a parametric picture, parametric symbol or pattern: the opener
    // loads that file.
    const int childKind = _kGetOpenChildKind();
    if (childKind >= 1 && childKind <= 3) return TRUE;
    CZlBase* base = ckGetDBase();
    ckLoadInitInfo(base);
    ckLoadEnvInfo(base);
    ckLoadLayerInfo(base);
    startDefaultTool(*this);
    zilmsg::post(zilmsg::ChkDocCount{});
    return TRUE;
}

// ---- opening a file ----

BOOL CZilDoc::OnOpenDocument(const QString& path) {
    // Nothing here is embedded, so there is no contents to read without a file.
    if (path.isEmpty()) return FALSE;
    CZlBase* base = ckGetDBase();
    if (!base) return FALSE;
    const QString dxfParam = Zilui_GetDxfParamPath();

    // Symbols are appended into a new drawing that the application makes and shows. This
    // document stays unread and is discarded: kept, it would be an empty drawing titled with
    // the symbol file, and saving it would overwrite the symbol.
    if (hasExt(path, ".syd")) {
        if (CZilApp* app = ckGetZilApp()) app->OpenDocumentFile(path);
        return FALSE;
    }

    // Checks on the file.
    if (!QFileInfo(path).isFile()) {
        _ZilMessageBoxEx(3034, MB_OK | MB_ICONEXCLAMATION, qUtf16Printable(path));
        return FALSE;
    }
    CZilApp* app = ckGetZilApp();
    CZilDoc* same = app ? app->ckGetSamePathDoc(path) : nullptr;
    if (same == this) same = nullptr;
    // The look for another program's lock takes this document's lock in the same step, so of
    // two programs opening the file at once one reads it and the other asks. The lock stays
    // only when the open succeeds on a kind that keeps it.
    struct LockUntilOpened {
        plat::ShareLock& lock;
        bool keep = true;
        ~LockUntilOpened() {
            if (!keep) lock.release();
        }
    } lockGuard{m_shareLock};
    // Our own document's lock is no other program's: that case is the "already open" one.
    const bool ownLock = same && same->ckIsShareLocked();
    lockGuard.keep = ownLock;
    if (!ownLock && m_shareLock.lockUnlessHeld(path) == plat::ShareLock::Take::HeldElsewhere) {
        if (_ZilMessageBoxEx(3035, MB_YESNO | MB_ICONQUESTION, qUtf16Printable(path)) != IDYES) return FALSE;
        m_bSaveAs = 1;
    }
    if (same) {
        _ZilMessageBoxEx(3036, MB_OK | MB_ICONEXCLAMATION, qUtf16Printable(path));
        return FALSE;
    }

    // The file to read, by kind.
    int needCvt = needsConversion(path);
    const int kind = _ZilIsSupportedExtent(path);
    QString file;
    bool directDxf = false, sxf = false, noLock = false;
    CnvLog log;
    switch (kind) {
    case 0: {
        std::string revText;
        _kLoadZlFileAtt(path, nullptr, nullptr, &revText);
        // A file without a revision text is damaged: the reader says so. A known text of the
        // older editions, or one no edition wrote, is refused without a word.
        if (!revText.empty()) {
            const int revision = CZlHead::s_ckRevisionStrToNum(revText);
            if (revision < kFirstReadRevision) return FALSE;
        }
        file = fileToReadFor(path);
        break;
    }
    case 5:
        file = fileToReadFor(path);
        break;
    case 2: {
        log.on = Zilui_GetCnvLog() != 0;
        log.write(0, path);
        if (ckDxfReadsInProcess(dxfParam)) {
            directDxf = true;
            needCvt = 0;
            file = path;
        } else {
            file = fileToReadFor(path);
        }
        break;
    }
    case 3:
        sxf = true;
        file = path;
        break;
    case 4:
        needCvt = 0;
        noLock = true;
        file = path;
        break;
    default:
        return FALSE;
    }
    if (file.isEmpty()) {
        if (kind == 2) {
            log.write(2, path);
            log.write(999, path);
        }
        return FALSE;
    }
    if (kind == 2 && !directDxf) {
        log.write(1, path);
        log.write(999, path);
    }
    const bool converted = needCvt || file != path;

    // The open options.
    if (!ckGetLoadHeaderFlg(file, &m_nReadOpt[0], &m_nReadOpt[1], &m_nReadOpt[2])) return FALSE;
    const int envFlags = m_nReadOpt[0], initVal = m_nReadOpt[1], layers = m_nReadOpt[2];

    czInvalidDBDraw();
    _CKMVar::sm_bV4PiwCnvMode = needCvt;
    const auto fail = [] {
        _CKMVar::sm_bV4PiwCnvMode = 0;
        return FALSE;
    };

    bool paperLayout = false;
    if (sxf) {
        if (!QFileInfo(file).isFile()) return fail();
        ckLoadEnvInfo(base);
        ckLoadInitInfo(base);
        CZlBase::sm_bSXF_APIMode = hasExt(file, ".sfc") ? 1 : 0;
        CZlEntGrp* grp = thisEntGrp();
        CMainFrame* frame = mainFrame();
        if (!grp || !grp->ckReadSXF(file)) {
            base->ckClearSXFCvTab(0);
            if (frame) {
                if (m_manageSxfFiles.isEmpty()) {
                    frame->ckDelManageSxfFiles(CZlBase::sm_csSXF_Path);
                } else {
                    for (const QString& name : std::as_const(m_manageSxfFiles)) frame->ckDelManageSxfFiles(name);
                }
            }
            m_manageSxfFiles.clear();
            CZlBase::sm_csSXF_Path.clear();
            return fail();
        }
        // The figure files the reader wrote beside the drawing; names from the file become
        // plain file names, so none of them reaches outside that folder.
        for (const auto& [name, info] : base->m_mapSXFSFig) {
            const QString managed = CZlBase::sm_csSXF_Path + ckToFileNameChars(name) +
                                    ((info && info->type == 4) ? QStringLiteral(".syd") : QStringLiteral(".tvg"));
            m_manageSxfFiles.append(managed);
            if (frame) frame->ckSetManageSxfFiles(managed);
        }
        base->ckClearSXFCvTab(0);
        base->theZlRef().m_vtBase = tagDVT2D{0.0, 0.0};
        CKDReg2D reg;
        grp->ckCalReg2D(0, &reg);
    } else if (directDxf) {
        // A stop request left by an earlier conversion is not one for this read.
        _CKMVar::sm_bDxfInterrupt = 0;
        StartDxfIntDlg(file, 1);
        ckLoadInitInfo(base);
        ckLoadEnvInfo(base);
        ckLoadLayerInfo(base);
        CZlEntGrp* grp = thisEntGrp();
        const int ok = grp ? grp->ckReadDXF(file, dxfParam, envFlags & 1, initVal, layers) : 0;
        Zilui_SetConvTempFile(QString());
        // Closes the progress display.
        _CKMVar::sm_bDxfInterrupt = 1;
        if (!ok) {
            log.write(2, path);
            log.write(999, path);
            return fail();
        }
        log.write(1, path);
        log.write(999, path);
        CZlDxfConvPrms prms;
        prms.ckLoadParamFile(dxfParam);
        paperLayout = !prms.m_in.m_strInPaperSpaceName.isEmpty();
    } else {
        base->m_dwSepFlags &= ~1;
        const int read = ckReadNativeFile(file);
        if (read <= 0) {
            // No memory is not a damaged file: the message names the cause.
            if (read < 0) _ZilMessageBox(2136, MB_OK | MB_ICONEXCLAMATION);
            else _ZilMessageBoxEx(3037, MB_OK | MB_ICONEXCLAMATION, qUtf16Printable(path));
            return fail();
        }
    }

    // The common end.
    if (base->m_dwSepFlags & 1) ckShowSepSymbNotice();
    _CKMVar::sm_bV4PiwCnvMode = 0;
    if (CMainFrame* frame = mainFrame()) {
        for (const QString& name : std::as_const(m_manageSxfFiles)) frame->ckDelManageSxfFiles(name);
    }
    m_manageSxfFiles.clear();

    if (!sxf && !noLock && !converted && !paperLayout) {
        // Not held yet when another program held it at the look.
        if (!m_shareLock.held()) ckShareLockFile(path);
        lockGuard.keep = true;
    }
    if (CZlEntGrp* grp = thisEntGrp()) grp->ckReSetLayerStatus();
    if (QWidget* main = ckGetMainFrameWnd()) tvui::SendMessage(main, WM_COMMAND, ID_FILTER_REFRESH, 0);
    ckOnDefComStyleChx(2);
    base->ckSetFilterDisp();
    startDefaultTool(*this);
    if (base->m_iRevFile > kFirstReadRevision) ckChkPrnSheetSetting();
    zilmsg::send(zilmsg::ChkDocCount{});
    return TRUE;
}

int CZilDoc::ckReadNativeFile(const QString& file) {
    // Regular files only: a pipe or a device would block or never end.
    if (!QFileInfo(file).isFile()) return 0;
    plat::CFile f;
    if (!f.Open(file, plat::CFile::modeRead | plat::CFile::shareDenyWrite)) return 0;
    DeleteContents();
    try {
        plat::CArchive ar(&f, plat::CArchive::load);
        Serialize(ar);
        ar.Close();
    } catch (const plat::CMemoryException&) {
        return -1;
    } catch (const std::bad_alloc&) {
        return -1;
    } catch (const plat::CException&) {
        return 0;
    } catch (const std::exception&) {
        return 0;
    }
    SetModifiedFlag(FALSE);
    return 1;
}

// ---- the open options ----

int CZilDoc::ckGetLoadHeaderFlg(const QString& path, int* envFlags, int* initVal, int* layers) {
    CZlBase* base = ckGetDBase();
    const bool nativeKind = isNativeKindName(path);
    if (base) base->m_bNativeFile = nativeKind ? 1 : 0;

    int env = 3, init = 1, layer = 1, explode = 0;
    if (_CKMVar::szl_bOnActiveX && !_CKMVar::szl_bOpenSetDlg) {
        env = _CKMVar::szl_bLoadEnv;
        init = _CKMVar::szl_bLoadDef;
        layer = _CKMVar::szl_bLoadLayer;
        explode = _CKMVar::szl_bSepSymb;
    } else if (!path.isEmpty() && !hasExt(path, ".pr3")) {
        CDlgOpenDoc dlg(tvui::mainWindow());
        dlg.m_bSepEnable = nativeKind;
        CKCmdPack pack(CKCmdPack::kLoad, -1, int(ID_FILE_OPEN));
        bool show = true;
        if (_CKMVar::szl_bOnActiveX) {
            dlg.m_bLoadEnv = _CKMVar::szl_bLoadEnv & 1;
            dlg.m_bLoadLtype = (_CKMVar::szl_bLoadEnv >> 1) & 1;
            dlg.m_bLoadDef = _CKMVar::szl_bLoadDef;
            dlg.m_bLoadLayer = _CKMVar::szl_bLoadLayer;
            dlg.m_bSepSymb = _CKMVar::szl_bSepSymb;
        } else {
            if (ckCommandParam(ID_FILE_OPEN, &pack)) {
                const CKCmdPrmValue& v = *pack.m_pValues;
                const int flags = int(v.ckGetValue(0));
                dlg.m_bLoadEnv = flags & 1;
                dlg.m_bLoadLtype = (flags >> 1) & 1;
                dlg.m_bLoadDef = int(v.ckGetValue(1));
                dlg.m_bLoadLayer = int(v.ckGetValue(2));
                if (nativeKind) dlg.m_bSepSymb = int(v.ckGetValue(3));
            }
            CZilApp* app = ckGetZilApp();
            show = app && app->ckIsInteractive() && !Zilui_GetOpenOmit();
        }
        if (show && dlg.DoModal() != IDOK) return 0;
        m_rcOpenOpt = dlg.m_rcWnd;
        // The frame repaints what the dialog covered.
        zilmsg::send(zilmsg::MenuReDraw{m_rcOpenOpt});
        env = (dlg.m_bLoadEnv ? 1 : 0) | (dlg.m_bLoadLtype ? 2 : 0);
        init = dlg.m_bLoadDef ? 1 : 0;
        layer = dlg.m_bLoadLayer ? 1 : 0;
        explode = dlg.m_bSepSymb ? 1 : 0;
        // Remembered for the next open; the values after these (the notice's mark) stay.
        CKCmdPrmValue& v = *pack.m_pValues;
        v.ckSetValue(0, env);
        v.ckSetValue(1, init);
        v.ckSetValue(2, layer);
        if (nativeKind) v.ckSetValue(3, explode);
        pack.m_nMode = CKCmdPack::kStore;
        ckCommandParam(ID_FILE_OPEN, &pack);
    }
    if (base) base->m_bSepBlock = explode;
    if (envFlags) *envFlags = env;
    if (initVal) *initVal = init;
    if (layers) *layers = layer;
    return 1;
}

void CZilDoc::ckShowSepSymbNotice() {
    CZilApp* app = ckGetZilApp();
    // Shown only when the open options were not asked.
    const bool optionsShown = app && app->ckIsInteractive() && !Zilui_GetOpenOmit();
    if (optionsShown) return;
    CKCmdPack pack(CKCmdPack::kLoad, -1, int(ID_FILE_OPEN));
    if (!ckCommandParam(ID_FILE_OPEN, &pack)) return;
    CKCmdPrmValue& v = *pack.m_pValues;
    if (v.m_nCount >= 5 && v.ckGetValue(4) != 0.0) return;
    CDlgWnSepSy dlg(tvui::mainWindow());
    dlg.DoModal();
    if (!dlg.m_bNoShow) return;
    v.ckSetValue(4, 1.0);
    pack.m_nMode = CKCmdPack::kStore;
    ckCommandParam(ID_FILE_OPEN, &pack);
}

// ---- the share lock ----

void CZilDoc::ckShareLockFile(const QString& path) {
    const QString target = path.isEmpty() ? GetPathName() : path;
    // The document's own earlier lock is no other program's.
    m_shareLock.release();
    if (!target.isEmpty()) m_shareLock.lockUnlessHeld(target);
}

void CZilDoc::ckShareReleaseFile() { m_shareLock.release(); }

// ---- SXF raster folders ----

void CZilDoc::ckSetManageSXFFiles(const QString& folder) {
    if (!m_pOperate) return;
    const UINT id = UINT(m_pOperate->ckGetCmdID());
    if (id != ID_FILE_APPEND && id != ID_FILE_ADDREF) return;
    if (CMainFrame* frame = mainFrame()) frame->ckSetManageSxfFiles(folder);
}

// ---- automation ----

CZlBase* CZilDoc::cxLoadFile(const QString& path) { return zilLoadDrawingFile(ckGetDBase(), path); }
