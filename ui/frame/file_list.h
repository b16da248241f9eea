#pragma once
// The symbol manager's item list: the current group's items as tiles (picture and label),
// filtered by shown flag, projection view and search text, sorted and arranged; items are
// reordered by dragging and files registered by dropping them. The search box above it.

#include "ui/kit/or_edit.h"

#include <QList>
#include <QListWidget>
#include <QPair>
#include <QPixmap>
#include <QPoint>
#include <QSize>
#include <QString>

#include <QPointer>

#include <cstdint>
#include <memory>

class CkExSymbolCatalog;
struct CkExThumbPass;
struct CkExThumbResult;
class QThread;
struct CkExPartsItem;
class QLabel;

// What the list asks of the pane holding it (its parent or grandparent).
class CkExFileListOwner {
public:
    virtual ~CkExFileListOwner() = default;
    virtual CkExSymbolCatalog* GetCatalog() = 0;
    virtual int GetCurGroup() const = 0;
    // Registers (folder, name) pairs into the current group at the list position (-1 = end).
    virtual void AddDropFileInfos(const QList<QPair<QString, QString>>& files, int pos) = 0;
    virtual bool SaveData() = 0;
    virtual void SetCaptionModeText(const QString& text, int redraw) = 0;
    virtual void EnableAddButton(bool on) = 0;
    // Fills the list again for the current tab (applies the search text).
    virtual void OnActiveTabItemChanged() = 0;
};

class CkExFileSearchBox : public CorEdit {
public:
    explicit CkExFileSearchBox(QWidget* parent = nullptr);
    void DoEnter() override;

protected:
    void paintEvent(QPaintEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
};

class CkExFileListCtrl : public QListWidget {
public:
    enum SortKey { SortOrder = 0, SortName = 1, SortDate = 2, SortType = 3, SortSize = 4 };
    enum PathKind { PathItem = 0, PathThumbSource = 1, PathCache = 2 };

    explicit CkExFileListCtrl(QWidget* parent = nullptr);
    ~CkExFileListCtrl() override;

    // The projection view's name (0-9), empty outside.
    static QString ViewName(int view);
    // Tile picture size of an icon kind (kind 2 as last read from the settings).
    static QSize IconSize(int kind);

    CkExFileListOwner* GetOwner() const;
    void SetSearchBox(CkExFileSearchBox* box) { m_pSearch = box; }

    void FillList(CkExSymbolCatalog* catalog, int group);
    int InsertPart(int pos, const CkExPartsItem& item, int index);
    bool DeletePart(int row);
    void SetIconKind(int kind);
    void SetViewFilter(int view);
    void SetRegistMode(bool on);
    void ArrangeItems();
    void SortItems();
    void FitIconSpacing();
    void SelectItem(int row);
    int GetFirstSelected() const;
    // Starts a thumbnail pass (refresh: renew the pictures of changed files) on a worker
    // thread, ending the running one; false while the main window is hidden (the pane's timer
    // 100 tries again).
    bool StartThumbnails(bool refresh);
    // Ends the running pass (its worker stops before its next item).
    void EndThumbnails();
    bool ThumbnailsBusy() const;
    // A pass's finished picture or request, and its end (UI thread).
    void ThumbResult(int passId, const CkExThumbResult& result);
    void ThumbPassDone(int passId);
    // A rendering of a native drawing of the size, saved as JPEG (quality 100) at cache when
    // given; null when the drawing cannot be read.
    static QImage RenderDrawingThumb(const QString& path, const QString& cache, const QSize& size);
    // The same for a DXF/DWG or SXF file, read into a new drawing by the database's readers
    // without a message box; readPath, when given, is a DXF converted from the DWG at path
    // (DWG files are converted off the UI thread). Null for other kinds, a file that cannot be
    // read or one too large for a tile.
    static QImage RenderForeignThumb(const QString& path, const QString& readPath, const QString& cache,
                                     const QSize& size);
    // A tile with the command's toolbar picture or the file type's icon; null without one.
    QImage MakeIconPicture(const QString& path, int cmdId, const QSize& size) const;

