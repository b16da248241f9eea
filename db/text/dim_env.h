#pragma once
// What the dimension layout reads of a drawing: plot scale, text modes, text offset and the
// terminal-side defaults. Every value has its new-drawing form without a drawing.

#include "platform/win_types.h"

#include <QString>

#include <vector>

class CZlBase;

namespace dimenv {

// Plot scale S (1 without a drawing).
double plotScale(CZlBase* base);
// Standard text mode 0-3 and run text mode 0-1.
int modeStd(CZlBase* base);
int modeRun(CZlBase* base);
// Sets the standard mode; returns the previous one.
int setModeStd(CZlBase* base, int mode);
// Distance of a value text from its line (paper length).
double textOffset(CZlBase* base);
void setTextOffset(CZlBase* base, double t);
// The automatic terminal-side switch of the dimension defaults (on without a drawing).
int autoTermSide(CZlBase* base);
// The default switch of the auxiliary arcs of radius and diameter dimensions (1: on when
// they are re-fitted to their arc; 1 without a drawing).
int auxLineDefault(CZlBase* base);
// The clearance of the outside-terminal test (paper length; 0 in a new drawing).
double termClearance(CZlBase* base);

// The UTF-16 units of a string.
inline const char16_t* chars(const QString& s) {
    return reinterpret_cast<const char16_t*>(s.utf16());
}
// The lines of a text split at CR LF, CR, LF and U+E084.
std::vector<QString> splitDimLines(const QString& s);

} // namespace dimenv
