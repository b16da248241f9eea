#include "cmd/ops/edit/op_sel_dim.h"

// Stand-in until the equal-pitch alignment joins the command: the alignment always fails.
BOOL CKOpSelDim::ckAlignLayDims(double pitch, int baseIndex) {
    (void)pitch;
    (void)baseIndex;
    return FALSE;
}
