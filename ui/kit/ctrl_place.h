#pragma once
// A control object of ours taking the place of a dialog template's placeholder widget.

class QWidget;

namespace tvui {

// Puts control where holder stands: same parent, layout slot, geometry, sibling and tab order,
// tool tip, font (when the holder had its own) and enabled state. The id, the text, the
// visibility and deleting the holder are left to the caller. Returns whether the holder had
// the focus.
bool TakeDlgItemPlace(QWidget* holder, QWidget* control);

} // namespace tvui
