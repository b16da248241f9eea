#pragma once
// The picture of a drawing for other programs: the drawing (or, while the database's
// selection-only switch is set, its selection) drawn at ten logical units a screen pixel of
// its view, its extent in 0.01 mm, and the clipboard forms of that picture (PNG and SVG).
// Embedding a drawing in another program's document is not possible here: the item only
// renders.

#include "platform/file.h"
#include "platform/geometry.h"
#include "platform/win_types.h"

#include <QByteArray>
#include <QImage>

class CDC;
class CZilDoc;
class QMimeData;

class CZilSrvrItem {
public:
    // Logical units per screen pixel of the view.
    static constexpr int kUnitsPerPixel = 10;
    // Around a selection: millimetres on every side, and the least pixel margin beside the
    // widest display pen.
    static constexpr double kSelMarginMM = 5.0;
    static constexpr int kSelMarginPx = 15;
    // The content aspect of OnGetExtent.
    static constexpr int kAspectContent = 1;
    // Longest side of the PNG picture in pixels (a larger region is scaled down to it).
    static constexpr int kMaxImageSide = 4096;

    explicit CZilSrvrItem(CZilDoc* doc);
    CZilDoc* GetDocument() const { return m_pDoc; }

    // The document's own Serialize, both directions.
    void Serialize(plat::CArchive& ar);
    // Draws the drawing into dc (top left of the output rectangle at the device origin); a black
    // screen background is drawn black on white and the screen keeps its colours. size: the
    // picture's size in 0.01 mm. TRUE.
    BOOL OnDraw(CDC* dc, CSize& size);
    // Content aspect: the size the drawing would have, in 0.01 mm, nothing drawn; other
    // aspects FALSE.
    BOOL OnGetExtent(int aspect, CSize& size);
    // The rendering both use: scale device units per screen pixel (10 for the picture); dc null
    // or draw 0: only the size. Without a view nothing is drawn and size is left as it was.
    BOOL ckOnDrawEx(CDC* dc, CSize& size, BOOL draw, double scale = kUnitsPerPixel);
    // The output rectangle at scale units per screen pixel (in the view's device frame times
    // scale): the selection region widened by 5 mm and the pen margin while the selection-only
    // switch is set, else the view's client rectangle. 0 without a view.
    int ckGetOutputRect(CRect& out, double scale) const;

    // The picture as an image at screen size (scaled down to kMaxImageSide); null without a view.
    QImage ckRenderImage();
    // The picture as SVG at ten units a pixel, its size in millimetres; empty without a view.
    QByteArray ckRenderSvg();
    // Adds the picture to the data: "image/png" and "image/svg+xml". 0 without a view.
    int ckAddPictureData(QMimeData& data);

private:
    CZilDoc* m_pDoc;
};
