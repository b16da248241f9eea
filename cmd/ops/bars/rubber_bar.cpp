/*
 * Builds a row of child controls from two static tables, a selection table and a main table, and
 * ties it to the command held in m_pOperate. ckCreateIn makes the window, ckSetItemDef swaps the
 * tables, and both clear the old items before ckLayoutItems appends new ones. The layout fixes the
 * bar's size and ends in ckShowInPane, which makes the pane's button take that size. Afterwards,
 * idle updates ask the command for the state of the controls, while the event filter sees their
 * keys before they do.
 */
#include "cmd/ops/bars/rubber_bar.h"

#include "cmd/app/doc.h"
#include "cmd/app/main_frame.h"
#include "cmd/ops/bars/rbar_items.h"
#include "cmd/ops/core/operate.h"
#include "db/draw/gdi.h"
#include "ui/frame/ex_frame.h"
#include "ui/frame/ex_toolbar.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/sys_color.h"
#include "ui/kit/win_msg.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QPainter>

#include <unordered_map>

namespace {

// The update of one control of the bar: enable, check and text act on the control.
class CKCtrlCmdUI : public CCmdUI {
public:
    CKCtrlCmdUI(QWidget* control, UINT id) : m_pCtrl(control) { m_nID = id; }
    void Enable(BOOL on) override {
        m_bEnableChanged = TRUE;
        m_bEnabled = on ? TRUE : FALSE;
        // Idle passes repeat, so the state is written only when it differs.
        if (m_pCtrl->isEnabled() != (on != 0)) m_pCtrl->setEnabled(on != 0);
    }
    void SetCheck(int check) override { tvui::SendMessage(m_pCtrl, BM_SETCHECK, WPARAM(check), 0); }
    void SetRadio(BOOL on) override { SetCheck(on ? 1 : 0); }
    void SetText(const QString& text) override {
        if (auto* button = dynamic_cast<CorButton*>(m_pCtrl)) {
            if (button->GetWindowText() != text) button->SetWindowText(text);
        } else if (auto* edit = qobject_cast<QLineEdit*>(m_pCtrl)) {
            // QLineEdit::setText moves the cursor and drops the selection, so an unchanged text
            // must not be written again while the user edits.
            if (edit->text() != text) edit->setText(text);
        }
    }

private:
    QWidget* m_pCtrl;
};

// Keyed by table address, not content. Entries stay for the life of the process, so the tables are
// expected to have static storage.
std::unordered_map<const void*, UINT>& identities() {
    static std::unordered_map<const void*, UINT> map;
    return map;
}

// The cast is unchecked: call it only with key press or release events.
bool isKey(const QEvent* e, std::initializer_list<int> keys) {
    const auto* k = static_cast<const QKeyEvent*>(e);
    for (int key : keys)
        if (k->key() == key) return true;
    return false;
}

} // namespace

// The closing record stops the table walks in ckLayoutItems and ckGetTipText, which are given no
// length.
const CKRBarItemDef g_ckDefaultRBarDef[] = {
    {91, 20, 0, 0, {}, nullptr}, {99, 35, 0, 0, {}, nullptr},  {98, 54, 0, 0, {}, nullptr},
    {97, 20, 0, 0, {}, nullptr}, {135, 30, 0, 0, {}, nullptr}, {0, 0, 0, 0, {}, nullptr}};

int CorRubberBar::s_nCharUnit = 0;

CorRubberBar::CorRubberBar(int autoDelete) : CqnDialog(6668u, nullptr), m_bAutoDelete(autoDelete) {
    setWindowFlags(Qt::Widget);
    // Closing must not delete the object by itself; closeEvent decides that from m_bAutoDelete.
    setAttribute(Qt::WA_DeleteOnClose, false);
    tvui::followIdleUpdates(this);
}

CorRubberBar::~CorRubberBar() {
    // The bar goes with its pane, often after the command it showed: only the items are freed.
    m_pOperate = nullptr;
    ckClearItems();
}

UINT CorRubberBar::ckDefIdentity(const CKRBarItemDef* def) {
    if (!def) return kPlaceholderCmd;
    auto& map = identities();
    auto it = map.find(def);
    if (it != map.end()) return it->second;
    // Ids follow the order of first request: the first table gets 0x7000, the second 0x7001. After
    // 4096 tables the modulo wraps and ids repeat.
    const UINT id = kDefIdFirst + UINT(map.size() % (kDefIdLast - kDefIdFirst + 1));
    map.emplace(def, id);
    return id;
}

