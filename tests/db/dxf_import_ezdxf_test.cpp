// The sample DXF files against an independent reader's model-space listing (ezdxf, when the
// machine has it): the records passed over are the ones reported, every model-space TEXT and
// MTEXT string arrives (also those inside referenced blocks), and the entity counts are those
// the records predict.
#include "db/geom/mvar.h"
#include "db/special/block.h"
#include "tests/db/dxf_import_support.h"
#include "tests/support/ezdxf.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>

#include <functional>

namespace {

// Lists the model space of a DXF file as JSON: "counts" (records by kind), "texts" (TEXT
// strings and MTEXT strings without formatting), "pred" (the entities the records should
// become: straight and bulged segments of polylines and of hatch boundaries, which the record
// engine hands over as records of their own, and visible attributes of inserts) and "exact"
// (false when the file holds kinds whose records the engine turns into further lines and
// points: hatch patterns, faces, meshes, rays and the like).
const char* kLister = R"PY(
import sys, json, re
import ezdxf
from ezdxf import recover
from collections import Counter
try:
    doc = ezdxf.readfile(sys.argv[1])
except Exception:
    doc, _ = recover.readfile(sys.argv[1])
counts, pred, texts = Counter(), Counter(), []
plain = {'LINE', 'LWPOLYLINE', 'POLYLINE', 'CIRCLE', 'ARC', 'ELLIPSE', 'SPLINE', 'POINT', 'TEXT',
         'MTEXT', 'INSERT', 'DIMENSION', 'LEADER', 'SOLID', 'TRACE', 'IMAGE', 'ATTDEF'}
exact = True
block_strings = []
read_kinds = {'LINE', 'POLYLINE', 'LWPOLYLINE', 'ARC', 'CIRCLE', 'TEXT', 'MTEXT', 'POINT', 'TRACE', 'SOLID',
              'DIMENSION', '3DFACE', 'ELLIPSE', 'SPLINE', 'HATCH'}
def decoded(t):
    return re.sub(r'\\U\+([0-9A-Fa-f]{4})', lambda m: chr(int(m.group(1), 16)), t)
# A block whose walk gives at least one entity (ATTDEF records are not read).
def block_readable(name, seen):
    b = doc.blocks.get(name)
    if b is None or name.upper() in seen:
        return False
    for x in b:
        k = x.dxftype()
        if k == 'INSERT':
            if block_readable(x.dxf.name, seen | {name.upper()}):
                return True
        elif k in read_kinds:
            return True
        elif k == 'LEADER' and x.dxf.get('invisible', 0) == 0 and len(x.vertices) > 0:
            return True
    return False
# TEXT and MTEXT strings of a block and of the blocks it references.
def block_texts(name, seen):
    b = doc.blocks.get(name) if name else None
    if b is None or name.upper() in seen:
        return
    for x in b:
        k = x.dxftype()
        if k in ('TEXT', 'MTEXT') and x.plain_text():
            block_strings.append(decoded(x.plain_text()))
        elif k in ('INSERT', 'DIMENSION'):
            block_texts(x.dxf.name if k == 'INSERT' else x.dxf.geometry, seen | {name.upper()})
def seg(a, b, bulge):
    if (a[0], a[1]) != (b[0], b[1]):
        pred['curve' if bulge else 'line'] += 1
def segs(pts, closed):
    n = len(pts)
    for i in range(n if closed else n - 1):
        seg(pts[i], pts[(i + 1) % n], pts[i][2] if len(pts[i]) > 2 else 0)
for e in doc.modelspace():
    t = e.dxftype()
    counts[t] += 1
    exact = exact and t in plain
    if t == 'LINE':
        seg(e.dxf.start, e.dxf.end, 0)
    elif t == 'LWPOLYLINE':
        segs(list(e.get_points('xyb')), e.closed)
    elif t == 'POLYLINE':
        if e.is_2d_polyline or e.is_3d_polyline:
            segs([(v.dxf.location.x, v.dxf.location.y, v.dxf.bulge) for v in e.vertices if not (v.dxf.flags & 16)], e.is_closed)
        else:
            exact = False
    elif t in ('CIRCLE', 'ARC'):
        pred['curve'] += 1
    elif t == 'ELLIPSE':
        pred['ellipse'] += 1
    elif t == 'SPLINE':
        pred['spline'] += 1
    elif t == 'POINT':
        pred['point'] += 1
    elif t in ('TEXT', 'MTEXT'):
        pred['text'] += 1
        texts.append(e.dxf.text if t == 'TEXT' else e.plain_text())
    elif t == 'INSERT':
        pred['text'] += sum(1 for a in e.attribs if not (a.dxf.flags & 1))
        if block_readable(e.dxf.name, set()) and e.dxf.xscale != 0 and e.dxf.yscale != 0:
            pred['block'] += max(e.dxf.column_count, 0) * max(e.dxf.row_count, 0)
            block_texts(e.dxf.name, set())
    elif t == 'DIMENSION':
        block_texts(e.dxf.geometry, set())
    elif t == 'LEADER' and e.dxf.get('invisible', 0) == 0 and len(e.vertices) > 0:
        short = e.dxf.get('path_type', 0) == 0 and len(e.vertices) <= 5
        pred['leaderline' if short else 'leaderblock'] += 1
    elif t == 'HATCH':
        exact = False
        if e.dxf.solid_fill:
            counts['HATCH_SOLID'] += 1
        for path in e.paths:
            if type(path).__name__ == 'PolylinePath':
                segs(path.vertices, path.is_closed)
            else:
                for edge in path.edges:
                    kind = type(edge).__name__
                    pred[{'LineEdge': 'line', 'ArcEdge': 'curve', 'EllipseEdge': 'ellipse', 'SplineEdge': 'spline'}.get(kind, kind)] += 1
print(json.dumps({'counts': counts, 'pred': pred, 'texts': texts, 'blocktexts': block_strings, 'exact': exact},
                 ensure_ascii=False))
)PY";

