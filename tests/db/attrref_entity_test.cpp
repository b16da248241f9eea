// File references on their own: folders of paths, the folder change with its head read,
// the frame of a placed file, and the scale and angle change.

#include "tests/db/attrref_support.h"

#include "db/geom/reg2d.h"
#include "res/zil_res.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QString>

#include <cmath>
#include <random>

namespace {

using tvtest::kOff;
using tvtest::kOn;
using tvtest::S;
using tvtest::StandInRef;

// The two functions are checked side by side because they differ only in the closing separator:
// _kGetDirectory drops it and also tells whether there is a folder, while _kGetDirectoryPart keeps
// it.
TEST(RefFolder, FolderOfPath) {
    struct Row {
        const char* path;
        const char* folder;
        bool has;
        const char* part; // with the closing separator
    };
    // Whichever separator comes last ends the folder: "mixed\\dir/b.tvg" is cut at the slash and
    // "mixed/dir\\b.tvg" at the backslash. In "/b.tvg" nothing stands before the separator, so it
    // counts as having no folder although its part is still "/". A path that ends in a separator,
    // such as "dir/", is all folder.
    const Row rows[] = {
        {"/home/a/b.tvg", "/home/a", true, "/home/a/"},
        {"C:\\Work\\Sub\\b.tvg", "C:\\Work\\Sub", true, "C:\\Work\\Sub\\"},
        {"mixed\\dir/b.tvg", "mixed\\dir", true, "mixed\\dir/"},
        {"mixed/dir\\b.tvg", "mixed/dir", true, "mixed/dir\\"},
        {"b.tvg", "", false, ""},
        {"/b.tvg", "", false, "/"},
        {"", "", false, ""},
        {"dir/", "dir", true, "dir/"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.path);
        // The old text must be gone after the call even when it returns false, so a caller never
        // goes on with the folder of an earlier path.
        QString folder = S("stale");
        EXPECT_EQ(_kGetDirectory(S(r.path), folder), r.has);
        EXPECT_EQ(folder, S(r.folder));
        EXPECT_EQ(_kGetDirectoryPart(S(r.path)), S(r.part));
    }
}

TEST(RefFolder, SameFolderIgnoresCaseAndNeedsAFolder) {
    struct Row {
        const char* path;
        const char* folder;
        bool same;
    };
    // The whole folder has to match, not a prefix: "D:/Wor" fails against "D:/Work". A path
    // without a folder matches nothing, neither the empty folder nor its own file name.
    const Row rows[] = {
        {"D:/Work/b.tvg", "d:/work", true},
        {"D:\\Work\\b.tvg", "D:\\WORK", true},
        {"D:/Work/b.tvg", "D:/Work/Sub", false},
        {"D:/Work/b.tvg", "D:/Wor", false},
        {"b.tvg", "", false},
        {"b.tvg", "b.tvg", false},
    };
    CZlBase db;
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.path) + " | " + r.folder);
        // The reference lives on the stack and is never put into the group, so it ends with each
        // round of the loop.
        CZlRsym ref(db.thisEntGrpRoot());
        ref.coSetPathRef(S(r.path));
        EXPECT_EQ(ref.ckIsSameDirectory(S(r.folder)), r.same);
    }
}

TEST(RefFolder, OldVersionPathsByTheirLastFourCharacters) {
    // Case is ignored and the dot is part of the match. "pi3" is too short to match, and in
    // "a.pi3.tvg" the last four characters are ".tvg".
    const std::pair<const char*, bool> rows[] = {
        {"a.pi3", true}, {"a.PI3", true}, {"x/a.Sy3", true}, {"a.SY3", true},
        {"a.pr3", false}, {"a.pi3.tvg", false}, {"pi3", false}, {"a.tvg", false}, {"", false},
    };
    for (const auto& [path, old] : rows) {
        SCOPED_TRACE(path);
        EXPECT_EQ(CZlRefEnt::s_ckIsOldVPath(S(path)), old);
    }
}

