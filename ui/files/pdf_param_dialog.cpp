/*
 * Shows the PDF output settings in a modal dialog and stores them when the user accepts. DoModal
 * loads the font list text first and refuses to open without it; BuildTemplate creates the
 * controls, and OnInitDialog fills the font list, copies the stored profile into the members and
 * sets which controls are enabled. The members stand between profile and controls: DoDataExchange
 * moves them to and from the controls, and OnOK writes them back to the profile. The chosen font
 * is the exception, as it is matched and read by hand instead of exchanged.
 */
#include "ui/files/pdf_param_dialog.h"

#include "db/core/str_field.h"
#include "db/text/font_subst.h"
#include "platform/dialogs.h"
#include "platform/msgbox.h"
#include "res/zil_res.h"
#include "ui/kit/color_combo.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/qn_combo.h"
#include "ui/kit/qn_edit.h"
#include "ui/kit/win_msg.h"
#include "ui/settings/ui_paths.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <algorithm>

// The position in this table is what gets stored (as 250 + index), so reordering the entries would
// change the meaning of settings already saved. The length must stay equal to the count passed to
// Initialize in BuildTemplate.
const COLORREF kPdfGreys[6] = {RGB(0, 0, 0),       RGB(0x2D, 0x2D, 0x2D), RGB(0x5B, 0x5B, 0x5B),
                               RGB(0x89, 0x89, 0x89), RGB(0xB7, 0xB7, 0xB7), RGB(0xB3, 0xB3, 0xB3)};

namespace {

// The installed families, gathered once and added to by later openings.
QSet<QString>& pdfInstalledFaces() {
    // Names are added here but never removed, so a family uninstalled while the program runs still
    // counts as installed until it ends.
    static QSet<QString> faces;
    return faces;
}

// Merges the families Qt reports now into the shared set; running it again is harmless because a
// set ignores duplicates. Qt's font database needs the application object to exist first.
void pdfGatherFaces() {
    for (const QString& family : QFontDatabase::families()) pdfInstalledFaces().insert(family);
}

void pdfBox(const char16_t* text) {
    plat::MessageBoxRequest box;
    box.text = QString::fromUtf16(text);
    box.caption = _ZilGetAppName();
    box.type = MB_OK | MB_ICONEXCLAMATION;
    plat::messageBox(box);
}

} // namespace

CDlgFilePdfParam::CDlgFilePdfParam(QWidget* parent) : CqnDialog(IDD, parent) {
    setWindowTitle(QStringLiteral(u"PDF設定"));
}

CDlgFilePdfParam::~CDlgFilePdfParam() = default;

// The face is the text between the first and second comma, or up to the line's end without a
// second one: "1,Arial,0" gives "Arial". Nothing is trimmed, so a blank after the comma stays part
// of the name. Lines without a comma, with an empty face or with a face already taken are skipped.
QStringList CDlgFilePdfParam::ckInstalledListFaces(const QString& listText) {
    pdfGatherFaces();
    QStringList out;
    // The two-character line end stands first in the pattern; otherwise each CR LF would split
    // twice and produce an empty line in between.
    const QStringList lines = listText.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    for (const QString& raw : lines) {
        const QString line = raw.left(1023);
        const qsizetype first = line.indexOf(QLatin1Char(','));
        if (first < 0) continue;
        const qsizetype second = line.indexOf(QLatin1Char(','), first + 1);
        const QString face = second < 0 ? line.mid(first + 1) : line.mid(first + 1, second - first - 1);
        if (face.isEmpty() || out.contains(face)) continue;
        // The resolved family serves just for the installed test. The list receives the name as
        // the file spells it, and that spelling is what OnOK stores.
        const QString resolved = kResolveFontFace(face);
        if (pdfInstalledFaces().contains(face) || (!resolved.isEmpty() && pdfInstalledFaces().contains(resolved)))
            out.push_back(face);
    }
    return out;
}

// The list text must be in m_strListText before the dialog opens, because OnInitDialog parses it
// from there. A file that has text but names no installed face still opens the dialog, with an
// empty font list.
int CDlgFilePdfParam::DoModal() {
    QString text;
    if (!muLoadTxtFile(Zilui_GetStylePath() + QStringLiteral("FontName.Lst"), text)) {
        pdfBox(u"FontName.Lstが見つかりませんでした。\nStyleフォルダを確認して下さい。");
        return -1;
    }
    if (text.trimmed().isEmpty()) {
        pdfBox(u"FontName.Lstが破損している可能性があります。\nStyleフォルダを確認して下さい。");
        return -1;
    }
    m_strListText = text;
    return CqnDialog::DoModal();
}

