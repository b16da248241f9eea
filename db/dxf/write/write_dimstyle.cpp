// The dimension header variables, the terminal blocks, the default dimension style
// "STANDARD", the datum triangles and the finish marks of written texts.
#include "db/dxf/read/cnv_dxf.h"

#include "db/core/base.h"
#include "db/core/def.h"
#include "db/core/ent_grp.h"
#include "db/core/env.h"
#include "db/core/paint.h"
#include "db/dxf/bridge/br_write.h"
#include "db/dxf/records/dxf_records.h"
#include "db/geom/mvar.h"
#include "db/geom/sub_pieces.h"
#include "db/text/str_attr.h"

#include <algorithm>
#include <cmath>

namespace {

// These three codes are tested both when a text is split and when a piece is drawn. A further mark
// needs an entry in both places, or it ends up as ordinary text or is not drawn.
constexpr char16_t kMarkSquare = u'\u25A1';
constexpr char16_t kMarkTriangle = u'\uE080';
constexpr char16_t kMarkWave = u'\uE081';

// Points of the wave mark in units of the character width and height.
constexpr double kWave[18][2] = {
    {0.026383820312, 0},
    {0.052767640625, 0.131919101563},
    {0.102235898586, 0.271067904341},
    {0.133366961679, 0.322334803987},
    {0.192847163077, 0.375986210594},
    {0.24199450098, 0.410164143691},
    {0.298957722809, 0.42235162371},
    {0.376586671627, 0.390558197573},
    {0.412751693858, 0.361281751005},
    {0.637822656387, 0.080837237955},
    {0.728433920878, 0.0100968648},
    {0.787914122276, 0},
    {0.840092308168, 0.013818653819},
    {0.87687480962, 0.043594964518},
    {0.911097356757, 0.090752017661},
    {0.958671315154, 0.178337078108},
    {1.007818653057, 0.317433317458},
    {1.028968992188, 0.474908765625},
};

// The values of the drawing that the dimension variables and the default style take.
struct DimDefaults {
    // Borrowed from the database together with env. Neither is released here, and both must
    // outlive this struct.
    const CZlDef* def = nullptr;
    CZlEnv* env = nullptr;
    double plotScale = 1.0;
    bool dms = false;        // angles in degrees, minutes and seconds
    bool zerosOff = false;   // trailing zeros not shown
    bool separators = false; // a thousands separator style is set
    // Modes 0 and 3 put the text above the line (DIMTAD), modes 2 and 3 keep it horizontal (DIMTIH
    // and DIMTOH). Mode 3 therefore sets both and mode 1 neither.
    int textMode = 0;        // dimension-text mode 0-3
    int decimals = 0;
    double arrow = 0.0, spacing = 0.0, offset = 0.0, extension = 0.0, textHeight = 0.0, gap = 0.0;
    double tolRatio = 1.0;
};

// Fails before it touches d when the group, its database, the defaults or the environment is
// missing. Both the header variables and the default style go through here, so they start from the
// same numbers.
bool dimDefaultsOf(CZlEntGrp* grp, DimDefaults& d) {
    CZlBase* base = grp ? grp->thisDbBase() : nullptr;
    if (!base) return false;
    CZlDef* def = base->thisDef();
    CZlEnv* env = base->ckGetCZlEnv();
    if (!def || !env) return false;
    d.def = def;
    d.env = env;
    double s = 1.0;
    env->ckGetPScale(&s, nullptr);
    d.plotScale = s;
    d.dms = (env->m_dwFlag & CZlEnv::F_UNITANG) != 0;
    // Bits 4 and 5 of the flags hold the mode: 0x20 gives 2, 0x30 gives 3.
    d.textMode = int((env->m_dwFlag >> 4) & 3);
    // The sense is inverted: the drawing stores whether zeros are shown, the struct whether they
    // are dropped.
    d.zerosOff = def->ckIsDefZeroDisp() == 0;
    d.separators = def->ckGetDefCommaFlag() != 0;
    const tagTvDefDIM& dim = *def->ckGetDefDim();
    d.spacing = dim.m_dVal[0];   // interval between stacked dimension lines
    d.offset = dim.m_dVal[1];    // dimension distance: gap between figure and extension line
    d.extension = dim.m_dVal[2]; // overshoot beyond the dimension line
    d.decimals = dim.m_byV1;
    d.arrow = dim.m_dV3; // terminal-mark length
    d.textHeight = def->ckGetDefDimTx()->m_dVal[0];
    d.gap = env->m_dDimTxtOff;
    d.tolRatio = env->m_byCDiff / 100.0;
    return true;
}

// Turns (x, y) by the angle a in radians about the origin and then moves it to p. With a quarter
// turn, (1,0) ends at p + (0,1).
tagDVT2D markTurned(const tagDVT2D& p, double x, double y, double a) {
    return tagDVT2D{p.x + x * std::cos(a) - y * std::sin(a), p.y + y * std::cos(a) + x * std::sin(a)};
}

} // namespace

