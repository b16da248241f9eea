/*
 * Converts strings between the forms DXF uses (TEXT codes with "%%" and "^", MTEXT codes with
 * backslashes, "\U+" and "\M+" escapes) and program text, where formatting is held as single mark
 * characters. The MTEXT reader works in two passes: it turns its own codes into marks and leaves
 * escapes, carets and "%%" codes to the TEXT reader, which finishes the string. The writers go the
 * other way and escape whatever a reader would take for a code. The br functions handle only the
 * character encoding of a string, without touching its format codes.
 */
#include "db/dxf/read/text_codes.h"

#include "db/core/str_util.h"
#include "db/geom/mvar.h"
#include "platform/codepage.h"

namespace {

// The marks lie in Unicode's private use area, so no standard character can be mistaken for one.
// Readers insert them and writers switch on them, so a value changed here changes the meaning of
// program text that already holds it.
constexpr char16_t kMarkA = 0xE080;
constexpr char16_t kMarkB = 0xE081;
constexpr char16_t kUpper = 0xE082;
constexpr char16_t kLower = 0xE083;
constexpr char16_t kBreak = 0xE084;
constexpr char16_t kStack = 0xE085;
constexpr char16_t kPartEnd = 0xE086;
constexpr char16_t kReduced = 0xE087;
constexpr char16_t kReducedEnd = 0xE088;
constexpr char16_t kOver = 0xE089;
constexpr char16_t kUnder = 0xE08A;
constexpr char16_t kValue = 0xE08B;
constexpr char16_t kDecoEnd = 0xE08C;
constexpr char16_t kNoFormA = 0xE08E;
constexpr char16_t kNoFormB = 0xE08F;
constexpr char16_t kCentred = 0xE090;

constexpr char16_t kFullSpace = 0x3000;
constexpr char16_t kEth = 0x00F0;
constexpr char16_t kPlusMinus = 0x00B1;

// ASCII digits only, unlike QChar::isDigit, which accepts the digits of other scripts too; the
// callers subtract '0' from what passes here.
bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}
bool isFullDigitTextCodes(QChar c) {
    return c.unicode() >= 0xFF10 && c.unicode() <= 0xFF19;
}

// The full-width character for the number of a "%%nnn" code, 0 when there is none. Codes 33 to 126
// shift into the full-width block, so 65 gives 0xFF01 + 32 = U+FF21, a full-width A. The cases
// above the default are exceptions to that shift and must be listed, or 92 would become a
// full-width backslash instead of the yen sign.
char16_t numCodeChar(int n) {
    switch (n) {
    case 32: return kFullSpace;
    case 34: return 0x201D;
    case 39: return 0x2019;
    case 92: return 0xFFE5;
    case 96: return 0x2018;
    case 126: return 0xFFE3;
    case 127: return 0x00B0;
    case 128: return kPlusMinus;
    case 129: return 0x03C6;
    default: return n >= 33 && n <= 126 ? char16_t(0xFF01 + (n - 33)) : 0;
    }
}

void count(char16_t c, int& half, int& full) {
    (muIsFullWidth(c) ? full : half)++;
}

// Overline and underline state of a reader: program text knows one decoration at a time,
// DXF toggles the two independently.
class Decoration {
public:
    // Overline (true) or underline switched on or off; the program text to write.
    QString toggle(bool over, bool on) {
        // Example: overline on, underline on, underline off writes kOver, kUnder, kOver. The
        // second call finds the overline on and sets m_overFirst, so the third knows that the
        // overline has to be shown again. Had the overline gone off instead, nothing would be
        // written, since the underline is already the one shown.
        bool& mine = over ? m_over : m_under;
        const bool other = over ? m_under : m_over;
        // Switching to the state already held writes nothing. MTEXT can repeat a "\O", while the
        // TEXT reader always passes the opposite of the current state.
        if (on == mine) return {};
        mine = on;
        if (on) {
            if (other) m_overFirst = !over;
            return QString(QChar(over ? kOver : kUnder));
        }
        // The end mark is written only when neither decoration remains on.
        if (!other) return QString(QChar(kDecoEnd));
        // The other one stands alone again; it is written again only when it was first on,
        // since the one switched on last is what program text shows.
        const bool otherWasFirst = over ? !m_overFirst : m_overFirst;
        return otherWasFirst ? QString(QChar(over ? kUnder : kOver)) : QString();
    }
    bool over() const { return m_over; }
    bool under() const { return m_under; }

private:
    bool m_over = false;
    bool m_under = false;
    // Meaningful only while both decorations are on; it is set at the moment the second one joins
    // the first.
    bool m_overFirst = false;
};

