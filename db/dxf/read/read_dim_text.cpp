// Dimension texts on reading: the value text a DIMENSION record gives by itself, anchor shifts
// and reading directions of dimension texts, and the value-separator switch.
#include "db/dxf/read/cnv_dxf.h"
#include "db/dxf/read/read_util.h"

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/dxf/bridge/br_read.h"
#include "db/dxf/records/dxf_records.h"
#include "db/geom/dvt2d.h"
#include "db/text/atext.h"
#include "db/text/dim.h"
#include "db/text/font.h"
#include "db/text/text_measure.h"
#include "outside/morrit/morrit.h"

#include <cmath>
#include <memory>
#include <numbers>

namespace {

constexpr char16_t kValueMark = 0xE08B;
// The tolerance codes frame raised and lowered parts: upper 0.1 and lower -0.2 become U+E082
// "+0.1" U+E085 U+E083 "-0.2" U+E086. dtexJoinChars in read_dim_val.cpp writes the same codes for
// merged pieces.
constexpr char16_t kUpperBegin = 0xE082;
constexpr char16_t kLowerBegin = 0xE083;
constexpr char16_t kPartNext = 0xE085;
constexpr char16_t kPartsEnd = 0xE086;

// %g keeps six significant digits and drops trailing zeros, so 0.10 gives "0.1" and 0 gives the
// "0" that _coAnzDimPostText tests for to leave out the plus sign.
QString gNumDimText(double v) {
    return QString::asprintf("%g", v);
}

// Heights, width factors and offsets at or below this count as zero and make the defaults apply.
constexpr double kZeroDimText = 1e-6;

// Deletes a text entity made by the factory.
struct DimTextPieceDel {
    void operator()(CZlAText* t) const {
        if (t) t->ckDel();
    }
};
// Owner of the temporary duplicate that _coResetDxfDtexOffset measures on, so that it goes away on
// leaving the scope.
struct DimTextPieceDelDim {
    void operator()(CZlDim* d) const {
        if (d) d->ckDel();
    }
};
using DimTextPiece = std::unique_ptr<CZlAText, DimTextPieceDel>;

// The sizes every dimension text piece starts from.
void dimTextPieceDefaults(_CZlFont& f, double width) {
    // These values stay in force where a record has no usable height. Slant is in radians, so a
    // right angle is pi/2.
    f.m_dHeight = 3.5;
    f.m_dWidth = width;
    f.m_dLinePitch = 1.2;
    f.m_dCharPitch = 0.6;
    f.m_dSlant = std::numbers::pi / 2;
    f.m_dRefOffX = f.m_dRefOffY = 0.0;
    f.m_byPlace = 1;
}

// Placement code of an MTEXT attachment point; 1 for one outside 1-9.
BYTE dimTextAttachPlace(int attach) {
    // Attachment points count row by row from the top left, while placement codes count column by
    // column from the bottom left. Attachment 2 (top centre) thus becomes 6, which is column 1,
    // row 2 in the arithmetic of _coMoveTextAnchor.
    static const BYTE kPlace[10] = {1, 3, 6, 9, 2, 5, 8, 1, 4, 7};
    return attach >= 1 && attach <= 9 ? kPlace[attach] : 1;
}

} // namespace

// A piece's colours from the dimension's text colour (DIMCLRT), when the record has one.
static void dimTextRecolour(CCnvDXF& cnv, CZlAText& piece, const CDXFDimensionMember_t& rec) {
    if (!rec.m_pColorText) return;
    // The colour is put into a copy of the record's common part, so the conversion sees the other
    // common attributes too and the record itself stays unchanged.
    CDXFAttr_t common = rec;
    common.m_nColor = *rec.m_pColorText;
    // Only the two colours are copied back from this attribute copy; whatever else the conversion
    // sets does not reach the piece.
    _CZlEntAttr attr = piece;
    cnv._coCDxfCnvAttrDxf2Tvane(attr, common);
    piece.m_mcColor1 = attr.m_mcColor1;
    piece.m_mcColor2 = attr.m_mcColor2;
}

