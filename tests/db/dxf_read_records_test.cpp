// Exchange records: defaults, the text record made from an attribute, the INSERT reset, the
// optional values of dimensions and leaders, the view-port record and the header variables.
#include "db/dxf/records/dxf_records.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// Checks the plain records that carry drawing data between reader and writer, without loading any
// file. It covers the values a new record starts with, the conversion of an attribute into a text,
// the reset of an INSERT, the rule that optional dimension and leader values are set once, the
// view port worked out from a rectangle and the table of header variables. The records are used
// directly, so no engine or set-up order is involved. The helper here compares a point's three
// coordinates.
void expectPos(const Pos3D_t& p, double x, double y, double z) {
    EXPECT_DOUBLE_EQ(p.x, x);
    EXPECT_DOUBLE_EQ(p.y, y);
    EXPECT_DOUBLE_EQ(p.z, z);
}

// Takes the attribute part that the entity records share, so one function checks the common
// defaults of different kinds.
void expectNewAttr(const CDXFAttr_t& a) {
    EXPECT_EQ(a.m_nSpace, 0);
    EXPECT_EQ(a.m_nColor, 0);
    EXPECT_TRUE(a.m_strLayer.isEmpty());
    EXPECT_EQ(a.m_strLineType, QStringLiteral("BYLAYER"));
    EXPECT_EQ(a.m_nLineWeight, -2);
    EXPECT_EQ(a.m_bInvisible, 0);
    expectPos(a.m_extrusion, 0, 0, 1);
}

TEST(DxfRecords, NewRecordsCarryTheirDefaults) {
    expectNewAttr(CDXFLineMember_t());
    expectNewAttr(CDXFTextMember_t());
    expectNewAttr(CDXFPolylineMember_t());
    const CDXFLeaderMember_t leader;
    expectNewAttr(leader);
    EXPECT_EQ(leader.m_nArrow, 1);
    expectPos(leader.m_posHorzDir, 1, 0, 0);
    // Absent is a state of its own: an empty optional means the leader has no size of its own,
    // which a 0 could not express.
    EXPECT_FALSE(leader.m_pArrowSize.has_value());
    const CDXFDimensionMember_t dim;
    expectNewAttr(dim);
    EXPECT_DOUBLE_EQ(dim.m_dAngle, 90.0);
    // The optionals are tested for presence, not value, so even a stored 0 would fail here.
    EXPECT_FALSE(dim.m_pScale || dim.m_pTolMinus || dim.m_pDec || dim.m_pLineWeight);
    EXPECT_EQ(CDXFBlockMember_t().m_strLineType, QStringLiteral("BYLAYER"));
    EXPECT_EQ(CDXFTabDimStyleMember_t().m_nDIMLWD, -2);
    const CDXFWipeoutMember_t wipe;
    expectPos(wipe.m_posU, 1, 0, 0);
    expectPos(wipe.m_posV, 0, 1, 0);
    EXPECT_EQ(wipe.m_nDisplay, 15);
    const CDXFHatchMember_t hatch;
    // The hatch is checked field by field, without the shared helper.
    EXPECT_EQ(hatch.m_nLineWeight, -2);
    EXPECT_EQ(hatch.m_strLineType, QStringLiteral("BYLAYER"));
}

