/*
 * Reads and writes the exchange structure of ISO 10303-21 and holds the text and number helpers it
 * needs. For reading, the Lexer keeps a window over the input and cuts tokens from it, while the
 * Reader checks their order: opening keyword, header section, one or more data sections, closing
 * keyword. Header entities, comments between instances and whole instances go to the Handler, and
 * a false from it ends the read. Token texts are views into the window, which a refill may move,
 * so what must outlast the next token is copied or kept as an offset. For writing, headerText
 * builds the header section from strings that appendString escapes.
 */
#include "outside/sxf/part21.h"

#include "outside/sxf/sxf_records.h"
#include "platform/codepage.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <iterator>

namespace sxf::p21 {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
// User-defined keywords of Part 21 begin with "!", so it may start a key.
bool isKeyStart(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '!';
}
// The hyphen is what lets "ISO-10303-21" and "END-ISO-10303-21" come out of the lexer as one
// keyword.
bool isKeyChar(char c) {
    return isKeyStart(c) || isDigit(c) || c == '-';
}

// Anything that is no hex digit gives -1, so callers test for a negative result before combining
// digits.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Length of a decimal number at the start of text ([+-]digits[.digits][E[+-]digits]); 0 when
// there is none. *real tells whether it had a point or an exponent.
size_t numberLength(std::string_view t, bool* real) {
    size_t i = 0;
    *real = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    size_t digits = 0;
    while (i < t.size() && isDigit(t[i]))
        ++i, ++digits;
    if (i < t.size() && t[i] == '.') {
        *real = true;
        ++i;
        while (i < t.size() && isDigit(t[i]))
            ++i, ++digits;
    }
    // Digits on both sides of the point are counted together: "5." and ".5" are numbers, while "."
    // and "+" are not.
    if (digits == 0) return 0;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        size_t j = i + 1;
        if (j < t.size() && (t[j] == '+' || t[j] == '-')) ++j;
        size_t expDigits = 0;
        while (j < t.size() && isDigit(t[j]))
            ++j, ++expDigits;
        // An exponent without digits spoils the whole number instead of ending it early: "1E"
        // gives 0, not the length of "1".
        if (expDigits == 0) return 0;
        *real = true;
        i = j;
    }
    return i;
}

} // namespace

// from_chars takes a minus sign but no plus, so one plus is dropped first. *value is written on
// success alone.
bool parseInt(std::string_view text, int* value) {
    if (!text.empty() && text[0] == '+') text.remove_prefix(1);
    if (text.empty() || text[0] == '+') return false;
    int v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // Stopping before the end rejects trailing characters such as "12a"; a number too large for
    // int arrives as an error in ec.
    if (ec != std::errc() || end != text.data() + text.size()) return false;
    *value = v;
    return true;
}

bool parseReal(std::string_view text, double* value) {
    bool real = false;
    // numberLength sets the grammar here, which keeps out words such as "inf" and "nan" that
    // from_chars would accept.
    if (text.empty() || numberLength(text, &real) != text.size()) return false;
    if (text[0] == '+') text.remove_prefix(1);
    double v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (end != text.data() + text.size()) return false;
    // from_chars reports overflow and underflow with the same error and leaves v alone, so the
    // sign of the exponent tells them apart: "1E-400" becomes 0, "1E400" is refused.
    if (ec == std::errc::result_out_of_range) {
        // Underflow reads as zero; overflow is not a real.
        if (text.find_first_of("eE") == std::string_view::npos) return false;
        const size_t e = text.find_first_of("eE");
        // Reading text[e + 1] stays in range because numberLength has already demanded a digit
        // after the exponent letter.
        if (text[e + 1] != '-') return false;
        v = text[0] == '-' ? -0.0 : 0.0;
    } else if (ec != std::errc()) {
        return false;
    }
    if (!std::isfinite(v)) return false;
    *value = v;
    return true;
}

void appendInt(std::string& out, int value) {
    // The longest 32-bit value, "-2147483648", takes 11 characters, so the conversion always fits.
    char buf[16];
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, r.ptr);
}

