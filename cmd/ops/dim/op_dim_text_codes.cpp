// Symbol codes, prefixes, user-defined symbols, and the cleaning and composition of decorated
// value texts, independent of any command.

#include "cmd/ops/dim/op_dim_text.h"

#include "db/core/base.h"
#include "db/core/def.h"
#include "db/core/env.h"
#include "db/text/dim.h"
#include "db/text/txt2dbl.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace dimtext {

namespace {

// Entries are in list order, the index giving the code. Bits 0-3 hold the prefix 1-8, 16 adds the
// exact-value box and 32 the brackets, so 18 is 16 + 2, a boxed value after R, and 36 is 32 + 4, φ
// and the value in brackets. 9 and 10 are not bit sums: composeSymbolText writes fixed texts for
// them.
constexpr std::array<int, 15> kDtCodesLong = {0, 16, 32, 1, 2, 3, 9, 34, 7, 4, 5, 10, 36, 8, 6};
constexpr std::array<int, 9> kDtCodesRadius = {0, 16, 32, 18, 2, 3, 9, 34, 7};
constexpr std::array<int, 9> kDtCodesDiameter = {0, 16, 32, 20, 4, 5, 10, 36, 8};
constexpr std::array<int, 3> kDtCodesShort = {0, 16, 32};

struct DtTable {
    const int* codes;
    int count;
};

// Kinds that share a list share a table. A kind without one, such as 2, gets a null pointer and
// count 0, which the callers turn into code 0 and list size 0.
DtTable dtTableOf(int kind) {
    switch (kind) {
    case 1:
    case 5: return {kDtCodesLong.data(), int(kDtCodesLong.size())};
    case 7: return {kDtCodesRadius.data(), int(kDtCodesRadius.size())};
    case 8: return {kDtCodesDiameter.data(), int(kDtCodesDiameter.size())};
    case 3:
    case 4:
    case 6:
    case 9:
    case 10: return {kDtCodesShort.data(), int(kDtCodesShort.size())};
    default: return {nullptr, 0};
    }
}

// Half-width and full-width prefixes of codes 1-8.
const char16_t* const kDtPrefixHalf[8] = {u"□", u"R", u"SR", u"φ", u"Sφ", u"int", u"Rint", u"φint"};
const char16_t* const kDtPrefixFull[8] = {u"□", u"Ｒ", u"ＳＲ", u"φ", u"Ｓφ", u"ｉｎｔ", u"Ｒｉｎｔ", u"φｉｎｔ"};

// The prefixes the cleaner removes, longest forms first.
const char16_t* const kDtStripPrefixes[] = {u"Ｒｉｎｔ", u"Rint", u"φｉｎｔ", u"φint", u"ＳＲ", u"SR", u"Ｓφ",
                                            u"Sφ",       u"Ｒ",   u"R",       u"φ",    u"□",  u"ｉｎｔ", u"int"};

// Looks at 255 units at most, so a slot filled without a terminating zero still ends there.
QString dtSlot(const char16_t* slot) {
    return QString::fromUtf16(slot, std::find(slot, slot + 255, u'\0') - slot);
}

} // namespace

// The user slots follow directly after the built-in entries. Kind 3 has three of those: index 2
// gives 32, index 3 gives 2048, index 22 gives 2067 and index 23 gives 0. Index 0 also gives 0, so
// the result alone does not tell a plain value from an index outside the list.
int symbolCode(int kind, int index) {
    const DtTable t = dtTableOf(kind);
    if (!t.codes || index < 0) return 0;
    if (index < t.count) return t.codes[index];
    if (index < t.count + kUserSymbolMax) return kUserSymbolCode + (index - t.count);
    return 0;
}

int builtInSymbolCount(int kind) { return dtTableOf(kind).count; }

int symbolListSize(int kind) {
    const int n = dtTableOf(kind).count;
    return n ? n + kUserSymbolMax : 0;
}

QString prefixText(int prefix, bool full) {
    if (prefix < 1 || prefix > 8) return {};
    return QString::fromUtf16(full ? kDtPrefixFull[prefix - 1] : kDtPrefixHalf[prefix - 1]);
}

