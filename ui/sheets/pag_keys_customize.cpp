/*
 * Edits which key runs which command through three key tables: a working table, a shown table with
 * the keys of one Shift/Ctrl combination, and the defaults. The list rows follow the shown table
 * by index, and registering or clearing changes that table alone. The edits therefore have to be
 * copied back to the working table before the modifier set changes, or the next fill of the list
 * overwrites them. Capture mode filters the events of the application and turns a key press into a
 * selected row. Applying writes to the shared settings or to the sheet's file.
 */
#include "ui/sheets/pag_keys_customize.h"

#include "platform/msgbox.h"
#include "ui/frame/key_vk.h"
#include "ui/frame/menu_manager.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/mnemonic_text.h"
#include "ui/settings/profile_customize.h"
#include "ui/settings/profile_menu_key.h"
#include "ui/sheets/customize_tree.h"
#include "ui/sheets/dlg_customize.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTreeWidget>

namespace {

// Returns the widget it was given, with its own type, so that creating a control and giving it its
// ID fit in one expression.
template <class W>
W* withIdKeys(W* w, int id) {
    tvui::SetDlgCtrlID(w, id);
    return w;
}

} // namespace

CPagKeysCustomize::CPagKeysCustomize() : CqnPropertyPage(kTemplateId, 0) {
    SetCaption(QStringLiteral(u"アクセラレータ"));
}

CPagKeysCustomize::~CPagKeysCustomize() {
    // A page destroyed in mid-capture is still a filter of the application object, so it is taken
    // off here.
    if (m_bCapture) qApp->removeEventFilter(this);
}

// Keeps bare pointers, so the three objects must outlive the page. OnInitDialog fills the command
// tree from them, so this call has to come first.
void CPagKeysCustomize::Initial(const CqnMenuItem* tree, CqnMenuManager* menus, CkProfileOutsideCmd* outside) {
    m_pTree = tree;
    m_pMenus = menus;
    m_pOutside = outside;
}

// Fills the working table from the frame's manager. The shown table is only bound to it here and
// gets its keys in showKeyList. The old defaults are deleted first, so a second call replaces
// them.
void CPagKeysCustomize::InitialKey(CqnKeyManager* frameKeys, const ACCEL* defaults, int count) {
    m_work.InitKeyMgr(frameKeys);
    m_work.SetKeyCmdTable(0);
    m_work.RefKeyCmdTable(frameKeys, 1, 0);
    m_shown.InitKeyMgr(frameKeys);
    m_def.DeleteKey();
    m_def.CreateKey(defaults, count);
}

QString CPagKeysCustomize::GetCmdStr(UINT id) const { return m_pMenus ? m_pMenus->GetMenuName(id) : QString(); }

// An empty result means that the page is not in a CDlgCustomize sheet or that the sheet names no
// file. Reading, applying and resetting then use the program's own settings.
QString CPagKeysCustomize::settingsFile() const {
    const CDlgCustomize* sheet = CDlgCustomize::SheetOf(this);
    return sheet ? sheet->GetSetFile() : QString();
}

