/*
 * Builds a dockable pane that shows a catalogue of symbol files and commands, with one tab per
 * visible group and a list of the parts in the selected group. The catalogue object holds the
 * groups and parts; each tab carries a group index as its item data and the list maps its rows to
 * part indexes, so a change to the catalogue's order is followed by refilling both. Create
 * restores the view settings, builds the child widgets through OnCreate and loads the catalogue,
 * and it must succeed before Float has any effect. Tab events arrive at OnSymbNotify, which
 * switches groups, moves them or opens the tab menu. Float and Dock move the same pane between the
 * main window and a separate frame, and m_pFrame being set is what marks it as floating. OnDestroy
 * writes settings and catalogue back once.
 */
#include "ui/frame/symbol_manager.h"

#include "platform/msgbox.h"
#include "ui/frame/ex_app.h"
#include "ui/frame/ex_frame.h"
#include "ui/frame/pane_frame.h"
#include "ui/frame/ver_tab.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/kit_modal.h"
#include "ui/kit/kit_res.h"
#include "ui/kit/win_msg.h"
#include "ui/settings/profile_customize.h"
#include "ui/settings/profile_work_memo.h"
#include "ui/symbols/symbol_catalog.h"
#include "ui/symbols/symbol_dialogs.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>

namespace {

// One value shared by all panes: EnableAddButton sets it and PlusColour reads it at paint time, so
// a change shows only after a repaint.
int g_addButtonFlag = 1;

// RecalcLayout places the search box with this height and MinimumPaneSize reserves it, so both
// must use the same value.
constexpr int kSearchHeight = 16;
// Group entries take the ids from 100 upwards, as 100 plus the group index, which keeps them clear
// of the fixed entries below. No id is 0, since a popup menu returns 0 when nothing was chosen.
constexpr UINT kTabMenuScrollUp = 1, kTabMenuScrollDown = 2, kTabMenuFolders = 3, kTabMenuGroup0 = 100;

// Lets a file name be appended directly: "C:/sym" becomes "C:/sym/". An empty folder stays empty
// rather than turning into "/", which SaveData relies on to detect that no folder is set.
QString withTrailingSep(QString folder) {
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    return folder;
}

// The docked pane's caption: title, add button, float and close buttons.
class PaneCaption : public QWidget {
public:
    // The add button is made by the pane, which keeps a pointer to it, but it is reparented here
    // and so lives as long as this caption. The pane is the context object of the connections, so
    // they end with it.
    PaneCaption(CkExSymbolManager* pane, CkExCaptionButtonAdd* add) : QWidget(pane), m_pane(pane) {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(4, 1, 2, 1);
        row->setSpacing(1);
        m_label = new QLabel(this);
        row->addWidget(m_label, 1);
        add->setParent(this);
        row->addWidget(add);
        m_float = new QToolButton(this);
        m_float->setAutoRaise(true);
        m_float->setFixedSize(CkExCaptionButtonAdd::ButtonSize());
        m_float->setIcon(style()->standardIcon(QStyle::SP_TitleBarNormalButton));
        m_float->setToolTip(QStringLiteral("フローティング"));
        row->addWidget(m_float);
        m_close = new QToolButton(this);
        m_close->setAutoRaise(true);
        m_close->setFixedSize(CkExCaptionButtonAdd::ButtonSize());
        m_close->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
        m_close->setToolTip(QStringLiteral("閉じる"));
        row->addWidget(m_close);
        // The pane's position is taken in screen coordinates, because Float expects a screen
        // rectangle; the frame then opens over the place where the pane was docked.
        QObject::connect(m_float, &QToolButton::clicked, pane, [pane] {
            const QPoint at = pane->mapToGlobal(QPoint(0, 0));
            pane->Float(QRect(at, pane->size()));
        });
        QObject::connect(m_close, &QToolButton::clicked, pane, [pane] { pane->hide(); });
        // Only later title changes raise this signal, so the label is also filled once by hand
        // with the title the pane already has.
        QObject::connect(pane, &QWidget::windowTitleChanged, m_label, &QLabel::setText);
        m_label->setText(pane->windowTitle());
    }
    void mouseDoubleClickEvent(QMouseEvent*) override {
        const QPoint at = m_pane->mapToGlobal(QPoint(0, 0));
        m_pane->Float(QRect(at, m_pane->size()));
    }

private:
    CkExSymbolManager* m_pane;
    QLabel* m_label;
    QToolButton* m_float;
    QToolButton* m_close;
};

} // namespace

// ---- add button ----

CkExCaptionButtonAdd::CkExCaptionButtonAdd(QWidget* parent) : QToolButton(parent) {
    setAutoRaise(true);
    setFixedSize(ButtonSize());
    setToolTip(QStringLiteral("コマンド追加"));
    setFocusPolicy(Qt::NoFocus);
}

// PaneCaption sizes its float and close buttons with this too, which keeps the three buttons
// equal.
QSize CkExCaptionButtonAdd::ButtonSize() { return QSize(18, 18); }