// Writes the shortest digits that read back as the same double and makes sure there is a point, so
// that the lexer sees a real and not an integer: 5 becomes "5.0", 1e20 becomes "1.0e+20".
void appendReal(std::string& out, double value) {
    char buf[400];
    const double a = std::fabs(value);
    std::to_chars_result r;
    // Fixed notation is kept to a middle range so that very large or small values do not turn into
    // long rows of zeros; 1e16 is the first power of ten written with an exponent.
    if (a == 0 || (a >= 1e-5 && a < 1e16))
        r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    else
        r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    std::string_view t(buf, size_t(r.ptr - buf));
    const size_t e = t.find('e');
    if (t.find('.') != std::string_view::npos) {
        out.append(t);
    } else if (e == std::string_view::npos) {
        out.append(t);
        out.append(".0");
    } else {
        // The ".0" has to go between the digits and the exponent: "1e+20" is split at the "e".
        out.append(t.substr(0, e));
        out.append(".0");
        out.append(t.substr(e));
    }
}

// First bytes of the two-byte characters of code page 932. The gap from 0xA0 to 0xDF holds the
// single-byte half-width katakana, which must not swallow the byte after them.
bool isLeadByte(unsigned char b) {
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// Longest prefix of at most max bytes that does not split a two-byte character. With the bytes 41
// 82 A0 and max 2 the result is 1, since the pair 82 A0 would end at 3. A lead byte at the very
// end counts as one byte.
size_t cutLength(const char* bytes, size_t length, size_t max) {
    size_t i = 0;
    while (i < length) {
        const size_t n = isLeadByte((unsigned char)bytes[i]) && i + 1 < length ? 2 : 1;
        if (i + n > max) break;
        i += n;
    }
    return i;
}

std::string_view fieldText(const char* field, size_t size) {
    // strnlen stops at the field's size, so a field filled to its last byte without a terminator
    // is still read within bounds. The result is a view and lives no longer than the field.
    const size_t n = strnlen(field, size);
    return std::string_view(field, cutLength(field, n));
}

// size must be at least 1, because size - 1 leaves room for the terminator and would wrap at 0.
// The text must not lie inside the field, which is cleared before the copy.
void copyToField(std::string_view text, char* field, size_t size) {
    const size_t n = cutLength(text.data(), text.size(), std::min(kMaxTextBytes, size - 1));
    std::memset(field, 0, size);
    std::memcpy(field, text.data(), n);
}

namespace {

const char kHex[] = "0123456789ABCDEF";

// Writes a fixed number of digits, highest first, so leading zeros stay: 0x41 with 4 digits gives
// "0041".
void appendHex(std::string& out, uint32_t v, int digits) {
    for (int k = digits - 1; k >= 0; --k)
        out.push_back(kHex[(v >> (4 * k)) & 15]);
}

// Second bytes of a pair. The range includes 0x5C, the backslash, but not 0x27, the quote; code
// that looks for backslashes in raw text therefore has to step over whole pairs.
bool isTrailByte(unsigned char b) {
    return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC);
}

// The code units of a run of digits hex digits each up to "\X0\" from i; false when malformed.
bool hexRun(std::string_view raw, size_t& i, int digits, std::u32string* units) {
    for (;;) {
        // The length check below keeps i from passing the end of raw, so substr cannot throw. A
        // run that ends without "\X0\" fails at that check.
        if (raw.substr(i, 4) == "\\X0\\") {
            i += 4;
            return true;
        }
        if (i + size_t(digits) > raw.size()) return false;
        uint32_t v = 0;
        for (int k = 0; k < digits; ++k) {
            const int h = hexValue(raw[i + size_t(k)]);
            if (h < 0) return false;
            v = v * 16 + uint32_t(h);
        }
        // Four digits cannot exceed this limit; it matters for the eight-digit form, where larger
        // values are no Unicode code points.
        if (v > 0x10FFFF) return false;
        units->push_back(v);
        i += size_t(digits);
    }
}

} // namespace

