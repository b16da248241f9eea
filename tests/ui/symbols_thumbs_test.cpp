// Tile pictures of the symbol list: renderings cached as JPEG files beside the drawings,
// stored previews on medium tiles, icons, the refresh pass after a drawing changed, passes
// ended by newer ones, no pass while the main window is hidden, and renderings of DXF/DWG and
// SXF files (damaged or huge ones keep their icon).
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/line.h"
#include "db/geom/mvar.h"
#include "tests/db/file_native_support.h"
#include "tests/support/dwgconv.h"
#include "tests/support/test_env.h"
#include "ui/frame/symbol_manager.h"
#include "ui/kit/kit_wnd.h"
#include "ui/settings/profile_customize.h"
#include "ui/settings/profile_work_memo.h"
#include "ui/settings/ui_paths.h"
#include "ui/symbols/symbol_catalog.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdio>
#include <jpeglib.h>

namespace {

// What libjpeg reads of a JPEG file: size, components and whether the luminance table is
// the one of quality 100 (all ones).
struct JpegFacts {
    bool ok = false;
    int width = 0, height = 0, components = 0;
    bool quality100 = false;
};

JpegFacts readJpeg(const QString& path) {
    JpegFacts f;
    FILE* in = std::fopen(QFile::encodeName(path).constData(), "rb");
    if (!in) return f;
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_stdio_src(&cinfo, in);
    if (jpeg_read_header(&cinfo, TRUE) == JPEG_HEADER_OK) {
        f.ok = true;
        f.width = int(cinfo.image_width);
        f.height = int(cinfo.image_height);
        f.components = cinfo.num_components;
        const JQUANT_TBL* q = cinfo.quant_tbl_ptrs[0];
        f.quality100 = q != nullptr;
        for (int i = 0; q && i < DCTSIZE2; ++i)
            if (q->quantval[i] != 1) f.quality100 = false;
    }
    jpeg_destroy_decompress(&cinfo);
    std::fclose(in);
    return f;
}

class SymbolThumbsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ziluiResetForTests();
        ASSERT_TRUE(m_dir.isValid());
        m_folder = m_dir.path() + QStringLiteral("/cat");
        ASSERT_TRUE(QDir().mkpath(m_folder));
        CkProfileCustomize().WriteSymbMasterFN(m_folder, u"master.csv");
        CkProfileWorkMemo().WriteSymbManIconKind(0); // small tiles
        CZlBase db(0);
        _CZlEntAttr a;
        a.m_wLayer = 1;
        db.thisEntGrpRoot()->ckInc(new CZlLine(a, {0, 0}, {100, 80}), 1, 0, nullptr);
        db.thisEntGrpRoot()->ckInc(new CZlLine(a, {0, 80}, {100, 0}), 1, 0, nullptr);
        db.m_ref.m_reg = {{0, 0}, {100, 80}};
        m_drawing = nativetest::save(db);
        write(QStringLiteral("d.tvg"), m_drawing);
        write(QStringLiteral("doc.pdf"), "%PDF-1.4");
        QImage img(40, 20, QImage::Format_RGB32);
        img.fill(Qt::red);
        ASSERT_TRUE(img.save(m_folder + QStringLiteral("/pic.bmp")));

