// Using the symbol manager's items through real input: double clicks by item kind, the item
// and list menus with the projection-view picker, programs started with literal arguments,
// documents and links handed to the desktop, missing files reported.
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/line.h"
#include "platform/dialogs.h"
#include "platform/msgbox.h"
#include "tests/db/file_native_support.h"
#include "tests/support/test_env.h"
#include "ui/frame/menu_ex.h"
#include "ui/frame/symbol_manager.h"
#include "ui/kit/ctrl_id.h"
#include "ui/settings/conv_settings.h"
#include "ui/settings/profile_customize.h"
#include "ui/settings/profile_work_memo.h"
#include "ui/settings/ui_paths.h"
#include "ui/symbols/symbol_catalog.h"
#include "ui/symbols/symbol_dialogs.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>

namespace {

// A host's pane that records what it is asked to do.
struct RecordingPane : CkExSymbolManager {
    // Log of the pane's requests, one string per call in call order. The overrides below append to
    // it and report success with 1, and the tests clear it before an action so that they can
    // compare the whole list.
    QStringList calls;
    int DoFileOpen(const QString& path) override {
        // Just the file name is logged, so the expected strings do not depend on the temporary
        // folder's path.
        calls << "open " + QFileInfo(path).fileName();
        return 1;
    }
    int DoInnerCmdExe(int id, QString& param) override {
        calls << QStringLiteral("cmd %1 %2").arg(id).arg(param);
        return 1;
    }
    int DoAssignSymb(const QString& path, int kind, double scale, double angle, int mode, int lay, int cont,
                     int noRep, int sept, int flag) override {
        // The five switches from mode to sept run together without spaces and flag stands apart:
        // 1, 0, 1, 0, 1 and a flag of 1 end the line as "10101 1". Each arg() fills the lowest
        // marker still left, and %10 is read as marker ten, not as %1 and a zero.
        calls << QStringLiteral("symb %1 %2 %3 %4 %5%6%7%8%9 %10")
                     .arg(QFileInfo(path).fileName())
                     .arg(kind)
                     .arg(scale)
                     .arg(angle)
                     .arg(mode)
                     .arg(lay)
                     .arg(cont)
                     .arg(noRep)
                     .arg(sept)
                     .arg(flag);
        return 1;
    }
    int DoAssignDataFile(const QString& path, int refer, double scale, double angle, int a, int b, int c) override {
        // No expected list in these tests has a "data" line, so an item that wrongly came in this
        // way would show up as a mismatch.
        calls << QStringLiteral("data %1 %2 %3 %4 %5%6%7")
                     .arg(QFileInfo(path).fileName())
                     .arg(refer)
                     .arg(scale)
                     .arg(angle)
                     .arg(a)
                     .arg(b)
                     .arg(c);
        return 1;
    }
    int DoAssignImage(const QString& path, double scale, double angle) override {
        calls << QStringLiteral("image %1 %2 %3").arg(QFileInfo(path).fileName()).arg(scale).arg(angle);
        return 1;
    }
    int DoAssignTextFile(const QString& path) override {
        calls << "text " + QFileInfo(path).fileName();
        return 1;
    }
};

// Answers popup menus with the given handler until the scope ends, then puts the previous one
// back. The tests' handlers capture locals by reference, so those locals must be declared before
// this object.
struct ScopedPopup {
    plat::PopupMenuHandler old;
    explicit ScopedPopup(plat::PopupMenuHandler h) : old(plat::setPopupMenuHandler(std::move(h))) {}
    ~ScopedPopup() { plat::setPopupMenuHandler(old); }
};

// Takes the place of the desktop's opener: it records each address and reports success, so no
// outside program starts. The handler keeps a pointer to this object, which must therefore stay
// where it was built.
struct ScopedOpener {
    QList<QUrl> urls;
    plat::OpenUrlHandler old;
    ScopedOpener()
        : old(plat::setOpenUrlHandler([this](const QUrl& u) {
              urls << u;
              return true;
          })) {}
    ~ScopedOpener() { plat::setOpenUrlHandler(old); }
};

// The texts of a menu's items (submenus by title), with "-" for a greyed item.
QStringList menuTexts(const QMenu* m) {
    QStringList l;
    for (const QAction* a : m->actions()) {
        // Separators and entries without text are left out, so the expected lists name just the
        // readable items.
        if (a->isSeparator() || a->text().isEmpty()) continue;
        l << (a->isEnabled() ? a->text() : "-" + a->text());
    }
    return l;
}

// Control id of the first item whose text matches exactly, with & marks and shortcuts included.
// Submenus are not searched, and 0 means no match, which the view picker test also uses to find
// the menu that holds a choice.
int idOf(const QMenu* m, const QString& text) {
    for (const QAction* a : m->actions())
        if (a->text() == text) return tvui::GetDlgCtrlID(a);
    return 0;
}

// Builds a folder with nine catalogue items, saves the catalogue and the settings that point to
// it, and only then creates the pane, so the tests work on what was loaded from disk. A fatal
// failure during setup keeps the test body from running, but TearDown still runs.
class SymbolActionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The temporary home is a member and exists by now, so forgetting the old paths here keeps
        // the settings written below out of any earlier home.
        ziluiResetForTests();
        // The items are named as without a program's command table (a main frame that came
        // before in the process installs one).
        CkExSymbolManager::_GetZilCmdName = nullptr;
        CkExSymbolManager::_GetZilCmdID = nullptr;
        ASSERT_TRUE(m_dir.isValid());
        m_folder = m_dir.path() + QStringLiteral("/cat");
        ASSERT_TRUE(QDir().mkpath(m_folder));
        CkProfileCustomize cust;
        cust.WriteSymbMasterFN(m_folder, u"master.csv");
        // Scale 3 and angle 15 differ on purpose from what the symbol item brings: its placement
        // is expected with angle 15 from here but scale 0.02 from its own 1:50.
        cust.WriteSymParam(3.0, 15.0);
        // These five values come back in the same order as the "10101" of the recorded symbol
        // placement.
        cust.WriteSymModes(1, 0, 1, 0, 1);
        CZlBase db(1);
        _CZlEntAttr a;
        a.m_wLayer = 1;
        db.thisEntGrpRoot()->ckInc(new CZlLine(a, {0, 0}, {10, 10}), 1, 0, nullptr);
        db.m_ref.m_reg = {{0, 0}, {10, 10}};
        // One small drawing, a single line from (0,0) to (10,10), serves three files. They differ
        // in name only, so different handling of sym.syd and d.tvg comes from the extension.
        const QByteArray drawing = nativetest::save(db);
        write(QStringLiteral("sym.syd"), drawing);
        write(QStringLiteral("d.tvg"), drawing);
        write(QStringLiteral("pic.jpg"), "jpeg");
        write(QStringLiteral("note.txt"), "text");
        write(QStringLiteral("doc.pdf"), "%PDF-1.4");
        write(QStringLiteral("x.dxf"), "0\nEOF\n");
        write(QStringLiteral("gone.tvg"), drawing);
        // The program records its arguments, one a line, beside itself.
        write(QStringLiteral("rec.exe"),
              "#!/bin/sh\nout=\"$(dirname \"$0\")/argv.txt\"\n"
              "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$out.tmp\" && mv \"$out.tmp\" \"$out\"\n");
        // A newly written file has no execute permission, and without it the script could not be
        // started as a program.
        QFile::setPermissions(m_folder + QStringLiteral("/rec.exe"), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                                         QFileDevice::ExeOwner);

