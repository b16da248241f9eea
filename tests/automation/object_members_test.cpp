// Members of the small automation objects: index lists, property lists, attribute sets, entity
// objects (validity, colours, points, property items, dialogs), outlines and Vector, called by
// name as a client calls them.

#include "variant_args.h"

#include "automation/ent_attr_x.h"
#include "automation/entity_x.h"
#include "automation/int_ar_x.h"
#include "automation/prop_ar_x.h"
#include "automation/sub_ent_grp_x.h"
#include "automation/vector_x.h"

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/fill.h"
#include "db/core/int_array.h"
#include "db/core/line.h"
#include "db/core/pic_info.h"
#include "db/core/prop.h"
#include "db/geom/sub_pieces.h"
#include "db/special/block.h"
#include "db/special/ref_ent.h"
#include "db/text/atext.h"
#include "db/text/font_table.h"
#include "platform/dialogs.h"
#include "ui/dialogs/prop_edit_dialog.h"
#include "ui/dialogs/prop_sel_dialog.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/edit_list.h"

#include "tests/db/dim_kinds_support.h"
#include "tests/support/test_env.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using plat::PDispRef;
using plat::PInvokeKind;
using plat::PVariant;

namespace {

// Calls a method by name; the result, or an empty variant on a dispatch error (hr says which).
PVariant call(plat::PDispatch* obj, const char* name, std::vector<PVariant> args = {}, plat::PHResult* hr = nullptr) {
    PVariant r;
    // The result code is passed on and not checked here, because some tests provoke dispatch
    // errors on purpose. Without hr, a caller sees such an error only as an empty result.
    const plat::PHResult h = obj->invoke(QString::fromLatin1(name), PInvokeKind::Method, args, &r);
    if (hr)
        *hr = h;
    return r;
}

// Unlike call, this expects the dispatch to succeed. The check is not fatal, so after a failure
// the caller goes on with an empty variant.
PVariant get(plat::PDispatch* obj, const char* name) {
    PVariant r;
    EXPECT_EQ(obj->invoke(QString::fromLatin1(name), PInvokeKind::Get, {}, &r), plat::P_S_OK) << name;
    return r;
}

// Checks the dispatch only. Members answer P_S_OK for refused values too, so a test has to read
// the property back to learn whether the value was taken.
void put(plat::PDispatch* obj, const char* name, int16_t v) {
    PVariant arg = PVariant::fromShort(v);
    EXPECT_EQ(obj->invoke(QString::fromLatin1(name), PInvokeKind::Put, plat::PArgs(&arg, 1), nullptr), plat::P_S_OK)
        << name;
}

using dxtest::D;
using dxtest::L;
using dxtest::S;
using dxtest::T;

CZlLine* memberLine(double x0, double y0, double x1, double y1) {
    auto* l = new CZlLine();
    l->vs() = {x0, y0};
    l->ve() = {x1, y1};
    // Layer 1 is the value the entity tests expect to read back before any layer is written.
    l->m_wLayer = 1;
    return l;
}

void ensureApp() {
    if (!QApplication::instance()) {
        // QApplication keeps references to argc and argv for its whole life, so all three are
        // static. The application is not deleted; later calls find it through instance().
        static int argc = 1;
        static char name[] = "automation_model_tests";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv);
    }
}

// Installs a modal-dialog answer for the scope.
struct DialogAnswer {
    // Setting a handler returns the one it replaces. That one is kept here and put back by the
    // destructor, so nested answers must end in reverse order, as block scopes do.
    explicit DialogAnswer(plat::ModalDialogHandler h) : previous(plat::setModalDialogHandler(std::move(h))) {}
    ~DialogAnswer() { plat::setModalDialogHandler(std::move(previous)); }
    plat::ModalDialogHandler previous;
};

} // namespace

TEST(AutomationIntList, MembersAndIndexLists) {
    PDispRef obj = PDispRef::adopt(new CXIntAr);
    // The raw pointer gives access to the C++ members; obj holds the reference, so ar is good only
    // while obj lives.
    auto* ar = static_cast<CXIntAr*>(obj.get());
    EXPECT_EQ(call(ar, "GetSize").i4, 0);
    // A reversed range (5 to 3) gives 0 and adds nothing, which is why the first Add below still
    // returns index 0.
    EXPECT_EQ(call(ar, "MakeArrayMinMax", {L(5), L(3)}).i4, 0);
    EXPECT_EQ(call(ar, "Add", {L(7)}).i4, 0);
    EXPECT_EQ(call(ar, "Add", {L(2)}).i4, 1);
    // Negative sizes and indexes are automation errors; the list stays as it was.
    plat::PHResult hr = 0;
    call(ar, "SetSize", {L(-1)}, &hr);
    EXPECT_EQ(hr, plat::P_E_INVALIDARG);
    call(ar, "SetAtGrow", {L(-1), L(9)}, &hr);
    EXPECT_EQ(hr, plat::P_E_INVALIDARG);
    // The same reversed range on a filled list must not clear it: the two added values are still
    // there afterwards.
    EXPECT_EQ(call(ar, "MakeArrayMinMax", {L(5), L(3)}).i4, 0);
    ASSERT_EQ(call(ar, "GetSize").i4, 2);
    EXPECT_EQ(call(ar, "GetAt", {L(0)}).i4, 7);
    // Reading outside the list gives -1. An element may hold -1 as well, as SetAt shows further
    // down, so the value alone does not prove a bad index.
    EXPECT_EQ(call(ar, "GetAt", {L(-1)}).i4, -1);
    EXPECT_EQ(call(ar, "GetAt", {L(2)}).i4, -1);
    call(ar, "SetAt", {L(2), L(5)}); // out of range: ignored
    EXPECT_EQ(call(ar, "GetSize").i4, 2);
    // Growing from 2 elements to index 4 fills the gap at 2 and 3 with zeros: the list is now 7,
    // 2, 0, 0, 3.
    call(ar, "SetAtGrow", {L(4), L(3)});
    EXPECT_EQ(call(ar, "GetSize").i4, 5);
    EXPECT_EQ(call(ar, "GetAt", {L(3)}).i4, 0);
    EXPECT_EQ(call(ar, "GetAt", {L(4)}).i4, 3);

    // Index lists: sorted, refused when empty, negative or not below the entity count.
    std::vector<int> out;
    // The limit is exclusive: 8 admits the largest value 7. Duplicates are kept, and the order of
    // the list itself does not matter.
    EXPECT_TRUE(ar->ckToIndexList(8, out));
    EXPECT_EQ(out, (std::vector<int>{0, 0, 2, 3, 7}));
    // With limit 7 the value 7 is refused, and out is emptied so that the caller cannot go on with
    // the earlier result.
    EXPECT_FALSE(ar->ckToIndexList(7, out));
    EXPECT_TRUE(out.empty());
    // One negative element is enough to refuse the whole list, although the limit of 100 would
    // admit the rest.
    call(ar, "SetAt", {L(1), L(-1)});
    EXPECT_FALSE(ar->ckToIndexList(100, out));
    call(ar, "RemoveAll");
    EXPECT_FALSE(ar->ckToIndexList(100, out));
    // Both ends count: -2 to 2 makes 5 elements. A successful call replaces the old contents,
    // since the next one, 3 to 3, leaves a single element.
    EXPECT_EQ(call(ar, "MakeArrayMinMax", {L(-2), L(2)}).i4, 5);
    EXPECT_EQ(call(ar, "MakeArrayMinMax", {L(3), L(3)}).i4, 1);
    // The overload that fills a CKIntAr follows the same rule: the single value 3 is below 4.
    CKIntAr list;
    EXPECT_TRUE(ar->ckToIndexList(4, list));
    EXPECT_EQ(list.ckGetCn(), 1);
    // A range too wide for memory fails cleanly.
    EXPECT_EQ(call(ar, "MakeArrayMinMax", {L(INT32_MIN), L(INT32_MAX)}).i4, 0);
    // Both ends included, that range would hold 4294967296 values, one more than an unsigned
    // 32-bit count can express. The element 3 from the earlier call must survive the refusal.
    EXPECT_EQ(call(ar, "GetSize").i4, 1);
}

