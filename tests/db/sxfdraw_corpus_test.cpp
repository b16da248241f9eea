// Reads the primitive, text, dimension, label and balloon features of the outside sample SXF
// files into a drawing (the figures' features placed by the test where the sheet places them)
// and draws it, keeping the picture as "sxf_corpus_<file>.png" for people to look at. Features
// whose conversion is elsewhere (areas, composite figures) are counted and passed over. 
// Skipped when the sample folder is absent.

#include "sxf_test_fixture.h"

#include "db/core/entity.h"
#include "db/draw/draw_db.h"
#include "db/draw/kdc.h"
#include "db/draw/kui.h"
#include "db/draw/painter_dc.h"
#include "db/geom/mvar.h"
#include "db/sxf/sxf_tables.h"
#include "db/text/atext.h"
#include "db/text/font_global.h"
#include "font/tv_font.h"
#include "tests/support/test_env.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <map>

using namespace sxftest;

namespace {

const char* const kPrimitives[] = {"POINT_MARKER",     "LINE",              "POLYLINE",         "CIRCLE",
                                   "ARC",              "ELLIPSE",           "ELLIPSE_ARC",      "TEXT",
                                   "SPLINE",           "LINEAR_DIMENSION",  "ANGULAR_DIMENSION", "RADIUS_DIMENSION",
                                   "DIAMETER_DIMENSION", "LABEL",           "BALLOON"};

bool isPrimitive(const QString& name) {
    return std::any_of(std::begin(kPrimitives), std::end(kPrimitives),
                       [&](const char* p) { return name == QLatin1String(p); });
}

// A placement of a composite figure on the sheet.
struct Placement {
    double x = 0.0, y = 0.0, angle = 0.0, scale = 1.0;
};

// Features the converters refused (a code beyond its table), by name.
std::map<QString, int> g_refused;
// Dimension features converted.
int g_dimFeatures = 0;

// Converts the primitives of the current assembly, going on past a refused one (the read
// itself would end there), and counts the names of the others; with placements, only
// gathers the placements of figures instead.
bool convertAssembly(CZlEntGrp& grp, std::map<QString, int>& others,
                     std::vector<std::pair<QString, Placement>>* placements) {
    for (int end = 0; !end;) {
        QString name;
        void* rec = nullptr;
        if (SXF_ReadNextFeature(name, &rec, &end) < 0) {
            popCode();
            return true;
        }
        if (placements) {
            if (name == QLatin1String("SFIG_LOCATE")) {
                const auto& loc = *static_cast<const sxf::SfigLocateRec*>(rec);
                placements->emplace_back(sxftab::fromField(loc.name, sizeof loc.name),
                                         Placement{loc.x, loc.y, loc.rotation_angle, loc.ratio_x});
            }
        } else if (isPrimitive(name)) {
            if (grp._ckConvFeatureToEntity(name, rec) != 1) ++g_refused[name];
            else if (name.endsWith(QLatin1String("_DIMENSION"))) ++g_dimFeatures;
        } else {
            ++others[name];
        }
        SXF_DeleteFeature(name, &rec);
    }
    return true;
}

bool open(const QString& path) {
    const QString e;
    return SXF_Open(path, 0, 1e-6, 1e-6, 0.0, 2, 1, &e, &e, &e, &e) >= 0;
}

// The tables, the primitives of every composite figure placed where the sheet (through the
// figures holding it) places it, then the sheet's primitives.
// The names of the features passed over, with their counts.
bool readPrimitives(CZlEntGrp& grp, const QString& path, std::map<QString, int>& others) {
    // Where each figure is placed: the figure (or the sheet, "") holding it and how.
    std::map<QString, std::pair<QString, Placement>> placedIn;
    {
        std::map<QString, int> ignored;
        CZlBase scratch{1};
        if (!open(path)) return false;
        CZlEntGrp& g = *scratch.thisEntGrpRoot();
        bool ok = g._ckSkipReadAssembly(kSxfAsmCurve);
        for (int type : {int(kSxfAsmFigure), int(kSxfAsmSheet)}) {
            for (int end = 0; ok && !end;) {
                void* rec = nullptr;
                if (SXF_ReadAssemblyName(type, &rec, &end) < 0) {
                    popCode();
                    break;
                }
                QString holder;
                if (type == kSxfAsmFigure) {
                    const auto* head = static_cast<const sxf::FigureRec*>(rec);
                    holder = sxftab::fromField(head->name, sizeof head->name);
                }
                SXF_DeleteAssembly(type, &rec);
                std::vector<std::pair<QString, Placement>> found;
                ok = convertAssembly(g, ignored, &found);
                for (const auto& [n, p] : found) placedIn[n] = {holder, p};
            }
        }
        SXF_Close();
        popCode();
        if (!ok) return false;
    }
    if (!open(path)) return false;
    bool ok = grp._ckReadSXFLayer() && grp._ckReadSXFColor() && grp._ckReadSXFLineType() &&
              grp._ckReadSXFLineWidth() && grp._ckReadSXFStrFont() && grp._ckSkipReadAssembly(kSxfAsmCurve);
    for (int end = 0; ok && !end;) {
        void* rec = nullptr;
        if (SXF_ReadAssemblyName(kSxfAsmFigure, &rec, &end) < 0) {
            popCode();
            break;
        }
        const auto* head = static_cast<const sxf::FigureRec*>(rec);
        const QString name = sxftab::fromField(head->name, sizeof head->name);
        SXF_DeleteAssembly(kSxfAsmFigure, &rec);
        const int first = grp.ckGetEntCn();
        ok = convertAssembly(grp, others, nullptr);
        // Each placement from the figure out to the sheet, innermost first.
        QString at = name;
        for (int depth = 0; depth < 16; ++depth) {
            const auto it = placedIn.find(at);
            if (it == placedIn.end()) break;
            const Placement& p = it->second.second;
            const tagDVT2D o{0.0, 0.0};
            const double a = p.angle * std::numbers::pi / 180.0;
            for (int i = first; i < grp.ckGetEntCn(); ++i) {
                CZlEnt* e = grp.ckGetEntAt(i);
                e->ckScale(&o, p.scale, &grp);
                // A text's scaling keeps its sizes: the figure's scale applies to them too.
                if (auto* t = dynamic_cast<CZlAText*>(e)) t->m_font.ckScaleFont(p.scale);
                // Dimensions, leaders and balloons keep paper sizes: scaled as annotations.
                else if (e->cvIsAnnScalable()) e->cvAnnScale(&grp, p.scale);
                e->ckRotate(&o, std::sin(a), std::cos(a), &grp);
                e->ckMove(p.x, p.y);
            }
            at = it->second.first;
            if (at.isEmpty()) break;
        }
        for (int i = first; i < grp.ckGetEntCn(); ++i) grp.ckGetEntAt(i)->ckCalReg2D(nullptr, &grp);
    }
    void* rec = nullptr;
    int end = 0;
    ok = ok && SXF_ReadAssemblyName(kSxfAsmSheet, &rec, &end) >= 0;
    if (ok) SXF_DeleteAssembly(kSxfAsmSheet, &rec);
    ok = ok && convertAssembly(grp, others, nullptr);
    SXF_Close();
    popCode();
    // The group's extent after the entities moved.
    grp.ckCalReg2D(nullptr, &grp);
    return ok;
}

} // namespace

