// Commands as a draftsman meets them on the real main window, driven by clicks and keys: the
// prompts of their first steps and the status bar's room for them, the option bar's boxes
// taking what was typed, a new text shown at once, Ctrl+A in a bar box, the operation menus a
// right click brings, the attribute map of the line commands, the status-bar entry's empty Y
// field, the bars' buttons, and what closing drawings leaves.

#include "input_support.h"

#include "cmd/app/app.h"
#include "cmd/app/cmd_ids.h"
#include "cmd/app/doc.h"
#include "cmd/app/menu_keys.h"
#include "cmd/app/menu_keys_res.h"
#include "cmd/app/status_bar.h"
#include "cmd/ops/bars/rbar_item_def.h"
#include "cmd/ops/bars/rubber_bar.h"
#include "cmd/ops/core/op_select.h"
#include "cmd/ops/core/operate.h"
#include "cmd/ops/edit/op_add_file.h"
#include "db/core/ent_attr_map.h"
#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/core/line.h"
#include "db/geom/mvar.h"
#include "db/text/atext.h"
#include "platform/msgbox.h"
#include "ui/frame/menu_manager.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/or_edit.h"
#include "ui/settings/profile_menu_key.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QScreen>

#include <functional>
#include <map>
#include <set>

namespace {

using tvtest::InputTest;

// The shown control of the command input bar with this item id, or null.
QWidget* barControl(QWidget* frame, int id) {
    for (auto* bar : frame->findChildren<CorRubberBar*>()) {
        if (!bar->isVisible()) continue;
        for (QWidget* w : bar->findChildren<QWidget*>())
            if (w->isVisible() && (tvui::GetDlgCtrlID(w) & int(RBC_MASK)) == id) return w;
    }
    return nullptr;
}

// The edit part of a bar box (a combo's line edit, or the edit itself).
QLineEdit* editOf(QWidget* control) {
    if (auto* combo = qobject_cast<QComboBox*>(control)) return combo->lineEdit();
    return qobject_cast<QLineEdit*>(control);
}

QString statusMessage(QWidget* frame) {
    auto* status = dynamic_cast<CorStatusBar*>(static_cast<CMainFrame*>(frame)->GetStatusBar());
    return status ? status->GetPaneText(CorStatusBar::kPaneMsg) : QString();
}

// The radius and diameter dimension commands prompt for their circle at once.
TEST_F(InputTest, DimensionCommandsPromptAtTheirFirstStep) {
    struct Case {
        UINT id;
        const char16_t* prompt;
    } cases[] = {{1251, u"円/円弧を指定して下さい"}, {1254, u"円/円弧/穴記号を指定して下さい"}};
    for (const Case& c : cases) {
        ASSERT_TRUE(clickMenu(c.id)) << c.id;
        movePointer();
        EXPECT_TRUE(statusMessage(frame()).contains(QString::fromUtf16(c.prompt)))
            << c.id << ": " << statusMessage(frame()).toStdString();
        escape();
    }
}

} // namespace

