// The everyday commands through real input on the real main window: the attribute bar's colour
// and line-type lists pick with the mouse and the keys; every enabled menu item has a command;
// the property sheet is a tool window that shows only where a page can show; Alt keys arrive;
// Escape in a zoom window started inside a command leaves only the zoom and no band on the
// screen; Escape clears a selection's node marks and a fence's band; the relative origin's
// mark stays when the current point moves on; the free curve's finish click ticks no box. On
// xcb the pointer, buttons and keys of these come from the X server.

#include "input_support.h"

#include "cmd/app/cmd_ids.h"
#include "cmd/app/doc.h"
#include "cmd/ops/core/operate.h"
#include "cmd/pages/prop_pg_doc.h"
#include "cmd/pages/sheet_frame.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "cmd/app/status_bar.h"
#include "ui/frame/ex_toolbar.h"
#include "ui/kit/kit_res.h"
#include "ui/kit/or_btn_family.h"
#include "ui/kit/or_button.h"
#include "cmd/ops/bars/rubber_bar.h"
#include "ui/kit/win_msg.h"

#include <QContextMenuEvent>
#include <QLineEdit>
#include <QScreen>
#include <QToolButton>

#include <functional>
#include <set>
#include <typeinfo>

namespace {

using tvtest::InputTest;

// The shown control of a class in the main window's bars (the first one found).
template <class T>
T* shownControl(QWidget* frame) {
    for (QWidget* w : frame->findChildren<QWidget*>())
        if (auto* c = dynamic_cast<T*>(w); c && c->isVisible()) return c;
    return nullptr;
}

// Runs f on the popup menu once it shows (a menu running its own loop).
void onMenuShown(std::function<void(QMenu*)> f) {
    QTimer::singleShot(50, [f = std::move(f)] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) {
            ADD_FAILURE() << "no menu shown";
            return;
        }
        f(menu);
    });
}

// The action of a menu with the control's item command.
QAction* itemOf(QMenu* menu, int command) {
    for (QAction* a : menu->actions())
        if (tvui::GetDlgCtrlID(a) == command) return a;
    return nullptr;
}

// Opens the two-part button's list with a click on its drop part.
void clickDropPart(CorBtn2Part* button) {
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(button->width() - 3, button->height() / 2));
}

