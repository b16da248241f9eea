#pragma once
// The set of bars of a frame: its status bar, its tool bar manager with the program's tool
// bars and group bars, and the font of the command input bar's pane. The tables of the
// buttons, pictures and customisation categories are here.

#include "platform/win_types.h"
#include "ui/frame/ex_toolbar.h"

#include <QFont>
#include <QPointer>
#include <QStatusBar>

#include <memory>

class CDlgCustomize;
class CkExMDIFrameWnd;
class CkExToolBarManager;
class QWidget;

class CZilToolBars {
public:
    CZilToolBars();
    ~CZilToolBars();
    CZilToolBars(const CZilToolBars&) = delete;
    CZilToolBars& operator=(const CZilToolBars&) = delete;

    // Creates the status bar and every bar of the frame; the manager sends changeMessage to
    // owner. 1, or -1 when the status bar cannot be made.
    int ckCreateBars(QWidget* frame, QWidget* owner, UINT changeMessage);
    // The bar font: the status bar's font at height size × -8 / 12.
    void ckSetBarFont(int size);
    // The selection-candidate pane (11) closes the bar inside it when it changes.
    void ckOnToolbarChanged(QWidget* bar);
    // The customisation sheet's command categories; the status bar's quick buttons are off
    // while it runs. withModeller picks the file category with the solid modeller's command.
    int ckInitCustomizeCategories(CDlgCustomize* dialog, BOOL withModeller);
    void ckEnableStatusBar(QWidget* frame);
    // The manager's tool bar state.
    void ckSaveState();

    CkExToolBarManager* ckGetToolbarManager() const { return m_pManager.get(); }
    QStatusBar* ckGetStatusBar() const { return m_pStatusBar; }
    // The bars' font; null until it is made.
    QFont* ckGetTbarFont() const { return m_bFont ? &m_font : nullptr; }
    // The bar font's character height as a font height (negative), 0 before it is made.
    int ckBarFontHeight() const { return m_nFontHeight; }

    // Show and hide (show -1 toggles) or test the frame's panes: command input bar 6,
    // standard 1, view 5, drawing 2, point modes 4.
    static void ckShowComBar(QWidget* frame, int show = -1);
    static BOOL ckIsComBarVisible(QWidget* frame);
    static void ckShowStdBar(QWidget* frame, int show = -1);
    static BOOL ckIsStdBarVisible(QWidget* frame);
    static void ckShowViewBar(QWidget* frame, int show = -1);
    static BOOL ckIsViewBarVisible(QWidget* frame);
    static void ckShowDrawBar(QWidget* frame, int show = -1);
    static BOOL ckIsDrawBarVisible(QWidget* frame);
    static void ckShowPointBar(QWidget* frame, int show = -1);
    static BOOL ckIsPointBarVisible(QWidget* frame);

    // The image table (305 records), numbered and sorted once per process.
    static const CqnToolbarBtnImage* ckImageTable(int* count);
    static int ckImageTableSorts();

private:
    QPointer<QStatusBar> m_pStatusBar;
    std::unique_ptr<CkExToolBarManager> m_pManager;
    mutable QFont m_font;
    bool m_bFont = false;
    int m_nFontHeight = 0;
};
