/*
 * Lets the user look at the toolbar groups, change the button size and reset the bars, working on
 * the live toolbars of m_pManager. A tree entry holds a coded index into the standard or user
 * descriptions, and selecting it builds a sample bar from that description. OnInitDialog saves the
 * bars to a backup file; OnSetActive turns the manager's customizing state on, and OnKillActive or
 * hideEvent turns it off. OnApply writes the bars to the sheet's file, while OnReset and OnCancel
 * read them back from that file or the backup. The user descriptions and m_arrGroupBtn change
 * together, and attachGroupTable must follow each change.
 */
#include "ui/sheets/pag_tbar_customize.h"

#include "db/geom/mvar.h"
#include "platform/paths.h"
#include "ui/frame/qn_toolbar.h"
#include "ui/frame/qn_toolbar_mgr.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/kit_wnd.h"
#include "ui/kit/mnemonic_text.h"
#include "ui/kit/prop_sheet.h"
#include "ui/kit/qn_combo.h"
#include "ui/settings/profile_cust_tbar.h"
#include "ui/sheets/dlg_customize.h"
#include "ui/sheets/pag_set_base.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QTemporaryFile>
#include <QTreeWidget>

// info.m_pTable points into buttons, so both are kept together, and a change of buttons must set
// m_pTable and m_nCount again. The entries are held by unique_ptr: the address of info that
// GetTbarInf hands out stays good when m_arrUsrInfo grows.
struct CPagTbarCustmize::UserInfo {
    std::vector<CqnToolbarBtnInfo> buttons;
    CqnToolbarInfo info;
};

CPagTbarCustmize::CPagTbarCustmize() : CqnPropertyPage(kTemplateId, 0) {
    SetCaption(QStringLiteral(u"ツールバー"));
}

// The sample goes first, while the page's tables still exist. The comparison with
// m_arrGroupBtn.data() leaves a description alone whose table has since been set to something
// else. The backup must be deleted by hand because its automatic removal is turned off.
CPagTbarCustmize::~CPagTbarCustmize() {
    destroySample();
    // The standard description no longer points at the table that goes with the page.
    if (m_pGroupOwner && m_pGroupOwner->m_pTable == m_arrGroupBtn.data()) {
        m_pGroupOwner->m_pTable = nullptr;
        m_pGroupOwner->m_nCount = 0;
    }
    if (!m_strBackup.isEmpty()) QFile::remove(m_strBackup);
}

void CPagTbarCustmize::BuildTemplate() {
    auto* g = new QGridLayout(this);
    g->setContentsMargins(10, 10, 10, 10);
    auto* tree = new QTreeWidget(this);
    tree->setHeaderHidden(true);
    tree->setMinimumSize(180, 200);
    tvui::SetDlgCtrlID(tree, IDC_TREE);
    g->addWidget(tree, 0, 0, 4, 1);
    auto* area = new QFrame(this);
    area->setFrameShape(QFrame::StyledPanel);
    area->setMinimumSize(240, 120);
    tvui::SetDlgCtrlID(area, IDC_SAMPLE);
    g->addWidget(area, 0, 1, 1, 2);
    auto* guide = new QLabel(this);
    guide->setWordWrap(true);
    guide->setFrameShape(QFrame::StyledPanel);
    guide->setMinimumHeight(40);
    tvui::SetDlgCtrlID(guide, IDC_GUIDE);
    g->addWidget(guide, 1, 1, 1, 2);
    CKPagSetBase::addRow(g, 2, 1, QStringLiteral(u"ボタンサイズ(&S)："), CKPagSetBase::makeCombo(this, IDC_SIZE, {u"小", u"大"}));
    auto* reset = new QPushButton(tvui::MnemonicCaption(QStringLiteral(u"リセット(&R)")), this);
    tvui::SetDlgCtrlID(reset, IDC_RESET);
    g->addWidget(reset, 3, 2, Qt::AlignRight | Qt::AlignBottom);
    g->setColumnStretch(1, 1);
    g->setRowStretch(0, 1);
    // Fires for the user's choice and for setCurrentItem alike, so selectFirst also gets its
    // sample this way.
    QObject::connect(tree, &QTreeWidget::currentItemChanged, this,
                     [this](QTreeWidgetItem* item, QTreeWidgetItem*) { showSample(item); });
    // activated is emitted for a choice by the user and not for setCurrentIndex, so onSizeChanged
    // can correct the combo box without calling itself.
    if (auto* size = qobject_cast<QComboBox*>(tvui::GetDlgItem(this, IDC_SIZE)))
        QObject::connect(size, &QComboBox::activated, this, [this](int index) { onSizeChanged(index); });
}