#ifdef TVAN_SAMPLE_DRAWING
TEST_F(InputTest, AttributeBarListsPickColourAndLineType) {
    ASSERT_NE(openSample(), nullptr);
    CZilDoc* doc = activeDoc();
    CZlEntGrp* grp = doc->thisEntGrp();
    const int entities = grp->ckGetEntCn();
    ASSERT_GT(entities, 0);
    key(Qt::Key_A, Qt::ControlModifier);
    ASSERT_EQ(grp->ckGetSelCn(), entities);
    spin();
    auto* colour = shownControl<CorBtnColor>(frame());
    auto* ltype = shownControl<CorBtnLinType>(frame());
    ASSERT_NE(colour, nullptr);
    ASSERT_NE(ltype, nullptr);

    // The mouse: the third colour (palette 3) of the list.
    bool enabled = false;
    onMenuShown([&](QMenu* menu) {
        QAction* item = itemOf(menu, 102);
        ASSERT_NE(item, nullptr);
        enabled = item->isEnabled();
        const QPoint at = menu->actionGeometry(item).center();
        QTest::mouseMove(menu, at);
        QTest::mouseClick(menu, Qt::LeftButton, {}, at);
    });
    clickDropPart(colour);
    spin(50);
    EXPECT_TRUE(enabled) << "the list's items are the control's own, not commands";
    EXPECT_EQ(colour->GetMColor(-1).Index(0), 3);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "the list closes on the pick";
    for (int i = 0; i < entities; ++i) EXPECT_EQ(grp->ckGetEntAt(i)->mColor1().Index(0), 3) << i;

    // The keys: down three times from the current line type, Enter.
    onMenuShown([](QMenu* menu) {
        for (int i = 0; i < 3; ++i) QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    clickDropPart(ltype);
    spin(50);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    const int picked = grp->ckGetEntAt(0)->m_byLType;
    EXPECT_NE(picked, 1);
    for (int i = 0; i < entities; ++i) EXPECT_EQ(grp->ckGetEntAt(i)->m_byLType, picked) << i;

    tvtest::keepPicture(frame(), QStringLiteral("input_cmds_attr_bar.png"));
}
#endif

// With nothing selected the pick is the colour of what is drawn next.
TEST_F(InputTest, AttributeBarColourGoesToTheNextLine) {
    CZilDoc* doc = activeDoc();
    ASSERT_NE(doc, nullptr);
    CZlEntGrp* grp = doc->thisEntGrp();
    auto* colour = shownControl<CorBtnColor>(frame());
    ASSERT_NE(colour, nullptr);
    onMenuShown([](QMenu* menu) {
        QAction* item = itemOf(menu, 103);
        ASSERT_NE(item, nullptr);
        const QPoint at = menu->actionGeometry(item).center();
        QTest::mouseMove(menu, at);
        QTest::mouseClick(menu, Qt::LeftButton, {}, at);
    });
    clickDropPart(colour);
    spin(50);
    ASSERT_TRUE(clickMenu(ID_LINE_CONTINUE));
    CZilView* v = activeView();
    ASSERT_NE(v, nullptr);
    for (const QPoint p : {QPoint(60, 60), QPoint(200, 120)}) {
        QTest::mouseMove(v, p);
        QTest::mouseClick(v, Qt::LeftButton, {}, p);
        spin();
    }
    key(Qt::Key_Escape);
    ASSERT_EQ(grp->ckGetEntCn(), 1);
    EXPECT_EQ(grp->ckGetEntAt(0)->mColor1().Index(0), 4);
}

// Every item a menu of the main window shows enabled has a command handler somewhere on the
// command road (an update handler alone leaves a click without effect).
TEST_F(InputTest, EveryEnabledMenuItemHasACommand) {
    std::set<UINT> missing;
    int checked = 0;
    const std::function<void(QMenu*)> walk = [&](QMenu* menu) {
        frame()->UpdateMenuCmdUI(menu);
        for (QAction* a : menu->actions()) {
            if (a->isSeparator() || !a->isVisible()) continue;
            if (QMenu* sub = a->menu()) {
                walk(sub);
                continue;
            }
            const UINT id = UINT(tvui::GetDlgCtrlID(a));
            if (id == 0 || !a->isEnabled()) continue;
            CCmdUI probe(nullptr, id);
            ++checked;
            if (!frame()->OnCmdMsg(id, CN_COMMAND, &probe)) missing.insert(id);
        }
    };
    const auto walkBar = [&] {
        for (QAction* top : frame()->menuBar()->actions()) {
            if (!top->menu()) continue;
            // Opened with the mouse, as a person does: its items are updated as it shows.
            QMenuBar* bar = frame()->menuBar();
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(top).center());
            spin();
            walk(top->menu());
            closeMenus();
        }
    };
    walkBar(); // an empty drawing
#ifdef TVAN_SAMPLE_DRAWING
    ASSERT_NE(openSample(), nullptr);
    key(Qt::Key_A, Qt::ControlModifier); // a drawing with everything selected
    walkBar();
#endif
    EXPECT_GT(checked, 50);
    for (UINT id : missing) ADD_FAILURE() << "enabled without a command: " << id;
}

// The first shown edit box of the command input bar.
QLineEdit* barEdit(QWidget* frame) {
    for (QWidget* w : frame->findChildren<QWidget*>())
        if (auto* bar = dynamic_cast<CorRubberBar*>(w); bar && bar->isVisible())
            for (QLineEdit* e : bar->findChildren<QLineEdit*>())
                if (e->isVisible() && e->isEnabled() && !e->isReadOnly()) return e;
    return nullptr;
}

// Keys with Alt reach their commands, also from an edit box of the command input bar (where
// a person's focus often is): Alt+Backspace undoes, Alt+Enter is the property command. Ctrl+A
// typed there selects the box's text and leaves the drawing and the command alone.
TEST_F(InputTest, AltKeysReachTheirCommandsAndCtrlASelectsTheBoxText) {
    ASSERT_TRUE(clickMenu(ID_LINE_CONTINUE));
    CZilDoc* doc = activeDoc();
    CKOperate* line = doc->ckGetOperate();
    QLineEdit* edit = barEdit(frame());
    ASSERT_NE(edit, nullptr);
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(4, edit->height() / 2));
    spin();
    ASSERT_TRUE(edit->hasFocus());
    // Keys go where the window system sends them: the focus widget (a combo for its edit).
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClicks(focus, QStringLiteral("12"));
    QTest::keyClick(focus, Qt::Key_A, Qt::ControlModifier);
    spin();
    EXPECT_EQ(doc->ckGetOperate(), line);
    EXPECT_TRUE(edit->hasSelectedText());
    EXPECT_EQ(edit->selectedText(), edit->text());
    EXPECT_FALSE(edit->text().isEmpty());

    frame()->swallow = true;
    for (QWidget* at : {focus, static_cast<QWidget*>(frame())}) {
        for (const auto& [k, id] :
             {std::pair{Qt::Key_Backspace, ID_EDIT_UNDO}, std::pair{Qt::Key_Return, ID_EDIT_PROPERTY}}) {
            frame()->commands.clear();
            // As a keyboard gives them: Alt goes down first, then the key.
            QTest::keyPress(at, Qt::Key_Alt, Qt::AltModifier);
            QTest::keyClick(at, k, Qt::AltModifier);
            QTest::keyRelease(at, Qt::Key_Alt);
            spin();
            EXPECT_EQ(frame()->commands, std::vector<UINT>{id}) << id << (at == focus ? " from the bar's box" : "");
        }
    }
    frame()->swallow = false;
    // Shift+F1 from the box enters help mode; Escape leaves it.
    tvui::SetHelpTopicHook([](DWORD, UINT) { return TRUE; });
    QTimer::singleShot(100, [this] {
        EXPECT_EQ(frame()->HelpMode(), 1);
        QTest::keyClick(frame(), Qt::Key_Escape);
    });
    edit->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1, Qt::ShiftModifier);
    spin(150);
    EXPECT_EQ(frame()->HelpMode(), 0);
    tvui::SetHelpTopicHook({});
}

} // namespace