TEST(DxfRecords, TextFromAttributeDropsTagAndFlags) {
    CDXFAttribMember_t a;
    // The source is filled with values that differ from a new text's defaults, so a field
    // forgotten in the conversion shows up.
    a.m_nColor = 5;
    a.m_strLayer = QStringLiteral("L1");
    a.m_extrusion = {0, 0, -1};
    a.m_dThickness = 2;
    a.m_posStart = {1, 2, 3};
    a.m_dHeight = 3.5;
    a.m_strValue = QStringLiteral("value");
    a.m_strTag = QStringLiteral("TAG");
    a.m_nFlags = 8;
    a.m_dRotation = 30;
    a.m_dWidthFactor = 0.8;
    a.m_dOblique = 15;
    a.m_strStyle = QStringLiteral("ST");
    a.m_nGenFlags = 2;
    a.m_nHJustify = 1;
    a.m_posAlign = {4, 5, 6};
    a.m_nVJustify = 3;
    const CDXFTextMember_t t(a);
    EXPECT_EQ(t.m_nColor, 5);
    EXPECT_EQ(t.m_strLayer, QStringLiteral("L1"));
    expectPos(t.m_extrusion, 0, 0, -1);
    EXPECT_DOUBLE_EQ(t.m_dThickness, 2);
    // Fields change names on the way: m_posStart becomes m_posAlign1, m_posAlign becomes
    // m_posAlign2 and m_strValue becomes m_strText.
    expectPos(t.m_posAlign1, 1, 2, 3);
    EXPECT_DOUBLE_EQ(t.m_dHeight, 3.5);
    EXPECT_EQ(t.m_strText, QStringLiteral("value"));
    EXPECT_DOUBLE_EQ(t.m_dRotation, 30);
    EXPECT_DOUBLE_EQ(t.m_dWidthFactor, 0.8);
    EXPECT_DOUBLE_EQ(t.m_dOblique, 15);
    EXPECT_EQ(t.m_strStyle, QStringLiteral("ST"));
    EXPECT_EQ(t.m_nGenFlags, 2);
    EXPECT_EQ(t.m_nHJustify, 1);
    expectPos(t.m_posAlign2, 4, 5, 6);
    EXPECT_EQ(t.m_nVJustify, 3);
    // Copying a text takes a different constructor than converting an attribute and must carry the
    // fields as well.
    const CDXFTextMember_t copy(t);
    EXPECT_EQ(copy.m_strText, t.m_strText);
    expectPos(copy.m_posAlign2, 4, 5, 6);
}

TEST(DxfRecords, InsertResetForWriting) {
    CDXFInsertMember_t ins;
    // Fields that the reset has to clear get other values first; otherwise the checks would pass
    // without any reset.
    ins.m_nColor = 3;
    ins.m_strLayer = QStringLiteral("L");
    ins.m_strLineType = QStringLiteral("DASHED");
    ins.m_nRows = 4;
    ins.m_dRotation = 45;
    ins.m_posInsert = {9, 9, 9};
    ins.m_bAttribsFollow = 1;
    // Takes the block name and the x and y of the insertion point; z is set to 0, whatever it was
    // before.
    ins.resetForWrite(QStringLiteral("BLK"), 1.5, -2.5);
    EXPECT_EQ(ins.m_strBlock, QStringLiteral("BLK"));
    expectPos(ins.m_posInsert, 1.5, -2.5, 0);
    EXPECT_DOUBLE_EQ(ins.m_dScaleX, 1.0);
    EXPECT_DOUBLE_EQ(ins.m_dScaleY, 1.0);
    EXPECT_DOUBLE_EQ(ins.m_dScaleZ, 1.0);
    EXPECT_EQ(ins.m_strLineType, QStringLiteral("BYLAYER"));
    EXPECT_TRUE(ins.m_strLayer.isEmpty());
    // A reset record is not the same as a new one: the line weight is -1 here, while a new record
    // starts with -2.
    EXPECT_EQ(ins.m_nLineWeight, -1) << "no weight of its own: BYLAYER, group 370 left out";
    EXPECT_EQ(ins.m_nColor, 0);
    EXPECT_EQ(ins.m_nRows, 0);
    EXPECT_DOUBLE_EQ(ins.m_dRotation, 0);
    EXPECT_EQ(ins.m_bAttribsFollow, 0);
    // The extrusion also differs from a new record, which has (0, 0, 1).
    expectPos(ins.m_extrusion, 0, 0, 0);
}