namespace {

} // namespace

// Builds prefix, value mark, tolerance and suffix from the override and the post text. When both
// strings are empty it returns before writing out, even if the record has tolerances, so the
// caller's string must already hold something meaningful.
void CCnvDXF::_coAnzDimPostText(QString* out, const CDXFDimensionMember_t& rec) {
    const QString& over = rec.m_strText;
    const QString& post = rec.m_strPost;
    if (over.isEmpty() && post.isEmpty()) return;
    const QString mark(kValueMark);
    const QString value = QStringLiteral("<>");
    QString text, suffix;
    if (over.isEmpty()) {
        const qsizetype at = post.indexOf(value);
        if (at >= 0) {
            text = post.left(at) + mark;
            // The suffix is held back until the end because the tolerance belongs directly after
            // the value: post text "<> mm" has to give the mark, then the tolerance, then " mm".
            suffix = post.mid(at + 2);
        } else {
            // A post text without "<>" is a plain suffix to the value.
            text = mark + post;
        }
    } else {
        const qsizetype at = over.indexOf(value);
        if (at < 0) {
            text = over;
        } else {
            QString prefix = over.left(at);
            suffix = over.mid(at + 2);
            // The post text nests inside the override, next to the value. Override "A<>B" with
            // post text "p<>q" gives prefix "Ap", the mark and suffix "qB".
            if (!post.isEmpty()) {
                const qsizetype p = post.indexOf(value);
                if (p < 0) {
                    suffix = post + suffix;
                } else {
                    prefix += post.left(p);
                    suffix = post.mid(p + 2) + suffix;
                }
            }
            text = prefix + mark;
        }
    }
    if (rec.m_pTol && *rec.m_pTol == 1) {
        const auto part = [](const std::optional<double>& v) {
            // Missing, non-finite and vanishingly small tolerances all count as 0.
            return v && std::isfinite(*v) && std::fabs(*v) > 1e-10 ? *v : 0.0;
        };
        const double tp = part(rec.m_pTolPlus);
        // The lower tolerance is stored with its sign reversed, so a stored 0.2 means -0.2 here.
        // Equal stored values then sum to 0 and take the "±" form below.
        const double tm = -part(rec.m_pTolMinus);
        if (std::fabs(tp + tm) < 1e-6) {
            text += QStringLiteral("±") + gNumDimText(tp);
        } else {
            const QString upper = gNumDimText(tp);
            text += QChar(kUpperBegin) + (upper == u"0" ? upper : QStringLiteral("+") + upper);
            if (tm < tp) text += QString(QChar(kPartNext)) + QChar(kLowerBegin) + gNumDimText(tm);
        }
        text += QChar(kPartsEnd);
    }
    *out = _coDxfCode2Text(text + suffix);
}

// Writes the shift from anchor code from to anchor code to, in the text's own frame: out[0] along
// the text by its width b, out[1] across it by its height a. From 1 to 5, unrestricted, gives
// (b/2, a/2). A result of 0 means that out was not written.
int CCnvDXF::_coMoveTextAnchor(double out[2], double a, double b, unsigned char from, unsigned char to,
                               int restricted) {
    if (to < 1 || to > 9) return 0;
    // The restricted form accepts only the targets 1, 2, 4, 7 and 8.
    if (restricted && (to == 3 || to == 5 || to == 6 || to == 9)) return 0;
    // An unknown starting anchor is no failure: the shift is zero and the call succeeds.
    if (from < 1 || from > 9) {
        out[0] = out[1] = 0.0;
        return 1;
    }
    // Codes 1-9 split into a column (code-1)/3 and a row (code-1)%3, both 0 to 2, so each step is
    // half the width or half the height.
    const int ct = (to - 1) / 3, rt = (to - 1) % 3, cs = (from - 1) / 3, rs = (from - 1) % 3;
    out[0] = (ct - cs) * b / 2.0;
    out[1] = (rt - rs) * a / 2.0;
    return 1;
}