void CDlgFilePdfParam::BuildTemplate() {
    auto* top = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    int row = 0;
    auto* areaLabel = new QLabel(QStringLiteral(u"出力範囲(&A)："), this);
    auto* area = new CqnComboBox(this);
    // Sorting is switched off because OnOK stores the selected index: 0 must remain the whole
    // drawing and 1 the sheet frame.
    area->ModifyStyle(CBS_TYPEMASK | CBS_SORT, CBS_DROPDOWNLIST);
    tvui::SetDlgCtrlID(area, IDC_AREA);
    area->AddString(QStringLiteral(u"図面全体"));
    area->AddString(QStringLiteral(u"シート枠"));
    areaLabel->setBuddy(area);
    grid->addWidget(areaLabel, row, 0);
    grid->addWidget(area, row++, 1);

    auto* stroke = new QGroupBox(QStringLiteral(u"DUdavUdaフォントの変換方法"), this);
    auto* strokeGrid = new QGridLayout(stroke);
    // Both radio buttons share the group box as parent, which makes Qt treat them as mutually
    // exclusive. The first one gives the id DDX_Radio starts from, so polyline is 0 and TrueType
    // is 1 in m_nStroke.
    auto* poly = new QRadioButton(QStringLiteral(u"&Polylineに変換"), stroke);
    tvui::SetDlgCtrlID(poly, IDC_POLY);
    auto* ttf = new QRadioButton(QStringLiteral(u"&TrueTypeフォントに変換"), stroke);
    tvui::SetDlgCtrlID(ttf, IDC_TTF);
    strokeGrid->addWidget(poly, 0, 0, 1, 2);
    strokeGrid->addWidget(ttf, 1, 0, 1, 2);
    auto* fontLabel = new QLabel(QStringLiteral(u"変換するフォント名(&F)："), stroke);
    auto* font = new CqnComboBox(stroke);
    // Unsorted as well: OnInitDialog selects by the index of a face in the file's order, which has
    // to match the position in the list.
    font->ModifyStyle(CBS_TYPEMASK | CBS_SORT, CBS_DROPDOWNLIST);
    tvui::SetDlgCtrlID(font, IDC_FONT);
    font->setMinimumWidth(180);
    fontLabel->setBuddy(font);
    strokeGrid->addWidget(fontLabel, 2, 0);
    strokeGrid->addWidget(font, 2, 1);
    grid->addWidget(stroke, row++, 0, 1, 2);

    auto* checks = new QGroupBox(this);
    auto* checkBox = new QVBoxLayout(checks);
    const std::pair<UINT, const char16_t*> checkList[] = {{IDC_LAYER, u"レイヤ情報を有効にする(&L)"},
                                                          {IDC_HIDELAYER, u"非表示レイヤを出力する(&M)"},
                                                          {IDC_OFFLAYER, u"レイヤの非表示情報を有効にする(&H)"},
                                                          {IDC_LWIDTH, u"線太さを有効にする(&W)"},
                                                          {IDC_MONO, u"白黒出図(&B)"},
                                                          {IDC_PRINTIMAGE, u"印刷イメージ出力(&R)"}};
    for (const auto& [id, caption] : checkList) {
        auto* c = new QCheckBox(QString::fromUtf16(caption), checks);
        tvui::SetDlgCtrlID(c, int(id));
        // The checks that depend on the one above stand indented under it.
        const int indent = id == IDC_HIDELAYER ? 1 : (id == IDC_OFFLAYER ? 2 : 0);
        auto* line = new QHBoxLayout;
        line->addSpacing(indent * 18);
        line->addWidget(c, 1);
        checkBox->addLayout(line);
    }
    grid->addWidget(checks, row++, 0, 1, 2);

    auto* greys = new QHBoxLayout;
    // Both lists offer the same greys in table order, so the selected index plus 250 is the colour
    // number written by OnOK.
    for (auto [id, caption] : {std::pair{IDC_FILL, u"塗り潰し(&I)"}, std::pair{IDC_HATCH, u"ハッチング(&G)"}}) {
        auto* c = new CkColorComboBox(this);
        c->Create(WS_VISIBLE | CBS_DROPDOWNLIST, CRect(0, 0, 90, 200), this, id);
        c->Initialize(6, kPdfGreys);
        c->setMinimumWidth(90);
        auto* l = new QLabel(QString::fromUtf16(caption), this);
        l->setBuddy(c);
        greys->addWidget(l);
        greys->addWidget(c);
    }
    grid->addLayout(greys, row++, 0, 1, 2);

    const std::pair<UINT, const char16_t*> edits[] = {{IDC_TITLE, u"タイトル(&N)："},
                                                      {IDC_AUTHOR, u"所有者(&U)："},
                                                      {IDC_SUBJECT, u"サブタイトル(&S)："},
                                                      {IDC_KEYWORD, u"キーワード(&K)："}};
    for (const auto& [id, caption] : edits) {
        auto* e = new CqnEdit(this);
        tvui::SetDlgCtrlID(e, int(id));
        auto* l = new QLabel(QString::fromUtf16(caption), this);
        l->setBuddy(e);
        grid->addWidget(l, row, 0);
        grid->addWidget(e, row++, 1);
    }
    top->addLayout(grid);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (auto [id, caption] : {std::pair{int(IDOK), u"OK"}, std::pair{int(IDCANCEL), u"ｷｬﾝｾﾙ"}}) {
        auto* b = new QPushButton(QString::fromUtf16(caption), this);
        // Without this a push button in a Qt dialog becomes the default one when it gets the
        // focus, and Enter would no longer mean OK.
        b->setAutoDefault(false);
        b->setDefault(id == IDOK);
        tvui::SetDlgCtrlID(b, id);
        buttons->addWidget(b);
    }
    top->addLayout(buttons);
}

