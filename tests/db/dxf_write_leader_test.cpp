// DXF writing of leader lines, leader texts, balloons and markers: the form each takes by the
// block switch, the pointer switch and the output version; the LEADER records with their
// annotation handle; the "LLINE%d", "LTEXT%d", "BALN%d" and "MAKR%d" blocks; the pointer of a
// balloon; read back by the engine, by ezdxf and by our own reader at several scales.
#include "db/core/env.h"
#include "db/dxf/records/dxf_records.h"
#include "db/geom/mvar.h"
#include "db/special/block.h"
#include "db/text/baln.h"
#include "db/text/font_table.h"
#include "db/text/llin.h"
#include "db/text/ltext.h"
#include "db/text/marker.h"
#include "tests/db/dxf_write_support.h"

#include <cmath>
#include <functional>

using namespace dxfwrite;

namespace {

_CZlFont ldrFont(double h, int font = 0) {
    _CZlFont f;
    f.m_vtDir = {1, 0};
    f.m_dHeight = h;
    f.m_dWidth = h;
    f.m_dCharPitch = 0.5;
    f.m_dLinePitch = 1.0;
    f.m_dSlant = 1.5707963267948966;
    f.m_byPlace = 1;
    f.m_iFont = font;
    return f;
}

template <class T> void ldrLook(T* e) {
    e->m_wLayer = 1;
    e->m_byLType = 1;
    e->m_byPen1 = e->m_byPen2 = 1;
}

class DxfWriteLeader : public DrawingWriteFixture {
protected:
    template <class T> T* add(T* e) {
        group()->ckInc(e, 1, 0, nullptr);
        return e;
    }
    CZlLlin* llin(std::vector<tagDVT2D> pts, int kind = 1, double size = 2.5) {
        auto* l = new CZlLlin(_CZlEntAttr(), USHORT(pts.size()), pts.data(), size, BYTE(kind));
        ldrLook(l);
        return l;
    }
    CZlLtext* ltext(tagDVT2D tip, tagDVT2D knee, tagDVT2D end, const QString& s, int font = 0, double h = 3.0) {
        auto* l = new CZlLtext();
        ldrLook(l);
        l->m_vtTip = tip;
        l->m_vtKnee = knee;
        l->m_vtEnd = end;
        l->m_font = ldrFont(h, font);
        l->m_str = s;
        l->m_dTermSize = 2.0;
        l->m_byTermKind = 1;
        l->ckCalReg2D(nullptr, group());
        return l;
    }
    CZlBaln* baln(tagDVT2D tip, tagDVT2D centre, double size, const QString& s = QStringLiteral("1")) {
        auto* b = new CZlBaln();
        ldrLook(b);
        b->m_vtTip = tip;
        b->m_vtCentre = centre;
        b->m_dSize = b->m_dSize2 = size;
        b->m_dTermSize = 1.5;
        b->m_byTermKind = 1;
        b->m_font = ldrFont(size / 3);
        b->m_str = s;
        b->ckCalReg2D(nullptr, group());
        return b;
    }
    CZlMarker* marker(tagDVT2D at, double size) {
        auto* m = new CZlMarker();
        ldrLook(m);
        m->m_vtPos = at;
        m->m_dSize = m->m_dSize2 = size;
        m->m_font = ldrFont(size / 3);
        m->m_str = QStringLiteral("A");
        m->ckCalReg2D(nullptr, group());
        return m;
    }
    // The whole drawing written with the switches; the engine's space or null. A converter of
    // an earlier write is kept when keep is set (its counters go on).
    const morrit::Space* write(const QString& name, int D, int B, int P = 0, bool keep = false) {
        if (!keep || !cnv) cnv = std::make_unique<CCnvDXF>(group());
        cnv->m_prms.m_out.m_nOutDataType = D;
        cnv->m_prms.m_out.m_nOutBlockSw = B;
        cnv->m_prms.m_out.m_nOutPointerSw = P;
        file = path(name);
        if (!cnv->coCDxfWrite(file)) return nullptr;
        ezdxfClean(file);
        return readBack(file);
    }
    // One writer called on its own within a started write (tables, default style and terminal
    // blocks in place), the result of the call; the file is then finished in version D.
    const morrit::Space* direct(const QString& name, int D, int B, int P, const std::function<int()>& call,
                                int* result = nullptr) {
        cnv = std::make_unique<CCnvDXF>(group());
        cnv->m_prms.m_out.m_nOutDataType = D;
        cnv->m_prms.m_out.m_nOutBlockSw = B;
        cnv->m_prms.m_out.m_nOutPointerSw = P;
        tablesOnly();
        EXPECT_TRUE(cnv->_coCDxfFont2DXF() && cnv->_coCDxfOutModel_Paper_Block() && cnv->_coCDxfZlEnv2DXF() &&
                    cnv->_coCDxfZlDef2DXF());
        const int r = call();
        if (result) *result = r;
        file = path(name);
        const int code = D == 0 ? 4 : D == 1 ? 0 : D == 2 ? 1 : 3;
        if (!finish(file, code)) return nullptr;
        ezdxfClean(file);
        return readBack(file);
    }
    static const morrit::BlockEntry* blockNamed(const morrit::Space& sp, const QString& name) {
        for (const morrit::BlockEntry& b : sp.blocks)
            if (brGetText(1, b.name) == name) return &b;
        return nullptr;
    }
    static QStringList blockNames(const morrit::Space& sp) {
        QStringList out;
        for (const morrit::BlockEntry& b : sp.blocks) out << brGetText(1, b.name);
        return out;
    }
    static std::vector<double> items(const morrit::Record& r, int group) {
        std::vector<double> out;
        for (const morrit::Item& it : morrit::engGetItemList(r, group)) out.push_back(it.real);
        return out;
    }
    static int64_t num(const morrit::Record& r, int g) { return morrit::engGetItemInt(r, g); }
    static double real(const morrit::Record& r, int g) { return morrit::engGetItemReal(r, g); }
    // Sum of the LINE lengths of a list.
    static double lineLength(const morrit::RecordList& list) {
        double len = 0;
        for (const auto& l : recordsOf(list, "LINE"))
            len += std::hypot(real(l, 11) - real(l, 10), real(l, 21) - real(l, 20));
        return len;
    }
    QString file;
};

} // namespace

