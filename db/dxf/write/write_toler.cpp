// Writing geometric tolerance frames: a TOLERANCE record with its GDT text and a LEADER, a
// "TOLER%d" block with its INSERT, or the frame drawn as loose lines, circles, symbol figures
// and TEXT records; and the leader of a tolerance entity drawn as lines.
#include "db/dxf/read/cnv_dxf.h"

#include "db/core/base.h"
#include "db/core/def.h"
#include "db/core/ent_grp.h"
#include "db/core/env.h"
#include "db/draw/kdc.h"
#include "db/dxf/bridge/br_write.h"
#include "db/dxf/records/dxf_records.h"
#include "db/dxf/read/text_codes.h"
#include "db/geom/mvar.h"
#include "db/geom/sub_grp.h"
#include "db/special/tol_ln.h"
#include "db/special/toler.h"
#include "db/text/atext.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Slot of m_anOutBlockSeq that counts the tolerance blocks; each frame written as a block takes
// the current value for its TOLER name and advances it.
constexpr int kTolerBlockSeq = 14;
// GDT font letters of the characteristic codes 1-14.
constexpr char kTlrGdtLetters[] = "ucegkdfbajriht";

tagDVT2D tlrAlong(const tagDVT2D& p, const tagDVT2D& u, double a) { return {p.x + a * u.x, p.y + a * u.y}; }
// p moved a along u and b downwards (u turned clockwise).
tagDVT2D tlrUD(const tagDVT2D& p, const tagDVT2D& u, double a, double b) {
    // With u = (1, 0), p = (10, 20), a = 3 and b = 2 this gives (13, 18). Frame offsets can
    // therefore be counted rightwards and downwards from the top left corner whatever the
    // direction of the text.
    return {p.x + a * u.x + b * u.y, p.y + a * u.y - b * u.x};
}
double tlrDist(const tagDVT2D& a, const tagDVT2D& b) { return std::hypot(a.x - b.x, a.y - b.y); }

double tlrPaperScale(CZlBase* base) {
    // Without a base or an environment the scale stays 1.0, so sizes multiplied by it are left as
    // they are.
    double s = 1.0;
    if (base && base->ckGetCZlEnv()) base->ckGetCZlEnv()->ckGetPScale(&s, nullptr);
    return s;
}

// Deletes the copy a tolerance writer works on, on every path.
struct TlrDupGuard {
    // Owned by the guard and deleted when the scope ends. Null is allowed and then nothing is
    // deleted.
    CZlEnt* ent;
    ~TlrDupGuard() {
        if (ent) ent->ckDel();
    }
};

// The drawing's paper scale 1.0 while the texts of an already scaled font are written.
class TlrUnitPaperScale {
public:
    // Saves the kind, value and text of the scale before setting 1.0, and the destructor puts all
    // three back, so an early return inside the scope restores them too. Without an environment
    // both do nothing.
    explicit TlrUnitPaperScale(CZlBase* base) : m_env(base ? base->ckGetCZlEnv() : nullptr) {
        if (!m_env) return;
        std::memset(m_text, 0, sizeof m_text);
        m_kind = m_env->ckGetPScale(&m_value, m_text);
        m_env->ckSetPScaleEx(1.0);
    }
    ~TlrUnitPaperScale() {
        if (m_env) m_env->ckSetPScale(m_kind, m_value, m_text);
    }
    // Copying is barred because a second object would restore the saved scale a second time, at a
    // moment of its own.
    TlrUnitPaperScale(const TlrUnitPaperScale&) = delete;
    TlrUnitPaperScale& operator=(const TlrUnitPaperScale&) = delete;

private:
    CZlEnv* m_env;
    int m_kind = 0;
    double m_value = 1.0;
    char m_text[64];
};

// The attribute part with another first colour and pen.
_CZlEntAttr tlrAttrWith(const _CZlEntAttr& attr, const MCOLOR& color, BYTE pen) {
    // Layer, line type and the other fields stay those of attr; only the first colour and pen are
    // exchanged.
    _CZlEntAttr a = attr;
    a.m_mcColor1 = color;
    a.m_byPen1 = pen;
    return a;
}

