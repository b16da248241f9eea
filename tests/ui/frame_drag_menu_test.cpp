// The drag menu hosted by a test frame: layout of rows and cells, placement on the screen,
// tables chosen by command and step, the option-value exchange over the bus, and the cells'
// actions reached through real mouse input routed by the host.

#include "tests/ui/frame_support.h"

#include "ui/frame/cmd_pack.h"
#include "db/geom/mvar.h"
#include "platform/msgbus.h"
#include "ui/frame/drag_menu.h"
#include "ui/frame/frame_msgs.h"
#include "ui/frame/menu_manager.h"
#include "ui/settings/profile_drag_menu.h"
#include "ui/settings/ui_gdi_set.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMdiArea>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>

#include <climits>
#include <map>
#include <set>
#include <tuple>
#include <vector>

using namespace tvtest;

namespace {

// A command entry carries the command's id in its kind field, as in dmEntry(0, u"線", kDmLine).
// These ids therefore serve both as entry kinds and as the numbers later expected in
// frame.commands.
constexpr UINT kDmLine = 1101, kDmCircle = 1102, kDmArc = 1103, kDmMove = 1031, kDmSelect = 1011, kDmDim = 1201,
               kDmNavi = 1401, kDmCopy = 1032;
constexpr int kDmTopArm = CkProfileDragMenu::kArmTop;

// The name table given to DragMenuInit. Arm slot cells have no text of their own and take it from
// here: a slot holding kDmArc comes out as 弧. An id that is not listed, such as 4242, gives an
// empty name.
const CqnMenuCmdInfo kDmNames[] = {{kDmSelect, u"選択"}, {kDmMove, u"移動"}, {kDmCopy, u"複写"},
                                   {kDmLine, u"線"},     {kDmCircle, u"円"}, {kDmArc, u"弧"},
                                   {kDmDim, u"寸法"},    {kDmNavi, u"全体表示"}};

// Column 0 begins a new row, and higher columns continue the current one: columns 0, 0, 1, 0, 1, 2
// make rows of one, two and three cells. The meaning of value and data depends on the kind.
CqnDragMenuItemInfo dmEntry(int column, const char16_t* text, int kind, int value = 0, intptr_t data = 0) {
    return {column, text, kind, value, data};
}
// Column -1 ends a table. The tables are passed as bare pointers without a length, so each one
// needs this entry last.
CqnDragMenuItemInfo dmEnd() { return {-1, nullptr, 0, 0, 0}; }
// Arrays and submenu tables travel inside an entry as integers, so the arrays must outlive the
// menu's use of them. The menu also writes such integers back into a table, and the tests compare
// them through the same conversion.
template <class T> intptr_t dmData(T* p) { return reinterpret_cast<intptr_t>(p); }

// One exchange the host answered: kind, argument, command and (for kind 7) the value set.
struct DmExchange {
    int kind, argument;
    int command;
    double value;
    // Memberwise comparison, with the doubles compared exactly. That works here because the
    // expected values are small whole numbers that a double holds without rounding.
    bool operator==(const DmExchange&) const = default;
};

// A main frame hosting the drag menu: its drawing area routes the mouse to the menu (a right
// drag of a few pixels shows it), commands are recorded, the option exchange and the repaint
// request are answered over the bus.
class DragHostFrame : public FakeFrame {
public:
    // Commands are recorded in the order they arrive and reported as handled; nothing is executed,
    // so a test sees just what the menu sent.
    BOOL OnCommand(UINT id, UINT, QWidget*) override {
        commands.push_back(id);
        return TRUE;
    }
    // The drawing area's mouse events (a filter of its own: the frame base filters the
    // application's events already).
    void route(QEvent* event) {
        // The filter sees whatever the drawing area receives, paint and resize events included, so
        // anything that is not a mouse event is dropped here. The menu works in screen
        // coordinates, hence the global position below.
        auto* mouse = dynamic_cast<QMouseEvent*>(event);
        if (!mouse || !menu) return;
        const QPoint global = mouse->globalPosition().toPoint();
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            // The press alone shows nothing; it only fixes the point from which the length of the
            // drag is measured.
            if (mouse->button() == Qt::RightButton) pressAt = global;
            break;
        case QEvent::MouseMove:
            // The menu appears once the pointer is more than 4 pixels (horizontal plus vertical)
            // from the press. The drag in showMenu moves 8 pixels to the right, so 8 > 4 holds on
            // its first move. Testing IsShown keeps the following moves of the same drag from
            // showing the menu again.
            if ((mouse->buttons() & Qt::RightButton) && !menu->IsShown() &&
                (global - pressAt).manhattanLength() > 4)
                menu->DragMenuShow(showKey, global, showCommand, showStep, showSubState);
            // Sent on the move that shows the menu too, so a cell that opens under the pointer can
            // be hovered at once.
            menu->MouseMove(global);
            break;
        case QEvent::MouseButtonRelease:
            // Releasing the right button ends a drag, possibly on a cell; releasing the left one
            // is passed on separately for the time after the drag.
            if (mouse->button() == Qt::RightButton) menu->MouseRButtonUp(global);
            if (mouse->button() == Qt::LeftButton) menu->MouseLButtonUp(global);
            break;
        default:
            break;
        }
    }
    class Router : public QObject {
    public:
        explicit Router(DragHostFrame* host) : m_host(host) {}
        // Returning false lets the drawing area handle the event as well, so routing only listens
        // and swallows nothing.
        bool eventFilter(QObject*, QEvent* event) override {
            m_host->route(event);
            return false;
        }

    private:
        DragHostFrame* m_host;
    };
    // Plays the application's side of the bus. A repaint request is stored, an option exchange is
    // answered by changing the pack in place, and the result tells whether the message was
    // answered: 1 for yes, 0 for anything unknown.
    LRESULT OnBus(const plat::BusMessage& m) {
        if (auto* redraw = zilmsg::payload<zilmsg::MenuReDraw>(m)) {
            redraws.push_back(CRect(redraw->area.left, redraw->area.top, redraw->area.right, redraw->area.bottom));
            return 1;
        }
        auto* op = zilmsg::payload<zilmsg::OpParam>(m);
        if (!op || !op->pack) return 0;
        CKCmdPack& pack = *op->pack;
        // The id is copied before the switch because kind 0 overwrites the whole block it is read
        // from. The message code must name the same command as the block, which is checked on
        // every exchange.
        const int id = pack.m_pValues->m_nCmdID;
        EXPECT_EQ(op->code, id);
        switch (pack.m_nMode) {
        // Kind 0 reads a command's block. A command without stored values gets a default block
        // from the map, and the copy replaces the id in the caller's block, so the id is put back
        // afterwards.
        case 0:
            *pack.m_pValues = values[id];
            pack.m_pValues->m_nCmdID = id;
            break;
        // Kind 7 stores the whole block and notes the value at the given index. For an index
        // without a slot the noted value is 0, as the exchange with option 30 in
        // OptionValuesThroughTheBus shows.
        case 7:
            values[id] = *pack.m_pValues;
            exchanges.push_back({7, pack.m_nIndex, id, pack.m_pValues->ckGetValue(pack.m_nIndex)});
            break;
        // Kind 5 asks whether a command is available. The answer goes back in the index field, 1
        // for yes and 0 for no, and the question is not recorded.
        case 5:
            pack.m_nIndex = disabled.count(UINT(id)) ? 0 : 1;
            break;
        // The index brings the question in and takes the answer out, so it has to be recorded
        // before it is overwritten. These two kinds are availability questions about an option or
        // dialog number.
        case 4:
        case 6:
            exchanges.push_back({pack.m_nMode, pack.m_nIndex, id, 0});
            pack.m_nIndex = optionOff.count(pack.m_nIndex) ? 0 : 1;
            break;
        // The remaining kinds are requests to act, such as 2 for a dialog and 3 for a dimension
        // subcommand in the submenu test. They are recorded with value 0 because they carry no
        // option value.
        default:
            exchanges.push_back({pack.m_nMode, pack.m_nIndex, id, 0});
            break;
        }
        return 1;
    }
    // Values of a command's block.
    void setValues(UINT id, std::vector<double> v) {
        // The block is reset first, so options from an earlier call do not survive. The position
        // in the list is the option number: {4.0, 2.9} makes option 0 equal to 4.0 and option 1
        // equal to 2.9.
        CKCmdPrmValue& block = values[int(id)];
        block = CKCmdPrmValue();
        for (size_t i = 0; i < v.size(); ++i) block.ckSetValue(int(i), v[i]);
    }
    // Leaves out the availability questions, kinds 4 and 6, so that a test can compare what the
    // menu did without depending on how often it asked.
    std::vector<DmExchange> actions() const {
        std::vector<DmExchange> out;
        for (const DmExchange& e : exchanges)
            if (e.kind != 4 && e.kind != 6) out.push_back(e);
        return out;
    }

