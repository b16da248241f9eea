// The symbol manager's item list and search box under real input: filters, search, sorting,
// reordering by dragging, dropped files, cache paths and the list as drawn.
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/line.h"
#include "tests/db/file_native_support.h"
#include "tests/support/test_env.h"
#include "ui/frame/file_list.h"
#include "ui/symbols/symbol_catalog.h"

#include <QApplication>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The pane's side, as the list sees it.
struct Host : QWidget, CkExFileListOwner {
    // Lent to the list by pointer through GetCatalog. Tests write to its arrays directly, so the
    // list must be refilled before labels() reflects a change.
    CkExSymbolCatalog cat;
    CkExFileSearchBox* box;
    CkExFileListCtrl* list;
    // addEnabled starts at -1 so that a missing EnableAddButton call differs from both 0 and 1.
    int saves = 0, refreshes = 0, addEnabled = -1;
    QString caption;
    QList<QPair<QString, QString>> dropped;

    // Sets up a single group at index 0, the one GetCurGroup reports. The box and the list are
    // children of this widget, which deletes them.
    explicit Host(const QString& folder) {
        cat.m_strMasterDir = folder + QLatin1Char('/');
        CkExGroupItem g;
        g.m_strTitle = QStringLiteral("G");
        g.m_strCatalog = QStringLiteral("g.csv");
        g.m_strFolder = folder;
        cat.m_arrGroups.append(g);
        box = new CkExFileSearchBox(this);
        box->setGeometry(0, 0, 400, 22);
        list = new CkExFileListCtrl(this);
        list->setGeometry(0, 24, 400, 376);
        list->SetSearchBox(box);
        resize(400, 400);
    }
    // file, name, view, shown; the order is the position.
    void add(const QString& file, const QString& name = QString(), int view = 0, int show = 1, int cmd = 0) {
        CkExPartsItem it;
        // Taken before the append, so it equals the index the item is about to get: 0 for the
        // first part, 1 for the second.
        it.m_nOrder = int(cat.m_arrParts.size());
        it.m_strFile = file;
        it.m_strName = name;
        it.m_nView = view;
        it.m_bShow = show;
        it.m_nCmdID = cmd;
        cat.m_arrParts.append(it);
    }
    // Reads the rows top to bottom, so one comparison checks the filter, the order and the
    // displayed text together.
    QStringList labels() const {
        QStringList l;
        for (int r = 0; r < list->count(); ++r) l << list->item(r)->text();
        return l;
    }
    CkExSymbolCatalog* GetCatalog() override { return &cat; }
    int GetCurGroup() const override { return 0; }
    void AddDropFileInfos(const QList<QPair<QString, QString>>& files, int) override { dropped += files; }
    // The increment comes first, so the result is true from the first call on and the list sees a
    // successful save.
    bool SaveData() override { return ++saves > 0; }
    void SetCaptionModeText(const QString& text, int) override { caption = text; }
    void EnableAddButton(bool on) override { addEnabled = on; }
    void OnActiveTabItemChanged() override {
        ++refreshes;
        list->FillList(&cat, 0);
    }
};

class SymbolListTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        host = std::make_unique<Host>(m_dir.path());
    }
    // The order of these members matters: they are destroyed in reverse, so the widget goes first,
    // then the folder its catalogue names, and the temporary home last.
    tvtest::ScopedTempHome m_home;
    QTemporaryDir m_dir;
    std::unique_ptr<Host> host;
};

// In registration mode all four parts show, whatever their flag and view. Otherwise b drops out by
// its flag; filter 6 keeps just a, since c has view 2 and d view 0, while filter 0 lets any view
// through. Part d is listed by its name, the others by their file.
TEST_F(SymbolListTest, FiltersByModeShownFlagAndView) {
    host->add(QStringLiteral("a.tvg"), {}, 6, 1);
    host->add(QStringLiteral("b.tvg"), {}, 6, 0);
    host->add(QStringLiteral("c.tvg"), {}, 2, 1);
    host->add(QStringLiteral("d.tvg"), QStringLiteral("Dee"), 0, 1);
    host->show();
    struct Case {
        bool regist;
        int view;
        QStringList labels;
        QString caption;
    } cases[] = {
        {true, 6, {"a.tvg", "b.tvg", "c.tvg", "Dee"}, " <登録>"},
        {false, 6, {"a.tvg"}, " <右面>"},
        {false, 0, {"a.tvg", "c.tvg", "Dee"}, " <全図面>"},
    };
    for (const Case& c : cases) {
        // Set directly; the SetRegistMode call that follows refills the list and reports the
        // caption and the button state to the host.
        host->list->m_nViewFilter = c.view;
        host->list->SetRegistMode(c.regist);
        EXPECT_EQ(host->labels(), c.labels) << c.regist << " " << c.view;
        EXPECT_EQ(host->caption, c.caption);
        EXPECT_EQ(host->addEnabled, int(c.regist));
    }
    // An out-of-range filter changes nothing.
    host->list->SetViewFilter(10);
    // The last case left the filter at 0, and the refused 10 must not replace it.
    EXPECT_EQ(host->list->m_nViewFilter, 0);
}

