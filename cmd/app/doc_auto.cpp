// The automation operations of the document: each starts a command and waits until its
// operation ends (CZilApp::ckRunOpeCmdActiveX), then hands back the status and values.

#include "cmd/app/doc.h"

#include "cmd/app/cmd_ids.h"
#include "cmd/app/view.h"
#include "cmd/ops/core/operate.h"
#include "cmd/ops/param/op_param_exe.h"
#include "ui/kit/kit_wnd.h"
#include "ui/kit/win_msg.h"

CZilDoc::AppendWorkDB CZilDoc::s_appendWorkDB;

namespace {

constexpr UINT kAutoGetPointCmd = 1701;
constexpr UINT kAutoDrawingPlaceCmd = 1622;
constexpr UINT kAutoSymbolPlaceCmd = 1623;

} // namespace

int CZilDoc::XOpGetPoint(UINT flags, double* x, double* y) {
    const int status = OnOpeCmdActiveX(kAutoGetPointCmd, flags);
    if (status == 1) {
        if (x) *x = CKOxDa::sm_vtOut.x;
        if (y) *y = CKOxDa::sm_vtOut.y;
    }
    // The point the caller holds becomes current in every case.
    ckChangeVtCurr(tagDVT2D{x ? *x : 0.0, y ? *y : 0.0});
    return status;
}

int CZilDoc::XOpSelect(UINT flags) { return OnOpeCmdActiveX(ID_SELECT, flags); }

int CZilDoc::XOpSelLoop(UINT flags) { return OnOpeCmdActiveX(ID_HATCH_PAINT, flags); }

int CZilDoc::XOpSelOutline(UINT flags) { return OnOpeCmdActiveX(ID_OFFSET, flags); }

int CZilDoc::XOpExecParam(UINT flags) { return OnOpeCmdActiveX(ID_MPARAM_EXEC, flags); }

int CZilDoc::XOpExecParamEx(UINT flags, const QString& paramFile, int option) {
    if (ckIsCmdLocked()) return -1;
    // The command hands the file to its execution window when it starts (option: unused).
    (void)option;
    CKOpParamExe::s_bAutoDataFile = 1;
    CKOpParamExe::s_strAutoDataFile = paramFile;
    const int status = OnOpeCmdActiveX(ID_MPARAM_EXEC, flags);
    CKOpParamExe::s_bAutoDataFile = 0;
    CKOpParamExe::s_strAutoDataFile.clear();
    return status;
}

// 1444 makes no operation: the wait ends at once instead of running until the program quits.
int CZilDoc::XOpExecPattern(UINT flags) { return OnOpeCmdActiveX(ID_AUTO_PATTERN, flags); }

int CZilDoc::XOpGetText(UINT flags, QString* text) {
    (void)flags;
    (void)text;
    return -1;
}

void CZilDoc::cxQuitDB(int keep) {
    if (!keep) SetModifiedFlag(FALSE);
    // Through the first view's frame, which routes it to the view and then the document.
    CZilView* view = ckGetFirstView();
    if (!view) return;
    QWidget* frame = view->parentWidget();
    tvui::PostMessage(frame && CKWnd::FromWidget(frame) ? frame : view, WM_COMMAND, ID_DOC_CLOSE, 0);
}

int CZilDoc::cmdAppendWorkDB(CZlBase* work, int mode, double value1, double value2, const QString& name,
                             int asCommand) {
    s_appendWorkDB = AppendWorkDB{work, mode, value1, value2, name};
    const UINT id = mode == 0 ? kAutoDrawingPlaceCmd : kAutoSymbolPlaceCmd;
    if (asCommand) {
        OnOpeCommand(id);
        return 1;
    }
    return OnOpeCmdActiveX(id, 0);
}
