// Value texts, symbols, option bar, value numbers, the shared remembered set and the option
// string of the dimension base, on a command of the family whose work dimension measures
// (0, 0) to (10, 0), in the fixture's drawing window.

#include "op_fixture.h"

#include "cmd/app/doc.h"
#include "cmd/ops/core/cmd_pack.h"
#include "cmd/ops/dim/op_dim.h"
#include "cmd/ops/dim/op_dim_opt.h"
#include "cmd/ops/dim/op_dim_text.h"
#include "opdimtext_support.h"
#include "db/core/base.h"
#include "db/core/def.h"
#include "db/core/ent_grp.h"
#include "db/core/env.h"
#include "db/text/diml.h"
#include "ui/frame/cmd_target.h"

#include <QComboBox>

#include <cmath>

namespace {

using dimtexttest::DimTextOp;

using dimtexttest::box;
using dimtexttest::setUser;

using namespace Qt::Literals::StringLiterals;

// Runs DimTextOp commands against the fixture's drawing. The tests change the drawing's switches
// and user symbols and the shared symbol lists, so TearDown has to undo all three.
class DimTextCmd : public optest::OpFixture {
protected:
    void SetUp() override {
        OpFixture::SetUp();
        // A fatal failure in the base set-up does not leave this method by itself, so the scale
        // must not be set after it.
        if (HasFatalFailure()) return;
        setScale(8.0);
    }
    void TearDown() override {
        // The base can be missing when set-up failed. The resets need the drawing and therefore
        // run before the base fixture's TearDown.
        if (base()) {
            base()->ckGetCZlEnv()->kSetEnvAntDosCv(0);
            base()->ckGetCZlEnv()->kSetEnvDimMode_RefPoint(0);
            for (int n = 0; n < dimtext::kUserSymbolMax; ++n) setUser(*base()->thisDef(), n, {}, {}, {});
            // Emptying the names in the drawing does not touch the lists kept by dimopt; loading
            // again cuts them back to the built-in entries.
            dimopt::loadUserSymbols(*base()->thisDef());
        }
        OpFixture::TearDown();
    }
    // Starts a command of the given kind whose work dimension measures len. It starts unmeasured
    // as far as the tests rely on it, so they call setMeasured before asking for values.
    DimTextOp* startDim(int kind, UINT id = 1241, double len = 10.0) {
        auto* op = start(new DimTextOp(kind, len), id);
        spin();
        return op;
    }
    // Switches the drawing between half-width and full-width value text, for example 10 and １０.
    void fullWidth(bool on) { base()->ckGetCZlEnv()->kSetEnvAntDosCv(on ? 1 : 0); }
};

TEST_F(DimTextCmd, AutomaticValueIsTen) {
    DimTextOp* op = startDim(1);
    op->setMeasured(true);
    EXPECT_DOUBLE_EQ(op->ckGetAutoValue(0), 10.0);
    EXPECT_EQ(op->ckGetWorkDim()->ckGetDimnAutoValueStr(group(), 0), u"10"_s);
    QString text;
    // The command's text and the work dimension's text must agree, since decorating and cleaning
    // both look for this string.
    op->ckGetAutoValueText(text, 0);
    EXPECT_EQ(text, u"10"_s);
}

TEST_F(DimTextCmd, SymbolTextsByKindCodeAndWidth) {
    struct Case {
        // The index is a position in the kind's own symbol list, so the same index can mean
        // different symbols: 3 is a boxed R value for kind 7 and a boxed φ value for kind 8.
        int kind, index;
        bool full, measured;
        const char16_t* user; // null: none
        QString want;         // empty: composition refused
    } cases[] = {
        {1, 6, false, true, nullptr, u"(R)"_s},
        {1, 6, true, true, nullptr, u"（Ｒ）"_s},
        {1, 11, false, true, nullptr, u"(φ)"_s},
        {1, 7, false, true, nullptr, u"(R10)"_s},
        {1, 7, true, true, nullptr, u"（Ｒ１０）"_s},
        {5, 12, false, true, nullptr, u"(φ10)"_s},
        {1, 1, false, true, u"10±0.1", box(u"10±0.1"_s)},
        {1, 1, false, false, nullptr, box(QString(QChar(dimtext::kAutoValue)))},
        {3, 2, false, false, nullptr, u"("_s + QChar(dimtext::kAutoValue) + u")"_s},
        {7, 3, false, true, nullptr, u"R"_s + box(u"10"_s)},
        {8, 3, true, true, nullptr, u"φ"_s + box(u"１０"_s)},
        {8, 4, true, true, nullptr, u"φ１０"_s},
        {1, 4, false, true, u"L=10 typ", u"R10"_s},
        {1, 1, false, true, u"10 10", QString()},
        {1, 4, false, true, u"10/10", QString()},
        {1, 1, false, true, u"abc", box(u"abc"_s)},
        {1, 0, false, true, nullptr, QString()},
    };
    // A user text that contains the value once is replaced by the bare value before decorating:
    // "L=10 typ" becomes "R10". With the value twice, as in "10 10", composition is refused. A
    // text without it, such as "abc", is decorated whole. Before measuring, the kAutoValue
    // character takes the place of the number.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + "/" + std::to_string(c.index) + (c.full ? " full" : ""));
        DimTextOp* op = startDim(c.kind);
        fullWidth(c.full);
        // The user's text is set while the dimension counts as measured, because it is dropped
        // otherwise; the state the case wants follows afterwards.
        op->setMeasured(true);
        if (c.user) {
            const QString u = QString::fromUtf16(c.user);
            op->ckSetValueText(&u);
        }
        op->setMeasured(c.measured);
        op->m_nSymbolIndex = c.index;
        QString out;
        // A refusal shows in both ways: the result is zero and the output stays empty.
        EXPECT_EQ(op->ckMakeSymbolText(out) != 0, !c.want.isEmpty());
        EXPECT_EQ(out, c.want);
        // The switch belongs to the drawing, not to the command, so it would carry over into the
        // next case.
        fullWidth(false);
    }
}

