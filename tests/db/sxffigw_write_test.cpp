// Writing composite figures to SXF files: blocks (nested), file references, tolerance frames and
// symbols with members, each placement naming the figure of the same entity; a reference whose
// file is missing; parts lists as lines and texts; the attribute marks of the written kinds.

#include "sxf_test_fixture.h"

#include "db/core/env.h"
#include "db/core/line.h"
#include "db/core/paint.h"
#include "db/geom/sub_grp.h"
#include "db/geom/sub_pieces.h"
#include "db/core/pic_info.h"
#include "db/special/block.h"
#include "db/special/plist.h"
#include "db/special/rpict.h"
#include "db/special/symb.h"
#include "db/special/toler.h"
#include "db/sxf/sxf_tables.h"
#include "db/sxf/sxf_write_fig.h"
#include "db/text/atext.h"
#include "db/text/diml.h"
#include "tests/db/file_native_support.h"
#include "tests/db/plist_support.h"
#include "tests/db/toler_support.h"

#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <map>
#include <set>

using namespace sxftest;

namespace {

constexpr double kFigScales[] = {1e-3, 1.0, 1e3, 1e7};

// One feature of a written assembly: its name and the fields the tests look at.
struct FigFeat {
    QString name;
    sxf::LineRec line{};
    sxf::PolylineRec poly{};
    sxf::TextRec text{};
    sxf::SfigLocateRec loc{};
};
struct FigAsm {
    QString name;
    int flag = 0;
    std::vector<FigFeat> feats;
    std::vector<const FigFeat*> named(const char* n) const {
        std::vector<const FigFeat*> out;
        for (const FigFeat& f : feats)
            if (f.name == QLatin1String(n)) out.push_back(&f);
        return out;
    }
};
// The figures in the order they were written, and the sheet.
struct FigFile {
    std::vector<FigAsm> figures;
    FigAsm sheet;
    const FigAsm* figure(const QString& name) const {
        for (const FigAsm& f : figures)
            if (f.name == name) return &f;
        return nullptr;
    }
    // Every placement, in figures and on the sheet.
    std::vector<const FigFeat*> locates() const {
        std::vector<const FigFeat*> out;
        for (const FigAsm& f : figures)
            for (const FigFeat* l : f.named("SFIG_LOCATE")) out.push_back(l);
        for (const FigFeat* l : sheet.named("SFIG_LOCATE")) out.push_back(l);
        return out;
    }
};

void readFigFeatures(FigAsm& a) {
    for (int end = 0; !end;) {
        QString name;
        void* rec = nullptr;
        if (SXF_ReadNextFeature(name, &rec, &end) < 0) {
            popCode();
            return;
        }
        FigFeat f;
        f.name = name;
        if (name == "LINE") f.line = *static_cast<sxf::LineRec*>(rec);
        else if (name == "POLYLINE") f.poly = *static_cast<sxf::PolylineRec*>(rec);
        else if (name == "TEXT") f.text = *static_cast<sxf::TextRec*>(rec);
        else if (name == "SFIG_LOCATE") f.loc = *static_cast<sxf::SfigLocateRec*>(rec);
        a.feats.push_back(std::move(f));
        SXF_DeleteFeature(name, &rec);
    }
}

FigFile readFigFile(const QString& path) {
    FigFile out;
    EXPECT_GE(openRead(path), 0) << popCode();
    for (int end = 0; !end;) {
        void* rec = nullptr;
        if (SXF_ReadAssemblyName(kSxfAsmFigure, &rec, &end) < 0) {
            popCode();
            break;
        }
        FigAsm a;
        a.name = sxftab::fromField(static_cast<sxf::FigureRec*>(rec)->name, sxf::kTextBytes);
        a.flag = static_cast<sxf::FigureRec*>(rec)->flag;
        SXF_DeleteAssembly(kSxfAsmFigure, &rec);
        readFigFeatures(a);
        out.figures.push_back(std::move(a));
    }
    void* rec = nullptr;
    int end = 0;
    if (SXF_ReadAssemblyName(kSxfAsmSheet, &rec, &end) >= 0) {
        SXF_DeleteAssembly(kSxfAsmSheet, &rec);
        readFigFeatures(out.sheet);
    } else {
        ADD_FAILURE() << "no sheet " << popCode();
    }
    SXF_Close();
    popCode();
    return out;
}

QString locName(const FigFeat* f) { return sxftab::fromField(f->loc.name, sxf::kTextBytes); }

// Every placement names a figure written before it.
void expectEveryLocateDefined(const FigFile& f) {
    std::set<QString> seen;
    for (const FigAsm& a : f.figures) {
        for (const FigFeat* l : a.named("SFIG_LOCATE")) EXPECT_TRUE(seen.count(locName(l))) << locName(l).toStdString();
        seen.insert(a.name);
    }
    for (const FigFeat* l : f.sheet.named("SFIG_LOCATE")) EXPECT_TRUE(seen.count(locName(l))) << locName(l).toStdString();
}

_CZlEntAttr figAttr(int colour = 1, int layer = 1) { return drawdbtest::attr(colour, layer); }

class WriteFig : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("fig.sfc"));
    }
    CZlEntGrp* grp() { return db->thisEntGrpRoot(); }
    void add(CZlEntGrp* g, CZlEnt* e) {
        e->ckCalReg2D(nullptr, g);
        g->ckInc(e, 1, 0, nullptr);
    }
    CZlLine* line(CZlEntGrp* g, tagDVT2D a, tagDVT2D b, int colour = 1) {
        auto* l = new CZlLine(figAttr(colour), a, b);
        add(g, l);
        return l;
    }
    CZlBlock* block(CZlEntGrp* g, const QString& name, tagDVT2D ins) {
        auto* b = new CZlBlock(g);
        static_cast<_CZlEntAttr&>(*b) = figAttr();
        b->m_strName = name;
        b->m_vtIns = ins;
        return b;
    }
    // The origin the writer takes: the lower-left corner of the root's stored extent.
    tagDVT2D origin() {
        CKDReg2D ext(0.0, 0.0, 0.0, 0.0);
        grp()->ckGetReg2D(&ext);
        return ext.vmin;
    }
    int write() {
        const int r = grp()->ckWriteSXF(path);
        db->ckClearSXFCvTab(1);
        return r;
    }
    // After a failed write a new SXF open succeeds: the writer left nothing open.
    void expectClosedAfterFig() {
        EXPECT_GE(openWrite(dir.filePath(QStringLiteral("probe.sfc"))), 0) << popCode();
        SXF_Close();
        popCode();
    }

    QTemporaryDir dir;
    QString path;
    Boxes boxes;
    std::unique_ptr<CZlBase> db = newDb();
};

