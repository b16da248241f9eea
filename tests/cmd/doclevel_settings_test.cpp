// The settings commands, option values and outside commands of the document through the main
// window: the environment sheet's paper-scale change, the initial-value sheets, valueSet and
// outside programs started without a shell.

#include "doclevel_support.h"

#include "cmd/app/app.h"
#include "cmd/app/cmd_ids.h"
#include "db/core/def.h"
#include "db/core/env.h"
#include "db/text/dim.h"
#include "tests/support/test_env.h"
#include "ui/settings/profile_small.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace doclevel {

namespace {

// Puts the sheet runners back after a test.
struct SheetRunnersScope {
    // Both runners are static, and the tests' lambdas capture locals by reference, so one left in
    // place would refer to variables of a finished test.
    CZilDoc::EnvSheetRunner env = CZilDoc::s_envSheetRunner;
    CZilDoc::InitSheetRunner init = CZilDoc::s_initSheetRunner;
    ~SheetRunnersScope() {
        CZilDoc::s_envSheetRunner = env;
        CZilDoc::s_initSheetRunner = init;
    }
};

} // namespace

TEST_F(LevelTest, PaperScaleChangeKeepsThePrintScaleRatioAndCancelChangesNothing) {
    SheetRunnersScope scope;
    for (double ratio : {1e-3, 1.0, 2.5, 1e7}) {
        for (double next : {1e-3, 0.5, 3.0, 1e6}) {
            SCOPED_TRACE(testing::Message() << ratio << " " << next);
            CZlEnv* env = base()->ckGetCZlEnv();
            // Each round starts again from paper scale 2.0, with the print scale at 2.0 * ratio.
            // For ratio 2.5 and next 0.5 the print scale starts at 5.0 and must end near 1.25
            // after OK.
            env->ckSetPScaleEx(2.0);
            const double print = 2.0 * ratio;
            base()->ckSetPrintScale(&print);
            // Cleared after the set-up calls, so that the flag read later tells only what the
            // command did.
            doc->SetModifiedFlag(FALSE);
            // Cancel: nothing changes, even what the sheet's copy was given.
            int pageSeen = 0;
            CZilDoc::s_envSheetRunner = [&](CZlEnv& work, int page) {
                pageSeen = page;
                work.ckSetPScaleEx(next);
                work.m_dDimTxtOff = 7.0;
                return IDCANCEL;
            };
            fire(ID_SET_ENV);
            // pageSeen began at 0, so -1 also proves that the runner was called.
            EXPECT_EQ(pageSeen, -1);
            double scale = 0, printNow = 0;
            env->ckGetPScale(&scale, nullptr);
            base()->ckGetPrintScale(&printNow);
            // Compared exactly, since a cancelled sheet leaves no room for rounding; the OK half
            // below also relies on the scale still being 2.0.
            EXPECT_EQ(scale, 2.0);
            EXPECT_EQ(printNow, print);
            EXPECT_EQ(env->m_dDimTxtOff, 0.0);
            EXPECT_FALSE(doc->IsModified());
            // OK: the new scale, the print scale in the same ratio to it.
            CZilDoc::s_envSheetRunner = [&](CZlEnv& work, int) {
                work.ckSetPScaleEx(next);
                return IDOK;
            };
            // Emptied first so that the last hint checked below comes from this command and not
            // from an earlier round.
            hints().clear();
            fire(ID_SET_ENV);
            env->ckGetPScale(&scale, nullptr);
            base()->ckGetPrintScale(&printNow);
            EXPECT_DOUBLE_EQ(scale, next);
            // The tolerance grows with the ratio because the ratios run from 1e-3 to 1e7; a fixed
            // one would be too loose at one end or too strict at the other.
            EXPECT_NEAR(printNow / scale, ratio, 1e-12 * ratio);
            EXPECT_TRUE(doc->IsModified());
            ASSERT_FALSE(hints().empty());
            EXPECT_EQ(hints().back(), LPARAM(2));
        }
    }
}

