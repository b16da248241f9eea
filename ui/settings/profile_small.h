#pragma once
// The small option files of the style folder: outside commands ("ZilOutCm.ini"), old-format
// save settings ("ZilOvfS.ini" or a ".ov5" file), PDF output parameters ("PdfParam.ini"),
// quick-button colours ("QBColr.ini"), parts-list forms ("ZilPList.ini") and value lists
// ("ZilVList.ini").

#include "platform/win_types.h"
#include "ui/settings/profile.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <cstddef>

// ---------------------------------------------------------------- outside commands

// Up to ten outside programs shown as commands: display name, command line and icon switch
// of each, in section "OutsideCmd". Command lines are kept as text; whoever runs one splits
// it into an argument list and never hands it to a shell.
class CkProfileOutsideCmd : public CkProfile {
public:
    static constexpr int kCommands = 10;
    static constexpr int kMaxNameLength = 20;

    // On the application profile until ReadData or WriteData names the file.
    CkProfileOutsideCmd();
    ~CkProfileOutsideCmd() override;

    // Reads commands 1-10 into emptied lists from the file (null or empty: "ZilOutCm.ini"
    // of the style folder). Missing names become "外部ｺﾏﾝﾄﾞn", a command line without a
    // double quote is enclosed in quotes, names are cut to 20 characters. Returns 1.
    int ReadData(QStringView file = {});
    // Writes commands 1-10 as held into the file named as for ReadData: 1, or 0 when a write
    // fails or the lists were never read.
    int WriteData(QStringView file = {});

    // n counts from 1; n outside 1 .. GetDataCount() gives an empty text and 0.
    int GetCmdLine(int n, QString& out) const;
    // The name; unless plain, "(未登録)" is appended for a command without a command line.
    int GetCmdName(int n, QString& out, int plain) const;
    WORD GetIconUse(int n) const;
    // Replace entry n; ignored for n outside 1 .. GetDataCount().
    void SetCmdLine(int n, const QString& text);
    void SetCmdName(int n, const QString& text);
    void SetIconUse(int n, int use);
    int GetDataCount() const { return int(m_cmdLines.size()); }

private:
    bool inRange(int n) const { return n >= 1 && n <= GetDataCount(); }
    void placeFile(QStringView file);

    QStringList m_cmdLines;
    QStringList m_names;
    QList<WORD> m_iconUse;
};

// ---------------------------------------------------------------- old-format save settings

// The settings of a save in an older program version's format: a packed record of 96 bytes.
// Bytes not named (13, 15, 17, 42-49, 66, 83, 92, 94, 95) are never touched by reading or
// writing.
#pragma pack(push, 1)
struct tagOvfStatus {
    BYTE protect;          // 0: protect switches (Attr1 0x20, Attr2 0x10, Attr3 0x02, Attr4 0x04, Attr5 0x08, Attr6 0x01)
    BYTE dimnColor;        // 1
    BYTE textColor;        // 2
    BYTE hatchType;        // 3
    BYTE clineColor;       // 4
    BYTE pen[8];           // 5-12
    BYTE reserved13;       // 13
    BYTE paintFigure;      // 14
    BYTE reserved15;       // 15
    BYTE fill;             // 16
    BYTE reserved17;       // 17
    double angle1;         // 18 (degrees)
    double angle2;         // 26 (degrees)
    double span1;          // 34
    BYTE reserved42[8];    // 42-49
    BYTE color[8];         // 50-57
    BYTE userColor[8];     // 58-65
    BYTE reserved66;       // 66
    BYTE line[8];          // 67-74
    BYTE userLine[8];      // 75-82
    BYTE reserved83;       // 83
    BYTE clineColors[8];   // 84-91
    BYTE reserved92;       // 92
    BYTE convHistory;      // 93
    BYTE reserved94[2];    // 94-95
};
#pragma pack(pop)
static_assert(sizeof(tagOvfStatus) == 96);
static_assert(offsetof(tagOvfStatus, angle1) == 18 && offsetof(tagOvfStatus, span1) == 34);
static_assert(offsetof(tagOvfStatus, convHistory) == 93);

class CkProfileOvfStatus : public CkProfile {
public:
    // On the application profile until ReadData or WriteData names the file.
    CkProfileOvfStatus();
    ~CkProfileOvfStatus() override;

    // Fills the 96-byte record from the file (null: "ZilOvfS.ini" of the style folder; else
    // a name ending in ".ov5" or ".ini"): 1, or 0 with the record unchanged when the name is
    // refused or any of the 64 keys is missing or empty.
    int ReadData(void* record, QStringView file);
    // Writes the record: 1, or 0 when the name is refused, the volume has fewer than 900
    // bytes free or a write fails (the keys before it stay written).
    int WriteData(const void* record, QStringView file);

private:
    bool placeFile(QStringView file);
};

// ---------------------------------------------------------------- PDF output parameters

// The options of PDF output in section "PDFCVPRM" of "PdfParam.ini".
class CkProfilePdfParam : public CkProfile {
public:
    CkProfilePdfParam();
    ~CkProfilePdfParam() override;