void expectLine(const FigFeat* f, tagDVT2D a, tagDVT2D b, double tol) {
    ASSERT_NE(f, nullptr);
    EXPECT_NEAR(f->line.start_x, a.x, tol);
    EXPECT_NEAR(f->line.start_y, a.y, tol);
    EXPECT_NEAR(f->line.end_x, b.x, tol);
    EXPECT_NEAR(f->line.end_y, b.y, tol);
}

} // namespace

// A block at (50, 20) s with one line: a figure of type 1 holding the line relative to the base
// point, placed on the sheet at the base point less the origin.
TEST_F(WriteFig, BlockFigureAndPlacement) {
    for (const double s : kFigScales) {
        SCOPED_TRACE(s);
        db = newDb();
        line(grp(), {0, 0}, {5 * s, 5 * s});
        CZlBlock* b = block(grp(), QStringLiteral("C:\\parts\\bolt.tvg"), {50 * s, 20 * s});
        line(b->thisGrp(), {50 * s, 20 * s}, {60 * s, 20 * s});
        add(grp(), b);
        const tagDVT2D o = origin();
        ASSERT_EQ(write(), 1);
        EXPECT_TRUE(boxes.texts.empty());
        const FigFile f = readFigFile(path);
        ASSERT_EQ(f.figures.size(), 1u);
        EXPECT_EQ(f.figures[0].name, QStringLiteral("bolt_R0"));
        EXPECT_EQ(f.figures[0].flag, 1);
        const double tol = 1e-9 * s;
        ASSERT_EQ(f.figures[0].named("LINE").size(), 1u);
        expectLine(f.figures[0].named("LINE")[0], {0, 0}, {10 * s, 0}, tol);
        const auto locs = f.sheet.named("SFIG_LOCATE");
        ASSERT_EQ(locs.size(), 1u);
        EXPECT_EQ(locName(locs[0]), QStringLiteral("bolt_R0"));
        EXPECT_NEAR(locs[0]->loc.x, 50 * s - o.x, tol);
        EXPECT_NEAR(locs[0]->loc.y, 20 * s - o.y, tol);
        EXPECT_EQ(locs[0]->loc.rotation_angle, 0.0);
        EXPECT_EQ(locs[0]->loc.ratio_x, 1.0);
        EXPECT_EQ(locs[0]->loc.ratio_y, 1.0);
        // The sheet's own line is written as ever.
        EXPECT_EQ(f.sheet.named("LINE").size(), 1u);
    }
}

// A block inside a block: the inner figure (number 0, type 3) comes first, is placed at (0, 0)
// in the outer one (number 1, type 1) and holds its members relative to the outer base point.
TEST_F(WriteFig, NestedBlockFigures) {
    for (const double s : kFigScales) {
        SCOPED_TRACE(s);
        db = newDb();
        CZlBlock* outer = block(grp(), QStringLiteral("outer"), {10 * s, 10 * s});
        line(outer->thisGrp(), {10 * s, 10 * s}, {20 * s, 10 * s});
        CZlBlock* inner = block(outer->thisGrp(), QStringLiteral("inner"), {30 * s, 30 * s});
        line(inner->thisGrp(), {30 * s, 30 * s}, {30 * s, 40 * s});
        add(outer->thisGrp(), inner);
        add(grp(), outer);
        ASSERT_EQ(write(), 1);
        EXPECT_TRUE(boxes.texts.empty());
        const FigFile f = readFigFile(path);
        ASSERT_EQ(f.figures.size(), 2u);
        EXPECT_EQ(f.figures[0].name, QStringLiteral("inner_R0"));
        EXPECT_EQ(f.figures[0].flag, 3);
        EXPECT_EQ(f.figures[1].name, QStringLiteral("outer_R1"));
        EXPECT_EQ(f.figures[1].flag, 1);
        const double tol = 1e-9 * s;
        expectLine(f.figures[0].named("LINE").at(0), {20 * s, 20 * s}, {20 * s, 30 * s}, tol);
        expectLine(f.figures[1].named("LINE").at(0), {0, 0}, {10 * s, 0}, tol);
        const auto in = f.figures[1].named("SFIG_LOCATE");
        ASSERT_EQ(in.size(), 1u);
        EXPECT_EQ(locName(in[0]), QStringLiteral("inner_R0"));
        EXPECT_EQ(in[0]->loc.x, 0.0);
        EXPECT_EQ(in[0]->loc.y, 0.0);
        expectEveryLocateDefined(f);
    }
}