void CPagKeysCustomize::BuildTemplate() {
    auto* grid = new QGridLayout(this);
    m_pCmdTree = withIdKeys(new QTreeWidget(this), kTreeId);
    m_pCmdTree->setHeaderHidden(true);
    grid->addWidget(tvui::MnemonicLabel(QStringLiteral(u"コマンド一覧(&A)："), this, m_pCmdTree), 0, 0);
    grid->addWidget(m_pCmdTree, 1, 0, 6, 1);

    auto* buttons = new QVBoxLayout;
    m_pCaptureBtn = withIdKeys(new QPushButton(QStringLiteral(u"ｷｰ選択(&K)"), this), kCaptureId);
    m_pCaptureBtn->setCheckable(true);
    m_pRegister = withIdKeys(new QPushButton(QStringLiteral(u"登録(&L) =>"), this), kRegisterId);
    m_pClear = withIdKeys(new QPushButton(QStringLiteral(u"解除(&D)"), this), kClearId);
    m_pReset = withIdKeys(new QPushButton(QStringLiteral(u"リセット(&R)"), this), kResetId);
    for (QPushButton* b : {m_pCaptureBtn, m_pRegister, m_pClear, m_pReset}) {
        // A push button in a dialog can otherwise become the default button when it gets the
        // focus, and Enter would press it.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    grid->addLayout(buttons, 1, 1, 6, 1);

    auto* mods = new QHBoxLayout;
    m_pList = withIdKeys(new QTreeWidget(this), kListId);
    mods->addWidget(tvui::MnemonicLabel(QStringLiteral(u"登録キー(&N)："), this, m_pList));
    mods->addStretch();
    m_pCtrl = withIdKeys(new QCheckBox(QStringLiteral("&Ctrl"), this), kCtrlId);
    m_pShift = withIdKeys(new QCheckBox(QStringLiteral("&Shift"), this), kShiftId);
    mods->addWidget(m_pCtrl);
    mods->addWidget(m_pShift);
    grid->addLayout(mods, 0, 2);
    m_pList->setRootIsDecorated(false);
    m_pList->setColumnCount(2);
    m_pList->setHeaderLabels({QStringLiteral(u"キー"), QStringLiteral(u"コマンド")});
    m_pList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pList->setMinimumWidth(260);
    // This filter is for the resize events of the list and works without capture, which installs
    // the page on the application instead.
    m_pList->installEventFilter(this);
    grid->addWidget(m_pList, 1, 2, 6, 1);

    m_pDesc = withIdKeys(new QLineEdit(this), kDescId);
    m_pDesc->setReadOnly(true);
    grid->addWidget(m_pDesc, 7, 0, 1, 3);
    m_pNoPaning = withIdKeys(
        new QCheckBox(QStringLiteral(u"プロパティの入力エリアでDelキー・方向キーを有効にします"), this), kNoPaningId);
    grid->addWidget(m_pNoPaning, 8, 0, 1, 3);
    resize(QSize(560, 380).expandedTo(sizeHint()));

    QObject::connect(m_pCmdTree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* now, QTreeWidgetItem*) {
        m_pDesc->clear();
        const int id = tvui::MenuTreeId(now);
        if (now && id >= 0) m_pDesc->setText(tvui::CommandDescription(id, m_pOutside));
        // 0 stands for no command. Rows with a negative ID, such as separators, end up here as 0,
        // so they can be selected but not registered.
        m_nCommand = (now && id >= 0) ? id : 0;
        refreshButtons();
    });
    QObject::connect(m_pList, &QTreeWidget::itemSelectionChanged, this, [this] {
        const QList<QTreeWidgetItem*> sel = m_pList->selectedItems();
        // The row number is also the index into m_shown, because showKeyList adds the rows in
        // table order without sorting.
        m_nRow = sel.isEmpty() ? -1 : m_pList->indexOfTopLevelItem(sel.front());
        refreshButtons();
    });
    // The signal is clicked and not toggled: setChecked from the capture code does not emit it, so
    // the list is not rebuilt a second time from here.
    QObject::connect(m_pCtrl, &QCheckBox::clicked, this, [this] { OnCheckModifier(); });
    QObject::connect(m_pShift, &QCheckBox::clicked, this, [this] { OnCheckModifier(); });
    QObject::connect(m_pCaptureBtn, &QPushButton::clicked, this, [this] { OnCapture(); });
    QObject::connect(m_pRegister, &QPushButton::clicked, this, [this] { OnRegister(); });
    QObject::connect(m_pClear, &QPushButton::clicked, this, [this] { OnClear(); });
    QObject::connect(m_pReset, &QPushButton::clicked, this, [this] { OnResetKeys(); });
    QObject::connect(m_pNoPaning, &QCheckBox::clicked, this, [this](bool on) {
        m_bNoPaning = on ? 1 : 0;
        m_bModify = true;
    });
}

void CPagKeysCustomize::readNoPaning() {
    const QString file = settingsFile();
    if (file.isEmpty()) {
        CkProfileCustomize c;
        c.ReadKeySw(m_bNoPaning);
    } else {
        CkProfileCustomize c(nullptr, file);
        c.ReadKeySw(m_bNoPaning);
    }
}

BOOL CPagKeysCustomize::OnInitDialog() {
    // Without a settings file the switch comes from the default profile. It is read before the
    // base call, and the check box gets it afterwards, when the controls exist.
    readNoPaning();
    CqnPropertyPage::OnInitDialog();
    m_pNoPaning->setChecked(m_bNoPaning != 0);
    m_pCmdTree->clear();
    tvui::FillMenuTree(m_pCmdTree, nullptr, m_pTree, m_pMenus);
    m_pCaptureBtn->setEnabled(true);
    sizeColumns();
    showKeyList();
    return TRUE;
}

