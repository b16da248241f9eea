// Header variables of a written file and the colour, line-type, lineweight and layer look-ups
// of the record writers.
#include "db/dxf/read/cnv_dxf.h"

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/num_util.h"
#include "db/core/pic_info.h"
#include "db/draw/mcolor.h"
#include "db/dxf/bridge/br_write.h"
#include "db/geom/reg2d.h"

#include <QDate>

namespace {

constexpr int kPenToDxfColor[9] = {7, 1, 3, 2, 5, 6, 4, 7, 8};

// Civil date to its Julian day number; false for a month outside 1-12 or a day outside the
// month.
bool julianDayOf(int year, int month, int day, double* out) {
    const QDate d(year, month, day);
    if (!d.isValid()) return false;
    *out = double(d.toJulianDay());
    return true;
}

} // namespace

double kDateToDxfJulian(int32_t date) {
    double jd = 0.0;
    if (date > 0) {
        int y = date / 10000;
        if (y < 10) y += 100;
        const int m = (date / 100) % 100, d = date % 100;
        if (julianDayOf(1900 + y, m, d, &jd)) return jd + 0.000000005;
    }
    const int32_t today = kGetCurrentDate();
    if (!julianDayOf(1900 + today / 10000, (today / 100) % 100, today % 100, &jd))
        jd = double(QDate::currentDate().toJulianDay());
    return jd + 0.000000005;
}

int CCnvDXF::_coCDxfGetDxfColor(MCOLOR color, int pen, int layer, int layerColorOff) const {
    const int type = m_prms.m_out.m_nOutColorType;
    CZlBase* base = m_pEntGrp ? m_pEntGrp->thisDbBase() : nullptr;
    if (type == 3 && layerColorOff == 0 && layer >= 1 && layer <= 255 && base) {
        if (CZlPicInfo* pic = base->ckGetCZlPicInfo())
            if (CZlLayer* l = pic->ckGetLayer(layer))
                return kDxfIndexToColor(MCOLOR(int(l->m_dwColor)).Index(2));
    }
    if (type == 0 || type == 3) return kDxfIndexToColor(color.Index(2));
    if (type == 1) return pen >= 1 && pen <= 8 ? kPenToDxfColor[pen] : 7;
    if (pen == 0) return 7;
    return pen >= 1 && pen <= 8 ? m_prms.m_out.m_nOutPenColor[pen - 1] : 7;
}

QString CCnvDXF::_coCDxfGetDxfLineType(uint8_t lineType) const {
    if (lineType == 0) return QStringLiteral("BYBLOCK");
    if (lineType <= 16) return m_astrLineTypeName[lineType - 1];
    return m_astrLineTypeName[0];
}

int CCnvDXF::_coCDxfGetDxfPenWeight(uint8_t pen) const {
    if (m_prms.m_out.m_nOutLineWidthSw != 1) return -1;
    if (pen < 1 || pen > 8) return -3;
    return m_prms.m_out.m_nOutLineWidth[pen - 1];
}

QString CCnvDXF::_coCDxfGetDxfLayer(int layer) const {
    if (layer == 0) return QStringLiteral("0");
    if (layer < 1 || layer > 256) return QString();
    const QString& name = m_astrLayerName[layer - 1];
    return name.isEmpty() ? QString::number(layer) : name;
}

