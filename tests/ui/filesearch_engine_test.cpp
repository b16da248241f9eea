// Searching drawing files by name, attributes, properties and entity texts.

#include "ui/files/file_search.h"

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/special/block.h"
#include "db/text/atext.h"
#include "db/text/dim.h"
#include "platform/file.h"
#include "tests/support/native_bytes.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QtEndian>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

namespace {

// What a fixture drawing holds.
struct Fixture {
    // The tests fill this struct with designated initialisers, which C++20 accepts only in
    // declaration order, so moving a field breaks calls such as {.texts, .revision, .blockTexts}.
    QStringList texts{};
    int revision = 20;
    // Packed as (year - 1900) * 10000 + month * 100 + day, so 2009-12-31 is 1091231; 0 means the
    // drawing carries no date.
    int created = 0;
    QString project{};
    std::vector<std::pair<QString, QString>> drawProps{};           // the drawing's own
    std::vector<std::pair<QString, QString>> lineProps{};           // on one text
    QString dimValue{};                                             // a linear dimension's value
    QStringList blockTexts{};                                       // texts inside one block
    std::function<void(CZlBase&)> more{};
};

// Builds the drawing in memory, entities first and then its own properties and attributes, and
// serialises it in the layout of fx.revision. Empty fields add nothing, so a test gets only the
// entities it asked for.
QByteArray drawingBytes(const Fixture& fx) {
    CZlBase db(1);
    CZlEntGrp* root = db.thisEntGrpRoot();
    double y = 0;
    for (const QString& t : fx.texts) root->ckInc(new CZlAText(_CZlEntAttr(), {0, y += 10}, _CZlFont(), t), 1, 0, nullptr);
    if (!fx.lineProps.empty()) {
        // Asking for line properties also puts the word "tagged" into the drawing, which the
        // combined word and property search relies on.
        auto* t = new CZlAText(_CZlEntAttr(), {5, 5}, _CZlFont(), QStringLiteral("tagged"));
        t->m_pProp = std::make_unique<CZlProp>();
        for (const auto& [n, v] : fx.lineProps) t->m_pProp->ckAddItem(reinterpret_cast<const char16_t*>(n.utf16()), reinterpret_cast<const char16_t*>(v.utf16()));
        root->ckInc(t, 1, 0, nullptr);
    }
    if (!fx.dimValue.isEmpty()) {
        CZlEnt* d = CZlEnt::ckCreate(12, root);
        // The casts are unchecked, so the kind number passed to ckCreate has to be one that yields
        // a CZlDim.
        static_cast<CZlDim*>(d)->m_strAttr.m_str = fx.dimValue;
        static_cast<CZlDim*>(d)->m_dimAttr.ckSetDimA_textFlag(1);
        root->ckInc(d, 1, 0, nullptr);
    }
    if (!fx.blockTexts.isEmpty()) {
        auto* b = new CZlBlock(root);
        b->m_strName = QStringLiteral("BLK");
        for (const QString& t : fx.blockTexts)
            b->thisGrp()->ckInc(new CZlAText(_CZlEntAttr(), {0, 0}, _CZlFont(), t), 1, 0, nullptr);
        b->thisGrp()->ckReBuildGrpCnAr(0);
        root->ckInc(b, 1, 0, nullptr);
    }
    for (const auto& [n, v] : fx.drawProps)
        db.theZlProp().ckAddItem(reinterpret_cast<const char16_t*>(n.utf16()), reinterpret_cast<const char16_t*>(v.utf16()));
    CZlFileAtt& att = db.theZlFileAtt();
    att.m_iCreated = fx.created;
    // A project name longer than kTextMax units is cut.
    for (int i = 0; i < fx.project.size() && i < CZlFileAtt::kTextMax; ++i) att.m_szProject[i] = fx.project[i].unicode();
    // The hook runs last before serialising, so it can override whatever the other fields set.
    if (fx.more) fx.more(db);
    return tvtest::nativeBytes(db, fx.revision);
}

class FileSearchTest : public testing::Test {
protected:
    // Truncating lets a loop write the same name again for each revision. The file is closed when
    // f goes out of scope, so its bytes are on disk before the caller searches it.
    QString put(const QString& name, const QByteArray& bytes) {
        const QString p = m_dir.filePath(name);
        QFile f(p);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size());
        return p;
    }
    QString put(const QString& name, const Fixture& fx) { return put(name, drawingBytes(fx)); }
    // The base names of the hits.
    static QStringList hits(CorFileSearch& s, const QStringList& candidates) {
        // Names keep the order in which the engine returned them, so the tests check the order of
        // hits as well as their presence.
        QStringList results, names;
        s.Search(candidates, results);
        for (const QString& r : results) names << QFileInfo(r).fileName();
        return names;
    }
    QTemporaryDir m_dir;
};