// ---- header variables

int CCnvDXF::_coCDxfZlDefDim2DXF() {
    // Returns 1 when every variable was written. The calls are chained with &&, so the first
    // failure stops the rest, while the variables before it are already in the output. The order
    // of the chain is the order in the header.
    DimDefaults d;
    if (!dimDefaultsOf(m_pEntGrp, d)) return 0;
    const CZlDef* def = d.def;
    const bool ac2k = m_prms.m_out.m_nOutDataType == 3;
    const uint32_t c = m_hDb, o = m_hOwner;
    // A variable counts as written when both the write and the append succeed. The append follows
    // directly, so the record can't be mixed up with the next one.
    auto num = [&](const char* n, int v) {
        return brWriteDxfHeaderIntData(c, o, QString::fromLatin1(n), v) && brAppendRecord(c, o);
    };
    auto real = [&](const char* n, double v) {
        return brWriteDxfHeaderFltData(c, o, QString::fromLatin1(n), v) && brAppendRecord(c, o);
    };
    auto str = [&](const char* n, const QString& v) {
        return brWriteDxfHeaderStrData(c, o, QString::fromLatin1(n), v) && brAppendRecord(c, o);
    };
    const tagTvDefDIM& dim = *const_cast<CZlDef*>(def)->ckGetDefDim();
    const ZlDefDimTx& tx = *const_cast<CZlDef*>(def)->ckGetDefDimTx();
    const int weight = _coCDxfGetDxfPenWeight(dim.m_byPen);
    const int lineColor = _coCDxfGetDxfColor(dim.m_mcColor, dim.m_byPen, -1, 0);
    const int textColor = _coCDxfGetDxfColor(tx.m_mcColor, tx.m_byPen, -1, 0);
    const QString openArrow = QStringLiteral("_OPEN30");
    bool ok = true;
    // These variables go out for output type 3 alone. For the other types ok stays true and the
    // common block starts straight away.
    if (ac2k)
        ok = num("$DIMADEC", d.dms ? 4 : d.decimals) && real("$DIMALTRND", 0.0) && num("$DIMATFIT", 3) &&
             num("$DIMAZIN", d.zerosOff ? 2 : 0) && str("$DIMLDRBLK", QString()) &&
             num("$DIMLUNIT", d.separators ? 6 : 2) && num("$DIMLWD", weight) && num("$DIMLWE", weight) &&
             num("$DIMTMOVE", 0);
    // One value for DIMTIH and DIMTOH, so text inside and outside the extension lines is turned
    // the same way.
    const int tih = d.textMode == 2 || d.textMode == 3 ? 1 : 0;
    // The arrow is named differently by output type. Type 3 gets "OPEN30" without the underscore
    // and empty names for the two separate arrows; the others get "_OPEN30" in all three. The plot
    // scale goes into both DIMSCALE and LTSCALE, so dimensions and line patterns grow together.
    ok = ok && num("$DIMALT", 0) && num("$DIMALTD", d.decimals) && real("$DIMALTF", 25.4) &&
         num("$DIMALTTZ", 0) && num("$DIMALTU", 2) && num("$DIMALTZ", 0) && str("$DIMAPOST", QString()) &&
         num("$DIMASO", 1) && real("$DIMASZ", d.arrow) && num("$DIMAUNIT", d.dms ? 1 : 0) &&
         str("$DIMBLK", ac2k ? QStringLiteral("OPEN30") : openArrow) &&
         str("$DIMBLK1", ac2k ? QString() : openArrow) && str("$DIMBLK2", ac2k ? QString() : openArrow) &&
         real("$DIMCEN", 0.09) && num("$DIMCLRD", lineColor) && num("$DIMCLRE", lineColor) &&
         num("$DIMCLRT", textColor) && num("$DIMDEC", d.decimals) && real("$DIMDLE", d.extension) &&
         real("$DIMDLI", d.spacing) && real("$DIMEXE", d.extension) && real("$DIMEXO", d.offset) &&
         real("$DIMGAP", d.gap) && num("$DIMJUST", 0) && real("$DIMLFAC", 1.0) && num("$DIMLIM", 0) &&
         real("$DIMRND", 0.0) && num("$DIMSAH", 0) && real("$DIMSCALE", d.plotScale) &&
         real("$LTSCALE", d.plotScale) && num("$DIMSD1", 0) && num("$DIMSD2", 0) && num("$DIMSE1", 0) &&
         num("$DIMSE2", 0) && num("$DIMSHO", 0) && num("$DIMSOXD", 0) &&
         str("$DIMSTYLE", QStringLiteral("STANDARD")) &&
         num("$DIMTAD", d.textMode == 0 || d.textMode == 3 ? 1 : 0) && num("$DIMTDEC", 2) &&
         real("$DIMTFAC", d.tolRatio) && num("$DIMTIH", tih) && num("$DIMTIX", 0) && real("$DIMTM", 0.0) &&
         num("$DIMTOFL", 0) && num("$DIMTOH", tih) && num("$DIMTOL", 0) && num("$DIMTOLJ", 1) &&
         real("$DIMTP", 0.0) && real("$DIMTSZ", 0.0) && real("$DIMTVP", 0.0) &&
         str("$DIMTXSTY", QStringLiteral("DIMSTANDARD")) && real("$DIMTXT", d.textHeight) &&
         num("$DIMTZIN", d.zerosOff ? 0 : 2) && num("$DIMUPT", 0) && num("$DIMZIN", d.zerosOff ? 8 : 1);
    return ok ? 1 : 0;
}