// Value of a run of hex digits in either case, -1 at the first character that is not one. Callers
// pass four digits, so the result fits a char16_t.
int hexValue(QStringView s) {
    int v = 0;
    for (QChar c : s) {
        const char16_t u = c.unicode();
        int d;
        if (u >= u'0' && u <= u'9') d = u - u'0';
        else if (u >= u'a' && u <= u'f') d = u - u'a' + 10;
        else if (u >= u'A' && u <= u'F') d = u - u'A' + 10;
        else return -1;
        v = v * 16 + d;
    }
    return v;
}

// Code page for the digit n of "\M+nXXXX"; "\M+2" selects 950, and digits outside 1 to 5 fall back
// to 932.
int escapeCodePage(QChar digit) {
    switch (digit.unicode()) {
    case u'1': return 932;
    case u'2': return 950;
    case u'3': return 949;
    case u'4': return 1361;
    case u'5': return 936;
    default: return 932; // the system's ANSI code page
    }
}

// The character of two bytes in a code page; '?' when they are not one character of it.
QChar decodeDbcs(int code, int codePage) {
    // High byte first: 0x8140 becomes the bytes 81 40. A value below 0x100 has a zero first byte,
    // which is no lead byte, so it ends as '?'.
    const char bytes[2] = {char(code >> 8), char(code & 0xFF)};
    if (!plat::isDbcsLeadByte(uint8_t(bytes[0]), codePage)) return u'?';
    const QString s = plat::toUnicode(QByteArrayView(bytes, 2), codePage);
    if (s.size() != 1 || s[0] == QChar(0xFFFD)) return u'?';
    // Undefined codes decode to the code page's default character.
    const char16_t fallback = codePage == plat::CP_SJIS ? 0x30FB : u'?';
    // The fallback character can also be a genuine result. Encoding it again tells the two apart:
    // only a genuine one gives back the bytes that came in.
    if (s[0] == QChar(fallback) && plat::fromUnicode(s, codePage) != QByteArrayView(bytes, 2))
        return u'?';
    return s[0];
}

// Accepts the letter in upper or lower case; adding 0x20 gives the lower case of an ASCII capital,
// so upper has to be one.
bool isEscapeLetter(QChar c, char16_t upper) {
    return c.unicode() == upper || c.unicode() == upper + 0x20;
}

// The "\U+XXXX" or "\M+nXXXX" escape at i: its character and length; 0 when none starts there.
int escapeAt(QStringView text, qsizetype i, QChar* ch) {
    // An escape needs at least six characters after its backslash.
    if (text[i] != u'\\' || i + 6 >= text.size() || text[i + 2] != u'+') return 0;
    // The backslash, the letter, the plus and four hex digits make 7 characters. The value is a
    // single UTF-16 unit, so a character beyond U+FFFF needs two escapes in a row.
    if (isEscapeLetter(text[i + 1], u'U')) {
        const int v = hexValue(text.mid(i + 3, 4));
        if (v < 0) return 0;
        *ch = QChar(char16_t(v));
        return 7;
    }
    // This form is one character longer because of the code page digit, hence the extra length
    // test before the four digits at i + 4 are read.
    if (isEscapeLetter(text[i + 1], u'M') && i + 7 < text.size() && isDigit(text[i + 3])) {
        const int v = hexValue(text.mid(i + 4, 4));
        if (v < 0) return 0;
        *ch = decodeDbcs(v, escapeCodePage(text[i + 3]));
        // The whole escape is consumed even when its bytes decode to '?'; only malformed digits
        // leave it to be read as ordinary text.
        return 8;
    }
    return 0;
}

