/*
 * Builds the main frame's tool bars and status bar from static tables of command ids. Picture,
 * button and group tables feed ckCreateBars, which creates the status bar first, takes the bar
 * font from it, then hands the tables to the tool bar manager and adds the docked bars. The
 * customisation dialog gets its categories from the same group tables through
 * ckInitCustomizeCategories, which also turns the quick buttons off until ckEnableStatusBar turns
 * them on again. The pane numbers given to AddToolBar link creation to the show and visibility
 * functions at the end, so both places must agree.
 */
#include "cmd/app/tool_bars.h"

#include "cmd/app/status_bar.h"

#include "cmd/app/cmd_ids.h"
#include "ui/frame/ex_frame.h"
#include "ui/frame/ex_group_bar.h"
#include "ui/frame/ex_toolbar_mgr.h"
#include "ui/kit/ctrl_id.h"
#include "ui/sheets/dlg_customize.h"

#include <QMainWindow>
#include <QStatusBar>

#include <algorithm>
#include <iterator>
#include <mutex>

namespace {

// clang-format off
// The pictures of the bars: command ids in the order of the pictures in the strips.
CqnToolbarBtnImage g_images[] = {
    {57600, 0}, {57601, 0}, {1001, 0}, {1002, 0}, {57603, 0}, {57604, 0}, {1004, 0}, {2001, 0},
    {2002, 0}, {2003, 0}, {57606, 0}, {1005, 0}, {1006, 0}, {57609, 0}, {57602, 0}, {2006, 0},
    {57665, 0}, {57669, 0}, {57670, 0}, {57667, 0}, {57668, 0}, {57664, 0}, {57643, 0}, {57644, 0},
    {1011, 0}, {1012, 0}, {1020, 0}, {1021, 0}, {1013, 0}, {1031, 0}, {1032, 0}, {1033, 0},
    {1034, 0}, {1035, 0}, {1036, 0}, {1037, 0}, {1038, 0}, {1039, 0}, {1040, 0}, {1041, 0},
    {1042, 0}, {1043, 0}, {1044, 0}, {1045, 0}, {1051, 0}, {1052, 0}, {1053, 0}, {1054, 0},
    {1055, 0}, {1056, 0}, {1057, 0}, {1058, 0}, {1059, 0}, {1060, 0}, {1061, 0}, {1062, 0},
    {1063, 0}, {1014, 0}, {57635, 0}, {57634, 0}, {1015, 0}, {1016, 0}, {1019, 0}, {1071, 0},
    {1072, 0}, {1073, 0}, {1074, 0}, {1075, 0}, {1076, 0}, {1077, 0}, {1079, 0}, {1080, 0},
    {1081, 0}, {1082, 0}, {1083, 0}, {1084, 0}, {1086, 0}, {1091, 0}, {1092, 0}, {1093, 0},
    {1094, 0}, {1096, 0}, {1095, 0}, {1097, 0}, {1098, 0}, {1101, 0}, {1102, 0}, {1103, 0},
    {1104, 0}, {1105, 0}, {1106, 0}, {1107, 0}, {1108, 0}, {1109, 0}, {1110, 0}, {1111, 0},
    {1121, 0}, {1122, 0}, {1123, 0}, {1124, 0}, {1125, 0}, {1126, 0}, {1127, 0}, {1128, 0},
    {1129, 0}, {1130, 0}, {1131, 0}, {1141, 0}, {1142, 0}, {1145, 0}, {1143, 0}, {1144, 0},
    {1151, 0}, {1152, 0}, {1155, 0}, {1153, 0}, {1154, 0}, {1171, 0}, {1161, 0}, {1162, 0},
    {1172, 0}, {1441, 0}, {1443, 0}, {1241, 0}, {1242, 0}, {1243, 0}, {1244, 0}, {1245, 0},
    {1246, 0}, {1247, 0}, {1248, 0}, {1242, 0}, {1251, 0}, {1243, 0}, {1254, 0}, {1261, 0},
    {1242, 0}, {1262, 0}, {1264, 0}, {1231, 0}, {1232, 0}, {1271, 0}, {1272, 0}, {1273, 0},
    {1274, 0}, {1175, 0}, {1163, 0}, {1173, 0}, {1174, 0}, {1291, 0}, {1292, 0}, {1281, 0},
    {1282, 0}, {1181, 0}, {1182, 0}, {1183, 0}, {1191, 0}, {1192, 0}, {1193, 0}, {1194, 0},
    {1201, 0}, {1203, 0}, {1204, 0}, {1202, 0}, {1211, 0}, {1213, 0}, {1212, 0}, {1221, 0},
    {1222, 0}, {1223, 0}, {1301, 0}, {1302, 0}, {1304, 0}, {1305, 0}, {1306, 0}, {1307, 0},
    {1311, 0}, {1314, 0}, {1315, 0}, {1316, 0}, {1321, 0}, {1322, 0}, {1323, 0}, {1324, 0},
    {1325, 0}, {1326, 0}, {1327, 0}, {1331, 0}, {1332, 0}, {1333, 0}, {1334, 0}, {1335, 0},
    {1551, 0}, {1336, 0}, {1337, 0}, {1338, 0}, {1341, 0}, {1343, 0}, {1344, 0}, {1345, 0},
    {1561, 0}, {1371, 0}, {1372, 0}, {1373, 0}, {1381, 0}, {1382, 0}, {1383, 0}, {1393, 0},
    {1392, 0}, {1391, 0}, {1374, 0}, {2021, 0}, {1351, 0}, {1352, 0}, {1353, 0}, {1354, 0},
    {1355, 0}, {1356, 0}, {1357, 0}, {1358, 0}, {1359, 0}, {1360, 0}, {1361, 0}, {1362, 0},
    {2035, 0}, {1401, 0}, {1403, 0}, {1404, 0}, {1405, 0}, {1406, 0}, {1407, 0}, {1402, 0},
    {1408, 0}, {2043, 0}, {2042, 0}, {2041, 0}, {2044, 0}, {57648, 0}, {1431, 0}, {1432, 0},
    {1433, 0}, {57650, 0}, {57652, 0}, {57649, 0}, {1511, 0}, {2901, 0}, {2902, 0}, {2903, 0},
    {2904, 0}, {2905, 0}, {1564, 0}, {1565, 0}, {1566, 0}, {2049, 0}, {1563, 0}, {1024, 0},
    {1025, 0}, {2024, 0}, {1409, 0}, {2025, 0}, {1276, 0}, {1277, 0}, {1346, 0}, {1022, 0},
    {1027, 0}, {1394, 0}, {1395, 0}, {1066, 0}, {1067, 0}, {1068, 0}, {1069, 0}, {2800, 0},
    {1396, 0}, {1064, 0}, {1065, 0}, {1046, 0}, {1328, 0}, {1329, 0}, {1330, 0}, {1087, 0},
    {1363, 0}, {2906, 0}, {2907, 0}, {2908, 0}, {2909, 0}, {2910, 0}, {1265, 0}, {1048, 0},
    {1049, 0}, {2026, 0}, {1285, 0}, {1286, 0}, {1050, 0}, {2008, 0}, {1397, 0}, {1398, 0},
    {1399, 0}, {1400, 0}, {3000, 0}, {57666, 0}, {1520, 0}, {1521, 0}, {1522, 0}, {2009, 0},
    {2037, 0},
};

constexpr DWORD G = tbattr::kGroup;
// Packs a group id into the top byte beside the group flag: grp(101) is G | 0x65000000. The id has
// eight bits, so a group number above 255 would lose its upper part.
constexpr DWORD grp(UINT id) { return G | (DWORD(id) << 24); }

// The {0, 0} rows inside the bar tables are counted entries, not an end mark: countOf gives 13 for
// this table, the zero row included.
CqnToolbarBtnInfo g_std[] = {{57600, 0}, {57601, 0}, {57604, 0}, {57603, 0}, {57609, 0}, {0, 0}, {57635, 0}, {1014, 0},
                             {57634, 0}, {1015, 0}, {57643, 0}, {57644, 0}, {57669, 0}};
CqnToolbarBtnInfo g_view[] = {{1016, 0}, {1391, 0}, {0, 0}, {1393, 0}, {1374, 0}, {2021, 0}, {0, 0}, {2035, 0},
                              {1401, 0}, {1402, 0}, {1403, 0}, {1404, 0}, {1405, 0}, {1406, 0}, {1407, 0}, {1408, 0}};
// The same eight commands, in the same order, open group 117, which goes on with 1358 to 1362. A
// change here usually belongs there too.
CqnToolbarBtnInfo g_point[] = {{1351, 0}, {1352, 0}, {1353, 0}, {1354, 0}, {1355, 0}, {1363, 0}, {1356, 0}, {1357, 0}};
// Control 1176 is the sole entry of this bar, of g_selCand and of g_blockEdit; the three differ
// only in the pane they are added as. It has no row in g_images, but g_defAttrs holds a value for
// it.
CqnToolbarBtnInfo g_comBar[] = {{1176, tbattr::kControl}};
// An entry with grp() carries the first command of that group's own table, for example 1091 with
// group 101, whose table g_g101 starts with 1091. Keep the two in step when a group is reordered.
CqnToolbarBtnInfo g_draw[] = {{1011, 0}, {1091, grp(101)}, {1102, grp(102)}, {1122, grp(103)}, {1141, grp(104)},
                              {1151, grp(105)}, {1171, grp(110)}, {1181, grp(109)}, {1173, grp(108)}, {1241, grp(106)},
                              {1231, grp(107)}, {1301, grp(111)}, {1321, grp(112)}, {1071, grp(113)}, {0, 0},
                              {1031, grp(114)}, {1051, grp(115)}};
CqnToolbarBtnInfo g_selCand[] = {{1176, tbattr::kControl}};
CqnToolbarBtnInfo g_blockEdit[] = {{1176, tbattr::kControl}};

// The g_g tables hold the commands of one group each. Those from 101 to 117 are reached by id
// through kGroups, so a new one needs a row there before a grp() entry can refer to it.
CqnToolbarBtnInfo g_g101[] = {{1091, 0}, {1092, 0}, {1096, 0}, {1097, 0}, {1098, 0}};
CqnToolbarBtnInfo g_g102[] = {{1102, 0}, {1108, 0}};
CqnToolbarBtnInfo g_g103[] = {{1122, 0}, {1128, 0}};
CqnToolbarBtnInfo g_g104[] = {{1141, 0}, {1145, 0}};
CqnToolbarBtnInfo g_g105[] = {{1151, 0}, {1155, 0}};
CqnToolbarBtnInfo g_g106[] = {{1241, 0}, {1245, 0}, {1246, 0}, {1247, 0}, {1248, 0}, {1251, 0}, {1254, 0}, {1261, 0}, {1262, 0}};
CqnToolbarBtnInfo g_g107[] = {{1231, 0}, {1271, 0}, {1272, 0}, {1273, 0}, {1274, 0}};
CqnToolbarBtnInfo g_g108[] = {{1173, 0}, {1174, 0}, {1292, 0}, {1281, 0}, {1282, 0}, {1285, 0}, {1163, 0}};
CqnToolbarBtnInfo g_g109[] = {{1181, 0}, {1182, 0}, {1191, 0}, {1193, 0}};
CqnToolbarBtnInfo g_g110[] = {{1171, 0}, {1161, 0}, {1162, 0}, {1172, 0}};
CqnToolbarBtnInfo g_g111[] = {{1301, 0}, {1302, 0}, {1304, 0}, {1305, 0}, {1306, 0}, {1307, 0}, {1311, 0}, {1314, 0},
                              {1315, 0}, {1316, 0}};
CqnToolbarBtnInfo g_g112[] = {{1321, 0}, {1322, 0}, {1323, 0}, {1324, 0}, {1325, 0}, {1326, 0}, {1327, 0}, {1331, 0},
                              {1332, 0}, {1333, 0}, {1334, 0}, {1335, 0}, {1551, 0}, {1336, 0}, {1337, 0}, {1338, 0}};
CqnToolbarBtnInfo g_g113[] = {{1071, 0}, {1072, 0}, {1073, 0}, {1074, 0}, {1075, 0}, {1080, 0}, {1084, 0}, {1086, 0}, {1087, 0}};
CqnToolbarBtnInfo g_g114[] = {{1031, 0}, {1064, 0}, {1032, 0}, {1035, 0}, {1048, 0}, {1036, 0}, {1038, 0}, {1039, 0},
                              {1040, 0}, {1041, 0}, {1042, 0}, {1043, 0}, {1045, 0}};
CqnToolbarBtnInfo g_g115[] = {{1051, 0}, {1065, 0}, {1052, 0}, {1055, 0}, {1049, 0}, {1056, 0}, {1058, 0}, {1059, 0},
                              {1565, 0}, {1060, 0}, {1061, 0}, {1063, 0}};
CqnToolbarBtnInfo g_g116[] = {{1341, 0}, {1346, 0}, {1343, 0}, {1344, 0}, {1345, 0}, {1561, 0}};
CqnToolbarBtnInfo g_g117[] = {{1351, 0}, {1352, 0}, {1353, 0}, {1354, 0}, {1355, 0}, {1363, 0}, {1356, 0}, {1357, 0},
                              {1358, 0}, {1359, 0}, {1360, 0}, {1361, 0}, {1362, 0}};
// Not listed in kGroups: groupOf(118) gives null and the manager is not given this group by
// ckCreateBars. The customisation categories pass the table directly, and no button entry here
// uses grp(118).
CqnToolbarBtnInfo g_g118[] = {{1066, 0}, {1067, 0}, {1068, 0}, {1069, 0}};

// Customisation categories.
CqnToolbarBtnInfo g_catFileModeller[] = {{57600, 0}, {57601, 0}, {1001, 0}, {1002, 0}, {57603, 0}, {57604, 0}, {1004, 0},
                                         {2001, 0}, {2002, 0}, {2003, 0}, {1564, 0}, {57606, 0}, {1005, 0}, {1006, 0},
                                         {57609, 0}, {57602, 0}, {2006, 0}, {57665, 0}};
// Taken instead of g_catFileModeller when withModeller is 0: it leaves out 1002, 1004, 2001 and
// 1564 and adds 2008.
CqnToolbarBtnInfo g_catFile[] = {{57600, 0}, {57601, 0}, {1001, 0}, {57603, 0}, {57604, 0}, {2002, 0}, {2003, 0}, {57606, 0},
                                 {1005, 0}, {1006, 0}, {57609, 0}, {2008, 0}, {57602, 0}, {2006, 0}, {57665, 0}};
CqnToolbarBtnInfo g_catEdit[] = {{57643, 0}, {57644, 0}, {1011, 0}, {1027, 0}, {1012, 0}, {1020, 0}, {1021, 0}, {1022, 0},
                                 {1013, 0}, {1031, grp(114)}, {1051, grp(115)}, {1024, 0}, {1025, 0}, {1046, 0}, {1014, 0},
                                 {57635, 0}, {57634, 0}, {1015, 0}, {1016, 0}};
CqnToolbarBtnInfo g_catVirtual[] = {{1071, grp(113)}};
// 1171 and 1173 occur twice, once as a plain command and once as the face of a group (110 and
// 108). The id alone therefore does not identify an entry of this table; the attribute is needed
// as well.
CqnToolbarBtnInfo g_catDraw[] = {{1091, grp(101)}, {1102, grp(102)}, {1122, grp(103)}, {1141, grp(104)}, {1151, grp(105)},
                                 {1171, 0}, {1161, 0}, {1162, 0}, {1172, 0}, {1173, 0}, {1174, 0}, {1181, grp(109)},
                                 {1163, 0}, {1171, grp(110)}, {1173, grp(108)}};
CqnToolbarBtnInfo g_catNote[] = {{1231, grp(107)}, {1241, grp(106)}, {1281, 0}, {1282, 0}, {1285, 0}, {1286, 0}, {1292, 0}};
CqnToolbarBtnInfo g_catModify[] = {{1301, grp(111)}, {1321, grp(112)}};
CqnToolbarBtnInfo g_catCalc[] = {{1341, grp(116)}};
CqnToolbarBtnInfo g_catSettings[] = {{1351, grp(117)}, {1371, 0}, {1372, 0}, {1520, 0}, {1521, 0}, {1522, 0}, {1394, 0},
                                     {1395, 0}, {1381, 0}, {1382, 0}, {1383, 0}, {1391, 0}, {1392, 0}, {1393, 0},
                                     {1374, 0}, {2021, 0}, {2037, 0}, {2026, 0}};
CqnToolbarBtnInfo g_catView[] = {{2035, 0}, {1401, 0}, {1402, 0}, {1403, 0}, {1404, 0}, {1405, 0}, {1406, 0},
                                 {1407, 0}, {1408, 0}, {2043, 0}, {2042, 0}, {2041, 0}, {2044, 0}, {1409, 0}};
CqnToolbarBtnInfo g_catWindow[] = {{57648, 0}, {1431, 0}, {1432, 0}, {1433, 0}, {57650, 0}, {57652, 0}, {57649, 0}};
CqnToolbarBtnInfo g_catHelp[] = {{57669, 0}, {57670, 0}, {57664, 0}, {2049, 0}};
// clang-format on

// The control window of the command input bar's place, and the combo widths (-1: default).
CqnToolbarBtnInfo g_defAttrs[] = {{1176, 0x00160034}, {0, 0}};
// Passed to InitToolBarMgr without a count, as g_defAttrs is, so the row of zeros has to stay last
// in both tables.
CqnToolbarCmbDef g_combos[] = {{UINT(-1), 46, 0, 0}, {0, 0, 0, 0}};

// Zero-ended like kLargeStrips, so the two lists may differ in length. One set of picture numbers
// from g_images is handed over for both sizes, so a picture added to one size needs its
// counterpart at the same place in the other.
const UINT kNormalStrips[] = {200, 201, 202, 203, 204, 205, 206, 0};
const UINT kLargeStrips[] = {250, 251, 252, 253, 254, 255, 256, 257, 0};

// Ties a group id to its title and button table. The buttons pointer refers to one of the static
// arrays above and owns nothing.
struct Group {
    UINT id;
    const char16_t* title;
    CqnToolbarBtnInfo* buttons;
    int count;
};

// Takes the array by reference, so the count comes from its type and a plain pointer does not
// compile. An end row would be counted too, which is why it suits the button tables and not
// g_defAttrs.
template <size_t N> constexpr int countOf(CqnToolbarBtnInfo (&)[N]) { return int(N); }

// Each id used with grp() in the tables above has its row here. ckCreateBars registers the groups
// in this order, while the customisation dialog uses an order of its own.
const Group kGroups[] = {
    {101, u"直線", g_g101, countOf(g_g101)},        {102, u"円", g_g102, countOf(g_g102)},
    {103, u"円弧", g_g103, countOf(g_g103)},        {104, u"楕円", g_g104, countOf(g_g104)},
    {105, u"楕円弧", g_g105, countOf(g_g105)},      {106, u"寸法", g_g106, countOf(g_g106)},
    {107, u"ﾎﾟｲﾝﾀ", g_g107, countOf(g_g107)},       {108, u"特殊作図", g_g108, countOf(g_g108)},
    {109, u"ｼﾝﾎﾞﾙ", g_g109, countOf(g_g109)},       {110, u"その他", g_g110, countOf(g_g110)},
    {111, u"変形", g_g111, countOf(g_g111)},        {112, u"ﾊﾟﾗﾒﾄﾘｯｸ", g_g112, countOf(g_g112)},
    {113, u"仮想線", g_g113, countOf(g_g113)},      {114, u"ｺﾋﾟｰ", g_g114, countOf(g_g114)},
    {115, u"移動", g_g115, countOf(g_g115)},        {116, u"計算", g_g116, countOf(g_g116)},
    {117, u"ﾎﾟｲﾝﾄﾓｰﾄﾞ", g_g117, countOf(g_g117)},
};

// Linear search over the few rows, null for an unknown id. ckInitCustomizeCategories uses the
// result unchecked, so the ids it lists must be present in kGroups.
const Group* groupOf(UINT id) {
    for (const Group& g : kGroups)
        if (g.id == id) return &g;
    return nullptr;
}

// Counts the runs of the sort; the once flag in prepareImageTable keeps it at 0 or 1.
int g_sorts = 0;

// Numbers the pictures and sorts the table by command id, once per process. Later calls return at
// once, and a call made while another thread is sorting waits until the table is ready.
void prepareImageTable() {
    static std::once_flag once;
    std::call_once(once, [] {
        // The numbers must be given before the sort, while the position still equals the place in
        // the strips. Command 1001 stands third and gets 2; the sort moves it to the front, but it
        // still points at picture 2. Command 1242 stands at 124, 131 and 136, and the stable sort
        // keeps 124 first among them.
        for (int i = 0; i < int(std::size(g_images)); ++i) g_images[i].iImage = i;
        // Repeated commands keep the picture of their first place.
        std::stable_sort(std::begin(g_images), std::end(g_images),
                         [](const CqnToolbarBtnImage& a, const CqnToolbarBtnImage& b) { return a.nID < b.nID; });
        ++g_sorts;
    });
}

constexpr UINT kStatusBarId = 59393;
// The number under which ckCreateBars adds g_selCand; ckOnToolbarChanged recognises the pane by
// it, so the two must change together.
constexpr UINT kSelCandPane = 11;

} // namespace

