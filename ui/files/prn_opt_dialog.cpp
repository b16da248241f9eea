/*
 * Runs the print settings dialog: the caller fills the public members, the dialog edits them, and
 * the caller reads them back after it closes. BuildTemplate makes the controls and gives them the
 * ids through which DoDataExchange, OnCmdMsg and the display methods reach them. OnOK validates
 * before closing, so refused values keep the dialog open. Two effects outlive a cancel:
 * m_bPrinterChanged stays set after a printer setup, and OnRegister writes to the profile at once.
 */
#include "ui/files/prn_opt_dialog.h"

#include "platform/dialogs.h"
#include "platform/msgbox.h"
#include "res/zil_res.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/ddx.h"
#include "ui/kit/win_msg.h"
#include "ui/settings/app_profile.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The device-mode paper codes' descriptions.
constexpr const char* kPapers[120] = {
    "Letter 8 1/2 x 11 in", "Letter Small 8 1/2 x 11 in", "Tabloid 11 x 17 in", "Ledger 17 x 11 in",
    "Legal 8 1/2 x 14 in", "Statement 5 1/2 x 8 1/2 in", "Executive 7 1/4 x 10 1/2 in", "A3 297 x 420 mm",
    "A4 210 x 297 mm", "A4 Small 210 x 297 mm", "A5 148 x 210 mm", "B4 (JIS) 250 x 354", "B5 (JIS) 182 x 257 mm",
    "Folio 8 1/2 x 13 in", "Quarto 215 x 275 mm", "10x14 in", "11x17 in", "Note 8 1/2 x 11 in",
    "Envelope #9 3 7/8 x 8 7/8", "Envelope #10 4 1/8 x 9 1/2", "Envelope #11 4 1/2 x 10 3/8",
    "Envelope #12 4 3/4 x 11", "Envelope #14 5 x 11 1/2", "C size sheet", "D size sheet", "E size sheet",
    "Envelope DL 110 x 220mm", "Envelope C5 162 x 229 mm", "Envelope C3  324 x 458 mm", "Envelope C4  229 x 324 mm",
    "Envelope C6  114 x 162 mm", "Envelope C65 114 x 229 mm", "Envelope B4  250 x 353 mm",
    "Envelope B5  176 x 250 mm", "Envelope B6  176 x 125 mm", "Envelope 110 x 230 mm",
    "Envelope Monarch 3.875 x 7.5 in", "6 3/4 Envelope 3 5/8 x 6 1/2 in", "US Std Fanfold 14 7/8 x 11 in",
    "German Std Fanfold 8 1/2 x 12 in", "German Legal Fanfold 8 1/2 x 13 in", "B4 (ISO) 250 x 353 mm",
    "Japanese Postcard 100 x 148 mm", "9 x 11 in", "10 x 11 in", "15 x 11 in", "Envelope Invite 220 x 220 mm",
    "RESERVED--DO NOT USE", "RESERVED--DO NOT USE", "Letter Extra 9 1/2 x 12 in", "Legal Extra 9 1/2 x 15 in",
    "Tabloid Extra 11.69 x 18 in", "A4 Extra 9.27 x 12.69 in", "Letter Transverse 8 1/2 x 11 in",
    "A4 Transverse 210 x 297 mm", "Letter Extra Transverse 9 1/2 x 12 in", "SuperA/SuperA/A4 227 x 356 mm",
    "SuperB/SuperB/A3 305 x 487 mm", "Letter Plus 8.5 x 12.69 in", "A4 Plus 210 x 330 mm",
    "A5 Transverse 148 x 210 mm", "B5 (JIS) Transverse 182 x 257 mm", "A3 Extra 322 x 445 mm",
    "A5 Extra 174 x 235 mm", "B5 (ISO) Extra 201 x 276 mm", "A2 420 x 594 mm", "A3 Transverse 297 x 420 mm",
    "A3 Extra Transverse 322 x 445 mm", "Japanese Double Postcard 200 x 148 mm", "A6 105 x 148 mm",
    "Japanese Envelope Kaku #2", "Japanese Envelope Kaku #3", "Japanese Envelope Chou #3",
    "Japanese Envelope Chou #4", "Letter Rotated 11 x 8 1/2 11 in", "A3 Rotated 420 x 297 mm",
    "A4 Rotated 297 x 210 mm", "A5 Rotated 210 x 148 mm", "B4 (JIS) Rotated 364 x 257 mm",
    "B5 (JIS) Rotated 257 x 182 mm", "Japanese Postcard Rotated 148 x 100 mm",
    "Double Japanese Postcard Rotated 148 x 200 mm", "A6 Rotated 148 x 105 mm", "Japanese Envelope Kaku #2 Rotated",
    "Japanese Envelope Kaku #3 Rotated", "Japanese Envelope Chou #3 Rotated", "Japanese Envelope Chou #4 Rotated",
    "B6 (JIS) 128 x 182 mm", "B6 (JIS) Rotated 182 x 128 mm", "12 x 11 in", "Japanese Envelope You #4",
    "Japanese Envelope You #4 Rotated", "PRC 16K 146 x 215 mm", "PRC 32K 97 x 151 mm", "PRC 32K(Big) 97 x 151 mm",
    "PRC Envelope #1 102 x 165 mm", "PRC Envelope #2 102 x 176 mm", "PRC Envelope #3 125 x 176 mm",
    "PRC Envelope #4 110 x 208 mm", "PRC Envelope #5 110 x 220 mm", "PRC Envelope #6 120 x 230 mm",
    "PRC Envelope #7 160 x 230 mm", "PRC Envelope #8 120 x 309 mm", "PRC Envelope #9 229 x 324 mm",
    "PRC Envelope #10 324 x 458 mm", "PRC 16K Rotated", "PRC 32K Rotated", "PRC 32K(Big) Rotated",
    "PRC Envelope #1 Rotated 165 x 102 mm", "PRC Envelope #2 Rotated 176 x 102 mm",
    "PRC Envelope #3 Rotated 176 x 125 mm", "PRC Envelope #4 Rotated 208 x 110 mm",
    "PRC Envelope #5 Rotated 220 x 110 mm", "PRC Envelope #6 Rotated 230 x 120 mm",
    "PRC Envelope #7 Rotated 230 x 160 mm", "PRC Envelope #8 Rotated 309 x 120 mm",
    "PRC Envelope #9 Rotated 324 x 229 mm", "PRC Envelope #10 Rotated 458 x 324 mm", "A0 841 x 1189 mm",
    "A1 594 x 841 mm"};

