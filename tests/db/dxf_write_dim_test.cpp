// DXF writing of dimensions, blocks, parts lists and holes: the forms chosen by the block
// switch, the dimension styles shared between dimensions, the records of each kind, the
// settings a failed block write leaves, read back by the engine and by ezdxf.
#include "db/core/env.h"
#include "db/core/hole.h"
#include "db/dxf/records/dxf_records.h"
#include "db/special/block.h"
#include "db/special/plist.h"
#include "db/special/ref_ent.h"
#include "db/special/rpict.h"
#include "db/special/rsym.h"
#include "db/special/symb.h"
#include "db/text/font_table.h"
#include "db/text/llin.h"
#include "tests/db/dim_kinds_support.h"
#include "tests/db/dxf_write_support.h"
#include "tests/db/plist_support.h"

#include <QFile>

#include <cmath>
#include <cstring>
#include <map>

using namespace dxfwrite;

namespace {

// Carries each test through the same cycle: add() fills the root group, write() converts the
// drawing with a new CCnvDXF, hands the file to ezdxfClean() and returns what readBack() found.
// Afterwards cnv and file still belong to that last write, so a test can look into the converter
// or give the file to a script. Tests of single converter methods skip write(): they call
// tablesOnly(), use cnv directly and finish with brWriteDxfEnd().
class DxfWriteDim : public DrawingWriteFixture {
protected:
    // Adds the entity to the drawing's root group.
    template <class T> T* add(T* e) {
        // Tests go on changing the entity through the returned pointer and expect the written file
        // to show the change, so the group has to hold this very object and not a copy.
        group()->ckInc(e, 1, 0, nullptr);
        return e;
    }
    // Writes the drawing in the version with the block switch; the engine's space or null.
    const morrit::Space* write(const QString& name, int version, int blockSw, int* ok = nullptr) {
        // A new converter for each write keeps styles and block counters of an earlier write out
        // of this one. It also destroys the former converter, so pointers into the old cnv must
        // not be used after a second write().
        cnv = std::make_unique<CCnvDXF>(group());
        cnv->m_prms.m_out.m_nOutDataType = version;
        cnv->m_prms.m_out.m_nOutBlockSw = blockSw;
        // Runs after the version and block switch are set and before the conversion, so a test can
        // override any output parameter, these two included.
        tune(*cnv);
        file = path(name);
        const int r = cnv->coCDxfWrite(file);
        // Set before the early return: a null result by itself does not tell a failed write from a
        // file the engine could not read back.
        if (ok) *ok = r;
        if (!r) return nullptr;
        ezdxfClean(file);
        return readBack(file);
    }
    // The hook stays in place for later writes of the same test until another one is assigned.
    // Lambdas that capture loop variables by reference are therefore assigned anew in each round,
    // before write() calls them.
    std::function<void(CCnvDXF&)> tune = [](CCnvDXF&) {};
    // Block names of the file, in file order.
    static QStringList blockNames(const morrit::Space& sp) {
        QStringList out;
        for (const morrit::BlockEntry& b : sp.blocks)
            out << brGetText(1, b.name);
        return out;
    }
    // Compares without regard to case, as DXF does for block names, and returns the first match in
    // file order. Null means the block is not in the file, which several tests expect.
    static const morrit::BlockEntry* blockNamed(const morrit::Space& sp, const QString& name) {
        for (const morrit::BlockEntry& b : sp.blocks)
            if (brGetText(1, b.name).compare(name, Qt::CaseInsensitive) == 0) return &b;
        return nullptr;
    }
    static double real(const morrit::Record& r, int g) { return morrit::engGetItemReal(r, g); }
    QString file;
};

} // namespace

// The same eight dimensions are written under five pairs of version and switch. With switch 2 each
// must end as a DIMENSION or as an INSERT, so the two counts add up to 8: 6 + 2 under versions 1
// and 3, 5 + 3 under version 0.
TEST_F(DxfWriteDim, BlockSwitchChoosesTheForm) {
    // OFF: loose parts and POINTs; ON: a named block and an INSERT; SYMB: DIMENSION records
    // with anonymous blocks, except the oblique kind under the oldest version and the angles.
    for (int i : {0, 1, 4, 7, 11, 14, 18, 22})
        add(tvtest::dimKindAt(group(), i, 1.0, {i * 30.0, 0}));
    struct Row {
        int version, blockSw;
    } rows[] = {{3, 0}, {3, 1}, {3, 2}, {1, 2}, {0, 2}};
    for (const Row& row : rows) {
        // Packs the row into one number for the failure message: version 3 with switch 2 shows as
        // 32.
        SCOPED_TRACE(row.version * 10 + row.blockSw);
        const morrit::Space* sp =
            write(QStringLiteral("sw%1%2.dxf").arg(row.version).arg(row.blockSw), row.version, row.blockSw);
        ASSERT_TRUE(sp);
        const auto dims = recordsOf(sp->modelSpace, "DIMENSION");
        const auto inserts = recordsOf(sp->modelSpace, "INSERT");
        const auto points = recordsOf(sp->modelSpace, "POINT");
        const QStringList names = blockNames(*sp);
        if (row.blockSw == 0) {
            EXPECT_TRUE(dims.empty());
            // Only terminal marks (the chamfer's are always terminal-block INSERTs).
            for (const auto& ins : inserts)
                EXPECT_TRUE(textOf(ins, 2).startsWith(u'_')) << textOf(ins, 2).toStdString();
            EXPECT_FALSE(points.empty());
            EXPECT_FALSE(recordsOf(sp->modelSpace, "LINE").empty());
            // The checks below are about blocks, which this form does not make for the dimensions
            // themselves.
            continue;
        }
        EXPECT_TRUE(points.empty()); // the POINTs are in the blocks
        if (row.blockSw == 1) {
            EXPECT_TRUE(dims.empty());
            // The number in the name is a running counter: this dimension is the second one added
            // and gets CSTD2, while alone in a drawing it gets CSTD1. DIMC0 and DIMZ0 show 0 in
            // the same file, so they do not draw on that counter.
            EXPECT_TRUE(names.contains(QStringLiteral("CSTD2"))) << names.join(u',').toStdString();
            EXPECT_TRUE(names.contains(QStringLiteral("DIMC0")));
            EXPECT_TRUE(names.contains(QStringLiteral("DIMZ0")));
            // One INSERT for each dimension. Terminal marks are INSERTs too, but theirs belong
            // inside the dimension blocks; one left in model space would raise the count above 8.
            EXPECT_EQ(inserts.size(), 8u);
        } else {
            // The angle under the oldest version is a block; chamfer and coordinate always.
            const size_t expectDims = row.version == 0 ? 5u : 6u;
            EXPECT_EQ(dims.size(), expectDims);
            for (const auto& d : dims) {
                const QString b = textOf(d, 2);
                EXPECT_TRUE(b.startsWith(QStringLiteral("*D"))) << b.toStdString();
                // Group 2 names the block that holds the drawn picture of the dimension. A
                // DIMENSION whose block is not defined in the file would leave a reader without
                // that picture.
                EXPECT_TRUE(blockNamed(*sp, b)) << b.toStdString();
            }
            // Whatever did not become a record must be here as a block, so a dimension that is
            // lost or written twice shows up in this count.
            EXPECT_EQ(inserts.size(), 8u - expectDims);
        }
    }
}

// The block base and the INSERT both lie at the first point of the dimension, with scale 1. The
// two shifts cancel out, so the block content can keep drawing coordinates and still appear in its
// place.
TEST_F(DxfWriteDim, FirstLinearDimensionOfKindOneIsBlockCstd1) {
    auto* d = static_cast<CZlDiml*>(add(tvtest::dimKindAt(group(), 1, 2.0, {5, 7})));
    // Taken by value before the write, so the file is compared with the point as the test made it.
    const tagDVT2D first = d->m_diml.pts[0];
    const morrit::Space* sp = write(QStringLiteral("cstd.dxf"), 3, 1);
    ASSERT_TRUE(sp);
    const morrit::BlockEntry* b = blockNamed(*sp, QStringLiteral("CSTD1"));
    ASSERT_TRUE(b);
    EXPECT_NEAR(real(b->block, 10), first.x, 1e-12);
    EXPECT_NEAR(real(b->block, 20), first.y, 1e-12);
    const auto inserts = recordsOf(sp->modelSpace, "INSERT");
    ASSERT_EQ(inserts.size(), 1u);
    EXPECT_EQ(textOf(inserts[0], 2), QStringLiteral("CSTD1"));
    EXPECT_NEAR(real(inserts[0], 41), 1.0, 0);
    EXPECT_NEAR(real(inserts[0], 10), first.x, 1e-12);
}