QColor CkExCaptionButtonAdd::PlusColour() {
    return g_addButtonFlag ? QColor(0, 25, 190) : QApplication::palette().color(QPalette::Dark);
}

// The base class paints first, so its hover and pressed look lies under the plus. With an 18 pixel
// button the square starts at (18 - 9) / 2 = 4; the horizontal bar covers x 4 to 11 and y 7 to 8,
// the vertical bar x 7 to 8 and y 4 to 11. Each bar is 8 long, not 9, so that a bar 2 pixels thick
// can sit exactly in the middle.
void CkExCaptionButtonAdd::paintEvent(QPaintEvent* e) {
    QToolButton::paintEvent(e);
    QPainter p(this);
    const int side = 9; // the size of a menu image
    const QRect sq(QPoint((width() - side) / 2, (height() - side) / 2), QSize(side, side));
    const QColor c = PlusColour();
    p.fillRect(QRect(sq.left(), sq.top() + side / 2 - 1, side - 1, 2), c);
    p.fillRect(QRect(sq.left() + side / 2 - 1, sq.top(), 2, side - 1), c);
}

// ---- pane ----

QString (*CkExSymbolManager::_GetZilCmdName)(int) = nullptr;
// Both hooks may stay null. Without _GetZilCmdName, AddInnerCmd builds the name from the string
// resource; _GetZilCmdID is handed to the catalogue before parts are read or added, so a hook
// assigned late is still picked up by the next load.
int (*CkExSymbolManager::_GetZilCmdID)(const QString&) = nullptr;

int CkExSymbolManager::AddButtonFlag() { return g_addButtonFlag; }

// The child widgets exist from here on but have no parent until OnCreate places them. They are
// hidden explicitly, and the destructor has to delete them itself if Create never ran.
CkExSymbolManager::CkExSymbolManager()
    : QDockWidget(), CKWnd(this), m_pCatalog(new CkExSymbolCatalog), m_pSearchBox(new CkExFileSearchBox),
      m_pTabCtrl(new CkExVerTabCtrl), m_pFileList(new CkExFileListCtrl) {
    m_pTabCtrl->SetNotify([this](int code, long value) { return OnSymbNotify(code, value); });
    m_pSearchBox->hide();
    m_pFileList->hide();
}

// Saves through OnDestroy while the widgets it reads still exist, which does nothing if
// DestroyWindow already did it or the pane was never created.
CkExSymbolManager::~CkExSymbolManager() {
    OnDestroy();
    if (m_pFrame) {
        CkExPaneFrameWnd* frame = m_pFrame;
        m_pFrame = nullptr;
        // The pane is a child of the frame while floating. It must leave the frame first, or
        // deleting the frame would delete this object a second time.
        setParent(nullptr);
        delete frame;
    }
    // The children go with their parents; those never placed are deleted here.
    if (!m_pTabCtrl->parent()) {
        if (!m_pSearchBox->parent()) delete m_pSearchBox;
        if (!m_pFileList->parent()) delete m_pFileList;
        delete m_pTabCtrl;
    }
    delete m_pCatalog;
}

// Returns FALSE without a main window or on a second call. The stored view settings are put into
// the list before OnCreate, because the list is arranged and filled there according to them.
BOOL CkExSymbolManager::Create(const QString& title, QMainWindow* parent, const CRect& rect, UINT id) {
    if (!parent || m_bCreated) return FALSE;
    CkProfileWorkMemo memo;
    CkExFileListCtrl* l = m_pFileList;
    // A stored value outside 0 to 2 is pulled to the nearest limit, so 7 becomes 2, before
    // IconSize is asked for it. The view filter below is treated differently: outside 0 to 9 it
    // falls back to 0.
    l->m_nIconKind = std::clamp(memo.ReadSymbManIconKind(), 0, 2);
    l->m_sizeIcon = CkExFileListCtrl::IconSize(l->m_nIconKind);
    memo.ReadSymbManState(l->m_bVertical, l->m_nSortKey, l->m_bSortDesc, l->m_bShowLabel, l->m_bRegistMode,
                          l->m_nViewFilter);
    if (l->m_nViewFilter < 0 || l->m_nViewFilter > 9) l->m_nViewFilter = 0;
    m_strTitle = title;
    m_nID = id;
    m_pMain = parent;
    setParent(parent);
    tvui::SetDlgCtrlID(this, int(id));
    setObjectName(QStringLiteral("SymbolManager%1").arg(id));
    setWindowTitle(m_strModeText + m_strTitle);
    // DockWidgetFloatable is left out on purpose of the design: floating goes through Float and
    // its own frame, not through Qt's floating of dock widgets.
    setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable);
    setAllowedAreas(Qt::AllDockWidgetAreas);
    if (OnCreate() < 0) return FALSE;
    parent->addDockWidget(Qt::RightDockWidgetArea, this);
    if (rect.Width() > 0 && rect.Height() > 0) resize(rect.Width(), rect.Height());
    // Set only after OnCreate has succeeded; OnDestroy and Float do nothing until then, so a
    // half-built pane never overwrites the stored settings.
    m_bCreated = true;
    show();
    if (!m_strModeText.isEmpty()) SetCaptionModeText(m_strModeText, 1);
    // Must follow addDockWidget, as the alignment is derived from the dock area the main window
    // reports for this pane.
    SyncTabAlinment(-1);
    return TRUE;
}