// At every scale the decoration wraps the automatic text, and cleaning the decorated text
// gives the automatic text back.
TEST_F(DimTextCmd, DecorationsRoundTripAtEveryScale) {
    // From 0.001 to ten million, so the value text is tried with decimals and with many digits.
    for (double len : {1e-3, 0.5, 1.0, 37.25, 1e3, 1e7}) {
        SCOPED_TRACE(len);
        DimTextOp* op = startDim(1, 1241, len);
        op->setMeasured(true);
        for (bool full : {false, true}) {
            fullWidth(full);
            // The value text follows the drawing's full-width switch.
            const QString autoText = op->ckGetWorkDim()->ckGetDimnAutoValueStr(group(), 0);
            ASSERT_FALSE(autoText.isEmpty());
            // Index 0 is the plain value, for which composition is refused. The other built-in
            // entries of kind 1 are 1 to 14.
            for (int index = 1; index < 15; ++index) {
                op->m_nSymbolIndex = index;
                QString out;
                ASSERT_TRUE(op->ckMakeSymbolText(out)) << index;
                const int code = op->ckSymbolCode();
                // These codes give only the sign, like "(R)" and "(φ)" in the table above, so
                // there is no value to find or to clean out.
                if (code == 9 || code == 10) {
                    EXPECT_FALSE(out.contains(autoText)) << index;
                    continue;
                }
                EXPECT_TRUE(out.contains(autoText)) << index << " " << out.toStdString();
                EXPECT_EQ(op->ckStripValueText(out), autoText) << index << " " << out.toStdString();
                // The decorated text as the user's text decorates the same way again.
                op->ckSetValueText(&out);
                QString again;
                ASSERT_TRUE(op->ckMakeSymbolText(again)) << index;
                EXPECT_EQ(again, out) << index;
                // Back to the automatic text, so the next index does not start from this one's
                // decorated text.
                op->ckSetValueText(nullptr);
            }
        }
        fullWidth(false);
    }
}