// The folder change keeps the file name, joins with "/" unless the folder ends with a
// separator, keeps the new path when the head cannot be read (message 1002 once) and leaves
// the frame as it was.
TEST(RefFolder, ChangeJoinsOnceAndKeepsFrameWhenHeadIsUnreadable) {
    struct Row {
        const char* path;
        const char* folder;
        const char* result;
    };
    // The added separator is "/" even for paths written with backslashes: "a\\b.tvg" moved to "c"
    // gives "c/b.tvg". A folder that brings its own closing separator keeps it.
    const Row rows[] = {
        {"a/b.tvg", "c", "c/b.tvg"},
        {"a/b.tvg", "c/", "c/b.tvg"},
        {"a\\b.tvg", "C:\\c\\", "C:\\c\\b.tvg"},
        {"a\\b.tvg", "c", "c/b.tvg"},
        {"b.tvg", "/new/place", "/new/place/b.tvg"},
        {"a/b.SY3", "old", "old/b.SY3"},
        // No folder: the name alone, not a name under the root.
        {"a/b.tvg", "", "b.tvg"},
        {"b.tvg", "", "b.tvg"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.path) + " -> " + r.folder);
        CZlBase db;
        auto* ref = tvtest::placeRef(new CZlRpict(db.thisEntGrpRoot()), S(r.path), {3, 4}, 2.0, 0.5, 10, 5);
        db.thisEntGrpRoot()->ckInc(ref, 1, 0, nullptr);
        // The corners are copied before the change, as the reference's own array is the one a
        // readable head would let the change rewrite.
        tagDVT2D frame[4];
        std::copy(std::begin(ref->m_vtFrame), std::end(ref->m_vtFrame), frame);
        // It has to exist before the change so that it catches the message, and it is new for each
        // row, so the count of one below holds for that row alone.
        tvtest::MessageBoxRecorder boxes;
        // The result is 0 although the path does change, so 0 here means that the head was not
        // read and not that the reference stayed as it was.
        EXPECT_EQ(ref->ckChxDirectory(S(r.folder), &db), 0);
        EXPECT_EQ(ref->coGetStoredPath(), S(r.result));
        QString full;
        // No such file: not found, and the stored path stands.
        EXPECT_EQ(ref->coGetPathRef(&db, full), -2);
        EXPECT_EQ(full, S(r.result));
        ASSERT_EQ(boxes.requests().size(), 1u);
        EXPECT_EQ(boxes.requests()[0].messageId, 1002u);
        EXPECT_EQ(boxes.requests()[0].text, _ZilGetMessage(1002));
        // Compared exactly, not within a tolerance: the frame has to be left alone, and a
        // recalculated one that comes out nearly equal would fail.
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(ref->m_vtFrame[i].x, frame[i].x);
            EXPECT_EQ(ref->m_vtFrame[i].y, frame[i].y);
        }
        EXPECT_EQ(ref->m_dScale, 2.0);
        EXPECT_EQ(ref->m_dAngle, 0.5);
    }
}

TEST(RefFrame, CornersOfPlacedRegion) {
    // The region is 4 wide and 2 high with neither corner at the origin, so leaving out the base
    // point or swapping the axes shows in the results.
    const CKDReg2D reg(1, 2, 5, 4);
    struct Row {
        tagDVT2D ins, base;
        double scale, angle;
        tagDVT2D corners[4];
    };
    const double q = M_PI / 2;
    // A corner is taken relative to the base, scaled, turned and moved to the insertion point, and
    // the corners keep the region's order from its minimum corner. In the fourth row corner 2 is
    // (5, 4) - (1, 2) = (4, 2), which a quarter turn takes to (-2, 4). In the last row corner 0 is
    // (1, 2) - (3, 3) = (-2, -1), halved to (-1, -0.5) and turned half round to (1, 0.5).
    const Row rows[] = {
        {{0, 0}, {0, 0}, 1, 0, {{1, 2}, {5, 2}, {5, 4}, {1, 4}}},
        {{10, 20}, {1, 2}, 1, 0, {{10, 20}, {14, 20}, {14, 22}, {10, 22}}},
        {{10, 20}, {1, 2}, 2, 0, {{10, 20}, {18, 20}, {18, 24}, {10, 24}}},
        {{0, 0}, {1, 2}, 1, q, {{0, 0}, {0, 4}, {-2, 4}, {-2, 0}}},
        {{0, 0}, {3, 3}, 0.5, M_PI, {{1, 0.5}, {-1, 0.5}, {-1, -0.5}, {1, -0.5}}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "scale " << r.scale << " angle " << r.angle);
        tagDVT2D out[4];
        CZlRefEnt::s_ckCalRefBox(out, r.ins, r.base, reg, r.scale, r.angle);
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(out[i].x, r.corners[i].x, 1e-12) << "corner " << i;
            EXPECT_NEAR(out[i].y, r.corners[i].y, 1e-12) << "corner " << i;
        }
    }
}

