#include "outside/morrit/tokenizer.h"

#include "outside/morrit/store.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <new>
#include <thread>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace morrit {

namespace {

constexpr char kSentinel[] = "AutoCAD Binary DXF\r\n\x1a";
constexpr size_t kSentinelBytes = 22; // with its terminating zero
constexpr int kMaxCode = 1071;

std::string_view trimBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// Bytes of a binary value: 1, 2, 4 or 8; 0 a zero-terminated string; -1 a length-prefixed chunk.
int binaryWidth(int code) {
    if ((code >= 310 && code <= 319) || code == 1004) return -1;
    if (code >= 290 && code <= 299) return 1;
    if ((code >= 60 && code <= 79) || (code >= 170 && code <= 179) || (code >= 270 && code <= 289) ||
        (code >= 370 && code <= 389) || (code >= 400 && code <= 409) || (code >= 1060 && code <= 1070))
        return 2;
    if ((code >= 90 && code <= 99) || (code >= 420 && code <= 459) || code == 1071) return 4;
    if (code >= 160 && code <= 169) return 8;
    if (itemTypeOf(code) == ItemType::Real) return 8;
    return 0;
}

template <typename T>
T readLe(const char* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v; // the build targets are little-endian
}

// For a number text out of the range of double: true when it is out of range because its
// magnitude is too small (a negative exponent), false when too large.
bool underflows(std::string_view s) {
    const size_t e = s.find_first_of("eE");
    int64_t exp = 0;
    if (e != std::string_view::npos) {
        std::string_view t = s.substr(e + 1);
        if (!t.empty() && t.front() == '+') t.remove_prefix(1);
        const auto r = std::from_chars(t.data(), t.data() + t.size(), exp);
        if (r.ec == std::errc::result_out_of_range) return !t.empty() && t.front() == '-';
        if (r.ec != std::errc()) return false;
        s = s.substr(0, e);
    }
    // Decimal position of the first significant digit: 0 for 1-9, -1 for 0.1-0.9, ...
    int64_t lead = 0;
    bool point = false;
    for (char c : s) {
        if (c == '.') {
            point = true;
        } else if (c >= '1' && c <= '9') {
            break;
        } else if (c == '0' && point) {
            --lead;
        }
    }
    const size_t dot = s.find('.');
    const std::string_view whole = s.substr(0, dot);
    const size_t first = whole.find_first_of("123456789");
    const int64_t magnitude = first != std::string_view::npos ? int64_t(whole.size() - first) - 1 : lead - 1;
    return magnitude + exp < 0;
}

} // namespace

bool parseReal(std::string_view s, double* out) {
    s = trimBlanks(s);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return false;
    double v = 0.0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (r.ptr != s.data() + s.size()) return false;
    if (r.ec == std::errc::result_out_of_range) {
        // Too small for a double reads as 0, as other readers take it; too large stays refused.
        if (!underflows(s)) return false;
        *out = 0.0;
        return true;
    }
    if (r.ec != std::errc() || !std::isfinite(v)) return false;
    *out = v;
    return true;
}

bool parseInt(std::string_view s, int64_t* out) {
    s = trimBlanks(s);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return false;
    int64_t v = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (r.ec == std::errc() && r.ptr == s.data() + s.size()) {
        *out = v;
        return true;
    }
    // Some writers put integers as reals ("1.0").
    double d = 0.0;
    if (!parseReal(s, &d) || d != std::trunc(d) || std::fabs(d) > 9.0e15) return false;
    *out = int64_t(d);
    return true;
}

bool parseHex(std::string_view s, uint64_t* out) {
    s = trimBlanks(s);
    if (s.empty() || s.size() > 16) return false;
    uint64_t v = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v, 16);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return false;
    *out = v;
    return true;
}

Tokenizer::Tokenizer() = default;

Tokenizer::~Tokenizer() {
    if (m_fd >= 0) ::close(m_fd);
}

