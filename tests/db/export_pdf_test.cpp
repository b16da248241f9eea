// The PDF writer: page coordinates, dash texts, colours, layers as optional content, texts
// with the code-page font rule, images, the document information and the saved file.

#include "db/text/font.h"
#include "export_support.h"
#include "platform/codepage.h"
#include "platform/paths.h"
#include "tests/support/test_env.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <cmath>
#include <random>

using namespace exporttest;

namespace {

// A writer for an A4 landscape page, origin (0, 0), scale 1, with the settings file given.
std::unique_ptr<CABCPdfEnv> writer(const QString& ini, double scale = 1.0, tagDVT2D org = {0, 0}) {
    auto w = std::make_unique<CABCPdfEnv>();
    w->SetParamFile(ini);
    // The drawing rectangle grows with the scale so that it stays the size of the paper: at scale
    // 2 it reaches (594, 420), which is again 297 x 210 on the page. EXPECT is used because a
    // failing ASSERT returns without a value, which a function that returns a writer cannot do.
    EXPECT_EQ(w->Initialize(org, scale, {297.0, 210.0}, CKDReg2D(0, 0, 297 * scale, 210 * scale)), 1);
    // Layer n takes the name at index n - 1, so layer 3 is "Walls" and layer 256 "Markup". Layers
    // above 256 have no entry.
    w->m_saLayerName = layerNames();
    return w;
}

// The defaults the text tests start from: a direction along +x, the width equal to the height, and
// the slant as an angle in radians, here a right angle. With this placement the position given to
// AddText is the top left of the text, which the rendered checks rely on.
_CZlFont textFont(double h) {
    _CZlFont f;
    f.m_vtDir = {1.0, 0.0};
    f.m_dHeight = h;
    f.m_dWidth = h;
    f.m_dSlant = M_PI / 2;
    f.m_byPlace = 1;
    return f;
}

// GoogleTest builds a new fixture for each test, so each has a folder of its own, which
// QTemporaryDir deletes together with the fixture.
class PdfWriter : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running with an unusable folder.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    // Each call overwrites the same PdfParam.ini, so a test holds one settings text at a time. The
    // file is closed when f goes out of scope, so the text is on disk before the caller gets to
    // use the path.
    QString ini(const char* text) {
        const QString path = dir.filePath("PdfParam.ini");
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("\xEF\xBB\xBF"); // UTF-8 with its mark
        f.write(text);
        return path;
    }
    QTemporaryDir dir;
};

} // namespace

TEST_F(PdfWriter, PageCoordinatesFollowOriginAndScale) {
    auto w = writer(ini(""), 2.0, {100, 50});
    // (300 - 100) / 2 = 100 across and (250 - 50) / 2 = 100 up, so a swapped or unscaled origin
    // would show.
    EXPECT_DOUBLE_EQ(w->GetX(300), 100.0);
    EXPECT_DOUBLE_EQ(w->GetY(250), 100.0);
    // Property: page = (drawing - origin) / scale, at scales from 1e-3 to 1e7.
    std::mt19937_64 rng(7);
    for (double scale : {1e-3, 0.5, 1.0, 1e3, 1e7}) {
        CABCPdfEnv e;
        e.SetParamFile(ini(""));
        // The origin grows with the scale and so lies at (3, -1) in page units each time. With
        // drawing values up to 100 x scale either way, x on the page stays within -103 to 97 and y
        // within -99 to 101.
        const tagDVT2D org{scale * 3, -scale};
        ASSERT_EQ(e.Initialize(org, scale, {297, 210}, CKDReg2D(0, 0, 1, 1)), 1);
        std::uniform_real_distribution<double> u(-scale * 100, scale * 100);
        for (int i = 0; i < 200; ++i) {
            const double x = u(rng), y = u(rng);
            // The tolerance is relative to the page value, with 1e-12 added for values near zero,
            // where the relative part vanishes.
            EXPECT_NEAR(e.GetX(x), (x - org.x) / scale, 1e-9 * std::fabs(x / scale) + 1e-12);
            EXPECT_NEAR(e.GetY(y), (y - org.y) / scale, 1e-9 * std::fabs(y / scale) + 1e-12);
        }
        // The pitch is fixed on paper and given in drawing units: 0.2 at scale 1, 200 at scale
        // 1e3.
        EXPECT_DOUBLE_EQ(e.GetPaintPitch(), 0.2 * scale);
    }
    // The drawing rectangle: paper and drawing with 100 mm to spare.
    CABCPdfEnv e;
    e.SetParamFile(ini(""));
    // Paper (0, 0)-(297, 210) and drawing (-50, 20)-(400, 100) together cover (-50, 0)-(400, 210).
    // With 100 added on each side that gives (-150, -100)-(500, 310).
    ASSERT_EQ(e.Initialize({0, 0}, 1.0, {297, 210}, CKDReg2D(-50, 20, 400, 100)), 1);
    const CKDReg2D r = e.GetDrawRect();
    EXPECT_EQ(r.vmin.x, -150);
    EXPECT_EQ(r.vmin.y, -100);
    EXPECT_EQ(r.vmax.x, 500);
    EXPECT_EQ(r.vmax.y, 310);
    EXPECT_EQ(CABCPdfEnv().Initialize({0, 0}, 0.0, {297, 210}, CKDReg2D(0, 0, 1, 1)), 0) << "scale 0";
}

