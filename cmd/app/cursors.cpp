#include "cmd/app/cursors.h"

#include <QCursor>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>
#include <map>

namespace {

// The figure a cursor is built on.
enum Base : BYTE {
    kCross,      // hair cross, hot spot at its centre
    kCrossGap,   // hair cross open at the centre
    kArrow,      // arrow, hot spot at its tip
    kMove,       // four arrows (scrolling, dragging)
    kMagnifier,  // zoom glass, hot spot at the centre of the glass
    kTarget,     // cross in a ring (centring)
    kSmallCross, // short cross with a dot (commands without point input)
};

// Marks drawn beside the figure (lower right: the kind of the snapped point).
enum Mark : UINT {
    kNoMark = 0,
    kMarkPoint = 0x1,     // existing point: a square
    kMarkGrid = 0x2,      // grid point: three by three dots
    kMarkOnEnt = 0x4,     // a point on an entity: a line with a dot
    kMarkCross = 0x8,     // crossing: an X
    kMarkCross2 = 0x10,   // crossing of two picked entities: an X with a bar
    kMarkMiddle = 0x20,   // middle: a triangle
    kMarkCentre = 0x40,   // centre: a ring with its centre
    kMarkPerp = 0x80,     // foot of a perpendicular
    kMarkFound = 0x100,   // snapped: a filled square at the hot spot
    kMarkInvalid = 0x200, // the guide point is not taken: a slash over the guides
    kMarkSelBox = 0x400,  // selection: a small box at the arrow
    kMarkSelHit = 0x800,  // selection hit: a filled box at the arrow
    kMarkNode = 0x1000,   // a node of a dragged entity
    kMarkFrame = 0x2000,  // a confined scroll: a frame around the arrows
    kMarkRegBox = 0x4000, // the snap region as a square
    kMarkRegRing = 0x8000 // the snap region as a ring
};

struct CursorDef {
    UINT id;
    Base base;
    UINT marks;
    UINT guides; // navigation guide bits 0x10 .. 0x200 (upper right)
    int region;  // half size of the snap region: 0 none
};

constexpr int kSmall = 3, kMedium = 5, kLarge = 8;

// Ascending by id.
constexpr std::array<CursorDef, 57> kDefs{{
    {1409, kTarget, kNoMark, 0, 0},
    {6400, kSmallCross, kNoMark, 0, 0},
    {6401, kArrow, kMarkSelBox, 0, 0},
    {6402, kCross, kNoMark, 0x100, 0},
    {6403, kCross, kNoMark, 0x200, 0},
    {6404, kCross, kNoMark, 0x40, 0},
    {6405, kCross, kMarkPoint, 0, 0},
    {6406, kCross, kMarkCross, 0, 0},
    {6407, kCross, kMarkOnEnt, 0, 0},
    {6408, kCross, kMarkPerp, 0, 0},
    {6409, kCross, kNoMark, 0x30, 0},
    {6410, kCross, kNoMark, 0x20, 0},
    {6411, kCross, kNoMark, 0x10, 0},
    {6412, kCross, kMarkMiddle, 0, 0},
    {6413, kCross, kMarkCentre, 0, 0},
    {6415, kCross, kMarkCross2, 0, 0},
    {6417, kCross, kNoMark, 0x50, 0},
    {6420, kCross, kNoMark, 0x90, 0},
    {6423, kCross, kNoMark, 0x110, 0},
    {6425, kCross, kNoMark, 0x60, 0},
    {6427, kCross, kNoMark, 0xA0, 0},
    {6429, kCross, kNoMark, 0x220, 0},
    {6431, kCross, kNoMark, 0xC0, 0},
    {6435, kCross, kNoMark, 0x180, 0},
    {6436, kCross, kNoMark, 0x280, 0},
    {6437, kCross, kMarkOnEnt, 0x10, 0},
    {6438, kCross, kMarkOnEnt, 0x20, 0},
    {6439, kCross, kMarkOnEnt, 0x40, 0},
    {6440, kCross, kMarkOnEnt, 0x80, 0},
    {6441, kCross, kMarkOnEnt, 0x100, 0},
    {6443, kCross, kMarkOnEnt, 0x200, 0},
    {6445, kCross, kNoMark, 0x80, 0},
    {6447, kCross, kMarkInvalid, 0x10, 0},
    {6449, kCross, kMarkInvalid, 0x20, 0},
    {6450, kCross, kMarkInvalid, 0x40, 0},
    {6451, kCross, kMarkInvalid, 0x80, 0},
    {6452, kCross, kMarkInvalid, 0x100, 0},
    {6453, kCross, kMarkInvalid, 0x200, 0},
    {6455, kCrossGap, kMarkGrid, 0, 0},
    {6457, kCross, kMarkGrid, 0, 0},
    {6666, kMove, kMarkNode, 0, 0},
    {7006, kMove, kNoMark, 0, 0},
    {7007, kMove, kMarkFrame, 0, 0},
    {7013, kCrossGap, kNoMark, 0, 0},
    {7014, kCrossGap, kMarkRegBox, 0, kMedium},
    {7015, kCross, kNoMark, 0, 0},
    {7018, kCross, kMarkRegBox, 0, kMedium},
    {7019, kCross, kMarkFound, 0, 0},
    {7020, kMagnifier, kNoMark, 0, 0},
    {7022, kCrossGap, kMarkRegBox, 0, kLarge},
    {7024, kCross, kMarkRegBox, 0, kLarge},
    {7026, kCross, kMarkRegBox, 0, kSmall},
    {7027, kCrossGap, kMarkRegBox, 0, kSmall},
    {7028, kArrow, kMarkSelHit, 0, 0},
    {7032, kCrossGap, kMarkRegRing, 0, kMedium},
    {7033, kCrossGap, kMarkRegRing, 0, kLarge},
    {7034, kCrossGap, kMarkRegRing, 0, kSmall},
}};

constexpr std::array<UINT, kDefs.size()> makeIds() {
    std::array<UINT, kDefs.size()> ids{};
    for (size_t i = 0; i < kDefs.size(); ++i) ids[i] = kDefs[i].id;
    return ids;
}
constexpr std::array<UINT, kDefs.size()> kIds = makeIds();
static_assert(std::is_sorted(kIds.begin(), kIds.end()) && std::adjacent_find(kIds.begin(), kIds.end()) == kIds.end(),
              "cursor table ascending by id");

const CursorDef* findDef(UINT id) {
    const auto it = std::lower_bound(kDefs.begin(), kDefs.end(), id,
                                     [](const CursorDef& d, UINT v) { return d.id < v; });
    return it != kDefs.end() && it->id == id ? &*it : nullptr;
}

constexpr int kSize = 32;
constexpr int kC = 15; // centre of the cross figures

// Every stroke is drawn white and wide first, then black and thin, so that it shows on both
// backgrounds.
void stroke(QPainter& p, const QPainterPath& path) {
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.drawPath(path);
    p.setPen(QPen(Qt::black, 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.drawPath(path);
}

void fill(QPainter& p, const QPainterPath& path) {
    p.setPen(QPen(Qt::white, 1));
    p.setBrush(Qt::black);
    p.drawPath(path);
}

QPainterPath line(qreal x1, qreal y1, qreal x2, qreal y2) {
    QPainterPath path;
    path.moveTo(x1, y1);
    path.lineTo(x2, y2);
    return path;
}

QPainterPath arrowPath(qreal x, qreal y, qreal dx, qreal dy) {
    // A head of three pixels pointing along (dx, dy), at (x, y).
    QPainterPath path;
    path.moveTo(x - 3 * dx - 3 * dy, y - 3 * dy - 3 * dx);
    path.lineTo(x, y);
    path.lineTo(x - 3 * dx + 3 * dy, y - 3 * dy + 3 * dx);
    return path;
}

QPoint drawBase(QPainter& p, Base base) {
    switch (base) {
    case kCross: {
        QPainterPath path = line(2, kC, 28, kC);
        path.addPath(line(kC, 2, kC, 28));
        stroke(p, path);
        return {kC, kC};
    }
    case kCrossGap: {
        QPainterPath path = line(2, kC, kC - 3, kC);
        path.addPath(line(kC + 3, kC, 28, kC));
        path.addPath(line(kC, 2, kC, kC - 3));
        path.addPath(line(kC, kC + 3, kC, 28));
        stroke(p, path);
        return {kC, kC};
    }
    case kArrow: {
        QPainterPath path;
        path.moveTo(1, 1);
        path.lineTo(1, 17);
        path.lineTo(5, 13);
        path.lineTo(8, 20);
        path.lineTo(10, 19);
        path.lineTo(7, 12);
        path.lineTo(12, 12);
        path.closeSubpath();
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(Qt::white);
        p.drawPath(path);
        return {1, 1};
    }
    case kMove: {
        QPainterPath path = line(3, kC, 27, kC);
        path.addPath(line(kC, 3, kC, 27));
        path.addPath(arrowPath(27, kC, 1, 0));
        path.addPath(arrowPath(3, kC, -1, 0));
        path.addPath(arrowPath(kC, 27, 0, 1));
        path.addPath(arrowPath(kC, 3, 0, -1));
        stroke(p, path);
        return {kC, kC};
    }
    case kMagnifier: {
        QPainterPath path;
        path.addEllipse(QPointF(12, 12), 8, 8);
        path.addPath(line(18, 18, 28, 28));
        path.addPath(line(9, 12, 15, 12));
        path.addPath(line(12, 9, 12, 15));
        stroke(p, path);
        return {12, 12};
    }
    case kTarget: {
        QPainterPath path = line(2, kC, 28, kC);
        path.addPath(line(kC, 2, kC, 28));
        path.addEllipse(QPointF(kC, kC), 7, 7);
        stroke(p, path);
        return {kC, kC};
    }
    case kSmallCross: {
        QPainterPath path = line(kC - 6, kC, kC + 6, kC);
        path.addPath(line(kC, kC - 6, kC, kC + 6));
        stroke(p, path);
        QPainterPath dot;
        dot.addRect(kC + 6, kC + 6, 3, 3);
        fill(p, dot);
        return {kC, kC};
    }
    }
    return {0, 0};
}

// One guide bit as a short line in the upper right box (19..30, 1..12).
QPainterPath guidePath(UINT bit) {
    switch (bit) {
    case 0x10: return line(19, 12, 30, 1);
    case 0x20: return line(19, 1, 30, 12);
    case 0x40: return line(19, 9, 30, 4);
    case 0x80: return line(20, 1, 26, 12);
    case 0x100: return line(19, 6, 30, 6);
    case 0x200: return line(25, 1, 25, 12);
    default: return {};
    }
}

void drawMarks(QPainter& p, const CursorDef& def, QPoint hot) {
    const UINT m = def.marks;
    // Marks of the snapped point in the lower right box (19..30, 19..30).
    QPainterPath path;
    if (m & kMarkPoint) path.addRect(21, 21, 7, 7);
    if (m & kMarkOnEnt) {
        path.addPath(line(19, 30, 30, 19));
        QPainterPath dot;
        dot.addRect(23, 23, 3, 3);
        fill(p, dot);
    }
    if (m & (kMarkCross | kMarkCross2)) {
        path.addPath(line(20, 20, 29, 29));
        path.addPath(line(20, 29, 29, 20));
        if (m & kMarkCross2) path.addPath(line(19, 30, 30, 30));
    }
    if (m & kMarkMiddle) {
        path.moveTo(24.5, 20);
        path.lineTo(29, 29);
        path.lineTo(20, 29);
        path.closeSubpath();
    }
    if (m & kMarkCentre) {
        path.addEllipse(QPointF(24.5, 24.5), 5, 5);
        path.addRect(24, 24, 1, 1);
    }
    if (m & kMarkPerp) {
        path.addPath(line(20, 29, 30, 29));
        path.addPath(line(25, 20, 25, 29));
        path.addRect(25, 26, 3, 3);
    }
    if (m & kMarkGrid)
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) path.addRect(20 + 4 * i, 20 + 4 * j, 1, 1);
    if (m & kMarkNode) path.addRect(20, 20, 6, 6);
    if (m & kMarkFrame) path.addRect(0, 0, kSize - 1, kSize - 1);
    if (m & kMarkSelBox) path.addRect(14, 16, 8, 8);
    if (def.region > 0) {
        if (m & kMarkRegBox) path.addRect(hot.x() - def.region, hot.y() - def.region, 2 * def.region, 2 * def.region);
        if (m & kMarkRegRing) path.addEllipse(QPointF(hot), def.region, def.region);
    }
    for (UINT bit = 0x10; bit <= 0x200; bit <<= 1)
        if (def.guides & bit) path.addPath(guidePath(bit));
    if (!path.isEmpty()) stroke(p, path);
    if (m & kMarkInvalid) {
        p.setPen(QPen(QColor(0xC0, 0, 0), 2));
        p.drawLine(19, 12, 30, 1);
        p.drawLine(19, 1, 30, 12);
    }
    if (m & kMarkFound) {
        QPainterPath box;
        box.addRect(hot.x() - 2, hot.y() - 2, 5, 5);
        fill(p, box);
    }
    if (m & kMarkSelHit) {
        QPainterPath box;
        box.addRect(14, 16, 8, 8);
        fill(p, box);
    }
}

struct Picture {
    QImage image;
    QPoint hot;
    // Made once: a cursor of its own pixmap per call is a new cursor for the window system.
    QCursor cursor;
};

// Drawn once per id (UI thread only).
const Picture* picture(UINT id) {
    static std::map<UINT, Picture> cache;
    if (const auto it = cache.find(id); it != cache.end()) return &it->second;
    const CursorDef* def = findDef(id);
    if (!def) return nullptr;
    Picture pic;
    pic.image = QImage(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
    pic.image.fill(Qt::transparent);
    {
        QPainter p(&pic.image);
        pic.hot = drawBase(p, def->base);
        drawMarks(p, *def, pic.hot);
    }
    pic.cursor = QCursor(QPixmap::fromImage(pic.image), pic.hot.x(), pic.hot.y());
    return &cache.emplace(id, std::move(pic)).first->second;
}

struct SysCursor {
    UINT id;
    Qt::CursorShape shape;
};
constexpr std::array<SysCursor, 14> kSysCursors{{
    {IDC_ARROW, Qt::ArrowCursor},
    {IDC_IBEAM, Qt::IBeamCursor},
    {IDC_WAIT, Qt::WaitCursor},
    {IDC_CROSS, Qt::CrossCursor},
    {IDC_UPARROW, Qt::UpArrowCursor},
    {IDC_SIZENWSE, Qt::SizeFDiagCursor},
    {IDC_SIZENESW, Qt::SizeBDiagCursor},
    {IDC_SIZEWE, Qt::SizeHorCursor},
    {IDC_SIZENS, Qt::SizeVerCursor},
    {IDC_SIZEALL, Qt::SizeAllCursor},
    {IDC_NO, Qt::ForbiddenCursor},
    {IDC_HAND, Qt::PointingHandCursor},
    {IDC_APPSTARTING, Qt::BusyCursor},
    {IDC_HELP, Qt::WhatsThisCursor},
}};

} // namespace

BOOL kIsSysCursorId(UINT id) {
    return std::any_of(kSysCursors.begin(), kSysCursors.end(), [id](const SysCursor& c) { return c.id == id; });
}

std::span<const UINT> kZilCursorIds() { return kIds; }

QImage kZilCursorImage(UINT id, QPoint* hotSpot) {
    const Picture* pic = picture(id);
    if (!pic) return {};
    if (hotSpot) *hotSpot = pic->hot;
    return pic->image;
}

BOOL kLoadCursor(UINT id, QCursor& out) {
    if (id == 0) {
        out = QCursor(Qt::ArrowCursor);
        return TRUE;
    }
    for (const SysCursor& c : kSysCursors)
        if (c.id == id) {
            out = QCursor(c.shape);
            return TRUE;
        }
    const Picture* pic = picture(id);
    if (!pic) return FALSE;
    out = pic->cursor;
    return TRUE;
}
