/*
 * Maps command ids to the operation, interrupt or handler they start, and kinds to their selection
 * operation, then creates the object by class name. Three static stores work together: command
 * rows sorted by id, selection rows searched by range, and a registry of makers filled at run time
 * through ckRegisterOpMaker. The rows hold only class names and arguments, so a maker must be
 * registered under exactly that name before an object can be made; until then ckMakeOperate
 * returns null. The two row tables do not change once built, while the registry may change at any
 * time.
 */
#include "cmd/app/cmd_table.h"

#include "cmd/ops/core/op_interupt.h"
#include "cmd/ops/core/operate.h"

#include <algorithm>
#include <map>

namespace {

using A = std::vector<int>;

// Normal operation rows: class, id, constructor arguments, clear selection, sheet mode, auto.
CKCmdRow op(UINT id, const char* cls, A args, int clearSel, int sheetMode, bool autoFlags = false) {
    // Fields not set here, such as the cursor and the handler, keep the defaults of CKCmdRow. The
    // class name is kept as a pointer, so it must outlive the table, as a string literal does.
    CKCmdRow r;
    r.id = id;
    r.action = CKCmdAction::Operate;
    r.className = cls;
    r.args = std::move(args);
    r.clearSel = clearSel;
    r.sheetMode = sheetMode;
    r.autoFlags = autoFlags;
    return r;
}

CKCmdRow intr(UINT id, const char* cls, A args, UINT cursor) {
    // Selection clearing, sheet mode and the auto flag stay at their defaults; an interrupt row
    // adds only a cursor to its class and arguments.
    CKCmdRow r;
    r.id = id;
    r.action = CKCmdAction::Interrupt;
    r.className = cls;
    r.args = std::move(args);
    r.cursorId = cursor;
    return r;
}

CKCmdRow handler(UINT id, CKCmdHandler h) {
    // No class name or arguments are set: the enum value alone selects what runs, so such a row
    // needs no maker.
    CKCmdRow r;
    r.id = id;
    r.action = CKCmdAction::Handler;
    r.handler = h;
    return r;
}

// Makes the last argument of op readable in the table; rows that leave it out get false.
constexpr bool AUTO = true;
// A further choice for clearSel beside 0 and 1, used by the CKOpMove rows 1051, 1201 and 1211 but
// not by 1031.
constexpr int OTHERS = kCmdClearSelOthers;

std::vector<CKCmdRow> buildRows() {
    // The rows are grouped by class for reading, and their order here has no effect because they
    // are sorted below. One class can serve several commands that differ in their arguments:
    // CKOpMove gets {1, 0} for 1031 and {0, 1} for 1211. Others, such as 1001 and 1002, have equal
    // rows apart from the id. A class name must match its registered maker letter for letter,
    // since a misspelt one shows up only as a null result at run time.
    std::vector<CKCmdRow> t = {
        op(1001, "CKOpAddFile", {}, 1, 2),
        op(1002, "CKOpAddFile", {}, 1, 2),
        op(1622, "CKOpAddFile", {}, 1, 1),
        op(1336, "CKOpAddPaFile", {}, 1, 2),
        op(1337, "CKOpAddPaFile", {}, 1, 2),
        op(1181, "CKOpAddSymb", {}, 1, 2),
        op(1182, "CKOpAddSymb", {}, 1, 2),
        op(1183, "CKOpAddSymb", {}, 1, 2),
        op(1623, "CKOpAddSymb", {}, 1, 1),
        op(1184, "CKOpAddSymbWorkDB", {}, 0, 2),
        op(1341, "CKOpCalAngle", {}, 1, 1),
        op(1342, "CKOpCalAngle", {}, 1, 1),
        op(1343, "CKOpCalLen", {}, 1, 1),
        op(1344, "CKOpCalArea", {}, 1, 1),
        op(1345, "CKOpCalPoint", {}, 1, 1),
        op(1346, "CKOpCalDistance", {}, 1, 1),
        op(1338, "CKOpChxParamPt", {}, 1, 1),
        op(1222, "CKOpChxSymbBaseVt", {}, 1, 1),
        op(1012, "CKOpClip", {}, 1, 1),
        op(1020, "CKOpClipEnt", {1}, 1, 1),
        op(1021, "CKOpClipEnt", {0}, 1, 1),
        op(1022, "CKOpClipSection", {}, 1, 1),
        op(1301, "CKOpCornerleProc", {1}, 1, 1),
        op(1286, "CKOpDelMarkup", {}, 1, 1, AUTO),
        op(1241, "CKOpDimLn", {1}, 1, 1),
        op(1245, "CKOpDimLn", {3}, 1, 1),
        op(1246, "CKOpDimLn", {4}, 1, 1),
        op(1247, "CKOpDimLn", {5}, 1, 1),
        op(1248, "CKOpDimDimo", {}, 1, 1),
        op(1251, "CKOpDimRadius", {7}, 1, 1),
        op(1254, "CKOpDimRadius", {8}, 1, 1),
        op(1261, "CKOpDimCut", {}, 1, 1),
        op(1262, "CKOpDimAngle", {10}, 1, 1),
        op(1311, "CKOpEntDiv", {}, 1, 1),
        op(1312, "CKOpEntDiv", {}, 1, 1),
        op(1313, "CKOpEntDiv", {}, 1, 1),
        op(1032, "CKOpFree", {1, 0}, 0, 1),
        op(1052, "CKOpFree", {0, 0}, 0, 1),
        op(1202, "CKOpFree", {1, 1}, 0, 1),
        op(1212, "CKOpFree", {0, 1}, 0, 1),
        op(1122, "CKOpInArc", {0, 1, 1}, 1, 1),
        op(1128, "CKOpInArc", {1, 1, 1}, 1, 1),
        op(1171, "CKOpInBspline", {}, 1, 1),
        op(1102, "CKOpInCircle", {0, 1, 1}, 1, 1),
        op(1108, "CKOpInCircle", {1, 1, 1}, 1, 1),
        op(1285, "CKOpInCloudMark", {0}, 1, 1, AUTO),
        op(1287, "CKOpInCloudMark", {1}, 1, 1, AUTO),
        op(1097, "CKOpInCtPolygon", {}, 1, 1),
        op(1151, "CKOpInEarc", {0}, 1, 1),
        op(1155, "CKOpInEarc", {1}, 1, 1),
        op(1281, "CKOpInFill", {}, 1, 1, AUTO),
        op(1172, "CKOpInHole", {}, 1, 1),
        op(1163, "CKOpInImage", {}, 1, 1),
        op(1091, "CKOpInLine", {0, 0, 1}, 1, 1),
        op(1092, "CKOpInLine", {0, 0, 0}, 1, 1),
        op(1098, "CKOpInLinePara", {}, 1, 1),
        op(1271, "CKOpInMarkLtext", {0}, 1, 1),
        op(1289, "CKOpInMarkLtext", {1}, 1, 1),
        op(1272, "CKOpInMarkLline", {}, 1, 1),
        op(1273, "CKOpInMarkBaln", {}, 1, 1),
        op(1274, "CKOpInMarker", {}, 1, 1),
        op(1174, "CKOpInOffset", {}, 1, 0, AUTO),
        op(1141, "CKOpInOval", {0}, 1, 1),
        op(1145, "CKOpInOval", {1}, 1, 1),
        op(1282, "CKOpInPaint", {}, 1, 1, AUTO),
        op(1331, "CKOpInParamNm", {}, 1, 1),
        op(1332, "CKOpInParamNm", {}, 1, 1),
        op(1333, "CKOpInParamR", {}, 1, 1),
        op(1334, "CKOpInParamR", {}, 1, 0),
        op(1161, "CKOpInPoint", {0}, 1, 1),
        op(1162, "CKOpInPoint", {1}, 1, 1),
        op(1096, "CKOpInRect", {}, 1, 1),
        op(1231, "CKOpInText", {0}, 1, 1, AUTO),
        op(1232, "CKOpInText", {0}, 1, 1),
        op(1233, "CKOpInText", {0}, 1, 1),
        op(1288, "CKOpInText", {1}, 1, 1, AUTO),
        op(1173, "CKOpInTrace", {}, 1, 0),
        op(1175, "CKOpIsometric", {}, 1, 1),
        op(1307, "CKOpLinePop", {}, 1, 1),
        op(1013, "CKOpMdfAnnotate", {}, 0, 1),
        op(1033, "CKOpMirror", {1}, 0, 1),
        op(1034, "CKOpMirror", {1}, 0, 1),
        op(1035, "CKOpMirror", {1}, 0, 1),
        op(1048, "CKOpMirror", {1}, 0, 1),
        op(1049, "CKOpMirror", {0}, 0, 1),
        op(1053, "CKOpMirror", {0}, 0, 1),
        op(1054, "CKOpMirror", {0}, 0, 1),
        op(1055, "CKOpMirror", {0}, 0, 1),
        op(1040, "CKOpMovArray", {1, 0}, 0, 1),
        op(1204, "CKOpMovArray", {1, 1}, 0, 1),
        op(1565, "CKOpMovArray", {0, 0}, 0, 1),
        op(1566, "CKOpMovArray", {0, 1}, 0, 1),
        op(1031, "CKOpMove", {1, 0}, 0, 1),
        op(1051, "CKOpMove", {0, 0}, OTHERS, 1),
        op(1201, "CKOpMove", {1, 1}, OTHERS, 1),
        op(1211, "CKOpMove", {0, 1}, OTHERS, 1),
        op(1045, "CKOpMoveLayer", {1}, 0, 1),
        op(1063, "CKOpMoveLayer", {0}, 0, 1),
        op(1064, "CKOpMoveRel", {1}, 0, 1),
        op(1065, "CKOpMoveRel", {0}, 0, 1),
        op(1321, "CKOpMrParamL", {}, 1, 1),
        op(1322, "CKOpMrParamL", {}, 1, 1),
        op(1325, "CKOpMrParamL", {}, 1, 1),
        op(1326, "CKOpMrParamL", {}, 1, 1),
        op(1323, "CKOpMrParamR", {}, 1, 1),
        op(1324, "CKOpMrParamR", {}, 1, 1),
        op(1327, "CKOpMrParamR", {}, 1, 1),
        op(1335, "CKOpParamExe", {}, 1, 1, AUTO),
        op(1551, "CKOpParamExeSS", {}, 1, 1),
        op(1015, "CKOpPaste", {}, 1, 1),
        op(1041, "CKOpRArray", {1}, 0, 1),
        op(1036, "CKOpRot", {1, 0, 1}, 0, 1),
        op(1037, "CKOpRot", {1, 0, 1}, 0, 1),
        op(1056, "CKOpRot", {0, 0, 1}, 0, 1),
        op(1057, "CKOpRot", {0, 0, 1}, 0, 1),
        op(1203, "CKOpRot", {1, 1, 1}, 0, 1),
        op(1213, "CKOpRot", {0, 1, 1}, 0, 1),
        op(1038, "CKOpRot2A", {1}, 0, 1),
        op(1058, "CKOpRot2A", {0}, 0, 1),
        op(1039, "CKOpRot2PA", {1}, 0, 1),
        op(1059, "CKOpRot2PA", {0}, 0, 1),
        op(1024, "CKOpSaveSymb", {}, 0, 1),
        op(1191, "CKOpSaveSymb", {}, 0, 1),
        op(1192, "CKOpSaveSymb", {}, 0, 1),
        op(1193, "CKOpSaveSymb", {}, 0, 1),
        op(1194, "CKOpSaveSymb", {}, 1, 1),
        op(1042, "CKOpScale", {1}, 0, 1),
        op(1060, "CKOpScale", {0}, 0, 1),
        op(1043, "CKOpScale2PLen", {1}, 0, 1),
        op(1044, "CKOpScale2PLen", {1}, 0, 1),
        op(1061, "CKOpScale2PLen", {0}, 0, 1),
        op(1062, "CKOpScale2PLen", {0}, 0, 1),
        op(1004, "CKOpSetVtRef", {}, 0, 0, AUTO),
        op(57604, "CKOpSetVtRef", {}, 0, 0, AUTO),
        op(1005, "CKOpSetVtSh", {}, 1, 1),
        op(1006, "CKOpSetVtSh", {}, 1, 1),
        op(1007, "CKOpSetVtSh", {}, 1, 1),
        op(1302, "CKOpTermPoint", {1}, 1, 1),
        op(1304, "CKOpTermPoint", {1}, 1, 1),
        op(1305, "CKOpTermPoint", {1}, 1, 1),
        op(1306, "CKOpTrimCross", {}, 1, 1),
        op(1701, "CXOpGetPoint", {}, 0, 1, AUTO),

        intr(1071, "CKOpInCLineP", {0}, 7015),
        intr(1072, "CKOpInCLineP", {1}, 7015),
        intr(1073, "CKOpInCLineP", {2}, 7015),
        intr(1074, "CKOpInCLineP", {3}, 7013),
        intr(1075, "CKOpInCLinePara", {}, 7013),
        intr(1080, "CKOpInCLine2P", {}, 7013),
        intr(1084, "CKOpInCLineScale", {}, 7013),
        intr(1382, "CKOpSetVtOrg", {}, 7015),
        intr(1383, "CKOpSetVtOrg", {}, 7015),
        intr(1392, "CKOpSameInit", {}, 0),
        intr(1394, "CKOpSetObjLay", {}, 7015),
        intr(1395, "CKOpSetObjLay", {}, 7015),
        intr(1405, "CKOpZoom", {}, 7020),
        intr(1406, "CKOpZoom", {}, 7020),
        intr(1408, "CKOpScroll", {}, 7006),
        intr(1409, "CKOpCenterScroll", {}, 1409),
        intr(1561, "CKOpCalcComp", {}, 6400),
        intr(1567, "CKOpIntMsr", {0}, 7015),
        intr(1568, "CKOpIntMsr", {1}, 7015),

        handler(1011, CKCmdHandler::EditSelect),
        handler(1047, CKCmdHandler::FilterSelect),
        handler(1027, CKCmdHandler::EditSelectAll),
        handler(1381, CKCmdHandler::SetOrgpoint),
        handler(1601, CKCmdHandler::ToolDefault),
    };
    // ckFindCmdRow does a binary search, which needs ascending ids: 57604 stands among the 1000s
    // above and ends up last. Ids must be unique, because the lookup returns one row and the sort
    // does not keep the order of equal ids.
    std::sort(t.begin(), t.end(), [](const CKCmdRow& a, const CKCmdRow& b) { return a.id < b.id; });
    return t;
}

const std::vector<CKCmdRow>& rows() {
    // Built on the first call and kept until the program ends, so pointers and spans into it stay
    // valid for callers.
    static const std::vector<CKCmdRow> table = buildRows();
    return table;
}

// Both ends of the range are inclusive; a single kind is given as first equal to last.
CKSelOpRow sel(int first, int last, const char* cls, A args = {}) { return CKSelOpRow{first, last, cls, std::move(args)}; }

const std::vector<CKSelOpRow>& selRows() {
    // The first row is also the fallback of ckFindSelOpRow, so it has to stay a CKOpSelect row.
    // The ranges do not overlap, which leaves the order of the others free; a new range that
    // overlapped an old one would lose to whichever stands first.
    static const std::vector<CKSelOpRow> table = {
        sel(1, 1, "CKOpSelect"),       sel(9, 9, "CKOpSelect"),       sel(27, 27, "CKOpSelect"),
        sel(44, 44, "CKOpSelect"),     sel(54, 54, "CKOpSelect"),     sel(58, 58, "CKOpSelect"),
        sel(2, 2, "CKOpSelPoint"),     sel(3, 3, "CKOpSelCirc"),      sel(4, 4, "CKOpSelArc"),
        sel(5, 5, "CKOpSelOval"),      sel(7, 7, "CKOpSelHole"),      sel(10, 10, "CKOpSelText"),
        sel(21, 24, "CKOpSelExLlin"),  sel(56, 57, "CKOpSelExLlin"),  sel(103, 103, "CKOpSelExLlin"),
        sel(105, 105, "CKOpSelExLlin"), sel(26, 26, "CKOpSelPaint"),  sel(28, 28, "CKOpSelRsym"),
        sel(29, 29, "CKOpSelRpic"),    sel(46, 46, "CKOpSelPlst"),    sel(48, 48, "CKOpSelOle"),
        sel(49, 49, "CKOpSelFill"),    sel(55, 55, "CKOpSelImage"),   sel(60, 64, "CKOpSelGtEnt"),
        sel(99, 99, "CKOpSelBlock"),   sel(101, 101, "CKOpSelExFont"), sel(102, 102, "CKOpSelDim", {0}),
        sel(104, 104, "CKOpSelSymb"),
    };
    return table;
}

std::map<std::string, CKOpMaker>& makers() {
    // A local static is created on first use, so makers can be registered even from static
    // initialisers of other source files, whatever order those run in.
    static std::map<std::string, CKOpMaker> m;
    return m;
}

} // namespace

