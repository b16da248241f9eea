// Parameter files: the bytes of a save, the line rules of a load, outside input, and saves that
// fail without harming the old file.

#include "tests/db/dxf_prm_support.h"
#include "tests/support/test_env.h"

#include "platform/file.h"

#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using dxfprm::crlfFile;
using dxfprm::PrmFolder;
using dxfprm::readBytes;
using dxfprm::writeBytes;

// A default save, line by line.
constexpr char kDefaultFile[] = R"($PRMVER=2
$COMMENT=
$DXFINDATASPACE=MODEL
$STRWIDTHSWITCH=ON
$DXFINLWDPOLYLINE=CENTER
$DXFINCOMPLEXTCNV=SYMBOL
$DXFCONSTRUCTCNV=NONE
$INLINEKINDSWITCH=OFF
$INLTYPE1=CONTINUOUS,BORDER
$INLTYPE2=HIDDEN,HIDDEN2,M_HIDDEN
$INLTYPE3=DOT,DOT2,M_HIDDEN2
$INLTYPE4=DASHDOT,DASHDOT2,M_CENTER2
$INLTYPE5=DIVIDE,DIVIDE2,M_PHANTOM2
$INLTYPE6=DASHED,DASHED2,M_DASHED
$INLTYPE7=CENTER,CENTER2,M_CENTER
$INLTYPE8=PHANTOM,PHANTOM2,M_PHANTOM
$INLTYPE9=BORDER2,BORDERX2,M_BORDER2
$INLTYPE10=HIDDENX2,M_HIDDENX2
$INLTYPE11=DOTX2,M_DOTX2
$INLTYPE12=DASHDOTX2,M_DASHDOTX2
$INLTYPE13=DIVIDEX2,M_DIVIDEX2
$INLTYPE14=DASHEDX2,M_DASHEDX2
$INLTYPE15=CENTERX2,M_CENTERX2
$INLTYPE16=PHANTOMX2,M_PHANTOMX2
$DXFINANOTPROPSW=ACAD
$DXFINSWPSCL=OTHER
$DXFINPSCL=
$DXFINSWARROWSIZE=OTHER
$DXFINARROWSIZE=3.00000
$DXFINSWOFST=OTHER
$DXFINDIMOFST=1.00000
$DXFINSWOVERSHOOT=OTHER
$DXFINOVERSHOOT=1.00000
$DXFINSWDIMSPAN=OTHER
$DXFINDIMSPAN=1.00000
$DXFINSWDPLCE=OTHER
$DXFINDPLCE=3
$DXFDIMSTYLESWITCH=OFF
$DXFHVACONVERT=ACAD
$DXFHEIKOUCONVERT=ACAD
$2PANGCONVERTLOGIC=ACAD
$DXF3PANGCONVERT=ACAD
$DXFRADIUSCONVERT=ACAD
$DXFDIACONVERT=ACAD
$DXFKIJYUNCONVERT=ACAD
$DXFNOTDEFCONVERT=ACAD
$DXFINDIMNANALYZE=ON
$DXFINDIMANALYZETMTYPE=ARRW
$DXFINTMTYPEARROWNAME=ARROW
$DXFINTMTYPEDOTNAME=CI,DOT
$DXFINTMTYPESLASHNAME=SLSH
$DXFINTMTYPENOTNAME=PN
$DXFINTMTYPECOMPLEXENT=ARRW
$DXFINTMTYPEVCHAR=ARRW
$DXFINTMTYPEDOT=DOT
$DXFINDIMAUTOCADTMTYPE=ARRW
$DXFINDIMTEXT=INCLUDE
$DXFINDIMNVALMODE=ON
$DXFINVALUSERTEXT=ON
$DXFINDELFROMTEXT=ON
$DXFINDIMNVALSEP=
$DXFINPENMODE=DEFAULT
$DXFINCOL2PEN1=1
$DXFINCOL2PEN2=2
$DXFINCOL2PEN3=3
$DXFINCOL2PEN4=4
$DXFINCOL2PEN5=5
$DXFINCOL2PEN6=6
$DXFINCOL2PEN7=7
$DXFINCOL2PEN8=8
$DXFINCOL2PEND=0
$DXFINLNW2PEN1=0
$DXFINLNW2PEN2=1
$DXFINLNW2PEN3=2
$DXFINLNW2PEN4=3
$DXFINLNW2PEN5=4
$DXFINLNW2PEN6=5
$DXFINLNW2PEN7=6
$DXFINLNW2PEN8=7
$DXFINLNW2PEND=0
$DXFOUTDATATYPESW=AC2K
$FONTNAMESWITCH=EXT
$DXFOUTWINFONTSW=WIN
$HIDDENPICTSWITCH=ON
$DXFOUTSTRWIDTHSW=ON
$DXFOUTHATCHSW=CPLX
$DXFOUTPAINTSW=CPLX
$DXFOUTPATTERNSZ=1.00000
$DXFOUTCLINESW=CONST
$OUTSPLINEMODE=SPLINE
$DXFOUTSPLINESEGS=8
$OUTLINEKINDSWITCH=GX5
$OUTLTYPE1=CONTINUOUS
$OUTLTYPE2=HIDDEN
$OUTLTYPE3=HIDDEN2
$OUTLTYPE4=CENTER2
$OUTLTYPE5=PHANTOM2
$OUTLTYPE6=DASHED
$OUTLTYPE7=CENTER
$OUTLTYPE8=PHANTOM
$OUTLTYPE9=BORDER2
$OUTLTYPE10=HIDDENX2
$OUTLTYPE11=DOTX2
$OUTLTYPE12=DASHDOTX2
$OUTLTYPE13=DIVIDEX2
$OUTLTYPE14=DASHEDX2
$OUTLTYPE15=CENTERX2
$OUTLTYPE16=PHANTOMX2
$OUTLINWWIDTHSW=OFF
$OUTLINEWIDTH1=-3
$OUTLINEWIDTH2=-3
$OUTLINEWIDTH3=-3
$OUTLINEWIDTH4=-3
$OUTLINEWIDTH5=-3
$OUTLINEWIDTH6=-3
$OUTLINEWIDTH7=-3
$OUTLINEWIDTH8=-3
$DXFBLOCKSWITCH=SYMB
$DXFOUTSTDDIMSWITCH=DIMN
$DXFOUTCRUNDIMSWITCH=DIMN
$DXFOUTDHAFDIMSWITCH=DIMN
$DXFANGDIMSWITCH=DIMN
$DXFOUTALENDIMSWITCH=CPLX
$DXFOUTRADDIMSWITCH=DIMN
$DXFOUTRAD3DIMSWITCH=DIMN
$DXFOUTDIAMDIMSWITCH=DIMN
$DXFOUTDIAM3DIMSWITCH=DIMN
$DXFOUTSSLTDIMSWITCH=DIMN
$DXFOUTORDDDIMSWITCH=DIMN
$DXFOUTCUTDIMSWITCH=CPLX
$DXFOUTSYMBOLSWITCH=CPLX
$DXFOUTPOINTERSWITCH=CPLX
$OUTTOLERMODE=TOLER
$DXFOUTCOLORTYPE=COLOR_DEFAULT
$OUTPENTYPE1=1
$OUTPENTYPE2=3
$OUTPENTYPE3=2
$OUTPENTYPE4=5
$OUTPENTYPE5=6
$OUTPENTYPE6=4
$OUTPENTYPE7=7
$OUTPENTYPE8=8
$DXFOUTTEXTDIMSWITCH=ON
$OUTLAYERMODE=ENTUSE
$DXFOUTZADDIMSWITCH=CPLX
$EOF
)";