namespace {

// The property sheet's frame of the active drawing, or null.
CKSheetFrame* sheetFrame(CZilDoc* doc) { return doc ? doc->ckGetSheetFrame() : nullptr; }

TEST_F(InputTest, PropertySheetIsAToolWindowWithThePagesThatExist) {
    CZilDoc* doc = activeDoc();
    ASSERT_NE(doc, nullptr);
    // The selection command has no page yet: the item is grey and Alt+Enter shows nothing.
    QAction* item = openMenuTo(ID_EDIT_PROPERTY);
    ASSERT_NE(item, nullptr);
    EXPECT_FALSE(item->isEnabled());
    closeMenus();
    key(Qt::Key_Return, Qt::AltModifier);
    EXPECT_FALSE(sheetFrame(doc) && sheetFrame(doc)->isVisible());

    // A page of the selection command (a stand-in until its own page is built) shows.
    CKPropSheet::ckSetPageMaker([](int kind) -> CKPropPage* { return kind == 10031 ? new CKPropPgDoc : nullptr; });
    struct Unset {
        ~Unset() { CKPropSheet::ckSetPageMaker(nullptr); }
    } unset;
    key(Qt::Key_N, Qt::ControlModifier); // a new drawing: its sheet is built with the page
    doc = activeDoc();
    ASSERT_NE(doc, nullptr);
    item = openMenuTo(ID_EDIT_PROPERTY);
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isEnabled());
    closeMenus();
    key(Qt::Key_Return, Qt::AltModifier);
    CKSheetFrame* sheet = sheetFrame(doc);
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(sheet->isVisible());
    const Qt::WindowFlags flags = sheet->windowFlags();
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Tool);
    EXPECT_FALSE(flags & Qt::FramelessWindowHint);
    EXPECT_TRUE(flags & Qt::WindowTitleHint);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(sheet->windowTitle().isEmpty());
    // Beside the main window (or as far right as the screen lets it, then over the drawing
    // area), not over its menu or tool bars.
    const QRect main = frame()->frameGeometry(), desk = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_GE(sheet->x(), std::min(main.right() + 1, desk.right() + 1 - sheet->width()));
    const bool beside = main.right() + 1 <= desk.right() + 1 - sheet->width();
    const int top = beside ? frame()->geometry().top() : frame()->MDIClient()->mapToGlobal(QPoint(0, 0)).y();
    EXPECT_EQ(sheet->y(), std::max(desk.top(), std::min(top, desk.bottom() + 1 - sheet->height())));
    CKPropSheet* pages = sheet->ckGetPropSheet();
    ASSERT_NE(pages, nullptr);
    ASSERT_GE(pages->GetPageCount(), 1);
    EXPECT_EQ(pages->ckGetPageKind(pages->ckGetActivePage()), 10031);
    tvtest::keepPicture(sheet, QStringLiteral("input_cmds_prop_sheet.png"));
    // Escape in the sheet closes it.
    sheet->activateWindow();
    QWidget* focus = sheet->focusWidget() ? sheet->focusWidget() : sheet;
    QTest::keyClick(focus, Qt::Key_Escape);
    spin();
    EXPECT_FALSE(sheet->isVisible());
}