UserSymbol userSymbolAt(const CZlDef& def, int n) {
    if (n < 0 || n >= kUserSymbolMax) return {};
    // The getter is not const, hence the cast; the defaults are only read here.
    const ZlDefDimValTx* t = const_cast<CZlDef&>(def).ckGetDefDimValTx();
    return {dtSlot(t->m_szTx[0][n]), dtSlot(t->m_szTx[1][n]), dtSlot(t->m_szTx[2][n])};
}

std::vector<UserSymbol> userSymbols(const CZlDef& def) {
    std::vector<UserSymbol> out;
    for (int n = 0; n < kUserSymbolMax; ++n) {
        UserSymbol s = userSymbolAt(def, n);
        // A filled slot behind an empty name is not collected, though userSymbolAt still reaches
        // it by number.
        if (s.name.isEmpty()) break;
        out.push_back(std::move(s));
    }
    return out;
}

// Works from the outside in: brackets, then prefix, then box, and last the user symbols, which
// need the position of the automatic value in the text as it is by then. Brackets are not paired,
// so "((5)" becomes "5".
QString stripValueText(const QString& text, const std::vector<UserSymbol>& users, const AutoFinder& find) {
    QString t = text;
    qsizetype head = 0;
    while (head < t.size() && (t[head] == u'(' || t[head] == u'（')) ++head;
    qsizetype tail = t.size();
    while (tail > head && (t[tail - 1] == u')' || t[tail - 1] == u'）')) --tail;
    t = t.mid(head, tail - head);
    // Each entry is tried once on what the earlier ones left, so the table order counts: "Rφ5"
    // loses both signs and becomes "5", but "φR5" keeps its R because R was tried before φ.
    for (const char16_t* p : kDtStripPrefixes) {
        const QString prefix = QString::fromUtf16(p);
        if (t.startsWith(prefix)) t.remove(0, prefix.size());
    }
    if (t.startsWith(QChar(kBoxOpen))) {
        t.remove(0, 1);
        if (t.endsWith(QChar(kBoxClose))) t.chop(1);
    }
    int start = 0, end = 0;
    // Without the automatic value there is no telling what stands before or after it, so user
    // symbols stay in the text.
    if (!find || !find(t, &start, &end)) return t;
    for (const UserSymbol& u : users) {
        if (!u.prefix.isEmpty()) {
            const qsizetype at = t.indexOf(u.prefix);
            // The prefix must end before the value starts. Removing it moves the value left, so
            // both indexes follow: with "ab" before a value at 2-3 they become 0-1, and the next
            // symbol is compared with the right place.
            if (at >= 0 && at + u.prefix.size() <= start) {
                t.remove(at, u.prefix.size());
                start -= int(u.prefix.size());
                end -= int(u.prefix.size());
            }
        }
        if (!u.suffix.isEmpty()) {
            // The search starts behind the value, so an equal string inside it is left alone and
            // start and end stay valid after the removal.
            const qsizetype at = t.indexOf(u.suffix, end + 1);
            if (at > end) t.remove(at, u.suffix.size());
        }
    }
    return t;
}

// All indexes are inclusive. When the result is false, part, from and to are left unwritten.
bool valuePart(const QString& text, const AutoFinder& find, int anzFlags, QString* part, int* from, int* to) {
    int start = 0, end = 0;
    if (!find || !find(text, &start, &end)) {
        if (part) *part = text;
        if (from) *from = 0;
        // An empty text gives -1 here, the inclusive form of an empty range.
        if (to) *to = int(text.size()) - 1;
        return true;
    }
    int last = end;
    const int next = end + 1;
    if (next < text.size() && text[next].unicode() == kTolOpen) {
        const qsizetype close = text.indexOf(QChar(kTolClose), next + 1);
        // A group that is never closed runs to the end of the text.
        last = close < 0 ? int(text.size()) - 1 : int(close);
    } else if (next < text.size() && text[next] == u'±') {
        const CKTxt2DblAnz anz(text, anzFlags);
        // The analyser reads the whole text, so its number is picked by position: it may start at
        // the sign or right after it. If none does, the sign alone still joins the part.
        for (int i = 0; i < anz.ckGetCount(); ++i)
            if (anz.ckGetStPos(i) == next + 1 || anz.ckGetStPos(i) == next) last = std::max(last, anz.ckGetEdPos(i));
        if (last == end) last = next;
    }
    // A box around the value goes with it, so that the cleaner takes both of its marks.
    if (start > 0 && text[start - 1].unicode() == kBoxOpen) {
        // The closing mark may already be last or stand right after it. The opening mark is taken
        // only when the closing one was found: a value at 1-2 boxed by marks at 0 and 3 gives the
        // part 0-3.
        if (text[last].unicode() != kBoxClose && last + 1 < text.size() && text[last + 1].unicode() == kBoxClose)
            ++last;
        if (text[last].unicode() == kBoxClose) --start;
    }
    int s = 0, e = 0;
    if (find(text.left(start), &s, &e) || find(text.mid(last + 1), &s, &e)) return false;
    if (part) *part = text.mid(start, last - start + 1);
    if (from) *from = start;
    if (to) *to = last;
    return true;
}

