// Fuzz target of the search filter's text extraction: the bytes are a drawing or symbol file
// (byte 0 bit 0 picks the symbol-file rule). The walk ends, and the text is whole strings
// each closed by one zero, the last one closing the text.

#include "platform/file.h"
#include "searchfilter/tvg_filter.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    plat::CMemFile f(data + 1, UINT(size - 1));
    tvgfilt::CKeyStrArray text;
    const bool ok = tvgfilt::ckExtractTvgText(&f, data[0] & 1, text);
    (void)ok;
    if (text.size() > 0) {
        TVFUZZ_CHECK(text.data()[text.size() - 1] == 0);
        for (size_t i = 0; i + 1 < text.size(); ++i) TVFUZZ_CHECK(text.data()[i] != 0);
    }
    return 0;
}
