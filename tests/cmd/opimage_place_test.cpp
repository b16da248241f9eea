// The image placement (1163): the file dialog answered by the platform hook, TIFF files through
// the converter program (the real one, and a stand-in that copies, fails or hangs), clicks on
// the drawing window, checked in the database.

#include "opcurve_support.h"

#include "cmd/app/menu_keys_res.h"
#include "cmd/ops/core/op_select.h"
#include "cmd/ops/draw/op_in_image.h"
#include "db/core/ent_attr_map.h"
#include "db/core/ent_grp.h"
#include "db/core/prop.h"
#include "db/core/temp_folder.h"
#include "db/special/img_ent.h"
#include "image/qn_image.h"
#include "platform/run_program.h"
#include "tests/support/test_env.h"
#include "ui/kit/ctrl_id.h"
#include "ui/frame/cmd_pack.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <tiffio.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <deque>
#include <functional>
#include <memory>
#include <sys/stat.h>

namespace {

using curvetest::CurveTest;

const QString kImgConvertText =
    QStringLiteral("Tiffファイルの変換に失敗しました。\n指定のファイルが正しく読み込めない場合があります。");
const QString kImgReadOnlyText =
    QStringLiteral("指定されたファイルは開けません。\n別フォルダにコピーするか、別のファイルを指定してください。");

// An RGB TIFF of w x h pixels with a gradient.
bool writeRgbTiff(const QString& path, int w, int h) {
    TIFF* tif = TIFFOpen(QFile::encodeName(path).constData(), "w");
    if (!tif) return false;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(w));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(h));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(3));
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(h));
    std::vector<uint8_t> line(size_t(3 * w));
    bool ok = true;
    for (int y = 0; y < h && ok; ++y) {
        for (int x = 0; x < w; ++x) {
            line[size_t(3 * x)] = uint8_t(x * 255 / w), line[size_t(3 * x + 1)] = uint8_t(y * 255 / h);
            line[size_t(3 * x + 2)] = uint8_t(((x / 4 + y / 4) & 1) * 200);
        }
        ok = TIFFWriteScanline(tif, line.data(), uint32_t(y), 0) >= 0;
    }
    TIFFClose(tif);
    return ok;
}

bool writeQtImage(const QString& path, int w, int h, const char* format) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.fillRect(0, 0, w / 2, h / 2, Qt::darkBlue);
    p.end();
    return img.save(path, format);
}

// The converter's temporary bitmaps left in the private temporary folder.
QStringList leftBitmaps() {
    const QString dir = QFileInfo(_oMakeFullTempName(QStringLiteral("x"))).absolutePath();
    return QDir(dir).entryList({QStringLiteral("gravelin-*")}, QDir::Files | QDir::Hidden);
}