// ---- the default style

int CCnvDXF::_coCDxfGetZlDefDimParam(CDXFTabDimStyleMember_t* rec) {
    // Fills the record for both users: the style written to the table, and the copy that
    // _coCDxfGetDimStyle changes per entity. A change here therefore alters the key of the default
    // as well, and with it which entities are named "STANDARD". On failure the record is left as
    // it was.
    DimDefaults d;
    if (!rec || !dimDefaultsOf(m_pEntGrp, d)) return 0;
    CZlDef* def = const_cast<CZlDef*>(d.def);
    const tagTvDefDIM& dim = *def->ckGetDefDim();
    const ZlDefDimTx& tx = *def->ckGetDefDimTx();
    CDXFTabDimStyleMember_t& r = *rec;
    r.m_strName = QStringLiteral("STANDARD");
    r.m_nFlags = 0;
    r.m_strDIMBLK = QStringLiteral("_OPEN30");
    r.m_dDIMSCALE = d.plotScale;
    r.m_dDIMASZ = d.arrow;
    r.m_dDIMEXO = d.offset;
    r.m_dDIMDLI = d.spacing;
    r.m_dDIMEXE = d.extension;
    r.m_dDIMRND = r.m_dDIMDLE = r.m_dDIMTP = r.m_dDIMTM = 0.0;
    r.m_dDIMTXT = d.textHeight;
    r.m_dDIMCEN = 0.0;
    r.m_dDIMALTF = 25.4;
    r.m_dDIMLFAC = 1.0;
    r.m_dDIMTFAC = d.tolRatio;
    r.m_dDIMGAP = d.gap;
    r.m_nDIMTOL = r.m_nDIMLIM = r.m_nDIMTIH = r.m_nDIMTOH = r.m_nDIMSE1 = r.m_nDIMSE2 = 0;
    r.m_nDIMTAD = 3;
    // The value 8 drops trailing zeros. _coCDxfGetDimStyle uses the same pair 8 and 1 per entity;
    // if the pairs differed, plain dimensions would no longer match the default.
    r.m_nDIMZIN = d.zerosOff ? 8 : 1;
    r.m_nDIMALT = 0;
    r.m_nDIMALTD = 2;
    r.m_nDIMTOFL = r.m_nDIMSAH = r.m_nDIMTIX = r.m_nDIMSOXD = 0;
    r.m_nDIMCLRD = r.m_nDIMCLRE = _coCDxfGetDxfColor(dim.m_mcColor, dim.m_byPen, -1, 0);
    r.m_nDIMCLRT = _coCDxfGetDxfColor(tx.m_mcColor, tx.m_byPen, -1, 0);
    r.m_nDIMUNIT = 2;
    r.m_nDIMDEC = d.decimals;
    r.m_nDIMTDEC = 4;
    r.m_nDIMALTU = 2;
    r.m_nDIMALTTD = 2;
    r.m_strDIMTXSTY = _coCDxfGetTextStyleHndl(QStringLiteral("DIMSTANDARD"));
    r.m_nDIMAUNIT = d.dms ? 1 : 0;
    r.m_nDIMJUST = r.m_nDIMSD1 = r.m_nDIMSD2 = 0;
    r.m_nDIMTOLJ = 1;
    r.m_nDIMTZIN = r.m_nDIMALTZ = r.m_nDIMALTTZ = 0;
    r.m_nDIMFIT = 5;
    r.m_nDIMUPT = 0;
    // For other output types these fields keep the values that the record was created with.
    if (m_prms.m_out.m_nOutDataType == 3) {
        r.m_nDIMADEC = d.dms ? 4 : d.decimals;
        r.m_dDIMALTRND = 0.0;
        r.m_nDIMFRAC = 0;
        // 46 is the character code of the decimal point.
        r.m_nDIMDSEP = 46;
        r.m_nDIMTMOVE = 0;
        r.m_nDIMATFIT = 3;
        r.m_nDIMAZIN = d.zerosOff ? 2 : 0;
        // Tested in the same order as for a single dimension: unit codes from 4 up win over the
        // separators. With code 4 and separators set the result is 3, not 6.
        r.m_nDIMLUNIT = d.env->kGetUnitLenth() >= 4 ? 3 : d.separators ? 6 : 2;
        r.m_nDIMLWD = r.m_nDIMLWE = _coCDxfGetDxfPenWeight(dim.m_byPen);
    }
    return 1;
}