// Three decimals are written first, so the pattern strips zeros after the point and not before it:
// 12.500 gives 12.5, 10.000 gives 10 and 100.000 gives 100.
QString optNumberText(double v) { return QString::number(v, 'f', 3).remove(QRegularExpression(QStringLiteral("\\.?0+$"))); }

// Shows the value or reads it back, depending on the direction of the exchange. Text that is no
// finite number leaves the old value in place without a message. An untouched box returns the text
// shown, so 1.23456 comes back as 1.235.
void ddxDouble(CDataExchange* pDX, int id, double& value) {
    QString text = optNumberText(value);
    tvui::DDX_Text(pDX, id, text);
    if (!pDX->m_bSaveAndValidate) return;
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (ok && std::isfinite(v)) value = v;
}

// Unlike in ddxDouble, unreadable text becomes 0. For the grid counts this is what makes OnOK
// refuse the entry when divided printing is chosen.
void ddxInt(CDataExchange* pDX, int id, int& value) {
    QString text = QString::number(value);
    tvui::DDX_Text(pDX, id, text);
    if (!pDX->m_bSaveAndValidate) return;
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    value = ok ? v : 0;
}

} // namespace

QString Zilui_PaperName(int code, int widthMM, int heightMM) {
    if (code >= 1 && code <= 120) {
        // Codes count from 1 and the table from 0: code 9 is kPapers[8], "A4 210 x 297 mm".
        QString name = QString::fromLatin1(kPapers[code - 1]);
        name.replace(QStringLiteral("in"), QStringLiteral("インチ"), Qt::CaseInsensitive);
        name.replace(QStringLiteral("sheet"), QStringLiteral("シート"));
        return name;
    }
    // Codes such as 0 or 256 end here and are named by their size, for example 幅210mm × 高さ297mm.
    return QStringLiteral("幅%1mm × 高さ%2mm").arg(widthMM).arg(heightMM);
}

CDlgSetPrnOpt::CDlgSetPrnOpt(QWidget* parent) : CqnDialog(IDD, parent) {}

