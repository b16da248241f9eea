#pragma once
// The started program with its first drawing shown, for tests of the automation objects.

#include "start_support.h"

#include "app/program_doc.h"
#include "platform/pdispatch.h"

#include <vector>

namespace tvtest {

class AutomationDocTest : public StartTest {
protected:
    void SetUp() override {
        StartTest::SetUp();
        fastClock(app);
        ASSERT_TRUE(app.InitInstance());
        frame = app.ckGetMainFrame();
        ASSERT_NE(frame, nullptr);
        frame->show();
        frame->resize(900, 700);
        spin(50);
        ASSERT_FALSE(docs(app).empty());
        doc = dynamic_cast<CDudavUdaDoc*>(docs(app)[0]);
        ASSERT_NE(doc, nullptr);
    }
    void TearDown() override {
        if (frame) {
            if (app.ckIsValidZilDoc(doc)) doc->ckCmdToolDefault();
            finish(app);
        }
        StartTest::TearDown();
    }
    // A member of an automation object called by name; the call must succeed.
    static plat::PVariant invokeOn(plat::PDispatch* obj, const char* name, std::vector<plat::PVariant> args = {},
                                   plat::PInvokeKind kind = plat::PInvokeKind::Method) {
        plat::PVariant r;
        EXPECT_EQ(obj->invoke(QString::fromLatin1(name), kind, plat::PArgs(args), &r), plat::P_S_OK) << name;
        return r;
    }

    StartApp app;
    CMainFrame* frame = nullptr;
    CDudavUdaDoc* doc = nullptr;
};

} // namespace tvtest
