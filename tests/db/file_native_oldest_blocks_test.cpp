// Saving for the oldest layout (revisions 1 to 3): blocks become picture files of the blocks
// folder or symbols with their members, fonts are numbered by the old font table and checked
// against it on reading, symbol files down-convert their dimensions, and an oldest-layout
// symbol file placed as a symbol comes in as a block. The framed revisions' archive write
// numbers fonts the table lacks as the default font.

#include "db/core/ent_grp.h"
#include "db/core/line.h"
#include "db/core/num_util.h"
#include "db/file/native/block2ref.h"
#include "db/geom/mvar.h"
#include "db/special/block.h"
#include "db/special/rpict.h"
#include "db/special/symb.h"
#include "db/text/atext.h"
#include "db/text/diml.h"
#include "db/text/font_table.h"
#include "tests/db/file_native_support.h"
#include "tests/db/text_entity_support.h"

#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using nativetest::open;
using nativetest::save;

std::vector<int> oldestTypesOf(CZlEntGrp* grp) {
    std::vector<int> t;
    for (CZlEnt* e : grp->theEntAr())
        t.push_back(e->ckType());
    return t;
}

// A block at ins of n upright lines of length s; stored scaled with a dimension member when
// fixed (it cannot become a symbol again).
CZlBlock* oldestBlock(CZlEntGrp* grp, tagDVT2D ins, double s, int n, bool fixed, const char* name) {
    auto* blk = new CZlBlock(grp);
    blk->m_vtIns = ins;
    blk->m_strName = QString::fromLatin1(name);
    CZlEntGrp* in = blk->thisGrp();
    for (int i = 0; i < n; ++i)
        in->ckInc(new CZlLine(_CZlEntAttr(), {ins.x + s * i, ins.y}, {ins.x + s * i, ins.y + s}), 1, 0, nullptr);
    if (fixed) {
        blk->coSetBlkDimFix(1);
        auto* d = new CZlDiml();
        d->m_dimAttr.ckSetDimA_textFlag(1);
        in->ckInc(d, 1, 0, nullptr);
    }
    in->ckReBuildGrpCnAr(0);
    blk->ckCalReg2D(nullptr, grp);
    grp->ckInc(blk, 0, 0, nullptr);
    return blk;
}

// Sets a process-wide value for a scope.
template <class T> struct OldestSwitch {
    OldestSwitch(T& v, T to) : v(v), saved(v) { v = to; }
    ~OldestSwitch() { v = saved; }
    T& v;
    T saved;
};

