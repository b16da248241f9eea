// Parameter value files and the pre-setting of parameter values from them.

#include "db/special/param_data.h"

#include "db/core/calculator.h"
#include "db/core/str_field.h"
#include "db/special/param_order.h"
#include "platform/numfmt.h"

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
    qsizetype digits = 0;
    while (i < n && s[i].isDigit() && s[i].unicode() < 128) ++i, ++digits;
    if (i < n && s[i] == u'.') {
        ++i;
        while (i < n && s[i].isDigit() && s[i].unicode() < 128) ++i, ++digits;
    }
    if (digits == 0) return 0;
    if (i < n && (s[i] == u'e' || s[i] == u'E')) {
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
    const qsizetype k = paramDataNumberPrefix(s);
    bool good = false;
    const double v = k ? plat::parseDouble(s.left(k), &good) : 0.0;
    if (ok) *ok = good && std::isfinite(v);
    return good ? v : 0.0;
}

bool paramDataFieldOk(QStringView f) {
    if (f.startsWith(u'?')) return true;
    bool ok = false;
    paramDataValue(f, &ok);
    return ok;
}

// ---------------------------------------------------------------- variables

struct ParamDataVar {
    QString name;
    bool undefined = true;
    double value = 0.0;
};

struct ParamDataVarTable {
    std::vector<ParamDataVar> vars;

    ParamDataVar* find(const QString& name) {
        for (ParamDataVar& v : vars)
            if (v.name == name) return &v;
        return nullptr;
    }
    void add(const QString& name) {
        if (ParamDataVar* v = find(name)) {
            v->undefined = false;
            return;
        }
        vars.push_back({name, false, 0.0});
    }
};

struct ParamDataCollect {
    ParamDataVarTable* table;
    const std::vector<QString>* computed;
};

int paramDataRegister(const char16_t* name, double& value, void* context) {
    auto* c = static_cast<ParamDataCollect*>(context);
    const QString n = QString::fromUtf16(name);
    value = 0.0;
    for (const QString& k : *c->computed)
        if (k == n) return 1;
    c->table->add(n);
    return 1;
}

int paramDataLookup(const char16_t* name, double& value, void* context) {
    ParamDataVar* v = static_cast<ParamDataVarTable*>(context)->find(QString::fromUtf16(name));
    if (!v || v->undefined) return 0;
    value = v->value;
    return 1;
}

// The name left of "=", cut at the first blank or tab after its first character.
QString paramDataLeftName(const QString& text, qsizetype eq) {
    QString left = text.left(eq);
    for (qsizetype i = 1; i < left.size(); ++i)
        if (left[i] == u' ' || left[i] == u'\t') return left.left(i);
    return left;
}

} // namespace

int _ZlParseParamData(QStringView text, QStringList& out) {
    QStringList values;
    qsizetype pos = 0;
    while (pos < text.size()) {
        qsizetype end = text.indexOf(u'\n', pos);
        if (end < 0) end = text.size();
        QString line = text.mid(pos, end - pos).toString();
        pos = end + 1;
        line.remove(u'\r');
        if (line.trimmed().isEmpty()) continue;
        const QStringList fields = line.split(u',');
        if (fields.front().startsWith(u'?')) return 0;
        for (qsizetype i = 0; i < fields.size() && i < kParamDataCheckedFields; ++i)
            if (!paramDataFieldOk(fields[i])) return 0;
        bool ok = false;
        const double v = paramDataValue(fields.front(), &ok);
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
    ParamDataVarTable table;
    std::vector<QString> computed;
    ParamDataCollect collect{&table, &computed};
    // Variables in order of first mention.
    for (const _CKParamExe& r : records) {
        const QString name = r.ckGetName();
        const qsizetype eq = name.indexOf(u'=');
        if (eq < 0) {
            table.add(name);
            continue;
        }
        const QString expr = name.mid(eq + 1);
        if (!kGetVarNmLst(reinterpret_cast<const char16_t*>(expr.utf16()), paramDataRegister, &collect)) return false;
        const QString left = paramDataLeftName(name, eq);
        if (!left.isEmpty()) computed.push_back(left);
    }
    // Values in order.
    for (size_t i = 0; i < table.vars.size(); ++i) {
        ParamDataVar& v = table.vars[i];
        const QString t = i < size_t(values.size()) ? values[qsizetype(i)] : QString();
        if (t.isEmpty() || t.startsWith(u'?')) {
            v.undefined = true;
            continue;
        }
        v.value = paramDataValue(t, nullptr);
        v.undefined = false;
    }
    for (const QString& k : computed) {
        ParamDataVar* v = table.find(k);
        if (!v) {
            table.vars.push_back({k, false, 0.0});
        } else if (v->undefined) {
            v->undefined = false;
            v->value = 0.0;
        }
    }
    // Evaluation in record order.
    for (_CKParamExe& r : records) {
        const QString name = r.ckGetName();
        const qsizetype eq = name.indexOf(u'=');
        double result = 0.0;
        if (eq >= 0) {
            const QString expr = name.mid(eq + 1);
            if (kCalculator(result, reinterpret_cast<const char16_t*>(expr.utf16()), paramDataLookup, &table) != 1)
                return false;
            if (!keepResults)
                if (ParamDataVar* v = table.find(paramDataLeftName(name, eq))) v->value = result;
        } else {
            ParamDataVar* v = table.find(name);
            if (!v || v->undefined) return false;
            result = v->value;
        }
        r.m_dNewVal = result;
    }
    return true;
}
