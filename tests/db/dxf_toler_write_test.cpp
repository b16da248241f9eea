// DXF writing of tolerance frames, stand-alone tolerance leaders and datums: the GDT text and
// its width estimate, the three output forms, the records of each, degenerate leaders, and the
// files read back by the engine and by ezdxf.
#include "db/core/env.h"
#include "db/dxf/records/dxf_records.h"
#include "db/geom/mvar.h"
#include "db/special/datum.h"
#include "db/special/tol_ln.h"
#include "db/special/toler.h"
#include "tests/db/dxf_write_support.h"

#include <QJsonArray>

#include <cmath>

using namespace dxfwrite;

namespace {

// Builds tolerance frames, datums and leaders in memory, converts them with CCnvDXF and checks the
// records that come back. The helpers make entities with fixed sizes and colours, add() puts them
// into the drawing, and write() sets the output options, writes a file, checks it with ezdxf and
// reads it into the engine. Other tests call single converter steps, which need setup() and then
// tablesOnly() before records are written. The paper scale is kept in the drawing's environment
// and not in the converter, so tests that change it set it back to 1.
_CZlFont tolFont(double h, BYTE place = 2) {
    _CZlFont f;
    f.m_vtDir = {1.0, 0.0};
    f.m_dHeight = h;
    f.m_dWidth = h;
    f.m_dCharPitch = 0.1 * h;
    f.m_dLinePitch = 0.3 * h;
    f.m_dSlant = 1.5707963267948966;
    f.m_byPlace = place;
    f.m_iFont = 0;
    return f;
}

// A row: characteristic, zone kind, value, modifier, datum letters ("B-C" a common datum),
// second value (composite row).
_CMbTolerD* tolRow(BYTE code, BYTE zone, const QString& value, BYTE form = 0,
                   std::initializer_list<const char*> datums = {}, const QString& value2 = {}) {
    // The row is a bare heap object for tolFrame, which deletes it after copying or passes it on.
    // A row that is not handed to tolFrame would leak.
    auto* r = new _CMbTolerD();
    r->m_bySymCode = code;
    r->m_bySyCirc = zone;
    r->m_byForm = form;
    r->m_strVal = value;
    // Without a second value the row stays single. With one, the flag makes it a composite row,
    // two cells high and written as two lines of GDT text.
    if (!value2.isEmpty()) {
        r->coSetDblVal(1);
        r->m_strVal2 = value2;
    }
    for (const char* d : datums) {
        // "B-C" splits into "B" and "C" and becomes one datum reference with two letters. "A"
        // gives a single part, so the second letter is passed as an empty string.
        const QStringList parts = QString::fromLatin1(d).split(u'-');
        _CMrDatum ref;
        ref.ckSetDatum(parts[0], 0, parts.size() > 1 ? parts[1] : QString(), 0);
        r->m_dtm.Add(ref);
    }
    return r;
}

// A frame of the rows at the end of the leader points, its text height h.
CZlToler* tolFrame(std::initializer_list<_CMbTolerD*> rows, std::vector<tagDVT2D> pts, double h = 3.5) {
    auto* f = new CZlToler();
    f->m_pts.ckSetData(int(pts.size()), pts.data());
    // The first flag gives the frame its place on an offset line beyond the last leader point.
    // With the flag off and link 0 there is no frame corner at all. The second flag is set by the
    // test whose leader arrives from the right.
    f->coSetOffLine(1, 0);
    f->m_dLink = 5;
    f->m_dTermSize = 3;
    f->m_byTermKind = 1;
    // The sizes follow the text height: for 3.5 a cell is 7 high, the margin is 1.75 and the
    // comments are 2.45 high. The width test relies on this when it compares frames at very
    // different heights.
    f->m_font = tolFont(h);
    f->m_fontCmt = tolFont(0.7 * h, 3);
    f->m_dRowH = 2 * h;
    f->m_dMargin = 0.5 * h;
    // The four colours differ, so a check can tell which one the writer used for the lines of the
    // frame.
    f->m_mcColor1.setIndex(1);
    f->m_mcColor2.setIndex(2);
    f->m_mcFrame.setIndex(3);
    f->m_mcCmt.setIndex(4);
    f->m_byPen1 = f->m_byPen2 = f->m_byFramePen = f->m_byCmtPen = 1;
    f->m_wLayer = 1;
    f->m_byLType = 1;
    bool first = true;
    for (_CMbTolerD* r : rows) {
        // The frame is itself the first row, so that row's fields are copied into it and the
        // helper object is deleted. Later rows go to _coAdd as pointers and must not be deleted
        // here. They are reached from the frame through nextMbTolerD.
        if (first) {
            r->_ckCopy(*f);
            delete r;
            first = false;
        } else {
            f->_coAdd(r);
        }
    }
    return f;
}

// The boxed flag also switches on the offset line that carries the box. Terminal kind 2 is drawn
// filled, as one SOLID, which the tests count. An empty point list is allowed and leaves the datum
// with no points.
CZlDatum* tolDatum(std::vector<tagDVT2D> pts, bool boxed, BYTE term = 2) {
    auto* d = new CZlDatum();
    d->m_pts.ckSetData(int(pts.size()), pts.data());
    d->coSetOffLine(boxed ? 1 : 0);
    d->m_dLink = 4;
    d->m_dTermSize = 3;
    d->m_byTermKind = term;
    d->m_font = tolFont(3.5);
    d->m_dBoxSize = 7;
    d->m_dBoxMargin = 1;
    d->m_strLabel = QStringLiteral("A");
    d->m_mcColor1.setIndex(1);
    d->m_mcColor2.setIndex(2);
    d->m_mcBox.setIndex(3);
    d->m_byPen1 = d->m_byPen2 = d->m_byBoxPen = 1;
    d->m_wLayer = 1;
    d->m_byLType = 1;
    return d;
}

// A leader has no offset line and no text, so what is written comes from its points and its
// terminal alone. Kind 1 is the open arrow.
CZlTolLn* tolLeader(std::vector<tagDVT2D> pts) {
    auto* l = new CZlTolLn();
    l->m_pts.ckSetData(int(pts.size()), pts.data());
    l->m_dTermSize = 3;
    l->m_byTermKind = 1;
    l->m_mcColor1.setIndex(1);
    l->m_byPen1 = 1;
    l->m_wLayer = 1;
    l->m_byLType = 1;
    return l;
}

class DxfTolerWrite : public DrawingWriteFixture {
protected:
    // An entity added here is not deleted by the tests, which keep the pointer to change fields or
    // compare values later. Entities that are not added are held in a unique_ptr instead.
    template <class T> T* add(T* e) {
        group()->ckInc(e, 1, 0, nullptr);
        return e;
    }
    // Each call makes a new converter, so the block numbers start again and the first block of
    // each file is TOLER0 or DATUM0. Data types 0 to 3 are the GX3, GX5, R13J and AC2K files.
    // Block switches 0 to 2 are OFF, ON and SYMB.
    void setup(int dataType, int blockSw, int tolerMode = 0) {
        cnv = std::make_unique<CCnvDXF>(group());
        cnv->m_prms.m_out.m_nOutDataType = dataType;
        cnv->m_prms.m_out.m_nOutBlockSw = blockSw;
        cnv->m_prms.m_out.m_nOutTolerMode = tolerMode;
    }
    // The whole drawing written; the engine's space, or null when the write failed.
    const morrit::Space* write(const QString& name, int dataType, int blockSw, int tolerMode = 0) {
        setup(dataType, blockSw, tolerMode);
        file = path(name);
        // A failed write gives null, so callers assert on the pointer before they use it. The path
        // stays in the member for tests that open the same file again.
        if (!cnv->coCDxfWrite(file)) return nullptr;
        ezdxfClean(file);
        return readBack(file);
    }
    void paperScale(double s) { base->ckGetCZlEnv()->ckSetPScaleEx(s); }
    static const morrit::BlockEntry* blockNamed(const morrit::Space& sp, const QString& name) {
        // DXF block names do not distinguish case, so the comparison ignores it. A missing block
        // gives null, which some tests expect.
        for (const morrit::BlockEntry& b : sp.blocks)
            if (brGetText(1, b.name).compare(name, Qt::CaseInsensitive) == 0) return &b;
        return nullptr;
    }
    static double real(const morrit::Record& r, int g) { return morrit::engGetItemReal(r, g); }
    static int num(const morrit::Record& r, int g) { return int(morrit::engGetItemInt(r, g)); }
    static std::vector<tagDVT2D> vertices(const morrit::Record& r) {
        // A LEADER repeats groups 10 and 20 for each vertex. The two lists are paired by position,
        // and the loop stops at the shorter one.
        const auto xs = morrit::engGetItemList(r, 10), ys = morrit::engGetItemList(r, 20);
        std::vector<tagDVT2D> out;
        for (size_t i = 0; i < xs.size() && i < ys.size(); ++i) out.push_back({xs[i].real, ys[i].real});
        return out;
    }
    // The frame's top-left corner and the TOLERANCE insertion point as the writer forms them.
    tagDVT2D insertionPoint(CZlToler* f, bool record) {
        // The work is done on a duplicate, because the row height is changed below and the frame
        // under test must keep its own. The duplicate is released through ckDel, not with delete.
        std::unique_ptr<CZlToler, void (*)(CZlToler*)> probe(static_cast<CZlToler*>(f->ckDup(group())),
                                                           [](CZlToler* p) { p->ckDel(); });
        // In the record form a cell is as high as the text. This must be set before the corner is
        // asked for, since the corner depends on the row height.
        if (record) probe->m_dRowH = probe->m_font.m_dHeight;
        tagDVT2D tl{0, 0};
        EXPECT_TRUE(probe->coGetFrameTopLeftVt(base.get(), &tl));
        double s = 1.0;
        base->ckGetCZlEnv()->ckGetPScale(&s, nullptr);
        // The point lies half a cell below the corner, or a whole cell when the first row is
        // composite. At scale 1 and text height 3.5 that is 1.75 for a single row in record form
        // and 3.5 in block form. The paper scale is applied to the cell in the block form alone.
        const double H = record ? probe->m_dRowH : s * probe->m_dRowH;
        return {tl.x, tl.y - (probe->coIsDblVal() ? H : H / 2)};
    }
    QString file;
};

} // namespace

