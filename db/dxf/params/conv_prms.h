#pragma once
// Options of DXF/DWG reading and writing. Each option is held twice: as the value string of
// its slot in a fixed table of keys (the form a parameter file holds) and as a decoded member
// that the readers and writers consult. Loading a parameter file decodes the strings into the
// members; saving encodes the members into the strings.

#include <QString>
#include <QStringList>

#include <cstdint>

// Number of option slots (keys of a parameter file), the end mark included.
constexpr int kDxfPrmSlotCn = 147;
// Largest parameter file the loader reads.
constexpr qint64 kDxfPrmFileMax = 1024 * 1024;

// The key of a slot ("$PRMVER" ... "$EOF"); empty outside 0 to kDxfPrmSlotCn - 1.
QString kDxfPrmKey(int slot);

// The input options.
struct _CZlDxfInPrmStrs {
    int m_nInDataSpace = 0;
    QString m_strInPaperSpaceName;
    int m_nInStrWidthSw = 0;
    int m_nInLwPolylineWidth = 0;
    int m_nInComplexLtCnv = 0;
    int m_nInConstructCnv = 0;
    int m_nInLineKindSw = 0;
    QString m_strInLineType[16];
    int m_nInAnotPropSw = 0;
    int m_nInPaperScaleSrc = 0;
    double m_dInPaperScale = 0;
    QString m_strInPaperScale;
    int m_nInArrowSizeSrc = 0;
    double m_dInArrowSize = 0;
    int m_nInDimOffsetSrc = 0;
    double m_dInDimOffset = 0;
    int m_nInOvershootSrc = 0;
    double m_dInOvershoot = 0;
    int m_nInDimSpanSrc = 0;
    double m_dInDimSpan = 0;
    int m_nInDecPlacesSrc = 0;
    int m_nInDecPlaces = 0;
    int m_nInDimStyleSw = 0;
    int m_nInDimText = 0;
    int m_nInDimValMode = 0;
    QString m_strInDimValSep;
    int m_nInHvaCnv = 0;
    int m_nInHeikouCnv = 0;
    int m_nIn2pAngLogic = 0;
    int m_nIn3pAngCnv = 0;
    int m_nInRadiusCnv = 0;
    int m_nInDiaCnv = 0;
    int m_nInKijyunCnv = 0;
    int m_nInNotDefCnv = 0;
    int m_nInDimAnalyzeTmType = 0;
    int m_nInAcadTmType = 0;
    QString m_strInTmArrowNames;
    QString m_strInTmDotNames;
    QString m_strInTmSlashNames;
    QString m_strInTmNotNames;
    int m_nInTmComplexEnt = 0;
    int m_nInTmVChar = 0;
    int m_nInTmDot = 0;
    int m_nInValUserText = 0;
    int m_nInDelFromText = 0;
    int m_nInPenMode = 0;
    QString m_strInColToPen[8];
    int m_nInColToPenDefault = 0;
    int m_nInLnwToPen[8] = {};
    int m_nInLnwToPenDefault = 0;
    // Pen number (1-8) of each colour number 0-255 and of each line-width number 0-24.
    uint8_t m_byInColorPen[256] = {};
    uint8_t m_byInLnwPen[25] = {};
};

// The output options.
struct _CZlDxfOutPrmStrs {
    int m_nOutDataType = 0;
    int m_nOutStrWidthSw = 0;
    int m_nOutSplineSegs = 0;
    int m_nOutLineKindSw = 0;
    QString m_strOutLineType[16];
    int m_nOutTextDimSw = 0;
    int m_nOutFontNameSw = 0;
    int m_nOutHiddenPictSw = 0;
    int m_nOutBlockSw = 0;
    int m_nOutStdDimSw = 0;
    int m_nOutCrunDimSw = 0;
    int m_nOutDhafDimSw = 0;
    int m_nOutOrddDimSw = 0;
    int m_nOutRadDimSw = 0;
    int m_nOutSsltDimSw = 0;
    int m_nOutRad3DimSw = 0;
    int m_nOutDiamDimSw = 0;
    int m_nOutDiam3DimSw = 0;
    int m_nOutCutDimSw = 0;
    int m_nOutAngDimSw = 0;
    int m_nOutAlenDimSw = 0;
    int m_nOutZadDimSw = 0;
    int m_nOutSymbolSw = 0;
    int m_nOutPointerSw = 0;
    int m_nOutColorType = 0;
    int m_nOutPenColor[8] = {};
    int m_nOutLineWidthSw = 0;
    int m_nOutLineWidth[8] = {};
    int m_nOutSplineMode = 0;
    int m_nOutTolerMode = 0;
    int m_nOutLayerMode = 0;
    int m_nOutWinFontSw = 0;
    int m_nOutHatchSw = 0;
    int m_nOutPaintSw = 0;
    double m_dOutPatternSize = 0;
    int m_nOutClineSw = 0;
};

class CZlDxfConvPrms {
public:
    CZlDxfConvPrms();
    virtual ~CZlDxfConvPrms();
    CZlDxfConvPrms(const CZlDxfConvPrms&) = default;
    CZlDxfConvPrms& operator=(const CZlDxfConvPrms&) = default;

