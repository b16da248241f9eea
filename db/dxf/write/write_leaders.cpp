// Leader lines, leader texts, balloons and markers written as LEADER records, as blocks with
// their INSERT, or as loose lines, marks and texts.
#include "db/dxf/read/cnv_dxf.h"

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/env.h"
#include "db/core/str_util.h"
#include "db/core/sub_ent.h"
#include "db/draw/kdc.h"
#include "db/dxf/bridge/br_write.h"
#include "db/dxf/records/dxf_records.h"
#include "db/geom/mvar.h"
#include "db/geom/sub_grp.h"
#include "db/geom/vt2d.h"
#include "db/text/atext.h"
#include "db/text/baln.h"
#include "db/text/font_table.h"
#include "db/text/llin.h"
#include "db/text/ltext.h"
#include "db/text/marker.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// Deletes the working copy of an entity on every path.
struct LeaderCopyDel {
    void operator()(CZlEnt* e) const {
        if (e) e->ckDel();
    }
};
template <class T> using LeaderCopy = std::unique_ptr<T, LeaderCopyDel>;

template <class T> LeaderCopy<T> leaderCopyOf(T* ent, CZlEntGrp* group) {
    return LeaderCopy<T>(dynamic_cast<T*>(static_cast<CZlEnt*>(ent->ckDup(group))));
}

// The paper scale of the converter's drawing (1 without one).
double leaderPaperScale(CZlEntGrp* group) {
    CZlBase* base = group ? group->thisDbBase() : nullptr;
    const CZlEnv* env = base ? base->ckGetCZlEnv() : nullptr;
    double s = 1.0;
    if (env) env->ckGetPScale(&s, nullptr);
    return s;
}

// Whether the figure (fig) or the text of an entity is drawn in PDF output.
bool leaderPdfDrawn(CZlTxPtrEnt* ent, CZlEntGrp* group, bool fig) {
    CKDC dc;
    dc.kInit(0.0, 0.0, 1.0, 1.0);
    dc.coSetDbBase(group ? group->thisDbBase() : nullptr);
    dc.coSetEntGrp(group);
    return (fig ? ent->ckIsDrawFig(&dc) : ent->ckIsDrawStr(&dc)) != 0;
}

// Loose form: B OFF, or OTHER with the pointer switch ANA.
bool leaderLooseForm(int blockSw, int pointerSw) { return blockSw == 0 || (blockSw == 3 && pointerSw == 1); }

// The block receiving records: null for model space.
const QString* leaderTarget(const QString* block) { return block && !block->isEmpty() ? block : nullptr; }

// Sets the environment's proportional-width switch and puts the old value back when it goes.
class LeaderWidthSwitch {
public:
    explicit LeaderWidthSwitch(CZlEnv* env) : m_env(env), m_saved(env ? env->kGetEnvWinFontWd() : 0) {}
    ~LeaderWidthSwitch() { restore(); }
    LeaderWidthSwitch(const LeaderWidthSwitch&) = delete;
    LeaderWidthSwitch& operator=(const LeaderWidthSwitch&) = delete;
    void set(int v) {
        if (m_env) m_env->kSetEnvWinFontWd(v);
    }
    void restore() { set(m_saved); }
    int saved() const { return m_saved; }

private:
    CZlEnv* m_env;
    int m_saved;
};

} // namespace

// ---- the LEADER record and the terminal mark the four writers share