TEST(AutomationPropList, MembersByName) {
    PDispRef obj = PDispRef::adopt(new CxPropAr);
    plat::PDispatch* p = obj.get();
    // Names are unique keys within a list: 1 means the item was taken, 0 that its name was empty
    // or already present.
    EXPECT_EQ(call(p, "AddItem", {T(u"材質"), T(u"SS400")}).i2, 1);
    EXPECT_EQ(call(p, "AddItem", {T(u"材質"), T(u"x")}).i2, 0);
    EXPECT_EQ(call(p, "AddItem", {T(u""), T(u"x")}).i2, 0);
    // A negative index appends.
    EXPECT_EQ(call(p, "InsItem", {S(-1), T(u"数量"), T(u"2")}).i2, 1);
    // Inserting at 0 pushes the others back. The order is now 品番, 材質, 数量, which is what the
    // indexes below rely on.
    EXPECT_EQ(call(p, "InsItem", {S(0), T(u"品番"), T(u"A-1")}).i2, 1);
    EXPECT_EQ(call(p, "GetCount").i2, 3);
    QString name, value;
    EXPECT_EQ(call(p, "GetItem", {S(2), PVariant::refString(&name), PVariant::refString(&value)}).i2, 1);
    EXPECT_EQ(name, QStringLiteral(u"数量"));
    EXPECT_EQ(value, QStringLiteral("2"));
    // Index 3 equals the count and is the first one outside the list.
    EXPECT_EQ(call(p, "GetItem", {S(3), PVariant::refString(&name), PVariant::refString(&value)}).i2, 0);
    EXPECT_EQ(call(p, "ChxItem", {S(0), T(u"材質"), T(u"x")}).i2, 0); // name of another item
    // Keeping its own name is no conflict for an item; only a name held by another item is
    // refused.
    EXPECT_EQ(call(p, "ChxItem", {S(0), T(u"品番"), T(u"B-2")}).i2, 1);
    EXPECT_EQ(call(p, "ChxName", {T(u"数量"), T(u"材質")}).i2, 0);
    EXPECT_EQ(call(p, "ChxName", {T(u"数量"), T(u"個数")}).i2, 1);
    // After the rename the old name no longer finds anything, so only the new one deletes the
    // item.
    EXPECT_EQ(call(p, "DelItem", {T(u"数量")}).i2, 0);
    EXPECT_EQ(call(p, "DelItem", {T(u"個数")}).i2, 1);
    call(p, "RemoveAll");
    EXPECT_EQ(call(p, "GetCount").i2, 0);
    // No dialog answer is installed in this test: with nothing to choose from, the member has to
    // give 0 by itself.
    QString n2, v2;
    EXPECT_EQ(call(p, "DlgSelItem", {PVariant::refString(&n2), PVariant::refString(&v2)}).i2, 0);
}

TEST(AutomationEntAttr, SetUnsetAndColourNumberings) {
    PDispRef obj = PDispRef::adopt(new CxEntAttr);
    auto* a = static_cast<CxEntAttr*>(obj.get());
    // A new attribute set has nothing set, and unset reads as 0 through each of these members.
    for (const char* name : {"Color", "Color2", "ColorEx", "Color2Ex", "ColorC", "Pen", "Pen2", "LType", "Group",
                             "Layer", "Const"})
        EXPECT_EQ(get(a, name).i2, 0) << name;
    // One write and what it must leave behind. A stored value of -1 means the colour must be
    // unset, and readBack is then not used; a readBack of -1 skips the comparison of the value
    // read.
    struct Row {
        const char* member;
        int write;
        int stored; // palette entry, -1: unset afterwards
        int readBack;
    };
    // Both members turn a written 9 or 12 into entry n + 247. From 17 on they differ: Color stores
    // n - 8 (17 gives 9), ColorEx stores n - 16 (17 gives 1, 25 gives 9).
    const Row rows[] = {
        {"Color", 9, 256, 9},    {"Color", 12, 259, 12},  {"Color", 17, 9, -1},    {"ColorEx", 17, 1, 1},
        {"ColorEx", 20, 4, 4},   {"ColorEx", 25, 9, 25},  {"Color", 0, -1, 0},     {"Color", 264, -1, 0},
        {"ColorEx", 280, -1, 0}, {"ColorEx", 12, 259, 12},
    };
    for (const Row& row : rows) {
        // The rows share one object and their order matters: the refused 0 comes right after an
        // accepted 25, so it shows that a refused value unsets the colour instead of keeping the
        // old one.
        put(a, row.member, int16_t(row.write));
        if (row.stored < 0) {
            // Whether a value counts as set is told by the CHECKED bit in the map, not by the
            // attribute record, so the record is not looked at here.
            EXPECT_EQ(a->thisMap().m_by[_CZlEntAttrMAP::COLOR1] & ZLMAP_CHECKED, 0) << row.member << row.write;
            EXPECT_EQ(get(a, row.member).i2, 0);
            continue;
        }
        EXPECT_EQ(a->thisAttr().m_mcColor1.m_wIndex, row.stored) << row.member << row.write;
        if (row.readBack >= 0)
            EXPECT_EQ(get(a, row.member).i2, row.readBack) << row.member << row.write;
    }
    // Colour 12 reads 12 through both numberings.
    put(a, "Color", 12);
    // Both numberings mean the same entry, 259, by 12, so writing through one and reading through
    // the other gives 12 again.
    EXPECT_EQ(get(a, "ColorEx").i2, 12);
    // Entry 9 (written as 17) reads as one of the sixteen colours.
    put(a, "Color", 17);
    // Color reads back only 1 to 16, so an entry outside them is reduced to one of the sixteen.
    // Which one is left open here; only the range is checked.
    const int reduced = get(a, "Color").i2;
    EXPECT_GE(reduced, 1);
    EXPECT_LE(reduced, 16);

    // Group is a bit mask, not a number: 5 stands for groups 1 and 3. Ten groups use the bits up
    // to 512, so the largest mask is 1023 and 1024 is refused.
    put(a, "Group", 5);
    EXPECT_EQ(get(a, "Group").i2, 5);
    put(a, "Group", 1024);
    EXPECT_EQ(get(a, "Group").i2, 0);
    EXPECT_EQ(a->thisMap().m_by[_CZlEntAttrMAP::GROUP] & ZLMAP_CHECKED, 0);
    // A negative word would set bits beyond the ten groups.
    put(a, "Group", 3);
    // As a 16-bit word -1 is 0xFFFF. The 3 written just before makes sure that the refusal really
    // unsets something.
    put(a, "Group", -1);
    EXPECT_EQ(get(a, "Group").i2, 0);
    EXPECT_EQ(a->thisMap().m_by[_CZlEntAttrMAP::GROUP] & ZLMAP_CHECKED, 0);
    put(a, "Const", 2);
    EXPECT_EQ(get(a, "Const").i2, 2);
    // The value 2 is kept as the CLINE flag in the attribute word. Since 0 already means unset,
    // the state without the line flag is written and read as 1.
    EXPECT_TRUE(a->thisAttr().m_wFlag & _CZlEntAttr::CLINE);
    put(a, "Const", 1);
    EXPECT_EQ(get(a, "Const").i2, 1);
    // Numbers beyond the accepted range (pen 9, layer 256) leave the attribute unset, while line
    // type 16 is still taken.
    put(a, "Pen", 9);
    EXPECT_EQ(get(a, "Pen").i2, 0);
    put(a, "LType", 16);
    EXPECT_EQ(get(a, "LType").i2, 16);
    put(a, "Layer", 256);
    EXPECT_EQ(get(a, "Layer").i2, 0);
    put(a, "ColorC", 3);
    EXPECT_EQ(get(a, "ColorC").i2, 0);
    // Group numbers count from one: 1 gives bit value 1 and 10 gives 512. The numbers 0 and 11 lie
    // just outside and give 0.
    for (int n : {-1, 0, 1, 10, 11})
        EXPECT_EQ(call(a, "GroupNoToBit", {S(n)}).i2, n >= 1 && n <= 10 ? 1 << (n - 1) : 0);
}