bool Tokenizer::openFile(const QString& path, int64_t maxBytes, LoadResult* why) {
    if (why) *why = kLoadOpenFailed;
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > maxBytes) {
        ::close(fd);
        return false;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    m_fd = fd;
    m_size = st.st_size;
    m_buf.resize(kBufferBytes + 16);
    m_data = m_buf.data();
    m_pos = m_end = 0;
    m_eof = false;
    if (why) *why = kLoadOk;
    return true;
}

void Tokenizer::openMemory(const char* data, size_t size) {
    m_mem = data;
    m_data = data;
    m_pos = 0;
    m_end = size;
    m_size = int64_t(size);
    m_eof = true;
}

bool Tokenizer::fill() {
    if (m_eof || m_fd < 0) return false;
    if (m_pos > 0) {
        std::memmove(m_buf.data(), m_buf.data() + m_pos, m_end - m_pos);
        m_end -= m_pos;
        m_pos = 0;
    }
    const size_t cap = kBufferBytes;
    bool got = false;
    while (m_end < cap) {
        const ssize_t n = ::read(m_fd, m_buf.data() + m_end, cap - m_end);
        if (n < 0) {
            if (errno == EINTR) continue;
            m_eof = true;
            m_error = "read error";
            break;
        }
        if (n == 0) {
            m_eof = true;
            break;
        }
        m_end += size_t(n);
        got = true;
    }
    return got;
}

bool Tokenizer::ensure(size_t n) {
    while (m_end - m_pos < n) {
        if (n > kBufferBytes) return false;
        if (!fill()) return m_end - m_pos >= n;
    }
    return true;
}

Tokenizer::Next Tokenizer::fail(const char* why) {
    if (m_error.empty()) m_error = why;
    return Next::Error;
}

namespace {

// The line after the one that ends at p (its '\n'), without its '\r's; false when it does
// not end before end (when the data ends there, its last line ends there).
bool lineAfter(const char*& p, const char* end, bool cut, std::string_view& line) {
    const char* start = p + 1;
    if (start > end) return false;
    const void* nl = std::memchr(start, '\n', size_t(end - start));
    if (!nl && cut) return false;
    p = nl ? static_cast<const char*>(nl) : end;
    line = std::string_view(start, size_t(p - start));
    while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return true;
}

// Whether a window of the stream holds a section start of one of the names. The window's
// first byte counts only as the end of the line before; cut: the window ends before the data,
// and the next one repeats its last `overlap` bytes (a start cut within them is left to it).
bool sectionInWindow(const char* data, size_t size, bool cut, size_t overlap,
                     std::initializer_list<std::string_view> names) {
    static constexpr std::string_view kWord = "SECTION";
    const char* end = data + size;
    for (const char* p = data + 1; p < end;) {
        const void* s = std::memchr(p, 'S', size_t(end - p));
        if (!s) return false;
        const char* at = static_cast<const char*>(s);
        p = at + 1;
        if (at[-1] != '\n') continue;
        // A start the window cuts: the next window sees it whole, or (a line too long) it counts.
        const bool seenAgain = size_t(end - at) + 1 < overlap;
        if (size_t(end - at) < kWord.size()) return cut && !seenAgain;
        if (std::memcmp(at, kWord.data(), kWord.size()) != 0) continue;
        const char* q = at + kWord.size();
        while (q < end && *q == '\r') ++q;
        if (q == end) return cut && !seenAgain;
        if (*q != '\n') continue;
        std::string_view code, name;
        if (!lineAfter(q, end, cut, code) || !lineAfter(q, end, cut, name)) return cut && !seenAgain;
        const std::string upper = upperAscii(name);
        for (const std::string_view n : names)
            if (upper == n) return true;
    }
    return false;
}

} // namespace