// The rows come in ascending id order, not in the order they are written in the table.
std::span<const CKCmdRow> ckCmdRows() { return rows(); }

const CKCmdRow* ckFindCmdRow(UINT id) {
    const auto& t = rows();
    // Finds the first row whose id is not below the one asked for. For 1003 that is row 1004, so
    // the equality test below is what turns an unknown id into null; an id above the last row
    // gives end, which must not be dereferenced.
    auto it = std::lower_bound(t.begin(), t.end(), id, [](const CKCmdRow& r, UINT v) { return r.id < v; });
    return (it != t.end() && it->id == id) ? &*it : nullptr;
}

std::span<const CKSelOpRow> ckSelOpRows() { return selRows(); }

const CKSelOpRow& ckFindSelOpRow(int kind) {
    // A linear search over inclusive ranges: kind 22 falls in 21 to 24 and gives CKOpSelExLlin.
    for (const CKSelOpRow& r : selRows())
        if (kind >= r.first && kind <= r.last) return r;
    // A kind in no range, such as 6, gets the general CKOpSelect row, so callers always receive a
    // valid reference and need no null check.
    return selRows().front();
}

CKOpMaker ckRegisterOpMaker(const std::string& className, CKOpMaker maker) {
    auto& m = makers();
    CKOpMaker previous;
    auto it = m.find(className);
    // The old entry has to be erased, not just moved from, because emplace below leaves an
    // existing key untouched and the new maker would be dropped.
    if (it != m.end()) {
        previous = std::move(it->second);
        m.erase(it);
    }
    // An empty maker only removes the entry. The registry therefore never holds an empty one, and
    // ckMakeOperate can call what it finds without testing it.
    if (maker) m.emplace(className, std::move(maker));
    // Empty when the name was new. Passing the result back in under the same name restores the
    // earlier state in either case.
    return previous;
}