        CkExSymbolCatalog cat;
        cat.m_strMasterDir = m_folder + QLatin1Char('/');
        CkExGroupItem g;
        g.m_strTitle = QStringLiteral("G");
        g.m_strCatalog = QStringLiteral("g.csv");
        cat.m_arrGroups.append(g);
        for (const char* f : {"d.tvg", "doc.pdf", "pic.bmp"}) {
            CkExPartsItem it;
            it.m_strFile = QString::fromLatin1(f);
            ASSERT_GE(cat.AddPart(it), 0) << f;
        }
        ASSERT_TRUE(cat.SaveMaster(m_folder + QStringLiteral("/master.csv")));
        m_frame.resize(800, 600);
        m_frame.show();
        m_oldMain = tvui::setMainWindow(&m_frame);
    }
    void TearDown() override {
        delete pane;
        tvui::setMainWindow(m_oldMain);
        ziluiResetForTests();
    }
    void write(const QString& name, const QByteArray& bytes) {
        QFile f(m_folder + QLatin1Char('/') + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    void createPane() {
        pane = new CkExSymbolManager;
        ASSERT_TRUE(pane->Create(QStringLiteral("シンボル"), &m_frame, CRect(0, 0, 400, 500), 0xE900));
        list = pane->FileList();
        ASSERT_EQ(list->count(), 3);
    }
    // Waits (without a fixed sleep) until the running pass has ended.
    bool passEnded() {
        return QTest::qWaitFor([&] { return !list->ThumbnailsBusy(); }, 20000);
    }
    QString path(const char* name) const { return m_folder + QLatin1Char('/') + QLatin1String(name); }

    tvtest::ScopedTempHome m_home;
    QTemporaryDir m_dir;
    QString m_folder;
    QByteArray m_drawing;
    QMainWindow m_frame;
    QWidget* m_oldMain = nullptr;
    CkExSymbolManager* pane = nullptr;
    CkExFileListCtrl* list = nullptr;
};

TEST_F(SymbolThumbsTest, SmallTilesRenderedAndCachedMediumUsePreviews) {
    createPane();
    ASSERT_TRUE(passEnded());
    for (int r = 0; r < 3; ++r) EXPECT_GT(list->ItemImage(r), 0) << list->item(r)->text().toStdString();
    const JpegFacts small = readJpeg(path("d_tvg_S.jpg"));
    ASSERT_TRUE(small.ok);
    EXPECT_EQ(QSize(small.width, small.height), QSize(64, 50));
    EXPECT_EQ(small.components, 3);
    EXPECT_TRUE(small.quality100);
    EXPECT_FALSE(QFile::exists(path("doc_pdf_S.jpg"))) << "only drawings are cached";
    // The rendering is not blank: the crossing lines leave dark pixels on the white paper.
    const QImage tile = list->m_imageList.at(list->ItemImage(0)).toImage();
    int ink = 0;
    for (int y = 0; y < tile.height(); ++y)
        for (int x = 0; x < tile.width(); ++x) ink += qGray(tile.pixel(x, y)) < 128 ? 1 : 0;
    EXPECT_GT(ink, 20);
    EXPECT_EQ(pane->TimerInterval(CkExSymbolManager::TimerRefresh), 10000u) << "a refresh follows every pass";
    EXPECT_TRUE(m_frame.grab().save(tvtest::artifactPath(QStringLiteral("symbols_thumbs_small.png"))));

    // A later pass reuses the cache while the drawing is not newer.
    const QDateTime cached = QFileInfo(path("d_tvg_S.jpg")).lastModified();
    list->SetIconKind(2);
    ASSERT_TRUE(passEnded());
    list->SetIconKind(0);
    ASSERT_TRUE(passEnded());
    EXPECT_EQ(QFileInfo(path("d_tvg_S.jpg")).lastModified(), cached);
    EXPECT_TRUE(QFile::exists(path("d_tvg_L.jpg")));

    // Medium tiles show the stored preview at once and write no cache file.
    list->SetIconKind(1);
    EXPECT_GT(list->ItemImage(0), 0);
    ASSERT_TRUE(passEnded());
    EXPECT_FALSE(QFile::exists(path("d_tvg_M.jpg")));
}

TEST_F(SymbolThumbsTest, TouchedDrawingRenewedByTheRefreshPass) {
    createPane();
    ASSERT_TRUE(passEnded());
    const int image = list->ItemImage(0);
    ASSERT_GT(image, 0);
    write(QStringLiteral("d_tvg_M.jpg"), "old");
    write(QStringLiteral("d_tvg_L.jpg"), "old");
    // An unchanged drawing: the refresh pass leaves everything alone.
    ASSERT_TRUE(pane->FireTimer(CkExSymbolManager::TimerRefresh));
    ASSERT_TRUE(passEnded());
    EXPECT_TRUE(QFile::exists(path("d_tvg_M.jpg")));

    // The drawing changes (a clock an hour on): its three cache files go, the current one is
    // written again, the picture is replaced in place and the new time is kept.
    write(QStringLiteral("d.tvg"), m_drawing);
    QFile f(path("d.tvg"));
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    const QDateTime later = QDateTime::currentDateTime().addSecs(3600);
    ASSERT_TRUE(f.setFileTime(later, QFileDevice::FileModificationTime));
    f.close();
    ASSERT_TRUE(pane->FireTimer(CkExSymbolManager::TimerRefresh));
    ASSERT_TRUE(passEnded());
    EXPECT_FALSE(QFile::exists(path("d_tvg_M.jpg")));
    EXPECT_FALSE(QFile::exists(path("d_tvg_L.jpg")));
    ASSERT_TRUE(QFile::exists(path("d_tvg_S.jpg")));
    EXPECT_GE(QFileInfo(path("d_tvg_S.jpg")).lastModified(), QDateTime::currentDateTime().addSecs(-60));
    EXPECT_EQ(list->ItemImage(0), image);
    const CkExPartsItem& it = pane->GetCatalog()->m_arrParts.at(list->ItemIndex(0));
    EXPECT_EQ((uint64_t(it.m_dwTimeHigh) << 32) | it.m_dwTimeLow, uint64_t(later.toMSecsSinceEpoch()));
    EXPECT_EQ(pane->TimerInterval(CkExSymbolManager::TimerRefresh), 10000u);
}

TEST_F(SymbolThumbsTest, NewPassEndsTheOldAndHiddenWindowWaits) {
    createPane();
    // Passes started one after another: only the last one delivers, and ends.
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(list->StartThumbnails(false));
    ASSERT_TRUE(passEnded());
    for (int r = 0; r < 3; ++r) EXPECT_GT(list->ItemImage(r), 0);
    EXPECT_EQ(list->m_imageList.size(), 4) << "one picture per tile, none from the ended passes";

    // Hidden main window: no pass, the pane retries every 200 ms.
    m_frame.hide();
    QFile::remove(path("d_tvg_S.jpg"));
    list->FillList(pane->GetCatalog(), 0);
    EXPECT_FALSE(list->ThumbnailsBusy());
    EXPECT_EQ(pane->TimerInterval(CkExSymbolManager::TimerThumbStart), 200u);
    ASSERT_TRUE(pane->FireTimer(CkExSymbolManager::TimerThumbStart));
    EXPECT_FALSE(list->ThumbnailsBusy());
    QApplication::processEvents();
    EXPECT_FALSE(QFile::exists(path("d_tvg_S.jpg")));
    m_frame.show();
    ASSERT_TRUE(pane->FireTimer(CkExSymbolManager::TimerThumbStart));
    EXPECT_EQ(pane->TimerInterval(CkExSymbolManager::TimerThumbStart), 0u);
    ASSERT_TRUE(passEnded());
    EXPECT_TRUE(QFile::exists(path("d_tvg_S.jpg")));
}

// Counts the dark pixels of a tile: a rendering of lines leaves some on the white paper.
int inkOf(const QImage& tile) {
    int ink = 0;
    for (int y = 0; y < tile.height(); ++y)
        for (int x = 0; x < tile.width(); ++x) ink += qGray(tile.pixel(x, y)) < 128 ? 1 : 0;
    return ink;
}

QByteArray dxfOf(std::initializer_list<const char*> lines) {
    QByteArray out;
    for (const char* l : lines) out += QByteArray(l) + "\r\n";
    return out;
}

TEST_F(SymbolThumbsTest, ForeignDrawingsRenderedAndCachedDamagedOnesKeepTheirIcon) {
    tvtest::MessageBoxRecorder boxes;
    write(QStringLiteral("plan.dxf"),
          dxfOf({"0", "SECTION", "2", "HEADER", "9", "$ACADVER", "1", "AC1015", "0", "ENDSEC", "0", "SECTION", "2",
                 "ENTITIES", "0", "LINE", "8", "0", "10", "0", "20", "0", "11", "100", "21", "80", "0", "LINE", "8",
                 "0", "10", "0", "20", "80", "11", "100", "21", "0", "0", "ENDSEC", "0", "EOF"}));
    write(QStringLiteral("cut.dxf"), dxfOf({"0", "SECTION", "2", "ENTITIES", "0", "LINE", "10", "1e999x", "20"}));
    write(QStringLiteral("noise.sfc"), QByteArray(3000, '\x9c'));
    write(QStringLiteral("noise.dwg"), QByteArray("AC1018") + QByteArray(2000, '\x01'));
    {
        QFile huge(path("huge.dxf"));
        ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
        ASSERT_TRUE(huge.resize(qint64(17) << 20)); // past the tile reading's size cap
    }
    {
        // An SXF sheet of the same two lines, through the database's SXF writer.
        CZlBase db(0);
        _CZlEntAttr a;
        a.m_wLayer = 1;
        db.thisEntGrpRoot()->ckInc(new CZlLine(a, {0, 0}, {100, 80}), 1, 0, nullptr);
        db.thisEntGrpRoot()->ckInc(new CZlLine(a, {0, 80}, {100, 0}), 1, 0, nullptr);
        const int apiMode = CZlBase::sm_bSXF_APIMode;
        CZlBase::sm_bSXF_APIMode = 1;
        ASSERT_EQ(db.thisEntGrpRoot()->ckWriteSXF(path("plan.sfc")), 1);
        CZlBase::sm_bSXF_APIMode = apiMode;
    }
    struct Case {
        const char* file;
        bool rendered;
    };
    std::vector<Case> cases{{"plan.dxf", true}, {"plan.sfc", true}, {"cut.dxf", false},
                            {"noise.sfc", false}, {"noise.dwg", false}, {"huge.dxf", false}};
    // A sample SXF sheet with composite figures (and a hatch the reader refuses): the figure
    // folder the reading made goes; a copy beside a figure folder of the user's own is not
    // read and the folder stays.
    const QString sample = tvtest::corpusDir() + QStringLiteral("/sxf/D0LS004Z_sxf30_feature.sfc");
    const bool haveSample = QFileInfo(sample).isFile();
    if (haveSample) {
        ASSERT_TRUE(QFile::copy(sample, path("sheet.sfc")));
        ASSERT_TRUE(QFile::copy(sample, path("kept.sfc")));
        ASSERT_TRUE(QDir().mkpath(path("kept.sfc.Files")));
        write(QStringLiteral("kept.sfc.Files/mine.txt"), "mine");
        cases.push_back({"sheet.sfc", false});
        cases.push_back({"kept.sfc", false});
    }
    // Sample DWG files, converted on the pass's worker thread: one the converter reads, one it
    // refuses.
    const QString dwgs = tvtest::corpusDir() + QStringLiteral("/dwg/");
    if (QFileInfo(dwgs + QStringLiteral("acad2025_r2018_assorted.dwg")).isFile() && tvtest::dwgConverterReady()) {
        ASSERT_TRUE(QFile::copy(dwgs + QStringLiteral("acad2025_r2018_assorted.dwg"), path("sample.dwg")));
        ASSERT_TRUE(QFile::copy(dwgs + QStringLiteral("acad2018_r2004_libredwg_example.dwg"), path("refused.dwg")));
        cases.push_back({"sample.dwg", true});
        cases.push_back({"refused.dwg", false});
    }
    const QString sxfPath = CZlBase::sm_csSXF_Path;
    const int convertMode = CZlBase::sm_bConvertMode;

    createPane();
    ASSERT_TRUE(passEnded());
    CkExSymbolCatalog* cat = pane->GetCatalog();
    for (const Case& c : cases) {
        CkExPartsItem it;
        it.m_strFile = QString::fromLatin1(c.file);
        ASSERT_GE(cat->AddPart(it), 0) << c.file;
    }
    list->FillList(cat, 0);
    ASSERT_TRUE(passEnded());
    ASSERT_EQ(list->count(), int(3 + cases.size()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        int row = -1;
        for (int r = 0; r < list->count(); ++r)
            if (list->item(r)->text() == QFileInfo(QString::fromLatin1(c.file)).completeBaseName()
                || list->item(r)->text() == QString::fromLatin1(c.file))
                row = r;
        ASSERT_GE(row, 0);
        // Every tile has a picture: a rendering, or the file type's icon.
        ASSERT_GT(list->ItemImage(row), 0);
        QString cache = path(c.file);
        cache.replace(cache.lastIndexOf(QLatin1Char('.')), 1, QLatin1Char('_'));
        cache += QStringLiteral("_S.jpg");
        EXPECT_EQ(QFile::exists(cache), c.rendered);
        if (c.rendered) {
            const JpegFacts jpg = readJpeg(cache);
            EXPECT_EQ(QSize(jpg.width, jpg.height), QSize(64, 50));
            EXPECT_EQ(jpg.components, 3);
            EXPECT_TRUE(jpg.quality100);
            EXPECT_GT(inkOf(list->m_imageList.at(list->ItemImage(row)).toImage()), 10);
        }
    }
    EXPECT_TRUE(boxes.requests().empty()) << boxes.requests().front().text.toStdString();
    EXPECT_EQ(CZlBase::sm_csSXF_Path, sxfPath);
    EXPECT_EQ(CZlBase::sm_bConvertMode, convertMode);
    if (haveSample) {
        EXPECT_FALSE(QFileInfo::exists(path("sheet.sfc.Files"))) << "the reading's figure folder is cleaned up";
        EXPECT_TRUE(QFile::exists(path("kept.sfc.Files/mine.txt")));
    }
    EXPECT_TRUE(m_frame.grab().save(tvtest::artifactPath(QStringLiteral("symbols_thumbs_foreign.png"))));

    // The next pass takes the cached rendering instead of reading the file again.
    const QDateTime cached = QFileInfo(path("plan_dxf_S.jpg")).lastModified();
    ASSERT_TRUE(list->StartThumbnails(false));
    ASSERT_TRUE(passEnded());
    list->FillList(cat, 0);
    ASSERT_TRUE(passEnded());
    EXPECT_EQ(QFileInfo(path("plan_dxf_S.jpg")).lastModified(), cached);
}

} // namespace
