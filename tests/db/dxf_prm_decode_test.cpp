// Decoding of parameter-file values into the options, the encoding back, and the numeric
// option texts that go to the calculator.

#include "tests/db/dxf_prm_support.h"

#include <QString>

#include <cmath>
#include <functional>

namespace {

using dxfprm::PrmFolder;

// Adds nothing to PrmFolder and only gives the suite its name. The DxfPrmEvalReal tests further
// down are plain TESTs, since they call the calculator function directly and need no parameter
// file.
class DxfPrmDecode : public PrmFolder {};

// One file, its load result and what must hold afterwards.
struct DecodeCase {
    // Goes into SCOPED_TRACE, so a failing row is identified by this text.
    const char* name;
    QStringList lines;
    // What load() must return. A 0 does not mean the object is untouched: values read before the
    // failure, and clamped values, stay in it.
    int result;
    // May be null for rows where just the return value matters; the loop tests it before calling.
    std::function<void(const CZlDxfConvPrms&)> check;
};

// Every row loads a few lines into a new object, so a member the lines do not reach shows its
// default. That is how the rows tell an ignored value from an accepted one.
TEST_F(DxfPrmDecode, ValueTable) {
    // Several keys are read differently, or not at all, until the file states a version. Rows that
    // test such keys put this line first.
    const QString v1 = QStringLiteral("$PRMVER=1");
    const std::vector<DecodeCase> cases = {
        {"scale 0 clamps and fails", {"$DXFINPSCL=0"}, 0,
         [](const CZlDxfConvPrms& p) {
             // 0 lies below the lower bound 0.0001. The number is clamped to the bound and stored
             // although the load fails, while the text member stays empty.
             EXPECT_DOUBLE_EQ(p.m_in.m_dInPaperScale, 0.0001);
             EXPECT_TRUE(p.m_in.m_strInPaperScale.isEmpty());
         }},
        {"scale 1/50", {"$DXFINPSCL=1/50"}, 1,
         [](const CZlDxfConvPrms& p) {
             // The text is evaluated, 1/50 = 0.02, and also kept as written; SavedTexts relies on
             // that to get 1/50 back instead of a rounded number.
             EXPECT_DOUBLE_EQ(p.m_in.m_dInPaperScale, 0.02);
             EXPECT_EQ(p.m_in.m_strInPaperScale, u"1/50");
         }},
        {"scale above the maximum", {"$DXFINPSCL=2e9"}, 0,
         [](const CZlDxfConvPrms& p) { EXPECT_DOUBLE_EQ(p.m_in.m_dInPaperScale, 999999990.0); }},
        {"scale at both bounds", {"$DXFINPSCL=0.0001", "$DXFINARROWSIZE=999999990000000"}, 1,
         [](const CZlDxfConvPrms& p) {
             // Both bounds are inclusive, so a value equal to one loads without failure. The
             // limits differ by option: the arrow size may reach 999999990000000, the paper scale
             // 999999990.
             EXPECT_DOUBLE_EQ(p.m_in.m_dInPaperScale, 0.0001);
             EXPECT_DOUBLE_EQ(p.m_in.m_dInArrowSize, 999999990000000.0);
         }},
        {"empty arrow size", {"$DXFINARROWSIZE="}, 1,
         [](const CZlDxfConvPrms& p) { EXPECT_DOUBLE_EQ(p.m_in.m_dInArrowSize, 3.0); }},
        {"negative offset", {"$DXFINDIMOFST=-1"}, 0,
         [](const CZlDxfConvPrms& p) { EXPECT_DOUBLE_EQ(p.m_in.m_dInDimOffset, 0.0); }},
        {"empty scale text empties the text only", {"$DXFINPSCL="}, 1,
         [](const CZlDxfConvPrms& p) { EXPECT_DOUBLE_EQ(p.m_in.m_dInPaperScale, 2.0); }},
        {"spline segments 10", {"$DXFOUTSPLINESEGS=10"}, 0,
         [](const CZlDxfConvPrms& p) { EXPECT_EQ(p.m_out.m_nOutSplineSegs, 9); }},
        {"spline segments 0", {"$DXFOUTSPLINESEGS=0"}, 1,
         [](const CZlDxfConvPrms& p) { EXPECT_EQ(p.m_out.m_nOutSplineSegs, 0); }},
        {"line width -3 with a version", {v1, "$OUTLINEWIDTH1=-3", "$OUTLINEWIDTH8=211"}, 1,
         [](const CZlDxfConvPrms& p) {
             // Keys count from 1 and the arrays from 0, so $OUTLINEWIDTH8 lands in element 7. The
             // values -3 and 211 are accepted here, while -1 and 212 fail in the rows below.
             EXPECT_EQ(p.m_out.m_nOutLineWidth[0], -3);
             EXPECT_EQ(p.m_out.m_nOutLineWidth[7], 211);
         }},
        {"line width -1 with a version", {v1, "$OUTLINEWIDTH1=-1"}, 0, nullptr},
        {"line width 212 with a version", {v1, "$OUTLINEWIDTH2=212"}, 0, nullptr},
        {"line width -1 without a version", {"$OUTLINEWIDTH1=-1", "$OUTLINWWIDTHSW=ON"}, 1,
         [](const CZlDxfConvPrms& p) {
             // Without a version line m_nPrmVer stays -1 and the width rules are looser: the -1
             // that fails in a versioned file is accepted here and ends up as -3.
             EXPECT_EQ(p.m_nPrmVer, -1);
             EXPECT_EQ(p.m_out.m_nOutLineWidth[0], -3);
             EXPECT_EQ(p.m_out.m_nOutLineWidthSw, 0);
         }},
        {"colour type read as default", {"$DXFOUTCOLORTYPE=COLOR_USER"}, 1,
         [](const CZlDxfConvPrms& p) { EXPECT_EQ(p.m_out.m_nOutColorType, 0); }},
        {"pen colour 0 clamps and fails", {"$DXFOUTCOLORTYPE=PEN_USER", "$OUTPENTYPE3=0"}, 0,
         [](const CZlDxfConvPrms& p) {
             // PEN_USER makes the pen colours count, so the 0 for pen 3 is examined, raised to 1
             // and reported as a failure. The colour type itself has already been set to 2.
             EXPECT_EQ(p.m_out.m_nOutColorType, 2);
             EXPECT_EQ(p.m_out.m_nOutPenColor[2], 1);
         }},
        {"CLT keeps the plain names", {"$OUTLINEKINDSWITCH=CLT", "$OUTLTYPE2=xyz"}, 1,
         [](const CZlDxfConvPrms& p) {
             // With CLT the $OUTLTYPE keys are not applied: xyz is dropped and the second name
             // stays HIDDEN.
             EXPECT_EQ(p.m_out.m_nOutLineKindSw, 3);
             EXPECT_EQ(p.m_out.m_strOutLineType[1], u"HIDDEN");
             EXPECT_EQ(p.m_out.m_strOutLineType[2], u"HIDDEN2");
         }},
        {"user line types", {"$OUTLINEKINDSWITCH=anything", "$OUTLTYPE2=xyz", "$OUTLTYPE3="}, 1,
         [](const CZlDxfConvPrms& p) {
             // A word that is not one of the known kinds selects the user kind, 2. Names are then
             // taken in upper case, and an empty one keeps its default, here HIDDEN2.
             EXPECT_EQ(p.m_out.m_nOutLineKindSw, 2);
             EXPECT_EQ(p.m_out.m_strOutLineType[1], u"XYZ");
             EXPECT_EQ(p.m_out.m_strOutLineType[2], u"HIDDEN2");
         }},
        {"OFF reads as GX3", {"$OUTLINEKINDSWITCH=OFF", "$OUTLTYPE3=xyz"}, 1,
         [](const CZlDxfConvPrms& p) {
             // Kind 0 has its own name table: the third name is DOT, where the CLT and user rows
             // show HIDDEN2.
             EXPECT_EQ(p.m_out.m_nOutLineKindSw, 0);
             EXPECT_EQ(p.m_out.m_strOutLineType[2], u"DOT");
         }},
        {"input lists OFF ignores them", {"$INLINEKINDSWITCH=OFF", "$INLTYPE1=x"}, 1,
         [](const CZlDxfConvPrms& p) { EXPECT_EQ(p.m_in.m_strInLineType[0], u"CONTINUOUS,BORDER"); }},
        {"input lists other text", {"$INLINEKINDSWITCH=yes", "$INLTYPE16=a,b"}, 1,
         [](const CZlDxfConvPrms& p) {
             EXPECT_EQ(p.m_in.m_nInLineKindSw, 1);
             EXPECT_EQ(p.m_in.m_strInLineType[15], u"A,B");
         }},
        {"terminal names", {"$DXFINTMTYPEARROWNAME=arrow,blk-1", "$DXFINTMTYPEDOTNAME=$d*_ｄ,ドット"}, 1,
         [](const CZlDxfConvPrms& p) {
             // Upper-casing reaches beyond ASCII: the full-width ｄ becomes Ｄ. Comma, hyphen, $, *
             // and _ are accepted, whereas the blank and the dot in the next two rows fail the
             // load and leave the default name.
             EXPECT_EQ(p.m_in.m_strInTmArrowNames, u"ARROW,BLK-1");
             EXPECT_EQ(p.m_in.m_strInTmDotNames, u"$D*_Ｄ,ドット");
         }},
        {"terminal names with a blank", {"$DXFINTMTYPEARROWNAME=a b"}, 0,
         [](const CZlDxfConvPrms& p) { EXPECT_EQ(p.m_in.m_strInTmArrowNames, u"ARROW"); }},
        {"terminal names with a dot", {"$DXFINTMTYPENOTNAME=a.b"}, 0,
         [](const CZlDxfConvPrms& p) { EXPECT_EQ(p.m_in.m_strInTmNotNames, u"PN"); }},
        {"tokens are case-sensitive", {"$DXFINDATASPACE=paper"}, 0,
         [](const CZlDxfConvPrms& p) { EXPECT_EQ(p.m_in.m_nInDataSpace, 0); }},
        {"a failure stops the later slots",
         {"$DXFINDATASPACE=PAPER", "$STRWIDTHSWITCH=X", "$DXFINCOMPLEXTCNV=ALONE", "$DXFOUTDATATYPESW=GX3"}, 0,
         [](const CZlDxfConvPrms& p) {
             // There is no rollback. PAPER was stored before $STRWIDTHSWITCH failed and stays,
             // while ALONE comes after it and is never applied, so the member is still 0.
             EXPECT_EQ(p.m_in.m_nInDataSpace, 1);
             EXPECT_EQ(p.m_in.m_nInComplexLtCnv, 0);
             EXPECT_EQ(p.m_out.m_nOutDataType, 3);
         }},
        {"input failure leaves the output group", {"$DXFINDIMTEXT=X", "$DXFOUTDATATYPESW=GX3"}, 0,
         [](const CZlDxfConvPrms& p) { EXPECT_EQ(p.m_out.m_nOutDataType, 3); }},
        {"words also read",
         {"$DXFINANOTPROPSW=OFF", "$FONTNAMESWITCH=ON", "$DXFOUTWINFONTSW=x", "$DXFOUTHATCHSW=x",
          "$DXFOUTCLINESW=x", "$DXFOUTCUTDIMSWITCH=x"},
         1,
         [](const CZlDxfConvPrms& p) {
             // Unknown or older words need not fail. The word x is accepted for four of these
             // options but does not mean the same in them: it gives 1 for the fonts and centre
             // lines switches and 0 for the hatch and cut dimension ones.
             EXPECT_EQ(p.m_in.m_nInAnotPropSw, 1);
             EXPECT_EQ(p.m_out.m_nOutFontNameSw, 0);
             EXPECT_EQ(p.m_out.m_nOutWinFontSw, 1);
             EXPECT_EQ(p.m_out.m_nOutHatchSw, 0);
             EXPECT_EQ(p.m_out.m_nOutClineSw, 1);
             EXPECT_EQ(p.m_out.m_nOutCutDimSw, 0);
         }},
        {"SKIP only for undefined dimensions", {"$DXFNOTDEFCONVERT=SKIP"}, 1,
         [](const CZlDxfConvPrms& p) { EXPECT_EQ(p.m_in.m_nInNotDefCnv, 5); }},
        {"SKIP refused elsewhere", {"$DXFHVACONVERT=SKIP"}, 0, nullptr},
        {"dimension conversions", {"$DXFHEIKOUCONVERT=SYMB", "$DXF3PANGCONVERT=ANA", "$DXFKIJYUNCONVERT=SYMB",
                                   "$2PANGCONVERTLOGIC=OTHER"},
         1,
         [](const CZlDxfConvPrms& p) {
             // The number behind a word belongs to its option: SYMB is 4 for $DXFHEIKOUCONVERT but
             // 1 for $DXFKIJYUNCONVERT. One shared table for these words would break one of them.
             EXPECT_EQ(p.m_in.m_nInHeikouCnv, 4);
             EXPECT_EQ(p.m_in.m_nIn3pAngCnv, 1);
             EXPECT_EQ(p.m_in.m_nInKijyunCnv, 1);
             EXPECT_EQ(p.m_in.m_nIn2pAngLogic, 1);
         }},
        {"analysis off ignores its terminal", {"$DXFINDIMNANALYZE=OFF", "$DXFINDIMANALYZETMTYPE=junk"}, 1,
         [](const CZlDxfConvPrms& p) { EXPECT_EQ(p.m_in.m_nInDimAnalyzeTmType, 4); }},
        {"analysis on reads its terminal", {"$DXFINDIMNANALYZE=ON", "$DXFINDIMANALYZETMTYPE=SLSH"}, 1,
         [](const CZlDxfConvPrms& p) { EXPECT_EQ(p.m_in.m_nInDimAnalyzeTmType, 2); }},
        {"analysis other text", {"$DXFINDIMNANALYZE=MAYBE"}, 0, nullptr},
        {"pen options need a version", {"$DXFINPENMODE=LINEWUSER", "$DXFINCOL2PEN1=9"}, 1,
         [](const CZlDxfConvPrms& p) {
             // In a file without a version the pen keys are skipped without an error, so the list
             // for pen 1 remains "1" and not 9.
             EXPECT_EQ(p.m_in.m_nInPenMode, 0);
             EXPECT_EQ(p.m_in.m_strInColToPen[0], u"1");
         }},
        {"pen mode other text is ignored", {v1, "$DXFINPENMODE=LINEW", "$DXFINDATASPACE=PAPER"}, 1,
         [](const CZlDxfConvPrms& p) { EXPECT_EQ(p.m_in.m_nInPenMode, 0); }},
        {"empty pointer switch is 0", {"$DXFOUTPOINTERSWITCH="}, 1,
         [](const CZlDxfConvPrms& p) { EXPECT_EQ(p.m_out.m_nOutPointerSw, 0); }},
        {"pattern size", {"$DXFOUTPATTERNSZ=2.5mm", "$DXFINDPLCE=x"}, 1,
         [](const CZlDxfConvPrms& p) {
             // These two take the number at the start of the text and do not go through the strict
             // calculator: 2.5mm gives 2.5, and x, having no digits, gives 0 without failing.
             EXPECT_DOUBLE_EQ(p.m_out.m_dOutPatternSize, 2.5);
             EXPECT_EQ(p.m_in.m_nInDecPlaces, 0);
         }},
        {"pattern size not finite", {"$DXFOUTPATTERNSZ=1e999"}, 0,
         [](const CZlDxfConvPrms& p) { EXPECT_DOUBLE_EQ(p.m_out.m_dOutPatternSize, 1.0); }},
        {"version-gated output", {"$PRMVER=2", "$OUTSPLINEMODE=POLYLINE", "$OUTTOLERMODE=ANA", "$OUTLAYERMODE=DISPON"}, 1,
         [](const CZlDxfConvPrms& p) {
             // With version 2 these three keys are read. Under version 0, in the next row, the
             // same kind of key is skipped, so that even junk loads with result 1.
             EXPECT_EQ(p.m_nPrmVer, 2);
             EXPECT_EQ(p.m_out.m_nOutSplineMode, 1);
             EXPECT_EQ(p.m_out.m_nOutTolerMode, 2);
             EXPECT_EQ(p.m_out.m_nOutLayerMode, 1);
         }},
        {"version 0 leaves the gated output", {"$PRMVER=0", "$OUTSPLINEMODE=junk"}, 1,
         [](const CZlDxfConvPrms& p) { EXPECT_EQ(p.m_out.m_nOutSplineMode, 0); }},
        {"paper-space name", {"$DXFIN_PAPERSPACENAME=配置 1"}, 1,
         [](const CZlDxfConvPrms& p) { EXPECT_EQ(p.m_in.m_strInPaperSpaceName, u"配置 1"); }},
    };
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new object per row is needed because the version and the defaulted colour flag survive
        // from one load to the next; a shared object would make rows depend on their order.
        CZlDxfConvPrms p;
        // EXPECT and not ASSERT, so the check below still runs after a load that is meant to fail,
        // and one bad row does not hide the rest.
        EXPECT_EQ(load(p, c.lines), c.result);
        if (c.check) c.check(p);
    }
}