// Order matters: the search box and the list become children of the tab control before
// RecalcLayout, which positions them inside it, and the list is set up before LoadData fills it.
int CkExSymbolManager::OnCreate() {
    m_pAddBtn = new CkExCaptionButtonAdd;
    tvui::SetDlgCtrlID(m_pAddBtn, CkExCaptionButtonAdd::kHitCode);
    QObject::connect(m_pAddBtn, &QToolButton::clicked, this, [this] { OnPressButtons(CkExCaptionButtonAdd::kHitCode); });
    m_pCaption = new PaneCaption(this, m_pAddBtn);
    setTitleBarWidget(m_pCaption);

    m_pTabCtrl->setParent(this);
    tvui::SetDlgCtrlID(m_pTabCtrl, 101);
    m_pTabCtrl->SetBorder(true);
    setWidget(m_pTabCtrl);
    m_pSearchBox->setParent(m_pTabCtrl);
    tvui::SetDlgCtrlID(m_pSearchBox, 100);
    m_pFileList->setParent(m_pTabCtrl);
    tvui::SetDlgCtrlID(m_pFileList, 102);
    m_pFileList->SetSearchBox(m_pSearchBox);
    QPalette pal = m_pFileList->palette();
    pal.setColor(QPalette::Base, QColor(246, 250, 250));
    m_pFileList->setPalette(pal);
    m_pSearchBox->setFont(m_pFileList->font());
    m_pSearchBox->show();
    m_pFileList->show();
    // The search box and list are placed by hand, not by a layout, so the pane has to hear of each
    // size change of the tab control to move them.
    m_pTabCtrl->installEventFilter(this);

    m_pFileList->SetRegistMode(m_pFileList->m_bRegistMode);
    m_pFileList->ArrangeItems();
    RecalcLayout(true);
    LoadData();
    m_pSearchBox->update();
    m_pFileList->viewport()->update();
    m_pTabCtrl->update();
    // Asks for one more layout pass after 50 ms, when the window has had a chance to reach its
    // real size. OnTimer stops this timer after the first run.
    SetTimer(TimerLayout, 50);
    return 0;
}

// State is saved at once, while deletion waits for the event loop, so this may be called from one
// of the pane's own handlers. The destructor's second call to OnDestroy is stopped by
// m_bDestroyed.
void CkExSymbolManager::DestroyWindow() {
    OnDestroy();
    if (m_pFrame) m_pFrame->hide();
    hide();
    deleteLater();
}

void CkExSymbolManager::OnDestroy() {
    if (!m_bCreated || m_bDestroyed) return;
    m_bDestroyed = true;
    CkProfileWorkMemo memo;
    const CkExFileListCtrl* l = m_pFileList;
    memo.WriteSymbManIconKind(l->m_nIconKind);
    memo.WriteSymbManState(l->m_bVertical, l->m_nSortKey, l->m_bSortDesc, l->m_bShowLabel, l->m_bRegistMode,
                           l->m_nViewFilter);
    // The qualified name pins the call to this class's SaveData, whatever a derived class may
    // define.
    CkExSymbolManager::SaveData();
    for (UINT id : {UINT(TimerThumbStart), UINT(TimerRefresh), UINT(TimerLayout)}) KillTimer(id);
}

// m_nHelpID wins when it is not 0; otherwise the pane's own control id is used. An id of 101 gives
// 0x20065.
int CkExSymbolManager::OnHelpHitTest() const {
    return (m_nHelpID ? m_nHelpID : int(m_nID)) + 0x20000;
}

LRESULT CkExSymbolManager::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kNotifyMessage) return OnSymbNotify(int(wParam), long(lParam));
    if (message == WM_HELPHITTEST) return OnHelpHitTest();
    if (message == kCommandHelpMessage) {
        // The application shows the pane's help topic.
        if (CkExWinApp* app = CkExWinApp::AfxGetApp()) app->WinHelpInternal(DWORD(OnHelpHitTest()), tvui::HELP_CONTEXT);
        return 1;
    }
    return CKWnd::WindowProc(message, wParam, lParam);
}

// ---- catalogue ----

void CkExSymbolManager::LoadData() {
    // The lookup is set before any reading, so that it is in place while the content files are
    // loaded.
    m_pCatalog->SetCmdLookup(_GetZilCmdID);
    const QString master = m_pCatalog->GetMasterPath();
    m_pCatalog->Clear();
    m_pFileList->clear();
    m_pTabCtrl->DeleteAllItems();
    // On failure the pane stays empty: the catalogue, list and tabs were already cleared above.
    if (!m_pCatalog->LoadMaster(master)) return; // reads the content files too
    FillGroups();
    if (m_pTabCtrl->GetItemCount() > 0) m_pTabCtrl->SetCurSel(0);
    OnActiveTabItemChanged();
}

