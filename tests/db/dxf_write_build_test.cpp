// The bridge's builders driven directly, one record of each kind, written in every version and
// read back; the entry points in library mode; the engine write pass.
#include "tests/db/dxf_write_support.h"

#include "db/dxf/read/text_codes.h"
#include "db/geom/mvar.h"
#include "platform/paths.h"

#include <QFileInfo>

#include <cmath>

using namespace dxfwrite;

namespace {

// Shorthand for a point; z is 0 unless given. Some records reuse the third value for something
// other than a height, as the arc, the start tangent and the hatch vertices below do.
Pos3D_t pt(double x, double y, double z = 0.0) {
    return Pos3D_t{x, y, z};
}

// Adds one shared drawing to WriteFixture, so that one test can write it in every version while
// another checks its values. An expectation on group values in the tests usually depends on an
// input set in buildAll(), so change the two together.
class DxfWriteBuild : public WriteFixture {
protected:
    // One record of every kind, a block with a line and the header variables.
    void buildAll() {
        // Opens the write that all the builder calls below add to. buildAll() leaves it open: the
        // caller ends it with finish(), and a caller that loops gets a new write on each pass.
        begin();
        EXPECT_TRUE(brWriteDxfHeaderIntData(ctx, owner, QStringLiteral("$ORTHOMODE"), 0));
        EXPECT_TRUE(brWriteDxfHeaderFltData(ctx, owner, QStringLiteral("$TRACEWID"), 0.05));
        EXPECT_TRUE(brWriteDxfHeader2DpntData(ctx, owner, QStringLiteral("$LIMMIN"), 1, 2));
        EXPECT_TRUE(brWriteDxfHeader3DpntData(ctx, owner, QStringLiteral("$EXTMIN"), 1, 2, 0));
        EXPECT_TRUE(brWriteDxfHeaderIntData(ctx, owner, QStringLiteral("$CECOLOR"), 3));
        EXPECT_TRUE(brWriteDxfHeaderIntData(ctx, owner, QStringLiteral("$CELWEIGHT"), 25));
        EXPECT_TRUE(brWriteDxfHeaderFltData(ctx, owner, QStringLiteral("$VEDEZ"), 0.25));
        // A name the builder does not know is refused, and the read-back test also checks that it
        // left nothing in the file.
        EXPECT_FALSE(brWriteDxfHeaderIntData(ctx, owner, QStringLiteral("$NOSUCHVAR"), 1));

        CDXFTabLtypeMember_t lt;
        lt.m_strName = QStringLiteral("HIDDEN");
        lt.m_strDesc = QStringLiteral("Hidden __ __");
        lt.m_nElements = 2;
        // The pattern length is the sum of the absolute element lengths: 6.35 + 3.175 = 9.525. The
        // sign only tells a dash from a gap.
        lt.m_dLength = 9.525;
        lt.m_aElements = {6.35, -3.175};
        EXPECT_TRUE(brWriteDxfTableLtypeData(ctx, owner, lt));
        CDXFTabLtypeMember_t many;
        many.m_strName = QStringLiteral("MANY");
        many.m_nElements = 200;
        // Even indexes give dashes of 1.0 and odd ones gaps of 0.5, so 100 pairs of 1.5 make the
        // length of 150 set below. The large count shows that long element lists are not cut.
        for (int i = 0; i < 200; ++i) many.m_aElements.push_back(i % 2 ? -0.5 : 1.0);
        many.m_dLength = 150.0;
        EXPECT_TRUE(brWriteDxfTableLtypeData(ctx, owner, many));
        // A line type with no elements is still a valid record. It must be accepted and come back
        // without any group 49.
        CDXFTabLtypeMember_t none;
        none.m_strName = QStringLiteral("NODASH");
        EXPECT_TRUE(brWriteDxfTableLtypeData(ctx, owner, none));

        CDXFTabLayerMember_t layer;
        layer.m_strName = QStringLiteral("L1");
        layer.m_nColor = 1;
        layer.m_strLineType = QStringLiteral("HIDDEN");
        EXPECT_TRUE(brWriteDxfTableLayerData(ctx, owner, layer));
        // A layer without a name is refused, unlike the line type without dashes above.
        CDXFTabLayerMember_t nameless;
        EXPECT_FALSE(brWriteDxfTableLayerData(ctx, owner, nameless));

        CDXFTabStyleMember_t st;
        // The first TEXT below names no style and still reads back with STANDARD, so this entry
        // also covers that default.
        st.m_strName = QStringLiteral("STANDARD");
        st.m_strFont = QStringLiteral("txt");
        st.m_dWidthFactor = 0.8;
        st.m_strFullFont = QStringLiteral("MS Gothic");
        st.m_nFontFlags = 0x31;
        EXPECT_TRUE(brWriteDxfTableStyleData(ctx, owner, st));
        CDXFTabDimStyleMember_t ds;
        ds.m_strName = QStringLiteral("DS");
        ds.m_nDIMTOFL = 255;
        ds.m_dDIMTXT = 2.5;
        EXPECT_TRUE(brWriteDxfTableDimStyleData(ctx, owner, ds));
        CDXFTabVPortMember_t vp(0, 0, 100, 50);
        vp.m_strName = QStringLiteral("*Active");
        EXPECT_TRUE(brWriteDxfTableVPort(ctx, owner, vp));
        CDXFTabViewMember_t view;
        view.m_strName = QStringLiteral("V");
        EXPECT_TRUE(brWriteDxfTableView(ctx, owner, view));

        CDXFBlockMember_t blk;
        blk.m_strName = QStringLiteral("Blkあ");
        blk.m_strLayer = QStringLiteral("0");
        EXPECT_TRUE(brWriteDxfBlockData(ctx, owner, blk));
        // The builder changes the caller's record: the Latin letters are put in upper case and the
        // Japanese letter stays as it is. Later references to the block use this form.
        EXPECT_EQ(blk.m_strName, QStringLiteral("BLKあ"));
        CDXFBlockMember_t again;
        // Differs from the first block only in case, so it counts as a duplicate and is refused.
        again.m_strName = QStringLiteral("blkあ");
        EXPECT_FALSE(brWriteDxfBlockData(ctx, owner, again));
        // The last argument of an entity builder picks the target: a block name, or nullptr for
        // model space. This spelling differs in case from the stored name, so the lookup has to
        // ignore case.
        const QString block = QStringLiteral("blkあ");
        CDXFLineMember_t inBlock;
        inBlock.m_strLayer = QStringLiteral("0");
        inBlock.m_pos[1] = pt(5, 5);
        EXPECT_TRUE(brWriteDxfLineData(ctx, owner, inBlock, &block));
        // An unknown block makes the call fail instead of sending the line to model space. The
        // same record is used as for the good call, so only the block name can be the cause.
        const QString unknown = QStringLiteral("NOPE");
        EXPECT_FALSE(brWriteDxfLineData(ctx, owner, inBlock, &unknown));

        CDXFLineMember_t line;
        line.m_strLayer = QStringLiteral("L1");
        line.m_pos[0] = pt(1, 2);
        line.m_pos[1] = pt(3, 4);
        EXPECT_TRUE(brWriteDxfLineData(ctx, owner, line, nullptr));
        CDXFCircMember_t circle;
        circle.m_strLayer = QStringLiteral("0");
        circle.m_pos = pt(10, 10);
        circle.m_dValue = 5;
        EXPECT_TRUE(brWriteDxfCircData(ctx, owner, circle, nullptr));
        CDXFLineMember_t arc;
        arc.m_strLayer = QStringLiteral("0");
        arc.m_pos[0] = pt(0, 0);
        // An arc borrows the line record, and its second point is not a position: the three
        // numbers 4, 30 and 120 travel in the x, y and z slots.
        arc.m_pos[1] = pt(4, 30, 120);
        EXPECT_TRUE(brWriteDxfArcData(ctx, owner, arc, nullptr));
        CDXFCircMember_t point;
        point.m_strLayer = QStringLiteral("0");
        point.m_pos = pt(7, 8);
        EXPECT_TRUE(brWriteDxfPointData(ctx, owner, point, nullptr));
        CDXFInsertMember_t ins;
        ins.resetForWrite(QStringLiteral("BLKあ"), 20, 20);
        ins.m_strLayer = QStringLiteral("0");
        // Three different factors, so that a mix-up between groups 41, 42 and 43 shows when they
        // are read back.
        ins.m_dScaleX = 2;
        ins.m_dScaleY = 3;
        ins.m_dScaleZ = 4;
        ins.m_nLineWeight = -1;
        EXPECT_TRUE(brWriteDxfInsertData(ctx, owner, ins, nullptr));
        CDXFSolidMember_t solid;
        solid.m_strLayer = QStringLiteral("0");
        solid.m_pos[1] = pt(1, 0);
        solid.m_pos[2] = pt(0, 1);
        solid.m_pos[3] = pt(1, 1);
        EXPECT_TRUE(brWriteDxfSolidData(ctx, owner, solid, nullptr));
        CDXFTextMember_t text;
        text.m_strLayer = QStringLiteral("0");
        // Both alignment points and a vertical justification are set, but m_nHJustify is left at
        // its default. The file must then hold neither group 11 nor group 73 for this text.
        text.m_posAlign1 = pt(1, 1);
        text.m_posAlign2 = pt(9, 9);
        text.m_dHeight = 2.5;
        text.m_strText = QStringLiteral("left 左");
        text.m_nVJustify = 2;
        EXPECT_TRUE(brWriteDxfTextData(ctx, owner, text, nullptr));
        // The record is used again, so the points, height and vertical justification carry over.
        // The horizontal justification of 1 is what brings group 11 into the file this time.
        text.m_strText = QStringLiteral("centre");
        text.m_nHJustify = 1;
        text.m_strStyle = QStringLiteral("STANDARD");
        EXPECT_TRUE(brWriteDxfTextData(ctx, owner, text, nullptr));
        CDXFMtextMember_t mt;
        mt.m_strLayer = QStringLiteral("0");
        // The position of the MTEXT goes in m_extrusion: the 30 given here is read back as group
        // 10.
        mt.m_extrusion = pt(30, 30);
        mt.m_dHeight = 2.5;
        // Carries a _T( ... ) wrapper that the builder has to take out while keeping the
        // formatting codes inside it.
        mt.m_strText = QStringLiteral("12{_T(\\H0.50x;\\S ^ .5)}\\Pnext");
        mt.m_nAttach = 1;
        mt.m_posXDir = pt(1, 0);
        EXPECT_TRUE(brWriteDxfMtextData(ctx, owner, mt, nullptr));
        CDXFEllipseMember_t el;
        el.m_strLayer = QStringLiteral("0");
        el.m_posCentre = pt(50, 0);
        el.m_posMajor = pt(10, 0);
        el.m_dRatio = 0.5;
        el.m_dEnd = 2 * M_PI;
        EXPECT_TRUE(brWriteDxfEllipseData(ctx, owner, el, nullptr));
        CDXFDimensionMember_t dim;
        dim.m_strLayer = QStringLiteral("0");
        // Names the block and the dimension style built above, so the references in the finished
        // file lead to entries that exist.
        dim.m_strBlock = QStringLiteral("BLKあ");
        dim.m_strStyle = QStringLiteral("DS");
        dim.m_posDef = pt(0, 10);
        dim.m_posTextMid = pt(5, 11);
        dim.m_posDef13 = pt(0, 0);
        dim.m_posDef14 = pt(10, 0);
        dim.m_nType = 32;
        dim.m_dMeasure = 10;
        EXPECT_TRUE(brWriteDxfDimlData(ctx, owner, dim, nullptr));
        CDXFSplineMember_t sp;
        sp.m_strLayer = QStringLiteral("0");
        sp.m_nDegree = 3;
        // A spline needs controls + degree + 1 knots, here 4 + 3 + 1 = 8. The fourfold 0 and 1
        // make the curve start and end on its outer control points.
        sp.m_aKnots = {0, 0, 0, 0, 1, 1, 1, 1};
        sp.m_aControls = {pt(0, 0), pt(1, 2), pt(3, 2), pt(4, 0)};
        // Only z is set, and this counts as no start tangent: group 12 must be missing from the
        // file. The end tangent below has an x of 1 and must appear as group 13.
        sp.m_posStartTan = pt(0, 0, 5);
        sp.m_posEndTan = pt(1, 0, 0);
        EXPECT_TRUE(brWriteDxfSplineData(ctx, owner, sp, nullptr));
        CDXFLWPolylineMember_t lw;
        lw.m_strLayer = QStringLiteral("0");
        // A polyline without vertices is refused. The same record passes once the count and the
        // list are filled in, so the refusal left it usable. The leader and the tolerance below
        // follow the same pattern, the tolerance with its empty text.
        EXPECT_FALSE(brWriteDxfLWPolylineData(ctx, owner, lw, nullptr));
        lw.m_nVertices = 3;
        lw.m_pVertices = {{0, 0, 0, 0, 0}, {10, 0, 0, 0, 1}, {10, 10, 0, 0, 0}};
        EXPECT_TRUE(brWriteDxfLWPolylineData(ctx, owner, lw, nullptr));
        CDXFLeaderMember_t ld;
        ld.m_strLayer = QStringLiteral("0");
        ld.m_strStyle = QStringLiteral("DS");
        EXPECT_FALSE(brWriteDxfLeaderData(ctx, owner, ld, nullptr));
        ld.m_nVertices = 2;
        ld.m_pVertices = {pt(0, 0), pt(5, 5)};
        // A value other than 0 or 1, to show that the arrow setting is written as a plain flag:
        // group 71 reads back as 1.
        ld.m_nArrow = 7;
        EXPECT_TRUE(brWriteDxfLeaderData(ctx, owner, ld, nullptr));
        CDXFToleranceMember_t tol;
        tol.m_strLayer = QStringLiteral("0");
        tol.m_strStyle = QStringLiteral("DS");
        EXPECT_FALSE(brWriteDxfToleranceData(ctx, owner, tol, nullptr));
        tol.m_strText = QStringLiteral("{\\Fgdt;j}%%v0.1");
        EXPECT_TRUE(brWriteDxfToleranceData(ctx, owner, tol, nullptr));
        CDXFWipeoutMember_t wo;
        wo.m_strLayer = QStringLiteral("0");
        wo.m_nClipVertices = 2;
        // Two clip points stand for opposite corners of a rectangle, here the unit square around
        // the origin.
        wo.m_aClip = {{-0.5, -0.5}, {0.5, 0.5}};
        EXPECT_TRUE(brWriteDxfWipeoutData(ctx, owner, wo, nullptr));
        // The cases differ in name and pattern type. Both SOLID rows get m_nSolid = 1, so the type
        // alone separates them, and the read-back test relies on this order of the three hatches.
        for (const auto& [name, type] : {std::pair{"SOLID", 1}, std::pair{"SOLID", 0}, std::pair{"ANSI31", 1}}) {
            CDXFHatchMember_t h;
            h.m_strLayer = QStringLiteral("0");
            h.m_strPattern = QString::fromLatin1(name);
            h.m_nSolid = QString::fromLatin1(name) == QStringLiteral("SOLID") ? 1 : 0;
            h.m_nPatternType = type;
            CDXFHatchLoop_t loop;
            loop.m_nFlags = 1;
            for (int k = 0; k < 4; ++k) {
                CDXFHatchEdge_t e;
                // The fifth entry repeats the first, so that k + 1 stays in range and the last
                // edge closes the square: for k = 3 it runs from (100, 10) to (100, 0) after the
                // shift by 100 in x.
                const double x[5] = {0, 10, 10, 0, 0}, y[5] = {0, 0, 10, 10, 0};
                e.m_pos[0] = pt(x[k] + 100, y[k]);
                e.m_pos[1] = pt(x[k + 1] + 100, y[k + 1]);
                loop.m_aEdges.push_back(e);
            }
            h.m_aLoops.push_back(loop);
            // Every hatch gets a pattern line, the solid ones too, so a missing pattern group in
            // the file is the writer's choice and not a lack of input.
            CDXFHatchPatternLine_t pl;
            pl.m_dAngle = 45;
            pl.m_posOffset = {-2.2, 2.2};
            pl.m_aDashes = {QStringLiteral("1.5"), QStringLiteral("-0.5")};
            h.m_aPatternLines.push_back(pl);
            EXPECT_TRUE(brWriteDxfHatchData(ctx, owner, h, nullptr));
        }
        CDXFPolylineMember_t pl;
        pl.m_strLayer = QStringLiteral("0");
        pl.m_nFlags = 4;
        pl.m_nCurveType = 6;
        for (int k = 0; k < 3; ++k) {
            CDXFVertexMember_t v;
            v.m_strLayer = QStringLiteral("0");
            v.m_pos = pt(k * 5, k % 2);
            pl.m_pVertices.push_back(v);
        }
        EXPECT_TRUE(brWriteDxfSplnPolylineData(ctx, owner, pl, nullptr));
        QString seed;
        // Asked for after all the records, because $HANDSEED has to lie beyond the handles already
        // given out. The value then goes back in as an ordinary header string.
        brGetHandSeed(seed, ctx, owner);
        EXPECT_FALSE(seed.isEmpty());
        EXPECT_LE(seed.size(), 19);
        EXPECT_TRUE(brWriteDxfHeaderStrData(ctx, owner, QStringLiteral("$HANDSEED"), seed));
    }
};

TEST_F(DxfWriteBuild, OneRecordOfEachKindInEveryVersion) {
    for (const VersionRow& v : kVersionCodes) {
        SCOPED_TRACE(v.acadver);
        // Each version needs its own build, since finish() ends the write. The code in the file
        // name keeps the results apart.
        buildAll();
        const QString file = path(QStringLiteral("all_%1.dxf").arg(v.code));
        ASSERT_EQ(finish(file, v.code), 1);
        ezdxfClean(file);
        ogrReads(file);
        ASSERT_TRUE(readBack(file));
        // Besides being readable by the outside checkers, the file must state the version asked
        // for. The header item holds a text id, which brGetText turns back into a string.
        const std::optional<morrit::Item> version = morrit::engGetHeaderVar(1, "$ACADVER", 1);
        ASSERT_TRUE(version);
        EXPECT_EQ(brGetText(1, version->text), QString::fromLatin1(v.acadver));
    }
}

// Concentrates on what the round trip drops, fills in or normalises, since a file can be well
// formed and still hold wrong values.
TEST_F(DxfWriteBuild, ValuesAndGroupsAsBuilt) {
    buildAll();
    const QString file = path(QStringLiteral("all.dxf"));
    ASSERT_EQ(finish(file, 3), 1);
    const morrit::Space* sp = readBack(file);
    ASSERT_TRUE(sp);
    const morrit::RecordList& ms = sp->modelSpace;
    const auto texts = recordsOf(ms, "TEXT");
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_FALSE(hasGroup(texts[0], 11));
    EXPECT_FALSE(hasGroup(texts[0], 73));
    EXPECT_EQ(textOf(texts[0], 7), QStringLiteral("STANDARD"));
    // Text outside ASCII may be stored in escaped form, so it is decoded before it is compared.
    EXPECT_EQ(brDecodeDxfText(textOf(texts[0], 1)), QStringLiteral("left 左"));
    EXPECT_TRUE(hasGroup(texts[1], 11));
    const auto inserts = recordsOf(ms, "INSERT");
    ASSERT_EQ(inserts.size(), 1u);
    EXPECT_EQ(morrit::engGetItemReal(inserts[0], 41), 2.0);
    EXPECT_EQ(morrit::engGetItemReal(inserts[0], 42), 3.0);
    EXPECT_EQ(morrit::engGetItemReal(inserts[0], 43), 4.0);
    EXPECT_EQ(textOf(inserts[0], 2), QStringLiteral("BLKあ"));
    const auto splines = recordsOf(ms, "SPLINE");
    ASSERT_EQ(splines.size(), 1u);
    EXPECT_FALSE(hasGroup(splines[0], 12));
    EXPECT_TRUE(hasGroup(splines[0], 13));
    const auto leaders = recordsOf(ms, "LEADER");
    ASSERT_EQ(leaders.size(), 1u);
    EXPECT_EQ(morrit::engGetItemInt(leaders[0], 71), 1);
    const auto mtexts = recordsOf(ms, "MTEXT");
    ASSERT_EQ(mtexts.size(), 1u);
    // The wrapper is gone: "_T(" is dropped and its closing parenthesis has become the ";" that
    // ends the stacked text. The braces and the other codes are unchanged.
    EXPECT_EQ(textOf(mtexts[0], 1), QStringLiteral("12{\\H0.50x;\\S ^ .5;}\\Pnext"));
    EXPECT_EQ(morrit::engGetItemReal(mtexts[0], 10), 30.0);
    const morrit::Record ds = morrit::engFindTableRecord(1, morrit::kTabDimstyle, "DS");
    ASSERT_TRUE(ds);
    // The style was built with m_nDIMTOFL = 255, a value that leaves the group out altogether
    // rather than being written as a number.
    EXPECT_FALSE(hasGroup(ds, 172));
    EXPECT_EQ(morrit::engGetItemReal(ds, 140), 2.5);
    const morrit::Record many = morrit::engFindTableRecord(1, morrit::kTabLtype, "MANY");
    ASSERT_TRUE(many);
    // Group 49 repeats once for each element, so the list is gathered and compared with the count
    // stored in group 73.
    EXPECT_EQ(morrit::engGetItemList(many, 49).size(), 200u);
    EXPECT_EQ(morrit::engGetItemInt(many, 73), 200);
    const morrit::Record nodash = morrit::engFindTableRecord(1, morrit::kTabLtype, "NODASH");
    ASSERT_TRUE(nodash);
    EXPECT_FALSE(hasGroup(nodash, 49));
    const morrit::Record style = morrit::engFindTableRecord(1, morrit::kTabStyle, "STANDARD");
    ASSERT_TRUE(style);
    EXPECT_EQ(morrit::engGetItemInt(style, 1071), 0x31);
    struct HeaderRow {
        const char* name;
        int group;
    };
    // $DIMTM is never set by buildAll(), so the writer has to supply it. For the two points the
    // last coordinate is looked up, y in group 20 and z in group 30, which shows that the whole
    // point was written.
    for (const HeaderRow& h : {HeaderRow{"$HANDSEED", 5}, {"$CECOLOR", 62}, {"$CELWEIGHT", 370}, {"$DIMTM", 40},
                               {"$LIMMIN", 20}, {"$EXTMIN", 30}}) {
        EXPECT_TRUE(morrit::engGetHeaderVar(1, h.name, h.group)) << h.name;
    }
    // $VEDEZ was accepted by the builder and is still absent here, so a true result does not
    // promise that a variable reaches the file.
    EXPECT_FALSE(morrit::engGetHeaderVar(1, "$VEDEZ", 40));
    EXPECT_FALSE(morrit::engGetHeaderVar(1, "$NOSUCHVAR", 70));
    // The block holds its line; the entity into an unknown block went nowhere.
    ASSERT_FALSE(sp->blocks.empty());
    // Stays 0 if no block has the name, so a lost block fails the test just as a lost line does.
    size_t lines = 0;
    for (const morrit::BlockEntry& b : sp->blocks)
        if (brGetText(1, b.name) == QStringLiteral("BLKあ")) lines = recordsOf(b.records, "LINE").size();
    EXPECT_EQ(lines, 1u);
    // Hatches as records (the reader explodes them unless asked not to).
    const morrit::Space* kept = readBack(file, 0);
    ASSERT_TRUE(kept);
    const auto hatches = recordsOf(kept->modelSpace, "HATCH");
    ASSERT_EQ(hatches.size(), 3u);
    // Only SOLID with type 1 is written without the pattern groups. SOLID with type 0 keeps them
    // although its solid flag is set, as does ANSI31.
    for (int g : {52, 41, 77, 78}) {
        EXPECT_FALSE(hasGroup(hatches[0], g)) << g;
        EXPECT_TRUE(hasGroup(hatches[1], g)) << g;
        EXPECT_TRUE(hasGroup(hatches[2], g)) << g;
    }
    EXPECT_EQ(morrit::engGetItemList(hatches[2], 49).size(), 2u);
}

// The lists in a record decide what is written, not the counts beside them. Sizes are chosen far
// from the declared or usual ones, so that a buffer or loop based on an estimate would lose items.
TEST_F(DxfWriteBuild, SplineItemsComeFromTheRecordWhateverItsCounts) {
    // Fewer knots than "controls - 4": every control point and knot still reaches the file.
    begin();
    CDXFSplineMember_t sp;
    sp.m_strLayer = QStringLiteral("0");
    sp.m_nDegree = 1;
    sp.m_nKnots = 2;
    // Declares 3 control points while the list below gets 40; group 73 must read back as 40.
    sp.m_nControls = 3;
    sp.m_aKnots = {0, 1};
    for (int i = 0; i < 40; ++i) sp.m_aControls.push_back(pt(i, i % 3));
    for (int i = 0; i < 7; ++i) sp.m_aFits.push_back(pt(i, 0));
    ASSERT_TRUE(brWriteDxfSplineData(ctx, owner, sp, nullptr));
    // A pattern line of far more dashes than any estimate: every dash is written.
    CDXFHatchMember_t h;
    h.m_strLayer = QStringLiteral("0");
    h.m_strPattern = QStringLiteral("MANY");
    CDXFHatchLoop_t loop;
    loop.m_nFlags = 2;
    CDXFHatchEdge_t poly;
    // With type 99 a single edge carries a whole polyline in m_aVertices, in place of one edge for
    // each side. The z of a vertex is its bulge, 0.5 on the last one.
    poly.m_nType = 99;
    poly.m_bClosed = 1;
    poly.m_aVertices = {pt(0, 0), pt(10, 0), pt(10, 10, 0.5)};
    loop.m_aEdges.push_back(poly);
    h.m_aLoops.push_back(loop);
    for (int l = 0; l < 3; ++l) {
        CDXFHatchPatternLine_t pl;
        pl.m_dAngle = 30 * l;
        pl.m_posOffset = {0, 1};
        // Dashes are kept as strings. Three lines of 300 dashes give the 900 groups 49 expected
        // below.
        for (int k = 0; k < 300; ++k) pl.m_aDashes << QString::number(k % 2 ? -0.01 : 0.02);
        h.m_aPatternLines.push_back(pl);
    }
    ASSERT_TRUE(brWriteDxfHatchData(ctx, owner, h, nullptr));
    const QString file = path(QStringLiteral("spline.dxf"));
    ASSERT_EQ(finish(file, 3), 1);
    const morrit::Space* s = readBack(file);
    ASSERT_TRUE(s);
    const auto splines = recordsOf(s->modelSpace, "SPLINE");
    ASSERT_EQ(splines.size(), 1u);
    EXPECT_EQ(morrit::engGetItemList(splines[0], 10).size(), 40u);
    // Group 41 holds the weights: there is one for each of the 40 control points, though the
    // record sets none here.
    EXPECT_EQ(morrit::engGetItemList(splines[0], 41).size(), 40u);
    EXPECT_EQ(morrit::engGetItemList(splines[0], 11).size(), 7u);
    EXPECT_EQ(morrit::engGetItemInt(splines[0], 73), 40);
    const morrit::Space* kept = readBack(file, 0);
    ASSERT_TRUE(kept);
    const auto hatches = recordsOf(kept->modelSpace, "HATCH");
    ASSERT_EQ(hatches.size(), 1u);
    EXPECT_EQ(morrit::engGetItemList(hatches[0], 49).size(), 900u);
    // A bulge is written for each of the three vertices, also where it is 0.
    EXPECT_EQ(morrit::engGetItemList(hatches[0], 42).size(), 3u);
    ezdxfClean(file);
}

// Checks how a layer name is rewritten with library mode on and off, then that the entry points in
// library mode hand out no database, add no record and write no file.
TEST_F(DxfWriteBuild, LibraryModeEscapesAndAnswersNothing) {
    struct Row {
        int library;
        const char* name;
        const char* expect;
    };
    const Row rows[] = {{1, "a b", "a_b"}, {0, "a b", "a b"}, {1, "不可", "\\M+195733F"}, {0, "❶", "\\U+2776"}};
    for (const Row& row : rows) {
        _CKMVar::sm_bUseOpenDirectIF = row.library;
        // A write is opened only for the rows with the mode off. The result of the layer call is
        // therefore not tested; what counts is the name it leaves in the record.
        if (!row.library) begin();
        CDXFTabLayerMember_t rec;
        rec.m_strName = QString::fromUtf8(row.name);
        brWriteDxfTableLayerData(ctx, owner, rec);
        const QString expect = QString::fromUtf8(row.expect);
        // For a name that becomes an \M+ escape only the prefix is compared. The other rows must
        // match in full.
        if (!expect.contains(QLatin1String("M+"))) {
            EXPECT_EQ(rec.m_strName, expect) << row.name;
        } else {
            EXPECT_TRUE(rec.m_strName.startsWith(QStringLiteral("\\M+1"))) << rec.m_strName.toStdString();
        }
        brWriteDxfEnd();
    }
    _CKMVar::sm_bUseOpenDirectIF = 1;
    // Start values other than 0 show that the call really clears both handles.
    uint32_t c = 7, o = 7;
    brNewDxfDatabase(0, &c, &o);
    EXPECT_EQ(c, 0u);
    EXPECT_EQ(o, 0u);
    EXPECT_EQ(brAddRecord(0, 0), 0);
    QString seed = QStringLiteral("keep");
    brGetHandSeed(seed, 0, 0);
    // The seed is an output argument, and it must keep the caller's text when there is nothing to
    // report.
    EXPECT_EQ(seed, QStringLiteral("keep"));
    CDXFLineMember_t line;
    EXPECT_EQ(brWriteDxfLineData(0, 0, line, nullptr), 0);
    EXPECT_EQ(brWriteDxfFile(path(QStringLiteral("lib.dxf")), style(), QString(), 0, 3), 0);
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("lib.dxf"))));
    brWriteDxfEnd();
}

