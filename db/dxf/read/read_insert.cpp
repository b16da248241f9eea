// Reading block references (INSERT) into block entities placed once per array cell, and the
// text that stands for an external reference inside its block.
#include "db/dxf/read/cnv_dxf.h"
#include "db/dxf/read/read_util.h"

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/int_array.h"
#include "db/dxf/bridge/br_read.h"
#include "db/dxf/records/dxf_records.h"
#include "db/special/block.h"
#include "db/text/atext.h"
#include "platform/msgbox.h"

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace {

// Deletes a block entity that has not been added.
struct BlockDelInsert {
    // A null pointer is let through, so a copy that was released or never made costs nothing.
    void operator()(CZlBlock* b) const {
        if (b) b->ckDel();
    }
};
using BlockPtrInsert = std::unique_ptr<CZlBlock, BlockDelInsert>;

bool finiteInsert(const CDXFInsertMember_t& r) {
    // These values go into every cell's position, turn and size, so one NaN or infinity here would
    // spread to the whole array.
    return std::isfinite(r.m_posInsert.x) && std::isfinite(r.m_posInsert.y) && std::isfinite(r.m_dScaleX) &&
           std::isfinite(r.m_dScaleY) && std::isfinite(r.m_dRotation) && std::isfinite(r.m_dColSpacing) &&
           std::isfinite(r.m_dRowSpacing);
}

} // namespace

// Entities of the group, those inside blocks included.
int64_t dxfEntityCountDeep(CZlEntGrp& g) {
    int64_t n = 0;
    for (int k = 0; k < g.ckGetEntCn(); ++k) {
        // A block counts as one itself and then adds its contents: a group with one line and a
        // block of two lines gives 4.
        ++n;
        if (CZlBlock* b = CZlBlock::s_ckAsBlock(g.ckGetEntAt(k)))
            if (CZlEntGrp* inner = b->thisGrp()) n += dxfEntityCountDeep(*inner);
    }
    return n;
}

bool dxfBlockOnWalk(const CCnvDXF& c, const QString& key) {
    // The comparison is exact, so the key has to be in upper case already, as _coCDxfReadInsert
    // makes it before it asks here and before it hands it to DxfBlockWalkEntry.
    for (const QString& walked : c.m_aInsertWalk)
        if (walked == key) return true;
    return false;
}

