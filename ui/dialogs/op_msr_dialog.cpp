/*
 * Shows measured values in rows and hands one of them back to a client as the reference value. The
 * dialog has a window only between ckCreateFrame, which puts it inside a CFrmOpMsr, and ckClose,
 * which takes it out again. ckSetFieldCount sets the reference mode and the layout, the angle
 * flags decide how a row is read, and ckSetValues turns the raw numbers into row texts. It ends in
 * ckSetMode, which derives m_dRef and m_strRef from the selected row. OK and Cancel both close the
 * frame first and then queue a single result for the client.
 */
#include "ui/dialogs/op_msr_dialog.h"

#include "db/core/num_util.h"
#include "db/draw/kui.h"
#include "platform/numfmt.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/dlu_rect.h"
#include "ui/kit/notify.h"
#include "ui/kit/sys_color.h"
#include "ui/kit/value_text.h"
#include "ui/kit/win_msg.h"
#include "ui/settings/app_profile.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr char16_t kPlaceSection[] = u"Settings";
constexpr char16_t kPlaceKey[] = u"MsrWndPos";

// A COLORREF keeps red in its lowest byte and blue in its third: 0x00FF8000 gives red 0, green
// 128, blue 255.
QColor rgb(COLORREF c) {
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

// fmt must hold exactly one conversion for a double; the callers here take it from
// kGetValuePrecision.
QString printf1(const QString& fmt, double v) {
    return plat::formatW(reinterpret_cast<const char16_t*>(fmt.utf16()), v);
}

} // namespace

// ---- CCheckButton

CCheckButton::CCheckButton(QWidget* parent) : QPushButton(parent), CKWnd(this) {
    // An auto-default button would take Enter away from OK while it has the focus.
    setAutoDefault(false);
}

void CCheckButton::SetState(BOOL state) {
    // Reduced to 0 or 1 first, so that two different non-zero values count as the same state and
    // cause no repaint.
    const BOOL s = state ? 1 : 0;
    if (s == m_bState) return;
    m_bState = s;
    update();
}

LRESULT CCheckButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // 0x0004 is the pushed bit (BST_PUSHED) of the Windows button state.
    if (message == BM_GETSTATE) return m_bState ? 0x0004 : 0;
    if (message == BM_SETSTATE) {
        SetState(wParam ? 1 : 0);
        return 0;
    }
    return CKWnd::WindowProc(message, wParam, lParam);
}

// Draws the whole button without the base class, so Qt's own frame and pressed look never appear.
void CCheckButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QColor back = m_bState ? QColor(255, 255, 0) : rgb(GetSysColor(COLOR_BTNFACE));
    const QColor mark = m_bState ? QColor(0, 255, 0) : QColor(255, 0, 0);
    const QRect r = rect();
    // The caption on the background colour (the text's background, not a filled box).
    p.setFont(font());
    p.setBackgroundMode(Qt::OpaqueMode);
    p.setBackground(back);
    p.setPen(palette().color(QPalette::ButtonText));
    // The 14 pixels on the left leave room for the 10-pixel marker and a gap of 4.
    const QRect textRect = r.adjusted(14, 0, 0, 0);
    p.drawText(textRect, int(Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine), text());
    // The marker is centred in the height: a button 20 pixels high gets it 5 pixels below its top.
    // A button without a caption shows none.
    if (!text().isEmpty()) p.fillRect(QRect(r.left(), r.top() + (r.height() - 10) / 2, 10, 10), mark);
}

// The first press and release have already sent an ordinary click. The base handler is skipped for
// the left button, because it would treat the second press as the start of another click.
void CCheckButton::mouseDoubleClickEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) {
        QPushButton::mouseDoubleClickEvent(e);
        return;
    }
    e->accept();
    tvui::SendNotify(this, BN_DOUBLECLICKED);
}

// ---- CFrmOpMsr

CFrmOpMsr::~CFrmOpMsr() {
    // The dialog object belongs to its owner: it leaves the frame before the frame goes.
    for (QObject* o : children())
        if (auto* dlg = dynamic_cast<CDlgOpMsr*>(o)) {
            dlg->hide();
            dlg->setParent(nullptr);
        }
}

