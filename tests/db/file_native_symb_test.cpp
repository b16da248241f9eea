// Symbol files: the symbol's record and its members (the selected entities) in the entity
// section of each target revision, the older revisions' rules for the members, the head's
// count, the whole-file write through the atomic writer and the read back.

#include "db/core/base.h"
#include "db/core/circ.h"
#include "db/core/ent_grp.h"
#include "db/core/line.h"
#include "db/core/nurbs.h"
#include "db/core/spline.h"
#include "db/file/native/container.h"
#include "db/special/block.h"
#include "db/special/symb.h"
#include "db/text/baln2.h"
#include "tests/db/file_native_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>
#include <vector>

using namespace nativetest;

namespace {

_CZlEntAttr shownSymb(int colour = 2) {
    _CZlEntAttr a;
    a.m_mcColor1.setIndex(colour);
    a.m_mcColor2.setIndex(colour + 1);
    a.m_wLayer = 1;
    a.m_byLType = 1;
    a.m_byPen1 = 1;
    a.m_byPen2 = 2;
    return a;
}

void selectSymb(CZlEntGrp& g, int i) {
    CZlEnt* e = g.ckGetEntAt(i);
    e->_ckSelOn();
    g._ckIncSelCnAr(e, i);
}

std::unique_ptr<CZlSymb> makeSymb() {
    auto s = std::make_unique<CZlSymb>();
    static_cast<_CZlEntAttr&>(*s) = shownSymb();
    s->m_vtIns = {1, 2};
    return s;
}

// The type codes of the records of a written symbol file's entity section, in order.
std::vector<int> recordTypes(const QByteArray& file, int rev) {
    std::vector<int> out;
    std::vector<Section> secs;
    if (!sections(file, secs) || secs.back().id != 3) return {-1};
    QByteArray data = secs.back().data.mid(4);
    if (rev == 20) {
        std::vector<QByteArray> chunks;
        if (!unpackChunks(data, chunks)) return {-2};
        data.clear();
        for (const QByteArray& c : chunks) data += c;
    }
    qsizetype pos = 0;
    while (pos < data.size()) {
        if (data.size() - pos < 5) return {-3};
        out.push_back(uint8_t(data[pos]));
        pos += 5 + qsizetype(le32(data, pos + 1));
    }
    if (pos != data.size()) out.push_back(-4);
    return out;
}

QByteArray writeSymbFile(CZlBase& db, CZlEnt* symb, int rev) {
    db.m_iRevTarget = rev;
    plat::CMemFile f(1 << 16);
    db.ckWriteSymb(&f, symb);
    return tvtest::bytesOf(f);
}

// A symbol without selected members gives its record alone, in every layout; the write puts
// the target and the switches back.
TEST(SymbolFile, WithoutSelectedMembersOnlyTheSymbolRecord) {
    for (int rev : {20, 19, 11, 8, 4}) {
        SCOPED_TRACE(rev);
        CZlBase db(1);
        CZlEntGrp& g = *db.thisEntGrpRoot();
        g.ckInc(new CZlLine(shownSymb(), {0, 0}, {10, 0}), 1, 0, nullptr);
        g.ckInc(new CZlCirc({5, 5}, 2), 1, 0, nullptr);
        const auto symb = makeSymb();
        const QByteArray file = writeSymbFile(db, symb.get(), rev);
        EXPECT_EQ(recordTypes(file, rev), std::vector<int>{27});
        EXPECT_EQ(db.m_picInfo.m_dwEntCn, 1u); // the head counts the symbol
        EXPECT_EQ(db.m_iRevTarget, 20);
        EXPECT_EQ(db.m_bSelOnly, 0);
        EXPECT_EQ(db.m_bSymbol, 0);
        EXPECT_EQ(zlnative::ckGetSymbExtraCn(db), 0);
        EXPECT_EQ(g.ckGetEntCn(), 2);
    }
}

// Members are the selected entities in drawing order, written with the flag word reduced to
// the construction-line bit and without their member mark, both kept in the drawing; the file
// reads back through the native reader.
TEST(SymbolFile, MembersWrittenReducedAndReadBack) {
    QTemporaryDir dir;
    for (int rev : {20, 12}) {
        SCOPED_TRACE(rev);
        CZlBase db(1);
        CZlEntGrp& g = *db.thisEntGrpRoot();
        g.ckInc(new CZlLine(shownSymb(), {0, 0}, {10, 0}), 1, 0, nullptr);
        g.ckInc(new CZlLine(shownSymb(), {0, 0}, {0, 10}), 1, 0, nullptr); // not selected
        auto* c = new CZlCirc({5, 5}, 2);
        static_cast<_CZlEntAttr&>(*c) = shownSymb(4);
        g.ckInc(c, 1, 0, nullptr);
        for (int i : {2, 0}) selectSymb(g, i);
        CZlEnt* first = g.ckGetEntAt(0);
        first->m_wFlag |= _CZlEntAttr::CLINE | _CZlEntAttr::POPIN;
        first->m_bySymb = 1;
        const WORD flags = first->m_wFlag;
        const auto symb = makeSymb();
        const QString path = dir.filePath(QStringLiteral("part%1.syd").arg(rev));
        db.m_iRevTarget = rev;
        ASSERT_EQ(db.ckSaveSymbFile(path, symb.get()), 1);
        EXPECT_EQ(first->m_wFlag, flags);
        EXPECT_EQ(first->m_bySymb, 1);
        QFile in(path);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        const QByteArray bytes = in.readAll();
        EXPECT_EQ(recordTypes(bytes, rev), (std::vector<int>{27, 1, 3}));
        EXPECT_EQ(db.m_picInfo.m_dwEntCn, 3u);

        plat::CFile file(path, plat::CFile::modeRead);
        std::unique_ptr<CZlBase> back(db.cxLoadFile(&file));
        ASSERT_TRUE(back);
        // The members arrive (after the symbol, inside a block made from it, or in its place).
        CZlEntGrp& r = *back->thisEntGrpRoot();
        std::vector<CZlEnt*> ents(r.theEntAr().begin(), r.theEntAr().end());
        if (ents.size() == 1 && ents[0]->ckType() == 99) {
            CZlEntGrp* m = static_cast<CZlBlock*>(ents[0])->thisGrp();
            ents.assign(m->theEntAr().begin(), m->theEntAr().end());
        } else if (!ents.empty() && ents[0]->ckType() == 27) {
            ents.erase(ents.begin());
        }
        ASSERT_EQ(ents.size(), 2u);
        EXPECT_EQ(ents[0]->ckType(), 1);
        EXPECT_EQ(ents[0]->m_wFlag & (_CZlEntAttr::CLINE | _CZlEntAttr::POPIN), _CZlEntAttr::CLINE);
        EXPECT_EQ(ents[1]->ckType(), 3);
        EXPECT_NEAR(static_cast<CZlCirc*>(ents[1])->r, 2.0, 1e-12);
    }
}

// Revision 8: a circular balloon stays a balloon; a square one and a two-row balloon become
// their outline lines, leader and texts (two for the two rows); symbols and blocks are left
// out and a NURBS curve is written as a spline. The head counts every record.
TEST(SymbolFile, Revision8WritesBalloonsAsTheirPieces) {
    CZlBase db(1);
    CZlEntGrp& g = *db.thisEntGrpRoot();
    const auto balloon = [&](CZlBaln* b, BYTE kind, double size2, const QString& text, tagDVT2D at) {
        static_cast<_CZlEntAttr&>(*b) = shownSymb();
        b->m_vtTip = {at.x - 20, at.y - 20};
        b->m_vtCentre = at;
        b->m_dSize = 10;
        b->m_dSize2 = size2;
        b->m_byKind = kind;
        b->m_dTermSize = 3;
        b->m_byTermKind = 1;
        b->m_str = text;
        b->m_font.m_dHeight = b->m_font.m_dWidth = 3.5;
        b->m_font.m_dLinePitch = 1;
        b->m_font.m_vtDir = {1, 0};
        b->ckCalReg2D(nullptr, &g);
        g.ckInc(b, 1, 0, nullptr);
    };
    balloon(new CZlBaln(), 0, 10, QStringLiteral("1"), {0, 0});     // 0: compatible circle
    balloon(new CZlBaln(), 6, 10, QStringLiteral("2"), {50, 0});    // 1: square
    balloon(new CZlBaln2(), 0, 10, QStringLiteral("A\uE084B"), {100, 0}); // 2: two rows
    auto* inner = new CZlSymb();
    g.ckInc(inner, 1, 0, nullptr); // 3
    auto* blk = new CZlBlock(&g);
    blk->thisGrp()->ckInc(new CZlLine(shownSymb(), {0, 0}, {1, 1}), 1, 0, nullptr);
    g.ckInc(blk, 1, 0, nullptr); // 4
    CZlSpline sp;
    const tagDVT2D pts[4] = {{0, 0}, {5, 3}, {10, -2}, {15, 0}};
    sp.ckSetPoints(4, pts, false);
    CZlNurbs* nurbs = CZlNurbs::s_ckMakeNurbs(&sp);
    ASSERT_NE(nurbs, nullptr);
    static_cast<_CZlEntAttr&>(*nurbs) = shownSymb();
    g.ckInc(nurbs, 1, 0, nullptr); // 5
    for (int i = 0; i < 6; ++i) selectSymb(g, i);
    const auto symb = makeSymb();

    const QByteArray file = writeSymbFile(db, symb.get(), 8);
    const std::vector<int> types = recordTypes(file, 8);
    ASSERT_FALSE(types.empty());
    EXPECT_EQ(types.front(), 27);
    EXPECT_EQ(std::count(types.begin(), types.end(), 27), 1);
    EXPECT_EQ(std::count(types.begin(), types.end(), 23), 1); // the circle balloon
    EXPECT_EQ(std::count(types.begin(), types.end(), 56), 0);
    EXPECT_EQ(std::count(types.begin(), types.end(), 99), 0);
    EXPECT_EQ(std::count(types.begin(), types.end(), 58), 0);
    EXPECT_EQ(std::count(types.begin(), types.end(), 9), 1);
    EXPECT_EQ(std::count(types.begin(), types.end(), 21), 2); // a leader for each converted balloon
    EXPECT_EQ(std::count(types.begin(), types.end(), 10), 3); // "2", and "A" and "B"
    EXPECT_GE(std::count(types.begin(), types.end(), 1), 4);  // the square's sides
    EXPECT_EQ(db.m_picInfo.m_dwEntCn, DWORD(types.size()));
    // The balloons themselves are unchanged.
    EXPECT_EQ(g.ckGetEntCn(), 6);
    EXPECT_EQ(static_cast<CZlBaln*>(g.ckGetEntAt(2))->m_str, QStringLiteral("A\uE084B"));

    // Revision 12 writes them all as they are, apart from the symbol.
    EXPECT_EQ(recordTypes(writeSymbFile(db, symb.get(), 12), 12), (std::vector<int>{27, 23, 23, 56, 99, 58}));

    // Read back as a drawing: every record arrives.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("r8.syd"));
    db.m_iRevTarget = 8;
    ASSERT_EQ(db.ckSaveSymbFile(path, symb.get()), 1);
    plat::CFile in(path, plat::CFile::modeRead);
    std::unique_ptr<CZlBase> back(db.cxLoadFile(&in));
    ASSERT_TRUE(back);
    CZlEntGrp& r = *back->thisEntGrpRoot();
    // Every member arrives (the symbol may come back as a block of them or give way to them).
    int members = 0;
    for (CZlEnt* e : r.theEntAr()) {
        if (e->ckType() == 99) members += static_cast<CZlBlock*>(e)->thisGrp()->ckGetEntCn();
        else if (e->ckType() != 27) ++members;
    }
    EXPECT_EQ(members, int(types.size()) - 1);
}

// Targets the writer does not lay out fail without touching the file at the path; the write
// goes whole or not at all.
TEST(SymbolFile, RefusedTargetsLeaveTheOldFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("old.syd"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    CZlBase db(1);
    const auto symb = makeSymb();
    for (int rev : {0, -1, 21}) {
        SCOPED_TRACE(rev);
        db.m_iRevTarget = rev;
        EXPECT_EQ(db.ckSaveSymbFile(path, symb.get()), 0);
        EXPECT_EQ(db.m_iRevTarget, 20);
        EXPECT_EQ(db.m_bSymbol, 0);
    }
    EXPECT_EQ(db.ckSaveSymbFile(path, nullptr), 0);
    EXPECT_EQ(db.ckSaveSymbFile(dir.filePath(QStringLiteral("missing/dir/x.syd")), symb.get()), 0);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("old"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("old.syd")});
    // A good target replaces it.
    db.m_iRevTarget = 20;
    ASSERT_EQ(db.ckSaveSymbFile(path, symb.get()), 1);
    ASSERT_TRUE(f.seek(0));
    f.close();
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(recordTypes(f.readAll(), 20), std::vector<int>{27});
}

} // namespace
