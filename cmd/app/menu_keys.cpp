/*
 * Turns literal tables of command ids into a frame's right-click menus, accelerators and
 * customisation trees, and translates between command ids and names. Node trees pass through
 * toList into CqnMenuItem lists, which feed the menu manager and the customisation pages;
 * ckLoadMenu builds menus from the same page tree. The constructor sorts the shared command table
 * before handing it to the menu manager, and adds the defaults before reading the user's menus.
 * Keys come later: ckCreateAccel fills the key manager and builds the accelerator table, and the
 * key look-ups and menu key texts then answer from that manager.
 */
#include "cmd/app/menu_keys.h"

#include "cmd/app/app.h"
#include "cmd/app/cmd_ids.h"
#include "cmd/app/cmd_strings.h"
#include "ui/frame/cmd_actions.h"
#include "ui/frame/symbol_manager.h"
#include "ui/kit/ctrl_id.h"
#include "ui/settings/profile_menu_key.h"
#include "ui/sheets/dlg_customize.h"
#include "ui/sheets/pag_keys_customize.h"
#include "ui/sheets/pag_menu_customize.h"

#include <QAction>
#include <QMenu>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

constexpr int S = CqnMenuItem::kSeparator;

// A tree of menu entries written as data: a command id (or S), or a titled category with its
// entries.
struct Node {
    // Both constructors are implicit on purpose of the tables below: a braced list such as {1071,
    // S, Node(...)} mixes bare ids, separators and categories and becomes three nodes.
    Node(int commandId) : id(commandId) {}
    Node(const char16_t* categoryTitle, std::vector<Node> entries)
        : title(categoryTitle), kids(std::move(entries)) {}
    int id = 0;
    // Null marks a plain command or separator; toList decides by this field and does not read the
    // id of a category. The pointer is kept, not a copy of the text, so it has to point at a
    // literal.
    const char16_t* title = nullptr;
    // std::vector accepts the still incomplete Node as its element, so a node holds its children
    // by value and copying a category copies its whole subtree.
    std::vector<Node> kids;
};
using Nodes = std::vector<Node>;

// The item list of the nodes: a category becomes an item with -(entries + 3), its title and
// its entries as sub-items.
CqnMenuItem* toList(const Nodes& nodes) {
    // The count covers the entries alone; the end marker that closes a list is not written by this
    // function.
    CqnMenuItem* list = CqnMenuItem::NewList(int(nodes.size()));
    for (size_t i = 0; i < nodes.size(); ++i) {
        const Node& n = nodes[i];
        if (n.title) {
            // The negative id carries the number of entries and sets a category apart from the
            // positive command ids: nine entries give -12.
            list[i].m_nID = -(int(n.kids.size()) + 3);
            list[i].m_text = QString::fromUtf16(n.title);
            list[i].m_pSub = toList(n.kids);
        } else {
            list[i].m_nID = n.id;
        }
    }
    return list;
}

// ---------------------------------------------------------------------- built-in menus

struct BuiltInMenu {
    UINT key;
    const char16_t* title;
    COLORREF color;
    // Points into an array owned by the static lists of builtInMenus, so copying a BuiltInMenu
    // does not copy its entries.
    const CqnMenuItem* items;
};