// Reads the block's contents once into a template, then duplicates, moves and turns that template
// for each array cell. Returns 0 only when the record cannot be read; a reference that is skipped
// or refused still returns 1.
int CCnvDXF::_coCDxfReadInsert(int index, const QString* block) {
    CDXFInsertMember_t rec;
    if (!brReadDxfInsert(index, rec, block)) return 0;
    if (rec.m_strBlock.isEmpty() || brSelectBlockList(&rec.m_strBlock) < 1) return 1;
    if (!_coChkDxfConvertOnPaperView(rec.m_nSpace, block) || rec.m_bInvisible) return 1;
    if (!finiteInsert(rec)) return 1;
    const double sx = rec.m_dScaleX, sy = rec.m_dScaleY;
    // No stretch ratio exists for a scale of 0: the reference adds nothing.
    if (sx == 0.0 || sy == 0.0) return 1;
    const int columns = rec.m_nColumns, rows = rec.m_nRows;
    if (columns < 1 || rows < 1) return 1;

    // A reference back into a block being read would walk for ever; nesting and the copies
    // that arrays make along it are bounded.
    const QString key = rec.m_strBlock.toUpper();
    if (dxfBlockOnWalk(*this, key)) return 1;
    // The product is taken in double because two int counts can overflow: 100000 columns by 100000
    // rows make 1e10 cells.
    const double cells = double(columns) * double(rows);
    // Arrays nested in arrays multiply: with m_dInsertChain at 25, a 10 by 10 array gives a chain
    // of 2500.
    const double chain = m_dInsertChain * cells;
    const auto refuse = [&] {
        // The message appears once, however many references are refused after the first; the flag
        // is set before the box opens.
        if (!m_bInsertRefused) {
            m_bInsertRefused = 1;
            plat::messageBox(QStringLiteral("ブロック参照の入れ子が深すぎるか、配列の複写が多すぎるため、"
                                            "一部のブロック参照を読み込みませんでした。（ブロック「%1」）")
                                 .arg(brDecodeDxfText(rec.m_strBlock)),
                             MB_OK | MB_ICONINFORMATION);
        }
        return 1;
    };
    // This test comes before the block is read, while refusing is still cheap. The exact number of
    // entities is known only afterwards and is tested again below.
    if (int(m_aInsertWalk.size()) >= kDxfMaxInsertDepth || chain > kDxfMaxInsertCopies ||
        m_dInsertTotal + chain > kDxfMaxInsertCopies)
        return refuse();

    // The template is never added to a group itself; its pointer deletes it on each way out of
    // this method.
    BlockPtrInsert tmpl(static_cast<CZlBlock*>(dxfNewEntity(*this, 99, rec)));
    CZlEntGrp* members = tmpl->thisGrp();
    if (!members) return 1;

    // The enclosing placement (to place the cells) and the reference's stretch.
    const double encSx = m_dScaleX, encSy = m_dScaleY, encOx = m_dOffsetX, encOy = m_dOffsetY;
    // The uniform part of the scale, applied to the finished copies by ckScale. What is left of
    // the scale is the stretch, which the contents take while they are read.
    double u;
    int walked;
    {
        // The scope ends before the cells are placed, so the stretch and the walk entry cover the
        // reading of the contents and nothing else.
        DxfSavedPlacement saved(*this);
        m_nInsLineType = _coGetDxfInLineType(rec.m_strLineType);
        m_nInsColor = rec.m_nColor;
        m_nInsLineWeight = rec.m_nLineWeight;
        // The smaller scale becomes the uniform part, so neither stretch factor is below 1. With
        // sx = 6 and sy = -2 the stretch is 3 by 1 and u is 2; the sign is left to the mirroring
        // below.
        if (std::fabs(sy) < std::fabs(sx)) {
            m_dScaleX = std::fabs(sx / sy);
            m_dScaleY = 1.0;
            u = std::fabs(sy);
        } else {
            m_dScaleX = 1.0;
            m_dScaleY = std::fabs(sy / sx);
            u = std::fabs(sx);
        }
        DxfBlockWalkEntry entry(*this, key, chain);
        walked = _coCDxfReadEntity(&rec.m_strBlock, members);
    }
    // An empty block would give copies that show nothing, so it ends here.
    if (walked != 1 || members->ckGetEntCn() < 1) return 1;
    // Every cell copies the contents with their nested blocks.
    const double made = cells * double(dxfEntityCountDeep(*members));
    if (m_dInsertTotal + made > kDxfMaxInsertCopies) return refuse();
    m_dInsertTotal += made;

    tmpl->coSetBlkSymb(1);
    tmpl->coSetBlkModeI(_CTvSymb::s_ckSymbModeToIndex(1));
    tmpl->coSetBlkFrom(_CTvBlock::IndexFromOf(27));
    const QString name = brDecodeDxfText(rec.m_strBlock);
    const double angle = rec.m_dRotation * std::numbers::pi / 180.0;
    const double sinA = std::sin(angle), cosA = std::cos(angle);

    // Column-major: every row of a column before the next column.
    for (int j = 0; j < columns; ++j) {
        for (int r = 0; r < rows; ++r) {
            const tagDVT2D cell{rec.m_posInsert.x + j * rec.m_dColSpacing, rec.m_posInsert.y + r * rec.m_dRowSpacing};
            // The cell is placed as the enclosing block places its points, scale first and then
            // offset: (10, 5) with a scale of 2 and an offset of (100, 0) gives (120, 10).
            const tagDVT2D q{cell.x * encSx + encOx, cell.y * encSy + encOy};
            BlockPtrInsert copy(static_cast<CZlBlock*>(tmpl->ckDup(m_pEntGrp)));
            if (!copy) continue;
            // The order matters: the copy is first moved to q, and the steps after it use q as
            // their centre. Mirroring comes before the rotation because the signs of the scales
            // belong to the block's own axes.
            copy->ckMove(q.x, q.y);
            if (sx < 0.0) copy->ckMirror(&q, -1.0, 0.0, m_pEntGrp);
            if (sy < 0.0) copy->ckMirror(&q, 0.0, -1.0, m_pEntGrp);
            copy->ckRotate(&q, sinA, cosA, m_pEntGrp);
            copy->ckScale(&q, u, m_pEntGrp);
            copy->m_strName = name;
            copy->m_vtIns = q;
            if (CZlEntGrp* g = copy->thisGrp()) {
                CKIntAr all, scaled;
                for (int k = 0; k < g->ckGetEntCn(); ++k) all.kInc(k);
                if (g->coGetSelEntIA_AnnScale(scaled, 1, &all) > 0)
                    g->coAnnScale(scaled.ckGetCn(), scaled.ckGetData(), u, 1);
            }
            // The extent is computed last, since each step above changes the figure.
            copy->ckCalReg2D(nullptr, m_pEntGrp);
            // With this setting at 1 the copy is taken apart and its parts are added in its place.
            // The block is deleted whether or not it gave parts.
            if (m_prms.m_in.m_nInComplexLtCnv == 1) {
                std::vector<CZlEnt*> parts;
                const int sep = m_pEntGrp->_ckSepBlock(copy.get(), parts, 1);
                copy.reset();
                if (sep && !parts.empty()) m_pEntGrp->ckCmdInc(parts, 0, 0, 1, 1);
            } else {
                // The group takes over the copy, so the pointer has to let go of it.
                m_pEntGrp->ckInc(copy.release(), 0, 0, nullptr);
            }
        }
    }
    return 1;
}

int CCnvDXF::_coCDxfXRef2Text(const CDXFBlockMember_t& rec, const QString*) {
    // In DXF block flags, 4 marks an external reference and 8 an overlaid one; other blocks get no
    // text.
    if (!(rec.m_nFlags & (4 | 8))) return 1;
    CDXFAttr_t attr;
    attr.m_nSpace = 0;
    attr.m_nColor = rec.m_nColor;
    attr.m_strLayer = rec.m_strLayer;
    attr.m_strLineType = rec.m_strLineType;
    attr.m_nLineWeight = 0;
    attr.m_bInvisible = 0;
    auto* text = static_cast<CZlAText*>(dxfNewEntity(*this, 10, attr));
    text->m_font.m_byPlace = 1;
    text->m_str = QStringLiteral("XRef ") + brDecodeDxfText(rec.m_strXref);
    // The text stands at the block's base point, converted like the other coordinates.
    _coSetDxfConvertVector(&text->m_vtRef, &rec.m_posBase, 1);
    dxfAddEntity(*this, text);
    return 1;
}