// Creates the controls in code. The ids set here are the link to the rest of the class: a control
// added without one is out of reach of the exchange, GetDlgItem and the click handling.
void CDlgSetPrnOpt::BuildTemplate() {
    setWindowTitle(QStringLiteral("出力設定"));
    auto* layout = new QVBoxLayout(this);
    const auto edit = [this](int id) {
        auto* e = new QLineEdit(this);
        tvui::SetDlgCtrlID(e, id);
        e->setMaximumWidth(100);
        return e;
    };
    const auto check = [this](int id, const QString& text) {
        auto* c = new QCheckBox(text, this);
        tvui::SetDlgCtrlID(c, id);
        return c;
    };
    const auto label = [this](int id) {
        auto* l = new QLabel(this);
        tvui::SetDlgCtrlID(l, id);
        return l;
    };
    auto* printer = new QGroupBox(QStringLiteral("プリンタ"), this);
    auto* pg = new QGridLayout(printer);
    pg->addWidget(new QLabel(QStringLiteral("プリンタ名:"), printer), 0, 0);
    // This label and the two below start empty; ckShowPrinter fills them at opening and again
    // after a printer setup.
    pg->addWidget(label(IDC_PRINTER), 0, 1);
    pg->addWidget(new QLabel(QStringLiteral("用紙サイズ:"), printer), 1, 0);
    pg->addWidget(label(IDC_PAPER), 1, 1);
    pg->addWidget(new QLabel(QStringLiteral("印刷の向き:"), printer), 2, 0);
    pg->addWidget(label(IDC_ORIENT), 2, 1);
    layout->addWidget(printer);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("出図原点オフセット"), this), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("X:"), this), 0, 1);
    grid->addWidget(edit(IDC_OFFX), 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Y:"), this), 0, 3);
    grid->addWidget(edit(IDC_OFFY), 0, 4);
    grid->addWidget(new QLabel(QStringLiteral("図面範囲"), this), 1, 0);
    auto* size = new QLineEdit(this);
    // The field has no part in DoDataExchange, so anything typed into it would be lost.
    size->setReadOnly(true);
    tvui::SetDlgCtrlID(size, IDC_SIZE);
    grid->addWidget(size, 1, 1, 1, 4);
    // m_nDivided is 0 for this button and 1 for the next one.
    auto* nodiv = new QRadioButton(QStringLiteral("分割しない(&D)"), this);
    tvui::SetDlgCtrlID(nodiv, IDC_NODIV);
    grid->addWidget(nodiv, 2, 0);
    auto* div = new QRadioButton(QStringLiteral("分割印刷(&C)　横："), this);
    tvui::SetDlgCtrlID(div, IDC_DIV);
    grid->addWidget(div, 3, 0);
    grid->addWidget(edit(IDC_COLS), 3, 2);
    grid->addWidget(new QLabel(QStringLiteral("縦："), this), 3, 3);
    grid->addWidget(edit(IDC_ROWS), 3, 4);
    auto* autodiv = new QPushButton(QStringLiteral("自動分割"), this);
    // A push button in a QDialog is auto-default unless told otherwise, and would take Enter away
    // from OK while it has the focus.
    autodiv->setAutoDefault(false);
    tvui::SetDlgCtrlID(autodiv, IDC_AUTODIV);
    grid->addWidget(autodiv, 3, 5);
    grid->addWidget(new QLabel(QStringLiteral("のりしろ幅"), this), 4, 0);
    grid->addWidget(edit(IDC_GLUE), 4, 2);
    grid->addWidget(check(IDC_GLUELINE, QStringLiteral("のりしろ線印刷(&L)")), 4, 3, 1, 3);
    layout->addLayout(grid);

    auto* pens = new QGridLayout;
    pens->addWidget(check(IDC_PENNO, QStringLiteral("ペン番号有効(&P)")), 0, 0);
    pens->addWidget(check(IDC_PENWIDTH, QStringLiteral("ペン幅出力(&N)")), 0, 1);
    pens->addWidget(check(IDC_BLACKWHITE, QStringLiteral("白黒出図(&M)")), 1, 0);
    pens->addWidget(check(IDC_GRAY, QStringLiteral("グレイスケール(&G)")), 1, 1);
    pens->addWidget(check(IDC_RASTER, QStringLiteral("白黒イメージ要素をビットマップで出力(&B)")), 2, 0, 1, 2);
    pens->addWidget(check(IDC_TOFILE, QStringLiteral("ファイル出力(&F)")), 3, 0);
    layout->addLayout(pens);

    auto* buttons = new QDialogButtonBox(this);
    auto* ok = buttons->addButton(QDialogButtonBox::Ok);
    ok->setDefault(true);
    tvui::SetDlgCtrlID(ok, IDOK);
    tvui::SetDlgCtrlID(buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole), IDCANCEL);
    auto* setup = buttons->addButton(QStringLiteral("ﾌﾟﾘﾝﾀ設定(&S)..."), QDialogButtonBox::ActionRole);
    setup->setAutoDefault(false);
    tvui::SetDlgCtrlID(setup, IDC_SETUP);
    auto* reg = buttons->addButton(QStringLiteral("ﾃﾞﾌｫﾙﾄ登録(&A)"), QDialogButtonBox::ActionRole);
    reg->setAutoDefault(false);
    tvui::SetDlgCtrlID(reg, IDC_REGISTER);
    layout->addWidget(buttons);
}

