// Placing old-version files into a drawing: pictures moved, scaled, turned and mirrored at
// every scale, symbol files read as one symbol named after the file, references to them,
// patterns, the head a placement reads, and cut files, over test readers of the record
// bodies.

#include "file_oldv_support.h"

#include "db/core/base.h"
#include "db/core/circ.h"
#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/core/line.h"
#include "db/core/pic_info.h"
#include "db/file/native/file_ref.h"
#include "db/geom/mvar.h"
#include "db/core/ppp_tbl.h"
#include "db/special/paraml.h"
#include "db/special/paramr.h"
#include "db/special/block.h"
#include "db/special/rsym.h"
#include "db/special/symb.h"
#include "platform/file.h"
#include "platform/msgbox.h"
#include "res/zil_res.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <cmath>
#include <numbers>

using namespace oldvtest;
using namespace zlnative;

namespace {

int placeLineBody(CZlEnt* e, plat::CFile* f, CZlEntGrp*) {
    return f->Read(static_cast<CZlLine*>(e)->vt, 32) == 32 ? 1 : 0;
}
int placeNothingBody(CZlEnt*, plat::CFile*, CZlEntGrp*) { return 1; }
int placeFailingBody(CZlEnt*, plat::CFile*, CZlEntGrp*) { return 0; }

// The old code of a line, a circle, a hole (whose test reader fails), a text, a symbol, a
// symbol reference and a symbol outline.
constexpr int kOldLine = 0, kOldCirc = 2, kOldHole = 6, kOldText = 9, kOldSymb = 25, kOldRsym = 26,
              kOldOutline = 29;

class OldVPlace : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        for (auto [type, reader] : kPlaceReaders) ckSetOldVRecordReader(type, reader);
        m_boxes = plat::setMessageBoxHandler([this](const plat::MessageBoxRequest& r) {
            messages.push_back(r.messageId);
            return IDOK;
        });
        _CKMVar::sm_bNotConvSymb2Block = 1;
    }
    void TearDown() override {
        for (auto [type, reader] : kPlaceReaders) ckSetOldVRecordReader(type, nullptr);
        plat::setMessageBoxHandler(std::move(m_boxes));
        _CKMVar::sm_bNotConvSymb2Block = 0;
        CZlBase::sm_bRecoverPI3 = 0;
    }
    static constexpr std::pair<int, OldVRecordReader> kPlaceReaders[] = {
        {1, placeLineBody}, {3, placeNothingBody}, {7, placeFailingBody}, {10, placeNothingBody},
        {27, placeNothingBody}, {28, placeNothingBody}};

    QString put(const QString& name, const QByteArray& bytes) {
        const QString path = m_dir.filePath(name);
        EXPECT_TRUE(writeFile(path, bytes));
        return path;
    }
    static QByteArray file(const Head& h, const std::vector<Rec>& recs, bool end = true) {
        QByteArray b = head(h);
        for (const Rec& r : recs) b += record(r);
        if (end) b += '\xFF';
        return b;
    }
    static Head symbolHead() {
        Head h;
        h.envDefs = false;
        return h;
    }
    static std::vector<int> typesOf(CZlEntGrp& g) {
        std::vector<int> out;
        for (CZlEnt* e : g.theEntAr()) out.push_back(e->ckType());
        return out;
    }

    QTemporaryDir m_dir;
    std::vector<UINT> messages;
    plat::MessageBoxHandler m_boxes;
};

void expectPlacedLine(CZlEnt* e, tagDVT2D a, tagDVT2D b, double tol) {
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(e->ckType(), 1);
    const auto* l = static_cast<CZlLine*>(e);
    EXPECT_NEAR(l->vt[0].x, a.x, tol);
    EXPECT_NEAR(l->vt[0].y, a.y, tol);
    EXPECT_NEAR(l->vt[1].x, b.x, tol);
    EXPECT_NEAR(l->vt[1].y, b.y, tol);
}

} // namespace