// The raw string begins right after its opening parenthesis and ends with a newline after $EOF, so
// the result has no blank first line and its last line is terminated too. The literal uses bare
// LF, and each one becomes CR LF here because that is the only line end the loader recognises.
QByteArray defaultBytes() {
    return QByteArray(kDefaultFile).replace("\n", "\r\n");
}

// Adds a folder listing to the shared fixture, so that a test can prove a save left no temporary
// file behind, whether it succeeded or failed.
class DxfPrmFile : public PrmFolder {
protected:
    // Names in the folder, sorted.
    QStringList entries() const {
        // Hidden is included so that a leftover temporary file with a leading dot would show up as
        // well. Sorting by name gives a fixed order, which lets tests compare the whole list at
        // once.
        return QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    }
};

TEST_F(DxfPrmFile, DefaultSaveBytes) {
    CZlDxfConvPrms p;
    const QByteArray bytes = save(p);
    EXPECT_EQ(bytes, defaultBytes());
    // The count includes the $EOF line: 145 option lines plus the end mark. The paper-space name
    // is empty by default and has no line, though it still owns a slot, which is why $EOF sits in
    // slot 146 and not 145.
    EXPECT_EQ(bytes.count("\r\n"), 146);
    EXPECT_EQ(p.m_aValues.size(), kDxfPrmSlotCn);
    // A save fills the slot table as it goes, with the version in slot 0. It does not record its
    // target in m_strParamFile; only a successful load sets that path.
    EXPECT_EQ(p.m_aValues[0], u"2");
    EXPECT_TRUE(p.m_strParamFile.isEmpty());
    // Only the target is left in the folder.
    EXPECT_EQ(entries(), QStringList{QStringLiteral("out.pry")});
}