bool Tokenizer::sectionAhead(int64_t consumed, std::initializer_list<std::string_view> names) const {
    if (m_binary) return true;
    // Windows overlap so that a line cut by one is whole in the next.
    constexpr size_t kWindow = size_t(1) << 20, kOverlap = 4096;
    if (m_fd < 0) {
        const size_t from = consumed > 0 ? size_t(consumed) - 1 : 0;
        if (!m_mem || from >= size_t(m_size)) return false;
        // A memory stream is one window; its first line is taken as whole.
        return sectionInWindow(m_mem + from, size_t(m_size) - from, false, 0, names);
    }
    std::vector<char> buf(kWindow);
    int64_t at = consumed > 0 ? consumed - 1 : 0;
    for (;;) {
        size_t got = 0;
        while (got < kWindow) {
            const ssize_t n = ::pread(m_fd, buf.data() + got, kWindow - got, at + int64_t(got));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return true;
            if (n == 0) break;
            got += size_t(n);
        }
        const bool cut = got == kWindow;
        if (sectionInWindow(buf.data(), got, cut, kOverlap, names)) return true;
        if (!cut) return false;
        at += int64_t(kWindow - kOverlap);
    }
}

bool Tokenizer::readLine(std::string_view& line, bool& atEnd) {
    atEnd = false;
    for (;;) {
        const char* start = m_data + m_pos;
        const void* nl = std::memchr(start, '\n', m_end - m_pos);
        if (nl) {
            const size_t len = size_t(static_cast<const char*>(nl) - start);
            if (len >= kBufferBytes) return false;
            line = std::string_view(start, len);
            m_pos += len + 1;
            m_consumed += int64_t(len + 1);
            while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            return true;
        }
        if (m_end - m_pos >= kBufferBytes) return false; // a line longer than the buffer
        if (!fill()) {
            if (m_pos == m_end) {
                atEnd = true;
                return false;
            }
            // The last line of the data, without a line end.
            if (m_end - m_pos >= kBufferBytes) return false;
            line = std::string_view(start, m_end - m_pos);
            m_consumed += int64_t(m_end - m_pos);
            m_pos = m_end;
            while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            return true;
        }
    }
}

bool Tokenizer::detect() {
    m_detected = true;
    ensure(kSentinelBytes + 3);
    const size_t have = m_end - m_pos;
    if (have >= kSentinelBytes && std::memcmp(m_data + m_pos, kSentinel, kSentinelBytes) == 0) {
        m_binary = true;
        m_pos += kSentinelBytes;
        m_consumed += int64_t(kSentinelBytes);
        const unsigned char* p = reinterpret_cast<const unsigned char*>(m_data + m_pos);
        const size_t left = m_end - m_pos;
        if (left >= 2 && p[0] == 0 && p[1] == 0) m_twoByteCodes = true;
        else if (left >= 2 && p[0] == 0xE7 && p[1] == 0x03) m_twoByteCodes = true;
        return true;
    }
    if (have >= 3 && std::memcmp(m_data + m_pos, "\xEF\xBB\xBF", 3) == 0) {
        m_pos += 3;
        m_consumed += 3;
    }
    return true;
}

Tokenizer::Next Tokenizer::next(Token& t) {
    if (!m_detected) detect();
    return m_binary ? nextBinary(t) : nextAscii(t);
}

// The next group of an ASCII stream, handed to out by its type (real, integer, handle with its
// value and text, text).
template <class Out>
Tokenizer::Next Tokenizer::nextAsciiTo(Out& out) {
    std::string_view line;
    bool atEnd = false;
    if (!readLine(line, atEnd)) return atEnd ? Next::End : fail("line too long");
    int64_t code = 0;
    if (!parseInt(line, &code) || code < 0 || code > kMaxCode) return fail("bad group code");
    if (!readLine(line, atEnd)) return fail(atEnd ? "data cut after a group code" : "line too long");
    switch (itemTypeOf(int(code))) {
    case ItemType::Real: {
        double v;
        if (!parseReal(line, &v)) return fail("bad real value");
        out.real(int(code), v);
        break;
    }
    case ItemType::Int: {
        int64_t v;
        if (!parseInt(line, &v)) return fail("bad integer value");
        out.integer(int(code), v);
        break;
    }
    case ItemType::Handle: {
        uint64_t h = 0;
        // A handle that is not hexadecimal is kept as none.
        out.handle(int(code), parseHex(line, &h) ? int64_t(h) : 0, line);
        break;
    }
    case ItemType::Text:
        out.text(int(code), line);
        break;
    }
    return Next::Token;
}

