/*
 * Turns ini-style text into a flat list of entries in file order and answers look-ups from hash
 * indexes built alongside it. ReadData cuts the text into lines, addLine makes a section or an
 * entry of a line, and indexItem links the entry to earlier ones of the same section and key.
 * SetString adds entries by the same route, and WriteData regroups the list by section. m_arrNext
 * and the ordered position refer to entries by their place in m_arrItem, so entries are appended
 * or all freed together, not removed singly.
 */
#include "ui/settings/pfile.h"

#include "db/core/str_field.h"
#include "ui/settings/profile.h"
#include "ui/settings/wide_conv.h"

#include <QFileInfo>

#include <algorithm>

namespace {

// n when text is a decimal number of at most 10 digits without sign; else -1.
long long parseDigits(QStringView text) {
    // Ten digits keep n below 10,000,000,000, far inside long long but beyond int, so the callers
    // test the range before they narrow it.
    if (text.isEmpty() || text.size() > 10) return -1;
    long long n = 0;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9') return -1;
        n = n * 10 + (c.unicode() - u'0');
    }
    return n;
}

} // namespace

CkPFile::CkPFile(QStringView fileName) {
    SetProfilePath(fileName);
}

CkPFile::~CkPFile() {
    FreeData();
}

void CkPFile::SetProfilePath(QStringView fileName) {
    m_strProfileName = fileName.isEmpty() ? QString() : CkProfile::PlaceFileName(fileName);
}

void CkPFile::FreeData() {
    qDeleteAll(m_arrItem);
    m_arrItem.clear();
    m_arrNext.clear();
    // The hashes are emptied but their list keeps its length, and the section names remain as
    // well, so a SetString after this still finds its section under the old number.
    for (auto& keys : m_itemIndex) keys.clear();
    m_nOrderPos = 0;
}

int CkPFile::findSection(QStringView name) const {
    const auto it = m_sectionIndex.constFind(name.toString());
    return it == m_sectionIndex.cend() ? -1 : *it;
}

// The first entry of the section occurrence with the key; in ordered mode the first at or
// after the position.
int CkPFile::findItem(int section, QStringView key) const {
    // indexItem makes slots on demand, so a section without entries at the end of the file has a
    // number but no slot here.
    if (section < 0 || section >= m_itemIndex.size()) return -1;
    const QHash<QString, Chain>& keys = m_itemIndex.at(section);
    const auto it = keys.constFind(key.toString());
    if (it == keys.cend()) return -1;
    int item = it->first;
    // A chain runs in rising entry numbers. With entries 2, 7 and 9 for a key and the position at
    // 5, the walk skips 2 and returns 7; past 9 it ends at -1.
    if (!m_bUnordered)
        while (item >= 0 && item < m_nOrderPos) item = m_arrNext.at(item);
    return item;
}

void CkPFile::indexItem(int item) {
    // Done for entries before any section too, since m_arrNext must stay as long as m_arrItem;
    // hence the call right after each append.
    m_arrNext.append(-1);
    const tagPFileItem* p = m_arrItem.at(item);
    if (p->section < 0) return;
    if (m_itemIndex.size() <= p->section) m_itemIndex.resize(p->section + 1);
    Chain& chain = m_itemIndex[p->section][p->key];
    if (chain.last >= 0)
        m_arrNext[chain.last] = item;
    else
        chain.first = item;
    chain.last = item;
}

void CkPFile::addLine(QStringView line, int& section) {
    const qsizetype open = line.indexOf(u'[');
    const qsizetype close = line.indexOf(u']');
    const qsizetype eq = line.indexOf(u'=');
    // A value holding brackets ("MenuName=[A]") stays an entry.
    if (open >= 0 && close >= 0 && !(eq >= 0 && eq < open)) {
        const QString name = close > open ? line.mid(open + 1, close - open - 1).toString() : QString();
        section = int(m_arrSection.size());
        m_arrSection.append(name);
        // A repeated section name gets a number of its own, but look-ups by name keep going to the
        // first occurrence.
        if (!m_sectionIndex.contains(name)) m_sectionIndex.insert(name, section);
        return;
    }
    if (eq < 0) return;
    auto* item = new tagPFileItem;
    item->section = section;
    item->key = line.left(eq).toString();
    item->value = line.mid(eq + 1).toString();
    m_arrItem.append(item);
    indexItem(int(m_arrItem.size()) - 1);
}

int CkPFile::ReadData() {
    QString text;
    // These tests come before FreeData, so a failed read leaves the earlier contents usable.
    if (m_strProfileName.isEmpty() || QFileInfo(m_strProfileName).size() > kMaxFileSize ||
        !muLoadTxtFile(m_strProfileName, text) || text.isEmpty())
        return 0;
    FreeData();
    m_arrSection.clear();
    m_sectionIndex.clear();
    m_itemIndex.clear();
    int section = -1;
    const QStringView all(text);
    qsizetype start = 0;
    const qsizetype n = all.size();
    while (start < n) {
        qsizetype end = start;
        while (end < n && all[end] != u'\r' && all[end] != u'\n') ++end;
        QStringView line = all.mid(start, end - start);
        // A line of 5,000 characters becomes pieces of 2,047, 2,047 and 906. Each is judged alone,
        // so a later piece without "=" or a bracket pair is dropped and the value stays cut.
        while (line.size() > kMaxLine) {
            addLine(line.left(kMaxLine), section);
            line = line.mid(kMaxLine);
        }
        addLine(line, section);
        if (end < n && all[end] == u'\r' && end + 1 < n && all[end + 1] == u'\n') ++end;
        start = end + 1;
    }
    return 1;
}

