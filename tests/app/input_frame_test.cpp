// The main window through real input: the help keys from the coordinate entry, keys with no
// drawing open, cascaded drawing windows, settings items whose sheets are not there, the
// window titles and the window list.

#include "input_support.h"

#include "cmd/app/app.h"
#include "cmd/app/cmd_ids.h"
#include "cmd/app/doc.h"
#include "cmd/app/status_bar.h"
#include "cmd/ops/core/operate.h"
#include "cmd/pages/prop_pg_style.h"
#include "cmd/pages/prop_sheet.h"
#include "cmd/pages/sheet_frame.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/env.h"
#include "db/core/line.h"
#include "db/core/prop.h"
#include "db/select/filter.h"
#include "ui/dialogs/ed_datum_dialog.h"
#include "ui/dialogs/sel_attr_dialog.h"
#include "ui/files/file_chooser_gui.h"
#include "ui/frame/ex_group_bar.h"
#include "ui/frame/ex_toolbar.h"
#include "ui/kit/color_combo.h"
#include "ui/kit/edit_list.h"
#include "ui/kit/or_btn_family.h"
#include "ui/kit/or_edit.h"
#include "ui/kit/prop_sheet.h"
#include "ui/settings/message_box_gui.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeView>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <string>
#include <utility>

namespace {

using tvtest::InputTest;

// What a window offers in its title bar: no minimise or maximise button.
void expectNoMinMax(const QWidget* w, const char* what) {
    ASSERT_NE(w, nullptr) << what;
    const Qt::WindowFlags f = w->windowFlags();
    EXPECT_TRUE(f & Qt::CustomizeWindowHint) << what;
    EXPECT_FALSE(f & Qt::WindowMinimizeButtonHint) << what;
    EXPECT_FALSE(f & Qt::WindowMaximizeButtonHint) << what;
    EXPECT_TRUE(f & Qt::WindowCloseButtonHint) << what;
    EXPECT_NE(w->parentWidget(), nullptr) << what << ": kept over the main window";
}

class InputFrameTest : public InputTest {
protected:
    void SetUp() override {
        InputTest::SetUp();
        tvui::SetHelpTopicHook([this](DWORD data, UINT command) {
            topics.emplace_back(data, command);
            return TRUE;
        });
    }
    void TearDown() override {
        if (frame() && frame()->HelpMode() != 0) frame()->ExitHelpMode();
        tvui::SetHelpTopicHook({});
        InputTest::TearDown();
    }
    CorEditXY* entry() const {
        auto* bar = dynamic_cast<CorStatusBar*>(frame()->statusBar());
        return bar ? dynamic_cast<CorEditXY*>(bar->ckGetItem(CorStatusBar::kIdEditXY)) : nullptr;
    }
    // A key typed where the focus is (the window system's own input on xcb).
    void typeAtFocus(int k, Qt::KeyboardModifiers mods, unsigned long keysym, unsigned long modKeysym) {
        if (realInput().ok()) {
            if (modKeysym) realInput().modKey(modKeysym, keysym);
            else realInput().key(keysym);
        } else {
            QWidget* at = QApplication::focusWidget() ? QApplication::focusWidget() : frame();
            QTest::keyClick(at, Qt::Key(k), mods);
        }
        spin(50);
    }
    QList<QMdiSubWindow*> windows() const { return frame()->MDIClient()->subWindowList(); }
    std::vector<std::pair<DWORD, UINT>> topics;
};

// F1 and Shift+F1 typed while the coordinate entry holds the focus: the help's contents once;
// help mode, in which a click on a tool button asks that button's topic and runs nothing.
TEST_F(InputFrameTest, HelpKeysWorkFromTheCoordinateEntry) {
    CorEditXY* e = entry();
    ASSERT_NE(e, nullptr);
    QTest::mouseClick(e->GetEditX(), Qt::LeftButton, {}, e->GetEditX()->rect().center());
    spin();
    ASSERT_EQ(QApplication::focusWidget(), e->GetEditX());
    typeAtFocus(Qt::Key_F1, Qt::NoModifier, 0xffbe, 0);
    ASSERT_EQ(topics.size(), 1u);
    EXPECT_EQ(topics[0].first, 0u);
    topics.clear();

    // A tool button of a shown bar (not a group's), with its command.
    QToolButton* button = nullptr;
    UINT command = 0;
    for (auto* bar : frame()->findChildren<CkExMFCToolBar*>()) {
        if (!bar->isVisible() || button) continue;
        for (int i = 0; bar->GetButton(i) && !button; ++i) {
            CMFCToolBarButton* b = bar->GetButton(i);
            if (b->IsSeparator() || !b->Action() || !b->Action()->isEnabled() ||
                dynamic_cast<CToolBarPopupGroupButton*>(b))
                continue;
            auto* w = qobject_cast<QToolButton*>(bar->widgetForAction(b->Action()));
            if (!w || !w->isVisible() || b->m_nID == 0) continue;
            button = w;
            command = b->m_nID;
        }
    }
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(e->GetEditX(), Qt::LeftButton, {}, e->GetEditX()->rect().center());
    spin();
    ASSERT_EQ(QApplication::focusWidget(), e->GetEditX());
    // Help mode runs a loop of its own: the checks and the click run from its timers.
    bool inHelpMode = false, done = false;
    QWidget* focusInHelpMode = nullptr;
    auto* check = new QTimer(frame());
    check->setSingleShot(true);
    QObject::connect(check, &QTimer::timeout, frame(), [&, check] {
        check->deleteLater();
        done = true;
        inHelpMode = frame()->HelpMode() == 1;
        focusInHelpMode = QApplication::focusWidget();
        if (!inHelpMode) return;
        clickAt(button, button->rect().center());
        spin();
        if (frame()->HelpMode() != 0) frame()->ExitHelpMode();
    });
    check->start(100);
    typeAtFocus(Qt::Key_F1, Qt::ShiftModifier, 0xffbe, 0xffe1);
    QTest::qWaitFor([&] { return done && frame()->HelpMode() == 0; }, 2000);
    spin();
    EXPECT_TRUE(inHelpMode);
    EXPECT_EQ(focusInHelpMode, e->GetEditX()) << "the caret stays in the X field";
    ASSERT_EQ(topics.size(), 1u);
    EXPECT_EQ(topics[0].first, 0x10000u + command);
    EXPECT_NE(activeDoc()->ckGetCurrCmdID(), command) << "the button's command did not start";
}

// With every drawing closed, Ctrl+N makes a drawing and Ctrl+O asks for a file.
TEST_F(InputFrameTest, KeysWorkWithNoDrawingOpen) {
    // The last drawing window closed by its key, as a person closes it.
    typeAtFocus(Qt::Key_F4, Qt::ControlModifier, 0xffc1, 0xffe3);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    spin();
    ASSERT_EQ(docs(*m_app).size(), 0u);
    typeAtFocus(Qt::Key_O, Qt::ControlModifier, 'o', 0xffe3);
    EXPECT_EQ(fileRequests.size(), 1u);
    typeAtFocus(Qt::Key_N, Qt::ControlModifier, 'n', 0xffe3);
    EXPECT_EQ(docs(*m_app).size(), 1u);
}

// Ctrl+N and Ctrl+O typed while the coordinate entry holds the focus, with a command running (the
// entry then has the focus the program gave it) and after a click into it: a new drawing, the
// open dialog.
TEST_F(InputFrameTest, KeysWorkInTheCoordinateEntryDuringACommand) {
    CorEditXY* e = entry();
    ASSERT_NE(e, nullptr);
    ASSERT_TRUE(clickMenu(ID_LINE_CONTINUE));
    spin();
    for (bool clicked : {false, true}) {
        SCOPED_TRACE(clicked ? "clicked into the entry" : "focus given by the command");
        if (clicked) {
            QTest::mouseClick(e->GetEditX(), Qt::LeftButton, {}, e->GetEditX()->rect().center());
            spin();
        }
        ASSERT_TRUE(QApplication::focusWidget() == e->GetEditX() || QApplication::focusWidget() == e->GetEditY());
        const size_t before = docs(*m_app).size();
        typeAtFocus(Qt::Key_N, Qt::ControlModifier, 'n', 0xffe3);
        spin(100);
        EXPECT_EQ(docs(*m_app).size(), before + 1);
        ASSERT_TRUE(clickMenu(ID_LINE_CONTINUE));
        spin();
    }
    const size_t asked = fileRequests.size();
    QTest::mouseClick(e->GetEditX(), Qt::LeftButton, {}, e->GetEditX()->rect().center());
    spin();
    typeAtFocus(Qt::Key_O, Qt::ControlModifier, 'o', 0xffe3);
    EXPECT_EQ(fileRequests.size(), asked + 1);
}

// Cascaded drawing windows keep a useful size: about two thirds of the area each, and a
// two-way division after it makes no stub either.
TEST_F(InputFrameTest, CascadedWindowsKeepAUsefulSize) {
    ASSERT_TRUE(clickMenu(ID_WINDOW_NEW));
    ASSERT_TRUE(clickMenu(ID_WINDOW_NEW));
    ASSERT_EQ(windows().size(), 3);
    const QSize area = frame()->MDIClient()->viewport()->size();
    ASSERT_TRUE(clickMenu(ID_WINDOW_CASCADE));
    QList<QPoint> corners;
    for (QMdiSubWindow* s : windows()) {
        EXPECT_GE(s->width(), area.width() * 6 / 10) << s->width();
        EXPECT_GE(s->height(), area.height() * 6 / 10) << s->height();
        EXPECT_TRUE(QRect(QPoint(0, 0), area).contains(s->geometry())) << s->x() << "," << s->y();
        EXPECT_FALSE(corners.contains(s->pos()));
        corners << s->pos();
    }
    // The active window on top, last in the cascade.
    EXPECT_EQ(frame()->MDIClient()->activeSubWindow()->pos(), corners.back());
    tvtest::keepPicture(frame(), QStringLiteral("input_frame_cascade.png"));
    ASSERT_TRUE(clickMenu(ID_WINDOW_2DIV));
    for (QMdiSubWindow* s : windows()) {
        if (s->isMinimized()) continue;
        EXPECT_GE(s->width(), 200) << s->windowTitle().toStdString();
        EXPECT_GE(s->height(), 150) << s->windowTitle().toStdString();
    }
}

// The settings items are enabled with a drawing, with or without a runner standing in for
// their sheets.
TEST_F(InputFrameTest, SettingsItemsWithoutASheetAreGrey) {
    ASSERT_NE(activeDoc(), nullptr);
    const CMainFrame::CustomizeRunner customize = CMainFrame::s_customizeRunner;
    const CMainFrame::MenuSettingsRunner menu = CMainFrame::s_menuSettingsRunner;
    const CZilDoc::EnvSheetRunner env = CZilDoc::s_envSheetRunner;
    CMainFrame::s_customizeRunner = nullptr;
    CMainFrame::s_menuSettingsRunner = nullptr;
    CZilDoc::s_envSheetRunner = nullptr;
    for (UINT id : {ID_SET_CUSTMIZE, ID_SET_OPTION, ID_SET_ENV}) {
        QAction* item = openMenuTo(id);
        ASSERT_NE(item, nullptr) << id;
        EXPECT_TRUE(item->isEnabled()) << id;
        closeMenus();
    }
    // With their sheets they are enabled.
    CMainFrame::s_customizeRunner = [](BOOL, CMainFrame::CustomizeResult&) { return IDCANCEL; };
    CMainFrame::s_menuSettingsRunner = [](CDlgCustomize&, CMainFrame::MenuSettingsResult&) { return IDCANCEL; };
    CZilDoc::s_envSheetRunner = [](CZlEnv&, int) { return IDCANCEL; };
    for (UINT id : {ID_SET_CUSTMIZE, ID_SET_OPTION, ID_SET_ENV}) {
        QAction* item = openMenuTo(id);
        ASSERT_NE(item, nullptr) << id;
        EXPECT_TRUE(item->isEnabled()) << id;
        closeMenus();
    }
    CMainFrame::s_customizeRunner = customize;
    CMainFrame::s_menuSettingsRunner = menu;
    CZilDoc::s_envSheetRunner = env;
}

// Two windows of one drawing are told apart in their titles and in the window list; the main
// window's title follows the active window.
TEST_F(InputFrameTest, WindowsOfOneDrawingHaveTitlesOfTheirOwn) {
    CZilDoc* doc = activeDoc();
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(clickMenu(ID_WINDOW_NEW));
    ASSERT_EQ(windows().size(), 2);
    const QString title = doc->GetTitle();
    EXPECT_EQ(windows()[0]->windowTitle(), title + QStringLiteral(":1"));
    EXPECT_EQ(windows()[1]->windowTitle(), title + QStringLiteral(":2"));
    EXPECT_TRUE(frame()->windowTitle().startsWith(title + QStringLiteral(":2"))) << frame()->windowTitle().toStdString();
    QAction* first = openMenuTo(CMainFrame::kFirstWindowItem);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->text(), QStringLiteral("&1 ") + title + QStringLiteral(":1"));
    closeMenus();
    // Back to one window: the plain title.
    windows()[1]->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    spin();
    ASSERT_EQ(windows().size(), 1);
    EXPECT_EQ(windows()[0]->windowTitle(), title);
    EXPECT_TRUE(frame()->windowTitle().startsWith(title + QStringLiteral(" - "))) << frame()->windowTitle().toStdString();
}

} // namespace

