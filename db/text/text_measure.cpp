#include "db/text/text_measure.h"

#include "db/core/base.h"
#include "db/core/env.h"
#include "db/core/str_util.h"
#include "db/draw/dc.h"
#include "db/draw/gdi.h"
#include "db/geom/reg2d.h"
#include "db/text/font.h"
#include "db/text/font_subst.h"
#include "db/text/text_string.h"

#include <QFontMetrics>
#include <QString>

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_map>

namespace {

constexpr char16_t kSup = 0xE082, kSub = 0xE083, kBreak = 0xE084, kStack = 0xE085, kNormal = 0xE086,
                   kReduce = 0xE087, kReduceEnd = 0xE088, kOver = 0xE089, kUnder = 0xE08A, kLead = 0xE08B,
                   kEnd = 0xE08C, kSquareCell = 0xE08D, kArcMark = 0xE08E, kExact = 0xE08F, kCentre = 0xE090,
                   kJoin = 0xE080;

constexpr double kMarkFactor = 37.0 / 236.0;

// Layout state of the stroke-font scan.
struct StrokeScan {
    double H, W, S, LS, r, t;
    double x = 0, pen = 0, cnt = 0, inc = 1, lineY = 0, base = 0, maxCnt = 0, maxW = 0;
    int mode = 0; // 0 normal, 1 superscript, 2 subscript, 3 reduced, 4 centred
    double sp, wd, hc, sp2, wd2, wb;
    bool full = true;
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
    void normal() {
        if (mode >= 1 && mode <= 4) {
            double X;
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
            cnt -= inc;
            x = X;
        }
        base = lineY;
        hc = H;
        cnt += 1;
        sp2 = S;
        wd2 = wb;
        mode = 0;
        if (dec) x = pen = S - sp + x;
        sp = S;
        wd = wb;
        inc = 1;
    }
};

// Room of an overline, exact-value frame or raised arc-length mark.
void addOverMark(tyTEXTVOL* vol, double base, double H, double LS, double t) {
    if (base == 0 && vol->m_dTopExtra < LS / 2) vol->m_dTopExtra = LS / 2;
    vol->m_dMarkExtra = H * kMarkFactor * (1 - t);
}

// Whether the character before index i lets a line end or stack keep its trailing spacing.
bool keepsSpacing(const char16_t* text, int i, int numeric) {
    if (i < 2) return true;
    const char16_t p = text[i - 1];
    return p == kJoin || (numeric && p == u'.');
}

int textLength(const char16_t* text) {
    int n = 0;
    while (text[n]) ++n;
    return n;
}

} // namespace

