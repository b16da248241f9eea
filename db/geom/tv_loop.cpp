/*
 * Keeps a closed outline as a group of pieces plus a table of piece counts per chain, and tests,
 * draws, edits, copies and stores it. The table is built on demand: hit tests and the background
 * fill go through ckCheckChain, which analyses the pieces when the table is empty. Code that
 * changes the pieces has to keep the table in step, because a filled table is taken as current
 * without another look at the pieces.
 */
#include "db/geom/tv_loop.h"

#include "db/draw/dc.h"
#include "db/draw/kdc.h"
#include "db/draw/kui.h"
#include "db/draw/poly_clip_fill.h"
#include "db/file/records/rec_io.h"
#include "platform/file.h"

#include <new>

void _CTvLoop::_ckInit_CTvLoop() {
    m_subGrp.ckEmpty();
    m_nChain = 0;
    m_chainAr.clear();
}

int _CTvLoop::ckCheckChain() {
    if (!m_chainAr.empty()) return 1;
    if (m_nChain < 0) return 0;
    m_nChain = m_subGrp.ckCheckChain(&m_chainAr);
    // A result of 0 leaves the table empty, so the next call analyses again; a negative result is
    // kept in m_nChain and ends later calls early.
    if (m_nChain <= 0) m_chainAr.clear();
    return m_nChain > 0 ? 1 : 0;
}

int _CTvLoop::_ckCopy_CTvLoop(_CTvLoop& target) const {
    if (&target == this) return 1;
    // The target's table goes first, so a failed duplication leaves it marked as not analysed
    // instead of describing other pieces.
    target.m_chainAr.clear();
    target.m_nChain = 0;
    if (!m_subGrp._ckDup(target.m_subGrp)) return 0;
    target.m_nChain = m_nChain;
    if (m_nChain > 0) target.m_chainAr = m_chainAr;
    return 1;
}

int _CTvLoop::coRemoveAt(int i) {
    if (!m_subGrp.coRemoveAt(i)) return 0;
    int run = 0;
    for (int32_t& n : m_chainAr) {
        // The running sum finds the chain that holds piece i. With counts {3, 2} and i = 3, the
        // sum 3 is not above 3 but 5 is, so the table becomes {3, 1}.
        run += n;
        if (run > i) {
            --n;
            break;
        }
    }
    return 1;
}

void _CTvLoop::coRemoveSubEnts(const std::vector<int>& indexes) {
    // Going backwards keeps the remaining indexes valid when the list is ascending: for {1, 4},
    // removing 4 first leaves piece 1 in place.
    for (auto it = indexes.rbegin(); it != indexes.rend(); ++it) coRemoveAt(*it);
}

int _CTvLoop::_ckIsInSideLoop(const tagDVT2D& pt, int useV4) {
    if (!hasPieces()) return 0;
    if (ckCheckChain()) return m_subGrp._ckIsInSide(pt, m_nChain, m_chainAr.data(), 1.0);
    return useV4 ? m_subGrp._ckIsInSideV4(pt) : 0;
}

int _CTvLoop::_ckSelectCrossLoop(const tagDVT2D* seg) {
    if (!seg || !hasPieces() || !ckCheckChain()) return 0;
    return m_subGrp._ckSelectCross(seg, 1) > 0 ? 1 : 0;
}