// A picture placed relative to its base point, moved, scaled, turned (sine -1, cosine 0 is a
// turn by 3 pi / 2) and mirrored, at scales from 1e-3 to 1e7; the drawing keeps its paper
// scale, the entities' layers are shown, the entities added are counted.
TEST_F(OldVPlace, PictureMovedScaledTurnedAndMirrored) {
    Head h;
    h.scale = 50.0;
    const QString p = put(QStringLiteral("line.pi3"),
                          file(h, {rec(kOldLine, lineBody(10, 20, 11, 20)).onLayer(4)}));
    for (double s : {1e-3, 1.0, 7.5, 1e7}) {
        SCOPED_TRACE(s);
        const double tol = 1e-9 * std::max(1.0, s * 100);
        CZlBase db(1);
        CZlLayer* five = db.ckGetCZlPicInfo()->ckGetLayer(5);
        five->m_byStatus |= CZlLayer::ST_HIDDEN;
        double before = 0;
        db.m_env.ckGetPScale(&before, nullptr);
        CKDReg2D ext;
        ASSERT_EQ(db.ckAppendOldV(p, {100 * s, 100 * s}, s, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, &ext, 1, 1), 1);
        CZlEntGrp& g = *db.thisEntGrpRoot();
        expectPlacedLine(g.ckGetEntAt(0), {100 * s, 100 * s}, {101 * s, 100 * s}, tol);
        EXPECT_NEAR(ext.vmax.x, 101 * s, tol);
        EXPECT_EQ(g.ckGetEntAt(0)->m_wLayer, 5);
        EXPECT_FALSE(five->m_byStatus & CZlLayer::ST_HIDDEN);
        double after = 0;
        db.m_env.ckGetPScale(&after, nullptr);
        EXPECT_EQ(before, after);
        // Not relative: moved by (dx, dy).
        ASSERT_EQ(db.ckAppendOldV(p, {0, 0}, 1, 0, 1, 3 * s, 4 * s, 0, 0, 0, 0, 0, 0, nullptr, 0, 1), 1);
        expectPlacedLine(g.ckGetEntAt(1), {10 + 3 * s, 20 + 4 * s}, {11 + 3 * s, 20 + 4 * s}, tol);
        ASSERT_EQ(db.ckAppendOldV(p, {0, 0}, s, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0, nullptr, 1, 1), 1);
        expectPlacedLine(g.ckGetEntAt(2), {0, 0}, {0, -s}, tol);
        // Mirrored about the vertical line through the placement point, on a layer of its own.
        ASSERT_EQ(db.ckAppendOldV(p, {0, 0}, s, 0, 1, 0, 0, 0, 1, 0, 1, 7, 1, nullptr, 1, 1), 1);
        expectPlacedLine(g.ckGetEntAt(3), {0, 0}, {-s, 0}, tol);
        EXPECT_EQ(g.ckGetEntAt(3)->m_wLayer, 7);
        EXPECT_TRUE(g.ckGetEntAt(3)->ckIsSelected());
    }
}