namespace {

// A LEADER record through the points: the entity's attributes and dimension style, text size
// 0, the arrowhead flag, a straight path, the creation flag, no hook, colour 0, the annotation
// handle and the horizontal direction. 1 when the engine took it.
int writeLeaderRecord(CCnvDXF& c, CZlEnt* ent, const std::vector<tagDVT2D>& pts, int arrow, int creation,
                      const QString& annotation, const tagDVT2D& horz, const QString* block) {
    CDXFLeaderMember_t rec;
    rec.m_nColor = 0;
    rec.m_strLineType = QStringLiteral("BYLAYER");
    rec.m_nLineWeight = -255;
    c._coCDxf_CZlEntAttr2Dxf(ent, &rec, 1);
    rec.m_strStyle = c._coCDxfGetDimStyle(ent);
    rec.m_dTextHeight = rec.m_dTextWidth = 0.0;
    rec.m_nArrow = arrow;
    rec.m_nPathType = 0;
    rec.m_nCreation = creation;
    rec.m_nHookDir = rec.m_nHook = 0;
    rec.m_pVertices.clear();
    for (const tagDVT2D& p : pts) rec.m_pVertices.push_back(Pos3D_t{p.x, p.y, 0.0});
    rec.m_nVertices = int(rec.m_pVertices.size());
    rec.m_nColor77 = 0;
    rec.m_strAnnotation = annotation;
    rec.m_posHorzDir = Pos3D_t{horz.x, horz.y, 0.0};
    if (!brWriteDxfLeaderData(c.m_hDb, c.m_hOwner, rec, leaderTarget(block))) return 0;
    brAppendRecord(c.m_hDb, c.m_hOwner);
    return 1;
}

// The terminal mark at tip pointing away from `from` (size on paper), written as a composite
// curve; 1 also when the kind makes no mark.
int writeLeaderTerm(CCnvDXF& c, const _CZlEntAttr* attr, int kind, const tagDVT2D& tip, const tagDVT2D& from,
                    double size, const QString* block, int marksOnly) {
    if (kind == 0) return 1;
    CZlSubGrp sub;
    if (!sub.ckStackTermMark(0, kind, tip, from, size * leaderPaperScale(c.m_pEntGrp), 0)) return 1;
    return c._coCDxfCZlSubGrp2DXF(attr, &sub, leaderTarget(block), marksOnly, 1);
}

} // namespace

// ---- leader lines

int CCnvDXF::_coCDxfCZlLlin2DXF(CZlEnt* ent, const QString* block) {
    auto* line = dynamic_cast<CZlLlin*>(ent);
    if (!line || !m_pEntGrp) return 0;
    // Fewer than two points draw nothing.
    if (line->m_pts.size() < 2) return 1;
    const _CZlDxfOutPrmStrs& out = m_prms.m_out;
    const int B = out.m_nOutBlockSw, P = out.m_nOutPointerSw, D = out.m_nOutDataType;
    const bool loose = leaderLooseForm(B, P);
    const bool blockForm = !loose && (B == 1 || D < 2 || (B == 3 && P == 0));
    if (!loose && !blockForm)
        return writeLeaderRecord(*this, line, line->m_pts, 1, 3, QString(), {1.0, 0.0}, block);

    LeaderCopy<CZlLlin> copy;
    CZlLlin* src = line;
    QString name;
    const QString* target = block;
    if (blockForm) {
        copy = leaderCopyOf(line, m_pEntGrp);
        if (!copy) return 0;
        copy->ckMove(-line->m_pts[0].x, -line->m_pts[0].y);
        name = QStringLiteral("LLINE%1").arg(m_nLlineSeq++);
        if (!_coCDxfWriteBlockData(name, nullptr, copy.get(), 0)) return 0;
        src = copy.get();
        target = &name;
    }
    const std::vector<tagDVT2D>& p = src->m_pts;
    if (!writeLeaderTerm(*this, src, src->m_byTermKind, p[0], p[1], src->m_dTermSize, target, 0)) return 0;
    for (size_t i = 0; i + 1 < p.size(); ++i)
        if (!_coCDxf_CZlLine2DXF(src, &p[i], &p[i + 1], leaderTarget(target))) return 0;
    if (blockForm && !_coCDxfInsert2DXF(name, line->m_pts[0], 1.0, line, leaderTarget(block))) return 0;
    return 1;
}

// ---- leader texts

int CCnvDXF::_coCDxfCZlLtext2DXF(CZlEnt* ent, const QString* block) {
    const _CZlDxfOutPrmStrs& out = m_prms.m_out;
    const int B = out.m_nOutBlockSw, P = out.m_nOutPointerSw, D = out.m_nOutDataType;
    if (!kIsDxfPdfMode() && ((D >= 2 && B == 2) || (B == 3 && P == 2))) return _coCDxfCZlLtext2LEADER(ent, block);
    return _coCDxfCZlLtext2DXFEnt(ent, block);
}

