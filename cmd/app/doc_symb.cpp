// Placing other files: the file choices of the append and add-symbol commands with the head of
// the chosen file read, and the child documents that hold a symbol for base-point-change
// placement or a parametric drawing for its execution.

#include "cmd/app/doc.h"

#include "cmd/app/cmd_ids.h"
#include "cmd/app/view.h"
#include "cmd/ops/core/operate.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/core/pic_info.h"
#include "db/file/native/file_att.h"
#include "db/geom/mvar.h"
#include "platform/msgbox.h"
#include "platform/msgbus.h"
#include "res/zil_res.h"
#include "ui/files/file_dialog.h"
#include "ui/frame/frame_msgs.h"
#include "ui/kit/kit_wnd.h"
#include "ui/kit/win_msg.h"

#include <QFileInfo>

#include <string>

int CZilDoc::s_nAppendFilterIndex = 1;
int CZilDoc::s_nAddSymbFilterIndex = 1;

namespace {

bool endsWithExt(const QString& path, QStringView ext) { return path.endsWith(ext, Qt::CaseInsensitive); }

// The open dialog of the two placing commands; the chosen path, or empty when cancelled.
QString choosePlacedFile(CZilDoc& doc, const QString& title, const QString& filter, QStringView defExt,
                         int pathType, int& filterIndex) {
    CKFileDialog dlg(1, defExt, QString(), 0x1006, filter, tvui::mainWindow());
    const CKOperate* ope = doc.ckGetOperate();
    dlg.SetHelpID(int(_ZilGetCommandHelpID(ope ? UINT(ope->ckGetCmdID()) : 0, 1)));
    dlg.SetDbBase(doc.ckGetDBase());
    dlg.SetFilterIndex(filterIndex);
    dlg.SetPathType(pathType);
    dlg.SetTitle(title);
    if (dlg.DoModal() != IDOK) return QString();
    filterIndex = dlg.GetFilterIndex();
    return dlg.GetPathName();
}

// After a child document's drawing was filled: layers, display filter, styles and the view.
void refreshChild(CZilDoc& doc) {
    CZlBase* base = doc.ckGetDBase();
    if (CZlEntGrp* grp = doc.thisEntGrp()) grp->ckReSetLayerStatus();
    if (QWidget* main = doc.ckGetMainFrameWnd()) tvui::PostMessage(main, WM_COMMAND, ID_FILTER_REFRESH, 0);
    doc.ckOnDefComStyleChx(2);
    if (base) base->ckSetFilterDisp();
    if (CZilView* view = doc.ckGetFirstView()) view->kZoomFirst();
}

// The file to read for a name (converted first when it must be); empty when there is none.
QString fileToRead(const QString& file) {
    zilmsg::GetRefFnameL msg{file, {}};
    zilmsg::send(msg);
    return msg.answer;
}

// Deletes the markups of the group; the counters and extents are rebuilt.
void removeMarkups(CZlEntGrp& grp) {
    std::vector<int> found;
    for (int i = grp.ckGetEntCn() - 1; i >= 0; --i)
        if (CZlEnt* ent = grp.ckGetEntAt(i); ent && ent->IsMarkuped()) found.push_back(i);
    for (size_t k = 0; k < found.size(); ++k) grp._ckRemove(found[k], 1, k + 1 == found.size() ? 1 : 0);
    if (!found.empty()) grp.ckCalReg2D(0, nullptr);
}

} // namespace

// ---- file choices ----

int CZilDoc::_ckFileAppendPre(const QString& title, const QString& filter, QString* path, QString* name,
                              tagDVT2D* basePt, int* paramCn, CZlProp* props, CKDReg2D* extents, double* pscale) {
    CZlBase* base = ckGetDBase();
    if (!base) return 0;
    const QString chosen = choosePlacedFile(*this, title, filter, u"*.tvg", 2, s_nAppendFilterIndex);
    if (chosen.isEmpty()) return 0;
    if (path) *path = chosen;
    if (name) *name = QFileInfo(chosen).fileName();
    if (endsWithExt(chosen, u".pi3") || endsWithExt(chosen, u".pr3"))
        return base->ckAppendPreOldV(chosen, basePt, paramCn, props, extents, 1, pscale);
    return base->ckAppendPre(chosen, basePt, paramCn, props, extents, 1, pscale);
}