CMFCToolBarButton* CorRubberBar::placeholder(CkExMFCToolBar* pane) {
    if (!pane || pane->GetCount() < 1) return nullptr;
    const int index = pane->CommandToIndex(kPlaceholderCmd);
    // ckShowInPane renumbers the button with a table identity, after which the search for 1176
    // finds nothing and button 0 is used. The slot therefore has to be the first button of the
    // pane.
    return pane->GetButton(index >= 0 ? index : 0);
}

CkExMFCToolBar* CorRubberBar::paneBar() const {
    QWidget* frame = m_pDoc ? m_pDoc->ckGetMainFrameWnd() : tvui::mainWindow();
    if (!frame) return nullptr;
    return dynamic_cast<CkExMFCToolBar*>(CkExMDIFrameWnd::GetPane(frame, UINT(m_nPaneId)));
}

int CorRubberBar::ckCreateIn(CkExMFCToolBar* pane) {
    ckClearItems();
    if (!pane) return 0;
    setParent(pane, Qt::Widget);
    if (!Create(pane)) return 0;
    // Must be set before ckLayoutItems, which does nothing while it is false.
    m_bWindow = true;
    hide();
    // The bar takes the placeholder's place: the button shows the child with its command id.
    if (auto* slot = dynamic_cast<CToolBarCtrlButton*>(placeholder(pane))) {
        tvui::SetDlgCtrlID(this, int(slot->m_nID));
        slot->PlaceControl();
    }
    ckLayoutItems();
    return 1;
}

void CorRubberBar::ckSetItemDef(const CKRBarItemDef* selDef, const CKRBarItemDef* mainDef, BOOL force) {
    if (!mainDef) {
        ckClearItems();
        m_pSelDef = nullptr;
        m_pMainDef = nullptr;
        m_nWidth = 100;
        return;
    }
    // Only the pointers are compared; a table whose contents changed in place needs force.
    if (selDef == m_pSelDef && mainDef == m_pMainDef && !force) return;
    ckClearItems();
    m_pSelDef = selDef;
    m_pMainDef = mainDef;
    // Before the window exists this merely leaves the tables stored, and ckCreateIn lays them out
    // later.
    ckLayoutItems();
}

void CorRubberBar::ckClearItems() {
    // The command is called while the items still exist, and not at all for an empty bar, so
    // clearing twice notifies it once.
    if (m_pOperate && !m_items.empty()) m_pOperate->ckReserved173();
    std::vector<CRBI_Base*> items;
    // The member list is emptied before anything is destroyed, so code that re-enters the bar
    // during ckDestroy finds no half-destroyed items.
    items.swap(m_items);
    for (CRBI_Base* item : items) item->ckDestroy();
    m_itemX.clear();
}

