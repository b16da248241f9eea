// The facade's edit commands, called by name: index lists checked before anything changes,
// geometry of moves and copies at several sizes, refused degenerate arguments, symbol edits,
// attribute and text changes, corners and trims, and one undo step per call.

#include "variant_args.h"

#include "automation/base_x.h"
#include "automation/ent_attr_x.h"
#include "automation/int_ar_x.h"
#include "tests/db/text_diml_support.h"
#include "tests/db/text_entity_support.h"

#include "db/core/base.h"
#include "db/core/doc_base.h"
#include "db/core/ent_grp.h"
#include "db/core/line.h"
#include "db/core/pic_info.h"
#include "db/geom/sub_grp.h"
#include "db/special/block.h"
#include "db/special/symb.h"
#include "db/text/atext.h"

#include <gtest/gtest.h>

#include <QString>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

using plat::PDispRef;
using plat::PInvokeKind;
using plat::PVariant;

namespace bxcmd {

using dxtest::D;
using dxtest::L;
using dxtest::S;
using dxtest::T;

// Unit lengths for the tests whose geometry must hold at widely different sizes. They build a
// Drawing with coordinates that are multiples of s, call a command by name through the facade, and
// compare the entities with values worked out by hand in the same unit. Because the tolerances are
// multiplied by s as well, a fixed absolute threshold inside a command would show up at one end of
// the range, 1e-3 or 1e7.
constexpr double kScales[] = {1e-3, 1.0, 1e3, 1e7};

CZlLine* plainLine(tagDVT2D a, tagDVT2D b, int layer = 1) {
    auto* l = new CZlLine(_CZlEntAttr(), a, b);
    l->m_wLayer = WORD(layer);
    return l;
}

// A document with its database and a facade over it.
struct Drawing {
    // The members are built in the order of their declaration, so the document and its database
    // exist before the facade is tied to them. The destructor body runs before the members are
    // destroyed, so the facade is released while the database is still there. Moving doc below x
    // would not break this, but moving the Release out of the destructor body could.
    Drawing() : x(new CTvBaseX) { x->Init(doc.thisDbBase()); }
    ~Drawing() { x->Release(); }
    CZlBase& db() { return *doc.thisDbBase(); }
    CZlEntGrp& grp() { return *doc.thisDbBase()->thisEntGrp(); }
    int count() { return grp().ckGetEntCn(); }
    // Puts the entity in directly with ckInc, not through a command. The tests rely on this
    // leaving the undo count at 0 and the document unmodified, so that after a refused call both
    // still show the untouched state. Where an add must be an undo step of its own, the tests use
    // ckCmdInc instead. The index returned is that of the last entity.
    int add(CZlEnt* e) {
        grp().ckInc(e, 1, 0, nullptr);
        return count() - 1;
    }
    // Gives null when the entity is not a line. Shot uses this to tell lines from other entities,
    // and the separation test to prove that no symbol or block is left.
    CZlLine* line(int i) { return dynamic_cast<CZlLine*>(grp().ckGetEntAt(i)); }
    // Clears the old selection first, so the list given is the whole selection afterwards, and an
    // empty list leaves nothing selected.
    void select(std::initializer_list<int> indexes) {
        grp().ckSelOffAll();
        for (int i : indexes) grp().ckSelOnEnt(i);
    }
    // The member's result as an int (BOOL or short).
    int call(const char* name, std::vector<PVariant> args) {
        PVariant r;
        // A refusal is a result of 0 from a call that itself succeeds. The status must therefore
        // be P_S_OK even for arguments a command turns down, such as a number in place of a point,
        // and a call that fails as such is reported here with the member's name instead of passing
        // for a refusal.
        EXPECT_EQ(x->invoke(QString::fromLatin1(name), PInvokeKind::Method, plat::PArgs(args), &r), plat::P_S_OK)
            << name;
        // Members that return a short fill i2, the others are read as a BOOL. Both come back as an
        // int, so the tests can compare with 0 and 1 without knowing which kind a member has.
        return r.vt == plat::PVt::I2 ? r.i2 : int(r.b);
    }
    // As the undo tests show, in mode 0 a command joins the step before it, and in mode 1 it
    // starts its own. No result is asked for, hence the null pointer.
    void undoMode(int mode) {
        std::vector<PVariant> args{S(mode)};
        EXPECT_EQ(x->invoke(QStringLiteral("SetUndoMode"), PInvokeKind::Method, plat::PArgs(args), nullptr),
                  plat::P_S_OK);
    }
    // Must stay declared in the same object as the facade, since the facade works on this
    // document's database for its whole life.
    CZilDocBase doc{1};
    CTvBaseX* x;
};

// Arguments that refer to arrays: the arrays live as long as the arguments.
struct Args {
    PVariant pt(double x, double y) { return arr({x, y}); }
    PVariant arr(std::vector<double> v) {
        // The argument keeps a plain pointer to the vector, so the vector needs a fixed address.
        // Held by unique_ptr, it stays where it is when store grows and moves its elements. The
        // Args object must outlive the call that uses its arguments.
        store.push_back(std::make_unique<std::vector<double>>(std::move(v)));
        return PVariant::refArray(store.back().get());
    }
    // Needs no store, because the array object is handed over to the reference inside the variant.
    // It can therefore be static and be used without an Args object.
    static PVariant list(std::initializer_list<int> indexes) {
        auto* ar = new CXIntAr;
        // The cast turns -1 into 4294967295, so the negative row of the list test reaches the
        // command as an index far above the count.
        for (int i : indexes) ar->thisArray().Add(UINT(i));
        return PVariant::fromObject(PDispRef::adopt(ar));
    }
    std::vector<std::unique_ptr<std::vector<double>>> store;
};

// The end points of every line, and the entity count.
struct Shot {
    // Keeps one entry per entity, in order, so that a missing or added entity changes the size. An
    // entity that is not a line gets layer -1, which a line cannot have because its layer is an
    // unsigned WORD. Such entities are thus compared by place and number only.
    explicit Shot(Drawing& d) {
        for (int i = 0; i < d.count(); ++i)
            if (CZlLine* l = d.line(i)) pts.push_back({l->vs(), l->ve(), l->m_wLayer});
            else pts.push_back({{0, 0}, {0, 0}, -1});
    }
    struct Ends {
        tagDVT2D a, b;
        int layer;
    };
    // Compares exactly, without a tolerance: a refused command must not have touched a coordinate
    // at all, not even by rounding there and back.
    bool operator==(const Shot& o) const {
        if (pts.size() != o.pts.size()) return false;
        for (size_t i = 0; i < pts.size(); ++i)
            if (pts[i].a.x != o.pts[i].a.x || pts[i].a.y != o.pts[i].a.y || pts[i].b.x != o.pts[i].b.x ||
                pts[i].b.y != o.pts[i].b.y || pts[i].layer != o.pts[i].layer)
                return false;
        return true;
    }
    std::vector<Ends> pts;
};

// The tolerance grows with the unit length: 1e-12 at s = 1e-3 and 0.01 at s = 1e7, the same
// relative accuracy at both ends.
void expectNear(const tagDVT2D& got, const tagDVT2D& want, double s) {
    EXPECT_NEAR(got.x, want.x, 1e-9 * s) << "x";
    EXPECT_NEAR(got.y, want.y, 1e-9 * s) << "y";
}

// Every list form refuses a list that is not a CXIntAr, is empty, or holds an index outside
// the group, before anything changes: nothing moved, added or deleted, no undo step, the
// document not marked modified.
TEST(AutomationEdit, IndexListsAreCheckedFirst) {
    Drawing d;
    d.add(plainLine({0, 0}, {10, 0}));
    d.add(plainLine({0, 5}, {10, 5}, 3));
    const int n = d.count();
    // Holds functions rather than finished arguments, so that each call gets a new list object and
    // no call sees one that an earlier call has used. The row for the count uses n, the first
    // index past the end.
    struct BadList {
        const char* what;
        std::function<PVariant()> make;
    } lists[] = {
        {"empty", [] { return Args::list({}); }},
        {"negative", [] { return Args::list({0, -1}); }},
        {"the count", [n] { return Args::list({0, n}); }},
        {"huge", [] { return Args::list({1 << 30}); }},
        {"another object", [] { return PVariant::fromObject(PDispRef::adopt(new CxEntAttr)); }},
        {"no object", [] { return PVariant::fromObject(PDispRef()); }},
    };
    // A valid attribute argument: layer 2, with the layer entry of the map marked as set. With the
    // other arguments usable, the bad list is what is left for the command to refuse.
    auto* attr = new CxEntAttr;
    attr->thisAttr().m_wLayer = 2;
    attr->thisMap().m_by[_CZlEntAttrMAP::LAYER] = ZLMAP_CHECKED;
    const PVariant attrArg = PVariant::fromObject(PDispRef::adopt(attr));
    const Shot before(d);
    int listForms = 0;
    // Takes the members from the class description instead of a fixed list, so a list command
    // added later is tested without a change here. The filter keeps names that start with Cmd but
    // not CmdS and whose first parameter is an object. The selection forms start with CmdS, and
    // the forms for a single index have a number first.
    for (const plat::PMember& m : d.x->ckClassInfo().members) {
        const QString name = QString::fromLatin1(m.name);
        if (!name.startsWith(QLatin1String("Cmd")) || name.startsWith(QLatin1String("CmdS")) || m.paramCount == 0 ||
            m.params[0].kind != plat::PKind::Object)
            continue;
        ++listForms;
        for (const BadList& bad : lists) {
            SCOPED_TRACE(testing::Message() << m.name << ", " << bad.what);
            Args a;
            std::vector<PVariant> args{bad.make()};
            // Starts at 1, since parameter 0 is the bad list. The rest are filled in by kind only.
            // Six numbers serve as three points or as six angles, enough for the count of 2 given
            // to a short parameter.
            for (uint8_t i = 1; i < m.paramCount; ++i) {
                switch (m.params[i].kind) {
                case plat::PKind::Short: args.push_back(S(2)); break; // layer 2, two points or angles
                case plat::PKind::Double: args.push_back(D(1.5)); break;
                case plat::PKind::String: args.push_back(T(u"text")); break;
                case plat::PKind::Object: args.push_back(attrArg); break;
                default: args.push_back(a.arr({1, 2, 3, 4, 5, 6})); break;
                }
            }
            EXPECT_EQ(d.call(m.name, args), 0);
            EXPECT_TRUE(Shot(d) == before);
            EXPECT_EQ(d.db().ckGetCmdCn(), 0);
            EXPECT_FALSE(d.doc.IsModified());
        }
    }
    // A lower bound on the members found. Without it a changed prefix or parameter kind could
    // leave the filter with nothing, and the test would pass without having called a command.
    EXPECT_GE(listForms, 15);
}

// Moves and copies of entity 1 (selected, or listed), entity 0 left alone, at several sizes:
// moves change entity 1 to the mapped line, copies append the mapped lines and keep it.
TEST(AutomationEdit, MovesAndCopiesMapTheGeometry) {
    using Map = std::function<tagDVT2D(tagDVT2D)>;
    // The arguments are built for a given s, and maps holds the expected image of a point under
    // the command. A row with listed set gets its index list put in front later, so args leaves it
    // out.
    struct Row {
        const char* name;
        bool listed;
        std::function<std::vector<PVariant>(Args&, double s)> args;
        std::vector<std::function<tagDVT2D(tagDVT2D, double s)>> maps; // one per copy; one for a move
        bool copy;
    };
    // Both the sine and the cosine of 45 degrees, used for the turn by -45: (x, y) goes to r2 * (x
    // + y), r2 * (y - x).
    const double r2 = std::sqrt(0.5);
    // The maps are written out by hand from the arguments. In the first row the points (s, s) and
    // (3s, -2s) give the vector (2s, -3s). A turn by 90 about (s, 0) takes (2s, 0.5s) to (0.5s,
    // s). The mirrors about a horizontal or vertical line use one coordinate of their point, so
    // the other is set to something unrelated, such as 7s or 123, that would spoil the result if
    // it were used. The factor 1e-6 is accepted here, while 9e-7 is refused in the next test.
    const Row rows[] = {
        {"CmdSMovePaMlti", false, [](Args& a, double s) { return std::vector{a.pt(s, s), a.pt(3 * s, -2 * s)}; },
         {[](tagDVT2D p, double s) { return tagDVT2D{p.x + 2 * s, p.y - 3 * s}; }}, false},
        {"CmdMovePaMlti", true, [](Args& a, double s) { return std::vector{a.pt(0, 0), a.pt(-s, 0)}; },
         {[](tagDVT2D p, double s) { return tagDVT2D{p.x - s, p.y}; }}, false},
        {"CmdSMoveRoCpa", false, [](Args& a, double s) { return std::vector{a.pt(s, 0), D(90)}; },
         {[](tagDVT2D p, double s) { return tagDVT2D{s - p.y, p.x - s}; }}, false},
        {"CmdMoveRoCpa", true, [](Args& a, double) { return std::vector{a.pt(0, 0), D(-45)}; },
         {[r2](tagDVT2D p, double) { return tagDVT2D{r2 * (p.x + p.y), r2 * (p.y - p.x)}; }}, false},
        {"CmdSMoveScale", false, [](Args& a, double s) { return std::vector{a.pt(s, s), D(2.5)}; },
         {[](tagDVT2D p, double s) { return tagDVT2D{s + 2.5 * (p.x - s), s + 2.5 * (p.y - s)}; }}, false},
        {"CmdMoveScale", true, [](Args& a, double) { return std::vector{a.pt(0, 0), D(1e-6)}; },
         {[](tagDVT2D p, double) { return tagDVT2D{p.x * 1e-6, p.y * 1e-6}; }}, false},
        {"CmdSMoveMi2pts", false, [](Args& a, double s) { return std::vector{a.pt(0, 0), a.pt(s, s)}; },
         {[](tagDVT2D p, double) { return tagDVT2D{p.y, p.x}; }}, false},
        {"CmdMoveMiHorz", true, [](Args& a, double s) { return std::vector{a.pt(7 * s, s)}; },
         {[](tagDVT2D p, double s) { return tagDVT2D{p.x, 2 * s - p.y}; }}, false},
        {"CmdSMoveMiVert", false, [](Args& a, double s) { return std::vector{a.pt(s, -9 * s)}; },
         {[](tagDVT2D p, double s) { return tagDVT2D{2 * s - p.x, p.y}; }}, false},
        {"CmdSCopyPaMlti", false,
         [](Args& a, double s) { return std::vector{a.pt(0, 0), a.arr({s, 0, 0, s, -s, -s}), S(3)}; },
         {[](tagDVT2D p, double s) { return tagDVT2D{p.x + s, p.y}; },
          [](tagDVT2D p, double s) { return tagDVT2D{p.x, p.y + s}; },
          [](tagDVT2D p, double s) { return tagDVT2D{p.x - s, p.y - s}; }},
         true},
        {"CmdCopyRoMagl", true, [](Args& a, double) { return std::vector{a.pt(0, 0), a.arr({90, 180}), S(2)}; },
         {[](tagDVT2D p, double) { return tagDVT2D{-p.y, p.x}; }, [](tagDVT2D p, double) { return tagDVT2D{-p.x, -p.y}; }},
         true},
        {"CmdSCopyScale", false, [](Args& a, double) { return std::vector{a.pt(0, 0), D(1e3)}; },
         {[](tagDVT2D p, double) { return tagDVT2D{p.x * 1e3, p.y * 1e3}; }}, true},
        {"CmdCopyMi2pts", true, [](Args& a, double s) { return std::vector{a.pt(0, s), a.pt(s, s)}; },
         {[](tagDVT2D p, double s) { return tagDVT2D{p.x, 2 * s - p.y}; }}, true},
        {"CmdSCopyMiVert", false, [](Args& a, double) { return std::vector{a.pt(0, 123)}; },
         {[](tagDVT2D p, double) { return tagDVT2D{-p.x, p.y}; }}, true},
        {"CmdCopyMiHorz", true, [](Args& a, double) { return std::vector{a.pt(-5, 0)}; },
         {[](tagDVT2D p, double) { return tagDVT2D{p.x, -p.y}; }}, true},
    };
    for (const Row& row : rows) {
        for (double s : kScales) {
            SCOPED_TRACE(testing::Message() << row.name << " at " << s);
            Drawing d;
            d.add(plainLine({-s, -s}, {-2 * s, 4 * s}));
            const tagDVT2D a{2 * s, 0.5 * s}, b{5 * s, 3 * s};
            d.add(plainLine(a, b));
            // For a list form the other entity is selected on purpose. A command that worked on
            // the selection instead of its list would then move or copy entity 0, and the checks
            // below would fail.
            d.select(row.listed ? std::initializer_list<int>{0} : std::initializer_list<int>{1});
            Args args;
            std::vector<PVariant> v = row.args(args, s);
            if (row.listed) v.insert(v.begin(), Args::list({1}));
            ASSERT_EQ(d.call(row.name, v), 1);
            EXPECT_TRUE(d.doc.IsModified());
            // A copy command adds one line per map: three vectors give 2 + 3 = 5 entities. A move
            // leaves the count at 2.
            ASSERT_EQ(d.count(), 2 + (row.copy ? int(row.maps.size()) : 0));
            expectNear(d.line(0)->vs(), {-s, -s}, s);
            expectNear(d.line(0)->ve(), {-2 * s, 4 * s}, s);
            if (row.copy) {
                expectNear(d.line(1)->vs(), a, s);
                for (size_t k = 0; k < row.maps.size(); ++k) {
                    SCOPED_TRACE(k);
                    // Copies are expected behind the existing entities, in the order of the
                    // vectors or angles, so copy k sits at index 2 + k.
                    const CZlLine* c = d.line(2 + int(k));
                    ASSERT_TRUE(c);
                    expectNear(c->vs(), row.maps[k](a, s), s);
                    expectNear(c->ve(), row.maps[k](b, s), s);
                }
            } else {
                expectNear(d.line(1)->vs(), row.maps[0](a, s), s);
                expectNear(d.line(1)->ve(), row.maps[0](b, s), s);
            }
        }
    }
}

// Refused arguments: 0, nothing changed, no undo step, the document not marked modified.
TEST(AutomationEdit, DegenerateArgumentsAreRefused) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Row {
        const char* name;
        std::function<std::vector<PVariant>(Args&, double s)> args;
        // On by default. The rows that turn it off pass arguments that are fine in themselves, so
        // that the missing selection is the reason for the refusal.
        bool selected = true;
    };
    // Most rows break one thing at a time. Some lie just outside a limit: 9e-7 for a scale, 256
    // for a layer, and index 2 in a group of two. Others ask for more than the array holds, such
    // as two copies from a single point, or pass something that is not a point: one number, a
    // short or a NaN. Both mirror points in one place define no axis.
    const Row rows[] = {
        {"CmdSMoveMi2pts", [](Args& a, double s) { return std::vector{a.pt(s, s), a.pt(s, s)}; }},
        {"CmdSCopyMi2pts", [](Args& a, double s) { return std::vector{a.pt(-s, 0), a.pt(-s, 0)}; }},
        {"CmdSMoveMi2pts", [](Args& a, double) { return std::vector{a.arr({1}), a.pt(1, 1)}; }},
        {"CmdSMoveMiHorz", [](Args&, double) { return std::vector{S(1)}; }},
        {"CmdSMoveMiVert", [nan](Args& a, double) { return std::vector{a.pt(nan, 0)}; }},
        {"CmdSMoveScale", [](Args& a, double) { return std::vector{a.pt(0, 0), D(0)}; }},
        {"CmdSMoveScale", [](Args& a, double) { return std::vector{a.pt(0, 0), D(-2)}; }},
        {"CmdSMoveScale", [](Args& a, double) { return std::vector{a.pt(0, 0), D(9e-7)}; }},
        {"CmdSMoveScale", [nan](Args& a, double) { return std::vector{a.pt(0, 0), D(nan)}; }},
        {"CmdSMoveScale", [](Args& a, double) { return std::vector{a.pt(0, 0), D(2)}; }, false},
        {"CmdSCopyScale", [](Args& a, double) { return std::vector{a.pt(0, 0), D(2e15)}; }},
        {"CmdSCopyScale", [](Args& a, double) { return std::vector{a.pt(0, 0), D(0)}; }},
        {"CmdSCopyPaMlti", [](Args& a, double s) { return std::vector{a.pt(0, 0), a.pt(s, s), S(0)}; }},
        {"CmdSCopyPaMlti", [](Args& a, double s) { return std::vector{a.pt(0, 0), a.pt(s, s), S(2)}; }},
        {"CmdSCopyPaMlti", [](Args& a, double s) { return std::vector{a.pt(0, 0), a.pt(s, s), S(-1)}; }},
        {"CmdSCopyRoMagl", [](Args& a, double) { return std::vector{a.pt(0, 0), a.arr({90}), S(2)}; }},
        {"CmdSMoveRoCpa", [](Args& a, double) { return std::vector{a.pt(0, 0), D(90)}; }, false},
        {"CmdSMoveRoCpa", [](Args& a, double) { return std::vector{a.pt(0, 0), D(INFINITY)}; }},
        {"CmdSCopyInLayer", [](Args&, double) { return std::vector{S(1)}; }},
        {"CmdSCopyInLayer", [](Args&, double) { return std::vector{S(256)}; }},
        {"CmdSCopyInLayer", [](Args&, double) { return std::vector{S(9)}; }}, // locked
        {"CmdSMoveInLayer", [](Args&, double) { return std::vector{S(0)}; }},
        {"CmdSMoveInLayer", [](Args&, double) { return std::vector{S(9)}; }},
        {"CmdSMoveInLayer", [](Args&, double) { return std::vector{S(4)}; }, false},
        {"CmdSChxAntScale", [](Args&, double) { return std::vector{D(0)}; }},
        {"CmdSChxAntScale", [](Args&, double) { return std::vector{D(2e15)}; }},
        {"CmdSChxStr", [](Args&, double) { return std::vector{T(u"")}; }},
        {"CmdSChxDimStr", [](Args&, double) { return std::vector{T(u"10")}; }}, // a line is no dimension
        {"CmdChamfer1", [](Args& a, double s) { return std::vector{D(0), a.pt(s, s)}; }},
        {"CmdFillet1", [](Args& a, double s) { return std::vector{D(0), a.pt(s, s)}; }},
        {"CmdFillet2", [](Args& a, double s) { return std::vector{D(2e15), a.pt(s, 0), a.pt(0, s)}; }},
        {"CmdChamfer2", [](Args& a, double s) { return std::vector{D(-1), a.pt(s, 0), a.pt(0, s)}; }},
        {"CmdTrimToPntAt", [](Args& a, double s) { return std::vector{L(2), a.pt(s, 0), a.pt(0, s)}; }},
        {"CmdPartEraseEntAt", [](Args& a, double s) { return std::vector{L(-1), a.pt(s, 0), a.pt(0, s)}; }},
        {"CmdChxDimTxPosAt", [](Args& a, double) { return std::vector{L(0), S(1), S(1), a.pt(0, 0), S(1)}; }},
    };
    for (const Row& row : rows) {
        for (double s : {1e-3, 1e7}) {
            SCOPED_TRACE(testing::Message() << row.name << " at " << s);
            Drawing d;
            // Locks layer 9 for the rows that name it as their target. It has to happen before the
            // call, in each new drawing, because the drawing is rebuilt for each row and size.
            d.db().ckGetCZlPicInfo()->ckGetLayer(9)->setOnlyShow(1);
            // Both lines lie on layer 4 and start at the origin, so they form a right angle there.
            d.add(plainLine({0, 0}, {4 * s, 0}, 4));
            d.add(plainLine({0, 0}, {0, 3 * s}, 4));
            if (row.selected) d.select({0, 1});
            const Shot before(d);
            Args a;
            EXPECT_EQ(d.call(row.name, row.args(a, s)), 0);
            EXPECT_TRUE(Shot(d) == before);
            EXPECT_EQ(d.db().ckGetCmdCn(), 0);
            EXPECT_FALSE(d.doc.IsModified());
        }
    }
    // A move by scale has no upper bound.
    Drawing d;
    d.add(plainLine({0, 0}, {4, 0}));
    d.select({0});
    Args a;
    EXPECT_EQ(d.call("CmdSMoveScale", {a.pt(0, 0), D(1e20)}), 1);
    // 4 * 1e20 is 4e20. The tolerance is relative, 1e-15 of that value, because neighbouring
    // doubles of this size are already 65536 apart.
    EXPECT_NEAR(d.line(0)->ve().x, 4e20, 4e20 * 1e-15);
}

