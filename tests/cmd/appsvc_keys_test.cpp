// Keys and the wheel before dispatch: the operation first, assigned keys in the bars, edit
// boxes keeping their keys, the extra mouse buttons and the wheel by the focus.

#include "appsvc_support.h"
#include "cmd/app/cmd_ids.h"

#include "cmd/app/menu_keys.h"
#include "cmd/app/status_bar.h"
#include "cmd/ops/bars/rubber_bar.h"
#include "cmd/pages/prop_sheet.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <type_traits>

namespace {

using tvtest::AppSvcTest;
using tvtest::kAreaCmd;
using tvtest::RecordingOp;
using tvtest::RecordingView;

// F11 in Windows virtual-key numbering. Assignments and operations use these codes while the tests
// press Qt keys, so each F11 press also depends on Qt::Key_F11 being translated to 122.
constexpr WORD VK_F11 = 122;

// Fixture for key and wheel routing. assign() binds a key to a command, barControl() puts the
// focus inside a bar, and the tests then compare what reached the control, the frame's commands
// and the recording operation.
class KeyRoutingTest : public AppSvcTest {
protected:
    void SetUp() override {
        AppSvcTest::SetUp();
        m_frame->activateWindow();
        // Qt gives the keyboard focus only within the active window, so without this the later
        // setFocus calls would not show up in QApplication::focusWidget().
        QApplication::setActiveWindow(m_frame);
        m_keys = m_frame->ckGetMenuKeys();
        ASSERT_NE(m_keys, nullptr);
        m_doc = CZilDoc::s_ckGetActiveDocument();
        ASSERT_NE(m_doc, nullptr);
        // Drops whatever the frame ran during startup, because the tests compare the whole list.
        m_frame->commands.clear();
    }
    void assign(WORD key, WORD command) {
        ACCEL accel;
        // FVIRTKEY makes key a virtual-key code, not a character. '1' works as either, since the
        // digit codes equal their ASCII values. No Shift, Ctrl or Alt flag is set, so the plain
        // key is meant.
        accel.fVirt = FVIRTKEY | FNOINVERT;
        accel.key = key;
        accel.cmd = command;
        m_keys->ckGetKeyManager().AddKey(&accel, 1);
    }
    // The program's bars in the main frame.
    template <class Bar>
    QWidget* newBar() {
        // CorRubberBar takes no parent in its constructor, so it is attached afterwards;
        // Qt::Widget embeds it in the frame instead of leaving it a window. The frame then owns
        // the bar.
        if constexpr (std::is_same_v<Bar, CorRubberBar>) {
            auto* bar = new CorRubberBar(0);
            bar->setParent(m_frame, Qt::Widget);
            return bar;
        } else {
            return new Bar(m_frame);
        }
    }
    // A bar of the given kind in the main frame holding a control.
    template <class Bar, class Control>
    Control* barControl() {
        QWidget* bar = newBar<Bar>();
        // The control sits one level below the bar, so the bar is its grandparent, not its direct
        // parent. Both are created before show(), which shows them too; children added to a
        // visible parent would stay hidden.
        auto* inner = new QWidget(bar);
        auto* control = new Control(inner);
        bar->setGeometry(10, 40, 200, 40);
        bar->show();
        control->setFocus();
        tvtest::spin(10);
        return control;
    }
    RecordingView* view() const {
        return dynamic_cast<RecordingView*>(m_frame->MDIGetActive()->GetActiveViewWidget());
    }
    CZilMenuKeys* m_keys = nullptr;
    CZilDoc* m_doc = nullptr;
};

TEST_F(KeyRoutingTest, DigitsTypedInABarEditNeverFireAnAssignedCommand) {
    assign('1', 2999);
    assign(VK_F11, 2998);
    auto* edit = barControl<CorRubberBar, QLineEdit>();
    ASSERT_EQ(QApplication::focusWidget(), edit);
    QTest::keyClicks(edit, QStringLiteral("12"));
    EXPECT_EQ(edit->text(), QStringLiteral("12"));
    EXPECT_TRUE(m_frame->commands.empty());
    // An assigned key that may carry a command still works from the bar.
    QTest::keyClick(edit, Qt::Key_F11);
    // The list holds 2998 alone, which also proves that the typed 1 never ran 2999.
    EXPECT_EQ(m_frame->commands, std::vector<UINT>{2998});
}

TEST_F(KeyRoutingTest, AnOperationThatWantsAKeyGetsItFirst) {
    assign(VK_F11, 2998);
    m_app->ckNewOpCommand(kAreaCmd, m_doc, m_doc, 1, 0);
    auto* edit = barControl<CorRubberBar, QLineEdit>();
    // The wanted key is static and shared by every recording operation, yet exactly one entry is
    // expected below: a press goes to a single operation even though the command was started
    // across the documents.
    RecordingOp::wantedKey() = VK_F11;
    QTest::keyClick(edit, Qt::Key_F11);
    EXPECT_EQ(RecordingOp::keys(), std::vector<UINT>{VK_F11});
    EXPECT_TRUE(m_frame->commands.empty());
    // Not wanted: the assignment runs.
    RecordingOp::wantedKey() = 0;
    QTest::keyClick(edit, Qt::Key_F11);
    EXPECT_EQ(RecordingOp::keys().size(), 1u);
    EXPECT_EQ(m_frame->commands, std::vector<UINT>{2998});
}

TEST_F(KeyRoutingTest, AssignedKeysOnTheStatusBarAndExtraButtons) {
    assign(VK_F11, 1409);
    // Mouse buttons are assigned like keys: 6 is the Windows code of the second extra button, Qt's
    // ForwardButton.
    assign(6, 2997);
    auto* button = barControl<CorStatusBar, QPushButton>();
    QTest::keyClick(button, Qt::Key_F11);
    EXPECT_EQ(m_frame->commands, std::vector<UINT>{ID_SCROLL_TO_CURSOR_SENT});

    m_frame->commands.clear();
    QTest::mouseClick(view(), Qt::BackButton); // key 5: nothing assigned
    EXPECT_TRUE(m_frame->commands.empty());
    QTest::mouseClick(view(), Qt::ForwardButton);
    EXPECT_EQ(m_frame->commands, std::vector<UINT>{2997});
}

TEST_F(KeyRoutingTest, ShiftIsPostedToTheActiveViewDownAndUp) {
    m_app->ckNewOpCommand(kAreaCmd, m_doc, m_doc, 1, 0);
    view()->setFocus();
    QTest::keyPress(view(), Qt::Key_Shift);
    QTest::keyRelease(view(), Qt::Key_Shift);
    EXPECT_TRUE(RecordingOp::keys().empty()); // posted, not sent
    tvtest::spin(20);
    // 16 is the Windows code of Shift. The operation logs only in ckOnKeyDown, so two entries mean
    // that the release arrives there as well. It gets them although wantedKey is 0.
    EXPECT_EQ(RecordingOp::keys(), (std::vector<UINT>{16, 16}));
}

TEST_F(KeyRoutingTest, WheelGoesToTheMainFrameUnlessAListOrADialogHasTheFocus) {
    auto* combo = new QComboBox(m_frame);
    combo->addItems({"a", "b", "c"});
    combo->setGeometry(10, 40, 100, 24);
    combo->show();
    auto* sheet = new CKPropSheet(10400, nullptr);
    // Embedded as a child of the frame, the sheet is not a separate window, which sets it apart
    // from the dialog case below.
    sheet->setParent(m_frame, Qt::Widget);
    auto* sheetButton = new QPushButton(sheet);
    sheet->setGeometry(200, 40, 100, 40);
    sheet->show();
    // Lives on the stack, so it is destroyed before TearDown closes its parent frame.
    QDialog dialog(m_frame);
    auto* dialogButton = new QPushButton(&dialog);
    new QVBoxLayout(&dialog);
    dialog.layout()->addWidget(dialogButton);
    RecordingView* drawing = view();
    ASSERT_NE(drawing, nullptr);

    struct Case {
        const char* what;
        std::function<QWidget*()> focus; // gives the focus, answers the receiver
        // Entries the drawing's view must gain from one wheel event: 1 when the wheel is passed on
        // to it, 0 when the focused list or dialog keeps it.
        size_t calls;
    } cases[] = {
        {"dropped list",
         [&]() -> QWidget* {
             combo->showPopup();
             tvtest::spin(10);
             // An item view receives wheel input on its viewport, so that is the receiver, not the
             // list itself.
             return combo->view()->viewport();
         },
         0},
        {"drawing property sheet",
         [&]() -> QWidget* {
             sheetButton->setFocus();
             return sheetButton;
         },
         1},
        {"dialog",
         [&]() -> QWidget* {
             dialog.show();
             dialog.activateWindow();
             QApplication::setActiveWindow(&dialog);
             dialogButton->setFocus();
             tvtest::spin(10);
             return dialogButton;
         },
         0},
        {"drawing",
         [&]() -> QWidget* {
             drawing->setFocus();
             return drawing;
         },
         1},
    };
    for (const Case& c : cases) {
        drawing->calls.clear();
        QWidget* receiver = c.focus();
        // An angle of 120 is one wheel notch. sendEvent delivers synchronously, so the count can
        // be checked straight away.
        QWheelEvent wheel(QPointF(5, 5), receiver->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(receiver, &wheel);
        EXPECT_EQ(drawing->calls.size(), c.calls) << c.what;
        // Closes the popup and the dialog and reactivates the frame, so that the next case does
        // not inherit their focus.
        if (combo->view()->isVisible()) combo->hidePopup();
        dialog.hide();
        QApplication::setActiveWindow(m_frame);
        tvtest::spin(10);
    }
}

} // namespace
