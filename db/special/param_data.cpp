// Parameter value files and the pre-setting of parameter values from them.

#include "db/special/param_data.h"

#include "db/core/calculator.h"
#include "db/core/str_field.h"
#include "db/special/param_order.h"
#include "platform/numfmt.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int kParamDataCheckedFields = 20;

// The length of the decimal number at the start of s (after blanks): sign, digits with an
// optional point, an optional exponent; 0 when there is none.
qsizetype paramDataNumberPrefix(QStringView s) {
    qsizetype i = 0;
    const qsizetype n = s.size();
    while (i < n && (s[i] == u' ' || s[i] == u'\t')) ++i;
    if (i < n && (s[i] == u'+' || s[i] == u'-')) ++i;
    // Digits on both sides of the point are counted together, so "5." and ".5" are numbers and "."
    // is not. The limit of 128 is needed because isDigit also accepts digits of other scripts.
    qsizetype digits = 0;
    while (i < n && s[i].isDigit() && s[i].unicode() < 128) ++i, ++digits;
    if (i < n && s[i] == u'.') {
        ++i;
        while (i < n && s[i].isDigit() && s[i].unicode() < 128) ++i, ++digits;
    }
    if (digits == 0) return 0;
    if (i < n && (s[i] == u'e' || s[i] == u'E')) {
        // The exponent is taken only when it has a digit: "3e5" gives length 3, but "3e+" gives 1
        // and is read as 3.
        qsizetype j = i + 1;
        if (j < n && (s[j] == u'+' || s[j] == u'-')) ++j;
        const qsizetype e0 = j;
        while (j < n && s[j].isDigit() && s[j].unicode() < 128) ++j;
        if (j > e0) i = j;
    }
    return i;
}

// The value of the number a text begins with (0 when it begins with none); ok false then, or
// when the value is outside the range of a double.
double paramDataValue(QStringView s, bool* ok) {
    // Whatever follows the number is ignored, so "12.5mm" has the value 12.5.
    const qsizetype k = paramDataNumberPrefix(s);
    bool good = false;
    const double v = k ? plat::parseDouble(s.left(k), &good) : 0.0;
    if (ok) *ok = good && std::isfinite(v);
    return good ? v : 0.0;
}

// An empty field is refused, and with it a line such as "5,,7" or one that ends in a comma.
bool paramDataFieldOk(QStringView f) {
    if (f.startsWith(u'?')) return true;
    bool ok = false;
    paramDataValue(f, &ok);
    return ok;
}

// ---------------------------------------------------------------- variables

// The collection of _kBuildParamVars: the records to find plain names in, the names defined
// so far.
struct ParamVarCollect {
    PA_VDAr* table;
    const CKParamExeAr* records;
    // Left-hand names of the assignments passed so far; paramCollectVar asks for no input for
    // these.
    std::vector<QString> defined;
};

void paramCollectVar(ParamVarCollect& c, const QString& name) {
    for (const QString& k : c.defined)
        if (k == name) return;
    // The first record whose whole text is this name supplies the starting value. Without one the
    // variable is entered as unset.
    const _CKParamExe* own = nullptr;
    for (const _CKParamExe& r : *c.records)
        if (r.ckGetName() == name) {
            own = &r;
            break;
        }
    _kSetParamVar(*c.table, name, own);
}

int paramCollectFormulaVar(const char16_t* name, double& value, void* context) {
    paramCollectVar(*static_cast<ParamVarCollect*>(context), QString::fromUtf16(name));
    // The collection needs only the name, and this number is never stored in the table.
    value = 100.0;
    return 1;
}

// The calculator ends a formula at an unmatched ")" or a "," and takes what came before; a
// variable text is refused instead.
bool paramFormulaWhole(const QString& f) {
    // Counting alone would accept "a)+(b", so a depth below zero is refused at once. A comma is
    // refused at any depth, even inside parentheses.
    int depth = 0;
    for (const QChar c : f) {
        if (c == u'(') ++depth;
        else if (c == u')' && --depth < 0) return false;
        else if (c == u',') return false;
    }
    return depth == 0;
}

