// A picture on the clipboard pasted with the paste command: one embedded object with the
// picture, placed with its lower-left corner on the click, kept through undo, redo and the
// native record; truncated or oversized pictures paste nothing.

#include "opmove_support.h"

#include "cmd/ops/core/op_doc.h"
#include "db/core/cntr_item.h"
#include "db/special/ole_ent.h"
#include "platform/file.h"
#include "tests/support/test_env.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QPainter>

namespace pastepicture {

using movetest::MoveTest;

// The buffer writes straight into bytes. PNG also stores the dots per metre, and so the picture's
// physical size travels with it.
QByteArray pngOf(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The bytes are set under their MIME type as they are, without passing through an image, so broken
// files reach the clipboard unchanged. The clipboard takes ownership of data.
void putOnClipboard(const QByteArray& png) {
    auto* data = new QMimeData;
    data->setData(QStringLiteral("image/png"), png);
    QGuiApplication::clipboard()->setMimeData(data);
}

class PastePictureTest : public MoveTest {
protected:
    void SetUp() override {
        MoveTest::SetUp();
        if (HasFatalFailure()) return;
        // Entity 0, so that a pasted object is expected at index 1.
        addLine({0, 0}, {5, 0});
        picture = QImage(40, 20, QImage::Format_RGB32);
        picture.fill(Qt::white);
        QPainter p(&picture);
        // Red at the upper left and blue at the lower right: a picture flipped in either direction
        // or turned by 180 degrees would not compare equal.
        p.fillRect(0, 0, 20, 10, Qt::red);
        p.fillRect(20, 10, 20, 10, Qt::blue);
        // Painting has to end before the picture is changed further or copied.
        p.end();
        // 100 dots per mm: 0.4 x 0.2 mm.
        picture.setDotsPerMeterX(100000);
        picture.setDotsPerMeterY(100000);
    }
    void paste(const tagDVT2D& at) {
        // The alias declared further down is already known here, because member function bodies
        // see the whole class.
        start(new CZilDocPasteOp, 1015);
        clickAt(at);
        spin(30);
    }
    using CZilDocPasteOp = CKOpPaste;
    // Null when entity i is of another type, so the tests assert the result before using it.
    CZlOleEnt* oleAt(int i) const { return dynamic_cast<CZlOleEnt*>(entity(i)); }
    QImage picture;
};

TEST_F(PastePictureTest, APngBecomesOneEmbeddedObjectOnTheClick) {
    putOnClipboard(pngOf(picture));
    const int steps = undoSteps();
    paste({10, 20});
    ASSERT_EQ(entityCount(), 2);
    CZlOleEnt* ole = oleAt(1);
    ASSERT_NE(ole, nullptr);
    ASSERT_NE(ole->thisCntrItem(), nullptr);
    EXPECT_EQ(ole->thisCntrItem()->GetItemType(), CZilCntrItem::OT_STATIC);
    // Decoding may yield another pixel format; both sides are brought to RGB32 so that only the
    // pixels are compared.
    EXPECT_EQ(ole->thisCntrItem()->ckGetPicture().convertToFormat(QImage::Format_RGB32), picture);
    CSize extent;
    ASSERT_TRUE(ole->thisCntrItem()->GetExtent(&extent));
    EXPECT_EQ(extent, CSize(40, 20)) << "0.4 x 0.2 mm in 0.01 mm";
    EXPECT_NEAR(ole->m_vtOrg.x, 10, 1e-9);
    EXPECT_NEAR(ole->m_vtOrg.y, 20, 1e-9);
    EXPECT_GT(ole->m_dWidth, 0.0);
    // 20 pixels by 40 gives 0.5. The size in the drawing is not fixed here, only its proportion.
    EXPECT_NEAR(ole->m_dHeight / ole->m_dWidth, 0.5, 1e-9);
    EXPECT_EQ(undoSteps(), steps + 1);
    EXPECT_TRUE(boxes().empty());
    // The object about 200 pixels wide in the middle of the view.
    setScale(200.0 / ole->m_dWidth, {ole->m_vtOrg.x + ole->m_dWidth / 2, ole->m_vtOrg.y + ole->m_dHeight / 2});
    view->repaint();
    EXPECT_TRUE(view->grab().toImage().save(tvtest::artifactPath(QStringLiteral("oppaste_picture.png"))));
    // Undo takes it away; redo brings it back on the click.
    USHORT type = 0;
    // The redo below has to restore the embedded item with its picture, not just an entity at the
    // same place.
    ASSERT_TRUE(base()->ckOnEditUndo(type));
    EXPECT_EQ(entityCount(), 1);
    ASSERT_TRUE(base()->ckOnEditRedo(type));
    ASSERT_EQ(entityCount(), 2);
    ASSERT_NE(oleAt(1), nullptr);
    EXPECT_NEAR(oleAt(1)->m_vtOrg.x, 10, 1e-9);
    ASSERT_NE(oleAt(1)->thisCntrItem(), nullptr);
    EXPECT_EQ(oleAt(1)->thisCntrItem()->ckGetPicture().convertToFormat(QImage::Format_RGB32), picture);
    // The native record keeps it byte for byte, picture included.
    plat::CMemFile out;
    oleAt(1)->ckWriteZil(&out, 20);
    const std::vector<BYTE> first(out.data(), out.data() + out.GetLength());
    // Reads from the memory of first, which must stay alive and unchanged until the last
    // comparison.
    plat::CMemFile in(first.data(), UINT(first.size()));
    CZlOleEnt back;
    ASSERT_EQ(back.ckReadZil(&in, 20), 1);
    ASSERT_NE(back.thisCntrItem(), nullptr);
    EXPECT_EQ(back.thisCntrItem()->ckGetPicture().convertToFormat(QImage::Format_RGB32), picture);
    EXPECT_EQ(back.thisCntrItem()->ckGetStream(), oleAt(1)->thisCntrItem()->ckGetStream());
    plat::CMemFile again;
    // Writing, reading and writing again must give the same bytes, so a field lost or altered on
    // the way shows even if no check above names it. The same argument 20 is used throughout.
    back.ckWriteZil(&again, 20);
    EXPECT_EQ(std::vector<BYTE>(again.data(), again.data() + again.GetLength()), first);
}

TEST_F(PastePictureTest, IntoAnEmptyDrawing) {
    USHORT type = 0;
    // Takes back the fixture's line, the only entity, so the pasted object becomes entity 0.
    ASSERT_TRUE(base()->ckOnEditUndo(type));
    ASSERT_EQ(entityCount(), 0);
    putOnClipboard(pngOf(picture));
    paste({-3, 4});
    ASSERT_EQ(entityCount(), 1);
    ASSERT_NE(oleAt(0), nullptr);
    EXPECT_NEAR(oleAt(0)->m_vtOrg.x, -3, 1e-9);
    EXPECT_NEAR(oleAt(0)->m_vtOrg.y, 4, 1e-9);
}

TEST_F(PastePictureTest, UnreadablePicturesPasteNothing) {
    answerBoxes(IDOK);
    const QByteArray png = pngOf(picture);
    // A PNG whose header claims 100000 x 100000 pixels (width and height after the signature
    // and the IHDR length and type).
    QByteArray huge = png;
    // 100000 is 0x000186A0, stored with the high byte first: 1 * 65536 + 134 * 256 + 160.
    const char side[4] = {0, 1, char(0x86), char(0xA0)};
    // 8 bytes of signature, 4 of length and 4 of type put the width at offset 16 and the height at
    // 20.
    huge.replace(16, 4, side, 4);
    huge.replace(20, 4, side, 4);
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const Case cases[] = {{"truncated", png.left(png.size() / 2)}, {"oversized", huge}, {"empty", QByteArray()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        putOnClipboard(c.bytes);
        // The count before the paste; exactly one further message is allowed for each picture.
        const size_t shown = boxes().size();
        const int steps = undoSteps();
        paste({0, 0});
        EXPECT_EQ(entityCount(), 1);
        EXPECT_EQ(undoSteps(), steps);
        ASSERT_EQ(boxes().size(), shown + 1);
        EXPECT_EQ(boxes().back().messageId, 3052u);
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "the paste's wait cursor has ended";
    }
}

} // namespace pastepicture
