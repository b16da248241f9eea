// The command table against the tables it was written from, and the factory starting every
// row: class, constructor arguments, start flags, cursor.

#include "dispatch_support.h"

#include "cmd/ops/core/op_select.h"
#include "cmd/ops/edit/op_sel_gt.h"
#include "cmd/ops/edit/op_sel_llin.h"
#include "cmd/ops/edit/op_sel_point.h"
#include "cmd/ops/edit/op_sel_ref.h"
#include "cmd/ops/edit/op_sel_symb.h"
#include "cmd/ops/edit/op_sel_dim.h"

#include <QRegularExpression>
#include <QStringList>

#include <set>

using namespace dispatchtest;

namespace {

// One line of the operation table as it is written there: the class, its identifiers with
// their constructor arguments ("1020 (1); 1021 (0)") and the start flags, either one set for
// all ("1, 1, 0") or per group of identifiers ("1001, 1002: 1, 2, 0; 1622: 1, 1, 0"). "auto"
// passes the caller's flags; "O" keeps the origin's selection and clears the others'.
struct ClassLine {
    // Flag groups are matched to identifiers through this name, so a class gets one line here: a
    // second line for the same class would also overwrite the flags read from the first.
    const char* cls;
    // Semicolons separate identifiers because commas already separate constructor arguments. An
    // identifier without parentheses stands for an empty argument list.
    const char* ids;
    // The three fields are read by position: clearing of the selection, sheet mode, caller's
    // flags. A group without a colon applies to every identifier of the class.
    const char* flags;
};

// An identifier belongs on one line only, as a later line would replace the class and arguments of
// an earlier one. For CKOpMove, 1031 comes out with clear 0, while 1051, 1201 and 1211 get
// kCmdClearSelOthers; all four have sheet 1.
const ClassLine kOperations[] = {
    {"CKOpAddFile", "1001; 1002; 1622", "1001, 1002: 1, 2, 0; 1622: 1, 1, 0"},
    {"CKOpAddPaFile", "1336; 1337", "1, 2, 0"},
    {"CKOpAddSymb", "1181; 1182; 1183; 1623", "1181, 1182, 1183: 1, 2, 0; 1623: 1, 1, 0"},
    {"CKOpAddSymbWorkDB", "1184", "0, 2, 0"},
    {"CKOpCalAngle", "1341; 1342", "1, 1, 0"},
    {"CKOpCalLen", "1343", "1, 1, 0"},
    {"CKOpCalArea", "1344", "1, 1, 0"},
    {"CKOpCalPoint", "1345", "1, 1, 0"},
    {"CKOpCalDistance", "1346", "1, 1, 0"},
    {"CKOpChxParamPt", "1338", "1, 1, 0"},
    {"CKOpChxSymbBaseVt", "1222", "1, 1, 0"},
    {"CKOpClip", "1012", "1, 1, 0"},
    {"CKOpClipEnt", "1020 (1); 1021 (0)", "1, 1, 0"},
    {"CKOpClipSection", "1022", "1, 1, 0"},
    {"CKOpCornerleProc", "1301 (1)", "1, 1, 0"},
    {"CKOpDelMarkup", "1286", "1, 1, auto"},
    {"CKOpDimLn", "1241 (1); 1245 (3); 1246 (4); 1247 (5)", "1, 1, 0"},
    {"CKOpDimDimo", "1248", "1, 1, 0"},
    {"CKOpDimRadius", "1251 (7); 1254 (8)", "1, 1, 0"},
    {"CKOpDimCut", "1261", "1, 1, 0"},
    {"CKOpDimAngle", "1262 (10)", "1, 1, 0"},
    {"CKOpEntDiv", "1311; 1312; 1313", "1, 1, 0"},
    {"CKOpFree", "1032 (1, 0); 1052 (0, 0); 1202 (1, 1); 1212 (0, 1)", "0, 1, 0"},
    {"CKOpInArc", "1122 (0, 1, 1); 1128 (1, 1, 1)", "1, 1, 0"},
    {"CKOpInBspline", "1171", "1, 1, 0"},
    {"CKOpInCircle", "1102 (0, 1, 1); 1108 (1, 1, 1)", "1, 1, 0"},
    {"CKOpInCloudMark", "1285 (0); 1287 (1)", "1, 1, auto"},
    {"CKOpInCtPolygon", "1097", "1, 1, 0"},
    {"CKOpInEarc", "1151 (0); 1155 (1)", "1, 1, 0"},
    {"CKOpInFill", "1281", "1, 1, auto"},
    {"CKOpInHole", "1172", "1, 1, 0"},
    {"CKOpInImage", "1163", "1, 1, 0"},
    {"CKOpInLine", "1091 (0, 0, 1); 1092 (0, 0, 0)", "1, 1, 0"},
    {"CKOpInLinePara", "1098", "1, 1, 0"},
    {"CKOpInMarkLtext", "1271 (0); 1289 (1)", "1, 1, 0"},
    {"CKOpInMarkLline", "1272", "1, 1, 0"},
    {"CKOpInMarkBaln", "1273", "1, 1, 0"},
    {"CKOpInMarker", "1274", "1, 1, 0"},
    {"CKOpInOffset", "1174", "1, 0, auto"},
    {"CKOpInOval", "1141 (0); 1145 (1)", "1, 1, 0"},
    {"CKOpInPaint", "1282", "1, 1, auto"},
    {"CKOpInParamNm", "1331; 1332", "1, 1, 0"},
    {"CKOpInParamR", "1333; 1334", "1333: 1, 1, 0; 1334: 1, 0, 0"},
    {"CKOpInPoint", "1161 (0); 1162 (1)", "1, 1, 0"},
    {"CKOpInRect", "1096", "1, 1, 0"},
    {"CKOpInText", "1231 (0); 1232 (0); 1233 (0); 1288 (1)", "1231, 1288: 1, 1, auto; 1232, 1233: 1, 1, 0"},
    {"CKOpInTrace", "1173", "1, 0, 0"},
    {"CKOpIsometric", "1175", "1, 1, 0"},
    {"CKOpLinePop", "1307", "1, 1, 0"},
    {"CKOpMdfAnnotate", "1013", "0, 1, 0"},
    {"CKOpMirror", "1033 (1); 1034 (1); 1035 (1); 1048 (1); 1049 (0); 1053 (0); 1054 (0); 1055 (0)", "0, 1, 0"},
    {"CKOpMovArray", "1040 (1, 0); 1204 (1, 1); 1565 (0, 0); 1566 (0, 1)", "0, 1, 0"},
    {"CKOpMove", "1031 (1, 0); 1051 (0, 0); 1201 (1, 1); 1211 (0, 1)", "1031: 0, 1, 0; 1051, 1201, 1211: O, 1, 0"},
    {"CKOpMoveLayer", "1045 (1); 1063 (0)", "0, 1, 0"},
    {"CKOpMoveRel", "1064 (1); 1065 (0)", "0, 1, 0"},
    {"CKOpMrParamL", "1321; 1322; 1325; 1326", "1, 1, 0"},
    {"CKOpMrParamR", "1323; 1324; 1327", "1, 1, 0"},
    {"CKOpParamExe", "1335", "1, 1, auto"},
    {"CKOpParamExeSS", "1551", "1, 1, 0"},
    {"CKOpPaste", "1015", "1, 1, 0"},
    {"CKOpRArray", "1041 (1)", "0, 1, 0"},
    {"CKOpRot", "1036 (1, 0, 1); 1037 (1, 0, 1); 1056 (0, 0, 1); 1057 (0, 0, 1); 1203 (1, 1, 1); 1213 (0, 1, 1)", "0, 1, 0"},
    {"CKOpRot2A", "1038 (1); 1058 (0)", "0, 1, 0"},
    {"CKOpRot2PA", "1039 (1); 1059 (0)", "0, 1, 0"},
    {"CKOpSaveSymb", "1024; 1191; 1192; 1193; 1194", "1024, 1191, 1192, 1193: 0, 1, 0; 1194: 1, 1, 0"},
    {"CKOpScale", "1042 (1); 1060 (0)", "0, 1, 0"},
    {"CKOpScale2PLen", "1043 (1); 1044 (1); 1061 (0); 1062 (0)", "0, 1, 0"},
    {"CKOpSetVtRef", "1004; 57604", "0, 0, auto"},
    {"CKOpSetVtSh", "1005; 1006; 1007", "1, 1, 0"},
    {"CKOpTermPoint", "1302 (1); 1304 (1); 1305 (1)", "1, 1, 0"},
    {"CKOpTrimCross", "1306", "1, 1, 0"},
    {"CXOpGetPoint", "1701", "0, 1, auto"},
};

// Interruptions are written straight in row form. They have no flag columns, because the start
// test expects the same for each: the selection stays and the operation gets flags 0.
struct IntrLine {
    UINT id;
    const char* cls;
    std::vector<int> args;
    // Compared with the row in any case, but 0 means the start test does not look at the view's
    // cursor, as for 1392.
    UINT cursor;
};

const IntrLine kInterrupts[] = {
    {1071, "CKOpInCLineP", {0}, 7015},   {1072, "CKOpInCLineP", {1}, 7015},   {1073, "CKOpInCLineP", {2}, 7015},
    {1074, "CKOpInCLineP", {3}, 7013},   {1075, "CKOpInCLinePara", {}, 7013}, {1080, "CKOpInCLine2P", {}, 7013},
    {1084, "CKOpInCLineScale", {}, 7013}, {1382, "CKOpSetVtOrg", {}, 7015},   {1383, "CKOpSetVtOrg", {}, 7015},
    {1392, "CKOpSameInit", {}, 0},        {1394, "CKOpSetObjLay", {}, 7015},  {1395, "CKOpSetObjLay", {}, 7015},
    {1405, "CKOpZoom", {}, 7020},         {1406, "CKOpZoom", {}, 7020},       {1408, "CKOpScroll", {}, 7006},
    {1409, "CKOpCenterScroll", {}, 1409}, {1561, "CKOpCalcComp", {}, 6400},   {1567, "CKOpIntMsr", {0}, 7015},
    {1568, "CKOpIntMsr", {1}, 7015},
};

// One identifier's expected row. Class and arguments are filled in first and the flags in a second
// pass, so an identifier that no flag group names keeps the defaults 0, 0, false.
struct Expected {
    std::string cls;
    std::vector<int> args;
    // Holds 0, 1 or kCmdClearSelOthers, the raw value of the row and not yet the answer for a
    // particular document.
    int clear = 0;
    int sheet = 0;
    bool autoFlags = false;
};

// Turns "1, 0, 1" into {1, 0, 1}. Empty text gives an empty vector and not {0}, because empty
// parts are skipped; both missing arguments and a missing identifier list rely on this.
std::vector<int> ints(const QString& text) {
    std::vector<int> out;
    for (const QString& s : text.split(u',', Qt::SkipEmptyParts)) out.push_back(s.trimmed().toInt());
    return out;
}

// The operation table in per-identifier form.
std::map<UINT, Expected> expectedOperations() {
    std::map<UINT, Expected> out;
    // Capture 1 is the identifier and capture 2 the text inside the optional parentheses: "1020
    // (1)" gives 1020 and "1", while "1336" leaves capture 2 empty and so yields no arguments.
    const QRegularExpression idArgs(QStringLiteral("^(\\d+)\\s*(?:\\(([^)]*)\\))?$"));
    for (const ClassLine& line : kOperations) {
        for (const QString& part : QString::fromUtf8(line.ids).split(u';')) {
            const auto m = idArgs.match(part.trimmed());
            EXPECT_TRUE(m.hasMatch()) << line.cls << " " << part.toStdString();
            // Indexing creates the entry. A part that failed to match would land under identifier
            // 0, so the later comparison of counts is disturbed as well.
            Expected& e = out[m.captured(1).toUInt()];
            e.cls = line.cls;
            e.args = ints(m.captured(2));
        }
        // The flags need a pass of their own after the identifiers, since they are written into
        // entries that must already be in the map.
        for (const QString& group : QString::fromUtf8(line.flags).split(u';')) {
            QString ids;
            QString flags = group;
            // For the group "1622: 1, 1, 0" the identifiers become "1622" and the flags "1, 1, 0".
            // Without a colon the identifiers stay empty and the whole group is flags.
            if (const int colon = int(group.indexOf(u':')); colon >= 0) {
                ids = group.left(colon);
                flags = group.mid(colon + 1);
            }
            const QStringList f = flags.split(u',');
            EXPECT_EQ(f.size(), 3) << line.cls;
            const std::vector<int> only = ints(ids);
            // The map also holds the classes of earlier lines, hence the filter on the class name
            // before any flag is written.
            for (auto& [id, e] : out) {
                if (e.cls != line.cls) continue;
                // An empty list means that the group holds for all identifiers of the class;
                // otherwise those not listed are left to another group.
                if (!only.empty() && std::find(only.begin(), only.end(), int(id)) == only.end()) continue;
                // "O" has to be tested before the conversion, because toInt would turn it into 0,
                // which means keeping the selection everywhere.
                e.clear = f[0].trimmed() == u"O" ? kCmdClearSelOthers : f[0].trimmed().toInt();
                e.sheet = f[1].trimmed().toInt();
                e.autoFlags = f[2].trimmed() == u"auto";
            }
        }
    }
    return out;
}

// A sheet frame that notes whether it was hidden together with its bars.
class RecordingSheet : public CKSheetFrame {
public:
    using CKSheetFrame::CKSheetFrame;
    // Counts only calls that hide the bars, then passes every state on so that the frame behaves
    // as usual.
    void ckShowBars(int state) override {
        if (state == 0) ++barsHidden;
        CKSheetFrame::ckShowBars(state);
    }
    int barsHidden = 0;
};

} // namespace

