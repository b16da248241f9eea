// A drawing holding every kind the SXF exchange carries (dimensions of each kind, leader lines
// and texts, balloons, markers, a hole symbol, a paint with a hole and hatchings, blocks nested
// in blocks, a picture reference, tolerance frames, a symbol, colour and monochrome images)
// written as a feature-comment file and read back: compared kind by kind, and both drawings
// drawn one above the other into "sxf_whole_roundtrip.png" for people to look at.

#include "sxf_test_fixture.h"

#include "db/core/env.h"
#include "db/core/fill.h"
#include "db/core/hole.h"
#include "db/core/line.h"
#include "db/core/paint.h"
#include "db/core/prop.h"
#include "db/draw/draw_db.h"
#include "db/draw/kdc.h"
#include "db/draw/kui.h"
#include "db/draw/painter_dc.h"
#include "db/geom/mvar.h"
#include "db/geom/sub_grp.h"
#include "db/geom/sub_pieces.h"
#include "db/special/block.h"
#include "db/special/img_ent.h"
#include "db/special/rpict.h"
#include "db/special/symb.h"
#include "db/special/toler.h"
#include "db/sxf/sxf_tables.h"
#include "db/text/atext.h"
#include "db/text/baln2.h"
#include "db/text/dima.h"
#include "db/text/dimd.h"
#include "db/text/diml.h"
#include "db/text/dimr.h"
#include "db/text/font_global.h"
#include "db/text/llin.h"
#include "db/text/ltext.h"
#include "db/text/marker2.h"
#include "font/tv_font.h"
#include "image/qn_image.h"
#include "platform/file.h"
#include "tests/db/dim_kinds_support.h"
#include "tests/db/toler_support.h"
#include "tests/support/test_env.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

using namespace sxftest;

namespace {

constexpr double kPiWhole = 3.141592653589793;

// ---------------------------------------------------------------- the drawing

class WholeBuilder {
public:
    explicit WholeBuilder(CZlBase& db) : m_db(db), m_g(db.thisEntGrpRoot()) {}

    template <class T>
    T* make(int type, CZlEntGrp* g = nullptr) {
        auto* e = dynamic_cast<T*>(CZlEnt::ckCreate(type, g ? g : m_g));
        EXPECT_TRUE(e) << type;
        e->ckLoadDef(&m_db, -1);
        e->ckLoadDefAttr(&m_db, 0xFFFF);
        e->m_wLayer = 1;
        e->m_mcColor1.setIndex(1);
        e->m_mcColor2.setIndex(2);
        e->m_byLType = 1;
        e->m_byPen1 = e->m_byPen2 = 1;
        return e;
    }
    void add(CZlEnt* e, CZlEntGrp* g = nullptr) {
        CZlEntGrp* to = g ? g : m_g;
        e->ckCalReg2D(nullptr, to);
        to->ckInc(e, 1, 0, nullptr);
    }
    CZlLine* line(tagDVT2D a, tagDVT2D b, CZlEntGrp* g = nullptr) {
        auto* l = make<CZlLine>(1, g);
        l->vt[0] = a;
        l->vt[1] = b;
        add(l, g);
        return l;
    }
    static _CZlFont font(double angle, int place) {
        _CZlFont f;
        f.m_vtDir = {std::cos(angle), std::sin(angle)};
        f.m_dHeight = 3.5;
        f.m_dWidth = 3.0;
        f.m_dLinePitch = 1.5;
        f.m_dCharPitch = 0.5;
        f.m_dSlant = kPiWhole / 2;
        f.m_byPlace = BYTE(place);
        f.m_iFont = 0;
        return f;
    }