class ImagePlaceTest : public CurveTest {
protected:
    void SetUp() override {
        CurveTest::SetUp();
        ASSERT_TRUE(m_dir.isValid());
        m_previous = plat::setFileChooseHandler([this](const plat::FileChooseRequest& r) {
            requests.push_back(r);
            if (answers.empty()) return std::optional<plat::FileChooseAnswer>();
            const QString path = answers.front();
            answers.pop_front();
            if (path.isEmpty()) return std::optional<plat::FileChooseAnswer>();
            // Chosen with the filter of its kind: TIFF 0, JPEG 1, bitmap 2.
            const int filter = path.endsWith(QLatin1String(".jpg")) ? 1 : path.endsWith(QLatin1String(".bmp")) ? 2 : 0;
            return std::optional<plat::FileChooseAnswer>(plat::FileChooseAnswer{{path}, filter});
        });
        qputenv("TVAN_OPIMAGE_LOG", QFile::encodeName(file(QStringLiteral("stub.log"))));
        qputenv("TVAN_OPIMAGE_PID", QFile::encodeName(file(QStringLiteral("stub.pid"))));
        // The stand-in's bitmap is 30 x 20 pixels, the TIFFs 40 x 10: the loaded size tells them apart.
        ASSERT_TRUE(writeQtImage(file(QStringLiteral("stub.bmp")), 30, 20, "BMP"));
        qputenv("TVAN_OPIMAGE_BMP", QFile::encodeName(file(QStringLiteral("stub.bmp"))));
        qputenv("TVAN_OPIMAGE_MODE", "copy");
        tvimage::setConverterForTests(QStringLiteral(TVAN_GRAVELIN));
        CKOpInImage::sm_nFilterIndex = 0;
    }
    void TearDown() override {
        tvimage::setConverterForTests({});
        tvimage::setConvertTimeLimitForTests(0);
        plat::setFileChooseHandler(std::move(m_previous));
        CurveTest::TearDown();
    }
    QString file(const QString& name) const { return m_dir.filePath(name); }
    QString tiff(const QString& name) {
        const QString path = file(name);
        EXPECT_TRUE(writeRgbTiff(path, 40, 10));
        return path;
    }
    // Starts 1163 with the dialog's answers queued (an empty path cancels).
    CKOpInImage* startImage(std::initializer_list<QString> chosen) {
        answers.assign(chosen.begin(), chosen.end());
        CKOpInImage* op = startRow<CKOpInImage>(1163);
        spin(0);
        return op;
    }
    static unsigned heldWidth(CKOpInImage* op) {
        CqnImage* img = op->m_imgEnt.thisImage();
        return img ? img->GetWidthOrg() : 0;
    }
    QStringList stubCalls() const {
        QFile f(file(QStringLiteral("stub.log")));
        if (!f.open(QIODevice::ReadOnly)) return {};
        return QString::fromLocal8Bit(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    int convertBoxes() const {
        int n = 0;
        for (const auto& b : boxes()) n += b.text == kImgConvertText ? 1 : 0;
        return n;
    }

    QTemporaryDir m_dir;
    std::deque<QString> answers;
    std::vector<plat::FileChooseRequest> requests;
    plat::FileChooseHandler m_previous;
};

TEST_F(ImagePlaceTest, TiffsGoThroughTheConverterOthersLoadDirectly) {
    tvimage::setConverterForTests(QStringLiteral(TVAN_OPIMAGE_STUB));
    struct Case {
        QString name;
        bool converted;
    };
    ASSERT_TRUE(writeQtImage(file(QStringLiteral("c.jpg")), 40, 10, "JPEG"));
    ASSERT_TRUE(writeQtImage(file(QStringLiteral("d.bmp")), 40, 10, "BMP"));
    tiff(QStringLiteral("a.TIF"));
    tiff(QStringLiteral("b.tiff"));
    tiff(QStringLiteral("e.Tif"));
    const Case cases[] = {{QStringLiteral("a.TIF"), true}, {QStringLiteral("b.tiff"), true},
                          {QStringLiteral("e.Tif"), true}, {QStringLiteral("c.jpg"), false},
                          {QStringLiteral("d.bmp"), false}};
    int calls = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const QString path = file(c.name);
        CKOpInImage* op = startImage({path});
        ASSERT_NE(op, nullptr);
        ASSERT_EQ(op->m_nPoint, 1);
        EXPECT_EQ(heldWidth(op), c.converted ? 30u : 40u);
        EXPECT_EQ(op->m_strImgPath, path);
        const QStringList log = stubCalls();
        ASSERT_EQ(log.size(), calls + (c.converted ? 1 : 0));
        if (c.converted) {
            const QStringList parts = log.back().split(QLatin1Char('|'));
            ASSERT_EQ(parts.size(), 3);
            EXPECT_EQ(parts[0], path);
            // A fresh empty file of the private temporary folder, gone once loaded.
            const QString tempDir = QFileInfo(_oMakeFullTempName(QStringLiteral("x"))).absolutePath();
            EXPECT_EQ(QFileInfo(parts[1]).absolutePath(), tempDir);
            EXPECT_EQ(parts[2], QStringLiteral("0"));
            EXPECT_FALSE(QFileInfo::exists(parts[1]));
            ++calls;
        }
        EXPECT_TRUE(leftBitmaps().isEmpty());
        EXPECT_EQ(convertBoxes(), 0);
    }
    // Each dialog starts with the filter the previous one was closed with.
    ASSERT_EQ(requests.size(), 5u);
    const int startFilter[] = {0, 0, 0, 0, 1};
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(requests[i].filterIndex, startFilter[i]) << i;
    // Two conversions never share a name.
    const QStringList log = stubCalls();
    EXPECT_NE(log[0].split(QLatin1Char('|'))[1], log[1].split(QLatin1Char('|'))[1]);
    // The dialog's request: title, filters, and the folder of the last image chosen.
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.back().title, QStringLiteral("イメージファイルを開く"));
    EXPECT_EQ(requests.back().filters.size(), 3);
    EXPECT_TRUE(requests.back().initialPath.startsWith(m_dir.path()));
}