// Loading a saved file and saving it again gives the same bytes, in code page 932 and
// UTF-16 alike; a paper-space name adds its line after the line-width default.
TEST_F(DxfPrmFile, LoadSaveRoundTrip) {
    CZlDxfConvPrms a;
    // The second equals sign checks that a value is split off at the first one only, and the
    // Japanese text checks the code page conversion in both directions.
    a.m_strComment = QStringLiteral("図面用 a=b");
    a.m_in.m_strInPaperSpaceName = QStringLiteral("配置1");
    a.m_in.m_strInPaperScale = QStringLiteral("1/50");
    a.m_in.m_nInPenMode = 1;
    // Index 2 is the list of pen 3, since the lists count from 0 and the pens from 1. The range
    // 10-20 covers colour 15, which the check on m_byInColorPen[15] below relies on.
    a.m_in.m_strInColToPen[2] = QStringLiteral("3,10-20");
    a.m_out.m_nOutLineKindSw = 2;
    a.m_out.m_strOutLineType[4] = QStringLiteral("MINE");
    a.m_out.m_nOutLineWidthSw = 1;
    a.m_out.m_nOutLineWidth[2] = 50;
    a.m_in.m_nInDimAnalyzeTmType = 4;
    const QByteArray first = save(a, QStringLiteral("a.prx"));
    ASSERT_FALSE(first.isEmpty());
    // One more than the 146 of a default save, for the paper-space line.
    EXPECT_EQ(first.count("\r\n"), 147);
    EXPECT_TRUE(first.contains("$DXFINLNW2PEND=0\r\n$DXFIN_PAPERSPACENAME=" + plat::fromUnicode(u"配置1") +
                               "\r\n$DXFOUTDATATYPESW="));
    EXPECT_TRUE(first.contains("$COMMENT=" + plat::fromUnicode(u"図面用 a=b") + "\r\n"));

    CZlDxfConvPrms b;
    ASSERT_EQ(b.ckLoadParamFile(path(QStringLiteral("a.prx"))), 1);
    // Comparing the second save with the first checks every written option at once, without naming
    // fields. The colour table is not part of the file, so it is checked separately: the load has
    // to rebuild it from the lists.
    EXPECT_EQ(save(b, QStringLiteral("b.prw")), first);
    EXPECT_EQ(b.m_in.m_byInColorPen[15], 3);
    EXPECT_EQ(b.m_in.m_nInDimAnalyzeTmType, 4);
    EXPECT_EQ(b.m_strParamFile, path(QStringLiteral("a.prx")));

    // The same text as UTF-16 with its mark.
    const QString text = plat::toUnicode(first);
    // The explicit length makes this exactly the two bytes FF FE, the little-endian mark. The text
    // after it is copied from memory in host order, so mark and text agree on a little-endian
    // machine. Each UTF-16 unit takes two bytes, hence size() * 2.
    QByteArray utf16("\xFF\xFE", 2);
    utf16.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    ASSERT_TRUE(writeBytes(path(QStringLiteral("u.PRY")), utf16));
    CZlDxfConvPrms c;
    ASSERT_EQ(c.ckLoadParamFile(path(QStringLiteral("u.PRY"))), 1);
    // The encoding of the loaded file is not carried over: the UTF-16 input is saved in the same
    // code page bytes as the first file.
    EXPECT_EQ(save(c, QStringLiteral("c.pry")), first);
}

TEST_F(DxfPrmFile, DefaultFileRoundTrip) {
    ASSERT_TRUE(writeBytes(path(QStringLiteral("d.pry")), defaultBytes()));
    CZlDxfConvPrms p;
    ASSERT_EQ(p.ckLoadParamFile(path(QStringLiteral("d.pry"))), 1);
    EXPECT_EQ(p.m_nPrmVer, 2);
    // The load stores the end mark itself as the value of the last slot, although the line has no
    // equals sign.
    EXPECT_EQ(p.m_aValues[146], u"$EOF");
    EXPECT_EQ(save(p), defaultBytes());
}