// Layers: a copy needs layer 2 at least, a move takes layer 1; both need an open layer.
TEST(AutomationEdit, CopiesAndMovesToLayers) {
    Drawing d;
    d.add(plainLine({0, 0}, {1, 0}, 3));
    d.add(plainLine({0, 1}, {1, 1}, 3));
    d.select({0});
    EXPECT_EQ(d.call("CmdSCopyInLayer", {S(1)}), 0);
    // The same layer that the copy has just refused is fine for a move. The selection is not set
    // again before the next copy, so the move must also leave entity 0 selected.
    EXPECT_EQ(d.call("CmdSMoveInLayer", {S(1)}), 1);
    EXPECT_EQ(d.line(0)->m_wLayer, 1);
    EXPECT_EQ(d.call("CmdSCopyInLayer", {S(7)}), 1);
    ASSERT_EQ(d.count(), 3);
    EXPECT_EQ(d.line(2)->m_wLayer, 7);
    // Entity 1 is listed twice and still moves without an error. 255 is the highest layer
    // accepted, as 256 is refused in the test before.
    EXPECT_EQ(d.call("CmdMoveInLayer", {Args::list({1, 1}), S(255)}), 1);
    EXPECT_EQ(d.line(1)->m_wLayer, 255);
    EXPECT_EQ(d.call("CmdCopyInLayer", {Args::list({1}), S(2)}), 1);
    ASSERT_EQ(d.count(), 4);
    EXPECT_EQ(d.line(3)->m_wLayer, 2);
}

