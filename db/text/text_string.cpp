/*
 * Converts texts between code form, where an escape unit and a key letter stand for a line break
 * or other control, and display form, where a control is one private-use character or one
 * Shift-JIS pair. One table links the two forms for both the UTF-16 and the Shift-JIS conversions.
 * Towards code form, both feed their units to textToCode; the Shift-JIS conversions also swap old
 * two-byte codes with user-defined ones as their last step. _CZlStr keeps text as bytes with a
 * size that counts the terminator and is 0 for empty text, and its helpers wrap, scan and filter
 * code form.
 */
#include "db/text/text_string.h"

#include "db/core/base.h"
#include "platform/codepage.h"

#include <cstring>
#include <vector>

// Each row gives the display character, the Shift-JIS lead and trail, and the key after the
// escape. The trails (0xC3-0xD1 without 0xCE) must stay clear of those _kConvertStringSJisTVane
// rewrites under lead 0xF0, or a control would turn into an old code.
const ZlTextCntl g_zlTextCntls[kTextCntlCount] = {
    {0xE084, 0xF0, 0xC5, 'n'}, {0xE082, 0xF0, 0xC3, 'u'}, {0xE083, 0xF0, 0xC4, 'd'},
    {0xE085, 0xF0, 0xC6, 'l'}, {0xE086, 0xF0, 0xC7, 'c'}, {0xE089, 0xF0, 0xCA, 'p'},
    {0xE08A, 0xF0, 0xCB, 'o'}, {0xE08C, 0xF0, 0xCD, 'e'}, {0xE087, 0xF0, 0xC8, 's'},
    {0xE088, 0xF0, 0xC9, 't'}, {0xE08B, 0xF0, 0xCC, 'v'}, {0xE08E, 0xF0, 0xCF, 'k'},
    {0xE08F, 0xF0, 0xD0, 'a'}, {0xE090, 0xF0, 0xD1, 'm'},
};

bool _kIsTextCntl(char16_t c) {
    // The range test stands in for a table search, so it must change with g_zlTextCntls; 0xE08D is
    // left out because no row has it.
    return c >= 0xE082 && c <= 0xE090 && c != 0xE08D;
}

const ZlTextCntl* _kFindTextCntlKey(char16_t key) {
    for (const ZlTextCntl& t : g_zlTextCntls)
        if (char16_t(t.key) == key) return &t;
    return nullptr;
}

const ZlTextCntl* _kFindTextCntlDisplay(char16_t c) {
    for (const ZlTextCntl& t : g_zlTextCntls)
        if (t.display == c) return &t;
    return nullptr;
}