TEST(AutomationEntity, AttributesPointsAndShortArrays) {
    // The same checks run at a tiny, a normal and a huge size, so an absolute tolerance hidden in
    // a member would show.
    for (double s : {1e-3, 1.0, 1e7}) {
        CZlBase db;
        db.thisEntGrp()->ckInc(memberLine(0, 0, s, 2 * s), 1, 0, nullptr);
        // The factory hands over a reference that adopt takes without adding another. It gives
        // null for a bad index, hence the check below.
        PDispRef obj = PDispRef::adopt(CxEntity::s_ckCreateRefObj(&db, 0));
        plat::PDispatch* e = obj.get();
        ASSERT_NE(e, nullptr);
        CZlEnt* line = db.ckGetEntAt(0);
        EXPECT_EQ(get(e, "EntType").i2, 1);
        EXPECT_EQ(get(e, "Id").i4, int32_t(line->ckGetID()));
        // Colours of the table; refused values leave the old one.
        put(e, "Color", 9);
        // The entity uses the same numbering as the attribute set: 9 becomes entry 256 through
        // Color, 20 becomes entry 4 through ColorEx.
        EXPECT_EQ(line->m_mcColor1.m_wIndex, 256);
        put(e, "ColorEx", 20);
        EXPECT_EQ(line->m_mcColor1.m_wIndex, 4);
        EXPECT_EQ(get(e, "ColorEx").i2, 4);
        // Here a refused number keeps the old colour, while the attribute set above unsets it. The
        // entry is still expected to be 4 after these writes.
        for (const char* m : {"Color", "ColorEx"})
            for (int16_t bad : {int16_t(0), int16_t(280)})
                put(e, m, bad);
        put(e, "Pen", 0);
        put(e, "Pen", 9);
        put(e, "LType", 17);
        EXPECT_EQ(line->m_mcColor1.m_wIndex, 4);
        // A locked layer is not taken.
        db.ckGetCZlPicInfo()->ckGetLayer(7)->m_byStatus = CZlLayer::ST_BACK;
        // Layer 7 was given the status ST_BACK above and 256 is out of range. Both writes are
        // ignored, so the line is still on layer 1, where memberLine put it.
        put(e, "Layer", 7);
        put(e, "Layer", 256);
        EXPECT_EQ(get(e, "Layer").i2, 1);
        put(e, "Layer", 8);
        EXPECT_EQ(line->m_wLayer, 8);
        put(e, "Const", 2);
        EXPECT_EQ(get(e, "Const").i2, 2);
        // A direct colour reads as the nearest of the sixteen, whatever index it carries.
        for (int k : {1, 5, 9, 16}) {
            // The index stays 1 for each k, so a reader that went by the index could not return 5,
            // 9 or 16. Only the RGB value carries the answer.
            line->m_mcColor1.m_wIndex = 1;
            line->m_mcColor1.m_dwRgb = (MCOLOR(MCOLOR::iniInIndex(k)).Rgb(1) & 0xFFFFFF) | 0x1000000;
            EXPECT_EQ(get(e, "Color").i2, k);
        }

        // Feature points, also into arrays one element too short.
        const int n = call(e, "GetPointsCn").i2;
        ASSERT_GE(n, 2);
        std::vector<double> all(size_t(2 * n), -7.0);
        EXPECT_EQ(call(e, "GetPoints", {PVariant::refArray(&all)}).i2, n);
        EXPECT_DOUBLE_EQ(all[0], 0.0);
        // With one element missing the call gives -1, and the whole array still holds the -7.0 it
        // was filled with: the size is checked before the first point is written.
        std::vector<double> shortAll(size_t(2 * n - 1), -7.0);
        EXPECT_EQ(call(e, "GetPoints", {PVariant::refArray(&shortAll)}).i2, -1);
        EXPECT_EQ(shortAll, std::vector<double>(size_t(2 * n - 1), -7.0));
        std::vector<double> one(2, -7.0), half(1, -7.0);
        EXPECT_EQ(call(e, "GetPointAt", {S(0), PVariant::refArray(&one)}).i2, 0);
        EXPECT_DOUBLE_EQ(one[0], all[0]);
        EXPECT_DOUBLE_EQ(one[1], all[1]);
        // A single point needs two elements; with one the call fails and leaves it alone, even
        // though x would have fitted.
        EXPECT_EQ(call(e, "GetPointAt", {S(0), PVariant::refArray(&half)}).i2, -1);
        EXPECT_EQ(half[0], -7.0);
        // Points are numbered from 0, so n is the first index past the end.
        EXPECT_EQ(call(e, "GetPointAt", {S(int16_t(n)), PVariant::refArray(&one)}).i2, -1);
        // A wrong variant type fails before anything is read.
        EXPECT_EQ(call(e, "GetPoints", {D(1.0)}).i2, -1);
        // Kinds that do not carry the data.
        EXPECT_EQ(call(e, "GetArcRevFlag").i2, -1);
        EXPECT_EQ(call(e, "GetSplineFlag").i2, -1);
        double r = 0;
        // The object is valid but a line has no radius, and this member says so with 0. The -1 is
        // its answer for an object that is no longer valid, see expectAllFail.
        EXPECT_EQ(call(e, "GetRadius", {PVariant::refDouble(&r)}).i2, 0);
    }
}

TEST(AutomationEntity, PropertyItems) {
    CZlBase db;
    db.thisEntGrp()->ckInc(memberLine(0, 0, 1, 1), 1, 0, nullptr);
    PDispRef obj = PDispRef::adopt(CxEntity::s_ckCreateRefObj(&db, 0));
    plat::PDispatch* e = obj.get();
    CZlEnt* line = db.ckGetEntAt(0);
    EXPECT_EQ(call(e, "GetPropCount").i2, 0);
    // A failed add leaves no list behind; a negative insert index is refused.
    EXPECT_EQ(call(e, "AddPropItem", {T(u""), T(u"v")}).i2, 0);
    EXPECT_FALSE(line->m_pProp);
    // This differs from InsItem of the property list object, where a negative index appends.
    EXPECT_EQ(call(e, "InsPropItem", {S(-1), T(u"a"), T(u"1")}).i2, 0);
    // An index past the end appends: 5 is accepted although the entity has no item yet. This call
    // also creates the entity's list.
    EXPECT_EQ(call(e, "InsPropItem", {S(5), T(u"a"), T(u"1")}).i2, 1);
    EXPECT_EQ(call(e, "AddPropItem", {T(u"b"), T(u"2")}).i2, 1);
    // The items a and b stand at 0 and 1, so 2 is the first index outside.
    EXPECT_EQ(call(e, "ChxPropItem", {S(2), T(u"c"), T(u"3")}).i2, 0);
    // Renaming a to b would give two items one name and is refused; z is free.
    EXPECT_EQ(call(e, "ChxPropName", {T(u"a"), T(u"b")}).i2, 0);
    EXPECT_EQ(call(e, "ChxPropName", {T(u"a"), T(u"z")}).i2, 1);
    short status = 0;
    // The list comes back as an object and the outcome through the status argument, 1 here and -1
    // for an invalid entity.
    PVariant arr = call(e, "GetPropArray", {PVariant::refShort(&status)});
    EXPECT_EQ(status, 1);
    ASSERT_TRUE(arr.obj);
    EXPECT_EQ(static_cast<CxPropAr*>(arr.obj.get())->thisProp().ckGetCn(), 2);
    // SetPropArray wants a property list; an empty one leaves the entity without a list.
    PDispRef notList = PDispRef::adopt(new CXIntAr);
    EXPECT_EQ(call(e, "SetPropArray", {PVariant::fromObject(notList)}).i2, 0);
    PDispRef empty = PDispRef::adopt(new CxPropAr);
    EXPECT_EQ(call(e, "SetPropArray", {PVariant::fromObject(empty)}).i2, 1);
    EXPECT_FALSE(line->m_pProp);
    // The list fetched earlier still holds its two items although the entity's own list has been
    // removed since. It is therefore independent of the entity and can be used to restore the
    // items.
    EXPECT_EQ(call(e, "SetPropArray", {arr}).i2, 1);
    EXPECT_EQ(call(e, "GetPropCount").i2, 2);
    EXPECT_EQ(call(e, "RemoveAllProp").i2, 1);
    EXPECT_FALSE(line->m_pProp);
    // Deleting from an entity without a list gives 0 and does not need a list to exist.
    EXPECT_EQ(call(e, "DelPropItem", {T(u"z")}).i2, 0);
}