// Two blocks in one block each hold a block at the same index and depth: every placement names
// the figure made for its own entity (the one holding that entity's line).
TEST_F(WriteFig, NestedPlacementsNameTheirOwnFigure) {
    CZlBlock* top = block(grp(), QStringLiteral("top"), {0, 0});
    for (int k = 0; k < 2; ++k) {
        CZlBlock* mid = block(top->thisGrp(), QStringLiteral("mid%1").arg(k), {0, 0});
        CZlBlock* leaf = block(mid->thisGrp(), QStringLiteral("leaf%1").arg(k), {0, 0});
        line(leaf->thisGrp(), {0, double(k)}, {100, double(k)});
        add(mid->thisGrp(), leaf);
        add(top->thisGrp(), mid);
    }
    add(grp(), top);
    ASSERT_EQ(write(), 1);
    const FigFile f = readFigFile(path);
    expectEveryLocateDefined(f);
    for (int k = 0; k < 2; ++k) {
        const FigAsm* mid = nullptr;
        for (const FigAsm& a : f.figures)
            if (a.name.startsWith(QStringLiteral("mid%1_").arg(k))) mid = &a;
        ASSERT_NE(mid, nullptr);
        const auto l = mid->named("SFIG_LOCATE");
        ASSERT_EQ(l.size(), 1u);
        const FigAsm* leaf = f.figure(locName(l[0]));
        ASSERT_NE(leaf, nullptr);
        EXPECT_TRUE(leaf->name.startsWith(QStringLiteral("leaf%1_").arg(k))) << leaf->name.toStdString();
        ASSERT_EQ(leaf->named("LINE").size(), 1u);
        EXPECT_EQ(leaf->named("LINE")[0]->line.start_y, double(k));
    }
}

namespace {

// A one-row frame whose leader starts at (x0, y0) s.
CZlToler* figFrame(double s, double x0, double y0) {
    auto* f = new CZlToler();
    const tagDVT2D pts[] = {{x0 * s, y0 * s}, {(x0 + 10) * s, (y0 + 30) * s}, {(x0 + 20) * s, (y0 + 30) * s}};
    f->m_pts.ckSetData(3, pts);
    f->coSetOffLine(1, 0);
    f->m_dLink = 5 * s;
    f->m_dTermSize = 3 * s;
    f->m_byTermKind = 1;
    f->m_font = toltest::font(3.5 * s, 0.5 * s, 1.0 * s);
    f->m_fontCmt = toltest::font(2.5 * s, 0.3 * s, 1.0 * s, 3);
    f->m_dRowH = 7 * s;
    f->m_dMargin = 2 * s;
    static_cast<_CZlEntAttr&>(*f) = figAttr();
    f->m_mcFrame.setIndex(3);
    f->m_byFramePen = 1;
    f->m_bySymCode = 10;
    f->m_strVal = QStringLiteral("0.05");
    return f;
}

} // namespace

// Two tolerance frames define Toler_S0 and Toler_S1 and are placed under those names at their
// first leader points; a frame inside a block gets a figure placed inside the block's figure.
TEST_F(WriteFig, ToleranceFigures) {
    for (const double s : {1e-3, 1.0, 1e3}) {
        SCOPED_TRACE(s);
        db = newDb();
        add(grp(), figFrame(s, 0, 0));
        line(grp(), {-5 * s, -5 * s}, {0, 0});
        add(grp(), figFrame(s, 100, 0));
        CZlBlock* b = block(grp(), QStringLiteral("frames"), {200 * s, 0});
        add(b->thisGrp(), figFrame(s, 200, 0));
        add(grp(), b);
        const tagDVT2D o = origin();
        ASSERT_EQ(write(), 1);
        EXPECT_TRUE(boxes.texts.empty()) << (boxes.texts.empty() ? "" : boxes.texts[0].toStdString());
        const FigFile f = readFigFile(path);
        ASSERT_NE(f.figure(QStringLiteral("Toler_S0")), nullptr);
        ASSERT_NE(f.figure(QStringLiteral("Toler_S1")), nullptr);
        EXPECT_EQ(f.figure(QStringLiteral("Toler_S0"))->flag, 3);
        EXPECT_FALSE(f.figure(QStringLiteral("Toler_S0"))->feats.empty());
        const auto locs = f.sheet.named("SFIG_LOCATE");
        ASSERT_EQ(locs.size(), 3u); // two frames and the block
        const double tol = 1e-9 * s;
        EXPECT_EQ(locName(locs[0]), QStringLiteral("Toler_S0"));
        EXPECT_NEAR(locs[0]->loc.x, 0 - o.x, tol);
        EXPECT_NEAR(locs[0]->loc.y, 0 - o.y, tol);
        EXPECT_EQ(locName(locs[1]), QStringLiteral("Toler_S1"));
        EXPECT_NEAR(locs[1]->loc.x, 100 * s - o.x, tol);
        // The block's frame: its own figure, placed in the block's figure relative to the block.
        const FigAsm* blk = f.figure(QStringLiteral("frames_R0"));
        ASSERT_NE(blk, nullptr);
        const auto in = blk->named("SFIG_LOCATE");
        ASSERT_EQ(in.size(), 1u);
        EXPECT_TRUE(locName(in[0]).startsWith(QStringLiteral("Toler_S")));
        EXPECT_NE(locName(in[0]), QStringLiteral("Toler_S0"));
        EXPECT_NE(locName(in[0]), QStringLiteral("Toler_S1"));
        EXPECT_NEAR(in[0]->loc.x, 0.0, tol);
        expectEveryLocateDefined(f);
    }
}