namespace {

using tvtest::InputTest;

void settle(int ms) {
    const QDeadlineTimer d(ms);
    while (!d.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Types the text key by key where the keyboard focus is, as a keyboard does.
void typeAtFocus(const QString& text) {
    for (QChar c : text) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, c.toLatin1());
        settle(10);
    }
}

void keyAtFocus(Qt::Key k) {
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClick(focus, k);
    settle(20);
}

#ifdef TVAN_SAMPLE_DRAWING
// The scale and angle boxes of drawing placement take the whole typed value when Enter is
// pressed or the box is left: typing "90" stays in the angle box, "0.5" warns of nothing.
TEST_F(InputTest, PlacementBoxesTakeTheWholeTypedValue) {
    QTemporaryDir dir;
    // The sample drawing, as a drawing and as a symbol file.
    for (const char* name : {"placed.tvg", "placed.syd"})
        ASSERT_TRUE(QFile::copy(QStringLiteral(TVAN_SAMPLE_DRAWING), dir.filePath(QString::fromLatin1(name))));
    std::vector<QString> boxes;
    const plat::MessageBoxHandler previous = plat::setMessageBoxHandler([&](const plat::MessageBoxRequest& r) {
        boxes.push_back(r.text);
        return IDOK;
    });
    struct Restore {
        plat::MessageBoxHandler h;
        ~Restore() { plat::setMessageBoxHandler(h); }
    } restore{previous};

    for (UINT id : {1001u, 1181u}) {
        SCOPED_TRACE(id);
        boxes.clear();
        fileAnswer = plat::FileChooseAnswer{{dir.filePath(id == 1001 ? QStringLiteral("placed.tvg") : QStringLiteral("placed.syd"))}, 0};
        ASSERT_TRUE(clickMenu(id));
        spin(50);
        auto* op = dynamic_cast<CKOpAddFile*>(activeDoc()->ckGetOperate());
        ASSERT_NE(op, nullptr);
        QWidget* scale = barControl(frame(), 140);
        QWidget* angle = barControl(frame(), 174);
        ASSERT_NE(scale, nullptr);
        if (id == 1001) {
            ASSERT_NE(angle, nullptr);
            // The angle: "90" stays in its box; Enter takes it and moves on to the scale.
            QLineEdit* edit = editOf(angle);
            ASSERT_NE(edit, nullptr);
            QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(4, edit->height() / 2));
            edit->selectAll();
            spin();
            typeAtFocus(QStringLiteral("90"));
            EXPECT_TRUE(angle->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == angle);
            EXPECT_EQ(edit->text(), QStringLiteral("90"));
            EXPECT_DOUBLE_EQ(op->m_dAngle, 0.0) << "taken before Enter";
            keyAtFocus(Qt::Key_Return);
            spin();
            EXPECT_DOUBLE_EQ(op->m_dAngle, 90.0);
        }
        // The scale: "0.5" typed, then the box left.
        QLineEdit* edit = editOf(scale);
        ASSERT_NE(edit, nullptr);
        QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(4, edit->height() / 2));
        edit->selectAll();
        spin();
        typeAtFocus(QStringLiteral("0.5"));
        EXPECT_EQ(edit->text(), QStringLiteral("0.5"));
        EXPECT_TRUE(boxes.empty()) << boxes.front().toStdString();
        // Left with a click into the next box.
        QLineEdit* next = editOf(barControl(frame(), 174));
        ASSERT_NE(next, nullptr);
        QTest::mouseClick(next, Qt::LeftButton, {}, QPoint(4, next->height() / 2));
        spin();
        EXPECT_DOUBLE_EQ(op->m_dScale, 0.5);
        EXPECT_TRUE(boxes.empty());
        escape();
        escape();
    }
}
#endif

} // namespace

namespace {

using tvtest::InputTest;

// What the view shows on the screen (the window's backing store), not a fresh paint of it.
QImage shownOnScreen(QWidget* v) {
    const QPoint g = v->mapToGlobal(QPoint(0, 0));
    return QGuiApplication::primaryScreen()->grabWindow(0, g.x(), g.y(), v->width(), v->height()).toImage();
}

int differing(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return -1;
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) ++n;
    return n;
}

// The view rectangle holding the drawing points, widened by a margin.
QRect viewRect(CZilView* v, const tagDVT2D* pts, int n, int margin) {
    QRect r;
    for (int i = 0; i < n; ++i) {
        CPoint d;
        v->theKDC().kMMtoIDC(pts[i], d);
        r |= QRect(d.x, d.y, 1, 1);
    }
    return r.adjusted(-margin, -margin, margin, margin);
}

