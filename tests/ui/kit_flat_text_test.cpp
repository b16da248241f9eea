// The flat combo's edit part as the bars write values into it: it fills its whole field in
// opaque colours in each state and style, so a new text repaints the edit alone (not the face
// around it) and the window keeps showing what a whole paint gives.

#include "tests/support/test_env.h"
#include "tests/ui/kit_flat_support.h"
#include "ui/kit/or_combo.h"
#include "ui/kit/win_msg.h"

#include <QApplication>
#include <QScreen>
#include <QStyleFactory>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

namespace {

using namespace tvtest;

// Pixels of the widget's own paint that let what lies beneath show: painted over two
// different backgrounds, a covered pixel comes out the same.
int uncoveredPixels(QWidget* w) {
    QImage a(w->size(), QImage::Format_ARGB32_Premultiplied), b(w->size(), QImage::Format_ARGB32_Premultiplied);
    a.fill(QColor(255, 0, 255));
    b.fill(QColor(0, 255, 1));
    w->render(&a, QPoint(), QRegion(), QWidget::RenderFlags());
    w->render(&b, QPoint(), QRegion(), QWidget::RenderFlags());
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

struct PaintCounter : QObject {
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++count[o];
        return false;
    }
    std::map<QObject*, int> count;
};

class FlatText : public ::testing::Test {
protected:
    void SetUp() override {
        cursorAway();
        CorComboBox::sm_bSkipSetText = 0;
        bar.resize(400, 120);
        bar.show();
        QApplication::setActiveWindow(&bar);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&bar));
    }
    CorComboBox* make(UINT id = 740, CRect r = CRect(10, 10, 130, 32)) {
        auto* c = new CorComboBox;
        c->Create(CBS_DROPDOWN | WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL, r, &bar, id);
        for (const char* s : {"100", "1000"}) c->AddString(s);
        QCoreApplication::processEvents();
        return c;
    }
    // The states a bar's value field goes through, each set and undone.
    struct State {
        const char* name;
        std::function<void(CorComboBox*)> set, unset;
    };
    static std::vector<State> states() {
        return {
            {"plain", [](CorComboBox*) {}, [](CorComboBox*) {}},
            {"undefined", [](CorComboBox* c) { c->SetUndef(TRUE); }, [](CorComboBox* c) { c->SetUndef(FALSE); }},
            {"modified", [](CorComboBox* c) { c->GetEdit()->setModified(true); },
             [](CorComboBox* c) { c->GetEdit()->setModified(false); }},
            {"disabled", [](CorComboBox* c) { c->setEnabled(false); }, [](CorComboBox* c) { c->setEnabled(true); }},
            {"lock 1", [](CorComboBox* c) { c->SetLockMode(1); c->SetLockState(TRUE, FALSE); },
             [](CorComboBox* c) { c->SetLockMode(0); }},
            {"lock 2", [](CorComboBox* c) { c->SetLockMode(2); c->SetLockState(TRUE, FALSE); },
             [](CorComboBox* c) { c->SetLockMode(0); }},
            {"lock 3", [](CorComboBox* c) { c->SetLockMode(3); }, [](CorComboBox* c) { c->SetLockMode(0); }},
            {"transparent", [](CorComboBox* c) { c->SetTransparent(TRUE); },
             [](CorComboBox* c) { c->SetTransparent(FALSE); }},
            {"read-only", [](CorComboBox* c) { c->GetEdit()->setReadOnly(true); },
             [](CorComboBox* c) { c->GetEdit()->setReadOnly(false); }},
            {"focus, all selected", [](CorComboBox* c) { c->GetEdit()->setFocus(); c->GetEdit()->selectAll(); },
             [](CorComboBox* c) { c->GetEdit()->clearFocus(); c->GetEdit()->deselect(); }},
        };
    }
    HostBar bar;
};

// In each style the program offers and each state, the edit part covers its field, with empty,
// short and overlong texts; the attribute follows the flat face and survives a style change.
TEST_F(FlatText, EditPartCoversItsFieldInEveryStateAndStyle) {
    CorComboBox* combo = make();
    CorComboEdit* edit = combo->GetEdit();
    ASSERT_TRUE(edit);
    EXPECT_TRUE(edit->testAttribute(Qt::WA_OpaquePaintEvent));
    for (const char* styleName : {"Fusion", "Windows"}) {
        std::unique_ptr<QStyle> style(QStyleFactory::create(QString::fromLatin1(styleName)));
        ASSERT_TRUE(style);
        edit->setStyle(style.get());
        EXPECT_TRUE(edit->testAttribute(Qt::WA_OpaquePaintEvent)) << styleName;
        for (const State& s : states()) {
            s.set(combo);
            for (const char* text : {"", "0", "-1234.567", "12345678901234567890123456789012"}) {
                combo->setEditText(QString::fromLatin1(text));
                EXPECT_EQ(uncoveredPixels(edit), 0) << styleName << ", " << s.name << ", \"" << text << '"';
            }
            s.unset(combo);
        }
        edit->setStyle(nullptr);
    }
    combo->EnableFlatFace(FALSE);
    EXPECT_FALSE(edit->testAttribute(Qt::WA_OpaquePaintEvent));
    combo->EnableFlatFace(TRUE);
    EXPECT_TRUE(edit->testAttribute(Qt::WA_OpaquePaintEvent));
}

// Values written one after another (new, repeated, of other lengths) in each state: only the
// edit part is painted for them, its text and unmodified mark are the ones written, and the
// window shows what a whole paint of the bar gives.
TEST_F(FlatText, NewTextsRepaintTheEditAloneAndLeaveTheWindowAsAWholePaint) {
    CorComboBox* combo = make();
    CorComboBox* other = make(741, CRect(10, 40, 130, 62));
    other->setEditText(QStringLiteral("45"));
    QCoreApplication::processEvents();
    CorComboEdit* edit = combo->GetEdit();
    PaintCounter counter;
    const QList<QWidget*> all = bar.findChildren<QWidget*>();
    for (QWidget* w : all) w->installEventFilter(&counter);
    bar.installEventFilter(&counter);
    int edited = 0;
    QObject::connect(combo, &QComboBox::editTextChanged, [&] { ++edited; });
    const char* values[] = {"12.5", "12.5", "1e+07", "0.001", "-0", "12.5", "", "7"};
    for (const State& s : states()) {
        s.set(combo);
        QCoreApplication::processEvents();
        for (const char* v : values) {
            counter.count.clear();
            const int before = edited;
            const QString text = QString::fromLatin1(v);
            const bool changes = edit->text() != text;
            combo->setEditText(text);
            edit->setModified(false);
            QCoreApplication::processEvents();
            EXPECT_EQ(edit->text(), text);
            EXPECT_FALSE(edit->isModified());
            EXPECT_EQ(edited - before, changes ? 1 : 0) << s.name << ' ' << v;
            for (const auto& [o, n] : counter.count)
                EXPECT_EQ(o, edit) << s.name << ' ' << v << " painted " << o->metaObject()->className();
        }
        const QImage shown = bar.screen()->grabWindow(bar.winId()).toImage().convertToFormat(QImage::Format_RGB32);
        const QImage whole = bar.grab().toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(shown.size(), whole.size());
        EXPECT_TRUE(shown == whole) << s.name;
        s.unset(combo);
    }
    for (QWidget* w : all) w->removeEventFilter(&counter);
    bar.removeEventFilter(&counter);
    bar.grab().save(tvtest::artifactPath("flat_text_fields.png"));
}

} // namespace
