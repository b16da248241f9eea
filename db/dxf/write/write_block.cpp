// Writing blocks, symbols and references: a BLOCK definition of the members with an INSERT
// that places it, or the members written exploded into the receiving block.
#include "db/dxf/read/cnv_dxf.h"

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/env.h"
#include "db/dxf/bridge/br_write.h"
#include "db/dxf/records/dxf_records.h"
#include "db/geom/mvar.h"
#include "db/geom/sub_grp.h"
#include "db/geom/sub_pieces.h"
#include "db/special/block.h"
#include "db/special/ref_ent.h"
#include "db/special/symb.h"
#include "db/text/atext.h"

#include "platform/paths.h"

#include <cmath>
#include <memory>
#include <numbers>

namespace {

// These four are slots of m_anOutBlockSeq, so each kind of block name has a running number of its
// own.
constexpr int kBlkSymbolsOpened = 8;
constexpr int kRsymSeq = 10;
constexpr int kRpicSeq = 11;
constexpr int kBlockSeq = 13;
// Both bits of this mask must be set to match, while one bit of kBlkScaled is enough.
constexpr uint32_t kBlkWipeout = 0x3000;
constexpr uint32_t kBlkScaled = 0x10000 | 0x100000;

// Puts back what a member write changes, on every path: the converter's group, the current
// block name, the save-selection switch, the block scale, the nesting depth and the paper scale.
struct MemberWriteScope {
    CCnvDXF& cnv;
    CZlEntGrp* group;
    QString blockName;
    double scale2;
    CZlBase* base;
    int32_t selOnly;
    CZlEnv* env;
    double paperScale;
    // This flag and depth are set next to the change they stand for, so an early return undoes
    // only what was done.
    bool paperChanged = false;
    bool depth = false;
    // Saves the values as they are now, so the scope must be built before the first of them is
    // changed.
    MemberWriteScope(CCnvDXF& c, CZlBase* b, CZlEnv* e, double ps)
        : cnv(c), group(c.m_pEntGrp), blockName(c.m_strBlockName), scale2(c.m_dScale2), base(b),
          selOnly(b ? b->m_bSelOnly : 0), env(e), paperScale(ps) {}
    ~MemberWriteScope() {
        if (depth) --cnv.m_nBlockDepth;
        cnv.m_pEntGrp = group;
        cnv.m_strBlockName = blockName;
        cnv.m_dScale2 = scale2;
        if (base) base->m_bSelOnly = selOnly;
        if (paperChanged && env) env->ckSetPScaleEx(paperScale);
    }
};

// The points of a wipeout outline piece, in drawing order.
void wipeoutPiecePoints(CZlSubEnt* piece, std::vector<tagDVT2D>& out) {
    const double step = 10.0 * std::numbers::pi / 180.0;
    // Steps are at most 10 degrees and both ends are included: a span of 95 degrees gives 11
    // points, 9.5 degrees apart. The minimum of 2 keeps the divisor n - 1 above zero. Points are
    // found on the ellipse's own axes and then turned by theta.
    auto arc = [&](const tagDVT2D& c, double a, double b, double a0, double span, double theta) {
        const int n = std::max(2, int(std::ceil(std::fabs(span) / step)) + 1);
        for (int i = 0; i < n; ++i) {
            const double t = a0 + span * i / (n - 1);
            const double x = a * std::cos(t), y = b * std::sin(t);
            out.push_back(tagDVT2D{c.x + x * std::cos(theta) - y * std::sin(theta),
                                   c.y + x * std::sin(theta) + y * std::cos(theta)});
        }
    };
    switch (piece->ckType()) {
    case 257: {
        auto* l = static_cast<CZlSubLine*>(piece);
        out.push_back(l->vs());
        out.push_back(l->ve());
        break;
    }
    case 259: {
        auto* c = static_cast<CZlSubCirc*>(piece);
        arc(c->vc, c->r, c->r, 0.0, 2 * std::numbers::pi, 0.0);
        break;
    }
    case 260: {
        auto* a = static_cast<CZlSubArc*>(piece);
        double a0 = std::atan2(a->vs().y - a->vc().y, a->vs().x - a->vc().x);
        double a1 = std::atan2(a->ve().y - a->vc().y, a->ve().x - a->vc().x);
        // The plain difference of two atan2 angles can run the wrong way round: from 170 to -170
        // degrees it is -340, which becomes 20 when dir is set. Equal ends count as a full turn in
        // either direction.
        double span = a1 - a0;
        if (a->dir) {
            if (span <= 0) span += 2 * std::numbers::pi;
        } else if (span >= 0) {
            span -= 2 * std::numbers::pi;
        }
        arc(a->vc(), a->r, a->r, a0, span, 0.0);
        break;
    }
    case 261: {
        auto* o = static_cast<CZlSubOval*>(piece);
        arc(o->vc, o->a, o->b, 0.0, 2 * std::numbers::pi, o->angle);
        break;
    }
    default:
        break;
    }
}

} // namespace

