/*
 * Converts, measures, filters, wraps and cuts texts held as UTF-16 or Shift-JIS, in which
 * private-use characters such as U+E084 (a line end) act as marks among the printable characters.
 * Many raw-buffer forms compute the same QString as their QString counterparts and copy it out
 * through putBuf, so the caller must supply the room. The Shift-JIS functions walk whole
 * characters, so special codes are looked for only where a character starts. muStrU2Tv and
 * muStrTv2U pass through Shift-JIS to and from the coded form that muWriteStr and muReadStr use
 * below version 20. The shared state is one table of double-byte characters, built on first need
 * and unchanged afterwards.
 */
#include "db/core/str_util.h"

#include "db/text/text_string.h"
#include "platform/codepage.h"
#include "platform/width.h"

#include <array>
#include <cstring>
#include <vector>

namespace {

// muStr2HalfWidth puts out kWaveDash in its place.
constexpr char16_t kWaveDashOwn = 0xE081;
constexpr char16_t kWaveDash = 0xFF5E;
// With kRunOpen, encloses a full-width space or a decimal fraction in fullWidthTvHarlo;
// _muStr2TvHarlo drops it again.
constexpr char16_t kRunEnd = 0xE086;
constexpr char16_t kRunOpen = 0xE087;
constexpr char16_t kMarkT = 0xE088;
// The one control after which fullWidthTvHarlo still closes an open run in front of a full-width
// character.
constexpr char16_t kCntlE08C = 0xE08C;
constexpr char16_t kIdeoSpace = 0x3000;
constexpr char16_t kFullStop = 0xFF0E;
constexpr char16_t kDegree = 0x00B0;
constexpr char16_t CR = u'\r';
constexpr char16_t LF = u'\n';

bool isAsciiDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}
bool isFullDigit(char16_t c) {
    return c >= 0xFF10 && c <= 0xFF19;
}

// Whether each BMP character's code page 932 form begins with a lead byte; built once.
const std::vector<bool>& sjisDoubleTable() {
    // The initialisation of a function-local static runs once even when several threads arrive
    // together; later calls only read the table.
    static const std::vector<bool> table = [] {
        std::vector<bool> t(0x10000, false);
        for (uint32_t c = 0x80; c < 0x10000; ++c) {
            // A lone surrogate is no character and has no code page form, so its entry stays
            // false.
            if (c >= 0xD800 && c <= 0xDFFF) continue;
            const char16_t ch = char16_t(c);
            const QByteArray b = plat::fromUnicode(QStringView(&ch, 1));
            // Half-width katakana also lie above 0x80 but take a single byte, so the size test
            // leaves them false.
            t[c] = b.size() == 2 && plat::isDbcsLeadByte(uint8_t(b[0]));
        }
        return t;
    }();
    return table;
}

// Copies text into buf and terminates it; the length.
int putBuf(const QString& text, char16_t* buf) {
    // buf needs room for the length plus the terminator, and nothing here checks it. A null buf
    // copies nothing and still gives the length, so a caller can measure first.
    const int n = int(text.size());
    if (buf) {
        std::memcpy(buf, text.utf16(), size_t(n) * sizeof(char16_t));
        buf[n] = 0;
    }
    return n;
}

QString filtered(QStringView text, bool (*drop)(char16_t)) {
    QString out;
    out.reserve(text.size());
    for (QChar q : text)
        if (!drop(q.unicode())) out += q;
    return out;
}

bool dropClear(char16_t c) {
    return c == LF || _muIsCntlCode(c);
}
bool dropMufc(char16_t c) {
    return _muIsCntlCode(c);
}
// Goes by its own fixed range and not by _muIsCntlCode, so a change to the control set does not
// alter what is dropped here.
bool dropCvDown(char16_t c) {
    return (c >= 0xE080 && c <= 0xE094) || c == 0x25A1;
}

// Length in bytes of the Shift-JIS unit at p: 2 for a lead byte with a following byte.
int sjisUnit(const char* p) {
    // The test for a following zero keeps a lead byte at the very end of the string from taking
    // the terminator as its trail byte, which would carry the walk past the end.
    return (plat::isDbcsLeadByte(uint8_t(p[0])) && p[1] != 0) ? 2 : 1;
}

