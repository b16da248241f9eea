// The status bar's panes: a new text repaints the inside of a pane alone, drawn as a label of
// the same settings draws it, and the window keeps showing what a whole paint of the bar gives.

#include "docstate_support.h"

#include "cmd/app/status_bar.h"
#include "tests/support/test_env.h"

#include <QApplication>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QTest>

#include <map>
#include <random>

using namespace Qt::Literals::StringLiterals;

namespace docstate {

namespace {

// Both widgets painted for the inside only (what a new text asks for), then whole.
void expectPaintedAlike(QWidget* pane, QWidget* label, const QString& what) {
    const QRect inside = pane->contentsRect();
    ASSERT_EQ(inside, label->contentsRect()) << what.toStdString();
    for (const QRegion& region : {QRegion(inside), QRegion(inside.adjusted(2, 1, -3, 0)), QRegion()}) {
        QImage a(pane->size(), QImage::Format_ARGB32_Premultiplied), b(label->size(), QImage::Format_ARGB32_Premultiplied);
        a.fill(QColor(200, 30, 120));
        b.fill(QColor(200, 30, 120));
        pane->render(&a, QPoint(), region, QWidget::DrawChildren);
        label->render(&b, QPoint(), region, QWidget::DrawChildren);
        EXPECT_TRUE(a == b) << what.toStdString() << " region " << region.boundingRect().width();
    }
}

// Pane against a plain label: texts of the coordinate panes and the prompt, left-to-right and
// right-to-left, each alignment, a margin and an indent, with and without the border, enabled
// and disabled.
TEST(StatusPaneTest, InsidePaintIsTheLabelsOwn) {
    QWidget host;
    host.resize(400, 40);
    const QString texts[] = {u"0"_s, u"-1.23457e+07"_s, u"123456"_s, u"0.001"_s, u" "_s, QString(),
                             u"線: 始点を指示してください"_s, u"שלום 12"_s, u"a&b"_s, u"<b>x</b>"_s, u"1\t2\t3"_s, u"long text that wraps in a narrow pane"_s};
    struct Look {
        bool border;
        Qt::Alignment align;
        int margin, indent;
        bool wrap;
    } looks[] = {{true, Qt::AlignLeft | Qt::AlignVCenter, 0, -1, false},  {false, Qt::AlignLeft | Qt::AlignVCenter, 0, -1, false},
                 {true, Qt::AlignRight | Qt::AlignVCenter, 0, -1, false}, {true, Qt::AlignHCenter | Qt::AlignTop, 1, -1, false},
                 {true, Qt::AlignLeft | Qt::AlignBottom, 0, 4, false},    {false, Qt::AlignRight | Qt::AlignTop, 2, 3, false},
                 {true, Qt::AlignLeft | Qt::AlignTop, 0, -1, true}};
    for (const Look& look : looks) {
        auto* pane = new CorStatusPane(&host, look.border);
        auto* label = new QLabel(&host);
        label->setFrameStyle(pane->frameStyle());
        label->setTextFormat(Qt::PlainText);
        for (QLabel* w : {static_cast<QLabel*>(pane), label}) {
            w->setGeometry(10, 5, 131, look.wrap ? 40 : 22);
            w->setAlignment(look.align);
            w->setMargin(look.margin);
            w->setIndent(look.indent);
            w->setWordWrap(look.wrap);
        }
        for (bool enabled : {true, false}) {
            pane->setEnabled(enabled);
            label->setEnabled(enabled);
            for (const QString& t : texts) {
                pane->setText(t);
                label->setText(t);
                expectPaintedAlike(pane, label, t + u" border %1 align %2 enabled %3"_s.arg(look.border).arg(int(look.align)).arg(enabled));
            }
        }
        // A picture instead of a text, and a text again.
        QPixmap picture(12, 9);
        picture.fill(QColor(10, 90, 200));
        for (const QString& t : {QString(), u"12.5"_s}) {
            pane->setPixmap(picture);
            label->setPixmap(picture);
            if (!t.isNull()) {
                pane->setText(t);
                label->setText(t);
            }
            expectPaintedAlike(pane, label, u"pixmap then \"%1\""_s.arg(t));
        }
        delete pane;
        delete label;
    }
}

class StatusPaneBarTest : public DocStateTest {};

// Coordinates shown on many moves, then prompts of other lengths: the window shows what a whole
// paint of the bar gives, and a coordinate's text repaints its pane and nothing else of the bar.
TEST_F(StatusPaneBarTest, NewTextsLeaveTheWindowAsAWholePaint) {
    auto* bar = dynamic_cast<CorStatusBar*>(doc->ckGetStatusBar());
    ASSERT_TRUE(bar);
    QWidget* window = bar->window();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    struct PaintCounter : QObject {
        bool eventFilter(QObject* o, QEvent* e) override {
            if (e->type() == QEvent::Paint) ++count[o];
            return false;
        }
        std::map<QObject*, int> count;
    } counter;
    QList<QWidget*> watched = bar->findChildren<QWidget*>();
    watched.push_back(bar);
    for (QWidget* w : watched) w->installEventFilter(&counter);
    // A layout of the bar repaints its controls 100 ms later (the first one comes with the
    // window): counting starts once the bar has painted nothing for a while.
    const auto quiet = [&] {
        for (int n = 0; n < 40; ++n) {
            counter.count.clear();
            QTest::qWait(150);
            if (counter.count.empty()) return;
        }
    };
    quiet();
    std::mt19937 rng(5);
    for (double scale : {1e-3, 1.0, 1e7}) {
        for (int i = 0; i < 20; ++i) {
            const double x = (double(rng() % 20001) - 10000.0) * scale, y = (double(rng() % 20001) - 10000.0) * scale;
            counter.count.clear();
            _ckDispXY(x, y, nullptr, bar);
            QCoreApplication::processEvents();
            int panes = 0;
            for (const auto& [o, n] : counter.count) {
                auto* w = static_cast<QWidget*>(o);
                const bool isCoord = w->geometry() == bar->GetItemRect(CorStatusBar::kPaneX).toQRect() ||
                                     w->geometry() == bar->GetItemRect(CorStatusBar::kPaneY).toQRect();
                if (dynamic_cast<CorStatusPane*>(w) && isCoord) ++panes;
                else if (w != bar) ADD_FAILURE() << "painted " << w->metaObject()->className() << " at " << i;
            }
            EXPECT_LE(panes, 2) << i;
        }
        _ckDispMsg(u"点を指示"_s + QString(int(rng() % 30), u'国'), bar);
        quiet();
    }
    for (QWidget* w : watched) w->removeEventFilter(&counter);
    const QImage shown = bar->screen()->grabWindow(window->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    const QImage whole = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), whole.size());
    const QRect area(bar->mapTo(window, QPoint(0, 0)), bar->size());
    EXPECT_TRUE(shown.copy(area) == whole.copy(area));
    bar->grab().save(tvtest::artifactPath(u"docstate_status_panes.png"_s));
}

} // namespace

} // namespace docstate
