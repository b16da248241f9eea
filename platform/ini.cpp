#include "platform/ini.h"

#include "platform/atomic_file.h"
#include "platform/codepage.h"
#include "platform/file_lock.h"
#include "platform/file_stamp.h"
#include "platform/paths.h"
#include "platform/regular_file.h"

#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace plat {
namespace {

enum class Encoding { Utf16LE, Utf16BE, Utf8, Cp932 };

enum class Kind : uint8_t { Blank, Comment, Section, Key };

enum class Eol : uint8_t { None, Lf, Cr, CrLf };

// One line: where it starts in the file's bytes, how it ends and what it is. It ends where
// the next line starts; its text is decoded again when asked for, so a line costs four
// bytes however long it is.
struct Line {
    uint32_t off : 28;
    uint32_t eol : 2;  // Eol
    uint32_t kind : 2; // Kind
};
static_assert(sizeof(Line) == 4);
static_assert(kMaxIniFileSize < (qint64(1) << 28), "line offsets must hold every byte position");

Kind kindOf(const Line& l) {
    return Kind(l.kind);
}

// ---- names compared without regard to case, as Windows compares them

// The next code point of s from i on, case-folded; i moves past it.
char32_t nextFolded(QStringView s, qsizetype& i) {
    char32_t c = s[i++].unicode();
    if (QChar::isHighSurrogate(c) && i < s.size() && s[i].isLowSurrogate())
        c = QChar::surrogateToUcs4(char16_t(c), s[i++].unicode());
    return QChar::toCaseFolded(c);
}

bool sameFolded(QStringView a, QStringView b) {
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size())
        if (nextFolded(a, i) != nextFolded(b, j)) return false;
    return i == a.size() && j == b.size();
}

uint32_t mix(uint32_t h) {
    h ^= h >> 16;
    h *= 0x85EBCA6Bu;
    h ^= h >> 13;
    h *= 0xC2B2AE35u;
    h ^= h >> 16;
    return h;
}

// A hash of the folded name; equal for names sameFolded takes for equal.
uint32_t foldedHash(QStringView s, uint32_t seed) {
    uint32_t h = 2166136261u ^ mix(seed);
    for (qsizetype i = 0; i < s.size();)
        h = (h ^ uint32_t(nextFolded(s, i))) * 16777619u;
    return mix(h);
}

// First of each name: an open-addressing table holding a hash and an item number per entry.
// Names are not stored; `same(item)` tells whether an item's name is the one looked for.
class NameTable {
public:
    template <typename Same> int find(uint32_t hash, Same same) const {
        if (m_slots.empty()) return -1;
        const size_t mask = m_slots.size() - 1;
        for (size_t i = hash & mask; m_slots[i].item != 0; i = (i + 1) & mask)
            if (m_slots[i].hash == hash && same(m_slots[i].item - 1)) return int(m_slots[i].item - 1);
        return -1;
    }
    // Adds the item unless one of the same name is there already.
    template <typename Same> void add(uint32_t hash, uint32_t item, Same same) {
        if ((m_count + 1) * 4 > m_slots.size() * 3) grow();
        const size_t mask = m_slots.size() - 1;
        size_t i = hash & mask;
        for (; m_slots[i].item != 0; i = (i + 1) & mask)
            if (m_slots[i].hash == hash && same(m_slots[i].item - 1)) return;
        m_slots[i] = Slot{item + 1, hash};
        ++m_count;
    }

private:
    struct Slot {
        uint32_t item = 0; // item + 1; 0 marks a free slot
        uint32_t hash = 0;
    };
    void grow() {
        std::vector<Slot> old = std::move(m_slots);
        m_slots.assign(std::max<size_t>(16, old.size() * 2), Slot{});
        const size_t mask = m_slots.size() - 1;
        for (const Slot& s : old) {
            if (s.item == 0) continue;
            size_t i = s.hash & mask;
            while (m_slots[i].item != 0)
                i = (i + 1) & mask;
            m_slots[i] = s;
        }
    }
    std::vector<Slot> m_slots;
    size_t m_count = 0;
};

// A parsed ini file: its bytes as on disk and an index of its lines.
struct IniDoc {
    QByteArray bytes; // a new file: its mark alone
    Encoding enc = Encoding::Utf16LE;
    qsizetype bomLen = 0;
    qsizetype contentEnd = 0; // the size less a stray odd byte at the end of a UTF-16 file
    Eol eol = Eol::CrLf;      // line end of new lines: the file's first
    std::vector<Line> lines;
    std::vector<uint32_t> sections; // header line of every section, duplicates included
    NameTable sectionNames;         // folded name -> first section of that name
    NameTable keyNames;             // section and folded key -> line of its first occurrence
};

int unitOf(const IniDoc& d) {
    return (d.enc == Encoding::Utf16LE || d.enc == Encoding::Utf16BE) ? 2 : 1;
}

int eolUnits(Eol e) {
    return e == Eol::None ? 0 : e == Eol::CrLf ? 2 : 1;
}

QString eolText(Eol e) {
    switch (e) {
    case Eol::None:
        break;
    case Eol::Lf:
        return QStringLiteral("\n");
    case Eol::Cr:
        return QStringLiteral("\r");
    case Eol::CrLf:
        return QStringLiteral("\r\n");
    }
    return {};
}

// Byte position of line i, or of the end of the lines for i = the line count.
qsizetype lineStart(const IniDoc& d, size_t i) {
    return i < d.lines.size() ? qsizetype(d.lines[i].off) : d.contentEnd;
}