        CkExSymbolCatalog cat;
        cat.m_strMasterDir = m_folder + QLatin1Char('/');
        CkExGroupItem g;
        g.m_strTitle = QStringLiteral("G");
        g.m_strCatalog = QStringLiteral("g.csv");
        cat.m_arrGroups.append(g);
        // Adds one part to the catalogue. A scale of 0/0 stands for an item without its own scale,
        // and a failed check leaves just this lambda, not SetUp.
        const auto add = [&](const QString& file, int num = 0, int den = 0, const QString& param = QString()) {
            CkExPartsItem it;
            it.m_strFile = file;
            it.m_nScaleNum = num;
            it.m_nScaleDen = den;
            it.m_strParam = param;
            ASSERT_GE(cat.AddPart(it), 0) << file.toStdString();
        };
        add(QStringLiteral("sym.syd"), 1, 50);
        add(QStringLiteral("d.tvg"));
        add(QStringLiteral("pic.jpg"));
        add(QStringLiteral("note.txt"));
        add(QStringLiteral("doc.pdf"));
        add(QStringLiteral("x.dxf"), 0, 0, QStringLiteral("conv.prm"));
        add(QStringLiteral("gone.tvg"));
        // The quoted part must arrive as one argument without its quotes, while the semicolon,
        // ${IFS} and $HOME are text that a shell would have acted on.
        add(QStringLiteral("rec.exe"), 0, 0, QStringLiteral("-a \"two words\" ;rm${IFS}x $HOME"));
        // An item without a file: the number in the brackets is the command id, and the list shows
        // the name without the brackets. Using it logs "cmd 1001 p".
        add(QStringLiteral("線分(CMD1001)"), 0, 0, QStringLiteral("p"));
        // Links 0 and 2 are set and link 1 stays empty, so the menu has to pass over the gap. The
        // file link is listed by its file name, "missing.pdf".
        cat.m_arrParts[0].m_strLink[0] = QStringLiteral("https://example.com/manual");
        cat.m_arrParts[0].m_strLink[2] = QStringLiteral("C:\\docs\\missing.pdf");
        ASSERT_TRUE(cat.SaveMaster(m_folder + QStringLiteral("/master.csv")));
        CkProfileWorkMemo().WriteSymbManState(0, 0, 0, 1, 0, 0); // not in registration mode
        m_frame.resize(900, 700);
        m_frame.show();
        pane = new RecordingPane;
        ASSERT_TRUE(pane->Create(QStringLiteral("シンボル"), &m_frame, CRect(0, 0, 600, 600), 0xE900));
        // Runs the layout timer's work at once instead of waiting for it, so the list can be
        // fetched and counted right after.
        pane->FireTimer(CkExSymbolManager::TimerLayout);
        list = pane->FileList();
        ASSERT_EQ(list->count(), 9);
    }
    void TearDown() override {
        // The pane has to go while its frame is still alive, since m_frame is a member and is
        // destroyed after TearDown. If setup stopped early the pointer is null and the delete does
        // nothing.
        delete pane;
        ziluiResetForTests();
        CkExSymbolManager::_GetZilCmdName = m_cmdHooks.first;
        CkExSymbolManager::_GetZilCmdID = m_cmdHooks.second;
    }
    void write(const QString& name, const QByteArray& bytes) {
        QFile f(m_folder + QLatin1Char('/') + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Looks a row up by the text shown, not by file, and gives -1 when there is none. Sorting,
    // filtering and deleting move rows, so look the row up again after such a change.
    int rowOf(const QString& label) const {
        for (int r = 0; r < list->count(); ++r)
            if (list->item(r)->text() == label) return r;
        return -1;
    }
    // In viewport coordinates, as the mouse events need. The row must exist, because item() gives
    // null for any other.
    QPoint centre(int row) const { return list->visualItemRect(list->item(row)).center(); }
    void doubleClick(const QString& label) {
        const int r = rowOf(label);
        ASSERT_GE(r, 0) << label.toStdString();
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, centre(r));
    }
    void rightClick(const QPoint& at) {
        QContextMenuEvent e(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
        // sendEvent delivers directly, so the popup handler has answered and the choice has been
        // carried out when this returns.
        QApplication::sendEvent(list->viewport(), &e);
    }

    // Filled when the fixture is constructed, before SetUp clears the two hooks, so TearDown can
    // give later tests in the process the values found here.
    const std::pair<decltype(CkExSymbolManager::_GetZilCmdName), decltype(CkExSymbolManager::_GetZilCmdID)> m_cmdHooks{
        CkExSymbolManager::_GetZilCmdName, CkExSymbolManager::_GetZilCmdID};
    tvtest::ScopedTempHome m_home;
    QTemporaryDir m_dir;
    QString m_folder;
    QMainWindow m_frame;
    RecordingPane* pane = nullptr;
    CkExFileListCtrl* list = nullptr;
};

TEST_F(SymbolActionsTest, DoubleClickUsesTheItemByItsKind) {
    ScopedOpener opener;
    const struct {
        const char* label;
        const char* call; // empty: nothing reaches the pane
    } cases[] = {
        {"sym.syd", "symb sym.syd 0 0.02 15 10101 1"}, // 1:50, whatever the settings' scale
        {"d.tvg", "open d.tvg"},
        {"x.dxf", "open x.dxf"},
        {"pic.jpg", "image pic.jpg 1 0"},
        {"note.txt", "text note.txt"},
        {"線分", "cmd 1001 p"},
        {"doc.pdf", ""},
    };
    for (const auto& c : cases) {
        pane->calls.clear();
        doubleClick(QString::fromUtf8(c.label));
        EXPECT_EQ(pane->calls, c.call[0] ? QStringList{QString::fromUtf8(c.call)} : QStringList()) << c.label;
    }
    EXPECT_EQ(Zilui_GetConvTempFile(), QStringLiteral("conv.prm")) << "a DXF item's parameter file";
    // One address after all seven double clicks: the PDF alone went to the desktop, and the other
    // kinds did not also open there.
    ASSERT_EQ(opener.urls.size(), 1);
    EXPECT_EQ(opener.urls[0], QUrl::fromLocalFile(m_folder + QStringLiteral("/doc.pdf")));

    // A file gone since loading is reported and nothing else happens.
    ASSERT_TRUE(QFile::remove(m_folder + QStringLiteral("/gone.tvg")));
    tvtest::MessageBoxRecorder boxes;
    pane->calls.clear();
    // The list still shows the item, as it was loaded before the file was removed.
    doubleClick(QStringLiteral("gone.tvg"));
    EXPECT_TRUE(pane->calls.isEmpty());
    ASSERT_EQ(boxes.requests().size(), 1u);
    EXPECT_EQ(boxes.requests()[0].messageId, 2101u);
    EXPECT_TRUE(boxes.requests()[0].text.startsWith(m_folder + QStringLiteral("/gone.tvg\n")));

    // In registration mode a double click does nothing.
    list->SetRegistMode(true);
    doubleClick(QStringLiteral("d.tvg"));
    EXPECT_TRUE(pane->calls.isEmpty());
}

TEST_F(SymbolActionsTest, ProgramStartsWithLiteralArguments) {
    const QString out = m_folder + QStringLiteral("/argv.txt");
    doubleClick(QStringLiteral("rec.exe"));
    // The program runs on its own, so wait for its result, up to 20 seconds. The script fills
    // argv.txt.tmp and then renames it, so once argv.txt exists it is complete.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(out); }, 20000));
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
              (QStringList{"-a", "two words", ";rm${IFS}x", "$HOME"}))
        << "no shell saw the text";
}