    // Not owned. It is null until SetUp points it at the fixture's menu, and route ignores the
    // mouse while it is null. A test that swaps in a menu of its own must put the old pointer back
    // before that menu is destroyed.
    CqnDragMenu* menu = nullptr;
    Router router{this};
    // Arguments for the next showing by drag. They are read at the move that shows the menu, not
    // at the press, and must be set before that move.
    int showKey = -1;
    UINT showCommand = 0;
    int showStep = 0, showSubState = 0;
    QPoint pressAt;
    std::vector<UINT> commands;
    std::vector<CRect> redraws;
    std::map<int, CKCmdPrmValue> values;
    std::set<UINT> disabled;
    // Holds the index as it arrives with kinds 4 and 6, whatever the command. The dimension
    // dialogs arrive with 10 added, so dialog 2 is switched off by inserting 12.
    std::set<int> optionOff;
    std::vector<DmExchange> exchanges;
};

class DragMenuTest : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        CqnUiGdiSet* set = _GetUiGdiSet();
        // The font in use is moved out before setFontPixels replaces it, and TearDown moves it
        // back. The drawing settings are shared by the process, so a changed font would otherwise
        // reach later tests.
        m_savedFont = std::move(set->m_fontDragMenu);
        // Twelve pixels is the default for these tests and gives rows of 18 pixels and gaps of 3.
        setFontPixels(12);
        frame.LoadFrame();
        frame.resize(800, 560);
        frame.move(0, 0);
        frame.show();
        tvui::setMainWindow(&frame);
        // The handler installed before is kept for TearDown. The new one captures the fixture, so
        // it has to be taken off the bus before the fixture is destroyed.
        m_previousBus = plat::setMainFrameHandler([this](const plat::BusMessage& m) { return frame.OnBus(m); });
        // Without tracking, Qt delivers moves to a widget only while a button is held. The menu
        // must also follow the pointer after the drag has ended, to notice that it has left the
        // surroundings.
        area()->setMouseTracking(true);
        area()->installEventFilter(&frame.router);
        frame.menu = &menu;
        // Both switches are static, and the menu clears them while it shows. They are saved so
        // that neither the menu nor a test that sets them influences the next test.
        m_navi = _CKMVar::sm_bNavi;
        m_dragDraw = _CKMVar::sm_bDragDraw;
    }
    void TearDown() override {
        // The menu closes first, while its host, the filter and the bus handler are still in
        // place. Everything it depends on is removed after that.
        menu.DragMenuClose();
        area()->removeEventFilter(&frame.router);
        // Hiding the menu posts a repaint request that arrives later. One still waiting here would
        // be delivered to the previous handler after the next line, so it is removed before the
        // handlers change.
        plat::removePostedToMainFrame(zilmsg::MenuReDraw::kMessage);
        plat::setMainFrameHandler(std::move(m_previousBus));
        _GetUiGdiSet()->m_fontDragMenu = std::move(m_savedFont);
        _CKMVar::sm_bNavi = m_navi;
        _CKMVar::sm_bDragDraw = m_dragDraw;
        frame.hide();
        FrameTest::TearDown();
    }
    // Both the filter and the simulated mouse use the viewport of the MDI client, and the local
    // coordinates given to QTest refer to it.
    QWidget* area() const { return frame.MDIClient()->viewport(); }
    // Replaces the shared menu font. The tests that need another size call this before the menu is
    // measured, since row height, gap and width are derived from the font.
    static void setFontPixels(int px) {
        QFont f = QApplication::font();
        f.setPixelSize(px);
        _GetUiGdiSet()->m_fontDragMenu = std::make_unique<CFont>(f);
    }
    // The three ids after the common table tell the menu which commands are selection, dimension
    // and navigation. A failing ASSERT_TRUE returns from this helper only, so the calling test
    // goes on.
    void init(CqnDragMenuItemInfo* common = nullptr) {
        ASSERT_TRUE(menu.DragMenuInit(&frame, kDmNames, int(std::size(kDmNames)), common, kDmSelect, kDmDim, kDmNavi,
                                      &profile, nullptr));
    }
    // The centre of the drawing area, on the screen.
    QPoint middle() const { return area()->mapToGlobal(area()->rect().center()); }

    // Ends a right drag at a screen point.
    void finishDragAt(QPoint global) {
        // The move comes before the release so that the cell at the target is hovered as in a real
        // drag. QTest wants widget coordinates, and a point outside the drawing area simply maps
        // to values outside its rectangle.
        QTest::mouseMove(area(), area()->mapFromGlobal(global));
        QTest::mouseRelease(area(), Qt::RightButton, {}, area()->mapFromGlobal(global));
    }
    // Leaves the right button pressed: the menu is open and the drag still under way when this
    // returns. The test goes on with a release, or lets TearDown close the menu. The menu is
    // centred on the end of the move, 8 pixels right of middle().
    void showMenu(int key, UINT command = 0, int step = 0, int sub = 0) {
        const QPoint start = area()->mapFromGlobal(middle());
        frame.showKey = key;
        frame.showCommand = command;
        frame.showStep = step;
        frame.showSubState = sub;
        QTest::mousePress(area(), Qt::RightButton, {}, start);
        QTest::mouseMove(area(), start + QPoint(8, 0));
    }
    // Ends the drag on a cell.
    void endDragOn(CqnDragMenuItem* c) {
        // A missing cell fails here with a clear message instead of crashing in centre().
        ASSERT_NE(c, nullptr);
        finishDragAt(centre(c));
    }
    static QPoint centre(const QWidget* w) { return w->mapToGlobal(w->rect().center()); }
    // Finds the first cell with this exact text, or null. The list of cells changes with the table
    // shown, so the tests look a cell up again after a showing or a change to a submenu.
    CqnDragMenuItem* cell(const QString& text) const {
        for (CqnDragMenuItem* c : menu.Cells())
            if (c->m_text == text) return c;
        return nullptr;
    }
    // Cell rectangles relative to the cells' area.
    QRect place(const CqnDragMenuItem* c) const {
        // Takes off the origin of the cells' area, so the caption and the border drop out and the
        // first cell of the first row lies at (0, 0).
        return c->geometry().translated(-menu.Frame()->ClientOrigin());
    }
    std::vector<QString> texts() const {
        std::vector<QString> out;
        for (CqnDragMenuItem* c : menu.Cells()) out.push_back(c->m_text);
        return out;
    }
    // Clicks the cell widget itself, not the drawing area, so the event does not pass through
    // route. This is the way to act on a menu that stayed open after its drag.
    void click(CqnDragMenuItem* c) {
        ASSERT_NE(c, nullptr);
        QTest::mouseClick(c, Qt::LeftButton, {}, c->rect().center());
    }

    // Members are destroyed in reverse order, so the menu goes before the frame that hosts it, and
    // the application object goes last.
    FakeApp app;
    DragHostFrame frame;
    CqnDragMenu menu;
    CkProfileDragMenu profile;

private:
    std::unique_ptr<CFont> m_savedFont;
    plat::BusHandler m_previousBus;
    int m_navi = 0, m_dragDraw = 0;
};

// ------------------------------------------------------------------------------------ layout

