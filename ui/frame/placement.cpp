/*
 * Translates between a widget's show state and normal rectangle, a WINDOWPLACEMENT, and the
 * ten-number text kept in the profile. For saving, PlacementToStore() builds on
 * GetWindowPlacement() and WriteProfilePlacement() formats the result; for loading,
 * ReadProfilePlacement() parses the text and SetWindowPlacement() applies such a structure.
 * Drawing windows keep their normal rectangle and restore flag in their own members, so reading
 * and applying both treat CkExMDIChildWnd separately.
 */
#include "ui/frame/placement.h"

#include "ui/frame/ex_frame.h"
#include "ui/settings/app_profile.h"

#include <QMdiSubWindow>
#include <QWidget>

#include <limits>

namespace {

const QString kSettings = QStringLiteral("Settings");

// One number as scanf reads "%u" or "%d": leading blanks, an optional sign, at least one digit.
// Values that do not fit 32 bits are refused (%u takes a negative value modulo 2^32, as scanf).
bool scanNumber(QStringView text, qsizetype& pos, bool isUnsigned, qint64& value) {
    while (pos < text.size() && (text[pos] == u' ' || (text[pos] >= u'\t' && text[pos] <= u'\r'))) ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == u'+' || text[pos] == u'-')) negative = text[pos++] == u'-';
    const qsizetype start = pos;
    qint64 v = 0;
    while (pos < text.size() && text[pos] >= u'0' && text[pos] <= u'9') {
        v = v * 10 + (text[pos++].unicode() - u'0');
        // Testing after every digit keeps v from overflowing however long the number is. The
        // limit, 2^32, lies above both ranges; the exact checks follow below.
        if (v > qint64(std::numeric_limits<uint32_t>::max()) + 1) return false;
    }
    // A sign alone or an empty field is no number.
    if (pos == start) return false;
    if (negative) v = -v;
    if (isUnsigned) {
        if (v > qint64(std::numeric_limits<uint32_t>::max()) || -v > qint64(std::numeric_limits<uint32_t>::max()))
            return false;
        // "-1" becomes 4294967295 here.
        value = qint64(uint32_t(v));
    } else {
        if (v > std::numeric_limits<int32_t>::max() || v < std::numeric_limits<int32_t>::min()) return false;
        value = v;
    }
    return true;
}

} // namespace

namespace tvui {

QString FormatPlacement(const WINDOWPLACEMENT& wp) {
    // Each arg() replaces the lowest marker left, so the order of the calls is the order of the
    // fields.
    return QStringLiteral("%1,%2,%3,%4,%5,%6,%7,%8,%9,%10")
        .arg(wp.flags)
        .arg(wp.showCmd)
        .arg(wp.ptMinPosition.x)
        .arg(wp.ptMinPosition.y)
        .arg(wp.ptMaxPosition.x)
        .arg(wp.ptMaxPosition.y)
        .arg(wp.rcNormalPosition.left)
        .arg(wp.rcNormalPosition.top)
        .arg(wp.rcNormalPosition.right)
        .arg(wp.rcNormalPosition.bottom);
}

bool ParsePlacement(QStringView text, WINDOWPLACEMENT& out) {
    qint64 v[10];
    qsizetype pos = 0;
    for (int i = 0; i < 10; ++i) {
        if (i > 0) {
            // The comma must follow the digits directly, while blanks after it are skipped by
            // scanNumber(): "1, 2" passes and "1 ,2" fails.
            if (pos >= text.size() || text[pos] != u',') return false;
            ++pos;
        }
        // Only the first two fields, flags and show command, are read as unsigned.
        if (!scanNumber(text, pos, i < 2, v[i])) return false;
    }
    WINDOWPLACEMENT wp;
    wp.length = 44;
    wp.flags = UINT(v[0]);
    wp.showCmd = UINT(v[1]);
    wp.ptMinPosition = {LONG(v[2]), LONG(v[3])};
    wp.ptMaxPosition = {LONG(v[4]), LONG(v[5])};
    wp.rcNormalPosition = {LONG(v[6]), LONG(v[7]), LONG(v[8]), LONG(v[9])};
    out = wp;
    return true;
}

BOOL GetWindowPlacement(const QWidget* w, WINDOWPLACEMENT* wp) {
    if (!w || !wp) return FALSE;
    WINDOWPLACEMENT r;
    const Qt::WindowStates st = w->windowState();
    // Minimised is tested first because a window can carry both states; the flags then record that
    // it was maximised before.
    r.showCmd = (st & Qt::WindowMinimized) ? SW_SHOWMINIMIZED : (st & Qt::WindowMaximized) ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
    r.ptMinPosition = {-1, -1};
    r.ptMaxPosition = {-1, -1};
    if (const auto* child = dynamic_cast<const CkExMDIChildWnd*>(w)) {
        r.rcNormalPosition = child->m_rcNormal;
        if ((st & Qt::WindowMinimized) && child->m_bRestoreToMaximized) r.flags = WPF_RESTORETOMAXIMIZED;
    } else {
        // normalGeometry() has a meaning only for top-level windows, so others give their current
        // geometry. The same geometry stands in when the normal one is not valid.
        const QRect normal = (w->isWindow() && (st & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)))
                                 ? w->normalGeometry()
                                 : w->geometry();
        r.rcNormalPosition = CRect::fromQRect(normal.isValid() ? normal : w->geometry());
        if ((st & Qt::WindowMinimized) && (st & Qt::WindowMaximized)) r.flags = WPF_RESTORETOMAXIMIZED;
    }
    *wp = r;
    return TRUE;
}

