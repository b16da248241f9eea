#pragma once
// Shared pieces of the tests of opening files from the application: a started application with
// a main frame and a stand-in of the frame's conversion hand-off; drawings written to files and
// answers for the modal dialogs come from the document-open tests' helpers.

#include "cmd/app/app.h"
#include "cmd/app/doc.h"
#include "cmd/app/doc_template.h"
#include "cmd/app/main_frame.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/env.h"
#include "db/core/line.h"
#include "db/geom/mvar.h"
#include "db/geom/reg2d.h"
#include "platform/dialogs.h"
#include "platform/file.h"
#include "platform/msgbus.h"
#include "tests/cmd/appshell_support.h"
#include "tests/cmd/docopen_support.h"
#include "tests/support/test_env.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace appopen {

using docopen::ModalAnswer;

inline void spin(int ms = 20) {
    tvtest::spinEvents(ms);
}

// Writes a native drawing of n horizontal lines (scaled by s) to the path; the password is
// stored when not empty.
inline bool writeDrawing(const QString& path, int n, double s = 1.0, const QString& password = {}) {
    std::vector<docopen::Line> lines;
    for (int i = 0; i < n; ++i) lines.push_back({{0.0, s * i}, {s * 10.0, s * i}});
    return docopen::writeDrawing(path, lines, password);
}

// The application whose appending of files is a stand-in that adds the entities a test gives.
class OpenApp : public tvtest::TestApp {
public:
    // The documents the template makes (empty: the plain document), read when the application
    // starts.
    static std::function<CZilDoc*()>& docFactory() {
        static std::function<CZilDoc*()> f;
        return f;
    }
    CZilDocTemplate* NewMultiDocTemplate(UINT resourceId) override {
        return new CZilDocTemplate(resourceId, docFactory(), [] { return new tvtest::RecordingView; });
    }
    int ckAppendFile(CZlBase* base, const QString& path) override {
        appended.push_back(path);
        notConvDuringAppend.push_back(_CKMVar::sm_bNotConvSymb2Block);
        return append ? append(base) : CZilApp::ckAppendFile(base, path);
    }
    std::function<int(CZlBase*)> append;
    std::vector<QString> appended;
    std::vector<int> notConvDuringAppend;
};

// A started application with its main frame shown, the conversion hand-off answered with the
// file itself, message boxes answered with OK, and a folder for the files.
class AppOpenTest : public tvtest::AppShellTest {
protected:
    void SetUp() override {
        AppShellTest::SetUp();
        m_boxes.setAnswer(IDOK);
        ASSERT_TRUE(m_dir.isValid());
        m_app = std::make_unique<OpenApp>();
        ASSERT_TRUE(m_app->InitInstance());
        m_frame = m_app->ckGetMainFrame();
        ASSERT_NE(m_frame, nullptr);
        m_frame->resize(800, 600);
        m_frame->show();
        // The start's new drawing is closed: each test begins without drawings.
        m_app->CloseAllDocuments(FALSE);
        spin();
        m_prevBus = plat::setMainFrameHandler([](const plat::BusMessage& m) -> LRESULT {
            if (auto* ref = zilmsg::payload<zilmsg::GetRefFnameL>(m)) {
                ref->answer = ref->path;
                return 1;
            }
            return 0;
        });
    }
    void TearDown() override {
        plat::setMainFrameHandler(std::move(m_prevBus));
        if (m_frame && !m_frame->IsDestroyed()) m_frame->close();
        m_app->ExitInstance();
        m_app.reset();
        AppShellTest::TearDown();
    }

    QString file(const QString& name) const { return m_dir.filePath(name); }
    int docCount() const { return m_app->ckGetDocCn(); }
    int boxCount(UINT id) const {
        int n = 0;
        for (const auto& r : m_boxes.requests()) n += r.messageId == id ? 1 : 0;
        return n;
    }
    static int entCount(CZilDoc* doc) {
        CZlBase* b = doc ? doc->ckGetDBase() : nullptr;
        return b ? b->thisEntGrpRoot()->ckGetEntCn() : -1;
    }

    QTemporaryDir m_dir;
    std::unique_ptr<OpenApp> m_app;
    CMainFrame* m_frame = nullptr;
    plat::BusHandler m_prevBus;
};

} // namespace appopen
