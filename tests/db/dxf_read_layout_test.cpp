// Paper-space layout names of DXF and DWG files.
#include "db/dxf/bridge/sellan.h"

#include "outside/morrit/dwg_convert.h"
#include "platform/paths.h"
#include "tests/db/dxf_read_support.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

using dxfread::DxfBuilder;

// Writes small drawings with LAYOUT objects and checks which layout names come back, in what order
// and with which result code. A result of 1 means the layouts could be read, even if the model
// layout was the only one; 0 stands for a file that gives no layout information. Names are added
// to the caller's list, which stays as it was on failure. The last two tests use real drawings and
// depend on a corpus folder, and for DWG also on a converter.
class LayoutNames : public dxfread::EngineFixture {
protected:
    // An R2000 file with the model layout and the given paper layouts (name, tab order).
    QByteArray withLayouts(std::initializer_list<std::pair<const char*, int>> layouts) {
        DxfBuilder d;
        d({"0", "SECTION", "2", "HEADER", "9", "$ACADVER", "1", "AC1015", "0", "ENDSEC"});
        d({"0", "SECTION", "2", "ENTITIES", "0", "ENDSEC", "0", "SECTION", "2", "OBJECTS"});
        for (const auto& [name, order] : layouts) {
            // Group 1 appears twice in a LAYOUT: as the page setup name under AcDbPlotSettings,
            // empty here, and as the layout name under AcDbLayout. A reader that ignores the
            // subclass marks would pick up the empty one.
            d({"0", "LAYOUT", "5", "A0", "100", "AcDbPlotSettings", "1", "", "100", "AcDbLayout"});
            d.pair(1, QString::fromUtf8(name)).pair(70, QStringLiteral("1")).pair(71, QString::number(order));
        }
        d({"0", "ENDSEC", "0", "EOF"});
        return d.bytes();
    }
};

TEST_F(LayoutNames, PaperLayoutsInTabOrderDecoded) {
    const QString path = write(QStringLiteral("l.dxf"),
                               withLayouts({{"Zeta", 2}, {"Model", 0}, {"\\U+20ACplan", 1}, {"\\M+19573B", 3}}));
    // A name already in the list shows that results are appended and the list is not cleared.
    QStringList names{QStringLiteral("kept")};
    ASSERT_EQ(ckGetDxfFile_LayoutNameList(path, names), 1);
    // The file order is 2, 0, 1, 3, so sorting by tab order is needed to get this result, and
    // Model is left out. In \M+19573B the 1 selects the Japanese code page and 9573 is the
    // character; the escape ends after four hex digits, so the B is ordinary text.
    EXPECT_EQ(names, (QStringList{QStringLiteral("kept"), QString::fromUtf16(u"\u20ACplan"), QStringLiteral("Zeta"),
                                  QString::fromUtf16(u"\u4E0DB")}));
}

TEST_F(LayoutNames, ModelOnlyR12AndUnreadableFiles) {
    QStringList names;
    // A drawing with just the model layout is a success with nothing to list, so callers must not
    // take an empty list for a failure.
    EXPECT_EQ(ckGetDxfFile_LayoutNameList(write(QStringLiteral("m.dxf"), withLayouts({{"Model", 0}})), names), 1);
    EXPECT_TRUE(names.isEmpty());
    // An AC1009 file gives 0 although it can be a sound drawing.
    EXPECT_EQ(ckGetDxfFile_LayoutNameList(write(QStringLiteral("r12.dxf"), dxftest::smallDxf("AC1009")), names), 0);
    EXPECT_EQ(ckGetDxfFile_LayoutNameList(write(QStringLiteral("bad.dxf"), "garbage\n"), names), 0);
    EXPECT_EQ(ckGetDxfFile_LayoutNameList(m_home.path() + QStringLiteral("/missing.dxf"), names), 0);
    EXPECT_EQ(ckGetDxfFile_LayoutNameList(m_home.path(), names), 0); // a folder
    EXPECT_TRUE(names.isEmpty());
    EXPECT_FALSE(sellan::isLayoutExists()); // nothing kept after a failure
}

// Files of the corpus against the layouts a peer reader lists for them.
TEST_F(LayoutNames, CorpusFilesAsThePeerListsThem) {
    const QString corpus = tvtest::corpusDir();
    if (corpus.isEmpty()) GTEST_SKIP() << "no corpus";
    const struct {
        const char* file;
        QStringList names;
    } rows[] = {
        {"dxf/acad_r2000_binary_assorted.dxf", {"Layout1", "Layout2", "MyLayout"}},
        {"dxf/qcad_r2013_flange_drawing.dxf", {"Layout", "Layout2"}},
        {"dxf/acad2018_hatch_solid_islands.dxf", {"Layout1", "Layout2"}},
    };
    for (const auto& r : rows) {
        const QString path = corpus + QLatin1Char('/') + QLatin1String(r.file);
        // A file absent from the corpus is passed over silently, so a pass does not prove that all
        // rows were compared.
        if (!QFile::exists(path)) continue;
        QStringList names;
        EXPECT_EQ(ckGetDxfFile_LayoutNameList(path, names), 1) << r.file;
        EXPECT_EQ(names, r.names) << r.file;
    }
    // Files without layout objects (the peer makes up a default layout for them) give 0.
    for (const char* file : {"dxf/acad_r12_assorted_dims_blocks.dxf", "dxf/librecad_r2007_dimensions.dxf"}) {
        const QString path = corpus + QLatin1Char('/') + QLatin1String(file);
        QStringList none;
        if (QFile::exists(path)) {
            EXPECT_EQ(ckGetDxfFile_LayoutNameList(path, none), 0) << file;
        }
    }
}

TEST_F(LayoutNames, DwgThroughTheConverterWhenPresent) {
    const QString corpus = tvtest::corpusDir();
    const QString dwg = corpus + QStringLiteral("/dwg/acad2025_r2018_assorted.dwg");
    if (corpus.isEmpty() || !QFile::exists(dwg)) GTEST_SKIP() << "no corpus";
    // Tries the conversion once to tell a machine without a converter, which is skipped, from a
    // failure of the call under test.
    const std::optional<QString> probe = morrit::convertDwg(dwg, plat::privateTempDir());
    if (!probe) GTEST_SKIP() << "no DWG converter";
    // The probe's output is not needed: the call below is given the DWG and has to convert it
    // itself.
    QFile::remove(*probe);
    QStringList names;
    EXPECT_EQ(ckGetDxfFile_LayoutNameList(dwg, names), 1);
    EXPECT_FALSE(names.isEmpty());
    EXPECT_FALSE(names.contains(QStringLiteral("Model")));
}

} // namespace
