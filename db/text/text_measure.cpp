/*
 * Measures a text's width, height and extra room, and turns them into a placed, rotated box. Two
 * scanners walk the characters and layout controls: _kGetTextVolumeMF computes stroke-font cells
 * from the font record, _kGetTextVolumeTFA adds up extents from the face file. Both fill a
 * tyTEXTVOL, and the CZlBase methods choose between them. _kGetATextBox then takes that volume,
 * the placement code and the lean to four corners. TrueType fonts are cached for the process under
 * one lock, long measures under another, and g_lfTrue carries the last logical font from one
 * _kSetTrueFontA call to the next.
 */
#include "db/text/text_measure.h"

#include "db/core/base.h"
#include "db/core/env.h"
#include "db/core/str_util.h"
#include "db/draw/dc.h"
#include "db/draw/gdi.h"
#include "db/geom/reg2d.h"
#include "db/text/font.h"
#include "db/text/face_metrics.h"
#include "db/text/font_subst.h"
#include "db/text/text_string.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QString>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string_view>
#include <vector>
#include <mutex>
#include <unordered_map>

namespace {

constexpr char16_t kSup = 0xE082, kSub = 0xE083, kBreak = 0xE084, kStack = 0xE085, kNormal = 0xE086,
                   kReduce = 0xE087, kReduceEnd = 0xE088, kOver = 0xE089, kUnder = 0xE08A, kLead = 0xE08B,
                   kEnd = 0xE08C, kSquareCell = 0xE08D, kArcMark = 0xE08E, kExact = 0xE08F, kCentre = 0xE090,
                   kJoin = 0xE080;

constexpr double kMarkFactorTextMeasure = 37.0 / 236.0;

// Layout state of the stroke-font scan.
struct StrokeScan {
    // Full-size height, width, character pitch and line pitch, then the size factors: r for
    // reduced text and decimals, t for superscripts, subscripts and centred text.
    double H, W, S, LS, r, t;
    // x is the line's end including the trailing spacing, pen the start of the next cell. cnt adds
    // inc per character, so small characters weigh less. lineY starts at 0 and falls with each
    // break.
    double x = 0, pen = 0, cnt = 0, inc = 1, lineY = 0, base = 0, maxCnt = 0, maxW = 0;
    int mode = 0; // 0 normal, 1 superscript, 2 subscript, 3 reduced, 4 centred
    // sp and wd belong to the cell just laid, sp2 and wd2 to the next one; wb is the unscaled cell
    // width.
    double sp, wd, hc, sp2, wd2, wb;
    // Tells whether wb and wd2 stand for a full-width cell. A narrow character halves both and
    // clears the flag, a full-width one doubles them back; flag and widths must change together or
    // widths drift by a factor of two.
    bool full = true;
    // x0 and cnt0 mark where a raised or lowered part began, so that kStack can return there; xUp
    // is the end of a stack's upper part, 0 for none.
    double x0 = 0, cnt0 = 0, xUp = 0;
    bool dec = false;

    StrokeScan(double h, double w, double s, double ls, double rr, double tt)
        : H(h), W(w), S(s), LS(ls), r(rr), t(tt), sp(s), wd(w), hc(h), sp2(s), wd2(w), wb(w) {}

    void setSmall(double f) {
        sp = sp2 = S * f;
        wd = wd2 = f * wb;
        inc = f;
        hc = H * f;
    }
    // Returns to full size. The small spacing behind the last character becomes a full one: with S
    // 2, sp 1 and x 11 the character ends at 10, and the pen goes to 12.
    void normal() {
        if (mode >= 1 && mode <= 4) {
            double X;
            // kStack has raised maxW to at least the upper part's end, so an x beyond it means the
            // lower part is the longer one. Otherwise the pen goes back to the upper end in xUp,
            // which carries no spacing.
            if (x > maxW) {
                X = x + (S - sp);
                maxW = x;
                pen = X;
            } else {
                if (xUp != 0) {
                    pen = x = xUp;
                    xUp = 0;
                }
                if (x == 0) {
                    X = x;
                } else {
                    X = S + x;
                    pen = X;
                }
            }
            // The last small character's share is taken back here; a full 1 is counted for it
            // below.
            cnt -= inc;
            x = X;
        }
        base = lineY;
        hc = H;
        cnt += 1;
        sp2 = S;
        wd2 = wb;
        mode = 0;
        // sp still holds the old spacing here, which is S * r after decimals in normal size; this
        // must run before sp is reset.
        if (dec) x = pen = S - sp + x;
        sp = S;
        wd = wb;
        inc = 1;
    }
};

// Room of an overline, exact-value frame or raised arc-length mark.
void addOverMark(tyTEXTVOL* vol, double base, double H, double LS, double t) {
    // A base of 0 means unraised text on the first line. Marks further down use the line gap and
    // add nothing at the top. The room only grows: with LS 4 it becomes at least 2.
    if (base == 0 && vol->m_dTopExtra < LS / 2) vol->m_dTopExtra = LS / 2;
    vol->m_dMarkExtra = H * kMarkFactorTextMeasure * (1 - t);
}

// Whether the character before index i lets a line end or stack keep its trailing spacing.
bool keepsSpacing(const char16_t* text, int i, int numeric) {
    if (i < 2) return true;
    const char16_t p = text[i - 1];
    // A numeric period is laid without spacing, so taking one off behind it would cut into the
    // text.
    return p == kJoin || (numeric && p == u'.');
}

int textLengthTextMeasure(const char16_t* text) {
    int n = 0;
    while (text[n]) ++n;
    return n;
}

} // namespace

