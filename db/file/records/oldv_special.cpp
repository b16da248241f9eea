// Old-version bodies of symbols and file references; tolerance entities and datums have none.

#include "db/file/records/oldv_io.h"

#include "db/core/str_field.h"
#include "db/geom/sub_grp.h"
#include "db/special/datum.h"
#include "db/special/ref_ent.h"
#include "db/special/symb.h"
#include "db/special/tol_ln.h"

using namespace zlrec;

namespace {

// Names and paths are coded strings of revision 1.
constexpr int kOldVNameRevision = 1;
// Entity type whose referenced files get the symbol extension in CZlRefEnt::ckReadOldV.
constexpr int kTypeRsymOldV = 28;

} // namespace

int CZlSymb::ckReadOldV(plat::CFile* file, CZlEntGrp*) {
    QString name;
    tagDVT2D ins;
    double angle, scale;
    if (!muReadStr(file, name, kOldVNameRevision, 1) || !zloldv::readPt(file, ins) || !zloldv::readVal(file, angle) ||
        !zloldv::readVal(file, scale))
        return 0;
    // The outline is read straight into the border, so the border is set up first. The name and
    // placement are assigned only once the outline has been read.
    m_border._ckInit_CTvLoop();
    if (!m_border.theSubGrp().ckReadOldV(file, ckType())) return 0;
    m_strName = name;
    m_vtIns = ins;
    m_dAngle = angle;
    m_dScale = scale;
    coInvalidate();
    return 1;
}
// Writes nothing, not even a length word, although the old form can be read.
void CZlSymb::ckWriteOldV(plat::CFile*, CZlEntGrp*) {}

// The old files name the referenced file without its extension.
int CZlRefEnt::ckReadOldV(plat::CFile* file, CZlEntGrp*) {
    QString path;
    tagDVT2D pts[5];
    double angle, scale;
    if (!muReadStr(file, path, kOldVNameRevision, 1)) return 0;
    for (tagDVT2D& p : pts)
        if (!zloldv::readPt(file, p)) return 0;
    if (!zloldv::readVal(file, angle) || !zloldv::readVal(file, scale)) return 0;
    // Type 28 gets .SY3 and every other type .PI3, so a stored name "part" becomes "part.PI3".
    path += ckType() == kTypeRsymOldV ? QStringLiteral(".SY3") : QStringLiteral(".PI3");
    // Handed over in one call after all parts were read, so a failed read changes nothing in the
    // entity.
    takeReadRecord(pts, angle, scale, path);
    return 1;
}
void CZlRefEnt::ckWriteOldV(plat::CFile*, CZlEntGrp*) {}

// Reports success without consuming a byte, so the absent body does not count as a failed read.
int CZlTolLn::ckReadOldV(plat::CFile*, CZlEntGrp*) { return 1; }
void CZlTolLn::ckWriteOldV(plat::CFile*, CZlEntGrp*) {}

int CZlDatum::ckReadOldV(plat::CFile*, CZlEntGrp*) { return 1; }
void CZlDatum::ckWriteOldV(plat::CFile*, CZlEntGrp*) {}