TEST_F(DxfWriteLeader, LeaderLineFormBySwitches) {
    // (B, P, D): OFF and OTHER+ANA loose; ON, the versions before R13 and OTHER+CPLX a block;
    // SYMB and OTHER+LEADER from R13 on a LEADER record with creation flag 3.
    enum Form { Loose, Block, Leader };
    struct Row {
        int B, P, D;
        Form form;
    } rows[] = {{0, 2, 3, Loose}, {3, 1, 3, Loose}, {1, 2, 3, Block}, {2, 0, 1, Block}, {2, 2, 0, Block},
                {3, 0, 3, Block}, {2, 0, 3, Leader}, {2, 1, 2, Leader}, {3, 2, 2, Leader}};
    const std::vector<tagDVT2D> pts{{10, 20}, {30, 40}, {60, 40}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "B" << row.B << " P" << row.P << " D" << row.D);
        CZlLlin* l = llin(pts);
        std::unique_ptr<CZlEnt, void (*)(CZlEnt*)> own(l, [](CZlEnt* e) { e->ckDel(); });
        int ok = 0;
        const morrit::Space* sp = direct(QStringLiteral("llin.dxf"), row.D, row.B, row.P,
                                         [&] { return cnv->_coCDxfCZlLlin2DXF(l, nullptr); }, &ok);
        ASSERT_EQ(ok, 1);
        ASSERT_TRUE(sp);
        const auto leaders = recordsOf(sp->modelSpace, "LEADER");
        const auto lines = recordsOf(sp->modelSpace, "LINE");
        const auto inserts = recordsOf(sp->modelSpace, "INSERT");
        switch (row.form) {
        case Loose:
            // Two segments and the two lines of the arrow.
            EXPECT_EQ(lines.size(), 4u);
            EXPECT_TRUE(leaders.empty());
            EXPECT_TRUE(inserts.empty());
            break;
        case Block: {
            EXPECT_TRUE(lines.empty());
            ASSERT_EQ(inserts.size(), 1u);
            EXPECT_EQ(textOf(inserts[0], 2), QStringLiteral("LLINE0"));
            EXPECT_DOUBLE_EQ(real(inserts[0], 10), 10);
            EXPECT_DOUBLE_EQ(real(inserts[0], 20), 20);
            const morrit::BlockEntry* b = blockNamed(*sp, QStringLiteral("LLINE0"));
            ASSERT_TRUE(b);
            EXPECT_DOUBLE_EQ(real(b->block, 10), 0);
            // The copy moved by minus its first point: the first segment starts at the origin.
            const auto in = recordsOf(b->records, "LINE");
            ASSERT_EQ(in.size(), 4u);
            EXPECT_DOUBLE_EQ(real(in[2], 10), 0);
            EXPECT_DOUBLE_EQ(real(in[2], 11), 20);
            EXPECT_DOUBLE_EQ(real(in[3], 21), 20);
            break;
        }
        case Leader: {
            ASSERT_EQ(leaders.size(), 1u);
            EXPECT_TRUE(lines.empty());
            EXPECT_EQ(num(leaders[0], 73), 3);
            EXPECT_EQ(num(leaders[0], 71), 1);
            EXPECT_EQ(num(leaders[0], 72), 0);
            EXPECT_EQ(num(leaders[0], 76), 3);
            EXPECT_EQ(items(leaders[0], 10), (std::vector<double>{10, 30, 60}));
            EXPECT_EQ(items(leaders[0], 20), (std::vector<double>{20, 40, 40}));
            EXPECT_FALSE(hasGroup(leaders[0], 340));
            // Its style carries the terminal: DIMASZ and the arrow block.
            const QString style = textOf(leaders[0], 3);
            EXPECT_TRUE(style.startsWith(QStringLiteral("DIMSTYEX_"))) << style.toStdString();
            break;
        }
        }
    }
}

