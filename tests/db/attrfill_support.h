#pragma once
// Stand-ins for the fill and parts-list kinds whose data is not built yet: a fill that carries
// its pattern type, pass point and pattern values, and a parts list that carries a title-row
// height, a text and its two fonts, each with a square extent that its values size. A drawing
// of them with ordinary entities, its snapshot, and scratch files that fail on purpose.

#include "tests/db/attrchg_support.h"

#include "db/core/fill.h"
#include "db/core/ent_attr_map.h"
#include "db/core/fill_attr.h"
#include "db/core/str_field.h"
#include "db/edit/undo/cmd_attr.h"
#include "db/edit/undo/cmd_fill.h"
#include "db/edit/undo/cmd_io.h"
#include "db/special/plist.h"
#include "db/special/plist_map.h"
#include "db/text/map_merge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tvtest {

// A read of a stand-in's undo form from file that fails on purpose: the one after `after`
// such reads (-1: none) stops half-way, raising the file exception (raise) or answering 0.
struct StandInReadFault {
    plat::CFile* file = nullptr;
    int after = -1;
    bool raise = true;
    // Whether this read fails; when it does and raise is set, it raises.
    bool hit(plat::CFile* f) {
        if (f != file || after < 0 || after-- != 0) return false;
        if (raise) throw plat::CFileException(plat::CFileException::hardIO);
        return true;
    }
};
inline StandInReadFault g_readFault;

// A stand-in's extent: box() cached by ckCalReg2D.
template <class Base>
class Boxed : public Base {
public:
    virtual CKDReg2D box() const = 0;
    void ckCalReg2D(CKDReg2D* out, CZlEntGrp*) override {
        reg = box();
        if (out) *out = reg;
    }
    int ckGetReg2D(CKDReg2D* out) override {
        if (out) *out = reg;
        return 1;
    }
    CKDReg2D reg{0, 0, 0, 0};
};

// A fill whose extended attributes are fields of its own.
class TestFill : public Boxed<CZlFill> {
public:
    TestFill(int32_t t, const tagDVT2D& p, std::vector<double> v, const tagDVT2D& c, double s)
        : type(t), pass(p), pat(std::move(v)), at(c), size(s) {}

    int ckGetCZlFillExAttr(_CZlFillExAttr* out) const override {
        if (!out) return 0;
        *out = _CZlFillExAttr();
        out->m_nType = type;
        out->m_vtPass = pass;
        const int n = std::min(int(pat.size()), _CZlFillExAttr::kMaxVal);
        std::copy(pat.begin(), pat.begin() + n, out->m_dVal);
        out->m_nValCn = n;
        return 1;
    }
    int ckChxFillExAttr(const _CZlFillExAttr& a, const _CZlFillExMap& m) override {
        int set = 0;
        const int32_t before = type;
        if (m.ckIsOn(_CZlFillExMap::TYPE) && a.m_nType != type) {
            type = a.m_nType;
            pat.assign(a.m_dVal, a.m_dVal + std::min(_ckGetPatternSize(type) / 8, _CZlFillExAttr::kMaxVal));
            set = 1;
        }
        if (m.ckIsOn(_CZlFillExMap::PASS) && s_ckIsPassVtEditable(a.m_nType)) {
            pass = a.m_vtPass;
            set = 1;
        }
        if (before == a.m_nType)
            for (size_t i = 0; i < pat.size() && i < size_t(_CZlFillExAttr::kMaxVal); ++i)
                if (m.ckIsOn(_CZlFillExMap::VAL0 + int(i))) {
                    pat[i] = a.m_dVal[i];
                    set = 1;
                }
        return set;
    }
    int _ckWriteFillExAttr(plat::CFile* f) override {
        zlundo::writePt(f, pass);
        zlundo::writeI32(f, type);
        zlundo::writeI32(f, int32_t(pat.size()));
        for (double v : pat)
            zlundo::writeF64(f, v);
        return 1;
    }
    int _ckReadFillExAttr(plat::CFile* f) override {
        pass = zlundo::readPt(f);
        if (g_readFault.hit(f)) return 0;
        type = zlundo::readI32(f);
        pat.assign(size_t(zlundo::readCount(f, 8)), 0.0);
        for (double& v : pat)
            v = zlundo::readF64(f);
        return 1;
    }
    // A square of size about at (a pattern does not change a fill's extent).
    CKDReg2D box() const override {
        const double h = 0.5 * size;
        return CKDReg2D(at.x - h, at.y - h, at.x + h, at.y + h);
    }

