// The converter object's reading driver: the font-name and terminal-mark tables, the
// annotation defaults, the file stage with its error box and the entry of the group.
#include "db/dxf/read/cnv_dxf.h"

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/dxf/records/dxf_records.h"
#include "platform/registry.h"
#include "res/zil_res.h"
#include "tests/db/dxf_read_support.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

using dxfread::DxfBuilder;

// Exercises the converter object's preparation and file stage, from its lookup tables to the entry
// call of the entity group. The two tables come from list files in the style folder when those
// exist and from built-in data otherwise, so a test writes its files first and then lets a new
// CCnvDXF read them. This helper makes such a file: the byte order mark FF FE followed by the
// text's 16-bit units in the machine's order, which fits the mark on little-endian machines. The
// later tests look at the option file left in the style folder, the message boxes and the shared
// interrupt flag.
QByteArray utf16List(const QString& text) {
    QByteArray b("\xFF\xFE", 2);
    b.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    return b;
}

class ReadDriver : public dxfread::EngineFixture {
protected:
    // The engine fixture is set up first and the style folder registered after it; the list files
    // are looked up there and the engine's option file appears there.
    void SetUp() override {
        EngineFixture::SetUp();
        registerStyleFolder();
    }
    // Replaces a file of the same name, which lets a loop try several contents in turn.
    void styleFile(const char* name, const QByteArray& bytes) {
        dxftest::writeFile(style() + QLatin1Char('/') + QLatin1String(name), bytes);
    }
    // The least the file stage needs here: a version and a single LINE, without tables or blocks.
    QByteArray goodDxf() {
        DxfBuilder d;
        d({"0", "SECTION", "2", "HEADER", "9", "$ACADVER", "1", "AC1015", "0", "ENDSEC", "0", "SECTION", "2",
           "ENTITIES", "0", "LINE", "8", "0", "10", "0", "20", "0", "11", "1", "21", "1", "0", "ENDSEC", "0",
           "EOF"});
        return d.bytes();
    }
};

TEST_F(ReadDriver, BuiltInFontTableWhenNoListFile) {
    CCnvDXF cnv;
    ASSERT_EQ(cnv._coCDxfReadFontCnvData(), 1);
    const QString gothic = QString::fromUtf16(u"ＭＳ ゴシック");
    // Several font file spellings lead to one face, but a face leads back to a single file name.
    EXPECT_EQ(cnv.m_mapFontIn.at(QStringLiteral("MSGOTHIC.TTF")), gothic);
    EXPECT_EQ(cnv.m_mapFontIn.at(QStringLiteral("MS Gothic.ttf")), gothic);
    EXPECT_EQ(cnv.m_mapFontOut.at(gothic), QStringLiteral("MS Gothic.ttf"));
    EXPECT_EQ(cnv.m_mapFontOut2.at(gothic), 0x8031);
    EXPECT_EQ(cnv.m_mapFontOut2.at(QString::fromUtf16(u"ＭＳ Ｐ明朝")), 0x8012);
    // Four faces with two spellings each make the 8 entries; the second half of this test confirms
    // the 4 on the way out.
    EXPECT_EQ(cnv.m_mapFontIn.size(), 8u);
    // A folder of that name counts as no file.
    ASSERT_TRUE(QDir(style()).mkdir(QStringLiteral("FontName.Lst")));
    CCnvDXF again;
    EXPECT_EQ(again._coCDxfReadFontCnvData(), 1);
    EXPECT_EQ(again.m_mapFontOut.size(), 4u);
}