    // Every dimension kind in a grid of cells from (0, 0), five to a row; the large-arc and
    // chamfer kinds, which reach far from their cell's point, smaller.
    void dimensions() {
        for (int kind = 0; kind < tvtest::kDimKinds; ++kind) {
            const double size = kind >= 16 && kind <= 19 ? 1.5 : 6.0;
            CZlDim* d = tvtest::dimKindAt(m_g, kind, size, {double(kind % 5) * 150.0, double(kind / 5) * -150.0});
            m_g->ckInc(d, 1, 0, nullptr);
        }
    }
    // A leader line, a leader text of three lines, balloons (circular, shaped, of two rows),
    // markers (circular, shaped of two rows) and a turned hole symbol along y.
    void annotations(double y) {
        auto* ll = make<CZlLlin>(21);
        ll->m_pts = {{0, y}, {20, y + 10}, {40, y + 10}, {50, y + 30}};
        ll->m_byTermKind = 1;
        ll->m_dTermSize = 3;
        add(ll);
        auto* lt = make<CZlLtext>(22);
        lt->m_font = font(0.0, 1);
        lt->m_vtTip = {100, y};
        lt->m_vtKnee = {120, y + 20};
        lt->m_vtEnd = {140, y + 20};
        lt->m_byTermKind = 1;
        lt->m_dTermSize = 3;
        const QChar row(0xE084);
        lt->m_str = QStringLiteral("φ10") + row + QStringLiteral("4-M6") + row + QStringLiteral("通し");
        add(lt);
        balloon(23, QStringLiteral("1"), {200, y}, {230, y + 30}, 10, 10, 0);
        balloon(23, QStringLiteral("2"), {260, y}, {290, y + 30}, 10, 16, 6);
        balloon(56, QStringLiteral("12") + row + QStringLiteral("3"), {320, y}, {350, y + 30}, 10, 10, 0);
        marker(24, QStringLiteral("A"), {400, y + 10}, 10, 10, 0);
        marker(57, QStringLiteral("B") + row + QStringLiteral("C"), {450, y + 10}, 10, 16, 6);
        auto* h = make<CZlHole>(7);
        h->vc = {520, y + 10};
        h->r = 8;
        h->m_dAngle = kPiWhole / 6;
        h->m_dExtLen = 3;
        add(h);
    }
    // A paint with a circular hole and hatchings of kinds 1, 2, 3, 14 and 7 along y.
    void areas(double y) {
        auto* p = make<CZlPaint>(26);
        rect(p->theSubGrp(), 0, y, 40, y + 30);
        p->theSubGrp().ckSetEx(USHORT(p->theSubGrp().ckGetCn()), new CZlSubCirc(tagDVT2D{20, y + 15}, 6));
        p->m_mcColor1.setIndex(3);
        add(p);
        const double d = kPiWhole / 180;
        const struct {
            int kind;
            std::vector<double> values;
        } hatches[] = {{1, {30 * d, 4}}, {2, {30 * d, 120 * d, 4, 5}}, {3, {60 * d, 5, 1}}, {14, {0, 3, 0.5}},
                       {7, {0, 1, 2, 3}}};
        double x = 60;
        for (const auto& h : hatches) {
            auto* f = make<CZlFill>(49);
            f->ckSetPattern(h.kind, h.values.data(), int(h.values.size()));
            rect(f->theSubGrp(), x, y, x + 40, y + 30);
            f->theBaseVt() = {x, y};
            add(f);
            x += 60;
        }
    }
    // A block holding a line and a block of its own; a picture reference of a drawing file
    // beside the SXF file; two tolerance frames; a symbol of two lines.
    void figures(double y, const QString& refPath) {
        auto* outer = block(m_g, QStringLiteral("outer"), {0, y});
        line({0, y}, {30, y}, outer->thisGrp());
        auto* inner = block(outer->thisGrp(), QStringLiteral("inner"), {10, y + 10});
        line({10, y + 10}, {10, y + 30}, inner->thisGrp());
        add(inner, outer->thisGrp());
        add(outer);

        writeRefFile(refPath);
        auto* pic = new CZlRpict(m_g);
        static_cast<_CZlEntAttr&>(*pic) = attrOf();
        pic->coSetPathRef(refPath);
        EXPECT_EQ(pic->coUpdateRef(1), 1);
        pic->ckMove(100, y);
        add(pic);

        add(frame(200, y));
        add(frame(300, y));

        auto* sy = new CZlSymb();
        static_cast<_CZlEntAttr&>(*sy) = attrOf();
        sy->m_strName = QStringLiteral("valve");
        sy->m_vtIns = {400, y};
        add(sy);
        for (int k = 0; k < 2; ++k) line({400, y + 5.0 * k}, {420, y + 5.0 * k})->m_bySymb = 1;
    }
    // A colour image, a monochrome one named after its original file and a colour one turned
    // by 30 degrees.
    std::vector<CZlImgEnt*> images(double y) {
        auto* colour = make<CZlImgEnt>(55);
        colour->ckSetImage(colourImage(40, 20));
        colour->m_vtPos = {0, y};
        add(colour);
        auto* mono = make<CZlImgEnt>(55);
        mono->ckSetImage(monoImage(64, 16));
        mono->m_vtPos = {100, y};
        mono->m_pProp = std::make_unique<CZlProp>();
        mono->m_pProp->ckAddItem(u"OriginalPathName", u"C:\\scans\\plan.jpg");
        add(mono);
        auto* turned = make<CZlImgEnt>(55);
        turned->ckSetImage(colourImage(30, 10));
        turned->m_vtPos = {200, y};
        turned->ckRotate(&turned->m_vtPos, std::sin(kPiWhole / 6), std::cos(kPiWhole / 6), m_g);
        add(turned);
        return {colour, mono, turned};
    }

private:
    _CZlEntAttr attrOf() const {
        _CZlEntAttr a;
        a.m_wLayer = 1;
        a.m_mcColor1.setIndex(1);
        a.m_mcColor2.setIndex(1);
        a.m_byLType = 1;
        a.m_byPen1 = a.m_byPen2 = 1;
        return a;
    }
    static void rect(CZlSubGrp& g, double x0, double y0, double x1, double y1) {
        const tagDVT2D p[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
        for (int i = 0; i < 4; ++i) g.ckSetEx(USHORT(g.ckGetCn()), new CZlSubLine(p[i], p[(i + 1) % 4]));
    }
    void balloon(int type, const QString& text, tagDVT2D tip, tagDVT2D centre, double size, double size2, int shape) {
        auto* b = make<CZlBaln>(type);
        b->m_font = font(0.0, 5);
        b->m_vtTip = tip;
        b->m_vtCentre = centre;
        b->m_vtLeadEnd = {centre.x - 3, centre.y - 4};
        b->m_dSize = size;
        b->m_dSize2 = size2;
        b->m_byKind = BYTE(shape);
        b->m_byTermKind = 4;
        b->m_dTermSize = 2.5;
        b->m_str = text;
        add(b);
    }
    void marker(int type, const QString& text, tagDVT2D at, double size, double size2, int shape) {
        auto* m = make<CZlMarker>(type);
        m->m_font = font(0.0, 5);
        m->m_vtPos = at;
        m->m_dSize = size;
        m->m_dSize2 = size2;
        m->m_byKind = BYTE(shape);
        m->m_str = text;
        add(m);
    }
    CZlBlock* block(CZlEntGrp* g, const QString& name, tagDVT2D ins) {
        auto* b = new CZlBlock(g);
        static_cast<_CZlEntAttr&>(*b) = attrOf();
        b->m_strName = name;
        b->m_vtIns = ins;
        return b;
    }
    CZlToler* frame(double x, double y) {
        auto* f = new CZlToler();
        const tagDVT2D pts[] = {{x, y}, {x + 10, y + 30}, {x + 20, y + 30}};
        f->m_pts.ckSetData(3, pts);
        f->coSetOffLine(1, 0);
        f->m_dLink = 5;
        f->m_dTermSize = 3;
        f->m_byTermKind = 1;
        f->m_font = toltest::font(3.5, 0.5, 1.0);
        f->m_fontCmt = toltest::font(2.5, 0.3, 1.0, 3);
        f->m_dRowH = 7;
        f->m_dMargin = 2;
        static_cast<_CZlEntAttr&>(*f) = attrOf();
        f->m_mcFrame.setIndex(3);
        f->m_byFramePen = 1;
        f->m_bySymCode = 10;
        f->m_strVal = QStringLiteral("0.05");
        return f;
    }
    // A drawing file of two lines, saved whole.
    void writeRefFile(const QString& path) {
        CZlBase ref(1);
        for (const auto& [a, b] : {std::pair<tagDVT2D, tagDVT2D>{{0, 0}, {10, 0}}, {{0, 0}, {0, 10}}})
            ref.thisEntGrpRoot()->ckInc(new CZlLine(attrOf(), a, b), 1, 0, nullptr);
        ref.m_ref.m_vtBase = {0, 0};
        ref.m_ref.m_reg = {{-1, -1}, {100, 100}};
        plat::CMemFile f(1 << 16);
        {
            plat::CArchive ar(&f, plat::CArchive::store);
            ref.ckWrite(ar);
            ar.Close();
        }
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        const auto n = qint64(f.GetLength());
        ASSERT_EQ(out.write(reinterpret_cast<const char*>(f.data()), n), n);
    }
    static CqnImgDIB* colourImage(int w, int h) {
        auto* img = new CqnImgDIB;
        EXPECT_EQ(img->CreateDIB(w, h, 24, 0), 1);
        for (int y = 0; y < h; ++y) {
            uint8_t* row = img->GetLineBitAddr(unsigned(y));
            for (int x = 0; x < w; ++x) {
                row[3 * x] = uint8_t(x * 7);
                row[3 * x + 1] = uint8_t(y * 5);
                row[3 * x + 2] = uint8_t(x + y);
            }
        }
        return img;
    }
    static CqnImgMono* monoImage(unsigned w, unsigned h) {
        auto* img = new CqnImgMono;
        std::vector<uint8_t> bits(size_t((w + 7) / 8) * h, 0xFF);
        for (unsigned y = 0; y < h; ++y) bits[y * ((w + 7) / 8)] = uint8_t(0x0F ^ y);
        EXPECT_EQ(img->SetFromBits(w, h, bits.data(), (w + 7) / 8), 1);
        return img;
    }

    CZlBase& m_db;
    CZlEntGrp* m_g;
};

// ---------------------------------------------------------------- comparing

// Entities by type code, members of blocks counted under the block's path ("99/1": lines in a
// block).
void countKinds(CZlEntGrp* g, const std::string& prefix, std::map<std::string, int>& out) {
    for (int i = 0; i < g->ckGetEntCn(); ++i) {
        CZlEnt* e = g->ckGetEntAt(i);
        const std::string key = prefix + std::to_string(e->ckType());
        ++out[key];
        if (auto* b = dynamic_cast<CZlBlock*>(e)) countKinds(b->thisGrp(), key + "/", out);
    }
}

// The root's entities by type code, in order.
std::map<int, std::vector<CZlEnt*>> ofType(CZlEntGrp* g) {
    std::map<int, std::vector<CZlEnt*>> out;
    for (int i = 0; i < g->ckGetEntCn(); ++i) out[g->ckGetEntAt(i)->ckType()].push_back(g->ckGetEntAt(i));
    return out;
}

std::string kindsText(const std::map<std::string, int>& m) {
    std::string s;
    for (const auto& [k, n] : m) s += k + ":" + std::to_string(n) + " ";
    return s;
}

// Draws the group into the part of the image from left, width w.
void drawWholeInto(QImage& image, CZlBase& base, int left, int w) {
    CZlEntGrp* grp = base.thisEntGrpRoot();
    CKDReg2D reg;
    ASSERT_EQ(grp->ckGetReg2D(&reg), 1);
    const double rw = reg.vmax.x - reg.vmin.x, rh = reg.vmax.y - reg.vmin.y;
    const int h = image.height();
    const double scale = 0.95 * std::min(w / std::max(rw, 1e-9), h / std::max(rh, 1e-9));
    CKDC kdc;
    kdc.kInit(left + w / 2 - scale * (reg.vmin.x + rw / 2), h / 2 + scale * (reg.vmin.y + rh / 2), scale, -scale);
    CImageDC painter(&image);
    kdc.kOnViewDraw(nullptr, &painter, CRect(0, 0, image.width(), h), CRect(0, 0, image.width(), h));
    kdc.coSetDbBase(&base);
    kdc.coSetEntGrp(grp);
    kdc.kBeginDraw();
    EXPECT_EQ(zldraw::ckDrawRoot(grp, &kdc), 1);
    kdc.kEndDraw();
}

// What the file holds: the figures it defines, every placement's name, and the entities the
// sheet's features make by the reader's rules (type code: count).
struct WholeFile {
    std::vector<QString> defined, placed;
    std::map<std::string, int> sheet;
};

// The entities of one sheet feature: a polyline a line per segment; a label with text and two or
// three vertices (the last two apart) a leader text, else a leader line of at most five vertices,
// lines beyond them and its text; a balloon of two vertices a balloon, else a circle, a leader
// line, lines and its text; a raster placement an image, another placement a block.
void entitiesOfFeature(const QString& name, const void* rec, std::map<std::string, int>& out) {
    auto leaderOf = [&](int n, int textFlag) {
        if (n >= 2) ++out["21"];
        if (n > 5) out["1"] += n - 5;
        if (textFlag) ++out["10"];
    };
    if (name == QLatin1String("LINE")) ++out["1"];
    else if (name == QLatin1String("POLYLINE")) out["1"] += std::max(0, static_cast<const sxf::PolylineRec*>(rec)->number - 1);
    else if (name == QLatin1String("CIRCLE")) ++out["3"];
    else if (name == QLatin1String("ARC")) ++out["4"];
    else if (name == QLatin1String("TEXT")) ++out["10"];
    else if (name == QLatin1String("LINEAR_DIMENSION")) ++out["12"];
    else if (name == QLatin1String("ANGULAR_DIMENSION")) ++out["13"];
    else if (name == QLatin1String("RADIUS_DIMENSION")) ++out["15"];
    else if (name == QLatin1String("DIAMETER_DIMENSION")) ++out["17"];
    else if (name == QLatin1String("FILL_AREA_STYLE_COLOUR")) ++out["26"];
    else if (name == QLatin1String("FILL_AREA_STYLE_HATCHING")) ++out["49"];
    else if (name == QLatin1String("LABEL")) {
        const auto& r = *static_cast<const sxf::LabelRec*>(rec);
        const int n = r.vertex_number;
        const bool apart = n == 2 || (n == 3 && std::hypot(r.vertex_x[1] - r.vertex_x[2], r.vertex_y[1] - r.vertex_y[2]) > 0);
        if (r.text.flg && apart) ++out["22"];
        else leaderOf(n, r.text.flg);
    } else if (name == QLatin1String("BALLOON")) {
        const auto& r = *static_cast<const sxf::BalloonRec*>(rec);
        if (r.vertex_number == 2) {
            ++out["23"];
        } else {
            ++out["3"];
            leaderOf(r.vertex_number, r.text.flg);
        }
    } else if (name == QLatin1String("SFIG_LOCATE")) {
        const auto& r = *static_cast<const sxf::SfigLocateRec*>(rec);
        ++out[sxftab::fromField(r.name, sizeof r.name).startsWith(QStringLiteral("$$RASTER$$")) ? "55" : "99"];
    } else {
        ++out["? " + name.toStdString()];
    }
}

WholeFile wholeFileOf(const QString& path) {
    WholeFile f;
    EXPECT_GE(openRead(path), 0) << popCode();
    auto features = [&](bool sheet) {
        for (int end = 0; !end;) {
            QString name;
            void* rec = nullptr;
            if (SXF_ReadNextFeature(name, &rec, &end) < 0) {
                popCode();
                return;
            }
            if (name == QLatin1String("SFIG_LOCATE")) {
                const auto* loc = static_cast<const sxf::SfigLocateRec*>(rec);
                f.placed.push_back(sxftab::fromField(loc->name, sizeof loc->name));
            }
            if (sheet) entitiesOfFeature(name, rec, f.sheet);
            SXF_DeleteFeature(name, &rec);
        }
    };
    for (int end = 0; !end;) {
        void* rec = nullptr;
        if (SXF_ReadAssemblyName(kSxfAsmFigure, &rec, &end) < 0) {
            popCode();
            break;
        }
        const auto* head = static_cast<const sxf::FigureRec*>(rec);
        f.defined.push_back(sxftab::fromField(head->name, sizeof head->name));
        SXF_DeleteAssembly(kSxfAsmFigure, &rec);
        features(false);
    }
    void* rec = nullptr;
    int end = 0;
    if (SXF_ReadAssemblyName(kSxfAsmSheet, &rec, &end) >= 0) {
        SXF_DeleteAssembly(kSxfAsmSheet, &rec);
        features(true);
    } else {
        ADD_FAILURE() << "no sheet " << popCode();
    }
    SXF_Close();
    popCode();
    return f;
}

class SxfWhole : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        const QString fonts = tvtest::builtDataDir() + QStringLiteral("/font");
        if (!tvtest::builtDataDir().isEmpty()) {
            TvSetFontDirPath(fonts.toStdU16String().c_str());
            kGlobalInitFont(fonts.toStdU16String().c_str());
        }
        _CKMVar::_ckInitConsts();
        CKUi::_ckResetStatics();
        CKDC::sm_ckUI.kInit(0);
    }
    bool roundTrip(const QString& name);
    void TearDown() override {
        CZlBase::sm_bSXF_APIMode = 1;
        CKUi::_ckResetStatics();
        _kGlobalResetFont();
    }
    QTemporaryDir dir;
    Boxes boxes{IDYES};
};

} // namespace

