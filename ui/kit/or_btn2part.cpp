#include "ui/kit/or_btn2part.h"

#include "platform/cursor_pos.h"
#include "platform/key_state.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/ctrl_msg.h"
#include "ui/kit/kit_modal.h"
#include "ui/kit/kit_res.h"
#include "ui/kit/notify.h"
#include "ui/kit/win_msg.h"
#include "ui/kit/sys_color.h"
#include "ui/settings/ui_gdi_set.h"

#include <QAction>
#include <QDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMutex>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QPolygon>
#include <QRegion>

#include <algorithm>
#include <map>
#include <memory>
#include <tuple>
#include <utility>

namespace {

QRect toQRect(const CRect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }

// A part of a bitmap made ready to draw: with the colour of its first pixel transparent, or for
// a disabled control its silhouettes in the highlight and shadow colours (the pixels that are
// neither that colour nor white). Null images for an empty part.
using Prepared = std::pair<QImage, QImage>;

Prepared preparePart(const QImage& src, int x, int y, int w, int h, bool disabled, COLORREF hilite, COLORREF shadow) {
    const QRgb transparent = src.pixel(0, 0) | 0xFF000000u;
    const QImage part = src.copy(x, y, w, h).convertToFormat(QImage::Format_ARGB32);
    if (part.isNull()) return {};
    if (disabled) {
        auto silhouette = [&](COLORREF c) {
            QImage s(part.size(), QImage::Format_ARGB32);
            s.fill(Qt::transparent);
            const QRgb colour = tvui::toQColor(c).rgb();
            for (int j = 0; j < part.height(); ++j)
                for (int i = 0; i < part.width(); ++i) {
                    const QRgb p = part.pixel(i, j) | 0xFF000000u;
                    if (p != transparent && p != 0xFFFFFFFFu) s.setPixel(i, j, colour);
                }
            return s;
        };
        return {silhouette(hilite), silhouette(shadow)};
    }
    QImage keyed = part;
    for (int j = 0; j < keyed.height(); ++j)
        for (int i = 0; i < keyed.width(); ++i)
            if ((keyed.pixel(i, j) | 0xFF000000u) == transparent) keyed.setPixel(i, j, 0);
    return {keyed, QImage()};
}

// The bars draw the same few parts on every repaint: each is made once per bitmap version,
// place and colours.
Prepared preparedPart(const QImage& src, int x, int y, int w, int h, bool disabled, COLORREF hilite,
                      COLORREF shadow) {
    using Key = std::tuple<qint64, int, int, int, int, bool, COLORREF, COLORREF>;
    static QMutex lock;
    static std::map<Key, Prepared> made;
    const Key key{src.cacheKey(), x, y, w, h, disabled, hilite, shadow};
    const QMutexLocker guard(&lock);
    if (const auto it = made.find(key); it != made.end()) return it->second;
    if (made.size() >= 512) made.clear();
    const Prepared ready = preparePart(src, x, y, w, h, disabled, hilite, shadow);
    made.emplace(key, ready);
    return ready;
}

// The visual style's face of a tool-bar button: pressed, highlighted or regular.
void fillToolbarButtonFace(QPainter* dc, const QRect& r, UINT flags) {
    using tvui::VisualColor;
    const COLORREF bar = tvui::visualColor(VisualColor::BarFace);
    COLORREF face = bar;
    if (flags & ORBS_DISABLED)
        face = bar;
    else if (flags & (ORBS_PRESSED | ORBS_DROPPRESSED | ORBS_CHECKED))
        face = tvui::mixColors(bar, tvui::visualColor(VisualColor::ActiveCaption), 2, 1, 1.0);
    else if (flags & ORBS_HOT)
        face = tvui::mixColors(bar, tvui::visualColor(VisualColor::ActiveCaption), 5, 1, 1.05);
    dc->fillRect(r, tvui::toQColor(face));
}

// One-pixel frame of rect (right and bottom exclusive).
void frameRect(QPainter* dc, const CRect& r, COLORREF c) {
    if (r.IsRectEmpty()) return;
    const QColor q = tvui::toQColor(c);
    dc->fillRect(QRect(r.left, r.top, r.Width(), 1), q);
    dc->fillRect(QRect(r.left, r.bottom - 1, r.Width(), 1), q);
    dc->fillRect(QRect(r.left, r.top, 1, r.Height()), q);
    dc->fillRect(QRect(r.right - 1, r.top, 1, r.Height()), q);
}

// Raised frame: light along the top and left, dark along the bottom and right.
void frame3d(QPainter* dc, const CRect& r, COLORREF light, COLORREF dark) {
    dc->fillRect(QRect(r.left, r.top, r.Width() - 1, 1), tvui::toQColor(light));
    dc->fillRect(QRect(r.left, r.top, 1, r.Height() - 1), tvui::toQColor(light));
    dc->fillRect(QRect(r.left, r.bottom - 1, r.Width(), 1), tvui::toQColor(dark));
    dc->fillRect(QRect(r.right - 1, r.top, 1, r.Height()), tvui::toQColor(dark));
}

} // namespace