TEST_F(DxfTolerWrite, GdtTextOfRowsAndModifiers) {
    // Position (diameter zone, 0.1, circled M, datums A and B-C), then flatness 0.05.
    auto* f = add(tolFrame({tolRow(10, 2, QStringLiteral("0.1"), 1, {"A", "B-C"}), tolRow(2, 0, QStringLiteral("0.05"))},
                           {{0, 0}, {20, 10}}));
    setup(3, 2);
    // Characteristic 10 gives the symbol "j", zone 2 the "n" and modifier 1 the "m". A "%%v" moves
    // to the next cell and "^J" to the next row. Two of them follow each value, so the cell before
    // the first datum stays empty and a row without datums ends in "%%v%%v".
    EXPECT_EQ(cnv->_coCDxfGetGdtFontText(f, 1, nullptr),
              QStringLiteral("{\\Fgdt;j}%%v{\\Fgdt;n}0.1{\\Fgdt;m}%%v%%vA%%vB-C^J{\\Fgdt;c}%%v0.05%%v%%v"));
    // Spherical zone, composite row (two lines), free-state modifier by data type.
    auto* g = add(tolFrame({tolRow(5, 1, QStringLiteral("0.2"), 5, {"D"}, QStringLiteral("0.1"))}, {{0, 0}, {20, 10}}));
    const QString circledF = QStringLiteral("{\\fMS Gothic|b0|i0|c128|p0;\\H1.1x;\\U+24BB}");
    // A composite row becomes two full lines: symbol, zone, modifier and datum are repeated, and
    // only the value changes from 0.2 to 0.1.
    EXPECT_EQ(cnv->_coCDxfGetGdtFontText(g, 1, nullptr),
              "{\\Fgdt;k}%%vS{\\Fgdt;n}0.2" + circledF + "%%v%%vD^J{\\Fgdt;k}%%vS{\\Fgdt;n}0.1" + circledF + "%%v%%vD");
    // The same frame under data type 2 takes the full-width letter F in place of the circled one.
    setup(2, 2);
    EXPECT_TRUE(cnv->_coCDxfGetGdtFontText(g, 1, nullptr).contains(QChar(0xFF26)));
    EXPECT_FALSE(cnv->_coCDxfGetGdtFontText(g, 1, nullptr).contains(QStringLiteral("24BB")));
    // A characteristic without symbol empties the whole text.
    for (BYTE code : {0, 15}) {
        // The bad code sits in the second row, so this also shows that the valid first row is
        // dropped with it. The width starts at -1 to prove that the call sets it to 0.
        auto* bad = add(tolFrame({tolRow(2, 0, QStringLiteral("1")), tolRow(code, 0, QStringLiteral("2"))}, {{0, 0}, {9, 9}}));
        double w = -1;
        EXPECT_TRUE(cnv->_coCDxfGetGdtFontText(bad, 1, &w).isEmpty()) << int(code);
        EXPECT_EQ(w, 0.0);
    }
}