namespace {

using BYTEP = const unsigned char*;

bool isLeadTextString(unsigned char b) {
    return plat::isDbcsLeadByte(b);
}

// Length of the Shift-JIS unit at p (2 for a lead byte followed by a byte, else 1).
int unitLen(const char* p) {
    // A lead byte right before the terminator counts as 1, so stepping by this length cannot jump
    // over the end of the text.
    return (isLeadTextString(BYTE(p[0])) && p[1] != 0) ? 2 : 1;
}

// Keys of the pairs that are no visible content.
bool isLayoutKey(char k) {
    // The test of k is needed because strchr also finds the terminator, which would make an escape
    // at the end of a text look like a pair. Of the table's keys only 'v' is missing here, so it
    // counts as visible content.
    return k && std::strchr("acdeklmnopstu", k) != nullptr;
}
// Keys of the pairs removed by s_ckClearCntlCode.
bool isClearedKey(char k) {
    // The keys a, k, m and v are not listed, so their pairs survive the clearing.
    return k && std::strchr("cdelnopstu", k) != nullptr;
}

// ---- display form to code form on a sequence of units ----
// A unit is a UTF-16 unit, or for Shift-JIS a single byte or 0x10000 | lead << 8 | trail.

constexpr uint32_t kDbcs = 0x10000;

// The two functions are all that differs between the encodings; textToCode itself sees only
// numbers.
struct CodeTraits {
    // The key of a control's display unit, 0 when the unit is no control.
    char (*keyOf)(uint32_t u);
    // White space for trimming.
    bool (*isWhite)(uint32_t u);
};

bool isBreakAt(const std::vector<uint32_t>& out, size_t n) {
    return n >= 2 && out[n - 2] == kTextCodeEsc && out[n - 1] == 'n';
}

// Length of out without its trailing white space (a break pair's 'n' is no white space).
size_t trimmedLen(const std::vector<uint32_t>& out, const CodeTraits& tr) {
    size_t n = out.size();
    // Blanks directly after an escape are kept, since cutting there would leave the escape without
    // its second half.
    while (n > 0 && tr.isWhite(out[n - 1]) && !(n >= 2 && out[n - 2] == kTextCodeEsc))
        --n;
    return n;
}

// The algorithm of ckTextToCodeU / ckTextToCode; returns the result flag.
int textToCode(const std::vector<uint32_t>& in, std::vector<uint32_t>& out, int crLfToBreak, int perLine,
               int tabWidth, const CodeTraits& tr) {
    // A tabWidth above 0 turns on tab expansion and the clean-up of blank lines; with 0 or less,
    // tabs are copied and every break is kept. perLine of 0 or less means no forced breaks.
    out.clear();
    if (in.empty()) return 0;
    int p = 0;    // pending blanks
    size_t z = 0; // units appended for breaks ending empty lines
    int n = 0;    // characters on the current output line
    size_t i = 0;
    const size_t len = in.size();
    auto appendBreak = [&] {
        out.push_back(kTextCodeEsc);
        out.push_back('n');
        n = 0;
    };
    while (i < len) {
        const uint32_t c = in[i];
        // A forced break is tested before a unit is taken and consumes no input, so text that ends
        // exactly at the limit gets no break after it: with perLine 3, "abcdef" gives "abc", a
        // break and "def".
        const bool forced = perLine > 0 && n >= perLine;
        const bool inputBreak = !forced && crLfToBreak && (c == '\r' || c == '\n');
        if (!forced && !inputBreak) {
            // Tab blanks go out one per pass so that the line limit can fall between them. With
            // tabWidth 4 and perLine 3, "a", tab, "b" gives "a" and two blanks, a break, then two
            // blanks and "b". Blanks still pending when the input ends are not written.
            if (p > 0) {
                out.push_back(' ');
                --p;
                ++n;
            } else if (tabWidth > 0 && c == '\t') {
                p = tabWidth;
                ++i;
            } else {
                // A control appends two units but counts as one character of the line.
                if (const char k = tr.keyOf(c)) {
                    out.push_back(kTextCodeEsc);
                    out.push_back(uint32_t(BYTE(k)));
                } else {
                    out.push_back(c);
                }
                ++i;
                ++n;
            }
            continue;
        }
        // A line break: an input break consumes CR or LF and one LF after it.
        if (inputBreak) {
            ++i;
            if (i < len && in[i] == '\n') ++i;
        }
        if (tabWidth <= 0) {
            appendBreak();
            continue;
        }
        // Only input breaks get here, as a forced one has n above 0 and input left. The two units
        // are added to z so that a text made of nothing but such breaks can be recognised after
        // the loop.
        if (i >= len || n == 0) {
            appendBreak();
            z += 2;
            continue;
        }
        // The trimmed length is only a test for a blank line; a line with visible text keeps its
        // trailing blanks.
        const size_t t = trimmedLen(out, tr);
        if (t == 0 || isBreakAt(out, t)) {
            // A line of blanks after a break vanishes with its break.
            out.resize(t);
            p = 0;
            n = 0;
            continue;
        }
        if (forced) {
            // Tabs that reach up to a line end or the end of the input are dropped, as they would
            // only put blanks on the new line. Otherwise the pending blanks carry over to it.
            size_t j = i;
            while (j < len && in[j] == '\t')
                ++j;
            if (j >= len || in[j] == '\r' || in[j] == '\n') {
                i = j;
                p = 0;
            }
        } else {
            p = 0;
        }
        appendBreak();
    }
    if (tabWidth > 0) {
        const size_t t = trimmedLen(out, tr);
        if (t == 0 || isBreakAt(out, t)) out.resize(t);
    }
    // Nothing but counted breaks was written, so the text is empty: two CR LF pairs with tabWidth
    // 4 give four units and z = 4. With tabWidth 0, z stays 0 and the breaks are kept.
    if (out.size() == z) {
        out.clear();
        return 0;
    }
    return out.empty() ? 0 : 1;
}

char wideKey(uint32_t u) {
    const ZlTextCntl* t = u < 0x10000 ? _kFindTextCntlDisplay(char16_t(u)) : nullptr;
    return t ? t->key : 0;
}

bool wideWhite(uint32_t u) {
    // The ideographic space 0x3000 is white here, while sjisWhite has no two-byte blank, so a line
    // of such spaces vanishes only in the UTF-16 conversion.
    return u == ' ' || u == '\t' || u == '\r' || u == '\n' || u == 0x0B || u == 0x0C || u == 0x3000;
}

char sjisKey(uint32_t u) {
    // Single bytes cannot be controls. The pair F0 C5 arrives as 0x1F0C5 and yields 'n'.
    if (!(u & kDbcs)) return 0;
    for (const ZlTextCntl& t : g_zlTextCntls)
        if (((u >> 8) & 0xFF) == t.sjisLead && (u & 0xFF) == t.sjisTrail) return t.key;
    return 0;
}

bool sjisWhite(uint32_t u) {
    return u == ' ' || u == '\t' || u == '\r' || u == '\n' || u == 0x0B || u == 0x0C;
}

std::vector<uint32_t> sjisUnits(const char* text) {
    std::vector<uint32_t> v;
    for (const char* p = text; *p;) {
        if (unitLen(p) == 2) {
            // The flag keeps a pair apart from single bytes, so its trail is never compared with a
            // blank, a CR or the escape.
            v.push_back(kDbcs | (uint32_t(BYTE(p[0])) << 8) | BYTE(p[1]));
            p += 2;
        } else {
            v.push_back(BYTE(*p++));
        }
    }
    return v;
}

QByteArray sjisBytes(const std::vector<uint32_t>& v) {
    QByteArray out;
    out.reserve(qsizetype(v.size() * 2));
    for (uint32_t u : v) {
        if (u & kDbcs) out.append(char((u >> 8) & 0xFF));
        out.append(char(u & 0xFF));
    }
    return out;
}

} // namespace