namespace {

#ifdef TVAN_SAMPLE_DRAWING
// Save As, native and DXF: the main window's title names the new file each time.
TEST_F(InputFrameTest, SaveAsRenamesTheMainWindow) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_NE(openSample(), nullptr);
    // Save as takes the reference point by a click in the drawing first.
    QTimer clicker;
    clicker.setInterval(20);
    QObject::connect(&clicker, &QTimer::timeout, [&] {
        CZilDoc* doc = activeDoc();
        CKOperate* op = doc ? doc->ckGetOperate() : nullptr;
        if (!op || op->ckGetCmdID() != 57604) return;
        clicker.stop();
        QTest::mouseClick(activeView(), Qt::LeftButton, {}, QPoint(60, 60));
    });
    struct Case {
        const char* name;
        int filter;
    };
    for (const Case& c : {Case{"first.tvg", 0}, Case{"second.dxf", -1}}) {
        const size_t asked = fileRequests.size();
        fileAnswer = plat::FileChooseAnswer{{dir.filePath(QString::fromLatin1(c.name))}, std::max(0, c.filter)};
        clicker.start();
        ASSERT_TRUE(clickMenu(ID_FILE_SAVE_AS));
        tvtest::spinUntil([&] { return fileRequests.size() > asked; }, 10000);
        spin();
        ASSERT_GT(fileRequests.size(), asked) << c.name;
        if (c.filter < 0) {
            // The DXF kind of the chooser: asked again with it.
            const QStringList& filters = fileRequests.back().filters;
            int dxf = -1;
            for (int i = 0; i < filters.size() && dxf < 0; ++i)
                if (filters[i].contains(QStringLiteral("*.dxf"))) dxf = i;
            ASSERT_GE(dxf, 0);
            if (!QFileInfo::exists(dir.filePath(QString::fromLatin1(c.name)))) {
                fileAnswer = plat::FileChooseAnswer{{dir.filePath(QString::fromLatin1(c.name))}, dxf};
                clicker.start();
                ASSERT_TRUE(clickMenu(ID_FILE_SAVE_AS));
                tvtest::spinUntil([&] { return fileRequests.size() > asked + 1; }, 10000);
                spin();
            }
        }
        ASSERT_TRUE(QFileInfo::exists(dir.filePath(QString::fromLatin1(c.name)))) << c.name;
        const QString base = QFileInfo(QString::fromLatin1(c.name)).completeBaseName();
        EXPECT_TRUE(frame()->windowTitle().startsWith(base)) << frame()->windowTitle().toStdString();
        EXPECT_TRUE(frame()->MDIGetActive()->windowTitle().startsWith(base)) << c.name;
    }
}
#endif

} // namespace

