#pragma once
// Where a view's screen image may differ from its picture: for each row of pixels one span
// that holds every such pixel of the row (a superset). A paint then copies the picture back
// only there instead of over its whole area.

#include <QRect>
#include <QRegion>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace zlview {

class ScreenSpans {
public:
    // Every row empty, for an image of w x h pixels.
    void reset(int w, int h) {
        m_w = std::max(w, 0);
        m_h = std::max(h, 0);
        m_rows.assign(size_t(m_h), Row{});
    }
    int width() const { return m_w; }
    int height() const { return m_h; }
    // The span of row y, both ends inclusive; x0 > x1 when the row is empty.
    int x0(int y) const { return m_rows[size_t(y)].x0; }
    int x1(int y) const { return m_rows[size_t(y)].x1; }

    // Widens row y to hold x0..x1 (inclusive), cut to the image.
    void add(int y, int x0, int x1) {
        if (y < 0 || y >= m_h) return;
        x0 = std::max(x0, 0);
        x1 = std::min(x1, m_w - 1);
        if (x0 > x1) return;
        Row& r = m_rows[size_t(y)];
        r.x0 = std::min(r.x0, x0);
        r.x1 = std::max(r.x1, x1);
    }
    // Every pixel of the rectangle.
    void add(const QRect& rect) {
        const QRect r = rect & QRect(0, 0, m_w, m_h);
        for (int y = r.top(); y <= r.bottom(); ++y) add(y, r.left(), r.right());
    }
    // The pixels within m of the segment a-b (device coordinates), inside clip.
    void addSegment(double ax, double ay, double bx, double by, int m, const QRect& clip) {
        if (!std::isfinite(ax) || !std::isfinite(ay) || !std::isfinite(bx) || !std::isfinite(by)) {
            add(clip);
            return;
        }
        const QRect c = clip & QRect(0, 0, m_w, m_h);
        if (c.isEmpty()) return;
        const int m1 = std::max(m, 0) + 1;
        const double ylo = std::min(ay, by), yhi = std::max(ay, by);
        const int top = int(std::max(std::floor(ylo) - m1, double(c.top())));
        const int bottom = int(std::min(std::ceil(yhi) + m1, double(c.bottom())));
        // x along the segment by rows; the x range of a row is widened by one on each side for
        // the rounding of the conversions below.
        const double k = ay != by ? (bx - ax) / (by - ay) : 0.0;
        const double xlo = std::min(ax, bx), xhi = std::max(ax, bx);
        const double left = c.left() - 2.0, right = c.right() + 2.0;
        const auto put = [&](int y, double xa, double xb) {
            xa = std::clamp(xa, left, right);
            xb = std::clamp(xb, left, right);
            add(y, std::max(int(xa) - 1 - m1, c.left()), std::min(int(xb) + 1 + m1, c.right()));
        };
        if (ay == by) {
            for (int y = top; y <= bottom; ++y) put(y, xlo, xhi);
            return;
        }
        // Rows whose whole neighbourhood lies along the segment step x by k; the rest are cut
        // to the segment's ends.
        const int inTop = int(std::max(std::ceil(ylo) + m1, double(top)));
        const int inBottom = int(std::min(std::floor(yhi) - m1, double(bottom)));
        for (int y = top; y <= bottom; ++y) {
            if (y == inTop && inTop <= inBottom) {
                for (; y <= inBottom; ++y) {
                    const double pa = ax + (y - m1 - ay) * k, pb = ax + (y + m1 - ay) * k;
                    put(y, std::min(pa, pb), std::max(pa, pb));
                }
                if (y > bottom) break;
            }
            const double ya = std::clamp(double(y - m1), ylo, yhi), yb = std::clamp(double(y + m1), ylo, yhi);
            const double pa = ax + (ya - ay) * k, pb = ax + (yb - ay) * k;
            put(y, std::min(pa, pb), std::max(pa, pb));
        }
    }
    // Takes out what the rectangle covers of each row; a row the rectangle cuts in two keeps
    // its whole span.
    void subtract(const QRect& rect) {
        const QRect r = rect & QRect(0, 0, m_w, m_h);
        for (int y = r.top(); y <= r.bottom(); ++y) {
            Row& s = m_rows[size_t(y)];
            if (s.x0 > s.x1) continue;
            if (r.left() <= s.x0 && r.right() >= s.x1) s = Row{};
            else if (r.left() <= s.x0 && r.right() >= s.x0) s.x0 = r.right() + 1;
            else if (r.right() >= s.x1 && r.left() <= s.x1) s.x1 = r.left() - 1;
        }
    }
    void subtract(const QRegion& area) {
        for (const QRect& r : area) subtract(r);
    }
    // The spans of rows top..bottom as they are now, kept aside.
    struct Saved {
        int top = 0;
        std::vector<std::pair<int, int>> rows;
    };
    void save(int top, int bottom, Saved& out) const {
        top = std::max(top, 0);
        bottom = std::min(bottom, m_h - 1);
        out.top = top;
        out.rows.clear();
        for (int y = top; y <= bottom; ++y) out.rows.emplace_back(m_rows[size_t(y)].x0, m_rows[size_t(y)].x1);
    }
    // Rectangles holding every pixel of the saved rows and of the same rows now, about
    // maxRects of them: runs of rows joined into one rectangle each, rows without pixels left
    // out.
    QRegion strips(const Saved& saved, int maxRects) const {
        const int top = saved.top, bottom = std::min(top + int(saved.rows.size()), m_h) - 1;
        if (top > bottom) return QRegion();
        const int n = std::max(maxRects, 1);
        const int per = std::max(1, (bottom - top + n) / n);
        std::vector<QRect> rects;
        int l = 0, r = -1, t = 0, b = -1; // the run being joined, empty while b < t
        for (int y = top; y <= bottom; ++y) {
            const Row& now = m_rows[size_t(y)];
            const auto& was = saved.rows[size_t(y - top)];
            const int x0 = std::min(now.x0, was.first), x1 = std::max(now.x1, was.second);
            if (x0 > x1) continue;
            if (b >= t && b + 1 == y && b - t + 1 < per) {
                l = std::min(l, x0);
                r = std::max(r, x1);
                b = y;
                continue;
            }
            if (b >= t) rects.emplace_back(QPoint(l, t), QPoint(r, b));
            l = x0;
            r = x1;
            t = b = y;
        }
        if (b >= t) rects.emplace_back(QPoint(l, t), QPoint(r, b));
        // One rectangle a band: sorted by rows, apart.
        QRegion out;
        out.setRects(rects.data(), int(rects.size()));
        return out;
    }

private:
    // Empty: x0 > x1 (so that widening an empty row takes the new span).
    struct Row {
        int x0 = std::numeric_limits<int>::max(), x1 = std::numeric_limits<int>::min();
    };
    int m_w = 0, m_h = 0;
    std::vector<Row> m_rows;
};

} // namespace zlview
