#include "db/text/dim.h"

#include "db/draw/draw_attr.h"
#include "db/core/ppp_tbl.h"
#include "db/geom/sub_grp.h"

CZlDim::CZlDim() {
    m_strAttr.m_font.m_vtDir = {1.0, 0.0};
}

CZlDim::CZlDim(const CZlDim& o)
    : TZlPendingRecords<CZlEnt>(o), m_dimAttr(o.m_dimAttr), m_strAttr(o.m_strAttr), m_reg(o.m_reg),
      m_iValPostTop(o.m_iValPostTop), m_iValPostLast(o.m_iValPostLast) {
    std::copy(std::begin(o.m_textBox), std::end(o.m_textBox), m_textBox);
    std::copy(std::begin(o.m_szScale), std::end(o.m_szScale), m_szScale);
}

CZlDim& CZlDim::operator=(const CZlDim& o) {
    if (this == &o) return *this;
    TZlPendingRecords<CZlEnt>::operator=(o);
    m_dimAttr = o.m_dimAttr;
    m_strAttr = o.m_strAttr;
    m_reg = o.m_reg;
    std::copy(std::begin(o.m_textBox), std::end(o.m_textBox), m_textBox);
    std::copy(std::begin(o.m_szScale), std::end(o.m_szScale), m_szScale);
    m_iValPostTop = o.m_iValPostTop;
    m_iValPostLast = o.m_iValPostLast;
    return *this;
}

CZlDim::~CZlDim() = default;
int CZlDim::ckType() { return 0; }


void CZlDim::ckDrawTermMark(CKDC* dc, int kind, const tagDVT2D& tip, const tagDVT2D& dir, double size) {
    zldraw::ckDrawTermMark(dc, kind, tip, dir, size);
}