// A caret code at i ("^" and "@" to "_" for the control characters, "^ " for the caret
// itself): its character, or none.
bool caretAt(QStringView text, qsizetype i, QChar* ch) {
    // "^J" gives 0x4A - 0x40 = 0x0A, a line feed. A caret at the end of the text, or before a
    // lower-case letter, is no code and stays an ordinary character.
    if (text[i] != u'^' || i + 1 >= text.size()) return false;
    const char16_t next = text[i + 1].unicode();
    if (next == u' ') *ch = u'^';
    else if (next >= u'@' && next <= u'_') *ch = QChar(char16_t(next - u'@'));
    else return false;
    return true;
}

// "\U+XXXX" of a character: the one form both DXF readers keep as the character itself.
QString unicodeEscape(char16_t u) {
    return QString::asprintf("\\U+%04X", unsigned(u));
}

// The caret code of a control character or of the caret itself.
QString caretCode(char16_t u) {
    // Inverse of caretAt: a line feed, 0x0A, becomes "^J". Valid only for characters below 0x20
    // and for the caret, which is written with a space after it.
    const QChar code[2] = {QChar(u'^'), QChar(u == u'^' ? u' ' : char16_t(u + 0x40))};
    return QString(code, 2);
}

// Appends a character of a text to an MTEXT string so that a reader takes it for itself;
// stacked: a reader takes "^", ";" and "," for stack codes here (it is from a "\\S" or a "±" to
// the next ";").
void appendMTextChar(QString& out, char16_t u, bool& stacked) {
    // The caller owns stacked and must clear it when it writes a closing ";" itself; here it is
    // only ever set. The order of the tests matters: the stacked test comes before the caret one
    // because a caret code would itself be read as a stack separator, so control characters go out
    // as "\U+" there.
    if (u == u'\\') {
        out += u"\\\\";
    } else if (u == u'{' || u == u'}') {
        out += u'\\';
        out += QChar(u);
    } else if (stacked && (u == u'^' || u == u';' || u == u',' || u < 0x20)) {
        out += unicodeEscape(u);
    } else if (u == u'^' || u < 0x20) {
        out += caretCode(u);
    } else {
        out += QChar(u);
        if (u == kPlusMinus) stacked = true;
    }
}

// True when a backslash at i would be read as the start of an escape.
bool startsEscapeForm(QStringView text, qsizetype i) {
    // Looks at the prefix only and not at the hex digits, so it also holds for forms that escapeAt
    // would reject.
    return i + 2 < text.size() && (isEscapeLetter(text[i + 1], u'U') || isEscapeLetter(text[i + 1], u'M')) &&
           text[i + 2] == u'+';
}

} // namespace

// Reads a three-digit "%%nnn" at the start of text and returns the 5 characters used, or 0 with
// out left empty. "%%065" gives 65 and so U+FF21.
int _coDxfNumCode3Char(QStringView text, QString& out) {
    out.clear();
    if (text.size() < 5 || !text.startsWith(u"%%") || !isDigit(text[2]) || !isDigit(text[3]) ||
        !isDigit(text[4]))
        return 0;
    const int n = (text[2].unicode() - u'0') * 100 + (text[3].unicode() - u'0') * 10 +
                  (text[4].unicode() - u'0');
    // The limits are the range numCodeChar covers, so its 0 never reaches out.
    if (n < 32 || n > 129) return 0;
    out = QChar(numCodeChar(n));
    return 5;
}