TEST_F(PdfWriter, SettingsAndTheirDefaults) {
    // A settings file that does not exist is no error: Initialize still returns 1 and the defaults
    // below apply.
    auto d = writer(dir.filePath("absent.ini"));
    EXPECT_EQ(d->GetStroke2Poly(), 1);
    EXPECT_EQ(d->GetStroke2TTF(), 0);
    EXPECT_EQ(d->GetLayerOption(), 1);
    EXPECT_EQ(d->GetEnableLineWidth(), 0);
    EXPECT_EQ(d->GetMonochrome(), 0);
    EXPECT_DOUBLE_EQ(d->GetLTypeRatio(), 1.5);
    EXPECT_TRUE(d->GetStroke2TTFName().isEmpty()) << "read only when STROKE2POLY is 0";
    auto s = writer(ini("[PDFCVPRM]\nSTROKE2POLY=0\nLAYER=0\nLWIDTH=1\nMONOCHROME=1\nFILLCOLOR=255\n"
                        "HATCHCOLOR=4\nLTYPERATIO=2\n"));
    // This switch is the opposite of STROKE2POLY: 1 there gives 0 here, and 0 gives 1.
    EXPECT_EQ(s->GetStroke2TTF(), 1);
    EXPECT_EQ(s->GetStroke2TTFName(), QStringLiteral("1")) << "the key's default";
    EXPECT_EQ(s->GetLayerOption(), 0);
    EXPECT_EQ(s->GetEnableLineWidth(), 1);
    EXPECT_EQ(s->GetMonochrome(), 1);
    EXPECT_EQ(s->GetColFill(), 255);
    EXPECT_EQ(s->GetColHatch(), 4);
    EXPECT_DOUBLE_EQ(s->GetLTypeRatio(), 2.0);
}

// A pattern is pitch times ratio long, counting a last element that repeats the first and is not
// written: 12 x 1.5 = 18 is 6 -6 6 and gives "[6 6]", 7 x 2 = 14 is 5 -4 5 and gives "[5 4]". PDF
// cycles the array, so with an odd number of elements dashes and gaps would change places at every
// repeat.
TEST(PdfDash, DashTexts) {
    struct Case {
        int ltype;
        double pitch, ratio;
        const char* text;
    } cases[] = {
        {1, 12, 1.5, "[6 6] 0 d"},      // dot: the last element equals the first and goes
        {0, 12, 1.5, "[] 0 d"},         // solid
        {-3, 12, 1.5, "[] 0 d"},        // outside the table
        {99, 12, 1.5, "[] 0 d"},
        {3, 9, 1.0, "[3 1 1 1] 0 d"},   // chain of 9 mm: 3 -1 1 -1 (3)
        {5, 7, 2.0, "[5 4] 0 d"},       // dash
        {1, 3e-3, 1.0, "[0.001 0.001] 0 d"},
        {1, 3e7, 1.0, "[1e+07 1e+07] 0 d"},
    };
    for (const Case& c : cases) EXPECT_EQ(CABCPdfEnv::DashText(c.ltype, c.pitch, c.ratio), c.text) << c.ltype;
}

