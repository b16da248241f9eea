// Tolerance frames, tolerance leaders and datums for older revisions: the plain entities that
// draw them, and the most records that conversion adds to a save.

#include "db/file/records/older_write.h"

#include "db/core/base.h"
#include "db/core/circ.h"
#include "db/core/ent_grp.h"
#include "db/core/env.h"
#include "db/core/line.h"
#include "db/core/paint.h"
#include "db/special/datum.h"
#include "db/special/gt_ent.h"
#include "db/special/tol_ln.h"
#include "db/special/toler.h"
#include "db/text/atext.h"

#include <cmath>

namespace {

constexpr double kGtTol = 1e-6;

double gtDist(const tagDVT2D& a, const tagDVT2D& b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

// The attributes of a made entity: the source's, flag bits 0 and 1 cleared, line type 1, no
// symbol-member mark.
_CZlEntAttr gtPartAttr(const CZlEnt& src) {
    _CZlEntAttr a = src;
    a.m_wFlag &= WORD(~(_CZlEntAttr::CLINE | _CZlEntAttr::SELECTED));
    a.m_byLType = 1;
    return a;
}

void gtLine(std::vector<CZlEnt*>& out, const _CZlEntAttr& a, const tagDVT2D& p, const tagDVT2D& q) {
    if (gtDist(p, q) <= kGtTol) return;
    auto* l = new CZlLine(a, p, q);
    l->m_bySymb = 0;
    out.push_back(l);
}

void gtCircle(std::vector<CZlEnt*>& out, const _CZlEntAttr& a, const tagDVT2D& c, double r, bool filled) {
    if (filled) {
        auto* p = new CZlPaint();
        static_cast<_CZlEntAttr&>(*p) = a;
        p->m_bySymb = 0;
        p->theSubGrp().ckStackCircle(0, c, r, 0);
        p->ckCheckChain();
        out.push_back(p);
        return;
    }
    auto* e = new CZlCirc(c, r);
    static_cast<_CZlEntAttr&>(*e) = a;
    e->m_bySymb = 0;
    out.push_back(e);
}

void gtLeader(std::vector<CZlEnt*>& out, const _CZlEntAttr& a, const _CTvTolerL& l) {
    const int n = l.m_pts.ckGetCn();
    for (int i = 0; i + 1 < n; ++i)
        gtLine(out, a, l.m_pts.GetAt(i), l.m_pts.GetAt(i + 1));
}

// The extension line along the leader's direction, in its own colour and pen.
void gtHLine(std::vector<CZlEnt*>& out, const _CZlEntAttr& a, const _CTvTolerL& l, double s) {
    tagDVT2D h[2];
    if (!l.coHasHLine() || !l._coCalLineH(s, h)) return;
    _CZlEntAttr ha = a;
    ha.m_mcColor1 = l.m_mcH;
    ha.m_byPen1 = l.m_byHPen;
    gtLine(out, ha, h[0], h[1]);
}

double gtPaperScale(CZlEntGrp* grp) {
    double s = 1.0;
    if (CZlBase* b = grp ? grp->thisDbBase() : nullptr) b->ckGetCZlEnv()->ckGetPScale(&s, nullptr);
    return s;
}

} // namespace

int zlolder::termMark2EntAr(int kind, const tagDVT2D& tip, const tagDVT2D& from, double size,
                            std::vector<CZlEnt*>& out, const _CZlEntAttr& attr) {
    const double d = gtDist(tip, from);
    if (d < kGtTol) return int(out.size());
    const tagDVT2D u{(tip.x - from.x) / d, (tip.y - from.y) / d};
    switch (kind) {
    case 1: {
        const double c = std::cos(M_PI / 18), s = std::sin(M_PI / 18);
        const tagDVT2D a{u.x * c - u.y * s, u.x * s + u.y * c}, b{u.x * c + u.y * s, -u.x * s + u.y * c};
        gtLine(out, attr, tip, {tip.x - size * a.x, tip.y - size * a.y});
        gtLine(out, attr, tip, {tip.x - size * b.x, tip.y - size * b.y});
        break;
    }
    case 2: {
        tagDVT2D w = u;
        if (w.x < -kGtTol || (std::fabs(w.x) <= kGtTol && w.y < 0)) w = {-w.x, -w.y};
        const double k = std::sqrt(0.5);
        const tagDVT2D v{size * (w.x * k - w.y * k), size * (w.x * k + w.y * k)};
        gtLine(out, attr, {tip.x + v.x, tip.y + v.y}, {tip.x - v.x, tip.y - v.y});
        break;
    }
    case 3:
        gtCircle(out, attr, tip, size / 6, false);
        break;
    case 4:
        gtCircle(out, attr, tip, size / 6, true);
        break;
    default:
        break;
    }
    return int(out.size());
}

int CZlGtEnt::ckDup2Block(std::vector<CZlEnt*>& out, CZlEntGrp* grp) {
    const size_t first = out.size();
    const double s = gtPaperScale(grp);
    CZlBase* db = grp ? grp->thisDbBase() : nullptr;
    const _CZlEntAttr a = gtPartAttr(*this);
    const int type = ckType();
    if (type == 60 || type == 61) {
        auto* l = dynamic_cast<CZlTolLn*>(this);
        if (!l || l->m_pts.ckGetCn() < 2) return 0;
        gtLeader(out, a, *l);
        if (type == 60) {
            auto* t = static_cast<CZlToler*>(l);
            tagDVT2D link[2];
            if (t->coGetFrameLinkLn(db, link)) gtLine(out, a, link[0], link[1]);
        }
        zlolder::termMark2EntAr(l->m_byTermKind, l->m_pts.GetAt(0), l->m_pts.GetAt(1), l->m_dTermSize * s,
                                out, a);
        gtHLine(out, a, *l, s);
        if (type == 60) {
            auto* t = static_cast<CZlToler*>(l);
            _CZlEntAttr fa = a;
            fa.m_mcColor1 = t->m_mcFrame;
            fa.m_byPen1 = t->m_byFramePen;
            CKVt2Ds poly;
            const int n = t->coGetFramePolygon(db, poly);
            for (int i = 0; i + 1 < n && i + 1 < poly.ckGetCn(); ++i)
                gtLine(out, fa, poly.GetAt(i), poly.GetAt(i + 1));
        }
    } else if (type == 62) {
        auto* d = dynamic_cast<CZlDatum*>(this);
        if (!d || d->m_pts.ckGetCn() < 2) return 0;
        gtLeader(out, a, *d);
        tagDVT2D tri[4];
        if (_CTvDatumL::_coGetTermPolygon(d->m_byTermKind, d->m_pts.GetAt(0), d->m_pts.GetAt(1),
                                          d->m_dTermSize * s, tri)) {
            if (d->m_byTermKind & 2) {
                auto* p = new CZlPaint();
                static_cast<_CZlEntAttr&>(*p) = a;
                p->m_bySymb = 0;
                for (int i = 0; i < 3; ++i)
                    p->theSubGrp().ckStackLine(USHORT(i), tri[i], tri[i + 1], 0);
                p->ckCheckChain();
                out.push_back(p);
            } else {
                for (int i = 0; i < 3; ++i)
                    gtLine(out, a, tri[i], tri[i + 1]);
            }
        }
        tagDVT2D off[2];
        if (d->coGetOffLine(s, off)) gtLine(out, a, off[0], off[1]);
        tagDVT2D box[4];
        double pad = 0.0;
        if (d->coGetDatumBox(db, box, &pad)) {
            _CZlEntAttr ba = a;
            ba.m_mcColor1 = d->m_mcBox;
            ba.m_byPen1 = d->m_byBoxPen;
            for (int i = 0; i < 4; ++i)
                gtLine(out, ba, box[i], box[(i + 1) % 4]);
            _CZlEntAttr ta = a;
            ta.m_mcColor1 = m_mcColor2;
            ta.m_byPen1 = m_byPen2;
            _CZlFont f = d->m_font;
            f.m_byPlace = 5;
            const tagDVT2D c{(box[0].x + box[2].x) / 2, (box[0].y + box[2].y) / 2};
            if (!d->m_strLabel.isEmpty()) out.push_back(new CZlAText(ta, c, f, d->m_strLabel));
        }
    }
    return int(out.size() - first);
}

int CZlGtEnt::_coGetDiv2EntArCnExMax(CZlEntGrp*) {
    const int type = ckType();
    if (type == 60 || type == 61) {
        auto* l = dynamic_cast<CZlTolLn*>(this);
        const int n = l ? l->m_pts.ckGetCn() : 0;
        if (type == 61) return n + 3;
        auto* t = static_cast<CZlToler*>(l);
        const int rows = t ? t->coGetLnCn() : 0;
        return n + 10 + rows * (10 * 3 + 10);
    }
    if (type == 62) {
        auto* d = dynamic_cast<CZlDatum*>(this);
        return (d ? d->m_pts.ckGetCn() : 0) + 10;
    }
    return 0;
}

int CZlEntGrp::_coGetGtEnt2EntArCnExMax(int rev, int selOnly) {
    if (rev >= 12) return 0;
    int n = 0;
    for (CZlEnt* e : m_entAr) {
        if (!e || (selOnly && !e->ckIsSelected()) || !CZlGtEnt::s_ckIsGtType(e->ckType())) continue;
        if (rev == 11 && !e->ckIsSymbolized()) continue;
        if (auto* gt = dynamic_cast<CZlGtEnt*>(e)) n += gt->_coGetDiv2EntArCnExMax(this);
    }
    return n;
}

int CZlBase::_coGetGtEnt2EntArCnExMax(int rev, int selOnly) {
    return m_pGrpRoot ? m_pGrpRoot->_coGetGtEnt2EntArCnExMax(rev, selOnly) : 0;
}
