// Reading DIMENSION records: the dimension style and its overrides, the choice between a
// rebuilt dimension and the dimension's own block, the block form, and the colours, pens and
// terminal types every rebuild shares.
#include "db/dxf/read/cnv_dxf.h"
#include "db/dxf/read/read_util.h"

#include "db/core/ent_attr.h"
#include "db/core/ent_grp.h"
#include "db/dxf/bridge/br_read.h"
#include "db/dxf/records/dxf_records.h"
#include "db/special/block.h"

#include <cmath>
#include <cstdlib>
#include <memory>

namespace {

// The kind's switch value that leaves the dimension as its block.
struct DimKindSwitch {
    // Points into the live input parameters, so that holding the switch changes the very value the
    // rebuild routine tests.
    int* value;
    int symb;
};

// Puts a conversion switch back when the rebuild ends.
class HeldSwitch {
public:
    // The old value is saved before the zero goes in. The rebuild routines return 0 unless their
    // switch is 0, so holding it at 0 is what makes them run. Without hold the switch keeps its
    // value and the destructor writes the same value back.
    HeldSwitch(int* sw, bool hold) : m_sw(sw), m_saved(*sw) {
        if (hold) *sw = 0;
    }
    ~HeldSwitch() { *m_sw = m_saved; }
    HeldSwitch(const HeldSwitch&) = delete;
    HeldSwitch& operator=(const HeldSwitch&) = delete;

private:
    int* m_sw;
    int m_saved;
};

// Terminal type of a parameter value (ARRW, DOT, SLSH, NOT as read).
unsigned char trmTypeOfParam(int value) {
    // The codes follow the list order used in _coGetDxfInTrmType: parameter 1 gives 3, parameter 2
    // gives 2, and a value outside 0 to 3 falls back to 1.
    static const unsigned char kCodes[4] = {1, 3, 2, 0};
    return value >= 0 && value < 4 ? kCodes[value] : 1;
}

// The palette index of a DXF colour number (its magnitude).
int paletteOfDxfColor(int color) {
    // The inner magnitude lets a negative colour number pick the same entry as its positive one;
    // the outer one drops the sign of the looked-up index.
    return std::abs(kDxfColorToIndex(std::abs(color)));
}

} // namespace

// Returns 1 with the table's style or with one made from the header, 0 when neither can be read.
// The record goes to the table read alone, so the header fallback fills the style and leaves the
// record's own values as they are.
int CCnvDXF::_coCDxfReadTabDimStyle(const QString& name, CDXFTabDimStyleMember_t& style, CDXFDimensionMember_t* dim) {
    if (brReadDxfTableDimStyle(name, style, dim)) return 1;
    CDXFHeaderMember_t h;
    if (!brReadDxfHeader(h)) return 0;
    style.m_strName = name;
    style.m_dDIMASZ = h.m_dDIMASZ;
    style.m_dDIMEXE = h.m_dDIMEXE;
    style.m_dDIMEXO = h.m_dDIMEXO;
    style.m_dDIMDLE = h.m_dDIMDLE;
    style.m_nDIMDEC = h.m_nDIMDEC;
    style.m_nDIMZIN = 0;
    style.m_nDIMLUNIT = 2;
    style.m_dDIMLFAC = 1.0;
    style.m_strDIMBLK = style.m_strDIMBLK1 = style.m_strDIMBLK2 = style.m_strDIMLDRBLK = QStringLiteral("_OPEN30");
    style.m_nDIMSE1 = style.m_nDIMSE2 = style.m_nDIMSAH = 0;
    return 1;
}

