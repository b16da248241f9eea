// Fuzz target of the whole-file reader of native drawing files: byte 0 picks the reader's
// switches (read defaults, environment mode, keep layers), the rest is the file. A drawing
// that reads is saved again, and what was saved reads back with the same entities. Its texts,
// TrueType ones too, are measured without a GUI application. The same bytes are placed into a
// drawing (as a symbol by bit 7) and counted as a pattern, in every layout.

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/env.h"
#include "db/text/atext.h"
#include "platform/file.h"
#include "tests/fuzz/fuzz_support.h"

#include <cmath>

namespace {

int readFile(CZlBase& db, const uint8_t* data, size_t n, int switches) {
    plat::CMemFile f(data, UINT(n));
    plat::CArchive ar(&f, plat::CArchive::load);
    return db.ckRead(ar, switches & 1, (switches >> 1) & 3, (switches >> 3) & 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const int started = kZilLoadEnv(u"", 0);
    (void)started;
    if (size < 1) return 0;
    const int switches = data[0];
    try {
        CZlBase db(1);
        plat::CMemFile f(data + 1, UINT(size - 1));
        const int n = db.ckAppend(&f, {1, 2}, 2.0, 0.6, 0.8, 3, 4, switches & 1, (switches >> 1) & 1,
                                  (switches >> 7) & 1, 0, 0, 0, nullptr, 1, 1);
        TVFUZZ_CHECK(n == -1 || n == db.thisEntGrpRoot()->ckGetEntCn());
        int count = 0;
        const int p = db.ckAppendPtn(&f, nullptr, 0.5, 1.0, 0, 0, 0, 0, 0, nullptr, &count);
        TVFUZZ_CHECK(p == -1 || (p == 0 && count >= 0));
    } catch (const plat::CException&) {
        TVFUZZ_CHECK(false);
    }
    try {
        CZlBase db(1);
        const int ok = readFile(db, data + 1, size - 1, switches);
        TVFUZZ_CHECK(ok == 0 || ok == 1);
        TVFUZZ_CHECK(db.m_iRevTarget == CZlHead::kCurRevision);
        if (!ok) return 0;
        TVFUZZ_CHECK(db.m_iRevFile >= 1 && db.m_iRevFile <= CZlHead::kCurRevision);
        const int entities = db.thisEntGrpRoot()->ckGetEntCn();
        // Texts are measured as they are read (no GUI application here) to boxes of finite size.
        for (int i = 0; i < entities; ++i)
            if (auto* t = dynamic_cast<CZlAText*>(db.thisEntGrpRoot()->ckGetEntAt(i)))
                for (const tagDVT2D& p : t->m_vtBox) TVFUZZ_CHECK(std::isfinite(p.x) && std::isfinite(p.y));
        // The oldest layout (revisions 1 to 3) is read to the end of the file, whatever the head
        // counts (its writer splits long splines into several records of one entity).
        TVFUZZ_CHECK(db.m_iRevFile < 4 || db.m_picInfo.m_dwEntCn == 0 ||
                     uint32_t(entities) <= db.m_picInfo.m_dwEntCn);

        plat::CMemFile out(1 << 16);
        {
            plat::CArchive ar(&out, plat::CArchive::store);
            db.ckWrite(ar);
            ar.Close();
        }
        CZlBase again(1);
        TVFUZZ_CHECK(readFile(again, out.data(), size_t(out.GetLength()), 0x0F) == 1);
        TVFUZZ_CHECK(again.thisEntGrpRoot()->ckGetEntCn() == entities);
    } catch (const plat::CException&) {
        // Reading memory files raises nothing, and what was read can be written: a finding.
        TVFUZZ_CHECK(false);
    }
    return 0;
}
