// The options sheet driven by control id through the modal hook, with pages of a test kind
// that write their values into the sheet's setting file and report the paths they cannot find:
// the button row, OK and Cancel over the pages, "全保存..." replacing a file whole (and leaving
// it alone when a page or the write fails), "全読込..." listing missing paths in one box.

#include "platform/dialogs.h"
#include "platform/msgbox.h"
#include "tests/support/test_env.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/qn_page.h"
#include "ui/sheets/dlg_set_option.h"

#include <QAbstractButton>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <unistd.h>

#include <functional>
#include <memory>
#include <vector>

namespace setsheetoption {

// A page whose value goes into the sheet's setting file as one line while one is named, and
// whose reset reads the paths named in it.
class TestPage : public CqnPropertyPage {
public:
    TestPage(UINT id, QString name, std::vector<QString>* log) : CqnPropertyPage(id, 0), m_name(std::move(name)), m_log(log) {
        SetCaption(m_name);
    }
    BOOL OnApply() override {
        m_log->push_back(QStringLiteral("apply ") + m_name);
        if (fail) return FALSE;
        const QString file = sheet() ? sheet()->GetSetFile() : QString();
        if (file.isEmpty()) return TRUE;
        QFile f(file);
        if (!f.open(QIODevice::Append)) return FALSE;
        f.write(QStringLiteral("%1=%2\n").arg(m_name, path).toUtf8());
        return TRUE;
    }
    void OnReset() override {
        m_log->push_back(QStringLiteral("reset ") + m_name);
        const QString file = sheet() ? sheet()->GetSetFile() : QString();
        if (file.isEmpty()) return;
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly)) return;
        for (const QByteArray& line : f.readAll().split('\n')) {
            const QString text = QString::fromUtf8(line);
            if (!text.startsWith(m_name + QLatin1Char('='))) continue;
            const QString named = text.mid(m_name.size() + 1);
            if (!QFileInfo::exists(named)) sheet()->AddErrMsg(m_name, named);
        }
    }
    void OnCancel() override { m_log->push_back(QStringLiteral("cancel ") + m_name); }
    QString path;
    bool fail = false;

protected:
    void BuildTemplate() override {
        auto* v = new QVBoxLayout(this);
        v->addWidget(new QLabel(m_name, this));
        setMinimumSize(300, 120);
    }

private:
    CDlgSetOption* sheet() const { return dynamic_cast<CDlgSetOption*>(parentWidget()); }
    QString m_name;
    std::vector<QString>* m_log;
};

class OptionSheet : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        pages.push_back(std::make_unique<TestPage>(26001, QStringLiteral("Sys"), &log));
        pages.push_back(std::make_unique<TestPage>(26002, QStringLiteral("Font"), &log));
    }
    void TearDown() override { plat::setFileChooseHandler({}); }

    int run(const std::function<int(CDlgSetOption*)>& act) {
        CDlgSetOption sheet(1, QStringLiteral(u"カスタマイズ"), nullptr, 0);
        for (auto& p : pages) sheet.AddOptionPage(p.get());
        auto old = plat::setModalDialogHandler([&](const plat::ModalDialogRequest& r) -> int {
            auto* s = dynamic_cast<CDlgSetOption*>(r.dialog);
            return s ? act(s) : int(IDCANCEL);
        });
        const int rc = sheet.DoModal();
        plat::setModalDialogHandler(std::move(old));
        for (auto& p : pages) p->setParent(nullptr);
        return rc;
    }
    void choose(const QString& path) {
        plat::setFileChooseHandler([path](const plat::FileChooseRequest&) {
            return std::optional<plat::FileChooseAnswer>(plat::FileChooseAnswer{{path}, 0});
        });
    }
    static void click(QWidget* w, int id) {
        auto* b = qobject_cast<QAbstractButton*>(tvui::GetDlgItem(w, id));
        ASSERT_NE(b, nullptr) << id;
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
    }
    static QByteArray read(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
    }
    static void write(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    QTemporaryDir dir;
    std::vector<QString> log;
    std::vector<std::unique_ptr<TestPage>> pages;
};

// The row of buttons, and the pages applied from the last to the first on OK, cancelled on
// Cancel; closing the window asks no page.
TEST_F(OptionSheet, ButtonsOkAndCancel) {
    EXPECT_EQ(run([](CDlgSetOption* s) {
                  EXPECT_EQ(s->ButtonText(CDlgSetOption::IDC_RESET), QStringLiteral(u"元に戻す"));
                  EXPECT_EQ(s->ButtonText(CDlgSetOption::IDC_LOAD), QStringLiteral(u"全読込..."));
                  EXPECT_EQ(s->ButtonText(CDlgSetOption::IDC_SAVE), QStringLiteral(u"全保存..."));
                  EXPECT_EQ(s->GetActiveIndex(), 0) << "the first page is left showing";
                  EXPECT_TRUE(s->grab().toImage().save(tvtest::artifactPath(QStringLiteral("setsheet_option.png"))));
                  return int(IDOK);
              }),
              IDOK);
    EXPECT_EQ(log, (std::vector<QString>{QStringLiteral("apply Font"), QStringLiteral("apply Sys")}));
    log.clear();
    pages[1]->fail = true;
    EXPECT_EQ(run([](CDlgSetOption* s) {
                  click(s, IDOK);
                  EXPECT_EQ(s->GetEndCode(), 0) << "a page that refuses keeps the sheet open";
                  return int(IDCANCEL);
              }),
              IDCANCEL);
    EXPECT_EQ(log, (std::vector<QString>{QStringLiteral("apply Font"), QStringLiteral("cancel Font"),
                                         QStringLiteral("cancel Sys")}));
    log.clear();
    run([](CDlgSetOption* s) {
        s->close();
        EXPECT_EQ(s->GetEndCode(), IDCANCEL);
        return int(IDCANCEL);
    });
    EXPECT_TRUE(log.empty());
}

