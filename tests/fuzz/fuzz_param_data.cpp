// Fuzz target of the parameter value files: the input goes through the file reader (regular
// file, byte-order mark or code page 932, lines and fields), every value it gives must read
// back as a finite number, and the values are assigned to a few plain and formula parameters.

#include "db/special/param_data.h"
#include "db/special/param_order.h"
#include "platform/numfmt.h"
#include "tests/fuzz/fuzz_support.h"

#include <cmath>

namespace {

void nameRecord(_CKParamExe& r, const char16_t* name) {
    int i = 0;
    for (; name[i] && i < _CKParamExe::kNameMax; ++i)
        r.m_szName[i] = name[i];
    r.m_szName[i] = 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString path = tvfuzz::writeInput(QStringLiteral("values.txt"), data, size);
    QStringList values;
    const int r = _ZlLoadParamData(path, values);
    TVFUZZ_CHECK(r == 0 || r == 1);
    TVFUZZ_CHECK(r == 1 || values.isEmpty());
    for (const QString& v : values) {
        bool ok = false;
        const double d = plat::parseDouble(v, &ok);
        TVFUZZ_CHECK(ok && std::isfinite(d));
    }
    CKParamExeAr records;
    for (const char16_t* name : {u"L1", u"W=L1*2+5", u"H", u"V = W/H", u"L1"}) {
        records.emplace_back();
        nameRecord(records.back(), name);
    }
    for (int keep = 0; keep < 2; ++keep)
        (void)_ZlPreSetParamData(records, values, keep);
    return 0;
}
