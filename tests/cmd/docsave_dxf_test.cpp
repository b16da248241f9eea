// Saving as DXF: a tolerance frame without a leader offset is written with its leader; a write
// that fails names the kind that stopped it and shows the disk box only for the system's
// error; kinds no DXF record stands for are left out with a line in the conversion log.

#include "docsave_support.h"

#include "cmd/app/error_box.h"
#include "db/dxf/write/write_pending.h"
#include "db/special/sheet.h"
#include "db/special/toler.h"
#include "ui/settings/conv_settings.h"

#include <QDateTime>

namespace {

using tvtest::DocSaveTest;

class DocSaveDxf : public DocSaveTest {
protected:
    // Save As through the dialog's DXF entry; the command's result.
    int saveAsDxf(const QString& name) {
        const QString chosen = file(name);
        CKFileDialog::ckSetTestAnswer([chosen](CKFileDialog& dlg) {
            dlg.ckChoose(chosen, 11);
            return IDOK;
        });
        return A->_OnFileSaveAs();
    }
    static void add(CZilDoc* doc, CZlEnt* e) {
        CZlEntGrp* g = doc->ckGetDBase()->thisEntGrpRoot();
        e->ckCalReg2D(nullptr, g);
        g->ckInc(e, 1, 0, nullptr);
    }
};

TEST_F(DocSaveDxf, FrameWithoutLeaderOffsetIsSaved) {
    addLine(A, {0, 0}, {5, 5});
    auto* frame = new CZlToler();
    frame->ckLoadDef(A->ckGetDBase(), -1);
    const tagDVT2D pts[2] = {{10, 10}, {30, 20}};
    frame->m_pts.ckSetData(2, pts);
    frame->m_bySymCode = 2;
    frame->m_strVal = QStringLiteral("0.05");
    frame->coSetOffLine(0, 0);
    frame->m_dLink = 0;
    add(A, frame);
    boxes.clear();
    EXPECT_EQ(saveAsDxf(QStringLiteral("frame.dxf")), 1);
    EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? "" : boxes[0].text.toStdString());
    EXPECT_GT(QFileInfo(file(QStringLiteral("frame.dxf"))).size(), 0);
}

TEST_F(DocSaveDxf, FailureBoxNamesTheKindAndTheDiskOnlyForTheSystemsError) {
    const QString target = file(QStringLiteral("x.dxf"));
    kDxfResetWriteAccount();
    kDxfSetFailedKind(60);
    boxes.clear();
    tvapp::reportDxfFailure(target);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].messageId, 3049u);
    EXPECT_TRUE(boxes[0].text.contains(QStringLiteral("幾何公差"))) << boxes[0].text.toStdString();
    EXPECT_TRUE(boxes[0].text.contains(target));
    // Nothing recorded: a plain failure, still not the disk.
    kDxfResetWriteAccount();
    boxes.clear();
    tvapp::reportDxfFailure(target);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].messageId, 3049u);
    // The system's error: the disk box with its reason.
    kDxfResetWriteAccount();
    kDxfSetFailedKind(60);
    kDxfSetWriteOsError(ENOSPC);
    boxes.clear();
    tvapp::reportDxfFailure(target);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].messageId, 3049u);
    kDxfResetWriteAccount();
}

TEST_F(DocSaveDxf, KindsWithoutARecordAreLoggedNotRefused) {
    addLine(A, {0, 0}, {5, 5});
    add(A, new CZlSheet());
    add(A, new CZlSheet());
    const QString log = Zilui_GetStylePath() + QStringLiteral("Convert.Log");
    ASSERT_FALSE(Zilui_GetStylePath().isEmpty());
    const int was = Zilui_GetCnvLog();
    Zilui_SetCnvLog(1);
    tvui::setConvLogClockForTests([] { return QDateTime(QDate(2013, 5, 1), QTime(9, 8, 7)); });
    boxes.clear();
    EXPECT_EQ(saveAsDxf(QStringLiteral("sheets.dxf")), 1);
    EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? "" : boxes[0].text.toStdString());
    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("シート: 2 個は DXF に書き出されませんでした。\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("書き出しは正常終了しました。"))) << text.toStdString();
    tvui::setConvLogClockForTests({});
    Zilui_SetCnvLog(was);
}

} // namespace
