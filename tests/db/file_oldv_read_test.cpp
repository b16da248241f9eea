// Old-version files: head, run-length preview, attribute records, entity section and the
// whole-file read (dimension bodies through a test reader).

#include "file_oldv_support.h"

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/core/line.h"
#include "db/text/diml.h"
#include "db/file/native/type_codes.h"
#include "platform/codepage.h"
#include "platform/file.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <algorithm>
#include <random>

using namespace oldvtest;
using namespace zlnative;

namespace {

// Fails every record without touching its body. Registered for type 12, which is old code 11, it
// lets a test check that one failing body fails the whole read.
int readFails(CZlEnt*, plat::CFile*, CZlEntGrp*) { return 0; }

// Registers the test readers for the kinds the tests use and puts the entities' own back.
class OldVReaders : public testing::Test {
protected:
    // The readers sit in a table shared by the whole process, not in the database, so they must be
    // in place before a test loads anything.
    void SetUp() override {
        for (auto [type, reader] : kReaders) ckSetOldVRecordReader(type, reader);
    }
    void TearDown() override {
        // Only the types listed in kReaders are put back. A test that registers a reader for
        // another type must add that type here, or the reader stays active for the tests that
        // follow. The dimension test swaps the reader of type 12 and relies on this loop to remove
        // it.
        for (auto [type, reader] : kReaders) ckSetOldVRecordReader(type, nullptr);
        // The recovery switch is static and so shared by all databases. Clearing it here covers a
        // test that an ASSERT leaves while the switch is on.
        CZlBase::sm_bRecoverPI3 = 0;
    }
    // Keys are the new type codes, not the codes in the file: 12 here answers a record written as
    // rec(11, ...).
    static constexpr std::pair<int, OldVRecordReader> kReaders[] = {
        {12, readFails}};

    // Reads bytes as a file of the name into a new database (mode 3); null when refused.
    std::unique_ptr<CZlBase> load(const QByteArray& bytes, const QString& name, int envMode = 3) {
        // The name matters as much as the bytes, because the extension decides which head layout
        // is used and whether the file is accepted at all.
        const QString path = m_dir.filePath(name);
        if (!writeFile(path, bytes)) return nullptr;
        auto db = std::make_unique<CZlBase>(1);
        plat::CFile f;
        if (!f.Open(path, plat::CFile::modeRead)) return nullptr;
        plat::CArchive ar(&f, plat::CArchive::load, 4096);
        const int ok = db->ckReadOldV(ar, 1, envMode, 0);
        ar.Close();
        // A failed read drops the database together with whatever was already read into it, so
        // callers see either a full result or null. The move is needed because a unique_ptr can't
        // be copied into the conditional's result.
        return ok ? std::move(db) : nullptr;
    }
    // Joins the head, the records and the end code 255. With end false the last record is followed
    // directly by the end of the file.
    QByteArray file(const Head& h, const std::vector<Rec>& recs, bool end = true) {
        QByteArray b = head(h);
        for (const Rec& r : recs) b += record(r);
        if (end) b += '\xFF';
        return b;
    }
    QTemporaryDir m_dir;
};

TEST_F(OldVReaders, KindsReadTheirHeadPartsAndOnlyPicturesTheEnvironment) {
    Head pic;
    pic.scale = 50.0;
    pic.flags |= 0x1;
    // Copied from the picture, so the scale of 50 is still set in the struct. Only the environment
    // part is left out of the bytes, which is why the expected paper scale below falls back to
    // 1/1.
    Head sym = pic;
    sym.envDefs = false;
    Head par = pic;
    par.flags |= 0x400;
    // One table item: a count of 1, then kind 0, a 32-bit number, 13 doubles (104 bytes), and the
    // text as a 16-bit length followed by its 2 characters. The item needs flag 0x400, set above.
    par.params = Bytes().u16(1).u8(0).u32(0).f64(1).f64(2).f64(3).f64(4).f64(5).f64(6).f64(7).f64(8)
                     .f64(0).f64(0).f64(1).f64(1).f64(9).u16(2).raw("L1").b;
    const struct {
        const char* name;
        Head h;
    } cases[] = {{"a.pi3", pic}, {"a.SY3", sym}, {"a.Pr3", par}};
    // The names mix upper and lower case on purpose of the check: .SY3 and .Pr3 must select their
    // layouts just as .pi3 does.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto db = load(file(c.h, {rec(0, lineBody(0, 0, 1, 1))}), c.name);
        ASSERT_NE(db, nullptr);
        // The parametric drawing's table item (a length) follows the line.
        EXPECT_EQ(db->thisEntGrpRoot()->ckGetEntCn(), c.h.params.isEmpty() ? 1 : 2);
        // Type 44 is the length parameter made from the table item of kind 0. It is added after
        // the entities of the section, so it has index 1.
        if (!c.h.params.isEmpty()) EXPECT_EQ(db->thisEntGrpRoot()->ckGetEntAt(1)->ckType(), 44);
        EXPECT_EQ(db->m_iRevTarget, CZlHead::kCurRevision);
        EXPECT_EQ(db->m_ref.m_vtBase.x, 10.0);
        EXPECT_EQ(QString::fromUtf16(db->m_fileAtt.m_szProject), QStringLiteral("PRJ"));
        char text[12];
        db->m_env.ckGetPScale(nullptr, text);
        EXPECT_STREQ(text, c.h.envDefs ? "1/50" : "1/1");
    }
    // Any other name is refused; so is a symbol file read with the picture layout.
    EXPECT_EQ(load(file(pic, {}), "a.tvg"), nullptr);
    // The extension alone picks the layout. These are valid symbol bytes, but under a .pi3 name
    // the reader expects an environment part that they don't have, and the three extra bytes don't
    // make up for it.
    EXPECT_EQ(load(file(sym, {}) + QByteArray(3, '\x01'), "b.pi3"), nullptr);
}

