// The container as the writer lays it out and the reader takes it: directory, revision texts,
// preview, the revision-20 chunks and their flush rule, the reader's options, writing for
// older revisions, round trips of large and odd drawings, and loading a whole file.

#include "db/core/arc.h"
#include "db/core/base.h"
#include "db/core/circ.h"
#include "db/core/earc.h"
#include "db/core/ent_grp.h"
#include "db/core/hole.h"
#include "db/core/line.h"
#include "db/core/oval.h"
#include "db/core/pic_info.h"
#include "db/core/point.h"
#include "db/draw/dib_palette.h"
#include "db/file/native/container.h"
#include "db/text/diml.h"
#include "tests/db/file_native_support.h"
#include "tests/db/record_kinds_support.h"
#include "tests/tools/tvg_sample.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>

using namespace nativetest;

namespace {

uint16_t le16(const QByteArray& b, qsizetype at) {
    return plat::getLE16(reinterpret_cast<const BYTE*>(b.constData() + at));
}

// Every entity's type code and revision-20 record, in order.
QByteArray allRecords(CZlBase& db) {
    QByteArray out;
    CZlEntGrp* root = db.thisEntGrpRoot();
    for (int i = 0; i < root->ckGetEntCn(); ++i) {
        CZlEnt* e = root->ckGetEntAt(i);
        out += char(e->ckType());
        out += tvtest::recordOf(*e, 20);
    }
    return out;
}

// The raw lengths of the chunks of a written revision-20 file.
std::vector<uint32_t> chunkSizes(const QByteArray& file) {
    std::vector<Section> secs;
    std::vector<QByteArray> chunks;
    std::vector<uint32_t> out;
    if (!sections(file, secs) || secs.back().id != 3 || !unpackChunks(secs.back().data.mid(4), chunks)) return out;
    for (const QByteArray& c : chunks) out.push_back(uint32_t(c.size()));
    return out;
}

// A file of a directory and a revision section only.
QByteArray revisionOnly(const QByteArray& text) {
    return container({{0, text}});
}

TEST(NativeContainer, WrittenFileLaysOutDirectoryRevisionPreviewHeadAndEntities) {
    CZlBase db(1);
    tvgsample::fill(db, 20);
    const QByteArray file = save(db);
    ASSERT_GT(file.size(), 62);
    // The count of entries in use, then the entries in writing order from offset 62.
    ASSERT_EQ(le16(file, 0), 4);
    uint32_t at = 62;
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(le16(file, 2 + 10 * i), i);
        EXPECT_EQ(le32(file, 4 + 10 * i), at);
        at += le32(file, 8 + 10 * i);
    }
    EXPECT_EQ(qsizetype(at), file.size());
    EXPECT_EQ(file.mid(62, 18), QByteArray("T-Vane Celest 2013"));
    // The directory in memory is the one written.
    ASSERT_EQ(db.m_tag.ckGetCn(), 4);
    EXPECT_EQ(db.m_tag.m_items[2].m_dwOffset, le32(file, 24));

    // The preview: 122 x 102 at 8 bits with the fixed colour table, 124-byte rows.
    const QByteArray pv = file.mid(80, qsizetype(le32(file, 18)));
    ASSERT_EQ(pv.size(), 1064 + 124 * 102);
    EXPECT_EQ(le32(pv, 0), 40u);
    EXPECT_EQ(le32(pv, 4), 122u);
    EXPECT_EQ(le32(pv, 8), 102u);
    EXPECT_EQ(le16(pv, 12), 1);
    EXPECT_EQ(le16(pv, 14), 8);
    EXPECT_EQ(le32(pv, 16), 0u);
    EXPECT_EQ(le32(pv, 20), uint32_t(124 * 102));
    EXPECT_GT(le32(pv, 24), 0u);
    EXPECT_EQ(le32(pv, 32), 0u);
    QByteArray table(1024, '\0');
    zldib::writePalette(zldib::fixedPalette(), reinterpret_cast<BYTE*>(table.data()));
    EXPECT_EQ(pv.mid(40, 1024), table);
    // Something is drawn: not every pixel is the background's.
    const QByteArray pixels = pv.mid(1064);
    EXPECT_NE(pixels.count(pixels[0]), pixels.size());