// Layer and line-type names of entities in a row, across writes whose text pools differ.
TEST_F(DxfWriteBuild, EntityNamesFollowEachRecordAndEachWrite) {
    // The rows cover a repeated pair, a new layer alone, both names new, and a return to the first
    // pair. A name remembered from the record before would show in one of these steps.
    const char* const names[][2] = {{"LA", "CONT"}, {"LA", "CONT"}, {"LB", "CONT"}, {"0", "DASH"}, {"LA", "CONT"}};
    for (int write = 0; write < 3; ++write) {
        SCOPED_TRACE(write);
        begin();
        // Other texts first, so the same name gets another text in each write; each write ends
        // on the names the next one starts with.
        for (int k = 0; k < write; ++k) brMakeText(1, QStringLiteral("pad%1").arg(k));
        for (size_t i = 0; i < std::size(names); ++i) {
            CDXFLineMember_t line;
            line.m_strLayer = QString::fromLatin1(names[i][0]);
            line.m_strLineType = QString::fromLatin1(names[i][1]);
            line.m_pos[1] = pt(double(i), 1);
            ASSERT_TRUE(brWriteDxfLineData(ctx, owner, line, nullptr));
        }
        const QString file = path(QStringLiteral("names%1.dxf").arg(write));
        ASSERT_EQ(finish(file, 3), 1);
        const morrit::Space* sp = readBack(file);
        ASSERT_TRUE(sp);
        const auto lines = recordsOf(sp->modelSpace, "LINE");
        ASSERT_EQ(lines.size(), std::size(names));
        for (size_t i = 0; i < lines.size(); ++i) {
            // The lines are matched by position, so this also requires the file to keep the order
            // in which they were built.
            EXPECT_EQ(textOf(lines[i], 8), QString::fromLatin1(names[i][0])) << i;
            EXPECT_EQ(textOf(lines[i], 6), QString::fromLatin1(names[i][1])) << i;
        }
    }
}