TEST_F(DimTextCmd, AppliedTextReachesTheWorkDimension) {
    DimTextOp* op = startDim(1);
    op->setMeasured(true);
    op->m_nSymbolIndex = 7;
    // Applying composes the text and stores it in the work dimension; both getters below must then
    // see the same string.
    op->ckApplyValueText();
    EXPECT_EQ(*op->ckGetWorkDim()->ckValueText(0), u"(R10)"_s);
    EXPECT_EQ(*op->ckGetValueText(0), u"(R10)"_s);
    // A text holding the value twice is applied plain.
    const QString twice = u"10 x 10"_s;
    op->ckSetValueText(&twice);
    op->m_nSymbolIndex = 1;
    // Composition refuses this text, and applying then falls back to the typed one instead of
    // leaving "(R10)" in place.
    op->ckApplyValueText();
    EXPECT_EQ(*op->ckGetWorkDim()->ckValueText(0), twice);
    // Before the measurement is complete the user's text is dropped.
    op->setMeasured(false);
    // The getter does the dropping itself: it returns null and clears the stored text, which is
    // why the text is still gone once the dimension is measured again.
    EXPECT_EQ(op->ckGetValueText(0), nullptr);
    op->setMeasured(true);
    EXPECT_EQ(op->m_pValueText, nullptr);
    op->m_strValueText2 = u"x"_s;
    op->setMeasured(false);
    // The second text is a string member, not a pointer, so it is emptied while the getter still
    // answers null.
    EXPECT_EQ(op->ckGetValueText(1), nullptr);
    EXPECT_TRUE(op->m_strValueText2.isEmpty());
}

TEST_F(DimTextCmd, CleanerWithUserSymbolsOfTheDrawing) {
    // The three texts are the name shown in the list, the prefix and the suffix.
    setUser(*base()->thisDef(), 0, u"深さ"_s, u"深さ"_s, u"mm"_s);
    DimTextOp* op = startDim(1);
    op->setMeasured(true);
    // Built-in signs come off whatever the number is, also when nested or full width: "（ＳＲ12）"
    // gives 12. The user's prefix and suffix come off around 10, the measured value, but stay
    // around 12.
    struct Case {
        QString in, want;
    } cases[] = {
        {u"（ＳＲ12）"_s, u"12"_s},   {u"Rint5"_s, u"5"_s},     {u"φ□3"_s, u"3"_s},
        {u"深さ10mm"_s, u"10"_s},      {u"深さ12mm"_s, u"深さ12mm"_s},
        {box(u"10"_s), u"10"_s},
    };
    for (const Case& c : cases) EXPECT_EQ(op->ckStripValueText(c.in), c.want) << c.in.toStdString();
    // The user symbol as a decoration: prefix, cleaned value, suffix.
    op->ckLoadUserSymbols();
    // The user symbol lands right after the 15 built-in entries of kind 1.
    ASSERT_EQ(op->ckGetFirstUserSymbol(), 15);
    op->m_nSymbolIndex = 15;
    // The brackets are cleaned off before the user's pair is put on, so the result is 深さ, 10 and
    // mm with no brackets left.
    const QString typed = u"(10)"_s;
    op->ckSetValueText(&typed);
    QString out;
    EXPECT_TRUE(op->ckMakeSymbolText(out));
    EXPECT_EQ(out, u"深さ10mm"_s);
}