// Turns a direction by half a turn if it points left, or straight down, and scales it to length 1:
// (-3,-4) becomes (0.6,0.8) and (0,-2) becomes (0,1). The inputs are read before out is written,
// so both may be the same object. A zero or non-finite length gives (1,0).
tagDVT2D* CCnvDXF::_coGetReadingDir(tagDVT2D* out, const tagDVT2D& dir) {
    const double x = std::fabs(dir.x);
    const double y = std::fabs(dir.x) < 1e-6 ? std::fabs(dir.y) : (dir.x < 0.0 ? -dir.y : dir.y);
    const double len = std::hypot(x, y);
    *out = len > 0.0 && std::isfinite(len) ? tagDVT2D{x / len, y / len} : tagDVT2D{1.0, 0.0};
    return out;
}

// Applies the same half turn in place, but without scaling to length 1. A turn may also rewrite
// m_byPlace, so the placement has to be set before this call.
void CCnvDXF::_coSetTextReadingDir(_CZlFont& font) {
    tagDVT2D& d = font.m_vtDir;
    bool changed = false;
    if (std::fabs(d.x) < 1e-6) {
        if (d.y < 0.0) {
            d.y = -d.y;
            changed = true;
        }
    } else if (d.x < 0.0) {
        d.x = -d.x;
        d.y = -d.y;
        changed = true;
    }
    if (!changed) return;
    BYTE& p = font.m_byPlace;
    if (p >= 1 && p <= 3) p = BYTE(p + 6);
    else if (p >= 7 && p <= 9) p = 1;
}

// Switches value mode from 1 to 0 as soon as a text contains one of the configured separators.
// This function has no way back to 1, so one hit also affects the pieces read after it, and
// _coSetDxfDTexCommonDifference then skips the value search.
void CCnvDXF::_coSetConvertParamsValFlag(QString text) {
    _CZlDxfInPrmStrs& in = m_prms.m_in;
    if (in.m_nInDimValMode != 1 || in.m_nInDelFromText != 1) return;
    // Text and separators both pass through the same code conversion, so that control codes
    // compare in the same form.
    const QString t = _coDxfCode2Text(text);
    // Splitting yields at least one entry even for an empty setting, which is what makes the
    // last() below valid; that single empty entry is then removed and the loop has nothing to
    // test.
    QStringList entries = in.m_strInDimValSep.split(QLatin1Char(','));
    // The part after the last comma counts only when it is not empty.
    if (entries.last().isEmpty()) entries.removeLast();
    for (const QString& e : entries) {
        if (t.contains(_coDxfCode2Text(e))) {
            in.m_nInDimValMode = 0;
            return;
        }
    }
}

// The work text is created on first use and then shared by the reading, merging and offset steps,
// so its contents carry over from one step to the next.
CZlAText& CCnvDXF::_coDimTextWork() {
    if (!m_atextWork) m_atextWork = std::make_unique<CZlAText>();
    return *m_atextWork;
}

// _coGetDxfInDimnText appends to both lists without emptying them, so they need clearing between
// two dimensions or the pieces of the earlier one would be counted again.
void CCnvDXF::_coClearDxfDimText() {
    m_aDimText.clear();
    m_aDimTextOver.clear();
}