// Works in two directions: the loop shows that each operation and interruption row has a matching
// table line, and the count after it shows that no table line lacks a row.
TEST(DispatchTable, MatchesTheOperationInterruptAndHandlerTables) {
    const auto ops = expectedOperations();
    std::set<UINT> seen;
    for (const CKCmdRow& row : ckCmdRows()) {
        EXPECT_TRUE(seen.insert(row.id).second) << "twice: " << row.id;
        // Compares addresses, so the lookup must return the row inside the table and not an equal
        // one elsewhere; a duplicate identifier would fail here too.
        EXPECT_EQ(ckFindCmdRow(row.id), &row);
        switch (row.action) {
        case CKCmdAction::Operate: {
            const auto it = ops.find(row.id);
            // Must stop the test on failure, because the iterator is dereferenced in the next
            // lines.
            ASSERT_NE(it, ops.end()) << row.id;
            EXPECT_EQ(row.className, it->second.cls) << row.id;
            EXPECT_EQ(row.args, it->second.args) << row.id;
            EXPECT_EQ(row.clearSel, it->second.clear) << row.id;
            EXPECT_EQ(row.sheetMode, it->second.sheet) << row.id;
            EXPECT_EQ(row.autoFlags, it->second.autoFlags) << row.id;
            break;
        }
        case CKCmdAction::Interrupt: {
            const auto it = std::find_if(std::begin(kInterrupts), std::end(kInterrupts),
                                         [&](const IntrLine& l) { return l.id == row.id; });
            ASSERT_NE(it, std::end(kInterrupts)) << row.id;
            // Both sides are C strings here, so the text has to be compared explicitly; a plain
            // equality check would compare pointers. The operation branch has a std::string on one
            // side and does not need this.
            EXPECT_STREQ(row.className, it->cls) << row.id;
            EXPECT_EQ(row.args, it->args) << row.id;
            EXPECT_EQ(row.cursorId, it->cursor) << row.id;
            break;
        }
        // Handler rows are looked up by identifier after the loop; here they only count towards
        // the set of seen identifiers.
        case CKCmdAction::Handler:
            break;
        }
    }
    const std::map<UINT, CKCmdHandler> handlers = {{1011, CKCmdHandler::EditSelect},
                                                   {1047, CKCmdHandler::FilterSelect},
                                                   {1027, CKCmdHandler::EditSelectAll},
                                                   {1381, CKCmdHandler::SetOrgpoint},
                                                   {1601, CKCmdHandler::ToolDefault}};
    for (const auto& [id, h] : handlers) {
        const CKCmdRow* row = ckFindCmdRow(id);
        ASSERT_NE(row, nullptr) << id;
        EXPECT_EQ(row->action, CKCmdAction::Handler);
        EXPECT_EQ(row->handler, h) << id;
    }
    // A table line without a row makes the sum larger than the set, and a handler row not listed
    // above makes it smaller.
    EXPECT_EQ(seen.size(), ops.size() + std::size(kInterrupts) + handlers.size());
    // Identifiers without any row must give null, which is how callers tell an unknown command.
    for (UINT none : {1441u, 1444u, 1000u, 1003u, 1014u, 1085u, 1899u, 1900u, 2147u})
        EXPECT_EQ(ckFindCmdRow(none), nullptr) << none;
    // The origin rule in a document: kept in the origin, cleared in the others.
    EXPECT_EQ(ckFindCmdRow(1051)->ckClearSel(true), 0);
    // The argument tells whether the document is the origin. With "O" the answer depends on it,
    // while the plain 0 of 1031 keeps the selection in other documents as well.
    EXPECT_EQ(ckFindCmdRow(1051)->ckClearSel(false), 1);
    EXPECT_EQ(ckFindCmdRow(1031)->ckClearSel(false), 0);
}