// The characters of the text decide the language, and the face asked for only decides the style of
// its substitute: a Mincho face leads to Batang or SimSun, the others here to Malgun Gothic or
// SimHei. Japanese wins for text such as "ABC" that fits several code pages, and is also the
// answer when none fits. A leading @ is taken off the face.
TEST(PdfFont, CodePageRuleChoosesFaceAndLanguage) {
    struct Case {
        const char16_t* text;
        const char16_t* face;
        const char16_t* outFace;
        const char* lang;
    } cases[] = {
        {u"図面", u"ＭＳ 明朝", u"ＭＳ 明朝", "Japanese"},
        {u"ABC", u"@ＭＳ ゴシック", u"ＭＳ ゴシック", "Japanese"},
        {u"한글", u"ＭＳ 明朝", u"Batang", "Korean"},
        {u"한글", u"ＭＳ ゴシック", u"Malgun Gothic", "Korean"},
        {u"们", u"ＭＳ 明朝", u"SimSun", "ChineseS"},
        {u"们", u"Arial", u"SimHei", "ChineseS"},
        {u"\U0001F600", u"Arial", u"Arial", "Japanese"}, // survives no code page
    };
    for (const Case& c : cases) {
        // Code page 949 is the Korean one. Where the platform lacks it, just the Hangul rows are
        // passed over and the others still run. The std::string makes this a comparison of text
        // and not of pointers.
        if (std::string(c.lang) == "Korean" && !plat::isCodePageAvailable(949)) continue;
        QString face, lang;
        CABCPdfEnv::ChooseFont(QString::fromUtf16(c.text), QString::fromUtf16(c.face), face, lang);
        EXPECT_EQ(face, QString::fromUtf16(c.outFace)) << QString::fromUtf16(c.text).toStdString();
        EXPECT_EQ(lang, QString::fromLatin1(c.lang)) << QString::fromUtf16(c.text).toStdString();
    }
}

TEST_F(PdfWriter, PrimitivesOnThePage) {
    auto w = writer(ini(""));
    ASSERT_EQ(w->SetAttr(0xFFFFFF, 0, 1, 0.5), 1);
    std::string s = allStreams(*w);
    EXPECT_NE(s.find("0 0 0 RG 0 0 0 rg [] 0 d"), std::string::npos) << "white is exported black: " << s;
    // An arc from 350 to 10 degrees is one short piece ending at 10 degrees, not a long one.
    const double r = 10.0;
    const tagDVT2D c{100, 100};
    const tagDVT2D a{c.x + r * std::cos(350 * M_PI / 180), c.y + r * std::sin(350 * M_PI / 180)};
    const tagDVT2D b{c.x + r * std::cos(10 * M_PI / 180), c.y + r * std::sin(10 * M_PI / 180)};
    // The checks look at new output only: the length of all streams so far marks where the next
    // primitive's text begins.
    const size_t before = allStreams(*w).size();
    // The arc runs counter-clockwise from a to b, 20 degrees across the zero direction. Taking 10
    // - 350 as the sweep would give -340 degrees and several Bezier pieces instead of one " c"
    // operator.
    ASSERT_EQ(w->AddArc(c, r, a, b), 1);
    s = allStreams(*w).substr(before);
    EXPECT_EQ(count(s, " c\n"), 1) << s;
    const double k = 72 / 25.4;
    char end[64];
    std::snprintf(end, sizeof end, "%.3f", b.x * k);
    // b.x is 109.848 mm, or 311.380 points at 72 / 25.4 points per mm. Only "311.38" is searched
    // for, because the writer leaves out trailing zeros.
    EXPECT_NE(s.find(std::string(end).substr(0, 6)), std::string::npos) << s;
    // A circle is four pieces, closed; a clip area is white, solid and filled, in its own
    // graphics state.
    const size_t c0 = allStreams(*w).size();
    ASSERT_EQ(w->AddCirc(c, r, 1), 1);
    s = allStreams(*w).substr(c0);
    EXPECT_EQ(count(s, " c\n"), 4);
    // rfind with position 0 matches at the very start only, so q has to come before the colours.
    // The Q checked below restores the state, and the white does not leak into later drawing.
    EXPECT_EQ(s.rfind("q 1 1 1 rg 1 1 1 RG [] 0 d\n", 0), 0u) << s;
    EXPECT_NE(s.find("h f\nQ\n"), std::string::npos) << s;
    const tagDVT2D poly[3] = {{0, 0}, {10, 0}, {10, 10}};
    const size_t p0 = allStreams(*w).size();
    ASSERT_EQ(w->AddPoly(3, poly, 0), 1);
    // 10 mm x 72 / 25.4 = 28.346 points. The path is stroked without an h operator, so the
    // polyline stays open.
    EXPECT_EQ(allStreams(*w).substr(p0), "0 0 m 28.346 0 l 28.346 28.346 l S\n");
    // A polyline needs two points, and circles and arcs a radius above zero. Otherwise the call
    // returns 0.
    EXPECT_EQ(w->AddPoly(1, poly, 0), 0);
    EXPECT_EQ(w->AddCirc(c, 0.0, 0), 0);
    EXPECT_EQ(w->AddArc(c, -1.0, a, b), 0);
}