// A text placed with two clicks shows on the screen at once, while the command waits for the
// next one.
TEST_F(InputTest, NewTextShowsWhileTheCommandWaits) {
    CZilDoc* doc = activeDoc();
    CZilView* v = activeView();
    ASSERT_NE(v, nullptr);
    // Near enough to read the text.
    for (int i = 0; i < 4; ++i) key(Qt::Key_PageUp);
    ASSERT_TRUE(clickMenu(1231));
    clickAt(v, QPoint(120, 150));
    spin();
    ASSERT_TRUE(v->ckIsTextEditOpen());
    // Capitals need Shift: the X server types lower case letters.
    if (realInput().ok())
        for (char c : {'a', 'b', 'c'}) {
            realInput().key(static_cast<unsigned char>(c));
            spin(10);
        }
    else
        typeAtFocus(QStringLiteral("ABC"));
    clickAt(v, QPoint(300, 250));
    spin(50);
    CZlEntGrp* g = doc->thisEntGrp();
    ASSERT_EQ(g->ckGetEntCn(), 1);
    auto* text = dynamic_cast<CZlAText*>(g->ckGetEntAt(0));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(doc->ckGetOperate()->ckGetCmdID(), 1231);
    // The closed edit box gave the keyboard back to the command input bar.
    QWidget* focus = QApplication::focusWidget();
    bool inBar = false;
    for (QWidget* w = focus; w && !inBar; w = w->parentWidget()) inBar = dynamic_cast<CorRubberBar*>(w) != nullptr;
    EXPECT_TRUE(inBar) << (focus ? focus->metaObject()->className() : "no focus");
    pointAt(v, QPoint(400, 100));
    spin(50);
    const QRect box = viewRect(v, text->m_vtBox, 4, 3);
    const QImage shown = shownOnScreen(v);
    shown.save(tvtest::artifactPath(QStringLiteral("input_ops_new_text.png")));
    const QImage fresh = v->grab().toImage();
    EXPECT_EQ(differing(shown.copy(box), fresh.copy(box)), 0);
    // The fresh paint holds the text: the box is not all background.
    const QRgb paper = fresh.pixel(2, 2);
    int inked = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            if (fresh.valid(x, y) && fresh.pixel(x, y) != paper) ++inked;
    EXPECT_GT(inked, 10);
    escape();
}

// Ctrl+A in the calculator's formula box selects the box's text: the drawing's entities stay
// unselected and the calculator goes on; later keys still go to the box.
TEST_F(InputTest, CtrlAInTheCalculatorSelectsTheFormula) {
    CZilDoc* doc = activeDoc();
    CZilView* v = activeView();
    ASSERT_NE(v, nullptr);
    ASSERT_TRUE(clickMenu(ID_LINE_CONTINUE));
    for (QPoint p : {QPoint(60, 200), QPoint(300, 200)}) {
        clickAt(v, p);
        spin();
    }
    escape();
    escape();
    CZlEntGrp* g = doc->thisEntGrp();
    ASSERT_EQ(g->ckGetEntCn(), 1);
    ASSERT_TRUE(clickMenu(1561));
    CKOperate* calc = doc->ckGetOperate();
    ASSERT_EQ(calc->ckGetCmdID(), 1561);
    QLineEdit* formula = editOf(barControl(frame(), 31));
    ASSERT_NE(formula, nullptr);
    // Digits only: the keys come from the X server on xcb.
    const auto type = [&](const char* digits) {
        for (const char* c = digits; *c; ++c) {
            if (realInput().ok()) realInput().key(static_cast<unsigned char>(*c));
            else QTest::keyClick(QApplication::focusWidget(), *c);
            spin(10);
        }
    };
    const auto ctrlA = [&] {
        if (realInput().ok()) realInput().ctrlKey('a');
        else QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        spin(50);
    };
    // As the calculator leaves it (the box holds the focus the bar gave it), then clicked
    // into and typed into.
    for (bool clicked : {false, true}) {
        SCOPED_TRACE(clicked);
        if (clicked) QTest::mouseClick(formula, Qt::LeftButton, {}, QPoint(4, formula->height() / 2));
        spin(50);
        ASSERT_EQ(QApplication::focusWidget(), formula);
        if (clicked) type("12");
        ctrlA();
        EXPECT_EQ(g->ckGetSelCn(), 0);
        ASSERT_EQ(doc->ckGetOperate(), calc);
        EXPECT_EQ(QApplication::focusWidget(), formula);
        EXPECT_EQ(formula->selectedText(), formula->text());
        type("4");
        EXPECT_EQ(formula->text(), QStringLiteral("4"));
    }
    escape();
}

} // namespace