int CCnvDXF::_coCDxfZlDefDim2DimStyle() {
    if (!m_pEntGrp) return 0;
    // The flag is set just while the terminal blocks are written. It is cleared before the result
    // is tested, so a failure can't leave it set for later output.
    m_bDimStyleCtx = 1;
    const int terms = _coCDxfDimTerm2DXF();
    m_bDimStyleCtx = 0;
    if (!terms) return 0;
    CDXFTabDimStyleMember_t rec;
    if (!_coCDxfGetZlDefDimParam(&rec)) return 0;
    // The blocks come before the style, so the arrow block that it names has been written by then.
    if (!brWriteDxfTableDimStyleData(m_hDb, m_hOwner, rec)) return 0;
    brAppendRecord(m_hDb, m_hOwner);
    return 1;
}

int CCnvDXF::_coCDxfDimStyle2DXF() {
    CDXFTabDimStyleMember_t rec;
    (void)rec;
    return 1;
}

// ---- terminal blocks

int CCnvDXF::_coCDxfDimTerm2DXF() {
    // Taken by reference, so the assignment below changes the live output setting for all blocks
    // written here. Failures are collected in ok without an early return, which makes sure that
    // the old value is put back at the end.
    int& colorType = m_prms.m_out.m_nOutColorType;
    const int savedColorType = colorType;
    colorType = 0;
    const _CZlEntAttr attr{};
    const tagDVT2D origin{0.0, 0.0};
    QString name;
    // Opens a block and stores its name in the shared variable. The helpers below pass &name, so
    // their shapes go to the block opened last, and a header has to come before its shapes. The
    // handle seed is recorded before the block data is written.
    auto header = [&](const char* n) {
        name = QString::fromLatin1(n);
        m_aTermBlockOut.push_back(CDxfBlockOut{_coCDxfHandSeed(), name});
        return _coCDxfWriteBlockData(name, nullptr, &attr, 0) != 0;
    };
    auto line = [&](double x1, double y1, double x2, double y2) {
        return _coCDxf_CZlLine2DXF(&attr, x1, y1, x2, y2, &name) != 0;
    };
    // Two vertices with bulge 1 on a closed polyline make two half circles, that is a ring. With
    // half 0.25 the ring has radius 0.25 and width 0.5, so it reaches from the centre out to 0.5
    // and shows as a full disc.
    auto lwDot = [&](double half) {
        CDXFLWPolylineMember_t rec;
        _coCDxf_CZlEntAttr2Dxf(&attr, &rec, 1);
        rec.m_dConstWidth = 0.5;
        rec.m_nFlags = 1;
        rec.m_nVertices = 2;
        rec.m_pVertices.resize(2);
        rec.m_pVertices[0].x = -half;
        rec.m_pVertices[1].x = half;
        rec.m_pVertices[0].m_dBulge = rec.m_pVertices[1].m_dBulge = 1.0;
        if (!brWriteDxfLWPolylineData(m_hDb, m_hOwner, rec, &name)) return false;
        brAppendRecord(m_hDb, m_hOwner);
        return true;
    };
    // A filled triangle needs the solid branch of _coCDxfDatumTriangle, which is skipped when the
    // paint switch is 1. The switch is therefore set to 2 for this call and restored whatever the
    // result is.
    auto datum = [&](int kind, bool filled) {
        int& paint = m_prms.m_out.m_nOutPaintSw;
        const int saved = paint;
        if (filled) paint = 2;
        const int r = _coCDxfDimTermDatum(kind, &attr, origin, 0.0, 1.0, &name);
        paint = saved;
        return r != 0;
    };
    // Each header is followed by the shapes of its block, and && stops at the first failure.
    // "_DOTSMALL" is opened last here because its dot is drawn in one of two ways below.
    bool ok = header("_SMALL") && _coCDxf_CZlCirc2DXF(&attr, 0.0, 0.0, 0.1666666666, &name) &&
              header("_OPEN30") && line(-1, 0.26794919, 0, 0) && line(0, 0, -1, -0.26794919) &&
              line(0, 0, -1, 0) && header("_OBLIQUE") && line(-0.5, -0.5, 0.5, 0.5) && header("_DOT") &&
              lwDot(0.25) && header("_DOTSMALL");
    if (ok) {
        // The small dot is either a lightweight polyline or one with separate vertex records. The
        // second form repeats the attributes of the polyline in each vertex, since each is a
        // record of its own.
        if (_CKMVar::sm_bUseOpenDirectIF) {
            ok = lwDot(0.0625);
        } else {
            CDXFPolylineMember_t rec;
            _coCDxf_CZlEntAttr2Dxf(&attr, &rec, 1);
            rec.m_bLw = 1;
            rec.m_nFlags = 1;
            rec.m_dStartWidth = rec.m_dEndWidth = 0.5;
            rec.m_pVertices.resize(2);
            for (int k = 0; k < 2; ++k) {
                static_cast<CDXFAttr_t&>(rec.m_pVertices[size_t(k)]) = static_cast<const CDXFAttr_t&>(rec);
                // The vertices stand at -0.0833333333 and +0.0833333333 with bulge 1, the same two
                // half circles as in lwDot but with a smaller radius than "_DOT".
                rec.m_pVertices[size_t(k)].m_pos = Pos3D_t{k ? 0.0833333333 : -0.0833333333, 0.0, 0.0};
                rec.m_pVertices[size_t(k)].m_dBulge = 1.0;
            }
            rec.m_nVertices = 2;
            ok = brWriteDxfSplnPolylineData(m_hDb, m_hOwner, rec, &name) != 0;
            if (ok) brAppendRecord(m_hDb, m_hOwner);
        }
    }
    // The kinds passed here must agree with kDatumTermBlock: 2 for "_DATUMFILLED", 3 for
    // "DATUMFILLED2", 0 for "_DATUMBLANK" and 1 for "DATUMBLANK2". "_NONE" gets a header and no
    // shapes, so a dimension can name it and show no mark.
    ok = ok && header("_DATUMFILLED") && datum(2, true) && header("DATUMFILLED2") && datum(3, true) &&
         header("_DATUMBLANK") && datum(0, false) && header("DATUMBLANK2") && datum(1, false) &&
         header("_NONE");
    colorType = savedColorType;
    return ok ? 1 : 0;
}