// Length of a special code at p (0 when none). A 0x1C at the end counts 1.
int specialCode(const char* p) {
    // p must not stand at the terminator, since p[1] is read. It must also stand at a character
    // start: a trail byte 0x81 followed by 0x60 would otherwise pass for a code.
    const uint8_t a = uint8_t(p[0]);
    if (a == 0x1C) return p[1] ? 2 : 1;
    const uint8_t b = uint8_t(p[1]);
    if (a == 0x81 && b == 0x60) return 2;
    if (a == 0x85 && ((b >= 0x63 && b <= 0x65) || (b >= 0x67 && b <= 0x69))) return 2;
    return 0;
}

// The full-width conversion with run marks; earlierRule selects the earlier end-mark rule.
QString fullWidthTvHarlo(QStringView text, bool earlierRule) {
    const qsizetype n = text.size() % 65536;
    const QStringView src = text.first(n);
    QString out;
    out.reserve(2 * n + 1);
    // inRun means a kRunOpen from a decimal point still awaits its kRunEnd. afterLead means the
    // last control that counted was one of the four lead codes; ordinary characters do not clear
    // it, and while it holds no fraction run is opened and no end mark is put before a character.
    bool inRun = false, afterLead = false, degreeSeen = false;
    auto last = [&out]() { return out.isEmpty() ? char16_t(0) : out.back().unicode(); };
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = src[i].unicode();
        if (_muIsCntlCode(c)) {
            // A control equal to the last character put out is dropped, so a kRunEnd in the text
            // directly after one added here does not appear twice.
            if (i == 0 || out.isEmpty() || c != last()) out += QChar(c);
            if (c == kRunEnd) inRun = false;
            // A kRunOpen that follows a lead code leaves afterLead set; any other control sets it
            // anew or clears it.
            if (!(c == kRunOpen && afterLead))
                afterLead = (c == 0xE082 || c == 0xE083 || c == 0xE085 || c == 0xE090);
            continue;
        }
        if (muIsFullWidth(c)) {
            const char16_t p = (i >= 2) ? last() : char16_t(0);
            const bool prevEnd = i >= 2 && p == kRunEnd;
            // Tells whether what stands before makes an end mark needless. By the later rule only
            // a control other than U+E08C does; by the earlier rule anything but U+E08C does. For
            // "1.5" followed by a full-width letter, the later rule puts kRunEnd before the letter
            // and the earlier one puts none.
            const bool prevControl =
                i >= 2 && (earlierRule ? p != kCntlE08C : (_muIsCntlCode(p) && p != kCntlE08C));
            // The degree sign must be tested before the general case, being full-width itself. It
            // leaves inRun set, and degreeSeen then stops the check after the loop from adding a
            // second kRunEnd to a text such as "1.5°".
            if (c == kDegree && inRun) {
                if (!afterLead && !prevEnd) out += QChar(kRunEnd);
                degreeSeen = true;
            } else if (inRun) {
                if (!afterLead && !prevControl) out += QChar(kRunEnd);
                inRun = false;
            }
            out += QChar(c);
            continue;
        }
        char16_t f = c;
        if (plat::toFullWidthAt(src, i, &f) == 2) ++i; // a kana joined with its sound mark
        if (f == kIdeoSpace) {
            // Looks back over spaces and marks for the last printed character. After a digit the
            // space stays bare: "123 4" gets no marks at all, while in "a b" the space is enclosed
            // as kRunOpen, space, kRunEnd. The scan is made only from the fourth character on and
            // not directly after another space.
            bool digitBefore = false, controlSeen = false;
            if (i > 2 && src[i - 1].unicode() != u' ') {
                for (qsizetype k = out.size() - 1; k >= 0; --k) {
                    const char16_t o = out[k].unicode();
                    if (_muIsCntlCode(o)) {
                        controlSeen = true;
                        continue;
                    }
                    if (o == kIdeoSpace) continue;
                    digitBefore = isFullDigit(o);
                    break;
                }
            }
            if (!((i > 0 && last() == kRunOpen) || digitBefore)) out += QChar(kRunOpen);
            out += QChar(kIdeoSpace);
            // A space inside an open fraction closes it: in "1.23 4" the digit before suppresses
            // kRunOpen, but inRun is set, so kRunEnd follows the space.
            if (!(controlSeen || (digitBefore && !inRun))) {
                out += QChar(kRunEnd);
                inRun = false;
            }
        } else if (f == kFullStop) {
            // Only a point between two ASCII digits opens a run. "1.5m" becomes 1, kRunOpen,
            // point, 5, kRunEnd, m in full width; the first character that is not a digit closes
            // the run.
            if (i > 0 && i < n - 1 && !afterLead && !inRun && isAsciiDigit(src[i - 1].unicode()) &&
                isAsciiDigit(src[i + 1].unicode())) {
                out += QChar(kRunOpen);
                inRun = true;
            }
            out += QChar(f);
        } else {
            if (!afterLead && inRun && !isAsciiDigit(c)) {
                out += QChar(kRunEnd);
                inRun = false;
            }
            out += QChar(f);
        }
    }
    // A run that reaches the end of the text has met no character to close it, so it is closed
    // here.
    if (inRun && !degreeSeen && (n < 2 || last() != kRunEnd)) out += QChar(kRunEnd);
    return out;
}