TEST_F(DxfTolerWrite, WidthEstimateIsTheWidestRowAtEveryScale) {
    // Rows measured alone and together: the frame is as wide as its widest row, however many
    // rows follow, and the estimate grows with the text height.
    setup(3, 2);
    double unit = 0.0;
    // Height 1 must stay first in the list: its width becomes the unit against which the later
    // heights are compared.
    for (double h : {1.0, 1e-3, 3.5, 1e3, 1e7}) {
        SCOPED_TRACE(h);
        const std::vector<tagDVT2D> pts{{0, 0}, {h, h}};
        auto* a = add(tolFrame({tolRow(10, 2, QStringLiteral("0.25"), 1, {"A", "B-C"})}, pts, h));
        auto* b = add(tolFrame({tolRow(2, 0, QStringLiteral("0.05"))}, pts, h));
        auto* c = add(tolFrame({tolRow(7, 0, QStringLiteral("0.125"), 0, {"A"}, QStringLiteral("0.5"))}, pts, h));
        auto* all = add(tolFrame({tolRow(2, 0, QStringLiteral("0.05")), tolRow(10, 2, QStringLiteral("0.25"), 1, {"A", "B-C"}),
                                  tolRow(7, 0, QStringLiteral("0.125"), 0, {"A"}, QStringLiteral("0.5"))},
                                 pts, h));
        double wa = 0, wb = 0, wc = 0, wall = 0;
        cnv->_coCDxfGetGdtFontText(a, 1, &wa);
        cnv->_coCDxfGetGdtFontText(b, 1, &wb);
        cnv->_coCDxfGetGdtFontText(c, 1, &wc);
        cnv->_coCDxfGetGdtFontText(all, 1, &wall);
        EXPECT_GT(wa, wb);
        // The limit is relative to the width, because the heights run from 0.001 to 10000000 and a
        // fixed limit would be too wide at one end and too strict at the other. If the row widths
        // were added up, the frame of three rows would exceed the widest one and fail here.
        EXPECT_NEAR(wall, std::max({wa, wb, wc}), 1e-12 * wall);
        if (h == 1.0) unit = wall;
        if (unit > 0) {
            EXPECT_NEAR(wall / h, unit, 1e-9 * unit);
        }
    }
}

TEST_F(DxfTolerWrite, OutputFormTable) {
    // Block switch, tolerance mode, data type: 0 record, 1 block, 2 exploded.
    struct Row {
        // Switch 0 explodes and switch 1 makes a block whatever the data type. Switch 2 writes
        // records for types 2 and 3 but falls back to a block for types 0 and 1. Switch 3 leaves
        // the choice to the tolerance mode, where 0 acts like switch 2, 1 makes a block and 2
        // explodes. Under switch 2 that mode has no effect, as the last row shows.
        int b, t, d, form;
    } rows[] = {{0, 0, 3, 2}, {3, 2, 3, 2}, {1, 0, 3, 1}, {1, 0, 0, 1}, {2, 0, 0, 1}, {2, 0, 1, 1}, {3, 0, 1, 1},
                {3, 1, 3, 1}, {2, 0, 2, 0}, {2, 0, 3, 0}, {3, 0, 2, 0}, {3, 0, 3, 0}, {2, 2, 3, 0}};
    for (const Row& r : rows) {
        setup(r.d, r.b, r.t);
        EXPECT_EQ(cnv->_coCDxfGetTolOutForm(), r.form) << r.b << r.t << r.d;
    }
}