// Takes code page 932 bytes and appends a quoted string made of ASCII alone. Neighbouring
// characters outside ASCII share one "\X2\" run: the bytes 82 A0 come out as '\X2\3042\X0\'.
void appendString(std::string& out, std::string_view bytes) {
    out.push_back('\'');
    bool inRun = false;
    auto endRun = [&] {
        if (inRun) out.append("\\X0\\");
        inRun = false;
    };
    for (size_t i = 0; i < bytes.size();) {
        const unsigned char b = (unsigned char)bytes[i];
        if (b >= 0x20 && b < 0x7F) {
            // The run must be closed first, since hexRun would take a plain character inside it
            // for a hex digit or fail on it.
            endRun();
            if (b == '\'')
                out.append("''");
            else if (b == '\\')
                out.append("\\\\");
            else
                out.push_back(char(b));
            ++i;
            continue;
        }
        // Control bytes and 0x7F get here too, as single bytes. A lead byte without a valid trail
        // byte is also taken alone, so the byte after it is judged for itself.
        const size_t n = isLeadByte(b) && i + 1 < bytes.size() && isTrailByte((unsigned char)bytes[i + 1]) ? 2 : 1;
        const QByteArrayView ch(bytes.data() + i, qsizetype(n));
        const QString u = plat::toUnicode(ch);
        // The trip to Unicode and back must give the same bytes. Characters whose Unicode form
        // maps back to another byte pair go to the "\X\" branch as well, from which decodeString
        // restores the exact bytes.
        if (!u.isEmpty() && plat::fromUnicode(u) == ch) {
            if (!inRun) out.append("\\X2\\");
            inRun = true;
            for (const QChar q : u)
                appendHex(out, q.unicode(), 4);
        } else {
            // Bytes that are no character of the code page stand as they are.
            endRun();
            for (size_t k = 0; k < n; ++k) {
                out.append("\\X\\");
                appendHex(out, (unsigned char)bytes[i + k], 2);
            }
        }
        i += n;
    }
    endRun();
    out.push_back('\'');
}

// Expects the text between the quotes with its escapes still in place, as the lexer delivers it,
// and yields code page 932 bytes. After a false, *out may hold the part decoded so far.
bool decodeString(std::string_view raw, std::string* out) {
    out->clear();
    for (size_t i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (c == '\'' && i + 1 < raw.size() && raw[i + 1] == '\'') {
            out->push_back('\'');
            ++i;
        } else if (c == '\\' && raw.substr(i, 2) == "\\\\") {
            out->push_back('\\');
            ++i;
        } else if (c == '\\' && (raw.substr(i, 4) == "\\X2\\" || raw.substr(i, 4) == "\\X4\\")) {
            // "\X2\" carries UTF-16 units of four digits, "\X4\" code points of eight.
            const int digits = raw[i + 2] == '2' ? 4 : 8;
            size_t j = i + 4;
            std::u32string units;
            if (!hexRun(raw, j, digits, &units)) return false;
            QString text;
            if (digits == 4) {
                for (char32_t u : units)
                    text.append(QChar(char16_t(u)));
            } else {
                text = QString::fromUcs4(units.data(), qsizetype(units.size()));
            }
            const QByteArray coded = plat::fromUnicode(text);
            out->append(coded.constData(), size_t(coded.size()));
            // j is just past the closing "\X0\"; one less makes up for the ++i of the loop.
            i = j - 1;
        } else if (c == '\\' && raw.substr(i, 3) == "\\X\\") {
            // Both hex digits, at i + 3 and i + 4, must be there before they are read.
            if (i + 4 >= raw.size()) return false;
            const int h = hexValue(raw[i + 3]), l = hexValue(raw[i + 4]);
            if (h < 0 || l < 0) return false;
            out->push_back(char(h * 16 + l));
            i += 4;
        } else if (c == '\\' && raw.substr(i, 3) == "\\S\\") {
            if (i + 3 >= raw.size()) return false;
            // "\S\" sets the top bit of the character that follows: "\S\D" turns 0x44 into the
            // byte 0xC4.
            out->push_back(char((unsigned char)raw[i + 3] | 0x80));
            i += 3;
        } else {
            // A backslash that begins none of the forms above is kept as an ordinary character.
            out->push_back(c);
        }
    }
    return true;
}

