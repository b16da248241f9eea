// Area and figure converters and assembly readers whose conversions are not part of the program yet:
// each fails with the reading box, so that a file using them is refused rather than read in
// part. A file without composite curves or figures reads through the two assembly readers.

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

int CZlEntGrp::_ckConvSFig(void*) { return unsupported("SFIG_LOCATE"); }
int CZlEntGrp::_ckConvExSymb(void*) { return unsupported("EXTERNALLY_DEFINED_SYMBOL"); }

int CZlEntGrp::_ckReadSXFSfigOrg() { return noneLeft(kSxfAsmFigure, "SFIG_ORG"); }