TEST_F(DxfTolerWrite, FrameInEachForm) {
    auto* f = add(tolFrame({tolRow(10, 2, QStringLiteral("0.1"), 1, {"A", "B-C"}), tolRow(2, 0, QStringLiteral("0.05"))},
                           {{-40, -20}, {-10, 0}}));
    f->m_strCmt1 = QStringLiteral("2X");
    f->m_strCmt2 = QStringLiteral("CZ");
    const QString gdt = QStringLiteral("{\\Fgdt;j}%%v{\\Fgdt;n}0.1{\\Fgdt;m}%%v%%vA%%vB-C^J{\\Fgdt;c}%%v0.05%%v%%v");
    {
        SCOPED_TRACE("OFF: loose geometry");
        const morrit::Space* sp = write(QStringLiteral("off.dxf"), 3, 0);
        ASSERT_TRUE(sp);
        EXPECT_TRUE(recordsOf(sp->modelSpace, "TOLERANCE").empty());
        EXPECT_TRUE(recordsOf(sp->modelSpace, "INSERT").empty());
        EXPECT_TRUE(recordsOf(sp->modelSpace, "LEADER").empty());
        EXPECT_FALSE(blockNamed(*sp, QStringLiteral("TOLER0")));
        EXPECT_GE(recordsOf(sp->modelSpace, "LINE").size(), 10u);
        // The circled M, and the texts: values, prefix, letters, comments.
        // The position symbol's circle and the circled M of radius 0.6 h.
        int circledM = 0;
        // The comparison adds 1 for a circle of radius 2.1, so circles of other sizes do not
        // count.
        for (const auto& c : recordsOf(sp->modelSpace, "CIRCLE")) circledM += std::fabs(real(c, 40) - 0.6 * 3.5) < 1e-9;
        EXPECT_EQ(circledM, 1);
        QStringList texts;
        for (const auto& t : recordsOf(sp->modelSpace, "TEXT")) texts << textOf(t, 1);
        // The second letter of the common datum is drawn as a text of its own together with the
        // hyphen, hence "-C".
        for (const char* want : {"0.1", "0.05", "A", "-C", "M", "2X", "CZ"})
            EXPECT_TRUE(texts.contains(QString::fromUtf8(want))) << want << " in " << texts.join(u'|').toStdString();
    }
    {
        SCOPED_TRACE("SYMB, AC2K: TOLERANCE and LEADER");
        const tagDVT2D ip = insertionPoint(f, true);
        const morrit::Space* sp = write(QStringLiteral("symb.dxf"), 3, 2);
        ASSERT_TRUE(sp);
        const auto tols = recordsOf(sp->modelSpace, "TOLERANCE");
        const auto leaders = recordsOf(sp->modelSpace, "LEADER");
        ASSERT_EQ(tols.size(), 1u);
        ASSERT_EQ(leaders.size(), 1u);
        EXPECT_TRUE(recordsOf(sp->modelSpace, "INSERT").empty());
        EXPECT_EQ(textOf(tols[0], 1), gdt);
        EXPECT_NEAR(real(tols[0], 10), ip.x, 1e-9);
        EXPECT_NEAR(real(tols[0], 20), ip.y, 1e-9);
        // In a LEADER, group 73 with value 1 says that the annotation is a tolerance, and 75 that
        // there is a hook line. Group 340 must hold the handle of that TOLERANCE, its group 5, or
        // the leader is not tied to the frame.
        EXPECT_EQ(num(leaders[0], 73), 1);
        EXPECT_EQ(num(leaders[0], 75), 1);
        EXPECT_EQ(textOf(leaders[0], 340), textOf(tols[0], 5));
        const auto v = vertices(leaders[0]);
        // The frame has two leader points. The third vertex is the insertion point, which the
        // writer adds so that the leader reaches the frame.
        ASSERT_EQ(v.size(), 3u);
        EXPECT_NEAR(v[0].x, -40, 1e-12);
        EXPECT_NEAR(v[2].x, ip.x, 1e-9);
        EXPECT_NEAR(v[2].y, ip.y, 1e-9);
        // ezdxf reads the text and the vertices as written.
        QByteArray json;
        QString why;
        // This part runs when a Python with ezdxf is found and is passed over otherwise, so a pass
        // without it says nothing about how ezdxf reads these values.
        if (!tvtest::ezdxfPython().isEmpty()) {
            ASSERT_TRUE(tvtest::ezdxfScriptOutput(
                QStringLiteral("import sys, json, ezdxf\n"
                               "doc = ezdxf.readfile(sys.argv[1])\n"
                               "m = doc.modelspace()\n"
                               "print(json.dumps({'tol': [t.dxf.content for t in m.query('TOLERANCE')],\n"
                               "  'ldr': [[list(p)[:2] for p in l.vertices] for l in m.query('LEADER')]}))\n"),
                {file}, &json, &why))
                << why.toStdString();
            const QJsonObject o = QJsonDocument::fromJson(json).object();
            EXPECT_EQ(o[QStringLiteral("tol")].toArray().at(0).toString(), gdt);
            const QJsonArray pts = o[QStringLiteral("ldr")].toArray().at(0).toArray();
            ASSERT_EQ(pts.size(), 3);
            EXPECT_NEAR(pts.at(2).toArray().at(0).toDouble(), v[2].x, 1e-9);
            EXPECT_NEAR(pts.at(2).toArray().at(1).toDouble(), v[2].y, 1e-9);
        }
    }
    {
        SCOPED_TRACE("SYMB, R13J: handle empty");
        const morrit::Space* sp = write(QStringLiteral("r13.dxf"), 2, 2);
        ASSERT_TRUE(sp);
        const auto leaders = recordsOf(sp->modelSpace, "LEADER");
        ASSERT_EQ(leaders.size(), 1u);
        EXPECT_TRUE(textOf(leaders[0], 340).isEmpty());
    }
    {
        SCOPED_TRACE("SYMB, GX5: block TOLER0 at IP");
        // In block form the row height stays 7, so the point lies 3.5 below the corner and not
        // 1.75 as in the record form.
        const tagDVT2D ip = insertionPoint(f, false);
        const morrit::Space* sp = write(QStringLiteral("gx5.dxf"), 1, 2);
        ASSERT_TRUE(sp);
        const morrit::BlockEntry* b = blockNamed(*sp, QStringLiteral("TOLER0"));
        ASSERT_TRUE(b);
        // The base point of the block and the INSERT are the same point. The geometry inside can
        // therefore keep its drawing coordinates without being shifted.
        EXPECT_NEAR(real(b->block, 10), ip.x, 1e-9);
        EXPECT_NEAR(real(b->block, 20), ip.y, 1e-9);
        const auto ins = recordsOf(sp->modelSpace, "INSERT");
        ASSERT_EQ(ins.size(), 1u);
        EXPECT_EQ(textOf(ins[0], 2), QStringLiteral("TOLER0"));
        EXPECT_NEAR(real(ins[0], 10), ip.x, 1e-9);
        EXPECT_NEAR(real(ins[0], 20), ip.y, 1e-9);
        EXPECT_TRUE(recordsOf(sp->modelSpace, "LINE").empty());
        EXPECT_GE(recordsOf(b->records, "LINE").size(), 10u);
    }
}

TEST_F(DxfTolerWrite, FreeStateIsACircledFInBlockForm) {
    // Under ON the free-state modifier of a value and of a datum letter is an "F" centred in a
    // circle of radius 0.6 h, h the frame's text height at the paper scale.
    for (double s : {0.01, 1.0, 100.0}) {
        SCOPED_TRACE(s);
        // Empties the drawing, since the frame of the previous pass would otherwise be written too
        // and take the name TOLER0.
        group()->_ckRemove(0, group()->ckGetEntCn(), 1);
        paperScale(s);
        // The leader points are multiplied by the scale here, but the text height stays 3.5 and is
        // scaled by the writer. At scale 100 the circles must have radius 210.
        auto* f = add(tolFrame({tolRow(2, 0, QStringLiteral("0.05"), 5, {"A"})}, {{-40 * s, -20 * s}, {-10 * s, 0}}));
        // The helper gives datums no modifier, so it is set afterwards. The first row's datums
        // belong to the frame object itself.
        f->m_dtm.ElementAt(0).m_byForm = 5;
        const morrit::Space* sp = write(QStringLiteral("free.dxf"), 3, 1);
        ASSERT_TRUE(sp);
        const morrit::BlockEntry* b = blockNamed(*sp, QStringLiteral("TOLER0"));
        ASSERT_TRUE(b);
        const auto circles = recordsOf(b->records, "CIRCLE");
        // One circle for the value and one for the datum letter. The flatness symbol adds none, so
        // the count can be exact.
        ASSERT_EQ(circles.size(), 2u);
        int fs = 0;
        for (const auto& t : recordsOf(b->records, "TEXT")) fs += textOf(t, 1) == QStringLiteral("F");
        EXPECT_EQ(fs, 2);
        for (const auto& c : circles) EXPECT_NEAR(real(c, 40), 0.6 * 3.5 * s, 1e-9 * s);
    }
    paperScale(1.0);
}