TEST_F(ImagePlaceTest, RealConverterPixelsReachTheImage) {
    const QString path = tiff(QStringLiteral("a.TIF"));
    CKOpInImage* op = startImage({path});
    ASSERT_NE(op, nullptr);
    ASSERT_EQ(op->m_nPoint, 1);
    EXPECT_EQ(convertBoxes(), 0);
    auto* dib = dynamic_cast<CqnImgDIB*>(op->m_imgEnt.thisImage());
    ASSERT_NE(dib, nullptr);
    ASSERT_EQ(dib->GetWidthOrg(), 40u);
    ASSERT_EQ(dib->GetHeightOrg(), 10u);
    const QImage got = dib->toQImage().convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 40; ++x) {
            const QRgb p = got.pixel(x, y);
            ASSERT_EQ(qRed(p), x * 255 / 40) << x << "," << y;
            ASSERT_EQ(qGreen(p), y * 255 / 10) << x << "," << y;
        }
    EXPECT_TRUE(leftBitmaps().isEmpty());
}

// Every failure of the conversion: the message, no bitmap and no process left, the TIFF loaded.
TEST_F(ImagePlaceTest, FailedConversionLoadsTheTiffItself) {
    struct Case {
        const char* name;
        const char* mode;
        bool missing;
    };
    const Case cases[] = {{"exits non-zero", "fail", false}, {"hangs", "hang", false}, {"missing", "copy", true}};
    tvimage::setConvertTimeLimitForTests(600);
    const QString path = tiff(QStringLiteral("a.TIF"));
    int boxesSeen = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(file(QStringLiteral("stub.pid")));
        qputenv("TVAN_OPIMAGE_MODE", c.mode);
        tvimage::setConverterForTests(c.missing ? file(QStringLiteral("no-such-dir/Gravelin"))
                                                : QStringLiteral(TVAN_OPIMAGE_STUB));
        CKOpInImage* op = startImage({path});
        ASSERT_NE(op, nullptr);
        EXPECT_EQ(convertBoxes(), ++boxesSeen);
        ASSERT_EQ(op->m_nPoint, 1);
        EXPECT_EQ(heldWidth(op), 40u);
        EXPECT_EQ(op->m_strImgPath, path);
        EXPECT_TRUE(leftBitmaps().isEmpty());
        if (QString::fromLatin1(c.mode) == QLatin1String("hang")) {
            QFile pidFile(file(QStringLiteral("stub.pid")));
            ASSERT_TRUE(pidFile.open(QIODevice::ReadOnly));
            const int pid = pidFile.readAll().trimmed().toInt();
            ASSERT_GT(pid, 0);
            errno = 0;
            EXPECT_EQ(::kill(pid, 0), -1);
            EXPECT_EQ(errno, ESRCH);
        }
    }
}

