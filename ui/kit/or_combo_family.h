#pragma once
// The flat combos of the property bars and the status bar, each filling its own list and
// turning the user's choice into a value: colour, font, layer (with its drop list), line
// style, line type, scale, angle unit and length unit.

#include "db/draw/mcolor.h"
#include "ui/kit/or_combo.h"

#include <QObject>
#include <QString>

class CZlEnv;
class CZlLayer;
class CorCmbLayer;

// Colour swatches. Palette mode: item data 0-7 pen colours, 8-15 extended colours (colour set
// 0 only), 403 + i used colour i (the list shared with the colour button and the dialog colour
// combo), 401 the picker, 402 the current colour when it is in no other item. Table mode: the
// caller's colours, data 0 .. count - 1.
class CorCmbColor : public CorComboBox {
public:
    static constexpr int kItemWhite = 400, kItemPicker = 401, kItemCurrent = 402, kItemUsed = 403;

    explicit CorCmbColor(QWidget* parent = nullptr);
    // Saves the used-colour list.
    ~CorCmbColor() override;

    // A drop-down list, owner-drawn fixed and not sorted; the list is filled by SetColorInf.
    BOOL Create(DWORD style, const CRect& rect, QWidget* parent, UINT id) override;
    // Palette mode; colourSet non-zero: the eight colours of the RGB colour set only.
    void SetColorInf(int colourSet = 0);
    // Table mode with the caller's colours (not owned).
    void SetColorInf(int count, const COLORREF* table);
    // The colour of a list position (below 0: the current colour).
    MCOLOR GetMColor(int index = -1);
    // Makes the colour current and selects its item (none for the undefined colour; item 402,
    // inserted when needed, for a colour in no list).
    void SetMColor(const MCOLOR& colour);
    int GetColorNum() const { return m_nColorNum; }
    const COLORREF* GetColorTable() const { return m_pColorTab; }
    int GetColorSet() const { return m_nColorSet; }

    void DrawItem(KComboDrawItem& item) override;
    void MeasureItem(KComboMeasureItem& item) override;
    // CBN_DROPDOWN prepares the list; CBN_SELCHANGE on item 401 runs the colour picker (a
    // cancel selects the previous colour and consumes the notification).
    BOOL OnChildNotify(UINT code) override;
    // KWM_OCTRLMCOLOR as the colour button answers it.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // Item 402 present exactly when the current colour is in no list; its item selected.
    void PrepareList();
    int positionOfData(quintptr data);

    MCOLOR m_current = MCOLOR(-1);
    int m_nColorSet = 0;
    int m_nColorNum = 0;
    const COLORREF* m_pColorTab = nullptr;
};

// The fonts of the global font table in a sorted drop-down; CB_GETCURSEL and CB_SETCURSEL speak
// font-table indexes. A typed name that is no font's is refused with a message.
class CorCmbFont : public CorComboBox {
public:
    static const char16_t* const sm_szBadName;
    // While set, a font combo reads or sets its own selection in list positions.
    static bool sm_bSelfSel;
    // While set, a name check runs and further checks pass.
    static bool sm_bChecking;

    explicit CorCmbFont(QWidget* parent = nullptr);

    // A drop-down with edit, sorted, owner-drawn variable with strings; then Initialize.
    BOOL Create(DWORD style, const CRect& rect, QWidget* parent, UINT id) override;
    // Modified colours off, do-tab on; the list holds every font name of the global table.
    void Initialize() override;
    // The selection remembered at the last drop or focus (-1: none).
    int GetRememberedSel() const { return m_nRemembered; }
    // The name check: 0 when an item is selected or the text is an item's own (which is then
    // selected); else the remembered font comes back (with the message when show) and 1.
    int CheckName(int show);

    void DoEditEnter() override;
    void DoEditTab(KKeyMsg* msg) override;
    void DoSetFocus() override;
    void DoKillFocus() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnChildNotify(UINT code) override;

protected:
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    bool translates() const;
    void remember();
    int ownCurSel();
    void ownSetCurSel(int index);

    int m_nRemembered = -1;
};

// The drop list of a layer combo: takes the left-button releases of the combo's open list and
// hands them to CorCmbLayer::OnListClick.
class CorCmbLayerList : public QObject {
public:
    CorCmbLayerList(CorCmbLayer* combo, QWidget* listWindow);
    QWidget* GetListWindow() const { return m_pList; }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    CorCmbLayer* m_pCombo;
    QWidget* m_pList;
};