// Tries two digits first and falls back to three. "%%065" starts with 06, below 32, and is
// therefore read as 065. "%%654" is read as 65 with the "4" left as text. The two forms cannot
// clash, since a valid three-digit code ends at 129 and its first two digits are at most 12.
int _coDxfNumCode2Char(QStringView text, QString& out) {
    out.clear();
    if (text.size() >= 4 && text.startsWith(u"%%") && isDigit(text[2]) && isDigit(text[3])) {
        const int n = (text[2].unicode() - u'0') * 10 + (text[3].unicode() - u'0');
        if (n >= 32) {
            out = QChar(numCodeChar(n));
            return 4;
        }
    }
    return _coDxfNumCode3Char(text, out);
}

// How many characters to skip for a "%%" code that nothing could decode. For text that starts with
// "%%" the result is at least 2, which keeps the calling loop moving. "%%200" is out of range as a
// number and is skipped as a whole, 5 characters.
int _coDxfCodeLength(QStringView text) {
    if (text.size() < 4) return int(text.size());
    const QChar third = text[2];
    if (muIsFullWidth(third.unicode())) return 4;
    if (third < u'0') return 3;
    if (isDigit(third)) {
        int n = 2;
        while (n < text.size() && n < 5 && isDigit(text[n])) ++n;
        return n;
    }
    return 3;
}

// Turns TEXT codes into program text in one scan. The order of the tests is the rule: escapes come
// first, so a "%" written as "\U+0025" is output and never joins its neighbour to form a "%%"
// code. The counts cover the characters written and leave out decoration marks; either pointer may
// be null.
QString _coDxfCode2Text(QStringView text, int* halfCount, int* fullCount) {
    QString out;
    out.reserve(text.size());
    int half = 0, full = 0;
    Decoration deco;
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text[i];
        QChar decoded;
        if (const int used = escapeAt(text, i, &decoded)) {
            // An escaped character is the character itself, never part of a code.
            out += decoded;
            count(decoded.unicode(), half, full);
            i += used;
            continue;
        }
        if (caretAt(text, i, &decoded)) {
            out += decoded;
            ++half;
            i += 2;
            continue;
        }
        // This character stands for a full-width space together with the character after it, which
        // is swallowed; at the end of the text it is consumed alone.
        if (c.unicode() == kEth) {
            out += QChar(kFullSpace);
            ++full;
            i += i + 1 < text.size() ? 2 : 1;
            continue;
        }
        if (c == u'%' && i + 1 < text.size() && text[i + 1] == u'%') {
            const QStringView rest = text.mid(i);
            // A bare "%%" at the end has no letter to look at; it falls through to the skip below
            // and leaves nothing in the output.
            if (rest.size() >= 3) {
                const char16_t letter = QChar(rest[2]).toLower().unicode();
                char16_t sym = 0;
                switch (letter) {
                case u'c': sym = 0x03C6; break;
                case u'd': sym = 0x00B0; break;
                case u'p': sym = kPlusMinus; break;
                // "%%%" is a literal percent sign, written full-width.
                case u'%': sym = 0xFF05; break;
                case u'o':
                case u'u': {
                    const bool over = letter == u'o';
                    // TEXT has one code for both on and off, so the new state is the opposite of
                    // the present one.
                    out += deco.toggle(over, !(over ? deco.over() : deco.under()));
                    i += 3;
                    continue;
                }
                default: break;
                }
                if (sym) {
                    out += QChar(sym);
                    ++full;
                    i += 3;
                    continue;
                }
            }
            QString ch;
            if (const int used = _coDxfNumCode2Char(rest, ch)) {
                out += ch;
                ++full;
                i += used;
                continue;
            }
            // Unknown codes are dropped without any output.
            i += _coDxfCodeLength(rest);
            continue;
        }
        out += c;
        count(c.unicode(), half, full);
        ++i;
    }
    if (halfCount) *halfCount = half;
    if (fullCount) *fullCount = full;
    return out;
}

