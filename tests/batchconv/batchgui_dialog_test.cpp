// The batch converter's parameter dialog: the UI library loaded by its path and its dialog
// answered in place of a person; the chosen file split into folder and name.

#include "batchconv/tvane_cv.h"
#include "platform/dialogs.h"
#include "platform/msgbox.h"
#include "tests/support/test_env.h"
#include "ui/files/dxf_param_dialog.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QPixmap>
#include <QWidget>

namespace {

class BatchDialog : public testing::Test {
protected:
    void SetUp() override {
        // A message of the dialog (a parameter file that does not read) is answered as the
        // headless default answers it, whatever handler an earlier test left installed.
        m_previousBox = plat::setMessageBoxHandler(plat::defaultMessageBoxAnswer);
        m_previous = plat::setModalDialogHandler([this](const plat::ModalDialogRequest& r) {
            auto* d = dynamic_cast<CDlgDxfParamBase*>(r.dialog);
            if (!d) return int(IDCANCEL);
            ++m_shown;
            m_input = dynamic_cast<CDlgDxfInParam*>(d) != nullptr;
            // What the host's user sees.
            if (auto* w = qobject_cast<QWidget*>(r.dialog))
                w->grab().save(tvtest::artifactPath(m_input ? QStringLiteral("batchconv_dxf_in_param.png")
                                                            : QStringLiteral("batchconv_dxf_out_param.png")));
            d->m_prms.m_strParamFile = m_pick;
            return int(IDOK);
        });
    }
    void TearDown() override {
        plat::setModalDialogHandler(std::move(m_previous));
        plat::setMessageBoxHandler(std::move(m_previousBox));
        tvanecv::setUiLibraryForTests(u"");
    }
    tvtest::ScopedTempHome m_home;
    plat::ModalDialogHandler m_previous;
    plat::MessageBoxHandler m_previousBox;
    QString m_pick = QStringLiteral("/data/prm/ピック.pry");
    int m_shown = 0;
    bool m_input = false;
};

TEST_F(BatchDialog, ChosenFileSplitIntoFolderAndName) {
    char16_t folder[260] = {u'#'}, name[260] = {u'#'};
    DlgDxfParam(nullptr, folder, name, 1);
    EXPECT_EQ(m_shown, 1);
    EXPECT_TRUE(m_input);
    EXPECT_EQ(QString::fromUtf16(folder), QStringLiteral("/data/prm/"));
    EXPECT_EQ(QString::fromUtf16(name), QStringLiteral("ピック.pry"));
    // The output dialog; buffers too small for the folder give empty texts.
    char16_t small[6] = {u'#'};
    DlgDxfParamN(nullptr, small, 6, name, 260, 0);
    EXPECT_EQ(m_shown, 2);
    EXPECT_FALSE(m_input);
    EXPECT_EQ(small[0], 0);
    EXPECT_EQ(name[0], 0);
}

TEST_F(BatchDialog, MissingLibraryShowsNothing) {
    tvanecv::setUiLibraryForTests(u"/nowhere/libTvanUI.so");
    char16_t folder[260] = {u'#'}, name[260] = {u'#'};
    DlgDxfParam(nullptr, folder, name, 1);
    DlgOldvState(nullptr, 0);
    EXPECT_EQ(m_shown, 0);
    EXPECT_EQ(folder[0], 0);
    EXPECT_EQ(name[0], 0);
}

} // namespace