    int32_t type;
    tagDVT2D pass;
    std::vector<double> pat;
    tagDVT2D at;
    double size;
};

// A parts list of two rows and one column at c (its lower left): title-row height h, row pitch
// s, the column s x max(0.1, |h|) wide, title and value fonts 3.5 and 2.5 high, text t.
inline CZlPlist plistOf(double h, const QString& t, const tagDVT2D& c, double s) {
    CZlPlist p;
    p.m_vtOrg = c;
    p.m_byPlace = 1;
    p.m_dTitleH = h;
    p.m_dPitch = s;
    p.m_wRows = 2;
    p.ckSetCols({{s * std::max(0.1, std::fabs(h)), 1, 0}});
    p.m_fontTitle.m_dHeight = 3.5;
    p.m_fontValue.m_dHeight = 2.5;
    p.m_fontTitle.m_vtDir = p.m_fontValue.m_vtDir = {1.0, 0.0};
    p.m_str = t;
    return p;
}
inline CZlPlist* newPlist(double h, const QString& t, const tagDVT2D& c, double s) { return new CZlPlist(plistOf(h, t, c, s)); }

inline void selectAt(CZlEntGrp& g, std::initializer_list<int> order) {
    for (int i : order) {
        CZlEnt* e = g.ckGetEntAt(i);
        e->_ckSelOn();
        g._ckIncSelCnAr(e, i);
    }
}

inline void deselectAll(CZlEntGrp& g) {
    std::vector<int> all(size_t(g.ckGetEntCn()));
    for (size_t i = 0; i < all.size(); ++i)
        all[i] = int(i);
    g._ckSelOff(int(all.size()), all.data(), 1);
}

// Entities at size s:
//   0 line | 1 fill, single hatch | 2 fill, cross hatch | 3 parts list | 4 fill, sand
//   | 5 parts list, blanked | 6 line far away | 7 parts list
// Each has its own attributes; 2, 3, 5 and 1 are selected in that order.
inline void fillStandInDrawing(CZlBase& db, double s) {
    CZlEntGrp& g = *db.thisEntGrpRoot();
    std::vector<CZlEnt*> ents = {
        new CZlLine(_CZlEntAttr(), {0.0, 0.0}, {s, 0.5 * s}),
        new TestFill(1, {0.1 * s, 0.2 * s}, {0.3, 2.0 * s}, {2.0 * s, 0.0}, s),
        new TestFill(2, {-0.4 * s, 0.7 * s}, {0.0, 1.5, 3.0 * s, 4.0 * s}, {4.0 * s, 0.0}, s),
        newPlist(5.0, QStringLiteral("No\tName\r\n1\tBolt"), {0.0, 3.0 * s}, s),
        new TestFill(4, {0.0, 0.0}, {}, {6.0 * s, 0.0}, s),
        newPlist(7.0, QStringLiteral("No\tName"), {2.0 * s, 3.0 * s}, s),
        new CZlLine(_CZlEntAttr(), {100.0 * s, 100.0 * s}, {101.0 * s, 101.0 * s}),
        newPlist(5.0, QString(), {4.0 * s, 3.0 * s}, s),
    };
    for (size_t k = 0; k < ents.size(); ++k) {
        setAttr(ents[k], int(k));
        if (auto* pl = CZlPlist::s_ckAsPlist(ents[k])) pl->m_byFrameLType = BYTE(1 + k % 5);
        g.ckInc(ents[k], 1, 0, nullptr);
    }
    ents[5]->SetBlankedBit();
    // The group's extent as the group computes it with the blanked table (as replays do).
    g.ckReGetReg2D(nullptr, 0);
    selectAt(g, {2, 3, 5, 1});
}