TEST_F(LevelTest, InitialValueSheetsTakeTheSampleOfTheRunningCommand) {
    SheetRunnersScope scope;
    int mode = -1, sampleType = -1, runs = 0;
    CZilDoc::s_initSheetRunner = [&](CZlDef&, int m, CZlEnt* sample) {
        ++runs;
        mode = m;
        // A null sample is recorded as 0, which keeps it apart from the starting -1 of a runner
        // that never ran.
        sampleType = sample ? sample->ckType() : 0;
        return IDCANCEL;
    };
    // Under the selection command: mode 1 without a sample, and Cancel leaves it unmodified.
    doc->OnToolDefault(doc);
    doc->SetModifiedFlag(FALSE);
    fire(ID_SET_INIVALUE_EXE);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(mode, 1);
    EXPECT_EQ(sampleType, 0);
    EXPECT_FALSE(doc->IsModified());
    // A command with a sample kind: mode 2 with it; OK marks the drawing modified.
    class TextOp : public docstate::PlainOp {
    public:
        UINT ckGetCmdNameID() override { return 10012; }
    };
    start(new TextOp, 1231);
    CZilDoc::s_initSheetRunner = [&](CZlDef&, int m, CZlEnt* sample) {
        mode = m;
        sampleType = sample ? sample->ckType() : 0;
        return IDOK;
    };
    fire(ID_SET_INIVALUE_EXE);
    EXPECT_EQ(mode, 2);
    EXPECT_EQ(sampleType, 10);
    EXPECT_TRUE(doc->IsModified());
    // The same command is still running, yet this menu item must give mode 1 without a sample;
    // only the _EXE item takes the command into account.
    fire(ID_SET_INIVALUE);
    EXPECT_EQ(mode, 1);
    EXPECT_EQ(sampleType, 0);

    // A coordinate-dimension command: kind 26 at step 12 with its second switch set, 25
    // otherwise.
    class CoordOp : public docstate::PlainOp {
    public:
        UINT ckGetCmdNameID() override { return 10013; }
        UINT ckGetModeNameID() override { return 10219; }
        int ckGetCoordDimSwitch2() override { return sw2; }
        int sw2 = 0;
    };
    // The pointer is kept so that the loop below can change the command's step and switch while
    // the document runs it.
    auto* coord = new CoordOp;
    start(coord, 1231);
    int sampleKind = -1;
    CZilDoc::s_initSheetRunner = [&](CZlDef&, int m, CZlEnt* sample) {
        mode = m;
        sampleType = sample ? sample->ckType() : 0;
        auto* dim = dynamic_cast<CZlDim*>(sample);
        sampleKind = dim ? dim->m_dimAttr.m_byKind : -1;
        return IDCANCEL;
    };
    struct State {
        int step, sw2, kind;
    };
    // Only the first state meets both conditions for 26. The second fails on the switch, the third
    // on the step and the last on both.
    for (const State st : {State{12, 1, 26}, State{12, 0, 25}, State{11, 1, 25}, State{3, 0, 25}}) {
        // A cancelled sheet must leave this command running; the check also guards the writes
        // through coord that follow.
        ASSERT_EQ(doc->ckGetOperate(), coord);
        coord->m_nPoint = st.step;
        coord->sw2 = st.sw2;
        // Reset each round, so a kind left from the round before can't pass for a new one.
        sampleKind = -1;
        fire(ID_SET_INIVALUE_EXE);
        EXPECT_EQ(mode, 2);
        EXPECT_EQ(sampleType, 71);
        EXPECT_EQ(sampleKind, st.kind) << st.step << " " << st.sw2;
    }

    // The table of sample kinds.
    struct Row {
        UINT name, mode;
        int second, type, dimKind;
    };
    // Type 0 means no sample. The mode matters for some names: 10013 gives a dimension of type 71
    // under 10219 but type 12 under 10200, where the second switch has no effect on the dimension
    // kind.
    const Row rows[] = {{1277, 0, 0, 62, 0},     {10006, 0, 0, 2, 0},      {10007, 0, 0, 7, 0},
                        {10011, 0, 0, 27, 0},    {10012, 0, 0, 10, 0},     {10013, 10219, 0, 71, 25},
                        {10013, 10219, 1, 71, 26}, {10013, 10200, 1, 12, 0}, {10014, 0, 0, 21, 0},
                        {10015, 0, 0, 25, 0},    {10017, 0, 0, 46, 0},     {10027, 0, 0, 1, 0},
                        {10064, 10267, 0, 48, 0}, {10064, 10266, 0, 0, 0},  {10084, 0, 0, 60, 0},
                        {10000, 0, 0, 0, 0}};
    for (const Row& r : rows) {
        // Starting at -1 shows that the function writes the kind even where it is 0, for samples
        // that are no dimension.
        int kind = -1;
        EXPECT_EQ(CZilDoc::ckSampleEntType(r.name, r.mode, r.second, &kind), r.type) << r.name;
        EXPECT_EQ(kind, r.dimKind) << r.name;
    }
}

TEST_F(LevelTest, ValueSetChangesOneValueAndIgnoresIndexesOutsideTheSlots) {
    const UINT cmd = 1241;
    CKCmdPrmValue before;
    before.m_nCmdID = int(cmd);
    // Two values are set, so the stored count is 2 until a higher slot is written.
    before.ckSetValue(0, 5.0);
    before.ckSetValue(1, 6.0);
    CKCmdPack seed(CKCmdPack::kStore, -1, int(cmd));
    *seed.m_pValues = before;
    doc->ckCommandParam(cmd, &seed);
    // Loads into a fresh pack at each call and returns the values by copy, as the pack ends with
    // the lambda. The checks thus see what the document stored, not what the test handed over.
    const auto stored = [&] {
        CKCmdPack p(CKCmdPack::kLoad, -1, int(cmd));
        doc->ckCommandParam(cmd, &p);
        return *p.m_pValues;
    };
    // 24 is the first index past the slots, -1 lies just below them and 1000 far outside; neither
    // the count nor a value may change.
    for (int index : {24, -1, 1000}) {
        doc->valueSet(cmd, index, 9.0);
        EXPECT_EQ(stored().m_nCount, 2) << index;
        EXPECT_EQ(stored().m_dValues, before.m_dValues) << index;
    }
    // 23 is the last slot. Writing it raises the count from 2 to 24, while slot 0 keeps its 5.0.
    doc->valueSet(cmd, 23, 1e7);
    EXPECT_EQ(stored().m_nCount, 24);
    EXPECT_EQ(stored().ckGetValue(23), 1e7);
    EXPECT_EQ(stored().ckGetValue(0), 5.0);
    doc->valueSet(cmd, 1, 1e-3);
    EXPECT_EQ(stored().ckGetValue(1), 1e-3);
}