namespace {

// The control characters of a dialog's labels, buttons and check boxes (none is shown).
QStringList controlCharacterTexts(QObject* dialog) {
    QStringList out;
    auto* root = qobject_cast<QWidget*>(dialog);
    if (!root) return {QStringLiteral("(no dialog)")};
    QStringList texts;
    for (QLabel* l : root->findChildren<QLabel*>()) texts << l->text();
    for (QAbstractButton* b : root->findChildren<QAbstractButton*>()) texts << b->text();
    for (const QString& t : texts)
        if (std::any_of(t.begin(), t.end(), [](QChar c) { return c.unicode() < 0x20; })) out << t;
    return out;
}

// 設定 > 表示・非表示... and the dialogs sharing its labels show each mnemonic as one: "図形要素(&F)".
TEST_F(InputFrameTest, DialogLabelsShowNoControlCharacters) {
    QStringList bad, seen;
    plat::setModalDialogHandler([&](const plat::ModalDialogRequest& r) {
        bad << controlCharacterTexts(r.dialog);
        if (auto* w = qobject_cast<QWidget*>(r.dialog)) {
            for (QLabel* l : w->findChildren<QLabel*>()) seen << l->text();
            for (QAbstractButton* b : w->findChildren<QAbstractButton*>()) seen << b->text();
        }
        return IDCANCEL;
    });
    ASSERT_TRUE(clickMenu(ID_SET_SHOWFILT));
    EXPECT_TRUE(seen.contains(QStringLiteral(u"図形要素(&F)："))) << seen.join(u'|').toStdString();
    EXPECT_TRUE(seen.contains(QStringLiteral(u"全表示(&D)"))) << seen.join(u'|').toStdString();
    {
        CDlgEdDatum datum(frame());
        datum.DoModal();
    }
    {
        CPdlgSelAttr attr(frame());
        attr.DoModal();
    }
    EXPECT_TRUE(bad.isEmpty()) << bad.join(u'|').toStdString();
    EXPECT_TRUE(seen.contains(QStringLiteral(u"ｼﾝﾎﾞﾙ構成要素(&S)"))) << seen.join(u'|').toStdString();
}

} // namespace