class OldestBlocks : public testing::Test {
protected:
    QString at(const QString& rel) const { return m_tmp.path() + u'/' + rel; }
    QStringList tree() const {
        QStringList out;
        QDirIterator it(m_tmp.path(), QDir::AllEntries | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext())
            out << QDir(m_tmp.path()).relativeFilePath(it.next());
        out.sort();
        return out;
    }
    // The save as the document makes it for revisions above 2 (folder prepared and finished
    // around the write); empty when it fails.
    QByteArray saveOldest(CZlBase& db, int rev, const QString& out) {
        db.m_iRevTarget = rev;
        QByteArray bytes;
        if (db.ckPreBlock2Ref(out)) {
            try {
                bytes = save(db);
            } catch (const plat::CFileException&) {
                bytes.clear();
            }
        }
        db.ckPostBlock2Ref();
        db.m_iRevTarget = CZlHead::kCurRevision;
        return bytes;
    }
    QByteArray fileBytes(const QString& rel) const {
        QFile f(at(rel));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The old font table file: the default stroke font, then Alpha and Beta.
    void useOldFontFile() {
        const QString path = at(QStringLiteral("font.ini"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[FontTable]\r\nstd=0 0\r\nAlpha=1 1\r\nBeta=1 1\r\n");
        f.close();
        CZlBase::_theV40FontFile() = path;
    }
    void TearDown() override {
        CZlBase::_theV40FontFile().clear();
        setCurrentDateClockForTests({});
    }

    QTemporaryDir m_tmp;
};

} // namespace

// For every revision of the oldest layout: a block that cannot become a symbol again goes to
// plan.blocks/Blk0.piw (a file of that revision) with a picture reference to it; one that can
// goes out as a symbol with its members and reads back as a block; the drawing is left as it
// was. Before, blocks made these saves fail.
TEST_F(OldestBlocks, BlocksBecomePictureFilesOrSymbolsAtEveryOldestRevision) {
    setCurrentDateClockForTests([] { return QDate(2026, 12, 16); });
    for (const int rev : {1, 2, 3}) {
        for (const double s : {1e-3, 1.0, 1e6}) {
            SCOPED_TRACE(testing::Message() << "revision " << rev << " scale " << s);
            CZlBase db(1);
            oldestBlock(db.thisEntGrpRoot(), {10 * s, 20 * s}, s, 3, true, "A");
            oldestBlock(db.thisEntGrpRoot(), {-5 * s, 7 * s}, s, 2, false, "S");
            db.thisEntGrpRoot()->ckInc(new CZlLine(_CZlEntAttr(), {0, 0}, {s, s}), 1, 0, nullptr);
            const std::vector<int> before = oldestTypesOf(db.thisEntGrpRoot());

            const QByteArray bytes = saveOldest(db, rev, at(QStringLiteral("plan.tvg")));
            ASSERT_FALSE(bytes.isEmpty());
            EXPECT_EQ(tree(), (QStringList{"plan.blocks", "plan.blocks/Blk0.piw"}));
            EXPECT_EQ(oldestTypesOf(db.thisEntGrpRoot()), before);
            EXPECT_EQ(db.thisEntGrpRoot()->ckGetBlockCn(), 2);

            CZlBase back(1);
            ASSERT_EQ(open(back, bytes), 1);
            EXPECT_EQ(back.m_iRevFile, rev);
            ASSERT_EQ(oldestTypesOf(back.thisEntGrpRoot()), (std::vector<int>{29, 99, 1}));
            auto* ref = static_cast<CZlRefEnt*>(back.thisEntGrpRoot()->ckGetEntAt(0));
            EXPECT_EQ(ref->coGetStoredPath(), at(QStringLiteral("plan.blocks/Blk0.piw")));
            EXPECT_NEAR(ref->m_vtIns.x, 10 * s, 1e-9 * s);
            auto* blk = CZlBlock::s_ckAsBlock(back.thisEntGrpRoot()->ckGetEntAt(1));
            EXPECT_EQ(blk->coGetEntCn(), 2);
            EXPECT_EQ(blk->m_strName, QStringLiteral("S"));
            auto* first = static_cast<CZlLine*>(blk->thisGrp()->ckGetEntAt(0));
            EXPECT_NEAR(first->vt[1].y, 8 * s, 1e-9 * s);

            CZlBase pic(1);
            ASSERT_EQ(open(pic, fileBytes(QStringLiteral("plan.blocks/Blk0.piw"))), 1);
            EXPECT_EQ(pic.m_iRevFile, rev);
            const std::vector<int> picTypes = oldestTypesOf(pic.thisEntGrpRoot());
            ASSERT_GE(picTypes.size(), 3u);
            EXPECT_EQ(std::vector<int>(picTypes.begin(), picTypes.begin() + 3), (std::vector<int>{1, 1, 1}));
            EXPECT_NEAR(pic.theZlRef().m_vtBase.x, 10 * s, 1e-9 * s);
            ASSERT_TRUE(QDir(at(QStringLiteral("plan.blocks"))).removeRecursively());
        }
    }
    // Without a folder prepared for the save a block cannot go out: the write fails.
    CZlBase bare(1);
    oldestBlock(bare.thisEntGrpRoot(), {0, 0}, 1.0, 1, true, "A");
    bare.m_iRevTarget = 3;
    EXPECT_THROW(save(bare), plat::CFileException);
    EXPECT_TRUE(tree().isEmpty());
}

// The archive write of the oldest layout numbers fonts by the old font table (Beta is its
// entry 2 whatever the drawing's number), the reader falls back to the default font for a
// number its table lacks (Gamma), and the drawing keeps its own numbers.
TEST_F(OldestBlocks, FontsAreNumberedByTheOldFontTable) {
    useOldFontFile();
    for (const int rev : {1, 2, 3}) {
        SCOPED_TRACE(rev);
        CZlBase db(1);
        CZlFont& fonts = db.theZlFont();
        const int gamma = fonts.ckAddFont(QStringLiteral("Gamma"), CZlFont::KIND_TRUETYPE);
        const int beta = fonts.ckAddFont(QStringLiteral("Beta"), CZlFont::KIND_TRUETYPE);
        ASSERT_NE(beta, 2);
        CZlEntGrp* root = db.thisEntGrpRoot();
        for (const int font : {beta, gamma, 0}) {
            _CZlFont f = texttest::strokeFont(3.0, 3.0);
            f.m_iFont = font;
            root->ckInc(new CZlAText(_CZlEntAttr(), {1, 1}, f, QStringLiteral("T")), 1, 0, nullptr);
        }
        db.m_iRevTarget = rev;
        const QByteArray bytes = save(db);
        EXPECT_EQ(root->ckGetEntAt(0)->ckVGet_CZlFont(0)->m_iFont, beta);
        EXPECT_EQ(root->ckGetEntAt(1)->ckVGet_CZlFont(0)->m_iFont, gamma);

        CZlBase back(1);
        ASSERT_EQ(open(back, bytes), 1);
        ASSERT_EQ(back.thisEntGrpRoot()->ckGetEntCn(), 3);
        const int read[3] = {back.thisEntGrpRoot()->ckGetEntAt(0)->ckVGet_CZlFont(0)->m_iFont,
                             back.thisEntGrpRoot()->ckGetEntAt(1)->ckVGet_CZlFont(0)->m_iFont,
                             back.thisEntGrpRoot()->ckGetEntAt(2)->ckVGet_CZlFont(0)->m_iFont};
        EXPECT_EQ(read[0], 2);
        EXPECT_EQ(back.theZlFont().ckGetFontName(read[0]), QStringLiteral("Beta"));
        EXPECT_EQ(read[1], 0);
        EXPECT_EQ(read[2], 0);
    }
}

// The framed revisions' archive write gives a font number beyond the drawing's table the
// default font (the reader would take the number as it stands) and keeps the drawing's.
TEST_F(OldestBlocks, FramedWriteGivesUnknownFontNumbersTheDefault) {
    for (const int rev : {4, 12, 19}) {
        SCOPED_TRACE(rev);
        CZlBase db(1);
        const int count = db.theZlFont().ckGetAllFontCn();
        CZlEntGrp* root = db.thisEntGrpRoot();
        for (const int font : {count + 40, count - 1}) {
            _CZlFont f = texttest::strokeFont(2.0, 2.0);
            f.m_iFont = font;
            root->ckInc(new CZlAText(_CZlEntAttr(), {0, 0}, f, QStringLiteral("x")), 1, 0, nullptr);
        }
        db.m_iRevTarget = rev;
        const QByteArray bytes = save(db);
        EXPECT_EQ(root->ckGetEntAt(0)->ckVGet_CZlFont(0)->m_iFont, count + 40);
        CZlBase back(1);
        ASSERT_EQ(open(back, bytes), 1);
        ASSERT_EQ(back.thisEntGrpRoot()->ckGetEntCn(), 2);
        EXPECT_EQ(back.thisEntGrpRoot()->ckGetEntAt(0)->ckVGet_CZlFont(0)->m_iFont, 0);
        EXPECT_EQ(back.thisEntGrpRoot()->ckGetEntAt(1)->ckVGet_CZlFont(0)->m_iFont, count - 1);
    }
}

// An oldest-layout symbol file placed as a symbol comes in as one block of its members, their
// fonts mapped into the drawing's table; what the drawing held before (a symbol kept as a
// symbol) is left alone.
TEST_F(OldestBlocks, PlacedOldestSymbolFileBecomesABlock) {
    useOldFontFile();
    CZlBase lib(1);
    CZlEntGrp& g = *lib.thisEntGrpRoot();
    for (int i = 0; i < 2; ++i) {
        auto* l = new CZlLine(_CZlEntAttr(), {0, double(i)}, {4, double(i)});
        g.ckInc(l, 1, 0, nullptr);
        l->_ckSelOn();
    }
    // A text in Beta: the file numbers it by the old font table, the placing maps it by name.
    lib.theZlFont().ckAddFont(QStringLiteral("Gamma"), CZlFont::KIND_TRUETYPE);
    _CZlFont f = texttest::strokeFont(1.0, 1.0);
    f.m_iFont = lib.theZlFont().ckAddFont(QStringLiteral("Beta"), CZlFont::KIND_TRUETYPE);
    auto* text = new CZlAText(_CZlEntAttr(), {1, 1}, f, QStringLiteral("M8"));
    g.ckInc(text, 1, 0, nullptr);
    text->_ckSelOn();
    g.ckReBuildGrpCnAr(1);
    CZlSymb symb;
    symb.m_strName = QStringLiteral("BOLT");
    symb.m_bySymb = 1;
    lib.m_iRevTarget = 3;
    const QString path = at(QStringLiteral("bolt.syd"));
    ASSERT_EQ(lib.ckSaveSymbFile(path, &symb), 1);

    for (const double s : {1e-3, 1.0, 1e7}) {
        SCOPED_TRACE(s);
        CZlBase db(1);
        CZlEntGrp& root = *db.thisEntGrpRoot();
        {
            OldestSwitch<int> keep(_CKMVar::sm_bNotConvSymb2Block, 1);
            auto* old = new CZlSymb();
            old->m_bySymb = 1;
            root.ckInc(old, 1, 0, nullptr);
            auto* member = new CZlLine(_CZlEntAttr(), {9, 9}, {9, 10});
            member->m_bySymb = 1;
            root.ckInc(member, 1, 0, nullptr);
        }
        ASSERT_EQ(db.ckAppend(path, {100 * s, 0}, s, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, nullptr, 1, 1), 1);
        ASSERT_EQ(oldestTypesOf(&root), (std::vector<int>{27, 1, 99}));
        EXPECT_EQ(root.ckGetEntAt(1)->m_bySymb, 1);
        auto* blk = CZlBlock::s_ckAsBlock(root.ckGetEntAt(2));
        EXPECT_EQ(blk->m_strName, QStringLiteral("BOLT"));
        EXPECT_EQ(blk->m_bySymb, 0);
        ASSERT_EQ(blk->coGetEntCn(), 3);
        const _CZlFont* placedFont = blk->thisGrp()->ckGetEntAt(2)->ckVGet_CZlFont(0);
        ASSERT_NE(placedFont, nullptr);
        EXPECT_EQ(db.theZlFont().ckGetFontName(placedFont->m_iFont), QStringLiteral("Beta"));
        auto* second = static_cast<CZlLine*>(blk->thisGrp()->ckGetEntAt(1));
        EXPECT_NEAR(second->vt[1].x, 100 * s + 4 * s, 1e-9 * s);
        EXPECT_NEAR(second->vt[1].y, s, 1e-9 * s);
        EXPECT_EQ(second->m_bySymb, 0);
    }
    // Placed as a picture the file's symbol has no marked members (a symbol file writes them
    // unmarked): it is dropped, its lines stay.
    CZlBase pic(1);
    ASSERT_EQ(pic.ckAppend(path, {0, 0}, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, nullptr, 1, 1), 3);
    EXPECT_EQ(oldestTypesOf(pic.thisEntGrpRoot()), (std::vector<int>{1, 1, 10}));
}