// ---- datum triangles

int CCnvDXF::_coCDxfDimTermDatum(int kind, const _CZlEntAttr* attr, const tagDVT2D& at, double angle,
                                 double size, const QString* block) {
    // Kind 0 and unknown kinds share the default, the open equilateral triangle. This agrees with
    // datumTermBlock, which also falls back to entry 0.
    switch (kind) {
    case 1:
        return _coCDxfDimTermDatumBlank2(attr, at, angle, size, block);
    case 2:
        return _coCDxfDimTermDatumFill(attr, at, angle, size, block);
    case 3:
        return _coCDxfDimTermDatumFill2(attr, at, angle, size, block);
    default:
        return _coCDxfDimTermDatumBlank(attr, at, angle, size, block);
    }
}

namespace {

// P is the middle of the base, and the tip k[1] lies the distance s behind it against the
// direction a. For P at (0,0), a = 0, s = 1 and f = 0.5 the corners are (0, 0.5), (-1, 0) and (0,
// -0.5).
void datumCorners(const tagDVT2D& P, double a, double s, double f, tagDVT2D k[3]) {
    k[0] = tagDVT2D{P.x - f * std::sin(a), P.y + f * std::cos(a)};
    k[1] = tagDVT2D{P.x - s * std::cos(a), P.y - s * std::sin(a)};
    k[2] = tagDVT2D{P.x + f * std::sin(a), P.y - f * std::cos(a)};
}

} // namespace

