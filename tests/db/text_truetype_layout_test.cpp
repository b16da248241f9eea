// TrueType texts as drawn and measured: the same boxes in programs without any application
// object, the character spacing in the box, vertical faces, records of extreme sizes, and
// only the visible characters of a long text drawn.

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/env.h"
#include "db/core/line.h"
#include "db/draw/kdc.h"
#include "db/draw/painter_dc.h"
#include "db/draw/record_dc.h"
#include "db/geom/reg2d.h"
#include "db/text/atext.h"
#include "db/text/face_metrics.h"
#include "db/text/font.h"
#include "db/text/font_subst.h"
#include "db/text/font_table.h"
#include "db/text/text_measure.h"
#include "draw_test_support.h"
#include "platform/file.h"
#include "text_entity_support.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <memory>
#include <limits>
#include <random>
#include <string>
#include <vector>

using namespace texttest;

namespace {

// A TrueType record of the drawing's font list (1 "ＭＳ 明朝", 2 "ＭＳ ゴシック").
_CZlFont trueFont(double h, int index = 2, double spacing = 0.0) {
    _CZlFont f = strokeFont(h, h, spacing, h / 5, 1);
    f.m_iFont = index;
    return f;
}

bool haveJapaneseFaces() { return !kResolveFontFace(QStringLiteral("ＭＳ ゴシック")).isEmpty(); }

// A recording surface of a drawing at ppu pixels a unit, the world origin at (100, 1000).
struct LayoutSurface {
    LayoutSurface(CZlBase* base, double ppu) : rec(4000, 2000) {
        dc.kInit(100, 1000, ppu, -ppu);
        dc.kOnViewDraw(nullptr, &rec, CRect(0, 0, 4000, 2000), CRect(0, 0, 4000, 2000));
        dc.coSetDbBase(base);
    }
    std::vector<const CDrawRecord*> texts() const {
        std::vector<const CDrawRecord*> out;
        for (const CDrawRecord& r : rec.records())
            if (r.kind == CDrawRecord::TEXT) out.push_back(&r);
        return out;
    }
    CRecordDC rec;
    CKDC dc;
};

QByteArray drawingBytes(CZlBase& db) {
    plat::CMemFile out(1 << 16);
    plat::CArchive ar(&out, plat::CArchive::store);
    db.ckWrite(ar);
    ar.Close();
    return QByteArray(reinterpret_cast<const char*>(out.data()), qsizetype(out.GetLength()));
}

// The boxes of a drawing's texts as the headless reader prints them.
QString boxesOf(CZlBase& db) {
    QString out;
    const CZlEntGrp* grp = db.thisEntGrpRoot();
    for (int i = 0; i < grp->ckGetEntCn(); ++i)
        if (auto* t = dynamic_cast<CZlAText*>(grp->ckGetEntAt(i))) {
            for (const tagDVT2D& p : t->m_vtBox) out += QString::asprintf("%.17g %.17g ", p.x, p.y);
            out += u'\n';
        }
    return out;
}

class TrueTypeLayout : public drawtest::DrawEnv {};

// A converter or the fuzz target reads drawings without a GUI application: TrueType texts
// are measured from their face files all the same, to the same boxes.
TEST_F(TrueTypeLayout, DrawingsReadWithoutAnApplicationGetTheSameBoxes) {
    CZlBase db(1);
    CZlEntGrp* grp = db.thisEntGrpRoot();
    const int ipa = db.theZlFont().ckAddFont(QStringLiteral("IPAGothic"), CZlFont::KIND_TRUETYPE);
    const int vertical = db.theZlFont().ckAddFont(QStringLiteral("@ＭＳ ゴシック"), CZlFont::KIND_TRUETYPE);
    const int unknown = db.theZlFont().ckAddFont(QStringLiteral("No Such Face"), CZlFont::KIND_TRUETYPE);
    struct Sample {
        int font;
        const char16_t* text;
        double h, spacing;
        BYTE flags;
    } samples[] = {
        {1, u"図面 タイトル", 5, 0.5, 0},
        {2, u"ABCDEFGHIJ", 5, 1, 0},
        {2, u"φ10\uE0821\uE0852\uE086 H7", 3.5, 0.2, _CZlFont::FL_BOLD},
        {ipa, u"一行目\uE084二行目 Latin", 2.5, 0, _CZlFont::FL_ITALIC},
        {vertical, u"縦書き TATE 12", 4, 0.5, 0},
        {unknown, u"Fallback face", 1e-3, 1e-4, 0},
        {2, u"寸法 1.25", 1e5, 1e4, 0},
    };
    int k = 0;
    for (const Sample& s : samples) {
        _CZlFont f = trueFont(s.h, s.font, s.spacing);
        f.m_byFlags = s.flags;
        f.m_vtDir = {std::cos(0.4 * k), std::sin(0.4 * k)};
        CZlAText* t = makeText(grp, {3.0 * k, -2.0 * k}, f, QString::fromUtf16(s.text));
        grp->ckInc(t, 1, 0, nullptr);
        ++k;
    }
    const QByteArray bytes = drawingBytes(db);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("texts.tvg"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    // Read here, with the GUI application of the test program.
    CZlBase again(1);
    {
        plat::CMemFile f(reinterpret_cast<const BYTE*>(bytes.constData()), UINT(bytes.size()));
        plat::CArchive ar(&f, plat::CArchive::load);
        ASSERT_EQ(again.ckRead(ar, 1, 0, 1), 1);
    }
    const QString here = boxesOf(again);
    ASSERT_EQ(here.count(u'\n'), int(std::size(samples)));
    // Every text has a box of its own size.
    for (int i = 0; i < again.thisEntGrpRoot()->ckGetEntCn(); ++i) {
        auto* t = dynamic_cast<CZlAText*>(again.thisEntGrpRoot()->ckGetEntAt(i));
        ASSERT_NE(t, nullptr);
        double w = 0, h = 0;
        _kGetBoxVolume(t->m_vtBox, &w, &h);
        EXPECT_GT(w, t->m_font.m_dHeight) << i;
        EXPECT_GE(h, t->m_font.m_dHeight * (1 - 1e-12)) << i;
    }
    // And in a child process with no application object at all.
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--text-boxes"), path});
    ASSERT_TRUE(child.waitForFinished(60000));
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << child.readAllStandardError().toStdString();
    EXPECT_EQ(child.exitCode(), 0);
    EXPECT_EQ(QString::fromUtf8(child.readAllStandardOutput()), here);
}

// The character spacing is drawn, so it is measured: ten letters of height 5 and spacing 1
// end at 9 spacings past their ten widths, and a pick on the drawn last letter finds the text.
TEST_F(TrueTypeLayout, SpacingIsInTheBoxAndTheLastLetterIsPicked) {
    if (!haveJapaneseFaces()) GTEST_SKIP() << "no Japanese TrueType face is installed";
    CZlBase db(1);
    CZlEntGrp* grp = db.thisEntGrpRoot();
    for (double scale : {1e-3, 1.0, 1e3, 1e7}) {
        SCOPED_TRACE(scale);
        const double h = 5 * scale, s = 1 * scale;
        const std::u16string text = u"ABCDEFGHIJ";
        tyTEXTVOL plain;
        const _CZlFont f0 = trueFont(h, 2, 0);
        _kGetTextVolumeTFA(0, text.c_str(), &f0, u"ＭＳ ゴシック", kZlTextRatioNoBase, &plain, 0, 0, 0);
        // The half-width letters of the Gothic face are half an em wide.
        EXPECT_NEAR(plain.m_dWidth, 25 * scale, 1e-9 * scale);
        auto t = std::unique_ptr<CZlAText, CKObjZilDel>(makeText(grp, {0, 0}, trueFont(h, 2, s), QString::fromStdU16String(text)));
        double w = 0, bh = 0;
        _kGetBoxVolume(t->m_vtBox, &w, &bh);
        EXPECT_NEAR(w, 34 * scale, 1e-9 * scale);
        // Where the surface draws the J: its cell starts 9 letters and 9 spacings in.
        LayoutSurface sf(&db, 40 / scale);
        sf.dc.kDrawTextTF(&t->m_vtRef, nullptr, int(text.size()) + 1, text.c_str(), &t->m_font, 0, 1, 0, 1, nullptr);
        const auto drawn = sf.texts();
        ASSERT_EQ(drawn.size(), text.size());
        tagDVT2D j;
        sf.dc.kDCtoMM(drawn.back()->pts[0], j);
        EXPECT_NEAR(j.x, 31.5 * scale, 0.05 * scale);
        int part = 0;
        double dist = 0;
        const tagDVT2D onJ{j.x + 1.25 * scale, 2.5 * scale};
        EXPECT_EQ(t->ckSelect(&onJ, &part, &dist), 1);
    }
}

// Random texts with layout controls, spacing, italics and numeric decimals at every scale: the
// box reaches exactly as far as the farthest character drawn, and every character starts
// within it.
TEST_F(TrueTypeLayout, BoxEndsWhereTheDrawnCharactersEnd) {
    if (!haveJapaneseFaces()) GTEST_SKIP() << "no Japanese TrueType face is installed";
    CZlBase db(1);
    const std::u16string pool = u"AbXyz019.. 漢字あア\uE082\uE083\uE085\uE086\uE087\uE088\uE089\uE08A\uE08C\uE080";
    std::mt19937 rng(44);
    std::uniform_real_distribution<double> uni(0, 1);
    int checked = 0;
    for (double scale : {1e-3, 1.0, 1e3, 1e7}) {
        for (int round = 0; round < 60; ++round) {
            std::u16string text;
            const int n = 1 + int(rng() % 10);
            for (int i = 0; i < n; ++i) text += pool[rng() % pool.size()];
            const double h = scale * (0.5 + 4.5 * uni(rng));
            _CZlFont f = trueFont(h, 1 + int(rng() % 2), h * 0.5 * uni(rng));
            if (rng() % 3 == 0) f._ckSetItalicTextOn();
            if (rng() % 4 == 0) f._ckSetBoldTextOn();
            const int numeric = int(rng() % 2);
            const double ppu = 60 / h;
            LayoutSurface sf(&db, ppu);
            tagDVT2D box[4];
            const tagDVT2D at{0, 0};
            sf.dc.kDrawTextTF(&at, nullptr, int(text.size()) + 1, text.c_str(), &f, numeric, 1, 0, 1, box);
            const auto drawn = sf.texts();
            if (drawn.empty()) continue;
            const double width = box[1].x - box[0].x;
            const std::u16string face = f.ohGetFontName(&db).toStdU16String();
            double reach = -1e300;
            for (const CDrawRecord* r : drawn) {
                tagDVT2D p;
                sf.dc.kDCtoMM(r->pts[0], p);
                // The character's own extent at the size it was drawn.
                _CZlFont one = f;
                one.m_dHeight = r->font.pixelSize() / ppu;
                tyTEXTVOL v;
                const std::u16string ch = r->text.toStdU16String();
                _kGetTextVolumeTFA(2, ch.c_str(), &one, face.c_str(), kZlTextRatioNoBase, &v, 0, 0, 0);
                EXPECT_GE(p.x - box[0].x, -0.02 * h) << QString::fromStdU16String(text).toStdString();
                reach = std::max(reach, p.x - box[0].x + v.m_dWidth);
            }
            EXPECT_NEAR(reach, width, 0.02 * h)
                << "scale " << scale << " text " << QString::fromStdU16String(text).toUtf8().toHex().toStdString()
                << " italic " << f.ckIsItalicText() << " numeric " << numeric << " S " << f.m_dCharPitch;
            ++checked;
        }
    }
    EXPECT_GT(checked, 150);
}

// A face without Japanese characters measures them as the face they are drawn from (the one
// fontconfig falls back to): a full em each, as the Japanese face measures them.
TEST_F(TrueTypeLayout, CharactersAFaceLacksMeasureAsTheirFallback) {
    if (!haveJapaneseFaces()) GTEST_SKIP() << "no Japanese TrueType face is installed";
    const _CZlFont f = trueFont(10, 2, 0);
    auto width = [&](const char16_t* face, const char16_t* text) {
        tyTEXTVOL v;
        _kGetTextVolumeTFA(0, text, &f, face, kZlTextRatioNoBase, &v, 0, 0, 0);
        return v.m_dWidth;
    };
    for (const char16_t* face : {u"No Such Face", u"ＭＳ ゴシックXXXXXXXXXXXXXXXXXXXXXXXXXXX"}) {
        EXPECT_NEAR(width(face, u"図面"), 20, 0.5);
        EXPECT_NEAR(width(face, u"図面"), width(u"ＭＳ ゴシック", u"図面"), 0.5);
    }
}

// The surface's measure of a TrueType text follows the plot scale and device units in every
// size the drawing scales, the spacing too: the box of what the surface draws.
TEST_F(TrueTypeLayout, SurfaceMeasureScalesTheSpacingAsTheDrawingDoes) {
    if (!haveJapaneseFaces()) GTEST_SKIP() << "no Japanese TrueType face is installed";
    for (double scale : {1e-3, 0.5, 4.0, 1e5}) {
        SCOPED_TRACE(scale);
        CZlBase db(1);
        ASSERT_TRUE(db.ckGetCZlEnv()->ckSetPScaleEx(scale));
        const _CZlFont f = trueFont(5, 2, 1);
        const std::u16string text = u"ABCDEFGHIJ";
        LayoutSurface sf(&db, 8 / scale);
        tyTEXTVOL world, device;
        sf.dc.kGetTextVolumeTF(int(text.size()) + 1, text.c_str(), &f, &world, 1, 0);
        EXPECT_NEAR(world.m_dWidth, 34 * scale, 1e-9 * scale);
        // In device units a record of the same sizes in pixels measures the same in pixels.
        _CZlFont px = f;
        px.ckScaleFont(8 / scale);
        sf.dc.kGetTextVolumeTF(int(text.size()) + 1, text.c_str(), &px, &device, 0, 0);
        EXPECT_NEAR(device.m_dWidth, 34, 1e-9);
        // The box drawn is the box measured.
        tagDVT2D box[4];
        const tagDVT2D at{0, 0};
        sf.dc.kDrawTextTF(&at, nullptr, int(text.size()) + 1, text.c_str(), &f, 0, 1, 0, 1, box);
        EXPECT_NEAR(box[1].x - box[0].x, world.m_dWidth, 1e-9 * scale);
    }
}

// "@" faces of vertical texts: the face is its horizontal one, and full-width characters stand
// upright in the column while half-width Latin lies along it.
TEST_F(TrueTypeLayout, VerticalFacesStandFullWidthCharactersUpright) {
    if (!haveJapaneseFaces()) GTEST_SKIP() << "no Japanese TrueType face is installed";
    EXPECT_EQ(kResolveFontFace(QStringLiteral("@ＭＳ ゴシック")), kResolveFontFace(QStringLiteral("ＭＳ ゴシック")));
    CZlBase db(1);
    const int vertical = db.theZlFont().ckAddFont(QStringLiteral("@ＭＳ ゴシック"), CZlFont::KIND_TRUETYPE);
    _CZlFont f = trueFont(10, vertical, 1);
    f.m_vtDir = {0, -1};
    const std::u16string text = u"縦書き TATE 12";
    LayoutSurface sf(&db, 4);
    const tagDVT2D at{100, 200};
    tagDVT2D box[4];
    sf.dc.kDrawTextTF(&at, nullptr, int(text.size()) + 1, text.c_str(), &f, 0, 1, 0, 1, box);
    const auto drawn = sf.texts();
    ASSERT_EQ(drawn.size(), text.size());
    const QString gothic = kResolveFontFace(QStringLiteral("ＭＳ ゴシック"));
    for (size_t i = 0; i < drawn.size(); ++i) {
        const bool full = i < 3;
        EXPECT_EQ(drawn[i]->escapement, full ? 0 : 2700) << i;
        EXPECT_EQ(drawn[i]->font.family(), gothic) << i;
    }

    // On an image: every inked pixel lies in the measured box, and the column is as wide as
    // a character is high.
    CZlBase* base = &db;
    QImage image(300, 700, QImage::Format_RGB32);
    image.fill(Qt::white);
    CImageDC idc(&image);
    CKDC dc;
    dc.kInit(-350, 1030, 5, -5);
    dc.kOnViewDraw(nullptr, &idc, CRect(0, 0, 300, 700), CRect(0, 0, 300, 700));
    dc.coSetDbBase(base);
    dc.kBeginDraw();
    dc._ckSelectNewPen(1, 0x000000);
    tagDVT2D b[4];
    dc.kDrawTextTF(&at, nullptr, int(text.size()) + 1, text.c_str(), &f, 0, 1, 0, 1, b);
    dc._ckDrawBox(b);
    dc.kEndDraw();
    drawtest::keepImage(image, "truetype_vertical_face.png");
    CPoint c0, c2;
    dc.kMMtoIDC(b[0], c0);
    dc.kMMtoIDC(b[2], c2);
    const QRect boxPx = QRect(QPoint(std::min(c0.x, c2.x), std::min(c0.y, c2.y)),
                              QPoint(std::max(c0.x, c2.x), std::max(c0.y, c2.y)))
                            .adjusted(-2, -2, 2, 2);
    int outside = 0, ink = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128) {
                ++ink;
                outside += !boxPx.contains(x, y);
            }
    EXPECT_GT(ink, 200);
    EXPECT_EQ(outside, 0);
    EXPECT_NEAR(boxPx.width(), 10 * 5 + 4, 6);
}

// Records of finite but extreme sizes and directions still open, and their texts get boxes
// that a view can zoom to; records of ordinary values keep every bit.
TEST_F(TrueTypeLayout, ExtremeFontValuesOpenAndStayWithinReach) {
    const double big = std::numeric_limits<double>::max();
    struct Case {
        const char* name;
        tagDVT2D dir;
        double h, w, s, ls, offY, offX, clip;
    } cases[] = {
        {"huge direction", {1e308, 1e308}, 5, 5, 1, 1, 0, 0, 1},
        {"largest direction", {big, -big}, 5, 5, 1, 1, 0, 0, 1},
        {"no direction", {0, 0}, 5, 5, 1, 1, 0, 0, 1},
        {"long direction", {3, 4}, 5, 5, 1, 1, 0, 0, 1},
        {"huge height", {1, 0}, 1e300, 5, 1, 1, 0, 0, 1},
        {"huge negative width", {1, 0}, 5, -1e300, 1, 1, 0, 0, 1},
        {"huge spacings", {0, 1}, 5, 5, 1e300, 1e300, 0, 0, 1},
        {"huge offsets", {1, 0}, 5, 5, 1, 1, 1e300, -1e300, 1},
        {"huge clip margin", {1, 0}, 5, 5, 1, 1, 0, 0, 1e300},
    };
    for (int kind : {0, 2}) { // stroke font 0 and the Gothic face
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (kind ? " truetype" : " stroke"));
            _CZlFont f = trueFont(5, kind);
            f.m_vtDir = c.dir;
            f.m_dHeight = c.h;
            f.m_dWidth = c.w;
            f.m_dCharPitch = c.s;
            f.m_dLinePitch = c.ls;
            f.m_dRefOffY = c.offY;
            f.m_dRefOffX = c.offX;
            f.m_dClipRatio = c.clip;
            f._ckSetClipTextOn();
            // Read from a drawing file's record.
            plat::CMemFile mem(256);
            f.ckWriteZil(&mem, 20);
            mem.SeekToBegin();
            _CZlFont read;
            ASSERT_EQ(read.ckReadZil(&mem, 20), 1);
            EXPECT_NEAR(std::hypot(read.m_vtDir.x, read.m_vtDir.y), 1.0, 1e-12);
            for (double v : {read.m_dHeight, read.m_dWidth, read.m_dCharPitch, read.m_dLinePitch, read.m_dRefOffX,
                             read.m_dRefOffY})
                EXPECT_LE(std::fabs(v), _CZlFont::kMaxSize);
            EXPECT_LE(read.m_dClipRatio, _CZlFont::kMaxClipRatio);
            // A drawing of a line and the text as it came in (say from an exchange file): the
            // drawing's extent stays finite and within reach of a view.
            CZlBase db(1);
            CZlEntGrp* grp = db.thisEntGrpRoot();
            grp->ckInc(new CZlLine(_CZlEntAttr(), {0, 0}, {100, 50}), 1, 0, nullptr);
            grp->ckInc(makeText(grp, {10, 10}, f, QStringLiteral("寸法 ABC")), 1, 0, nullptr);
            CKDReg2D ext;
            ASSERT_TRUE(grp->ckGetReg2D(&ext));
            for (double v : {ext.vmin.x, ext.vmin.y, ext.vmax.x, ext.vmax.y}) {
                EXPECT_TRUE(std::isfinite(v));
                EXPECT_LE(std::fabs(v), 1e13);
            }
        }
    }
    // Ordinary values are kept bit for bit.
    _CZlFont f = trueFont(3.5, 2, 0.35);
    f.m_vtDir = {std::cos(0.3), std::sin(0.3)};
    const _CZlFont before = f;
    EXPECT_EQ(f.ckLimitFont(), 0);
    EXPECT_EQ(f, before);
}

