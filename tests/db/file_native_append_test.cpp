// Placing files into the open drawing: the placement of every framed revision, symbol mode,
// layers, patterns, failures of names, heads and chunks, references loaded through the
// database's candidate search and converter, and the reference entity's update on them.

#include "db/core/base.h"
#include "db/core/circ.h"
#include "db/core/ent_grp.h"
#include "db/core/file_hooks.h"
#include "db/core/head.h"
#include "db/core/line.h"
#include "db/core/pic_info.h"
#include "db/geom/mvar.h"
#include "db/special/rpict.h"
#include "db/special/symb.h"
#include "db/text/atext.h"
#include "db/text/font_table.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "db/file/records/v4_io.h"
#include "tests/db/file_native_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace nativetest;

namespace {

CZlLine* appendLine(const tagDVT2D& a, const tagDVT2D& b, int layer = 1) {
    _CZlEntAttr at;
    at.m_wLayer = WORD(layer);
    return new CZlLine(at, a, b);
}

// A file of the given entities with its base point, written for the revision.
QByteArray appendSource(const std::vector<CZlEnt*>& ents, tagDVT2D base = {0, 0}, int revision = 20) {
    CZlBase db(1);
    for (CZlEnt* e : ents)
        db.thisEntGrpRoot()->ckInc(e, 1, 0, nullptr);
    db.m_ref.m_vtBase = base;
    db.m_ref.m_reg = {{-1, -1}, {1, 1}};
    db.m_iRevTarget = revision;
    return save(db);
}

// n lines of unit length at y = i.
QByteArray manyLines(int n, int revision = 20) {
    std::vector<CZlEnt*> ents;
    for (int i = 0; i < n; ++i)
        ents.push_back(appendLine({0, double(i)}, {1, double(i)}));
    return appendSource(ents, {0, 0}, revision);
}

void expectLine(CZlEnt* e, tagDVT2D a, tagDVT2D b, double tol) {
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(e->ckType(), 1);
    auto* l = static_cast<CZlLine*>(e);
    EXPECT_NEAR(l->vt[0].x, a.x, tol);
    EXPECT_NEAR(l->vt[0].y, a.y, tol);
    EXPECT_NEAR(l->vt[1].x, b.x, tol);
    EXPECT_NEAR(l->vt[1].y, b.y, tol);
}

// Sets the file's modification time secs seconds ahead.
void bumpTime(const QString& path, int secs) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(secs), QFileDevice::FileModificationTime));
}

class AppendFile : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_mode = CZlBase::sm_bConvertMode;
        m_resolver = kSetReadNameResolver(nullptr);
        m_converter = kSetConvertToPiw(nullptr);
        m_boxes = plat::setMessageBoxHandler([this](const plat::MessageBoxRequest& r) {
            messages.push_back(r.messageId);
            return IDOK;
        });
    }
    void TearDown() override {
        plat::setMessageBoxHandler(std::move(m_boxes));
        kSetReadNameResolver(m_resolver);
        kSetConvertToPiw(m_converter);
        CZlBase::sm_bConvertMode = m_mode;
    }
    QString put(const QString& name, const QByteArray& bytes) {
        const QString p = m_dir.path() + u'/' + name;
        QFile f(p);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
        return p;
    }
    int appendAt(CZlBase& db, const QString& path, tagDVT2D pt, double scale, double angle, int relative = 0,
                 int setLayer = 0, WORD layer = 0, int symbol = 0) {
        return db.ckAppend(path, pt, scale, std::sin(angle), std::cos(angle), 0, 0, 0, 0, symbol, setLayer,
                           layer, 0, nullptr, relative, 1);
    }

    QTemporaryDir m_dir;
    std::vector<UINT> messages;
    int m_mode = 0;
    KReadNameResolver m_resolver = nullptr;
    KConvertToPiwProc m_converter = nullptr;
    plat::MessageBoxHandler m_boxes;
};

} // namespace

