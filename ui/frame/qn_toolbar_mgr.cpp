/*
 * Keeps the application's tool bars in one list, places them in dock hosts or floating frames, and
 * runs the mouse handling of customise mode. InitToolBarMgr comes first, since it stores the
 * tables and the profile and restores the user bars; RealizeToolbars then places the bars from
 * their extra styles and from the saved dock state. In customise mode the selected bar, button
 * index and rectangle are shared state: DoLButtonDown sets them, DoMouseMove draws the drag frame
 * from them, and DoLButtonUp turns the result into a move, a copy, a deletion or a new width.
 * Changes are reported to the owner window, or to the parent of a sample bar, through
 * NotifyToolbarChange.
 */
#include "ui/frame/qn_toolbar_mgr.h"

#include "platform/ini.h"
#include "res/zil_res.h"
#include "ui/frame/qn_toolbar_popup.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/frame_ids.h"
#include "ui/kit/kit_res.h"
#include "ui/kit/qn_dialog.h"
#include "ui/kit/win_msg.h"
#include "ui/settings/profile_cust_tbar.h"
#include "ui/settings/profile_small.h"

#include <QApplication>
#include <QBitmap>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QPainter>
#include <QPushButton>
#include <QRubberBand>
#include <QScreen>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Holds the replacement for the window look-up of WindowAt. The reference to the static lets
// SetWindowAtSource assign it; while it is empty, WindowAt asks QApplication.
std::function<QWidget*(const QPoint&)>& windowAtSource() {
    static std::function<QWidget*(const QPoint&)> f;
    return f;
}

// Same pattern for ScreenArea: while this is empty, the primary screen is used.
std::function<QRect()>& screenSource() {
    static std::function<QRect()> f;
    return f;
}

// The dock host of a docked bar: a tool bar of the frame sized by the classic bar in it.
class CqnDockHost : public QToolBar {
public:
    // The bar becomes a child of the host, so deleting the host deletes the bar unless it was
    // taken out first. setParent hides a widget, hence the show call. The qnDockHost property is
    // what the manager tests to recognise a host before it reuses or deletes one.
    explicit CqnDockHost(CqnToolBar* bar) : m_bar(bar) {
        setMovable(false);
        setFloatable(false);
        setProperty("qnDockHost", true);
        setContentsMargins(0, 0, 0, 0);
        bar->setParent(this);
        bar->move(0, 0);
        bar->show();
        connect(this, &QToolBar::orientationChanged, this, [this](Qt::Orientation o) {
            if (m_bar) m_bar->SetVertical(o == Qt::Vertical);
        });
    }
    // The size follows the bar, and the minimum is the same, so the frame's layout does not
    // squeeze the buttons. Without a bar the host asks for no room.
    QSize sizeHint() const override { return m_bar ? m_bar->sizeHint() : QSize(0, 0); }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    // The base class may lay out its own contents on a resize, so the bar is put back at the
    // origin afterwards.
    void resizeEvent(QResizeEvent* event) override {
        QToolBar::resizeEvent(event);
        if (m_bar) m_bar->move(0, 0);
    }

private:
    // Guarded because the manager's destructor deletes the bar before its host; the pointer is
    // then null and the size hints and the orientation handler must cope with that.
    QPointer<CqnToolBar> m_bar;
};

// The frame of a floating bar.
class CqnFloatFrame : public CKMiniFrameWnd {
public:
    // Closing the frame must only hide it: the bar inside is its child and is still in the
    // manager's list, so deleting on close would leave a dangling entry there.
    CqnFloatFrame() {
        setProperty("qnFloatFrame", true);
        setAttribute(Qt::WA_DeleteOnClose, false);
    }
    // The caller sets the bar's orientation before this, because the frame is sized from the bar's
    // size hint, which depends on it.
    void take(CqnToolBar* bar) {
        bar->setParent(this);
        bar->move(0, 0);
        bar->show();
        resize(bar->sizeHint());
    }
};

// The name dialog of a new bar.
class CDlgInputTbarName : public CqnDialog {
public:
    explicit CDlgInputTbarName(QWidget* parent) : CqnDialog(IDD_INPUT_TBAR_NAME, parent) {}
    QString m_strName;

protected:
    // Builds the controls in code and gives them the ids that the data exchange looks up, so
    // IDC_TBAR_NAME here must match DoDataExchange.
    void BuildTemplate() override {
        setWindowTitle(QStringLiteral(u"ﾂｰﾙﾊﾞｰ名を入力してください"));
        auto* box = new QVBoxLayout(this);
        auto* label = new QLabel(QStringLiteral(u"ﾂｰﾙﾊﾞｰ名(&T)："), this);
        auto* edit = new QLineEdit(this);
        tvui::SetDlgCtrlID(edit, int(IDC_TBAR_NAME));
        label->setBuddy(edit);
        box->addWidget(label);
        box->addWidget(edit);
        auto* row = new QHBoxLayout;
        row->addStretch();
        const struct {
            const char16_t* text;
            int id;
        } buttons[] = {{u"OK", IDOK}, {u"ｷｬﾝｾﾙ", IDCANCEL}, {u"ﾍﾙﾌﾟ", IDHELP}};
        for (const auto& b : buttons) {
            auto* button = new QPushButton(QString::fromUtf16(b.text), this);
            tvui::SetDlgCtrlID(button, b.id);
            button->setDefault(b.id == IDOK);
            // The help button exists with its id but stays hidden.
            button->setVisible(b.id != IDHELP);
            row->addWidget(button);
        }
        box->addLayout(row);
    }
    // The caller puts the suggested name into m_strName before DoModal and reads the entered one
    // from it afterwards.
    void DoDataExchange(CDataExchange* pDX) override { DDX_Text(pDX, int(IDC_TBAR_NAME), m_strName); }
};

// Cursors of customise mode, drawn here: an arrow with a plus (copy), a double arrow (resize).
QCursor drawCursor(UINT id) {
    // The image starts transparent so that only the drawn shape shows. IDC_QN_COPY gives the
    // arrow; any other id gives the double arrow.
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    if (id == IDC_QN_COPY) {
        const QPoint arrow[] = {{0, 0}, {0, 15}, {4, 11}, {7, 17}, {9, 16}, {6, 10}, {11, 10}};
        p.setPen(Qt::black);
        p.setBrush(Qt::white);
        p.drawPolygon(arrow, 7);
        // The fill is 11 pixels wide and the outline rectangle 10, because drawRect with a one
        // pixel pen covers one pixel more than its size: both end at column 22.
        p.fillRect(QRect(12, 14, 11, 11), Qt::white);
        p.drawRect(QRect(12, 14, 10, 10));
        p.drawLine(14, 19, 20, 19);
        p.drawLine(17, 16, 17, 22);
        // The hot spot is the arrow's tip at 0,0; the resize cursor below has its hot spot in the
        // middle, at 15,15.
        return QCursor(QPixmap::fromImage(image), 0, 0);
    }
    p.setPen(Qt::black);
    p.setBrush(Qt::black);
    p.drawLine(4, 15, 27, 15);
    p.drawLine(15, 8, 15, 22);
    p.drawLine(16, 8, 16, 22);
    const QPoint left[] = {{4, 15}, {9, 10}, {9, 20}}, right[] = {{27, 15}, {22, 10}, {22, 20}};
    p.drawPolygon(left, 3);
    p.drawPolygon(right, 3);
    return QCursor(QPixmap::fromImage(image), 15, 15);
}

