// Blocks saved for the older edition: blocks that can become symbols again go out as a symbol
// and its members, the others as picture files in "<title>.blocks" beside the output file with
// references to them, in the framed and the oldest layout; symbols read back become blocks. The
// blocks folder belongs to one save. The oldest layout numbers fonts by the old font table.

#include "db/core/ent_grp.h"
#include "db/core/line.h"
#include "db/core/num_util.h"
#include "db/core/pic_info.h"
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

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using nativetest::open;
using nativetest::save;

// A block at ins holding n lines of length s; stored scaled with a dimension member when
// scaledWithDim (such a block cannot become a symbol again).
CZlBlock* addB2rBlock(CZlEntGrp* grp, tagDVT2D ins, double s, int n, bool scaledWithDim, const char* name) {
    auto* blk = new CZlBlock(grp);
    blk->m_vtIns = ins;
    blk->m_strName = QString::fromLatin1(name);
    CZlEntGrp* in = blk->thisGrp();
    for (int i = 0; i < n; ++i)
        in->ckInc(new CZlLine(_CZlEntAttr(), {ins.x + s * i, ins.y}, {ins.x + s * i, ins.y + s}), 1, 0,
                  nullptr);
    if (scaledWithDim) {
        blk->coSetBlkDimFix(1);
        in->ckInc(new CZlDiml(), 1, 0, nullptr);
    }
    in->ckReBuildGrpCnAr(0);
    blk->ckCalReg2D(nullptr, grp);
    grp->ckInc(blk, 0, 0, nullptr);
    return blk;
}

std::vector<int> typesOf(CZlEntGrp* grp) {
    std::vector<int> t;
    for (CZlEnt* e : grp->theEntAr())
        t.push_back(e->ckType());
    return t;
}

// Keeps a process-wide switch for a scope.
struct B2rSwitch {
    B2rSwitch(int& sw, int v) : sw(sw), saved(sw) { sw = v; }
    ~B2rSwitch() { sw = saved; }
    int& sw;
    int saved;
};

// The old font table file at path (the default stroke font, then Alpha and Beta), in use.
void useOldFontFile(const QString& path) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[FontTable]\r\nstd=0 0\r\nAlpha=1 1\r\nBeta=1 1\r\n");
    f.close();
    CZlBase::_theV40FontFile() = path;
}