namespace {

using tvtest::InputTest;

// The command ids of a menu's items, separators as 0.
std::vector<int> itemIds(QMenu* menu) {
    std::vector<int> ids;
    for (QAction* a : menu->actions()) ids.push_back(a->isSeparator() ? 0 : tvui::GetDlgCtrlID(a));
    return ids;
}

// A right click in a command shows the command's own menu in place of the "同グループ" item of the
// person's menu: construction lines, dimensions, copying, paint and hatching, zooming, blocks.
TEST_F(InputTest, RightClickShowsTheCommandsMenu) {
    CZilView* v = activeView();
    ASSERT_NE(v, nullptr);
    // The person's first menu holds the item.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("menuk.ini"));
    CkProfileMenuKey* settings = m_app->ckGetMenuKeyProfile();
    settings->SetMenu(503, QStringLiteral("作図"), RGB(255, 0, 0), {1401, ID_OTHR_SAMEGRP, 1403});
    ASSERT_EQ(settings->Write(file), 1);
    ASSERT_EQ(frame()->ckGetMenuKeys()->ckGetMenuManager().RestoreMenu(file), 1);

    struct Case {
        UINT command;
        std::vector<int> first; // the first items of the command's menu
    } cases[] = {
        {1071, {1071, 1072, 1073, 1074, 0, 1075}},
        {1241, {1241, 0, 1245, 1246, 1247, 1248, 0, 1251}},
        {1282, {}},
        {1281, {}},
        {1405, {2035, 1401, 1403}},
        {1024, {1024, 1025, 1046, 1028}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        if (c.command == 1024) {
            // The block command starts from a selection: the sample drawing, all selected.
            ASSERT_NE(openSample(), nullptr);
            v = activeView();
            ASSERT_NE(v, nullptr);
            ASSERT_TRUE(clickMenu(1027));
            spin();
        }
        ASSERT_TRUE(clickMenu(c.command));
        ASSERT_EQ(UINT(activeDoc()->ckGetOperate()->ckGetCmdID()), c.command);
        std::vector<int> shown;
        QString title;
        const plat::PopupMenuHandler previous = plat::setPopupMenuHandler([&](const plat::PopupMenuRequest& r) {
            if (auto* menu = qobject_cast<QMenu*>(r.menu))
                for (QAction* a : menu->actions())
                    if (a->menu()) {
                        title = a->text();
                        shown = itemIds(a->menu());
                        break;
                    }
            return 0u;
        });
        QTest::mouseClick(v, Qt::RightButton, Qt::ControlModifier, QPoint(200, 200));
        spin();
        plat::setPopupMenuHandler(previous);
        ASSERT_FALSE(shown.empty()) << "no command menu in the right-click menu";
        if (c.command == 1281 || c.command == 1282) {
            EXPECT_EQ(title, QStringLiteral("注記(&A)"));
            EXPECT_NE(std::find(shown.begin(), shown.end(), 1231), shown.end());
            EXPECT_NE(std::find(shown.begin(), shown.end(), int(c.command)), shown.end());
        } else {
            ASSERT_GE(shown.size(), c.first.size());
            EXPECT_EQ(std::vector<int>(shown.begin(), shown.begin() + std::ptrdiff_t(c.first.size())), c.first);
        }
        escape();
        escape();
    }
    // The menus of the move, copy and symbol commands, the print commands and the paint and
    // hatch end menus load with their first items.
    const std::pair<UINT, int> loaded[] = {{465, 1201}, {470, 57606}, {471, 1051}, {472, 1031}, {506, 1920}, {507, 1921}};
    for (const auto& [id, first] : loaded) {
        std::unique_ptr<QMenu> menu(ckLoadMenu(id, FALSE));
        ASSERT_NE(menu, nullptr) << id;
        ASSERT_FALSE(menu->actions().isEmpty()) << id;
        QMenu* sub = menu->actions().front()->menu();
        ASSERT_TRUE(sub && !sub->actions().isEmpty()) << id;
        EXPECT_EQ(tvui::GetDlgCtrlID(sub->actions().front()), first) << id;
    }
    // The deform commands' menu (its submenus read 0), the block menu, and the end menus of
    // the projection command's two modes and of the fence selection hold their items.
    const std::pair<UINT, std::vector<int>> whole[] = {
        {476, {1301, 0, 1311, 0, 0, 0, 1316}},
        {482, {1024, 1025, 1046, 1028}},
        {405, {1909, 1996}},
        {423, {1993, 1909}},
        {422, {1970}},
    };
    for (const auto& [id, items] : whole) {
        std::unique_ptr<QMenu> menu(ckLoadMenu(id, FALSE));
        ASSERT_NE(menu, nullptr) << id;
        ASSERT_EQ(menu->actions().size(), 1) << id;
        QMenu* sub = menu->actions().front()->menu();
        ASSERT_NE(sub, nullptr) << id;
        EXPECT_EQ(itemIds(sub), items) << id;
        // The end command reads as each mode names it.
        if (id == 405) EXPECT_EQ(sub->actions().front()->text(), QStringLiteral("終了/投影図(&E)"));
        if (id == 423) EXPECT_EQ(sub->actions().back()->text(), QStringLiteral("終了(&E)"));
        if (id == 476) {
            EXPECT_EQ(menu->actions().front()->text(), QStringLiteral("変形(&M)"));
            QMenu* ends = sub->actions().at(1)->menu();
            ASSERT_NE(ends, nullptr);
            EXPECT_EQ(itemIds(ends), (std::vector<int>{1302, 1304, 1305, 1306, 1307}));
        }
    }
}

} // namespace

namespace {

using tvtest::InputTest;

// The line and construction-line commands start with the attribute controls' shared check map
// of general entities, whatever an earlier selection left in it.
TEST_F(InputTest, LineCommandsResetTheSharedAttributeMap) {
    _CZlEntAttrMAP fresh;
    fresh.ckInit(0);
    for (UINT id : {UINT(ID_LINE_CONTINUE), 1071u}) {
        SCOPED_TRACE(id);
        _CZlEntAttrMAP& shared = CKOpSelect::ckSharedAttrMap();
        for (BYTE& b : shared.m_by) b = ZLMAP_VARIES | ZLMAP_NA;
        ASSERT_TRUE(clickMenu(id));
        ASSERT_EQ(UINT(activeDoc()->ckGetOperate()->ckGetCmdID()), id);
        EXPECT_TRUE(std::equal(std::begin(shared.m_by), std::end(shared.m_by), std::begin(fresh.m_by)));
        escape();
        escape();
    }
}

} // namespace

namespace {

using tvtest::InputTest;

// A point typed into the status bar's entry with its Y field left empty keeps the Y of the
// current coordinate (the last point), wherever the pointer is.
TEST_F(InputTest, EmptyYFieldKeepsTheCurrentCoordinate) {
    auto* bar = dynamic_cast<CorStatusBar*>(frame()->statusBar());
    ASSERT_NE(bar, nullptr);
    auto* e = dynamic_cast<CorEditXY*>(bar->ckGetItem(CorStatusBar::kIdEditXY));
    ASSERT_NE(e, nullptr);
    CZilView* v = activeView();
    ASSERT_NE(v, nullptr);
    ASSERT_TRUE(clickMenu(ID_LINE_CONTINUE));
    const auto typePoint = [&](const QString& x, const QString& y) {
        QTest::mouseClick(e->GetEditX(), Qt::LeftButton, {}, e->GetEditX()->rect().center());
        spin();
        QTest::keyClicks(QApplication::focusWidget(), x);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Comma);
        spin();
        QTest::keyClicks(QApplication::focusWidget(), y);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        spin();
    };
    // The first point: its Y is the current coordinate's before any point was given.
    tagDVT2D current{0.0, 0.0};
    activeDoc()->ckGetVtCurr(current);
    for (QPoint p : {QPoint(300, 60), QPoint(320, 80)}) {
        pointAt(v, p);
        spin(20);
    }
    typePoint(QStringLiteral("100"), QString());
    escape();
    ASSERT_TRUE(clickMenu(ID_LINE_CONTINUE));
    ASSERT_EQ(activeDoc()->thisEntGrp()->ckGetEntCn(), 0);
    tagDVT2D first{0.0, 0.0};
    activeDoc()->ckGetVtCurr(first);
    EXPECT_NEAR(first.x, 100.0, 1e-9);
    EXPECT_NEAR(first.y, current.y, 1e-9);
    typePoint(QStringLiteral("100"), QStringLiteral("50"));
    // The pointer goes over the drawing far from the point.
    for (QPoint p : {QPoint(300, 60), QPoint(320, 80)}) {
        pointAt(v, p);
        spin(20);
    }
    typePoint(QStringLiteral("130"), QString());
    // Enter in the X field alone: the same.
    for (QPoint p : {QPoint(200, 260), QPoint(220, 280)}) {
        pointAt(v, p);
        spin(20);
    }
    QTest::mouseClick(e->GetEditX(), Qt::LeftButton, {}, e->GetEditX()->rect().center());
    spin();
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("160"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    spin();
    if (QApplication::focusWidget() == e->GetEditY()) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        spin();
    }
    CZlEntGrp* g = activeDoc()->thisEntGrp();
    ASSERT_EQ(g->ckGetEntCn(), 2);
    const auto* next = dynamic_cast<const CZlLine*>(g->ckGetEntAt(1));
    ASSERT_NE(next, nullptr);
    EXPECT_NEAR(next->ve().x, 160.0, 1e-9);
    EXPECT_NEAR(next->ve().y, 50.0, 1e-9);
    const auto* line = dynamic_cast<const CZlLine*>(g->ckGetEntAt(0));
    ASSERT_NE(line, nullptr);
    EXPECT_NEAR(line->vs().x, 100.0, 1e-9);
    EXPECT_NEAR(line->vs().y, 50.0, 1e-9);
    EXPECT_NEAR(line->ve().x, 130.0, 1e-9);
    EXPECT_NEAR(line->ve().y, 50.0, 1e-9);
    escape();
}

} // namespace