int _kGetTextVolumeMF(int lenPlus1, const char16_t* text, const _CZlFont* font, ZlEnvTextRatio ratio,
                      tyTEXTVOL* vol, int numeric, int slant, int arcAbove) {
    if (!vol || !font) return 0;
    if (!text || !text[0] || lenPlus1 <= 0) {
        vol->m_dHeight = vol->m_dWidth = 0.0;
        return 0;
    }
    vol->m_dTopExtra = 0.0;
    const int n = lenPlus1 - 1;
    StrokeScan s(font->m_dHeight, font->m_dWidth, font->m_dCharPitch, font->m_dLinePitch,
                 zlRatioDecimal(ratio) / 100.0, zlRatioTolerance(ratio) / 100.0);
    const double H = s.H, S = s.S, t = s.t, r = s.r;
    int i = 0;
    int last = -1; // index of the last character scanned
    for (; i < n && text[i]; ++i) {
        const char16_t c = text[i];
        last = i;
        if (c == u'\r' || c == u'\n' || c == kBreak) {
            if (!keepsSpacing(text, i, numeric)) s.x -= s.sp;
            if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n') last = ++i;
            s.lineY -= H + s.LS;
            s.maxCnt = std::max(s.maxCnt, s.cnt - s.inc);
            s.maxW = std::max(s.maxW, s.x);
            s.x = s.pen = s.cnt = 0;
            s.base = s.lineY;
            s.hc = H;
            s.sp = s.sp2 = S;
            s.wd = s.wd2 = s.wb;
            s.mode = 0;
            s.xUp = 0;
            continue;
        }
        switch (c) {
        case kSup: {
            const double top = t * 2 * H - H;
            if (s.base == 0 && vol->m_dTopExtra < top) vol->m_dTopExtra = top;
            s.cnt0 = s.cnt;
            s.x0 = s.x;
            if (s.mode == 2 || s.mode == 4) {
                s.base += s.hc;
                s.mode = 1;
            } else if (s.mode == 0 || s.mode == 3) {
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
            if (!keepsSpacing(text, i, numeric)) s.x -= s.sp;
            s.xUp = s.x;
            s.base = s.lineY;
            if (s.mode == 1) s.mode = 2;
            s.maxCnt = std::max(s.maxCnt, s.cnt);
            s.maxW = std::max(s.maxW, s.x);
            s.x = s.pen = s.x0;
            s.cnt = s.cnt0;
            continue;
        case kReduce:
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
                s.wd *= 2;
                s.x += s.sp + s.wd;
                s.wb *= 2;
                s.wd2 = s.wd;
                s.pen = s.x;
                s.full = true;
            }
            continue;
        case kCentre: {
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
            if (c == 0x25A1 || c == kSquareCell) {
                s.x = s.pen + s.sp + s.hc;
            } else if (c == kJoin) {
                s.x = s.pen + width;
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
            if (s.mode != 0) {
                s.x = s.pen + s.wd2;
                s.hc = H * t;
            } else {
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
            if (s.mode == 0 && !_kIsDigitW(c)) {
                s.sp = s.sp2 = S;
                s.wd = s.wd2 = s.wb;
                s.hc = H;
                s.dec = false;
                s.x = s.pen + S + s.wb;
            } else {
                if (s.mode != 0) s.dec = false;
                s.x = s.pen + s.sp2 + s.wd2;
            }
            s.pen = s.x;
            s.cnt += s.inc;
            continue;
        }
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
    if (count >= 2 && last >= 0) {
        const char16_t lc = text[last];
        keep = lc == kJoin || (numeric && lc == u'.');
    }
    if (!keep) s.x -= s.sp;
    vol->m_dWidth = std::max(s.maxW, s.x);
    if (vol->m_dWidth < 0) vol->m_dWidth = 0;
    vol->m_dHeight = H - s.lineY + vol->m_dTopExtra;
    if (slant) {
        const double a = font->m_dSlant;
        if (std::fabs(std::cos(a)) > 1e-6 && std::fabs(std::tan(a)) > 1e-6) vol->m_dWidth += H / std::fabs(std::tan(a));
    }
    return int(std::max(s.maxCnt, s.cnt - s.inc));
}

// ---- TrueType fonts ----

namespace {

LOGFONTW g_lfTrue; // the logical font of the TrueType measurer

// The fields a Qt font takes (escapement is a painter rotation, not part of the font).
QString logFontKey(const LOGFONTW& lf) {
    return QString::fromUtf16(lf.lfFaceName) + QChar(0) + QString::number(lf.lfHeight) + u',' +
           QString::number(lf.lfWidth) + u',' + QString::number(lf.lfWeight) + u',' + QString::number(lf.lfItalic) +
           u',' + QString::number(lf.lfUnderline);
}

// Fonts and their metrics by description, kept for the process (a selected font must outlive
// every surface holding it).
std::unordered_map<QString, std::unique_ptr<CFont>>& fontCache() {
    static std::unordered_map<QString, std::unique_ptr<CFont>> cache;
    return cache;
}
// Metrics of the fonts met, by the font's description.
const QFontMetrics& metricsOf(const CFont* font) {
    static std::unordered_map<QString, std::unique_ptr<QFontMetrics>> byKey;
    // The font of the last call is asked again most of the time.
    static QFont lastFont;
    static const QFontMetrics* lastMetrics = nullptr;
    if (lastMetrics && font->font() == lastFont) return *lastMetrics;
    const QString key = font->font().key();
    auto it = byKey.find(key);
    if (it == byKey.end()) it = byKey.emplace(key, std::make_unique<QFontMetrics>(font->font())).first;
    lastFont = font->font();
    lastMetrics = it->second.get();
    return *it->second;
}

} // namespace

const LOGFONTW& _kGetTrueLogFont() { return g_lfTrue; }

QFont _kLogFontToQFont(const LOGFONTW& lf) {
    const QString face = QString::fromUtf16(lf.lfFaceName);
    QString family = kResolveFontFace(face);
    if (family.isEmpty()) family = face;
    QFont f(family);
    f.setPixelSize(std::max(1, int(lf.lfHeight < 0 ? -lf.lfHeight : lf.lfHeight)));
    f.setWeight(lf.lfWeight >= FW_BOLD ? QFont::Bold : QFont::Normal);
    f.setItalic(lf.lfItalic != 0);
    f.setUnderline(lf.lfUnderline != 0);
    f.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::NoSubpixelAntialias));
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(false);
    if (lf.lfWidth > 0) {
        const int natural = QFontMetrics(f).averageCharWidth();
        if (natural > 0) f.setStretch(std::clamp(int(std::lround(lf.lfWidth * 100.0 / natural)), 1, 4000));
    }
    return f;
}

CFont* _kGetCachedFont(const LOGFONTW& lf) {
    const QString key = logFontKey(lf);
    auto& cache = fontCache();
    auto it = cache.find(key);
    if (it == cache.end()) it = cache.emplace(key, std::make_unique<CFont>(_kLogFontToQFont(lf))).first;
    return it->second.get();
}

CFont* _kSetTrueFontA(CDC* dc, double unit, const _CZlFont* font, const char16_t* faceName, BYTE what) {
    if (!dc || !font || !(unit > 0)) return nullptr;
    LOGFONTW lf = g_lfTrue;
    if (what & TF_HEIGHT) {
        const double v = std::floor(std::fabs(font->m_dHeight) / unit + 0.5);
        if (!std::isfinite(v) || v >= 32768.0) return nullptr;
        lf.lfHeight = -std::max(LONG(1), LONG(v));
    }
    if (what & TF_ESCAPE) {
        double a = std::atan2(font->m_vtDir.y, font->m_vtDir.x);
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
        for (; k < LF_FACESIZE; ++k) lf.lfFaceName[k] = 0;
    }
    if (what & TF_WIDTH) {
        const double w = std::floor(std::fabs(font->m_dWidth) / unit + 0.5);
        lf.lfWidth = std::isfinite(w) && w < 65536.0 ? LONG(w) / 2 : 0;
    } else {
        lf.lfWidth = 0;
    }
    lf.lfCharSet = DEFAULT_CHARSET;
    g_lfTrue = lf;
    return dc->SelectObject(_kGetCachedFont(lf));
}

int _kGetTextExtentLPA(CDC* dc, const char16_t* text, int count, CSize* size) {
    if (!dc || !text || count <= 0 || !size || !dc->currentFont()) return 0;
    const CFont* font = dc->currentFont();
    const QFontMetrics& fm = metricsOf(font);
    LONG cx = count == 1 && !QChar::isSurrogate(text[0]) ? fm.horizontalAdvance(QChar(text[0]))
                                                          : fm.horizontalAdvance(QString::fromUtf16(text, count));
    const LONG cy = fm.height();
    if (font->font().italic()) cx += cy / 3;
    if (font->font().weight() > QFont::Normal) cx += 1;
    *size = CSize(cx, cy);
    return 1;
}

int _kGetCharMaxCn(CDC* dc, int room, const char16_t* text, int count) {
    CSize sz;
    if (!_kGetTextExtentLPA(dc, text, count, &sz) || sz.cx <= 0) return 1;
    return std::max(1, int(double(room) * count / sz.cx));
}

int _kGetTextVolumeTFA(int /*lenPlus1*/, const char16_t* text, const _CZlFont* font, const char16_t* faceName,
                       ZlEnvTextRatio ratio, tyTEXTVOL* vol, int numeric, BYTE winFontWidth, int arcAbove) {
    if (!vol || !font) return 0;
    static CMeasureDC screen;
    const double H = font->m_dHeight;
    const double u = H * 0.05;
    const BYTE what = winFontWidth ? 123 : 59;
    vol->m_dHeight = vol->m_dWidth = 0.0;
    if (!text || !text[0]) return 0;
    _CZlFont rec = *font;
    CFont* old = _kSetTrueFontA(&screen, u, &rec, faceName, what);
    if (!old) return 0;
    const double r = zlRatioDecimal(ratio) / 100.0, t = zlRatioTolerance(ratio) / 100.0;
    const double LS = font->m_dLinePitch;
    double curRatio = 1.0;
    auto setSize = [&](double f) {
        if (f == curRatio) return;
        _CZlFont scaled = *font;
        scaled.m_dHeight = H * f;
        scaled.m_dWidth = font->m_dWidth * f;
        _kSetTrueFontA(&screen, u, &scaled, faceName, what);
        curRatio = f;
    };
    auto advance = [&](char16_t ch) {
        CSize sz;
        return _kGetTextExtentLPA(&screen, &ch, 1, &sz) ? sz.cx * u : 0.0;
    };
    double x = 0, widest = 0, lineY = 0, base = 0, x0 = 0, xUp = 0;
    bool stacked = false, dec = false;
    int mode = 0;
    const int n = textLength(text);
    for (int i = 0; i < n; ++i) {
        const char16_t c = text[i];
        if (c == u'\r' || c == u'\n' || c == kBreak) {
            if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n') ++i;
            widest = std::max(widest, std::max(x, xUp));
            x = xUp = 0;
            stacked = dec = false;
            lineY -= LS + H;
            base = lineY;
            mode = 0;
            setSize(1.0);
            continue;
        }
        switch (c) {
        case kSup: {
            const double top = t * 2 * H - H;
            if (base == 0 && vol->m_dTopExtra < top) vol->m_dTopExtra = top;
            x0 = x;
            if (mode != 1) {
                base = lineY + H * t;
                mode = 1;
            }
            setSize(t);
            continue;
        }
        case kSub:
            x0 = x;
            base = lineY;
            mode = 2;
            setSize(t);
            continue;
        case kCentre: {
            const double top = (H - H * t) / 2 + H * t - H;
            if (base == 0 && vol->m_dTopExtra < top) vol->m_dTopExtra = top;
            x0 = x;
            if (mode != 4) base = lineY + H * t;
            mode = 4;
            setSize(t);
            continue;
        }
        case kStack:
            xUp = x;
            stacked = true;
            x = x0;
            base = lineY;
            if (mode == 1) mode = 2;
            continue;
        case kReduce:
            if (mode == 0) {
                mode = 3;
                setSize(r);
            }
            continue;
        case kReduceEnd:
            if (mode != 3) continue;
            [[fallthrough]];
        case kNormal:
            if (stacked) x = std::max(x, xUp);
            xUp = 0;
            stacked = dec = false;
            base = lineY;
            mode = 0;
            setSize(1.0);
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
            } else {
                x += advance(u'國');
            }
            continue;
        case kLead:
        case kEnd:
            continue;
        default:
            break;
        }
        if (numeric) {
            if (c == u'.' || c == 0xFF0E) {
                dec = true;
                setSize(mode == 0 || mode == 3 ? r : t);
                x += advance(c);
                continue;
            }
            if (dec && !_kIsDigitW(c)) {
                dec = false;
                setSize(mode == 0 ? 1.0 : (mode == 3 ? r : t));
            }
        }
        x += advance(c);
    }
    widest = std::max(widest, std::max(x, xUp));
    vol->m_dWidth = std::max(0.0, widest);
    vol->m_dHeight = H - lineY + vol->m_dTopExtra;
    screen.SelectObject(old);
    const int cells = _muTxtGetCnHalfMax(QStringView(text, n));
    if (font->ckIsItalicText() && cells > 0) {
        const double a = vol->m_dWidth / cells, b = a / 1.3;
        vol->m_dWidth = muIsFullWidth(text[0]) ? b * (cells - 2) + 2 * a : a + b * (cells - 1);
    }
    return cells;
}

// ---- placement and boxes ----

void _kGetTvTextOffset(int code, double width, double height, tagDVT2D* offset, int flip) {
    if (!offset || code < 1 || code > 9) return;
    const int col = (code - 1) / 3, row = (code - 1) % 3;
    const double x = col == 0 ? 0.0 : (col == 1 ? width / 2 : width);
    offset->x = flip ? x : -x;
    offset->y = row == 0 ? 0.0 : (row == 1 ? -height / 2 : -height);
}

double _kGetTextShiftLen(double height, double tanSlant, double factor, int code, int kind) {
    constexpr double e = 1e-6;
    const double q = height / tanSlant, aq = height / std::fabs(tanSlant);
    if (kind == 6) return q / 2 * factor;
    if (kind == 7) return q / 4 * factor;
    if (code < 1 || code > 9) return 0.0;
    const int col = (code - 1) / 3;
    double v = 0.0;
    switch (kind) {
    case 0:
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
    if (!(slant >= 0.783652834145454 && slant <= 2.357939819444339)) return 0;
    if (!(std::fabs(slant - M_PI / 2) > 0.017453292519943295)) return 0;
    if (tanOut) *tanOut = std::tan(slant);
    return 1;
}

void _kGetATextBox(tagDVT2D* box4, const tagDVT2D* ref, double height, double cos, double sin,
                   const tyTEXTVOL* vol, int code, double tanSlant, int slanted) {
    tagDVT2D o{0.0, 0.0};
    _kGetTvTextOffset(code, vol->m_dWidth, vol->m_dHeight, &o, 0);
    if (slanted) o.x += _kGetTextShiftLen(height, tanSlant, 1, code, 0);
    const double x0 = o.x, x1 = o.x + vol->m_dWidth;
    // The underline room lies below the first line and the marks above the top: the box holds both.
    const double y0 = o.y - vol->m_dUnderExtra, y1 = o.y + vol->m_dHeight + vol->m_dMarkExtra;
    const tagDVT2D c[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    for (int k = 0; k < 4; ++k) {
        box4[k].x = ref->x + c[k].x * cos - c[k].y * sin;
        box4[k].y = ref->y + c[k].x * sin + c[k].y * cos;
    }
}

void _kGetTextBox(tagDVT2D* box4, const tagDVT2D* ref, double cos, double sin, const tyTEXTVOL* vol, int code) {
    _kGetATextBox(box4, ref, 0.0, cos, sin, vol, code, 0.0, 0);
}

void _kGetBoxVolume(const tagDVT2D* box4, double* width, double* height) {
    if (width) *width = std::hypot(box4[1].x - box4[0].x, box4[1].y - box4[0].y);
    if (height) *height = std::hypot(box4[3].x - box4[0].x, box4[3].y - box4[0].y);
}

// ---- in a drawing ----

DWORD CZlBase::ckGetEnvTextRatio() {
    const CZlEnv* e = ckGetCZlEnv();
    return ZlEnvTextRatio(e->m_byZOmit) | (ZlEnvTextRatio(e->m_byCDiff) << 8) | (ZlEnvTextRatio(e->m_byDecUp) << 16) |
           (ZlEnvTextRatio(e->m_byPoinTx) << 24);
}

int CZlBase::_ckGetTextVolume(int lenPlus1, const char16_t* text, _CZlFont* font, tyTEXTVOL* vol, int numeric,
                              int slant) {
    if (!font || !vol) return 0;
    if (slant) slant = _kGetATextTanSlan(font->m_dSlant, nullptr);
    CZlEnv* env = ckGetCZlEnv();
    const ZlEnvTextRatio ratio = ckGetEnvTextRatio();
    if (font->ckIsStrokeFont(this))
        return _kGetTextVolumeMF(lenPlus1, text, font, ratio, vol, numeric, slant, env->kGetEnvDimMode_alen());
    const std::u16string face = font->ohGetFontName(this).toStdU16String();
    return _kGetTextVolumeTFA(lenPlus1, text, font, face.c_str(), ratio, vol, numeric, BYTE(env->kGetEnvWinFontWd()),
                              env->kGetEnvDimMode_alen());
}

void CZlBase::ckGetTextVolume(int lenPlus1, const char16_t* text, _CZlFont* font, tyTEXTVOL* vol, int numeric,
                              int slant) {
    if (!font) return;
    _CZlFont f = *font;
    ckScaleFont(&f);
    _ckGetTextVolume(lenPlus1, text, &f, vol, numeric, slant);
}

int CZlBase::ckCalReg2D_AText(const tagDVT2D* ref, int lenPlus1, const char16_t* text, _CZlFont* font,
                              CKDReg2D* region, tagDVT2D* box4, int numeric, int slant) {
    if (!ref || !font || !region || !box4) return 0;
    _CZlFont f = *font;
    ckScaleFont(&f);
    double tanSlant = 0.0;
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
        slant = 0;
    }
    if (f.ckIsMirror() && stroke && slant) slant = _kGetATextTanSlan(M_PI - f.m_dSlant, &tanSlant);
    _kGetATextBox(box4, ref, f.m_dHeight, f.m_vtDir.x, f.m_vtDir.y, &vol, f.m_byPlace, tanSlant, slant);
    CKDReg2D::kGetPolyReg2D(4, box4, region);
    return 1;
}

int CZlBase::ckCalAngle0_TextBox(const char16_t* text, _CZlFont* font, CKDReg2D* box) {
    if (!text || !font || !box) return 0;
    const tagDVT2D dir = font->m_vtDir;
    font->m_vtDir = {1.0, 0.0};
    int len = 0;
    while (text[len]) ++len;
    const tagDVT2D origin{0.0, 0.0};
    tagDVT2D corners[4];
    const int ok = ckCalReg2D_AText(&origin, len + 1, text, font, box, corners, 0, 1);
    font->m_vtDir = dir;
    return ok;
}
