// Environment-value files and their line-style files.

#include "db/core/base.h"
#include "db/core/env.h"
#include "db/draw/kui.h"
#include "db/geom/mvar.h"
#include "platform/codepage.h"
#include "tests/ui/setfiles_env_support.h"
#include "ui/settings/free_space.h"
#include "ui/settings/profile_env.h"

#include <QFileInfo>

#include <chrono>
#include <functional>

using namespace tvtest;

namespace {

using Entries = std::vector<std::pair<QString, QString>>;

const QStringList kSections = {"Common", "Dim", "Grid", "Index", "Pen", "Text", "Unit"};

// Two complete environment files whose every value differs: reading one after the other
// and writing back shows each key read and written.
Entries fileA() {
    // Keys are written as section/key. EveryKeyRoundTrips compares text and not numbers, so each
    // value has to be spelled just as the writer spells it, for example 0.1000000000 with ten
    // decimals for Index/StAngle. A value changed here must also differ from the one in fileB.
    return {
        {"Common/TxtDH", "2.5"},     {"Common/CLine", "3"},       {"Common/NpScale", "3"},
        {"Common/NpText", "1/3"},    {"Common/TxtMode", "2"},     {"Common/Popin", "0"},
        {"Common/ExPoint", "1"},     {"Common/Ref", "0"},         {"Common/DimmExPoint", "1"},
        {"Common/Symb", "0"},        {"Common/Tidr", "1"},        {"Common/MsDim", "0"},
        {"Common/Prop", "1"},        {"Common/Param", "1"},       {"Common/Sheet", "0"},
        {"Common/BlkClin", "0"},     {"Common/RefBase", "1"},     {"Common/PanMove", "0.35"},
        {"Common/PanZoom", "2"},     {"Common/DimUnit", "0"},     {"Common/WinFontW", "1"},
        {"Dim/Std", "3"},            {"Dim/Step", "1"},           {"Dim/Ordd", "1"},
        {"Dim/Ordd_Opt", "1"},       {"Dim/ALen", "0"},           {"Dim/Base", "1"},
        {"Grid/Sw", "1"},            {"Grid/Type", "1"},          {"Grid/OrgX", "12.5"},
        {"Grid/OrgY", "-4.75"},      {"Grid/IX", "2.5"},          {"Grid/IY", "5"},
        {"Grid/MrkX", "3"},          {"Grid/MrkY", "4"},          {"Grid/IAngle", "0.7853981634"},
        {"Grid/IIX", "7.5"},         {"Grid/IMrk", "2"},          {"Index/StAngle", "0.1000000000"},
        {"Index/AdAngle", "0.5235987756"},
        {"Pen/ColrSw", "1"},         {"Pen/WdSwD", "1"},          {"Pen/DPenFit", "1"},
        {"Pen/Color1", "1"},         {"Pen/Color2", "2"},         {"Pen/Color3", "3"},
        {"Pen/Color4", "4"},         {"Pen/Color5", "5"},         {"Pen/Color6", "6"},
        {"Pen/Color7", "7"},         {"Pen/Color8", "8"},         {"Pen/Width1", "0.13"},
        {"Pen/Width2", "0.18"},      {"Pen/Width3", "0.25"},      {"Pen/Width4", "0.35"},
        {"Pen/Width5", "0.5"},       {"Pen/Width6", "0.7"},       {"Pen/Width7", "1"},
        {"Pen/Width8", "1.4"},       {"Text/ZOmit", "99"},        {"Text/CDiff", "40"},
        {"Text/DecUp", "1"},         {"Text/PoinTx", "1"},        {"Unit/AngUt", "1"},
        {"Unit/Length", "4"},        {"Unit/DecL", "2"},          {"Unit/DecA", "4"},
        {"Unit/DecC", "3"},
    };
}

Entries fileB() {
    // The counterpart of fileA: switches are turned the other way and numbers changed. A key that
    // the reader overlooked would keep its value from the other file and show up in the
    // comparison.
    return {
        {"Common/TxtDH", "7.25"},    {"Common/CLine", "9"},       {"Common/NpScale", "100"},
        {"Common/NpText", "1/100"},  {"Common/TxtMode", "1"},     {"Common/Popin", "1"},
        {"Common/ExPoint", "0"},     {"Common/Ref", "1"},         {"Common/DimmExPoint", "0"},
        {"Common/Symb", "1"},        {"Common/Tidr", "0"},        {"Common/MsDim", "1"},
        {"Common/Prop", "0"},        {"Common/Param", "0"},       {"Common/Sheet", "1"},
        {"Common/BlkClin", "1"},     {"Common/RefBase", "0"},     {"Common/PanMove", "0.1"},
        {"Common/PanZoom", "1.25"},  {"Common/DimUnit", "1"},     {"Common/WinFontW", "2"},
        {"Dim/Std", "1"},            {"Dim/Step", "0"},           {"Dim/Ordd", "0"},
        {"Dim/Ordd_Opt", "0"},       {"Dim/ALen", "1"},           {"Dim/Base", "0"},
        {"Grid/Sw", "0"},            {"Grid/Type", "0"},          {"Grid/OrgX", "-3"},
        {"Grid/OrgY", "8"},          {"Grid/IX", "20"},           {"Grid/IY", "0.5"},
        {"Grid/MrkX", "10"},         {"Grid/MrkY", "1"},          {"Grid/IAngle", "1.0471975512"},
        {"Grid/IIX", "15"},          {"Grid/IMrk", "6"},          {"Index/StAngle", "0.2500000000"},
        {"Index/AdAngle", "1.5707963268"},
        {"Pen/ColrSw", "0"},         {"Pen/WdSwD", "0"},          {"Pen/DPenFit", "0"},
        // A direct colour with palette index 200: above 2^31 as a packed value.
        {"Pen/Color1", "-939458816"}, {"Pen/Color2", "9"},        {"Pen/Color3", "10"},
        {"Pen/Color4", "11"},        {"Pen/Color5", "12"},        {"Pen/Color6", "13"},
        {"Pen/Color7", "14"},        {"Pen/Color8", "100"},       {"Pen/Width1", "0.2"},
        {"Pen/Width2", "0.3"},       {"Pen/Width3", "0.4"},       {"Pen/Width4", "0.6"},
        {"Pen/Width5", "0.8"},       {"Pen/Width6", "1.2"},       {"Pen/Width7", "2"},
        {"Pen/Width8", "0.05"},      {"Text/ZOmit", "1"},         {"Text/CDiff", "2"},
        {"Text/DecUp", "0"},         {"Text/PoinTx", "0"},        {"Unit/AngUt", "0"},
        {"Unit/Length", "2"},        {"Unit/DecL", "5"},          {"Unit/DecA", "1"},
        {"Unit/DecC", "6"},
    };
}

IniMap mapOf(const Entries& e) {
    // Turning the list into a map drops the order of the entries, so comparisons do not depend on
    // where the writer puts a key.
    IniMap m;
    for (const auto& [k, v] : e) m.insert(k, v);
    return m;
}

Entries without(Entries e, const QString& key) {
    // The list is taken by value, so the caller's entries stay complete and one base list can be
    // cut in many ways.
    std::erase_if(e, [&](const auto& p) { return p.first == key; });
    return e;
}

Entries with(Entries e, const QString& key, const QString& value) {
    // Only a key that is already in the list is changed. An unknown key is not added, so a
    // misspelled name would leave the file as it was.
    for (auto& p : e)
        if (p.first == key) p.second = value;
    return e;
}

// The keys the reader reads, as written back (the keys written only are left out).
IniMap readableKeys(IniMap m) {
    // The writer also puts out these keys, which the test files do not contain; without removing
    // them no comparison could match. keys() returns a separate list, so entries can be removed
    // from the map during the loop.
    m.remove("Unit/LenUt");
    m.remove("Unit/SnapSw");
    for (const QString& k : m.keys())
        if (k.startsWith("Layer/")) m.remove(k);
    return m;
}

// A file may lack these seven and still be read. The test for required keys skips them, and
// OptionalKeys has a row for each, so a key that becomes optional belongs in both places.
const QStringList kOptional = {"Common/BlkClin", "Common/RefBase", "Common/WinFontW", "Dim/Ordd_Opt",
                               "Dim/ALen",       "Pen/DPenFit",    "Text/PoinTx"};

class EnvFileTest : public SetFilesTest {
protected:
    void SetUp() override {
        SetFilesTest::SetUp();
        // Reading and writing an environment file also reads and writes the line-style file chosen
        // last. Pointing it into the test folder gives each test its own; it does not exist until
        // a test writes it.
        Zilui_SetLinStyFileCurr(path("cur.St13"));
    }
    // Writes the entries to a file and reads that file into env, returning the reader's own result
    // so that tests can check failures as well.
    int read(CZlEnv& env, const Entries& e, const QString& name = "plan.En13") {
        writeIni(path(name), e);
        CkProfileEnvValue p;
        return p.ReadData(&env, path(name));
    }
    // What a write of env gives, as a map.
    IniMap written(CZlEnv& env, const QString& name = "out.En13") {
        // An existing file would keep its other lines through a write, so it is removed first. The
        // map then holds only what this write produced. The call also rewrites the current
        // line-style file.
        QFile::remove(path(name));
        CkProfileEnvValue p;
        EXPECT_EQ(p.WriteData(&env, path(name)), 1);
        return readIni(path(name));
    }
};

TEST_F(EnvFileTest, EveryKeyRoundTrips) {
    CZlEnv env;
    // One environment is used for all three reads. Reading B over A and then A over B shows each
    // key replacing the opposite value, not just a default that happens to fit.
    for (const Entries& e : {fileA(), fileB(), fileA()}) {
        ASSERT_EQ(read(env, e), 1);
        EXPECT_EQ(readableKeys(written(env)), mapOf(e));
    }
    // File A holds ordinate mode 2 as "Ordd" 1 with "Ordd_Opt" 1.
    EXPECT_EQ(env.kGetEnvDimMode_ordd(), 2);
    EXPECT_EQ(env.m_dDimTxtOff, 2.5);
    // The scale is kept twice, as the text 1/3 and as the number 3. Both come from the file, by
    // way of NpText and NpScale.
    EXPECT_STREQ(env.m_szPScale, "1/3");
    EXPECT_EQ(env.m_dPScale, 3.0);
    ASSERT_EQ(read(env, fileB()), 1);
    // The stored -939458816 is 0xC800FF00 as an unsigned value. Its top byte 0xC8 is the palette
    // index 200 and its lower three bytes are the colour 0x00FF00.
    EXPECT_EQ(env.m_mcPenColors[0].m_wIndex, 200);
    EXPECT_EQ(env.m_mcPenColors[0].m_dwRgb & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(env.m_mcPenColors[1].m_wIndex, 256); // older numbering 9 -> 256
    EXPECT_EQ(env.kGetEnvDimMode_ordd(), 0);

    // Ordinate mode 2 written from the environment.
    env.kSetEnvDimMode_ordd(2);
    // The mode is split over two keys: both are 1 for mode 2, so that a reader which knows only
    // Ordd still finds the ordinate mode switched on.
    const IniMap out = written(env);
    EXPECT_EQ(out.value("Dim/Ordd"), "1");
    EXPECT_EQ(out.value("Dim/Ordd_Opt"), "1");
    // The packed colour is written as a signed number, so values from 2^31 up appear with a minus
    // sign.
    EXPECT_EQ(out.value("Layer/ColBack"), QString::number(int32_t(env.m_mcColBack.iniOut())));
}

TEST_F(EnvFileTest, MissingRequiredKeyLeavesEnvironmentAsItWas) {
    writeIni(path("cur.St13"), {{"LStyle/Counter", "1"}, {"LStyle/Item001", "x,3,1,1,0"}});
    CZlEnv env;
    ASSERT_EQ(read(env, fileB()), 1);
    // The snapshot comes before the line-style file is replaced, because taking it also writes
    // that file. One style is in the environment at this point.
    const IniMap before = written(env);
    // A read that leaked would take these two styles.
    writeIni(path("cur.St13"), {{"LStyle/Counter", "2"}, {"LStyle/Item001", "y,3,1,1,0"}, {"LStyle/Item002", "z,3,1,1,0"}});
    // Every failing file is otherwise fileA, whose values differ from those of fileB in the
    // environment. If the reader stored values before it had seen all the keys, the final
    // comparison would show it.
    for (const auto& [key, value] : fileA()) {
        if (kOptional.contains(key)) continue;
        SCOPED_TRACE(key.toStdString());
        EXPECT_EQ(read(env, without(fileA(), key)), 0);
        EXPECT_EQ(read(env, with(fileA(), key, "")), 0); // an empty value is absent too
    }
    // The style file now offers two styles. Still having one means that a failed read does not
    // touch the styles either.
    EXPECT_EQ(env.kGetLStyleNum(), 1);
    EXPECT_EQ(written(env), before);

    // A file that does not exist: 0, and it is not made.
    CkProfileEnvValue p;
    EXPECT_EQ(p.ReadData(&env, path("none.En13")), 0);
    EXPECT_FALSE(QFileInfo::exists(path("none.En13")));
    EXPECT_EQ(p.ReadData(nullptr, path("plan.En13")), 0);
}

TEST_F(EnvFileTest, OptionalKeys) {
    // spoil sets a value before the read, and expected is what the environment holds after reading
    // a file without the key. For BlkClin and RefBase the two are equal; the other five rows
    // expect the value to change.
    struct Row {
        const char* key;
        std::function<void(CZlEnv&)> spoil;
        std::function<int(CZlEnv&)> get;
        int expected;
    };
    const Row rows[] = {
        {"Common/BlkClin", [](CZlEnv& e) { e.kSetEnvBlkClineDisp(1); }, [](CZlEnv& e) { return e.kIsEnvBlkClineDisp(); }, 1},
        {"Common/RefBase", [](CZlEnv& e) { e.kSetEnvRefBaseDisp(0); }, [](CZlEnv& e) { return e.kIsEnvRefBaseDisp(); }, 0},
        {"Common/WinFontW", [](CZlEnv& e) { e.kSetEnvWinFontWd(3); }, [](CZlEnv& e) { return e.kGetEnvWinFontWd(); }, 0},
        {"Dim/Ordd_Opt", [](CZlEnv& e) { e.kSetEnvDimMode_ordd(0); }, [](CZlEnv& e) { return e.kGetEnvDimMode_ordd(); }, 1},
        {"Dim/ALen", [](CZlEnv& e) { e.kSetEnvDimMode_alen(0); }, [](CZlEnv& e) { return e.kGetEnvDimMode_alen(); }, 1},
        {"Pen/DPenFit", [](CZlEnv& e) { e.m_dwDPenFit = 1; }, [](CZlEnv& e) { return e.kIsEnvDPenFitPixel(); }, 0},
        {"Text/PoinTx", [](CZlEnv& e) { e.m_byPoinTx = 5; }, [](CZlEnv& e) { return int(e.m_byPoinTx); }, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.key);
        // A fresh environment for each row keeps the preset of one key from affecting the next.
        CZlEnv env;
        r.spoil(env);
        EXPECT_EQ(read(env, without(fileA(), r.key)), 1);
        EXPECT_EQ(r.get(env), r.expected);
    }
}

TEST_F(EnvFileTest, DecimalsAreCappedAndShownByTheInterface) {
    CZlEnv env;
    // One value above each upper limit and one below zero. The read still succeeds: 9 and 7 are
    // cut to the precision limits and -3 becomes 0.
    ASSERT_EQ(read(env, with(with(with(fileA(), "Unit/DecL", "9"), "Unit/DecA", "-3"), "Unit/DecC", "7")), 1);
    EXPECT_EQ(env.m_iDecL, _CKMVar::sm_nLenPrecision);
    EXPECT_EQ(env.m_iDecA, 0);
    EXPECT_EQ(env.m_iDecC, _CKMVar::sm_nCalcPrecision);

    CZlBase base;
    writeIni(path("load.En13"), fileA());
    // The number 9 is a marker that the file does not contain, so a failed load can be told from
    // one that wrote the interface's values.
    CKUi::sm_nDecL = CKUi::sm_nDecA = CKUi::sm_nDecS = 9;
    EXPECT_EQ(ckLoadEnvInfo(&base, path("missing.En13")), 0);
    EXPECT_EQ(CKUi::sm_nDecL, 9);
    EXPECT_EQ(ckLoadEnvInfo(&base, path("load.En13")), 1);
    // The three counts go to the interface as well as to the drawing's environment. DecC, 3 in the
    // file, is the one that ends up in sm_nDecS.
    EXPECT_EQ(CKUi::sm_nDecL, 2);
    EXPECT_EQ(CKUi::sm_nDecA, 4);
    EXPECT_EQ(CKUi::sm_nDecS, 3);
    EXPECT_EQ(base.ckGetCZlEnv()->m_iDecL, 2);
    EXPECT_EQ(ckLoadEnvInfo(nullptr, path("load.En13")), 0);
    // These are static values shared by the whole test program, so they are set again here and do
    // not carry 2, 4 and 3 into later tests.
    CKUi::sm_nDecL = 3;
    CKUi::sm_nDecA = 3;
    CKUi::sm_nDecS = 6;
}

TEST_F(EnvFileTest, FileNames) {
    const struct {
        const char* name;
        // The extension is matched without regard to case, and en4 is accepted as well. A name
        // that is only an extension, an extension on the folder alone, and a further suffix after
        // it are refused.
        bool accepted;
    } rows[] = {{"plan.EN13", true}, {"plan.en4", true}, {"plan.en5", false}, {"plan", false},
                {".En13", false},    {"dir.En13/plan", false}, {"plan.En13.bak", false}};
    // The folder must exist, so that a refusal of the file inside it comes from its name and not
    // from a missing path.
    QDir().mkpath(path("dir.En13"));
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        CZlEnv env;
        EXPECT_EQ(read(env, fileA(), r.name), r.accepted ? 1 : 0);
        CkProfileEnvValue p;
        // The read above needed the file to exist. It is removed so that its presence afterwards
        // proves that the write made it.
        QFile::remove(path(r.name));
        EXPECT_EQ(p.WriteData(&env, path(r.name)), r.accepted ? 1 : 0);
        // The status tells a refused name, -2, from other failures, for which the return value is
        // 0 as well.
        EXPECT_EQ(p.m_nStatus, r.accepted ? 1 : -2);
        EXPECT_EQ(QFileInfo::exists(path(r.name)), r.accepted);
    }
}

TEST_F(EnvFileTest, LineStyleFiles) {
    CkProfileEnvValue p;
    CZlEnv env;
    // No positive counter: the twelve built-in styles.
    for (const char* counter : {"0", "-4", ""}) {
        writeIni(path("a.St13"), {{"LStyle/Counter", counter}, {"LStyle/Item001", "x,1,1,1,0"}});
        // Three blank styles are put in first. Ending with exactly twelve shows that the built-in
        // styles replace the list and are not added to it. The Item001 in the file is ignored too.
        env.kGetLStyleArray().assign(3, CZlEnvLStyle{});
        ASSERT_EQ(p.ReadEnvLStyle(&env, path("a.St13")), 1);
        ASSERT_EQ(env.kGetLStyleNum(), 12);
        EXPECT_EQ(env.kGetLStyle(0)->m_strName, QString("外形線"));
        EXPECT_EQ(env.kGetLStyle(11)->m_strName, QString("重心線"));
        EXPECT_EQ(env.kGetLStyle(2)->m_mcColor.m_wIndex, 257); // packed 10: the older colour 10
        EXPECT_EQ(env.kGetLStyle(6)->m_byLType, 4);
    }

    // A gap in the numbering, a long name, both forms of a colour above 2^31, short items.
    const QString name30 = QString("線").repeated(30);
    writeIni(path("b.st4"), {{"LStyle/Counter", "6"},
                             {"LStyle/Item001", name30 + ",5,2,3,7"},
                             {"LStyle/Item003", "u,3355508480,1,1,0"},
                             {"LStyle/Item004", "d,-939458816,1,1,0"},
                             {"LStyle/Item005", "short,6"},
                             {"LStyle/Item006", ""}});
    ASSERT_EQ(p.ReadEnvLStyle(&env, path("b.st4")), 1);
    // The counter says six, but number 2 is missing and number 6 is empty. Both are skipped
    // without ending the read, so four styles remain.
    ASSERT_EQ(env.kGetLStyleNum(), 4);
    // The name has 30 characters and is cut to 24. The fields after it are still found: colour 5,
    // pen 2, line type 3 and layer 7.
    EXPECT_EQ(env.kGetLStyle(0)->m_strName, name30.left(24));
    EXPECT_EQ(env.kGetLStyle(0)->m_byPen, 2);
    EXPECT_EQ(env.kGetLStyle(0)->m_byLType, 3);
    EXPECT_EQ(env.kGetLStyle(0)->m_byLayer, 7);
    EXPECT_EQ(env.kGetLStyle(1)->m_strName, QString("u"));
    // 3355508480 minus 2^32 is -939458816, so both entries describe the same packed colour and
    // must read as equal.
    EXPECT_EQ(env.kGetLStyle(1)->m_mcColor, env.kGetLStyle(2)->m_mcColor);
    EXPECT_EQ(env.kGetLStyle(1)->m_mcColor.m_wIndex, 200);
    EXPECT_EQ(env.kGetLStyle(3)->m_strName, QString("short"));
    // An item that stops after the colour is accepted, and the fields it lacks are 0.
    EXPECT_EQ(env.kGetLStyle(3)->m_byPen, 0);

    // Reading needs a line-style name; a huge counter reads what is there, quickly.
    EXPECT_EQ(p.ReadEnvLStyle(&env, path("b.txt")), 0);
    // The counter is the largest signed 32-bit number and only number 2 exists. Looking up every
    // number in turn would take far too long, hence the time limit on the read.
    writeIni(path("c.St13"), {{"LStyle/Counter", "2147483647"}, {"LStyle/Item002", "only,1,1,1,0"}});
    const auto t0 = std::chrono::steady_clock::now();
    ASSERT_EQ(p.ReadEnvLStyle(&env, path("c.St13")), 1);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(10));
    EXPECT_EQ(env.kGetLStyleNum(), 1);

