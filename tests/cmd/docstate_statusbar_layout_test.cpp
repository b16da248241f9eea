// Texts shown in the status bar's panes on every pointer move (coordinates, the command's
// values, the prompt) ask the bar and the main window for no new layout, and leave the panes
// where the bar placed them.

#include "docstate_support.h"

#include "cmd/app/main_frame.h"
#include "cmd/app/status_bar.h"

#include <QCoreApplication>
#include <QEvent>

#include <map>

namespace docstate {

namespace {

// Counts the layout requests that reach the watched widgets.
class LayoutRequests : public QObject {
public:
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::LayoutRequest) ++count;
        return false;
    }
};

TEST_F(DocStateTest, PaneTextsAskForNoLayout) {
    auto* bar = dynamic_cast<CorStatusBar*>(doc->ckGetStatusBar());
    ASSERT_TRUE(bar);
    frame->show();
    frame->resize(1300, 700);
    spin();
    const int panes[] = {CorStatusBar::kPaneMsg, CorStatusBar::kPaneX, CorStatusBar::kPaneY};
    std::map<int, CRect> placed;
    for (int pane : panes) placed[pane] = bar->GetItemRect(pane);
    LayoutRequests requests;
    bar->installEventFilter(&requests);
    frame->installEventFilter(&requests);
    // Texts of every length a pane shows, short and past its width.
    QString text;
    for (int i = 0; i < 40; ++i) {
        text += QString::number(i % 10);
        for (int pane : panes) bar->SetPaneText(pane, (i & 1) ? text : text.left(2));
        QCoreApplication::processEvents();
    }
    spin();
    EXPECT_EQ(requests.count, 0);
    for (int pane : panes) {
        EXPECT_EQ(bar->GetItemRect(pane), placed[pane]) << pane;
        EXPECT_EQ(bar->GetPaneText(pane), text) << pane;
    }
    bar->removeEventFilter(&requests);
    frame->removeEventFilter(&requests);
}

} // namespace

} // namespace docstate