// A frame without leader has nothing to draw: no figure, and its placement is left out with one
// box; the rest of the drawing is written.
TEST_F(WriteFig, FrameWithoutFigureIsReported) {
    auto* f = figFrame(1.0, 0, 0);
    const tagDVT2D one[] = {{0, 0}};
    f->m_pts.ckSetData(1, one);
    add(grp(), f);
    line(grp(), {0, 0}, {10, 10});
    ASSERT_EQ(write(), 1);
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_TRUE(boxes.texts[0].contains(QStringLiteral("Toler"))) << boxes.texts[0].toStdString();
    const FigFile file = readFigFile(path);
    EXPECT_TRUE(file.figures.empty());
    EXPECT_TRUE(file.sheet.named("SFIG_LOCATE").empty());
}

// A symbol with members becomes a type-3 figure "<name>_S<n>" holding the members, placed at
// the insertion point; a symbol without members is neither defined nor placed.
TEST_F(WriteFig, SymbolFigureDefinedAndPlaced) {
    for (const double s : kFigScales) {
        SCOPED_TRACE(s);
        db = newDb();
        auto addSymbol = [&](const QString& name, tagDVT2D ins, int members) {
            auto* sy = new CZlSymb();
            static_cast<_CZlEntAttr&>(*sy) = figAttr();
            sy->m_strName = name;
            sy->m_vtIns = ins;
            add(grp(), sy);
            for (int k = 0; k < members; ++k) {
                CZlLine* l = line(grp(), {ins.x, ins.y + k * s}, {ins.x + 4 * s, ins.y + k * s});
                l->m_bySymb = 1;
            }
        };
        addSymbol(QStringLiteral("valve"), {10 * s, 10 * s}, 2);
        add(grp(), figFrame(s, 50, 0));
        addSymbol(QStringLiteral("empty"), {0, 0}, 0);
        addSymbol(QStringLiteral("valve"), {30 * s, 10 * s}, 1);
        line(grp(), {0, 0}, {s, s});
        const tagDVT2D o = origin();
        ASSERT_EQ(write(), 1);
        EXPECT_TRUE(boxes.texts.empty()) << (boxes.texts.empty() ? "" : boxes.texts[0].toStdString());
        const FigFile f = readFigFile(path);
        expectEveryLocateDefined(f);
        const FigAsm* a = f.figure(QStringLiteral("valve_S0"));
        const FigAsm* b = f.figure(QStringLiteral("valve_S2"));
        ASSERT_TRUE(a && b);
        EXPECT_EQ(a->flag, 3);
        EXPECT_EQ(a->named("LINE").size(), 2u);
        EXPECT_EQ(b->named("LINE").size(), 1u);
        ASSERT_NE(f.figure(QStringLiteral("Toler_S1")), nullptr);
        const auto locs = f.sheet.named("SFIG_LOCATE");
        ASSERT_EQ(locs.size(), 3u);
        EXPECT_EQ(locName(locs[0]), QStringLiteral("valve_S0"));
        EXPECT_NEAR(locs[0]->loc.x, 10 * s - o.x, 1e-9 * s);
        EXPECT_EQ(locName(locs[1]), QStringLiteral("Toler_S1"));
        EXPECT_EQ(locName(locs[2]), QStringLiteral("valve_S2"));
        EXPECT_NEAR(locs[2]->loc.x, 30 * s - o.x, 1e-9 * s);
        // The members are not written on the sheet a second time.
        EXPECT_EQ(f.sheet.named("LINE").size(), 1u);
    }
}

namespace {

QByteArray figRefFile(const std::vector<std::pair<tagDVT2D, tagDVT2D>>& lines) {
    CZlBase src(1);
    for (const auto& [a, b] : lines)
        src.thisEntGrpRoot()->ckInc(new CZlLine(figAttr(5), a, b), 1, 0, nullptr);
    src.m_ref.m_vtBase = {0, 0};
    src.m_ref.m_reg = {{-1, -1}, {100, 100}};
    return nativetest::save(src);
}

} // namespace

