#pragma once
// The two-part buttons of the property bars, each with a menu of its own (owned): colour,
// layer, pen, line type, a text menu, the two coordinate modes and a picture list. All are in
// selection mode: a choice selects an item and posts notification 1 to the owner.

#include "db/draw/mcolor.h"
#include "ui/kit/or_btn2part.h"
#include "ui/kit/or_menu_family.h"

#include <QMenu>

#include <memory>

// Colour button: the face is the current colour's swatch and number (below an optional
// picture). Palette mode lists the pen and extended colours, the used colours shared with the
// colour combos, the current colour when it is in no list (502) and the picker (501); table
// mode lists the caller's colours.
class CorBtnColor : public CorBtn2Part {
public:
    explicit CorBtnColor(QWidget* parent = nullptr);
    // Saves the used-colour list.
    ~CorBtnColor() override;

    // 0: none; 1-4: the pictures 26152, 26151, 26153, 26154 (large toolbar buttons: + 10).
    void SetFaceType(int type);
    // Whether the toolbars use large buttons (the process-wide button size).
    static int (*LargeToolbarButtons)();
    // Palette mode; colourSet non-zero: the eight colours of the RGB colour set.
    void SetColorInf(int colourSet = 0);
    // Table mode with the caller's colours (not owned).
    void SetColorInf(int count, const COLORREF* table);
    void SetMColor(const MCOLOR& colour);
    // The colour of a list index (below 0: the current colour).
    MCOLOR GetMColor(int index = -1) const;

    int GetColorNum() const { return m_nColorNum; }
    const COLORREF* GetColorTable() const { return m_pColorTab; }
    int GetColorSet() const { return m_nColorSet; }
    // The label of the face: "Y" + (index - 255) above 255, the index, or "---" undefined.
    static QString ColorLabel(const MCOLOR& colour);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void DrawButtonFaceEnd(QPainter* dc, const CRect& rect, UINT flags) override;
    int OnMenuBegin(int curSel) override;
    int OnMenuClose(int index) override;

private:
    int SelectIndex(int index);
    QAction* addItem(int command, int before = -1);

    std::unique_ptr<CorMenuColor> m_menu;
    int m_nColorNum = 0;
    const COLORREF* m_pColorTab = nullptr;
    MCOLOR m_current = MCOLOR(-1);
    int m_nColorSet = 0;
};

// Layer button: "L1" ... "L9".
class CorBtnLayer : public CorBtn2Part {
public:
    explicit CorBtnLayer(QWidget* parent = nullptr);
    void OnSelChanged() override;

private:
    std::unique_ptr<QMenu> m_menu;
};

// Pen button: the eight pens with their colours and widths.
class CorBtnLinPen : public CorBtn2Part {
public:
    explicit CorBtnLinPen(QWidget* parent = nullptr);
    void SetPenInf(const MCOLOR* colours, const double* widths);
    void OnSelChanged() override;
    CorMenuPenList* GetPenMenu() const { return m_menu.get(); }

private:
    std::unique_ptr<CorMenuPenList> m_menu;
};

// Line-type button: one item per line type of the caller's table; the caption is the chosen
// item's line-type name.
class CorBtnLinType : public CorBtn2Part {
public:
    explicit CorBtnLinType(QWidget* parent = nullptr);
    // Replaces the items: count line types, numbers from the table (not owned; null: 0, 1, 2 ...).
    void SetLineTypeTab(int count, const int* table = nullptr);
    void OnSelChanged() override;

private:
    std::unique_ptr<CorMenuLinType> m_menu;
    const int* m_pTable = nullptr;
};

// Text-menu button: the lines of a caller's text; the caption is the chosen line up to a tab.
class CorBtnMenu : public CorBtn2Part {
public:
    explicit CorBtnMenu(QWidget* parent = nullptr);
    // One item per line (a trailing line feed adds none); a selection inside the items becomes
    // current.
    void SetMenuText(const QString& text, int selection);
    void OnSelChanged() override;

private:
    std::unique_ptr<QMenu> m_menu;
};

// Real or temporary elements: "実要素", "仮要素", shown as "実", "仮".
class CorBtnRCMode : public CorBtn2Part {
public:
    explicit CorBtnRCMode(QWidget* parent = nullptr);
    void OnSelChanged() override;

private:
    std::unique_ptr<QMenu> m_menu;
};

// Absolute or relative co-ordinates: "絶対座標", "相対座標".
class CorBtnXYMode : public CorBtn2Part {
public:
    explicit CorBtnXYMode(QWidget* parent = nullptr);
    void OnSelChanged() override;

private:
    std::unique_ptr<QMenu> m_menu;
};

// Picture list: no drop part, the whole button opens the menu; the face is the chosen picture.
class CorBtnBmpList : public CorBtn2Part {
public:
    explicit CorBtnBmpList(QWidget* parent = nullptr);
    // Takes the pictures (entries may be null); texts optional.
    void SetBitmap(int count, QImage** bitmaps, const QString* texts = nullptr);
    // Loads the pictures by resource id (none for 0).
    void SetBitmap(int count, const UINT* ids, const QString* texts = nullptr);
    CorMenuBmpList* GetBmpMenu() const { return m_menu.get(); }
    // The face's source size, remembered for the process from the first picture measured.
    static QSize FaceSize();
    static void ResetFaceSize();

    BOOL _LoadImage(BOOL large, QImage& bitmap, CRect& src) override;
    void _FreeImage(QImage& bitmap) override;

private:
    void fill(int count, std::vector<std::unique_ptr<QImage>> bitmaps, const QString* texts);
    std::unique_ptr<CorMenuBmpList> m_menu;
};