// Appends to m_items and m_itemX without clearing them, so callers run ckClearItems first. Having
// no table or no window counts as success and returns 1.
int CorRubberBar::ckLayoutItems() {
    if ((!m_pSelDef && !m_pMainDef) || !m_bWindow) return 1;
    CkExMFCToolBar* pane = paneBar();
    CMFCToolBarButton* button = placeholder(pane);
    if (!button) return 0;
    ++m_nLayouts;
    hide();

    // The vertical extent of every item: the placeholder's height, at least a button's. Only a
    // shown pane has been laid out: a hidden one (the frame not yet shown at start-up, its
    // workspace just restored) still has the default size of a new window, 640 x 480, and its
    // placeholder would make the bar (and so the pane, which takes the bar's size) that high.
    const int buttonHeight = CkExMFCToolBar::ButtonSize(CkExMFCToolBar::IsLargeIcons()).height();
    const int top = 0;
    const int bottom = std::max(pane->isVisible() ? button->Rect().height() : 0, buttonHeight);

    CFont* barFont = GetComVarFont();
    if (barFont) setFont(barFont->font());
    const QFont font = this->font();
    if (s_nCharUnit == 0) {
        const QFontMetrics fm(font);
        // Half the average width of ten full-width characters, rounded: 120 pixels give (120 + 10)
        // / 20 = 6. A later font change does not alter it until ckResetCharUnit sets it back to 0.
        s_nCharUnit = (fm.horizontalAdvance(QStringLiteral(u"国国国国国国国国国国")) + 10) / 20;
    }
    const int unit = s_nCharUnit;

    int x = 2;
    // Places one record at x and advances x. Spacer widths are plain pixels, other widths are
    // quarters of the character unit: with unit 6, width 20 gives 20 * 6 / 4 = 30 pixels, so a
    // rectangle starting at 2 ends at 32.
    auto place = [&](const CKRBarItemDef& rec, UINT id, bool separator) {
        const UINT code = rec.code & RBC_MASK;
        if (code == RBC_SPACER) {
            x += rec.width;
            return;
        }
        if (code == RBC_SKIP) return;
        CRect rect(x, top, x + (separator ? 2 * unit : rec.width * unit / 4), bottom);
        CRBI_Base* item = _ckNewRBarItem(code);
        if (!item) {
            x += 4;
            return;
        }
        // Pushed together with the item below, so both vectors keep the same length and order.
        m_itemX.push_back(x);
        if (item->ckCreate(m_pDoc, rec, &font, this, rect, id)) {
            if (QWidget* w = item->ckGetWnd()) {
                watchControl(w);
                if (id != 0) w->setToolTip(ckGetTipText(id));
            }
        }
        // Stored even when ckCreate failed, so that ckClearItems still destroys it.
        m_items.push_back(item);
        // The step starts from rect.right as it stands after ckCreate. An edge left at 32 puts the
        // next item at 34, or at 32 directly after a label.
        x = separator ? x + 2 * unit : rect.right + (code == RBC_LABEL ? 0 : 2);
    };
    auto layTable = [&](const CKRBarItemDef* table) {
        for (const CKRBarItemDef* rec = table; rec && (rec->code & RBC_MASK) != RBC_END; ++rec) {
            const UINT code = rec->code & RBC_MASK;
            // Labels get id 0, which gives them no tool tip here.
            place(*rec, code == RBC_LABEL ? 0 : code, false);
        }
    };
    layTable(m_pSelDef);
    if (m_pSelDef) {
        CKRBarItemDef sep;
        sep.code = RBC_SEPARATOR;
        place(sep, 0, true);
    }
    layTable(m_pMainDef);

    // x starts at 2, so empty tables leave it there and the width falls back to 100; an x of 34
    // gives 36.
    m_nWidth = x > 9 ? x + 2 : 100;
    // The size has to be final before ckShowInPane, which compares the slot's width hint with
    // m_nWidth.
    setFixedSize(m_nWidth, bottom);
    move(0, 0);
    ckShowInPane(1);
    if (m_pOperate) {
        m_pOperate->ckReserved172();
        m_pOperate->ckSetBarFocus(1);
    }
    return 1;
}

void CorRubberBar::ckShowInPane(BOOL show) {
    if (!m_bWindow) return;
    if (!show) {
        lower();
        hide();
        return;
    }
    CkExMFCToolBar* pane = paneBar();
    CMFCToolBarButton* button = placeholder(pane);
    if (!button) return;
    const UINT identity = ckDefIdentity(m_pMainDef);
    QWidget* slot = button->Widget();
    // The pane is laid out again only when the table or the width changed; otherwise the bar is
    // just raised and shown.
    if (button->m_nID != identity || (slot && slot->sizeHint().width() != m_nWidth)) {
        // Bar and button are renumbered together, because the button finds its child by this id.
        tvui::SetDlgCtrlID(this, int(identity));
        button->m_nID = identity;
        // The slot is no command: the frame's idle update leaves it (and the bar) alone.
        if (QAction* action = button->Action()) {
            tvui::SetDlgCtrlID(action, 0);
            action->setEnabled(true);
        }
        // The slot keeps its place on the bar and takes the bar's new size.
        if (slot) {
            slot->updateGeometry();
            if (slot->isHidden() && pane->isVisible()) pane->AdjustLayout();
        } else {
            pane->AdjustLayout();
        }
        // Runs the pending layout now instead of in a later event, so the slot has its geometry
        // before the bar is shown.
        if (pane->layout()) pane->layout()->activate();
    }
    raise();
    QWidget::show();
}