TEST_F(DragMenuTest, RowsShareTheWidthEqually) {
    // The rows hold one, two and three cells, so the same width has to be divided in three
    // different ways.
    std::vector<CqnDragMenuItemInfo> t{dmEntry(0, u"線", kDmLine),   dmEntry(0, u"円", kDmCircle),
                                       dmEntry(1, u"弧", kDmArc),    dmEntry(0, u"移動", kDmMove),
                                       dmEntry(1, u"複写", kDmCopy), dmEntry(2, u"選択", kDmSelect),
                                       dmEnd()};
    init();
    menu.AddMenuInfo(-1, t.data(), nullptr);
    showMenu(-1);
    ASSERT_TRUE(menu.IsShown());
    const int w = menu.Width(), h = menu.RowHeight();
    const QFontMetrics fm(menu.CellFont());
    // The lower limit of the width is eight full-width characters. The check allows more because a
    // long text may widen the menu beyond it.
    EXPECT_GE(w, fm.horizontalAdvance(QStringLiteral("国国国国国国国国")));
    struct Expect {
        QString text;
        int row, column, columns;
    };
    for (const Expect& e : std::vector<Expect>{{"線", 0, 0, 1}, {"円", 1, 0, 2}, {"弧", 1, 1, 2},
                                               {"移動", 2, 0, 3}, {"複写", 2, 1, 3}, {"選択", 2, 2, 3}}) {
        CqnDragMenuItem* c = cell(e.text);
        ASSERT_NE(c, nullptr) << e.text.toStdString();
        // Cell widths come from whole-number division, and the left edge is a multiple of the cell
        // width. With w = 96 the last row has cells of 32 pixels at 0, 32 and 64.
        EXPECT_EQ(place(c), QRect(e.column * (w / e.columns), e.row * h, w / e.columns, h)) << e.text.toStdString();
    }
    // The window holds the caption, the frame and three rows.
    const int f = CqnDragMenuFrame::FrameWidth();
    EXPECT_EQ(menu.Frame()->size(), QSize(w + 2 * f, 3 * h + CqnDragMenuFrame::CaptionHeight() + 2 * f));
    // The right button is still down at this point, so the drag counts as running.
    EXPECT_TRUE(menu.DragFlag());
}

TEST_F(DragMenuTest, ThreeCommandsInA240PixelMenu) {
    // With a full-width character of 30 pixels the narrowest menu is 240 pixels wide.
    setFontPixels(30);
    // The exact numbers below need a font whose full-width character is as wide as its pixel size.
    // Where the machine has none, the test is skipped instead of failing on the font.
    if (QFontMetrics(menu.CellFont()).horizontalAdvance(QStringLiteral("国")) != 30)
        GTEST_SKIP() << "no full-width font of 30 pixels";
    std::vector<CqnDragMenuItemInfo> t{dmEntry(0, u"A", kDmLine), dmEntry(1, u"B", kDmCircle),
                                       dmEntry(2, u"C", kDmArc), dmEnd()};
    init();
    menu.AddMenuInfo(-1, t.data(), nullptr);
    showMenu(-1);
    ASSERT_EQ(menu.Width(), 240);
    ASSERT_EQ(menu.Cells().size(), 3u);
    // Three cells share 240 pixels, 80 each, at 0, 80 and 160. The height of 45 is one and a half
    // times the font's 30 pixels.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(place(menu.Cells()[size_t(i)]), QRect(80 * i, 0, 80, 45));
}

TEST_F(DragMenuTest, WideTextsWidenTheMenuByColumnCount) {
    std::vector<CqnDragMenuItemInfo> t{dmEntry(0, u"線", kDmLine),
                                       dmEntry(0, u"とても長い名前のコマンド", kDmCircle),
                                       dmEntry(1, u"弧", kDmArc), dmEnd()};
    init();
    menu.AddMenuInfo(-1, t.data(), nullptr);
    menu.CalcWidthMenu(-1);
    const QFontMetrics fm(menu.CellFont());
    // The room needed is the widest text plus one full-width character of padding, multiplied by
    // the number of columns in that row. The long name stands in a row of two, hence the factor 2.
    // CalcWidthMenu measures without showing the menu.
    EXPECT_EQ(menu.Width(), 2 * fm.horizontalAdvance(QStringLiteral("とても長い名前のコマンド国")));
}

TEST_F(DragMenuTest, RowHeightAndGapFollowTheFont) {
    struct Case {
        int px, row, gap;
    };
    // The row is px * 3 / 2 and the gap px / 4, both rounded down. For 5 pixels that makes 15 / 2
    // = 7 and 5 / 4 = 1; for 30 pixels it makes 45 and 7.
    for (const Case& c : std::vector<Case>{{12, 18, 3}, {5, 7, 1}, {8, 12, 2}, {20, 30, 5}, {30, 45, 7}}) {
        setFontPixels(c.px);
        std::vector<CqnDragMenuItemInfo> t{dmEntry(0, u"線", kDmLine), dmEntry(0, u"円", kDmCircle),
                                           dmEntry(0, nullptr, kDmGap), dmEntry(0, u"弧", kDmArc), dmEnd()};
        // Each font size gets a fresh menu, so no measurement from the previous size is carried
        // over. The host's pointer is redirected to it for as long as it lives.
        CqnDragMenu m;
        frame.menu = &m;
        ASSERT_TRUE(m.DragMenuInit(&frame, kDmNames, int(std::size(kDmNames)), nullptr, kDmSelect, kDmDim, kDmNavi,
                                   &profile, nullptr));
        m.AddMenuInfo(-1, t.data(), nullptr);
        showMenu(-1);
        ASSERT_TRUE(m.IsShown()) << c.px;
        EXPECT_EQ(m.RowHeight(), c.row) << c.px;
        EXPECT_EQ(m.Gap(), c.gap) << c.px;
        ASSERT_EQ(m.Cells().size(), 3u);
        const QPoint o = m.Frame()->ClientOrigin();
        EXPECT_EQ(m.Cells()[1]->y() - o.y(), c.row) << c.px;
        // The gap entry makes no cell, so four entries give three cells, but it pushes the next
        // row down. At 12 pixels the third cell starts at 2 * 18 + 3 = 39.
        EXPECT_EQ(m.Cells()[2]->y() - o.y(), 2 * c.row + c.gap) << c.px;
        // The release far outside ends the drag without touching a cell, so no command starts and
        // the next case begins with the button up.
        QTest::mouseRelease(area(), Qt::RightButton, {}, area()->mapFromGlobal(QPoint(-1000, -1000)));
        m.DragMenuClose();
        // Must happen before m goes out of scope at the end of the loop body, because route would
        // otherwise call a destroyed menu.
        frame.menu = &menu;
    }
}

TEST_F(DragMenuTest, WindowIsCentredAndKeptOnTheScreen) {
    std::vector<CqnDragMenuItemInfo> t{dmEntry(0, u"線", kDmLine), dmEntry(0, u"円", kDmCircle), dmEnd()};
    init();
    menu.AddMenuInfo(-1, t.data(), nullptr);
    const QRect desk = tvui::desktopRect(&frame).toQRect();
    struct Case {
        QPoint at;
        char where; // c centred, l left-top corner, r right-bottom corner
    };
    // A window centred 5 pixels from a corner would reach beyond the screen and is pushed back
    // until its edges meet those of the screen. The last case does this at the left and the bottom
    // together, so the two directions are corrected independently.
    for (const Case& c : std::vector<Case>{{desk.topLeft() + QPoint(5, 5), 'l'},
                                           {desk.center(), 'c'},
                                           {desk.bottomRight() - QPoint(5, 5), 'r'},
                                           {QPoint(desk.left() + 2, desk.bottom() - 2), 'x'}}) {
        menu.DragMenuShow(-1, c.at, 0, 0, 0);
        ASSERT_TRUE(menu.IsShown());
        const QRect g = menu.Frame()->geometry();
        switch (c.where) {
        case 'l': EXPECT_EQ(g.topLeft(), desk.topLeft()); break;
        case 'r': EXPECT_EQ(g.bottomRight(), desk.bottomRight()); break;
        // Half the size is rounded down, so the window's centre can be off by a pixel when a side
        // is odd.
        case 'c': EXPECT_EQ(g.topLeft(), c.at - QPoint(g.width() / 2, g.height() / 2)); break;
        default:
            EXPECT_EQ(g.left(), desk.left());
            EXPECT_EQ(g.bottom(), desk.bottom());
        }
        menu.DragMenuHide();
    }
}