// The modifier part of the accelerator flags. With the Windows values, Ctrl alone gives 1 + 2 + 8
// = 11 and both boxes give 15. Boxes that do not exist yet count as unchecked.
BYTE CPagKeysCustomize::shownFlags() const {
    BYTE flags = FVIRTKEY | FNOINVERT;
    if (m_pShift && m_pShift->isChecked()) flags |= FSHIFT;
    if (m_pCtrl && m_pCtrl->isChecked()) flags |= FCONTROL;
    return flags;
}

// Has to run while m_shown still holds the edited set. After SetKeyCmdTable has laid out another
// set the edits are gone.
void CPagKeysCustomize::copyShownToWorking() { m_work.RefKeyCmdTable(&m_shown, 0, 0); }

// Lays out the keys of the checked modifier set and takes their commands from the working table.
// Whatever was not copied back before is lost, which OnResetKeys and OnReset rely on to drop
// edits. The tables are brought up to date even when the list control does not exist yet.
void CPagKeysCustomize::showKeyList() {
    m_shown.SetKeyCmdTable(shownFlags());
    m_shown.RefKeyCmdTable(&m_work, 0, 0);
    if (!m_pList) return;
    m_pList->clear();
    for (int i = 0; i < m_shown.GetSize(); ++i) {
        const CqnKeyItem* item = m_shown.GetItem(i, 0);
        auto* row = new QTreeWidgetItem(m_pList);
        row->setText(0, item->m_strName);
        if (item->m_accel.cmd) row->setText(1, GetCmdStr(item->m_accel.cmd));
    }
    m_pList->clearSelection();
    // The old row number would now point at a key of another set, so the selection starts empty
    // and the buttons follow.
    m_nRow = -1;
    refreshButtons();
}

// During capture everything but the capture button is locked. Otherwise Register needs a row and a
// command, while Clear needs a row that has a command: a free key with a command chosen in the
// tree enables Register but not Clear.
void CPagKeysCustomize::refreshButtons() {
    if (!m_pList) return;
    const CqnKeyItem* row = m_nRow >= 0 ? m_shown.GetItem(m_nRow, 0) : nullptr;
    const bool free = !m_bCapture;
    m_pClear->setEnabled(free && row && row->m_accel.cmd != 0);
    m_pRegister->setEnabled(free && row && m_nCommand != 0);
    m_pReset->setEnabled(free);
    m_pCmdTree->setEnabled(free);
    m_pList->setEnabled(free);
    m_pCtrl->setEnabled(free);
    m_pShift->setEnabled(free);
}

void CPagKeysCustomize::OnCheckModifier() {
    // The shown table still holds the keys of the previous set: its commands go back into the
    // working table before the list changes.
    copyShownToWorking();
    showKeyList();
}

// Writes to the shown table only, replacing the command the key had. The same command on other
// keys stays there, so one command can have several keys.
void CPagKeysCustomize::OnRegister() {
    CqnKeyItem* item = m_nRow >= 0 ? m_shown.GetItem(m_nRow, 0) : nullptr;
    if (!item || m_nCommand == 0) return;
    item->m_accel.cmd = WORD(m_nCommand);
    if (QTreeWidgetItem* row = m_pList->topLevelItem(m_nRow)) row->setText(1, GetCmdStr(item->m_accel.cmd));
    m_bModify = true;
    refreshButtons();
}

void CPagKeysCustomize::OnClear() {
    CqnKeyItem* item = m_nRow >= 0 ? m_shown.GetItem(m_nRow, 0) : nullptr;
    if (!item) return;
    // Command 0 marks a free key. The row itself stays in the list, ready for another command.
    item->m_accel.cmd = 0;
    if (QTreeWidgetItem* row = m_pList->topLevelItem(m_nRow)) row->setText(1, QString());
    m_bModify = true;
    refreshButtons();
}

// The shown table is not copied back first, because its edits are to be dropped. showKeyList then
// refills it from the defaults for the modifier set that is checked now. The "NoPaning" switch is
// left alone.
void CPagKeysCustomize::OnResetKeys() {
    m_work.SetKeyCmdTable(0);
    m_work.RefKeyCmdTable(&m_def, 1, 0);
    showKeyList();
    m_bModify = true;
}

