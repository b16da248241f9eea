#pragma once
// Shared pieces of the frame tests: a temporary home, a drawing view and a document that are
// command targets with handler tables, a frame with its own table, and an application.

#include "db/core/doc_base.h"
#include "db/core/view_base.h"
#include "tests/support/test_env.h"
#include "ui/frame/cmd_target.h"
#include "ui/frame/ex_app.h"
#include "ui/frame/ex_frame.h"
#include "ui/kit/kit_wnd.h"

#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tvtest {

using CallLog = std::vector<std::string>;

// A drawing view: a widget of ours with the view base.
class FakeView : public QWidget, public CKWnd, public CZilViewBase {
public:
    FakeView() : CKWnd(this) { setMinimumSize(40, 30); }
    BOOL OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) override {
        return map.Dispatch(id, code, cmdUI) ? TRUE : CKWnd::OnCmdMsg(id, code, cmdUI);
    }
    CKCmdMap map;
};

// A document: the document base with a handler table.
class FakeDoc : public CZilDocBase, public CKCmdTarget {
public:
    BOOL OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) override { return map.Dispatch(id, code, cmdUI); }
    CKCmdMap map;
};

class FakeApp : public CkExWinApp {
public:
    BOOL OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) override { return map.Dispatch(id, code, cmdUI); }
    BOOL SaveAllModified() override {
        ++saveAllAsked;
        return saveAllAnswer;
    }
    CKCmdMap map;
    BOOL saveAllAnswer = TRUE;
    int saveAllAsked = 0;
};

// A main frame whose own handlers come first.
class FakeFrame : public CkExMDIFrameWnd {
public:
    BOOL OnFrameCmdMsg(UINT id, int code, CCmdUI* cmdUI) override {
        return map.Dispatch(id, code, cmdUI) ? TRUE : FALSE;
    }
    CKCmdMap map;
};

// A temporary home (and so a fresh registry), no main window before and after.
class FrameTest : public ::testing::Test {
protected:
    void SetUp() override { tvui::setMainWindow(nullptr); }
    void TearDown() override { tvui::setMainWindow(nullptr); }
    ScopedTempHome m_home;
};

// Keeps a picture of a widget for people to look at.
inline void keepPicture(QWidget* w, const QString& name) {
    const QImage image = w->grab().toImage();
    ASSERT_FALSE(image.isNull());
    EXPECT_TRUE(image.save(artifactPath(name)));
}

} // namespace tvtest