class Blk2RefTest : public testing::Test {
protected:
    QString at(const QString& rel) const { return m_tmp.path() + u'/' + rel; }
    QStringList tree() const {
        QStringList out;
        QDirIterator it(m_tmp.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            out << QDir(m_tmp.path()).relativeFilePath(it.next());
        out.sort();
        return out;
    }
    // The whole save as the document makes it: folder prepared, written, folder finished.
    // Empty when the folder cannot be prepared or the write raises.
    QByteArray saveFor(CZlBase& db, int rev, const QString& out) {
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
    void TearDown() override {
        setCurrentDateClockForTests({});
        CZlBase::_theV40FontFile().clear();
    }

    QTemporaryDir m_tmp;
};

} // namespace

// Two blocks that cannot become symbols again, saved for 10, become Blk0.piw and Blk1.piw in
// plan.blocks with two picture references to them; saved for 11 nothing but the drawing is
// written and the blocks come back as blocks.
TEST_F(Blk2RefTest, BlocksThatStayBlocksBecomePictureFiles) {
    setCurrentDateClockForTests([] { return QDate(2026, 12, 16); });
    CZlBase db(1);
    addB2rBlock(db.thisEntGrpRoot(), {10, 20}, 2.0, 3, true, "A");
    addB2rBlock(db.thisEntGrpRoot(), {-5, 7}, 1.0, 2, true, "B");
    const std::vector<int> before = typesOf(db.thisEntGrpRoot());

    const QByteArray v10 = saveFor(db, 10, at(QStringLiteral("plan.tvg")));
    ASSERT_FALSE(v10.isEmpty());
    EXPECT_EQ(tree(), (QStringList{"plan.blocks", "plan.blocks/Blk0.piw", "plan.blocks/Blk1.piw"}));
    EXPECT_EQ(typesOf(db.thisEntGrpRoot()), before) << "the drawing is left as it was";
    CZlBase back(1);
    ASSERT_EQ(open(back, v10), 1);
    ASSERT_EQ(typesOf(back.thisEntGrpRoot()), (std::vector<int>{29, 29}));
    for (int i = 0; i < 2; ++i) {
        auto* ref = static_cast<CZlRefEnt*>(back.thisEntGrpRoot()->ckGetEntAt(i));
        EXPECT_EQ(ref->coGetStoredPath(), at(QStringLiteral("plan.blocks/Blk%1.piw").arg(i)));
    }
    // The picture file: the block's members at the target revision, dated by the clock, its
    // extent holding the insertion point.
    CZlBase pic(1);
    ASSERT_EQ(open(pic, fileBytes(QStringLiteral("plan.blocks/Blk0.piw"))), 1);
    EXPECT_EQ(pic.m_iRevFile, 10);
    const std::vector<int> picTypes = typesOf(pic.thisEntGrpRoot());
    ASSERT_GE(picTypes.size(), 3u);
    EXPECT_EQ(std::vector<int>(picTypes.begin(), picTypes.begin() + 3), (std::vector<int>{1, 1, 1}));
    EXPECT_EQ(pic.theZlFileAtt().m_iUpdated, 1261216);
    EXPECT_DOUBLE_EQ(pic.theZlRef().m_vtBase.x, 10.0);
    EXPECT_DOUBLE_EQ(pic.theZlRef().m_vtBase.y, 20.0);

    ASSERT_TRUE(QDir(at(QStringLiteral("plan.blocks"))).removeRecursively());
    const QByteArray v11 = saveFor(db, 11, at(QStringLiteral("plan.tvg")));
    ASSERT_FALSE(v11.isEmpty());
    EXPECT_TRUE(tree().isEmpty());
    CZlBase back11(1);
    ASSERT_EQ(open(back11, v11), 1);
    EXPECT_EQ(typesOf(back11.thisEntGrpRoot()), (std::vector<int>{99, 99}));
}

// A block made from a symbol goes out as the symbol and its marked members and reads back as
// a block, whether the file is opened or placed; a folder made for it and left empty is
// removed, one that was there stays.
TEST_F(Blk2RefTest, BlockFromSymbolRoundTripsAndEmptyNewFolderGoes) {
    for (const bool existing : {false, true}) {
        SCOPED_TRACE(existing);
        if (existing) ASSERT_TRUE(QDir().mkpath(at(QStringLiteral("plan.blocks"))));
        CZlBase db(1);
        CZlBlock* blk = addB2rBlock(db.thisEntGrpRoot(), {1, 1}, 1.0, 2, false, "S");
        blk->coSetBlkFrom(1);
        blk->coSetBlkSymb(1);
        blk->_ckSelOn();
        db.thisEntGrpRoot()->ckReBuildGrpCnAr(1);
        const QByteArray bytes = saveFor(db, 10, at(QStringLiteral("plan.tvg")));
        ASSERT_FALSE(bytes.isEmpty());
        // The drawing keeps its block, its selection and its entities' marks.
        ASSERT_EQ(db.thisEntGrpRoot()->ckGetEntCn(), 1);
        EXPECT_EQ(db.thisEntGrpRoot()->ckGetEntAt(0), blk);
        EXPECT_EQ(db.thisEntGrpRoot()->ckGetSelCn(), 1);
        EXPECT_EQ(db.thisEntGrp(), db.thisEntGrpRoot());
        EXPECT_EQ(blk->thisGrp()->ckGetEntAt(0)->m_bySymb, 0);
        EXPECT_EQ(tree(), existing ? QStringList{"plan.blocks"} : QStringList{});
        {
            B2rSwitch keep(_CKMVar::sm_bNotConvSymb2Block, 1);
            CZlBase raw(1);
            ASSERT_EQ(open(raw, bytes), 1);
            ASSERT_EQ(typesOf(raw.thisEntGrpRoot()), (std::vector<int>{27, 1, 1}));
            EXPECT_EQ(raw.thisEntGrpRoot()->ckGetEntAt(0)->m_bySymb, 1);
            EXPECT_EQ(raw.thisEntGrpRoot()->ckGetEntAt(1)->m_bySymb, 1);
            EXPECT_EQ(static_cast<CZlSymb*>(raw.thisEntGrpRoot()->ckGetEntAt(0))->m_strName,
                      QStringLiteral("S"));
        }
        CZlBase back(1);
        ASSERT_EQ(open(back, bytes), 1);
        ASSERT_EQ(typesOf(back.thisEntGrpRoot()), (std::vector<int>{99}));
        auto* got = CZlBlock::s_ckAsBlock(back.thisEntGrpRoot()->ckGetEntAt(0));
        EXPECT_TRUE(_ohIsFromSymb(got));
        EXPECT_EQ(got->coGetEntCn(), 2);
        EXPECT_EQ(got->thisGrp()->ckGetEntAt(0)->m_bySymb, 0);
        // Placed into another drawing, as a picture or as a symbol, it comes in as a block too.
        QFile file(at(QStringLiteral("plan.tvg")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
        file.close();
        for (const int asSymbol : {0, 1}) {
            SCOPED_TRACE(asSymbol);
            CZlBase placed(1);
            ASSERT_GT(placed.ckAppend(file.fileName(), {0, 0}, 1, 0, 1, 0, 0, 0, 0, asSymbol, 0, 0, 0, nullptr, 1, 1),
                      0);
            ASSERT_EQ(typesOf(placed.thisEntGrpRoot()), (std::vector<int>{99}));
            auto* in = CZlBlock::s_ckAsBlock(placed.thisEntGrpRoot()->ckGetEntAt(0));
            EXPECT_TRUE(_ohIsFromSymb(in));
            EXPECT_EQ(in->coGetEntCn(), 2);
        }
        QFile::remove(file.fileName());
        QDir(at(QStringLiteral("plan.blocks"))).removeRecursively();
    }
}

// Symbols read from a file of the packed, the framed and the oldest layout: one without
// members is dropped; a popped-in member of a mode-1 symbol stays outside, in front of the
// block; of a mode-5 symbol it goes in.
TEST_F(Blk2RefTest, SymbolsReadBackAsBlocks) {
    for (const int rev : {20, 12, 3}) {
        SCOPED_TRACE(rev);
        struct Case {
            BYTE mode;
            std::vector<int> types;
            int inside;
        };
        for (const Case& c : {Case{1, {1, 99, 1}, 1}, Case{5, {99, 1}, 2}}) {
            SCOPED_TRACE(int(c.mode));
            CZlBase db(1);
            CZlEntGrp* g = db.thisEntGrpRoot();
            auto* lone = new CZlSymb();
            lone->m_bySymb = 1;
            g->ckInc(lone, 1, 0, nullptr);
            auto* s = new CZlSymb();
            s->m_bySymb = c.mode;
            s->m_strName = QStringLiteral("p");
            g->ckInc(s, 1, 0, nullptr);
            for (int i = 0; i < 2; ++i) {
                auto* m = new CZlLine(_CZlEntAttr(), {0, double(i)}, {1, double(i)});
                m->m_bySymb = 1;
                if (i == 0) m->m_wFlag |= _CZlEntAttr::POPIN;
                g->ckInc(m, 1, 0, nullptr);
            }
            g->ckInc(new CZlLine(_CZlEntAttr(), {5, 5}, {6, 6}), 1, 0, nullptr);
            db.m_iRevTarget = rev;
            CZlBase back(1);
            ASSERT_EQ(open(back, save(db)), 1);
            ASSERT_EQ(typesOf(back.thisEntGrpRoot()), c.types);
            for (CZlEnt* e : back.thisEntGrpRoot()->theEntAr()) {
                EXPECT_EQ(e->m_wFlag & _CZlEntAttr::POPIN, 0);
                EXPECT_EQ(e->m_bySymb, 0);
                if (CZlBlock* b = CZlBlock::s_ckAsBlock(e)) {
                    EXPECT_EQ(b->coGetEntCn(), c.inside);
                    EXPECT_EQ(b->coIsBlockDown(), c.mode == 5 ? 1 : 0);
                }
            }
            EXPECT_EQ(back.thisEntGrpRoot()->ckGetBlockCn(), 1);
        }
    }
}

// The folder of a save is the output file's, whatever folders the drawing's head names, and
// it is forgotten after the save: a later save that prepared none writes no block file.
TEST_F(Blk2RefTest, FolderBelongsToOneSaveBesideTheOutput) {
    CZlBase first(1);
    addB2rBlock(first.thisEntGrpRoot(), {0, 0}, 1.0, 1, true, "A");
    _CZlPathRef& saved = first.ckGetCZlPicInfo()->theZlPathRef();
    saved.m_str[0] = at(QStringLiteral("elsewhere"));
    saved.m_str[1] = at(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkpath(at(QStringLiteral("out"))));
    ASSERT_FALSE(saveFor(first, 10, at(QStringLiteral("out/one.tvg"))).isEmpty());
    EXPECT_EQ(tree(), (QStringList{"out", "out/one.blocks", "out/one.blocks/Blk0.piw"}));
    QString path;
    EXPECT_EQ(first.ckGetBlock2RefFilePath(path, 0, 0), 0);
    EXPECT_TRUE(path.isEmpty());

    // A write for 10 that prepared no folder fails rather than write into the last one.
    CZlBase second(1);
    addB2rBlock(second.thisEntGrpRoot(), {0, 0}, 1.0, 1, true, "B");
    second.m_iRevTarget = 10;
    EXPECT_THROW(save(second), plat::CFileException);
    EXPECT_EQ(tree(), (QStringList{"out", "out/one.blocks", "out/one.blocks/Blk0.piw"}));
}

// A blocks folder that cannot be made (its name is taken by a file) fails the save before
// anything is written; a block file that cannot be written fails the write, so that no
// reference to a missing file is left.
TEST_F(Blk2RefTest, UnwritableFolderFailsTheSave) {
    ASSERT_TRUE(QDir().mkpath(at(QStringLiteral("ro"))));
    {
        QFile taken(at(QStringLiteral("ro/plan.blocks")));
        ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    }
    CZlBase db(1);
    addB2rBlock(db.thisEntGrpRoot(), {0, 0}, 1.0, 1, true, "A");
    EXPECT_TRUE(saveFor(db, 10, at(QStringLiteral("ro/plan.tvg"))).isEmpty());
    // Blocks that become symbols need no folder: that save goes through.
    CZlBase flat(1);
    addB2rBlock(flat.thisEntGrpRoot(), {0, 0}, 1.0, 1, false, "F");
    EXPECT_FALSE(saveFor(flat, 10, at(QStringLiteral("ro/plan.tvg"))).isEmpty());

    ASSERT_TRUE(QDir().mkpath(at(QStringLiteral("w/plan.blocks/Blk0.piw"))));
    EXPECT_TRUE(saveFor(db, 10, at(QStringLiteral("w/plan.tvg"))).isEmpty());
    EXPECT_EQ(tree(), (QStringList{"ro", "ro/plan.blocks", "w", "w/plan.blocks", "w/plan.blocks/Blk0.piw"}));
}

// Stored-scaled blocks at scales from 1e-3 to 1e7: the reference keeps the block scale and the
// frame of the members' box; the picture file holds the members unscaled about the insertion
// point. A block that is not stored scaled goes with scale 1 and its members as they are.
TEST_F(Blk2RefTest, ScaledContentsGoUnscaledAtEveryScale) {
    for (const double s : {1e-3, 0.5, 1.0, 3.0, 1e4, 1e7}) {
        SCOPED_TRACE(s);
        CZlBase db(1);
        const tagDVT2D ins{7.0 * s, 3.0 * s};
        CZlBlock* blk = addB2rBlock(db.thisEntGrpRoot(), ins, s, 2, true, "Z");
        blk->m_dScale = s;
        const QByteArray bytes = saveFor(db, 10, at(QStringLiteral("p.tvg")));
        ASSERT_FALSE(bytes.isEmpty());
        CZlBase back(1);
        ASSERT_EQ(open(back, bytes), 1);
        auto* ref = static_cast<CZlRefEnt*>(back.thisEntGrpRoot()->ckGetEntAt(0));
        ASSERT_EQ(ref->ckType(), 29);
        EXPECT_DOUBLE_EQ(ref->m_dScale, s);
        EXPECT_NEAR(ref->m_vtFrame[2].x, ins.x + s, 1e-9 * s);
        EXPECT_NEAR(ref->m_vtFrame[2].y, ins.y + s, 1e-9 * s);
        CZlBase pic(1);
        ASSERT_EQ(open(pic, fileBytes(QStringLiteral("p.blocks/Blk0.piw"))), 1);
        auto* line = static_cast<CZlLine*>(pic.thisEntGrpRoot()->ckGetEntAt(1));
        const tagDVT2D* pts = line->vt;
        // The second line stood one s to the right of ins and was s long: now 1 and 1.
        EXPECT_NEAR(pts[0].x, ins.x + 1.0, 1e-9 * std::max(1.0, s));
        EXPECT_NEAR(std::fabs(pts[1].y - pts[0].y), 1.0, 1e-9 * std::max(1.0, s));
        QDir(at(QStringLiteral("p.blocks"))).removeRecursively();
    }
}

// The partial copy takes the parts of its mask: the block-file mask copies layers,
// environment, defaults and fonts, not the properties, base point or entities.
TEST_F(Blk2RefTest, PartialCopyTakesTheMaskedParts) {
    CZlBase src(1);
    src.ckGetCZlPicInfo()->ckSetCurLayer(7);
    src.theZlRef().m_vtBase = {3, 4};
    src.m_iParamCn = 5;
    src.thisEntGrpRoot()->ckInc(new CZlLine(_CZlEntAttr(), {0, 0}, {1, 1}), 1, 0, nullptr);
    std::unique_ptr<CZlBase> part(src.coDupEx(zlb2r::kBlockFileMask));
    ASSERT_TRUE(part);
    EXPECT_EQ(part->ckGetCurLayer(), 7);
    EXPECT_EQ(part->theZlRef().m_vtBase.x, 0.0);
    EXPECT_EQ(part->m_iParamCn, 0);
    EXPECT_EQ(part->thisEntGrpRoot()->ckGetEntCn(), 0);
    std::unique_ptr<CZlBase> whole(src.coDupEx(0x1FFFE));
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->theZlRef().m_vtBase.y, 4.0);
    EXPECT_EQ(whole->m_iParamCn, 5);
    EXPECT_EQ(whole->thisEntGrpRoot()->ckGetEntCn(), 1);
}

// A block written as a symbol, in the framed and the oldest layout: the symbol record ("_b_"
// for a block without name) and the members marked; in the symbol-member form no symbol
// record and the members unmarked with their flags cut to the construction-line bit. The
// block is left as it was.
TEST_F(Blk2RefTest, BlockWrittenAsSymbolAndMembers) {
    for (const int form : {0, 2}) {
        SCOPED_TRACE(form);
        CZlBase db(1);
        CZlBlock* blk = addB2rBlock(db.thisEntGrpRoot(), {2, 3}, 1.5, 2, false, "");
        blk->m_wFlag |= _CZlEntAttr::CLINE;
        blk->thisGrp()->ckGetEntAt(0)->m_wFlag |= _CZlEntAttr::OWNCOLOR;
        plat::CMemFile f;
        blk->ckWriteAsSymb(&f, 10, form);
        EXPECT_EQ(blk->thisGrp()->ckGetEntAt(0)->m_wFlag, _CZlEntAttr::OWNCOLOR);
        EXPECT_EQ(blk->thisGrp()->ckGetEntAt(0)->m_bySymb, 0);
        f.SeekToBegin();
        CZlBase back(1);
        back.m_iRevFile = 10;
        int left = -1;
        ASSERT_EQ(back.thisEntGrpRoot()->ckReadZilRecords(&f, 10, CZlEntGrp::ZIL_FILE, left), 1);
        const std::vector<int> want = form ? std::vector<int>{1, 1} : std::vector<int>{27, 1, 1};
        ASSERT_EQ(typesOf(back.thisEntGrpRoot()), want);
        if (!form)
            EXPECT_EQ(static_cast<CZlSymb*>(back.thisEntGrpRoot()->ckGetEntAt(0))->m_strName,
                      QStringLiteral("_b_"));
        CZlEnt* m = back.thisEntGrpRoot()->ckGetEntAtLast();
        EXPECT_EQ(m->m_bySymb, form ? 0 : 1);
        EXPECT_EQ(m->m_wFlag & _CZlEntAttr::CLINE, _CZlEntAttr::CLINE);
    }
    // The oldest layout frames the records as its section reader reads them (u8 type, u16
    // length); no revision 20 or 0.
    for (const int rev : {1, 2, 3}) {
        SCOPED_TRACE(rev);
        CZlBase old(1);
        CZlBlock* blk = addB2rBlock(old.thisEntGrpRoot(), {0, 0}, 1.0, 2, false, "X");
        plat::CMemFile f;
        blk->ckWriteAsSymb(&f, rev, 0);
        f.SeekToBegin();
        B2rSwitch keep(_CKMVar::sm_bNotConvSymb2Block, 1);
        CZlBase back(1);
        ASSERT_EQ(back.thisEntGrpRoot()->ckRead(&f), 1);
        ASSERT_EQ(typesOf(back.thisEntGrpRoot()), (std::vector<int>{27, 1, 1}));
        EXPECT_EQ(static_cast<CZlSymb*>(back.thisEntGrpRoot()->ckGetEntAt(0))->m_strName, QStringLiteral("X"));
        EXPECT_EQ(back.thisEntGrpRoot()->ckGetEntAt(2)->m_bySymb, 1);
        EXPECT_EQ(f.GetPosition(), f.GetLength());
    }
    CZlBase old(1);
    CZlBlock* blk = addB2rBlock(old.thisEntGrpRoot(), {0, 0}, 1.0, 1, false, "X");
    plat::CMemFile f;
    EXPECT_THROW(blk->ckWriteAsSymb(&f, 20, 0), plat::CFileException);
    EXPECT_THROW(blk->ckWriteAsSymb(&f, 0, 0), plat::CFileException);
}

// Separating blocks made from symbols: at the root only those (their nested blocks with them),
// in any other group every block; a plain block at the root stays.
TEST_F(Blk2RefTest, SeparatingBlocksMadeFromSymbols) {
    CZlBase db(1);
    CZlEntGrp* root = db.thisEntGrpRoot();
    addB2rBlock(root, {0, 0}, 1.0, 1, false, "plain");
    CZlBlock* fromSymb = addB2rBlock(root, {5, 5}, 1.0, 2, false, "s");
    fromSymb->coSetBlkFrom(1);
    addB2rBlock(fromSymb->thisGrp(), {9, 9}, 1.0, 3, false, "inner");
    fromSymb->thisGrp()->ckReBuildGrpCnAr(0);
    ASSERT_EQ(root->coSepBlockSymb(), 1);
    EXPECT_EQ(typesOf(root), (std::vector<int>{99, 1, 1, 1, 1, 1}));
    EXPECT_EQ(root->ckGetBlockCn(), 1);
    EXPECT_EQ(db.m_dwSepFlags & 1, 1);
    EXPECT_EQ(root->coSepBlockSymb(), 0);
}

// Saving the selection for revision 10: only the selected block goes out, flattened into its
// symbol and members (which carry the block's selection for the write).
TEST_F(Blk2RefTest, SelectionSaveFlattensTheSelectedBlockOnly) {
    CZlBase db(1);
    addB2rBlock(db.thisEntGrpRoot(), {0, 0}, 1.0, 3, false, "left");
    CZlBlock* picked = addB2rBlock(db.thisEntGrpRoot(), {9, 9}, 1.0, 2, false, "picked");
    picked->_ckSelOn();
    db.thisEntGrpRoot()->ckReBuildGrpCnAr(1);
    db.m_bSelOnly = 1;
    const QByteArray bytes = saveFor(db, 10, at(QStringLiteral("sel.tvg")));
    db.m_bSelOnly = 0;
    ASSERT_FALSE(bytes.isEmpty());
    B2rSwitch keep(_CKMVar::sm_bNotConvSymb2Block, 1);
    CZlBase back(1);
    ASSERT_EQ(open(back, bytes), 1);
    ASSERT_EQ(typesOf(back.thisEntGrpRoot()), (std::vector<int>{27, 1, 1}));
    EXPECT_EQ(static_cast<CZlSymb*>(back.thisEntGrpRoot()->ckGetEntAt(0))->m_strName, QStringLiteral("picked"));
    EXPECT_TRUE(tree().isEmpty());
}

// For every revision of the oldest layout: a block that cannot become a symbol again goes to
// plan.blocks/Blk0.piw (a file of that revision) with a picture reference to it; one that can
// goes out as a symbol with its members and reads back as a block; the drawing is left as it
// was. Before, blocks made these saves fail.
TEST_F(Blk2RefTest, BlocksBecomePictureFilesOrSymbolsAtEveryOldestRevision) {
    setCurrentDateClockForTests([] { return QDate(2026, 12, 16); });
    for (const int rev : {1, 2, 3}) {
        for (const double s : {1e-3, 1.0, 1e6}) {
            SCOPED_TRACE(testing::Message() << "revision " << rev << " scale " << s);
            CZlBase db(1);
            addB2rBlock(db.thisEntGrpRoot(), {10 * s, 20 * s}, s, 3, true, "A");
            addB2rBlock(db.thisEntGrpRoot(), {-5 * s, 7 * s}, s, 2, false, "S");
            db.thisEntGrpRoot()->ckInc(new CZlLine(_CZlEntAttr(), {0, 0}, {s, s}), 1, 0, nullptr);
            const std::vector<int> before = typesOf(db.thisEntGrpRoot());

            const QByteArray bytes = saveFor(db, rev, at(QStringLiteral("plan.tvg")));
            ASSERT_FALSE(bytes.isEmpty());
            EXPECT_EQ(tree(), (QStringList{"plan.blocks", "plan.blocks/Blk0.piw"}));
            EXPECT_EQ(typesOf(db.thisEntGrpRoot()), before);
            EXPECT_EQ(db.thisEntGrpRoot()->ckGetBlockCn(), 2);

            CZlBase back(1);
            ASSERT_EQ(open(back, bytes), 1);
            EXPECT_EQ(back.m_iRevFile, rev);
            ASSERT_EQ(typesOf(back.thisEntGrpRoot()), (std::vector<int>{29, 99, 1}));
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
            const std::vector<int> picTypes = typesOf(pic.thisEntGrpRoot());
            ASSERT_GE(picTypes.size(), 3u);
            EXPECT_EQ(std::vector<int>(picTypes.begin(), picTypes.begin() + 3), (std::vector<int>{1, 1, 1}));
            EXPECT_NEAR(pic.theZlRef().m_vtBase.x, 10 * s, 1e-9 * s);
            ASSERT_TRUE(QDir(at(QStringLiteral("plan.blocks"))).removeRecursively());
        }
    }
    // Without a folder prepared for the save a block cannot go out: the write fails.
    CZlBase bare(1);
    addB2rBlock(bare.thisEntGrpRoot(), {0, 0}, 1.0, 1, true, "A");
    bare.m_iRevTarget = 3;
    EXPECT_THROW(save(bare), plat::CFileException);
    EXPECT_TRUE(tree().isEmpty());
}

// The archive write of the oldest layout numbers fonts by the old font table (Beta is its
// entry 2 whatever the drawing's number), the reader falls back to the default font for a
// number its table lacks (Gamma), and the drawing keeps its own numbers. Without the old font
// file both sides use the default table: a font of it keeps its name, others fall back.
TEST_F(Blk2RefTest, FontsAreNumberedByTheOldFontTable) {
    const QString gothic = QString::fromUtf8("ＭＳ ゴシック");
    for (const bool fontFile : {true, false}) {
        if (fontFile) useOldFontFile(at(QStringLiteral("font.ini")));
        else CZlBase::_theV40FontFile().clear();
        for (const int rev : {1, 2, 3}) {
            SCOPED_TRACE(testing::Message() << "font file " << fontFile << " revision " << rev);
            CZlBase db(1);
            CZlFont& fonts = db.theZlFont();
            const int gamma = fonts.ckAddFont(QStringLiteral("Gamma"), CZlFont::KIND_TRUETYPE);
            const int beta = fonts.ckAddFont(QStringLiteral("Beta"), CZlFont::KIND_TRUETYPE);
            // The default table's Gothic at a number of its own.
            const int goth = fonts.ckAddFont(gothic, CZlFont::KIND_TRUETYPE);
            ASSERT_NE(beta, 2);
            CZlEntGrp* root = db.thisEntGrpRoot();
            for (const int font : {beta, gamma, 0, goth}) {
                _CZlFont f = texttest::strokeFont(3.0, 3.0);
                f.m_iFont = font;
                root->ckInc(new CZlAText(_CZlEntAttr(), {1, 1}, f, QStringLiteral("T")), 1, 0, nullptr);
            }
            db.m_iRevTarget = rev;
            const QByteArray bytes = save(db);
            EXPECT_EQ(root->ckGetEntAt(0)->ckVGet_CZlFont(0)->m_iFont, beta);
            EXPECT_EQ(root->ckGetEntAt(1)->ckVGet_CZlFont(0)->m_iFont, gamma);
            EXPECT_EQ(root->ckGetEntAt(3)->ckVGet_CZlFont(0)->m_iFont, goth);

            CZlBase back(1);
            ASSERT_EQ(open(back, bytes), 1);
            CZlEntGrp* got = back.thisEntGrpRoot();
            ASSERT_EQ(got->ckGetEntCn(), 4);
            int read[4];
            for (int i = 0; i < 4; ++i) read[i] = got->ckGetEntAt(i)->ckVGet_CZlFont(0)->m_iFont;
            EXPECT_EQ(read[0], fontFile ? 2 : 0);
            if (fontFile) EXPECT_EQ(back.theZlFont().ckGetFontName(read[0]), QStringLiteral("Beta"));
            EXPECT_EQ(read[1], 0);
            EXPECT_EQ(read[2], 0);
            if (!fontFile) EXPECT_EQ(back.theZlFont().ckGetFontName(read[3]), gothic);
            else EXPECT_EQ(read[3], 0);
        }
    }
}

// The framed revisions' archive write gives a font number beyond the drawing's table the
// default font (the reader would take the number as it stands) and keeps the drawing's.
TEST_F(Blk2RefTest, FramedWriteGivesUnknownFontNumbersTheDefault) {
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

// A symbol file of the oldest layout or of the framed revisions placed as a symbol comes in as
// one block of its members at every scale (the oldest layout's fonts mapped into the drawing's
// table by the old font table); what the drawing held before (a symbol kept as a symbol) is
// left alone.
TEST_F(Blk2RefTest, PlacedSymbolFileBecomesABlockInEveryLayout) {
    useOldFontFile(at(QStringLiteral("font.ini")));
    for (const int rev : {3, 4, 12, 19}) {
        SCOPED_TRACE(rev);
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
        lib.m_iRevTarget = rev;
        const QString path = at(QStringLiteral("bolt%1.syd").arg(rev));
        ASSERT_EQ(lib.ckSaveSymbFile(path, &symb), 1);

        for (const double s : {1e-3, 1.0, 1e7}) {
            SCOPED_TRACE(s);
            CZlBase db(1);
            CZlEntGrp& root = *db.thisEntGrpRoot();
            {
                B2rSwitch keep(_CKMVar::sm_bNotConvSymb2Block, 1);
                auto* old = new CZlSymb();
                old->m_bySymb = 1;
                root.ckInc(old, 1, 0, nullptr);
                auto* member = new CZlLine(_CZlEntAttr(), {9, 9}, {9, 10});
                member->m_bySymb = 1;
                root.ckInc(member, 1, 0, nullptr);
            }
            ASSERT_EQ(db.ckAppend(path, {100 * s, 0}, s, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, nullptr, 1, 1), 1);
            ASSERT_EQ(typesOf(&root), (std::vector<int>{27, 1, 99}));
            EXPECT_EQ(root.ckGetEntAt(1)->m_bySymb, 1);
            auto* blk = CZlBlock::s_ckAsBlock(root.ckGetEntAt(2));
            EXPECT_EQ(blk->m_strName, QStringLiteral("BOLT"));
            EXPECT_EQ(blk->m_bySymb, 0);
            ASSERT_EQ(blk->coGetEntCn(), 3);
            const _CZlFont* placedFont = blk->thisGrp()->ckGetEntAt(2)->ckVGet_CZlFont(0);
            ASSERT_NE(placedFont, nullptr);
            if (rev < 4) EXPECT_EQ(db.theZlFont().ckGetFontName(placedFont->m_iFont), QStringLiteral("Beta"));
            auto* second = static_cast<CZlLine*>(blk->thisGrp()->ckGetEntAt(1));
            EXPECT_NEAR(second->vt[1].x, 100 * s + 4 * s, 1e-9 * s);
            EXPECT_NEAR(second->vt[1].y, s, 1e-9 * s);
            EXPECT_EQ(second->m_bySymb, 0);
        }
        // Placed as a picture the file's symbol has no marked members (a symbol file writes them
        // unmarked): it is dropped, its lines stay.
        CZlBase pic(1);
        ASSERT_EQ(pic.ckAppend(path, {0, 0}, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, nullptr, 1, 1), 3);
        EXPECT_EQ(typesOf(pic.thisEntGrpRoot()), (std::vector<int>{1, 1, 10}));
    }
}
