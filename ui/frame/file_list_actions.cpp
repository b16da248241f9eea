// The symbol list's menus and what using an item does: commands and placements go to the
// pane's operations, programs start with their parameter text as arguments (no shell),
// documents and links open through the desktop.

#include "platform/dialogs.h"
#include "platform/run_program.h"
#include "res/zil_res.h"
#include "ui/files/pwd_check.h"
#include "ui/frame/file_list.h"
#include "ui/frame/menu_ex.h"
#include "ui/frame/symbol_manager.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/kit_modal.h"
#include "ui/kit/win_msg.h"
#include "ui/settings/conv_settings.h"
#include "ui/settings/profile_customize.h"
#include "ui/symbols/symbol_catalog.h"
#include "ui/symbols/symbol_dialogs.h"

#include <QContextMenuEvent>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QMouseEvent>
#include <QProcess>
#include <QStyle>
#include <QUrl>

namespace {

// Menu ids.
enum : int {
    // Ids start at 1, so the 0 that chosen begins with matches no entry. The runs kSymb0-kSymb3,
    // kIcon0-kIcon2 and kSort0-kSort4 must stay consecutive and in order, because the handlers
    // subtract the first id to get the kind or sort key. kLink0 (18) stands for five ids, 18 to
    // 22, so no id may be added right after it.
    kRun = 1, kEdit, kOpenWith, kDelete, kProps, kHeader,
    kSymb0, kSymb1, kSymb2, kSymb3, kPlaceNormal, kPlaceRefer, kPlaceImage, kPlaceText,
    kViewOff, kViewGrid, kLinkHeader, kLink0,
    // The list menu's own ids start at 40, clear of the link range; kViewOff and kViewGrid are
    // shared by both menus.
    kRows = 40, kColumns, kIcon0, kIcon1, kIcon2, kSort0, kSort1, kSort2, kSort3, kSort4,
    kAscending, kDescending, kRegist,
};

// Compares the text after the last dot, ignoring case, so exts are given without a dot. A name
// without a suffix matches none of them.
bool extIs(const QString& path, std::initializer_list<const char*> exts) {
    const QString ext = QFileInfo(path).suffix();
    for (const char* e : exts)
        if (ext.compare(QLatin1String(e), Qt::CaseInsensitive) == 0) return true;
    return false;
}

// A prefix test only, so https and ftps addresses pass as well.
bool isNetLink(const QString& text) {
    return text.startsWith(QLatin1String("http"), Qt::CaseInsensitive)
           || text.startsWith(QLatin1String("ftp"), Qt::CaseInsensitive);
}

// An existing file that is no folder or device.
bool fileExists(const QString& path) {
    const QFileInfo fi(path);
    return !path.isEmpty() && fi.exists() && fi.isFile();
}

void reportMissing(const QString& path) {
    _ZilMessageBoxEx(2101, MB_OK | MB_ICONEXCLAMATION, reinterpret_cast<const char16_t*>(path.utf16()));
}

// checked is -1 for a plain entry; 0 or 1 makes it checkable and sets the mark. Callers may pass a
// bool, which then always gives a checkable entry. The id set on the action is what the menu
// handlers switch on.
QAction* menuItem(QMenu& m, const QString& text, int id, bool enabled = true, int checked = -1) {
    QAction* a = m.addAction(text);
    tvui::SetDlgCtrlID(a, id);
    a->setEnabled(enabled);
    if (checked >= 0) {
        a->setCheckable(true);
        a->setChecked(checked != 0);
    }
    return a;
}

// A picture of the check-mark size for a link's file.
QIcon linkIcon(const QString& path) {
    // A net address has no local file to take a picture from, so its entry stays without an icon.
    if (isNetLink(path)) return QIcon();
    if (extIs(path, {"bmp", "jpg", "jpeg", "png", "tif", "tiff", "gif"})) {
        const QPixmap pm(path);
        // An image that fails to load falls through to the icon of its file type.
        if (!pm.isNull()) return QIcon(pm.scaled(16, 16, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
    return QFileIconProvider().icon(QFileInfo(path));
}

} // namespace

// Null when there is no owner or the owner is another kind of pane; the actions that need the pane
// test for this and return 0.
CkExSymbolManager* CkExFileListCtrl::pane() const { return dynamic_cast<CkExSymbolManager*>(GetOwner()); }

// The sign of the command id decides before the path is looked at: above 0 is a command, below 0 a
// program, and only 0 goes on to the file extension. An item with id 0 and path a.SYD is therefore
// a symbol.
CkExFileListCtrl::ItemKind CkExFileListCtrl::GetItemKind(const CkExPartsItem& it, const QString& path) {
    if (it.m_nCmdID > 0) return KindCommand;
    if (it.m_nCmdID < 0) return KindProgram;
    if (extIs(path, {"syd", "syw", "sy3"})) return KindSymbol;
    if (extIs(path, {"tif", "jpg", "jpeg", "bmp"})) return KindImage;
    if (path.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive)) return KindText;
    const int k = _ZilIsSupportedExtent(path);
    if (k >= 0 && k <= 4 && !extIs(path, {"sy3"})) return KindDrawing;
    return KindOther;
}

bool CkExFileListCtrl::IsPlaceableDrawing(const QString& path) {
    const int t = IsZilDataFileType(path);
    return t == 1 || t == 2 || _ZilIsSupportedExtent(path) == 2;
}

// The division is done in double, as 1 / 50 in integers would give 0 instead of 0.02. A zero in
// either number means the item has no scale of its own, which also keeps a zero divisor out.
double CkExFileListCtrl::ItemScale(const CkExPartsItem& it, double fallback) {
    if (it.m_nScaleNum != 0 && it.m_nScaleDen != 0) return double(it.m_nScaleNum) / double(it.m_nScaleDen);
    return fallback;
}

// False without a message when the row has no item, and then the outputs are left untouched. For a
// missing file both outputs are already filled in when it returns false.
bool CkExFileListCtrl::existingFile(int row, const CkExPartsItem** item, QString* path, bool report) const {
    const CkExPartsItem* it = itemAt(row);
    if (!it) return false;
    const QString p = GetItemPath(*it);
    if (item) *item = it;
    if (path) *path = p;
    if (!fileExists(p)) {
        if (report) reportMissing(p);
        return false;
    }
    return true;
}

int CkExFileListCtrl::RunCommand(int row) {
    const CkExPartsItem* it = itemAt(row);
    CkExSymbolManager* p = pane();
    if (!it || !p || it->m_nCmdID <= 0) return 0;
    // A copy, so the call is given its own text and not the catalogue's.
    QString param = it->m_strParam;
    return p->DoInnerCmdExe(it->m_nCmdID, param);
}

int CkExFileListCtrl::RunProgram(int row) {
    const CkExPartsItem* it = nullptr;
    QString path;
    if (!existingFile(row, &it, &path)) return 0;
    // The parameter text is split as an outside command line; no shell sees it.
    const QStringList args = it->m_strParam.isEmpty() ? QStringList() : plat::splitCommandLine(it->m_strParam);
    // The program runs on its own with its folder as working directory; 1 says only that it
    // started. The path goes separately from the arguments, so spaces in it need no quoting.
    return QProcess::startDetached(path, args, QFileInfo(path).absolutePath()) ? 1 : 0;
}

int CkExFileListCtrl::OpenWithShell(const QString& path) {
    // Net addresses go first, since the file test below would report them as missing.
    if (isNetLink(path)) return plat::openUrl(QUrl(path)) ? 1 : 0;
    if (!fileExists(path)) {
        reportMissing(path);
        return 0;
    }
    return plat::openUrl(QUrl::fromLocalFile(path)) ? 1 : 0;
}

int CkExFileListCtrl::PlaceSymbol(int row, int kind) {
    const CkExPartsItem* it = nullptr;
    QString path;
    CkExSymbolManager* p = pane();
    if (!p || !existingFile(row, &it, &path)) return 0;
    // Asked only after the file is known to exist, so a missing file gets its message and no
    // password check. A refusal ends the placement with 0.
    if (!Zilui_CheckPassword(path)) return 0;
    // The kinds are the four symbol entries of the item menu in their order; anything else places
    // as the first one.
    if (kind < 0 || kind > 3) kind = 0;
    CkProfileCustomize cust;
    double scale = 1.0, angle = 0.0;
    cust.ReadSymParam(scale, angle);
    int mode = 0, layCmpr = 0, cont = 0, noRepeat = 0, septAll = 0;
    cust.ReadSymModes(mode, layCmpr, cont, noRepeat, septAll);
    // The item's own scale wins over the one from the settings: an item with 1 / 2 is placed at
    // 0.5 even if the settings say 2.0. The angle and the modes have no value per item and come
    // from the settings.
    return p->DoAssignSymb(path, kind, ItemScale(*it, scale), angle, mode, layCmpr, cont, noRepeat, septAll, 1);
}

int CkExFileListCtrl::PlaceDrawing(int row, int refer) {
    const CkExPartsItem* it = nullptr;
    QString path;
    CkExSymbolManager* p = pane();
    if (!p || !existingFile(row, &it, &path)) return 0;
    if (!Zilui_CheckPassword(path)) return 0;
    if (refer != 1) refer = 0;
    // Unlike symbols, a drawing without its own scale gets 1.0, not the symbol settings' scale,
    // and the angle is fixed at 0.
    return p->DoAssignDataFile(path, refer, ItemScale(*it, 1.0), 0.0, 0, 1, 1);
}

int CkExFileListCtrl::PlaceImage(int row) {
    const CkExPartsItem* it = nullptr;
    QString path;
    CkExSymbolManager* p = pane();
    if (!p || !existingFile(row, &it, &path)) return 0;
    return p->DoAssignImage(path, ItemScale(*it, 1.0), 0.0);
}

int CkExFileListCtrl::PlaceTextFile(int row) {
    QString path;
    CkExSymbolManager* p = pane();
    if (!p || !existingFile(row, nullptr, &path)) return 0;
    return p->DoAssignTextFile(path);
}

int CkExFileListCtrl::OpenDrawing(int row) {
    const CkExPartsItem* it = nullptr;
    QString path;
    CkExSymbolManager* p = pane();
    if (!p || !existingFile(row, &it, &path)) return 0;
    if (!Zilui_CheckPassword(path)) return 0;
    // The parameter text has to be handed over before DoFileOpen, so that it is in place while the
    // file is being opened.
    if (_ZilIsSupportedExtent(path) == 2) Zilui_SetConvTempFile(it->m_strParam);
    p->DoFileOpen(path);
    // Tells that the open was requested; DoFileOpen's outcome is not passed on.
    return 1;
}

// Picks the default action for a double click. Most actions take the row and look up the item and
// path again themselves, including the missing file check; only the desktop open is given the
// path.
int CkExFileListCtrl::UseItem(int row) {
    const CkExPartsItem* it = itemAt(row);
    if (!it) return 0;
    const QString path = GetItemPath(*it);
    switch (GetItemKind(*it, path)) {
    case KindCommand: return RunCommand(row);
    case KindProgram: return RunProgram(row);
    case KindSymbol: return PlaceSymbol(row, 0);
    case KindImage: return PlaceImage(row);
    case KindText: return PlaceTextFile(row);
    case KindDrawing: return OpenDrawing(row);
    default: return OpenWithShell(path);
    }
}

void CkExFileListCtrl::mouseDoubleClickEvent(QMouseEvent* e) {
    // In registration mode a double click does not use the item but keeps the base list's
    // behaviour.
    if (e->button() != Qt::LeftButton || m_bRegistMode) return QListWidget::mouseDoubleClickEvent(e);
    const QModelIndex idx = indexAt(e->position().toPoint());
    if (!idx.isValid()) return;
    e->accept();
    UseItem(idx.row());
}

void CkExFileListCtrl::contextMenuEvent(QContextMenuEvent* e) {
    const QModelIndex idx = indexAt(e->pos());
    e->accept();
    if (idx.isValid()) {
        // Selected first, so the list shows which item the menu is about.
        SelectItem(idx.row());
        OnItemMenu(idx.row(), e->globalPos());
    } else {
        OnListMenu(e->globalPos());
    }
}

// Builds one of two menus, for editing the registration or for using the item, and runs the chosen
// action only after the menu has been destroyed. The actions get the row, not the copied item.
void CkExFileListCtrl::OnItemMenu(int row, const QPoint& screen) {
    const CkExPartsItem* it = itemAt(row);
    if (!it) return;
    const CkExPartsItem item = *it; // the catalogue may change below
    const QString path = GetItemPath(item);
    const ItemKind kind = GetItemKind(item, path);
    const bool drawing = kind == KindDrawing;
    int chosen = 0, grid = -1;
    QStringList links;
    if (m_bRegistMode) {
        QMenu menu(this);
        if (kind == KindCommand || kind == KindProgram) {
            menuItem(menu, QStringLiteral("実行"), kRun);
        } else {
            menuItem(menu, QStringLiteral("編集"), kEdit, drawing);
            menuItem(menu, QStringLiteral("プログラムから開く"), kOpenWith);
        }
        menuItem(menu, QStringLiteral("削除"), kDelete);
        menu.addSeparator();
        menuItem(menu, QStringLiteral("プロパティ..."), kProps);
        chosen = int(tvui::TrackPopupMenu(&menu, screen, TPM_RETURNCMD, this));
    } else {
        CkExMenuEx menu(this);
        // A grayed title line. A command's name is cut at the first bracket, so "Line(L)" is shown
        // as "Line".
        menu.AppendItem(CkExMenuEx::kOwnerDraw | CkExMenuEx::kGrayed, kHeader,
                        kind == KindCommand ? item.m_strFile.section(QLatin1Char('('), 0, 0) : item.m_strFile);
        menu.addSeparator();
        const auto add = [&menu](const QString& text, int id, bool enabled = true) {
            return menuItem(menu, text, id, enabled);
        };
        switch (kind) {
        case KindSymbol:
            add(QStringLiteral("シンボル配置(&L)"), kSymb0);
            add(QStringLiteral("位置変更配置(&C)"), kSymb1);
            add(QStringLiteral("シンボル参照配置(&R)"), kSymb2);
            add(QStringLiteral("シンボル配置P(&P)"), kSymb3);
            break;
        case KindImage:
            add(QStringLiteral("配置"), kPlaceImage);
            add(QStringLiteral("プログラムから開く"), kOpenWith);
            break;
        case KindText:
            add(QStringLiteral("配置"), kPlaceText);
            add(QStringLiteral("プログラムから開く"), kOpenWith);
            break;
        case KindCommand:
        case KindProgram: add(QStringLiteral("実行"), kRun); break;
        // Drawings and files of other kinds share these entries; what does not apply is disabled,
        // not left out.
        default: {
            const bool placeable = IsPlaceableDrawing(path);
            add(QStringLiteral("編集"), kEdit, drawing);
            add(QStringLiteral("通常配置"), kPlaceNormal, placeable);
            add(QStringLiteral("参照配置"), kPlaceRefer, placeable);
            add(QStringLiteral("プログラムから開く"), kOpenWith);
            break;
        }
        }
        menu.addSeparator();
        // Marked while a view filter is on; choosing it clears the filter.
        menuItem(menu, QStringLiteral("投影図切替"), kViewOff, true, m_nViewFilter != 0 ? 1 : 0);
        menu.AppendIconGrid(0, kViewGrid, CkExMenuEx::ViewPickerCells(), CkExMenuEx::ViewPickerValues(),
                            &CkExMenuEx::ViewPickerImages(), 4, m_nViewFilter);
        menu.addSeparator();
        menu.AppendItem(CkExMenuEx::kOwnerDraw | CkExMenuEx::kGrayed, kLinkHeader, QStringLiteral("ドキュメントリンク"));
        menu.addSeparator();
        for (int l = 0; l < 5; ++l) {
            const QString link = item.m_strLink[size_t(l)];
            // Empty links are kept in the list too, so that position l still belongs to id kLink0
            // + l. With only links 0 and 3 set, the ids are 18 and 21, and 21 finds links[3].
            links << link;
            if (link.isEmpty()) continue;
            // Shows the file name only: C:\docs\a.pdf becomes a.pdf. Text without a backslash,
            // such as a web address, is shown whole.
            const int cut = link.lastIndexOf(QLatin1Char('\\'));
            QAction* a = menuItem(menu, cut < 0 ? link : link.mid(cut + 1), kLink0 + l);
            a->setIcon(linkIcon(link));
        }
        chosen = int(tvui::TrackPopupMenu(&menu, screen, TPM_RETURNCMD, this));
        // Read here because the menu ends with this block; the id alone does not tell which cell
        // was picked.
        if (chosen == kViewGrid) grid = menu.GetGridValue();
    }
    switch (chosen) {
    case kRun: kind == KindCommand ? RunCommand(row) : RunProgram(row); break;
    case kEdit: OpenDrawing(row); break;
    case kOpenWith: OpenWithShell(path); break;
    case kDelete:
        DeletePart(row);
        // Saved after the removal, so that the stored data no longer holds the item.
        if (CkExFileListOwner* o = GetOwner()) o->SaveData();
        break;
    case kProps: itemProperties(row); break;
    // The distance from kSymb0 is the placement kind, for example kSymb2 gives 2.
    case kSymb0: case kSymb1: case kSymb2: case kSymb3: PlaceSymbol(row, chosen - kSymb0); break;
    case kPlaceNormal: PlaceDrawing(row, 0); break;
    case kPlaceRefer: PlaceDrawing(row, 1); break;
    case kPlaceImage: PlaceImage(row); break;
    case kPlaceText: PlaceTextFile(row); break;
    case kViewOff: SetViewFilter(0); break;
    case kViewGrid:
        // Without a picked view the filter stays as it is; clearing it is left to kViewOff.
        if (grid > 0) SetViewFilter(grid);
        break;
    default:
        if (chosen >= kLink0 && chosen < kLink0 + 5) OpenWithShell(links.value(chosen - kLink0));
        break;
    }
}

// The marks are built from the list's current state each time the menu opens, and the choice is
// applied to that same state.
void CkExFileListCtrl::OnListMenu(const QPoint& screen) {
    QMenu menu(this);
    menuItem(menu, QStringLiteral("表示順－横"), kRows, true, m_bVertical ? 0 : 1);
    menuItem(menu, QStringLiteral("表示順－縦"), kColumns, true, m_bVertical ? 1 : 0);
    menu.addSeparator();
    menuItem(menu, QStringLiteral("小アイコン"), kIcon0, true, m_nIconKind == 0);
    menuItem(menu, QStringLiteral("中アイコン"), kIcon1, true, m_nIconKind == 1);
    menuItem(menu, QStringLiteral("大アイコン"), kIcon2, true, m_nIconKind == 2);
    menu.addSeparator();
    QMenu* sort = menu.addMenu(QStringLiteral("並び替え"));
    // The position is the sort key, so the texts must keep the order of the SortKey enum.
    const char* keys[] = {"登録順", "名前", "更新日付", "種類", "サイズ"};
    for (int k = 0; k < 5; ++k) menuItem(*sort, QString::fromUtf8(keys[k]), kSort0 + k, true, m_nSortKey == k);
    sort->addSeparator();
    menuItem(*sort, QStringLiteral("昇順(&A)"), kAscending, true, m_bSortDesc ? 0 : 1);
    menuItem(*sort, QStringLiteral("降順(&D)"), kDescending, true, m_bSortDesc ? 1 : 0);
    menu.addSeparator();
    auto* views = new CkExMenuEx(this);
    views->setTitle(QStringLiteral("投影図切替"));
    menuItem(*views, QStringLiteral("投影図切替"), kViewOff, true, m_nViewFilter != 0 ? 1 : 0);
    views->AppendIconGrid(0, kViewGrid, CkExMenuEx::ViewPickerCells(), CkExMenuEx::ViewPickerValues(),
                          &CkExMenuEx::ViewPickerImages(), 4, m_nViewFilter);
    menu.addMenu(views);
    menu.addSeparator();
    menuItem(menu, QStringLiteral("登録モード"), kRegist, true, m_bRegistMode);
    const int chosen = int(tvui::TrackPopupMenu(&menu, screen, TPM_RETURNCMD, this));
    switch (chosen) {
    case kRows:
    case kColumns:
        m_bVertical = chosen == kColumns ? 1 : 0;
        // The direction changes only where the tiles are put, so no sorting is needed.
        ArrangeItems();
        break;
    case kIcon0: case kIcon1: case kIcon2: SetIconKind(chosen - kIcon0); break;
    case kSort0: case kSort1: case kSort2: case kSort3: case kSort4:
        // Key and direction are kept apart: after a descending sort by name, choosing the date
        // sorts by date, still descending.
        m_nSortKey = chosen - kSort0;
        SortItems();
        break;
    case kAscending:
    case kDescending:
        m_bSortDesc = chosen == kDescending ? 1 : 0;
        SortItems();
        break;
    case kViewOff: SetViewFilter(0); break;
    case kViewGrid: {
        // The submenu holds the picked cell; chosen only says that the grid was used.
        const int v = views->GetGridValue();
        if (v > 0) SetViewFilter(v);
        break;
    }
    case kRegist: SetRegistMode(!m_bRegistMode); break;
    default: break;
    }
}

void CkExFileListCtrl::itemProperties(int row) {
    CkExSymbolManager* p = pane();
    const CkExPartsItem* it = itemAt(row);
    if (!p || !it) return;
    CDlgItemProp dlg(this);
    dlg.m_pSymbMan = p;
    dlg.m_pCatalog = p->GetCatalog();
    dlg.m_nGroup = it->m_nGroup;
    // The catalogue index, not the list row: the two differ once the list is filtered or sorted.
    dlg.m_nFirstItem = ItemIndex(row);
    // Cancelling, or OK without a change, skips both the save and the reload.
    if (dlg.DoModal() != IDOK || !dlg.m_bModified) return;
    // Has to come before the reload, which reads the catalogue again and would otherwise bring
    // back the state before the edit.
    p->SaveData();
    p->ReloadAndShow(p->TabCtrlCurrent());
}
