#pragma once
// Shared helpers of the application-service tests: an application whose main frame records
// the commands it runs, three drawings, and a test operation that records how it was started
// and can take keys and end its automation wait.

#include "appshell_support.h"

#include "cmd/app/cmd_table.h"
#include "cmd/ops/core/operate.h"
#include "tests/support/test_env.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>

#include <functional>

#include <memory>
#include <string>
#include <vector>

namespace tvtest {

inline void spin(int ms = 30) {
    tvtest::spinEvents(ms);
}

// A main frame that records the commands it runs.
class RecordingFrame : public CMainFrame {
public:
    BOOL OnCommand(UINT id, UINT code, QWidget* control) override {
        if (!control && code == 0) commands.push_back(id);
        return CMainFrame::OnCommand(id, code, control);
    }
    std::vector<UINT> commands;
};

// What a test operation saw.
struct OpRecord {
    CZilDoc* doc = nullptr;
    CZilDoc* srcDoc = nullptr;
    int cmdId = 0;
    unsigned autoFlags = 0;
    int wait = 0;
};

// A test operation: records its start, wants the keys it is told to, and ends its automation
// wait with 0 on Escape.
class RecordingOp : public CKOperate {
public:
    static std::vector<OpRecord>& starts() {
        static std::vector<OpRecord> s;
        return s;
    }
    static std::vector<UINT>& keys() {
        static std::vector<UINT> k;
        return k;
    }
    // The key the operation wants, 0 none.
    static UINT& wantedKey() {
        static UINT k = 0;
        return k;
    }
    BOOL ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                      unsigned autoFlags) override {
        const BOOL ok = CKOperate::ckInitialize(doc, srcDoc, base, cmdId, pointMax, autoFlags);
        starts().push_back({doc, srcDoc, cmdId, autoFlags, ckGetAutoWait()});
        return ok;
    }
    BOOL ckIsNeedExecKeyProc(UINT key, UINT) override { return key == wantedKey() ? 1 : 0; }
    void ckOnKeyDown(UINT key, BOOL, CZilView*, UINT) override { keys().push_back(key); }
    void ckToolDefault() override {
        if (CZilApp* app = ckGetZilApp(); app && ckGetAutoWait()) app->ckEndAutoWait(ckGetAutoWait(), 0);
        CKOperate::ckToolDefault();
    }
};

// The operations of 1344 (area), 1343 (length) and 1701 (point request, which passes the
// automation flags on) are recording ones while the fixture lives.
constexpr UINT kAreaCmd = 1344, kLengthCmd = 1343, kPointCmd = 1701;

// Runs a function once after a delay unless it goes out of scope first (no timer outlives
// the test that set it).
class Later {
public:
    Later(int ms, std::function<void()> f) : m_f(std::move(f)) {
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { m_f(); });
        m_timer.start(ms);
    }

private:
    std::function<void()> m_f;
    QTimer m_timer;
};

// The application with a recording main frame and three drawings A, B, C.
class SvcApp : public TestApp {
public:
    int idleCalls = 0;
    BOOL OnIdle(int count) override {
        ++idleCalls;
        return count < 2 ? TRUE : FALSE;
    }

protected:
    CMainFrame* ckCreateMainFrame() override {
        auto* frame = new RecordingFrame;
        if (!frame->LoadFrame(300)) {
            delete frame;
            return nullptr;
        }
        return frame;
    }
};

class AppSvcTest : public AppShellTest {
protected:
    void SetUp() override {
        AppShellTest::SetUp();
        m_prevArea = ckRegisterOpMaker("CKOpCalArea", [](const std::vector<int>&) { return new RecordingOp; });
        m_prevLength = ckRegisterOpMaker("CKOpCalLen", [](const std::vector<int>&) { return new RecordingOp; });
        m_prevPoint = ckRegisterOpMaker("CXOpGetPoint", [](const std::vector<int>&) { return new RecordingOp; });
        RecordingOp::starts().clear();
        RecordingOp::keys().clear();
        RecordingOp::wantedKey() = 0;
        m_app = std::make_unique<SvcApp>();
        ASSERT_TRUE(m_app->InitInstance());
        m_frame = dynamic_cast<RecordingFrame*>(m_app->ckGetMainFrame());
        ASSERT_NE(m_frame, nullptr);
        m_frame->resize(800, 600);
        m_frame->show();
        while (m_app->ckGetDocCn() < 3) m_app->OnFileNew();
        spin();
        A = m_app->ckGetDocument(0);
        B = m_app->ckGetDocument(1);
        C = m_app->ckGetDocument(2);
        RecordingOp::starts().clear();
    }
    void TearDown() override {
        if (m_frame && !m_frame->IsDestroyed()) m_frame->close();
        m_app->ExitInstance();
        m_app.reset();
        ckRegisterOpMaker("CKOpCalArea", m_prevArea);
        ckRegisterOpMaker("CKOpCalLen", m_prevLength);
        ckRegisterOpMaker("CXOpGetPoint", m_prevPoint);
        AppShellTest::TearDown();
    }

    std::unique_ptr<SvcApp> m_app;
    RecordingFrame* m_frame = nullptr;
    CZilDoc* A = nullptr;
    CZilDoc* B = nullptr;
    CZilDoc* C = nullptr;
    CKOpMaker m_prevArea, m_prevLength, m_prevPoint;
};

} // namespace tvtest