// A back entry for one command stands in the same column as the general one, and takes no
// column while another command runs.
TEST_F(DragMenuTest, BackEntriesShowForTheirCommandOnly) {
    // The value of a back entry is the command it belongs to, and -1 marks the general one. While
    // the move command runs, its own two entries show and the general one does not; for the line
    // command it is the reverse.
    std::vector<CqnDragMenuItemInfo> t{dmEntry(0, u"戻る移動", kDmBack, int(kDmMove)), dmEntry(1, u"線", kDmLine),
                                       dmEntry(2, u"円", kDmCircle),
                                       dmEntry(0, u"戻る移動2", kDmBack, int(kDmMove)),
                                       dmEntry(0, u"戻る", kDmBack, -1), dmEntry(1, u"弧", kDmArc), dmEnd()};
    init();
    menu.AddMenuInfo(-1, t.data(), nullptr);
    // Measured once, before any command is chosen. The first row has three columns counting its
    // back entry, and the cells keep this third of the width even when that entry is absent.
    const int w3 = [&] { menu.CalcWidthMenu(-1); return menu.Width() / 3; }();
    struct Case {
        UINT command;
        std::vector<QString> texts;
        int lineLeft;
    };
    for (const Case& c : std::vector<Case>{{kDmMove, {"戻る移動", "線", "円", "戻る移動2", "弧"}, w3},
                                           {kDmLine, {"線", "円", "戻る", "弧"}, 0}}) {
        menu.DragMenuShow(-1, middle(), c.command, 0, 0);
        EXPECT_EQ(texts(), c.texts);
        ASSERT_NE(cell("線"), nullptr);
        // With the back entry hidden, 線 moves from the second column to the left edge. An empty
        // arm slot behaves differently and keeps its column.
        EXPECT_EQ(place(cell("線")).left(), c.lineLeft);
        EXPECT_EQ(place(cell("線")).width(), w3);
        menu.DragMenuHide();
    }
}

TEST_F(DragMenuTest, ArmSlotsTakeTheArmsCommands) {
    // Slot 1 is empty, slot 3 holds a name the command table did not know, slot 4 is beyond.
    const QList<UINT> ids{kDmLine, CkProfileDragMenu::kEmpty, kDmArc, UINT(-1)};
    // The list position is the slot number. There are four ids for five slots, which covers a
    // known command, the empty mark, an unknown command and a slot past the end in a single row.
    profile.SetCmdId(kDmTopArm, &ids);
    std::vector<CqnDragMenuItemInfo> t{dmEntry(0, nullptr, kDmArmSlot, 0), dmEntry(1, nullptr, kDmArmSlot, 1),
                                       dmEntry(2, nullptr, kDmArmSlot, 2), dmEntry(3, nullptr, kDmArmSlot, 3),
                                       dmEntry(4, nullptr, kDmArmSlot, 4), dmEnd()};
    init();
    menu.AddMenuInfo(kDmTopArm, t.data(), nullptr);
    showMenu(kDmTopArm);
    ASSERT_TRUE(menu.IsShown());
    // Only slots with a known command become cells, so two of the five are left.
    EXPECT_EQ(texts(), (std::vector<QString>{"線", "弧"}));
    const int w5 = menu.Width() / 5;
    EXPECT_EQ(place(cell("弧")).left(), 2 * w5); // the empty slot keeps its column
    // Showing the menu fills the caller's own table with the command and its name, so the tables
    // must be writable. Slots without a usable command keep their null text.
    EXPECT_EQ(t[0].nData, intptr_t(kDmLine));
    EXPECT_EQ(QString::fromUtf16(t[2].pszText), QStringLiteral("弧"));
    EXPECT_EQ(t[1].pszText, nullptr);
    EXPECT_EQ(t[3].pszText, nullptr);
    EXPECT_EQ(menu.HighlightColor(), RGB(255, 255, 0)); // no colour entry
    finishDragAt(centre(cell("弧")));
    EXPECT_EQ(frame.commands, std::vector<UINT>{kDmArc});
    EXPECT_FALSE(menu.IsShown());
}

TEST_F(DragMenuTest, HiddenCommandAndConditionRows) {
    // A condition entry makes no cell. It governs what follows it: 移動 is shown only while the arc
    // command is available, and the entries before the condition are not affected.
    std::vector<CqnDragMenuItemInfo> t{dmEntry(0, u"線", kDmLine), dmEntry(1, u"円", kDmCircle),
                                       dmEntry(0, nullptr, kDmCondition, int(kDmArc)), dmEntry(0, u"移動", kDmMove),
                                       dmEnd()};
    init();
    menu.AddMenuInfo(-1, t.data(), nullptr);
    struct Case {
        int solid;
        bool arcDisabled;
        std::vector<QString> texts;
    };
    for (const Case& c : std::vector<Case>{{1, false, {"線", "円", "移動"}},
                                           {0, false, {"線", "移動"}},
                                           {1, true, {"線", "円"}}}) {
        // The setting stays with the menu between showings, so each case states it anew. Solid 0
        // takes the circle out of the menu, and 1 brings it back.
        menu.InitIdSolid(kDmCircle, c.solid);
        frame.disabled.clear();
        if (c.arcDisabled) frame.disabled.insert(kDmArc);
        menu.DragMenuShow(-1, middle(), 0, 0, 0);
        EXPECT_EQ(texts(), c.texts);
        menu.DragMenuHide();
    }
}

TEST_F(DragMenuTest, TitlesAndColoursFollowTheCommandAndKey) {
    // A title with a command as its value replaces the general title while that command runs;
    // value 0 makes it general. The order in the table lets the special title follow the general
    // one.
    std::vector<CqnDragMenuItemInfo> t{dmEntry(0, u"汎用", kDmTitle),
                                       dmEntry(0, u"線の時", kDmTitle, int(kDmLine)),
                                       dmEntry(0, nullptr, kDmColor, 0, 0),
                                       dmEntry(0, u"線", kDmLine), dmEnd()};
    // Each key gets its own copy because the menu writes the key into the colour entry. With one
    // shared table the keys would overwrite each other.
    std::vector<CqnDragMenuItemInfo> t2 = t, t5 = t, t9 = t;
    init();
    menu.AddMenuInfo(-1, t.data(), nullptr);
    menu.AddMenuInfo(-2, t2.data(), nullptr);
    menu.AddMenuInfo(-5, t5.data(), nullptr);
    menu.AddMenuInfo(-9, t9.data(), nullptr);
    struct Case {
        int key;
        UINT command;
        QString caption;
        COLORREF colour;
    };
    // The order of the cases matters: key -9 brings no colour of its own and is expected to have
    // the azure left by -5 just before it.
    for (const Case& c : std::vector<Case>{{-2, 0, "汎用", RGB(0, 255, 0)},
                                           {-1, kDmLine, "線の時", RGB(255, 255, 0)},
                                           {-5, 0, "汎用", RGB(0, 192, 255)},
                                           {-9, 0, "汎用", RGB(0, 192, 255)}}) { // -9 keeps the colour
        menu.DragMenuShow(c.key, middle(), c.command, 0, 0);
        ASSERT_TRUE(menu.IsShown()) << c.key;
        EXPECT_EQ(menu.Frame()->windowTitle(), c.caption) << c.key;
        EXPECT_EQ(menu.HighlightColor(), c.colour) << c.key;
        EXPECT_EQ(cell("線")->m_clrHighlight, c.colour) << c.key;
        menu.DragMenuHide();
    }
    EXPECT_EQ(t5[2].nValue, -5); // measuring wrote the key into the colour entry
}

// The general menu shows the common table below its own, except for the selection and the
// dimension commands and when the common table is itself the one shown.
TEST_F(DragMenuTest, CommonTableBelowTheGeneralMenu) {
    std::vector<CqnDragMenuItemInfo> common{dmEntry(0, u"全体表示", kDmNavi), dmEnd()};
    std::vector<CqnDragMenuItemInfo> general{dmEntry(0, u"線", kDmLine), dmEnd()};
    std::vector<CqnDragMenuItemInfo> other{dmEntry(0, u"円", kDmCircle), dmEnd()};
    init(common.data());
    menu.AddMenuInfo(-1, general.data(), nullptr);
    // The common table is also registered under key -2. Showing that key must give 全体表示 once, not
    // a second time underneath.
    menu.AddMenuInfo(-2, common.data(), nullptr);
    menu.AddMenuInfo(3, other.data(), nullptr);
    struct Case {
        int key;
        UINT command;
        std::vector<QString> texts;
    };
    for (const Case& c : std::vector<Case>{{-1, kDmLine, {"線", "全体表示"}},
                                           {-1, kDmSelect, {"線"}},
                                           {-1, kDmDim, {"線"}},
                                           {-2, kDmLine, {"全体表示"}},
                                           {3, kDmLine, {"円"}}}) {
        menu.DragMenuShow(c.key, middle(), c.command, 0, 0);
        EXPECT_EQ(texts(), c.texts) << c.key << " " << c.command;
        menu.DragMenuHide();
    }
    // A key without a menu shows nothing.
    menu.DragMenuShow(7, middle(), 0, 0, 0);
    EXPECT_FALSE(menu.IsShown());
}