    WORD ReadPaperType();                    // "PAPER", 0
    void WritePaperType(WORD type);
    QString ReadViewName();                  // "VIEW", ""
    void WriteViewName(QStringView name);
    double ReadPaperWidth();                 // "WIDTH", 210.0
    void WritePaperWidth(double mm);
    double ReadPaperHeight();                // "HEIGHT", 297.0
    void WritePaperHeight(double mm);
    QString ReadTitle();                     // "TITLE", ""
    void WriteTitle(QStringView text);
    QString ReadAuthor();                    // "AUTHOR", ""
    void WriteAuthor(QStringView text);
    QString ReadSubject();                   // "SUBJECT", ""
    void WriteSubject(QStringView text);
    QString ReadKeyword();                   // "KEYWORD", ""
    void WriteKeyword(QStringView text);
    int ReadStroke2Polyline();               // "STROKE2POLY", 1
    void WriteStroke2Polyline(int value);
    QString ReadStroke2TTF_Name();           // "STROKE2TTF", "ＭＳ ゴシック"
    void WriteStroke2TTF_Name(QStringView face);
    int ReadEnableLayer();                   // "LAYER", 1
    void WriteEnableLayer(int value);
    int ReadOutHideLayer();                  // "OUTHIDELAYER", 1
    void WriteOutHideLayer(int value);
    int ReadOffLayer();                      // "OFFLAYER", 1
    void WriteOffLayer(int value);
    int ReadEnableLWidth();                  // "LWIDTH", 0
    void WriteEnableLWidth(int value);
    int ReadMonochrome();                    // "MONOCHROME", 0
    void WriteMonochrome(int value);
    int ReadFillColor();                     // "FILLCOLOR", 250
    void WriteFillColor(int value);
    int ReadHatchColor();                    // "HATCHCOLOR", 250
    void WriteHatchColor(int value);
    double ReadLTypeRatio();                 // "LTYPERATIO", 1.5
    int ReadPrintImageSw() { return 1; }     // always 1

private:
    int readFlag(QStringView key, int defaultValue);
};

// ---------------------------------------------------------------- quick-button colours

// Face and pressed colours of the 11 quick buttons ("QBFaceCol01" .., "QBPushCol01" .. of
// section "QButtonsColor", "%d,%d,%d"), with the built-in colours when a key is empty.
class CkProfileQBColor : public CkProfile {
public:
    static constexpr int kButtons = 11;

    CkProfileQBColor();
    CkProfileQBColor(CkAppProfile* app, QStringView fileName);
    ~CkProfileQBColor() override;

    // For n outside 1 .. 11 the built-in colour of button 1, without reading. Each number of
    // the text gives its low byte; missing numbers count as 0.
    void ReadQBtnFaceColor(int n, COLORREF& color);
    void ReadQBtnPushColor(int n, COLORREF& color);
    // Write nothing for n outside 1 .. 11.
    void WriteQBtnFaceColor(int n, COLORREF color);
    void WriteQBtnPushColor(int n, COLORREF color);

    // The built-in colours of button n (1 .. 11).
    static COLORREF DefaultFaceColor(int n);
    static COLORREF DefaultPushColor(int n);

private:
    void readColor(QStringView prefix, int n, COLORREF builtIn, COLORREF& color);
    void writeColor(QStringView prefix, int n, COLORREF color);
};

// ---------------------------------------------------------------- parts-list forms, value lists

// The parts-list forms: the list of forms ("Forms" of "FormList") and, per form section,
// "NumCols", "ValueProp" and "TitleName".
class CkProfilePListForm : public CkProfile {
public:
    CkProfilePListForm();
    ~CkProfilePListForm() override;

    // The current form's name, not owned; null or empty selects "標準" (and is set to it).
    const char16_t* m_pszFormName = nullptr;

    int ReadSectionList(QStringList& names);
    int WriteSectionList(const QStringList& names);
    // Appends the comma pieces of the key of the current form's section; 0 when it is empty.
    int ReadKeyList(QStringView key, QStringList& items);
    // Writes the joined items under the key of the current section; the write's result.
    int WriteKeyList(QStringView key, const QStringList& items);
    // The current form: column count, properties and, when those were found, titles; 1 when
    // both lists were found.
    int ReadEntryList(QStringList& properties, QStringList& titles, int& columns);
    // Replaces the current form's section; 0 when a write fails.
    int WriteEntryList(const QStringList& properties, const QStringList& titles, int& columns);

private:
    QString formSection();
};

// Named lists of recently used values, one key of section "ValList" per list.
class CkProfileValList : public CkProfile {
public:
    CkProfileValList();
    ~CkProfileValList() override;

    // Appends the comma pieces of the list; 0 when it is missing or empty.
    int ReadValList(QStringView name, QStringList& items);
    // Writes the items joined by commas (an empty list writes an empty value).
    int WriteValList(QStringView name, const QStringList& items);
};

namespace tvui {
// Appends the pieces of a comma list: an empty piece between commas counts, the one after a
// trailing comma does not.
void appendCommaPieces(const QString& text, QStringList& items);
} // namespace tvui