// Empty when the parent is not a CDlgCustomize; OnApply then writes no file and OnReset turns to
// the backup.
QString CPagTbarCustmize::settingsFile() const {
    const auto* sheet = dynamic_cast<const CDlgCustomize*>(parentWidget());
    return sheet ? sheet->GetSetFile() : QString();
}

// index counts from 0 in the list that user selects. The result is null for an index out of range,
// and a standard entry may itself be null, so callers test it.
CqnToolbarInfo* CPagTbarCustmize::GetTbarInf(int index, int user) const {
    if (index < 0) return nullptr;
    if (user) return index < int(m_arrUsrInfo.size()) ? &m_arrUsrInfo[size_t(index)]->info : nullptr;
    return index < int(m_arrStdInfo.size()) ? m_arrStdInfo[size_t(index)] : nullptr;
}

// The last standard description shows the group buttons, and its m_pTable points straight into
// m_arrGroupBtn. Adding an entry can move the vector's storage, so without this call after a
// change the pointer and count would be stale. The owner is remembered for the destructor.
void CPagTbarCustmize::attachGroupTable() {
    if (m_arrStdInfo.empty() || !m_arrStdInfo.back()) return;
    m_pGroupOwner = m_arrStdInfo.back();
    m_pGroupOwner->m_pTable = m_arrGroupBtn.empty() ? nullptr : m_arrGroupBtn.data();
    m_pGroupOwner->m_nCount = int(m_arrGroupBtn.size());
}

// Adds the description of a user bar, or replaces the one with the same barId, so a bar gathered
// again on a later activation gives no second entry. A negative count is taken as 0.
void CPagTbarCustmize::AddUserTbarInf(UINT barId, const QString& title, const CqnToolbarBtnInfo* table, int count) {
    std::vector<CqnToolbarBtnInfo> buttons(table, table + std::max(count, 0));
    // The group entry carries the first button's id, or 0 for an empty bar, and the bar id in the
    // bits from kBarShift up, where a right shift gets it back. It must be made before buttons is
    // moved away.
    const CqnToolbarBtnInfo entry{buttons.empty() ? 0u : buttons.front().nID,
                                  (DWORD(barId) << CkProfileCustTbar::kBarShift) | CkProfileCustTbar::kBarButtonStyle};
    for (auto& user : m_arrUsrInfo) {
        if (user->info.m_nID != barId) continue;
        user->buttons = std::move(buttons);
        user->info.m_pTable = user->buttons.empty() ? nullptr : user->buttons.data();
        user->info.m_nCount = int(user->buttons.size());
        user->info.m_strName = title;
        for (CqnToolbarBtnInfo& g : m_arrGroupBtn)
            if ((g.dwAttr >> CkProfileCustTbar::kBarShift) == barId) g = entry;
        attachGroupTable();
        return;
    }
    m_arrGroupBtn.push_back(entry);
    attachGroupTable();
    auto user = std::make_unique<UserInfo>();
    // The buttons move in first, since info takes its pointer from the vector in its final place.
    user->buttons = std::move(buttons);
    user->info = CqnToolbarInfo(barId, title, user->buttons.empty() ? nullptr : user->buttons.data(),
                                int(user->buttons.size()));
    m_arrUsrInfo.push_back(std::move(user));
}

// Used for both the backup and the sheet's file. The change state is put back afterwards, so
// saving does not alter what the profile counts as changed. The result tells of the profile
// itself; the dock state is added when BeginTbarDockInf allows it and does not affect the result.
BOOL CPagTbarCustmize::WriteTBarProfile(const QString& file) {
    CkProfileCustTbar* profile = m_pManager ? m_pManager->GetProfile() : nullptr;
    if (!profile || file.isEmpty()) return FALSE;
    const int changed = profile->GetChangeState();
    const BOOL written = profile->Write(file, 1) != 0;
    if (written && profile->BeginTbarDockInf(1)) {
        m_pManager->SaveDockState(file);
        profile->EndTbarDockInf();
    }
    profile->SetChangeState(changed);
    return written;
}

