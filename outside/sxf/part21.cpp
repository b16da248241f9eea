#include "outside/sxf/part21.h"

#include "outside/sxf/sxf_records.h"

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
bool isKeyStart(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '!';
}
bool isKeyChar(char c) {
    return isKeyStart(c) || isDigit(c) || c == '-';
}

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
    if (digits == 0) return 0;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        size_t j = i + 1;
        if (j < t.size() && (t[j] == '+' || t[j] == '-')) ++j;
        size_t expDigits = 0;
        while (j < t.size() && isDigit(t[j]))
            ++j, ++expDigits;
        if (expDigits == 0) return 0;
        *real = true;
        i = j;
    }
    return i;
}

} // namespace

bool parseInt(std::string_view text, int* value) {
    if (!text.empty() && text[0] == '+') text.remove_prefix(1);
    if (text.empty() || text[0] == '+') return false;
    int v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size()) return false;
    *value = v;
    return true;
}

bool parseReal(std::string_view text, double* value) {
    bool real = false;
    if (text.empty() || numberLength(text, &real) != text.size()) return false;
    if (text[0] == '+') text.remove_prefix(1);
    double v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (end != text.data() + text.size()) return false;
    if (ec == std::errc::result_out_of_range) {
        // Underflow reads as zero; overflow is not a real.
        if (text.find_first_of("eE") == std::string_view::npos) return false;
        const size_t e = text.find_first_of("eE");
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
    char buf[16];
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, r.ptr);
}

void appendReal(std::string& out, double value) {
    char buf[400];
    const double a = std::fabs(value);
    std::to_chars_result r;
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
        out.append(t.substr(0, e));
        out.append(".0");
        out.append(t.substr(e));
    }
}

bool isLeadByte(unsigned char b) {
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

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
    const size_t n = strnlen(field, size);
    return std::string_view(field, cutLength(field, n));
}

void copyToField(std::string_view text, char* field, size_t size) {
    const size_t n = cutLength(text.data(), text.size(), std::min(kMaxTextBytes, size - 1));
    std::memset(field, 0, size);
    std::memcpy(field, text.data(), n);
}

void appendString(std::string& out, std::string_view bytes) {
    static const char hex[] = "0123456789ABCDEF";
    out.push_back('\'');
    for (char c : bytes) {
        const unsigned char b = (unsigned char)c;
        if (c == '\'') {
            out.append("''");
        } else if (c == '\\') {
            out.append("\\\\");
        } else if (b < 0x20 || b >= 0x7F) {
            out.append("\\X\\");
            out.push_back(hex[b >> 4]);
            out.push_back(hex[b & 15]);
        } else {
            out.push_back(c);
        }
    }
    out.push_back('\'');
}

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
        } else if (c == '\\' && raw.substr(i, 3) == "\\X\\") {
            if (i + 4 >= raw.size()) return false;
            const int h = hexValue(raw[i + 3]), l = hexValue(raw[i + 4]);
            if (h < 0 || l < 0) return false;
            out->push_back(char(h * 16 + l));
            i += 4;
        } else if (c == '\\' && raw.substr(i, 3) == "\\S\\") {
            if (i + 3 >= raw.size()) return false;
            out->push_back(char((unsigned char)raw[i + 3] | 0x80));
            i += 3;
        } else {
            out->push_back(c);
        }
    }
    return true;
}

size_t skipFeatureString(std::string_view data, size_t pos) {
    while (pos < data.size()) {
        const unsigned char b = (unsigned char)data[pos];
        if (b == '\\') {
            if (pos + 1 >= data.size()) return std::string_view::npos;
            if (data[pos + 1] == '\'') return pos + 2;
            pos += data[pos + 1] == '\\' ? 2 : 1;
        } else {
            pos += isLeadByte(b) && pos + 1 < data.size() ? 2 : 1;
        }
    }
    return std::string_view::npos;
}

void Lexer::skipBlanks() {
    while (m_pos < m_data.size() && isBlank(m_data[m_pos]))
        ++m_pos;
}