// Starts just after the opening \' and returns the position just after the closing one. npos means
// the data ended first, which the lexer treats as a cut or an error depending on whether more
// input can come.
size_t skipFeatureString(std::string_view data, size_t pos) {
    while (pos < data.size()) {
        const unsigned char b = (unsigned char)data[pos];
        if (b == '\\') {
            if (pos + 1 >= data.size()) return std::string_view::npos;
            if (data[pos + 1] == '\'') return pos + 2;
            // A doubled backslash is skipped whole, so that its second half followed by a quote is
            // not taken for the end of the string.
            pos += data[pos + 1] == '\\' ? 2 : 1;
        } else {
            // Stepping over pairs keeps a trail byte of 0x5C, as in 83 5C, from being read as an
            // escape.
            pos += isLeadByte(b) && pos + 1 < data.size() ? 2 : 1;
        }
    }
    return std::string_view::npos;
}

// Cuts the token at m_pos, which next has placed on a byte that is not blank; at least one byte
// must be in the window. If the window ends before the token is decided, *more is set and next
// scans it again from its start with more bytes.
Token Lexer::scan(bool* more) {
    // d is the window; i and p index it; offsets handed out add m_base.
    const std::string_view d = m_view;
    const size_t i = m_pos - m_base;
    Token t;
    t.offset = m_pos;
    const std::string_view rest = d.substr(i);
    const char c = rest[0];
    // The window ends inside the token: more bytes decide it.
    auto cut = [&] {
        *more = true;
        return t;
    };
    auto single = [&](Tok kind) {
        t.kind = kind;
        t.text = rest.substr(0, 1);
        ++m_pos;
        return t;
    };
    // m_pos is not moved, so a bad token would be delivered again by another call.
    auto bad = [&](int code) {
        t.kind = Tok::Bad;
        t.error = code;
        return t;
    };
    // A run of chars that ok accepts from j: its end; cut when it reaches the window's end.
    auto runEnd = [&](size_t j, auto ok) {
        while (j < d.size() && ok(d[j]))
            ++j;
        return j;
    };
    // A slash on the window's last byte may still turn out to open a comment.
    if (c == '/' && rest.size() == 1 && !m_eof) return cut();
    if (rest.starts_with("/*")) {
        const size_t bodyStart = i + 2;
        // Whether strings must be skipped depends on the marker, so its full length has to be in
        // the window before the comment is judged.
        if (d.size() - bodyStart < kFeatureMarker.size() && !m_eof) return cut();
        size_t p = bodyStart;
        const bool feature = d.substr(bodyStart, kFeatureMarker.size()) == kFeatureMarker;
        for (;;) {
            if (p + 1 >= d.size()) return m_eof ? bad(ErrInstance) : cut(); // unclosed comment
            if (d[p] == '*' && d[p + 1] == '/') break;
            if (feature && d[p] == '\\' && d[p + 1] == '\'') {
                p = skipFeatureString(d, p + 2);
                if (p == std::string_view::npos) return m_eof ? bad(ErrNotString) : cut();
                continue;
            }
            ++p;
        }
        t.kind = Tok::Comment;
        t.text = d.substr(bodyStart, p - bodyStart);
        m_pos = m_base + p + 2;
        return t;
    }
    switch (c) {
    case '=':
        return single(Tok::Equals);
    case '(':
        return single(Tok::LParen);
    case ')':
        return single(Tok::RParen);
    case ',':
        return single(Tok::Comma);
    case ';':
        return single(Tok::Semicolon);
    case '$':
        return single(Tok::Omitted);
    case '*':
        return single(Tok::Derived);
    default:
        break;
    }
    // The text keeps its doubled quotes and escapes; decodeString resolves them later. Bytes can
    // be checked singly because a quote is never the second byte of a pair.
    if (c == '\'') {
        size_t p = i + 1;
        for (;;) {
            if (p >= d.size()) return m_eof ? bad(ErrNotString) : cut();
            if (d[p] == '\'') {
                if (p + 1 >= d.size() && !m_eof) return cut(); // a doubled quote or the end
                if (p + 1 < d.size() && d[p + 1] == '\'') {
                    p += 2;
                    continue;
                }
                break;
            }
            ++p;
        }
        t.kind = Tok::String;
        t.text = d.substr(i + 1, p - i - 1);
        m_pos = m_base + p + 1;
        return t;
    }
    if (c == '"') {
        const size_t close = d.find('"', i + 1);
        if (close == std::string_view::npos) return m_eof ? bad(ErrBadChar) : cut();
        // The digits are checked here, so a Binary token holds hex digits alone; an empty one
        // passes.
        for (size_t k = i + 1; k < close; ++k)
            if (hexValue(d[k]) < 0) return bad(ErrBadChar);
        t.kind = Tok::Binary;
        t.text = d.substr(i + 1, close - i - 1);
        m_pos = m_base + close + 1;
        return t;
    }
    if (c == '#') {
        const size_t p = runEnd(i + 1, isDigit);
        if (p == d.size() && !m_eof) return cut();
        if (p == i + 1) return bad(ErrBadChar);
        t.kind = Tok::Ref;
        t.text = d.substr(i + 1, p - i - 1);
        m_pos = m_base + p;
        return t;
    }
    if (c == '.') {
        // Without a closing point this is no enumeration and control falls through to the numbers,
        // which is how ".5" gets read.
        const size_t p = runEnd(i + 1, [](char k) { return isKeyChar(k) && k != '-'; });
        if (p == d.size() && !m_eof) return cut();
        if (p < d.size() && d[p] == '.' && p > i + 1) {
            t.kind = Tok::Enum;
            t.text = d.substr(i + 1, p - i - 1);
            m_pos = m_base + p + 1;
            return t;
        }
    }
    if (isDigit(c) || c == '+' || c == '-' || c == '.') {
        // The generous run serves to show that the number ends inside the window; numberLength
        // then sets its real length. "1-2" yields the integer "1" and leaves "-2" for the next
        // token.
        const size_t p =
            runEnd(i, [](char k) { return isDigit(k) || k == '+' || k == '-' || k == '.' || k == 'e' || k == 'E'; });
        if (p == d.size() && !m_eof) return cut();
        bool real = false;
        const size_t n = numberLength(rest, &real);
        if (n == 0) return bad(ErrBadChar);
        t.kind = real ? Tok::Real : Tok::Integer;
        t.text = rest.substr(0, n);
        m_pos += n;
        return t;
    }
    if (isKeyStart(c)) {
        const size_t p = runEnd(i + 1, isKeyChar);
        if (p == d.size() && !m_eof) return cut();
        t.kind = Tok::Keyword;
        t.text = d.substr(i, p - i);
        m_pos = m_base + p;
        return t;
    }
    return bad(ErrBadChar);
}

