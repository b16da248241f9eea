// The symbol manager's folder and item dialogs, answered through the modal-dialog hook and
// typed into: new group names, ".csv" file names, refusals, changed folders, item scales and
// links, and the order renumbering of OK.
#include "platform/dialogs.h"
#include "platform/msgbox.h"
#include "tests/support/test_env.h"
#include "ui/frame/symbol_manager.h"
#include "ui/frame/ver_tab.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/edit_list.h"
#include "ui/settings/profile_customize.h"
#include "ui/settings/ui_paths.h"
#include "ui/symbols/symbol_catalog.h"
#include "ui/symbols/symbol_dialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Answers modal dialogs from the test for as long as the object lives, then puts the previous
// handler back. DoModal calls h with the dialog instead of waiting for a person, and h returns the
// button pressed. That is a request, not the result: an IDOK which the dialog refuses makes
// DoModal return IDCANCEL.
struct ScopedModal {
    plat::ModalDialogHandler old;
    explicit ScopedModal(std::function<int(QWidget*)> h)
        : old(plat::setModalDialogHandler(
              [h](const plat::ModalDialogRequest& r) { return h(qobject_cast<QWidget*>(r.dialog)); })) {}
    ~ScopedModal() { plat::setModalDialogHandler(old); }
};

// Titles are taken as UTF-8. An empty folder means that the content file lies in the master
// folder.
CkExGroupItem group(const char* title, const char* file, const QString& folder = QString()) {
    CkExGroupItem g;
    g.m_strTitle = QString::fromUtf8(title);
    g.m_strCatalog = QString::fromUtf8(file);
    g.m_strFolder = folder;
    return g;
}

// Fixture with two existing folders, one for the catalogue and one to move groups into. The shared
// UI state is reset before and after each test, so settings and windows of one test do not reach
// the next.
class SymbolDialogsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ziluiResetForTests();
        ASSERT_TRUE(m_dir.isValid());
        m_folder = m_dir.path() + QStringLiteral("/cat");
        m_other = m_dir.path() + QStringLiteral("/other");
        ASSERT_TRUE(QDir().mkpath(m_folder));
        ASSERT_TRUE(QDir().mkpath(m_other));
        // A pane made later is not told where its master file is; it finds it through this
        // setting, so the setting must be stored before Create.
        CkProfileCustomize().WriteSymbMasterFN(m_folder, u"master.csv");
    }
    void TearDown() override { ziluiResetForTests(); }
    void touch(const QString& path) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    // Types a cell of the group list as a person does: open the editor, type, press Enter.
    static void typeCell(CDlgFoldProp* dlg, int row, int col, const QString& text) {
        CkEditListCtrlJ* list = dlg->GetList();
        ASSERT_TRUE(list->EditItem(row, col));
        QLineEdit* edit = list->GetEdit();
        ASSERT_NE(edit, nullptr);
        // Selects the old text, so that the insert replaces it rather than adding to it.
        edit->selectAll();
        edit->insert(text); // as an input method commits it
        QTest::keyClick(edit, Qt::Key_Return);
        // Lets the events that follow the commit run before the caller reads the cell.
        QApplication::processEvents();
    }

    // Being a member, it is in place before SetUp writes the first setting.
    tvtest::ScopedTempHome m_home;
    QTemporaryDir m_dir;
    QString m_folder, m_other;
};

