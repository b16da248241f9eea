// The drawing's extents after a read, against a full pass that recomputes every entity's extent
// and the group's from them: the same bits for every kind of record (lines, arcs, circles,
// points, texts, blocks, dimensions, polylines, ellipses, multi-line texts), hidden and frozen
// layers, construction lines, signed zeros and a read into a group that already holds entities,
// at scales from 1e-3 to 1e7.
#include "tests/db/dxf_import_support.h"

#include "db/geom/reg2d.h"

#include <functional>

namespace {

using dxfimport::DxfFile;
using dxfimport::insertRec;
using dxfimport::rec;

QString numExtents(double v) {
    return QString::number(v, 'g', 17);
}

QStringList textRecExtents(const char* text, double x, double y, double h, double angle, int hj) {
    return {QStringLiteral("0"), QStringLiteral("TEXT"), QStringLiteral("8"), QStringLiteral("0"),
            QStringLiteral("10"), numExtents(x), QStringLiteral("20"), numExtents(y),
            QStringLiteral("11"), numExtents(x + h), QStringLiteral("21"), numExtents(y),
            QStringLiteral("40"), numExtents(h), QStringLiteral("50"), numExtents(angle),
            QStringLiteral("72"), QString::number(hj), QStringLiteral("1"), QString::fromUtf8(text)};
}

// A file with the STYLE table the texts ask for and the layers of the cases.
DxfFile baseFileExtents() {
    DxfFile f;
    f.layer("FROZEN", 1, "CONTINUOUS", 1).layer("OFF", -5).layer("DEFPOINTS", 2);
    f.raw({"0", "TABLE", "2", "STYLE", "0", "STYLE", "2", "STANDARD", "70", "0", "3", "romans.shx", "0", "ENDTAB"});
    return f;
}

struct CaseExtents {
    const char* name;
    bool grown; // the extents the additions grew stand, no full pass needed
    std::function<void(DxfFile&, double)> fill;
};

const CaseExtents kCasesExtents[] = {
    {"lines and signed zeros", true,
     [](DxfFile& f, double s) {
         f.entity(rec("LINE", {{10, -0.0}, {20, 0.0}, {11, s}, {21, -0.0}}));
         f.entity(rec("LINE", {{10, 0.0}, {20, -0.0}, {11, -s}, {21, 2 * s}}));
         f.entity(rec("LINE", {{10, 3 * s}, {20, 3 * s}, {11, 3 * s + 1e-9 * s}, {21, 3 * s}}));
     }},
    {"arcs, circles and points", true,
     [](DxfFile& f, double s) {
         f.entity(rec("ARC", {{10, s}, {20, -s}, {40, 0.5 * s}, {50, 30}, {51, 300}}));
         f.entity(rec("ARC", {{10, 0}, {20, 0}, {40, s}, {50, 359.995}, {51, 0.001}}));
         f.entity(rec("CIRCLE", {{10, -2 * s}, {20, 0}, {40, 0.25 * s}}));
         f.entity(rec("POINT", {{10, 5 * s}, {20, -0.0}}));
     }},
    {"texts", true,
     [](DxfFile& f, double s) {
         f.entity(textRecExtents("ABC", s, s, 0.2 * s, 0, 0));
         f.entity(textRecExtents("xyz", -s, 0, 0.5 * s, 45, 1));
         f.entity(textRecExtents("M", 0, -s, 0.1 * s, 90, 2));
     }},
    {"hidden and frozen layers", true,
     [](DxfFile& f, double s) {
         f.entity(rec("LINE", {{10, 0}, {20, 0}, {11, s}, {21, s}}));
         f.entity(rec("LINE", {{10, -9 * s}, {20, 0}, {11, -8 * s}, {21, 0}}, "OFF"));
         f.entity(rec("CIRCLE", {{10, 9 * s}, {20, 9 * s}, {40, s}}, "FROZEN"));
     }},
    {"construction lines", false,
     [](DxfFile& f, double s) {
         f.entity(rec("LINE", {{10, -0.0}, {20, 0}, {11, s}, {21, s}}));
         f.entity(rec("LINE", {{10, 0.0}, {20, -0.0}, {11, 0.5 * s}, {21, 0.5 * s}}, "DEFPOINTS"));
         f.entity(rec("LINE", {{10, -4 * s}, {20, 0}, {11, -3 * s}, {21, 0}}, "DEFPOINTS"));
     }},
    {"only construction lines", false,
     [](DxfFile& f, double s) { f.entity(rec("LINE", {{10, 0}, {20, 0}, {11, s}, {21, s}}, "DEFPOINTS")); }},
    {"blocks", false,
     [](DxfFile& f, double s) {
         f.block(QStringLiteral("B"), 0, 0, rec("LINE", {{10, 0}, {20, 0}, {11, s}, {21, s}}));
         f.entity(rec("LINE", {{10, 0}, {20, 0}, {11, s}, {21, 0}}));
         f.entity(insertRec(QStringLiteral("B"), {{10, 4 * s}, {20, -s}, {41, 2}, {42, 2}, {50, 30}}));
     }},
    {"dimensions", false,
     [](DxfFile& f, double s) {
         QStringList members = rec("LINE", {{10, 0}, {20, 0}, {11, 10 * s}, {21, 0}});
         members << rec("LINE", {{10, 0}, {20, 0}, {11, 0}, {21, 5 * s}});
         f.block(QStringLiteral("*D1"), 0, 0, members);
         f.entity(rec("LINE", {{10, 0}, {20, 0}, {11, s}, {21, s}}));
         f.entity(QStringList{QStringLiteral("0"), QStringLiteral("DIMENSION"), QStringLiteral("8"), QStringLiteral("0"),
                              QStringLiteral("2"), QStringLiteral("*D1"), QStringLiteral("70"), QStringLiteral("0"),
                              QStringLiteral("10"), numExtents(10 * s), QStringLiteral("20"), numExtents(5 * s),
                              QStringLiteral("11"), numExtents(5 * s), QStringLiteral("21"), numExtents(5 * s)});
     }},
    {"polylines, ellipses and multi-line texts", false,
     [](DxfFile& f, double s) {
         f.entity(rec("LWPOLYLINE", {{90, 3}, {70, 1}, {10, 0}, {20, 0}, {42, 0.5}, {10, s}, {20, 0}, {10, s}, {20, s}}));
         f.entity(rec("ELLIPSE", {{10, 5 * s}, {20, 5 * s}, {11, 2 * s}, {21, 0}, {40, 0.5}, {41, 0}, {42, 3}}));
         QStringList m = rec("MTEXT", {{10, -s}, {20, -s}, {40, 0.3 * s}, {71, 5}});
         m << QStringLiteral("1") << QStringLiteral("one\\Ptwo");
         f.entity(m);
     }},
};

class ImportExtents : public dxfimport::ImportFixture {
protected:
    // A new drawing whose reads make lines on DEFPOINTS construction lines.
    void freshExtents() {
        fresh();
        cnv->m_prms.m_in.m_nInConstructCnv = 0;
    }
    // Both stored extents with the answers of their calls, as bytes (signed zeros differ).
    QByteArray extents() {
        CKDReg2D plain, all;
        plain.kPreReg();
        all.kPreReg();
        QByteArray b = QByteArray::number(root()->ckGetReg2D(&plain)) + QByteArray::number(root()->ckGetReg2DCline(&all));
        b += QByteArray(reinterpret_cast<const char*>(static_cast<tagDREG2D*>(&plain)), sizeof(tagDREG2D));
        b += QByteArray(reinterpret_cast<const char*>(static_cast<tagDREG2D*>(&all)), sizeof(tagDREG2D));
        return b;
    }
    // The extents after the read, then after every entity's extent and the group's were worked
    // out again.
    std::pair<QByteArray, QByteArray> readAndRedo(const DxfFile& f) {
        EXPECT_EQ(read(f), 1);
        const QByteArray read = extents();
        root()->ckCalReg2D(0, nullptr);
        return {read, extents()};
    }
};

TEST_F(ImportExtents, EveryKindAsAFullPassFindsThem) {
    for (const double s : {1e-3, 1.0, 1e3, 1e7}) {
        for (const CaseExtents& c : kCasesExtents) {
            SCOPED_TRACE(testing::Message() << c.name << " at " << s);
            freshExtents();
            DxfFile f = baseFileExtents();
            c.fill(f, s);
            const auto [read, redone] = readAndRedo(f);
            EXPECT_GT(count(), 0);
            EXPECT_EQ(read.toHex(), redone.toHex());
            EXPECT_EQ(cnv->_coRegGrownExact(), c.grown);
        }
    }
}

// A read into a group that holds entities already (a second file into the same drawing), one
// whose entities are all hidden, and an empty model space.
TEST_F(ImportExtents, GroupsNotEmptyHiddenOrLeftEmpty) {
    for (const double s : {1e-3, 1.0, 1e7}) {
        SCOPED_TRACE(s);
        freshExtents();
        DxfFile first = baseFileExtents();
        first.entity(rec("CIRCLE", {{10, -5 * s}, {20, 7 * s}, {40, s}}));
        ASSERT_EQ(read(first), 1);
        DxfFile second = baseFileExtents();
        second.entity(rec("LINE", {{10, 0}, {20, 0}, {11, s}, {21, s}}));
        const auto [read, redone] = readAndRedo(second);
        EXPECT_EQ(count(), 2);
        EXPECT_EQ(read.toHex(), redone.toHex());
        EXPECT_FALSE(cnv->_coRegGrownExact());

        freshExtents();
        DxfFile hidden = baseFileExtents();
        hidden.entity(rec("LINE", {{10, 0}, {20, 0}, {11, s}, {21, s}}, "OFF"));
        const auto [hiddenRead, hiddenRedone] = readAndRedo(hidden);
        EXPECT_EQ(hiddenRead.toHex(), hiddenRedone.toHex());
    }
    freshExtents();
    const auto [read, redone] = readAndRedo(baseFileExtents());
    EXPECT_EQ(count(), 0);
    EXPECT_EQ(read.toHex(), redone.toHex());
}

} // namespace