// Drops the bytes before the current token, or before the pin if that is earlier, and appends new
// ones. Views taken from the window earlier are no longer valid afterwards.
bool Lexer::refill() {
    const size_t keep = std::min(m_pos, m_pin);
    m_buf.erase(0, keep - m_base);
    m_base = keep;
    // The window is full and its token or pinned instance is still unfinished: the size is noted
    // for the error and reading stops.
    if (m_buf.size() >= m_max) {
        m_tooLarge = m_buf.size();
        return false;
    }
    // Each read at least doubles the window, so a long token is cut in few passes.
    const size_t want = std::min(std::max(m_read, m_buf.size()), m_max - m_buf.size());
    const size_t had = m_buf.size();
    m_buf.resize(had + want);
    size_t got = 0;
    // A source may deliver less than asked, so reading goes on until the request is filled or it
    // returns 0.
    while (got < want) {
        const long long n = m_src->read(m_buf.data() + had + got, want - got);
        if (n < 0) {
            m_failed = true;
            // The bytes added by resize were not all filled, so they are taken off again, and the
            // view is set anew because the buffer may have moved.
            m_buf.resize(had);
            m_view = m_buf;
            return false;
        }
        if (n == 0) {
            // The call still succeeds, perhaps without new bytes: next scans once more, and with
            // m_eof set the open cases are decided instead of cut.
            m_eof = true;
            break;
        }
        got += size_t(n);
    }
    m_buf.resize(had + got);
    m_view = m_buf;
    return true;
}