qsizetype textEnd(const IniDoc& d, size_t i) {
    return lineStart(d, i + 1) - eolUnits(Eol(d.lines[i].eol)) * unitOf(d);
}

// The first line after section s.
size_t sectionEnd(const IniDoc& d, size_t s) {
    return s + 1 < d.sections.size() ? d.sections[s + 1] : d.lines.size();
}

// The section holding line i, or -1 for lines before the first section.
int sectionOfLine(const IniDoc& d, size_t i) {
    const auto it = std::upper_bound(d.sections.begin(), d.sections.end(), uint32_t(i));
    return int(it - d.sections.begin()) - 1;
}

bool isBlank(QChar c) {
    const char16_t u = c.unicode();
    return u == u' ' || u == u'\t' || u == u'\v' || u == u'\f' || u == u'\r' || u == u'\n';
}

QStringView trimBlanks(QStringView s) {
    qsizetype b = 0, e = s.size();
    while (b < e && isBlank(s[b]))
        ++b;
    while (e > b && isBlank(s[e - 1]))
        --e;
    return s.mid(b, e - b);
}

// What a line is, with the places of its name (section or key, trimmed) and value (trimmed).
struct Parsed {
    Kind kind = Kind::Blank;
    qsizetype nameAt = 0, nameLen = 0;
    qsizetype valueAt = 0, valueLen = 0;
    bool hasValue = false;
    QStringView name(const QString& text) const { return QStringView(text).mid(nameAt, nameLen); }
    QStringView value(const QString& text) const { return QStringView(text).mid(valueAt, valueLen); }
};

Parsed classify(QStringView t) {
    Parsed p;
    auto trimmed = [&](qsizetype from, qsizetype to, qsizetype& at, qsizetype& len) {
        while (from < to && isBlank(t[from]))
            ++from;
        while (to > from && isBlank(t[to - 1]))
            --to;
        at = from;
        len = to - from;
    };
    qsizetype i = 0;
    while (i < t.size() && isBlank(t[i]))
        ++i;
    if (i == t.size()) return p;
    if (t[i] == QLatin1Char(';')) {
        p.kind = Kind::Comment;
        return p;
    }
    if (t[i] == QLatin1Char('[')) {
        const qsizetype close = t.indexOf(QLatin1Char(']'), i + 1);
        if (close >= 0) {
            p.kind = Kind::Section;
            trimmed(i + 1, close, p.nameAt, p.nameLen);
            return p;
        }
        // Without a closing bracket the line is read as a key, as Windows does.
    }
    p.kind = Kind::Key;
    const qsizetype eq = t.indexOf(QLatin1Char('='), i);
    if (eq < 0) {
        trimmed(i, t.size(), p.nameAt, p.nameLen);
        return p;
    }
    trimmed(i, eq, p.nameAt, p.nameLen);
    trimmed(eq + 1, t.size(), p.valueAt, p.valueLen);
    p.hasValue = true;
    return p;
}

QByteArray encode(Encoding enc, const QString& text) {
    switch (enc) {
    case Encoding::Utf16LE: {
        QByteArray out(text.size() * 2, Qt::Uninitialized);
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t u = text[i].unicode();
            out[2 * i] = char(u & 0xFF);
            out[2 * i + 1] = char(u >> 8);
        }
        return out;
    }
    case Encoding::Utf16BE: {
        QByteArray out(text.size() * 2, Qt::Uninitialized);
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t u = text[i].unicode();
            out[2 * i] = char(u >> 8);
            out[2 * i + 1] = char(u & 0xFF);
        }
        return out;
    }
    case Encoding::Utf8:
        return text.toUtf8();
    case Encoding::Cp932:
        return fromUnicode(text, CP_SJIS);
    }
    return {};
}