// What the view shows on the screen (the window's backing store), not a fresh paint of it.
QImage shownView(CZilView* v) {
    const QPoint g = v->mapToGlobal(QPoint(0, 0));
    return QGuiApplication::primaryScreen()->grabWindow(0, g.x(), g.y(), v->width(), v->height()).toImage();
}

int differingPixels(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return -1;
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) ++n;
    return n;
}

// Escape in a zoom window started inside the line command leaves the zoom only: the line
// command goes on from its first point; Escape while dragging the zoom rectangle erases it
// and leaves no band behind: the screen then shows what a fresh paint of the view shows.
TEST_F(InputTest, EscapeInAZoomWindowLeavesTheZoomOnly) {
    CZilDoc* doc = activeDoc();
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(clickMenu(ID_LINE_CONTINUE));
    CZilView* v = activeView();
    ASSERT_NE(v, nullptr);
    clickAt(v, QPoint(80, 80));
    spin();
    CKOperate* line = doc->ckGetOperate();
    ASSERT_EQ(UINT(line->ckGetCmdID()), ID_LINE_CONTINUE);
    ASSERT_EQ(line->ckGetPoint(), 1);
    for (int corners = 0; corners < 2; ++corners) {
        ASSERT_TRUE(clickMenu(ID_ZOOM_RECT_IN));
        ASSERT_EQ(UINT(doc->ckGetOperate()->ckGetCmdID()), ID_ZOOM_RECT_IN);
        if (corners == 1) { // Escape while dragging the zoom rectangle
            clickAt(v, QPoint(120, 120));
            spin();
            for (QPoint p : {QPoint(260, 200), QPoint(300, 60)}) {
                pointAt(v, p);
                spin();
            }
        }
        escape();
        spin(20);
        ASSERT_EQ(doc->ckGetOperate(), line) << corners;
        EXPECT_EQ(line->ckGetPoint(), 1) << corners;
    }
    for (QPoint p : {QPoint(200, 60), QPoint(150, 220)}) {
        pointAt(v, p);
        spin();
    }
    const QImage shown = shownView(v);
    shown.save(tvtest::artifactPath(QStringLiteral("input_cmds_zoom_escaped.png")));
    EXPECT_EQ(differingPixels(shown, v->grab().toImage()), 0);
}

} // namespace

