#pragma once
// CDlgOpMuSel: the floating candidate window of the selecting commands ("選択候補(%d)"): when a
// pick hits overlapping entities, a row of numbered cells (CMSelButton) shows the select-next
// candidates with the selected one highlighted; a click on another cell selects that one. Six
// cells show at a time; with more candidates wavy scroll zones at both ends (and the up-down
// arrows below) move the row. The window places itself near the cursor (display mode 0) or
// where it was left ("MSelWindowPos"), is never shown in display mode 2, and hides when fewer
// than two candidates remain or select-next is no longer possible.
//
// The program's one instance is a plain object; its window is made on first use over the main
// window, which destroys it with itself at the program's end.

#include "platform/geometry.h"
#include "platform/win_types.h"
#include "ui/kit/kit_wnd.h"
#include "ui/kit/mini_frame.h"
#include "ui/kit/qn_dialog.h"

#include <QPointer>
#include <QPolygon>
#include <QPushButton>
#include <QRegion>
#include <QString>

class CDlgOpMuSel;
class CKOperate;

// The row of candidate cells.
class CMSelButton : public QPushButton, public CKWnd {
public:
    static constexpr int kCells = 6;
    static constexpr UINT kZoneTimer = 110;

    explicit CMSelButton(CDlgOpMuSel* owner, QWidget* parent = nullptr);

    // The wavy outlines of the scroll zones from the button's size.
    void ckBuildZones();
    // -1 nothing, -2 left zone, -3 right zone, else the candidate index of the cell (not checked
    // against the count).
    int ckHitTest(int x, int y) const;
    void ckScroll(int delta);
    void ckPick(int index);
    void OnTimer(UINT id) override;

    int m_nCount = 0;
    int m_nCur = 0;
    int m_nFirst = 0;
    int m_nHot = -1;
    QPolygon m_ptLeftZone, m_ptRightZone;
    QRegion m_rgnLeftZone, m_rgnRightZone;

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    CDlgOpMuSel* m_pOwner;
};

// The dialog inside the frame (template 12003): the cell row 7056 and the up-down 7077.
class CDlgOpMuSelWnd : public CqnDialog {
public:
    static constexpr UINT IDD = 12003;
    static constexpr int IDC_ROW = 7056;
    static constexpr int IDC_SPIN = 7077;
    static constexpr UINT kHideTimer = 100;

    explicit CDlgOpMuSelWnd(CDlgOpMuSel* owner);
    CMSelButton* ckButton() const { return m_pButton; }
    void OnTimer(UINT id) override;
    BOOL OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) override;
    // While shown for an operation that can no longer select the next candidate: hides.
    void ckIdleCheck();

protected:
    void BuildTemplate() override;

private:
    CDlgOpMuSel* m_pOwner;
    CMSelButton* m_pButton = nullptr;
};

class CDlgOpMuSel {
public:
    // The placement key of the window in the settings.
    static constexpr const char16_t* kPlacementKey = u"MSelWindowPos";
    // The window title for n candidates.
    static QString ckTitle(int n);

    CDlgOpMuSel() = default;
    ~CDlgOpMuSel();
    CDlgOpMuSel(const CDlgOpMuSel&) = delete;
    CDlgOpMuSel& operator=(const CDlgOpMuSel&) = delete;

    // Creates the frame over the owner (null: the program's main window) at the stored place.
    int ckCreateFrame(QWidget* owner = nullptr);
    BOOL ckHasWindow() const { return m_pFrame ? 1 : 0; }
    // Takes the active document's candidates and shows or hides the window.
    void ckUpdateFromOpe(CKOperate* op);
    // Places the window at the point (null: 20 pixels right of and below the cursor), kept
    // inside the screens: at most up to their right edge and 20 pixels above their bottom.
    void ckPlaceWindow(const CPoint* at);
    void ckShow(BOOL show, BOOL delayed);
    void ckFitFrame();
    CKOperate* ckGetOpe() const { return m_pOpe; }
    // The pick of a cell: the candidate to the operation, the window staying where it is.
    void ckOnPick(int index);
    // Destroys the window (its place stored).
    void ckDestroyWindow();

    CKMiniFrameWnd* ckGetFrame() const { return m_pFrame; }
    CDlgOpMuSelWnd* ckGetDialog() const { return m_pDlg; }
    CMSelButton* ckGetButton() const { return m_pDlg ? m_pDlg->ckButton() : nullptr; }

private:
    CKOperate* m_pOpe = nullptr;
    QPointer<CKMiniFrameWnd> m_pFrame;
    QPointer<CDlgOpMuSelWnd> m_pDlg;
    CRect m_rcDlg;
    int m_nPosX = -1;
    int m_nPosY = -1;
};
