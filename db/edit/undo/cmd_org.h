#pragma once
// Undo record of the drawing origin move:
//   110 origin move: f64 dx, f64 dy. Undo moves the drawing by (-dx, -dy), redo by (dx, dy)
//   (CZlBase::ckChxZlBaseOrgVt, with the grid and print origins, the insertion base, the
//   reference extent and the current point), and the document's views follow.

#include "db/edit/undo/cmd_listed.h"

struct CKCmdOrgVtParam {
    double dx;
    double dy;
};

class CKCmdOrgVt : public CKCmdListed {
public:
    static constexpr USHORT kType = 110;
    using CKCmdListed::CKCmdListed;
    USHORT ckType() override { return kType; }
    int ckOnOpeBegin(void* data) override;
    int ckUndo(CKCmdKnot& knot) override { return replay(knot, true); }
    int ckRedo(CKCmdKnot& knot) override { return replay(knot, false); }

private:
    int replay(CKCmdKnot& knot, bool undo);
};

class CZlBase;

// Moves the drawing's origin by (dx, dy) as one undo step of code 110 (CZlBase::
// ckChxZlBaseOrgVt under the record); 0 when the step cannot begin (nothing moves).
int _ckCmdChxZlBaseOrgVt(CZlBase* base, double dx, double dy);