namespace {

// The window furniture: the program's dialogs have no minimise or maximise button; a right
// click in the tool-bar area offers the bars; a tool-bar button's long text shows in the status bar.
TEST_F(InputTest, DialogsBarMenuAndStatusTips) {
    Qt::WindowFlags flags;
    plat::setModalDialogHandler([&](const plat::ModalDialogRequest& r) {
        if (auto* w = qobject_cast<QWidget*>(r.dialog)) flags = w->windowFlags();
        return IDOK;
    });
    ASSERT_TRUE(clickMenu(ID_APP_ABOUT));
    EXPECT_TRUE(flags & Qt::CustomizeWindowHint) << "the window manager would add every button";
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));

    // The tool bar holding the zoom-all button.
    QToolButton* zoomAll = nullptr;
    for (QWidget* w : frame()->findChildren<QWidget*>())
        if (auto* bar = dynamic_cast<CkExMFCToolBar*>(w); bar && bar->isVisible())
            for (QToolButton* b : bar->findChildren<QToolButton*>())
                if (b->defaultAction() && tvui::GetDlgCtrlID(b->defaultAction()) == int(ID_ZOOM_ALL)) zoomAll = b;
    ASSERT_NE(zoomAll, nullptr);
    auto* bar = dynamic_cast<CkExMFCToolBar*>(zoomAll->parentWidget());
    ASSERT_NE(bar, nullptr);

    // The pointer on the button: its command's long text in the message pane; gone after.
    auto* status = dynamic_cast<CorStatusBar*>(frame()->GetStatusBar());
    ASSERT_NE(status, nullptr);
    const QString before = status->GetPaneText(CorStatusBar::kPaneMsg);
    QString text;
    tvui::LoadResString(ID_ZOOM_ALL, text);
    text = text.section(QLatin1Char('\n'), 0, 0);
    ASSERT_FALSE(text.isEmpty());
    QTest::mouseMove(zoomAll, zoomAll->rect().center());
    spin();
    EXPECT_EQ(status->GetPaneText(CorStatusBar::kPaneMsg), text);
    QTest::mouseMove(activeView(), QPoint(50, 50));
    spin();
    EXPECT_EQ(status->GetPaneText(CorStatusBar::kPaneMsg), before);

    // A right click in the tool-bar area beside the buttons: the menu of the bars, each bar
    // an item (a button keeps its right click).
    const QPoint at(bar->width() - 2, bar->height() / 2);
    ASSERT_LT(bar->HitTest(at), 0) << "the bar's end is a button";
    QStringList offered;
    const plat::PopupMenuHandler previous = plat::setPopupMenuHandler([&](const plat::PopupMenuRequest& r) {
        if (auto* menu = qobject_cast<QMenu*>(r.menu))
            for (QAction* a : menu->actions())
                if (a->isCheckable()) offered << a->text();
        return 0u;
    });
    QContextMenuEvent click(QContextMenuEvent::Mouse, at, bar->mapToGlobal(at));
    QCoreApplication::sendEvent(bar, &click);
    plat::setPopupMenuHandler(previous);
    EXPECT_TRUE(offered.contains(bar->windowTitle())) << offered.join(u',').toStdString();
}

} // namespace

namespace {

#ifdef TVAN_SAMPLE_DRAWING
// A drawing opened and closed leaves no window behind (its property-sheet frame with the
// sheet, pages and command input bar went with it before).
TEST_F(InputTest, OpeningAndClosingADrawingKeepsNoWindows) {
    const auto settle = [] {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            spin(10);
        }
    };
    std::vector<qsizetype> counts;
    for (int i = 0; i < 4; ++i) {
        ASSERT_NE(openSample(), nullptr);
        key(Qt::Key_F4, Qt::ControlModifier);
        settle();
        counts.push_back(QApplication::allWidgets().size());
    }
    for (size_t i = 2; i < counts.size(); ++i) EXPECT_EQ(counts[i], counts[1]) << "after drawing " << i + 1;
}
#endif

} // namespace


