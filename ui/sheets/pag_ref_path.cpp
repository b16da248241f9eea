/*
 * Moves the search switches, the candidate folders and the embed switch between the controls, the
 * page's members and one of two stores: the running values in _CKMVar or the setting file named by
 * the sheet. OnReset loads the members and shows them, and OnApply collects the controls and
 * stores the result. DoDataExchange ties members to controls, so code that changes a member has to
 * call UpdateData(TRUE) before and UpdateData(FALSE) after, or typed input is lost.
 */
#include "ui/sheets/pag_ref_path.h"

#include "db/geom/mvar.h"
#include "ui/files/dir_dialog.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/ddx.h"
#include "ui/kit/win_msg.h"
#include "ui/sheets/option_page_util.h"
#include "ui/sheets/pag_set_base.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Position i in both tables belongs to m_strPath[i], so the two must keep the same order.
constexpr int kRefEdits[3] = {CPageRefPathC::IDC_PATH0, CPageRefPathC::IDC_PATH1, CPageRefPathC::IDC_PATH2};
constexpr int kRefButtons[3] = {CPageRefPathC::IDC_BROWSE0, CPageRefPathC::IDC_BROWSE1, CPageRefPathC::IDC_BROWSE2};

} // namespace

CPageRefPathC::CPageRefPathC() : CqnPropertyPage(27339, 0) { SetCaption(tvsheet::optText(u"参照配置")); }

CPageRefPathC::~CPageRefPathC() = default;

void CPageRefPathC::BuildTemplate() {
    auto* g = new QGridLayout(this);
    g->setContentsMargins(10, 10, 10, 10);
    g->addWidget(CKPagSetBase::makeCheck(this, IDC_RELATIVE, tvsheet::optText(u"図面ファイルに対する相対パスを求め、フォルダをサーチする(&R)")), 0, 0, 1, 3);
    g->addWidget(CKPagSetBase::makeCheck(this, IDC_SAME, tvsheet::optText(u"図面ファイルと同じフォルダをサーチする(&S)")), 1, 0, 1, 3);
    g->addWidget(CKPagSetBase::makeCheck(this, IDC_BELOW, tvsheet::optText(u"図面ファイルの下位フォルダをサーチする(&U)")), 2, 0, 1, 3);
    const char16_t* labels[3] = {u"第１候補(&1)：", u"第２候補(&2)：", u"第３候補(&3)："};
    for (int i = 0; i < 3; ++i) {
        auto* edit = new QLineEdit(this);
        tvui::SetDlgCtrlID(edit, kRefEdits[i]);
        edit->installEventFilter(this);
        auto* label = new QLabel(tvsheet::optText(labels[i]), this);
        label->setBuddy(edit);
        auto* button = new QPushButton(QStringLiteral("..."), this);
        // Keeps Enter from opening the folder chooser by way of Qt's auto-default buttons.
        button->setAutoDefault(false);
        button->setFixedWidth(button->fontMetrics().horizontalAdvance(QStringLiteral("....")) + 12);
        tvui::SetDlgCtrlID(button, kRefButtons[i]);
        g->addWidget(label, 3 + i, 0);
        g->addWidget(edit, 3 + i, 1);
        g->addWidget(button, 3 + i, 2);
    }
    g->addWidget(CKPagSetBase::makeCheck(this, IDC_EMBED, tvsheet::optText(u"参照配置ファイルを埋め込み保存する(&E)")), 6, 0, 1, 3);
    g->setColumnStretch(1, 1);
    g->setRowStretch(7, 1);
}

BOOL CPageRefPathC::OnInitDialog() {
    // The members are loaded before the base class runs, so an exchange started there would show
    // stored values and not zeros.
    OnReset();
    return CqnPropertyPage::OnInitDialog();
}

void CPageRefPathC::DoDataExchange(CDataExchange* pDX) {
    CqnPropertyPage::DoDataExchange(pDX);
    tvui::DDX_Check(pDX, IDC_RELATIVE, m_bRelative);
    tvui::DDX_Check(pDX, IDC_SAME, m_bSame);
    tvui::DDX_Check(pDX, IDC_BELOW, m_bBelow);
    for (int i = 0; i < 3; ++i) tvui::DDX_Text(pDX, kRefEdits[i], m_strPath[i]);
    tvui::DDX_Check(pDX, IDC_EMBED, m_bEmbed);
}

