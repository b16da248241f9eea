// Member tables of dispatch objects: ids by position, names without case, argument kinds checked
// before a member runs, point arguments that are too short or of another kind count as missing.

#include "platform/pdispatch.h"

#include <gtest/gtest.h>

using namespace plat;

namespace {

// The methods of the toy count their runs here, the property functions do not. A count of 0 after
// a refused call proves that the arguments were rejected before the member was entered. The second
// counter shows when objects really go away.
int g_runs = 0;
int g_deleted = 0;

// A toy object: an extent helper and a few properties of each kind.
class Toy : public PDispatch {
public:
    static const PClassInfo s_info;
    const PClassInfo& ckClassInfo() const override { return s_info; }
    int16_t m_count = 3;
    QString m_name = QStringLiteral("toy");

protected:
    // Being protected, the destructor keeps outside code from deleting a Toy directly or placing
    // one on the stack, so its life is governed by references. It also runs for a ToyChild, which
    // therefore counts too.
    ~Toy() override { ++g_deleted; }
};

// Adds nothing but its own class info, whose base is Toy's. That is enough to test that a derived
// object passes where a Toy is asked for.
class ToyChild : public Toy {
public:
    static const PClassInfo s_childInfo;
    const PClassInfo& ckClassInfo() const override { return s_childInfo; }
};

// Shares no base with Toy except PDispatch and has no members; it serves as the object of the
// wrong class.
class Other : public PDispatch {
public:
    static const PClassInfo s_info;
    const PClassInfo& ckClassInfo() const override { return s_info; }
};

// The cast is unchecked. It holds because the functions using it appear only in the member table
// shared by Toy and ToyChild.
Toy& toyOf(PDispatch& d) { return static_cast<Toy&>(d); }

// Widens the extent in the point argument (min x, min y, max x, max y) by the margin.
PHResult toyGrow(PDispatch&, PArgs a, PVariant& r) {
    ++g_runs;
    // The pointer leads into the caller's own array, so the changes below are what the caller sees
    // after the call. It is null when the argument has fewer than four doubles or is of another
    // kind. That counts as a normal answer of 0, not as a failed call.
    double* ext = pPointArg(a[0], 4);
    if (!ext) {
        r = PVariant::fromShort(0);
        return P_S_OK;
    }
    // The field is read without looking at the kind, because the table declares a Double and
    // invoke checks that before the member runs.
    const double m = a[1].r8;
    ext[0] -= m;
    ext[1] -= m;
    ext[2] += m;
    ext[3] += m;
    r = PVariant::fromShort(1);
    return P_S_OK;
}

PHResult toyCount(PDispatch& d, PArgs, PVariant& r) {
    r = PVariant::fromShort(toyOf(d).m_count);
    return P_S_OK;
}
PHResult toyPutCount(PDispatch& d, const PVariant& v) {
    // The property is declared Short, so the value arrives as a short even when the caller passed
    // a long, such as 12.
    toyOf(d).m_count = v.i2;
    return P_S_OK;
}
PHResult toyName(PDispatch& d, PArgs, PVariant& r) {
    r = PVariant::fromString(toyOf(d).m_name);
    return P_S_OK;
}
// Writes the name's length and the name into the out arguments; TRUE.
PHResult toyDescribe(PDispatch& d, PArgs a, PVariant& r) {
    // The first three arguments are pointers to the caller's variables and are written without a
    // null test. This relies on invoke refusing a null out argument beforehand. The fourth, a
    // Bool, picks the sign of the double.
    ++g_runs;
    *a[0].pI2 = int16_t(toyOf(d).m_name.size());
    *a[1].pStr = toyOf(d).m_name;
    *a[2].pR8 = a[3].b ? 1.5 : -1.5;
    r = PVariant::fromBool(true);
    return P_S_OK;
}
// Takes another toy; returns a new one.
PHResult toyAdopt(PDispatch&, PArgs a, PVariant& r) {
    ++g_runs;
    // adopt takes over the reference the new object starts with, so the result holds the only one.
    // The toy passed in is not used; only the check of its class matters to the tests.
    r = PVariant::fromObject(PDispRef::adopt(new Toy));
    return P_S_OK;
}
PHResult toySum(PDispatch&, PArgs a, PVariant& r) {
    ++g_runs;
    r = PVariant::fromLong(a[0].i4 + a[1].i2);
    return P_S_OK;
}

// A member's id is its position counted from 1: Grow 1, Count 2, Name 3, Describe 4, Adopt 5, Sum
// 6. The tests call by these numbers, so a new row belongs at the end. The "Toy" beside the object
// argument names the class that argument must be or derive from.
constexpr PMember kToyMembers[] = {
    pMethod("Grow", PKind::Short, {{PKind::Point}, {PKind::Double}}, toyGrow),
    pGetPut("Count", PKind::Short, toyCount, toyPutCount),
    pGet("Name", PKind::String, toyName),
    pMethod("Describe", PKind::Bool, {{PKind::OutShort}, {PKind::OutString}, {PKind::OutDouble}, {PKind::Bool}},
            toyDescribe),
    pMethod("Adopt", PKind::Object, {{PKind::Object, "Toy"}}, toyAdopt),
    pMethod("Sum", PKind::Long, {{PKind::Long}, {PKind::Short}}, toySum),
};
const PClassInfo Toy::s_info{"Toy", nullptr, kToyMembers};
// The second field links to the base class and is null where the chain ends. The member table is
// Toy's own, so ids and names are the same for both.
const PClassInfo ToyChild::s_childInfo{"ToyChild", &Toy::s_info, kToyMembers};
const PClassInfo Other::s_info{"Other", nullptr, {}};

struct ToyTest : ::testing::Test {
    void SetUp() override {
        // The toy of the previous test is released only after that test's body, which raises the
        // deletion counter again. Both counters therefore start from zero here.
        g_runs = 0;
        g_deleted = 0;
        toy = PDispRef::adopt(new Toy);
    }
    PDispRef toy;
};

} // namespace

