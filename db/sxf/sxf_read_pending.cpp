// Area converters and the composite-curve reader whose conversions are not part of the program yet:
// each fails with the reading box, so that a file using them is refused rather than read in
// part. A file without composite curves reads through the curve reader.

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/sxf/sxf_binding.h"
#include "db/sxf/sxf_tables.h"
#include "outside/sxf/sxf_records.h"

namespace {

int unsupported(const char* name) {
    CZlBase::ckSXFErrMsg(1, QString::fromLatin1(name), -1, QString::fromUtf8("変換未対応フィーチャです。"));
    return 0;
}

// 1 when no assembly of the type is left; otherwise the box and 0.
int noneLeft(int type, const char* what) {
    void* rec = nullptr;
    int end = 0;
    if (SXF_ReadAssemblyName(type, &rec, &end) >= 0) {
        SXF_DeleteAssembly(type, &rec);
        return unsupported(what);
    }
    return sxftab::endedWith(sxf::ErrNoAssemblyLeft) ? 1 : 0;
}

} // namespace

int CZlEntGrp::_ckConvExDefHatch(void*) { return unsupported("EXTERNALLY_DEFINED_HATCH"); }
int CZlEntGrp::_ckConvPaint(void*) { return unsupported("FILL_AREA_STYLE_COLOUR"); }
int CZlEntGrp::_ckConvUserHatch(void*) { return unsupported("FILL_AREA_STYLE_HATCHING"); }
int CZlEntGrp::_ckConvTileHatch(void*) { return unsupported("FILL_AREA_STYLE_TILES"); }

int CZlEntGrp::_ckReadSXFCurveOrg() { return noneLeft(kSxfAsmCurve, "COMPOSITE_CURVE"); }
