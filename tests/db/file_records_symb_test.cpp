// Records of symbols, file references, fills (both kinds), paints, parts lists and parametric
// entities over the revisions that change them: content flags, the fields each revision
// adds, the old fill types' default tables, members of embedded references, and records cut
// anywhere failing.

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/fill.h"
#include "db/core/line.h"
#include "db/core/paint.h"
#include "db/file/records/rec_io.h"
#include "db/file/native/keep_symbols.h"
#include "db/geom/mvar.h"
#include "db/special/paramr.h"
#include "db/special/plist.h"
#include "db/special/rpict.h"
#include "db/special/rsym.h"
#include "db/special/symb.h"
#include "tests/db/file_records_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <vector>
#include <memory>
#include <numbers>
#include <string>

namespace {

using Owned = std::unique_ptr<CZlEnt, CKObjZilDel>;

const int kSymbRevs[] = {8, 10, 11, 13, 14, 15, 17, 20};

// Offset of the content-flag byte: the symbol byte and the attribute record before it.
qsizetype optAt(int rev) { return 1 + _CZlEntAttr::coSize(rev); }

// Offset of the first field after a header without property record or parameter points.
qsizetype bodyAt(int rev) { return optAt(rev) + 1; }

void rectOutline(CZlSubGrp& g, double x, double y, double s) {
    g.ckStackLine(0, {x, y}, {x + s, y}, 0);
    g.ckStackLine(1, {x + s, y}, {x + s, y + s}, 0);
    g.ckStackLine(2, {x + s, y + s}, {x, y + s}, 0);
    g.ckStackLine(3, {x, y + s}, {x, y}, 0);
}

CZlSymb* symbol(bool outline, double s) {
    auto* e = new CZlSymb();
    e->m_wLayer = 7;
    e->m_bySymb = 3;
    e->m_vtIns = {2.5 * s, -4 * s};
    e->m_dAngle = 0.75;
    e->m_dScale = 2.0;
    e->m_strName = QStringLiteral("ボルト M8");
    if (outline) rectOutline(e->m_border.theSubGrp(), s, s, 3 * s);
    return e;
}

template <class R> R* reference(CZlEntGrp* grp, const QString& path, double s) {
    auto* r = new R(grp);
    r->m_wLayer = 4;
    r->coSetPathRef(path);
    r->m_vtIns = {s, 2 * s};
    for (int i = 0; i < 4; ++i) r->m_vtFrame[i] = {s * (i == 1 || i == 2 ? 10 : 1), s * (i >= 2 ? 8 : 2)};
    r->m_dAngle = 0.5;
    r->m_dScale = 3.0;
    return r;
}

// Reads the record into a new entity of the type code; the entity, or null when the read
// failed. The whole record must be consumed.
Owned readBack(int type, const QByteArray& rec, int rev, CZlEntGrp* grp = nullptr) {
    Owned e(CZlEnt::ckCreate(type, grp));
    tvtest::MemIn in(rec);
    if (!e || !e->ckReadZil(&in.f, rev)) return nullptr;
    EXPECT_EQ(in.f.GetPosition(), in.f.GetLength()) << "type " << type << " revision " << rev;
    return e;
}

// Every prefix of the record fails to read, unless partial (given) accepts what a prefix of
// that length read.
void expectPrefixesFail(int type, const QByteArray& rec, int rev, CZlEntGrp* grp = nullptr,
                        const std::function<bool(CZlEnt&, qsizetype)>& partial = {}) {
    for (qsizetype n = 0; n < rec.size(); ++n) {
        Owned e(CZlEnt::ckCreate(type, grp));
        tvtest::MemIn in(rec.left(n));
        if (e->ckReadZil(&in.f, rev) && !(partial && partial(*e, n)))
            FAIL() << "type " << type << " revision " << rev << " prefix " << n;
    }
}

std::vector<double> patOf(const CZlFill& f) {
    const double* p = f.ckGetPatValues();
    return p ? std::vector<double>(p, p + f.ckGetPatValueCn()) : std::vector<double>();
}

struct EmbedSwitch {
    explicit EmbedSwitch(int on) : saved(_CKMVar::sm_bEmbedRef) { _CKMVar::sm_bEmbedRef = on; }
    ~EmbedSwitch() { _CKMVar::sm_bEmbedRef = saved; }
    int saved;
};

} // namespace

