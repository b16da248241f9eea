#pragma once
// Helpers of the copy tests: index lists, a drawing with symbols and member runs, and
// snapshots as the copy tests compare them, and a temporary home for the test program.

#include "tests/db/undo_transform_support.h"

#include "db/core/int_array.h"
#include "db/core/line.h"
#include "db/core/temp_folder.h"
#include "db/special/symb.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>

#include <initializer_list>

namespace tvtest {

inline CKIntAr listOf(std::initializer_list<int> v) {
    CKIntAr a;
    for (int i : v)
        a.kInc(i);
    return a;
}

// The group's snapshot as the copy tests compare it: the identifiers of the entities from
// firstCopy on cleared (a redone copy is a new entity), the selection as a set (removing the
// copies rebuilds the selection record, keeping only its first entry in front).
inline DrawingShot copyShot(CZlEntGrp& g, size_t firstCopy = SIZE_MAX) {
    DrawingShot d = shotOf(g);
    for (size_t i = firstCopy; i < d.ents.size(); ++i)
        d.ents[i].id = 0;
    std::sort(d.selection.begin(), d.selection.end());
    return d;
}

// A test environment in a temporary home for the whole program (the undo scratch files are
// made in the program's temporary folder, which is fixed at its first use: fixed here, before
// any test, so that no test's own temporary home, gone after it, becomes that folder).
class TempHomeEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        m_home = std::make_unique<ScopedTempHome>();
        _oMakeFullTempName(QString());
    }
    void TearDown() override { m_home.reset(); }

private:
    std::unique_ptr<ScopedTempHome> m_home;
};

// Every program of these tests runs in one temporary home, registered once however many of its
// files include this header.
inline ::testing::Environment* const kTempHome = ::testing::AddGlobalTestEnvironment(new TempHomeEnvironment);

// Entities of a symbol drawing, at size s:
//   0 line | 1 symbol | 2, 3, 4 its members | 5 line | 6 member of nothing listed before
//   | 7 symbol | 8 its member | 9 line
// Every entity carries all flag bits that a copy must drop or keep, drawing groups and a
// layer; members are popped in.
inline void fillSymbolDrawing(CZlEntGrp& g, double s) {
    auto line = [&](double k, BYTE symb) {
        auto* l = new CZlLine(_CZlEntAttr(), {k * s, 0.0}, {k * s + s, 0.5 * s});
        l->m_bySymb = symb;
        return l;
    };
    auto symbol = [&](double k, BYTE mode) {
        auto* sy = new CZlSymb();
        sy->m_vtIns = {k * s, s};
        sy->m_bySymb = mode;
        return sy;
    };
    CZlEnt* ents[] = {line(0, 0), symbol(1, 3), line(2, 1),   line(3, 1), line(4, 1),
                      line(5, 0), line(6, 1),   symbol(7, 1), line(8, 1), line(9, 0)};
    int k = 0;
    for (CZlEnt* e : ents) {
        e->m_wFlag = _CZlEntAttr::CLINE | _CZlEntAttr::SELMASK | _CZlEntAttr::HILIGHT |
                     _CZlEntAttr::SELBACKUP | _CZlEntAttr::MARKUP;
        if (e->m_bySymb && e->ckType() != 27) e->m_wFlag |= _CZlEntAttr::POPIN;
        e->m_wGroup = WORD(0x155);
        e->m_wLayer = WORD(3 + k++);
        g.ckInc(e, 1, 0, nullptr);
    }
}

} // namespace tvtest
