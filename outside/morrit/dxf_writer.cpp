// The ASCII DXF writer of the built database, and the pass that brings records down to what an
// older format has.
#include "outside/morrit/engine.h"
#include "outside/morrit/loader.h"

#include <QIODevice>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>

namespace morrit {

namespace {

constexpr double kWritePi = 3.14159265358979323846;

// ---- output ---------------------------------------------------------------------------------

// The lines of group codes 0 to 999: right-aligned in three columns and CR LF, padded to 8 bytes.
struct CodeLines {
    // Eight bytes a line although only five count, for example "  8\r\n" for code 8 and " 62\r\n"
    // for 62. The zero tail lets code() copy a line as one fixed block of 8.
    char line[1000][8];
    constexpr CodeLines() : line{} {
        for (int c = 0; c < 1000; ++c) {
            line[c][0] = c >= 100 ? char('0' + c / 100) : ' ';
            // The remainder by 10 strips the hundreds: for 370, 37 % 10 gives the middle digit 7.
            // Below 10 the column is a blank.
            line[c][1] = c >= 10 ? char('0' + c / 10 % 10) : ' ';
            line[c][2] = char('0' + c % 10);
            line[c][3] = '\r';
            line[c][4] = '\n';
        }
    }
};

const CodeLines& codeLines() {
    // Built at compile time, so the lookup in code() has no start-up cost or first-use work.
    static constexpr CodeLines kLines;
    return kLines;
}

// Buffers the output in one block and hands it to the device when the block is full. m_p is the
// next free byte; a writer first takes room and then writes through m_p unchecked. code() takes
// kMaxLine bytes, which cover both its own line and one number line after it, so the number
// writers below take no room of their own.
class DxfOut {
public:
    explicit DxfOut(QIODevice& dev) : m_dev(dev), m_buf(new char[kBufSize]()) {}
    // Has to be called once at the end: nothing else pushes out the last partly filled buffer.
    // False when some write to the device, early or late, took fewer bytes than given.
    bool finish() {
        flush();
        return m_ok;
    }
    void code(int c) {
        room(kMaxLine);
        // Eight bytes are copied but the position moves five, so the padding is overwritten by
        // what follows. Codes outside the table, such as 1001 or 1071 of extended data, take the
        // slower way below.
        if (c >= 0 && c < 1000) {
            // Right-aligned in three columns with its line end, from the table.
            std::memcpy(m_p, codeLines().line[c], 8);
            m_p += 5;
            return;
        }
        char tmp[16];
        const size_t n = size_t(std::to_chars(tmp, tmp + sizeof tmp, c).ptr - tmp);
        // Pads on the left to three columns; a code of four digits gets no blank.
        for (size_t i = n; i < 3; ++i) *m_p++ = ' ';
        std::memcpy(m_p, tmp, n);
        m_p += n;
        eol();
    }
    // An empty value still gives an empty line, because a group is always two lines and a reader
    // would otherwise take the next code for the value.
    void text(int c, std::string_view v) {
        code(c);
        // A value never holds a line break.
        while (!v.empty()) {
            // A value longer than the buffer goes out in pieces, each leaving space for its line
            // end. Taking room for a piece may flush, so what was written before it need not be in
            // the buffer any more.
            const size_t n = std::min(v.size(), kBufSize - kMaxLine);
            room(n + 2);
            std::memcpy(m_p, v.data(), n);
            // Breaks become blanks one for one, so the length stays n: "A\r\nB" is written as "A",
            // two blanks and "B". A break left in would shift the pairing of code and value lines
            // for the rest of the file.
            for (size_t i = 0; i < n; ++i)
                if (m_p[i] == '\r' || m_p[i] == '\n') m_p[i] = ' ';
            m_p += n;
            v.remove_prefix(n);
        }
        room(2);
        eol();
    }
    // A text known to hold no line break (the writer's own names and markers).
    void literal(int c, std::string_view v) {
        code(c);
        // Unlike text(), this does not split the value, so it has to fit in the buffer together
        // with its line end.
        room(v.size() + 2);
        std::memcpy(m_p, v.data(), v.size());
        m_p += v.size();
        eol();
    }
    void integer(int c, int64_t v) {
        code(c);
        // An int64_t needs at most 20 characters with its sign, so the 24 offered suffice and the
        // result is not checked for an error.
        m_p = std::to_chars(m_p, m_p + 24, v).ptr;
        eol();
    }
    void real(int c, double v) {
        code(c);
        // Minus zero compares equal to 0.0 and so ends here too. Handling zero first also keeps
        // the bit pattern 0 out of the cache below, where it marks an empty slot.
        if (!std::isfinite(v) || v == 0.0) {
            // No "-0.0"; non-finite values as 0.
            std::memcpy(m_p, "0.0\r\n", 5);
            m_p += 5;
            return;
        }
        // Drawings repeat their coordinates: the texts of recent values are kept by their bits.
        uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        // The top 10 bits of the product pick one of 1024 slots. Two values that fall on the same
        // slot simply replace each other; the full bits are compared, so a collision costs time
        // and never gives a wrong text.
        RealText& kept = m_realTexts[(bits * 0x9E3779B97F4A7C15ull) >> (64 - kRealTextBits)];
        if (kept.bits == bits) {
            // Copies the whole 23 byte field whatever the length, then moves on by the real
            // length. The room taken by code() covers the surplus.
            std::memcpy(m_p, kept.text, sizeof kept.text);
            m_p += kept.len;
            return;
        }
        char* const from = m_p;
        // fixedReal writes the line end itself when it succeeds; this branch adds its own. For
        // example 123456.0 is out of its range, comes out as "123456" and gets ".0", while a text
        // with an exponent such as "1e+20" is left as it is.
        if (!fixedReal(v)) {
            // The shortest text that reads back as v, with a point added when it has none.
            bool dotted = false;
            m_p = std::to_chars(m_p, m_p + 40, v).ptr;
            for (const char* q = from; q < m_p; ++q)
                if (*q == '.' || *q == 'e') {
                    dotted = true;
                    break;
                }
            if (!dotted) {
                m_p[0] = '.';
                m_p[1] = '0';
                m_p += 2;
            }
            eol();
        }
        const size_t len = size_t(m_p - from);
        // The longest shortest forms, with sign, 17 digits and exponent, do not fit the field with
        // their line end and are worked out again each time.
        if (len <= sizeof kept.text) {
            kept.bits = bits;
            kept.len = uint8_t(len);
            std::memcpy(kept.text, from, len);
        }
    }
    // Bytes written as they are.
    void raw(std::string_view b) {
        // The bytes have to fit in the buffer as one piece; there is no splitting as in text().
        room(b.size());
        std::memcpy(m_p, b.data(), b.size());
        m_p += b.size();
    }
    // Bytes of a string as raw does; a short one whose storage holds kShortCopy bytes (its
    // capacity) copied in one piece of that size.
    static constexpr size_t kShortCopy = 64;
    void shortRaw(const std::string& b) {
        if (b.size() > kShortCopy || b.capacity() < kShortCopy) {
            raw(b);
            return;
        }
        // Room is taken for the full 64 bytes, not for the size, because that many are written.
        // The surplus is overwritten by the next output, as only size() bytes are passed over.
        room(kShortCopy);
        std::memcpy(m_p, b.data(), kShortCopy);
        m_p += b.size();
    }
    // A handle's hexadecimal digits and line end, after its group code line. Handles written
    // this way mostly follow each other: the text of the last one is counted up.
    void hexLine(uint64_t v) {
        room(kMaxLine);
        // Counts the kept text up by one instead of formatting anew. "1AF" becomes "1B0": the F
        // turns to 0 and carries, the A turns to B and ends the carry.
        if (m_hexLen > 0 && v == m_hexValue + 1) {
            int i = m_hexLen - 1;
            for (; i >= 0; --i) {
                char& d = m_hexText[i];
                if (d == 'F') {
                    d = '0';
                    continue;
                }
                // The letters do not follow the digits in the character set, so the step from 9 to
                // A needs its own case.
                d = d == '9' ? 'A' : char(d + 1);
                break;
            }
            // Each digit was F, so the number grows by one place: "FF" has become "00" by now, is
            // moved right by one and gets a leading 1, giving "100".
            if (i < 0) {
                std::memmove(m_hexText + 1, m_hexText, size_t(m_hexLen));
                m_hexText[0] = '1';
                ++m_hexLen;
            }
        } else {
            static constexpr char kHex[] = "0123456789ABCDEF";
            uint64_t x = v;
            // The number of bits rounded up to whole hexadecimal digits. 0x1AF has 9 bits, so 55
            // leading zeros, and (67 - 55) / 4 is 3. The "| 1" gives zero one digit and keeps the
            // builtin from its undefined case of 0.
            m_hexLen = (67 - __builtin_clzll(x | 1)) / 4;
            for (int i = m_hexLen - 1; i >= 0; --i) {
                m_hexText[i] = kHex[x & 0xF];
                x >>= 4;
            }
        }
        m_hexValue = v;
        // Always 16 bytes, the longest handle; the position then moves by the digits in use.
        std::memcpy(m_p, m_hexText, 16);
        m_p += m_hexLen;
        eol();
    }
    // At least n free bytes; the write position. The bytes from it stay in the buffer until
    // the next flush (flushes() counts them).
    const char* reserve(size_t n) {
        room(n);
        return m_p;
    }
    const char* pos() const { return m_p; }
    uint64_t flushes() const { return m_flushes; }
    void handle(int c, uint64_t v) {
        code(c);
        // Upper-case hexadecimal, without leading zeros.
        static constexpr char kHex[] = "0123456789ABCDEF";
        // Same count of digits as in hexLine: 0x10 has 59 leading zeros, and (67 - 59) / 4 is 2.
        // The digits are then filled in from the right, and a handle of 0 is written as "0".
        const int n = (67 - __builtin_clzll(v | 1)) / 4;
        for (int i = n - 1; i >= 0; --i) {
            m_p[i] = kHex[v & 0xF];
            v >>= 4;
        }
        m_p += n;
        eol();
    }