// A picture reference: its file's entities become a type-1 figure named after the file,
// relative to the insertion point, placed at it; the reference's members are marked (colour 5).
TEST_F(WriteFig, ReferencePictureFigure) {
    const QString ref = dir.filePath(QStringLiteral("plate.tvg"));
    {
        QFile out(ref);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        const QByteArray bytes = figRefFile({{{0, 0}, {10, 0}}, {{0, 0}, {0, 10}}});
        ASSERT_EQ(out.write(bytes), bytes.size());
    }
    auto* pic = new CZlRpict(grp());
    static_cast<_CZlEntAttr&>(*pic) = figAttr();
    pic->coSetPathRef(ref);
    ASSERT_EQ(pic->coUpdateRef(1), 1);
    add(grp(), pic);
    line(grp(), {-10, -10}, {0, 0});
    const tagDVT2D ins = pic->m_vtIns;
    const tagDVT2D o = origin();
    ASSERT_EQ(write(), 1);
    EXPECT_TRUE(boxes.texts.empty()) << (boxes.texts.empty() ? "" : boxes.texts[0].toStdString());
    const FigFile f = readFigFile(path);
    const FigAsm* fig = f.figure(QStringLiteral("plate_R0"));
    ASSERT_NE(fig, nullptr);
    EXPECT_EQ(fig->flag, 1);
    EXPECT_EQ(fig->named("LINE").size(), 2u);
    const auto locs = f.sheet.named("SFIG_LOCATE");
    ASSERT_EQ(locs.size(), 1u);
    EXPECT_NEAR(locs[0]->loc.x, ins.x - o.x, 1e-9);
    EXPECT_NEAR(locs[0]->loc.y, ins.y - o.y, 1e-9);
}

// A reference whose file is gone: one box naming the file, and the file written before stays.
TEST_F(WriteFig, MissingReferenceKeepsOldFile) {
    ASSERT_TRUE([&] {
        QFile old(path);
        return old.open(QIODevice::WriteOnly) && old.write("old") == 3;
    }());
    const QString gone = dir.filePath(QStringLiteral("gone.tvg"));
    auto* pic = new CZlRpict(grp());
    static_cast<_CZlEntAttr&>(*pic) = figAttr();
    pic->coSetPathRef(gone);
    add(grp(), pic);
    line(grp(), {0, 0}, {10, 10});
    EXPECT_EQ(write(), 0);
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_TRUE(boxes.texts[0].contains(QStringLiteral("gone.tvg"))) << boxes.texts[0].toStdString();
    QFile kept(path);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("old"));
    expectClosedAfterFig();
}

namespace {

struct PlistCase {
    const char* what;
    BYTE disp;
    int polylines, lines, texts;
};

} // namespace

// The 3 x 4 parts list by its switches: frame as one five-point polyline, the bound line, one
// row line and three column lines, and the cell texts the switches show.
TEST_F(WriteFig, PartsListFeatureCounts) {
    const PlistCase cases[] = {
        {"everything", 0x1F, 1, 5, 12},
        {"values off", 0x1D, 1, 5, 4},
        {"titles off", 0x1E, 1, 5, 8},
        {"lines only", 0x1C, 1, 5, 0},
        {"frame only", 0x04, 1, 0, 0},
        {"bound and rules", 0x18, 0, 5, 0},
    };
    for (const PlistCase& c : cases) {
        SCOPED_TRACE(c.what);
        db = newDb();
        CZlPlist* pl = plisttest::table(3, plisttest::cols({10, 20, 30, 15}),
                                        QStringLiteral("A\tB\tC\tD\r\n1\t2\t3\t4\r\n5\t6\t7\t8"), {5, 5});
        pl->m_wLayer = 1;
        pl->m_byDisp = c.disp;
        add(grp(), pl);
        line(grp(), {0, 0}, {1, 1});
        ASSERT_EQ(write(), 1);
        EXPECT_TRUE(boxes.texts.empty()) << (boxes.texts.empty() ? "" : boxes.texts[0].toStdString());
        const FigFile f = readFigFile(path);
        EXPECT_EQ(int(f.sheet.named("POLYLINE").size()), c.polylines);
        EXPECT_EQ(int(f.sheet.named("LINE").size()), c.lines + 1);
        EXPECT_EQ(int(f.sheet.named("TEXT").size()), c.texts);
        for (const FigFeat* p : f.sheet.named("POLYLINE")) {
            ASSERT_EQ(p->poly.number, 5);
            EXPECT_EQ(p->poly.x.front(), p->poly.x.back());
            EXPECT_EQ(p->poly.y.front(), p->poly.y.back());
        }
    }
}

