#include "cmd/app/status_bar.h"

#include "cmd/app/app.h"
#include "cmd/app/doc.h"
#include "cmd/ops/core/operate.h"
#include "db/draw/kui.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/kit_res.h"
#include "ui/kit/or_button.h"
#include "ui/kit/or_combo_family.h"
#include "ui/kit/or_edit.h"
#include "ui/kit/sys_color.h"
#include "ui/kit/win_msg.h"

#include <QEvent>
#include <QHelpEvent>
#include <QLayout>
#include <QMainWindow>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QStyleOptionComboBox>
#include <QToolTip>

#include <algorithm>
#include <memory>
#include <cmath>

namespace {

// The sizing texts of the panes (empty: a fixed width).
const char16_t* const kSizing[CorStatusBar::kPaneCount] = {
    u"国国国国国国国国国国", nullptr, u"A>:1234567890123456 1234567890123456", u"1234567890123456", u"1234567890123456",
    nullptr, u"国国国国X", u"XXXXX", u"XXXXX"};
// Panes drawn with a border.
constexpr bool kBorder[CorStatusBar::kPaneCount] = {false, false, false, true, true, false, true, false, false};
constexpr int kMsgPaneWidth = 330;
constexpr int kListDepth = 300;
// Above and below the panes.
constexpr int kPaneTop = 3, kPaneBottom = 2;
// Panes hidden in this order when the bar is too narrow for them.
constexpr int kDropOrder[] = {CorStatusBar::kPaneXYEdit, CorStatusBar::kPaneUnitA, CorStatusBar::kPaneUnitL,
                              CorStatusBar::kPaneScale, CorStatusBar::kPaneY, CorStatusBar::kPaneX};
// The low 12 bits an operation knows a control by.
constexpr UINT kItemMask = 0xFFF;

CorStatusBar* asBar(QStatusBar* bar) { return dynamic_cast<CorStatusBar*>(bar); }

// The current operation of the active document, null without one.
CKOperate* activeOperation() {
    CZilDoc* doc = CZilDoc::s_ckGetActiveDocument();
    return doc ? doc->ckGetOperate() : nullptr;
}

// The update of one control: enabled state and check state go to the control.
class CtrlCmdUI : public CCmdUI {
public:
    CtrlCmdUI(QWidget* w, UINT id) : m_w(w) { m_nID = id; }
    void Enable(BOOL on) override {
        CCmdUI::Enable(on);
        if (m_w->isEnabled() != (on != 0)) m_w->setEnabled(on != 0);
    }
    void SetCheck(int check) override { tvui::SendMessage(m_w, BM_SETCHECK, WPARAM(check), 0); }

private:
    QWidget* m_w;
};

// x / factor rounded to the length decimals, six significant digits in the C locale.
QString coordText(double v, const double* unit) {
    const double factor = unit && *unit != 0.0 ? *unit : 1.0;
    v /= factor;
    const int decimals = std::clamp(CKUi::sm_nDecL, 0, 15);
    const double scale = std::pow(10.0, decimals);
    if (std::isfinite(v) && std::fabs(v * scale) < 1e15) v = std::round(v * scale) / scale;
    if (v == 0.0) v = 0.0; // no "-0"
    return QString::number(v, 'g', 6);
}

} // namespace

CorStatusPane::CorStatusPane(QWidget* parent, bool border) : QLabel(parent) {
    setFrameStyle(border ? (QFrame::Panel | QFrame::Sunken) : QFrame::NoFrame);
    setText(QStringLiteral(" "));
    setTextFormat(Qt::PlainText);
}