// Drawing on one layer collects in one stream until the layer changes. Layers 3, 5 and 3 again
// therefore give three streams, but only two groups, as the third stream names the group of the
// first.
TEST_F(PdfWriter, LayersAreOptionalContentGroups) {
    auto w = writer(ini(""));
    w->SetAttr(0x0000FF, 0, 3, 1.0);
    w->AddLine({10, 10}, {100, 10});
    w->SetAttr(0x00FF00, 1, 5, 2.0);
    w->AddLine({10, 50}, {100, 50});
    // Back to layer 3: its group is reused.
    w->SetAttr(0x0000FF, 0, 3, 1.0);
    w->AddLine({10, 90}, {100, 90});
    // A change of layer ends the stream before it, but nothing follows the last line, so
    // SetLayer(0) has to end that one before the layers are queried and the file is saved.
    ASSERT_EQ(w->SetLayer(0), 1);
    EXPECT_EQ(w->IsExistLayer(3), 1);
    EXPECT_EQ(w->IsExistLayer(5), 1);
    EXPECT_EQ(w->IsExistLayer(7), 0);
    EXPECT_EQ(w->IsExistLayer(0), 0);
    EXPECT_EQ(w->IsExistLayer(300), 0) << "outside the names: 0, not an exception";
    EXPECT_EQ(w->LayerPdfName(3), QStringLiteral("3 Walls"));
    EXPECT_EQ(w->LayerPdfName(5), QStringLiteral("5"));
    const auto& st = w->Streams();
    ASSERT_EQ(st.size(), 3u);
    EXPECT_EQ(st[0].rfind("/OC /LayerContent3 BDC\r\n", 0), 0u);
    EXPECT_EQ(st[1].rfind("/OC /LayerContent5 BDC\r\n", 0), 0u);
    EXPECT_EQ(st[2].rfind("/OC /LayerContent3 BDC\r\n", 0), 0u);
    for (const std::string& s : st) EXPECT_EQ(s.substr(s.size() - 7), "\r\nEMC\r\n");
    // Only a layer that has been drawn on can be hidden, so layer 9 gives 0.
    EXPECT_EQ(w->SetLayerHide(5), 1);
    EXPECT_EQ(w->SetLayerHide(9), 0);

    const QString pdf = dir.filePath("layers.pdf");
    ASSERT_EQ(w->SavePDF(pdf), 1);
    QByteArray out;
    const int check = qpdfCheck(pdf, &out);
    if (check == -2) GTEST_SKIP() << "qpdf is not installed";
    EXPECT_EQ(check, 0) << out.toStdString();
    // The QDF form holds the objects as uncompressed text, which is what makes the plain searches
    // below possible.
    const QByteArray qdf = qdfText(pdf, dir.filePath("layers.qdf"));
    EXPECT_EQ(qdf.count("/Type /OCG"), 2) << "one group per layer";
    EXPECT_TRUE(qdf.contains("/Name (3 Walls)"));
    EXPECT_TRUE(qdf.contains("/Name (5)"));
    EXPECT_TRUE(qdf.contains("/Subtype /FG")) << "well-formed usage";
    EXPECT_TRUE(qdf.contains("/LayerContent3")) << "named in the page's properties";
    // The pattern allows exactly one reference in the OFF array, so a second hidden group would
    // fail as well. The captured object number is then looked up to see that its name is 5.
    const QRegularExpression off(R"(/OFF \[\s*(\d+) 0 R\s*\])");
    const auto m = off.match(QString::fromLatin1(qdf));
    ASSERT_TRUE(m.hasMatch()) << qdf.toStdString();
    // The hidden group is the one named 5.
    const QRegularExpression obj(QStringLiteral("%1 0 obj\\s*<<[^>]*?/Name \\(5\\)").arg(m.captured(1)));
    EXPECT_TRUE(obj.match(QString::fromLatin1(qdf)).hasMatch());

    // Rendered, the hidden layer is absent and the shown one present.
    const QImage page = renderPdf(pdf, dir.path(), 50);
    if (page.isNull()) GTEST_SKIP() << "pdftoppm is not installed";
    const double k = 50 / 25.4;
    // Page y runs up and image rows run down, hence the subtraction. At 50 dpi a millimetre is
    // about 1.97 dots, so the line at y = 10 lies some 20 rows above the bottom edge. The band is
    // 6 rows high and spans x from 20 to 90, well inside the lines' 10 to 100.
    auto band = [&](double y) {
        return QRect(int(20 * k), int(page.height() - y * k) - 3, int(70 * k), 6);
    };
    EXPECT_GT(inked(page, band(10)), 20);
    EXPECT_GT(inked(page, band(90)), 20);
    EXPECT_EQ(inked(page, band(50)), 0) << "hidden layer drawn";
    page.save(tvtest::artifactPath("export_pdf_layers.png"), "PNG");
}