// The half-width mapping of a Shift-JIS run appended to out.
void appendHalfSjis(const char* p, size_t len, QByteArray& out) {
    if (len == 0) return;
    out += plat::fromUnicode(plat::toHalfWidth(plat::toUnicode(QByteArrayView(p, qsizetype(len)))));
}

// First line of text ended by CR, LF (and U+E084 when breakToo).
int getLine(QStringView text, char16_t* buf, int* endLen, int size, bool breakToo) {
    int e = 0;
    int k = 0;
    // At most size - 1 characters are copied. A line end length of 0 therefore means either the
    // end of the text or a full buffer. The next line starts at the returned length plus that
    // value: "ab", CR, LF, "cd" gives 2 and 2, so the next start is 4.
    if (buf && size > 0) {
        const qsizetype n = text.size();
        qsizetype i = 0;
        for (; i < n && k < size - 1; ++i) {
            const char16_t c = text[i].unicode();
            if (c == CR || c == LF || (breakToo && c == 0xE084)) {
                e = (c == CR && i + 1 < n && text[i + 1].unicode() == LF) ? 2 : 1;
                break;
            }
            buf[k++] = c;
        }
        buf[k] = 0;
    }
    if (endLen) *endLen = e;
    return k;
}

} // namespace

// ---------------------------------------------------------------- tests

bool _muIsCntlCode(char16_t c) {
    return _kIsTextCntl(c);
}

// The ranges are tried first, then the private-use area, where control codes are not full-width
// but all else is, then a few symbols, and last the code page table. Half-width katakana fall
// outside the ranges and get 0 from the table.
int muIsFullWidth(char16_t c) {
    if (c < 0x80) return 0;
    if ((c >= 0x1100 && c <= 0x115F) || (c >= 0x11FA && c <= 0x11FF) || (c >= 0x2E80 && c <= 0x4DBF) ||
        (c >= 0x4E00 && c <= 0xA4C6) || (c >= 0xAC00 && c <= 0xD7FB) || (c >= 0xF900 && c <= 0xFAFF) ||
        (c >= 0xFE10 && c <= 0xFE6B) || (c >= 0xFF01 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6))
        return 1;
    if (c >= 0xE000 && c <= 0xF8FF) return _muIsCntlCode(c) ? 0 : 1;
    if (c == 0x00B0 || c == 0x03C6 || c == 0x2032 || c == 0x2033 || c == 0x25A1) return 1;
    // Each half of a surrogate pair gives 0, so _muTxtGetCnHalfMax counts the pair as 1 + 1 = 2
    // columns.
    if (c >= 0xD800 && c <= 0xDFFF) return 0;
    return sjisDoubleTable()[c] ? 1 : 0;
}

