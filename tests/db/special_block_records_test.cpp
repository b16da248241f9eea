// Block records with their member lists: round trips with nested blocks at every scale, the
// Z-scale rules of records from earlier writers, the written count and flag words, and
// hostile lists (huge counts, deep nesting, members longer than their list).

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/line.h"
#include "db/core/prop.h"
#include "db/special/block.h"
#include "db/special/block_records.h"
#include "db/special/sheet.h"
#include "platform/file.h"
#include "tests/db/file_records_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

namespace {

using BlkRecPtr = std::unique_ptr<CZlEnt, CKObjZilDel>;

CZlLine* blkRecLine(double x0, double y0, double x1, double y1) {
    _CZlEntAttr a;
    a.m_wLayer = 3;
    a.m_byPen1 = a.m_byPen2 = 1;
    a.m_byLType = 2;
    return new CZlLine(a, tagDVT2D{x0, y0}, tagDVT2D{x1, y1});
}

CZlBlock* blkRecBlock(CZlEntGrp* grp, tagDVT2D at, const QString& name) {
    auto* b = new CZlBlock(grp);
    b->m_wLayer = 2;
    b->m_byLType = 1;
    b->m_vtIns = at;
    b->m_strName = name;
    return b;
}

// A block at scale s holding lines and, down to depth, a nested block of its own.
CZlBlock* blkRecTree(std::mt19937& g, CZlEntGrp* grp, double s, int depth) {
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    CZlBlock* b =
        blkRecBlock(grp, {u(g) * s, u(g) * s}, depth % 2 ? QStringLiteral("部品%1").arg(depth) : QString());
    b->m_dScale = 1.0 + std::abs(u(g));
    b->m_dZScale = 0.5 + std::abs(u(g));
    b->m_dAngle = std::abs(u(g));
    if (g() % 2) b->m_dwMode |= _CTvBlock::BLK_DIMFIX;
    const int n = 1 + int(g() % 4);
    for (int i = 0; i < n; ++i)
        b->thisGrp()->ckInc(blkRecLine(u(g) * s, u(g) * s, u(g) * s, u(g) * s), 1, 0, nullptr);
    if (depth > 0) b->thisGrp()->ckInc(blkRecTree(g, b->thisGrp(), s, depth - 1), 1, 0, nullptr);
    return b;
}

QByteArray blkRecBytes(CZlEnt& e, int revision) {
    return tvtest::recordOf(e, revision);
}

// Reads a block record; the block (null when the read failed) and where the reader stopped.
BlkRecPtr blkRecRead(const QByteArray& bytes, int revision, uint64_t* stop = nullptr, int* result = nullptr) {
    tvtest::MemIn in(bytes);
    BlkRecPtr b(new CZlBlock(nullptr));
    const int r = b->ckReadZil(&in.f, revision);
    if (stop) *stop = in.f.GetPosition();
    if (result) *result = r;
    if (!r) return nullptr;
    return b;
}

CZlBlock* asBlk(CZlEnt* e) {
    return CZlBlock::s_ckAsBlock(e);
}

// The members' records at every depth, in order, each with its type code.
void blkRecMembers(CZlEntGrp* grp, std::vector<QByteArray>& out) {
    for (CZlEnt* e : grp->theEntAr()) {
        if (CZlBlock* b = asBlk(e)) {
            out.push_back(QByteArray("block ") + QByteArray::number(b->m_vtIns.x, 'g', 17) + ' ' +
                          QByteArray::number(b->m_dZScale, 'g', 17) + ' ' + b->m_strName.toUtf8());
            blkRecMembers(b->thisGrp(), out);
        } else {
            out.push_back(QByteArray(1, char(e->ckType())) + blkRecBytes(*e, 20));
        }
    }
}

// The bytes of an empty block's record up to its member list, for hand-made lists.
QByteArray blkRecHead(int revision) {
    CZlBlock b(nullptr);
    const QByteArray all = blkRecBytes(b, revision);
    return all.left(all.size() - 12);
}

TEST(BlockRecords, NestedBlocksRoundTripAtEveryScaleAndRevision) {
    std::mt19937 g(99);
    for (double s : {1e-3, 1.0, 1e3, 1e7}) {
        for (int rev : {20, 19, 14, 12, 11}) {
            SCOPED_TRACE(testing::Message() << "scale " << s << " revision " << rev);
            BlkRecPtr src(blkRecTree(g, nullptr, s, 3));
            auto* b = asBlk(src.get());
            const double zscale = b->m_dZScale;
            const DWORD mode = b->m_dwMode;
            const QByteArray bytes = blkRecBytes(*b, rev);
            // The record says it holds the Z scale; the block written stays as it was.
            EXPECT_EQ(b->m_dwMode, mode);
            uint64_t stop = 0;
            BlkRecPtr back = blkRecRead(bytes, rev, &stop);
            ASSERT_TRUE(back);
            EXPECT_EQ(stop, uint64_t(bytes.size()));
            CZlBlock* r = asBlk(back.get());
            EXPECT_EQ(r->m_dAngle, 0.0);
            EXPECT_EQ(r->m_dZScale, zscale);
            EXPECT_EQ(r->m_dScale, b->m_dScale);
            EXPECT_EQ(r->m_dwMode, b->m_dwMode);
            EXPECT_EQ(r->m_strName, b->m_strName);
            EXPECT_EQ(r->m_byLType, 1);
            EXPECT_EQ(r->coGetEntCn(), b->coGetEntCn());
            std::vector<QByteArray> want, got;
            blkRecMembers(b->thisGrp(), want);
            blkRecMembers(r->thisGrp(), got);
            EXPECT_EQ(got, want);
            // A fixed point from the first write on.
            EXPECT_EQ(blkRecBytes(*r, rev), bytes);
        }
    }
}

TEST(BlockRecords, AngleGivesWayToTheZScale) {
    BlkRecPtr src(blkRecBlock(nullptr, {1, 2}, QStringLiteral("A")));
    auto* b = asBlk(src.get());
    b->m_dAngle = 0.5;
    b->m_dZScale = 2.0;
    BlkRecPtr back = blkRecRead(blkRecBytes(*b, 20), 20);
    ASSERT_TRUE(back);
    EXPECT_EQ(asBlk(back.get())->m_dAngle, 0.0);
    EXPECT_EQ(asBlk(back.get())->m_dZScale, 2.0);
}

TEST(BlockRecords, RecordsWithoutTheZScaleBit) {
    // Earlier writers: the angle in the field of the Z scale and no bit 10.
    struct Case {
        double scale;
        DWORD mode;
        double wantZ;
        bool wantFix;
    };
    const Case cases[] = {
        {3.0, 0, 1.0, true},  {3.0, _CTvBlock::BLK_DIMFIX, 3.0, true},
        {1.0, 0, 1.0, false}, {1.0, _CTvBlock::BLK_DIMFIX, 1.0, true},
        {0.25, 0, 1.0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.scale << " mode " << c.mode);
        BlkRecPtr src(blkRecBlock(nullptr, {0, 0}, QString()));
        auto* b = asBlk(src.get());
        b->m_dScale = c.scale;
        b->m_dZScale = 0.75; // stands for the angle of an earlier writer
        QByteArray bytes = blkRecBytes(*b, 20);
        // The mode word sits before the reserved word and the empty member list.
        const qsizetype at = bytes.size() - 12 - 8;
        const QByteArray mode = tvtest::Bytes().u32(c.mode | _CTvBlock::BLK_NEW);
        bytes.replace(at, 4, mode);
        BlkRecPtr back = blkRecRead(bytes, 20);
        ASSERT_TRUE(back);
        CZlBlock* r = asBlk(back.get());
        EXPECT_EQ(r->m_dZScale, c.wantZ);
        EXPECT_EQ(r->m_dAngle, 0.75);
        EXPECT_EQ(r->coIsBlkDimFix() != 0, c.wantFix);
        EXPECT_FALSE(r->m_dwMode & _CTvBlock::BLK_ZSCALE);
    }
}

TEST(BlockRecords, OutlineAndFlagByte) {
    BlkRecPtr src(blkRecBlock(nullptr, {0, 0}, QStringLiteral("O")));
    auto* b = asBlk(src.get());
    // Without outline pieces: class bits 0x3C and no outline record.
    QByteArray bytes = blkRecBytes(*b, 20);
    EXPECT_EQ(b->m_byOpt, 0x3C);
    CZlSubGrp& o = b->m_border.theSubGrp();
    o.ckStackLine(0, {0, 0}, {4, 0}, 0);
    o.ckStackLine(1, {4, 0}, {4, 3}, 0);
    o.ckStackLine(2, {4, 3}, {0, 0}, 0);
    b->thisGrp()->ckInc(blkRecLine(0, 0, 1, 1), 1, 0, nullptr);
    for (int rev : {20, 11}) {
        bytes = blkRecBytes(*b, rev);
        EXPECT_EQ(b->m_byOpt, 0x3C | 0x40 | 0x80) << rev;
        BlkRecPtr back = blkRecRead(bytes, rev);
        ASSERT_TRUE(back) << rev;
        CZlBlock* r = asBlk(back.get());
        EXPECT_EQ(r->m_border.theSubGrp().ckGetCn(), 3) << rev;
        EXPECT_EQ(r->coGetEntCn(), 1) << rev;
        EXPECT_EQ(blkRecBytes(*r, rev), bytes) << rev;
    }
    // Properties ride in the common record.
    b->m_pProp.reset(new CZlProp());
    BlkRecPtr back = blkRecRead(blkRecBytes(*b, 20), 20);
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->m_pProp);
}