// The members are loaded before the base call and no later step here copies them into the
// controls. enableLayers and enableFont read the check states, so they must run after it.
BOOL CDlgFilePdfParam::OnInitDialog() {
    auto* font = dynamic_cast<CqnComboBox*>(GetDlgItem(IDC_FONT));
    font->ResetContent();
    const QStringList faces = ckInstalledListFaces(m_strListText);
    for (const QString& face : faces) font->AddString(face);

    m_nArea = m_profile.ReadPaperType();
    // The profile keeps a "to polyline" flag while the radio index counts polyline as 0, so the
    // value is inverted here and inverted back in OnOK.
    m_nStroke = m_profile.ReadStroke2Polyline() == 0 ? 1 : 0;
    m_strFace = m_profile.ReadStroke2TTF_Name();
    m_bLayer = m_profile.ReadEnableLayer();
    m_bHideLayer = m_profile.ReadOutHideLayer();
    m_bOffLayer = m_profile.ReadOffLayer();
    m_bLWidth = m_profile.ReadEnableLWidth();
    m_bMono = m_profile.ReadMonochrome();
    // Stored colour numbers become list indexes: 250 gives 0 and 253 gives 3.
    m_nFill = m_profile.ReadFillColor() - 250;
    m_nHatch = m_profile.ReadHatchColor() - 250;
    m_strTitle = m_profile.ReadTitle();
    m_strAuthor = m_profile.ReadAuthor();
    m_strSubject = m_profile.ReadSubject();
    m_strKeyword = m_profile.ReadKeyword();

    // The first face that begins with the stored name is selected, with case respected. An empty
    // or unmatched stored name falls back to the first face, and an empty list to no selection.
    int faceIndex = faces.isEmpty() ? -1 : 0;
    for (int i = 0; i < faces.size(); ++i)
        if (!m_strFace.isEmpty() && faces[i].startsWith(m_strFace)) {
            faceIndex = i;
            break;
        }
    font->SetCurSel(faceIndex);

    // This check has no line in DoDataExchange and OnOK writes nothing for it, so the user is not
    // offered it.
    if (QWidget* w = GetDlgItem(IDC_PRINTIMAGE)) {
        w->setEnabled(false);
        w->hide();
    }
    const BOOL r = CqnDialog::OnInitDialog();
    enableLayers();
    enableFont();
    return r;
}