// Placement of files of every layout (revision 20, framed records, the oldest layout):
// relative to the base point, moved, scaled and turned at scales from 1e-3 to 1e7; a rotation
// given as sine -1, cosine 0 turns by 3 pi / 2.
TEST_F(AppendFile, PlacementRelativeMovedScaledTurned) {
    for (int revision : {20, 19, 14, 3, 2, 1}) {
        const QString p = put(QStringLiteral("line%1.tvg").arg(revision),
                              appendSource({appendLine({10, 20}, {11, 20})}, {10, 20}, revision));
        for (double s : {1e-3, 1.0, 7.5, 1e7}) {
            SCOPED_TRACE(testing::Message() << "revision " << revision << " scale " << s);
            const double tol = 1e-9 * std::max(1.0, s * 100);
            CZlBase db(1);
            CKDReg2D ext;
            ASSERT_EQ(db.ckAppend(p, {100 * s, 100 * s}, s, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, &ext, 1, 1), 1);
            expectLine(db.thisEntGrpRoot()->ckGetEntAt(0), {100 * s, 100 * s}, {100 * s + s, 100 * s}, tol);
            EXPECT_NEAR(ext.vmax.x, 101 * s, tol);
            // Not relative: moved by (dx, dy), then scaled and turned about the point.
            ASSERT_EQ(db.ckAppend(p, {0, 0}, 1, 0, 1, 3 * s, 4 * s, 0, 0, 0, 0, 0, 0, nullptr, 0, 1), 1);
            expectLine(db.thisEntGrpRoot()->ckGetEntAt(1), {10 + 3 * s, 20 + 4 * s}, {11 + 3 * s, 20 + 4 * s},
                       tol);
            ASSERT_EQ(db.ckAppend(p, {0, 0}, s, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0, nullptr, 1, 1), 1);
            expectLine(db.thisEntGrpRoot()->ckGetEntAt(2), {0, 0}, {0, -s}, tol);
        }
    }
}

// A symbol file in symbol mode: its references go and what follows the symbol record becomes
// symbol members; read normally, the reference stays and nothing is marked.
TEST_F(AppendFile, SymbolModeDropsReferencesAndMarksMembers) {
    CZlBase src(1);
    auto* pic = new CZlRpict(src.thisEntGrpRoot());
    pic->coSetPathRef(QStringLiteral("/nowhere/pic.tvg"));
    auto* sy = new CZlSymb();
    sy->m_strName = QStringLiteral("S");
    const QString p = put(QStringLiteral("symb.syd"),
                          appendSource({appendLine({0, 0}, {1, 0}), pic, sy, appendLine({0, 1}, {1, 1})}));
    for (int symbol : {1, 0}) {
        SCOPED_TRACE(symbol);
        CZlBase db(1);
        _CKMVar::sm_bNotConvSymb2Block = 1;
        const int n = appendAt(db, p, {0, 0}, 1, 0, 0, 0, 0, symbol);
        _CKMVar::sm_bNotConvSymb2Block = 0;
        CZlEntGrp& g = *db.thisEntGrpRoot();
        ASSERT_EQ(n, g.ckGetEntCn());
        int refs = 0, marked = 0;
        bool afterSymbol = false;
        for (int i = 0; i < g.ckGetEntCn(); ++i) {
            CZlEnt* e = g.ckGetEntAt(i);
            if (e->ckType() == 29) ++refs;
            if (afterSymbol && e->m_bySymb) ++marked;
            if (e->ckType() == 27) afterSymbol = true;
        }
        EXPECT_EQ(refs, symbol ? 0 : 1);
        EXPECT_EQ(marked, symbol ? 1 : 0);
    }
}

// Appending shows the layers of the entities read, unless they go to a layer of their own.
TEST_F(AppendFile, HiddenLayerShownUnlessSetLayer) {
    const QString p = put(QStringLiteral("layer.tvg"), appendSource({appendLine({0, 0}, {1, 0}, 5)}));
    for (int setLayer : {0, 1}) {
        CZlBase db(1);
        CZlLayer* five = db.ckGetCZlPicInfo()->ckGetLayer(5);
        five->m_byStatus |= CZlLayer::ST_HIDDEN;
        ASSERT_EQ(appendAt(db, p, {0, 0}, 1, 0, 0, setLayer, 7), 1);
        EXPECT_EQ((five->m_byStatus & CZlLayer::ST_HIDDEN) != 0, setLayer != 0);
        EXPECT_EQ(db.thisEntGrpRoot()->ckGetEntAt(0)->m_wLayer, setLayer ? 7 : 5);
    }
}