TEST(FileSearchName, MatchTable) {
    struct Case { const char16_t* name; const char16_t* pattern; int ignoreCase; int ignoreWidth; int expected; };
    const Case cases[] = {
        {u"", u"*", 0, 0, 1},
        {u"any.tvg", u"＊", 0, 0, 1},
        {u"", u"a*", 0, 0, 0},
        {u"x.tvg", u"", 0, 0, 1},
        {u"abc.tvg", u"a*", 0, 0, 1},
        {u"bac.tvg", u"a*", 0, 0, 0},
        {u"/d/a/PART.TVG", u"*.tvg", 0, 0, 0},
        {u"/d/a/PART.TVG", u"*.tvg", 1, 0, 1},
        {u"/a.dir/x", u"a*", 0, 0, 0},   // only the file-name part
        {u"ab", u"ab??", 0, 0, 1},
        {u"abcd", u"ab?", 0, 0, 0},
        {u"xab", u"*ab", 0, 0, 1},
        {u"xabc", u"*ab", 0, 0, 0},
        {u"a1b.tvg", u"a？b.tvg", 0, 0, 1},
        {u"a12b.tvg", u"a？b.tvg", 0, 0, 0},
        {u"ＡＢ.tvg", u"AB*", 0, 1, 1},
        {u"ＡＢ.tvg", u"AB*", 0, 0, 0},
        {u"x1y2z", u"x*y*z", 0, 0, 1},
        {u"x1y2", u"x*y*z", 0, 0, 0},
        {u"aaa", u"**a", 0, 0, 1},
        {u"xab", u"*ab*", 0, 0, 1},  // a final star also takes nothing
        {u"xab", u"*ab?", 0, 0, 0},
    };
    for (const Case& c : cases) {
        // All rows share one expectation, so the trace is what tells which name and pattern
        // failed.
        SCOPED_TRACE(QString::fromUtf16(c.name).toStdString() + " ~ " + QString::fromUtf16(c.pattern).toStdString());
        EXPECT_EQ(ZilMatchFileName(QString::fromUtf16(c.name), QString::fromUtf16(c.pattern), c.ignoreCase, c.ignoreWidth),
                  c.expected);
    }
}

TEST(FileSearchConditions, WordsDatesAndValidity) {
    CorFileSearch s;
    EXPECT_FALSE(s.IsValid());
    // Both the ASCII and the full-width comma separate words. Blank pieces are dropped, outer
    // blanks are trimmed, and the full-width plus ASCII blank between c and d shrinks to one,
    // which leaves "a", "b" and "c d".
    const QString words = QStringLiteral("a，，b,  　 ,  c　 d ");
    EXPECT_EQ(s.SetEntString(0, &words), 0);
    // The low bits belong to the date ranges, so 0x1 is masked out of the target and bits() shows
    // just 0x100.
    EXPECT_EQ(s.SetEntString(0x100 | 0x1, &words), 1);
    EXPECT_EQ(s.words(), (QStringList{"a", "b", "c d"}));
    EXPECT_EQ(s.bits(), 0x100u);
    EXPECT_TRUE(s.IsValid());
    // A null word string counts as a successful call that clears the words together with their
    // target bits.
    EXPECT_EQ(s.SetEntString(0x100, nullptr), 1);
    EXPECT_TRUE(s.words().isEmpty());
    EXPECT_EQ(s.bits(), 0u);

    const QString y = QStringLiteral("2010"), m = QStringLiteral("1"), d = QStringLiteral("1"), e;
    EXPECT_EQ(s.SetDate(0, &y, &m, &d), 1);
    // 2010-01-01 packs to (2010 - 1900) * 10000 + 1 * 100 + 1 = 1100101.
    EXPECT_EQ(s.date(0), 1100101);
    // Slots 0 and 1 bound the creation date, 2 and 3 the update date; any other index is refused.
    EXPECT_EQ(s.SetDate(4, &y, &m, &d), 0);
    const QString m13 = QStringLiteral("13"), d0 = QStringLiteral("0"), y0 = QStringLiteral("0");
    s.SetDate(2, &y0, &m13, &d0); // a "from" year of 0 is 1900
    // Month 13 is pulled down to 12 and day 0 up to 1, which gives 0 * 10000 + 12 * 100 + 1 =
    // 1201.
    EXPECT_EQ(s.date(2), 1201);
    s.SetDate(3, &e, &e, &e);
    // A bound with all three parts empty is stored as 0, an open end.
    EXPECT_EQ(s.date(3), 0);
    // Both creation bounds empty: the range is dropped.
    s.SetDate(0, &e, &e, &e);
    EXPECT_TRUE(s.IsValid()); // the update range stays
    // Slot 2 still holds 1201, so the update bit 0x2 stays set while the creation bit 0x1 is gone.
    EXPECT_EQ(s.bits() & 0x3u, 0x2u);
    s.ClearAll();
    EXPECT_FALSE(s.IsValid());
}