CZilToolBars::CZilToolBars() = default;

// Only the manager is released here. The status bar was created with the frame as its parent, and
// Qt deletes it with the frame.
CZilToolBars::~CZilToolBars() {
    m_bFont = false;
    m_pManager.reset();
}

// Sorts the table first if that has not happened yet, so the caller can rely on ascending ids. The
// count pointer may be null. The array is static and must not be freed.
const CqnToolbarBtnImage* CZilToolBars::ckImageTable(int* count) {
    prepareImageTable();
    if (count) *count = int(std::size(g_images));
    return g_images;
}

// 0 until the table is first prepared, 1 from then on, however often it is asked for.
int CZilToolBars::ckImageTableSorts() { return g_sorts; }

// Returns 1, or -1 when the widget is not a QMainWindow or the status bar cannot be created. The
// order of the steps matters: the font is derived from the status bar, the picture table must be
// numbered before the manager receives it, and the bars are added before they are realized.
int CZilToolBars::ckCreateBars(QWidget* frameWidget, QWidget* owner, UINT changeMessage) {
    auto* frame = qobject_cast<QMainWindow*>(frameWidget);
    if (!frame) return -1;
    if (!m_pManager) m_pManager = std::make_unique<CkExToolBarManager>();
    // The customise command 2037 is passed again to EnablePaneMenu and EnableFullScreenMode below,
    // and its text to the pane menu; change them together.
    m_pManager->m_uiCustomizeCmd = 2037;
    m_pManager->m_strCustomizeText = QStringLiteral(u"メニュー設定...");
    m_pManager->m_uiDefGroupCmd = 3000;
    CkExMDIFrameWnd::EnableDocking(frame, CBRS_ALIGN_ANY);
    // The status bar with its panes; its controls once the bar font exists.
    if (!m_pStatusBar) {
        auto* bar = new CorStatusBar(frame);
        if (!bar->ckCreate(frame, WS_CHILD | WS_VISIBLE, kStatusBarId)) {
            delete bar;
            return -1;
        }
        // Stored only after ckCreate has succeeded, so a failed attempt leaves the pointer null
        // and a later call tries again.
        m_pStatusBar = bar;
        // Needs the panes made by ckCreate, since each control is placed by the rectangle of its
        // pane. The controls take the status bar's own font, which ckSetBarFont reads but does not
        // change.
        bar->ckCreateItems();
    }
    // g_images is handed over directly below and not through ckImageTable, so it has to be
    // prepared here; otherwise each command would still carry picture 0.
    prepareImageTable();
    ckSetBarFont(22);
    m_pManager->InitToolBarMgr(frame, owner, int(std::size(g_images)), g_images, g_defAttrs, g_combos, changeMessage,
                               0xC0C0C0, kNormalStrips, QSize(23, 22), QSize(16, 16), kLargeStrips, QSize(34, 34),
                               QSize(24, 24));
    // The groups go in before the bars, so that the group ids in the entries of g_draw already
    // have their tables when that bar is added.
    for (const Group& g : kGroups) m_pManager->AddToolBarP(g.id, QString::fromUtf16(g.title), g.count, g.buttons);
    // The first argument is the pane number used by the show functions below and by kSelCandPane.
    // The last one is 0 or the number of a bar added on an earlier line (5 names 1, 4 names 5, 11
    // names 6, 12 names 11), so keep the order of these calls.
    m_pManager->AddToolBar(1, QStringLiteral(u"標準"), countOf(g_std), g_std, 0x10402834, CBRS_ALIGN_ANY, 0);
    m_pManager->AddToolBar(5, QStringLiteral(u"表示"), countOf(g_view), g_view, 0x10402834, CBRS_ALIGN_ANY, 1);
    m_pManager->AddToolBar(4, QStringLiteral(u"ﾎﾟｲﾝﾄﾓｰﾄﾞ"), countOf(g_point), g_point, 0x10402834, CBRS_ALIGN_ANY, 5);
    m_pManager->AddToolBar(6, QStringLiteral(u"ﾘﾎﾞﾝﾊﾞｰ"), countOf(g_comBar), g_comBar, 0x10402832, 0x60A000, 0);
    m_pManager->AddToolBar(2, QStringLiteral(u"作図"), countOf(g_draw), g_draw, 0x10401434, 0x5000, 0);
    m_pManager->AddToolBar(11, QStringLiteral(u"選択候補"), countOf(g_selCand), g_selCand, 0x00401432, 0x60A000, 6);
    m_pManager->AddToolBar(12, QStringLiteral(u"ﾌﾞﾛｯｸ編集"), countOf(g_blockEdit), g_blockEdit, 0x00401432, 0x60A000, 11);
    m_pManager->RealizeToolbars();
    // Follows RealizeToolbars because the font is set on the pane itself; a pane that is not found
    // is passed over.
    if (QWidget* pane = CkExMDIFrameWnd::GetPane(frame, 6)) pane->setFont(m_font);
    // 20 and 99 lie between the fixed bars, numbered up to 12, and the groups, numbered from 101.
    // A new fixed bar should stay out of that span.
    CkExMDIFrameWnd::InitUserToolbars(frame, QString(), 20, 99);
    CkExMDIFrameWnd::EnablePaneMenu(frame, TRUE, 2037, QStringLiteral(u"メニュー設定..."), 1592, FALSE, TRUE);
    CkExMDIFrameWnd::EnableFullScreenMode(frame, 2037);
    return 1;
}

