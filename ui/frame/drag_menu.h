#pragma once
// The drag menu: a small captioned window that a host frame shows at the mouse pointer. Its
// rows of cells come from tables the host registers (CqnDragMenuItemInfo, optionally chosen by
// command and step through CqnDragMenuItemStep); a choice sends WM_COMMAND to the host, option
// values of commands go through the option-value message (zilmsg::OpParam), and hiding asks
// for the covered area to be repainted (zilmsg::MenuReDraw). The host routes its mouse moves
// and button releases to the menu while it is shown.

#include "platform/geometry.h"
#include "platform/win_types.h"
#include "ui/kit/kit_wnd.h"

#include <QFont>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <climits>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class CkProfileDragMenu;
class CkProfileOutsideCmd;
class CqnDragMenu;
struct CqnMenuCmdInfo;

// One cell description; a table is an array ended by a record with column -1. The menu writes
// into the tables it is given (navigation targets, colour values, arm commands and texts, the
// remembered current value).
struct CqnDragMenuItemInfo {
    int nColumn;
    const char16_t* pszText;
    int nKind;
    int nValue;
    intptr_t nData;
};

// Entry kinds (a positive kind is a command id).
enum CqnDragMenuKind : int {
    kDmTitle = 0,
    kDmBack = -1,
    kDmTop = -2,
    kDmSubMenu = -3,
    kDmSetOption = -4,
    kDmGap = -5,
    kDmValueFromOption = -6,
    kDmCurrentValue = -7,
    kDmCmdByValue = -8,
    kDmOptionSwitch = -9,
    kDmSetOtherOption = -10,
    kDmDialog = -11,
    kDmCondition = -12,
    kDmArmSlot = -13,
    kDmColor = -14,
    kDmDimSubMenu = -17,
    kDmDimDialog = -18,
    kDmDimSubCmd = -19,
    kDmValue = -20,
    kDmValueApplied = -21,
};

// Ends the integer arrays of kinds -8 (commands) and -10 (option values); text arrays of kind
// -9 end with a null text. An index beyond the end reads as missing.
inline constexpr int kDragMenuArrayEnd = INT_MIN;

// One row of a step table, ended by a row with command -1.
struct CqnDragMenuItemStep {
    int nCommand;                  // 0 = any command
    CqnDragMenuItemInfo* pTable;
    int nFirstStep;                // -1: the command's default table
    int nLastStep;                 // 0 = the first step only, -1 = every step from the first on
    int nSubState;
};

// One registered menu.
struct CqnDragMenuMaganerInfo {
    int nKey = 0;
    CqnDragMenuItemInfo* pTable = nullptr;
    CqnDragMenuItemInfo* pCurTable = nullptr;
    CqnDragMenuItemStep* pSteps = nullptr;
};

// A window of the menu (the menu window and its cells): the mouse moves it receives go to the
// menu's hover handling, since the host cannot capture the mouse across windows.
class CqnDragMenuPart : public QWidget, public CKWnd {
public:
    CqnDragMenuPart(CqnDragMenu* menu, QWidget* parent, Qt::WindowFlags flags = {});

protected:
    void mouseMoveEvent(QMouseEvent* event) override;

    CqnDragMenu* m_pMenu;
};