// A pattern counted leaves the drawing as it was; read, its curves turn about the file's base
// point, which the caller receives.
TEST_F(AppendFile, PatternCountedOrPlaced) {
    const QString p = put(QStringLiteral("ptn.tvg"),
                          appendSource({appendLine({2, 0}, {3, 0}), appendLine({2, 1}, {3, 1})}, {2, 0}));
    CZlBase db(1);
    db.thisEntGrpRoot()->ckInc(appendLine({9, 9}, {8, 8}), 1, 0, nullptr);
    int count = -1;
    tagDVT2D base{0, 0};
    EXPECT_EQ(db.ckAppendPtn(p, &base, 1, 0, 0, 0, 0, 0, 0, nullptr, &count), 0);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(db.thisEntGrpRoot()->ckGetEntCn(), 1);
    EXPECT_EQ(base.x, 2);
    EXPECT_EQ(db.ckAppendPtn(p, &base, 2, std::numbers::pi / 2, 0, 0, 0, 0, 1, nullptr, nullptr), 2);
    ASSERT_EQ(db.thisEntGrpRoot()->ckGetEntCn(), 3);
    expectLine(db.thisEntGrpRoot()->ckGetEntAt(1), {2, 0}, {2, 2}, 1e-9);
    EXPECT_TRUE(db.thisEntGrpRoot()->ckGetEntAt(2)->ckIsSelected());
}

// Names and heads that cannot be placed.
TEST_F(AppendFile, FailuresOfNamesHeadsAndSections) {
    CZlBase db(1);
    CZlBase::sm_bConvertMode = 0;
    EXPECT_EQ(appendAt(db, m_dir.path() + QStringLiteral("/none.tvg"), {0, 0}, 1, 0), -2);
    EXPECT_EQ(appendAt(db, put(QStringLiteral("x.dxf"), QByteArray("0\nEOF\n")), {0, 0}, 1, 0), 0);
    EXPECT_EQ(appendAt(db, m_dir.path(), {0, 0}, 1, 0), 0);
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("folder.tvg")));
    EXPECT_EQ(appendAt(db, m_dir.path() + QStringLiteral("/folder.tvg"), {0, 0}, 1, 0), -2);

    // A head without reference record: placement heads give 0 and message 1003.
    const QByteArray rev = CZlHead::s_ckRevisionNumToStr(20);
    const QString shortHead =
        put(QStringLiteral("short.tvg"), container({{0, rev}, {2, sub(7, QByteArray(16, 0))}}));
    tagDVT2D base{};
    EXPECT_EQ(db.ckAppendPre(shortHead, &base, nullptr, nullptr, nullptr, 0, nullptr), 0);
    EXPECT_EQ(messages, std::vector<UINT>{1003});
    // An unknown revision: -1, no message; a name that resolves to nothing: 0, no message.
    const QString foreign = put(QStringLiteral("foreign.tvg"), container({{0, QByteArray("Other V1")}}));
    EXPECT_EQ(db.ckAppendPre(foreign, &base, nullptr, nullptr, nullptr, 0, nullptr), -1);
    EXPECT_EQ(appendAt(db, foreign, {0, 0}, 1, 0), -1);
    EXPECT_EQ(
        db.ckAppendPre(m_dir.path() + QStringLiteral("/x.dxf"), &base, nullptr, nullptr, nullptr, 0, nullptr),
        0);
    EXPECT_EQ(messages.size(), 1u);

    // A whole head: its base point, parameter count and paper scale.
    CZlBase src(1);
    src.thisEntGrpRoot()->ckInc(appendLine({0, 0}, {1, 0}), 1, 0, nullptr);
    src.m_ref.m_vtBase = {3, 4};
    src.m_env.ckSetPScaleEx(0.5);
    const QString whole = put(QStringLiteral("whole.tvg"), save(src));
    int params = -1;
    double pscale = 0;
    EXPECT_EQ(db.ckAppendPre(whole, &base, &params, nullptr, nullptr, 0, &pscale), 1);
    EXPECT_EQ(base.y, 4);
    EXPECT_EQ(params, 0);
    EXPECT_EQ(pscale, 0.5);
    // The drawing keeps its paper scale after appending a file of another.
    double before = 0, after = 0;
    db.m_env.ckGetPScale(&before, nullptr);
    EXPECT_EQ(appendAt(db, whole, {0, 0}, 1, 0), 1);
    db.m_env.ckGetPScale(&after, nullptr);
    EXPECT_EQ(before, after);
    // Without an entity section: 0.
    QByteArray bytes = save(src);
    bytes[0] = 3; // the directory ends before the entity section
    EXPECT_EQ(appendAt(db, put(QStringLiteral("noents.tvg"), bytes), {0, 0}, 1, 0), 0);
}

