// The view's clipboard through the real main window: Ctrl+C puts the selection as the drawing
// block with its picture (PNG and SVG covering the selection widened by 5 mm and at least 15
// pixels; a black screen drawn black on white while the screen keeps its colours), or the
// stored data of the one embedded object selected; Ctrl+X copies, deletes and redraws; the
// enabling of copy, cut and paste follows the selection and the clipboard.

#include "appshell_support.h"
#include "op_fixture.h"

#include "cmd/app/cmd_ids.h"
#include "cmd/app/srvr_item.h"
#include "cmd/ops/core/op_doc.h"
#include "db/core/cntr_item.h"
#include "db/core/ent_grp.h"
#include "db/core/line.h"
#include "db/draw/kdc.h"
#include "db/special/ole_ent.h"
#include "ui/kit/frame_ids.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QXmlStreamReader>

#include <cmath>

namespace {

// The enabling a command's update handler gives.
struct ClipCmdUI : CCmdUI {
    explicit ClipCmdUI(UINT id) { m_nID = id; }
    void Enable(BOOL on = TRUE) override { enabled = on; }
    void SetCheck(int c) override { checked = c; }
    void SetRadio(BOOL) override {}
    void SetText(const QString&) override {}
    int enabled = -1;
    int checked = -1;
};

const QMimeData* clipData() { return QGuiApplication::clipboard()->mimeData(); }

// Dark pixels (every channel below 128) of an image.
int darkPixels(const QImage& img) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb c = img.pixel(x, y);
            n += (qRed(c) < 128 && qGreen(c) < 128 && qBlue(c) < 128) ? 1 : 0;
        }
    return n;
}

// Width and height of the root "svg" element in millimetres and of its view box; the count
// of drawing elements.
struct SvgFacts {
    double widthMM = 0, heightMM = 0, boxW = 0, boxH = 0;
    int shapes = 0;
};
SvgFacts svgFacts(const QByteArray& svg) {
    SvgFacts f;
    QXmlStreamReader r(svg);
    while (!r.atEnd()) {
        r.readNext();
        if (!r.isStartElement()) continue;
        if (r.name() == u"svg") {
            f.widthMM = r.attributes().value(QStringLiteral("width")).toString().chopped(2).toDouble();
            f.heightMM = r.attributes().value(QStringLiteral("height")).toString().chopped(2).toDouble();
            const QStringList box = r.attributes().value(QStringLiteral("viewBox")).toString().split(QLatin1Char(' '));
            if (box.size() == 4) {
                f.boxW = box[2].toDouble();
                f.boxH = box[3].toDouble();
            }
        } else {
            ++f.shapes;
        }
    }
    EXPECT_FALSE(r.hasError()) << r.errorString().toStdString();
    return f;
}

class ClipTest : public optest::OpFixture {
protected:
    void TearDown() override {
        // The screen scheme back to white.
        CKDC::sm_ckUI.kInit(0);
        CZilView::sm_rgbBack = 0xFFFFFF;
        OpFixture::TearDown();
    }
    // Lines added and selected; their indexes.
    std::vector<int> addSelected(std::initializer_list<std::pair<tagDVT2D, tagDVT2D>> lines) {
        std::vector<int> out;
        for (const auto& l : lines) out.push_back(addLine(l.first, l.second));
        for (int i : out) group()->ckIncSel(i);
        return out;
    }
    template <class Target>
    int enabled(Target* target, UINT id) {
        ClipCmdUI ui(id);
        target->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &ui);
        return ui.enabled;
    }
    static QImage clipImage() { return QImage::fromData(clipData()->data(QStringLiteral("image/png")), "PNG"); }
    void copyKeys() {
        keyClick(Qt::Key_C, Qt::ControlModifier);
        spin(20);
    }
};