// Decodes bytes into out (its storage reused from line to line where the encoding allows).
void decodeInto(Encoding enc, const char* p, qsizetype n, QString& out) {
    if (n == 0) {
        out.clear();
        return;
    }
    switch (enc) {
    case Encoding::Utf16LE:
    case Encoding::Utf16BE: {
        out.resize(n / 2);
        char16_t* o = reinterpret_cast<char16_t*>(out.data());
        for (qsizetype i = 0; i < n / 2; ++i) {
            const auto a = uint8_t(p[2 * i]), b = uint8_t(p[2 * i + 1]);
            o[i] = enc == Encoding::Utf16LE ? char16_t(a | (b << 8)) : char16_t((a << 8) | b);
        }
        return;
    }
    case Encoding::Utf8: {
        // A line may start with U+FEFF: it is text here (QString::fromUtf8 would drop it).
        QStringDecoder utf8(QStringDecoder::Utf8,
                            QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
        out = utf8(QByteArrayView(p, n));
        return;
    }
    case Encoding::Cp932:
        out = toUnicode(QByteArrayView(p, n), CP_SJIS);
        return;
    }
}

void decodeLine(const IniDoc& d, size_t i, QString& out) {
    const qsizetype from = d.lines[i].off;
    decodeInto(d.enc, d.bytes.constData() + from, textEnd(d, i) - from, out);
}

QString lineText(const IniDoc& d, size_t i) {
    QString t;
    decodeLine(d, i, t);
    return t;
}

// The trimmed name of a section header or key line.
QString lineName(const IniDoc& d, size_t i) {
    const QString t = lineText(d, i);
    return classify(t).name(t).toString();
}

uint32_t sectionHash(QStringView name) {
    return foldedHash(name, 0);
}

uint32_t keyHash(int section, QStringView key) {
    return foldedHash(key, uint32_t(section) + 1);
}

// Splits the bytes into lines at CR LF, LF or CR (CR and LF never occur inside a code page
// 932 character, and in UTF-16 they are compared as whole code units) and indexes the
// sections and keys.
std::shared_ptr<const IniDoc> parse(QByteArray bytes) {
    Q_ASSERT(bytes.size() <= kMaxIniFileSize); // callers read and write no more
    auto doc = std::make_shared<IniDoc>();
    IniDoc& d = *doc;
    if (bytes.startsWith("\xFF\xFE")) {
        d.enc = Encoding::Utf16LE;
        d.bomLen = 2;
    } else if (bytes.startsWith("\xFE\xFF")) {
        d.enc = Encoding::Utf16BE;
        d.bomLen = 2;
    } else if (bytes.startsWith("\xEF\xBB\xBF")) {
        d.enc = Encoding::Utf8;
        d.bomLen = 3;
    } else if (bytes.isEmpty()) {
        bytes = QByteArray("\xFF\xFE", 2); // an empty file takes the default form
        d.enc = Encoding::Utf16LE;
        d.bomLen = 2;
    } else {
        d.enc = Encoding::Cp932;
    }
    d.bytes = std::move(bytes);
    const char* p = d.bytes.constData();
    const int unit = unitOf(d);
    const bool wide = unit == 2;
    d.contentEnd = d.bytes.size();
    if (wide && (d.contentEnd - d.bomLen) % 2) --d.contentEnd;
    auto unitAt = [&](qsizetype i) -> char16_t {
        if (!wide) return char16_t(uint8_t(p[i]));
        const auto a = uint8_t(p[i]), b = uint8_t(p[i + 1]);
        return d.enc == Encoding::Utf16LE ? char16_t(a | (b << 8)) : char16_t((a << 8) | b);
    };

    // Count the lines first, so the line table is allocated once at its size.
    size_t count = 0;
    for (qsizetype i = d.bomLen; i < d.contentEnd; i += unit) {
        const char16_t u = unitAt(i);
        if (u == u'\n' || (u == u'\r' && !(i + unit < d.contentEnd && unitAt(i + unit) == u'\n'))) ++count;
    }
    d.lines.reserve(count + 1);

    bool eolSeen = false;
    QString text;
    qsizetype pos = d.bomLen;
    while (pos < d.contentEnd) {
        qsizetype e = pos;
        while (e < d.contentEnd && unitAt(e) != u'\n' && unitAt(e) != u'\r')
            e += unit;
        Eol eol = Eol::None;
        qsizetype next = e;
        if (e < d.contentEnd) {
            if (unitAt(e) == u'\r' && e + unit < d.contentEnd && unitAt(e + unit) == u'\n') {
                eol = Eol::CrLf;
                next = e + 2 * unit;
            } else {
                eol = unitAt(e) == u'\n' ? Eol::Lf : Eol::Cr;
                next = e + unit;
            }
            if (!eolSeen) {
                d.eol = eol;
                eolSeen = true;
            }
        }
        decodeInto(d.enc, p + pos, e - pos, text);
        const Parsed parsed = classify(text);
        const size_t at = d.lines.size();
        d.lines.push_back(Line{uint32_t(pos), uint32_t(eol), uint32_t(parsed.kind)});
        const QStringView name = parsed.name(text);
        if (parsed.kind == Kind::Section) {
            const uint32_t s = uint32_t(d.sections.size());
            d.sections.push_back(uint32_t(at));
            d.sectionNames.add(sectionHash(name), s, [&](uint32_t other) {
                return sameFolded(lineName(d, d.sections[other]), name);
            });
        } else if (parsed.kind == Kind::Key && !d.sections.empty()) {
            const int s = int(d.sections.size()) - 1;
            d.keyNames.add(keyHash(s, name), uint32_t(at), [&](uint32_t other) {
                return sectionOfLine(d, other) == s && sameFolded(lineName(d, other), name);
            });
        }
        pos = next;
    }
    return doc;
}

// The first section of the name, or -1.
int findSection(const IniDoc& d, const QString& name) {
    const QStringView n = trimBlanks(name);
    return d.sectionNames.find(sectionHash(n),
                               [&](uint32_t s) { return sameFolded(lineName(d, d.sections[s]), n); });
}

// The line of the first occurrence of the key in section s, or -1.
int findKeyIn(const IniDoc& d, int s, const QString& key) {
    const QStringView k = trimBlanks(key);
    return d.keyNames.find(keyHash(s, k), [&](uint32_t line) {
        return sectionOfLine(d, line) == s && sameFolded(lineName(d, line), k);
    });
}

// The line of the key in the first section of the name, or -1.
int findKey(const IniDoc& d, const QString& section, const QString& key) {
    const int s = findSection(d, section);
    return s < 0 ? -1 : findKeyIn(d, s, key);
}

// The line after which a new key of the section goes: after its last non-blank line.
size_t insertionPoint(const IniDoc& d, size_t s) {
    size_t at = d.sections[s] + 1;
    for (size_t i = at; i < sectionEnd(d, s); ++i)
        if (kindOf(d.lines[i]) != Kind::Blank) at = i + 1;
    return at;
}

// ---- changes, applied to the bytes so untouched lines are written back unchanged

// Lines [from, to) replaced by new lines. A new line ends as the file's first line does; a
// line rewritten in place keeps its own line end.
struct Splice {
    size_t from = 0, to = 0;
    QStringList texts;
    bool ownEol = false;
};

class Edits {
public:
    void insert(size_t at, QStringList texts) { m_list.push_back({at, at, std::move(texts), false}); }
    void erase(size_t from, size_t to) { m_list.push_back({from, to, {}, false}); }
    void replace(size_t from, size_t to, QStringList texts) {
        m_list.push_back({from, to, std::move(texts), false});
    }
    void rewrite(size_t line, const QString& text) { m_list.push_back({line, line + 1, {text}, true}); }
    bool empty() const { return m_list.empty(); }

    // The new file. Changes do not overlap.
    QByteArray apply(const IniDoc& d) {
        std::sort(m_list.begin(), m_list.end(),
                  [](const Splice& a, const Splice& b) { return a.from < b.from; });
        QByteArray out;
        out.reserve(d.bytes.size() + 256);
        qsizetype done = 0;
        for (const Splice& s : m_list) {
            const qsizetype at = lineStart(d, s.from);
            out.append(d.bytes.constData() + done, at - done);
            // Lines added after a last line without a line end give it one.
            if (!s.texts.isEmpty() && s.from > 0 && s.from == d.lines.size() &&
                Eol(d.lines.back().eol) == Eol::None)
                out += encode(d.enc, eolText(d.eol));
            const QString eol = eolText(s.ownEol ? Eol(d.lines[s.from].eol) : d.eol);
            for (const QString& t : s.texts)
                out += encode(d.enc, t + eol);
            done = lineStart(d, s.to);
        }
        out.append(d.bytes.constData() + done, d.bytes.size() - done);
        return out;
    }

private:
    std::vector<Splice> m_list;
};

QString unquote(QStringView v) {
    if (v.size() >= 2) {
        const QChar q = v.front();
        if ((q == QLatin1Char('"') || q == QLatin1Char('\'')) && v.back() == q)
            return v.mid(1, v.size() - 2).toString();
    }
    return v.toString();
}

// Names that would change the file's structure when written are refused.
bool validSection(const QString& s) {
    return !s.contains(QLatin1Char(']')) && !s.contains(QLatin1Char('\r')) && !s.contains(QLatin1Char('\n'));
}
bool validKey(const QString& k) {
    if (k.contains(QLatin1Char('=')) || k.contains(QLatin1Char('\r')) || k.contains(QLatin1Char('\n')))
        return false;
    const QStringView t = trimBlanks(k);
    return !t.startsWith(QLatin1Char('[')) && !t.startsWith(QLatin1Char(';'));
}
// A value keeps only its first line: more lines would be read as keys or sections of their own.
QString singleLine(const QString& v) {
    qsizetype cut = v.size();
    for (qsizetype i = 0; i < v.size(); ++i) {
        if (v[i] == QLatin1Char('\r') || v[i] == QLatin1Char('\n')) {
            cut = i;
            break;
        }
    }
    return v.left(cut);
}

// ---- the cache of parsed files

struct CacheEntry {
    FileStamp stamp;
    std::shared_ptr<const IniDoc> doc;
};

std::mutex g_mutex;
QHash<QString, CacheEntry> g_cache;
qsizetype g_cacheBytes = 0;
constexpr int kCacheLimit = 64;
constexpr qsizetype kCacheByteLimit = 64 * 1024 * 1024;

void cacheDrop(const QString& path) {
    const auto it = g_cache.find(path);
    if (it == g_cache.end()) return;
    g_cacheBytes -= it->doc->bytes.size();
    g_cache.erase(it);
}

void cachePut(const QString& path, const FileStamp& stamp, std::shared_ptr<const IniDoc> doc) {
    cacheDrop(path);
    if (g_cache.size() >= kCacheLimit || g_cacheBytes + doc->bytes.size() > kCacheByteLimit) {
        g_cache.clear();
        g_cacheBytes = 0;
    }
    g_cacheBytes += doc->bytes.size();
    g_cache.insert(path, CacheEntry{stamp, std::move(doc)});
}

QString resolvePath(const QString& fileName) {
    return QFileInfo(resolveCaseInsensitive(fileName)).absoluteFilePath();
}

// Tells once per version of a file why it is not read.
void warnUnreadable(const QString& path, ReadStatus status) {
    static QHash<QString, FileStamp> warned;
    if (status != ReadStatus::TooLarge && status != ReadStatus::NotRegular) return;
    const FileStamp stamp = fileStampOf(path);
    const auto it = warned.constFind(path);
    if (it != warned.cend() && *it == stamp) return;
    if (warned.size() >= kCacheLimit) warned.clear();
    warned.insert(path, stamp);
    if (status == ReadStatus::TooLarge)
        qWarning("ini: %s is larger than a settings file can be (%lld bytes); it is not read",
                 qUtf8Printable(path), qlonglong(kMaxIniFileSize));
    else if (status == ReadStatus::NotRegular)
        qWarning("ini: %s is not a regular file; it is not read", qUtf8Printable(path));
}

// A file whose writes are held in memory (IniWriteHold): its cross-process lock, taken when
// the first hold began, and its contents as the held writes left them.
struct IniHeld {
    int count = 0;
    std::unique_ptr<FileLock> lock;
    std::shared_ptr<const IniDoc> doc; // null while the file is missing and nothing was written
    bool dirty = false;
};
std::map<QString, IniHeld> g_iniHeld;

// The parsed file, or null when it is absent or cannot be read (*status tells which).
std::shared_ptr<const IniDoc> loadDoc(const QString& path, ReadStatus* status = nullptr) {
    if (status) *status = ReadStatus::Ok;
    if (const auto h = g_iniHeld.find(path); h != g_iniHeld.end()) {
        if (!h->second.doc && status) *status = ReadStatus::Missing;
        return h->second.doc;
    }
    const FileStamp stamp = fileStampOf(path);
    const auto it = g_cache.constFind(path);
    if (stamp.exists && it != g_cache.cend() && it->stamp == stamp) return it->doc;
    cacheDrop(path);
    QByteArray bytes;
    FileStamp read;
    const ReadStatus st = readRegularFile(path, kMaxIniFileSize, &bytes, &read);
    if (status) *status = st;
    if (st != ReadStatus::Ok) {
        warnUnreadable(path, st);
        return nullptr;
    }
    auto doc = parse(std::move(bytes));
    cachePut(path, read, doc);
    return doc;
}

// Runs an edit on the file's contents and writes the result back atomically when it changed
// anything. The edit runs under the file's cross-process lock on the contents read under it,
// so writers in other processes lose nothing; an edit that changes nothing in the contents
// seen first needs no lock.
template <typename Edit> bool modify(const QString& fileName, Edit edit) {
    if (fileName.isEmpty()) return false;
    std::lock_guard lock(g_mutex);
    const QString path = resolvePath(fileName);
    ReadStatus status;
    auto doc = loadDoc(path, &status);
    if (status != ReadStatus::Ok && status != ReadStatus::Missing) return false;
    if (const auto h = g_iniHeld.find(path); h != g_iniHeld.end()) {
        // Held: the edit changes the contents in memory; the file is written when the hold ends.
        if (!doc) doc = parse({});
        Edits edits;
        if (!edit(*doc, edits)) return true;
        QByteArray out = edits.apply(*doc);
        if (out.size() > kMaxIniFileSize) {
            qWarning("ini: writing %s would make it larger than a settings file can be (%lld bytes)",
                     qUtf8Printable(path), qlonglong(kMaxIniFileSize));
            return false;
        }
        h->second.doc = parse(std::move(out));
        h->second.dirty = true;
        return true;
    }
    {
        Edits probe;
        if (!edit(doc ? *doc : *parse({}), probe)) return true; // nothing to change
    }
    FileLock fileLock(lockPathOf(path), storeLockTimeoutMs(), 0644);
    if (!fileLock.locked()) {
        if (fileLock.state() == FileLock::State::TimedOut)
            qWarning("ini: %s stayed locked by another process for %d ms; the write is not made",
                     qUtf8Printable(path), storeLockTimeoutMs());
        return false;
    }
    QByteArray bytes;
    status = readRegularFile(path, kMaxIniFileSize, &bytes);
    if (status != ReadStatus::Ok && status != ReadStatus::Missing) {
        warnUnreadable(path, status);
        return false;
    }
    if (!doc || doc->bytes != bytes || status == ReadStatus::Missing) doc = parse(std::move(bytes));
    Edits edits;
    if (!edit(*doc, edits)) return true;
    const QByteArray out = edits.apply(*doc);
    if (out.size() > kMaxIniFileSize) {
        qWarning("ini: writing %s would make it larger than a settings file can be (%lld bytes)",
                 qUtf8Printable(path), qlonglong(kMaxIniFileSize));
        return false;
    }
    int err = 0;
    if (!writeFileAtomic(path, out, &err)) {
        qWarning("ini: %s could not be written (%s); it is as it was", qUtf8Printable(path), std::strerror(err));
        return false;
    }
    cachePut(path, fileStampOf(path), parse(out));
    return true;
}

std::shared_ptr<const IniDoc> readDoc(const QString& fileName) {
    if (fileName.isEmpty()) return nullptr;
    std::lock_guard lock(g_mutex);
    return loadDoc(resolvePath(fileName));
}

QString stripTrailingSpaces(const QString& s) {
    qsizetype e = s.size();
    while (e > 0 && s[e - 1] == QLatin1Char(' '))
        --e;
    return s.left(e);
}

// Windows' reading of an integer: blanks, a sign, an optional 0x/0o/0b prefix, digits.
UINT parseProfileInt(const QString& s) {
    qsizetype i = 0;
    while (i < s.size() && s[i].unicode() <= u' ')
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == QLatin1Char('-') || s[i] == QLatin1Char('+'))) {
        negative = s[i] == QLatin1Char('-');
        ++i;
    }
    int base = 10;
    if (i + 1 < s.size() && s[i] == QLatin1Char('0')) {
        const char16_t p = s[i + 1].unicode();
        if (p == u'x' || p == u'X')
            base = 16;
        else if (p == u'o' || p == u'O')
            base = 8;
        else if (p == u'b' || p == u'B')
            base = 2;
        if (base != 10) i += 2;
    }
    uint32_t v = 0;
    for (; i < s.size(); ++i) {
        const char16_t c = s[i].unicode();
        int digit;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        else
            break;
        if (digit >= base) break;
        v = v * uint32_t(base) + uint32_t(digit);
    }
    return negative ? UINT(0u - v) : UINT(v);
}