    // The two digits of n stand at offset 2n, so 42 is read from offset 84. One division by 100
    // thus yields two characters.
    static constexpr char kDigitPairs[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                                          "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                                          "8081828384858687888990919293949596979899";

    // A value of 0.1 to 1e5 in magnitude with at most four decimals (most drawing coordinates)
    // with its line end: its shortest text is its fixed form with the fewest decimals that read
    // back, and in that range the fixed form is never longer than the exponent form. False
    // (nothing written) for other values.
    bool fixedReal(double v) {
        const double a = std::fabs(v);
        // Written as a negated test so that a NaN is refused as well.
        if (!(a >= 0.1 && a < 1e5)) return false;
        static constexpr double kPow[] = {1.0, 10.0, 100.0, 1000.0, 10000.0};
        // Tries 0 to 4 decimals and takes the first that reads back as the same value, which makes
        // the text the shortest. For 12.5, k = 0 rounds to 12 and fails; k = 1 gives 125, and 125
        // / 10 is 12.5 again.
        for (int k = 0; k < 5; ++k) {
            // Rounded to the nearest integer, ties to even, as nearbyint in the default mode:
            // below 2^52, adding and taking away 2^52 leaves no fraction. m and 10^k are exact,
            // so the quotient is the decimal read back.
            const double m = (a * kPow[k] + 0x1p52) - 0x1p52;
            if (m / kPow[k] != a) continue;
            // The digits of m, at least k + 1 of them (a zero before the point), pairs from
            // the right; then the last k move one place on for the point.
            const uint32_t n = uint32_t(m);
            int nd = n < 10 ? 1 : n < 100 ? 2 : n < 1000 ? 3 : n < 10000 ? 4 : n < 100000 ? 5
                   : n < 1000000 ? 6 : n < 10000000 ? 7 : n < 100000000 ? 8 : 9;
            // Makes sure there is a digit before the point: 0.5 gives m = 5 with k = 1, which is
            // widened to "05" and ends up as "0.5".
            if (nd < k + 1) nd = k + 1;
            char* p = m_p;
            // The digits are worked out from the magnitude, so the sign is put in front here and p
            // moves past it.
            if (v < 0) *p++ = '-';
            char* e = p + nd;
            uint32_t x = n;
            // Fills from the right end e towards p, two digits a turn; the one or two digits left
            // over and leading zeros follow after the loop.
            while (x >= 100) {
                e -= 2;
                std::memcpy(e, kDigitPairs + (x % 100) * 2, 2);
                x /= 100;
            }
            if (x >= 10) {
                e -= 2;
                std::memcpy(e, kDigitPairs + x * 2, 2);
            } else {
                *--e = char('0' + x);
            }
            while (e > p) *--e = '0';
            p += nd;
            // A whole number gets ".0", the same mark of a real that real() adds to its own texts.
            if (k == 0) {
                p[0] = '.';
                p[1] = '0';
                p += 2;
            } else {
                // Moves the last k digits one place right for the point. For 3.25 the digits are
                // "325" and k = 2: "25" moves on and the point takes its old place. Four bytes are
                // always copied, so with a smaller k some bytes past the digits move too; they lie
                // beyond the number and are overwritten.
                char frac[4];
                std::memcpy(frac, p - k, 4);
                std::memcpy(p - k + 1, frac, 4);
                p[-k] = '.';
                ++p;
            }
            p[0] = '\r';
            p[1] = '\n';
            m_p = p + 2;
            return true;
        }
        return false;
    }

private:
    static constexpr size_t kBufSize = size_t(1) << 20;
    // Room for a group code line and one number line.
    static constexpr size_t kMaxLine = 128;
    void eol() {
        m_p[0] = '\r';
        m_p[1] = '\n';
        m_p += 2;
    }
    // At least n free bytes in the buffer.
    void room(size_t n) {
        // After a flush the whole buffer is free, so a request above kBufSize could not be met;
        // callers have to stay within it.
        if (size_t(m_buf.get() + kBufSize - m_p) < n) flush();
    }
    void flush() {
        // Counted even when nothing is written, because what holders of a reserve() position need
        // to know is that m_p went back to the start.
        ++m_flushes;
        const qint64 n = qint64(m_p - m_buf.get());
        // After one failed write the rest is dropped, but the position is still reset. The writers
        // can therefore run on without checks, and finish() reports the failure.
        if (m_ok && n > 0 && m_dev.write(m_buf.get(), n) != n) m_ok = false;
        m_p = m_buf.get();
    }
    // Not owned: the device has to be open for writing and outlive this object.
    QIODevice& m_dev;
    // Declared before m_p on purpose: members are initialised in this order, and m_p takes its
    // start from this buffer.
    std::unique_ptr<char[]> m_buf;
    char* m_p = m_buf.get();
    bool m_ok = true;
    uint64_t m_flushes = 0;
    // Texts of recent reals with their line ends, by a hash of their bits (0: none; zero is
    // never looked up).
    struct RealText {
        uint64_t bits = 0;
        uint8_t len = 0;
        // 23 bytes round the entry to 32 with the bits and the length before it.
        char text[23] = {};
    };
    static constexpr int kRealTextBits = 10;
    std::unique_ptr<RealText[]> m_realTexts{new RealText[size_t(1) << kRealTextBits]};
    // The last handle of hexLine and its digits.
    uint64_t m_hexValue = 0;
    // 0 until the first handle is written, which keeps hexLine from counting up a text that does
    // not exist yet.
    int m_hexLen = 0;
    char m_hexText[17] = {};
};

// Lead byte of a two-byte code page 932 character.
bool sjisLead(unsigned char c) {
    // The second byte of such a character can have the value of a backslash or a brace. The
    // scanners below therefore have to take both bytes together, or they would see codes and
    // groups in the middle of a character.
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// The converter's group markers as MTEXT groups: "{_T(" opens a group, ");}" and ")}" close
// the group open last, "{_T(" or a plain "{" (a stack "\S" still open in the group is ended
// with its ";" first).
std::string renderMarkers(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    // One flag for each group now open, innermost last: true while a "\S" in it waits for its ";".
    // Its size is the nesting depth.
    std::vector<bool> stackOpen;
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (sjisLead(c) && i + 1 < s.size()) {
            out.append(s.substr(i, 2));
            i += 2;
            continue;
        }
        // For example "{_T(abc);}" becomes "{abc}": the opening marker shrinks to a brace, and the
        // closing one to its counterpart.
        if (s.compare(i, 4, "{_T(") == 0) {
            out += '{';
            stackOpen.push_back(false);
            i += 4;
            continue;
        }
        const bool close3 = s.compare(i, 3, ");}") == 0;
        // Without an open group the same characters are ordinary text and are copied below. The
        // longer marker is looked for first, at its ")", so its ";" is swallowed with it.
        if (!stackOpen.empty() && (close3 || s.compare(i, 2, ")}") == 0)) {
            // "{_T(\S1^2);}" becomes "{\S1^2;}". Without the added ";" the stack would run on into
            // the text after the group.
            if (stackOpen.back()) out += ';';
            out += '}';
            stackOpen.pop_back();
            i += close3 ? 3 : 2;
            continue;
        }
        // A backslash is copied together with the character after it, so an escaped brace is not
        // counted as the start or end of a group.
        if (c == '\\' && i + 1 < s.size()) {
            if (s[i + 1] == 'S' && !stackOpen.empty()) stackOpen.back() = true;
            out.append(s.substr(i, 2));
            i += 2;
            continue;
        }
        if (c == '{') stackOpen.push_back(false);
        if (c == '}' && !stackOpen.empty()) stackOpen.pop_back();
        // The first ";" after a "\S" ends the stack, so none is added when the group closes.
        if (c == ';' && !stackOpen.empty()) stackOpen.back() = false;
        out += char(c);
        ++i;
    }
    return out;
}

// An MTEXT string as plain lines (codes dropped, stacks as "a/b").
std::vector<std::string> mtextLines(std::string_view s) {
    // Starts with one line, so back() is valid from the first character on and an empty string
    // gives one empty line rather than none.
    std::vector<std::string> lines(1);
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (sjisLead(c) && i + 1 < s.size()) {
            lines.back().append(s.substr(i, 2));
            i += 2;
            continue;
        }
        if (c == '{' || c == '}') {
            ++i;
            continue;
        }
        // A backslash as the very last character starts no code and is kept as text.
        if (c != '\\' || i + 1 >= s.size()) {
            lines.back() += char(c);
            ++i;
            continue;
        }
        const char k = s[i + 1];
        i += 2;
        switch (k) {
        // Both codes start a new line in the result.
        case 'P':
        case 'X': lines.emplace_back(); break;
        case '~': lines.back() += ' '; break;
        // For the text \\U+0041 the result is \U+005CU+0041, which shows a backslash followed by
        // U+0041. A bare backslash there would make a reader of TEXT show the letter A.
        case '\\':
            // A backslash that would open an escape in TEXT is written as one.
            if (i + 1 < s.size() && (s[i] == 'U' || s[i] == 'u' || s[i] == 'M' || s[i] == 'm') && s[i + 1] == '+')
                lines.back() += "\\U+005C";
            else
                lines.back() += k;
            break;
        case '{':
        case '}': lines.back() += k; break;
        // Switches without an argument: only the letter is dropped, and the search for a ";" is
        // left out, as it would eat the text that follows.
        case 'O': case 'o': case 'L': case 'l': case 'K': case 'k': break;
        case 'S': {
            // a^b; a/b; a#b; as a/b
            while (i < s.size() && s[i] != ';') {
                const char ch = s[i];
                if (ch == '^' || ch == '#') {
                    lines.back() += '/';
                    // The blank after the separator is part of the stack's notation, so "\S1^ 2;"
                    // gives "1/2".
                    if (i + 1 < s.size() && s[i + 1] == ' ') ++i;
                } else {
                    lines.back() += ch;
                }
                ++i;
            }
            // Steps over the closing ";". A stack that lacks it has run to the end of the string.
            if (i < s.size()) ++i;
            break;
        }
        // Codes with an argument go together with everything up to their ";", so "\H2.5;A" leaves
        // "A".
        case 'A': case 'C': case 'F': case 'f': case 'H': case 'Q': case 'T': case 'W': case 'p': {
            while (i < s.size() && s[i] != ';') ++i;
            if (i < s.size()) ++i;
            break;
        }
        default:
            // Unknown codes are kept with their backslash. That lets an escape such as \U+00B0
            // pass through to the TEXT record, where it means the same.
            lines.back() += '\\';
            lines.back() += k;
            break;
        }
    }
    return lines;
}

// ---- reading a record's items ---------------------------------------------------------------

bool isCommonCode(int c) {
    // The groups entityHead() writes in its own order. The loops over an entity's body skip them
    // by this test, so a code added here has to be written there too, or it gets lost.
    return c == 8 || c == 6 || c == 62 || c == 67 || c == 370;
}

// Positions of the first header groups of a record (kNoItem: none).
constexpr uint32_t kNoItem = 0xFFFFFFFFu;
// Holds indexes into the record's items, not values, so a group that is missing can be told from
// one whose value is 0.
struct Common {
    uint32_t layer = kNoItem, ltype = kNoItem, color = kNoItem, space = kNoItem, weight = kNoItem;
};

Common commonOf(const Store& st, uint32_t r) {
    Common c;
    const RecInfo& info = st.info(r);
    // Stops where the extended data starts. Where a code occurs more than once, the first one
    // counts.
    for (uint32_t i = 0; i < info.xdata; ++i) {
        uint32_t* slot;
        switch (st.codeAt(r, i)) {
        case 8: slot = &c.layer; break;
        case 6: slot = &c.ltype; break;
        case 62: slot = &c.color; break;
        case 67: slot = &c.space; break;
        case 370: slot = &c.weight; break;
        default: continue;
        }
        if (*slot == kNoItem) *slot = i;
    }
    return c;
}

// ---- the writer -----------------------------------------------------------------------------

struct FixedHandles {
    // These are written as they stand and never drawn from m_db.nextHandle, so that counter has to
    // run above 0x11. Otherwise a record and one of these tables or dictionaries would share a
    // handle.
    uint64_t blockRecordTable = 1, layerTable = 2, styleTable = 3, ltypeTable = 5, viewTable = 6,
             ucsTable = 7, vportTable = 8, appidTable = 9, dimstyleTable = 0xA, rootDict = 0xC,
             groupDict = 0xD, layoutDict = 0xE, modelLayout = 0xF, paperLayout = 0x10, acadAppid = 0x11;
};

// Writes one database as one DXF file and is used once. run() first completes the database and
// gives out handles, then writes the sections in file order. m_modern, true from AC1012, switches
// on handles, owners, subclass markers and the sections that exist only there. The store and the
// database are changed on the way.
class Writer {
public:
    Writer(QIODevice& dev, Store& st, WriteDb& db, int format)
        : m_out(dev), m_st(st), m_db(db), m_format(format), m_modern(format >= kFmtAC1012) {}

