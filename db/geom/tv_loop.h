#pragma once
// Closed outlines carried by fills, paints, symbols and blocks: a composite curve with its
// chain table, and (for borders) the outline's extent.

#include "db/geom/reg2d.h"
#include "db/geom/sub_grp.h"

#include <cstdint>
#include <vector>

namespace plat {
class CFile;
}
class CKDC;
class CKIntAr;
class CZlEnt;
class CZlEntGrp;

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
    // Otherwise analyses the chains (CZlSubGrp::ckCheckChain), keeps the result as the chain
    // count and answers whether any chain closed.
    int ckCheckChain();
    // Copies pieces, chain count and chain table into target (its previous ones are freed).
    // 0 when a piece cannot be copied.
    int _ckCopy_CTvLoop(_CTvLoop& target) const;
    // Deletes piece i; the chain that held it loses one piece. 0 when i is out of range.
    int coRemoveAt(int i);
    // coRemoveAt for the listed indexes, from the last entry to the first.
    void coRemoveSubEnts(const std::vector<int>& indexes);
    // Fills the inside of the chains with the background (white when printing).
    void coDrawBkg(CKDC* dc);
    // Hit test of fills and paints: 1 when pt lies inside the chains (analysed on first use);
    // an outline without chains answers by the test without chain table when useV4 is set,
    // else 0.
    int _ckIsInSideLoop(const tagDVT2D& pt, int useV4);
    // Crossing test of fills and paints: 1 when the outline chains and the segment (two
    // points) crosses one of its pieces.
    int _ckSelectCrossLoop(const tagDVT2D* seg);

    // With flag 0x40 the composite curve, with 0x80 also the chain table.
    void ckWriteLoop(plat::CFile* file, BYTE flags);
    // Reads what ckWriteLoop wrote and analyses the chains again; 0 when the composite curve
    // cannot be read.
    int ckReadLoop(plat::CFile* file, BYTE flags);
    // Writes the composite curve with NURBS pieces replaced by lines (an outline that does not
    // chain is written empty); plain selects the oldest layout.
    void ckWriteLoopZorp(plat::CFile* file, int plain);

    // Whether the outline has pieces.
    bool hasPieces() const { return m_subGrp.ckGetCn() > 0; }
    CZlSubGrp& theSubGrp() { return m_subGrp; }
    const CZlSubGrp& theSubGrp() const { return m_subGrp; }
    int32_t ckGetChainCn() const { return m_nChain; }
    const std::vector<int32_t>& theChainAr() const { return m_chainAr; }
    // Sets the chain count and the pieces per chain as they are known (no analysis).
    void ckSetChainTable(int32_t n, const std::vector<int32_t>& counts) {
        m_nChain = n;
        m_chainAr = counts;
    }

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
    // Splits the entities of grp by the outline (the rectangle of region when it has no
    // pieces; construction lines left out). 1 when some piece lies inside: indexes receives
    // the entities cut (each once), outsideEnts and insideEnts new entities of the pieces
    // (owned by the caller). 0, nothing made, otherwise or when the outline does not chain.
    int _ckGetTrimAr(CZlEntGrp* grp, const CKDReg2D& region, CKIntAr& indexes, std::vector<CZlEnt*>& outsideEnts,
                     std::vector<CZlEnt*>& insideEnts);

    CKDReg2D m_reg; // extent of the outline; not set by the constructor
};
