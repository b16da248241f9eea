// Segment layout of program texts for DXF TEXT records.
#include "db/dxf/write/text_segs.h"

#include "db/core/base.h"
#include "db/core/str_util.h"
#include "db/dxf/read/text_codes.h"
#include "db/text/str_attr.h"
#include "db/text/text_measure.h"

#include <algorithm>
#include <cmath>

namespace {

// ckLayout measures U+E080 and U+E081 as full-width characters, while U+E082 to U+E090, apart from
// U+E08D, take no room. A new mark outside that range would be measured as a character unless the
// skip test in ckLayout is extended.
constexpr char16_t kSegMarkA = 0xE080;
constexpr char16_t kSegMarkB = 0xE081;
constexpr char16_t kSegUpper = 0xE082;
constexpr char16_t kSegLower = 0xE083;
constexpr char16_t kSegBreak = 0xE084;
constexpr char16_t kSegStack = 0xE085;
constexpr char16_t kSegPartEnd = 0xE086;
constexpr char16_t kSegReduced = 0xE087;
constexpr char16_t kSegReducedEnd = 0xE088;
constexpr char16_t kSegOver = 0xE089;
constexpr char16_t kSegUnder = 0xE08A;
constexpr char16_t kSegDecoEnd = 0xE08C;
constexpr char16_t kSegCentred = 0xE090;
constexpr char16_t kSegSquare = 0x25A1;

bool isSegBreak(char16_t c) { return c == u'\r' || c == u'\n' || c == kSegBreak; }
// Characters after which no gap is taken off: they add none.
bool addsNoGap(char16_t c) { return c == kSegMarkA || c == u'.'; }
bool isFullWidthSeg(char16_t c) { return c == kSegMarkA || c == kSegMarkB || muIsFullWidth(c); }

// Upper, Lower and Centred start segments of their own; Reduced only shrinks the advance inside
// the current segment.
enum class SegPart { Plain, Upper, Lower, Reduced, Centred };

} // namespace

// Has to run before a new ckLayout: the layout appends to m_aSegs and then places every segment in
// it, so old ones would be moved twice, and a decoration left open would carry into the new text.
void CDxfTextSegs::ckReset() {
    m_nCount = 0;
    m_bOverline = 0;
    m_bUnderline = 0;
    ckClear();
}

void CDxfTextSegs::ckClear() { m_aSegs.clear(); }

// The new segment holds only its decoration mark, repeated because the opening mark stays behind
// in the earlier segment. finishAt fills in the characters once their end in the source is known.
int CDxfTextSegs::ckAddSeg(double x, double y, double height, double width, double gap, uint8_t line, int srcIndex,
                           int* split) {
    auto seg = std::make_unique<CDxfTextSeg>();
    seg->m_start = tagDVT2D{x, y};
    seg->m_end = seg->m_start;
    seg->m_dHeight = height;
    seg->m_dWidth = width;
    seg->m_dGap = gap;
    seg->m_byLine = line;
    seg->m_nSrcStart = srcIndex;
    if (m_bOverline) seg->m_strLead = QString(QChar(kSegOver));
    else if (m_bUnderline) seg->m_strLead = QString(QChar(kSegUnder));
    seg->m_str = seg->m_strLead;
    m_aSegs.push_back(std::move(seg));
    ++m_nCount;
    if (split) *split = srcIndex;
    return 0;
}

// Converts the whole text for m_str, then each line again just for its counts. A full-width
// character weighs two half-width ones: 3 half and 2 full give 7 and beat a line of 6 half.
int CDxfTextSegs::ckFinishSegText() {
    if (m_aSegs.empty()) return 0;
    CDxfTextSeg& seg = *m_aSegs.back();
    const QString raw = seg.m_str;
    seg.m_str = dxfText2TextCode(raw);
    // Counts of the widest line.
    int best = -1;
    seg.m_nFull = seg.m_nHalf = 0;
    qsizetype from = 0;
    // i runs one past the last character so that the last line, which has no break behind it, is
    // counted too.
    for (qsizetype i = 0; i <= raw.size(); ++i) {
        if (i < raw.size() && !isSegBreak(raw[i].unicode())) continue;
        int half = 0, full = 0;
        dxfText2TextCode(QStringView(raw).mid(from, i - from), &half, &full);
        if (half + 2 * full > best) {
            best = half + 2 * full;
            seg.m_nHalf = half;
            seg.m_nFull = full;
        }
        if (i + 1 < raw.size() && raw[i] == u'\r' && raw[i + 1] == u'\n') ++i;
        from = i + 1;
    }
    return std::max(best, 0);
}

