// Masks: the trim figures of the figures drawn before a mask block.

#include "db/core/ent_fig.h"
#include "db/core/int_array.h"
#include "db/core/sub_ent.h"
#include "tests/db/trim_support.h"

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <string>
#include <vector>

using namespace trimtest;

namespace trimmask {

struct Masked {
    CZlBase db{0};
    CZlEntGrp* g = db.thisEntGrp();
    CZlEntFig* fig(int i) { return dynamic_cast<CZlEntFig*>(g->ckGetEntAt(i)); }
    CZlSubGrp* trim(int i) { return fig(i)->m_pTrimGrp.get(); }
    bool hidden(int i) { return (g->ckGetEntAt(i)->m_wFlag & 0x8000) != 0; }
    // The pieces of the trim figure as (start, end, hidden).
    struct Piece {
        tagDVT2D a, b;
        bool hidden;
    };
    std::vector<Piece> pieces(int i) {
        std::vector<Piece> out;
        CZlSubGrp* t = trim(i);
        if (!t) return out;
        for (int k = 0; k < t->ckGetCn(); ++k) {
            CZlSubEnt* p = t->ckGetObj(k);
            out.push_back({*CZlSubGrp::s_ckGetSubTermVt(p, 0), *CZlSubGrp::s_ckGetSubTermVt(p, 1),
                           (p->m_byFlag & 0x80) != 0});
        }
        return out;
    }
};

// The masks and holders of a large group as a walk over every member finds them.
std::string masksByWalk(CZlEntGrp* g) {
    std::string out = "masks";
    std::string holders = " holders";
    for (int i = 0; i < g->ckGetEntCn(); ++i) {
        CZlEnt* e = g->ckGetEntAt(i);
        if (!e || (e->m_wFlag & _CZlEntAttr::CLINE)) continue;
        const int t = e->ckType();
        if (t == 99) {
            const CZlBlock* b = CZlBlock::s_ckAsBlock(e);
            if (b && (b->m_dwMode & 0x2000)) out += " " + std::to_string(i);
        }
        if (t == 99 || t == 28 || t == 29) holders += " " + std::to_string(i);
    }
    return out + holders;
}

std::string masksOf(CZlEntGrp* g) {
    CKIntAr masks, holders;
    g->coGetEntIArTrim(masks, holders);
    std::string out = "masks";
    for (int k = 0; k < masks.ckGetCn(); ++k) out += " " + std::to_string(masks.ckGetAt(k));
    out += " holders";
    for (int k = 0; k < holders.ckGetCn(); ++k) out += " " + std::to_string(holders.ckGetAt(k));
    return out;
}

// A large group keeps the places of its blocks between builds; adding, replacing, freeing and
// switching members must still give the walk's masks and trim what lies before them.
TEST(TrimMask, LargeGroupsFindTheirMasksAfterEveryKindOfChange) {
    for (double s : {1e-3, 1.0, 1e7}) {
        SCOPED_TRACE(s);
        Masked m;
        for (int i = 0; i < 5000; ++i)
            add(m.g, newLine(P(double(i % 100) * s, double(i / 100) * s), P((double(i % 100) + 0.5) * s, double(i / 100) * s)));
        m.g->coBuildTrimFig();
        EXPECT_EQ(masksOf(m.g), masksByWalk(m.g));
        // A mask added at the end over the first lines.
        const int first = addMask(m.g, CKDReg2D(-s, -s, 3 * s, 0.5 * s));
        m.g->coBuildTrimFig();
        EXPECT_EQ(masksOf(m.g), masksByWalk(m.g));
        EXPECT_TRUE(m.fig(0)->IsTrimed() || m.hidden(0));
        // A member in the middle replaced by a mask (the line it replaces freed).
        const int mid = 2500;
        {
            CZlEnt* old = m.g->ckGetEntAt(mid);
            const int at = addMask(m.g, CKDReg2D(10 * s, 10 * s, 11 * s, 11 * s));
            CZlEnt* mask = m.g->ckGetEntAt(at);
            m.g->theEntAr()[size_t(mid)] = mask;
            m.g->theEntAr().pop_back();
            delete old;
        }
        m.g->coInvalidateTrim(3);
        m.g->coBuildTrimFig();
        EXPECT_EQ(masksOf(m.g), masksByWalk(m.g));
        // The first mask switched off and turned into a construction line in place, then back.
        auto* b = static_cast<CZlBlock*>(m.g->ckGetEntAt(first));
        b->m_dwMode &= ~DWORD(0x2000);
        m.g->coInvalidateTrim(3);
        EXPECT_EQ(masksOf(m.g), masksByWalk(m.g));
        b->m_wFlag |= _CZlEntAttr::CLINE;
        EXPECT_EQ(masksOf(m.g), masksByWalk(m.g));
        b->m_wFlag &= WORD(~_CZlEntAttr::CLINE);
        b->m_dwMode |= 0x2000;
        m.g->coInvalidateTrim(3);
        m.g->coBuildTrimFig();
        EXPECT_EQ(masksOf(m.g), masksByWalk(m.g));
        // Lines added after the masks, and a mask among them.
        for (int i = 0; i < 50; ++i) add(m.g, newLine(P(0, 0), P(s, s)));
        addMask(m.g, CKDReg2D(0, 0, s, s));
        m.g->coBuildTrimFig();
        EXPECT_EQ(masksOf(m.g), masksByWalk(m.g));
    }
}

TEST(TrimMask, MaskHidesWhatLiesBeforeIt) {
    for (double s : {1e-3, 1.0, 1e4, 1e7}) {
        SCOPED_TRACE(s);
        Masked m;
        const int under = add(m.g, newLine(P(-5 * s, 5 * s), P(15 * s, 5 * s)));
        const int inside = add(m.g, newLine(P(2 * s, 2 * s), P(8 * s, 3 * s)));
        const int apart = add(m.g, newLine(P(-5 * s, 50 * s), P(15 * s, 50 * s)));
        addMask(m.g, CKDReg2D(0, 0, 10 * s, 10 * s));
        const int after = add(m.g, newLine(P(-5 * s, 6 * s), P(15 * s, 6 * s)));
        m.g->coBuildTrimFig();
        EXPECT_EQ(m.g->theTrimSt() & 3, 3u);
        const auto p = m.pieces(under);
        ASSERT_EQ(p.size(), 3u);
        EXPECT_TRUE(near(p[0].b, P(0, 5 * s), 1e-9 * s));
        EXPECT_TRUE(near(p[1].a, P(0, 5 * s), 1e-9 * s));
        EXPECT_TRUE(near(p[1].b, P(10 * s, 5 * s), 1e-9 * s));
        EXPECT_FALSE(p[0].hidden);
        EXPECT_TRUE(p[1].hidden);
        EXPECT_FALSE(p[2].hidden);
        EXPECT_TRUE(m.fig(under)->IsTrimed());
        // Wholly inside: hidden, no figure.
        EXPECT_TRUE(m.hidden(inside));
        EXPECT_EQ(m.trim(inside), nullptr);
        // Apart from the mask and drawn after it: untouched.
        EXPECT_EQ(m.trim(apart), nullptr);
        EXPECT_FALSE(m.hidden(apart));
        EXPECT_EQ(m.trim(after), nullptr);
        EXPECT_FALSE(m.hidden(after));
        // Invalidated, the figures are dropped and built again.
        m.g->coInvalidateTrim(3);
        m.g->coBuildTrimFig();
        EXPECT_EQ(m.pieces(under).size(), 3u);
        EXPECT_TRUE(m.hidden(inside));
    }
}

TEST(TrimMask, SecondMaskRefines) {
    Masked m;
    const int l = add(m.g, newLine(P(0, 5), P(30, 5)));
    const int arc = add(m.g, newArc(P(15, 0), 12, kPi, 0, 0)); // clockwise over the top
    addMask(m.g, CKDReg2D(5, 0, 10, 20));
    addMask(m.g, CKDReg2D(20, 0, 25, 20));
    m.g->coBuildTrimFig();
    const auto p = m.pieces(l);
    ASSERT_EQ(p.size(), 5u);
    const double xs[6] = {0, 5, 10, 20, 25, 30};
    for (int k = 0; k < 5; ++k) {
        EXPECT_TRUE(near(p[size_t(k)].a, P(xs[k], 5), 1e-12)) << k;
        EXPECT_TRUE(near(p[size_t(k)].b, P(xs[k + 1], 5), 1e-12)) << k;
        EXPECT_EQ(p[size_t(k)].hidden, k == 1 || k == 3) << k;
    }
    // The clockwise arc: its visible and hidden pieces run along the arc, each piece's middle
    // on the arc's own side of the masks.
    CZlSubGrp* t = m.trim(arc);
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->ckGetCn(), 5);
    double total = 0;
    for (int k = 0; k < t->ckGetCn(); ++k) {
        CZlSubEnt* piece = t->ckGetObj(k);
        total += piece->ckCalLength();
        tagDVT2D mid;
        piece->coGetChkPoint(&mid);
        EXPECT_GT(mid.y, 0) << k; // on the upper half, as the arc itself
        const bool inMask = (mid.x > 5 && mid.x < 10) || (mid.x > 20 && mid.x < 25);
        EXPECT_EQ((piece->m_byFlag & 0x80) != 0, inMask) << k;
    }
    EXPECT_NEAR(total, 12 * kPi, 1e-9);
}

