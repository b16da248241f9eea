// The entity factory: every type code maps to its class, aliases as specified, others give null.

#include "db/core/arc.h"
#include "db/core/circ.h"
#include "db/core/earc.h"
#include "db/core/fill.h"
#include "db/core/hole.h"
#include "db/core/line.h"
#include "db/core/nurbs.h"
#include "db/core/oval.h"
#include "db/core/paint.h"
#include "db/core/point.h"
#include "db/core/prop.h"
#include "db/core/ppp_tbl.h"
#include "db/core/spline.h"
#include "db/special/block.h"
#include "db/special/datum.h"
#include "db/special/img_ent.h"
#include "db/special/ole_ent.h"
#include "db/special/param_a.h"
#include "db/special/paraml.h"
#include "db/special/paramr.h"
#include "db/special/plist.h"
#include "db/special/rpict.h"
#include "db/special/rsym.h"
#include "db/special/sheet.h"
#include "db/special/symb.h"
#include "db/special/tol_ln.h"
#include "db/special/toler.h"
#include "db/text/atext.h"
#include "db/text/baln.h"
#include "db/text/baln2.h"
#include "db/text/dima.h"
#include "db/text/dimb.h"
#include "db/text/dimc.h"
#include "db/text/dimd.h"
#include "db/text/dimk.h"
#include "db/text/diml.h"
#include "db/text/dimo.h"
#include "db/text/dimr.h"
#include "db/text/dims.h"
#include "db/text/dimz.h"
#include "db/text/llin.h"
#include "db/text/ltext.h"
#include "db/text/marker.h"
#include "db/text/marker2.h"
#include "db/text/sytext.h"
#include "db/geom/reg2d.h"
#include "platform/file.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace {

using EntPtr = std::unique_ptr<CZlEnt, CKObjZilDel>;

template <class T>
bool is(CZlEnt* e) {
    return dynamic_cast<T*>(e) != nullptr;
}

struct Row {
    int code;
    int type;
    bool (*isClass)(CZlEnt*);
    bool figure;
};

const Row kTable[] = {
    {1, 1, is<CZlLine>, true},      {2, 2, is<CZlPoint>, false},    {3, 3, is<CZlCirc>, true},
    {4, 4, is<CZlArc>, true},       {5, 5, is<CZlOval>, true},      {6, 6, is<CZlEarc>, true},
    {7, 7, is<CZlHole>, true},      {9, 9, is<CZlSpline>, false},   {10, 10, is<CZlAText>, false},
    {11, 54, is<CZlSyText>, false}, {54, 54, is<CZlSyText>, false}, {12, 12, is<CZlDiml>, false},
    {13, 13, is<CZlDima>, false},   {14, 14, is<CZlDimo>, false},   {15, 15, is<CZlDimr>, false},
    {16, 16, is<CZlDimb>, false},   {17, 17, is<CZlDimd>, false},   {18, 18, is<CZlDimc>, false},
    {19, 19, is<CZlDimk>, false},   {20, 20, is<CZlDims>, false},   {21, 21, is<CZlLlin>, false},
    {22, 22, is<CZlLtext>, false},  {23, 23, is<CZlBaln>, false},   {24, 24, is<CZlMarker>, false},
    {25, 49, is<CZlFill>, false},   {49, 49, is<CZlFill>, false},   {26, 26, is<CZlPaint>, false},
    {27, 27, is<CZlSymb>, false},   {28, 28, is<CZlRsym>, false},   {29, 29, is<CZlRpict>, false},
    {30, 30, is<CZlSheet>, false},  {44, 44, is<CZlParaml>, false}, {45, 45, is<CZlParamr>, false},
    {53, 45, is<CZlParamr>, false}, {46, 46, is<CZlPlist>, false},  {48, 48, is<CZlOleEnt>, false},
    {55, 55, is<CZlImgEnt>, false}, {56, 56, is<CZlBaln2>, false},  {57, 57, is<CZlMarker2>, false},
    {58, 58, is<CZlNurbs>, true},   {60, 60, is<CZlToler>, false},  {61, 61, is<CZlTolLn>, false},
    {62, 62, is<CZlDatum>, false},  {70, 70, is<CZlParamA>, false}, {71, 71, is<CZlDimz>, false},
    {99, 99, is<CZlBlock>, false},
};

} // namespace