void CorStatusPane::paintEvent(QPaintEvent* event) {
    constexpr Qt::TextInteractionFlags kSelecting =
        Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard | Qt::TextEditable;
    // A text replaces a picture or movie (and is replaced by one), so a pane showing a text
    // shows nothing else.
    const QString shown = text();
    const QRect inside = contentsRect();
    if (shown.isEmpty() || !inside.contains(event->rect()) || textFormat() != Qt::PlainText ||
        (textInteractionFlags() & kSelecting) || buddy()) {
        QLabel::paintEvent(event);
        return;
    }
    // The label's own placing of plain text: tabs expanded, its margin, and for a framed label
    // without an indent half an x's width on the aligned sides.
    const bool rtl = shown.isRightToLeft();
    const int align = int(QStyle::visualAlignment(rtl ? Qt::RightToLeft : Qt::LeftToRight, alignment())) |
                      Qt::TextExpandTabs | (wordWrap() ? Qt::TextWordWrap : 0);
    QRect r = inside.adjusted(margin(), margin(), -margin(), -margin());
    int m = indent();
    if (m < 0 && frameWidth()) m = fontMetrics().horizontalAdvance(u'x') / 2 - margin();
    if (m > 0) {
        if (align & Qt::AlignLeft) r.setLeft(r.left() + m);
        if (align & Qt::AlignRight) r.setRight(r.right() - m);
        if (align & Qt::AlignTop) r.setTop(r.top() + m);
        if (align & Qt::AlignBottom) r.setBottom(r.bottom() - m);
    }
    QStyleOption opt;
    opt.initFrom(this);
    QPainter painter(this);
    style()->drawItemText(&painter, r, align | (rtl ? Qt::TextForceRightToLeft : Qt::TextForceLeftToRight),
                          opt.palette, isEnabled(), shown, foregroundRole());
}

std::vector<int> CorStatusPaneWidths::fit(int barWidth) const {
    std::vector<int> w = natural;
    const auto needed = [&] {
        int sum = 0, shown = 0;
        for (int v : w)
            if (v > 0) sum += v, ++shown;
        return sum + kGap * std::max(0, shown - 1);
    };
    const int msg = CorStatusBar::kPaneMsg;
    const auto over = [&] { return needed() - barWidth; };
    // The message keeps the width its prompt needs while the coordinate panes can be shortened.
    const int keep = std::max(messageMin, std::min(messageNeed, natural[size_t(msg)]));
    if (over() > 0) w[size_t(msg)] = std::max(std::min(keep, natural[size_t(msg)]), w[size_t(msg)] - over());
    if (over() > 0 && coordShort > 0)
        for (int pane : {int(CorStatusBar::kPaneX), int(CorStatusBar::kPaneY)})
            w[size_t(pane)] = std::min(w[size_t(pane)], coordShort);
    if (over() > 0) w[size_t(msg)] = std::max(std::min(messageMin, natural[size_t(msg)]), w[size_t(msg)] - over());
    for (int pane : kDropOrder)
        if (over() > 0) w[size_t(pane)] = 0;
    if (over() > 0) w[size_t(msg)] = std::max(0, w[size_t(msg)] - over());
    // Room left by a shortened or hidden pane goes back to the message first.
    if (over() < 0) w[size_t(msg)] = std::min(natural[size_t(msg)], w[size_t(msg)] - over());
    // The filler takes what is left.
    w[size_t(CorStatusBar::kPaneFill)] = std::max(0, barWidth - needed() - kGap);
    return w;
}
CorStatusBar::CorStatusBar(QWidget* parent) : QStatusBar(parent), CKWnd(this) {}

CorStatusBar::~CorStatusBar() {
    for (QWidget* w : m_items) delete w;
    m_items.clear();
}