int CCnvDXF::_coCDxfCZlLtext2LEADER(CZlEnt* ent, const QString* block) {
    auto* lt = dynamic_cast<CZlLtext*>(ent);
    if (!lt || !m_pEntGrp) return 0;
    CZlBase* base = m_pEntGrp->thisDbBase();
    const CZlEnv* env = base ? base->ckGetCZlEnv() : nullptr;
    const bool pdf = kIsDxfPdfMode() != 0;
    // The handle the text below will take.
    const QString handle = _coCDxfHandSeed();

    // The text at the start of its first line.
    const CZlLtext* boxOf = lt;
    LeaderCopy<CZlLtext> even;
    if (pdf && env && env->kGetEnvWinFontWd() && lt->m_font.m_dHeight != lt->m_font.m_dWidth) {
        even = leaderCopyOf(lt, m_pEntGrp);
        if (!even) return 0;
        even->m_font.m_dWidth = even->m_font.m_dHeight;
        even->ckCalReg2D(nullptr, m_pEntGrp);
        boxOf = even.get();
    }
    tagDVT2D at = boxOf->m_vtBox[0];
    if (!lt->m_font.ckIsStrokeFont(base)) {
        const tagDVT2D& a = boxOf->m_vtBox[0];
        const tagDVT2D& d = boxOf->m_vtBox[3];
        const double len = std::hypot(d.x - a.x, d.y - a.y);
        if (len > 0.0) {
            const double shift = muTxtGetLineCn(lt->m_str) * lt->m_font.m_dLinePitch / 2.0;
            at.x += (d.x - a.x) / len * shift;
            at.y += (d.y - a.y) / len * shift;
        }
    }
    CZlAText text(*lt, at, lt->m_font, lt->m_str);
    text.ckCalReg2D(nullptr, m_pEntGrp);
    if (!pdf || leaderPdfDrawn(lt, m_pEntGrp, false))
        if (!_coCDxfEntText2DXF(&text, leaderTarget(block), _CKMVar::sm_bUseOpenDirectIF, 0)) return 0;
    if (pdf && !leaderPdfDrawn(lt, m_pEntGrp, true)) return 1;

    const int D = m_prms.m_out.m_nOutDataType;
    const tagDVT2D horz{lt->m_font.m_vtDir.x, lt->m_font.m_vtDir.y};
    if (!writeLeaderRecord(*this, lt, {lt->m_vtTip, lt->m_vtKnee, lt->m_vtEnd}, pdf ? 0 : 1, 0,
                           D > 2 ? handle : QString(), horz, block))
        return 0;
    if (pdf && !writeLeaderTerm(*this, lt, lt->m_byTermKind, lt->m_vtTip, lt->m_vtKnee, lt->m_dTermSize, block, 1))
        return 0;
    return 1;
}

