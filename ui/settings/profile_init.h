#pragma once
// Initial-value files: the default attributes of new entities (CZlDef) in one file of all
// items (".De13", older ".De4") or in eleven files of one entity family each; the open and
// save dialogs of the settings pages over them, and the loading of the program's
// initial-value file into a new or opened drawing.

#include "ui/settings/profile.h"

#include <QString>
#include <QStringView>

class CZlBase;
class CZlDef;
class QWidget;

// An initial-value file of one family (or all), named per call. Fonts are stored by face
// name through the drawing's font table; m_nStatus tells why a write failed.
class CkProfileInitValue : public CkProfile {
public:
    // Families: 0 all items, 1 hole marks, 2 projections, 3 parts lists, 4 texts,
    // 5 dimensions, 6 dimension texts, 7 pointers, 8 hatching, 9 points, 10 OLE,
    // 11 geometric tolerances.
    static constexpr int kFamilyCount = 12;
    enum { STATUS_OK = 1, STATUS_FAILED = -2, STATUS_NOSPACE = -3 };
    // Free bytes a write needs.
    static constexpr int kWriteSpace = 3042;
    // Field sizes of the texts (characters, or bytes for the scale text, without the terminator).
    static constexpr int kScaleTextBytes = 254;
    static constexpr int kDiffTextMax = 255;
    static constexpr int kEntryTextMax = 64;
    static constexpr int kSubSignMax = 254;

    // base: the drawing whose font table and environment the files are read and written with.
    explicit CkProfileInitValue(CZlBase* base);

    // Reads family index (0-11; -1: the family of the file's extension) into the CZlDef at
    // def; 1, or 0 with the record unchanged.
    int ReadData(void* def, QStringView file, int index);
    // Writes family index (or that of the extension for -1) of the record; 1, or 0 with m_nStatus.
    int WriteData(void* def, QStringView file, int index);

    int m_nStatus = STATUS_OK;

    // The family table: current extension (".De13"), older extension (".De4"), dialog title
    // and filter text; empty outside 0-11.
    static QString FamilyExt(int index);
    static QString FamilyOldExt(int index);
    static QString FamilyTitle(int index);
    static QString FamilyFilter(int index);

protected:
    // With index -1: sets index to the family of the extension (current ones first, then
    // older ones) and gives 1; with 0-11: 1 when the extension is that family's. Else 0.
    int FileNameCheck(QStringView file, int& index);

    int ReadObjComm(CZlDef* def);
    int WriteObjComm(CZlDef* def);
    int ReadObjSymTxt(CZlDef* def);
    int WriteObjSymTxt(CZlDef* def);
    int ReadObjHole(CZlDef* def);
    int WriteObjHole(CZlDef* def);
    int ReadObjPrj(CZlDef* def);
    int WriteObjPrj(CZlDef* def);
    int ReadObjParts(CZlDef* def);
    int WriteObjParts(CZlDef* def);
    int ReadObjText(CZlDef* def);
    int WriteObjText(CZlDef* def);
    int ReadObjDimComm(CZlDef* def);
    int WriteObjDimComm(CZlDef* def);
    int ReadObjDimText(CZlDef* def);
    int WriteObjDimText(CZlDef* def);
    int ReadObjDimEx(CZlDef* def);
    int WriteObjDimEx(CZlDef* def);
    int ReadObjDimEr(CZlDef* def);
    int WriteObjDimEr(CZlDef* def);
    int ReadObjDimEntTxt(CZlDef* def);
    int WriteObjDimEntTxt(CZlDef* def);
    int ReadObjDimSubSign(CZlDef* def);
    int WriteObjDimSubSign(CZlDef* def);
    int ReadObjPointer(CZlDef* def);
    int WriteObjPointer(CZlDef* def);
    int ReadObjPointerEx(CZlDef* def);
    int WriteObjPointerEx(CZlDef* def);
    int ReadObjPntrEx2(CZlDef* def);
    int WriteObjPntrEx2(CZlDef* def);
    int ReadObjFill(CZlDef* def);
    int WriteObjFill(CZlDef* def);
    int ReadObjDot(CZlDef* def);
    int WriteObjDot(CZlDef* def);
    int ReadObjOLE(CZlDef* def);
    int WriteObjOLE(CZlDef* def);
    int ReadObjTolr(CZlDef* def);
    int WriteObjTolr(CZlDef* def);

    // Face name of a drawing font index; 1, or 0 without a drawing.
    int GetFontName(int index, QString& name);
    // Drawing font index of a face (added to the drawing's table when missing); 1, or 0
    // without a drawing.
    int GetFontNum(const QString& name, int& index);

private:
    // Reads or writes the sections of one family; 1 when every one succeeded.
    int readFamily(CZlDef* def, int index);
    int writeFamily(CZlDef* def, int index);

    CZlBase* m_pBase = nullptr;
};

// The open and save dialogs of the initial-value settings pages over CkProfileInitValue.
class CqnInitValue {
public:
    explicit CqnInitValue(CZlBase* base, QWidget* parent = nullptr);

    // Lets the user choose a file of family index (12: dimensions with the parts-list
    // filter added; allItems: the all-items filter added) and reads it into def. The family
    // read; -1 when cancelled or the read failed (message 2137); 0 for a file of another kind.
    int ReadData(int index, CZlDef* def, int allItems, QStringView file = {});
    // Lets the user choose a file and writes family index of def into it, telling a failure
    // by message (2105 with the path for too little space, else 2138). Always 1.
    int WriteData(void* def, int index, QStringView file = {});

    // The steps after the dialogs, on a chosen path: the read of family (0-11) with its
    // message on failure (the family, or -1), and the write with its messages (1).
    int ReadFile(int family, CZlDef* def, QStringView path);
    int WriteFile(void* def, int index, QStringView path);

    // The file last read through this object.
    QString m_strFile;

private:
    CZlBase* m_pBase;
    QWidget* m_pParent;
};

// Seeds the drawing's defaults from file (null: the program's initial-value setting file)
// as one all-items read, then fills the process-wide hatch values once. The read's result.
int ckLoadInitInfo(CZlBase* base, QStringView file = {});