// Returns false when no master folder is configured or it cannot be created; mkpath also succeeds
// for a folder that exists. The folder ends in a separator at this point, so folder + name is a
// full path.
bool CkExSymbolManager::SaveData() {
    QString folder, name;
    CkProfileCustomize().ReadSymbMasterFN(folder, name);
    folder = withTrailingSep(folder);
    if (folder.isEmpty() || !QDir().mkpath(folder)) return false;
    m_pCatalog->m_strMasterDir = folder;
    return m_pCatalog->SaveMaster(folder + name);
}

// Rereads the parts but keeps the groups. Part indexes held by the list may no longer fit
// afterwards, so callers follow it with OnActiveTabItemChanged to refill the list.
void CkExSymbolManager::reloadParts() {
    m_pCatalog->SetCmdLookup(_GetZilCmdID);
    m_pCatalog->LoadAllParts();
}

// Tab position and group index differ as soon as a group is hidden. With groups 0, 1 and 2 and
// group 1 hidden, tab 1 carries group 2. Returns -1 when no tab is selected.
int CkExSymbolManager::GetCurGroupIndex() const {
    const int cur = m_pTabCtrl->GetCurSel();
    if (cur < 0) return -1;
    return int(m_pTabCtrl->GetItemData(cur));
}

// Recreates the tabs in catalogue order for the visible groups only. The selection is not restored
// here; callers choose a tab afterwards.
void CkExSymbolManager::FillGroups() {
    m_pTabCtrl->DeleteAllItems();
    for (int g = 0; g < m_pCatalog->m_arrGroups.size(); ++g) {
        const CkExGroupItem& grp = m_pCatalog->m_arrGroups.at(g);
        if (grp.m_bShow) InsertGroup(m_pTabCtrl->GetItemCount(), grp.m_strTitle, grp.m_clrTab, g);
    }
}

// The group index is stored in the tab, since GetCurGroupIndex and ShowGroup find the group by it.
// The colour is widened from unsigned to 64 bits, so a value with its top bit set stays positive.
int CkExSymbolManager::InsertGroup(int pos, const QString& title, uint32_t colour, int group) {
    const int at = m_pTabCtrl->InsertItem(pos, title, int64_t(colour));
    if (at >= 0) m_pTabCtrl->SetItemData(at, uint32_t(group));
    return at;
}

// Returns the new group's index, or -1 for an empty name or a group the catalogue already has. The
// group is appended, so existing indexes, and the parts that refer to them, stay valid. A negative
// pos adds the group without a tab.
int CkExSymbolManager::AddGroup(const QString& folder, const QString& catalog, uint32_t colour, int pos) {
    if (folder.isEmpty() || catalog.isEmpty()) return -1;
    CkExGroupItem g;
    g.m_nOrder = int(m_pCatalog->m_arrGroups.size());
    g.m_strFolder = folder;
    g.m_strCatalog = catalog;
    g.m_bShow = 1;
    g.m_clrTab = colour;
    // The title is the text before the first dot: "bolts.csv" gives "bolts", and "a.b.csv" gives
    // "a". A name without a dot serves as the title and gets ".csv" added, and this happens before
    // the duplicate check so that "bolts" and "bolts.csv" are compared as the same file.
    const int dot = catalog.indexOf(QLatin1Char('.'));
    if (dot >= 0) {
        g.m_strTitle = catalog.left(dot);
    } else {
        g.m_strTitle = catalog;
        g.m_strCatalog = catalog + QStringLiteral(".csv");
    }
    if (m_pCatalog->FindGroup(g)) return -1;
    m_pCatalog->m_arrGroups.append(g);
    const int index = int(m_pCatalog->m_arrGroups.size()) - 1;
    if (pos >= 0) InsertGroup(pos, g.m_strTitle, g.m_clrTab, index);
    return index;
}

// Returns false only for an index out of range; asking for the state a group already has leaves
// the tabs alone. The catalogue is not saved here, the tab menu does that after the call.
bool CkExSymbolManager::ShowGroup(int group, bool show) {
    if (group < 0 || group >= m_pCatalog->m_arrGroups.size()) return false;
    CkExGroupItem& g = m_pCatalog->m_arrGroups[group];
    g.m_bShow = show ? 1 : 0;
    int tab = -1, next = -1;
    for (int t = 0; t < m_pTabCtrl->GetItemCount(); ++t) {
        const int data = int(m_pTabCtrl->GetItemData(t));
        if (data == group) tab = t;
        // Remembers the first tab with a higher group index, which is where a newly shown group
        // belongs. With tabs for groups 0, 2 and 3, showing group 1 inserts it at tab 1; with no
        // higher group it goes to the end.
        if (next < 0 && data > group) next = t;
    }
    const int cur = m_pTabCtrl->GetCurSel();
    if (show && tab < 0) {
        const int at = InsertGroup(next < 0 ? m_pTabCtrl->GetItemCount() : next, g.m_strTitle, g.m_clrTab, group);
        if (cur < 0) {
            m_pTabCtrl->SetCurSel(at);
            OnActiveTabItemChanged();
        } else if (cur >= at) {
            m_pTabCtrl->SetCurSel(cur + 1);
        }
    } else if (!show && tab >= 0) {
        m_pTabCtrl->DeleteItem(tab);
        // Only removing the selected tab changes what the list must show.
        if (tab == cur) OnActiveTabItemChanged();
    }
    return true;
}