TEST_F(FileSearchTest, WithoutConditionsEveryExistingFileIsAHit) {
    const QString a = put(QStringLiteral("a.tvg"), QByteArray("not a drawing"));
    CorFileSearch s;
    // With no condition set the content does not matter, so even a file that is not a drawing is a
    // hit. The missing path and the directory are left out.
    EXPECT_EQ(hits(s, {a, m_dir.filePath(QStringLiteral("missing.tvg")), m_dir.path()}), QStringList{"a.tvg"});
    const QString pattern = QStringLiteral("B*");
    s.SetNameString(0, &pattern);
    EXPECT_TRUE(hits(s, {a}).isEmpty());
    // The option is applied when searching, so it also affects the pattern set before it: "B*" now
    // takes b.tvg.
    s.SetOptCap(1);
    const QString b = put(QStringLiteral("b.tvg"), QByteArray("x"));
    EXPECT_EQ(hits(s, {a, b}), QStringList{"b.tvg"});
}

TEST_F(FileSearchTest, CreationRangeCountsAFileWithoutDateAsTheYear2000) {
    const QString old = put(QStringLiteral("old.tvg"), Fixture{.created = 1091231});   // 2009-12-31
    const QString now = put(QStringLiteral("new.tvg"), Fixture{.created = 1100101});   // 2010-01-01
    const QString none = put(QStringLiteral("none.tvg"), Fixture{.created = 0});
    // These bytes do not form a drawing, so once a date has to be read the file drops out instead
    // of counting as undated.
    const QString bad = put(QStringLiteral("bad.tvg"), QByteArray(200, 'x'));
    CorFileSearch s;
    const QString y = QStringLiteral("2010"), one = QStringLiteral("1"), e;
    s.SetDate(0, &y, &one, &one);
    // The empty upper bound leaves the range open towards later dates.
    s.SetDate(1, &e, &e, &e);
    EXPECT_EQ(hits(s, {old, now, none, bad}), (QStringList{"new.tvg"}));
    const QString y1999 = QStringLiteral("1999");
    // The lower bound becomes 990101, which lies before the year 2000 and so lets the undated file
    // in, along with the one from 2009.
    s.SetDate(0, &y1999, &one, &one);
    EXPECT_EQ(hits(s, {old, now, none, bad}), (QStringList{"old.tvg", "new.tvg", "none.tvg"}));
    // Attribute words: the project.
    const QString proj = put(QStringLiteral("p.tvg"), Fixture{.project = QStringLiteral("Bridge  North")});
    // A fresh search object keeps the date range above from filtering the project test.
    CorFileSearch p;
    const QString word = QStringLiteral("e N");
    p.SetNameString(1, &word);
    EXPECT_EQ(hits(p, {proj, old}), QStringList{"p.tvg"}); // blanks of the text folded
}

