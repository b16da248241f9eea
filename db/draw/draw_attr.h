#pragma once
// Drawing attributes of entities: the pen, colour and line type an entity is drawn with on a
// drawing surface, and whether it is drawn at all (the attribute operations of CZlEnt, defined
// in draw_attr.cpp); marks of extension, parameter and feature points; terminal marks; the
// layer colours of the drawing header. The members of CZlEnt, CZlEntGrp, _CZlEntAttr, CZlHead
// and CZlDim of the same names forward to the functions here.

#include "db/geom/dvt2d.h"
#include "platform/win_types.h"

class CKDC;
class CKDReg2D;
class CZlBase;
class CZlEnt;
class CZlEntGrp;
class CZlHead;
class MCOLOR;
class _CZlEntAttr;

namespace zldraw {

// Colour kinds of the selected-style attributes (CZlEnt::ckDrawSelAttr).
enum : int { SEL_COLOR = 0, SEL_HILIGHT = 1, SEL_NAVI = 2, SEL_ERASE = 3 };

// Entity type codes the attributes treat specially.
bool isParamType(int type);   // parametric entities (44, 45, 70)
bool isPenlessType(int type); // points, paints, symbols, references, sheet frames (2, 26-30)

// ---- the drawing header's layer colours (layer index 0-254) ----
// 1 and the layer's colour while every entity is shown in its layer's colour; else 0.
int coGetLayerConfirmRGB(const CZlHead* head, int layer, COLORREF& out, int printing);
// 1 and the background-layer or lock colour of a layer shown in the background or locked
// (and not hidden); else the confirmation answer.
int coGetLayerLockRGB(const CZlHead* head, int layer, COLORREF& out, int printing);

// ---- attributes of entities ----
// The colour of the entity's first or second part for the screen (printing 0) or paper.
COLORREF rgbColor1(const _CZlEntAttr& attr, int printing);
COLORREF rgbColor2(const _CZlEntAttr& attr, int printing);
// 1 when the entity is drawn with a dashed line (construction lines, patterned line types).
int ckIsDashLType(const _CZlEntAttr& attr);
// Pen for a sub-part drawn in its own colour, pen and line type (parts lists, tolerance
// frames, datums), by the entity's state; 1.
int ckSetPenColorLType(CZlEnt* ent, CKDC* dc, CZlBase* base, int pen, const MCOLOR& colour, int ltype);
// Draws the entity once in a highlight mode: 1 selected, 2 unselected, 3 highlight colour.
// The entity's flags and the bound-clip switch are restored.
int ckDrawAs(CZlEnt* ent, CKDC* dc, int mode);
// The outline of the entity's region (computed for the surface's group) in the current pen.
void ckDrawReg(CZlEnt* ent, CKDC* dc);
// X marks on all feature points of the entity.
void _ckDrawPaFeatureVts(CZlEnt* ent, CKDC* dc);

// ---- groups ----
// The extension points of the listed members (all when list is null) in the foreground pen,
// with environment bit 21 as their flag byte; the device pen is restored. 1.
int ckDrawExPnts(CZlEntGrp* grp, CKDC* dc, CZlEnt** ents, int count, const int* list);
// Marks, in the mark pen, the points of the group's selected parameter-point array on the
// members whose region meets reg (strictly) and lies inside the surface's guard region. 1.
int ckDrawParamPnts(CZlEntGrp* grp, CKDC* dc, const CKDReg2D& reg);
// A cross at each of the group's automatic-dimension points, with the mark pen; 1.
int ckDrawAutoDimVts(CZlEntGrp* grp, CKDC* dc);

// ---- dimension terminal marks ----
// A terminal mark at tip pointing away from dir: 1 open arrow, 2 slash, 3 circle, 4 dot
// (size S; circles of radius S / 6); nothing for other kinds or coincident points.
void ckDrawTermMark(CKDC* dc, int kind, const tagDVT2D& tip, const tagDVT2D& dir, double size);

} // namespace zldraw
