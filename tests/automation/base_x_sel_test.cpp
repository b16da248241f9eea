// The facade's selection, search filters, finding and measurement, called by name: arguments
// refused before the selection is touched, selections by list and colour, the finders and the
// pick tolerance, property items, and the area and length of the selection at many scales.

#include "variant_args.h"

#include "automation/base_x.h"
#include "automation/ent_attr_x.h"
#include "automation/int_ar_x.h"
#include "automation/prop_ar_x.h"
#include "automation/sub_ent_grp_x.h"

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/line.h"
#include "db/core/prop.h"
#include "db/geom/ptrk_grp.h"
#include "db/geom/reg2d.h"
#include "db/select/pick_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

using plat::PDispRef;
using plat::PHResult;
using plat::PInvokeKind;
using plat::PVariant;

// Named, so that the helpers stay apart from other files built in one unit.
namespace bxseltest {

using dxtest::D;
using dxtest::L;
using dxtest::S;
using dxtest::T;

// A database with a facade over it; entities are added directly to its current group. The
// search filter is the process's: each test starts and leaves it clear.
struct SelDb {
    SelDb() : x(new CTvBaseX) {
        x->SetZlBase(&db);
        grp()->ckClearSFilter();
    }
    ~SelDb() {
        grp()->ckClearSFilter();
        x->Release();
    }
    CZlEntGrp* grp() const { return db.thisEntGrp(); }
    int line(tagDVT2D a, tagDVT2D b, int palette = 1, int layer = 1) {
        auto* l = new CZlLine(_CZlEntAttr(), a, b);
        l->m_mcColor1.setIndex(palette);
        l->m_wLayer = WORD(layer);
        grp()->ckInc(l, 1, 0, nullptr);
        return grp()->ckGetEntCn() - 1;
    }
    // The axis-aligned square with corner (x, y) and side s as four lines; the first index.
    int square(double x, double y, double s) {
        const tagDVT2D p[] = {{x, y}, {x + s, y}, {x + s, y + s}, {x, y + s}};
        const int first = grp()->ckGetEntCn();
        for (int i = 0; i < 4; ++i) line(p[i], p[(i + 1) % 4]);
        return first;
    }
    PVariant call(const char* name, std::vector<PVariant> args = {}) {
        PVariant r;
        EXPECT_EQ(x->invoke(QString::fromLatin1(name), PInvokeKind::Method, plat::PArgs(args), &r), plat::P_S_OK)
            << name;
        return r;
    }
    // The selected indexes, ascending.
    std::vector<int> selection() const {
        std::vector<int> out;
        for (int i = 0; i < grp()->ckGetSelCn(); ++i) out.push_back(grp()->ckGetSelAt(i));
        std::sort(out.begin(), out.end());
        return out;
    }
    void select(std::vector<int> list) {
        grp()->ckSelOffAll();
        for (int i : list) grp()->ckSelOnEnt(i);
    }
    CZlBase db;
    CTvBaseX* x;
};

PVariant obj(plat::PDispatch* p) { return PVariant::fromObject(PDispRef::adopt(p)); }

PVariant intList(std::vector<int> values) {
    auto* list = new CXIntAr;
    for (int v : values) list->thisArray().Add(UINT(v));
    return obj(list);
}

PVariant arr(std::vector<double>& v) { return PVariant::refArray(&v); }

// Every refused call answers its failure value and leaves the selection as it was.
TEST(AutomationSelection, RefusedArgumentsLeaveTheSelectionAlone) {
    SelDb f;
    for (int i = 0; i < 5; ++i) f.line({double(i), 0}, {double(i), 1}, 1 + i);
    const int n = 5;
    std::vector<double> pt{0, 0}, shortArr{0};
    double area = -1;
    struct Row {
        const char* name;
        std::function<std::vector<PVariant>()> args;
        int result;
    };
    const Row rows[] = {
        {"SelOnArray", [] { return std::vector<PVariant>{intList({1, -1}), PVariant::fromBool(false)}; }, 0},
        {"SelOnArray", [] { return std::vector<PVariant>{intList({n}), PVariant::fromBool(true)}; }, 0},
        {"SelOnArray", [] { return std::vector<PVariant>{intList({}), PVariant::fromBool(false)}; }, 0},
        {"SelOnArray", [] { return std::vector<PVariant>{obj(new CxPropAr), PVariant::fromBool(false)}; }, 0},
        {"SelOffArray", [] { return std::vector<PVariant>{intList({0, n})}; }, 0},
        {"SelOnEnt", [] { return std::vector<PVariant>{L(-1)}; }, 0},
        {"SelOnEnt", [] { return std::vector<PVariant>{L(n)}; }, 0},
        {"SelOffEnt", [] { return std::vector<PVariant>{L(n)}; }, 0},
        {"SelOnSymbMember", [] { return std::vector<PVariant>{L(n)}; }, 0},
        {"SelOnBetween", [] { return std::vector<PVariant>{L(0), L(n), PVariant::fromBool(true)}; }, 0},
        {"SelOnBetween", [] { return std::vector<PVariant>{L(3), L(1), PVariant::fromBool(true)}; }, 0},
        {"SelOffBetween", [] { return std::vector<PVariant>{L(-1), L(2)}; }, 0},
        {"IsSelectedAt", [] { return std::vector<PVariant>{L(-1)}; }, 0},
        {"IsSelectedAt", [] { return std::vector<PVariant>{L(n)}; }, 0},
        {"GetSelAt", [] { return std::vector<PVariant>{L(2)}; }, -1},
        {"GetSelAt", [] { return std::vector<PVariant>{L(-1)}; }, -1},
        {"SelColor", [] { return std::vector<PVariant>{S(0)}; }, 0},
        {"SelColor", [] { return std::vector<PVariant>{S(264)}; }, 0},
        {"SelLType", [] { return std::vector<PVariant>{S(257)}; }, 0},
        {"SetSFilterColor", [] { return std::vector<PVariant>{S(264)}; }, 0},
        {"SetSFilterColorEx", [] { return std::vector<PVariant>{S(280)}; }, 0},
        {"SetSFilterColorEx", [] { return std::vector<PVariant>{S(0)}; }, 0},
        {"SetSFilterPen", [] { return std::vector<PVariant>{S(-255)}; }, 0},
        {"FindEntAll", [] { return std::vector<PVariant>{obj(new CxPropAr), obj(new CxEntAttr), S(0)}; }, -1},
        {"FindEntAll", [] { return std::vector<PVariant>{intList({}), intList({}), S(0)}; }, -1},
        {"FindEntArea",
         [&] { return std::vector<PVariant>{intList({}), obj(new CxEntAttr), S(0), arr(pt), arr(shortArr)}; }, -1},
        {"FindEntPoint", [&] { return std::vector<PVariant>{intList({}), S(0), arr(pt)}; }, 0},
        {"SSetPropArray", [] { return std::vector<PVariant>{intList({1})}; }, 0},
        {"SelectRect", [&] { return std::vector<PVariant>{arr(pt), arr(shortArr), S(0)}; }, 0},
        {"SelectSingle", [&] { return std::vector<PVariant>{arr(shortArr), D(1), S(0)}; }, 0},
        {"CalSLoopArea",
         [&] { return std::vector<PVariant>{PVariant::refDouble(&area), arr(pt), arr(pt), arr(pt), arr(shortArr)}; },
         0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        f.select({3, 1});
        const PVariant r = f.call(row.name, row.args());
        const int got = r.vt == plat::PVt::Bool ? int(r.b) : (r.vt == plat::PVt::I2 ? r.i2 : r.i4);
        EXPECT_EQ(got, row.result);
        EXPECT_EQ(f.selection(), (std::vector<int>{1, 3}));
    }
    EXPECT_EQ(area, -1) << "a refused measurement writes nothing";
    // The count is the end of the selection list.
    f.select({3, 1});
    const int count = f.call("GetSelCount").i4;
    EXPECT_EQ(count, 2);
    EXPECT_EQ(f.call("GetSelAt", {L(count)}).i4, -1);
    EXPECT_EQ(f.call("GetSelAt", {L(count - 1)}).i4, 1) << "in selection order";
}

// Lists replace or join the selection; positions, ranges and the whole group.
TEST(AutomationSelection, ByListRangeAndPosition) {
    SelDb f;
    for (int i = 0; i < 6; ++i) f.line({double(i), 0}, {double(i), 2});
    EXPECT_TRUE(f.call("SelOnArray", {intList({4, 1}), PVariant::fromBool(false)}).b);
    EXPECT_EQ(f.selection(), (std::vector<int>{1, 4}));
    EXPECT_TRUE(f.call("SelOnArray", {intList({0}), PVariant::fromBool(true)}).b);
    EXPECT_EQ(f.selection(), (std::vector<int>{0, 1, 4}));
    EXPECT_TRUE(f.call("SelOnArray", {intList({5}), PVariant::fromBool(false)}).b);
    EXPECT_EQ(f.selection(), (std::vector<int>{5}));
    EXPECT_TRUE(f.call("SelOnBetween", {L(1), L(3), PVariant::fromBool(false)}).b);
    EXPECT_EQ(f.selection().size(), 4u);
    EXPECT_TRUE(f.call("SelOffArray", {intList({5, 2})}).b);
    EXPECT_EQ(f.selection(), (std::vector<int>{1, 3}));
    EXPECT_TRUE(f.call("IsSelectedAt", {L(3)}).b);
    EXPECT_FALSE(f.call("IsSelectedAt", {L(2)}).b);
    EXPECT_TRUE(f.call("SelOffEnt", {L(1)}).b);
    EXPECT_TRUE(f.call("SelOnEnt", {L(5)}).b);
    EXPECT_EQ(f.selection(), (std::vector<int>{3, 5}));
    EXPECT_TRUE(f.call("SelOffBetween", {L(0), L(5)}).b);
    EXPECT_EQ(f.call("GetSelCount").i4, 0);
    f.call("SelOnAll");
    EXPECT_EQ(f.call("GetSelCount").i4, 6);
    f.call("SelOffAll");
    EXPECT_EQ(f.call("GetSelCount").i4, 0);
}

// The selection's rectangle at several scales, coincident and touching lines included.
TEST(AutomationSelection, SelectionRectangleAtManyScales) {
    for (double s : {1e-3, 1.0, 1e3, 1e7}) {
        SCOPED_TRACE(s);
        SelDb f;
        f.line({-s, 2 * s}, {3 * s, 2 * s});
        f.line({-s, 2 * s}, {3 * s, 2 * s}); // coincident
        f.line({3 * s, 2 * s}, {3 * s, 5 * s}); // touching
        f.line({100 * s, 100 * s}, {101 * s, 101 * s});
        std::vector<double> lo{0, 0}, hi{0, 0};
        EXPECT_FALSE(f.call("GetSelRect", {arr(lo), arr(hi)}).b) << "nothing selected";
        EXPECT_TRUE(f.call("SelOnArray", {intList({0, 1, 2}), PVariant::fromBool(false)}).b);
        ASSERT_TRUE(f.call("GetSelRect", {arr(lo), arr(hi)}).b);
        EXPECT_NEAR(lo[0], -s, 1e-12 * s);
        EXPECT_NEAR(lo[1], 2 * s, 1e-12 * s);
        EXPECT_NEAR(hi[0], 3 * s, 1e-12 * s);
        EXPECT_NEAR(hi[1], 5 * s, 1e-12 * s);
        // A rectangle round the far line selects it alone; a rectangle round nothing selects nothing.
        std::vector<double> a{99 * s, 99 * s}, b{102 * s, 102 * s};
        EXPECT_TRUE(f.call("SelectRect", {arr(a), arr(b), S(0)}).b);
        EXPECT_EQ(f.selection(), (std::vector<int>{0, 1, 2, 3}));
        EXPECT_TRUE(f.call("DeselectRect", {arr(a), arr(b), S(0)}).b);
        EXPECT_EQ(f.selection(), (std::vector<int>{0, 1, 2}));
    }
}

// Both colour numberings select and filter the palette index they name.
TEST(AutomationSelection, ColourNumberingsSelectAndFilter) {
    SelDb f;
    const int palettes[] = {1, 263, 9, 256, 263};
    for (int i = 0; i < 5; ++i) f.line({double(i), 0}, {double(i), 1}, palettes[i]);
    struct Row {
        const char* member;
        int value;
        std::vector<int> selected;
    };
    const Row rows[] = {{"SelColor", 16, {1, 4}},  {"SelColor", 9, {3}},     {"SelColor", 17, {2}},
                        {"SelColorEx", 279, {1, 4}}, {"SelColorEx", 9, {3}}, {"SelColorEx", 25, {2}},
                        {"SelColorEx", 1, {0}},    {"SelColorEx", 0, {}},   {"SelColorEx", 280, {}}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.member << " " << row.value);
        f.select({0, 1, 2, 3, 4});
        EXPECT_EQ(f.call(row.member, {S(row.value)}).b, !row.selected.empty());
        if (!row.selected.empty()) EXPECT_EQ(f.selection(), row.selected);
    }
    // The search filter: extended 279 is palette 263, so only those pass a select-all.
    EXPECT_TRUE(f.call("SetSFilterColorEx", {S(279)}).b);
    f.select({});
    EXPECT_TRUE(f.call("SelectAll", {S(0)}).b);
    EXPECT_EQ(f.selection(), (std::vector<int>{1, 4}));
    EXPECT_FALSE(f.call("SetSFilterColorEx", {S(280)}).b);
    f.call("ClearSFilter");
    f.select({});
    EXPECT_TRUE(f.call("SelectAll", {S(0)}).b);
    EXPECT_EQ(f.call("GetSelCount").i4, 5);
    EXPECT_TRUE(f.call("SetSFilterColor", {S(9)}).b);
    EXPECT_TRUE(f.call("DeselectAll", {S(0)}).b);
    EXPECT_EQ(f.selection(), (std::vector<int>{0, 1, 2, 4})) << "only the filtered colour is deselected";
}

// The finders by attribute, and the point search that finds the nearest however far and puts
// the pick state back.
TEST(AutomationSelection, FindersAndThePickTolerance) {
    for (double s : {1e-3, 1.0, 1e4, 1e7}) {
        SCOPED_TRACE(s);
        SelDb f;
        f.line({0, 0}, {s, 0}, 1, 2);
        f.line({0, 3 * s}, {s, 3 * s}, 1, 3);
        f.line({0, 6 * s}, {s, 6 * s}, 1, 2);
        auto* attr = new CxEntAttr;
        attr->thisAttr().m_wLayer = 2;
        attr->thisMap().m_by[_CZlEntAttrMAP::LAYER] |= ZLMAP_CHECKED;
        PVariant attrArg = obj(attr);
        auto* found = new CXIntAr;
        PVariant foundArg = obj(found);
        EXPECT_EQ(f.call("FindEntAll", {foundArg, attrArg, S(0)}).i4, 2);
        ASSERT_EQ(found->thisArray().GetSize(), 2);
        EXPECT_EQ(found->thisArray()[0], 0u);
        EXPECT_EQ(found->thisArray()[1], 2u);
        std::vector<double> a{-s, -s}, b{2 * s, 4 * s};
        EXPECT_EQ(f.call("FindEntArea", {foundArg, attrArg, S(0), arr(a), arr(b)}).i4, 1);
        EXPECT_EQ(found->thisArray()[0], 0u);

        CZlBase other;
        _kPreSelect(&other, 0.25, nullptr);
        // Far above everything: the nearest line of layer 2 is the top one; any layer, the same.
        std::vector<double> far{s / 2, 1e6 * s};
        EXPECT_EQ(f.call("FindEntPoint", {attrArg, S(0), arr(far)}).i4, 2);
        std::vector<double> low{s / 2, 2.9 * s};
        EXPECT_EQ(f.call("FindEntPoint", {attrArg, S(0), arr(low)}).i4, 0) << "layer 3 is not matched";
        EXPECT_EQ(f.call("FindEntPoint", {obj(new CxEntAttr), S(0), arr(low)}).i4, 1);
        EXPECT_EQ(_kGetSelectTolr(), 0.25);
        EXPECT_EQ(_kGetSelectCZlBase(), &other);
        // A type that nothing has: -1.
        EXPECT_EQ(f.call("FindEntPoint", {attrArg, S(5), arr(far)}).i4, -1);
        EXPECT_EQ(_kGetSelectTolr(), 0.25);
        _kPreSelect(nullptr, 0.0, nullptr);
    }
}

// Property items given to and taken from the selection.
TEST(AutomationSelection, PropertyItemsOfTheSelection) {
    SelDb f;
    for (int i = 0; i < 3; ++i) f.line({double(i), 0}, {double(i), 1});
    auto* props = new CxPropAr;
    props->thisProp().ckAddItem(u"part", u"A-1");
    props->thisProp().ckAddItem(u"mass", u"2.5");
    PVariant propArg = obj(props);
    EXPECT_EQ(f.call("SSetPropArray", {propArg}).i2, 0) << "nothing selected";
    f.select({0, 2});
    EXPECT_EQ(f.call("SSetPropArray", {propArg}).i2, 1);
    EXPECT_EQ(f.grp()->ckGetEntAt(0)->ckGetPropCn(), 2);
    EXPECT_EQ(f.grp()->ckGetEntAt(1)->ckGetPropCn(), 0);
    EXPECT_EQ(f.grp()->ckGetEntAt(2)->ckGetPropCn(), 2);
    EXPECT_EQ(f.call("SDelPropItem", {T(u"part")}).i2, 1);
    EXPECT_EQ(f.grp()->ckGetEntAt(0)->ckGetPropCn(), 1);
    EXPECT_EQ(f.call("SDelPropItem", {T(u"part")}).i2, 0) << "already gone";
    // The filter by property then selects exactly the entities that carry it.
    EXPECT_TRUE(f.call("SetSFilterProp", {T(u"mass"), T(u"2.5")}).b);
    f.select({});
    f.call("SelectAll", {S(0)});
    EXPECT_EQ(f.selection(), (std::vector<int>{0, 2}));
}

// Area, centroid and moments of a selected square equal the group's own measurement (the one
// the measuring command shows) and the closed form, from 1e-3 to 1e7; open or degenerate
// shapes give 0 and area 0.
TEST(AutomationSelection, LoopAreaAndLengthOfTheSelection) {
    for (double s : {1e-3, 1.0, 10.0, 1e4, 1e7}) {
        SCOPED_TRACE(s);
        SelDb f;
        const double x0 = 3 * s, y0 = -2 * s;
        const int sq = f.square(x0, y0, s);
        f.line({x0, y0}, {x0 + s, y0 + s}); // a diagonal, left out of the selection
        std::vector<double> c{9, 9}, m{9, 9}, lo{9, 9}, hi{9, 9};
        double area = -1;
        auto measure = [&] {
            return f.call("CalSLoopArea", {PVariant::refDouble(&area), arr(c), arr(m), arr(lo), arr(hi)}).i2;
        };
        // Three sides: nothing closed.
        f.select({sq, sq + 1, sq + 2});
        EXPECT_EQ(measure(), 0);
        EXPECT_EQ(area, 0.0);
        EXPECT_NEAR(f.call("CalSLength").r8, 3 * s, 1e-12 * s);
        // Back and forth along one line encloses nothing.
        f.select({sq, f.line({x0 + s, y0}, {x0, y0})});
        EXPECT_EQ(measure(), 0);
        EXPECT_EQ(area, 0.0);

        f.select({sq, sq + 1, sq + 2, sq + 3});
        ASSERT_EQ(measure(), 1);
        tagDVT2D gc{0, 0};
        double gx = 0, gy = 0;
        CKDReg2D ext;
        const double direct = f.grp()->ckCalArea(&gc, &gx, &gy, &ext);
        EXPECT_EQ(area, direct);
        EXPECT_EQ(c[0], gc.x);
        EXPECT_EQ(c[1], gc.y);
        EXPECT_EQ(m[0], gx);
        EXPECT_EQ(m[1], gy);
        EXPECT_NEAR(area, s * s, 1e-12 * s * s);
        EXPECT_NEAR(c[0], x0 + s / 2, 1e-12 * s);
        EXPECT_NEAR(c[1], y0 + s / 2, 1e-12 * s);
        const double i0 = std::pow(s, 4) / 12;
        EXPECT_NEAR(m[0], i0, 1e-9 * i0);
        EXPECT_NEAR(m[1], i0, 1e-9 * i0);
        EXPECT_NEAR(lo[0], x0, 1e-12 * s);
        EXPECT_NEAR(lo[1], y0, 1e-12 * s);
        EXPECT_NEAR(hi[0], x0 + s, 1e-12 * s);
        EXPECT_NEAR(hi[1], y0 + s, 1e-12 * s);
        EXPECT_NEAR(f.call("CalSLength").r8, 4 * s, 1e-12 * s);
    }
}

// The nearest existing point of an entity: an end, at several scales.
TEST(AutomationSelection, NearestExistingPoint) {
    for (double s : {1e-3, 1.0, 1e7}) {
        SCOPED_TRACE(s);
        SelDb f;
        std::vector<double> p{0.1 * s, 0.1 * s}, found{7, 7};
        EXPECT_EQ(f.call("GetPointExist", {arr(p), arr(found)}).i2, 0) << "an empty drawing";
        EXPECT_EQ(found[0], 7);
        f.line({0, 0}, {s, 0});
        f.line({5 * s, 5 * s}, {6 * s, 5 * s});
        ASSERT_EQ(f.call("GetPointExist", {arr(p), arr(found)}).i2, 1);
        EXPECT_NEAR(found[0], 0, 1e-12 * s);
        EXPECT_NEAR(found[1], 0, 1e-12 * s);
    }
}

// The outline members hand over the tracks of the selection as a new outline; without tracks
// the object is empty and the flag 0.
TEST(AutomationSelection, OutlinesFromThePathTracks) {
    SelDb f;
    f.square(0, 0, 10);
    for (const char* member : {"GetSubEntGrpFromSelLoop", "GetSubEntGrpFromSelOutLine"}) {
        SCOPED_TRACE(member);
        int16_t ok = 7;
        const PVariant r = f.call(member, {PVariant::refShort(&ok)});
        auto* g = dynamic_cast<CxSubEntGrp*>(r.obj.get());
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(ok, 0);
        EXPECT_EQ(g->thisSubGrp().ckGetCn(), 0);
    }
    // Free tracks along three of the lines.
    auto* free = new CZlPtrkGrp(&f.db);
    free->ckMapCZlBaseEnts(&f.db, 3, 0, nullptr);
    f.grp()->ckSetPtrkGrpFree(free);
    int16_t ok = 0;
    const PVariant r = f.call("GetSubEntGrpFromSelOutLine", {PVariant::refShort(&ok)});
    auto* g = dynamic_cast<CxSubEntGrp*>(r.obj.get());
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(g->thisSubGrp().ckGetCn(), 3);
    EXPECT_NEAR(g->thisSubGrp().ckCalLength(), 30, 1e-12);
    // The selection's length counts the free tracks too.
    f.select({3});
    EXPECT_NEAR(f.call("CalSLength").r8, 40, 1e-12);
    f.call("GetSubEntGrpFromSelLoop", {PVariant::refShort(&ok)});
    EXPECT_EQ(ok, 0) << "no loop tracks";
}

} // namespace bxseltest
