#pragma once
// The string modify page (kind 10022, template 6037 "修正") of the commands that change the
// string of texts, leaders, balloons and markers: one multi-line string, or an upper and a
// lower row for two-row balloons and markers. Rows split at the first U+E084; a string
// without it is all upper row, as the entity group's row-wise change reads it. A changed
// string goes to every selected entity as one undoable step; a row changed alone leaves each
// entity's other row in place.
//
// Also: the sheet caption of the leader-line modify command by the selection code.

#include "cmd/pages/prop_page.h"
#include "cmd/pages/sel_curve_cache.h"

#include <QString>

class CKOpSelect;
class CZlEntGrp;
class CqnEditJ;
class CqnEditML;

// The upper and the lower row of a string: before and after its first U+E084; without the
// code the whole string is the upper row.
void _kSplitStrRows(const QString& text, QString* upper, QString* lower);
// A two-row string: the upper row, then U+E084 and the lower row when the lower row is not
// empty (an empty upper row included).
QString _kJoinStrRows(const QString& upper, const QString& lower);

// The sheet caption of the leader-line modify command for a selection code of the database
// (ckDetectOpSelEnt): 21-24 the single kinds, 56 and 57 the two-row kinds, 105 both two-row
// kinds, anything else the mixed pointers.
QString _kLlinSheetCaption(int selCode);
// Whether the selection code is of two-row kinds (56, 57, 105).
BOOL _kIsTwoRowSelCode(int selCode);
// Sets the command's two-row mark by the selection code; the caption.
QString _kSetLlinSelCode(CKOpSelect& op, int selCode);

// What the string page needs of its command.
class CKSelStrEdit {
public:
    virtual ~CKSelStrEdit() = default;
    // The first selected entity's string copied into the command's string (empty without
    // one); that string.
    virtual QString ckGetSelStr(int arg) = 0;
    // 1 when every selected entity has the first one's string.
    virtual int ckIsSameStr() = 0;
    // Bit 1: the selected entities' upper rows differ from the first one's, bit 2: their lower
    // rows; 0 when the first string is empty or an entity has no string.
    virtual int ckGetStrRowDiff() = 0;
    // The command's string (what an apply writes).
    virtual void ckSetEditStr(const QString& text) = 0;
    // Flags 0: every selected entity whose string differs takes the command's string. From 16:
    // the row bits (flags & 15) equal to ckGetStrRowDiff() or both set give the whole string,
    // bit 1 alone only the upper row, bit 2 alone only the lower row. One undoable step;
    // FALSE when nothing changed.
    virtual BOOL ckApplyStrEdit(int flags) = 0;
    // The page shows two rows.
    virtual BOOL ckIsTwoRows() = 0;
};

// The same over an entity group's selection.
class CKSelStrCache : public CKSelStrEdit {
public:
    explicit CKSelStrCache(CZlEntGrp* group) : m_pGroup(group) {}
    QString ckGetSelStr(int arg) override;
    int ckIsSameStr() override;
    int ckGetStrRowDiff() override;
    void ckSetEditStr(const QString& text) override { m_str = text; }
    BOOL ckApplyStrEdit(int flags) override;
    BOOL ckIsTwoRows() override { return m_bTwoRows; }
    const QString& ckGetEditStr() const { return m_str; }

    BOOL m_bTwoRows = 0;

private:
    CZlEntGrp* m_pGroup;
    QString m_str;
};

class CKPropPgTvMark : public CKPropPage {
public:
    static constexpr int IDD = 6037;
    static constexpr int IDC_TEXT = 6891, IDC_UPPER_LABEL = 6968, IDC_UPPER = 6904, IDC_LOWER_LABEL = 6969,
                         IDC_LOWER = 6905, IDC_TEXT_EDIT = 6698;
    static constexpr int kTextMax = 254;

    CKPropPgTvMark();

    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    BOOL ckIsNeedApplyButton() override { return TRUE; }
    BOOL ckIsNeedStyLoadButton() override { return FALSE; }
    BOOL ckIsUpdateOnShow() override { return FALSE; }
    void DoEditCheck(UINT id, int how) override;
    void ckUpdatePage(int mode) override;
    BOOL ckApplyPage(int id) override;
    BOOL OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) override;
    // The page's window goes (it leaves its sheet): the next initialisation counts the
    // selection as new and resets the edits.
    void OnDestroy();

    QString m_csText;
    QString m_csUpper;
    QString m_csLower;
    BOOL m_bUpperChanged = FALSE;
    BOOL m_bLowerChanged = FALSE;
    int m_nSelCount = 0;
    BOOL m_bInitDone = FALSE;

protected:
    void BuildTemplate() override;
    // A page taken off its sheet's window runs OnDestroy.
    bool event(QEvent* e) override;
    void OnTextEdit();
    void OnChangeText();
    void OnKillfocusText();

private:
    CKSelStrEdit* strEdit() const;
    BOOL twoRows() const;
    int selectionCount() const;
    void setChanged();

    CqnEditML* m_edText = nullptr;
    CqnEditJ* m_edUpper = nullptr;
    CqnEditJ* m_edLower = nullptr;
};