    bool run();

private:
    std::string_view textOf(const Item& it) const {
        // An id the pool does not know gives an empty text, so the group is still written with its
        // value line.
        return m_st.texts().get(it.text).value_or(std::string_view());
    }
    void writeItem(const Item& it) {
        switch (it.type) {
        case ItemType::Real: m_out.real(it.code, it.real); break;
        case ItemType::Int: m_out.integer(it.code, it.integer); break;
        // A handle is stored in the integer field and differs from an Int only in being written in
        // hexadecimal.
        case ItemType::Handle: m_out.handle(it.code, uint64_t(it.integer)); break;
        case ItemType::Text: m_out.text(it.code, textOf(it)); break;
        }
    }
    [[gnu::flatten]] void writeItemAt(uint32_t r, uint32_t i) { writeItem(m_st.item(r, i)); }
    void writeItems(uint32_t r, uint32_t from, uint32_t to, const std::function<bool(int)>& skip = {});
    void writeXData(uint32_t r);
    std::string_view nameOf(uint32_t r, int group = 2) const;
    uint64_t handleOf(uint32_t r);

    void prepare();
    void addDefaults();
    void header();
    void classes();
    void tables();
    void tableHead(const char* name, uint64_t h, size_t count);
    void tableRecords(int kind, const char* type, const char* subclass, uint64_t tableHandle);
    void blocks();
    // pickPaper: a model-space entity whose group 67 is 1 is owned by paper space instead.
    void entity(uint32_t r, uint64_t owner, bool pickPaper = false);
    void entityHead(uint32_t r, const Common& c, uint64_t owner);
    // An entity kept compact: what entity() writes for the record it stands for.
    void compactEntity(size_t index);
    void entities();
    void objects();

