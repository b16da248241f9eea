#pragma once
// CKPagSetBase: the base of the pages of the environment and initial-value sheets. A page
// edits the sheet's class-wide working copy and reloads from it whenever it becomes active;
// the initial-value pages add loading and saving one family of defaults through a setting
// file (the sheet's load and save buttons, the right-button style menu) and, when the sheet
// takes values over from a picked entity, one take-over mark per item:
//   0x00 the entity's value equals the current default (no undefined entry offered),
//   0x11 the values differ and the item stays undefined (the current default stays),
//   0x01 the values differ and the entity's value is taken over.
// Also the building blocks the pages' templates share.

#include "platform/win_types.h"
#include "ui/kit/qn_page.h"

#include <QString>

#include <functional>
#include <initializer_list>
#include <vector>

class CZlBase;
class CZlDef;
class CkColorComboBox;
class CkFontComboBox;
class CkLinestyleComboBox;
class CqnComboBox;
class QCheckBox;
class CqnEdit;
class QGridLayout;
class QLabel;
class QMouseEvent;
class QWidget;

class CKPagSetBase : public CqnPropertyPage {
public:
    // The sheet's load and save buttons, and the style menu's commands.
    static constexpr UINT ID_FAMILY_SAVE = 100, ID_FAMILY_LOAD = 102;
    static constexpr UINT ID_STYLE_LOAD = 25001, ID_STYLE_SAVE = 25003;
    static constexpr UINT IDR_STYLE_MENU = 26166;
    // Take-over marks.
    static constexpr BYTE kMarkSame = 0x00, kMarkUndef = 0x11, kMarkTaken = 0x01;

    CKPagSetBase(UINT templateId, const QString& caption);
    ~CKPagSetBase() override;

    // Reloads the page from the working copy; 1.
    BOOL OnSetActive() override;
    // Leaving a page is refused while an edit holds an invalid value or the exchange fails.
    BOOL OnKillActive() override;

    // ---- The page operations the sheets call
    // Loads the members and controls from the working copy.
    virtual void ckShowWorkValues();
    // Same-as mode: marks every differing item undefined and shows the marks.
    virtual void ckClearPicks();
    // Same-as mode: copies every item marked 0x01 into the target copy; 0.
    virtual int ckApplyPicks();
    // Same-as mode: takes every differing item over.
    virtual void ckPickAll();

    // The family of the page's load and save (-1: none).
    virtual int ckFamily() const { return -1; }
    // Loads or saves the family (nothing in the same-as mode or without a family), then reloads.
    virtual void ckLoadFamily();
    virtual void ckSaveFamily();

    // Commands 102, 100, 25001 and 25003.
    BOOL OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) override;

    // The take-over mark of the item shown by control id (0 when it has none).
    BYTE ckGetMark(int id) const;
    // The style menu at the screen point (right button released over the page).
    void ckShowStyleMenu(const QPoint& screenPos);

    // ---- Template building blocks
    // A label (its caption's mnemonic groups shown as mnemonics; id when labelId is given) and
    // the control in one grid row.
    static QLabel* addRow(QGridLayout* grid, int row, int col, const QString& label, QWidget* control, int labelId = 0);
    static CqnEdit* makeEdit(QWidget* parent, int id);
    static CqnComboBox* makeCombo(QWidget* parent, int id, std::initializer_list<const char16_t*> items);
    static CqnComboBox* makePenCombo(QWidget* parent, int id);
    // The mode-0 "オン"/"オフ" combo.
    static CqnComboBox* makeOnOff(QWidget* parent, int id);
    static QCheckBox* makeCheck(QWidget* parent, int id, const QString& caption);
    // A colour combo (Initialize(mode, 0, 1) once it has its parent).
    static CkColorComboBox* makeColor(QWidget* parent, int id, int mode);
    // The line-style combo of 16 styles.
    static CkLinestyleComboBox* makeLineStyle(QWidget* parent, int id);
    static CkFontComboBox* makeFont(QWidget* parent, int id);

protected:
    // The initial-value sheet's mode (1 for the environment pages).
    static int initMode();
    static bool sameAs() { return initMode() == 0; }
    static CZlBase* initBase();
    static CZlDef& wrk();
    static CZlDef& def();

    // One take-over item: the control that shows it, whether the entity's value differs from
    // the default, and the copy of the entity's value into the target copy.
    struct PickItem {
        int id;
        std::function<bool()> differs;
        std::function<void()> take;
        BYTE mark = 0;
    };
    void addPick(int id, std::function<bool()> differs, std::function<void()> take);
    void clearPickItems() { m_picks.clear(); }
    // Applies the marks to their controls: the undefined entry offered and shown by bit 0,
    // then the undefined state by bit 4.
    void applyMarks();
    // The undefined states the user chose, read back into bit 4 of the differing items.
    void readMarks();
    // Locks a control against editing (combos: selection lock, font combos: SetLock, edits:
    // input lock).
    void lockCtl(int id);
    // Value kind and range of the kit edit id (factor 1).
    void setEditRange(int id, int kind, double min, double max);
    // The combo's index (-1 without a combo).
    int comboSel(int id) const;
    // The font rule: stroke font (0) disables bold and italic and enables spacing and slant
    // (and the extra controls); any other font the reverse. The width follows spacing only while
    // the drawing draws system fonts at the height (its Windows-font width 0).
    void fontRule(int fontId, std::initializer_list<int> boldItalic, int widthId, std::initializer_list<int> spacing);

    // Angles: degrees shown at the angle decimals (at most 9), written back in radians only
    // when the shown value changed.
    static double angDeg(double rad);
    static void angStore(double deg, double& rad);

    void mouseReleaseEvent(QMouseEvent* e) override;

    std::vector<PickItem> m_picks;
};