// Rebuilds the text from the source instead of appending to m_str, which may already hold TEXT
// codes. The character at end is not included, and positions in m_aRemoved are left out.
void CDxfTextSegs::finishAt(const QString& src, int end, double length) {
    if (m_aSegs.empty()) return;
    CDxfTextSeg& seg = *m_aSegs.back();
    QString raw = seg.m_strLead;
    const int from = std::clamp(seg.m_nSrcStart, 0, int(src.size()));
    end = std::clamp(end, from, int(src.size()));
    for (int i = from; i < end; ++i)
        if (std::find(seg.m_aRemoved.begin(), seg.m_aRemoved.end(), i) == seg.m_aRemoved.end()) raw += src[i];
    seg.m_str = raw;
    ckFinishSegText();
    seg.m_dLength = length;
}

// One pass moves a pen x in local coordinates, with the first baseline at 0. b is the baseline of
// the line, y that of the current part, m the furthest extent so far and r extra height above the
// first line. s1 keeps where a raised, lowered or centred part began, s2 where the first half of a
// stack ended. A split finishes the last segment before it adds the next.
double CDxfTextSegs::ckLayout(CZlBase* base, const CZlStrAttr& attr, const tagDVT2D& ref, double angle,
                              uint8_t line) {
    const _CZlFont& f = attr.m_font;
    const QString& s = attr.m_str;
    const ZlEnvTextRatio ratio = base ? base->ckGetEnvTextRatio() : kZlTextRatioNoBase;
    const double rD = zlRatioDecimal(ratio) / 100.0;
    const double rU = zlRatioTolerance(ratio) / 100.0;
    const double H = f.m_dHeight, G = f.m_dCharPitch, P = f.m_dLinePitch;
    double W = f.m_dWidth; // halved while the characters are half-width
    double h = H, w = W, g = G;
    double x = 0.0, y = 0.0, b = 0.0, m = 0.0, r = 0.0, s1 = 0.0, s2 = 0.0;
    bool fullWidth = true, decimals = false;
    SegPart part = SegPart::Plain;
    const int n = int(s.size());
    // Scales w and W together so that sizes() keeps working from the right base. A width of 4
    // becomes 2 for half-width characters and 4 again at the next full-width one.
    auto setFullWidth = [&](bool on) {
        if (on == fullWidth) return;
        const double k = on ? 2.0 : 0.5;
        w *= k;
        W *= k;
        fullWidth = on;
    };
    auto sizes = [&](double k) {
        h = H * k;
        w = W * k;
        g = G * k;
    };
    // Adds height only while the baseline is still 0 and nothing was added yet. H 5, P 1 and a
    // ratio of 0.7 give 11 x 0.7 - 5 = 2.7.
    auto raise = [&]() {
        if (y == 0.0 && r == 0.0) r = std::max(0.0, (2.0 * H + P) * rU - H);
    };
    auto addSeg = [&](double sx, double sy, int srcIndex) {
        ckAddSeg(sx, sy, h, fullWidth ? w : 2.0 * w, g, line, srcIndex, nullptr);
    };
    auto startX = [&]() { return m_aSegs.back()->m_start.x; };
    auto removeHere = [&](int i) { m_aSegs.back()->m_aRemoved.push_back(i); };
    auto prevChar = [&](int i) -> char16_t { return i > 0 ? s[i - 1].unicode() : char16_t(0); };

    addSeg(0.0, 0.0, 0);
    for (int i = 0; i < n; ++i) {
        const char16_t c = s[i].unicode();
        if (isSegBreak(c)) {
            const int next = (c == u'\r' && i + 1 < n && s[i + 1] == u'\n') ? i + 2 : i + 1;
            // Characters add their gap behind them, so the last gap of the line comes off, except
            // after those that added none.
            if (!addsNoGap(prevChar(i))) x -= g;
            h = H;
            w = W;
            g = G;
            m = std::max(m, x);
            b -= H + P;
            y = b;
            finishAt(s, i, x - startX());
            ++line;
            x = 0.0;
            addSeg(0.0, y, next);
            s2 = 0.0;
            part = SegPart::Plain;
            i = next - 1;
            continue;
        }
        switch (c) {
        case kSegUpper:
            if (part == SegPart::Upper) continue;
            raise();
            s1 = x;
            // Coming from Lower or Centred the sizes are already reduced. They must be set before
            // y rises by h: H 5 and a ratio of 0.7 lift the baseline by 3.5.
            if (part != SegPart::Lower && part != SegPart::Centred) sizes(rU);
            y += h;
            part = SegPart::Upper;
            finishAt(s, i, x - startX());
            addSeg(x, y, i + 1);
            continue;
        case kSegLower:
            if (part == SegPart::Lower) continue;
            s1 = x;
            if (part == SegPart::Upper) y = b;
            part = SegPart::Lower;
            sizes(rU);
            finishAt(s, i, x - startX());
            addSeg(x, y, i + 1);
            continue;
        case kSegStack: {
            // The first half ends without its gap at e, which is kept in s2 for the part end. The
            // pen then goes back to s1 on the line's baseline, so the second half starts below the
            // first.
            const double e = addsNoGap(prevChar(i)) ? x : x - g;
            m = std::max(m, e);
            s2 = e;
            x = s1;
            y = b;
            if (part == SegPart::Upper) part = SegPart::Lower;
            finishAt(s, i, e - startX());
            addSeg(s1, b, i + 1);
            continue;
        }
        case kSegPartEnd:
        case kSegReducedEnd: {
            const bool reduced = part == SegPart::Reduced;
            if (c == kSegReducedEnd && !reduced) continue;
            if (!reduced) finishAt(s, i, x - startX());
            if (part == SegPart::Upper || part == SegPart::Lower || reduced) {
                // A part that reaches past m sets the new extent and has its small trailing gap
                // widened to the full one. Otherwise the pen returns to s2, when set, and moves on
                // by P: a first half ending at 8, a second at 6 and P 1 give 9.
                if (x > m) {
                    m = x;
                    x += G - g;
                } else {
                    if (s2 != 0.0) {
                        x = s2;
                        s2 = 0.0;
                    }
                    if (x != 0.0) x += P;
                }
            }
            if (decimals) x += G - g;
            h = H;
            w = W;
            g = G;
            y = b;
            // A reduced run lies inside one segment, so only its marks are taken out; after the
            // other parts a new full-size segment begins.
            if (reduced) removeHere(i);
            else addSeg(x, b, i + 1);
            part = SegPart::Plain;
            continue;
        }
        case kSegReduced:
            if (part != SegPart::Plain) continue;
            part = SegPart::Reduced;
            sizes(rD);
            removeHere(i);
            continue;
        case kSegOver:
            // The decoration is already open, by an earlier mark or by the one ckAddSeg put in
            // front, so a second mark would be a duplicate.
            if (m_bOverline) removeHere(i);
            m_bOverline = 1;
            m_bUnderline = 0;
            continue;
        case kSegUnder:
            if (m_bUnderline) removeHere(i);
            m_bUnderline = 1;
            m_bOverline = 0;
            continue;
        case kSegDecoEnd:
            m_bOverline = m_bUnderline = 0;
            continue;
        case kSegCentred:
            if (part == SegPart::Centred) continue;
            raise();
            s1 = x;
            if (part != SegPart::Upper && part != SegPart::Lower) sizes(rU);
            part = SegPart::Centred;
            // H 5, G 1 and a ratio of 0.7 give h 3.5 and g 0.7, so the baseline rises by 0.75 -
            // 0.15 = 0.6.
            y = b + (H - h) / 2.0 - (G - g) / 2.0;
            finishAt(s, i, x - startX());
            addSeg(x, y, i + 1);
            continue;
        default:
            break;
        }
        // The value placeholder and the other private controls advance nothing.
        if (c >= 0xE082 && c <= 0xE090 && c != 0xE08D) continue;
        // %%c and %%d take one half-width cell for three source characters. Any other %% takes two
        // cells and skips just the second percent sign, so what follows is measured on its own.
        if (c == u'%' && i + 1 < n && s[i + 1] == u'%') {
            setFullWidth(false);
            const char16_t letter = i + 2 < n ? s[i + 2].unicode() : char16_t(0);
            if (letter == u'c' || letter == u'd') {
                x += g + w;
                i += 2;
            } else {
                x += 2.0 * (g + w);
                i += 1;
            }
            continue;
        }
        // In plain text the point switches to the decimal size and takes half of W without a gap.
        // With a full width of 4, G 1 and rD 0.7, 12.34 gives 6 for 12, 1 for the point and 4.2
        // for 34, less the last gap of 0.7: 10.5.
        if (c == u'.') {
            if (part == SegPart::Plain) {
                w = W * rD;
                g = G * rD;
                h = H * rD;
                x += W / 2.0;
            } else {
                h = H * rU;
                x += w;
            }
            decimals = true;
            continue;
        }
        if (isFullWidthSeg(c)) {
            if (decimals) {
                decimals = false;
                if (part == SegPart::Plain) {
                    h = H;
                    w = W;
                    g = G;
                }
            }
            setFullWidth(true);
            if (c == kSegMarkA) x += w + (i + 1 < n && s[i + 1] == kSegMarkA ? g : 0.0);
            else if (c == kSegSquare) x += g + h;
            else x += g + w;
            continue;
        }
        // The decimal size lasts while digits follow. Outside plain text the point left w and g
        // alone, so there only the flag is cleared.
        if (decimals) {
            if (part != SegPart::Plain) {
                decimals = false;
            } else if (c < u'0' || c > u'9') {
                h = H;
                w = W;
                g = G;
                decimals = false;
            }
        } else {
            setFullWidth(false);
        }
        x += g + w;
    }
    // For an empty text s[n - 1] is not read, x becomes -g and the maximum below brings the length
    // back to 0.
    if (n == 0 || !addsNoGap(s[n - 1].unicode())) x -= g;
    double L = std::max({m, x, 0.0});
    const double T = (H - b) + r;
    finishAt(s, n, x - startX());
    const double cs = std::cos(f.m_dSlant), tn = std::tan(f.m_dSlant);
    // The slant is an angle from the horizontal and adds the lean of one character height. Upright
    // text has a cosine near 0 and adds nothing; a tangent near 0 is left out because it is the
    // divisor.
    if (std::fabs(cs) > 1e-6 && std::fabs(tn) > 1e-6) L += H / std::fabs(tn);
    // Placement needs the total size, so it comes last. Two lines with H 5 and P 1 give b -6, T 11
    // and a drop of 6, which puts the last baseline at 0.
    ckPlaceSegs(ref, f.m_byPlace, angle, L, T, -b);
    return L;
}