// Every member of an entity object that is no longer valid answers its failure value.
void expectAllFail(plat::PDispatch* e) {
    const plat::PClassInfo& info = e->ckClassInfo();
    // Members are called by dispatch id here, which is the position in the class table counted
    // from one, hence i + 1.
    for (size_t i = 0; i < info.members.size(); ++i) {
        const plat::PMember& m = info.members[i];
        // The values -7.0 and "keep" are markers: a member that wrote to an output before noticing
        // the invalid entity would overwrite them. Parameters of one kind share a variable, which
        // is enough to notice a write.
        std::vector<double> arr(64, -7.0);
        double d = -7.0;
        int16_t s = -7;
        QString str = QStringLiteral("keep");
        std::vector<PVariant> args;
        for (int k = 0; k < m.paramCount; ++k) {
            switch (m.params[size_t(k)].kind) {
            case plat::PKind::Short: args.push_back(S(1)); break;
            case plat::PKind::Double: args.push_back(D(1.0)); break;
            case plat::PKind::String: args.push_back(T(u"n")); break;
            case plat::PKind::Object: args.push_back(PVariant::fromObject(PDispRef::adopt(new CxPropAr))); break;
            case plat::PKind::OutShort: args.push_back(PVariant::refShort(&s)); break;
            case plat::PKind::OutDouble: args.push_back(PVariant::refDouble(&d)); break;
            case plat::PKind::OutString: args.push_back(PVariant::refString(&str)); break;
            // The remaining kinds are passed as a 64-element array, large enough that its size is
            // not the reason for the failure.
            default: args.push_back(PVariant::refArray(&arr)); break;
            }
        }
        PVariant r;
        const auto kind = m.access == plat::PAccess::Method ? PInvokeKind::Method : PInvokeKind::Get;
        // The dispatch itself succeeds; the failure is in the returned value. A failed ASSERT
        // leaves only this helper, not the test that called it.
        ASSERT_EQ(e->invoke(LONG(i + 1), kind, args, &r), plat::P_S_OK) << m.name;
        const QString name = QString::fromLatin1(m.name);
        // Most results are short and fail with -1. The members named here differ: a bool gives
        // false, EntType 0, Id a long -1, and GetPropArray reports through its status argument.
        if (name == QLatin1String("IsSelected"))
            EXPECT_FALSE(r.b);
        else if (name == QLatin1String("EntType"))
            EXPECT_EQ(r.i2, 0);
        else if (name == QLatin1String("Id"))
            EXPECT_EQ(r.i4, -1);
        else if (name == QLatin1String("GetPropArray"))
            EXPECT_EQ(s, -1);
        else
            EXPECT_EQ(r.i2, -1) << m.name;
        EXPECT_EQ(arr, std::vector<double>(64, -7.0)) << m.name;
        EXPECT_EQ(str, QStringLiteral("keep")) << m.name;
        // Writing to an invalid entity is accepted and ignored. The value 2 differs from the layer
        // of the test lines, so the caller can tell from the layer whether anything got through.
        if (m.access == plat::PAccess::GetPut) {
            PVariant v = S(2);
            EXPECT_EQ(e->invoke(LONG(i + 1), PInvokeKind::Put, plat::PArgs(&v, 1), nullptr), plat::P_S_OK);
        }
    }
}

TEST(AutomationEntity, InvalidObjectsAndGoneDatabases) {
    // Held by pointer so that the database can be destroyed in the middle of the test while the
    // entity object lives on.
    auto db = std::make_unique<CZlBase>();
    for (int i = 0; i < 3; ++i)
        db->thisEntGrp()->ckInc(memberLine(0, i, 1, i), 1, 0, nullptr);
    PDispRef obj = PDispRef::adopt(CxEntity::s_ckCreateRefObj(db.get(), 1));
    auto* ent = static_cast<CxEntity*>(obj.get());
    CZlEnt* bound = db->ckGetEntAt(1);
    // Inserted before it: not valid, every member fails and nothing changes.
    db->thisEntGrp()->ckCmdInc(memberLine(5, 5, 6, 6), 1, 0);
    CZlEntGrp* grp = db->thisEntGrp();
    // Move the new entity to the front so that the bound one moves to index 2.
    CKIntAr last;
    // Index 3 lies behind the bound entity, so this deletion does not shift it and the object
    // stays valid.
    last.kInc(3);
    ASSERT_EQ(grp->ckCmdDel(&last, 0, nullptr, 0), 1);
    EXPECT_TRUE(ent->_ckIsEntSafe());
    CKIntAr first;
    // Deleting index 0 moves the bound entity from 1 to 0. It still exists, but the object holds
    // only for index 1.
    first.kInc(0);
    ASSERT_EQ(grp->ckCmdDel(&first, 0, nullptr, 0), 1);
    EXPECT_FALSE(ent->_ckIsEntSafe());
    // Taken before the helper runs, because that writes 2 to the properties that can be put. An
    // unchanged layer and a missing property list show that neither puts nor methods reached the
    // entity.
    const WORD layer = bound->m_wLayer;
    expectAllFail(ent);
    EXPECT_EQ(bound->m_wLayer, layer);
    EXPECT_FALSE(bound->m_pProp);
    USHORT type = 0;
    // Undoing the last deletion brings the first entity back, the bound one returns to index 1,
    // and the same object is valid again without being created anew.
    db->ckOnEditUndo(type);
    EXPECT_TRUE(ent->_ckIsEntSafe());
    EXPECT_EQ(get(ent, "EntType").i2, 1);
    // The database goes (the document closed): every member fails, nothing is touched.
    db.reset();
    // The object notices the end of its database and answers null. The pointer bound belonged to
    // that database and is not used from here on.
    EXPECT_EQ(ent->ckGetBase(), nullptr);
    EXPECT_FALSE(ent->_ckIsEntSafe());
    expectAllFail(ent);
}

TEST(AutomationOutline, SquareAreaAtScales) {
    for (double s : {1e-3, 1.0, 1e3, 1e7}) {
        PDispRef obj = PDispRef::adopt(new CxSubEntGrp);
        plat::PDispatch* g = obj.get();
        // Corners of a square with side 10 * s. The index (i + 1) % 4 leads the fourth line back
        // to the first corner, which closes the outline.
        const double c[4][2] = {{0, 0}, {10 * s, 0}, {10 * s, 10 * s}, {0, 10 * s}};
        for (int i = 0; i < 4; ++i) {
            std::vector<double> a{c[i][0], c[i][1]}, b{c[(i + 1) % 4][0], c[(i + 1) % 4][1]};
            EXPECT_EQ(call(g, "AddLine", {PVariant::refArray(&a), PVariant::refArray(&b)}).i4, i);
        }
        double area = -1;
        std::vector<double> centroid(2), moments(2), lo(2), hi(2);
        ASSERT_EQ(call(g, "CalArea", {PVariant::refDouble(&area), PVariant::refArray(&centroid),
                                      PVariant::refArray(&moments), PVariant::refArray(&lo), PVariant::refArray(&hi)})
                      .i2,
                  1)
            << s;
        const double tol = 1e-9;
        // Tolerances are relative to the expected value: the area is 1e-4 at the smallest scale
        // and 1e16 at the largest, and no absolute tolerance would suit both.
        EXPECT_NEAR(area, 100 * s * s, tol * 100 * s * s);
        EXPECT_NEAR(centroid[0], 5 * s, tol * 10 * s);
        EXPECT_NEAR(centroid[1], 5 * s, tol * 10 * s);
        // 10^4 / 12 about each axis through the centroid.
        const double second = 1e4 / 12.0 * s * s * s * s;
        // Second moments grow with the fourth power of the scale, so they are compared less
        // strictly than the area. For s = 1 the value is 10000 / 12, about 833.33.
        EXPECT_NEAR(moments[0], second, 1e-6 * second);
        EXPECT_NEAR(moments[1], second, 1e-6 * second);
        EXPECT_NEAR(hi[0], 10 * s, tol * 10 * s);
        // The expected bound is 0, which allows no relative tolerance, so the side length serves
        // as the measure.
        EXPECT_NEAR(lo[1], 0, tol * 10 * s);
        EXPECT_NEAR(call(g, "CalLength").r8, 40 * s, 1e-9 * 40 * s);
        // One output array too short: 0 and nothing written.
        std::vector<double> shortArr(1, -7.0);
        // The area is the first output and has a proper variable, yet it must keep -3: the arrays
        // behind it are checked before anything is written.
        double keep = -3;
        EXPECT_EQ(call(g, "CalArea", {PVariant::refDouble(&keep), PVariant::refArray(&centroid),
                                      PVariant::refArray(&shortArr), PVariant::refArray(&lo), PVariant::refArray(&hi)})
                      .i2,
                  0);
        EXPECT_EQ(keep, -3);
        EXPECT_EQ(shortArr[0], -7.0);
        call(g, "RemoveAll");
        // An emptied outline has length 0.0, not an error value.
        EXPECT_EQ(call(g, "CalLength").r8, 0.0);
    }
}

