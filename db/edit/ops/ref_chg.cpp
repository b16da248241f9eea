// Folder, scale and angle changes of the file references of the entity group: query,
// collectors, actions and undoable edits.

#include "db/core/ent_attr_map.h"
#include "db/core/ent_grp.h"
#include "db/core/int_array.h"
#include "db/edit/ops/attr_chg.h"
#include "db/edit/ops/transform_util.h"
#include "db/edit/undo/cmd_ref.h"
#include "db/geom/reg2d.h"
#include "db/special/ref_ent.h"

#include <QString>

#include <cmath>

namespace {

constexpr double kTolRefChg = 1e-6;

CZlRefEnt* refAt(CZlEntGrp& g, int i) { return CZlRefEnt::s_ckCast(g.ckGetEntAt(i)); }

// n > 0 valid indexes (list not null) that all name references (that can be transformed).
bool refList(CZlEntGrp& g, int n, const int* list, bool transAble) {
    if (n < 1 || !list || !zledit::validList(g, n, list)) return false;
    for (int k = 0; k < n; ++k) {
        CZlRefEnt* r = refAt(g, list[k]);
        if (!r || (transAble && !r->coIsTransAble())) return false;
    }
    return true;
}

// The selected references in selection order for which pick holds, into out.
template <class P>
int collectSelected(CZlEntGrp& g, CKIntAr& out, P pick) {
    return zledit::collect(g, out, nullptr, [&](CZlEnt* e) {
        CZlRefEnt* r = CZlRefEnt::s_ckCast(e);
        return r && pick(r);
    });
}

using zledit::recordStep;

bool takes(BYTE b) { return zledit::checkedValue(&b, 0); }
bool positive(double v) { return std::isfinite(v) && v > 0.0; }

void setVaries(BYTE* b) {
    if (b) *b |= ZLMAP_VARIES;
}

} // namespace

int CZlEntGrp::ckGetSelChxCZlRef(QString* folder, double* scale, double* angle, BYTE* folderByte, BYTE* scaleByte,
                                 BYTE* angleByte) {
    const int n = ckGetSelCn();
    if (n < 1) return 0;
    CZlRefEnt* first = nullptr;
    QString firstFolder;
    for (int i = 0; i < n; ++i) {
        CZlRefEnt* r = refAt(*this, ckGetSelAt(i));
        if (!r) continue;
        QString own;
        _kGetDirectory(r->coGetStoredPath(), own);
        if (!first) {
            first = r;
            firstFolder = own;
            if (folder) *folder = own;
            if (scale) *scale = r->m_dScale;
            if (angle) *angle = r->m_dAngle;
            continue;
        }
        // Folders are told apart with regard to case here.
        if (own != firstFolder) setVaries(folderByte);
        if (!(std::fabs(r->m_dScale - first->m_dScale) <= kTolRefChg)) setVaries(scaleByte);
        if (!(std::fabs(r->m_dAngle - first->m_dAngle) <= kTolRefChg)) setVaries(angleByte);
    }
    return n;
}

int CZlEntGrp::ckGetSelEntIA_ChxCZlRefDir(CKIntAr& out, const QString& folder) {
    return collectSelected(*this, out, [&](CZlRefEnt* r) { return !r->ckIsSameDirectory(folder); });
}

int CZlEntGrp::ckGetSelEntIA_ChxCZlRefEx(CKIntAr& out, double scale, double angle, BYTE scaleByte,
                                         BYTE angleByte) {
    return collectSelected(*this, out,
                           [&](CZlRefEnt* r) { return !r->ckIsSameCZlRefEx(scale, angle, scaleByte, angleByte); });
}

int CZlEntGrp::ckChxCZlRefDir(const CKIntAr& list, const QString& folder, CKDReg2D* region) {
    const int n = list.ckGetCn();
    if (!refList(*this, n, list.ckGetData(), false)) return 0;
    for (int k = 0; k < n; ++k) {
        CZlRefEnt* r = refAt(*this, list.ckGetAt(k));
        r->ckChxDirectory(folder, m_pBase);
        CKDReg2D one;
        one.kPreReg();
        r->ckCalReg2D(&one, this);
        if (region) region->kExpand(one);
    }
    return 1;
}

int CZlEntGrp::ckChxCZlRefEx(int n, const int* list, double scale, double angle, BYTE scaleByte, BYTE angleByte,
                             CKDReg2D* region) {
    if (!refList(*this, n, list, true)) return 0;
    // Unusable values (a scale of 0 would make every later change divide by it) change nothing.
    const bool doScale = takes(scaleByte), doAngle = takes(angleByte);
    if ((doScale && !positive(scale)) || (doAngle && !std::isfinite(angle))) return 0;
    for (int k = 0; k < n; ++k) {
        const CZlRefEnt* r = refAt(*this, list[k]);
        if ((doScale && !positive(r->m_dScale)) || (doAngle && !std::isfinite(r->m_dAngle))) return 0;
    }
    if (region) region->kPreReg();
    for (int k = 0; k < n; ++k) {
        CZlRefEnt* r = refAt(*this, list[k]);
        r->ckChxCZlRefEx(scale, angle, scaleByte, angleByte);
        CKDReg2D one;
        one.kPreReg();
        r->ckCalReg2D(&one, this);
        if (region) region->kExpand(one);
    }
    return 1;
}

int CZlEntGrp::ckCmdChxCZlRefDir(const CKIntAr& list, const QString& folder, CKDReg2D* region, int child) {
    if (!refList(*this, list.ckGetCn(), list.ckGetData(), false)) return 0;
    // Only references whose folder differs move.
    CKIntAr changed;
    for (int k = 0; k < list.ckGetCn(); ++k)
        if (!refAt(*this, list.ckGetAt(k))->ckIsSameDirectory(folder)) changed.kInc(list.ckGetAt(k));
    if (changed.ckGetCn() < 1) return 0;
    CKCmdRefDirParam data{&changed};
    return recordStep(*this, CKCmdRefDirX::kType, child, &data, [&] {
        const int ok = ckChxCZlRefDir(changed, folder, region);
        if (ok) ckReGetReg2D(nullptr, 0);
        return ok;
    });
}

int CZlEntGrp::ckCmdChxCZlRefEx(const CKIntAr& list, double scale, double angle, BYTE scaleByte, BYTE angleByte,
                                CKDReg2D* region, int child) {
    if (!refList(*this, list.ckGetCn(), list.ckGetData(), true)) return 0;
    // Only references whose checked values differ change.
    CKIntAr changed;
    for (int k = 0; k < list.ckGetCn(); ++k)
        if (!refAt(*this, list.ckGetAt(k))->ckIsSameCZlRefEx(scale, angle, scaleByte, angleByte))
            changed.kInc(list.ckGetAt(k));
    if (changed.ckGetCn() < 1) return 0;
    const double values[2] = {scale, angle};
    const BYTE check[2] = {scaleByte, angleByte};
    CKCmdRefExParam data{&changed, values, check};
    return recordStep(*this, CKCmdRefExX::kType, child, &data, [&] {
        const int ok = ckChxCZlRefEx(changed.ckGetCn(), changed.ckGetData(), scale, angle, scaleByte, angleByte,
                                     region);
        if (ok) ckReGetReg2D(nullptr, 0);
        return ok;
    });
}