int CCnvDXF::_coCDxfIsSymbExploded() const {
    // Switch value 0 explodes by itself, value 3 only together with a symbol switch of 1, and
    // other values keep blocks.
    const int sw = m_prms.m_out.m_nOutBlockSw;
    return sw == 0 || (sw == 3 && m_prms.m_out.m_nOutSymbolSw == 1) ? 1 : 0;
}

// Writes the wipeout, the block header, the members and the INSERT in that order, the members
// through a nested _coCDxfEntGrp2DXF. When exploded, header and INSERT fall away and the members
// go out under the block name already set. Gives 0 for an entity that is no CZlBlock or when no
// group is set.
int CCnvDXF::_coCDxfCZlBlock2DXF(CZlEnt* ent, const QString* block) {
    auto* blk = dynamic_cast<CZlBlock*>(ent);
    if (!blk || !m_pEntGrp) return 0;
    CZlBase* base = m_pEntGrp->thisDbBase();
    CZlEnv* env = base ? base->ckGetCZlEnv() : nullptr;
    const bool exploded = _coCDxfIsSymbExploded() != 0;
    const tagDVT2D ins = blk->m_vtIns;

    // A wipeout block is preceded by its WIPEOUT.
    if ((blk->m_dwMode & kBlkWipeout) == kBlkWipeout && !kIsDxfPdfMode() &&
        m_prms.m_out.m_nOutHiddenPictSw == 0) {
        CKDReg2D reg{0.0, 0.0, 0.0, 0.0};
        blk->ckGetReg2D(&reg);
        const double w = reg.vmax.x - reg.vmin.x, h = reg.vmax.y - reg.vmin.y;
        const double cx = (reg.vmin.x + reg.vmax.x) / 2, cy = (reg.vmin.y + reg.vmax.y) / 2;
        CDXFWipeoutMember_t rec;
        _coCDxf_CZlEntAttr2Dxf(blk, &rec, 1);
        rec.m_nBrightness = rec.m_nContrast = rec.m_nFade = 50;
        rec.m_nDisplay = 3;
        rec.m_nClipping = 1;
        // The frame starts at the lower left corner of the block's region, and U and V span its
        // full width and height.
        rec.m_posInsert = Pos3D_t{reg.vmin.x, reg.vmin.y, 0.0};
        rec.m_posU = Pos3D_t{w, 0.0, 0.0};
        rec.m_posV = Pos3D_t{0.0, h, 0.0};
        std::vector<tagDVT2D> pts;
        CZlSubGrp& outline = blk->m_border.theSubGrp();
        for (int i = 0; i < outline.ckGetCn(); ++i)
            if (CZlSubEnt* piece = outline.ckGetObj(i)) wipeoutPiecePoints(piece, pts);
        if (!pts.empty() && w > 0.0 && h > 0.0) {
            // Clip points are measured from the centre in units of the frame, with y turned over:
            // in a region of 0 to 10 by 0 to 4 the point (10, 4) becomes (0.5, -0.5).
            for (const tagDVT2D& p : pts)
                rec.m_aClip.push_back(Pos2D_t{(p.x - cx) / w, (cy - p.y) / h});
        } else {
            // Two opposite corners cover the whole frame. This also serves a region without width
            // or height, which could not be a divisor above.
            rec.m_aClip = {Pos2D_t{-0.5, -0.5}, Pos2D_t{0.5, 0.5}};
        }
        rec.m_nClipVertices = int(rec.m_aClip.size());
        if (!brWriteDxfWipeoutData(m_hDb, m_hOwner, rec, block)) return 0;
        brAppendRecord(m_hDb, m_hOwner);
    }

    QString name;
    if (!exploded) {
        name = QStringLiteral("BLK%1").arg(m_anOutBlockSeq[kBlockSeq]++);
        if (!_coCDxfWriteBlockData(name, &ins, blk, 0)) return 0;
    }
    double ps = 1.0;
    if (env) env->ckGetPScale(&ps, nullptr);
    const bool scaled = (blk->m_dwMode & kBlkScaled) != 0;
    const double s = blk->m_dZScale;
    int ok = 0;
    {
        MemberWriteScope scope(*this, base, env, ps);
        std::unique_ptr<CZlEnt, void (*)(CZlEnt*)> dup(nullptr, [](CZlEnt* e) { e->ckDel(); });
        // A scale of 0 cannot be divided by, so such a block is written as it stands, with 1.0 for
        // the INSERT.
        if (scaled && s != 0.0) {
            m_dScale2 = 1.0;
            dup.reset(static_cast<CZlEnt*>(blk->ckDup(m_pEntGrp)));
            auto* copy = dynamic_cast<CZlBlock*>(dup.get());
            if (!copy) return 0;
            if (!exploded) {
                if (env) {
                    env->ckSetPScaleEx(ps / s);
                    scope.paperChanged = true;
                }
                // The definition holds the members at 1/s and the INSERT gets s: with s 50 a line
                // of 100 is stored as 2 and shown as 100 again. The paper scale is divided by s as
                // well. Working on a copy leaves the drawing's own block at its size.
                copy->ckScale(&ins, 1.0 / s, m_pEntGrp);
            }
            m_pEntGrp = copy->thisGrp();
        } else {
            m_pEntGrp = blk->thisGrp();
        }
        if (!exploded) m_strBlockName = name;
        if (base) base->m_bSelOnly = 0;
        ++m_nBlockDepth;
        scope.depth = true;
        // A block without a member group counts as written and leaves an empty definition.
        ok = m_pEntGrp ? _coCDxfEntGrp2DXF() : 1;
    }
    if (!ok) return 0;
    if (exploded) return 1;
    // The scope has ended, so the INSERT is written with the outer group, block name and scales
    // back in place.
    return _coCDxfInsert2DXF(name, ins, scaled && s != 0.0 ? s : 1.0, blk, block);
}