TEST_F(DxfPrmFile, Extensions) {
    struct Case {
        const char* name;
        int result;
    };
    // Files that do not exist read as empty texts.
    const Case cases[] = {{"x.prw", 1}, {"X.PRX", 1}, {"a.b.Pry", 1}, {"x.txt", 0}, {"x", 0}, {"x.pry.txt", 0},
                          {"x.prww", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CZlDxfConvPrms p;
        // MODEL loads as 0 and PAPER as 1, so starting from 1 makes an unwanted change visible. An
        // accepted but empty text must leave it alone too, because no line names the option.
        p.m_in.m_nInDataSpace = 1;
        ASSERT_TRUE(writeBytes(path(QStringLiteral("real.txt")), crlfFile({"$PRMVER=2", "$DXFINDATASPACE=MODEL"})));
        const QString name = QString::fromLatin1(c.name);
        EXPECT_EQ(p.ckLoadParamFile(path(name)), c.result);
        // Only the last suffix counts, in any case, so a.b.Pry passes and x.pry.txt does not. An
        // accepted name sets the path, sizes the slot table and marks the colour type as defaulted
        // even though no line was read. A refused name returns before any of these change.
        if (c.result) {
            EXPECT_EQ(p.m_strParamFile, path(name));
            EXPECT_EQ(p.m_aValues.size(), kDxfPrmSlotCn);
            EXPECT_EQ(p.m_bOutColorTypeDefaulted, 1);
        } else {
            EXPECT_TRUE(p.m_strParamFile.isEmpty());
            EXPECT_TRUE(p.m_aValues.isEmpty());
            EXPECT_EQ(p.m_bOutColorTypeDefaulted, 0);
        }
        EXPECT_EQ(p.m_in.m_nInDataSpace, 1);
    }
    // x.txt is refused even when it exists.
    CZlDxfConvPrms p;
    // real.txt holds $DXFINDATASPACE=MODEL, so a value of 0 afterwards would show that the file
    // had been read despite its extension.
    p.m_in.m_nInDataSpace = 1;
    EXPECT_EQ(p.ckLoadParamFile(path(QStringLiteral("real.txt"))), 0);
    EXPECT_EQ(p.m_in.m_nInDataSpace, 1);
}

TEST_F(DxfPrmFile, LineRules) {
    struct Case {
        const char* name;
        QByteArray bytes;
        const char16_t* comment;
        int dataSpace;
    };
    // Lines end at CR LF only and keys must match exactly, including case and blanks: "$COMMENT =
    // x" has the key "$COMMENT " and is ignored. In the LF case the whole text is one unterminated
    // line, so everything after the first equals sign, newlines included, becomes the comment and
    // the data space stays 0. For "c\r\r\n" the line ends at the second CR, which leaves the first
    // one in the value.
    const Case cases[] = {
        {"LF only is one line", "$COMMENT=a\n$DXFINDATASPACE=PAPER\n", u"a\n$DXFINDATASPACE=PAPER\n", 0},
        {"value keeps further equals", "$COMMENT=a=b\r\n", u"a=b", 0},
        {"blanks around the equals", "$COMMENT = x\r\n$DXFINDATASPACE =PAPER\r\n", u"", 0},
        {"lines after the end mark", "$DXFINDATASPACE=PAPER\r\n$EOF\r\n$COMMENT=late\r\n", u"", 1},
        {"end mark without line end", "$COMMENT=c\r\n$EOF", u"c", 0},
        {"last line of 2 characters dropped", "$COMMENT=c\r\nxy", u"c", 0},
        {"last line kept when longer", "$COMMENT=c\r\n$DXFINDATASPACE=PAPER", u"c", 1},
        {"later line wins", "$COMMENT=1\r\n$COMMENT=2\r\n", u"2", 0},
        {"unknown keys and lines without equals",
         "garbage\r\n$dxfindataspace=PAPER\r\n$COMMENTS=x\r\n\r\n=\r\n", u"", 0},
        {"end mark key with a value does not end", "$EOF=x\r\n$COMMENT=after\r\n", u"after", 0},
        {"a CR before the line end stays in the value", "$COMMENT=c\r\r\n", u"c\r", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(writeBytes(path(QStringLiteral("l.pry")), c.bytes));
        // A fresh object for each case, since a load leaves options without a line as they were
        // and an earlier case could otherwise show through.
        CZlDxfConvPrms p;
        EXPECT_EQ(p.ckLoadParamFile(path(QStringLiteral("l.pry"))), 1);
        EXPECT_EQ(p.m_strComment, QString::fromUtf16(c.comment));
        EXPECT_EQ(p.m_in.m_nInDataSpace, c.dataSpace);
    }
    // The end mark is stored only when it was read.
    CZlDxfConvPrms p;
    ASSERT_TRUE(writeBytes(path(QStringLiteral("e.pry")), "$COMMENT=c\r\n$EOF"));
    ASSERT_EQ(p.ckLoadParamFile(path(QStringLiteral("e.pry"))), 1);
    EXPECT_EQ(p.m_aValues[146], u"$EOF");
    ASSERT_TRUE(writeBytes(path(QStringLiteral("e.pry")), "$COMMENT=c\r\n"));
    // This loads into the same object on purpose: slot 146 held $EOF from the load before, so
    // finding it empty proves that a load does not keep old slot values.
    ASSERT_EQ(p.ckLoadParamFile(path(QStringLiteral("e.pry"))), 1);
    EXPECT_TRUE(p.m_aValues[146].isEmpty());
    // The bare key of the last dimension switch is accepted.
    ASSERT_TRUE(writeBytes(path(QStringLiteral("z.pry")), "DXFOUTZADDIMSWITCH=ANA\r\n"));
    ASSERT_EQ(p.ckLoadParamFile(path(QStringLiteral("z.pry"))), 1);
    EXPECT_EQ(p.m_out.m_nOutZadDimSw, 1);
}

TEST_F(DxfPrmFile, MissingVersionAndPaperSpaceName) {
    CZlDxfConvPrms p;
    p.m_in.m_strInPaperSpaceName = QStringLiteral("Kept");
    ASSERT_TRUE(writeBytes(path(QStringLiteral("v.pry")), crlfFile({"$COMMENT=x"})));
    ASSERT_EQ(p.ckLoadParamFile(path(QStringLiteral("v.pry"))), 1);
    // A file without $PRMVER still loads with result 1, and -1 marks the version as absent. The
    // missing paper-space line leaves the name already held, unlike the colour lists, which a load
    // empties when their lines are missing.
    EXPECT_EQ(p.m_nPrmVer, -1);
    EXPECT_EQ(p.m_in.m_strInPaperSpaceName, u"Kept");
    // A save without the name writes no line for it.
    p.m_in.m_strInPaperSpaceName.clear();
    const QByteArray bytes = save(p);
    EXPECT_FALSE(bytes.contains("$DXFIN_PAPERSPACENAME"));
    EXPECT_EQ(bytes.count("\r\n"), 146);
}

// Outside input: only regular files of bounded size are read, and nothing blocks.
TEST_F(DxfPrmFile, NonRegularAndOversizedFilesFail) {
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("folder.pry")));
    const QString fifo = path(QStringLiteral("pipe.pry"));
    // Nobody writes to this pipe, so a plain blocking open for reading would hang the test instead
    // of failing it.
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QByteArray big = crlfFile({"$COMMENT=big"});
    // Pads the file to exactly one byte over the limit. The filler follows a complete comment line
    // and has no equals sign, so it sets no option; once a byte is chopped off below, the comment
    // still reads as "big".
    big += QByteArray(kDxfPrmFileMax + 1 - big.size(), 'x');
    ASSERT_TRUE(writeBytes(path(QStringLiteral("big.pry")), big));
    for (const char* name : {"folder.pry", "pipe.pry", "big.pry"}) {
        SCOPED_TRACE(name);
        CZlDxfConvPrms p;
        EXPECT_EQ(p.ckLoadParamFile(path(QString::fromLatin1(name))), 0);
        EXPECT_TRUE(p.m_strComment.isEmpty());
        EXPECT_EQ(p.m_bOutColorTypeDefaulted, 0);
    }
    // At the limit the file is read.
    big.chop(1);
    ASSERT_TRUE(writeBytes(path(QStringLiteral("big.pry")), big));
    CZlDxfConvPrms p;
    EXPECT_EQ(p.ckLoadParamFile(path(QStringLiteral("big.pry"))), 1);
    EXPECT_EQ(p.m_strComment, u"big");
}

