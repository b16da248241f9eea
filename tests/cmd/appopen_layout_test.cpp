// DXF and DWG files opened one drawing per paper-space layout.

#include "cmd/pages/open_doc_dialog.h"
#include "db/dxf/params/conv_prms.h"
#include "tests/cmd/appopen_support.h"
#include "ui/files/dxf_sel_layout.h"
#include "ui/settings/conv_settings.h"

#include <random>

namespace {

using appopen::AppOpenTest;
using appopen::ModalAnswer;
using appopen::OpenApp;

// The drawing name of a layout stays in the file's folder whatever the layout is called.
TEST(AppOpenLayoutName, StaysInTheFilesFolder) {
    const QString folder = QStringLiteral("/data/drawings");
    const QString path = folder + QStringLiteral("/x.dxf");
    EXPECT_EQ(CZilApp::ckGetLayoutDocPath(path, QStringLiteral("L1")), folder + QStringLiteral("/x_L1.dxf"));
    EXPECT_EQ(CZilApp::ckGetLayoutDocPath(folder + QStringLiteral("/a.b.DWG"), QStringLiteral("P")),
              folder + QStringLiteral("/a.b_P.DWG"));
    const QString hostile[] = {QStringLiteral("../a/b"), QStringLiteral(".."), QStringLiteral("/etc/passwd"),
                               QStringLiteral("a\\..\\b"), QStringLiteral("C:x"), QStringLiteral("../../../../tmp/x"),
                               QStringLiteral("a/../../b"), QString(), QStringLiteral("*?<>|\"")};
    for (const QString& name : hostile) {
        const QString out = CZilApp::ckGetLayoutDocPath(path, name);
        const QFileInfo fi(out);
        EXPECT_EQ(QDir::cleanPath(fi.absolutePath()), folder) << name.toStdString();
        EXPECT_TRUE(fi.fileName().startsWith(QStringLiteral("x_"))) << name.toStdString();
        EXPECT_TRUE(fi.fileName().endsWith(QStringLiteral(".dxf"))) << name.toStdString();
        EXPECT_FALSE(fi.fileName().contains(QLatin1Char('/'))) << name.toStdString();
    }
    // Random names built from separators and dots, short and long.
    std::mt19937 rng(7);
    const QString alphabet = QStringLiteral("./\\:.aZ_ ");
    for (int len : {1, 2, 3, 8, 64, 255}) {
        for (int round = 0; round < 50; ++round) {
            QString name;
            for (int i = 0; i < len; ++i) name += alphabet[int(rng() % alphabet.size())];
            const QFileInfo fi(CZilApp::ckGetLayoutDocPath(path, name));
            EXPECT_EQ(QDir::cleanPath(fi.absolutePath()), folder) << name.toStdString();
        }
    }
    EXPECT_EQ(CZilApp::ckGetLayoutPrmPath(QStringLiteral("/s/style/d.pry")),
              QStringLiteral("/s/style/__ZilTmp_PaperNamePrm__.pry"));
}

// Writes a DXF with the layouts through the outside Python package; false when it is not
// there.
bool writeLayoutsDxf(const QString& path, const QStringList& layouts) {
    const QString script = QStringLiteral(
        "import sys, ezdxf\n"
        "doc = ezdxf.new('R2010')\n"
        "doc.modelspace().add_line((0, 0), (100, 0))\n"
        "names = sys.argv[2:]\n"
        "for i, n in enumerate(names):\n"
        "    doc.layouts.new('LAYOUTPH%dZ' % i).add_line((0, 0), (10 * (i + 1), 5))\n"
        "if names:\n"
        "    doc.layouts.delete('Layout1')\n"
        "doc.saveas(sys.argv[1])\n"
        "# The package refuses some names a file may hold: they are put in afterwards.\n"
        "text = open(sys.argv[1], encoding='utf-8').read()\n"
        "for i, n in enumerate(names):\n"
        "    text = text.replace('LAYOUTPH%dZ' % i, n)\n"
        "open(sys.argv[1], 'w', encoding='utf-8').write(text)\n");
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), script, path} + layouts);
    if (!p.waitForFinished(30000)) return false;
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0 && QFileInfo::exists(path);
}

bool haveEzdxf() {
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral("import ezdxf")});
    return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// What a stand-in document saw when it was read: the paper-space name of the parameter file
// in force, and the name of the document open on the same path, if any.
struct ReadRecord {
    QString path;
    QString paperName;
    QString sameDocName;
    QStringList openNames;
};

std::vector<ReadRecord>& reads() {
    static std::vector<ReadRecord> r;
    return r;
}

class StandInDoc : public CZilDoc {
public:
    BOOL OnOpenDocument(const QString& path) override {
        CZlDxfConvPrms prms;
        prms.ckLoadParamFile(Zilui_GetDxfParamPath());
        CZilDoc* same = ckGetZilApp()->ckGetSamePathDoc(path);
        QStringList names;
        for (int i = 0; i < ckGetZilApp()->ckGetDocCn(); ++i)
            names << QFileInfo(ckGetZilApp()->ckGetDocument(i)->GetPathName()).fileName();
        reads().push_back({path, prms.m_in.m_strInPaperSpaceName, same ? same->GetPathName() : QString(), names});
        return prms.m_in.m_strInPaperSpaceName == u"BAD" ? FALSE : TRUE;
    }
};