TEST(EntityFactory, EveryCodeMakesItsClass) {
    for (const Row& r : kTable) {
        EntPtr e(CZlEnt::ckCreate(r.code, nullptr));
        ASSERT_NE(e, nullptr) << "code " << r.code;
        EXPECT_EQ(e->ckType(), r.type) << "code " << r.code;
        EXPECT_TRUE(r.isClass(e.get())) << "code " << r.code;
        // A hole is a mark, not a figure, though it derives from the circle; texts are kind 2,
        // dimensions and the text-pointer kinds 3, leader lines 1.
        const bool text = r.code == 10 || r.code == 11 || r.code == 54;
        const bool dim = (r.code >= 12 && r.code <= 20) || r.code == 71 || (r.code >= 22 && r.code <= 24) ||
                         r.code == 56 || r.code == 57 || r.code == 60 || r.code == 62;
        // Tolerance frames and datums are kind 3, tolerance leaders kind 1 like leader lines.
        // Blocks and file references are kind 8.
        const UINT kind = r.code == 99 || r.code == 28 || r.code == 29 ? 8u
                          : text       ? 2u
                          : dim        ? 3u
                          : r.code == 21 || r.code == 61 ? 1u
                          : r.code == 7  ? 4u
                          : r.figure     ? 0u
                                         : 4u;
        EXPECT_EQ(e->coKind(), kind) << "code " << r.code;
    }
}

TEST(EntityFactory, OtherCodesMakeNothing) {
    std::set<int> known;
    for (const Row& r : kTable) known.insert(r.code);
    for (int code = -300; code <= 300; ++code) {
        if (known.count(code)) continue;
        EXPECT_EQ(CZlEnt::ckCreate(code, nullptr), nullptr) << "code " << code;
    }
}

TEST(EntityFactory, NoMemoryIsToldApartFromAnUnknownCode) {
    std::set<int> known;
    for (const Row& r : kTable) known.insert(r.code);
    using Made = CZlEnt::Made;
    struct Reset {
        ~Reset() { CZlEnt::s_ckFailCreateAfter(-1); }
    } reset;
    for (int code = -2; code <= 256; ++code) {
        SCOPED_TRACE(code);
        const bool has = known.count(code) != 0;
        Made made = Made::NoMemory;
        EntPtr e(CZlEnt::ckCreate(code, nullptr, &made));
        EXPECT_EQ(made, has ? Made::Entity : Made::UnknownType);
        EXPECT_EQ(e != nullptr, has);
        EntPtr read(CZlEnt::ckCreateForRead(code, nullptr));
        EXPECT_EQ(read != nullptr, has);

        // With memory gone: no entity, and only the codes with a class say so.
        CZlEnt::s_ckFailCreateAfter(0);
        made = Made::Entity;
        EXPECT_EQ(CZlEnt::ckCreate(code, nullptr, &made), nullptr);
        EXPECT_EQ(made, has ? Made::NoMemory : Made::UnknownType);
        if (has) EXPECT_THROW(CZlEnt::ckCreateForRead(code, nullptr), plat::CMemoryException);
        else EXPECT_EQ(CZlEnt::ckCreateForRead(code, nullptr), nullptr);
        CZlEnt::s_ckFailCreateAfter(-1);
    }
    // The hook lets the given number of creations through, then fails every one.
    CZlEnt::s_ckFailCreateAfter(2);
    EntPtr a(CZlEnt::ckCreate(1, nullptr)), b(CZlEnt::ckCreate(3, nullptr));
    EXPECT_NE(a, nullptr);
    EXPECT_NE(b, nullptr);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(CZlEnt::ckCreate(1, nullptr), nullptr);
}

TEST(EntityFactory, NewEntityIsEmpty) {
    for (const Row& r : kTable) {
        EntPtr e(CZlEnt::ckCreate(r.code, nullptr));
        EXPECT_EQ(e->ckGetID(), 0u);
        EXPECT_EQ(e->ckGetAttr(), 0u);
        EXPECT_EQ(e->ckIsSelected(), 0);
        EXPECT_EQ(e->ckGetPropCn(), 0);
        EXPECT_EQ(e->m_pProp, nullptr);
        EXPECT_EQ(e->m_pPppTbl, nullptr);
        EXPECT_EQ(e->m_bySymb, 0);
        EXPECT_EQ(e->m_byOpt, 0);
        // Lines, points, circles, holes and OLE objects answer validity themselves; the base
        // answers 0.
        EXPECT_EQ(e->coIsValid(), (r.code == 1 || r.code == 2 || r.code == 3 || r.code == 7 || r.code == 48) ? 1 : 0)
            << "code " << r.code;
    }
}