// The fifteen menus, in the order they are added; their lists live for the process (freed
// at exit) and are not owned by the managers.
const std::vector<BuiltInMenu>& builtInMenus() {
    // Declared before menus because the initialiser of menus fills it, and statics are destroyed
    // in reverse order, so the arrays outlive the table that points into them. Growing the vector
    // moves the unique_ptrs, not the arrays, so pointers handed out earlier stay valid.
    static std::vector<std::unique_ptr<CqnMenuItem[]>> lists;
    static const std::vector<BuiltInMenu> menus = [] {
        // Hides the file's toList inside this initialiser, so that the lists made for the table
        // are also stored in lists. A direct call of ::toList here would leave its array without
        // an owner.
        auto toList = [](const Nodes& nodes) {
            lists.emplace_back(::toList(nodes));
            return static_cast<const CqnMenuItem*>(lists.back().get());
        };
        const Nodes drawing{1102, 1108, S, 1122, 1128, S, 1092, 1091, 1096, S, 1161, 1162, S, 1174};
        const Nodes view{1404, 1403, S, 1406, 1405, 1401, S, 1407, 2035};
        const Nodes pointModes{1359, 1358, S, 1357, 1356, 1363, 1355, S, 1351, 1352, 1353, 1354, S, 1362, S, 1360, 1361};
        // Menu 501 is menu 514 with a submenu and a separator in front. The submenu has nine
        // entries, so its item gets id -12.
        Nodes pointModesWithSub{Node(u"仮想線", {1071, 1072, 1073, 1074, 1075, 1080, 1084, 1086, 1087}), S};
        pointModesWithSub.insert(pointModesWithSub.end(), pointModes.begin(), pointModes.end());
        const Nodes edit{1012, S, 1031, 1036, 1042, S, 57644, 57643, 1011, 1014, S, 1051, 1056, 1060, S, 1013};
        // Converted once, because menus 500 and 510 share the same list; drawing and edit are
        // converted separately for each of their two menus.
        const CqnMenuItem* viewList = toList(view);
        // kMenuKeys in the header repeats these keys by hand in the same order, from 503 to 520,
        // so a menu added, removed or moved here needs the same change there.
        return std::vector<BuiltInMenu>{
            {503, u"作図", RGB(255, 0, 0), toList(drawing)},
            {500, u"画面操作", RGB(0, 255, 255), viewList},
            {501, u"ポイントモード", RGB(0, 150, 0), toList(pointModesWithSub)},
            {502, u"編集", RGB(0, 0, 255), toList(edit)},
            {510, u"表示", RGB(0, 255, 255), viewList},
            {511, u"仮想線", RGB(0, 150, 0), toList({1071, 1072, 1073, 1074, S, 1075, 1080, S, 1084, S, 1086, 1087})},
            {512, u"作図", RGB(0, 0, 255), toList(drawing)},
            {513, u"寸法", RGB(255, 0, 0), toList({1245, 1246, 1247, 1248, 1241, S, 1251, 1254, S, 1261, S, 1262})},
            {514, u"ポイントモード", RGB(128, 128, 128), toList(pointModes)},
            {515, u"注記", RGB(0, 255, 0), toList({1231, S, 1271, 1272, 1273, 1274})},
            {516, u"編集", RGB(255, 255, 0), toList(edit)},
            {517, u"変形", RGB(255, 128, 64),
             toList({1301, S, 1307, 1314, 1315, S, 1302, 1304, 1305, 1306, S, 1311, 1020, 1021, S, 1316})},
            {518, u"設定", RGB(128, 64, 0), toList({1371, 1372, S, 1391, 1392, 1393, S, 1374, 2021, 2037})},
            {519, u"計算", RGB(107, 186, 222), toList({1341, 1346, 1343, 1344, 1345, 1561})},
            {520, u"測定変更", RGB(128, 0, 255), toList({1324, 1323, 1322, 1321, S, 1325, 1326, 1327})},
        };
    }();
    return menus;
}

// ------------------------------------------------------------------ built-in accelerators

constexpr BYTE V = FVIRTKEY | FNOINVERT;
// FVIRTKEY makes the second field a virtual-key code, so 112 means F1 and not the character with
// that code. A command may have several keys: 57634 is on Ctrl+C and Ctrl+Insert. The array has a
// fixed size, so too many rows fail to compile, but too few would silently leave zeroed entries;
// change kBuiltInAccelCount together with the rows.
constexpr ACCEL kBuiltInAccel[CZilMenuKeys::kBuiltInAccelCount] = {
    {V, 112, 57670},          {V, 113, 2071},           {V, 117, 57680},          {V, 46, 1014},
    {V, 27, 1511},            {V, 34, 1404},            {V, 33, 1403},            {V, 39, 2044},
    {V, 38, 2042},            {V, 37, 2043},            {V, 40, 2041},            {V | FCONTROL, 'A', 2014},
    {V | FCONTROL, 'C', 57634}, {V | FCONTROL, 'D', 1393}, {V | FCONTROL, 'N', 57600}, {V | FCONTROL, 'O', 57601},
    {V | FCONTROL, 'P', 57609}, {V | FCONTROL, 'R', 2035}, {V | FCONTROL, 'S', 57603}, {V | FCONTROL, 'V', 1015},
    {V | FCONTROL, 'W', 1401}, {V | FCONTROL, 'X', 57635}, {V | FCONTROL, 'Y', 57644}, {V | FCONTROL, 'Z', 57643},
    {V | FCONTROL, 45, 57634}, {V | FCONTROL, 13, 2152},  {V | FALT, 8, 57643},     {V | FALT, 13, 1016},
    {V | FSHIFT, 112, 57669}, {V | FSHIFT, 117, 57681}, {V | FSHIFT, 45, 1015},   {V | FSHIFT, 46, 57635},
};