TEST_F(SymbolListTest, SearchTextFiltersAndEnterRestores) {
    host->add(QStringLiteral("bolt.tvg"));
    host->add(QStringLiteral("nut.tvg"));
    // The file text carries the command number in brackets; the expected label leaves that part
    // out.
    host->add(QStringLiteral("線分(CMD1001)"), {}, 0, 1, 1001);
    host->show();
    host->list->FillList(&host->cat, 0);
    EXPECT_EQ(host->labels(), (QStringList{"bolt.tvg", "nut.tvg", "線分"}));

    host->box->setFocus();
    host->box->insert(QStringLiteral("ＢＯＬＴ*")); // full-width, as an input method commits it
    QTest::keyClick(host->box, Qt::Key_Return);
    // The full-width capitals found the half-width, lower-case bolt.tvg, so the search ignores
    // both width and case.
    EXPECT_EQ(host->labels(), QStringList{"bolt.tvg"});

    host->box->clear();
    QTest::keyClicks(host->box, QStringLiteral("zzz"));
    QTest::keyClick(host->box, Qt::Key_Return);
    // A search without a match leaves the list empty instead of falling back to all parts.
    EXPECT_TRUE(host->labels().isEmpty());

    host->box->clear();
    QTest::keyClick(host->box, Qt::Key_Return);
    EXPECT_EQ(host->labels().size(), 3);
    // One refresh for each of the three Returns; typing and clearing in between add none.
    EXPECT_EQ(host->refreshes, 3);
}

TEST_F(SymbolListTest, SortsByKeyAndDirection) {
    host->add(QStringLiteral("b.dxf"));
    host->add(QStringLiteral("A.tvg"));
    host->add(QStringLiteral("線分(CMD1001)"), {}, 0, 1, 1001);
    host->add(QStringLiteral("c.DXF"));
    auto& parts = host->cat.m_arrParts;
    // A.tvg and c.DXF share size 10, so the case for key 4 also checks that equal sizes stay in
    // registration order, before 20 and 30.
    parts[0].m_dwSizeLow = 30, parts[1].m_dwSizeLow = 10, parts[2].m_dwSizeLow = 20, parts[3].m_dwSizeLow = 10;
    // The 1 in A.tvg's high part outweighs the low parts 5, 7 and 5, so it sorts last by key 2.
    parts[0].m_dwTimeLow = 5, parts[1].m_dwTimeHigh = 1, parts[2].m_dwTimeLow = 7, parts[3].m_dwTimeLow = 5;
    host->show();
    struct Case {
        int key, desc;
        QStringList labels;
    } cases[] = {
        {0, 0, {"b.dxf", "A.tvg", "線分", "c.DXF"}},
        {0, 1, {"c.DXF", "線分", "A.tvg", "b.dxf"}},
        {1, 0, {"A.tvg", "b.dxf", "c.DXF", "線分"}},
        {2, 0, {"b.dxf", "c.DXF", "線分", "A.tvg"}},  // equal times by order; the high part counts
        {3, 0, {"線分", "b.dxf", "c.DXF", "A.tvg"}},  // no extension first, case ignored
        {4, 0, {"A.tvg", "c.DXF", "線分", "b.dxf"}},
    };
    for (const Case& c : cases) {
        host->list->m_nSortKey = c.key;
        host->list->m_bSortDesc = c.desc;
        host->list->FillList(&host->cat, 0);
        EXPECT_EQ(host->labels(), c.labels) << c.key << " " << c.desc;
    }
}