    // The entity section: the carried word 0 and one chunk of the records, the head's count.
    std::vector<Section> secs;
    ASSERT_TRUE(sections(file, secs));
    EXPECT_EQ(le32(secs[3].data, 0), 0u);
    std::vector<QByteArray> chunks;
    ASSERT_TRUE(unpackChunks(secs[3].data.mid(4), chunks));
    ASSERT_EQ(chunks.size(), 1u);
    EXPECT_EQ(db.m_picInfo.m_dwEntCn, uint32_t(tvgsample::kPrimitiveKinds + 20));
    EXPECT_EQ(db.m_iRevTarget, 20);
}

TEST(NativeContainer, EmptyDrawingHasNoPreviewAndTheCarriedWordAlone) {
    // An empty drawing renders no preview, so its directory holds three entries.
    CZlBase db(1);
    const QByteArray file = save(db);
    ASSERT_EQ(le16(file, 0), 3);
    const int ids[3] = {0, 2, 3};
    for (int i = 0; i < 3; ++i) EXPECT_EQ(le16(file, 2 + 10 * i), ids[i]);
    EXPECT_EQ(le32(file, 4), 62u);
    EXPECT_EQ(le32(file, 14), 80u);
    EXPECT_EQ(le32(file, 28), 4u);
    EXPECT_EQ(file.right(4), QByteArray(4, '\0'));
    CZlBase back(1);
    ASSERT_EQ(open(back, file), 1);
    EXPECT_EQ(back.thisEntGrpRoot()->ckGetEntCn(), 0);
}