TEST_F(ReadDriver, FontListFileFirstLineWins) {
    // The text mixes CR LF and LF line ends, has a line without a comma that must be skipped,
    // repeats a face under another file and repeats a file with another face.
    styleFile("FontName.Lst", utf16List(QString::fromUtf16(
                                  u"MS Mincho.TTF,ＭＳ 明朝,32785\r\nno comma line\nOther.ttf,ＭＳ 明朝,7\n"
                                  u"MS Mincho.TTF,Later,1\nSingle,99\n")));
    CCnvDXF cnv;
    ASSERT_EQ(cnv._coCDxfReadFontCnvData(), 1);
    const QString mincho = QString::fromUtf16(u"ＭＳ 明朝");
    // The .TTF ending is dropped and two keys are stored: the name as written and a form in
    // capitals without spaces. The later line for the same file did not replace the face with
    // "Later".
    EXPECT_EQ(cnv.m_mapFontIn.at(QStringLiteral("MS Mincho")), mincho);
    EXPECT_EQ(cnv.m_mapFontIn.at(QStringLiteral("MSMINCHO")), mincho);
    EXPECT_EQ(cnv.m_mapFontIn.at(QStringLiteral("OTHER")), mincho);
    // Other.ttf names the same face, but the first line holds for both the file name and the
    // number, so 32785 stays and 7 is ignored.
    EXPECT_EQ(cnv.m_mapFontOut.at(mincho), QStringLiteral("MS Mincho"));
    EXPECT_EQ(cnv.m_mapFontOut2.at(mincho), 32785);
    // The repeated file keeps its first face on the way in, yet "Later" is a new face and so gets
    // its own entry on the way out.
    EXPECT_EQ(cnv.m_mapFontOut.at(QStringLiteral("Later")), QStringLiteral("MS Mincho"));
    // One comma: empty face, number read from the start of the line.
    EXPECT_EQ(cnv.m_mapFontIn.at(QStringLiteral("Single")), QString());
    // "Single,99" does not start with a digit, so reading the number from the start of the line
    // gives 0 and not 99.
    EXPECT_EQ(cnv.m_mapFontOut2.at(QString()), 0);
    EXPECT_FALSE(cnv.m_mapFontIn.count(QStringLiteral("MS Mincho.TTF")));
}

TEST_F(ReadDriver, UnreadableFontListFailsAndLeavesTheMaps) {
    // The last case is 2 + 40000 * 2 = 80002 bytes, above the limit of 65536.
    const QByteArray bad[] = {
        QByteArray("MSMINCHO.TTF,\x82\x6c\x82\x72 \x96\xbe\x92\xa9,32785\r\n"), // Shift-JIS text
        QByteArray("\xFF\xFE", 2),                                            // only the mark
        utf16List(QString(40000, QLatin1Char('a'))),                          // larger than 64 KiB
    };
    for (const QByteArray& b : bad) {
        styleFile("FontName.Lst", b);
        CCnvDXF cnv;
        // A list file that is present but unusable is a failure; the built-in table steps in just
        // when there is no file.
        EXPECT_EQ(cnv._coCDxfReadFontCnvData(), 0);
        EXPECT_TRUE(cnv.m_mapFontIn.empty());
        EXPECT_TRUE(cnv.m_mapFontOut2.empty());
    }
}

TEST_F(ReadDriver, TerminalMarkTable) {
    {
        // Without a list file the 19 built-in marks are used; a few positions are sampled to fix
        // names, kinds and order.
        CCnvDXF cnv;
        ASSERT_EQ(cnv._coCDxfReadTMCnvData(), 1);
        ASSERT_EQ(cnv.m_aTermMark.size(), 19u);
        EXPECT_EQ(cnv.m_aTermMark[0]->m_strName, QStringLiteral("_OPEN"));
        EXPECT_EQ(cnv.m_aTermMark[0]->m_nKind, 1);
        EXPECT_EQ(cnv.m_aTermMark[5]->m_strName, QStringLiteral("_DOT"));
        EXPECT_EQ(cnv.m_aTermMark[5]->m_nKind, 4);
        EXPECT_EQ(cnv.m_aTermMark[15]->m_strName, QStringLiteral("_NONE"));
        EXPECT_EQ(cnv.m_aTermMark[15]->m_nKind, 0);
        EXPECT_EQ(cnv.m_aTermMark[18]->m_strName, QStringLiteral("_ARCHTICK"));
        EXPECT_EQ(cnv.m_aTermMark[18]->m_nKind, 2);
    }
    {
        // The line a name stands on decides its kind, from 0 for the first line to 4 for the
        // fifth. Names are split at single spaces, so the double space between H1 and H2 yields an
        // empty name, which is kept: 1 + 2 + 1 + 3 + 1 = 8 entries.
        styleFile("TANMATU.TXT", utf16List(QStringLiteral("N\r\nA1 A2\r\nT\r\nH1  H2\r\nF\r\n")));
        CCnvDXF cnv;
        ASSERT_EQ(cnv._coCDxfReadTMCnvData(), 1);
        const struct {
            const char* name;
            int kind;
        } expected[] = {{"N", 0}, {"A1", 1}, {"A2", 1}, {"T", 2}, {"H1", 3}, {"", 3}, {"H2", 3}, {"F", 4}};
        ASSERT_EQ(cnv.m_aTermMark.size(), std::size(expected));
        for (size_t i = 0; i < std::size(expected); ++i) {
            EXPECT_EQ(cnv.m_aTermMark[i]->m_strName, QLatin1String(expected[i].name));
            EXPECT_EQ(cnv.m_aTermMark[i]->m_nKind, expected[i].kind);
        }
    }
    // The file must have exactly five lines, none of them empty. These have six lines, an empty
    // third line and four lines, and each must leave the table empty.
    for (const char16_t* text : {u"a\nb\nc\nd\ne\nf\n", u"a\nb\n\nd\ne\n", u"a\nb\nc\nd\n"}) {
        styleFile("TANMATU.TXT", utf16List(QString::fromUtf16(text)));
        CCnvDXF cnv;
        EXPECT_EQ(cnv._coCDxfReadTMCnvData(), 0);
        EXPECT_TRUE(cnv.m_aTermMark.empty());
    }
}

