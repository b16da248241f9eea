// The DWG converter: the engine's convertDwg over the Node.js program, and the program's own
// refusals. Skipped where Node.js, the installed npm package or the corpus is missing.
#include "outside/morrit/dwg_convert.h"

#include "tests/support/dwgconv.h"
#include "tests/support/test_env.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <map>

namespace {

QString corpusDwg(const char* name) {
    const QString dir = tvtest::corpusDir();
    return dir.isEmpty() ? QString() : dir + QStringLiteral("/dwg/") + QLatin1String(name);
}

void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

class DwgConvert : public ::testing::Test {
protected:
    void SetUp() override {
        if (!tvtest::dwgConverterReady()) GTEST_SKIP() << "no Node.js or no installed DWG converter";
    }
    QStringList outputs() const { return QDir(m_temp.path()).entryList(QDir::Files | QDir::System); }

    QTemporaryDir m_temp;
    QTemporaryDir m_in;
};

TEST_F(DwgConvert, CorpusFileBecomesADxfInTheFolder) {
    const QString src = corpusDwg("acad2025_r2000_assorted.dwg");
    if (src.isEmpty() || !QFileInfo::exists(src)) GTEST_SKIP() << "no corpus DWG";
    const std::optional<QString> dxf = morrit::convertDwg(src, m_temp.path());
    ASSERT_TRUE(dxf.has_value());
    const QFileInfo fi(*dxf);
    EXPECT_EQ(fi.absolutePath(), QFileInfo(m_temp.path()).absoluteFilePath());
    EXPECT_TRUE(fi.isFile());
    EXPECT_FALSE(fi.isSymLink());
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(*dxf).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 077, 0u) << "the DXF is private";
    QFile f(*dxf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray all = f.readAll();
    EXPECT_TRUE(all.contains("\r\nSECTION\r\n  2\r\nHEADER\r\n"));
    EXPECT_TRUE(all.contains("$ACADVER\r\n  1\r\nAC1015\r\n"));
    EXPECT_TRUE(all.trimmed().endsWith("EOF"));
    // Each call makes a file of its own.
    const std::optional<QString> again = morrit::convertDwg(src, m_temp.path());
    ASSERT_TRUE(again.has_value());
    EXPECT_NE(*again, *dxf);
    EXPECT_EQ(outputs().size(), 2);
}

TEST_F(DwgConvert, RefusalsLeaveNothingBehind) {
    const QString old = m_in.path() + QStringLiteral("/r11.dwg");
    writeBytes(old, QByteArray("AC1009") + QByteArray(4000, '\0'));
    const QString r12 = m_in.path() + QStringLiteral("/r12.dwg");
    writeBytes(r12, QByteArray("AC1009") + QByteArray(4000, '\x55'));
    const QString text = m_in.path() + QStringLiteral("/text.dwg");
    writeBytes(text, "just some text that is named like a drawing\n");
    const QString tiny = m_in.path() + QStringLiteral("/tiny.dwg");
    writeBytes(tiny, "AC10");
    const QString bad = m_in.path() + QStringLiteral("/garbage.dwg");
    writeBytes(bad, QByteArray("AC1015") + QByteArray(20000, '\x7F'));
    const QString folder = m_in.path() + QStringLiteral("/folder.dwg");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString fifo = m_in.path() + QStringLiteral("/pipe.dwg");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

    for (const QString& src : {old, r12, text, tiny, bad, folder, fifo,
                               m_in.path() + QStringLiteral("/missing.dwg"), QString()}) {
        SCOPED_TRACE(src.toStdString());
        QString why;
        EXPECT_FALSE(morrit::convertDwg(src, m_temp.path(), &why).has_value());
        EXPECT_FALSE(why.isEmpty()) << "a refusal says why";
    }
    EXPECT_FALSE(morrit::convertDwg(corpusDwg("acad2025_r14_assorted.dwg"), QString()).has_value());
    EXPECT_TRUE(outputs().isEmpty()) << outputs().join(QLatin1Char(' ')).toStdString();
}

TEST_F(DwgConvert, MissingConverterOrNodeFails) {
    const QString src = corpusDwg("acad2025_r14_assorted.dwg");
    if (src.isEmpty() || !QFileInfo::exists(src)) GTEST_SKIP() << "no corpus DWG";
    const QByteArray data = qgetenv("TVAN_DATA_DIR");
    const QByteArray path = qgetenv("PATH");
    qputenv("TVAN_DATA_DIR", QFile::encodeName(m_in.path()));
    EXPECT_FALSE(morrit::convertDwg(src, m_temp.path()).has_value()) << "no converter";
    qputenv("TVAN_DATA_DIR", data);
    qputenv("PATH", QFile::encodeName(m_in.path()));
    EXPECT_FALSE(morrit::convertDwg(src, m_temp.path()).has_value()) << "no Node.js";
    qputenv("PATH", path);
    EXPECT_TRUE(outputs().isEmpty());
}

// The program itself: exit codes, and it never writes over an existing file.
TEST_F(DwgConvert, ProgramExitCodes) {
    const QString src = corpusDwg("acad2025_r14_assorted.dwg");
    if (src.isEmpty() || !QFileInfo::exists(src)) GTEST_SKIP() << "no corpus DWG";
    const QString existing = m_temp.path() + QStringLiteral("/taken.dxf");
    writeBytes(existing, "mine");
    const QString old = m_in.path() + QStringLiteral("/old.dwg");
    writeBytes(old, QByteArray("AC1009") + QByteArray(100, '\0'));
    struct Case {
        const char* what;
        QStringList args;
        int code;
    } cases[] = {
        {"usage", {src}, 1},
        {"folder source", {m_in.path(), m_temp.path() + QStringLiteral("/a.dxf")}, 2},
        {"missing source", {m_in.path() + QStringLiteral("/none.dwg"), m_temp.path() + QStringLiteral("/b.dxf")}, 2},
        {"before R13", {old, m_temp.path() + QStringLiteral("/c.dxf")}, 3},
        {"existing target", {src, existing}, 5},
        {"target folder missing", {src, m_temp.path() + QStringLiteral("/no/d.dxf")}, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStandardPaths::findExecutable(QStringLiteral("node")), QStringList{tvtest::dwgConverterScript()} + c.args);
        ASSERT_TRUE(p.waitForFinished(120000));
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), c.code) << p.readAll().toStdString();
    }
    QFile f(existing);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("mine"));
    EXPECT_EQ(outputs(), QStringList{QStringLiteral("taken.dxf")});
}

} // namespace