// Keeps a font for the bars without applying it to a widget. Without a status bar nothing is
// changed and m_bFont is not set, so it has to follow the creation of the status bar.
void CZilToolBars::ckSetBarFont(int size) {
    if (!m_pStatusBar) return;
    QFont font = m_pStatusBar->font();
    // A height in pixels: size × -8 / 12 as a character height.
    const int height = size * -8 / 12;
    // The product is formed before the division: 22 gives -176 / 12, cut to -14, so the font is 14
    // pixels high. Dividing -8 by 12 first would give 0. Qt wants a positive pixel size, hence the
    // absolute value, while m_nFontHeight keeps the negative one.
    font.setPixelSize(std::abs(height));
    m_font = font;
    m_bFont = true;
    m_nFontHeight = height;
}

// Reacts to pane 11 alone and closes at most one widget inside it, leaving the pane itself as it
// is. A null bar or a pane with another number is ignored.
void CZilToolBars::ckOnToolbarChanged(QWidget* bar) {
    if (!bar || UINT(tvui::GetDlgCtrlID(bar)) != kSelCandPane) return;
    // The bar inside is the control window of the pane's control button, else its first child.
    if (auto* pane = dynamic_cast<CkExMFCToolBar*>(bar))
        for (int i = 0; i < pane->GetCount(); ++i)
            if (auto* slot = dynamic_cast<CToolBarCtrlButton*>(pane->GetButton(i)))
                if (QWidget* control = slot->GetHwnd()) {
                    // close() lets the widget handle its close event, which a delete would skip.
                    // Returning here keeps the search through the children below from closing a
                    // second widget.
                    control->close();
                    return;
                }
    // Reached when the pane is of another class or none of its control buttons has a window.
    // Direct children only, so that a widget nested inside the wanted one is not closed in its
    // place. Qt's internal helpers and the slot's own placeholder are skipped by name.
    const QList<QWidget*> children = bar->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* child : children)
        if (!child->objectName().startsWith(QLatin1String("qt_")) && child->objectName() != QLatin1String("tvanCtrlSlot")) {
            child->close();
            return;
        }
}