// Deletes: an index equal to the count deletes nothing; an index listed twice counts once.
TEST(AutomationEdit, Deletes) {
    Drawing d;
    for (int i = 0; i < 4; ++i) d.add(plainLine({0, double(i)}, {1, double(i)}));
    // Index 0 is valid and 4 is the count. One bad index refuses the whole list, so entity 0 must
    // survive as well.
    EXPECT_EQ(d.call("CmdDel", {Args::list({0, 4})}), 0);
    EXPECT_EQ(d.count(), 4);
    // Only one entity goes. If the second 2 were applied after the first delete, it would take the
    // line that has moved up to index 2. The lines at y = 0, 1 and 3 remain, hence the 3.0 at
    // index 2.
    EXPECT_EQ(d.call("CmdDel", {Args::list({2, 2})}), 1);
    ASSERT_EQ(d.count(), 3);
    EXPECT_EQ(d.line(2)->vs().y, 3.0);
    Args a;
    // Applied twice, the vector would bring the start to x = 1.0; 0.5 shows that the duplicate
    // counted once. The copy below is checked the same way by the count, 3 + 1 = 4.
    EXPECT_EQ(d.call("CmdMovePaMlti", {Args::list({1, 1}), a.pt(0, 0), a.pt(0.5, 0)}), 1);
    EXPECT_EQ(d.line(1)->vs().x, 0.5);
    EXPECT_EQ(d.call("CmdCopyMiHorz", {Args::list({0, 0}), a.pt(0, -1)}), 1);
    EXPECT_EQ(d.count(), 4);
    // Removes the mirrored copy again, which was appended as index 3, and leaves the three lines
    // the selection form works on.
    EXPECT_EQ(d.call("CmdDel", {Args::list({3})}), 1);
    EXPECT_EQ(d.call("CmdSDel", {}), 0); // nothing selected
    d.select({0, 2});
    EXPECT_EQ(d.call("CmdSDel", {}), 1);
    ASSERT_EQ(d.count(), 1);
    EXPECT_EQ(d.line(0)->vs().y, 1.0);
}