TEST_F(DragMenuTest, StepTablesChooseByCommandStepAndSubState) {
    std::vector<CqnDragMenuItemInfo> top{dmEntry(0, u"top", kDmLine), dmEnd()};
    std::vector<CqnDragMenuItemInfo> def{dmEntry(0, nullptr, kDmTitle, -1), dmEntry(0, u"default", kDmLine), dmEnd()};
    std::vector<CqnDragMenuItemInfo> s1{dmEntry(0, u"steps1-2", kDmLine), dmEnd()};
    std::vector<CqnDragMenuItemInfo> s3{dmEntry(0, nullptr, kDmTitle, -1), dmEntry(0, u"from3sub1", kDmLine), dmEnd()};
    std::vector<CqnDragMenuItemInfo> s0{dmEntry(0, u"only0", kDmLine), dmEnd()};
    std::vector<CqnDragMenuItemInfo> any{dmEntry(0, u"any", kDmLine), dmEnd()};
    // A row holds the command, the table, the first and last step and the sub-state. A first step
    // of -1 marks the command's default table, a last step of -1 leaves the range open, command 0
    // fits any command, and a command of -1 ends the list.
    CqnDragMenuItemStep steps[] = {{int(kDmArc), s0.data(), 0, 0, 0},
                                   {int(kDmCircle), def.data(), -1, 0, 9},
                                   {int(kDmCircle), s1.data(), 1, 2, 0},
                                   {int(kDmCircle), s3.data(), 3, -1, 1},
                                   {0, any.data(), 0, 0, 5},
                                   {-1, nullptr, 0, 0, 0}};
    init();
    menu.AddMenuInfo(-1, top.data(), steps);
    struct Case {
        UINT command;
        int step, sub;
        QString shown;
    };
    // Circle at step 3 with sub-state 0 misses both ranges, since one ends at 2 and the other
    // wants sub-state 1, and falls back to the default. Arc at step 1 misses its only row and has
    // no default, so the menu's own table is shown.
    for (const Case& c : std::vector<Case>{{kDmCircle, 0, 0, "default"},
                                           {kDmCircle, 1, 0, "steps1-2"},
                                           {kDmCircle, 2, 0, "steps1-2"},
                                           {kDmCircle, 3, 0, "default"},
                                           {kDmCircle, 3, 1, "from3sub1"},
                                           {kDmCircle, 99, 1, "from3sub1"},
                                           {kDmCircle, 0, 5, "default"}, // the scan stops after the command's rows
                                           {kDmArc, 0, 0, "only0"},
                                           {kDmArc, 1, 0, "top"},
                                           {kDmLine, 0, 5, "any"},
                                           {kDmLine, 0, 0, "top"}}) {
        menu.DragMenuShow(-1, middle(), c.command, c.step, c.sub);
        EXPECT_EQ(texts(), std::vector<QString>{c.shown}) << c.command << " " << c.step << " " << c.sub;
        menu.DragMenuHide();
    }
    // Hiding a step table goes back to the command's default table.
    menu.DragMenuShow(-1, middle(), kDmCircle, 4, 1);
    ASSERT_EQ(menu.CurrentMenu()->pCurTable, s3.data());
    menu.DragMenuHide();
    EXPECT_EQ(menu.CurrentMenu()->pCurTable, def.data());
}

// ---------------------------------------------------------------------------- option values

TEST_F(DragMenuTest, OptionValuesThroughTheBus) {
    init();
    frame.setValues(kDmLine, {4.0, 2.9});
    struct Case {
        int n, value;
    };
    // Options are returned as int with the fraction cut off, so 2.9 gives 2. An option past those
    // stored, or an index outside the block such as -1 or 24, gives 0.
    for (const Case& c : std::vector<Case>{{0, 4}, {1, 2}, {2, 0}, {3, 0}, {-1, 0}, {24, 0}})
        EXPECT_EQ(menu.GetOption(kDmLine, c.n), c.value) << c.n;
    // Truncation goes towards zero, so -2.9 gives -2. Values that do not fit an int, and NaN, give
    // 0, because converting them directly would be undefined in C++.
    for (double v : {-2.9, 1e12, -1e12, std::numeric_limits<double>::quiet_NaN()}) {
        frame.setValues(kDmCircle, {v});
        EXPECT_EQ(menu.GetOption(kDmCircle, 0), v == -2.9 ? -2 : 0) << v;
    }
    // Setting reads the block first, then sends it back with kind 7 and the option number.
    menu.SetOption(kDmLine, 5, 3.0);
    // Setting option 5 enlarges the block from two values to six, and option 0 still holds 4.0.
    // That survives only because the whole block was read before it was sent back.
    EXPECT_EQ(frame.values[int(kDmLine)].m_nCount, 6);
    EXPECT_EQ(frame.values[int(kDmLine)].ckGetValue(0), 4.0);
    menu.SetOption(kDmLine, 30, 1.0); // no such slot: sent unchanged
    EXPECT_EQ(frame.values[int(kDmLine)].m_nCount, 6);
    EXPECT_EQ(frame.actions(), (std::vector<DmExchange>{{7, 5, int(kDmLine), 3.0}, {7, 30, int(kDmLine), 0.0}}));
}

TEST_F(DragMenuTest, WithoutAFrameToAskNothingIsEnabled) {
    std::vector<CqnDragMenuItemInfo> t{dmEntry(0, u"線", kDmLine), dmEntry(0, u"寸法", kDmDimSubCmd, 2), dmEnd()};
    init();
    menu.AddMenuInfo(-1, t.data(), nullptr);
    // An empty handler leaves the bus without anyone to answer. The call returns the fixture's
    // handler, which has to go back at the end of the test.
    plat::BusHandler mine = plat::setMainFrameHandler({});
    menu.DragMenuShow(-1, middle(), 0, 0, 0);
    ASSERT_TRUE(menu.IsShown());
    // An unanswered question counts as no. The cells are still shown, just disabled, and an option
    // reads as 0.
    EXPECT_FALSE(cell("線")->isEnabled());
    EXPECT_FALSE(cell("寸法")->isEnabled());
    EXPECT_EQ(menu.GetOption(kDmLine, 0), 0);
    menu.DragMenuHide();
    plat::setMainFrameHandler(std::move(mine));
}

// ------------------------------------------------------------------------ actions by mouse

TEST_F(DragMenuTest, DragReleasedOnACommandStartsIt) {
    std::vector<CqnDragMenuItemInfo> t{dmEntry(0, u"線", kDmLine), dmEntry(1, u"円", kDmCircle), dmEnd()};
    init();
    menu.AddMenuInfo(-1, t.data(), nullptr);
    // Both switches start at 1 so that two things are visible: the menu sets them to 0 while it
    // shows, and hiding restores the earlier value.
    _CKMVar::sm_bNavi = 1;
    _CKMVar::sm_bDragDraw = 1;
    showMenu(-1);
    ASSERT_TRUE(menu.IsShown());
    EXPECT_EQ(_CKMVar::sm_bNavi, 0);
    EXPECT_EQ(_CKMVar::sm_bDragDraw, 0);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::ArrowCursor);
    const QPoint target = centre(cell("円"));
    QTest::mouseMove(area(), area()->mapFromGlobal(target));
    EXPECT_EQ(menu.HoveredCell(), cell("円"));
    EXPECT_EQ(cell("円")->BackColor(), menu.HighlightColor());
    EXPECT_EQ(cell("線")->BackColor(), cell("線")->m_clrNormal);
    // Taken while the menu is still open, because the release hides it and the rectangle is needed
    // for comparison with the repaint request.
    const CRect shownAt = tvui::GetWindowRect(menu.Frame());
    QTest::mouseRelease(area(), Qt::RightButton, {}, area()->mapFromGlobal(target));
    EXPECT_EQ(frame.commands, std::vector<UINT>{kDmCircle});
    EXPECT_FALSE(menu.IsShown());
    EXPECT_FALSE(menu.DragFlag());
    // The menu was shown for command 0, so this value comes from the cell that was chosen.
    EXPECT_EQ(menu.CurrentCommand(), kDmCircle);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(_CKMVar::sm_bNavi, 1);
    EXPECT_EQ(_CKMVar::sm_bDragDraw, 1);
    // The repaint request is posted: it arrives when the event loop runs.
    EXPECT_TRUE(frame.redraws.empty());
    QCoreApplication::processEvents();
    ASSERT_EQ(frame.redraws.size(), 1u);
    EXPECT_EQ(frame.redraws[0], shownAt);
    EXPECT_EQ(menu.LastRect(), shownAt);
}

