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

private:
    int m_nMode;

    // ---- Edit kinds, enabling, the option bar and the document commands (state) ----

    // ---- Value texts and decorations (state) ----

    // ---- Equal pitch of layered dimensions (state) ----
};