// A symbol file read as a symbol: one symbol named after the file, at the placement point
// with the placement's scale and angle, inserted before the file's entities, all of them its
// members; the file's own symbol, references and outline records give way; code 255 ends the
// read though a record follows. Read as a picture the symbol and the reference stay.
TEST_F(OldVPlace, SymbolFileBecomesOneSymbolNamedAfterIt) {
    const QByteArray bytes =
        file(symbolHead(),
             {rec(kOldSymb), rec(kOldLine, lineBody(10, 20, 11, 20)), rec(kOldRsym, QByteArray(9, '\x01')),
              rec(kOldOutline, QByteArray(7, '\x02')), rec(kOldLine, lineBody(10, 21, 11, 21))}) +
        record(rec(kOldLine, lineBody(0, 0, 1, 1)));
    const QString p = put(QStringLiteral("BOLT.SY3"), bytes);
    for (double s : {1e-3, 1.0, 1e7}) {
        SCOPED_TRACE(s);
        const double tol = 1e-9 * std::max(1.0, s * 100);
        CZlBase db(1);
        CZlEntGrp& g = *db.thisEntGrpRoot();
        g.ckInc(new CZlLine(_CZlEntAttr(), {5, 5}, {6, 6}), 1, 0, nullptr);
        const double angle = std::numbers::pi / 6;
        ASSERT_EQ(db.ckAppendOldV(p, {50 * s, 0}, s, std::sin(angle), std::cos(angle), 0, 0, 0, 0, 1, 0, 0, 0,
                                  nullptr, 1, 1),
                  3);
        EXPECT_EQ(typesOf(g), (std::vector<int>{1, 27, 1, 1}));
        const auto* sy = static_cast<CZlSymb*>(g.ckGetEntAt(1));
        EXPECT_EQ(sy->m_strName, QStringLiteral("BOLT"));
        EXPECT_NEAR(sy->m_vtIns.x, 50 * s, tol);
        EXPECT_NEAR(sy->m_vtIns.y, 0, tol);
        EXPECT_NEAR(sy->m_dScale, s, 1e-12 * s);
        EXPECT_NEAR(sy->m_dAngle, angle, 1e-12);
        EXPECT_EQ(sy->m_wLayer, 1);
        EXPECT_EQ(g.ckGetEntAt(0)->m_bySymb, 0);
        EXPECT_EQ(g.ckGetEntAt(2)->m_bySymb, 1);
        EXPECT_EQ(g.ckGetEntAt(3)->m_bySymb, 1);
        expectPlacedLine(g.ckGetEntAt(2), {50 * s, 0}, {50 * s + s * std::cos(angle), s * std::sin(angle)}, tol);
    }
    CZlBase db(1);
    ASSERT_EQ(db.ckAppendOldV(p, {0, 0}, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, nullptr, 1, 1), 4);
    EXPECT_EQ(typesOf(*db.thisEntGrpRoot()), (std::vector<int>{27, 1, 28, 1}));
    for (CZlEnt* e : db.thisEntGrpRoot()->theEntAr()) EXPECT_EQ(e->m_bySymb, 0);
}

// With symbols turned into blocks (as the program reads): the symbol made for the file and
// its members become one block named after the file, whose outline is the file's outline
// record (one line, placed with the entities); a symbol the drawing held before stays a symbol.
TEST_F(OldVPlace, SymbolFileBecomesOneBlockWithTheFilesOutline) {
    const QByteArray outline = Bytes().u16(1).u8(0).raw(lineBody(0, 0, 2, 0)).b;
    const QString p = put(QStringLiteral("NUT.SY3"),
                          file(symbolHead(), {rec(kOldLine, lineBody(10, 20, 11, 20)), rec(kOldOutline, outline),
                                              rec(kOldLine, lineBody(10, 21, 11, 21))}));
    for (double s : {1e-3, 1.0, 1e7}) {
        SCOPED_TRACE(s);
        const double tol = 1e-9 * std::max(1.0, s * 100);
        CZlBase db(1);
        CZlEntGrp& g = *db.thisEntGrpRoot();
        auto* old = new CZlSymb();
        old->m_bySymb = 1;
        g.ckInc(old, 1, 0, nullptr);
        auto* member = new CZlLine(_CZlEntAttr(), {5, 5}, {6, 6});
        member->m_bySymb = 1;
        g.ckInc(member, 1, 0, nullptr);
        _CKMVar::sm_bNotConvSymb2Block = 0;
        ASSERT_EQ(db.ckAppendOldV(p, {50 * s, 0}, s, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, nullptr, 1, 1), 1);
        _CKMVar::sm_bNotConvSymb2Block = 1;
        ASSERT_EQ(typesOf(g), (std::vector<int>{27, 1, 99}));
        EXPECT_EQ(g.ckGetEntAt(1)->m_bySymb, 1);
        auto* blk = CZlBlock::s_ckAsBlock(g.ckGetEntAt(2));
        EXPECT_EQ(blk->m_strName, QStringLiteral("NUT"));
        EXPECT_NEAR(blk->m_vtIns.x, 50 * s, tol);
        ASSERT_EQ(blk->coGetEntCn(), 2);
        expectPlacedLine(blk->thisGrp()->ckGetEntAt(1), {50 * s, s}, {51 * s, s}, tol);
        EXPECT_EQ(blk->thisGrp()->ckGetEntAt(1)->m_bySymb, 0);
        ASSERT_EQ(blk->m_border.theSubGrp().ckGetCn(), 1);
    }
}