// Gives 1 at the first character that is not a control code, with U+E08B counted as text; an empty
// text gives 0.
int _muStrIsValid(QStringView text) {
    for (QChar q : text) {
        const char16_t c = q.unicode();
        if (!_muIsCntlCode(c) || c == 0xE08B) return 1;
    }
    return 0;
}

int muStrFind(QStringView text, char16_t c) {
    if (text.isNull()) return -1;
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text[i].unicode() == c) return int(i);
    return -1;
}

// Finds the earliest position in the text, whatever the order within set: for the text "ab" and
// the set "ba" the result is 0.
int muStrFind(QStringView text, int count, const char16_t* set) {
    if (text.isNull() || !set || count <= 0) return -1;
    for (qsizetype i = 0; i < text.size(); ++i)
        for (int k = 0; k < count; ++k)
            if (set[k] == text[i].unicode()) return int(i);
    return -1;
}

int muTxtTabCn(QStringView text) {
    int n = 0;
    for (QChar q : text)
        if (q.unicode() == u'\t') ++n;
    return n;
}

// ---------------------------------------------------------------- width

int muStr2FullWidth(QStringView text, QString& out) {
    out = plat::toFullWidth(text);
    return int(out.size());
}

int muStr2HalfWidth(QStringView text, QString& out) {
    if (muStrFind(text, kWaveDashOwn) < 0 && muStrFind(text, kWaveDash) < 0) {
        out = plat::toHalfWidth(text);
        return int(out.size());
    }
    // The text is split at wave dashes, and only the pieces between go through toHalfWidth; each
    // dash split at is put out as kWaveDash. The result is built apart from out, so text may be a
    // view of out.
    QString r;
    r.reserve(2 * text.size() + 1);
    qsizetype pos = 0;
    for (;;) {
        qsizetype k = text.indexOf(QChar(kWaveDashOwn), pos);
        if (k < 0) k = text.indexOf(QChar(kWaveDash), pos);
        if (k < 0) break;
        r += plat::toHalfWidth(text.sliced(pos, k - pos));
        r += QChar(kWaveDash);
        pos = k + 1;
    }
    r += plat::toHalfWidth(text.sliced(pos));
    out = r;
    return int(out.size());
}

int _muStr2HalfWidth(QStringView text, char16_t* buf) {
    QString out;
    muStr2HalfWidth(text, out);
    return putBuf(out, buf);
}

int muStr2FullWidthTvHarlo(QStringView text, QString& out) {
    // An empty text leaves out as it was, whereas the buffer form below writes an empty string.
    if (text.isEmpty()) return 0;
    out = fullWidthTvHarlo(text, false);
    return int(out.size());
}

int _muStr2FullWidthTvHarlo(QStringView text, char16_t* buf) {
    if (text.isEmpty()) {
        if (buf) buf[0] = 0;
        return 0;
    }
    return putBuf(fullWidthTvHarlo(text, false), buf);
}

int muStr2FullWidthWithFC(QStringView text, QString& out) {
    return muStr2FullWidthTvHarlo(text, out);
}

void _TvHanCharToZenSjis(QStringView text, char16_t* buf) {
    putBuf(fullWidthTvHarlo(text, true), buf);
}

int _WinAPI_HanCharToZenSjis(const char* text, char* buf) {
    // A one-byte character can become two bytes, so buf may need twice the length of text plus the
    // terminator. A null buf only measures.
    const QByteArray out = text ? plat::fromUnicode(plat::toFullWidth(plat::toUnicode(text))) : QByteArray();
    if (buf) {
        std::memcpy(buf, out.constData(), size_t(out.size()));
        buf[out.size()] = 0;
    }
    return int(out.size());
}

