#include "platform/codepage.h"

#include <atomic>
#include <iconv.h>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace plat {
namespace {

const char* iconvName(int codePage) {
    switch (codePage) {
    case 932:
        return "CP932";
    case 936:
        return "CP936";
    case 949:
        return "CP949";
    case 950:
        return "CP950";
    case 1361:
        return "JOHAB";
    case 1252:
        return "CP1252";
    case 20127:
        return "ASCII";
    default:
        return nullptr;
    }
}

// True when the byte can be the second byte of a double-byte character in the code page.
bool isDbcsTrailByte(uint8_t b, int codePage) {
    switch (codePage) {
    case 932:
        return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC);
    case 936:
        return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFE);
    case 949:
        return (b >= 0x41 && b <= 0x5A) || (b >= 0x61 && b <= 0x7A) || (b >= 0x81 && b <= 0xFE);
    case 950:
        return (b >= 0x40 && b <= 0x7E) || (b >= 0xA1 && b <= 0xFE);
    case 1361:
        return (b >= 0x31 && b <= 0x7E) || (b >= 0x81 && b <= 0xFE);
    default:
        return false;
    }
}

constexpr uint16_t kNoCode = 0xFFFF;  // encode table: the character has no code
constexpr uint16_t kUnknown = 0xFFFE; // encode table: not asked yet (no code page has this code)

// Both directions of one code page as tables filled from iconv one character at a time (the
// code pages here are stateless), so that conversions are plain lookups and a bad character
// never costs more than its own replacement. The decoding tables are filled at once; the
// encoding table a character at a time, when it is first asked for.
struct CodeTables {
    char16_t single[256];       // single bytes; 0xFFFD when undefined
    std::vector<char16_t> dbcs; // (lead << 8 | trail) -> character; 0 when undefined
    // BMP unit -> byte (< 0x100) or lead << 8 | trail; kNoCode; kUnknown until asked.
    std::unique_ptr<std::atomic<uint16_t>[]> enc;
    iconv_t encoder = reinterpret_cast<iconv_t>(-1);
    std::mutex encoding;
    ~CodeTables() {
        if (encoder != reinterpret_cast<iconv_t>(-1)) iconv_close(encoder);
    }
};

// Converts one short sequence with a fresh state; returns the bytes written, or -1.
int convertOne(iconv_t cd, const char* in, size_t inLen, char* out, size_t outLen) {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* src = const_cast<char*>(in);
    char* dst = out;
    size_t outLeft = outLen;
    if (iconv(cd, &src, &inLen, &dst, &outLeft) == size_t(-1) || inLen != 0) return -1;
    return int(outLen - outLeft);
}

std::unique_ptr<CodeTables> buildTables(int codePage) {
    const char* name = iconvName(codePage);
    if (!name) return nullptr;
    const iconv_t dec = iconv_open("UTF-16LE", name);
    const iconv_t enc = iconv_open(name, "UTF-16LE");
    const iconv_t bad = reinterpret_cast<iconv_t>(-1);
    if (dec == bad || enc == bad) {
        if (dec != bad) iconv_close(dec);
        if (enc != bad) iconv_close(enc);
        return nullptr;
    }
    auto t = std::make_unique<CodeTables>();
    t->dbcs.assign(0x10000, 0);
    t->enc = std::make_unique<std::atomic<uint16_t>[]>(0x10000);
    for (uint32_t u = 0; u < 0x10000; ++u)
        t->enc[u].store(u >= 0xD800 && u < 0xE000 ? kNoCode : kUnknown, std::memory_order_relaxed);
    char16_t unit[4];
    for (int b = 0; b < 256; ++b) {
        t->single[b] = 0xFFFD;
        const char in[2] = {char(b), 0};
        if (isDbcsLeadByte(uint8_t(b), codePage)) {
            for (int trail = 0; trail < 256; ++trail) {
                const char pair[2] = {char(b), char(trail)};
                if (convertOne(dec, pair, 2, reinterpret_cast<char*>(unit), sizeof(unit)) == 2)
                    t->dbcs[size_t(b << 8 | trail)] = unit[0];
            }
        } else if (convertOne(dec, in, 1, reinterpret_cast<char*>(unit), sizeof(unit)) == 2) {
            t->single[b] = unit[0];
        }
    }
    iconv_close(dec);
    t->encoder = enc;
    if (codePage == CP_SJIS) {
        // Single bytes that iconv leaves undefined but Windows maps (and back).
        const struct {
            uint8_t byte;
            char16_t unicode;
        } extra[] = {{0x80, 0x0080}, {0xA0, 0xF8F0}, {0xFD, 0xF8F1}, {0xFE, 0xF8F2}, {0xFF, 0xF8F3}};
        for (const auto& e : extra) {
            t->single[e.byte] = e.unicode;
            t->enc[e.unicode].store(e.byte, std::memory_order_relaxed);
        }
    }
    return t;
}

