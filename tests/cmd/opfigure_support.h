#pragma once
// The figure commands' test fixture: the curve commands' fixture (a command started from its
// row with its option bar, exact clicks, typing, undo) with readers of the lines and points a
// command made.

#include "opcurve_support.h"

#include "db/core/line.h"
#include "db/core/point.h"

#include <cmath>
#include <vector>

namespace figuretest {

struct Segment {
    tagDVT2D a, b;
};

inline double dist(const tagDVT2D& a, const tagDVT2D& b) { return std::hypot(a.x - b.x, a.y - b.y); }

class FigureTest : public curvetest::CurveTest {
protected:
    // The lines from entity index first on, in order (a non-line entity fails the test).
    std::vector<Segment> linesFrom(int first) const {
        std::vector<Segment> out;
        for (int i = first; i < entityCount(); ++i) {
            auto* line = dynamic_cast<CZlLine*>(entity(i));
            EXPECT_NE(line, nullptr) << i;
            if (line) out.push_back({line->vs(), line->ve()});
        }
        return out;
    }
    // The positions of the points from entity index first on.
    std::vector<tagDVT2D> pointsFrom(int first) const {
        std::vector<tagDVT2D> out;
        for (int i = first; i < entityCount(); ++i) {
            auto* p = dynamic_cast<CZlPoint*>(entity(i));
            EXPECT_NE(p, nullptr) << i;
            if (p) out.push_back(p->vt);
        }
        return out;
    }
    // The corners of a closed chain of lines, each line starting where the one before ended.
    static std::vector<tagDVT2D> chainCorners(const std::vector<Segment>& lines, double tol) {
        std::vector<tagDVT2D> out;
        for (size_t i = 0; i < lines.size(); ++i) {
            EXPECT_LE(dist(lines[i].b, lines[(i + 1) % lines.size()].a), tol) << i;
            out.push_back(lines[i].a);
        }
        return out;
    }
    QString prompt(CKOperate* op) const {
        QString text;
        op->ckGetStepMessage(text);
        return text;
    }
};

} // namespace figuretest
