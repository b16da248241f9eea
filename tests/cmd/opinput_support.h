#pragma once
// Shared set-up of the pointer-input tests: a point command that records the points it is
// given and its band drawing, the point-mode settings saved and put back around each test, and
// a fixture whose drawing has no snap rounding.

#include "op_fixture.h"

#include "cmd/app/doc.h"
#include "cmd/app/view.h"
#include "cmd/ops/core/operate.h"
#include "db/core/base.h"
#include "db/geom/mvar.h"

#include <gtest/gtest.h>

#include <vector>

namespace opinput {

// Takes every point it is given (the current coordinate stays), counts band draws, and
// reports double clicks.
class PointOp : public CKOperate {
public:
    explicit PointOp(bool overlay = false) { ckSetOverlayMode(overlay ? 1 : 0); }
    int ckOnStep() override {
        points.push_back(m_vtInput);
        if (m_nPoint < m_nPointMax) m_pvtPoint[m_nPoint] = m_vtInput;
        ++m_nPoint;
        return CKOperate::ckOnStep();
    }
    void ckDrawRubber(int arg) override {
        ++draws;
        CKOperate::ckDrawRubber(arg);
    }
    BOOL ckOnLButtonDblClk(UINT flags, int x, int y, CZilView* view) override {
        ++doubleClicks;
        return CKOperate::ckOnLButtonDblClk(flags, x, y, view);
    }
    BOOL ckOnTextEdit(const CKDReg2D* region, const QString& text) override {
        edits.push_back(text);
        (void)region;
        return 0;
    }
    std::vector<tagDVT2D> points;
    std::vector<QString> edits;
    int draws = 0;
    int doubleClicks = 0;
};

// The point-mode switches, saved and restored.
struct PmodeSettings {
    int pmode = _CKMVar::sm_iPmode;
    unsigned autoOpt = _CKMVar::sm_uAutoOpt;
    int free = _CKMVar::sm_bAutoOptFree;
    int old = _CKMVar::sm_bAutoOld;
    int dual = _CKMVar::sm_bAutoDual;
    int exCross = _CKMVar::sm_bAutoExCross;
    int exExist = _CKMVar::sm_bAutoExExist;
    int exMiddle = _CKMVar::sm_bAutoExMiddle;
    int regSw = _CKMVar::sm_bPmodeRegSw;
    int regSize = _CKMVar::sm_iPmodeRegSize;
    int dragDraw = _CKMVar::sm_bDragDraw;
    void restore() const {
        _CKMVar::sm_iPmode = pmode;
        _CKMVar::sm_uAutoOpt = autoOpt;
        _CKMVar::sm_bAutoOptFree = free;
        _CKMVar::sm_bAutoOld = old;
        _CKMVar::sm_bAutoDual = dual;
        _CKMVar::sm_bAutoExCross = exCross;
        _CKMVar::sm_bAutoExExist = exExist;
        _CKMVar::sm_bAutoExMiddle = exMiddle;
        _CKMVar::sm_bPmodeRegSw = regSw;
        _CKMVar::sm_iPmodeRegSize = regSize;
        _CKMVar::sm_bDragDraw = dragDraw;
    }
};

class InputTest : public optest::OpFixture {
protected:
    void SetUp() override {
        OpFixture::SetUp();
        m_saved = PmodeSettings{};
        // Points stay as the pointer gives them; snaps look within the pick tolerance (with
        // the region switch off they reach across the whole view).
        base()->m_env.m_dwSnapSw = 0;
        _CKMVar::sm_bPmodeRegSw = 1;
        _CKMVar::sm_iPmodeRegSize = 1;
        _CKMVar::sm_bAutoOptFree = 1;
    }
    void TearDown() override {
        m_saved.restore();
        OpFixture::TearDown();
    }
    PointOp* startPoints(bool overlay = false) { return start(new PointOp(overlay)); }

    PmodeSettings m_saved;
};

} // namespace opinput