// Stroke-font scan. lenPlus1 counts the terminator, and a null character ends the scan earlier.
// The result is the largest weighted character count of a line less its last share, cut to an
// integer: two plain characters give 1.
int _kGetTextVolumeMF(int lenPlus1, const char16_t* text, const _CZlFont* font, ZlEnvTextRatio ratio,
                      tyTEXTVOL* vol, int numeric, int slant, int arcAbove) {
    if (!vol || !font) return 0;
    if (!text || !text[0] || lenPlus1 <= 0) {
        vol->m_dHeight = vol->m_dWidth = 0.0;
        return 0;
    }
    // The top room starts afresh, while the mark and underline room keep the caller's values
    // unless a mark in the text sets them.
    vol->m_dTopExtra = 0.0;
    const int n = lenPlus1 - 1;
    // The ratios come as percentages, so 50 becomes the factor 0.5.
    StrokeScan s(font->m_dHeight, font->m_dWidth, font->m_dCharPitch, font->m_dLinePitch,
                 zlRatioDecimal(ratio) / 100.0, zlRatioTolerance(ratio) / 100.0);
    const double H = s.H, S = s.S, t = s.t, r = s.r;
    int i = 0;
    int last = -1; // index of the last character scanned
    for (; i < n && text[i]; ++i) {
        const char16_t c = text[i];
        last = i;
        if (c == u'\r' || c == u'\n' || c == kBreak) {
            // Each cell includes the spacing behind it, which the end of a line does not need:
            // three full-width cells with W 4 and S 1 reach 15 and measure 14.
            if (!keepsSpacing(text, i, numeric)) s.x -= s.sp;
            // CR LF is one break; without this step the LF would open a second line.
            if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n') last = ++i;
            s.lineY -= H + s.LS;
            s.maxCnt = std::max(s.maxCnt, s.cnt - s.inc);
            s.maxW = std::max(s.maxW, s.x);
            s.x = s.pen = s.cnt = 0;
            s.base = s.lineY;
            // Size and mode return to normal, but wb may still be halved from a narrow character.
            // The full flag stays as it is to match.
            s.hc = H;
            s.sp = s.sp2 = S;
            s.wd = s.wd2 = s.wb;
            s.mode = 0;
            s.xUp = 0;
            continue;
        }
        switch (c) {
        case kSup: {
            // Raised text starts t * H above the line and is t * H high, so it overtops the line
            // by 2tH - H: with H 10 and t 0.7 that is 4, with t 0.5 nothing.
            const double top = t * 2 * H - H;
            if (s.base == 0 && vol->m_dTopExtra < top) vol->m_dTopExtra = top;
            s.cnt0 = s.cnt;
            s.x0 = s.x;
            // Coming from a subscript or centred text the size is already small, so only the base
            // moves.
            if (s.mode == 2 || s.mode == 4) {
                s.base += s.hc;
                s.mode = 1;
            } else if (s.mode == 0 || s.mode == 3) {
                // The size must shrink before the base is raised, because the step up is the small
                // height in hc.
                s.setSmall(t);
                s.base += s.hc;
                s.mode = 1;
            }
            continue;
        }
        case kSub:
            s.x0 = s.x;
            if (s.mode == 1 || s.mode == 4) s.base = s.lineY;
            s.setSmall(t);
            s.mode = 2;
            continue;
        case kStack:
            // The spacing goes first, so that xUp and maxW record the bare end of the upper part.
            if (!keepsSpacing(text, i, numeric)) s.x -= s.sp;
            s.xUp = s.x;
            s.base = s.lineY;
            // The part after the stack control lies on the line itself, so a superscript turns
            // into a subscript.
            if (s.mode == 1) s.mode = 2;
            s.maxCnt = std::max(s.maxCnt, s.cnt);
            s.maxW = std::max(s.maxW, s.x);
            // The lower part starts again at the same left edge with the same count; normal()
            // later picks the longer of the two.
            s.x = s.pen = s.x0;
            s.cnt = s.cnt0;
            continue;
        case kReduce:
            // Reduction starts from normal text alone; inside a raised or lowered part the control
            // has no effect.
            if (s.mode == 0) {
                s.setSmall(r);
                s.mode = 3;
            }
            continue;
        case kReduceEnd:
            if (s.mode == 3) s.normal();
            continue;
        case kNormal:
            s.normal();
            continue;
        case kUnder:
            vol->m_dUnderExtra = s.LS / 2;
            continue;
        case kOver:
        case kExact:
            addOverMark(vol, s.base, H, s.LS, t);
            continue;
        case kArcMark:
            // Set above the text, the mark takes room on top and no cell; otherwise it is laid as
            // a full-width cell in the line.
            if (arcAbove) {
                addOverMark(vol, s.base, H, s.LS, t);
                continue;
            }
            if (s.mode == 0) {
                s.sp = s.sp2 = S;
                s.wd = s.wb;
                s.hc = H;
            } else {
                s.sp = s.sp2;
                s.wd = s.wd2;
            }
            if (s.full) {
                s.x += s.sp + s.wd;
                s.pen = s.x;
                s.wd2 = s.wd;
            } else {
                // After a narrow character the widths are half cells, so they are doubled and the
                // flag set again.
                s.wd *= 2;
                s.x += s.sp + s.wd;
                s.wb *= 2;
                s.wd2 = s.wd;
                s.pen = s.x;
                s.full = true;
            }
            continue;
        case kCentre: {
            // This comes to (t * H - H) / 2, which is above 0 only for t over 1: H 10 and t 1.2
            // give 1.
            const double top = (H - H * t) / 2 + H * t - H;
            if (s.base == 0 && vol->m_dTopExtra < top) vol->m_dTopExtra = top;
            s.cnt0 = s.cnt;
            s.x0 = s.x;
            if (s.mode == 1 || s.mode == 2) {
                s.base += s.hc;
                s.mode = 4;
            } else if (s.mode == 0 || s.mode == 3) {
                s.setSmall(t);
                s.base += H * t;
                s.mode = 4;
            }
            continue;
        }
        default:
            break;
        }
        // A character cell.
        if (muIsFullWidth(c)) {
            // A full-width character ends the decimals, and in normal mode the next cell takes
            // full size again.
            if (numeric && s.dec) {
                s.dec = false;
                if (s.mode == 0) {
                    s.sp2 = S;
                    s.wd2 = s.wb;
                    s.hc = H;
                }
            }
            s.sp = s.sp2;
            double width = s.wd2;
            if (!s.full) {
                width *= 2;
                s.wb *= 2;
                s.wd2 *= 2;
                s.full = true;
            }
            // Squares are as wide as the character height, not as the cell.
            if (c == 0x25A1 || c == kSquareCell) {
                s.x = s.pen + s.sp + s.hc;
            } else if (c == kJoin) {
                s.x = s.pen + width;
                // A run of joins is laid without gaps; the spacing follows the last one, and only
                // when more text comes.
                if (i + 1 < n && text[i + 1] && text[i + 1] != kJoin) s.x += s.sp;
            } else if (c == 0xFF0E && numeric) {
                if (s.mode == 0) s.x = s.pen + width;
                else if (s.mode == 3) s.x = s.pen + s.wb / 2 - S * r;
                else s.x = s.pen + s.wb / 2;
            } else {
                s.x = s.pen + s.sp + width;
            }
            s.pen = s.x;
            s.cnt += s.inc;
            continue;
        }
        if (numeric && c == u'.') {
            // Within a scaled part the period is one current cell wide and the size stays.
            if (s.mode != 0) {
                s.x = s.pen + s.wd2;
                s.hc = H * t;
            } else {
                // In normal text the point takes half a cell, and what follows shrinks by r. With
                // W 4, S 1, r 0.5 and narrow digits, "1.5" runs to 3, 4 and 5.5, and ends at 5
                // once the last spacing of 0.5 is off.
                s.x = s.pen + s.wb / 2;
                s.sp = s.sp2 = S * r;
                s.wd = s.wd2 = s.wb * r;
                s.hc = H * r;
            }
            s.pen = s.x;
            s.dec = true;
            s.cnt += s.inc;
            continue;
        }
        if (numeric && s.dec) {
            // Digits keep the decimal size; the first other character goes back to full size
            // before it is laid.
            if (s.mode == 0 && !_kIsDigitW(c)) {
                s.sp = s.sp2 = S;
                s.wd = s.wd2 = s.wb;
                s.hc = H;
                s.dec = false;
                s.x = s.pen + S + s.wb;
            } else {
                // Scaled parts never changed size at the point, so here just the flag is dropped.
                if (s.mode != 0) s.dec = false;
                s.x = s.pen + s.sp2 + s.wd2;
            }
            s.pen = s.x;
            s.cnt += s.inc;
            continue;
        }
        // A narrow character takes half the cell but the whole spacing: with W 4 and S 1 it moves
        // the pen by 3, and two of them measure 6 - 1 = 5.
        double width = s.wd2;
        if (s.full) {
            s.wb /= 2;
            s.wd2 /= 2;
            width = s.wd2;
            s.full = false;
        }
        s.x = s.pen + s.sp2 + width;
        s.sp = s.sp2;
        s.pen = s.x;
        s.cnt += s.inc;
    }
    const int count = i; // characters scanned
    bool keep = false;
    // A single character loses its trailing spacing in any case; a closing join or numeric period
    // has none to lose.
    if (count >= 2 && last >= 0) {
        const char16_t lc = text[last];
        keep = lc == kJoin || (numeric && lc == u'.');
    }
    if (!keep) s.x -= s.sp;
    // The last line ends without a break, so it is compared with the earlier lines here.
    vol->m_dWidth = std::max(s.maxW, s.x);
    if (vol->m_dWidth < 0) vol->m_dWidth = 0;
    // lineY is 0 or negative, so this adds the further lines: two lines with H 10 and LS 4 give 10
    // + 14 = 24 before the top room.
    vol->m_dHeight = H - s.lineY + vol->m_dTopExtra;
    if (slant) {
        const double a = font->m_dSlant;
        // Leaning adds the horizontal run of the height: H 10 at 75 degrees adds about 2.68. The
        // tests keep out upright text, where tan has no usable value, and a flat angle, where the
        // division would blow up.
        if (std::fabs(std::cos(a)) > 1e-6 && std::fabs(std::tan(a)) > 1e-6) vol->m_dWidth += H / std::fabs(std::tan(a));
    }
    return int(std::max(s.maxCnt, s.cnt - s.inc));
}