// The menu window: a frameless tool window of the host that paints its own caption.
class CqnDragMenuFrame : public CqnDragMenuPart {
public:
    explicit CqnDragMenuFrame(CqnDragMenu* menu, QWidget* host);
    // The caption's height and the frame's width around the cells.
    static int CaptionHeight();
    static int FrameWidth();
    // The cells' area origin inside the window.
    QPoint ClientOrigin() const { return QPoint(FrameWidth(), FrameWidth() + CaptionHeight()); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// One cell: a sunken, centred text on the button face, or on the highlight colour when it is
// the hovered or the selected value cell.
class CqnDragMenuItem : public CqnDragMenuPart {
public:
    CqnDragMenuItem(CqnDragMenu* menu, QWidget* parent, const QString& text, int kind, int value, intptr_t data);

    int m_nKind;
    int m_nValue;
    intptr_t m_nData;
    COLORREF m_clrNormal;
    COLORREF m_clrHighlight;
    QString m_text;

    // The colour the cell paints now.
    COLORREF BackColor() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

class CqnDragMenu {
public:
    // Menu keys with a role.
    static constexpr int kKeyGeneral = -1, kKeyCommon = -2;

    CqnDragMenu();
    virtual ~CqnDragMenu();
    CqnDragMenu(const CqnDragMenu&) = delete;
    CqnDragMenu& operator=(const CqnDragMenu&) = delete;

    // Stores the host's tables and settings (borrowed) and creates the hidden window; FALSE
    // without a host.
    BOOL DragMenuInit(QWidget* host, const CqnMenuCmdInfo* cmdTable, int cmdCount, CqnDragMenuItemInfo* common,
                      UINT selectCmd, UINT dimCmd, UINT naviCmd, CkProfileDragMenu* settings,
                      CkProfileOutsideCmd* outside);
    // Registers a menu; key -2 also becomes the common-table pointer.
    void AddMenuInfo(int key, CqnDragMenuItemInfo* table, CqnDragMenuItemStep* steps);
    // Cells of kind `command` keep their column empty while the switch is 0.
    void InitIdSolid(UINT command, int on);
    // Measures the common row width for the menus of the key (0: the first eight).
    void CalcWidthMenu(int key);
    // Shows the menu of the key centred at the screen point for the command at its step.
    void DragMenuShow(int key, QPoint screen, UINT command, int step, int subState);

    // The host's mouse messages (screen points).
    void MouseMove(QPoint screen);
    void MouseLButtonUp(QPoint screen);
    void MouseRButtonUp(QPoint screen);
    void MouseAction(QPoint screen, int onCell);

    void DragMenuHide();
    void DragMenuClose();

    QString GetCmdName(UINT id) const;
    CkProfileDragMenu* GetDragMenuPf() const { return m_pProfile; }
    BOOL IsIdSelect() const { return m_bSelect; }

    // State for hosts and tests.
    bool IsShown() const;
    CqnDragMenuFrame* Frame() const { return m_pFrame.data(); }
    const std::vector<CqnDragMenuItem*>& Cells() const { return m_cells; }
    CqnDragMenuItem* HoveredCell() const { return m_pHover; }
    CqnDragMenuItem* SelectedCell() const { return m_pSelected; }
    int Width() const { return m_nWidth; }
    int RowHeight() const { return m_nRowHeight; }
    int Gap() const { return m_nGap; }
    COLORREF HighlightColor() const { return m_clrHighlight; }
    UINT CurrentCommand() const { return m_nCurCmd; }
    bool DragFlag() const { return m_bDrag; }
    const CqnDragMenuMaganerInfo* CurrentMenu() const { return m_pCurMenu; }
    // The window rectangle at the last hide (screen).
    CRect LastRect() const { return m_rcLast; }
    // The font the cells are measured and drawn with.
    QFont CellFont() const;

    // Option-value exchange with the host (zilmsg::OpParam): the value of option n of a command
    // (0 outside the values it has), setting one, and the status queries.
    int GetOption(UINT command, int n) const;
    void SetOption(UINT command, int n, double value) const;
    int QueryStatus(UINT command, int kind, int argument) const;
    void RunOption(UINT command, int kind, int argument) const;

private:
    friend class CqnDragMenuItem;
    struct Row;

    std::vector<Row> rowsOf(const CqnDragMenuItemInfo* table, int key) const;
    void measure(CqnDragMenuMaganerInfo* menu, std::map<int, int>& widest);
    void measureTable(CqnDragMenuItemInfo* table, CqnDragMenuItemInfo* parent, CqnDragMenuMaganerInfo* menu,
                      std::map<int, int>& widest, std::vector<const CqnDragMenuItemInfo*>& seen);
    CqnDragMenuItemInfo* chooseTable(const CqnDragMenuMaganerInfo* menu, UINT command, int step, int subState,
                                     bool* found) const;
    void showTable(CqnDragMenuItemInfo* table, QPoint screen, bool withCommon);
    bool addRows(CqnDragMenuItemInfo* table, int& y, int& currentValue);
    bool cellEnabled(int kind, int value, intptr_t data, int currentValue) const;
    void destroyCells();
    void startCommand(UINT id);
    void hover(CqnDragMenuItem* cell);
    CqnDragMenuItem* cellAt(QPoint screen) const;
    UINT armCommand(int slot) const;
    QString armText(CqnDragMenuItemInfo* entry, UINT id);
    bool isStepTable(const CqnDragMenuItemInfo* table) const;
    void restoreCursor();
    void restoreSwitches();

    QPointer<QWidget> m_pHost;
    QPointer<CqnDragMenuFrame> m_pFrame;
    COLORREF m_clrHighlight;
    bool m_bDrag = false;
    CqnDragMenuItem* m_pHover = nullptr;
    CqnDragMenuItem* m_pSelected = nullptr;
    int m_nWidth = 0;
    CkProfileDragMenu* m_pProfile = nullptr;
    CkProfileOutsideCmd* m_pOutside = nullptr;
    const CqnMenuCmdInfo* m_pCmdTable = nullptr;
    int m_nCmdCount = 0;
    CqnDragMenuItemInfo* m_pCommon = nullptr;
    std::vector<CqnDragMenuItem*> m_cells;
    std::vector<std::unique_ptr<CqnDragMenuMaganerInfo>> m_menus;
    CqnDragMenuMaganerInfo* m_pCurMenu = nullptr;
    CqnDragMenuItemInfo* m_pCurValueEntry = nullptr;
    UINT m_nCurCmd = 0;
    bool m_bCursorSet = false;
    bool m_bStep = false;
    UINT m_nNaviCmd = 0, m_nSelectCmd = 0, m_nDimCmd = 0;
    BOOL m_bSelect = FALSE;
    UINT m_nSolidCmd = 0;
    int m_bSolid = 1;
    int m_bSavedNavi = 0, m_bSavedDragDraw = 0;
    bool m_bSwitchesSaved = false;
    CqnDragMenuItemInfo* m_pCommonReg = nullptr;
    CRect m_rcLast;
    int m_nRowHeight = 0;
    int m_nGap = 0;
    // The arm commands of the shown arm menu, and the names written into arm entries.
    std::vector<UINT> m_arm;
    std::map<const CqnDragMenuItemInfo*, QString> m_armTexts;
};