// Symbols without outline carry flags 60 and no loop; with an outline 0x7C and the loop,
// with the chain table (0xFC) from revision 11 only. Everything reads back, at scales from
// 1e-3 to 1e7, and every prefix fails.
TEST(SymbRecords, SymbolAtEveryRevision) {
    for (int rev : kSymbRevs)
        for (bool outline : {false, true})
            for (double s : {1e-3, 1.0, 1e7}) {
                SCOPED_TRACE("revision " + std::to_string(rev) + (outline ? " outline" : "") + " scale " +
                             std::to_string(s));
                Owned e(symbol(outline, s));
                const QByteArray rec = tvtest::recordOf(*e, rev);
                const int opt = BYTE(rec[optAt(rev)]);
                EXPECT_EQ(opt, !outline ? 60 : rev >= 11 ? 0xFC : 0x7C);
                Owned back = readBack(27, rec, rev);
                ASSERT_TRUE(back);
                auto& b = static_cast<CZlSymb&>(*back);
                EXPECT_EQ(b.m_bySymb, 3);
                EXPECT_EQ(b.m_wLayer, 7);
                EXPECT_EQ(b.m_vtIns.x, 2.5 * s);
                EXPECT_EQ(b.m_vtIns.y, -4 * s);
                EXPECT_EQ(b.m_dAngle, 0.75);
                EXPECT_EQ(b.m_dScale, 2.0);
                EXPECT_EQ(b.m_strName, QStringLiteral("ボルト M8"));
                EXPECT_EQ(b.m_border.theSubGrp().ckGetCn(), outline ? 4 : 0);
                if (outline) {
                    // The chain table of revision 11 on: one chain of four pieces after the loop.
                    if (rev >= 11) {
                        const auto* p = reinterpret_cast<const BYTE*>(rec.constData()) + rec.size() - 8;
                        EXPECT_EQ(plat::getLE32(p), 1u);
                        EXPECT_EQ(plat::getLE32(p + 4), 4u);
                    }
                    EXPECT_EQ(b.m_border.ckCheckChain(), 1);
                }
                // The record is stable: read and written again it is the same.
                EXPECT_EQ(tvtest::recordOf(*back, rev), rec);
                if (s == 1.0) expectPrefixesFail(27, rec, rev);
            }
}

// A symbol whose name cannot be read or whose placement is not a number fails.
TEST(SymbRecords, SymbolDamaged) {
    Owned e(symbol(false, 1.0));
    const QByteArray rec = tvtest::recordOf(*e, 20);
    QByteArray nan = rec;
    const double bad = std::numeric_limits<double>::quiet_NaN();
    std::memcpy(nan.data() + bodyAt(20) + 16, &bad, 8);
    EXPECT_FALSE(readBack(27, nan, 20));
    // The name's count claims more units than the record holds.
    QByteArray longName = rec;
    longName[bodyAt(20) + 36] = char(0x7F);
    EXPECT_FALSE(readBack(27, longName, 20));
}