TEST_F(FileSearchTest, WordsInTextsAcrossRevisionsAndCorruptFilesAreSkipped) {
    for (int rev : {20, 19, 14, 11, 4}) {
        SCOPED_TRACE(rev);
        const QString a = put(QStringLiteral("a.tvg"), Fixture{.texts = {"Gear Box", "shaft"}, .revision = rev});
        const QString b = put(QStringLiteral("b.tvg"), Fixture{.texts = {"gear"}, .revision = rev});
        CorFileSearch s;
        // The two words sit in different texts of a.tvg, so words are collected over the whole
        // drawing and need not share one text; b.tvg lacks SHAFT.
        const QString words = QStringLiteral("GEAR，SHAFT");
        s.SetEntString(0x100, &words);
        EXPECT_TRUE(hits(s, {a, b}).isEmpty()); // case told apart
        s.SetOptCap(1);
        EXPECT_EQ(hits(s, {a, b}), QStringList{"a.tvg"}); // every word must occur
        // Ignoring case must not rewrite the stored words; they stay as typed.
        EXPECT_EQ(s.words(), (QStringList{"GEAR", "SHAFT"}));
    }
    // One corrupt file among good ones: its record lengths run backwards and past the end.
    Fixture many{.texts = {}, .revision = 19};
    // The needle is added after fifty other texts, so the walk has to get through all of them to
    // find it.
    for (int i = 0; i < 50; ++i) many.texts << QStringLiteral("t%1").arg(i);
    many.texts << QStringLiteral("needle");
    const QByteArray good = drawingBytes(many);
    QByteArray damaged = good;
    // Overwriting every seventh byte of the second half hits fields at varying offsets within the
    // records.
    for (qsizetype i = damaged.size() / 2; i < damaged.size(); i += 7) damaged[i] = char(0xFF);
    const QString g1 = put(QStringLiteral("g1.tvg"), good);
    const QString bad = put(QStringLiteral("bad.tvg"), damaged);
    const QString g2 = put(QStringLiteral("g2.tvg"), good);
    // The lambda changes a copy, so many itself keeps revision 19.
    const QString packed = put(QStringLiteral("p.tvg"), [&] { Fixture f = many; f.revision = 20; return drawingBytes(f); }());
    QByteArray packedBad = QFile(packed).open(QIODevice::ReadOnly) ? QByteArray() : QByteArray();
    {
        QFile f(packed);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        packedBad = f.readAll();
    }
    packedBad.chop(10); // the chunk cut short
    const QString cut = put(QStringLiteral("cut.tvg"), packedBad);
    CorFileSearch s;
    const QString word = QStringLiteral("needle");
    s.SetEntString(0x100, &word);
    // The unreadable files stand between good ones, so this also proves that the search carries on
    // after them.
    EXPECT_EQ(hits(s, {g1, bad, cut, g2, packed}), (QStringList{"g1.tvg", "g2.tvg", "p.tvg"}));
}

TEST_F(FileSearchTest, PropertyConditionsAreAlternatives) {
    const QString a = put(QStringLiteral("a.tvg"), Fixture{.texts = {"x"}, .lineProps = {{"Maker", "ACME"}}});
    const QString b = put(QStringLiteral("b.tvg"), Fixture{.texts = {"x"}, .lineProps = {{"Size", "40"}}});
    const QString c = put(QStringLiteral("c.tvg"), Fixture{.texts = {"x"}, .lineProps = {{"Size", "50"}}});
    const QString none = put(QStringLiteral("n.tvg"), Fixture{.texts = {"x"}});
    CorFileSearch s;
    // Names and values are paired by position, so two names with one value are refused.
    EXPECT_EQ(s.SetPropList({"maker", "Size"}, {"acme"}), 0);
    EXPECT_EQ(s.SetPropList({"maker", "Size"}, {"acme", "4"}), 1);
    s.SetOptCap(1);
    // One matching pair is enough, and part of the value suffices: "4" is found in "40" but not in
    // "50".
    EXPECT_EQ(hits(s, {a, b, c, none}), (QStringList{"a.tvg", "b.tvg"}));
    // An empty name stands for any property.
    s.SetPropList({""}, {"5"});
    EXPECT_EQ(hits(s, {a, b, c, none}), (QStringList{"c.tvg"}));
    // The drawing's own properties count once a record was walked.
    const QString d = put(QStringLiteral("d.tvg"), Fixture{.texts = {"x"}, .drawProps = {{"Owner", "Kim"}}});
    // An empty value accepts whatever the property holds, and "OWNER" finds "Owner" because case
    // is still ignored from above.
    s.SetPropList({"OWNER"}, {""});
    EXPECT_EQ(hits(s, {a, d}), QStringList{"d.tvg"});
    // With a word condition too, both must hold.
    const QString w = QStringLiteral("tagged");
    s.SetPropList({"maker"}, {""});
    s.SetEntString(0x100, &w);
    const QString e = put(QStringLiteral("e.tvg"), Fixture{.texts = {"other"}, .drawProps = {{"Maker", "Kim"}}});
    // Here b.tvg has the text "tagged" but no Maker, and e.tvg has a Maker but no such text, so
    // a.tvg alone meets both conditions.
    EXPECT_EQ(hits(s, {a, b, e}), QStringList{"a.tvg"});
}

