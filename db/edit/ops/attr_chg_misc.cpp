// Value changes of the entity group: Z order, image scale and inversion, multi-line
// alignment of leader texts, annotation scale and parameter order.

#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/core/int_array.h"
#include "db/edit/ops/attr_chg.h"
#include "db/edit/ops/transform_util.h"
#include "db/edit/undo/cmd_geom.h"
#include "db/edit/undo/cmd_toggle.h"
#include "db/special/img_ent.h"
#include "db/special/ole_ent.h"
#include "db/special/param_ent.h"
#include "db/text/ltext.h"

#include <cmath>

namespace {

// The multi-line alignment switch of a leader text; null for every other kind.
BYTE* mlaOf(CZlEnt* e) {
    // The result points into the entity itself, so writing through it changes the entity.
    auto* t = e ? dynamic_cast<CZlLtext*>(e) : nullptr;
    return t ? &t->m_byMLA : nullptr;
}

// Both the type number and the class have to match; a null entity gives null, which lets the
// helpers built on this skip their own check.
CZlImgEnt* imageOf(CZlEnt* e) { return e && e->ckType() == 55 ? dynamic_cast<CZlImgEnt*>(e) : nullptr; }
bool isMonoImage(CZlEnt* e) {
    const CZlImgEnt* img = imageOf(e);
    return img && img->IsMonoImage();
}
int reverseImage(CZlEnt* e) {
    CZlImgEnt* img = imageOf(e);
    return img ? img->Reverse() : 0;
}

using zledit::collect;

using zledit::recordStep;

// Entities of type 99 count only when withBlocks is set. Unlike the helpers above, this one needs
// a non-null entity.
bool annScalable(CZlEnt* e, int withBlocks) { return e->cvIsAnnScalable() && (withBlocks || e->ckType() != 99); }

} // namespace

// Images and entities of type 48 keep this value in different fields. Returning the field's
// address lets the query, the collector and the setter treat both alike, and null marks an entity
// without a Z order.
int32_t* zledit::zOrderOf(CZlEnt* e) {
    if (CZlImgEnt* img = imageOf(e)) return &img->m_iFront;
    auto* ole = e && e->ckType() == 48 ? dynamic_cast<CZlOleEnt*>(e) : nullptr;
    return ole ? &ole->m_iOnTop : nullptr;
}
double* zledit::imgScaleOf(CZlEnt* e) {
    CZlImgEnt* img = imageOf(e);
    return img ? &img->m_dScale : nullptr;
}
// Only types 44, 45 and 70 qualify, and the pointer leads into the entity, so it serves for
// reading and writing.
int32_t* zledit::paramOrderOf(CZlEnt* e) {
    const int t = e ? e->ckType() : 0;
    auto* p = (t == 44 || t == 45 || t == 70) ? dynamic_cast<CZlParamEnt*>(e) : nullptr;
    return p ? &p->m_nParam : nullptr;
}

// ---- Z order ----

int CZlEntGrp::ckGetSelEntZOrder(int* v, BYTE* diff) {
    if (diff) *diff = 0;
    // -1 means that no entity with a Z order has been met yet; the values compared later are only
    // 0 or 1.
    int first = -1;
    for (int i = 0; i < ckGetSelCn(); ++i) {
        const int32_t* z = zledit::zOrderOf(ckGetEntAt(int(theSelCnAr().GetAt(i))));
        if (!z) continue;
        // Any non-zero value is reported as 1, so entities holding 1 and 5 count as equal here and
        // diff stays 0.
        const int nz = *z != 0 ? 1 : 0;
        if (first < 0) {
            first = nz;
            if (v) *v = nz;
        } else if (nz != first) {
            if (diff) *diff = 0x80;
            break;
        }
    }
    // The selection count is returned even when no entity had a Z order; v is then left unwritten.
    return ckGetSelCn();
}

// Compares the stored number exactly, unlike the query above: with v = 1, an entity holding 5 is
// still collected.
int CZlEntGrp::ckGetSelEntIA_ChxZOrder(CKIntAr& out, int v, const CKIntAr* list) {
    return collect(*this, out, list, [v](CZlEnt* e) {
        const int32_t* z = zledit::zOrderOf(e);
        return z && *z != v;
    });
}