// Collects the TEXT and MTEXT records of the dimension's block as pieces in m_aDimText and returns
// how many are held. A result of -1 means missing input or a failed read; pieces gathered before
// the failure stay in the list.
int CCnvDXF::_coGetDxfInDimnText(CDXFDimensionMember_t* rec, const QString* block) {
    if (!rec || !m_pEntGrp) return -1;
    const QString name = block && !block->isEmpty() ? *block : rec->m_strBlock;
    if (name.isEmpty()) return -1;
    const int n = brSelectBlockList(&name);
    if (n < 1) return -1;
    const double paper = m_dPaperScale > 0.0 && std::isfinite(m_dPaperScale) ? m_dPaperScale : 1.0;
    // With text move 2 each piece is referenced at the record's text middle point instead of its
    // own position.
    const bool atMiddle = rec->m_pTextMove && *rec->m_pTextMove == 2;
    const auto moved = [&](const Pos3D_t& p) { return Pos3D_t{p.x + rec->m_posClone.x, p.y + rec->m_posClone.y, p.z}; };
    for (int i = 0; i < n; ++i) {
        DimTextPiece piece;
        Pos3D_t at;
        const int kind = brGetRecordKind(i, &name);
        if (kind == morrit::kText) {
            CDXFTextMember_t t;
            if (!brReadDxfText(i, t, &name)) return -1;
            if (t.m_strText.isEmpty()) continue;
            // The new entity is owned by piece at once, so the early returns and continues below
            // delete it.
            piece.reset(static_cast<CZlAText*>(dxfNewEntity(*this, 10, t)));
            _CZlFont& f = piece->m_font;
            dimTextPieceDefaults(f, 3.5);
            piece->m_str = t.m_strText;
            _coSetConvertParamsValFlag(t.m_strText);
            // Record heights are in drawing units and font heights in paper units;
            // _coSetDxfDTexCommonDifference multiplies by the paper scale again to compare heights
            // with positions.
            f.m_dHeight = t.m_dHeight / paper;
            if (f.m_dHeight > kZeroDimText && std::isfinite(f.m_dHeight)) {
                f.m_dWidth = 0.6 * f.m_dHeight;
                f.m_dCharPitch = 0.28 * f.m_dHeight;
            } else {
                f.m_dHeight = 3.5;
            }
            if (t.m_dWidthFactor > kZeroDimText && std::isfinite(t.m_dWidthFactor)) {
                // A usable width factor replaces the width set from the height alone: height 3.5
                // and factor 1 give width 2.73 and character pitch 0.7644.
                f.m_dWidth = 0.78 * f.m_dHeight * t.m_dWidthFactor;
                f.m_dCharPitch = 0.28 * f.m_dWidth;
            } else {
                // The length estimate runs with a width factor of 1.
                t.m_dWidthFactor = 1.0;
            }
            f.m_dSlant = dxfObliqueToSlant(std::isfinite(t.m_dOblique) ? t.m_dOblique : 0.0) * std::numbers::pi / 180.0;
            bool vertical = false;
            if (!t.m_strStyle.isEmpty()) {
                CDXFTabStyleMember_t style;
                if (!brReadDxfTableStyleData(t.m_strStyle, style)) return -1;
                // Bit 4 of the style flags is the DXF mark for vertical text.
                if (style.m_nFlags & 4) {
                    f.m_dLinePitch = f.m_dCharPitch;
                    f.m_byPlace = 6;
                    vertical = true;
                }
            }
            if (!vertical && (std::fabs(t.m_dRotation - 360.0) < 0.01 || std::fabs(t.m_dRotation - 270.0) < 0.01))
                vertical = true;
            at = moved(t.m_posAlign1);
            // Fitted and aligned texts take their size from both points: the second moves the
            // same way instead of falling onto the first.
            const bool twoPoints = t.m_nHJustify == 3 || t.m_nHJustify == 5;
            // With the other justifications both alignment points are made to coincide, so no
            // length can be derived from them.
            t.m_posAlign2 = twoPoints ? moved(t.m_posAlign2) : at;
            t.m_posAlign1 = at;
            if (!_coSetReadDxfStringAttribute(*piece, t, vertical ? 1 : 0)) return -1;
            _coSetTextReadingDir(f);
        } else if (kind == morrit::kMtext) {
            CDXFMtextMember_t m;
            if (!brReadDxfMtext(i, m, &name)) return -1;
            piece.reset(static_cast<CZlAText*>(dxfNewEntity(*this, 10, m)));
            _CZlFont& f = piece->m_font;
            dimTextPieceDefaults(f, 2.1);
            piece->m_str = m.m_strText;
            _coSetConvertParamsValFlag(m.m_strText);
            const double len = std::hypot(m.m_posXDir.x, m.m_posXDir.y);
            f.m_vtDir = len > 1e-12 && std::isfinite(len) ? tagDVT2D{m.m_posXDir.x / len, m.m_posXDir.y / len}
                                                          : tagDVT2D{1.0, 0.0};
            f.m_dHeight = m.m_dHeight / paper;
            if (f.m_dHeight > kZeroDimText && std::isfinite(f.m_dHeight)) {
                f.m_dWidth = 0.6 * f.m_dHeight;
                f.m_dLinePitch = f.m_dCharPitch = 0.28 * f.m_dHeight;
            } else {
                f.m_dHeight = 3.5;
            }
            // The insertion point travels in the common part.
            at = moved(m.m_extrusion);
            if (!_coSetReadDxfMTextStrAttribute(*piece, m)) return -1;
            // The placement is assigned after the attribute call and before the direction is
            // turned, since the turn works on the placement it finds.
            f.m_byPlace = dimTextAttachPlace(m.m_nAttach);
            _coSetTextReadingDir(f);
        } else if (kind == morrit::kInsert) {
            CDXFInsertMember_t ins;
            // An insert contributes no text, yet an unreadable one still fails the whole
            // dimension.
            if (!brReadDxfInsert(i, ins, &name)) return -1;
            continue;
        } else {
            continue;
        }
        const Pos3D_t ref = atMiddle ? rec->m_posTextMid : at;
        _coSetDxfConvertVector(&piece->m_vtRef, &ref, 1);
        piece->ckCalReg2D(nullptr, m_pEntGrp);
        // Pieces beyond the limit take no part in merging. They get their colour here because
        // _coConvertDxfInDimnText later adds them to the drawing as they are.
        if (int(m_aDimText.size()) < kDxfMaxDimTextPieces) {
            if (!piece->m_str.isEmpty()) m_aDimText.emplace_back(piece.release());
        } else if (!piece->m_str.isEmpty()) {
            dimTextRecolour(*this, *piece, *rec);
            m_aDimTextOver.emplace_back(piece.release());
        }
    }
    // The work text takes over the first piece's font and reference but starts with an empty
    // string; a non-empty string later shows that text was put into it.
    if (!m_aDimText.empty()) {
        CZlAText& work = _coDimTextWork();
        work = *m_aDimText.front();
        work.m_str.clear();
    }
    return int(m_aDimText.size());
}