// A reference to "BOLT.SY3" loads through the old-version reader; its frame follows the
// file's base point, and changing its folder reads the new file's head.
TEST_F(OldVPlace, ReferenceToAnOldSymbolFileLoadsAndFollowsItsFolder) {
    ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("a")));
    ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("b")));
    Head ha = symbolHead();
    ha.flags |= 0x80;
    ha.base = {0, 0};
    ha.lo = {0, 0};
    ha.hi = {4, 2};
    Head hb = ha;
    hb.base = {4, 2};
    put(QStringLiteral("a/BOLT.SY3"), file(ha, {rec(kOldLine, lineBody(0, 0, 4, 2))}));
    put(QStringLiteral("b/BOLT.SY3"),
        file(hb, {rec(kOldLine, lineBody(0, 0, 4, 2)), rec(kOldLine, lineBody(0, 2, 4, 0))}));
    CZlRef refRec;
    ASSERT_EQ(_kLoadZlFileRef(m_dir.filePath(QStringLiteral("b/BOLT.SY3")), &refRec), 1);
    EXPECT_EQ(refRec.m_vtBase.x, 4);
    EXPECT_EQ(refRec.m_reg.vmax.y, 2);

    CZlBase db(1);
    auto* ref = new CZlRsym(db.thisEntGrpRoot());
    ref->coSetPathRef(m_dir.filePath(QStringLiteral("a/BOLT.SY3")));
    ref->m_vtIns = {100, 100};
    ref->m_dScale = 2;
    db.thisEntGrpRoot()->ckInc(ref, 1, 0, nullptr);
    ASSERT_EQ(ref->coUpdateRef(1), 1);
    // References keep the symbols of their files: the symbol file is one symbol named after it.
    ASSERT_EQ(typesOf(*ref->thisGrp()), (std::vector<int>{27, 1}));
    EXPECT_EQ(static_cast<CZlSymb*>(ref->thisGrp()->ckGetEntAt(0))->m_strName, QStringLiteral("BOLT"));
    EXPECT_EQ(ref->thisGrp()->ckGetEntAt(1)->m_bySymb, 1);
    expectPlacedLine(ref->thisGrp()->ckGetEntAt(1), {100, 100}, {108, 104}, 1e-9);
    EXPECT_NEAR(ref->m_vtFrame[2].x, 108, 1e-9);

    ASSERT_EQ(ref->ckChxDirectory(m_dir.filePath(QStringLiteral("b")), &db), 1);
    EXPECT_TRUE(messages.empty());
    // The base point (4, 2) now sits on the insertion point.
    EXPECT_NEAR(ref->m_vtFrame[0].x, 92, 1e-9);
    EXPECT_NEAR(ref->m_vtFrame[0].y, 96, 1e-9);
    auto* other = new CZlRsym(db.thisEntGrpRoot());
    other->coSetPathRef(m_dir.filePath(QStringLiteral("b/BOLT.SY3")));
    db.thisEntGrpRoot()->ckInc(other, 1, 0, nullptr);
    ASSERT_EQ(other->coUpdateRef(1), 1);
    EXPECT_EQ(other->thisGrp()->ckGetEntCn(), 3);
    // A folder without the file: message 1002, the frame stays.
    EXPECT_EQ(ref->ckChxDirectory(m_dir.filePath(QStringLiteral("none")), &db), 0);
    EXPECT_EQ(messages, std::vector<UINT>{1002});
}