// ---- TrueType fonts ----

namespace {

// Fields that a _kSetTrueFontA call does not ask for are taken from here, so a result can depend
// on the calls before it.
LOGFONTW g_lfTrue; // the logical font of the TrueType measurer

// A font made from a logical font: the Qt font that draws it and the face metrics that measure
// it (the same file), kept for the process (a selected font must outlive every surface holding it).
struct TrueFont {
    std::unique_ptr<CFont> font;
    const CFaceMetrics* metrics = nullptr;
    int px = 1;          // pixel height of the em
    int stretch = 100;   // percent, from the logical width
    int heightPx = 0;    // ascent + descent
    bool italic = false;
    bool bold = false;

    // Extent of one character as the device gives it: the advance, a third of the height more
    // when italic and one more when bold.
    int extentPx(char16_t ch) const {
        if (!metrics) return 0;
        return metrics->advancePx(ch, px, stretch) + (italic ? heightPx / 3 : 0) + (bold ? 1 : 0);
    }
    // The same through a table filled on first use (fonts that measure whole texts).
    int tableExtentPx(char16_t ch) const {
        // The table is published without a lock: threads may build one at the same time, the
        // exchange lets a single one in, and the loser deletes its own and uses the winner's.
        // Acquire and release make the -1 entries visible before the pointer.
        std::atomic<int32_t>* t = table.load(std::memory_order_acquire);
        if (!t) {
            auto* made = new std::atomic<int32_t>[65536];
            for (int i = 0; i < 65536; ++i) made[i].store(-1, std::memory_order_relaxed);
            std::atomic<int32_t>* expected = nullptr;
            if (table.compare_exchange_strong(expected, made, std::memory_order_acq_rel)) {
                t = made;
            } else {
                delete[] made;
                t = expected;
            }
        }
        int32_t v = t[ch].load(std::memory_order_relaxed);
        // Relaxed access is enough, since threads racing for one character work out the same
        // number.
        if (v < 0) t[ch].store(v = extentPx(ch), std::memory_order_relaxed);
        return v;
    }
    // Extents by character (-1 not asked yet), made on first use.
    mutable std::atomic<std::atomic<int32_t>*> table{nullptr};