TEST_F(OldVReaders, ModeThreeKeepsTheFilesPaperScaleOtherModesTheDrawings) {
    Head pic;
    pic.scale = 50.0;
    const QByteArray bytes = file(pic, {});
    auto kept = load(bytes, "s.pi3", 3);
    ASSERT_NE(kept, nullptr);
    char text[12];
    kept->m_env.ckGetPScale(nullptr, text);
    EXPECT_STREQ(text, "1/50");
    // The same bytes with mode 0: the 50 in the head is passed over and the new database keeps its
    // initial 1/1.
    auto own = load(bytes, "s.pi3", 0);
    ASSERT_NE(own, nullptr);
    own->m_env.ckGetPScale(nullptr, text);
    EXPECT_STREQ(text, "1/1");

    // cxLoadFile reads old-version files with mode 3.
    const QString path = m_dir.filePath(QStringLiteral("load.pi3"));
    ASSERT_TRUE(writeFile(path, bytes));
    plat::CFile f;
    ASSERT_TRUE(f.Open(path, plat::CFile::modeRead));
    CZlBase host(1);
    // The host only provides the call. The result is a separate database that the caller owns,
    // hence the unique_ptr.
    std::unique_ptr<CZlBase> loaded(host.cxLoadFile(&f));
    ASSERT_NE(loaded, nullptr);
    loaded->m_env.ckGetPScale(nullptr, text);
    EXPECT_STREQ(text, "1/50");

    // The same for a native drawing of paper scale 1/50.
    const QString native = m_dir.filePath(QStringLiteral("load.tvg"));
    {
        // The inner scope ends the life of the writing file object before the same path is opened
        // for reading below.
        CZlBase db(1);
        db.m_env.ckSetPScale(-1, 50.0, "1/50");
        plat::CFile out;
        ASSERT_TRUE(out.Open(native, plat::CFile::modeCreate | plat::CFile::modeWrite));
        db.ckWrite(&out);
    }
    plat::CFile nf;
    ASSERT_TRUE(nf.Open(native, plat::CFile::modeRead));
    std::unique_ptr<CZlBase> nativeLoaded(host.cxLoadFile(&nf));
    ASSERT_NE(nativeLoaded, nullptr);
    nativeLoaded->m_env.ckGetPScale(nullptr, text);
    EXPECT_STREQ(text, "1/50");
}