TEST_F(DimTextCmd, OptionStringRoundTripByKind) {
    for (int kind : {1, 3, 4, 5}) {
        SCOPED_TRACE(kind);
        // Kinds 3, 4 and 5 start under 1245, 1246 and 1247; kind 1 has 1241.
        DimTextOp* op = startDim(kind, kind == 1 ? 1241 : UINT(1242 + kind));
        _CZlEntAttr* a = op->ckGetEntAttr(0);
        ASSERT_NE(a, nullptr);
        a->m_mcColor1.setIndex(5);
        a->m_byPen1 = 3;
        a->m_mcColor2.setIndex(7);
        a->m_byPen2 = 8;
        a->m_byColorC = 20;
        a->m_wLayer = 12;
        a->m_wFlag |= 0x1;
        op->m_dOwn = 2.5;
        QString text;
        ASSERT_TRUE(op->ckGetOptionString(text));
        const QStringList f = text.split(u'_');
        // Nine head numbers, the scale at index 9 and two values of the command at 10 and 11 make
        // at least twelve fields.
        ASSERT_GE(f.size(), 12);
        // Skips the two units. Pen 3 is written as 2, second pen 8 as 7, centre-line code 20 as 20
        // - 17 = 3 and layer 12 as 11; the colours 5 and 7 and the flag bit are written unchanged.
        EXPECT_EQ(f.mid(2, 7).join(u'_'), u"5_2_7_7_3_11_1"_s);
        EXPECT_EQ(f[10], u"2.5"_s);
        EXPECT_EQ(f[11], u"-3.25"_s);
        // Every attribute gets a value other than the written one, so the checks after the read
        // cannot pass on leftovers.
        a->m_mcColor1.setIndex(1);
        a->m_byPen1 = 1;
        a->m_mcColor2.setIndex(1);
        a->m_byPen2 = 1;
        a->m_byColorC = 17;
        a->m_wLayer = 1;
        a->m_wFlag &= ~0x1;
        op->ckSetOptionString(text, 0, 0);
        EXPECT_EQ(a->m_mcColor1.m_wIndex, 5);
        EXPECT_EQ(a->m_byPen1, 3);
        EXPECT_EQ(a->m_mcColor2.m_wIndex, 7);
        EXPECT_EQ(a->m_byPen2, 8);
        EXPECT_EQ(a->m_byColorC, 20);
        EXPECT_EQ(a->m_wLayer, 12);
        EXPECT_EQ(a->m_wFlag & 0x1, 1);
        // Counts the values behind the scale that reached the command: 2.5 and -3.25.
        EXPECT_EQ(op->m_nOwnCount, 2);
        EXPECT_DOUBLE_EQ(op->m_dOwn, 2.5);
        QString again;
        op->ckGetOptionString(again);
        EXPECT_EQ(again, text);
    }
}

TEST_F(DimTextCmd, NoOptionStringWithoutWorkDimension) {
    DimTextOp* op = startDim(1);
    CZlDim* work = op->m_pWorkDim;
    // Taken away only for the call and put back at the end, so the command finishes with the work
    // dimension it started with.
    op->m_pWorkDim = nullptr;
    QString text = u"x"_s;
    EXPECT_FALSE(op->ckGetOptionString(text));
    // The caller's old text must be cleared too, not only the result be false.
    EXPECT_TRUE(text.isEmpty());
    op->m_pWorkDim = work;
}

TEST_F(DimTextCmd, BadOptionStringsChangeNothing) {
    DimTextOp* op = startDim(1);
    CZlEnv* env = base()->ckGetCZlEnv();
    // Scale, unit, layer and pen are noted first, because a string refused at a late field must
    // not have applied its earlier ones.
    double scale = 0.0;
    env->ckGetPScale(&scale, nullptr);
    const int unit = env->kGetUnitLenth();
    _CZlEntAttr* a = op->ckGetEntAttr(0);
    const WORD layer = a->m_wLayer;
    const BYTE pen = a->m_byPen1;
    struct Case {
        const char16_t* text;
    } cases[] = {
        {u"3_0_5_2_5_2_1_3_1_"},            // eight numbers and the scale text
        {u"3_0_5_2_5_2_1_3_"},              // eight numbers
        {u"3_0_5_2_5_2_1_3_1_0_1"},         // scale 0
        {u"3_0_5_2_5_2_1_3_1_abc_1"},       // scale that does not evaluate
        {u"3_0_5_2_5_2_1_299_1_1/2_1"},     // layer 300
        {u"3_0_5_2_5_2_1_3_1_1/0"},         // infinite scale
        {u"3_0_5_2_5_2_1_3_1_"},            // empty scale
        {u"3_0_5_2_1_3_1/2_1_2"},           // the eight-number layout of the framework
    };
    for (const Case& c : cases) {
        // The marker -1 would be overwritten by any delivery of values, even of none, so finding
        // it again shows that the command's own part was not reached.
        op->m_nOwnCount = -1;
        op->ckSetOptionString(QString::fromUtf16(c.text), 0, 0);
        double now = 0.0;
        env->ckGetPScale(&now, nullptr);
        EXPECT_DOUBLE_EQ(now, scale) << QString::fromUtf16(c.text).toStdString();
        EXPECT_TRUE(std::isfinite(now));
        EXPECT_EQ(env->kGetUnitLenth(), unit);
        EXPECT_EQ(a->m_wLayer, layer);
        EXPECT_EQ(a->m_byPen1, pen);
        EXPECT_EQ(op->m_nOwnCount, -1);
    }
    // More than 24 remembered values: the first 24 arrive.
    QString many = u"0_0_1_0_1_0_0_0_0_1/1"_s;
    // Offers the values 1 to 30 behind a valid head and scale; m_dOwn takes the first of them, 1.
    for (int i = 0; i < 30; ++i) many += u"_"_s + QString::number(i + 1);
    op->ckSetOptionString(many, 1, 0);
    EXPECT_EQ(op->m_nOwnCount, 24);
    EXPECT_DOUBLE_EQ(op->m_dOwn, 1.0);
}