// Draws the triangle for all four datum kinds, which differ in half and filled alone. Open ones
// get three lines. Filled ones get a solid without outline, or hatch lines plus the outline when
// the paint switch is 1.
int CCnvDXF::_coCDxfDatumTriangle(const _CZlEntAttr* attr, const tagDVT2D& at, double angle, double size,
                                  double half, int filled, const QString* block) {
    tagDVT2D k[3];
    datumCorners(at, angle, size, half, k);
    // The index (i + 1) % 3 leads the last side back to the first corner. A failed line ends the
    // drawing with 0.
    auto sides = [&]() {
        for (int i = 0; i < 3; ++i)
            if (!_coCDxf_CZlLine2DXF(attr, &k[i], &k[(i + 1) % 3], block)) return 0;
        return 1;
    };
    if (!filled) return sides();
    if (m_prms.m_out.m_nOutPaintSw != 1) {
        CDXFSolidMember_t rec;
        _coCDxf_CZlEntAttr2Dxf(attr, &rec, 1);
        // A solid has four corners, so the last one of the triangle is used twice: i = 3 is cut to
        // 2.
        for (int i = 0; i < 4; ++i)
            rec.m_pos[i] = Pos3D_t{k[std::min(i, 2)].x, k[std::min(i, 2)].y, 0.0};
        if (!brWriteDxfSolidData(m_hDb, m_hOwner, rec, block)) return 0;
        brAppendRecord(m_hDb, m_hOwner);
        return 1;
    }
    // ANA: the triangle hatched as loose lines when it is taller than the pattern spacing.
    const double height = std::max({k[0].y, k[1].y, k[2].y}) - std::min({k[0].y, k[1].y, k[2].y});
    // The height is the extent in y after turning, not the length of the triangle. One no taller
    // than the pattern spacing skips the hatch and gets just its outline.
    if (height > m_prms.m_out.m_dOutPatternSize) {
        CZlPaint tri;
        static_cast<_CZlEntAttr&>(tri) = *attr;
        // The three sides are added head to tail, and the chain is checked when all are in, before
        // the fill uses it as a boundary.
        for (int i = 0; i < 3; ++i)
            tri.theSubGrp().ckSetEx(USHORT(i), new CZlSubLine(k[i], k[(i + 1) % 3]));
        tri.ckCheckChain();
        if (!_coCDxfCZlFill2DXFPattern(&tri, block)) return 0;
    }
    return sides();
}

