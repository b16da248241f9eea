// Characteristic symbols of tolerance frames (line work in unit size, one table per process),
// zone prefixes, material-condition letters and the circled-letter mark.

#include "db/special/toler.h"

#include "db/core/base.h"
#include "db/draw/kdc.h"
#include "db/geom/sub_grp.h"
#include "db/special/toler_data.h"
#include "db/text/text_measure.h"

#include <QString>

#include <array>

namespace {

// The fourteen figures, element i the figure of code i + 1, centred on the origin inside the
// unit square with x along the text.
struct TolerSymbTable {
    std::array<CZlSubGrp, 14> figs;

    TolerSymbTable() {
        auto line = [](CZlSubGrp& g, double x0, double y0, double x1, double y1) {
            g.ckStackLine(USHORT(g.ckGetCn()), {x0, y0}, {x1, y1}, 0);
        };
        auto poly = [](CZlSubGrp& g, std::initializer_list<tagDVT2D> pts) {
            std::vector<tagDVT2D> v(pts);
            g.ckStackPolyline(USHORT(g.ckGetCn()), int(v.size()), v.data(), 1, 0);
        };
        auto circ = [](CZlSubGrp& g, double r) { g.ckStackCircle(USHORT(g.ckGetCn()), {0.0, 0.0}, r, 0); };
        // The centre lies 0.25 below the origin and the radius is 0.5, so the half circle between
        // the two end points spans y from -0.25 to 0.25. figs[5] closes it with a chord at the
        // same y.
        auto profileArc = [](CZlSubGrp& g) {
            g.ckStackArc(USHORT(g.ckGetCn()), {0.0, -0.25}, {0.5, -0.25}, {-0.5, -0.25}, 0.5, 0);
        };
        line(figs[0], -0.5, 0, 0.5, 0);
        poly(figs[1], {{-0.5, -0.255}, {0.188, -0.255}, {0.5, 0.255}, {-0.188, 0.255}, {-0.5, -0.255}});
        circ(figs[2], 0.45);
        line(figs[3], -0.5, -0.321, -0.08, 0.353);
        line(figs[3], 0.098, -0.321, 0.5, 0.353);
        // Both slanted lines pass about 0.25 from the origin, so with this radius they just touch
        // the circle; change the three together.
        circ(figs[3], 0.251);
        profileArc(figs[4]);
        profileArc(figs[5]);
        line(figs[5], -0.5, -0.25, 0.5, -0.25);
        line(figs[6], -0.48, -0.5, 0.105, 0.5);
        line(figs[6], -0.105, -0.5, 0.48, 0.5);
        line(figs[7], -0.487, -0.3, 0.487, -0.3);
        line(figs[7], 0, -0.3, 0, 0.3);
        poly(figs[8], {{0.361, -0.361}, {-0.361, -0.361}, {0.361, 0.361}});
        line(figs[9], -0.5, 0, 0.5, 0);
        line(figs[9], 0, -0.5, 0, 0.5);
        circ(figs[9], 0.32);
        circ(figs[10], 0.5);
        circ(figs[10], 0.3);
        line(figs[11], -0.5, 0, 0.5, 0);
        line(figs[11], -0.288, -0.177, 0.288, -0.177);
        line(figs[11], -0.288, 0.177, 0.288, 0.177);
        poly(figs[12], {{0.271, 0.112}, {0.458, 0.461}, {0.111, 0.272}});
        line(figs[12], -0.458, -0.461, 0.458, 0.461);
        poly(figs[13], {{0.402, 0.059}, {0.5, 0.242}, {0.318, 0.142}});
        // The outline stays open between its last and first points, which are also the tips of the
        // two arrowheads drawn before and after it.
        poly(figs[13], {{0.5, 0.242}, {0.02, -0.242}, {-0.5, -0.242}, {-0.02, 0.242}});
        poly(figs[13], {{-0.118, 0.059}, {-0.02, 0.242}, {-0.202, 0.142}});
    }
};

// The text-clip switch off for a scope.
struct TolerNoTextClip {
    CKDC* dc;
    int old;
    // The setter hands back the former value, which the destructor restores on every way out of
    // the scope. d must not be null, as it is used at once.
    explicit TolerNoTextClip(CKDC* d) : dc(d), old(d->ckSetTextClip(0)) {}
    ~TolerNoTextClip() { dc->ckSetTextClip(old); }
    TolerNoTextClip(const TolerNoTextClip&) = delete;
    TolerNoTextClip& operator=(const TolerNoTextClip&) = delete;
};

} // namespace