TEST_F(DimTextCmd, SharedSetFollowsReferencePointMode) {
    CZlEnv* env = base()->ckGetCZlEnv();
    DimTextOp* op = startDim(1);
    // Reads set 1240 straight from the document, so the checks see what was stored and not the
    // command's fields. Value 0 is the spacing lock and value 1 the multi level.
    auto stored = [this](int* count, double* lock, double* multi) {
        CKCmdPack pack(CKCmdPack::kLoad, -1, 1240);
        const int ok = doc->ckCommandParam(1240, &pack);
        *count = pack.m_pValues->m_nCount;
        *lock = pack.m_pValues->ckGetValue(0);
        *multi = pack.m_pValues->ckGetValue(1);
        return ok;
    };
    op->m_bSpacingLock = 1;
    op->m_nMultiLevel = 1;
    // An argument of 1 stores the shared set and -1 loads it.
    op->ckLoadCmdParam(1, 0);
    int count = 0;
    double lock = 0, multi = 0;
    ASSERT_TRUE(stored(&count, &lock, &multi));
    EXPECT_EQ(count, 2);
    EXPECT_EQ(lock, 1.0);
    EXPECT_EQ(multi, 1.0);
    // With the reference-point mode on nothing of the shared set is stored or loaded.
    env->kSetEnvDimMode_RefPoint(1);
    // The fields now differ from the stored ones, so a store that went through would turn both
    // values to 0 and a load would turn the fields back to 1.
    op->m_bSpacingLock = 0;
    op->m_nMultiLevel = 0;
    op->ckLoadCmdParam(1, 0);
    stored(&count, &lock, &multi);
    EXPECT_EQ(lock, 1.0);
    EXPECT_EQ(multi, 1.0);
    op->ckLoadCmdParam(-1, 0);
    EXPECT_EQ(op->m_nMultiLevel, 0);
    env->kSetEnvDimMode_RefPoint(0);
    op->ckLoadCmdParam(-1, 0);
    EXPECT_EQ(op->m_nMultiLevel, 1);
    EXPECT_EQ(op->m_bSpacingLock, 1);
    // A kind without spacing loads the lock as off and keeps the stored one.
    DimTextOp* radius = startDim(7, 1251);
    radius->m_bSpacingLock = 1;
    radius->ckLoadCmdParam(-1, 0);
    // The stored lock is 1, yet this kind ends with 0, as its bar has no spacing item.
    EXPECT_EQ(radius->m_bSpacingLock, 0);
    // Storing from here must not write this kind's 0 over the lock that the kinds with spacing
    // share.
    radius->ckLoadCmdParam(1, 0);
    stored(&count, &lock, &multi);
    EXPECT_EQ(lock, 1.0);
}