class LayoutTest : public AppOpenTest {
protected:
    void SetUp() override {
        reads().clear();
        if (standIn) OpenApp::docFactory() = [] { return new StandInDoc; };
        AppOpenTest::SetUp();
        m_paper = file(QStringLiteral("paper.pry"));
        m_model = file(QStringLiteral("model.pry"));
        CZlDxfConvPrms prms;
        prms.m_in.m_nInAnotPropSw = 2;
        ASSERT_EQ(prms.ckSaveParamFile(m_model), 1);
        prms.m_in.m_nInDataSpace = 1;
        ASSERT_EQ(prms.ckSaveParamFile(m_paper), 1);
    }
    void TearDown() override {
        CDlgDxfSelLayout::ckSetTestAnswer({});
        Zilui_SetConvTempFile(QString());
        AppOpenTest::TearDown();
        OpenApp::docFactory() = {};
    }
    // Opens with the parameter file in force (the open clears it afterwards).
    CZilDoc* openWith(const QString& prm, const QString& path) {
        Zilui_SetConvTempFile(prm);
        return m_app->OpenDocumentFile(path);
    }
    QStringList docNames() const {
        QStringList out;
        for (int i = 0; i < m_app->ckGetDocCn(); ++i) out << QFileInfo(m_app->ckGetDocument(i)->GetPathName()).fileName();
        return out;
    }

    bool standIn = true;
    QString m_paper, m_model;
};

// Parameters other than PAPER with ACAD, and files other than DXF and DWG, take no part.
TEST_F(LayoutTest, OnlyPaperWithAcadTakesPart) {
    const QString dxf = file(QStringLiteral("n.dxf"));
    QFile(dxf).open(QIODevice::WriteOnly);
    for (const QString& prm : {m_model, m_paper}) {
        for (const QString& path : {dxf, file(QStringLiteral("n.tvg"))}) {
            Zilui_SetConvTempFile(prm);
            CZilDoc* result = reinterpret_cast<CZilDoc*>(&result);
            EXPECT_EQ(m_app->DoDxfOpenSelPaperSpaceLayout(path, result), 1);
            EXPECT_EQ(result, nullptr);
        }
    }
    EXPECT_EQ(docCount(), 0);
}

class EzdxfLayoutTest : public LayoutTest {
protected:
    void SetUp() override {
        if (!haveEzdxf()) GTEST_SKIP() << "python3 ezdxf not available";
        LayoutTest::SetUp();
    }
};

// Layouts L1 and L2 become x_L1.dxf and x_L2.dxf, each read with its own paper-space name;
// opened again both are skipped; one layout keeps the file's name; a cancelled choice opens
// the file once as the parameters say.
TEST_F(EzdxfLayoutTest, OneDrawingPerLayout) {
    const QString x = file(QStringLiteral("x.dxf")), y = file(QStringLiteral("y.dxf")), z = file(QStringLiteral("z.dxf"));
    ASSERT_TRUE(writeLayoutsDxf(x, {QStringLiteral("L1"), QStringLiteral("L2")}));
    ASSERT_TRUE(writeLayoutsDxf(y, {QStringLiteral("L1")}));
    ASSERT_TRUE(writeLayoutsDxf(z, {QStringLiteral("../up"), QStringLiteral("a/b")}));
    QStringList offered;
    CDlgDxfSelLayout::ckSetTestAnswer([&](CDlgDxfSelLayout& d) {
        offered = d.m_aLayoutNames;
        return int(IDOK);
    });
    CZilDoc* last = openWith(m_paper, x);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(offered, (QStringList{QStringLiteral("L1"), QStringLiteral("L2")}));
    EXPECT_EQ(docNames(), (QStringList{QStringLiteral("x_L1.dxf"), QStringLiteral("x_L2.dxf")}));
    EXPECT_EQ(last, m_app->ckGetDocument(1));
    ASSERT_EQ(reads().size(), 2u);
    EXPECT_EQ(reads()[0].paperName, QStringLiteral("L1"));
    EXPECT_EQ(reads()[1].paperName, QStringLiteral("L2"));
    EXPECT_EQ(Zilui_GetConvTempFile(), QString());
    // The working parameter file sits beside the parameter file.
    EXPECT_TRUE(QFileInfo::exists(file(QStringLiteral("__ZilTmp_PaperNamePrm__.pry"))));

    // Again: both skipped; the file is not opened once more under its own name.
    EXPECT_EQ(openWith(m_paper, x), m_app->ckGetDocument(1));
    EXPECT_EQ(Zilui_GetConvTempFile(), QString());
    EXPECT_EQ(docCount(), 2);
    EXPECT_EQ(reads().size(), 2u);

    // One layout: no question, the file's own name.
    offered.clear();
    ASSERT_NE(openWith(m_paper, y), nullptr);
    EXPECT_TRUE(offered.isEmpty());
    EXPECT_EQ(docNames().last(), QStringLiteral("y.dxf"));
    EXPECT_EQ(reads().back().paperName, QStringLiteral("L1"));

    // Layout names that hold separators stay in the folder.
    ASSERT_NE(openWith(m_paper, z), nullptr);
    for (int i = docCount() - 2; i < docCount(); ++i) {
        const QFileInfo fi(m_app->ckGetDocument(i)->GetPathName());
        EXPECT_EQ(fi.absolutePath(), QFileInfo(z).absolutePath());
        EXPECT_TRUE(fi.fileName().startsWith(QStringLiteral("z_")));
    }

    // Cancelled: the file once, named as the file, read as the parameters say.
    CDlgDxfSelLayout::ckSetTestAnswer([](CDlgDxfSelLayout&) { return int(IDCANCEL); });
    const size_t before = reads().size();
    CZilDoc* once = openWith(m_paper, x);
    ASSERT_NE(once, nullptr);
    EXPECT_EQ(once->GetPathName(), x);
    EXPECT_EQ(reads().size(), before + 1);
    EXPECT_EQ(reads().back().paperName, QString());
}