TEST_F(ToyTest, IdsArePositionsAndNamesIgnoreCase) {
    const struct {
        const char* name;
        LONG id;
    } cases[] = {{"Grow", 1}, {"grow", 1}, {"COUNT", 2}, {"name", 3}, {"DeScRiBe", 4}, {"Sum", 6},
                 {"Grows", P_DISPID_UNKNOWN}, {"", P_DISPID_UNKNOWN}};
    // Names must match as a whole: "Grows" is not taken for "Grow", and an empty name finds
    // nothing.
    for (const auto& c : cases)
        EXPECT_EQ(toy->GetIDsOfNames(QString::fromLatin1(c.name)), c.id) << c.name;
    EXPECT_EQ(PDispatch::ckMember(toy->ckClassInfo(), 0), nullptr);
    EXPECT_EQ(PDispatch::ckMember(toy->ckClassInfo(), 7), nullptr);
    PVariant r;
    // With six members, 0 and 7 lie just outside the valid ids. An unknown id and an unknown name
    // give different errors.
    EXPECT_EQ(toy->invoke(0, PInvokeKind::Method, {}, &r), P_E_MEMBERNOTFOUND);
    EXPECT_EQ(toy->invoke(7, PInvokeKind::Get, {}, &r), P_E_MEMBERNOTFOUND);
    EXPECT_EQ(toy->invoke(QStringLiteral("nothing"), PInvokeKind::Get, {}, &r), P_E_UNKNOWNNAME);
}