using tvtest::ezdxfPython;

QJsonObject listing(const QString&, const QString& file) {
    QByteArray json;
    if (!tvtest::ezdxfScriptOutput(QString::fromUtf8(kLister), {file}, &json)) return {};
    return QJsonDocument::fromJson(json).object();
}

// A text as both sides can agree on: no white space or line breaks (ours keeps TEXT's caret
// pairs such as "^J" as written, the listing decodes them), no private-use layout marks of
// ours (stacks, line breaks) and no carets of the listing's stacks.
QString canonical(QString s) {
    s.remove(QStringLiteral("^J"));
    s.remove(QRegularExpression(QStringLiteral("[\\s\\x{E000}-\\x{F8FF}^]")));
    return s;
}

// The ASCII letters, digits, points and commas of a text.
QString lettersOnly(const QString& s) {
    QString out;
    for (QChar c : s)
        if (c.unicode() < 0x80 && (c.isLetterOrNumber() || c == u'.' || c == u',')) out += c;
    return out;
}

class ImportAgainstEzdxf : public dxfimport::ImportFixture {};

TEST_F(ImportAgainstEzdxf, SampleFilesMatchTheModelSpaceListing) {
    const QString corpus = tvtest::corpusDir();
    if (corpus.isEmpty()) GTEST_SKIP() << "no sample files ($TVAN_CORPUS)";
    const QString python = ezdxfPython();
    if (python.isEmpty()) GTEST_SKIP() << "no python3-ezdxf";
    const QFileInfoList files = QDir(corpus + QStringLiteral("/dxf")).entryInfoList({QStringLiteral("*.dxf")}, QDir::Files);
    if (files.isEmpty()) GTEST_SKIP() << "no sample DXF files";
    for (const QFileInfo& fi : files) {
        SCOPED_TRACE(fi.fileName().toStdString());
        const QJsonObject ez = listing(python, fi.absoluteFilePath());
        ASSERT_FALSE(ez.isEmpty()) << "the listing failed";
        const QJsonObject counts = ez.value(QStringLiteral("counts")).toObject();
        const QJsonObject pred = ez.value(QStringLiteral("pred")).toObject();
        const bool exact = ez.value(QStringLiteral("exact")).toBool();
        auto ezCount = [&](const char* kind) { return counts.value(QLatin1String(kind)).toInt(); };
        auto predicted = [&](const char* kind) { return pred.value(QLatin1String(kind)).toInt(); };

        fresh();
        // Every DIMENSION as its block ("ON"): its texts are compared with the block's.
        cnv->m_prms.m_in.m_nInDimStyleSw = 0;
        const size_t before = m_boxes.requests().size();
        ASSERT_EQ(cnv->coCDxfRead(fi.absoluteFilePath(), 1, 1, 1), 1);

        int lines = 0, curves = 0, ellipses = 0, splines = 0, points = 0, texts = 0, blocks = 0, leaderLines = 0;
        QSet<QString> ourTexts;
        // Strings of the entities inside blocks, nested ones included.
        const std::function<void(CZlEntGrp*)> collect = [&](CZlEntGrp* g) {
            for (int k = 0; g && k < g->ckGetEntCn(); ++k) {
                CZlEnt* e = g->ckGetEntAt(k);
                if (CZlBlock* b = CZlBlock::s_ckAsBlock(e)) collect(b->thisGrp());
                else if (const QString* s = e->cvGetStr()) ourTexts.insert(canonical(*s));
            }
        };
        for (int i = 0; i < count(); ++i) {
            if (CZlBlock* b = CZlBlock::s_ckAsBlock(ent(i))) {
                ++blocks;
                collect(b->thisGrp());
                continue;
            }
            switch (ent(i)->ckType()) {
            case 1: ++lines; break;
            case 2: ++points; break;
            case 3: case 4: ++curves; break;
            case 5: case 6: ++ellipses; break;
            case 9: case 58: ++splines; break;
            case 21: ++leaderLines; break;
            default: break;
            }
            if (const QString* s = ent(i)->cvGetStr()) {
                ++texts;
                ourTexts.insert(canonical(*s));
            }
        }
        // Circles and arcs are counted together: a nearly closed arc may become a circle.
        EXPECT_EQ(curves, predicted("curve"));
        EXPECT_EQ(ellipses, predicted("ellipse"));
        EXPECT_EQ(splines, predicted("spline"));
        EXPECT_EQ(texts, predicted("text"));
        if (exact) {
            EXPECT_EQ(lines, predicted("line"));
            EXPECT_EQ(points, predicted("point"));
        } else {
            EXPECT_GE(lines, predicted("line"));
            EXPECT_GE(points, predicted("point"));
        }

        // The records passed over are reported once, with the listing's counts; a hatch's
        // solid fill arrives as SOLID records made from it and is reported as the hatch's.
        // SOLID and TRACE records of their own are read as paints.
        QString report;
        for (size_t r = before; r < m_boxes.requests().size(); ++r) report += m_boxes.requests()[r].text;
        auto reported = [&](const char* kind) {
            const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("\\b%1: (\\d+)").arg(QString::fromUtf8(kind))).match(report);
            return m.hasMatch() ? m.captured(1).toInt() : 0;
        };
        // Block references, dimensions and leaders are read: a block per array cell of every
        // INSERT of a block with contents, a block for every DIMENSION not rebuilt, a leader
        // line or an "LDR" block for every LEADER.
        EXPECT_EQ(reported("LEADER"), 0);
        EXPECT_EQ(reported("INSERT"), 0);
        EXPECT_EQ(reported("DIMENSION"), 0);
        EXPECT_EQ(blocks, predicted("block") + ezCount("DIMENSION") + predicted("leaderblock"));
        EXPECT_EQ(leaderLines, predicted("leaderline"));
        // Inside blocks the letters, digits, points and commas are compared (the listing and we
        // write the marks of "%%" codes differently).
        QSet<QString> ourLetters;
        for (const QString& t : std::as_const(ourTexts)) ourLetters.insert(lettersOnly(t));
        for (const QJsonValue& v : ez.value(QStringLiteral("blocktexts")).toArray())
            EXPECT_TRUE(ourLetters.contains(lettersOnly(v.toString()))) << "block text not found: " << v.toString().toStdString();
        EXPECT_EQ(reported("SOLID"), 0);
        EXPECT_EQ(reported("TRACE"), 0);
        EXPECT_GE(reported("HATCH（塗りつぶし）"), ezCount("HATCH_SOLID"));

        for (const QJsonValue& v : ez.value(QStringLiteral("texts")).toArray())
            EXPECT_TRUE(ourTexts.contains(canonical(v.toString()))) << "text not found: " << v.toString().toStdString();
        EXPECT_EQ(_CKMVar::sm_bDxfInterrupt, 0);
    }
}

} // namespace
