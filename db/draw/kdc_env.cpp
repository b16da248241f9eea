/*
 * Forwards drawing settings from a database's environment to the drawing surface, testing the
 * database pointer before following it. A result of 1 tells that a database was given; a pen index
 * goes on to the environment unchanged, so the caller keeps it in range.
 */
#include "db/draw/kdc_env.h"

#include "db/core/base.h"
#include "db/core/doc_base.h"
#include "db/draw/kdc.h"
#include "db/geom/mvar.h"

namespace kdcenv {

int plotPenSwitch(const CZlBase* base, int& on) {
    on = base ? base->ckGetCZlEnv()->kIsEnvPlotPenSw() : 0;
    return base ? 1 : 0;
}

int plotPenWidth(const CZlBase* base, int i, double& width) {
    width = base ? base->ckGetCZlEnv()->kGetEnvPlotPenWd(i) : 0.0;
    return base ? 1 : 0;
}

int dispPenWidth(const CZlBase* base, int i, int& width) {
    width = base ? base->ckGetCZlEnv()->kGetEnvDispPenWd(i) : 0;
    return base ? 1 : 0;
}

int textMode(const CZlBase* base, int& mode) {
    mode = base ? base->ckGetCZlEnv()->kGetEnvTextMode() : 0;
    return base ? 1 : 0;
}

int plotScale(const CZlBase* base, double& scale) {
    // Stored ahead of the null test, so a caller that ignores the result still scales by 1.
    scale = 1.0;
    if (!base) return 0;
    base->ckGetCZlEnv()->ckGetPScale(&scale, nullptr);
    return 1;
}

_CZlFilterECPLLG* displayFilter(CZlBase* base) { return base ? &base->theFilterDisp() : nullptr; }

CKDC* findRegKDC(CZilDocBase* doc) { return doc ? doc->ckFindRegKDC() : nullptr; }

CKDC* findRegKDC(CZlBase* base) { return base ? findRegKDC(base->thisDbDoc()) : nullptr; }

} // namespace kdcenv

// The drag-drawing setting.
int kIsDragDraw() { return _CKMVar::sm_bDragDraw; }