// The close event is refused because OnCancel takes the frame down itself through ckClose. The
// loop must end right there, since the dialog has by then left the list being walked. A frame with
// no dialog in it closes in the normal way.
void CFrmOpMsr::closeEvent(QCloseEvent* e) {
    for (QObject* o : children())
        if (auto* dlg = dynamic_cast<CDlgOpMsr*>(o)) {
            e->ignore();
            dlg->OnCancel();
            return;
        }
    CKMiniFrameWnd::closeEvent(e);
}

// ---- CDlgOpMsr

CDlgOpMsr::CDlgOpMsr(QWidget* parent) : CqnDialog(kTemplateId, parent) {
    // A child dialog: it lives inside its frame.
    setWindowFlags(Qt::Widget);
}

// Deleting the dialog while its frame is open still saves the place, but the client gets no
// result.
CDlgOpMsr::~CDlgOpMsr() {
    ckClose();
}

// Places the controls for all eight rows, 14 dialog units apart, so the last button is at 110 and
// the scale line at 129. ckCreateFrame measures these distances, and ckSetFieldCount moves the
// lower controls up from here.
void CDlgOpMsr::BuildTemplate() {
    const tvui::DluMap d(font());
    auto* group = new QGroupBox(QStringLiteral("注記要素参照"), this);
    tvui::SetDlgCtrlID(group, IDC_GROUP);
    group->setGeometry(d.rect(4, 2, 162, 176));
    for (int i = 0; i < kMaxValues; ++i) {
        auto* b = new CCheckButton(this);
        tvui::SetDlgCtrlID(b, IDC_BTN0 + i);
        b->setGeometry(d.rect(15, 12 + 14 * i, 70, 12));
        m_apBtn[size_t(i)] = b;
        auto* f = new QLabel(QStringLiteral("0"), this);
        f->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The field ids run from 6968 to 6975 and IDC_SCALE is 6976, so a larger kMaxValues would
        // make them collide.
        tvui::SetDlgCtrlID(f, IDC_FIELD0 + i);
        f->setGeometry(d.rect(94, 15 + 14 * i, 60, 8));
    }
    const struct {
        int id;
        const char16_t* text;
        int x, y, w, h;
        bool right;
    } statics[] = {{IDC_SCALE_LABEL, u"図面の尺度:", 36, 129, 42, 8, true},
                   {IDC_SCALE, u"0", 79, 129, 51, 10, false},
                   {IDC_REF_LABEL, u"注記の参照値:", 28, 143, 50, 8, true},
                   {IDC_REF, u"0", 79, 143, 64, 8, true}};
    for (const auto& s : statics) {
        auto* l = new QLabel(QString::fromUtf16(s.text), this);
        l->setAlignment((s.right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
        tvui::SetDlgCtrlID(l, s.id);
        l->setGeometry(d.rect(s.x, s.y, s.w, s.h));
    }
    if (auto* ref = qobject_cast<QLabel*>(item(IDC_REF))) {
        // Black on cyan.
        QPalette pal = ref->palette();
        pal.setColor(QPalette::Window, QColor(0, 255, 255));
        pal.setColor(QPalette::WindowText, Qt::black);
        ref->setPalette(pal);
        ref->setAutoFillBackground(true);
    }
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    tvui::SetDlgCtrlID(ok, IDOK);
    ok->setGeometry(d.rect(59, 157, 50, 14));
    const QRect all = d.rect(0, 0, 170, 182);
    resize(all.size());
}

BOOL CDlgOpMsr::OnInitDialog() {
    CqnDialog::OnInitDialog();
    ckSetMode(0, 0);
    return TRUE;
}

// Only real commands are taken here; a call with cmdUI goes to the base class. Id 7058 gives row
// 2. A double-click selects its row again before OnOK, so that m_dRef and m_strRef belong to that
// row when they are handed back.
BOOL CDlgOpMsr::OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) {
    if (!cmdUI && id >= UINT(IDC_BTN0) && id < UINT(IDC_BTN0 + kMaxValues)) {
        const int i = int(id) - IDC_BTN0;
        if (code == int(BN_CLICKED)) {
            ckSetMode(i, 0);
            return TRUE;
        }
        if (code == int(BN_DOUBLECLICKED)) {
            ckSetMode(i, 0);
            OnOK();
            return TRUE;
        }
    }
    return CqnDialog::OnCmdMsg(id, code, cmdUI);
}

// With a main window of 1200 x 800, "100,50" is kept, while "1300,50" gives 600,400. One
// coordinate too large replaces both, and a coordinate equal to the size is still accepted. A
// number that cannot be read stays 0.
CPoint CDlgOpMsr::ckPlaceFromText(const QString& text, const QSize& mainSize) {
    int x = 0, y = 0;
    bool replace = text.isEmpty();
    if (!replace) {
        const QByteArray bytes = text.toLatin1();
        std::sscanf(bytes.constData(), "%d,%d", &x, &y);
        replace = x > mainSize.width() || y > mainSize.height();
    }
    if (replace) {
        x = mainSize.width() / 2;
        y = mainSize.height() / 2;
    }
    return CPoint(x, y);
}

BOOL CDlgOpMsr::ckCreateFrame(QWidget* mainFrame) {
    if (m_pFrame) return TRUE;
    QWidget* main = mainFrame ? mainFrame->window() : nullptr;
    // Without a main window the size is -1 x -1, so a stored place with a coordinate of 0 or more
    // is replaced by 0,0.
    const QSize mainSize = main ? main->size() : QSize();
    CkAppProfile* profile = CkAppProfile::current();
    const QString stored = profile ? profile->GetProfileString(kPlaceSection, kPlaceKey) : QString();
    const CPoint at = ckPlaceFromText(stored, mainSize);
    auto* frame = new CFrmOpMsr;
    // The size of 100 x 100 is provisional; ckSetFieldCount fits the frame to the dialog at the
    // end.
    if (!frame->Create(QString(), QString(), WS_POPUP | WS_CAPTION | WS_SYSMENU,
                       CRect(at.x, at.y, at.x + 100, at.y + 100), mainFrame, 0)) {
        delete frame;
        return FALSE;
    }
    // Set before Create, because ckSetMode touches the buttons only while there is a frame, and
    // ckSetFieldCount does nothing without one.
    m_pFrame = frame;
    setParent(frame, Qt::Widget);
    if (!Create(frame)) {
        frame->DestroyWindow();
        m_pFrame = nullptr;
        return FALSE;
    }
    move(0, 0);
    show();
    // Distances from the eighth button, taken before ckSetFieldCount moves anything. The order of
    // ids is the index order of m_anOffset that ckSetFieldCount relies on.
    const int base = item(IDC_BTN0 + kMaxValues - 1)->y();
    const int ids[5] = {IDC_SCALE_LABEL, IDC_SCALE, IDC_REF_LABEL, IDC_REF, IDOK};
    for (int k = 0; k < 5; ++k)
        m_anOffset[size_t(k)] = item(ids[k])->y() - base;
    ckSetFieldCount((m_pClient && m_pClient->ckIsAngleRequest()) ? 1 : 3, 0);
    return TRUE;
}

void CDlgOpMsr::ckShow(BOOL show) {
    if (!m_pFrame) return;
    if (!show) {
        m_pFrame->hide();
        return;
    }
    QScreen* screen = m_pFrame->screen() ? m_pFrame->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        const QRect desk = screen->availableGeometry();
        const QRect f = m_pFrame->frameGeometry();
        int left = std::max(f.left(), desk.left());
        int top = std::max(f.top(), desk.top());
        // A frame from 1800 to 1999 on a desktop ending at 1919 is 80 pixels too far right, so its
        // left edge becomes 1720.
        if (f.right() > desk.right()) left = f.left() - (f.right() - desk.right());
        if (f.bottom() > desk.bottom()) top = f.top() - (f.bottom() - desk.bottom());
        if (left != f.left() || top != f.top()) m_pFrame->move(left, top);
    }
    m_pFrame->show();
}