    TrueFont() = default;
    TrueFont(const TrueFont&) = delete;
    TrueFont& operator=(const TrueFont&) = delete;
    ~TrueFont() { delete[] table.load(); }
};

// The fields a font takes (escapement is a painter rotation, not part of the font).
bool sameFont(const LOGFONTW& a, const LOGFONTW& b) {
    // The whole name array is compared, including what follows the terminator, so the unused tail
    // must be zeroed for equal fonts to match.
    return a.lfHeight == b.lfHeight && a.lfWidth == b.lfWidth && a.lfWeight == b.lfWeight &&
           a.lfItalic == b.lfItalic && a.lfUnderline == b.lfUnderline &&
           std::char_traits<char16_t>::compare(a.lfFaceName, b.lfFaceName, LF_FACESIZE) == 0;
}
// The key must cover the same fields as sameFont, or two different fonts would share an entry. The
// null character keeps digits at the end of a face name apart from the height.
QString logFontKey(const LOGFONTW& lf) {
    return QString::fromUtf16(lf.lfFaceName) + QChar(0) + QString::number(lf.lfHeight) + u',' +
           QString::number(lf.lfWidth) + u',' + QString::number(lf.lfWeight) + u',' + QString::number(lf.lfItalic) +
           u',' + QString::number(lf.lfUnderline);
}

// Guards the font cache, the map by CFont and the last-font pair in trueFontOf. It is not
// recursive, so neither trueFontOf may be called while holding it.
std::mutex& fontLock() {
    static std::mutex m;
    return m;
}
// Entries are not erased, which keeps the raw pointers handed out valid. Growth of the map moves
// the owning pointers, not the TrueFont objects.
std::unordered_map<QString, std::unique_ptr<TrueFont>>& fontCache() {
    static std::unordered_map<QString, std::unique_ptr<TrueFont>> cache;
    return cache;
}
std::unordered_map<const CFont*, const TrueFont*>& fontsByCFont() {
    static std::unordered_map<const CFont*, const TrueFont*> map;
    return map;
}

// The stretch that gives a face the average character width of a logical width.
int stretchOf(const LOGFONTW& lf, const CFaceMetrics* m, int px) {
    // Without a wanted width or a measured face the natural width stays.
    if (lf.lfWidth <= 0 || !m) return 100;
    const int natural = m->averageCharWidthPx(px);
    // A wanted width of 6 against a natural 8 gives 75 percent. The limits are those
    // QFont::setStretch accepts.
    return natural > 0 ? std::clamp(int(std::lround(lf.lfWidth * 100.0 / natural)), 1, 4000) : 100;
}

QFont qFontOf(const LOGFONTW& lf, const CFaceMetrics* m, int px, int stretch) {
    const QString face = QString::fromUtf16(lf.lfFaceName);
    // The family of the measured file, so that drawing and measuring take the same face.
    QString family = m ? m->family() : kResolveFontFace(face);
    // An empty family would let Qt choose its default font, so the requested name is used instead.
    if (family.isEmpty()) family = face;
    QFont f(family);
    f.setPixelSize(px);
    f.setWeight(lf.lfWeight >= FW_BOLD ? QFont::Bold : QFont::Normal);
    f.setItalic(lf.lfItalic != 0);
    f.setUnderline(lf.lfUnderline != 0);
    f.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::NoSubpixelAntialias));
    f.setHintingPreference(QFont::PreferNoHinting);
    // Measuring adds up single advances, so pair kerning would make the drawn text differ from its
    // measured length.
    f.setKerning(false);
    if (stretch != 100) f.setStretch(stretch);
    return f;
}

const TrueFont* trueFontOf(const LOGFONTW& lf) {
    std::lock_guard<std::mutex> guard(fontLock());
    // The font of the last call is asked again most of the time.
    static LOGFONTW last;
    static const TrueFont* lastFont = nullptr;
    if (lastFont && sameFont(lf, last)) return lastFont;
    const QString key = logFontKey(lf);
    auto& cache = fontCache();
    auto it = cache.find(key);
    if (it == cache.end()) {
        auto tf = std::make_unique<TrueFont>();
        // The sign of the height is dropped, and 0 becomes 1 because Qt refuses a pixel size of 0.
        tf->px = std::max(1, int(lf.lfHeight < 0 ? -lf.lfHeight : lf.lfHeight));
        tf->bold = lf.lfWeight >= FW_BOLD;
        tf->italic = lf.lfItalic != 0;
        // An unknown face leaves metrics null. The entry is kept even so and can draw, but the
        // measuring functions report failure for it.
        tf->metrics = CFaceMetrics::ckFind(QString::fromUtf16(lf.lfFaceName), tf->bold, tf->italic);
        tf->stretch = stretchOf(lf, tf->metrics, tf->px);
        tf->heightPx = tf->metrics ? tf->metrics->heightPx(tf->px) : 0;
        tf->font = std::make_unique<CFont>(qFontOf(lf, tf->metrics, tf->px, tf->stretch));
        // Registered before the move below; the object stays in place when its owning pointer
        // moves.
        fontsByCFont()[tf->font.get()] = tf.get();
        it = cache.emplace(key, std::move(tf)).first;
    }
    last = lf;
    lastFont = it->second.get();
    return lastFont;
}

const TrueFont* trueFontOf(const CFont* font) {
    // Null for a font that was not made here, which sends _kGetTextExtentLPA to Qt's own metrics.
    if (!font) return nullptr;
    std::lock_guard<std::mutex> guard(fontLock());
    const auto& map = fontsByCFont();
    const auto it = map.find(font);
    return it == map.end() ? nullptr : it->second;
}

bool guiRunningTextMeasure() {
    // QFontMetrics needs a QGuiApplication; a plain QCoreApplication is not enough.
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

} // namespace

const CFaceMetrics* _kGetFontFace(const CFont* font, int* pixelSize, int* stretch) {
    const TrueFont* tf = trueFontOf(font);
    // On failure both outputs stay as the caller left them.
    if (!tf || !tf->metrics) return nullptr;
    if (pixelSize) *pixelSize = tf->px;
    if (stretch) *stretch = tf->stretch;
    return tf->metrics;
}

const LOGFONTW& _kGetTrueLogFont() { return g_lfTrue; }

QFont _kLogFontToQFont(const LOGFONTW& lf) { return _kGetCachedFont(lf)->font(); }