CKOperate* ckMakeOperate(const char* className, const std::vector<int>& args) {
    // Must come before the lookup, which builds a std::string from the pointer and cannot take
    // null.
    if (!className) return nullptr;
    auto& m = makers();
    auto it = m.find(className);
    if (it == m.end()) return nullptr;
    // The new object is handed straight to the caller and no copy of the pointer is kept here. The
    // maker must not register or remove its own class name while it runs, as that would destroy
    // the entry being called.
    return it->second(args);
}

// Tells whether a maker is registered without creating an object; a null name gives false.
bool ckHasOpMaker(const char* className) { return className && makers().count(className) > 0; }

bool ckCmdStartsSomething(UINT id) {
    const CKCmdRow* row = ckFindCmdRow(id);
    if (!row) return false;
    // A handler row counts at once, so 1011 gives true with an empty registry. An operation or
    // interrupt row depends on the registry: 1031 gives true only while a maker for CKOpMove is
    // registered, so the answer can change during the run.
    return row->action == CKCmdAction::Handler || ckHasOpMaker(row->className);
}

CKOperate* ckNewSelOperate(int kind) {
    const CKSelOpRow& row = ckFindSelOpRow(kind);
    // The row's arguments go to the maker: kind 102 asks for CKOpSelDim with {0}, kind 6 for
    // CKOpSelect with none. The row always exists, but the result is still null when its class has
    // no maker.
    return ckMakeOperate(row.className, row.args);
}
