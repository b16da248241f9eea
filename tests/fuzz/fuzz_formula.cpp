// Fuzz target of the formula calculator and the number readers: the input as UTF-8 text is
// evaluated (variables resolved from their names), parsed for its variable names and checked
// as an assignment; the same text goes through the number readings of settings and input
// fields.

#include "db/core/calculator.h"
#include "platform/numfmt.h"
#include "tests/fuzz/fuzz_support.h"
#include "ui/settings/wide_conv.h"

#include <QString>

#include <cmath>
#include <string>

namespace {

// Every name is known except those starting with 'q'; its value comes from its length.
int resolve(const char16_t* name, double& value, void* context) {
    ++*static_cast<int*>(context);
    if (name[0] == u'q') return 0;
    value = double(std::char_traits<char16_t>::length(name)) - 2.5;
    return 1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const char16_t* z = reinterpret_cast<const char16_t*>(text.utf16());

    int calls = 0;
    double result = 0;
    const int r = kCalculator(result, z, resolve, &calls);
    TVFUZZ_CHECK(r == 1 || r == 0 || r == -1);
    TVFUZZ_CHECK(r == 1 ? std::isfinite(result) : result == 0.0);
    (void)kGetVarNmLst(z, resolve, &calls);
    (void)kCheckFormula(z);

    bool ok = false;
    const double d = plat::parseDouble(text, &ok);
    TVFUZZ_CHECK(ok ? std::isfinite(d) : d == 0.0);
    (void)tvui::wtoi(text);
    (void)tvui::wtof(text);
    return 0;
}