int CCnvDXF::_coCDxfZlEnv2DXF() {
    if (!m_pEntGrp) return 0;
    CZlBase* base = m_pEntGrp->thisDbBase();
    const CZlEnv* env = base ? base->ckGetCZlEnv() : nullptr;
    const int version = m_prms.m_out.m_nOutDataType;
    tagDVT2D org{0.0, 0.0};
    if (base) base->ckGetOrgVtRel(org);
    CKDReg2D reg(0.0, 0.0, 0.0, 0.0);
    if (!m_pEntGrp->ckGetReg2D(&reg) || !(reg.vmax.x >= reg.vmin.x) || !(reg.vmax.y >= reg.vmin.y))
        reg = CKDReg2D(0.0, 0.0, 0.0, 0.0);
    const int aunits = env && (env->m_dwFlag & CZlEnv::F_UNITANG) ? 1 : 0;
    const uint32_t c = m_hDb, o = m_hOwner;
    auto str = [&](const char* n, const QString& v) {
        return brWriteDxfHeaderStrData(c, o, QString::fromLatin1(n), v) && brAppendRecord(c, o);
    };
    auto num = [&](const char* n, int v) {
        return brWriteDxfHeaderIntData(c, o, QString::fromLatin1(n), v) && brAppendRecord(c, o);
    };
    auto real = [&](const char* n, double v) {
        return brWriteDxfHeaderFltData(c, o, QString::fromLatin1(n), v) && brAppendRecord(c, o);
    };
    auto p3 = [&](const char* n, double x, double y) {
        return brWriteDxfHeader3DpntData(c, o, QString::fromLatin1(n), x, y, 0.0) && brAppendRecord(c, o);
    };
    auto p2 = [&](const char* n, double x, double y) {
        return brWriteDxfHeader2DpntData(c, o, QString::fromLatin1(n), x, y) && brAppendRecord(c, o);
    };
    static const char* const kVersions[] = {"AC1006", "AC1009", "AC1012", "AC1015"};
    bool ok = str("$ACADVER", QString::fromLatin1(kVersions[version >= 0 && version <= 2 ? version : 3])) &&
              str("$DWGCODEPAGE", QStringLiteral("ANSI_932")) && p3("$INSBASE", org.x, org.y) &&
              p3("$EXTMIN", reg.vmin.x, reg.vmin.y) && p3("$EXTMAX", reg.vmax.x, reg.vmax.y) &&
              p2("$LIMMIN", reg.vmin.x, reg.vmin.y) && p2("$LIMMAX", reg.vmax.x, reg.vmax.y) &&
              num("$ORTHOMODE", 0) && num("$REGENMODE", 0) && num("$FILLMODE", 1) && num("$QTEXTMODE", 0) &&
              num("$ATTMODE", 1) && real("$TRACEWID", 0.05) && str("$TEXTSTYLE", QStringLiteral("STANDARD")) &&
              num("$LUNITS", 2) && num("$LUPREC", 4) && real("$SKETCHINC", 0.1) && real("$FILLETRAD", 0.0) &&
              num("$AUNITS", aunits) && num("$AUPREC", aunits ? 3 : 0) && str("$MENU", QStringLiteral("ACAD")) &&
              real("$ELEVATION", 0.0) && real("$THICKNESS", 0.0) && num("$LIMCHECK", 0) &&
              real("$CHAMFERA", 0.0) && real("$CHAMFERB", 0.0);
    if (ok && version >= 3) ok = num("$EXTNAMES", 1);
    ok = ok && num("$SKPOLY", 0) && real("$TDINDWG", 0.0) && real("$TDUSRTIMER", 0.0) && num("$USRTIMER", 1) &&
         real("$ANGBASE", 0.0) && num("$ANGDIR", 0) && num("$PDMODE", 65) && real("$PDSIZE", 0.2) &&
         real("$PLINEWID", 0.0);
    static const char* const kUserI[] = {"$USERI1", "$USERI2", "$USERI3", "$USERI4", "$USERI5"};
    static const char* const kUserR[] = {"$USERR1", "$USERR2", "$USERR3", "$USERR4", "$USERR5"};
    for (const char* n : kUserI) ok = ok && num(n, 0);
    for (const char* n : kUserR) ok = ok && real(n, 0.0);
    ok = ok && str("$MENU", QStringLiteral("ACAD")) && num("$MEASUREMENT", 1) && num("$ACADMAINTVER", 4) &&
         num("$PROXYGRAPHICS", 1);
    return ok ? 1 : 0;
}

int CCnvDXF::_coCDxfZlDefTxt2DXF() {
    if (!m_pEntGrp) return 0;
    CZlBase* base = m_pEntGrp->thisDbBase();
    double scale = 1.0;
    if (base) base->ckGetCZlEnv()->ckGetPScale(&scale, nullptr);
    const double height = base ? base->thisDef()->ckGetDefText()->m_dVal[0] : 0.0;
    return brWriteDxfHeaderFltData(m_hDb, m_hOwner, QStringLiteral("$TEXTSIZE"), height * scale) &&
                   brAppendRecord(m_hDb, m_hOwner)
               ? 1
               : 0;
}

int CCnvDXF::_coCDxfZlDef2DXF() {
    if (!m_pEntGrp) return 0;
    CZlBase* base = m_pEntGrp->thisDbBase();
    if (!base) return 0;
    const CZlDef* def = base->thisDef();
    const int version = m_prms.m_out.m_nOutDataType;
    const uint32_t c = m_hDb, o = m_hOwner;
    const CZlFileAtt& att = base->theZlFileAtt();
    bool ok = brWriteDxfHeaderIntData(c, o, QStringLiteral("$CECOLOR"),
                                      _coCDxfGetDxfColor(def->ckGetDefColor(), def->ckGetDefPen(), -1, 0)) &&
              brAppendRecord(c, o) &&
              brWriteDxfHeaderStrData(c, o, QStringLiteral("$CELTYPE"), _coCDxfGetDxfLineType(def->ckGetDefLType())) &&
              brAppendRecord(c, o);
    if (ok && version >= 3)
        ok = brWriteDxfHeaderIntData(c, o, QStringLiteral("$CELWEIGHT"), _coCDxfGetDxfPenWeight(def->ckGetDefPen())) &&
             brAppendRecord(c, o);
    ok = ok && brWriteDxfHeaderFltData(c, o, QStringLiteral("$TDCREATE"), kDateToDxfJulian(att.m_iCreated)) &&
         brAppendRecord(c, o) &&
         brWriteDxfHeaderFltData(c, o, QStringLiteral("$TDUPDATE"), kDateToDxfJulian(att.m_iUpdated)) &&
         brAppendRecord(c, o) && _coCDxfZlDefTxt2DXF() && _coCDxfZlDefDim2DXF() && _coCDxfZlDefDim2TxtStyle() &&
         _coCDxfZlDefDim2DimStyle();
    if (ok && version >= 3) ok = brWriteDxfHeaderIntData(c, o, QStringLiteral("$PSTYLEMODE"), 1) && brAppendRecord(c, o);
    return ok ? 1 : 0;
}