TEST(DispatchTable, SelectionKindsMapToTheirOperations) {
    const std::map<std::string, std::vector<int>> table = {
        {"CKOpSelPoint", {2}},        {"CKOpSelCirc", {3}},   {"CKOpSelArc", {4}},
        {"CKOpSelOval", {5}},         {"CKOpSelHole", {7}},   {"CKOpSelText", {10}},
        {"CKOpSelExLlin", {21, 22, 23, 24, 56, 57, 103, 105}}, {"CKOpSelPaint", {26}},
        {"CKOpSelRsym", {28}},        {"CKOpSelRpic", {29}},  {"CKOpSelPlst", {46}},
        {"CKOpSelOle", {48}},         {"CKOpSelFill", {49}},  {"CKOpSelImage", {55}},
        {"CKOpSelGtEnt", {60, 61, 62, 63, 64}},               {"CKOpSelBlock", {99}},
        {"CKOpSelExFont", {101}},     {"CKOpSelDim", {102}},  {"CKOpSelSymb", {104}},
    };
    // The range runs past both ends of the listed kinds, 2 to 105, so negative values, gaps such
    // as 6 and values above the last kind are checked against the default class too.
    for (int kind = -2; kind <= 120; ++kind) {
        std::string want = "CKOpSelect";
        for (const auto& [cls, kinds] : table)
            if (std::find(kinds.begin(), kinds.end(), kind) != kinds.end()) want = cls;
        EXPECT_EQ(ckFindSelOpRow(kind).className, want) << kind;
    }
    EXPECT_EQ(ckFindSelOpRow(102).args, std::vector<int>{0});

    // The plain selection command and every select-and-modify member are made and report the
    // kind the table names them for (the leader and tolerance members report their family's).
    std::unique_ptr<CKOperate> plain(ckNewSelOperate(1));
    // Kind 1 is in none of the lists above, so it falls to the default class.
    ASSERT_NE(plain, nullptr);
    EXPECT_STREQ(plain->ckClassName(), "CKOpSelect");
    EXPECT_EQ(plain->ckGetSelKind(), -1);
    // Each class of the table is made at least once; CKOpSelExLlin is made twice, through 21 and
    // 103.
    for (int kind : {2, 3, 4, 5, 7, 10, 21, 26, 28, 29, 46, 48, 49, 55, 60, 99, 101, 102, 103, 104}) {
        std::unique_ptr<CKOperate> member(ckNewSelOperate(kind));
        ASSERT_NE(member, nullptr) << kind;
        EXPECT_STREQ(member->ckClassName(), ckFindSelOpRow(kind).className) << kind;
        // Kind 21 comes back as 103 and kind 60 as 64; every other kind in the list, 102 for
        // example, comes back unchanged.
        const int reported = kind == 21 ? 103 : (kind == 60 ? 64 : kind);
        EXPECT_EQ(member->ckGetSelKind(), reported) << kind;
    }
}

