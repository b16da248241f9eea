#pragma once
// Figure entities: entities whose visible pieces may be trimmed by symbols lying over them.

#include "db/core/entity.h"

#include <memory>

class CZlSubGrp;

// A figure entity (line, arc, circle, oval, elliptic arc, NURBS). Copies copy the trimmed pieces.
class CZlEntFig : public CZlEnt {
public:
    CZlEntFig();
    CZlEntFig(const CZlEntFig& o);
    CZlEntFig& operator=(const CZlEntFig& o);
    ~CZlEntFig() override;

    // Empties the trimmed pieces and clears the pop-in flag, then the validity word.
    void coInvalidate() override;
    // Rotates the entity and its trimmed pieces, then recalculates the extent.
    void ckPrintRotate(const tagDVT2D* base, double sin, double cos, CZlEntGrp* grp) override;
    // 0 for figures.
    UINT coKind() override;

    // True when the trimmed piece group holds more than one piece.
    bool IsTrimed() const;
    // Clears the pop-in flag and deletes the trimmed pieces.
    void coEmptyTrimFig();
    // Trims the figure by the n masks of the group: hidden whole sets the pop-in flag,
    // otherwise the pieces with the hidden ones flagged are kept.
    void _coTrimFig(CZlEntGrp* grp, int n, const int* masks);
    // Does nothing; trimming goes through _coTrimFig.
    void coTrimFig(CZlEntGrp* grp, int mode);
    // Gives the other figure a copy of this figure's trimmed pieces (or none).
    void _coCopyTrimFig(CZlEntFig* other);
    // Draws the trimmed pieces, hidden ones in the hidden style.
    int coDrawTrim(CKDC* dc);

    std::unique_ptr<CZlSubGrp> m_pTrimGrp; // visible pieces after trimming; null when not trimmed
};