TEST(NativeContainer, RevisionTexts) {
    for (int rev = 1; rev <= 20; ++rev) {
        const char* t = CZlHead::s_ckRevisionNumToStr(rev);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(CZlHead::s_ckRevisionStrToNum(t), rev);
    }
    EXPECT_EQ(CZlHead::s_ckRevisionNumToStr(0), nullptr);
    EXPECT_EQ(CZlHead::s_ckRevisionNumToStr(21), nullptr);

    // Read from section 0: older programs' texts map to revisions; any other text, also one
    // differing in letter case or with bytes after a zero, is refused.
    struct Case {
        QByteArray text;
        int revision;
    };
    const Case cases[] = {{"T-Vane Celest 2013", 20},
                          {"T-Vane ZorpZil V1.000", 4},
                          {"T-Vane Brandel V8.0/W", 11},
                          {"T-Vane Brandel V5.2P/W", 7},
                          {"t-vane celest 2013", 0},
                          {"T-Vane Celest 2099", 0},
                          {QByteArray("T-Vane Celest 2013\0x", 20), 0},
                          {"", -1},
                          {QByteArray(31, 'T'), -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const QByteArray file = revisionOnly(c.text);
        plat::CMemFile f(reinterpret_cast<const BYTE*>(file.constData()), UINT(file.size()));
        CZlHead head;
        ASSERT_EQ(head.m_tag.ckRead(&f), 1);
        EXPECT_EQ(head.ckRead_Revision(&f), c.revision > 0 ? 1 : 0);
        if (c.revision >= 0) {
            EXPECT_EQ(head.m_iRevFile, c.revision);
            EXPECT_EQ(head.m_iRevTarget, c.revision);
        }
        char buf[31];
        EXPECT_EQ(CZlHead::s_ckRead_Revision(&f, head.m_tag, buf), c.revision >= 0 ? int(c.text.size()) : 0);
    }
}

TEST(NativeContainer, DirectoryAndSectionFaultsFailAndAMissingEntitySectionIsEmpty) {
    CZlBase src(1);
    tvgsample::fill(src, 3);
    src.m_iRevTarget = 19;
    const QByteArray file19 = saveFile(src);
    const QByteArray file = save(src);

    // Count 0, 7 and short directories fail; so does a file of the revision alone.
    for (int count : {0, 7, 0xFFFF}) {
        QByteArray bad = file;
        bad[0] = char(count & 0xFF);
        bad[1] = char(count >> 8);
        CZlBase db(1);
        EXPECT_EQ(open(db, bad), 0) << count;
    }
    CZlBase db1(1);
    EXPECT_EQ(open(db1, file.left(30)), 0);
    CZlBase db2(1);
    EXPECT_EQ(open(db2, revisionOnly("T-Vane Celest 2013")), 0);

    // A file whose directory names no entity section opens without entities, as a
    // revision-20 drawing for the next save.
    for (const QByteArray& f : {file, file19}) {
        QByteArray noEnts = f;
        const int count = le16(noEnts, 0);
        noEnts[0] = char(count - 1);
        CZlBase db(1);
        ASSERT_EQ(open(db, noEnts), 1);
        EXPECT_EQ(db.thisEntGrpRoot()->ckGetEntCn(), 0);
        EXPECT_EQ(db.m_picInfo.m_dwEntCn, 0u);
        EXPECT_EQ(db.m_iRevTarget, 20);
    }
    // An unknown revision text is refused even with a readable head and entities.
    QByteArray foreign = file;
    foreign.replace(62, 18, "T-Vane Celest 2099");
    CZlBase db3(1);
    EXPECT_EQ(open(db3, foreign), 0);
    EXPECT_EQ(db3.thisEntGrpRoot()->ckGetEntCn(), 0);
    EXPECT_EQ(db3.m_iRevTarget, 20);
}

TEST(NativeContainer, ReaderOptionsChooseWhatTheDrawingTakes) {
    CZlBase src(1);
    tvgsample::fill(src, 0);
    CZlEnv& senv = *src.ckGetCZlEnv();
    senv.m_dDimTxtOff = 2.5;
    CZlEnvLStyle style;
    style.m_strName = QStringLiteral("破線");
    senv.kGetLStyleArray().push_back(style);
    src.thisDef()->m_byPen = 6;
    const QByteArray file = save(src);

    struct Case {
        int readDefs, envMode, keepLayers;
    };
    for (const Case& c : {Case{0, 0, 0}, Case{1, 1, 1}, Case{1, 3, 0}, Case{0, 2, 1}}) {
        SCOPED_TRACE(testing::Message() << c.readDefs << c.envMode << c.keepLayers);
        CZlBase db(1);
        CZlEnv& env = *db.ckGetCZlEnv();
        env.ckSetPScale(-1, 20.0, "1/20");
        env.m_dDimTxtOff = 0.7;
        db.thisDef()->m_byPen = 2;
        ASSERT_EQ(open(db, file, c.readDefs, c.envMode, c.keepLayers), 1);
        double scale = 0;
        char text[12] = {};
        env.ckGetPScale(&scale, text);
        // Bit 0 takes the file's whole environment; without it the drawing keeps its paper
        // scale and dimension text offset.
        const bool whole = c.envMode & 1;
        EXPECT_EQ(scale, whole ? 50.0 : 20.0);
        EXPECT_STREQ(text, whole ? "1/50" : "1/20");
        EXPECT_EQ(env.m_dDimTxtOff, whole ? 2.5 : 0.7);
        // Bit 1 takes the file's line styles with the whole environment.
        EXPECT_EQ(env.kGetLStyleNum(), c.envMode == 3 ? 1 : 0);
        EXPECT_EQ(db.thisDef()->m_byPen, c.readDefs ? 6 : 2);
        CZlPicInfo& pi = *db.ckGetCZlPicInfo();
        EXPECT_EQ(pi.ckGetLayer(9)->m_byStatus, c.keepLayers ? CZlLayer::ST_HIDDEN : 0);
        EXPECT_EQ(pi.ckGetLayer(10)->m_byStatus, c.keepLayers ? CZlLayer::ST_BACK : 0);
        EXPECT_EQ(pi.ckGetCurLayer(), c.keepLayers ? 3 : 1);
        EXPECT_EQ(db.thisEntGrpRoot()->ckGetEntCn(), tvgsample::kPrimitiveKinds);
    }
}

TEST(NativeContainer, CarriedWordIsKeptFromReadToWrite) {
    CZlBase src(1);
    tvgsample::fill(src, 2);
    QByteArray file = save(src);
    std::vector<Section> secs;
    ASSERT_TRUE(sections(file, secs));
    file.replace(secs[3].offset, 4, Bytes().u32(0xDEADBEEF).bytes());
    CZlBase db(1);
    ASSERT_EQ(open(db, file), 1);
    const QByteArray again = save(db);
    EXPECT_EQ(again, file);
}

TEST(NativeContainer, ChunkIsFlushedOnlyAboveOneMebibyte) {
    // Lines and points whose framed records fill exactly limit bytes, then one more line:
    // at 1,048,576 bytes the next line joins the chunk, at 1,048,577 it starts a new one.
    CZlLine probeLine;
    CZlPoint probePoint({0, 0}, 1);
    const int lineBytes = 5 + int(tvtest::recordOf(probeLine, 20).size());
    const int pointBytes = 5 + int(tvtest::recordOf(probePoint, 20).size());
    for (const uint32_t limit : {1048576u, 1048577u}) {
        SCOPED_TRACE(limit);
        int points = 0;
        while ((limit - uint32_t(points * pointBytes)) % uint32_t(lineBytes) != 0) ++points;
        const int lines = int((limit - uint32_t(points * pointBytes)) / uint32_t(lineBytes));
        CZlBase db(1);
        CZlEntGrp* root = db.thisEntGrpRoot();
        for (int i = 0; i < points; ++i) root->ckInc(new CZlPoint({double(i), 0}, 1), 0, 0, nullptr);
        for (int i = 0; i <= lines; ++i) {
            auto* l = new CZlLine();
            l->ve() = {double(i), 1};
            root->ckInc(l, 0, 0, nullptr);
        }
        const QByteArray file = save(db);
        const std::vector<uint32_t> sizes = chunkSizes(file);
        const std::vector<uint32_t> expected = limit == 1048576u
                                                   ? std::vector<uint32_t>{limit + uint32_t(lineBytes)}
                                                   : std::vector<uint32_t>{limit, uint32_t(lineBytes)};
        EXPECT_EQ(sizes, expected);
        CZlBase back(1);
        ASSERT_EQ(open(back, file), 1);
        EXPECT_EQ(back.thisEntGrpRoot()->ckGetEntCn(), points + lines + 1);
        EXPECT_EQ(allRecords(back), allRecords(db));
    }
}

TEST(NativeContainer, IncompressibleChunkIsPackedAndUnpacked) {
    // Random bytes pack to more than their raw size: a buffer of the raw size is too small.
    std::mt19937 rng(42);
    QByteArray raw(1 << 20, '\0');
    for (char& c : raw) c = char(rng());
    plat::CMemFile f(1 << 20);
    const uint64_t written =
        zlnative::ckWriteChunk(&f, reinterpret_cast<const BYTE*>(raw.constData()), uint32_t(raw.size()));
    EXPECT_EQ(written, f.GetLength());
    EXPECT_GT(written, uint64_t(raw.size()) + 8);
    f.SeekToBegin();
    std::vector<BYTE> back;
    ASSERT_EQ(zlnative::ckReadChunk(&f, f.GetLength(), back), zlnative::ChunkRead::Ok);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(back.data()), qsizetype(back.size())), raw);
    EXPECT_EQ(zlnative::ckReadChunk(&f, f.GetLength(), back), zlnative::ChunkRead::End);
}