// The units as they stand: QString::fromUtf16 would take a leading U+FEFF or U+FFFE for a
// byte-order mark, dropping it or swapping the bytes of the whole text.
QString fromZ(const char16_t* s) {
    return s ? QString(reinterpret_cast<const QChar*>(s), qsizetype(std::char_traits<char16_t>::length(s)))
             : QString();
}

// A list of null-terminated strings ended by an empty one.
QStringList fromZZ(const char16_t* s) {
    QStringList out;
    while (s && *s) {
        const size_t n = std::char_traits<char16_t>::length(s);
        out << QString(reinterpret_cast<const QChar*>(s), qsizetype(n));
        s += n + 1;
    }
    return out;
}

DWORD copyValue(const QString& v, char16_t* buf, DWORD size) {
    if (!buf || size == 0) return 0;
    const DWORD n = std::min<DWORD>(DWORD(v.size()), size - 1);
    std::memcpy(buf, v.utf16(), n * sizeof(char16_t));
    buf[n] = 0;
    return n;
}

DWORD copyList(const QStringList& items, char16_t* buf, DWORD size) {
    if (!buf || size == 0) return 0;
    if (size == 1) {
        buf[0] = 0;
        return 0;
    }
    DWORD pos = 0;
    for (const QString& item : items) {
        const DWORD need = DWORD(item.size()) + 1;
        if (pos + need > size - 1) {
            // Cut: what fits of this item, its null, and the list's final null.
            const DWORD room = size - 1 - pos;
            if (room > 0) {
                std::memcpy(buf + pos, item.utf16(), (room - 1) * sizeof(char16_t));
                buf[pos + room - 1] = 0;
                pos += room;
            }
            buf[pos] = 0;
            return size - 2;
        }
        std::memcpy(buf + pos, item.utf16(), item.size() * sizeof(char16_t));
        buf[pos + item.size()] = 0;
        pos += need;
    }
    buf[pos] = 0;
    if (pos == 0 && size > 1) buf[1] = 0;
    return pos;
}