// The parts-list change as the modify operation makes it: the caller's list (or the selected
// parts lists that differ from the template), one step of code 63 around the action.
inline int plistStep(CZlEntGrp& g, const CZlPlist& tpl, const _CZlEntAttrMAP& entMap, const CZlPlistMap& map,
                     const CKIntAr* list = nullptr) {
    CKIntAr changed;
    if (list)
        changed = *list;
    else
        g.ckGetSelEntIA_ChxPList(changed, tpl, entMap, map);
    if (changed.ckGetCn() < 1) return 0;
    CKCmdPlistParam data{&changed, &tpl, &entMap, &map};
    return callerStep(g, CKCmdPlistX::kType, &data,
                      [&] { return g.ckChxPlist(changed.ckGetCn(), changed.ckGetData(), tpl, entMap, map); });
}

// The values of the stand-ins and frame line types, exactly.
inline std::vector<std::string> valuesOf(CZlEntGrp& g) {
    std::vector<std::string> out;
    char b[64];
    for (int i = 0; i < g.ckGetEntCn(); ++i) {
        CZlEnt* e = g.ckGetEntAt(i);
        std::string s;
        if (auto* f = dynamic_cast<TestFill*>(e)) {
            s = "fill " + std::to_string(f->type);
            for (double v : {f->pass.x, f->pass.y}) s += (std::snprintf(b, sizeof b, " %a", v), b);
            for (double v : f->pat) s += (std::snprintf(b, sizeof b, " %a", v), b);
        }
        if (auto* pl = CZlPlist::s_ckAsPlist(e)) {
            s = "frame " + std::to_string(pl->m_byFrameLType);
            std::snprintf(b, sizeof b, " %a %a %a ", pl->m_dTitleH, pl->m_fontTitle.m_dHeight, pl->m_fontValue.m_dHeight);
            s += b + pl->m_str.toStdString();
        }
        out.push_back(s);
    }
    return out;
}

struct StandInShot {
    DrawingShot d;
    std::vector<std::string> values;
};

inline StandInShot standInShot(CZlEntGrp& g) { return {copyShot(g), valuesOf(g)}; }

// Empty when equal, else what differs first.
inline std::string standInDiff(const StandInShot& a, const StandInShot& b) {
    const std::string d = diff(a.d, b.d, 0.0);
    if (!d.empty()) return d;
    for (size_t i = 0; i < a.values.size() && i < b.values.size(); ++i)
        if (a.values[i] != b.values[i]) return "entity " + std::to_string(i) + ": " + a.values[i] + " / " + b.values[i];
    return a.values.size() == b.values.size() ? "" : "entity count";
}

// On the stand-in drawing with a scratch file in memory, edit records one step; then the undo
// (atRedo: the redo after an undo) fails: first with every read of the file failing, then
// with the first, second, ... read of a stand-in's undo form failing half-way (raising or
// answering 0), until a replay reads fewer forms and succeeds. Every failed replay forgets
// the history and leaves the drawing exactly as it was.
inline void expectFailedReadsKeepDrawing(const std::function<int(CZlEntGrp&)>& edit, bool atRedo, double s) {
    SCOPED_TRACE(atRedo ? "at redo" : "at undo");
    for (int fault = -1;; ++fault)
        for (bool raise : {true, false}) {
            SCOPED_TRACE("fault " + std::to_string(fault) + (raise ? " raised" : " answered"));
            CZlBase db;
            fillStandInDrawing(db, s);
            FailingFile* raw = recordOnFailingFile(db, edit, atRedo);
            ASSERT_NE(raw, nullptr);
            CZlEntGrp& g = *db.thisEntGrpRoot();
            USHORT type = 0;
            const StandInShot before = standInShot(g);
            raw->failReads = fault < 0;
            g_readFault = {db.thisCmdTree()->thisFile(), fault, raise};
            const int ok = atRedo ? db.ckOnEditRedo(type) : db.ckOnEditUndo(type);
            g_readFault = {};
            if (ok) {
                EXPECT_GE(fault, 0);
                return;
            }
            EXPECT_EQ(db.ckGetCmdCn(), 0);
            EXPECT_EQ(db.thisCmdTree()->ckGetRedoCn(), 0);
            EXPECT_EQ(standInDiff(before, standInShot(g)), "");
            EXPECT_EQ(consistencyFault(&g), "");
            ASSERT_LT(fault, 100);
        }
}

} // namespace tvtest