TEST_F(LevelTest, OutsideCommandsStartTheirProgramWithLiteralArguments) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    CkProfileOutsideCmd* outside = m_app->ckGetOutsideCmd();
    // The file named here doesn't exist in the new folder, so no command has a line yet.
    outside->ReadData(dir.filePath(QStringLiteral("none.ini")));
    // Without a line: 2147 naming the command.
    ASSERT_TRUE(frameUpdate(ID_OUTSIDE_FIRST + 5).m_bEnabled);
    fire(ID_OUTSIDE_FIRST + 5);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].messageId, 2147u);
    EXPECT_EQ(boxes()[0].text, QStringLiteral("外部ｺﾏﾝﾄﾞ 5 が設定されていません。"));
    // Shell syntax reaches the program as it stands; a quoted part is one argument.
    const QString out = dir.filePath(QStringLiteral("args.txt"));
    const QString marker = dir.filePath(QStringLiteral("made"));
    // The program and its output file are quoted to stay one argument each. The marker path stands
    // in both shell substitutions, so a shell running the line would create that file.
    outside->SetCmdLine(3, QStringLiteral("\"%1\" \"%2\" a;b ; $(touch %3) `touch %3` \"two words\" >x |y")
                               .arg(QStringLiteral(TVAN_ARGDUMP), out, marker));
    fire(ID_OUTSIDE_FIRST + 3);
    // Still only the box from the unset command 5: a successful start shows none.
    EXPECT_EQ(boxes().size(), 1u) << "started";
    // The program runs on its own, so the test waits up to 10 seconds for its output to appear.
    tvtest::spinUntil([&] { return QFile::exists(out); }, 10000);
    tvtest::runEventsFor(100); // the program finishes its file
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList args = QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    // Blanks outside quotes still split, so "$(touch" and the marker path with its ")" arrive as
    // two arguments, while "two words" arrives as one without its quotes.
    EXPECT_EQ(args, (QStringList{QStringLiteral("a;b"), QStringLiteral(";"), QStringLiteral("$(touch"),
                                 marker + QStringLiteral(")"), QStringLiteral("`touch"), marker + QStringLiteral("`"),
                                 QStringLiteral("two words"), QStringLiteral(">x"), QStringLiteral("|y")}));
    EXPECT_FALSE(QFile::exists(marker)) << "no shell ran the line";
    // A program that cannot start: 2104 with the command's name.
    outside->SetCmdLine(4, QStringLiteral("\"%1\"").arg(dir.filePath(QStringLiteral("missing program"))));
    fire(ID_OUTSIDE_FIRST + 4);
    ASSERT_EQ(boxes().size(), 2u);
    EXPECT_EQ(boxes()[1].messageId, 2104u);
    EXPECT_EQ(boxes()[1].text, QStringLiteral("外部ｺﾏﾝﾄﾞ4\nを起動できません。実行環境を確認してください。"));
    // Locked: disabled.
    doc->m_bCmdLock = 1;
    // Command 3 still has its line and started before, so the lock alone accounts for the disabled
    // item.
    EXPECT_FALSE(frameUpdate(ID_OUTSIDE_FIRST + 3).m_bEnabled);
    doc->m_bCmdLock = 0;
}

TEST_F(LevelTest, CommandLinesSplitAsTheirQuotesGroup) {
    struct Row {
        const char* line;
        QStringList args;
    };
    // Three quote marks in a row give one literal mark without ending the group, so the third line
    // yields p, then a "q" b as a single argument, then c. Runs of blanks and blanks at either end
    // add no empty arguments, and an empty line gives an empty list.
    const Row rows[] = {
        {"prog", {"prog"}},
        {"\"/a b/prog\" x", {"/a b/prog", "x"}},
        {"p \"a \"\"\"q\"\"\" b\" c", {"p", "a \"q\" b", "c"}},
        {"p \"a;b $(c)\"", {"p", "a;b $(c)"}},
        {"  p   x  ", {"p", "x"}},
        {"", {}},
    };
    for (const Row& r : rows) EXPECT_EQ(CZilDoc::s_ckSplitCommandLine(QString::fromUtf8(r.line)), r.args) << r.line;
}

} // namespace doclevel
