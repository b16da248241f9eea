// Parts-list lines: field values of the group's entities, one tab-separated line each,
// equal lines merged and counted.

#include "db/core/ent_grp.h"

#include "db/core/base.h"
#include "db/core/entity.h"
#include "db/core/plist_prop.h"
#include "db/core/prop.h"
#include "db/select/sel_support.h"
#include "db/special/block.h"
#include "db/special/rsym.h"
#include "db/special/symb.h"
#include "platform/paths.h"

#include <QFileInfo>

namespace {

QString propNameOf(const ZlPropName& n) {
    int len = 0;
    while (len < 16 && n.m_szName[len]) ++len;
    return QString::fromUtf16(n.m_szName, len);
}

// Name and reference point of a symbol, a block made from one, or a reference symbol (its
// file name without folder and without anything from the first "."); false for others.
bool symbolOf(CZlEnt* e, QString& name, tagDVT2D& ref) {
    const int type = e->ckType();
    if (type == 27 || (type == 99 && zlsel::isBlockFromSymb(e))) {
        const auto* s = dynamic_cast<const _CTvSymb*>(e);
        if (!s) return false;
        name = s->m_strName;
        ref = s->m_vtIns;
        return true;
    }
    if (type == 28) {
        const auto* r = dynamic_cast<const CZlRefEnt*>(e);
        if (!r) return false;
        QString file = QFileInfo(plat::fromWindowsPath(r->coGetStoredPath())).fileName();
        const int dot = file.indexOf(QLatin1Char('.'));
        if (dot >= 0) file.truncate(dot);
        name = file;
        ref = r->m_vtIns;
        return true;
    }
    return false;
}

} // namespace

int _kGetFieldCountIndex(int n, const ZlPropName* names) {
    if (!names) return -1;
    for (int i = 0; i < n; ++i)
        if (propNameOf(names[i]) == QLatin1String("_COUNT")) return i;
    return -1;
}

int _kFindFieldPos(int k, const QString& line) {
    if (k <= 0) return k == 0 ? 0 : -1;
    int tabs = 0;
    for (int i = 0; i < line.size(); ++i)
        if (line.at(i) == QLatin1Char('\t') && ++tabs == k) return i + 1;
    return -1;
}

void _kSetPropPlistCount(int countIndex, int count, QString& line) {
    const int at = _kFindFieldPos(countIndex, line);
    if (at < 0 || at >= line.size()) return;
    if (count <= 9) line[at] = QChar(u'0' + count);
    else line.replace(at, 1, QString::number(count));
}

void _kFiltCountPropForPlist(int countIndex, QStringList& lines) {
    for (int i = 0; i < lines.size(); ++i) {
        int n = 1;
        for (int j = lines.size() - 1; j > i; --j)
            if (lines.at(j) == lines.at(i)) {
                lines.removeAt(j);
                ++n;
            }
        if (n > 1) _kSetPropPlistCount(countIndex, n, lines[i]);
    }
}

int CZlEntGrp::_ckMergePropItemForPlist(CZlEnt* ent, CZlProp* prop, int n, const ZlPropName* names, QString& line,
                                        int countIndex) {
    line.clear();
    if (!ent || !names || n <= 0) return 0;
    int found = 0;
    QString symName;
    tagDVT2D ref{0.0, 0.0};
    const bool symbol = symbolOf(ent, symName, ref);
    for (int i = 0; i < n; ++i) {
        const QString name = propNameOf(names[i]);
        QString value;
        if (i == countIndex) {
            value = QStringLiteral("1");
        } else if (name == QLatin1String("_SYMNAME")) {
            if (symbol) value = symName;
        } else if (name == QLatin1String("_REFPT.X")) {
            if (symbol) value = QString::asprintf("%f", ref.x);
        } else if (name == QLatin1String("_REFPT.Y")) {
            if (symbol) value = QString::asprintf("%f", ref.y);
        } else if (!name.startsWith(QLatin1Char('_')) && prop) {
            if (const char16_t* v = prop->ckGetValue(names[i].m_szName)) value = QString::fromUtf16(v);
        }
        if (i != countIndex && !value.isEmpty()) found = 1;
        line += value;
        line += QLatin1Char('\t');
    }
    line.chop(1);
    if (line.size() > kPlistFieldRoom * n - 1) line.truncate(kPlistFieldRoom * n - 1);
    return found;
}

int CZlEntGrp::_ckGetPListProp(int n, const ZlPropName* names, QStringList& out, int lineFilter, int locFilter) {
    out.clear();
    if (!names || n <= 0) return 0;
    const int countIndex = _kGetFieldCountIndex(n, names);
    coGetLocFilterEV(locFilter);
    CZlBase* base = thisDbBase();
    QString line;
    for (CZlEnt* e : m_entAr) {
        if (!e || !ckExIsEnableDispEnt(e, -1)) continue;
        if (lineFilter == 1 && e->ckIsCLine()) continue;
        if (lineFilter != 0 && lineFilter != 1 && !e->ckIsCLine()) continue;
        if (locFilter && !zlsel::filtersPass(base, e)) continue;
        if (_ckMergePropItemForPlist(e, e->m_pProp.get(), n, names, line, countIndex)) out.append(line);
    }
    if (countIndex >= 0) _kFiltCountPropForPlist(countIndex, out);
    return int(out.size());
}