BOOL CorStatusBar::ckCreate(QMainWindow* frame, DWORD style, UINT id) {
    (void)style;
    if (!frame) return 0;
    tvui::SetDlgCtrlID(this, int(id));
    setSizeGripEnabled(false);
    // A status tip (the long text of the command under the pointer on a tool bar) shows in the
    // message pane, which covers QStatusBar's own message; the pane's text comes back after.
    struct Tip {
        bool shown = false;
        QString saved;
    };
    auto tip = std::make_shared<Tip>();
    connect(this, &QStatusBar::messageChanged, this, [this, tip](const QString& message) {
        if (!message.isEmpty()) {
            if (!tip->shown) tip->saved = GetPaneText(kPaneMsg);
            tip->shown = true;
            SetPaneText(kPaneMsg, message);
        } else if (tip->shown) {
            tip->shown = false;
            SetPaneText(kPaneMsg, tip->saved);
        }
    });
    // The bar places its panes itself (RecalcLayout), so that a narrow bar never lets one pane
    // or control cover another.
    const QFontMetrics fm = fontMetrics();
    m_widths.natural.assign(kPaneCount, 0);
    m_widths.messageMin = fm.horizontalAdvance(QStringLiteral(u"国国国国国国")) + 8;
    m_widths.coordShort = fm.horizontalAdvance(QStringLiteral(u"-1.23457e+07")) + 8;
    for (int i = 0; i < kPaneCount; ++i) {
        auto* pane = new CorStatusPane(this, kBorder[i]);
        if (i == kPaneMsg)
            m_widths.natural[size_t(i)] = kMsgPaneWidth;
        else if (kSizing[i])
            m_widths.natural[size_t(i)] = fm.horizontalAdvance(QString::fromUtf16(kSizing[i])) + 8;
        pane->setAttribute(Qt::WA_TransparentForMouseEvents, i != kPaneMsg && i != kPaneX && i != kPaneY);
        m_panes.push_back(pane);
    }
    frame->setStatusBar(this);
    show();
    RecalcLayout();
    tvui::followIdleUpdates(this);
    return 1;
}

void CorStatusBar::ckCreateItems() {
    const QFont barFont = font();
    CZilApp* app = ckGetZilApp();
    // Quick buttons, left to right in pane 0.
    const CRect pane0 = GetItemRect(kPaneQBtn);
    const int width = (pane0.Width() - 18) / int(kQBtnCount);
    CRect r(pane0.left + 2, pane0.top, pane0.left + 2 + width, pane0.bottom);
    for (UINT i = 0; i < kQBtnCount; ++i) {
        QBtnInfo info;
        if (!app || !app->ckGetQBtnInfo(int(i), &info)) continue;
        auto* btn = new CorBtnQ;
        if (!btn->Create(QString::fromUtf16(info.label), WS_CHILD | WS_TABSTOP, r, this, kIdFirstQBtn + i)) {
            delete btn;
        } else {
            m_items.push_back(btn);
            m_itemPanes.push_back(kPaneQBtn);
            btn->setFont(barFont);
            // A colour number outside the tables takes the button face.
            const bool known = info.colorIndex >= 0 && size_t(info.colorIndex) < CKUi::sm_crQBtnFaceColor.size();
            btn->SetBkColor(info.commandId == -1 || !known ? GetSysColor(COLOR_BTNFACE)
                                                           : CKUi::sm_crQBtnFaceColor[size_t(info.colorIndex)]);
            if (known) btn->SetPushedBkColor(CKUi::sm_crQBtnPushColor[size_t(info.colorIndex)]);
            m_qbtnTips.push_back(QString::fromUtf16(info.name));
            btn->installEventFilter(this);
        }
        r.OffsetRect(width + 2, 0);
    }
    // The coordinate entry.
    auto* edit = new CorEditXY;
    if (edit->Create(WS_CHILD | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, GetItemRect(kPaneXYEdit), this, kIdEditXY)) {
        edit->setFont(barFont);
        m_items.push_back(edit);
        m_itemPanes.push_back(kPaneXYEdit);
    } else {
        delete edit;
    }
    // The scale and unit lists.
    const auto addList = [&](CKComboCtrl* list, UINT id, int pane, DWORD kind) {
        CRect rc = GetItemRect(pane);
        const int itemHeight = rc.Height() - 6;
        rc.bottom = rc.top + kListDepth;
        if (!list->Create(WS_CHILD | WS_VSCROLL | WS_TABSTOP | kind, rc, this, id)) {
            delete list;
            return;
        }
        list->setFont(barFont);
        if (itemHeight > 0) list->SetItemHeight(-1, itemHeight);
        m_items.push_back(list);
        m_itemPanes.push_back(UINT(pane));
        ckFitComboPane(list, pane);
    };
    addList(new CorCmbScale, kIdScale, kPaneScale, CBS_DROPDOWN);
    addList(new CorCmbUnitL, kIdUnitL, kPaneUnitL, CBS_DROPDOWNLIST);
    addList(new CorCmbUnitA, kIdUnitA, kPaneUnitA, CBS_DROPDOWNLIST);
    for (QWidget* w : m_items) w->show();
    RecalcLayout();
}