// References: no embedded flag up to revision 14; from 15 the flag 0 without the switch and 1
// with it while the reference holds entities, which follow as a member list and read back
// into the member group. A symbol-file reference shares the record.
TEST(SymbRecords, ReferenceAtEveryRevision) {
    CZlBase db(1);
    CZlEntGrp* root = db.thisEntGrpRoot();
    const QString path = QStringLiteral("/nonexistent/parts/bolt.piw");
    for (int rev : kSymbRevs)
        for (int embed : {0, 1})
            for (int type : {29, 28}) {
                SCOPED_TRACE("revision " + std::to_string(rev) + " embed " + std::to_string(embed) + " type " +
                             std::to_string(type));
                EmbedSwitch sw(embed);
                Owned r(type == 29 ? static_cast<CZlEnt*>(reference<CZlRpict>(root, path, 1.5))
                                   : reference<CZlRsym>(root, path, 1.5));
                auto* ref = static_cast<CZlRefEnt*>(r.get());
                ref->thisGrp()->ckInc(new CZlLine(_CZlEntAttr(), {0, 0}, {5, 5}), 1, 0, nullptr);
                ref->thisGrp()->ckInc(new CZlLine(_CZlEntAttr(), {5, 5}, {9, 1}), 1, 0, nullptr);
                const QByteArray rec = tvtest::recordOf(*r, rev);
                EXPECT_EQ(BYTE(rec[optAt(rev)]), 60);
                const qsizetype at = bodyAt(rev);
                const bool withFlag = rev >= 15;
                if (withFlag) {
                    EXPECT_EQ(plat::getLE32(reinterpret_cast<const BYTE*>(rec.constData()) + at), embed ? 1u : 0u);
                }
                const qsizetype pts = at + (withFlag ? 4 : 0);
                EXPECT_EQ(plat::getLEDouble(reinterpret_cast<const BYTE*>(rec.constData()) + pts), 1.5);
                // The scale after the five points and the angle.
                EXPECT_EQ(plat::getLEDouble(reinterpret_cast<const BYTE*>(rec.constData()) + pts + 88), 3.0);
                Owned back = readBack(type, rec, rev, root);
                ASSERT_TRUE(back);
                auto* b = static_cast<CZlRefEnt*>(back.get());
                EXPECT_EQ(b->coGetStoredPath(), path);
                EXPECT_EQ(b->coGetRefState(), 0);
                EXPECT_EQ(b->coGetFileTime(), 0);
                EXPECT_EQ(b->coGetLoadState(), DWORD(_CTvRefEnt::LOAD_NONE));
                EXPECT_EQ(b->m_vtFrame[2].x, 15.0);
                EXPECT_EQ(b->m_dAngle, 0.5);
                const int members = withFlag && embed ? 2 : 0;
                // The member list follows the path (u16 count and 27 bytes below revision 20).
                const qsizetype listAt = pts + 100 + (rev >= 20 ? 4 + 2 * path.size() : 2 + path.size());
                EXPECT_EQ(members ? rec.size() > listAt : rec.size() == listAt, true);
                ASSERT_EQ(b->coGetEntCn(), members);
                if (members) {
                    auto* l = static_cast<CZlLine*>(b->thisGrp()->ckGetEntAt(1));
                    EXPECT_EQ(l->ckType(), 1);
                    EXPECT_EQ(l->ve().x, 9.0);
                }
                // Members take new identifiers when they are added: the record is the same up to
                // the member list and as long.
                const QByteArray again = tvtest::recordOf(*back, rev);
                EXPECT_EQ(again.size(), rec.size());
                EXPECT_EQ(again.left(listAt), rec.left(listAt));
                // A member list cut between its members reads the members before the cut (the
                // lists' own rule); any other cut fails.
                expectPrefixesFail(type, rec, rev, root, [&](CZlEnt& e, qsizetype n) {
                    return n >= listAt + 12 && static_cast<CZlRefEnt&>(e).coGetEntCn() < members;
                });
            }
}

// Below revision 11 a reference to a drawing of this edition cannot be written without a
// file being saved: the copy for the older edition needs the output's folder.
TEST(SymbRecords, ReferenceToNativeFileNeedsOutput) {
    CZlBase db(1);
    for (const char* p : {"parts/bolt.tvg", "PARTS\\BOLT.TVG", "parts/nut.syd"}) {
        Owned r(reference<CZlRpict>(db.thisEntGrpRoot(), QString::fromLatin1(p), 1.0));
        plat::CMemFile f;
        EXPECT_THROW(r->ckWriteZil(&f, 10), plat::CFileException) << p;
        // Revision 11 writes the reference as it stands.
        EXPECT_EQ(readBack(29, tvtest::recordOf(*r, 11), 11, db.thisEntGrpRoot()) != nullptr, true) << p;
    }
}

