#pragma once
// Pieces shared by the attribute and value changes of the entity group.

#include "db/core/ent_attr_map.h"
#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/core/int_array.h"
#include "db/edit/ops/transform_util.h"
#include "platform/win_types.h"

#include <cstdint>

class CKIntAr;
class CZlEnt;
class CZlEntGrp;
class QString;
struct tagDVT2D;

namespace zledit {

// Opens the step of code with data, applies and closes with apply's result; 0 (the step
// abandoned, nothing applied) when the step could not begin.
template <class Apply>
int recordStep(CZlEntGrp& g, USHORT code, int child, void* data, Apply apply) {
    if (!g.ckOnCmdBegin(code, child, data)) {
        g.ckOnCmdEnd(0, data);
        return 0;
    }
    const int ok = apply();
    g.ckOnCmdEnd(ok, data);
    return ok;
}

// The map of the entity's kind (applicable bytes unchecked) with map ORed in.
template <class Map>
Map kindMap(CZlEnt* e, const Map& map) {
    Map m;
    m.ckInitEnt(e->ckType(), 1);
    _kOrMap(Map::SIZE, m.m_by, map.m_by);
    return m;
}

// The caller's list, or the group's selection in selection order copied into holder.
const CKIntAr& listOrSelection(CZlEntGrp& g, const CKIntAr* list, CKIntAr& holder);

// Lists (into out, emptied first) the entities of list (null: the selection) for which pick
// holds, in list order; the count, 0 for a bad index.
template <class Pick>
int collect(CZlEntGrp& g, CKIntAr& out, const CKIntAr* list, Pick pick) {
    out.ckEmpty();
    CKIntAr holder;
    const CKIntAr& l = listOrSelection(g, list, holder);
    if (!validList(g, l.ckGetCn(), l.ckGetData())) return 0;
    for (int k = 0; k < l.ckGetCn(); ++k)
        if (pick(g.ckGetEntAt(l.ckGetAt(k)))) out.kInc(l.ckGetAt(k));
    return out.ckGetCn();
}

// n > 0 valid indexes (list not null) whose entities are all of the kind.
bool listOfKind(CZlEntGrp& g, int n, const int* list, bool (*kind)(CZlEnt*));

// Check byte i takes part: bit 0 set, bit 6 (not applicable) clear; false without bytes.
bool checkedValue(const BYTE* check, int i);

// A circle takes the radius; an arc keeps its centre and scales its ends about it.
void setCircR(CZlEnt* e, double r);
// An oval or elliptic arc takes the checked values of v (radii, angle); an elliptic arc keeps
// its ends on the new ellipse.
void setOval2RA(CZlEnt* e, const double v[3], const BYTE* check);
// The Z-order value of an entity, null for kinds without one.
int32_t* zOrderOf(CZlEnt* e);
// The scale of a raster image, null for other kinds.
double* imgScaleOf(CZlEnt* e);
// The order word of a parametric entity, null for other kinds.
int32_t* paramOrderOf(CZlEnt* e);

// The text an entity holding old gets from text in mode 2 (its first line kept), 1 (its
// other lines kept) or any other mode (replaced). Lines break at U+E084.
QString changedText(const QString& old, const QString& text, int mode);
// Assigns the text of an entity that has one (cvGetStr not null).
void setText(CZlEnt* e, const QString& text);

// Knot k of an entity (of its movable knots, else of its knots) and control point k (of
// czGetCtrlVt); false when it has no such point.
bool knotOf(CZlEnt* e, int k, tagDVT2D& out);
bool ctrlOf(CZlEnt* e, int k, tagDVT2D& out);

} // namespace zledit