// 0.57735027 is 1/√3, the tangent of 30 degrees. Half the base is then 0.577 and a side 1.155 for
// a size of 1, which makes the triangle equilateral.
int CCnvDXF::_coCDxfDimTermDatumBlank(const _CZlEntAttr* attr, const tagDVT2D& at, double angle, double size,
                                      const QString* block) {
    return _coCDxfDatumTriangle(attr, at, angle, size, 0.57735027 * size, 0, block);
}

// With half the base equal to the height the tip is a right angle, and the base is twice the size.
int CCnvDXF::_coCDxfDimTermDatumBlank2(const _CZlEntAttr* attr, const tagDVT2D& at, double angle, double size,
                                       const QString* block) {
    return _coCDxfDatumTriangle(attr, at, angle, size, size, 0, block);
}

// The same outline as the open equilateral triangle, so open and filled marks of one size cover
// the same area.
int CCnvDXF::_coCDxfDimTermDatumFill(const _CZlEntAttr* attr, const tagDVT2D& at, double angle, double size,
                                     const QString* block) {
    return _coCDxfDatumTriangle(attr, at, angle, size, 0.57735027 * size, 1, block);
}

int CCnvDXF::_coCDxfDimTermDatumFill2(const _CZlEntAttr* attr, const tagDVT2D& at, double angle, double size,
                                      const QString* block) {
    return _coCDxfDatumTriangle(attr, at, angle, size, size, 1, block);
}

// ---- finish marks

int CCnvDXF::_coCDxfWriteFinishSym(const CDXFAttr_t& attr, const CZlStrAttr& text, const tagDVT2D& at,
                                   double angle, const QString* block) {
    // The first character alone decides, which fits the pieces of _coCDxfSplitFinishSym, where a
    // mark stands by itself. The result 0 means either a text without a mark or a failed write;
    // the caller can't tell them apart.
    if (text.m_str.isEmpty()) return 0;
    switch (text.m_str.at(0).unicode()) {
    case kMarkSquare:
        return _coCDxfWriteSqrMark(attr, text, at, angle, block);
    case kMarkTriangle:
        return _coCDxfWriteTriMark(attr, text, at, angle, block);
    case kMarkWave:
        return _coCDxfWriteWavMark(attr, text, at, angle, block);
    default:
        return 0;
    }
}