void CPagTbarCustmize::fillTree() {
    auto* tree = qobject_cast<QTreeWidget*>(GetDlgItem(IDC_TREE));
    if (!tree) return;
    // Clearing and filling the tree could change the current item and call showSample on a
    // half-built list.
    const QSignalBlocker quiet(tree);
    tree->clear();
    // Looks for the group among the standard descriptions first, then the user ones; an unknown
    // group gets no item. The item's number is index + 1 for a standard and -index - 1 for a user
    // description, which leaves 0 for none. User index 2 is stored as -3, and showSample gets 2
    // back from 3 - 1.
    const auto groupItem = [this](UINT group, QTreeWidgetItem* parent) {
        for (size_t j = 0; j < m_arrStdInfo.size(); ++j)
            if (m_arrStdInfo[j] && m_arrStdInfo[j]->m_nID == group) {
                auto* item = new QTreeWidgetItem(parent, {m_arrStdInfo[j]->m_strName + QStringLiteral(u" ｸﾞﾙｰﾌﾟ")});
                item->setData(0, Qt::UserRole, int(j) + 1);
                return;
            }
        for (size_t j = 0; j < m_arrUsrInfo.size(); ++j)
            if (m_arrUsrInfo[j]->info.m_nID == group) {
                auto* item = new QTreeWidgetItem(parent, {m_arrUsrInfo[j]->info.m_strName + QStringLiteral(u" ｸﾞﾙｰﾌﾟ")});
                item->setData(0, Qt::UserRole, -int(j) - 1);
                return;
            }
    };
    // Top-level entries are the descriptions with id 0, without the last one, which
    // attachGroupTable uses for the group buttons. Writing i + 1 < size() also keeps an empty list
    // from wrapping below zero.
    for (size_t i = 0; i + 1 < m_arrStdInfo.size(); ++i) {
        const CqnToolbarInfo* info = m_arrStdInfo[i];
        if (!info || info->m_nID != 0) continue;
        auto* root = new QTreeWidgetItem(tree, {info->m_strName});
        root->setData(0, Qt::UserRole, int(i) + 1);
        for (int b = 0; b < info->m_nCount && info->m_pTable; ++b) {
            // An entry with kBarButtonStyle stands for a whole group, whose bar id sits above
            // kBarShift; other entries are plain buttons and get no item.
            const DWORD attr = info->m_pTable[b].dwAttr;
            if (attr & CkProfileCustTbar::kBarButtonStyle) groupItem(UINT(attr >> CkProfileCustTbar::kBarShift), root);
        }
        root->setExpanded(true);
    }
}

void CPagTbarCustmize::selectFirst() {
    auto* tree = qobject_cast<QTreeWidget*>(GetDlgItem(IDC_TREE));
    if (!tree || tree->topLevelItemCount() == 0) return;
    QTreeWidgetItem* first = tree->topLevelItem(0);
    // setCurrentItem emits no signal when the item is already current, so the sample is then
    // rebuilt directly.
    if (tree->currentItem() == first) showSample(first);
    else tree->setCurrentItem(first);
}

void CPagTbarCustmize::destroySample() {
    if (!m_pSample) return;
    // The manager must let go of the sample before it is deleted, or it would keep a pointer to a
    // dead bar as its current one.
    if (m_pManager && m_pManager->GetCurrentTbar() == m_pSample) m_pManager->ClearCurrentTbar(FALSE);
    delete m_pSample.data();
    m_pSample = nullptr;
}

