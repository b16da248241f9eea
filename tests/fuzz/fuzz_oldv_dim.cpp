// Fuzz target of the old-version dimension records: byte 0 picks the class (low nibble, the
// nine old codes 11 to 19), the old-text conversion switch (bit 4), whether a drawing is at
// hand (bit 5) and a kept file text offset (bit 6); the rest is the body. A record that reads
// is laid out and its region computed the way the entity-section reader does.

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/text/dim.h"
#include "platform/file.h"
#include "tests/fuzz/fuzz_support.h"

#include <cmath>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const int sw = data[0];
    const int type = 12 + (sw & 0x0F) % 9;
    CZlBase db(1);
    db.m_env.kSetEnvAntDosCv((sw >> 4) & 1);
    CZlEntGrp* grp = (sw & 0x20) ? db.thisEntGrpRoot() : nullptr;
    const CZlDim::OldVTextOffsetScope offset((sw & 0x40) ? 2.5 : 0.0);
    std::unique_ptr<CZlEnt, CKObjZilDel> ent(CZlEnt::ckCreateForRead(type, grp));
    TVFUZZ_CHECK(ent && ent->ckIsDimEnt());
    auto* dim = static_cast<CZlDim*>(ent.get());
    plat::CMemFile f(data + 1, UINT(size - 1), 0);
    try {
        if (!ent->ckReadOldV(&f, grp)) return 0;
    } catch (const plat::CException&) {
        // Reading a memory file raises nothing: a finding.
        TVFUZZ_CHECK(false);
    }
    const _CZlFont& font = dim->m_strAttr.m_font;
    TVFUZZ_CHECK(font.m_byPlace >= 1 && font.m_byPlace <= 9);
    TVFUZZ_CHECK(std::isfinite(font.m_vtDir.x) && std::isfinite(font.m_vtDir.y));
    TVFUZZ_CHECK(std::fabs(std::hypot(font.m_vtDir.x, font.m_vtDir.y) - 1.0) < 1e-6);
    TVFUZZ_CHECK(dim->m_strAttr.m_str.size() <= 255);
    ent->ckUpdateEnt(nullptr, grp);
    if (grp) {
        CKDReg2D reg;
        ent->ckCalReg2D(&reg, grp);
        grp->ckInc(ent.release(), 1, 0, nullptr);
    }
    return 0;
}