TEST_F(DxfWriteLeader, BlockCountersOfLeaderLinesAndTextsGoOnFromWriteToWrite) {
    add(llin({{0, 0}, {5, 5}}));
    add(ltext({0, 0}, {5, 5}, {15, 5}, QStringLiteral("AB")));
    add(baln({0, 0}, {10, 10}, 6));
    add(marker({20, 0}, 6));
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const morrit::Space* sp = write(QStringLiteral("count%1.dxf").arg(round), 3, 1, 0, round > 0);
        ASSERT_TRUE(sp);
        const QStringList names = blockNames(*sp);
        // "LLINE%d" and "LTEXT%d" go on; "BALN%d" and "MAKR%d" start again with every write.
        for (const QString& want : {QStringLiteral("LLINE%1").arg(round), QStringLiteral("LTEXT%1").arg(round),
                                    QStringLiteral("BALN0"), QStringLiteral("MAKR0")})
            EXPECT_TRUE(names.contains(want)) << want.toStdString() << " in " << names.join(u',').toStdString();
        EXPECT_EQ(recordsOf(sp->modelSpace, "INSERT").size(), 4u);
    }
}

TEST_F(DxfWriteLeader, LeaderTextFormAndAnnotationHandle) {
    // B = 3 with P = 2 gives a LEADER whatever the version; B = 2 from R13 on; the text comes
    // first and its handle is the LEADER's annotation for AC2K only.
    struct Row {
        int B, P, D;
        bool leader;
    } rows[] = {{3, 2, 0, true}, {3, 2, 1, true}, {3, 2, 2, true}, {3, 2, 3, true}, {2, 0, 3, true},
                {2, 0, 2, true}, {2, 0, 1, false}, {1, 2, 3, false}, {0, 2, 3, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "B" << row.B << " P" << row.P << " D" << row.D);
        CZlLtext* l = ltext({1, 2}, {6, 12}, {26, 12}, QStringLiteral("AB"));
        std::unique_ptr<CZlEnt, void (*)(CZlEnt*)> own(l, [](CZlEnt* e) { e->ckDel(); });
        int ok = 0;
        const morrit::Space* sp = direct(QStringLiteral("ltext.dxf"), row.D, row.B, row.P,
                                         [&] { return cnv->_coCDxfCZlLtext2DXF(l, nullptr); }, &ok);
        ASSERT_EQ(ok, 1);
        ASSERT_TRUE(sp);
        const auto texts = recordsOf(sp->modelSpace, "TEXT");
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(textOf(texts[0], 1), QStringLiteral("AB"));
        if (!row.leader) {
            EXPECT_EQ(recordsOf(sp->modelSpace, "INSERT").size(), row.B == 0 ? 0u : 1u);
            continue;
        }
        if (row.D < 2) continue; // the engine brings LEADER down to polylines before R13
        const auto leaders = recordsOf(sp->modelSpace, "LEADER");
        ASSERT_EQ(leaders.size(), 1u);
        EXPECT_EQ(num(leaders[0], 73), 0);
        // Tip, knee and the shelf end of the layout.
        EXPECT_EQ(items(leaders[0], 10), (std::vector<double>{1, 6, l->m_vtEnd.x}));
        EXPECT_EQ(items(leaders[0], 20), (std::vector<double>{2, 12, l->m_vtEnd.y}));
        EXPECT_GT(l->m_vtEnd.x, 6);
        if (row.D == 3) {
            const auto anno = morrit::engGetItemList(leaders[0], 340);
            ASSERT_EQ(anno.size(), 1u);
            EXPECT_EQ(uint64_t(anno[0].integer), texts[0].handle());
        } else {
            EXPECT_FALSE(hasGroup(leaders[0], 340));
        }
    }
}