// The frame's view area: the client window of a multiple-document frame, else its centre.
QWidget* viewArea(QMainWindow* frame) { return frame ? frame->centralWidget() : nullptr; }

} // namespace

// ---- CqnToolbarInfo ----

std::vector<TBBUTTON> CqnToolbarInfo::CreateTButton(const CqnToolBarManager* manager) const {
    // Turns the description's table into button records, in table order. Without a table or with
    // no entries the result is empty, which is how user bars start.
    std::vector<TBBUTTON> out;
    if (!m_pTable || m_nCount <= 0) return out;
    for (int i = 0; i < m_nCount; ++i) {
        TBBUTTON b;
        // For a command the table position is a provisional image index; for a control it is
        // replaced below by the width.
        b.iBitmap = i;
        b.idCommand = int(m_pTable[i].nID);
        b.fsState = TBSTATE_ENABLED;
        b.fsStyle = m_pTable[i].nID == 0 ? TBSTYLE_SEP : TBSTYLE_BUTTON;
        // The defaults of the command are added to the entry's own bits, so a table entry can
        // extend the default attributes but cannot switch one off. The kind test below works on
        // the combined word.
        b.dwData = m_pTable[i].dwAttr | (manager ? manager->GetBtnDefAttr(m_pTable[i].nID) : 0);
        // A control button is a separator that holds its width.
        if ((b.dwData & tbattr::kKindMask) != tbattr::kCommand) {
            b.fsStyle = TBSTYLE_SEP;
            b.iBitmap = manager ? manager->GetCmbSize(m_pTable[i].nID) : 0;
        }
        out.push_back(b);
    }
    return out;
}

// ---- set-up ----

CqnToolBarManager::CqnToolBarManager() : m_curCopy(drawCursor(IDC_QN_COPY)), m_curResize(drawCursor(IDC_QN_RESIZE)) {}

// Tears down in an order that avoids double deletion. The list is copied and emptied first, and
// the holder is read before the bar goes. Each bar is deleted before its holder, because a holder
// deleted first would take the bar with it as a child.
CqnToolBarManager::~CqnToolBarManager() {
    ClearCurrentTbar(FALSE);
    delete m_pBand;
    std::vector<CqnToolBar*> bars = m_bars;
    m_bars.clear();
    for (CqnToolBar* bar : bars) {
        // Cut before the delete, so the bar does not reach a manager that is being destroyed.
        bar->m_pManager = nullptr;
        QWidget* holder = bar->parentWidget();
        // Only dock hosts and float frames belong to the manager; another parent, such as a page
        // showing a bar, is left alone.
        const bool hosted = holder && (holder->property("qnDockHost").toBool() || holder->property("qnFloatFrame").toBool());
        delete bar;
        if (hosted) delete holder;
    }
    if (m_pPopFrame) {
        // The popup frame is told that the manager is going before it is destroyed.
        m_pPopFrame->ManagerGone();
        m_pPopFrame->DestroyWindow();
    }
}

// Stores the set-up values. The tables are kept as pointers, not copied, so they must outlive the
// manager. The attribute and combo tables end at a record with id 0; the image table is measured
// by imageCount.
BOOL CqnToolBarManager::InitToolBarMgr(QMainWindow* frame, QWidget* owner, int imageCount,
                                       const CqnToolbarBtnImage* images, const CqnToolbarBtnInfo* defAttrs,
                                       const CqnToolbarCmbDef* combos, UINT message, const UINT* normalIds,
                                       const UINT* normalGroupIds, QSize normalButton, QSize normalImage,
                                       const UINT* largeIds, const UINT* largeGroupIds, QSize largeButton,
                                       QSize largeImage, CkProfileCustTbar* profile, CkProfileOutsideCmd* outside) {
    m_pFrame = frame;
    // Notifications go to the frame when no separate owner is given.
    m_pOwner = owner ? owner : frame;
    m_nImages = imageCount;
    m_pImages = images;
    m_pDefAttrs = defAttrs;
    m_pCombos = combos;
    m_nMessage = message;
    m_pBitmapIds = normalIds;
    m_pGroupIds = normalGroupIds;
    m_sizeButton = normalButton;
    m_sizeImage = normalImage;
    m_pBitmapIdsL = largeIds;
    m_pGroupIdsL = largeGroupIds;
    m_sizeButtonL = largeButton;
    m_sizeImageL = largeImage;
    m_pProfile = profile;
    m_pOutside = outside;
    if (m_pProfile) m_pProfile->Read();
    // Size 0 is the default; RestoreState replaces it when there is a profile. It runs last
    // because creating the user bars needs the tables, sizes and profile set above.
    m_nCurSize = 0;
    RestoreState();
    return TRUE;
}

// Registers a bar once, however often it is called. A bar that still has no parent is docked at
// the top, so that it sits in the frame until a saved or default place is applied; popups are not
// docked.
void CqnToolBarManager::keep(CqnToolBar* bar) {
    if (std::find(m_bars.begin(), m_bars.end(), bar) == m_bars.end()) m_bars.push_back(bar);
    if (!bar->IsPopupTbar() && m_pFrame && !bar->parentWidget()) dock(bar, qntb::DockSide::Top);
}

// Removes the bar from the list and from the selection and popup pointers, so none of them
// outlives it. It does not delete the bar; callers do that.
void CqnToolBarManager::forget(CqnToolBar* bar) {
    m_bars.erase(std::remove(m_bars.begin(), m_bars.end(), bar), m_bars.end());
    if (m_pCurBar == bar) {
        m_pCurBar = nullptr;
        m_nCurBtn = -1;
        m_nTracking = 0;
    }
    if (static_cast<CqnToolBar*>(m_pPopup) == bar) m_pPopup = nullptr;
}

// Makes a built-in bar, with its buttons restored from the profile where possible. The id is
// looked up here as well because CreateToolBar also reports TRUE for an id already taken. On
// failure the new bar is deleted and null returned.
CqnToolBar* CqnToolBarManager::AddToolBar(UINT id, const QString& name, UINT count, CqnToolbarBtnInfo* table,
                                          DWORD style, DWORD exStyle, UINT dockNextTo) {
    CqnToolbarInfo info(id, name, table, int(count));
    auto* bar = new CqnToolBar(id);
    if (!bar->CreateToolBar(this, &info, style, exStyle, dockNextTo, TRUE) || GetToolBar_Id(id)) {
        delete bar;
        return nullptr;
    }
    keep(bar);
    return bar;
}