int CkPFile::WriteData(int append) {
    if (m_arrSection.isEmpty()) return 1;
    // Grouping first puts entries that SetString appended at the end of the list under their own
    // section; the order within a section is kept.
    QList<QList<const tagPFileItem*>> bySection(m_arrSection.size());
    for (const tagPFileItem* item : std::as_const(m_arrItem))
        if (item->section >= 0 && item->section < bySection.size()) bySection[item->section].append(item);
    qsizetype size = 0;
    for (const tagPFileItem* item : std::as_const(m_arrItem)) size += item->key.size() + item->value.size() + 2;
    QString text;
    text.reserve(size + 4 * m_arrSection.size());
    for (qsizetype s = 0; s < m_arrSection.size(); ++s) {
        if (bySection.at(s).isEmpty()) continue;
        text += u'[';
        text += m_arrSection.at(s);
        text += QLatin1String("]\n");
        for (const tagPFileItem* item : bySection.at(s)) {
            text += item->key;
            text += u'=';
            text += item->value;
            text += u'\n';
        }
    }
    if (m_strProfileName.isEmpty()) return 0;
    return muSaveTxtFileEx(m_strProfileName, text, append);
}

int CkPFile::GetAllSection(QStringList& names) const {
    names += m_arrSection;
    return int(m_arrSection.size());
}

int CkPFile::GetInt(QStringView section, QStringView key, int defaultValue) {
    const int s = findSection(section);
    if (s < 0) return defaultValue;
    const int item = findItem(s, key);
    if (item < 0) return defaultValue;
    // The position rests on the hit, not after it, so asking for the same key again finds the same
    // entry.
    if (!m_bUnordered) m_nOrderPos = item;
    return tvui::wtoi(m_arrItem.at(item)->value);
}

QString CkPFile::GetString(QStringView section, QStringView key, QStringView defaultValue) {
    const int s = findSection(section);
    if (s < 0) return defaultValue.toString();
    const int item = findItem(s, key);
    if (item < 0) return defaultValue.toString();
    if (!m_bUnordered) m_nOrderPos = item;
    return m_arrItem.at(item)->value;
}

int CkPFile::SetInt(QStringView section, QStringView key, int value) {
    return SetString(section, key, QString::number(value));
}

int CkPFile::SetString(QStringView section, QStringView key, QStringView value) {
    int s = findSection(section);
    if (s < 0) {
        s = int(m_arrSection.size());
        m_arrSection.append(section.toString());
        m_sectionIndex.insert(section.toString(), s);
    }
    const bool unordered = m_bUnordered;
    // The search has to start at the first entry even in ordered mode; an entry before the
    // position would otherwise look missing and be added a second time.
    m_bUnordered = 1;
    const int existing = findItem(s, key);
    m_bUnordered = unordered;
    if (existing >= 0) {
        m_arrItem.at(existing)->value = value.toString();
        return 1;
    }
    auto* item = new tagPFileItem;
    item->section = s;
    item->key = key.toString();
    item->value = value.toString();
    m_arrItem.append(item);
    indexItem(int(m_arrItem.size()) - 1);
    return 1;
}

void CkPFile::StartOrder() {
    m_bUnordered = 0;
    m_nOrderPos = 0;
}

void CkPFile::EndOrder() {
    m_bUnordered = 1;
    m_nOrderPos = 0;
}

int CkPFile::GetEntryCount(QStringView section) const {
    const int s = findSection(section);
    if (s < 0) return 0;
    return int(std::count_if(m_arrItem.cbegin(), m_arrItem.cend(),
                             [s](const tagPFileItem* item) { return item->section == s; }));
}

QList<int> CkPFile::GetIndexedKeys(QStringView section, QStringView prefix, int width, int first,
                                   int count) const {
    QList<int> out;
    const int s = findSection(section);
    if (s < 0 || count <= 0 || s >= m_itemIndex.size()) return out;
    // The section's keys, each once.
    const QHash<QString, Chain>& keys = m_itemIndex.at(s);
    // Walking the stored keys instead of the asked range keeps the cost tied to the file, even
    // when count is huge.
    for (auto it = keys.cbegin(); it != keys.cend(); ++it) {
        const QString& key = it.key();
        if (!key.startsWith(prefix)) continue;
        const QStringView digits = QStringView(key).mid(prefix.size());
        const long long n = parseDigits(digits);
        // The sum is taken in long long because first + count may exceed int.
        if (n < first || n >= (long long)first + count) continue;
        // Formatting n back and comparing accepts one spelling: with width 3, "007" passes while
        // "7" and "0007" do not.
        if (digits != QStringLiteral("%1").arg(n, width, 10, QLatin1Char('0'))) continue;
        out.append(int(n));
    }
    std::sort(out.begin(), out.end());
    return out;
}

QList<int> CkPFile::GetIndexedSections(QStringView prefix, int count) const {
    QList<int> out;
    if (count <= 0) return out;
    for (const QString& name : m_arrSection) {
        if (!name.startsWith(prefix)) continue;
        const QStringView digits = QStringView(name).mid(prefix.size());
        const long long n = parseDigits(digits);
        if (n < 0 || n >= count) continue;
        if (digits != QString::number(n)) continue;
        out.append(int(n));
    }
    std::sort(out.begin(), out.end());
    // m_arrSection may hold a name twice; unique drops only neighbours, hence the sort before it.
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}