// Loads a value, saves the object and looks up what was written under the key. Several words can
// be read into one member value, but just one is written, so the saved text may differ from the
// loaded one: ON for $DXFINANOTPROPSW comes back as HEADER.
TEST_F(DxfPrmDecode, SavedTexts) {
    struct Case {
        const char* name;
        QStringList lines;
        const char* key;
        // UTF-16 text, compared after conversion to QString.
        const char16_t* saved;
    };
    const std::vector<Case> cases = {
        {"scale text kept", {"$DXFINPSCL=1/50"}, "$DXFINPSCL", u"1/50"},
        {"colour user saved as default", {"$DXFOUTCOLORTYPE=COLOR_USER"}, "$DXFOUTCOLORTYPE", u"COLOR_DEFAULT"},
        {"CLT saved as CLT", {"$OUTLINEKINDSWITCH=CLT"}, "$OUTLINEKINDSWITCH", u"CLT"},
        {"user kind saved as USR", {"$OUTLINEKINDSWITCH=MINE"}, "$OUTLINEKINDSWITCH", u"USR"},
        {"analysis off", {"$DXFINDIMNANALYZE=OFF"}, "$DXFINDIMANALYZETMTYPE", u"ARRW"},
        {"analysis off switch", {"$DXFINDIMNANALYZE=OFF"}, "$DXFINDIMNANALYZE", u"OFF"},
        {"reals with five places", {"$DXFINARROWSIZE=2.5"}, "$DXFINARROWSIZE", u"2.50000"},
        {"skip", {"$DXFNOTDEFCONVERT=SKIP"}, "$DXFNOTDEFCONVERT", u"SKIP"},
        {"word also read saved as first", {"$DXFINANOTPROPSW=ON"}, "$DXFINANOTPROPSW", u"HEADER"},
        {"win font other text", {"$DXFOUTWINFONTSW=x"}, "$DXFOUTWINFONTSW", u"STD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CZlDxfConvPrms p;
        EXPECT_EQ(load(p, c.lines), 1);
        EXPECT_EQ(savedValue(p, QString::fromLatin1(c.key)), QString::fromUtf16(c.saved));
    }
}

// Members that have no written form fail the save before any file exists.
TEST_F(DxfPrmDecode, UnencodableValuesFailTheSave) {
    // Each row puts a single member on a number its option has no word for. The 5 for HVA and
    // parallel is the SKIP value, which is valid for undefined dimensions alone, as ValueTable
    // shows.
    const std::vector<std::pair<const char*, std::function<void(CZlDxfConvPrms&)>>> cases = {
        {"string width 2", [](CZlDxfConvPrms& p) { p.m_in.m_nInStrWidthSw = 2; }},
        {"HVA skip", [](CZlDxfConvPrms& p) { p.m_in.m_nInHvaCnv = 5; }},
        {"parallel skip", [](CZlDxfConvPrms& p) { p.m_in.m_nInHeikouCnv = 5; }},
        {"terminal 5", [](CZlDxfConvPrms& p) { p.m_in.m_nInTmDot = 5; }},
        {"analysis terminal 7", [](CZlDxfConvPrms& p) { p.m_in.m_nInDimAnalyzeTmType = 7; }},
        {"data type 4", [](CZlDxfConvPrms& p) { p.m_out.m_nOutDataType = 4; }},
        {"font switch 3", [](CZlDxfConvPrms& p) { p.m_out.m_nOutFontNameSw = 3; }},
        {"hatch 3", [](CZlDxfConvPrms& p) { p.m_out.m_nOutHatchSw = 3; }},
        {"text dimension 2", [](CZlDxfConvPrms& p) { p.m_out.m_nOutTextDimSw = 2; }},
        {"tolerance 3", [](CZlDxfConvPrms& p) { p.m_out.m_nOutTolerMode = 3; }},
    };
    for (const auto& [name, change] : cases) {
        SCOPED_TRACE(name);
        CZlDxfConvPrms p;
        change(p);
        EXPECT_EQ(p.ckSaveParamFile(path(QStringLiteral("bad.pry"))), 0);
        // The rows share one file name, so a file left behind by one row would make the following
        // rows fail too.
        EXPECT_FALSE(QFile::exists(path(QStringLiteral("bad.pry"))));
    }
    // Values without a token that are not refused leave their slot empty.
    CZlDxfConvPrms p;
    // Unlike the members above, these two do not stop the save; an unknown number is written as an
    // empty value.
    p.m_out.m_nOutStdDimSw = 9;
    p.m_in.m_nInPenMode = 9;
    EXPECT_EQ(savedValue(p, QStringLiteral("$DXFOUTSTDDIMSWITCH")), u"");
    EXPECT_EQ(savedValue(p, QStringLiteral("$DXFINPENMODE")), u"");
}

// A file without a colour type sets a flag in the object, and from then on that object ignores
// colour options in later files. The second half loads the same lines into a new object to show
// that they work there.
TEST_F(DxfPrmDecode, ColourTypeMissingIsRememberedByTheObject) {
    CZlDxfConvPrms p;
    EXPECT_EQ(load(p, {"$PRMVER=2"}), 1);
    EXPECT_EQ(p.m_bOutColorTypeDefaulted, 1);
    EXPECT_EQ(p.m_aValues.size(), kDxfPrmSlotCn);
    // Slot 134 holds the colour type and slots 135 to 142 the colours of pens 1 to 8. Inserting a
    // slot before them shifts these indices.
    EXPECT_EQ(p.m_aValues[134], u"COLOR_DEFAULT");
    // The default colours do not follow the pen numbers: pen 2 gets 3 and pen 3 gets 2.
    const char* pens[8] = {"1", "3", "2", "5", "6", "4", "7", "8"};
    for (int n = 0; n < 8; ++n)
        EXPECT_EQ(p.m_aValues[135 + n], QString::fromLatin1(pens[n]));
    // A later file with colour options does not change them in this object.
    EXPECT_EQ(load(p, {"$DXFOUTCOLORTYPE=LAYER_COLOR", "$OUTPENTYPE1=9"}), 1);
    // LAYER_COLOR would give 3 and the pen key 9, as in the new object below; the flag from the
    // first load keeps 0 and 1.
    EXPECT_EQ(p.m_out.m_nOutColorType, 0);
    EXPECT_EQ(p.m_out.m_nOutPenColor[0], 1);
    // The version stays from the earlier load.
    EXPECT_EQ(p.m_nPrmVer, 2);

    CZlDxfConvPrms fresh;
    EXPECT_EQ(load(fresh, {"$DXFOUTCOLORTYPE=LAYER_COLOR", "$OUTPENTYPE1=9"}), 1);
    EXPECT_EQ(fresh.m_out.m_nOutColorType, 3);
    EXPECT_EQ(fresh.m_out.m_nOutPenColor[0], 9);
    EXPECT_EQ(fresh.m_bOutColorTypeDefaulted, 0);
    EXPECT_EQ(fresh.m_nPrmVer, -1);
}

// ckSetDefault() is a partial reset. The test loads values that differ from the defaults, then
// checks which return to them and which stay.
TEST_F(DxfPrmDecode, SetDefaultKeepsNameScaleTextAndPenTables) {
    CZlDxfConvPrms p;
    ASSERT_EQ(load(p, {"$PRMVER=2", "$DXFIN_PAPERSPACENAME=Layout1", "$DXFINPSCL=1/20", "$DXFINCOL2PEN1=",
                       "$DXFINCOL2PEN4=1-255", "$DXFINCOL2PEND=6", "$DXFINLNW2PEND=2", "$DXFINDATASPACE=PAPER",
                       "$COMMENT=c", "$DXFOUTDATATYPESW=GX3"}),
              1);
    // Real copies are needed, since the reset works on the same object and a pointer to its arrays
    // would compare them with themselves.
    uint8_t colours[256], widths[25];
    std::copy(std::begin(p.m_in.m_byInColorPen), std::end(p.m_in.m_byInColorPen), colours);
    std::copy(std::begin(p.m_in.m_byInLnwPen), std::end(p.m_in.m_byInLnwPen), widths);
    // Index 0 lies outside the 1-255 list of pen 4 and takes the default pen, given as 6 in the
    // file and held as 7. Index 200 is inside the list and gets 4.
    EXPECT_EQ(colours[0], 7);
    EXPECT_EQ(colours[200], 4);
    const QStringList values = p.m_aValues;
    p.ckSetDefault();
    EXPECT_EQ(p.m_in.m_strInPaperSpaceName, u"Layout1");
    EXPECT_EQ(p.m_in.m_strInPaperScale, u"1/20");
    // The number returns to 2.0 while its text still reads 1/20, so after a reset the text cannot
    // be used to tell the scale in force.
    EXPECT_DOUBLE_EQ(p.m_in.m_dInPaperScale, 2.0);
    EXPECT_TRUE(std::equal(std::begin(colours), std::end(colours), p.m_in.m_byInColorPen));
    EXPECT_TRUE(std::equal(std::begin(widths), std::end(widths), p.m_in.m_byInLnwPen));
    EXPECT_EQ(p.m_in.m_nInDataSpace, 0);
    // The pen options go back to their defaults, but the two lookup tables built from them do not,
    // as compared above.
    EXPECT_EQ(p.m_in.m_nInColToPenDefault, 0);
    EXPECT_EQ(p.m_in.m_strInColToPen[0], u"1");
    EXPECT_EQ(p.m_out.m_nOutDataType, 3);
    EXPECT_TRUE(p.m_strComment.isEmpty());
    // The raw slot texts and the version also outlive the reset, so code that reads m_aValues
    // afterwards still sees the loaded file.
    EXPECT_EQ(p.m_aValues, values);
    EXPECT_EQ(p.m_nPrmVer, 2);
}

// ckResetDxfOutLineType() refills the name list according to the kind now in the object, taking
// user names from the slot texts of the last load.
TEST_F(DxfPrmDecode, ResetOutLineType) {
    struct Case {
        int kind;
        const char16_t* second; // name of line type 2 afterwards
    };
    // Kind 7 is unknown and must leave the names alone. Kind 2 takes "mine" from the file in upper
    // case.
    const Case cases[] = {{0, u"HIDDEN"}, {1, u"HIDDEN"}, {3, u"M_HIDDEN"}, {2, u"MINE"}, {7, u"KEPT"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        CZlDxfConvPrms p;
        // Loaded as GX3 so that "mine" is kept in its slot without becoming a name yet.
        ASSERT_EQ(load(p, {"$OUTLINEKINDSWITCH=GX3", "$OUTLTYPE2=mine"}), 1);
        // A marker no table contains: where KEPT is still found afterwards, the reset did not
        // write.
        p.m_out.m_strOutLineType[1] = QStringLiteral("KEPT");
        p.m_out.m_strOutLineType[2] = QStringLiteral("KEPT");
        p.m_out.m_nOutLineKindSw = c.kind;
        p.ckResetDxfOutLineType();
        EXPECT_EQ(p.m_out.m_strOutLineType[1], QString::fromUtf16(c.second));
        // The user kind leaves the names whose slot is empty.
        if (c.kind == 2) {
            // The file had no $OUTLTYPE3, so there is nothing to copy for this name.
            EXPECT_EQ(p.m_out.m_strOutLineType[2], u"KEPT");
        } else if (c.kind == 3) {
            // The reset uses names with the prefix M_ for kind 3, whereas loading CLT leaves the
            // plain ones. The last element shows that the whole list is filled.
            EXPECT_EQ(p.m_out.m_strOutLineType[15], u"M_PHANTOMX2");
        } else if (c.kind == 0) {
            EXPECT_EQ(p.m_out.m_strOutLineType[2], u"DOT");
        }
    }
}

// ---------------------------------------------------------------- calculator texts

TEST(DxfPrmEvalReal, ArithmeticAtSeveralScales) {
    struct Case {
        const char* text;
        double value;
    };
    // Covers blanks around a number, nested signs, ^ as power (2^10 = 1024) and a function call.
    const Case cases[] = {
        {"1/50", 0.02}, {"0.001", 1e-3}, {"1e7", 1e7}, {"(2+3)*4", 20}, {"2^10", 1024},
        {" 7 ", 7}, {"-(-5)", 5}, {"sqrt(16)", 4}, {"1/3", 1.0 / 3}, {"123456.789*1000", 123456789},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // No row expects -1, so a call that returned 1 without storing a result would be noticed.
        double v = -1;
        EXPECT_EQ(kDxfPrmEvalReal(QString::fromLatin1(c.text), 0, 1e15, &v), 1);
        // The tolerance is relative: 123456789 may be off by about 0.0001, while 0.001 must match
        // to 1e-15. A row expecting 0 would need an exact match.
        EXPECT_NEAR(v, c.value, std::abs(c.value) * 1e-12);
    }
    double v = 5;
    // Empty text succeeds and stores nothing. The 5 lies outside the range 0 to 1, which shows
    // that the old value is not clamped either.
    EXPECT_EQ(kDxfPrmEvalReal(QString(), 0, 1, &v), 1);
    EXPECT_EQ(v, 5);
    // Bounds are inclusive; a value outside is clamped and fails.
    EXPECT_EQ(kDxfPrmEvalReal(QStringLiteral("1e-3"), 1e-3, 1e7, &v), 1);
    EXPECT_EQ(v, 1e-3);
    EXPECT_EQ(kDxfPrmEvalReal(QStringLiteral("1e7"), 1e-3, 1e7, &v), 1);
    EXPECT_EQ(v, 1e7);
    // The product is 10000001, one above the limit.
    EXPECT_EQ(kDxfPrmEvalReal(QStringLiteral("1e7*1.0000001"), 1e-3, 1e7, &v), 0);
    EXPECT_EQ(v, 1e7);
    EXPECT_EQ(kDxfPrmEvalReal(QStringLiteral("0.00099999"), 1e-3, 1e7, &v), 0);
    EXPECT_EQ(v, 1e-3);
}

// Option texts come from files: anything but plain arithmetic is refused and leaves the value.
TEST(DxfPrmEvalReal, RefusesAllButArithmetic) {
    // Nesting has a limit between these two: 200 brackets are accepted and 300 refused. The long
    // sum has no brackets at all, yet its 3000 additions are refused as well.
    const QString deepOk = QString(200, u'(') + u'1' + QString(200, u')');
    const QString tooDeep = QString(300, u'(') + u'1' + QString(300, u')');
    QString longSum = QStringLiteral("1");
    for (int i = 0; i < 3000; ++i)
        longSum += QStringLiteral("+1");
    // The text with the NUL is built with an explicit length of 3, since otherwise it would end at
    // the NUL and be read as a plain 1.
    const QString refused[] = {
        QStringLiteral("x"),          QStringLiteral("a=5"),         QStringLiteral("1;2"),
        QStringLiteral("1/0"),        QStringLiteral("\"s\""),       QStringLiteral("1?2:3"),
        QStringLiteral("1<2"),        QStringLiteral("_pi"),         QStringLiteral("pi"),
        QStringLiteral("system(1)"),  QStringLiteral("1,2"),         QStringLiteral("１/５０"),
        QStringLiteral("1e999"),      QString::fromUtf16(u"1\u00002", 3),          QStringLiteral("(1"),
        QStringLiteral("1)"),         QStringLiteral("$x"),          QStringLiteral("1\n;x=2"),
        tooDeep,                      longSum,
    };
    for (const QString& text : refused) {
        // Cut to 40 characters because the long sum alone has 6001.
        SCOPED_TRACE(text.left(40).toStdString());
        double v = 42;
        // The wide range rules out a failure by bounds. A refused text differs from an
        // out-of-range result: the old value stays, where the other is replaced by the nearest
        // bound.
        EXPECT_EQ(kDxfPrmEvalReal(text, -1e300, 1e300, &v), 0);
        EXPECT_EQ(v, 42);
    }
    double v = 0;
    EXPECT_EQ(kDxfPrmEvalReal(deepOk, 0, 10, &v), 1);
    EXPECT_EQ(v, 1);
}

// A refused text in a file fails the load and keeps the member.
TEST_F(DxfPrmDecode, RefusedExpressionFailsTheLoad) {
    CZlDxfConvPrms p;
    // The key ends at the first equals sign, which leaves a=3 as the value, and an assignment is
    // not arithmetic.
    EXPECT_EQ(load(p, {"$DXFINOVERSHOOT=a=3"}), 0);
    EXPECT_DOUBLE_EQ(p.m_in.m_dInOvershoot, 1.0);
    // The same object loads again after the failure, and (1+2)*3 = 9 is stored.
    EXPECT_EQ(load(p, {"$DXFINDIMSPAN=(1+2)*3"}), 1);
    EXPECT_DOUBLE_EQ(p.m_in.m_dInDimSpan, 9.0);
}

} // namespace