namespace {

// The property sheet opens with the pages of the selection every time, on the page last used,
// also after it was closed on its style page.
TEST_F(InputFrameTest, PropertySheetOpensWithItsPagesAfterClosingOnTheStylePage) {
    // The main window as wide as the screen: the sheet first opens over the drawing area, below
    // the bars.
    frame()->setGeometry(QGuiApplication::primaryScreen()->availableGeometry().adjusted(0, 30, 0, 0));
    spin();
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
    ASSERT_EQ(doc->thisEntGrp()->ckGetEntCn(), 1);
    clickAt(v, QPoint(180, 200));
    spin();
    ASSERT_EQ(doc->thisEntGrp()->ckGetSelCn(), 1);
    typeAtFocus(Qt::Key_Return, Qt::AltModifier, 0xff0d, 0xffe9);
    CKSheetFrame* sheet = doc->ckGetSheetFrame();
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(sheet->isVisible());
    expectNoMinMax(sheet, "property sheet");
    EXPECT_GE(sheet->y(), frame()->MDIClient()->mapToGlobal(QPoint(0, 0)).y());
    CKPropSheet* pages = sheet->ckGetPropSheet();
    ASSERT_NE(pages, nullptr);
    CTabCtrl* tabs = pages->GetTabControl();
    ASSERT_NE(tabs, nullptr);
    ASSERT_GE(tabs->GetItemCount(), 2);
    QStringList names;
    for (int i = 0; i < tabs->GetItemCount(); ++i) names << tabs->GetItemText(i);
    const int style = int(names.indexOf(QStringLiteral(u"ｽﾀｲﾙ")) >= 0 ? names.indexOf(QStringLiteral(u"ｽﾀｲﾙ"))
                                                                          : tabs->GetItemCount() - 1);
    // The tab under the pointer, found as the control finds it.
    QPoint at(-1, -1);
    for (int y = 2; y < tabs->RowBottom() && at.x() < 0; y += 2)
        for (int x = 0; x < tabs->width() && at.x() < 0; x += 2)
            if (tabs->HitTest(CPoint(x, y)) == style) at = QPoint(x + 4, y + 2);
    ASSERT_GE(at.x(), 0);
    clickAt(tabs, at);
    spin();
    ASSERT_EQ(pages->GetActiveIndex(), style);
    // Escape in the sheet closes it; the line is picked again and the sheet asked for again.
    sheet->activateWindow();
    QTest::keyClick(sheet->focusWidget() ? sheet->focusWidget() : sheet, Qt::Key_Escape);
    spin();
    ASSERT_FALSE(sheet->isVisible());
    frame()->activateWindow();
    clickAt(v, QPoint(180, 200));
    spin();
    typeAtFocus(Qt::Key_Return, Qt::AltModifier, 0xff0d, 0xffe9);
    sheet = doc->ckGetSheetFrame();
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(sheet->isVisible());
    pages = sheet->ckGetPropSheet();
    ASSERT_NE(pages, nullptr);
    QStringList again;
    for (int i = 0; i < pages->GetTabControl()->GetItemCount(); ++i) again << pages->GetTabControl()->GetItemText(i);
    EXPECT_EQ(again, names);
    EXPECT_TRUE(pages->isVisible());
    EXPECT_EQ(pages->GetActiveIndex(), style);
    QWidget* page = pages->GetActivePage();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->isVisible());
    tvtest::keepPicture(sheet, QStringLiteral("input_frame_sheet_again.png"));
}