TEST_F(DxfWriteDim, OtherWithStandardSwitchAnaExplodesOnlyItsKinds) {
    // Kinds 0 and 1 follow the standard switch (exploded); radius kinds follow their own.
    add(tvtest::dimKindAt(group(), 0, 1.0));
    add(tvtest::dimKindAt(group(), 1, 1.0, {40, 0}));
    add(tvtest::dimKindAt(group(), 7, 1.0, {80, 0}));
    // Block switch 3 hands the choice to the switches of the single kinds. Their numbers run the
    // other way from the block switch: here 2 explodes and 0 gives a DIMENSION record, while block
    // switch 0 explodes and 2 gives the record.
    tune = [](CCnvDXF& c) {
        c.m_prms.m_out.m_nOutStdDimSw = 2;
        c.m_prms.m_out.m_nOutRadDimSw = 0;
    };
    const morrit::Space* sp = write(QStringLiteral("other.dxf"), 3, 3);
    ASSERT_TRUE(sp);
    const auto dims = recordsOf(sp->modelSpace, "DIMENSION");
    ASSERT_EQ(dims.size(), 1u);
    // The lower three bits of group 70 hold the dimension type, and 4 is a radius. The mask
    // removes the added flags such as 32 and 128.
    EXPECT_EQ(morrit::engGetItemInt(dims[0], 70) & 7, 4);
    // The 6 points come from the two exploded dimensions. Those of the radius dimension would lie
    // in its block and not in model space.
    EXPECT_EQ(recordsOf(sp->modelSpace, "POINT").size(), 6u);
}

TEST_F(DxfWriteDim, LinearRecordTypeRotationAndMeasure) {
    // Horizontal: rotated type 0 at 0 degrees; parallel to its points at 30 degrees: aligned,
    // 30 degrees; group 42 the measured value at every scale; ezdxf agrees.
    for (double s : {1e-3, 1.0, 1e4, 1e7}) {
        for (double deg : {0.0, 30.0}) {
            SCOPED_TRACE(s * 100 + deg);
            // Starts each round with an empty drawing; otherwise the dimensions of earlier rounds
            // would be written again and the count of one record below would fail.
            base = std::make_unique<CZlBase>();
            const double a = deg * std::numbers::pi / 180;
            // The two points lie 10 * s apart at the angle of the round. For s = 1 and 30 degrees
            // p0 is (1, 2) and p1 about (9.66, 7), so the measure is 10 whatever the direction.
            const tagDVT2D p0{1 * s, 2 * s}, p1{p0.x + 10 * s * std::cos(a), p0.y + 10 * s * std::sin(a)};
            const tagDVT2D at{p0.x - 5 * s * std::sin(a), p0.y + 5 * s * std::cos(a)};
            auto* d = add(dimltest::makeDiml(group(), p0, p1, at, deg == 0.0 ? 0 : 2));
            (void)d;
            const morrit::Space* sp = write(QStringLiteral("lin.dxf"), 3, 2);
            ASSERT_TRUE(sp);
            const auto dims = recordsOf(sp->modelSpace, "DIMENSION");
            ASSERT_EQ(dims.size(), 1u);
            // The mask drops flag 128 alone, which has its own check below. Flag 32 stays in the
            // compared value, so a record that carries it fails here.
            EXPECT_EQ(morrit::engGetItemInt(dims[0], 70) & 127, deg == 0.0 ? 0 : 1);
            EXPECT_NEAR(real(dims[0], 50), deg, 1e-9);
            // The tolerance grows with the scale, because at s = 1e7 the measure is 1e8 and a
            // fixed 1e-9 would be finer than a double can hold there.
            EXPECT_NEAR(real(dims[0], 42), 10 * s, 1e-9 * s);
            EXPECT_EQ(morrit::engGetItemInt(dims[0], 70) & 128, 0);
            // Without group 1 a reader shows the measured value itself, which is right for a
            // dimension whose text the user has not replaced.
            EXPECT_FALSE(hasGroup(dims[0], 1));
        }
    }
}

TEST_F(DxfWriteDim, UserTextIsOverriddenWhereverItStands) {
    // A user text at the standard place keeps its override (group 1) without flag 128; moved,
    // it has both. Linear, angle, radius, diameter and half records; ezdxf reads the same text.
    const int kinds[] = {0, 4, 7, 11, 14};
    for (int place : {0, 1}) {
        SCOPED_TRACE(place);
        base = std::make_unique<CZlBase>();
        std::vector<QString> want;
        for (int i : kinds) {
            CZlDim* d = add(tvtest::dimKindAt(group(), i, 1.0, {i * 60.0, 0}));
            // The placement byte is the one thing that differs between the two rounds: 0 is the
            // standard place, 1 a moved text, and flag 128 of group 70 must follow it.
            d->m_dimAttr.m_byLeaderMode = BYTE(place);
            d->m_strAttr.m_str = QStringLiteral("参考%1").arg(i);
            d->m_dimAttr.ckSetDimA_textFlag(1);
            // Collected in the order of adding. The comparisons below pair record k with text k,
            // so they also need the records to come out in the order of the group.
            want.push_back(d->m_strAttr.m_str);
        }
        const morrit::Space* sp = write(QStringLiteral("usertext%1.dxf").arg(place), 3, 2);
        ASSERT_TRUE(sp);
        const auto dims = recordsOf(sp->modelSpace, "DIMENSION");
        ASSERT_EQ(dims.size(), want.size());
        for (size_t k = 0; k < dims.size(); ++k) {
            EXPECT_EQ(morrit::engGetItemInt(dims[k], 70) & 128, place == 0 ? 0 : 128) << k;
            EXPECT_EQ(textOf(dims[k], 1), want[k]) << k;
        }
        // Without a Python that has ezdxf the comparison by script is left out, but the engine's
        // checks above have already run and the next placement is still tested.
        if (tvtest::ezdxfPython().isEmpty()) continue;
        QByteArray json;
        QString why;
        ASSERT_TRUE(tvtest::ezdxfScriptOutput(
            QStringLiteral("import sys, json, ezdxf\n"
                           "doc = ezdxf.readfile(sys.argv[1])\n"
                           "print(json.dumps([d.dxf.get('text', '') for d in doc.modelspace().query('DIMENSION')]))\n"),
            {file}, &json, &why))
            << why.toStdString();
        const QJsonArray texts = QJsonDocument::fromJson(json).array();
        // Output that is not valid JSON gives an empty array in Qt, so this size check also
        // catches a broken script answer before the loop reads from it.
        ASSERT_EQ(size_t(texts.size()), want.size());
        for (size_t k = 0; k < want.size(); ++k)
            EXPECT_EQ(texts[int(k)].toString(), want[k]) << k;
    }
}

TEST_F(DxfWriteDim, StylesAreSharedByTheirComparedFields) {
    // Before AC2K the first dimension gets DIMSTYEX_1 and equal ones share it; a dimension
    // differing only in DIMTOL or DIMTAD shares it too; plain entities get STANDARD.
    auto* a = tvtest::dimKindAt(group(), 0, 1.0);
    auto* b = tvtest::dimKindAt(group(), 0, 2.0, {50, 0});
    auto* c = tvtest::dimKindAt(group(), 0, 1.0, {100, 0});
    add(a), add(b), add(c);
    tablesOnly();
    ASSERT_TRUE(cnv->_coCDxfZlDefDim2DimStyle());
    // The look-up makes a style when no equal one is stored and otherwise returns the stored name,
    // so the order of the calls decides the numbers: a creates the first style and b, larger and
    // elsewhere, finds it.
    EXPECT_EQ(cnv->_coCDxfGetDimStyle(a), QStringLiteral("DIMSTYEX_1"));
    EXPECT_EQ(cnv->_coCDxfGetDimStyle(b), QStringLiteral("DIMSTYEX_1"));
    CZlLine line(_CZlEntAttr(), {0, 0}, {1, 1});
    EXPECT_EQ(cnv->_coCDxfGetDimStyle(&line), QStringLiteral("STANDARD"));
    // Changed before its first look-up. The start terminal is among the compared fields, so c no
    // longer fits the first style and a second one is made.
    c->m_dimAttr.m_byTermStart = 3;
    EXPECT_EQ(cnv->_coCDxfGetDimStyle(c), QStringLiteral("DIMSTYEX_2"));
    // Two styles for four look-ups: the STANDARD name given to the plain line adds no entry to
    // this list.
    EXPECT_EQ(cnv->m_aDimStyleOut.size(), 2u);
    // The keyed look-up agrees with the field-by-field comparison.
    EXPECT_EQ(cnv->_coCDxfCompareDimStyle(*cnv->m_aDimStyleOut[0], *cnv->m_aDimStyleOut[1]), 0);
    // A copy, so the stored style stays as it is while single fields are varied against it.
    CDXFTabDimStyleMember_t x = *cnv->m_aDimStyleOut[0];
    x.m_nDIMTOL = 1;
    x.m_nDIMTAD = 7;
    EXPECT_EQ(cnv->_coCDxfCompareDimStyle(x, *cnv->m_aDimStyleOut[0]), 1);
    // The key has to leave out the same fields as the comparison. If it contained DIMTOL or
    // DIMTAD, a style that counts as equal would not be found by its key and would be stored a
    // second time.
    EXPECT_EQ(CCnvDXF::_coCDxfDimStyleKey(x), CCnvDXF::_coCDxfDimStyleKey(*cnv->m_aDimStyleOut[0]));
    // Minus zero equals zero in a comparison but has another bit pattern, so a key built from the
    // raw bits would tell the two apart. Both zeros must give one key.
    x.m_dDIMTP = -0.0;
    EXPECT_EQ(CCnvDXF::_coCDxfDimStyleKey(x), CCnvDXF::_coCDxfDimStyleKey(*cnv->m_aDimStyleOut[0]));
    // Such a small value must still count as different. It is what the text "+0" yields for DIMTP,
    // so rounding it to zero in the key or the comparison would merge that style with one without
    // a tolerance.
    x.m_dDIMTP = 1e-10;
    EXPECT_EQ(cnv->_coCDxfCompareDimStyle(x, *cnv->m_aDimStyleOut[0]), 0);
    EXPECT_NE(CCnvDXF::_coCDxfDimStyleKey(x), CCnvDXF::_coCDxfDimStyleKey(*cnv->m_aDimStyleOut[0]));
    brWriteDxfEnd();
}