TEST(TrimMask, OverlappingMasksHideAll) {
    Masked m;
    const int l = add(m.g, newLine(P(2, 5), P(18, 5)));
    addMask(m.g, CKDReg2D(0, 0, 10, 10));
    addMask(m.g, CKDReg2D(8, 0, 20, 10));
    m.g->coBuildTrimFig();
    EXPECT_TRUE(m.hidden(l));
    EXPECT_EQ(m.trim(l), nullptr);
}

TEST(TrimMask, MaskOutlineAndConstructionLines) {
    Masked m;
    const int l = add(m.g, newLine(P(-5, 5), P(15, 5)));
    CZlEnt* c = newLine(P(-5, 6), P(15, 6));
    c->m_wFlag |= _CZlEntAttr::CLINE;
    const int cl = add(m.g, c);
    // A triangular outline inside the mask's box: the line is cut where it crosses it.
    CZlSubGrp tri;
    tri.ckStackLine(0, P(0, 0), P(10, 0), 0);
    tri.ckStackLine(1, P(10, 0), P(5, 10), 0);
    tri.ckStackLine(2, P(5, 10), P(0, 0), 0);
    addMask(m.g, CKDReg2D(0, 0, 10, 10), &tri);
    m.g->coBuildTrimFig();
    const auto p = m.pieces(l);
    ASSERT_EQ(p.size(), 3u);
    EXPECT_TRUE(near(p[1].a, P(2.5, 5), 1e-12));
    EXPECT_TRUE(near(p[1].b, P(7.5, 5), 1e-12));
    EXPECT_TRUE(p[1].hidden);
    EXPECT_EQ(m.trim(cl), nullptr); // construction lines are not trimmed
}

