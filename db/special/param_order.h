#pragma once
// Records through which parameters are listed, executed and renumbered.

#include "platform/win_types.h"

#include <QString>

#include <cstdint>
#include <vector>

class CZlParamEnt;

// One parameter as listed for execution.
struct _CKParamExe {
    static constexpr int kNameMax = 41;

    int32_t m_iEnt = -1;                  // index of the parametric entity in its group
    int32_t m_iID = 0;                    // its identifier (the parameter id of its points)
    int32_t m_nParam = 0;                 // its number
    double m_dCurVal = 0.0;               // measured value, as "%.10f" prints it
    double m_dNewVal = 0.0;               // value to execute
    USHORT m_wKind = 0;                   // parameter kind
    char16_t m_szName[kNameMax + 1] = {}; // variable name cut to 41 characters

    // The record of the entity at index: the measured value through "%.10f", the new value
    // equal to it, the name cut.
    void ckSet(int index, CZlParamEnt* ent);
    QString ckGetName() const { return QString::fromUtf16(m_szName); }
    // Sorts by ascending number (equal numbers in no defined order).
    static void s_ckSort_nParamInc(int n, _CKParamExe* records);
    // A value as the records carry it: printed with "%.10f" and read back.
    static double s_ckRoundValue(double v);
};

class CKParamExeAr : public std::vector<_CKParamExe> {
public:
    // 1 when a record's number differs from its position + 1.
    int ckIsParamOrderChanged() const;
    // Every record's number becomes its position + 1.
    void ckDoChxParamOrder();
    // For every record whose number differs from its position + 1: position + 1, its number
    // and its entity index; how many.
    int ckGetOrderChangedArs(std::vector<int>& positions, std::vector<int>& oldNumbers,
                             std::vector<int>& indexes) const;
};

// A renumbering triple.
struct _CKParam3N {
    int32_t m_iEnt = -1;
    int32_t m_iID = 0;
    int32_t m_nParam = 0;

    static void s_ckSort_nParamInc(int n, _CKParam3N* triples);
    // First index whose identifier is id; -1 when none.
    static int s_ckSearch_nID(int id, int n, const _CKParam3N* triples);
    // First i with number + i < triple i's number, else n: with the triples sorted, how many
    // of them come at or before number once inserted.
    static int s_ckGetOrderGE(int number, int n, const _CKParam3N* triples);
};

class CKParam3NAr : public std::vector<_CKParam3N> {};