void CDlgOpMsr::ckSavePlace() {
    if (!m_pFrame) return;
    if (CkAppProfile* profile = CkAppProfile::current()) {
        // The client place: it reads back to the same place whatever the window manager's frame.
        const QPoint p = m_pFrame->geometry().topLeft();
        profile->WriteProfileString(kPlaceSection, kPlaceKey, plat::formatW(u"%d,%d", p.x(), p.y()));
    }
}

// The place is saved while the frame can still be asked for it. m_pFrame is cleared before the
// teardown, so a nested or second call returns at once.
void CDlgOpMsr::ckClose() {
    if (!m_pFrame) return;
    ckSavePlace();
    CFrmOpMsr* frame = m_pFrame;
    m_pFrame = nullptr;
    hide();
    // The dialog must be out of the frame before that is destroyed, as Qt deletes child widgets
    // together with their parent.
    setParent(nullptr, Qt::Widget);
    frame->DestroyWindow();
}

void CDlgOpMsr::ckSetControlTop(int id, int top) {
    if (QWidget* w = item(id); w && w->y() != top) w->move(w->x(), top);
}

QString CDlgOpMsr::ckPScaleText() const {
    return m_pClient ? m_pClient->ckGetMsrPScaleText() : QString();
}

// Lays out the window for n rows. It does not recompute the reference value: a new mode reaches
// m_dRef and m_strRef with the next ckSetMode or ckSetValues.
void CDlgOpMsr::ckSetFieldCount(int n, int mode) {
    if (!m_pFrame) return;
    m_nMode = (mode >= 0 && mode <= 3) ? mode : 0;
    n = std::clamp(n, 0, kMaxValues);
    m_nFields = n;
    for (int i = 0; i < kMaxValues; ++i) {
        item(IDC_BTN0 + i)->setVisible(i < n);
        item(IDC_FIELD0 + i)->setVisible(i < n);
    }
    // Without rows the controls stay below the place of the first row.
    const int base = n > 0 ? item(IDC_BTN0 + n - 1)->y()
                           : item(IDC_BTN0)->y() - (item(IDC_BTN0 + 1)->y() - item(IDC_BTN0)->y());
    int shift = 0;
    const bool scaleRow = m_nMode == 1 || m_nMode == 3;
    if (scaleRow) {
        ckSetControlTop(IDC_SCALE_LABEL, base + m_anOffset[0]);
        ckSetControlTop(IDC_SCALE, base + m_anOffset[1]);
    } else {
        // Without the scale line the reference line moves up into its place: 19 - 33 = -14 dialog
        // units, applied to OK as well.
        shift = m_anOffset[0] - m_anOffset[2];
    }
    item(IDC_SCALE_LABEL)->setVisible(scaleRow);
    item(IDC_SCALE)->setVisible(scaleRow);
    ckSetControlTop(IDC_REF_LABEL, base + m_anOffset[2] + shift);
    ckSetControlTop(IDC_REF, base + m_anOffset[3] + shift);
    ckSetControlTop(IDOK, base + m_anOffset[4] + shift);
    static const char16_t* const captions[4] = {u"参照値:", u"注記用参照値:", u"注記の参照値:",
                                                u"注記の参照値:"};
    if (auto* l = qobject_cast<QLabel*>(item(IDC_REF_LABEL)))
        l->setText(QString::fromUtf16(captions[m_nMode]));
    const QRect okRect = item(IDOK)->geometry();
    QWidget* group = item(IDC_GROUP);
    const QRect g = group->geometry();
    // QRect::bottom() is the last row of pixels inside, hence the + 1; the group box ends 8 pixels
    // below OK.
    group->setGeometry(g.left(), g.top(), g.width(), okRect.bottom() + 1 + 8 - g.top());
    if (m_nMode != 0)
        if (auto* l = qobject_cast<QLabel*>(item(IDC_SCALE))) l->setText(ckPScaleText());
    // y() is taken off here and added again for the frame, so the frame ends 14 pixels below OK
    // wherever the dialog sits in it.
    const QSize size(width(), okRect.bottom() + 1 + 14 - y());
    if (size != this->size()) resize(size);
    const QSize frameSize(width() + x(), height() + y());
    if (m_pFrame->size() != frameSize) m_pFrame->resize(frameSize);
}