TEST(BlockRecords, OldestRevisionsDoNotReachTheCurrentLayout) {
    BlkRecPtr src(blkRecBlock(nullptr, {0, 0}, QString()));
    for (int rev : {10, 4}) {
        plat::CMemFile f;
        EXPECT_THROW(src->ckWriteZil(&f, rev), plat::CFileException) << rev;
    }
}

TEST(BlockRecords, WrittenCountIsTheEntriesAndFlagsAreMasked) {
    BlkRecPtr src(blkRecBlock(nullptr, {0, 0}, QString()));
    auto* b = asBlk(src.get());
    CZlEntGrp* grp = b->thisGrp();
    CZlLine* a = blkRecLine(0, 0, 1, 0);
    // Selected, blanked and masked go; construction line, markup and pop-in stay.
    const WORD flags = WORD(_CZlEntAttr::CLINE | _CZlEntAttr::SELECTED | _CZlEntAttr::MARKUP |
                            _CZlEntAttr::POPIN | _CZlEntAttr::BLANKED | _CZlEntAttr::SELMASK);
    a->m_wFlag = flags;
    grp->ckInc(a, 1, 0, nullptr);
    // A sheet has no record a reader takes: it is left out, and the count says so.
    grp->ckInc(new CZlSheet(), 1, 0, nullptr);
    grp->ckInc(blkRecLine(0, 0, 0, 1), 1, 0, nullptr);
    // What follows the block in a file must stay unread by its member list.
    const QByteArray tail("\x01\x05\x00\x00\x00trail", 10);
    const QByteArray bytes = blkRecBytes(*b, 20) + tail;
    EXPECT_EQ(a->m_wFlag, flags);
    uint64_t stop = 0;
    BlkRecPtr back = blkRecRead(bytes, 20, &stop);
    ASSERT_TRUE(back);
    EXPECT_EQ(stop, uint64_t(bytes.size() - tail.size()));
    CZlBlock* r = asBlk(back.get());
    ASSERT_EQ(r->coGetEntCn(), 2);
    EXPECT_EQ(r->thisGrp()->ckGetEntAt(0)->m_wFlag,
              WORD(_CZlEntAttr::CLINE | _CZlEntAttr::MARKUP | _CZlEntAttr::POPIN));
    EXPECT_EQ(r->thisGrp()->ckGetEntAt(1)->ckType(), 1);
}

