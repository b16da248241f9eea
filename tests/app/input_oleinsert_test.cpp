// The insert-object command from the edit menu of the real main window: a PNG and a PDF
// embedded with their bytes and preview, kept through save and reopen; a linked file keeps its
// path only; "display as icon" shows the icon; Cancel adds nothing.

#include "input_support.h"

#include "cmd/app/cmd_ids.h"
#include "cmd/app/doc.h"
#include "cmd/app/view.h"
#include "cmd/pages/ole_insert_dialog.h"
#include "db/core/base.h"
#include "db/core/cntr_item.h"
#include "db/core/ent_grp.h"
#include "db/special/ole_ent.h"
#include "platform/dialogs.h"
#include "ui/kit/frame_ids.h"

#include <QCheckBox>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

namespace {

using tvtest::InputTest;

// Drives the insert-object dialog in the running application and checks what it leaves in the
// drawing. Each test writes its source files to a temporary directory and opens the dialog with
// insertThroughMenu, whose callback fills the boxes through fill and returns the answering button.
// The resulting entities are then gathered from the root group by objects, which picks them by the
// type number below. Platform handlers for dialogs and message boxes are swapped in around a
// command and put back afterwards, so the order of install, run and restore matters.
constexpr int kOleType = 48;

// At 120 by 60 the picture gives a height to width ratio of 0.5, which the embedding test checks
// on the entity. RGB32 is also the format previews are converted to before they are compared with
// it.
QImage testPicture() {
    QImage pic(120, 60, QImage::Format_RGB32);
    pic.fill(Qt::white);
    QPainter p(&pic);
    p.fillRect(0, 0, 60, 30, Qt::red);
    p.fillRect(60, 30, 60, 30, Qt::blue);
    return pic;
}

QString writePdf(const QString& path) {
    QPdfWriter pdf(path);
    // Drawing coordinates are now 300 to the inch, so the bar below, 1600 units wide, is about 5.3
    // inches long.
    pdf.setResolution(300);
    QPainter p(&pdf);
    QFont f = p.font();
    f.setPointSize(40);
    p.setFont(f);
    p.drawText(200, 400, QStringLiteral("Insert PDF"));
    p.fillRect(200, 600, 1600, 60, Qt::black);
    // The document is finished here, while the writer it paints on still exists.
    p.end();
    return path;
}

// A file that cannot be opened gives an empty array, the same result as an empty file.
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class OleInsertTest : public InputTest {
protected:
    // Runs the command from the edit menu; inside fills the shown dialog and answers a button.
    int insertThroughMenu(const std::function<int(CKOleInsertDialog&)>& inside) {
        // Counts only the insert dialogs, so a result of 1 means the command opened its dialog
        // exactly once. Another modal dialog is cancelled and not counted.
        int runs = 0;
        auto old = plat::setModalDialogHandler([&](const plat::ModalDialogRequest& r) -> int {
            auto* d = dynamic_cast<CKOleInsertDialog*>(r.dialog);
            if (!d) return IDCANCEL;
            ++runs;
            QApplication::processEvents();
            return inside(*d);
        });
        // A failure here must not leave the function early, because the handler still has to be
        // restored below.
        EXPECT_TRUE(clickMenu(ID_OLE_INSERT_NEW));
        spin();
        // The installed handler refers to runs and inside by reference, so it has to go before
        // this function returns.
        plat::setModalDialogHandler(std::move(old));
        return runs;
    }

    // A failed ASSERT returns from this helper only; the calling callback carries on and still
    // answers the dialog.
    static void fill(CKOleInsertDialog& d, const QString& path, bool link, bool icon) {
        auto* edit = qobject_cast<QLineEdit*>(d.GetDlgItem(CKOleInsertDialog::IDC_FILE));
        ASSERT_NE(edit, nullptr);
        edit->setFocus();
        // With everything selected, the committed text replaces what the box held instead of being
        // added to it.
        edit->selectAll();
        // Typed through the input method: the path holds Japanese characters.
        QInputMethodEvent commit;
        commit.setCommitString(path);
        QApplication::sendEvent(edit, &commit);
        for (auto [id, on] : {std::pair{CKOleInsertDialog::IDC_LINK, link}, {CKOleInsertDialog::IDC_ICON, icon}}) {
            auto* box = qobject_cast<QCheckBox*>(d.GetDlgItem(id));
            ASSERT_NE(box, nullptr);
            // A click toggles the box, so it is sent only when the state differs from the wanted
            // one. The point near the left edge, at half height, aims at the check mark rather
            // than the middle of the widget.
            if (box->isChecked() != on) QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
        }
        QApplication::processEvents();
    }

    // Keeps the order of the root group, which lets the tests match results to their cases by
    // index. The pointers are borrowed from the document.
    std::vector<CZlOleEnt*> objects(CZilDoc* doc) const {
        std::vector<CZlOleEnt*> out;
        CZlEntGrp* root = doc->ckGetDBase()->thisEntGrpRoot();
        for (int i = 0; i < root->ckGetEntCn(); ++i)
            if (CZlEnt* e = root->ckGetEntAt(i); e && e->ckType() == kOleType) out.push_back(dynamic_cast<CZlOleEnt*>(e));
        return out;
    }

    QTemporaryDir dir;
};

TEST_F(OleInsertTest, CancelAddsNothingAndLeavesTheDrawingUnmodified) {
    CZilDoc* doc = activeDoc();
    ASSERT_NE(doc, nullptr);
    const QString png = dir.filePath(QStringLiteral("a.png"));
    ASSERT_TRUE(testPicture().save(png));
    const int before = doc->ckGetDBase()->thisEntGrpRoot()->ckGetEntCn();
    // Cleared first, so a set flag at the end can only come from the steps below.
    doc->SetModifiedFlag(0);
    EXPECT_EQ(insertThroughMenu([&](CKOleInsertDialog& d) {
                  fill(d, png, false, false);
                  return int(IDCANCEL);
              }),
              1);
    EXPECT_EQ(doc->ckGetDBase()->thisEntGrpRoot()->ckGetEntCn(), before);
    EXPECT_FALSE(doc->IsModified());
    // OK on a file that does not exist, or on an empty one to embed: the dialog says so and
    // stays.
    const QString empty = dir.filePath(QStringLiteral("empty.png"));
    {
        // Opening for writing and closing again without a write leaves a file of zero bytes.
        QFile f(empty);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const std::pair<QString, QString> refused[] = {
        {dir.filePath(QStringLiteral("none.png")), QStringLiteral(u"ファイルが見つかりません")},
        {empty, QStringLiteral(u"空のファイルは埋め込めません")},
    };
    for (const auto& [path, message] : refused) {
        std::vector<QString> texts;
        auto oldBox = plat::setMessageBoxHandler([&](const plat::MessageBoxRequest& r) {
            texts.push_back(r.text);
            return int(IDOK);
        });
        insertThroughMenu([&](CKOleInsertDialog& d) {
            fill(d, path, false, false);
            // Called directly while the handler still runs, so the refusal can be seen as a dialog
            // that stays visible. The cancel returned afterwards is what ends it.
            d.OnOK();
            EXPECT_TRUE(d.isVisible());
            return int(IDCANCEL);
        });
        plat::setMessageBoxHandler(std::move(oldBox));
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_TRUE(texts[0].contains(message)) << texts[0].toStdString();
    }
    EXPECT_EQ(doc->ckGetDBase()->thisEntGrpRoot()->ckGetEntCn(), before);
    EXPECT_FALSE(doc->IsModified());
}

TEST_F(OleInsertTest, EmbeddedPngAndPdfKeepBytesAndPreviewThroughSaveAndReopen) {
    CZilDoc* doc = activeDoc();
    ASSERT_NE(doc, nullptr);
    const QString png = dir.filePath(QStringLiteral(u"図 1.png"));
    ASSERT_TRUE(testPicture().save(png));
    const QString pdf = writePdf(dir.filePath(QStringLiteral("page.pdf")));
    const QString txt = dir.filePath(QStringLiteral("notes.txt"));
    {
        QFile f(txt);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a picture\n");
    }
    const bool converter = QFileInfo::exists(QCoreApplication::applicationDirPath() + QStringLiteral("/pagrast"));

    struct Case {
        QString path;
        bool link, icon;
    };
    // The order fixes the indices used below: made[0] is the PNG, made[1] the PDF, made[2] the
    // link and made[3] the icon.
    const Case cases[] = {{png, false, false}, {pdf, false, false}, {txt, true, false}, {png, false, true}};
    for (const Case& c : cases) {
        const int n = insertThroughMenu([&](CKOleInsertDialog& d) {
            fill(d, c.path, c.link, c.icon);
            if (&c == &cases[0]) tvtest::keepPicture(&d, QStringLiteral("ole_insert_dialog.png"));
            return int(IDOK);
        });
        EXPECT_EQ(n, 1);
    }
    std::vector<CZlOleEnt*> made = objects(doc);
    ASSERT_EQ(made.size(), 4u);
    EXPECT_TRUE(doc->IsModified());
    const QImage picture = testPicture();
    // The PNG: its bytes and the picture itself.
    CZilCntrItem* item = made[0]->thisCntrItem();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetItemType(), CZilCntrItem::OT_EMBEDDED);
    EXPECT_EQ(item->ckGetEmbeddedData(), fileBytes(png));
    EXPECT_EQ(item->ckGetSourceName(), QStringLiteral(u"図 1.png"));
    EXPECT_EQ(item->ckGetPicture().convertToFormat(QImage::Format_RGB32), picture);
    EXPECT_NEAR(made[0]->m_dHeight / made[0]->m_dWidth, 0.5, 1e-3);
    // The PDF: its bytes, and its first page when the page converter is there.
    EXPECT_EQ(made[1]->thisCntrItem()->ckGetEmbeddedData(), fileBytes(pdf));
    const QImage page = made[1]->thisCntrItem()->ckGetPicture();
    // A preview is required even without the converter; only the page's size and shape depend on
    // it.
    ASSERT_FALSE(page.isNull());
    if (converter) {
        EXPECT_GT(page.width(), 200);
        EXPECT_GT(page.height(), page.width()) << "a portrait page";
    }
    // The link: the path only.
    CZilCntrItem* linked = made[2]->thisCntrItem();
    EXPECT_EQ(linked->GetItemType(), CZilCntrItem::OT_LINK);
    EXPECT_TRUE(linked->ckGetEmbeddedData().isEmpty());
    EXPECT_EQ(linked->ckGetLinkSource(), QFileInfo(txt).absoluteFilePath());
    EXPECT_LT(linked->ckGetStored().size(), 64u * 1024u);
    // As an icon: the bytes, shown by the icon, not the picture.
    const QImage icon = CKOleInsertDialog::ckFileIcon(png, nullptr);
    EXPECT_EQ(made[3]->thisCntrItem()->ckGetEmbeddedData(), fileBytes(png));
    EXPECT_EQ(made[3]->thisCntrItem()->ckGetPicture().convertToFormat(QImage::Format_RGB32), icon);

    // Drawn in the view, side by side, the whole drawing shown.
    double x = 0.0;
    for (CZlOleEnt* e : made) {
        // Shifts each entity by the difference to its target, so its origin lands at (x, 0). With
        // widths 10 and 20, the first three origins are at 0, 12 and 36.
        e->ckMove(x - e->m_vtOrg.x, -e->m_vtOrg.y);
        x += e->m_dWidth * 1.2;
    }
    frame()->OnCommand(ID_ZOOM_ALL, 0, nullptr);
    spin();
    CZilView* view = activeView();
    ASSERT_NE(view, nullptr);
    view->repaint();
    tvtest::keepPicture(view, QStringLiteral("ole_insert_drawn.png"));

    // Saved and read back.
    const QString saved = dir.filePath(QStringLiteral("objects.tvg"));
    ASSERT_TRUE(doc->OnSaveDocument(saved));
    // A copy of its own, opened in a second window.
    const QString copy = dir.filePath(QStringLiteral("copy.tvg"));
    ASSERT_TRUE(QFile::copy(saved, copy));
    CZilDoc* back = m_app->OpenDocumentFile(copy);
    spin();
    ASSERT_NE(back, nullptr);
    std::vector<CZlOleEnt*> read = objects(back);
    ASSERT_EQ(read.size(), 4u);
    // Pairs entities by index, so saving and loading must also keep their order. The first
    // document is still open, which keeps the pointers in made usable here.
    for (size_t i = 0; i < read.size(); ++i) {
        SCOPED_TRACE(i);
        CZilCntrItem* a = made[i]->thisCntrItem();
        CZilCntrItem* b = read[i]->thisCntrItem();
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->GetItemType(), a->GetItemType());
        EXPECT_EQ(b->ckGetEmbeddedData(), a->ckGetEmbeddedData());
        EXPECT_EQ(b->ckGetLinkSource(), a->ckGetLinkSource());
        EXPECT_EQ(b->ckGetPicture(), a->ckGetPicture());
        EXPECT_EQ(b->GetUserType(), a->GetUserType());
        EXPECT_NEAR(read[i]->m_dWidth, made[i]->m_dWidth, 1e-9);
    }
}

} // namespace