namespace {

using tvtest::InputTest;

// Pixels of a control's picture that differ from its commonest colour, inside a 2-pixel border.
int inkOf(QWidget* w) {
    const QImage img = w->grab().toImage();
    std::map<QRgb, int> counts;
    for (int y = 2; y < img.height() - 2; ++y)
        for (int x = 2; x < img.width() - 2; ++x) ++counts[img.pixel(x, y)];
    int most = 0, total = 0;
    for (const auto& [c, n] : counts) {
        most = std::max(most, n);
        total += n;
    }
    return total - most;
}

// Every control the option bars of the menus' commands show has something to show: a text, a
// picture or a list; an edit box may be empty.
TEST_F(InputTest, OptionBarsShowNoBlankControls) {
    // The point-mode commands among them leave their mode behind for the later tests of the
    // process: the mode it had comes back at the end.
    struct KeepPointMode {
        int saved = _CKMVar::sm_iPmode;
        ~KeepPointMode() { _CKMVar::sm_iPmode = saved; }
    } keepPointMode;
    std::vector<UINT> ids;
    const std::function<void(QMenu*)> walk = [&](QMenu* menu) {
        for (QAction* a : menu->actions()) {
            if (a->menu()) walk(a->menu());
            else if (const int id = tvui::GetDlgCtrlID(a); id >= 1000 && id < 1700) ids.push_back(UINT(id));
        }
    };
    for (QAction* top : frame()->menuBar()->actions())
        if (top->menu()) walk(top->menu());
    std::set<QString> blank;
    int bars = 0;
    for (UINT id : ids) {
        CZilDoc* doc = activeDoc();
        ASSERT_NE(doc, nullptr);
        tvui::SendMessage(frame(), WM_COMMAND, id, 0);
        spin(30);
        doc = activeDoc();
        CKOperate* op = doc ? doc->ckGetOperate() : nullptr;
        if (!op || UINT(op->ckGetCmdID()) != id) {
            while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
            continue;
        }
        for (auto* bar : frame()->findChildren<CorRubberBar*>()) {
            if (!bar->isVisible()) continue;
            ++bars;
            if (id == 1231) tvtest::keepPicture(bar, QStringLiteral("input_ops_text_bar.png"));
            for (QWidget* w : bar->findChildren<QWidget*>()) {
                if (!w->isVisible() || w->parentWidget() != bar || w->width() < 6) continue;
                if (qobject_cast<QLineEdit*>(w)) continue;
                if (auto* c = qobject_cast<QComboBox*>(w); c && c->isEditable()) continue;
                if (dynamic_cast<CorEditXY*>(w)) continue;
                if (inkOf(w) < 3)
                    blank.insert(QStringLiteral("%1: control %2 (%3)")
                                     .arg(id)
                                     .arg(tvui::GetDlgCtrlID(w) & int(RBC_MASK))
                                     .arg(QString::fromLatin1(w->metaObject()->className())));
            }
        }
        escape();
        escape();
        while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    }
    EXPECT_GT(bars, 30);
    for (const QString& b : blank) ADD_FAILURE() << b.toStdString();
}

} // namespace

