/*
 * Chooses who reads a DXF file, and loads, saves and measures a database that the caller owns.
 * Reading picks one of two loaders by the kind of the path and turns failures and the caught
 * exceptions into 0. Writing brackets the save between two block steps.
 */
#include "db/core/dummy_doc.h"

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/geom/reg2d.h"
#include "db/dxf/params/conv_prms.h"
#include "db/file/native/oldv.h"
#include "db/geom/mvar.h"
#include "platform/file.h"

#include <QFileInfo>
#include <QScopeGuard>

#include <new>

int ckDxfReadsInProcess(const QString& paramPath) {
    if (_CKMVar::sm_bDxfLoadForceReViPS) return 1;
    CZlDxfConvPrms prms;
    if (!prms.ckLoadParamFile(paramPath)) return 0;
    return prms.m_in.m_nInAnotPropSw == 2 ? 1 : 0;
}

void ckSetRefRegionOfDrawing(CZlBase* base) {
    if (!base) return;
    CZlEntGrp* grp = base->thisEntGrpRoot();
    CKDReg2D reg;
    // The construction lines are asked only when the drawing layers give no region; the assignment
    // also discards anything a failed query left in reg.
    if (!grp || (!grp->ckGetReg2D_DrawLayer(&reg) && !grp->ckGetReg2DCline(&reg))) reg = CKDReg2D(0.0, 0.0, 0.0, 0.0);
    base->theZlRef().m_reg = reg;
}

int ckWriteNativeFile(CZlBase* base, const QString& path, int revision) {
    if (!base || path.isEmpty()) return 0;
    base->m_iRevTarget = revision;
    // Set up before ckPreBlock2Ref, so ckPostBlock2Ref runs on each later exit, including a failed
    // preparation, and after coSave has finished.
    const auto blocksDone = qScopeGuard([base] { base->ckPostBlock2Ref(); });
    if (!base->ckPreBlock2Ref(path)) return 0;
    return base->coSave(path);
}

int ckReadNativeFileInto(CZlBase* base, const QString& path) {
    if (!base || !QFileInfo(path).isFile()) return 0;
    plat::CFile f;
    if (!f.Open(path, plat::CFile::modeRead | plat::CFile::shareDenyWrite)) return 0;
    const bool oldV = zlnative::ckOldVKind(path) != zlnative::OldVKind::None;
    try {
        plat::CArchive ar(&f, plat::CArchive::load);
        const int ok = oldV ? base->ckReadOldV(ar, 1, 3, 1) : base->ckRead(ar, 1, 3, 1);
        // Closed inside the try, so an exception raised while closing also ends as 0.
        ar.Close();
        return ok ? 1 : 0;
    } catch (const plat::CException&) {
        return 0;
    } catch (const std::bad_alloc&) {
        return 0;
    } catch (const std::exception&) {
        return 0;
    }
}
