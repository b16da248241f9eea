// The writing driver: one entity group as a DXF or DWG file (or, through the library, PDF).
#include "db/dxf/read/cnv_dxf.h"

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/dxf/bridge/br_write.h"
#include "db/dxf/records/dxf_records.h"
#include "db/dxf/write/write_pending.h"
#include "db/geom/mvar.h"
#include "res/zil_res.h"

#include "platform/ini.h"
#include "platform/msgbox.h"

#include <QDir>

#include <cerrno>

namespace {

// Lineweights of the DXF format in hundredths of a millimetre, after the default (-3).
constexpr int kStdLineWeight[25] = {-3, 0,  5,  9,  13, 15,  18,  20,  25,  30,  35,  40,  50,
                                    53, 60, 70, 80, 90, 100, 106, 120, 140, 158, 200, 211};

} // namespace

int kIsDxfPdfMode() {
    return _CKMVar::sm_bUseOpenDirectIF != 0 && g_bDxfWritePDF != 0 ? 1 : 0;
}

int kDxfLineWeightOfWidth(double widthMm) {
    for (int t : kStdLineWeight)
        if (widthMm - t / 100.0 < 0.000001) return t;
    return 211;
}

int CZlEntGrp::ckWriteDXF(const QString& path, const QString& paramPath) {
    CCnvDXF cnv(this);
    if (!cnv.coCDxfSetParam(paramPath)) return 0;
    return cnv.coCDxfWrite(path) ? 1 : 0;
}

void CCnvDXF::_coCDxfReadPdfParam() {
    const QString folder = styleFolder();
    const QString file = (folder.isEmpty() ? QStringLiteral("/") : folder) + QStringLiteral("PdfParam.ini");
    const QString section = QStringLiteral("PDFCVPRM");
    auto read = [&](const char* key, const char* def) {
        return plat::iniReadString(file, section, QString::fromLatin1(key), QString::fromLatin1(def)).left(255);
    };
    m_nPdfStroke2Poly = kDxfPrmLeadingInt(read("STROKE2POLY", "1"));
    if (m_nPdfStroke2Poly == 0) m_strPdfStrokeFace = read("STROKE2TTF", "1");
    m_nPdfOutHideLayer = kDxfPrmLeadingInt(read("OUTHIDELAYER", "1"));
    _CZlDxfOutPrmStrs& out = m_prms.m_out;
    out.m_nOutLineWidthSw = kDxfPrmLeadingInt(read("LWIDTH", "0")) != 0 ? 1 : 0;
    CZlBase* base = m_pEntGrp ? m_pEntGrp->thisDbBase() : nullptr;
    const CZlEnv* env = base ? base->ckGetCZlEnv() : nullptr;
    if (out.m_nOutLineWidthSw == 1)
        for (int pen = 0; pen < 8; ++pen) out.m_nOutLineWidth[pen] = kDxfLineWeightOfWidth(env ? env->m_dPlotPenWd[pen] : 0.0);
    out.m_nOutLineKindSw = 3;
    out.m_nOutHiddenPictSw = env && (env->m_dwFlag & CZlEnv::F_POPIN) ? 1 : 0;
    m_nPdfMonochrome = kDxfPrmLeadingInt(read("MONOCHROME", "0"));
    m_nPdfFillColor = kDxfPrmLeadingInt(read("FILLCOLOR", "0"));
    m_nPdfHatchColor = kDxfPrmLeadingInt(read("HATCHCOLOR", "0"));
}

int CCnvDXF::coCDxfWrite(const QString& path) {
    kDxfResetWriteAccount();
    if (!_coCDxfReadFontCnvData()) return 0;
    if (_CKMVar::sm_bUseOpenDirectIF == 1) m_bOpenLibrary = 1;
    if (kIsDxfPdfMode()) _coCDxfReadPdfParam();
    _coCDxfInitConv();
    brWriteDxfInit();
    brNewDxfDatabase(0, &m_hDb, &m_hOwner);
    int ok = _coCDxfLinTyp2DXF() && _coCDxfLayer2DXF() && _coCDxfFont2DXF() && _coCDxfOutModel_Paper_Block() &&
             _coCDxfZlEnv2DXF() && _coCDxfZlDef2DXF();
    if (ok && kIsDxfPdfMode())
        ok = brWriteDxfHeaderIntData(m_hDb, m_hOwner, QStringLiteral("$SPLINESEGS"), 20000) &&
             brAppendRecord(m_hDb, m_hOwner) && _coCDxfSetAllView() && _coCDxfPaperSetting2DXF();
    if (ok) ok = _coCDxfEntGrp2DXF();
    QString seed;
    brGetHandSeed(seed, m_hDb, m_hOwner);
    if (ok) ok = brWriteDxfHeaderStrData(m_hDb, m_hOwner, QStringLiteral("$HANDSEED"), seed);
    if (ok) {
        errno = 0;
        ok = _coCDxfWriteFile(path);
        if (!ok) kDxfSetWriteOsError(errno);
        if (!ok && kIsDxfPdfMode())
            plat::messageBox(QStringLiteral("%1への出力が失敗しました。").arg(path), MB_OK | MB_ICONERROR);
    }
    brWriteDxfEnd();
    return ok ? 1 : 0;
}

void CCnvDXF::_coCDxfInitConv() {
    for (int& c : m_anOutBlockSeq) c = 0;
    m_anOutBlockSeq[1] = 1;
    m_aWinFontStyle.clear();
    m_aStrokeStyle.clear();
    m_aTermBlockOut.clear();
    m_aDimStyleOut.clear();
    m_hashDimStyleOut.clear();
    m_pDimStyleDef.reset();
    m_keyDimStyleDef.clear();
    m_hashStyleOut.clear();
    m_strStandardHandle.clear();
    m_strDimStandardHandle.clear();
    m_bStandardMirror = 0;
    m_strOutBlockName.clear();
    for (QString& s : m_astrEncLayer) s.clear();
    for (QString& s : m_astrEncLineType) s.clear();
    m_nBlockDepth = 0;
}

int CCnvDXF::_coCDxfWriteFile(const QString& path) {
    const int type = m_prms.m_out.m_nOutDataType;
    const int code = type == 0 ? 4 : type == 1 ? 0 : type == 2 ? 1 : 3;
    QString style = styleFolder();
    if (style.size() > 1) style.chop(1);
    style = style.left(1023);
    const QString temp = QDir::tempPath().left(1023);
    return brWriteDxfFile(path, style, temp, 0, uint8_t(code)) ? 1 : 0;
}

int CCnvDXF::_coCDxfOutModel_Paper_Block() {
    CDXFBlockMember_t rec;
    rec.m_strLayer = _coCDxfGetDxfLayer(0);
    rec.m_strName = QStringLiteral("*MODEL_SPACE");
    CDXFBlockMember_t copy = rec;
    brWriteDxfBlockData(m_hDb, m_hOwner, copy);
    brAppendRecord(m_hDb, m_hOwner);
    rec.m_strName = QStringLiteral("*PAPER_SPACE");
    copy = rec;
    brWriteDxfBlockData(m_hDb, m_hOwner, copy);
    brAppendRecord(m_hDb, m_hOwner);
    return 1;
}

QString CCnvDXF::_coCDxfHandSeed() const {
    QString seed;
    brGetHandSeed(seed, m_hDb, m_hOwner);
    return seed;
}