// Replaces the sample by a bar made from the item's description. Without a matching description
// the old sample stays; if creating the new bar fails, none is left.
void CPagTbarCustmize::showSample(QTreeWidgetItem* item) {
    if (!item || !m_pManager) return;
    const int data = item->data(0, Qt::UserRole).toInt();
    CqnToolbarInfo* info = data > 0 ? GetTbarInf(data - 1, 0) : data < 0 ? GetTbarInf(-data - 1, 1) : nullptr;
    if (!info) return;
    destroySample();
    QWidget* area = GetDlgItem(IDC_SAMPLE);
    if (!area) return;
    auto* bar = new CqnToolBar(info->m_nID, area);
    bar->SetNotifyMessage(kSampleMessage);
    if (!bar->CreateToolBar(m_pManager, info, qnstyle::kUserBarStyle, qntb::kExNoClose, 0, FALSE)) {
        delete bar;
        return;
    }
    m_pSample = bar;
    const QRect client = area->contentsRect();
    // The buttons are arranged for the area's width before the bar's size is taken from sizeHint
    // below.
    bar->CalcDynamicLayout(client.width(), LM_HORZ | LM_COMMIT);
    // Controls embedded in the sample are disabled, so they cannot be operated from the page.
    for (int i = 0; i < bar->GetButtonCount(); ++i)
        if (QWidget* c = bar->GetCtrlButton(i)) c->setEnabled(false);
    bar->setAttribute(Qt::WA_ShowWithoutActivating);
    bar->move(client.topLeft());
    // The bar is cut to the area but stays at least 1 by 1. A hint of 300 x 30 in an area of 238 x
    // 118 gives 238 x 30.
    bar->resize(bar->sizeHint().boundedTo(client.size()).expandedTo(QSize(1, 1)));
    bar->show();
    bar->RepositionCtrlButtons(FALSE);
    // Posted rather than sent, so the sheet handles it after this call has returned.
    if (m_nNotifyMsg)
        if (QWidget* sheet = parentWidget())
            tvui::PostMessage(sheet, m_nNotifyMsg, 0, LPARAM(reinterpret_cast<quintptr>(bar)));
}

// Handles the waiting events at once, so other handlers may run before this returns; callers
// finish their own state changes first.
void CPagTbarCustmize::idle() { QApplication::processEvents(); }

void CPagTbarCustmize::endSelection() {
    if (!m_pManager) return;
    m_pManager->ClearCurrentTbar(TRUE);
    m_pManager->SetCustomizing(FALSE);
}

BOOL CPagTbarCustmize::OnInitDialog() {
    if (m_pManager) {
        // The size in use now is the one the combo box starts with.
        m_nBtnSize = m_pManager->GetCurrentSize();
        m_pManager->SetCustomizing(FALSE);
    }
    CqnPropertyPage::OnInitDialog();
    if (auto* size = qobject_cast<QComboBox*>(GetDlgItem(IDC_SIZE))) size->setCurrentIndex(m_nBtnSize ? 1 : 0);
    fillTree();
    selectFirst();
    // The backup: a file of the page's own, made exclusively in the user's private folder.
    const QString folder = plat::privateTempDir();
    if (!folder.isEmpty()) {
        QTemporaryFile temp(QDir(folder).filePath(QStringLiteral("ZilXXXXXX")));
        // The file has to outlive this local object, since OnReset may read it much later; the
        // destructor removes it.
        temp.setAutoRemove(false);
        if (temp.open()) {
            m_strBackup = temp.fileName();
            // Closed before WriteTBarProfile, which writes the file by its name.
            temp.close();
            // A backup that could not be written is dropped and its name cleared, so OnReset does
            // not try to read it.
            if (!WriteTBarProfile(m_strBackup)) {
                QFile::remove(m_strBackup);
                m_strBackup.clear();
            }
        }
    }
    return TRUE;
}

