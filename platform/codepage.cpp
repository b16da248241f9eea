#include "platform/codepage.h"

#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <map>
#include <memory>

namespace plat {
namespace {

const char* iconvName(int codePage) {
    switch (codePage) {
    case 932: return "CP932";
    case 936: return "CP936";
    case 949: return "CP949";
    case 950: return "CP950";
    case 1252: return "CP1252";
    case 20127: return "ASCII";
    default: return nullptr;
    }
}

// One converter per direction and code page, per thread (iconv_t keeps state).
class Converter {
public:
    Converter(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~Converter() {
        if (valid()) iconv_close(m_cd);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    bool valid() const { return m_cd != reinterpret_cast<iconv_t>(-1); }
    iconv_t handle() const { return m_cd; }
    void reset() { iconv(m_cd, nullptr, nullptr, nullptr, nullptr); }

private:
    iconv_t m_cd;
};

Converter* converter(int codePage, bool toUtf16) {
    thread_local std::map<int, std::unique_ptr<Converter>> cache;
    const int key = toUtf16 ? codePage : -codePage;
    auto it = cache.find(key);
    if (it == cache.end()) {
        const char* name = iconvName(codePage);
        std::unique_ptr<Converter> c;
        if (name) c = toUtf16 ? std::make_unique<Converter>("UTF-16LE", name)
                              : std::make_unique<Converter>(name, "UTF-16LE");
        it = cache.emplace(key, std::move(c)).first;
    }
    Converter* c = it->second.get();
    if (!c || !c->valid()) return nullptr;
    c->reset();
    return c;
}

} // namespace

bool isCodePageAvailable(int codePage) { return converter(codePage, true) != nullptr; }

QByteArray fromUnicode(QStringView text, int codePage) {
    QByteArray out;
    if (text.isEmpty()) return out;
    Converter* c = converter(codePage, false);
    if (!c) {
        // Unknown code page: keep ASCII, everything else is unmappable.
        out.reserve(text.size());
        for (QChar ch : text) out.append(ch.unicode() < 0x80 ? char(ch.unicode()) : '?');
        return out;
    }
    out.resize(text.size() * 2 + 8);
    char* in = const_cast<char*>(reinterpret_cast<const char*>(text.utf16()));
    size_t inLeft = size_t(text.size()) * 2;
    size_t done = 0;
    while (inLeft > 0) {
        char* dst = out.data() + done;
        size_t outLeft = size_t(out.size()) - done;
        size_t r = iconv(c->handle(), &in, &inLeft, &dst, &outLeft);
        done = size_t(dst - out.data());
        if (r != size_t(-1)) break;
        if (errno == E2BIG) {
            out.resize(out.size() * 2);
            continue;
        }
        // Unmappable or broken character: one '?' for the code point, then go on.
        const char16_t u = char16_t(uint8_t(in[0]) | (uint8_t(in[1]) << 8));
        size_t skip = 2;
        if (u >= 0xD800 && u < 0xDC00 && inLeft >= 4) {
            const char16_t low = char16_t(uint8_t(in[2]) | (uint8_t(in[3]) << 8));
            if (low >= 0xDC00 && low < 0xE000) skip = 4;
        }
        in += skip;
        inLeft -= skip;
        if (done + 1 > size_t(out.size())) out.resize(out.size() * 2);
        out[qsizetype(done++)] = '?';
        c->reset();
    }
    out.resize(qsizetype(done));
    return out;
}

bool isDbcsLeadByte(uint8_t b, int codePage) {
    switch (codePage) {
    case 932: return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    case 936:
    case 949:
    case 950: return b >= 0x81 && b <= 0xFE;
    default: return false;
    }
}

QString toUnicode(QByteArrayView bytes, int codePage) {
    QString out;
    if (bytes.isEmpty()) return out;
    Converter* c = converter(codePage, true);
    if (!c) {
        out.reserve(bytes.size());
        for (char b : bytes) out.append(uint8_t(b) < 0x80 ? QChar(b) : QChar(0xFFFD));
        return out;
    }
    // Convert character by character boundaries known from the lead-byte table, so that a
    // bad code costs one replacement and never shifts the rest.
    out.resize(bytes.size() + 4);
    char16_t* base = reinterpret_cast<char16_t*>(out.data());
    qsizetype written = 0;
    const char* p = bytes.data();
    const char* end = p + bytes.size();
    while (p < end) {
        const bool lead = isDbcsLeadByte(uint8_t(*p), codePage);
        size_t len = lead ? 2 : 1;
        if (lead && p + 1 >= end) break; // lone lead byte at the end
        char* in = const_cast<char*>(p);
        size_t inLeft = len;
        char16_t buf[4];
        char* dst = reinterpret_cast<char*>(buf);
        size_t outLeft = sizeof(buf);
        size_t r = iconv(c->handle(), &in, &inLeft, &dst, &outLeft);
        const size_t units = (sizeof(buf) - outLeft) / 2;
        if (r == size_t(-1) || units == 0) {
            c->reset();
            base[written++] = lead ? char16_t(0x30FB) : char16_t(0xFFFD);
        } else {
            for (size_t i = 0; i < units; ++i) base[written++] = buf[i];
        }
        p += len;
    }
    out.resize(written);
    return out;
}

} // namespace plat