// A pattern of an old-version file takes its plain lines only (no construction lines, no
// symbol members, no texts), counted or placed about the file's base point; what a placement
// needs of a head comes without reading the entities.
TEST_F(OldVPlace, PatternsAndHeadsOfOldVersionFiles) {
    Head h;
    h.scale = 50.0;
    h.flags |= 0x400;
    h.params = Bytes().u16(2).u8(0).u32(0).f64(1).f64(2).f64(3).f64(4).f64(5).f64(6).f64(7).f64(8)
                   .f64(0).f64(0).f64(1).f64(1).f64(9).u16(2).raw("L1")
                   .u8(9).u32(0).f64(1).f64(2).f64(3).f64(4).f64(5).f64(6).f64(7).f64(8)
                   .f64(0).f64(0).f64(1).f64(1).f64(9).u16(2).raw("L2").b;
    h.props = {{"Key", "Value"}};
    Rec cline = rec(kOldLine, lineBody(10, 21, 11, 21));
    cline.flag = 1;
    const QString p = put(QStringLiteral("ptn.pr3"),
                          file(h, {rec(kOldLine, lineBody(10, 20, 11, 20)), cline,
                                   rec(kOldLine, lineBody(10, 22, 11, 22)).marked(), rec(kOldText, "T"),
                                   rec(kOldCirc, QByteArray(24, '\0')), rec(kOldLine, lineBody(10, 23, 11, 23))}));
    CZlBase db(1);
    int count = -1;
    tagDVT2D base{0, 0};
    EXPECT_EQ(db.ckAppendPtnOldV(p, &base, 1, 0, 0, 0, 0, 0, 0, nullptr, &count), 0);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(db.thisEntGrpRoot()->ckGetEntCn(), 0);
    EXPECT_EQ(base.x, 10);
    for (double s : {1e-3, 1.0, 1e7}) {
        SCOPED_TRACE(s);
        CZlBase placed(1);
        EXPECT_EQ(placed.ckAppendPtnOldV(p, &base, s, std::numbers::pi / 2, 0, 0, 0, 0, 1, nullptr, nullptr), 3);
        CZlEntGrp& g = *placed.thisEntGrpRoot();
        EXPECT_EQ(typesOf(g), (std::vector<int>{1, 3, 1}));
        expectPlacedLine(g.ckGetEntAt(0), {10, 20}, {10, 20 + s}, 1e-9 * std::max(1.0, s));
        expectPlacedLine(g.ckGetEntAt(2), {10 - 3 * s, 20}, {10 - 3 * s, 20 + s}, 1e-9 * std::max(1.0, s * 10));
        EXPECT_EQ(g.ckGetEntAt(0)->m_bySymb, 0);
        EXPECT_TRUE(g.ckGetEntAt(2)->ckIsSelected());
    }

    // The head: base point, parameter count, properties and paper scale.
    int params = -1;
    double pscale = 0;
    CZlProp props;
    ASSERT_EQ(db.ckAppendPreOldV(p, &base, &params, &props, nullptr, 1, &pscale), 1);
    EXPECT_EQ(base.y, 20);
    EXPECT_EQ(params, 2);
    EXPECT_EQ(props.ckGetCn(), 1);
    CZlBase loaded(1);
    loaded.m_env.ckSetPScaleEx(pscale);
    char text[12];
    loaded.m_env.ckGetPScale(nullptr, text);
    EXPECT_STREQ(text, "1/50");
    // A short head: 0 and message 1003; a missing file or another kind: 0 without a message.
    const QString cut = put(QStringLiteral("cut.pi3"), head(h).left(20));
    EXPECT_EQ(db.ckAppendPreOldV(cut, &base, nullptr, nullptr, nullptr, 0, nullptr), 0);
    EXPECT_EQ(messages, std::vector<UINT>{1003});
    EXPECT_EQ(db.ckAppendPreOldV(m_dir.filePath(QStringLiteral("none.pi3")), &base, nullptr, nullptr, nullptr, 0,
                                 nullptr),
              0);
    EXPECT_EQ(db.ckAppendOldV(m_dir.filePath(QStringLiteral("none.pi3")), {0, 0}, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0,
                              0, nullptr, 0, 1),
              -2);
    EXPECT_EQ(messages.size(), 1u);
}