// ------------------------------------------------------------- customisation-page trees

struct PageCategories {
    // Filled by position in pageCategories. Since the members share one type, swapping two of them
    // here without swapping their initialisers still compiles and puts the wrong commands under a
    // category.
    Node file, fileNoModeller, partEdit, copy, move, aux, line, circle, arc, ellipse, ellipseArc, point, symbol,
        dims, pointers, ends, join, measure, parametric, calc, layerByEntity, pointMode, basePoint, initial, view,
        window, help, other, dimEdit;
};

// Builds the categories on first use; both tree builders copy what they need from here, so a
// command added to a category appears in the menu tree and the key tree wherever they use it.
const PageCategories& pageCategories() {
    static const PageCategories c = [] {
        // The two file variants carry the same title, so a search by title finds whichever one is
        // in the tree. The first has 1002, 1004, 2001, 1564 and 57612, which the second lacks; the
        // second has 2008 instead.
        PageCategories p{
            Node(u"ファイル", {57600, 57601, 1001, 1002, 57603, 57604, 1004, 2001, 2002, 2003, 1564, 57606, 1005, 1006,
                               57609, 57612, 57602, 2006, 57665}),
            Node(u"ファイル", {57600, 57601, 1001, 57603, 57604, 2002, 2003, 57606, 1005, 1006, 57609, 2008, 57602,
                               2006, 57665}),
            Node(u"部分編集", {1020, 1021, 1022}),
            Node(u"コピー", {1031, 1064, 1032, 1035, 1048, 1036, 1038, 1039, 1040, 1041, 1042, 1043, 1045}),
            Node(u"移動", {1051, 1065, 1052, 1055, 1049, 1056, 1058, 1059, 1565, 1060, 1061, 1063}),
            Node(u"仮想線", {1071, 1072, 1073, 1074, 1075, 1080, 1084, 1086, 1087}),
            Node(u"直線", {1091, 1092, 1096, 1097, 1098}), Node(u"円", {1102, 1108}), Node(u"円弧", {1122, 1128}),
            Node(u"楕円", {1141, 1145}), Node(u"楕円弧", {1151, 1155}), Node(u"点", {1161, 1162}),
            Node(u"シンボル", {1181, 1182, 1191, 1193}),
            Node(u"寸法", {1241, 1245, 1246, 1247, 1248, 1251, 1254, 1261, 1262}),
            Node(u"ポインタ", {1271, 1272, 1273, 1274}),
            Node(u"端点処理", {1302, 1304, 1305, 1306, 1307}), Node(u"連結処理", {1314, 1315}),
            Node(u"測定変更", {1321, 1322, 1323, 1324, 1325, 1326, 1327}),
            Node(u"パラメトリック", {1331, 1332, 1333, 1334, 1335, 1551, 1336, 1337, 1338}),
            Node(u"計算", {1341, 1343, 1344, 1345, 1561, 1346}),
            Node(u"要素でレイヤ設定", {1394, 1395}),
            Node(u"ポイントモード", {1351, 1352, 1353, 1354, 1355, 1363, 1356, 1357, 1358, 1359, 1360, 1361, 1362}),
            Node(u"基準点設定", {1381, 1382, 1383}), Node(u"初期値設定", {1391, 1392, 1393}),
            Node(u"表示", {2035, 1401, 1403, 1404, 1405, 1406, 1407, 1402, 2044, 2043, 2042, 2041, 1408, 1409, 59392,
                           2031, 2032, 2033}),
            Node(u"ウィンドゥ", {57648, 1431, 1432, 1433, 57650, 57652, 57649}),
            Node(u"ヘルプ", {57670, 57664, 2049}), Node(u"その他", {2051}),
            Node(u"寸法編集", {2201, 2202, 2208, 2203, 2204, 2211, 2212, 2206, 2207, 2205, 2209}),
        };
        return p;
    }();
    return c;
}