TEST_F(OldVReaders, HeadFieldsAndOutOfRangeHeads) {
    Head h;
    h.flags = 0x1 | 0x10 | 0x100 | 0x200 | 0x1000;
    h.keyMask = 0x3;
    // Dates are packed as year * 10000 + month * 100 + day, with a two-digit year: 30 * 10000 +
    // 1231 = 301231 is 31 December of year 30.
    h.created = 30 * 10000 + 1231;
    // The key that matters comes second, so the reader has to get past one it doesn't use. The
    // value is text and must arrive as the number 2.5 in m_dDimTxtOff.
    h.keys = {{"Other", "1"}, {"DTextSpan", "2.5"}};
    // Names carry an index from zero, so index 3 is the fourth layer. The two bitmap bytes show
    // one layer each; the table further down traces which.
    h.layers = layerPart(QByteArray("\x80\x01", 2), {{3, "L4"}});
    // Groups count their bits from the least significant end, unlike layers: 0x5 has bits 0 and 2
    // set, so the group of index 2 is in use.
    h.groups = groupPart(0x5, {{2, "G3"}});
    auto db = load(file(h, {}), "h.pi3");
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(db->m_env.m_dDimTxtOff, 2.5);
    EXPECT_EQ(db->m_fileAtt.m_iCreated, 301231); // the whole-file read keeps 1930
    EXPECT_EQ(QString::fromUtf16(db->m_picInfo.m_layers[3].m_szName), QStringLiteral("L4"));
    EXPECT_EQ(QString::fromUtf16(db->m_picInfo.m_szGroupComment[2]), QStringLiteral("G3"));
    EXPECT_EQ(db->m_picInfo.m_byGroupUsed[2], 1);
    EXPECT_EQ(db->m_picInfo.ckGetCurLayer(), 1);

    // The layer bitmap is read from the most significant bit; layers beyond it are hidden.
    const QByteArray bytes = file(h, {});
    plat::CMemFile mem(reinterpret_cast<const BYTE*>(bytes.constData()), UINT(bytes.size()));
    CZlHead hd;
    // Reads the head alone from memory, so the layer states can be checked as the head delivers
    // them, before a database takes them over.
    ASSERT_EQ(ckReadOldVHead(hd, &mem, 0, nullptr, 1, 3, 1), 1);
    // Bytes 0x80 0x01 read from the top bit show layer 0 (first bit of byte 0) and layer 15 (last
    // bit of byte 1). Read from the low bit they would show 7 and 8 instead, which is why 8 is in
    // the table. Layer 16 is the first one past the two bytes.
    const struct {
        int layer;
        BYTE status;
    } layers[] = {{0, 0}, {1, CZlLayer::ST_HIDDEN}, {8, CZlLayer::ST_HIDDEN}, {15, 0}, {16, CZlLayer::ST_HIDDEN},
                  {254, CZlLayer::ST_HIDDEN}};
    for (const auto& l : layers) EXPECT_EQ(hd.m_picInfo.m_layers[l.layer].m_byStatus, l.status) << l.layer;

    // Without loading: the date is taken as one of the 2000s; head flags 0 are refused.
    const QString path = m_dir.filePath(QStringLiteral("att.pi3"));
    ASSERT_TRUE(writeFile(path, file(h, {})));
    CZlFileAtt att;
    std::string rev;
    ASSERT_EQ(_kLoadOldVFileAtt(path, &att, nullptr, &rev), 1);
    // Same stored date as above, now with 100 added to the year: 130 * 10000 + 1231 = 1301231,
    // years counted from 1900. The two ways of reading give different values for one file.
    EXPECT_EQ(att.m_iCreated, 1301231);
    EXPECT_EQ(rev, "T-Vane Brandel V3.0/W");
    Head zero;
    zero.flags = 0;
    ASSERT_TRUE(writeFile(path, file(zero, {})));
    EXPECT_EQ(_kLoadOldVFileAtt(path, &att, nullptr, nullptr), 0);
    // Only the attribute read refuses flags 0. The whole-file read accepts the same head, so the
    // two must not be given a common check.
    EXPECT_NE(load(file(zero, {}), "z.pi3"), nullptr);

    // Out-of-range heads are refused.
    Head longRev;
    longRev.revision = QByteArray(31, 'x');
    Head layer255;
    layer255.layers = layerPart("\xFF", {{255, "X"}});
    Head group10;
    group10.groups = groupPart(1, {{10, "X"}});
    Head longParam;
    longParam.flags |= 0x400;
    // The 104 zero bytes stand in the place of the item's 13 doubles. Everything but the text
    // length of 11 is well formed, so the refusal comes from the text.
    longParam.params = Bytes().u16(1).u8(0).u32(0).zeros(16 * 6 + 8).u16(11).raw("ABCDEFGHIJK").b;
    // Each head breaks a single limit, so a load that succeeds points straight to the check that
    // was lost.
    for (const Head& bad : {longRev, layer255, group10, longParam}) EXPECT_EQ(load(file(bad, {}), "bad.pi3"), nullptr);
}