// Texts keep their face: the file's font indexes go over to the drawing's table (the face
// added when the drawing lacks it).
TEST_F(AppendFile, FontsMappedByFaceName) {
    CZlBase src(1);
    const int face = src.theZlFont().ckGetFontID(QStringLiteral("FaceOnlyInFile"), 1, 1);
    ASSERT_GT(face, 0);
    auto* t = new CZlAText();
    t->m_vtRef = {0, 0};
    t->m_font.m_vtDir = {1, 0};
    t->m_font.m_dHeight = t->m_font.m_dWidth = 2.5;
    t->m_font.m_dSlant = std::numbers::pi / 2;
    t->m_font.m_iFont = face;
    t->m_str = QStringLiteral("文字");
    t->m_wLayer = 1;
    src.thisEntGrpRoot()->ckInc(t, 1, 0, nullptr);
    const QString p = put(QStringLiteral("font.tvg"), save(src));
    CZlBase db(1);
    db.theZlFont().ckGetFontID(QStringLiteral("OtherFace"), 1, 1);
    db.theZlFont().ckGetFontID(QStringLiteral("ThirdFace"), 1, 1);
    ASSERT_EQ(appendAt(db, p, {0, 0}, 1, 0), 1);
    auto* back = static_cast<CZlAText*>(db.thisEntGrpRoot()->ckGetEntAt(0));
    ASSERT_EQ(back->ckType(), t->ckType());
    const int index = back->m_font.m_iFont;
    ASSERT_GE(index, 0);
    ASSERT_LT(index, db.theZlFont().m_names.size());
    EXPECT_EQ(db.theZlFont().m_names[index], QStringLiteral("FaceOnlyInFile"));
}

// Revision-20 files append whole however many entities and chunks they hold; a damaged chunk
// fails the append with the entities of the chunks before it kept.
TEST_F(AppendFile, RevisionTwentyAppendsWholeAndStopsAtDamage) {
    for (int n : {10000, 60000}) {
        const QString p = put(QStringLiteral("many%1.tvg").arg(n), manyLines(n));
        CZlBase db(1);
        ASSERT_EQ(appendAt(db, p, {0, 0}, 1, 0), n);
        ASSERT_EQ(db.thisEntGrpRoot()->ckGetEntCn(), n);
        expectLine(db.thisEntGrpRoot()->ckGetEntAt(n - 1), {0, double(n - 1)}, {1, double(n - 1)}, 0);
    }
    QByteArray bytes = manyLines(60000);
    std::vector<Section> secs;
    ASSERT_TRUE(sections(bytes, secs));
    std::vector<QByteArray> chunks;
    const Section& ents = secs.back();
    ASSERT_EQ(ents.id, 3);
    ASSERT_TRUE(unpackChunks(ents.data.mid(4), chunks));
    ASSERT_GE(chunks.size(), 2u);
    bytes[qsizetype(ents.offset + ents.length - 20)] ^= 0x5A; // inside the last chunk's data
    CZlBase db(1);
    EXPECT_EQ(appendAt(db, put(QStringLiteral("damaged.tvg"), bytes), {0, 0}, 1, 0), -1);
    EXPECT_GT(db.thisEntGrpRoot()->ckGetEntCn(), 0);
    EXPECT_LT(db.thisEntGrpRoot()->ckGetEntCn(), 60000);
}