TEST_F(DispatchTest, EveryRowStartsItsClassWithItsArgumentsFlagsAndCursor) {
    auto* sheet = new RecordingSheet(A);
    sheet->Create(QString(), QStringLiteral("sheet"), 0, CRect(0, 0, 200, 150), m_frame, 0);
    A->m_pSheetFrame = sheet;
    // Any nonzero value would serve: it makes a row that passes the caller's flags on
    // distinguishable from one that starts with 0.
    const unsigned flags = 0x01000000u;
    for (const CKCmdRow& row : ckCmdRows()) {
        if (row.action == CKCmdAction::Handler) continue;
        SCOPED_TRACE(row.id);
        // A selected line and, for the interruptions, a command to interrupt; nothing else.
        delete A->m_pOperate;
        // The pointer is cleared at once so that the next start does not meet a deleted operation.
        A->m_pOperate = nullptr;
        A->m_nCurrCmdID = 0;
        made().clear();
        if (row.action == CKCmdAction::Interrupt) {
            // This parent is recorded first, as made()[0], which puts the interruption itself at
            // index 1.
            A->ckNewOperate(new RecOp("parent", {}), 1091, A, 0, 1, 0);
            ASSERT_NE(A->ckGetOperate(), nullptr);
        }
        // Without a selected line, a row that clears the selection and one that keeps it would
        // look the same afterwards.
        addLine(A, 10.0, true);
        sheet->barsHidden = 0;
        m_frame->commands.clear();

        EXPECT_TRUE(A->ckNewOpCommand(row.id, A, flags));
        const size_t at = row.action == CKCmdAction::Interrupt ? 1 : 0;
        ASSERT_EQ(made().size(), at + 1);
        const Made& m = made()[at];
        EXPECT_EQ(m.cls, row.className);
        EXPECT_EQ(m.args, row.args);
        EXPECT_EQ(m.doc, A);
        EXPECT_EQ(m.srcDoc, A);
        EXPECT_EQ(m.base, A->ckGetDBase());
        EXPECT_EQ(m.cmdId, int(row.id));
        EXPECT_EQ(m.pointMax, 4);
        EXPECT_EQ(A->ckGetCurrCmdID(), row.id);
        EXPECT_EQ(current(A), &m);
        // Initialised, restarted, then told it runs in its own document.
        EXPECT_EQ(m.calls, "irA");
        // Compared only with zero, never with an exact number, since the loop does not remove the
        // lines added for earlier rows.
        const int selected = A->thisEntGrp()->ckGetSelCn();
        if (row.action == CKCmdAction::Operate) {
            EXPECT_EQ(m.autoFlags, row.autoFlags ? flags : 0u);
            // The command starts in its own document, so the origin's answer applies: 1051 keeps
            // the selection here although it clears it in others.
            EXPECT_EQ(selected == 0, row.ckClearSel(true) == 1);
            // Only sheet mode 2 may hide the bars; modes 0 and 1 must leave the counter at zero.
            EXPECT_EQ(sheet->barsHidden > 0, row.sheetMode == 2);
            drain();
            const bool showSheet = std::count(m_frame->commands.begin(), m_frame->commands.end(), 1016u) > 0;
            // Of all operation rows just these two send command 1016 to the frame; the others must
            // not.
            EXPECT_EQ(showSheet, row.id == 1006 || row.id == 1335);
        } else {
            // The caller's flags were passed in here as well, but an interruption must not receive
            // them.
            EXPECT_EQ(m.autoFlags, 0u);
            EXPECT_GT(selected, 0);
            // The interrupted command was told and stays alive as the parent.
            EXPECT_EQ(made()[0].calls.back(), 'n');
            auto* intr = dynamic_cast<CKOpInterupt*>(A->ckGetOperate());
            ASSERT_NE(intr, nullptr);
            EXPECT_NE(intr->ckGetParentOp(), nullptr);
            auto* view = dynamic_cast<CZilView*>(A->ckGetFirstView());
            ASSERT_NE(view, nullptr);
            if (row.cursorId) {
                EXPECT_EQ(view->ckGetCursorID(), row.cursorId);
            }
        }
    }
    // The last row's operation is still current after the loop, so it is removed in the same way
    // as at the start of each pass.
    delete A->m_pOperate;
    A->m_pOperate = nullptr;
}

TEST_F(DispatchTest, IdentifiersWithoutAnOperationStartNothing) {
    // A class nobody made yet creates nothing either.
    ckRegisterOpMaker("CKOpInLine", {});
    // The first four identifiers have no row at all. 1091 does have one, but the maker of its
    // class was replaced by an empty one above, so both ways of failing are covered.
    for (UINT id : {1441u, 1444u, 1003u, 1899u, 1091u}) {
        made().clear();
        // A start that fails must leave the running operation in place, neither replaced nor
        // ended, so the pointer is kept for comparison.
        CKOperate* before = A->ckGetOperate();
        EXPECT_FALSE(A->ckNewOpCommand(id, A, 0)) << id;
        EXPECT_TRUE(made().empty()) << id;
        EXPECT_EQ(A->ckGetOperate(), before) << id;
    }
}