// Serves both directions: UpdateData(FALSE) fills the controls from the members and
// UpdateData(TRUE) reads them back. The whole set moves together, so code that changes one member
// and shows it has to read the controls first, or it overwrites what the user has typed elsewhere.
void CDlgSetPrnOpt::DoDataExchange(CDataExchange* pDX) {
    CqnDialog::DoDataExchange(pDX);
    ddxDouble(pDX, IDC_OFFX, m_dOffX);
    ddxDouble(pDX, IDC_OFFY, m_dOffY);
    tvui::DDX_Radio(pDX, IDC_NODIV, m_nDivided);
    ddxInt(pDX, IDC_COLS, m_nCols);
    ddxInt(pDX, IDC_ROWS, m_nRows);
    ddxDouble(pDX, IDC_GLUE, m_dGlue);
    tvui::DDX_Check(pDX, IDC_GLUELINE, m_bGlueLine);
    tvui::DDX_Check(pDX, IDC_TOFILE, m_bToFile);
    tvui::DDX_Check(pDX, IDC_PENNO, m_bPenNo);
    tvui::DDX_Check(pDX, IDC_PENWIDTH, m_bPenWidth);
    tvui::DDX_Check(pDX, IDC_BLACKWHITE, m_bBlackWhite);
    tvui::DDX_Check(pDX, IDC_GRAY, m_bGray);
    tvui::DDX_Check(pDX, IDC_RASTER, m_bRaster);
}

BOOL CDlgSetPrnOpt::OnInitDialog() {
    // OnOK compares against this, so the caller has to set m_bToFile before the dialog opens.
    m_bToFileAtOpen = m_bToFile;
    // Derived here from the grid: 1 x 1 selects the undivided button, anything else the divided
    // one. It precedes the base class call so that the controls can be filled with it.
    m_nDivided = (m_nCols == 1 && m_nRows == 1) ? 0 : 1;
    CqnDialog::OnInitDialog();
    // Six decimals are shown: 10 by 20.5 reads 10.000000 × 20.500000.
    if (QWidget* size = GetDlgItem(IDC_SIZE))
        tvui::SetCtrlText(size, QString::asprintf("%f × %f", m_dRegW, m_dRegH));
    if (QWidget* setup = GetDlgItem(IDC_SETUP)) setup->setEnabled(m_bHasPrinter != 0);
    ckShowPrinter();
    // Reads the check boxes, so it runs after they have been filled; 0 applies both halves of the
    // rules.
    ckPenRules(0);
    return TRUE;
}

// Writes straight to the labels without an exchange, so entries typed but not yet read stay as
// they are.
void CDlgSetPrnOpt::ckShowPrinter() {
    if (QWidget* w = GetDlgItem(IDC_PRINTER)) tvui::SetCtrlText(w, m_strPrinter);
    if (QWidget* w = GetDlgItem(IDC_PAPER)) tvui::SetCtrlText(w, Zilui_PaperName(m_nPaperCode, m_nPaperWmm, m_nPaperHmm));
    if (QWidget* w = GetDlgItem(IDC_ORIENT))
        tvui::SetCtrlText(w, m_nOrient == 2 ? QStringLiteral("横") : QStringLiteral("縦"));
}

// Pen numbers exclude pen widths and black and white; either of those excludes pen numbers;
// grey scale only with black and white.
void CDlgSetPrnOpt::ckPenRules(int changed) {
    // changed is the id of the box just clicked, or 0 at opening. With 0 the pen number half runs
    // first and wins: if pen numbers and black and white both come in ticked, black and white is
    // cleared and disabled.
    const auto box = [this](int id) { return qobject_cast<QCheckBox*>(GetDlgItem(id)); };
    QCheckBox *no = box(IDC_PENNO), *width = box(IDC_PENWIDTH), *bw = box(IDC_BLACKWHITE), *gray = box(IDC_GRAY);
    if (!no || !width || !bw || !gray) return;
    if (changed == 0 || changed == IDC_PENNO) {
        if (no->isChecked()) {
            width->setChecked(false);
            bw->setChecked(false);
        }
        width->setEnabled(!no->isChecked());
        bw->setEnabled(!no->isChecked());
    }
    if (changed == 0 || changed == IDC_PENWIDTH || changed == IDC_BLACKWHITE) {
        // Pen numbers become available again once both of the other boxes are unticked.
        if (bw->isChecked() || width->isChecked()) no->setChecked(false);
        no->setEnabled(!(bw->isChecked() || width->isChecked()));
    }
    // The box is disabled but keeps its tick, so an earlier choice is back when black and white is
    // ticked again.
    gray->setEnabled(bw->isChecked());
}

