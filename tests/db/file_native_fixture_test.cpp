// Whole drawing files laid out byte by byte: a revision-20 file with a line, an arc, a circle
// and a point opens with those entities, its environment and its defaults, and a drawing made
// to hold the same writes the same bytes (preview and packing aside); the same entities in
// revision-19, -13 and -5 files, with Shift-JIS texts, read back alike.

#include "db/core/arc.h"
#include "db/core/base.h"
#include "db/core/circ.h"
#include "db/core/ent_grp.h"
#include "db/core/head_io.h"
#include "db/core/line.h"
#include "db/core/point.h"
#include "db/core/prop.h"
#include "db/draw/dib_palette.h"
#include "db/text/font_table.h"
#include "tests/db/file_native_support.h"

#include <gtest/gtest.h>

#include <numbers>

using namespace nativetest;

namespace {

constexpr double kPi = std::numbers::pi;

// ---------------------------------------------------------------- what the fixture holds

const QString kFixtureProject = QStringLiteral("第一工場　配管");
const QString kName = QStringLiteral("系統図Ａ");
constexpr int32_t kCreated = 125 * 10000 + 3 * 100 + 31;
constexpr int32_t kUpdated = 126 * 10000 + 12 * 100 + 1;
// Named layers (numbers 1-255) and their names.
const std::vector<std::pair<int, QString>> kLayerNames = {
    {1, QStringLiteral("外形線")}, {2, QStringLiteral("中心線")}, {3, QStringLiteral("寸法・注記")},
    {255, QStringLiteral("最終層ｶﾅ")}};
const Props kDrawingProps = {{QStringLiteral("顧客"), QStringLiteral("北陸精機")}, {QStringLiteral("図番"), QStringLiteral("TV-0042")}};
const Props kLineProps = {{QStringLiteral("部品"), QStringLiteral("ボルトＭ６")}, {QStringLiteral("数量"), QStringLiteral("２")}};
const QString kGroup1 = QStringLiteral("系統Ａ");
const QString kGroup3 = QStringLiteral("系統Ｃ");
const QString kStyle = QStringLiteral("中心線");

const Attr kLineAttr{0, 1, 4, 0, 0, 1, 3, 1, 1, 2};
const Attr kArcAttr{0, 2, 2, 0, 0, 0, 1, 1, 0, 3};
const Attr kCircAttr{0, 3, 3, 0, 0, 0, 2, 1, 4, 1};
const Attr kPointAttr{0, 4, 5, 0, 0, 0, 1, 1, 0, 4};

// The four records, in the revision's form.
QByteArray records(int rev) {
    return lineRecord(kLineAttr, kLineProps, -10, -5, 30, 20, rev) +
           arcRecord(kArcAttr, 5, 5, 13, 5, 5, 13, 8, 1, rev) + circleRecord(kCircAttr, 0, 0, 6, rev) +
           pointRecord(kPointAttr, 7.5, -2.5, 2, rev);
}

// The layer colours of a new drawing: 1-8, then the extended 256-263, then 9-247.
uint32_t startColour(int layer) {
    return layer <= 8 ? uint32_t(layer) : layer <= 16 ? uint32_t(layer + 247) : uint32_t(layer - 8);
}

QByteArray fileAttributes(int rev) {
    return Bytes().u16(0x67).u8(0).raw(std16(kFixtureProject, rev)).raw(std16(kName, rev)).u32(kCreated).u32(kUpdated);
}

// Picture information: window, layers (2 hidden, 5 in the background), default layer 2,
// groups 1 and 3 used and 2 hidden, view data with one point, the entity count.
QByteArray pictureInfo(int rev) {
    Bytes b;
    uint32_t flag = 0x3D;
    if (rev >= 11) flag |= 0x40000;
    if (rev >= 14) flag |= 0x400000;
    b.u32(flag).u16(1);
    b.u16(10).u16(20).u32(600).u32(800).u16(0).f64(12.5).f64(-3.0).f64(0.25);
    if (rev >= 14) {
        for (int n = 1; n <= 255; ++n) b.u8(n == 2 ? 1 : n == 5 ? 2 : 0);
    } else {
        // Shown layers by bit, layer 1 in the top bit of the first byte.
        for (int i = 0; i < 32; ++i) b.u8(i == 0 ? 0xBF : i == 31 ? 0xFE : 0xFF);
    }
    b.u16(uint32_t(kLayerNames.size()));
    for (const auto& [n, name] : kLayerNames) b.u16(uint32_t(n - 1)).raw(std16(name, rev));
    if (rev >= 17)
        for (int n = 1; n <= 255; ++n) b.u32(startColour(n));
    b.u8(1);
    if (rev >= 8) b.u16(0x3FD);
    b.u16(0x5).raw(std16(kGroup1, rev)).raw(std16(kGroup3, rev));
    b.u8(0).raw(QByteArray(64, '\0'));
    if (rev >= 11) b.u32(1).pt(1.0, 2.0).u32(0).u32(0);
    b.u32(4);
    if (rev >= 14) b.raw(emptyLong(rev)).raw(emptyLong(rev));
    return b;
}

QByteArray drawingProps(int rev) {
    Bytes b;
    b.u8(int(kDrawingProps.size()));
    for (const auto& [name, value] : kDrawingProps) b.raw(std16(name, rev)).raw(std16(value, rev));
    return b;
}

QByteArray reference() {
    return Bytes().pt(1, 2).pt(-10, -7).pt(45, 30);
}

// The environment's sub-sections: a new environment with the paper scale 1/30, a dimension
// text offset of 1.5 and one line style.
QByteArray environment(int rev) {
    Bytes s4;
    s4.u32(0x016080CC);
    for (int pen : {2, 3, 4, 5, 6, 7, 1, 8}) {
        if (rev >= 14) s4.u16(uint32_t(pen)).u32(0);
        else s4.u8(pen);
    }
    s4.f64(30.0).u16(4).raw("1/30");
    s4.f64(10).f64(10).u16(5).u16(5).f64(kPi / 6).f64(10).u16(5).u8(25).u8(5).f64(kPi / 180).u8(100).u8(50);
    s4.f64(0).f64(kPi / 4).u16(10).u8(1).f64(0.2).f64(1.5);
    QByteArray c = sub(4, s4);
    Bytes s8;
    s8.u8(0);
    for (int i = 0; i < 8; ++i) s8.f64(0.3);
    c += sub(8, s8);
    Bytes s9;
    s9.u32(0).f64(1.5).u8(0);
    for (int i = 0; i < 8; ++i) s9.u16(1);
    c += sub(9, s9);
    c += sub(11, Bytes().u32(0));
    c += sub(12, Bytes().f64(1.0));
    c += sub(13, Bytes().f64(0).f64(0));
    c += sub(14, Bytes().u32(1));
    c += sub(15, Bytes().u32(1));
    c += sub(16, Bytes().f64(0));
    c += sub(17, Bytes().u32(0));
    c += sub(19, Bytes().u32(0));
    c += sub(20, Bytes().f64(297).f64(210).f64(0).f64(0).f64(0).f64(0));
    Bytes s24;
    s24.u16(1);
    const std::u16string_view style(reinterpret_cast<const char16_t*>(kStyle.utf16()), size_t(kStyle.size()));
    if (rev >= 20) s24.wfix(style, 24);
    else s24.afix(style, 24);
    s24.u16(4).u32(0).u8(2).u8(3).u8(0);
    c += sub(24, s24);
    c += sub(25, Bytes().u8(0));
    return c;
}

// The defaults of the fixture: a new set with a few values changed.
CZlDef fixtureDefaults() {
    CZlDef d;
    d.m_byPen = 4;
    d.m_byLType = 2;
    d.m_text.m_dVal[0] = 3.5;
    d.m_hole.m_byKind = 2;
    return d;
}

// The defaults' sub-sections come from their own writer, whose bytes the head-defaults tests
// check against their layouts field by field.
QByteArray defaults(int rev) {
    plat::CMemFile f;
    fixtureDefaults().ckWrite(&f, rev);
    return tvtest::bytesOf(f);
}

// Sub-section 100 of revision 20: the default font table, snap rounding, print switches, the
// 0xFF00 word, the layer lock colours, the decimals and the two layer switches.
QByteArray extendedEnvironment() {
    Bytes b;
    b.u32(0x1FB);
    const QString fonts[3] = {CZlFont::sm_strDefStroke, QStringLiteral("ＭＳ 明朝"), QStringLiteral("ＭＳ ゴシック")};
    b.u32(3);
    for (const QString& f : fonts) units(b.u32(uint32_t(f.size())), f);
    b.u32(0).u32(2).u32(4).u8(0).u32(0xFF00).u8(1).u8(1).u16(253).u32(0).u16(254).u32(0);
    b.u32(3).u32(3).u32(6).u8(0).u8(0);
    return b;
}

// A preview section of the right form: header, the fixed colour table, blank pixels.
QByteArray preview() {
    Bytes b;
    b.u32(40).u32(122).u32(102).u16(1).u16(8).u32(0).u32(124 * 102).u32(3780).u32(3780).u32(0).u32(0);
    QByteArray table(1024, '\0');
    zldib::writePalette(zldib::fixedPalette(), reinterpret_cast<BYTE*>(table.data()));
    b.raw(table).raw(QByteArray(124 * 102, '\0'));
    return b;
}

QByteArray fixture20(uint32_t word) {
    QByteArray head = sub(0, fileAttributes(20)) + sub(1, pictureInfo(20)) + sub(2, drawingProps(20)) +
                      sub(3, reference()) + environment(20) + defaults(20) + sub(7, Bytes().pt(5, 5)) +
                      sub(6, Bytes().u32(0)) + sub(100, extendedEnvironment());
    const QByteArray entities = Bytes().u32(word).raw(chunk(records(20)));
    return container({{0, QByteArray("T-Vane Celest 2013")}, {1, preview()}, {2, head}, {3, entities}});
}

// An older file: attributes, picture information, reference record and the environment's
// first sub-section (flag word as given), then the framed records unpacked.
QByteArray fixtureOld(int rev, const char* text, uint32_t envFlag = 0x016080CC) {
    QByteArray env = environment(rev).left(6 + 4 + (rev >= 14 ? 48 : 8) + 8 + 2 + 4 + 85);
    env.replace(6, 4, Bytes().u32(envFlag).bytes());
    // The environment's sub-section 4 alone.
    QByteArray head = sub(0, fileAttributes(rev)) + sub(1, pictureInfo(rev)) + sub(3, reference()) + env;
    return container({{0, QByteArray(text)}, {2, head}, {3, Bytes().u32(7).raw(records(rev))}});
}

// ---------------------------------------------------------------- the same drawing by hand

ZlPropItem propItem(const QString& name, const QString& value) {
    ZlPropItem it{};
    zlhead::putUnits(it.m_szName, 17, name);
    zlhead::putUnits(it.m_szValue, 65, value);
    return it;
}

void setAttr(CZlEnt* e, const Attr& a) {
    e->m_mcColor1.setIndex(a.colour1);
    e->m_mcColor2.setIndex(a.colour2);
    e->m_byLType = BYTE(a.ltype);
    e->m_byPen1 = BYTE(a.pen1);
    e->m_byPen2 = BYTE(a.pen2);
    e->m_wGroup = WORD(a.group);
    e->m_wLayer = WORD(a.layer);
}

void makeSameDrawing(CZlBase& db) {
    CZlFileAtt& att = db.theZlFileAtt();
    zlhead::putUnits(att.m_szProject, 21, kFixtureProject);
    zlhead::putUnits(att.m_szName, 21, kName);
    att.m_iCreated = kCreated;
    att.m_iUpdated = kUpdated;

    CZlPicInfo& pi = *db.ckGetCZlPicInfo();
    pi.m_wnd = ZlWindow{10, 20, 600, 800, 0, 12.5, -3.0, 0.25};
    pi.ckGetLayer(2)->m_byStatus = CZlLayer::ST_HIDDEN;
    pi.ckGetLayer(5)->m_byStatus = CZlLayer::ST_BACK;
    for (const auto& [n, name] : kLayerNames) zlhead::putUnits(pi.ckGetLayer(n)->m_szName, 41, name);
    pi.ckSetCurLayer(2);
    pi.m_groups[1].m_dwDisp = 0;
    pi.m_byGroupUsed[0] = pi.m_byGroupUsed[2] = 1;
    zlhead::putUnits(pi.m_szGroupComment[0], 41, kGroup1);
    zlhead::putUnits(pi.m_szGroupComment[2], 41, kGroup3);
    pi.m_ti.m_pts[0].Add(tagDVT2D{1.0, 2.0});

    for (const auto& [name, value] : kDrawingProps) db.theZlProp().ckExInc(propItem(name, value), 0);
    db.theZlRef().m_vtBase = {1, 2};
    db.theZlRef().m_reg = {{-10, -7}, {45, 30}};

    CZlEnv& env = *db.ckGetCZlEnv();
    env.ckSetPScale(-1, 30.0, "1/30");
    env.m_dDimTxtOff = 1.5;
    CZlEnvLStyle style;
    style.m_strName = kStyle;
    style.m_mcColor.setIndex(4);
    style.m_byPen = 2;
    style.m_byLType = 3;
    env.kGetLStyleArray().push_back(style);
    env.m_dGridOrgX = env.m_dGridOrgY = 5;
    *db.thisDef() = fixtureDefaults();

    CZlEntGrp* root = db.thisEntGrpRoot();
    auto* line = new CZlLine();
    line->vs() = {-10, -5};
    line->ve() = {30, 20};
    setAttr(line, kLineAttr);
    line->m_pProp = std::make_unique<CZlProp>();
    for (const auto& [name, value] : kLineProps) line->m_pProp->ckExInc(propItem(name, value), 0);
    root->ckInc(line, 1, 0, nullptr);
    auto* arc = new CZlArc();
    arc->vc() = {5, 5};
    arc->vs() = {13, 5};
    arc->ve() = {5, 13};
    arc->r = 8;
    arc->dir = 1;
    setAttr(arc, kArcAttr);
    root->ckInc(arc, 1, 0, nullptr);
    auto* circ = new CZlCirc();
    circ->vc = {0, 0};
    circ->r = 6;
    setAttr(circ, kCircAttr);
    root->ckInc(circ, 1, 0, nullptr);
    auto* point = new CZlPoint({7.5, -2.5}, 2);
    setAttr(point, kPointAttr);
    root->ckInc(point, 1, 0, nullptr);
}

// ---------------------------------------------------------------- checks

QString text(const char16_t* field, int cap) {
    return zlhead::unitsText(field, cap);
}

void expectEntities(CZlBase& db) {
    CZlEntGrp* root = db.thisEntGrpRoot();
    ASSERT_EQ(root->ckGetEntCn(), 4);
    auto* line = dynamic_cast<CZlLine*>(root->ckGetEntAt(0));
    auto* arc = dynamic_cast<CZlArc*>(root->ckGetEntAt(1));
    auto* circ = dynamic_cast<CZlCirc*>(root->ckGetEntAt(2));
    auto* point = dynamic_cast<CZlPoint*>(root->ckGetEntAt(3));
    ASSERT_TRUE(line && arc && circ && point);
    EXPECT_EQ(line->vs().x, -10);
    EXPECT_EQ(line->ve().y, 20);
    EXPECT_EQ(line->m_wLayer, 2);
    EXPECT_EQ(line->m_byPen1, 3);
    EXPECT_EQ(line->m_byLType, 1);
    EXPECT_EQ(line->m_mcColor1.m_wIndex, 4);
    EXPECT_EQ(line->m_wGroup, 1);
    ASSERT_TRUE(line->m_pProp);
    ASSERT_EQ(line->m_pProp->ckGetCn(), 2);
    EXPECT_EQ(text(line->m_pProp->ckGetItemI(0)->m_szValue, 65), kLineProps[0].second);
    EXPECT_EQ(text(line->m_pProp->ckGetItemI(1)->m_szName, 17), kLineProps[1].first);
    EXPECT_EQ(arc->vc().x, 5);
    EXPECT_EQ(arc->ve().y, 13);
    EXPECT_EQ(arc->r, 8);
    EXPECT_EQ(arc->dir, 1);
    EXPECT_EQ(arc->m_wLayer, 3);
    EXPECT_EQ(circ->r, 6);
    EXPECT_EQ(circ->m_wGroup, 4);
    EXPECT_EQ(point->vt.x, 7.5);
    EXPECT_EQ(point->byShape, 2);
    EXPECT_EQ(point->m_wLayer, 4);
    EXPECT_EQ(point->m_mcColor1.m_wIndex, 5);
}

void expectHeadTexts(CZlBase& db) {
    EXPECT_EQ(text(db.theZlFileAtt().m_szProject, 21), kFixtureProject);
    EXPECT_EQ(text(db.theZlFileAtt().m_szName, 21), kName);
    EXPECT_EQ(db.theZlFileAtt().m_iCreated, kCreated);
    CZlPicInfo& pi = *db.ckGetCZlPicInfo();
    for (const auto& [n, name] : kLayerNames) EXPECT_EQ(text(pi.ckGetLayer(n)->m_szName, 41), name) << n;
    EXPECT_EQ(text(pi.m_szGroupComment[2], 41), kGroup3);
    EXPECT_EQ(pi.ckGetLayer(2)->m_byStatus & CZlLayer::ST_HIDDEN, CZlLayer::ST_HIDDEN);
    EXPECT_EQ(pi.ckGetCurLayer(), 2);
}

// ---------------------------------------------------------------- tests

TEST(NativeFixture, Revision20FileOpensWithItsEntitiesEnvironmentAndDefaults) {
    CZlBase db;
    ASSERT_EQ(open(db, fixture20(0xCAFE0042)), 1);
    expectEntities(db);
    expectHeadTexts(db);
    EXPECT_EQ(db.m_iRevFile, 20);
    EXPECT_EQ(db.m_iRevTarget, 20);
    EXPECT_EQ(uint32_t(db.ckGetEntSectWord()), 0xCAFE0042u);
    EXPECT_EQ(db.m_picInfo.m_dwEntCn, 4u);
    EXPECT_EQ(db.theZlProp().ckGetCn(), 2);
    EXPECT_EQ(db.theZlRef().m_reg.vmax.x, 45);
    EXPECT_EQ(db.m_picInfo.m_wnd.m_dUnitPix, 0.25);
    EXPECT_EQ(db.m_picInfo.m_groups[1].m_dwDisp, 0u);
    ASSERT_EQ(db.m_picInfo.m_ti.m_pts[0].GetSize(), 1);

    const CZlEnv& env = *db.ckGetCZlEnv();
    double scale = 0;
    char scaleText[12] = {};
    env.ckGetPScale(&scale, scaleText);
    EXPECT_EQ(scale, 30.0);
    EXPECT_STREQ(scaleText, "1/30");
    EXPECT_EQ(env.m_dDimTxtOff, 1.5);
    EXPECT_EQ(env.m_dGridOrgX, 5.0);
    ASSERT_EQ(env.m_aLStyles.size(), 1u);
    EXPECT_EQ(env.m_aLStyles[0].m_strName, kStyle);
    EXPECT_EQ(env.m_aLStyles[0].m_byLType, 3);

    const CZlDef& def = *db.thisDef();
    EXPECT_EQ(def.m_byPen, 4);
    EXPECT_EQ(def.m_byLType, 2);
    EXPECT_EQ(def.m_text.m_dVal[0], 3.5);
    EXPECT_EQ(def.m_hole.m_byKind, 2);
    EXPECT_EQ(db.theZlFont().ckGetAllFontCn(), 3);
}

TEST(NativeFixture, WriterGivesTheFixturesBytesOutsideThePreviewAndThePacking) {
    const QByteArray fixture = fixture20(0);
    const QByteArray norm = normalized(fixture);
    ASSERT_FALSE(norm.isEmpty());

    // A drawing made to hold the same.
    CZlBase made;
    makeSameDrawing(made);
    const QByteArray written = save(made);
    EXPECT_EQ(normalized(written), norm);
    // The whole entity stream unpacked, byte for byte.
    std::vector<Section> secs;
    ASSERT_TRUE(sections(written, secs));
    ASSERT_EQ(secs.size(), 4u);
    std::vector<QByteArray> chunks;
    ASSERT_TRUE(unpackChunks(secs[3].data.mid(4), chunks));
    ASSERT_EQ(chunks.size(), 1u);
    EXPECT_EQ(chunks[0], records(20));

    // The fixture read and written again.
    CZlBase back;
    ASSERT_EQ(open(back, fixture), 1);
    EXPECT_EQ(normalized(save(back)), norm);
}

TEST(NativeFixture, OlderRevisionsGiveTheSameEntitiesAndDecodeShiftJis) {
    for (const auto& [rev, text] : std::vector<std::pair<int, const char*>>{
             {19, "T-Vane Celest 2012"}, {13, "T-Vane Celest 2005 R2"}}) {
        SCOPED_TRACE(rev);
        CZlBase db;
        ASSERT_EQ(open(db, fixtureOld(rev, text)), 1);
        expectEntities(db);
        expectHeadTexts(db);
        EXPECT_EQ(db.m_iRevFile, rev);
        EXPECT_EQ(db.m_iRevTarget, 20);
        EXPECT_EQ(db.ckGetEntSectWord(), 7);
        // Layers of files before colours were stored get the start colours.
        EXPECT_EQ(db.ckGetCZlPicInfo()->ckGetLayer(12)->m_dwColor, 259u);
        // Saved again they are revision-20 files.
        CZlBase again;
        ASSERT_EQ(open(again, save(db)), 1);
        expectEntities(again);
        expectHeadTexts(again);
    }
}

TEST(NativeFixture, EarlyRevisionsTakeThePrintSheetSwitchFromTheParameterDisplay) {
    // Revisions 4-6 copy bit 27 of the environment flag word into bit 28; later ones keep it.
    struct Case {
        int rev;
        const char* text;
        uint32_t flag;
        bool sheet;
    };
    for (const Case& c : {Case{5, "T-Vane Brandel V5.1/W", 0x016080CC | CZlEnv::F_PRMEXE, true},
                          Case{6, "T-Vane Brandel V5.2/W", 0x016080CC | CZlEnv::F_PRNSHEET, false},
                          Case{4, "T-Vane ZorpZil V1.000", 0x016080CC | CZlEnv::F_PRMEXE, true},
                          Case{7, "T-Vane Brandel V5.2P/W", 0x016080CC | CZlEnv::F_PRNSHEET, true}}) {
        SCOPED_TRACE(c.rev);
        CZlBase db;
        ASSERT_EQ(open(db, fixtureOld(c.rev, c.text, c.flag)), 1);
        EXPECT_EQ(db.m_iRevFile, c.rev);
        EXPECT_EQ(db.ckGetCZlEnv()->kIsEnvPrnSheetDisp(), c.sheet ? 1 : 0);
        expectEntities(db);
    }
}

} // namespace