// Old-version files cut at every byte, or with a body length running past the end, place
// what came before and fail cleanly; a failing body ends the read with the entities before it.
TEST_F(OldVPlace, CutAndDamagedFilesFailCleanly) {
    Head h;
    const QByteArray bytes = file(h, {rec(kOldLine, lineBody(10, 20, 11, 20)).withProps(QByteArray("N\0V\0", 4)),
                                      rec(40, QByteArray(6, '\x05')), rec(kOldLine, lineBody(10, 21, 11, 21))});
    const qsizetype headLen = head(h).size();
    for (qsizetype cut = 0; cut <= bytes.size(); ++cut) {
        SCOPED_TRACE(cut);
        const QString p = put(QStringLiteral("cut.pi3"), bytes.left(cut));
        CZlBase db(1);
        const int n = db.ckAppendOldV(p, {0, 0}, 3, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, nullptr, 1, 1);
        if (n >= 0) EXPECT_EQ(n, db.thisEntGrpRoot()->ckGetEntCn());
        if (cut < headLen) EXPECT_EQ(n, -1);
        if (cut == bytes.size()) EXPECT_EQ(n, 2);
        EXPECT_LE(db.thisEntGrpRoot()->ckGetEntCn(), 2);
        for (int sym : {0, 1}) {
            CZlBase other(1);
            other.ckAppendOldV(p, {0, 0}, 1, 0, 1, 0, 0, 0, 0, sym, 0, 0, 0, nullptr, 0, 1);
            int count = 0;
            other.ckAppendPtnOldV(p, nullptr, 1, 0, 0, 0, 0, 0, 0, nullptr, &count);
            EXPECT_LE(count, 2);
        }
    }
    // A record that fails to read keeps the entities before it.
    const QString bad = put(QStringLiteral("bad.pi3"), file(h, {rec(kOldLine, lineBody(10, 20, 11, 20)),
                                                                rec(kOldHole, QByteArray(24, '\0')),
                                                                rec(kOldLine, lineBody(10, 21, 11, 21))}));
    CZlBase db(1);
    EXPECT_EQ(db.ckAppendOldV(bad, {0, 0}, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, nullptr, 0, 1), -1);
    EXPECT_EQ(db.thisEntGrpRoot()->ckGetEntCn(), 1);
    // With the recovery switch a body length of 68 is read as 60.
    Rec long68 = rec(40, QByteArray(60, '\x07'));
    long68.saidLen = 68;
    const QString recovered =
        put(QStringLiteral("rec.pi3"), file(h, {long68, rec(kOldLine, lineBody(10, 20, 11, 20))}));
    CZlBase::sm_bRecoverPI3 = 1;
    CZlBase db2(1);
    EXPECT_EQ(db2.ckAppendOldV(recovered, {0, 0}, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, nullptr, 0, 1), 1);
    CZlBase::sm_bRecoverPI3 = 0;
}

// The parameter table of a parametric drawing: a length over two points of a line takes the
// line's end points inside its region (coinciding corners widened to a small square), a
// radius the circle of its centre and radius; an unknown kind is skipped but uses up an
// identifier; at every scale.
TEST_F(OldVPlace, ParameterTableMakesLengthsAndRadii) {
    for (double s : {1e-3, 1.0, 1e7}) {
        SCOPED_TRACE(s);
        CZlBase db(1);
        CZlEntGrp& g = *db.thisEntGrpRoot();
        auto* line = new CZlLine(_CZlEntAttr(), {0, 0}, {10 * s, 0});
        g.ckInc(line, 1, 0, nullptr);
        auto* other = new CZlLine(_CZlEntAttr(), {0, 50 * s}, {10 * s, 50 * s});
        g.ckInc(other, 1, 0, nullptr);
        auto* circ = new CZlCirc({30 * s, 0}, 5 * s);
        g.ckInc(circ, 1, 0, nullptr);
        ZlParamOldV table;
        ZlParamOldVItem len;
        len.kind = 0;
        len.p[0] = {0, 0};
        len.p[1] = {10 * s, 0};
        len.p[2] = {0, 5 * s};
        len.p[3] = {10 * s, 5 * s};
        len.r[0] = {10 * s, 0}; // one corner twice: the end point alone
        len.r[1] = {10 * s, 0};
        len.text = "L1";
        ZlParamOldVItem skipped = len;
        skipped.kind = 9;
        ZlParamOldVItem rad;
        rad.kind = 2;
        rad.p[0] = {30 * s, 0};
        rad.p[1] = {35 * s, 0};
        rad.r[0] = {20 * s, -10 * s};
        rad.r[1] = {40 * s, 10 * s};
        rad.text = "R1";
        table.items = {len, skipped, rad};
        ASSERT_EQ(CZlEntGrp::s_ckPutParamDataOldV(&g, table), 2);
        ASSERT_EQ(typesOf(g), (std::vector<int>{1, 1, 3, 44, 45}));
        auto* l = static_cast<CZlParaml*>(g.ckGetEntAt(3));
        auto* r = static_cast<CZlParamr*>(g.ckGetEntAt(4));
        EXPECT_EQ(l->ckGetID(), 4u);
        EXPECT_EQ(r->ckGetID(), 6u);
        EXPECT_EQ(l->m_strAttr.m_str, QStringLiteral("L1"));
        EXPECT_EQ(r->m_strAttr.m_str, QStringLiteral("R1"));
        EXPECT_NEAR(l->ckVGet_MrDist(), 10 * s, 1e-9 * s);
        EXPECT_NEAR(r->ckVGet_MrDist(), 5 * s, 1e-9 * s);
        EXPECT_NEAR(l->m_vt[5].x, 5 * s, 1e-9 * s);
        EXPECT_NEAR(l->m_vt[5].y, 5 * s, 1e-9 * s);
        EXPECT_EQ(r->m_wKind, 4);
        // The line holds the length's end point, the circle the radius; the other line nothing.
        ASSERT_TRUE(line->m_pPppTbl);
        EXPECT_EQ(line->m_pPppTbl->ckGetParamCn(l->ckGetID()), 1);
        EXPECT_FALSE(other->m_pPppTbl);
        ASSERT_TRUE(circ->m_pPppTbl);
        EXPECT_GE(circ->m_pPppTbl->ckGetParamCn(r->ckGetID()), 1);
        EXPECT_EQ(l->m_regTbl.ckGetCn(), 1);
        EXPECT_EQ(g.ckGetExPppTblArCn(), 0);
    }
}