TEST_F(SymbolDialogsTest, FolderDialogNamesRowsAndRefusesDuplicates) {
    CkExSymbolCatalog cat;
    // 001 is used by a title and a file, 002 by a file name alone. The new row still gets 003,
    // because its number must be free in both columns.
    cat.m_arrGroups = {group("新規001", "新規001.csv"), group("部品", "新規002.csv")};
    tvtest::MessageBoxRecorder boxes;
    {
        ScopedModal modal([&](QWidget* w) {
            auto* dlg = dynamic_cast<CDlgFoldProp*>(w);
            EXPECT_NE(dlg, nullptr);
            QTest::mouseClick(tvui::GetDlgItem(dlg, CDlgFoldProp::IDC_ADD), Qt::LeftButton);
            CkEditListCtrlJ* list = dlg->GetList();
            EXPECT_EQ(list->GetItemCount(), 3);
            EXPECT_EQ(list->GetItemText(2, 1), QStringLiteral("新規003"));
            EXPECT_EQ(list->GetItemText(2, 2), QStringLiteral("新規003.csv"));
            EXPECT_EQ(list->GetCheck(2, 0), 1);
            // Red is in the lowest byte, so the starting colour of a new row is 0x00ff9f7f.
            EXPECT_EQ(dlg->RowColour(2), 127u | (159u << 8) | (255u << 16));
            // The name is cut at its first dot, not its last, before ".csv" is added: "a.b.c"
            // becomes "a.csv".
            const struct {
                const char* typed;
                const char* kept;
            } files[] = {{"abc.txt", "abc.csv"}, {"abc", "abc.csv"}, {"a.b.c", "a.csv"}};
            for (const auto& f : files) {
                typeCell(dlg, 2, 2, QString::fromUtf8(f.typed));
                EXPECT_EQ(list->GetItemText(2, 2), QString::fromUtf8(f.kept)) << f.typed;
            }
            // A folder that does not exist is refused at once and the editor opens again.
            typeCell(dlg, 2, 3, m_dir.path() + QStringLiteral("/nowhere"));
            EXPECT_EQ(boxes.requests().size(), 1u);
            QApplication::sendPostedEvents();
            EXPECT_EQ(list->GetEditRow(), 2);
            EXPECT_EQ(list->GetEditCol(), 3);
            // Emptied before closing, because the bad path would be refused once more. An empty
            // folder is accepted, and the message count stays right for the checks below.
            list->GetEdit()->clear();
            list->CloseEdit();
            // The cell takes the duplicate name without complaint; it is found when OK checks all
            // rows.
            typeCell(dlg, 2, 1, QStringLiteral("部品")); // the same name as row 1
            EXPECT_TRUE(dlg->grab().save(tvtest::artifactPath(QStringLiteral("symbols_fold_dialog.png"))));
            return IDOK;
        });
        CDlgFoldProp dlg;
        dlg.m_pCatalog = &cat;
        // The handler pressed OK, but the duplicate check turned it down. The changes stay in the
        // dialog's rows and never reach the catalogue.
        EXPECT_EQ(dlg.DoModal(), IDCANCEL) << "refused: the dialog stays";
        EXPECT_EQ(dlg.m_bChanged, 0);
    }
    // One message for the folder that does not exist and one for the duplicate name.
    ASSERT_EQ(boxes.requests().size(), 2u);
    EXPECT_EQ(boxes.requests()[1].text, QStringLiteral("名前またはカタログファイルが重複しています"));
    EXPECT_EQ(cat.m_arrGroups.size(), 2) << "nothing changed";

    // The same file name in another folder is accepted; the rows replace the groups. A double
    // click on a colour cell chooses the tab colour.
    plat::ColorChooseHandler oldColour = plat::setColorChooseHandler(
        [](const plat::ColorChooseRequest& r) -> std::optional<DWORD> {
            // The chooser opens with the row's present colour, which group() left at 0.
            EXPECT_EQ(r.initial, 0u);
            return DWORD(0x00336699);
        });
    ScopedModal modal([&](QWidget* w) {
        auto* dlg = dynamic_cast<CDlgFoldProp*>(w);
        CRect cell;
        // Column 4 is the colour; 1 is the title, 2 the content file and 3 the folder.
        EXPECT_TRUE(dlg->GetList()->GetSubItemRect(1, 4, &cell));
        QTest::mouseDClick(dlg->GetList(), Qt::LeftButton, {}, QPoint(cell.CenterPoint().x, cell.CenterPoint().y));
        QApplication::sendPostedEvents();
        EXPECT_EQ(dlg->RowColour(1), 0x00336699u);
        // The refused run left the groups as they were, so this row is named 003 again.
        dlg->OnAddRow();
        // Row 0 has the same file name but lies in the master folder. File and folder are compared
        // together, so the other folder set next makes the row unique.
        dlg->GetList()->SetItemText(2, 2, QStringLiteral("新規001.csv"));
        dlg->GetList()->SetItemText(2, 3, m_other);
        return IDOK;
    });
    CDlgFoldProp dlg;
    dlg.m_pCatalog = &cat;
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_bChanged, 1);
    ASSERT_EQ(cat.m_arrGroups.size(), 3);
    EXPECT_EQ(cat.m_arrGroups[2].m_strTitle, QStringLiteral("新規003"));
    EXPECT_EQ(cat.m_arrGroups[2].m_strFolder, m_other);
    // The second group holds order 2 after OK, while a catalogue that is loaded numbers its groups
    // from 0.
    EXPECT_EQ(cat.m_arrGroups[1].m_nOrder, 2);
    EXPECT_EQ(cat.m_arrGroups[1].m_clrTab, 0x00336699u);
    plat::setColorChooseHandler(oldColour);
}