// A long text seen through a small update rectangle: the characters there are drawn as the
// whole text draws them, those far outside not at all, and the box is the same.
TEST_F(TrueTypeLayout, OnlyTheVisibleCharactersOfALongTextAreDrawn) {
    if (!haveJapaneseFaces()) GTEST_SKIP() << "no Japanese TrueType face is installed";
    CZlBase db(1);
    std::u16string text;
    for (int line = 0; line < 120; ++line) {
        if (line) text += u"\r\n";
        // Underlines that begin on one line and run on to the next, superscripts, kana.
        text += line % 7 == 3 ? u"\uE08AUnder" : u"Line";
        text += u"\u3042\u30A2" + std::u16string(line % 5, u'x') + u"\uE0822\uE086 " + std::u16string(1, char16_t(u'0' + line % 10));
    }
    for (const tagDVT2D dir : {tagDVT2D{1, 0}, tagDVT2D{std::cos(0.5), std::sin(0.5)}}) {
        for (int code : {1, 5}) {
            SCOPED_TRACE(code);
            _CZlFont f = trueFont(4, 2, 0.5);
            f.m_vtDir = dir;
            f.m_byPlace = BYTE(code);
            f._ckSetRefPerLine(1);
            const tagDVT2D at{300, -200};
            auto drawIn = [&](const CRect& update, tagDVT2D* box) {
                auto sf = std::make_unique<LayoutSurface>(&db, 2);
                sf->dc.kOnViewDraw(nullptr, &sf->rec, CRect(0, 0, 4000, 2000), update);
                sf->dc.kDrawTextTF(&at, nullptr, int(text.size()) + 1, text.c_str(), &f, 0, 1, 0, 1, box);
                return sf;
            };
            tagDVT2D fullBox[4], partBox[4];
            const auto full = drawIn(CRect(0, 0, 4000, 2000), fullBox);
            ASSERT_GT(full->texts().size(), 1000u);
            // A window round a character in the middle of the text.
            const CPoint mid = full->texts()[full->texts().size() / 2]->pts[0];
            const CRect window(mid.x - 50, mid.y - 30, mid.x + 50, mid.y + 30);
            const auto part = drawIn(window, partBox);
            for (int k = 0; k < 4; ++k) {
                EXPECT_EQ(fullBox[k].x, partBox[k].x);
                EXPECT_EQ(fullBox[k].y, partBox[k].y);
            }
            const auto all = full->texts(), seen = part->texts();
            EXPECT_LT(seen.size(), all.size() / 5);
            auto sameAs = [](const CDrawRecord* a, const CDrawRecord* b) {
                return a->text == b->text && a->pts[0] == b->pts[0] && a->escapement == b->escapement &&
                       a->font.pixelSize() == b->font.pixelSize();
            };
            // What is drawn is drawn as in the whole text.
            for (const CDrawRecord* r : seen)
                EXPECT_TRUE(std::any_of(all.begin(), all.end(), [&](const CDrawRecord* a) { return sameAs(a, r); }))
                    << r->text.toStdString() << " at " << r->pts[0].x << ", " << r->pts[0].y;
            // What stands well inside the window is drawn.
            const CRect inner(window.left + 10, window.top + 10, window.right - 10, window.bottom - 10);
            int inside = 0;
            for (const CDrawRecord* a : all)
                if (inner.PtInRect(a->pts[0])) {
                    ++inside;
                    EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [&](const CDrawRecord* r) { return sameAs(a, r); }))
                        << a->text.toStdString() << " at " << a->pts[0].x << ", " << a->pts[0].y;
                }
            EXPECT_GT(inside, 10);
            // A window away from the text draws none of it.
            tagDVT2D box[4];
            EXPECT_TRUE(drawIn(CRect(3000, 0, 3100, 100), box)->texts().empty());
        }
    }
}

} // namespace
