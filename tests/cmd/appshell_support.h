#pragma once
// Shared helpers of the application-shell tests: a fresh home and settings library per test,
// and an application whose template makes recording views and whose file opening is recorded.

#include "cmd/app/app.h"
#include "cmd/app/doc.h"
#include "cmd/app/doc_template.h"
#include "cmd/app/instance_link.h"
#include "cmd/app/main_frame.h"
#include "cmd/app/view.h"
#include "db/core/base.h"
#include "db/core/printer_caps.h"
#include "tests/support/test_env.h"
#include "ui/kit/win_msg.h"
#include "ui/settings/ui_paths.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QString>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace tvtest {

// A view that records the frame's wheel requests and the zoom ratio it saw.
class RecordingView : public CZilView {
public:
    struct Call {
        char kind; // 'i' zoom in, 'o' zoom out, 'h' horizontal, 'v' vertical
        UINT code;
        double ratio;
        int zoomPointUsed;
    };
    void OnZoomIn() override { record('i', 0); }
    void OnZoomOut() override { record('o', 0); }
    void OnHScroll(UINT code) override { record('h', code); }
    void OnVScroll(UINT code) override { record('v', code); }
    std::vector<Call> calls;

private:
    void record(char kind, UINT code) {
        CZilDoc* doc = GetDocument();
        const double ratio = doc && doc->thisDbBase() ? doc->thisDbBase()->m_env.m_dPanZoom : 0.0;
        calls.push_back({kind, code, ratio, ckIsZoomPointUsed()});
    }
};

// The application with recording views, opened files recorded (and given a drawing window),
// and a command-id table that can be made to fail.
class TestApp : public CZilApp {
public:
    TestApp() { ckSetArguments({}); }
    CZilDocTemplate* NewMultiDocTemplate(UINT resourceId) override {
        return new CZilDocTemplate(resourceId, {}, [] { return new RecordingView; });
    }
    CZilDoc* OpenDocumentFile(const QString& path) override {
        opened.push_back(path);
        return CZilApp::OpenDocumentFile(path);
    }
    int ckLoadIdTable() override { return idTableFails ? 0 : CZilApp::ckLoadIdTable(); }
    // Commands that reach the end of the road.
    BOOL OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) override {
        if (code == CN_COMMAND && !cmdUI) commands.push_back(id);
        return CZilApp::OnCmdMsg(id, code, cmdUI);
    }

    std::vector<QString> opened;
    std::vector<UINT> commands;
    bool idTableFails = false;
};

// A temporary home, the settings library started afresh and message boxes recorded.
class AppShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        ziluiResetForTests();
        m_query = kSetPrinterQuery(nullptr);
    }
    void TearDown() override {
        kSetPrinterQuery(m_query);
        ziluiResetForTests();
    }
    ScopedTempHome m_home;
    MessageBoxRecorder m_boxes{IDNO};
    KPrinterQueryProc m_query = nullptr;
};

// Sends a shell command to the running instance from another thread while this one runs the
// event loop that serves the socket.
inline CZilInstanceLink::Reply sendServed(const QString& command) {
    std::atomic<bool> done{false};
    CZilInstanceLink::Reply reply = CZilInstanceLink::Reply::NoInstance;
    std::thread sender([&] {
        reply = CZilInstanceLink::send(command, 3000);
        done = true;
    });
    const QDeadlineTimer deadline(10000);
    while (!done && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    sender.join();
    QCoreApplication::processEvents();
    return reply;
}

} // namespace tvtest