TEST_F(DragMenuTest, ReleasingOverNothingHidesWithoutCommand) {
    std::vector<CqnDragMenuItemInfo> t{dmEntry(0, u"線", kDmLine), dmEnd()};
    init();
    menu.AddMenuInfo(-1, t.data(), nullptr);
    showMenu(-1);
    ASSERT_TRUE(menu.IsShown());
    // Sixty pixels right of and below the corner is clear of the window, so the release meets no
    // cell.
    const QPoint away = tvui::GetWindowRect(menu.Frame()).toQRect().bottomRight() + QPoint(60, 60);
    QTest::mouseMove(area(), area()->mapFromGlobal(away));
    EXPECT_TRUE(menu.IsShown()); // a drag never leaves the menu by moving
    QTest::mouseRelease(area(), Qt::RightButton, {}, area()->mapFromGlobal(away));
    EXPECT_FALSE(menu.IsShown());
    EXPECT_TRUE(frame.commands.empty());
}

// After the drag, moving 40 % of the width beyond the right edge keeps the menu; 60 % hides it.
TEST_F(DragMenuTest, LeavingTheAreaAroundTheMenuHidesIt) {
    // The first entry makes no cell; it holds the current value, here 1, which decides the value
    // cell that is selected. Choosing another value cell is expected to change it.
    std::vector<CqnDragMenuItemInfo> t{dmEntry(0, nullptr, kDmCurrentValue, 1), dmEntry(0, u"値1", kDmValue, 1, 0),
                                       dmEntry(1, u"値2", kDmValue, 2, 0), dmEntry(0, u"線", kDmLine), dmEnd()};
    init();
    menu.AddMenuInfo(-1, t.data(), nullptr);
    showMenu(-1);
    ASSERT_TRUE(menu.IsShown());
    endDragOn(cell("値2")); // a value cell: the menu stays
    ASSERT_TRUE(menu.IsShown());
    EXPECT_FALSE(menu.DragFlag());
    EXPECT_EQ(menu.SelectedCell(), cell("値2"));
    const QRect r = tvui::GetWindowRect(menu.Frame()).toQRect();
    const int y = r.center().y();
    for (double beyond : {0.1, 0.4}) {
        // The distance counts from the right edge in parts of the width. For a menu 100 pixels
        // wide at x = 0 the pointer goes to 110 and 140, where the menu stays, and then to 160,
        // where it hides. During a drag there is no such limit.
        QTest::mouseMove(area(), area()->mapFromGlobal(QPoint(r.x() + r.width() + int(beyond * r.width()), y)));
        EXPECT_TRUE(menu.IsShown()) << beyond;
    }
    QTest::mouseMove(area(), area()->mapFromGlobal(QPoint(r.x() + r.width() + int(0.6 * r.width()), y)));
    EXPECT_FALSE(menu.IsShown());
    // The chosen value was remembered in the table and is selected at the next showing.
    EXPECT_EQ(t[0].nValue, 2);
    menu.DragMenuShow(-1, middle(), 0, 0, 0);
    EXPECT_EQ(menu.SelectedCell(), cell("値2"));
}

// A submenu reached by the drag; its cells act by clicks; a step once started restarts its
// command before an option or dialog acts.
TEST_F(DragMenuTest, SubmenuCellsActOnTheirCommand) {
    // The set-option cell has the new value in its value field and the option number in its data:
    // 1 and 3 make the exchange {7, 3, kDmDim, 1.0}. Dialog and subcommand cells have their number
    // in the value field.
    std::vector<CqnDragMenuItemInfo> sub{dmEntry(0, u"寸法メニュー", kDmTitle),
                                         dmEntry(0, u"水平", kDmSetOption, 1, 3),
                                         dmEntry(1, u"設定", kDmDialog, 4),
                                         dmEntry(0, u"寸法設定", kDmDimDialog, 2),
                                         dmEntry(1, u"端点", kDmDimSubCmd, 6),
                                         dmEntry(0, u"戻る", kDmBack, 0),
                                         dmEnd()};
    // The value of a submenu entry is the command its cells act on, and the data is the table to
    // show.
    std::vector<CqnDragMenuItemInfo> top{dmEntry(0, u"寸法へ", kDmSubMenu, int(kDmDim), dmData(sub.data())),
                                         dmEntry(1, u"線", kDmLine), dmEnd()};
    init();
    menu.AddMenuInfo(-1, top.data(), nullptr);
    frame.optionOff.insert(2 + 10); // the dimension dialog 2 is not available
    struct Case {
        QString cell;
        std::vector<UINT> commands;
        std::vector<DmExchange> actions;
    };
    for (const Case& c : std::vector<Case>{
             {"水平", {kDmDim}, {{7, 3, int(kDmDim), 1.0}}},
             {"設定", {kDmDim}, {{2, 4, int(kDmDim), 0}}},
             {"端点", {}, {{3, 6, int(kDmDim), 0}}},
             {"寸法設定", {}, {}}}) {
        frame.commands.clear();
        frame.exchanges.clear();
        showMenu(-1, kDmLine);
        ASSERT_TRUE(menu.IsShown());
        finishDragAt(centre(cell("寸法へ")));
        ASSERT_TRUE(menu.IsShown());
        EXPECT_EQ(menu.Frame()->windowTitle(), QStringLiteral("寸法メニュー"));
        // Entering the submenu changes the current command from line to dimension without starting
        // it; the next check confirms that no command was sent.
        EXPECT_EQ(menu.CurrentCommand(), kDmDim);
        EXPECT_TRUE(frame.commands.empty());
        ASSERT_NE(cell(c.cell), nullptr) << c.cell.toStdString();
        EXPECT_EQ(cell(c.cell)->isEnabled(), c.cell != "寸法設定");
        click(cell(c.cell));
        EXPECT_EQ(frame.commands, c.commands) << c.cell.toStdString();
        EXPECT_EQ(frame.actions(), c.actions) << c.cell.toStdString();
        // The disabled cell swallows the click and leaves the menu open. The other three act and
        // hide it, so the explicit hide below matters for that one case.
        EXPECT_EQ(menu.IsShown(), c.cell == "寸法設定") << c.cell.toStdString();
        menu.DragMenuHide();
        // The first case stores an option in the dimension block. Clearing the values gives each
        // case the same starting point.
        frame.values.clear();
    }
    // The back cell got the parent table when measured, and leads there.
    EXPECT_EQ(sub[5].nData, dmData(top.data()));
    showMenu(-1, kDmLine);
    finishDragAt(centre(cell("寸法へ")));
    click(cell("戻る"));
    EXPECT_EQ(texts(), (std::vector<QString>{"寸法へ", "線"}));
}