// Call it after ckSetFieldCount, since the title depends on m_nMode and the labels decide again
// which of the first n rows are visible. Rows from n on are left as they are. When the title is
// null, the startsWith test keeps a stored title from losing six more characters on each call.
void CDlgOpMsr::ckSetLabels(const QString* title, const QString& caption, int n, const QString* labels) {
    const bool prefix = m_nMode == 1 || m_nMode == 2;
    const QString prefixText = QStringLiteral("注記用");
    if (title)
        m_strTitle = prefix ? prefixText + title->mid(6) : *title;
    else if (prefix && !m_strTitle.startsWith(prefixText))
        m_strTitle = prefixText + m_strTitle.mid(6);
    m_strCaption = caption;
    n = std::clamp(n, 0, kMaxValues);
    for (int i = 0; i < n; ++i)
        m_aLabel[size_t(i)] = labels ? labels[i] : QString();
    // Without a frame the texts are only stored for the getters; ckCreateFrame does not put them
    // on the controls.
    if (!m_pFrame) return;
    m_pFrame->setWindowTitle(m_strTitle);
    if (auto* g = qobject_cast<QGroupBox*>(item(IDC_GROUP))) g->setTitle(caption);
    for (int i = 0; i < n; ++i) {
        // Null and empty differ: an empty label that is not null keeps its row visible, with a
        // button that has neither caption nor marker.
        const bool given = labels && !labels[i].isNull();
        auto* b = m_apBtn[size_t(i)];
        b->setText(given ? labels[i] : QString());
        b->setVisible(given);
        item(IDC_FIELD0 + i)->setVisible(given);
    }
    update();
}