// Fills: stored types that mark old records read back with their default tables, type 0
// without one; a line type 0 becomes 1; revisions below 10 write the line type as 0; the
// chain table from revision 11. Records of the older fill read back as they were written.
TEST(SymbRecords, FillStoredTypes) {
    struct Case {
        int32_t stored;
        int32_t type;
        std::vector<double> table;
    };
    const double q = std::numbers::pi / 2;
    const Case cases[] = {{0x0101, 1, {0.0, 1.0}}, {2 + 256, 2, {0.0, q, 1.0, 1.0}}, {0, 0, {}},
                          {0x0F, 1, {0.0, 1.0}}, {0x030C, 12, {0.0, 1.0, 1.0, 1.0, 1.0}}};
    for (int rev : kSymbRevs)
        for (const Case& c : cases) {
            SCOPED_TRACE("revision " + std::to_string(rev) + " stored " + std::to_string(c.stored));
            Owned f(new CZlFill());
            auto& fill = static_cast<CZlFill&>(*f);
            fill.ckSetPattern(c.stored, nullptr, 0);
            fill.m_byLType = 0;
            fill.theBaseVt() = {3, 4};
            rectOutline(fill.theSubGrp(), 0, 0, 10);
            const QByteArray rec = tvtest::recordOf(fill, rev);
            EXPECT_EQ(BYTE(rec[optAt(rev)]), rev >= 11 ? 0xD4 : 0x54);
            for (int type : {49, 25}) {
                Owned back = readBack(type, rec, rev);
                ASSERT_TRUE(back);
                auto& b = static_cast<CZlFill&>(*back);
                EXPECT_EQ(b.ckType(), 49);
                EXPECT_EQ(b.ckGetFillType(), c.type);
                EXPECT_EQ(patOf(b), c.table);
                EXPECT_EQ(b.m_byLType, 1);
                EXPECT_EQ(b.theBaseVt().y, 4.0);
                EXPECT_EQ(b.theSubGrp().ckGetCn(), 4);
            }
            expectPrefixesFail(49, rec, rev);
        }
    // A fill with its table; the line type is stored from revision 10.
    for (int rev : kSymbRevs) {
        Owned f(new CZlFill());
        auto& fill = static_cast<CZlFill&>(*f);
        const double vals[4] = {0.25, 1.25, 2.0, 3.0};
        fill.ckSetPattern(2, vals, 4);
        fill.m_byLType = 3;
        rectOutline(fill.theSubGrp(), -1e7, 1e7, 1e6);
        const QByteArray rec = tvtest::recordOf(fill, rev);
        EXPECT_EQ(BYTE(rec[optAt(rev)]), rev >= 11 ? 0xDC : 0x5C);
        EXPECT_EQ(fill.m_byLType, 3);
        Owned back = readBack(49, rec, rev);
        ASSERT_TRUE(back);
        EXPECT_EQ(patOf(static_cast<CZlFill&>(*back)), patOf(fill));
        EXPECT_EQ(back->m_byLType, rev >= 10 ? 3 : 1) << rev;
        expectPrefixesFail(49, rec, rev);

        CZlFillOld old;
        old.m_vt = {1, 2};
        old.m_byLType = 2;
        for (int type : {1, 2, 5}) {
            old.m_nType = type;
            const double vals[4] = {0.5, 1.5, 2.5, 3.5};
            std::copy(std::begin(vals), std::end(vals), std::begin(old.m_dVal));
            old.m_subGrp.ckEmpty();
            rectOutline(old.m_subGrp, 0, 0, 1e-3);
            const QByteArray oldRec = tvtest::recordOf(old, rev);
            CZlFillOld again;
            tvtest::MemIn in(oldRec);
            ASSERT_EQ(again.ckReadZil(&in.f, rev), 1);
            EXPECT_EQ(again.m_nType, type);
            EXPECT_EQ(again.m_dVal[1], type == 1 || type == 2 ? 1.5 : 0.0);
            EXPECT_EQ(again.m_dVal[3], type == 1 || type == 2 ? 3.5 : 0.0);
            EXPECT_EQ(again.m_dVal[0], type == 2 ? 0.5 : 0.0);
            EXPECT_EQ(again.m_subGrp.ckGetCn(), 4);
            // Read as the fill the readers make of type 25.
            Owned asFill = readBack(25, oldRec, rev);
            ASSERT_TRUE(asFill);
            EXPECT_EQ(static_cast<CZlFill&>(*asFill).ckGetPatValueCn(), type == 1 ? 2 : type == 2 ? 4 : 0);
        }
    }
}

// Paints: the option word from revision 15, flags 0x40 (0xC0 with the chain table from 11).
TEST(SymbRecords, PaintOptionWord) {
    for (int rev : kSymbRevs) {
        SCOPED_TRACE(rev);
        Owned p(new CZlPaint());
        auto& paint = static_cast<CZlPaint&>(*p);
        paint.m_nValue = 0x12345678;
        paint.theSubGrp().ckStackCircle(0, {1, 1}, 2, 0);
        const QByteArray rec = tvtest::recordOf(paint, rev);
        EXPECT_EQ(BYTE(rec[optAt(rev)]), rev >= 11 ? 0xC0 : 0x40);
        const auto* body = reinterpret_cast<const BYTE*>(rec.constData()) + bodyAt(rev);
        // From 15 the word, before it the piece count first.
        EXPECT_EQ(rev >= 15 ? plat::getLE32(body) : plat::getLE16(body), rev >= 15 ? 0x12345678u : 1u);
        Owned back = readBack(26, rec, rev);
        ASSERT_TRUE(back);
        EXPECT_EQ(static_cast<CZlPaint&>(*back).m_nValue, rev >= 15 ? 0x12345678 : 0);
        expectPrefixesFail(26, rec, rev);
    }
}