// Adds files to the current group, skipping types that are not accepted and files already in the
// catalogue. With a negative pos only the catalogue changes and the result is -1 even if parts
// were added; otherwise it is the value of the last InsertPart, taken before the list is sorted.
// The catalogue is not written to disk here.
int CkExSymbolManager::AddDropFileInfos(const QStringList& folders, const QStringList& names, int pos) {
    const int group = GetCurGroupIndex();
    if (group < 0) {
        plat::messageBox(QStringLiteral("登録先のフォルダを指定してください"), MB_OK);
        return -1;
    }
    CkExPartsItem templ;
    templ.m_nGroup = group;
    templ.m_bShow = 1;
    const bool intoList = pos >= 0;
    int last = -1;
    // The shorter of the two lists sets the count, so a folder without a matching name, or the
    // reverse, is ignored.
    for (int i = int(std::min(folders.size(), names.size())) - 1; i >= 0; --i) {
        if (!CkExSymbolCatalog::IsAcceptedFile(names.at(i))) continue;
        CkExPartsItem it = templ;
        it.m_strFolder = folders.at(i);
        it.m_strFile = names.at(i);
        if (m_pCatalog->FindPart(it)) continue;
        const int index = m_pCatalog->AddPart(it);
        if (index < 0 || !intoList) continue;
        last = m_pFileList->InsertPart(pos, m_pCatalog->m_arrParts.at(index), index);
        ++pos;
    }
    if (intoList) {
        m_pFileList->ArrangeItems();
        m_pFileList->SortItems();
        m_pFileList->StartThumbnails(false);
    }
    return last;
}

void CkExSymbolManager::AddDropFileInfos(const QList<QPair<QString, QString>>& files, int pos) {
    QStringList folders, names;
    for (const auto& f : files) {
        folders << f.first;
        names << f.second;
    }
    AddDropFileInfos(folders, names, pos);
}

// Adds a command as a part of the current group, with its name kept in the file field and its id
// in m_nCmdID. Returns false for an empty name from the hook or when the catalogue refuses the
// part; on success the catalogue is saved at once.
bool CkExSymbolManager::AddInnerCmd(int, int cmdId, const QString& param, bool shown) {
    QString name;
    if (_GetZilCmdName) {
        name = _GetZilCmdName(cmdId);
    } else {
        // The command's string resource: its part after the line feed, and the identifier.
        QString text, part;
        tvui::LoadResString(UINT(cmdId), text);
        const int lf = int(text.indexOf(QLatin1Char('\n')));
        if (lf >= 0) part = text.mid(lf + 1);
        // This short name alone would not tell two kinds of command apart, so the full text
        // decides the prefix. If it lacks the tested word, id 123 becomes "計算-角度(CMD123)".
        if (part == QStringLiteral("角度"))
            part = text.contains(QStringLiteral("仮想線")) ? QStringLiteral("仮想線-角度") : QStringLiteral("計算-角度");
        name = part + QStringLiteral("(CMD%1)").arg(cmdId);
    }
    if (name.isEmpty()) return false;
    const int group = GetCurGroupIndex();
    CkExPartsItem it;
    it.m_strFile = name;
    it.m_nCmdID = cmdId;
    it.m_nGroup = group;
    it.m_bShow = shown ? 1 : 0;
    it.m_strParam = param;
    m_pCatalog->SetCmdLookup(_GetZilCmdID);
    const int index = m_pCatalog->AddPart(it);
    if (index < 0) return false;
    const int row = m_pFileList->InsertPart(m_pFileList->count(), m_pCatalog->m_arrParts.at(index), index);
    m_pFileList->SelectItem(row);
    SaveData();
    OnActiveTabItemChanged();
    return true;
}

// The row counts only when item is null. It is then translated to a part index, because the order
// of rows need not be that of the catalogue, and a row without a valid part gives an empty string.
QString CkExSymbolManager::GetItemPathName(int row, const CkExPartsItem* item) const {
    if (!item) {
        const int index = m_pFileList->ItemIndex(row);
        if (index < 0 || index >= m_pCatalog->m_arrParts.size()) return QString();
        item = &m_pCatalog->m_arrParts.at(index);
    }
    return m_pFileList->GetItemPath(*item);
}