TEST_F(SymbolActionsTest, ItemMenusByModeAndKind) {
    QStringList seen;
    UINT answer = 0;
    QString pick;
    // Called where the menu would open: it notes the item texts, then answers with the id of pick,
    // or with 0 while pick is empty. The table below thus looks at menus without choosing
    // anything.
    ScopedPopup popup([&](const plat::PopupMenuRequest& r) -> UINT {
        const auto* m = qobject_cast<const QMenu*>(r.menu);
        seen = menuTexts(m);
        return pick.isEmpty() ? answer : UINT(idOf(m, pick));
    });
    const struct {
        bool regist;
        const char* label;
        QStringList items;
    } cases[] = {
        {true, "x.dxf", {"編集", "プログラムから開く", "削除", "プロパティ..."}},
        {true, "doc.pdf", {"-編集", "プログラムから開く", "削除", "プロパティ..."}},
        {true, "線分", {"実行", "削除", "プロパティ..."}},
        {false, "x.dxf", {"-x.dxf", "編集", "通常配置", "参照配置", "プログラムから開く", "投影図切替", "-ドキュメントリンク"}},
        {false, "doc.pdf", {"-doc.pdf", "-編集", "-通常配置", "-参照配置", "プログラムから開く", "投影図切替", "-ドキュメントリンク"}},
        {false, "線分", {"-線分", "実行", "投影図切替", "-ドキュメントリンク"}},
        {false, "sym.syd", {"-sym.syd", "シンボル配置(&L)", "位置変更配置(&C)", "シンボル参照配置(&R)", "シンボル配置P(&P)",
                            "投影図切替", "-ドキュメントリンク", "https://example.com/manual", "missing.pdf"}},
    };
    for (const auto& c : cases) {
        // The table ends with registration mode off, which the placement and link choices after it
        // rely on.
        list->SetRegistMode(c.regist);
        rightClick(centre(rowOf(QString::fromUtf8(c.label))));
        EXPECT_EQ(seen, c.items) << c.regist << " " << c.label;
    }

    // Choices: a placement with its kind, links with and without a file test.
    ScopedOpener opener;
    tvtest::MessageBoxRecorder boxes;
    const int sym = rowOf(QStringLiteral("sym.syd"));
    pane->calls.clear();
    // Each choice leaves one trace in a different place: the reference placement is a pane call
    // with kind 2, the web link reaches the opener, and the missing file gives message 2101
    // instead of being opened.
    for (const char* choice : {"シンボル参照配置(&R)", "https://example.com/manual", "missing.pdf"}) {
        pick = QString::fromUtf8(choice);
        rightClick(centre(sym));
    }
    EXPECT_EQ(pane->calls, QStringList{"symb sym.syd 2 0.02 15 10101 1"});
    EXPECT_EQ(opener.urls, QList<QUrl>{QUrl(QStringLiteral("https://example.com/manual"))});
    ASSERT_EQ(boxes.requests().size(), 1u);
    EXPECT_EQ(boxes.requests()[0].messageId, 2101u);

    // Deleting in registration mode removes the item and saves.
    list->SetRegistMode(true);
    pick = QStringLiteral("削除");
    rightClick(centre(rowOf(QStringLiteral("note.txt"))));
    EXPECT_EQ(rowOf(QStringLiteral("note.txt")), -1);
    // A fresh catalogue reads the files back, so the count proves the deletion was saved: nine
    // items less one is 8.
    CkExSymbolCatalog back;
    ASSERT_TRUE(back.LoadMaster(m_folder + QStringLiteral("/master.csv")));
    ASSERT_TRUE(back.LoadAllParts());
    EXPECT_EQ(back.m_arrParts.size(), 8);

    // Properties: the item dialog's change is saved and the list shows it.
    plat::ModalDialogHandler oldModal = plat::setModalDialogHandler([](const plat::ModalDialogRequest& r) {
        auto* w = qobject_cast<QWidget*>(r.dialog);
        auto* name = dynamic_cast<QLineEdit*>(tvui::GetDlgItem(w, CDlgItemProp::IDC_NAME));
        if (name) name->setText(QStringLiteral("ボルト"));
        return IDOK;
    });
    pick = QStringLiteral("プロパティ...");
    rightClick(centre(rowOf(QStringLiteral("d.tvg"))));
    plat::setModalDialogHandler(oldModal);
    // The item had been listed by its file name. Once it has a name of its own, that is the label,
    // so the old one is no longer found.
    EXPECT_GE(rowOf(QStringLiteral("ボルト")), 0);
    EXPECT_EQ(rowOf(QStringLiteral("d.tvg")), -1);
    CkExSymbolCatalog saved;
    ASSERT_TRUE(saved.LoadMaster(m_folder + QStringLiteral("/master.csv")));
    EXPECT_TRUE(std::any_of(saved.m_arrParts.cbegin(), saved.m_arrParts.cend(),
                            [](const CkExPartsItem& it) { return it.m_strName == QStringLiteral("ボルト"); }));
}