TEST_F(DxfWriteDim, ValueTextGivesPostAndTolerances) {
    // "R" + value: DIMPOST "R<>"; "±" and a number: DIMTP = VEDEZ, DIMTOL 1; "+0": 1e-10;
    // the half dimension's terminal blocks.
    tablesOnly();
    ASSERT_TRUE(cnv->_coCDxfZlDefDim2DimStyle());
    // Looks up the style by name and returns the stored object, or null when the name is not in
    // the list, as with STANDARD. The styles are held by pointer, so an address returned earlier
    // stays valid when a later look-up lengthens the list.
    auto styleOf = [&](CZlDim* d) -> const CDXFTabDimStyleMember_t* {
        const QString n = cnv->_coCDxfGetDimStyle(d);
        for (const auto& s : cnv->m_aDimStyleOut)
            if (s->m_strName == n) return s.get();
        return nullptr;
    };
    // The dimensions of this test are never added to the drawing; the test owns them and passes
    // them straight to the style look-up.
    std::unique_ptr<CZlDim> r(tvtest::dimKindAt(group(), 7, 1.0));
    // The automatic text of a radius shows its symbol.
    r->m_strAttr.m_str = r->ckGetDimnAutoValueStr(group(), 0);
    ASSERT_TRUE(r->m_strAttr.m_str.startsWith(u'R')) << r->m_strAttr.m_str.toStdString();
    const auto* rs = styleOf(r.get());
    ASSERT_TRUE(rs);
    // "<>" is the place where a reader puts the measured value, so only the leading R of the text
    // is kept as fixed text.
    EXPECT_EQ(rs->m_strDIMPOST, QStringLiteral("R<>"));
    std::unique_ptr<CZlDim> l(tvtest::dimKindAt(group(), 0, 1.0));
    const QString lv = l->ckGetDimnAutoValueStr(group(), 0);
    // The automatic value with a tolerance behind it. The value must be recognised at the start of
    // the text; the rest then gives 0.1 for both DIMTP and DIMTM, and nothing is left over for
    // DIMPOST.
    l->m_strAttr.m_str = lv + QStringLiteral("±0.1");
    const auto* ls = styleOf(l.get());
    ASSERT_TRUE(ls);
    EXPECT_EQ(ls->m_nDIMTOL, 1);
    EXPECT_DOUBLE_EQ(ls->m_dDIMTP, 0.1);
    EXPECT_DOUBLE_EQ(ls->m_dDIMTM, 0.1);
    EXPECT_TRUE(ls->m_strDIMPOST.isEmpty());
    // The same dimension with a new text is looked up again. Its upper tolerance now differs, so
    // it receives a style of its own and does not alter the one found before.
    l->m_strAttr.m_str = lv + QStringLiteral("+0");
    const auto* zs = styleOf(l.get());
    ASSERT_TRUE(zs);
    // A tolerance of zero that was written out is stored as a tiny number, which keeps it distinct
    // from a style that has no tolerance.
    EXPECT_DOUBLE_EQ(zs->m_dDIMTP, 1e-10);
    std::unique_ptr<CZlDim> h(tvtest::dimKindAt(group(), 14, 1.0));
    const auto* hs = styleOf(h.get());
    ASSERT_TRUE(hs);
    // A half dimension is drawn at one end only: the first end has no mark and its extension and
    // dimension lines are suppressed by DIMSE1 and DIMSD1, while the second end carries the arrow.
    EXPECT_EQ(hs->m_strDIMBLK1, QStringLiteral("_NONE"));
    EXPECT_EQ(hs->m_strDIMBLK2, QStringLiteral("_OPEN30"));
    EXPECT_EQ(hs->m_nDIMSE1, 1);
    EXPECT_EQ(hs->m_nDIMSD1, 1);
    brWriteDxfEnd();
}

TEST_F(DxfWriteDim, HoleCentreLinesAndForms) {
    struct Row {
        // The length is twice the radius plus the overhang on both sides. With r = 10 and an
        // extension of 3 it is 2 * (10 + 3) = 26. With an extension of 0 the overhang is a tenth
        // of the radius: 2 * (10 + 1) = 22.
        double ext, length;
        int blockSw, pointerSw;
        bool block;
    } rows[] = {{0, 22, 1, 0, true}, {3, 26, 1, 0, true}, {0, 22, 3, 1, false}, {0, 22, 0, 0, false}};
    for (const Row& row : rows) {
        for (double s : {1e-3, 1.0, 1e7}) {
            SCOPED_TRACE(row.ext * 10 + row.blockSw + s);
            base = std::make_unique<CZlBase>();
            auto* h = new CZlHole();
            h->vc = {4 * s, -3 * s};
            h->r = 10 * s;
            h->m_dExtLen = row.ext * s;
            // The centre lines are turned by this angle, so their lengths are measured with hypot
            // from the end points and not read from one coordinate.
            h->m_dAngle = 0.3;
            add(h);
            // This switch matters in the row with block switch 3, where the kinds follow their own
            // switches; there the value 1 writes the hole loose.
            tune = [&](CCnvDXF& c) { c.m_prms.m_out.m_nOutPointerSw = row.pointerSw; };
            const morrit::Space* sp = write(QStringLiteral("hole.dxf"), 3, row.blockSw);
            ASSERT_TRUE(sp);
            const morrit::BlockEntry* b = blockNamed(*sp, QStringLiteral("HOLE0"));
            EXPECT_EQ(b != nullptr, row.block);
            // The same two lines and the circle are expected in both forms; only the list that has
            // to contain them changes.
            const morrit::RecordList& list = b ? b->records : sp->modelSpace;
            const auto lines = recordsOf(list, "LINE");
            ASSERT_EQ(lines.size(), 2u);
            EXPECT_EQ(recordsOf(list, "CIRCLE").size(), 1u);
            for (const auto& l : lines)
                EXPECT_NEAR(std::hypot(real(l, 11) - real(l, 10), real(l, 21) - real(l, 20)), row.length * s,
                            1e-9 * s);
            EXPECT_EQ(recordsOf(sp->modelSpace, "INSERT").size(), row.block ? 1u : 0u);
        }
    }
}

TEST_F(DxfWriteDim, PartsListIsAlwaysABlockWithFramesRulesAndTexts) {
    for (int k = 0; k < 2; ++k) {
        auto* p = new CZlPlist();
        p->m_vtOrg = {k * 100.0, 0};
        p->m_byPlace = 1;
        p->m_dTitleH = 8;
        p->m_dPitch = 6;
        // The count includes the title row. Three rows need two inner rules, one at the title and
        // one between the two value rows; with the four frame lines and one column rule that makes
        // 7.
        p->m_wRows = 3;
        p->m_wCols = 2;
        p->ckSetCols({tagZlPLISTCOL{20, 0, 0}, tagZlPLISTCOL{30, 0, 0}});
        // A tab parts the cells and a line break the rows. The second row has one cell, and the
        // empty cell beside it must not produce a TEXT.
        p->m_str = QStringLiteral("P\tQ\r\nR");
        p->m_mcColor2.setIndex(3);
        p->m_mcVal.setIndex(5);
        add(p);
    }
    const morrit::Space* sp = write(QStringLiteral("plist.dxf"), 3, 0);
    ASSERT_TRUE(sp);
    for (const char* name : {"PLIST0", "PLIST1"}) {
        const morrit::BlockEntry* b = blockNamed(*sp, QString::fromLatin1(name));
        ASSERT_TRUE(b) << name;
        EXPECT_EQ(recordsOf(b->records, "LINE").size(), 7u); // 4 frame, title, 1 row, 1 column
        QStringList texts;
        for (const auto& t : recordsOf(b->records, "TEXT"))
            texts << textOf(t, 1);
        // Sorted so that the test does not depend on the order in which the cells are written.
        texts.sort();
        EXPECT_EQ(texts, (QStringList{QStringLiteral("P"), QStringLiteral("Q"), QStringLiteral("R")}));
    }
    // Block switch 0 explodes other entities, but each parts list still appears as one INSERT.
    EXPECT_EQ(recordsOf(sp->modelSpace, "INSERT").size(), 2u);
}