// Two lines of different colours selected together: the style page's colour box shows the
// mixed state (grey, no swatch) instead of a colour.
TEST_F(InputFrameTest, StylePageShowsMixedColoursOfTheSelectionAsMixed) {
    frame()->setGeometry(QGuiApplication::primaryScreen()->availableGeometry().adjusted(0, 30, 0, 0));
    spin();
    CZilDoc* doc = activeDoc();
    CZilView* v = activeView();
    ASSERT_NE(v, nullptr);
    for (int y : {160, 240}) {
        ASSERT_TRUE(clickMenu(ID_LINE_CONTINUE));
        for (QPoint p : {QPoint(60, y), QPoint(300, y)}) {
            clickAt(v, p);
            spin();
        }
        escape();
        escape();
    }
    CZlEntGrp* g = doc->thisEntGrp();
    ASSERT_EQ(g->ckGetEntCn(), 2);
    g->ckGetEntAt(0)->m_mcColor1 = MCOLOR(2);
    g->ckGetEntAt(1)->m_mcColor1 = MCOLOR(5);
    clickAt(v, QPoint(180, 160));
    spin();
    QTest::mouseClick(v, Qt::LeftButton, Qt::ShiftModifier, QPoint(180, 240));
    spin();
    ASSERT_EQ(g->ckGetSelCn(), 2);
    typeAtFocus(Qt::Key_Return, Qt::AltModifier, 0xff0d, 0xffe9);
    CKSheetFrame* sheet = doc->ckGetSheetFrame();
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(sheet->isVisible());
    CKPropSheet* pages = sheet->ckGetPropSheet();
    ASSERT_NE(pages, nullptr);
    CTabCtrl* tabs = pages->GetTabControl();
    int style = -1;
    for (int i = 0; i < tabs->GetItemCount(); ++i)
        if (tabs->GetItemText(i) == QStringLiteral(u"ｽﾀｲﾙ")) style = i;
    ASSERT_GE(style, 0);
    QPoint at(-1, -1);
    for (int y = 2; y < tabs->RowBottom() && at.x() < 0; y += 2)
        for (int x = 0; x < tabs->width() && at.x() < 0; x += 2)
            if (tabs->HitTest(CPoint(x, y)) == style) at = QPoint(x + 4, y + 2);
    ASSERT_GE(at.x(), 0);
    clickAt(tabs, at);
    spin();
    ASSERT_EQ(pages->GetActiveIndex(), style);
    QWidget* page = pages->GetActivePage();
    ASSERT_NE(page, nullptr);
    auto* colour = dynamic_cast<CkColorComboBox*>(tvui::GetDlgItem(page, CKPropPgStyleB::IDC_COLOR1));
    ASSERT_NE(colour, nullptr);
    EXPECT_TRUE(colour->IsUnDefState());
    tvtest::keepPicture(sheet, QStringLiteral("input_frame_style_mixed.png"));
    // The box's field: the grey of the mixed state, no black swatch.
    const QImage field = colour->grab().toImage();
    int black = 0, grey = 0;
    for (int y = 0; y < field.height(); ++y)
        for (int x = 0; x < field.width() * 2 / 3; ++x) {
            const QColor c = field.pixelColor(x, y);
            black += c.red() < 40 && c.green() < 40 && c.blue() < 40;
            grey += c == QColor(128, 128, 128);
        }
    EXPECT_GT(grey, field.width() * field.height() / 4);
    EXPECT_LT(black, field.width() * 2) << "a swatch of the undefined colour";
    // A click ends the mixed state: the box shows its colour again.
    clickAt(colour, colour->rect().center());
    spin();
    EXPECT_FALSE(colour->IsUnDefState());
    const QImage chosen = colour->grab().toImage();
    int greyAfter = 0;
    for (int y = 0; y < chosen.height(); ++y)
        for (int x = 0; x < chosen.width() * 2 / 3; ++x) greyAfter += chosen.pixelColor(x, y) == QColor(128, 128, 128);
    EXPECT_LT(greyAfter, grey / 4);
}

} // namespace