// The shipped list files hold the built-in tables.
TEST_F(ReadDriver, ShippedListFilesMatchTheBuiltInTables) {
    const QString data = tvtest::builtDataDir();
    if (data.isEmpty() || !QFile::exists(data + QStringLiteral("/style/TANMATU.TXT")))
        GTEST_SKIP() << "no built data folder";
    // The built-in tables must be read before the shipped files are copied into the style folder,
    // because from then on the loader prefers the files.
    CCnvDXF builtIn;
    ASSERT_EQ(builtIn._coCDxfReadFontCnvData(), 1);
    ASSERT_EQ(builtIn._coCDxfReadTMCnvData(), 1);
    for (const char* name : {"FontName.Lst", "TANMATU.TXT"})
        styleFile(name, dxftest::readFile(data + QStringLiteral("/style/") + QLatin1String(name)));
    CCnvDXF shipped;
    ASSERT_EQ(shipped._coCDxfReadFontCnvData(), 1);
    ASSERT_EQ(shipped._coCDxfReadTMCnvData(), 1);
    EXPECT_EQ(shipped.m_mapFontOut2, builtIn.m_mapFontOut2);
    // Names from a list file lose their ending while built-in ones keep it, as in "MS Gothic.ttf",
    // so the shipped name is compared as a beginning. at() throws if a face is missing from the
    // shipped list.
    for (const auto& [face, dxf] : builtIn.m_mapFontOut) EXPECT_TRUE(dxf.startsWith(shipped.m_mapFontOut.at(face)));
    for (const char* key : {"MSMINCHO", "MSPGOTHIC"}) EXPECT_TRUE(shipped.m_mapFontIn.count(QLatin1String(key)));
    // Keyed by name, the comparison covers names and kinds but not the order of the entries.
    std::map<QString, int> a, b;
    for (const auto& m : builtIn.m_aTermMark) a[m->m_strName] = m->m_nKind;
    for (const auto& m : shipped.m_aTermMark) b[m->m_strName] = m->m_nKind;
    EXPECT_EQ(a, b);
}