TEST(OldVRuns, RunsUnpackAndOverrunsAreRefused) {
    BYTE out[300];
    // The high four bits are the value and the low four the count: 0x35 is five pixels of 3.
    const BYTE five[] = {0x35};
    ASSERT_TRUE(ckUnpackOldVRuns(five, 1, out, 5));
    for (int i = 0; i < 5; ++i) EXPECT_EQ(out[i], 3);
    // Filled with 7 first, so the zeros counted below must have been written by the unpacker.
    std::fill(std::begin(out), std::end(out), BYTE(7));
    // A zero high half starts a longer run that takes a second byte: 0x01 0x00 together are 256
    // zeros. Then 0x21 adds one pixel of 2, which makes 257 in all.
    const BYTE zeros[] = {0x01, 0x00, 0x21};
    ASSERT_TRUE(ckUnpackOldVRuns(zeros, 3, out, 257));
    EXPECT_EQ(std::count(out, out + 256, 0), 256);
    EXPECT_EQ(out[256], 2);
    EXPECT_FALSE(ckUnpackOldVRuns(zeros, 3, out, 256)); // one pixel too many
    // Only the first byte is passed, so the long run lacks its second byte.
    EXPECT_FALSE(ckUnpackOldVRuns(zeros, 1, out, 300)); // the bytes end inside a run
}

TEST_F(OldVReaders, PreviewWithoutLoading) {
    Head h;
    Bytes pv;
    pv.u16(4).u16(2).u32(3);                                     // 4 x 2 pixels, 3 packed bytes
    // 10 + 4 + 40 = 54 bytes, the size of a bitmap file header and info header together. The
    // offset to the pixels, at byte 10, is 54 plus the palette, so 16 more means 4 colours of 4
    // bytes.
    pv.zeros(10).u32(54 + 16).zeros(40);                          // headers, bfOffBits
    pv.u32(0x000000).u32(0xFF0000).u32(0x00FF00).u32(0x0000FF);   // palette: black, red, green, blue
    // Gives 4 + 2 = 6 of the 8 pixels, and the last byte opens a long run that has no second byte,
    // so the first attempt returns a null image.
    pv.u8(0x14).u8(0x22).u8(0x00);                                // 4 of 1, 2 of 2, a cut run
    h.preview = pv.b;
    const QString path = m_dir.filePath(QStringLiteral("pv.pi3"));
    ASSERT_TRUE(writeFile(path, file(h, {})));
    EXPECT_TRUE(_kLoadOldVPrevBitmap(path, 0, 8, 4).isNull());
    // The packed bytes end the preview, so its last byte is the last run. The pixels are now four
    // red for the first row, then two green and two blue for the second.
    h.preview[h.preview.size() - 1] = char(0x32); // 2 of 3: 8 pixels
    ASSERT_TRUE(writeFile(path, file(h, {})));
    // Each stored pixel covers 2 x 2 pixels of the 8 x 4 result, so the corners tested below lie
    // in separate stored pixels.
    const QImage img = _kLoadOldVPrevBitmap(path, 0, 8, 4);
    ASSERT_FALSE(img.isNull());
    EXPECT_EQ(img.size(), QSize(8, 4));
    // Checks nothing; it leaves an enlarged picture among the test artifacts for looking at.
    _kLoadOldVPrevBitmap(path, 0, 160, 80).save(tvtest::artifactPath(QStringLiteral("oldv_preview.png")));
    // Rows from the bottom: the first row (red) is the lowest.
    EXPECT_GT(qRed(img.pixel(0, 3)), 200);
    EXPECT_GT(qGreen(img.pixel(0, 0)), 200);
    EXPECT_GT(qBlue(img.pixel(7, 0)), 200);
    // No preview, zero sizes, a palette beyond 256 colours: no picture.
    Head none;
    ASSERT_TRUE(writeFile(path, file(none, {})));
    EXPECT_TRUE(_kLoadOldVPrevBitmap(path, 0, 8, 4).isNull());
    Head big = h;
    // Offset 18 is the 8 bytes of width, height and packed size plus 10 bytes into the file
    // header, where the pixel offset is. 4096 bytes of palette would be 1024 colours.
    big.preview.replace(8 + 10, 4, Bytes().u32(54 + 4096).b);
    ASSERT_TRUE(writeFile(path, file(big, {})));
    EXPECT_TRUE(_kLoadOldVPrevBitmap(path, 0, 8, 4).isNull());
    Head zeroSize = h;
    zeroSize.preview.replace(0, 2, Bytes().u16(0).b);
    ASSERT_TRUE(writeFile(path, file(zeroSize, {})));
    EXPECT_TRUE(_kLoadOldVPrevBitmap(path, 0, 8, 4).isNull());
    // The head reader skips the preview whole.
    EXPECT_NE(load(file(h, {rec(0, lineBody(0, 0, 1, 1))}), "pv.pi3"), nullptr);
}

