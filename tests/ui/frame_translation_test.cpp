// Qt's own dialogs speak Japanese: the application loads Qt's translations once.

#include "ui/frame/ex_app.h"

#include <QCoreApplication>
#include <QTranslator>

#include <algorithm>
#include <gtest/gtest.h>

namespace {

TEST(QtTranslationsTest, QtOwnTextsComeInJapaneseOnce) {
    ASSERT_TRUE(CkExWinApp::LoadQtTranslations()) << "Qt's translations (qt6-translations-l10n) are installed";
    ASSERT_TRUE(CkExWinApp::LoadQtTranslations()) << "a second call keeps the first";
    const auto translators = qApp->findChildren<QTranslator*>(CkExWinApp::kQtTranslator, Qt::FindDirectChildrenOnly);
    EXPECT_EQ(translators.size(), 1);
    // The file dialog's labels and the standard buttons.
    struct Text {
        const char* context;
        const char* source;
    };
    for (const Text t : {Text{"QFileDialog", "Look in:"}, Text{"QFileDialog", "File &name:"},
                         Text{"QPlatformTheme", "Cancel"}, Text{"QFileDialog", "Open"}}) {
        const QString shown = QCoreApplication::translate(t.context, t.source);
        EXPECT_NE(shown, QString::fromLatin1(t.source)) << t.source;
        EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [](QChar c) { return c.unicode() >= 0x3000; }))
            << shown.toStdString();
    }
    // Other tests of the program see Qt's own texts again.
    for (QTranslator* t : translators) {
        QCoreApplication::removeTranslator(t);
        delete t;
    }
}

} // namespace