TEST_F(FileSearchTest, BlockWordsNeedTheInsideBlocksOption) {
    const QString a = put(QStringLiteral("a.tvg"), Fixture{.texts = {"outside"}, .blockTexts = {"inner word"}});
    for (int rev : {20, 14}) {
        SCOPED_TRACE(rev);
        // The wanted text is the second one in the block, so the walk has to go on past the first
        // member.
        const QString b = put(QStringLiteral("b.tvg"), Fixture{.texts = {"outside"}, .revision = rev, .blockTexts = {"x", "inner word"}});
        CorFileSearch s;
        const QString word = QStringLiteral("inner");
        s.SetEntString(0x100, &word);
        EXPECT_TRUE(hits(s, {a, b}).isEmpty());
        s.SetOptIntoBlk(1);
        EXPECT_EQ(hits(s, {a, b}), (QStringList{"a.tvg", "b.tvg"}));
        // The block's name is a target of its own.
        const QString blk = QStringLiteral("BLK，outside");
        CorFileSearch n;
        n.SetEntString(0x100 | 0x800, &blk);
        EXPECT_EQ(hits(n, {b}), QStringList{"b.tvg"});
    }
}

TEST_F(FileSearchTest, DimensionDigitsMatchInHalfWidth) {
    for (int rev : {20, 17, 11}) {
        SCOPED_TRACE(rev);
        const QString a = put(QStringLiteral("a.tvg"), Fixture{.revision = rev, .dimValue = QStringLiteral("Φ１２０")});
        CorFileSearch s;
        // The value is stored with full-width digits, yet the half-width word finds it without any
        // width option being set.
        const QString word = QStringLiteral("120");
        s.SetEntString(0x100, &word);
        EXPECT_TRUE(hits(s, {a}).isEmpty()); // dimensions not asked
        s.SetEntString(0x2000, &word);
        EXPECT_EQ(hits(s, {a}), QStringList{"a.tvg"});
    }
}

TEST_F(FileSearchTest, DamagedLengthsEndTheWalk) {
    Fixture fx{.texts = {"a", "b", "needle"}, .revision = 19};
    const QByteArray plain = drawingBytes(fx);
    fx.revision = 20;
    const QByteArray packed = drawingBytes(fx);
    // The damage is aimed at the entity section, so the test stops here if that section cannot be
    // located in either form.
    ASSERT_GT(tvtest::entitySection(plain), 0u);
    ASSERT_GT(tvtest::entitySection(packed), 0u);
    const std::vector<tvtest::DamagedFile> cases = tvtest::damagedWalks(plain, packed, 20);
    // One search object serves all cases, so state left behind by a damaged file would show up as
    // a lost hit in good.tvg.
    CorFileSearch s;
    const QString word = QStringLiteral("needle");
    s.SetEntString(0x100, &word);
    const QString good = put(QStringLiteral("good.tvg"), plain);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString bad = put(QStringLiteral("bad.tvg"), c.bytes);
        QElapsedTimer t;
        t.start();
        // Whatever the damaged file gives, the walk ends and the search goes on.
        EXPECT_TRUE(hits(s, {bad, good}).endsWith(QStringLiteral("good.tvg")));
        // The limit in milliseconds covers both files and catches a walk that ends but crawls
        // through bogus lengths.
        EXPECT_LT(t.elapsed(), 1000);
    }
}

} // namespace