// As AddToolBar, but the id is checked before the popup is created, and keep leaves a popup
// undocked.
CqnToolBarPopup* CqnToolBarManager::AddToolBarP(UINT id, const QString& name, UINT count, CqnToolbarBtnInfo* table) {
    CqnToolbarInfo info(id, name, table, int(count));
    auto* popup = new CqnToolBarPopup(id);
    if (GetToolBar_Id(id) || !popup->CreateToolBarPop(this, &info, FALSE)) {
        delete popup;
        return nullptr;
    }
    keep(popup);
    return popup;
}

// ---- look-ups ----

CqnToolBar* CqnToolBarManager::GetToolBar_idx(int index) const {
    // An index out of range gives null, so callers can pass the menu's index without checking it.
    return index >= 0 && index < GetToolbarCount() ? m_bars[size_t(index)] : nullptr;
}

CqnToolBar* CqnToolBarManager::GetToolBar_Id(UINT id) const {
    for (CqnToolBar* bar : m_bars)
        if (bar->GetBarID() == id) return bar;
    return nullptr;
}

// Compares titles exactly, case included. CreateNewToolBar uses this to refuse a name that is
// taken.
CqnToolBar* CqnToolBarManager::GetToolBar_name(const QString& name) const {
    for (CqnToolBar* bar : m_bars)
        if (bar->GetTitle() == name) return bar;
    return nullptr;
}

int CqnToolBarManager::GetToolbarIndex(const CqnToolBar* bar) const {
    const auto it = std::find(m_bars.begin(), m_bars.end(), bar);
    return it == m_bars.end() ? -1 : int(it - m_bars.begin());
}

// The id alone could belong to an ordinary bar, so the popup test must come before the cast.
CqnToolBarPopup* CqnToolBarManager::GetPopupTbar(UINT id) const {
    for (CqnToolBar* bar : m_bars)
        if (bar->GetBarID() == id && bar->IsPopupTbar()) return static_cast<CqnToolBarPopup*>(bar);
    return nullptr;
}

// Returns the lowest free id, so the id of a deleted bar is used again: with 20 and 22 taken the
// next is 21. Returns 0 when the range is full.
UINT CqnToolBarManager::GetNewToolbarID() const {
    // Ids of user bars stay within 20-99, those of user popups within 120-198.
    const UINT first = m_bPopState ? CkProfileCustTbar::kUserPopupFirst : CkProfileCustTbar::kUserBarFirst;
    const UINT last = m_bPopState ? CkProfileCustTbar::kUserPopupLast - 1 : CkProfileCustTbar::kUserBarLast;
    for (UINT id = first; id <= last; ++id)
        if (!GetToolBar_Id(id)) return id;
    return 0;
}

// Walks the table up to its closing id 0; the first record of a command wins. An unknown command
// gives 0, so it counts as having no special attributes.
DWORD CqnToolBarManager::GetBtnDefAttr(UINT id) const {
    if (id == 0 || !m_pDefAttrs) return 0;
    for (const CqnToolbarBtnInfo* r = m_pDefAttrs; r->nID != 0; ++r)
        if (r->nID == id) return r->dwAttr;
    return 0;
}

int CqnToolBarManager::GetCmbSize(UINT id) const {
    if (!m_pCombos) return 0;
    for (const CqnToolbarCmbDef* r = m_pCombos; r->nID != 0; ++r)
        if (r->nID == id) return r->nWidth;
    return 0;
}

// Picture index of a command: -1 when the table has none, 0 for a command with default attributes.
// Id 0 gives 8, the same value as kSeparatorWidth.
int CqnToolBarManager::GetBtnDefBmp(UINT id) const {
    if (id == 0) return 8;
    if (GetBtnDefAttr(id)) return 0;
    if (!m_pImages || m_nImages <= 0) return -1;
    // The table is sorted by command: strides of a twentieth find the block, then a scan; the
    // last record of the command wins.
    const int stride = std::max(m_nImages / 20, 1);
    // With 100 records the stride is 5. A jump is taken only while the record it lands on has a
    // smaller id, so start can never pass the first record of the command, even when several share
    // the id. Below 40 records the stride is 1.
    int start = 0;
    while (start + stride < m_nImages && m_pImages[start + stride].nID < id) start += stride;
    int found = -1;
    // The scan stops at the first larger id, which relies on the table being sorted.
    for (int i = start; i < m_nImages && m_pImages[i].nID <= id; ++i)
        if (m_pImages[i].nID == id) found = m_pImages[i].iImage;
    return found;
}

// Size 1 selects the large pictures; every other size, 2 included, uses the normal ones.
const UINT* CqnToolBarManager::GetBitmapId(int size) const { return size == 1 ? m_pBitmapIdsL : m_pBitmapIds; }
const UINT* CqnToolBarManager::GetBitmapIdG(int size) const { return size == 1 ? m_pGroupIdsL : m_pGroupIds; }

// Sizes 0 and 1 come from InitToolBarMgr, while size 2 has fixed measures. Other values fall back
// to the normal button size.
QSize CqnToolBarManager::GetButtonSize(int size) const {
    switch (size) {
    case 0: return m_sizeButton;
    case 1: return m_sizeButtonL;
    case 2: return QSize(47, 45);
    default: return m_sizeButton;
    }
}

QSize CqnToolBarManager::GetBitmapSize(int size) const {
    switch (size) {
    case 0: return m_sizeImage;
    case 1: return m_sizeImageL;
    case 2: return QSize(40, 39);
    default: return m_sizeButton;
    }
}

// ---- docking ----

void CqnToolBarManager::dock(CqnToolBar* bar, qntb::DockSide side, CqnToolBar* nextTo) {
    if (!m_pFrame || !bar) return;
    // Remembered before the bar is moved, because creating a new host changes the parent.
    QWidget* old = bar->parentWidget();
    Qt::ToolBarArea area = Qt::TopToolBarArea;
    switch (side) {
    case qntb::DockSide::Bottom: area = Qt::BottomToolBarArea; break;
    case qntb::DockSide::Left: area = Qt::LeftToolBarArea; break;
    case qntb::DockSide::Right: area = Qt::RightToolBarArea; break;
    default: break;
    }
    // A docked neighbour overrides the side: the bar goes to whatever area the neighbour is in
    // now. If the neighbour is not in a tool bar, the given side stands.
    if (nextTo)
        if (auto* host = qobject_cast<QToolBar*>(nextTo->parentWidget())) area = m_pFrame->toolBarArea(host);
    QToolBar* host = qobject_cast<QToolBar*>(old);
    // A bar already in a dock host keeps it and the host just moves to the new area. Otherwise a
    // new host is made, whose constructor takes the bar over.
    if (!host || !old->property("qnDockHost").toBool()) {
        host = new CqnDockHost(bar);
        host->setWindowTitle(bar->GetTitle());
        // Destroyed only after the new host has taken the bar; earlier, the bar would go with its
        // frame as a child.
        if (old && old->property("qnFloatFrame").toBool()) static_cast<CKMiniFrameWnd*>(old)->DestroyWindow();
    }
    // Set directly as well as through the host, because the orientation signal fires only when the
    // host's orientation really changes.
    bar->SetVertical(area == Qt::LeftToolBarArea || area == Qt::RightToolBarArea);
    host->setOrientation(bar->IsVertical() ? Qt::Vertical : Qt::Horizontal);
    m_pFrame->addToolBar(area, host);
    // A bar hidden by itself hides its host, so no empty strip remains. isVisibleTo is used
    // because isVisible would be FALSE merely because the frame is not shown yet.
    host->setVisible(bar->isVisibleTo(host));
}