TEST_F(DimTextCmd, ValueNumbersSetOptions) {
    DimTextOp* op = startDim(1);
    // Direction numbers count from 110, so 112 selects index 2. Index 0 is the automatic entry: it
    // frees the direction and takes it from the points.
    op->ckSetCmdValue(112, 0.0, 0);
    EXPECT_EQ(op->m_nDirIndex, 2);
    op->ckSetCmdValue(110, 0.0, 0);
    EXPECT_EQ(op->m_nDirIndex, 0);
    EXPECT_EQ(op->m_bFixedDir, 0);
    EXPECT_EQ(op->m_nDirMode, CKOpDim::DIR_POINTS);
    // The numbers encode the choice: 130 plus the value position, 134 plus the chain mode, 180
    // plus the symbol index. 151 is a toggle, so its two rows depend on their order: the first
    // turns the option off, the second on again.
    struct Case {
        int number;
        int CKOpDim::*field;
        int want;
    } cases[] = {
        {133, &CKOpDim::m_nValuePosMode, 3}, {131, &CKOpDim::m_nValuePosMode, 1},
        {135, &CKOpDim::m_nChainMode, 1},    {134, &CKOpDim::m_nChainMode, 0},
        {161, &CKOpDim::m_nMultiLevel, 1},   {167, &CKOpDim::m_nLevelMode, 2},
        {182, &CKOpDim::m_nSymbolIndex, 2},  {194, &CKOpDim::m_nSymbolIndex, 14},
        {151, &CKOpDim::m_bZeroDim, 0},      {151, &CKOpDim::m_bZeroDim, 1},
        {150, &CKOpDim::m_bSpacingLock, 1},  {120, &CKOpDim::m_nMeasureObj, 1},
        {139, &CKOpDim::m_nMeasureTarget, 1},
    };
    for (const Case& c : cases) {
        op->ckSetCmdValue(c.number, 0.0, 0);
        EXPECT_EQ(op->*c.field, c.want) << c.number;
    }
    EXPECT_EQ(op->ckGetWorkDim()->m_dimAttr.m_dwEx & 0x2, 0x2u);
    // The value position also drives the leader mode: it is 0 after 131, the last position number
    // in the table, and 2 after 132.
    EXPECT_EQ(op->m_dimExAttr.m_byLeaderMode, 0);
    op->ckSetCmdValue(132, 0.0, 0);
    EXPECT_EQ(op->m_dimExAttr.m_byLeaderMode, 2);
    // The mould kind's list has no automatic entry: 111 is its first entry.
    DimTextOp* mould = startDim(6, 1248);
    // With one entry fewer the numbers shift: 113 - 111 = 2, and 111 itself is horizontal.
    mould->ckSetCmdValue(113, 0.0, 0);
    EXPECT_EQ(mould->m_nDirIndex, 2);
    mould->ckSetCmdValue(111, 0.0, 0);
    EXPECT_EQ(mould->m_nDirIndex, 0);
    EXPECT_EQ(mould->m_nDirMode, CKOpDim::DIR_HORZ);
    // Value 133 is beyond the two entries of the progressive kind.
    DimTextOp* prog = startDim(3, 1245);
    prog->ckSetCmdValue(133, 0.0, 0);
    EXPECT_EQ(prog->m_nValuePosMode, 0);
    // 183 would be index 3, but this kind has three symbols, 0 to 2, so the number is ignored.
    prog->ckSetCmdValue(183, 0.0, 0);
    EXPECT_EQ(prog->m_nSymbolIndex, 0);
}