void CorStatusBar::ckFitComboPane(QComboBox* list, int pane) {
    if (!list || list->count() == 0 || pane < 0 || pane >= int(m_panes.size())) return;
    m_widths.natural[size_t(pane)] = fittedListWidth(list);
    RecalcLayout();
}

int CorStatusBar::fittedListWidth(const QComboBox* list) {
    const QFontMetrics fm(list->font());
    int widest = 0;
    for (int i = 0; i < list->count(); ++i) widest = std::max(widest, fm.horizontalAdvance(list->itemText(i)));
    // The widest entry + 16, and at least what the style needs to show it beside its arrow and
    // frame (wider than a Windows arrow in most styles).
    QStyleOptionComboBox option;
    option.initFrom(list);
    option.editable = list->isEditable();
    option.frame = list->hasFrame();
    const int styled = list->style()->sizeFromContents(QStyle::CT_ComboBox, &option, QSize(widest, fm.height()), list).width();
    return std::max(widest + 16, styled);
}

BOOL CorStatusBar::ckDisableQuickButtons() {
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_itemPanes[i] == kPaneQBtn) m_items[i]->setEnabled(false);
    return 1;
}

void CorStatusBar::ckEnableAll() {
    setEnabled(true);
    for (CorStatusPane* p : m_panes) p->setEnabled(true);
    for (QWidget* w : m_items) w->setEnabled(true);
}

QString CorStatusBar::GetPaneText(int pane) const {
    return pane >= 0 && pane < int(m_panes.size()) ? m_panes[size_t(pane)]->text() : QString();
}

void CorStatusBar::SetPaneText(int pane, const QString& text) {
    if (pane < 0 || pane >= int(m_panes.size())) return;
    // A command repeats its prompt on every pointer move: the same text is neither measured
    // nor painted again.
    if (m_panes[size_t(pane)]->text() == text) return;
    m_panes[size_t(pane)]->setText(text);
    // A prompt of another length lays the panes out again.
    if (pane == kPaneMsg) {
        const int need = m_panes[size_t(pane)]->fontMetrics().horizontalAdvance(text) + 8;
        if (need != m_widths.messageNeed) {
            m_widths.messageNeed = need;
            RecalcLayout();
        }
    }
}

CRect CorStatusBar::GetItemRect(int pane) const {
    if (pane < 0 || pane >= int(m_panes.size())) return CRect();
    const QRect g = m_panes[size_t(pane)]->geometry();
    return CRect(g.left(), g.top(), g.left() + g.width(), g.top() + g.height());
}

bool CorStatusBar::IsPaneShown(int pane) const {
    return pane >= 0 && pane < int(m_panes.size()) && !m_panes[size_t(pane)]->isHidden();
}

QSize CorStatusBar::sizeHint() const {
    QSize s = QStatusBar::sizeHint();
    int h = 0;
    for (const CorStatusPane* p : m_panes) h = std::max(h, p->sizeHint().height());
    s.setHeight(std::max(s.height(), h + kPaneTop + kPaneBottom));
    return s;
}

QSize CorStatusBar::minimumSizeHint() const {
    QSize s = QStatusBar::minimumSizeHint();
    s.setHeight(sizeHint().height());
    return s;
}

