#pragma once
// The command table of the document's factory, as data: what each command identifier starts
// (an operation class with its constructor arguments and start flags, an interrupting
// operation with its cursor, or a document handler), the operation of each selection kind,
// and the makers of the operation classes by class name. A class without a registered maker
// makes nothing yet.

#include "platform/win_types.h"

#include <functional>
#include <span>
#include <string>
#include <vector>

class CKOperate;

enum class CKCmdAction { Operate, Interrupt, Handler };

// Document handlers of the table.
enum class CKCmdHandler { None, EditSelect, FilterSelect, EditSelectAll, SetOrgpoint, ToolDefault };

// Clear-selection value of the rows that keep the origin document's selection and clear the
// others'.
constexpr int kCmdClearSelOthers = -1;

struct CKCmdRow {
    UINT id = 0;
    CKCmdAction action = CKCmdAction::Operate;
    const char* className = nullptr;
    std::vector<int> args;
    // Operate rows: 1 clears the selection before the start, 0 keeps it, kCmdClearSelOthers
    // keeps it in the origin document only.
    int clearSel = 0;
    // Operate rows: 2 hides the property sheet, else it shows the operation's pages.
    int sheetMode = 0;
    // Operate rows: the caller's automation flags are passed on.
    bool autoFlags = false;
    // Interrupt rows: the cursor set at the start.
    UINT cursorId = 0;
    CKCmdHandler handler = CKCmdHandler::None;

    // The clear-selection flag in a document (isOrigin: it is the origin document).
    int ckClearSel(bool isOrigin) const { return clearSel == kCmdClearSelOthers ? (isOrigin ? 0 : 1) : clearSel; }
};

// Every row, in identifier order.
std::span<const CKCmdRow> ckCmdRows();
// The row of an identifier; null when it has none (it does nothing).
const CKCmdRow* ckFindCmdRow(UINT id);

// One row of the selection-kind table: the select-and-modify operation of kinds first..last.
struct CKSelOpRow {
    int first = 0;
    int last = 0;
    const char* className = nullptr;
    std::vector<int> args;
};
std::span<const CKSelOpRow> ckSelOpRows();
// The row of a selection kind (the plain selection command for kinds not listed).
const CKSelOpRow& ckFindSelOpRow(int kind);

// Makers of operation classes by class name.
using CKOpMaker = std::function<CKOperate*(const std::vector<int>& args)>;
// Registers (or, with an empty maker, removes) the maker of a class; answers the previous one.
CKOpMaker ckRegisterOpMaker(const std::string& className, CKOpMaker maker);
// Whether the class has a maker.
bool ckHasOpMaker(const char* className);
// Whether the command's row can start something: a document handler, or an operation whose
// class has a maker. False for an id without a row.
bool ckCmdStartsSomething(UINT id);
// A new operation of the class, null when the class has no maker or the maker made none.
CKOperate* ckMakeOperate(const char* className, const std::vector<int>& args);
// The select-and-modify operation of a selection kind, null while its class has no maker.
CKOperate* ckNewSelOperate(int kind);

// Registers a maker when a library is loaded.
struct CKOpMakerRegistration {
    CKOpMakerRegistration(const char* className, CKOpMaker maker) { ckRegisterOpMaker(className, std::move(maker)); }
};