namespace {

// The records of an oldest-layout section as the writer lays them out, with raw records
// (type code, u16 length, bytes) where given.
struct OldestSect {
    plat::CMemFile f{1 << 12};
    OldestSect& ent(CZlEnt* e, bool member = false) {
        zlv4::writeRecord(&f, e, false, member);
        e->ckDel();
        return *this;
    }
    OldestSect& raw(int type, const QByteArray& bytes) {
        const BYTE head[3] = {BYTE(type), BYTE(bytes.size() & 0xFF), BYTE(bytes.size() >> 8)};
        f.Write(head, 3);
        f.Write(bytes.constData(), UINT(bytes.size()));
        return *this;
    }
    QByteArray bytes() { return tvtest::bytesOf(f); }
};

CZlSymb* oldestSymb(const QString& name) {
    auto* sy = new CZlSymb();
    sy->m_strName = name;
    sy->m_wLayer = 1;
    return sy;
}

// Reads a section with the oldest-layout placement reader into db's root group, its symbols
// kept as symbols (the records as placed).
int readOldestPlaced(CZlBase& db, const QByteArray& sect, int symbol, int intoRef = 0, double s = 1.0) {
    plat::CMemFile f(reinterpret_cast<BYTE*>(const_cast<char*>(sect.constData())), UINT(sect.size()), 0);
    CZlEntGrp& g = *db.thisEntGrpRoot();
    const int opened = g._ckReadBracketBegin();
    _CKMVar::sm_bNotConvSymb2Block = 1;
    const int ok = g.ckReadEx(&f, symbol, {0, 0}, s, 0, 1, 0, 0, 0, 0, intoRef, 0, 1.0, 1);
    _CKMVar::sm_bNotConvSymb2Block = 0;
    g._ckReadBracketEnd(opened);
    return ok;
}

} // namespace

// The oldest layout in symbol mode: the first record's symbol makes every later entity its
// member; a second symbol, parametric radius records (53) and file references are skipped by
// their length. Outside symbol mode both symbols stay and nothing is marked; code 255 and
// codes above 100 are skipped like a sheet (30).
TEST_F(AppendFile, OldestLayoutSymbolModeMarksMembersAndSkipsRecords) {
    const auto section = [] {
        OldestSect s;
        s.ent(oldestSymb(QStringLiteral("S1")))
            .ent(appendLine({0, 0}, {1, 0}))
            .raw(53, QByteArray(37, '\x35'))
            .ent(oldestSymb(QStringLiteral("S2")))
            .raw(30, QByteArray(5, '\x01'))
            .raw(200, QByteArray(3, '\x02'))
            .ent(new CZlCirc({5, 5}, 2));
        return s.bytes();
    }();
    for (int symbol : {1, 0}) {
        SCOPED_TRACE(symbol);
        CZlBase db(1);
        if (symbol) {
            ASSERT_EQ(readOldestPlaced(db, section, 1), 1);
        } else {
            // Outside symbol mode the parametric radius record is no record of this layout.
            QByteArray without = section;
            OldestSect probe;
            probe.ent(oldestSymb(QStringLiteral("S1"))).ent(appendLine({0, 0}, {1, 0}));
            without.remove(probe.bytes().size(), 3 + 37);
            ASSERT_EQ(readOldestPlaced(db, without, 0), 1);
        }
        CZlEntGrp& g = *db.thisEntGrpRoot();
        std::vector<int> types, marks;
        for (CZlEnt* e : g.theEntAr()) {
            types.push_back(e->ckType());
            marks.push_back(e->m_bySymb);
        }
        if (symbol) {
            EXPECT_EQ(types, (std::vector<int>{27, 1, 3}));
            EXPECT_EQ(marks, (std::vector<int>{0, 1, 1}));
        } else {
            EXPECT_EQ(types, (std::vector<int>{27, 1, 27, 3}));
            EXPECT_EQ(marks, (std::vector<int>{0, 0, 0, 0}));
        }
    }
    // A symbol that is not the first record opens no member marking.
    OldestSect late;
    late.ent(appendLine({0, 0}, {1, 0})).ent(oldestSymb(QStringLiteral("S"))).ent(appendLine({0, 1}, {1, 1}));
    CZlBase db(1);
    ASSERT_EQ(readOldestPlaced(db, late.bytes(), 1), 1);
    ASSERT_EQ(db.thisEntGrpRoot()->ckGetEntCn(), 2);
    EXPECT_EQ(db.thisEntGrpRoot()->ckGetEntAt(1)->m_bySymb, 0);
}

