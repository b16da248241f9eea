#pragma once
// The main frame's status bar: the prompt after the command name, the cursor coordinates, and
// live controls that belong to the current operation (eight quick buttons, the coordinate
// entry, the paper-scale list and the unit lists). A control's id is 4096 + the item code the
// operation knows; its commands and update requests reach the operation with the low 12 bits.
// The display functions below take the bar as a plain status bar and do nothing when it is not
// this one.

#include "platform/geometry.h"
#include "platform/win_types.h"
#include "ui/kit/kit_wnd.h"

#include <QLabel>
#include <QStatusBar>
#include <QString>
#include <QStringList>

#include <vector>

class QComboBox;
class QMainWindow;

// One pane: its text, and its place where the bar's controls go.
class CorStatusPane : public QLabel {
public:
    CorStatusPane(QWidget* parent, bool border);

protected:
    // A new text repaints the inside alone: its text is drawn as the label draws it, without
    // the frame around it.
    void paintEvent(QPaintEvent* event) override;
};

// The widths of the panes in a bar of the given width. Every pane keeps its own width while
// they all fit, and the stretching filler takes the rest; in a narrower bar the filler goes
// first, then the message pane down to its minimum, then the coordinate panes shorten to their
// short width, then whole panes are hidden (width 0): the coordinate entry, the angle unit, the
// length unit, the scale, Y and X; room they leave goes back to the message. The quick buttons
// keep their pane; what is still too wide is taken from the message pane. Panes sit side by
// side with the gap between them and never overlap.
struct CorStatusPaneWidths {
    static constexpr int kGap = 2;
    std::vector<int> natural; // by pane; the filler's is 0
    int messageMin = 0;
    int messageNeed = 0;      // the width the message shown needs (0: not known)
    int coordShort = 0;       // the coordinate panes' short width (0: none)
    std::vector<int> fit(int barWidth) const;
};

class CorStatusBar : public QStatusBar, public CKWnd {
public:
    // Panes by index and the controls' ids.
    enum : int { kPaneQBtn = 0, kPaneMsg = 1, kPaneXYEdit = 2, kPaneX = 3, kPaneY = 4, kPaneFill = 5,
                 kPaneScale = 6, kPaneUnitL = 7, kPaneUnitA = 8, kPaneCount = 9 };
    static constexpr UINT kIdFirstQBtn = 4096 + 121;
    static constexpr UINT kIdScale = 4096 + 141;
    static constexpr UINT kIdUnitL = 4096 + 142;
    static constexpr UINT kIdUnitA = 4096 + 143;
    static constexpr UINT kIdEditXY = 4096 + 157;
    static constexpr UINT kQBtnCount = 8;
    static constexpr UINT kTimerRepaint = 100;
    // The framework's status-bar id.
    static constexpr UINT kBarId = 59393;

    explicit CorStatusBar(QWidget* parent = nullptr);
    ~CorStatusBar() override;

    // Creates the panes on the frame; 1, or 0 without a frame.
    BOOL ckCreate(QMainWindow* frame, DWORD style, UINT id);
    // Creates the controls over their panes.
    void ckCreateItems();
    // The pane's width becomes the widest entry of the list + 16; the list covers the pane.
    void ckFitComboPane(QComboBox* list, int pane);
    // Disables the controls of pane 0 (while the tool bars are customised); 1.
    BOOL ckDisableQuickButtons();
    // Enables the bar, its panes and every control.
    void ckEnableAll();

    // Panes.
    QString GetPaneText(int pane) const;
    void SetPaneText(int pane, const QString& text);
    CRect GetItemRect(int pane) const;
    // Lays out the panes, puts the controls (not the quick buttons) over theirs and restarts
    // timer 100.
    void RecalcLayout();
    // The tip of a quick button by control id; false for any other id.
    bool ckGetToolTipText(UINT id, QString& text) const;
    // The control with the id, null when the bar has none.
    QWidget* ckGetItem(UINT id) const;
    // Whether the pane is shown (a narrow bar hides some, with their controls).
    bool IsPaneShown(int pane) const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Commands and notifications of the controls go to the current operation (low 12 bits).
    BOOL OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) override;
    // Update requests of the controls through the current operation.
    void OnUpdateCmdUI();
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnTimer(UINT id) override;

    // Members of the data model.
    QString m_strSavedMsg;
    QString m_strCmdPrefix;
    std::vector<QWidget*> m_items;
    std::vector<UINT> m_itemPanes;
    QStringList m_qbtnTips;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The width a list needs: its widest entry + 16, at least what the style needs for it.
    static int fittedListWidth(const QComboBox* list);
    std::vector<CorStatusPane*> m_panes;
    CorStatusPaneWidths m_widths;
};

// Pane 1: the command prefix and the text (a blank when the text is empty).
void _ckDispMsg(const QString& text, QStatusBar* bar);
// As _ckDispMsg with the string of the number (a blank when it has none).
void _ckDispMsgId(UINT stringId, QStatusBar* bar);
// The command prefix: the mode name, else the command name, followed by ": "; empty when both
// are empty.
void _ckDispCmd(const QString& name, const QString& subName, QStatusBar* bar);
// The same with strings by number (-1 or a missing string: empty).
void _ckDispCmdId(int stringId, int subStringId, QStatusBar* bar);
// Panes 3 and 4: x and y divided by the unit factor (null: 1), rounded to the length decimals
// and shown with six significant digits, always with a decimal point.
void _ckDispXY(double x, double y, const double* unit, QStatusBar* bar);
// Panes 3 and 4 show the second point of a two-point input.
void _ckDispXY2P(double x1, double y1, double x2, double y2, const double* unit, QStatusBar* bar);
// Selects the scale text in list 4237, adding it first when it is missing.
void _ckDispScale(const QString& text, QStatusBar* bar);
// Selects the entries of the unit lists 4238 and 4239 where they differ.
void _ckDispUnit(int lengthUnit, int angleUnit, QStatusBar* bar);
// Shows a temporary message in pane 1 at once, keeping the one it replaces.
void _ckDispTempMsg(const QString& text, QStatusBar* bar);
// Shows the kept message again.
void _ckDispRestoreMsg(QStatusBar* bar);
