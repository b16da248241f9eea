/*
 * Opens drawings, gives them windows and ends them, with m_docs as the list of what is open. A new
 * document is filled first, then gets a view, is listed and is shown by showViewFrame, which
 * CreateNewFrame shares for further windows. When such a window is destroyed, the document goes
 * too if no view is left. Pointers are checked with HasDocument because one may outlive its
 * document.
 */
#include "cmd/app/doc_template.h"

#include "cmd/app/child_frame.h"
#include "cmd/app/doc.h"
#include "cmd/app/menu_keys_res.h"
#include "cmd/app/view.h"

#include <QMenu>
#include <QTimer>

#include <algorithm>

CZilDocTemplate::CZilDocTemplate(UINT resourceId, DocFactory doc, ViewFactory view)
    : m_nResourceId(resourceId), m_docFactory(std::move(doc)), m_viewFactory(std::move(view)),
      m_pMenu(ckLoadMenu(resourceId, resourceId == IDR_ZIL_DOC_SOLID)) {}

CZilDocTemplate::~CZilDocTemplate() {
    // The list is emptied before the first ckDestroy, so a lookup made meanwhile finds nothing to
    // destroy twice.
    const std::vector<CZilDoc*> docs = std::move(m_docs);
    m_docs.clear();
    for (CZilDoc* doc : docs) doc->ckDestroy();
}

bool CZilDocTemplate::HasDocument(const CZilDoc* doc) const {
    return std::find(m_docs.begin(), m_docs.end(), doc) != m_docs.end();
}

CZilDoc* CZilDocTemplate::OpenDocumentFile(CkExMDIFrameWnd* frame, const QString& path) {
    if (!frame) return nullptr;
    // The unique_ptr deletes the document on the early returns below; after release() the list
    // holds it and removeDocument ends it through ckDestroy.
    std::unique_ptr<CZilDoc> doc(m_docFactory ? m_docFactory() : new CZilDoc);
    if (!doc) return nullptr;
    if (path.isEmpty()) {
        if (!doc->OnNewDocument()) return nullptr;
        // The number rises only after OnNewDocument succeeds, so a refusal there uses none up: 図面1
        // is still the next title.
        doc->SetTitle(QStringLiteral("図面%1").arg(++m_nUntitled));
    } else {
        if (!doc->OnOpenDocument(path)) return nullptr;
        doc->SetPathName(path);
    }
    CZilView* view = m_viewFactory ? m_viewFactory() : new CZilView;
    doc->AddView(view);
    CZilDoc* raw = doc.release();
    m_docs.push_back(raw);
    if (!showViewFrame(frame, raw, view)) {
        removeDocument(raw);
        return nullptr;
    }
    return raw;
}

CZilChildFrame* CZilDocTemplate::CreateNewFrame(CkExMDIFrameWnd* frame, CZilDoc* doc) {
    if (!frame || !HasDocument(doc)) return nullptr;
    CZilView* view = m_viewFactory ? m_viewFactory() : new CZilView;
    doc->AddView(view);
    CZilChildFrame* child = showViewFrame(frame, doc, view);
    if (!child) doc->RemoveView(view);
    return child;
}

CZilChildFrame* CZilDocTemplate::showViewFrame(CkExMDIFrameWnd* frame, CZilDoc* doc, CZilView* view) {
    auto* child = new CZilChildFrame;
    // A window that cannot be made goes by itself, with the view.
    if (!child->Create(frame, view)) return nullptr;
    child->setWindowTitle(doc->GetTitle());
    child->setWindowIcon(frame->windowIcon());
    // The document goes with its last window; the windows left are numbered again.
    QObject::connect(child, &QObject::destroyed, frame, [this, doc, frame] {
        // The views are counted on a later pass of the event loop, not while the window is being
        // destroyed. CloseDocument may have ended doc by then, so HasDocument, which only compares
        // the pointer, comes first.
        QTimer::singleShot(0, frame, [this, doc] {
            if (!HasDocument(doc)) return;
            if (doc->ckGetViews().empty()) removeDocument(doc);
            else doc->updateWindowTitles();
        });
    });
    child->show();
    child->MDIActivate();
    doc->updateWindowTitles();
    // The first zoom sizes the shown window from the drawing's window information.
    view->OnInitialUpdate();
    return child;
}

void CZilDocTemplate::removeDocument(CZilDoc* doc) {
    const auto it = std::find(m_docs.begin(), m_docs.end(), doc);
    if (it == m_docs.end()) return;
    m_docs.erase(it);
    doc->ckDestroy();
}

void CZilDocTemplate::CloseDocument(CZilDoc* doc) {
    if (!HasDocument(doc)) return;
    const std::vector<CZilViewBase*> views = doc->ckGetViews();
    for (CZilViewBase* v : views) {
        auto* w = dynamic_cast<QWidget*>(v);
        if (auto* child = w ? dynamic_cast<CkExMDIChildWnd*>(w->parentWidget()) : nullptr) child->DestroyWindow();
    }
    removeDocument(doc);
}

// Ends because CloseDocument takes its document out of m_docs each time, the newest first.
void CZilDocTemplate::CloseAllDocuments() {
    while (!m_docs.empty()) CloseDocument(m_docs.back());
}
