#pragma once
// The DXF/DWG converter object: one per read or write of an entity group, made on the
// caller's stack. It holds the group, the conversion parameters and all state of one
// conversion; this file gives the object and the reading driver.

#include "db/dxf/params/conv_prms.h"
#include "db/dxf/read/text_codes.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class CZlEntGrp;
struct CDXFTabLayerMember_t;
struct CDXFTabStyleMember_t;
struct CDXFTabDimStyleMember_t;

// A terminal block name and its kind: 0 none, 1 arrow, 2 tick, 3 hollow mark, 4 filled mark.
struct CDxfTermMark {
    QString m_strName;
    uint8_t m_nKind = 0;
};

class CCnvDXF {
public:
    CCnvDXF();
    explicit CCnvDXF(CZlEntGrp* group);
    CCnvDXF(const CCnvDXF&) = delete;
    CCnvDXF& operator=(const CCnvDXF&) = delete;
    ~CCnvDXF();

    // 1 when the parameter file loaded.
    int coCDxfSetParam(const QString& path);
    // The group read into or written from; the paper scale comes from its environment.
    void coCDxfSetEntGrp(CZlEntGrp* group);
    // Reads the file into the group; 1 or 0.
    int coCDxfRead(const QString& path, int initScale, int initAnnoDefaults, int takeLayerNames);

    // Font-name table ("FontName.Lst" or the built-in one); 0 when the file gives no lines.
    int _coCDxfReadFontCnvData();
    // Terminal-mark table ("TANMATU.TXT" or the built-in one); 0 unless exactly five lines.
    int _coCDxfReadTMCnvData();
    // Plot scale and dimension defaults of the drawing from the parameters.
    void _coInitDxfAnotPropValue();
    // Runs the engine over the file; 1 when it loaded.
    int _coCDxfReadFile(const QString& path);
    // Header, tables and the model-space entities.
    int _coCDxfReadHeader();
    int _coCDxfReadTable();
    int _coCDxfReadEntity(const QString* block = nullptr);
    // Program text to an MTEXT string with the ratios of the group's drawing.
    QString _coCDxfText2DxfCode(QStringView text, QStringView valueText, int* breaks) const;

    // The style folder with a trailing separator.
    static QString styleFolder();

    CZlEntGrp* m_pEntGrp = nullptr;
    int32_t m_nUnused = 0;
    CZlDxfConvPrms m_prms;
    QString m_astrLayerName[256];
    QString m_astrLineTypeName[16];
    QString m_strBlockName;
    QString m_strBlockName2;
    int m_nBlockWork[5] = {0, 0, 0, 0, 0};
    int m_anBlockSeq[19] = {0, 1};
    int m_nEntWork[2] = {0, 0};
    int m_nStyleDefaults[4] = {0, 0, 0, 0};
    uint32_t m_hDb = 1;
    uint32_t m_hOwner = 0;
    std::vector<std::unique_ptr<CDXFTabStyleMember_t>> m_aStyleOut;
    std::vector<std::unique_ptr<CDXFTabStyleMember_t>> m_aStyleOut2;
    std::vector<std::unique_ptr<QString>> m_aBlockOut;
    std::vector<std::unique_ptr<CDXFTabDimStyleMember_t>> m_aDimStyleOut;
    int m_bDimStyleCtx = 0;
    std::map<QString, QString> m_mapFontOut;
    std::map<QString, intptr_t> m_mapFontOut2;
    QString m_strAcadVer;
    int m_nAcadVer = -1;
    QString m_strTextStyle;
    QString m_strDimTextStyle;
    QString m_strCurLayer;
    int m_nDimClrE = 0;
    int m_nPdMode = 0;
    int m_nDimTix = 0;
    double m_dPaperScale = 1.0;
    double m_dScale2 = 1.0;
    std::vector<std::unique_ptr<CDXFTabLayerMember_t>> m_aLayerIn;
    std::map<QString, QString> m_mapFontIn;
    std::vector<std::unique_ptr<CDxfTermMark>> m_aTermMark;
    int m_nPaperWork[2] = {0, 0};
    int m_nPaperView[2] = {0, 0};
    double m_dScaleX = 1.0;
    double m_dScaleY = 1.0;
    double m_dOffsetX = 0.0;
    double m_dOffsetY = 0.0;
    int m_nInheritLineType = 1;
    int m_nInheritColor = 7;
    int m_nInheritLineWeight = -3;
    int m_nDimTextWork = 0;
    std::vector<std::unique_ptr<QString>> m_aDimTextPieces;
    int m_nDimTextCode = 0;
    int m_bInitScale = 0;
    int m_bInitAnnoDefaults = 0;
    int m_bTakeLayerNames = 0;
    int m_nOrdinateMode = -1;
    int m_nOutWork[2] = {0, 0};
    QString m_strOutWork;
    int m_nOutOptions[4] = {1, 0, 250, 250};
    double m_dOutWork[4] = {0.0, 0.0, 0.0, 0.0};
    // Dimension defaults of the drawing set by _coInitDxfAnotPropValue.
    double m_dDefArrowSize = 2.0;
    double m_dDefExtOffset = 1.0;
    double m_dDefOvershoot = 1.0;
    double m_dDefDimSpan = 1.0;
    uint8_t m_nDefDecPlaces = 3;
};