// A parametric drawing placed into a drawing: its parameters are placed like its entities
// and take the placed entities' points; fillet and older radius kinds make radius parameters
// of their kinds.
TEST_F(OldVPlace, PlacedParametricDrawingKeepsItsParameters) {
    Head h;
    h.flags |= 0x400;
    const auto item = [](int kind, const QByteArray& text) {
        Bytes b;
        b.u8(kind).u32(0).f64(10).f64(20).f64(11).f64(20).f64(10).f64(22).f64(11).f64(22);
        b.f64(10.5).f64(19).f64(11.5).f64(21).f64(1).u16(int(text.size())).raw(text);
        return b.b;
    };
    h.params = Bytes().u16(3).b + item(0, "L") + item(1, "F") + item(3, "R");
    const QString p = put(QStringLiteral("par.PR3"), file(h, {rec(kOldLine, lineBody(10, 20, 11, 20))}));
    for (double s : {1e-3, 1.0, 1e7}) {
        SCOPED_TRACE(s);
        const double tol = 1e-9 * std::max(1.0, s * 100);
        CZlBase db(1);
        ASSERT_EQ(db.ckAppendOldV(p, {100 * s, 100 * s}, s, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, nullptr, 1, 1), 4);
        CZlEntGrp& g = *db.thisEntGrpRoot();
        ASSERT_EQ(typesOf(g), (std::vector<int>{1, 44, 45, 45}));
        auto* l = static_cast<CZlParaml*>(g.ckGetEntAt(1));
        EXPECT_NEAR(l->m_vt[3].x, 100 * s, tol);
        EXPECT_NEAR(l->m_vt[4].x, 101 * s, tol);
        EXPECT_NEAR(l->m_vt[1].y, 100 * s + 2 * s, tol);
        EXPECT_EQ(static_cast<CZlParamr*>(g.ckGetEntAt(2))->m_wKind, 5);
        EXPECT_EQ(static_cast<CZlParamr*>(g.ckGetEntAt(3))->m_wKind, 4);
        // The line's end point lies in the placed region of the length; the region is widened by
        // a fixed 0.001, which at the smallest scale reaches the start point too.
        ASSERT_TRUE(g.ckGetEntAt(0)->m_pPppTbl);
        EXPECT_EQ(g.ckGetEntAt(0)->m_pPppTbl->ckGetParamCn(l->ckGetID()), s < 1 ? 2 : 1);
    }
}
