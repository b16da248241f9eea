// What a zoom or scroll tells the other views of the document and the running command.

#include "tests/cmd/viewzoom_support.h"

#include "cmd/app/cmd_ids.h"
#include "cmd/ops/core/operate.h"
#include "db/geom/reg2d.h"

#include <functional>
#include <string>
#include <vector>

using zoomtest::ZoomFixture;

namespace {

// A second view that records the hints it gets and whether a surface was registered for
// the extents of size-dependent entities meanwhile.
class RecordingView : public CZilView {
public:
    void OnUpdate(CZilViewBase* sender, LPARAM hint, void* object) override {
        hints.push_back(hint);
        registered.push_back(CKDC::s_ckGetRegKDC() != nullptr);
        if (hint == 1 && object) region = *static_cast<CKDReg2D*>(object);
        CZilView::OnUpdate(sender, hint, object);
    }
    std::vector<LPARAM> hints;
    std::vector<bool> registered;
    CKDReg2D region{0, 0, 0, 0};
};

// A command that counts the refreshes it is asked for.
class CountingOp : public CKOperate {
public:
    explicit CountingOp(int id) { m_nCmdID = id; }
    BOOL ckRestart(int flag) override {
        (void)flag;
        ++restarts;
        return 1;
    }
    int restarts = 0;
};

struct NotifyCase {
    const char* name;
    std::function<void(CZilView&)> act;
    std::vector<LPARAM> hints; // what the other view gets
    int zoomRefresh;           // restarts of a running 1405
    int centreRefresh;         // restarts of a running 1409
};

} // namespace

TEST_F(ZoomFixture, OtherViewsAndTheRunningCommandHearOfTheChange) {
    addLine({0, 0}, {1000, 500});
    RecordingView other;
    other.resize(view->size());
    other.ckLayoutScrollBars();
    doc.AddView(&other);
    const std::vector<NotifyCase> cases = {
        {"zoom all", [](CZilView& v) { v.OnCmdMsg(ID_ZOOM_ALL, CN_COMMAND, nullptr); }, {1}, 1, 0},
        {"zoom construction lines",
         [](CZilView& v) { v.OnCmdMsg(ID_ZOOM_ALL_CLINE, CN_COMMAND, nullptr); },
         {1},
         1,
         0},
        {"previous view", [](CZilView& v) { v.OnCmdMsg(ID_VIEW_LAST, CN_COMMAND, nullptr); }, {1}, 1, 0},
        {"zoom in", [](CZilView& v) { v.OnCmdMsg(ID_ZOOM_IN, CN_COMMAND, nullptr); }, {}, 1, 0},
        {"zoom rectangle", [](CZilView& v) { v.kZoomRect(10, 10, 200, 100, 1405, 1); }, {}, 1, 0},
        {"centre on the mouse (1410)",
         [](CZilView& v) { v.OnCmdMsg(ID_SCROLL_TO_CURSOR_SENT, CN_COMMAND, nullptr); },
         {0},
         0,
         0},
        {"centring for the command", [](CZilView& v) { v.ckCenteringScrl(100, 100); }, {0}, 0, 1},
        {"page down", [](CZilView& v) { v.OnCmdMsg(ID_SCROLL_DOWN, CN_COMMAND, nullptr); }, {}, 0, 0},
    };
    for (const NotifyCase& c : cases) {
        for (int id : {1405, 1409}) {
            SCOPED_TRACE(std::string(c.name) + " under " + std::to_string(id));
            view->kZoomAll(0);
            view->ckBackupView();
            other.hints.clear();
            other.registered.clear();
            auto* op = new CountingOp(id);
            doc.m_pOperate = op;
            c.act(*view);
            EXPECT_EQ(other.hints, c.hints);
            EXPECT_EQ(op->restarts, id == ID_ZOOM_RECT_IN ? c.zoomRefresh : c.centreRefresh);
            if (!c.hints.empty() && c.hints[0] == 1) {
                // The region is this view's client area in millimetres, found with a surface
                // registered for the extents.
                EXPECT_EQ(other.registered, std::vector<bool>{true});
                CKDReg2D client;
                view->kDCtoMM(view->ckGetClientRect(), client);
                EXPECT_DOUBLE_EQ(other.region.vmin.x, client.vmin.x);
                EXPECT_DOUBLE_EQ(other.region.vmax.y, client.vmax.y);
            }
            EXPECT_EQ(CKDC::sm_cnRegKDC, 0);
            doc.m_pOperate = nullptr;
            delete op;
        }
    }
    doc.RemoveView(&other);
}