TEST_F(DimTextCmd, UserSymbolNumbersReachEveryEntry) {
    for (int n = 0; n < 20; ++n) setUser(*base()->thisDef(), n, QString::fromUtf16(u"U%1").arg(n), u"<"_s, u">"_s);
    DimTextOp* op = startDim(1);
    // User symbols count from 250: slot 0 is index 15, and slot 19, number 269, is index 34 with
    // code 2048 + 19 = 2067.
    op->ckSetCmdValue(250, 0.0, 0);
    EXPECT_EQ(op->m_nSymbolIndex, 15);
    op->ckSetCmdValue(269, 0.0, 0);
    EXPECT_EQ(op->m_nSymbolIndex, 34);
    EXPECT_EQ(op->ckSymbolCode(), 2067);
    CCmdUI ui;
    ui.m_bEnabled = 1;
    op->ckUpdateCmdUI(269, &ui);
    EXPECT_TRUE(ui.m_bEnabled);
    // Fewer names: the numbers past them do nothing and are disabled.
    setUser(*base()->thisDef(), 3, {}, {}, {});
    op->ckSetCmdValue(250, 0.0, 0);
    op->ckSetCmdValue(260, 0.0, 0);
    // The index set by 250 stays; a number out of range neither clears nor clamps it.
    EXPECT_EQ(op->m_nSymbolIndex, 15);
    CCmdUI off;
    off.m_bEnabled = 1;
    op->ckUpdateCmdUI(260, &off);
    EXPECT_FALSE(off.m_bEnabled);
}

TEST_F(DimTextCmd, UpdateRulesOfValueNumbers) {
    // 132 asks for position index 2, which is missing where the list has two entries: kind 3, and
    // kinds 7 and 8 with shape 1. 152 is open to the oblique kind 5 but not to kind 1.
    struct Case {
        int kind, shape, number;
        bool enabled;
    } cases[] = {
        {7, 1, 132, false}, {7, 0, 132, true},  {8, 1, 132, false}, {7, 1, 131, true},
        {3, 0, 132, false}, {1, 0, 133, true},  {7, 1, 116, false}, {7, 0, 117, true},
        {1, 0, 152, false}, {5, 0, 152, true},
    };
    for (const Case& c : cases) {
        DimTextOp* op = startDim(c.kind, UINT(1240 + c.kind));
        // The same kind gives different answers by shape, so the shape must be set before the
        // update is asked for.
        op->m_nShape = c.shape;
        CCmdUI ui;
        // Starts enabled, so a false result can only come from the update itself.
        ui.m_bEnabled = 1;
        op->ckUpdateCmdUI(c.number, &ui);
        EXPECT_EQ(ui.m_bEnabled != 0, c.enabled) << c.kind << " " << c.shape << " " << c.number;
    }
}

TEST_F(DimTextCmd, ValueShiftOfProgressiveKindIsRefused) {
    // Answers the message box in advance, since nobody is there to close it.
    answerBoxes(IDOK);
    DimTextOp* prog = startDim(3, 1245);
    prog->ckSetCmdValue(154, 0.0, 0);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].text, u"未実装です。"_s);
    // The refusal comes before any change: the shift stays 0 and the command's shift routine is
    // not called.
    EXPECT_EQ(prog->m_nValueShift, 0);
    EXPECT_EQ(prog->m_nShiftCalls, 0);
    DimTextOp* mould = startDim(6, 1248);
    mould->ckSetCmdValue(155, 0.0, 0);
    // Still only the first command's box, so this kind accepts the number: 155 gives shift 2 and
    // one call of the shift routine.
    EXPECT_EQ(boxes().size(), 1u);
    EXPECT_EQ(mould->m_nValueShift, 2);
    EXPECT_EQ(mould->m_nShiftCalls, 1);
}

TEST_F(DimTextCmd, DocumentCommandsAskForTheValueDialog) {
    DimTextOp* op = startDim(1);
    CKCmdPack pack(4, 11, 2200);
    // The answer comes back in the pack's m_nIndex: 0 while nothing is measured, 1 once the value
    // dialog may open.
    op->ckExecCmdPack(2200, &pack);
    EXPECT_EQ(pack.m_nIndex, 0);
    op->setMeasured(true);
    CKCmdPack again(4, 11, 2200);
    op->ckExecCmdPack(2200, &again);
    EXPECT_EQ(again.m_nIndex, 1);
    CKCmdPack style(4, 12, 2200);
    op->ckExecCmdPack(2200, &style);
    EXPECT_EQ(style.m_nIndex, 1);
}

} // namespace