TEST_F(OldVReaders, AttributeRecordMaps) {
    struct Case {
        int flag, colour, ltype, pen, layer, type;
        int wantC, wantColour1, wantColour2, wantLType, wantPen1, wantPen2, wantLayer;
    };
    // Layers move up by one, 9 to 10 and 254 to 255, while 255 has no successor and becomes 1.
    // Pens split into halves, each plus one: 0x10 gives 1 from the low half and 2 from the high
    // half. For the type 12 rows the two colours differ, 0x06 giving 1 from its low half and 2
    // from its high half.
    const Case cases[] = {
        {0x0001, 0x76, 0, 0x10, 255, 1, 17, 1, 1, 1, 1, 2, 1},
        {0x0101, 0x06, 1, 0x77, 0, 12, 18, 1, 2, 3, 8, 8, 1},
        {0x0301, 0x01, 3, 0x00, 254, 12, 21, 3, 2, 6, 1, 1, 255},
        {0x0700, 0x21, 9, 0x00, 9, 3, 18, 3, 3, 0, 1, 1, 10},
        {0x0901, 0x00, 7, 0x00, 1, 24, 9, 2, 2, 8, 1, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flag);
        // Drops the leading type code, because ckReadOldV starts behind it. The record has no
        // body, so the bytes end exactly where the attributes end.
        const QByteArray b = record(rec(0).attrs(c.flag, c.colour, c.ltype, c.pen, c.layer)).mid(1);
        plat::CMemFile f(reinterpret_cast<const BYTE*>(b.constData()), UINT(b.size()));
        _CZlEntAttr a;
        // Length and mark start with values the record doesn't hold, so the zeros expected below
        // must come from the reader.
        WORD len = 99;
        BYTE mark = 9;
        ASSERT_EQ(a.ckReadOldV(&f, &len, &mark, nullptr, c.type), 1);
        EXPECT_EQ(len, 0);
        EXPECT_EQ(mark, 0);
        EXPECT_EQ(a.m_byColorC, c.wantC);
        EXPECT_EQ(a.m_mcColor1.m_wIndex, c.wantColour1);
        EXPECT_EQ(a.m_mcColor2.m_wIndex, c.wantColour2);
        EXPECT_EQ(a.m_byLType, c.wantLType);
        EXPECT_EQ(a.m_byPen1, c.wantPen1);
        EXPECT_EQ(a.m_byPen2, c.wantPen2);
        EXPECT_EQ(a.m_wLayer, c.wantLayer);
        // Cut anywhere: a short read.
        for (int n = 0; n < b.size(); ++n) {
            // With no body in the bytes, each shorter prefix cuts the attributes themselves and
            // must return 0, starting with the empty one.
            plat::CMemFile cut(reinterpret_cast<const BYTE*>(b.constData()), UINT(n));
            EXPECT_EQ(_CZlEntAttr().ckReadOldV(&cut, &len, &mark, nullptr, c.type), 0) << n;
        }
    }
}