TEST_F(DragMenuTest, ValueCellsFeedTheCommandsThatUseThem) {
    // The current value is option 0 of the move command: 3, which no value cell has.
    const int byValue[] = {int(kDmLine), 0, int(kDmArc), int(kDmLine), kDragMenuArrayEnd};
    const int values[] = {10, 20, 30, kDragMenuArrayEnd};
    const char16_t* const onOff[] = {u"切", u"入", nullptr};
    // The value row is last, below a gap: the pointer that shows the menu is not over it.
    std::vector<CqnDragMenuItemInfo> t{dmEntry(0, nullptr, kDmValueFromOption, 0, intptr_t(kDmMove)),
                                       dmEntry(0, u"円", kDmCircle, 1),
                                       dmEntry(1, u"円0", kDmCircle, 0),
                                       dmEntry(2, u"選ぶ", kDmCmdByValue, 0, dmData(byValue)),
                                       dmEntry(3, u"他へ", kDmSetOtherOption, int(kDmCopy), dmData(values)),
                                       dmEntry(0, nullptr, kDmOptionSwitch, 4, dmData(onOff)),
                                       dmEntry(1, u"弧", kDmArc),
                                       dmEntry(0, nullptr, kDmGap),
                                       dmEntry(0, u"v0", kDmValue, 0, 7),
                                       dmEntry(1, u"v1", kDmValue, 1, 7),
                                       dmEntry(2, u"v5", kDmValue, 5, 7),
                                       dmEntry(3, u"v6", kDmValueApplied, 6, 8),
                                       dmEnd()};
    init();
    menu.AddMenuInfo(-1, t.data(), nullptr);
    frame.disabled.insert(kDmArc);
    struct Case {
        QString value; // the value cell the drag ends on ("" none: it ends on the disabled arc)
        QString acted;
        std::vector<UINT> commands;
        std::vector<DmExchange> sets;
    };
    // With v1 chosen, 他へ looks up values[1] = 20 and sends it to option 7 of the copy command;
    // with v5, past the array, it still sends, but with 0. The switch reads option 4 of the move
    // command, 1, so it shows 入, and a click sends the opposite, 0.
    for (const Case& c : std::vector<Case>{
             {"v1", "円", {kDmCircle}, {{7, 7, int(kDmCircle), 1.0}}},
             {"v1", "円0", {kDmCircle}, {}},
             {"v6", "円", {kDmCircle}, {{7, 8, int(kDmMove), 6.0}}}, // applied to the current command first
             {"", "円", {kDmCircle}, {}},
             {"v0", "選ぶ", {kDmLine}, {}},
             {"v1", "選ぶ", {}, {}}, // command 0: nothing
             {"v5", "選ぶ", {}, {}}, // beyond the array: nothing
             {"", "選ぶ", {}, {}},   // no value chosen: nothing
             {"v1", "他へ", {kDmCopy}, {{7, 7, int(kDmCopy), 20.0}}},
             {"v5", "他へ", {kDmCopy}, {{7, 7, int(kDmCopy), 0.0}}},
             {"", "他へ", {}, {}},
             {"", "入", {}, {{7, 4, int(kDmMove), 0.0}}}}) {
        const std::string what = c.value.toStdString() + " " + c.acted.toStdString();
        frame.commands.clear();
        frame.exchanges.clear();
        frame.values.clear();
        // Option 0 is 3 and matches no value cell, so nothing is selected at first. Option 4 is 1
        // and puts the switch at its second text. Both are set again because an earlier case may
        // have changed them.
        frame.setValues(kDmMove, {3.0, 0, 0, 0, 1.0});
        showMenu(-1, kDmMove);
        ASSERT_TRUE(menu.IsShown()) << what;
        EXPECT_EQ(menu.SelectedCell(), nullptr) << what;
        // The drag has to end somewhere before a cell can be clicked. The disabled arc serves for
        // that: releasing on it starts nothing, chooses no value and keeps the menu open.
        endDragOn(cell(c.value.isEmpty() ? QStringLiteral("弧") : c.value));
        ASSERT_TRUE(menu.IsShown()) << what;
        if (!c.value.isEmpty()) {
            ASSERT_EQ(menu.SelectedCell(), cell(c.value)) << what;
            EXPECT_EQ(cell(c.value)->BackColor(), menu.HighlightColor()) << what;
        }
        click(cell(c.acted));
        EXPECT_EQ(frame.commands, c.commands) << what;
        EXPECT_EQ(frame.actions(), c.sets) << what;
        menu.DragMenuHide();
    }
}

TEST_F(DragMenuTest, OptionSwitchTextsStayInsideTheirArray) {
    const char16_t* const onOff[] = {u"切", u"入", nullptr};
    std::vector<CqnDragMenuItemInfo> t{dmEntry(0, nullptr, kDmOptionSwitch, 0, dmData(onOff)), dmEntry(1, u"線", kDmLine),
                                       dmEnd()};
    init();
    menu.AddMenuInfo(-1, t.data(), nullptr);
    // The option value is the index into the texts: 0 gives 切 and 1 gives 入. Value 2 meets the
    // closing null, 7 lies past it and -1 before the array; these three give an empty text, but
    // the cell stays.
    for (double v : {0.0, 1.0, 2.0, 7.0, -1.0}) {
        frame.setValues(kDmMove, {v});
        menu.DragMenuShow(-1, middle(), kDmMove, 0, 0);
        ASSERT_EQ(menu.Cells().size(), 2u) << v;
        EXPECT_EQ(menu.Cells()[0]->m_text, v == 0.0 ? QStringLiteral("切") : v == 1.0 ? QStringLiteral("入") : QString())
            << v;
        menu.DragMenuHide();
    }
    // A switch without texts shows nothing at all.
    t[0].nData = 0;
    // The line command is still in the table, yet the menu as a whole does not appear.
    menu.DragMenuShow(-1, middle(), kDmMove, 0, 0);
    EXPECT_FALSE(menu.IsShown());
}

TEST_F(DragMenuTest, TopCellStartsNavigationAndShowsTheTopTable) {
    std::vector<CqnDragMenuItemInfo> sub{dmEntry(0, u"先頭", kDmTop, 0), dmEntry(1, u"弧", kDmArc), dmEnd()};
    std::vector<CqnDragMenuItemInfo> top{dmEntry(0, u"下へ", kDmSubMenu, 0, dmData(sub.data())),
                                         dmEntry(1, u"線", kDmLine), dmEnd()};
    init();
    menu.AddMenuInfo(-1, top.data(), nullptr);
    // Going to the top starts navigation for the line command, but not for the selection command.
    // The submenu entry has value 0 and leaves the current command as it was, so the choice
    // depends on the command passed to showMenu.
    for (UINT command : {kDmLine, kDmSelect}) {
        frame.commands.clear();
        showMenu(-1, command);
        finishDragAt(centre(cell("下へ")));
        ASSERT_NE(cell("先頭"), nullptr);
        // The table was written with 0 here. The menu fills in the top table's address when it
        // comes to the submenu, and the click below relies on it.
        EXPECT_EQ(sub[0].nData, dmData(top.data()));
        click(cell("先頭"));
        EXPECT_EQ(texts(), (std::vector<QString>{"下へ", "線"}));
        EXPECT_EQ(frame.commands, command == kDmSelect ? std::vector<UINT>{} : std::vector<UINT>{kDmNavi});
        menu.DragMenuHide();
    }
    // Starting the select command marks the selection; another key's menu clears the mark.
    std::vector<CqnDragMenuItemInfo> sel{dmEntry(0, u"選択", kDmSelect), dmEnd()};
    menu.AddMenuInfo(4, sel.data(), nullptr);
    menu.DragMenuShow(4, middle(), 0, 0, 0);
    click(cell("選択"));
    EXPECT_TRUE(menu.IsIdSelect());
    // The mark set by the click is gone at the next showing, which here uses key 4 once more.
    menu.DragMenuShow(4, middle(), 0, 0, 0);
    EXPECT_FALSE(menu.IsIdSelect());
}

TEST_F(DragMenuTest, DisabledCellsDoNothing) {
    std::vector<CqnDragMenuItemInfo> t{dmEntry(0, u"線", kDmLine), dmEntry(1, u"円", kDmCircle), dmEnd()};
    init();
    menu.AddMenuInfo(-1, t.data(), nullptr);
    frame.disabled.insert(kDmCircle);
    showMenu(-1);
    ASSERT_FALSE(cell("円")->isEnabled());
    finishDragAt(centre(cell("円")));
    // Releasing on a disabled cell ends the drag but neither acts nor hides the menu, so the user
    // can still choose another cell.
    EXPECT_TRUE(menu.IsShown());
    EXPECT_TRUE(frame.commands.empty());
}

// Navigation cells without a target hide the menu and start nothing; a submenu without any
// cell hides it; a showing without cells leaves the cursor and the switches alone.
TEST_F(DragMenuTest, CellsWithoutTargetOrContentStartNothing) {
    // A title alone makes no cell, so this table counts as empty although it has an entry.
    std::vector<CqnDragMenuItemInfo> empty{dmEntry(0, u"空", kDmTitle), dmEnd()};
    std::vector<CqnDragMenuItemInfo> t{dmEntry(0, u"無し", kDmSubMenu, 0, 0), dmEntry(1, u"寸法", kDmDimSubMenu, 0, 0),
                                       dmEntry(2, u"空へ", kDmSubMenu, 0, dmData(empty.data())), dmEnd()};
    init();
    menu.AddMenuInfo(-1, t.data(), nullptr);
    menu.AddMenuInfo(3, empty.data(), nullptr);
    for (const QString& name : {QStringLiteral("無し"), QStringLiteral("寸法"), QStringLiteral("空へ")}) {
        menu.DragMenuShow(-1, middle(), kDmLine, 0, 0);
        click(cell(name));
        EXPECT_FALSE(menu.IsShown()) << name.toStdString();
        EXPECT_TRUE(frame.commands.empty()) << name.toStdString();
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    }
    // A showing sets this switch to 0. If it is still 1 afterwards, the menu gave up before it
    // changed any shared state.
    _CKMVar::sm_bNavi = 1;
    menu.DragMenuShow(3, middle(), kDmLine, 0, 0);
    EXPECT_FALSE(menu.IsShown());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(_CKMVar::sm_bNavi, 1);
}