TEST_F(DxfTolerWrite, LeaderFromTheRightEndsAtTheWidestRow) {
    // Three rows, the middle one the widest; the leader arrives from the right, so its end
    // moves by the width estimate times the paper scale, at several scales.
    for (double s : {0.001, 1.0, 50.0}) {
        SCOPED_TRACE(s);
        group()->_ckRemove(0, group()->ckGetEntCn(), 1);
        paperScale(s);
        auto* f = add(tolFrame({tolRow(2, 0, QStringLiteral("0.05")), tolRow(10, 2, QStringLiteral("0.25"), 1, {"A", "B-C", "D"}),
                                tolRow(7, 0, QStringLiteral("0.1"))},
                               {{80 * s, 30 * s}, {60 * s, 0}}));
        // The leader runs from x = 80 to x = 60, so the frame has to be attached by its right
        // side.
        f->coSetOffLine(1, 1);
        setup(3, 2);
        double w = 0;
        cnv->_coCDxfGetGdtFontText(f, 1, &w);
        // The widest row alone must give the same width as the frame of three. It stands in the
        // middle of that frame, so an estimate taken from the first or last row would fail.
        std::unique_ptr<CZlToler> widest(
            tolFrame({tolRow(10, 2, QStringLiteral("0.25"), 1, {"A", "B-C", "D"})}, {{0, 0}, {1, 1}}));
        double ww = 0;
        cnv->_coCDxfGetGdtFontText(widest.get(), 1, &ww);
        EXPECT_NEAR(w, ww, 1e-12);
        const tagDVT2D ip = insertionPoint(f, true);
        const morrit::Space* sp = write(QStringLiteral("right.dxf"), 3, 2);
        ASSERT_TRUE(sp);
        const auto leaders = recordsOf(sp->modelSpace, "LEADER");
        ASSERT_EQ(leaders.size(), 1u);
        const auto v = vertices(leaders[0]);
        ASSERT_EQ(v.size(), 3u);
        // The estimate does not contain the paper scale, so it is multiplied here: at scale 50 the
        // leader ends 50 times the estimate to the right of the insertion point.
        EXPECT_NEAR(v[2].x, ip.x + w * s, 1e-9 * std::max(1.0, s));
        EXPECT_NEAR(v[2].y, ip.y, 1e-9 * std::max(1.0, s));
    }
    paperScale(1.0);
}

TEST_F(DxfTolerWrite, CompositeFirstRowAndSharedSymbol) {
    // A composite first row puts IP a whole cell below TL and the TOLERANCE's point a character
    // height above IP; two rows of one characteristic share the symbol cell, so the line
    // between them starts at the symbol column.
    auto* f = add(tolFrame({tolRow(7, 0, QStringLiteral("0.2"), 0, {"A"}, QStringLiteral("0.1")),
                            tolRow(7, 0, QStringLiteral("0.05"), 0, {"A"})},
                           {{-40, -20}, {-10, 0}}));
    tagDVT2D tl;
    {
        std::unique_ptr<CZlToler, void (*)(CZlToler*)> probe(static_cast<CZlToler*>(f->ckDup(group())),
                                                           [](CZlToler* p) { p->ckDel(); });
        probe->m_dRowH = probe->m_font.m_dHeight;
        ASSERT_TRUE(probe->coGetFrameTopLeftVt(base.get(), &tl));
    }
    const morrit::Space* sp = write(QStringLiteral("dbl.dxf"), 3, 2);
    ASSERT_TRUE(sp);
    const auto tols = recordsOf(sp->modelSpace, "TOLERANCE");
    ASSERT_EQ(tols.size(), 1u);
    // The two shifts cancel: one cell of 3.5 down to IP, then one character height of 3.5 up
    // again. The TOLERANCE therefore lies level with the corner of the frame.
    EXPECT_NEAR(real(tols[0], 20), tl.y - 3.5 + 3.5, 1e-9);
    // Three lines of text need two breaks: the composite row gives the lines for 0.2 and 0.1, the
    // second row the line for 0.05.
    EXPECT_EQ(textOf(tols[0], 1).count(QStringLiteral("^J")), 2);

    // The corner is asked for again from the frame itself, with its full row height of 7, because
    // the exploded form draws cells of that height and not the record cells of 3.5.
    ASSERT_TRUE(f->coGetFrameTopLeftVt(base.get(), &tl));
    sp = write(QStringLiteral("shared.dxf"), 3, 0);
    ASSERT_TRUE(sp);
    const double H = f->m_dRowH;
    int rowLine = 0, middle = 0;
    for (const auto& l : recordsOf(sp->modelSpace, "LINE")) {
        const double y0 = real(l, 20), y1 = real(l, 21);
        if (std::fabs(y0 - y1) > 1e-9) continue;
        // Below the composite row (two cells): the separator of the two rows starts at the
        // symbol column, none at the frame's left edge (the outline may step there too).
        if (std::fabs(y0 - (tl.y - 2 * H)) < 1e-9) {
            // The ends are ordered first, since a line may be drawn in either direction. The
            // symbol cell is as wide as it is high, so a separator that leaves the shared symbol
            // open starts at the left edge plus 7.
            const double x0 = std::min(real(l, 10), real(l, 11));
            EXPECT_GT(x0, tl.x + H - 1e-9);
            rowLine += std::fabs(x0 - (tl.x + H)) < 1e-9;
        }
        if (std::fabs(y0 - (tl.y - H)) < 1e-9) ++middle;
    }
    EXPECT_EQ(rowLine, 1);
    EXPECT_EQ(middle, 1); // the split of the composite row's value cell
}