// Moves the bar into a floating frame, reusing the one it is in. The frame is not shown here:
// callers decide on visibility and then call keepOnScreen again.
void CqnToolBarManager::floatAt(CqnToolBar* bar, const QPoint& screen, BOOL horizontal) {
    if (!bar) return;
    QWidget* old = bar->parentWidget();
    CqnFloatFrame* frame = nullptr;
    if (old && old->property("qnFloatFrame").toBool()) {
        frame = static_cast<CqnFloatFrame*>(old);
    } else {
        frame = new CqnFloatFrame;
        // A bar that cannot be closed gets no close button.
        const DWORD style = (bar->GetExStyle() & qntb::kExNoClose) ? WS_CAPTION : WS_CAPTION | WS_SYSMENU;
        // The 10 by 10 rectangle is just a start; take gives the frame its real size.
        frame->Create(QStringLiteral("ZlTbarFloat"), bar->GetTitle(), style,
                      CRect(screen.x(), screen.y(), screen.x() + 10, screen.y() + 10), m_pFrame, 0);
    }
    // Must come before take, which sizes the frame for this orientation.
    bar->SetVertical(!horizontal);
    frame->take(bar);
    // By now the bar is a child of the frame, so deleting the old host no longer takes it along.
    if (old && old != frame && old->property("qnDockHost").toBool()) old->deleteLater();
    frame->move(screen);
    keepOnScreen(frame);
}

void CqnToolBarManager::keepOnScreen(QWidget* frame) {
    // The frame with its decoration is moved back inside the screen.
    QRect g = frame->frameGeometry();
    const QRect area = ScreenArea();
    // Right is corrected before left and bottom before top, so a frame larger than the screen
    // keeps its top left corner visible. On a 1024 wide screen, a 1200 wide frame at 300 is first
    // moved to -176, then to 0.
    if (g.right() > area.right()) g.moveRight(area.right());
    if (g.left() < area.left()) g.moveLeft(area.left());
    if (g.bottom() > area.bottom()) g.moveBottom(area.bottom());
    if (g.top() < area.top()) g.moveTop(area.top());
    // move places the outer corner of a window, which matches frameGeometry, so the decoration is
    // counted once.
    frame->move(g.topLeft());
}

// The replacement applies to all managers, as it is kept in a static. An empty function brings the
// normal look-up back.
void CqnToolBarManager::SetWindowAtSource(std::function<QWidget*(const QPoint&)> source) {
    windowAtSource() = std::move(source);
}

QWidget* CqnToolBarManager::WindowAt(const QPoint& screen) {
    return windowAtSource() ? windowAtSource()(screen) : QApplication::widgetAt(screen);
}

void CqnToolBarManager::SetScreenSource(std::function<QRect()> source) { screenSource() = std::move(source); }

QRect CqnToolBarManager::ScreenArea() {
    if (screenSource()) return screenSource()();
    QScreen* screen = QGuiApplication::primaryScreen();
    // The whole screen, not just the part free of task bars. The fixed size applies when there is
    // no screen at all.
    return screen ? screen->geometry() : QRect(0, 0, 1024, 768);
}

// Places all bars: first the defaults from the extra styles, unless fromStateOnly, then the saved
// state over them. Returns FALSE when there are no bars.
BOOL CqnToolBarManager::RealizeToolbars(BOOL fromStateOnly, const QString& dockStateFile) {
    if (m_bars.empty()) return FALSE;
    if (!fromStateOnly) {
        for (CqnToolBar* bar : m_bars) {
            if (bar->IsUserBar() || bar->IsPopupTbar()) continue;
            // The neighbour's present area is used, so the order of the list matters: a neighbour
            // that comes later in it has not been placed by this loop yet.
            CqnToolBar* next = bar->GetDockNextTo() ? GetToolBar_Id(bar->GetDockNextTo()) : nullptr;
            const DWORD sides = bar->GetExStyle() & qntb::kExDockMask;
            qntb::DockSide side = qntb::DockSide::Top;
            // When several sides are allowed, the order is 0x2000 (top), 0x8000 (bottom), 0x1000
            // (left), 0x4000 (right). So 0xF000 gives top, 0x9000 bottom and 0x5000 left; no bit
            // at all gives top.
            if (!(sides & 0x2000) && (sides & 0x8000)) side = qntb::DockSide::Bottom;
            else if (!(sides & 0x2000) && (sides & 0x1000)) side = qntb::DockSide::Left;
            else if (!(sides & 0x2000) && (sides & 0x4000)) side = qntb::DockSide::Right;
            dock(bar, side, next);
        }
        // A second loop, so that the controls are laid out after every bar has got its
        // orientation.
        for (CqnToolBar* bar : m_bars)
            if (!bar->IsPopupTbar()) bar->RepositionCtrlButtons(TRUE);
    }
    RestoreDockedState(TRUE, dockStateFile);
    // Places read from another file are thereby stored in the profile's own state file.
    if (fromStateOnly) SaveState();
    return TRUE;
}

// ---- saved state ----

void CqnToolBarManager::RestoreState() {
    // Recreates the user's bars in the first pass and the user's popups in the second. Without a
    // profile nothing is restored and the size stays as it was.
    if (!m_pProfile) return;
    m_nCurSize = m_pProfile->GetButtonSize();
    for (int popups = 0; popups < 2; ++popups) {
        QList<UINT> ids;
        QStringList names;
        m_pProfile->GetUserBarInfo(popups, ids, names);
        for (int i = 0; i < ids.size(); ++i) {
            // Skips incomplete entries and ids already in use. names.value gives an empty string
            // when there are fewer names than ids, so a short list does not run out of range.
            if (ids[i] == 0 || names.value(i).isEmpty() || GetToolBar_Id(ids[i])) continue;
            // The description has no table; the buttons come from the profile, since the bar is
            // created with restore TRUE.
            CqnToolbarInfo info(ids[i], names[i], nullptr, 0);
            if (popups) {
                auto* popup = new CqnToolBarPopup(ids[i]);
                if (popup->CreateToolBarPop(this, &info, TRUE)) keep(popup);
                else delete popup;
            } else {
                auto* bar = new CqnToolBar(ids[i]);
                if (bar->CreateToolBar(this, &info, qnstyle::kUserBarStyle, qntb::kExDockMask, 0, TRUE)) keep(bar);
                else delete bar;
            }
        }
    }
}