void CorStatusBar::RecalcLayout() {
    if (m_panes.empty()) return;
    // A list's pane follows the list's font and style as they are now.
    for (size_t i = 0; i < m_items.size(); ++i)
        if (auto* list = qobject_cast<QComboBox*>(m_items[i]); list && list->count() > 0)
            m_widths.natural[size_t(m_itemPanes[i])] = fittedListWidth(list);
    const std::vector<int> widths = m_widths.fit(width());
    // Before the frame gives the bar its height, the height it asks for.
    const int top = kPaneTop, height = std::max(1, std::max(this->height(), sizeHint().height()) - kPaneTop - kPaneBottom);
    int x = 0;
    for (size_t i = 0; i < m_panes.size(); ++i) {
        CorStatusPane* pane = m_panes[i];
        const bool shown = widths[i] > 0 || int(i) == kPaneFill;
        // A pane of fixed size asks the bar for no new layout when its text changes.
        pane->setFixedSize(std::max(0, widths[i]), height);
        pane->move(x, top);
        pane->setVisible(shown);
        if (widths[i] > 0) x += widths[i] + CorStatusPaneWidths::kGap;
    }
    // The quick buttons share pane 0 as when they were made, at the pane's present height.
    const CRect pane0 = GetItemRect(kPaneQBtn);
    const int qbtnWidth = std::max(1, (pane0.Width() - 18) / int(kQBtnCount));
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (m_itemPanes[i] == kPaneQBtn) {
            const int index = int(UINT(tvui::GetDlgCtrlID(m_items[i])) - kIdFirstQBtn);
            m_items[i]->setGeometry(pane0.left + 2 + index * (qbtnWidth + 2), pane0.top, qbtnWidth, std::max(1, pane0.Height()));
            continue;
        }
        const int paneIndex = int(m_itemPanes[i]);
        QWidget* w = m_items[i];
        // A control goes with its pane; a hidden one is not placed.
        w->setVisible(IsPaneShown(paneIndex) && widths[size_t(paneIndex)] > 0);
        if (w->isHidden()) continue;
        const CRect r = GetItemRect(paneIndex);
        // A list keeps its own height; its drop part opens below.
        const int h = dynamic_cast<QComboBox*>(w) ? std::min(w->height(), r.Height()) : r.Height();
        w->setGeometry(r.left, r.top, r.Width(), std::max(h, 1));
    }
    SetTimer(kTimerRepaint, 100);
}

void CorStatusBar::resizeEvent(QResizeEvent* event) {
    QStatusBar::resizeEvent(event);
    RecalcLayout();
}

void CorStatusBar::OnTimer(UINT id) {
    if (id != kTimerRepaint) {
        CKWnd::OnTimer(id);
        return;
    }
    KillTimer(kTimerRepaint);
    for (QWidget* w : m_items) w->update();
}

bool CorStatusBar::ckGetToolTipText(UINT id, QString& text) const {
    const int index = int(id % 4096) - 121;
    if (index < 0 || index >= int(kQBtnCount) || index >= m_qbtnTips.size()) return false;
    text = m_qbtnTips[index].left(80);
    return true;
}

QWidget* CorStatusBar::ckGetItem(UINT id) const {
    for (QWidget* w : m_items)
        if (UINT(tvui::GetDlgCtrlID(w)) == id) return w;
    return nullptr;
}

bool CorStatusBar::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* w = static_cast<QWidget*>(watched);
        QString tip;
        if (ckGetToolTipText(UINT(tvui::GetDlgCtrlID(w)), tip)) {
            QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), tip, w);
            return true;
        }
    }
    return QStatusBar::eventFilter(watched, event);
}

BOOL CorStatusBar::OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) {
    if (isVisible()) {
        if (CKOperate* op = activeOperation()) {
            if (op->OnCmdMsg(id & kItemMask, code, cmdUI)) {
                const CRect r = GetItemRect(kPaneQBtn);
                update(QRect(0, r.top, r.right, r.Height()));
                return TRUE;
            }
        }
    }
    return CKWnd::OnCmdMsg(id, code, cmdUI);
}

void CorStatusBar::OnUpdateCmdUI() {
    if (!tvui::mainWindow()) return;
    CKOperate* op = activeOperation();
    if (!op) return;
    for (QWidget* w : m_items) {
        const UINT id = UINT(tvui::GetDlgCtrlID(w));
        if (id == 0) continue;
        CtrlCmdUI ui(w, id & kItemMask);
        op->OnCmdMsg(id & kItemMask, CN_UPDATE_COMMAND_UI, &ui);
    }
}

