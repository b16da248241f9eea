#pragma once
// CkColorComboBox: an owner-drawn drop-down list of colour swatches: the eight pen colours,
// the eight extended palette colours, the colours picked last (a list of eight shared by every
// colour combo of the process and kept in "TvColr.ini") and "色選択...", which opens the colour
// picker. Mode 1 shows the eight construction-line colours; a caller may give its own table.
// Dialogs exchange the value through KWM_OCTRLMCOLOR and DDX_CBColor.
//
// Entries are known by their item data: 0-7 pen colours (palette 1-8; mode 1: construction
// colours), 8-15 extended colours (palette 256-263), 401 the picker, 402 the current colour when
// it is in no other entry, 403 + j used colour j.

#include "db/draw/mcolor.h"
#include "platform/win_types.h"
#include "ui/kit/qn_combo.h"

#include <functional>

class CkColorComboBox : public CqnComboBox {
    Q_OBJECT
public:
    static constexpr int kItemPicker = 401, kItemCurrent = 402, kItemUsed = 403;
    static constexpr int kMaxUsed = 8;

    // The used-colour list and the number of colours in it (0: not loaded yet).
    static MCOLOR sm_dwUsedColor[kMaxUsed];
    static int sm_nUsedColor;

    // The undefined colour (index -1).
    static MCOLOR UndefColor() { return MCOLOR(-1); }
    static bool IsUndefColor(const MCOLOR& colour) { return colour == UndefColor(); }

    // ---- The used-colour list (each loads it first when it is not loaded)
    // The list position at which the colour is shown, or -1.
    static int _FindUsedColor(const MCOLOR& colour, int mode);
    // The position of a colour in a list of `listed` colours followed by the used colours, or -1.
    static int _ListPosition(const MCOLOR& colour, int mode, int listed);
    // The colour's position when found; else it enters the list (the oldest dropped when eight
    // are held) and the result is its position, (count - 1) + 16 (mode 1: + 8).
    static int _AddUsedColor(const MCOLOR& colour, int mode);
    static int _GetUsedColorNum();
    // Entry j, or the undefined colour outside the list.
    static MCOLOR _GetUsedColor(int j);
    // The colour of an entry by its item data (402 and unknown data: current).
    static MCOLOR _GetColor(int itemData, int mode, const MCOLOR& current);
    // Palette 9, 249-255, then the first colours replaced by those of the colour profile.
    static void _InitUsedColor();
    // Writes the eight colours to the colour profile.
    static void _SaveUsedColor();
    // The answer of a colour control to KWM_OCTRLMCOLOR: the current colour packed; with wParam
    // 1 the colour packed in lParam is then handed to set.
    static LRESULT AnswerOctrlMColor(const MCOLOR& current, WPARAM wParam, LPARAM lParam,
                                     const std::function<void(const MCOLOR&)>& set);
    // Runs the colour picker from the colour: IDOK with the chosen colour in chosen, added to
    // the used colours when new; the picker's other answers as they are; 0 when the control
    // died while the picker was open.
    static int _PickColor(const QWidget* control, const MCOLOR& start, int mode, MCOLOR& chosen);
    // Forgets the list, so that the next use loads it again (tests).
    static void _ResetUsedColor() { sm_nUsedColor = 0; }

    explicit CkColorComboBox(QWidget* parent = nullptr);
    // Saves the used-colour list.
    ~CkColorComboBox() override;

    // The sort style removed, the fixed owner-drawn style added; then Initialize(mode, start
    // undefined, 0).
    BOOL Create(DWORD style, const CRect& rect, QWidget* parent, UINT id) override;
    // Fills the list (with a window): items 0-7, in the palette mode 8-15, the used colours and
    // 401; then SetUndefState(startUndef). adjustHeight measures the item height once.
    void Initialize(int mode, int startUndef = 0, int adjustHeight = 0);
    // The same with the caller's colours (not owned): items 0 .. count-1.
    void Initialize(int count, const COLORREF* table, int startUndef = 0, int adjustHeight = 0);
    // Mode 0, no entries, no table, current colour undefined, not filled.
    void Clear();

    int GetMode() const { return m_nMode; }
    // The colour of an entry by item data; below 0 the current colour; the undefined colour
    // without a window.
    MCOLOR GetMColor(int itemData = -1);
    // Makes the colour current and selects its entry (none for the undefined colour; item 402
    // for a colour in no entry).
    void SetMColor(const MCOLOR& colour);
    // Item 402 present exactly when the current colour is in no other entry, and the current
    // colour's entry selected.
    void PrepareList();

    void DrawItem(KComboDrawItem& item) override;
    void MeasureItem(KComboMeasureItem& item) override;
    // CBN_SELCHANGE: item 401 runs the colour picker (cancelled: the previous colour comes back
    // and the parent sees nothing; confirmed: the colour is added to the used colours, set and
    // CBN_SELCHANGE posted); other entries become the current colour. CBN_DROPDOWN:
    // PrepareList.
    BOOL OnChildNotify(UINT code) override;
    // CB_SETCURSEL (positions below 16 set the current colour first), KWM_OCTRLMCOLOR (wParam 0:
    // the current colour packed; 1: the same answer, then the colour in lParam is set).
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void fill();
    void runPicker();
    int positionOfData(quintptr data);

    int m_nMode = 0;
    int m_nStartUndef = 0;
    int m_nEntries = 0;
    const COLORREF* m_pTable = nullptr;
    MCOLOR m_current = UndefColor();
    int m_nItemHeightMeasured = -1;
    int m_bFilled = 0;
    int m_nAdjust = 0;
};