int paramVarLookup(const char16_t* name, double& value, void* context) {
    const PA_VD* v = _kFindParamVar(*static_cast<const PA_VDAr*>(context), QString::fromUtf16(name));
    // An unset variable makes the lookup fail instead of counting as zero.
    if (!v || v->m_bUnset) return 0;
    value = v->m_dValue;
    return 1;
}

} // namespace

int _ZlParseParamData(QStringView text, QStringList& out) {
    // Values are gathered here first, so out stays unchanged when a later line is refused.
    QStringList values;
    qsizetype pos = 0;
    while (pos < text.size()) {
        qsizetype end = text.indexOf(u'\n', pos);
        if (end < 0) end = text.size();
        QString line = text.mid(pos, end - pos).toString();
        // After a last line without a line feed this passes the end of the text and the loop
        // stops.
        pos = end + 1;
        line.remove(u'\r');
        if (line.trimmed().isEmpty()) continue;
        const QStringList fields = line.split(u',');
        // A question mark is accepted in later fields, but the first field has to supply the
        // line's value.
        if (fields.front().startsWith(u'?')) return 0;
        for (qsizetype i = 0; i < fields.size() && i < kParamDataCheckedFields; ++i)
            if (!paramDataFieldOk(fields[i])) return 0;
        bool ok = false;
        const double v = paramDataValue(fields.front(), &ok);
        // Seventeen significant digits let the text be parsed back to the same double when
        // _kBuildParamVars reads it.
        values.append(plat::formatW(u"%.17g", v));
    }
    if (values.isEmpty()) return 0;
    out.append(values);
    return 1;
}

int _ZlLoadParamData(const QString& path, QStringList& out) {
    QString text;
    if (!muLoadTxtFile(path, text) || text.isEmpty()) return 0;
    return _ZlParseParamData(text, out);
}

bool _ZlPreSetParamData(CKParamExeAr& records, const QStringList& values, int keepResults) {
    PA_VDAr table;
    // The table must be complete before the first evaluation, because formulas look their names up
    // in it. With records "a" and "b=a*2" and the value "5", the new values become 5 and 10. When
    // a record fails, those before it already have theirs.
    _kBuildParamVars(table, records, &values);
    for (_CKParamExe& r : records)
        if (!_kEvalParamRecord(table, r, keepResults ? kParamAssignNever : kParamAssignAlways)) return false;
    return true;
}

// ---------------------------------------------------------------- variable table

void PA_VD::ckSetName(const QString& name) {
    const qsizetype n = std::min<qsizetype>(name.size(), kNameMax - 1);
    // Clearing the whole array leaves no tail of a longer earlier name and guarantees the
    // terminating zero, since at most 40 characters are copied.
    std::fill(std::begin(m_szName), std::end(m_szName), u'\0');
    for (qsizetype i = 0; i < n; ++i)
        m_szName[i] = name[i].unicode();
}

PA_VD* _kFindParamVar(PA_VDAr& table, const QString& name) {
    if (name.isEmpty()) return nullptr;
    for (PA_VD& v : table)
        if (v.ckGetName() == name) return &v;
    return nullptr;
}

const PA_VD* _kFindParamVar(const PA_VDAr& table, const QString& name) {
    // The cast only shares the search, which changes nothing in the table.
    return _kFindParamVar(const_cast<PA_VDAr&>(table), name);
}

int _kSetParamVar(PA_VDAr& table, const QString& name, const _CKParamExe* record) {
    if (name.isEmpty()) return 0;
    PA_VD* v = _kFindParamVar(table, name);
    if (!v) {
        // Growing the vector may move its entries, so pointers from earlier _kFindParamVar calls
        // must not be kept across this call.
        table.emplace_back();
        v = &table.back();
        v->ckSetName(name);
        v->m_dValue = 0.0;
    }
    if (record) {
        v->m_dValue = record->m_dCurVal;
        v->m_bUnset = 0;
    } else {
        v->m_bUnset = 1;
    }
    v->m_bDerived = 0;
    return 1;
}

