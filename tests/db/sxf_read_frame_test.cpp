// The frame of reading an SXF file: the error box, the pre-scan of composite figures and its
// folder, the order of the tables and the refusal of features not converted.

#include "sxf_test_fixture.h"

#include "db/core/env.h"
#include "db/core/pic_info.h"
#include "db/sxf/sxf_read.h"
#include "db/sxf/sxf_tables.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace sxftest;

namespace {

// Tail shared by the boxes for refused features; the tests put the input prefix and the feature's
// name in front of it.
const QString kNotConverted = QStringLiteral("変換未対応フィーチャです。");

// The && chain stops at the first write that returns a negative code, so a failed table fails the
// whole file instead of leaving later codes shifted. Features that use literal codes depend on
// these tables being written first.
bool writeTables() {
    return writeLayer("layer") >= 0 && writePreColour("red") >= 0 && writePreLType("continuous") >= 0 &&
           writeWidth(0.25) >= 0;
}

// Layer, colour, line type and width are the literal codes 1, 2, 1 and 3, so the file must already
// hold matching tables. Only the end's x varies; the line runs from the origin to (x, 5).
bool writeLine(double x) {
    sxf::LineRec line{1, 2, 1, 3, 0.0, 0.0, x, 5.0};
    return SXF_WriteNextFeature(QStringLiteral("LINE"), &line) >= 0;
}

// Writes the figure's name and flag first and runs the callback only if that succeeded, so the
// features follow the heading they belong to. The record starts zeroed and the copy stops one byte
// short, which keeps a long name terminated.
bool writeFigure(const char* name, int flag, const std::function<bool()>& features) {
    sxf::FigureRec f{};
    std::strncpy(f.name, name, sizeof f.name - 1);
    f.flag = flag;
    return SXF_WriteAssemblyName(kSxfAsmFigure, &f) >= 0 && features();
}

// Places a figure inside whatever is being written at that moment: called from a writeFigure
// callback it nests one figure in another, called from the sheet callback it places the figure on
// the sheet.
bool place(const char* name, double x, double y, double sx, double sy) {
    sxf::SfigLocateRec r{};
    r.layer = 1;
    std::strncpy(r.name, name, sizeof r.name - 1);
    r.x = x;
    r.y = y;
    r.ratio_x = sx;
    r.ratio_y = sy;
    return SXF_WriteNextFeature(QStringLiteral("SFIG_LOCATE"), &r) >= 0;
}

class ReadFrame : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // The name is not ASCII on purpose, so each read of this path also exercises the path's
        // conversion for the library.
        path = dir.filePath(QStringLiteral("図面.sfc"));
    }
    // Reading changes the current folder, so this check holds the reader to restoring it on
    // success and on refusal alike. cwd is taken when the fixture is built, before a test can
    // read.
    void TearDown() override { EXPECT_EQ(QDir::currentPath(), cwd); }
    // After every read a new open of the file succeeds: nothing was left open.
    void expectClosed() {
        EXPECT_GE(openRead(path), 0) << popCode();
        // The probe's own open must be closed again, because some tests go on to read or rewrite
        // the same file.
        SXF_Close();
        popCode();
    }
    // The tests expect 1 for a complete read and 0 for one that was refused or ended early.
    int read() { return db->thisEntGrpRoot()->ckReadSXF(path); }

    QString cwd = QDir::currentPath();
    QTemporaryDir dir;
    QString path;
    // Declared before db, so it is built first and destroyed last and is in place for the
    // drawing's whole life. IDYES is the answer given to questions unless a test puts another
    // Boxes over it.
    Boxes boxes{IDYES};
    std::unique_ptr<CZlBase> db = newDb();
};

} // namespace