TEST_F(SymbolDialogsTest, ChangedFolderRemovesTheOldGroupThroughThePaneMenu) {
    CkExSymbolCatalog cat;
    cat.m_strMasterDir = m_folder + QLatin1Char('/');
    cat.m_arrGroups = {group("A", "a.csv"), group("B", "b.csv")};
    touch(m_folder + QStringLiteral("/p.tvg"));
    // The picture belonging to p.tvg: the dot of the file name becomes an underscore. It must go
    // when the group is removed.
    touch(m_folder + QStringLiteral("/p_tvg_S.jpg"));
    CkExPartsItem it;
    it.m_strFile = QStringLiteral("p.tvg");
    ASSERT_GE(cat.AddPart(it), 0);
    // Saved before the pane is created, because the pane loads its own catalogue from disk. Later
    // changes to cat would not reach it.
    ASSERT_TRUE(cat.SaveMaster(m_folder + QStringLiteral("/master.csv")));
    QMainWindow frame;
    frame.show();
    auto* pane = new CkExSymbolManager;
    ASSERT_TRUE(pane->Create(QStringLiteral("S"), &frame, CRect(0, 0, 300, 300), 1));

    // Yes is the answer to the question about deleting the catalogue file, and it decides that
    // a.csv is removed below.
    tvtest::MessageBoxRecorder boxes(IDYES);
    ScopedModal modal([&](QWidget* w) {
        auto* dlg = dynamic_cast<CDlgFoldProp*>(w);
        // A changed folder makes the row a different group. The old group A is treated as removed,
        // with its pictures, and a new one is added.
        dlg->GetList()->SetItemText(0, 3, m_other); // group A moves to another folder
        return IDOK;
    });
    plat::PopupMenuHandler oldMenu = plat::setPopupMenuHandler([](const plat::PopupMenuRequest& r) -> UINT {
        for (QAction* a : qobject_cast<QMenu*>(r.menu)->actions())
            if (a->text() == QStringLiteral("フォルダの整理(&M)...")) return UINT(tvui::GetDlgCtrlID(a));
        // 0 means that nothing was chosen, so a renamed menu entry would make the checks below
        // fail.
        return 0;
    });
    // The click runs the whole chain: menu, folder dialog, question and save. Each is answered by
    // a handler, so all is done when the call returns and the menu handler can be put back.
    QTest::mouseClick(pane->TabCtrl(), Qt::RightButton, {}, pane->TabCtrl()->GetItemRect(0).center());
    plat::setPopupMenuHandler(oldMenu);

    ASSERT_EQ(boxes.requests().size(), 1u);
    EXPECT_EQ(boxes.requests()[0].text, QStringLiteral("削除したフォルダのカタログファイルも削除しますか"));
    EXPECT_FALSE(QFile::exists(m_folder + QStringLiteral("/p_tvg_S.jpg"))) << "the old group's pictures";
    EXPECT_FALSE(QFile::exists(m_folder + QStringLiteral("/a.csv"))) << "its catalogue file, as answered";
    ASSERT_EQ(pane->GetCatalog()->m_arrGroups.size(), 2);
    EXPECT_EQ(pane->GetCatalog()->m_arrGroups[0].m_strFolder, m_other);
    EXPECT_TRUE(QFile::exists(m_other + QStringLiteral("/a.csv"))) << "saved at its new place";
    delete pane;
}

