// DWG files through the read pass: converted by the Node.js converter, then loaded like their
// DXF. Skipped without Node.js, the installed converter or the corpus.
#include "db/dxf/bridge/bridge.h"
#include "db/geom/mvar.h"

#include "outside/morrit/dwg_convert.h"
#include "platform/paths.h"
#include "tests/db/dxf_bridge_support.h"
#include "tests/support/dwgconv.h"
#include "tests/support/test_env.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// Loads DWG files through brReadDxfFile and checks each result against a load of the DXF that
// morrit::convertDwg makes from the same file, so no expected figures need to be kept per drawing.
// The br functions answer from one engine state shared by the whole process, so counts() has to be
// taken after one read and before the next. Refused files must make the read return 0 and leave a
// reason in brReadFailure(). Both tests end by checking that no temporary files stay behind and
// that no message box was asked for.
struct Counts {
    int modelSpace = -1;
    size_t blocks = 0;
    int format = 0;
};

class BridgeDwg : public ::testing::Test {
protected:
    // The two switches are statics that outlive a test, so they are set again before each one. The
    // Style folder has to exist because read() hands its path to the pass.
    void SetUp() override {
        _CKMVar::sm_bDxfInterrupt = 0;
        _CKMVar::sm_bUseOpenDirectIF = 0;
        ASSERT_TRUE(QDir(m_home.path()).mkpath(QStringLiteral("Style")));
    }
    int read(const QString& source) {
        return brReadDxfFile(source, m_home.path() + QStringLiteral("/Style"), QString(), 0, 0, 1, 2, 0, 0,
                             nullptr);
    }
    // Describes the last read only. When the engine has no space 1, blocks stays 0 instead of a
    // null pointer being followed.
    Counts counts() const {
        Counts c;
        c.modelSpace = brSelectBlock(nullptr);
        const morrit::Space* sp = brEngineRoot().space(1);
        c.blocks = sp ? sp->blocks.size() : 0;
        c.format = brFormatCode();
        return c;
    }
    // Lists files but no folders, so a subfolder left in the private temporary folder does not
    // count as a leftover.
    QStringList leftovers() const {
        return QDir(plat::privateTempDir()).entryList(QDir::Files | QDir::System);
    }

    tvtest::ScopedTempHome m_home;
    tvtest::MessageBoxRecorder m_boxes;
};

TEST_F(BridgeDwg, CorpusFilesLoadLikeTheirConvertedDxf) {
    if (!tvtest::dwgConverterReady()) GTEST_SKIP() << "no Node.js or no installed DWG converter";
    const QString dir = tvtest::corpusDir() + QStringLiteral("/dwg");
    // The empty check matters by itself: with no corpus folder, dir would be "/dwg" at the root of
    // the file system.
    if (tvtest::corpusDir().isEmpty() || !QDir(dir).exists()) GTEST_SKIP() << "no corpus DWG files";
    // The converter's library stops on this file (a fault of its WebAssembly build).
    const QStringList converterFails = {QStringLiteral("acad2018_r2004_libredwg_example.dwg")};
    const QStringList files = QDir(dir).entryList({QStringLiteral("*.dwg")}, QDir::Files, QDir::Name);
    ASSERT_FALSE(files.isEmpty());
    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        const QString src = dir + QLatin1Char('/') + name;
        if (converterFails.contains(name)) {
            EXPECT_EQ(read(src), 0);
            // The converter's own reason, with its exit code.
            EXPECT_TRUE(brReadFailure().contains(QStringLiteral("table index is out of bounds")))
                << brReadFailure().toStdString();
            EXPECT_TRUE(brReadFailure().contains(QStringLiteral("exit code 4"))) << brReadFailure().toStdString();
            continue;
        }
        ASSERT_EQ(read(src), 1);
        EXPECT_TRUE(brReadFailure().isEmpty());
        // Copied now, because the read of the converted DXF below replaces the engine state.
        const Counts dwg = counts();
        EXPECT_GT(dwg.modelSpace, 0);
        EXPECT_GE(dwg.format, morrit::kFmtAC1014);

        const std::optional<QString> dxf = morrit::convertDwg(src, m_home.path());
        ASSERT_TRUE(dxf.has_value());
        ASSERT_EQ(read(*dxf), 1);
        const Counts plain = counts();
        EXPECT_EQ(dwg.modelSpace, plain.modelSpace);
        EXPECT_EQ(dwg.blocks, plain.blocks);
        QFile::remove(*dxf);
    }
    // Checked after the whole loop, so it also covers the file whose conversion stops half way.
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(m_boxes.requests().empty());
}

TEST_F(BridgeDwg, RefusedDwgFailsThePass) {
    ASSERT_TRUE(QDir(m_home.path()).mkpath(QStringLiteral("in")));
    const QString in = m_home.path() + QStringLiteral("/in/");
    // Only the six version characters are real here; 2000 zero bytes follow them. The other two
    // files hold DXF text under a DWG name, one with the extension in capitals.
    dxftest::writeFile(in + QStringLiteral("r12.dwg"), QByteArray("AC1009") + QByteArray(2000, '\0'));
    dxftest::writeFile(in + QStringLiteral("text.dwg"), "0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n");
    dxftest::writeFile(in + QStringLiteral("dxf-inside.DWG"), dxftest::smallDxf("AC1015"));
    for (const char* name : {"r12.dwg", "text.dwg", "dxf-inside.DWG"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(read(in + QLatin1String(name)), 0);
        EXPECT_FALSE(brReadFailure().isEmpty());
    }
    const QString corpus = tvtest::corpusDir() + QStringLiteral("/dwg/acad2025_r14_assorted.dwg");
    if (!tvtest::corpusDir().isEmpty() && QFileInfo::exists(corpus)) {
        const QByteArray data = qgetenv("TVAN_DATA_DIR");
        // This folder holds just the three files written above, so the converter cannot be found
        // there and the read has to say so.
        qputenv("TVAN_DATA_DIR", QFile::encodeName(in));
        EXPECT_EQ(read(corpus), 0) << "missing converter";
        EXPECT_TRUE(brReadFailure().contains(QStringLiteral("not installed"))) << brReadFailure().toStdString();
        qputenv("TVAN_DATA_DIR", data);
    }
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(m_boxes.requests().empty());
}

} // namespace
