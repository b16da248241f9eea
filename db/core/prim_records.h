#pragma once
// Plain geometry records of the primitive curves. Each entity class and each piece of a
// composite curve inherits its record; the points that callers may take as a run
// (knots, feature points) are kept in arrays so that they lie contiguous, in field order.

#include "db/geom/dvt2d.h"
#include "platform/win_types.h"

#include <cstdint>

// Straight segment: start point, end point (32 bytes).
struct tagZlLINE {
    tagDVT2D vt[2]; // start, end

    tagDVT2D& vs() { return vt[0]; }
    tagDVT2D& ve() { return vt[1]; }
    const tagDVT2D& vs() const { return vt[0]; }
    const tagDVT2D& ve() const { return vt[1]; }
};

// Full circle, counter-clockwise: centre, radius (24 bytes).
struct tagZlCIRC {
    tagDVT2D vc; // centre
    double r;    // radius
};

// Circular arc: centre, start point, end point, radius, direction (60 bytes before padding).
struct tagZlARC {
    tagDVT2D vt[3]; // centre, start, end
    double r;       // radius
    int32_t dir;    // 1: counter-clockwise from start to end; any other value clockwise

    tagDVT2D& vc() { return vt[0]; }
    tagDVT2D& vs() { return vt[1]; }
    tagDVT2D& ve() { return vt[2]; }
    const tagDVT2D& vc() const { return vt[0]; }
    const tagDVT2D& vs() const { return vt[1]; }
    const tagDVT2D& ve() const { return vt[2]; }
};

// Full ellipse, counter-clockwise: centre, first radius, second radius, angle of the first
// axis (40 bytes).
struct tagZlOVAL {
    tagDVT2D vc;  // centre
    double a;     // first radius (along the first axis)
    double b;     // second radius
    double angle; // direction of the first axis, radians
};

// Elliptic arc: centre, start point, end point, both radii, axis angle, direction
// (76 bytes before padding). The head of three points matches the arc's.
struct tagZlEARC {
    tagDVT2D vt[3]; // centre, start, end
    double a;       // first radius
    double b;       // second radius
    double angle;   // direction of the first axis, radians
    int32_t dir;    // 1: counter-clockwise from start to end; any other value clockwise

    tagDVT2D& vc() { return vt[0]; }
    tagDVT2D& vs() { return vt[1]; }
    tagDVT2D& ve() { return vt[2]; }
    const tagDVT2D& vc() const { return vt[0]; }
    const tagDVT2D& vs() const { return vt[1]; }
    const tagDVT2D& ve() const { return vt[2]; }
};

// Point mark: position, shape code (1 small circle, 2 small square, 3 diagonal cross).
struct tagZlPOINT {
    tagDVT2D vt;  // position
    BYTE byShape; // shape code; other values draw nothing
};

// Sizes of the records as they are compared and stored (without trailing padding).
constexpr int kZlLineRecSize = 32;
constexpr int kZlCircRecSize = 24;
constexpr int kZlArcRecSize = 60;
constexpr int kZlOvalRecSize = 40;
constexpr int kZlEarcRecSize = 76;
constexpr int kZlPointRecSize = 17;