// Three copies by vectors undo as one step in both undo modes; in mode 0 they also join the
// step before (the second line's add).
TEST(AutomationEdit, RepeatedCopiesAreOneUndoStep) {
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        Drawing d;
        // Added as commands, so that there are undo steps before the copies for mode 0 to join.
        // The mode is switched only afterwards, which keeps the two adds separate steps in both
        // rounds.
        ASSERT_EQ(d.grp().ckCmdInc(plainLine({0, 0}, {1, 0}), 1, 0), 1);
        ASSERT_EQ(d.grp().ckCmdInc(plainLine({0, 1}, {1, 1}), 1, 0), 1);
        d.select({1});
        d.undoMode(mode);
        Args a;
        ASSERT_EQ(d.call("CmdSCopyPaMlti", {a.pt(0, 0), a.arr({5, 0, 10, 0, 15, 0}), S(3)}), 1);
        EXPECT_EQ(d.count(), 5);
        USHORT type = 0;
        ASSERT_TRUE(d.db().ckOnEditUndo(type));
        // Before the undo there are 2 + 3 = 5 lines. In mode 0 the step holds the three copies and
        // the second add, which leaves 1. In mode 1 it holds the copies alone, which leaves 2.
        EXPECT_EQ(d.count(), mode == 0 ? 1 : 2);
    }
}