// Fills the dialog in the order of the calls: first the command categories, then the groups. A
// null dialog also returns 1, but then the quick buttons stay as they are.
int CZilToolBars::ckInitCustomizeCategories(CDlgCustomize* dialog, BOOL withModeller) {
    if (!dialog) return 1;
    // Group 0 marks a plain category and passes FALSE; any other id passes TRUE along with it, so
    // the flag cannot disagree with the id.
    auto add = [dialog](const QString& title, const CqnToolbarBtnInfo* buttons, int count, UINT group) {
        dialog->AddTBarCustInfo(title, buttons, count, group, group != 0 ? TRUE : FALSE);
    };
    if (withModeller) add(QStringLiteral(u"ファイル"), g_catFileModeller, countOf(g_catFileModeller), 0);
    else add(QStringLiteral(u"ファイル"), g_catFile, countOf(g_catFile), 0);
    add(QStringLiteral(u"編集"), g_catEdit, countOf(g_catEdit), 0);
    add(QStringLiteral(u"仮想線"), g_catVirtual, countOf(g_catVirtual), 0);
    add(QStringLiteral(u"作図"), g_catDraw, countOf(g_catDraw), 0);
    add(QStringLiteral(u"注記"), g_catNote, countOf(g_catNote), 0);
    add(QStringLiteral(u"変形"), g_catModify, countOf(g_catModify), 0);
    add(QStringLiteral(u"計算"), g_catCalc, countOf(g_catCalc), 0);
    add(QStringLiteral(u"設定"), g_catSettings, countOf(g_catSettings), 0);
    add(QStringLiteral(u"表示"), g_catView, countOf(g_catView), 0);
    add(QStringLiteral(u"ウインドウ"), g_catWindow, countOf(g_catWindow), 0);
    add(QStringLiteral(u"ヘルプ"), g_catHelp, countOf(g_catHelp), 0);
    // The order is the one wanted in the dialog, with 109 before 108, and so differs from that of
    // kGroups. 116 and 117 are left for the second loop because 118 comes before them.
    for (UINT id : {101u, 102u, 103u, 104u, 105u, 106u, 107u, 109u, 108u, 110u, 111u, 112u, 113u, 114u, 115u}) {
        const Group* g = groupOf(id);
        add(QString::fromUtf16(g->title), g->buttons, g->count, g->id);
    }
    // Given by table and number, because groupOf finds no row for 118.
    add(QStringLiteral(u"表示順序"), g_g118, countOf(g_g118), 118);
    for (UINT id : {116u, 117u}) {
        const Group* g = groupOf(id);
        add(QString::fromUtf16(g->title), g->buttons, g->count, g->id);
    }
    // The quick buttons are off while the customisation runs.
    if (auto* bar = dynamic_cast<CorStatusBar*>(m_pStatusBar.data())) bar->ckDisableQuickButtons();
    return 1;
}