// "全保存..." onto an existing file replaces it with what the pages write.
TEST_F(OptionSheet, SaveAllReplacesTheFile) {
    const QString file = dir.filePath(QStringLiteral("a.Cs13"));
    write(file, "Stale=old\n");
    pages[0]->path = QStringLiteral("/p0");
    pages[1]->path = QStringLiteral("/p1");
    choose(file);
    run([](CDlgSetOption* s) {
        click(s, CDlgSetOption::IDC_SAVE);
        EXPECT_EQ(s->GetEndCode(), 0) << "the sheet stays open";
        EXPECT_TRUE(s->GetSetFile().isEmpty());
        return int(IDCANCEL);
    });
    EXPECT_EQ(read(file), QByteArray("Font=/p1\nSys=/p0\n"));
}

// A page that fails, a folder that is not there or cannot be written: message 2105 with the
// path, the old file as it was.
TEST_F(OptionSheet, FailedSaveLeavesTheOldFile) {
    const QString file = dir.filePath(QStringLiteral("a.Cs13"));
    write(file, "Stale=old\n");
    struct Case {
        QString path;
        bool failPage;
        bool readOnly;
    };
    const Case cases[] = {{file, true, false}, {dir.filePath(QStringLiteral("none/b.Cs13")), false, false},
                          {file, false, true}};
    for (const Case& c : cases) {
        if (c.readOnly && geteuid() == 0) continue; // permissions do not stop the superuser
        pages[0]->fail = c.failPage;
        if (c.readOnly) QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        choose(c.path);
        tvtest::MessageBoxRecorder boxes;
        run([](CDlgSetOption* s) {
            click(s, CDlgSetOption::IDC_SAVE);
            return int(IDCANCEL);
        });
        if (c.readOnly) QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        ASSERT_EQ(boxes.requests().size(), 1u) << c.path.toStdString();
        EXPECT_EQ(boxes.requests()[0].messageId, 2105u);
        EXPECT_TRUE(boxes.requests()[0].text.contains(c.path));
        EXPECT_EQ(read(file), QByteArray("Stale=old\n"));
    }
}

// "全読込...": after the question, every page reads the file first to last; the paths it cannot
// find are listed in one box; with none there is no box.
TEST_F(OptionSheet, LoadAllListsMissingPaths) {
    const QString file = dir.filePath(QStringLiteral("c.Cs13"));
    const QString there = dir.path();
    for (const bool missing : {true, false}) {
        write(file, missing ? QStringLiteral("Sys=/no/such/a\nFont=/no/such/b\n").toUtf8()
                            : QStringLiteral("Sys=%1\nFont=%1\n").arg(there).toUtf8());
        choose(file);
        log.clear();
        tvtest::MessageBoxRecorder boxes(IDYES);
        run([](CDlgSetOption* s) {
            click(s, CDlgSetOption::IDC_LOAD);
            return int(IDCANCEL);
        });
        EXPECT_EQ(log[0], QStringLiteral("reset Sys"));
        EXPECT_EQ(log[1], QStringLiteral("reset Font"));
        ASSERT_EQ(boxes.requests().size(), missing ? 2u : 1u);
        EXPECT_TRUE(boxes.requests()[0].text.contains(QStringLiteral(u"復元する為の設定ﾌｧｲﾙは、保存していますか？")));
        if (missing) {
            const QString list = boxes.requests()[1].text;
            EXPECT_TRUE(list.startsWith(QStringLiteral(u"読込んだカスタマイズ設定ファイルで指定された以下のパスは")));
            EXPECT_TRUE(list.contains(QStringLiteral(u"Sys\t ：/no/such/a\n")));
            EXPECT_TRUE(list.contains(QStringLiteral(u"Font\t ：/no/such/b\n")));
        }
    }
    // No to the question: nothing is read.
    log.clear();
    tvtest::MessageBoxRecorder no(IDNO);
    run([](CDlgSetOption* s) {
        click(s, CDlgSetOption::IDC_LOAD);
        return int(IDCANCEL);
    });
    EXPECT_EQ(log, (std::vector<QString>{QStringLiteral("cancel Font"), QStringLiteral("cancel Sys")}));
}

} // namespace setsheetoption