// Through an ".sfc" file and back, a parts list gives the lines and texts of its own
// decomposition less the origin, with their layer names, colours, line types and pen widths.
TEST_F(WriteFig, PartsListRoundTrip) {
    for (const double s : {1e-3, 1.0, 1e3, 1e7}) {
        SCOPED_TRACE(s);
        db = newDb();
        CZlPicInfo* pic = db->ckGetCZlPicInfo();
        const QString layerName = QStringLiteral("PL");
        std::copy_n(reinterpret_cast<const char16_t*>(layerName.utf16()), layerName.size(), pic->ckGetLayer(3)->m_szName);
        CZlPlist* pl = plisttest::table(3, plisttest::cols({10 * s, 20 * s, 30 * s, 15 * s}),
                                        QStringLiteral("No\tName\tQty\tNote\r\n1\tBolt\t4\tM6\r\n2\tNut\t8\tM6"),
                                        {7 * s, 3 * s});
        pl->m_dTitleH = 8 * s;
        pl->m_dPitch = 6 * s;
        pl->m_fontTitle = texttest::strokeFont(3.5 * s, 3.5 * s, 0.5 * s, 1.0 * s, 2);
        pl->m_fontValue = texttest::strokeFont(2.5 * s, 2.5 * s, 0.5 * s, 1.0 * s, 2);
        pl->m_wLayer = 3;
        pl->m_byRuleLType = 1;
        add(grp(), pl);
        const tagDVT2D o = origin();
        ASSERT_EQ(write(), 1);
        EXPECT_TRUE(boxes.texts.empty());

        // What the table decomposes into, less the origin.
        const int before = grp()->ckGetEntCn();
        plstDecompose(db.get(), pl);
        std::vector<CZlEnt*> want;
        for (int i = before; i < grp()->ckGetEntCn(); ++i) want.push_back(grp()->ckGetEntAt(i));

        auto back = newDb();
        ASSERT_EQ(back->thisEntGrpRoot()->ckReadSXF(path), 1);
        back->ckClearSXFCvTab(0);
        CZlEntGrp* got = back->thisEntGrpRoot();
        ASSERT_EQ(got->ckGetEntCn(), int(want.size()));
        const double tol = 1e-6 * std::max(1.0, s);
        // Lines and texts are matched by position; both lists keep the table's order per kind.
        std::vector<CZlLine*> wl, gl;
        std::vector<CZlAText*> wt, gt;
        for (CZlEnt* e : want) {
            if (auto* l = dynamic_cast<CZlLine*>(e)) wl.push_back(l);
            if (auto* t = dynamic_cast<CZlAText*>(e)) wt.push_back(t);
        }
        for (int i = 0; i < got->ckGetEntCn(); ++i) {
            if (auto* l = dynamic_cast<CZlLine*>(got->ckGetEntAt(i))) gl.push_back(l);
            if (auto* t = dynamic_cast<CZlAText*>(got->ckGetEntAt(i))) gt.push_back(t);
        }
        ASSERT_EQ(wl.size(), gl.size());
        ASSERT_EQ(wt.size(), gt.size());
        for (size_t k = 0; k < wl.size(); ++k) {
            SCOPED_TRACE(k);
            for (int j = 0; j < 2; ++j) {
                EXPECT_NEAR(gl[k]->vt[j].x, wl[k]->vt[j].x - o.x, tol);
                EXPECT_NEAR(gl[k]->vt[j].y, wl[k]->vt[j].y - o.y, tol);
            }
            EXPECT_EQ(gl[k]->m_mcColor1.Index(2), wl[k]->m_mcColor1.Index(2));
            EXPECT_EQ(gl[k]->m_byLType, wl[k]->m_byLType);
            EXPECT_EQ(back->ckGetCZlEnv()->kGetEnvPlotPenWd(gl[k]->m_byPen1 - 1),
                      sxftab::writingWidth(db->ckGetCZlEnv()->kGetEnvPlotPenWd(wl[k]->m_byPen1 - 1)));
            EXPECT_EQ(QString::fromUtf16(back->ckGetCZlPicInfo()->ckGetLayer(gl[k]->m_wLayer)->m_szName), layerName);
        }
        for (size_t k = 0; k < wt.size(); ++k) {
            SCOPED_TRACE(wt[k]->m_str.toStdString());
            EXPECT_EQ(gt[k]->m_str, wt[k]->m_str);
            EXPECT_NEAR(gt[k]->m_vtRef.x, wt[k]->m_vtRef.x - o.x, tol);
            EXPECT_NEAR(gt[k]->m_vtRef.y, wt[k]->m_vtRef.y - o.y, tol);
            EXPECT_EQ(gt[k]->m_mcColor1.Index(2), wt[k]->m_mcColor1.Index(2));
        }
    }
}

// The marks of the kinds the new writers look up: fonts of dimensions and frames, the parts
// list's parts by its switches, the members of a reference's file and of a frame's parts.
TEST_F(WriteFig, AttributeMarks) {
    auto font = [&](int i) { return db->m_aSXFFontCv.ckIsIn(i) && db->m_aSXFFontCv[i] == 1; };
    auto colour = [&](int n) { return db->m_aSXFColorCv.ckIsIn(n - 1) && db->m_aSXFColorCv[n - 1] == 1; };
    auto pen = [&](int n) { return db->m_aSXFWidthCv.ckIsIn(n - 1) && db->m_aSXFWidthCv[n - 1] == 1; };

    auto* dim = dynamic_cast<CZlDiml*>(CZlEnt::ckCreate(12, grp()));
    ASSERT_NE(dim, nullptr);
    static_cast<_CZlEntAttr&>(*dim) = figAttr(1);
    dim->m_strAttr.m_font.m_iFont = 3;
    grp()->ckInc(dim, 1, 0, nullptr);
    grp()->_ckEntAttrAnz();
    EXPECT_TRUE(font(3));
    db->ckClearSXFCvTab(1);

    grp()->ckEmpty();
    CZlPlist* pl = plisttest::table(3, plisttest::cols({10, 10}), QStringLiteral("A\tB\r\n1\t2"));
    pl->m_wLayer = 1;
    pl->m_byDisp = tagZlPLIST::DISP_RULE | tagZlPLIST::DISP_TITLE;
    pl->m_fontTitle.m_iFont = 2;
    pl->m_fontValue.m_iFont = 4;
    grp()->ckInc(pl, 1, 0, nullptr);
    grp()->_ckEntAttrAnz();
    EXPECT_TRUE(colour(4) && pen(4)); // rules
    EXPECT_TRUE(colour(2) && pen(2) && font(2)); // titles
    EXPECT_FALSE(colour(5) || pen(5)); // no bound line
    EXPECT_FALSE(colour(3) || font(4)); // no values
    EXPECT_FALSE(colour(1)); // no frame
    db->ckClearSXFCvTab(1);

    grp()->ckEmpty();
    auto* f = figFrame(1.0, 0, 0);
    f->m_font.m_iFont = 2;
    f->m_mcFrame.setIndex(6);
    f->m_byFramePen = 7;
    grp()->ckInc(f, 1, 0, nullptr);
    grp()->_ckEntAttrAnz();
    EXPECT_TRUE(font(2));
    EXPECT_TRUE(colour(6) && pen(7));
    db->ckClearSXFCvTab(1);

    grp()->ckEmpty();
    const QString ref = dir.filePath(QStringLiteral("marks.tvg"));
    {
        QFile out(ref);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(figRefFile({{{0, 0}, {1, 1}}}));
    }
    auto* pic = new CZlRpict(grp());
    static_cast<_CZlEntAttr&>(*pic) = figAttr(1);
    pic->coSetPathRef(ref);
    grp()->ckInc(pic, 1, 0, nullptr);
    grp()->_ckEntAttrAnz();
    EXPECT_TRUE(colour(5)); // the referenced file's line
    db->ckClearSXFCvTab(1);
}