TEST(SxfErrorBox, TextsOfCodesAndTexts) {
    // The first column picks input (1) or output (0) wording. A positive code is printed, 0 and -1
    // are not. A non-empty t2 takes the place of the text looked up for the code: 1, "a", 20041,
    // "lib" gives "ErrorCode:20041 a lib". With no t2, a code without a text of its own falls back
    // to the undefined error.
    const struct {
        int reading;
        const char* t1;
        int code;
        const char* t2;
        const char* want;
    } cases[] = {
        {1, "", 10012, "", "SXF入力エラー ErrorCode:10012 指定されたSTEP ファイルは既にオープンされています。"},
        {1, "", -1, "", "SXF入力エラー 未定義エラーです。"},
        {0, "LINE", -1, "x", "SXF出力エラー LINE x"},
        {1, "a", 20041, "lib", "SXF入力エラー ErrorCode:20041 a lib"},
        {1, "", 10001, "", "SXF入力エラー ErrorCode:10001 メモリ不足です。"},
        {1, "", 10005, "", "SXF入力エラー ErrorCode:10005 未定義エラーです。"},
        {1, "", 20016, "", "SXF入力エラー ErrorCode:20016 未定義エラーです。"},
        {1, "", 20048, "", "SXF入力エラー ErrorCode:20048 読み出すアセンブリ要素がありません。"},
        {1, "", 30017, "", "SXF入力エラー ErrorCode:30017 図面表題欄は、用紙または、部分図以外には配置できません。"},
        {1, "", 31015, "", "SXF入力エラー ErrorCode:31015 未定義エラーです。"},
        {1, "", 31042, "", "SXF入力エラー ErrorCode:31042 日付に範囲外の値を設定しています。"},
        {1, "", 50005, "", "SXF入力エラー ErrorCode:50005 未定義エラーです。"},
        {1, "", 50006, "", "SXF入力エラー ErrorCode:50006 不適切な文字です。"},
        {1, "", 52002, "", "SXF入力エラー ErrorCode:52002 OPTIONALE 宣言していない引数が$になっています。"},
        {1, "", 54000, "", "SXF入力エラー ErrorCode:54000 SCADEC の対象ではないENTITY です。"},
        {1, "", 56002, "", "SXF入力エラー ErrorCode:56002 Enumration 形式ではありません。"},
        {1, "", 57001, "", "SXF入力エラー ErrorCode:57001 １度も参照されないインスタンスID です。"},
        {1, "", 99999, "", "SXF入力エラー ErrorCode:99999 未定義エラーです。"},
        {1, "", 0, "", "SXF入力エラー 未定義エラーです。"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CZlBase::ckSXFErrText(c.reading, QString::fromUtf8(c.t1), c.code, QString::fromUtf8(c.t2)),
                  QString::fromUtf8(c.want))
            << c.code;
    // Needed only from here on: ckSXFErrText just builds a string, while ckSXFErrMsg shows it in a
    // box.
    Boxes boxes;
    CZlBase::ckSXFErrMsg(1, QString(), 10012, QString());
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.types[0], UINT(MB_OK | MB_ICONERROR));
}

TEST_F(ReadFrame, TablesOfAFileWithAnEmptySheetAreRead) {
    int darkgray = 0;
    // No sheet callback is passed, which leaves the sheet empty. The colour's code is kept because
    // it is the index under which the reader stores its conversion.
    ASSERT_TRUE(writeFile(path, [&] {
        return writeLayer(coded(QStringLiteral("枠")).constData()) >= 0 && (darkgray = writePreColour("darkgray")) > 0 &&
               writeWidth(0.7) >= 0;
    }));
    db->ckGetCZlEnv()->kSetEnvRefDisp(0);
    // A path relative to the current folder names the same file after the reader changed it.
    EXPECT_EQ(db->thisEntGrpRoot()->ckReadSXF(QDir::current().relativeFilePath(path)), 1);
    EXPECT_TRUE(boxes.texts.empty()) << boxes.texts[0].toStdString();
    EXPECT_EQ(QString::fromUtf16(db->ckGetCZlPicInfo()->ckGetLayer(1)->m_szName), QStringLiteral("枠"));
    EXPECT_EQ(db->m_aSXFColorCv.ckGetInt(darkgray), 8);
    // Pens count from 0 here while layers count from 1, so the first width written, 0.7, is found
    // at pen 0.
    EXPECT_EQ(db->ckGetCZlEnv()->kGetEnvPlotPenWd(0), 0.7);
    // The stored folder is absolute and ends in a slash even though the read was given a relative
    // path.
    EXPECT_EQ(CZlBase::sm_csOrgSXF_Path, QFileInfo(path).absolutePath() + u'/');
    EXPECT_TRUE(db->m_mapSXFSFig.empty());
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral(".Files")));
    expectClosed();
    // The conversion tables outlive the read, and this call is what empties them.
    db->ckClearSXFCvTab(0);
    EXPECT_EQ(db->m_aSXFColorCv.GetSize(), 0);
}

TEST_F(ReadFrame, AFeatureNotConvertedEndsTheReadWithOneBox) {
    // The symbol stands between two lines, so the entity count tells where the read stopped: 1
    // means the first line was converted and the second never reached.
    ASSERT_TRUE(writeFile(path, writeTables, [] {
        sxf::ExSymbolRec symbol{};
        symbol.layer = 1;
        symbol.color = 2;
        std::strcpy(symbol.name, "s1");
        symbol.scale = 1.0;
        return writeLine(10.0) && SXF_WriteNextFeature(QStringLiteral("EXTERNALLY_DEFINED_SYMBOL"), &symbol) >= 0 &&
               writeLine(20.0);
    }));
    EXPECT_EQ(read(), 0);
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], QStringLiteral("SXF入力エラー ExDefineSymbol s1は変換対象外のシンボルです。"));
    // What was converted before stays in the group.
    EXPECT_EQ(db->thisEntGrpRoot()->ckGetEntCn(), 1);
    expectClosed();
}