BOOL CPagTbarCustmize::OnSetActive() {
    const BOOL r = CqnPropertyPage::OnSetActive();
    if (!m_pManager) return r;
    m_bActive = true;
    m_pManager->SetCustomizing(TRUE);
    m_pManager->SetPopState(FALSE);
    m_pManager->SetWndGuide(qobject_cast<QLabel*>(GetDlgItem(IDC_GUIDE)));
    // The frame has to be enabled for its toolbars to take the mouse while the page is active; the
    // state found here decides whether leaving the page disables it again.
    if (QMainWindow* frame = m_pManager->GetFrameWnd()) {
        m_bFrameWasDisabled = !frame->isEnabled();
        frame->setEnabled(true);
    }
    // The user popup bars with buttons, as they are now.
    for (int i = 0; CqnToolBar* bar = m_pManager->GetToolBar_idx(i); ++i) {
        if (!bar->IsUserBar() || !bar->IsPopupTbar() || bar->GetButtonCount() == 0) continue;
        std::vector<CqnToolbarBtnInfo> table;
        for (int b = 0; b < bar->GetButtonCount(); ++b) {
            TBBUTTON button;
            bar->GetButton(b, &button);
            table.push_back({UINT(button.idCommand), button.dwData});
        }
        // The table is copied by AddUserTbarInf, so the local vector may go at the end of the
        // pass.
        AddUserTbarInf(bar->GetBarID(), bar->GetTitle(), table.data(), int(table.size()));
    }
    selectFirst();
    idle();
    return r;
}

BOOL CPagTbarCustmize::OnKillActive() {
    // Cleared first, so the hideEvent that follows when the page is switched does not end the
    // customizing a second time.
    m_bActive = false;
    if (m_pManager) {
        if (CqnToolBar* current = m_pManager->GetCurrentTbar()) {
            m_pManager->ReDrawToolbar(current);
            m_pManager->ClearCurrentTbar(TRUE);
        }
        m_pManager->SetCustomizing(FALSE);
        m_pManager->SetWndGuide(nullptr);
        // The frame goes back to how the host had it; the sheet stays usable.
        if (QMainWindow* frame = m_pManager->GetFrameWnd(); frame && m_bFrameWasDisabled) frame->setEnabled(false);
        if (QWidget* sheet = parentWidget()) sheet->setEnabled(true);
    }
    idle();
    return CqnPropertyPage::OnKillActive();
}

// Covers a page that is hidden without OnKillActive having run. m_bActive tells the two cases
// apart.
void CPagTbarCustmize::hideEvent(QHideEvent* event) {
    CqnPropertyPage::hideEvent(event);
    if (!m_bActive || !m_pManager) return;
    m_bActive = false;
    endSelection();
    m_pManager->SetWndGuide(nullptr);
    if (QMainWindow* frame = m_pManager->GetFrameWnd(); frame && m_bFrameWasDisabled) frame->setEnabled(false);
}

void CPagTbarCustmize::onSizeChanged(int index) {
    if (!m_pManager || index < 0) return;
    // The combo box is then set from the manager, so it shows the size really in use rather than
    // the one asked for.
    m_pManager->SwitchToolbarSize(index);
    if (auto* size = qobject_cast<QComboBox*>(GetDlgItem(IDC_SIZE)))
        size->setCurrentIndex(m_pManager->GetCurrentSize() ? 1 : 0);
}

void CPagTbarCustmize::resetBars() {
    if (!m_pManager) return;
    endSelection();
    // Counted down, so deleting a bar does not shift the ones still to be visited.
    for (int i = m_pManager->GetToolbarCount() - 1; i >= 0; --i) {
        CqnToolBar* bar = m_pManager->GetToolBar_idx(i);
        if (!bar || !bar->IsCustmizable()) continue;
        if (!bar->IsUserBar()) {
            // A standard bar is emptied and refilled from the default description with its id; one
            // without a default is left as it is. Of the user bars, popup bars stay and the others
            // are deleted.
            const auto def = std::find_if(m_arrDefInfo.begin(), m_arrDefInfo.end(), [bar](const CqnToolbarInfo* d) {
                return d && d->m_nID == bar->GetBarID();
            });
            if (def == m_arrDefInfo.end()) continue;
            while (bar->GetButtonCount() > 0) bar->DeleteButton(bar->GetButtonCount() - 1, FALSE, FALSE, TRUE);
            const std::vector<TBBUTTON> records = (*def)->CreateTButton(m_pManager);
            if (!records.empty()) bar->AddButtons(int(records.size()), records.data(), TRUE, TRUE);
            bar->SetToolbarBitmap(TRUE, FALSE);
            m_pManager->NotifyToolbarChange(bar, 0, TRUE);
            if (QMainWindow* frame = m_pManager->GetFrameWnd(); frame && frame->layout()) frame->layout()->activate();
        } else if (!bar->IsPopupTbar()) {
            m_pManager->DeleteToolBar(bar);
        }
    }
    // endSelection turned the customizing off, and the page is still in use.
    m_pManager->SetCustomizing(TRUE);
    idle();
}