Token Lexer::next() {
    for (;;) {
        while (m_pos - m_base < m_view.size() && isBlank(m_view[m_pos - m_base]))
            ++m_pos;
        if (m_pos - m_base >= m_view.size()) {
            if (m_eof) {
                Token t;
                t.offset = m_pos;
                return t;
            }
        } else {
            bool more = false;
            const size_t start = m_pos;
            Token t = scan(&more);
            if (!more) return t;
            // Going back to the token's start makes refill keep its first bytes.
            m_pos = start;
        }
        // Both a failed source and an overlong token end here; Reader::fail copies tooLarge into
        // the error so that they can be told apart.
        if (!refill()) {
            Token t;
            t.kind = Tok::Bad;
            t.error = ErrOpen;
            t.offset = m_pos;
            return t;
        }
    }
}

namespace {

// Checks the structure by plain descent, one method per construct. Methods return false at the
// first error, and the callers pass it straight up.
class Reader {
public:
    Reader(Lexer& lex, Handler& h, Error* e) : m_lex(lex), m_h(h), m_err(e) {}

    bool run() {
        if (!keywordThen("ISO-10303-21", ErrHeader) || !keywordThen("HEADER", ErrHeader)) return false;
        for (;;) {
            Token t = nextSkippingComments();
            if (t.kind == Tok::Keyword && t.text == "ENDSEC") {
                if (!expect(Tok::Semicolon, ErrHeader)) return false;
                break;
            }
            if (t.kind != Tok::Keyword) return fail(ErrHeader, t.offset);
            HeaderEntity entity;
            // The name is copied because reading the next token may move the window under t.text.
            entity.name = std::string(t.text);
            if (!expect(Tok::LParen, ErrHeader)) return false;
            size_t count = 0;
            // headerParams returns false without filling the error, so the code is set here.
            if (!headerParams(&entity.params, 1, &count) || !expect(Tok::Semicolon, ErrHeader)) {
                m_err->code = ErrHeader;
                return false;
            }
            if (!m_h.headerEntity(entity, m_err)) return false;
        }
        bool anyData = false;
        for (;;) {
            Token t = nextSkippingComments();
            // The closing keyword counts only after at least one data section. Nothing behind its
            // semicolon is read.
            if (t.kind == Tok::Keyword && t.text == "END-ISO-10303-21" && anyData)
                return expect(Tok::Semicolon, ErrInstance);
            if (t.kind == Tok::End) return fail(ErrInstance, t.offset);
            if (t.kind != Tok::Keyword || t.text != "DATA")
                return fail(anyData ? ErrBadChar : ErrHeader, t.offset);
            Token s = m_lex.next();
            if (s.kind == Tok::LParen) { // edition 3 section parameters
                if (!skipParams(1)) return false;
                s = m_lex.next();
            }
            if (s.kind != Tok::Semicolon) return fail(ErrBadChar, s.offset);
            if (!dataSection()) return false;
            anyData = true;
        }
    }

private:
    bool fail(int code, size_t offset) {
        // When the stream has failed, the wrong token is a mere consequence, so ErrOpen replaces
        // the code given. The constant false lets callers return the call itself.
        m_err->code = m_lex.streamFailed() ? ErrOpen : code;
        m_err->offset = offset;
        m_err->tooLarge = m_lex.tooLarge();
        return false;
    }
    Token nextSkippingComments() {
        Token t = m_lex.next();
        while (t.kind == Tok::Comment)
            t = m_lex.next();
        return t;
    }
    bool expect(Tok kind, int code) {
        Token t = nextSkippingComments();
        // A bad token reports its own error, which says more than the caller's code.
        if (t.kind == Tok::Bad) return fail(t.error, t.offset);
        return t.kind == kind || fail(code, t.offset);
    }
    bool keywordThen(std::string_view word, int code) {
        Token t = nextSkippingComments();
        if (t.kind != Tok::Keyword || t.text != word) return fail(code, t.offset);
        return expect(Tok::Semicolon, code);
    }