TEST_F(ReadDriver, AnnotationDefaultsSetThePaperScale) {
    // The parameter scale of 50 is used when the switch is 1 and the source is 2. With either one
    // different the scale becomes 1, and with initScale 0 the environment's earlier 5 remains.
    const struct {
        int sw, src, initScale;
        double expected;
        const char* text;
    } rows[] = {{1, 2, 1, 50.0, "A-50"}, {1, 1, 1, 1.0, "1/1"}, {0, 2, 1, 1.0, "1/1"}, {1, 2, 0, 5.0, "1/5"}};
    for (const auto& r : rows) {
        CZlBase base;
        // Must precede the converter, whose constructor takes its paper scale from the
        // environment.
        base.m_env.ckSetPScale(2, 5.0, "1/5");
        CCnvDXF cnv(base.thisEntGrpRoot());
        EXPECT_DOUBLE_EQ(cnv.m_dPaperScale, 5.0);
        cnv.m_prms.m_in.m_nInAnotPropSw = r.sw;
        cnv.m_prms.m_in.m_nInPaperScaleSrc = r.src;
        cnv.m_prms.m_in.m_dInPaperScale = 50.0;
        cnv.m_prms.m_in.m_strInPaperScale = QStringLiteral("A-50");
        cnv.m_prms.m_in.m_nInArrowSizeSrc = 2;
        cnv.m_prms.m_in.m_dInArrowSize = 3.5;
        cnv.m_bInitScale = r.initScale;
        cnv.m_bInitAnnoDefaults = 1;
        cnv._coInitDxfAnotPropValue();
        double value = 0;
        char text[16] = {};
        base.m_env.ckGetPScale(&value, text);
        EXPECT_DOUBLE_EQ(value, r.expected);
        EXPECT_STREQ(text, r.text);
        // The converter's copy and the environment must agree afterwards, or sizes worked out from
        // the two would differ.
        EXPECT_DOUBLE_EQ(cnv.m_dPaperScale, r.expected);
        // The arrow size depends on the switch alone: the last row leaves the scale untouched and
        // still gets 3.5.
        EXPECT_DOUBLE_EQ(cnv.m_dDefArrowSize, r.sw == 1 ? 3.5 : 2.0);
        EXPECT_EQ(int(cnv.m_nDefDecPlaces), 3);
    }
}

TEST_F(ReadDriver, FileStagePassesSpaceAndPolylineChoice) {
    const QString src = write(QStringLiteral("good.dxf"), goodDxf());
    CCnvDXF cnv;
    cnv.m_prms.m_in.m_nInDataSpace = 1;
    cnv.m_prms.m_in.m_nInLwPolylineWidth = 1;
    ASSERT_EQ(cnv._coCDxfReadFile(src), 1);
    // The choices reach the engine through this option file, so its entries are checked and not
    // the converter's fields.
    const auto entries = dxftest::optionEntries(dxftest::readFile(style() + QStringLiteral("/dxfcv.chg")));
    bool polyline = false, space = false;
    for (const auto& [k, v] : entries) {
        if (k == "POLYLINE_CNV") polyline = v.trimmed() == "102";
        if (k == "SPACE_CNV") space = true;
    }
    EXPECT_TRUE(polyline);
    EXPECT_TRUE(space);
    EXPECT_TRUE(m_boxes.requests().empty());
    // The flag is static, so a value left behind would carry over into the next reading.
    EXPECT_EQ(_CKMVar::sm_bDxfInterrupt, 0);
}

TEST_F(ReadDriver, EngineFailureShowsOneBoxAndClearsTheFlag) {
    const QString src = write(QStringLiteral("bad.dxf"), QByteArray("not a drawing\n"));
    CCnvDXF cnv;
    EXPECT_EQ(cnv._coCDxfReadFile(src), 0);
    ASSERT_EQ(m_boxes.requests().size(), 1u);
    // Just the start of the message is compared, since more text may follow it.
    EXPECT_TRUE(m_boxes.requests()[0].text.startsWith(QStringLiteral("読み込みエラー")));
    EXPECT_EQ(_CKMVar::sm_bDxfInterrupt, 0);
}

TEST_F(ReadDriver, BadParameterFileStopsBeforeTheEngine) {
    const QString src = write(QStringLiteral("good.dxf"), goodDxf());
    CZlBase base;
    CZlEntGrp* grp = base.thisEntGrpRoot();
    ASSERT_NE(grp, nullptr);
    const int before = grp->ckGetEntCn();
    // The test does not create params.txt, so loading the parameters fails.
    EXPECT_EQ(grp->ckReadDXF(src, m_home.path() + QStringLiteral("/params.txt"), 1, 1, 0), 0);
    // The file stage writes this option file, so its absence shows that the engine was not
    // reached. Unlike an engine failure, this one shows no box.
    EXPECT_FALSE(QFile::exists(style() + QStringLiteral("/dxfcv.chg")));
    EXPECT_TRUE(m_boxes.requests().empty());
    EXPECT_EQ(grp->ckGetEntCn(), before);
}

} // namespace