TEST_F(DxfPrmFile, SaveReplacesTheTargetThroughAUniqueFile) {
    const QString target = path(QStringLiteral("b.prx"));
    ASSERT_TRUE(writeBytes(target, "old"));
    // A file under the old fixed temporary name is neither used nor followed.
    const QString victim = path(QStringLiteral("victim.txt"));
    ASSERT_TRUE(writeBytes(victim, "victim"));
    // The link points at victim.txt, so a save that wrote through this name would overwrite the
    // victim. The listing below also expects the link to be still there and no further file beside
    // the target.
    ASSERT_TRUE(QFile::link(victim, path(QStringLiteral("__TmpDxfParam__.pry"))));
    CZlDxfConvPrms p;
    ASSERT_EQ(p.ckSaveParamFile(target), 1);
    EXPECT_EQ(readBytes(target), defaultBytes());
    EXPECT_EQ(readBytes(victim), "victim");
    EXPECT_EQ(entries(), (QStringList{QStringLiteral("__TmpDxfParam__.pry"), QStringLiteral("b.prx"),
                                      QStringLiteral("victim.txt")}));
    // Permissions of the old target are kept.
    ASSERT_TRUE(QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner));
    ASSERT_EQ(p.ckSaveParamFile(target), 1);
    // For a file owned by the running user, Qt reports the owner's rights a second time as the
    // User flags, so setting two flags reads back as four.
    EXPECT_EQ(QFile::permissions(target), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
}