// Converts the stretches between special codes and copies the codes unchanged, or leaves them out
// when drop is non-zero, so a code never passes through the conversion. The bytes 82 60 1C 41 (a
// full-width A, then a code) give 41 1C 41, length 3, or just 41 with drop.
int _TvZenSjisToHanChar(const char* text, char* buf, int drop) {
    QByteArray out;
    if (text) {
        const char* run = text;
        const char* p = text;
        while (*p) {
            const int sp = specialCode(p);
            if (sp == 0) {
                p += sjisUnit(p);
                continue;
            }
            appendHalfSjis(run, size_t(p - run), out);
            if (!drop) out.append(p, sp);
            p += sp;
            run = p;
        }
        appendHalfSjis(run, size_t(p - run), out);
    }
    if (buf) {
        std::memcpy(buf, out.constData(), size_t(out.size()));
        buf[out.size()] = 0;
    }
    return int(out.size());
}

int _muStr2TvHarlo(QStringView text, char16_t* buf) {
    int k = 0;
    bool prevDigit = false;
    for (QChar q : text) {
        const char16_t c = q.unicode();
        // The skip leaves prevDigit alone, so in a digit, kRunEnd, kMarkT both marks go. No
        // terminator is written: the caller must use the returned length.
        if (c == kRunEnd || (c == kMarkT && prevDigit)) continue;
        buf[k++] = c;
        prevDigit = isAsciiDigit(c) || isFullDigit(c);
    }
    return k;
}

// ---------------------------------------------------------------- control characters

void _muStrClearCntlCode(QStringView text, char16_t* buf) {
    putBuf(filtered(text, dropClear), buf);
}
void muStrClearCntlCode(QStringView text, QString& out) {
    out = filtered(text, dropClear);
}
void _muStrReomoveMUFC(QStringView text, char16_t* buf) {
    putBuf(filtered(text, dropMufc), buf);
}
void muStrReomoveMUFC(QStringView text, QString& out) {
    out = filtered(text, dropMufc);
}
QString muStrReomoveMUFC(QStringView text) {
    return filtered(text, dropMufc);
}
void _muStrTrimForFileCvDown(QStringView text, char16_t* buf) {
    putBuf(filtered(text, dropCvDown), buf);
}

// The write position never passes the read position, so buf may be text itself. A null text gives
// an empty string; buf must not be null.
void _maStrTrimForFileCvDown(const char* text, char* buf) {
    char* w = buf;
    if (text) {
        for (const char* p = text; *p;) {
            if (const int sp = specialCode(p)) {
                p += sp;
                continue;
            }
            const int n = sjisUnit(p);
            for (int k = 0; k < n; ++k)
                *w++ = *p++;
        }
    }
    *w = 0;
}

// Acts only when the last byte of the buffer is in use. With size 4, "abcd" becomes "abc", while
// "ab" followed by a two-byte character becomes "ab", because cutting at the last byte would leave
// half a character.
void _maStrTerminal(char* buf, int size) {
    if (!buf || size < 1 || buf[size - 1] == 0) return;
    // Walk whole characters from the start: a trail byte that looks like a lead byte must not
    // be taken for one.
    int pos = 0;
    while (pos < size - 1 && buf[pos] != 0) {
        const int n = (plat::isDbcsLeadByte(uint8_t(buf[pos])) && buf[pos + 1] != 0) ? 2 : 1;
        if (pos + n > size - 1) break;
        pos += n;
    }
    buf[pos] = 0;
}

// ---------------------------------------------------------------- lines, tabs and wrapping

int muTxtGetLineCn(QStringView text) {
    if (text.isNull()) return -1;
    int n = 0;
    for (QChar q : text)
        if (q.unicode() == 0xE084 || q.unicode() == CR) ++n;
    return n;
}

// Gives the length of the line, with endPos at the line end itself and not behind it; the next
// line starts endLen characters further on. Without a line end, the length is that of the whole
// text and endLen is 0.
int muTxtNextLine(QStringView text, int* endLen, const char16_t** endPos) {
    const char16_t* base = text.utf16();
    const qsizetype n = text.size();
    qsizetype i = 0;
    int e = 0;
    for (; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c == CR || c == LF || c == 0xE084) {
            e = (c == CR && i + 1 < n && text[i + 1].unicode() == LF) ? 2 : 1;
            break;
        }
    }
    if (endLen) *endLen = e;
    if (endPos) *endPos = base ? base + i : base;
    return int(i);
}

int muStrStdGetLine(QStringView text, char16_t* buf, int* endLen, int size) {
    return getLine(text, buf, endLen, size, false);
}

