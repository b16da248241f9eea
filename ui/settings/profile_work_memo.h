#pragma once
// CkProfileWorkMemo: what the program remembers of the user's work between runs, in
// "ZilWork.ini" of the style folder: last folders of the file dialogs, print options, window
// places, bar sizes, the drawing-file search, the symbol-manager pane and the lists of
// recently entered texts ("文字入力") and dimension texts ("寸法文字").

#include "platform/geometry.h"
#include "ui/settings/profile.h"

#include <QStringList>

class CkProfileWorkMemo : public CkProfile {
public:
    // Longest entered-text list read.
    static constexpr int kMaxInTexts = 200;
    // Texts kept by AddInTextString.
    static constexpr int kKeptInTexts = 20;
    // Longest search word or property list read (a larger stored count is taken as this).
    static constexpr int kMaxSearchItems = 1000;

    CkProfileWorkMemo();
    ~CkProfileWorkMemo() override;

    // ---- "LastPath". A stored "DataPath" or "SymPath" gets a trailing separator.
    QString GetLastDataPath();                   // "DataPath", data folder 1
    void WriteLastDataPath(QStringView folder);
    QString GetLastDataPathSave();               // "DataPathSave", GetLastDataPath()
    void GetLastDataPathSave(QStringView folder);
    QString GetLastDataPathAdd();                // "DataPathAdd", GetLastDataPath()
    void GetLastDataPathAdd(QStringView folder);
    QString GetLastDataPathAttr();               // "DataPathAttr", GetLastDataPath()
    void GetLastDataPathAttr(QStringView folder);
    QString GetLastSymDataPath();                // "SymPath", data folder 1
    void WriteLastSymDataPath(QStringView folder);
    QString GetLastSymDataPathSave();            // "SymPathSave", GetLastSymDataPath()
    void WriteLastSymDataPathSave(QStringView folder);
    QString GetLastTextDataPath();               // "TextPath", data folder 1
    void WriteLastTextDataPath(QStringView folder);
    QString GetLastImageDataPath();              // "ImagePath", data folder 1
    void WriteLastImageDataPath(QStringView folder);
    QString GetLastStylePath(unsigned kind);     // "StylePath_<kind>", ""
    void WriteLastStylePath(unsigned kind, QStringView folder);

    // ---- "PrintOption": 1 for any non-zero value
    int GetPrtOpt_PenCol();                      // "FixPenCol", 0
    void WritePrtOpt_PenCol(int value);
    int GetPrtOpt_BlackWhite();                  // "BlackWhite", 0
    void WritePrtOpt_BlackWhite(int value);
    int GetPrtOpt_GrayScale();                   // "GrayScale", 0
    void WritePrtOpt_GrayScale(int value);
    int GetPrtOpt_PenWidth();                    // "PenWidth", 0
    void WritePrtOpt_PenWidth(int value);
    int GetPrtOpt_RasterOut();                   // "RasterOut", 1
    void WritePrtOpt_RasterOut(int value);

    // ---- "WndInf": <name>_PosX, _PosY, _PosCX, _PosCY
    CPoint GetWindowPos(QStringView name);
    void WriteWindowPos(const CPoint& pos, QStringView name);
    CSize GetWindowSize(QStringView name);
    void WriteWindowSize(const CSize& size, QStringView name);

    // ---- "WBar_<n>": FCX, FCY (floating), DCX, DCY (docked)
    void ReadWndBarInfo(int n, CSize& floating, CSize& docked);
    void WriteWndBarInfo(int n, const CSize& floating, const CSize& docked);

    // ---- "FileSrhOpt"
    // "FSOption" as "0x%8x"; 0 when missing, empty or not in that form.
    DWORD ReadFileSearchOpt();
    void WriteFileSearchOpt(DWORD value);
    // "FSStringNum" entries from "FSString1" ..
    void ReadFileSearchStrings(QStringList& list);
    void WriteFileSearchStrings(const QStringList& list);
    // "FSPropNum" / 2 pairs: "FSProp" 2k-1 the name, "FSProp" 2k the value.
    void ReadFileSearchProp(QStringList& names, QStringList& values);
    // Writes nothing unless both lists have the same size.
    void WriteFileSearchProp(const QStringList& names, const QStringList& values);

    // ---- "SymbMan"
    int ReadSymbManIconKind();                   // "SymbMan_Icon", 1
    void WriteSymbManIconKind(int kind);
    // "SymbMan_State": six integers; those the text does not hold keep the caller's values.
    void ReadSymbManState(int& a, int& b, int& c, int& d, int& e, int& f);
    void WriteSymbManState(int a, int b, int c, int d, int e, int f);
    // "SymbMan_Pos": the first integer, left, top, right, bottom, the last integer.
    void ReadSymbManPos(int& first, CRect& rect, int& last);
    void WriteSymbManPos(int first, const CRect& rect, int last);

    // ---- entered texts ("文字列1" ..)
    // Makes "文字入力" current and appends its texts up to the first empty one (at most 200).
    void ReadInTextList(QStringList& list);
    // Writes the non-empty texts into the current section as 文字列1 .. (deletes nothing).
    void WriteInTextList(const QStringList& list);
    // Empties every entry ReadInTextList finds.
    void ClearInTextList();
    // The same for "寸法文字"; the writer replaces the section.
    void ReadTolrTxtList(QStringList& list);
    void WriteTolrTxtList(const QStringList& list);
    // Puts a text at the front of the entered texts (CR LF as U+E084 when convert is set),
    // without a duplicate, keeping 20. 0 for an empty text or when another process held the
    // list too long, else 1.
    static int AddInTextString(const QString& text, int convert);
    static void ClearInText();

private:
    QString lastPath(QStringView key, bool separator, const QString& fallback);
    int printOption(QStringView key, int defaultValue);
    void readTextList(QStringView section, QStringList& list);
};