TEST(EntityFactory, RecordsOfClassesNotYetBuiltFailHonestly) {
    for (const Row& r : kTable) {
        EntPtr e(CZlEnt::ckCreate(r.code, nullptr));
        const BYTE bytes[64] = {};
        CMemFile in(bytes, sizeof bytes);
        CMemFile out;
        // The NURBS entity reads and writes its records (tests/db/nurbs_entity_test.cpp).
        if (r.code == 58) continue;
        // The primitives (codes 1 to 7) and the texts (10, 11, 54) have their current records
        // (tests/db/text_records_file_test.cpp).
        const bool text = r.code == 10 || r.code == 11 || r.code == 54;
        // The dimensions have their current records (tests/db/dimrec_records_test.cpp): a
        // record of 64 zero bytes is too short for any of them.
        // So have parts lists (tests/db/plist_records_test.cpp) and parametric entities
        // (tests/db/param_entity_test.cpp).
        const bool dimension = (r.code >= 12 && r.code <= 20) || r.code == 71 || r.code == 46 || r.code == 44 ||
                               r.code == 45 || r.code == 53 || r.code == 70;
        // And symbols and file references (tests/db/file_records_symb_test.cpp).
        const bool symbolic = r.code == 27 || r.code == 28 || r.code == 29;
        if (dimension || symbolic) {
            EXPECT_EQ(e->ckReadZil(&in, 20), 0) << "code " << r.code;
            EXPECT_NO_THROW(e->ckWriteZil(&out, 20)) << "code " << r.code;
            out.SetLength(0);
            in.SeekToBegin();
        }
        // Leader lines and texts, balloons and markers have theirs too (tests/db/text_leader_records_test.cpp).
        const bool leader =
            r.code == 21 || r.code == 22 || r.code == 23 || r.code == 24 || r.code == 56 || r.code == 57;
        // Tolerance frames and leaders have their current records (tests/db/toler_*); their
        // oldest-layout and old-version records are empty by design.
        if (r.code == 60 || r.code == 61 || r.code == 62) {
            EXPECT_EQ(e->ckRead(&in), 1);
            EXPECT_NO_THROW(e->ckWrite(&out));
            EXPECT_EQ(e->ckReadOldV(&in, nullptr), 1) << "code " << r.code;
            EXPECT_NO_THROW(e->ckWriteOldV(&out, nullptr)) << "code " << r.code;
            EXPECT_EQ(out.GetLength(), 0u);
            continue;
        }
        // OLE objects and raster images have their current records (tests/db/docview_olent_test.cpp,
        // tests/db/special_image_test.cpp): 64 zero bytes are too short for either. Their
        // old-version records read and write nothing by design.
        if (r.code == 48 || r.code == 55) {
            EXPECT_EQ(e->ckReadZil(&in, 20), 0) << "code " << r.code;
            EXPECT_NO_THROW(e->ckWriteZil(&out, 20)) << "code " << r.code;
            in.SeekToBegin();
            // An OLE record of zeros holds no object.
            if (r.code == 48) EXPECT_EQ(e->ckRead(&in), 0) << "code " << r.code;
            // The OLE object without its item has nothing to write.
            if (r.code == 48) EXPECT_ANY_THROW(e->ckWrite(&out)) << "code " << r.code;
            EXPECT_EQ(e->ckReadOldV(&in, nullptr), 1) << "code " << r.code;
            EXPECT_NO_THROW(e->ckWriteOldV(&out, nullptr)) << "code " << r.code;
            continue;
        }
        // Splines, fills and paints have their current records (tests/db/file_records_loop_test.cpp):
        // a record of zero bytes is an empty one. The sheet has none: it writes nothing and
        // refuses to read.
        const bool current = r.code == 9 || r.code == 25 || r.code == 26 || r.code == 49;
        if (current) {
            EXPECT_EQ(e->ckReadZil(&in, 20), 1) << "code " << r.code;
            EXPECT_NO_THROW(e->ckWriteZil(&out, 20)) << "code " << r.code;
            out.SetLength(0);
            in.SeekToBegin();
        } else if (r.code == 30) {
            EXPECT_EQ(e->ckReadZil(&in, 20), 0);
            EXPECT_NO_THROW(e->ckWriteZil(&out, 20));
            EXPECT_EQ(out.GetLength(), 0u);
        } else if (r.code > 7 && r.code != 99 && !text && !dimension && !symbolic && !leader) {
            EXPECT_EQ(e->ckReadZil(&in, 20), 0) << "code " << r.code;
            EXPECT_THROW(e->ckWriteZil(&out, 20), CFileException) << "code " << r.code;
        }
        if (r.code == 99) {
            // The older layouts hold no blocks: nothing is read or written, and that is a success.
            EXPECT_EQ(e->ckRead(&in), 1);
            EXPECT_EQ(e->ckReadOldV(&in, nullptr), 1);
            EXPECT_NO_THROW(e->ckWrite(&out));
            EXPECT_NO_THROW(e->ckWriteOldV(&out, nullptr));
            EXPECT_EQ(out.GetLength(), 0u);
            continue;
        }
        // The oldest-layout records are built (tests/db/file_native_oldest_test.cpp) for every
        // kind but the coordinate dimension, which that layout does not hold; the sheet's reads
        // nothing and fails, the spline's writes nothing (the section writes its points).
        if (r.code == 71 || r.code == 30) EXPECT_EQ(e->ckRead(&in), 0) << "code " << r.code;
        if (r.code == 71)
            EXPECT_THROW(e->ckWrite(&out), CFileException);
        else
            EXPECT_NO_THROW(e->ckWrite(&out)) << "code " << r.code;
        in.SeekToBegin();
        // The old-version bodies of the kinds old files hold are built
        // (tests/db/file_oldv_records_test.cpp): 64 zero bytes hold a whole body of the short
        // ones, and their writers never raise. Dimensions are never written in old-version form
        // (tests/db/oldvdim_read_test.cpp). Old-version files have no code for sheets, parts lists
        // or parametric entities: the sheet's reader refuses, the others read nothing, and none writes.
        if ((r.code >= 12 && r.code <= 20) || r.code == 71) {
            EXPECT_EQ(e->ckReadOldV(&in, nullptr), 0) << "code " << r.code;
            out.SetLength(0);
            EXPECT_NO_THROW(e->ckWriteOldV(&out, nullptr)) << "code " << r.code;
            EXPECT_EQ(out.GetLength(), 0u) << "code " << r.code;
            continue;
        }
        const bool noOldCode = r.code == 30 || r.code == 44 || r.code == 45 || r.code == 53 || r.code == 46 ||
                                r.code == 70;
        if (noOldCode) {
            EXPECT_EQ(e->ckReadOldV(&in, nullptr), r.code == 30 ? 0 : 1) << "code " << r.code;
            EXPECT_EQ(in.GetPosition(), 0u) << "code " << r.code;
            out.SetLength(0);
            EXPECT_NO_THROW(e->ckWriteOldV(&out, nullptr)) << "code " << r.code;
            EXPECT_EQ(out.GetLength(), 0u) << "code " << r.code;
            continue;
        }
        const bool wholeInZeros = (r.code >= 1 && r.code <= 5) || r.code == 7 || r.code == 21 || r.code == 25 ||
                                  r.code == 49 || r.code == 26 || r.code == 27;
        EXPECT_EQ(e->ckReadOldV(&in, nullptr), wholeInZeros ? 1 : 0) << "code " << r.code;
        EXPECT_NO_THROW(e->ckWriteOldV(&out, nullptr)) << "code " << r.code;
    }
}

TEST(EntityFactory, CopiesOfCreatedEntitiesOwnTheirParts) {
    // Copy every class through its copy constructor and assignment (the figure and family
    // bases included); both objects must free their own parts.
    for (const Row& r : kTable) {
        EntPtr e(CZlEnt::ckCreate(r.code, nullptr));
        e->m_pProp = std::make_unique<CZlProp>();
        e->m_pProp->ckExSet(0, ZlPropItem{u"a", u"1"});
        e->m_pPppTbl = std::make_unique<CZlPppTbl>();
        e->m_pPppTbl->ckIns(0, _CZlPpp{0, 607, 3});
        EntPtr other(CZlEnt::ckCreate(r.code, nullptr));
        *other = *e;
        ASSERT_NE(other->m_pProp, nullptr);
        EXPECT_NE(other->m_pProp.get(), e->m_pProp.get()) << "code " << r.code;
        EXPECT_NE(other->m_pPppTbl.get(), e->m_pPppTbl.get()) << "code " << r.code;
    }
}