int muTxtGetLine(QStringView text, char16_t* buf, int* endLen, int size) {
    return getLine(text, buf, endLen, size, true);
}

// Only U+E084 ends a line here; CR and LF are copied like other characters. buf is not terminated,
// so count is needed to know its length. An empty text returns 0 and leaves count, buf and pos
// untouched.
int muStrGetAndFiltNextLine(QStringView text, int* count, char16_t* buf, const char16_t** pos) {
    if (text.isEmpty()) return 0;
    qsizetype i = 0;
    for (; i < text.size() && text[i].unicode() != 0xE084; ++i)
        if (buf) buf[i] = text[i].unicode();
    if (count) *count = int(i);
    if (pos) *pos = text.utf16() + i;
    return 1;
}

int _muTxtGetCnHalfMax(QStringView text) {
    int widest = 0, cur = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c == CR || c == LF || c == 0xE084) {
            if (c == CR && i + 1 < text.size() && text[i + 1].unicode() == LF) ++i;
            cur = 0;
            continue;
        }
        // A control code in the private-use area is not full-width and so still counts one column.
        cur += muIsFullWidth(c) ? 2 : 1;
        if (cur > widest) widest = cur;
    }
    return widest;
}

// Each tab becomes exactly n spaces whatever its column, so no tab stops are kept; n of 0 or less
// removes the tabs.
void muTxtUnTabify(QStringView text, QString& out, int n) {
    if (muTxtTabCn(text) == 0) {
        out = text.toString();
        return;
    }
    QString r;
    r.reserve(text.size() + qsizetype(std::max(n, 0)) * muTxtTabCn(text));
    for (QChar q : text) {
        if (q.unicode() == u'\t') {
            for (int k = 0; k < n; ++k)
                r += QChar(u' ');
        } else {
            r += q;
        }
    }
    out = r;
}

void _muTxtUnTabify(QStringView text, char16_t* buf, int n) {
    QString out;
    muTxtUnTabify(text, out, n);
    putBuf(out, buf);
}

void muTxtLnWrap(QStringView text, QString& out, int width) {
    if (width < 1) {
        out = text.toString();
        return;
    }
    QString r;
    r.reserve(text.size() + 2 * (text.size() / width) + 2);
    int col = 0;
    for (QChar q : text) {
        const char16_t c = q.unicode();
        if (c == CR || c == LF) {
            r += q;
            col = 0;
            continue;
        }
        // Control codes take no column, so one that follows a full line stays on that line.
        if (_muIsCntlCode(c)) {
            r += q;
            continue;
        }
        // The break is put in only when another character arrives. "abcd" at width 2 gives "ab",
        // CR LF, "cd" with no break at the end, and a full line that has its own line end gets no
        // second one. The width counts characters, so a full-width one takes 1.
        if (col == width) {
            r += QStringLiteral("\r\n");
            col = 0;
        }
        r += q;
        ++col;
    }
    out = r;
}

void _muTxtLnWrap(QStringView text, char16_t* buf, int width) {
    QString out;
    muTxtLnWrap(text, out, width);
    putBuf(out, buf);
}

// ---------------------------------------------------------------- case, search and replace

void _muStrMakeUpper(char16_t* text) {
    if (!text) return;
    // Upper and lower case lie 32 apart in the full-width letters too: U+FF41 becomes U+FF21.
    for (char16_t* p = text; *p; ++p)
        if ((*p >= u'a' && *p <= u'z') || (*p >= 0xFF41 && *p <= 0xFF5A)) *p = char16_t(*p - 32);
}

void muStrMakeUpper(QString& text) {
    for (QChar& q : text) {
        const char16_t c = q.unicode();
        if ((c >= u'a' && c <= u'z') || (c >= 0xFF41 && c <= 0xFF5A)) q = QChar(char16_t(c - 32));
    }
}

