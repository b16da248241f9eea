// Initial-value files: all items and the eleven families, the width rule, the text fields,
// the dialogs' steps and the loading of a drawing's defaults.

#include "db/core/base.h"
#include "db/core/def.h"
#include "db/core/env.h"
#include "db/text/font_table.h"
#include "platform/codepage.h"
#include "platform/numfmt.h"
#include "tests/support/test_env.h"
#include "tests/ui/setfiles_env_support.h"
#include "ui/settings/free_space.h"
#include "ui/settings/profile_init.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <cstring>

using namespace tvtest;

namespace {

// Sections of each family, in file order.
const QStringList kFamilySections[12] = {
    {},
    {"Hole"},
    {"Projection"},
    {"PartsCom", "PartsRuler", "PartsFrame", "PartsBound", "PartsTitle", "PartsData"},
    {"Text"},
    {"DimComm", "DimText"},
    {"DimCDiff", "DimEntryText"},
    {"Pointer"},
    {"FillSingle", "FillCross", "FillDouble", "FillTriple", "FillPillar", "FillEarth", "FillSBrk", "FillRBrk"},
    {"Dot"},
    {"OLE"},
    {"Tolerance"},
};

// Common and SymText belong to none of the numbered families, so they are added by hand here. Only
// the all-items family, index 0, covers them. The loop starts at 1 because entry 0 of the table is
// empty.
QStringList allSections() {
    QStringList out{"Common", "SymText"};
    for (int f = 1; f < 12; ++f) out += kFamilySections[f];
    return out;
}

// Values of these keys are face names, so otherValue() swaps them for another face name instead of
// adding a suffix.
const QStringList kFontKeys = {"SymText/TFont", "PartsTitle/Font", "PartsData/Font", "Text/Font",
                               "DimText/TxFont", "Pointer/Font", "Tolerance/Font"};

// Every key may be absent except these.
bool isOptional(const QString& key) {
    // The pattern is matched against the whole "Section/Key" text and anchored at both ends, so a
    // longer key that merely starts like an optional one still counts as required. Tolerance keys
    // are listed because an all-items read succeeds without them; a read of the tolerance family
    // alone is stricter, as RequiredAndOptionalKeys shows.
    static const QRegularExpression optional(
        "^(Hole/Offset|Text/(ClipRatio|RefPerLine|Mirror)|DimComm/(TmTpNr|DimrHLn|VedEzAutoRev|VedEzRevLen|"
        "ADimNrTerm|DimzLineSw|DimzValTyp|DimzMark|DimzMarkH)|DimCDiff/Er(Hi|Lo)Txt|DimEntryText/.*|"
        "Pointer/(MarkLen|MarkTyp|Clearlance|TmTp2|Clip|ClipRatio|ShapeClip)|Tolerance/.*)$");
    return optional.match(key).hasMatch();
}

// Another value of the same form for every key, so that a key not read or not written shows.
QString otherValue(const QString& key, const QString& v) {
    // Two faces are enough to give a different value: whatever the default is, the result is the
    // one it is not.
    if (kFontKeys.contains(key)) return v == "ＭＳ 明朝" ? "ＭＳ ゴシック" : "ＭＳ 明朝";
    bool isInt = false;
    const int i = v.toInt(&isInt);
    // Integers are tried before reals, since "3" would parse as both. 0 and 1 change places so
    // that a flag stays a flag; other numbers go up by one, 5 to 6.
    if (isInt) return QString::number(i == 0 ? 1 : i == 1 ? 0 : i + 1);
    bool isReal = false;
    const double d = v.toDouble(&isReal);
    if (isReal) {
        const qsizetype dot = v.indexOf('.');
        // The tests compare values as text, so the form has to match what the writer produces. A
        // value with exactly ten decimals keeps them: "0.5000000000" becomes "1.0000000000". Other
        // reals go through the general format.
        if (dot >= 0 && v.size() - dot - 1 == 10) return plat::formatW(u"%.10f", d + 0.5);
        return plat::formatG(d + 0.5);
    }
    // An empty default gets a text made from its key, "DimEntryText/RcdChar3" giving "tRcdChar3",
    // so each such field gets its own text and a mix-up between neighbours shows. A text such as
    // "1/20" becomes "1/20x".
    return v.isEmpty() ? "t" + key.section('/', 1) : v + "x";
}

IniMap mutated(const IniMap& m) {
    IniMap out;
    for (auto it = m.cbegin(); it != m.cend(); ++it) out.insert(it.key(), otherValue(it.key(), it.value()));
    return out;
}

// Keeps the entries whose part before the first slash is one of the given sections.
IniMap sectionsOf(const IniMap& m, const QStringList& sections) {
    IniMap out;
    for (auto it = m.cbegin(); it != m.cend(); ++it)
        if (sections.contains(it.key().section('/', 0, 0))) out.insert(it.key(), it.value());
    return out;
}

// Takes its expected values from the code under test: SetUp() writes a fresh record to a file,
// reads that back as the defaults and derives a second map in which each value is changed. The
// tests then pass either map, or a damaged copy, through read() and look at the record directly or
// through written().
class InitFileTest : public SetFilesTest {
protected:
    void SetUp() override {
        SetFilesTest::SetUp();
        base = std::make_unique<CZlBase>();
        // With 0 here some faces would have their height written as width (see WidthRule), and a
        // changed width would not survive the round trip.
        base->ckGetCZlEnv()->kSetEnvWinFontWd(1); // widths stored as they are
        CkProfileInitValue p(base.get());
        CZlDef def;
        // A fatal failure in SetUp() keeps the test body from running, so no test works with empty
        // maps.
        ASSERT_EQ(p.WriteData(&def, path("def.De13"), 0), 1);
        defaults = readIni(path("def.De13"));
        other = mutated(defaults);
    }
    // Writes the map to a file and reads it into the record, returning the result of ReadData().
    // With index -1 the family follows from the extension of the name, so the name decides which
    // sections are taken from the file.
    int read(CZlDef& def, const IniMap& m, const QString& name, int index = -1) {
        writeIni(path(name), entriesOf(m, allSections()));
        CkProfileInitValue p(base.get());
        return p.ReadData(&def, path(name), index);
    }
    // Writes the record and returns the file as a map. Index 0 writes all items; -1 takes the
    // family from the extension.
    IniMap written(CZlDef& def, const QString& name = "out.De13", int index = 0) {
        // An existing file influences the write, for instance by keeping its code page, so each
        // call starts without one.
        QFile::remove(path(name));
        CkProfileInitValue p(base.get());
        EXPECT_EQ(p.WriteData(&def, path(name), index), 1);
        return readIni(path(name));
    }