TEST_F(DxfWriteLeader, BlockFormOfALeaderTextKeepsItsTextOutside) {
    // The underlines, the leader and the arrow in "LTEXT0" based at the tip; the text in model
    // space. An empty text (no underline) still gets a whole block.
    for (const QString& s : {QStringLiteral("AB"), QString()}) {
        SCOPED_TRACE(s.toStdString());
        CZlLtext* l = ltext({100, 200}, {105, 210}, {125, 210}, s);
        std::unique_ptr<CZlEnt, void (*)(CZlEnt*)> own(l, [](CZlEnt* e) { e->ckDel(); });
        int ok = 0;
        const morrit::Space* sp =
            direct(QStringLiteral("ltextblk.dxf"), 3, 1, 0, [&] { return cnv->_coCDxfCZlLtext2DXF(l, nullptr); }, &ok);
        ASSERT_EQ(ok, 1);
        ASSERT_TRUE(sp);
        EXPECT_TRUE(recordsOf(sp->modelSpace, "LINE").empty());
        EXPECT_EQ(recordsOf(sp->modelSpace, "TEXT").size(), s.isEmpty() ? 0u : 1u);
        const auto inserts = recordsOf(sp->modelSpace, "INSERT");
        ASSERT_EQ(inserts.size(), 1u);
        EXPECT_EQ(textOf(inserts[0], 2), QStringLiteral("LTEXT0"));
        EXPECT_DOUBLE_EQ(real(inserts[0], 10), 100);
        const morrit::BlockEntry* b = blockNamed(*sp, QStringLiteral("LTEXT0"));
        ASSERT_TRUE(b);
        EXPECT_TRUE(recordsOf(b->records, "TEXT").empty());
        const auto lines = recordsOf(b->records, "LINE");
        // Leader and arrow (and the underline with a text), relative to the tip.
        ASSERT_EQ(lines.size(), s.isEmpty() ? 3u : 4u);
        bool leader = false;
        for (const auto& r : lines)
            leader = leader || (real(r, 10) == 0 && real(r, 20) == 0 && real(r, 11) == 5 && real(r, 21) == 10);
        EXPECT_TRUE(leader);
    }
}

