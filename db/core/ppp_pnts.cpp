// The points that parameter-point items name on entities and pieces: extents, marks and the
// check of tables read from files.

#include "db/core/entity.h"
#include "db/core/ppp_tbl.h"
#include "db/core/sub_ent.h"
#include "db/draw/kdc.h"
#include "db/geom/reg2d.h"
#include "db/geom/sub_grp.h"
#include "db/special/block.h"

#include <vector>

namespace {

constexpr int kPppLineType = 1;
constexpr int kPppCircType = 3;
constexpr int kPppOvalType = 5;
constexpr int kPppHoleType = 7;
constexpr int kPppLinePiece = 257;
constexpr int kPppCircPiece = 259;
constexpr int kPppOvalPiece = 261;

bool pppInRange(int code) {
    return code > 600 && code < 821;
}

bool pppWholeType(int type) {
    return type == kPppCircType || type == kPppOvalType || type == kPppHoleType;
}

// The pieces an entity offers points of: its composite curve, none for a block standing for a
// symbol.
CZlSubGrp* pppPieces(CZlEnt* ent) {
    if (ent->ckType() == 99 && static_cast<CZlBlock*>(ent)->coIsBlkSymb()) return nullptr;
    return ent->ckGetSubGrp();
}

// Feature points of an entity or piece.
std::vector<tagDVT2D> pppFeatures(CKObjZil* obj) {
    int n = 0;
    const tagDVT2D* p = obj ? obj->ckGetPaFeatureVts(&n, nullptr, nullptr) : nullptr;
    return (p && n > 0) ? std::vector<tagDVT2D>(p, p + n) : std::vector<tagDVT2D>();
}

// The line rule: 607, 609 and 611 the start, 613 and 614 both ends, other codes up to 614
// the end; 2 both, 0 start, 1 end, -1 none.
int pppLinePoint(int code) {
    if (code == 607 || code == 609 || code == 611) return 0;
    if (code == 613 || code == 614) return 2;
    return code <= 614 ? 1 : -1;
}

// Walks the items of one piece or of the entity itself (piece 0). An item counts as bad only
// where the list it names is known: an entity or piece that offers no points (or whose points
// are not offered yet), or an entity without a curve, leaves its items passed over, not bad.
struct PppWalk {
    CZlEnt* ent;
    zlppp::Visitor* v; // null: only check
    int bad = 0;

    void feature(const std::vector<tagDVT2D>& pts, int k) {
        if (k >= 0 && k < int(pts.size())) {
            if (v) v->point(pts[size_t(k)]);
        } else if (!pts.empty()) {
            ++bad;
        }
    }

    // The line rule over the line's (or line piece's) two points.
    void line(int code, const std::vector<tagDVT2D>& pts) {
        const int w = pppLinePoint(code);
        if (w < 0) {
            ++bad;
        } else if (v) {
            if (w != 1) v->point(pts[0]);
            if (w != 0) v->point(pts[1]);
        }
    }

    void own(const _CZlPpp& it, const std::vector<tagDVT2D>& pts) {
        const int code = it.m_wPntCode;
        const int type = ent->ckType();
        if (type == kPppLineType && pts.size() >= 2) {
            line(code, pts);
            return;
        }
        const int k = code < 607 ? 0 : code - 607;
        if (pppWholeType(type)) {
            if (k >= int(pts.size()))
                bad += pts.empty() ? 0 : 1;
            else if (v)
                v->whole(ent, 0);
            return;
        }
        feature(pts, k);
    }

    void piece(const _CZlPpp& it, CZlSubEnt* s, int sub, const std::vector<tagDVT2D>& pts) {
        const int code = it.m_wPntCode;
        if (!s || code < 607) {
            if (pppPieces(ent)) ++bad;
            return;
        }
        const int type = s->ckType();
        if ((type == kPppCircPiece || type == kPppOvalPiece) && code == 607) {
            if (v) v->whole(ent, sub);
            return;
        }
        if (type == kPppLinePiece && pts.size() >= 2) {
            line(code, pts);
            return;
        }
        feature(pts, code - 607);
    }