// The block on the clipboard reads back as the selection, and the picture covers the
// selection's region widened by 5 mm and by the 15-pixel pen margin, at every scale; an
// entity that is not selected does not change the picture.
TEST_F(ClipTest, CtrlCPutsTheSelectionAndItsPicture) {
    const double sizes[] = {1e-3, 1.0, 1e3, 1e7};
    for (double s : sizes) {
        SCOPED_TRACE(s);
        // The lines of the earlier scales stay, not selected.
        group()->ckExSelectAll(0, 0, 0, 0);
        const double ppu = 200.0 / s;
        setScale(ppu, {0.5 * s, 0.35 * s});
        const std::vector<int> sel = addSelected({{{0, 0}, {s, 0.5 * s}}, {{0.2 * s, -0.3 * s}, {s, s}}});
        QGuiApplication::clipboard()->clear();
        copyKeys();
        const QMimeData* data = clipData();
        ASSERT_NE(data, nullptr);
        ASSERT_TRUE(data->hasFormat(zlclip::mimeType()));
        EXPECT_EQ(group()->ckGetSelCn(), 2) << "the selection stays";
        EXPECT_EQ(base()->m_bSelOnly, 0) << "the selection-only switch is put back";

        // The block read back in another database is the selection.
        {
            CZlBase other;
            const QByteArray block = data->data(zlclip::mimeType());
            plat::CMemFile f(reinterpret_cast<const BYTE*>(block.constData()), UINT(block.size()));
            ASSERT_EQ(other.ckReadFromClipboard(&f), 1);
            CZlEntGrp* g = other.thisEntGrpRoot();
            ASSERT_EQ(g->ckGetEntCn(), 2);
            for (int i = 0; i < 2; ++i) {
                auto* a = dynamic_cast<CZlLine*>(g->ckGetEntAt(i));
                auto* b = dynamic_cast<CZlLine*>(group()->ckGetEntAt(sel[size_t(i)]));
                ASSERT_TRUE(a && b);
                EXPECT_EQ(a->vs().x, b->vs().x);
                EXPECT_EQ(a->vs().y, b->vs().y);
                EXPECT_EQ(a->ve().x, b->ve().x);
                EXPECT_EQ(a->ve().y, b->ve().y);
            }
        }

        // The picture: region (s x 1.3 s) + 5 mm a side, in pixels, + 15 pixels a side.
        const QImage png = clipImage();
        ASSERT_FALSE(png.isNull());
        const double w = (s + 10.0) * ppu + 30.0, h = (1.3 * s + 10.0) * ppu + 30.0;
        const double shrink = std::min(1.0, CZilSrvrItem::kMaxImageSide / std::max(w, h));
        if (shrink < 1.0) {
            EXPECT_EQ(std::max(png.width(), png.height()), CZilSrvrItem::kMaxImageSide);
            EXPECT_NEAR(double(png.width()) / png.height(), w / h, 0.01);
        } else {
            EXPECT_NEAR(png.width(), w, 2.0);
            EXPECT_NEAR(png.height(), h, 2.0);
            EXPECT_GT(darkPixels(png), 100) << "the lines are drawn";
        }
        EXPECT_GE(std::min(png.width(), png.height()), 30);
        // The SVG: ten units a pixel, its size that of the pixels on this screen.
        const SvgFacts svg = svgFacts(data->data(QStringLiteral("image/svg+xml")));
        EXPECT_GE(svg.shapes, 2);
        CRect r10;
        CZilSrvrItem item(doc);
        base()->m_bSelOnly = 1;
        item.ckGetOutputRect(r10, 10.0);
        base()->m_bSelOnly = 0;
        EXPECT_EQ(svg.boxW, r10.Width());
        EXPECT_EQ(svg.boxH, r10.Height());
        const double dpi = view->logicalDpiX();
        EXPECT_NEAR(svg.widthMM, r10.Width() / 10.0 * 25.4 / dpi, 0.02);
        EXPECT_NEAR(svg.heightMM, r10.Height() / 10.0 * 25.4 / dpi, 0.02);
        if (shrink == 1.0) EXPECT_NEAR(svg.boxW, 10.0 * png.width(), 20.0);

        // An unselected line across the region leaves the picture as it was.
        const QByteArray before = data->data(QStringLiteral("image/svg+xml"));
        addLine({-s, 0.25 * s}, {2 * s, 0.25 * s});
        copyKeys();
        EXPECT_EQ(clipData()->data(QStringLiteral("image/svg+xml")), before);
        if (s == 1.0) {
            clipImage().save(tvtest::artifactPath(QStringLiteral("docclip_selection.png")));
            QFile out(tvtest::artifactPath(QStringLiteral("docclip_selection.svg")));
            if (out.open(QIODevice::WriteOnly)) out.write(before);
        }
    }
}

// A single line with no height: the picture is 5 mm and 15 pixels either side of it.
TEST_F(ClipTest, FlatSelectionStillGetsItsMargins) {
    setScale(4.0);
    addSelected({{{-10, 3}, {10, 3}}});
    copyKeys();
    const QImage png = clipImage();
    EXPECT_NEAR(png.width(), 30 * 4.0 + 30, 2.0);
    EXPECT_NEAR(png.height(), 10 * 4.0 + 30, 2.0);
}

