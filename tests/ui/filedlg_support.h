#pragma once
// Shared pieces of the drawing-file dialog tests: a fresh home with a folder of files, modal
// dialogs answered by class (also the dialogs a dialog opens), recorded message boxes, and
// typing into the file box as a person does.

#include "db/core/base.h"
#include "platform/dialogs.h"
#include "platform/msgbox.h"
#include "tests/support/native_bytes.h"
#include "tests/ui/settings_test_env.h"
#include "ui/files/file_dialog_core.h"
#include "ui/kit/qn_dialog.h"
#include "ui/settings/profile_work_memo.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <deque>
#include <functional>
#include <vector>

namespace fdtest {

// Answers modal dialogs by class: the first handler whose class matches answers (it may open
// further dialogs, which are answered the same way); unmatched dialogs are cancelled.
class Dialogs {
public:
    Dialogs() {
        m_previous = plat::setModalDialogHandler([this](const plat::ModalDialogRequest& r) {
            auto* d = dynamic_cast<CqnDialog*>(r.dialog);
            ++opened;
            if (!d) return int(IDCANCEL);
            const std::vector<Handler> handlers = m_handlers;
            for (const Handler& h : handlers)
                if (std::optional<int> answer = h(*d)) return *answer;
            return int(IDCANCEL);
        });
    }
    ~Dialogs() { plat::setModalDialogHandler(std::move(m_previous)); }
    template <class T, class F>
    void on(F f) {
        m_handlers.push_back([f](CqnDialog& d) -> std::optional<int> {
            if (auto* t = dynamic_cast<T*>(&d)) return f(*t);
            return std::nullopt;
        });
    }
    int opened = 0;

private:
    using Handler = std::function<std::optional<int>(CqnDialog&)>;
    std::vector<Handler> m_handlers;
    plat::ModalDialogHandler m_previous;
};

// Records every box; answers with the scripted buttons in turn, then the box's default.
class Boxes {
public:
    explicit Boxes(std::deque<int> answers = {}) : m_answers(std::move(answers)) {
        m_previous = plat::setMessageBoxHandler([this](const plat::MessageBoxRequest& r) {
            texts.push_back(r.text);
            ids.push_back(r.messageId);
            if (!m_answers.empty()) {
                const int a = m_answers.front();
                m_answers.pop_front();
                return a;
            }
            return plat::messageBoxDefaultButton(r.type);
        });
    }
    ~Boxes() { plat::setMessageBoxHandler(std::move(m_previous)); }
    std::vector<QString> texts;
    std::vector<UINT> ids;

private:
    std::deque<int> m_answers;
    plat::MessageBoxHandler m_previous;
};

class FileDialogFixture : public tvtest::SettingsTest {
protected:
    void SetUp() override {
        tvtest::SettingsTest::SetUp();
        ASSERT_TRUE(m_dir.isValid());
        // No chooser of a test stands in for the dialog.
        m_previousChooser = plat::setFileChooseHandler({});
    }
    void TearDown() override {
        plat::setFileChooseHandler(std::move(m_previousChooser));
        tvtest::SettingsTest::TearDown();
    }

    QString put(const QString& name, const QByteArray& bytes) {
        const QString p = m_dir.filePath(name);
        QFile f(p);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size());
        return p;
    }
    QString putDrawing(const QString& name, int revision = 20, const std::function<void(CZlBase&)>& more = {}) {
        CZlBase db(1);
        if (more) more(db);
        return put(name, tvtest::nativeBytes(db, revision));
    }
    static void setText(char16_t* field, const QString& text) {
        std::fill(field, field + 21, u'\0');
        for (qsizetype i = 0; i < text.size() && i < 20; ++i) field[i] = text[i].unicode();
    }
    // The work memo's folder for the purpose is the test folder.
    void rememberFolder(const char16_t* key) {
        CkProfileWorkMemo memo;
        memo.WriteText(u"LastPath", QStringView(key), m_dir.path() + QLatin1Char('/'));
    }
    static QLineEdit* nameBox(CKFileDialogCore& core) {
        return core.ckFrame()->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    }
    // Replaces the file box's text by typing.
    static void typeName(CKFileDialogCore& core, const QString& name) {
        QLineEdit* box = nameBox(core);
        ASSERT_TRUE(box);
        box->setFocus();
        box->clear();
        QTest::keyClicks(box, name);
        // The completer's list closes as when the user goes on.
        if (QCompleter* c = box->completer())
            if (c->popup()) c->popup()->hide();
    }
    // Enter in the file box: the file dialog's confirmation.
    static void pressEnter(CKFileDialogCore& core) {
        QLineEdit* box = nameBox(core);
        ASSERT_TRUE(box);
        QTest::keyClick(box, Qt::Key_Return);
        QApplication::processEvents();
    }
    static void keepPicture(QWidget& w, const QString& name) {
        QApplication::processEvents();
        const QImage shot = w.grab().toImage();
        EXPECT_FALSE(shot.isNull());
        EXPECT_TRUE(shot.save(tvtest::artifactPath(name)));
    }

    QTemporaryDir m_dir;
    plat::FileChooseHandler m_previousChooser;
};

} // namespace fdtest