namespace {

// The groups of nextAsciiTo as tokens.
struct TokenOut {
    Token& t;
    void set(int code, ItemType type) {
        t.code = code;
        t.type = type;
        t.binaryChunk = false;
    }
    void real(int code, double v) {
        set(code, ItemType::Real);
        t.real = v;
    }
    void integer(int code, int64_t v) {
        set(code, ItemType::Int);
        t.integer = v;
    }
    void handle(int code, int64_t v, std::string_view text) {
        set(code, ItemType::Handle);
        t.integer = v;
        t.text = text;
    }
    void text(int code, std::string_view text) {
        set(code, ItemType::Text);
        t.text = text;
    }
};

} // namespace

Tokenizer::Next Tokenizer::nextAscii(Token& t) {
    TokenOut out{t};
    return nextAsciiTo(out);
}

Tokenizer::Next Tokenizer::nextBinary(Token& t) {
    if (m_pos == m_end && !ensure(1)) return Next::End;
    const size_t codeBytes = m_twoByteCodes ? 2 : 1;
    if (!ensure(codeBytes)) return fail("data cut inside a group code");
    const unsigned char* p = reinterpret_cast<const unsigned char*>(m_data + m_pos);
    int code;
    size_t used = codeBytes;
    if (m_twoByteCodes) {
        code = readLe<int16_t>(m_data + m_pos);
    } else if (p[0] == 255) {
        if (!ensure(3)) return fail("data cut inside a group code");
        code = readLe<int16_t>(m_data + m_pos + 1);
        used = 3;
    } else {
        code = p[0];
    }
    if (code < 0 || code > kMaxCode) return fail("bad group code");
    m_pos += used;
    m_consumed += int64_t(used);
    t.code = code;
    t.type = itemTypeOf(code);
    t.binaryChunk = false;
    const int width = binaryWidth(code);
    if (width > 0) {
        if (!ensure(size_t(width))) return fail("data cut inside a value");
        const char* v = m_data + m_pos;
        if (t.type == ItemType::Real) {
            t.real = readLe<double>(v);
            if (!std::isfinite(t.real)) return fail("real value not finite");
        } else {
            switch (width) {
            case 1: t.integer = static_cast<unsigned char>(*v); break;
            case 2: t.integer = readLe<int16_t>(v); break;
            case 4: t.integer = readLe<int32_t>(v); break;
            default: t.integer = readLe<int64_t>(v); break;
            }
        }
        m_pos += size_t(width);
        m_consumed += width;
        return Next::Token;
    }
    if (width < 0) {
        if (!ensure(1)) return fail("data cut inside a chunk length");
        const size_t n = static_cast<unsigned char>(m_data[m_pos]);
        if (!ensure(1 + n)) return fail("chunk longer than the data left");
        t.text = std::string_view(m_data + m_pos + 1, n);
        t.binaryChunk = true;
        m_pos += 1 + n;
        m_consumed += int64_t(1 + n);
        return Next::Token;
    }
    // A zero-terminated string.
    for (size_t scanned = 0;;) {
        const char* start = m_data + m_pos;
        const void* z = std::memchr(start + scanned, 0, m_end - m_pos - scanned);
        if (z) {
            const size_t len = size_t(static_cast<const char*>(z) - start);
            if (len >= kBufferBytes) return fail("string longer than the buffer");
            t.text = std::string_view(start, len);
            m_pos += len + 1;
            m_consumed += int64_t(len + 1);
            break;
        }
        scanned = m_end - m_pos;
        if (scanned >= kBufferBytes) return fail("string longer than the buffer");
        if (!fill()) return fail("data cut inside a string");
    }
    if (t.type == ItemType::Handle) {
        uint64_t h = 0;
        t.integer = parseHex(t.text, &h) ? int64_t(h) : 0;
    } else if (t.type != ItemType::Text) {
        return fail("string where a number belongs");
    }
    return Next::Token;
}