    // Parameters after "(" up to the matching ")".
    bool headerParams(std::vector<Value>* out, int depth, size_t* count) {
        // The method calls itself for each nested list, so this limit also bounds the stack that
        // deep input can use.
        if (depth > kMaxDepth) return false;
        Token t = nextSkippingComments();
        // An empty list is accepted here alone; in the loop a ")" after a comma fails, so "(1,)"
        // is refused.
        if (t.kind == Tok::RParen) return true;
        for (;;) {
            // One count runs through all levels of an entity, which bounds its values as a whole
            // and not per list.
            if (++*count > kMaxHeaderValues) return false;
            Value v;
            // Values that are their token's text.
            static const std::pair<Tok, Value::Kind> plain[] = {
                {Tok::Integer, Value::Integer}, {Tok::Real, Value::Real},
                {Tok::Enum, Value::Enum},       {Tok::Ref, Value::Ref},
                {Tok::Omitted, Value::Omitted}, {Tok::Derived, Value::Derived},
                {Tok::Binary, Value::Binary}};
            const auto* simple = std::find_if(std::begin(plain), std::end(plain),
                                              [&](const auto& p) { return p.first == t.kind; });
            if (simple != std::end(plain)) {
                v.kind = simple->second;
                v.text = std::string(t.text);
            } else if (t.kind == Tok::String) {
                v.kind = Value::String;
                if (!decodeString(t.text, &v.text)) return false;
            } else if (t.kind == Tok::LParen) {
                v.kind = Value::List;
                if (!headerParams(&v.items, depth + 1, count)) return false;
            } else if (t.kind == Tok::Keyword) {
                // A keyword must be followed by its own list: A(1,2) becomes one Typed value with
                // the text A and two items.
                v.kind = Value::Typed;
                v.text = std::string(t.text);
                if (nextSkippingComments().kind != Tok::LParen) return false;
                if (!headerParams(&v.items, depth + 1, count)) return false;
            } else {
                return false;
            }
            out->push_back(std::move(v));
            t = nextSkippingComments();
            if (t.kind == Tok::RParen) return true;
            if (t.kind != Tok::Comma) return false;
            t = nextSkippingComments();
        }
    }

    // Checks a parameter list after its "(" without keeping it: nesting is counted, not stacked.
    bool skipParams(int depth) {
        // depth counts the parentheses already open, so callers that have read one "(" pass 1. For
        // "((1),2)" it goes 1, 2, 1, 0 and stops. Commas and values pass in any order, for only
        // nesting and token kinds are looked at.
        for (;;) {
            Token t = nextSkippingComments();
            switch (t.kind) {
            case Tok::LParen:
                if (++depth > kMaxDepth) return fail(ErrBadChar, t.offset);
                break;
            case Tok::RParen:
                if (--depth == 0) return true;
                break;
            case Tok::End:
                return fail(ErrCloseParen, t.offset);
            case Tok::Bad:
                return fail(t.error, t.offset);
            // Neither token can stand inside a list, so meeting one means that a ")" is missing.
            case Tok::Semicolon:
            case Tok::Equals:
                return fail(ErrCloseParen, t.offset);
            default:
                break;
            }
        }
    }