// Settles the dimension's text from the pieces gathered by _coGetDxfInDimnText, which has to run
// first. It returns 1 when the text is settled and 0 when the dimension should be left to its
// block or the input is missing.
int CCnvDXF::_coConvertDxfInDimnText(CZlDim* dim, CDXFDimensionMember_t& rec, const tagDVT2D* textPt, double value) {
    if (!dim || !m_pEntGrp) return 0;
    CZlBase* base = m_pEntGrp->thisDbBase();
    CZlAText scratch;
    if (base) {
        scratch.ckLoadDef(base, -1);
        scratch.ckLoadDefAttr(base, 0xFFFF);
    }
    const int n = int(m_aDimText.size());
    // Without pieces the scratch text with the database defaults stands in, so the code below can
    // read first unconditionally.
    const CZlAText& first = n > 0 ? *m_aDimText.front() : scratch;
    // The merge sets the digit grouping only when it meets a group character, so a value left by
    // the previous dimension has to be reset here.
    m_nDimDigitGroup = 0;
    CZlAText& work = _coDimTextWork();
    _CZlFont& df = dim->m_strAttr.m_font;
    const auto takeSizes = [&df](const _CZlFont& s) {
        df.m_dHeight = s.m_dHeight;
        df.m_dWidth = s.m_dWidth;
        df.m_dLinePitch = s.m_dLinePitch;
        df.m_dCharPitch = s.m_dCharPitch;
    };
    const auto over = [this]() {
        // Ownership of the surplus pieces passes to the drawing; the list is cleared afterwards
        // because it then holds only empty pointers.
        for (auto& t : m_aDimTextOver) dxfAddEntity(*this, t.release());
        m_aDimTextOver.clear();
        return 1;
    };
    const auto finish = [&]() {
        if (!first.m_str.isEmpty()) df.m_dSlant = first.m_font.m_dSlant;
        return over();
    };
    const bool include = m_prms.m_in.m_nInDimText == 1;
    if (include) {
        unsigned char decimals = 255;
        const int r = _coSetDxfDTexCommonDifference(&decimals, rec);
        // Without DIMDEC (R12 files) the decimals are those the value text was drawn with.
        const bool angular = dim->m_dimAttr.ckIsDimAngle() != 0;
        // 255 means that no decimals were found. A count read from the text gives way to the
        // record's own setting, or to the angular one for an angle dimension, and is capped at 6.
        if (r == 1 && decimals != 255 && !rec.m_pDec && !(angular && rec.m_pAngDec))
            dim->m_dimAttr.m_byDecimals = BYTE(std::min<int>(decimals, 6));
        if (r != 0) {
            df.m_dRefOffX = df.m_dRefOffY = 0.0;
            df.m_vtDir = first.m_font.m_vtDir;
            const _CZlFont* s = &work.m_font;
            // A first piece that is wider than high and no taller than the second is passed over
            // as the source of sizes, and the second piece is used.
            if (n >= 2 && m_aDimText[0]->m_font.m_dHeight < m_aDimText[0]->m_font.m_dWidth &&
                m_aDimText[0]->m_font.m_dHeight <= m_aDimText[1]->m_font.m_dHeight)
                s = &m_aDimText[1]->m_font;
            else if (n >= 1)
                s = &m_aDimText[0]->m_font;
            if (!work.m_str.isEmpty()) {
                takeSizes(*s);
                df.m_iFont = s->m_iFont;
            }
            if (r == -1) {
                // Pieces that stay separate leave the dimension to its block.
                if (n > 0) return 0;
                return finish();
            }
            if (!work.m_str.isEmpty()) {
                // The offset step needs the sizes copied above, because it measures on a duplicate
                // of this dimension.
                _coResetDxfDtexOffset(rec.m_nType, dim, value, textPt);
                dim->m_strAttr.m_str = work.m_str;
                dim->m_dimAttr.ckSetDimA_textFlag(1);
            }
            return finish();
        }
    }
    // Separate texts beside the dimension.
    if (!include && !first.m_str.isEmpty()) work.m_str = first.m_str;
    for (const auto& piece : m_aDimText) {
        dimTextRecolour(*this, *piece, rec);
        // Duplicates go into the drawing while m_aDimText keeps its own pieces, which are still
        // read for the sizes below.
        auto* copy = dynamic_cast<CZlEnt*>(piece->ckDup(m_pEntGrp));
        if (!copy) continue;
        dxfAddEntity(*this, copy);
    }
    df.m_dRefOffX = df.m_dRefOffY = 0.0;
    // The pieces now show the text, so the dimension's own string is emptied.
    dim->m_strAttr.m_str.clear();
    // Without pieces the dimension keeps its own text sizes.
    if (n == 0) return over();
    const CZlAText& s = n >= 2 && m_aDimText[0]->m_font.m_dHeight < m_aDimText[0]->m_font.m_dWidth ? *m_aDimText[1]
                                                                                                  : *m_aDimText[0];
    takeSizes(s.m_font);
    df.m_dSlant = s.m_font.m_dSlant;
    return over();
}