// Nests the detailed categories inside the larger ones, for example copy and move inside "編集".
// ckLoadMenu also turns this tree into menus: the top-level order becomes the order on the menu
// bar, and titles such as "作図", "注記" and "変形" are searched for literally, so renaming one here
// makes its menu disappear there. Top-level entries need a title, because the menu bar code reads
// it unchecked.
const CqnMenuItem* buildMenuPageTree(bool modeller) {
    const PageCategories& c = pageCategories();
    return toList({
        modeller ? c.file : c.fileNoModeller,
        Node(u"編集", {57643, 57644, 1011, 1047, 1027, 1012, c.partEdit, 1013, 2011, 2014, 2012, c.copy, c.move, 1024,
                       1025, 1046, 1014, 57635, 57634, 1015, 57856, 57857, 1016, c.dimEdit}),
        c.aux,
        Node(u"作図", {c.line, c.circle, c.arc, c.ellipse, c.ellipseArc, 1171, c.point, 1172, 1173, 1174, c.symbol, 1163}),
        Node(u"注記", {c.dims, c.pointers, 1231, 1281, 1282, 1285, 1286, 1292}),
        Node(u"変形", {1301, c.ends, 1311, c.join, c.measure, c.parametric, 1316}),
        c.calc,
        Node(u"設定", {c.pointMode, 1371, 1372, 1520, 1521, 1522, c.layerByEntity, c.basePoint, c.initial, 1374, 2021,
                       2037, 2026}),
        c.view, c.window, c.help, c.other,
    });
}

// The flatter counterpart of the menu tree: categories nested there, such as copy, line or
// measure, mostly stand at the top level here, while layerByEntity stays nested under "設定". The
// categories other and dimEdit are left out.
const CqnMenuItem* buildKeyPageTree(bool modeller) {
    const PageCategories& c = pageCategories();
    return toList({
        modeller ? c.file : c.fileNoModeller,
        Node(u"編集", {57643, 57644, 1011, 1047, 1027, 1012, 1013, 2011, 2014, 2012, 1014, 57635, 57634, 1015, 57856,
                       57857, 1024, 1025, 1046, 1016}),
        c.partEdit, c.copy, c.move, c.aux,
        Node(u"作図", {1171, 1172, 1173, 1174, 1163}),
        c.line, c.circle, c.arc, c.ellipse, c.ellipseArc, c.point, c.symbol,
        Node(u"注記", {1231, 1281, 1282, 1285, 1286, 1292}),
        c.dims, c.pointers,
        Node(u"変形", {1301, 1311, 1316}),
        c.ends, c.join, c.measure, c.parametric, c.calc,
        Node(u"設定", {1371, 1372, 1520, 1521, 1522, c.layerByEntity, 1374, 2021, 2037, 2026}),
        c.pointMode, c.basePoint, c.initial, c.view, c.window, c.help,
    });
}

// The commands that two categories name alike, told apart for the symbol manager.
struct AliasName {
    UINT id;
    const char16_t* name;
};
// Both look-up directions consult this list before the table, so a name saved for 1341 leads back
// to 1341 and not to the other command with the same plain name.
constexpr AliasName kAliases[] = {{1074, u"仮想線-角度"}, {1341, u"計算-角度"}};

} // namespace

// ------------------------------------------------------------------------ name look-ups

void _ckSortCmdInfo() {
    // The initialiser of a local static runs once, even with concurrent first calls, so later
    // calls cost next to nothing and any function that needs the order can simply call this.
    static const bool sorted = [] {
        // A stable sort keeps rows with equal ids in their table order, so the binary search and
        // the linear scans settle on the same first row.
        std::stable_sort(std::begin(g_zilCmdInfo), std::end(g_zilCmdInfo),
                         [](const CqnMenuCmdInfo& a, const CqnMenuCmdInfo& b) { return a.nID < b.nID; });
        return true;
    }();
    (void)sorted;
}

namespace {

// Texts of menu commands that the command-name table does not name.
struct ExtraName {
    UINT id;
    const char16_t* name;
};
constexpr ExtraName kExtraNames[] = {
    {1002, u"参照配置..."},   {1004, u"選択図形の保存..."}, {2001, u"ピクチャ属性..."},
    {57612, u"送信..."},      {57616, u"最近使ったファイル"},
};

} // namespace