TEST_F(DxfWriteLeader, BlockFormReducesTheTextHeightExceptForMeiryo) {
    // The underline follows the text measured at 0.896 of its height (and width) in the block
    // form, at its own in the loose form; "メイリオ" keeps its height in both.
    const int gothic = base->theZlFont().ckGetFontID(QStringLiteral("ＭＳ ゴシック"), 1, 1);
    const int meiryo = base->theZlFont().ckGetFontID(QStringLiteral("メイリオ"), 1, 1);
    auto underline = [&](int font, int B, double h = 5.0) {
        CZlLtext* l = ltext({0, 0}, {5, 10}, {40, 10}, QStringLiteral("ABCD"), font, h);
        l->m_font.m_dCharPitch = 0.0;
        l->ckCalReg2D(nullptr, group());
        std::unique_ptr<CZlEnt, void (*)(CZlEnt*)> own(l, [](CZlEnt* e) { e->ckDel(); });
        const morrit::Space* sp =
            direct(QStringLiteral("h.dxf"), 3, B, 0, [&] { return cnv->_coCDxfCZlLtext2DXF(l, nullptr); });
        if (!sp) return -1.0;
        const morrit::BlockEntry* b = blockNamed(*sp, QStringLiteral("LTEXT0"));
        const morrit::RecordList& list = b ? b->records : sp->modelSpace;
        // Less the leader from the tip to the knee and the arrow.
        return lineLength(list) - std::hypot(5.0, 10.0) - 2 * 2.0;
    };
    const double gLoose = underline(gothic, 0), gBlock = underline(gothic, 1);
    ASSERT_GT(gLoose, 0);
    EXPECT_LT(gBlock, gLoose);
    EXPECT_NEAR(gBlock, underline(gothic, 0, 5.0 * 0.896), 1e-9 * gLoose);
    const double mLoose = underline(meiryo, 0), mBlock = underline(meiryo, 1);
    ASSERT_GT(mLoose, 0);
    EXPECT_NEAR(mBlock, mLoose, 1e-9 * mLoose);
}

