#pragma once
// Small pieces shared by the parameter commands.

#include "cmd/app/doc.h"
#include "cmd/ops/core/op_select.h"
#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/core/env.h"
#include "db/special/param_data.h"
#include "res/zil_res.h"

#include <QString>

// True when the text can name a parameter; otherwise the reason is shown and false returned.
inline bool ckCheckParamNameText(const QString& text) {
    if (text.isEmpty()) {
        _ZilMessageBox(3007, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    if (text.size() > PA_VD::kNameMax - 1) {
        _ZilMessageBox(3008, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    if (!_kCheckParamText(text)) {
        _ZilMessageBoxEx(3009, MB_OK | MB_ICONEXCLAMATION, reinterpret_cast<const char16_t*>(text.utf16()));
        return false;
    }
    return true;
}

// Parameters are shown while a parameter command works: the display is turned on and the
// views redrawn when it was off.
inline void ckShowParamDisp(CZlEnv* env, CZilDoc* doc) {
    if (!env || env->kIsEnvParamDisp()) return;
    env->kSetEnvParamDisp(1);
    if (doc) doc->UpdateAllViews(nullptr, 0);
}

// The entity pick of an influence step: a press released where it was made (the entity
// selection on) with no fence point yet, on an entity that is not a parametric dimension. The
// press is used up and the entity's index returned; -1 leaves the release to the selection.
inline int ckParamClickEntity(CKOpExSelK& op, CZilView* view) {
    CZlEntGrp* grp = op.ckThisEntGrp();
    if (!grp || !op.m_bPressPending || op.m_nSelPoint != 0) return -1;
    const tagDVT2D at = op.ckScreenToDrawing(op.m_ptPress.x, op.m_ptPress.y, view ? view : op.ckGetView());
    CZlEnt* ent = nullptr;
    int index = -1;
    if (!grp->_ckSelObj(&at, &ent, &index, 1, 0, nullptr, nullptr, nullptr, nullptr, 1) || !ent) return -1;
    const int type = ent->ckType();
    if (type == 44 || type == 45 || type == 70) return -1;
    op.m_bPressPending = 0;
    return index;
}
