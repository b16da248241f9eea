#pragma once
// CkProfileDragMenu: the commands of the drag menu's four arms (up to ten places each),
// stored by command name in "ZilDragM.ini" of the style folder through CkPFile.

#include "platform/win_types.h"

#include <QList>

class CkProfileIdInfo;

class CkProfileDragMenu {
public:
    // Arm codes.
    static constexpr int kArmTop = -5, kArmBottom = -6, kArmRight = -7, kArmLeft = -8;
    // An empty place on an arm.
    static constexpr UINT kEmpty = UINT(-13);
    // Places per arm in the file.
    static constexpr int kPlaces = 10;

    CkProfileDragMenu();
    virtual ~CkProfileDragMenu();
    CkProfileDragMenu(const CkProfileDragMenu&) = delete;
    CkProfileDragMenu& operator=(const CkProfileDragMenu&) = delete;

    // Stores the table (not owned) and reads the file.
    void SetIdInfo(CkProfileIdInfo* idInfo);
    // Sets every arm to ten empty places, then loads "ZilDragM.ini"; 0 without a table or
    // when the file cannot be read, else 1. Unknown names become -1.
    int Read();
    // Writes places 0-9 of every arm (a place an arm lacks, or a command without a name, is
    // written empty); 0 without a table or when the file cannot be written, else 1.
    int Write();

    // Empties ids and copies the arm into it (nothing for another code).
    void GetCmdId(int arm, QList<UINT>* ids) const;
    // Replaces the arm by a copy of ids (another code changes nothing).
    void SetCmdId(int arm, const QList<UINT>* ids);

    int IsShow() const { return m_bShow; }
    int GetHeight() const { return m_nHeight; }
    int IsWidthType() const { return m_bWidthType; }
    int GetSepWidth() const { return m_nSepWidth; }
    int GetEbableRate() const { return m_nEnableRate; }

private:
    const QList<UINT>* arm(int code) const;
    QList<UINT>* arm(int code);

    CkProfileIdInfo* m_pIdInfo = nullptr;
    QList<UINT> m_arrTop;
    QList<UINT> m_arrBottom;
    QList<UINT> m_arrRight;
    QList<UINT> m_arrLeft;
    int m_bShow = 0;
    int m_nHeight = 50;
    int m_bWidthType = 0;
    int m_nSepWidth = 0;
    int m_nEnableRate = 50;
};