QString CkExSymbolManager::GetItemThumnailSrcPath(int row, const CkExPartsItem* item) const {
    if (!item) {
        const int index = m_pFileList->ItemIndex(row);
        if (index < 0 || index >= m_pCatalog->m_arrParts.size()) return QString();
        item = &m_pCatalog->m_arrParts.at(index);
    }
    return m_pFileList->GetThumbSrcPath(*item);
}

void CkExSymbolManager::DelAllItemTmpThumnailFile(int group) {
    if (group < 0 || group >= m_pCatalog->m_arrParts.size()) return;
    for (const CkExPartsItem& it : std::as_const(m_pCatalog->m_arrParts))
        if (it.m_nGroup == group) m_pFileList->DeleteThumbFiles(it);
}

// ---- item operations of the host ----

int CkExSymbolManager::DoFileOpen(const QString&) { return 0; }
int CkExSymbolManager::DoInnerCmdExe(int, QString&) { return 0; }
int CkExSymbolManager::DoAssignSymb(const QString&, int, double, double, int, int, int, int, int, int) { return 0; }
int CkExSymbolManager::DoAssignDataFile(const QString&, int, double, double, int, int, int) { return 0; }
int CkExSymbolManager::DoAssignImage(const QString&, double, double) { return 0; }
int CkExSymbolManager::DoAssignTextFile(const QString&) { return 0; }
void CkExSymbolManager::OnAddBtnClick() {}

// ---- caption ----

void CkExSymbolManager::SetCaptionModeText(const QString& text, int) {
    m_strModeText = text;
    setWindowTitle(m_strModeText + m_strTitle);
    if (m_pFrame) m_pFrame->RedrawNonClient();
}

void CkExSymbolManager::EnableAddButton(bool on) {
    g_addButtonFlag = on ? 1 : 0;
    if (m_pAddBtn) m_pAddBtn->update();
    if (m_pFrame) m_pFrame->RedrawNonClient();
}

void CkExSymbolManager::OnPressButtons(int hit) {
    // The click reaches OnAddBtnClick only in registration mode; otherwise it is dropped.
    if (hit == CkExCaptionButtonAdd::kHitCode && m_pFileList->m_bRegistMode) OnAddBtnClick();
}

QString CkExSymbolManager::OnNeedTipText(int tool) const {
    return tool == 4 ? QStringLiteral("コマンド追加") : QString();
}

// ---- tabs ----

void CkExSymbolManager::OnActiveTabItemChanged() {
    const int group = GetCurGroupIndex();
    if (group < 0) {
        m_pFileList->clear();
    } else {
        m_pFileList->FillList(m_pCatalog, group);
        m_pFileList->SelectItem(0);
    }
    if (m_pSearchBox->isVisible()) m_pSearchBox->update();
}

// Reached both by the tab control's callback and by kNotifyMessage in WindowProc. Unknown codes
// are ignored and the result is 1 in each case.
long CkExSymbolManager::OnSymbNotify(int code, long value) {
    switch (code) {
    case CkExVerTabCtrl::NotifyMenu: OnTabItemMenu(int(value)); break;
    case CkExVerTabCtrl::NotifyChanged: OnActiveTabItemChanged(); break;
    // Two tab positions are packed into one value, the source in the low 16 bits and the target in
    // the next 16: 0x00020001 means from tab 1 to tab 2.
    case CkExVerTabCtrl::NotifySwap: OnGroupItemSwaped(int(value & 0xffff), int((value >> 16) & 0xffff)); break;
    default: break;
    }
    return 1;
}

// Takes tab positions but moves entries by group index, since hidden groups have no tab. Positions
// or indexes out of range, or a move onto itself, change nothing.
void CkExSymbolManager::OnGroupItemSwaped(int fromTab, int toTab) {
    const int n = int(m_pCatalog->m_arrGroups.size());
    if (fromTab < 0 || toTab < 0 || fromTab >= m_pTabCtrl->GetItemCount() || toTab >= m_pTabCtrl->GetItemCount())
        return;
    const int b = int(m_pTabCtrl->GetItemData(fromTab)), c = int(m_pTabCtrl->GetItemData(toTab));
    if (b < 0 || b >= n || c < 0 || c >= n || b == c) return;
    QList<CkExGroupItem>& groups = m_pCatalog->m_arrGroups;
    const int lo = std::min(b, c);
    // Read before the move, because afterwards another group may stand at lo.
    const int firstOrder = groups.at(lo).m_nOrder;
    // A copy is needed: the entry is removed from or shifted within the list below, which would
    // invalidate a reference.
    const CkExGroupItem moved = groups.at(b);
    if (c < b) {
        // Moving group 3 to 1 turns 0, 1, 2, 3 into 0, 3, 1, 2.
        groups.removeAt(b);
        groups.insert(c, moved);
    } else {
        // The insertion comes before the removal here. For neighbours such as 1 and 2, inserting
        // at 2 and then removing 1 would restore the old order, so index 3 is used instead.
        groups.insert(c == b + 1 ? c + 1 : c, moved);
        groups.removeAt(b);
    }
    // Groups before lo did not move and keep their numbers; from lo to the end the numbers run on
    // without gaps from firstOrder.
    for (int i = lo; i < groups.size(); ++i) groups[i].m_nOrder = firstOrder + (i - lo);
    // Parts refer to their group by index, and the move changed those indexes, so the parts are
    // reread before the tabs and the list are rebuilt.
    reloadParts();
    FillGroups();
    m_pTabCtrl->SetCurSel(toTab);
    OnActiveTabItemChanged();
    SaveData();
}