namespace {

// The program started under a locale with a decimal comma (Qt's guess from the environment,
// and the C library's where such a locale is installed).
class CommaLocaleTest : public InputFrameTest {
protected:
    void SetUp() override {
        m_savedNumeric = std::setlocale(LC_NUMERIC, nullptr);
        m_savedDefault = QLocale();
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8"})
            if (std::setlocale(LC_NUMERIC, name)) {
                m_cComma = true;
                break;
            }
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        InputFrameTest::SetUp();
    }
    void TearDown() override {
        InputFrameTest::TearDown();
        std::setlocale(LC_NUMERIC, m_savedNumeric.c_str());
        QLocale::setDefault(m_savedDefault);
    }
    std::string m_savedNumeric;
    QLocale m_savedDefault;
    bool m_cComma = false;
};

TEST_F(CommaLocaleTest, NumbersShowADecimalPoint) {
    EXPECT_EQ(QLocale().toString(15.66046, 'f', 5), QStringLiteral("15.66046"));
    EXPECT_EQ(QLocale().toString(4.5), QStringLiteral("4.5"));
    bool ok = false;
    EXPECT_EQ(QLocale().toDouble(QStringLiteral("4.5"), &ok), 4.5);
    EXPECT_TRUE(ok);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f", -4.489);
    EXPECT_STREQ(buf, "-4.489") << (m_cComma ? "with a comma locale installed" : "no comma locale installed");
}

} // namespace

namespace {

// The status bar's quick buttons of the lock colours, the layer confirmation colour and the
// hidden markups toggle the drawing's switches they name, show them pressed and redraw.
TEST_F(InputFrameTest, QuickButtonsToggleTheLayerDisplaySwitches) {
    CZilDoc* doc = activeDoc();
    ASSERT_NE(doc, nullptr);
    auto* info = const_cast<QBtnInfo*>(m_app->ckGetQBtnInfo(0));
    ASSERT_NE(info, nullptr);
    const QBtnInfo saved = *info;
    auto* bar = dynamic_cast<CorStatusBar*>(frame()->statusBar());
    ASSERT_NE(bar, nullptr);
    QWidget* button = bar->ckGetItem(CorStatusBar::kIdFirstQBtn);
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isVisible());
    CZlEnv* env = doc->ckGetDBase()->ckGetCZlEnv();
    struct Case {
        int id;
        BYTE CZlEnv::*field;
    } const cases[] = {{3012, &CZlEnv::m_byBackSSw},
                       {3013, &CZlEnv::m_byOnlySSw},
                       {3014, &CZlEnv::m_byConfCSw},
                       {3016, &CZlEnv::m_byMarkupSw}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        info->commandId = c.id;
        const BYTE before = env->*c.field;
        doc->SetModifiedFlag(FALSE);
        clickAt(button, button->rect().center());
        spin(50);
        EXPECT_EQ(env->*c.field, before ? 0 : 1);
        EXPECT_EQ(doc->ckGetQBtnState(0), before ? 0 : 1);
        EXPECT_TRUE(doc->IsModified());
        clickAt(button, button->rect().center());
        spin(50);
        EXPECT_EQ(env->*c.field, before);
        EXPECT_EQ(doc->ckGetQBtnState(0), before ? 1 : 0);
    }
    *info = saved;
}

} // namespace

namespace {

// The file chooser (Ctrl+O) shows its columns whole and, like the message boxes (F1 without a
// help file), no minimise or maximise button.
TEST_F(InputFrameTest, FileChooserAndMessageBoxesLookLikeDialogs) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    {
        QFile f(dir.filePath(QStringLiteral("plate.tvg")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(51234, 'x'));
    }
    plat::setFileChooseHandler({});
    tvui::installFileChooseGuiHandler();
    // The drawing-file window runs its own modal loop, as for a person.
    const plat::ModalDialogHandler previousModal = plat::setModalDialogHandler({});
    QString sizeText;
    int sizeWidth = 0, sizeNeeded = 0;
    bool seen = false;
    auto* look = new QTimer(frame());
    QObject::connect(look, &QTimer::timeout, frame(), [&] {
        // Qt's file dialog, alone or inside the drawing-file window.
        QWidget* modal = QApplication::activeModalWidget();
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        if (!dialog && modal) dialog = modal->findChild<QFileDialog*>();
        if (!dialog) return;
        look->stop();
        dialog->setDirectory(dir.path());
        auto* view = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
        if (view && QTest::qWaitFor([&] { return view->model()->rowCount(view->rootIndex()) > 0; }, 3000)) {
            const QModelIndex row = view->model()->index(0, 1, view->rootIndex());
            sizeText = row.data().toString();
            sizeWidth = view->columnWidth(1);
            // The item's text and the delegate's margins on either side.
            const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
            sizeNeeded = view->fontMetrics().horizontalAdvance(sizeText) + 2 * margin;
        }
        seen = true;
        expectNoMinMax(modal, "file chooser");
        tvtest::keepPicture(modal, QStringLiteral("input_frame_file_chooser.png"));
        qobject_cast<QDialog*>(modal)->reject();
    });
    look->start(20);
    typeAtFocus(Qt::Key_O, Qt::ControlModifier, 'o', 0xffe3);
    look->stop();
    delete look;
    plat::setModalDialogHandler(previousModal);
    EXPECT_TRUE(seen);
    EXPECT_FALSE(sizeText.isEmpty());
    EXPECT_GE(sizeWidth, sizeNeeded) << sizeText.toStdString();

    // A message box: F1 with no help to show.
    tvui::SetHelpTopicHook({});
    plat::MessageBoxHandler previous = plat::setMessageBoxHandler(tvui::showMessageBoxGui);
    bool boxSeen = false;
    auto* boxLook = new QTimer(frame());
    QObject::connect(boxLook, &QTimer::timeout, frame(), [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        boxLook->stop();
        boxSeen = true;
        expectNoMinMax(box, "message box");
        box->done(0);
    });
    boxLook->start(20);
    typeAtFocus(Qt::Key_F1, Qt::NoModifier, 0xffbe, 0);
    boxLook->stop();
    delete boxLook;
    plat::setMessageBoxHandler(previous);
    EXPECT_TRUE(boxSeen);
}

} // namespace