const char kHex[] = "0123456789ABCDEF";

} // namespace

// ---------------------------------------------------------------- Qt-style interface

std::optional<QString> iniReadString(const QString& fileName, const QString& section, const QString& key) {
    const auto doc = readDoc(fileName);
    if (!doc) return std::nullopt;
    const int line = findKey(*doc, section, key);
    if (line < 0) return std::nullopt;
    const QString text = lineText(*doc, size_t(line));
    const Parsed p = classify(text);
    if (!p.hasValue) return std::nullopt;
    return unquote(p.value(text));
}

QString iniReadString(const QString& fileName, const QString& section, const QString& key,
                      const QString& defaultValue, bool* found) {
    const auto v = iniReadString(fileName, section, key);
    if (found) *found = v.has_value();
    return v ? *v : stripTrailingSpaces(defaultValue);
}

UINT iniReadInt(const QString& fileName, const QString& section, const QString& key, INT defaultValue) {
    const auto v = iniReadString(fileName, section, key);
    if (!v || v->isEmpty()) return UINT(defaultValue);
    return parseProfileInt(*v);
}

QStringList iniSectionNames(const QString& fileName) {
    QStringList out;
    const auto doc = readDoc(fileName);
    if (!doc) return out;
    for (size_t s = 0; s < doc->sections.size(); ++s) {
        const QString name = lineName(*doc, doc->sections[s]);
        // The table holds the first section of each name only.
        const auto self = [&](uint32_t item) { return item == s; };
        if (doc->sectionNames.find(sectionHash(name), self) == int(s)) out << name;
    }
    return out;
}