unsigned char CCnvDXF::_coGetDxfInTrmType(const QString& name) {
    const _CZlDxfInPrmStrs& in = m_prms.m_in;
    if (in.m_nInDimStyleSw == 2) {
        // The position in this array is the result, so the order must stay: a name found in the
        // third list gives 2. Entries are compared exactly, case and blanks included, and the
        // first list that holds the name wins.
        const QString* lists[4] = {&in.m_strInTmNotNames, &in.m_strInTmArrowNames, &in.m_strInTmSlashNames,
                                   &in.m_strInTmDotNames};
        for (int k = 0; k < 4; ++k)
            for (const QString& entry : lists[k]->split(QLatin1Char(',')))
                if (entry == name) return (unsigned char)k;
        return trmTypeOfParam(in.m_nInTmComplexEnt);
    }
    if (name.isEmpty()) return 1;
    for (const auto& mark : m_aTermMark)
        if (mark && mark->m_strName.compare(name, Qt::CaseInsensitive) == 0) return mark->m_nKind;
    // R12 styles name the standard arrows without the leading underscore ("OBLIQUE", "DOT").
    if (!name.startsWith(u'_')) {
        // Tried after the plain name has failed, so a mark stored without the underscore has
        // precedence. "oblique" is looked up as "_oblique", again without regard to case.
        const QString standard = QLatin1Char('_') + name;
        for (const auto& mark : m_aTermMark)
            if (mark && mark->m_strName.compare(standard, Qt::CaseInsensitive) == 0) return mark->m_nKind;
    }
    return 1;
}

int CCnvDXF::_coSetDxfDimnEntiAttribute(_CZlEntAttr& attr, const CDXFDimensionMember_t& rec) {
    // Taken before the dimension-line colour is applied, so a record without a text colour keeps
    // the entity's own colour for its text.
    attr.m_mcColor2 = attr.m_mcColor1;
    _CZlEntAttr layerAttr;
    const TagDxfLayInf* layer = nullptr;
    const int layerWeight = _coGetDxfColLineLayer(layerAttr, rec.m_strLayer, &layer);
    const int layerIndex = layer ? layer->m_nColor : 1;

    // Zero leaves the colour the entity already has, and 256 takes the layer's, which is 1 here if
    // the layer is not found.
    if (rec.m_pColorDim && *rec.m_pColorDim != 0) {
        const int v = *rec.m_pColorDim;
        attr.m_mcColor1.setIndex(v == 256 ? layerIndex : paletteOfDxfColor(v));
    }
    const int dimWeight = (!rec.m_pLineWeight || *rec.m_pLineWeight == -2) ? layerWeight : *rec.m_pLineWeight;
    const int entWeight = rec.m_nLineWeight == -2 ? layerWeight : rec.m_nLineWeight;
    if (rec.m_pColorText) {
        const int v = *rec.m_pColorText;
        int index;
        // Text colour 0 takes the colour handed down by the insert, with 7 standing in when that
        // is 0 itself.
        if (v == 0) index = paletteOfDxfColor(m_nInsColor == 0 ? 7 : m_nInsColor);
        else if (v == 256) index = layerIndex;
        else index = paletteOfDxfColor(v);
        attr.m_mcColor2.setIndex(index);
    }

    const _CZlDxfInPrmStrs& in = m_prms.m_in;
    const auto colorPen = [&](const MCOLOR& c) {
        const int number = kDxfIndexToColor(c.Index(0));
        return in.m_byInColorPen[number >= 0 && number <= 255 ? number : 7];
    };
    if (in.m_nInPenMode == 1) {
        attr.m_byPen1 = colorPen(attr.m_mcColor1);
        attr.m_byPen2 = colorPen(attr.m_mcColor2);
    } else if (in.m_nInPenMode == 2) {
        const BYTE def = BYTE(in.m_nInLnwToPenDefault + 1);
        attr.m_byPen1 = attr.m_byPen2 = def;
        // Both pens keep the default unless the dimension-line weight is zero or more; a slot of
        // 24 or higher keeps the default too.
        if (dimWeight >= 0) {
            const int dimSlot = dxfLineWeightSlot(dimWeight), entSlot = dxfLineWeightSlot(entWeight);
            if (dimSlot < 24) attr.m_byPen1 = in.m_byInLnwPen[dimSlot];
            if (entSlot < 24) attr.m_byPen2 = in.m_byInLnwPen[entSlot];
        }
    } else {
        attr.m_byPen1 = dxfPenOfPacked(attr.m_mcColor1.iniOut());
        attr.m_byPen2 = dxfPenOfPacked(attr.m_mcColor2.iniOut());
    }
    return 1;
}