// At every size and near degenerate regions (zero width or height, base on a corner), the
// frame maps back onto the region: inverse rotation and scale about the insertion point,
// then a move to the base point, give the corners of the region.
TEST(RefFrame, FrameMapsBackOntoRegionAtAllScales) {
    // The constant seed makes a failing round repeatable. The generator is shared by the four
    // scales, so each goes on with the sequence where the last one stopped.
    std::mt19937 gen(17);
    for (double s : {1e-3, 1.0, 1e3, 1e7}) {
        SCOPED_TRACE(testing::Message() << "scale " << s);
        // The angles reach past a full turn both ways, since 7 is more than 2 pi.
        std::uniform_real_distribution<double> coord(-s, s), factor(1e-3, 1e3), ang(-7.0, 7.0);
        for (int round = 0; round < 200; ++round) {
            const double x0 = coord(gen), y0 = coord(gen);
            // Width is zero in every 7th round and height in every 11th, so rounds 0, 77 and 154
            // have a region that is a single point. A number is drawn only when it is used, so
            // changing one of these divisors also changes the values of the rounds after it.
            const double w = round % 7 == 0 ? 0.0 : std::fabs(coord(gen));
            const double h = round % 11 == 0 ? 0.0 : std::fabs(coord(gen));
            const CKDReg2D reg(x0, y0, x0 + w, y0 + h);
            const tagDVT2D base = round % 5 == 0 ? tagDVT2D{x0, y0} : tagDVT2D{coord(gen), coord(gen)};
            const tagDVT2D ins{coord(gen), coord(gen)};
            const double f = round % 3 == 0 ? 1.0 : factor(gen), a = round % 4 == 0 ? 0.0 : ang(gen);
            tagDVT2D out[4];
            CZlRefEnt::s_ckCalRefBox(out, ins, base, reg, f, a);
            const tagDVT2D corners[4] = {{x0, y0}, {x0 + w, y0}, {x0 + w, y0 + h}, {x0, y0 + h}};
            // The allowed error grows with the coordinates and with the distance of the factor
            // from 1, as the way back divides by f. With s = 1, a corner at the origin and f =
            // 0.001 it is 1e-9 * 1 / 0.001 = 1e-6.
            const double tol = 1e-9 * (s + std::fabs(x0) + std::fabs(y0)) * std::max(1.0, f) / std::min(1.0, f);
            for (int i = 0; i < 4; ++i) {
                // The steps are undone in reverse order: first the turn, with the sine and cosine
                // of -a, then the scale and the move to the base.
                const tagDVT2D back = tvtest::rotatedAbout(out[i], ins, std::sin(-a), std::cos(-a));
                const tagDVT2D p{base.x + (back.x - ins.x) / f, base.y + (back.y - ins.y) / f};
                ASSERT_NEAR(p.x, corners[i].x, tol) << "round " << round << " corner " << i;
                ASSERT_NEAR(p.y, corners[i].y, tol) << "round " << round << " corner " << i;
            }
        }
    }
}

// Scale and angle against a reference that can be transformed.
TEST(RefScaleAngle, SameAndChangeTable) {
    struct Row {
        double own, ownAngle, scale, angle;
        BYTE sb, ab;
        bool same;
        double factor; // 0: no scaling
        bool rotates;
    };
    // A value counts only when its byte is checked and lacks the not-applicable bit, which wins
    // over the check. The factor is the ratio of new to own scale, so 2 to 3 gives 1.5. Angles are
    // compared modulo a full turn, and a difference of 5e-7 causes no rotation, while an equally
    // slight difference in scale is still applied.
    const Row rows[] = {
        {1, 0, 2, 0, kOn, kOff, false, 2, false},
        // Alike within 1e-6 (the collectors leave it out), yet the change itself scales.
        {2, 0, 2.0000001, 0, kOn, kOff, true, 2.0000001 / 2, false},
        {2, 0, 3, 0, kOn, kOff, false, 1.5, false},
        {2, 0, 3, 0, kOff, kOff, true, 0, false},
        {2, 0, 3, 0, kOn | ZLMAP_NA, kOff, true, 0, false},
        {1, 0.3, 1, 0.3 + 5e-7, kOff, kOn, true, 0, false},
        {1, 0.3, 1, 0.3 + 2 * M_PI, kOff, kOn, true, 0, false},
        {1, 0.3, 1, 1.0, kOff, kOn, false, 0, true},
        {1, 0.3, 1, 1.0, kOff, kOn | ZLMAP_NA, true, 0, false},
        {1, 0.3, 4, -1.0, kOn, kOn, false, 4, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.own << " -> " << r.scale << ", " << r.ownAngle << " -> " << r.angle);
        CZlBase db;
        CZlEntGrp& g = *db.thisEntGrpRoot();
        // The insertion point lies off the origin, so scaling or turning about any other point
        // would move it and fail the checks below.
        StandInRef* ref = tvtest::standIn(g, S("a/b.tvg"), {7, -3}, r.own, r.ownAngle, 4);
        g.ckInc(ref, 1, 0, nullptr);
        EXPECT_EQ(ref->ckIsSameCZlRefEx(r.scale, r.angle, r.sb, r.ab), r.same);
        // The result is 1 even for rows where nothing is scaled or turned; 0 is kept for values
        // that cannot be used, as the next test shows.
        ASSERT_EQ(ref->ckChxCZlRefEx(r.scale, r.angle, r.sb, r.ab), 1);
        EXPECT_EQ(ref->scaled, r.factor != 0 ? 1 : 0);
        if (r.factor != 0) {
            EXPECT_DOUBLE_EQ(ref->lastFactor, r.factor);
        }
        EXPECT_EQ(ref->rotated, r.rotates ? 1 : 0);
        // About the insertion point: it stays.
        EXPECT_EQ(ref->m_vtIns.x, 7);
        EXPECT_EQ(ref->m_vtIns.y, -3);
        if (r.factor != 0) {
            EXPECT_DOUBLE_EQ(ref->m_dScale, r.scale);
        }
        if (r.rotates) {
            // The remainder takes out whole turns, so the stored angle may differ from the
            // requested one by a multiple of 2 pi.
            EXPECT_NEAR(std::remainder(ref->m_dAngle - r.angle, 2 * M_PI), 0.0, 1e-12);
        }
    }
}

