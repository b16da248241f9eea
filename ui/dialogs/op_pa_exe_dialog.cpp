/*
 * Answers calls for a parametric execution window without making one: creation returns FALSE,
 * loading returns 0, and showing, updating and closing do nothing.
 */
#include "ui/dialogs/op_pa_exe_dialog.h"

CDlgOpPaExe::~CDlgOpPaExe() { ckClose(); }

BOOL CDlgOpPaExe::ckCreateFrame(QWidget* mainFrame) {
    (void)mainFrame;
    return FALSE;
}

void CDlgOpPaExe::ckShow(BOOL active, int a, int b) {
    (void)active;
    (void)a;
    (void)b;
}

void CDlgOpPaExe::ckUpdateFromOpe() {}

int CDlgOpPaExe::ckLoadDataFile(const QString& path, int flag) {
    (void)path;
    (void)flag;
    return 0;
}

void CDlgOpPaExe::ckClose() {}