// All entities are checked before the first is written, so the pointer written through in the loop
// cannot be null. The entities are only redrawn; no region is recalculated.
int CZlEntGrp::ckChxZOrder(int n, const int* list, int v) {
    if (!zledit::listOfKind(*this, n, list, [](CZlEnt* e) { return zledit::zOrderOf(e) != nullptr; })) return 0;
    for (int k = 0; k < n; ++k) {
        CZlEnt* e = ckGetEntAt(list[k]);
        *zledit::zOrderOf(e) = v;
        e->coInvalidate();
    }
    return 1;
}

// Only entities whose value differs from v go into the step. When all of them already hold v, the
// result is 0 and no step is opened.
int CZlEntGrp::ckCmdChxZOrder(const CKIntAr* list, int v, int child) {
    CKIntAr changed;
    if (ckGetSelEntIA_ChxZOrder(changed, v, list) < 1) return 0;
    // The record takes the address of its value, so v is copied into a local of the exact type,
    // which lives until recordStep returns.
    int32_t value = v;
    CKCmdValueParamI32 data{&value, &changed};
    return recordStep(*this, CKCmdZOrderX::kType, child, &data,
                      [&] { return ckChxZOrder(changed.ckGetCn(), changed.ckGetData(), value); });
}

// ---- images ----

int CZlEntGrp::ckGetSelEntImgScale(double* s, BYTE* diff) {
    if (diff) *diff = 0;
    const double* first = nullptr;
    for (int i = 0; i < ckGetSelCn(); ++i) {
        const double* v = zledit::imgScaleOf(ckGetEntAt(int(theSelCnAr().GetAt(i))));
        if (!v) continue;
        // The first image found supplies the reported scale, and later ones are compared with it
        // exactly, without a tolerance. The search ends at the first difference because diff
        // cannot change after that.
        if (!first) {
            first = v;
            if (s) *s = *v;
        } else if (*v != *first) {
            if (diff) *diff = 0x80;
            break;
        }
    }
    return ckGetSelCn();
}

int CZlEntGrp::ckGetSelEntIA_ChxImgScale(CKIntAr& out, double s, const CKIntAr* list) {
    return collect(*this, out, list, [s](CZlEnt* e) {
        const double* v = zledit::imgScaleOf(e);
        return v && *v != s;
    });
}

int CZlEntGrp::ckChxImgScale(int n, const int* list, double s) {
    // Zero, negative, infinite and NaN scales are refused before any image is touched.
    if (!(std::isfinite(s) && s > 0.0) ||
        !zledit::listOfKind(*this, n, list, [](CZlEnt* e) { return zledit::imgScaleOf(e) != nullptr; }))
        return 0;
    for (int k = 0; k < n; ++k) {
        CZlEnt* e = ckGetEntAt(list[k]);
        *zledit::imgScaleOf(e) = s;
        // The scale changes the extent of the image, so its own region is redone here and that of
        // the group once after the loop.
        e->ckCalReg2D(nullptr, this);
    }
    ckReGetReg2D(nullptr, 0);
    return 1;
}

int CZlEntGrp::ckCmdChxImgScale(const CKIntAr* list, double s, int child) {
    CKIntAr changed;
    if (ckGetSelEntIA_ChxImgScale(changed, s, list) < 1) return 0;
    CKCmdValueParamF64 data{&s, &changed};
    return recordStep(*this, CKCmdImgScaleX::kType, child, &data,
                      [&] { return ckChxImgScale(changed.ckGetCn(), changed.ckGetData(), s); });
}

// Collects the monochrome images and reports in state whether the list consists of nothing else.
// Three out of three give 1, while two out of three, or none at all, give 0x40.
int CZlEntGrp::ckGetSelEntIA_ChxImgReverse(CKIntAr& out, BYTE* state, const CKIntAr* list) {
    // Has to outlive l, which may refer to it when no list was passed.
    CKIntAr holder;
    const CKIntAr& l = zledit::listOrSelection(*this, list, holder);
    const int n = collect(*this, out, &l, isMonoImage);
    if (state) *state = n > 0 && n == l.ckGetCn() ? 1 : 0x40;
    return n;
}

int CZlEntGrp::ckChxImgReverse(int n, const int* list) {
    if (!zledit::listOfKind(*this, n, list, isMonoImage)) return 0;
    for (int k = 0; k < n; ++k) {
        CZlEnt* e = ckGetEntAt(list[k]);
        reverseImage(e);
        e->ckCalReg2D(nullptr, this);
    }
    return 1;
}

