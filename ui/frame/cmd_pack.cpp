/*
 * Moves single variables between an operation and the slots of a command packet, and reads numbers
 * from text. The three typed exchanges widen the variable to double and share packExchange, which
 * differs per type only in the fit test and the rounding. The default replaces a bad value in both
 * directions, so a store can change the caller's variable too.
 */
#include "ui/frame/cmd_pack.h"

#include <QString>

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace {

bool packInRange(double v, double minimum, double maximum) {
    if (std::isnan(v)) return false;
    return minimum == maximum || (v >= minimum && v <= maximum);
}

// The common part: checks the variable on store, fetches the slot on load. Returns the mode
// acted on (0 load, 1 store) or -1.
template <class Fits, class Norm>
int packExchange(CKCmdPack& pack, int index, double& value, double minimum, double maximum, double def, Fits fits,
             Norm norm) {
    const auto ok = [&](double v) { return fits(v) && packInRange(v, minimum, maximum); };
    if (pack.m_nMode == CKCmdPack::kStore) {
        // The default itself is not checked, here or on load, so the caller must pass one that
        // fits the range and the type.
        if (!ok(value)) value = def;
        if (pack.m_pValues) pack.m_pValues->ckSetValue(index, value);
        return CKCmdPack::kStore;
    }
    if (pack.m_nMode != CKCmdPack::kLoad || !pack.m_pValues) return -1;
    value = pack.m_pValues->ckGetValue(index);
    // Integer variables take the value truncated, and check that.
    if (fits(value)) value = norm(value);
    if (!ok(value)) value = def;
    return CKCmdPack::kLoad;
}

// The bounds lie one beyond the type's limits and are exclusive, because truncation brings such
// values back inside: for a byte, 255.9 becomes 255 and -0.5 becomes 0.
bool packFitsInt(double v) { return v > double(std::numeric_limits<int>::min()) - 1.0 && v < double(std::numeric_limits<int>::max()) + 1.0; }
bool packFitsByte(double v) { return v > -1.0 && v < 256.0; }
double packTowardZero(double v) { return std::trunc(v); }

} // namespace

int CKCmdPack::ckExchangeDouble(int index, double& var, double minimum, double maximum, double def) {
    double v = var;
    const int done = packExchange(*this, index, v, minimum, maximum, def, [](double x) { return !std::isnan(x); },
                              [](double x) { return x; });
    if (done < 0) return 0;
    var = v;
    return 1;
}

int CKCmdPack::ckExchangeInt(int index, int& var, int minimum, int maximum, int def) {
    double v = var;
    if (packExchange(*this, index, v, minimum, maximum, def, packFitsInt, packTowardZero) < 0) return 0;
    var = int(v);
    return 1;
}

int CKCmdPack::ckExchangeByte(int index, unsigned char& var, int minimum, int maximum, int def) {
    double v = var;
    if (packExchange(*this, index, v, minimum, maximum, def, packFitsByte, packTowardZero) < 0) return 0;
    var = static_cast<unsigned char>(int(v));
    return 1;
}

int CKCmdPack::ckExchangeIntIfSet(int index, int& var, int minimum, int maximum, int def) {
    // Only loading is skipped; a store with a negative packet index still writes the slot.
    if (m_nMode == kLoad && m_nIndex < 0) return 0;
    return ckExchangeInt(index, var, minimum, maximum, def);
}

bool ckReadValueText(QStringView text, double* value) {
    const std::string s = text.toString().trimmed().toStdString();
    const char* begin = s.data();
    // std::from_chars accepts a minus sign but no plus, so a leading plus is stepped over here.
    if (!s.empty() && s[0] == '+') ++begin;
    double v = 0.0;
    const auto r = std::from_chars(begin, s.data() + s.size(), v, std::chars_format::general);
    // "12.5mm" gives 12.5, since the rest is ignored. "1e999" fails with a range error, and "inf"
    // parses but is not finite.
    if (r.ec != std::errc() || r.ptr == begin || !std::isfinite(v)) return false;
    if (value) *value = v;
    return true;
}