namespace {

int redPixels(const QImage& a) {
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QColor c = a.pixelColor(x, y);
            if (c.red() > 180 && c.green() < 90 && c.blue() < 90) ++n;
        }
    return n;
}

// Ctrl+A selects every entity wherever the program left the keyboard focus (the command's bar
// takes it on idle updates, the coordinate box of the status bar for the selection command),
// whether the keys come from the window system (xcb) or are sent to the focus widget; a box the
// person clicked into keeps Ctrl+A for its own text.
TEST_F(InputTest, CtrlASelectsTheWholeDrawing) {
    CZilDoc* doc = activeDoc();
    CZilView* v = activeView();
    ASSERT_NE(v, nullptr);
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(clickMenu(ID_LINE_CONTINUE));
    for (QPoint p : {QPoint(60, 200), QPoint(300, 200), QPoint(300, 80)}) {
        clickAt(v, p);
        spin();
    }
    escape();
    spin();
    escape();
    spin();
    CZlEntGrp* g = doc->thisEntGrp();
    ASSERT_EQ(g->ckGetEntCn(), 2);
    ASSERT_EQ(g->ckGetSelCn(), 0);
    pointAt(v, QPoint(200, 150));
    spin(50);
    const auto ctrlA = [&] {
        if (realInput().ok()) realInput().ctrlKey('a');
        else QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : frame(), Qt::Key_A,
                             Qt::ControlModifier);
        spin(50);
    };
    QWidget* given = QApplication::focusWidget();
    ctrlA();
    EXPECT_EQ(g->ckGetSelCn(), 2) << "focus in " << (given ? typeid(*given).name() : "nothing");
    const QImage shown = shownView(v);
    EXPECT_TRUE(shown.save(tvtest::artifactPath(QStringLiteral("input_cmds_select_all.png"))));

    // The same box clicked into by the person keeps the key.
    auto* box = qobject_cast<QLineEdit*>(given);
    if (!box) return;
    doc->OnSelectClear();
    spin();
    ASSERT_EQ(g->ckGetSelCn(), 0);
    box->setText(QStringLiteral("100"));
    clickAt(box, QPoint(3, box->height() / 2));
    spin(50);
    ASSERT_TRUE(box->hasFocus());
    ctrlA();
    EXPECT_EQ(g->ckGetSelCn(), 0);
    EXPECT_EQ(box->selectedText(), box->text());
}

// The red node marks of a selection leave the screen when Escape clears the selection:
// after a click selection, with the pointer on a node, and after Escape in a node drag; the
// red band of a fence started on empty paper goes too.
TEST_F(InputTest, EscapeClearsSelectionNodeMarks) {
    CZilView* v = activeView();
    ASSERT_NE(v, nullptr);
    ASSERT_TRUE(clickMenu(ID_LINE_CONTINUE));
    for (QPoint p : {QPoint(60, 200), QPoint(300, 200)}) {
        clickAt(v, p);
        spin();
    }
    escape();
    spin();
    escape();
    spin();
    ASSERT_EQ(redPixels(shownView(v)), 0);
    for (int way = 0; way < 3; ++way) {
        clickAt(v, QPoint(180, 200));
        spin();
        pointAt(v, QPoint(180, 260));
        spin();
        ASSERT_GT(redPixels(shownView(v)), 0) << way;
        if (way == 1) {
            pointAt(v, QPoint(60, 200));
            spin();
        } else if (way == 2) {
            pressAt(v, QPoint(60, 200));
            for (QPoint p : {QPoint(90, 240), QPoint(100, 260)}) {
                pointAt(v, p);
                spin();
            }
            escape();
            spin();
            releaseAt(v, QPoint(100, 260));
            spin();
        }
        escape();
        spin();
        const QImage shown = shownView(v);
        if (way == 2) shown.save(tvtest::artifactPath(QStringLiteral("input_cmds_nodes_escaped.png")));
        EXPECT_EQ(redPixels(shown), 0) << way;
    }
    // A click on empty paper starts a fence: its band follows the pointer; Escape ends the
    // selection command and the band goes with it.
    clickAt(v, QPoint(300, 100));
    spin();
    for (QPoint p : {QPoint(330, 130), QPoint(360, 160)}) {
        pointAt(v, p);
        spin();
    }
    ASSERT_GT(redPixels(shownView(v)), 0);
    escape();
    spin();
    const QImage shown = shownView(v);
    shown.save(tvtest::artifactPath(QStringLiteral("input_cmds_fence_escaped.png")));
    EXPECT_EQ(redPixels(shown), 0);
}