// ---------------------------------------------------------------- record

void _CZlStr::ckSetStr(const char* text) {
    // The old buffer is freed before text is read, so text must not point into this record. Null
    // and empty text both leave no buffer and size 0; longer text is cut to kMaxLen bytes.
    m_pData.reset();
    m_wSize = 0;
    if (!text || !*text) return;
    const size_t len = std::min(std::strlen(text), size_t(kMaxLen));
    m_pData = std::make_unique<char[]>(len + 1);
    std::memcpy(m_pData.get(), text, len);
    m_pData[len] = 0;
    m_wSize = USHORT(len + 1);
}

void _CZlStr::ckSetStr(const QByteArray& text) {
    ckSetStr(text.constData());
}

void _CZlStr::ckSetStr(const _CZlStr* src) {
    // Without this test, copying a record onto itself would free its own text first.
    if (src == this) return;
    m_pData.reset();
    m_wSize = 0;
    if (!src || src->m_wSize == 0 || !src->m_pData) return;
    m_pData = std::make_unique<char[]>(src->m_wSize);
    std::memcpy(m_pData.get(), src->m_pData.get(), src->m_wSize);
    m_wSize = src->m_wSize;
}

int _CZlStr::ckDup_CZlStr(_CZlStr* dst) const {
    if (!dst) return 0;
    dst->ckSetStr(this);
    return 1;
}

int _CZlStr::ckIsSame(const _CZlStr& o) const {
    const bool e1 = ckIsEmpty() != 0;
    const bool e2 = o.ckIsEmpty() != 0;
    // Empty records are settled first, because they may have no buffer to compare.
    if (e1 || e2) return (e1 && e2) ? 1 : 0;
    return std::strcmp(m_pData.get(), o.m_pData.get()) == 0 ? 1 : 0;
}

