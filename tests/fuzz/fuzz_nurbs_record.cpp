// Fuzz target of the NURBS curve record reader: the input is one curve record. A record that
// reads must make a curve whose counts agree (m = n + p + 1 with 1 <= p < n, or no knots),
// that can be subdivided, measured and drawn, and whose written record reads back to a record
// written the same.

#include "db/geom/nurbs.h"
#include "db/geom/vt2d.h"
#include "platform/file.h"
#include "tests/fuzz/fuzz_support.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    _CZlNurbs c;
    plat::CMemFile f(data, UINT(size));
    if (!c.ckRead(&f)) {
        TVFUZZ_CHECK(c.knotCount() == 0 && c.ctrlCount() == 0);
        return 0;
    }
    const int m = c.knotCount(), n = c.ctrlCount(), p = c.degree();
    TVFUZZ_CHECK(m == 0 || (p >= 1 && p < n && m == n + p + 1));
    TVFUZZ_CHECK(!c.isRational() || int(c.m_weights.size()) == n);
    // Big curves are only checked for their counts: subdividing them is slow, not unsafe.
    if (n <= 64) {
        c.ckCalDda();
        CKDReg2D reg;
        c.ckCalReg2D(&reg);
        (void)c.ckCalLength();
        CKVt2Ds poly;
        c._ckGetDrawPoly(poly, 0.01);
        int cnt = 0;
        (void)c._ckGetThroughPoint(cnt);
        tagDVT2D pt{0.0, 0.0};
        (void)c.ckGetT(&pt);
        (void)c.ckCalVtEx(c._ckGetT0(), &pt);
    }
    TVFUZZ_CHECK(f.GetPosition() <= size);
    plat::CMemFile out;
    c.ckWrite(&out);
    _CZlNurbs back;
    plat::CMemFile in(out.data(), UINT(out.GetLength()));
    TVFUZZ_CHECK(back.ckRead(&in) == 1);
    TVFUZZ_CHECK(back.ckIsClone(&c) == 1);
    plat::CMemFile again;
    back.ckWrite(&again);
    TVFUZZ_CHECK(again.GetLength() == out.GetLength());
    TVFUZZ_CHECK(std::memcmp(again.data(), out.data(), size_t(out.GetLength())) == 0);
    return 0;
}