// Writes the button size, the lists of user bars and popups, the buttons of all bars, and lastly
// the places. The lists matter for RestoreState, which makes exactly the bars named in them.
void CqnToolBarManager::SaveState() {
    if (!m_pProfile) return;
    m_pProfile->SetButtonSize(m_nCurSize);
    QList<UINT> barIds, popupIds;
    QStringList barNames, popupNames;
    for (CqnToolBar* bar : m_bars) {
        // Built-in bars are made by the application, so just their buttons and places are saved,
        // not their names.
        if (!bar->IsUserBar()) continue;
        (bar->IsPopupTbar() ? popupIds : barIds) << bar->GetBarID();
        (bar->IsPopupTbar() ? popupNames : barNames) << bar->GetTitle();
    }
    m_pProfile->SetUserBarInfo(0, barIds, barNames);
    m_pProfile->SetUserBarInfo(1, popupIds, popupNames);
    for (CqnToolBar* bar : m_bars) bar->SaveTbarState();
    // Every successful BeginTbarDockInf is paired with EndTbarDockInf. SaveDockState takes its
    // section name between the two, as RestoreDockedState does when reading.
    if (!m_pProfile->BeginTbarDockInf(1)) return;
    SaveDockState(m_pProfile->GetDockStateFile());
    m_pProfile->EndTbarDockInf();
}

BOOL CqnToolBarManager::SaveDockState(const QString& file) {
    // The places of the bars: one section per bar after the summary, all named from "ToolBar".
    const QString base = CkProfileCustTbar::GetCurSection();
    QList<plat::IniValue> values;
    // Counts written bars, not list positions, so skipped popups leave no gap in the section
    // numbers. RestoreDockedState relies on this when it reads sections 0 to count - 1.
    int n = 0;
    for (CqnToolBar* bar : m_bars) {
        if (bar->IsPopupTbar()) continue;
        const QString section = base + QStringLiteral("-Bar%1").arg(n++);
        QWidget* holder = bar->parentWidget();
        const bool floating = bar->GetDockSide() == qntb::DockSide::Floating;
        const bool visible = holder ? holder->isVisible() || (!holder->isWindow() && bar->isVisibleTo(holder)) : bar->isVisible();
        const QPoint pos = floating ? holder->pos() : (holder ? holder->pos() : QPoint());
        const auto add = [&](const char* key, const QString& value) {
            values.push_back({section, QString::fromLatin1(key), value});
        };
        add("BarID", QString::number(bar->GetBarID()));
        add("Visible", QString::number(visible ? 1 : 0));
        add("Horz", QString::number(bar->IsVertical() ? 0 : 1));
        add("Floating", QString::number(floating ? 1 : 0));
        // Stored as the number of the DockSide value, so reordering that enum would change the
        // meaning of saved files.
        add("Docking", QString::number(int(bar->GetDockSide())));
        add("XPos", QString::number(pos.x()));
        add("YPos", QString::number(pos.y()));
        add("MRUWidth", QString::number(bar->width()));
    }
    values.push_back({base + QStringLiteral("-Summary"), QStringLiteral("Bars"), QString::number(n)});
    return plat::iniWriteStrings(file, values) ? TRUE : FALSE;
}

// Applies the saved places to the bars that exist now. An empty file name means the profile's own
// state file; without a profile nothing happens.
void CqnToolBarManager::RestoreDockedState(BOOL showFloating, const QString& file) {
    if (!m_pProfile || !m_pProfile->BeginTbarDockInf(0)) return;
    const QString path = file.isEmpty() ? m_pProfile->GetDockStateFile() : file;
    const QString base = CkProfileCustTbar::GetCurSection();
    const int count = int(plat::iniReadInt(path, base + QStringLiteral("-Summary"), QStringLiteral("Bars"), 0));
    // The limit of 200 keeps a damaged count in the file from causing an endless read, and a
    // negative one gives no rounds.
    for (int n = 0; n < std::clamp(count, 0, 200); ++n) {
        const QString section = base + QStringLiteral("-Bar%1").arg(n);
        const auto num = [&](const char* key, int def) {
            return int(plat::iniReadInt(path, section, QString::fromLatin1(key), def));
        };
        CqnToolBar* bar = GetToolBar_Id(UINT(num("BarID", 0)));
        // A section whose bar is no longer there is passed over.
        if (!bar || bar->IsPopupTbar()) continue;
        const int side = num("Docking", 0);
        if (num("Floating", 0)) {
            floatAt(bar, QPoint(num("XPos", 0), num("YPos", 0)), num("Horz", 1) != 0);
            // A floating bar is shown when it was saved as visible and the caller wants floating
            // bars; otherwise its frame stays hidden but keeps its place.
            bar->window()->setVisible(num("Visible", 1) && showFloating);
            // Repeated after showing, since the size of the window decoration is known only then.
            keepOnScreen(bar->window());
        } else {
            // Limited to the four dock sides, 0 to 3, because Floating (4) is not a side the frame
            // can dock to.
            dock(bar, qntb::DockSide(std::clamp(side, 0, 3)));
            if (QWidget* host = bar->parentWidget()) host->setVisible(num("Visible", 1) != 0);
        }
    }
    m_pProfile->EndTbarDockInf();
}

// ---- changes ----

CqnToolBar* CqnToolBarManager::CreateNewToolBar() {
    // The id is taken before the dialog opens because the suggested name contains it, such as
    // ZilToolbar20.
    const UINT id = GetNewToolbarID();
    if (id == 0) return nullptr;
    CDlgInputTbarName dialog(m_pFrame);
    dialog.m_strName = QStringLiteral("ZilToolbar%1").arg(id);
    // Cancelling or clearing the name gives null, which dropOnNothing treats as a drop called off.
    if (dialog.DoModal() != IDOK || dialog.m_strName.isEmpty()) return nullptr;
    if (GetToolBar_name(dialog.m_strName)) {
        _ZilMessageBox(kMsgTbarNameUsed, MB_OK);
        return nullptr;
    }
    CqnToolbarInfo info(id, dialog.m_strName, nullptr, 0);
    auto* bar = new CqnToolBar(id);
    if (!bar->CreateToolBar(this, &info, qnstyle::kUserBarStyle, 0, 0, FALSE)) {
        delete bar;
        return nullptr;
    }
    keep(bar);
    return bar;
}