// ---- TokenPipe --------------------------------------------------------------------------------

namespace {

constexpr size_t kPipeBatch = 8192; // groups handed over at a time
constexpr size_t kPipeAhead = 4;    // batches the worker may be ahead
constexpr size_t kPipeTextBytes = size_t(64) << 10; // first room for a batch's texts

using PipeGroup = TokenPipe::Group;
static_assert(sizeof(PipeGroup) == 16);

// Batches sit on cache lines of their own: the worker fills one while the reader reads another.
struct alignas(128) PipeBatch {
    std::vector<PipeGroup> groups; // kPipeBatch, of which `count` are filled
    size_t count = 0;
    std::unique_ptr<char[]> texts;
    size_t textRoom = 0; // bytes of texts
    size_t textUsed = 0;
    int64_t end = 0;    // stream offset after the last group
    bool last = false;  // the stream ends after these groups, with `result`
    Tokenizer::Next result = Tokenizer::Next::End;
    bool noMemory = false;
    std::string error;
    bool binary = false;
    std::string_view text(const PipeGroup& g) const {
        uint32_t n;
        std::memcpy(&n, texts.get() + g.textAt, sizeof n);
        return std::string_view(texts.get() + g.textAt + sizeof n, n);
    }
    // Room for n more bytes of texts (a larger buffer keeps what is there).
    char* textAt(size_t n) {
        if (textRoom - textUsed < n) {
            const size_t room = std::max({textRoom * 2, textUsed + n, kPipeTextBytes});
            std::unique_ptr<char[]> more(new char[room]);
            if (textUsed) std::memcpy(more.get(), texts.get(), textUsed);
            texts = std::move(more);
            textRoom = room;
        }
        return texts.get() + textUsed;
    }
};

// Groups are gathered a few at a time in a block that stays in the cache and copied into the
// batch together: storing each group straight into batch memory that the reader's core held
// keeps stores waiting for the line, and the tokenizer's loads of what it just stored wait
// behind them.
constexpr size_t kPipeStage = 64;
static_assert(kPipeBatch % kPipeStage == 0);

} // namespace

// What Tokenizer::next does once the stream's form is known, without asking again per group.
struct PipeFill {
    static bool ascii(const Tokenizer& tk) { return tk.m_detected && !tk.m_binary; }
    template <class Out>
    static Tokenizer::Next nextAscii(Tokenizer& tk, Out& out) {
        return tk.nextAsciiTo(out);
    }
};

