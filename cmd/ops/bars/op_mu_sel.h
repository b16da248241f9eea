#pragma once
// CDlgOpMuSel: the floating candidate window of the selecting commands, listing the entities
// that overlapped at the last pick ("選択候補(%d)"), placed from "MSelWindowPos". Until the
// operation tool windows are built only its calls are here: the frame is never created, so
// placing, binding and showing do nothing, and the selection command's select-next runs
// through the document command and the candidate bar.

#include "platform/win_types.h"

#include <QString>

class CKOperate;
class CPoint;

class CDlgOpMuSel {
public:
    // The placement key of the window in the settings.
    static constexpr const char16_t* kPlacementKey = u"MSelWindowPos";
    // The window title for n candidates.
    static QString ckTitle(int n);

    // Creates the frame; 0 until the window is built.
    int ckCreateFrame();
    BOOL ckHasWindow() const { return 0; }
    // Binds the command and shows its candidates.
    void ckUpdateFromOpe(CKOperate* op);
    // Places the window next to the pointer (null: the cursor position).
    void ckPlaceWindow(const CPoint* at);
    void ckShow(BOOL show, BOOL delayed);
    CKOperate* ckGetOpe() const { return m_pOperate; }

private:
    CKOperate* m_pOperate = nullptr;
};