void _CTvLoop::coDrawBkg(CKDC* dc) {
    if (!dc || !dc->thisDC()) return;
    if (!ckCheckChain()) return;
    const int n = int(m_chainAr.size());
    std::vector<int> per(std::size_t(n), 0);
    // The first pass has no point buffer and yields the total and the points per chain; the second
    // fills the buffer sized from it.
    const int total = m_subGrp._ckGetPolyPolygon(dc, n, m_chainAr.data(), per.data(), nullptr);
    if (total <= 2) return;
    std::vector<tagDVT2D> pts(static_cast<std::size_t>(total));
    m_subGrp._ckGetPolyPolygon(dc, n, m_chainAr.data(), per.data(), pts.data());
    CDC* cdc = dc->thisDC();
    const CKUi& ui = CKDC::sm_ckUI;
    const bool print = cdc->IsPrinting();
    CPen pen = print ? (ui.m_pcPenWhite ? *ui.m_pcPenWhite : CPen(PS_SOLID, 0, 0xFFFFFF))
                     : (ui.m_pcPenBkg ? *ui.m_pcPenBkg : CPen(PS_SOLID, 0, CKUi::sm_rgbBkg));
    CBrush brush = print ? (ui.m_hBrushWhite ? *ui.m_hBrushWhite : CBrush(BS_SOLID, 0xFFFFFF))
                         : (ui.m_hBrushBkg ? *ui.m_hBrushBkg : CBrush(BS_SOLID, CKUi::sm_rgbBkg));
    CPen* oldPen = cdc->SelectObject(&pen);
    CBrush* oldBrush = cdc->SelectObject(&brush);
    if (print) dc->_ckDrawPolyPolygonDC(pts.data(), per.data(), total, n, 0);
    else kDrawPolyPolygonClipDC(dc, pts.data(), per.data(), total, n, 0);
    // The old objects go back before the local pen and brush are destroyed, since the device
    // context must not keep a deleted object selected.
    if (oldBrush) cdc->SelectObject(oldBrush);
    if (oldPen) cdc->SelectObject(oldPen);
}

void _CTvLoop::ckWriteLoop(plat::CFile* file, BYTE flags) {
    if (!(flags & 0x40)) return;
    m_subGrp.ckWriteZil(file);
    // The table is written only behind the pieces, so 0x80 has no effect without 0x40.
    if (!(flags & 0x80)) return;
    zlrec::writeU32(file, uint32_t(m_nChain));
    for (int32_t i = 0; i < m_nChain && i < int32_t(m_chainAr.size()); ++i) zlrec::writeU32(file, uint32_t(m_chainAr[std::size_t(i)]));
}

int _CTvLoop::ckReadLoop(plat::CFile* file, BYTE flags) {
    m_chainAr.clear();
    if (!(flags & 0x40)) return 1;
    if (!m_subGrp.ckReadZil(file)) return 0;
    if (flags & 0x80) {
        int32_t n = 0;
        if (!zlrec::readI32(file, n)) return 0;
        // Each count takes four bytes: a count the file cannot hold is refused before reading.
        if (n > 0 && uint64_t(n) * 4 > zlrec::bytesLeft(file)) return 0;
        // The stored counts are read only to move the file position past them; the table itself is
        // rebuilt from the pieces below.
        for (int32_t i = 0; i < n; ++i) {
            int32_t c = 0;
            if (!zlrec::readI32(file, c)) return 0;
        }
        m_nChain = n;
        const int r = m_subGrp.ckCheckChain(&m_chainAr);
        if (r >= 0) m_nChain = r;
        else m_chainAr.clear();
    }
    return 1;
}

void _CTvLoop::ckWriteLoopZorp(plat::CFile* file, int plain) {
    auto write = [file, plain](CZlSubGrp& g) {
        if (plain) g.ckWrite(file);
        else g.ckWriteZil(file);
    };
    // Without pieces of type 314 nothing needs replacing, so the group is written directly and no
    // chain analysis runs.
    if (m_subGrp.coGetCnOfType(314) == 0) {
        write(m_subGrp);
        return;
    }
    CZlSubGrp copy;
    if (ckCheckChain()) {
        std::vector<int32_t> counts;
        m_subGrp.coGetZorpCZlSubGrp(int(m_chainAr.size()), m_chainAr.data(), copy, counts);
    }
    write(copy);
}

int _CTvBorder::_ckCopy_CTvBorder(_CTvBorder& target) const {
    const int ok = _ckCopy_CTvLoop(target);
    // The extent is copied even when the loop copy fails; the return value speaks for the loop
    // alone.
    target.m_reg = m_reg;
    return ok;
}