// A host that goes while the menu shows takes the window along; the cursor and the switches
// come back.
TEST_F(DragMenuTest, HostClosedWhileShown) {
    std::vector<CqnDragMenuItemInfo> t{dmEntry(0, u"線", kDmLine), dmEnd()};
    // Created with new because the test has to destroy it while the menu object lives on. The
    // fixture's frame could not be deleted like that.
    auto* host = new QWidget;
    host->resize(200, 200);
    host->show();
    CqnDragMenu m;
    ASSERT_TRUE(m.DragMenuInit(host, kDmNames, int(std::size(kDmNames)), nullptr, kDmSelect, kDmDim, kDmNavi, &profile,
                               nullptr));
    m.AddMenuInfo(-1, t.data(), nullptr);
    _CKMVar::sm_bNavi = 1;
    _CKMVar::sm_bDragDraw = 1;
    m.DragMenuShow(-1, host->mapToGlobal(QPoint(100, 100)), 0, 0, 0);
    ASSERT_TRUE(m.IsShown());
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    delete host;
    // The menu window goes with its host, so the menu must drop its pointers to the window and the
    // cells. The override cursor and the switches are shared by the process and have to be
    // restored on this path too, without a call to hide.
    EXPECT_EQ(m.Frame(), nullptr);
    EXPECT_FALSE(m.IsShown());
    EXPECT_TRUE(m.Cells().empty());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(_CKMVar::sm_bNavi, 1);
    EXPECT_EQ(_CKMVar::sm_bDragDraw, 1);
    // A late mouse move or showing can still reach the menu after the host is gone; both calls
    // must find nothing to work on and return.
    m.MouseMove(QPoint(0, 0));
    m.DragMenuShow(-1, QPoint(100, 100), 0, 0, 0); // no host: nothing
    EXPECT_FALSE(m.IsShown());
}

// Fewer registered menus than the eight measured are measured without reading past them.
TEST_F(DragMenuTest, MeasuresWhateverIsRegistered) {
    std::vector<CqnDragMenuItemInfo> a{dmEntry(0, u"線", kDmLine), dmEnd()};
    std::vector<CqnDragMenuItemInfo> b{dmEntry(0, u"ずっと長い名前のセル", kDmCircle), dmEnd()};
    init();
    menu.AddMenuInfo(-1, a.data(), nullptr);
    // Key 0 measures across the registered menus, while another key measures its own menu only.
    // The general menu therefore stays narrow when the long name is added under key 5, until the
    // measurement with 0 includes it.
    menu.CalcWidthMenu(0);
    const int narrow = menu.Width();
    menu.AddMenuInfo(5, b.data(), nullptr);
    menu.CalcWidthMenu(-1);
    EXPECT_EQ(menu.Width(), narrow);
    menu.CalcWidthMenu(0);
    EXPECT_GT(menu.Width(), narrow);
    const int wide = menu.Width();
    menu.CalcWidthMenu(5);
    // The long name sets the width both times: key 5 measured alone gives the same result as the
    // measurement across the menus.
    EXPECT_EQ(menu.Width(), wide);
    EXPECT_EQ(menu.GetCmdName(kDmArc), QStringLiteral("弧"));
    EXPECT_EQ(menu.GetCmdName(4242), QString());
}

// A picture of the general menu with the four arms around it.
TEST_F(DragMenuTest, PictureOfTheMenuAndItsArms) {
    const char16_t* const onOff[] = {u"補助線 切", u"補助線 入", nullptr};
    std::vector<CqnDragMenuItemInfo> general{dmEntry(0, u"作図", kDmTitle),
                                             dmEntry(0, nullptr, kDmColor),
                                             dmEntry(0, u"線", kDmLine), dmEntry(1, u"円", kDmCircle),
                                             dmEntry(2, u"弧", kDmArc),
                                             dmEntry(0, nullptr, kDmGap),
                                             dmEntry(0, nullptr, kDmCurrentValue, 2),
                                             dmEntry(0, u"1", kDmValue, 1, 0), dmEntry(1, u"2", kDmValue, 2, 0),
                                             dmEntry(2, u"3", kDmValue, 3, 0),
                                             dmEntry(0, nullptr, kDmOptionSwitch, 0, dmData(onOff)),
                                             dmEntry(1, u"寸法", kDmDimSubMenu, 0, 0),
                                             dmEnd()};
    // In the order top, bottom, right, left, which matches keys -5 to -8. The arms have different
    // numbers of commands, and one has an empty slot in the middle, so the picture shows unfilled
    // slots as well.
    const QList<UINT> arms[] = {{kDmLine, kDmCircle, kDmArc},
                                {kDmMove, kDmCopy},
                                {kDmSelect, CkProfileDragMenu::kEmpty, kDmNavi},
                                {kDmDim}};
    std::vector<std::vector<CqnDragMenuItemInfo>> armTables;
    init();
    menu.AddMenuInfo(-1, general.data(), nullptr);
    for (int a = 0; a < 4; ++a) {
        profile.SetCmdId(-5 - a, &arms[a]);
        static const char16_t* const titles[] = {u"上", u"下", u"右", u"左"};
        std::vector<CqnDragMenuItemInfo> t{dmEntry(0, titles[a], kDmTitle), dmEntry(0, nullptr, kDmColor)};
        // The slots stand in column 0 and so form a row each. An arm with fewer than three
        // commands leaves the remaining slots without cells.
        for (int slot = 0; slot < 3; ++slot) t.push_back(dmEntry(0, nullptr, kDmArmSlot, slot));
        t.push_back(dmEnd());
        armTables.push_back(std::move(t));
    }
    // Registered in a second loop, when armTables no longer grows. The menu keeps working on these
    // entries, so their storage must stay in place until the test ends.
    for (int a = 0; a < 4; ++a) menu.AddMenuInfo(-5 - a, armTables[size_t(a)].data(), nullptr);
    frame.disabled.insert(kDmArc);
    // Shows one menu, moves the pointer onto a cell for two of the keys so that the highlight is
    // in the picture, and takes the image before hiding the window.
    auto grab = [&](int key) {
        menu.DragMenuShow(key, middle(), kDmLine, 0, 0);
        EXPECT_TRUE(menu.IsShown()) << key;
        if (key == -1) menu.MouseMove(centre(cell("円")));
        if (key == -5) menu.MouseMove(centre(cell("線")));
        const QImage image = menu.Frame()->grab().toImage();
        menu.DragMenuHide();
        return image;
    };
    const QImage centreImage = grab(-1);
    const QImage arm[4] = {grab(-5), grab(-6), grab(-7), grab(-8)};
    const int cw = centreImage.width(), ch = centreImage.height();
    const int aw = arm[2].width(), ah = arm[0].height();
    // The 40 pixels are an outer margin of 10 and a space of 10 between centre and arm, on both
    // sides. That is why the centre image starts at aw + 20 and ah + 20.
    QImage sheet(cw + 2 * aw + 40, ch + 2 * ah + 40, QImage::Format_RGB32);
    sheet.fill(Qt::white);
    {
        // The painter lives in a block of its own so that painting has ended before the sheet is
        // saved.
        QPainter p(&sheet);
        const int cx = aw + 20, cy = ah + 20;
        p.drawImage(cx, cy, centreImage);
        p.drawImage(cx + (cw - arm[0].width()) / 2, 10, arm[0]);            // top
        p.drawImage(cx + (cw - arm[1].width()) / 2, cy + ch + 10, arm[1]);  // bottom
        p.drawImage(cx + cw + 10, cy + (ch - arm[2].height()) / 2, arm[2]); // right
        p.drawImage(10, cy + (ch - arm[3].height()) / 2, arm[3]);           // left
    }
    EXPECT_TRUE(sheet.save(artifactPath(QStringLiteral("drag_menu_arms.png"))));
    // The arm menus were coloured azure, the general one yellow.
    EXPECT_EQ(armTables[0][1].nValue, -5);
    EXPECT_EQ(general[1].nValue, -1);
}

} // namespace
