/*
 * Translates between record or data file text and variables, in both directions. Parsing yields
 * pairs of plain text tokens, and turning a token into a number is a separate later step. The
 * calculator's look-up works on the variables held by the context passed to it.
 */
#include "cmd/pages/pa_exe_vars.h"

#include "cmd/pages/prop_pg_param.h"
#include "ui/kit/edit_list.h"

#include <cmath>
#include <cstdlib>

int CKParamVarCtx::ckGetVarValue(const char16_t* name, double& value, void* context) {
    auto* ctx = static_cast<CKParamVarCtx*>(context);
    if (!ctx || !ctx->m_pVars || !name) return 0;
    const PA_VD* v = _kFindParamVar(*ctx->m_pVars, QString::fromUtf16(name));
    // An unset variable counts as not found, and value keeps what the caller put there.
    if (!v || v->m_bUnset) return 0;
    value = v->m_dValue;
    return 1;
}

QString _kParseParamVarName(const QString& text) {
    qsizetype i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    qsizetype e = i;
    while (e < text.size() && text[e] != u'=' && text[e] != u' ' && text[e] != u'\t')
        ++e;
    // For example, "  r1 = 5" gives i = 2 and e = 4, so "r1".
    return text.mid(i, e - i);
}

QString _kGetParamKindName(int kind) {
    return ckParamKindName(kind);
}

int _kFindListItem(const CListCtrl* list, const QString& text, int col) {
    if (!list || text.isEmpty()) return -1;
    for (int r = 0; r < list->GetItemCount(); ++r)
        if (list->GetItemText(r, col) == text) return r;
    return -1;
}

std::vector<std::pair<QString, QString>> _kParseParamDataText(const QString& text) {
    std::vector<std::pair<QString, QString>> out;
    QString name;
    bool haveName = false;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        qsizetype e = i;
        while (e < n && text[e] != u',' && text[e] != u'\r' && text[e] != u'\n')
            ++e;
        const QString token = text.mid(i, e - i);
        if (e < n) ++e;
        // Only CR and LF are swallowed here, so "a,,b,2" keeps an empty value for a, while
        // "a,1\r\n\r\nb,2" gives (a,1) and (b,2).
        while (e < n && (text[e] == u'\r' || text[e] == u'\n'))
            ++e;
        i = e;
        if (!haveName) {
            name = token;
            haveName = !token.isEmpty();
            continue;
        }
        out.emplace_back(name, token);
        haveName = false;
    }
    return out;
}

double _kParamDataValue(const QString& token) {
    const QByteArray bytes = token.trimmed().toLatin1();
    const double v = std::strtod(bytes.constData(), nullptr);
    // Overflow such as "1e999", "inf" and "nan" also become 0, so callers get a finite number.
    return std::isfinite(v) ? v : 0.0;
}

// Nothing is quoted, so names and values must be non-empty and free of commas and line breaks to
// read back as the same pairs.
QString _kComposeParamDataText(const std::vector<std::pair<QString, QString>>& rows) {
    QString text;
    for (const auto& [name, value] : rows)
        text += name + u',' + value + QStringLiteral("\r\n");
    return text;
}