    void run(int n, const _CZlPpp* items) {
        const std::vector<tagDVT2D> own0 = pppFeatures(ent);
        CZlSubGrp* g = pppPieces(ent);
        int lastSub = -1;
        CZlSubEnt* s = nullptr;
        std::vector<tagDVT2D> subPts;
        for (int i = 0; i < n; ++i) {
            if (!pppInRange(items[i].m_wPntCode)) continue;
            const int sub = items[i].m_wFlag;
            if (sub == 0) {
                own(items[i], own0);
                continue;
            }
            if (sub != lastSub) {
                lastSub = sub;
                s = (g && sub - 1 < g->ckGetCn()) ? g->ckGetObj(sub - 1) : nullptr;
                subPts = pppFeatures(s);
            }
            piece(items[i], s, sub, subPts);
        }
    }
};

struct PppRegVisitor : zlppp::Visitor {
    CKDReg2D* reg;
    explicit PppRegVisitor(CKDReg2D* r) : reg(r) {}
    void point(const tagDVT2D& p) override { reg->kExpand(p); }
    void whole(CZlEnt* ent, int piece) override {
        CKDReg2D r;
        r.kPreReg();
        if (piece == 0) {
            ent->ckGetReg2D(&r);
        } else {
            CZlSubEnt* s = ent->ckGetSubGrp()->ckGetObj(piece - 1);
            s->ckCalReg2D(&r, nullptr);
        }
        reg->kExpand(r);
    }
};

struct PppMarkVisitor : zlppp::Visitor {
    CKDC* dc;
    explicit PppMarkVisitor(CKDC* d) : dc(d) {}
    void point(const tagDVT2D& p) override { dc->kDrawMarkX(p); }
    void whole(CZlEnt* ent, int piece) override {
        CKObjZil* obj = piece == 0 ? static_cast<CKObjZil*>(ent) : ent->ckGetSubGrp()->ckGetObj(piece - 1);
        for (const tagDVT2D& p : pppFeatures(obj))
            dc->kDrawMarkX(p);
    }
};

} // namespace

void zlppp::visitParamPnts(CZlEnt* ent, int n, const _CZlPpp* items, Visitor& v) {
    if (!ent || n <= 0 || !items) return;
    PppWalk w{ent, &v};
    w.run(n, items);
}

int zlppp::isValidParamPnt(CZlEnt* ent, const _CZlPpp& item) {
    if (!ent) return 0;
    PppWalk w{ent, nullptr};
    w.run(1, &item);
    return w.bad == 0 ? 1 : 0;
}

int zlppp::dropBadParamPnts(CZlEnt* ent) {
    if (!ent || !ent->m_pPppTbl) return 0;
    CZlPppTbl& t = *ent->m_pPppTbl;
    int dropped = 0;
    for (int i = t.ckGetCn() - 1; i >= 0; --i) {
        if (isValidParamPnt(ent, *t.ckGetItemI(i))) continue;
        t.ckDel(i);
        ++dropped;
    }
    if (t.ckGetCn() == 0) {
        ent->_ckRemoveParamPnts();
        ent->m_byOpt &= BYTE(~CZlEnt::OPT_PPP);
    }
    return dropped;
}

int CZlEnt::ckGetParamPntsReg2D(int n, _CZlPpp* items, CKDReg2D* reg) {
    if (n <= 0 || !items || !reg) return 0;
    reg->kPreReg();
    PppRegVisitor v(reg);
    zlppp::visitParamPnts(this, n, items, v);
    return 1;
}

int CZlEnt::ckDrawParamPnts(CKDC* dc, int n, _CZlPpp* items) {
    if (!dc || n <= 0 || !items) return 0;
    PppMarkVisitor v(dc);
    zlppp::visitParamPnts(this, n, items, v);
    return 1;
}