TEST_F(PdfWriter, WithoutLayersNothingIsWrapped) {
    auto w = writer(ini("[PDFCVPRM]\nLAYER=0\n"));
    w->SetAttr(0, 0, 3, 1.0);
    w->AddLine({10, 10}, {100, 10});
    w->SetAttr(0, 0, 4, 1.0);
    w->AddLine({10, 10}, {100, 10});
    // With LAYER=0 the call still succeeds, but no marked content is written and no layer is
    // recorded, even though layers 3 and 4 were drawn on.
    EXPECT_EQ(w->SetLayer(0), 1);
    EXPECT_EQ(allStreams(*w).find("BDC"), std::string::npos);
    EXPECT_EQ(w->IsExistLayer(3), 0);
    // A current layer outside the names is reported, not thrown.
    auto v = writer(ini(""));
    v->SetAttr(0, 0, 400, 1.0);
    v->AddLine({0, 0}, {1, 1});
    EXPECT_EQ(v->SetLayer(0), 0);
}

TEST_F(PdfWriter, MarkupLayer) {
    auto w = writer(ini(""));
    w->SetAttr(0, 0, 2, 1.0);
    w->AddLine({0, 0}, {1, 1});
    w->SetLayer(0);
    // From here on drawing belongs to layer 256, whatever layer SetAttr names. SetLayer(0) leaves
    // it pending and still returns 1; SetLayer(1) is what ends it.
    w->SetMarkupLayer();
    w->SetAttr(0, 0, 2, 1.0);
    w->AddLine({0, 0}, {2, 2});
    EXPECT_EQ(w->SetLayer(0), 1) << "markup pending: nothing";
    EXPECT_EQ(w->SetLayer(1), 1);
    EXPECT_EQ(w->IsExistLayer(256), 1);
    EXPECT_EQ(w->LayerPdfName(256), QStringLiteral("256 Markup"));
}

