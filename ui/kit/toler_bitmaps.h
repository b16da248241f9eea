#pragma once
// The pictures of the tolerance entry: characteristic symbols 9134-9147 (drawn from the symbol
// table the tolerance frames draw with), the diameter signs 9148 (circle) and 9149 (sphere),
// 9150 "none", and the circled modifier letters 9151-9154 and 9156.

#include "platform/win_types.h"

#include <QImage>

namespace tvui {

inline constexpr UINT kTolerBitmapFirst = 9134, kTolerBitmapLast = 9156;
// Size of every tolerance picture in pixels.
inline constexpr int kTolerBitmapW = 28, kTolerBitmapH = 18;

// The picture of that number on a white ground (pixel (0, 0) is the ground, the transparent
// colour of the picture buttons); a null image for other numbers and 9155.
QImage DrawTolerBitmap(UINT id);

} // namespace tvui