// Works as a toggle: a second click ends capture. Starting it stores the shown edits and goes to
// the set without modifiers, from which the held Shift and Ctrl keys then switch the boxes.
void CPagKeysCustomize::OnCapture() {
    if (m_bCapture) {
        setCapture(false);
        return;
    }
    copyShownToWorking();
    m_pShift->setChecked(false);
    m_pCtrl->setChecked(false);
    showKeyList();
    setCapture(true);
}

void CPagKeysCustomize::setCapture(bool on) {
    if (on == m_bCapture) {
        // A click has already toggled the checkable button, so it is set to the real state even
        // when nothing else changes.
        m_pCaptureBtn->setChecked(on);
        return;
    }
    m_bCapture = on;
    if (on)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
    m_pCaptureBtn->setChecked(on);
    refreshButtons();
}

void CPagKeysCustomize::takeKey(WORD key, bool shift, bool ctrl) {
    CqnKeyItem probe;
    probe.m_accel.fVirt = FVIRTKEY | FNOINVERT | (shift ? FSHIFT : 0) | (ctrl ? FCONTROL : 0);
    probe.m_accel.key = key;
    if (!key || !probe.keyChk()) {
        // Capture ends before the message box opens. With the filter still on the application, the
        // keys meant for the message box would be swallowed.
        setCapture(false);
        plat::messageBox(QStringLiteral(u"このキーの組み合わせは許可されていません"), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // The row is found only if the shown set has the same flags, so the caller switches the boxes
    // first. A combination that passes the check but has no row ends capture without a message.
    const int row = m_shown.GetIndex(key, probe.m_accel.fVirt);
    setCapture(false);
    if (row < 0) return;
    m_pList->setCurrentItem(m_pList->topLevelItem(row));
    m_pList->topLevelItem(row)->setSelected(true);
    m_pList->scrollToItem(m_pList->topLevelItem(row));
    m_nRow = row;
    // Register can take the focus only when it is enabled, so the buttons are refreshed before
    // setFocus.
    refreshButtons();
    m_pRegister->setFocus();
}

void CPagKeysCustomize::sizeColumns() {
    // "キー" three tenths of the list, "コマンド" the rest but a scroll bar.
    const int w = m_pList->width() - 2 * m_pList->frameWidth();
    // Multiplying before dividing keeps the integer share exact: of 260 pixels, 78 go to the keys
    // and 182 less the scroll bar to the commands.
    m_pList->setColumnWidth(0, w * 3 / 10);
    m_pList->setColumnWidth(1, w - w * 3 / 10 - style()->pixelMetric(QStyle::PM_ScrollBarExtent));
}

// Keeps the list columns in step with its size at any time, and during capture takes keys and
// extra mouse buttons before the widgets see them. Returning true swallows an event.
bool CPagKeysCustomize::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_pList && event->type() == QEvent::Resize) sizeColumns();
    if (!m_bCapture) return CqnPropertyPage::eventFilter(watched, event);
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseButtonPress) {
        // The extra mouse buttons are keys of their own.
        auto* m = static_cast<QMouseEvent*>(event);
        const WORD key = m->button() == Qt::BackButton ? 5 : m->button() == Qt::ForwardButton ? 6 : 0;
        // Other mouse buttons pass through, so the capture button can still be clicked to end
        // capture.
        if (!key) return false;
        takeKey(key, m->modifiers() & Qt::ShiftModifier, m->modifiers() & Qt::ControlModifier);
        return true;
    }
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride) return false;
    // Qt hands a key event to the native window object before the widget. Letting it pass there
    // means that one press is handled once, at the widget.
    if (!qobject_cast<QWidget*>(watched) && watched != qApp) return false;
    if (type == QEvent::ShortcutOverride) {
        // An accepted override tells Qt to deliver the combination as a key press instead of
        // running a shortcut for it.
        event->accept();
        return true;
    }
    auto* k = static_cast<QKeyEvent*>(event);
    const bool down = type == QEvent::KeyPress;
    // Escape ends capture and is swallowed, so it does not close the dialog and cannot be picked
    // by pressing it.
    if (k->key() == Qt::Key_Escape) {
        if (down) setCapture(false);
        return true;
    }
    bool shift = k->modifiers() & Qt::ShiftModifier;
    bool ctrl = k->modifiers() & Qt::ControlModifier;
    // For the modifier keys themselves the event type decides, since the modifiers reported with
    // their own press or release do not reliably include the change.
    if (k->key() == Qt::Key_Shift) shift = down;
    if (k->key() == Qt::Key_Control) ctrl = down;
    if (k->key() == Qt::Key_Shift || k->key() == Qt::Key_Control) {
        // The boxes follow the modifiers held.
        if (shift != m_pShift->isChecked() || ctrl != m_pCtrl->isChecked()) {
            copyShownToWorking();
            m_pShift->setChecked(shift);
            m_pCtrl->setChecked(ctrl);
            showKeyList();
            refreshButtons();
        }
        return true;
    }
    // Alt is not taken into account.
    if (k->key() == Qt::Key_Alt || k->key() == Qt::Key_Meta || k->key() == Qt::Key_AltGr) return true;
    if (!down || k->isAutoRepeat()) return true;
    // Qt uses the same key codes for the digits of the keypad and the main block, so the keypad
    // flag goes along to tell them apart.
    const WORD key = tvui::qtToVirtualKey(Qt::Key(k->key()), k->modifiers() & Qt::KeypadModifier);
    // The boxes can differ here when a modifier was already held as capture began. They are
    // switched before the row is looked up.
    if (shift != m_pShift->isChecked() || ctrl != m_pCtrl->isChecked()) {
        copyShownToWorking();
        m_pShift->setChecked(shift);
        m_pCtrl->setChecked(ctrl);
        showKeyList();
    }
    takeKey(key, shift, ctrl);
    return true;
}