// The relative origin's plus mark stays on the screen when the current point, clicked next to
// it, moves on: the square around the old point shows what a fresh paint of the view shows
// (no entity is drawn there to repaint it).
TEST_F(InputTest, RelativeOriginMarkStaysWhenTheCurrentPointMoves) {
    CZilDoc* doc = activeDoc();
    CZilView* v = activeView();
    ASSERT_NE(v, nullptr);
    tagDVT2D rel{0.0, 0.0};
    doc->ckGetDBase()->ckGetOrgVtRel(rel);
    CPoint d;
    v->theKDC().kMMtoIDC(rel, d);
    const QPoint first(d.x + 3, d.y + 2);
    ASSERT_TRUE(QRect(QPoint(0, 0), v->size()).adjusted(20, 20, -180, -20).contains(first));
    // The first point of a line next to the mark, given up; a new first point further on.
    ASSERT_TRUE(clickMenu(ID_LINE_CONTINUE));
    clickAt(v, first);
    spin();
    escape();
    clickAt(v, first + QPoint(150, 60));
    spin();
    escape();
    escape();
    pointAt(v, first + QPoint(100, -60));
    spin();
    const QRect square(first - QPoint(12, 12), QSize(24, 24));
    const QImage shown = shownView(v);
    shown.save(tvtest::artifactPath(QStringLiteral("input_cmds_relative_origin.png")));
    EXPECT_EQ(differingPixels(shown.copy(square), v->grab().toImage().copy(square)), 0);
}

// Every shown button of the command input bars, with its check state.
std::vector<std::pair<CorButton*, int>> barButtons(QWidget* frame) {
    std::vector<std::pair<CorButton*, int>> out;
    for (QWidget* w : frame->findChildren<QWidget*>())
        if (auto* bar = dynamic_cast<CorRubberBar*>(w); bar && bar->isVisible())
            for (QWidget* c : bar->findChildren<QWidget*>())
                if (auto* b = dynamic_cast<CorButton*>(c); b && b->isVisible())
                    out.emplace_back(b, int(tvui::SendMessage(b, BM_GETCHECK, 0, 0)));
    return out;
}

// One click on the free curve's finish button makes the curve and ticks no box of the bar.
TEST_F(InputTest, FreeCurveFinishClickTicksNoBox) {
    ASSERT_TRUE(clickMenu(1171));
    CZilDoc* doc = activeDoc();
    CZilView* v = activeView();
    ASSERT_NE(v, nullptr);
    CZlEntGrp* grp = doc->thisEntGrp();
    ASSERT_NE(grp, nullptr);
    const int before = grp->ckGetEntCn();
    for (QPoint p : {QPoint(80, 80), QPoint(160, 120), QPoint(240, 90)}) {
        clickAt(v, p);
        spin();
    }
    CorButton* finish = nullptr;
    std::vector<int> checks;
    for (auto [b, check] : barButtons(frame())) {
        if (tvui::GetDlgCtrlID(b) == 7) finish = b;
        checks.push_back(check);
    }
    ASSERT_NE(finish, nullptr);
    clickAt(finish, finish->rect().center());
    spin(100);
    EXPECT_EQ(grp->ckGetEntCn(), before + 1);
    std::vector<int> now;
    for (auto [b, check] : barButtons(frame())) now.push_back(check);
    EXPECT_EQ(now, checks);
}

} // namespace