void CDlgOpMsr::ckSetLabels3(const QString* title, const QString& caption, const QString* l0,
                             const QString* l1, const QString* l2) {
    const QString labels[3] = {l0 ? *l0 : QString(), l1 ? *l1 : QString(), l2 ? *l2 : QString()};
    ckSetLabels(title, caption, 3, labels);
}

QString CDlgOpMsr::ckGetTitle() const {
    return m_strTitle;
}

// 370 gives 10, -90 gives 270 and 720 gives 0. Values that are not finite come back unchanged.
// Adding 0.0 turns the -0.0 that fmod gives for -720 into plain 0.
double CDlgOpMsr::ckNormalizeAngle(double a) {
    if (!std::isfinite(a) || (a >= 0.0 && a <= 360.0)) return a;
    double v = std::fmod(a, 360.0);
    if (v < 0.0) v += 360.0;
    return v + 0.0;
}

double CDlgOpMsr::ckGetValue(int i) const {
    const size_t k = size_t(clampIndex(i));
    return m_anAngle[k] ? ckNormalizeAngle(m_adValue[k]) : m_adValue[k];
}

// Rows from n on keep their old value and text. The angle flags must be right beforehand, as they
// choose the formatting.
void CDlgOpMsr::ckSetValues(int n, const double* values) {
    if (!m_pClient || !m_pFrame) return;
    const int unitAngle = m_pClient->ckGetMsrAngleUnit();
    double factor = m_pClient->ckGetMsrUnitScale();
    // Written as a negated test so that NaN also falls back to 1, which keeps the division below
    // valid.
    if (!(factor > 0.0) || !std::isfinite(factor)) factor = 1.0;
    const int decA = std::min(CKUi::sm_nDecA, 9);
    n = std::clamp(n, 0, kMaxValues);
    for (int i = 0; i < n; ++i) {
        const double value = (values && std::isfinite(values[i])) ? values[i] : 0.0;
        // Stored raw, neither rounded, divided nor normalized, so the texts can be made again
        // after a change of unit or flag without loss.
        m_adValue[size_t(i)] = value;
        QString text;
        if (m_anAngle[size_t(i)]) {
            const double a = ckNormalizeAngle(value);
            if (unitAngle == 1) {
                text = _kFormatAngleText(a, TRUE);
            } else {
                const double r = kiRound(a, decA) + 0.0;
                text = printf1(kGetValuePrecision(r, 0x2000), r);
            }
        } else {
            // A stored 2500 with a factor of 1000 shows as 2.5. Adding 0.0 keeps a tiny negative
            // value from being shown as minus zero.
            const double r = kiRound(value / factor, CKUi::sm_nDecL) + 0.0;
            text = printf1(kGetValuePrecision(r, 0x1000), r);
        }
        m_aText[size_t(i)] = text;
        if (auto* l = qobject_cast<QLabel*>(item(IDC_FIELD0 + i))) l->setText(text);
    }
    if (m_nMode != 0)
        if (auto* l = qobject_cast<QLabel*>(item(IDC_SCALE))) l->setText(ckPScaleText());
    // Selects the same row again, so that the reference value and its text follow the new numbers.
    ckSetMode(m_nSelected, 0);
    // A serial across all windows: a new window never repeats the last one's number.
    static int s_nShows = 0;
    m_nShowCount = ++s_nShows;
}

