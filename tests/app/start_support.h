#pragma once
// Shared helpers of the program's tests: a fresh home and settings library per test, message
// boxes recorded, and the program's application without the test program's arguments, whose
// splash boxes are counted.

#include "app/program_app.h"
#include "cmd/app/doc.h"
#include "cmd/app/doc_template.h"
#include "cmd/app/main_frame.h"
#include "db/core/printer_caps.h"
#include "platform/dialogs.h"
#include "platform/net_startup.h"
#include "tests/support/test_env.h"
#include "ui/settings/ui_paths.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QPointer>
#include <QStringList>
#include <gtest/gtest.h>

#include <vector>

namespace tvtest {

class StartApp : public CDudavUdaApp {
public:
    explicit StartApp(const QStringList& arguments = {}) { ckSetArguments(arguments); }
    QDialog* CreateLogoDialog(QWidget* parent) override {
        QDialog* box = CDudavUdaApp::CreateLogoDialog(parent);
        splashes.push_back(box);
        return box;
    }
    std::vector<QPointer<QDialog>> splashes;
};

class StartTest : public ::testing::Test {
protected:
    void SetUp() override {
        ziluiResetForTests();
        m_query = kSetPrinterQuery(nullptr);
        duGetModuleState().m_bSetAmbientActCtx = TRUE;
        // Dialogs on the way (the questions of opening a drawing) take their defaults.
        m_dialogs = plat::setModalDialogHandler([](const plat::ModalDialogRequest&) { return IDOK; });
    }
    void TearDown() override {
        plat::setModalDialogHandler(m_dialogs);
        plat::setNetStartupHook({});
        kSetPrinterQuery(m_query);
        ziluiResetForTests();
        duGetModuleState().m_bSetAmbientActCtx = TRUE;
    }
    // Closes the main window (when there is one) and ends the application.
    static void finish(CDudavUdaApp& app) {
        if (CMainFrame* frame = app.ckGetMainFrame()) {
            for (CZilDoc* doc : std::vector<CZilDoc*>(docs(app))) doc->SetModifiedFlag(FALSE);
            frame->close();
        }
        spin();
        app.ExitInstance();
    }
    static std::vector<CZilDoc*> docs(CDudavUdaApp& app) {
        return app.ckGetDocTemplate() ? app.ckGetDocTemplate()->GetDocuments() : std::vector<CZilDoc*>{};
    }
    static void spin(int ms = 50) {
        spinEvents(ms);
    }
    // The splash waits of these tests take no time: the clock runs 6000 ms per reading.
    static void fastClock(CDudavUdaApp& app) {
        app.ckSetSplashClock([t = qint64(0)]() mutable { return t += 6000; });
    }

    ScopedTempHome m_home;
    MessageBoxRecorder m_boxes{IDNO};
    KPrinterQueryProc m_query = nullptr;
    plat::ModalDialogHandler m_dialogs;
};

} // namespace tvtest