// The cache owns the font, so the caller must not delete it.
CFont* _kGetCachedFont(const LOGFONTW& lf) { return trueFontOf(lf)->font.get(); }

// Builds a logical font from the parts that what asks for and selects it. unit is the drawing
// length of one pixel: height 5 with unit 0.5 gives 10 pixels. The result is what SelectObject
// returns, which _kGetTrueExtents uses to put the old font back.
CFont* _kSetTrueFontA(CDC* dc, double unit, const _CZlFont* font, const char16_t* faceName, BYTE what) {
    // Written as a negation so that a NaN unit is refused too.
    if (!dc || !font || !(unit > 0)) return nullptr;
    LOGFONTW lf = g_lfTrue;
    if (what & TF_HEIGHT) {
        const double v = std::floor(std::fabs(font->m_dHeight) / unit + 0.5);
        // Checked before the cast, because converting a NaN or too large double to an integer is
        // undefined. g_lfTrue is still untouched here.
        if (!std::isfinite(v) || v >= 32768.0) return nullptr;
        // A negative height asks for the em height rather than the cell height.
        lf.lfHeight = -std::max(LONG(1), LONG(v));
    }
    if (what & TF_ESCAPE) {
        double a = std::atan2(font->m_vtDir.y, font->m_vtDir.x);
        // Brings the angle into 0 to 2 pi; the field counts tenths of a degree, so straight up
        // gives 900.
        if (a < 0) a += 2 * M_PI;
        lf.lfEscapement = LONG(a * 1800.0 / M_PI);
    }
    if (what & TF_WEIGHT) lf.lfWeight = font->ckIsBoldText() ? FW_BOLD : FW_NORMAL;
    if (what & TF_ITALIC) lf.lfItalic = BYTE(font->ckIsItalicText());
    if (what & TF_UNDERLINE) lf.lfUnderline = font->m_byUnderline;
    if (what & TF_FACE) {
        // A logical font holds 31 characters of a face name.
        int k = 0;
        if (faceName)
            for (; k < LF_FACESIZE - 1 && faceName[k]; ++k) lf.lfFaceName[k] = faceName[k];
        // Clears the rest of the name, which sameFont compares as well.
        for (; k < LF_FACESIZE; ++k) lf.lfFaceName[k] = 0;
    }
    if (what & TF_WIDTH) {
        const double w = std::floor(std::fabs(font->m_dWidth) / unit + 0.5);
        // The logical width is an average character, half of the full cell: 7 pixels give 3. A
        // value out of range falls back to 0, the natural width.
        lf.lfWidth = std::isfinite(w) && w < 65536.0 ? LONG(w) / 2 : 0;
    } else {
        // Unlike the other fields, a width not asked for is reset and not carried over.
        lf.lfWidth = 0;
    }
    lf.lfCharSet = DEFAULT_CHARSET;
    g_lfTrue = lf;
    return dc->SelectObject(_kGetCachedFont(lf));
}

int _kGetTextExtentLPA(CDC* dc, const char16_t* text, int count, CSize* size) {
    if (!dc || !text || count <= 0 || !size || !dc->currentFont()) return 0;
    const CFont* font = dc->currentFont();
    if (const TrueFont* tf = trueFontOf(font)) {
        // Fonts of logical fonts measure through their face file, GUI or not.
        if (!tf->metrics) return 0;
        LONG cx = 0;
        // Lean and weight are added once for the whole run below, whereas extentPx adds them to
        // every character.
        for (int i = 0; i < count; ++i) cx += tf->metrics->advancePx(text[i], tf->px, tf->stretch);
        if (tf->italic) cx += tf->heightPx / 3;
        if (tf->bold) cx += 1;
        *size = CSize(cx, tf->heightPx);
        return 1;
    }
    // Other fonts (the kit's, the stock one) need Qt's font database.
    if (!guiRunningTextMeasure()) return 0;
    const QFontMetrics fm(font->font());
    LONG cx = fm.horizontalAdvance(QString::fromUtf16(text, count));
    const LONG cy = fm.height();
    // The same additions as for face files, so both kinds of font follow one rule.
    if (font->font().italic()) cx += cy / 3;
    if (font->font().weight() > QFont::Normal) cx += 1;
    *size = CSize(cx, cy);
    return 1;
}

int _kGetCharMaxCn(CDC* dc, int room, const char16_t* text, int count) {
    CSize sz;
    if (!_kGetTextExtentLPA(dc, text, count, &sz) || sz.cx <= 0) return 1;
    // Estimates by the average width: 10 characters 250 wide in a room of 100 give 4. At least 1
    // comes back, also when nothing could be measured. The product is taken as double so that it
    // cannot overflow.
    return std::max(1, int(double(room) * count / sz.cx));
}

double tyTRUEEXTENTS::extent(char16_t ch, double height) const {
    // The table holds pixels at kTrueMeasurePx, so one table serves every height by scaling.
    return m_font ? static_cast<const TrueFont*>(m_font)->tableExtentPx(ch) * height * (1.0 / kTrueMeasurePx) : 0.0;
}

int _kGetTrueExtents(const _CZlFont* font, const char16_t* faceName, BYTE winFontWidth, tyTRUEEXTENTS* out) {
    if (!out) return 0;
    out->m_font = nullptr;
    if (!font) return 0;
    static CMeasureDC screen;
    // With this unit the font comes out kTrueMeasurePx pixels high whatever its drawing height.
    // Height 0 gives unit 0, which _kSetTrueFontA refuses.
    const double u = font->m_dHeight / kTrueMeasurePx;
    CFont* old = _kSetTrueFontA(&screen, std::fabs(u), font, faceName, winFontWidth ? 123 : 59);
    if (!old) return 0;
    // Looked up before the old font returns to the surface; the entry itself lives on in the
    // cache.
    const TrueFont* tf = trueFontOf(screen.currentFont());
    screen.SelectObject(old);
    if (!tf || !tf->metrics) return 0;
    out->m_font = tf;
    return 1;
}

