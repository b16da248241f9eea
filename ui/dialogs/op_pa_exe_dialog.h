#pragma once
// CDlgOpPaExe: the modeless parametric execution window (dialog 12010): the variable list and
// the parameter list of the parametric execution command, its range, value file and execute
// buttons. Until the window is built only its declaration stands: the frame cannot be made
// (ckCreateFrame FALSE), so the command runs without it, and a value file handed to it is not
// read (ckLoadDataFile 0).

#include "platform/win_types.h"

#include <QString>

class CKOperate;
class QWidget;

class CDlgOpPaExe {
public:
    static constexpr UINT kTemplateId = 12010;

    CDlgOpPaExe() = default;
    ~CDlgOpPaExe();
    CDlgOpPaExe(const CDlgOpPaExe&) = delete;
    CDlgOpPaExe& operator=(const CDlgOpPaExe&) = delete;

    // The command whose records and variables the window shows.
    void ckSetOperate(CKOperate* op) { m_pOperate = op; }
    CKOperate* ckGetOperate() const { return m_pOperate; }
    // The window on the main frame: FALSE while the window is not built.
    BOOL ckCreateFrame(QWidget* mainFrame);
    // Shows or hides the window (active: the command's document is the active one).
    void ckShow(BOOL active, int a, int b);
    // Reads the command's records and variables again.
    void ckUpdateFromOpe();
    // Reads a value file into the variables and executes: 0 while the window is not built.
    int ckLoadDataFile(const QString& path, int flag);
    // Hides and destroys the frame.
    void ckClose();

private:
    CKOperate* m_pOperate = nullptr;
};