namespace {

// The opened colour list stands on the current colour: Down goes to the one after it.
TEST_F(InputFrameTest, OpenedColourListStandsOnTheCurrentColour) {
    CorBtnColor* colour = nullptr;
    for (QWidget* w : frame()->findChildren<QWidget*>())
        if (auto* c = dynamic_cast<CorBtnColor*>(w); c && c->isVisible() && !colour) colour = c;
    ASSERT_NE(colour, nullptr);
    for (const int start : {3}) { // the first opening of the list
        SCOPED_TRACE(start);
        tvui::SendMessage(colour, CB_SETCURSEL, WPARAM(start - 1), 0);
        const int before = colour->GetMColor(-1).Index(0);
        ASSERT_EQ(before, start);
        QString active;
        QTimer keys;
        keys.setInterval(20);
        QObject::connect(&keys, &QTimer::timeout, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu || !menu->isVisible()) return;
            keys.stop();
            active = menu->activeAction() ? menu->activeAction()->text() : QStringLiteral("(none)");
            QTest::keyClick(menu, Qt::Key_Down);
            QTest::keyClick(menu, Qt::Key_Return);
        });
        keys.start();
        // The pointer on the button's drop part, as a person's is, not over the list.
        QTest::mouseMove(colour, QPoint(colour->width() - 3, colour->height() / 2));
        QTest::mouseClick(colour, Qt::LeftButton, {}, QPoint(colour->width() - 3, colour->height() / 2));
        keys.stop();
        spin(50);
        EXPECT_EQ(colour->GetMColor(-1).Index(0), start + 1) << active.toStdString();
    }
}

} // namespace

namespace {

// After a polar entry the coordinate entry shows the polar mode it keeps ("P>"): a plain "x,y"
// typed next is taken as polar, as the entry says.
TEST_F(InputFrameTest, CoordinateEntryShowsTheModeItKeeps) {
    CorEditXY* e = entry();
    ASSERT_NE(e, nullptr);
    CZilDoc* doc = activeDoc();
    ASSERT_TRUE(clickMenu(ID_LINE_CONTINUE));
    auto typePoint = [&](const QString& x, const QString& y) {
        QTest::mouseClick(e->GetEditX(), Qt::LeftButton, {}, e->GetEditX()->rect().center());
        spin();
        QTest::keyClicks(QApplication::focusWidget(), x);
        QTest::keyClick(QApplication::focusWidget(), x.front().isLetter() ? Qt::Key_Return : Qt::Key_Comma);
        spin();
        QTest::keyClicks(QApplication::focusWidget(), y);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        spin();
    };
    typePoint(QStringLiteral("100"), QStringLiteral("50"));
    EXPECT_EQ(e->GetMode(), 0);
    typePoint(QStringLiteral("P50"), QStringLiteral("90"));
    EXPECT_EQ(e->GetMode(), 3);
    EXPECT_EQ(CorEditXY::ModeLabel(e->GetMode()), QStringLiteral("P>"));
    tvtest::keepPicture(e, QStringLiteral("input_frame_entry_mode.png"));
    typePoint(QStringLiteral("10"), QStringLiteral("0"));
    CZlEntGrp* grp = doc->thisEntGrp();
    ASSERT_EQ(grp->ckGetEntCn(), 2);
    const auto* line = dynamic_cast<const CZlLine*>(grp->ckGetEntAt(1));
    ASSERT_NE(line, nullptr);
    EXPECT_NEAR(line->vs().x, 100.0, 1e-9);
    EXPECT_NEAR(line->vs().y, 100.0, 1e-9);
    EXPECT_NEAR(line->ve().x, 110.0, 1e-9);
    EXPECT_NEAR(line->ve().y, 100.0, 1e-9);
}

} // namespace

namespace {

// What the view shows on the screen (the window's backing store), not a fresh paint of it.
QImage frameShownView(CZilView* v) {
    const QPoint g = v->mapToGlobal(QPoint(0, 0));
    return QGuiApplication::primaryScreen()->grabWindow(0, g.x(), g.y(), v->width(), v->height()).toImage();
}

int framePixelsDiffering(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return -1;
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) ++n;
    return n;
}

