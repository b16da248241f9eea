#pragma once
// Closed outlines carried by fills, paints, symbols and blocks: a composite curve with its
// chain table, and (for borders) the outline's extent.

#include "db/geom/reg2d.h"
#include "db/geom/sub_grp.h"

#include <cstdint>
#include <vector>

class CKDC;

// A closed outline: composite curve, chain count and per-chain piece counts.
class _CTvLoop {
public:
    _CTvLoop() = default;
    _CTvLoop(const _CTvLoop&) = delete;
    _CTvLoop& operator=(const _CTvLoop&) = delete;
    ~_CTvLoop() = default;

    // Drops pieces and chain table without keeping anything.
    void _ckInit_CTvLoop();
    // 1 when the chain table exists; 0 when the outline does not chain (negative count).
    // Otherwise analyses the chains; 0 until chain analysis of composite curves exists.
    int ckCheckChain();
    // Copies pieces, chain count and chain table into target (its previous ones are freed).
    // 0 when a piece cannot be copied.
    int _ckCopy_CTvLoop(_CTvLoop& target) const;
    // Fills the inside with the background; nothing until chain analysis exists.
    void coDrawBkg(CKDC* dc);

    // Whether the outline has pieces.
    bool hasPieces() const { return m_subGrp.ckGetCn() > 0; }
    CZlSubGrp& theSubGrp() { return m_subGrp; }
    const CZlSubGrp& theSubGrp() const { return m_subGrp; }
    int32_t ckGetChainCn() const { return m_nChain; }
    const std::vector<int32_t>& theChainAr() const { return m_chainAr; }

protected:
    CZlSubGrp m_subGrp;             // the pieces
    int32_t m_nChain = 0;           // 0 not analysed, > 0 chains, < 0 does not chain
    std::vector<int32_t> m_chainAr; // pieces per chain; empty until analysed
};

// An outline with its stored extent.
class _CTvBorder : public _CTvLoop {
public:
    // Copies the loop and the extent into target.
    int _ckCopy_CTvBorder(_CTvBorder& target) const;

    CKDReg2D m_reg; // extent of the outline; not set by the constructor
};
