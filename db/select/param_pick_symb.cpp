// The outline of a symbol made from the selected loop, and the parameter points the loop's
// entities carry over to the symbol's border pieces.

#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/core/int_array.h"
#include "db/core/ppp_tbl.h"
#include "db/geom/ptrk_grp.h"
#include "db/geom/sub_grp.h"
#include "db/special/symb.h"

#include <vector>

namespace {

// A selected entity of this type makes the outline pieces carry the radius codes 509, 510 or 511
// as well as their point codes.
constexpr int kOutlineRadiusType = 45;

struct OutlineWriter {
    CZlPppTbl* out;
    int next;
    int track;
    int written = 0;

    // A refused item moves neither counter, so the next accepted one takes the same index.
    void put(int code, DWORD id) {
        if (out->ckExSet(next, _CZlPpp{WORD(track), WORD(code), id})) {
            ++next;
            ++written;
        }
    }
};

} // namespace

int CZlEnt::ckSelSegEntParamPnts(CZlPtrk& trk, CZlEnt** ents, CKIntAr& idx, int n, USHORT track, CZlPppTbl& out) {
    // An entity without a parameter table, or of a type other than line, circle, arc, oval,
    // elliptic arc or hole, carries nothing over.
    if (!m_pPppTbl || !ents) return 0;
    const int type = ckType();
    if (type != 1 && (type < 3 || type > 7)) return 0;
    const bool reversed = (trk.m_byAttr & _CZlSegk::A_INVERSE) != 0;
    const bool whole = (trk.m_byClose & _CZlSegk::C_CLOSE) != 0;
    OutlineWriter w{&out, n, track};
    for (int k = 0; k < idx.ckGetCn(); ++k) {
        // idx holds positions in ents; empty positions are passed over.
        CZlEnt* p = ents[idx[k]];
        if (!p) continue;
        const DWORD id = p->ckGetID();
        CZlPppTbl own;
        if (m_pPppTbl->ckGetParamPnts(id, own) == 0) continue;
        // The count comes from a separate call, and the loop over own in the line case depends on
        // it.
        own.ckSetCn(m_pPppTbl->ckGetParamCn(id), 0);
        const bool radius = p->ckType() == kOutlineRadiusType;
        switch (type) {
        case 1: // the line's own points, turned with the track when it is a single one
            for (int i = 0; i < own.ckGetCn(); ++i) {
                int code = own.ckGetItemI(i)->m_wPntCode;
                // A reversed track swaps start and end codes in pairs: 607 becomes 608 and 610
                // becomes 609. This is done only for a single point; with several, the codes are
                // kept.
                if (own.ckGetCn() == 1 && reversed)
                    code = (code == 607 || code == 609 || code == 611) ? code + 1 : code - 1;
                w.put(code, id);
            }
            break;
        case 3: // circle
        case 7: // hole
        case 5: // oval
            if (radius) {
                if (type == 5) {
                    w.put(510, id);
                    w.put(511, id);
                } else {
                    w.put(509, id);
                }
            }
            w.put(607, id);
            // A closed piece needs just 607. When the track uses only part of the figure, 608 and
            // 609 are added, which gives the same three codes as an arc.
            if (!whole) {
                w.put(608, id);
                w.put(609, id);
            }
            break;
        default: // arc (4), elliptic arc (6)
            if (radius && type == 4) w.put(509, id);
            if (radius && type == 6) {
                w.put(510, id);
                w.put(511, id);
            }
            w.put(607, id);
            w.put(608, id);
            w.put(609, id);
            break;
        }
    }
    return w.written;
}

int CZlPtrkGrp::ckSelSubEntParamPnts(CZlEnt** ents, CKIntAr& params, CZlPppTbl& out) {
    int total = 0;
    for (int i = 0; i < ckGetCn(); ++i) {
        CZlPtrk& t = ckGetAt(i);
        CZlEnt* e = t.m_ent.thisEnt();
        if (!e || !e->m_pPppTbl) continue;
        // total is both the running sum and the index at which the next track starts writing, so
        // the items of all tracks follow one another without gaps. Tracks are numbered from 1.
        total += e->ckSelSegEntParamPnts(t, ents, params, total, USHORT(i + 1), out);
    }
    out.ckSetCn(total, 0);
    return total;
}

int CZlEntGrp::ckGetSymbOutLine(CZlSymb* symb, int carry) {
    CZlPtrkGrp* loop = thisPtrkGrpLoop();
    if (!symb || !loop || loop->ckGetCn() == 0) return 0;
    _CTvBorder& border = symb->m_border;
    border._ckInit_CTvLoop();
    // The border has already been reset here, so a failure leaves the symbol without its former
    // outline. The earlier return of 0 does not touch it.
    if (!loop->ckGetCZlSubGrp(&border.theSubGrp())) return 0;
    border.ckCheckChain();
    border.m_reg.kPreReg();
    border.theSubGrp().ckCalReg2D(&border.m_reg);
    std::vector<int> selected;
    // From here on the outline stands and the result is 1, whether or not parameter points can be
    // carried.
    if (!carry || _ckGetSelParamEntAr(selected) == 0) return 1;
    CKIntAr params;
    for (int i : selected)
        params.kInc(i);
    CZlPppTbl out;
    if (loop->ckSelSubEntParamPnts(ckGetEntData(), params, out) > 0) {
        // The symbol's old points are removed only once new ones exist; an empty result keeps both
        // the points and the option bit as they were.
        symb->_ckRemoveParamPnts();
        symb->ckIncParamPnts(out);
        symb->m_byOpt |= CZlEnt::OPT_PPP;
    }
    return 1;
}