void CorBtn2Part::_DrawFrame(QPainter* dc, CRect& rect, UINT flags, COLORREF face, BOOL flat, const QWidget* owner) {
    if (!dc) return;
    const BOOL disabled = (flags & ORBS_DISABLED) != 0, active = (flags & 0x86) != 0,
               undef = (flags & ORBS_UNDEF) != 0, hot = (flags & ORBS_HOT) != 0;
    COLORREF faceClr = 0, frameClr = 0, light = 0, shadow = 0;
    Zilui_GetBarCtrlColors(disabled, active, undef, hot, face, &faceClr, nullptr, &frameClr, &light, &shadow);
    const CRect r = rect;
    dc->save();
    dc->setRenderHint(QPainter::Antialiasing, false);
    if (flat) {
        if (owner && qobject_cast<const QDialog*>(owner->parentWidget()) && face != COLORREF(-1))
            dc->fillRect(toQRect(r), tvui::toQColor(GetSysColor(COLOR_BTNFACE)));
        const QPolygon outline({QPoint(r.left, r.top + 2), QPoint(r.left + 2, r.top), QPoint(r.right - 3, r.top),
                                QPoint(r.right - 1, r.top + 2), QPoint(r.right - 1, r.bottom - 3),
                                QPoint(r.right - 3, r.bottom - 1), QPoint(r.left + 2, r.bottom - 1),
                                QPoint(r.left, r.bottom - 3), QPoint(r.left, r.top + 2)});
        QPolygon inner = outline;
        inner.removeLast();
        dc->setClipRegion(QRegion(inner, Qt::WindingFill), Qt::IntersectClip);
        if (undef || face != COLORREF(-1))
            dc->fillRect(toQRect(r), tvui::toQColor(faceClr));
        else
            fillToolbarButtonFace(dc, toQRect(r), flags);
        dc->setClipping(false);
        const COLORREF pen = ((flags & ORBS_CHECKFRAME) && !hot) ? faceClr : frameClr;
        dc->setPen(QPen(tvui::toQColor(pen), 0));
        dc->setBrush(Qt::NoBrush);
        dc->drawPolyline(outline);
    } else {
        dc->fillRect(toQRect(r), tvui::toQColor(faceClr));
        const BOOL pressed = (flags & (ORBS_PRESSED | ORBS_DROPPRESSED)) != 0;
        if (hot) {
            frameRect(dc, r, frameClr);
            if (pressed) {
                dc->fillRect(QRect(r.left + 1, r.top + 1, r.Width() - 2, 1), tvui::toQColor(shadow));
                dc->fillRect(QRect(r.left + 1, r.top + 1, 1, r.Height() - 2), tvui::toQColor(shadow));
                rect.OffsetRect(1, 1);
            }
        } else if (flags & ORBS_CHECKFRAME) {
        } else if (flags & ORBS_NOHOT) {
            if (pressed) {
                frameRect(dc, r, shadow);
            } else {
                frame3d(dc, r, light, shadow);
                CRect in = r;
                in.DeflateRect(1, 1, 1, 1);
                frame3d(dc, in, light, shadow);
            }
        } else {
            frameRect(dc, r, frameClr);
        }
    }
    dc->restore();
    rect.DeflateRect(1, 2, 1, 2);
}

