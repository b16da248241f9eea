// The folder list on a temporary folder tree, and the tree control's drag and drop and label
// editing.

#include "kit_ctrl_support.h"
#include "kit_dialog_support.h"

#include "ui/kit/dir_tree.h"

#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>

using kittest::drain;

namespace {

// Drives a folder list box and a tree control with key and mouse events and compares the resulting
// rows or tree shape with literal expectations. The folder test opens a temporary directory tree
// and reads back both the encoded row texts and the path they stand for. The tree tests share
// TreeFixture, whose shape() writes the whole tree as one string and whose drag() performs a
// complete mouse drag, so a move is checked by comparing strings. Clicks are aimed at item
// rectangles, so the host window is shown first.
TEST(KitDirList, SetDirShowsTheStaircaseAndGetDirGivesTheFolder) {
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QString b = temp.path() + QStringLiteral("/a/b");
    // mkpath creates missing parents too, so a and b appear with the first entry.
    for (const char* sub : {"/a/b/x", "/a/b/Y", "/a/b/.hid/deeper"}) ASSERT_TRUE(QDir().mkpath(temp.path() + QLatin1String(sub)));
    QFile plain(b + QStringLiteral("/file.txt"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();

    kittest::RecordingHost host;
    host.resize(320, 400);
    auto* list = new CqnDirListBox(&host);
    ASSERT_TRUE(list->Create(WS_VISIBLE, CRect(5, 5, 315, 395), &host, 2301));
    EXPECT_TRUE(list->GetStyle() & LBS_SORT);
    // An empty path, a file and a missing folder are each refused, and the list stays empty.
    EXPECT_FALSE(list->SetDir(QString()));
    EXPECT_FALSE(list->SetDir(b + QStringLiteral("/file.txt")));
    EXPECT_FALSE(list->SetDir(b + QStringLiteral("/none")));
    EXPECT_EQ(list->GetCount(), 0);
    ASSERT_TRUE(list->SetDir(b));

    const QStringList parts = QDir::cleanPath(b).split(u'/', Qt::SkipEmptyParts);
    // For a folder /t/a/b the parts are t, a and b, and n is 4: rows 0 to 3 hold the root and the
    // three components, rows 4 to 6 the direct sub-folders. The plain file and the folder inside
    // .hid add no row.
    const int n = int(parts.size()) + 1; // "/" first
    ASSERT_EQ(list->GetCount(), n + 3);
    // A row text is four digits of depth, one digit for open (1) or closed (0), then the name.
    EXPECT_EQ(list->GetText(0), QStringLiteral("00001/"));
    for (int k = 1; k < n; ++k) {
        EXPECT_EQ(CqnDirListBox::ItemDepth(list->GetText(k)), k);
        EXPECT_TRUE(CqnDirListBox::ItemOpen(list->GetText(k)));
        EXPECT_EQ(CqnDirListBox::ItemName(list->GetText(k)), parts[k - 1]);
    }
    EXPECT_EQ(list->GetCurSel(), n - 1) << "the folder itself is selected";
    // The order ignores case: by character code Y (0x59) would come before x (0x78). Hidden
    // folders are listed.
    const QStringList subs = {QStringLiteral(".hid"), QStringLiteral("x"), QStringLiteral("Y")};
    for (int i = 0; i < 3; ++i) {
        const QString text = list->GetText(n + i);
        EXPECT_EQ(text, QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0')) + u'0' + subs[i]);
        EXPECT_FALSE(CqnDirListBox::ItemOpen(text));
    }
    QString path;
    ASSERT_TRUE(list->GetDir(path));
    EXPECT_EQ(path, QDir::cleanPath(b));
    list->setCurrentRow(n + 1);
    path.clear();
    ASSERT_TRUE(list->GetDir(path));
    EXPECT_EQ(path, QDir::cleanPath(b) + QStringLiteral("/x"));
    list->setCurrentRow(0);
    path = QStringLiteral("pre:");
    list->GetDir(path);
    EXPECT_EQ(path, QStringLiteral("pre:/")) << "the path is appended";
    // Parsing of short texts.
    EXPECT_EQ(CqnDirListBox::ItemDepth(QStringLiteral("0012")), 0);
    EXPECT_EQ(CqnDirListBox::ItemName(QStringLiteral("00021")), QString());

    // Enter on a sub-folder opens it; a double click on a component goes up.
    ASSERT_TRUE(kittest::showActive(&host));
    list->setFocus();
    list->setCurrentRow(n + 1);
    QTest::keyClick(list, Qt::Key_Return);
    // x has no sub-folders, so the rows are the staircase alone, one step longer, with x last at
    // index n. That puts b at n - 1 and a at n - 2, the row double-clicked below.
    EXPECT_EQ(list->GetCount(), n + 1);
    EXPECT_EQ(CqnDirListBox::ItemName(list->GetText(n)), QStringLiteral("x"));
    kittest::keepPicture(&host, QStringLiteral("kit_dir_list.png"));
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(list->item(n - 2)).center());
    path.clear();
    list->GetDir(path);
    EXPECT_EQ(path, QDir::cleanPath(temp.path() + QStringLiteral("/a")));
    // The item height follows the font, at least 17.
    EXPECT_EQ(list->CalcItemHeight(), std::max(17, list->fontMetrics().height()));
    const struct {
        LPARAM asked;
        int height;
    } heights[] = {{30, 30}, {3, list->CalcItemHeight()}, {0, list->CalcItemHeight()}};
    // 30 is taken as asked, while 3 and 0 lie under the minimum and give the computed height.
    for (const auto& h : heights) {
        list->WindowProc(LB_SETITEMHEIGHT, 0, h.asked);
        EXPECT_EQ(list->GetItemHeight(), h.height);
        EXPECT_EQ(list->visualItemRect(list->item(0)).height(), h.height);
    }
}

// A tree: root R with A (children A1, A2 (child A21)) and B; data of A2 is 0, of B -1.
struct TreeFixture {
    // Everything is expanded because visualItemRect gives no usable rectangle for an item inside a
    // collapsed branch, and drag() aims at these rectangles.
    TreeFixture() {
        host.resize(300, 300);
        tree = new CqnTreeCtrl(&host);
        EXPECT_TRUE(tree->Create(WS_VISIBLE | TVS_HASBUTTONS | TVS_LINESATROOT | TVS_EDITLABELS, CRect(5, 5, 295, 295),
                                 &host, 2401));
        root = tree->InsertItem(QStringLiteral("R"));
        a = tree->InsertItem(QStringLiteral("A"), 0, 0, root);
        a1 = tree->InsertItem(QStringLiteral("A1"), 0, 0, a);
        a2 = tree->InsertItem(QStringLiteral("A2"), 0, 0, a);
        a21 = tree->InsertItem(QStringLiteral("A21"), 0, 0, a2);
        b = tree->InsertItem(QStringLiteral("B"), 0, 0, root);
        tree->SetItemData(a, 7);
        tree->SetItemData(b, -1);
        tree->expandAll();
    }
    // The texts of the tree, depth first, children in brackets.
    QString shape(HTREEITEM item = nullptr) const {
        // The string starts empty on each level, so the blank goes only between siblings; a null
        // item means the top level. A with the children A1 and A2, where A2 holds A21, gives A(A1
        // A2(A21)).
        QString s;
        for (int i = 0; i < tree->GetChildItemCount(item); ++i) {
            HTREEITEM c = item ? item->child(i) : tree->topLevelItem(i);
            if (!s.isEmpty()) s += u' ';
            s += tree->GetItemText(c);
            if (tree->GetChildItemCount(c) > 0) s += u'(' + shape(c) + u')';
        }
        return s;
    }
    // The first move goes past the platform's drag distance so that the drag starts, the second
    // reaches the target. The modifiers come with the release alone, so copy or move is decided at
    // the drop. The branches are expanded again afterwards, which gives the next drag a visible
    // rectangle for its items.
    void drag(HTREEITEM from, HTREEITEM to, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QWidget* vp = tree->viewport();
        const QPoint p = tree->visualItemRect(from).center(), q = tree->visualItemRect(to).center();
        QTest::mousePress(vp, Qt::LeftButton, Qt::NoModifier, p);
        QTest::mouseMove(vp, p + QPoint(QApplication::startDragDistance() + 2, 0));
        QTest::mouseMove(vp, q);
        QTest::mouseRelease(vp, Qt::LeftButton, mods, q);
        tree->expandAll();
        drain();
    }
    kittest::RecordingHost host;
    CqnTreeCtrl* tree = nullptr;
    HTREEITEM root, a, a1, a2, a21, b;
};

TEST(KitTree, RefusedDropsBeepAndChangeNothing) {
    TreeFixture f;
    ASSERT_TRUE(kittest::showActive(&f.host));
    const QString before = f.shape();
    EXPECT_EQ(before, QStringLiteral("R(A(A1 A2(A21)) B)"));
    // The counter is static and may already be above zero from other tests, so the checks are
    // relative to its value here.
    const UINT beeps = CqnTreeCtrl::sm_nBeeps;
    f.drag(f.a, f.a);
    EXPECT_EQ(CqnTreeCtrl::sm_nBeeps, beeps + 1);
    EXPECT_EQ(f.shape(), before);
    f.drag(f.a, f.a21);
    EXPECT_EQ(CqnTreeCtrl::sm_nBeeps, beeps + 2);
    EXPECT_EQ(f.shape(), before);
    EXPECT_FALSE(f.tree->IsDragging());
    // MoveItem takes the target first and the moved item second. Both calls would put an item at
    // one of its own descendants, A at A2 and R at A21, which would cut the branch off from the
    // tree, so both give null.
    EXPECT_EQ(f.tree->MoveItem(f.a2, f.a, TRUE, FALSE), nullptr);
    EXPECT_EQ(f.tree->MoveItem(f.a21, f.root, FALSE, TRUE), nullptr);
}

TEST(KitTree, CtrlDropCopiesTheBranchAndAPlainDropMovesIt) {
    TreeFixture f;
    ASSERT_TRUE(kittest::showActive(&f.host));
    f.drag(f.a2, f.b, Qt::ControlModifier);
    EXPECT_EQ(f.shape(), QStringLiteral("R(A(A1 A2(A21)) A2(A21) B)"));
    HTREEITEM copy = f.tree->GetSelectedItem();
    ASSERT_TRUE(copy);
    EXPECT_EQ(f.tree->GetItemText(copy), QStringLiteral("A2"));
    EXPECT_NE(copy, f.a2);
    // A plain drop moves: the branch comes before the target under the target's parent.
    f.drag(f.a, f.b);
    EXPECT_EQ(f.shape(), QStringLiteral("R(A2(A21) A(A1 A2(A21)) B)"));
    // The moved branch is taken from the selection, not from f.a, which is not relied on after the
    // move. The data 7 set by the fixture has come with it.
    HTREEITEM moved = f.tree->GetSelectedItem();
    EXPECT_EQ(f.tree->GetItemData(moved), 7);
    EXPECT_TRUE(f.root->isExpanded());
    // Onto the item's own parent: it lands before the parent, one level up.
    HTREEITEM a1 = moved->child(0);
    f.drag(a1, moved);
    EXPECT_EQ(f.shape(), QStringLiteral("R(A2(A21) A1 A(A2(A21)) B)"));
    // As a child, and the last visible item.
    HTREEITEM child = f.tree->MoveItem(f.b, f.tree->topLevelItem(0)->child(1), TRUE, FALSE);
    ASSERT_TRUE(child);
    f.tree->expandAll();
    // Child 1 of R was A1 after the previous drop. B was the target and TRUE asked for a child, so
    // A1 now hangs under B and is the lowest row.
    EXPECT_EQ(f.shape(), QStringLiteral("R(A2(A21) A(A2(A21)) B(A1))"));
    EXPECT_EQ(f.tree->GetLastVisibleItem(), child);
    EXPECT_EQ(f.tree->GetChildItemCount(nullptr), 1);
    CqnTreeCtrl empty;
    EXPECT_EQ(empty.GetLastVisibleItem(), nullptr);
}

TEST(KitTree, OnlyBranchesAndNegativeDataTakeANewLabel) {
    TreeFixture f;
    ASSERT_TRUE(kittest::showActive(&f.host));
    EXPECT_FALSE(f.tree->EditLabel(f.a1)) << "a leaf with data 0";
    EXPECT_FALSE(f.tree->IsLabelEditing());
    // B is a leaf like A1, but its data is -1. A, renamed further down, has the data 7 and is
    // accepted for its children.
    ASSERT_TRUE(f.tree->EditLabel(f.b)) << "negative data";
    EXPECT_TRUE(f.tree->IsLabelEditing());
    auto* editor = f.tree->viewport()->findChild<QLineEdit*>();
    ASSERT_TRUE(editor);
    editor->selectAll();
    editor->insert(QStringLiteral("新しい名前"));
    QTest::keyClick(editor, Qt::Key_Return);
    drain();
    EXPECT_FALSE(f.tree->IsLabelEditing());
    EXPECT_EQ(f.tree->GetItemText(f.b), QStringLiteral("新しい名前"));
    // An emptied label changes nothing; a branch may be renamed with F2 as well.
    f.tree->setCurrentItem(f.a);
    f.tree->setFocus();
    QTest::keyClick(f.tree, Qt::Key_F2);
    editor = f.tree->viewport()->findChild<QLineEdit*>();
    ASSERT_TRUE(editor && editor->isVisible());
    editor->clear();
    QTest::keyClick(editor, Qt::Key_Return);
    drain();
    EXPECT_EQ(f.tree->GetItemText(f.a), QStringLiteral("A"));
    // A leaf refuses F2 too.
    f.tree->setCurrentItem(f.a1);
    QTest::keyClick(f.tree, Qt::Key_F2);
    EXPECT_FALSE(f.tree->IsLabelEditing());
    kittest::keepPicture(&f.host, QStringLiteral("kit_tree.png"));
}

TEST(KitTree, TheDragShowsAPictureAndTheDropHighlight) {
    TreeFixture f;
    ASSERT_TRUE(kittest::showActive(&f.host));
    QWidget* vp = f.tree->viewport();
    const QPoint p = f.tree->visualItemRect(f.a1).center(), q = f.tree->visualItemRect(f.b).center();
    // The drag is done by hand instead of with drag(), which would release the button before the
    // picture and the highlight could be read.
    QTest::mousePress(vp, Qt::LeftButton, Qt::NoModifier, p);
    QTest::mouseMove(vp, p + QPoint(QApplication::startDragDistance() + 2, 0));
    QTest::mouseMove(vp, q);
    EXPECT_TRUE(f.tree->IsDragging());
    EXPECT_FALSE(f.tree->GetDragImage().isNull());
    EXPECT_EQ(f.tree->GetDropHilightItem(), f.b);
    kittest::keepPicture(&f.host, QStringLiteral("kit_tree_drag.png"));
    QTest::mouseRelease(vp, Qt::LeftButton, Qt::NoModifier, q);
    EXPECT_FALSE(f.tree->IsDragging());
    EXPECT_EQ(f.tree->GetDropHilightItem(), nullptr);
    // ChangeStyle takes the bits to add first: dragging is switched off while the buttons given at
    // creation remain. A drag begun by code is then refused as well.
    f.tree->ChangeStyle(TVS_DISABLEDRAGDROP, 0);
    EXPECT_TRUE(f.tree->GetStyle() & TVS_DISABLEDRAGDROP);
    EXPECT_TRUE(f.tree->GetStyle() & TVS_HASBUTTONS);
    f.tree->BeginDrag(f.b);
    EXPECT_FALSE(f.tree->IsDragging());
}

} // namespace