// Presses on one tile, moves past the drag distance and releases on another.
void dragTile(CkExFileListCtrl* list, int from, int to) {
    // Item rectangles are in viewport coordinates, and the viewport is what receives the mouse
    // events.
    QWidget* vp = list->viewport();
    const QPoint a = list->visualItemRect(list->item(from)).center();
    const QPoint b = list->visualItemRect(list->item(to)).center();
    QTest::mousePress(vp, Qt::LeftButton, {}, a);
    // The first step passes the drag distance close to the pressed point, so the drag begins on
    // that tile; the second goes to the target.
    for (const QPoint p : {a + QPoint(QApplication::startDragDistance() + 2, 0), b}) {
        // A move has no button of its own, hence NoButton; the held left button goes in the
        // argument after it.
        QMouseEvent move(QEvent::MouseMove, p, vp->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(vp, &move);
    }
    QTest::mouseRelease(vp, Qt::LeftButton, {}, b);
}

TEST_F(SymbolListTest, DraggingReordersOnlyInRegistrationOrder) {
    for (const char* f : {"p0.tvg", "p1.tvg", "p2.tvg", "p3.tvg", "p4.tvg"}) host->add(QString::fromLatin1(f));
    host->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
    host->list->FillList(&host->cat, 0);

    // p3 takes the place of p1, and p1 and p2 each move one row down.
    dragTile(host->list, 3, 1);
    EXPECT_EQ(host->labels(), (QStringList{"p0.tvg", "p3.tvg", "p1.tvg", "p2.tvg", "p4.tvg"}));
    for (int i = 0; i < host->cat.m_arrParts.size(); ++i) EXPECT_EQ(host->cat.m_arrParts[i].m_nOrder, i);
    EXPECT_EQ(host->saves, 1);
    // The selection follows the dragged tile to its new row.
    EXPECT_EQ(host->list->GetFirstSelected(), 1);

    // Sorted by name, a drag moves nothing and saves nothing.
    host->list->m_nSortKey = CkExFileListCtrl::SortName;
    // The first drag left the parts as p0, p3, p1, p2, p4, so seeing p0 to p4 below also shows
    // that the name sort is in force.
    host->list->FillList(&host->cat, 0);
    dragTile(host->list, 0, 4);
    EXPECT_EQ(host->labels(), (QStringList{"p0.tvg", "p1.tvg", "p2.tvg", "p3.tvg", "p4.tvg"}));
    EXPECT_EQ(host->saves, 1);
    EXPECT_TRUE(host->grab().save(tvtest::artifactPath(QStringLiteral("symbols_list.png"))));
}

TEST_F(SymbolListTest, DroppedFilesGoToThePaneOnlyInRegistrationMode) {
    host->show();
    host->list->FillList(&host->cat, 0);
    // Sends a drag-enter before the drop, the order in which a real drag arrives. Of the three
    // URLs, two name local files and one is a web address.
    const auto drop = [&] {
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(QStringLiteral("/data/sym/bolt.tvg")),
                      QUrl::fromLocalFile(QStringLiteral("/nut.dxf")), QUrl(QStringLiteral("http://x/y.tvg"))});
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, {});
        QApplication::sendEvent(host->list->viewport(), &enter);
        QDropEvent ev(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, {});
        QApplication::sendEvent(host->list->viewport(), &ev);
    };
    host->list->SetRegistMode(false);
    drop();
    EXPECT_TRUE(host->dropped.isEmpty());
    EXPECT_EQ(host->saves, 0);

    host->list->SetRegistMode(true);
    drop();
    // Each path is split into folder and file name. A file in the root keeps "/" as its folder,
    // and the web address is left out.
    const QList<QPair<QString, QString>> want{{"/data/sym", "bolt.tvg"}, {"/", "nut.dxf"}};
    EXPECT_EQ(host->dropped, want);
    // One save covers the whole drop, not one per file.
    EXPECT_EQ(host->saves, 1);
}