    // Written styles read back, with the direct colour exact.
    ASSERT_EQ(p.ReadEnvLStyle(&env, path("b.st4")), 1);
    ASSERT_EQ(p.WriteEnvLStyle(&env, path("w.St13")), 1);
    CZlEnv back;
    ASSERT_EQ(p.ReadEnvLStyle(&back, path("w.St13")), 1);
    ASSERT_EQ(back.kGetLStyleNum(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(back.kGetLStyle(i)->m_strName, env.kGetLStyle(i)->m_strName);
        EXPECT_EQ(back.kGetLStyle(i)->m_mcColor, env.kGetLStyle(i)->m_mcColor);
        EXPECT_EQ(back.kGetLStyle(i)->m_byLayer, env.kGetLStyle(i)->m_byLayer);
    }
    // The style was number 3 in the first file. Style colours are written as unsigned numbers,
    // whereas pen colours in the environment file keep the signed form.
    EXPECT_EQ(readIni(path("w.St13")).value("LStyle/Item002"), "u,3355508480,1,1,0"); // renumbered without gaps
}

TEST_F(EnvFileTest, EnvironmentFilesUseTheLineStyleFileLastChosen) {
    // Missing: the built-in styles, and the file is not made by reading.
    CZlEnv env;
    env.kGetLStyleArray().assign(2, CZlEnvLStyle{});
    ASSERT_EQ(read(env, fileA()), 1);
    // The two blank styles are gone: a missing style file is treated like one without a positive
    // counter.
    EXPECT_EQ(env.kGetLStyleNum(), 12);
    EXPECT_FALSE(QFileInfo::exists(path("cur.St13")));

    // Present: its styles.
    writeIni(path("cur.St13"), {{"LStyle/Counter", "5"},
                                {"LStyle/Item001", "a,1,1,1,0"},
                                {"LStyle/Item002", "b,2,2,2,2"},
                                {"LStyle/Item005", "stale,1,1,1,0"}});
    ASSERT_EQ(read(env, fileA()), 1);
    // The counter of 5 covers numbers 1, 2 and 5, so the gap at 3 and 4 leaves three styles.
    ASSERT_EQ(env.kGetLStyleNum(), 3);

    // Saving rewrites the file last chosen: only the environment's styles remain.
    env.kRemoveLStyle(2);
    // The returned map is not needed; the call is made because writing the environment also saves
    // its styles to cur.St13.
    written(env);
    const IniMap st = readIni(path("cur.St13"));
    // Items 3 and 5 must be gone, not merely outside the counter. The style section is therefore
    // replaced as a whole, unlike the other sections, where unknown lines stay.
    EXPECT_EQ(st.value("LStyle/Counter"), "2");
    EXPECT_EQ(st.value("LStyle/Item002"), "b,2,2,2,2");
    EXPECT_FALSE(st.contains("LStyle/Item005"));
    EXPECT_FALSE(st.contains("LStyle/Item003"));
    // No styles at all: the section goes, the file stays.
    env.kGetLStyleArray().clear();
    written(env);
    EXPECT_TRUE(readIni(path("cur.St13")).isEmpty());
}

TEST_F(EnvFileTest, LayerSection) {
    CZlEnv env;
    env.m_byBackSSw = 0;
    env.m_byOnlySSw = 2;
    env.m_mcColBack.iniIn(0xC800FF00u);
    env.m_mcColOnly.setIndex(40);
    env.m_byConfCSw = 1;
    CkProfileEnvValue p;
    ASSERT_EQ(p.WriteEnvLayer(&env, path("l.En13")), 1);
    CZlEnv back;
    // The value 7 differs from the 1 in the file, so the check below cannot pass without the key
    // having been read.
    back.m_byConfCSw = 7;
    ASSERT_EQ(p.ReadEnvLayer(&back, path("l.En13")), 1);
    EXPECT_EQ(back.m_byBackSSw, 0);
    EXPECT_EQ(back.m_byOnlySSw, 2);
    EXPECT_EQ(back.m_mcColBack, env.m_mcColBack);
    EXPECT_EQ(back.m_mcColOnly, env.m_mcColOnly);
    EXPECT_EQ(back.m_byConfCSw, 1);
    // Only present keys are set.
    writeIni(path("m.En13"), {{"Layer/OnlySSw", "0"}});
    ASSERT_EQ(p.ReadEnvLayer(&back, path("m.En13")), 1);
    EXPECT_EQ(back.m_byOnlySSw, 0);
    // The file has no ConfCSw key, and the value from the previous read is kept. This is the
    // opposite of ReadData, where a missing required key makes the whole read fail.
    EXPECT_EQ(back.m_byConfCSw, 1);
    // ReadData leaves the section alone.
    writeIni(path("n.En13"), [] {
        Entries e = fileA();
        // The section holds 9, while the environment still has 1 from before. ReadData succeeds
        // and must leave it at 1, so the layer settings need their own call to ReadEnvLayer.
        e.emplace_back("Layer/ConfCSw", "9");
        return e;
    }());
    CkProfileEnvValue q;
    ASSERT_EQ(q.ReadData(&back, path("n.En13")), 1);
    EXPECT_EQ(back.m_byConfCSw, 1);
}

TEST_F(EnvFileTest, WriteOnANearlyFullDisk) {
    writeIni(path("cur.St13"), {{"LStyle/Counter", "1"}, {"LStyle/Item001", "keep,1,1,1,0"}});
    const QByteArray styles = readBytes(path("cur.St13"));
    // The reported free space is 1023 bytes, one below the limit of 1024 that the second half of
    // the test shows to be enough. The earlier query is kept so that it can be put back at the
    // end.
    auto previous = tvui::setFreeSpaceQuery([](const QString&) -> std::optional<uint64_t> { return 1023; });
    CZlEnv env;
    CkProfileEnvValue p;
    EXPECT_EQ(p.WriteData(&env, path("full.En13")), 0);
    EXPECT_EQ(p.m_nStatus, -3);
    EXPECT_FALSE(QFileInfo::exists(path("full.En13")));
    // The style file is byte for byte the same: the space is checked before either of the two
    // files is written.
    EXPECT_EQ(readBytes(path("cur.St13")), styles);
    tvui::setFreeSpaceQuery([](const QString&) -> std::optional<uint64_t> { return 1024; });
    // A new object starts with a status of its own, so the 1 below cannot be left over from the
    // first attempt.
    CkProfileEnvValue q;
    EXPECT_EQ(q.WriteData(&env, path("full.En13")), 1);
    EXPECT_EQ(q.m_nStatus, 1);
    tvui::setFreeSpaceQuery(std::move(previous));
}

TEST_F(EnvFileTest, CodePage932FileStaysSo) {
    const QByteArray memo = plat::fromUnicode(u"設定メモ");
    // The file has no byte order mark, which is how the writer can tell its encoding. Memo is not
    // a key of the environment, so its bytes should pass through the rewrite unchanged.
    ASSERT_TRUE(writeBytes(path("sj.En13"), "[Common]\r\nMemo=" + memo + "\r\n"));
    CZlEnv env;
    env.ckSetPScale(6, 30.0, "1/30");
    CkProfileEnvValue p;
    ASSERT_EQ(p.WriteData(&env, path("sj.En13")), 1);
    const QByteArray bytes = readBytes(path("sj.En13"));
    EXPECT_FALSE(bytes.startsWith("\xFF\xFE"));
    EXPECT_TRUE(bytes.contains("Memo=" + memo));
    EXPECT_TRUE(bytes.contains("NpText=1/30"));
    CZlEnv back;
    ASSERT_EQ(p.ReadData(&back, path("sj.En13")), 1);
    EXPECT_STREQ(back.m_szPScale, "1/30");
}

TEST_F(EnvFileTest, OneRewriteKeepsTheRestOfTheFile) {
    // Keys written replace theirs in place, new keys join their sections, every other line stays.
    ASSERT_TRUE(writeBytes(path("k.En13"), utf16File("; head\r\n[Grid]\r\nIX=1\r\nMine=keep\r\n; note\r\n"
                                                     "[Other]\r\nA=1\r\n[Pen]\r\nColrSw=1\r\n")));
    CZlEnv env;
    CkProfileEnvValue p;
    ASSERT_EQ(p.WriteData(&env, path("k.En13")), 1);
    const QByteArray bytes = readBytes(path("k.En13"));
    // The first two bytes are the byte order mark; the remaining bytes make half as many UTF-16
    // units.
    const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
    // IX gets the value of a fresh environment, 10, on its old line, and the foreign key after it
    // stays where it was.
    EXPECT_TRUE(text.startsWith("; head\r\n[Grid]\r\nIX=10\r\nMine=keep\r\n")) << text.toStdString();
    // Sw was not in the file, so it is added behind the last line of its section, after the
    // comment and before the next section starts.
    EXPECT_TRUE(text.contains("Mine=keep\r\n; note\r\nSw=0\r\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("[Other]\r\nA=1\r\n[Pen]\r\nColrSw=0\r\n")) << text.toStdString();
    EXPECT_EQ(readIni(path("k.En13")).value("Grid/IMrk"), "5");
    // The sections already present keep their order, and those that were missing follow at the
    // end.
    EXPECT_EQ(plat::iniSectionNames(path("k.En13")),
              (QStringList{"Grid", "Other", "Pen", "Common", "Dim", "Index", "Text", "Unit", "Layer"}));

    // Several values at once: grouped by section, the last of a repeated key kept.
    ASSERT_TRUE(plat::iniWriteStrings(path("k.En13"), {{"Other", "B", "2"}, {"New", "C", "3"}, {"Layer", "Z", "1"},
                                                        {"other", "a", "5"}, {"New", "c", "4"}}));
    const IniMap m = readIni(path("k.En13"));
    // Section and key names are matched without regard to case: the entry other/a changes the
    // existing A and adds no second key. In the same way New/c replaces New/C, whose value ends as
    // 4.
    EXPECT_EQ(m.value("Other/A"), "5");
    EXPECT_EQ(m.value("Other/B"), "2");
    EXPECT_EQ(m.value("New/C"), "4");
    EXPECT_EQ(m.value("Layer/Z"), "1"); // the last section of the file, before the new one
    // The first eight sections were checked above; only the end of the list can have changed,
    // where New now follows Layer.
    EXPECT_EQ(plat::iniSectionNames(path("k.En13")).mid(8), (QStringList{"Layer", "New"}));
    EXPECT_FALSE(plat::iniWriteStrings(path("k.En13"), {{"X", "a", "1"}, {"X", "b=c", "2"}}));
    // A key containing an equals sign cannot be stored. The whole batch is refused, so the valid
    // entry before it is not written either.
    EXPECT_FALSE(readIni(path("k.En13")).contains("X/a"));
}

TEST(SettingFileHelpers, ExtensionsColoursAndCodePageCuts) {
    // The dot in the folder name must not be taken for the start of the extension. Backslashes
    // separate folders too, and a name that consists only of an extension has none.
    EXPECT_EQ(tvui::settingFileExt(u"a/b.c/plan.En13"), QString(".En13"));
    EXPECT_EQ(tvui::settingFileExt(u"a/b.c/plan"), QString());
    EXPECT_EQ(tvui::settingFileExt(u"a\\.De13"), QString());
    // Both stored forms of a packed colour, and wrap-around far beyond 32 bits.
    EXPECT_EQ(tvui::packedColourValue(u"3355508480"), 0xC800FF00u);
    // Leading blanks are skipped and reading stops at the first character that is not a digit, so
    // the final x does no harm.
    EXPECT_EQ(tvui::packedColourValue(u" -939458816x"), 0xC800FF00u);
    // 4294967297 is 2^32 + 1, and only the lowest 32 bits are kept, which leaves 1.
    EXPECT_EQ(tvui::packedColourValue(u"4294967297"), 1u);
    EXPECT_EQ(tvui::packedColourValue(u"-1"), 0xFFFFFFFFu);
    EXPECT_EQ(tvui::packedColourValue(u"abc"), 0u);
    // Cuts never split a double-byte character, whatever the odd or even limit.
    const QString text = QString("a") + QString("あ").repeated(10);
    for (int limit = 0; limit <= 22; ++limit) {
        const QByteArray cut = tvui::cp932Cut(text, limit);
        EXPECT_LE(cut.size(), limit);
        // At most one byte may be given up to avoid a split. With limit 4 the cut is 3 bytes, the
        // a and one whole character. From 21 on the text is no longer limited, hence the minimum.
        EXPECT_GE(cut.size(), std::min(limit, 21) - 1);
        // Converting to Unicode and back gives the same bytes only if the cut left no half
        // character at its end.
        EXPECT_EQ(plat::fromUnicode(plat::toUnicode(cut)), cut);
        EXPECT_FALSE(plat::toUnicode(cut).contains(QChar(0x30FB)));
    }
}

} // namespace