void CkExSymbolManager::OnTabItemMenu(int) {
    QMenu menu(this);
    const auto add = [&menu](const QString& text, UINT id) {
        QAction* a = menu.addAction(text);
        tvui::SetDlgCtrlID(a, int(id));
        return a;
    };
    add(QStringLiteral("スクロールアップ"), kTabMenuScrollUp);
    add(QStringLiteral("スクロールダウン"), kTabMenuScrollDown);
    menu.addSeparator();
    // Hidden groups are listed too, as this menu is where they can be shown again; the check mark
    // tells the state.
    for (int g = 0; g < m_pCatalog->m_arrGroups.size(); ++g) {
        QAction* a = add(m_pCatalog->m_arrGroups.at(g).m_strTitle, kTabMenuGroup0 + UINT(g));
        a->setCheckable(true);
        a->setChecked(m_pCatalog->m_arrGroups.at(g).m_bShow != 0);
    }
    menu.addSeparator();
    add(QStringLiteral("フォルダの整理(&M)..."), kTabMenuFolders);
    const UINT cmd = tvui::TrackPopupMenu(&menu, QCursor::pos(), TPM_RETURNCMD, this);
    if (cmd == kTabMenuScrollUp) {
        m_pTabCtrl->ScrollTab(true);
    } else if (cmd == kTabMenuScrollDown) {
        m_pTabCtrl->ScrollTab(false);
    } else if (cmd >= kTabMenuGroup0 && cmd < kTabMenuGroup0 + UINT(m_pCatalog->m_arrGroups.size())) {
        const int g = int(cmd - kTabMenuGroup0);
        ShowGroup(g, !m_pCatalog->m_arrGroups.at(g).m_bShow);
        SaveData();
    } else if (cmd == kTabMenuFolders) {
        CDlgFoldProp dlg(this);
        dlg.m_pSymbMan = this;
        dlg.m_pCatalog = m_pCatalog;
        // The dialog gets the live catalogue, not a copy. The pane is rebuilt and saved only after
        // OK with a reported change, and it then starts at the first tab.
        if (dlg.DoModal() == IDOK && dlg.m_bChanged) {
            ReloadAndShow(0);
            SaveData();
        }
    }
}

int CkExSymbolManager::TabCtrlCurrent() const { return m_pTabCtrl->GetCurSel(); }

// A tab number outside the current range is skipped, and the list is refilled for whatever tab is
// selected then.
void CkExSymbolManager::ReloadAndShow(int tab) {
    reloadParts();
    FillGroups();
    if (tab >= 0 && tab < m_pTabCtrl->GetItemCount()) m_pTabCtrl->SetCurSel(tab);
    OnActiveTabItemChanged();
}

// A negative value means that the pane works it out: 0 when floating or docked on the right, 1 in
// any other dock area. Other values are passed on as they are.
void CkExSymbolManager::SyncTabAlinment(int align) {
    if (align < 0) {
        const bool right = m_pMain && !m_pFrame && m_pMain->dockWidgetArea(this) == Qt::RightDockWidgetArea;
        align = (m_pFrame || right) ? 0 : 1;
    }
    m_pTabCtrl->SetAlignment(align);
}

void CkExSymbolManager::applyTabBack() {
    m_pTabCtrl->SetBackColor(m_pFrame ? CkExPaneFrameWnd::ColourKey() : QColor());
}

// ---- layout ----

void CkExSymbolManager::RecalcLayout(bool) {
    const QRect client = m_pTabCtrl->contentsRect();
    int top = client.top();
    if (m_pSearchBox->parent() == m_pTabCtrl) {
        m_pSearchBox->setGeometry(client.left(), top, client.width(), kSearchHeight);
        top += kSearchHeight;
    }
    // QRect::bottom() is the last row inside, hence the + 1. A client area with top 0 and height
    // 200 has bottom 199, leaving 199 + 1 - 16 = 184 for the list. The lower limit of 0 covers a
    // client area smaller than the search box.
    m_pFileList->setGeometry(client.left(), top, client.width(), std::max(0, client.bottom() + 1 - top));
    const QSize min = MinimumPaneSize();
    m_pTabCtrl->setMinimumSize(min);
}

