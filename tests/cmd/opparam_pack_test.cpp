// The packet's exchange functions, remembered values of a command across its uses, and the
// option string.

#include "op_fixture.h"

#include "cmd/app/doc.h"
#include "cmd/ops/core/cmd_pack.h"
#include "db/core/base.h"
#include "db/core/def.h"
#include "db/core/ent_attr.h"
#include "db/core/env.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Storing first replaces a variable outside lo to hi by the default, in the caller's variable as
// well as in the slot. Equal limits of 0 and 0 mean no range, so 1e7 passes. NaN lies in no range
// and gives the default 3.
TEST(CmdPackExchange, StoreChecksTheVariableFirst) {
    struct Case {
        double var, lo, hi, def;
        double stored; // also the variable afterwards
    } cases[] = {
        {5, 0, 10, 3, 5},      {11, 0, 10, 3, 3},  {-1e-3, 0, 10, 3, 3}, {1e7, 0, 0, 2, 1e7},
        {-4, -360, 360, 0, -4}, {1e-7, 1e-6, 1e15, 1, 1}, {std::nan(""), 0, 10, 3, 3},
    };
    for (const Case& c : cases) {
        // A new pack for each case starts with a count of 0, so the count of 5 can only come from
        // writing slot 4: the count is the highest index written plus one.
        CKCmdPack pack(CKCmdPack::kStore, -1, 1);
        double v = c.var;
        EXPECT_EQ(pack.ckExchangeDouble(4, v, c.lo, c.hi, c.def), 1);
        EXPECT_EQ(v, c.stored) << c.var;
        EXPECT_EQ(pack.m_pValues->m_nCount, 5) << c.var;
        EXPECT_EQ(pack.m_pValues->m_dValues[4], c.stored) << c.var;
    }
    // Indexes outside the 24 slots check the variable but write nothing.
    CKCmdPack pack(CKCmdPack::kStore, -1, 1);
    int i = 40;
    // 24 is the first index past the slots. The value 40 is still replaced by the default 1 and
    // the call still returns 1, but the count stays 0.
    EXPECT_EQ(pack.ckExchangeInt(24, i, 0, 9, 1), 1);
    EXPECT_EQ(i, 1);
    EXPECT_EQ(pack.m_pValues->m_nCount, 0);
}

TEST(CmdPackExchange, LoadTakesTheDefaultOutsideTheRange) {
    CKCmdPack pack(CKCmdPack::kLoad, -1, 1);
    pack.m_pValues->ckSetValue(0, 150.0);
    pack.m_pValues->ckSetValue(1, 2.9);
    pack.m_pValues->ckSetValue(2, -1e12);
    pack.m_pValues->ckSetValue(3, 7.0);
    struct Case {
        int index, lo, hi, def;
        int loaded;
    } cases[] = {
        {0, 0, 100, 10, 10},       // beyond the range
        {1, 0, 2, 1, 2},           // truncated first, then checked
        {2, 0, 0, 5, 5},           // no range, but no int either
        {3, 0, 0, 5, 7},           // no range
        {6, 0, 9, 4, 0},           // beyond the values in use: 0
        {6, 1, 9, 4, 4},           // ... or the default when 0 is outside the range
    };
    for (const Case& c : cases) {
        // -77 is none of the expected results, so a call that leaves the variable alone is
        // noticed.
        int v = -77;
        EXPECT_EQ(pack.ckExchangeInt(c.index, v, c.lo, c.hi, c.def), 1);
        EXPECT_EQ(v, c.loaded) << c.index << " " << c.lo;
    }
    unsigned char b = 9;
    // With no range given, the type's own limits still apply: 150 fits an unsigned char and is
    // taken.
    EXPECT_EQ(pack.ckExchangeByte(0, b, 0, 0, 1), 1);
    EXPECT_EQ(b, 150);
    EXPECT_EQ(pack.ckExchangeByte(2, b, 0, 0, 1), 1);
    EXPECT_EQ(b, 1); // does not fit a byte
    double d = 0;
    EXPECT_EQ(pack.ckExchangeDouble(2, d, 0, 0, 1), 1);
    // The same slot that gave an int its default loads unchanged into a double, which can hold
    // -1e12.
    EXPECT_EQ(d, -1e12);
}