// Returns 0 if the record cannot be read. A record skipped as invisible or as lying in an unwanted
// space counts as done and gives 1, and so does a failed rebuild, because the block form then
// takes its place.
int CCnvDXF::_coCDxfReadDimension(int index, const QString* block) {
    CDXFDimensionMember_t rec;
    if (!brReadDxfDimension(index, rec, block)) return 0;
    if (!_coChkDxfConvertOnPaperView(rec.m_nSpace, block) || rec.m_bInvisible) return 1;

    const _CZlDxfInPrmStrs& inPrm = m_prms.m_in;
    // Marks DIMTAD as unknown; a value left from the previous dimension would otherwise reach
    // m_nOrdinateMode below.
    m_nDimTad = -1;
    if (rec.m_strStyle.isEmpty()) {
        const auto fill = [](auto& slot, auto value) {
            if (!slot) slot = value;
        };
        fill(rec.m_pExtOffset, m_dDefExtOffset);
        fill(rec.m_pExtExt, m_dDefOvershoot);
        fill(rec.m_pArrowSize, m_dDefArrowSize);
        fill(rec.m_pLinFactor, inPrm.m_dInPaperScale > 0.0 ? inPrm.m_dInPaperScale : 1.0);
        // Files before R13 have no DIMDEC: without "$DIMDEC" the drawn value text gives the
        // decimals.
        if (m_bHeaderDimDec || m_nAcadVer >= 1012) fill(rec.m_pDec, int(m_nDefDecPlaces));
        fill(rec.m_pDimLineInc, m_dDefDimSpan);
        fill(rec.m_pZeroSupp, 0);
        fill(rec.m_pLinUnit, 0);
        for (QString* s : {&rec.m_strBlk, &rec.m_strBlk1, &rec.m_strBlk2})
            if (s->isEmpty()) *s = QStringLiteral("_OPEN30");
        fill(rec.m_pSepArrows, 0);
        fill(rec.m_pSupp1, 0);
        fill(rec.m_pSupp2, 0);
    } else {
        CDXFTabDimStyleMember_t style;
        if (_coCDxfReadTabDimStyle(rec.m_strStyle, style, &rec)) m_nDimTad = style.m_nDIMTAD;
        // A style of R13 or later without DIMDEC has the style's value; before R13 the drawn
        // value text gives the decimals.
        if (!rec.m_pDec && m_nAcadVer >= 1012) rec.m_pDec = style.m_nDIMDEC;
    }
    // The texts of the dimension's block, dropped again when this dimension is done.
    struct DimTextsDone {
        CCnvDXF& cnv;
        ~DimTextsDone() { cnv._coClearDxfDimText(); }
    } textsDone{*this};
    _coGetDxfInDimnText(&rec, nullptr);

    m_bInBlockDef = block ? 1 : 0;
    int built = 0;
    bool dropped = false;
    _CZlDxfInPrmStrs& in = m_prms.m_in;
    if (in.m_nInDimStyleSw != 0) {
        // Flag 32 is dropped so that the cases below need just the forms with 64 and 128: 160
        // becomes 128, and 102 becomes 70. Flag 128 stays for the routines, which test it for a
        // text placed by the user.
        rec.m_nType &= ~32;
        const bool hold = in.m_nInDimStyleSw == 1;
        int (CCnvDXF::*routine)(CDXFDimensionMember_t&) = nullptr;
        DimKindSwitch sw{nullptr, 0};
        bool ordinate = false;
        switch (rec.m_nType) {
        case 0: case 128: sw = {&in.m_nInHvaCnv, 4}; routine = &CCnvDXF::_coConvertDxfInDimnLine; break;
        case 1: case 129: sw = {&in.m_nInHeikouCnv, 4}; routine = &CCnvDXF::_coConvertDxfInDimnLine; break;
        case 2: case 130: sw = {&in.m_nIn2pAngLogic, 3}; routine = &CCnvDXF::_coConvertDxfInDimn2pAng; break;
        case 3: case 131: sw = {&in.m_nInDiaCnv, 2}; routine = &CCnvDXF::_coConvertDxfInDimnDiam; break;
        case 4: case 132: sw = {&in.m_nInRadiusCnv, 1}; routine = &CCnvDXF::_coConvertDxfInDimnRadi; break;
        case 5: case 133: sw = {&in.m_nIn3pAngCnv, 2}; routine = &CCnvDXF::_coConvertDxfInDimn3pAng; break;
        case 6: case 70: case 134: case 198:
            sw = {&in.m_nInKijyunCnv, 1};
            routine = &CCnvDXF::_coConvertDxfInDimnBase;
            ordinate = true;
            break;
        default:
            sw = {&in.m_nInNotDefCnv, 4};
            routine = &CCnvDXF::_coConvertDxfInDimnLine;
            // Value 5 suppresses an unknown kind altogether: neither a rebuilt dimension nor the
            // block is added.
            dropped = !hold && in.m_nInNotDefCnv == 5;
            break;
        }
        // The symb value spares the call. Another non-zero switch still reaches the routine, which
        // returns 0 itself, so both cases end in the block form.
        if (!dropped && (hold || *sw.value != sw.symb)) {
            HeldSwitch held(sw.value, hold);
            built = (this->*routine)(rec);
        }
        // The first ordinate dimension with a known DIMTAD sets the mode, and later ones leave it
        // alone. This happens whether or not the rebuild succeeded.
        if (ordinate && m_nOrdinateMode == -1 && m_nDimTad >= 0) m_nOrdinateMode = m_nDimTad;
    }
    if (!built && !dropped) _coCDxfDimension2Block(rec);
    m_bInBlockDef = 0;
    return 1;
}