BOOL CPagKeysCustomize::OnApply() {
    const QString file = settingsFile();
    const bool was = m_bModify;
    // Writing to a file is done even without changes, so the file gets the complete state. The
    // flag is put back at the end, so writing a file does not count as an edit.
    if (!file.isEmpty()) m_bModify = true;
    if (m_bModify) {
        m_bNoPaning = m_pNoPaning->isChecked() ? 1 : 0;
        copyShownToWorking();
        if (!file.isEmpty()) {
            // Everything the settings hold, with the keys of this page, into the file.
            CkProfileMenuKey shared;
            CkProfileMenuKey* profile = m_work.GetProfile();
            if (profile && profile->GetIdInfo()) {
                shared.SetIdInfo(profile->GetIdInfo());
                // A separate manager on a profile of its own does the writing, so the working
                // table stays bound to the shared profile. It takes the working table first and
                // the shown set after it.
                CqnKeyManager temp;
                temp.InitKeyMgr(&shared);
                temp.SetKeyCmdTable(0);
                temp.RefKeyCmdTable(&m_work, 1, 1);
                temp.RefKeyCmdTable(&m_shown, 1, 0);
                temp.WriteKey(file, 1);
            }
            CkProfileCustomize c(nullptr, file);
            c.WriteKeySw(m_bNoPaning);
        } else {
            m_work.WriteKey();
            CkProfileCustomize c;
            c.WriteKeySw(m_bNoPaning);
        }
    }
    // Applying does not clear the flag, so GetModify goes on reporting the change.
    m_bModify = was;
    return TRUE;
}

// Returns to the stored keys. With a settings file its contents are first read into the profile,
// and m_bReload makes GetModify report a change although m_bModify is cleared.
void CPagKeysCustomize::OnReset() {
    const QString file = settingsFile();
    CkProfileMenuKey* profile = m_work.GetProfile();
    if (!file.isEmpty()) {
        if (profile) profile->Read(file);
        m_bReload = true;
    }
    m_work.SetKeyCmdTable(0);
    CqnKeyManager stored;
    stored.InitKeyMgr(profile);
    // Any result but 1 is taken as no stored keys, and the default table is used.
    if (stored.ReadKey() == 1)
        m_work.RefKeyCmdTable(&stored, 1, 0);
    else
        m_work.RefKeyCmdTable(&m_def, 1, 0);
    readNoPaning();
    m_bModify = false;
    if (m_bCapture) setCapture(false);
    // The page can be reset before its controls exist, hence the test.
    if (m_pNoPaning) m_pNoPaning->setChecked(m_bNoPaning != 0);
    showKeyList();
}

void CPagKeysCustomize::OnCancel() { OnReset(); }
