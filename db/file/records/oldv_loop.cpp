// Old-version bodies of the fills: a pass point, four reals and the outline as old composite
// curve. Paints have no old-version body.

#include "db/file/records/oldv_io.h"

#include "db/core/fill.h"
#include "db/core/paint.h"
#include "db/geom/sub_grp.h"

#include <algorithm>

using namespace zlrec;

namespace {

constexpr int kOldVFillOneHatch = 1;
constexpr int kOldVFillTwoHatches = 2;
constexpr int kOldVFillPiecesMax = 99;

// The pass point and the four reals.
bool readOldVFillHead(plat::CFile* file, tagDVT2D& pass, double (&h)[4]) {
    if (!zloldv::readPt(file, pass)) return false;
    for (double& v : h)
        if (!zloldv::readVal(file, v)) return false;
    return true;
}

// The fill's type and pattern data from the four reals: one hatch (h1, h3) when h1 = h2, else
// two (h1 to h4).
int oldVFillType(const double (&h)[4], double (&pat)[4]) {
    if (h[0] == h[1]) {
        pat[0] = h[0];
        pat[1] = h[2];
        pat[2] = pat[3] = 0.0;
        return kOldVFillOneHatch;
    }
    std::copy(h, h + 4, pat);
    return kOldVFillTwoHatches;
}

// Writes the body unless the outline is too long or the type has no old form.
void writeOldVFill(plat::CFile* file, CZlSubGrp& outline, const tagDVT2D& pass, int type, const double* pat,
                   int patCn) {
    if (outline.ckGetCn() > kOldVFillPiecesMax) return;
    double h[4] = {};
    auto at = [&](int i) { return i < patCn ? pat[i] : 0.0; };
    if (type == kOldVFillOneHatch) {
        h[0] = h[1] = at(0);
        h[2] = h[3] = at(1);
    } else if (type == kOldVFillTwoHatches) {
        for (int i = 0; i < 4; ++i)
            h[i] = at(i);
    } else {
        return;
    }
    zloldv::writeBody(file, [&](plat::CFile* body) {
        zloldv::writePt(body, pass);
        for (double v : h)
            writeF64(body, v);
        outline.ckWriteOldV(body, nullptr);
    });
}

} // namespace

int CZlFill::ckReadOldV(plat::CFile* file, CZlEntGrp*) {
    tagDVT2D pass;
    double h[4], pat[4];
    if (!readOldVFillHead(file, pass, h) || !theSubGrp().ckReadOldV(file, ckType())) return 0;
    const int type = oldVFillType(h, pat);
    m_vtPass = pass;
    ckSetPattern(type, pat, _ckGetPatternSize(type) / 8);
    if (m_byLType == 0) m_byLType = 1;
    m_chainAr.clear();
    m_nChain = 0;
    CKObjZil::coInvalidate();
    return 1;
}

void CZlFill::ckWriteOldV(plat::CFile* file, CZlEntGrp*) {
    writeOldVFill(file, theSubGrp(), m_vtPass, m_nType, ckGetPatValues(), ckGetPatValueCn());
}

int CZlFillOld::ckReadOldV(plat::CFile* file, CZlEntGrp*) {
    tagDVT2D pass;
    double h[4], pat[4];
    if (!readOldVFillHead(file, pass, h) || !m_subGrp.ckReadOldV(file, ckType())) return 0;
    m_nType = oldVFillType(h, pat);
    m_vt = pass;
    std::copy(pat, pat + 4, m_dVal);
    if (m_byLType == 0) m_byLType = 1;
    return 1;
}

void CZlFillOld::ckWriteOldV(plat::CFile* file, CZlEntGrp*) {
    writeOldVFill(file, m_subGrp, m_vt, m_nType, m_dVal, 4);
}