TEST(TrimMask, TrackHelpers) {
    CZlPtrkGrp g;
    EXPECT_EQ(g.IsAllPopin(), 0);
    EXPECT_THROW(g.coPtrkAt(0), std::invalid_argument);
    for (int i = 0; i < 3; ++i) {
        CZlPtrk t;
        const tagDVT2D a = P(i, 0), b = P(i + 1, 0);
        t.Set(0, 0, &a, 0, &b);
        g.ckInc(t, nullptr);
    }
    g.coPtrkAt(1).SetPopIn(true);
    EXPECT_EQ(g.coGetPopinCn(), 1);
    EXPECT_EQ(g.IsAllPopin(), 0);
    g.coSetCutFlags(1, 3);
    EXPECT_FALSE(g.ckGetAt(0).IsCutTm0());
    EXPECT_TRUE(g.ckGetAt(1).IsCutTm0() && g.ckGetAt(2).IsCutTm1());
    CZlPtrkGrp two;
    two.ckInc(g.ckGetAt(0), nullptr);
    two.ckInc(g.ckGetAt(2), nullptr);
    EXPECT_EQ(g.coReplaceAt(3, two), 0);
    ASSERT_EQ(g.coReplaceAt(1, two), 1);
    ASSERT_EQ(g.ckGetCn(), 4);
    EXPECT_EQ(g.ckGetAt(1).m_vt0.x, 0);
    EXPECT_EQ(g.ckGetAt(2).m_vt0.x, 2);
    EXPECT_EQ(g.ckGetAt(3).m_vt0.x, 2);
    for (int i = 0; i < 4; ++i)
        g.coPtrkAt(i).SetPopIn(true);
    EXPECT_EQ(g.IsAllPopin(), 1);
    CZlLine line(_CZlEntAttr{}, P(0, 0), P(3, 0));
    std::unique_ptr<CZlSubGrp> fig(g.coCreateTrimFig(&line));
    ASSERT_NE(fig, nullptr);
    EXPECT_EQ(fig->ckGetCn(), 4);
    EXPECT_TRUE(fig->ckGetObj(0)->m_byFlag & 0x80);
    CZlPtrkGrp empty;
    EXPECT_EQ(empty.coCreateTrimFig(&line), nullptr);
}