TEST_F(PdfWriter, DocumentInformationAndNoTemporaryFiles) {
    tvtest::ScopedTempHome home; // a temporary folder other tests running meanwhile do not touch
    auto w = writer(ini("[PDFCVPRM]\nTITLE=図面 A\nAUTHOR=me\nSUBJECT=s\nKEYWORD=k\n"));
    w->SetAttr(0xFF, 0, 1, 0.3);
    w->AddLine({0, 0}, {100, 100});
    w->SetLayer(0);
    const QStringList tmpBefore = filesIn(plat::privateTempDir());
    const QString pdf = dir.filePath("info.pdf");
    ASSERT_EQ(w->SavePDF(pdf), 1);
    EXPECT_EQ(filesIn(plat::privateTempDir()), tmpBefore);
    // This has to come before the qpdf calls, which put info.qdf into the same folder. The names
    // are sorted with case, so the capital P comes first.
    EXPECT_EQ(filesIn(dir.path()), QStringList({"PdfParam.ini", "info.pdf"}));
    if (qpdfCheck(pdf) == -2) GTEST_SKIP() << "qpdf is not installed";
    EXPECT_EQ(qpdfCheck(pdf), 0);
    const QString qdf = QString::fromLatin1(qdfText(pdf, dir.filePath("info.qdf")));
    for (const char* key : {"CreationDate", "ModDate"}) {
        const QRegularExpression re(QStringLiteral("/%1 \\(D:(\\d{4})(\\d{2})(\\d{2})(\\d{2})(\\d{2})(\\d{2})\\)").arg(key));
        const auto m = re.match(qdf);
        ASSERT_TRUE(m.hasMatch()) << key << qdf.toStdString();
        EXPECT_GE(m.captured(1).toInt(), 2000);
        EXPECT_TRUE(m.captured(2).toInt() >= 1 && m.captured(2).toInt() <= 12);
        EXPECT_TRUE(m.captured(3).toInt() >= 1 && m.captured(3).toInt() <= 31);
    }
    EXPECT_TRUE(qdf.contains("/Creator (T-Vane Celest)"));
    EXPECT_TRUE(qdf.contains("/Producer (T-Vane LT 2013)")) << qdf.toStdString();
    EXPECT_TRUE(qdf.contains("/Author (me)"));
    EXPECT_TRUE(qdf.contains("/Title <feff56f39762002000410>") || qdf.contains("/Title <feff56f3976200200041>"))
        << "UTF-16 title";
    EXPECT_FALSE(qdf.contains("ABCpdf"));
    EXPECT_FALSE(qdf.contains("PoDoFo"));
    // A save into a folder that does not exist fails and leaves nothing.
    EXPECT_EQ(w->SavePDF(dir.filePath("none/x.pdf")), 0);
}

TEST(PdfDate, Format) {
    const std::string d = CABCPdfEnv::PdfDate(1700000000);
    EXPECT_TRUE(QRegularExpression("^D:\\d{14}$").match(QString::fromStdString(d)).hasMatch()) << d;
    // This time lies weeks before the end of 2023, so the year is the same in every time zone. The
    // rest of the date is checked for its form only.
    EXPECT_EQ(d.substr(0, 6), "D:2023");
}

