#include "platform/ini.h"

#include "platform/codepage.h"
#include "platform/file_stamp.h"
#include "platform/paths.h"

#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QStringDecoder>

#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace plat {
namespace {

enum class Encoding { Utf16LE, Utf16BE, Utf8, Cp932 };

enum class Kind { Blank, Comment, Section, Key };

// One line of the file: its text, and its bytes as on disk so untouched lines are written back unchanged.
struct Line {
    QString text;
    QString eol;
    QByteArray raw; // encoded text followed by the encoded line end
    Kind kind = Kind::Blank;
    QString name;  // section or key name, trimmed
    QString value; // key value, trimmed
    bool hasValue = false;
};

struct Section {
    QString name;
    int header = 0;           // line of "[name]"
    int end = 0;              // first line after the body
    QHash<QString, int> keys; // folded key name -> line of its first occurrence
    QStringList keyOrder;     // first spelling of each key, in file order
};

// A parsed ini file.
struct IniDoc {
    Encoding enc = Encoding::Utf16LE;
    QByteArray bom;
    std::vector<Line> lines;
    QByteArray tail; // a stray odd byte at the end of a UTF-16 file
    QString eol = QStringLiteral("\r\n");
    std::vector<Section> sections;    // every header, duplicates included
    QHash<QString, int> firstSection; // folded name -> index in sections
};

bool isBlank(QChar c) {
    const char16_t u = c.unicode();
    return u == u' ' || u == u'\t' || u == u'\v' || u == u'\f' || u == u'\r' || u == u'\n';
}

QString trimBlanks(QStringView s) {
    qsizetype b = 0, e = s.size();
    while (b < e && isBlank(s[b]))
        ++b;
    while (e > b && isBlank(s[e - 1]))
        --e;
    return s.mid(b, e - b).toString();
}

QString fold(const QString& s) {
    return s.toCaseFolded();
}

void classify(Line& l) {
    l.kind = Kind::Blank;
    l.name.clear();
    l.value.clear();
    l.hasValue = false;
    const QString& t = l.text;
    qsizetype i = 0;
    while (i < t.size() && isBlank(t[i]))
        ++i;
    if (i == t.size()) return;
    if (t[i] == QLatin1Char(';')) {
        l.kind = Kind::Comment;
        return;
    }
    if (t[i] == QLatin1Char('[')) {
        const qsizetype close = t.indexOf(QLatin1Char(']'), i + 1);
        if (close >= 0) {
            l.kind = Kind::Section;
            l.name = trimBlanks(QStringView(t).mid(i + 1, close - i - 1));
            return;
        }
        // Without a closing bracket the line is read as a key, as Windows does.
    }
    l.kind = Kind::Key;
    const qsizetype eq = t.indexOf(QLatin1Char('='), i);
    if (eq < 0) {
        l.name = trimBlanks(QStringView(t).mid(i));
        return;
    }
    l.name = trimBlanks(QStringView(t).mid(i, eq - i));
    l.value = trimBlanks(QStringView(t).mid(eq + 1));
    l.hasValue = true;
}

void reindex(IniDoc& d) {
    d.sections.clear();
    d.firstSection.clear();
    Section* cur = nullptr;
    for (int i = 0; i < int(d.lines.size()); ++i) {
        const Line& l = d.lines[size_t(i)];
        if (l.kind == Kind::Section) {
            if (cur) cur->end = i;
            Section s;
            s.name = l.name;
            s.header = i;
            d.sections.push_back(std::move(s));
            cur = &d.sections.back();
        } else if (l.kind == Kind::Key && cur) {
            const QString k = fold(l.name);
            if (!cur->keys.contains(k)) {
                cur->keys.insert(k, i);
                cur->keyOrder << l.name;
            }
        }
    }
    if (cur) cur->end = int(d.lines.size());
    // The first of duplicate sections wins.
    d.firstSection.clear();
    for (int s = int(d.sections.size()) - 1; s >= 0; --s)
        d.firstSection.insert(fold(d.sections[size_t(s)].name), s);
}

QByteArray encode(const IniDoc& d, const QString& text) {
    switch (d.enc) {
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

QString decode(Encoding enc, const char* p, qsizetype n) {
    switch (enc) {
    case Encoding::Utf16LE:
    case Encoding::Utf16BE: {
        QString out(n / 2, Qt::Uninitialized);
        char16_t* o = reinterpret_cast<char16_t*>(out.data());
        for (qsizetype i = 0; i < n / 2; ++i) {
            const auto a = uint8_t(p[2 * i]), b = uint8_t(p[2 * i + 1]);
            o[i] = enc == Encoding::Utf16LE ? char16_t(a | (b << 8)) : char16_t((a << 8) | b);
        }
        return out;
    }
    case Encoding::Utf8: {
        // A line may start with U+FEFF: it is text here (QString::fromUtf8 would drop it).
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                      QStringDecoder::Flag::ConvertInitialBom);
        return utf8(QByteArrayView(p, n));
    }
    case Encoding::Cp932:
        return toUnicode(QByteArrayView(p, n), CP_SJIS);
    }
    return {};
}

// Splits the bytes into lines at CR LF, LF or CR (CR and LF never occur inside a
// code page 932 character, and in UTF-16 they are compared as whole code units).
void parse(IniDoc& d, const QByteArray& bytes) {
    qsizetype pos = 0;
    if (bytes.startsWith("\xFF\xFE")) {
        d.enc = Encoding::Utf16LE;
        pos = 2;
    } else if (bytes.startsWith("\xFE\xFF")) {
        d.enc = Encoding::Utf16BE;
        pos = 2;
    } else if (bytes.startsWith("\xEF\xBB\xBF")) {
        d.enc = Encoding::Utf8;
        pos = 3;
    } else if (bytes.isEmpty()) {
        d.enc = Encoding::Utf16LE; // an empty file takes the default form
    } else {
        d.enc = Encoding::Cp932;
    }
    d.bom = bytes.left(pos);
    if (bytes.isEmpty()) d.bom = QByteArray("\xFF\xFE", 2);
    const bool wide = d.enc == Encoding::Utf16LE || d.enc == Encoding::Utf16BE;
    const qsizetype unit = wide ? 2 : 1;
    qsizetype usable = bytes.size();
    if (wide && (usable - pos) % 2) {
        d.tail = bytes.right(1);
        --usable;
    }
    auto unitAt = [&](qsizetype i) -> char16_t {
        if (!wide) return char16_t(uint8_t(bytes[i]));
        const auto a = uint8_t(bytes[i]), b = uint8_t(bytes[i + 1]);
        return d.enc == Encoding::Utf16LE ? char16_t(a | (b << 8)) : char16_t((a << 8) | b);
    };
    bool eolSeen = false;
    while (pos < usable) {
        qsizetype e = pos;
        while (e < usable && unitAt(e) != u'\n' && unitAt(e) != u'\r')
            e += unit;
        Line l;
        l.text = decode(d.enc, bytes.constData() + pos, e - pos);
        qsizetype next = e;
        if (e < usable) {
            if (unitAt(e) == u'\r' && e + unit < usable && unitAt(e + unit) == u'\n') {
                l.eol = QStringLiteral("\r\n");
                next = e + 2 * unit;
            } else {
                l.eol = unitAt(e) == u'\n' ? QStringLiteral("\n") : QStringLiteral("\r");
                next = e + unit;
            }
            if (!eolSeen) {
                d.eol = l.eol;
                eolSeen = true;
            }
        }
        l.raw = bytes.mid(pos, next - pos);
        classify(l);
        d.lines.push_back(std::move(l));
        pos = next;
    }
    reindex(d);
}

QByteArray serialize(const IniDoc& d) {
    QByteArray out = d.bom;
    for (const Line& l : d.lines)
        out += l.raw;
    out += d.tail;
    return out;
}

// The text as it will read back from the file (code page 932 loses what it cannot hold).
QString asStored(const IniDoc& d, const QString& text) {
    if (d.enc != Encoding::Cp932) return text;
    const QByteArray bytes = encode(d, text);
    return decode(d.enc, bytes.constData(), bytes.size());
}

Line makeLine(const IniDoc& d, const QString& text) {
    Line l;
    l.text = asStored(d, text);
    l.eol = d.eol;
    l.raw = encode(d, text + d.eol);
    classify(l);
    return l;
}

// Inserts lines, giving the line before them a line end when it had none.
void insertLines(IniDoc& d, int at, const QStringList& texts) {
    if (texts.isEmpty()) return;
    if (at > 0 && d.lines[size_t(at - 1)].eol.isEmpty()) {
        Line& prev = d.lines[size_t(at - 1)];
        prev.eol = d.eol;
        prev.raw += encode(d, d.eol);
    }
    std::vector<Line> fresh;
    for (const QString& t : texts)
        fresh.push_back(makeLine(d, t));
    d.lines.insert(d.lines.begin() + at, std::make_move_iterator(fresh.begin()),
                   std::make_move_iterator(fresh.end()));
}

void replaceLine(IniDoc& d, int at, const QString& text) {
    Line& l = d.lines[size_t(at)];
    l.text = asStored(d, text);
    l.raw = encode(d, text + l.eol);
    classify(l);
}

void eraseLines(IniDoc& d, int from, int to) {
    d.lines.erase(d.lines.begin() + from, d.lines.begin() + to);
}

const Section* findSection(const IniDoc& d, const QString& name) {
    const auto it = d.firstSection.constFind(fold(trimBlanks(name)));
    return it == d.firstSection.cend() ? nullptr : &d.sections[size_t(*it)];
}

const Line* findKey(const IniDoc& d, const QString& section, const QString& key) {
    const Section* s = findSection(d, section);
    if (!s) return nullptr;
    const auto it = s->keys.constFind(fold(trimBlanks(key)));
    return it == s->keys.cend() ? nullptr : &d.lines[size_t(*it)];
}

// The line after which a new key of the section goes: after its last non-blank line.
int insertionPoint(const IniDoc& d, const Section& s) {
    int at = s.header + 1;
    for (int i = s.header + 1; i < s.end; ++i)
        if (d.lines[size_t(i)].kind != Kind::Blank) at = i + 1;
    return at;
}

QString unquote(const QString& v) {
    if (v.size() >= 2) {
        const QChar q = v.front();
        if ((q == QLatin1Char('"') || q == QLatin1Char('\'')) && v.back() == q) return v.mid(1, v.size() - 2);
    }
    return v;
}

// Names that would change the file's structure when written are refused.
bool validSection(const QString& s) {
    return !s.contains(QLatin1Char(']')) && !s.contains(QLatin1Char('\r')) && !s.contains(QLatin1Char('\n'));
}
bool validKey(const QString& k) {
    if (k.contains(QLatin1Char('=')) || k.contains(QLatin1Char('\r')) || k.contains(QLatin1Char('\n')))
        return false;
    const QString t = trimBlanks(k);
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
constexpr int kCacheLimit = 64;
constexpr qint64 kMaxFileSize = 256 * 1024 * 1024;

QString resolvePath(const QString& fileName) {
    return QFileInfo(resolveCaseInsensitive(fileName)).absoluteFilePath();
}

// The parsed file, or null when it is absent or unreadable (*unreadable set for the latter).
std::shared_ptr<const IniDoc> loadDoc(const QString& path, bool* unreadable = nullptr) {
    if (unreadable) *unreadable = false;
    const FileStamp stamp = fileStampOf(path);
    if (!stamp.exists) {
        g_cache.remove(path);
        return nullptr;
    }
    const auto it = g_cache.constFind(path);
    if (it != g_cache.cend() && it->stamp == stamp) return it->doc;
    QFile f(path);
    if (stamp.size > kMaxFileSize || !f.open(QIODevice::ReadOnly)) {
        if (unreadable) *unreadable = true;
        return nullptr;
    }
    const QByteArray bytes = f.readAll();
    auto doc = std::make_shared<IniDoc>();
    parse(*doc, bytes);
    if (g_cache.size() >= kCacheLimit) g_cache.clear();
    g_cache.insert(path, CacheEntry{stamp, doc});
    return doc;
}

// Runs an edit on a copy of the file's contents and writes it back atomically when it changed anything.
template <typename Edit> bool modify(const QString& fileName, Edit edit) {
    if (fileName.isEmpty()) return false;
    std::lock_guard lock(g_mutex);
    const QString path = resolvePath(fileName);
    bool unreadable = false;
    const auto current = loadDoc(path, &unreadable);
    if (unreadable) return false;
    auto doc = current ? std::make_shared<IniDoc>(*current) : std::make_shared<IniDoc>();
    if (!current) doc->bom = QByteArray("\xFF\xFE", 2);
    if (!edit(*doc)) return true; // nothing to change
    reindex(*doc);
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly)) return false;
    const QByteArray bytes = serialize(*doc);
    if (out.write(bytes) != bytes.size() || !out.commit()) return false;
    if (g_cache.size() >= kCacheLimit) g_cache.clear();
    g_cache.insert(path, CacheEntry{fileStampOf(path), doc});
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
    const Line* l = findKey(*doc, section, key);
    if (!l || !l->hasValue) return std::nullopt;
    return unquote(l->value);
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
    for (size_t i = 0; i < doc->sections.size(); ++i) {
        const Section& s = doc->sections[i];
        if (doc->firstSection.value(fold(s.name)) == int(i)) out << s.name;
    }
    return out;
}

QStringList iniKeyNames(const QString& fileName, const QString& section) {
    const auto doc = readDoc(fileName);
    if (!doc) return {};
    const Section* s = findSection(*doc, section);
    return s ? s->keyOrder : QStringList();
}

QStringList iniReadSection(const QString& fileName, const QString& section) {
    QStringList out;
    const auto doc = readDoc(fileName);
    if (!doc) return out;
    const Section* s = findSection(*doc, section);
    if (!s) return out;
    for (int i = s->header + 1; i < s->end; ++i) {
        const Line& l = doc->lines[size_t(i)];
        if (l.kind == Kind::Key) out << (l.hasValue ? l.name + QLatin1Char('=') + l.value : l.name);
    }
    return out;
}

bool iniWriteSection(const QString& fileName, const QString& section, const QStringList& lines) {
    if (!validSection(section)) return false;
    for (const QString& t : lines) {
        if (t.contains(QLatin1Char('\r')) || t.contains(QLatin1Char('\n'))) return false;
        Line probe;
        probe.text = t;
        classify(probe);
        if (probe.kind == Kind::Section) return false;
    }
    return modify(fileName, [&](IniDoc& d) {
        if (const Section* s = findSection(d, section)) {
            const int header = s->header;
            eraseLines(d, header + 1, insertionPoint(d, *s));
            insertLines(d, header + 1, lines);
        } else {
            QStringList add{QLatin1Char('[') + section + QLatin1Char(']')};
            add += lines;
            insertLines(d, int(d.lines.size()), add);
        }
        return true;
    });
}

bool iniWriteString(const QString& fileName, const QString& section, const QString& key,
                    const QString& value) {
    if (!validSection(section) || !validKey(key)) return false;
    const QString v = singleLine(value);
    return modify(fileName, [&](IniDoc& d) {
        const Section* s = findSection(d, section);
        if (!s) {
            insertLines(d, int(d.lines.size()),
                        {QLatin1Char('[') + section + QLatin1Char(']'), key + QLatin1Char('=') + v});
            return true;
        }
        const auto it = s->keys.constFind(fold(trimBlanks(key)));
        if (it != s->keys.cend()) {
            const Line& l = d.lines[size_t(*it)];
            if (l.text == l.name + QLatin1Char('=') + v) return false; // already so
            replaceLine(d, *it, l.name + QLatin1Char('=') + v);        // the key keeps its spelling
            return true;
        }
        insertLines(d, insertionPoint(d, *s), {key + QLatin1Char('=') + v});
        return true;
    });
}

bool iniDeleteKey(const QString& fileName, const QString& section, const QString& key) {
    return modify(fileName, [&](IniDoc& d) {
        const Section* s = findSection(d, section);
        if (!s) return false;
        const QString k = fold(trimBlanks(key));
        bool changed = false;
        for (int i = s->end - 1; i > s->header; --i) {
            const Line& l = d.lines[size_t(i)];
            if (l.kind == Kind::Key && fold(l.name) == k) {
                eraseLines(d, i, i + 1);
                changed = true;
            }
        }
        return changed;
    });
}

bool iniDeleteSection(const QString& fileName, const QString& section) {
    return modify(fileName, [&](IniDoc& d) {
        const QString name = fold(trimBlanks(section));
        bool changed = false;
        for (int s = int(d.sections.size()) - 1; s >= 0; --s) {
            const Section& sec = d.sections[size_t(s)];
            if (fold(sec.name) == name) {
                eraseLines(d, sec.header, sec.end);
                changed = true;
            }
        }
        return changed;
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