    bool dataSection() {
        for (;;) {
            // Taken straight from the lexer because comments between instances belong to the
            // handler; those inside an instance are skipped.
            Token t = m_lex.next();
            switch (t.kind) {
            case Tok::Comment:
                if (!m_h.dataComment(t.text, t.offset, m_err)) return false;
                break;
            case Tok::Keyword:
                if (t.text != "ENDSEC") return fail(ErrBadChar, t.offset);
                return expect(Tok::Semicolon, ErrBadChar);
            case Tok::Ref: {
                int64_t id = 0;
                auto [p, ec] = std::from_chars(t.text.data(), t.text.data() + t.text.size(), id);
                // The text is all digits, so the conversion fails just when the number does not
                // fit 64 bits.
                if (ec != std::errc()) return fail(ErrInstance, t.offset);
                // The name and the parameters stay in the window until the handler has them.
                m_lex.pin(t.offset);
                if (!expect(Tok::Equals, ErrBadChar)) return false;
                Token n = nextSkippingComments();
                // Offsets are stored, not views, since reading the parameters may refill and move
                // the window; span turns them back into text at the end.
                size_t nameAt = 0, nameSize = 0;
                // The name may be absent, as in "#1=((...));", and the handler then gets an empty
                // one.
                if (n.kind == Tok::Keyword) {
                    nameAt = n.offset;
                    nameSize = n.text.size();
                    n = nextSkippingComments();
                }
                if (n.kind != Tok::LParen) return fail(ErrOpenParen, n.offset);
                const size_t paramsAt = n.offset;
                if (!skipParams(1)) return false;
                // The position just after the last ")", so the text handed over includes both
                // outer parentheses.
                const size_t paramsEnd = m_lex.position();
                if (!expect(Tok::Semicolon, ErrBadChar)) return false;
                const std::string_view name = nameSize ? m_lex.span(nameAt, nameAt + nameSize) : std::string_view();
                const bool ok = m_h.dataInstance(id, name, m_lex.span(paramsAt, paramsEnd), t.offset, m_err);
                // Unpinning waits until the handler is done with its views; from then on refill
                // may drop the instance.
                m_lex.unpin();
                if (!ok) return false;
                break;
            }
            case Tok::End:
                return fail(ErrInstance, t.offset);
            case Tok::Bad:
                return fail(t.error, t.offset);
            default:
                return fail(ErrBadChar, t.offset);
            }
        }
    }

    Lexer& m_lex;
    Handler& m_h;
    Error* m_err;
};

// An empty vector gives "()", which headerParams reads back as an empty list.
void appendList(std::string& out, const std::vector<std::string>& items) {
    out.push_back('(');
    for (size_t i = 0; i < items.size(); ++i) {
        if (i) out.push_back(',');
        appendString(out, items[i]);
    }
    out.push_back(')');
}

} // namespace

bool readExchange(std::string_view data, Handler& handler, Error* error) {
    Lexer lex(data);
    Reader reader(lex, handler, error);
    return reader.run();
}

// Reads piece by piece, so the memory needed follows the longest comment or instance and not the
// whole input. The lexer ends with this call: a handler must copy the text it wants to keep.
bool readExchange(Source& source, Handler& handler, Error* error, size_t maxToken, size_t readBytes) {
    Lexer lex(source, maxToken, readBytes);
    Reader reader(lex, handler, error);
    return reader.run();
}

// Builds the text up to the ENDSEC of the header; data sections and the closing keyword are left
// to the caller. The order of the fields is fixed, as a reader knows them by position.
std::string headerText(const HeaderFields& f) {
    // Line breaks and indents between parameters are blanks to the lexer and carry no meaning.
    static const char* const indent = ",\r\n        ";
    std::string out = "ISO-10303-21;\r\nHEADER;\r\nFILE_DESCRIPTION(";
    appendList(out, f.description);
    out += indent;
    appendString(out, f.implementationLevel);
    out += ");\r\nFILE_NAME(";
    appendString(out, f.name);
    out += indent;
    appendString(out, f.timeStamp);
    out += indent;
    appendList(out, f.author);
    out += indent;
    appendList(out, f.organization);
    out += indent;
    appendString(out, f.preprocessorVersion);
    out += indent;
    appendString(out, f.originatingSystem);
    out += indent;
    appendString(out, f.authorization);
    out += ");\r\nFILE_SCHEMA(";
    appendList(out, f.schema);
    out += ");\r\nENDSEC;\r\n";
    return out;
}

} // namespace sxf::p21