void CDlgOpMsr::ckSetValues3(double v0, double v1, double v2) {
    const double v[3] = {v0, v1, v2};
    ckSetValues(3, v);
}

// A null array clears the first n flags. Only these n rows are formatted again after a change.
void CDlgOpMsr::ckSetAngleFlags(int n, const int* flags) {
    n = std::clamp(n, 0, kMaxValues);
    bool changed = false;
    for (int i = 0; i < n; ++i) {
        const int f = flags ? flags[i] : 0;
        if (m_anAngle[size_t(i)] != f) changed = true;
        m_anAngle[size_t(i)] = f;
    }
    if (changed && m_pFrame) {
        // A copy, because ckSetValues writes to m_adValue while it reads its input.
        const std::array<double, kMaxValues> stored = m_adValue;
        ckSetValues(n, stored.data());
    }
}

void CDlgOpMsr::ckSetAngleFlags3(int f0, int f1, int f2) {
    const int f[3] = {f0, f1, f2};
    ckSetAngleFlags(3, f);
}

// An index out of range is ignored. The old button is released before m_nSelected changes, which
// keeps exactly one row pushed. Without a frame the reference value is still computed, from the
// stored values.
void CDlgOpMsr::ckSetMode(int index, int) {
    if (index < 0 || index >= kMaxValues) return;
    if (m_pFrame) {
        if (index != m_nSelected) m_apBtn[size_t(m_nSelected)]->SetState(FALSE);
        m_apBtn[size_t(index)]->SetState(TRUE);
    }
    m_nSelected = index;
    const size_t k = size_t(index);
    if (m_anAngle[k]) {
        // m_dRef keeps the full precision; only the text carries the rounding.
        m_dRef = ckNormalizeAngle(m_adValue[k]);
        m_strRef = m_aText[k];
    } else {
        double factor = m_pClient ? m_pClient->ckGetMsrUnitScale() : 1.0;
        if (!(factor > 0.0) || !std::isfinite(factor)) factor = 1.0;
        m_dRef = m_adValue[k] / factor;
        if (m_nMode == 1 || m_nMode == 3) {
            const double scale = m_pClient ? m_pClient->ckGetMsrDrawScale() : 1.0;
            // A value of 5000 with a unit factor of 10 is 500; at a draw scale of 0.5, mode 1
            // gives 250 and mode 3 gives 1000. An unusable scale leaves 500.
            if (scale > 0.0 && std::isfinite(scale)) m_dRef = m_nMode == 1 ? m_dRef * scale : m_dRef / scale;
            m_strRef = printf1(kGetValuePrecision(m_dRef, 0x1000), m_dRef);
        } else {
            m_strRef = m_aText[k];
        }
    }
    if (m_pFrame)
        if (auto* l = qobject_cast<QLabel*>(item(IDC_REF))) l->setText(m_strRef);
}

void CDlgOpMsr::ckShowStored() {
    ckSetValues3(m_adValue[0], m_adValue[1], m_adValue[2]);
}

// The client is cleared first, so a second OK or Cancel reports nothing, and the next measurement
// needs ckSetClient again. With this as context, Qt drops the queued call if the dialog is deleted
// before it runs. Value and text travel as copies.
void CDlgOpMsr::ckHandBack(int ready, double value, const QString& text) {
    CDlgOpMsrClient* client = m_pClient;
    m_pClient = nullptr;
    if (!client) return;
    // After the events in hand: the command may end and delete this dialog.
    QMetaObject::invokeMethod(
        this, [client, ready, value, text] { client->ckSetMeasureResult(ready, value, text); },
        Qt::QueuedConnection);
}

// ckClose leaves m_dRef and m_strRef alone, so they are still valid afterwards.
void CDlgOpMsr::OnOK() {
    ckClose();
    ckHandBack(1, m_dRef, m_strRef);
}

void CDlgOpMsr::OnCancel() {
    ckClose();
    ckHandBack(0, 0.0, QString());
}

// Rounds x as it is, without the division by the unit factor that ckSetValues does first.
double _kRoundLen(double x) {
    return kiRound(x, CKUi::sm_nDecL);
}

double _kRoundAng(double x) {
    return kiRound(x, std::min(CKUi::sm_nDecA, 9));
}