TEST_F(ImagePlaceTest, ReadOnlyTiffIsRefusedAndTheDialogComesBack) {
    const QString ro = tiff(QStringLiteral("ro.tif"));
    ASSERT_EQ(::chmod(QFile::encodeName(ro).constData(), 0444), 0);
    // The superuser writes read-only files: an immutable file stands in for one then.
    bool immutable = false;
    if (::access(QFile::encodeName(ro).constData(), W_OK) == 0) {
        immutable = plat::runProgram(QStringLiteral("chattr"), {QStringLiteral("+i"), ro}, 10'000).succeeded();
        if (!immutable) GTEST_SKIP() << "every file is writable here";
    }
    const auto release = qScopeGuard([&] {
        if (immutable) plat::runProgram(QStringLiteral("chattr"), {QStringLiteral("-i"), ro}, 10'000);
    });
    const QString jpg = file(QStringLiteral("ok.jpg"));
    ASSERT_TRUE(writeQtImage(jpg, 40, 10, "JPEG"));
    // Refused, then the dialog again: this time a JPEG.
    CKOpInImage* op = startImage({ro, jpg});
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(requests.size(), 2u);
    ASSERT_FALSE(boxes().empty());
    EXPECT_EQ(boxes().front().text, kImgReadOnlyText);
    EXPECT_EQ(op->m_nPoint, 1);
    EXPECT_EQ(op->m_strImgPath, jpg);
    // Refused, then cancelled: back to the default command.
    requests.clear();
    answers.assign({ro, QString()});
    doc->ckNewOpCommand(1163, doc, 0);
    spin(50);
    EXPECT_EQ(requests.size(), 2u);
    EXPECT_EQ(dynamic_cast<CKOpInImage*>(current()), nullptr);
}

TEST_F(ImagePlaceTest, UnreadableFileEndsTheCommand) {
    const QString bad = file(QStringLiteral("bad.jpg"));
    {
        QFile f(bad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a picture");
    }
    startImage({bad});
    ASSERT_FALSE(boxes().empty());
    EXPECT_EQ(boxes().back().text, QStringLiteral("ファイルを読み込むことができません。"));
    EXPECT_EQ(dynamic_cast<CKOpInImage*>(current()), nullptr);
}

// Placed copies: reference position, turn, mirrors; each carries the TIFF's path.
TEST_F(ImagePlaceTest, ClicksPlaceTurnedCopiesWithTheOriginalPath) {
    tvimage::setConverterForTests(QStringLiteral(TVAN_OPIMAGE_STUB));
    const QString path = tiff(QStringLiteral("a.TIF"));
    CKOpInImage* op = startImage({path});
    ASSERT_NE(op, nullptr);
    ASSERT_EQ(op->m_nPoint, 1);
    for (int id : {60, 61, 140, 46, 51, 52}) EXPECT_NE(ctrl(id), nullptr) << id;
    // The image's size at scale 1, from an unturned placement at the default position 2.
    moveTo({0, 0});
    const double w = op->m_vtOutline[2].x - op->m_vtOutline[0].x;
    const double h = op->m_vtOutline[2].y - op->m_vtOutline[0].y;
    ASSERT_GT(w, 0);
    ASSERT_GT(h, 0);
    EXPECT_NEAR(op->m_vtOutline[0].x, 0, 1e-9);
    EXPECT_NEAR(op->m_vtOutline[0].y, 0, 1e-9);

    // Centre, 90 degrees: the outline turns about the picked point, the image's centre.
    ASSERT_TRUE(pickFromButton(61, 4));
    ASSERT_TRUE(pickFromButton(46, 1));
    EXPECT_EQ(op->m_nRefPos, 4);
    EXPECT_EQ(op->m_dImgAngle, 90.0);
    const tagDVT2D at{20, 10};
    moveTo(at);
    CKDReg2D box;
    box.kPreReg();
    box.kExpand(5, op->m_vtOutline);
    EXPECT_NEAR(box.vmax.x - box.vmin.x, h, 1e-6);
    EXPECT_NEAR(box.vmax.y - box.vmin.y, w, 1e-6);
    EXPECT_NEAR((box.vmin.x + box.vmax.x) / 2, at.x, 1e-6);
    EXPECT_NEAR((box.vmin.y + box.vmax.y) / 2, at.y, 1e-6);
    // The unturned bottom-left corner (at - (w/2, h/2)) turned by 90 about at.
    EXPECT_NEAR(op->m_vtOutline[0].x, at.x + h / 2, 1e-6);
    EXPECT_NEAR(op->m_vtOutline[0].y, at.y - w / 2, 1e-6);
    clickAt(at);
    ASSERT_EQ(entityCount(), 1);
    // Mirrored about the vertical line, at position 2, no turn.
    // A second click on the button within the double-click time would be a double click.
    QTest::qWait(700);
    ASSERT_TRUE(pickFromButton(46, 0));
    ASSERT_TRUE(pickFromButton(61, 2));
    QWidget* mirrorV = ctrl(51);
    ASSERT_NE(mirrorV, nullptr);
    QTest::mouseClick(mirrorV, Qt::LeftButton);
    spin(0);
    EXPECT_EQ(op->m_bMirrorV, 1);
    clickAt({-30, -20});
    ASSERT_EQ(entityCount(), 2);
    // The bar's scale doubles the next copy.
    ASSERT_TRUE(typeBar(140, QStringLiteral("2")));
    EXPECT_EQ(op->m_dImgScale, 2.0);
    clickAt({100, -50});
    ASSERT_EQ(entityCount(), 3);

    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        auto* img = dynamic_cast<CZlImgEnt*>(entity(i));
        ASSERT_NE(img, nullptr);
        ASSERT_NE(img->m_pProp, nullptr);
        ASSERT_EQ(img->m_pProp->ckGetCn(), 1);
        const char16_t* v = img->m_pProp->ckGetValue(u"OriginalPathName");
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(QString::fromUtf16(v), path);
    }
    CKDReg2D r0, r1, r2;
    entity(0)->ckGetReg2D(&r0);
    entity(1)->ckGetReg2D(&r1);
    entity(2)->ckGetReg2D(&r2);
    EXPECT_NEAR((r0.vmin.x + r0.vmax.x) / 2, at.x, 1e-6);
    EXPECT_NEAR(r0.vmax.x - r0.vmin.x, h, 1e-6);
    // Mirrored about x = -30: the image lies left of the picked point.
    EXPECT_NEAR(r1.vmax.x, -30, 1e-6);
    EXPECT_NEAR(r1.vmin.x, -30 - w, 1e-6);
    EXPECT_NEAR(r1.vmin.y, -20, 1e-6);
    EXPECT_NEAR(r2.vmax.x - r2.vmin.x, 2 * w, 1e-6);
    // What a person sees: the placed images and the outline following the pointer.
    moveTo({60, 40});
    QImage shot = view->grab().toImage();
    EXPECT_TRUE(shot.save(tvtest::artifactPath(QStringLiteral("opimage_placed.png"))));

    // One undoable step each; the undo ends the command, as for the move family.
    undo();
    spin(0);
    EXPECT_EQ(entityCount(), 2);
}

TEST_F(ImagePlaceTest, RememberedValuesOutOfRangeTakeTheDefaults) {
    struct Case {
        double refPos, scale, angle;
        int wantRef;
        double wantScale, wantAngle;
    };
    const Case cases[] = {{4, 3, 45, 4, 3, 45}, {9, 0, 361, 2, 1, 0}, {-1, 2e15, -360, 2, 1, -360}};
    const QString jpg = file(QStringLiteral("ok.jpg"));
    ASSERT_TRUE(writeQtImage(jpg, 40, 10, "JPEG"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        CKCmdPack store(CKCmdPack::kStore, -1, 1163);
        store.m_pValues->ckSetValue(0, c.refPos);
        store.m_pValues->ckSetValue(1, c.scale);
        store.m_pValues->ckSetValue(2, c.angle);
        ASSERT_TRUE(doc->ckCommandParam(1163, &store));
        CKOpInImage* op = startImage({jpg});
        ASSERT_NE(op, nullptr);
        EXPECT_EQ(op->m_nRefPos, c.wantRef);
        EXPECT_EQ(op->m_dImgScale, c.wantScale);
        EXPECT_EQ(op->m_dImgAngle, c.wantAngle);
        if (c.angle == 45) {
            // The button shows its first entry, "0"; reading the bar keeps 45; placements turn by 45.
            int shown = -1;
            EXPECT_TRUE(ckExComboIndex(op, 1, 46, shown));
            EXPECT_EQ(shown, 0);
            op->ckUpdateRBar(1, 0);
            EXPECT_EQ(op->m_dImgAngle, 45.0);
            clickAt({0, 0});
            ASSERT_EQ(entityCount(), 1);
            // The bottom side of the outline climbs at 45 degrees.
            const double dx = op->m_vtOutline[1].x - op->m_vtOutline[0].x;
            const double dy = op->m_vtOutline[1].y - op->m_vtOutline[0].y;
            EXPECT_GT(dx, 0.0);
            EXPECT_NEAR(dy, dx, 1e-6);
        }
        doc->ckNewOpCommand(1601, doc, 0);
        spin(0);
    }
}

} // namespace

namespace {

// Every reference position, turn and mirror from the command values, at small and large
// scales: the outline's first corner is the image's bottom-left corner placed for the position,
// turned and mirrored about the placement point.
TEST_F(ImagePlaceTest, OutlineFollowsPositionTurnAndMirrorAtEveryScale) {
    const QString jpg = file(QStringLiteral("ok.jpg"));
    ASSERT_TRUE(writeQtImage(jpg, 40, 10, "JPEG"));
    CKOpInImage* op = startImage({jpg});
    ASSERT_NE(op, nullptr);
    ASSERT_EQ(op->m_nPoint, 1);
    moveTo({0, 0});
    const double w1 = op->m_vtOutline[1].x - op->m_vtOutline[0].x;
    const double h1 = op->m_vtOutline[3].y - op->m_vtOutline[0].y;
    ASSERT_GT(w1, 0);
    ASSERT_GT(h1, 0);
    const tagDVT2D p{3.5, -2.25};
    for (double scale : {1e-3, 1.0, 1e3, 1e7}) {
        op->m_dImgScale = scale;
        const double w = w1 * scale, h = h1 * scale;
        for (int pos = 0; pos < 9; ++pos) {
            op->ckSetCmdValue(160 + pos, 0, 0);
            for (int turn = 0; turn < 4; ++turn) {
                op->ckSetCmdValue(110 + turn, 0, 0);
                for (int mirror = 0; mirror < 4; ++mirror) {
                    SCOPED_TRACE(testing::Message() << scale << " pos " << pos << " turn " << turn << " mirror " << mirror);
                    if (bool(mirror & 1) != bool(op->m_bMirrorV)) op->ckSetCmdValue(119, 0, 0);
                    if (bool(mirror & 2) != bool(op->m_bMirrorH)) op->ckSetCmdValue(118, 0, 0);
                    op->m_vtPlace = p;
                    op->ckCalcImgOutline();
                    // Unturned corner, then the turn by 90 * turn about p, then the mirrors.
                    const int col = pos / 3, row = pos % 3;
                    double x = -w * col / 2.0, y = -h * (2 - row) / 2.0;
                    for (int t = 0; t < turn; ++t) {
                        const double nx = -y;
                        y = x;
                        x = nx;
                    }
                    if (mirror & 1) x = -x;
                    if (mirror & 2) y = -y;
                    const double tol = 1e-9 * std::max(1.0, scale * 100);
                    EXPECT_NEAR(op->m_vtOutline[0].x, p.x + x, tol);
                    EXPECT_NEAR(op->m_vtOutline[0].y, p.y + y, tol);
                    EXPECT_EQ(op->m_vtOutline[4].x, op->m_vtOutline[0].x);
                    EXPECT_EQ(op->m_vtOutline[4].y, op->m_vtOutline[0].y);
                    EXPECT_EQ(op->m_nRefPos, pos);
                    EXPECT_EQ(op->m_dImgAngle, 90.0 * turn);
                }
            }
        }
    }
}

} // namespace

namespace {

// The bar's attribute map is set for an object with its main colour, and the popup menu is
// the drawing menu holding the command.
TEST_F(ImagePlaceTest, AttributeMapAndPopupMenuOfTheCommand) {
    _CZlEntAttrMAP& map = CKOpSelect::ckSharedAttrMap();
    _kSetMap(_CZlEntAttrMAP::SIZE, map.m_by, ZLMAP_NA);
    ASSERT_TRUE(writeQtImage(file(QStringLiteral("menu.bmp")), 30, 20, "BMP"));
    CKOpInImage* op = startImage({file(QStringLiteral("menu.bmp"))});
    ASSERT_EQ(dynamic_cast<CKOpInImage*>(current()), op);
    EXPECT_EQ(map.m_by[_CZlEntAttrMAP::COLOR1], 0);
    for (int field : {_CZlEntAttrMAP::COLOR2, _CZlEntAttrMAP::LTYPE, _CZlEntAttrMAP::PEN1, _CZlEntAttrMAP::PEN2})
        EXPECT_EQ(map.m_by[field], ZLMAP_NA) << field;
    std::unique_ptr<QMenu> menu(ckLoadMenu(op->ckGetPopupMenuID(), FALSE));
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 1);
    QMenu* draw = menu->actions()[0]->menu();
    ASSERT_NE(draw, nullptr);
    EXPECT_EQ(draw->title(), QStringLiteral("作図(&D)"));
    std::vector<int> ids;
    const std::function<void(QMenu*)> collect = [&](QMenu* m) {
        for (QAction* a : m->actions()) {
            if (a->menu()) collect(a->menu());
            else ids.push_back(tvui::GetDlgCtrlID(a));
        }
    };
    collect(draw);
    EXPECT_NE(std::find(ids.begin(), ids.end(), 1163), ids.end());
}

} // namespace
