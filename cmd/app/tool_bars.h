#pragma once
// The set of bars of a main frame: status bar, tool bars, their manager and the bar font.
// Declared here; the bars themselves come with the toolbars issue.

#include "platform/win_types.h"

class CkExMDIFrameWnd;
class CkExToolBarManager;
class QFont;

class CZilToolBars {
public:
    CZilToolBars();
    ~CZilToolBars();
    CZilToolBars(const CZilToolBars&) = delete;
    CZilToolBars& operator=(const CZilToolBars&) = delete;

    // Creates the status bar and every bar of the frame, the manager sending changeMessage.
    // Not built yet: FALSE, nothing created.
    BOOL ckCreateBars(CkExMDIFrameWnd* frame, UINT changeMessage);
    // The tool bar manager; null until the bars exist.
    CkExToolBarManager* ckGetToolbarManager() const { return nullptr; }
    // The bars' font; null until the bars exist.
    QFont* ckGetTbarFont() const { return nullptr; }
};