// The dimension's own override comes first; its style's value for the same variable is
// offered later and must not replace it.
TEST(DxfRecords, DimensionOptionalValuesAreNeverReplaced) {
    CDXFDimensionMember_t dim;
    // The variant picks its type from the literal, so 3 is stored as an integer and 2.5 as a real;
    // each row offers the code the type its field holds.
    const struct {
        int group;
        std::variant<int, double, QString> own, style;
    } rows[] = {
        {41, 2.5, 9.0},
        {48, 0.1, 0.2},
        {271, 3, 5},
        {371, 25, 50},
        {5, QStringLiteral("_DOT"), QStringLiteral("_OPEN30")},
        {340, QStringLiteral("Own"), QStringLiteral("Style")},
    };
    for (const auto& r : rows) {
        EXPECT_TRUE(dim.setOverride(r.group, r.own)) << r.group;
        // The return value tells whether the offer was accepted. False for the second one means
        // the first value stands, which lets a style be applied after the dimension's own values.
        EXPECT_FALSE(dim.setOverride(r.group, r.style)) << r.group;
    }
    EXPECT_DOUBLE_EQ(*dim.m_pArrowSize, 2.5);
    EXPECT_DOUBLE_EQ(*dim.m_pTolMinus, 0.1);
    EXPECT_EQ(*dim.m_pDec, 3);
    EXPECT_EQ(*dim.m_pLineWeight, 25);
    EXPECT_EQ(dim.m_strBlk, QStringLiteral("_DOT"));
    EXPECT_EQ(dim.m_strTextStyle, QStringLiteral("Own"));
    // An empty text counts as absent; forcing replaces.
    EXPECT_TRUE(dim.setOverride(3, QString()));
    // The empty text offered before was accepted but did not fill the field, so this one is still
    // taken.
    EXPECT_TRUE(dim.setOverride(3, QStringLiteral("<>mm")));
    // The third argument overrides the set-once rule and replaces _DOT.
    EXPECT_TRUE(dim.setOverride(5, QStringLiteral("_NONE"), true));
    EXPECT_EQ(dim.m_strBlk, QStringLiteral("_NONE"));
    // Reals and integers may arrive as either type; texts only as texts.
    EXPECT_TRUE(dim.setOverride(140, 2));
    EXPECT_DOUBLE_EQ(*dim.m_pTextHeight, 2.0);
    // Conversion works both ways: the integer 2 became 2.0 above, and the real 1.0 becomes the
    // integer 1 here.
    EXPECT_TRUE(dim.setOverride(279, 1.0));
    EXPECT_EQ(*dim.m_pTextMove, 1);
    // 1e30 does not fit an integer. The offer is refused and the field stays absent instead of
    // getting a cut-off number.
    EXPECT_FALSE(dim.setOverride(289, 1e30));
    EXPECT_FALSE(dim.m_pFit.has_value());
    // Code 6 takes a text, so a number is refused.
    EXPECT_FALSE(dim.setOverride(6, 3));
    // Code 77 is not among the dimension's override codes, so the call returns false even with
    // nothing stored.
    EXPECT_FALSE(dim.setOverride(77, 1));
    EXPECT_FALSE(CDXFDimensionMember_t::isOverrideCode(77));
    for (int code : {3, 5, 6, 7, 40, 41, 42, 43, 44, 47, 48, 71, 73, 74, 75, 76, 78, 79, 140, 144,
                     147, 172, 173, 176, 178, 179, 271, 275, 277, 279, 288, 289, 340, 371})
        EXPECT_TRUE(CDXFDimensionMember_t::isOverrideCode(code)) << code;

    CDXFLeaderMember_t leader;
    // The leader follows the same rule through its own setter: first value kept, later ones
    // refused, forcing allowed. dxfSetOptional applies it to a single optional field.
    EXPECT_TRUE(leader.setArrowBlock(QStringLiteral("_DOT")));
    EXPECT_FALSE(leader.setArrowBlock(QStringLiteral("_OPEN")));
    EXPECT_TRUE(leader.setArrowBlock(QStringLiteral("_OPEN"), true));
    EXPECT_EQ(leader.m_strArrowBlock, QStringLiteral("_OPEN"));
    EXPECT_TRUE(dxfSetOptional(leader.m_pArrowSize, 1.0));
    EXPECT_FALSE(dxfSetOptional(leader.m_pArrowSize, 2.0));
    EXPECT_DOUBLE_EQ(*leader.m_pArrowSize, 1.0);
}