namespace {

// A text (or a handle's text and value) into the batch's texts: a 4-byte length, the bytes, and
// for a handle its value after them.
void storeText(PipeBatch& b, PipeGroup& g, std::string_view text, const int64_t* handle) {
    const uint32_t len = uint32_t(text.size());
    const size_t need = sizeof len + len + (handle ? sizeof *handle : 0);
    char* at = b.textAt(need);
    g.textAt = b.textUsed;
    std::memcpy(at, &len, sizeof len);
    std::memcpy(at + sizeof len, text.data(), len);
    if (handle) std::memcpy(at + sizeof len + len, handle, sizeof *handle);
    b.textUsed += need;
}

// An ASCII stream's groups written straight into a batch's group.
struct GroupOut {
    PipeBatch& b;
    PipeGroup* g;
    void head(int code, ItemType type) {
        g->code = int16_t(code);
        g->type = type;
        g->binaryChunk = false;
    }
    void real(int code, double v) {
        head(code, ItemType::Real);
        g->real = v;
    }
    void integer(int code, int64_t v) {
        head(code, ItemType::Int);
        g->integer = v;
    }
    void handle(int code, int64_t v, std::string_view text) {
        head(code, ItemType::Handle);
        storeText(b, *g, text, &v);
    }
    void text(int code, std::string_view text) {
        head(code, ItemType::Text);
        storeText(b, *g, text, nullptr);
    }
};

// The next groups of tk into b, up to a batch or the end of the stream (b.last). A group counts
// once it is whole.
void fillBatch(Tokenizer& tk, PipeBatch& b) {
    b.textUsed = 0;
    b.last = b.noMemory = false;
    b.result = Tokenizer::Next::End;
    b.error.clear();
    PipeGroup* const groups = b.groups.data();
    size_t count = 0;
    alignas(64) PipeGroup stage[kPipeStage];
    size_t staged = 0;
    const bool ascii = PipeFill::ascii(tk);
    try {
        Token t;
        GroupOut out{b, nullptr};
        while (count < kPipeBatch) {
            PipeGroup& g = stage[staged];
            Tokenizer::Next n;
            if (ascii) {
                out.g = &g;
                n = PipeFill::nextAscii(tk, out);
            } else {
                n = tk.next(t);
            }
            if (n != Tokenizer::Next::Token) {
                b.last = true;
                b.result = n;
                b.error = tk.error();
                break;
            }
            if (!ascii) {
                g.code = int16_t(t.code);
                g.type = t.type;
                g.binaryChunk = t.binaryChunk;
                switch (t.type) {
                case ItemType::Real: g.real = t.real; break;
                case ItemType::Int: g.integer = t.integer; break;
                case ItemType::Handle: storeText(b, g, t.text, &t.integer); break;
                case ItemType::Text: storeText(b, g, t.text, nullptr); break;
                }
            }
            if (++staged == kPipeStage) {
                std::memcpy(groups + count, stage, sizeof stage);
                count += staged;
                staged = 0;
            }
        }
    } catch (const std::bad_alloc&) {
        b.last = true;
        b.result = Tokenizer::Next::Error;
        b.noMemory = true;
    } catch (...) {
        b.last = true;
        b.result = Tokenizer::Next::Error;
        b.error = "read error";
    }
    std::memcpy(groups + count, stage, staged * sizeof *stage);
    count += staged;
    b.count = count;
    b.binary = tk.binary();
    b.end = tk.offset();
}

} // namespace

// Whoever holds `tokenizer` fills the next batch from it: the worker, or the reader when no
// batch is ready and the worker is not filling one. A batch the worker fills is queued before
// it lets the tokenizer go, so that batches are read in the order of the stream.
struct TokenPipe::Shared {
    std::mutex mutex;
    std::condition_variable ready, room;
    std::deque<std::unique_ptr<PipeBatch>> full;   // read, in order
    std::vector<std::unique_ptr<PipeBatch>> spare; // free to be filled
    bool stop = false;
    std::mutex tokenizer;
    bool ended = false; // the last batch is filled (under `tokenizer`)
    std::thread worker;
    // The reader's side, away from what the worker touches.
    alignas(128) std::unique_ptr<PipeBatch> current;
};

TokenPipe::TokenPipe(Tokenizer& tk, Ahead ahead) : m_tk(tk) {
    if (tk.size() < kWorkerBytes) return;
    try {
        auto sh = std::make_unique<Shared>();
        // Every batch made now: the worker is ahead by at most all but the one being read.
        for (size_t i = 0; i <= kPipeAhead; ++i) {
            sh->spare.push_back(std::make_unique<PipeBatch>());
            sh->spare.back()->groups.resize(kPipeBatch);
        }
        Shared& shared = *sh;
        if (ahead == Ahead::Worker) sh->worker = std::thread([this, &shared] { work(shared); });
        m_shared = std::move(sh);
    } catch (...) {
        // No thread, or no memory for one: the caller's thread reads.
        m_shared.reset();
    }
}

TokenPipe::~TokenPipe() {
    if (!m_shared) return;
    {
        std::lock_guard<std::mutex> lock(m_shared->mutex);
        m_shared->stop = true;
    }
    m_shared->room.notify_all();
    if (m_shared->worker.joinable()) m_shared->worker.join();
}

