/*
 * Draws the splash window, cut to the shape of its picture, and the about box, whose picture fills
 * a button. Each picture is loaded on first use. In the splash box the mask and the painting both
 * take the picture unscaled from the top-left corner, and they have to agree on that, or the
 * cut-out would not match the image. The about box creates its controls in BuildTemplate and picks
 * up the button's pointer later, in DoDataExchange.
 */
#include "app/logo_dialogs.h"

#include "app/program_res.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/ddx.h"

#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>

#include <algorithm>
#include <vector>

namespace {

const char16_t kAboutCaption[] = u"バージョン情報";
const char16_t kProductLine[] = u"T-Vane LT 2013 Rev1.3";
const char16_t kMakerNotice[] = u"Copyright (C) 2013 Vorne Co., Ltd.";
const char16_t kOkText[] = u"ＯＫ";

QLabel* centredText(QWidget* parent, const QString& text, const QRect& geometry) {
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setGeometry(geometry);
    return label;
}

} // namespace

// ---- picture button

CBtnZilLogo::CBtnZilLogo(QWidget* parent) : QAbstractButton(parent) { setFocusPolicy(Qt::NoFocus); }

QImage CBtnZilLogo::ScaleNearest(const QImage& source, int width, int height) {
    if (source.isNull() || width <= 0 || height <= 0) return {};
    // The copy loop below steps three bytes per pixel, so any other format is converted first; an
    // alpha channel is lost here.
    const QImage src = source.format() == QImage::Format_RGB888 ? source : source.convertToFormat(QImage::Format_RGB888);
    QImage out(width, height, QImage::Format_RGB888);
    if (out.isNull() || src.isNull()) return {};
    const int bw = src.width(), bh = src.height();
    // The products fit a double exactly, so the truncated quotient is exact.
    std::vector<int> column(size_t(width), 0);
    // The source column of each x is worked out once and reused for every row. Scaling 4 columns
    // to 6 gives 0, 0, 1, 2, 2, 3; since x stays below width, the result stays below bw.
    for (int x = 0; x < width; ++x) column[size_t(x)] = int(double(x) * double(bw) / double(width));
    for (int y = 0; y < height; ++y) {
        const int sy = int(double(y) * double(bh) / double(height));
        // Rows are fetched one by one because QImage pads each RGB888 row to a multiple of four
        // bytes, so a pointer cannot simply run on into the next row.
        const uchar* in = src.constScanLine(sy);
        uchar* line = out.scanLine(y);
        for (int x = 0; x < width; ++x) {
            const uchar* p = in + 3 * column[size_t(x)];
            line[3 * x] = p[0];
            line[3 * x + 1] = p[1];
            line[3 * x + 2] = p[2];
        }
    }
    return out;
}

void CBtnZilLogo::DrawItem(QPainter& painter, const QRect& rect) {
    if (!m_bLoadTried) {
        m_bitmap = duLoadBitmap(IDB_ZIL_ABOUT);
        // Set even when the load failed, so that a missing picture is not looked up again at every
        // repaint.
        m_bLoadTried = true;
    }
    if (m_bitmap.isNull()) return;
    const QImage scaled = ScaleNearest(m_bitmap, rect.width(), rect.height());
    if (scaled.isNull()) return;
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(rect.topLeft(), scaled);
}

void CBtnZilLogo::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    DrawItem(painter, rect());
}

// ---- splash box

CDlgZilLogo::CDlgZilLogo(QWidget* parent) : CqnDialog(IDD_ZIL_LOGO, parent) {}

void CDlgZilLogo::BuildTemplate() {
    setFont(duDialogFont());
    // The units are taken from the dialog's font, so setFont has to come before this line.
    const CDuDialogUnits units(font());
    setFixedSize(units.x(346), units.y(199));
}

const QImage& CDlgZilLogo::ckGetPicture() {
    if (!m_bLoadTried) {
        m_bitmap = duLoadBitmap(IDB_ZIL_LOGO);
        m_bLoadTried = true;
    }
    return m_bitmap;
}

BOOL CDlgZilLogo::OnInitDialog() {
    CqnDialog::OnInitDialog();
    // Frameless and on top; clicks go through to what lies beneath.
    setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                   Qt::WindowTransparentForInput);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // The mask is computed for the present size and does not follow a later resize. Without a
    // picture it covers the whole window.
    setMask(KeyedRegion(ckGetPicture(), size()));
    return TRUE;
}

// Collects the blue pixels row by row as one-pixel-high runs and subtracts them from the full
// window. With a window 10 wide, a picture 6 wide and blue at x 2 to 4, the run is QRect(2, y, 3,
// 1), and x 0, 1 and 5 to 9 stay visible. Window parts beyond the picture are kept, and picture
// parts beyond the window are ignored.
QRegion CDlgZilLogo::KeyedRegion(const QImage& picture, const QSize& window) {
    QRegion shown(QRect(QPoint(0, 0), window));
    if (picture.isNull() || window.isEmpty()) return shown;
    const QImage pic = picture.convertToFormat(QImage::Format_RGB32);
    const int w = std::min(pic.width(), window.width());
    const int h = std::min(pic.height(), window.height());
    QRegion keyed;
    for (int y = 0; y < h; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(pic.constScanLine(y));
        int x = 0;
        while (x < w) {
            // The top byte of an RGB32 pixel is not colour, so it is masked off before the
            // comparison.
            if ((line[x] & 0xFFFFFFu) != 0x0000FFu) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < w && (line[x] & 0xFFFFFFu) == 0x0000FFu) ++x;
            keyed += QRect(start, y, x - start, 1);
        }
    }
    return shown - keyed;
}

void CDlgZilLogo::paintEvent(QPaintEvent*) {
    const QImage& picture = ckGetPicture();
    if (picture.isNull()) return;
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(0, 0, picture);
}

// ---- about box

CDlgZilAbout::CDlgZilAbout() : CqnDialog(IDD_ZIL_ABOUT, nullptr) {}

void CDlgZilAbout::BuildTemplate() {
    setWindowTitle(QString::fromUtf16(kAboutCaption));
    setWindowFlags(tvui::kDialogWindowFlags | Qt::MSWindowsFixedSizeDialogHint);
    setFont(duDialogFont());
    const CDuDialogUnits units(font());
    setFixedSize(units.x(363), units.y(281));
    auto* logo = new CBtnZilLogo(this);
    tvui::SetDlgCtrlID(logo, IDC_ZIL_LOGO_BTN);
    // The 349 units of width leave a margin of 7 on both sides of the 363-unit box.
    logo->setGeometry(units.rect(7, 7, 349, 202));
    centredText(this, QString::fromUtf16(kProductLine), units.rect(122, 228, 119, 8));
    centredText(this, QString::fromUtf16(kMakerNotice), units.rect(96, 241, 170, 8));
    auto* ok = new QPushButton(QString::fromUtf16(kOkText), this);
    tvui::SetDlgCtrlID(ok, IDOK);
    ok->setDefault(true);
    ok->setGeometry(units.rect(160, 258, 42, 14));
}

void CDlgZilAbout::DoDataExchange(CDataExchange* pDX) {
    CqnDialog::DoDataExchange(pDX);
    // The lookup goes by the control id set in BuildTemplate, so both places must use the same
    // one; m_pLogo is null until this has run.
    DDX_Control(pDX, IDC_ZIL_LOGO_BTN, m_pLogo);
}