BOOL CDlgSetPrnOpt::OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) {
    if (!cmdUI && code == int(BN_CLICKED)) {
        switch (id) {
        case IDC_PENNO:
        case IDC_PENWIDTH:
        case IDC_BLACKWHITE: ckPenRules(int(id)); return TRUE;
        case IDC_AUTODIV:
            // The entries are read first because UpdateData(FALSE) below rewrites the exchanged
            // controls from the members. The automatic counts were supplied before the dialog
            // opened, so a glue width typed here does not alter them.
            UpdateData(TRUE);
            m_nCols = m_nAutoCols;
            m_nRows = m_nAutoRows;
            m_nDivided = 1;
            UpdateData(FALSE);
            return TRUE;
        case IDC_SETUP: OnPrinterSetup(); return TRUE;
        case IDC_REGISTER: OnRegister(); return TRUE;
        default: break;
        }
    }
    return CqnDialog::OnCmdMsg(id, code, cmdUI);
}

// Runs the platform's printer setup, starting from the current choice; an empty answer changes
// nothing. Otherwise the flag is set even if the same printer was picked again, and it stays set
// if this dialog is then cancelled, so the caller has to look at it after either ending.
void CDlgSetPrnOpt::OnPrinterSetup() {
    plat::PrintSetupRequest request;
    request.owner = this;
    request.printerName = m_strPrinter;
    request.paperSize = m_nPaperCode;
    request.orientation = m_nOrient;
    const std::optional<plat::PrintSetupAnswer> answer = plat::printSetup(request);
    if (!answer) return;
    m_strPrinter = answer->printerName;
    m_nPaperCode = answer->paperSize;
    m_nOrient = answer->orientation;
    m_bHasPrinter = 1;
    m_bPrinterChanged = 1;
    ckShowPrinter();
}

// Once the user confirms, stores the printer, paper and orientation shown now, including ones just
// picked in the setup, under PrinterDefault. The write does not wait for OK and Cancel does not
// undo it.
void CDlgSetPrnOpt::OnRegister() {
    if (!m_bHasPrinter || m_strPrinter.isEmpty()) {
        _ZilMessageBox(3147, MB_OK | MB_ICONSTOP);
        return;
    }
    if (_ZilMessageBox(3148, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    CkAppProfile* profile = CkAppProfile::current();
    profile->WriteProfileString(u"PrinterDefault", u"PrinterName", m_strPrinter);
    profile->WriteProfileInt(u"PrinterDefault", u"PaperSize", m_nPaperCode);
    profile->WriteProfileInt(u"PrinterDefault", u"PaperOrient", m_nOrient);
}

// Reads the controls, then checks them. Each refusal returns before EndDialog, which leaves the
// dialog open with the refused values already in the members. The grid counts are checked for
// divided printing alone; ckRunSettings uses 1 x 1 otherwise.
void CDlgSetPrnOpt::OnOK() {
    if (!UpdateData(TRUE)) return;
    if (m_nDivided && (m_nCols < 1 || m_nRows < 1 || m_nCols > 100 || m_nRows > 100)) {
        _ZilMessageBox(2122, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // At most two decimals.
    m_dGlue = std::floor((m_dGlue + 0.005) * 100.0) / 100.0;
    // Half a hundredth of slack absorbs binary rounding: with a minimum of 4.23, an entry of 4.23
    // passes while 4.22 gives 4.225 and fails.
    if (m_dGlue + 0.005 < m_dMinGlue || m_dGlue > 100.0) {
        _ZilMessageBoxEx(2123, MB_OK | MB_ICONEXCLAMATION, m_dMinGlue);
        return;
    }
    // A changed output target is reported as a printer change, which makes ckRunSettings read the
    // paper again. Ticking the box and unticking it leaves the flag as it was.
    if (m_bToFile != m_bToFileAtOpen) m_bPrinterChanged = 1;
    EndDialog(IDOK);
}