TEST_F(ToyTest, PointArgumentWrittenBackOrMissing) {
    // A full extent at several scales is grown and written back.
    for (double s : {1e-3, 1.0, 1e3, 1e7}) {
        // With s = 1 the extent -1, -2, 1, 2 and a margin of 1 become -2, -3, 2, 3. The variant
        // refers to this vector, so the result is read from it directly.
        std::vector<double> ext{-s, -2 * s, s, 2 * s};
        std::vector<PVariant> a{PVariant::refArray(&ext), PVariant::fromDouble(s)};
        PVariant r;
        ASSERT_EQ(toy->invoke(1, PInvokeKind::Method, a, &r), P_S_OK);
        EXPECT_EQ(r.vt, PVt::I2);
        EXPECT_EQ(r.i2, 1);
        EXPECT_DOUBLE_EQ(ext[0], -2 * s);
        EXPECT_DOUBLE_EQ(ext[3], 3 * s);
    }
    // Too short, empty, null or of another kind: the member runs, answers 0 and writes nothing.
    std::vector<double> two{1.0, 2.0};
    std::vector<double> none;
    double single = 4.0;
    const PVariant missing[] = {PVariant::refArray(&two), PVariant::refArray(&none), PVariant::refArray(nullptr),
                                PVariant::refDouble(&single), PVariant::fromDouble(4.0), PVariant()};
    for (const PVariant& m : missing) {
        std::vector<PVariant> a{m, PVariant::fromDouble(1.0)};
        PVariant r;
        // Cleared for each value, so that the 1 below proves the member ran this time too. A
        // missing point is left to the member and is not refused by invoke.
        g_runs = 0;
        ASSERT_EQ(toy->invoke(QStringLiteral("grow"), PInvokeKind::Method, a, &r), P_S_OK);
        EXPECT_EQ(g_runs, 1);
        EXPECT_EQ(r.i2, 0);
    }
    EXPECT_EQ(two, (std::vector<double>{1.0, 2.0}));
    EXPECT_EQ(single, 4.0);
}

TEST_F(ToyTest, WrongKindsFailBeforeTheMemberRuns) {
    int16_t n = 0;
    QString s;
    double d = 0;
    std::vector<double> ext(4);
    PDispRef other = PDispRef::adopt(new Other);
    // Too few arguments, too many and a wrong kind each have their own error. A long is accepted
    // for a short only if it fits: 40000 is above 32767 and is refused as a type mismatch. An
    // empty object reference is refused like an object of another class.
    const struct {
        const char* what;
        LONG id;
        std::vector<PVariant> args;
        PHResult expect;
    } cases[] = {
        {"string for a double", 1, {PVariant::refArray(&ext), PVariant::fromString(QStringLiteral("1"))},
         P_E_TYPEMISMATCH},
        {"one argument of two", 1, {PVariant::refArray(&ext)}, P_E_PARAMNOTOPTIONAL},
        {"three arguments of two", 1,
         {PVariant::refArray(&ext), PVariant::fromDouble(1), PVariant::fromDouble(1)}, P_E_BADPARAMCOUNT},
        {"value for an out short", 4,
         {PVariant::fromShort(1), PVariant::refString(&s), PVariant::refDouble(&d), PVariant::fromBool(true)},
         P_E_TYPEMISMATCH},
        {"null out string", 4,
         {PVariant::refShort(&n), PVariant::refString(nullptr), PVariant::refDouble(&d), PVariant::fromBool(true)},
         P_E_TYPEMISMATCH},
        {"double for a bool", 4,
         {PVariant::refShort(&n), PVariant::refString(&s), PVariant::refDouble(&d), PVariant::fromDouble(1)},
         P_E_TYPEMISMATCH},
        {"object of another class", 5, {PVariant::fromObject(other)}, P_E_TYPEMISMATCH},
        {"nothing for an object", 5, {PVariant::fromObject(PDispRef())}, P_E_TYPEMISMATCH},
        {"number for an object", 5, {PVariant::fromLong(5)}, P_E_TYPEMISMATCH},
        {"long out of a short's range", 6, {PVariant::fromLong(1), PVariant::fromLong(40000)}, P_E_TYPEMISMATCH},
        {"double for a long", 6, {PVariant::fromDouble(1), PVariant::fromShort(1)}, P_E_TYPEMISMATCH},
    };
    for (const auto& c : cases) {
        std::vector<PVariant> a = c.args;
        PVariant r;
        EXPECT_EQ(toy->invoke(c.id, PInvokeKind::Method, a, &r), c.expect) << c.what;
        // A refused call leaves the result variant empty.
        EXPECT_EQ(r.vt, PVt::Empty) << c.what;
    }
    EXPECT_EQ(g_runs, 0);
    EXPECT_EQ(n, 0);
    EXPECT_TRUE(s.isEmpty());
}