TEST_F(DxfTolerWrite, PdfModeWritesFramesAsBlocksOnly) {
    // Through the two flags: under OFF a frame takes a "TOLER%d" name (block form) even though
    // the library refuses its header; datums and tolerance leaders stay loose.
    auto* f = add(tolFrame({tolRow(2, 0, QStringLiteral("0.05"))}, {{0, 0}, {20, 10}}));
    auto* d = add(tolDatum({{0, 0}, {0, 10}, {10, 10}}, true));
    for (int pdf : {0, 1}) {
        setup(3, 0);
        tablesOnly();
        // Both flags are global, so they are set around the two conversions and cleared straight
        // after. The check between them is an EXPECT, because an ASSERT would leave the test with
        // the flags still set.
        _CKMVar::sm_bUseOpenDirectIF = pdf;
        g_bDxfWritePDF = pdf;
        EXPECT_EQ(kIsDxfPdfMode(), pdf);
        const int r = cnv->_coCDxfCZlToler2DXF(f, nullptr);
        cnv->_coCDxfCZlDatum2DXF(d, nullptr);
        _CKMVar::sm_bUseOpenDirectIF = 0;
        g_bDxfWritePDF = 0;
        // Counter 14 numbers the TOLER blocks and counter 15 the DATUM blocks. The first rises to
        // 1 in PDF mode while the second stays at 0.
        EXPECT_EQ(cnv->m_anOutBlockSeq[14], pdf) << pdf;
        EXPECT_EQ(cnv->m_anOutBlockSeq[15], 0);
        EXPECT_EQ(r, pdf ? 0 : 1);
        brWriteDxfEnd();
    }
}

TEST_F(DxfTolerWrite, DatumInEachForm) {
    // Boxed datum: p0 on the feature, the box at the end of the offset line beyond p2.
    const std::vector<tagDVT2D> pts{{0, 0}, {0, 15}, {10, 15}};
    auto* d = add(tolDatum(pts, true));
    tagDVT2D off[2];
    // The second point of the offset line is where the box is attached. The checks below compare
    // block base, INSERT and leader end with it.
    ASSERT_TRUE(d->coGetOffLine(1.0, off));
    {
        SCOPED_TRACE("ON: DATUM0 at (0, 0), INSERT at the last vertex");
        const morrit::Space* sp = write(QStringLiteral("don.dxf"), 3, 1);
        ASSERT_TRUE(sp);
        const morrit::BlockEntry* b = blockNamed(*sp, QStringLiteral("DATUM0"));
        ASSERT_TRUE(b);
        // The base is the origin while the INSERT stands at the box, so the geometry in this block
        // is stored relative to that point. The SYMB block below does the opposite and uses the
        // point itself as its base.
        EXPECT_EQ(real(b->block, 10), 0.0);
        EXPECT_EQ(real(b->block, 20), 0.0);
        const auto ins = recordsOf(sp->modelSpace, "INSERT");
        ASSERT_EQ(ins.size(), 1u);
        EXPECT_NEAR(real(ins[0], 10), off[1].x, 1e-12);
        EXPECT_NEAR(real(ins[0], 20), off[1].y, 1e-12);
        // Terminal (filled: a SOLID), 4 box lines, 2 leader lines, the letter; relative.
        EXPECT_EQ(recordsOf(b->records, "SOLID").size(), 1u);
        EXPECT_EQ(recordsOf(b->records, "LINE").size(), 6u);
        ASSERT_EQ(recordsOf(b->records, "TEXT").size(), 1u);
        EXPECT_EQ(textOf(recordsOf(b->records, "TEXT")[0], 1), QStringLiteral("A"));
        bool endsAtOrigin = false;
        for (const auto& l : recordsOf(b->records, "LINE"))
            endsAtOrigin |= std::hypot(real(l, 11), real(l, 21)) < 1e-12;
        // The leader ends at the box, which is the origin in relative coordinates. With absolute
        // coordinates no line would end there.
        EXPECT_TRUE(endsAtOrigin);
    }
    {
        SCOPED_TRACE("SYMB, R13J: block of box and letter, INSERT, LEADER");
        const morrit::Space* sp = write(QStringLiteral("dsymb.dxf"), 2, 2);
        ASSERT_TRUE(sp);
        const morrit::BlockEntry* b = blockNamed(*sp, QStringLiteral("DATUM0"));
        ASSERT_TRUE(b);
        EXPECT_NEAR(real(b->block, 10), off[1].x, 1e-12);
        EXPECT_NEAR(real(b->block, 20), off[1].y, 1e-12);
        // The block holds just the box and the letter, because the leader is written as a LEADER
        // record beside the INSERT.
        EXPECT_EQ(recordsOf(b->records, "LINE").size(), 4u);
        EXPECT_EQ(recordsOf(b->records, "TEXT").size(), 1u);
        EXPECT_EQ(recordsOf(sp->modelSpace, "INSERT").size(), 1u);
        const auto leaders = recordsOf(sp->modelSpace, "LEADER");
        ASSERT_EQ(leaders.size(), 1u);
        // Value 3 means a leader without annotation: nothing ties it to the INSERT.
        EXPECT_EQ(num(leaders[0], 73), 3);
        const auto v = vertices(leaders[0]);
        // The end of the offset line takes the place of the last point and is not added to it, so
        // three points still give three vertices.
        ASSERT_EQ(v.size(), 3u);
        EXPECT_NEAR(v[0].y, 0.0, 1e-12);
        EXPECT_NEAR(v[1].y, 15.0, 1e-12);
        EXPECT_NEAR(v[2].x, off[1].x, 1e-12);
    }
    {
        SCOPED_TRACE("SYMB, GX3: loose");
        const morrit::Space* sp = write(QStringLiteral("dgx3.dxf"), 0, 2);
        ASSERT_TRUE(sp);
        EXPECT_FALSE(blockNamed(*sp, QStringLiteral("DATUM0")));
        EXPECT_TRUE(recordsOf(sp->modelSpace, "INSERT").empty());
        EXPECT_TRUE(recordsOf(sp->modelSpace, "LEADER").empty());
        EXPECT_EQ(recordsOf(sp->modelSpace, "LINE").size(), 6u);
        EXPECT_EQ(recordsOf(sp->modelSpace, "SOLID").size(), 1u);
    }
}

TEST_F(DxfTolerWrite, DatumWithoutBoxAndWithCoincidentFirstPoints) {
    // Without the box flag: no box, the leader through every point. First two points
    // coincident: no terminal, the leader starts at p0.
    struct Row {
        // Four points give three lines even when the first two coincide, since the segment of zero
        // length is written as well. The missing terminal shows in the SOLID count, and the box
        // adds its four lines in the last row.
        std::vector<tagDVT2D> pts;
        bool boxed;
        size_t lines, solids;
    } rows[] = {
        {{{0, 0}, {0, 15}, {10, 15}}, false, 2, 1},
        {{{0, 0}, {0, 0}, {0, 15}, {10, 15}}, false, 3, 0},
        {{{0, 0}, {0, 0}, {0, 15}, {10, 15}}, true, 3 + 4, 0},
    };
    int i = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(i);
        group()->_ckRemove(0, group()->ckGetEntCn(), 1);
        add(tolDatum(row.pts, row.boxed));
        const morrit::Space* sp = write(QStringLiteral("dn%1.dxf").arg(i++), 3, 0);
        ASSERT_TRUE(sp);
        const auto lines = recordsOf(sp->modelSpace, "LINE");
        EXPECT_EQ(lines.size(), row.lines);
        EXPECT_EQ(recordsOf(sp->modelSpace, "SOLID").size(), row.solids);
        if (row.solids == 0) {
            bool fromP0 = false;
            for (const auto& l : lines) fromP0 |= real(l, 10) == 0.0 && real(l, 20) == 0.0;
            EXPECT_TRUE(fromP0);
        }
    }
}