TEST(CmdPackExchange, TableIndexesAndModesTakeTheDefault) {
    // A remembered value that picks one of three modes, from a file that says 7 or -1.
    for (double stored : {7.0, -1.0, 2.5e9, 1.0}) {
        CKCmdPack pack(CKCmdPack::kLoad, -1, 1);
        pack.m_pValues->ckSetValue(0, stored);
        int mode = 2;
        // The 3 is the number of choices, so 0 to 2 are valid. 7, -1 and 2.5e9 give the default 2,
        // which keeps a value from a file from indexing past a table.
        pack.ckExchangeIndex(0, mode, 3, 2);
        EXPECT_EQ(mode, stored == 1.0 ? 1 : 2) << stored;
        int on = 0;
        // A stored 7 does not count as true: it gives the default 0, and just the 1.0 among these
        // values turns the switch on.
        pack.ckExchangeBool(0, on, 0);
        EXPECT_EQ(on, stored == 1.0 ? 1 : 0) << stored;
    }
}

TEST(CmdPackExchange, IfSetAndOtherModes) {
    CKCmdPack pack(CKCmdPack::kLoad, -1, 1);
    pack.m_pValues->ckSetValue(0, 3.0);
    int v = 9;
    // The IfSet form exchanges only when m_nIndex names the same slot. Otherwise it returns 0 and
    // leaves the variable untouched.
    EXPECT_EQ(pack.ckExchangeIntIfSet(0, v, 0, 10, 1), 0);
    EXPECT_EQ(v, 9);
    pack.m_nIndex = 0;
    EXPECT_EQ(pack.ckExchangeIntIfSet(0, v, 0, 10, 1), 1);
    EXPECT_EQ(v, 3);
    // In these modes an exchange returns 0 and changes nothing, even with a valid value in the
    // slot.
    for (int mode : {2, 3, 6, 7, -1}) {
        pack.m_nMode = mode;
        v = 9;
        EXPECT_EQ(pack.ckExchangeInt(0, v, 0, 10, 1), 0) << mode;
        EXPECT_EQ(v, 9) << mode;
    }
}

// A command with three remembered values, an attribute of its own and a count of its exchanges.
class ParamOp : public CKOperate {
public:
    int mode = 0;           // 0-2
    double length = 10.0;   // 1e-6 to 1e15
    double free = 0.0;      // no range
    int exchanges = 0;
    bool withAttr = true;
    _CZlEntAttr attr;

    // One function serves loading, storing and the option string, since the pack's mode sets the
    // direction. The slot numbers fix the order in which the values are remembered and also
    // written at the end of the option string, so renumbering them would misread stored values.
    int ckOnCmdParam(CKCmdPack* pack) override {
        // Counting the calls lets the option string tests show whether the command's own values
        // were reached at all.
        ++exchanges;
        pack->ckExchangeIndex(0, mode, 3, 0);
        pack->ckExchangeDouble(1, length, 1e-6, 1e15, 10.0);
        pack->ckExchangeDouble(2, free, 0, 0, 0);
        return 1;
    }
    // Returning null makes the option string fall back on the drawing's defaults.
    _CZlEntAttr* ckGetEntAttr(int) override { return withAttr ? &attr : nullptr; }
};

class OpParamTest : public optest::OpFixture {
protected:
    // The values go into the document without passing through ParamOp, so its range checks do not
    // correct them. That is how out-of-range values get remembered here.
    void storeValues(UINT id, std::initializer_list<double> values) {
        CKCmdPack pack(CKCmdPack::kStore, -1, int(id));
        int i = 0;
        for (double v : values) pack.m_pValues->ckSetValue(i++, v);
        ASSERT_EQ(doc->ckCommandParam(id, &pack), 1);
    }
    CZlEnv* env() const { return base()->ckGetCZlEnv(); }
    double pscale() const {
        double v = 0;
        env()->ckGetPScale(&v, nullptr);
        return v;
    }
    QString pscaleText() const {
        char t[32] = {};
        env()->ckGetPScale(nullptr, t);
        return QString::fromLatin1(t);
    }
};

TEST_F(OpParamTest, RememberedValuesOutsideTheirRangeLoadTheDefault) {
    storeValues(1500, {5.0, -3.0, 1e7});
    // On loading, 5 is no index below 3 and gives 0, -3 is below 1e-6 and gives 10, while 1e7 has
    // no range and is kept.
    ParamOp* op = start(new ParamOp, 1500);
    EXPECT_EQ(op->mode, 0);
    EXPECT_EQ(op->length, 10.0);
    EXPECT_EQ(op->free, 1e7);
    // Stored back at the end, with values in range; the next use finds them.
    op->mode = 2;
    op->length = 1e-3;
    // Starting another command ends the first one, and its values are stored at that point. op is
    // not used after this.
    start(new ParamOp, 1501);
    ParamOp* again = start(new ParamOp, 1500);
    EXPECT_EQ(again->mode, 2);
    EXPECT_EQ(again->length, 1e-3);
}