namespace {

// Measures of long texts, by everything they depend on: a view repainting a long text asks
// for the same measure again and again.
struct LongMeasure {
    // Copies, since the caller's buffers may be gone when the next lookup compares them.
    std::u16string text, face;
    _CZlFont font;
    ZlEnvTextRatio ratio = 0;
    int numeric = 0, arcAbove = 0;
    BYTE winFontWidth = 0;
    const void* extents = nullptr; // the face's extents, which fonts installed later could change
    tyTEXTVOL vol;
    int result = 0;
};
constexpr int kLongText = 4096;
// When full, the entry stored longest ago makes room, whether or not it was used since.
constexpr size_t kLongMeasures = 4;

std::mutex& longLock() {
    static std::mutex m;
    return m;
}
std::vector<LongMeasure>& longMeasures() {
    static std::vector<LongMeasure> v;
    return v;
}

} // namespace

// The TrueType scan. The length argument is ignored, so the text must end with a null character.
// Slant is not a parameter either: the lean of these fonts comes from the italic style.
int _kGetTextVolumeTFA(int /*lenPlus1*/, const char16_t* text, const _CZlFont* font, const char16_t* faceName,
                       ZlEnvTextRatio ratio, tyTEXTVOL* vol, int numeric, BYTE winFontWidth, int arcAbove) {
    if (!vol || !font) return 0;
    const double H = font->m_dHeight;
    // Width and height are cleared but the extra rooms are not: marks raise or replace them, and
    // all else keeps the caller's values.
    vol->m_dHeight = vol->m_dWidth = 0.0;
    if (!text || !text[0]) return 0;
    tyTRUEEXTENTS ext;
    if (!_kGetTrueExtents(font, faceName, winFontWidth, &ext)) return 0;
    const std::u16string_view whole(text);
    // (Only measures that start from no extras: the scan adds to those it is given.)
    const bool isLong = whole.size() >= size_t(kLongText) && vol->m_dTopExtra == 0 && vol->m_dMarkExtra == 0 &&
                        vol->m_dUnderExtra == 0;
    const std::u16string_view face = faceName ? std::u16string_view(faceName) : std::u16string_view();
    auto same = [&](const LongMeasure& m) {
        // The text comes last, so cheap differences end the comparison before thousands of
        // characters are read.
        return m.extents == ext.m_font && m.ratio == ratio && m.numeric == numeric && m.arcAbove == arcAbove &&
               m.winFontWidth == winFontWidth && m.font == *font && m.face == face && m.text == whole;
    };
    if (isLong) {
        // The lock covers the search alone; the scan below runs without it.
        std::lock_guard<std::mutex> guard(longLock());
        for (const LongMeasure& m : longMeasures())
            if (same(m)) {
                *vol = m.vol;
                return m.result;
            }
    }
    const double r = zlRatioDecimal(ratio) / 100.0, t = zlRatioTolerance(ratio) / 100.0;
    const double LS = font->m_dLinePitch, S = font->m_dCharPitch;
    // Without the font-width switch the mark's cell is as wide as the text is high.
    const double W = winFontWidth ? font->m_dWidth : H; // cell of the arc-length mark
    const bool italic = font->ckIsItalicText() != 0;
    // The pen as the drawing moves it: each character its extent (italic ones lean into the
    // next, a 1.3rd less) and the spacing of its size; the line reaches the farthest end of a
    // character drawn.
    double X = 0, Xs = 0, Xup = 0, f = 1.0, reach = 0, widest = 0, lineY = 0, base = 0;
    // Xs is where the current raised or lowered part began, Xup the end of a stack's upper part (0
    // for none), f the current size factor. base matters only by being 0, which means unraised
    // first-line text.
    int mode = 0; // 0 normal, 1 superscript, 2 subscript, 3 reduced, 4 centred
    bool dec = false, lastJoin = false;
    auto cell = [&](double extent, double advance, bool spacing) {
        // reach takes the full extent before the pen moves, so a leaning last character counts
        // whole: extent 13 with S 2 moves the pen by 10 + 2 but reaches 13. Trailing spacing never
        // enters reach, hence nothing is taken off at a line end.
        reach = std::max(reach, X + extent);
        X += advance + (spacing ? f * S : 0.0);
    };
    // A join was laid without spacing, so there is none to remove.
    auto endOfPen = [&] { return lastJoin ? X : X - f * S; };
    const int n = textLengthTextMeasure(text);
    for (int i = 0; i < n; ++i) {
        const char16_t c = text[i];
        if (c == u'\r' || c == u'\n' || c == kBreak) {
            if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n') ++i;
            widest = std::max(widest, reach);
            X = Xs = Xup = reach = 0;
            f = 1.0;
            dec = lastJoin = false;
            lineY -= LS + H;
            base = lineY;
            mode = 0;
            continue;
        }
        switch (c) {
        case kSup:
        case kCentre: {
            const bool sup = c == kSup;
            const double top = sup ? t * 2 * H - H : (H - H * t) / 2 + H * t - H;
            if (base == 0 && vol->m_dTopExtra < top) vol->m_dTopExtra = top;
            const int m = sup ? 1 : 4;
            // Repeating the control inside the same part is ignored; otherwise Xs would move and a
            // stack would return to the wrong place.
            if (mode != m) {
                f = t;
                Xs = X;
                Xup = 0;
                mode = m;
                base = lineY + H * t;
            }
            continue;
        }
        case kSub:
            if (mode != 2) {
                f = t;
                Xs = X;
                if (mode != 1) Xup = 0;
                mode = 2;
                base = lineY;
            }
            continue;
        case kStack:
            // The upper part needs no entry in widest, since reach already holds its farthest end.
            if (X > Xs) Xup = endOfPen();
            X = Xs;
            base = lineY;
            if (mode == 1) mode = 2;
            continue;
        case kReduce:
            if (mode == 0) {
                f = r;
                mode = 3;
            }
            continue;
        case kReduceEnd:
            // An end of reduction counts only in reduced text and then acts like the return to
            // normal.
            if (mode != 3) continue;
            [[fallthrough]];
        case kNormal:
            // Goes on behind the longer part with a full spacing: lower end 8, upper end 11 and S
            // 2 put the pen at 13. This must come before f is reset, because endOfPen removes the
            // spacing of the old size.
            if (mode != 0) X = std::max(endOfPen(), Xup) + S;
            f = 1.0;
            Xup = 0;
            base = lineY;
            mode = 0;
            continue;
        case kUnder:
            vol->m_dUnderExtra = LS / 2;
            continue;
        case kOver:
        case kExact:
            addOverMark(vol, base, H, LS, t);
            continue;
        case kArcMark:
            if (arcAbove) {
                addOverMark(vol, base, H, LS, t);
                continue;
            }
            // A full-width cell of its own.
            if (numeric && dec) {
                // The mark is no digit, so it ends the decimals and returns to full size before
                // its cell is laid.
                dec = false;
                if (mode == 0) f = 1.0;
            }
            cell(f * W, f * W, true);
            lastJoin = false;
            continue;
        case kLead:
        // These controls take no room here.
        case kEnd:
            continue;
        default:
            break;
        }
        // Neither form of period ends the decimals.
        const bool period = c == u'.' || c == 0xFF0E;
        if (numeric && dec && !period && !_kIsDigitW(c)) {
            // The first non-digit after the decimals returns to the mode's size.
            dec = false;
            if (mode == 0) f = 1.0;
        }
        if (numeric && c == u'.') {
            // Set before the extent is taken, so the point itself already has the decimal size.
            if (mode == 0 && !dec) f = r;
            dec = true;
        }
        const double e = ext.extent(c, f * H);
        const bool join = c == kJoin;
        // An italic character moves the pen by less than its extent; joins and numeric points get
        // no spacing behind them.
        cell(e, italic ? e / 1.3 : e, !join && !(numeric && c == u'.'));
        lastJoin = join;
    }
    widest = std::max(widest, reach);
    vol->m_dWidth = std::max(0.0, widest);
    vol->m_dHeight = H - lineY + vol->m_dTopExtra;
    const int cells = _muTxtGetCnHalfMax(QStringView(text, n));
    if (isLong) {
        std::lock_guard<std::mutex> guard(longLock());
        auto& all = longMeasures();
        // Room is made before adding, so the list never exceeds kLongMeasures.
        if (all.size() >= kLongMeasures) all.erase(all.begin());
        // The values follow the member order of LongMeasure; moving a member there means moving it
        // here.
        all.push_back({std::u16string(whole), std::u16string(face), *font, ratio, numeric, arcAbove, winFontWidth,
                       ext.m_font, *vol, cells});
    }
    return cells;
}