TEST(NativeContainer, RoundTripOfALargeSampleIsByteIdentical) {
    // Every primitive kind with property records, 255 named layers, Japanese texts and
    // 100,000 more entities in several chunks.
    CZlBase db(1);
    tvgsample::fill(db, 100000);
    const QByteArray first = save(db);
    EXPECT_GE(chunkSizes(first).size(), 3u);
    CZlBase back(1);
    ASSERT_EQ(open(back, first), 1);
    ASSERT_EQ(back.thisEntGrpRoot()->ckGetEntCn(), 100000 + tvgsample::kPrimitiveKinds);
    EXPECT_EQ(allRecords(back), allRecords(db));
    for (int n = 1; n <= 255; ++n)
        ASSERT_EQ(QString::fromUtf16(back.ckGetCZlPicInfo()->ckGetLayer(n)->m_szName), tvgsample::layerName(n));
    EXPECT_EQ(QString::fromUtf16(back.theZlFileAtt().m_szProject), QString::fromUtf16(tvgsample::kProject));
    EXPECT_EQ(back.theZlProp().ckGetCn(), 2);
    const QByteArray second = save(back);
    EXPECT_TRUE(second == first);
}

// A random entity of every kind at the given scale, with degenerate ones among them; every
// third one of a newer kind (free curves, texts, paints and fills over composite curves,
// tolerance frames and leaders).
CZlEnt* randomEntity(std::mt19937& rng, double scale, int i) {
    if (i % 3 == 2) {
        const int newer[] = {7, 9, 10, 11, 12, 13};
        CZlEnt* e = tvtest::kindsEntity(rng, newer[(i / 3) % 6], scale);
        e->m_wLayer = WORD(1 + i % 255);
        return e;
    }
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    std::uniform_real_distribution<double> ang(0.0, 2 * std::acos(-1.0));
    const tagDVT2D c{u(rng) * scale, u(rng) * scale};
    const double r = (0.01 + std::fabs(u(rng))) * scale;
    const double a0 = ang(rng), a1 = a0 + 0.1 + 5.0 * std::fabs(u(rng));
    CZlEnt* e;
    switch (i % 8) {
    case 0: {
        auto* l = new CZlLine();
        l->vs() = c;
        l->ve() = {c.x + u(rng) * scale, c.y + u(rng) * scale};
        e = l;
        break;
    }
    case 1: {
        // A line of zero length.
        auto* l = new CZlLine();
        l->vs() = l->ve() = c;
        e = l;
        break;
    }
    case 2: {
        auto* a = new CZlArc();
        a->vc() = c;
        a->r = r;
        a->vs() = {c.x + r * std::cos(a0), c.y + r * std::sin(a0)};
        a->ve() = {c.x + r * std::cos(a1), c.y + r * std::sin(a1)};
        a->dir = i % 3 == 0 ? 1 : 0;
        e = a;
        break;
    }
    case 3: {
        auto* ci = new CZlCirc();
        ci->vc = c;
        ci->r = i % 5 == 0 ? 0.0 : r;
        e = ci;
        break;
    }
    case 4: {
        auto* o = new CZlOval();
        o->vc = c;
        o->a = r;
        o->b = r * (i % 5 == 0 ? 1.0 : 0.3);
        o->angle = a0;
        e = o;
        break;
    }
    case 5: {
        auto* ea = new CZlEarc();
        ea->vc() = c;
        ea->a = r;
        ea->b = r * 0.5;
        ea->angle = a0;
        ea->vs() = {c.x + r * std::cos(a0), c.y + r * std::sin(a0)};
        ea->ve() = {c.x + r * std::cos(a1), c.y + r * std::sin(a1)};
        ea->dir = 1;
        e = ea;
        break;
    }
    case 6: {
        auto* h = new CZlHole();
        h->vc = c;
        h->r = r;
        h->m_dAngle = a0;
        h->m_dExtLen = i % 3 == 0 ? 0.0 : r * 0.2;
        e = h;
        break;
    }
    default:
        // Points on one spot.
        e = new CZlPoint({scale, scale}, BYTE(1 + i % 3));
        break;
    }
    e->m_wLayer = WORD(1 + i % 255);
    return e;
}

