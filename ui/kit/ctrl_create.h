#pragma once
// The common part of a kit control's Create: made a child of parent at the rectangle with the
// id, shown with WS_VISIBLE.

#include "platform/geometry.h"
#include "platform/win_types.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/win_msg.h"

#include <QWidget>

namespace tvui {

// FALSE (nothing done) without a parent.
inline BOOL CreateChildCtrl(QWidget* control, DWORD style, const CRect& rect, QWidget* parent, UINT id) {
    if (!parent) return FALSE;
    control->setParent(parent);
    control->setGeometry(rect.toQRect());
    SetDlgCtrlID(control, int(id));
    if (style & WS_VISIBLE) control->show();
    return TRUE;
}

} // namespace tvui