// Layers "L1", "L2" ...; the open list shows each layer's visibility and display state (which
// clicks change), its empty marker, colour and name, the current layer in red.
class CorCmbLayer : public CorComboBox {
public:
    // Widths of the list's three icon columns.
    static constexpr int kIconColumn = 13, kTextLeft = 3 * kIconColumn;

    explicit CorCmbLayer(QWidget* parent = nullptr);
    ~CorCmbLayer() override;

    // Owner-drawn variable with strings, not sorted.
    BOOL Create(DWORD style, const CRect& rect, QWidget* parent, UINT id) override;
    // The caller's layers (not owned; the list changes their states), the current layer (a
    // list row, -1 none) and the fixed-current switch (a selection leaves the current layer
    // alone). Fills "L1" .. "L<count>" and selects item 0.
    void SetLayerInf(int count, CZlLayer* layers, int current, int fixedCurrent);
    int GetCurLayer() const { return m_nCurLayer; }
    int GetSelIndex() const { return m_nSelIndex; }
    BOOL IsFixedCurrent() const { return m_bFixedCurrent ? TRUE : FALSE; }
    BOOL IsListChanged() const { return m_bListChanged ? TRUE : FALSE; }
    // The drop list window object, once the list has been drawn (else null).
    CorCmbLayerList* GetLayerList() const { return m_pList; }

    // A left-button release at pos in the open list (the list's coordinates); TRUE when it is
    // taken and the list stays open, FALSE for the default handling (selection and close).
    BOOL OnListClick(const QPoint& pos);

    void DoSelChanged() override;
    void DrawItem(KComboDrawItem& item) override;
    void MeasureItem(KComboMeasureItem& item) override;
    BOOL OnChildNotify(UINT code) override;
    // BM_SETCHECK below 255 sets the current layer.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void attachList();

    CorCmbLayerList* m_pList = nullptr;
    CZlLayer* m_pLayers = nullptr;
    int m_nLayers = 0;
    int m_nCurLayer = -1;
    int m_nSelIndex = -1;
    int m_bFixedCurrent = 0;
    int m_bListChanged = 0;
    // The drop-down width waits until the list opens or is asked for: measuring 255 labels
    // each time a bar is built is most of the bar's cost.
    bool m_bDropWidthDirty = false;
    void updateDroppedWidth();
};

// The line-style names of a drawing's environment.
class CorCmbLinSty : public CorComboBox {
public:
    explicit CorCmbLinSty(QWidget* parent = nullptr);
    // Not sorted.
    BOOL Create(DWORD style, const CRect& rect, QWidget* parent, UINT id) override;
    // Replaces the list by the names of the environment's line styles (none for null).
    void SetLStyleInfo(CZlEnv* env);
};

// Line types by number (the item data), each with its name in the open list and a sample line.
class CorCmbLinType : public CorComboBox {
public:
    // Width of the sample part of an item.
    static constexpr int kSampleWidth = 90;

    explicit CorCmbLinType(QWidget* parent = nullptr);
    // Owner-drawn fixed, not sorted.
    BOOL Create(DWORD style, const CRect& rect, QWidget* parent, UINT id) override;
    // Replaces the list: count line types, numbers from the table (not owned; null: 0, 1 ...);
    // selects item 0.
    void SetLineTypeTab(int count, const int* table = nullptr);

    void DrawItem(KComboDrawItem& item) override;
    void MeasureItem(KComboMeasureItem& item) override;

private:
    int nameWidth();
    int m_nNameWidth = 0; // widest name + 4; 0 until measured
};

// Drawing scales "1/1" ... "1/100" and a user slot (the last item) for a scale typed in.
class CorCmbScale : public CorComboBox {
public:
    static constexpr UINT kRangeMessage = 2133;

    explicit CorCmbScale(QWidget* parent = nullptr);
    void Initialize() override;
    // Accepts a scale text: an item starting with it is selected; else a number strictly
    // between 0.00001 and 100000 ("S" before it skipped, "/1" appended without "/") takes the
    // user slot; else message 2133 and the last accepted scale again. The selected position,
    // or CB_ERR after a refusal.
    int SelectString(const QString& text);
    using CorComboBox::SelectString;
    // The text last accepted.
    const QString& GetAccepted() const { return m_strAccepted; }

    void DoEditEnter() override;

private:
    QString m_strAccepted;
};

// Angle units "DEG", "DMS".
class CorCmbUnitA : public CorComboBox {
public:
    explicit CorCmbUnitA(QWidget* parent = nullptr);
    void Initialize() override;
};

// Length units "mm" ... "mile".
class CorCmbUnitL : public CorComboBox {
public:
    explicit CorCmbUnitL(QWidget* parent = nullptr);
    void Initialize() override;
};
