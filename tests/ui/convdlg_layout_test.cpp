// The layout chooser: the names that come back for the checks, the buttons that check all
// or none, the model-space button and an empty list.

#include "tests/ui/convdlg_support.h"
#include "ui/files/dxf_sel_layout.h"
#include "ui/kit/check_list.h"

#include <QTest>

namespace {

// Runs the layout chooser modally with scripted handlers and checks which names are left in
// m_aLayoutNames. A handler registered in cvdlg::Dialogs works on the open dialog, and the value
// it returns stands for the button that ends it, so it has to be registered before DoModal. The
// same m_aLayoutNames field carries the offered names in and the chosen names out.
CkCheckboxListCtrl* layoutList(CDlgDxfSelLayout& d) {
    return dynamic_cast<CkCheckboxListCtrl*>(d.GetDlgItem(CDlgDxfSelLayout::IDC_LIST));
}

struct LayoutCase {
    const char* name;
    std::vector<int> checks; // rows checked before the button
    int pressFirst;          // 0, or the all / none button pressed before the checks
    int button;
    int result;
    QStringList names;
};

TEST(LayoutChooser, ChecksGiveTheNamesThatComeBack) {
    const QStringList three{QStringLiteral("Layout1"), QStringLiteral(u"配置２"), QStringLiteral("Sheet 3")};
    const std::vector<LayoutCase> cases = {
        {"second", {1}, 0, IDOK, IDOK, {QStringLiteral(u"配置２")}},
        {"none", {}, 0, IDOK, IDOK, {}},
        {"all", {}, CDlgDxfSelLayout::IDC_ALL, IDOK, IDOK, three},
        {"all then none", {2}, CDlgDxfSelLayout::IDC_NONE, IDOK, IDOK, {QStringLiteral("Sheet 3")}},
        {"model space", {0, 1}, 0, IDCANCEL, IDCANCEL, three},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        cvdlg::Dialogs dialogs;
        // shownRows starts at a value no list can have, so the later check for 3 also proves that
        // the handler ran.
        int shownRows = -1, checkedAtStart = 0;
        dialogs.on<CDlgDxfSelLayout>([&](CDlgDxfSelLayout& d) {
            CkCheckboxListCtrl* list = layoutList(d);
            shownRows = list->GetCount();
            for (int i = 0; i < list->GetCount(); ++i) checkedAtStart += list->GetCheck(i);
            // The button goes before the checks because it acts on the whole list; pressed
            // afterwards it would overwrite the rows the case has just set.
            if (c.pressFirst) QTest::mouseClick(d.GetDlgItem(c.pressFirst), Qt::LeftButton);
            for (int row : c.checks) list->SetCheck(row, 1);
            if (std::string(c.name) == "second") cvdlg::keepPicture(d, QStringLiteral("layout_chooser.png"));
            return c.button;
        });
        CDlgDxfSelLayout dlg;
        dlg.m_aLayoutNames = three;
        EXPECT_EQ(dlg.DoModal(), c.result);
        EXPECT_EQ(shownRows, 3);
        EXPECT_EQ(checkedAtStart, 0);
        EXPECT_EQ(dlg.m_aLayoutNames, c.names);
    }
}

TEST(LayoutChooser, NoNamesEndAtOnceWithZero) {
    cvdlg::Dialogs dialogs;
    CDlgDxfSelLayout dlg;
    // 0 is neither IDOK nor IDCANCEL, so a caller can tell an empty list from a choice.
    EXPECT_EQ(dlg.DoModal(), 0);
    EXPECT_EQ(dialogs.opened, 0);
}

TEST(LayoutChooser, TestAnswerStandsInForTheDialog) {
    cvdlg::Dialogs dialogs;
    // The answer is static and outlives this dialog, so it is cleared again below; left in place
    // it would answer later choosers too.
    CDlgDxfSelLayout::ckSetTestAnswer([](CDlgDxfSelLayout& d) {
        d.m_aLayoutNames = {QStringLiteral("A")};
        return int(IDOK);
    });
    CDlgDxfSelLayout dlg;
    dlg.m_aLayoutNames = {QStringLiteral("A"), QStringLiteral("B")};
    EXPECT_EQ(dlg.DoModal(), IDOK);
    CDlgDxfSelLayout::ckSetTestAnswer({});
    EXPECT_EQ(dlg.m_aLayoutNames, QStringList{QStringLiteral("A")});
    EXPECT_EQ(dialogs.opened, 0);
}

} // namespace