// A black screen is put on the clipboard in black on white; the screen stays white on black
// and keeps its operation colour.
TEST_F(ClipTest, BlackScreenIsCopiedBlackOnWhite) {
    CKDC::sm_ckUI.kInit(1);
    CZilView::sm_rgbBack = 0;
    const COLORREF ope = CKUi::sm_rgbOpe, nav = CKUi::sm_rgbNavEnt;
    setScale(4.0);
    addSelected({{{-10, -5}, {10, 5}}, {{-10, 5}, {10, -5}}});
    spin(30);
    copyKeys();
    const QImage png = clipImage();
    ASSERT_FALSE(png.isNull());
    png.save(tvtest::artifactPath(QStringLiteral("docclip_black_screen.png")));
    EXPECT_EQ(png.pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(png.pixel(png.width() - 1, png.height() - 1), qRgb(255, 255, 255));
    EXPECT_GT(darkPixels(png), 50) << "the lines are dark on the white";
    EXPECT_EQ(CKUi::sm_rgbBkg, COLORREF(0));
    EXPECT_EQ(CKUi::sm_rgbFrg, COLORREF(0xFFFFFF));
    EXPECT_EQ(CKUi::sm_rgbOpe, ope);
    EXPECT_EQ(CKUi::sm_rgbNavEnt, nav);
    // The window is painted again in its own colours.
    view->czInvalidDBDraw();
    view->ckInvalidateRect(nullptr, 0);
    spin(30);
    const QImage screen = view->ckGetScreenImage();
    EXPECT_EQ(QColor(screen.pixel(2, 2)), QColor(Qt::black));
}

// Ctrl+X is a copy, the delete of the selection and a redraw: the block is the copy's, the
// lines leave the drawing and the window, and an undo brings them back.
TEST_F(ClipTest, CtrlXCopiesDeletesAndRedraws) {
    setScale(4.0);
    addLine({-20, -20}, {-20, 20});
    addSelected({{{-10, 0}, {10, 0}}, {{0, -8}, {0, 8}}});
    view->czInvalidDBDraw();
    view->repaint();
    spin(30);
    // Pixels of the horizontal line that differ from the background.
    const auto onLine = [&] {
        const QImage& screen = view->ckGetScreenImage();
        const QColor bg = screen.pixelColor(toView({15, 15}));
        int n = 0;
        for (double x = 3; x <= 7; x += 0.5) n += screen.pixelColor(toView({x, 0})) != bg ? 1 : 0;
        return n;
    };
    ASSERT_GE(onLine(), 8) << "the line is on the screen";
    QByteArray expected;
    ASSERT_TRUE(zlclip::selectionBlock(base(), expected));
    keyClick(Qt::Key_X, Qt::ControlModifier);
    spin(40);
    ASSERT_NE(clipData(), nullptr);
    EXPECT_EQ(clipData()->data(zlclip::mimeType()), expected);
    EXPECT_TRUE(clipData()->hasFormat(QStringLiteral("image/png")));
    EXPECT_EQ(group()->ckGetEntCn(), 1);
    EXPECT_TRUE(doc->IsModified());
    view->repaint();
    EXPECT_EQ(onLine(), 0) << "the window is redrawn";
    USHORT type = 0;
    ASSERT_TRUE(base()->ckOnEditUndo(type));
    EXPECT_EQ(group()->ckGetEntCn(), 3);
}

// Copy and cut need a selection under the selection command; paste needs the drawing block
// and is off while the paste command runs.
TEST_F(ClipTest, EnablingFollowsTheSelectionAndTheClipboard) {
    setScale(4.0);
    QGuiApplication::clipboard()->clear();
    const int line = addLine({0, 0}, {10, 0});
    EXPECT_EQ(enabled(view, ID_EDIT_COPY), 0);
    EXPECT_EQ(enabled(view, ID_EDIT_CUT), 0);
    EXPECT_EQ(enabled(doc, ID_EDIT_KPASTE), 0);
    group()->ckIncSel(line);
    EXPECT_EQ(enabled(view, ID_EDIT_COPY), 1);
    EXPECT_EQ(enabled(view, ID_EDIT_CUT), 1);
    // A text on the clipboard is no drawing.
    QGuiApplication::clipboard()->setText(QStringLiteral("text"));
    EXPECT_EQ(enabled(doc, ID_EDIT_KPASTE), 0);
    copyKeys();
    EXPECT_EQ(enabled(doc, ID_EDIT_KPASTE), 1);
    start(new CKOpPaste, ID_EDIT_KPASTE);
    doc->m_nCurrCmdID = ID_EDIT_KPASTE;
    ClipCmdUI ui(ID_EDIT_KPASTE);
    doc->OnCmdMsg(ID_EDIT_KPASTE, CN_UPDATE_COMMAND_UI, &ui);
    EXPECT_EQ(ui.enabled, 0);
    EXPECT_EQ(ui.checked, 1);
}

// The one embedded object selected goes on the clipboard as its stored bytes with its
// drawing block; the view counts it as selected only while the command allows opening it.
TEST_F(ClipTest, OneEmbeddedObjectCopiesItsStoredData) {
    setScale(4.0);
    const QByteArray stored("\x01\x02object bytes\x00\x7f", 16);
    auto* item = new CZilCntrItem(doc);
    {
        plat::CMemFile f(4096);
        {
            plat::CArchive ar(&f, plat::CArchive::store);
            ar << uint32_t(stored.size());
            ar.Write(stored.constData(), UINT(stored.size()));
        }
        f.SeekToBegin();
        plat::CArchive ar(&f, plat::CArchive::load);
        item->Serialize(ar);
    }
    auto* ent = new CZlOleEnt(group());
    ent->ckSetCntrItem(item);
    ent->ckSetPlace({0, 0}, 20, 10);
    base()->ckOnCmdBegin(1, 0, nullptr);
    group()->ckInc(ent, 1, 0, nullptr);
    base()->ckOnCmdEnd(1, nullptr);
    const int index = group()->ckGetEntCn() - 1;
    EXPECT_FALSE(view->IsSelected(item));
    group()->ckIncSel(index);
    copyKeys();
    ASSERT_NE(clipData(), nullptr);
    EXPECT_EQ(clipData()->data(CZilView::kOleObjectMime()), stored);
    EXPECT_TRUE(clipData()->hasFormat(zlclip::mimeType()));
    EXPECT_FALSE(clipData()->hasFormat(QStringLiteral("image/svg+xml"))) << "no picture of the drawing";
    // Under the plain selection command the object cannot be opened: not counted as selected.
    EXPECT_FALSE(view->IsSelected(item));
    EXPECT_FALSE(view->IsSelected(nullptr));
    // A selection command that has picked the object allows opening it.
    struct ObjectPick : CKOperate {
        int ckGetSelKind() override { return 48; }
    };
    start(new ObjectPick, ID_SELECT);
    EXPECT_TRUE(view->IsSelected(item));
    group()->ckExSelectAll(0, 0, 0, 0);
    EXPECT_FALSE(view->IsSelected(item));
}

} // namespace