// A figure under a symbol: 0 a line | 1 symbol | 2, 3 its members | 4 a line.
void addSymbol(Drawing& d, double s) {
    // The plain lines before and after the symbol lie well outside its border of 2s. They show
    // whether an edit reaches past the symbol's members on either side.
    d.add(plainLine({-9 * s, 0}, {-8 * s, 0}));
    auto* sy = new CZlSymb();
    sy->m_vtIns = {0, 0};
    sy->m_bySymb = 1;
    const CKDReg2D box(-2 * s, -2 * s, 2 * s, 2 * s);
    CZlSubGrp rect(box);
    sy->m_border.theSubGrp().coAppendMv(rect);
    sy->m_border.m_reg = box;
    d.add(sy);
    // The members must follow the symbol directly and carry the same mark, 1, because selectSymbol
    // counts them from the index after the symbol. They run from -s to s at the heights 0 and s,
    // and later expectations are derived from these ends.
    for (int k = 0; k < 2; ++k) {
        CZlLine* m = plainLine({-s, k * s}, {s, k * s});
        m->m_bySymb = 1;
        d.add(m);
    }
    d.add(plainLine({8 * s, 0}, {9 * s, 0}));
}

// The symbol's index (-1: none).
int symbolAt(Drawing& d) {
    // Returns the first match. With several copies in the group it is thus the frontmost symbol
    // that gets selected, edited or deleted.
    for (int i = 0; i < d.count(); ++i)
        if (d.grp().ckGetEntAt(i)->ckType() == 27) return i;
    return -1;
}

// Selects the symbol with its members.
void selectSymbol(Drawing& d) {
    // Searches again on each call, since copies and deletes can shift the indices. A failed
    // assertion here leaves only this helper, not the test that called it.
    const int at = symbolAt(d);
    ASSERT_GE(at, 0);
    // Counts the members from the entity behind the symbol. With the symbol at 1 and n = 2 the
    // loop selects 1, 2 and 3, so its upper end is inclusive.
    const int n = CZlEntGrp::s_ckGetSymbMemberOneCn(at + 1, d.count(), d.grp().ckGetEntData());
    d.grp().ckSelOffAll();
    for (int i = at; i <= at + n; ++i) d.grp().ckSelOnEnt(i);
}

// Symbol edits need the selection to be one symbol with all its members.
TEST(AutomationEdit, SymbolEdits) {
    for (double s : kScales) {
        SCOPED_TRACE(s);
        Drawing d;
        addSymbol(d, s);
        Args a;
        // A plain line alone is selected, which is no symbol, so the symbol commands must refuse
        // it.
        d.select({0});
        EXPECT_EQ(d.call("CmdSMoveSymbMlti", {a.pt(0, 0), a.pt(s, 0)}), 0);
        EXPECT_EQ(d.call("CmdSDelSymb", {}), 0);
        d.select({1, 2, 3});
        // One row by one column would hold just the original, so there is nothing to copy.
        // Negative numbers are refused too, and so are the symbol modes 3 and -1 below.
        EXPECT_EQ(d.call("CmdSCopySymbArry", {D(10 * s), D(10 * s), S(1), S(1)}), 0);
        EXPECT_EQ(d.call("CmdSCopySymbArry", {D(10 * s), D(10 * s), S(-2), S(-1)}), 0);
        EXPECT_EQ(d.call("CmdSChxSymbMode", {S(3)}), 0);
        EXPECT_EQ(d.call("CmdSChxSymbMode", {S(-1)}), 0);
        EXPECT_EQ(d.count(), 5);
        EXPECT_FALSE(d.doc.IsModified());

        // The vector is (3s, -2s). The first member's start (-s, 0) goes to (2s, -2s) and the
        // second member's end (s, s) to (4s, -s), while the line at index 0 stays.
        ASSERT_EQ(d.call("CmdSMoveSymbMlti", {a.pt(s, s), a.pt(4 * s, -s)}), 1);
        expectNear(d.line(2)->vs(), {2 * s, -2 * s}, s);
        expectNear(d.line(3)->ve(), {4 * s, -s}, s);
        expectNear(d.line(0)->vs(), {-9 * s, 0}, s);
        EXPECT_TRUE(d.doc.IsModified());

        // A quarter turn about (0, 0) that brings +x onto +y, then the move by (s, s).
        ASSERT_EQ(d.call("CmdSMoveSymbFloat", {a.pt(0, 0), a.pt(s, 0), a.pt(s, s), a.pt(s, 2 * s)}), 1);
        // The start was at (2s, -2s). The quarter turn takes it to (2s, 2s) and the move to (3s,
        // 3s). The end goes from (4s, -2s) over (2s, 4s) to (3s, 5s).
        expectNear(d.line(2)->vs(), {3 * s, 3 * s}, s);
        expectNear(d.line(2)->ve(), {3 * s, 5 * s}, s);
        ASSERT_EQ(d.call("CmdSMoveSymbMagl", {a.pt(0, 0), D(-90)}), 1);
        // A turn by -90 about the origin takes (x, y) to (y, -x), so (3s, 3s) becomes (3s, -3s).
        expectNear(d.line(2)->vs(), {3 * s, -3 * s}, s);
        {
            const int n = d.count();
            ASSERT_EQ(d.call("CmdSCopySymbMagl", {a.pt(0, 0), a.arr({90, 180}), S(2)}), 1);
            // A symbol with its two members makes three entities, so two angles add six. The
            // single copy that follows adds three more.
            EXPECT_EQ(d.count(), n + 6);
            // Selects again before the next command, which needs exactly one whole symbol,
            // whatever selection the copy has left behind.
            selectSymbol(d);
            ASSERT_EQ(d.call("CmdSCopySymbFloat", {a.pt(0, 0), a.pt(s, 0), a.pt(50 * s, 0), a.pt(50 * s, s)}),
                      1);
            EXPECT_EQ(d.count(), n + 9);
            // There are four symbols now, the original and three copies. Three deletes leave one,
            // and the count is back at n.
            for (int i = 0; i < 3; ++i) {
                selectSymbol(d);
                ASSERT_EQ(d.call("CmdSDelSymb", {}), 1);
            }
            selectSymbol(d);
        }

        ASSERT_EQ(d.call("CmdSChxSymbMode", {S(1)}), 1);
        ASSERT_GE(symbolAt(d), 0);
        // Mode 1 is stored as 3 in the symbol's mark, and mode 0 below brings the mark back to 1.
        EXPECT_EQ(d.grp().ckGetEntAt(symbolAt(d))->m_bySymb, 3);
        selectSymbol(d);
        ASSERT_EQ(d.call("CmdSChxSymbMode", {S(0)}), 1);
        EXPECT_EQ(d.grp().ckGetEntAt(symbolAt(d))->m_bySymb, 1);

        const int before = d.count();
        selectSymbol(d);
        ASSERT_EQ(d.call("CmdSCopySymbMlti", {a.pt(0, 0), a.arr({0, 20 * s, 0, 40 * s}), S(2)}), 1);
        EXPECT_EQ(d.count(), before + 6);
        selectSymbol(d);
        // Two columns by one row include the original, so one new symbol appears and the count
        // rises by three, not six. The spacing of 0 is accepted for the direction that has a
        // single row.
        ASSERT_EQ(d.call("CmdSCopySymbArry", {D(30 * s), D(0), S(2), S(1)}), 1);
        EXPECT_EQ(d.count(), before + 9);
        selectSymbol(d);
        ASSERT_EQ(d.call("CmdSDelSymb", {}), 1);
        EXPECT_EQ(d.count(), before + 6);
    }
}

