// The settings buttons of the file chooser: a DXF/DWG kind offers the conversion parameters, a
// save offering older revisions the old-format save settings, a PDF kind the PDF settings;
// each opens its dialog over Qt's file dialog.

#include "platform/dialogs.h"
#include "tests/support/test_env.h"
#include "tests/ui/settings_test_env.h"
#include "ui/files/file_chooser_gui.h"
#include "ui/files/file_dialog.h"
#include "ui/files/ovf_status_dialog.h"
#include "ui/files/pdf_param_dialog.h"

#include <QApplication>
#include <QFileDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

using tvtest::SettingsTest;

class ChooserOptions : public SettingsTest {
protected:
    void SetUp() override {
        SettingsTest::SetUp();
        m_previous = plat::setFileChooseHandler({});
        tvui::installFileChooseGuiHandler();
        m_dialogs = plat::setModalDialogHandler([this](const plat::ModalDialogRequest& r) {
            opened.push_back(r.templateId);
            return IDCANCEL;
        });
    }
    void TearDown() override {
        plat::setModalDialogHandler(m_dialogs);
        plat::setFileChooseHandler(m_previous);
        SettingsTest::TearDown();
    }
    // Runs the dialog; while Qt's dialog is up, the labels of its extra buttons are taken and
    // the one labelled click (when given) is clicked; then the dialog is cancelled.
    QStringList run(CKFileDialog& dlg, const QString& click = QString(), const QString& picture = QString()) {
        QStringList labels;
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QFileDialog* chooser = nullptr;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible()) chooser = d;
            if (!chooser) return;
            poll.stop();
            if (!picture.isEmpty()) EXPECT_TRUE(chooser->grab().save(tvtest::artifactPath(picture)));
            for (QPushButton* b : chooser->findChildren<QPushButton*>())
                if (b->text().endsWith(QStringLiteral("...")) || b->text().endsWith(QStringLiteral("設定...")))
                    labels << b->text();
            for (QPushButton* b : chooser->findChildren<QPushButton*>())
                if (!click.isEmpty() && b->text() == click) QTest::mouseClick(b, Qt::LeftButton);
            chooser->reject();
        });
        poll.start();
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        return labels;
    }

    std::vector<UINT> opened;
    plat::FileChooseHandler m_previous;
    plat::ModalDialogHandler m_dialogs;
};

TEST_F(ChooserOptions, EachKindOffersItsSettings) {
    {
        CKFileDialog dlg(0, u"*.PDF", u"x", 6, u"PDF ﾌｧｲﾙ (*.PDF)|*.PDF||", nullptr);
        dlg.SetPathType(6);
        EXPECT_EQ(run(dlg, QStringLiteral("PDF設定...")), QStringList{QStringLiteral("PDF設定...")});
        EXPECT_EQ(opened, std::vector<UINT>{UINT(CDlgFilePdfParam::IDD)});
    }
    opened.clear();
    {
        // Saving with older revisions on offer, DXF among them.
        CKFileDialog dlg(0, u"*.tvg", u"x", 0,
                         u"T-Vane Celest 2011 ﾌｧｲﾙ (*.tvg)|*.tvg|T-Vane V7 ﾌｧｲﾙ (*.piw)|*.piw|DXF ﾌｧｲﾙ (*.dxf)|*.dxf||",
                         nullptr);
        EXPECT_EQ(run(dlg, QStringLiteral("旧ﾌｧｲﾙ保管設定..."), QStringLiteral("chooser_save_options.png")),
                  (QStringList{QStringLiteral("DXF/DWG変換設定..."), QStringLiteral("旧ﾌｧｲﾙ保管設定...")}));
        EXPECT_EQ(opened, std::vector<UINT>{UINT(CDlgFileOvfStatus::IDD)});
    }
    opened.clear();
    {
        // Opening a drawing: no old-format settings, nothing opened without a click.
        CKFileDialog dlg(1, u"*.tvg", u"", 0, u"T-Vane Celest ﾌｧｲﾙ (*.tvg)|*.tvg|DXF ﾌｧｲﾙ (*.dxf)|*.dxf||", nullptr);
        EXPECT_EQ(run(dlg), QStringList{QStringLiteral("DXF/DWG変換設定...")});
        EXPECT_TRUE(opened.empty());
    }
}

} // namespace
