/*
 * Turns a drawing's raw texts into code page 932 bytes. setCodePage resolves a name to a number
 * and, for single-byte pages, fetches a byte table. toSjis then decodes by UTF-8, by that table or
 * through the platform, and hands each character to appendCodePoint, which looks it up in a
 * reverse table or writes an escape. The UTF-8 flag takes precedence over the code page. The view
 * returned may point into the input or into scratch, so both must stay unchanged while it is used.
 */
#include "outside/morrit/text_codec.h"

#include "platform/codepage.h"

#include <iconv.h>

#include <charconv>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace morrit {

namespace {

bool isAscii(std::string_view s) {
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

// Character -> code page 932 bytes (0: none). Only mappings that decode back to the same
// character are kept, so a character is never replaced by a look-alike.
const std::vector<uint16_t>& sjisTable() {
    // Built on the first call, once even with several threads. Entries below 0x80 stay 0 because
    // appendCodePoint writes ASCII without looking here.
    static const std::vector<uint16_t> table = [] {
        std::vector<uint16_t> t(0x10000, 0);
        for (char32_t u = 0x80; u < 0x10000; ++u) {
            if (u >= 0xD800 && u <= 0xDFFF) continue;
            const QChar ch{char16_t(u)};
            const QByteArray b = plat::fromUnicode(QStringView(&ch, 1), plat::CP_SJIS);
            // The loop starts at 0x80, so a lone '?' can only stand for a character that has no
            // encoding.
            if (b.isEmpty() || (b.size() == 1 && b[0] == '?')) continue;
            const QString back = plat::toUnicode(b, plat::CP_SJIS);
            if (back.size() != 1 || back[0].unicode() != u) continue;
            // The lead byte goes into the high half: U+3042 encodes as 82 A0 and is kept as
            // 0x82A0, while half-width katakana stay below 0x100.
            t[u] = b.size() == 1 ? uint16_t(uint8_t(b[0]))
                                 : uint16_t(uint8_t(b[0]) << 8 | uint8_t(b[1]));
        }
        return t;
    }();
    return table;
}

// Also the list of accepted single-byte pages: codePageOfName refuses a number that has no name
// here and is not double-byte.
const char* iconvSingleByteName(int cp) {
    switch (cp) {
    case 874: return "CP874";
    case 1250: return "CP1250";
    case 1251: return "CP1251";
    case 1252: return "CP1252";
    case 1253: return "CP1253";
    case 1254: return "CP1254";
    case 1255: return "CP1255";
    case 1256: return "CP1256";
    case 1257: return "CP1257";
    case 1258: return "CP1258";
    case 437: return "CP437";
    case 850: return "CP850";
    case 852: return "CP852";
    case 855: return "CP855";
    case 857: return "CP857";
    case 860: return "CP860";
    case 861: return "CP861";
    case 863: return "CP863";
    case 864: return "CP864";
    case 865: return "CP865";
    case 866: return "CP866";
    case 869: return "CP869";
    case 10000: return "MACINTOSH";
    default: return nullptr;
    }
}

// Byte -> character of a single-byte code page (U+FFFD where undefined); none when iconv
// does not know it. Tables are built once and kept.
const char32_t* singleByteTable(int cp) {
    // The lock covers both lookup and building. Entries are never removed, so a returned pointer
    // stays good after the lock is released.
    static std::mutex mutex;
    static std::map<int, std::unique_ptr<char32_t[]>> tables;
    const std::lock_guard lock(mutex);
    if (auto it = tables.find(cp); it != tables.end()) return it->second.get();
    const char* name = iconvSingleByteName(cp);
    if (!name) return nullptr;
    // Naming the byte order keeps iconv from putting a byte order mark before the character, and
    // lets the bytes land directly in a char32_t on a little-endian target.
    iconv_t cd = iconv_open("UTF-32LE", name);
    if (cd == iconv_t(-1)) return nullptr;
    auto t = std::make_unique<char32_t[]>(256);
    for (int b = 0; b < 256; ++b) {
        char in = char(b);
        char32_t out = 0;
        char* src = &in;
        size_t inLeft = 1;
        char* dst = reinterpret_cast<char*>(&out);
        size_t outLeft = sizeof out;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        if (iconv(cd, &src, &inLeft, &dst, &outLeft) == size_t(-1) || outLeft != 0) out = 0xFFFD;
        t[size_t(b)] = b < 0x80 ? char32_t(b) : out;
    }
    iconv_close(cd);
    const char32_t* p = t.get();
    tables.emplace(cp, std::move(t));
    return p;
}

// Pages where a character may take two bytes; a 256-entry table cannot decode them, so they go
// through the platform's decoder.
bool isDoubleByte(int cp) {
    return cp == 932 || cp == 936 || cp == 949 || cp == 950;
}

} // namespace

// Blanks are dropped and case is ignored, so "dos 850" becomes "DOS850" and gives 850.
int codePageOfName(std::string_view name) {
    std::string n;
    for (char c : name) {
        if (c == ' ' || c == '\t') continue;
        n += (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
    }
    int cp = 0;
    // The digits must fill the whole rest of the name: "ANSI_1252X" and a bare "DOS" both give 0.
    auto number = [&](std::string_view digits) {
        int v = 0;
        const auto r = std::from_chars(digits.data(), digits.data() + digits.size(), v);
        return (r.ec == std::errc() && r.ptr == digits.data() + digits.size()) ? v : 0;
    };
    if (n.rfind("ANSI_", 0) == 0) cp = number(std::string_view(n).substr(5));
    else if (n.rfind("DOS", 0) == 0) cp = number(std::string_view(n).substr(3));
    else if (n == "ASCII") cp = 1252; // plain ASCII; stray high bytes read as Windows Latin 1
    else if (n == "MAC-ROMAN") cp = 10000;
    else if (n == "BIG5") cp = 950;
    else if (n == "GB2312") cp = 936;
    else if (n == "KSC5601") cp = 949;
    if (isDoubleByte(cp) || iconvSingleByteName(cp)) return cp;
    return 0;
}

// Members are written only after the checks have passed, which is what leaves the codec as it was
// on failure.
bool TextCodec::setCodePage(std::string_view name) {
    const int cp = codePageOfName(name);
    if (cp == 0) return false;
    if (!isDoubleByte(cp)) {
        const char32_t* t = singleByteTable(cp);
        if (!t) return false;
        m_single = t;
    } else {
        if (cp != 932 && !plat::isCodePageAvailable(cp)) return false;
        // toSjis tries m_single first, so a table left from an earlier page would be used in place
        // of the platform's decoder.
        m_single = nullptr;
    }
    m_codePage = cp;
    return true;
}

void TextCodec::appendCodePoint(char32_t c, std::string& out) const {
    if (c < 0x80) {
        out += char(c);
        return;
    }
    if (c < 0x10000) {
        const uint16_t code = sjisTable()[c];
        if (code > 0xFF) {
            out += char(code >> 8);
            out += char(code & 0xFF);
            return;
        }
        if (code != 0) {
            out += char(code);
            return;
        }
    }
    // Writes one 16-bit unit as four hex digits, highest first: 0xE9 becomes "\U+00E9".
    auto escape = [&out](unsigned v) {
        char buf[8];
        static const char hex[] = "0123456789ABCDEF";
        out += "\\U+";
        for (int i = 3; i >= 0; --i) buf[3 - i] = hex[(v >> (i * 4)) & 0xF];
        out.append(buf, 4);
    };
    // Four digits cannot hold these, so they are written as a surrogate pair: U+1F600 gives
    // "\U+D83D\U+DE00".
    if (c >= 0x10000 && c <= 0x10FFFF) {
        const char32_t v = c - 0x10000;
        escape(unsigned(0xD800 + (v >> 10)));
        escape(unsigned(0xDC00 + (v & 0x3FF)));
    } else {
        escape(c > 0x10FFFF ? 0xFFFDu : unsigned(c));
    }
}

std::string_view TextCodec::toSjis(std::string_view raw, std::string& scratch) const {
    if (isAscii(raw)) return raw;
    // Bytes already in the target page are passed on undecoded, so even malformed ones come
    // through unchanged.
    if (!m_utf8 && m_codePage == 932) return raw;
    scratch.clear();
    scratch.reserve(raw.size() * 2);
    if (m_utf8) {
        const auto* p = reinterpret_cast<const unsigned char*>(raw.data());
        const size_t n = raw.size();
        for (size_t i = 0; i < n;) {
            const unsigned char b = p[i];
            char32_t c = 0xFFFD;
            size_t len = 1;
            if (b < 0x80) {
                c = b;
            } else if (b >= 0xC2 && b <= 0xF4) {
                // The lead byte gives the length: E3 81 82 needs 3 bytes and builds 0x3, 0xC1,
                // then 0x3042. A malformed or cut sequence keeps U+FFFD and length 1, so decoding
                // resumes at the very next byte.
                const size_t need = b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
                if (i + need <= n) {
                    char32_t v = b & (need == 2 ? 0x1F : need == 3 ? 0x0F : 0x07);
                    bool ok = true;
                    for (size_t k = 1; k < need; ++k) {
                        if ((p[i + k] & 0xC0) != 0x80) {
                            ok = false;
                            break;
                        }
                        v = v << 6 | (p[i + k] & 0x3F);
                    }
                    // Refuses values written with more bytes than needed: E0 80 AF would yield
                    // 0x2F, below the 0x800 a three-byte form must reach.
                    const char32_t min = need == 2 ? 0x80 : need == 3 ? 0x800 : 0x10000;
                    if (ok && v >= min && v <= 0x10FFFF && !(v >= 0xD800 && v <= 0xDFFF)) {
                        c = v;
                        len = need;
                    }
                }
            }
            appendCodePoint(c, scratch);
            i += len;
        }
        return scratch;
    }
    if (m_single) {
        // The cast matters where char is signed: a high byte would otherwise be a negative index.
        for (char ch : raw) appendCodePoint(m_single[static_cast<unsigned char>(ch)], scratch);
        return scratch;
    }
    // Decoded as a whole, since splitting the text could part a lead byte from its trail byte.
    const QString u = plat::toUnicode(QByteArrayView(raw.data(), qsizetype(raw.size())), m_codePage);
    for (qsizetype i = 0; i < u.size(); ++i) {
        char32_t c = u[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < u.size() && u[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(char16_t(c), u[i + 1].unicode());
            ++i;
        }
        appendCodePoint(c, scratch);
    }
    return scratch;
}

} // namespace morrit