TEST_F(OpParamTest, FamilyKeyAndSelectionKinds) {
    ParamOp op;
    op.m_pDoc = doc;
    op.m_nCmdID = 1011;
    // The key under which values are remembered can differ from the command ID: 1011 maps to 1898
    // here, while 1072 below is its own key.
    EXPECT_EQ(op.ckGetCmdParamKey(), 1898); // no selection kind
    op.m_nCmdID = 1072;
    EXPECT_EQ(op.ckGetCmdParamKey(), 1072);
    // A family stores under one key of its choosing.
    op.free = 4.5;
    // The second argument sets the direction: 1 stores under key 1070, and -1 below loads from it.
    // A command with ID 1074 thus finds what one with ID 1072 left.
    EXPECT_EQ(op.ckLoadCmdParamAs(1070, 1, 0), 1);
    ParamOp other;
    other.m_pDoc = doc;
    other.m_nCmdID = 1074;
    EXPECT_EQ(other.ckLoadCmdParamAs(1070, -1, 0), 1);
    EXPECT_EQ(other.free, 4.5);
    EXPECT_EQ(other.ckLoadCmdParam(-1, 0), 0); // nothing under its own id
}

TEST_F(OpParamTest, OptionStringRoundTrip) {
    ParamOp* op = start(new ParamOp, 1500);
    op->attr.m_byLType = 3;
    op->attr.m_mcColor1.setIndex(200);
    op->attr.m_byColorC = 19;
    op->attr.m_wLayer = 12;
    op->attr.m_byPen1 = 5;
    op->attr.m_wFlag = 0x1;
    op->mode = 1;
    op->length = 12345.678;
    op->free = -2.5e-7;
    env()->kSetUnitLenth(2);
    env()->kSetUnitAngle(1);
    env()->ckSetPScale(-1, 50.0, "1/50");
    QString text;
    ASSERT_EQ(op->ckGetOptionString(text), 1);
    // The fields are length unit 2, angle unit 1, line type 3 - 1, colour 200, centre-line colour
    // 19 - 17, layer 12 - 1, flag 1, pen 5 - 1 and scale text 1/50, followed by the command's
    // three values with six significant digits.
    EXPECT_EQ(text, QStringLiteral("2_1_2_200_2_11_1_4_1/50_1_12345.7_-2.5e-007"));
    // Into a second command with other values and back out.
    ParamOp* second = start(new ParamOp, 1502);
    // Units and scale are moved away first, so the values checked below can only have come from
    // the string.
    env()->kSetUnitLenth(0);
    env()->kSetUnitAngle(0);
    env()->ckSetPScale(-1, 1.0, "1/1");
    second->ckSetOptionString(text, 0, 0);
    EXPECT_EQ(second->attr.m_wLayer, 12);
    EXPECT_EQ(second->mode, 1);
    EXPECT_DOUBLE_EQ(pscale(), 50.0);
    EXPECT_EQ(pscaleText(), QStringLiteral("1/50"));
    QString back;
    ASSERT_EQ(second->ckGetOptionString(back), 1);
    // Writing again gives the same text because 12345.678 was already rounded to 12345.7 in the
    // string that was read.
    EXPECT_EQ(back, text);
    // Without an attribute the drawing's defaults are written.
    second->withAttr = false;
    base()->ckSetCurLayer(7);
    ASSERT_EQ(second->ckGetOptionString(back), 1);
    EXPECT_TRUE(back.startsWith(QStringLiteral("2_1_"))) << back.toStdString();
    // Field 5, counted from 0, is the layer less one, so the current layer 7 gives 6.
    EXPECT_EQ(back.section(u'_', 5, 5), QStringLiteral("6"));
}

TEST_F(OpParamTest, OptionStringsThatChangeNothing) {
    ParamOp* op = start(new ParamOp, 1500);
    op->attr.m_wLayer = 4;
    op->mode = 2;
    env()->ckSetPScale(-1, 5.0, "1/5");
    // Starting the command already runs exchanges, so the check compares with this count and not
    // with 0.
    const int before = op->exchanges;
    for (const char* text : {"", "0_0_0_1_0_0_0_0", "1_0_0_1_0_0_0_x_1/2_1", "1_0_0_1_0_0_0_0", "a_0_0_1_0_0_0_0_1/2",
                             "1_0_0_1_0_0 _0_0_1/2", "9999999999_0_0_1_0_0_0_0_1/2"}) {
        // Each string fails as a whole: too few fields, a letter in a number, a space after the
        // layer, or a first field too big for an int. Most of the fields are valid, so a string
        // applied in part would show: layer field 0 would set layer 1, and 1/2 would set scale 2.
        op->ckSetOptionString(QString::fromLatin1(text), 0, 0);
        EXPECT_EQ(op->attr.m_wLayer, 4) << text;
        EXPECT_EQ(op->mode, 2) << text;
        EXPECT_EQ(pscale(), 5.0) << text;
    }
    EXPECT_EQ(op->exchanges, before);
}