BOOL SetWindowPlacement(QWidget* w, const WINDOWPLACEMENT* wp) {
    if (!w || !wp) return FALSE;
    const QRect normal = CRect(wp->rcNormalPosition).toQRect();
    auto* child = dynamic_cast<CkExMDIChildWnd*>(w);
    // The flag stays set over all state and geometry changes below and is cleared just before the
    // return.
    if (child) child->m_bInPlacement = true;
    // The window leaves its special state first, so that setGeometry() acts on the normal window.
    // A hidden one only has its state cleared and does not flash up.
    if (w->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)) {
        if (w->isVisible()) w->showNormal();
        else w->setWindowState(Qt::WindowNoState);
    }
    w->setGeometry(normal);
    if (child) {
        // Set after the geometry change, so the requested rectangle stands whatever the steps
        // above left in the member, and before the window is shown.
        child->m_rcNormal = CRect(wp->rcNormalPosition);
        child->m_bRestoreToMaximized = (wp->flags & WPF_RESTORETOMAXIMIZED) != 0;
    }
    switch (wp->showCmd) {
    case SW_HIDE:
        w->hide();
        break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case 7: // SW_SHOWMINNOACTIVE
        w->showMinimized();
        break;
    case SW_SHOWMAXIMIZED:
        w->showMaximized();
        break;
    // SW_SHOWNORMAL, SW_SHOW, SW_RESTORE and unknown values end here.
    default:
        w->showNormal();
        break;
    }
    if (child) child->m_bInPlacement = false;
    return TRUE;
}

WINDOWPLACEMENT PlacementToStore(const QWidget* frame) {
    WINDOWPLACEMENT wp;
    // With a null frame this fails and wp keeps its defaults, so show command 0 and an empty
    // rectangle are returned.
    GetWindowPlacement(frame, &wp);
    wp.flags = (frame && frame->isMaximized()) ? WPF_RESTORETOMAXIMIZED : 0;
    // A frame closed while minimised is thus stored as a normal one and does not come back
    // minimised.
    if (frame && frame->isMinimized()) wp.showCmd = SW_SHOWNORMAL;
    return wp;
}

bool ReadProfilePlacement(QStringView entry, WINDOWPLACEMENT& out) {
    const QString text = CkAppProfile::current()->GetProfileString(kSettings, entry);
    if (text.isEmpty()) return false;
    return ParsePlacement(text, out);
}

BOOL WriteProfilePlacement(QStringView entry, const WINDOWPLACEMENT& wp) {
    return CkAppProfile::current()->WriteProfileString(kSettings, entry, FormatPlacement(wp));
}

} // namespace tvui
