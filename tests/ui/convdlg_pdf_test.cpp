// The PDF settings: the font list from "FontName.Lst", the keys read and written, the greys,
// the layer checks' enabling, and a missing or empty list file.

#include "db/text/font_subst.h"
#include "tests/ui/convdlg_support.h"
#include "ui/files/pdf_param_dialog.h"

#include <QFile>
#include <QTest>

namespace {

using tvtest::SettingsTest;

// Runs the PDF settings dialog through DoModal with no user present. The dialog tests write a
// UTF-16 font list into the style folder, store starting values through CkProfilePdfParam, and let
// a cvdlg::Dialogs step work the controls and return the button to press. Afterwards a new
// CkProfilePdfParam reads back what was stored. The list has to be in place before DoModal,
// because without a usable file the call ends with -1 and no dialog is shown.
class PdfDialogTest : public SettingsTest {
protected:
    QString list() { return Zilui_GetStylePath() + QStringLiteral("FontName.Lst"); }
    void writeList(const QString& text) { ASSERT_TRUE(tvtest::writeBytes(list(), tvtest::utf16File(text))); }
    // Two real faces, one made-up face that must not resolve, and a line without a comma, so that
    // reading the list also meets malformed input.
    static QString shippedLines() {
        return QStringLiteral(u"MS Mincho.ttf,ＭＳ 明朝,32785\r\nMS Gothic.ttf,ＭＳ ゴシック,32817\r\n"
                              u"Nowhere.ttf,NoSuchFaceAnywhere,1\r\nno comma here\r\n");
    }
};

TEST_F(PdfDialogTest, ListFileMissingOrEmptyEndsWithMinusOne) {
    // nullopt writes no file at all, while an empty QString writes a file without text. Both end
    // with -1, but the message differs.
    const std::vector<std::pair<const char*, std::optional<QString>>> cases = {
        {"missing", std::nullopt}, {"empty", QString()}, {"blank lines", QStringLiteral("\r\n\r\n")}};
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        QFile::remove(list());
        if (text) writeList(*text);
        cvdlg::Boxes boxes;
        cvdlg::Dialogs dialogs;
        CDlgFilePdfParam dlg;
        EXPECT_EQ(dlg.DoModal(), -1);
        // The counter goes up on each modal request, so 0 means the dialog gave up before it was
        // shown.
        EXPECT_EQ(dialogs.opened, 0);
        ASSERT_EQ(boxes.texts.size(), 1u);
        EXPECT_TRUE(boxes.texts[0].startsWith(QStringLiteral("FontName.Lst")));
        EXPECT_TRUE(boxes.texts[0].contains(text ? QStringLiteral(u"破損") : QStringLiteral(u"見つかりません")));
    }
}

TEST_F(PdfDialogTest, ListedFacesCountWhenTheyResolveToInstalledFamilies) {
    const QStringList faces = CDlgFilePdfParam::ckInstalledListFaces(shippedLines());
    EXPECT_FALSE(faces.contains(QStringLiteral("NoSuchFaceAnywhere")));
    // The expected value comes from the resolver itself, so the check holds whether or not the
    // machine has these fonts.
    for (const QString& face : {QStringLiteral(u"ＭＳ 明朝"), QStringLiteral(u"ＭＳ ゴシック")})
        EXPECT_EQ(faces.contains(face), !kResolveFontFace(face).isEmpty()) << face.toStdString();
    // The shipped faces resolve to the installed IPA families on this machine.
    if (kResolveFontFace(QStringLiteral(u"ＭＳ 明朝")).isEmpty()) GTEST_SKIP() << "no Japanese face installed";
    EXPECT_FALSE(faces.isEmpty());
}