// Takes the points in the mark's own axes, turns and moves each one, and writes separate lines. A
// failure returns 0 and leaves the lines before it in the output.
int CCnvDXF::_coCDxfWriteMarkLines(const CDXFAttr_t& attr, const std::vector<tagDVT2D>& local, int closed,
                                   const tagDVT2D& at, double angle, const QString* block) {
    const size_t n = local.size();
    // An open path has one side fewer than points: 18 points give 17 lines. For an empty list n -
    // 1 wraps around to a huge number, and the test n >= 2 in the loop is what stops it then.
    const size_t sides = closed ? n : n - 1;
    for (size_t i = 0; i < sides && n >= 2; ++i) {
        CDXFLineMember_t rec;
        static_cast<CDXFAttr_t&>(rec) = attr;
        const tagDVT2D a = markTurned(at, local[i].x, local[i].y, angle);
        const tagDVT2D b = markTurned(at, local[(i + 1) % n].x, local[(i + 1) % n].y, angle);
        rec.m_pos[0] = Pos3D_t{a.x, a.y, 0.0};
        rec.m_pos[1] = Pos3D_t{b.x, b.y, 0.0};
        if (!brWriteDxfLineData(m_hDb, m_hOwner, rec, block)) return 0;
        brAppendRecord(m_hDb, m_hOwner);
    }
    return 1;
}

// Both sides use the character height, so the mark stays square whatever the character width is.
// The point at is its lower left corner before turning.
int CCnvDXF::_coCDxfWriteSqrMark(const CDXFAttr_t& attr, const CZlStrAttr& text, const tagDVT2D& at,
                                 double angle, const QString* block) {
    const double h = text.m_font.m_dHeight;
    return _coCDxfWriteMarkLines(attr, {{0, h}, {h, h}, {h, 0}, {0, 0}}, 1, at, angle, block);
}

// The tip points down: a height of 10 and a width of 8 give (0,8), (8,8) and (4,0). The mark is
// 0.8 of the character height.
int CCnvDXF::_coCDxfWriteTriMark(const CDXFAttr_t& attr, const CZlStrAttr& text, const tagDVT2D& at,
                                 double angle, const QString* block) {
    const double h = text.m_font.m_dHeight, w = text.m_font.m_dWidth;
    return _coCDxfWriteMarkLines(attr, {{0, 0.8 * h}, {w, 0.8 * h}, {w / 2, 0}}, 1, at, angle, block);
}

// Left open, since joining the last point to the first would draw a line across the wave. The
// points scale separately with width and height, and the last one lies slightly beyond the
// character width.
int CCnvDXF::_coCDxfWriteWavMark(const CDXFAttr_t& attr, const CZlStrAttr& text, const tagDVT2D& at,
                                 double angle, const QString* block) {
    const double h = text.m_font.m_dHeight, w = text.m_font.m_dWidth;
    std::vector<tagDVT2D> pts;
    pts.reserve(18);
    for (const auto& k : kWave)
        pts.push_back(tagDVT2D{w * k[0], h * k[1]});
    return _coCDxfWriteMarkLines(attr, pts, 0, at, angle, block);
}

// Cuts the text so that each mark becomes a piece of its own: "A□B" gives "A", "□" and "B" and
// returns 3. The pieces keep their order, so joining them gives the text again. With a null out
// just the count is returned.
int CCnvDXF::_coCDxfSplitFinishSym(const QString& text, QStringList* out) {
    QStringList pieces;
    QString run;
    for (QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u == kMarkSquare || u == kMarkTriangle || u == kMarkWave) {
            // An empty run is not stored, so two marks in a row or a mark at the start don't
            // produce empty pieces.
            if (!run.isEmpty()) pieces.push_back(run);
            run.clear();
            pieces.push_back(QString(ch));
        } else {
            run.push_back(ch);
        }
    }
    // An empty text still yields one empty piece, so the count is at least 1.
    if (!run.isEmpty() || pieces.isEmpty()) pieces.push_back(run);
    // The count is taken before the list is moved out, because the list can't be relied on
    // afterwards.
    const int n = int(pieces.size());
    if (out) *out = std::move(pieces);
    return n;
}