// The GDT text of a modifier code; empty for none.
QString tlrGdtModifier(int code, int dataType) {
    // Codes outside 1-5 give an empty string, which the caller also uses as the sign to add no
    // width for a modifier. Code 5 depends on the data type: type 2 gets a single plain character,
    // the others a font switch with formatting.
    switch (code) {
    case 1: return QStringLiteral("{\\Fgdt;m}");
    case 2: return QStringLiteral("{\\Fgdt;l}");
    case 3: return QStringLiteral("{\\Fgdt;s}");
    case 4: return QStringLiteral("{\\Fgdt;p}");
    case 5:
        return dataType == 2 ? QString(QChar(0xFF26))
                             : QStringLiteral("{\\fMS Gothic|b0|i0|c128|p0;\\H1.1x;\\U+24BB}");
    default: return {};
    }
}

} // namespace

// ---- form, GDT text

void CCnvDXF::_coCDxfInitVisDC(CKDC& dc) {
    // The caller draws nothing on this context; it only asks it which parts of the frame are
    // visible, so a unit scale at the origin is enough.
    dc.kInit(0.0, 0.0, 1.0, 1.0);
    dc.coSetDbBase(m_pEntGrp ? m_pEntGrp->thisDbBase() : nullptr);
    dc.coSetEntGrp(m_pEntGrp);
}

int CCnvDXF::_coCDxfGetTolOutForm() const {
    const _CZlDxfOutPrmStrs& out = m_prms.m_out;
    const int b = out.m_nOutBlockSw, t = out.m_nOutTolerMode, d = out.m_nOutDataType;
    // The order of the tests decides. Block switch 3 with tolerance mode 2 is exploded even when
    // the data type is below 2, because this test comes first. Switch 3 with mode 0 and data type
    // 3 passes every test down to the record form, while a switch outside 0-3 falls through to
    // exploded.
    if (b == 0 || (b == 3 && t == 2)) return kDxfTolExploded;
    if (b == 1) return kDxfTolBlock;
    if ((b == 2 || b == 3) && d < 2) return kDxfTolBlock;
    if (b == 3 && t == 1) return kDxfTolBlock;
    if (b == 2 || b == 3) return kDxfTolRecord;
    return kDxfTolExploded;
}

// Builds the text of all rows and, when width is given, an estimated frame width. That width is
// not multiplied by the paper scale; the caller does so when it moves the end of the leader.
QString CCnvDXF::_coCDxfGetGdtFontText(CZlToler* frame, int sep, double* width) {
    if (width) *width = 0.0;
    if (!frame) return {};
    CZlBase* base = m_pEntGrp ? m_pEntGrp->thisDbBase() : nullptr;
    const CZlEnv* env = base ? base->ckGetCZlEnv() : nullptr;
    const _CZlFont& font = frame->m_font;
    const bool stroke = base && font.ckIsStrokeFont(base);
    const double h = (stroke || (env && env->kGetEnvWinFontWd() != 0)) ? font.m_dWidth : font.m_dHeight;
    // Estimated advances as parts of h: q is a half-size gap, r a modifier and c one character.
    // For h = 2.5 they are 1.25, 1.8 and 1.35.
    const double q = h / 2, r = 1.44 * q, c = 1.08 * q;
    const QString bar = sep ? QStringLiteral("%%v") : QString();
    // ^J is how a DXF string value spells a line feed; a raw newline would end the value in a text
    // file.
    const QString lineBreak = _CKMVar::sm_bUseOpenDirectIF ? QStringLiteral("\n") : QStringLiteral("^J");
    const int dataType = m_prms.m_out.m_nOutDataType;
    QString out;
    double widest = 0.0;
    bool first = true;
    for (_CMbTolerD* row = frame; row; row = row->nextMbTolerD()) {
        const int code = row->m_bySymCode;
        // The code indexes the letter table as code - 1, so it must be 1-14. One row outside that
        // range discards the rows already composed: the text comes back empty and the width zero.
        if (code < 1 || code > 14) {
            if (width) *width = 0.0;
            return {};
        }
        // Each row is measured on its own: the frame's right edge is the widest row's.
        double rowWidth = 0.0;
        // A row with two values gives two text lines, and the symbol, modifiers and datums are
        // repeated on both; only the value differs.
        for (int line = 0; line < (row->coIsDblVal() ? 2 : 1); ++line) {
            if (!first) out += lineBreak;
            first = false;
            double w = 0.0;
            out += QStringLiteral("{\\Fgdt;") + QLatin1Char(kTlrGdtLetters[code - 1]) + QLatin1Char('}') + bar;
            // Zone kinds as the drawing shows them: 2 diameter, 1 spherical diameter.
            if (row->m_bySyCirc == 2) {
                out += QStringLiteral("{\\Fgdt;n}");
                w += q + c;
            } else if (row->m_bySyCirc == 1) {
                out += QStringLiteral("S{\\Fgdt;n}");
                w += q + 2 * c;
            }
            const QString& value = line == 0 ? row->m_strVal : row->m_strVal2;
            out += value;
            w += c * GetMBLength(value);
            const QString mod = tlrGdtModifier(row->m_byForm, dataType);
            out += mod;
            if (!mod.isEmpty()) w += r;
            // Two separators follow the value, which leaves an empty compartment before the first
            // datum. With sep set, code 10, value 0.05 and datum A the line reads
            // {\Fgdt;j}%%v0.05%%v%%vA.
            out += bar + bar;
            w += q;
            const int n = row->coGetDtmCn();
            for (int k = 0; k < n; ++k) {
                const _CMrDatum& d = row->m_dtm.GetAt(k);
                out += d.m_str;
                w += q + c * d.m_str.size();
                const QString dm = tlrGdtModifier(d.m_byForm, dataType);
                out += dm;
                if (!dm.isEmpty()) w += r;
                // A common datum shares the compartment of the first one, joined by a hyphen, as
                // in A-B. The 1 in the width is that hyphen.
                if (const _CMtDatum* com = d.thisDatumCom()) {
                    out += QLatin1Char('-') + com->m_str;
                    w += (1 + com->m_str.size()) * c;
                    const QString cm = tlrGdtModifier(com->m_byForm, dataType);
                    out += cm;
                    if (!cm.isEmpty()) w += r;
                }
                w += q;
                if (k + 1 < n) out += bar;
            }
            rowWidth = std::max(rowWidth, w);
        }
        // 2q + r allows for the symbol cell. For h = 2.5 and a row whose contents add up to 10.5,
        // the frame is taken as 2.5 + 1.8 + 10.5 = 14.8 wide.
        widest = std::max(widest, 2 * q + r + rowWidth);
    }
    if (width) *width = widest;
    return out;
}

