#include "cmd/ops/edit/op_sel_dim.h"

// Stand-ins until the value texts join the command: the dialogs report cancelled and the
// decorations and the style dialog change nothing.
int CKOpSelDim::ckEditValueText(int keep) {
    (void)keep;
    return 0;
}

int CKOpSelDim::ckEditCoordValue(int keep) {
    (void)keep;
    return 0;
}

void CKOpSelDim::ckOnDecorIndex(int index) { (void)index; }

BOOL CKOpSelDim::ckOnDimStyleDialog() { return FALSE; }

int CKOpSelDim::ckGetUserDecorIndex() { return -1; }