int CCnvDXF::_coCDxfDimension2Block(const CDXFDimensionMember_t& rec) {
    std::unique_ptr<CZlBlock, void (*)(CZlBlock*)> blk(static_cast<CZlBlock*>(dxfNewEntity(*this, 99, rec)),
                                                       [](CZlBlock* b) { b->ckDel(); });
    blk->coSetBlkSymb(1);
    blk->coSetBlkModeI(_CTvSymb::s_ckSymbModeToIndex(1));
    blk->coSetBlkFrom(_CTvBlock::IndexFromOf(27));
    {
        // The walk of the block's records changes the offsets with its BLOCK record.
        DxfSavedPlacement saved(*this);
        m_nInsLineType = _coGetDxfInLineType(rec.m_strLineType);
        if (rec.m_nColor != 0) m_nInsColor = rec.m_nColor;
        m_nInsLineWeight = rec.m_nLineWeight;
        // A dimension block that leads back into a block being read adds nothing more.
        const QString key = rec.m_strBlock.toUpper();
        // The upper-case key makes the cycle test independent of case. When one of these limits
        // stops the walk, the block entity is still added, but no members are read into it.
        if (!rec.m_strBlock.isEmpty() && !dxfBlockOnWalk(*this, key) &&
            int(m_aInsertWalk.size()) < kDxfMaxInsertDepth && m_dInsertTotal < kDxfMaxInsertCopies) {
            DxfBlockWalkEntry entry(*this, key, m_dInsertChain);
            if (CZlEntGrp* members = blk->thisGrp()) {
                _coCDxfReadEntity(&rec.m_strBlock, members);
                // Counted after the read and with nested members, so the total holds back later
                // blocks, not the one just read.
                m_dInsertTotal += double(dxfEntityCountDeep(*members));
            }
        }
    }
    if (std::isfinite(rec.m_posClone.x) && std::isfinite(rec.m_posClone.y))
        blk->ckMove(rec.m_posClone.x, rec.m_posClone.y);
    _coSetDxfConvertVector(&blk->m_vtIns, &rec.m_posTextMid, 1);
    // Anonymous block names lose their leading asterisk: "*D12" becomes "D12".
    const QString name = brDecodeDxfText(rec.m_strBlock);
    blk->m_strName = name.startsWith(QLatin1Char('*')) ? name.mid(1) : name;
    // Has to come before the hand-over below, because blk is empty once released.
    blk->ckCalReg2D(nullptr, m_pEntGrp);
    m_pEntGrp->ckInc(blk.release(), 0, 0, nullptr);
    return 1;
}