// ---- texts of the block and exploded forms

namespace {

// A text of the given attributes in the font at ref, written by the text writer.
int tlrWriteText(CCnvDXF& cnv, const _CZlEntAttr* attr, const tagDVT2D& ref, const _CZlFont& font,
                 const QString& text, const QString* block) {
    CZlAText t(*attr, ref, font, text);
    t.ckCalReg2D(nullptr, cnv.m_pEntGrp);
    return cnv._coCDxfEntText2DXF(&t, block, 0, 0);
}

} // namespace

int CCnvDXF::_coCDxfCZlToler_ckDrawTolerForm(const _CZlEntAttr* attr, unsigned char code, const tagDVT2D& p,
                                             _CZlFont& font, const QString* block) {
    QString letter;
    if (!attr || !_CMbTolerD::s_coGetTolerForm(code, letter)) return 0;
    CZlBase* base = m_pEntGrp ? m_pEntGrp->thisDbBase() : nullptr;
    const double h = font.m_dHeight;
    const tagDVT2D& u = font.m_vtDir;
    // The circle has radius 0.6 h and touches p with its near side, and the letter starts half its
    // width before the centre. For h = 5 and a letter 2 wide, the circle covers 0 to 6 along u and
    // the letter starts at 2. Both callers already hold the unit paper scale, so it is not set
    // here.
    const tagDVT2D centre = tlrAlong(p, u, 0.6 * h);
    const double w = _kGtTextWidth(base, letter, font);
    if (!tlrWriteText(*this, attr, tlrAlong(centre, u, -w / 2), font, letter, block)) return 0;
    return _coCDxf_CZlCirc2DXF(attr, &centre, 0.6 * h, block) ? 1 : 0;
}

double CCnvDXF::_coCDxfCZlToler_ckDrawKer(const _CZlEntAttr* attr, _CMtDatum* datum, const tagDVT2D& p,
                                          _CZlFont& font, int dash, const QString* block) {
    // Returns the length used along the text, from which the caller places a common datum. 0.0 is
    // returned for a datum with nothing to draw as well as for a failed write.
    if (!attr || !datum) return 0.0;
    CZlBase* base = m_pEntGrp ? m_pEntGrp->thisDbBase() : nullptr;
    TlrUnitPaperScale unit(base);
    double w = 0.0;
    if (!datum->m_str.isEmpty()) {
        const QString text = dash ? QStringLiteral("-") + datum->m_str : datum->m_str;
        if (!tlrWriteText(*this, attr, p, font, text, block)) return 0.0;
        w = _kGtTextWidth(base, text, font);
    }
    if (datum->m_byForm != 0) {
        const double g = font.m_dCharPitch;
        if (!_coCDxfCZlToler_ckDrawTolerForm(attr, datum->m_byForm, tlrAlong(p, font.m_vtDir, w + g), font, block))
            return 0.0;
        // 1.2 times the height is the diameter of the modifier circle. Text 4 wide with a pitch of
        // 1 and a height of 5 gives 4 + 1 + 6 = 11.
        w += g + 1.2 * font.m_dHeight;
    }
    return w;
}