TEST(AutomationOutline, AddChecks) {
    PDispRef obj = PDispRef::adopt(new CxSubEntGrp);
    auto* g = static_cast<CxSubEntGrp*>(obj.get());
    // The point near is about 7e-7 from p0 and makes too short a line; far is 2e-6 away and is
    // accepted. The vector half lacks its y.
    std::vector<double> p0{1, 1}, near{1 + 5e-7, 1 - 5e-7}, far{1, 1 + 2e-6}, half{1};
    EXPECT_EQ(call(g, "AddLine", {PVariant::refArray(&p0), PVariant::refArray(&near)}).i4, -1);
    EXPECT_EQ(call(g, "AddLine", {PVariant::refArray(&p0), PVariant::refArray(&half)}).i4, -1);
    EXPECT_EQ(call(g, "AddLine", {PVariant::refArray(&p0), D(1)}).i4, -1);
    EXPECT_EQ(call(g, "AddLine", {PVariant::refArray(&p0), PVariant::refArray(&far)}).i4, 0);
    EXPECT_EQ(call(g, "AddCircle", {PVariant::refArray(&p0), D(1e-7)}).i4, -1);
    // Coordinates have an upper limit too: a centre at 2e15 is refused although the radius is
    // fine.
    std::vector<double> huge{2e15, 0};
    EXPECT_EQ(call(g, "AddCircle", {PVariant::refArray(&huge), D(1)}).i4, -1);
    // Refused pieces take up no index: after one accepted line the circle is number 1.
    EXPECT_EQ(call(g, "AddCircle", {PVariant::refArray(&p0), D(2)}).i4, 1);
    // Angles come into [0, 360] degrees and are stored in radians.
    struct {
        // Whole turns are removed: -30 becomes 330, 400 becomes 40 and 720 becomes 0. For -1e9 the
        // remainder is -280, which gives 80.
        double in, stored;
    } angles[] = {{-30, 330}, {400, 40}, {-1e9, std::fmod(-1e9, 360.0) + 360}, {720, 0}};
    for (const auto& a : angles) {
        const long i = call(g, "AddOval", {PVariant::refArray(&p0), D(3), D(1), D(a.in)}).i4;
        ASSERT_GE(i, 0);
        // AddOval returned the index of the new piece, which is read back here as its own class to
        // reach the stored angle.
        auto* oval = dynamic_cast<CZlSubOval*>(g->thisSubGrp().ckGetObj(int(i)));
        ASSERT_NE(oval, nullptr);
        // The factor converts the stored radians to degrees.
        EXPECT_NEAR(oval->angle * 57.29577951308232, a.stored, 1e-6) << a.in;
    }
    // NaN cannot be brought into the range and is refused instead of being stored.
    EXPECT_EQ(call(g, "AddOval", {PVariant::refArray(&p0), D(3), D(1), D(std::nan(""))}).i4, -1);
    // One line, one circle and four ovals so far, so 6. The refusals below must not change this
    // count.
    const int before = g->thisSubGrp().ckGetCn();
    // Splines of 1 or 101 points, or with a point list one element short, are refused.
    std::vector<double> pts(202);
    // Pairs of x and y: (0,0), (1,1), (2,2), (3,0) and so on. The 202 values are enough for 101
    // points, so that call is refused for its count and not for a short array.
    for (size_t i = 0; i < pts.size(); ++i)
        pts[i] = double(i % 2 ? (i / 2) % 3 : i / 2);
    EXPECT_EQ(call(g, "AddSpln", {S(1), PVariant::refArray(&pts), S(0)}).i4, -1);
    EXPECT_EQ(call(g, "AddSpln", {S(101), PVariant::refArray(&pts), S(0)}).i4, -1);
    // Five points need 10 values; this array has 9.
    std::vector<double> shortPts(pts.begin(), pts.begin() + 9);
    EXPECT_EQ(call(g, "AddSpln", {S(5), PVariant::refArray(&shortPts), S(0)}).i4, -1);
    EXPECT_EQ(g->thisSubGrp().ckGetCn(), before);
    // An array longer than needed is fine: only the first five points are asked for.
    EXPECT_EQ(call(g, "AddSpln", {S(5), PVariant::refArray(&pts), S(0)}).i4, before);
    EXPECT_GT(call(g, "CalLength").r8, 0.0);
    // NURBS: the knot and control arrays are checked against their counts.
    std::vector<double> knots{0, 0, 0, 1, 1, 1}, ctrl{0, 0, 1, 2, 2, 0}, w{1, 1, 1}, none;
    std::vector<double> shortKnots(knots.begin(), knots.end() - 1), shortCtrl(ctrl.begin(), ctrl.end() - 1);
    // The counts 6 and 3 are fixed in the call, so shortening an array makes it disagree with its
    // count. A plain number in place of the tangent array means that no tangent is given.
    auto nurbs = [&](std::vector<double>& k, std::vector<double>& c, PVariant tangent) {
        return call(g, "AddNurbs", {S(0), S(2), S(6), PVariant::refArray(&k), S(3), PVariant::refArray(&c),
                                    PVariant::refArray(&w), S(0), PVariant::refArray(&none), tangent,
                                    PVariant::refArray(&none), D(0), D(0), D(0)})
            .i4;
    };
    EXPECT_EQ(nurbs(shortKnots, ctrl, D(0)), -1);
    EXPECT_EQ(nurbs(knots, shortCtrl, D(0)), -1);
    std::vector<double> tan{1, 0};
    EXPECT_EQ(nurbs(knots, ctrl, PVariant::refArray(&tan)), -1); // end tangent missing
    // The index follows directly on the spline added above, so none of the three refused curves
    // left a piece behind.
    EXPECT_EQ(nurbs(knots, ctrl, D(0)), before + 1);
}

TEST(AutomationOutline, CopiesOfEntities) {
    CZlBase db;
    db.thisEntGrp()->ckInc(memberLine(0, 0, 3, 4), 1, 0, nullptr);
    PDispRef ent = PDispRef::adopt(CxEntity::s_ckCreateRefObj(&db, 0));
    PDispRef obj = PDispRef::adopt(new CxSubEntGrp);
    EXPECT_EQ(call(obj.get(), "AddObj", {PVariant::fromObject(ent)}).i4, 0);
    // The line runs from (0,0) to (3,4), so its length is 5.
    EXPECT_NEAR(call(obj.get(), "CalLength").r8, 5.0, 1e-12);
    // An object of another class is refused by its kind, before it could be used as an entity.
    PDispRef notEnt = PDispRef::adopt(new CxPropAr);
    EXPECT_EQ(call(obj.get(), "AddObj", {PVariant::fromObject(notEnt)}).i4, -1);
    CKIntAr self;
    self.kInc(0);
    // After the deletion the entity object still exists but is no longer valid, and an invalid one
    // cannot be added.
    db.thisEntGrp()->ckCmdDel(&self, 0, nullptr, 0);
    EXPECT_EQ(call(obj.get(), "AddObj", {PVariant::fromObject(ent)}).i4, -1);
}

TEST(AutomationVector, HoldsTheApplicationLock) {
    int lastUnlocks = 0;
    // The hook refers to a local variable, so the previous hook must be put back before the test
    // ends. Meanwhile the previous one does not run.
    auto previous = plat::pSetLastUnlockHook([&] { ++lastUnlocks; });
    const int before = plat::pLockCount();
    {
        PDispRef v = PDispRef::adopt(new Vector);
        PDispRef w = PDispRef::adopt(new Vector);
        // Each living object counts as one lock on the application.
        EXPECT_EQ(plat::pLockCount(), before + 2);
        PVariant x = D(-2.5e7);
        // Written as "X" and read as "x" below: names are found without regard to case.
        ASSERT_EQ(v->invoke(QStringLiteral("X"), PInvokeKind::Put, plat::PArgs(&x, 1), nullptr), plat::P_S_OK);
        EXPECT_EQ(get(v.get(), "x").r8, -2.5e7);
        EXPECT_EQ(get(v.get(), "y").r8, 0.0);
        // The second object still reads 0, so the value belongs to the object and is not shared.
        EXPECT_EQ(get(w.get(), "x").r8, 0.0);
        EXPECT_EQ(v->GetIDsOfNames(QStringLiteral("y")), 2);
    }
    EXPECT_EQ(plat::pLockCount(), before);
    // The hook runs when the count falls to zero. If other objects already held locks before the
    // test, the count does not get there and no call is expected.
    EXPECT_EQ(lastUnlocks, before == 0 ? 1 : 0);
    plat::pSetLastUnlockHook(std::move(previous));
}