TEST_F(DxfTolerWrite, StandAloneLeaderForms) {
    const std::vector<tagDVT2D> pts{{0, 0}, {10, 10}, {25, 10}};
    add(tolLeader(pts));
    {
        const morrit::Space* sp = write(QStringLiteral("lsymb.dxf"), 3, 2);
        ASSERT_TRUE(sp);
        const auto leaders = recordsOf(sp->modelSpace, "LEADER");
        ASSERT_EQ(leaders.size(), 1u);
        EXPECT_EQ(num(leaders[0], 73), 3);
        EXPECT_EQ(num(leaders[0], 75), 0);
        const auto v = vertices(leaders[0]);
        ASSERT_EQ(v.size(), 3u);
        // Without a frame or box the leader keeps its points as they are, and no vertex is added
        // or moved.
        for (size_t k = 0; k < 3; ++k) EXPECT_NEAR(std::hypot(v[k].x - pts[k].x, v[k].y - pts[k].y), 0.0, 1e-12);
        EXPECT_TRUE(recordsOf(sp->modelSpace, "LINE").empty());
    }
    {
        const morrit::Space* sp = write(QStringLiteral("loff.dxf"), 3, 0);
        ASSERT_TRUE(sp);
        EXPECT_TRUE(recordsOf(sp->modelSpace, "LEADER").empty());
        // The arrow as lines (and arcs) besides the two segments.
        EXPECT_GT(recordsOf(sp->modelSpace, "LINE").size() + recordsOf(sp->modelSpace, "SOLID").size() +
                      recordsOf(sp->modelSpace, "ARC").size(),
                  2u);
    }
    {
        const morrit::Space* sp = write(QStringLiteral("lon.dxf"), 3, 1);
        ASSERT_TRUE(sp);
        // Leaders on their own take their block names from the same TOLER series as the frames.
        const morrit::BlockEntry* b = blockNamed(*sp, QStringLiteral("TOLER0"));
        ASSERT_TRUE(b);
        EXPECT_EQ(real(b->block, 10), 0.0);
        EXPECT_EQ(recordsOf(sp->modelSpace, "INSERT").size(), 1u);
    }
}

TEST_F(DxfTolerWrite, DegenerateLeadersReadNothingOutsideTheirPoints) {
    // Datums and tolerance leaders of 0 or 1 point, in every form: written without terminal
    // and leader (a datum without points is skipped); a frame of one point has no corner and
    // writes nothing, without failing the write.
    for (int blockSw : {0, 1, 2}) {
        for (int n : {0, 1}) {
            SCOPED_TRACE(blockSw * 10 + n);
            std::vector<tagDVT2D> pts;
            if (n) pts.push_back({5, 5});
            // These entities stay outside the drawing and go straight to the converter functions,
            // so the unique_ptr objects release them.
            std::unique_ptr<CZlDatum> d(tolDatum(pts, true));
            std::unique_ptr<CZlDatum> plain(tolDatum(pts, false));
            std::unique_ptr<CZlTolLn> l(tolLeader(pts));
            setup(3, blockSw);
            tablesOnly();
            // Opens the part of the file that takes entities, after the tables and before the
            // first conversion. The finish() call below completes the file.
            ASSERT_TRUE(cnv->_coCDxfOutModel_Paper_Block());
            // The result 1 is also expected when nothing is written. A degenerate entity must not
            // stop the output of the rest of the drawing.
            EXPECT_EQ(cnv->_coCDxfCZlDatum2DXF(d.get(), nullptr), 1);
            EXPECT_EQ(cnv->_coCDxfCZlDatum2DXF(plain.get(), nullptr), 1);
            EXPECT_EQ(cnv->_coCDxfCZlTolLn2DXF(l.get(), nullptr), 1);
            EXPECT_EQ(cnv->_coCDxfCZlTolLnPart2DXF(l.get(), nullptr), 1);
            std::unique_ptr<CZlToler> f(tolFrame({tolRow(2, 0, QStringLiteral("0.05"))}, pts));
            EXPECT_EQ(cnv->_coCDxfCZlToler2DXF(f.get(), nullptr), 1);
            const QString out = path(QStringLiteral("deg%1%2.dxf").arg(blockSw).arg(n));
            ASSERT_EQ(finish(out, 3), 1);
            const morrit::Space* sp = readBack(out);
            ASSERT_TRUE(sp);
            EXPECT_TRUE(recordsOf(sp->modelSpace, "LEADER").empty());
            EXPECT_TRUE(recordsOf(sp->modelSpace, "LINE").empty());
            EXPECT_TRUE(recordsOf(sp->modelSpace, "TOLERANCE").empty());
            ezdxfClean(out);
        }
    }
}