void CorBtn2Part::_DrawImage(QPainter* dc, const CRect& rect, const QImage& src, int x, int y, int w, int h,
                             BOOL disabled, CRect* out, BOOL fit) {
    if (!dc || src.isNull() || w <= 0 || h <= 0) return;
    // Placement: centred (clipped to the rectangle), or from the left for a tall fitted image.
    int left = rect.left + (rect.Width() - w) / 2, top = rect.top + (rect.Height() - h) / 2;
    if (fit && h > 16) left = rect.left;
    if (w > rect.Width()) {
        w = std::max<int>(rect.Width(), 0);
        left = rect.left;
    }
    if (h > rect.Height()) {
        h = std::max<int>(rect.Height(), 0);
        top = rect.top;
    }
    if (w <= 0 || h <= 0) return;
    const CRect image(left, top, left + w, top + h);
    CRect target = image;
    if (fit) {
        target = rect;
        if (rect.Height() > 23) target.DeflateRect(2, 2, 2, 2);
    }
    const QRect qTarget(target.left, target.top, target.Width(), target.Height());
    const COLORREF hilite = disabled ? tvui::visualColor(tvui::VisualColor::BarHilite) : 0;
    const COLORREF shadow = disabled ? tvui::visualColor(tvui::VisualColor::BarShadow) : 0;
    const Prepared images = preparedPart(src, x, y, w, h, disabled != 0, hilite, shadow);
    if (images.first.isNull()) return;
    if (disabled) {
        const QImage& hiliteImg = images.first;
        const QImage& shadowImg = images.second;
        if (fit)
            dc->drawImage(qTarget.translated(1, 1), hiliteImg);
        else
            dc->drawImage(QPoint(image.left + 1, image.top + 1), hiliteImg);
        dc->drawImage(QPoint(image.left, image.top), shadowImg);
    } else {
        const QImage& keyed = images.first;
        if (fit && h > 16) {
            QRect t = qTarget;
            if (t.height() >= t.width() - 2) {
                const int side = std::min(t.width(), t.height());
                t.setSize(QSize(side, side));
            }
            dc->drawImage(t, keyed);
        } else {
            dc->drawImage(QPoint(image.left, image.top), keyed);
        }
    }
    if (out) *out = fit ? target : image;
}

void CorBtn2Part::_DrawTransBkgnd(const QWidget* wnd, QPainter* dc, const CRect* area) {
    if (!wnd || !dc) return;
    const QRect r = area ? QRect(area->left, area->top, area->Width(), area->Height()) : wnd->rect();
    dc->save();
    dc->setClipRect(r, Qt::IntersectClip);
    CorBarBackground* bar = nullptr;
    const QWidget* host = wnd->parentWidget();
    for (; host; host = host->parentWidget())
        if ((bar = dynamic_cast<CorBarBackground*>(const_cast<QWidget*>(host)))) break;
    if (bar) {
        const QPoint offset = wnd->mapTo(host, QPoint(0, 0));
        dc->translate(-offset);
        bar->FillBarBackground(dc, r.translated(offset));
    } else {
        dc->fillRect(r, tvui::toQColor(tvui::visualColor(tvui::VisualColor::BarFace)));
    }
    dc->restore();
}

void CorBtn2Part::_DrawToolbarFace(QPainter* dc, const QRect& rect, UINT flags) {
    fillToolbarButtonFace(dc, rect, flags);
}

void CorBtn2Part::_DrawArrow(QPainter* dc, const CRect& rect, UINT flags, BOOL large) {
    const QImage bmp = tvui::LoadResBitmap(large ? 26149 : 26148);
    if (bmp.isNull()) return;
    _DrawImage(dc, rect, bmp, 0, 0, large ? 7 : 5, large ? 6 : 4, (flags & ORBS_DISABLED) != 0);
}

// ---- the two-part button -------------------------------------------------------------------

CorBtn2Part::CorBtn2Part(UINT bitmapId, QMenu* menu, BOOL select, QWidget* parent)
    : CorButton(parent), m_nBitmapId(int(bitmapId)), m_pMenu(menu) {
    m_wState = select ? (ORBS_SELECT | ORBS_DROPPART) : ORBS_DROPPART;
}