BOOL CPagTbarCustmize::OnApply() {
    if (!m_pManager) return CqnPropertyPage::OnApply();
    m_pManager->ClearCurrentTbar(TRUE);
    m_pManager->SaveState();
    // OnReset starts from this value, so a later reset returns to the applied size.
    _CKMVar::sm_nTBarBtnSize = m_pManager->GetCurrentSize();
    const QString file = settingsFile();
    if (!file.isEmpty()) {
        // The file is written with customizing off, and the state found before is put back
        // afterwards.
        const BOOL was = m_pManager->IsCustomizing();
        m_pManager->SetCustomizing(FALSE);
        WriteTBarProfile(file);
        m_pManager->SetCustomizing(was);
    }
    return CqnPropertyPage::OnApply();
}

// Brings the bars back to the stored state. User bars leave the profile and the manager before a
// file is read, so those of the file do not meet leftovers.
void CPagTbarCustmize::OnReset() {
    if (!m_pManager || !HasWindow()) return;
    CkProfileCustTbar* profile = m_pManager->GetProfile();
    m_nBtnSize = _CKMVar::sm_nTBarBtnSize;
    endSelection();
    if (profile) profile->RemoveAllUserTBar();
    for (int i = m_pManager->GetToolbarCount() - 1; i >= 0; --i)
        if (CqnToolBar* bar = m_pManager->GetToolBar_idx(i); bar && bar->IsUserBar()) m_pManager->DeleteToolBar(bar);
    // The sheet's file, else (or when it holds no bar settings) the backup.
    const QString sheetFile = settingsFile();
    QString file;
    if (profile && !sheetFile.isEmpty() && profile->Read(sheetFile, 1)) {
        file = sheetFile;
        // The size comes from the sheet's file; with the backup the last applied size, set above,
        // is kept.
        m_nBtnSize = profile->GetButtonSize();
    } else if (profile && !m_strBackup.isEmpty() && profile->Read(m_strBackup, 1)) {
        file = m_strBackup;
    }
    if (!file.isEmpty()) {
        // Runs after the profile has been read. The size is switched next, then each customizable
        // bar restores its own state, and RealizeToolbars finishes with the same file.
        m_pManager->RestoreState();
        m_pManager->SwitchToolbarSize(m_nBtnSize);
        for (int i = 0; CqnToolBar* bar = m_pManager->GetToolBar_idx(i); ++i) {
            if (!bar->IsCustmizable()) continue;
            if (bar->RestoreTbarState()) bar->SetToolbarBitmap(TRUE, FALSE);
        }
        m_pManager->RealizeToolbars(TRUE, file);
    }
    m_pManager->SetCustomizing(TRUE);
    // The tree's numbers are indexes into these lists, so the tree is filled again after they are
    // emptied. attachGroupTable runs in between to take the old table away from the standard
    // description.
    m_arrUsrInfo.clear();
    m_arrGroupBtn.clear();
    attachGroupTable();
    fillTree();
    if (auto* size = qobject_cast<QComboBox*>(GetDlgItem(IDC_SIZE))) size->setCurrentIndex(m_nBtnSize ? 1 : 0);
    // Calls the base class directly: this page's own OnInitDialog would write a new backup over
    // the name of the first.
    CqnPropertyPage::OnInitDialog();
    // On a visible page this gathers the user popup bars again and shows the first sample.
    if (isVisible()) OnSetActive();
}

void CPagTbarCustmize::OnCancel() {
    OnReset();
    // OnReset leaves the customizing on for a page that stays open, so it has to be ended here.
    if (m_pManager) endSelection();
    CqnPropertyPage::OnCancel();
}

BOOL CPagTbarCustmize::OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) {
    if (!cmdUI && HasWindow() && int(id) == IDC_RESET && code == int(BN_CLICKED)) {
        resetBars();
        return TRUE;
    }
    return CqnPropertyPage::OnCmdMsg(id, code, cmdUI);
}