TEST_F(DxfTolerWrite, DimensionStylesOfFramesLeadersAndDatums) {
    // Frames take the frame colour for their lines and their text height; datums their datum
    // block; all three their terminal and size.
    auto* f = add(tolFrame({tolRow(2, 0, QStringLiteral("0.05"))}, {{0, 0}, {20, 10}}, 2.5));
    f->m_dTermSize = 1.25;
    auto* l = add(tolLeader({{0, 0}, {10, 0}}));
    l->m_byTermKind = 2;
    l->m_dTermSize = 0.75;
    auto* d = add(tolDatum({{0, 0}, {0, 10}, {10, 10}}, true, 3));
    d->m_dTermSize = 2.0;
    for (int dataType : {1, 3}) {
        SCOPED_TRACE(dataType);
        setup(dataType, 0);
        tablesOnly();
        // Makes the styles from the entities in the drawing, so it must run before a style is
        // asked for by entity. The three terminal sizes differ, which keeps the entities from
        // sharing a style.
        ASSERT_TRUE(cnv->_coCDxfZlDefDim2DimStyle());
        struct Row {
            CZlEnt* e;
            const char* block;
            double size;
            bool textColour;
        } rows[] = {{f, "_OPEN30", 1.25, true}, {l, "_OBLIQUE", 0.75, false}, {d, "DATUMFILLED2", 2.0, true}};
        for (const Row& row : rows) {
            SCOPED_TRACE(row.block);
            const QString name = cnv->_coCDxfGetDimStyle(row.e);
            // STANDARD would mean that no style of its own was found for the entity.
            ASSERT_NE(name, QStringLiteral("STANDARD"));
            const CDXFTabDimStyleMember_t* s = nullptr;
            for (const auto& made : cnv->m_aDimStyleOut)
                if (made->m_strName == name) s = made.get();
            ASSERT_TRUE(s) << name.toStdString();
            // Works on a copy of the attributes, so the frame keeps its own first colour. For a
            // frame the colour of the frame lines, index 3, is put in its place before the
            // conversion to DXF colours.
            _CZlEntAttr attr = *row.e;
            if (row.e == f) attr.m_mcColor1 = f->m_mcFrame;
            CDXFAttr_t one, two;
            cnv->_coCDxf_CZlEntAttr2Dxf(&attr, &one, 1);
            cnv->_coCDxf_CZlEntAttr2Dxf(&attr, &two, 2);
            EXPECT_EQ(s->m_strDIMBLK, QString::fromLatin1(row.block));
            // DIMLDRBLK is stored as the handle of the block, whereas DIMBLK above is compared by
            // name. DIMSAH 0 means that both ends of a dimension use the one DIMBLK.
            EXPECT_EQ(s->m_strDIMLDRBLK, cnv->_coCDxfGetBlockHndl(QString::fromLatin1(row.block)));
            EXPECT_DOUBLE_EQ(s->m_dDIMASZ, row.size);
            EXPECT_EQ(s->m_nDIMSAH, 0);
            EXPECT_EQ(s->m_nDIMCLRD, one.m_nColor);
            EXPECT_EQ(s->m_nDIMCLRE, one.m_nColor);
            if (row.textColour) EXPECT_EQ(s->m_nDIMCLRT, two.m_nColor);
            if (row.e == f) EXPECT_DOUBLE_EQ(s->m_dDIMTXT, 2.5);
            // Under AC2K frames and datums name their own text style; otherwise DIMSTANDARD.
            const QString plain = cnv->_coCDxfGetTextStyleHndl(QStringLiteral("DIMSTANDARD"));
            if (dataType != 3 || row.e == l) EXPECT_EQ(s->m_strDIMTXSTY, plain);
        }
        brWriteDxfEnd();
    }
}

TEST_F(DxfTolerWrite, FrameWithoutLeaderOffsetWritesItsLeader) {
    // The off-line flag off and link 0: the frame has no place, the drawing shows the leader;
    // every form writes the file with the leader as lines (two segments, the arrow's two
    // strokes).
    auto* f = add(tolFrame({tolRow(2, 0, QStringLiteral("0.05"))}, {{0, 0}, {20, 10}, {30, 10}}));
    f->coSetOffLine(0, 0);
    f->m_dLink = 0;
    // The flag and the link changed after the frame was added, so its region is calculated again
    // before the file is written.
    f->ckCalReg2D(nullptr, group());
    tagDVT2D tl;
    // Confirms the condition the test depends on. If the frame had a corner, the forms below would
    // write it instead of the bare leader.
    ASSERT_FALSE(f->coGetFrameTopLeftVt(base.get(), &tl));
    for (int blockSw : {0, 1, 2}) {
        SCOPED_TRACE(blockSw);
        const morrit::Space* sp = write(QStringLiteral("nooffset%1.dxf").arg(blockSw), 3, blockSw);
        ASSERT_TRUE(sp);
        // The four lines are expected loose in the model space for all three switches, so the
        // block switch does not put this leader into a block either.
        EXPECT_EQ(recordsOf(sp->modelSpace, "LINE").size(), 4u);
        EXPECT_TRUE(recordsOf(sp->modelSpace, "TOLERANCE").empty());
    }
}

TEST_F(DxfTolerWrite, OwnRecordsReadBackAsFrames) {
    // Record form (the default of R13 and later files): the frame comes back as a frame with
    // its rows and its leader, not as the leader alone.
    add(tolFrame({tolRow(10, 2, QStringLiteral("0.1"), 1, {"A", "B-C"}), tolRow(2, 0, QStringLiteral("0.05"))},
                 {{0, 0}, {20, 10}}));
    for (int version : {2, 3}) {
        SCOPED_TRACE(version);
        ASSERT_TRUE(write(QStringLiteral("own%1.dxf").arg(version), version, 2));
        // Reads into a second, empty drawing, so what is found there comes from the file and not
        // from the entity that was written.
        CZlBase back;
        CCnvDXF reader(back.thisEntGrpRoot());
        ASSERT_EQ(reader.coCDxfRead(file, 1, 1, 1), 1);
        CZlEntGrp* g = back.thisEntGrpRoot();
        // The file holds a TOLERANCE and a LEADER. A count of one shows that the reader joined
        // them into a single frame.
        ASSERT_EQ(g->ckGetEntCn(), 1);
        auto* t = dynamic_cast<CZlToler*>(g->ckGetEntAt(0));
        ASSERT_TRUE(t);
        EXPECT_EQ(t->coGetRowCn(), 2);
        EXPECT_EQ(t->m_bySymCode, 10);
        EXPECT_EQ(t->m_strVal, QStringLiteral("0.1"));
        // The common datum "B-C" counts as one reference, which makes two together with "A".
        EXPECT_EQ(t->coGetDtmCn(), 2);
        ASSERT_TRUE(t->nextMbTolerD());
        EXPECT_EQ(t->nextMbTolerD()->m_strVal, QStringLiteral("0.05"));
        EXPECT_NEAR(t->m_font.m_dHeight, 3.5, 1e-9);
        // At least two points, not exactly two, because the written LEADER also carries the
        // insertion point as a vertex. The first one must still be the original start.
        ASSERT_GE(t->m_pts.ckGetCn(), 2);
        EXPECT_NEAR(t->m_pts.GetAt(0).x, 0, 1e-9);
        EXPECT_NEAR(t->m_pts.GetAt(0).y, 0, 1e-9);
        tagDVT2D tl;
        EXPECT_TRUE(t->coGetFrameTopLeftVt(&back, &tl));
    }
}
