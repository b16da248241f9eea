// Random sequences of fill-attribute, parts-list and entity-attribute changes with undos and
// redos on a drawing of stand-in fills and parts lists among ordinary entities, at sizes from
// 1e-3 to 1e7: after every step the drawing equals the copy the test kept for that point of
// the history (selection aside: undoing an attribute change deselects what it lists).

#include "tests/db/attrfill_support.h"

#include "db/core/ent_attr_map.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

using tvtest::StandInShot;

StandInShot masked(StandInShot s) {
    for (tvtest::EntShot& e : s.d.ents)
        e.flag &= WORD(~_CZlEntAttr::SELECTED);
    s.d.selection.clear();
    return s;
}

class Sequence {
public:
    Sequence(double s, unsigned seed) : m_s(s), m_rng(seed) {
        tvtest::fillStandInDrawing(m_db, s);
        m_hist.push_back(now());
    }

    void step() {
        CZlEntGrp& g = *m_db.thisEntGrpRoot();
        USHORT type = 0;
        switch (pick(8)) {
        case 0:
            if (m_pos > 0) {
                ASSERT_TRUE(m_db.ckOnEditUndo(type));
                --m_pos;
            }
            return;
        case 1:
            if (m_pos + 1 < m_hist.size()) {
                ASSERT_TRUE(m_db.ckOnEditRedo(type));
                ++m_pos;
            }
            return;
        case 2: reselect(g); return;
        case 3:
        case 4: recorded(fillEdit(g), 0); return;
        case 5:
        case 6: recorded(plistEdit(g), 1); return;
        default: recorded(attrEdit(g), 2); return;
        }
    }

    void check(const char* when) {
        SCOPED_TRACE(when);
        CZlEntGrp& g = *m_db.thisEntGrpRoot();
        EXPECT_EQ(tvtest::standInDiff(masked(m_hist[m_pos]), masked(now())), "");
        EXPECT_EQ(tvtest::consistencyFault(&g), "");
        EXPECT_EQ(size_t(m_db.ckGetCmdCn()), m_pos);
    }

    // Undoes everything, then redoes everything, checking each point.
    void unwindAndReplay() {
        USHORT type = 0;
        while (m_pos > 0) {
            ASSERT_TRUE(m_db.ckOnEditUndo(type));
            --m_pos;
            check("unwinding");
        }
        while (m_pos + 1 < m_hist.size()) {
            ASSERT_TRUE(m_db.ckOnEditRedo(type));
            ++m_pos;
            check("replaying");
        }
    }

    // Edits recorded of the fills, the parts lists and the entity attributes.
    int recordedOf(int kind) const { return m_kinds[kind]; }

private:
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_rng); }
    StandInShot now() { return tvtest::standInShot(*m_db.thisEntGrpRoot()); }

    void recorded(int ok, int kind) {
        if (!ok) return;
        ++m_kinds[kind];
        m_hist.resize(m_pos + 1);
        m_hist.push_back(now());
        ++m_pos;
    }

    void reselect(CZlEntGrp& g) {
        tvtest::deselectAll(g);
        for (int i = 0; i < g.ckGetEntCn(); ++i)
            if (pick(2)) tvtest::selectAt(g, {i});
    }

    // A random subset of the fills as the caller's list, or the selection.
    int fillEdit(CZlEntGrp& g) {
        static const int types[] = {1, 2, 3, 4, 8, 12, 14};
        _CZlFillExAttr a;
        a.m_nType = types[pick(7)];
        a.m_vtPass = {m_s * pick(3), -m_s * pick(3)};
        a.m_nValCn = CZlFill::_ckGetPatternSize(a.m_nType) / 8;
        for (double& v : a.m_dVal)
            v = pick(2) ? m_s * (1 + pick(3)) : 0.25 * pick(3);
        _CZlFillExMap m;
        for (BYTE& b : m.m_by)
            b = BYTE(pick(2));
        CKIntAr list;
        for (int i : {1, 2, 4})
            if (pick(2)) list.kInc(i);
        return g.ckCmdChxCZlFillExAttr(pick(2) ? &list : nullptr, a, m, 0);
    }

    int plistEdit(CZlEntGrp& g) {
        static const double heights[] = {5.0, 7.0, 9.0, 5.0 + 1e-7};
        static const char* texts[] = {"", "No\tName", "No\tName\r\n1\tBolt\r\n2\tNut"};
        CZlPlist t = tvtest::plistOf(heights[pick(4)], QString::fromLatin1(texts[pick(3)]), {0, 0}, m_s);
        t.m_byLType = BYTE(pick(6));
        t.m_byFrameLType = BYTE(pick(6));
        t.m_mcColor1.setIndex(1 + pick(8));
        (pick(2) ? t.m_fontValue : t.m_fontTitle).m_dHeight = 1.0 + pick(4);
        _CZlEntAttrMAP em;
        for (int i : {_CZlEntAttrMAP::COLOR1, _CZlEntAttrMAP::LTYPE})
            em.m_by[i] = BYTE(pick(2));
        CZlPlistMap pm;
        pm.ckInit(2);
        for (int i : {int(CZlPlistMap::TITLEH), int(CZlPlistMap::FRAMELTYPE), 20 + _CZlFontMap::HEIGHT,
                      37 + _CZlFontMap::HEIGHT})
            pm.at(i) = BYTE(pick(2));
        pm.m_byText = BYTE(pick(2));
        if (pick(3) == 0) {
            CKIntAr list;
            for (int i : {3, 5, 7})
                if (pick(2)) list.kInc(i);
            return tvtest::plistStep(g, t, em, pm, &list);
        }
        return tvtest::plistStep(g, t, em, pm);
    }

    int attrEdit(CZlEntGrp& g) {
        _CZlEntAttr a;
        a.m_byLType = BYTE(pick(6));
        a.m_mcColor1.setIndex(1 + pick(8));
        a.m_byPen1 = BYTE(1 + pick(8));
        a.m_wLayer = WORD(1 + pick(20));
        _CZlEntAttrMAP m;
        for (int i : {_CZlEntAttrMAP::COLOR1, _CZlEntAttrMAP::LTYPE, _CZlEntAttrMAP::PEN1, _CZlEntAttrMAP::LAYER})
            m.m_by[i] = BYTE(pick(2));
        return g.ckCmdChxEntAttr(a, m, 0, nullptr);
    }

    double m_s;
    std::mt19937 m_rng;
    CZlBase m_db;
    std::vector<StandInShot> m_hist; // the drawing after each recorded step, from the start
    size_t m_pos = 0;                // steps done
    int m_kinds[3] = {};
};

TEST(FillPlistRandom, SequencesOfChangesUndosAndRedosFollowTheKeptCopies) {
    for (double s : {1e-3, 1.0, 1e3, 1e7})
        for (unsigned seed : {1u, 2u, 3u}) {
            SCOPED_TRACE("size " + std::to_string(s) + " seed " + std::to_string(seed));
            Sequence seq(s, seed);
            for (int k = 0; k < 150; ++k) {
                seq.step();
                seq.check("step");
                if (::testing::Test::HasFatalFailure()) return;
            }
            // The sequence did record edits of every kind, not only refusals.
            for (int kind : {0, 1, 2})
                EXPECT_GT(seq.recordedOf(kind), 5) << kind;
            seq.unwindAndReplay();
        }
}

} // namespace