TEST(AutomationPropDialogs, EditAndSelectThroughTheDialogs) {
    // Must come before the first dialog is made, since widgets cannot exist without an
    // application.
    ensureApp();
    CZlBase db;
    db.thisEntGrp()->ckInc(memberLine(0, 0, 1, 1), 1, 0, nullptr);
    PDispRef obj = PDispRef::adopt(CxEntity::s_ckCreateRefObj(&db, 0));
    plat::PDispatch* e = obj.get();
    CZlEnt* line = db.ckGetEntAt(0);
    call(e, "AddPropItem", {T(u"材質"), T(u"SS400")});
    call(e, "AddPropItem", {T(u"数量"), T(u"2")});

    // OK without a change: 0 and the list as it was.
    {
        // The handler runs in place of the user, and its return value is the button that closed
        // the dialog. It returns a value, so the fatal ASSERT macros, which need a void function,
        // cannot be used in it.
        DialogAnswer answer([](const plat::ModalDialogRequest& r) {
            EXPECT_EQ(r.templateId, CxDlgPropEdit::IDD);
            auto* dlg = dynamic_cast<CxDlgPropEdit*>(r.dialog);
            EXPECT_EQ(dlg->GetList()->GetItemCount(), 2);
            // Row and column count from 0: column 0 is the name and column 1 the value, so this is
            // the value of the second item.
            EXPECT_EQ(dlg->GetList()->GetItemText(1, 1), QStringLiteral("2"));
            return IDOK;
        });
        EXPECT_EQ(call(e, "DlgPropEdit").i2, 0);
        EXPECT_EQ(line->m_pProp->ckGetCn(), 2);
    }
    // A new row typed by the user: the name editor takes 16 characters.
    {
        DialogAnswer answer([](const plat::ModalDialogRequest& r) {
            auto* dlg = dynamic_cast<CxDlgPropEdit*>(r.dialog);
            QTest::mouseClick((tvui::GetDlgItem(dlg, CxDlgPropEdit::IDC_BUTTON_ADD)), Qt::LeftButton);
            // Adding a row opens the editor on its name cell at once, so the typing needs no
            // further click.
            CItemEdit* edit = dlg->GetList()->GetEdit();
            EXPECT_TRUE(edit && edit->isVisible());
            if (edit) {
                QTest::keyClicks(edit, QStringLiteral("ABCDEFGHIJKLMNOPQRST"));
                EXPECT_EQ(edit->text(), QStringLiteral("ABCDEFGHIJKLMNOP"));
            }
            // The editor is still open at this point. OK has to take over its text, since the new
            // name is expected in the entity's list.
            return IDOK;
        });
        // The result 1 means that the list was changed and stored, in contrast to the 0 above for
        // OK without a change.
        EXPECT_EQ(call(e, "DlgPropEdit").i2, 1);
        ASSERT_EQ(line->m_pProp->ckGetCn(), 3);
        QString name, value;
        line->m_pProp->ckGetItem(2, name, value);
        EXPECT_EQ(name, QStringLiteral("ABCDEFGHIJKLMNOP"));
    }
    // The selection dialog: OK at once gives the first item.
    {
        DialogAnswer answer([](const plat::ModalDialogRequest& r) {
            EXPECT_EQ(r.templateId, CxDlgPropSel::IDD);
            // Nothing is clicked before OK, so the dialog must open with its first row selected.
            return IDOK;
        });
        QString name, value;
        EXPECT_EQ(call(e, "DlgPropSelItem", {PVariant::refString(&name), PVariant::refString(&value)}).i2, 1);
        EXPECT_EQ(name, QStringLiteral(u"材質"));
        EXPECT_EQ(value, QStringLiteral("SS400"));
    }
    // Every row deleted: the entity has no list afterwards.
    {
        DialogAnswer answer([](const plat::ModalDialogRequest& r) {
            auto* dlg = dynamic_cast<CxDlgPropEdit*>(r.dialog);
            CkEditListCtrlJ* list = dlg->GetList();
            while (list->GetItemCount() > 0) {
                // The selection goes with the deleted row, so row 0 is selected anew for each
                // click. The loop ends only because each click removes one row.
                list->SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
                QTest::mouseClick((tvui::GetDlgItem(dlg, CxDlgPropEdit::IDC_BUTTON_DEL)),
                                  Qt::LeftButton);
            }
            return IDOK;
        });
        EXPECT_EQ(call(e, "DlgPropEdit").i2, 1);
        EXPECT_FALSE(line->m_pProp);
    }
    // CxPropAr edits its own list; cancel changes nothing.
    PDispRef props = PDispRef::adopt(new CxPropAr);
    call(props.get(), "AddItem", {T(u"a"), T(u"1")});
    {
        DialogAnswer answer([](const plat::ModalDialogRequest& r) {
            auto* dlg = dynamic_cast<CxDlgPropEdit*>(r.dialog);
            dlg->GetList()->SetItemText(0, 1, QStringLiteral("9"));
            // The list is marked as modified, so the 0 below is due to Cancel and not to a list
            // without changes.
            dlg->GetList()->SetModify(TRUE);
            return IDCANCEL;
        });
        EXPECT_EQ(call(props.get(), "DlgEdit").i2, 0);
        QString n, v;
        static_cast<CxPropAr*>(props.get())->thisProp().ckGetItem(0, n, v);
        EXPECT_EQ(v, QStringLiteral("1"));
    }
}