TEST_F(DxfWriteBuild, WritePassTargetsAndWorkFiles) {
    struct Row {
        const char* name;
        int result;
    };
    // The extension decides, whatever its case: .dwg is refused with 0 and leaves no file, while
    // .dxf and a name without extension are written.
    const Row rows[] = {{"a.dxf", 1}, {"b.DXF", 1}, {"noext", 1}, {"c.dwg", 0}, {"d.DWG", 0}, {"e.Dwg", 0}};
    const QString temp = plat::privateTempDir();
    // Listings are taken before the loop and compared after it, so files that were already there
    // do not matter. In the shared system temp folder only names with WORK in them are compared,
    // as other programs may add files of their own.
    const QStringList tempBefore = QDir(temp).entryList(QDir::Files | QDir::Hidden);
    const QStringList sysBefore = QDir(QDir::tempPath()).entryList({QStringLiteral("*WORK*")}, QDir::Files);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        begin();
        CDXFLineMember_t line;
        line.m_strLayer = QStringLiteral("0");
        line.m_pos[1] = pt(1, 1);
        ASSERT_TRUE(brWriteDxfLineData(ctx, owner, line, nullptr));
        const QString file = path(QString::fromLatin1(row.name));
        EXPECT_EQ(finish(file, 3), row.result);
        EXPECT_EQ(QFileInfo::exists(file), row.result == 1);
        // The engine must leave its writing state after a refused target as well, or the next row
        // would start in the middle of a pass.
        EXPECT_FALSE(morrit::engWriting());
    }
    EXPECT_EQ(QDir(temp).entryList(QDir::Files | QDir::Hidden), tempBefore);
    EXPECT_EQ(QDir(QDir::tempPath()).entryList({QStringLiteral("*WORK*")}, QDir::Files), sysBefore);
    // Only the targets and the option file's folder are in the home.
    QStringList written = QDir(m_home.path()).entryList(QDir::Files | QDir::Hidden);
    written.sort();
    EXPECT_EQ(written, (QStringList{QStringLiteral("a.dxf"), QStringLiteral("b.DXF"), QStringLiteral("noext")}));
    // A target without extension is a DXF all the same.
    QFile f(path(QStringLiteral("noext")));
    // Opened without text mode, so that the CR LF line ends are compared as they are on disk.
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().startsWith("  0\r\nSECTION"));
}

TEST_F(DxfWriteBuild, AStoppedPassKeepsTheOldFile) {
    const QString file = path(QStringLiteral("old.dxf"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    begin();
    // Set after begin() and before finish(), so it is the write pass that is stopped. The flag is
    // static and is cleared right after, as it would otherwise stop later writes too.
    _CKMVar::sm_bDxfInterrupt = 1;
    EXPECT_EQ(finish(file, 3), 0);
    _CKMVar::sm_bDxfInterrupt = 0;
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The old bytes must still be there: a stopped pass may neither empty nor replace its target.
    EXPECT_EQ(f.readAll(), QByteArray("old"));
    EXPECT_FALSE(morrit::engWriting());
    brWriteDxfEnd(); // a second end is harmless
}

} // namespace