    // Every option of both groups to its default, except the paper-space name, the
    // paper-scale text and the two pen tables.
    void ckSetDefault();
    // Refills the output line-type names for m_nOutLineKindSw: 0, 1, 3 the built-in lists,
    // 2 the non-empty values of the output line-type slots (upper case).
    void ckResetDxfOutLineType();

    // Loads a ".PRW", ".PRX" or ".PRY" file (any case) and decodes it. 1 when every option
    // decoded; 0 for another extension (nothing changes), a file that is present but not a
    // readable regular file of at most kDxfPrmFileMax bytes, or a value that does not decode.
    // A missing file reads as an empty text.
    int ckLoadParamFile(const QString& path);
    // Encodes the options and writes them to the path through a unique temporary file in the
    // same folder that is then renamed over the target. 0 when an option cannot be encoded
    // (no file touched); 1 when written. File errors throw plat::CFileException; the target
    // is then left as it was.
    int ckSaveParamFile(const QString& path);

    QString m_strParamFile;
    QString m_strComment;
    _CZlDxfInPrmStrs m_in;
    _CZlDxfOutPrmStrs m_out;
    // 1 once a load found no output colour type: later loads leave the colour options.
    int32_t m_bOutColorTypeDefaulted = 0;
    // The option value strings, index = slot.
    QStringList m_aValues;
    // "$PRMVER" of a loaded file; -1 until one gives it.
    int32_t m_nPrmVer = -1;

protected:
    int ckConvDxfInPrsStringsToValue();
    int ckConvDxfInLineStringsToValue();
    int ckConvDxfInAnotPropStringsToValue();
    int ckConvDxfInMeasureStringsToValue();
    int ckConvDxfInMeasureTextStringsToValue();
    int ckConvDxfInTrmStringsToValue();
    int ckConvDxfOutPrsStringsToValue();
    int ckConvDxfOutDimnSymbStringsToValue();
    int ckConvDxfOutLineStringsToValue();
    int ckConvDxfOutColorStringsToValue();
    int ckConvDxfIn3StateSw(int slot, int* value);
    int ckConvDxfInSdMeasureStringsToValue(int slot, int* value);
    int ckConvDxfInDdMeasureStringsToValue(int slot, int* value);
    int ckConvDxfInOrMeasureStringsToValue(int slot, int* value);
    int ckConvDxfInTrmTypeStringsToValue(int slot, int* value);

    int ckConvDxfInPrsValueToStrings();
    int ckConvDxfOutPrsValueToStrings();
    int ckConvDxfInLineValueToStrings();
    int ckConvDxfInAnotPropValueToStrings();
    int ckConvDxfInMeasureValueToStrings();
    int ckConvDxfInMeasureTextValueToStrings();
    int ckConvDxfInTrmValueToStrings();
    int ckConvDxfOutDimnSymbValueToStrings();
    int ckConvDxfOutLineValueToStrings();
    int ckConvDxfOutColorValueToStrings();
    int ckConvDxfInSdMeasureValueToStrings(int slot, const int* value);
    int ckConvDxfInDdMeasureValueToStrings(int slot, const int* value);
    int ckConvDxfInOrMeasureValueToStrings(int slot, const int* value);
    int ckConvDxfInTrmTypeValueToStrings(int slot, int value);

private:
    // Splits the file text into lines and stores the values of the known keys.
    void ckReadParamLines(const QString& text);
    // The whole file as written: code page 932, CR LF.
    QByteArray ckParamFileBytes() const;
    // Value string of a slot (empty when the table is short).
    const QString& slotText(int slot) const;
    void setSlot(int slot, const QString& text);
    // The non-empty values of 16 slots from firstSlot, upper case, into the 16 names.
    void takeUpperNames(int firstSlot, QString* names) const;
    // Leading decimal integer of a slot's value (0 when none).
    int slotInt(int slot) const;
    // Decodes one slot by its tokens (see conv_prms.cpp); 1 on success.
    int decodeTokens(int slot, int* member, int tokenSet, int otherValue = -1);
    int encodeTokens(int slot, int value, int tokenSet);
    // Rebuilds the colour-to-pen and line-width-to-pen tables from the members.
    void buildColorPenTable(bool fill);
    void buildLnwPenTable();
};

// Evaluates a numeric option text with the outside calculator into *value, clamped to
// [minimum, maximum]. 1 when evaluated within the bounds, and for an empty text (value
// unchanged); 0 when it cannot be evaluated (value unchanged) or was clamped.
int kDxfPrmEvalReal(const QString& text, double minimum, double maximum, double* value);
// The leading decimal integer (blanks, sign, digits), 0 when none; saturates at the int range.
int kDxfPrmLeadingInt(const QString& text);
// Checks a block-name list: letters, digits and "$*-_" (and "," when commas are allowed).
// On success the list is stored upper case in *member (an empty list changes nothing).
int kDxfPrmCheckNames(const QString& text, QString* member, bool allowComma);
// Sets the pen number of every colour the list names ("1,3,5-9") in the 256-entry table.
void kDxfPrmSetPenList(const QString& list, int pen, uint8_t* table);
