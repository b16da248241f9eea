// Settings files written whole or not at all: writes that run into a file-size limit fail
// with their result (and the attribute file's message) and leave the old file as it was, and
// a reader beside a writer in another process always sees one whole file.

#include "tests/ui/settings_test_env.h"

#include "platform/msgbox.h"
#include "tests/support/child_process.h"
#include "ui/kit/frame_ids.h"
#include "ui/settings/pfile.h"
#include "ui/settings/profile_attr.h"
#include "ui/settings/profile_cust_tbar.h"
#include "ui/settings/profile_drag_menu.h"
#include "ui/settings/profile_id_info.h"
#include "ui/settings/profile_menu_key.h"
#include "ui/settings/stack_txt.h"

#include <QDir>

#include <csignal>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using tvtest::readBytes;
using tvtest::SettingsTest;

constexpr UINT kLine = 1092, kCircle = 1101;

// n keys over a few named commands, each with its own key code.
std::vector<ACCEL> manyKeys(int n, BYTE extraFlags = 0) {
    const WORD commands[] = {WORD(ID_FILE_NEW), WORD(ID_FILE_OPEN), WORD(kLine), WORD(kCircle)};
    std::vector<ACCEL> keys;
    for (int i = 0; i < n; ++i)
        keys.push_back({BYTE(FVIRTKEY | FNOINVERT | extraFlags), WORD(0x100 + i), commands[i % 4]});
    return keys;
}