// The font list has no entry here because its value is a name and not an index; OnInitDialog
// selects it and OnOK reads it.
void CDlgFilePdfParam::DoDataExchange(CDataExchange* pDX) {
    CqnDialog::DoDataExchange(pDX);
    DDX_CBIndex(pDX, IDC_AREA, m_nArea);
    DDX_Radio(pDX, IDC_POLY, m_nStroke);
    DDX_Check(pDX, IDC_LAYER, m_bLayer);
    DDX_Check(pDX, IDC_HIDELAYER, m_bHideLayer);
    DDX_Check(pDX, IDC_OFFLAYER, m_bOffLayer);
    DDX_Check(pDX, IDC_LWIDTH, m_bLWidth);
    DDX_Check(pDX, IDC_MONO, m_bMono);
    DDX_CBIndex(pDX, IDC_FILL, m_nFill);
    DDX_CBIndex(pDX, IDC_HATCH, m_nHatch);
    DDX_Text(pDX, IDC_TITLE, m_strTitle);
    DDX_Text(pDX, IDC_AUTHOR, m_strAuthor);
    DDX_Text(pDX, IDC_SUBJECT, m_strSubject);
    DDX_Text(pDX, IDC_KEYWORD, m_strKeyword);
}

// The three layer checks form a chain: the second is enabled while the first is ticked, the third
// while the first two are. Disabling a check leaves its tick alone, so OnOK still stores the state
// it had. A control that is not found counts as unticked.
void CDlgFilePdfParam::enableLayers() {
    auto checked = [this](UINT id) {
        auto* b = qobject_cast<QAbstractButton*>(GetDlgItem(int(id)));
        return b && b->isChecked();
    };
    const bool layer = checked(IDC_LAYER);
    if (QWidget* w = GetDlgItem(IDC_HIDELAYER)) w->setEnabled(layer);
    if (QWidget* w = GetDlgItem(IDC_OFFLAYER)) w->setEnabled(layer && checked(IDC_HIDELAYER));
}

void CDlgFilePdfParam::enableFont() {
    auto* ttf = qobject_cast<QAbstractButton*>(GetDlgItem(IDC_TTF));
    if (QWidget* w = GetDlgItem(IDC_FONT)) w->setEnabled(ttf && ttf->isChecked());
}

// Keeps the dependent controls in step with each click on the checks and radio buttons they depend
// on. Other commands must reach the base class.
BOOL CDlgFilePdfParam::OnCommand(UINT id, UINT code, QWidget* control) {
    if (code == BN_CLICKED) {
        switch (id) {
        case IDC_LAYER:
        case IDC_HIDELAYER: enableLayers(); return TRUE;
        case IDC_POLY:
        case IDC_TTF: enableFont(); return TRUE;
        default: break;
        }
    }
    return CqnDialog::OnCommand(id, code, control);
}

void CDlgFilePdfParam::OnOK() {
    // When the exchange fails the dialog stays open and nothing has been written yet.
    if (!UpdateData(TRUE)) return;
    auto* font = dynamic_cast<CqnComboBox*>(GetDlgItem(IDC_FONT));
    const int sel = font ? font->GetCurSel() : -1;
    // An index of -1, meaning no selection, is stored as the first entry; the two grey lists below
    // are treated the same way and end up as 250.
    m_profile.WritePaperType(WORD(std::max(0, m_nArea)));
    m_profile.WriteStroke2Polyline(m_nStroke == 0 ? 1 : 0);
    // With no face chosen (none installed) the stored face stays.
    if (sel >= 0) m_strFace = font->itemText(sel);
    m_profile.WriteStroke2TTF_Name(m_strFace);
    m_profile.WriteEnableLayer(m_bLayer);
    m_profile.WriteOutHideLayer(m_bHideLayer);
    m_profile.WriteOffLayer(m_bOffLayer);
    m_profile.WriteEnableLWidth(m_bLWidth);
    m_profile.WriteMonochrome(m_bMono);
    m_profile.WriteFillColor(250 + std::max(0, m_nFill));
    m_profile.WriteHatchColor(250 + std::max(0, m_nHatch));
    m_profile.WriteTitle(m_strTitle);
    m_profile.WriteAuthor(m_strAuthor);
    m_profile.WriteSubject(m_strSubject);
    m_profile.WriteKeyword(m_strKeyword);
    EndDialog(IDOK);
}
