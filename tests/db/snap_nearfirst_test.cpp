// The near-entity list, the nearest hit and the nearest existing point are searched nearest
// bound first; they must be exactly what the visit in the list's order gives (the test hook
// zlsnap::g_plainSearch): the list's capacity cut and every tie broken by that order. Dense
// clusters with many equal distances (copies of one line, circle, arc and point, concentric
// rings, ends meeting in one point, lines of no length), more hits than the list holds, at
// sizes 1e-3 to 1e7 and far from the origin, along a pointer's path with edits between moves.

#include "select_support.h"

#include "db/core/ent_read.h"
#include "db/select/nav_state.h"
#include "db/select/snap_scope.h"

#include <QRandomGenerator>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace seltest;

std::string nfBits(double v) {
    uint64_t b;
    std::memcpy(&b, &v, 8);
    return std::to_string(b);
}

std::string nfPoint(const tagDVT2D& v) { return nfBits(v.x) + "," + nfBits(v.y); }

// The near list (capacity cap; none without a list), the nearest hit and the nearest existing
// point over every member, tmp first, as one string; listed: the list's length.
std::string nearSearches(CZlEntGrp* g, const tagDVT2D& p, CZlEnt* tmp, int cap, bool plain, int* listed = nullptr) {
    zlsnap::g_plainSearch = plain;
    CZlEnt** ents = zlReadEnts(*g);
    const int n = g->ckGetEntCn();
    std::string s;
    _CKIdAr near;
    if (cap != -1) near.m_nCap = cap;
    CZlEnt* e = nullptr;
    int i = -5;
    const int hit = g->_ckGetAllNearObjs(&p, ents, n, nullptr, cap == -1 ? nullptr : &near, &e, &i, tmp);
    s += "hit " + std::to_string(hit) + " " + std::to_string(i) + (hit && e == tmp ? " tmp" : "") + " [";
    for (int k = 0; k < near.GetSize(); ++k) s += std::to_string(near[k].m_iEnt) + ":" + nfBits(near[k].m_d) + " ";
    tagDVT2D q{0.5, 0.5};
    int at = -5;
    double d = -1.0;
    const int kind = g->_ckGetNearestPointExist(ents, n, nullptr, &p, &q, &at, &d, tmp);
    s += "] point " + std::to_string(kind) + " " + std::to_string(at) + " " + nfPoint(q) + " " + nfBits(d);
    zlsnap::g_plainSearch = false;
    if (listed) *listed = near.GetSize();
    return s;
}

TEST(SnapNearestFirst, NearListsHitsAndPointsAsTheVisitInOrder) {
    const bool plainWas = zlsnap::g_plainSearch;
    int compared = 0, fullLists = 0;
    for (double s : {1e-3, 1.0, 1e3, 1e7}) {
        for (double o : {0.0, 1e7}) {
            SCOPED_TRACE(testing::Message() << "size " << s << " offset " << o);
            CZlBase base(1);
            CZlEntGrp* g = base.thisEntGrpRoot();
            QRandomGenerator rng(quint32(17 + s));
            const auto at = [&](double x, double y) { return tagDVT2D{o + x * s, o + y * s}; };
            const auto add = [&](CZlEnt* e) { g->ckInc(e, 1, 0, nullptr); };
            // Copies: equal distances from every cursor.
            for (int k = 0; k < 40; ++k) {
                add(line(at(-3, -0.2), at(3, 0.3)));
                add(circle(at(0.4, 0.1), 1.5 * s));
                add(arc(at(-0.2, 0.3), 1.1 * s, 0.5, 4.0));
                add(point(at(0.25, -0.25)));
            }
            // Concentric rings, a star of lines whose ends meet in one point, lines of no length
            // at one point, and kinds that no bound covers.
            for (int k = 1; k <= 30; ++k) add(circle(at(0, 0), 0.1 * k * s));
            for (int k = 0; k < 12; ++k) {
                const double a = 0.5 * k;
                add(line(at(0.1, 0.1), at(0.1 + 2 * std::cos(a), 0.1 + 2 * std::sin(a))));
                add(line(at(-0.3, 0.2), at(-0.3, 0.2)));
            }
            add(oval(at(0, 0), 1.2 * s, 0.5 * s, 0.3));
            add(earc(at(0.2, -0.1), 1.0 * s, 0.4 * s, 0.7, 0.2, 2.5));
            for (int k = 0; k < g->ckGetEntCn(); k += 23) g->ckGetEntAt(k)->m_wFlag |= _CZlEntAttr::BLANKED;
            for (int k = 5; k < g->ckGetEntCn(); k += 31) g->ckGetEntAt(k)->m_wFlag |= _CZlEntAttr::CLINE;
            CZlLine* tmp = line(at(-2, -2), at(2, 2));
            tagDVT2D p = at(0, 0);
            for (int step = 0; step < 60; ++step) {
                // Edits between moves: a copy added, a member moved, the last one removed.
                switch (step % 4) {
                case 1: add(circle(at(0.4, 0.1), 1.5 * s)); break;
                case 2: {
                    const int i = int(rng.bounded(quint32(g->ckGetEntCn())));
                    g->ckMove(1, &i, 0.05 * s, -0.05 * s);
                    break;
                }
                case 3: g->ckDec(1, nullptr); break;
                default: break;
                }
                // On a shared end, a ring's centre, a copy's curve, or anywhere near.
                const tagDVT2D spots[] = {at(0.1, 0.1), at(0, 0), at(0.25, -0.25), at(-0.3, 0.2), at(1.9, 0.1)};
                p = step % 3 == 0 ? spots[size_t(step / 3) % 5]
                                  : tagDVT2D{p.x + 0.3 * s * (rng.generateDouble() - 0.5),
                                             p.y + 0.3 * s * (rng.generateDouble() - 0.5)};
                for (double t : {0.05, 0.6, 2.5}) {
                    _kPreSelect(&base, t * s, nullptr);
                    for (int cap : {-1, 0, 1, 7, 100}) {
                        SCOPED_TRACE(testing::Message() << "step " << step << " tolerance " << t << " cap " << cap);
                        for (CZlEnt* extra : {static_cast<CZlEnt*>(nullptr), static_cast<CZlEnt*>(tmp)}) {
                            int listed = 0;
                            const std::string plain = nearSearches(g, p, extra, cap, true, &listed);
                            ASSERT_EQ(nearSearches(g, p, extra, cap, false), plain);
                            ++compared;
                            fullLists += cap == 100 && listed == 100;
                        }
                    }
                }
            }
            delete tmp;
            _kPreSelect(nullptr, 0.0, nullptr);
        }
    }
    zlsnap::g_plainSearch = plainWas;
    EXPECT_EQ(compared, 8 * 60 * 3 * 5 * 2);
    EXPECT_GT(fullLists, 8 * 20);
}

} // namespace
