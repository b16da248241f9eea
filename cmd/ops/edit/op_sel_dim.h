#pragma once
// The dimension modify command (selection kind 102): edit kinds, its option bar, value
// placement, value texts and decorations, structure edits and equal pitch.

#include "cmd/ops/core/op_select.h"

#include <QString>

class CKOpSelDim : public CKOpSelKind<102> {
public:
    // mode: the value-edit mode.
    explicit CKOpSelDim(int mode = 0) : m_nMode(mode) {}
    const char* ckClassName() const override { return "CKOpSelDim"; }
    int ckGetMode() const { return m_nMode; }

    // ---- Edit kinds, enabling, the option bar and the document commands ----

    // ---- Value texts and decorations ----

    // ---- Equal pitch of layered dimensions ----
    // Re-spaces the selected layered dimensions parallel to the base (entity index baseIndex
    // of the current group) so that their lines lie whole pitches (paper mm) from the base's
    // line, in one undo step (op_sel_dim_pitch.cpp). A half dimension of kind 5 as base
    // re-spaces its join by the layer bytes. FALSE, with the drawing and history unchanged,
    // when the base is unsuitable or a change fails.
    BOOL ckAlignLayDims(double pitch, int baseIndex);

private:
    int m_nMode;

    // ---- Edit kinds, enabling, the option bar and the document commands (state) ----

    // ---- Value texts and decorations (state) ----

    // ---- Equal pitch of layered dimensions (state) ----
};
