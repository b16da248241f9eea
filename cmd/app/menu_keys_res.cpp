#include "cmd/app/menu_keys_res.h"

#include "cmd/app/menu_keys.h"
#include "ui/kit/ctrl_id.h"

#include <QMenu>
#include <QMenuBar>

#include <memory>

namespace {

// Texts of menu commands that the command-name table does not name.
struct ExtraName {
    UINT id;
    const char16_t* name;
};
constexpr ExtraName kExtraNames[] = {
    {1002, u"参照配置..."},   {1004, u"選択図形の保存..."}, {2001, u"ピクチャ属性..."},
    {57612, u"送信..."},      {ID_FILE_MRU_FILE1, u"最近使ったファイル"},
};

QString commandText(UINT id) {
    for (const ExtraName& e : kExtraNames) {
        if (e.id == id) return QString::fromUtf16(e.name);
    }
    for (const CqnMenuCmdInfo& row : g_zilCmdInfo) {
        if (row.nID == id) return QString::fromUtf16(row.lpszName);
    }
    return QString();
}

void addCommand(QMenu* menu, UINT id) {
    QAction* action = menu->addAction(commandText(id));
    tvui::SetDlgCtrlID(action, int(id));
}

// Adds a category of the page tree: its entries, nested categories as submenus.
void addItems(QMenu* menu, const CqnMenuItem* list, bool withRecentFiles) {
    for (const CqnMenuItem* item = list; item && !item->IsNull(); ++item) {
        if (item->GetSubItemNum() > 0) {
            QMenu* sub = menu->addMenu(item->m_text.value_or(QString()));
            addItems(sub, item->m_pSub, false);
            continue;
        }
        // The recent-file list stands before the exit command.
        if (withRecentFiles && item->m_nID == 57665) {
            addCommand(menu, ID_FILE_MRU_FILE1);
            menu->actions().last()->setEnabled(false);
        }
        addCommand(menu, UINT(item->m_nID));
    }
}

const CqnMenuItem* category(const CqnMenuItem* tree, QStringView title) {
    for (const CqnMenuItem* item = tree; item && !item->IsNull(); ++item) {
        if (item->m_text && *item->m_text == title) return item;
    }
    return nullptr;
}

void addCategory(QMenu* bar, const CqnMenuItem* tree, QStringView title, bool withRecentFiles = false) {
    const CqnMenuItem* cat = category(tree, title);
    if (!cat) return;
    QMenu* popup = bar->addMenu(*cat->m_text);
    addItems(popup, cat->m_pSub, withRecentFiles);
}

// The drawing window's menu: every category of the tree except the toolbar-only "その他".
void addDocumentMenus(QMenu* bar, const CqnMenuItem* tree, bool withFile, bool withWindow) {
    for (const CqnMenuItem* item = tree; item && !item->IsNull(); ++item) {
        const QString& title = *item->m_text;
        if (title == u"その他") continue;
        if (!withFile && title == u"ファイル") continue;
        if (!withWindow && title == u"ウィンドゥ") continue;
        addCategory(bar, tree, title, title == u"ファイル");
    }
}

} // namespace

QMenu* ckLoadMenu(UINT resourceId, BOOL modeller) {
    _ckSortCmdInfo();
    auto bar = std::make_unique<QMenu>();
    switch (resourceId) {
    case IDR_ZIL_MAINFRAME: {
        QMenu* file = bar->addMenu(QStringLiteral("ファイル"));
        for (UINT id : {57600u, 57601u, 57606u}) addCommand(file, id);
        addCommand(file, ID_FILE_MRU_FILE1);
        file->actions().last()->setEnabled(false);
        addCommand(file, 57665);
        QMenu* view = bar->addMenu(QStringLiteral("表示"));
        for (UINT id : {59392u, 2031u, 2032u, 2033u}) addCommand(view, id);
        addCategory(bar.get(), CZilMenuKeys::ckMenuPageTree(modeller), u"ヘルプ");
        break;
    }
    case IDR_ZIL_DOC_SOLID:
        addDocumentMenus(bar.get(), CZilMenuKeys::ckMenuPageTree(TRUE), true, true);
        break;
    case IDR_ZIL_DOC:
        addDocumentMenus(bar.get(), CZilMenuKeys::ckMenuPageTree(FALSE), true, true);
        break;
    case IDR_ZIL_SRVR_EMBEDDED:
        addDocumentMenus(bar.get(), CZilMenuKeys::ckMenuPageTree(modeller), true, true);
        break;
    case IDR_ZIL_SRVR_INPLACE:
        // The container keeps its own file and window menus while a drawing is edited in place.
        addDocumentMenus(bar.get(), CZilMenuKeys::ckMenuPageTree(modeller), false, false);
        break;
    case IDR_ZIL_CNTR_INPLACE: {
        const CqnMenuItem* tree = CZilMenuKeys::ckMenuPageTree(modeller);
        addCategory(bar.get(), tree, u"ファイル", true);
        addCategory(bar.get(), tree, u"ウィンドゥ");
        break;
    }
    default:
        return nullptr;
    }
    return bar.release();
}

void ckSetMenuBar(QMenuBar* bar, QMenu* menu) {
    if (!bar) return;
    bar->clear();
    if (menu) bar->addActions(menu->actions());
}