TEST(OldVProps, PrefixRuleCutsAndHostileBytes) {
    const QByteArray kanji = plat::fromUnicode(QStringLiteral("寸法"));
    // Items are name and value strings, each ended by a zero byte. The third item, "9", has an
    // empty value. Names that begin with a single-byte letter or digit get a "~" in front, while
    // the two-byte name stays as it is.
    QByteArray bytes = "Abc" + QByteArray(1, '\0') + "v1" + QByteArray(1, '\0');
    bytes += kanji + QByteArray(1, '\0') + "v2" + QByteArray(1, '\0');
    bytes += "9" + QByteArray(1, '\0') + QByteArray(1, '\0');
    CZlProp p;
    ckOldVPropItems(reinterpret_cast<const BYTE*>(bytes.constData()), size_t(bytes.size()), p);
    ASSERT_EQ(p.ckGetCn(), 3);
    EXPECT_EQ(QString::fromUtf16(p.ckGetItemI(0)->m_szName), QStringLiteral("~Abc"));
    EXPECT_EQ(QString::fromUtf16(p.ckGetItemI(1)->m_szName), QStringLiteral("寸法"));
    EXPECT_EQ(QString::fromUtf16(p.ckGetItemI(2)->m_szName), QStringLiteral("~9"));

    // 16 items keep 15; 300-byte strings are cut at whole characters; an unterminated last
    // string ends with the bytes.
    QByteArray many;
    for (int i = 0; i < 16; ++i) many += "n" + QByteArray::number(i) + '\0' + "v" + '\0';
    // The same p is passed again without clearing. Each call replaces the earlier items, so the
    // count goes from 3 to 15 and then to 1.
    ckOldVPropItems(reinterpret_cast<const BYTE*>(many.constData()), size_t(many.size()), p);
    EXPECT_EQ(p.ckGetCn(), 15);
    QByteArray longs;
    // A name of 300 bytes made of two-byte characters. It is cut to 16 bytes, so 8 characters
    // remain.
    for (int i = 0; i < 150; ++i) longs += kanji.left(2);
    longs += '\0' + QByteArray(300, 'x');
    // A QByteArray keeps a zero behind its data, which would hide a read past the end. The vector
    // holds exactly the given bytes.
    std::vector<BYTE> exact(longs.begin(), longs.end()); // no terminator after the value
    ckOldVPropItems(exact.data(), exact.size(), p);
    ASSERT_EQ(p.ckGetCn(), 1);
    EXPECT_EQ(QString::fromUtf16(p.ckGetItemI(0)->m_szName).size(), 8);
    EXPECT_EQ(QString::fromUtf16(p.ckGetItemI(0)->m_szValue), QString(64, u'x'));
    QByteArray odd = "~" + kanji.left(1); // a lead byte alone at the end
    ckOldVPropItems(reinterpret_cast<const BYTE*>(odd.constData()), size_t(odd.size()), p);
    // Whether the lone lead byte yields an item is left open; the check is that the call returns
    // with at most one.
    EXPECT_LE(p.ckGetCn(), 1);
}

TEST_F(OldVReaders, SectionSkipsDropsNumbersAndRecovers) {
    const QByteArray props = QByteArray("Name") + '\0' + "Val" + '\0';
    // Five records of which two become entities. The lines stand first and last, so the last one
    // only reads correctly if each record between them was passed over at its exact length.
    std::vector<Rec> recs = {
        rec(0, lineBody(0, 0, 1, 0)).onLayer(4).withProps(props),
        rec(28, QByteArray(7, 'z')),       // skipped whole
        rec(10, textBody("gone")),         // second-kind text: no entity
        rec(24, fillBody(0)),              // fill without pieces: dropped
        rec(0, lineBody(0, 0, 0, 2)).marked(),
    };
    Head h;
    // Bytes behind the end code must be ignored, so the added text doesn't fail the read.
    auto db = load(file(h, recs) + QByteArray("trailing bytes"), "s.pi3");
    ASSERT_NE(db, nullptr);
    CZlEntGrp* g = db->thisEntGrpRoot();
    ASSERT_EQ(g->ckGetEntCn(), 2);
    EXPECT_EQ(g->ckGetEntAt(0)->m_wLayer, 5);
    ASSERT_NE(g->ckGetEntAt(0)->m_pProp, nullptr);
    EXPECT_EQ(QString::fromUtf16(g->ckGetEntAt(0)->m_pProp->ckGetItemI(0)->m_szName), QStringLiteral("~Name"));
    EXPECT_EQ(g->ckGetEntAt(1)->ckIsSymbolized(), 1);
    // The dropped text and fill take no identifier: the second line has the next one.
    EXPECT_EQ(g->ckGetEntAt(1)->m_dwID, g->ckGetEntAt(0)->m_dwID + 1);
    EXPECT_EQ(static_cast<CZlLine*>(g->ckGetEntAt(1))->vt[1].y, 2.0);

    // Only the end byte: empty. Without the end byte the file's end ends the section.
    EXPECT_EQ(load(file(h, {}), "e.pi3")->thisEntGrpRoot()->ckGetEntCn(), 0);
    EXPECT_EQ(load(file(h, recs, false), "e.pi3")->thisEntGrpRoot()->ckGetEntCn(), 2);
    // A record whose body fails, or is cut short, fails the read.
    EXPECT_EQ(load(file(h, {rec(11, QByteArray(4, 'd'))}), "f.pi3"), nullptr);
    // A line body alone has 32 bytes, so 30 bytes of the whole record always end inside it.
    EXPECT_EQ(load(head(h) + record(rec(0, lineBody(0, 0, 1, 1))).left(30), "c.pi3"), nullptr);

    // With the recovery switch a stated length of 68 is read as 60.
    const Rec rec68 = rec(28, QByteArray(60, 'r')).saying(68);
    const QByteArray bytes = file(h, {rec68, rec(0, lineBody(0, 0, 3, 0))});
    // Without it the skip runs 8 bytes into the line's record, which is lost.
    auto plain = load(bytes, "r.pi3");
    // What the misplaced read makes of the line's remaining bytes isn't fixed, so both a refusal
    // and an empty drawing pass.
    EXPECT_TRUE(!plain || plain->thisEntGrpRoot()->ckGetEntCn() == 0);
    CZlBase::sm_bRecoverPI3 = 1;
    auto recovered = load(bytes, "r.pi3");
    ASSERT_NE(recovered, nullptr);
    ASSERT_EQ(recovered->thisEntGrpRoot()->ckGetEntCn(), 1);
    EXPECT_EQ(static_cast<CZlLine*>(recovered->thisEntGrpRoot()->ckGetEntAt(0))->vt[1].x, 3.0);
}