// Leaves room for the tabs plus one list cell, a scroll bar and the search box. A valid grid size
// takes priority; otherwise a 32 x 32 icon counts as a cell of 48 x 56. The bar's thickness is
// added to the height when m_bVertical is set and to the width when it is not.
QSize CkExSymbolManager::MinimumPaneSize() const {
    const QSize tabs = m_pTabCtrl->GetMinSize();
    QSize spacing(64, 64);
    if (m_pFileList->parent()) {
        spacing = m_pFileList->iconSize() + QSize(16, 24);
        if (m_pFileList->gridSize().isValid()) spacing = m_pFileList->gridSize();
    }
    const int bar = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    int w = tabs.width() + spacing.width();
    int h = spacing.height();
    if (m_pFileList->m_bVertical)
        h += bar;
    else
        w += bar;
    return QSize(w, std::max(tabs.height(), h) + kSearchHeight + 2);
}

// Catches size changes of the tab control that come without a resize of the pane, such as a change
// of its contents rectangle. The event is passed on, so the tab control still handles it.
bool CkExSymbolManager::eventFilter(QObject* watched, QEvent* e) {
    if (watched == m_pTabCtrl && (e->type() == QEvent::Resize || e->type() == QEvent::ContentsRectChange))
        RecalcLayout(false);
    return QDockWidget::eventFilter(watched, e);
}

void CkExSymbolManager::resizeEvent(QResizeEvent* e) {
    QDockWidget::resizeEvent(e);
    applyTabBack();
    RecalcLayout(true);
}

void CkExSymbolManager::changeEvent(QEvent* e) {
    QDockWidget::changeEvent(e);
    if (e->type() == QEvent::EnabledChange) m_pTabCtrl->setEnabled(isEnabled());
}

void CkExSymbolManager::OnTimer(UINT id) {
    CKWnd::OnTimer(id);
    switch (id) {
    case TimerThumbStart: m_pFileList->StartThumbnails(false); break;
    case TimerRefresh: m_pFileList->StartThumbnails(true); break;
    case TimerLayout:
        RecalcLayout(true);
        // Shows a frame that is still invisible, but only if the pane itself was not hidden in the
        // meantime.
        if (m_pFrame && !m_pFrame->isVisible() && !isHidden()) m_pFrame->show();
        if (m_pTabCtrl->isVisible()) m_pTabCtrl->update();
        KillTimer(TimerLayout);
        break;
    default: break;
    }
}

// ---- floating ----

void CkExSymbolManager::OnBeforeFloat() {
    m_pTabCtrl->SetBackColor(CkExPaneFrameWnd::ColourKey());
    SyncTabAlinment(0);
}

// The rectangle is the wanted area of the pane itself in screen coordinates. Does nothing if the
// pane already floats or was not created.
void CkExSymbolManager::Float(const QRect& screenRect) {
    if (m_pFrame || !m_bCreated) return;
    OnBeforeFloat();
    if (m_pMain) m_pMain->removeDockWidget(this);
    m_pFrame = new CkExPaneFrameWnd(this, m_pMain);
    if (!m_pNoCaption) m_pNoCaption = new QWidget(this);
    // An empty widget replaces the docked caption, as the frame draws its own. Qt does not delete
    // the replaced title widget, so m_pCaption is hidden here and used again by Dock.
    setTitleBarWidget(m_pNoCaption);
    m_pCaption->hide();
    setParent(m_pFrame);
    // Changing the parent hides a widget, so it has to be shown again.
    show();
    QRect r = screenRect;
    // The frame's caption runs along a side, so it adds to the width, while the height grows by
    // the two borders only.
    r.setWidth(r.width() + m_pFrame->CaptionWidth() + 2 * CkExPaneFrameWnd::kBorder);
    r.setHeight(r.height() + 2 * CkExPaneFrameWnd::kBorder);
    applyTabBack();
    // CRect excludes its right and bottom edges whereas QRect includes them, hence the + 1: left
    // 10 and width 100 give right() 109 and a CRect edge of 110.
    m_pFrame->Create(CRect(r.left(), r.top(), r.right() + 1, r.bottom() + 1));
    RecalcLayout(true);
    m_pFrame->RedrawNonClient();
}

void CkExSymbolManager::Dock() {
    if (!m_pFrame) return;
    CkExPaneFrameWnd* frame = m_pFrame;
    // Cleared first, because applyTabBack and SyncTabAlinment read m_pFrame to tell whether the
    // pane floats.
    m_pFrame = nullptr;
    applyTabBack();
    // The pane must leave the frame before the frame is deleted, or it would be destroyed along
    // with it.
    setParent(m_pMain);
    setTitleBarWidget(m_pCaption);
    m_pCaption->show();
    if (m_pMain) m_pMain->addDockWidget(Qt::RightDockWidgetArea, this);
    show();
    frame->hide();
    // Deletion is deferred so that a handler of the frame that led here can still return.
    frame->deleteLater();
    OnAfterDock();
}

// Comes after addDockWidget, when the dock area is known and m_pFrame is null, so that the derived
// alignment is that of the docked pane.
void CkExSymbolManager::OnAfterDock() {
    SyncTabAlinment(-1);
    RecalcLayout(true);
}
