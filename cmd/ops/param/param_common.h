#pragma once
// Small pieces shared by the parameter commands.

#include "cmd/app/doc.h"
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