// Stores, in paper units, how far the drawn text lies from textPt. If both fonts use the same
// anchor the work reference is compared directly; otherwise the reference is first moved by the
// measured text size. If measuring or moving fails, p is still textPt and the offset becomes 0.
void CCnvDXF::_coResetDxfDtexOffset(int type, CZlDim* dim, double value, const tagDVT2D* textPt) {
    CZlAText& work = _coDimTextWork();
    if (!dim || !textPt || work.m_str.isEmpty() || !m_pEntGrp) return;
    const double paper = m_dPaperScale > 0.0 && std::isfinite(m_dPaperScale) ? m_dPaperScale : 1.0;
    _CZlFont& df = dim->m_strAttr.m_font;
    tagDVT2D p = *textPt;
    if (df.m_byPlace == work.m_font.m_byPlace) {
        p = work.m_vtRef;
    } else {
        std::unique_ptr<CZlDim, DimTextPieceDelDim> copy(dynamic_cast<CZlDim*>(dim->ckDup(m_pEntGrp)));
        double a = 0.0, b = 0.0;
        const CZlAText* last = m_aDimText.empty() ? nullptr : m_aDimText.back().get();
        if (copy) {
            copy->m_dimAttr.ckSetDimA_textFlag(1);
            BYTE kind = 0;
            // Masking drops the 128 flag that DXF adds for a user-placed text: 198 becomes 70, an
            // ordinate dimension with its 64 flag, and selects kind 7.
            switch (type & 0x7F) {
            case 2: case 5: kind = 8; break;
            case 3: kind = 13; break;
            case 4: kind = 10; break;
            case 6: case 70: kind = 7; break;
            default: break;
            }
            copy->m_dimAttr.m_byKind = kind;
            _CZlFont& cf = copy->m_strAttr.m_font;
            if (cf.m_dWidth < kZeroDimText) {
                cf.m_dWidth = 0.6 * cf.m_dHeight;
                cf.m_dLinePitch = 0.28 * cf.m_dHeight;
                cf.m_dCharPitch = 0.28 * cf.m_dWidth;
            }
            QString text = last ? last->m_str : work.m_str;
            CZlDimExAttr ex;
            copy->ckGetCZlDimExAttr(m_pEntGrp->thisDbBase(), &ex);
            copy->ckDimValueToText(m_pEntGrp, value, text, &ex, 1.0 / paper);
            copy->m_strAttr.m_str = text;
            tyTEXTVOL vol;
            copy->ckGetDimTextVol(m_pEntGrp, &vol, 0);
            a = vol.m_dHeight;
            b = vol.m_dWidth;
        }
        double d[2] = {0.0, 0.0};
        const BYTE from = last ? last->m_font.m_byPlace : work.m_font.m_byPlace;
        if (copy && _coMoveTextAnchor(d, a, b, from, df.m_byPlace, 1)) {
            const tagDVT2D& u = work.m_font.m_vtDir;
            // The shift is in the text's frame and is turned into drawing axes here: with
            // direction (0,1), a shift of 4 along and 1 across becomes (-1,4).
            p = {work.m_vtRef.x + d[0] * u.x - d[1] * u.y, work.m_vtRef.y + d[0] * u.y + d[1] * u.x};
        }
    }
    double ox = (p.x - textPt->x) / paper, oy = (p.y - textPt->y) / paper;
    // The negated comparison is also true for NaN, so tiny and invalid offsets both end up as
    // exactly 0.
    if (!(std::fabs(ox) >= kZeroDimText) || !std::isfinite(ox)) ox = 0.0;
    if (!(std::fabs(oy) >= kZeroDimText) || !std::isfinite(oy)) oy = 0.0;
    df.m_dRefOffX = ox;
    df.m_dRefOffY = oy;
}
