#pragma once
// Shared pieces of the document-open tests: a fresh home and settings per test, the
// application object (not started) for the remembered command values, drawings written to
// files, and a stand-in of the main frame's conversion hand-off on the message bus.

#include "cmd/app/doc.h"
#include "cmd/app/main_frame.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/env.h"
#include "db/core/line.h"
#include "platform/dialogs.h"
#include "platform/file.h"
#include "platform/msgbus.h"
#include "tests/cmd/appshell_support.h"
#include "tests/support/test_env.h"
#include "tests/ui/settings_test_env.h"
#include "ui/settings/ui_paths.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace docopen {

// The library's process-wide start, as the program makes it before drawings are read.
class LibraryStart : public testing::Environment {
public:
    void SetUp() override { kZilLoadEnv(u"", 0); }
};
inline testing::Environment* const kLibraryStart = testing::AddGlobalTestEnvironment(new LibraryStart);

struct Line {
    tagDVT2D a, b;
};

// Writes a native drawing of the lines to the path; the password is stored when not empty.
inline bool writeDrawing(const QString& path, const std::vector<Line>& lines, const QString& password = {},
                         const std::function<void(CZlBase&)>& setup = {}) {
    CZlBase db(1);
    if (setup) setup(db);
    CZlEntGrp* root = db.thisEntGrpRoot();
    for (const Line& l : lines) {
        auto* e = new CZlLine();
        e->vs() = l.a;
        e->ve() = l.b;
        root->ckInc(e, 0, 0, nullptr);
    }
    db.theZlFileAtt().ckSetPassword(password);
    plat::CFile f;
    if (!f.Open(path, plat::CFile::modeCreate | plat::CFile::modeWrite)) return false;
    try {
        db.ckWrite(&f);
        f.Close();
    } catch (const plat::CException&) {
        return false;
    }
    return true;
}

using tvtest::readBytes;
using tvtest::writeBytes;

// A file that holds only a directory and a revision section with the text.
inline QByteArray revisionOnlyFile(const QByteArray& text) {
    QByteArray b(62, '\0');
    b[0] = 1; // one entry: id 0 at offset 62
    b[4] = 62;
    b[8] = char(text.size());
    return b + text;
}

// Stands in for the main frame on the bus: answers whether a file needs conversion and the
// file to read, and records what it was asked.
class FrameStandIn {
public:
    FrameStandIn() {
        m_previous = plat::setMainFrameHandler([this](const plat::BusMessage& m) -> LRESULT {
            messages.push_back(m.message);
            if (const auto* need = zilmsg::payload<zilmsg::IsNeedCvt>(m)) {
                asked.push_back(need->path);
                return needsConversion ? needsConversion(need->path) : 0;
            }
            if (auto* ref = zilmsg::payload<zilmsg::GetRefFnameL>(m)) {
                asked.push_back(ref->path);
                ref->answer = fileToRead ? fileToRead(ref->path) : ref->path;
                return 1;
            }
            return 0;
        });
    }
    ~FrameStandIn() { plat::setMainFrameHandler(std::move(m_previous)); }
    FrameStandIn(const FrameStandIn&) = delete;
    FrameStandIn& operator=(const FrameStandIn&) = delete;

    int count(UINT message) const {
        int n = 0;
        for (UINT m : messages) n += m == message ? 1 : 0;
        return n;
    }

    std::function<int(const QString&)> needsConversion;
    std::function<QString(const QString&)> fileToRead;
    std::vector<UINT> messages;
    std::vector<QString> asked;

private:
    plat::BusHandler m_previous;
};

// Answers modal dialogs with a function and counts them.
class ModalAnswer {
public:
    explicit ModalAnswer(std::function<int(const plat::ModalDialogRequest&)> answer) : m_answer(std::move(answer)) {
        m_previous = plat::setModalDialogHandler([this](const plat::ModalDialogRequest& r) {
            ++shown;
            templates.push_back(r.templateId);
            return m_answer(r);
        });
    }
    ~ModalAnswer() { plat::setModalDialogHandler(std::move(m_previous)); }
    ModalAnswer(const ModalAnswer&) = delete;
    ModalAnswer& operator=(const ModalAnswer&) = delete;
    int shown = 0;
    std::vector<UINT> templates;

private:
    std::function<int(const plat::ModalDialogRequest&)> m_answer;
    plat::ModalDialogHandler m_previous;
};

// A fresh home and settings, message boxes recorded (answered No unless told), the
// application object for the remembered values, and a folder for the files.
class DocOpenTest : public ::testing::Test {
protected:
    void SetUp() override {
        ziluiResetForTests();
        // Opens go without the open-options dialog unless a test asks for it.
        Zilui_SetOpenOmit(1);
        ASSERT_TRUE(m_dir.isValid());
    }
    void TearDown() override { ziluiResetForTests(); }

    QString file(const QString& name) const { return m_dir.filePath(name); }
    std::vector<UINT> boxIds() const {
        std::vector<UINT> out;
        for (const auto& r : m_boxes.requests()) out.push_back(r.messageId);
        return out;
    }

    tvtest::ScopedTempHome m_home;
    tvtest::MessageBoxRecorder m_boxes{IDNO};
    QTemporaryDir m_dir;
    tvtest::TestApp m_app;
};

} // namespace docopen