LRESULT CorStatusBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_IDLEUPDATECMDUI) {
        OnUpdateCmdUI();
        return 0;
    }
    return CKWnd::WindowProc(message, wParam, lParam);
}

// ---- display functions ----

void _ckDispMsg(const QString& text, QStatusBar* statusBar) {
    CorStatusBar* bar = asBar(statusBar);
    if (!bar) return;
    const QString body = text.isEmpty() ? QStringLiteral(" ") : text;
    bar->SetPaneText(CorStatusBar::kPaneMsg, bar->m_strCmdPrefix.isEmpty() ? body : bar->m_strCmdPrefix + body);
}

void _ckDispMsgId(UINT stringId, QStatusBar* bar) {
    QString text;
    tvui::LoadResString(stringId, text);
    _ckDispMsg(text, bar);
}

void _ckDispCmd(const QString& name, const QString& subName, QStatusBar* statusBar) {
    CorStatusBar* bar = asBar(statusBar);
    if (!bar) return;
    const QString& shown = subName.isEmpty() ? name : subName;
    bar->m_strCmdPrefix = shown.isEmpty() ? QString() : shown + QStringLiteral(": ");
}

void _ckDispCmdId(int stringId, int subStringId, QStatusBar* bar) {
    QString name, sub;
    if (stringId != -1) tvui::LoadResString(UINT(stringId), name);
    if (subStringId != -1) tvui::LoadResString(UINT(subStringId), sub);
    _ckDispCmd(name, sub, bar);
}

void _ckDispXY(double x, double y, const double* unit, QStatusBar* statusBar) {
    CorStatusBar* bar = asBar(statusBar);
    if (!bar) return;
    bar->SetPaneText(CorStatusBar::kPaneX, coordText(x, unit));
    bar->SetPaneText(CorStatusBar::kPaneY, coordText(y, unit));
}

void _ckDispXY2P(double x1, double y1, double x2, double y2, const double* unit, QStatusBar* bar) {
    (void)x1;
    (void)y1;
    _ckDispXY(x2, y2, unit, bar);
}

void _ckDispScale(const QString& text, QStatusBar* statusBar) {
    CorStatusBar* bar = asBar(statusBar);
    auto* list = bar ? dynamic_cast<CKComboCtrl*>(bar->ckGetItem(CorStatusBar::kIdScale)) : nullptr;
    if (!list) return;
    int index = list->FindStringExact(-1, text);
    if (index == CB_ERR) index = list->AddString(text);
    list->SetCurSel(index);
}

void _ckDispUnit(int lengthUnit, int angleUnit, QStatusBar* statusBar) {
    CorStatusBar* bar = asBar(statusBar);
    if (!bar) return;
    const std::pair<UINT, int> lists[] = {{CorStatusBar::kIdUnitL, lengthUnit}, {CorStatusBar::kIdUnitA, angleUnit}};
    for (const auto& [id, index] : lists)
        if (auto* list = dynamic_cast<CKComboCtrl*>(bar->ckGetItem(id)))
            if (list->GetCurSel() != index) list->SetCurSel(index);
}

void _ckDispTempMsg(const QString& text, QStatusBar* statusBar) {
    CorStatusBar* bar = asBar(statusBar);
    if (!bar || text.isEmpty()) return;
    bar->m_strSavedMsg = bar->GetPaneText(CorStatusBar::kPaneMsg);
    bar->SetPaneText(CorStatusBar::kPaneMsg, text);
    bar->repaint();
}

void _ckDispRestoreMsg(QStatusBar* statusBar) {
    CorStatusBar* bar = asBar(statusBar);
    if (!bar || bar->m_strSavedMsg.isEmpty()) return;
    bar->SetPaneText(CorStatusBar::kPaneMsg, bar->m_strSavedMsg);
    bar->m_strSavedMsg.clear();
}