// Appends to out and to fontName rather than replacing them, so callers must clear them first if
// they want only this text. The scan builds mid, in which formatting is already marks but escapes,
// carets and "%%" codes are still coded, and one call to _coDxfCode2Text resolves the rest.
// Decoding those here as well would have them read twice.
void _coDxfMTextCode2Text(QString& out, QStringView s, int* halfCount, int* fullCount,
                          QString* fontName) {
    int half = 0, full = 0;
    if (halfCount) *halfCount = 0;
    if (fullCount) *fullCount = 0;
    QString mid;
    mid.reserve(s.size());
    Decoration deco;
    // True from a "\S" or a "±" up to the next ";". In between, "^", ";" and "," are stack syntax
    // instead of text.
    bool stacked = false;
    qsizetype i = 0;
    while (i < s.size()) {
        const QChar c = s[i];
        const char16_t u = c.unicode();
        if (u == kEth) {
            mid += QChar(kFullSpace);
            ++full;
            i += i + 1 < s.size() ? 2 : 1;
            continue;
        }
        if (u == u'\\') {
            if (i + 1 >= s.size()) {
                mid += c;
                ++i;
                continue;
            }
            QChar decoded;
            // Must come before the switch, whose default branch would otherwise take the "\U" or
            // "\M" apart as an unknown code.
            if (const int used = escapeAt(s, i, &decoded)) {
                // Kept as it stands for the last pass, which reads it as its character.
                mid += s.mid(i, used);
                count(decoded.unicode(), half, full);
                i += used;
                continue;
            }
            const char16_t code = s[i + 1].unicode();
            switch (code) {
            case u'O':
            case u'o':
            case u'L':
            case u'l':
                // Capital letters switch on and small ones off, unlike the toggling codes of TEXT.
                mid += deco.toggle(code == u'O' || code == u'o', code == u'O' || code == u'L');
                break;
            case u'S':
                mid += QChar(kUpper);
                stacked = true;
                break;
            case u'P':
            case u'X':
                mid += u"\r\n";
                break;
            case u'\\':
                // Escaped, so that the last pass takes no code from it.
                mid += unicodeEscape(u'\\');
                ++half;
                break;
            case u'{':
            case u'}':
                mid += QChar(code);
                ++half;
                break;
            case u'~':
                mid += u' ';
                ++half;
                break;
            case u'A':
            case u'C':
            case u'F':
            case u'H':
            case u'Q':
            case u'T':
            case u'W':
            case u'c': // true colour
            case u'p': // paragraph settings
            case u'f': {
                // These codes carry a parameter up to the ";" and are skipped with it. Without a
                // ";" the rest of the string counts as parameter and is lost.
                qsizetype end = s.indexOf(u';', i + 2);
                if (end < 0) end = s.size() - 1;
                // Only a font code right after one leading character counts, as in
                // "{\fArial|b0;text}", which yields "Arial"; later font changes are ignored.
                if (code == u'f' && i == 1 && fontName) {
                    qsizetype j = i + 2;
                    while (j < s.size() && s[j] != u'|' && s[j] != u';') ++j;
                    *fontName += s.mid(i + 2, j - (i + 2));
                }
                i = end + 1;
                continue;
            }
            // An unknown code stays in the text with its backslash.
            default:
                mid += c;
                mid += QChar(code);
                break;
            }
            i += 2;
            continue;
        }
        if (u == kPlusMinus) {
            mid += c;
            stacked = true;
            ++i;
            continue;
        }
        // Has to precede the caret test below, which would read the "^ " of a stack as a literal
        // caret. "\S1^ 2;" becomes kUpper, "1", kStack, kLower, "2", kPartEnd; the space after the
        // caret belongs to the separator and is swallowed.
        if (stacked && (u == u'^' || u == u';' || u == u',')) {
            if (u == u'^') {
                mid += QChar(kStack);
                mid += QChar(kLower);
                if (i + 1 < s.size() && s[i + 1] == u' ') ++i;
            } else if (u == u';') {
                mid += QChar(kPartEnd);
                stacked = false;
            } else {
                mid += u'.';
            }
            ++i;
            continue;
        }
        // Unescaped braces only group in MTEXT and leave no character; literal ones arrive as "\{"
        // and "\}" and are handled in the switch.
        if (u == u'{' || u == u'}') {
            ++half;
            ++i;
            continue;
        }
        QChar caret;
        // Decoding here would be wrong for "^ J": it would leave "^J" in mid, which the last pass
        // would turn into a line feed.
        if (caretAt(s, i, &caret)) {
            // Read by the last pass.
            mid += s.mid(i, 2);
            ++half;
            i += 2;
            continue;
        }
        mid += c;
        count(u, half, full);
        ++i;
    }
    out += _coDxfCode2Text(mid);
    if (halfCount) *halfCount = half;
    if (fullCount) *fullCount = full;
}

