/*
 * Builds the menu bars and popup menus that belong to resource ids, as Qt menus made from command
 * actions. ckLoadMenu switches on the id and takes entries from three sources: categories of the
 * customisation menu tree, plain id lists whose texts come from the command-name table, and lists
 * with their own labels and mnemonics. The result is a container menu: popup ids put one titled
 * popup into it, window ids one popup per menu on the bar. ckSetMenuBar then shows such a
 * container's entries on a real menu bar.
 */
#include "cmd/app/menu_keys_res.h"

#include "cmd/app/cmd_ids.h"
#include "cmd/app/menu_keys.h"
#include "ui/frame/cmd_actions.h"
#include "ui/frame/cmd_target.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <memory>
#include <span>
#include <utility>

namespace {

// The command's one action (its text from the command-name table).
void addCommand(QMenu* menu, UINT id) {
    // A command without an action is left out silently. QMenu::addAction does not take ownership,
    // so the action outlives the menu and can stand in several menus.
    if (QAction* action = tvui::CmdAction(id)) menu->addAction(action);
}

// The recent-file entry: disabled until the update road fills it.
void addRecentFiles(QMenu* menu) {
    addCommand(menu, ID_FILE_MRU_FILE1);
    // Disables the command's shared action, so the entry turns grey in the other menus that show
    // it as well.
    if (QAction* action = tvui::CmdAction(ID_FILE_MRU_FILE1)) action->setEnabled(false);
}

// Adds a category of the page tree: its entries, nested categories as submenus.
void addItems(QMenu* menu, const CqnMenuItem* list, bool withRecentFiles) {
    // Accepts a null list and stops at the end marker, so no length has to be passed along.
    for (const CqnMenuItem* item = list; item && !item->IsNull(); ++item) {
        // Categories must be handled before the cast to UINT below, because their ids are
        // negative.
        if (item->GetSubItemNum() > 0) {
            QMenu* sub = menu->addMenu(item->m_text.value_or(QString()));
            // The recent-file entry belongs directly in the file popup, so nested categories are
            // built without it.
            addItems(sub, item->m_pSub, false);
            continue;
        }
        if (item->IsSeparator()) {
            menu->addSeparator();
            continue;
        }
        // The recent-file list stands before the exit command.
        if (withRecentFiles && item->m_nID == ID_APP_EXIT) addRecentFiles(menu);
        addCommand(menu, UINT(item->m_nID));
    }
}

// Searches the top level alone: "作図" is found, whereas "コピー", nested inside "編集", is not. The
// result points into the process-wide tree and stays valid.
const CqnMenuItem* category(const CqnMenuItem* tree, QStringView title) {
    for (const CqnMenuItem* item = tree; item && !item->IsNull(); ++item) {
        if (item->m_text && *item->m_text == title) return item;
    }
    return nullptr;
}

// A title that is not in the tree adds no popup and reports nothing, so the titles passed in have
// to match those in the page tree exactly.
void addCategory(QMenu* bar, const CqnMenuItem* tree, QStringView title, bool withRecentFiles = false) {
    const CqnMenuItem* cat = category(tree, title);
    if (!cat) return;
    QMenu* popup = bar->addMenu(*cat->m_text);
    addItems(popup, cat->m_pSub, withRecentFiles);
}

// The drawing window's menu: every category of the tree except the toolbar-only "その他".
void addDocumentMenus(QMenu* bar, const CqnMenuItem* tree, bool withFile, bool withWindow) {
    for (const CqnMenuItem* item = tree; item && !item->IsNull(); ++item) {
        // Reads the text without a check, which holds because the top level of the menu page tree
        // consists of titled categories. A bare command or separator placed there would break
        // this.
        const QString& title = *item->m_text;
        if (title == u"その他") continue;
        if (!withFile && title == u"ファイル") continue;
        if (!withWindow && title == u"ウィンドゥ") continue;
        // The category is looked up again by its title, so top-level titles must be unique: with
        // two alike, the first would be added twice. With both flags set, the tree's twelve
        // categories give eleven menus; without file and window, nine.
        addCategory(bar, tree, title, title == u"ファイル");
    }
}

} // namespace