// The code of a BMP unit (not a surrogate) in the tables' code page, asked of iconv the first
// time.
uint16_t encodeUnit(CodeTables& t, char16_t u) {
    const uint16_t known = t.enc[u].load(std::memory_order_acquire);
    if (known != kUnknown) return known;
    std::lock_guard<std::mutex> lock(t.encoding);
    uint16_t code = t.enc[u].load(std::memory_order_relaxed);
    if (code != kUnknown) return code;
    const char in[2] = {char(u & 0xFF), char(u >> 8)};
    char out[8];
    const int n = convertOne(t.encoder, in, 2, out, sizeof(out));
    code = n == 1 ? uint8_t(out[0]) : n == 2 ? uint16_t(uint8_t(out[0]) << 8 | uint8_t(out[1])) : kNoCode;
    t.enc[u].store(code, std::memory_order_release);
    return code;
}

// The tables of a code page, built on first use; null when iconv does not know it.
CodeTables* tables(int codePage) {
    static std::mutex mutex;
    static std::map<int, std::unique_ptr<CodeTables>> cache;
    std::lock_guard<std::mutex> lock(mutex);
    auto it = cache.find(codePage);
    if (it == cache.end()) it = cache.emplace(codePage, buildTables(codePage)).first;
    return it->second.get();
}

} // namespace

bool isCodePageAvailable(int codePage) {
    return tables(codePage) != nullptr;
}

bool isDbcsLeadByte(uint8_t b, int codePage) {
    switch (codePage) {
    case 932:
        return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    case 936:
    case 949:
    case 950:
        return b >= 0x81 && b <= 0xFE;
    case 1361:
        return (b >= 0x84 && b <= 0xD3) || (b >= 0xD8 && b <= 0xDE) || (b >= 0xE0 && b <= 0xF9);
    default:
        return false;
    }
}

QByteArray fromUnicode(QStringView text, int codePage) {
    QByteArray out;
    if (text.isEmpty()) return out;
    CodeTables* t = tables(codePage);
    out.reserve(text.size() * 2);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (u < 0x80) { // ASCII is the same in every supported code page
            out.append(char(u));
            continue;
        }
        if (QChar::isHighSurrogate(u) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out.append('?'); // no supported code page has characters beyond the BMP
            ++i;
            continue;
        }
        const uint16_t code = t ? encodeUnit(*t, u) : kNoCode;
        if (code == kNoCode) {
            out.append('?');
        } else if (code > 0xFF) {
            out.append(char(code >> 8));
            out.append(char(code & 0xFF));
        } else {
            out.append(char(code));
        }
    }
    return out;
}

QString toUnicode(QByteArrayView bytes, int codePage) {
    QString out;
    if (bytes.isEmpty()) return out;
    const CodeTables* t = tables(codePage);
    out.resize(bytes.size());
    char16_t* dst = reinterpret_cast<char16_t*>(out.data());
    qsizetype written = 0;
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n; ++i) {
        const uint8_t b = uint8_t(bytes[i]);
        if (b < 0x80) {
            dst[written++] = b;
        } else if (!t) {
            dst[written++] = 0xFFFD;
        } else if (!isDbcsLeadByte(b, codePage)) {
            dst[written++] = t->single[b];
        } else if (i + 1 < n) {
            // A lead byte takes the byte after it only when that can be a trail byte; else the
            // lead alone is undefined and the next byte (a line end, say) is read on its own.
            const uint8_t trail = uint8_t(bytes[i + 1]);
            const bool paired = isDbcsTrailByte(trail, codePage);
            const char16_t c = paired ? t->dbcs[size_t(b << 8 | trail)] : 0;
            dst[written++] = c ? c : char16_t(codePage == CP_SJIS ? 0x30FB : u'?');
            if (paired) ++i;
        } // else: a lone lead byte at the very end is dropped
    }
    out.resize(written);
    return out;
}

} // namespace plat
