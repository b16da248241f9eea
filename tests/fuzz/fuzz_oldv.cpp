// Fuzz target of the whole-file reader of old-version files: byte 0 picks the kind (".pi3",
// ".sy3", ".pr3"), the recovery switch and the reader's switches, the rest is the file, whose
// entity records go through the classes' own body readers; the placement readers (placed, as a
// symbol, as a pattern) and the run-length unpacker get the same bytes.

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/line.h"
#include "db/file/native/oldv.h"
#include "platform/file.h"
#include "tests/fuzz/fuzz_support.h"

#include <vector>

namespace {

// A memory file that carries a file name (the reader takes the kind from it).
class NamedMemFile : public plat::CMemFile {
public:
    NamedMemFile(const uint8_t* data, size_t n, const QString& name) : plat::CMemFile(data, UINT(n)) {
        m_strFileName = name;
    }
};


} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const int started = [] {
        return kZilLoadEnv(u"", 0);
    }();
    (void)started;
    if (size < 1) return 0;
    const int sw = data[0];
    static const char* const kNames[] = {"f.pi3", "f.sy3", "f.pr3", "f.PI3"};
    CZlBase::sm_bRecoverPI3 = (sw >> 2) & 1;
    try {
        CZlBase db(1);
        NamedMemFile f(data + 1, size - 1, QString::fromLatin1(kNames[sw & 3]));
        plat::CArchive ar(&f, plat::CArchive::load);
        const int ok = db.ckReadOldV(ar, (sw >> 3) & 1, (sw >> 4) & 3, (sw >> 6) & 1);
        TVFUZZ_CHECK(ok == 0 || ok == 1);
        TVFUZZ_CHECK(db.m_iRevTarget == CZlHead::kCurRevision);
        for (int i = 0; i < db.thisEntGrpRoot()->ckGetEntCn(); ++i) {
            const CZlEnt* e = db.thisEntGrpRoot()->ckGetEntAt(i);
            TVFUZZ_CHECK(e->m_wLayer >= 1 && e->m_wLayer <= 255);
            TVFUZZ_CHECK(!e->m_pProp || e->m_pProp->ckGetCn() <= 15);
        }
    } catch (const plat::CException&) {
        // Reading a memory file raises nothing: a finding.
        TVFUZZ_CHECK(false);
    }
    try {
        CZlBase db(1);
        NamedMemFile f(data + 1, size - 1, QString::fromLatin1(kNames[sw & 3]));
        const int symbol = (sw >> 7) & 1;
        const int n = db.ckAppendOldV(&f, {1, 2}, 2.0, 0.6, 0.8, 3, 4, sw & 1, (sw >> 1) & 1, symbol, 0, 0, 0,
                                      nullptr, 1, 1);
        TVFUZZ_CHECK(n == -1 || n == db.thisEntGrpRoot()->ckGetEntCn());
        int count = 0;
        const int p = db.ckAppendPtnOldV(&f, nullptr, 0.5, 1.0, 0, 0, 0, 0, 0, nullptr, &count);
        TVFUZZ_CHECK(p == -1 || (p == 0 && count >= 0));
    } catch (const plat::CException&) {
        TVFUZZ_CHECK(false);
    }
    std::vector<BYTE> out(size_t(data[0]) * 16);
    zlnative::ckUnpackOldVRuns(data, size, out.data(), out.size());
    return 0;
}