QStringList iniKeyNames(const QString& fileName, const QString& section) {
    QStringList out;
    const auto doc = readDoc(fileName);
    if (!doc) return out;
    const int s = findSection(*doc, section);
    if (s < 0) return out;
    for (size_t i = doc->sections[size_t(s)] + 1; i < sectionEnd(*doc, size_t(s)); ++i) {
        if (kindOf(doc->lines[i]) != Kind::Key) continue;
        const QString name = lineName(*doc, i);
        // The table holds the first occurrence of each key only.
        const auto self = [&](uint32_t line) { return line == i; };
        if (doc->keyNames.find(keyHash(s, name), self) == int(i)) out << name;
    }
    return out;
}

QStringList iniReadSection(const QString& fileName, const QString& section) {
    QStringList out;
    const auto doc = readDoc(fileName);
    if (!doc) return out;
    const int s = findSection(*doc, section);
    if (s < 0) return out;
    QString text;
    for (size_t i = doc->sections[size_t(s)] + 1; i < sectionEnd(*doc, size_t(s)); ++i) {
        if (kindOf(doc->lines[i]) != Kind::Key) continue;
        decodeLine(*doc, i, text);
        const Parsed p = classify(text);
        out << (p.hasValue ? p.name(text).toString() + QLatin1Char('=') + p.value(text).toString()
                           : p.name(text).toString());
    }
    return out;
}

bool iniWriteSection(const QString& fileName, const QString& section, const QStringList& lines) {
    if (!validSection(section)) return false;
    for (const QString& t : lines) {
        if (t.contains(QLatin1Char('\r')) || t.contains(QLatin1Char('\n'))) return false;
        if (classify(t).kind == Kind::Section) return false;
    }
    return modify(fileName, [&](const IniDoc& d, Edits& edits) {
        const int s = findSection(d, section);
        if (s >= 0) {
            const size_t header = d.sections[size_t(s)];
            edits.replace(header + 1, insertionPoint(d, size_t(s)), lines);
        } else {
            QStringList add{QLatin1Char('[') + section + QLatin1Char(']')};
            add += lines;
            edits.insert(d.lines.size(), add);
        }
        return true;
    });
}