TEST_F(DxfWriteDim, FailedMemberWriteLeavesTheDrawingAsItWas) {
    // A scaled block whose member fails (its hole block name exists already): the write fails
    // and the paper scale, the converter's group and block name are as they were.
    auto* b = new CZlBlock(group());
    b->m_vtIns = {1, 1};
    b->m_dZScale = 2.0;
    b->m_dwMode |= 0x10000;
    auto* h = new CZlHole();
    h->vc = {3, 3};
    h->r = 2;
    b->thisGrp()->ckInc(h, 1, 0, nullptr);
    add(b);
    CZlEnv* env = base->ckGetCZlEnv();
    double before = 0;
    env->ckGetPScale(&before, nullptr);
    tablesOnly();
    CDXFBlockMember_t taken;
    taken.m_strName = QStringLiteral("HOLE0");
    // Takes the name the first hole block of a drawing receives. The outer block can then be
    // started, and the failure comes from its member, in the middle of the write.
    ASSERT_TRUE(brWriteDxfBlockData(cnv->m_hDb, cnv->m_hOwner, taken));
    const CZlEntGrp* grp = cnv->m_pEntGrp;
    // A name that is neither empty nor one the converter would give, so a name put back can be
    // told from one that was merely cleared.
    cnv->m_strBlockName = QStringLiteral("OUTER");
    EXPECT_EQ(cnv->_coCDxfEntity2DXF(b, nullptr), 0);
    double after = 0;
    env->ckGetPScale(&after, nullptr);
    EXPECT_EQ(after, before);
    EXPECT_EQ(cnv->m_pEntGrp, grp);
    EXPECT_EQ(cnv->m_strBlockName, QStringLiteral("OUTER"));
    // Scale 1 and depth 0 are the values outside of any block. Left at the values of the failed
    // block, they would carry over into whatever this converter writes next.
    EXPECT_EQ(cnv->m_dScale2, 1.0);
    EXPECT_EQ(cnv->m_nBlockDepth, 0);
    brWriteDxfEnd();
}

TEST_F(DxfWriteDim, ScaledBlockIsDefinedSmallAndInsertedAtItsScale) {
    auto* b = new CZlBlock(group());
    b->m_vtIns = {0, 0};
    b->m_dZScale = 2.0;
    b->m_dwMode |= 0x10000;
    b->thisGrp()->ckInc(new CZlLine(_CZlEntAttr(), {0, 0}, {10, 0}), 1, 0, nullptr);
    add(b);
    const morrit::Space* sp = write(QStringLiteral("scaled.dxf"), 3, 1);
    ASSERT_TRUE(sp);
    const morrit::BlockEntry* blk = blockNamed(*sp, QStringLiteral("BLK0"));
    ASSERT_TRUE(blk);
    const auto lines = recordsOf(blk->records, "LINE");
    ASSERT_EQ(lines.size(), 1u);
    // The member is stored at 1/2 of its size, so its end at 10 becomes 5; the INSERT with scale 2
    // brings it back to 10.
    EXPECT_NEAR(real(lines[0], 11), 5.0, 1e-12);
    const auto inserts = recordsOf(sp->modelSpace, "INSERT");
    ASSERT_EQ(inserts.size(), 1u);
    // Groups 41 and 42 are the scales in X and Y. They must be equal, or the content would be
    // distorted.
    EXPECT_NEAR(real(inserts[0], 41), 2.0, 0);
    EXPECT_NEAR(real(inserts[0], 42), 2.0, 0);
}

TEST_F(DxfWriteDim, BlockSwitchOffWritesMembersLoose) {
    auto* b = new CZlBlock(group());
    b->m_vtIns = {0, 0};
    b->thisGrp()->ckInc(new CZlLine(_CZlEntAttr(), {2, 3}, {10, 0}), 1, 0, nullptr);
    add(b);
    const morrit::Space* sp = write(QStringLiteral("off.dxf"), 3, 0);
    ASSERT_TRUE(sp);
    const auto lines = recordsOf(sp->modelSpace, "LINE");
    ASSERT_EQ(lines.size(), 1u);
    // The insertion point is the origin and the block is not scaled, so the loose line keeps its
    // coordinates exactly.
    EXPECT_NEAR(real(lines[0], 10), 2.0, 0);
    EXPECT_TRUE(recordsOf(sp->modelSpace, "INSERT").empty());
    EXPECT_FALSE(blockNamed(*sp, QStringLiteral("BLK0")));
}

namespace {

// Every DIMENSION of the file: whether its block and style exist, its group 42.
const char* const kDimCheckScript = R"PY(
import sys, json, ezdxf
doc = ezdxf.readfile(sys.argv[1])
blocks = set(b.name.upper() for b in doc.blocks)
styles = set(s.dxf.name.upper() for s in doc.dimstyles)
out = []
for d in doc.modelspace().query("DIMENSION"):
    out.append({"block": d.dxf.geometry.upper() in blocks, "style": d.dxf.dimstyle.upper() in styles,
                "type": d.dxf.dimtype, "measure": d.dxf.get("actual_measurement", None)})
print(json.dumps(out))
)PY";

} // namespace

TEST_F(DxfWriteDim, EzdxfFindsBlocksStylesAndMeasures) {
    // Every kind as a record where it has one, in every version with handles and before them.
    std::vector<std::pair<int, double>> linear; // record order: kind, expected measure
    for (int i = 0; i < tvtest::kDimKinds; ++i) {
        CZlDim* d = add(tvtest::dimKindAt(group(), i, 1.0 + i, {i * 200.0, 0}));
        const int type = d->ckType();
        // These types have no DIMENSION record and are written as blocks. They stay in the drawing
        // but out of the expected list, which is matched with the records by position.
        if (type == 18 || type == 19 || type == 71) continue;
        int n = 0;
        tagDVT2D* fp = d->ckGetPaFeatureVts(&n, nullptr, nullptr);
        // Worked out from the feature points of the entity and not from anything the converter
        // wrote, so it is an independent value for group 42.
        linear.emplace_back(type, CZlDim::s_ckGetDimnAutoValue(d->m_dimAttr.ckGetDimKind(), fp, 0));
    }
    // Version 0 is not in this loop because the oblique kind becomes a named block there, and the
    // number of records would no longer match the list.
    for (int version : {1, 2, 3}) {
        SCOPED_TRACE(version);
        const morrit::Space* sp = write(QStringLiteral("all%1.dxf").arg(version), version, 2);
        ASSERT_TRUE(sp);
        if (tvtest::ezdxfPython().isEmpty()) continue;
        QByteArray json;
        QString why;
        ASSERT_TRUE(tvtest::ezdxfScriptOutput(QString::fromLatin1(kDimCheckScript), {file}, &json, &why))
            << why.toStdString();
        const QJsonArray dims = QJsonDocument::fromJson(json).array();
        ASSERT_EQ(size_t(dims.size()), linear.size());
        for (int k = 0; k < dims.size(); ++k) {
            const QJsonObject o = dims[k].toObject();
            EXPECT_TRUE(o[QStringLiteral("block")].toBool()) << k;
            EXPECT_TRUE(o[QStringLiteral("style")].toBool()) << k;
            const int t = linear[size_t(k)].first;
            // The measure is compared for the linear types 12 and 20 and from version 2 on. Blocks
            // and styles are checked for all records in all three versions.
            if ((t == 12 || t == 20) && version >= 2)
                EXPECT_NEAR(o[QStringLiteral("measure")].toDouble(), linear[size_t(k)].second, 1e-9) << k;
        }
    }
}

