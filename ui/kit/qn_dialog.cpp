/*
 * Runs the kit's dialogs on Qt with Windows-style commands and messages. DoModal, Create and
 * CreateVarFont meet in CreateDlgWindow, which must build the controls before OnInitDialog loads
 * data into them and the focus is placed. Qt's accept and reject become commands that reach OnOK
 * or OnCancel through OnCmdMsg and end in EndDialog. Wheel events are packed into a message and
 * unpacked again, so a subclass can step in at WindowProc or at OnMouseWheel.
 */
#include "ui/kit/qn_dialog.h"

#include "db/draw/gdi.h"
#include "ui/kit/ctrl_msg.h"
#include "ui/kit/kit_modal.h"
#include "ui/kit/win_msg.h"
#include "ui/settings/ui_gdi_set.h"

#include <QAbstractButton>
#include <QFont>
#include <QWheelEvent>

#include <algorithm>
#include <cstdlib>

namespace {

// Key and button states of mouse messages.
constexpr UINT MK_LBUTTON = 0x0001, MK_RBUTTON = 0x0002, MK_SHIFT = 0x0004, MK_CONTROL = 0x0008,
               MK_MBUTTON = 0x0010;

QString idTemplateName(UINT id) { return QStringLiteral("#%1").arg(id); }

} // namespace

CqnDialog::CqnDialog() : QDialog(nullptr, tvui::kDialogWindowFlags), CqnDlgBase(this) { kResetQnCtrlMessages(); }

CqnDialog::CqnDialog(const QString& templateName, QWidget* parent)
    : QDialog(parent, tvui::kDialogWindowFlags), CqnDlgBase(this), m_lpszTemplateName(templateName) {
    kResetQnCtrlMessages();
}

// The id is turned into a name, 130 into "#130", so the same test for an empty name tells whether
// a template was given by id or by text.
CqnDialog::CqnDialog(UINT templateId, QWidget* parent)
    : QDialog(parent, tvui::kDialogWindowFlags), CqnDlgBase(this), m_lpszTemplateName(idTemplateName(templateId)),
      m_nIDTemplate(templateId) {
    kResetQnCtrlMessages();
}

CqnDialog::~CqnDialog() = default;

// ---- Creation

void CqnDialog::BuildTemplate() {}

BOOL CqnDialog::CreateDlgWindow(QWidget* parent, const QFont* font) {
    if (!m_bBuilt) {
        BuildTemplate();
        m_bBuilt = true;
        SetTabOrderByItems();
    }
    // The two-argument setParent keeps the window flags; the one-argument form would drop them and
    // embed the dialog in its parent.
    if (parent && parent != parentWidget()) setParent(parent, windowFlags());
    if (font) setFont(*font);
    // Comes after the font, so the size fits the text in that font; a template that has set an
    // explicit size keeps it.
    if (!testAttribute(Qt::WA_Resized)) adjustSize();
    // An OnInitDialog that has placed the focus itself returns 0, and the focus is then left
    // alone.
    if (OnInitDialog()) {
        for (QWidget* w : tvui::GetDlgItems(this))
            if (IsTabStopItem(w)) {
                FocusItem(w, false);
                break;
            }
    }
    return TRUE;
}

int CqnDialog::DoModal() {
    if (m_lpszTemplateName.isEmpty() || !CreateDlgWindow(nullptr, nullptr)) return -1;
    return tvui::execModal(this, m_nIDTemplate, [this](int button) { PressButton(button); });
}

void CqnDialog::PressButton(int id) {
    if (auto* button = qobject_cast<QAbstractButton*>(GetDlgItem(id))) {
        button->click(); // nothing when it is disabled
        return;
    }
    OnCommand(UINT(id), BN_CLICKED, nullptr);
}

BOOL CqnDialog::Create(QWidget* parent) {
    if (m_lpszTemplateName.isEmpty()) return FALSE;
    return CreateDlgWindow(parent, nullptr);
}

BOOL CqnDialog::CreateVarFont(const QString* templateName, QWidget* parent) {
    if (templateName && !templateName->isEmpty()) m_lpszTemplateName = *templateName;
    if (m_lpszTemplateName.isEmpty()) return FALSE;
    CFont* varFont = GetVarFont();
    if (!varFont) return CreateDlgWindow(parent, nullptr);
    QFont font(varFont->font().family());
    font.setPointSize(std::max(1, VarFontPointSize(varFont->font(), logicalDpiY())));
    return CreateDlgWindow(parent, &font);
}

// A font set in points has no pixel size and is converted to pixels first. At 96 dpi, 13 pixels
// give 13 x 720 / 96 = 97 tenths of a point, and (97 + 5) / 10 = 10 points.
int CqnDialog::VarFontPointSize(const QFont& font, int dpiY) {
    if (dpiY <= 0) return 0;
    const int height = font.pixelSize() > 0 ? font.pixelSize() : qRound(font.pointSizeF() * dpiY / 72.0);
    return (std::abs(height) * 720 / dpiY + 5) / 10;
}

// Uses QDialog::done because accept and reject are overridden here to send commands; calling them
// would lead back to OnOK or OnCancel without end.
void CqnDialog::EndDialog(int result) { QDialog::done(result); }

// ---- Overridables

BOOL CqnDialog::OnInitDialog() {
    if (m_bApplyVarFont)
        if (CFont* font = GetVarFont()) setFont(font->font());
    UpdateData(FALSE);
    return TRUE;
}