TEST_F(DxfWriteLeader, BalloonPointerEndsAtItsOutline) {
    // Tip outside the circle: a pointer from the tip to the outline; tip inside: none. SYMB
    // from R13 writes the pointer as a LEADER inside "BALN0"; ON as a line and the arrow.
    for (double s : {1e-3, 1.0, 1e7}) {
        for (int B : {1, 2}) {
            SCOPED_TRACE(testing::Message() << "scale " << s << " B" << B);
            const tagDVT2D centre{50 * s, 20 * s};
            CZlBaln* outside = baln({50 * s + 30 * s, 20 * s + 40 * s}, centre, 10 * s);
            CZlBaln* inside = baln({50 * s + 1 * s, 20 * s + 1 * s}, centre, 10 * s);
            std::unique_ptr<CZlEnt, void (*)(CZlEnt*)> own1(outside, [](CZlEnt* e) { e->ckDel(); });
            std::unique_ptr<CZlEnt, void (*)(CZlEnt*)> own2(inside, [](CZlEnt* e) { e->ckDel(); });
            int ok = 0;
            const morrit::Space* sp = direct(QStringLiteral("baln.dxf"), 3, B, 0, [&] {
                return cnv->_coCDxfCZlBaln2DXF(outside, nullptr) && cnv->_coCDxfCZlBaln2DXF(inside, nullptr);
            }, &ok);
            ASSERT_EQ(ok, 1);
            ASSERT_TRUE(sp);
            const auto inserts = recordsOf(sp->modelSpace, "INSERT");
            ASSERT_EQ(inserts.size(), 2u);
            EXPECT_NEAR(real(inserts[0], 10), outside->m_vtTip.x, 1e-12 * s);
            const morrit::BlockEntry* b0 = blockNamed(*sp, QStringLiteral("BALN0"));
            const morrit::BlockEntry* b1 = blockNamed(*sp, QStringLiteral("BALN1"));
            ASSERT_TRUE(b0 && b1);
            // The outline and the text in both; block-relative (the tip at the origin).
            for (const auto* b : {b0, b1}) {
                ASSERT_EQ(recordsOf(b->records, "CIRCLE").size(), 1u);
                EXPECT_EQ(recordsOf(b->records, "TEXT").size(), 1u);
            }
            const auto circ = recordsOf(b0->records, "CIRCLE")[0];
            EXPECT_NEAR(real(circ, 10), -30 * s, 1e-9 * s);
            EXPECT_NEAR(real(circ, 40), 5 * s, 1e-9 * s);
            // The pointer: tip (0, 0) to the outline 5 s from the centre (-30 s, -40 s).
            const tagDVT2D end{-30 * s + 3 * s, -40 * s + 4 * s};
            if (B == 2) {
                const auto leaders = recordsOf(b0->records, "LEADER");
                ASSERT_EQ(leaders.size(), 1u);
                EXPECT_EQ(num(leaders[0], 73), 3);
                const auto xs = items(leaders[0], 10), ys = items(leaders[0], 20);
                ASSERT_EQ(xs.size(), 2u);
                EXPECT_NEAR(xs[0], 0, 1e-12 * s);
                EXPECT_NEAR(xs[1], end.x, 1e-9 * s);
                EXPECT_NEAR(ys[1], end.y, 1e-9 * s);
                EXPECT_TRUE(recordsOf(b0->records, "LINE").empty());
            } else {
                const auto lines = recordsOf(b0->records, "LINE");
                ASSERT_EQ(lines.size(), 3u); // the arrow and the pointer
                EXPECT_NEAR(real(lines[2], 11), end.x, 1e-9 * s);
                EXPECT_NEAR(real(lines[2], 21), end.y, 1e-9 * s);
            }
            EXPECT_TRUE(recordsOf(b1->records, "LEADER").empty());
            EXPECT_TRUE(recordsOf(b1->records, "LINE").empty());
        }
    }
}

TEST_F(DxfWriteLeader, MarkersStayInTheBlockBeingWritten) {
    // Loose inside a block: shape and text in that block; as a block: "MAKR0" based at its point.
    for (int B : {0, 1}) {
        SCOPED_TRACE(B);
        CZlMarker* m = marker({7, 8}, 6);
        std::unique_ptr<CZlEnt, void (*)(CZlEnt*)> own(m, [](CZlEnt* e) { e->ckDel(); });
        const QString outer = QStringLiteral("OUTER");
        int ok = 0;
        const morrit::Space* sp = direct(QStringLiteral("makr.dxf"), 3, B, 0, [&] {
            return cnv->_coCDxfWriteBlockData(outer, nullptr, m, 0) && cnv->_coCDxfCZlMarker2DXF(m, &outer);
        }, &ok);
        ASSERT_EQ(ok, 1);
        ASSERT_TRUE(sp);
        EXPECT_EQ(sp->modelSpace.count(), 0u);
        const morrit::BlockEntry* o = blockNamed(*sp, outer);
        ASSERT_TRUE(o);
        if (B == 0) {
            EXPECT_EQ(recordsOf(o->records, "CIRCLE").size(), 1u);
            EXPECT_EQ(recordsOf(o->records, "TEXT").size(), 1u);
        } else {
            const auto ins = recordsOf(o->records, "INSERT");
            ASSERT_EQ(ins.size(), 1u);
            EXPECT_EQ(textOf(ins[0], 2), QStringLiteral("MAKR0"));
            EXPECT_DOUBLE_EQ(real(ins[0], 10), 7);
            const morrit::BlockEntry* b = blockNamed(*sp, QStringLiteral("MAKR0"));
            ASSERT_TRUE(b);
            EXPECT_DOUBLE_EQ(real(b->block, 10), 7);
            EXPECT_DOUBLE_EQ(real(b->block, 20), 8);
            EXPECT_EQ(recordsOf(b->records, "CIRCLE").size(), 1u);
        }
    }
}

