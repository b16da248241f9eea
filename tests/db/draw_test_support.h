#pragma once
// Shared set-up of the drawing-surface tests.

#include "db/core/entity.h"
#include "db/draw/kdc.h"
#include "db/draw/kui.h"
#include "db/geom/mvar.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QString>
#include <ostream>

// Device points in test messages.
inline void PrintTo(const CPoint& p, std::ostream* os) { *os << "(" << p.x << ", " << p.y << ")"; }

namespace drawtest {

// Keeps an image for people to look at, as a PNG among the test artefacts; the path.
inline QString keepImage(const QImage& image, const char* name) {
    const QString path = tvtest::artifactPath(QString::fromUtf8(name));
    EXPECT_TRUE(image.save(path, "PNG")) << path.toStdString();
    return path;
}

// Sine table, colour scheme and line-type tables in their start state.
class DrawEnv : public ::testing::Test {
protected:
    void SetUp() override {
        _CKMVar::_ckInitConsts();
        CKUi::_ckResetStatics();
        CKDC::sm_ckUI.kInit(0);
    }
    void TearDown() override { CKUi::_ckResetStatics(); }
};

// A clip text whose window is an axis-parallel box.
class ClipBox : public CZlEnt {
public:
    ClipBox(double x0, double y0, double x1, double y1) : m_box{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}} {}
    int ckType() override { return 10; }
    int ckVGetClipTextBox(CKDC*, tagDVT2D* out) override {
        for (int i = 0; i < 4; ++i) out[i] = m_box[i];
        return 1;
    }
    int ckIsShapeClip() override { return 0; }

private:
    tagDVT2D m_box[4];
};

} // namespace drawtest