IniWriteHold::IniWriteHold(const QString& fileName) {
    if (fileName.isEmpty()) return;
    std::lock_guard lock(g_mutex);
    const QString path = resolvePath(fileName);
    if (auto h = g_iniHeld.find(path); h != g_iniHeld.end()) {
        ++h->second.count;
        m_path = path;
        return;
    }
    auto fileLock = std::make_unique<FileLock>(lockPathOf(path), storeLockTimeoutMs(), 0644);
    if (!fileLock->locked()) return; // the writes go to the file one by one (and fail as they would)
    ReadStatus status;
    auto doc = loadDoc(path, &status);
    if (status != ReadStatus::Ok && status != ReadStatus::Missing) return;
    IniHeld held;
    held.count = 1;
    held.lock = std::move(fileLock);
    held.doc = std::move(doc);
    g_iniHeld.emplace(path, std::move(held));
    m_path = path;
}

IniWriteHold::~IniWriteHold() { release(); }

bool IniWriteHold::release() {
    if (m_path.isEmpty()) return true;
    std::lock_guard lock(g_mutex);
    const QString path = std::exchange(m_path, QString());
    auto h = g_iniHeld.find(path);
    if (h == g_iniHeld.end()) return false;
    if (--h->second.count > 0) return true;
    IniHeld held = std::move(h->second);
    g_iniHeld.erase(h);
    if (!held.dirty) return true;
    int err = 0;
    if (!writeFileAtomic(path, held.doc->bytes, &err)) {
        qWarning("ini: %s could not be written (%s); it is as it was", qUtf8Printable(path), std::strerror(err));
        cacheDrop(path);
        return false;
    }
    cachePut(path, fileStampOf(path), held.doc);
    return true;
}

bool iniWriteStrings(const QString& fileName, const QList<IniValue>& values) {
    // Grouped by section in the order first named; a key named twice keeps its last value.
    struct Group {
        QString section;
        QStringList keys, values;
    };
    std::vector<Group> groups;
    for (const IniValue& v : values) {
        if (!validSection(v.section) || !validKey(v.key)) return false;
        auto g = std::find_if(groups.begin(), groups.end(), [&](const Group& x) {
            return x.section.compare(v.section, Qt::CaseInsensitive) == 0;
        });
        if (g == groups.end()) g = groups.insert(groups.end(), Group{v.section, {}, {}});
        const QStringView k = trimBlanks(v.key);
        qsizetype i = 0;
        while (i < g->keys.size() && trimBlanks(g->keys[i]).compare(k, Qt::CaseInsensitive) != 0) ++i;
        if (i == g->keys.size()) {
            g->keys << v.key;
            g->values << singleLine(v.value);
        } else {
            g->values[i] = singleLine(v.value);
        }
    }
    return modify(fileName, [&](const IniDoc& d, Edits& edits) {
        bool changed = false;
        std::map<size_t, QStringList> inserts; // one insertion per place keeps the order
        QStringList newSections;               // after the keys added to a last section
        for (const Group& g : groups) {
            const int s = findSection(d, g.section);
            QStringList added;
            for (qsizetype i = 0; i < g.keys.size(); ++i) {
                const QString line = g.keys[i] + QLatin1Char('=') + g.values[i];
                const int at = s < 0 ? -1 : findKeyIn(d, s, g.keys[i]);
                if (at < 0) {
                    added << line;
                    continue;
                }
                const QString text = lineText(d, size_t(at));
                const QString wanted = classify(text).name(text).toString() + QLatin1Char('=') + g.values[i];
                if (text == wanted) continue;
                edits.rewrite(size_t(at), wanted);
                changed = true;
            }
            if (added.isEmpty()) continue;
            if (s < 0) newSections << QLatin1Char('[') + g.section + QLatin1Char(']') << added;
            else inserts[insertionPoint(d, size_t(s))] += added;
            changed = true;
        }
        if (!newSections.isEmpty()) inserts[d.lines.size()] += newSections;
        for (auto& [at, lines] : inserts) edits.insert(at, std::move(lines));
        return changed;
    });
}

bool iniWriteString(const QString& fileName, const QString& section, const QString& key,
                    const QString& value) {
    if (!validSection(section) || !validKey(key)) return false;
    const QString v = singleLine(value);
    return modify(fileName, [&](const IniDoc& d, Edits& edits) {
        const int s = findSection(d, section);
        if (s < 0) {
            edits.insert(d.lines.size(),
                         {QLatin1Char('[') + section + QLatin1Char(']'), key + QLatin1Char('=') + v});
            return true;
        }
        const int line = findKeyIn(d, s, key);
        if (line >= 0) {
            const QString text = lineText(d, size_t(line));
            const QString wanted =
                classify(text).name(text).toString() + QLatin1Char('=') + v; // the key keeps its spelling
            if (text == wanted) return false;                                // already so
            edits.rewrite(size_t(line), wanted);
            return true;
        }
        edits.insert(insertionPoint(d, size_t(s)), {key + QLatin1Char('=') + v});
        return true;
    });
}

bool iniDeleteKey(const QString& fileName, const QString& section, const QString& key) {
    return modify(fileName, [&](const IniDoc& d, Edits& edits) {
        const int s = findSection(d, section);
        if (s < 0) return false;
        const QStringView k = trimBlanks(key);
        for (size_t i = d.sections[size_t(s)] + 1; i < sectionEnd(d, size_t(s)); ++i)
            if (kindOf(d.lines[i]) == Kind::Key && sameFolded(lineName(d, i), k)) edits.erase(i, i + 1);
        return !edits.empty();
    });
}