TEST(NativeContainer, RandomDrawingsAtEveryScaleRoundTrip) {
    for (const double scale : {1e-3, 1.0, 1e3, 1e7}) {
        SCOPED_TRACE(scale);
        std::mt19937 rng(unsigned(std::log10(scale) * 10 + 100));
        CZlBase db(1);
        for (int i = 0; i < 400; ++i) db.thisEntGrpRoot()->ckInc(randomEntity(rng, scale, i), 1, 0, nullptr);
        const QByteArray first = save(db);
        CZlBase back(1);
        ASSERT_EQ(open(back, first), 1);
        ASSERT_EQ(back.thisEntGrpRoot()->ckGetEntCn(), 400);
        EXPECT_EQ(allRecords(back), allRecords(db));
        EXPECT_TRUE(save(back) == first);
    }
}

TEST(NativeContainer, OlderTargetsWriteFramedRecordsAndResetTheTarget) {
    CZlBase src(1);
    tvgsample::fill(src, 50);
    const QByteArray records = allRecords(src);
    for (const int rev : {19, 14, 13, 7}) {
        SCOPED_TRACE(rev);
        src.m_iRevTarget = rev;
        const QByteArray file = saveFile(src);
        EXPECT_EQ(src.m_iRevTarget, 20);
        std::vector<Section> secs;
        ASSERT_TRUE(sections(file, secs));
        EXPECT_EQ(secs[0].data, QByteArray(CZlHead::s_ckRevisionNumToStr(rev)));
        // Unpacked framed records: the first is the line's.
        EXPECT_EQ(secs.back().data.at(4), char(1));
        CZlBase back(1);
        ASSERT_EQ(open(back, file), 1);
        EXPECT_EQ(back.m_iRevFile, rev);
        EXPECT_EQ(back.m_iRevTarget, 20);
        ASSERT_EQ(back.thisEntGrpRoot()->ckGetEntCn(), src.thisEntGrpRoot()->ckGetEntCn());
        // Holes before revision 16 carry no extension, so only the others compare whole.
        if (rev >= 16) {
            EXPECT_EQ(allRecords(back), records);
        }
    }
    // A target no revision text exists for fails the write and is reset all the same.
    src.m_iRevTarget = 25;
    EXPECT_THROW(saveFile(src), plat::CFileException);
    EXPECT_EQ(src.m_iRevTarget, 20);
}

