// Entity records of the text kinds: the common header, the reference point and the text
// attribute record (special switch 1). Texts below revision 20 are code page 932 with the
// special two-byte codes (the string field does that). Every part is a checked read.

#include "db/file/records/rec_io.h"
#include "db/text/atext.h"

#include <cmath>

using namespace zlrec;

namespace {

// Class value of the content-flag byte.
constexpr BYTE kOptText = 0x3C;
// Special switch of the text's string field.
constexpr int kTextSpecial = 1;

} // namespace

void CZlAText::ckWriteZil(plat::CFile* file, int version) {
    _ckWriteZilHead(file, version, kOptText);
    writeF64(file, m_vtRef.x);
    writeF64(file, m_vtRef.y);
    CZlStrAttr::ckWriteZil(file, version, kTextSpecial);
}

int CZlAText::ckReadZil(plat::CFile* file, int version) {
    if (!CZlEnt::ckReadZil(file, version)) return 0;
    tagDVT2D ref;
    if (!readF64(file, ref.x) || !readF64(file, ref.y) || !std::isfinite(ref.x) || !std::isfinite(ref.y)) return 0;
    if (!CZlStrAttr::ckReadZil(file, version, kTextSpecial)) return 0;
    m_vtRef = ref;
    CKObjZil::coInvalidate();
    return 1;
}