TEST_F(DxfWriteDim, OutputLineWidthOfTheSecondPenOnEveryRecord) {
    for (int i : {0, 4, 7, 11, 14}) {
        CZlDim* d = add(tvtest::dimKindAt(group(), i, 1.0, {i * 50.0, 0}));
        // Pen numbers count from 1 and the width table from 0: pen 3 takes entry 2, which is 5 *
        // (2 + 1) = 15. Taking entry 3 by mistake would give 20.
        d->m_byPen2 = 3;
    }
    tune = [](CCnvDXF& c) {
        c.m_prms.m_out.m_nOutLineWidthSw = 1;
        for (int k = 0; k < 8; ++k)
            c.m_prms.m_out.m_nOutLineWidth[k] = 5 * (k + 1);
    };
    const morrit::Space* sp = write(QStringLiteral("lw.dxf"), 3, 2);
    ASSERT_TRUE(sp);
    const auto dims = recordsOf(sp->modelSpace, "DIMENSION");
    ASSERT_EQ(dims.size(), 5u);
    for (const auto& d : dims)
        EXPECT_EQ(morrit::engGetItemInt(d, 370), 15);
}

TEST_F(DxfWriteDim, ReferencePictureIsAnExternalBlock) {
    auto* p = new CZlRpict(group());
    p->m_vtIns = {7, 8};
    p->coSetPathRef(QStringLiteral("C:\\drawings\\sub\\pic.tvg"));
    add(p);
    const morrit::Space* sp = write(QStringLiteral("rpic.dxf"), 3, 1);
    ASSERT_TRUE(sp);
    const morrit::BlockEntry* b = blockNamed(*sp, QStringLiteral("RPIC0"));
    ASSERT_TRUE(b);
    // 36 is 32 + 4: flag 4 marks the block as an external reference, flag 32 as a resolved one.
    EXPECT_EQ(morrit::engGetItemInt(b->block, 70), 36);
    // The written path has lost its drive letter and the file extension, and its backslashes have
    // become slashes.
    EXPECT_EQ(textOf(b->block, 1), QStringLiteral("/drawings/sub/pic"));
    EXPECT_EQ(b->records.count(), 1u); // the BLOCK record only
    const auto inserts = recordsOf(sp->modelSpace, "INSERT");
    ASSERT_EQ(inserts.size(), 1u);
    EXPECT_NEAR(real(inserts[0], 10), 7, 0);
    // The oldest version leaves reference pictures out.
    const morrit::Space* old = write(QStringLiteral("rpic_old.dxf"), 0, 1);
    // Leaving the picture out does not count as an error: the write itself must still succeed.
    ASSERT_TRUE(old);
    EXPECT_FALSE(blockNamed(*old, QStringLiteral("RPIC0")));
}

TEST_F(DxfWriteDim, ExistingBlockNameFailsTheWrite) {
    auto* s = new CZlSymb();
    s->m_vtIns = {1, 2};
    add(s);
    tablesOnly();
    CDXFBlockMember_t taken;
    taken.m_strName = QStringLiteral("S0");
    // The first symbol block of a drawing is called S0. With the name already taken, the
    // definition must be refused and the converter must report 0 rather than insert a foreign
    // block.
    ASSERT_TRUE(brWriteDxfBlockData(cnv->m_hDb, cnv->m_hOwner, taken));
    cnv->m_prms.m_out.m_nOutBlockSw = 1;
    EXPECT_EQ(cnv->_coCDxfEntity2DXF(s, nullptr), 0);
    // The name was empty before the call, so the refused S0 must not remain in it.
    EXPECT_TRUE(cnv->m_strBlockName.isEmpty());
    brWriteDxfEnd();
    // Exploded, a symbol writes nothing of its own.
    tablesOnly();
    cnv->m_prms.m_out.m_nOutBlockSw = 0;
    // Having nothing to write is a success and returns 1, unlike the refused block above.
    EXPECT_EQ(cnv->_coCDxfEntity2DXF(s, nullptr), 1);
    brWriteDxfEnd();
}

TEST_F(DxfWriteDim, WipeoutOnlyWhilePopInEntitiesAreLeftOut) {
    auto* b = new CZlBlock(group());
    b->m_vtIns = {0, 0};
    b->m_dwMode |= 0x3000;
    // The line runs diagonally, so the extents of the block are a box of 10 by 4, and that is the
    // area the WIPEOUT has to cover.
    b->thisGrp()->ckInc(new CZlLine(_CZlEntAttr(), {0, 0}, {10, 4}), 1, 0, nullptr);
    // The extents are computed after the member is in place, since they depend on it.
    b->ckCalReg2D(nullptr, group());
    add(b);
    for (int hidden : {0, 1, 2}) {
        SCOPED_TRACE(hidden);
        tune = [&](CCnvDXF& c) { c.m_prms.m_out.m_nOutHiddenPictSw = hidden; };
        const morrit::Space* sp = write(QStringLiteral("wipe%1.dxf").arg(hidden), 3, 1);
        ASSERT_TRUE(sp);
        const auto w = recordsOf(sp->modelSpace, "WIPEOUT");
        EXPECT_EQ(w.size(), hidden == 0 ? 1u : 0u);
        if (!w.empty()) {
            // Group 11 is the X part of the horizontal edge vector and group 22 the Y part of the
            // vertical one, so they give the width 10 and the height 4.
            EXPECT_NEAR(real(w[0], 11), 10, 1e-9);
            EXPECT_NEAR(real(w[0], 22), 4, 1e-9);
        }
    }
}

TEST_F(DxfWriteDim, DimensionTextsOfOldVersionsAndStdOutputUseTheStrokeFont) {
    // A TrueType dimension text keeps its Windows-font style only from R13 on with WIN output.
    CZlDim* d = add(tvtest::dimKindAt(group(), 0, 1.0));
    d->m_strAttr.m_font.m_iFont =
        base->theZlFont().ckGetFontID(QStringLiteral("IPAGothic"), 1, CZlFont::KIND_TRUETYPE);
    // Font number 0 would mean that the TrueType face was not found, and the rows below would then
    // compare nothing but stroke fonts.
    ASSERT_NE(d->m_strAttr.m_font.m_iFont, 0);
    struct Row {
        int version, winFontSw;
        bool trueType;
    } rows[] = {{1, 0, false}, {2, 0, true}, {3, 0, true}, {3, 1, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.version * 10 + row.winFontSw);
        tune = [&](CCnvDXF& c) { c.m_prms.m_out.m_nOutWinFontSw = row.winFontSw; };
        const morrit::Space* sp =
            write(QStringLiteral("font%1%2.dxf").arg(row.version).arg(row.winFontSw), row.version, 0);
        ASSERT_TRUE(sp);
        const auto texts = recordsOf(sp->modelSpace, "TEXT");
        ASSERT_FALSE(texts.empty());
        for (const auto& t : texts)
            EXPECT_EQ(textOf(t, 7).startsWith(QStringLiteral("WINFONT"), Qt::CaseInsensitive), row.trueType)
                << textOf(t, 7).toStdString();
    }
    // The writer may use another font for the output, but it must not store that choice in the
    // entity.
    EXPECT_NE(d->m_strAttr.m_font.m_iFont, 0); // the drawing keeps its font
    // The dimension style names the stroke text style under STD output.
    for (int winFontSw : {0, 1}) {
        tune = [&](CCnvDXF& c) { c.m_prms.m_out.m_nOutWinFontSw = winFontSw; };
        ASSERT_TRUE(write(QStringLiteral("fontstyle%1.dxf").arg(winFontSw), 3, 2));
        // The converter of the last write is still there, so its style list can be checked. One
        // dimension must have made exactly one style.
        ASSERT_EQ(cnv->m_aDimStyleOut.size(), 1u);
        // The style refers to its text style by handle, so the handles are compared. With the
        // switch at 0 it must be some other text style, which keeps the check from passing for
        // both values.
        EXPECT_EQ(cnv->m_aDimStyleOut[0]->m_strDIMTXSTY ==
                      cnv->_coCDxfGetTextStyleHndl(QStringLiteral("DIMSTANDARD")),
                  winFontSw == 1);
    }
}

TEST_F(DxfWriteDim, ExplodedReferencePictureIsMarkedByItsPath) {
    auto* p = new CZlRpict(group());
    p->m_vtIns = {7, 8};
    p->coSetPathRef(QStringLiteral("D:\\a\\pic.v2.tvg"));
    add(p);
    const morrit::Space* sp = write(QStringLiteral("rpic_off.dxf"), 3, 0);
    ASSERT_TRUE(sp);
    const auto texts = recordsOf(sp->modelSpace, "TEXT");
    ASSERT_EQ(texts.size(), 1u);
    // Only the last extension is removed: "pic.v2.tvg" becomes "pic.v2", and the earlier dot stays
    // in the name.
    EXPECT_EQ(textOf(texts[0], 1), QStringLiteral("Xref \"/a/pic.v2\""));
    EXPECT_TRUE(recordsOf(sp->modelSpace, "INSERT").empty());
}