    DxfOut m_out;
    Store& m_st;
    WriteDb& m_db;
    int m_format;
    bool m_modern;
    FixedHandles m_fixed;
    // Runs parallel to the store's blocks: entry i belongs to block i, in tables() as in blocks().
    // It is empty before AC1012.
    std::vector<uint64_t> m_blockRecordHandles;
    uint64_t m_modelBR = 0, m_paperBR = 0;
    // SIZE_MAX means not found. Before AC1012 both stay so, and comparing a block's index with
    // them is then false.
    size_t m_modelBlock = SIZE_MAX, m_paperBlock = SIZE_MAX;
    // In upper case and without repeats, "ACAD" first; m_appidHandles runs parallel to it from
    // AC1012.
    std::vector<std::string> m_appids;
    std::vector<uint64_t> m_appidHandles;
    // The bytes of an entity's owner and header groups, kept for the next entity with the
    // same values (most entities share a few layers, line types and colours).
    static constexpr uint64_t kNoValue = ~uint64_t(0);
    // Owner, the bits of the groups present, layer, line type, colour and line weight, in this
    // order.
    static constexpr int kHeadKey = 6;
    struct HeadBytes {
        // An unused slot cannot match a real key: the second field holds presence bits and is at
        // most 31, never all ones.
        uint64_t key[kHeadKey] = {kNoValue, kNoValue, kNoValue, kNoValue, kNoValue, kNoValue};
        std::string bytes;
    };
    // 64 sets of two entries; entityHead() picks the set by a hash.
    std::array<HeadBytes, 128> m_heads;
    // The bytes of the compact entities' headers by index (empty: not kept yet).
    std::vector<std::string> m_compactHeads;
    // The compact entity expected next and the word its reals start at.
    size_t m_compactNext = 0, m_compactReals = 0;
    // By compact kind: its type line and the code line of its handle; its subclass line.
    std::string m_kindHead[kwPoint + 1], m_kindClass[kwPoint + 1];
};

// Empty when the group is missing or holds something other than a text. Header variables ask for
// group 9, table records for the default 2.
std::string_view Writer::nameOf(uint32_t r, int group) const {
    const std::optional<Item> it = m_st.first(r, group);
    if (!it || it->type != ItemType::Text) return {};
    return textOf(*it);
}

uint64_t Writer::handleOf(uint32_t r) {
    // The handle list may be shorter than the store after records were added. The new entries are
    // 0, which means no handle given yet.
    if (r >= m_db.handles.size()) m_db.handles.resize(m_st.recordCount(), 0);
    uint64_t& h = m_db.handles[r];
    // Gives a handle on first asking. From AC1012 prepare() has asked for each record that needs
    // one, so the writing later only reads them; a new one made after the header would not be
    // below $HANDSEED.
    if (h == 0) h = m_db.nextHandle++;
    return h;
}


void Writer::writeItems(uint32_t r, uint32_t from, uint32_t to, const std::function<bool(int)>& skip) {
    // Covers from up to but not including to. The groups of handles, owners and subclass markers
    // are dropped before AC1012, the line weight (370) before AC1015.
    for (uint32_t i = from; i < to; ++i) {
        const int c = m_st.codeAt(r, i);
        if (skip && skip(c)) continue;
        if (!m_modern && (c == 5 || c == 105 || (c >= 330 && c <= 369) || c == 100 || c == 102)) continue;
        if (c == 370 && m_format < kFmtAC1015) continue;
        writeItem(m_st.item(r, i));
    }
}

void Writer::writeXData(uint32_t r) {
    // Extended data are the items from info.xdata to the end of the record. The oldest formats get
    // none, whatever the record holds.
    if (m_format <= kFmtAC1006) return;
    const RecInfo& info = m_st.info(r);
    for (uint32_t i = info.xdata; i < info.count; ++i) writeItem(m_st.item(r, i));
}

bool startsWithCI(std::string_view a, std::string_view b) {
    // The lengths have to be equal, so this compares whole names and is no prefix test:
    // "*Paper_Space" matches "*PAPER_SPACE", while "*Paper_Space0" does not. Only the ASCII
    // letters are folded.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = char(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z') y = char(y - 'a' + 'A');
        if (x != y) return false;
    }
    return true;
}

// Adds the records a reader of the format needs and the database lacks.
void Writer::addDefaults() {
    TextPool& tp = m_st.texts();
    // The table's names are looked up in upper case, so the names given here may be in either
    // case.
    auto has = [&](int kind, const char* name) {
        return m_st.tableNames[size_t(kind)].count(upperAscii(name)) != 0;
    };
    // The name goes in first, fill adds the other groups while the record is still open, and only
    // then is it entered in its table. The handle list grows along, so that it keeps one entry for
    // each record.
    auto addTable = [&](int kind, const char* type, const char* name, auto fill) {
        const uint32_t r = m_st.beginRecord(kind, type);
        m_st.addText(2, tp.intern(name));
        fill();
        m_st.endRecord();
        m_db.handles.resize(m_st.recordCount(), 0);
        m_st.addTableRecord(kind, r, name);
    };
    struct SolidType {
        const char* name;
        const char* desc;
        bool modernOnly;
    };
    for (const SolidType& t : {SolidType{"BYBLOCK", "", true}, {"BYLAYER", "", true}, {"CONTINUOUS", "Solid line", false}}) {
        // BYBLOCK and BYLAYER are added as records only from AC1012; CONTINUOUS is needed in each
        // format.
        if (has(kTabLtype, t.name) || (t.modernOnly && !m_modern)) continue;
        addTable(kTabLtype, "LTYPE", t.name, [&] {
            m_st.addInt(70, 0);
            m_st.addText(3, tp.intern(t.desc));
            m_st.addInt(72, 65);
            m_st.addInt(73, 0);
            m_st.addReal(40, 0.0);
        });
    }
    if (!has(kTabLayer, "0"))
        addTable(kTabLayer, "LAYER", "0", [&] {
            m_st.addInt(70, 0); m_st.addInt(62, 7); m_st.addText(6, tp.intern("CONTINUOUS"));
        });
    if (!has(kTabStyle, "STANDARD"))
        addTable(kTabStyle, "STYLE", "STANDARD", [&] {
            m_st.addInt(70, 0); m_st.addReal(40, 0.0); m_st.addReal(41, 1.0); m_st.addReal(50, 0.0);
            m_st.addInt(71, 0); m_st.addReal(42, 2.5); m_st.addText(3, tp.intern("txt")); m_st.addText(4, tp.intern(""));
        });
    if (m_modern && !has(kTabVport, "*ACTIVE"))
        addTable(kTabVport, "VPORT", "*Active", [&] {
            m_st.addInt(70, 0); m_st.addReal(12, 0.0); m_st.addReal(22, 0.0); m_st.addReal(40, 100.0); m_st.addReal(41, 1.0);
        });
    if (m_format >= kFmtAC1009 && !has(kTabDimstyle, "STANDARD"))
        addTable(kTabDimstyle, "DIMSTYLE", "STANDARD", [&] { m_st.addInt(70, 0); });
    if (m_modern) {
        for (size_t i = 0; i < m_st.blocks.size(); ++i) {
            const std::string_view name = m_st.texts().get(m_st.blocks[i].name).value_or(std::string_view());
            // The first block of each name counts, and later ones are written as ordinary blocks.
            if (startsWithCI(name, "*MODEL_SPACE") && m_modelBlock == SIZE_MAX) m_modelBlock = i;
            if (startsWithCI(name, "*PAPER_SPACE") && m_paperBlock == SIZE_MAX) m_paperBlock = i;
        }
        // Makes a block without entities, only its BLOCK and ENDBLK, and answers its index in the
        // store.
        auto addBlock = [&](const char* name, int paper) {
            const TextId n = tp.intern(name);
            const uint32_t b = m_st.beginRecord(kwBlock, "BLOCK");
            if (paper) m_st.addInt(67, 1);
            m_st.addText(8, tp.intern("0"));
            m_st.addText(2, n);
            m_st.addInt(70, 0);
            m_st.addReal(10, 0.0); m_st.addReal(20, 0.0); m_st.addReal(30, 0.0);
            m_st.endRecord();
            const uint32_t e = m_st.beginRecord(kwEndblk, "ENDBLK");
            if (paper) m_st.addInt(67, 1);
            m_st.addText(8, tp.intern("0"));
            m_st.endRecord();
            m_db.handles.resize(m_st.recordCount(), 0);
            Store::Block blk;
            blk.name = n;
            blk.record = b;
            // The opening and closing records belong to the list, as blocks() writes exactly what
            // stands in it.
            blk.records = {b, e};
            m_st.blocks.push_back(std::move(blk));
            return m_st.blocks.size() - 1;
        };
        // From here on both indexes are valid in modern formats; prepare() uses them to find the
        // owners of the entities without a further check.
        if (m_modelBlock == SIZE_MAX) m_modelBlock = addBlock("*Model_Space", 0);
        if (m_paperBlock == SIZE_MAX) m_paperBlock = addBlock("*Paper_Space", 1);
    }
}

void Writer::prepare() {
    m_db.handles.resize(m_st.recordCount(), 0);
    // Comes before the handles are given out and the names collected, because it adds records and
    // blocks that need both.
    addDefaults();
    // Application names of the extended data.
    m_appids.push_back("ACAD");
    auto collectApps = [&](uint32_t r) {
        const RecInfo& info = m_st.info(r);
        for (uint32_t i = info.xdata; i < info.count; ++i) {
            // Group 1001 names the application whose extended data follow. Each name used has to
            // stand in the APPID table, so they are gathered in upper case and without repeats.
            if (m_st.codeAt(r, i) != 1001) continue;
            const std::string app = upperAscii(textOf(m_st.item(r, i)));
            if (!app.empty() && std::find(m_appids.begin(), m_appids.end(), app) == m_appids.end())
                m_appids.push_back(app);
        }
    };
    for (const auto& t : m_st.tables)
        for (uint32_t r : t) collectApps(r);
    for (uint32_t r : m_st.model)
        if (!isCompactRec(r) && m_st.info(r).xdata < m_st.info(r).count) collectApps(r);
    for (const Store::Block& b : m_st.blocks)
        for (uint32_t r : b.records)
            if (m_st.info(r).xdata < m_st.info(r).count) collectApps(r);
    if (!m_modern) return;
    // Every record written gets its handle now, so that $HANDSEED is above all of them: those
    // made before the write in the order they were made, then those the write made.
    commitPending(m_db, m_st);
    // Header variables and classes are written without a handle and so take none.
    for (uint32_t r = 0; r < m_st.recordCount(); ++r) {
        const int kind = m_st.info(r).kind;
        if (kind != kwHeaderVar && kind != kwClass) handleOf(r);
    }
    // Block records are no records of the store, so their handles are drawn separately, one for
    // each block and after those of the records.
    for (size_t i = 0; i < m_st.blocks.size(); ++i) m_blockRecordHandles.push_back(m_db.nextHandle++);
    m_modelBR = m_blockRecordHandles[m_modelBlock];
    m_paperBR = m_blockRecordHandles[m_paperBlock];
    m_appidHandles.clear();
    // The first name is "ACAD", which has a fixed handle; the others draw theirs from the counter.
    // These are the last handles given out before the header is written.
    for (size_t i = 0; i < m_appids.size(); ++i) m_appidHandles.push_back(i == 0 ? m_fixed.acadAppid : m_db.nextHandle++);
}

// Has to run after prepare(), because $HANDSEED is written from the counter and must lie above the
// handles used later in the file.
void Writer::header() {
    m_out.literal(0, "SECTION");
    m_out.literal(2, "HEADER");
    const std::string_view version = versionOfFormat(m_format);
    m_out.literal(9, "$ACADVER");
    m_out.text(1, version);
    // The texts are code page 932: a file that does not say so would be read in another.
    if (m_st.header.find("$DWGCODEPAGE") == m_st.header.end()) {
        m_out.literal(9, "$DWGCODEPAGE");
        m_out.literal(3, "ANSI_932");
    }
    bool seedWritten = false;
    for (uint32_t r : m_db.headerList) {
        const std::string_view name = nameOf(r, 9);
        // The version was already written from the target format; the database's own would
        // describe another.
        if (name == "$ACADVER") continue;
        if (name == "$HANDSEED") {
            // The stored seed is replaced by the first handle still free. A second $HANDSEED is
            // dropped, and older formats get none.
            if (!m_modern || seedWritten) continue;
            m_out.text(9, name);
            m_out.handle(5, m_db.nextHandle);
            seedWritten = true;
            continue;
        }
        m_out.text(9, name);
        const RecInfo& info = m_st.info(r);
        for (uint32_t i = 0; i < info.xdata; ++i) {
            const int c = m_st.codeAt(r, i);
            if (c == 9) continue;
            writeItem(m_st.item(r, i));
        }
    }
    // The database had no $HANDSEED to replace, so it is added at the end.
    if (m_modern && !seedWritten) {
        m_out.literal(9, "$HANDSEED");
        m_out.handle(5, m_db.nextHandle);
    }
    m_out.literal(0, "ENDSEC");
}

void Writer::classes() {
    if (!m_modern) return;
    m_out.literal(0, "SECTION");
    m_out.literal(2, "CLASSES");
    for (uint32_t r : m_db.classList) {
        m_out.literal(0, "CLASS");
        // The end given is the start of the extended data, so only the class's own groups are
        // written.
        writeItems(r, 0, m_st.info(r).xdata);
    }
    m_out.literal(0, "ENDSEC");
}

void Writer::tableHead(const char* name, uint64_t h, size_t count) {
    m_out.literal(0, "TABLE");
    m_out.text(2, name);
    if (m_modern) {
        m_out.handle(5, h);
        // Owner 0: a table hangs under no other object.
        m_out.handle(330, 0);
        m_out.literal(100, "AcDbSymbolTable");
    }
    m_out.integer(70, int64_t(count));
    // This second marker stands only on the DIMSTYLE table, and after the count.
    if (m_modern && std::strcmp(name, "DIMSTYLE") == 0) m_out.literal(100, "AcDbDimStyleTable");
}

void Writer::tableRecords(int kind, const char* type, const char* subclass, uint64_t tableHandle) {
    for (uint32_t r : m_st.tables[size_t(kind)]) {
        m_out.text(0, type);
        if (m_modern) {
            // A DIMSTYLE record carries its handle under 105, the records of the other tables
            // under 5.
            m_out.handle(kind == kTabDimstyle ? 105 : 5, handleOf(r));
            m_out.handle(330, tableHandle);
            m_out.literal(100, "AcDbSymbolTableRecord");
            m_out.text(100, subclass);
        }
        m_out.text(2, nameOf(r));
        const std::optional<Item> flags = m_st.first(r, 70);
        // Name and flags are written up front, in a fixed place, and skipped in the loop below. A
        // record without flags gets 0.
        m_out.integer(70, flags ? flags->integer : 0);
        const RecInfo& info = m_st.info(r);
        for (uint32_t i = 0; i < info.xdata; ++i) {
            const int c = m_st.codeAt(r, i);
            if (c == 2 || c == 70) continue;
            if (c == 370 && m_format < kFmtAC1015) continue;
            writeItem(m_st.item(r, i));
            // A dash of a line type carries its shape flag from AC1012.
            if (kind == kTabLtype && c == 49 && m_modern) m_out.integer(74, 0);
        }
        writeXData(r);
    }
}

void Writer::tables() {
    m_out.literal(0, "SECTION");
    m_out.literal(2, "TABLES");
    const FixedHandles& f = m_fixed;
    auto table = [&](int kind, const char* type, const char* subclass, uint64_t handle) {
        // The count in the head is the number of records written, as tableRecords() walks the same
        // list without leaving one out.
        tableHead(type, handle, m_st.tables[size_t(kind)].size());
        tableRecords(kind, type, subclass, handle);
        m_out.literal(0, "ENDTAB");
    };
    table(kTabVport, "VPORT", "AcDbViewportTableRecord", f.vportTable);
    table(kTabLtype, "LTYPE", "AcDbLinetypeTableRecord", f.ltypeTable);
    table(kTabLayer, "LAYER", "AcDbLayerTableRecord", f.layerTable);
    table(kTabStyle, "STYLE", "AcDbTextStyleTableRecord", f.styleTable);
    // VIEW and UCS are written as empty tables: a head with count 0 and its end.
    tableHead("VIEW", f.viewTable, 0);
    m_out.literal(0, "ENDTAB");
    tableHead("UCS", f.ucsTable, 0);
    m_out.literal(0, "ENDTAB");
    // The tables APPID and DIMSTYLE exist from AC1009 on.
    if (m_format >= kFmtAC1009) {
        tableHead("APPID", f.appidTable, m_appids.size());
        for (size_t i = 0; i < m_appids.size(); ++i) {
            m_out.literal(0, "APPID");
            if (m_modern) {
                m_out.handle(5, m_appidHandles[i]);
                m_out.handle(330, f.appidTable);
                m_out.literal(100, "AcDbSymbolTableRecord");
                m_out.literal(100, "AcDbRegAppTableRecord");
            }
            m_out.text(2, m_appids[i]);
            m_out.integer(70, 0);
        }
        m_out.literal(0, "ENDTAB");
        table(kTabDimstyle, "DIMSTYLE", "AcDbDimStyleTableRecord", f.dimstyleTable);
    }
    if (m_modern) {
        tableHead("BLOCK_RECORD", f.blockRecordTable, m_st.blocks.size());
        for (size_t i = 0; i < m_st.blocks.size(); ++i) {
            m_out.literal(0, "BLOCK_RECORD");
            // The handle that the block's BLOCK record and its entities name as their owner, so
            // the index has to be the same here and in blocks().
            m_out.handle(5, m_blockRecordHandles[i]);
            m_out.handle(330, f.blockRecordTable);
            m_out.literal(100, "AcDbSymbolTableRecord");
            m_out.literal(100, "AcDbBlockTableRecord");
            m_out.text(2, m_st.texts().get(m_st.blocks[i].name).value_or(std::string_view()));
            // Points to the layouts that objects() writes, which it does from AC1015 only; before
            // that the handle would lead nowhere.
            if (m_format >= kFmtAC1015) {
                if (i == m_modelBlock) m_out.handle(340, f.modelLayout);
                if (i == m_paperBlock) m_out.handle(340, f.paperLayout);
            }
        }
        m_out.literal(0, "ENDTAB");
    }
    m_out.literal(0, "ENDSEC");
}

// Subclass markers of an entity and where its groups go.
struct Subclasses {
    const char* first = nullptr;   // after AcDbEntity
    const char* second = nullptr;  // before the groups `toSecond` picks
    bool (*toSecond)(int) = nullptr;
    const char* last = nullptr;    // after all groups (TEXT's second AcDbText)
};

// Says which markers an entity needs and which groups belong under the second one. A kind not
// listed gets an empty answer and is written without markers of its own.
Subclasses subclassesOf(int kind, int dimType) {
    Subclasses s;
    switch (kind) {
    case kwLine: s.first = "AcDbLine"; break;
    case kwCircle: s.first = "AcDbCircle"; break;
    case kwArc:
        s.first = "AcDbCircle";
        s.second = "AcDbArc";
        // Centre and radius stay under AcDbCircle; only the two angles go under AcDbArc.
        s.toSecond = [](int c) { return c == 50 || c == 51; };
        break;
    case kwPoint: s.first = "AcDbPoint"; break;
    case kwSolid: s.first = "AcDbTrace"; break;
    case kwInsert: s.first = "AcDbBlockReference"; break;
    case kwText:
        s.first = "AcDbText";
        s.second = "AcDbText";
        // The vertical alignment (73) stands alone under the second marker.
        s.toSecond = [](int c) { return c == 73; };
        s.last = "AcDbText";
        break;
    case kwMtext: s.first = "AcDbMText"; break;
    case kwEllipse: s.first = "AcDbEllipse"; break;
    case kwSpline: s.first = "AcDbSpline"; break;
    case kwLwpolyline: s.first = "AcDbPolyline"; break;
    case kwPolyline: s.first = "AcDb2dPolyline"; break;
    case kwVertex:
        s.first = "AcDbVertex";
        s.second = "AcDb2dVertex";
        // All groups go under the second marker, so the two markers follow each other directly.
        s.toSecond = [](int) { return true; };
        break;
    case kwLeader: s.first = "AcDbLeader"; break;
    case kwTolerance: s.first = "AcDbFcf"; break;
    case kwHatch: s.first = "AcDbHatch"; break;
    case kwWipeout: s.first = "AcDbWipeout"; break;
    case kwDimension: {
        s.first = "AcDbDimension";
        static const char* const kSecond[] = {"AcDbAlignedDimension", "AcDbAlignedDimension",
                                              "AcDb2LineAngularDimension", "AcDbDiametricDimension",
                                              "AcDbRadialDimension", "AcDb3PointAngularDimension",
                                              "AcDbOrdinateDimension"};
        // A type outside 0 to 6 is treated as 0. Types 0 and 1 share AcDbAlignedDimension, and
        // type 0 gets AcDbRotatedDimension after it.
        s.second = kSecond[dimType >= 0 && dimType <= 6 ? dimType : 0];
        // Picks the points 13 to 16 with their y and z groups (23 to 26, 33 to 36) and the groups
        // 40, 50 and 52. The rest, such as 10 and 11, stays under AcDbDimension.
        s.toSecond = [](int c) {
            return (c >= 13 && c <= 16) || (c >= 23 && c <= 26) || (c >= 33 && c <= 36) || c == 40 || c == 50 ||
                   c == 52;
        };
        if (dimType == 0) s.last = "AcDbRotatedDimension";
        break;
    }
    default: break;
    }
    return s;
}

// Owner, subclass marker and header groups of an entity, after its handle.
[[gnu::flatten]] void Writer::entityHead(uint32_t r, const Common& c, uint64_t owner) {
    auto valueAt = [&](uint32_t i) { return i == kNoItem ? 0 : uint64_t(m_st.item(r, i).integer); };
    auto textAt = [&](uint32_t i) { return i == kNoItem ? 0 : uint64_t(m_st.item(r, i).text); };
    const bool space = c.space != kNoItem && m_st.item(r, c.space).integer == 1;
    const bool weight = c.weight != kNoItem && m_format >= kFmtAC1015;
    // One bit for each group that will be written. They tell a missing colour from colour 0, which
    // would both give 0 in the value field of the key.
    const uint64_t present = (space ? 1u : 0u) | (weight ? 2u : 0u) | (c.layer != kNoItem ? 4u : 0u) |
                             (c.ltype != kNoItem ? 8u : 0u) | (c.color != kNoItem ? 16u : 0u);
    // Holds what decides the bytes and nothing else. The owner is left at 0 where it is not
    // written, and the weight where the format has none, so that such differences do not split the
    // cache.
    const uint64_t key[kHeadKey] = {m_modern ? owner : 0,  present,        textAt(c.layer),
                                    textAt(c.ltype),      valueAt(c.color), weight ? valueAt(c.weight) : 0};
    const uint64_t h = (key[2] * 0x9E3779B97F4A7C15ull) ^ (key[3] * 0xC2B2AE3D27D4EB4Full) ^
                       ((key[4] + (key[5] << 16) + (key[0] << 32) + key[1]) * 0x165667B19E3779F9ull);
    // Two ways a set: the one used last first.
    const size_t set = size_t(h >> 58) * 2;
    for (size_t way = set; way < set + 2; ++way) {
        if (std::equal(std::begin(key), std::end(key), std::begin(m_heads[way].key))) {
            m_out.raw(m_heads[way].bytes);
            // Puts the entry just used first, so the other one is the next to be replaced.
            if (way != set) std::swap(m_heads[set], m_heads[way]);
            return;
        }
    }
    // On a miss the entry used last moves to the second place, and the older one comes to the
    // first to be overwritten. If the new bytes cannot be kept, the slot still has its old key and
    // old bytes, which belong together.
    std::swap(m_heads[set], m_heads[set + 1]);
    HeadBytes& slot = m_heads[set];
    // Short texts fit in the room taken, so the bytes stay in the buffer to be kept.
    const std::string_view layer = c.layer != kNoItem ? textOf(m_st.item(r, c.layer)) : std::string_view();
    const std::string_view ltype = c.ltype != kNoItem ? textOf(m_st.item(r, c.ltype)) : std::string_view();
    // Two texts below 512 bytes and the short groups around them stay well within the 4096 bytes
    // reserved.
    const bool keep = layer.size() < 512 && ltype.size() < 512;
    const char* const from = m_out.reserve(4096);
    // Read after the reserve, which may itself flush. If the count is unchanged below, from still
    // points to this entity's bytes.
    const uint64_t flushes = m_out.flushes();
    if (m_modern) {
        m_out.handle(330, owner);
        m_out.literal(100, "AcDbEntity");
    }
    if (space) m_out.integer(67, 1);
    // An entity without a layer is put on layer "0".
    if (c.layer != kNoItem) writeItemAt(r, c.layer); else m_out.literal(8, "0");
    if (c.ltype != kNoItem) writeItemAt(r, c.ltype);
    if (c.color != kNoItem) writeItemAt(r, c.color);
    if (weight) writeItemAt(r, c.weight);
    // After a flush the start of the bytes would be gone from the buffer, so they are written but
    // not kept.
    if (keep && m_out.flushes() == flushes) {
        std::copy(std::begin(key), std::end(key), std::begin(slot.key));
        slot.bytes.assign(from, m_out.pos());
    }
}

void Writer::compactEntity(size_t index) {
    const WriteDb::Compact& e = m_db.compact[index];
    const int kind = int(e.kind);
    std::string& typeLines = m_kindHead[kind];
    if (typeLines.empty()) {
        // "  0", the type, and "  5" when handles are written.
        typeLines.reserve(DxfOut::kShortCopy);
        typeLines.append("  0\r\n").append(writeKindName(kind)).append("\r\n");
        // Ends with the code line of the handle, so hexLine() has to follow at once with the
        // digits.
        if (m_modern) typeLines.append("  5\r\n");
        std::string& sub = m_kindClass[kind];
        sub.reserve(DxfOut::kShortCopy);
        // An arc gets AcDbCircle here and its own marker further down.
        sub.append("100\r\n").append(kind == kwLine ? "AcDbLine" : kind == kwPoint ? "AcDbPoint" : "AcDbCircle").append("\r\n");
    }
    m_out.shortRaw(typeLines);
    if (m_modern) m_out.hexLine(e.handle);
    if (m_compactHeads.size() < m_db.heads.size()) m_compactHeads.resize(m_db.heads.size());
    // Kept by the index of the shared header. That is enough as a key, since the owner follows
    // from the header's space and the format is the same for the whole file.
    std::string& kept = m_compactHeads[e.head];
    if (!kept.empty()) {
        m_out.shortRaw(kept);
    } else {
        const RecHeader& h = m_db.heads[e.head];
        auto textOfId = [&](TextId t) { return m_st.texts().get(t).value_or(std::string_view()); };
        const std::string_view layer = h.layer ? textOfId(h.layer) : std::string_view("0");
        const std::string_view ltype = h.lineType ? textOfId(h.lineType) : std::string_view();
        const char* const from = m_out.reserve(4096);
        const uint64_t flushes = m_out.flushes();
        if (m_modern) {
            // The owner comes from the header's space, so compact entities need no pickPaper.
            m_out.handle(330, h.space == 1 ? m_paperBR : m_modelBR);
            m_out.literal(100, "AcDbEntity");
        }
        if (h.space == 1) m_out.integer(67, 1);
        m_out.text(8, layer);
        if (h.lineType) m_out.text(6, ltype);
        // A colour of 256 and a line weight of -1 are expressed by leaving the group out.
        if (h.color != 256) m_out.integer(62, h.color);
        if (h.lineWeight != -1 && m_format >= kFmtAC1015) m_out.integer(370, h.lineWeight);
        // Short texts fit in the room taken, so the bytes stay in the buffer to be kept.
        if (layer.size() < 512 && ltype.size() < 512 && m_out.flushes() == flushes) {
            // Reserving before the assignment gives even a short text the capacity shortRaw() asks
            // for.
            kept.reserve(DxfOut::kShortCopy);
            kept.assign(from, m_out.pos());
        }
    }
    size_t count = 0;
    const int* codes = compactCodes(kind, &count);
    // In the usual order the place in the packed reals is already known. Otherwise the words of
    // the entities before this one are added up, which takes time in proportion to the index.
    if (index != m_compactNext) {
        // Out of the order made (never, as the lists are built): count the reals before it.
        m_compactReals = 0;
        for (size_t i = 0; i < index; ++i) {
            size_t n = 0;
            compactCodes(int(m_db.compact[i].kind), &n);
            m_compactReals += WriteDb::compactWords(m_db.compact[i], n);
        }
    }
    const uint32_t* w = m_db.realWords.data() + m_compactReals;
    m_compactNext = index + 1;
    m_compactReals += WriteDb::compactWords(e, count);
    auto reals = [&](size_t from, size_t to) {
        for (size_t i = from; i < to; ++i) {
            double v = 0.0;
            // Bit i describes real i: narrow takes one word as a float, zeros takes none, and
            // neither takes two words as a double. Four reals with narrow = 1 and zeros = 4 use 1
            // + 2 + 0 + 2 = 5 words. This has to agree with compactWords(), by which the cursor
            // moves on.
            if (e.narrow & (1u << i)) {
                float f;
                std::memcpy(&f, w++, sizeof f);
                v = f;
            } else if (!(e.zeros & (1u << i))) {
                // Copied bytewise because a double in a row of 32-bit words need not lie on an 8
                // byte boundary.
                std::memcpy(&v, w, sizeof v);
                w += 2;
            }
            m_out.real(codes[i], v);
        }
    };
    if (m_modern) m_out.shortRaw(m_kindClass[kind]);
    if (kind == kwArc) {
        // Centre and radius under AcDbCircle, the angles under AcDbArc.
        reals(0, 4);
        if (m_modern) m_out.literal(100, "AcDbArc");
        reals(4, count);
        return;
    }
    reals(0, count);
}

void Writer::entity(uint32_t r, uint64_t owner, bool pickPaper) {
    const RecInfo& info = m_st.info(r);
    const int kind = info.kind;
    // Type names are the engine's own.
    m_out.literal(0, m_st.typeName(r));
    const Common c = commonOf(m_st, r);
    if (pickPaper && m_modern) {
        // The entity's own group 67 decides between the two spaces; without one it stays with the
        // owner given.
        bool paper;
        if (c.space != kNoItem) {
            paper = m_st.item(r, c.space).integer == 1;
        } else {
            const std::optional<Item> sp = info.xdata < info.count ? m_st.first(r, 67) : std::nullopt;
            paper = sp && sp->integer == 1;
        }
        if (paper) owner = m_paperBR;
    }
    if (m_modern) m_out.handle(5, handleOf(r));
    entityHead(r, c, owner);
    int dimType = 0;
    if (kind == kwDimension)
        if (const std::optional<Item> t = m_st.first(r, 70)) dimType = int(t->integer & 7);
    // Before AC1012 the answer is empty. There are then no markers and no second part, and apart
    // from MTEXT each entity takes the plain loop below.
    const Subclasses sc = m_modern ? subclassesOf(kind, dimType) : Subclasses();
    if (sc.first) m_out.literal(100, sc.first);
    // Group 66 announces the VERTEX records that follow; it is added when the record does not have
    // it.
    if (kind == kwPolyline && !m_st.first(r, 66)) m_out.integer(66, 1);
    const bool mtext = kind == kwMtext;
    // The usual case: the groups keep their order under a single marker.
    if (!sc.toSecond && !mtext) {
        for (uint32_t i = 0; i < info.xdata; ++i) {
            const int code = m_st.codeAt(r, i);
            if (isCommonCode(code)) continue;
            if (!m_modern && (code == 5 || (code >= 330 && code <= 369))) continue;
            writeItemAt(r, i);
        }
        writeXData(r);
        return;
    }
    // Called with false for the groups under the first marker and with true for those under the
    // second. Each group thus comes out once, and the record's order is kept within each part.
    auto body = [&](bool second) {
        for (uint32_t i = 0; i < info.xdata; ++i) {
            const int code = m_st.codeAt(r, i);
            if (isCommonCode(code)) continue;
            if (sc.toSecond && sc.toSecond(code) != second) continue;
            if (!sc.toSecond && second) continue;
            if (mtext && (code == 1 || code == 3)) {
                // The text in pieces of 250 bytes (3), the last one (1), markers rendered.
                if (code == 3) continue;
                // The pieces are joined before rendering because a marker may be cut in two by the
                // border between them.
                std::string all;
                for (uint32_t k = 0; k < info.xdata; ++k) {
                    const int ck = m_st.codeAt(r, k);
                    if (ck == 3 || ck == 1) all += textOf(m_st.item(r, k));
                }
                const std::string text = renderMarkers(all);
                size_t at = 0;
                while (text.size() - at > 250) {
                    size_t n = 0;
                    for (;;) {
                        // A two-byte character counts as one step and is not cut: after 249 single
                        // bytes a two-byte one no longer fits, and the piece ends at 249. A text
                        // of 600 single bytes gives pieces of 250, 250 and 100, the last one under
                        // group 1.
                        const size_t step =
                            sjisLead(static_cast<unsigned char>(text[at + n])) && at + n + 1 < text.size() ? 2 : 1;
                        if (n + step > 250) break;
                        n += step;
                    }
                    m_out.text(3, std::string_view(text).substr(at, n));
                    at += n;
                }
                m_out.text(1, std::string_view(text).substr(at));
                continue;
            }
            if (!m_modern && (code == 5 || (code >= 330 && code <= 369))) continue;
            writeItem(m_st.item(r, i));
        }
    };
    // The one case with three markers, which the two parts of body() cannot express.
    if (kind == kwDimension && dimType == 0 && m_modern) {
        // Rotated: 13/14 under AcDbAlignedDimension, then 50/52 under AcDbRotatedDimension.
        body(false);
        m_out.literal(100, sc.second);
        for (uint32_t i = 0; i < info.xdata; ++i) {
            const int code = m_st.codeAt(r, i);
            // The second part without 50 and 52, which wait for the marker below.
            if (sc.toSecond(code) && code != 50 && code != 52) writeItem(m_st.item(r, i));
        }
        m_out.literal(100, sc.last);
        for (uint32_t i = 0; i < info.xdata; ++i) {
            const int code = m_st.codeAt(r, i);
            if (code == 50 || code == 52) writeItem(m_st.item(r, i));
        }
    } else {
        body(false);
        if (sc.second) {
            if (kind != kwText) m_out.literal(100, sc.second);
            // TEXT repeats its marker here, even when no group 73 follows.
            if (kind == kwText) m_out.literal(100, sc.last);
            body(true);
        }
    }
    writeXData(r);
}

void Writer::blocks() {
    m_out.literal(0, "SECTION");
    m_out.literal(2, "BLOCKS");
    for (size_t i = 0; i < m_st.blocks.size(); ++i) {
        const Store::Block& b = m_st.blocks[i];
        const std::string_view name = m_st.texts().get(b.name).value_or(std::string_view());
        // These two blocks are left out of formats before AC1012; in modern formats prepare() has
        // made sure that they exist.
        if (!m_modern && (startsWithCI(name, "*MODEL_SPACE") || startsWithCI(name, "*PAPER_SPACE"))) continue;
        const uint64_t br = m_modern ? m_blockRecordHandles[i] : 0;
        const bool paper = i == m_paperBlock;
        for (size_t k = 0; k < b.records.size(); ++k) {
            const uint32_t r = b.records[k];
            const int kind = m_st.info(r).kind;
            if (kind == kwBlock || kind == kwEndblk) {
                const Common c = commonOf(m_st, r);
                m_out.text(0, kind == kwBlock ? "BLOCK" : "ENDBLK");
                if (m_modern) {
                    m_out.handle(5, handleOf(r));
                    m_out.handle(330, br);
                    m_out.literal(100, "AcDbEntity");
                }
                // Follows from which block this is, not from the record's own group 67.
                if (paper) m_out.integer(67, 1);
                if (c.layer != kNoItem) writeItemAt(r, c.layer); else m_out.literal(8, "0");
                if (kind == kwEndblk) {
                    if (m_modern) m_out.literal(100, "AcDbBlockEnd");
                    // ENDBLK has no groups beyond its head.
                    continue;
                }
                if (m_modern) m_out.literal(100, "AcDbBlockBegin");
                m_out.text(2, name);
                const std::optional<Item> flags = m_st.first(r, 70);
                const int64_t f = flags ? flags->integer : 0;
                m_out.integer(70, f);
                // A base point coordinate that is missing is written as 0.
                m_out.real(10, m_st.first(r, 10) ? m_st.first(r, 10)->real : 0.0);
                m_out.real(20, m_st.first(r, 20) ? m_st.first(r, 20)->real : 0.0);
                m_out.real(30, m_st.first(r, 30) ? m_st.first(r, 30)->real : 0.0);
                // The name stands twice, under 2 and again under 3.
                m_out.text(3, name);
                const std::optional<Item> xref = m_st.first(r, 1);
                if (xref && xref->type == ItemType::Text) m_out.text(1, textOf(*xref));
                continue;
            }
            // pickPaper stays off: what lies in a block is owned by that block's record.
            entity(r, br);
        }
    }
    m_out.literal(0, "ENDSEC");
}

void Writer::entities() {
    m_out.literal(0, "SECTION");
    m_out.literal(2, "ENTITIES");
    for (uint32_t r : m_st.model) {
        // The flag bit is taken away to get the index in the list of compact entities.
        if (isCompactRec(r)) compactEntity(r & ~kCompactRec);
        else entity(r, m_modelBR, true);
    }
    m_out.literal(0, "ENDSEC");
}

void Writer::objects() {
    if (!m_modern) return;
    const FixedHandles& f = m_fixed;
    const bool layouts = m_format >= kFmtAC1015;
    m_out.literal(0, "SECTION");
    m_out.literal(2, "OBJECTS");
    m_out.literal(0, "DICTIONARY");
    m_out.handle(5, f.rootDict);
    // The root dictionary comes first in the section and has owner 0; the other dictionaries name
    // it as theirs.
    m_out.handle(330, 0);
    m_out.literal(100, "AcDbDictionary");
    m_out.integer(281, 1);
    // An entry is a name (3) followed by the handle of its object (350), so the two lines have to
    // stay together.
    m_out.literal(3, "ACAD_GROUP");
    m_out.handle(350, f.groupDict);
    if (layouts) {
        m_out.literal(3, "ACAD_LAYOUT");
        m_out.handle(350, f.layoutDict);
    }
    m_out.literal(0, "DICTIONARY");
    m_out.handle(5, f.groupDict);
    m_out.handle(330, f.rootDict);
    m_out.literal(100, "AcDbDictionary");
    m_out.integer(281, 1);
    if (layouts) {
        m_out.literal(0, "DICTIONARY");
        m_out.handle(5, f.layoutDict);
        m_out.handle(330, f.rootDict);
        m_out.literal(100, "AcDbDictionary");
        m_out.integer(281, 1);
        // The entry names have to agree with the names the layouts carry themselves, given to
        // layout() below.
        m_out.literal(3, "Layout1");
        m_out.handle(350, f.paperLayout);
        m_out.literal(3, "Model");
        m_out.handle(350, f.modelLayout);
        auto layout = [&](uint64_t h, const char* name, int tab, uint64_t blockRecord) {
            m_out.literal(0, "LAYOUT");
            m_out.handle(5, h);
            // The owner is the layout dictionary. The 330 at the end of the record is another
            // matter: it names the block record shown.
            m_out.handle(330, f.layoutDict);
            m_out.literal(100, "AcDbPlotSettings");
            m_out.literal(1, "");
            m_out.literal(4, "");
            m_out.literal(6, "");
            for (int c = 40; c <= 49; ++c) m_out.real(c, 0.0);
            m_out.real(140, 0.0);
            m_out.real(141, 0.0);
            m_out.real(142, 1.0);
            m_out.real(143, 1.0);
            m_out.integer(70, tab == 0 ? 1712 : 688);
            m_out.integer(72, 1);
            m_out.integer(73, 0);
            m_out.integer(74, 5);
            m_out.literal(7, "");
            m_out.integer(75, 16);
            m_out.real(147, 1.0);
            m_out.real(148, 0.0);
            m_out.real(149, 0.0);
            m_out.literal(100, "AcDbLayout");
            m_out.text(1, name);
            m_out.integer(70, 1);
            m_out.integer(71, tab);
            m_out.real(10, 0.0); m_out.real(20, 0.0);
            m_out.real(11, 420.0); m_out.real(21, 297.0);
            m_out.real(12, 0.0); m_out.real(22, 0.0); m_out.real(32, 0.0);
            m_out.real(14, 0.0); m_out.real(24, 0.0); m_out.real(34, 0.0);
            m_out.real(15, 0.0); m_out.real(25, 0.0); m_out.real(35, 0.0);
            m_out.real(146, 0.0);
            m_out.real(13, 0.0); m_out.real(23, 0.0); m_out.real(33, 0.0);
            m_out.real(16, 1.0); m_out.real(26, 0.0); m_out.real(36, 0.0);
            m_out.real(17, 0.0); m_out.real(27, 1.0); m_out.real(37, 0.0);
            m_out.integer(76, 0);
            // Closes the circle with group 340 in tables(): the block record points to the layout
            // and the layout back to it.
            m_out.handle(330, blockRecord);
        };
        layout(f.modelLayout, "Model", 0, m_modelBR);
        layout(f.paperLayout, "Layout1", 1, m_paperBR);
    }
    m_out.literal(0, "ENDSEC");
}

bool Writer::run() {
    // Must come first: the header needs the final handle counter, and the tables need the block
    // record and application handles. The sections after it follow the order of the file.
    prepare();
    header();
    classes();
    tables();
    blocks();
    entities();
    objects();
    m_out.literal(0, "EOF");
    return m_out.finish();
}

// ---- down-conversion ------------------------------------------------------------------------

// Tolerance of curves made into polylines: 0.001 mm, less for small curves.
double flatTolerance(double size) {
    // The upper limit is reached at a size of 10: size 5 gives 0.0005, size 100 would give 0.01
    // and is held at 0.001. The lower limit keeps a size of 0 from asking for an exact curve.
    return std::clamp(size * 1e-4, 1e-9, 1e-3);
}

double realOf(const Store& st, uint32_t r, int code, double def = 0.0) {
    const std::optional<Item> it = st.first(r, code);
    // The default also stands in for an item that is not a real.
    return it && it->type == ItemType::Real ? it->real : def;
}

// An LWPOLYLINE record through the points, with the header of `from`.
uint32_t lwFromPoints(Store& st, uint32_t from, const std::vector<CurvePoint>& pts, bool closed) {
    // Read before the new record is begun, then added to it, so the polyline keeps the header of
    // the original.
    const std::vector<Item> head = commonHeader(st, from);
    const uint32_t r = st.beginRecord(kwLwpolyline, "LWPOLYLINE");
    addItems(st, head);
    st.addInt(90, int64_t(pts.size()));
    // With flag 1 the last point is joined to the first, so the points must not repeat the first
    // one at the end.
    st.addInt(70, closed ? 1 : 0);
    for (const CurvePoint& p : pts) {
        st.addReal(10, p.x);
        st.addReal(20, p.y);
    }
    st.endRecord();
    return r;
}

void ellipseToPoints(const Store& st, uint32_t r, std::vector<CurvePoint>& pts, bool* closed) {
    const double cx = realOf(st, r, 10), cy = realOf(st, r, 20);
    const double mx = realOf(st, r, 11), my = realOf(st, r, 21);
    const double ratio = realOf(st, r, 40, 1.0);
    // Without parameters it is a whole ellipse. An end at or below the start is moved on by full
    // turns: 270 to 90 degrees becomes 270 to 450.
    double t0 = realOf(st, r, 41, 0.0), t1 = realOf(st, r, 42, 2 * kWritePi);
    while (t1 <= t0) t1 += 2 * kWritePi;
    const double a = std::hypot(mx, my);
    *closed = std::fabs(t1 - t0 - 2 * kWritePi) < 1e-12;
    // Within the tolerance the end is set to exactly one turn, so that the last point falls on the
    // first.
    if (*closed) t1 = t0 + 2 * kWritePi;
    // The minor axis is the major one turned by 90 degrees and scaled: major (10, 0) with ratio
    // 0.5 gives (0, 5).
    const double vx = -my * ratio, vy = mx * ratio;
    auto at = [&](double t) {
        return CurvePoint{cx + mx * std::cos(t) + vx * std::sin(t), cy + my * std::cos(t) + vy * std::sin(t)};
    };
    const double tol = flatTolerance(a);
    // The start is added by hand; the flattening then continues from it, part by part.
    pts.push_back(at(t0));
    // Quarters first, so no half of the curve looks straight to the flattening.
    const int parts = std::max(4, int(std::ceil((t1 - t0) / (kWritePi / 2))));
    for (int k = 0; k < parts; ++k)
        flattenCurve(at, t0 + (t1 - t0) * k / parts, k + 1 == parts ? t1 : t0 + (t1 - t0) * (k + 1) / parts, tol,
                     kMaxFlatPoints, [&](const CurvePoint& p) { pts.push_back(p); });
    // The end repeats the start, and the closed flag already draws the last segment.
    if (*closed && pts.size() > 1) pts.pop_back();
}

// TEXT records for the lines of an MTEXT.
void mtextToTexts(Store& st, uint32_t r, std::vector<uint32_t>& out) {
    std::string all;
    const RecInfo info = st.info(r);
    for (uint32_t i = 0; i < info.xdata; ++i) {
        const int c = st.codeAt(r, i);
        if (c == 3 || c == 1) all += st.texts().get(st.item(r, i).text).value_or(std::string_view());
    }
    // The markers are turned into MTEXT groups first, as mtextLines() knows only those.
    const std::vector<std::string> lines = mtextLines(renderMarkers(all));
    const double x = realOf(st, r, 10), y = realOf(st, r, 20), z = realOf(st, r, 30);
    const double h = realOf(st, r, 40, 2.5);
    // The direction of the text, made a unit vector below so that it can carry distances. Without
    // one, or with length 0, the text runs along x.
    double dx = realOf(st, r, 11, 1.0), dy = realOf(st, r, 21, 0.0);
    const double len = std::hypot(dx, dy);
    if (len > 0) {
        dx /= len;
        dy /= len;
    } else {
        dx = 1;
        dy = 0;
    }
    const std::optional<Item> att = st.first(r, 71);
    // Attachment points 1 to 9 run row by row from the top left. Values outside are pulled to the
    // nearest end, and a missing one counts as 1.
    const int attach = att ? int(std::clamp<int64_t>(att->integer, 1, 9)) : 1;
    // Attachment 5, the centre, gives hj = 1, row = 1 and so vj = 2.
    const int hj = (attach - 1) % 3;          // 0 left, 1 centre, 2 right
    const int row = (attach - 1) / 3;         // 0 top, 1 middle, 2 bottom
    const int vj = 3 - row;                   // TEXT: 3 top, 2 middle, 1 bottom
    const double spacing = h * 5.0 / 3.0;
    const size_t n = lines.size();
    const std::optional<Item> style = st.first(r, 7);
    const std::vector<Item> head = commonHeader(st, r);
    const double rot = std::atan2(dy, dx) * 180.0 / kWritePi;
    for (size_t i = 0; i < n; ++i) {
        // The distance of line i from the insertion point, upwards positive. With three lines and
        // a spacing of 5, top gives 0, -5, -10, middle 5, 0, -5, and bottom 10, 5, 0.
        double shift;
        if (row == 0) shift = -double(i) * spacing;
        else if (row == 1) shift = (double(n - 1) / 2.0 - double(i)) * spacing;
        else shift = double(n - 1 - i) * spacing;
        // Moves along the direction turned by 90 degrees, so the lines stay parallel in a rotated
        // text.
        const double px = x - dy * shift, py = y + dx * shift;
        const uint32_t t = st.beginRecord(kwText, "TEXT");
        addItems(st, head);
        st.addReal(10, px);
        st.addReal(20, py);
        st.addReal(30, z);
        st.addReal(40, h);
        st.addText(1, st.texts().intern(lines[i]));
        if (rot != 0.0) st.addReal(50, rot);
        if (style) st.addItem(*style);
        st.addInt(72, hj);
        // The same point is given again as alignment point: with an alignment other than the
        // default, a reader places the text by it and not by 10/20.
        st.addReal(11, px);
        st.addReal(21, py);
        st.addReal(31, z);
        st.addInt(73, vj);
        st.endRecord();
        out.push_back(t);
    }
}

// The records standing for r in the format: r itself, others, or none.
void convertRecord(Store& st, uint32_t r, int format, std::vector<uint32_t>& out, int depth = 0) {
    // A break out of the switch keeps the record as it is; a return leaves only what was added to
    // out, which may be nothing. The recursion turns the records made by a conversion into what
    // the format has.
    const int kind = st.info(r).kind;
    const bool r12 = format <= kFmtAC1009;
    std::vector<uint32_t> made;
    switch (kind) {
    case kwLwpolyline:
        // No test of the format here: convertList() asks needsConversion() first, and the other
        // calls come from conversions for AC1009 or older.
        lwpolylineToPolyline(st, r, out);
        return;
    case kwEllipse:
        if (!r12) break;
        {
            std::vector<CurvePoint> pts;
            bool closed = false;
            ellipseToPoints(st, r, pts, &closed);
            lwpolylineToPolyline(st, lwFromPoints(st, r, pts, closed), out);
        }
        return;
    case kwSpline:
        if (!r12) break;
        {
            // The tolerance follows the size of the control polygon, wherever it lies.
            double lo[2] = {INFINITY, INFINITY}, hi[2] = {-INFINITY, -INFINITY};
            const RecInfo info = st.info(r);
            for (uint32_t i = 0; i < info.xdata; ++i) {
                const int c = st.codeAt(r, i);
                // Only the x and y of the points under 10 and 11 count; other groups hold no
                // position in the plane.
                if (c != 10 && c != 20 && c != 11 && c != 21) continue;
                const int axis = c >= 20 ? 1 : 0;
                lo[axis] = std::min(lo[axis], st.item(r, i).real);
                hi[axis] = std::max(hi[axis], st.item(r, i).real);
            }
            // The diagonal of the box around the points: 3 by 4 gives 5. Without points the size
            // is taken as 1.
            const double size = hi[0] >= lo[0] && hi[1] >= lo[1] ? std::hypot(hi[0] - lo[0], hi[1] - lo[1]) : 1.0;
            // When the spline cannot be turned into a polyline, nothing stands for it in the file.
            if (splineToPolyline(st, r, made, flatTolerance(size))) {
                for (uint32_t m : made) convertRecord(st, m, format, out, depth + 1);
            }
        }
        return;
    case kwMtext:
        if (!r12) break;
        mtextToTexts(st, r, out);
        return;
    case kwLeader:
        if (!r12) break;
        {
            std::vector<CurvePoint> pts;
            const RecInfo info = st.info(r);
            for (uint32_t i = 0; i < info.xdata; ++i) {
                const int c = st.codeAt(r, i);
                if (c == 10) pts.push_back({st.item(r, i).real, 0.0});
                // A y belongs to the x before it; one that comes before the first x is passed
                // over.
                if (c == 20 && !pts.empty()) pts.back().y = st.item(r, i).real;
            }
            // Fewer than two points make no line, and the leader is then left out.
            if (pts.size() >= 2) lwpolylineToPolyline(st, lwFromPoints(st, r, pts, false), out);
        }
        return;
    case kwTolerance:
        if (!r12) break;
        {
            const std::optional<Item> text = st.first(r, 1);
            // Taken before the new record is begun, as in lwFromPoints().
            const std::vector<Item> head = commonHeader(st, r);
            const uint32_t t = st.beginRecord(kwText, "TEXT");
            addItems(st, head);
            st.addReal(10, realOf(st, r, 10));
            st.addReal(20, realOf(st, r, 20));
            st.addReal(30, realOf(st, r, 30));
            st.addReal(40, 2.5);
            if (text) st.addItem(*text);
            st.endRecord();
            out.push_back(t);
        }
        return;
    case kwWipeout:
        if (!r12) break;
        return; // a mask only: nothing older formats can show
    case kwHatch:
        if (!r12) break;
        // Only a hatch of the drawing itself is exploded. One that came out of another conversion
        // is dropped, which bounds the recursion.
        if (depth == 0) {
            explodeHatch(st, r, made, kMaxFlatPoints);
            for (uint32_t m : made) convertRecord(st, m, format, out, depth + 1);
        }
        return;
    default: break;
    }
    out.push_back(r);
}

bool needsConversion(int kind, int format) {
    // LWPOLYLINE has its own limit: it is replaced up to AC1012, the other kinds only up to
    // AC1009. The kinds here have to agree with the switch in convertRecord(), which is reached
    // only through this test.
    if (kind == kwLwpolyline) return format <= kFmtAC1012;
    if (format > kFmtAC1009) return false;
    return kind == kwEllipse || kind == kwSpline || kind == kwMtext || kind == kwLeader || kind == kwTolerance ||
           kind == kwWipeout || kind == kwHatch;
}

void convertList(Store& st, std::vector<uint32_t>& list, int format) {
    bool any = false;
    // Compact entities (lines, circles, arcs, points) need none.
    for (uint32_t r : list)
        if (!isCompactRec(r) && needsConversion(st.info(r).kind, format)) {
            any = true;
            break;
        }
    if (!any) return;
    std::vector<uint32_t> out;
    out.reserve(list.size());
    for (uint32_t r : list) {
        // The replacements take the place of the original, which keeps the drawing order. The
        // original stays in the store but no longer stands in the list.
        if (!isCompactRec(r) && needsConversion(st.info(r).kind, format)) convertRecord(st, r, format, out);
        else out.push_back(r);
    }
    list.swap(out);
}

} // namespace

void convertDown(Store& st, WriteDb& db, int format) {
    convertList(st, st.model, format);
    for (Store::Block& b : st.blocks) convertList(st, b.records, format);
    // The conversion has added records, so the handle list grows with them; 0 marks those still
    // without a handle.
    db.handles.resize(st.recordCount(), 0);
}

bool writeDxfStream(QIODevice& out, Store& st, WriteDb& db, int format) {
    // AC1014 is written as AC1012, so LWPOLYLINE records are replaced for it as well.
    if (format == kFmtAC1014) format = kFmtAC1012;
    // A format above AC1015, a value of 0 or less, and 2 are all written as AC1015. The later
    // comparisons rely on the formats being ordered numbers.
    if (format > kFmtAC1015 || format <= 0 || format == 2) format = kFmtAC1015;
    // Has to come before the writer, whose prepare() gives handles to the records made here. The
    // caller's store is changed by it, so it holds the reduced records afterwards.
    convertDown(st, db, format);
    Writer w(out, st, db, format);
    return w.run();
}

} // namespace morrit