int muStrReplace(QStringView text, QString& out, QStringView pat, QStringView rep) {
    // An empty pattern must be turned away here: it would match at every position without
    // advancing, and the size estimate below divides by its length.
    if (text.isEmpty() || pat.isEmpty()) {
        out = text.toString();
        return 0;
    }
    QString r;
    r.reserve(text.size() * (rep.size() / pat.size() + 1) + 32);
    int count = 0;
    qsizetype pos = 0;
    for (;;) {
        const qsizetype k = text.indexOf(pat, pos);
        if (k < 0) break;
        r += text.sliced(pos, k - pos);
        r += rep;
        ++count;
        // The search goes on behind the match in the source, so inserted text is not searched
        // again and matches do not overlap: replacing "aa" by "b" in "aaa" gives "ba" and a count
        // of 1.
        pos = k + pat.size();
    }
    r += text.sliced(pos);
    out = r;
    return count;
}

int _muStrReplace(QStringView text, char16_t* buf, int patLen, const char16_t* pat, int repLen,
                  const char16_t* rep) {
    QString out;
    // The lengths count, not a terminator. A null or empty pattern copies the text unchanged, and
    // a null or empty replacement deletes the matches.
    const QStringView p = (pat && patLen > 0) ? QStringView(pat, patLen) : QStringView();
    const QStringView r = (rep && repLen > 0) ? QStringView(rep, repLen) : QStringView();
    const int count = muStrReplace(text, out, p, r);
    putBuf(out, buf);
    return count;
}

int muStrQut2CSV(QStringView text, QString& out) {
    // out is emptied before text is read, so text must not be a view of out.
    out.clear();
    if (text.isEmpty()) return 0;
    qsizetype lastSep = -1;
    bool quote = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        switch (c) {
        case 0xE084:
            out += QChar(c);
            lastSep = i;
            quote = true;
            break;
        case u' ':
        case u',':
            lastSep = i;
            quote = true;
            out += QChar(c);
            break;
        case u'"':
            lastSep = i;
            quote = true;
            // An inner quote is doubled and also forces the enclosing quotes: a"b becomes "a""b".
            out += QStringLiteral("\"\"");
            break;
        case CR:
            // What stands before the CR is enclosed at once, so the closing quote lands ahead of
            // the line end: a,b then CR LF and c gives "a,b" then CR LF and c.
            if (quote && lastSep < i) {
                out = u'"' + out + u'"';
                quote = false;
            }
            out += QChar(c);
            break;
        default:
            out += QChar(c);
        }
    }
    if (quote) {
        const qsizetype d = out.indexOf(QChar(CR));
        if (d < 0) {
            out = u'"' + out + u'"';
        } else if (d > lastSep) {
            out = u'"' + out.first(d) + u'"' + out.sliced(d);
        } else {
            const qsizetype e = (d + 1 < out.size() && out[d + 1].unicode() == LF) ? d + 2 : d + 1;
            out = out.first(e) + u'"' + out.sliced(e) + u'"';
        }
        // U+E084 becomes CR LF only after the quotes are placed; done sooner, its CR would be
        // found by the search above and taken for a line end of the text.
        out.replace(QChar(0xE084), QStringLiteral("\r\n"));
    }
    return int(out.size());
}

// ---------------------------------------------------------------- code pages

QByteArray muStrU2A(QStringView text) {
    return text.isEmpty() ? QByteArray() : plat::fromUnicode(text);
}

QString muStrA2U(QByteArrayView text) {
    return text.isEmpty() ? QString() : plat::toUnicode(text);
}

void muStrU2Tv(QStringView text, QByteArray& out, int flag) {
    out.clear();
    // An empty text and one of 0x40000000 units or more both leave out empty, and nothing is
    // returned to tell them apart.
    if (text.isEmpty() || text.size() >= 0x40000000) return;
    const QByteArray sjis = plat::fromUnicode(text);
    _CZlStr::ckTextToCode(sjis.constData(), out, flag, 0, 0);
}

void muStrTv2U(const char* code, QString& out, int flag) {
    out.clear();
    QByteArray sjis;
    // out is already empty here, so a null or refused code cannot leave an earlier text in it.
    if (!code || !_CZlStr::ckCodeToText(code, sjis, flag)) return;
    out = plat::toUnicode(sjis);
}