const CZlSubGrp* _oGetTolerSymbFig(int index) {
    static const TolerSymbTable table;
    // Counted from 0, whereas the symbol codes start at 1: code 3 arrives as 2 and picks the 0.45
    // circle, code 0 arrives as -1 and gives null.
    if (index < 0 || index >= int(table.figs.size())) return nullptr;
    return &table.figs[size_t(index)];
}

double _kGtTextWidth(CZlBase* db, const QString& text, const _CZlFont& F, double* height) {
    tyTEXTVOL vol;
    if (!text.isEmpty()) {
        _CZlFont f = F;
        // utf16() ends with a zero, and the length passed below counts it.
        const auto* chars = reinterpret_cast<const char16_t*>(text.utf16());
        if (db)
            db->_ckGetTextVolume(int(text.size()) + 1, chars, &f, &vol, 0, 0);
        else
            _kGetTextVolumeMF(int(text.size()) + 1, chars, &f, kZlTextRatioNoBase, &vol, 0, 0, 0);
    }
    if (height) *height = vol.m_dHeight;
    return vol.m_dWidth;
}

void _kGtDrawText(CKDC* dc, const tagDVT2D& ref, const QString& text, const _CZlFont& F) {
    if (!dc || text.isEmpty()) return;
    tagDVT2D spare[4];
    dc->kDrawText(&ref, nullptr, int(text.size()) + 1, reinterpret_cast<const char16_t*>(text.utf16()), &F, 0, 1, 0,
                  0, spare);
}

// out is untouched for an unknown code but already emptied when the copy fails. dir must be a unit
// vector, as its parts serve as cosine and sine.
int _CMbTolerD::s_ckGetTolerSymSubGrp(CZlSubGrp& out, const tagDVT2D& pos, const tagDVT2D& dir, int code,
                                      double size) {
    const CZlSubGrp* fig = _oGetTolerSymbFig(code - 1);
    if (!fig) return 0;
    out.ckEmpty();
    if (!fig->_ckDup(out)) return 0;
    // Moving first puts the figure's origin on pos, the fixed point of the scaling and the turn
    // that follow. With pos (10, 5), size 4 and dir (0, 1), the line of code 1 runs from (9.5, 5)
    // to (10.5, 5), then from (8, 5) to (12, 5), and ends upright from (10, 3) to (10, 7).
    out.ckMove(pos.x, pos.y);
    out.ckScale(&pos, size);
    if (dir.x != 1.0) out.ckRotate(&pos, dir.y, dir.x);
    return 1;
}

void _CMbTolerD::s_ckDrawTolerSym(CKDC* dc, const tagDVT2D& pos, const tagDVT2D& dir, int code, double size) {
    if (!dc) return;
    CZlSubGrp fig;
    if (!s_ckGetTolerSymSubGrp(fig, pos, dir, code, size)) return;
    fig.ckDraw(dc);
}

int _CMbTolerD::s_coGetTolerForm(int code, QString& out) {
    static const char16_t* const kLetters[] = {u"M", u"L", u"S", u"P", u"F"};
    if (code < 1 || code > 5) {
        out.clear();
        return 0;
    }
    out = QString::fromUtf16(kLetters[code - 1]);
    return 1;
}

int CZlToler::s_coGetTolerSyCirc(int kind, QString& out) {
    if (kind == 1) {
        out = QString::fromUtf16(u"\uFF33\u03C6");
        return 1;
    }
    if (kind == 2) {
        out = QString::fromUtf16(u"\u03C6");
        return 1;
    }
    out.clear();
    return 0;
}

void _CMbTolerD::s_ckDrawTolerForm(CKDC* dc, CZlBase* db, int code, const tagDVT2D& pos, _CZlFont& font) {
    QString letter;
    if (!dc || !s_coGetTolerForm(code, letter)) return;
    const double h = font.m_dHeight, w = font.m_dWidth;
    // pos is the point where the circle begins along the text, so the centre lies one radius
    // further along u. For h 11 the radius is 6.05 and the letter is drawn 10 high.
    const double r = 0.55 * h;
    const tagDVT2D& u = font.m_vtDir;
    const tagDVT2D q{pos.x + r * u.x, pos.y + r * u.y};
    font.m_dHeight = h / 1.1;
    font.m_dWidth = w / 1.1;
    {
        TolerNoTextClip noClip(dc);
        // Measured after the font is reduced, since half this width is the step back from the
        // centre at which the letter is placed.
        const double lw = _kGtTextWidth(db, letter, font);
        _kGtDrawText(dc, {q.x - lw / 2.0 * u.x, q.y - lw / 2.0 * u.y}, letter, font);
    }
    // The font belongs to the caller, so both sizes go back to their exact former values instead
    // of being multiplied up again.
    font.m_dHeight = h;
    font.m_dWidth = w;
    dc->ckDrawCircle(q, r);
    dc->ckExportDrawCircle(q, r, 0);
}