namespace {

// The item of a drawing without the selection switch: its extent is the view's client area
// in 0.01 mm of this screen, its picture the view's own (an embedded drawing shows what its
// view shows); other aspects have no extent; the document keeps one item.
TEST_F(ClipTest, WholeViewPictureIsWhatTheViewShows) {
    setScale(3.0);
    addLine({-30, -20}, {30, 20});
    addLine({-30, 20}, {30, -20});
    view->czInvalidDBDraw();
    view->repaint();
    spin(20);
    CZilSrvrItem* item = doc->GetEmbeddedItem();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(doc->GetEmbeddedItem(), item);
    CSize size(-1, -1);
    ASSERT_TRUE(item->OnGetExtent(CZilSrvrItem::kAspectContent, size));
    const CRect client = view->ckGetClientRect();
    const double dpi = view->logicalDpiX();
    EXPECT_NEAR(size.cx, client.Width() * 2540.0 / dpi, 1.0);
    EXPECT_NEAR(size.cy, client.Height() * 2540.0 / dpi, 1.0);
    CSize other(7, 7);
    EXPECT_FALSE(item->OnGetExtent(2, other));
    EXPECT_EQ(other, CSize(7, 7));

    const QImage picture = item->ckRenderImage();
    ASSERT_EQ(picture.size(), QSize(client.Width(), client.Height()));
    picture.save(tvtest::artifactPath(QStringLiteral("docclip_whole_view.png")));
    const QImage& screen = view->ckGetScreenImage();
    screen.save(tvtest::artifactPath(QStringLiteral("docclip_whole_view_screen.png")));
    // The window shows the current point's cross at the origin over the picture.
    const QRect cross(toView({0, 0}) - QPoint(9, 9), QSize(19, 19));
    int differ = 0, drawn = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            if (cross.contains(x, y)) continue;
            const QRgb a = picture.pixel(x, y), b = screen.pixel(x, y) | 0xFF000000u;
            drawn += a != qRgb(255, 255, 255) ? 1 : 0;
            differ += a != b ? 1 : 0;
        }
    EXPECT_GT(drawn, 200);
    EXPECT_EQ(differ, 0) << "the picture is the view's";
}

// A drawing without a view: nothing is drawn and the size stays as it was.
TEST_F(ClipTest, ItemWithoutAViewLeavesTheSize) {
    CZilSrvrItem item(nullptr);
    CSize size(3, 4);
    EXPECT_TRUE(item.OnGetExtent(CZilSrvrItem::kAspectContent, size));
    EXPECT_EQ(size, CSize(3, 4));
    EXPECT_TRUE(item.ckRenderImage().isNull());
    EXPECT_TRUE(item.ckRenderSvg().isEmpty());
    QMimeData data;
    EXPECT_EQ(item.ckAddPictureData(data), 0);
    EXPECT_TRUE(data.formats().isEmpty());
}

} // namespace
