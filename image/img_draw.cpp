// Drawing of colour images, and the drawing target over a Qt image.

#include "image/qn_image.h"
#include "image/img_internal.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <cstring>

// Paints lines and images onto a Qt image within an optional polygon clip, and puts DIB images on
// such a target. Draw sets the picture's outline as the clip, hands over either the picture or a
// copy resampled to the wanted size, and then removes the clip. DrawEasy stretches the whole
// picture and leaves the clip alone. The clip is state of the target and stays in force until
// setClipPolygon changes it.
CqnDrawTarget::~CqnDrawTarget() = default;

// Keeps the pointer without copying the image, so the image has to outlive the target.
CqnImageTarget::CqnImageTarget(QImage* image) : m_image(image) {}

QRect CqnImageTarget::clipBox() const {
    QRect r = m_image->rect();
    if (m_bClip) r &= m_clip.boundingRect();
    return r;
}

// The points are copied, so the caller's array may be a local one. A count of 0 removes the clip,
// and points may then be null.
void CqnImageTarget::setClipPolygon(const QPoint* points, int n) {
    m_bClip = n > 0;
    m_clip = n > 0 ? QPolygon(QList<QPoint>(points, points + n)) : QPolygon();
}

// The colour has red in its lowest byte, unlike the value from GetColor. Unclipped horizontal
// lines on 32-bit images are filled in memory; other lines go through a painter.
void CqnImageTarget::segment(int x0, int y0, int x1, int y1, uint32_t colour) {
    const QRgb rgb = qRgb(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF));
    const QImage::Format f = m_image->format();
    const bool direct = !m_bClip && y0 == y1 &&
                        (f == QImage::Format_RGB32 || f == QImage::Format_ARGB32 ||
                         f == QImage::Format_ARGB32_Premultiplied);
    if (direct) {
        // The last point is left out, whichever way the line runs.
        int a = std::min(x0, x1), b = std::max(x0, x1);
        // A line from 2 to 6 fills columns 2 to 5, one from 6 to 2 fills 3 to 6. Equal ends leave
        // a above b, so nothing is drawn.
        if (x0 < x1) b -= 1;
        else a += 1;
        if (y0 < 0 || y0 >= m_image->height()) return;
        // Cut to the image before the fill, which writes straight into the row and has no bounds
        // check.
        a = std::max(a, 0);
        b = std::min(b, m_image->width() - 1);
        if (a > b) return;
        QRgb* line = reinterpret_cast<QRgb*>(m_image->scanLine(y0));
        std::fill(line + a, line + b + 1, rgb);
        return;
    }
    if (x0 == x1 && y0 == y1) return;
    QPainter p(m_image);
    if (m_bClip) {
        QPainterPath path;
        path.addPolygon(m_clip);
        path.setFillRule(Qt::OddEvenFill);
        p.setClipPath(path);
    }
    p.setPen(QPen(QColor(rgb), 0));
    p.drawLine(x0, y0, x1, y1);
}

void CqnImageTarget::stretchImage(int x, int y, int w, int h, const QImage& image) {
    if (w <= 0 || h <= 0 || image.isNull()) return;
    QPainter p(m_image);
    // Without smoothing, pixels are repeated or dropped and no mixed colours appear.
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    if (m_bClip) {
        QPainterPath path;
        path.addPolygon(m_clip);
        path.setFillRule(Qt::OddEvenFill);
        p.setClipPath(path);
    }
    p.drawImage(QRect(x, y, w, h), image);
}

void CqnImgDIB::DrawEasy(CqnDrawTarget& dc, int x, int y, double sx, double sy) {
    if (!m_bValid) return;
    dc.stretchImage(x, y, int(sx * GetWidth()), int(sy * GetHeight()), toQImage());
}