// The caller owns the returned menu. Null means an unknown id or a page-tree category that was not
// found. When the action registry is missing, the result is still a menu, but the labelled entries
// are absent from it.
QMenu* ckLoadMenu(UINT resourceId, BOOL modeller) {
    // Sorting and installing the text source come before any action is requested, so this function
    // also works before the first CZilMenuKeys has been constructed.
    _ckSortCmdInfo();
    ckInstallCmdActionTexts();
    // Held by a unique_ptr so that the early null returns below also delete the half-built menu
    // and its popups.
    auto bar = std::make_unique<QMenu>();
    switch (resourceId) {
    // File and view are listed by hand here and are shorter than the tree's categories of the same
    // titles; the help popup does come from the tree.
    case IDR_ZIL_MAINFRAME: {
        QMenu* file = bar->addMenu(QStringLiteral("ファイル"));
        for (UINT id : {57600u, 57601u, 57606u}) addCommand(file, id);
        addRecentFiles(file);
        addCommand(file, ID_APP_EXIT);
        QMenu* view = bar->addMenu(QStringLiteral("表示"));
        for (UINT id : {59392u, 2031u, 2032u, 2033u}) addCommand(view, id);
        addCategory(bar.get(), CZilMenuKeys::ckMenuPageTree(modeller), u"ヘルプ");
        break;
    }
    // This id and IDR_ZIL_DOC fix the tree variant themselves and ignore the modeller argument,
    // while the embedded and in-place menus follow it.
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
    // The counterpart of IDR_ZIL_SRVR_INPLACE: it supplies just the file and window menus, the two
    // that the other leaves out.
    case IDR_ZIL_CNTR_INPLACE: {
        const CqnMenuItem* tree = CZilMenuKeys::ckMenuPageTree(modeller);
        addCategory(bar.get(), tree, u"ファイル", true);
        addCategory(bar.get(), tree, u"ウィンドゥ");
        break;
    }
    case IDR_OPE_OVAL:
    case IDR_OPE_EARC: {
        const bool arc = resourceId == IDR_OPE_EARC;
        QMenu* popup = bar->addMenu(arc ? QStringLiteral("楕円弧(&G)") : QStringLiteral("楕円(&G)"));
        // The ids are the pairs of the ellipse and elliptical arc categories: 1141 and 1145, or
        // 1151 and 1155.
        const UINT centre = arc ? 1151u : 1141u, three = arc ? 1155u : 1145u;
        const QString suffix = arc ? QStringLiteral("楕円弧") : QStringLiteral("楕円");
        if (auto* actions = tvui::CKCmdActions::instance()) {
            // The suffix completes the label: for the arc, "中心点%1(&R)" becomes "中心点楕円弧(&R)".
            if (QAction* a = actions->Action(centre, QStringLiteral("中心点%1(&R)").arg(suffix))) popup->addAction(a);
            if (QAction* a = actions->Action(three, QStringLiteral("３点%1(&P)").arg(suffix))) popup->addAction(a);
        }
        break;
    }
    case IDR_OPE_DRAW: {
        // The drawing category of the page tree under its menu title.
        const CqnMenuItem* draw = category(CZilMenuKeys::ckMenuPageTree(modeller), u"作図");
        // Unlike addCategory, which skips a missing category, this gives up entirely, as there
        // would be nothing else to show.
        if (!draw) return nullptr;
        addItems(bar->addMenu(QStringLiteral("作図(&D)")), draw->m_pSub, false);
        break;
    }
    case IDR_OPE_SETORG:
    case IDR_OPE_INIVALUE: {
        const bool org = resourceId == IDR_OPE_SETORG;
        QMenu* popup = bar->addMenu(org ? QStringLiteral("基準点設定(&R)") : QStringLiteral("初期値設定(&D)"));
        struct Item {
            UINT id;
            const char16_t* text;
        };
        static const Item kOrgItems[] = {{1381, u"原点(&O)"}, {1382, u"グリッド原点(&G)"}, {1383, u"相対原点(&L)"}};
        static const Item kInitItems[] = {
            {1391, u"全項目初期値(&A)..."}, {1392, u"同様初期値(&S)..."}, {1393, u"実行中コマンド初期値(&N)..."}};
        // The spans give both branches of the choice one common type, so the two tables may grow
        // to different lengths.
        if (auto* actions = tvui::CKCmdActions::instance())
            for (const Item& it : org ? std::span<const Item>(kOrgItems) : std::span<const Item>(kInitItems))
                if (QAction* a = actions->Action(it.id, QString::fromUtf16(it.text))) popup->addAction(a);
        break;
    }
    case IDR_OPE_END_BSPL: {
        QMenu* end = bar->addMenu(QStringLiteral("INPUT_BSPL"));
        if (auto* actions = tvui::CKCmdActions::instance())
            if (QAction* a = actions->Action(1906, QStringLiteral("終了/自由曲線(&E)"))) end->addAction(a);
        break;
    }
    case IDR_OPE_FILE: {
        QMenu* file = bar->addMenu(QStringLiteral("ファイル(&F)"));
        auto* actions = tvui::CKCmdActions::instance();
        // Leaves the switch, not the function, so the caller then gets a file popup without
        // entries rather than null.
        if (!actions) break;
        // Captures the registry pointer by value after the null check above, so the lambda tests
        // just the action.
        const auto add = [actions](QMenu* m, UINT id, const char16_t* text) {
            if (QAction* a = actions->Action(id, QString::fromUtf16(text))) m->addAction(a);
        };
        add(file, ID_FILE_NEW, u"新規作成(&N)");
        add(file, ID_FILE_OPEN, u"開く(&O)...");
        // Submenus take the position at which addMenu is called, so the order of these statements
        // is the order in the popup.
        add(file->addMenu(QStringLiteral("図面の追加(&A)")), 1001, u"通常配置(&A)...");
        QMenu* save = file->addMenu(QStringLiteral("保存(&S)"));
        add(save, ID_FILE_SAVE, u"上書き保存(&S)");
        add(save, ID_FILE_SAVE_AS, u"名前を付けて保存(&A)...");
        add(file, 2002, u"一時保管(&I)");
        add(file, 2003, u"一時保管呼び出し(&L)");
        QMenu* close = file->addMenu(QStringLiteral("閉じる(&C)"));
        add(close, ID_FILE_CLOSE, u"現在の図面(&C)");
        add(close, 2006, u"全ての図面(&A)");
        break;
    }
    case IDR_OPE_POINT: {
        QMenu* popup = bar->addMenu(QStringLiteral("点(&P)"));
        if (auto* actions = tvui::CKCmdActions::instance()) {
            if (QAction* a = actions->Action(1161, QStringLiteral("任意点(&F)"))) popup->addAction(a);
            if (QAction* a = actions->Action(1162, QStringLiteral("要素上点(&D)"))) popup->addAction(a);
        }
        break;
    }
    case IDR_OPE_TEXT: {
        QMenu* popup = bar->addMenu(QStringLiteral("文字(&T)"));
        if (auto* actions = tvui::CKCmdActions::instance())
            if (QAction* a = actions->Action(1231, QStringLiteral("文字(&T)"))) popup->addAction(a);
        break;
    }
    case IDR_OPE_END_PARA: {
        QMenu* end = bar->addMenu(QStringLiteral("PopupLineParaEnd"));
        if (auto* actions = tvui::CKCmdActions::instance())
            if (QAction* a = actions->Action(1914, QStringLiteral("終了/平行線(&E)"))) end->addAction(a);
        break;
    }
    case IDR_OPE_LINE: {
        QMenu* line = bar->addMenu(QStringLiteral("直線(&G)"));
        for (UINT id : {1091u, 1092u}) addCommand(line, id);
        // Puts a separator before each of the three, giving 1091, 1092, separator, 1096,
        // separator, 1097, separator, 1098.
        for (UINT id : {1096u, 1097u, 1098u}) {
            line->addSeparator();
            addCommand(line, id);
        }
        break;
    }
    case IDR_OPE_END_LINE: {
        QMenu* end = bar->addMenu(QStringLiteral("終点/連続直線(&E)"));
        if (auto* actions = tvui::CKCmdActions::instance())
            if (QAction* a = actions->Action(ID_INPUT_TERMPOINT_LINE, QStringLiteral("終点/連続直線(&E)"))) end->addAction(a);
        break;
    }
    // These entries go through addCommand and so take their texts from the command-name table,
    // unlike the popups with labels written here.
    case IDR_OPE_CIRCLE:
    case IDR_OPE_ARC: {
        const bool arc = resourceId == IDR_OPE_ARC;
        QMenu* popup = bar->addMenu(arc ? QStringLiteral("円弧(&G)") : QStringLiteral("円(&G)"));
        for (UINT id : {arc ? 1122u : 1102u, arc ? 1128u : 1108u}) addCommand(popup, id);
        break;
    }
    // The two ids differ in popup title, entry text and end command: 1922 ends the circle and 1923
    // the arc.
    case IDR_OPE_END_CIRCLE:
    case IDR_OPE_END_ARC: {
        const bool arc = resourceId == IDR_OPE_END_ARC;
        const QString text = arc ? QStringLiteral("終了/円弧") : QStringLiteral("終了/円");
        QMenu* end = bar->addMenu(arc ? QStringLiteral("PopupArcEnd") : QStringLiteral("PopupCircEnd"));
        if (auto* actions = tvui::CKCmdActions::instance())
            if (QAction* a = actions->Action(arc ? 1923u : 1922u, text)) end->addAction(a);
        break;
    }
    case IDR_OPE_ENDPOINT: {
        QMenu* popup = bar->addMenu(QStringLiteral("端点処理(&T)"));
        // The popup is added before the registry is consulted, so without a registry it appears
        // empty.
        if (auto* actions = tvui::CKCmdActions::instance()) {
            const std::pair<UINT, const char16_t*> items[] = {{1302, u"既存点の移動(&M)"},
                                                             {1304, u"指示点に伸縮(&P)"},
                                                             {1305, u"指示要素に伸縮(&E)"},
                                                             {1306, u"交点に伸縮(&R)"},
                                                             {1307, u"線分包絡(&L)"}};
            // The array order is the menu order; an entry whose action cannot be had is passed
            // over and the rest follow.
            for (const auto& item : items)
                if (QAction* a = actions->Action(item.first, QString::fromUtf16(item.second))) popup->addAction(a);
        }
        break;
    }
    case IDR_OPE_MARK: {
        QMenu* popup = bar->addMenu(QStringLiteral("ポインタ(&G)"));
        if (auto* actions = tvui::CKCmdActions::instance()) {
            const std::pair<UINT, const char16_t*> items[] = {
                {1271, u"文字引き出し線(&T)"}, {1272, u"引き出し線(&L)"}, {1273, u"バルーン(&B)"}, {1274, u"マーカー(&M)"}};
            for (const auto& item : items)
                if (QAction* a = actions->Action(item.first, QString::fromUtf16(item.second))) popup->addAction(a);
        }
        break;
    }
    case IDR_OPE_END_LLIN: {
        QMenu* end = bar->addMenu(QStringLiteral("INPUT_LLIN"));
        if (auto* actions = tvui::CKCmdActions::instance())
            if (QAction* a = actions->Action(1908, QStringLiteral("終了/引き出し線(&E)"))) end->addAction(a);
        break;
    }
    case IDR_OPE_END_CLIP: {
        QMenu* end = bar->addMenu(QStringLiteral("PopupClipEnd"));
        if (auto* actions = tvui::CKCmdActions::instance())
            if (QAction* a = actions->Action(1905, QStringLiteral("終了/クリップ"))) end->addAction(a);
        break;
    }
    // The same flag has to select title, command and label together: 1915 belongs to the line
    // popup, 1902 to the selection popup.
    case IDR_OPE_END_LINEPOP:
    case IDR_OPE_END_SELECT: {
        const bool pop = resourceId == IDR_OPE_END_LINEPOP;
        QMenu* end = bar->addMenu(pop ? QStringLiteral("INPUT_LINEPOP") : QStringLiteral("INPUT_SELECT"));
        if (auto* actions = tvui::CKCmdActions::instance())
            if (QAction* a = actions->Action(pop ? 1915u : 1902u,
                                             pop ? QStringLiteral("終了/線分包絡(&E)") : QStringLiteral("選択終了(&E)")))
                end->addAction(a);
        break;
    }
    case IDR_OPE_SYMBOL: {
        QMenu* popup = bar->addMenu(QStringLiteral("シンボル(&S)"));
        if (auto* actions = tvui::CKCmdActions::instance()) {
            const std::pair<UINT, const char16_t*> items[] = {{1181, u"シンボル配置(&L)"},
                                                             {1182, u"基準点変更配置(&P)"},
                                                             {1191, u"シンボル登録(&S)"},
                                                             {1193, u"ダイナミックシンボル(&D)"}};
            for (const auto& item : items)
                if (QAction* a = actions->Action(item.first, QString::fromUtf16(item.second))) popup->addAction(a);
        }
        break;
    }
    case IDR_OPE_PARAM: {
        QMenu* popup = bar->addMenu(QStringLiteral("パラメトリック"));
        // The same ids in the same order as the parametric category of the page tree, with 1551
        // between 1335 and 1336. The list is a separate copy, so a change there does not reach
        // this popup.
        for (UINT id : {1331u, 1332u, 1333u, 1334u, 1335u, 1551u, 1336u, 1337u, 1338u}) addCommand(popup, id);
        break;
    }
    case IDR_OPE_MRPARAM: {
        QMenu* popup = bar->addMenu(QStringLiteral("測定変更"));
        // Runs in id order like the page tree's category, whereas the built-in right-click menu
        // 520 starts with 1324 and goes down to 1321.
        for (UINT id : {1321u, 1322u, 1323u, 1324u, 1325u, 1326u, 1327u}) addCommand(popup, id);
        break;
    }
    case IDR_OPE_END_MRPARAM:
    case IDR_OPE_END_INFLUENCE:
    case IDR_OPE_END_PARAM: {
        // The last branch of both choices serves IDR_OPE_END_PARAM without naming it. Another case
        // label added here would get 1911 and its text unless both choices are extended.
        const UINT id = resourceId == IDR_OPE_END_MRPARAM ? 1912u : resourceId == IDR_OPE_END_INFLUENCE ? 1910u : 1911u;
        const QString text = resourceId == IDR_OPE_END_MRPARAM ? QStringLiteral("実行/測定変更")
                             : resourceId == IDR_OPE_END_INFLUENCE ? QStringLiteral("終点/影響範囲(&E)")
                                                                   : QStringLiteral("確定・終了/影響範囲(&F)");
        QMenu* end = bar->addMenu(QStringLiteral("PopupParamEnd"));
        if (auto* actions = tvui::CKCmdActions::instance())
            if (QAction* a = actions->Action(id, text)) end->addAction(a);
        break;
    }
    // The two ids share the whole edit popup; IDR_OPE_SELDIM adds the dimension submenu between
    // 1014 and 57635.
    case IDR_OPE_SELECT:
    case IDR_OPE_SELDIM: {
        QMenu* popup = bar->addMenu(QStringLiteral("編集(&G)"));
        auto* actions = tvui::CKCmdActions::instance();
        // Tests the registry on each call, so without one the labelled entries drop out while the
        // submenus are still created. It captures by reference and is used within this case alone.
        const auto labelled = [&](QMenu* menu, UINT id, const char16_t* text) {
            if (actions)
                if (QAction* a = actions->Action(id, QString::fromUtf16(text))) menu->addAction(a);
        };
        labelled(popup, 1011, u"選択(&S)");
        labelled(popup, 1027, u"強制全選択(&A)");
        labelled(popup, 1012, u"クリップ(&K)");
        QMenu* part = popup->addMenu(QStringLiteral("部分編集(&E)"));
        labelled(part, 1020, u"消去(&X)");
        labelled(part, 1021, u"編集(&E)");
        labelled(popup, 1013, u"注記スケール(&T)");
        QMenu* copy = popup->addMenu(QStringLiteral("コピー(&F)"));
        // The copy ids stand in three places, here, under IDR_OPE_COPY and in the page tree's copy
        // category, in the same order. The move ids below are repeated likewise, so a new command
        // has to be added to each place.
        for (UINT id : {1031u, 1064u, 1032u, 1035u, 1048u, 1036u, 1038u, 1039u, 1040u, 1041u, 1042u, 1043u, 1045u})
            addCommand(copy, id);
        QMenu* move = popup->addMenu(QStringLiteral("移動(&M)"));
        for (UINT id : {1051u, 1065u, 1052u, 1055u, 1049u, 1056u, 1058u, 1059u, 1565u, 1060u, 1061u, 1063u})
            addCommand(move, id);
        labelled(popup, 1014, u"消去(&D)");
        if (resourceId == IDR_OPE_SELDIM) {
            QMenu* dim = popup->addMenu(QStringLiteral("寸法編集(&Z)"));
            labelled(dim, 2201, u"任意位置(&A)");
            labelled(dim, 2202, u"通常位置(&N)");
            labelled(dim, 2208, u"対称位置(&M)");
            labelled(dim, 2203, u"任意引出線(&L)");
            labelled(dim, 2204, u"平行引出線(&P)");
            labelled(dim, 2211, u"寸法値変更(&V)");
            labelled(dim, 2212, u"寸法スタイル(&S)");
            // Opened before 2205 is added, so the delete entry comes last in the dimension
            // submenu, below this nested one.
            QMenu* interrupt = dim->addMenu(QStringLiteral("割込寸法追加(&W)"));
            labelled(interrupt, 2206, u"直列方向(&V)");
            labelled(interrupt, 2207, u"並列方向(&H)");
            labelled(dim, 2205, u"寸法削除(&D)");
        }
        labelled(popup, 57635, u"切り取り(&W)");
        labelled(popup, 57634, u"クリップボードへのコピー(&C)");
        labelled(popup, 1015, u"貼り付け(&P)");
        break;
    }
    case IDR_OPE_CALC: {
        QMenu* popup = bar->addMenu(QStringLiteral("計算(&G)"));
        if (auto* actions = tvui::CKCmdActions::instance()) {
            // The order follows the built-in right-click menu 519, with 1346 in second place, and
            // not the page tree, where it comes last.
            const std::pair<UINT, const char16_t*> items[] = {{1341, u"角度(&A)"}, {1346, u"距離(&D)"},
                                                             {1343, u"周長(&L)"}, {1344, u"面積(&S)"},
                                                             {1345, u"座標(&P)"}, {1561, u"計算(&C)"}};
            for (const auto& item : items)
                if (QAction* a = actions->Action(item.first, QString::fromUtf16(item.second))) popup->addAction(a);
        }
        break;
    }
    case IDR_OPE_CLINE: {
        QMenu* popup = bar->addMenu(QStringLiteral("仮想線(&G)"));
        auto* actions = tvui::CKCmdActions::instance();
        // A pair with a null text stands for a separator. The grouping is the same as in the
        // built-in right-click menu 511.
        const std::pair<UINT, const char16_t*> items[] = {
            {1071, u"水平・垂直(&I)"}, {1072, u"水平(&H)"}, {1073, u"垂直(&V)"}, {1074, u"角度(&K)"}, {0, nullptr},
            {1075, u"基準線(&P)"}, {1080, u"２点(&N)"}, {0, nullptr}, {1084, u"伸縮(&S)"}, {0, nullptr},
            {1086, u"仮想要素全消去(&D)"}, {1087, u"含ブロック仮想全消去(&B)"}};
        for (const auto& item : items) {
            // Decided by the text and not by the id, and before the registry is tested, so
            // separators are added even when the commands cannot be.
            if (!item.second) popup->addSeparator();
            else if (actions)
                if (QAction* a = actions->Action(item.first, QString::fromUtf16(item.second))) popup->addAction(a);
        }
        break;
    }
    case IDR_OPE_DIM: {
        QMenu* popup = bar->addMenu(QStringLiteral("寸法(&D)"));
        auto* actions = tvui::CKCmdActions::instance();
        // Uses the null-text separators of the previous case. 1241 leads here, whereas the
        // built-in right-click menu 513 lists it after 1248.
        const std::pair<UINT, const char16_t*> items[] = {
            {1241, u"長さ寸法(&N)"}, {0, nullptr}, {1245, u"累進寸法(&U)"}, {1246, u"片矢寸法(&H)"},
            {1247, u"斜め寸法(&S)"}, {1248, u"金型寸法(&M)"}, {0, nullptr}, {1251, u"半径寸法(&R)"},
            {1254, u"直径寸法(&D)"}, {0, nullptr}, {1261, u"面取り寸法(&C)"}, {0, nullptr}, {1262, u"角度寸法(&A)"}};
        for (const auto& item : items) {
            if (!item.second) popup->addSeparator();
            else if (actions)
                if (QAction* a = actions->Action(item.first, QString::fromUtf16(item.second))) popup->addAction(a);
        }
        break;
    }
    case IDR_OPE_MOVE:
    case IDR_OPE_COPY: {
        // The move or copy commands of the edit menu.
        const bool copy = resourceId == IDR_OPE_COPY;
        QMenu* popup = bar->addMenu(copy ? QStringLiteral("コピー(&F)") : QStringLiteral("移動(&M)"));
        // Both loops go through addCommand, so the entries show the table's names, as in the copy
        // and move submenus of the edit popup.
        if (copy)
            for (UINT id : {1031u, 1064u, 1032u, 1035u, 1048u, 1036u, 1038u, 1039u, 1040u, 1041u, 1042u, 1043u, 1045u})
                addCommand(popup, id);
        else
            for (UINT id : {1051u, 1065u, 1052u, 1055u, 1049u, 1056u, 1058u, 1059u, 1565u, 1060u, 1061u, 1063u})
                addCommand(popup, id);
        break;
    }
    case IDR_OPE_ANNOTATE: {
        // The annotation category of the page tree: dimensions, pointers, text, fills, marks.
        const CqnMenuItem* note = category(CZilMenuKeys::ckMenuPageTree(modeller), u"注記");
        // Returning here deletes the container through the unique_ptr, so the caller gets null and
        // not an empty popup.
        if (!note) return nullptr;
        addItems(bar->addMenu(QStringLiteral("注記(&A)")), note->m_pSub, false);
        break;
    }
    case IDR_OPE_VIEW: {
        QMenu* popup = bar->addMenu(QStringLiteral("表示(&V)"));
        // Together the two loops give the page tree's view category in its order, split by a
        // separator and without 59392 and 2031 to 2033, which the main frame's view menu lists.
        for (UINT id : {2035u, 1401u, 1403u, 1404u, 1405u, 1406u, 1407u, 1402u}) addCommand(popup, id);
        popup->addSeparator();
        for (UINT id : {2044u, 2043u, 2042u, 2041u, 1408u, 1409u}) addCommand(popup, id);
        break;
    }
    case IDR_OPE_SYMBOL_EDIT:
    case IDR_OPE_PRINT: {
        const bool symbol = resourceId == IDR_OPE_SYMBOL_EDIT;
        QMenu* popup = bar->addMenu(symbol ? QStringLiteral("シンボル操作(&R)") : QStringLiteral("印刷(&P)"));
        auto* actions = tvui::CKCmdActions::instance();
        // 1566 stands with the move commands, after 1213, although its number is out of sequence;
        // the position in the array decides the place in the menu.
        const std::pair<UINT, const char16_t*> symbolItems[] = {
            {1201, u"コピーS(&C)"}, {1202, u"２点基準合せコピーS(&F)"}, {1203, u"回転コピーS(&R)"},
            {1204, u"配列コピーS(&A)"}, {0, nullptr}, {1211, u"移動S(&M)"}, {1212, u"２点基準合せ移動S(&V)"},
            {1213, u"回転移動S(&T)"}, {1566, u"配列移動S(&B)"}, {0, nullptr}, {1221, u"シンボル分解(&S)"},
            {1222, u"シンボル基準点(&P)"}, {1223, u"シンボル消去(&E)"}};
        const std::pair<UINT, const char16_t*> printItems[] = {{57606, u"プリンタの設定(&R)..."},
                                                              {1005, u"シート枠の配置(&F)"},
                                                              {1006, u"シート枠編集(&E)"},
                                                              {57609, u"印刷(&P)..."}};
        // The arrays have 13 and 4 elements and therefore different types, so the choice between
        // them compiles only through a common span type.
        for (const auto& item : symbol ? std::span<const std::pair<UINT, const char16_t*>>(symbolItems)
                                       : std::span<const std::pair<UINT, const char16_t*>>(printItems)) {
            if (!item.second) popup->addSeparator();
            else if (actions)
                if (QAction* a = actions->Action(item.first, QString::fromUtf16(item.second))) popup->addAction(a);
        }
        break;
    }
    case IDR_OPE_END_PAINT:
    case IDR_OPE_END_HATCH: {
        // Selects title, command and label as one set: 1920 for the fill popup, 1921 for the hatch
        // popup.
        const bool paint = resourceId == IDR_OPE_END_PAINT;
        QMenu* end = bar->addMenu(paint ? QStringLiteral("PopupInFillEnd") : QStringLiteral("PopupInHatchEnd"));
        if (auto* actions = tvui::CKCmdActions::instance())
            if (QAction* a = actions->Action(paint ? 1920u : 1921u,
                                             paint ? QStringLiteral("選択終了/塗り潰し") : QStringLiteral("選択終了/ハッチング")))
                end->addAction(a);
        break;
    }
    case IDR_OPE_DEFORM: {
        // The deform category of the page tree under its menu title.
        const CqnMenuItem* deform = category(CZilMenuKeys::ckMenuPageTree(modeller), u"変形");
        // Depends on the title "変形" in the menu page tree; the popup's own title carries a
        // mnemonic and is independent of it.
        if (!deform) return nullptr;
        addItems(bar->addMenu(QStringLiteral("変形(&M)")), deform->m_pSub, false);
        break;
    }
    case IDR_OPE_BLOCK: {
        QMenu* popup = bar->addMenu(QStringLiteral("ブロック(&B)"));
        if (auto* actions = tvui::CKCmdActions::instance()) {
            // 1028 is in neither customisation tree nor in the built-in right-click menus, so its
            // label here does not have a counterpart there.
            const std::pair<UINT, const char16_t*> items[] = {{1024, u"ブロック化(&B)"},
                                                             {1025, u"ブロック分解(&S)"},
                                                             {1046, u"ブロック完全分解(&A)"},
                                                             {1028, u"ブロック編集(&E)"}};
            for (const auto& item : items)
                if (QAction* a = actions->Action(item.first, QString::fromUtf16(item.second))) popup->addAction(a);
        }
        break;
    }
    case IDR_OPE_END_ISOMETRIC:
    case IDR_OPE_END_ISOSET:
    case IDR_OPE_END_SELPOLY: {
        // Zero-initialised so that a branch may fill fewer than two entries: the polygon popup
        // sets just the first, and the second keeps id 0.
        std::pair<UINT, const char16_t*> items[2] = {};
        QString title;
        if (resourceId == IDR_OPE_END_ISOMETRIC) {
            title = QStringLiteral("PopupIsometricEnd");
            items[0] = {1909, u"終了/投影図(&E)"};
            items[1] = {1996, u"基準指定に戻る(&B)"};
        } else if (resourceId == IDR_OPE_END_ISOSET) {
            title = QStringLiteral("PopupIsometricSetEnd");
            items[0] = {1993, u"省略(&S)"};
            items[1] = {1909, u"終了(&E)"};
        } else {
            title = QStringLiteral("PopupMenuSelPolyEnd");
            items[0] = {1970, u"多点終了(&P)"};
        }
        // The menu's own actions: the end command 1909 reads differently in the two modes.
        QMenu* end = bar->addMenu(title);
        for (const auto& item : items) {
            // Skips the unused slot, so the polygon popup ends up with one entry.
            if (!item.first) continue;
            // The popup is the parent and deletes the action with itself, in contrast to registry
            // actions, which are merely borrowed.
            auto* a = new QAction(QString::fromUtf16(item.second), end);
            // The action does not come from the registry, so the command id has to be attached
            // here; the text alone would not tell which command it stands for.
            tvui::SetCmdAction(a, int(item.first));
            end->addAction(a);
        }
        break;
    }
    default:
        return nullptr;
    }
    // Gives up the unique_ptr's ownership; from here on the caller must delete the menu, and its
    // popups go with it.
    return bar.release();
}

// The bar borrows the popups' actions and does not own them, so the menu has to live as long as
// the bar shows it; deleting it takes its entries off the bar. A null menu just leaves the bar
// empty.
void ckSetMenuBar(QMenuBar* bar, QMenu* menu) {
    if (!bar) return;
    bar->clear();
    if (menu) bar->addActions(menu->actions());
}