TEST_F(OpParamTest, OptionStringEndingAfterTheScale) {
    ParamOp* op = start(new ParamOp, 1500);
    env()->kSetUnitLenth(0);
    const int before = op->exchanges;
    op->ckSetOptionString(QStringLiteral("1_0_4_9_1_19_0_2_1/10"), 0, 0);
    // The string stops at the scale, so there is nothing for the command's own values and no
    // exchange takes place.
    EXPECT_EQ(op->exchanges, before);
    EXPECT_EQ(env()->kGetUnitLenth(), 1);
    EXPECT_DOUBLE_EQ(pscale(), 10.0);
    // The fields are turned back by the same offsets: line type 4 + 1, centre-line colour 1 + 17,
    // layer 19 + 1, pen 2 + 1. The colour 9 is taken as it stands.
    EXPECT_EQ(op->attr.m_byLType, 5);
    EXPECT_EQ(op->attr.m_mcColor1.m_wIndex, 9);
    EXPECT_EQ(op->attr.m_byColorC, 18);
    EXPECT_EQ(op->attr.m_wLayer, 20);
    EXPECT_EQ(op->attr.m_byPen1, 3);
    // Keeping the environment: units and scale stay, the attribute follows.
    op->ckSetOptionString(QStringLiteral("3_1_0_9_1_29_0_2_1/100_2"), 1, 0);
    // The second argument 1 made the call skip length unit 3 and scale 1/100, while layer 29 + 1
    // and the mode 2 after the scale were still taken.
    EXPECT_EQ(env()->kGetUnitLenth(), 1);
    EXPECT_DOUBLE_EQ(pscale(), 10.0);
    EXPECT_EQ(op->attr.m_wLayer, 30);
    EXPECT_EQ(op->mode, 2);
    EXPECT_EQ(op->exchanges, before + 1);
}

TEST_F(OpParamTest, OptionStringFieldsOutOfRangeAreIgnored) {
    ParamOp* op = start(new ParamOp, 1500);
    op->attr.m_byLType = 2;
    op->attr.m_mcColor1.setIndex(5);
    op->attr.m_byColorC = 20;
    op->attr.m_wLayer = 8;
    op->attr.m_byPen1 = 4;
    env()->ckSetPScale(-1, 2.0, "1/2");
    // line type, colour, centre-line colour, layer, pen out of their tables; scale 0, empty
    // and unreadable.
    for (const char* text : {"0_0_16_0_8_255_0_8_0", "0_0_-1_264_-1_-1_0_-1_", "0_0_99_-5_100_1000_0_300_abc",
                             "0_0_16_0_8_255_0_8_1/0"}) {
        // A readable field outside its table is skipped and the old value stays. Line type 16,
        // colour 264, centre-line colour 8, layer 255 and pen 8 are each one past the last valid
        // value; after the offset, layer 255 would become 256.
        op->ckSetOptionString(QString::fromLatin1(text), 0, 0);
        EXPECT_EQ(op->attr.m_byLType, 2) << text;
        EXPECT_EQ(op->attr.m_mcColor1.m_wIndex, 5) << text;
        EXPECT_EQ(op->attr.m_byColorC, 20) << text;
        EXPECT_EQ(op->attr.m_wLayer, 8) << text;
        EXPECT_EQ(op->attr.m_byPen1, 4) << text;
        EXPECT_EQ(pscale(), 2.0) << text;
        EXPECT_EQ(pscaleText(), QStringLiteral("1/2")) << text;
    }
    // The last values of each table are taken.
    op->ckSetOptionString(QStringLiteral("0_0_15_263_7_254_1_7_1/1000"), 0, 0);
    EXPECT_EQ(op->attr.m_byLType, 16);
    EXPECT_EQ(op->attr.m_mcColor1.m_wIndex, 263);
    EXPECT_EQ(op->attr.m_byColorC, 24);
    EXPECT_EQ(op->attr.m_wLayer, 255);
    EXPECT_EQ(op->attr.m_byPen1, 8);
    EXPECT_DOUBLE_EQ(pscale(), 1000.0);
}

} // namespace
