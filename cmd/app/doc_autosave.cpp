// The document and the template as the autosave manager sees them (ui/settings/autosave_man.h):
// working copies are native files written whole, read back into new untitled drawings.

#include "cmd/app/doc.h"

#include "cmd/app/app.h"
#include "cmd/app/doc_template.h"
#include "cmd/app/main_frame.h"
#include "cmd/app/view.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/head_rec.h"
#include "db/core/prop.h"
#include "platform/atomic_file.h"
#include "ui/frame/ex_frame.h"

#include <QWidget>

#include <algorithm>

namespace {

// The text fields of the file attributes a temporary copy leaves empty, in their order.
char16_t* tempSaveField(CZlFileAtt& att, int i) {
    // Index 3 and anything beyond it give the password field. Both callers loop from 0 to 3, so
    // the hold's texts line up with these cases.
    switch (i) {
    case 0: return att.m_szProject;
    case 1: return att.m_szName;
    case 2: return att.m_szComment;
    default: return att.m_szPassword;
    }
}

} // namespace

void CZilDoc::ClearModified() { SetModifiedFlag(FALSE); }

BOOL CZilDoc::SaveToPath(const QString& path) {
    if (path.isEmpty() || !ckGetDBase()) return FALSE;
    // The document is serialized into memory first, so an exception during Serialize returns FALSE
    // before the file at the path has been touched.
    plat::CMemFile file(4096);
    try {
        plat::CArchive ar(&file, plat::CArchive::store);
        Serialize(ar);
        ar.Close();
    } catch (...) {
        return FALSE;
    }
    const QByteArray bytes(reinterpret_cast<const char*>(file.data()), qsizetype(file.GetLength()));
    // The octal mode 0600 lets only the file's owner read and write it.
    return plat::writeFileAtomic(path, bytes, nullptr, 0600) ? TRUE : FALSE;
}

BOOL CZilDoc::LoadFromPath(const QString& path) {
    CZlBase* base = ckGetDBase();
    // A read result of zero or below counts as failure. The layer status and the display filter
    // are reset only after a successful read.
    if (!base || ckReadNativeFile(path) <= 0) return FALSE;
    if (CZlEntGrp* grp = thisEntGrp()) grp->ckReSetLayerStatus();
    base->ckSetFilterDisp();
    return TRUE;
}

void CZilDoc::SetPathName(const QString& path, BOOL addToRecent) {
    (void)addToRecent; // the recent-file list is the application's, kept by its open commands
    SetPathName(path);
}

void CZilDoc::ShowFirstView() {
    CZilView* view = ckGetFirstView();
    if (!view) return;
    // The view may sit several widgets below its child window, so the parents are climbed until
    // one matches. If none does, nothing is shown.
    QWidget* frame = view->parentWidget();
    while (frame && !dynamic_cast<CkExMDIChildWnd*>(frame)) frame = frame->parentWidget();
    if (auto* child = dynamic_cast<CkExMDIChildWnd*>(frame)) {
        child->show();
        child->MDIActivate();
    }
}

void CZilDoc::ckBeginTempSave(TempSaveHold& hold) {
    CZlBase* base = ckGetDBase();
    if (!base) return;
    CZlFileAtt& att = base->theZlFileAtt();
    // Each text is copied to the hold before its whole buffer, terminator included, is zeroed.
    // Properties are appended to the hold, so a reused hold would bring back its earlier ones too;
    // pass a fresh one and hand it to ckEndTempSave afterwards.
    for (int i = 0; i < 4; ++i) {
        char16_t* field = tempSaveField(att, i);
        hold.texts[i] = QString::fromUtf16(field);
        std::fill(field, field + CZlFileAtt::kTextMax + 1, char16_t(0));
    }
    CZlProp& prop = base->theZlProp();
    for (int i = 0; i < prop.ckGetCn(); ++i) {
        QString name, value;
        prop.ckGetItem(i, name, value);
        hold.names.append(name);
        hold.values.append(value);
    }
    prop.ckEmpty();
}

void CZilDoc::ckEndTempSave(const TempSaveHold& hold) {
    CZlBase* base = ckGetDBase();
    if (!base) return;
    CZlFileAtt& att = base->theZlFileAtt();
    for (int i = 0; i < 4; ++i) {
        // An empty text needs no copy because ckBeginTempSave has already zeroed the field.
        if (hold.texts[i].isEmpty()) continue;
        char16_t* field = tempSaveField(att, i);
        // The length is capped at kTextMax, which leaves the last of the kTextMax + 1 units for
        // the terminator.
        const qsizetype n = std::min<qsizetype>(hold.texts[i].size(), CZlFileAtt::kTextMax);
        std::copy_n(reinterpret_cast<const char16_t*>(hold.texts[i].utf16()), n, field);
        field[n] = 0;
    }
    CZlProp& prop = base->theZlProp();
    // The items go back in the order they were taken, into the list ckBeginTempSave emptied.
    for (qsizetype i = 0; i < hold.names.size(); ++i)
        prop.ckAddItem(reinterpret_cast<const char16_t*>(hold.names[i].utf16()),
                       reinterpret_cast<const char16_t*>(hold.values[i].utf16()));
}

// ---- the template ----

CqnAutoSaveDocument* CZilDocTemplate::CreateNewDocument() {
    CZilApp* app = ckGetZilApp();
    // Without an application or a main frame there is nowhere to open the drawing, and the caller
    // gets null.
    CMainFrame* frame = app ? app->ckGetMainFrame() : nullptr;
    return frame ? OpenDocumentFile(frame, QString()) : nullptr;
}

void CZilDocTemplate::RemoveDocument(CqnAutoSaveDocument* document) {
    auto* doc = dynamic_cast<CZilDoc*>(document);
    // Documents that do not belong to this template are ignored.
    if (doc && HasDocument(doc)) CloseDocument(doc);
}