// Hand-made member lists after an empty block's head.
// length counts the members' bytes; the list length adds the reserved word.
QByteArray blkRecList(uint32_t count, uint32_t length, const QByteArray& members) {
    if (length < 0xFFFFFFF0u) length += 4;
    return blkRecHead(20) + tvtest::Bytes().u32(count).u32(length).u32(0).raw(members).bytes();
}

TEST(BlockRecords, HostileAndDamagedMemberLists) {
    BlkRecPtr probe(blkRecLine(0, 0, 1, 1));
    const QByteArray lineRec = tvtest::Bytes().frame(1, blkRecBytes(*probe, 20));
    const QByteArray junk("\x11\x22\x33\x44\x55\x66\x77", 7);
    const QByteArray unknown = tvtest::Bytes().frame(200, junk);
    const QByteArray refRec = tvtest::Bytes().frame(28, junk) + tvtest::Bytes().frame(29, junk).bytes();
    struct Case {
        const char* what;
        QByteArray bytes;
        int result;
        int members;
    };
    const QByteArray two = lineRec + lineRec;
    const Case cases[] = {
        {"count 0xFFFFFFFF, one member", blkRecList(0xFFFFFFFFu, uint32_t(lineRec.size()), lineRec), 1, 1},
        {"count 0xFFFFFFFF, list length beyond the file", blkRecList(0xFFFFFFFFu, 0xFFFFFFFFu, two), 1, 2},
        {"count above the entries, list ends first", blkRecList(5, uint32_t(lineRec.size()), two), 1, 1},
        {"cut inside the next type byte", blkRecList(2, uint32_t(two.size()), lineRec), 1, 1},
        {"cut inside a record length", blkRecList(2, 100, lineRec + QByteArray("\x01\x05", 2)), 0, -1},
        {"member longer than its list", blkRecList(1, 8, lineRec), 0, -1},
        {"member record longer than its frame",
         blkRecList(1, 9, tvtest::Bytes().frame(1, blkRecBytes(*probe, 20).left(4))), 0, -1},
        {"unknown type skipped by length",
         blkRecList(2, uint32_t(unknown.size() + lineRec.size()), unknown + lineRec), 1, 1},
        {"references skipped inside blocks",
         blkRecList(3, uint32_t(refRec.size() + lineRec.size()), refRec + lineRec), 1, 1},
        {"count 0", blkRecList(0, uint32_t(lineRec.size()), lineRec), 1, 0},
        {"list length below the reserved word", blkRecHead(20) + tvtest::Bytes().u32(0).u32(2).u32(0).bytes(),
         0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int r = -1;
        BlkRecPtr back = blkRecRead(c.bytes, 20, nullptr, &r);
        EXPECT_EQ(r, c.result);
        if (!back) continue;
        if (c.members >= 0) {
            EXPECT_EQ(asBlk(back.get())->coGetEntCn(), c.members);
        }
        // The count never sizes the member array beyond what the bytes can hold.
        EXPECT_LE(asBlk(back.get())->thisGrp()->theEntAr().capacity(), size_t(c.bytes.size() / 5 + 1));
    }
}

// A chain of blocks, each the only member of the one before, depth levels deep; written front
// to back with the lengths worked out beforehand.
QByteArray blkRecChain(int depth) {
    const QByteArray head = blkRecHead(20);
    const uint64_t innermost = uint64_t(head.size()) + 12;
    const uint64_t step = uint64_t(head.size()) + 12 + 5;
    QByteArray out;
    out.reserve(qsizetype(step * uint64_t(depth)));
    for (int i = 0; i < depth; ++i) {
        out += head;
        if (i + 1 == depth) {
            out += tvtest::Bytes().u32(0).u32(4).u32(0).bytes();
            break;
        }
        const uint64_t inner = innermost + step * uint64_t(depth - 2 - i);
        out += tvtest::Bytes().u32(1).u32(uint32_t(4 + 5 + inner)).u32(0).u8(99).u32(uint32_t(inner)).bytes();
    }
    return out;
}

TEST(BlockRecords, NestingIsCapped) {
    struct Case {
        int depth;
        int result;
    };
    for (const Case c : {Case{2, 1}, Case{CZlEntGrp::kBlockNestMax, 1}, Case{CZlEntGrp::kBlockNestMax + 1, 0},
                         Case{100000, 0}}) {
        SCOPED_TRACE(c.depth);
        const QByteArray bytes = blkRecChain(c.depth);
        int r = -1;
        BlkRecPtr back = blkRecRead(bytes, 20, nullptr, &r);
        EXPECT_EQ(r, c.result);
        if (!back) continue;
        int levels = 1;
        for (CZlBlock* b = asBlk(back.get()); b->coGetEntCn() == 1; b = asBlk(b->thisGrp()->ckGetEntAt(0)))
            ++levels;
        EXPECT_EQ(levels, c.depth);
    }
}

// A drawing's reader gives members new identifiers and the block line type 1 and angle 0; an
// undo image puts them back as they were.
TEST(BlockRecords, MembersGetIdentifiersUnlessReadAsImages) {
    CZlBase db(1);
    CZlEntGrp* root = db.thisEntGrpRoot();
    CZlBlock* b = blkRecBlock(root, {0, 0}, QStringLiteral("ID"));
    b->m_byLType = 3;
    for (int i = 0; i < 5; ++i)
        b->thisGrp()->ckInc(blkRecLine(i, 0, i, 1), 1, 0, nullptr);
    root->ckInc(b, 1, 0, nullptr);
    std::vector<DWORD> ids;
    for (CZlEnt* e : b->thisGrp()->theEntAr())
        ids.push_back(e->m_dwID);
    ASSERT_NE(ids[0], 0u);
    b->m_dAngle = 0.75;
    for (bool image : {false, true}) {
        SCOPED_TRACE(image);
        std::unique_ptr<CZlBlkImage> scope(image ? new CZlBlkImage() : nullptr);
        EXPECT_EQ(CZlBlkImage::active(), image);
        const QByteArray bytes = blkRecBytes(*b, 20);
        tvtest::MemIn in(bytes);
        BlkRecPtr back(new CZlBlock(root));
        ASSERT_EQ(back->ckReadZil(&in.f, 20), 1);
        EXPECT_EQ(in.f.GetPosition(), in.f.GetLength());
        CZlBlock* r = asBlk(back.get());
        EXPECT_EQ(r->m_byLType, image ? 3 : 1);
        EXPECT_EQ(r->m_dAngle, image ? 0.75 : 0.0);
        CZlEntGrp* got = r->thisGrp();
        ASSERT_EQ(got->ckGetEntCn(), 5);
        for (int i = 0; i < 5; ++i) {
            auto* l = dynamic_cast<CZlLine*>(got->ckGetEntAt(i));
            ASSERT_TRUE(l);
            EXPECT_EQ(l->vs().x, double(i));
            if (image) {
                EXPECT_EQ(l->m_dwID, ids[size_t(i)]);
            } else {
                EXPECT_GT(l->m_dwID, ids.back());
            }
        }
        CKDReg2D reg;
        EXPECT_TRUE(got->ckGetReg2D(&reg));
        EXPECT_DOUBLE_EQ(reg.vmax.x, 4.0);
    }
    EXPECT_FALSE(CZlBlkImage::active());
}

} // namespace