// Writes program text as MTEXT. valueText replaces the kValue mark, the ratios are percentages (70
// becomes "\H0.70x;"), and breaks, which may be null, receives the number of "\P" codes written
// for line breaks.
QString dxfText2MTextCode(QStringView text, QStringView valueText, const DxfTextRatio& ratio,
                          int* breaks) {
    const double reducedRatio = ratio.reduced / 100.0;
    const QString reducedCode = QString::asprintf("\\H%.02fx;", reducedRatio);
    const QString partCode = QString::asprintf("\\H%.02fx;", ratio.part / 100.0);
    const QString opener = ratio.stacking ? QStringLiteral("\\S") : QStringLiteral("\\S ^ ");
    // A ratio of 100 or more turns the reduced handling off altogether.
    const bool reduce = reducedRatio < 1.0;
    enum class Group { Plain, Upper, Lower } group = Group::Plain;
    enum class Reduced { Off, Armed, Open } reduced = Reduced::Off;
    bool stack = false, over = false, under = false;
    // A reader takes "^", ";" and "," as stack codes from a "\\S" or a "±" to the next ";".
    bool stacked = false;
    int lines = 0;
    QString out;
    out.reserve(text.size() * 2);
    const auto anyDigit = [](QChar c) { return isDigit(c) || isFullDigitTextCodes(c); };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const char16_t u = c.unicode();
        const bool nextDigit = i + 1 < text.size() && anyDigit(text[i + 1]);
        if (group == Group::Plain && (u == u' ' || u == u'.' || isFullDigitTextCodes(c)) && nextDigit) {
            if (reduce) {
                out += QStringLiteral("{_T(") + reducedCode + opener;
                reduced = Reduced::Open;
                stacked = true;
            }
            out += c;
            continue;
        }
        if (reduced == Reduced::Open && reduce && !anyDigit(c) && u != u' ' && u != u'.') {
            out += u");}";
            reduced = Reduced::Off;
            stacked = false;
        }
        switch (u) {
        case u'\r':
        case u'\n':
            out += u"\\P";
            ++lines;
            // The second half of a CR LF pair is taken here, so the pair gives one "\P" and counts
            // once.
            if (i + 1 < text.size() && (text[i + 1] == u'\r' || text[i + 1] == u'\n')) ++i;
            break;
        case kBreak:
            out += u"\\P";
            ++lines;
            break;
        case kUpper:
            if (group == Group::Upper) break;
            if (group == Group::Lower) out += u");}";
            out += QStringLiteral("{_T(") + partCode + QStringLiteral("\\S");
            group = Group::Upper;
            stack = false;
            stacked = true;
            break;
        case kStack:
            // Remembers that the lower part belongs to the same stack; it has a meaning only while
            // an upper part is open.
            if (group == Group::Upper) stack = true;
            break;
        case kLower:
            if (group == Group::Lower) break;
            // With kStack seen, "^ " continues the open "\S" and the text stays stacked. Without
            // it, the upper part is closed with an empty lower half and the lower part gets a
            // group of its own, where "^", ";" and "," are plain text again.
            if (group == Group::Upper) {
                out += stack ? QStringLiteral("^ ") : QString(QStringLiteral("^ ;}{_T(") + partCode);
                stacked = stack;
            } else {
                out += QStringLiteral("{_T(") + partCode;
            }
            group = Group::Lower;
            stack = false;
            break;
        case kPartEnd:
        case kReducedEnd:
            if (group != Group::Plain) {
                out += u");}";
                stacked = false;
            }
            break;
        case kReduced:
            if (group == Group::Plain && reduced == Reduced::Off && reduce)
                reduced = Reduced::Armed;
            break;
        case kOver:
            if (under) out += u")}";
            out += u"{\\O";
            over = true;
            under = false;
            break;
        case kUnder:
            if (over) out += u")}";
            out += u"{\\L";
            under = true;
            over = false;
            break;
        case kDecoEnd:
            if (over || under) out += u")}";
            over = under = false;
            break;
        case kValue:
            // With no value text given, the empty angle brackets are written, which DXF dimension
            // texts use as the place of the measured value.
            out += valueText.isEmpty() ? QStringView(u"<>") : valueText;
            break;
        case kCentred:
            out += QStringLiteral("{_T(") + partCode + QStringLiteral("\\A1");
            break;
        case kNoFormA:
        case kNoFormB:
            break;
        default:
            // Characters a reader would take for codes are written as themselves.
            if (u == u'%' && i + 1 < text.size() && text[i + 1] == u'%')
                out += unicodeEscape(u);
            else
                appendMTextChar(out, u, stacked);
            break;
        }
    }
    if (over || under || reduced != Reduced::Off) out += u")}";
    if (breaks) *breaks = lines;
    return out;
}