int CCnvDXF::_coCDxfCZlToler_ckDrawVal(const _CZlEntAttr* attr, _CMbTolerD* row, const QString& text,
                                       const tagDVT2D& p, _CZlFont& font, double cellH, double offset,
                                       const QString* block) {
    // An empty value is not a failure: the caller stops the whole frame on 0, so 1 is returned.
    if (text.isEmpty()) return 1;
    if (!attr || !row) return 0;
    CZlBase* base = m_pEntGrp ? m_pEntGrp->thisDbBase() : nullptr;
    TlrUnitPaperScale unit(base);
    const tagDVT2D& u = font.m_vtDir;
    const double g = font.m_dCharPitch;
    // p is the top left corner of the value line. With u = (1, 0), p = (10, 20), offset 1 and
    // cellH 6 the text starts at (11, 17), on the middle of the line; a zone prefix then pushes
    // the value on by its width and one pitch.
    tagDVT2D start = tlrUD(p, u, offset, cellH / 2);
    QString prefix;
    if (CZlToler::s_coGetTolerSyCirc(row->m_bySyCirc, prefix)) {
        if (!tlrWriteText(*this, attr, start, font, prefix, block)) return 0;
        start = tlrAlong(start, u, _kGtTextWidth(base, prefix, font) + g);
    }
    if (!tlrWriteText(*this, attr, start, font, text, block)) return 0;
    if (row->m_byForm != 0 &&
        !_coCDxfCZlToler_ckDrawTolerForm(attr, row->m_byForm,
                                         tlrAlong(start, u, _kGtTextWidth(base, text, font) + g), font, block))
        return 0;
    return 1;
}

int CCnvDXF::_coCDxfCZlToler_CmtTxt(CZlEnt* text, const QString* block) {
    // The text writer lays the comment out in segments as it does every text.
    return text ? _coCDxfEntText2DXF(text, block, 0, 0) : 0;
}

// ---- the leader as geometry

namespace {

// Terminal mark (when the first two points make a direction) and one LINE per segment.
int tlrLeaderLines(CCnvDXF& cnv, const _CZlEntAttr* attr, const CKVt2Ds& pts, int kind, double size,
                   const QString* block) {
    const int n = pts.ckGetCn();
    const tagDVT2D* p = pts.ckGetVts();
    // The mark sits on the first point and takes its direction from the second, so coinciding
    // points get none. Fewer than two points write nothing at all and still count as success.
    if (n >= 2 && kind != 0 && tlrDist(p[0], p[1]) > 1e-6) {
        CZlSubGrp mark;
        if (!mark.ckStackTermMark(0, kind, p[0], p[1], size, 0)) return 0;
        if (!cnv._coCDxfCZlSubGrp2DXF(attr, &mark, block, 0, 1)) return 0;
    }
    for (int i = 1; i < n; ++i)
        if (!cnv._coCDxf_CZlLine2DXF(attr, &p[i - 1], &p[i], block)) return 0;
    return 1;
}

} // namespace

int CCnvDXF::_coCDxfCZlTolLnPart2DXF(CZlEnt* ent, const QString* block) {
    auto* ln = dynamic_cast<CZlTolLn*>(ent);
    if (!ln) return 0;
    // Only the size of the end mark takes the paper scale; the leader points are written as they
    // are stored.
    const double s = tlrPaperScale(m_pEntGrp ? m_pEntGrp->thisDbBase() : nullptr);
    return tlrLeaderLines(*this, ln, ln->m_pts, ln->m_byTermKind, s * ln->m_dTermSize, block);
}

// ---- the frame