bool iniDeleteSection(const QString& fileName, const QString& section) {
    return modify(fileName, [&](const IniDoc& d, Edits& edits) {
        const QStringView name = trimBlanks(section);
        for (size_t s = 0; s < d.sections.size(); ++s)
            if (sameFolded(lineName(d, d.sections[s]), name)) edits.erase(d.sections[s], sectionEnd(d, s));
        return !edits.empty();
    });
}

bool iniReadStruct(const QString& fileName, const QString& section, const QString& key, void* data,
                   UINT size) {
    const auto v = iniReadString(fileName, section, key);
    if (!v || !data || qsizetype(size) * 2 + 2 != v->size()) return false;
    auto nibble = [](QChar c) -> int {
        const char16_t u = c.unicode();
        if (u >= u'0' && u <= u'9') return u - u'0';
        if (u >= u'A' && u <= u'F') return u - u'A' + 10;
        if (u >= u'a' && u <= u'f') return u - u'a' + 10;
        return -1;
    };
    std::vector<BYTE> bytes(size_t(size) + 1);
    for (qsizetype i = 0; i < qsizetype(bytes.size()); ++i) {
        const int hi = nibble((*v)[2 * i]), lo = nibble((*v)[2 * i + 1]);
        if (hi < 0 || lo < 0) return false;
        bytes[size_t(i)] = BYTE((hi << 4) | lo);
    }
    BYTE sum = 0;
    for (UINT i = 0; i < size; ++i)
        sum = BYTE(sum + bytes[i]);
    if (sum != bytes[size]) return false;
    std::memcpy(data, bytes.data(), size);
    return true;
}

bool iniWriteStruct(const QString& fileName, const QString& section, const QString& key, const void* data,
                    UINT size) {
    if (!data && size > 0) return false;
    const auto* p = static_cast<const BYTE*>(data);
    QString text;
    text.reserve(qsizetype(size) * 2 + 2);
    BYTE sum = 0;
    for (UINT i = 0; i < size; ++i) {
        text += QLatin1Char(kHex[p[i] >> 4]);
        text += QLatin1Char(kHex[p[i] & 0xF]);
        sum = BYTE(sum + p[i]);
    }
    text += QLatin1Char(kHex[sum >> 4]);
    text += QLatin1Char(kHex[sum & 0xF]);
    return iniWriteString(fileName, section, key, text);
}

// ---------------------------------------------------------------- the Windows functions

DWORD GetPrivateProfileStringW(const char16_t* section, const char16_t* key, const char16_t* defaultValue,
                               char16_t* buffer, DWORD size, const QString& fileName, bool* found) {
    if (found) *found = false;
    if (!section) return copyList(iniSectionNames(fileName), buffer, size);
    if (!key) return copyList(iniKeyNames(fileName, fromZ(section)), buffer, size);
    bool have = false;
    const QString v = iniReadString(fileName, fromZ(section), fromZ(key), fromZ(defaultValue), &have);
    if (found) *found = have;
    return copyValue(v, buffer, size);
}

UINT GetPrivateProfileIntW(const char16_t* section, const char16_t* key, INT defaultValue,
                           const QString& fileName) {
    if (!section || !key) return UINT(defaultValue);
    return iniReadInt(fileName, fromZ(section), fromZ(key), defaultValue);
}

DWORD GetPrivateProfileSectionW(const char16_t* section, char16_t* buffer, DWORD size,
                                const QString& fileName) {
    if (!section) return copyList({}, buffer, size);
    return copyList(iniReadSection(fileName, fromZ(section)), buffer, size);
}

BOOL WritePrivateProfileSectionW(const char16_t* section, const char16_t* data, const QString& fileName) {
    if (!section) return FALSE;
    if (!data) return iniDeleteSection(fileName, fromZ(section)) ? TRUE : FALSE;
    return iniWriteSection(fileName, fromZ(section), fromZZ(data)) ? TRUE : FALSE;
}

BOOL WritePrivateProfileStringW(const char16_t* section, const char16_t* key, const char16_t* value,
                                const QString& fileName) {
    if (!section) return (!key && !value) ? TRUE : FALSE; // the cache flush: writes are already on disk
    if (!key) return iniDeleteSection(fileName, fromZ(section)) ? TRUE : FALSE;
    if (!value) return iniDeleteKey(fileName, fromZ(section), fromZ(key)) ? TRUE : FALSE;
    return iniWriteString(fileName, fromZ(section), fromZ(key), fromZ(value)) ? TRUE : FALSE;
}

BOOL GetPrivateProfileStructW(const char16_t* section, const char16_t* key, void* data, UINT size,
                              const QString& fileName) {
    if (!section || !key) return FALSE;
    return iniReadStruct(fileName, fromZ(section), fromZ(key), data, size) ? TRUE : FALSE;
}

BOOL WritePrivateProfileStructW(const char16_t* section, const char16_t* key, const void* data, UINT size,
                                const QString& fileName) {
    if (!section || !key) return FALSE;
    if (!data) return iniDeleteKey(fileName, fromZ(section), fromZ(key)) ? TRUE : FALSE;
    return iniWriteStruct(fileName, fromZ(section), fromZ(key), data, size) ? TRUE : FALSE;
}

} // namespace plat