// Separating: a symbol loses only its symbol entity, a block falls apart, anything else is refused.
TEST(AutomationEdit, SeparatesSymbolsAndBlocks) {
    Drawing d;
    addSymbol(d, 1.0);
    d.select({0});
    EXPECT_EQ(d.call("CmdSseprSymb", {}), 0);
    EXPECT_FALSE(d.doc.IsModified());
    d.select({1, 2, 3});
    // Five entities become four: the symbol goes, and its two members stay as lines with their
    // mark cleared to 0.
    ASSERT_EQ(d.call("CmdSseprSymb", {}), 1);
    ASSERT_EQ(d.count(), 4);
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(d.line(i)) << i;
        EXPECT_EQ(d.line(i)->m_bySymb, 0) << i; // plain entities now
    }
    EXPECT_TRUE(d.doc.IsModified());

    // The block's lines go into its own group, so the block counts as one entity in the drawing.
    // Taking it apart replaces it by its two lines: 5 - 1 + 2 = 6.
    auto* block = new CZlBlock(&d.grp());
    block->thisGrp()->ckInc(plainLine({0, 0}, {2, 2}), 1, 0, nullptr);
    block->thisGrp()->ckInc(plainLine({2, 2}, {4, 0}), 1, 0, nullptr);
    const int at = d.add(block);
    d.select({at});
    ASSERT_EQ(d.call("CmdSseprSymb", {}), 1);
    EXPECT_EQ(d.count(), 6);
    for (int i = 0; i < d.count(); ++i) EXPECT_TRUE(d.line(i)) << i;
}

// Registering the selection as a symbol makes a symbol block of the kind, always its own undo step.
TEST(AutomationEdit, DynamicSymbol) {
    Drawing d;
    // The first line is a recorded step and the other two are not. In undo mode 0 a command that
    // joined the step before would take this line away with it on undo, which the count at the end
    // would show.
    ASSERT_EQ(d.grp().ckCmdInc(plainLine({0, 0}, {1, 0}), 1, 0), 1);
    d.add(plainLine({0, 1}, {1, 1}));
    d.add(plainLine({0, 2}, {1, 2}));
    d.undoMode(0);
    Args a;
    d.select({1, 2});
    // One fault per call: a kind out of range, an empty name, and a number where the point
    // belongs. The same selection and point then succeed with kind 1, so the selection is not what
    // was refused.
    EXPECT_EQ(d.call("CmdSDynaSymb", {a.pt(5, 5), T(u"bolt"), S(3)}), 0);
    EXPECT_EQ(d.call("CmdSDynaSymb", {a.pt(5, 5), T(u""), S(1)}), 0);
    EXPECT_EQ(d.call("CmdSDynaSymb", {S(0), T(u"bolt"), S(1)}), 0);
    EXPECT_EQ(d.count(), 3);
    ASSERT_EQ(d.call("CmdSDynaSymb", {a.pt(5, 5), T(u"bolt"), S(1)}), 1);
    // The two selected lines are replaced by one block, which comes to stand behind the remaining
    // line, at index 1.
    ASSERT_EQ(d.count(), 2);
    auto* block = dynamic_cast<CZlBlock*>(d.grp().ckGetEntAt(1));
    ASSERT_TRUE(block);
    EXPECT_EQ(block->m_strName, QStringLiteral("bolt"));
    EXPECT_EQ(block->m_dwMode & 0x7000u, 0x3000u);
    // 27 is the entity type that symbolAt looks for, so the block records that it came from a
    // symbol.
    EXPECT_EQ(block->coGetBlkFrom(), _CTvBlock::IndexFromOf(27));
    EXPECT_EQ(block->m_vtIns.x, 5.0);
    // Its own step: one undo brings the lines back and keeps the first one.
    USHORT type = 0;
    ASSERT_TRUE(d.db().ckOnEditUndo(type));
    EXPECT_EQ(d.count(), 3);
}