TEST_F(DxfPrmFile, FailedSaveKeepsTheOldTarget) {
    CZlDxfConvPrms p;
    // The target's folder does not exist.
    EXPECT_THROW(p.ckSaveParamFile(path(QStringLiteral("none/x.pry"))), plat::CFileException);
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("none"))));

    // The rename fails: a folder with content stands under the target's name.
    ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("t.pry/inner")));
    try {
        p.ckSaveParamFile(path(QStringLiteral("t.pry")));
        ADD_FAILURE() << "no exception";
    } catch (const plat::CFileException& e) {
        // The exception must name the file the caller asked for, not the temporary one.
        EXPECT_EQ(e.m_strFileName, path(QStringLiteral("t.pry")));
    }
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("t.pry/inner"))).isDir());
    EXPECT_EQ(entries(), QStringList{QStringLiteral("t.pry")});
}

TEST_F(DxfPrmFile, SaveIntoReadOnlyFolderKeepsTheOldTarget) {
    if (geteuid() == 0) GTEST_SKIP() << "read-only folders do not stop root";
    CZlDxfConvPrms p;
    const QString folder = path(QStringLiteral("ro"));
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("ro")));
    const QString target = folder + QStringLiteral("/old.pry");
    ASSERT_TRUE(writeBytes(target, "old"));
    // Mode 0500 allows listing and reading but no new entries. old.pry itself stays writable, so
    // the exception comes from creating the temporary file in the folder and not from the target's
    // own rights.
    ASSERT_EQ(chmod(QFile::encodeName(folder).constData(), 0500), 0);
    EXPECT_THROW(p.ckSaveParamFile(target), plat::CFileException);
    // Write access has to come back before the fixture ends, or the temporary folder could not be
    // emptied. The check above is an EXPECT, so this line runs even when that check fails.
    chmod(QFile::encodeName(folder).constData(), 0700);
    EXPECT_EQ(readBytes(target), "old");
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("old.pry")});
}

// An option that cannot be written fails before the old file is touched.
TEST_F(DxfPrmFile, EncodingFailureTouchesNothing) {
    const QString target = path(QStringLiteral("keep.pry"));
    ASSERT_TRUE(writeBytes(target, "old"));
    CZlDxfConvPrms p;
    // 9 has no keyword to write. Such an option error is reported as result 0, while file system
    // errors in the tests above throw CFileException.
    p.m_out.m_nOutDataType = 9;
    EXPECT_EQ(p.ckSaveParamFile(target), 0);
    EXPECT_EQ(readBytes(target), "old");
    EXPECT_EQ(entries(), QStringList{QStringLiteral("keep.pry")});
}

// The shipped default parameter file is a default save and loads.
TEST(DxfPrmShipped, DefaultParameterFile) {
    const QString dir = tvtest::builtDataDir();
    if (dir.isEmpty()) GTEST_SKIP() << "no built data folder";
    const QString file = dir + QStringLiteral("/style/A2K標準_Fit；Dxf⇒Tvnﾍﾟﾝ1.pry");
    ASSERT_TRUE(QFileInfo::exists(file)) << file.toStdString();
    // Ties three things together: the defaults in code, kDefaultFile and the shipped file.
    // Changing a default means updating all of them, or this test or DefaultSaveBytes fails.
    EXPECT_EQ(readBytes(file), defaultBytes());
    CZlDxfConvPrms p;
    EXPECT_EQ(p.ckLoadParamFile(file), 1);
    EXPECT_EQ(p.m_nPrmVer, 2);
}

} // namespace
