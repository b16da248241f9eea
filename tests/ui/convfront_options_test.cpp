// The settings buttons of the drawing-file window: a DXF/DWG kind offers the conversion
// parameters, a save of an older revision the old-format save settings, a PDF kind the PDF
// settings; each opens its dialog over the window.

#include "platform/dialogs.h"
#include "tests/support/test_env.h"
#include "tests/ui/settings_test_env.h"
#include "ui/files/file_chooser_gui.h"
#include "ui/files/file_dialog.h"
#include "ui/files/file_dialog_core.h"
#include "ui/files/ovf_status_dialog.h"
#include "ui/files/pdf_param_dialog.h"
#include "ui/kit/ctrl_id.h"

#include <QPushButton>
#include <QTest>
#include <QWidget>

namespace {

using tvtest::SettingsTest;

class ChooserOptions : public SettingsTest {
protected:
    void SetUp() override {
        SettingsTest::SetUp();
        m_previous = plat::setFileChooseHandler({});
        tvui::installFileChooseGuiHandler();
        m_dialogs = plat::setModalDialogHandler([this](const plat::ModalDialogRequest& r) {
            if (r.templateId != CKFileDialogCore::IDD) {
                opened.push_back(r.templateId);
                return int(IDCANCEL);
            }
            // The drawing-file window: which settings buttons it shows, then the one to click.
            auto* core = qobject_cast<QWidget*>(r.dialog);
            if (!core) return int(IDCANCEL);
            if (!m_picture.isEmpty()) EXPECT_TRUE(core->grab().save(tvtest::artifactPath(m_picture)));
            for (int id : kSettingsButtons)
                if (auto* b = qobject_cast<QPushButton*>(tvui::GetDlgItem(core, id));
                    b && b->isVisibleTo(core))
                    shown.push_back(id);
            if (m_click)
                if (auto* b = qobject_cast<QPushButton*>(tvui::GetDlgItem(core, m_click)))
                    QTest::mouseClick(b, Qt::LeftButton);
            return int(IDCANCEL);
        });
    }
    void TearDown() override {
        plat::setModalDialogHandler(m_dialogs);
        plat::setFileChooseHandler(m_previous);
        SettingsTest::TearDown();
    }
    // Runs the dialog, clicking the button click (0: none) of the window, then cancelling it.
    std::vector<int> run(CKFileDialog& dlg, int click = 0, const QString& picture = QString()) {
        shown.clear();
        opened.clear();
        m_click = click;
        m_picture = picture;
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        return shown;
    }

    static constexpr int kSettingsButtons[] = {CKFileDialogCore::IDC_DXFPARAM, CKFileDialogCore::IDC_OVFSTATUS,
                                               CKFileDialogCore::IDC_PDFPARAM};
    std::vector<int> shown;
    std::vector<UINT> opened;
    int m_click = 0;
    QString m_picture;
    plat::FileChooseHandler m_previous;
    plat::ModalDialogHandler m_dialogs;
};

TEST_F(ChooserOptions, EachKindOffersItsSettings) {
    {
        CKFileDialog dlg(0, u"*.PDF", u"x", 6, u"PDF ﾌｧｲﾙ (*.PDF)|*.PDF||", nullptr);
        dlg.SetPathType(6);
        EXPECT_EQ(run(dlg, CKFileDialogCore::IDC_PDFPARAM), std::vector<int>{CKFileDialogCore::IDC_PDFPARAM});
        EXPECT_EQ(opened, std::vector<UINT>{UINT(CDlgFilePdfParam::IDD)});
    }
    {
        // Saving as an older revision.
        CKFileDialog dlg(0, u"*.pi3", u"x", 0, u"T-Vane V3 ﾌｧｲﾙ (*.pi3)|*.pi3|DXF ﾌｧｲﾙ (*.dxf)|*.dxf||", nullptr);
        EXPECT_EQ(run(dlg, CKFileDialogCore::IDC_OVFSTATUS, QStringLiteral("chooser_save_options.png")),
                  std::vector<int>{CKFileDialogCore::IDC_OVFSTATUS});
        EXPECT_EQ(opened, std::vector<UINT>{UINT(CDlgFileOvfStatus::IDD)});
    }
    {
        // Opening a DXF file: the conversion parameters, no old-format settings, nothing opened
        // without a click.
        CKFileDialog dlg(1, u"*.dxf", u"", 0, u"DXF ﾌｧｲﾙ (*.dxf)|*.dxf|T-Vane Celest ﾌｧｲﾙ (*.tvg)|*.tvg||", nullptr);
        EXPECT_EQ(run(dlg), std::vector<int>{CKFileDialogCore::IDC_DXFPARAM});
        EXPECT_TRUE(opened.empty());
    }
    {
        // Opening a drawing: none of the three.
        CKFileDialog dlg(1, u"*.tvg", u"", 0, u"T-Vane Celest ﾌｧｲﾙ (*.tvg)|*.tvg|DXF ﾌｧｲﾙ (*.dxf)|*.dxf||", nullptr);
        EXPECT_TRUE(run(dlg).empty());
        EXPECT_TRUE(opened.empty());
    }
}

} // namespace