// The library's DXF writer marks every layer off, drops line weights and writes a true
// colour's low byte as the colour number: the converted DXF has each layer as the drawing has it.
TEST_F(DwgConvert, LayersKeepTheirStateColourAndWeight) {
    const QString src = corpusDwg("acad2025_r2018_assorted.dwg");
    if (src.isEmpty() || !QFileInfo::exists(src)) GTEST_SKIP() << "no corpus DWG";
    const std::optional<QString> dxf = morrit::convertDwg(src, m_temp.path());
    ASSERT_TRUE(dxf.has_value());
    QFile f(*dxf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = f.readAll().split('\n');
    // Each LAYER record's name, colour (62), true colour (420) and line weight (370).
    struct Layer {
        int color = 0, weight = 0;
        long long rgb = -1;
    };
    std::map<QByteArray, Layer> layers;
    QByteArray name;
    bool inLayer = false;
    for (qsizetype i = 0; i + 1 < lines.size(); i += 2) {
        const int code = lines[i].trimmed().toInt();
        const QByteArray value = lines[i + 1].trimmed();
        if (code == 0) {
            if (inLayer && !name.isEmpty()) name.clear();
            inLayer = value == "LAYER";
            if (value == "ENDTAB" && !layers.empty()) break;
            continue;
        }
        if (!inLayer) continue;
        if (code == 2) name = value;
        else if (code == 62 && !name.isEmpty()) layers[name].color = value.toInt();
        else if (code == 420 && !name.isEmpty()) layers[name].rgb = value.toLongLong();
        else if (code == 370 && !name.isEmpty()) layers[name].weight = value.toInt();
    }
    ASSERT_EQ(layers.size(), 19u);
    EXPECT_EQ(layers["0"].color, 7);
    EXPECT_EQ(layers["Layer_Off"].color, -7);
    EXPECT_EQ(layers["Layer_color_80"].color, 80);
    EXPECT_EQ(layers["Layer_lw_035"].weight, 35);
    EXPECT_EQ(layers["Layer_lw_050"].weight, 50);
    EXPECT_EQ(layers["Layer_true_color"].color, 150);
    EXPECT_EQ(layers["Layer_true_color"].rgb, 0x1192EE);
    EXPECT_EQ(layers["color_125_33_79"].color, 247);
    EXPECT_EQ(layers["color_125_33_79"].rgb, (125 << 16) | (33 << 8) | 79);
    int off = 0;
    for (const auto& [n, l] : layers) off += l.color < 0;
    EXPECT_EQ(off, 1);
}