// Parts lists: flags 28 and no text field for an empty text, 60 with a text; parametric length,
// radius (read under type 53 too) and figure records. Both at every revision of the table, every prefix failing.
TEST(SymbRecords, PartsListsAndParametersAtEveryRevision) {
    for (int rev : kSymbRevs) {
        SCOPED_TRACE(rev);
        for (const QString& text : {QString(), QStringLiteral("品番")}) {
            Owned t(new CZlPlist());
            auto& pl = static_cast<CZlPlist&>(*t);
            pl.m_str = text;
            const QByteArray rec = tvtest::recordOf(pl, rev);
            EXPECT_EQ(BYTE(rec[optAt(rev)]), text.isEmpty() ? 28 : 60);
            Owned back = readBack(46, rec, rev);
            ASSERT_TRUE(back);
            EXPECT_EQ(static_cast<CZlPlist&>(*back).m_str, text);
            expectPrefixesFail(46, rec, rev);
        }
        for (int type : {44, 45, 70}) {
            // Drawings hold parametric figures (70) from revision 16.
            if (type == 70 && rev < 16) continue;
            // A new entity has no text direction: the first read gives it (1, 0); from then on
            // the record is stable.
            Owned made(CZlEnt::ckCreate(type, nullptr));
            Owned e = readBack(type, tvtest::recordOf(*made, rev), rev);
            ASSERT_TRUE(e);
            const QByteArray rec = tvtest::recordOf(*e, rev);
            if (type != 70) EXPECT_EQ(BYTE(rec[optAt(rev)]) & 0xFC, 60);
            for (int read : type == 45 ? std::vector<int>{45, 53} : std::vector<int>{type}) {
                Owned back = readBack(read, rec, rev);
                ASSERT_TRUE(back) << read;
                EXPECT_EQ(back->ckType(), type);
                EXPECT_EQ(tvtest::recordOf(*back, rev), rec);
            }
            expectPrefixesFail(type, rec, rev);
        }
    }
}

// Placing a file's records: a symbol makes the entities after it its members in symbol mode;
// into a reference it is left out unless files are being converted for the reference.
TEST(SymbRecords, PlacedSymbols) {
    CZlBase src(1);
    src.thisEntGrpRoot()->ckInc(symbol(true, 1.0), 1, 0, nullptr);
    src.thisEntGrpRoot()->ckInc(new CZlLine(_CZlEntAttr(), {0, 0}, {4, 0}), 1, 0, nullptr);
    const QByteArray recs = tvtest::framedRecordsOf(*src.thisEntGrpRoot(), 20);
    struct Case {
        int symbMode, intoRef, convert;
        std::vector<int> types;
        int lineMark;
    };
    const Case cases[] = {{1, 0, 0, {27, 1}, 1}, {0, 0, 0, {27, 1}, 0}, {0, 1, 0, {1}, 0}, {0, 1, 1, {27, 1}, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.symbMode << c.intoRef << c.convert);
        const int saved = _CKMVar::sm_bSXFConvert;
        _CKMVar::sm_bSXFConvert = c.convert;
        // The records as read: the symbols are not turned into blocks.
        CKKeepSymbolsOnRead keepSymbols;
        CZlBase db(1);
        tvtest::MemIn in(recs);
        const int ok = db.thisEntGrpRoot()->ckReadZilEx(&in.f, c.symbMode, {0, 0}, 2.0, 0.0, 1.0, 1, 1, 0, 0, c.intoRef,
                                                         20, 1, 1.0, 1);
        _CKMVar::sm_bSXFConvert = saved;
        ASSERT_EQ(ok, 1);
        CZlEntGrp* g = db.thisEntGrpRoot();
        ASSERT_EQ(g->ckGetEntCn(), int(c.types.size()));
        for (int i = 0; i < g->ckGetEntCn(); ++i) EXPECT_EQ(g->ckGetEntAt(i)->ckType(), c.types[size_t(i)]);
        CZlEnt* line = g->ckGetEntAt(g->ckGetEntCn() - 1);
        EXPECT_EQ(line->m_bySymb, c.lineMark);
        EXPECT_EQ(static_cast<CZlLine*>(line)->ve().x, 9.0);
        if (c.types.size() == 2) {
            auto* s = static_cast<CZlSymb*>(g->ckGetEntAt(0));
            EXPECT_EQ(s->m_vtIns.x, 6.0);
            EXPECT_EQ(s->m_dScale, 4.0);
            EXPECT_EQ(s->m_border.theSubGrp().ckGetCn(), 4);
        }
    }
}