// Makes the popup of the description, or refills the bar that already has its id. Refilling keeps
// the object, so pointers to it stay valid.
void CqnToolBarManager::CreateNewPopup(CqnToolbarInfo* info) {
    if (!info) return;
    // Emptied from the end, undeletable buttons included. The count is read anew in each round
    // because DeleteButton may also drop a separator left at the end.
    if (CqnToolBar* bar = GetToolBar_Id(info->m_nID)) {
        while (bar->GetButtonCount() > 0) bar->DeleteButton(bar->GetButtonCount() - 1, FALSE, FALSE, TRUE);
        const std::vector<TBBUTTON> records = info->CreateTButton(this);
        bar->AddButtons(int(records.size()), records.data(), TRUE, TRUE);
        bar->SetToolbarBitmap(TRUE, FALSE);
        if (bar->IsPopupTbar()) static_cast<CqnToolBarPopup*>(bar)->RecalcLayout();
        bar->repaint();
        return;
    }
    auto* popup = new CqnToolBarPopup(info->m_nID);
    if (popup->CreateToolBarPop(this, info, FALSE)) keep(popup);
    else delete popup;
}

// Deletes user bars of this manager; built-in or unknown bars are ignored. The bar is forgotten
// first, so no look-up finds it while its deletion is pending.
void CqnToolBarManager::DeleteToolBar(CqnToolBar* bar) {
    if (!bar || !bar->IsUserBar() || GetToolbarIndex(bar) < 0) return;
    forget(bar);
    bar->m_pManager = nullptr;
    QWidget* holder = bar->parentWidget();
    bar->hide();
    if (holder && (holder->property("qnDockHost").toBool() || holder->property("qnFloatFrame").toBool())) {
        holder->hide();
        // Deferred, so that handlers of the bar still running can finish. The holder takes the bar
        // with it as its child.
        holder->deleteLater();
    } else {
        bar->deleteLater();
    }
    if (m_pFrame) m_pFrame->update();
}

// The sizes are set before the strip is rebuilt and the controls are laid out, since both should
// use the new size. Owners hear of it by a posted message, after the loop.
void CqnToolBarManager::SwitchToolbarSize(int size) {
    m_nCurSize = size;
    for (CqnToolBar* bar : m_bars) {
        bar->SetSizes(GetButtonSize(size), GetBitmapSize(size));
        bar->SetToolbarBitmap(TRUE, FALSE);
        bar->RepositionCtrlButtons(TRUE);
        NotifyToolbarChange(bar, 0, TRUE);
        if (bar->IsPopupTbar()) static_cast<CqnToolBarPopup*>(bar)->RecalcLayout();
    }
}

// Makes the command the face of the group buttons whose popup contains it. Does nothing before
// there is a popup frame.
int CqnToolBarManager::SetCuurFaceOfGroupButton(UINT command) {
    if (!m_pPopFrame) return 0;
    std::vector<UINT> popups;
    for (CqnToolBar* bar : m_bars) {
        if (!bar->IsPopupTbar()) continue;
        for (int i = 0; i < bar->GetButtonCount(); ++i)
            if (bar->GetButtonID(i) == command) popups.push_back(bar->GetBarID());
    }
    for (CqnToolBar* bar : m_bars) {
        if (bar->IsPopupTbar()) continue;
        bool changed = false;
        for (int i = 0; i < bar->GetButtonCount(); ++i) {
            const UINT pop = bar->GetButtonPopId(i);
            // Touches just the buttons that open one of the popups collected above.
            if (!pop || std::find(popups.begin(), popups.end(), pop) == popups.end()) continue;
            TBBUTTON b;
            bar->GetButton(i, &b);
            b.idCommand = int(command);
            // The old attribute bits stay and the new command's defaults are added. The record is
            // then replaced in place, without making or destroying a control.
            b.dwData |= GetBtnDefAttr(command);
            bar->DeleteButton(i, FALSE, FALSE, FALSE);
            bar->InsertButton(i, b, FALSE, FALSE);
            changed = true;
        }
        if (changed) bar->SetToolbarBitmap(TRUE, FALSE);
    }
    return 0;
}

// The bar's address travels in wParam. With post the receiver runs later, from the event loop;
// without it the receiver has finished before this returns. A sample bar reports to its parent
// with its own message instead of to the owner.
LRESULT CqnToolBarManager::NotifyToolbarChange(CqnToolBar* bar, LPARAM lParam, BOOL post) {
    if (!bar) return 0;
    QWidget* target = bar->IsSampleTbar() ? bar->parentWidget() : m_pOwner.data();
    const UINT message = bar->IsSampleTbar() ? bar->GetNotifyMessage() : m_nMessage;
    if (!target || message == 0) return 0;
    if (post) tvui::PostMessage(target, message, WPARAM(reinterpret_cast<quintptr>(bar)), lParam);
    else tvui::SendMessage(target, message, WPARAM(reinterpret_cast<quintptr>(bar)), lParam);
    return 0;
}

// FALSE means the button has no popup group, or the group's popup does not exist. Hiding applies
// to whichever popup is open, not necessarily the one of this button.
BOOL CqnToolBarManager::ShowPopup(BOOL show, CqnToolBar* bar, int index, BOOL delayed) {
    if (!bar) return FALSE;
    const UINT id = bar->GetButtonPopId(index);
    if (id == 0) return FALSE;
    CqnToolBarPopup* popup = GetPopupTbar(id);
    if (!popup) return FALSE;
    if (show) {
        // Closed at once, without the delay, so that two popups are not open together.
        if (m_pPopup && m_pPopup != popup) m_pPopup->Show(FALSE, nullptr, -1, FALSE);
        popup->Show(TRUE, bar, index, delayed);
    } else if (m_pPopup) {
        m_pPopup->Show(FALSE, nullptr, -1, delayed);
    }
    return TRUE;
}

// Opens the popup of the group button under the point, or closes the open one anywhere else.
// DoMouseMove uses it for hovering as well, with delayed TRUE.
BOOL CqnToolBarManager::DoRButtonDown(CqnToolBar* bar, UINT, CPoint point, BOOL delayed) {
    const int hit = bar->HitTest(point);
    if (hit >= 0 && bar->GetButtonPopId(hit)) {
        ShowPopup(TRUE, bar, hit, delayed);
    } else if (m_pPopup) {
        m_pPopup->Show(FALSE, nullptr, -1, FALSE);
        m_pPopup = nullptr;
    }
    return FALSE;
}

// ---- customise mode ----

void CqnToolBarManager::SetCustomizing(BOOL on) { m_bCustomizing = on; }

void CqnToolBarManager::EnableAllView(BOOL enable) {
    if (QWidget* view = viewArea(m_pFrame)) view->setEnabled(enable);
}

// The state is saved before any change is made. The view is disabled, but the customising flag is
// set separately, through SetCustomizing.
void CqnToolBarManager::StartCustomize() {
    SaveState();
    ClearCurrentTbar(TRUE);
    EnableAllView(FALSE);
}

void CqnToolBarManager::EndCustomize() {
    ClearCurrentTbar(TRUE);
    m_bCustomizing = FALSE;
    // Dropped so that later guide texts go nowhere; setGuide ignores a missing label.
    m_pGuide = nullptr;
    if (m_pFrame) m_pFrame->setEnabled(true);
    EnableAllView(TRUE);
    for (CqnToolBar* bar : m_bars) {
        if (bar->IsPopupTbar() || !bar->isVisible()) continue;
        // Control windows in the visible bars are enabled again; popups and hidden bars are passed
        // over.
        for (int i = 0; i < bar->GetButtonCount(); ++i)
            if (QWidget* c = bar->GetCtrlButton(i)) c->setEnabled(true);
    }
}