TEST_F(OldVReaders, HostilePropertyBytesInRecordsAreCut) {
    QByteArray many;
    for (int i = 0; i < 16; ++i) many += "n" + QByteArray::number(i) + '\0' + "v" + '\0';
    const QByteArray longs = QByteArray(300, 'N') + '\0' + QByteArray(300, 'V') + '\0';
    const QByteArray open = QByteArray("key") + '\0' + QByteArray(70, 'w'); // no terminator
    const struct {
        QByteArray props;
        int items;
        // The "~" counts towards the name's limit of 16. The last of the 15 kept items is "~n14"
        // with 4 characters; 300 N become "~" and 15 N; "key" becomes "~key", and its 70-character
        // value is cut to 64.
        int nameLen, valueLen; // of the last item
    } cases[] = {{many, 15, 4, 1}, {longs, 1, 16, 64}, {open, 1, 4, 64}};
    for (const auto& c : cases) {
        // The record after the hostile one reads normally.
        auto db = load(file(Head{}, {rec(0, lineBody(0, 0, 1, 0)).withProps(c.props), rec(0, lineBody(0, 0, 2, 0))}),
                       "p.pi3");
        ASSERT_NE(db, nullptr);
        ASSERT_EQ(db->thisEntGrpRoot()->ckGetEntCn(), 2);
        const CZlProp* p = db->thisEntGrpRoot()->ckGetEntAt(0)->m_pProp.get();
        ASSERT_NE(p, nullptr);
        ASSERT_EQ(p->ckGetCn(), c.items);
        const ZlPropItem* last = const_cast<CZlProp*>(p)->ckGetItemI(c.items - 1);
        EXPECT_EQ(QString::fromUtf16(last->m_szName).size(), c.nameLen);
        EXPECT_EQ(QString::fromUtf16(last->m_szValue).size(), c.valueLen);
        EXPECT_EQ(static_cast<CZlLine*>(db->thisEntGrpRoot()->ckGetEntAt(1))->vt[1].x, 2.0);
    }
}

TEST_F(OldVReaders, RandomLinesComeBackAtEveryScale) {
    // A fixed seed makes a failure repeatable.
    std::mt19937 rng(89);
    for (double scale : {1e-3, 1.0, 1e3, 1e7}) {
        std::uniform_real_distribution<double> u(-scale, scale);
        std::vector<Rec> recs;
        std::vector<double> xs;
        for (int i = 0; i < 50; ++i) {
            const double x = u(rng);
            xs.push_back(x);
            // Every fifth line gets the same x at both ends, so exactly vertical lines are covered
            // too.
            recs.push_back(rec(0, lineBody(x, 0, i % 5 == 0 ? x : u(rng), 1)));
        }
        auto db = load(file(Head{}, recs), "r.pi3");
        ASSERT_NE(db, nullptr);
        ASSERT_EQ(db->thisEntGrpRoot()->ckGetEntCn(), 50);
        // Compared without tolerance: the coordinates are stored as doubles and must come back
        // unchanged at each scale.
        for (int i = 0; i < 50; ++i) EXPECT_EQ(static_cast<CZlLine*>(db->thisEntGrpRoot()->ckGetEntAt(i))->vt[0].x, xs[size_t(i)]);
    }
}