QString _kParamLeftName(const QString& text) {
    // Only the first "=" counts: "  len = a+b" gives "len", and "my len=3" gives "my".
    const qsizetype eq = text.indexOf(u'=');
    if (eq < 0) return {};
    qsizetype i = 0;
    while (i < eq && (text[i] == u' ' || text[i] == u'\t')) ++i;
    qsizetype e = i;
    while (e < eq && text[e] != u' ' && text[e] != u'\t') ++e;
    return text.mid(i, e - i);
}

void _kBuildParamVars(PA_VDAr& table, const CKParamExeAr& records, const QStringList* presets) {
    table.clear();
    ParamVarCollect c{&table, &records, {}};
    for (const _CKParamExe& r : records) {
        const QString text = r.ckGetName();
        const qsizetype eq = text.indexOf(u'=');
        if (eq < 0) {
            paramCollectVar(c, text);
            continue;
        }
        const QString expr = text.mid(eq + 1);
        // The names inside the formula are collected before its own left side is noted as defined.
        // In "a=a+1" the variable a therefore still becomes an input.
        kGetVarNmLst(reinterpret_cast<const char16_t*>(expr.utf16()), paramCollectFormulaVar, &c);
        const QString left = _kParamLeftName(text);
        if (!left.isEmpty()) c.defined.push_back(left);
    }
    // Presets go by table position, not by name, so they must be applied before the defined names
    // are appended. For x, y and z with the texts "5" and "?", x becomes 5 while y and z are
    // unset, even if they had measured values; surplus texts are ignored.
    if (presets)
        for (size_t i = 0; i < table.size(); ++i) {
            PA_VD& v = table[i];
            const QString t = i < size_t(presets->size()) ? (*presets)[qsizetype(i)] : QString();
            if (t.isEmpty() || t.startsWith(u'?')) {
                v.m_bUnset = 1;
                continue;
            }
            v.m_dValue = paramDataValue(t, nullptr);
            v.m_bUnset = 0;
        }
    // The search also skips names that already entered the table as inputs, and names defined
    // twice.
    for (const QString& k : c.defined)
        if (!k.isEmpty() && !_kFindParamVar(table, k)) {
            table.emplace_back();
            table.back().ckSetName(k);
            table.back().m_bUnset = 0;
        }
}

int _kCheckParamText(const QString& text) {
    // The length limit matches what PA_VD can store, so an accepted name is not cut short there.
    if (text.isEmpty() || text.size() > PA_VD::kNameMax - 1) return 0;
    if (!kCheckFormula(reinterpret_cast<const char16_t*>(text.utf16()))) return 0;
    const qsizetype eq = text.indexOf(u'=');
    return eq < 0 || paramFormulaWhole(text.mid(eq + 1)) ? 1 : 0;
}

int _kEvalParamFormula(const PA_VDAr& table, const QString& formula, double& result) {
    result = 0.0;
    // Checked here because the calculator would accept the leading part of such a formula and
    // report success.
    if (!paramFormulaWhole(formula)) return 0;
    return kCalculator(result, reinterpret_cast<const char16_t*>(formula.utf16()), paramVarLookup,
                       const_cast<PA_VDAr*>(&table));
}

bool _kEvalParamRecord(PA_VDAr& table, _CKParamExe& record, int assign) {
    const QString text = record.ckGetName();
    const qsizetype eq = text.indexOf(u'=');
    double result = 0.0;
    if (eq >= 0) {
        // Division by zero answers -1 and counts as a failure too. The record is written only at
        // the end, so a failure here leaves it unchanged.
        if (_kEvalParamFormula(table, text.mid(eq + 1), result) != 1) return false;
        if (PA_VD* v = _kFindParamVar(table, _kParamLeftName(text))) {
            if (assign == kParamAssignAlways) {
                v->m_dValue = result;
                v->m_bUnset = 0;
            } else if (assign == kParamAssignOnce && !v->m_bDerived) {
                v->m_dValue = result;
                v->m_bUnset = 0;
                v->m_bDerived = 1;
            }
        }
    } else {
        PA_VD* v = _kFindParamVar(table, text);
        if (!v || v->m_bUnset) return false;
        result = v->m_dValue;
        // Marking the variable as derived keeps a later kParamAssignOnce assignment to the same
        // name from replacing its value.
        if (assign != kParamAssignNever) v->m_bDerived = 1;
    }
    record.m_dNewVal = result;
    return true;
}