// Writes the whole drawing into the file of the name, reads it back and compares; false when
// the writer of that form reports it is not there yet.
bool SxfWhole::roundTrip(const QString& name) {
    CZlBase src{1};
    WholeBuilder b(src);
    b.dimensions();
    b.annotations(-800);
    b.areas(-900);
    b.figures(-1000, dir.filePath(QStringLiteral("plate.tvg")));
    b.images(-1100);
    CKDReg2D extent(0, 0, 0, 0);
    EXPECT_EQ(src.thisEntGrpRoot()->ckGetReg2D(&extent), 1);
    const tagDVT2D o = extent.vmin;

    const QString path = dir.filePath(name);
    const int written = src.thisEntGrpRoot()->ckWriteSXF(path);
    src.ckClearSXFCvTab(1);
    if (written != 1 && boxes.texts.size() == 1 &&
        boxes.texts[0].endsWith(QString::fromUtf8("AP202形式の書き出しはまだサポートされていません。")))
        return false;
    EXPECT_EQ(written, 1);
    for (const QString& t : boxes.texts) ADD_FAILURE() << "write box: " << t.toStdString();
    boxes.texts.clear();

    // Every placement names a figure the file defines, each defined once; the TIFF files stand
    // beside the file.
    const WholeFile file = wholeFileOf(path);
    const std::set<QString> names(file.defined.begin(), file.defined.end());
    EXPECT_EQ(names.size(), file.defined.size());
    for (const QString& p : file.placed) EXPECT_TRUE(names.count(p)) << p.toStdString();
    for (const char* tif : {"T-VaneRaster_1.tif", "plan.tif", "T-VaneRaster_3.tif"})
        EXPECT_TRUE(QFileInfo(dir.filePath(QString::fromLatin1(tif))).isFile()) << tif;

    CZlBase dst{1};
    if (dst.thisEntGrpRoot()->ckReadSXF(path) != 1) {
        ADD_FAILURE() << "read failed";
        return true;
    }
    dst.ckClearSXFCvTab(0);
    for (const QString& t : boxes.texts) ADD_FAILURE() << "read box: " << t.toStdString();

    // Kind by kind: what the sheet's features make is what came back on the sheet.
    std::map<std::string, int> was, now, nowRoot;
    countKinds(src.thisEntGrpRoot(), "", was);
    countKinds(dst.thisEntGrpRoot(), "", now);
    for (const auto& [k, n] : now)
        if (k.find('/') == std::string::npos) nowRoot[k] = n;
    EXPECT_EQ(kindsText(nowRoot), kindsText(file.sheet)) << "written: " << kindsText(was);
    // The dimensions with features of their own come back as such (half dimensions as linear
    // ones, large-arc radii as radii); the other dimension kinds and the annotations as the
    // primitives, leaders and balloons of their features.
    EXPECT_EQ(now["12"], was["12"] + was["20"]);
    EXPECT_EQ(now["13"], was["13"]);
    EXPECT_EQ(now["15"], was["15"] + was["16"]);
    EXPECT_EQ(now["17"], was["17"]);
    EXPECT_EQ(now["21"], was["21"]);
    // Circular balloons of both kinds come back as balloons; the shaped one as its outline and a
    // leader text.
    EXPECT_EQ(now["23"], was["23"] + was["56"] - 1);
    EXPECT_EQ(now["26"], was["26"]);
    EXPECT_EQ(now["49"], was["49"]);
    EXPECT_EQ(now["55"], was["55"]);
    // Blocks: the block with its nested block and their lines; the picture reference, the two
    // tolerance frames and the symbol as blocks of their drawn parts.
    EXPECT_EQ(now["99"], was["99"] + was["29"] + was["60"] + was["27"]);
    EXPECT_EQ(now["99/99"], was["99/99"]);
    EXPECT_EQ(now["99/99/1"], was["99/99/1"]);

    // The dimensions' points within 1e-6 of where they were (the file's coordinates start at the
    // drawing's lower-left corner); the first ones of each type are the original's of that type.
    const double tol = 1e-6;
    auto near = [&](const tagDVT2D& got, const tagDVT2D& want, const std::string& what) {
        EXPECT_NEAR(got.x + o.x, want.x, tol) << what;
        EXPECT_NEAR(got.y + o.y, want.y, tol) << what;
    };
    const auto dims0 = ofType(src.thisEntGrpRoot()), dims1 = ofType(dst.thisEntGrpRoot());
    for (const auto& [type, list] : dims0) {
        if (type != 12 && type != 13 && type != 15 && type != 17) continue;
        if (dims1.count(type) == 0 || dims1.at(type).size() < list.size()) {
            ADD_FAILURE() << "dimensions lost: " << type;
            continue;
        }
        for (size_t i = 0; i < list.size(); ++i) {
            const std::string what = std::to_string(type) + " #" + std::to_string(i);
            CZlEnt* a = list[i];
            CZlEnt* c = dims1.at(type)[i];
            if (type == 12) {
                for (int k : {0, 1, 4, 5})
                    near(static_cast<CZlDiml*>(c)->m_diml.pts[k], static_cast<CZlDiml*>(a)->m_diml.pts[k], what);
            } else if (type == 13) {
                for (int k : {0, 3, 4})
                    near(static_cast<CZlDima*>(c)->m_dima.pts[k], static_cast<CZlDima*>(a)->m_dima.pts[k], what);
            } else if (type == 15) {
                for (int k : {0, 1})
                    near(static_cast<CZlDimr*>(c)->m_dimr.pts[k], static_cast<CZlDimr*>(a)->m_dimr.pts[k], what);
            } else {
                const tagDVT2D m = static_cast<CZlDimd*>(a)->m_dimd.pts[0], t = static_cast<CZlDimd*>(a)->m_dimd.pts[1];
                const tagDVT2D got = static_cast<CZlDimd*>(c)->m_dimd.pts[1];
                near(static_cast<CZlDimd*>(c)->m_dimd.pts[0], m, what);
                // The mark on either end of the diameter.
                const tagDVT2D at{got.x + o.x, got.y + o.y};
                EXPECT_NEAR(std::min(std::hypot(at.x - t.x, at.y - t.y), std::hypot(at.x - 2 * m.x + t.x, at.y - 2 * m.y + t.y)),
                            0.0, tol) << what;
            }
        }
    }
    // Fills: the paint keeps its hole (its area); the hatchings come back by their families:
    // kinds 1 and 2 as they were, the two families of kind 3 as kind 2, the three of kind 14 as
    // kind 14 and the one of kind 7 as kind 1.
    if (dims1.count(26) != 1 || dims1.at(26).size() != 1 || dims1.count(49) != 1 || dims1.count(55) != 1 ||
        dims1.at(55).size() != 3) {
        ADD_FAILURE() << "fills or images lost";
        return true;
    }
    auto areaOf = [](CZlEnt* e) {
        double area = 0.0;
        tagDVT2D c, m;
        static_cast<CZlPaint*>(e)->theSubGrp().ckCalArea(area, c, m, nullptr);
        return area;
    };
    EXPECT_NEAR(areaOf(dims1.at(26)[0]), areaOf(dims0.at(26)[0]), 1e-9 * areaOf(dims0.at(26)[0]));
    EXPECT_NEAR(areaOf(dims1.at(26)[0]), 40 * 30 - kPiWhole * 36, 1e-6);
    std::vector<int> kinds;
    for (CZlEnt* e : dims1.at(49)) kinds.push_back(static_cast<CZlFill*>(e)->ckGetFillType());
    EXPECT_EQ(kinds, (std::vector<int>{1, 2, 2, 14, 1}));
    // Images: the same extents, in the order written.
    for (size_t i = 0; i < 3; ++i) {
        CKDReg2D r0, r1;
        EXPECT_EQ(dims0.at(55)[i]->ckGetReg2D(&r0), 1);
        EXPECT_EQ(dims1.at(55)[i]->ckGetReg2D(&r1), 1);
        near(r1.vmin, r0.vmin, "image " + std::to_string(i));
        near(r1.vmax, r0.vmax, "image " + std::to_string(i));
    }

    // Both drawings side by side, the written one on the left; both hold ink.
    const int pw = 2800, ph = 2000;
    QImage image(pw, ph, QImage::Format_RGB32);
    const COLORREF bkg = CKUi::sm_rgbBkg;
    image.fill(qRgb(GetRValue(bkg), GetGValue(bkg), GetBValue(bkg)));
    drawWholeInto(image, src, 0, pw / 2);
    drawWholeInto(image, dst, pw / 2, pw / 2);
    const QString png = tvtest::artifactPath(QStringLiteral("sxf_whole_roundtrip_%1.png").arg(QFileInfo(name).suffix()));
    EXPECT_TRUE(image.save(png, "PNG")) << png.toStdString();
    for (const int half : {0, 1}) {
        int ink = 0;
        for (int y = 0; y < ph; y += 2)
            for (int x = half * pw / 2; x < (half + 1) * pw / 2; x += 2) ink += image.pixel(x, y) != image.pixel(0, 0);
        EXPECT_GT(ink, 1000) << half;
    }
    return true;
}

TEST_F(SxfWhole, EveryKindComesBackThroughAFeatureCommentFile) {
    CZlBase::sm_bSXF_APIMode = 1;
    EXPECT_TRUE(roundTrip(QStringLiteral("whole.sfc")));
}

// The same through an AP202 file, once its writer is there.
TEST_F(SxfWhole, EveryKindComesBackThroughAnAp202File) {
    CZlBase::sm_bSXF_APIMode = 0;
    const bool written = roundTrip(QStringLiteral("whole.p21"));
    CZlBase::sm_bSXF_APIMode = 1;
    if (!written) GTEST_SKIP() << "no AP202 writer yet";
}