TEST(OldVTypeCodes, EachReaderKeepsItsMap) {
    struct Case {
        int old, section, placement, search;
    };
    // The offsets aren't uniform. Codes up to 24 move by one and 25 by two in all three maps. From
    // 28 on, placement moves by three (28 to 31) while section and search stay at two (30). Code
    // 255 is the end of the section and gives -1 in each map.
    const Case cases[] = {{0, 1, 1, 1},     {24, 25, 25, 25},   {25, 27, 27, 27},   {27, 29, 29, 29},
                          {28, 30, 31, 30}, {29, 31, 32, 31},   {254, 256, 257, 256}, {255, -1, -1, -1}};
    for (const Case& c : cases) {
        EXPECT_EQ(ckOldVTypeCode(OldVCodeMap::Section, c.old), c.section) << c.old;
        EXPECT_EQ(ckOldVTypeCode(OldVCodeMap::Placement, c.old), c.placement) << c.old;
        EXPECT_EQ(ckOldVTypeCode(OldVCodeMap::Search, c.old), c.search) << c.old;
    }
    EXPECT_EQ(ckOldVTypeCode(OldVCodeMap::Placement, 29), kOldVSymbOutlineCode);
}

} // namespace

namespace {

// A linear dimension of span 10 along x whose value text is the body.
int readDimlBody(CZlEnt* e, plat::CFile* f, CZlEntGrp*) {
    auto* d = static_cast<CZlDiml*>(e);
    // The file handed to a record reader covers the body, so its length is the length of the text.
    QByteArray s(qsizetype(f->GetLength()), '\0');
    if (f->Read(s.data(), UINT(s.size())) != UINT(s.size())) return 0;
    d->m_dimAttr.m_byTierNo = 1;
    d->m_dimAttr.m_byTermStart = d->m_dimAttr.m_byTermEnd = 1;
    d->m_strAttr.m_font.m_vtDir = {1.0, 0.0};
    d->m_strAttr.m_font.m_dHeight = d->m_strAttr.m_font.m_dWidth = 3.5;
    d->m_strAttr.m_font.m_dSlant = 1.5707963267948966;
    _CZlDiml& r = d->m_diml;
    r.dimDistance = 1.0;
    // The two measured points are 10 apart along x, which is the value the read should compute
    // again.
    r.pts[0] = {0, 0};
    r.pts[1] = {10, 0};
    r.pts[2] = r.pts[5] = r.pts[11] = {0, 5};
    r.pts[3] = {10, 5};
    d->m_strAttr.m_str = plat::toUnicode(s);
    // Starts with the flag set, so a cleared flag after loading shows that the value was
    // recognised as automatic.
    d->m_dimAttr.ckSetDimA_textFlag(1);
    return 1;
}

TEST_F(OldVReaders, DimensionValuesAreRecomputedInFullWidth) {
    // Takes the place of readFails for type 12 during this test; TearDown removes it.
    ckSetOldVRecordReader(12, readDimlBody);
    struct Case {
        QByteArray stored;
        QString want;
    };
    // The measured value 10 is looked for in the stored text. In "L=10mm" the parts around it are
    // kept and the whole string becomes full width, while "abc" holds no value and stays as it
    // was, in half width.
    const Case cases[] = {
        {"10", QStringLiteral("１０")},
        {"L=10mm", QStringLiteral("Ｌ＝１０ｍｍ")},
        {"abc", QStringLiteral("abc")}, // no automatic value: kept
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.constData());
        auto db = load(file(Head{}, {rec(11, c.stored)}), "d.pi3");
        ASSERT_NE(db, nullptr);
        ASSERT_EQ(db->thisEntGrpRoot()->ckGetEntCn(), 1);
        auto* d = static_cast<CZlDiml*>(db->thisEntGrpRoot()->ckGetEntAt(0));
        EXPECT_EQ(d->m_strAttr.m_str, c.want);
        // The flag follows the same choice: 0 where the value is automatic, 1 where the stored
        // text is kept.
        EXPECT_EQ(d->m_dimAttr.kmDimA_textFlag(), c.stored == "abc" ? 1 : 0);
    }
}

} // namespace
