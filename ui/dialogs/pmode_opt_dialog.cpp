/*
 * Shows a group of check boxes and carries their states to and from int members through
 * DoDataExchange. The click handlers read the boxes into the members, work out whether the
 * dual-point box may be used, and write the members back, so the two sides agree after each of
 * these clicks. OK reads the boxes once more and ends the dialog only if its check on the members
 * passes.
 */
#include "ui/dialogs/pmode_opt_dialog.h"

#include "platform/msgbox.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/win_msg.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

CDlgPmodeOpt::CDlgPmodeOpt(QWidget* parent) : CqnDialog(IDD, parent) {}

void CDlgPmodeOpt::BuildTemplate() {
    setWindowTitle(QStringLiteral(u"自動認識追加設定"));
    auto* top = new QHBoxLayout(this);
    auto* group = new QGroupBox(this);
    auto* boxes = new QVBoxLayout(group);
    const std::pair<int, const char16_t*> checks[] = {
        {IDC_ON_ENTITY, u"要素上点(&O)"}, {IDC_FREE, u"自由点(&F)"},   {IDC_CLASSIC, u"クラシック自動認識(&C)"},
        {IDC_DUAL, u"デュアルポイントモード(&D)"}, {IDC_CROSS, u"交点(&X)"}, {IDC_EXIST, u"既存点(&E)"},
        {IDC_MIDDLE, u"中点(&M)"}};
    for (const auto& [id, caption] : checks) {
        auto* c = new QCheckBox(QString::fromUtf16(caption), group);
        tvui::SetDlgCtrlID(c, id);
        boxes->addWidget(c);
        // These two boxes are created although hidden, because the data exchange and EnableDlgItem
        // address them by ID.
        if (id == IDC_CLASSIC || id == IDC_DUAL) {
            c->setVisible(false);
            c->setEnabled(false);
        }
    }
    top->addWidget(group);
    auto* buttons = new QVBoxLayout;
    const std::pair<int, const char16_t*> pushes[] = {{IDOK, u"OK"}, {IDCANCEL, u"ｷｬﾝｾﾙ"}, {IDHELP, u"ﾍﾙﾌﾟ(&H)"}};
    for (const auto& [id, caption] : pushes) {
        auto* b = new QPushButton(QString::fromUtf16(caption), this);
        // Qt lets a focused auto-default button take Enter; with that off, OK stays the default.
        b->setAutoDefault(false);
        b->setDefault(id == IDOK);
        tvui::SetDlgCtrlID(b, id);
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    top->addLayout(buttons);
}

void CDlgPmodeOpt::DoDataExchange(CDataExchange* pDX) {
    CqnDialog::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_ON_ENTITY, m_bOnEntity);
    DDX_Check(pDX, IDC_FREE, m_bFree);
    DDX_Check(pDX, IDC_CLASSIC, m_bOld);
    DDX_Check(pDX, IDC_DUAL, m_bDual);
    DDX_Check(pDX, IDC_CROSS, m_bExCross);
    DDX_Check(pDX, IDC_EXIST, m_bExExist);
    DDX_Check(pDX, IDC_MIDDLE, m_bExMiddle);
}

// Changes only the member and the enabled state, so callers follow it with UpdateData(FALSE) to
// show a cleared m_bDual.
void CDlgPmodeOpt::dualPointRule() {
    if (m_bOld) {
        m_bDual = 0;
        EnableDlgItem(UINT(IDC_DUAL), FALSE);
    } else {
        EnableDlgItem(UINT(IDC_DUAL), m_bExCross ? TRUE : FALSE);
    }
}

BOOL CDlgPmodeOpt::OnInitDialog() {
    CqnDialog::OnInitDialog();
    // Must precede UpdateData(FALSE): a caller's m_bOld = 1 with m_bDual = 1 is then shown with
    // the dual box unchecked.
    dualPointRule();
    UpdateData(FALSE);
    return TRUE;
}

void CDlgPmodeOpt::OnBnClickedCheckClassic() {
    UpdateData(TRUE);
    dualPointRule();
    UpdateData(FALSE);
}

void CDlgPmodeOpt::OnBnClickedCheckCrossPT() {
    UpdateData(TRUE);
    // Switching intersections off disables the dual box but leaves m_bDual as it is.
    EnableDlgItem(UINT(IDC_DUAL), (!m_bOld && m_bExCross) ? TRUE : FALSE);
    UpdateData(FALSE);
}

void CDlgPmodeOpt::OnOK() {
    UpdateData(TRUE);
    // The two hidden switches do not count: m_bOld = 1 with the other five at 0 is still refused.
    if (!m_bOnEntity && !m_bFree && !m_bExCross && !m_bExExist && !m_bExMiddle) {
        plat::messageBox(QStringLiteral(u"自動認識の設定を、すべてOFFにすることはできません。\n"
                                         u"どれか一つをONに設定してください。"),
                         MB_OK);
        return;
    }
    EndDialog(IDOK);
}

BOOL CDlgPmodeOpt::OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) {
    if (!cmdUI && code == int(BN_CLICKED)) {
        if (id == UINT(IDC_CLASSIC)) {
            OnBnClickedCheckClassic();
            return TRUE;
        }
        if (id == UINT(IDC_CROSS)) {
            OnBnClickedCheckCrossPT();
            return TRUE;
        }
    }
    return CqnDialog::OnCmdMsg(id, code, cmdUI);
}