// Attribute objects: the layer they set must be open; the index form checks its index.
TEST(AutomationEdit, AttributeChanges) {
    Drawing d;
    d.db().ckGetCZlPicInfo()->ckGetLayer(9)->setOnlyShow(1);
    d.add(plainLine({0, 0}, {1, 0}));
    d.add(plainLine({0, 1}, {1, 1}));
    // Builds a new object for each call, with the layer marked as set in the map. The map tells
    // which of the attributes the object is meant to change.
    auto attrOn = [](int layer) {
        auto* attr = new CxEntAttr;
        attr->thisAttr().m_wLayer = WORD(layer);
        attr->thisMap().m_by[_CZlEntAttrMAP::LAYER] = ZLMAP_CHECKED;
        return PVariant::fromObject(PDispRef::adopt(attr));
    };
    // Either side of the valid range: -1, and 2, which is the count.
    for (int index : {-1, 2})
        EXPECT_EQ(d.call("CmdChxEntAttrAt", {L(index), attrOn(5)}), 0) << index;
    EXPECT_EQ(d.call("CmdChxEntAttrAt", {L(0), attrOn(9)}), 0);
    // An index list in the place of the attribute object: an object, but of the wrong class, must
    // be refused like a locked layer.
    EXPECT_EQ(d.call("CmdChxEntAttrAt", {L(0), Args::list({0})}), 0);
    EXPECT_EQ(d.call("CmdSChxEntAttr", {attrOn(5)}), 0); // nothing selected
    EXPECT_FALSE(d.doc.IsModified());
    EXPECT_EQ(d.call("CmdChxEntAttrAt", {L(1), attrOn(5)}), 1);
    EXPECT_EQ(d.line(1)->m_wLayer, 5);
    EXPECT_EQ(d.line(0)->m_wLayer, 1);
    d.select({0});
    EXPECT_EQ(d.call("CmdSChxEntAttr", {attrOn(6)}), 1);
    EXPECT_EQ(d.line(0)->m_wLayer, 6);
    // Entity 0 is still selected and entity 1 is not. Both must change, since both are listed.
    EXPECT_EQ(d.call("CmdChxEntAttr", {Args::list({0, 1}), attrOn(8)}), 1);
    EXPECT_EQ(d.line(0)->m_wLayer, 8);
    EXPECT_EQ(d.line(1)->m_wLayer, 8);
}

// Texts: the code form is turned into the display form; a dimension text needs dimensions.
TEST(AutomationEdit, TextChanges) {
    Drawing d;
    auto* t = new CZlAText(_CZlEntAttr(), {0, 0}, texttest::strokeFont(2, 2), QStringLiteral("old"));
    t->m_wLayer = 1;
    d.add(t);
    d.add(plainLine({0, 0}, {1, 0}));
    // Entity 0 could take the text, but the line in the list refuses the whole call. The
    // unmodified document shows that the text was not changed first.
    EXPECT_EQ(d.call("CmdChxStr", {Args::list({0, 1}), T(u"new")}), 0); // the line has no text
    EXPECT_FALSE(d.doc.IsModified());
    EXPECT_EQ(d.call("CmdChxStr", {Args::list({0}), T(u"new")}), 1);
    EXPECT_EQ(*d.grp().ckGetEntAt(0)->cvGetStr(), QStringLiteral("new"));
    EXPECT_TRUE(d.doc.IsModified());
    d.select({0});
    EXPECT_EQ(d.call("CmdSChxStr", {T(u"again")}), 1);
    EXPECT_EQ(*d.grp().ckGetEntAt(0)->cvGetStr(), QStringLiteral("again"));
    // The target is a plain text and no dimension, which is the reason for the 0. An empty string
    // alone would not be refused by this kind of command, as the next test shows.
    EXPECT_EQ(d.call("CmdChxDimStr", {Args::list({0}), T(u"")}), 0);
}

// Dimension texts: every target must be a dimension; the text position moves by mode and point.
TEST(AutomationEdit, DimensionTexts) {
    Drawing d;
    d.add(dimltest::makeDiml(&d.grp(), {0, 0}, {40, 0}, {0, 10}));
    d.add(plainLine({0, 0}, {1, 0}));
    d.select({0, 1});
    EXPECT_EQ(d.call("CmdSChxDimStr", {T(u"55")}), 0);
    EXPECT_EQ(d.call("CmdChxDimStr", {Args::list({0, 1}), T(u"55")}), 0);
    EXPECT_FALSE(d.doc.IsModified());
    // Looks the dimension up anew each time, so that no pointer is kept across an edit.
    auto dim = [&] { return dynamic_cast<CZlDim*>(d.grp().ckGetEntAt(0)); };
    EXPECT_EQ(d.call("CmdChxDimStr", {Args::list({0}), T(u"55")}), 1);
    EXPECT_EQ(dim()->m_strAttr.m_str, QStringLiteral("55"));
    EXPECT_TRUE(d.doc.IsModified());
    d.select({0});
    EXPECT_EQ(d.call("CmdSChxDimStr", {T(u"")}), 1); // an empty text is a text
    // The successful edits above have marked the document. The flag is cleared so that the next
    // check speaks for the three refused calls alone.
    d.doc.SetModifiedFlag(0);
    Args a;
    EXPECT_EQ(d.call("CmdChxDimTxPosAt", {L(0), S(3), S(1), a.pt(20, 30), S(0)}), 0); // no direction
    EXPECT_EQ(d.call("CmdChxDimTxPosAt", {L(1), S(3), S(1), a.pt(20, 30), S(1)}), 0); // a line
    EXPECT_EQ(d.call("CmdChxDimTxPosAt", {L(0), S(3), S(1), a.arr({20}), S(1)}), 0);
    EXPECT_FALSE(d.doc.IsModified());
    // The same call as the refused ones, with a valid index, a full point and a direction other
    // than 0, so each of those refusals comes down to the one argument that differs.
    EXPECT_EQ(d.call("CmdChxDimTxPosAt", {L(0), S(3), S(1), a.pt(20, 30), S(1)}), 1);
    EXPECT_TRUE(d.doc.IsModified());
}