TEST_F(SymbolListTest, PathsCacheFilesAndDeletion) {
    const QString dir = m_dir.path();
    host->add(QStringLiteral("bolt.syd"));
    host->add(QStringLiteral("nut.tvg"));
    host->add(QStringLiteral("線分(CMD1001)"), {}, 0, 1, 1001);
    host->cat.m_arrParts[1].m_strImage = dir + QStringLiteral("/nut.png");
    host->list->FillList(&host->cat, 0);
    CkExFileListCtrl* l = host->list;
    // Refers into the array's storage, so it must not be used after DeletePart below.
    const CkExPartsItem& bolt = host->cat.m_arrParts[0];
    // The dot of the file name becomes an underscore and a size letter follows: S for 0, M when no
    // size is given.
    EXPECT_EQ(l->GetThumbCachePath(bolt, 0), dir + "/bolt_syd_S.jpg");
    EXPECT_EQ(l->GetThumbCachePath(bolt), dir + "/bolt_syd_M.jpg");
    // An image set on the part is used as the thumbnail source in place of the item's file.
    EXPECT_EQ(l->WorkerGetPath(1, CkExFileListCtrl::PathThumbSource), dir + "/nut.png");
    // A command has no file, so its text comes back without a folder; the index past the end below
    // gives an empty string.
    EXPECT_EQ(l->WorkerGetPath(2, CkExFileListCtrl::PathItem), QStringLiteral("線分(CMD1001)"));
    EXPECT_EQ(l->WorkerGetPath(3, CkExFileListCtrl::PathItem), QString());
    EXPECT_TRUE(l->WorkerSetFileTime(1, true, 7));
    EXPECT_EQ(l->WorkerGetFileTime(1, true), 7u);
    EXPECT_FALSE(l->WorkerSetFileTime(5, true, 7));
    EXPECT_EQ(l->WorkerGetFileTime(5, false), 0u);

    for (const char* t : {"_S.jpg", "_M.jpg", "_L.jpg"}) {
        QFile f(dir + "/bolt_syd" + QLatin1String(t));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // Removes the part together with its three cached thumbnails, not just the list row.
    EXPECT_TRUE(l->DeletePart(0));
    for (const char* t : {"_S.jpg", "_M.jpg", "_L.jpg"}) EXPECT_FALSE(QFile::exists(dir + "/bolt_syd" + QLatin1String(t)));
    ASSERT_EQ(host->cat.m_arrParts.size(), 2);
    EXPECT_EQ(l->ItemIndex(0), 0); // the later items' indexes moved down
    EXPECT_EQ(l->ItemIndex(1), 1);
    EXPECT_EQ(l->WorkerGetPath(0, CkExFileListCtrl::PathItem), dir + "/nut.tvg");
    // Two parts are left, so index 2 is one past the end and is refused.
    EXPECT_FALSE(l->DeletePart(2));
}

TEST_F(SymbolListTest, MediumTilesShowStoredPreviewsAtOnce) {
    CZlBase db(1);
    _CZlEntAttr a;
    a.m_wLayer = 1;
    db.thisEntGrpRoot()->ckInc(new CZlLine(a, {0, 0}, {10, 10}), 1, 0, nullptr);
    db.m_ref.m_reg = {{0, 0}, {10, 10}};
    // Saved once; the same bytes go into both d.tvg and s.syd, so both extensions are read as
    // drawings.
    const QByteArray drawing = nativetest::save(db);
    for (const char* f : {"d.tvg", "s.syd", "x.dxf"}) {
        QFile out(m_dir.filePath(QString::fromLatin1(f)));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(QByteArray(f) == "x.dxf" ? QByteArray("0\nEOF\n") : drawing);
        host->add(QString::fromLatin1(f));
    }
    host->add(QStringLiteral("bad.tvg")); // no such file: no preview
    CkExFileListCtrl* l = host->list;
    l->m_nIconKind = 0;
    l->FillList(&host->cat, 0);
    // Index 0 means that the row has no preview.
    for (int r = 0; r < 4; ++r) EXPECT_EQ(l->ItemImage(r), 0) << r;
    // No events are processed between this call and the checks, so the previews must be there when
    // it returns.
    l->SetIconKind(1);
    EXPECT_GT(l->ItemImage(0), 0);
    EXPECT_GT(l->ItemImage(1), 0);
    EXPECT_EQ(l->ItemImage(2), 0);
    EXPECT_EQ(l->ItemImage(3), 0);
    EXPECT_EQ(l->m_imageList.value(l->ItemImage(0)).size(), QSize(128, 102));
    EXPECT_TRUE(host->grab().save(tvtest::artifactPath(QStringLiteral("symbols_list_previews.png"))));
}

} // namespace