int CCnvDXF::_coCDxfCZlLtext2DXFEnt(CZlEnt* ent, const QString* block) {
    auto* lt = dynamic_cast<CZlLtext*>(ent);
    if (!lt || !m_pEntGrp) return 0;
    CZlBase* base = m_pEntGrp->thisDbBase();
    CZlEnv* env = base ? base->ckGetCZlEnv() : nullptr;
    const bool pdf = kIsDxfPdfMode() != 0;
    const _CZlDxfOutPrmStrs& out = m_prms.m_out;
    const bool blockForm = !leaderLooseForm(out.m_nOutBlockSw, out.m_nOutPointerSw);

    tagDVT2D corner = lt->m_vtBox[0];
    const tagDVT2D tip = lt->m_vtTip;
    LeaderWidthSwitch width(env);
    width.set(1);
    const bool wasOn = width.saved() != 0;

    LeaderCopy<CZlLtext> copy;
    CZlLtext* src = lt;
    if (blockForm) {
        copy = leaderCopyOf(lt, m_pEntGrp);
        if (!copy) return 0;
        _CZlFont& f = copy->m_font;
        bool replaced = false;
        if (pdf && m_nPdfStroke2Poly == 0 && base && f.ckIsStrokeFont(base)) {
            const int id = base->theZlFont().ckGetFontID(m_strPdfStrokeFace, 1, 1);
            f.m_iFont = id;
            f.m_byOldFont = BYTE(id);
            f.m_dWidth = f.m_dHeight;
            replaced = true;
        }
        if (base && (!f.ckIsStrokeFont(base) || replaced)) {
            const CZlFont& table = base->theZlFont();
            const int n = table.ckGetAllFontCn();
            const QString face = table.ckGetFontName(f.m_iFont >= 0 && f.m_iFont < n ? f.m_iFont : 0);
            const bool meiryo = face == u"メイリオ";
            if (meiryo) width.set(0);
            if (pdf && wasOn && f.m_dWidth != f.m_dHeight) {
                f.m_dWidth = f.m_dHeight;
                copy->ckCalReg2D(nullptr, m_pEntGrp);
            }
            if (!meiryo) f.m_dHeight *= 0.896;
            if (!f.ckIsStrokeFont(base)) f.m_dWidth = wasOn ? f.m_dWidth * 0.896 : f.m_dHeight;
            f.m_dCharPitch = 0.0;
            copy->ckCalReg2D(nullptr, m_pEntGrp);
            corner = copy->m_vtBox[0];
        }
        copy->ckMove(-tip.x, -tip.y);
        src = copy.get();
    }
    CZlSubGrp under;
    if (base && !src->m_str.isEmpty()) {
        _CZlFont f = src->m_font;
        src->_kStackTextUnderLines(base, src->m_vtKnee, src->m_vtKnee, &f, src->m_str, int(src->m_str.size()) + 1,
                                   &under, 0);
    }
    width.restore();

    // The block is opened whenever the block form is chosen, underlines or not.
    QString name;
    const QString* figTarget = block;
    if (blockForm) {
        name = QStringLiteral("LTEXT%1").arg(m_nLtextSeq++);
        if (!_coCDxfWriteBlockData(name, nullptr, lt, 0)) return 0;
        figTarget = &name;
    }
    if (under.ckGetCn() > 0 && !_coCDxfCZlSubGrp2DXF(lt, &under, leaderTarget(figTarget), 0, 0)) return 0;

    // The text itself stays outside the block, where the entity has it.
    _CZlFont font = lt->m_font;
    if (pdf && base && !font.ckIsStrokeFont(base) && width.saved() && font.m_dWidth != font.m_dHeight)
        font.m_dWidth = font.m_dHeight;
    CZlAText text(*lt, corner, font, lt->m_str);
    text.ckCalReg2D(nullptr, m_pEntGrp);
    if (!pdf || leaderPdfDrawn(lt, m_pEntGrp, false))
        if (!_coCDxfEntText2DXF(&text, leaderTarget(block), _CKMVar::sm_bUseOpenDirectIF, 0)) return 0;

    if (!_coCDxf_CZlLine2DXF(src, &src->m_vtTip, &src->m_vtKnee, leaderTarget(figTarget))) return 0;
    if (!writeLeaderTerm(*this, src, src->m_byTermKind, src->m_vtTip, src->m_vtKnee, src->m_dTermSize, figTarget, 1))
        return 0;
    if (blockForm && !_coCDxfInsert2DXF(name, tip, 1.0, lt, leaderTarget(block))) return 0;
    return 1;
}

// ---- balloons

