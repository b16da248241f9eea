#pragma once
// Shared helpers of the main frame's message tests: an application whose views' freed
// off-screen pictures are recorded, a running main frame, and a bus handler that stands in for
// the outside converter.

#include "appshell_support.h"

#include "cmd/app/main_frame.h"
#include "platform/msgbus.h"
#include "tests/ui/settings_test_env.h"
#include "tests/support/test_env.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>

#include <functional>
#include <memory>
#include <vector>

namespace tvtest {

inline void spinFrame(int ms = 30) {
    tvtest::spinEvents(ms);
}

// The application with the views whose off-screen pictures were freed recorded.
class FrameUserApp : public TestApp {
public:
    void ckFreeOfflineBMP(CZilViewBase* view) override {
        freed.push_back(view);
        TestApp::ckFreeOfflineBMP(view);
    }
    std::vector<CZilViewBase*> freed;
};

class FrameUserTest : public AppShellTest {
protected:
    void SetUp() override {
        AppShellTest::SetUp();
        m_app = std::make_unique<FrameUserApp>();
        ASSERT_TRUE(m_app->InitInstance());
        m_frame = m_app->ckGetMainFrame();
        ASSERT_NE(m_frame, nullptr);
        m_frame->resize(800, 600);
        spinFrame();
    }
    void TearDown() override {
        if (m_app) {
            if (m_frame && !m_frame->IsDestroyed()) m_frame->close();
            m_app->ExitInstance();
            m_app.reset();
        }
        AppShellTest::TearDown();
    }
    std::unique_ptr<FrameUserApp> m_app;
    CMainFrame* m_frame = nullptr;
};

// Stands in for the converter on the bus: the conversion messages write the destination (or
// fail when told to) and are counted; every other message goes to the main frame's work.
class ConverterOnBus {
public:
    ConverterOnBus() {
        m_previous = plat::setMainFrameHandler([this](const plat::BusMessage& m) -> LRESULT {
            const QString* destination = nullptr;
            if (const auto* c = zilmsg::payload<zilmsg::GetCvtToPiw>(m)) destination = &c->destination;
            if (const auto* c = zilmsg::payload<zilmsg::GetCvSXF2Piw>(m)) destination = &c->destination;
            if (const auto* c = zilmsg::payload<zilmsg::GetCvtFromPiw>(m)) destination = &c->destination;
            if (destination) {
                calls.push_back(m.message);
                if (fail) return 0;
                return writeBytes(*destination, QByteArrayLiteral("converted")) ? 1 : 0;
            }
            if (const auto* need = zilmsg::payload<zilmsg::IsNeedCvt>(m))
                return CMainFrame::DoIsNeedCvt(need->path);
            return 0;
        });
    }
    ~ConverterOnBus() { plat::setMainFrameHandler(m_previous); }
    ConverterOnBus(const ConverterOnBus&) = delete;
    ConverterOnBus& operator=(const ConverterOnBus&) = delete;

    std::vector<UINT> calls;
    bool fail = false;

private:
    plat::BusHandler m_previous;
};

// The file the conversion hand-off answers for a source (append flag 0).
inline QString refFileL(const QString& source, int append = 0) {
    zilmsg::GetRefFnameL msg{source, QStringLiteral("untouched")};
    CMainFrame::DoGetRefFnameL(msg, append);
    return msg.answer;
}

} // namespace tvtest