int CZilDoc::_ckFileAddSymbPre(const QString& title, const QString& filter, QString* path, QString* name,
                               tagDVT2D* basePt, int* paramCn, CZlProp* props, CKDReg2D* extents) {
    CZlBase* base = ckGetDBase();
    if (!base) return 0;
    const QString chosen = choosePlacedFile(*this, title, filter, u"*.syd", 4, s_nAddSymbFilterIndex);
    if (chosen.isEmpty()) return 0;
    if (path) *path = chosen;
    if (name) *name = QFileInfo(chosen).fileName();
    if (endsWithExt(chosen, u".sy3"))
        return base->ckAppendPreOldV(chosen, basePt, paramCn, props, extents, 1, nullptr);
    // Symbols of the older edition cannot be placed.
    std::string revision;
    _kLoadZlFileAtt(chosen, nullptr, nullptr, &revision);
    if (revision == "T-Vane Brandel V5.0/W") return 0;
    return base->ckAppendPre(chosen, basePt, paramCn, props, extents, 1, nullptr);
}

// ---- child documents ----

int CZilDoc::ckOnAppendSymbDocument(const QString& file, CZilDoc* source) {
    if (!QFileInfo(file).isFile()) {
        _ZilMessageBoxEx(3034, MB_OK | MB_ICONEXCLAMATION, qUtf16Printable(file));
        return 0;
    }
    CZlBase* base = ckGetDBase();
    if (!base) return 0;
    m_nChildStatus = 4;
    const QString read = fileToRead(file);
    if (read.isEmpty()) return 0;
    // The placing command's point; the mirror and layer options of the placing command come
    // with that command.
    tagDVT2D at{0.0, 0.0};
    if (CKOperate* ope = source ? source->ckGetOperate() : nullptr)
        if (const tagDVT2D* p = ope->ckGetStepBasePointPtr()) at = *p;
    const WORD layer = WORD(base->ckGetCZlPicInfo()->ckGetDefLayer());
    const int added = endsWithExt(read, u".sy3")
                          ? base->ckAppendOldV(read, at, 1.0, 0.0, 1.0, 0.0, 0.0, 0, 0, 1, 0, layer, 0, nullptr, 1, 1)
                          : base->ckAppend(read, at, 1.0, 0.0, 1.0, 0.0, 0.0, 0, 0, 1, 0, layer, 0, nullptr, 1, 1);
    if (added < 0) {
        _ZilMessageBoxEx(3037, MB_OK | MB_ICONEXCLAMATION, qUtf16Printable(file));
        return 0;
    }
    refreshChild(*this);
    ckNewOpCommand(ID_SYMB_LOCATE_WORKDB, this, 0);
    ckChangePropSheet(0, 0);
    return 1;
}

int CZilDoc::ckOnOpenParamDocument(const QString& file, int kind) {
    if (!QFileInfo(file).isFile()) {
        _ZilMessageBoxEx(3034, MB_OK | MB_ICONEXCLAMATION, qUtf16Printable(file));
        return 0;
    }
    CZlBase* base = ckGetDBase();
    if (!base) return 0;
    m_nChildStatus = kind;
    const QString read = fileToRead(file);
    if (read.isEmpty()) return 0;
    if (ckReadNativeFile(read) <= 0) {
        _ZilMessageBoxEx(3037, MB_OK | MB_ICONEXCLAMATION, qUtf16Printable(file));
        return 0;
    }
    if (kind < 3 && base->ckGetParamCn() == 0) {
        _ZilMessageBox(3130, MB_OK | MB_ICONEXCLAMATION);
        return 0;
    }
    if (CZlEntGrp* grp = thisEntGrp()) removeMarkups(*grp);
    refreshChild(*this);
    if (kind == 4) {
        ckNewOpCommand(ID_SYMB_LOCATE_WORKDB, this, 0);
        ckChangePropSheet(0, 0);
        return 1;
    }
    return ckChildParamExec();
}

int CZilDoc::ckOnAppendPatternDocument(const QString& file, CZilDoc* source) {
    (void)file, (void)source;
    return 0;
}
