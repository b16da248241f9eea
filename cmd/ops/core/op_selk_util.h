#pragma once
// Small helpers shared by the files of the selection base.

#include "cmd/app/doc.h"
#include "cmd/app/view.h"
#include "cmd/ops/core/operate.h"
#include "db/geom/dvt2d.h"
#include "platform/geometry.h"

#include <QGuiApplication>

#include <cmath>

namespace selk {

// A press and release within this many pixels on both axes is a click.
constexpr int kClickPixels = 4;
// Controls and commands the selection base uses.
constexpr int kCtrlExec = 23;
constexpr int kCtrlEnd = 189;
constexpr int kCmdClip = 1012;
constexpr int kCmdBlockEnd = 1029;
constexpr int kCmdBlockBack = 1030;
// The navigation state word of a highlighted entity under the pointer.
constexpr UINT kNaviHighlight = 0x100;

// The command's view while its document still has it.
inline CZilView* liveView(const CKOperate& op) {
    return (op.m_pView && op.m_pDoc && op.m_pDoc->ckIsValidView(op.m_pView)) ? op.m_pView.data() : nullptr;
}

// As the input being handled left it (see kIsShiftDown).
inline BOOL kIsAltDown() {
    return (QGuiApplication::keyboardModifiers() & Qt::AltModifier) ? 1 : 0;
}

// The view pixel of a drawing point.
inline CPoint toPixel(const CZilView* v, const tagDVT2D& p) {
    tagDVT2D d{0.0, 0.0};
    v->kMMtoDC(p, d);
    return CPoint(int(std::lround(d.x)), int(std::lround(d.y)));
}

// p lies within tol of the segment a-b.
inline bool pointOnSegment(const tagDVT2D& p, const tagDVT2D& a, const tagDVT2D& b, double tol) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0.0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0.0;
    t = t < 0.0 ? 0.0 : (t > 1.0 ? 1.0 : t);
    const double qx = a.x + t * dx - p.x, qy = a.y + t * dy - p.y;
    return qx * qx + qy * qy <= tol * tol;
}

} // namespace selk