void TokenPipe::work(Shared& sh) {
    for (;;) {
        std::unique_ptr<PipeBatch> b;
        {
            std::unique_lock<std::mutex> lock(sh.mutex);
            sh.room.wait(lock, [&sh] { return sh.stop || !sh.spare.empty(); });
            if (sh.stop) return;
            b = std::move(sh.spare.back());
            sh.spare.pop_back();
        }
        bool last;
        {
            std::lock_guard<std::mutex> tokenizer(sh.tokenizer);
            if (sh.ended) {
                // The reader filled the last batch.
                std::lock_guard<std::mutex> lock(sh.mutex);
                sh.spare.push_back(std::move(b));
                return;
            }
            fillBatch(m_tk, *b);
            last = b->last;
            sh.ended = last;
            std::lock_guard<std::mutex> lock(sh.mutex);
            sh.full.push_back(std::move(b));
        }
        sh.ready.notify_one();
        if (last) return;
    }
}

Tokenizer::Next TokenPipe::refill(Token& t) {
    if (!m_shared) return m_tk.next(t);
    Shared& sh = *m_shared;
    if (sh.current && sh.current->last) {
        if (sh.current->noMemory) throw std::bad_alloc();
        return sh.current->result;
    }
    {
        std::unique_lock<std::mutex> lock(sh.mutex);
        if (sh.current) sh.spare.push_back(std::move(sh.current));
        while (sh.full.empty()) {
            // None ready and the worker not filling one: the reader fills the next itself.
            if (!sh.spare.empty() && sh.tokenizer.try_lock()) {
                std::unique_ptr<PipeBatch> b = std::move(sh.spare.back());
                sh.spare.pop_back();
                lock.unlock();
                // Not at the end: the last batch, once filled, is queued or being read.
                fillBatch(m_tk, *b);
                sh.ended = b->last;
                sh.tokenizer.unlock();
                sh.current = std::move(b);
                break;
            }
            // Without a worker the tokenizer is free: a failed try was spurious.
            if (!sh.worker.joinable()) continue;
            sh.room.notify_one();
            sh.ready.wait(lock);
        }
        if (!sh.current) {
            sh.current = std::move(sh.full.front());
            sh.full.pop_front();
        }
    }
    sh.room.notify_one();
    const PipeBatch& b = *sh.current;
    m_at = b.groups.data();
    m_end = m_at + b.count;
    m_texts = b.texts.get();
    return m_at == m_end ? refill(t) : next(t);
}

const std::string& TokenPipe::error() const {
    if (m_shared && m_shared->current && m_shared->current->last) return m_shared->current->error;
    return m_tk.error();
}

bool TokenPipe::binary() const {
    if (m_shared) return m_shared->current && m_shared->current->binary;
    return m_tk.binary();
}

bool TokenPipe::sectionAhead(std::initializer_list<std::string_view> names) {
    if (!m_shared) return m_tk.sectionAhead(m_tk.offset(), names);
    Shared& sh = *m_shared;
    std::lock_guard<std::mutex> lock(sh.mutex);
    // The groups read ahead, then the stream after the last of them.
    bool section = false; // the group before was (0, SECTION)
    const auto look = [&](const PipeBatch& b, size_t from) {
        for (size_t i = from; i < b.count; ++i) {
            const PipeGroup& g = b.groups[i];
            const bool text = g.type == ItemType::Text;
            if (section && g.code == 2 && text) {
                const std::string upper = upperAscii(b.text(g));
                for (const std::string_view n : names)
                    if (upper == n) return true;
            }
            section = g.code == 0 && text && b.text(g) == "SECTION";
        }
        return false;
    };
    const PipeBatch* lastBatch = sh.current.get();
    if (lastBatch && look(*lastBatch, size_t(m_at - lastBatch->groups.data()))) return true;
    for (const auto& b : sh.full) {
        if (look(*b, 0)) return true;
        lastBatch = b.get();
    }
    // A section opened by the last group read ahead names itself in the stream.
    if (section) return true;
    if (!lastBatch) return m_tk.sectionAhead(0, names);
    if (lastBatch->last) return false;
    return m_tk.sectionAhead(lastBatch->end, names);
}

} // namespace morrit