// Into a reference: construction lines go, symbols go (unless files are converted for it),
// the layers stay as they are; the pattern reader takes the plain curves only.
TEST_F(AppendFile, OldestLayoutIntoReferencesAndPatterns) {
    auto* cline = appendLine({0, 2}, {1, 2}, 4);
    cline->m_wFlag |= _CZlEntAttr::CLINE;
    auto* member = new CZlCirc({5, 5}, 2);
    member->m_bySymb = 1;
    auto* text = new CZlAText();
    text->m_font.m_vtDir = {1, 0};
    text->m_str = QStringLiteral("T");
    const QByteArray bytes = appendSource({appendLine({0, 0}, {1, 0}, 4), cline, oldestSymb(QStringLiteral("S")),
                                           member, text, new CZlCirc({9, 9}, 1)},
                                          {0, 0}, 2);
    const QString p = put(QStringLiteral("oldref.tvg"), bytes);
    for (int sxf : {0, 1}) {
        SCOPED_TRACE(sxf);
        CZlBase db(1);
        db.ckGetCZlPicInfo()->ckGetLayer(4)->m_byStatus |= CZlLayer::ST_HIDDEN;
        auto* ref = new CZlRpict(db.thisEntGrpRoot());
        db.thisEntGrpRoot()->ckInc(ref, 1, 0, nullptr);
        CZlEntGrp* target = ref->thisGrp();
        const tagDVT2D ins{10, 10};
        _CKMVar::sm_bSXFConvert = sxf;
        _CKMVar::sm_bNotConvSymb2Block = 1;
        plat::CFile f(p, plat::CFile::modeRead);
        const int n = db.ckAppendRef(&f, 0, target, &ins, 2.0, 0.0, nullptr);
        _CKMVar::sm_bSXFConvert = 0;
        _CKMVar::sm_bNotConvSymb2Block = 0;
        std::vector<int> types;
        for (CZlEnt* e : target->theEntAr()) types.push_back(e->ckType());
        EXPECT_EQ(n, int(types.size()));
        if (sxf) EXPECT_EQ(types, (std::vector<int>{1, 27, 3, 10, 3}));
        else EXPECT_EQ(types, (std::vector<int>{1, 3, 10, 3}));
        expectLine(target->ckGetEntAt(0), {10, 10}, {12, 10}, 1e-12);
        EXPECT_TRUE(db.ckGetCZlPicInfo()->ckGetLayer(4)->m_byStatus & CZlLayer::ST_HIDDEN);
    }
    // The pattern: the line and the last circle (not the construction line, the member or the text).
    CZlBase db(1);
    int count = -1;
    tagDVT2D base{1, 1};
    EXPECT_EQ(db.ckAppendPtn(p, &base, 1, 0, 0, 0, 0, 0, 0, nullptr, &count), 0);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(db.thisEntGrpRoot()->ckGetEntCn(), 0);
    for (double s : {1e-3, 1.0, 1e7}) {
        SCOPED_TRACE(s);
        CZlBase placed(1);
        ASSERT_EQ(placed.ckAppendPtn(p, &base, s, std::numbers::pi / 2, 0, 0, 0, 0, 0, nullptr, nullptr), 2);
        expectLine(placed.thisEntGrpRoot()->ckGetEntAt(0), {0, 0}, {0, s}, 1e-9 * std::max(1.0, s));
        EXPECT_NEAR(static_cast<CZlCirc*>(placed.thisEntGrpRoot()->ckGetEntAt(1))->r, s, 1e-9 * s);
    }
}