// Tries the outside command, then kExtraNames, then the sorted table. An id in the outside range
// whose name is empty or unavailable, for instance before the application object exists, falls
// through to the later steps. The outside name is fetched on each call, so a changed name shows up
// the next time a text is requested.
QString ckGetMenuCommandText(UINT id) {
    if (id >= ID_OUTSIDE_FIRST && id <= ID_OUTSIDE_LAST) {
        QString name;
        CZilApp* app = ckGetZilApp();
        // Outside commands are numbered from zero in the settings: ID_OUTSIDE_FIRST + 2 asks for
        // entry 2.
        if (app && app->ckGetOutsideCmd()->GetCmdName(int(id - ID_OUTSIDE_FIRST), name, 1) && !name.isEmpty())
            return name.left(kOutsideNameMax);
    }
    for (const ExtraName& e : kExtraNames) {
        if (e.id == id) return QString::fromUtf16(e.name);
    }
    _ckSortCmdInfo();
    const auto row = std::lower_bound(std::begin(g_zilCmdInfo), std::end(g_zilCmdInfo), id,
                                      [](const CqnMenuCmdInfo& r, UINT v) { return r.nID < v; });
    // lower_bound yields the first row whose id is not smaller, which may belong to another
    // command or be the end, so both have to be ruled out before the name is read.
    if (row != std::end(g_zilCmdInfo) && row->nID == id && row->lpszName) return QString::fromUtf16(row->lpszName);
    return QString();
}

// Does nothing while no action registry exists. Both the CZilMenuKeys constructor and ckLoadMenu
// call it, so the texts are in place whichever of them runs first.
void ckInstallCmdActionTexts() {
    if (tvui::CKCmdActions* actions = tvui::CKCmdActions::instance()) actions->SetTextSource(ckGetMenuCommandText);
}

// Aliases have to match exactly, table names regardless of case. Because the table is sorted
// first, a name shared by several rows gives the lowest of their ids.
UINT _ckGetCmdIdByName(QStringView name) {
    for (const AliasName& alias : kAliases) {
        if (name == QStringView(alias.name)) return alias.id;
    }
    _ckSortCmdInfo();
    for (const CqnMenuCmdInfo& row : g_zilCmdInfo) {
        if (row.lpszName && name.compare(QStringView(row.lpszName), Qt::CaseInsensitive) == 0) return row.nID;
    }
    return 0;
}

// The aliases come first so that the result, passed to _ckGetCmdIdByName, gives the same id for
// those two commands. The scan is linear and does not depend on the table being sorted.
QString _ckGetCmdNameById(UINT id) {
    for (const AliasName& alias : kAliases) {
        if (alias.id == id) return QString::fromUtf16(alias.name);
    }
    for (const CqnMenuCmdInfo& row : g_zilCmdInfo) {
        if (row.nID == id) return row.lpszName ? QString::fromUtf16(row.lpszName) : QString();
    }
    return QString();
}

// ------------------------------------------------------------------------- CZilMenuKeys

CZilMenuKeys::CZilMenuKeys(CkProfileMenuKey* menuKey, CkProfileOutsideCmd* outsideCmd) {
    ckRegisterCmdStrings();
    _ckSortCmdInfo();
    ckInstallCmdActionTexts();
    // The symbol manager names commands through the command-name table.
    CkExSymbolManager::_GetZilCmdName = [](int id) { return id > 0 ? _ckGetCmdNameById(UINT(id)) : QString(); };
    // These hooks are static and capture nothing, so they do not depend on the lifetime of this
    // object, and constructing a second one merely installs equivalent functions.
    CkExSymbolManager::_GetZilCmdID = [](const QString& name) { return int(_ckGetCmdIdByName(name)); };
    m_menus.InitMenuMgr(g_zilCmdInfo, kZilCmdInfoCount, menuKey, outsideCmd);
    ckAddBuiltInMenus(true);
    // When ReadMenu reports failure, the built-in menus remain as defaults and nothing is written
    // back to the settings.
    if (m_menus.ReadMenu()) {
        ckAddBuiltInMenus(false); // keys the user's settings lack get the built-in menu
        m_menus.WriteMenu();
    }
    m_keys.InitKeyMgr(menuKey);
}