TEST_F(ReadFrame, UnknownFeatureNamesAreRefusedByTheDispatch) {
    // The lookup is case-sensitive: SFIG_LOCATE is a feature name the writer uses, yet its
    // lower-case form is refused. A null record is enough, since the name is rejected before any
    // data is needed.
    EXPECT_EQ(db->thisEntGrpRoot()->_ckConvFeatureToEntity(QStringLiteral("sfig_locate"), nullptr), 0);
    EXPECT_EQ(db->thisEntGrpRoot()->_ckConvFeatureToEntity(QStringLiteral("CLOTHOID"), nullptr), 0);
    ASSERT_EQ(boxes.texts.size(), 2u);
    EXPECT_EQ(boxes.texts[0], QStringLiteral("SXF入力エラー sfig_locate ") + kNotConverted);
    EXPECT_EQ(boxes.texts[1], QStringLiteral("SXF入力エラー CLOTHOID ") + kNotConverted);
}

TEST_F(ReadFrame, AFileThatCannotBeOpenedGivesTheLibrarysBox) {
    EXPECT_EQ(db->thisEntGrpRoot()->ckReadSXF(dir.filePath(QStringLiteral("none.sfc"))), 0);
    ASSERT_EQ(boxes.texts.size(), 1u);
    // Only the prefix is compared, because the rest of the text is whatever the library reports
    // for the failed open.
    EXPECT_TRUE(boxes.texts[0].startsWith(QStringLiteral("SXF入力エラー "))) << boxes.texts[0].toStdString();
    // A path the library buffer cannot hold is refused the same way, never cut.
    const QString longPath = dir.filePath(QString(300, u'あ') + QStringLiteral(".sfc"));
    EXPECT_EQ(db->thisEntGrpRoot()->ckReadSXF(longPath), 0);
    EXPECT_EQ(boxes.texts.size(), 2u);
}

TEST_F(ReadFrame, PreScanMapsFiguresAndTheirScales) {
    ASSERT_TRUE(writeFile(
        path,
        [] {
            // inner is written before outer, which places it. The raster figure is written and
            // placed like the others but must not appear in the map, so three figures give two
            // entries.
            return writeTables() && writeFigure("inner", 3, [] { return writeLine(1.0); }) &&
                   writeFigure("outer", 1, [] { return writeLine(2.0) && place("inner", 4, 5, 7, 6); }) &&
                   writeFigure("$$RASTER$$a.bmp", 1, [] { return writeLine(3.0); });
        },
        [] { return place("outer", 10, 20, 2, 1.5) && place("$$RASTER$$a.bmp", 0, 0, 1, 1); }));
    // Calls the pre-scan by itself so that the map can be examined straight after it.
    ASSERT_EQ(db->thisEntGrpRoot()->_ckAnzSXFSFig(path), 1);
    EXPECT_TRUE(boxes.texts.empty());
    ASSERT_EQ(db->m_mapSXFSFig.size(), 2u);
    const SXFSFigInfo& outer = *db->m_mapSXFSFig.at(QStringLiteral("outer"));
    const SXFSFigInfo& inner = *db->m_mapSXFSFig.at(QStringLiteral("inner"));
    EXPECT_EQ(outer.type, 1);
    EXPECT_EQ(outer.scale, 2.0);
    EXPECT_EQ(outer.x, 10.0);
    EXPECT_EQ(outer.parent, nullptr);
    EXPECT_EQ(inner.type, 3);
    EXPECT_EQ(inner.scale, 2.0); // the enclosing figure's scale, not its own 7
    // The position stays in the enclosing figure's coordinates: 4 as placed, with outer's 10 and
    // its scale not applied.
    EXPECT_EQ(inner.x, 4.0);
    // Comparing addresses shows that the parent link leads to the map's own entry for outer and
    // not to a copy.
    EXPECT_EQ(inner.parent, &outer);
    expectClosed();
}