// Counterpart of the switching off in ckInitCustomizeCategories, but wider: it enables the bar,
// its panes and every control on it, not just the quick buttons. The current operation can disable
// single controls again at the next idle update. The widget argument is not used.
void CZilToolBars::ckEnableStatusBar(QWidget*) {
    if (auto* bar = dynamic_cast<CorStatusBar*>(m_pStatusBar.data())) bar->ckEnableAll();
}

void CZilToolBars::ckSaveState() {
    // The manager keeps no state of its own: the workspace saves the bars.
}

// In this and the following pairs the number is the pane's first argument in ckCreateBars: 6 for
// g_comBar, 1 for g_std, 5 for g_view, 2 for g_draw and 4 for g_point. The show value goes on
// unchanged.
void CZilToolBars::ckShowComBar(QWidget* frame, int show) { CkExMDIFrameWnd::ShowPane(frame, 6, show); }
BOOL CZilToolBars::ckIsComBarVisible(QWidget* frame) { return CkExMDIFrameWnd::IsPaneVisible(frame, 6); }
void CZilToolBars::ckShowStdBar(QWidget* frame, int show) { CkExMDIFrameWnd::ShowPane(frame, 1, show); }
BOOL CZilToolBars::ckIsStdBarVisible(QWidget* frame) { return CkExMDIFrameWnd::IsPaneVisible(frame, 1); }
void CZilToolBars::ckShowViewBar(QWidget* frame, int show) { CkExMDIFrameWnd::ShowPane(frame, 5, show); }
BOOL CZilToolBars::ckIsViewBarVisible(QWidget* frame) { return CkExMDIFrameWnd::IsPaneVisible(frame, 5); }
void CZilToolBars::ckShowDrawBar(QWidget* frame, int show) { CkExMDIFrameWnd::ShowPane(frame, 2, show); }
BOOL CZilToolBars::ckIsDrawBarVisible(QWidget* frame) { return CkExMDIFrameWnd::IsPaneVisible(frame, 2); }
void CZilToolBars::ckShowPointBar(QWidget* frame, int show) { CkExMDIFrameWnd::ShowPane(frame, 4, show); }
BOOL CZilToolBars::ckIsPointBarVisible(QWidget* frame) { return CkExMDIFrameWnd::IsPaneVisible(frame, 4); }