TEST_F(SymbolActionsTest, ViewPickerAndListMenu) {
    // The picker: clicking a cell of the grid, then the menu closes on the grid's id.
    int cell = -1;
    QString pick;
    // Works in two ways. With cell at 0 or above it clicks that grid cell and returns the grid's
    // id, leaving the pane to ask which cell it was. With cell at -1 it returns the id of the item
    // named by pick, in the menu or a submenu.
    ScopedPopup popup([&](const plat::PopupMenuRequest& r) -> UINT {
        auto* m = qobject_cast<QMenu*>(r.menu);
        CkExMenuEx* ex = dynamic_cast<CkExMenuEx*>(m);
        // The picker may be the opened menu itself or a submenu, so if the cast fails it is
        // searched for by title.
        if (!ex)
            for (QAction* a : m->actions())
                if (a->menu() && a->menu()->title() == QStringLiteral("投影図切替")) ex = static_cast<CkExMenuEx*>(a->menu());
        if (cell >= 0 && ex) {
            QTest::mouseClick(ex->GridWidget(), Qt::LeftButton, {}, ex->CellCentre(cell));
            return UINT(ex->GridId());
        }
        // The picker's title is also the text of a choice inside it, so the menu that holds the
        // text is settled before the id is read. Submenus are tried last and win over the top
        // menu.
        const QMenu* holder = m;
        if (ex && idOf(ex, pick)) holder = ex;
        for (QAction* a : m->actions())
            if (a->menu() && idOf(a->menu(), pick)) holder = a->menu();
        return UINT(idOf(holder, pick));
    });
    const int row = rowOf(QStringLiteral("d.tvg"));
    cell = 0; // an empty cell changes nothing
    rightClick(centre(row));
    EXPECT_EQ(list->m_nViewFilter, 0);
    cell = 2; // 平面
    rightClick(centre(row));
    // The filter is the value behind the cell, not the cell's index: cell 2 gives 1 here, and cell
    // 6 gives 5 further down.
    EXPECT_EQ(list->m_nViewFilter, 1);
    EXPECT_EQ(pane->windowTitle(), QStringLiteral(" <平面>シンボル"));
    EXPECT_EQ(list->count(), 0) << "no item is of that view";

    // The list menu off the items: the picker in its submenu, then the plain choices.
    const QPoint empty(list->viewport()->width() - 3, list->viewport()->height() - 3);
    // The next clicks need a spot without an item, so make sure that the corner really is one.
    ASSERT_FALSE(list->indexAt(empty).isValid());
    cell = 6; // 正面 (5)
    rightClick(empty);
    EXPECT_EQ(list->m_nViewFilter, 5);
    cell = -1;
    // The rows run in order and build on each other. The first takes the filter from 5 back to 0,
    // which refills the list, and the descending row sorts by the name key chosen just before it,
    // which brings 線分 ahead of the Latin file names.
    const struct {
        const char* choice;
        std::function<bool()> holds;
    } cases[] = {
        {"投影図切替", [&] { return list->m_nViewFilter == 0; }},
        {"小アイコン", [&] { return list->m_nIconKind == 0 && list->iconSize() == QSize(64, 50); }},
        {"表示順－縦", [&] { return list->m_bVertical == 1; }},
        {"名前", [&] { return list->m_nSortKey == 1; }},
        {"降順(&D)", [&] { return list->m_bSortDesc == 1 && list->item(0)->text() == QStringLiteral("線分"); }},
        {"登録モード", [&] { return list->m_bRegistMode == 1 && pane->windowTitle() == QStringLiteral(" <登録>シンボル"); }},
    };
    for (const auto& c : cases) {
        pick = QString::fromUtf8(c.choice);
        rightClick(empty);
        EXPECT_TRUE(c.holds()) << c.choice;
    }
    CkExMenuEx grid(list);
    grid.AppendIconGrid(0, 9, CkExMenuEx::ViewPickerCells(), CkExMenuEx::ViewPickerValues(),
                        &CkExMenuEx::ViewPickerImages(), 4, 6);
    // This menu is never opened, so nothing has laid its grid out. It gets its preferred size by
    // hand, but no less than its minimum.
    grid.GridWidget()->resize(grid.GridWidget()->sizeHint().expandedTo(grid.GridWidget()->minimumSize()));
    // Five columns and three rows of 21 pixels plus the extra 20 and 3, which makes 125 by 66.
    EXPECT_EQ(grid.GridWidget()->size(), QSize(5 * 21 + 20, 3 * 21 + 3));
    EXPECT_EQ(grid.GetGridValue(), -1) << "no cell clicked yet";
    EXPECT_TRUE(grid.GridWidget()->grab().save(tvtest::artifactPath(QStringLiteral("symbols_view_picker.png"))));
}

} // namespace