int _CZlStr::ckChkString() const {
    if (ckIsEmpty()) return 0;
    for (const char* p = m_pData.get(); *p;) {
        // Layout pairs are skipped; the first other byte, even a blank or an escape at the very
        // end, makes the text count as content.
        if (*p == char(kTextCodeEsc) && isLayoutKey(p[1])) {
            p += 2;
            continue;
        }
        return 1;
    }
    return 0;
}

void _CZlStr::ckSetStrTV(CZlBase* base, const char* text) {
    if (!text) {
        ckSetStr(static_cast<const char*>(nullptr));
        return;
    }
    // The characters-per-line byte of the drawing's text defaults (80 in a new drawing).
    const USHORT perLine = base ? base->thisDef()->ckGetDefText()->m_byV2 : 0;
    const size_t len = std::min(std::strlen(text), size_t(kMaxLen));
    // Wrapping goes on while fewer than 254 bytes are written. From 253, one more pass can add a
    // break and a two-byte unit, giving 257, and the terminator makes 258.
    std::vector<char> buf(std::max<size_t>(len + 1, 258));
    s_ckSetTextLengTV(buf.data(), text, USHORT(len), perLine);
    ckSetStr(buf.data());
}

int _CZlStr::ckGetFormLeadType() const {
    // The smallest text with a leading pair is escape, key and terminator, hence size 3.
    if (m_wSize < 3 || !m_pData || m_pData[0] != char(kTextCodeEsc)) return 0;
    return m_pData[1] == 'o' ? 1 : m_pData[1] == 'p' ? 2 : 0;
}

int _CZlStr::s_ckSetTextLengTV(char* dst, const char* src, USHORT len, USHORT perLine) {
    // Text shorter than the limit is copied whole, so dst needs len + 1 bytes here and up to 258
    // when wrapping.
    if (len < perLine || perLine == 0) {
        std::memcpy(dst, src, len);
        dst[len] = 0;
        return len;
    }
    int w = 0;
    int units = 0;
    const char* p = src;
    const char* end = src + len;
    while (p < end && *p && w < 254) {
        // An escape pair or a two-byte character is one unit and is not split by a break. With
        // perLine 80, 100 single bytes become 102: 80, the break pair and 20.
        const int n = (*p == char(kTextCodeEsc) && p + 1 < end && p[1]) ? 2 : unitLen(p);
        if (units >= perLine) {
            dst[w++] = char(kTextCodeEsc);
            dst[w++] = 'n';
            units = 0;
        }
        for (int k = 0; k < n; ++k)
            dst[w++] = *p++;
        ++units;
    }
    dst[w] = 0;
    return w;
}

// Counts break pairs, so the result is one less than the number of lines.
int _CZlStr::ckGetTextLineCn(const char* text) {
    if (!text) return 0;
    int n = 0;
    for (const char* p = text; *p; ++p) {
        if (*p != char(kTextCodeEsc)) continue;
        if (p[1] == 'n') ++n;
        if (!p[1]) break;
        ++p;
    }
    return n;
}

int _CZlStr::ckGetNextLineStr(char* text, int* count, char** next) {
    if (!text || !*text) return 0;
    char* p = text;
    // Stops on the break without consuming it, so a caller must step over its two bytes to reach
    // the next line. The text is not changed, and count and next stay unset when the result is 0.
    while (*p && !(*p == char(kTextCodeEsc) && p[1] == 'n'))
        ++p;
    *count = int(p - text);
    *next = p;
    return 1;
}

int _CZlStr::ckGetAndFiltNextLineStr(char* src, int* count, char* dst, char** next) {
    if (!src || !*src) return 0;
    char* p = src;
    int n = 0;
    while (*p) {
        if (*p == char(kTextCodeEsc)) {
            if (!p[1]) {
                ++p;
                break;
            }
            if (p[1] == 'n') break;
            p += 2;
            continue;
        }
        // Only bytes outside pairs are copied, and no terminator is added; count is the one mark
        // of where the filtered line ends.
        dst[n++] = *p++;
    }
    *count = n;
    *next = p;
    return 1;
}