int CCnvDXF::_coCDxfCZlToler2DXF(CZlEnt* ent, const QString* block) {
    auto* src = dynamic_cast<CZlToler*>(ent);
    if (!src || !m_pEntGrp) return 0;
    CZlBase* base = m_pEntGrp->thisDbBase();
    // Work goes on a copy because the row height is changed below for the record form; the entity
    // in the drawing stays as it was.
    auto* frame = dynamic_cast<CZlToler*>(static_cast<CZlEnt*>(src->ckDup(m_pEntGrp)));
    if (!frame) return 0;
    TlrDupGuard guard{frame};
    const bool pdf = kIsDxfPdfMode() != 0;
    // PDF mode overrides the output settings and takes the block form, so the record branches
    // below are never reached in that mode.
    const int form = pdf ? int(kDxfTolBlock) : _coCDxfGetTolOutForm();
    const bool record = form == kDxfTolRecord;
    if (record) frame->m_dRowH = frame->m_font.m_dHeight;

    // Visibility is asked only in PDF mode; in every other mode all three parts are written.
    bool texts = true, figure = true, comments = true;
    if (pdf) {
        CKDC dc;
        _coCDxfInitVisDC(dc);
        texts = frame->ckIsDrawStr(&dc) != 0;
        figure = frame->ckIsDrawFig(&dc) != 0;
        comments = dc.coIsVisCP(frame->m_mcCmt, frame->m_byCmtPen) != 0;
    }

    // The frame font as the drawing lays the frame out (value lines centred on their row).
    _CZlFont F = frame->m_font;
    F.m_byPlace = 2;
    double s, H, M;
    if (record) {
        s = tlrPaperScale(base);
        H = frame->m_dRowH;
    } else {
        // The drawn forms lay out with an already scaled font, so H and M carry the scale too. The
        // record form keeps F and H unscaled and uses s separately.
        s = base ? base->ckScaleFont(&F) : 1.0;
        H = s * frame->m_dRowH;
    }
    M = s * frame->m_dMargin;
    const tagDVT2D u = F.m_vtDir;
    const tagDVT2D up{-u.y, u.x};

    tagDVT2D TL;
    // Tested before the block counter moves and the block is opened, so a frame without a place
    // uses up no number and leaves no block without its INSERT.
    if (!frame->coGetFrameTopLeftVt(base, &TL)) {
        // Without a leader offset the frame has no place: the drawing shows its leader only.
        if (!figure) return 1;
        return tlrLeaderLines(*this, frame, frame->m_pts, frame->m_byTermKind, s * frame->m_dTermSize, block);
    }
    const bool firstDbl = frame->coIsDblVal() != 0;
    // The middle of the first row on the left edge. With a horizontal frame, TL = (0, 100) and H =
    // 8 it is (0, 96), or (0, 92) when the first row has two values. It serves as the block's base
    // point, the insertion point and, in some cases, the leader end.
    const tagDVT2D IP = tlrUD(TL, u, 0.0, firstDbl ? H : H / 2);

    QString name;
    if (form == kDxfTolBlock) name = QStringLiteral("TOLER%1").arg(m_anOutBlockSeq[kTolerBlockSeq]++);
    // In the block form every piece below goes into the new block, while the INSERT at the end
    // goes to the caller's block. In the other forms both are the same.
    const QString* target = name.isEmpty() ? block : &name;
    const _CZlEntAttr frameAttr = tlrAttrWith(*frame, frame->m_mcFrame, frame->m_byFramePen);
    const _CZlEntAttr textAttr = tlrAttrWith(*frame, frame->m_mcColor2, frame->m_byPen2);
    if (!name.isEmpty() && !_coCDxfWriteBlockData(name, &IP, &frameAttr, 0)) return 0;

    const auto line = [&](const tagDVT2D& a, const tagDVT2D& b) {
        return _coCDxf_CZlLine2DXF(&frameAttr, &a, &b, target) != 0;
    };
    double gdtWidth = 0.0;
    QString handle;
    if (!record && figure) {
        CKVt2Ds poly;
        // N points give N - 1 lines and no closing one is added, so the outline closes only when
        // the polygon ends on its first point.
        const int N = frame->_CTvTolerD::_coGetFramePolygon(base, TL, F, H, M, poly);
        for (int i = 1; i < N; ++i)
            if (!line(poly.GetAt(i - 1), poly.GetAt(i))) return 0;
        // Row separators (rows of one characteristic share the symbol cell).
        double d = 0.0, total = 0.0;
        double Wp = H + frame->coGetWidthK(base, F, H, M, nullptr);
        for (_CMbTolerD* r = frame; r; r = r->nextMbTolerD()) {
            double V = 0.0;
            r->coGetWidthK(base, F, H, M, &V);
            if (r->coIsDblVal()) {
                d += H;
                if (!line(tlrUD(TL, u, H, d), tlrUD(TL, u, H + V, d))) return 0;
            }
            d += H;
            total = d;
            _CMbTolerD* next = r->nextMbTolerD();
            if (!next) break;
            const double Wn = H + next->coGetWidthK(base, F, H, M, nullptr);
            // The line starts after the symbol cell when both rows share a characteristic and runs
            // only as far as the narrower row. With H = 8 and rows 40 and 32 wide, it goes from 8
            // to 32 for a shared symbol and from 0 to 32 otherwise.
            const double x0 = next->m_bySymCode == r->m_bySymCode ? H : 0.0;
            if (!line(tlrUD(TL, u, x0, d), tlrUD(TL, u, std::min(Wp, Wn), d))) return 0;
            Wp = Wn;
        }
        // The right side of the symbol cells is one line over all rows, so it has to wait until
        // the loop has summed the total height.
        if (!line(tlrUD(TL, u, H, 0.0), tlrUD(TL, u, H, total))) return 0;
        // Cell ends of each row.
        double y0 = 0.0;
        for (_CMbTolerD* r = frame; r; r = r->nextMbTolerD()) {
            const double y1 = y0 + (r->coIsDblVal() ? 2 * H : H);
            double x = H + r->coGetValWidthK(base, F, M);
            if (!line(tlrUD(TL, u, x, y0), tlrUD(TL, u, x, y1))) return 0;
            const int n = r->coGetDtmCn();
            // The last datum gets no line of its own, since the outline ends there. With H = 8, a
            // value cell of 20 and two datums of 6, lines stand at 28 and 34 but not at 40.
            for (int k = 0; k + 1 < n; ++k) {
                x += r->m_dtm.ElementAt(k).coGetWidthK(base, F, H, M, nullptr);
                if (!line(tlrUD(TL, u, x, y0), tlrUD(TL, u, x, y1))) return 0;
            }
            y0 = y1;
        }
    }
    if (!record && texts) {
        // Symbols: one per run of rows with the same characteristic.
        double y = 0.0;
        // A run is counted in text lines, not rows, to centre its symbol. A single-value row
        // followed by a two-value row of the same code makes 3 lines, so with H = 8 the symbol is
        // centred 12 below the top of the run.
        for (_CMbTolerD* r = frame; r;) {
            const BYTE code = r->m_bySymCode;
            int lines = 0;
            _CMbTolerD* q = r;
            for (; q && q->m_bySymCode == code; q = q->nextMbTolerD())
                lines += q->coIsDblVal() ? 2 : 1;
            CZlSubGrp sym;
            if (!_CMbTolerD::s_ckGetTolerSymSubGrp(sym, tlrUD(TL, u, H / 2, y + lines * H / 2), u, code, F.m_dHeight))
                return 0;
            if (!_coCDxfCZlSubGrp2DXF(&textAttr, &sym, target, 0, 0)) return 0;
            y += lines * H;
            r = q;
        }
        // Values and datum letters, fitted to their cells.
        const int savedWidthSw = m_prms.m_out.m_nOutStrWidthSw;
        // Switched off only for the values and datums; Restore puts the setting back at the end of
        // this scope and on the early returns, so the comments below are written with the user's
        // setting again.
        m_prms.m_out.m_nOutStrWidthSw = 0;
        struct Restore {
            int& sw;
            int v;
            ~Restore() { sw = v; }
        } restore{m_prms.m_out.m_nOutStrWidthSw, savedWidthSw};
        const double g = F.m_dCharPitch;
        tagDVT2D rowTop = TL;
        for (_CMbTolerD* r = frame; r; r = r->nextMbTolerD()) {
            const double V = r->coGetValWidthK(base, F, M);
            tagDVT2D p = tlrAlong(rowTop, u, H);
            const bool dbl = r->coIsDblVal() != 0;
            if (!dbl) {
                if (!_coCDxfCZlToler_ckDrawVal(&textAttr, r, r->m_strVal, p, F, H, M, target)) return 0;
            } else {
                // A single value starts at the margin, but two values are each centred in the
                // shared cell. With V = 30 and widths 20 and 24 they start 5 and 3 in.
                const double c0 = r->_coCalValWidthK(0, base, F), c1 = r->_coCalValWidthK(1, base, F);
                if (!_coCDxfCZlToler_ckDrawVal(&textAttr, r, r->m_strVal, p, F, H, (V - c0) / 2, target)) return 0;
                p = tlrUD(p, u, 0.0, H);
                if (!_coCDxfCZlToler_ckDrawVal(&textAttr, r, r->m_strVal2, p, F, H, (V - c1) / 2, target)) return 0;
            }
            const double rowH = dbl ? 2 * H : H;
            // Datums are centred on the full height of the row, so beside two values they stand
            // level with the line between them.
            tagDVT2D at = tlrUD(rowTop, u, H + V, rowH / 2);
            const int n = r->coGetDtmCn();
            for (int k = 0; k < n; ++k) {
                _CMrDatum& d = r->m_dtm.ElementAt(k);
                double pad = 0.0;
                const double cell = d.coGetWidthK(base, F, H, M, &pad);
                const tagDVT2D letter = tlrAlong(at, u, pad);
                const double w1 = _coCDxfCZlToler_ckDrawKer(&textAttr, &d, letter, F, 0, target);
                if (_CMtDatum* com = d.thisDatumCom())
                    _coCDxfCZlToler_ckDrawKer(&textAttr, com, tlrAlong(letter, u, w1 + g), F, 1, target);
                // The next cell starts where the frame draws its separator.
                if (k + 1 < n) at = tlrAlong(at, u, cell);
            }
            rowTop = tlrUD(rowTop, u, 0.0, rowH);
        }
    }
    if (record) {
        CDXFToleranceMember_t rec;
        _coCDxf_CZlEntAttr2Dxf(frame, &rec, 1);
        // IP lies half a text height below the top for a single value and a full one for two
        // values, where the height is added back. For a horizontal frame with its top at 100 and
        // height 3, the record goes to 98.5 or to 100.
        rec.m_posInsert = Pos3D_t{IP.x, IP.y + (firstDbl ? frame->m_font.m_dHeight : 0.0), 0.0};
        rec.m_strStyle = _coCDxfGetDimStyle(frame);
        // Also fills gdtWidth, which the leader needs below, so the tolerance has to be composed
        // before the leader.
        rec.m_strText = _coCDxfGetGdtFontText(frame, 1, &gdtWidth);
        rec.m_posXDir = Pos3D_t{frame->m_font.m_vtDir.x, frame->m_font.m_vtDir.y, 0.0};
        // Fetched before the tolerance is written, because the leader may name that record by this
        // handle as its annotation.
        brGetHandSeed(handle, m_hDb, m_hOwner);
        if (!brWriteDxfToleranceData(m_hDb, m_hOwner, rec, block)) return 0;
        brAppendRecord(m_hDb, m_hOwner);
    }

    const int np = frame->m_pts.ckGetCn();
    // The circle is centred on the second leader point, so at least two points are needed. Its
    // radius is half the scaled size of the end mark.
    if (texts && frame->coIsOutAll() && np >= 2) {
        _CZlEntAttr a = *frame;
        a.m_mcColor1 = frame->m_mcColor2;
        if (!_coCDxf_CZlCirc2DXF(&a, frame->m_pts.ckGetVti(1), frame->m_dTermSize * s / 2, target)) return 0;
    }

    // The leader, carried on to the frame.
    CKVt2Ds pts;
    pts.ckSetData(np, frame->m_pts.ckGetVts());
    const tagDVT2D P = (!record && texts) ? TL : IP;
    // The count is tested first because an empty list has no last point to compare. A leader
    // already ending within 1e-6 of the frame gets no extra point, which would make a zero-length
    // segment.
    if (np == 0 || tlrDist(*pts.ckGetVte(), P) > 1e-6) pts.ckInc(&P, 1);
    const int n = pts.ckGetCn();
    if (!record) {
        if (figure) {
            tagDVT2D link[2];
            // When the frame has a link line, its second point replaces the last leader point. The
            // list is not empty here: without stored points, P has just been added.
            if (frame->coGetFrameLinkLn(s, link)) *pts.ckGetVte() = link[1];
            if (!tlrLeaderLines(*this, frame, pts, frame->m_byTermKind, s * frame->m_dTermSize, target)) return 0;
        }
    } else if (n >= 2) {
        CDXFLeaderMember_t rec;
        _coCDxf_CZlEntAttr2Dxf(frame, &rec, 1);
        rec.m_strStyle = _coCDxfGetDimStyle(frame);
        rec.m_nArrow = 1;
        rec.m_nPathType = 0;
        rec.m_nCreation = 1;
        rec.m_nHookDir = 0;
        rec.m_nHook = 1;
        rec.m_nVertices = n;
        // The vertex count was set from n before this loop; both must agree with the points pushed
        // here.
        for (int i = 0; i < n; ++i) rec.m_pVertices.push_back(Pos3D_t{pts.GetAt(i).x, pts.GetAt(i).y, 0.0});
        // A leader coming from the right ends at the frame's right side.
        if (pts.GetAt(n - 1).x < pts.GetAt(n - 2).x) rec.m_pVertices.back().x += gdtWidth * s;
        rec.m_nColor77 = 0;
        if (m_prms.m_out.m_nOutDataType == 3) rec.m_strAnnotation = handle;
        if (!brWriteDxfLeaderData(m_hDb, m_hOwner, rec, block)) return 0;
        brAppendRecord(m_hDb, m_hOwner);
    }

    if (figure && frame->coHasHLine() && np > 1) {
        tagDVT2D h[2];
        // A line that cannot be calculated is simply left out and does not fail the frame.
        if (frame->_coCalLineH(s, h)) {
            const _CZlEntAttr hAttr = tlrAttrWith(*frame, frame->m_mcH, frame->m_byHPen);
            if (!_coCDxf_CZlLine2DXF(&hAttr, &h[0], &h[1], target)) return 0;
        }
    }

    if (comments) {
        CZlDef* def = base ? base->thisDef() : nullptr;
        const double T = def ? def->ckGetDefDimTx()->m_dVal[0] : 0.0;
        const bool strokeCmt = base && frame->m_fontCmt.ckIsStrokeFont(base);
        const double Pc = frame->m_fontCmt.m_dLinePitch;
        const double cmtH = frame->m_fontCmt.m_dHeight;
        double href = 0.0;
        // The returned width is dropped; the call is made for href, the measure from which the
        // record form sets its comment distances.
        _kGtTextWidth(base, QString(QChar(0x570B)), F, &href);
        const double tTerm = strokeCmt ? 0.0 : (cmtH - T) / 2;
        for (int which = 1; which <= 2; ++which) {
            const QString& text = which == 1 ? frame->m_strCmt1 : frame->m_strCmt2;
            if (text.isEmpty()) continue;
            _CZlEntAttr a;
            a.m_mcColor1 = a.m_mcColor2 = frame->m_mcCmt;
            a.m_byPen1 = a.m_byPen2 = frame->m_byCmtPen;
            a.m_byLType = 1;
            a.m_wLayer = frame->m_wLayer;
            // Unlike F this font has not been scaled, and no unit paper scale is in force while
            // the comments are written.
            _CZlFont G = frame->m_fontCmt;
            G.m_byPlace = which == 1 ? 1 : 3;
            tagDVT2D ref;
            if (which == 1) {
                double a1 = 2 * Pc * s;
                if (record) a1 = s * href + tTerm + (firstDbl ? s * href / 2 : 0.0);
                ref = tlrAlong(tlrAlong(TL, up, a1), u, M);
                ref.y -= s * F.m_dLinePitch;
            } else {
                double k = frame->coGetFrameH(s) + s * Pc;
                if (record) {
                    double rows = 0.0;
                    // Counts the rows after the first, 2 for a single value and 4 for two. A
                    // single-value first row with one two-value row below gives 1 + 1 + 4 = 6, so
                    // the lower comment is placed 6 times the scaled href, plus tTerm, below the
                    // top.
                    for (_CMbTolerD* r = frame->nextMbTolerD(); r; r = r->nextMbTolerD()) rows += r->coIsDblVal() ? 4 : 2;
                    k = s * href * (1 + (firstDbl ? 2.5 : 1.0) + rows) + tTerm;
                }
                ref = tlrAlong(tlrAlong(TL, up, -k), u, M);
            }
            CZlAText t(a, ref, G, text);
            t.ckCalReg2D(nullptr, m_pEntGrp);
            if (!_coCDxfCZlToler_CmtTxt(&t, target)) return 0;
        }
    }

    // Inserted at the block's own base point with scale 1.0, so the pieces appear at the
    // coordinates they were written with.
    if (!name.isEmpty() && !_coCDxfInsert2DXF(name, IP, 1.0, frame, block)) return 0;
    return 1;
}