TEST(AutomationEntity, FontsLeadersAndDimensions) {
    CZlBase db;
    CZlEntGrp* g = db.thisEntGrp();
    CZlEnt* text = CZlEnt::ckCreate(10, g);
    CZlEnt* leader = CZlEnt::ckCreate(21, g);
    CZlEnt* balloon = CZlEnt::ckCreate(23, g);
    CZlDim* dim = tvtest::dimKindAt(g, 0, 10.0);
    ASSERT_TRUE(text && leader && balloon && dim);
    // The order of insertion fixes the indexes 0 to 3 that the object handles below are made with.
    for (CZlEnt* e : {text, leader, balloon, static_cast<CZlEnt*>(dim)}) {
        e->m_wLayer = 1;
        g->ckInc(e, 1, 0, nullptr);
    }
    auto at = [&](int i) { return PDispRef::adopt(CxEntity::s_ckCreateRefObj(&db, i)); };
    PDispRef t = at(0), ll = at(1), bl = at(2), dm = at(3), none;

    // Texts in code form; kinds without text give 0; the selection flag.
    auto* at0 = dynamic_cast<CZlAText*>(text);
    ASSERT_NE(at0, nullptr);
    at0->m_str = QStringLiteral(u"寸法 A");
    QString got;
    EXPECT_EQ(call(t.get(), "GetString", {PVariant::refString(&got)}).i2, 1);
    EXPECT_EQ(got, QStringLiteral(u"寸法 A"));
    EXPECT_EQ(call(ll.get(), "GetString", {PVariant::refString(&got)}).i2, 0);
    EXPECT_FALSE(call(t.get(), "IsSelected").b);
    // Selected directly on the entity, not through the object: the flag is read from the entity at
    // the time of the call.
    text->_ckSelOn();
    EXPECT_TRUE(call(t.get(), "IsSelected").b);

    // Fonts: the record's values, angles in degrees.
    _CZlFont* f = text->ckVGet_CZlFont(0);
    ASSERT_NE(f, nullptr);
    f->m_dHeight = 3.5;
    f->m_dWidth = 3;
    // The record keeps angles in radians: half of pi must read as 90 degrees.
    f->m_dSlant = 1.5707963267948966;
    // The text direction is a vector. Pointing straight down it reads as 270 and not as -90
    // degrees.
    f->m_vtDir = {0, -1};
    f->m_dRefOffX = 0.25;
    f->m_dRefOffY = 0.5;
    double h = 0, w = 0, pitch = 0, gap = 0, slant = 0, angle = 0, offX = 0, offY = 0;
    int16_t code = -1;
    EXPECT_EQ(call(t.get(), "GetFontSpec",
                   {PVariant::refDouble(&h), PVariant::refDouble(&w), PVariant::refDouble(&pitch),
                    PVariant::refDouble(&gap), PVariant::refDouble(&slant), PVariant::refShort(&code)})
                  .i2,
              1);
    // Lengths pass through unchanged and are compared exactly; angles are converted and need a
    // tolerance.
    EXPECT_EQ(h, 3.5);
    EXPECT_EQ(w, 3.0);
    EXPECT_NEAR(slant, 90.0, 1e-12);
    EXPECT_EQ(call(t.get(), "GetFontSpec2", {PVariant::refDouble(&angle), PVariant::refDouble(&offX), PVariant::refDouble(&offY)})
                  .i2,
              1);
    EXPECT_NEAR(angle, 270.0, 1e-9);
    EXPECT_EQ(offX, 0.25);
    EXPECT_EQ(offY, 0.5);
    QString font;
    EXPECT_EQ(call(t.get(), "GetFontName", {PVariant::refString(&font)}).i2, 1);
    // The entity stores only an index; the name comes from the font table of its database.
    EXPECT_EQ(font, db.theZlFont().ckGetFontName(f->m_iFont));
    EXPECT_EQ(call(t.get(), "SetFontName", {T(u"no such font at all")}).i2, 0);
    EXPECT_EQ(call(ll.get(), "GetFontName", {PVariant::refString(&font)}).i2, 0);

    // Leaders: each value is checked before anything changes.
    int16_t kind = -1, code2 = -1;
    double size = 0, second = 0, third = 0;
    EXPECT_EQ(call(ll.get(), "SetPointerSpec", {S(2), D(2.5), D(4)}).i2, 1);
    EXPECT_EQ(call(ll.get(), "GetPointerSpec", {PVariant::refShort(&kind), PVariant::refDouble(&size), PVariant::refDouble(&second)})
                  .i2,
              1);
    EXPECT_EQ(kind, 2);
    EXPECT_EQ(size, 2.5);
    // The fields stand in the order of the arguments. Each row has one bad value: a kind above or
    // below the range, a size too small or too large, a second length of 0, and a code of 8.
    struct Bad {
        int kind;
        double size, third, second;
        int code;
    } bad[] = {{5, 2, 2, 2, 0}, {-1, 2, 2, 2, 0}, {1, 1e-7, 2, 2, 0}, {1, 2e15, 2, 2, 0}, {1, 2, 2, 0, 0}, {1, 2, 2, 2, 8}};
    for (const Bad& b : bad) {
        EXPECT_EQ(call(bl.get(), "SetPointerSpecEx", {S(b.kind), D(b.size), D(b.third), D(b.second), S(b.code)}).i2, 0)
            << b.kind << " " << b.size << " " << b.second << " " << b.code;
    }
    // The third length comes before the second, both here and in the getter. The different values
    // 6 and 5 would show a mix-up.
    EXPECT_EQ(call(bl.get(), "SetPointerSpecEx", {S(1), D(1.5), D(6), D(5), S(3)}).i2, 1);
    EXPECT_EQ(call(bl.get(), "GetPointerSpecEx",
                   {PVariant::refShort(&kind), PVariant::refDouble(&size), PVariant::refDouble(&third),
                    PVariant::refDouble(&second), PVariant::refShort(&code2)})
                  .i2,
              1);
    EXPECT_EQ(kind, 1);
    EXPECT_EQ(size, 1.5);
    EXPECT_EQ(third, 6.0);
    EXPECT_EQ(second, 5.0);
    EXPECT_EQ(code2, 3);
    // A text has no pointer, so even proper values give 0.
    EXPECT_EQ(call(t.get(), "SetPointerSpec", {S(1), D(2), D(2)}).i2, 0);

    // Dimensions: terminals and decimals.
    EXPECT_EQ(call(dm.get(), "SetVedEz", {S(5), S(1), D(2)}).i2, 0);
    EXPECT_EQ(call(dm.get(), "SetVedEz", {S(1), S(1), D(0)}).i2, 0);
    EXPECT_EQ(call(dm.get(), "SetVedEz", {S(3), S(4), D(2.5)}).i2, 1);
    int16_t k1 = -1, k2 = -1;
    EXPECT_EQ(call(dm.get(), "GetVedEz", {PVariant::refShort(&k1), PVariant::refShort(&k2), PVariant::refDouble(&size)}).i2, 1);
    EXPECT_EQ(k1, 3);
    EXPECT_EQ(k2, 4);
    EXPECT_EQ(size, 2.5);
    EXPECT_EQ(call(dm.get(), "SetDimEtc", {S(-1), S(0)}).i2, 0);
    EXPECT_EQ(call(dm.get(), "SetDimEtc", {S(2), S(7)}).i2, 1);
    int16_t dec = -1, zero = -1;
    EXPECT_EQ(call(dm.get(), "GetDimEtc", {PVariant::refShort(&dec), PVariant::refShort(&zero)}).i2, 1);
    EXPECT_EQ(dec, 2);
    // The second argument is only a yes or no: the 7 written above reads back as 1.
    EXPECT_EQ(zero, 1);
    EXPECT_EQ(call(t.get(), "GetDimEtc", {PVariant::refShort(&dec), PVariant::refShort(&zero)}).i2, 0);

    // The dimension scale: range, fixed scales, and 1 always taken (unfixing the scale).
    struct ScaleRow {
        const char* member;
        PVariant arg;
        int result;
        double scale; // read back when taken
    } scales[] = {
        {"SetDimScale", D(0.0005), 0, 0},       {"SetDimScale", D(20000), 0, 0},
        {"SetDimScale", D(0.5), 1, 0.5},        {"SetDimScale", D(0.3), 1, 0.3},
        {"SetDimScaleStr", T(u"1/4"), 1, 0.25}, {"SetDimScaleStr", T(u"abc"), 0, 0},
        {"SetDimScaleStr", T(u""), 0, 0},       {"SetDimScaleStr", T(u"2*3"), 1, 6},
    };
    // A refused row must leave the scale of the row before, so the value is noted first. The
    // tolerance covers the stored text: 0.3 is kept as 1/3.33333, which is 0.3000003.
    for (const ScaleRow& row : scales) {
        const double before = dim->ckGetDimScale();
        EXPECT_EQ(call(dm.get(), row.member, {row.arg}).i2, row.result) << row.member << " " << row.arg.r8;
        // The text keeps six significant digits of the reciprocal ("1/0.166667").
        EXPECT_NEAR(dim->ckGetDimScale(), row.result ? row.scale : before, 1e-5 * dim->ckGetDimScale()) << row.member;
    }
    // With this flag set the scale is fixed: 2 is refused, while 1 is accepted and clears the
    // flag.
    dim->m_dimAttr.ckSetDimA_textFlag(1);
    EXPECT_EQ(call(dm.get(), "SetDimScale", {D(2)}).i2, 0);
    EXPECT_EQ(call(dm.get(), "SetDimScale", {D(1)}).i2, 1);
    EXPECT_EQ(dim->m_dimAttr.kmDimA_textFlag(), 0);
    EXPECT_NEAR(dim->ckGetDimScale(), 1.0, 1e-12);
    EXPECT_EQ(call(t.get(), "SetDimScale", {D(1)}).i2, 0);
}

TEST(AutomationEntity, FillPatternBlockAndReference) {
    CZlBase db;
    CZlEntGrp* g = db.thisEntGrp();
    auto* fill = new CZlFill;
    const double values[4] = {1.5707963267948966, 0.7853981633974483, 3, 4};
    // The first two values are angles in radians, a half and a quarter of pi, and must be read as
    // 90 and 45 degrees. The other two pass through unchanged.
    fill->ckSetPattern(2, values, 4);
    auto* plain = new CZlFill;
    plain->ckSetPattern(5, nullptr, 0);
    auto* block = new CZlBlock(g);
    block->m_strName = QStringLiteral(u"部品");
    block->m_dAngle = 3.141592653589793;
    block->m_dScale = 2;
    CZlEnt* ref = CZlEnt::ckCreate(28, g);
    ASSERT_NE(ref, nullptr);
    auto* r = dynamic_cast<CZlRefEnt*>(ref);
    ASSERT_NE(r, nullptr);
    r->coSetPathRef(QStringLiteral("/stored/a.syd"));
    r->m_dScale = 0.5;
    // Insertion order gives the indexes used below; the plain line added afterwards is number 4
    // and serves as the kind without such data.
    for (CZlEnt* e : {static_cast<CZlEnt*>(fill), static_cast<CZlEnt*>(plain), static_cast<CZlEnt*>(block), ref}) {
        e->m_wLayer = 1;
        g->ckInc(e, 1, 0, nullptr);
    }
    g->ckInc(memberLine(0, 0, 1, 0), 1, 0, nullptr);
    auto at = [&](int i) { return PDispRef::adopt(CxEntity::s_ckCreateRefObj(&db, i)); };
    PDispRef f = at(0), p = at(1), b = at(2), rf = at(3), ln = at(4);

    int16_t type = -9;
    std::vector<double> out(4, -7.0), shortOut(3, -7.0);
    EXPECT_EQ(call(f.get(), "GetFillPattern", {PVariant::refShort(&type), PVariant::refArray(&out)}).i2, 4);
    // The member counts pattern types from one lower than the entity: 2 reads as 1, and 5 reads as
    // 4 further down.
    EXPECT_EQ(type, 1);
    EXPECT_NEAR(out[0], 90.0, 1e-12);
    EXPECT_NEAR(out[1], 45.0, 1e-12);
    EXPECT_EQ(out[2], 3.0);
    // The pattern has four values and the array three elements: -1, and none of them is written.
    EXPECT_EQ(call(f.get(), "GetFillPattern", {PVariant::refShort(&type), PVariant::refArray(&shortOut)}).i2, -1);
    EXPECT_EQ(shortOut, std::vector<double>(3, -7.0));
    EXPECT_EQ(call(f.get(), "GetFillPattern", {PVariant::refShort(&type), D(0)}).i2, -1);
    // A pattern without values needs no array, so the plain number that failed just above is
    // accepted here. The type is still reported.
    EXPECT_EQ(call(p.get(), "GetFillPattern", {PVariant::refShort(&type), D(0)}).i2, 0);
    EXPECT_EQ(type, 4);
    EXPECT_EQ(call(ln.get(), "GetFillPattern", {PVariant::refShort(&type), PVariant::refArray(&out)}).i2, -1);

    QString name;
    double angle = 0, scale = 0;
    EXPECT_EQ(call(b.get(), "GetSymbData", {PVariant::refString(&name), PVariant::refDouble(&angle), PVariant::refDouble(&scale)}).i2, 1);
    EXPECT_EQ(name, QStringLiteral(u"部品"));
    EXPECT_NEAR(angle, 180.0, 1e-12);
    EXPECT_EQ(scale, 2.0);
    // For the block data a wrong kind gives 0, while the fill pattern answers -1 because there 0
    // is a proper count.
    EXPECT_EQ(call(ln.get(), "GetSymbData", {PVariant::refString(&name), PVariant::refDouble(&angle), PVariant::refDouble(&scale)}).i2, 0);
    // The stored path while no search found the file elsewhere.
    EXPECT_EQ(call(rf.get(), "GetRefEntData", {PVariant::refString(&name), PVariant::refDouble(&angle), PVariant::refDouble(&scale)}).i2, 1);
    EXPECT_EQ(name, QStringLiteral("/stored/a.syd"));
    EXPECT_EQ(scale, 0.5);
}

