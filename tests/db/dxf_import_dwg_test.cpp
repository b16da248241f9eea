// DWG files read into drawings against the corpus DXF of the same drawing: layers with their
// names, on/off state and colours, entity counts and a sample of geometry; and a DWG the
// converter cannot convert, which tells the converter's reason. Skipped without the corpus,
// Node.js or the installed converter.
#include "db/core/arc.h"
#include "db/core/circ.h"
#include "db/core/line.h"
#include "db/core/pic_info.h"
#include "db/core/point.h"
#include "tests/db/dxf_import_support.h"
#include "tests/support/dwgconv.h"
#include "tests/support/test_env.h"

#include <QFileInfo>

#include <tuple>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

namespace {

struct Layer {
    QString name;
    bool hidden;
    DWORD color;
};

// What a read drawing is compared by.
struct Drawing {
    std::vector<Layer> layers;
    std::map<int, int> counts; // entities by type code
    std::vector<std::array<double, 4>> lines; // end points, the lower end first, sorted
    std::vector<std::array<double, 3>> circles; // centre and radius, sorted
    std::vector<std::array<double, 2>> points;
};

class ImportDwg : public dxfimport::ImportFixture {
protected:
    void SetUp() override {
        ImportFixture::SetUp();
        if (tvtest::corpusDir().isEmpty()) GTEST_SKIP() << "no corpus ($TVAN_CORPUS)";
        if (!tvtest::dwgConverterReady()) GTEST_SKIP() << "no Node.js or no installed DWG converter";
    }
    QString corpus(const char* path) const { return tvtest::corpusDir() + QLatin1Char('/') + QLatin1String(path); }

    // Reads a file into a fresh drawing and takes what the comparison needs.
    Drawing take(const QString& path) {
        fresh();
        Drawing d;
        EXPECT_EQ(cnv->coCDxfRead(path, 1, 1, 1), 1) << path.toStdString();
        CZlPicInfo* pic = base->ckGetCZlPicInfo();
        for (int i = 1; i <= int(cnv->m_aLayerIn.size()); ++i) {
            const CZlLayer* l = pic->ckGetLayer(i);
            d.layers.push_back({QString::fromUtf16(l->m_szName), (l->m_byStatus & CZlLayer::ST_HIDDEN) != 0, l->m_dwColor});
        }
        for (int i = 0; i < count(); ++i) {
            CZlEnt* e = ent(i);
            ++d.counts[e->ckType()];
            if (auto* l = dynamic_cast<CZlLine*>(e)) {
                tagDVT2D a = l->vt[0], b = l->vt[1];
                if (std::tie(b.x, b.y) < std::tie(a.x, a.y)) std::swap(a, b);
                d.lines.push_back({a.x, a.y, b.x, b.y});
            } else if (auto* c = dynamic_cast<CZlCirc*>(e)) {
                d.circles.push_back({c->vc.x, c->vc.y, c->r});
            } else if (auto* p = dynamic_cast<CZlPoint*>(e)) {
                d.points.push_back({p->vt.x, p->vt.y});
            }
        }
        std::sort(d.lines.begin(), d.lines.end());
        std::sort(d.circles.begin(), d.circles.end());
        std::sort(d.points.begin(), d.points.end());
        return d;
    }
};

// Whether every item of the sample has an equal one (within tol) in the reference.
template <class T> int unmatched(const std::vector<T>& sample, const std::vector<T>& reference, double tol) {
    int missing = 0;
    for (const T& s : sample) {
        const bool found = std::any_of(reference.begin(), reference.end(), [&](const T& r) {
            for (size_t k = 0; k < s.size(); ++k)
                if (std::fabs(s[k] - r[k]) > tol * (1 + std::fabs(r[k]))) return false;
            return true;
        });
        missing += found ? 0 : 1;
    }
    return missing;
}

// The seven saves of one drawing against the corpus DXF of it (one revision earlier: a
// polyline, four circles, a point and a text were changed after it). R14 files are compared
// with the R12 export, whose layer names are spelled as theirs.
TEST_F(ImportDwg, CorpusDrawingsMatchTheDxfOfTheSameDrawing) {
    const Drawing dxf = take(corpus("dxf/acad_r2000_binary_assorted.dxf"));
    const Drawing r12 = take(corpus("dxf/acad_r12_assorted_dims_blocks.dxf"));
    ASSERT_EQ(dxf.layers.size(), 21u);
    for (const char* name : {"acad2025_r14_assorted", "acad2025_r2000_assorted", "acad2025_r2004_assorted",
                             "acad2025_r2007_assorted", "acad2025_r2010_assorted", "acad2025_r2013_assorted",
                             "acad2025_r2018_assorted"}) {
        SCOPED_TRACE(name);
        const QString path = corpus("dwg/") + QLatin1String(name) + QStringLiteral(".dwg");
        if (!QFileInfo::exists(path)) continue;
        const bool r14 = QByteArray(name).contains("r14");
        const Drawing dwg = take(path);
        const Drawing& ref = r14 ? r12 : dxf;
        // R2010 and later saves dropped the two "@ 1" layers; the others are all there, in order.
        ASSERT_GE(dwg.layers.size(), 19u);
        for (size_t i = 0; i < dwg.layers.size(); ++i) {
            SCOPED_TRACE(ref.layers[i].name.toStdString());
            EXPECT_EQ(dwg.layers[i].name, ref.layers[i].name);
            EXPECT_EQ(dwg.layers[i].color, ref.layers[i].color);
            // The converter cannot see the off state of R14 files: their off layer shows.
            if (!(r14 && ref.layers[i].name == QStringLiteral("LAYER_OFF"))) {
                EXPECT_EQ(dwg.layers[i].hidden, ref.layers[i].hidden);
            }
        }
        EXPECT_TRUE(dwg.layers[2].hidden || r14) << "the off layer";
        EXPECT_FALSE(dwg.layers[0].hidden) << "layer 0 is on";
        // Counts of the kinds the revisions share, and the sample of geometry.
        for (int type : {4, 5, 6, 58}) EXPECT_EQ(dwg.counts.count(type) ? dwg.counts.at(type) : 0,
                                                 dxf.counts.count(type) ? dxf.counts.at(type) : 0) << type;
        EXPECT_GE(dwg.lines.size(), dxf.lines.size() - 4);
        EXPECT_LE(dwg.lines.size(), dxf.lines.size());
        EXPECT_EQ(unmatched(dwg.lines, dxf.lines, 1e-9), 0);
        EXPECT_EQ(unmatched(dwg.circles, dxf.circles, 1e-9), 0);
        EXPECT_EQ(dwg.circles.size(), 4u);
        EXPECT_LE(unmatched(dwg.points, dxf.points, 1e-9), 1);
        EXPECT_GE(dwg.points.size(), 40u);
    }
}

// A DWG the converter cannot convert fails the open with the converter's own reason.
TEST_F(ImportDwg, FailedConversionShowsTheConvertersReason) {
    const QString path = corpus("dwg/acad2018_r2004_libredwg_example.dwg");
    if (!QFileInfo::exists(path)) GTEST_SKIP() << "corpus file missing";
    fresh();
    const size_t before = m_boxes.requests().size();
    EXPECT_EQ(cnv->coCDxfRead(path, 1, 1, 1), 0);
    ASSERT_EQ(m_boxes.requests().size(), before + 1);
    const QString text = m_boxes.requests().back().text;
    EXPECT_TRUE(text.startsWith(QStringLiteral("読み込みエラーが起こりました。"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("table index is out of bounds"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("exit code 4"))) << text.toStdString();
}

} // namespace