CorBtn2Part::CorBtn2Part(const QString& caption, QMenu* menu, BOOL select, QWidget* parent)
    : CorButton(parent), m_strCaption(caption), m_nBitmapId(-1), m_pMenu(menu) {
    m_wState = select ? (ORBS_SELECT | ORBS_DROPPART) : ORBS_DROPPART;
}

BOOL CorBtn2Part::Create(DWORD style, const CRect& rect, QWidget* parent, UINT id) {
    return CorButton::Create(QString(), style, rect, parent, id);
}

void CorBtn2Part::Enable2Part(BOOL on) {
    if (on)
        m_wState |= ORBS_2PART | ORBS_DROPPART;
    else
        m_wState &= ~ORBS_2PART;
}

void CorBtn2Part::EnableOldStyle(BOOL on) {
    if (on)
        m_wState |= ORBS_NOHOT;
    else
        m_wState &= ~ORBS_NOHOT;
}

void CorBtn2Part::SetCaption(const QString& caption) {
    if (caption == m_strCaption) return;
    m_strCaption = caption;
    Redraw();
}

int CorBtn2Part::HitTest(const QPoint& p) const {
    if (!rect().contains(p)) return -1;
    if ((m_wState & ORBS_2PART) && p.x() >= width() - DropPartWidth()) return 1;
    return 0;
}

void CorBtn2Part::PostNotify() {
    CKWnd* owner = tvui::GetNotifyOwner(this);
    if (!owner) return;
    tvui::PostMessage(owner->widget(), WM_COMMAND, WPARAM(MAKELONG(WORD(tvui::GetDlgCtrlID(this)), OR2N_COMMAND)),
                      LPARAM(static_cast<QWidget*>(this)));
}

int CorBtn2Part::SetCurSel(int index) {
    if (index >= m_nItemCount) {
        m_nCurSel = -1;
        return -1;
    }
    if (index != m_nCurSel) {
        m_nCurSel = index;
        OnSelChanged();
        Redraw();
    }
    return m_nCurSel;
}

LRESULT CorBtn2Part::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    const QPoint at{short(LOWORD(DWORD(lParam))), short(HIWORD(DWORD(lParam)))};
    switch (message) {
    case WM_LBUTTONDOWN:
        if (m_wState & ORBS_MENULOCK) return 0;
        m_wState |= HitTest(at) == 1 ? ORBS_DROPPRESSED : ORBS_PRESSED;
        Redraw();
        return 0;
    case WM_LBUTTONUP: {
        if (!(m_wState & (ORBS_PRESSED | ORBS_DROPPRESSED))) return 0;
        const WORD was = m_wState;
        m_wState &= ~(ORBS_PRESSED | ORBS_DROPPRESSED);
        Redraw();
        const int hit = HitTest(at);
        if ((was & ORBS_DROPPRESSED) && hit == 1)
            DoCommand(1);
        else if ((was & ORBS_PRESSED) && hit == 0)
            DoCommand((m_wState & ORBS_2PART) ? 0 : 2);
        return 0;
    }
    case WM_KEYDOWN:
        if (wParam == VK_SPACE) return WindowProc(WM_LBUTTONDOWN, 0, 0);
        return 0;
    case WM_KEYUP:
        if (wParam == VK_SPACE) return WindowProc(WM_LBUTTONUP, 0, 0);
        return 0;
    case BM_GETSTATE:
        return hasFocus() ? BST_FOCUS : 0;
    case BM_GETCHECK:
    case BM_SETCHECK:
        return 0;
    case CB_GETCURSEL:
        return m_nCurSel;
    case CB_SETCURSEL:
        return SetCurSel(int(wParam));
    case WM_IDLEUPDATECMDUI: {
        m_wState &= ~ORBS_MENULOCK;
        // A press whose release went elsewhere (Space held keeps its press).
        const bool up = !(QGuiApplication::mouseButtons() & Qt::LeftButton) && !plat::isKeyDown(Qt::Key_Space);
        if (up && (m_wState & (ORBS_PRESSED | ORBS_DROPPRESSED))) {
            m_wState &= ~(ORBS_PRESSED | ORBS_DROPPRESSED);
            Redraw();
            CheckRaiseState(FALSE);
        } else {
            CheckRaiseState(TRUE);
        }
        return 0;
    }
    default:
        break;
    }
    return CorButton::WindowProc(message, wParam, lParam);
}