// An entity without a list: the dialog edits an empty one, and the entity gets a copy only when
// it holds items after OK.
TEST(AutomationPropDialogs, EntityWithoutListGetsTheTypedItems) {
    ensureApp();
    CZlBase db;
    db.thisEntGrp()->ckInc(memberLine(0, 0, 1, 1), 1, 0, nullptr);
    PDispRef obj = PDispRef::adopt(CxEntity::s_ckCreateRefObj(&db, 0));
    CZlEnt* line = db.ckGetEntAt(0);
    {
        // This answer presses OK at once, so the empty list stays empty and the entity must not
        // receive one.
        DialogAnswer answer([](const plat::ModalDialogRequest&) { return IDOK; });
        EXPECT_EQ(call(obj.get(), "DlgPropEdit").i2, 0);
        EXPECT_FALSE(line->m_pProp);
        QString n, v;
        // Even with OK as the answer there is no item to choose, so the result is 0.
        EXPECT_EQ(call(obj.get(), "DlgPropSelItem", {PVariant::refString(&n), PVariant::refString(&v)}).i2, 0);
    }
    {
        DialogAnswer answer([](const plat::ModalDialogRequest& r) {
            auto* dlg = dynamic_cast<CxDlgPropEdit*>(r.dialog);
            QWidget* add = tvui::GetDlgItem(dlg, CxDlgPropEdit::IDC_BUTTON_ADD);
            for (const char16_t* name : {u"材質", u"数量"}) {
                QTest::mouseClick(add, Qt::LeftButton);
                // Japanese text arrives from the input method as a committed string.
                if (CItemEdit* edit = dlg->GetList()->GetEdit()) {
                    QInputMethodEvent typed;
                    typed.setCommitString(QString::fromUtf16(name));
                    QCoreApplication::sendEvent(edit, &typed);
                }
                // Closing the editor puts its text into the cell before the next row is added.
                dlg->GetList()->CloseEdit();
            }
            dlg->GetList()->SetItemText(0, 1, QStringLiteral("SS400"));
            // Set directly in the cell and not typed, so the cut to 64 characters checked below is
            // not the work of the editor.
            dlg->GetList()->SetItemText(1, 1, QString(80, QLatin1Char('9')));
            EXPECT_TRUE(dlg->grab().save(tvtest::artifactPath(QStringLiteral("automation_prop_edit_dialog.png"))));
            return IDOK;
        });
        EXPECT_EQ(call(obj.get(), "DlgPropEdit").i2, 1);
        ASSERT_TRUE(line->m_pProp);
        ASSERT_EQ(line->m_pProp->ckGetCn(), 2);
        QString name, value;
        line->m_pProp->ckGetItem(1, name, value);
        EXPECT_EQ(name, QStringLiteral(u"数量"));
        // Values are cut to 64 characters.
        EXPECT_EQ(value, QString(64, QLatin1Char('9')));
    }
    // The selection dialog without a chosen row says so and stays open; Cancel then gives 0.
    {
        // Answers and records message boxes, because the click on OK below opens one that would
        // otherwise wait for a user.
        tvtest::MessageBoxRecorder boxes(IDOK);
        DialogAnswer answer([](const plat::ModalDialogRequest& r) {
            auto* dlg = dynamic_cast<CxDlgPropSel*>(r.dialog);
            EXPECT_EQ(dlg->GetList()->GetSelectedRow(), 0);
            // The mask names both state bits and the new state is 0, so the preselected row loses
            // selection and focus.
            dlg->GetList()->SetItemState(0, 0, LVIS_SELECTED | LVIS_FOCUSED);
            // A real click on the button runs the dialog's own check. Returning IDOK from the
            // handler would only report a result.
            QTest::mouseClick(tvui::GetDlgItem(dlg, IDOK), Qt::LeftButton);
            EXPECT_TRUE(dlg->isVisible());
            EXPECT_TRUE(dlg->grab().save(tvtest::artifactPath(QStringLiteral("automation_prop_sel_dialog.png"))));
            return IDCANCEL;
        });
        QString n, v;
        EXPECT_EQ(call(obj.get(), "DlgPropSelItem", {PVariant::refString(&n), PVariant::refString(&v)}).i2, 0);
        ASSERT_EQ(boxes.requests().size(), 1u);
        EXPECT_EQ(boxes.requests()[0].text, QStringLiteral(u"プロパティ・アイテムは一つも選択されていません"));
    }
}

// Circles, arcs in both directions and elliptic arcs at several scales: the lengths tell that
// the pieces were made from the arguments as given.
TEST(AutomationOutline, CurvedPiecesAtScales) {
    const double pi = 3.141592653589793;
    for (double s : {1e-3, 1.0, 1e7}) {
        // Seen from the centre c, a lies at 0 degrees and b at 90 degrees, both at distance s. The
        // arc between them is a quarter circle one way and three quarters the other, as the flag
        // decides.
        std::vector<double> c{s, -s}, a{2 * s, -s}, b{s, 0};
        struct Row {
            const char* member;
            std::vector<PVariant> args;
            double length;
        } rows[] = {
            {"AddCircle", {PVariant::refArray(&c), D(s)}, 2 * pi * s},
            {"AddArc", {PVariant::refArray(&c), PVariant::refArray(&a), PVariant::refArray(&b), D(s), PVariant::fromBool(true)}, pi * s / 2},
            {"AddArc", {PVariant::refArray(&c), PVariant::refArray(&a), PVariant::refArray(&b), D(s), PVariant::fromBool(false)}, 3 * pi * s / 2},
            {"AddEarc",
             {PVariant::refArray(&c), PVariant::refArray(&a), PVariant::refArray(&b), D(s), D(s), D(0), PVariant::fromBool(true)},
             pi * s / 2},
            {"AddOval", {PVariant::refArray(&c), D(s), D(s), D(-30)}, 2 * pi * s},
        };
        for (Row& row : rows) {
            // A fresh outline for each row, so the index is 0 and the length is that of this piece
            // alone.
            PDispRef obj = PDispRef::adopt(new CxSubEntGrp);
            EXPECT_EQ(call(obj.get(), row.member, row.args).i4, 0) << row.member << " " << s;
            // The elliptic pieces are given equal radii, which makes them circular and their
            // lengths known exactly.
            EXPECT_NEAR(call(obj.get(), "CalLength").r8, row.length, 1e-6 * row.length) << row.member << " " << s;
        }
        // Radii at the edge of the accepted range.
        PDispRef obj = PDispRef::adopt(new CxSubEntGrp);
        // The smallest radius, 1e-6, is itself accepted and does not grow with the drawing: it
        // holds with the centre at 1e7 as well.
        EXPECT_EQ(call(obj.get(), "AddCircle", {PVariant::refArray(&c), D(1e-6)}).i4, 0);
        EXPECT_EQ(call(obj.get(), "AddCircle", {PVariant::refArray(&c), D(0.99e-6)}).i4, -1);
        // The three points describe a proper arc; the radius of 0 alone makes it fail.
        EXPECT_EQ(call(obj.get(), "AddArc", {PVariant::refArray(&c), PVariant::refArray(&a), PVariant::refArray(&b), D(0),
                                             PVariant::fromBool(true)})
                      .i4,
                  -1);
    }
}
