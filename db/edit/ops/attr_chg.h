#pragma once
// Pieces shared by the attribute and value changes of the entity group.

class CKIntAr;
class CZlEntGrp;

namespace zledit {

// The caller's list, or the group's selection in selection order copied into holder.
const CKIntAr& listOrSelection(CZlEntGrp& g, const CKIntAr* list, CKIntAr& holder);

} // namespace zledit