void CorBtn2Part::OnTimer(UINT id) {
    if (id == OR2_TIMER_MENULOCK) m_wState &= ~ORBS_MENULOCK;
    KillTimer(id);
}

void CorBtn2Part::CheckRaiseState(BOOL redraw) {
    if (m_wState & ORBS_NOHOT) return;
    const WORD old = m_wState;
    const int hit = HitTest(mapFromGlobal(plat::cursorPos()));
    if (hit < 0 && !hasFocus())
        m_wState &= ~ORBS_HOT;
    else if (isEnabled())
        m_wState |= ORBS_HOT;
    if (!redraw) return;
    const UINT system = UINT(tvui::SendMessage(this, BM_GETSTATE)) & 0xF;
    if (old != m_wState || system != (m_wState & 0xFu)) Redraw();
}

namespace {

// Makes an opening list stand on its current item: shown with it active, and the first arrow
// key going on from it (not from the item active when the list last closed).
class StandOnCurrent : public QObject {
public:
    explicit StandOnCurrent(QAction* current) : m_current(current) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* menu = qobject_cast<QMenu*>(watched);
        if (!menu || !m_current) return false;
        if (event->type() == QEvent::Show) {
            m_moved = false;
            menu->setActiveAction(m_current);
        } else if (event->type() == QEvent::MouseMove) {
            m_moved = true;
        } else if (event->type() == QEvent::KeyPress && !m_moved) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if ((key == Qt::Key_Down || key == Qt::Key_Up) && menu->activeAction() != m_current) {
                menu->setActiveAction(m_current);
            }
            m_moved = true;
        }
        return false;
    }

private:
    QPointer<QAction> m_current;
    bool m_moved = false;
};

} // namespace

void CorBtn2Part::DoCommand(int part) {
    if (part > 0 && OnMenuBegin(m_nCurSel)) {
        if (m_wState & ORBS_SELECT) {
            m_wState |= ORBS_MENULOCK;
            const QList<QAction*> items = m_pMenu->actions();
            const int firstId = items.isEmpty() ? 0 : tvui::GetDlgCtrlID(items.first());
            // The list opens standing on the current item: the arrow keys go on from there.
            std::unique_ptr<StandOnCurrent> standOnCurrent;
            if (m_nCurSel >= 0 && m_nCurSel < items.size() && !items[m_nCurSel]->isSeparator()) {
                standOnCurrent = std::make_unique<StandOnCurrent>(items[m_nCurSel]);
                m_pMenu->installEventFilter(standOnCurrent.get());
            }
            const UINT chosen = tvui::TrackPopupMenu(m_pMenu, mapToGlobal(QPoint(0, height())), TPM_RETURNCMD, this);
            if (standOnCurrent && m_pMenu) m_pMenu->removeEventFilter(standOnCurrent.get());
            if (chosen != 0 && int(chosen) >= firstId) {
                // A bit of its own: the transparent bit stays the caller's.
                m_wState |= ORBS_CHOSEN;
                const int index = int(chosen) - firstId;
                if (OnMenuClose(index)) {
                    SetCurSel(index);
                    PostNotify();
                }
            }
        } else {
            tvui::TrackPopupMenu(m_pMenu, mapToGlobal(QPoint(width(), height())), 0, this);
        }
        SetTimer(OR2_TIMER_MENULOCK, 50);
        return;
    }
    PostNotify();
}

int CorBtn2Part::OnMenuBegin(int curSel) {
    if (!m_pMenu) return 0;
    const QList<QAction*> items = m_pMenu->actions();
    for (int i = 0; i < items.size(); ++i) {
        if (items[i]->isSeparator()) continue;
        if (i == curSel) items[i]->setCheckable(true);
        items[i]->setChecked(i == curSel);
    }
    return 1;
}

int CorBtn2Part::OnMenuClose(int) { return 1; }

void CorBtn2Part::OnSelChanged() {}