TEST_F(PdfWriter, TextsAreEmbeddedAndImagesPlaced) {
    auto w = writer(ini(""));
    w->SetAttr(0, 0, 1, 0.3);
    EXPECT_EQ(w->AddText({20, 150}, QString(), textFont(10), "IPAGothic"), 0) << "empty text";
    EXPECT_EQ(w->AddText({20, 150}, "x", textFont(10), QString()), 0) << "no face";
    ASSERT_EQ(w->AddText({20, 150}, QStringLiteral("図面 ABC"), textFont(10), QStringLiteral("ＭＳ ゴシック")), 1);
    EXPECT_EQ(w->GetLastLanguage(), QStringLiteral("Japanese"));
    _CZlFont turned = textFont(8);
    // The direction (0, 1) turns the text by 90 degrees, so that it runs up the page.
    turned.m_vtDir = {0.0, 1.0};
    ASSERT_EQ(w->AddText({250, 40}, QStringLiteral("縦"), turned, QStringLiteral("ＭＳ 明朝")), 1);
    // An image: a red square picture placed in a 40 x 20 box at (150, 60).
    QImage img(40, 20, QImage::Format_RGB32);
    img.fill(Qt::red);
    const QString png = dir.filePath("pic.png");
    ASSERT_TRUE(img.save(png));
    // The image lies within the paper, so placing it must leave the drawing rectangle as it was.
    const CKDReg2D rect = w->GetDrawRect();
    ASSERT_EQ(w->AddImage(png, {150, 60}, 0.0, 40, 20), 1);
    EXPECT_EQ(w->GetDrawRect().vmin.x, rect.vmin.x);
    EXPECT_EQ(w->GetDrawRect().vmax.y, rect.vmax.y);
    EXPECT_EQ(w->AddImage(dir.filePath("missing.png"), {150, 60}, 0.0, 40, 20), 0);
    EXPECT_EQ(w->AddImage(QString(), {150, 60}, 0.0, 40, 20), 0);
    EXPECT_EQ(w->AddImage(dir.path(), {150, 60}, 0.0, 40, 20), 0) << "a folder";
    w->SetLayer(0);
    const QString pdf = dir.filePath("text.pdf");
    ASSERT_EQ(w->SavePDF(pdf), 1);
    const int check = qpdfCheck(pdf);
    // Without qpdf only this check is left out. The test is not skipped, because the font and
    // rendering checks below use other tools.
    if (check != -2) {
        EXPECT_EQ(check, 0);
    }
    // The faces are embedded (as subsets).
    const QString fonts = QStandardPaths::findExecutable("pdffonts");
    if (!fonts.isEmpty()) {
        QByteArray list;
        ASSERT_EQ(runTool(fonts, {pdf}, &list), 0);
        // The first two rows of pdffonts are the column heads and the dashes below them.
        const QStringList rows = QString::fromLatin1(list).split('\n', Qt::SkipEmptyParts).mid(2);
        EXPECT_FALSE(rows.isEmpty());
        for (const QString& row : rows) {
            const QStringList cols = row.simplified().split(' ');
            ASSERT_GE(cols.size(), 5) << row.toStdString();
            // The columns are counted from the end, because a type such as "CID TrueType" contains
            // a space. The last five are emb, sub, uni and the two numbers of the object.
            EXPECT_EQ(cols.at(cols.size() - 5), "yes") << "embedded: " << row.toStdString();
        }
    }
    const QImage page = renderPdf(pdf, dir.path(), 50);
    if (page.isNull()) GTEST_SKIP() << "pdftoppm is not installed";
    const double k = 50 / 25.4;
    // The position is the text's top left: the text hangs below it.
    EXPECT_GT(inked(page, QRect(int(20 * k), int(page.height() - 150 * k), int(60 * k), int(11 * k))), 50)
        << "the text is drawn";
    // This area covers y from 160 down to 151, which leaves 1 mm free above the text's top at 150.
    EXPECT_EQ(inked(page, QRect(int(20 * k), int(page.height() - 160 * k), int(60 * k), int(9 * k))), 0)
        << "nothing above its top";
    const QRgb mid = page.pixel(int(150 * k), int(page.height() - 60 * k));
    // White paper has high red too, so the low green is what shows that the dot is on the picture.
    EXPECT_GT(qRed(mid), 200);
    EXPECT_LT(qGreen(mid), 60);
    EXPECT_EQ(inked(page, QRect(int(100 * k), int(page.height() - 60 * k), int(20 * k), 2)), 0)
        << "nothing left of the image";
    page.save(tvtest::artifactPath("export_pdf_text_image.png"), "PNG");
}