TEST_F(ReadFrame, FolderOfFiguresIsMadeOrAskedForOnce) {
    ASSERT_TRUE(writeFile(
        path, [] { return writeTables() && writeFigure("fig", 2, [] { return writeLine(1.0); }); },
        [] { return place("fig", 1, 2, 1, 1); }));
    // The folder is made and holds the figure's file.
    EXPECT_EQ(read(), 1);
    EXPECT_TRUE(QFileInfo(path + QStringLiteral(".Files/fig.tvg")).isFile());
    EXPECT_EQ(CZlBase::sm_csSXF_Path, path + QStringLiteral(".Files/"));
    EXPECT_TRUE(boxes.texts.empty());
    expectClosed();

    // The folder exists: one question; No ends the read with nothing more.
    auto db2 = newDb();
    boxes.texts.clear();
    // While it is in scope this object receives the boxes and answers No; the fixture's object
    // would have answered Yes.
    Boxes no(IDNO);
    EXPECT_EQ(db2->thisEntGrpRoot()->ckReadSXF(path), 0);
    ASSERT_EQ(no.texts.size(), 1u);
    EXPECT_TRUE(no.texts[0].contains(QStringLiteral("図面.sfc")));
    // The mask keeps only the button bits, so an icon or default button may be combined with them.
    EXPECT_EQ(no.types[0] & MB_TYPEMASK, UINT(MB_YESNO));
    EXPECT_EQ(db2->thisEntGrpRoot()->ckGetEntCn(), 0);
    expectClosed();
}

TEST_F(ReadFrame, RasterFiguresMakeNoFolder) {
    ASSERT_TRUE(writeFile(
        path, [] { return writeTables() && writeFigure("$$RASTER$$b.bmp", 1, [] { return writeLine(1.0); }); },
        [] { return place("$$RASTER$$b.bmp", 0, 0, 1, 1); }));
    EXPECT_EQ(read(), 0); // a raster figure's feature must be its rectangle
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral(".Files")));
    EXPECT_TRUE(db->m_mapSXFSFig.empty());
    ASSERT_EQ(boxes.texts.size(), 1u);
    expectClosed();
}

// A file of two sheets is not read in part: the read ends with the box of a feature that is
// not converted, before any folder is made.
TEST_F(ReadFrame, ASecondSheetEndsTheReadWithTheBox) {
    // The second sheet comes once directly and once after a further line. Neither that line nor
    // the first sheet's own may be converted, so the refusal has to come before any conversion,
    // unlike that of an unknown symbol.
    for (const bool withLine : {false, true}) {
        SCOPED_TRACE(withLine);
        boxes.texts.clear();
        ASSERT_TRUE(writeFile(path, writeTables, [] { return writeLine(10.0); }));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QByteArray text = f.readAll();
        f.close();
        const QByteArray second = QByteArray(withLine ? "\r\n/*SXF\r\n#99980 = line_feature('1','2','1','3','0.0',"
                                                        "'0.0','4.0','5.0')\r\nSXF*/\r\n"
                                                      : "") +
                                  "\r\n/*SXF\r\n#99990 = drawing_sheet_feature(\\'S2\\','4','1','0','0')\r\nSXF*/\r\n";
        // A STEP file ends its header with ENDSEC; as well, so the last one is searched for to
        // land in the data section.
        const qsizetype end = text.lastIndexOf("ENDSEC;");
        ASSERT_GT(end, 0);
        text.insert(end, second);
        // The same QFile is reopened, which needs the close above; truncating removes the old text
        // before the longer one is written.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(text), text.size());
        f.close();
        // Each pass needs an empty drawing for its entity count to mean anything.
        db = newDb();
        EXPECT_EQ(read(), 0);
        ASSERT_EQ(boxes.texts.size(), 1u);
        EXPECT_EQ(boxes.texts[0], QStringLiteral("SXF入力エラー DRAWING_SHEET ") + kNotConverted);
        EXPECT_EQ(db->thisEntGrpRoot()->ckGetEntCn(), 0);
        expectClosed();
    }
}

// A file above the size the reader takes is refused with a box that says so; files above the
// old whole-file buffer of 256 MiB are no longer refused for their size.
TEST_F(ReadFrame, ARefusalForSizeSaysSo) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // 4096 MiB plus 300 MiB gives the 4396.0 MiB quoted in the box. The qint64 casts are needed
    // because 4 << 30 does not fit an int. The file has no SXF content, so the size must be judged
    // before the text is parsed.
    ASSERT_TRUE(f.resize((qint64(4) << 30) + (qint64(300) << 20))); // sparse: no disk used
    f.close();
    EXPECT_EQ(read(), 0);
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_TRUE(boxes.texts[0].startsWith(QStringLiteral("SXF入力エラー ErrorCode:10010 ")));
    EXPECT_TRUE(boxes.texts[0].endsWith(QStringLiteral(" ファイルが大きすぎます（4396.0 MiB、上限 4096 MiB）。")))
        << boxes.texts[0].toStdString();
}