// Inside a block, a symbol with members and a tolerance frame have figures of their own that
// the block's figure places; the symbol's members are written once, in the symbol's figure.
TEST_F(WriteFig, SymbolAndFrameInsideBlock) {
    for (const double s : {1e-3, 1.0, 1e7}) {
        SCOPED_TRACE(s);
        db = newDb();
        CZlBlock* b = block(grp(), QStringLiteral("panel"), {10 * s, 10 * s});
        auto* sy = new CZlSymb();
        static_cast<_CZlEntAttr&>(*sy) = figAttr();
        sy->m_strName = QStringLiteral("pump");
        sy->m_vtIns = {20 * s, 20 * s};
        add(b->thisGrp(), sy);
        for (int k = 0; k < 3; ++k) line(b->thisGrp(), {20 * s, (20 + k) * s}, {25 * s, (20 + k) * s})->m_bySymb = 1;
        add(b->thisGrp(), figFrame(s, 40, 20));
        line(b->thisGrp(), {10 * s, 10 * s}, {11 * s, 10 * s});
        add(grp(), b);
        ASSERT_EQ(write(), 1);
        EXPECT_TRUE(boxes.texts.empty()) << (boxes.texts.empty() ? "" : boxes.texts[0].toStdString());
        const FigFile f = readFigFile(path);
        expectEveryLocateDefined(f);
        const FigAsm* panel = f.figure(QStringLiteral("panel_R0"));
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->named("LINE").size(), 1u);
        const auto locs = panel->named("SFIG_LOCATE");
        ASSERT_EQ(locs.size(), 2u);
        const FigAsm* pump = f.figure(locName(locs[0]));
        ASSERT_NE(pump, nullptr);
        EXPECT_TRUE(pump->name.startsWith(QStringLiteral("pump_S")));
        EXPECT_EQ(pump->named("LINE").size(), 3u);
        // Relative to the block's base point, as the block's own members.
        EXPECT_NEAR(locs[0]->loc.x, 10 * s, 1e-9 * s);
        EXPECT_NEAR(pump->named("LINE")[0]->line.start_x, 10 * s, 1e-9 * s);
        EXPECT_TRUE(locName(locs[1]).startsWith(QStringLiteral("Toler_S")));
    }
}

// A reference inside a block: its figure (type 3) holds the file's entities relative to the
// block's base point and is placed at (0, 0) in the block's figure; when its file is gone the
// write fails with one box naming it.
TEST_F(WriteFig, ReferenceInsideBlock) {
    const QString ref = dir.filePath(QStringLiteral("inner.tvg"));
    {
        QFile out(ref);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(figRefFile({{{0, 0}, {10, 0}}}));
    }
    CZlBlock* b = block(grp(), QStringLiteral("holder"), {-5, -5});
    auto* pic = new CZlRpict(b->thisGrp());
    static_cast<_CZlEntAttr&>(*pic) = figAttr();
    pic->coSetPathRef(ref);
    ASSERT_EQ(pic->coUpdateRef(1), 1);
    add(b->thisGrp(), pic);
    add(grp(), b);
    const tagDVT2D ins = pic->m_vtIns;
    ASSERT_EQ(write(), 1);
    EXPECT_TRUE(boxes.texts.empty()) << (boxes.texts.empty() ? "" : boxes.texts[0].toStdString());
    const FigFile f = readFigFile(path);
    expectEveryLocateDefined(f);
    const FigAsm* inner = f.figure(QStringLiteral("inner_R0"));
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->flag, 3);
    ASSERT_EQ(inner->named("LINE").size(), 1u);
    EXPECT_NEAR(inner->named("LINE")[0]->line.start_x, ins.x + 5, 1e-9);
    const FigAsm* holder = f.figure(QStringLiteral("holder_R1"));
    ASSERT_NE(holder, nullptr);
    ASSERT_EQ(holder->named("SFIG_LOCATE").size(), 1u);
    EXPECT_EQ(holder->named("SFIG_LOCATE")[0]->loc.x, 0.0);

    db = newDb();
    CZlBlock* b2 = block(grp(), QStringLiteral("holder"), {-5, -5});
    auto* gone = new CZlRpict(b2->thisGrp());
    static_cast<_CZlEntAttr&>(*gone) = figAttr();
    gone->coSetPathRef(ref);
    ASSERT_TRUE(QFile::remove(ref));
    add(b2->thisGrp(), gone);
    add(grp(), b2);
    line(grp(), {0, 0}, {1, 1});
    EXPECT_EQ(write(), 0);
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_TRUE(boxes.texts[0].contains(QStringLiteral("inner.tvg")));
}