int _CZlStr::s_ckIsThereLeadCode_v(const char* text) {
    if (!text) return 0;
    for (const char* p = text; *p; p += unitLen(p)) {
        if (*p == char(kTextCodeEsc)) {
            if (p[1] == 'v') return 1;
            if (!p[1]) break;
            ++p;
        }
    }
    return 0;
}

void _CZlStr::s_ckClearCntlCode(char* text) {
    if (!text) return;
    char* w = text;
    for (const char* p = text; *p;) {
        // Raw line feeds go along with the listed pairs. The text shrinks in place, which works
        // because w never passes p.
        if (*p == '\n') {
            ++p;
            continue;
        }
        if (*p == char(kTextCodeEsc) && isClearedKey(p[1])) {
            p += 2;
            continue;
        }
        const int n = (*p == char(kTextCodeEsc) && p[1]) ? 2 : unitLen(p);
        for (int k = 0; k < n; ++k)
            *w++ = *p++;
    }
    *w = 0;
}

// ---------------------------------------------------------------- conversions

int _CZlStr::ckCodeToTextU(QStringView code, QString& out, int breakToCrLf) {
    out.clear();
    if (code.isEmpty()) return 0;
    out.reserve(code.size());
    for (qsizetype i = 0; i < code.size(); ++i) {
        const char16_t c = code[i].unicode();
        if (c == kTextCodeEsc && i + 1 < code.size()) {
            if (const ZlTextCntl* t = _kFindTextCntlKey(code[i + 1].unicode())) {
                // A break becomes CR LF or its display character as asked. An escape with an
                // unknown key, or at the end, is copied as it stands.
                if (t->key == 'n' && breakToCrLf)
                    out += QStringLiteral("\r\n");
                else
                    out += QChar(t->display);
                ++i;
                continue;
            }
        }
        out += QChar(c);
    }
    return out.isEmpty() ? 0 : 1;
}