TEST(DxfRecords, ViewPortFromViewRectangle) {
    // The arguments are two opposite corners, (10, 20) and (50, 40). The centre is (30, 30), the
    // height 40 - 20 = 20 and the aspect 40 / 20 = 2.
    const CDXFTabVPortMember_t vp(10, 20, 50, 40);
    EXPECT_EQ(vp.m_strName, QStringLiteral("*Active"));
    expectPos(vp.m_posLowerLeft, 0, 0, 0);
    expectPos(vp.m_posUpperRight, 1, 1, 0);
    expectPos(vp.m_posCentre, 30, 30, 0);
    expectPos(vp.m_posSnapSpacing, 1, 1, 0);
    expectPos(vp.m_posViewDir, 0, 0, 1);
    EXPECT_DOUBLE_EQ(vp.m_dHeight, 20);
    EXPECT_DOUBLE_EQ(vp.m_dAspect, 2);
    EXPECT_DOUBLE_EQ(vp.m_dLens, 50);
    EXPECT_EQ(vp.m_nCircleZoom, 1000);
    EXPECT_EQ(vp.m_nFastZoom, 1);
    EXPECT_EQ(vp.m_nUcsIcon, 1);
    // Both corners have y = 5, so the height is 0 and the aspect is set to 0.
    EXPECT_DOUBLE_EQ(CDXFTabVPortMember_t(0, 5, 10, 5).m_dAspect, 0.0); // flat: no division
}

// The header variables are asked for under the names files use, each once, with the group
// code of its type and a field of its own.
TEST(DxfRecords, HeaderVariablesAndDefaults) {
    const auto& vars = dxfHeaderVars();
    // The count has to be changed together with the table when a variable is added or removed.
    EXPECT_EQ(vars.size(), 142u);
    std::set<std::string> names;
    for (const auto& v : vars) {
        // insert reports false for a name already in the set, which is how a duplicate is found.
        EXPECT_TRUE(names.insert(v.name).second) << v.name;
        const bool point = std::holds_alternative<Pos3D_t CDXFHeaderMember_t::*>(v.field);
        // Group 10 and a point field must go together in both directions, and dims, which must be
        // 0 for other types, is non-zero just for points.
        EXPECT_EQ(point, v.group == 10) << v.name;
        EXPECT_EQ(point, v.dims != 0) << v.name;
        // Reals use 40, or 50 for angles. Integer fields have no check of their own group beyond
        // not being 10.
        if (std::holds_alternative<double CDXFHeaderMember_t::*>(v.field)) {
            EXPECT_TRUE(v.group == 40 || v.group == 50) << v.name;
        }
        if (std::holds_alternative<QString CDXFHeaderMember_t::*>(v.field)) {
            EXPECT_TRUE(v.group >= 1 && v.group <= 8) << v.name;
        }
    }
    for (const char* n : {"$DIMTM", "$SKETCHINC", "$SHADEDGE", "$USRTIMER"}) EXPECT_TRUE(names.count(n)) << n;
    // Near spellings that must not be asked for, since a variable under a wrong name would not be
    // found in a file and its default would stay unnoticed.
    for (const char* n : {"$VEDEZ", "$SKETCHING", "$SHADEEDGE", "$USERTIMER"}) EXPECT_FALSE(names.count(n)) << n;
    // The table's first and last entries are fixed; the order between them is not checked.
    EXPECT_EQ(vars.front().name, std::string("$ACADVER"));
    EXPECT_EQ(vars.back().name, std::string("$WORLDVIEW"));

    const CDXFHeaderMember_t h;
    // This is the value before any reading; the bridge's header reader gives 7 when the file lacks
    // the variable.
    EXPECT_EQ(h.m_nCECOLOR, 256);
    EXPECT_EQ(h.m_nCELWEIGHT, -1);
    EXPECT_EQ(h.m_nTREEDEPTH, 3020);
    EXPECT_EQ(h.m_nUSRTIMER, 1);
    EXPECT_EQ(h.m_nSHADEDGE, 3);
    EXPECT_DOUBLE_EQ(h.m_dSKETCHINC, 0.1);
    EXPECT_DOUBLE_EQ(h.m_dDIMALTF, 25.4);
    EXPECT_DOUBLE_EQ(h.m_dDIMEXO, 0.0625);
    EXPECT_DOUBLE_EQ(h.m_dDIMTM, 0.0);
    expectPos(h.m_posEXTMAX, 100, 100, 100);
    expectPos(h.m_posPEXTMIN, 1e20, 1e20, 1e20);
    expectPos(h.m_posLIMMAX, 12, 9, 0);
    expectPos(h.m_posUCSYDIR, 0, 1, 0);
}

} // namespace
