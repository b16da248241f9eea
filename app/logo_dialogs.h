#pragma once
// The splash box shown while the program starts and the about box with its picture button.

#include "ui/kit/qn_dialog.h"

#include <QAbstractButton>
#include <QImage>
#include <QRegion>

class QPainter;

// The about picture as a button: it draws picture 4000 scaled to its whole client area by
// nearest neighbour, whatever its state.
class CBtnZilLogo : public QAbstractButton {
public:
    explicit CBtnZilLogo(QWidget* parent = nullptr);

    // Draws the picture into the rectangle (origin at the button's top-left); nothing when the
    // picture cannot be loaded or the scaled image cannot be made.
    virtual void DrawItem(QPainter& painter, const QRect& rect);

    // The picture scaled to width x height: destination pixel (x, y) is the source pixel
    // (trunc(x * bw / width), trunc(y * bh / height)). A null image for an empty source or
    // size, or when the image cannot be allocated.
    static QImage ScaleNearest(const QImage& source, int width, int height);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_bitmap;
    bool m_bLoadTried = false;
};

// The splash box: frameless, above other windows and transparent for input; its pure blue
// pixels are cut out of the window. Picture 4001 is drawn at its natural size from the top-left.
class CDlgZilLogo : public CqnDialog {
public:
    explicit CDlgZilLogo(QWidget* parent = nullptr);

    BOOL OnInitDialog() override;

    // The part of a window of that size that shows: all of it but the pixels where the picture,
    // placed at the top-left, is pure blue (red 0, green 0, blue 255).
    static QRegion KeyedRegion(const QImage& picture, const QSize& window);

    const QImage& ckGetPicture();

protected:
    void BuildTemplate() override;
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_bitmap;
    bool m_bLoadTried = false;
};

// The about box: the picture button, the product and version line, the maker's notice and OK.
class CDlgZilAbout : public CqnDialog {
public:
    CDlgZilAbout();

    void DoDataExchange(CDataExchange* pDX) override;
    CBtnZilLogo* ckGetLogoButton() const { return m_pLogo; }

protected:
    void BuildTemplate() override;

private:
    CBtnZilLogo* m_pLogo = nullptr;
};