TEST(RefScaleAngle, UnusableValuesChangeNothing) {
    struct Row {
        double own, scale, angle;
        BYTE sb, ab;
    };
    // An own scale of 0 gives no ratio to scale by. In the last row the scale of 2 is usable but
    // the angle is infinite, and the scale must not be applied either: both values are judged
    // before the first transform.
    const Row rows[] = {
        {1, 0, 0, kOn, kOff},        {1, -2, 0, kOn, kOff}, {1, NAN, 0, kOn, kOff}, {1, INFINITY, 0, kOn, kOff},
        {0, 2, 0, kOn, kOff},        {1, 1, NAN, kOff, kOn}, {1, 2, INFINITY, kOn, kOn},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.own << " -> " << r.scale << ", " << r.angle);
        CZlBase db;
        StandInRef* ref = tvtest::standIn(*db.thisEntGrpRoot(), S("b.tvg"), {1, 1}, r.own, 0.2, 1);
        db.thisEntGrpRoot()->ckInc(ref, 1, 0, nullptr);
        EXPECT_EQ(ref->ckChxCZlRefEx(r.scale, r.angle, r.sb, r.ab), 0);
        EXPECT_EQ(ref->scaled + ref->rotated, 0);
        EXPECT_EQ(ref->m_dAngle, 0.2);
    }
}

// References with their member group scale and turn about the insertion point, frame along.
TEST(RefScaleAngle, ReferencesScaleAndTurn) {
    CZlBase db;
    for (CZlRefEnt* ref : {static_cast<CZlRefEnt*>(new CZlRsym(db.thisEntGrpRoot())),
                           static_cast<CZlRefEnt*>(new CZlRpict(db.thisEntGrpRoot()))}) {
        tvtest::placeRef(ref, S("a/b.tvg"), {1, 2}, 1.0, 0.0, 3, 3);
        EXPECT_EQ(ref->coIsTransAble(), 1);
        EXPECT_FALSE(ref->ckIsSameCZlRefEx(2.0, 1.0, kOn, kOn));
        EXPECT_EQ(ref->ckChxCZlRefEx(2.0, 1.0, kOn, kOn), 1);
        EXPECT_DOUBLE_EQ(ref->m_dScale, 2.0);
        EXPECT_DOUBLE_EQ(ref->m_dAngle, 1.0);
        EXPECT_EQ(ref->m_vtIns.x, 1.0);
        // Corner 2 starts at (1, 2) + (3, 3) = (4, 5), is doubled about the insertion point to (7,
        // 8) and then turned by 1 radian.
        const tagDVT2D far = tvtest::rotatedAbout(tvtest::scaledAbout({4, 5}, {1, 2}, 2.0), {1, 2}, std::sin(1.0),
                                                  std::cos(1.0));
        EXPECT_NEAR(ref->m_vtFrame[2].x, far.x, 1e-12);
        EXPECT_NEAR(ref->m_vtFrame[2].y, far.y, 1e-12);
        EXPECT_TRUE(ref->ckIsSameCZlRefEx(2.0, 1.0, kOn, kOn));
        // These references were never put into the group, so the loop has to dispose of them
        // itself.
        ref->ckDel();
    }
}

} // namespace