// The order of the tests matters. 9 and 10 carry no box or bracket bit and would come out as a
// bare value, while user codes can carry one by chance: 2064 contains 16 and would be boxed.
bool composeSymbolText(int code, bool full, bool measured, const QString& v, const CZlDef* def,
                       const AutoFinder& find, QString& out) {
    out.clear();
    if (code <= 0) return false;
    const std::vector<UserSymbol> users = def ? userSymbols(*def) : std::vector<UserSymbol>{};
    if (code == 9) {
        out = full ? QStringLiteral(u"（Ｒ）") : QStringLiteral(u"(R)");
        return true;
    }
    if (code == 10) {
        out = full ? QStringLiteral(u"（φ）") : QStringLiteral(u"(φ)");
        return true;
    }
    if (code >= kUserSymbolCode) {
        const UserSymbol u = def ? userSymbolAt(*def, code - kUserSymbolCode) : UserSymbol{};
        // Old decoration is stripped first, so choosing a symbol twice does not double its prefix
        // or suffix.
        out = u.prefix + stripValueText(v, users, find) + u.suffix;
        return true;
    }
    const QString prefix = prefixText(code & 0xF, full);
    if (code & 0x30) {
        QString value = measured ? stripValueText(v, users, find) : QString(QChar(kAutoValue));
        // The box encloses the value alone, the prefix stands before it and the brackets go around
        // both: code 34 in half width makes "(R12)" from "12".
        if (code & 0x10) value = QChar(kBoxOpen) + value + QChar(kBoxClose);
        out = prefix + value;
        if (code & 0x20) out = (full ? QStringLiteral(u"（") : QStringLiteral(u"(")) + out +
                               (full ? QStringLiteral(u"）") : QStringLiteral(u")"));
        return true;
    }
    out = prefix + stripValueText(v, users, find);
    return true;
}

// Computes on a duplicate, which is deleted again at the end. The environment's full-width setting
// is shared, so it is put to 0 for the conversion and restored after it; a return between the two
// calls would leave it changed.
QString autoValueText(CZlBase* base, CZlEntGrp* grp, CZlDim* dim, int which) {
    QString out;
    if (!base || !dim) return out;
    auto* copy = dynamic_cast<CZlDim*>(dim->ckDup(grp));
    if (!copy) return out;
    CZlDimExAttr attr;
    copy->ckGetCZlDimExAttr(base, &attr);
    const double value = copy->coGetDimnAutoValue(grp, 0, which);
    CZlEnv* env = base->ckGetCZlEnv();
    const int full = env->kGetEnvAntDosCv();
    env->kSetEnvAntDosCv(0);
    copy->_ckDimValueToText(base, value, QString(QChar(kAutoValue)), out, &attr);
    env->kSetEnvAntDosCv(full);
    copy->ckDel();
    if (out.size() > 254) out.truncate(254);
    return out;
}

// The finder keeps the bare pointers, so it must not be called after dim or grp is gone. It writes
// start and end only on a hit.
AutoFinder dimAutoFinder(CZlDim* dim, CZlEntGrp* grp) {
    if (!dim || !grp) return {};
    return [dim, grp](const QString& text, int* start, int* end) {
        int s = 0, e = 0, mark = 0;
        if (!dim->ckIsSameAutoValueStr(grp, text, &s, &e, &mark, 0)) return false;
        *start = s;
        *end = e;
        return true;
    };
}

int dimAnzFlags(const CZlDim* dim) {
    if (!dim) return 0;
    return (dim->m_dimAttr.ckIsDimAngle() ? CKTxt2DblAnz::F_ANGLE : 0) |
           (dim->m_dimAttr.m_byGroupMark == 2 ? CKTxt2DblAnz::F_SPACEGROUP : 0);
}

} // namespace dimtext