BOOL CorBtn2Part::_LoadImage(BOOL, QImage& bitmap, CRect& src) {
    if (m_nBitmapId <= 0) return FALSE;
    bitmap = tvui::LoadResBitmap(UINT(m_nBitmapId));
    if (bitmap.isNull()) return FALSE;
    src = CRect(0, 0, bitmap.width(), bitmap.height());
    return TRUE;
}

void CorBtn2Part::_FreeImage(QImage& bitmap) { bitmap = QImage(); }

void CorBtn2Part::OnPaint(QPainter* dc) {
    if (GetTransparent()) _DrawTransBkgnd(this, dc);
    UINT flags = m_wState;
    if (!isEnabled()) flags |= ORBS_DISABLED;
    const LRESULT st = tvui::SendMessage(this, BM_GETSTATE);
    if (st & BST_FOCUS) flags |= ORBS_FOCUS;
    if (st & (BST_PUSHED | BST_INDETERMINATE)) flags |= ORBS_PRESSED;
    DrawButton(dc, CRect(0, 0, width(), height()), flags);
}

void CorBtn2Part::DrawButton(QPainter* dc, CRect rect, UINT flags) {
    CRect content = rect;
    _DrawFrame(dc, content, flags, COLORREF(-1), TRUE, this);
    const bool small = rect.Height() < 24;
    CRect drop;
    if (flags & ORBS_DROPPART) {
        const int w = small ? 9 : 11;
        drop = CRect(content.right - w, content.top, content.right, content.bottom);
        content.right -= w;
    }
    if (m_strCaption.isEmpty()) {
        QImage bmp;
        CRect src;
        if (_LoadImage(!small, bmp, src)) {
            CRect drawn;
            _DrawImage(dc, content, bmp, src.left, src.top, src.Width(), src.Height(), (flags & ORBS_DISABLED) != 0,
                       &drawn);
            DrawButtonFaceEnd(dc, drawn, flags);
            _FreeImage(bmp);
        } else {
            DrawButtonFaceEnd(dc, content, flags);
        }
    } else {
        _DrawText(dc, m_strCaption, content, flags);
    }
    if (flags & ORBS_DROPPART) {
        if ((flags & ORBS_HOT) && (flags & ORBS_2PART))
            dc->fillRect(QRect(drop.left, drop.top, 1, drop.Height()),
                         tvui::toQColor(tvui::visualColor(tvui::VisualColor::ActiveCaption)));
        _DrawArrow(dc, drop, flags, !small);
    }
}

void CorBtn2Part::DrawButtonFaceEnd(QPainter*, const CRect&, UINT) {}

void CorBtn2Part::_DrawText(QPainter* dc, const QString& text, const CRect& rect, UINT flags) {
    dc->save();
    dc->setFont(font());
    const QFontMetrics fm(font());
    const int w = fm.horizontalAdvance(text), h = fm.height();
    const int dx = std::max(0, (int(rect.Width()) - w) / 2), dy = std::max(0, (int(rect.Height()) - h) / 2);
    CRect t(rect.left + dx, rect.top + dy, rect.left + dx + w, rect.top + dy + h);
    t.right = std::min(t.right, rect.right);
    t.bottom = std::min(t.bottom, rect.bottom);
    const QRect q(t.left, t.top, t.Width(), t.Height());
    dc->setClipRect(QRect(rect.left, rect.top, rect.Width(), rect.Height()), Qt::IntersectClip);
    const int align = Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine;
    using tvui::VisualColor;
    if (flags & ORBS_DISABLED) {
        dc->setPen(tvui::toQColor(tvui::visualColor(VisualColor::BarHilite)));
        dc->drawText(q, align, text);
        dc->setPen(tvui::toQColor(tvui::visualColor(VisualColor::BarShadow)));
        dc->drawText(q.translated(1, 1), align, text);
    } else {
        dc->setPen(tvui::toQColor(tvui::visualColor((flags & ORBS_UNDEF) ? VisualColor::BarHilite : VisualColor::BtnText)));
        dc->drawText(q, align, text);
    }
    dc->restore();
    DrawButtonFaceEnd(dc, t, flags);
}