TEST(SxfCorpus, PrimitivesOfSampleFilesDrawn) {
    const QString corpus = tvtest::corpusDir();
    if (corpus.isEmpty() || !QDir(corpus + QStringLiteral("/sxf")).exists()) GTEST_SKIP() << "no sample files";
    const QFileInfoList files =
        QDir(corpus + QStringLiteral("/sxf")).entryInfoList({QStringLiteral("*.sfc")}, QDir::Files, QDir::Name);
    if (files.isEmpty()) GTEST_SKIP() << "no .sfc sample";
    // The stroke fonts of the built data, so that texts are drawn.
    const QString fonts = tvtest::builtDataDir() + QStringLiteral("/font");
    if (!tvtest::builtDataDir().isEmpty()) {
        TvSetFontDirPath(fonts.toStdU16String().c_str());
        kGlobalInitFont(fonts.toStdU16String().c_str());
    }
    _CKMVar::_ckInitConsts();
    CKUi::_ckResetStatics();
    CKDC::sm_ckUI.kInit(0);
    for (const QFileInfo& fi : files) {
        SCOPED_TRACE(fi.fileName().toStdString());
        Boxes boxes;
        CZlBase base{1};
        CZlEntGrp* grp = base.thisEntGrpRoot();
        std::map<QString, int> others;
        g_refused.clear();
        g_dimFeatures = 0;
        ASSERT_TRUE(readPrimitives(*grp, fi.absoluteFilePath(), others)) << popCode();
        // Every refusal showed one box naming its feature with code -1; nothing else did.
        int refused = 0;
        for (const auto& [n, c] : g_refused) refused += c;
        ASSERT_EQ(int(boxes.texts.size()), refused);
        for (const QString& t : boxes.texts) EXPECT_TRUE(t.endsWith(QString::fromUtf8(" 未定義エラーです。"))) << t.toStdString();
        ASSERT_GT(grp->ckGetEntCn(), 0);
        int lines = 0, texts = 0, arcs = 0, circles = 0, dims = 0, leaders = 0;
        for (int i = 0; i < grp->ckGetEntCn(); ++i) {
            const int t = grp->ckGetEntAt(i)->ckType();
            lines += t == 1;
            texts += t == 10;
            arcs += t == 4;
            circles += t == 3;
            dims += t == 12 || t == 13 || t == 15 || t == 17;
            leaders += t == 21 || t == 22 || t == 23;
            const CZlEnt* e = grp->ckGetEntAt(i);
            EXPECT_GE(e->m_wLayer, 1);
            EXPECT_LE(e->m_wLayer, 255);
            EXPECT_GE(e->m_byPen1, 1);
            EXPECT_LE(e->m_byPen1, 8);
        }
        EXPECT_GT(lines, 0);
        // Each dimension feature makes one dimension entity.
        EXPECT_EQ(dims, g_dimFeatures);
        std::string passed;
        for (const auto& [n, c] : others) passed += n.toStdString() + " " + std::to_string(c) + "; ";
        std::string refusedText;
        for (const auto& [n, c] : g_refused) refusedText += n.toStdString() + " " + std::to_string(c) + "; ";
        std::printf("%s: %d entities (%d lines, %d texts, %d arcs, %d circles, %d dimensions, %d leaders and "
                    "balloons); passed over: %s refused (code beyond its table): %s\n",
                    fi.fileName().toUtf8().constData(), grp->ckGetEntCn(), lines, texts, arcs, circles, dims,
                    leaders, passed.c_str(), refusedText.c_str());
        base.ckClearSXFCvTab(0);

        CKDReg2D reg;
        ASSERT_EQ(grp->ckGetReg2D(&reg), 1);
        const double w = reg.vmax.x - reg.vmin.x, h = reg.vmax.y - reg.vmin.y;
        ASSERT_GT(w, 0.0);
        const int pw = 1600, ph = 1100;
        const double scale = 0.95 * std::min(pw / w, ph / std::max(h, 1e-9));
        CKDC kdc;
        kdc.kInit(pw / 2 - scale * (reg.vmin.x + w / 2), ph / 2 + scale * (reg.vmin.y + h / 2), scale, -scale);
        QImage image(pw, ph, QImage::Format_RGB32);
        const COLORREF bkg = CKUi::sm_rgbBkg;
        image.fill(qRgb(GetRValue(bkg), GetGValue(bkg), GetBValue(bkg)));
        {
            CImageDC painter(&image);
            kdc.kOnViewDraw(nullptr, &painter, CRect(0, 0, pw, ph), CRect(0, 0, pw, ph));
            kdc.coSetDbBase(&base);
            kdc.coSetEntGrp(grp);
            kdc.kBeginDraw();
            EXPECT_EQ(zldraw::ckDrawRoot(grp, &kdc), 1);
            kdc.kEndDraw();
        }
        const QString png = tvtest::artifactPath(QStringLiteral("sxf_corpus_%1.png").arg(fi.completeBaseName()));
        EXPECT_TRUE(image.save(png, "PNG")) << png.toStdString();
        // Something was drawn.
        int ink = 0;
        for (int y = 0; y < ph; y += 3)
            for (int x = 0; x < pw; x += 3) ink += image.pixel(x, y) != image.pixel(0, 0);
        EXPECT_GT(ink, 100);
    }
    CKUi::_ckResetStatics();
    _kGlobalResetFont();
}