// Oldest-layout files cut anywhere in their entity section append what came before the cut
// and fail cleanly; a record whose length passes the end fails the skip.
TEST_F(AppendFile, OldestLayoutCutOrDamagedFailsCleanly) {
    OldestSect s;
    s.ent(appendLine({0, 0}, {1, 0})).raw(30, QByteArray(8, '\x07')).ent(new CZlCirc({1, 1}, 1));
    const QByteArray sect = s.bytes();
    OldestSect first;
    first.ent(appendLine({0, 0}, {1, 0}));
    const qsizetype b1 = first.bytes().size(), b2 = b1 + 3 + 8;
    for (qsizetype cut = 0; cut <= sect.size(); ++cut) {
        SCOPED_TRACE(cut);
        CZlBase db(1);
        const int ok = readOldestPlaced(db, sect.left(cut), 1, 0, 3.0);
        const bool boundary = cut == 0 || cut == b1 || cut == b2 || cut == sect.size();
        EXPECT_EQ(ok, boundary ? 1 : 0);
        EXPECT_EQ(db.thisEntGrpRoot()->ckGetEntCn(), (cut >= b1 ? 1 : 0) + (cut == sect.size() ? 1 : 0));
    }
    QByteArray bad = sect;
    bad[first.bytes().size() + 1] = '\xFF'; // the sheet's length runs past the end
    bad[first.bytes().size() + 2] = '\xFF';
    CZlBase db(1);
    EXPECT_EQ(readOldestPlaced(db, bad, 0), 0);
    EXPECT_EQ(db.thisEntGrpRoot()->ckGetEntCn(), 1);
}

namespace {

QStringList g_convertCalls;
QByteArray g_converted;
int convertAppendTest(const QString& source, const QString& destination) {
    g_convertCalls << source << destination;
    QFile f(destination);
    return f.open(QIODevice::WriteOnly) && f.write(g_converted) == g_converted.size() ? 1 : 0;
}

} // namespace

// References: a native file loads into the member group at its base point; in conversion mode
// a DXF candidate goes through the installed converter into a private scratch file that is
// removed afterwards; without a converter the candidate is skipped.
TEST_F(AppendFile, ReferenceLoadsNativeAndConvertedCandidates) {
    const QByteArray drawing =
        appendSource({appendLine({10, 10}, {12, 10}), appendLine({10, 11}, {12, 11})}, {10, 10});
    const QString native = put(QStringLiteral("ref.tvg"), drawing);
    CZlBase db(1);
    auto* ref = new CZlRpict(db.thisEntGrpRoot());
    db.thisEntGrpRoot()->ckInc(ref, 1, 0, nullptr);
    CZlEntGrp* target = ref->thisGrp();
    ASSERT_NE(target, nullptr);
    int stage = 0;
    QString used;
    CKDReg2D ext;
    const tagDVT2D ins{100, 0};
    EXPECT_EQ(
        db.ckAppendRef(native, 0, target, &ins, 2, -std::numbers::pi / 2 * 3, &ext, 0x8000, &stage, &used),
        2);
    EXPECT_EQ(used, native);
    expectLine(target->ckGetEntAt(0), {100, 0}, {100, 4}, 1e-9);

    CZlBase::sm_bConvertMode = 1;
    const QString dxf = put(QStringLiteral("ref.dxf"), QByteArray("0\nEOF\n"));
    g_converted = drawing;
    g_convertCalls.clear();
    kSetConvertToPiw(&convertAppendTest);
    target->ckEmpty();
    stage = 0;
    EXPECT_EQ(db.ckAppendRef(dxf, 0, target, &ins, 1, 0, nullptr, 0x8000, &stage, &used), 2);
    ASSERT_EQ(g_convertCalls.size(), 2);
    EXPECT_EQ(g_convertCalls[0], dxf);
    EXPECT_EQ(QFileInfo(g_convertCalls[1]).path(), plat::privateTempDir());
    EXPECT_TRUE(g_convertCalls[1].endsWith(QStringLiteral(".piw")));
    EXPECT_FALSE(QFileInfo::exists(g_convertCalls[1]));
    EXPECT_EQ(used, dxf);

    kSetConvertToPiw(nullptr);
    stage = 0;
    EXPECT_EQ(db.ckAppendRef(dxf, 0, target, &ins, 1, 0, nullptr, 0x8000, &stage, &used), -2);
    // A converter that fails leaves no scratch file either.
    g_converted.clear();
    kSetConvertToPiw([](const QString&, const QString& d) { return QFile::remove(d) ? 0 : 0; });
    stage = 0;
    EXPECT_EQ(db.ckAppendRef(dxf, 0, target, &ins, 1, 0, nullptr, 0x8000, &stage, &used), -2);
}

