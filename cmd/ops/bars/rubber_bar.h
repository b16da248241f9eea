#pragma once
// The command input bar: a child dialog over the placeholder button (command 1176) of a
// toolbar pane of the main frame (pane 6). It turns the current command's option bar tables
// into controls laid out from left to right, routes their notifications and update requests
// to the command with the low 12 bits of the id, shows their tool tips and walks them with Tab.

#include "cmd/ops/bars/rbar_item_def.h"
#include "ui/kit/or_btn2part.h"
#include "ui/kit/qn_dialog.h"

#include <QObject>
#include <QPointer>

#include <vector>

class CKOperate;
class CkExMFCToolBar;
class CMFCToolBarButton;
class CRBI_Base;
class CZilDoc;

class CorRubberBar : public CqnDialog, public CorBarBackground {
    Q_OBJECT
public:
    // The placeholder command of the pane's button.
    static constexpr UINT kPlaceholderCmd = 1176;
    // Identities given to the placeholder button per table: a range no command uses.
    static constexpr UINT kDefIdFirst = 0x7000, kDefIdLast = 0x7FFF;

    // autoDelete: the object deletes itself once its window is destroyed.
    explicit CorRubberBar(int autoDelete = 0);
    // Clears the items before the dialog goes.
    ~CorRubberBar() override;

    // Clears the items, becomes a child of the pane over its placeholder button and lays out
    // the items; 0 without a pane.
    virtual int ckCreateIn(CkExMFCToolBar* pane);
    // Whether the bar's window exists (created and not closed).
    BOOL ckHasWindow() const { return m_bWindow ? TRUE : FALSE; }
    // A null main table empties the bar; otherwise the bar is rebuilt when a table changed or
    // force is set.
    void ckSetItemDef(const CKRBarItemDef* selDef, const CKRBarItemDef* mainDef, BOOL force);
    // 1, or 0 when the frame or the pane toolbar is missing or has no buttons.
    int ckLayoutItems();
    // Calls the command's ckReserved173, then destroys every item.
    void ckClearItems();
    void ckShowInPane(BOOL show);
    // The tool tip of the control id: the first record of the selection table, then of the main
    // table, whose code agrees in the low 12 bits; its own tip, else the code's default.
    QString ckGetTipText(UINT id) const;
    // The identity of a table (a small id of kDefIdFirst..kDefIdLast, the same for one table).
    static UINT ckDefIdentity(const CKRBarItemDef* def);
    // The character unit in pixels, measured once per process (0 before the first layout).
    static int ckCharUnit() { return s_nCharUnit; }
    static void ckResetCharUnit(int unit = 0) { s_nCharUnit = unit; }

    // Binding by the owner.
    CZilDoc* m_pDoc = nullptr;
    CKOperate* m_pOperate = nullptr;

    int ckGetPaneId() const { return m_nPaneId; }
    int ckGetWidth() const { return m_nWidth; }
    const std::vector<CRBI_Base*>& ckGetItems() const { return m_items; }
    const CKRBarItemDef* ckGetSelDef() const { return m_pSelDef; }
    const CKRBarItemDef* ckGetMainDef() const { return m_pMainDef; }
    // The x position where each item's rectangle started in the last layout (tests).
    const std::vector<int>& ckGetItemX() const { return m_itemX; }
    // The number of layouts run (tests).
    int ckLayoutCount() const { return m_nLayouts; }

    // Routing: the command first (low 12 bits) while it is bound and the bar is visible.
    BOOL OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void FillBarBackground(QPainter* dc, const QRect& rect) override;

protected:
    // The update of the items through the command (WM_IDLEUPDATECMDUI).
    virtual LRESULT OnIdleUpdateCmdUI();
    // The frame and the bar's pane toolbar; null when either is missing.
    CkExMFCToolBar* paneBar() const;
    // The placeholder button of the pane: command 1176, else the first button.
    static CMFCToolBarButton* placeholder(CkExMFCToolBar* pane);

    void paintEvent(QPaintEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* e) override;
    // Escape and Enter go on to the frame: the bar has no default buttons.
    void keyPressEvent(QKeyEvent* e) override;

    int m_bAutoDelete = 0;
    int m_nPaneId = 6;
    std::vector<CRBI_Base*> m_items;
    const CKRBarItemDef* m_pSelDef = nullptr;
    const CKRBarItemDef* m_pMainDef = nullptr;
    int m_nWidth = 100;
    std::vector<int> m_itemX;
    int m_nLayouts = 0;
    bool m_bWindow = false;
    static int s_nCharUnit;

private:
    void watchControl(QWidget* control);
};