TEST_F(SymbolDialogsTest, ItemDialogValidatesAndRenumbers) {
    CkExSymbolCatalog cat;
    cat.m_strMasterDir = m_folder + QLatin1Char('/');
    cat.m_arrGroups = {group("G", "g.csv")};
    // The four kinds differ in which fields the dialog enables. Added in this sequence they get
    // the orders 0 to 3.
    for (const char* f : {"a.syd", "b.tvg", "c.dxf", "d.pdf"}) {
        touch(m_folder + QLatin1Char('/') + QLatin1String(f));
        CkExPartsItem it;
        it.m_strFile = QString::fromLatin1(f);
        ASSERT_GE(cat.AddPart(it), 0);
    }
    QMainWindow frame;
    auto* pane = new CkExSymbolManager;
    ASSERT_TRUE(pane->Create(QStringLiteral("S"), &frame, CRect(0, 0, 300, 300), 1));
    tvtest::MessageBoxRecorder boxes;

    const auto field = [](QWidget* dlg, int id) { return dynamic_cast<QLineEdit*>(tvui::GetDlgItem(dlg, id)); };
    // Scales: the focus stays on the field for a refused one.
    const struct {
        // A negative numerator is refused, and so is a zero denominator under a numerator that is
        // not zero. 0/0 is accepted as having no scale, and it stands last so that its values can
        // be read after the loop.
        const char* scale;
        bool accepted;
    } scales[] = {{"0/5", true}, {"-1/5", false}, {"3/0", false}, {"1/50", true}, {"0/0", true}};
    for (const auto& s : scales) {
        ScopedModal modal([&](QWidget* w) {
            auto* dlg = dynamic_cast<CDlgItemProp*>(w);
            QLineEdit* scale = field(dlg, CDlgItemProp::IDC_SCALE);
            EXPECT_TRUE(scale->isEnabled()) << "a symbol takes a scale";
            scale->setText(QString::fromLatin1(s.scale));
            // Switching items after an invalid edit keeps the item.
            auto* items = dynamic_cast<QComboBox*>(tvui::GetDlgItem(dlg, CDlgItemProp::IDC_ITEM));
            // Choosing another item first checks the fields of the present one. When the check
            // fails the box goes back to index 0 and the focus to the scale.
            items->setCurrentIndex(1);
            EXPECT_EQ(items->currentIndex(), s.accepted ? 1 : 0) << s.scale;
            if (!s.accepted) EXPECT_EQ(dlg->focusWidget(), scale) << s.scale;
            return IDOK;
        });
        CDlgItemProp dlg;
        dlg.m_pSymbMan = pane;
        dlg.m_pCatalog = &cat;
        dlg.m_nFirstItem = 0;
        // The refused text is still in the field when OK is pressed, so OK fails as well.
        EXPECT_EQ(dlg.DoModal(), s.accepted ? IDOK : IDCANCEL) << s.scale;
    }
    EXPECT_EQ(cat.m_arrParts[0].m_nScaleNum, 0) << "0/0: no scale of its own";
    EXPECT_EQ(cat.m_arrParts[0].m_nScaleDen, 0);

    // Links: http and FTP texts need no file; a missing file is refused at the link field.
    for (const auto& [link, ok] : std::vector<std::pair<QString, bool>>{{"FTP://host/x", true},
                                                                        {"https://example.com", true},
                                                                        {m_folder + "/missing.txt", false}}) {
        ScopedModal modal([&](QWidget* w) {
            // The scheme is recognised in capitals too. A text without a known scheme is taken as
            // a file, which must exist.
            field(w, CDlgItemProp::IDC_LINK)->setText(link);
            return IDOK;
        });
        CDlgItemProp dlg;
        dlg.m_pSymbMan = pane;
        dlg.m_pCatalog = &cat;
        dlg.m_nFirstItem = 1;
        EXPECT_EQ(dlg.DoModal(), ok ? IDOK : IDCANCEL) << link.toStdString();
        if (!ok) EXPECT_EQ(dlg.focusWidget(), field(&dlg, CDlgItemProp::IDC_LINK));
    }

    // Parameter fields by kind: a DXF item takes one, a PDF item does not.
    for (const auto& [first, enabled] : std::vector<std::pair<int, bool>>{{2, true}, {3, false}}) {
        ScopedModal modal([&](QWidget* w) {
            EXPECT_EQ(field(w, CDlgItemProp::IDC_PARAM)->isEnabled(), enabled) << first;
            if (enabled) EXPECT_TRUE(w->grab().save(tvtest::artifactPath(QStringLiteral("symbols_item_dialog.png"))));
            return IDCANCEL;
        });
        CDlgItemProp dlg;
        dlg.m_pSymbMan = pane;
        dlg.m_pCatalog = &cat;
        dlg.m_nFirstItem = first;
        // The answer is always Cancel, so the result says nothing; the checks are inside the
        // handler.
        dlg.DoModal();
    }

    // The item holding order 3 is given number 2: it goes before the one holding order 1.
    ScopedModal modal([&](QWidget* w) {
        auto* items = dynamic_cast<QComboBox*>(tvui::GetDlgItem(w, CDlgItemProp::IDC_ITEM));
        items->setCurrentIndex(3);
        // The field counts from 1 while m_nOrder counts from 0, so 2 means order 1. d.pdf goes
        // from 3 to 1, b.tvg from 1 to 2 and c.dxf from 2 to 3.
        field(w, CDlgItemProp::IDC_ORDER)->setText(QStringLiteral("2"));
        return IDOK;
    });
    CDlgItemProp dlg;
    dlg.m_pSymbMan = pane;
    dlg.m_pCatalog = &cat;
    EXPECT_EQ(dlg.DoModal(), IDOK);
    QStringList files;
    // Lists order and file in list sequence, which shows that OK also sorted the items and did not
    // just change their numbers.
    for (const CkExPartsItem& it : cat.m_arrParts) files << QStringLiteral("%1:%2").arg(it.m_nOrder).arg(it.m_strFile);
    EXPECT_EQ(files, (QStringList{"0:a.syd", "1:d.pdf", "2:b.tvg", "3:c.dxf"}));
    // The refused scales therefore gave no message of their own; they only moved the focus.
    EXPECT_EQ(boxes.requests().size(), 1u) << "only the missing link file was reported";
    delete pane;
}

} // namespace
