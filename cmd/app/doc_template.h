#pragma once
// The drawing template: makes a document, its view and its drawing window in the main frame,
// and keeps the open documents.

#include "platform/win_types.h"
#include "ui/settings/autosave_man.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

class CkExMDIFrameWnd;
class CZilChildFrame;
class CZilDoc;
class CZilView;
class QMenu;

class CZilDocTemplate : public CqnAutoSaveTemplate {
public:
    using DocFactory = std::function<CZilDoc*()>;
    using ViewFactory = std::function<CZilView*()>;

    // Empty factories make the plain document and view.
    explicit CZilDocTemplate(UINT resourceId, DocFactory doc = {}, ViewFactory view = {});
    ~CZilDocTemplate() override;
    CZilDocTemplate(const CZilDocTemplate&) = delete;
    CZilDocTemplate& operator=(const CZilDocTemplate&) = delete;

    UINT GetResourceId() const { return m_nResourceId; }
    // The template's menu (owned; null when the resource has none).
    QMenu* GetMenu() const { return m_pMenu.get(); }
    // The extension of the template's files.
    QString GetFilterExt() const { return QStringLiteral(".tvg"); }

    // A new drawing (empty path) or the file read into a new document, shown in a new drawing
    // window of the frame, which becomes the active one. Null when the document cannot be made
    // or read (nothing is left behind).
    CZilDoc* OpenDocumentFile(CkExMDIFrameWnd* frame, const QString& path);
    // One more drawing window (and view) of an open document in the frame, shown and active;
    // null when it cannot be made.
    CZilChildFrame* CreateNewFrame(CkExMDIFrameWnd* frame, CZilDoc* doc);
    // The open documents in the order they were made.
    const std::vector<CZilDoc*>& GetDocuments() const { return m_docs; }
    bool HasDocument(const CZilDoc* doc) const;
    // Closes the document's windows and deletes it.
    void CloseDocument(CZilDoc* doc);
    // Closes every document.
    void CloseAllDocuments();

    // The autosave's template (doc_autosave.cpp): a new untitled drawing in the application's
    // main frame, and a document given back closed.
    CqnAutoSaveDocument* CreateNewDocument() override;
    void RemoveDocument(CqnAutoSaveDocument* document) override;

private:
    void removeDocument(CZilDoc* doc);
    // The window of the document's view: created in the frame, shown, active and zoomed; the
    // document goes with its last window. Null when the window cannot be made.
    CZilChildFrame* showViewFrame(CkExMDIFrameWnd* frame, CZilDoc* doc, CZilView* view);

    UINT m_nResourceId;
    DocFactory m_docFactory;
    ViewFactory m_viewFactory;
    std::unique_ptr<QMenu> m_pMenu;
    std::vector<CZilDoc*> m_docs;
    int m_nUntitled = 0;
};