// ---- placement and boxes ----

void _kGetTvTextOffset(int code, double width, double height, tagDVT2D* offset, int flip) {
    // Codes 1 to 9 run bottom, middle, top within the left, middle and right columns. The offset
    // leads from the reference point to the lower left corner: code 5 with 20 by 10 gives (-10,
    // -5). Other codes leave offset unchanged.
    if (!offset || code < 1 || code > 9) return;
    const int col = (code - 1) / 3, row = (code - 1) % 3;
    const double x = col == 0 ? 0.0 : (col == 1 ? width / 2 : width);
    offset->x = flip ? x : -x;
    offset->y = row == 0 ? 0.0 : (row == 1 ? -height / 2 : -height);
}

double _kGetTextShiftLen(double height, double tanSlant, double factor, int code, int kind) {
    constexpr double e = 1e-6;
    // q keeps the direction of the lean and aq is its size. Both divide by tanSlant, so it must
    // not be 0.
    const double q = height / tanSlant, aq = height / std::fabs(tanSlant);
    // Kinds 6 and 7 do not depend on the placement code and are answered before its check.
    if (kind == 6) return q / 2 * factor;
    if (kind == 7) return q / 4 * factor;
    if (code < 1 || code > 9) return 0.0;
    const int col = (code - 1) / 3;
    double v = 0.0;
    switch (kind) {
    case 0:
        // Height 10 and tangent 2 give 0, 2.5 and 5 for the left, middle and right columns;
        // tangent -2 gives -5, -2.5 and 0.
        v = col == 0 ? (tanSlant <= e ? q : 0.0) : col == 1 ? q / 2 : (tanSlant >= e ? aq : 0.0);
        break;
    case 1:
    case 4:
        v = col == 0 ? 0.0 : col == 1 ? (tanSlant > e ? q / 2 : aq / 2) : aq;
        break;
    case 2:
        v = col == 0 ? -aq : col == 1 ? 0.0 : aq;
        break;
    case 3:
        v = col == 0 ? q : col == 1 ? (tanSlant > e ? 1.5 * q : q / 2) : (tanSlant >= e ? 2 * aq : 0.0);
        break;
    case 5:
        v = col == 0 ? (tanSlant < e ? aq : 0.0) : col == 1 ? 0.0 : (tanSlant > e ? -q : 0.0);
        break;
    default:
        return 0.0;
    }
    return v * factor;
}

int _kGetATextTanSlan(double slant, double* tanOut) {
    // In degrees this admits about 44.9 to 135.1. The next test drops what lies within 1 degree of
    // upright, so 75 counts as slanted and 90.5 does not. That also keeps the tangent clear of 0,
    // as _kGetTextShiftLen needs. tanOut is written only on success.
    if (!(slant >= 0.783652834145454 && slant <= 2.357939819444339)) return 0;
    if (!(std::fabs(slant - M_PI / 2) > 0.017453292519943295)) return 0;
    if (tanOut) *tanOut = std::tan(slant);
    return 1;
}