TEST(NativeContainer, FileObjectFormWritesTheEntitiesOfRevision20) {
    CZlBase src(1);
    tvgsample::fill(src, 10);
    // A selected entity is stored unselected by both forms; the file-object form keeps only
    // the construction-line, markup and pop-in bits.
    CZlEnt* e = src.thisEntGrpRoot()->ckGetEntAt(0);
    e->m_wFlag |= _CZlEntAttr::SELECTED | _CZlEntAttr::SELMASK;
    const QByteArray viaFile = saveFile(src);
    const QByteArray viaArchive = save(src);
    EXPECT_EQ(e->m_wFlag & _CZlEntAttr::SELECTED, _CZlEntAttr::SELECTED);
    for (const QByteArray& f : {viaFile, viaArchive}) {
        CZlBase back(1);
        ASSERT_EQ(open(back, f), 1);
        ASSERT_EQ(back.thisEntGrpRoot()->ckGetEntCn(), tvgsample::kPrimitiveKinds + 10);
        const WORD flags = back.thisEntGrpRoot()->ckGetEntAt(0)->m_wFlag;
        EXPECT_EQ(flags & _CZlEntAttr::SELECTED, 0);
        EXPECT_EQ(flags & _CZlEntAttr::SELMASK, &f == &viaFile ? 0 : _CZlEntAttr::SELMASK);
    }
}

TEST(NativeContainer, SelectionOnlyWriteKeepsTheSelectedEntities) {
    CZlBase src(1);
    tvgsample::fill(src, 10);
    CZlEntGrp* root = src.thisEntGrpRoot();
    for (int i : {2, 5}) {
        root->ckGetEntAt(i)->_ckSelOn();
        root->_ckIncSelCnAr(root->ckGetEntAt(i), i);
    }
    src.m_bSelOnly = 1;
    const QByteArray file = save(src);
    src.m_bSelOnly = 0;
    CZlBase back(1);
    ASSERT_EQ(open(back, file), 1);
    ASSERT_EQ(back.thisEntGrpRoot()->ckGetEntCn(), 2);
    EXPECT_EQ(back.thisEntGrpRoot()->ckGetEntAt(0)->ckType(), root->ckGetEntAt(2)->ckType());
    EXPECT_EQ(back.thisEntGrpRoot()->ckGetEntAt(1)->ckType(), root->ckGetEntAt(5)->ckType());
}

TEST(NativeContainer, LoadFileMakesANewDrawingOfTheSameDocument) {
    QTemporaryDir dir;
    CZlBase src(1);
    tvgsample::fill(src, 5);
    const QByteArray bytes = save(src);
    for (const char* name : {"plan.tvg", "PLAN.SY3", "plan.pi3"}) {
        SCOPED_TRACE(name);
        const QString path = dir.filePath(QString::fromLatin1(name));
        {
            plat::CFile out(path, plat::CFile::modeCreate | plat::CFile::modeWrite);
            out.Write(bytes.constData(), UINT(bytes.size()));
        }
        plat::CFile in(path, plat::CFile::modeRead);
        std::unique_ptr<CZlBase> db(src.cxLoadFile(&in));
        // Old-version pictures and symbols are not read by the native reader.
        if (QString::fromLatin1(name).endsWith(QLatin1String("tvg"))) {
            ASSERT_TRUE(db);
            EXPECT_EQ(db->thisDbDoc(), src.thisDbDoc());
            EXPECT_EQ(allRecords(*db), allRecords(src));
        } else {
            EXPECT_FALSE(db);
        }
    }
    // A damaged file gives no drawing.
    const QString path = dir.filePath(QStringLiteral("cut.tvg"));
    {
        plat::CFile out(path, plat::CFile::modeCreate | plat::CFile::modeWrite);
        out.Write(bytes.constData(), UINT(bytes.size() - 3));
    }
    plat::CFile in(path, plat::CFile::modeRead);
    EXPECT_EQ(std::unique_ptr<CZlBase>(src.cxLoadFile(&in)), nullptr);
}