namespace {

using tvtest::InputTest;

// Once every drawing is closed the status bar shows no command's prompt.
TEST_F(InputTest, NoPromptStaysWhenEveryDrawingIsClosed) {
    ASSERT_TRUE(clickMenu(ID_LINE_CONTINUE));
    movePointer();
    const QString prompt = statusMessage(frame());
    ASSERT_FALSE(prompt.isEmpty());
    ASSERT_TRUE(clickMenu(2006));
    spin(100);
    ASSERT_EQ(activeDoc(), nullptr);
    const QString shown = statusMessage(frame());
    EXPECT_NE(shown, prompt);
    EXPECT_FALSE(shown.contains(QStringLiteral("指定"))) << shown.toStdString();
}

// The command bar of the drawing left after a second one is closed is shown whole: not cut
// by the edge of its pane nor covered by another window.
TEST_F(InputTest, CommandBarIsWholeAfterClosingASecondDrawing) {
    ASSERT_TRUE(clickMenu(ID_LINE_CONTINUE));
    spin();
    ASSERT_TRUE(clickMenu(ID_FILE_NEW));
    spin(100);
    ASSERT_TRUE(clickMenu(ID_LINE_CONTINUE));
    key(Qt::Key_F4, Qt::ControlModifier);
    spin(100);
    ASSERT_NE(activeDoc(), nullptr);
    CorRubberBar* shown = nullptr;
    for (auto* bar : frame()->findChildren<CorRubberBar*>())
        if (bar->isVisible()) shown = bar;
    ASSERT_NE(shown, nullptr);
    QWidget* pane = shown->parentWidget();
    ASSERT_NE(pane, nullptr);
    EXPECT_TRUE(pane->rect().contains(shown->geometry())) << "bar " << shown->geometry().x() << ","
                                                          << shown->geometry().y() << " " << shown->width() << "x"
                                                          << shown->height() << " in " << pane->width() << "x"
                                                          << pane->height();
    // No sibling window lies over it.
    for (QWidget* sibling : pane->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (sibling != shown && sibling->isVisible())
            EXPECT_FALSE(sibling->geometry().intersects(shown->geometry())) << sibling->metaObject()->className();
    tvtest::keepPicture(frame(), QStringLiteral("input_ops_bar_after_close.png"));
}

} // namespace

namespace {

using tvtest::InputTest;

// In a window of 1000 pixels the prompt of a command is shown whole: the coordinate panes give
// up width before the message is cut.
TEST_F(InputTest, PromptIsShownWholeBesideTheCoordinateEntry) {
    auto* bar = dynamic_cast<CorStatusBar*>(frame()->statusBar());
    ASSERT_NE(bar, nullptr);
    for (UINT id : {UINT(ID_LINE_CONTINUE), 1102u}) {
        SCOPED_TRACE(id);
        ASSERT_TRUE(clickMenu(id));
        movePointer();
        spin();
        const QString text = statusMessage(frame());
        ASSERT_FALSE(text.trimmed().isEmpty());
        const CRect pane = bar->GetItemRect(CorStatusBar::kPaneMsg);
        EXPECT_GE(pane.Width(), bar->fontMetrics().horizontalAdvance(text)) << text.toStdString();
        // The entry stays.
        EXPECT_TRUE(bar->IsPaneShown(CorStatusBar::kPaneXYEdit));
        escape();
        escape();
    }
    tvtest::keepPicture(bar, QStringLiteral("input_ops_status_prompt.png"));
}

} // namespace