QString CorRubberBar::ckGetTipText(UINT id) const {
    const UINT code = id & RBC_MASK;
    // Either table may be null; the inner loop then ends at once.
    for (const CKRBarItemDef* table : {m_pSelDef, m_pMainDef})
        for (const CKRBarItemDef* rec = table; rec && (rec->code & RBC_MASK) != RBC_END; ++rec)
            if ((rec->code & RBC_MASK) == code)
                return rec->tip ? QString::fromUtf16(rec->tip) : _ckGetItemTipText(code, rec->flags);
    return QString();
}

BOOL CorRubberBar::OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) {
    if (m_pOperate && isVisible() && m_pOperate->OnCmdMsg(id & RBC_MASK, code, cmdUI)) return TRUE;
    // The bar is no modal dialog: item 9 is not the help button, nor 1 and 2 OK and Cancel.
    return CqnDlgBase::OnCmdMsg(id, code, cmdUI);
}

LRESULT CorRubberBar::OnIdleUpdateCmdUI() {
    if (!m_pOperate || !isVisible()) return 0;
    // Walks m_items itself, so an update handler must not rebuild or clear the bar while this
    // runs.
    for (CRBI_Base* item : m_items) {
        QWidget* w = item->ckGetWnd();
        const int id = w ? tvui::GetDlgCtrlID(w) : 0;
        if (id <= 0) continue;
        CKCtrlCmdUI ui(w, UINT(id));
        m_pOperate->OnCmdMsg(UINT(id) & RBC_MASK, CN_UPDATE_COMMAND_UI, &ui);
    }
    if (dynamic_cast<CMainFrame*>(QApplication::activeWindow())) m_pOperate->ckSetBarFocus(0);
    return 1;
}

LRESULT CorRubberBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_IDLEUPDATECMDUI:
        OnIdleUpdateCmdUI();
        return 1;
    case WM_ERASEBKGND:
        // Reports the background as erased; paintEvent fills it.
        return 1;
    default:
        return CqnDialog::WindowProc(message, wParam, lParam);
    }
}

void CorRubberBar::FillBarBackground(QPainter* dc, const QRect& rect) {
    dc->fillRect(rect, tvui::toQColor(tvui::visualColor(tvui::VisualColor::BarFace)));
}

void CorRubberBar::paintEvent(QPaintEvent*) {
    if (!isVisible()) return;
    QPainter dc(this);
    FillBarBackground(&dc, rect());
}

void CorRubberBar::closeEvent(QCloseEvent* e) {
    e->accept();
    ckClearItems();
    hide();
    // From here ckHasWindow returns 0 and layouts do nothing until ckCreateIn runs again.
    m_bWindow = false;
    // Deletion is deferred because the object is still handling its own close event.
    if (m_bAutoDelete) deleteLater();
}

// Bypasses CqnDialog's handling; QWidget leaves the key unaccepted, so Qt passes it to the parent.
void CorRubberBar::keyPressEvent(QKeyEvent* e) { QWidget::keyPressEvent(e); }

void CorRubberBar::watchControl(QWidget* control) {
    control->installEventFilter(this);
    // Keys go to the focused inner widget of a compound control, so its children need the filter
    // too. Children added later are not covered.
    for (QWidget* child : control->findChildren<QWidget*>()) child->installEventFilter(this);
}

bool CorRubberBar::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::KeyPress || type == QEvent::KeyRelease) {
        // Enter on a push button presses it as Space does.
        auto* button = dynamic_cast<CorButton*>(watched);
        // The low four bits of a button style hold its type, so check boxes and radio buttons keep
        // their own Enter handling.
        if (button && (button->GetStyle() & 0x0F) == BS_PUSHBUTTON && isKey(event, {Qt::Key_Return, Qt::Key_Enter})) {
            const auto* k = static_cast<QKeyEvent*>(event);
            // Keeps the event type, so the button gets a matching Space press and release. The new
            // event passes this filter again, but its key is no longer Enter, so it does not
            // recurse.
            QKeyEvent space(type, Qt::Key_Space, k->modifiers(), QStringLiteral(" "), k->isAutoRepeat());
            QCoreApplication::sendEvent(button, &space);
            return true;
        }
    }
    return CqnDialog::eventFilter(watched, event);
}