void CqnToolBarManager::setGuide(const QString& text) {
    if (m_pGuide) m_pGuide->setText(text);
}

// A group button is described by its popup's title. For an outside command the first line of the
// resource text is kept and the command's name becomes the second line; without a name the
// resource text is used whole.
QString CqnToolBarManager::guideText(CqnToolBar* bar, int index) const {
    const UINT id = bar->GetButtonID(index);
    if (const UINT pop = bar->GetButtonPopId(index)) {
        const CqnToolBar* popup = GetToolBar_Id(pop);
        return (popup ? popup->GetTitle() : QString()) + QStringLiteral(u" ﾎﾟｯﾌﾟｱｯﾌﾟｸﾞﾙｰﾌﾟ");
    }
    QString text;
    tvui::LoadResString(id, text);
    if (id >= ID_OUTSIDE_FIRST && id <= ID_OUTSIDE_LAST && m_pOutside) {
        QString name;
        m_pOutside->GetCmdName(int(id - ID_OUTSIDE_FIRST), name, 1);
        if (!name.isEmpty()) return QStringLiteral("%1\n%2").arg(text.section(u'\n', 0, 0), name);
    }
    return text;
}

// Selects a button, clearing the old selection first so that the previously selected bar is
// repainted without its mark. With a negative index the bar is recorded but no rectangle or guide
// text is set.
void CqnToolBarManager::SetCurrentTbar(CqnToolBar* bar, int index, BOOL redraw) {
    ClearCurrentTbar(redraw);
    m_pCurBar = bar;
    m_nCurBtn = index;
    if (!bar || index < 0) return;
    bar->GetItemRect(index, &m_rcSelect);
    if (redraw) bar->repaint();
    setGuide(guideText(bar, index));
}

// The fields are reset before the repaint, so the bar is drawn as unselected. m_nTracking is left
// alone, which is why DoLButtonDown sets it after selecting.
void CqnToolBarManager::ClearCurrentTbar(BOOL redraw) {
    CqnToolBar* bar = m_pCurBar;
    m_pCurBar = nullptr;
    m_nCurBtn = -1;
    m_rcSelect = CRect();
    if (bar && redraw) bar->repaint();
    setGuide(QString());
}

void CqnToolBarManager::ReDrawToolbar(CqnToolBar* bar) {
    if (m_bCustomizing && bar && bar == m_pCurBar && m_nCurBtn >= 0) bar->update();
}

QRect CqnToolBarManager::DragFrame() const {
    return m_pBand && m_pBand->isVisible() ? m_pBand->geometry() : QRect();
}

// Takes a rectangle in coordinates of the selected bar. Null ends the drag and clears m_rcDrag; a
// rectangle that is empty or equal to the selection just hides the frame, as nothing has moved.
void CqnToolBarManager::TrackButtonRect(const CRect* rect) {
    if (!rect || !m_pCurBar) {
        if (m_pBand) m_pBand->hide();
        m_rcDrag = CRect();
        return;
    }
    if (rect->IsRectEmpty() || *rect == m_rcSelect) {
        if (m_pBand) m_pBand->hide();
        return;
    }
    // The drag frame: a rubber band on the screen.
    if (!m_pBand) m_pBand = new QRubberBand(QRubberBand::Rectangle);
    // The band has no parent, so its geometry is in screen coordinates and it can leave the bar.
    const QPoint origin = m_pCurBar->mapToGlobal(QPoint(rect->left, rect->top));
    m_pBand->setGeometry(QRect(origin, QSize(rect->Width(), rect->Height())));
    m_pBand->show();
    m_rcDrag = *rect;
}

// Returns FALSE when no button was taken, TRUE when the click was used up. TRUE also comes back
// for a button that may not be moved, which is then not selected.
BOOL CqnToolBarManager::DoLButtonDown(CqnToolBar* bar, UINT, CPoint point) {
    const int hit = bar->HitTest(point);
    if (hit < 0) return FALSE;
    TBBUTTON b;
    bar->GetButton(hit, &b);
    // A plain separator has id 0 and cannot be picked up; a control is a separator too, but
    // carries its id and passes.
    if ((b.fsStyle & TBSTYLE_SEP) && b.idCommand == 0) return FALSE;
    if (!bar->IsCustmizable() || !bar->IsButtonDeleteAble(hit)) return TRUE;
    SetCurrentTbar(bar, hit, TRUE);
    m_ptStart = point;
    m_nTracking = 1;
    // The last 5 pixels of a resizable control start a resize (tracking 2) instead of a move
    // (tracking 1): with the right edge at 100, x from 95 on.
    if (bar->IsButtonResizeAble(hit) && bar->GetCtrlButton(hit) && point.x >= m_rcSelect.right - 5) {
        m_curSaved = bar->cursor();
        bar->setCursor(m_curResize);
        m_bCursorSet = true;
        m_nTracking = 2;
    }
    return TRUE;
}

BOOL CqnToolBarManager::DoMouseMove(CqnToolBar* bar, UINT keys, CPoint point) {
    if (!m_bCustomizing && !m_nTracking) {
        // Hovering over a group button opens its popup after the delay.
        DoRButtonDown(bar, keys, point, TRUE);
        return TRUE;
    }
    if (m_bPopState) return TRUE;
    if (bar != m_pCurBar) return TRUE;
    // Buttons dragged out of a sample bar are copied, so the copy cursor shows whatever keys are
    // held.
    if (bar->IsSampleTbar()) {
        if (m_nTracking) {
            bar->setCursor(m_curCopy);
            CRect r = m_rcSelect;
            r.OffsetRect(point.x - m_ptStart.x, point.y - m_ptStart.y);
            TrackButtonRect(&r);
        }
        return TRUE;
    }
    if (!bar->IsCustmizable()) return TRUE;
    // In Windows mouse messages 0x0001 is the left button and 0x0008 the Ctrl key. Without a drag,
    // the cursor just shows whether the selected control's edge can be pulled.
    if (!(keys & 0x0001) || !m_nTracking) {
        const bool overEdge = m_nCurBtn >= 0 && bar->IsButtonResizeAble(m_nCurBtn) && bar->GetCtrlButton(m_nCurBtn) &&
                              m_rcSelect.PtInRect(point) && point.x >= m_rcSelect.right - 5;
        bar->setCursor(overEdge ? m_curResize : QCursor());
        return TRUE;
    }
    if (m_nTracking == 2) {
        // The frame stops following closer than 20 pixels to the left edge, so it cannot turn
        // inside out.
        if (point.x > m_rcSelect.left + 20) {
            CRect r = m_rcSelect;
            r.right = point.x;
            TrackButtonRect(&r);
        }
        return TRUE;
    }
    bar->setCursor((keys & 0x0008) ? m_curCopy : (m_bCursorSet ? m_curSaved : QCursor()));
    // Offset from the original rectangle by the whole way since the press, not from the last move,
    // so no error adds up.
    CRect r = m_rcSelect;
    r.OffsetRect(point.x - m_ptStart.x, point.y - m_ptStart.y);
    TrackButtonRect(&r);
    return TRUE;
}