void CPageRefPathC::OnReset() {
    const QString file = tvsheet::optionFileOf(this);
    UINT flags = _CKMVar::sm_uRPicSrchFlags;
    if (!file.isEmpty()) {
        // Read into copies: the running program's flags stay as they are.
        int embed = _CKMVar::sm_bEmbedRef;
        CkProfileCustomize(nullptr, file).ReadRPicFolder(flags, m_strPath[0], m_strPath[1], m_strPath[2], embed);
        m_bEmbed = embed;
    } else {
        m_strPath[0] = _CKMVar::sm_pathSrchRef0;
        m_strPath[1] = _CKMVar::sm_pathSrchRef1;
        m_strPath[2] = _CKMVar::sm_pathSrchRef2;
        m_bEmbed = _CKMVar::sm_bEmbedRef;
    }
    // Each switch is one bit: 1 for the relative path, 2 for the same folder, 4 for the folders
    // below. Flags of 5 check the first and the third box.
    m_bRelative = (flags & 1u) ? 1 : 0;
    m_bSame = (flags & 2u) ? 1 : 0;
    m_bBelow = (flags & 4u) ? 1 : 0;
    // Without a window the members alone are set.
    if (HasWindow()) UpdateData(FALSE);
}

BOOL CPageRefPathC::OnApply() {
    // A failed exchange ends here, before anything is stored.
    if (HasWindow() && !UpdateData(TRUE)) return FALSE;
    const QString file = tvsheet::optionFileOf(this);
    // Clears the three bits this page owns and keeps the others of the running value: from 13 with
    // only the second box checked, 13 & ~7 gives 8, and 8 | 2 gives 10.
    UINT flags = _CKMVar::sm_uRPicSrchFlags & ~7u;
    if (m_bRelative) flags |= 1u;
    if (m_bSame) flags |= 2u;
    if (m_bBelow) flags |= 4u;
    tvsheet::optionProfile(file)->WriteRPicFolder(flags, m_strPath[0], m_strPath[1], m_strPath[2], m_bEmbed);
    // With a setting file the work is done: the running values stay untouched and the base class
    // is not called.
    if (!file.isEmpty()) return TRUE;
    _CKMVar::sm_uRPicSrchFlags = flags;
    _CKMVar::sm_pathSrchRef0 = m_strPath[0];
    _CKMVar::sm_pathSrchRef1 = m_strPath[1];
    _CKMVar::sm_pathSrchRef2 = m_strPath[2];
    _CKMVar::sm_bEmbedRef = m_bEmbed;
    return CqnPropertyPage::OnApply();
}

void CPageRefPathC::browse(int n) {
    // Collects all edits first; otherwise the UpdateData(FALSE) at the end would overwrite folders
    // typed in but not yet taken over.
    UpdateData(TRUE);
    CkDirDialog dlg(m_strPath[n], this);
    // Cancelling, or choosing the folder already entered, leaves the page as it is.
    if (dlg.DoModal() != IDOK || dlg.m_strDir == m_strPath[n]) return;
    m_strPath[n] = tvsheet::withTrailingSeparator(dlg.m_strDir);
    UpdateData(FALSE);
}

BOOL CPageRefPathC::OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) {
    if (!cmdUI && code == int(BN_CLICKED))
        for (int i = 0; i < 3; ++i)
            if (id == UINT(kRefButtons[i])) {
                browse(i);
                return TRUE;
            }
    return CqnPropertyPage::OnCmdMsg(id, code, cmdUI);
}

bool CPageRefPathC::eventFilter(QObject* watched, QEvent* event) {
    // Enter in a folder edit takes the values over instead of closing the sheet.
    if (event->type() == QEvent::KeyPress && qobject_cast<QLineEdit*>(watched)) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // The result is not looked at: the key is swallowed whether or not the page could be
            // left.
            OnKillActive();
            return true;
        }
    }
    return CqnPropertyPage::eventFilter(watched, event);
}