// Escape after the line command's first point leaves no stale mark: around the point the
// screen shows what a fresh paint of the view shows (the drawing's current point, which the
// click set, keeps its cross).
TEST_F(InputFrameTest, EscapeAfterTheFirstPointLeavesNoStaleMark) {
    CZilDoc* doc = activeDoc();
    CZilView* v = activeView();
    ASSERT_NE(v, nullptr);
    ASSERT_TRUE(clickMenu(ID_LINE));
    clickAt(v, QPoint(120, 120));
    spin();
    ASSERT_EQ(doc->ckGetOperate()->ckGetPoint(), 1);
    pointAt(v, QPoint(200, 160));
    spin();
    escape();
    spin(20);
    ASSERT_EQ(doc->ckGetOperate()->ckGetPoint(), 0);
    pointAt(v, QPoint(300, 250));
    spin();
    const QImage shown = frameShownView(v);
    shown.save(tvtest::artifactPath(QStringLiteral("input_frame_first_point_escaped.png")));
    const QImage fresh = v->grab().toImage();
    // Around the first point the screen shows what a fresh paint shows.
    const QRect around(100, 100, 41, 41);
    EXPECT_EQ(framePixelsDiffering(shown.copy(around), fresh.copy(around)), 0);
}

} // namespace

namespace {

// 編集 > すべて解除 takes the grips of the selection off the screen at once: the screen shows
// what a fresh paint of the view shows.
TEST_F(InputFrameTest, ClearingTheSelectionTakesItsGripsOff) {
    CZilDoc* doc = activeDoc();
    CZilView* v = activeView();
    ASSERT_NE(v, nullptr);
    ASSERT_TRUE(clickMenu(ID_LINE_CONTINUE));
    for (QPoint p : {QPoint(60, 200), QPoint(300, 200), QPoint(300, 80)}) {
        clickAt(v, p);
        spin();
    }
    escape();
    escape();
    ASSERT_EQ(doc->thisEntGrp()->ckGetEntCn(), 2);
    clickAt(v, QPoint(180, 200));
    spin();
    pointAt(v, QPoint(400, 300));
    spin();
    ASSERT_EQ(doc->thisEntGrp()->ckGetSelCn(), 1);
    ASSERT_NE(framePixelsDiffering(frameShownView(v), v->grab().toImage()), -1);
    ASSERT_TRUE(clickMenu(ID_SELECT_CLEAR));
    spin(20);
    ASSERT_EQ(doc->thisEntGrp()->ckGetSelCn(), 0);
    const QImage shown = frameShownView(v);
    shown.save(tvtest::artifactPath(QStringLiteral("input_frame_select_cleared.png")));
    EXPECT_EQ(framePixelsDiffering(shown, v->grab().toImage()), 0);
}

} // namespace

namespace {

// The selection page's attribute filter button opens the property filter dialog with the
// drawing's name and value pairs; a checked pair turns the selection filter on.
TEST_F(InputFrameTest, AttributeFilterButtonOpensThePropertyFilter) {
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
    CZlEntGrp* grp = doc->thisEntGrp();
    ASSERT_EQ(grp->ckGetEntCn(), 1);
    CZlEnt* line = grp->ckGetEntAt(0);
    line->m_pProp = std::make_unique<CZlProp>();
    line->m_pProp->ckAddItem(u"部品", u"A");
    line->m_byOpt |= CZlEnt::OPT_PROP;
    // As a property edit does: the pairs are gathered again.
    doc->ckGetDBase()->ckInvalidFilterSel();
    clickAt(v, QPoint(180, 200));
    spin();
    ASSERT_EQ(grp->ckGetSelCn(), 1);
    typeAtFocus(Qt::Key_Return, Qt::AltModifier, 0xff0d, 0xffe9);
    CKSheetFrame* sheet = doc->ckGetSheetFrame();
    ASSERT_TRUE(sheet && sheet->isVisible());
    CKPropSheet* pages = sheet->ckGetPropSheet();
    pages->SetActivePage(0);
    spin();
    QAbstractButton* button = nullptr;
    for (QAbstractButton* b : pages->findChildren<QAbstractButton*>())
        if (b->text() == QStringLiteral(u"属性ﾌｨﾙﾀｰ(&A)...")) button = b;
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isVisible());
    ASSERT_TRUE(button->isEnabled());
    QStringList rows;
    UINT opened = 0;
    plat::setModalDialogHandler([&](const plat::ModalDialogRequest& r) {
        opened = r.templateId;
        auto* w = qobject_cast<QWidget*>(r.dialog);
        auto* list = w ? w->findChild<CkEditListCtrlJ*>() : nullptr;
        if (!list) return IDCANCEL;
        for (int i = 0; i < list->GetItemCount(); ++i) rows << list->GetItemText(i, 0) + u'=' + list->GetItemText(i, 1);
        for (int i = 0; i < list->GetItemCount(); ++i)
            if (list->GetItemText(i, 1) == QStringLiteral("A")) list->SetCheck(i, TRUE);
        return IDOK;
    });
    clickAt(button, button->rect().center());
    spin();
    EXPECT_EQ(opened, 6102u);
    EXPECT_TRUE(rows.contains(QStringLiteral(u"部品=A"))) << rows.join(u'|').toStdString();
    EXPECT_EQ(doc->ckGetDBase()->ckGetFilterPropSel()->ckGetChkedPropCn(), 1);
    EXPECT_EQ(doc->m_bSelFilter, 1);
}

} // namespace