// The annotated drawing: the sample's head and layers, then lines and arcs, texts and linear
// dimensions (6 : 2 : 2) over layers 1 to 4, every third dimension with a typed value; layer 3
// is hidden and holds a line far off. It reopens with the same records (the dimension checks
// of the reader leave the typed switches as they were), the group extents of the read are
// those worked out again over the shown entities, and it saves again byte for byte.
TEST(NativeContainer, AnnotatedDrawingRoundTripsWithItsChecksAndExtentsAtEveryScale) {
    for (double s : {1e-3, 1.0, 1e7}) {
        SCOPED_TRACE(testing::Message() << "scale " << s);
        CZlBase db(1);
        tvgsample::fill(db, 0);
        CZlEntGrp* root = db.thisEntGrpRoot();
        for (int k = 0; k < 12000; ++k) {
            const double x = (k % 100) * 40.0 * s, y = (k / 100) * 20.0 * s;
            CZlEnt* e;
            if (k % 10 < 6) {
                e = tvgsample::fillerEntity(4 * k + (k % 2), 10.0 * s);
            } else if (k % 10 < 8) {
                e = tvgsample::annotText(x, y, k, s);
            } else {
                // Values that show as 0 read as typed: enough decimals for the smallest scale.
                auto* d = static_cast<CZlDiml*>(tvgsample::annotDiml(root, x, y, k, s, 4));
                if (k % 30 == 8) {
                    d->m_strAttr.m_str = QStringLiteral("約 %1").arg(k);
                    d->m_dimAttr.ckSetDimA_textFlag(1);
                }
                e = d;
            }
            e->m_wLayer = WORD(1 + k % 4);
            root->ckInc(e, 1, 0, nullptr);
        }
        const double off = -1e6 * std::max(s, 1.0);
        auto* far = new CZlLine();
        far->vs() = {off, off};
        far->ve() = {off + s, off};
        far->m_wLayer = 3;
        root->ckInc(far, 1, 0, nullptr);
        db.ckGetCZlPicInfo()->ckSetLayerDisp(2, 0);
        root->ckReGetReg2D(nullptr, 0);

        const QByteArray first = save(db);
        EXPECT_GE(chunkSizes(first).size(), 2u);
        CZlBase back(1);
        ASSERT_EQ(open(back, first), 1);
        CZlEntGrp* again = back.thisEntGrpRoot();
        ASSERT_EQ(again->ckGetEntCn(), root->ckGetEntCn());
        EXPECT_TRUE(allRecords(back) == allRecords(db));
        CKDReg2D read, readAll, redone, redoneAll;
        ASSERT_EQ(again->ckGetReg2D(&read), 1);
        ASSERT_EQ(again->ckGetReg2DCline(&readAll), 1);
        EXPECT_GT(read.vmin.x, off / 10); // the hidden line is left out
        again->ckReGetReg2D(nullptr, 0);
        ASSERT_EQ(again->ckGetReg2D(&redone), 1);
        ASSERT_EQ(again->ckGetReg2DCline(&redoneAll), 1);
        for (const auto& [a, b] : {std::pair{read, redone}, std::pair{readAll, redoneAll}}) {
            EXPECT_EQ(a.vmin.x, b.vmin.x);
            EXPECT_EQ(a.vmin.y, b.vmin.y);
            EXPECT_EQ(a.vmax.x, b.vmax.x);
            EXPECT_EQ(a.vmax.y, b.vmax.y);
        }
        EXPECT_TRUE(save(back) == first);
    }
}

} // namespace