// Property: under random masks the pieces of a line chain from its start to its end and a
// piece is hidden exactly when its middle lies in some mask drawn after the line.
TEST(TrimMask, RandomMasksOverLines) {
    std::mt19937 rng(6121);
    for (double s : {1e-3, 1.0, 1e3, 1e7}) {
        std::uniform_real_distribution<double> U(0, 100 * s);
        Masked m;
        std::vector<CKDReg2D> boxes;
        std::vector<int> lines;
        for (int k = 0; k < 40; ++k) {
            if (k % 8 == 7) {
                const double x = U(rng), y = U(rng), w = U(rng) * 0.3 + s, h = U(rng) * 0.3 + s;
                boxes.push_back(CKDReg2D(x, y, x + w, y + h));
                addMask(m.g, boxes.back());
            } else {
                lines.push_back(add(m.g, newLine(P(U(rng), U(rng)), P(U(rng), U(rng)))));
            }
        }
        m.g->coBuildTrimFig();
        for (int i : lines) {
            auto* l = static_cast<CZlLine*>(m.g->ckGetEntAt(i));
            // The masks after the line.
            std::vector<CKDReg2D> after;
            int seen = 0;
            for (int j = 0; j < m.g->ckGetEntCn(); ++j)
                if (m.g->ckGetEntAt(j)->ckType() == 99) {
                    if (j > i) after.push_back(boxes[size_t(seen)]);
                    ++seen;
                }
            auto covered = [&](const tagDVT2D& p) {
                for (const CKDReg2D& b : after)
                    if (b.kIsInSide(p, 1e-9 * s)) return true;
                return false;
            };
            const tagDVT2D mid{(l->vs().x + l->ve().x) / 2, (l->vs().y + l->ve().y) / 2};
            if (m.hidden(i)) {
                EXPECT_TRUE(covered(mid));
                continue;
            }
            const auto p = m.pieces(i);
            if (p.empty()) continue;
            EXPECT_TRUE(near(p.front().a, l->vs(), 1e-9 * s));
            EXPECT_TRUE(near(p.back().b, l->ve(), 1e-9 * s));
            for (size_t k = 0; k < p.size(); ++k) {
                if (k > 0) {
                    EXPECT_TRUE(near(p[k - 1].b, p[k].a, 1e-9 * s));
                }
                const tagDVT2D pm{(p[k].a.x + p[k].b.x) / 2, (p[k].a.y + p[k].b.y) / 2};
                if (std::hypot(p[k].a.x - p[k].b.x, p[k].a.y - p[k].b.y) < 1e-6 * s) continue;
                EXPECT_EQ(p[k].hidden, covered(pm)) << "scale " << s << " line " << i << " piece " << k;
            }
        }
    }
}

} // namespace trimmask
