// Fuzz target of the drawing-file search engine: the bytes are a drawing file, searched for
// words in every kind of text (inside blocks too) and for a property; byte 0 picks the options
// and the symbol-file rule. The walk ends without a crash and answers 0 or 1.

#include "platform/file.h"
#include "tests/fuzz/fuzz_support.h"
#include "ui/files/file_search.h"

namespace {

struct FuzzSearch : CorFileSearch {
    using CorFileSearch::HitTestSearchFile;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const int switches = data[0];
    static const QString& home = tvfuzz::tempHome();
    (void)home;
    FuzzSearch s;
    const QString words = QStringLiteral("A,ＢＣ,1");
    s.SetEntString(0x3F00, &words);
    if (switches & 2) s.SetPropList({QStringLiteral("N")}, {QString()});
    s.SetOptCap(switches & 4);
    s.SetOptZenHan(switches & 8);
    s.SetOptIntoBlk(switches & 16);
    plat::CMemFile f(data + 1, UINT(size - 1));
    const int hit = s.HitTestSearchFile(&f, switches & 1);
    TVFUZZ_CHECK(hit == 0 || hit == 1);
    return 0;
}