void CqnDialog::OnOK() {
    if (!UpdateData(TRUE)) return;
    EndDialog(IDOK);
}

void CqnDialog::OnCancel() { EndDialog(IDCANCEL); }

void CqnDialog::OnHelp() {
    if (CKWnd* main = CKWnd::FromWidget(tvui::mainWindow())) main->OnCommand(ID_HELP, 0, nullptr);
}

CFont* CqnDialog::GetVarFont() { return _UiGdiSetIfValid(); }

CFont* CqnDialog::GetComVarFont() { return _UiFont1(); }

void CqnDialog::DoEditEntkey(UINT) {}

BOOL CqnDialog::OnMouseWheel(UINT, short, CPoint) { return 1; }

BOOL CqnDialog::OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) {
    // A call with a cmdUI asks for the state of a command and must not run it, so it goes on to
    // the base.
    if (code == CN_COMMAND && !cmdUI) {
        switch (int(id)) {
        case IDOK:
            OnOK();
            return TRUE;
        case IDCANCEL:
            OnCancel();
            return TRUE;
        case IDHELP:
            OnHelp();
            return TRUE;
        default:
            break;
        }
    }
    return CqnDlgBase::OnCmdMsg(id, code, cmdUI);
}

LRESULT CqnDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case KWM_EDIT_ENTKEY:
        return OnKwmEditEntkeyDown(wParam, lParam);
    case WM_MOUSEWHEEL:
        return OnWmMouseWheel(wParam, lParam);
    default:
        return CqnDlgBase::WindowProc(message, wParam, lParam);
    }
}

LRESULT CqnDialog::OnKwmEditEntkeyDown(WPARAM wParam, LPARAM) {
    DoEditEntkey(UINT(wParam));
    return 1;
}

LRESULT CqnDialog::OnWmMouseWheel(WPARAM wParam, LPARAM lParam) {
    const UINT flags = LOWORD(DWORD(wParam));
    // The cast to short brings back the sign: a delta of -120 travels as 0xFF88, which would
    // otherwise read as 65416.
    const short delta = short(HIWORD(DWORD(wParam)));
    const CPoint pt{short(LOWORD(DWORD(lParam))), short(HIWORD(DWORD(lParam)))};
    return OnMouseWheel(flags, delta, pt);
}

void CqnDialog::accept() { OnCommand(IDOK, BN_CLICKED, nullptr); }

void CqnDialog::reject() { OnCommand(IDCANCEL, BN_CLICKED, nullptr); }

void CqnDialog::wheelEvent(QWheelEvent* e) {
    UINT flags = 0;
    const Qt::MouseButtons buttons = e->buttons();
    const Qt::KeyboardModifiers keys = e->modifiers();
    if (buttons & Qt::LeftButton) flags |= MK_LBUTTON;
    if (buttons & Qt::RightButton) flags |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton) flags |= MK_MBUTTON;
    if (keys & Qt::ShiftModifier) flags |= MK_SHIFT;
    if (keys & Qt::ControlModifier) flags |= MK_CONTROL;
    const QPoint global = e->globalPosition().toPoint();
    const WPARAM wParam = MAKELONG(WORD(flags), WORD(short(e->angleDelta().y())));
    const LPARAM lParam = LPARAM(MAKELONG(WORD(short(global.x())), WORD(short(global.y()))));
    if (WindowProc(WM_MOUSEWHEEL, wParam, lParam))
        e->accept();
    else
        QDialog::wheelEvent(e);
}

// Returning true keeps Qt from making its own focus step after DefNextDlgCtl has made one.
bool CqnDialog::focusNextPrevChild(bool next) {
    DefNextDlgCtl(next ? 0 : 1, 0);
    return true;
}

// ---- CqnDialogAw

CqnDialogAw::CqnDialogAw() = default;

CqnDialogAw::CqnDialogAw(const QString& templateName, QWidget* parent) : CqnDialog(templateName, parent) {}

CqnDialogAw::CqnDialogAw(UINT templateId, QWidget* parent) : CqnDialog(templateId, parent) {}

// On a 1920 x 1080 desktop, a 400 x 200 dialog at an anchor with top 20 and bottom 50 would start
// at -180, so it goes below, at 50. With the anchor's left at 1700 and right at 1900 it would
// reach 2100, so x becomes 1900 - 400 = 1500. On FALSE pos is left as it was.
BOOL CqnDialogAw::CalcAlignPos(const CRect& d, const CRect& a, const CSize& size, CPoint& pos) {
    LONG y = a.top - size.cy;
    if (y < d.top) {
        y = a.bottom;
        if (a.bottom + size.cy >= d.bottom) return FALSE;
    }
    LONG x = a.left;
    if (a.left + size.cx >= d.right) x = a.right - size.cx;
    if (x < d.left) return FALSE;
    pos = CPoint(x, y);
    return TRUE;
}

BOOL CqnDialogAw::OnInitDialog() {
    const BOOL result = CqnDialog::OnInitDialog();
    if (m_pAlignWnd) {
        const CRect w = tvui::GetWindowRect(this);
        CPoint pos;
        // The position is in screen coordinates, while move on a child dialog expects the
        // parent's, hence the mapping.
        if (CalcAlignPos(tvui::desktopRect(m_pAlignWnd), tvui::GetWindowRect(m_pAlignWnd), w.Size(), pos))
            move(isWindow() ? pos.toQPoint() : parentWidget()->mapFromGlobal(pos.toQPoint()));
    }
    return result;
}