// The reference entity on the loaders: loads, reloads when the file changed, reports a missing
// file (-1) and a file the loader refuses (-2, state -1), and takes the file once it is back.
TEST_F(AppendFile, ReferenceUpdateFollowsTheFile) {
    CZlBase::sm_bConvertMode = 0;
    const QString p = put(QStringLiteral("upd.tvg"), appendSource({appendLine({0, 0}, {1, 0})}));
    CZlBase db(1);
    auto* ref = new CZlRpict(db.thisEntGrpRoot());
    ref->coSetPathRef(p);
    db.thisEntGrpRoot()->ckInc(ref, 1, 0, nullptr);
    EXPECT_EQ(ref->coUpdateRef(1), 1);
    EXPECT_EQ(ref->thisGrp()->ckGetEntCn(), 1);
    EXPECT_EQ(ref->coUpdateRef(1), 0); // unchanged: not read again

    put(QStringLiteral("upd.tvg"), appendSource({appendLine({0, 0}, {1, 0}), appendLine({0, 1}, {1, 1})}));
    bumpTime(p, 5);
    EXPECT_EQ(ref->coUpdateRef(1), 1);
    EXPECT_EQ(ref->thisGrp()->ckGetEntCn(), 2);

    const QByteArray good = appendSource({appendLine({0, 0}, {1, 0}), appendLine({0, 1}, {1, 1})});
    QByteArray broken = good;
    broken.chop(30);
    put(QStringLiteral("upd.tvg"), broken);
    bumpTime(p, 10);
    EXPECT_EQ(ref->coUpdateRef(1), -2);
    EXPECT_EQ(ref->coGetRefState(), CZlRefEnt::ST_FAILED);

    ASSERT_TRUE(QFile::remove(p));
    EXPECT_EQ(ref->coUpdateRef(1), -1);
    put(QStringLiteral("upd.tvg"), good);
    bumpTime(p, 15);
    EXPECT_EQ(ref->coUpdateRef(1), 1);
    EXPECT_EQ(ref->thisGrp()->ckGetEntCn(), 2);
}

// A program that does not link the UI library binds its converter from the library file by
// absolute path only; a bare name, a missing file or a library without the converter leave
// the converter installed before.
TEST_F(AppendFile, ConverterBoundFromTheLibraryFileByAbsolutePath) {
    kSetConvertToPiw(&convertAppendTest);
    EXPECT_EQ(kBindConvertToPiw(QStringLiteral("libTvanUI.so")), 0);
    EXPECT_EQ(kBindConvertToPiw(m_dir.path() + QStringLiteral("/libTvanUI.so")), 0);
    EXPECT_EQ(kBindConvertToPiw(QStringLiteral(TVAN_PLAT_LIB)), 0);
    EXPECT_EQ(kGetConvertToPiw(), &convertAppendTest);
    ASSERT_EQ(kBindConvertToPiw(QStringLiteral(TVAN_UI_LIB)), 1);
    const KConvertToPiwProc bound = kGetConvertToPiw();
    ASSERT_NE(bound, nullptr);
    EXPECT_NE(bound, &convertAppendTest);
    // The library's converter is reached: a file that is no drawing converts to nothing (a
    // failed in-process read answers 1 as a stopped conversion does, the converter program 0).
    const QString out = m_dir.path() + QStringLiteral("/out.piw");
    const int r = bound(put(QStringLiteral("in.dxf"), QByteArray("not a drawing")), out);
    EXPECT_TRUE(r == 0 || r == 1) << r;
    EXPECT_FALSE(QFileInfo::exists(out));
}