void _kGetATextBox(tagDVT2D* box4, const tagDVT2D* ref, double height, double cos, double sin,
                   const tyTEXTVOL* vol, int code, double tanSlant, int slanted) {
    // Stays zero for a code outside 1 to 9, which puts the lower left corner on the reference
    // point.
    tagDVT2D o{0.0, 0.0};
    _kGetTvTextOffset(code, vol->m_dWidth, vol->m_dHeight, &o, 0);
    if (slanted) o.x += _kGetTextShiftLen(height, tanSlant, 1, code, 0);
    const double x0 = o.x, x1 = o.x + vol->m_dWidth;
    // The underline room lies below the first line and the marks above the top: the box holds both.
    const double y0 = o.y - vol->m_dUnderExtra, y1 = o.y + vol->m_dHeight + vol->m_dMarkExtra;
    // Counter-clockwise from the lower left in the text's own axes; _kGetBoxVolume relies on
    // corners 1 and 3 being the neighbours of corner 0.
    const tagDVT2D c[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    for (int k = 0; k < 4; ++k) {
        // Turned about the reference point, then moved to it: with cos 0 and sin 1 the corner (2,
        // 0) lands 2 above.
        box4[k].x = ref->x + c[k].x * cos - c[k].y * sin;
        box4[k].y = ref->y + c[k].x * sin + c[k].y * cos;
    }
}

void _kGetTextBox(tagDVT2D* box4, const tagDVT2D* ref, double cos, double sin, const tyTEXTVOL* vol, int code) {
    // The zero tangent is never divided by, since slanted is 0.
    _kGetATextBox(box4, ref, 0.0, cos, sin, vol, code, 0.0, 0);
}

void _kGetBoxVolume(const tagDVT2D* box4, double* width, double* height) {
    // Edge lengths, so the result does not change with the text's rotation. The extra rooms in the
    // box are included.
    if (width) *width = std::hypot(box4[1].x - box4[0].x, box4[1].y - box4[0].y);
    if (height) *height = std::hypot(box4[3].x - box4[0].x, box4[3].y - box4[0].y);
}

// ---- in a drawing ----

DWORD CZlBase::ckGetEnvTextRatio() {
    const CZlEnv* e = ckGetCZlEnv();
    // One setting per byte, lowest first: 1, 2, 3 and 4 pack into 0x04030201. The cast before the
    // shift keeps a high top byte from running into the sign bit of an int.
    return ZlEnvTextRatio(e->m_byZOmit) | (ZlEnvTextRatio(e->m_byCDiff) << 8) | (ZlEnvTextRatio(e->m_byDecUp) << 16) |
           (ZlEnvTextRatio(e->m_byPoinTx) << 24);
}

int CZlBase::_ckGetTextVolume(int lenPlus1, const char16_t* text, _CZlFont* font, tyTEXTVOL* vol, int numeric,
                              int slant) {
    if (!font || !vol) return 0;
    // Limits go into a copy, so the caller's font keeps its values.
    _CZlFont f = *font;
    f.ckLimitFont();
    // From here on slant says whether the angle really leans, not just whether the caller asked.
    if (slant) slant = _kGetATextTanSlan(f.m_dSlant, nullptr);
    CZlEnv* env = ckGetCZlEnv();
    const ZlEnvTextRatio ratio = ckGetEnvTextRatio();
    if (f.ckIsStrokeFont(this))
        return _kGetTextVolumeMF(lenPlus1, text, &f, ratio, vol, numeric, slant, env->kGetEnvDimMode_alen());
    // A named string, because the pointer passed on must stay valid during the call.
    const std::u16string face = f.ohGetFontName(this).toStdU16String();
    return _kGetTextVolumeTFA(lenPlus1, text, &f, face.c_str(), ratio, vol, numeric, BYTE(env->kGetEnvWinFontWd()),
                              env->kGetEnvDimMode_alen());
}

void CZlBase::ckGetTextVolume(int lenPlus1, const char16_t* text, _CZlFont* font, tyTEXTVOL* vol, int numeric,
                              int slant) {
    if (!font) return;
    _CZlFont f = *font;
    // Scaled before the call, so the limits there apply to the scaled font.
    ckScaleFont(&f);
    _ckGetTextVolume(lenPlus1, text, &f, vol, numeric, slant);
}

int CZlBase::ckCalReg2D_AText(const tagDVT2D* ref, int lenPlus1, const char16_t* text, _CZlFont* font,
                              CKDReg2D* region, tagDVT2D* box4, int numeric, int slant) {
    if (!ref || !font || !region || !box4) return 0;
    _CZlFont f = *font;
    f.ckLimitFont();
    ckScaleFont(&f);
    double tanSlant = 0.0;
    // tanSlant is set only when slant stays 1, and is read under that condition alone.
    if (slant) slant = _kGetATextTanSlan(f.m_dSlant, &tanSlant);
    CZlEnv* env = ckGetCZlEnv();
    tyTEXTVOL vol;
    const bool stroke = f.ckIsStrokeFont(this) != 0;
    if (stroke) {
        _kGetTextVolumeMF(lenPlus1, text, &f, ckGetEnvTextRatio(), &vol, numeric, slant, env->kGetEnvDimMode_alen());
    } else {
        const std::u16string face = f.ohGetFontName(this).toStdU16String();
        _kGetTextVolumeTFA(lenPlus1, text, &f, face.c_str(), ckGetEnvTextRatio(), &vol, numeric,
                           BYTE(env->kGetEnvWinFontWd()), env->kGetEnvDimMode_alen());
        // The slant angle shapes stroke fonts only, so a TrueType box stays rectangular without a
        // shift.
        slant = 0;
    }
    // Mirrored text leans the other way: 75 degrees becomes 105, and the tangent changes its sign
    // but not its size. The width measured above therefore still holds.
    if (f.ckIsMirror() && stroke && slant) slant = _kGetATextTanSlan(M_PI - f.m_dSlant, &tanSlant);
    // The direction vector goes in directly as cosine and sine of the rotation.
    _kGetATextBox(box4, ref, f.m_dHeight, f.m_vtDir.x, f.m_vtDir.y, &vol, f.m_byPlace, tanSlant, slant);
    CKDReg2D::kGetPolyReg2D(4, box4, region);
    return 1;
}

int CZlBase::ckCalAngle0_TextBox(const char16_t* text, _CZlFont* font, CKDReg2D* box) {
    if (!text || !font || !box) return 0;
    const tagDVT2D dir = font->m_vtDir;
    // The caller's own font is turned to the horizontal for the measuring and turned back below,
    // so nothing else may use it meanwhile and a new return must not skip that step.
    font->m_vtDir = {1.0, 0.0};
    int len = 0;
    while (text[len]) ++len;
    const tagDVT2D origin{0.0, 0.0};
    tagDVT2D corners[4];
    // The length passed on counts the terminator.
    const int ok = ckCalReg2D_AText(&origin, len + 1, text, font, box, corners, 0, 1);
    font->m_vtDir = dir;
    return ok;
}