namespace {

// A symbol-file reference whose contents count as loaded from its file as it stands now.
class DxfWriteLoadedRsym : public CZlRsym {
public:
    using CZlRsym::CZlRsym;
    void markLoaded() {
        // Reads the time of the file as it is now, so the path must be set and the file must exist
        // before this is called. A file changed later would no longer match the stored time.
        _kGetFileTvTime(theZlPathRef(), m_tmFile);
        m_dwLoad = LOAD_DONE;
    }
};

// A line that reports a parameter entity's type code.
template <int Type> class DxfWriteTypedLine : public CZlLine {
public:
    using CZlLine::CZlLine;
    int ckType() override { return Type; }
    // The copy must be of this class too. The inherited duplicate would not carry the special type
    // code, and a copied parameter entity would then look like an ordinary line.
    CKObjZil* ckDup(CZlEntGrp*) override { return new DxfWriteTypedLine(*this); }
};

} // namespace

TEST_F(DxfWriteDim, ReferenceCopiedIntoABlock) {
    // Placement, the path in use as name, symbol mark and origin kind; the loaded entities
    // copied deselected without parameter entities; an empty reference gets the no-file flag.
    const QString file = path(QStringLiteral("part.tvg"));
    {
        // One byte is enough, since the contents of the reference are put in by hand. The inner
        // scope closes the file before markLoaded() takes its time.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    auto* r = new DxfWriteLoadedRsym(group());
    r->m_vtIns = {7, 8};
    r->m_dScale = 2.0;
    r->m_dAngle = 0.5;
    r->coSetPathRef(file);
    auto* l = new CZlLine(_CZlEntAttr(), {10, 10}, {20, 10});
    // Selected on purpose, so that the test can see the copy being deselected while the original
    // keeps its selection.
    l->_ckSelOn();
    r->thisGrp()->ckInc(l, 1, 0, nullptr);
    r->thisGrp()->ckInc(new DxfWriteTypedLine<44>(_CZlEntAttr(), {0, 0}, {1, 1}), 1, 0, nullptr);
    r->thisGrp()->ckInc(new DxfWriteTypedLine<70>(_CZlEntAttr(), {0, 0}, {1, 1}), 1, 0, nullptr);
    r->markLoaded();
    add(r);
    // This block is not added to the drawing, so the test owns it and frees it through the deleter
    // for these objects.
    std::unique_ptr<CZlBlock, CKObjZilDel> b(new CZlBlock(group()));
    ASSERT_EQ(r->_ckCopy2Block(b.get(), 0), 1);
    EXPECT_EQ(b->m_strName, file);
    EXPECT_EQ(b->m_vtIns.x, 7.0);
    EXPECT_EQ(b->m_vtIns.y, 8.0);
    EXPECT_EQ(b->m_dScale, 2.0);
    EXPECT_EQ(b->m_dAngle, 0.5);
    EXPECT_EQ(b->coIsBlkSymb(), 1);
    // The origin tells the two kinds of reference apart: 2 for a symbol reference, 3 for the
    // picture reference further down.
    EXPECT_EQ(b->coGetBlkFrom(), 2);
    EXPECT_EQ(b->coIsNoRefFile(), 0);
    // Of the three entities the two with type codes 44 and 70 are left out, which leaves the plain
    // line.
    ASSERT_EQ(b->thisGrp()->ckGetEntCn(), 1);
    CZlEnt* copy = b->thisGrp()->ckGetEntAt(0);
    EXPECT_EQ(copy->ckType(), l->ckType());
    EXPECT_FALSE(copy->ckIsSelected());
    EXPECT_TRUE(l->ckIsSelected()); // the reference keeps its contents as they were
    EXPECT_EQ(r->thisGrp()->ckGetEntCn(), 3);

    // A picture reference whose file is missing and which holds nothing.
    std::unique_ptr<CZlRpict, CKObjZilDel> p(new CZlRpict(group()));
    p->coSetPathRef(QStringLiteral("C:\\nowhere\\gone.tvg"));
    std::unique_ptr<CZlBlock, CKObjZilDel> e(new CZlBlock(group()));
    // An empty reference with a missing file is still copied with success; the flag checked below
    // is what tells that there was no file.
    ASSERT_EQ(p->_ckCopy2Block(e.get(), 0), 1);
    EXPECT_EQ(e->coIsBlkSymb(), 0);
    EXPECT_EQ(e->coGetBlkFrom(), 3);
    EXPECT_EQ(e->coIsNoRefFile(), 1);
    EXPECT_EQ(e->thisGrp()->ckGetEntCn(), 0);
}

TEST_F(DxfWriteDim, ReferenceSymbolContentIsBasedAtTheOrigin) {
    // In a block the content is moved by minus the reference point (block base 0, INSERT at
    // the point); exploded it stays where the drawing shows it. The reference is unchanged.
    for (double s : {1e-3, 1.0, 1e7}) {
        SCOPED_TRACE(s);
        base = std::make_unique<CZlBase>();
        const QString file = path(QStringLiteral("sym.tvg"));
        {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("x");
        }
        auto* r = new DxfWriteLoadedRsym(group());
        r->m_vtIns = {7 * s, 8 * s};
        r->coSetPathRef(file);
        r->thisGrp()->ckInc(new CZlLine(_CZlEntAttr(), {10 * s, 10 * s}, {20 * s, 10 * s}), 1, 0, nullptr);
        r->markLoaded();
        add(r);
        // The same reference is written twice, first as a block and then exploded. If the first
        // write had left its content shifted, the second would show it.
        for (int blockSw : {1, 0}) {
            SCOPED_TRACE(blockSw);
            const morrit::Space* sp = write(QStringLiteral("rsym%1.dxf").arg(blockSw), 3, blockSw);
            ASSERT_TRUE(sp);
            const morrit::BlockEntry* b = blockNamed(*sp, QStringLiteral("RSYM0"));
            ASSERT_EQ(b != nullptr, blockSw == 1);
            const morrit::RecordList& list = b ? b->records : sp->modelSpace;
            const auto lines = recordsOf(list, "LINE");
            ASSERT_EQ(lines.size(), 1u);
            // For s = 1 the line from (10, 10) to (20, 10) is stored in the block as (3, 2) to
            // (13, 2), and the INSERT at (7, 8) moves it back. Exploded, there is no INSERT, so no
            // shift may be taken off.
            const double dx = blockSw ? 7 * s : 0.0, dy = blockSw ? 8 * s : 0.0;
            EXPECT_NEAR(real(lines[0], 10), 10 * s - dx, 1e-12 * s);
            EXPECT_NEAR(real(lines[0], 20), 10 * s - dy, 1e-12 * s);
            EXPECT_NEAR(real(lines[0], 11), 20 * s - dx, 1e-12 * s);
            const auto inserts = recordsOf(sp->modelSpace, "INSERT");
            if (b) {
                EXPECT_NEAR(real(b->block, 10), 0.0, 0);
                EXPECT_NEAR(real(b->block, 20), 0.0, 0);
                ASSERT_EQ(inserts.size(), 1u);
                EXPECT_NEAR(real(inserts[0], 10), 7 * s, 0);
                EXPECT_NEAR(real(inserts[0], 20), 8 * s, 0);
            } else {
                EXPECT_TRUE(inserts.empty());
            }
            ASSERT_EQ(r->thisGrp()->ckGetEntCn(), 1);
            auto* kept = dynamic_cast<CZlLine*>(r->thisGrp()->ckGetEntAt(0));
            ASSERT_TRUE(kept);
            // Compared exactly: the shift has to be made on a copy, as moving the original there
            // and back could leave rounding errors at some scales.
            EXPECT_EQ(kept->vs().x, 10 * s);
            EXPECT_EQ(kept->vs().y, 10 * s);
        }
    }
}

TEST_F(DxfWriteDim, ObliqueKindUnderTheOldestVersionIsANamedBlock) {
    add(tvtest::dimKindAt(group(), 3, 1.0)); // kind 6
    add(tvtest::dimKindAt(group(), 0, 1.0, {60, 0}));
    const morrit::Space* sp = write(QStringLiteral("sslt.dxf"), 0, 2);
    ASSERT_TRUE(sp);
    // The block takes number 1 although it is a named one, so the anonymous block that follows is
    // *D2 and not *D1.
    EXPECT_TRUE(blockNamed(*sp, QStringLiteral("SSLT1")));
    const auto dims = recordsOf(sp->modelSpace, "DIMENSION");
    ASSERT_EQ(dims.size(), 1u);
    EXPECT_EQ(textOf(dims[0], 2), QStringLiteral("*D2")); // one counter for every name
    const auto inserts = recordsOf(sp->modelSpace, "INSERT");
    ASSERT_EQ(inserts.size(), 1u);
    EXPECT_EQ(textOf(inserts[0], 2), QStringLiteral("SSLT1"));
}

TEST_F(DxfWriteDim, LeaderLineStyleNamesItsTerminalBlock) {
    tablesOnly();
    ASSERT_TRUE(cnv->_coCDxfZlDefDim2DimStyle());
    const tagDVT2D pts[2] = {{0, 0}, {5, 5}};
    // The size 2.5 passed here must come back as the arrow size DIMASZ of the style.
    CZlLlin leader(_CZlEntAttr(), 2, pts, 2.5, 3);
    const QString name = cnv->_coCDxfGetDimStyle(&leader);
    ASSERT_EQ(cnv->m_aDimStyleOut.size(), 1u);
    const CDXFTabDimStyleMember_t& s = *cnv->m_aDimStyleOut[0];
    EXPECT_EQ(name, s.m_strName);
    EXPECT_EQ(s.m_strDIMBLK, QStringLiteral("_SMALL"));
    // With DIMSAH at 0 one block, DIMBLK, serves both ends, unlike the half dimension, which names
    // a block for each end.
    EXPECT_EQ(s.m_nDIMSAH, 0);
    EXPECT_DOUBLE_EQ(s.m_dDIMASZ, 2.5);
    // Checked first because the comparison below would also hold if the style and the block
    // look-up both gave an empty handle.
    EXPECT_FALSE(s.m_strDIMLDRBLK.isEmpty());
    EXPECT_EQ(s.m_strDIMLDRBLK, cnv->_coCDxfGetBlockHndl(QStringLiteral("_SMALL")));
    brWriteDxfEnd();
}

TEST_F(DxfWriteDim, PartsListCellsByRowColumnAndTitleSide) {
    // Title cells in the second colour, value cells in the value colour; a leading tab leaves
    // the first column empty; the title row at the top or at the bottom.
    for (int bottom : {0, 1}) {
        SCOPED_TRACE(bottom);
        base = std::make_unique<CZlBase>();
        CZlPlist* p = plisttest::table(3, plisttest::cols({20.0, 30.0}), QStringLiteral("P\tQ\r\n\tR"));
        p->m_byTitleBottom = BYTE(bottom);
        add(p);
        const morrit::Space* sp = write(QStringLiteral("cells.dxf"), 3, 1);
        ASSERT_TRUE(sp);
        const morrit::BlockEntry* b = blockNamed(*sp, QStringLiteral("PLIST0"));
        ASSERT_TRUE(b);
        std::map<QString, morrit::Record> byText;
        for (const auto& t : recordsOf(b->records, "TEXT"))
            byText[textOf(t, 1)] = t;
        // The map holds one entry for each different text, so three entries prove that no cell is
        // missing. It also means that the look-ups by name below find records and do not insert
        // empty ones.
        ASSERT_EQ(byText.size(), 3u);
        const auto& P = byText[QStringLiteral("P")];
        const auto& Q = byText[QStringLiteral("Q")];
        const auto& R = byText[QStringLiteral("R")];
        EXPECT_EQ(morrit::engGetItemInt(P, 62), morrit::engGetItemInt(Q, 62));
        EXPECT_NE(morrit::engGetItemInt(P, 62), morrit::engGetItemInt(R, 62));
        // The first column is 20 wide, so a text to the right of 20 stands in the second column. R
        // gets there only if the leading tab is counted as an empty first cell.
        EXPECT_GT(real(R, 10), 20.0); // second column
        EXPECT_GT(real(Q, 10), 20.0);
        EXPECT_LT(real(P, 10), 20.0);
        if (bottom)
            EXPECT_LT(real(P, 20), real(R, 20));
        else
            EXPECT_GT(real(P, 20), real(R, 20));
    }
}

TEST_F(DxfWriteDim, SavedSelectionWritesEveryMemberOfASelectedBlock) {
    auto* b = new CZlBlock(group());
    for (int k = 0; k < 3; ++k)
        b->thisGrp()->ckInc(new CZlLine(_CZlEntAttr(), {0, double(k)}, {5, double(k)}), 1, 0, nullptr);
    add(b);
    add(new CZlLine(_CZlEntAttr(), {0, 50}, {5, 50})); // not selected
    // Selects the block, which was added first. Its three lines are not selected themselves.
    group()->ckSelOnEnt(0);
    base->m_bSelOnly = 1;
    const morrit::Space* sp = write(QStringLiteral("sel.dxf"), 3, 1);
    ASSERT_TRUE(sp);
    const morrit::BlockEntry* blk = blockNamed(*sp, QStringLiteral("BLK0"));
    ASSERT_TRUE(blk);
    // The selection filter applies to the block as a whole. If it were also applied to the
    // members, the block would be defined empty.
    EXPECT_EQ(recordsOf(blk->records, "LINE").size(), 3u);
    EXPECT_TRUE(recordsOf(sp->modelSpace, "LINE").empty());
    // The flag may be set aside while members are written, but it has to be in force again when
    // the write is over.
    EXPECT_EQ(base->m_bSelOnly, 1);
}

TEST_F(DxfWriteDim, TextsOfAScaledBlockAreWrittenAtTheReducedPaperScale) {
    // Defined at 1/2 and inserted at 2: a member text is written half as high as the same text
    // outside the block, so that it keeps its drawn size.
    const _CZlFont font = texttest::strokeFont(4, 4, 0.0, 1.0, 1);
    auto* b = new CZlBlock(group());
    b->m_dZScale = 2.0;
    b->m_dwMode |= 0x100000;
    auto* inner = new CZlAText(_CZlEntAttr(), {0, 0}, font, QStringLiteral("A"));
    // The region is computed against the group that will hold the text: the block's own group
    // here, the root group for the outer text.
    inner->ckCalReg2D(nullptr, b->thisGrp());
    b->thisGrp()->ckInc(inner, 1, 0, nullptr);
    add(b);
    auto* outer = new CZlAText(_CZlEntAttr(), {0, 20}, font, QStringLiteral("B"));
    outer->ckCalReg2D(nullptr, group());
    add(outer);
    const morrit::Space* sp = write(QStringLiteral("scaledtext.dxf"), 3, 1);
    ASSERT_TRUE(sp);
    const morrit::BlockEntry* blk = blockNamed(*sp, QStringLiteral("BLK0"));
    ASSERT_TRUE(blk);
    const auto in = recordsOf(blk->records, "TEXT");
    const auto out = recordsOf(sp->modelSpace, "TEXT");
    ASSERT_EQ(in.size(), 1u);
    ASSERT_EQ(out.size(), 1u);
    // Both texts use the same font, so the halved height can only come from the scale of the
    // block; the INSERT at 2 then makes them equal on the drawing.
    EXPECT_NEAR(real(in[0], 40), real(out[0], 40) / 2, 1e-9);
    double ps = 0;
    base->ckGetCZlEnv()->ckGetPScale(&ps, nullptr);
    EXPECT_EQ(ps, 1.0);
}

TEST_F(DxfWriteDim, DiameterRecordPutsTheEndNearerItsTextInto15) {
    // Text beyond the mark point: that point is 15; beyond the opposite end, or as far from
    // both: the opposite point.
    struct Row {
        tagDVT2D text;
        bool opposite;
    } rows[] = {{{14, 3}, false}, {{-14, 3}, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text.x);
        base = std::make_unique<CZlBase>();
        _CKMVar::_ckInitConsts();
        auto* d = add(dimradtest::makeDimd(group(), {0, 0}, {10, 0}, row.text, 13));
        // Two opposite corners of the text box give its middle. The choice of the end depends on
        // where the text really stands, not on the point passed in.
        const tagDVT2D mid{(d->m_textBox[0].x + d->m_textBox[2].x) / 2,
                           (d->m_textBox[0].y + d->m_textBox[2].y) / 2};
        const bool tie = std::fabs(std::hypot(mid.x - 10, mid.y) - std::hypot(mid.x + 10, mid.y)) == 0.0;
        const morrit::Space* sp = write(QStringLiteral("diam.dxf"), 3, 2);
        ASSERT_TRUE(sp);
        const auto dims = recordsOf(sp->modelSpace, "DIMENSION");
        ASSERT_EQ(dims.size(), 1u);
        // An equal distance counts as the opposite end. With the middle at (14, 3) the mark point
        // is 5 away and the opposite one about 24.2, so the mark point is chosen.
        const bool nearerOpposite = std::hypot(mid.x + 10, mid.y) <= std::hypot(mid.x - 10, mid.y);
        // Groups 10 and 15 are the two ends of the same diameter, so when one takes 10 the other
        // must take -10.
        EXPECT_NEAR(real(dims[0], 15), nearerOpposite || tie ? -10.0 : 10.0, 1e-9);
        EXPECT_NEAR(real(dims[0], 10), nearerOpposite || tie ? 10.0 : -10.0, 1e-9);
        // Makes sure the row really lies on the side it is meant for, so that both outcomes are
        // covered.
        EXPECT_EQ(nearerOpposite, row.opposite);
    }
}

namespace {

// The line pieces of a dimension's figure.
std::vector<std::pair<tagDVT2D, tagDVT2D>> figureLines(CZlDim* d) {
    std::vector<std::pair<tagDVT2D, tagDVT2D>> out;
    // A dimension whose figure has not been computed gives an empty list, so ckCalReg2D() must
    // come before this call.
    if (!d->m_pDrawFig) return out;
    for (int i = 0; i < d->m_pDrawFig->ckGetCn(); ++i) {
        CZlSubEnt* p = d->m_pDrawFig->ckGetObj(i);
        // Type 257 is a line piece; arcs, polylines and other parts are passed over. The end
        // points are copied, so the result stays usable after the figure is computed again.
        if (!p || p->ckType() != 257) continue;
        const tagDVT2D* a = CZlSubGrp::s_ckGetSubTermVt(p, 0);
        const tagDVT2D* b = CZlSubGrp::s_ckGetSubTermVt(p, 1);
        if (a && b) out.emplace_back(*a, *b);
    }
    return out;
}

} // namespace

TEST_F(DxfWriteDim, OrdinateHalfAndLeaderFiguresFollowTheNarrowerFace) {
    // A TrueType value of an ordinate or half dimension, or one placed on a leader, is laid out
    // at 0.896 of its height and width with no character gap for the figure; the text keeps
    // the dimension's font, and the drawing is left as it was.
    const int ipa = base->theZlFont().ckGetFontID(QStringLiteral("IPAGothic"), 1, CZlFont::KIND_TRUETYPE);
    CZlEnv* env = base->ckGetCZlEnv();
    env->kSetEnvWinFontWd(1);
    struct Row {
        // differs tells whether some line of the dimension's own figure must be missing from the
        // file. The narrower face moves lines of the half dimension; for the leader row they
        // coincide, and the ordinate figure has no line pieces.
        int index;  // dimKindAt
        int leader; // placement byte (-1 keeps the kind's own)
        bool adjusted, differs;
    } rows[] = {{14, -1, true, true}, {20, -1, true, false}, {0, 2, true, false}, {0, -1, false, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.index * 10 + row.leader);
        // Empties the group and keeps the drawing, because the font number found above belongs to
        // this drawing's font table.
        group()->_ckRemove(0, group()->ckGetEntCn(), 1);
        CZlDim* d = add(tvtest::dimKindAt(group(), row.index, 1.0));
        if (row.leader >= 0) d->m_dimAttr.m_byLeaderMode = BYTE(row.leader);
        _CZlFont& f = d->m_strAttr.m_font;
        f.m_iFont = ipa;
        f.m_dCharPitch = 0.5;
        d->ckCalReg2D(nullptr, group());
        // The figure laid out at the narrower size.
        std::unique_ptr<CZlDim> narrow(static_cast<CZlDim*>(d->ckDup(group())));
        _CZlFont& nf = narrow->m_strAttr.m_font;
        // Repeats by hand what the writer is expected to do for its figure, on a duplicate, so
        // that there is an independent set of lines to look for in the file.
        nf.m_dHeight *= 0.896;
        nf.m_dWidth *= 0.896;
        nf.m_dCharPitch = 0.0;
        narrow->ckCalReg2D(nullptr, group());
        const auto own = figureLines(d);
        const auto expected = row.adjusted ? figureLines(narrow.get()) : own;
        BYTE before[_CZlFont::kImageSize], after[_CZlFont::kImageSize];
        f.coToImage(before);
        // The narrower face is for the output alone, so the write must not leave an additional
        // font in the drawing's table.
        const int fonts = base->theZlFont().ckGetAllFontCn();
        const morrit::Space* sp = write(QStringLiteral("narrow%1.dxf").arg(row.index * 10 + row.leader + 1), 3, 0);
        ASSERT_TRUE(sp);
        const auto lines = recordsOf(sp->modelSpace, "LINE");
        const auto written = [&](const std::pair<tagDVT2D, tagDVT2D>& seg) {
            // The tolerance is 1e-9 for values below 1 and relative above, so it suits small and
            // large coordinates.
            const auto near = [](double a, double b) { return std::fabs(a - b) <= 1e-9 * std::max(1.0, std::fabs(b)); };
            for (const auto& l : lines) {
                // A line may be written from either end, so both directions count as a match.
                const tagDVT2D p{real(l, 10), real(l, 20)}, q{real(l, 11), real(l, 21)};
                if ((near(p.x, seg.first.x) && near(p.y, seg.first.y) && near(q.x, seg.second.x) &&
                     near(q.y, seg.second.y)) ||
                    (near(q.x, seg.first.x) && near(q.y, seg.first.y) && near(p.x, seg.second.x) &&
                     near(p.y, seg.second.y)))
                    return true;
            }
            return false;
        };
        EXPECT_EQ(expected.empty(), row.index == 20); // the ordinate figure is one polyline
        for (const auto& seg : expected) EXPECT_TRUE(written(seg)) << seg.first.x << "," << seg.first.y;
        int ownMissing = 0;
        for (const auto& seg : own) ownMissing += written(seg) ? 0 : 1;
        EXPECT_EQ(ownMissing > 0, row.differs);
        // The value text keeps the dimension's own font; the drawing is as it was.
        ASSERT_EQ(recordsOf(sp->modelSpace, "TEXT").size(), 1u);
        f.coToImage(after);
        EXPECT_EQ(std::memcmp(before, after, sizeof before), 0);
        EXPECT_EQ(env->kGetEnvWinFontWd(), 1);
        EXPECT_EQ(base->theZlFont().ckGetAllFontCn(), fonts);
    }
}

TEST_F(DxfWriteDim, CoordinateOriginWritesItsTwoTextsBesideTheAxes) {
    // The origin of coordinate dimensions shows its X and Y texts where the drawing shows them,
    // in the second colour; a hidden origin writes no text.
    for (double s : {1e-3, 1.0, 1e7}) {
        SCOPED_TRACE(s);
        group()->_ckRemove(0, group()->ckGetEntCn(), 1);
        auto* z = static_cast<CZlDimz*>(add(tvtest::dimKindAt(group(), 22, s)));
        z->m_mcColor1 = MCOLOR(1);
        z->m_mcColor2 = MCOLOR(3);
        z->ckCalReg2D(nullptr, group());
        tagDVT2D t1{0.0, 0.0}, t2{0.0, 0.0};
        // Asks the entity itself for the two text points; the written texts are held against the
        // places the drawing uses.
        ASSERT_TRUE(z->ckGetDimzOrgTextVt(base.get(), &t1, &t2, nullptr));
        const morrit::Space* sp = write(QStringLiteral("origin.dxf"), 3, 0);
        ASSERT_TRUE(sp);
        const auto texts = recordsOf(sp->modelSpace, "TEXT");
        ASSERT_EQ(texts.size(), 2u);
        std::map<QString, tagDVT2D> at;
        for (const auto& t : texts) at[textOf(t, 1)] = {real(t, 10), real(t, 20)};
        ASSERT_EQ(at.count(QStringLiteral("X")), 1u);
        ASSERT_EQ(at.count(QStringLiteral("Y")), 1u);
        // Both texts stand near their points (within a few text heights at this scale).
        const double reach = 10.0 * std::max(s, z->m_strAttr.m_font.m_dHeight);
        EXPECT_LT(std::hypot(at[QStringLiteral("X")].x - t1.x, at[QStringLiteral("X")].y - t1.y), reach);
        EXPECT_LT(std::hypot(at[QStringLiteral("Y")].x - t2.x, at[QStringLiteral("Y")].y - t2.y), reach);
        // The texts take the second colour, not the first.
        EXPECT_EQ(morrit::engGetItemInt(texts[0], 62), morrit::engGetItemInt(texts[1], 62));
        // Sets both colours, writes the drawing again and returns the colour number of the first
        // text, or -1 if there is none. The entity keeps the colours of the last call.
        const auto colourWith = [&](int c1, int c2) {
            z->m_mcColor1 = MCOLOR(c1);
            z->m_mcColor2 = MCOLOR(c2);
            const morrit::Space* o = write(QStringLiteral("origin_colour.dxf"), 3, 0);
            const auto t = o ? recordsOf(o->modelSpace, "TEXT") : std::vector<morrit::Record>{};
            return t.empty() ? -1 : morrit::engGetItemInt(t[0], 62);
        };
        if (s == 1.0) {
            const int second3 = colourWith(1, 3);
            // Changing the second colour from 3 to 5 must change the text, while changing the
            // first from 1 to 2 below must not; together they show which colour is used.
            EXPECT_NE(second3, colourWith(1, 5));
            EXPECT_EQ(second3, colourWith(2, 3));
        }
        // Hides the origin. This comes last in the round because it changes the entity for good.
        z->m_dimAttr.ckSetDimA_sw2(0);
        const morrit::Space* hidden = write(QStringLiteral("origin_hidden.dxf"), 3, 0);
        ASSERT_TRUE(hidden);
        EXPECT_TRUE(recordsOf(hidden->modelSpace, "TEXT").empty());
    }
}
