#pragma once
// Value texts of the dimension input commands without the command: the symbol codes of each
// kind's symbol list, the prefixes, the user-defined symbols of the drawing defaults, the
// cleaning of a decorated value text and the composition of a decorated one.

#include <QString>

#include <functional>
#include <vector>

class CZlDef;
class CZlDim;
class CZlEntGrp;

class CZlBase;

namespace dimtext {

// Markers of value texts.
constexpr char16_t kBoxOpen = 0xE08F;   // opens the box of an exact value
constexpr char16_t kBoxClose = 0xE08C;  // closes it
constexpr char16_t kAutoValue = 0xE08B; // stands for the automatic value
constexpr char16_t kTolOpen = 0xE082;   // a tolerance group after a value
constexpr char16_t kTolClose = 0xE086;  // ends it

// Number of user-defined symbols the drawing defaults hold.
constexpr int kUserSymbolMax = 20;
// Code of the first user-defined symbol (2048 + n for symbol n).
constexpr int kUserSymbolCode = 2048;

// The symbol code of entry index of the symbol list of a dimension kind (1-10); 0 outside the
// list.
int symbolCode(int kind, int index);
// Entries of the kind's symbol list: built-in ones and all of them (with the 20 user slots).
int builtInSymbolCount(int kind);
int symbolListSize(int kind);
// The prefix of code bits 0-3 (1-8) in full-width or half-width form; empty for others.
QString prefixText(int prefix, bool full);

struct UserSymbol {
    QString name;
    QString prefix;
    QString suffix;
};
// The user-defined symbols of the defaults, up to the first empty name.
std::vector<UserSymbol> userSymbols(const CZlDef& def);
// Slot n (0-19) of the defaults whatever its name; empty outside.
UserSymbol userSymbolAt(const CZlDef& def, int n);

// Where the automatic value stands in a text: true with its first and last index.
using AutoFinder = std::function<bool(const QString& text, int* start, int* end)>;
// The dimension's own automatic-value test in grp as a finder (empty without both).
AutoFinder dimAutoFinder(CZlDim* dim, CZlEntGrp* grp);
// The automatic value of dim's value text (which: 0 first, 1 second) in half-width digits,
// cut to 254 characters; empty without a dimension.
QString autoValueText(CZlBase* base, CZlEntGrp* grp, CZlDim* dim, int which);
// The analyser options of a tolerance after the dimension's value: angles, and the space as
// group mark (0 without a dimension).
int dimAnzFlags(const CZlDim* dim);

// Removes brackets, the built-in prefixes, the exact-value box and, when the text holds the
// automatic value, the user symbols' prefixes before and suffixes after it.
QString stripValueText(const QString& text, const std::vector<UserSymbol>& users, const AutoFinder& find);

// The value part of a user's text: from the automatic value to the end of a tolerance after
// it (a group opened by U+E082 to its U+E086, or "±" and the number after it, as the analyser
// with anzFlags reads it). Without the automatic value the whole text. false when the text
// holds the automatic value once more before or after the part.
bool valuePart(const QString& text, const AutoFinder& find, int anzFlags, QString* part, int* from = nullptr,
               int* to = nullptr);

// The decorated text of code for value part v (Algorithms of the symbol composition, steps
// 2-5); false for code 0. measured false puts U+E08B in place of the value where a box or
// brackets are asked for.
bool composeSymbolText(int code, bool full, bool measured, const QString& v, const CZlDef* def,
                       const AutoFinder& find, QString& out);

} // namespace dimtext