// Rewrites TEXT codes as MTEXT without going through program text. Escapes are copied unchanged
// because both readers know them, while other backslashes and braces gain the escaping MTEXT
// needs.
QString dxfTextCode2MText(QStringView code) {
    QString out;
    out.reserve(code.size() + 8);
    bool stacked = false;
    for (qsizetype i = 0; i < code.size();) {
        QChar ch;
        if (const int used = escapeAt(code, i, &ch)) {
            out += code.mid(i, used);
            i += used;
        } else if (caretAt(code, i, &ch)) {
            // The caret code is decoded and written anew because its form depends on the place:
            // after a "±", "^J" has to become "\U+000A", since the caret would be read as a stack
            // code there.
            appendMTextChar(out, ch.unicode(), stacked);
            i += 2;
        } else if (code[i] == u'%' && i + 1 < code.size() && code[i + 1] == u'%') {
            // Both signs are copied at once, so "%%c" passes through unchanged.
            out += u"%%";
            i += 2;
        } else {
            appendMTextChar(out, code[i].unicode(), stacked);
            ++i;
        }
    }
    return out;
}

// Writes program text as TEXT codes. Line breaks stay in the result as kBreak marks, so the caller
// has to deal with them. The counts are of characters shown: an escape or caret code counts as
// one, whatever its written length.
QString dxfText2TextCode(QStringView text, int* halfCount, int* fullCount) {
    QString out;
    out.reserve(text.size() + 8);
    int half = 0, full = 0;
    bool over = false, under = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const char16_t u = c.unicode();
        switch (u) {
        case u'\r':
            if (i + 1 < text.size() && text[i + 1] == u'\n') ++i;
            out += QChar(kBreak);
            continue;
        case u'\n':
        case kBreak:
            out += QChar(kBreak);
            continue;
        case kOver:
            // Already on: a second "%%o" would switch it off.
            if (over) continue;
            // TEXT would keep both decorations on, while a mark in program text replaces the
            // previous one, so the other is switched off first.
            if (under) out += u"%%u";
            out += u"%%o";
            over = true;
            under = false;
            continue;
        case kUnder:
            if (under) continue;
            if (over) out += u"%%o";
            out += u"%%u";
            under = true;
            over = false;
            continue;
        case kDecoEnd:
            if (over) out += u"%%o";
            if (under) out += u"%%u";
            over = under = false;
            continue;
        case kValue:
        case kCentred:
            // A full-width plus sign holds the place of these marks and is counted as a character.
            out += QChar(0xFF0B);
            ++full;
            continue;
        case kUpper:
        case kLower:
        case kStack:
        case kPartEnd:
        case kReduced:
        case kReducedEnd:
        case kNoFormA:
        case kNoFormB:
            // Stack and reduction marks are dropped; the characters between them remain as
            // ordinary text on the line.
            continue;
        case kMarkA:
        case kMarkB:
            out += c;
            ++full;
            continue;
        default:
            break;
        }
        // Characters a reader would take for codes are written as themselves: a "%" that
        // opens "%%", a backslash that opens an escape, the caret and the control characters.
        if ((u == u'%' && i + 1 < text.size() && text[i + 1] == u'%') || (u == u'\\' && startsEscapeForm(text, i))) {
            // Of "%%c" only the first "%" is escaped, giving "\U+0025%c"; that is enough, as the
            // reader no longer finds two signs side by side.
            out += unicodeEscape(u);
            ++half;
            continue;
        }
        if (u == u'^' || u < 0x20) {
            out += caretCode(u);
            ++half;
            continue;
        }
        out += c;
        count(u, half, full);
    }
    if (halfCount) *halfCount = half;
    if (fullCount) *fullCount = full;
    return out;
}