TEST_F(PdfDialogTest, KeysAreShownAndWritten) {
    writeList(shippedLines());
    {
        CkProfilePdfParam p;
        p.WriteFillColor(253);
        p.WriteHatchColor(255);
        // With 0 the font option is the active one, so the font list starts enabled; the click on
        // IDC_POLY below disables it and stores 1.
        p.WriteStroke2Polyline(0);
        p.WriteTitle(u"図面");
        p.WriteEnableLayer(1);
    }
    cvdlg::Dialogs dialogs;
    int fill = -1, hatch = -1;
    bool fontOn = false, title = false;
    // The step runs inside DoModal while the controls exist; what it reads is kept in the captured
    // locals and compared after the dialog has closed.
    dialogs.on<CDlgFilePdfParam>([&](CDlgFilePdfParam& d) {
        fill = cvdlg::combo(d, CDlgFilePdfParam::IDC_FILL)->GetCurSel();
        hatch = cvdlg::combo(d, CDlgFilePdfParam::IDC_HATCH)->GetCurSel();
        fontOn = cvdlg::enabled(d, CDlgFilePdfParam::IDC_FONT);
        title = cvdlg::edit(d, CDlgFilePdfParam::IDC_TITLE)->text() == QStringLiteral(u"図面");
        EXPECT_FALSE(d.GetDlgItem(CDlgFilePdfParam::IDC_PRINTIMAGE)->isVisible());
        cvdlg::keepPicture(d, QStringLiteral("pdf_param_dialog.png"));
        // Layer checks: clearing the first disables both others.
        QTest::mouseClick(d.GetDlgItem(CDlgFilePdfParam::IDC_LAYER), Qt::LeftButton);
        EXPECT_FALSE(cvdlg::enabled(d, CDlgFilePdfParam::IDC_HIDELAYER));
        EXPECT_FALSE(cvdlg::enabled(d, CDlgFilePdfParam::IDC_OFFLAYER));
        cvdlg::button(d, CDlgFilePdfParam::IDC_POLY)->click();
        EXPECT_FALSE(cvdlg::enabled(d, CDlgFilePdfParam::IDC_FONT));
        cvdlg::combo(d, CDlgFilePdfParam::IDC_AREA)->SetCurSel(1);
        cvdlg::combo(d, CDlgFilePdfParam::IDC_FILL)->SetCurSel(5);
        cvdlg::edit(d, CDlgFilePdfParam::IDC_KEYWORD)->setText(QStringLiteral("kw"));
        return int(IDOK);
    });
    CDlgFilePdfParam dlg;
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(fill, 3) << "253 is the fourth grey";
    // The stored number is not the grey itself: 253 selects entry 3, whose colour is 0x89 in each
    // channel, and 255 selects entry 5.
    EXPECT_EQ(kPdfGreys[fill], RGB(0x89, 0x89, 0x89));
    EXPECT_EQ(hatch, 5);
    EXPECT_TRUE(fontOn);
    EXPECT_TRUE(title);
    CkProfilePdfParam p;
    EXPECT_EQ(p.ReadPaperType(), 1);
    EXPECT_EQ(p.ReadFillColor(), 255);
    EXPECT_EQ(p.ReadHatchColor(), 255);
    EXPECT_EQ(p.ReadStroke2Polyline(), 1);
    EXPECT_EQ(p.ReadEnableLayer(), 0);
    // The click turned the first check off and so disabled this one, but its own state is kept and
    // stored as 1.
    EXPECT_EQ(p.ReadOutHideLayer(), 1) << "disabled checks are still written";
    EXPECT_EQ(p.ReadKeyword(), QStringLiteral("kw"));
}

TEST_F(PdfDialogTest, StoredFaceStaysWhenNoFaceCanBeChosen) {
    // The file has a line, so the dialog opens instead of ending with -1, yet its only face does
    // not resolve and the font list stays empty.
    writeList(QStringLiteral(u"Nowhere.ttf,NoSuchFaceAnywhere,1\r\n"));
    {
        CkProfilePdfParam p;
        p.WriteStroke2Polyline(0);
        p.WriteStroke2TTF_Name(u"ＭＳ ゴシック");
    }
    cvdlg::Dialogs dialogs;
    int entries = -1;
    dialogs.on<CDlgFilePdfParam>([&](CDlgFilePdfParam& d) {
        entries = cvdlg::combo(d, CDlgFilePdfParam::IDC_FONT)->count();
        EXPECT_TRUE(cvdlg::button(d, CDlgFilePdfParam::IDC_TTF)->isChecked());
        return int(IDOK);
    });
    CDlgFilePdfParam dlg;
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(entries, 0);
    CkProfilePdfParam p;
    // OK with nothing selected in the font list must not replace the stored face with an empty
    // name.
    EXPECT_EQ(p.ReadStroke2TTF_Name(), QStringLiteral(u"ＭＳ ゴシック"));
    EXPECT_EQ(p.ReadStroke2Polyline(), 0);
}

TEST_F(PdfDialogTest, CancelWritesNothing) {
    writeList(shippedLines());
    cvdlg::Dialogs dialogs;
    dialogs.on<CDlgFilePdfParam>([&](CDlgFilePdfParam& d) {
        cvdlg::edit(d, CDlgFilePdfParam::IDC_TITLE)->setText(QStringLiteral("x"));
        return int(IDCANCEL);
    });
    CDlgFilePdfParam dlg;
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    CkProfilePdfParam p;
    // The typed "x" would show up here if Cancel stored anything.
    EXPECT_EQ(p.ReadTitle(), QString());
}

} // namespace