// Writes no members itself: it opens the block and makes its name the current one for what is
// written next. Exploded symbols need no block, so nothing is opened and the result is still 1.
int CCnvDXF::_coCDxfCZlSymb2DXF(CZlEnt* ent, const QString*) {
    auto* symb = dynamic_cast<CZlSymb*>(ent);
    if (!symb) return 0;
    if (_coCDxfIsSymbExploded()) return 1;
    m_dSymbX = symb->m_vtIns.x;
    m_dSymbY = symb->m_vtIns.y;
    const QString name = QStringLiteral("S%1").arg(m_anOutBlockSeq[kBlkSymbolsOpened]);
    if (!_coCDxfWriteBlockData(name, &symb->m_vtIns, symb, 0)) return 0;
    // Opened only once its header stands: the entity loop closes what it sees opened.
    ++m_anOutBlockSeq[kBlkSymbolsOpened];
    // The name of the receiving block has to be kept before the next line replaces it.
    m_strBlockName2 = m_strBlockName;
    m_strBlockName = name;
    m_nSymbLayer = symb->m_wLayer;
    return 1;
}

// Type 29 kept as a block is just a header with the path of the other drawing and an INSERT. In
// the other cases the referenced content is copied into a temporary block and its members are
// written, either into a new block or exploded into the receiving one.
int CCnvDXF::_coCDxfCZlRefEnt2DXF(CZlEnt* ent, const QString* block) {
    auto* ref = dynamic_cast<CZlRefEnt*>(ent);
    if (!ref || !m_pEntGrp) return 0;
    const int type = ent->ckType();
    CZlBase* base = m_pEntGrp->thisDbBase();
    m_dSymbX = ref->m_vtIns.x;
    m_dSymbY = ref->m_vtIns.y;
    bool exploded = _coCDxfIsSymbExploded() != 0;
    QString name, path;
    if (type == 29) {
        if (m_prms.m_out.m_nOutDataType == 0) return 1;
        name = QStringLiteral("RPIC%1").arg(m_anOutBlockSeq[kRpicSeq]++);
        // This switch explodes type 29 whatever the block output settings say.
        if (_CKMVar::sm_bUseOpenDirectIF) exploded = true;
        path = ref->theZlPathRef();
    } else {
        // A reference whose path is not found is skipped with 1, the success value, and uses up no
        // number.
        if (ref->coGetPathRef(base, path) < 1 || path.isEmpty()) return 1;
        name = QStringLiteral("RSYM%1").arg(m_anOutBlockSeq[kRsymSeq]++);
    }
    // The path without its extension: the stored Windows path through the one normaliser.
    const QString local = plat::fromWindowsPath(path);
    const int slash = int(local.lastIndexOf(QLatin1Char('/')));
    // A dot counts only behind the last slash: /a.b/part stays whole, while /a/part.x loses its
    // ending. With neither slash nor dot both positions are -1 and the path is kept.
    const int dot = int(local.lastIndexOf(QLatin1Char('.')));
    const QString bare = dot > slash ? local.left(dot) : local;
    if (!exploded) {
        CDXFBlockMember_t rec;
        const bool markup = (ref->m_wFlag & _CZlEntAttr::MARKUP) != 0;
        rec.m_nColor = _coCDxfGetDxfColor(ref->m_mcColor1, ref->m_byPen1, ref->m_wLayer, markup ? 1 : 0);
        rec.m_strLayer = markup ? QStringLiteral("MARKUP") : _coCDxfGetDxfLayer(ref->m_wLayer);
        rec.m_strLineType = QStringLiteral("BYBLOCK");
        rec.m_strName = name;
        rec.m_posBase = Pos3D_t{0.0, 0.0, 0.0};
        if (type == 29) {
            rec.m_nFlags = 36;
            rec.m_strXref = bare;
        }
        if (!brWriteDxfBlockData(m_hDb, m_hOwner, rec)) return 0;
        brAppendRecord(m_hDb, m_hOwner);
    }
    if (!(type == 29 && !exploded)) {
        if (type == 29) {
            CZlAText text;
            text.ckLoadDef(base, -1);
            // Assigns only the shared attribute part. It follows ckLoadDef so that the attributes
            // of the reference win over the loaded defaults.
            static_cast<_CZlEntAttr&>(text) = *ref;
            text.m_vtRef = ref->m_vtIns;
            text.m_str = QStringLiteral("Xref \"") + bare + QLatin1Char('"');
            text.ckCalReg2D(nullptr, m_pEntGrp);
            if (!_coCDxfCZlAText2DXF(&text, block, 0)) return 0;
        }
        // The referenced content copied into a temporary block of the group. A symbol's content
        // is moved so that the reference point becomes the block's origin; exploded, it stays
        // where the drawing shows it.
        std::unique_ptr<CZlBlock, CKObjZilDel> tmp(new CZlBlock(m_pEntGrp));
        tmp->ckLoadDef(base, -1);
        if (!ref->_ckCopy2Block(tmp.get(), 0)) return 0;
        tmp->m_strName = name;
        tmp->coSetBlkDimMode(0);
        CZlEntGrp* members = tmp->thisGrp();
        if (!members) return 0;
        // With the reference point at (100, 50) a member point (103, 50) moves to (3, 0). This
        // fits the header's base of (0, 0), and the INSERT at m_vtIns brings the content back to
        // its place.
        if (type == 28 && !exploded) members->ckMove(-tmp->m_vtIns.x, -tmp->m_vtIns.y);
        tmp->ckCalReg2D(nullptr, m_pEntGrp);
        int ok = 0;
        {
            // The scope closes before tmp is freed, so m_pEntGrp is not left on the group of a
            // deleted block. The paper scale is not changed here, so no environment is passed.
            MemberWriteScope scope(*this, base, nullptr, 0.0);
            if (!exploded) m_strBlockName = name;
            m_pEntGrp = members;
            if (base) base->m_bSelOnly = 0;
            ok = _coCDxfEntGrp2DXF();
        }
        if (!ok) return 0;
        if (exploded) return 1;
    }
    return _coCDxfInsert2DXF(name, ref->m_vtIns, 1.0, ref, block);
}