// Codes 1 to 3, 4 to 6 and 7 to 9 shift by none, half and all of the length, and within each three
// by none, half and all of the height. Code 5 with length 10, height 11 and drop 6 takes (0, 0) to
// (-5, 0.5) before the turn.
void CDxfTextSegs::ckPlaceSegs(const tagDVT2D& ref, int place, double angle, double length, double height,
                               double drop) {
    const double cs = std::cos(angle), sn = std::sin(angle);
    for (auto& seg : m_aSegs) {
        double d = seg->m_start.x, e = seg->m_start.y;
        if (place == 2 || place == 5 || place == 8) e -= height / 2.0;
        else if (place == 3 || place == 6 || place == 9) e -= height;
        if (place >= 4 && place <= 6) d -= length / 2.0;
        else if (place >= 7 && place <= 9) d -= length;
        seg->m_start = tagDVT2D{cs * d - sn * (e + drop) + ref.x, sn * d + cs * (e + drop) + ref.y};
        seg->m_end = seg->m_start;
    }
}

// A text that begins with a break gives 0 although the break is removed, so 0 does not mean that
// text is used up.
int _coTakeTextLine(QString& line, QString& text) {
    qsizetype i = 0;
    while (i < text.size() && !isSegBreak(text[i].unicode())) ++i;
    line += QStringView(text).left(i);
    if (i == text.size()) return i > 0 ? 1 : 0;
    const qsizetype breakLen = (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ? 2 : 1;
    text.remove(0, i + breakLen);
    return i > 0 ? 1 : 0;
}

// Needs the placed starts and the same angle as the placement, since each end is the start plus
// the length stored by finishAt.
int CDxfTextSegs::ckSetSegEnds(double angle) {
    const double cs = std::cos(angle), sn = std::sin(angle);
    for (auto& seg : m_aSegs) {
        QString first;
        if (!_coTakeTextLine(first, seg->m_str)) {
            seg->m_end = seg->m_start;
            continue;
        }
        seg->m_str = first;
        seg->m_end = tagDVT2D{seg->m_start.x + cs * seg->m_dLength, seg->m_start.y + sn * seg->m_dLength};
        // A segment of codes alone has no characters to share its length: it keeps its width.
        const double cells = seg->m_nFull * 1.17 + seg->m_nHalf * 0.67 - 0.17;
        if (cells > 0.0) seg->m_dWidth = seg->m_dLength / cells;
    }
    return 1;
}

int CDxfTextSegs::ckGetSeg(int index, QString* text, tagDVT2D* start, tagDVT2D* end, double* width, double* height,
                           uint8_t* line) const {
    // ckClear empties the list but leaves m_nCount, so both limits are tested.
    if (index < 0 || index >= m_nCount || index >= int(m_aSegs.size())) return 0;
    const CDxfTextSeg& seg = *m_aSegs[size_t(index)];
    if (text) *text = seg.m_str;
    if (start) *start = seg.m_start;
    if (end) *end = seg.m_end;
    if (width) *width = seg.m_dWidth;
    if (height) *height = seg.m_dHeight;
    if (line) *line = seg.m_byLine;
    return 1;
}

// Relies on the segments being stored in text order. A line without text gives its first start for
// both points.
int CDxfTextSegs::ckGetLineExtent(int line, tagDVT2D* start, tagDVT2D* end) const {
    bool found = false;
    for (const auto& seg : m_aSegs) {
        if (seg->m_byLine != line) continue;
        if (!found && start) *start = seg->m_start;
        if (!found && end) *end = seg->m_start;
        found = true;
        if (!seg->m_str.isEmpty() && end) *end = seg->m_end;
    }
    return found ? 1 : 0;
}