int CCnvDXF::_coCDxfCZlBaln2DXF(CZlEnt* ent, const QString* block) {
    auto* baln = dynamic_cast<CZlBaln*>(ent);
    if (!baln || !m_pEntGrp) return 0;
    const _CZlDxfOutPrmStrs& out = m_prms.m_out;
    const int B = out.m_nOutBlockSw, D = out.m_nOutDataType;
    const bool blockForm = !leaderLooseForm(B, out.m_nOutPointerSw);
    const bool leaderForm = B == 2 && D >= 2;
    const bool pdf = kIsDxfPdfMode() != 0;
    const tagDVT2D tip = baln->m_vtTip;

    LeaderCopy<CZlBaln> copy;
    CZlBaln* src = baln;
    if (blockForm) {
        copy = leaderCopyOf(baln, m_pEntGrp);
        if (!copy) return 0;
        copy->ckMove(-tip.x, -tip.y);
        src = copy.get();
    }
    const int pieces = src->_ckGetMarkDrawSub(nullptr, 1.0);
    CZlSubGrp shape(USHORT(std::clamp(pieces, 0, CZlSubGrp::kMaxPieces)));
    src->_ckGetMarkDrawSub(&shape, leaderPaperScale(m_pEntGrp));

    // The pointer ends where the line from the tip to the centre first meets the outline.
    bool pointer = false;
    tagDVT2D end = src->m_vtCentre;
    const tagDVT2D seg[2] = {src->m_vtTip, src->m_vtCentre};
    for (int i = 0; i < shape.ckGetCn(); ++i) {
        CZlSubEnt* piece = shape.ckGetObj(i);
        if (!piece) continue;
        CKVt2Ds hits;
        if (piece->ckCalLnCrossVt(seg, hits, 1) < 1 || hits.GetSize() < 1) continue;
        const tagDVT2D& c = hits[0];
        const double toHit = std::hypot(c.x - seg[0].x, c.y - seg[0].y);
        const double toCentre = std::hypot(seg[1].x - seg[0].x, seg[1].y - seg[0].y);
        if (toHit < toCentre) end = c;
        pointer = true;
        break;
    }

    QString name;
    const QString* target = block;
    if (blockForm) {
        name = QStringLiteral("BALN%1").arg(m_anOutBlockSeq[5]++);
        if (!_coCDxfWriteBlockData(name, nullptr, baln, 0)) return 0;
        target = &name;
    }
    bool shapeWritten = false;
    if (!pdf || leaderPdfDrawn(baln, m_pEntGrp, true)) {
        if (!_coCDxfCZlSubGrp2DXF(src, &shape, leaderTarget(target), 0, 0)) return 0;
        shapeWritten = true;
    }
    if (!_coCDxfEntText2DXF(src, leaderTarget(target), 0, 0)) return 0;
    if (shapeWritten && pointer) {
        if (leaderForm) {
            if (!writeLeaderRecord(*this, src, {src->m_vtTip, end}, 1, 3, QString(), {1.0, 0.0}, target)) return 0;
        } else {
            if (!writeLeaderTerm(*this, src, src->m_byTermKind, src->m_vtTip, end, src->m_dTermSize, target, 0))
                return 0;
            if (!_coCDxf_CZlLine2DXF(src, &src->m_vtTip, &end, leaderTarget(target))) return 0;
        }
    }
    if (blockForm && !_coCDxfInsert2DXF(name, tip, 1.0, baln, leaderTarget(block))) return 0;
    return 1;
}

// ---- markers

int CCnvDXF::_coCDxfCZlMarker2DXF(CZlEnt* ent, const QString* block) {
    auto* mark = dynamic_cast<CZlMarker*>(ent);
    if (!mark || !m_pEntGrp) return 0;
    const _CZlDxfOutPrmStrs& out = m_prms.m_out;
    const bool blockForm = !leaderLooseForm(out.m_nOutBlockSw, out.m_nOutPointerSw);
    QString name;
    const QString* target = block;
    if (blockForm) {
        name = QStringLiteral("MAKR%1").arg(m_anOutBlockSeq[6]++);
        if (!_coCDxfWriteBlockData(name, &mark->m_vtPos, mark, 0)) return 0;
        target = &name;
    }
    if (!kIsDxfPdfMode() || leaderPdfDrawn(mark, m_pEntGrp, true)) {
        const int pieces = mark->_ckGetMarkDrawSub(nullptr, 1.0);
        CZlSubGrp shape(USHORT(std::clamp(pieces, 0, CZlSubGrp::kMaxPieces)));
        mark->_ckGetMarkDrawSub(&shape, leaderPaperScale(m_pEntGrp));
        if (!_coCDxfCZlSubGrp2DXF(mark, &shape, leaderTarget(target), 0, 0)) return 0;
    }
    if (!_coCDxfEntText2DXF(mark, leaderTarget(target), 0, 0)) return 0;
    if (blockForm && !_coCDxfInsert2DXF(name, mark->m_vtPos, 1.0, mark, leaderTarget(block))) return 0;
    return 1;
}