Token Lexer::next() {
    skipBlanks();
    Token t;
    t.offset = m_pos;
    if (m_pos >= m_data.size()) return t;
    const std::string_view rest = m_data.substr(m_pos);
    const char c = rest[0];
    auto single = [&](Tok kind) {
        t.kind = kind;
        t.text = rest.substr(0, 1);
        ++m_pos;
        return t;
    };
    auto bad = [&](int code) {
        t.kind = Tok::Bad;
        t.error = code;
        return t;
    };
    if (rest.starts_with("/*")) {
        const size_t bodyStart = m_pos + 2;
        size_t p = bodyStart;
        const bool feature = m_data.substr(bodyStart, kFeatureMarker.size()) == kFeatureMarker;
        for (;;) {
            if (p + 1 >= m_data.size()) return bad(ErrInstance); // unclosed comment
            if (m_data[p] == '*' && m_data[p + 1] == '/') break;
            if (feature && m_data[p] == '\\' && m_data[p + 1] == '\'') {
                p = skipFeatureString(m_data, p + 2);
                if (p == std::string_view::npos) return bad(ErrNotString);
                continue;
            }
            ++p;
        }
        t.kind = Tok::Comment;
        t.text = m_data.substr(bodyStart, p - bodyStart);
        m_pos = p + 2;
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
    if (c == '\'') {
        size_t p = m_pos + 1;
        for (;;) {
            if (p >= m_data.size()) return bad(ErrNotString);
            if (m_data[p] == '\'') {
                if (p + 1 < m_data.size() && m_data[p + 1] == '\'') {
                    p += 2;
                    continue;
                }
                break;
            }
            ++p;
        }
        t.kind = Tok::String;
        t.text = m_data.substr(m_pos + 1, p - m_pos - 1);
        m_pos = p + 1;
        return t;
    }
    if (c == '"') {
        const size_t close = m_data.find('"', m_pos + 1);
        if (close == std::string_view::npos) return bad(ErrBadChar);
        for (size_t i = m_pos + 1; i < close; ++i)
            if (hexValue(m_data[i]) < 0) return bad(ErrBadChar);
        t.kind = Tok::Binary;
        t.text = m_data.substr(m_pos + 1, close - m_pos - 1);
        m_pos = close + 1;
        return t;
    }
    if (c == '#') {
        size_t p = m_pos + 1;
        while (p < m_data.size() && isDigit(m_data[p]))
            ++p;
        if (p == m_pos + 1) return bad(ErrBadChar);
        t.kind = Tok::Ref;
        t.text = m_data.substr(m_pos + 1, p - m_pos - 1);
        m_pos = p;
        return t;
    }
    if (c == '.') {
        size_t p = m_pos + 1;
        while (p < m_data.size() && isKeyChar(m_data[p]) && m_data[p] != '-')
            ++p;
        if (p < m_data.size() && m_data[p] == '.' && p > m_pos + 1) {
            t.kind = Tok::Enum;
            t.text = m_data.substr(m_pos + 1, p - m_pos - 1);
            m_pos = p + 1;
            return t;
        }
    }
    if (isDigit(c) || c == '+' || c == '-' || c == '.') {
        bool real = false;
        const size_t n = numberLength(rest, &real);
        if (n == 0) return bad(ErrBadChar);
        t.kind = real ? Tok::Real : Tok::Integer;
        t.text = rest.substr(0, n);
        m_pos += n;
        return t;
    }
    if (isKeyStart(c)) {
        size_t p = m_pos + 1;
        while (p < m_data.size() && isKeyChar(m_data[p]))
            ++p;
        t.kind = Tok::Keyword;
        t.text = m_data.substr(m_pos, p - m_pos);
        m_pos = p;
        return t;
    }
    return bad(ErrBadChar);
}

namespace {

class Reader {
public:
    Reader(std::string_view data, Handler& h, Error* e) : m_data(data), m_lex(data), m_h(h), m_err(e) {}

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
            entity.name = std::string(t.text);
            if (!expect(Tok::LParen, ErrHeader)) return false;
            size_t count = 0;
            if (!headerParams(&entity.params, 1, &count) || !expect(Tok::Semicolon, ErrHeader)) {
                m_err->code = ErrHeader;
                return false;
            }
            if (!m_h.headerEntity(entity, m_err)) return false;
        }
        bool anyData = false;
        for (;;) {
            Token t = nextSkippingComments();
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
        m_err->code = code;
        m_err->offset = offset;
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
        if (depth > kMaxDepth) return false;
        Token t = nextSkippingComments();
        if (t.kind == Tok::RParen) return true;
        for (;;) {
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
                if (ec != std::errc()) return fail(ErrInstance, t.offset);
                if (!expect(Tok::Equals, ErrBadChar)) return false;
                Token n = nextSkippingComments();
                std::string_view name;
                if (n.kind == Tok::Keyword) {
                    name = n.text;
                    n = nextSkippingComments();
                }
                if (n.kind != Tok::LParen) return fail(ErrOpenParen, n.offset);
                const size_t begin = n.offset;
                if (!skipParams(1)) return false;
                const std::string_view params = m_data.substr(begin, m_lex.position() - begin);
                if (!expect(Tok::Semicolon, ErrBadChar)) return false;
                if (!m_h.dataInstance(id, name, params, t.offset, m_err)) return false;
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

    std::string_view m_data;
    Lexer m_lex;
    Handler& m_h;
    Error* m_err;
};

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
    Reader reader(data, handler, error);
    return reader.run();
}

std::string headerText(const HeaderFields& f) {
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