CZilMenuKeys::~CZilMenuKeys() {
    tvui::DestroyAcceleratorTable(m_hAccel);
    m_hAccel = nullptr;
}

// Both modes pass the same item lists, so one list can be referenced as a default and as a current
// menu at once. Changing an item through either would change the other.
void CZilMenuKeys::ckAddBuiltInMenus(bool asDefaults) {
    for (const BuiltInMenu& m : builtInMenus()) {
        auto* items = const_cast<CqnMenuItem*>(m.items); // shared, never owned by a manager
        if (asDefaults)
            m_menus.AddDefMenu(m.key, m.title, items, 1, 0, m.color);
        else
            m_menus.AddMenu(m.key, m.title, items, 1, 0, m.color);
    }
}

std::span<const ACCEL> CZilMenuKeys::ckBuiltInAccel() { return kBuiltInAccel; }

// The keys must be deleted first, since ckCreateAccel returns at once while the key manager holds
// any. The old table is destroyed on the way, so a handle taken earlier from ckGetAccel must be
// fetched again.
void CZilMenuKeys::ckReloadKeys() {
    m_keys.DeleteKey();
    ckCreateAccel();
}

// A null result does not mean that there is no table: on a second call it says the keys were
// already loaded, and ckGetAccel still returns the existing handle.
HACCEL CZilMenuKeys::ckCreateAccel() {
    if (m_keys.GetSize() > 0) return nullptr; // built already
    HACCEL table = nullptr;
    if (m_keys.ReadKey() != 1) {
        table = tvui::CreateAcceleratorTable(kBuiltInAccel, kBuiltInAccelCount);
        // The key manager receives the same entries as the table, so that key look-ups, key names
        // in menus and the size test above also work for the built-in keys.
        m_keys.CreateKey(kBuiltInAccel, kBuiltInAccelCount);
    } else {
        std::vector<ACCEL> entries;
        for (int i = 0; i < m_keys.GetSize(); ++i) entries.push_back(m_keys.GetItem(i, 0)->m_accel);
        table = tvui::CreateAcceleratorTable(entries.data(), int(entries.size()));
    }
    // The member takes the new handle even when creation failed, so after this point it does not
    // refer to the destroyed table.
    tvui::DestroyAcceleratorTable(m_hAccel);
    m_hAccel = table;
    return m_hAccel;
}

namespace {

// Starts from the same two bits as V, so Ctrl alone gives exactly the flags under which the
// built-in Ctrl+C is listed.
BYTE lookupFlags(BOOL shift, BOOL ctrl, BOOL alt) {
    BYTE flags = FVIRTKEY | FNOINVERT;
    if (shift) flags |= FSHIFT;
    if (ctrl) flags |= FCONTROL;
    if (alt) flags |= FALT;
    return flags;
}

// Keys that never act as shortcuts while an edit field has the focus.
bool isNeverShortcut(UINT key) {
    switch (key) {
    case 1: case 2: case 3: case 4: case 8: case 9: case 12: case 13: case 16: case 17: case 18:
    case 19: case 20: case 21: case 25: case 27: case 32: case 35: case 36: case 41: case 42:
    case 43: case 44: case 45: case 144: case 145:
        return true;
    default:
        // 48 to 57 are the virtual keys of the digits 0 to 9. Delete, 46, is in neither list and
        // goes on to the key look-up.
        return key >= 47 && key <= 57;
    }
}

} // namespace

UINT CZilMenuKeys::ckGetKeyCommand(UINT key, BOOL shift, BOOL ctrl, BOOL alt) const {
    // The key manager takes a WORD, and the cast would drop the upper bits: 0x10043 would be
    // looked up as 0x43, the key C.
    if (key > 0xFFFF) return 0;
    const CqnKeyItem* item = m_keys.GetItem(WORD(key), lookupFlags(shift, ctrl, alt));
    return item ? item->m_accel.cmd : 0;
}