TEST_F(DxfWriteLeader, LeaderLinesOfFewerThanTwoPointsWriteNothing) {
    for (int n : {0, 1}) {
        for (int B : {0, 1, 2}) {
            SCOPED_TRACE(testing::Message() << n << " points, B" << B);
            std::vector<tagDVT2D> pts(size_t(n), tagDVT2D{3, 4});
            CZlLlin* l = llin(pts);
            std::unique_ptr<CZlEnt, void (*)(CZlEnt*)> own(l, [](CZlEnt* e) { e->ckDel(); });
            int ok = 0;
            const morrit::Space* sp =
                direct(QStringLiteral("few.dxf"), 3, B, 0, [&] { return cnv->_coCDxfCZlLlin2DXF(l, nullptr); }, &ok);
            EXPECT_EQ(ok, 1);
            ASSERT_TRUE(sp);
            EXPECT_EQ(sp->modelSpace.count(), 0u);
        }
    }
}

TEST_F(DxfWriteLeader, WrittenLeadersReadBackThroughTheSamePoints) {
    // LEADER records of leader lines at every scale: the engine, ezdxf and our own reader find
    // the vertices as written; our reader makes leader lines of them again.
    const QString script = QStringLiteral(
        "import sys, json, ezdxf\n"
        "doc = ezdxf.readfile(sys.argv[1])\n"
        "print(json.dumps([[list(v)[:2] for v in e.vertices] for e in doc.modelspace().query('LEADER')]))\n");
    for (double s : {1e-3, 1.0, 1e7}) {
        for (int D : {2, 3}) {
            SCOPED_TRACE(testing::Message() << "scale " << s << " D" << D);
            cnv.reset();
            base = std::make_unique<CZlBase>();
            std::vector<std::vector<tagDVT2D>> want;
            for (int n = 2; n <= 5; ++n) {
                std::vector<tagDVT2D> p;
                for (int i = 0; i < n; ++i) p.push_back({(i * 3.5 + n) * s, (i % 2 ? 2.25 : -1.0) * s * n});
                add(llin(p));
                want.push_back(p);
            }
            // Coincident first points: a leader of two equal points as well.
            add(llin({{s, s}, {s, s}, {4 * s, 2 * s}}));
            want.push_back({{s, s}, {s, s}, {4 * s, 2 * s}});
            const morrit::Space* sp = write(QStringLiteral("back.dxf"), D, 2);
            ASSERT_TRUE(sp);
            const auto leaders = recordsOf(sp->modelSpace, "LEADER");
            ASSERT_EQ(leaders.size(), want.size());
            for (size_t k = 0; k < want.size(); ++k) {
                std::vector<double> xs, ys;
                for (const tagDVT2D& p : want[k]) {
                    xs.push_back(p.x);
                    ys.push_back(p.y);
                }
                EXPECT_EQ(items(leaders[k], 10), xs);
                EXPECT_EQ(items(leaders[k], 20), ys);
            }
            if (!tvtest::ezdxfPython().isEmpty()) {
                QByteArray json;
                QString why;
                ASSERT_TRUE(tvtest::ezdxfScriptOutput(script, {file}, &json, &why)) << why.toStdString();
                const QJsonArray all = QJsonDocument::fromJson(json).array();
                ASSERT_EQ(size_t(all.size()), want.size());
                for (size_t k = 0; k < want.size(); ++k) {
                    const QJsonArray v = all[qsizetype(k)].toArray();
                    ASSERT_EQ(size_t(v.size()), want[k].size());
                    for (size_t i = 0; i < want[k].size(); ++i) {
                        EXPECT_EQ(v[qsizetype(i)].toArray()[0].toDouble(), want[k][i].x);
                        EXPECT_EQ(v[qsizetype(i)].toArray()[1].toDouble(), want[k][i].y);
                    }
                }
            }
            // Our own reader: a leader line through the same points for each.
            CZlBase back;
            CCnvDXF reader(back.thisEntGrpRoot());
            ASSERT_EQ(reader.coCDxfRead(file, 1, 1, 1), 1);
            CZlEntGrp* g = back.thisEntGrpRoot();
            ASSERT_EQ(size_t(g->ckGetEntCn()), want.size());
            for (size_t k = 0; k < want.size(); ++k) {
                auto* l = dynamic_cast<CZlLlin*>(g->ckGetEntAt(int(k)));
                ASSERT_TRUE(l);
                ASSERT_EQ(l->m_pts.size(), want[k].size());
                for (size_t i = 0; i < want[k].size(); ++i) {
                    EXPECT_EQ(l->m_pts[i].x, want[k][i].x);
                    EXPECT_EQ(l->m_pts[i].y, want[k][i].y);
                }
                EXPECT_EQ(l->m_byTermKind, 1);
                EXPECT_DOUBLE_EQ(l->m_dTermSize, 2.5);
            }
        }
    }
}