int CZlEntGrp::ckCmdChxImgReverse(const CKIntAr* list, int child) {
    CKIntAr changed;
    if (ckGetSelEntIA_ChxImgReverse(changed, nullptr, list) < 1) return 0;
    // The record is given only the list, with no old state, since the change itself carries no
    // value.
    CKCmdImgReverseParam data{&changed};
    return recordStep(*this, CKCmdImgReverse::kType, child, &data,
                      [&] { return ckChxImgReverse(changed.ckGetCn(), changed.ckGetData()); });
}

// ---- multi-line alignment ----

int CZlEntGrp::ckChxLTextMLA(int n, const int* list, int value) {
    // Every listed entity must be a leader text, or none is changed. Only the low byte of value is
    // stored, so 0x101 is kept as 1.
    if (!zledit::listOfKind(*this, n, list, [](CZlEnt* e) { return mlaOf(e) != nullptr; })) return 0;
    for (int k = 0; k < n; ++k) {
        CZlEnt* e = ckGetEntAt(list[k]);
        *mlaOf(e) = BYTE(value & 0xFF);
        e->ckCalReg2D(nullptr, this);
    }
    ckReBuildGrpCnAr(1);
    return 1;
}

// ---- annotation scale ----

int CZlEntGrp::coIsEnableAnnScaleSel(int withBlocks) {
    // Answers as soon as one entity qualifies, using the same test as the collector below, so a 1
    // here means that the collector finds something in the same selection.
    for (int i = 0; i < ckGetSelCn(); ++i)
        if (annScalable(ckGetEntAt(int(theSelCnAr().GetAt(i))), withBlocks)) return 1;
    return 0;
}

int CZlEntGrp::coGetSelEntIA_AnnScale(CKIntAr& out, int withBlocks, const CKIntAr* list) {
    return collect(*this, out, list, [withBlocks](CZlEnt* e) { return annScalable(e, withBlocks); });
}

// The scale and the whole list are checked first, so a refusal leaves every entity as it was. With
// update 0 neither the entity regions nor the group region are redone, and that falls to the
// caller.
int CZlEntGrp::coAnnScale(int n, const int* list, double scale, int update) {
    if (!zledit::invertibleScale(scale) ||
        !zledit::listOfKind(*this, n, list, [](CZlEnt* e) { return e->cvIsAnnScalable() != 0; }))
        return 0;
    for (int k = 0; k < n; ++k) {
        CZlEnt* e = ckGetEntAt(list[k]);
        e->cvAnnScale(this, scale);
        if (update) e->ckCalReg2D(nullptr, this);
    }
    if (update) ckReGetReg2D(nullptr, 0);
    return 1;
}

int CZlEntGrp::coCmdAnnScale(double scale, int withBlocks, int child) {
    CKIntAr listed;
    // The scale is tested here as well as in coAnnScale, so that no step is opened for a change
    // that would then be refused. The null list makes this work on the selection.
    if (!zledit::invertibleScale(scale) || coGetSelEntIA_AnnScale(listed, withBlocks, nullptr) < 1) return 0;
    CKCmdMdfAntScaleParam data{&scale, &listed};
    return recordStep(*this, CKCmdMdfAntScale::kType, child, &data,
                      [&] { return coAnnScale(listed.ckGetCn(), listed.ckGetData(), scale, 1); });
}

// ---- parameter order ----

int CZlEntGrp::ckChxParamOrder(int n, const int* list, const int* values) {
    // list and values run in parallel: list {4, 7} with values {2, 1} gives entity 4 the number 2
    // and entity 7 the number 1. Both need at least n elements.
    if (!values || !zledit::listOfKind(*this, n, list, [](CZlEnt* e) { return zledit::paramOrderOf(e) != nullptr; }))
        return 0;
    for (int k = 0; k < n; ++k) {
        CZlEnt* e = ckGetEntAt(list[k]);
        *zledit::paramOrderOf(e) = values[k];
        e->coInvalidate(); // the label shows the number
    }
    return 1;
}

// The caller supplies the old numbers, and they go into the record without being compared with
// what the entities hold. There is no fallback to the selection and no filtering of unchanged
// entities.
int CZlEntGrp::ckCmdChxParamOrder(int n, const int* list, const int* values, const int* old, int child) {
    if (!values || !old || !zledit::listOfKind(*this, n, list, [](CZlEnt* e) { return zledit::paramOrderOf(e) != nullptr; }))
        return 0;
    int32_t count = n;
    CKCmdPaOrderParam data{&count, list, values, old};
    return recordStep(*this, CKCmdPaOrderX::kType, child, &data, [&] { return ckChxParamOrder(n, list, values); });
}