namespace {

// The first point of each curve set of a written file (a polyline's first vertex, an arc's
// centre) by its code, and the outer curve of every colour fill of each figure and the sheet.
struct FillUse {
    std::map<int, tagDVT2D> curveStart;
    std::vector<std::pair<QString, int>> fills; // figure name ("" for the sheet), outer curve
};

FillUse readFillUse(const QString& path) {
    FillUse out;
    EXPECT_GE(openRead(path), 0) << popCode();
    const auto features = [&](const QString& owner, int code, bool curve) {
        for (int end = 0; !end;) {
            QString name;
            void* rec = nullptr;
            if (SXF_ReadNextFeature(name, &rec, &end) < 0) {
                popCode();
                return;
            }
            if (curve && !out.curveStart.count(code)) {
                if (name == "POLYLINE") {
                    const auto* p = static_cast<sxf::PolylineRec*>(rec);
                    out.curveStart[code] = {p->x.at(0), p->y.at(0)};
                } else if (name == "ARC") {
                    const auto* a = static_cast<sxf::ArcRec*>(rec);
                    out.curveStart[code] = {a->center_x, a->center_y};
                }
            }
            if (name == "FILL_AREA_STYLE_COLOUR") out.fills.emplace_back(owner, static_cast<sxf::FillColourRec*>(rec)->out_id);
            SXF_DeleteFeature(name, &rec);
        }
    };
    for (const int type : {kSxfAsmCurve, kSxfAsmFigure, kSxfAsmSheet}) {
        for (int end = 0; !end;) {
            void* rec = nullptr;
            const int code = SXF_ReadAssemblyName(type, &rec, &end);
            if (code < 0) {
                popCode();
                break;
            }
            const QString owner =
                type == kSxfAsmFigure ? sxftab::fromField(static_cast<sxf::FigureRec*>(rec)->name, sxf::kTextBytes) : QString();
            SXF_DeleteAssembly(type, &rec);
            features(owner, code, type == kSxfAsmCurve);
        }
    }
    SXF_Close();
    popCode();
    return out;
}

} // namespace

// Fills inside symbols, tolerance frames (a filled terminal dot), blocks and on the sheet, mixed
// in one group: every colour fill names the curve set of its own outline, whichever pass
// defined it.
TEST_F(WriteFig, EveryFillNamesItsOwnOutline) {
    for (const double s : {1e-3, 1.0, 1e7}) {
        SCOPED_TRACE(s);
        db = newDb();
        const auto paintAt = [&](CZlEntGrp* g, double x) {
            auto* p = new CZlPaint();
            static_cast<_CZlEntAttr&>(*p) = figAttr();
            const tagDVT2D c[] = {{x * s, 0}, {(x + 5) * s, 0}, {(x + 5) * s, 5 * s}, {x * s, 5 * s}};
            for (int k = 0; k < 4; ++k)
                p->theSubGrp().ckSetEx(USHORT(k), new CZlSubLine(c[k], c[(k + 1) % 4]));
            p->ckCheckChain();
            add(g, p);
            return p;
        };
        const auto symbolWith = [&](const QString& name, double x) {
            auto* sy = new CZlSymb();
            static_cast<_CZlEntAttr&>(*sy) = figAttr();
            sy->m_strName = name;
            sy->m_vtIns = {x * s, 0};
            add(grp(), sy);
            paintAt(grp(), x)->m_bySymb = 1;
        };
        symbolWith(QStringLiteral("valve"), 40);
        CZlToler* frame = figFrame(s, 200, 0);
        frame->m_byTermKind = 4; // a filled dot at the leader's tip
        add(grp(), frame);
        CZlBlock* b = block(grp(), QStringLiteral("plate"), {100 * s, 0});
        paintAt(b->thisGrp(), 110);
        add(grp(), b);
        paintAt(grp(), 0);
        symbolWith(QStringLiteral("cock"), 60);
        const tagDVT2D o = origin();
        ASSERT_EQ(write(), 1);
        EXPECT_TRUE(boxes.texts.empty()) << (boxes.texts.empty() ? "" : boxes.texts[0].toStdString());
        const FillUse use = readFillUse(path);
        std::set<QString> owners;
        for (const auto& [owner, curve] : use.fills) {
            SCOPED_TRACE(owner.toStdString());
            owners.insert(owner.section(u'_', 0, 0));
            ASSERT_TRUE(use.curveStart.count(curve));
            const tagDVT2D at = use.curveStart.at(curve);
            // Figures of symbols and frames are drawn in sheet coordinates; a block's relative
            // to its base point.
            const double want = owner.startsWith(QStringLiteral("valve")) ? 40 * s - o.x
                                : owner.startsWith(QStringLiteral("cock"))  ? 60 * s - o.x
                                : owner.startsWith(QStringLiteral("Toler")) ? 200 * s - o.x
                                : owner.isEmpty()                           ? 0 - o.x
                                                                            : 10 * s;
            EXPECT_NEAR(at.x, want, 1e-6 * s);
        }
        EXPECT_EQ(owners, (std::set<QString>{QString(), QStringLiteral("valve"), QStringLiteral("cock"),
                                             QStringLiteral("Toler"), QStringLiteral("plate")}));
    }
}