// Removes the button, unless it is undeletable, and tidies the separators. Taking B at index 2
// from A | B | C leaves separators at 1 and 2, and the one at 2 goes, giving A | C.
void CqnToolBarManager::deleteFromSource(CqnToolBar* source, int index) {
    source->DeleteButton(index, TRUE, TRUE, TRUE);
    // Two separators left side by side: one goes.
    if (index > 0 && index < source->GetButtonCount() && source->GetButtonID(index) == 0 &&
        source->GetButtonID(index - 1) == 0) {
        TBBUTTON a, b;
        source->GetButton(index - 1, &a);
        source->GetButton(index, &b);
        if ((a.fsStyle & TBSTYLE_SEP) && (b.fsStyle & TBSTYLE_SEP)) source->DeleteButton(index, FALSE, TRUE, FALSE);
    }
    // Posted rather than done here, because DoLButtonUp goes on using the bar after the drop.
    if (source->GetButtonCount() == 0) tvui::PostMessage(source, WMQN_DELETETOOLBAR);
}

// A drop outside all bars. A copy, or a button from a sample bar, gets a new floating bar; an
// ordinary drag removes the button from its bar.
void CqnToolBarManager::dropOnNothing(CqnToolBar* source, int index, const QPoint& screen, BOOL copy) {
    if (source->IsSampleTbar() || copy) {
        TBBUTTON b;
        source->GetButton(index, &b);
        CqnToolBar* bar = CreateNewToolBar();
        // No name was given or no id was free: the source stays unchanged.
        if (!bar) return;
        b.fsState = TBSTATE_ENABLED;
        bar->InsertButton(0, b, TRUE, TRUE);
        bar->SetToolbarBitmap(TRUE, FALSE);
        NotifyToolbarChange(bar, 0, TRUE);
        SetCurrentTbar(bar, 0, FALSE);
        floatAt(bar, screen, TRUE);
        bar->window()->show();
        keepOnScreen(bar->window());
        return;
    }
    // The selection is cleared first, as its index may not exist after the deletion.
    ClearCurrentTbar(FALSE);
    deleteFromSource(source, index);
}

void CqnToolBarManager::dropOnBar(CqnToolBar* source, int index, CqnToolBar* target, const QPoint& screen,
                                  BOOL copy) {
    const QPoint at = target->mapFromGlobal(screen);
    int drop = target->HitTest(CPoint(at.x(), at.y()));
    // A drop past the last button appends; a miss nearer the start inserts at 0.
    if (drop == qntb::kHitEnd) drop = target->GetButtonCount();
    else if (drop < 0) drop = 0;
    TBBUTTON b;
    source->GetButton(index, &b);
    const UINT pop = source->GetButtonPopId(index);
    for (int i = 0; i < target->GetButtonCount(); ++i) {
        // Group buttons are compared by their popup, because SetCuurFaceOfGroupButton changes
        // their command id. A button the target already has is not added, and the source keeps its
        // own. Id 0 is exempt, so separators may repeat.
        const bool same = pop ? target->GetButtonPopId(i) == pop : target->GetButtonID(i) == UINT(b.idCommand);
        if (same && b.idCommand != 0) {
            NotifyToolbarChange(target, 0, FALSE);
            return;
        }
    }
    b.fsState = TBSTATE_ENABLED;
    // The source's control window stays with the source; the target makes its own.
    const int made = target->InsertButton(drop, b, TRUE, TRUE);
    NotifyToolbarChange(target, 0, FALSE);
    // Removed after the insertion, from a record copied beforehand, so the button is on the target
    // before it leaves the source.
    if (!copy && !source->IsSampleTbar()) deleteFromSource(source, index);
    SetCurrentTbar(target, made, FALSE);
    if (source->GetButtonCount() > 0 || copy) target->SetToolbarBitmap(TRUE, FALSE);
    target->repaint();
}

BOOL CqnToolBarManager::DoLButtonUp(CqnToolBar* bar, UINT keys, CPoint point) {
    // Hides the drag frame whatever the outcome, before any dialog of the drop can open.
    TrackButtonRect(nullptr);
    if (m_bPopState) {
        return FALSE;
    }
    const int tracking = m_nTracking;
    if (bar == m_pCurBar && tracking && m_nCurBtn >= 0 && (bar->IsCustmizable() || bar->IsSampleTbar())) {
        const int index = m_nCurBtn;
        const int dx = point.x - m_ptStart.x, dy = point.y - m_ptStart.y;
        const bool copy = keys & 0x0008;
        // A way of up to 2 pixels in both directions counts as a click and leaves the button
        // selected where it is; 3 pixels in one direction make a drag.
        if (tracking == 1 && (std::abs(dx) > 2 || std::abs(dy) > 2)) {
            CRect dropped = m_rcSelect;
            dropped.OffsetRect(dx, dy);
            const QPoint screen = bar->mapToGlobal(QPoint(point.x, point.y));
            // Moving within the same bar is tried first. A sample bar is not rearranged, so -1
            // sends its button straight to the search for a target bar.
            const int moved = bar->IsSampleTbar() ? -1 : bar->MoveButton(index, dropped);
            if (moved >= 0) {
                SetCurrentTbar(bar, std::min(moved, bar->GetButtonCount() - 1), TRUE);
            } else {
                // A popup counts as no target. A target that is not customisable, or is a sample
                // bar, is left unchanged.
                CqnToolBar* target = CqnToolBar::FromWidget(WindowAt(screen));
                if (!target || target->IsPopupTbar()) dropOnNothing(bar, index, screen, copy);
                else if (target != bar && target->IsCustmizable() && !target->IsSampleTbar())
                    dropOnBar(bar, index, target, screen, copy);
            }
            NotifyToolbarChange(bar, 0, TRUE);
        } else if (tracking == 2) {
            // The new width is the old one plus the way dragged: 100 and 20 to the right give 120.
            // ChangeCtrlButtonSize applies the lower limit.
            bar->ChangeCtrlButtonSize(index, m_rcSelect.Width() + dx);
            bar->RepositionCtrlButtons(TRUE);
            // Selected again so that m_rcSelect holds the new rectangle for the next drag.
            SetCurrentTbar(bar, index, TRUE);
        }
    }
    m_nTracking = 0;
    // A resize puts back the cursor saved at the press; after a move the bar returns to the
    // inherited cursor.
    if (m_bCursorSet) {
        bar->setCursor(m_curSaved);
        m_bCursorSet = false;
    } else {
        bar->unsetCursor();
    }
    return FALSE;
}
