#pragma once
// Pieces shared by the rotation, scale and array commands: the operation pen and its raster
// operation, the frame drawn as a closed box, the copy/move toggle of the command's own flag and
// the edits that rotate or scale the selection with their redraw.

#include "cmd/ops/edit/op_move.h"

class CPen;

namespace opxform {

// XOR while a foreground operation colour is configured, else NOT XOR.
int opeRop();
CPen* opePen();
// The closed four-corner frame with the operation pen.
void drawBox(CKDC& dc, const tagDVT2D corners[4]);
// The line a - b with the operation pen (nothing for equal points).
void drawLine(CKDC& dc, const tagDVT2D& a, const tagDVT2D& b);
// The corners of the region scaled about base by f.
void scaledCorners(const CKDReg2D& region, const tagDVT2D& base, double f, tagDVT2D out[4]);
// The corners of the region turned about centre by (sin, cos).
void turnedCorners(const CKDReg2D& region, const tagDVT2D& centre, double sin, double cos, tagDVT2D out[4]);
// The region holds a point (it is no empty prepared region).
bool isSet(const CKDReg2D& r);
// The region of the corners.
CKDReg2D regionOf(const tagDVT2D* corners, int n);

// Toggles the command's own copy flag and writes button 51 = copy, 52 = move.
void toggleCopy(CKOpMove& op);
// Writes buttons 51 and 52 (and reads them) in an exchange.
void exchangeCopy(CKOpMove& op, CKRBarExchange* ex);

// Rotates the selection (or copies it rotated) about centre by (sin, cos), one undoable edit;
// symbol: the symbol forms. On success the document is marked modified and the changed region
// redrawn (with the drawing and overlay together while drag drawing). 0 when the edit failed.
int rotateSelection(CKOpMove& op, const tagDVT2D& centre, double sin, double cos, int symbol, BOOL dragDraw);
// Scales the selection (or copies it scaled) about base by f: a copy is one undoable edit, a
// move one step of type 7. dragDraw repaints drawing and overlay together, else the old frame
// and the changed region are redrawn. 0 when the edit failed.
int scaleSelection(CKOpMove& op, const tagDVT2D& base, double f, BOOL dragDraw);

} // namespace opxform