// Tests by a round trip through the platform layer's default code page: a character it cannot hold
// comes back as something else.
bool brIsCp932Char(char16_t c) {
    const QChar ch(c);
    return plat::toUnicode(plat::fromUnicode(QStringView(&ch, 1))) == QStringView(&ch, 1);
}

// Prepares a string for writing: characters the code page lacks become "\U+XXXX", unless the
// library flag is set, in which case they stay as they are.
QString brEncodeDxfText(QStringView text, bool spacesToUnderscores) {
    const bool library = _CKMVar::sm_bUseOpenDirectIF == 1;
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u' ' && spacesToUnderscores) {
            out += u'_';
        } else if (u == 0x4E0D) {
            // This one character is written in the "\M+1" form whatever the flag says. Both bytes
            // are read without a length check, so the default code page must encode it in two.
            const QByteArray b = plat::fromUnicode(QStringView(&c, 1));
            out += QString::asprintf("\\M+1%02X%02X", uint8_t(b[0]), uint8_t(b[1]));
        } else if (library || u < 0x80 || brIsCp932Char(u)) {
            out += c;
        } else {
            out += QString::asprintf("\\U+%04X", unsigned(u));
        }
    }
    return out;
}

// Resolves the "\U+" and "\M+" escapes only; caret and "%%" codes stay in the text for the code
// readers.
QString brDecodeDxfText(QStringView text) {
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        QChar ch;
        if (const int used = escapeAt(text, i, &ch)) {
            out += ch;
            i += used;
            continue;
        }
        out += text[i];
        ++i;
    }
    return out;
}

// True when the text holds an escape for a character outside ASCII or from code pages 950, 949,
// 1361 or 936; "\M+1" does not count, being code page 932.
bool brHasForeignChars(QStringView text) {
    // The bound keeps text[i + 3] inside the string and matches the least length escapeAt accepts.
    for (qsizetype i = 0; i + 6 < text.size(); ++i) {
        if (text[i] != u'\\' || text[i + 2] != u'+') continue;
        // An escaped ASCII character (a "%" or backslash kept from being read as a code) is
        // no foreign character.
        QChar ch;
        if (isEscapeLetter(text[i + 1], u'U')) {
            if (escapeAt(text, i, &ch) == 7 && ch.unicode() < 0x80) continue;
            return true;
        }
        if (isEscapeLetter(text[i + 1], u'M') && text[i + 3] >= u'2' && text[i + 3] <= u'5')
            return true;
    }
    return false;
}

// Length in bytes of the default code page, not in characters: a double-byte character counts two.
int GetMBLength(QStringView text) {
    return int(plat::fromUnicode(text).size());
}