#include "db/core/ppp_tbl.h"
void CZlDim::_ckDupDimFinish() { m_pPppTbl.reset(); m_byOpt &= BYTE(~CZlEnt::OPT_PPP); if (!m_pProp) m_byOpt &= BYTE(~CZlEnt::OPT_PROP); m_pDrawFig.reset(); }
void CZlDim::coInvalidate() { m_pDrawFig.reset(); m_dwValid = 0; }
int CZlDim::czGetCtrlVt(CKVt2DMNAr& out) { return CZlEnt::czGetCtrlVt(out); }
int CZlDim::czSetCtrlVt(CZlEntGrp& grp, tagDVT2D& pt, int index, DWORD flags) { return CZlEnt::czSetCtrlVt(grp, pt, index, flags); }
int CZlDim::ckSelect(const tagDVT2D*, int*, double*) { return 0; }
void CZlDim::ckOnChxBlkScale(double) { coInvalidate(); }
UINT CZlDim::coKind() { return 3; }
int CZlDim::coIsOrderAble() { return 0; }
int CZlDim::cvIsAnnScalable() { return 1; }
int CZlDim::coGetColors(MCOLOR* out) { if (out) { out[0] = m_mcColor1; out[1] = m_mcColor2; } return 2; }
_CZlFont* CZlDim::ckVGet_CZlFont(int which) { return which == 0 ? &m_strAttr.m_font : nullptr; }
const QString* CZlDim::cvGetStr() { return &m_strAttr.m_str; }
void CZlDim::ckUpdateEnt(CKDReg2D* reg, CZlEntGrp* grp) { ckCalReg2D(reg, grp); }
int CZlDim::ckIsDimEnt() { return 1; }
void CZlDim::ckLoadDefAttr(CZlBase*, USHORT) {}
void CZlDim::ckSaveDefAttr(CZlBase*) {}
void CZlDim::ckLoadDef(CZlBase*, int) {}
void CZlDim::ckSaveDef(CZlBase*, int) {}
int CZlDim::ckSelectCross(const tagDVT2D*) { return 0; }
int CZlDim::ckIsClipText() { return 0; }
void CZlDim::ckPutCZlDimExAttr(const CZlDimExAttr*) {}
void CZlDim::ckGetCZlDimExAttr(CZlBase*, CZlDimExAttr*) {}
int CZlDim::ckChxCZlDimExAttr(CZlEntGrp*, const CZlDimExAttr*, const _CZlDimExMap*) { return 0; }
int CZlDim::ckIsSameCZlDimExAttr(const CZlDimExAttr*, const _CZlDimExMap*) { return 1; }
int CZlDim::ckChxEntPnt(CZlEntGrp*, tagDVT2D*, int, tagDVT2D*) { return 0; }
void CZlDim::ckMakeDimText(CZlEntGrp*) {}
tagDVT2D* CZlDim::ckGetVtVal() { return nullptr; }
CZlSubGrp* CZlDim::ckCalcDrawFig(CZlEntGrp*) { return nullptr; }
double CZlDim::ckGetDimBreak() { return 0.0; }
void CZlDim::ckSetDimBreak(double, int) {}
void CZlDim::ckDecDimLay(int, double) {}
CZlDim* CZlDim::ckInsertLayDim(CZlEntGrp*, tagDVT2D*, int, CKDReg2D*) { return nullptr; }
CZlDim* CZlDim::ckSplitDim() { return nullptr; }
void CZlDim::ckCalDimlSpan() {}
int CZlDim::ckMoveDimLine(CZlEntGrp*, tagDVT2D*, int) { return 0; }
void CZlDim::_ckReCalcRDHLine() {}
int CZlDim::_coGetSelGtSubVt(DWORD, const tagDVT2D&, int&, tagDVT2D*, tagDVT2D*) { return 0; }
double CZlDim::ckGetDimSpan() { return 0.0; }
int CZlDim::ckGetHPDir(tagDVT2D* dir) { if (dir) *dir = {0.0, 0.0}; return 0; }
int CZlDim::ckGetValPostTop(int) { return m_iValPostTop; }
int CZlDim::ckGetValPostLast(int) { return m_iValPostLast; }
void CZlDim::ckSetValPost(int top, int last, int) { m_iValPostTop = top; m_iValPostLast = last; }
void CZlDim::ckClearValPost(int) { m_iValPostTop = m_iValPostLast = -1; }
int CZlDim::ckIsValidValPost(int) { return 0; }
void CZlDim::ckReSetValPost(CZlEntGrp*, int) {}
void CZlDim::ckLoadDefText(CZlBase*) {}
void CZlDim::ckSaveDefText(CZlBase*) {}
int CZlDim::ckIsMLAExec(CZlEntGrp*) { return 0; }
int CZlDim::ckOnEnvTextOffsetChx(double, double) { return 1; }
void CZlDim::_ckMirrorDimFontLfText(double, double) {}
void CZlDim::_ckMirrorDimFontLfFree(double, double) {}
int CZlDim::coBlockSepChxScale(CZlEntGrp*, double) { return 0; }
double CZlDim::s_ckGetDimnAutoValue(int, const tagDVT2D*, int) { return 0.0; }
double CZlDim::ckGetDimnAutoValue(int) { return 0.0; }
double CZlDim::coGetDimnAutoValue(CZlEntGrp*, int, int) { return 0.0; }
QString CZlDim::ckGetDimnAutoValueStr(CZlEntGrp*, int) { return {}; }
double CZlDim::ckGetDimScale() { return 1.0; }
int CZlDim::ckSetDimScale(CZlEntGrp*, double, int) { return 0; }
int CZlDim::ckDimValueToText(CZlEntGrp*, double, QString&, const CZlDimExAttr*, double) { return 0; }
int CZlDim::_ckDimValueToText(CZlBase*, double, const QString&, QString&, const CZlDimExAttr*) { return 0; }
int CZlDim::ckCalDimnValueStr(CZlEntGrp*, QString*, int) { return 0; }
void CZlDim::ckOpInDimValueStr(CZlEntGrp*, const CZlDimExAttr*, const QString*) {}
int CZlDim::ckFindX45(const QString&, int* len) { if (len) *len = 0; return 0; }
QString CZlDim::_kNumberToText(int, double, int, int) { return {}; }
void CZlDim::_kOmitZero(QString&) {}
void CZlDim::_kInsertComma(QString&, int) {}
QString CZlDim::_kDegreeToDMSText(double) { return {}; }
void CZlDim::_kOmitZeroDMS(QString&) {}
int CZlDim::ckIsSameAutoValueStr(CZlEntGrp*, const QString&, int*, int*, int*, int) { return 0; }
QString CZlDim::ckChxSameAutoValueStr(CZlEntGrp*, const QString&, double, int) { return {}; }
void CZlDim::ckGetCZlDimExMap(_CZlDimExMap* map, int) { if (map) map->ckInit_CZlDim(m_dimAttr.m_byKind, 1); }
int CZlDim::ckIsAbleChxDimScale() { return 0; }
int CZlDim::ckIsAbleChxDimBreak() { return 0; }
int CZlDim::ckIsSameAutoValueStrU(CZlEntGrp*, const QString&, double) { return 0; }
int CZlDim::ckChxDimValueStr(const QString&, CZlEntGrp*, int) { return 0; }
int CZlDim::ckChxDimScale(CZlEntGrp*, const char*) { return 0; }
int CZlDim::ckReCalcNewUnitBase(CZlEntGrp*, double) { return 0; }
QString* CZlDim::ckValueText(int which) { return which == 0 ? &m_strAttr.m_str : nullptr; }