class WriteFailTest : public SettingsTest {
protected:
    void SetUp() override {
        SettingsTest::SetUp();
        m_table.Initial();
    }
    QString style(const char* name) const { return Zilui_GetStylePath() + QLatin1String(name); }
    // The files of the style folder, temporary ones included.
    QStringList styleFiles() const {
        return QDir(Zilui_GetStylePath()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    // Eight user tool bars of twelve buttons of the command.
    bool writeBars(UINT command) {
        CkProfileCustTbar bars;
        bars.SetIdInfo(&m_table);
        const QList<UINT> ids{20, 21, 22, 23, 24, 25, 26, 27};
        bars.SetUserBarInfo(0, ids, QStringList(ids.size(), QStringLiteral("bar")));
        for (UINT bar : ids) bars.SetTbarButtonInf(int(bar), QList<UINT>(12, command), {}, {});
        return bars.Write() == 1;
    }

    CkProfileIdInfo m_table;
};

TEST_F(WriteFailTest, SettingsWritesBeyondAFileSizeLimitFailAndKeepTheOldFile) {
    const QString attrFile = home() + QStringLiteral("/pairs.pd13");
    QStringList names, values;
    for (int i = 0; i < 200; ++i) {
        names << QStringLiteral("name%1").arg(i);
        values << QStringLiteral("value of pair %1").arg(i);
    }
    struct Case {
        const char* name;
        QString file;
        rlim_t limit;
        // Writes the first version (outside the limit) and a changed one (under it); true
        // when the changed one was reported as written.
        std::function<bool()> first, changed;
    };
    const std::vector<Case> cases = {
        {"menu and key file, 300 keys", style("ZilMenuK.ini"), 4096,
         [&] {
             CkProfileMenuKey mk;
             mk.SetIdInfo(&m_table);
             const auto keys = manyKeys(300);
             return mk.SetKey(keys.data(), 300) && mk.Write({}, 0) == 1;
         },
         [&] {
             CkProfileMenuKey mk;
             mk.SetIdInfo(&m_table);
             const auto keys = manyKeys(300, FSHIFT);
             return mk.SetKey(keys.data(), 300) && mk.Write({}, 0) == 1;
         }},
        {"attribute file, 200 pairs", attrFile, 2048,
         [&] { return CkProfileAttr().WriteAttr(names, values, attrFile) == 1; },
         [&] {
             // Through the dialog's step: the failure is its message 2140 and result 0.
             std::vector<UINT> boxes;
             auto previous = plat::setMessageBoxHandler([&](const plat::MessageBoxRequest& r) {
                 boxes.push_back(r.messageId);
                 return int(IDOK);
             });
             QStringList n = names, v = values;
             v[0] = QStringLiteral("changed");
             const int result = CqnAttrValue::WriteChosenFile(n, v, attrFile);
             plat::setMessageBoxHandler(std::move(previous));
             return result != 0 || boxes != std::vector<UINT>{2140};
         }},
        {"text-entry history", style("StackTxt.ini"), 4096,
         [&] {
             muClearStackTxt();
             for (int i = 0; i < kStackTxtMax; ++i) muStackTxt(QString(150, QChar(u'a' + i)), 0);
             return muSaveStackTxt() == 1;
         },
         [&] {
             muStackTxt(QString(150, QLatin1Char('z')), 0);
             return muSaveStackTxt() == 1;
         }},
        {"tool-bar file", style("ZilTInf.ini"), 2048,
         [&] { return writeBars(kLine); }, [&] { return writeBars(kCircle); }},
        {"drag-menu file", style("ZilDragM.ini"), 512,
         [&] {
             CkProfileDragMenu drag;
             drag.SetIdInfo(&m_table);
             const QList<UINT> ids(CkProfileDragMenu::kPlaces, kLine);
             for (int arm : {CkProfileDragMenu::kArmTop, CkProfileDragMenu::kArmBottom,
                             CkProfileDragMenu::kArmRight, CkProfileDragMenu::kArmLeft})
                 drag.SetCmdId(arm, &ids);
             return drag.Write() == 1;
         },
         [&] {
             CkProfileDragMenu drag;
             drag.SetIdInfo(&m_table);
             const QList<UINT> ids(CkProfileDragMenu::kPlaces, kCircle);
             drag.SetCmdId(CkProfileDragMenu::kArmTop, &ids);
             return drag.Write() == 1;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.first());
        const QByteArray before = readBytes(c.file);
        ASSERT_GT(before.size(), qsizetype(c.limit));
        const QStringList filesBefore = styleFiles();
        // 1: reported as written; 100 + the signal of a writer that died (an escaped exception).
        EXPECT_EQ(tvtest::runUnderFileSizeLimit(c.limit, [&] { return c.changed() ? 1 : 0; }), 0);
        EXPECT_EQ(readBytes(c.file), before);
        EXPECT_EQ(styleFiles(), filesBefore);
        // Without the limit the change is written.
        EXPECT_TRUE(c.changed());
        EXPECT_NE(readBytes(c.file), before);
    }
}

TEST_F(WriteFailTest, AReaderBesideAWriterInAnotherProcessSeesEveryKey) {
    constexpr int kKeys = 300, kRewrites = 400;
    {
        CkProfileMenuKey mk;
        mk.SetIdInfo(&m_table);
        const auto keys = manyKeys(kKeys);
        ASSERT_TRUE(mk.SetKey(keys.data(), kKeys));
        ASSERT_EQ(mk.Write({}, 0), 1);
    }
    int gate[2];
    ASSERT_EQ(::pipe(gate), 0);
    const pid_t writer = ::fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        ::close(gate[0]);
        ::alarm(120);
        int failures = 0;
        for (int i = 0; i < kRewrites; ++i) {
            CkProfileMenuKey mk;
            mk.SetIdInfo(&m_table);
            const auto keys = manyKeys(kKeys, (i % 2) ? FSHIFT : FCONTROL);
            failures += (mk.SetKey(keys.data(), kKeys) && mk.Write({}, 0) == 1) ? 0 : 1;
            if (i == 0) ::close(gate[1]); // the reader starts once the rewriting has
        }
        ::_exit(std::min(failures, 99));
    }
    ::close(gate[1]);
    char c;
    while (::read(gate[0], &c, 1) < 0 && errno == EINTR) {
    }
    ::close(gate[0]);
    int reads = 0, partial = 0, status = 0;
    bool done = false;
    while (!done || reads < 200) {
        CkPFile file(u"ZilMenuK.ini");
        const bool whole = file.ReadData() == 1 && file.GetInt(u"ZilKey", u"KeyNum", -1) == kKeys &&
                           file.GetEntryCount(u"ZilKey") == kKeys + 1;
        partial += whole ? 0 : 1;
        ++reads;
        if (!done) done = ::waitpid(writer, &status, WNOHANG) == writer;
    }
    ASSERT_TRUE(WIFEXITED(status)) << "the writer died";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "failed rewrites";
    EXPECT_EQ(partial, 0) << "of " << reads << " reads";
}

} // namespace