int CZilMenuKeys::ckGetKeyKind(UINT key, BOOL shift, BOOL ctrl, BOOL alt) const {
    // Tested before the look-up, so the answer for these keys does not depend on their assignment:
    // Backspace, 8, gives 2 even with Alt, although Alt+Backspace is a built-in key of 57643. Keys
    // without a command also give 2.
    if (isNeverShortcut(key)) return 2;
    if (key > 0xFFFF) return 2;
    const CqnKeyItem* item = m_keys.GetItem(WORD(key), lookupFlags(shift, ctrl, alt));
    if (!item) return 2;
    switch (item->m_accel.cmd) {
    case 0:
    case ID_ZOOM_IN:
    case ID_ZOOM_OUT:
    case ID_CANCEL_EDIT_CNTR:
    case ID_PROPERTY_APPLY:
    case ID_CONTEXT_HELP:
    case ID_HELP:
        return 2;
    case ID_EDIT_KPASTE:
    case ID_EDIT_COPY:
    case ID_EDIT_CUT:
        return 1;
    default:
        return 0;
    }
}

// Sorts once for the whole menu; the recursive walk in ckSetMenuKeyTexts does not sort again.
void CZilMenuKeys::ckSetMenuShortcuts(QMenu* menu) {
    m_keys.SortKeyCmdTable();
    ckSetMenuKeyTexts(menu);
}

// Actions that open a submenu are descended into and get no key text themselves. Actions without a
// command id, or whose command has no key, keep their text as it is.
void CZilMenuKeys::ckSetMenuKeyTexts(QMenu* menu) {
    if (!menu) return;
    for (QAction* action : menu->actions()) {
        if (QMenu* sub = action->menu()) {
            ckSetMenuKeyTexts(sub);
            continue;
        }
        const int id = tvui::GetDlgCtrlID(action);
        if (id == 0) continue;
        const int index = m_keys.GetIndex(UINT(id));
        if (index < 0) continue;
        const QString* name = m_keys.GetKeyName(index, 0);
        // A command's own action keeps its text and shows the key beside it wherever it is.
        tvui::CKCmdActions* registry = tvui::CKCmdActions::instance();
        // The registry's action can sit in several menus at once, so its key is stored beside the
        // text rather than appended to it.
        if (registry && registry->Find(UINT(id)) == action) {
            registry->SetKeyText(UINT(id), name ? *name : QString());
            continue;
        }
        // The key is appended, so this branch expects an action whose text does not yet contain
        // one. The limit of 1024 characters applies to the label and not to the key name.
        action->setText(action->text().left(1024) + u'\t' + (name ? *name : QString()));
    }
}

// Either page may be absent and is then skipped; the result tells just whether the dialog was the
// expected sheet. A null dialog also fails the cast and gives FALSE.
BOOL CZilMenuKeys::ckInitCustomizePages(QWidget* dialog) {
    auto* sheet = dynamic_cast<CDlgCustomize*>(dialog);
    if (!sheet) return FALSE;
    CZilApp* app = ckGetZilApp();
    const BOOL modeller = app && app->ckIs3DExportAvailable() ? TRUE : FALSE;
    CkProfileOutsideCmd* outside = app ? app->ckGetOutsideCmd() : nullptr;
    if (CPagMenuCustomize* page = sheet->MenuPage()) page->Initial(ckMenuPageTree(modeller), &m_menus, outside);
    if (CPagKeysCustomize* page = sheet->KeysPage()) {
        // The result is ignored because null is normal here when the keys were loaded before.
        ckCreateAccel(); // fills the key manager when empty
        page->InitialKey(&m_keys, kBuiltInAccel, kBuiltInAccelCount);
        page->Initial(ckKeyPageTree(modeller), &m_menus, outside);
    }
    return TRUE;
}

// The first call builds both variants, whichever is asked for. Later calls return the same
// pointers, so callers can keep them and must not free them.
const CqnMenuItem* CZilMenuKeys::ckMenuPageTree(BOOL modeller) {
    static const CqnMenuItem* withModeller = buildMenuPageTree(true);
    static const CqnMenuItem* without = buildMenuPageTree(false);
    return modeller ? withModeller : without;
}

const CqnMenuItem* CZilMenuKeys::ckKeyPageTree(BOOL modeller) {
    static const CqnMenuItem* withModeller = buildKeyPageTree(true);
    static const CqnMenuItem* without = buildKeyPageTree(false);
    return modeller ? withModeller : without;
}
