// The display filter dialog driven by control id through the modal hook: show none writes every
// flag off, unused palette colours keep their flags, the labels toggle their lists, Cancel
// changes nothing.

#include "db/core/filter_state.h"
#include "platform/dialogs.h"
#include "tests/support/test_env.h"
#include "ui/dialogs/disp_filter.h"
#include "ui/dialogs/filter_sheet.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/win_msg.h"

#include <QAbstractButton>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace filtdisptest {

using F = _CZlFilterECPLLG;
using D = CDlgDispFilter;

std::vector<int> checksOf(const CCheckListBox* list) {
    std::vector<int> v;
    for (int i = 0; i < list->GetCount(); ++i) v.push_back(list->GetCheck(i));
    return v;
}

void press(QWidget* window, int id) {
    QWidget* w = tvui::GetDlgItem(window, id);
    ASSERT_NE(w, nullptr) << id;
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(6, w->height() / 2));
}

// Runs the dialog on the record with colours 9 and 40 used; act answers the button to press.
int runDisp(F& record, const std::function<int(D*)>& act) {
    D dlg;
    dlg.m_pFilter = &record;
    for (int c = 0; c < 8; ++c) dlg.m_abColorUsed[c] = 1;
    for (int c = 255; c < 263; ++c) dlg.m_abColorUsed[c] = 1;
    dlg.m_abColorUsed[8] = dlg.m_abColorUsed[39] = 1;
    auto old = plat::setModalDialogHandler([&](const plat::ModalDialogRequest& r) -> int {
        EXPECT_EQ(r.templateId, UINT(D::IDD));
        auto* d = dynamic_cast<D*>(r.dialog);
        return d ? act(d) : IDCANCEL;
    });
    const int rc = dlg.DoModal();
    plat::setModalDialogHandler(std::move(old));
    return rc;
}

// Show none then OK: every kind, colour (with a row), pen and line-type flag and the virtual
// byte off; palette colours without a row keep their flags.
TEST(DisplayFilter, ShowNoneWritesEveryFlagOffButUnusedColours) {
    F record;
    record.ckInitDisp();
    record.m_byColor[99] = 0; // colour 100, not used: stays off
    std::vector<int> kinds;
    EXPECT_EQ(runDisp(record, [&](D* d) {
                  EXPECT_EQ(d->m_lstColor->GetCount(), 18);
                  EXPECT_EQ(checksOf(d->m_lstKind), std::vector<int>(20, 1));
                  press(d, D::IDC_NONE);
                  kinds = checksOf(d->m_lstKind);
                  return IDOK;
              }),
              IDOK);
    EXPECT_EQ(kinds, std::vector<int>(20, 0));
    for (int k = 0; k < F::kKindCn; ++k) EXPECT_EQ(record.m_byKind[k], 0) << k;
    EXPECT_EQ(record.m_byCLine, 0);
    for (int c = 0; c < F::kColorCn; ++c) {
        const bool hasRow = c < 8 || c >= 255 || c == 8 || c == 39;
        EXPECT_EQ(record.m_byColor[c], (hasRow || c == 99) ? 0 : 1) << c;
    }
    for (int i = 0; i < F::kPenCn; ++i) EXPECT_EQ(record.m_byPen[i], 0) << i;
    for (int i = 0; i < F::kLTypeCn; ++i) EXPECT_EQ(record.m_byLType[i], 0) << i;
    EXPECT_EQ(record.m_byLayer[0], 1); // layers are not this dialog's
}

// A label click checks a partly checked list, a second unchecks it; show all checks
// everything with the virtual box; Cancel leaves the record.
TEST(DisplayFilter, LabelsToggleAndCancelKeepsTheRecord) {
    F record;
    record.ckInitDisp();
    record.m_byColor[39] = 0;
    record.m_byCLine = 0;
    record.ckSetText(0);
    const F before = record;
    runDisp(record, [&](D* d) {
        EXPECT_EQ(d->m_lstKind->GetCheck(6), 0);
        EXPECT_EQ(d->m_lstColor->GetCheck(17), 0);
        press(d, D::IDC_COLOR_LABEL);
        EXPECT_EQ(checksOf(d->m_lstColor), std::vector<int>(18, 1));
        press(d, D::IDC_COLOR_LABEL);
        EXPECT_EQ(checksOf(d->m_lstColor), std::vector<int>(18, 0));
        press(d, D::IDC_ALL);
        EXPECT_EQ(checksOf(d->m_lstKind), std::vector<int>(20, 1));
        EXPECT_TRUE(qobject_cast<QAbstractButton*>(tvui::GetDlgItem(d, D::IDC_VIRTUAL))->isChecked());
        return IDCANCEL;
    });
    EXPECT_TRUE(std::equal(std::begin(record.m_byKind), std::end(record.m_byKind), std::begin(before.m_byKind)));
    EXPECT_TRUE(std::equal(std::begin(record.m_byColor), std::end(record.m_byColor), std::begin(before.m_byColor)));
    EXPECT_EQ(record.m_byCLine, 0);

    // Show all then OK turns the text kinds, colour 40 and the virtual byte on.
    EXPECT_EQ(runDisp(record, [](D* d) {
                  press(d, D::IDC_ALL);
                  const QImage image = d->grab().toImage();
                  EXPECT_TRUE(image.save(tvtest::artifactPath(QStringLiteral("disp_filter.png")), "PNG"));
                  return IDOK;
              }),
              IDOK);
    EXPECT_EQ(record.ckIsOnText(), 1);
    EXPECT_EQ(record.m_byColor[39], 1);
    EXPECT_EQ(record.m_byCLine, 1);
}

} // namespace filtdisptest