// Corners of two lines meeting at the origin, and trims, at several sizes.
TEST(AutomationEdit, CornersAndTrims) {
    for (double s : kScales) {
        SCOPED_TRACE(s);
        {
            Drawing d;
            // The lines start at a distance s from the origin and do not touch. Closing the corner
            // therefore has to lengthen both of them.
            d.add(plainLine({s, 0}, {10 * s, 0}));
            d.add(plainLine({0, s}, {0, 10 * s}));
            Args a;
            EXPECT_EQ(d.call("CmdChamfer1", {D(0), a.pt(0, 0)}), 0);
            // Length 0 closes the corner.
            EXPECT_EQ(d.call("CmdChamfer2", {D(0), a.pt(5 * s, 0), a.pt(0, 5 * s)}), 1);
            EXPECT_TRUE(d.doc.IsModified());
            ASSERT_EQ(d.count(), 2);
            expectNear(d.line(0)->vs(), {0, 0}, s);
            expectNear(d.line(1)->vs(), {0, 0}, s);
            // Cuts the corner that has just been closed. The length is measured along each line,
            // so they now start 2s from the origin, and the chamfer between them is the third
            // entity.
            ASSERT_EQ(d.call("CmdChamfer2", {D(2 * s), a.pt(5 * s, 0), a.pt(0, 5 * s)}), 1);
            ASSERT_EQ(d.count(), 3);
            expectNear(d.line(0)->vs(), {2 * s, 0}, s);
            expectNear(d.line(1)->vs(), {0, 2 * s}, s);
        }
        {
            // Fillets: at the joint of two lines, and of two picked lines.
            Drawing d;
            d.add(plainLine({0, 0}, {10 * s, 0}));
            d.add(plainLine({0, 0}, {0, 10 * s}));
            d.add(plainLine({20 * s, 0}, {30 * s, 0}));
            d.add(plainLine({20 * s, 0}, {20 * s, 10 * s}));
            Args a;
            // At a right angle an arc of radius r touches the lines at a distance r from the
            // corner, so the radius s moves both starts by s. The arc is appended as a fifth
            // entity. The second corner, at (20s, 0), follows the same rule with 2s.
            ASSERT_EQ(d.call("CmdFillet1", {D(s), a.pt(0, 0)}), 1);
            ASSERT_EQ(d.count(), 5);
            expectNear(d.line(0)->vs(), {s, 0}, s);
            expectNear(d.line(1)->vs(), {0, s}, s);
            ASSERT_EQ(d.call("CmdFillet2", {D(2 * s), a.pt(25 * s, 0), a.pt(20 * s, 5 * s)}), 1);
            ASSERT_EQ(d.count(), 6);
            expectNear(d.line(2)->vs(), {22 * s, 0}, s);
            expectNear(d.line(3)->vs(), {20 * s, 2 * s}, s);
            EXPECT_TRUE(d.doc.IsModified());
        }
        {
            // A line trimmed at a crossing line, the side kept by the pick.
            Drawing d;
            d.add(plainLine({0, 0}, {10 * s, 0}));
            d.add(plainLine({5 * s, -s}, {5 * s, s}));
            d.add(plainLine({0, 3 * s}, {10 * s, 3 * s}));
            d.add(plainLine({2 * s, 2 * s}, {2 * s, 4 * s}));
            d.add(plainLine({7 * s, 2 * s}, {7 * s, 4 * s}));
            Args a;
            // The pick at 9s lies right of the crossing at 5s, and that part is cut off: the line
            // keeps its start and ends at (5s, 0).
            EXPECT_EQ(d.call("CmdTrimToEntAtP", {a.pt(9 * s, 0), a.pt(5 * s, 0.5 * s)}), 1);
            expectNear(d.line(0)->ve(), {5 * s, 0}, s);
            expectNear(d.line(0)->vs(), {0, 0}, s);
            // The line crosses two others, at 2s and 7s. The call names the one at 2s, so the cut
            // must pass over the nearer crossing at 7s and end at (2s, 3s).
            EXPECT_EQ(d.call("CmdTrimToEntAtP2", {a.pt(9 * s, 3 * s), a.pt(2 * s, 2.5 * s), a.pt(2 * s, 3 * s)}),
                      1);
            expectNear(d.line(2)->ve(), {2 * s, 3 * s}, s);
        }
        {
            Drawing d;
            d.add(plainLine({0, 0}, {10 * s, 0}));
            Args a;
            // The target point (6s, 3s) is off the line. The new end is its foot on the line, (6s,
            // 0), and the picked side at 9s goes.
            EXPECT_EQ(d.call("CmdTrimToPntAt", {L(0), a.pt(9 * s, 0), a.pt(6 * s, 3 * s)}), 1);
            expectNear(d.line(0)->ve(), {6 * s, 0}, s);
            expectNear(d.line(0)->vs(), {0, 0}, s);
            EXPECT_TRUE(d.doc.IsModified());
            // The two points lie below and above the line, with their feet at s and 2s. The piece
            // between is erased: the first line now ends at s, and a new one starts at 2s.
            EXPECT_EQ(d.call("CmdPartEraseEntAt", {L(0), a.pt(s, -s), a.pt(2 * s, s)}), 1);
            ASSERT_EQ(d.count(), 2);
            expectNear(d.line(0)->ve(), {s, 0}, s);
            expectNear(d.line(1)->vs(), {2 * s, 0}, s);
        }
    }
}

// Annotation scales of texts: the selection form; the list form adds the listed entities to
// the selection for the edit (entities selected before are scaled too) and deselects them
// after; a bad factor is refused before the selection is touched. Each is its own undo step.
TEST(AutomationEdit, AnnotationScales) {
    for (double s : kScales) {
        SCOPED_TRACE(s);
        Drawing d;
        for (int i = 0; i < 3; ++i) {
            auto* t = new CZlAText(_CZlEntAttr(), {0, 5.0 * i * s}, texttest::strokeFont(s, s), QStringLiteral("A"));
            t->m_wLayer = 1;
            d.add(t);
        }
        // Reads the height from the group each time, so it shows the entity as it is after the
        // last edit or undo.
        auto height = [&](int i) { return dynamic_cast<CZlAText*>(d.grp().ckGetEntAt(i))->m_font.m_dHeight; };
        d.select({0});
        d.undoMode(0);
        // Zero, a negative factor, one above the upper limit and one below 1e-6. Both forms are
        // tried, and the selection is checked because the list form changes it during an edit that
        // is accepted.
        for (double f : {0.0, -1.0, 2e15, 9e-7}) {
            EXPECT_EQ(d.call("CmdChxAntScale", {Args::list({1}), D(f)}), 0) << f;
            EXPECT_EQ(d.call("CmdSChxAntScale", {D(f)}), 0) << f;
            EXPECT_TRUE(d.grp().ckGetEntAt(0)->ckIsSelected());
            EXPECT_FALSE(d.grp().ckGetEntAt(1)->ckIsSelected());
        }
        EXPECT_FALSE(d.doc.IsModified());
        EXPECT_EQ(d.call("CmdSChxAntScale", {D(2)}), 1);
        EXPECT_NEAR(height(0), 2 * s, 1e-12 * s);
        EXPECT_NEAR(height(1), s, 1e-12 * s);
        EXPECT_TRUE(d.doc.IsModified());
        EXPECT_EQ(d.call("CmdChxAntScale", {Args::list({1}), D(3)}), 1);
        // Entity 0 was still selected, so it is scaled along with the listed entity 1: 2s * 3 = 6s
        // and s * 3 = 3s. Entity 2 is neither selected nor listed and keeps s.
        EXPECT_NEAR(height(0), 6 * s, 1e-12 * s);
        EXPECT_NEAR(height(1), 3 * s, 1e-12 * s);
        EXPECT_NEAR(height(2), s, 1e-12 * s);
        EXPECT_TRUE(d.grp().ckGetEntAt(0)->ckIsSelected());
        EXPECT_FALSE(d.grp().ckGetEntAt(1)->ckIsSelected());
        // Undo mode 0, yet one undo takes back only the last scale.
        USHORT type = 0;
        ASSERT_TRUE(d.db().ckOnEditUndo(type));
        // One undo divides both by 3 again, to 2s and s. Had the two scales been joined into one
        // step, entity 0 would be back at s.
        EXPECT_NEAR(height(0), 2 * s, 1e-12 * s);
        EXPECT_NEAR(height(1), s, 1e-12 * s);
    }
}

} // namespace bxcmd