TEST_F(ToyTest, ConvertedAndOutArguments) {
    // The short is widened to a long, and the long is narrowed to a short because -32768 is the
    // lowest value that fits. The sum of -32775 no longer fits a short, so it also shows that the
    // result is a real long.
    std::vector<PVariant> sum{PVariant::fromShort(-7), PVariant::fromLong(-32768)};
    PVariant r;
    ASSERT_EQ(toy->invoke(6, PInvokeKind::Method, sum, &r), P_S_OK);
    EXPECT_EQ(r.vt, PVt::I4);
    EXPECT_EQ(r.i4, -32775);

    int16_t n = 0;
    QString s;
    double d = 0;
    std::vector<PVariant> out{PVariant::refShort(&n), PVariant::refString(&s), PVariant::refDouble(&d),
                              PVariant::fromLong(0)};
    // The long 0 is accepted for the Bool and becomes false, which selects -1.5. A double in the
    // same place is refused, as the test above shows.
    ASSERT_EQ(toy->invoke(4, PInvokeKind::Method, out, &r), P_S_OK);
    EXPECT_TRUE(r.b);
    EXPECT_EQ(n, 3);
    EXPECT_EQ(s, QStringLiteral("toy"));
    EXPECT_EQ(d, -1.5);
}

TEST_F(ToyTest, PropertiesReadAndWrite) {
    PVariant r;
    ASSERT_EQ(toy->invoke(2, PInvokeKind::Get, {}, &r), P_S_OK);
    EXPECT_EQ(r.i2, 3);
    std::vector<PVariant> v{PVariant::fromLong(12)};
    // A put has no result, so a null result pointer is accepted.
    ASSERT_EQ(toy->invoke(2, PInvokeKind::Put, v, nullptr), P_S_OK);
    ASSERT_EQ(toy->invoke(2, PInvokeKind::Get, {}, &r), P_S_OK);
    EXPECT_EQ(r.i2, 12);
    // Read-only, wrong value kinds and methods read as properties.
    std::vector<PVariant> name{PVariant::fromString(QStringLiteral("x"))};
    // Name has no put function, so writing it counts as a missing member. Count has one, so there
    // the string fails on its kind. The next two lines show that a property cannot be called as a
    // method, nor a method read as a property.
    EXPECT_EQ(toy->invoke(3, PInvokeKind::Put, name, nullptr), P_E_MEMBERNOTFOUND);
    EXPECT_EQ(toy->invoke(2, PInvokeKind::Put, name, nullptr), P_E_TYPEMISMATCH);
    EXPECT_EQ(toy->invoke(2, PInvokeKind::Method, {}, &r), P_E_MEMBERNOTFOUND);
    EXPECT_EQ(toy->invoke(1, PInvokeKind::Get, {}, &r), P_E_MEMBERNOTFOUND);
    EXPECT_EQ(toy->invoke(2, PInvokeKind::Get, name, &r), P_E_BADPARAMCOUNT);
    ASSERT_EQ(toy->invoke(3, PInvokeKind::Get, {}, &r), P_S_OK);
    EXPECT_EQ(r.str, QStringLiteral("toy"));
    // Still 12, so the refused string did not touch the value.
    EXPECT_EQ(toyOf(*toy.get()).m_count, 12);
}

TEST_F(ToyTest, ObjectsAreCountedAndKindsFollowBases) {
    PDispRef child = PDispRef::adopt(new ToyChild);
    EXPECT_TRUE(child->ckIsKindOf("Toy"));
    EXPECT_TRUE(child->ckIsKindOf("ToyChild"));
    EXPECT_FALSE(toy->ckIsKindOf("ToyChild"));
    std::vector<PVariant> a{PVariant::fromObject(child)};
    // One reference is held by child and one by the variant in the vector.
    EXPECT_EQ(child->ckRefCount(), 2u);
    {
        PVariant r;
        ASSERT_EQ(toy->invoke(5, PInvokeKind::Method, a, &r), P_S_OK);
        ASSERT_EQ(r.vt, PVt::Dispatch);
        EXPECT_EQ(r.obj->ckRefCount(), 1u);
        EXPECT_EQ(g_deleted, 0);
    }
    EXPECT_EQ(g_deleted, 1); // the returned object went with its last reference
    a.clear();
    // Back to one, so the call to Adopt kept no reference to its argument.
    EXPECT_EQ(child->ckRefCount(), 1u);
    child = PDispRef();
    // The returned toy and the child; the fixture's own toy is still held.
    EXPECT_EQ(g_deleted, 2);
}