// A drawing already open on the file's path is renamed "_Model.dxf" while each layout is
// read, and gets its name back afterwards; cancelled, the choice answers that drawing.
TEST_F(EzdxfLayoutTest, EarlierModelDrawingKeepsItsName) {
    const QString x = file(QStringLiteral("m.dxf"));
    ASSERT_TRUE(writeLayoutsDxf(x, {QStringLiteral("A"), QStringLiteral("B")}));
    CZilDoc* model = openWith(m_model, x);
    ASSERT_NE(model, nullptr);
    CDlgDxfSelLayout::ckSetTestAnswer([](CDlgDxfSelLayout& d) {
        d.m_aLayoutNames.removeFirst();
        return int(IDOK);
    });
    ASSERT_NE(openWith(m_paper, x), nullptr);
    ASSERT_EQ(reads().size(), 2u);
    EXPECT_TRUE(reads()[1].sameDocName.isEmpty());
    EXPECT_TRUE(reads()[1].openNames.contains(QStringLiteral("m_Model.dxf")));
    EXPECT_EQ(reads()[1].paperName, QStringLiteral("B"));
    EXPECT_EQ(model->GetPathName(), x);
    EXPECT_EQ(docNames(), (QStringList{QStringLiteral("m.dxf"), QStringLiteral("m_B.dxf")}));
    CDlgDxfSelLayout::ckSetTestAnswer([](CDlgDxfSelLayout&) { return int(IDCANCEL); });
    CZilDoc* result = nullptr;
    Zilui_SetConvTempFile(m_paper);
    EXPECT_EQ(m_app->DoDxfOpenSelPaperSpaceLayout(x, result), 1);
    EXPECT_EQ(result, model);
    EXPECT_EQ(docCount(), 2);
}

// A layout that cannot be read fails the open; the drawing open before keeps its name.
TEST_F(EzdxfLayoutTest, FailedLayoutGivesTheNameBack) {
    const QString x = file(QStringLiteral("f.dxf"));
    ASSERT_TRUE(writeLayoutsDxf(x, {QStringLiteral("A"), QStringLiteral("BAD"), QStringLiteral("C")}));
    CZilDoc* model = openWith(m_model, x);
    ASSERT_NE(model, nullptr);
    CDlgDxfSelLayout::ckSetTestAnswer([](CDlgDxfSelLayout&) { return int(IDOK); });
    EXPECT_EQ(openWith(m_paper, x), nullptr);
    EXPECT_EQ(model->GetPathName(), x);
    EXPECT_TRUE(model->ckIsShareLocked());
    EXPECT_EQ(docNames(), (QStringList{QStringLiteral("f.dxf"), QStringLiteral("f_A.dxf")}));
    EXPECT_EQ(reads().back().paperName, QStringLiteral("BAD"));
    EXPECT_EQ(Zilui_GetConvTempFile(), QString());
}

// The whole road with the program's own document and DXF reader.
class EzdxfLayoutReadTest : public EzdxfLayoutTest {
protected:
    void SetUp() override {
        standIn = false;
        EzdxfLayoutTest::SetUp();
    }
};

TEST_F(EzdxfLayoutReadTest, LayoutsReadByTheDocument) {
    const QString x = file(QStringLiteral("r.dxf"));
    ASSERT_TRUE(writeLayoutsDxf(x, {QStringLiteral("L1"), QStringLiteral("L2")}));
    CDlgDxfSelLayout::ckSetTestAnswer([](CDlgDxfSelLayout&) { return int(IDOK); });
    ModalAnswer answer([](const plat::ModalDialogRequest& r) { return dynamic_cast<CDlgOpenDoc*>(r.dialog) ? IDOK : IDCANCEL; });
    ASSERT_NE(openWith(m_paper, x), nullptr);
    EXPECT_EQ(docNames(), (QStringList{QStringLiteral("r_L1.dxf"), QStringLiteral("r_L2.dxf")}));
    openWith(m_paper, x);
    EXPECT_EQ(docCount(), 2);
}

} // namespace