    std::unique_ptr<CZlBase> base;
    IniMap defaults, other;
};

TEST_F(InitFileTest, AllItemsRoundTrip) {
    // A key outside the known sections would be dropped by read() and be missing from the later
    // comparisons without a clear cause.
    ASSERT_EQ(sectionsOf(defaults, allSections()).size(), defaults.size());
    // Guards against a nearly empty map, with which the loops below would pass without testing
    // much.
    ASSERT_GT(defaults.size(), 200);
    // Every value differs in the mutated file; reading it and writing back gives it again.
    for (auto it = defaults.cbegin(); it != defaults.cend(); ++it) {
        // If a changed value equalled its default, a key that is not read would go unnoticed.
        EXPECT_NE(other.value(it.key()), it.value()) << it.key().toStdString();
    }
    CZlDef def;
    ASSERT_EQ(read(def, other, "other.De13"), 1);
    EXPECT_EQ(written(def), other);
    // The second read goes into the same record, so each field has to move back from its changed
    // value; one that is set only once would show here.
    ASSERT_EQ(read(def, defaults, "back.De13"), 1);
    EXPECT_EQ(written(def), defaults);
    // A few fields named plainly.
    ASSERT_EQ(read(def, other, "other.De13"), 1);
    // The record holds a font number, not a name, so the name is looked up in the font table of
    // the base.
    EXPECT_EQ(base->theZlFont().ckGetFontName(int(def.m_text.m_dwV)), QString(other.value("Text/Font")));
    EXPECT_STREQ(def.m_dim.m_szValue, qPrintable(other.value("DimComm/ScaleS")));
    // Numbered keys count from 1 and the arrays from 0, so RcdChar3 is element 2.
    EXPECT_EQ(QString::fromUtf16(def.m_entTx.m_szTx[2]), QString("tRcdChar3"));
    EXPECT_EQ(def.m_fillCrs.m_set[1].m_dPitch2, other.value("FillCross/Space22").toDouble());
}

TEST_F(InitFileTest, FamiliesByExtension) {
    // The column is the family index used in kFamilySections. The mixed upper and lower case shows
    // that extensions are matched without regard to case, and the two rows cover both accepted
    // endings, 13 and 4.
    const QString names[2][12] = {
        {"std.de13", "std.HO13", "std.il13", "std.pl13", "std.Te13", "std.di13", "std.DT13", "std.pt13", "std.fl13",
         "std.pn13", "std.ol13", "std.TR13"},
        {"std.De4", "std.ho4", "std.Il4", "std.Pl4", "std.te4", "std.Di4", "std.dt4", "std.PT4", "std.fL4", "std.pn4",
         "std.OL4", "std.tr4"}};
    for (int f = 0; f < 12; ++f) {
        const QStringList secs = f == 0 ? allSections() : kFamilySections[f];
        for (const QString& name : {names[0][f], names[1][f]}) {
            SCOPED_TRACE(name.toStdString());
            // The whole mutated file under a family's name: only that family is read.
            CZlDef def;
            ASSERT_EQ(read(def, other, name), 1);
            // The record started fresh, so sections outside the family must still hold their
            // defaults, although the file had changed values for them.
            IniMap expected = defaults;
            for (auto it = other.cbegin(); it != other.cend(); ++it)
                if (secs.contains(it.key().section('/', 0, 0))) expected[it.key()] = it.value();
            EXPECT_EQ(written(def), expected);
            // A family writes its own sections only.
            CZlDef fresh;
            // Only the base name is replaced: "std.HO13" becomes "own.HO13", and -1 lets that
            // extension choose the family.
            const IniMap own = written(fresh, "own" + name.mid(3), -1);
            EXPECT_EQ(own, sectionsOf(defaults, secs));
            // A family index that does not match the extension is refused.
            CkProfileInitValue p(base.get());
            // The next index is always a wrong one; for family 11 it wraps to 0, so a tolerance
            // file is also refused as an all-items file.
            EXPECT_EQ(p.ReadData(&def, path(name), (f + 1) % 12), 0);
        }
    }
    CZlDef def;
    CkProfileInitValue p(base.get());
    EXPECT_EQ(p.ReadData(&def, path("std.De13"), 0), 1);
    // An unknown ending, no extension, no base name and a foreign extension are all refused.
    // Status -2 stands for such a name, and index 12 is one past the last family.
    for (const char* bad : {"std.De5", "std", ".De13", "std.txt"}) {
        EXPECT_EQ(p.ReadData(&def, path(bad), -1), 0) << bad;
        EXPECT_EQ(p.WriteData(&def, path(bad), -1), 0) << bad;
        EXPECT_EQ(p.m_nStatus, -2);
        EXPECT_EQ(p.WriteData(&def, path(bad), 12), 0) << bad;
    }
}

TEST_F(InitFileTest, RequiredAndOptionalKeys) {
    CZlDef def;
    ASSERT_EQ(read(def, other, "start.De13"), 1);
    // The record holds the changed values while the cut files hold defaults, so a failed read that
    // had already stored something would alter it.
    const IniMap before = written(def);
    for (auto it = defaults.cbegin(); it != defaults.cend(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        IniMap m = defaults;
        m.remove(it.key());
        EXPECT_EQ(read(def, m, "cut.De13"), isOptional(it.key()) ? 1 : 0);
        // Where the default is itself empty, the insert would just restore the full default map,
        // which reads successfully.
        if (!isOptional(it.key()) && !it.value().isEmpty()) {
            m.insert(it.key(), ""); // an empty value is absent too
            EXPECT_EQ(read(def, m, "cut.De13"), 0);
        }
        if (isOptional(it.key())) {
            // A successful read has replaced the changed values with defaults, so they are loaded
            // again before the next key.
            ASSERT_EQ(read(def, other, "start.De13"), 1);
        }
    }
    // The record is not reloaded after a failed read, so this one comparison proves that none of
    // the failures left a partial change behind.
    EXPECT_EQ(written(def), before);

    // The tolerance section may be missing from the all-items file only; the values stay.
    IniMap noTol = defaults;
    for (const QString& k : noTol.keys())
        if (k.startsWith("Tolerance/")) noTol.remove(k);
    ASSERT_EQ(read(def, noTol, "notol.De13"), 1);
    EXPECT_EQ(sectionsOf(written(def), {"Tolerance"}), sectionsOf(other, {"Tolerance"}));
    EXPECT_EQ(read(def, noTol, "notol.Tr13"), 0);
    // A tolerance section with a key missing is dropped whole from an all-items read.
    IniMap partTol = other;
    // The file has changed values for the other tolerance keys and the record has defaults.
    // Finding defaults afterwards shows that the section is taken whole or not at all.
    partTol.remove("Tolerance/PenK");
    ASSERT_EQ(read(def, defaults, "d.De13"), 1);
    ASSERT_EQ(read(def, partTol, "parttol.De13"), 1);
    EXPECT_EQ(sectionsOf(written(def), {"Tolerance"}), sectionsOf(defaults, {"Tolerance"}));
    // "Clearlance" of the tolerance section keeps its value when absent.
    IniMap noClear = other;
    noClear.remove("Tolerance/Clearlance");
    ASSERT_EQ(read(def, noClear, "noclear.Tr13"), 1);
    EXPECT_EQ(written(def).value("Tolerance/Clearlance"), defaults.value("Tolerance/Clearlance"));

    // A missing file and a null record: 0.
    CkProfileInitValue p(base.get());
    // Reading must not create the file it fails to find.
    EXPECT_EQ(p.ReadData(&def, path("none.De13"), 0), 0);
    EXPECT_FALSE(QFileInfo::exists(path("none.De13")));
    EXPECT_EQ(p.ReadData(nullptr, path("d.De13"), 0), 0);
    CkProfileInitValue q(nullptr);
    EXPECT_EQ(q.ReadData(&def, path("d.De13"), 0), 0);
}

// With the environment value 0, a face such as "Noto Sans" gets its height as width, while
// "dudavuda", in either case and with or without its extension, keeps its own width. With 1 the
// stored width counts for the faces tried here.
TEST_F(InitFileTest, WidthRule) {
    const struct {
        const char* face;
        int winFontW;
        bool widthIsHeight;
    } rows[] = {{"ＭＳ ゴシック", 0, true},  {"ＭＳ ゴシック", 1, false}, {"dudavuda", 0, false},
                {"DUDAVUDA.TSF", 0, false}, {"Noto Sans", 0, true}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.face);
        base->ckGetCZlEnv()->kSetEnvWinFontWd(r.winFontW);
        CZlDef def;
        const DWORD font = DWORD(base->theZlFont().cxGetFontID(r.face, 1, 1));
        // The same font goes into five places, since the width key of each follows the rule
        // separately.
        def.m_text.m_dwV = def.m_dimTx.m_dwV = def.m_pointer.m_dwV = font;
        def.m_plist.m_font[0].m_dwV = def.m_plist.m_font[1].m_dwV = font;
        // Element 0 is the height and 1 the width. They differ, so the written "4" or "3" tells
        // which one was used.
        def.m_text.m_dVal[0] = 4.0;
        def.m_text.m_dVal[1] = 3.0;
        def.m_dimTx.m_dVal[0] = 6.0;
        def.m_dimTx.m_dVal[1] = 2.5;
        const IniMap m = written(def, "w.De13");
        EXPECT_EQ(m.value("Text/Width"), r.widthIsHeight ? "4" : "3");
        EXPECT_EQ(m.value("DimText/TxWidth"), r.widthIsHeight ? "6" : "2.5");
        // Reading: an absent or odd width key is not looked at under the rule.
        IniMap in = m;
        in["Text/Width"] = "9";
        in["DimText/TxWidth"] = "";
        in["Pointer/Width"] = "7";
        in.remove("PartsTitle/Width");
        in.remove("PartsData/Width");
        CZlDef back;
        // Under the rule the wrong, empty and missing width keys do no harm. Without it they are
        // required keys, and the read gives 0.
        ASSERT_EQ(read(back, in, "r.De13", 0), r.widthIsHeight ? 1 : 0);
        if (r.widthIsHeight) {
            EXPECT_EQ(back.m_text.m_dVal[1], 4.0);
            EXPECT_EQ(back.m_dimTx.m_dVal[1], 6.0);
            EXPECT_EQ(back.m_pointer.m_dVal[1], back.m_pointer.m_dVal[0]);
            EXPECT_EQ(back.m_plist.m_font[1].m_dVal[1], back.m_plist.m_font[1].m_dVal[0]);
        } else {
            in = m;
            in["Text/Width"] = "9";
            // With all width keys present again, even an unusual width of 9 is taken as it stands.
            ASSERT_EQ(read(back, in, "r.De13", 0), 1);
            EXPECT_EQ(back.m_text.m_dVal[1], 9.0);
        }
    }
}

TEST_F(InitFileTest, DefaultsOfOptionalKeys) {
    IniMap m = other;
    for (const char* k : {"Pointer/MarkLen", "DimComm/DimzMarkH", "Text/ClipRatio", "Pointer/ClipRatio",
                          "DimComm/DimrHLn", "DimComm/VedEzRevLen", "Pointer/TmTp2"})
        m.remove(k);
    CZlDef def;
    // The fields are preset to values that differ from the expected fallbacks, so a field that the
    // read leaves alone cannot pass by chance.
    def.m_pointerEx.m_dV = 99.0;
    def.m_dimEx.m_dV = 99.0;
    def.m_textEx.m_dV = 99.0;
    def.m_pntrEx2.m_dV = 99.0;
    def.m_dimEx.m_byRHLine = 0;
    def.m_dimEx.m_byRest[50] = 7; // the extension area is cleared
    def.m_pntrEx2.m_byLead[1] = 0;
    ASSERT_EQ(read(def, m, "opt.De13"), 1);
    // This fallback is not a constant: without MarkLen the MarkSize of the same file is used.
    EXPECT_EQ(def.m_pointerEx.m_dV, other.value("Pointer/MarkSize").toDouble());
    EXPECT_EQ(def.m_dimEx.m_dV, 15.0);
    EXPECT_EQ(def.m_textEx.m_dV, 1.0);
    EXPECT_EQ(def.m_pntrEx2.m_dV, 1.0);
    EXPECT_EQ(def.m_dimEx.m_byRHLine, 1);
    EXPECT_EQ(def.m_dimEx.m_byRest[50], 0);
    EXPECT_EQ(def.m_pntrEx2.m_byLead[1], 1);
    EXPECT_EQ(written(def).value("DimComm/VedEzRevLen"), "0");
}

TEST_F(InitFileTest, TextFieldsAreCut) {
    // Entry texts: 64 characters, never half a surrogate pair; difference texts 255; sub-signs 254.
    const QString pair = QString::fromUtf16(u"\U0001F600");
    IniMap m = other;
    m["DimEntryText/RcdChar3"] = QString("e").repeated(80);
    // The limit counts UTF-16 units. After 63 letters the pair would take units 64 and 65, so it
    // is dropped whole and 63 units remain.
    m["DimEntryText/RcdChar4"] = QString("e").repeated(63) + pair + "zz";
    // Exactly at the limit nothing is cut, although these characters take more than one byte each
    // in code page 932.
    m["DimEntryText/RcdChar20"] = QString("漢").repeated(64);
    m["DimCDiff/ErHiTxt"] = QString("h").repeated(300);
    m["DimEntryText/SubSign_After20"] = QString("s").repeated(400);
    CZlDef def;
    ASSERT_EQ(read(def, m, "cut.Dt13"), 1);
    EXPECT_EQ(QString::fromUtf16(def.m_entTx.m_szTx[2]), QString("e").repeated(64));
    EXPECT_EQ(QString::fromUtf16(def.m_entTx.m_szTx[3]), QString("e").repeated(63));
    EXPECT_EQ(QString::fromUtf16(def.m_entTx.m_szTx[19]), QString("漢").repeated(64));
    EXPECT_EQ(QString::fromUtf16(def.m_cdiff.m_szTx[0]), QString("h").repeated(255));
    EXPECT_EQ(QString::fromUtf16(def.m_dimValTx.m_szTx[2][19]), QString("s").repeated(254));
}

TEST_F(InitFileTest, LongScaleTextIsCutWholeCharacters) {
    // The limit is 254 bytes in code page 932. "あ" takes two, so 127 of them fill it; after a
    // leading "a" only 126 fit, 1 + 252 = 253. The half-width "ｱ" takes one byte, so 2 + 252 = 254
    // fits uncut.
    const struct {
        QString text;
        int bytes;
    } rows[] = {{QString("あ").repeated(200), 254},
                {"a" + QString("あ").repeated(200), 253},
                {QString("x").repeated(300), 254},
                {QString("1/") + QString("ｱ").repeated(252), 254},
                {"1/20", 4}};
    for (const auto& r : rows) {
        CZlDef def;
        def.m_dim.m_byV6 = 0x5A; // the field after the text
        IniMap m = other;
        m["DimComm/ScaleS"] = r.text;
        ASSERT_EQ(read(def, m, "s.Di13"), 1);
        // The bounded length keeps the check inside the array even if the terminator were missing.
        ASSERT_EQ(int(strnlen(def.m_dim.m_szValue, sizeof def.m_dim.m_szValue)), r.bytes);
        EXPECT_EQ(def.m_dim.m_byV6, other.value("DimComm/LtmTp").toInt());
        // Half a character at the end would not decode to a beginning of the original text, so the
        // prefix check catches a bad cut.
        const QString back = plat::toUnicode(QByteArrayView(def.m_dim.m_szValue, r.bytes));
        EXPECT_TRUE(r.text.startsWith(back));
        // What was kept is written back as it is.
        EXPECT_EQ(written(def, "s2.Di13", 5).value("DimComm/ScaleS"), back);
    }
    // An empty scale text is absent.
    IniMap m = other;
    m["DimComm/ScaleS"] = "";
    CZlDef def;
    EXPECT_EQ(read(def, m, "s.Di13"), 0);
}

TEST_F(InitFileTest, DialogStepsAndMessages) {
    MessageBoxRecorder boxes;
    CqnInitValue dlg(base.get());
    CZlDef def;
    // The setting-file dialog is not built yet: it answers cancel.
    writeIni(path("cur.De13"), entriesOf(other, allSections()));
    Zilui_SetDefFileCurr(path("cur.De13"));
    // A cancelled read gives -1. WriteData() and WriteFile() give 1 both here and after success or
    // failure below, so the tests look at the file and the messages instead.
    EXPECT_EQ(dlg.ReadData(0, &def, 1), -1);
    EXPECT_EQ(dlg.WriteData(&def, 4, path("x.Te13")), 1);
    EXPECT_FALSE(QFileInfo::exists(path("x.Te13")));
    EXPECT_TRUE(boxes.requests().empty());

    // Reading a chosen file.
    EXPECT_EQ(dlg.ReadFile(3, &def, path("cur.De13")), -1); // not a parts-list file
    ASSERT_EQ(boxes.requests().size(), 1u);
    EXPECT_EQ(boxes.requests()[0].messageId, 2137u);
    writeIni(path("p.Pl13"), entriesOf(other, allSections()));
    // On success the family index is returned, and the path is remembered both in the dialog
    // object and as the current setting file.
    EXPECT_EQ(dlg.ReadFile(3, &def, path("p.Pl13")), 3);
    EXPECT_EQ(dlg.m_strFile, path("p.Pl13"));
    EXPECT_EQ(Zilui_GetDefFileCurr(), path("p.Pl13"));
    EXPECT_EQ(def.m_plist.m_byV3, other.value("PartsCom/DispFlg").toInt());

    // Writing: a nearly full disk shows 2105 with the path, a bad name 2138.
    auto previous = tvui::setFreeSpaceQuery([](const QString&) -> std::optional<uint64_t> { return 3041; });
    CkProfileInitValue p(base.get());
    EXPECT_EQ(p.WriteData(&def, path("full.De13"), 0), 0);
    // The writer itself reports the lack of space as status -3; WriteFile() turns that into
    // message 2105.
    EXPECT_EQ(p.m_nStatus, -3);
    EXPECT_EQ(dlg.WriteFile(&def, 0, path("full.De13")), 1);
    EXPECT_FALSE(QFileInfo::exists(path("full.De13")));
    ASSERT_EQ(boxes.requests().size(), 2u);
    EXPECT_EQ(boxes.requests()[1].messageId, 2105u);
    EXPECT_TRUE(boxes.requests()[1].text.startsWith(path("full.De13") + "\n"));
    tvui::setFreeSpaceQuery([](const QString&) -> std::optional<uint64_t> { return 3042; });
    EXPECT_EQ(dlg.WriteFile(&def, 0, path("full.De13")), 1);
    EXPECT_TRUE(QFileInfo::exists(path("full.De13")));
    EXPECT_EQ(Zilui_GetDefFileCurr(), path("full.De13"));
    // The query is shared state and would affect later tests if it stayed replaced.
    tvui::setFreeSpaceQuery(std::move(previous));
    EXPECT_EQ(dlg.WriteFile(&def, 0, path("bad.Te13")), 1);
    ASSERT_EQ(boxes.requests().size(), 3u);
    EXPECT_EQ(boxes.requests()[2].messageId, 2138u);
}

TEST_F(InitFileTest, LoadingADrawingsDefaults) {
    // The fill defaults and their flag are static and outlive a single test, so they are reset
    // before, between and after the loads. Without the reset in between, the flag from the failed
    // load would hide whether the second one sets it.
    CZlDef::s_ckResetStatics();
    writeIni(path("load.De13"), entriesOf(other, allSections()));
    const CZlDef before = *base->thisDef();
    EXPECT_EQ(ckLoadInitInfo(base.get(), path("missing.De13")), 0);
    // A failed load still sets the fill flag but must leave the dimension record of the drawing as
    // it was.
    EXPECT_EQ(std::memcmp(&before.m_dim, &base->thisDef()->m_dim, sizeof before.m_dim), 0);
    EXPECT_EQ(CZlDef::sm_bInitDefFill, 1); // filled whatever the read gave
    CZlDef::s_ckResetStatics();
    EXPECT_EQ(ckLoadInitInfo(base.get(), path("load.De13")), 1);
    EXPECT_EQ(CZlDef::sm_bInitDefFill, 1);
    // Fill values go to the static records of CZlDef, while other items, such as the OLE place, go
    // to the record of the base.
    EXPECT_EQ(CZlDef::sm_zlFillsBrk.m_dVal[1], other.value("FillSBrk/Height").toDouble());
    EXPECT_EQ(base->thisDef()->m_byOleInf, other.value("OLE/Place").toInt());
    EXPECT_EQ(ckLoadInitInfo(nullptr, path("load.De13")), 0);
    CZlDef::s_ckResetStatics();
}

TEST_F(InitFileTest, CodePage932FileStaysSo) {
    IniMap m = other;
    m["DimComm/ScaleS"] = "１／２０";
    // The file is written as code page 932 bytes, without the mark of a UTF-16 file.
    ASSERT_TRUE(writeBytes(path("sj.De13"), plat::fromUnicode(iniText(entriesOf(m, allSections())))));
    CZlDef def;
    CkProfileInitValue p(base.get());
    ASSERT_EQ(p.ReadData(&def, path("sj.De13"), -1), 1);
    EXPECT_EQ(QByteArray(def.m_dim.m_szValue), plat::fromUnicode(u"１／２０"));
    // Writes over the same file on purpose: its existing encoding is what the write has to keep.
    // written() would delete the file first and lose that.
    ASSERT_EQ(p.WriteData(&def, path("sj.De13"), 0), 1);
    const QByteArray bytes = readBytes(path("sj.De13"));
    EXPECT_FALSE(bytes.startsWith("\xFF\xFE"));
    EXPECT_TRUE(bytes.contains("ScaleS=" + plat::fromUnicode(u"１／２０")));
    // The whole map is compared, so the Japanese font names must also come through the code page
    // unharmed.
    EXPECT_EQ(readIni(path("sj.De13")), m);
}

} // namespace