int _CZlStr::ckTextToCodeU(QStringView text, QString& out, int crLfToBreak, int perLine, int tabWidth) {
    std::vector<uint32_t> in(size_t(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i)
        in[size_t(i)] = text[i].unicode();
    std::vector<uint32_t> units;
    const int r = textToCode(in, units, crLfToBreak, perLine, tabWidth, CodeTraits{wideKey, wideWhite});
    out.clear();
    out.reserve(qsizetype(units.size()));
    for (uint32_t u : units)
        out += QChar(char16_t(u));
    return r;
}

int _CZlStr::ckCodeToText(const char* code, QByteArray& out, int breakToCrLf) {
    out.clear();
    if (!code || !*code) return 0;
    for (const char* p = code; *p;) {
        if (*p == char(kTextCodeEsc) && p[1]) {
            if (const ZlTextCntl* t = _kFindTextCntlKey(char16_t(BYTE(p[1])))) {
                if (t->key == 'n' && breakToCrLf) {
                    out += "\r\n";
                } else {
                    out += char(t->sjisLead);
                    out += char(t->sjisTrail);
                }
                p += 2;
                continue;
            }
            out += *p++;
            continue;
        }
        const int n = unitLen(p);
        out.append(p, n);
        p += n;
    }
    // Works in place because each replacement is two bytes for two; control pairs under lead 0xF0
    // are not touched in this direction.
    _kConvertStringSJisTVane(out.data(), 1);
    return out.isEmpty() ? 0 : 1;
}

int _CZlStr::ckTextToCode(const char* text, QByteArray& out, int crLfToBreak, int perLine, int tabWidth) {
    out.clear();
    if (!text || !*text) return 0;
    std::vector<uint32_t> units;
    const int r =
        textToCode(sjisUnits(text), units, crLfToBreak, perLine, tabWidth, CodeTraits{sjisKey, sjisWhite});
    out = sjisBytes(units);
    _kConvertStringSJisTVane(out.data(), 0);
    return r;
}

// ---------------------------------------------------------------- user-defined characters

int _kGaijiCodeToIndex(const char* code) {
    if (!code) return -1;
    const int lead = BYTE(code[0]);
    const int trail = BYTE(code[1]);
    // Ten leads with 188 trails each give indexes 0 to 1879. Trail 0x7F is not used, so the second
    // range subtracts one more: F0 7E is 62, F0 80 is 63 and F1 40 is 188.
    if (lead < 0xF0 || lead > 0xF9) return -1;
    int t;
    if (trail >= 0x40 && trail <= 0x7E)
        t = trail - 0x40;
    else if (trail >= 0x80 && trail <= 0xFC)
        t = trail - 0x41;
    else
        return -1;
    return (lead - 0xF0) * 188 + t;
}

int _kGaijiIndexToCode(int index, char* code) {
    if (index < 0 || index / 188 > 9) return 0;
    const int r = index % 188;
    code[0] = char(0xF0 + index / 188);
    // The jump over 0x7F: remainder 62 gives 0x7E and 63 gives 0x80. Two bytes are written without
    // a terminator, and none when the index is out of range.
    code[1] = char(r <= 62 ? 0x40 + r : r + 65);
    return 1;
}

namespace {

// The five old codes with fixed user-defined partners.
struct FixedPair {
    BYTE oldTrail; // lead 0x85
    BYTE udTrail;  // lead 0xF0
};
constexpr FixedPair kFixed[] = {{0x63, 0xC1}, {0x64, 0xC2}, {0x65, 0xCE},
                                {0x67, 0xD3}, {0x68, 0xD4}, {0x69, 0xD5}};

} // namespace

int _kConvertStringSJisTVane(char* text, int toUserDefined) {
    if (!text) return 0;
    int changed = 0;
    for (unsigned char* p = reinterpret_cast<unsigned char*>(text); *p;) {
        if (!isLeadTextString(*p) || !p[1]) {
            ++p;
            continue;
        }
        const BYTE lead = p[0];
        const BYTE trail = p[1];
        if (toUserDefined) {
            if (lead == 0x84) changed = 1;
            int index = -1;
            if (lead == 0x85) {
                for (const FixedPair& f : kFixed)
                    if (trail == f.oldTrail) {
                        p[0] = 0xF0;
                        p[1] = f.udTrail;
                        changed = 1;
                    }
                // Old codes 85 40-61 follow the 94 codes 84 9F-FC: trail 0x40 gives index 94 and
                // 0x61 gives 127. The fixed pairs start at 0x63, so a code cannot be converted
                // twice.
                if (trail >= 0x40 && trail <= 0x61) index = trail + 30;
            } else if (lead == 0x84 && trail >= 0x9F && trail <= 0xFC) {
                index = trail - 0x9F;
            }
            if (index >= 0) {
                char code[2];
                _kGaijiIndexToCode(index, code);
                p[0] = BYTE(code[0]);
                p[1] = BYTE(code[1]);
                changed = 1;
            }
        } else if (lead == 0xF0) {
            bool done = false;
            for (const FixedPair& f : kFixed)
                if (trail == f.udTrail) {
                    p[0] = 0x85;
                    p[1] = f.oldTrail;
                    changed = 1;
                    done = true;
                }
            // Fixed partners come first and skip the index rule. The index ranges end at 127 (F0
            // C0), below the first control pair F0 C3.
            const int index = done ? -1 : _kGaijiCodeToIndex(reinterpret_cast<const char*>(p));
            if (index >= 0 && index <= 93) {
                p[0] = 0x84;
                p[1] = BYTE(index + 0x9F);
                changed = 1;
            } else if (index >= 94 && index <= 127) {
                p[0] = 0x85;
                p[1] = BYTE(index - 30);
                changed = 1;
            }
        }
        p += 2;
    }
    return changed;
}

int _kIsDigitW(char16_t c) {
    // Accepts ASCII and full-width digits only.
    return ((c >= u'0' && c <= u'9') || (c >= 0xFF10 && c <= 0xFF19)) ? 1 : 0;
}