TEST_F(DxfWriteLeader, LeaderTextAndBalloonStylesCarryTheirTerminalAndTextColour) {
    tablesOnly();
    ASSERT_TRUE(cnv->_coCDxfZlDefDim2DimStyle());
    CZlLtext* l = add(ltext({0, 0}, {5, 5}, {15, 5}, QStringLiteral("A")));
    l->m_byTermKind = 3;
    l->m_dTermSize = 1.75;
    CZlBaln* b = add(baln({0, 0}, {10, 10}, 6));
    b->m_byTermKind = 2;
    b->m_dTermSize = 0.5;
    for (CZlEnt* e : std::initializer_list<CZlEnt*>{l, b}) {
        e->m_mcColor1.setIndex(1);
        e->m_mcColor2.setIndex(5);
    }
    struct Row {
        CZlEnt* e;
        const char* block;
        double size;
    } rows[] = {{l, "_SMALL", 1.75}, {b, "_OBLIQUE", 0.5}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.block);
        const QString name = cnv->_coCDxfGetDimStyle(row.e);
        const CDXFTabDimStyleMember_t* s = nullptr;
        for (const auto& made : cnv->m_aDimStyleOut)
            if (made->m_strName == name) s = made.get();
        ASSERT_TRUE(s) << name.toStdString();
        CDXFAttr_t one, two;
        cnv->_coCDxf_CZlEntAttr2Dxf(row.e, &one, 1);
        cnv->_coCDxf_CZlEntAttr2Dxf(row.e, &two, 2);
        ASSERT_NE(one.m_nColor, two.m_nColor);
        EXPECT_EQ(s->m_strDIMBLK, QString::fromLatin1(row.block));
        EXPECT_EQ(s->m_strDIMLDRBLK, cnv->_coCDxfGetBlockHndl(QString::fromLatin1(row.block)));
        EXPECT_DOUBLE_EQ(s->m_dDIMASZ, row.size);
        EXPECT_EQ(s->m_nDIMSAH, 0);
        EXPECT_EQ(s->m_nDIMCLRD, one.m_nColor);
        EXPECT_EQ(s->m_nDIMCLRT, two.m_nColor);
    }
    brWriteDxfEnd();
}
