#include "ui/sheets/customize_tree.h"

#include "ui/frame/menu_manager.h"
#include "ui/kit/kit_res.h"
#include "ui/settings/pfile.h"
#include "ui/settings/profile_small.h"

#include <QTreeWidget>

namespace tvui {

BOOL FillMenuTree(QTreeWidget* tree, QTreeWidgetItem* parent, const CqnMenuItem* list, const CqnMenuManager* menus) {
    if (!tree) return FALSE;
    for (const CqnMenuItem* item = list; item && !item->IsNull(); ++item) {
        const QString text = item->IsSeparator() ? QString::fromUtf16(kMenuSeparatorText)
                             : menus                ? menus->GetMenuName(item)
                                                    : item->m_text.value_or(QString());
        auto* node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
        node->setText(0, text);
        node->setData(0, kMenuIdRole, item->m_nID);
        if (item->m_pSub && !FillMenuTree(tree, node, item->m_pSub, menus)) return FALSE;
    }
    return TRUE;
}

int MenuTreeId(const QTreeWidgetItem* item) { return item ? item->data(0, kMenuIdRole).toInt() : 0; }

QString CommandDescription(int id, CkProfileOutsideCmd* outside) {
    if (id < 0) return {};
    QString text;
    if (!LoadResString(UINT(id), text)) return {};
    const qsizetype lf = text.indexOf(u'\n');
    if (id >= 2900 && id <= 2999 && outside) {
        QString name;
        outside->GetCmdName(id - 2900, name, 1);
        if (!name.isEmpty()) return lf < 0 ? QString() : text.left(lf);
    }
    return lf < 0 ? text : text.left(lf);
}

bool FileHoldsMenuKeys(const QString& path) {
    CkPFile file(path);
    if (!file.ReadData()) return false;
    return file.GetInt(u"ZilMenu", u"Menus", 0) > 0 || file.GetInt(u"ZilKey", u"KeyNum", 0) > 0;
}

} // namespace tvui