// Draws the picture scaled by sx and sy with its top left at (x, y), in grey when grey is set.
void CqnImgDIB::Draw(CqnDrawTarget& dc, int x, int y, double sx, double sy, uint32_t, uint32_t, int grey, int,
                     int) {
    if (!m_bValid) return;
    const int w = int(GetWidth()), h = int(GetHeight());
    const int dw = int(sx * w), dh = int(sy * h);
    QPoint outline[4];
    if (m_dAngle == 0.0 || m_orgHeader.empty()) {
        outline[0] = {x, y};
        outline[1] = {x + dw, y};
        outline[2] = {x + dw, y + dh};
        outline[3] = {x, y + dh};
    } else {
        // Half the scaled size of the unrotated picture: 200 x 100 at scale 0.5 gives 50 and 25.
        // Its corners, turned about the centre of the box, form a clip that hides the zero pixels
        // RotateAng leaves in the box corners.
        const int E = int(std::abs(qnGet32(m_orgHeader.data() + kBiWidth)) * sx * 0.5);
        const int G = int(std::abs(int64_t(qnGet32(m_orgHeader.data() + kBiHeight))) * sy * 0.5);
        // In a bottom-up picture memory rows run upwards while y on the target runs down, so the
        // turn made by RotateAng has the opposite sign here.
        const double phi = -m_dAngle * kQnPi / 180.0;
        const double c = std::cos(phi), s = std::sin(phi);
        const int cx = x + dw / 2, cy = y + dh / 2;
        const int corners[4][2] = {{-E, -G}, {E, -G}, {E, G}, {-E, G}};
        for (int i = 0; i < 4; ++i) {
            const double X = corners[i][0], Y = corners[i][1];
            outline[i] = {cx + int(X * c - Y * s), cy + int(Y * c + X * s)};
        }
    }
    dc.setClipPolygon(outline, 4);
    if (grey == 0 && (sx >= 1.0 || sy >= 1.0)) {
        dc.stretchImage(x, y, dw, dh, toQImage());
        // The clip is removed on each way out, or it would cut off whatever is drawn next.
        dc.setClipPolygon(nullptr, 0);
        return;
    }
    // A strong reduction can round a side to 0, which would make the ratios below divide by zero.
    if (dw <= 0 || dh <= 0) {
        dc.setClipPolygon(nullptr, 0);
        return;
    }
    // A reduction (or grey output): resampled by nearest pixel, then drawn 1:1.
    const int bits = GetBitCount();
    // The copy gets a full table and a used count of 0, so qnColorCount returns n. Entries the
    // source table lacks stay zero.
    const int n = bits == 1 ? 2 : bits == 4 ? 16 : bits == 8 ? 256 : 0;
    std::vector<uint8_t> hdr(size_t(kBiHeaderSize + 4 * std::max(n, 1)), 0);
    std::memcpy(hdr.data(), m_header.data(), kBiHeaderSize);
    std::memcpy(hdr.data() + kBiHeaderSize, m_header.data() + kBiHeaderSize,
                std::min<size_t>(size_t(4 * std::max(n, 1)), m_header.size() - kBiHeaderSize));
    qnPut32(hdr.data() + kBiWidth, dw);
    qnPut32(hdr.data() + kBiHeight, dh);
    qnPut32(hdr.data() + kBiClrUsed, 0);
    CqnImgDIB small;
    if (!small.CreateDIB(hdr.data(), nullptr, m_iUsage)) {
        dc.setClipPolygon(nullptr, 0);
        return;
    }
    // Greys the copy's table, so the picture itself keeps its colours; 24 and 32 bits are
    // converted pixel by pixel in the loop.
    if (grey && (bits == 4 || bits == 8)) small.CnvGrayscale();
    const double ry = double(h) / dh, rx = double(w) / dw;
    const size_t sStride = GetStride(), dStride = small.GetStride();
    std::vector<int> cols(static_cast<size_t>(dw));
    // Source columns are worked out once for all rows. From 1000 to 400 columns the ratio is 2.5,
    // so column 3 reads column 7.
    for (int j = 0; j < dw; ++j) cols[size_t(j)] = std::min(int(j * rx), w - 1);
    for (int i = 0; i < dh; ++i) {
        const int sr = std::min(int(i * ry), h - 1);
        const uint8_t* src = m_bits.data() + size_t(sr) * sStride;
        uint8_t* dst = small.m_bits.data() + size_t(i) * dStride;
        for (int j = 0; j < dw; ++j) {
            const int sc = cols[size_t(j)];
            switch (bits) {
            case 1:
                // Setting bits by OR is enough, as the copy's pixels start as zeros; the 4-bit
                // case relies on this too.
                if ((src[sc >> 3] >> (7 - (sc & 7))) & 1) dst[j >> 3] |= uint8_t(0x80 >> (j & 7));
                break;
            case 4: {
                const uint8_t v = (sc & 1) ? (src[sc >> 1] & 0x0F) : (src[sc >> 1] >> 4);
                dst[j >> 1] |= (j & 1) ? v : uint8_t(v << 4);
                break;
            }
            default: {
                const int step = bits / 8;
                uint8_t* d = dst + size_t(j) * step;
                std::memcpy(d, src + size_t(sc) * step, size_t(step));
                if (grey && (bits == 24 || bits == 32)) d[0] = d[1] = d[2] = uint8_t(qnGrey(d[2], d[1], d[0]));
            }
            }
        }
    }
    dc.stretchImage(x, y, dw, dh, small.toQImage());
    dc.setClipPolygon(nullptr, 0);
}