    // The catalogue index of a list row, -1 for none.
    int ItemIndex(int row) const;
    // The row's picture in m_imageList (0 = the blank tile), -1 for no row.
    int ItemImage(int row) const;
    QString GetLabel(const CkExPartsItem& item) const;
    QString GetItemPath(const CkExPartsItem& item) const;
    QString GetThumbSrcPath(const CkExPartsItem& item) const;
    // What using an item does: a command, a program, a symbol, an image, a text file, a drawing
    // that opens, anything else.
    enum ItemKind { KindCommand, KindProgram, KindSymbol, KindImage, KindText, KindDrawing, KindOther };
    static ItemKind GetItemKind(const CkExPartsItem& item, const QString& path);
    // A drawing that places normally or as a reference (.tvg, .syd, DXF/DWG).
    static bool IsPlaceableDrawing(const QString& path);
    // bolt.syd in F gives F/bolt_syd_S.jpg (kind 0), _M.jpg (1), _L.jpg (2); -1 = current kind.
    QString GetThumbCachePath(const CkExPartsItem& item, int kind = -1) const;
    void DeleteThumbFiles(const CkExPartsItem& item);

    // The thumbnail maker's questions, answered on the UI thread: a path of a row by kind
    // (empty when there is none), the stored last-write time's high or low part, storing it,
    // deleting the row's cache files.
    QString WorkerGetPath(int row, int kind) const;
    uint32_t WorkerGetFileTime(int row, bool high) const;
    bool WorkerSetFileTime(int row, bool high, uint32_t value);
    bool WorkerDelThumb(int row);

    // The menus of an item (row >= 0) and of the list (row -1) at a screen point, and the
    // actions on a row; each action returns what the pane's operation returned, 0 when the
    // item could not be used (a missing file is reported).
    void OnItemMenu(int row, const QPoint& screen);
    void OnListMenu(const QPoint& screen);
    int UseItem(int row);
    int RunCommand(int row);
    int RunProgram(int row);
    int OpenWithShell(const QString& path);
    int PlaceSymbol(int row, int kind);
    int PlaceDrawing(int row, int refer);
    int PlaceImage(int row);
    int PlaceTextFile(int row);
    int OpenDrawing(int row);
    // The item's placement scale n / m, or the fallback when it has none.
    static double ItemScale(const CkExPartsItem& item, double fallback);

    int m_bVertical = 0;
    int m_nSortKey = 0;
    int m_bSortDesc = 0;
    int m_bShowLabel = 1;
    int m_bRegistMode = 1;
    int m_nViewFilter = 0;
    int m_nIconKind = 1;
    QList<QPixmap> m_imageList; // picture 0: a blank tile
    QSize m_sizeIcon{128, 102};
    int m_nDragItem = -1;
    QPoint m_ptDrag;

protected:
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    CkExSymbolCatalog* catalog() const;
    const CkExPartsItem* itemAt(int row) const;
    void resetImages();
    void refill();
    int compare(const CkExPartsItem& a, const CkExPartsItem& b);
    void endDrag();
    class CkExSymbolManager* pane() const;
    // The row's item and path; false (with message 2101 when asked) for a missing file.
    bool existingFile(int row, const CkExPartsItem** item, QString* path, bool report = true) const;
    // Properties of an item: the item dialog, then the catalogue read again.
    void itemProperties(int row);

    void waitThumbThreads();

    std::shared_ptr<CkExThumbPass> m_pThumbPass; // the running pass
    int m_nThumbPass = 0;
    bool m_bThumbReplaced = false;
    QList<QPointer<QThread>> m_thumbThreads;
    QLabel* m_pDragImage = nullptr;
    CkExFileSearchBox* m_pSearch = nullptr;
    CkExSymbolCatalog* m_pCatalog = nullptr; // as last filled
    int m_nGroup = -1;
    bool m_bDragArmed = false;
};
