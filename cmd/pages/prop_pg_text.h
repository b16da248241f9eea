#pragma once
// The text modify page (kind 10021, template 6018 "修正"): the string of the selected texts
// and the text modify command's edit modes (0 the string; 1 on a line, 2 spread evenly, 3 left,
// 4 right, 5 centred at a point the user clicks or types). A changed string replaces the
// string of every selected text as one undoable step; a typed point goes to the command as
// its input point.

#include "cmd/pages/prop_page.h"
#include "cmd/pages/sel_curve_cache.h"
#include "db/geom/dvt2d.h"

#include <QString>

class CZlEntGrp;
class CqnComboBox;
class CqnEditML;
class CqnEditP;

// The longest text string in UTF-16 units.
constexpr int kTextStrMax = 65526;

// The work text of the text modify command: the first selected text's string and placement
// point (drawing coordinates).
struct CKSelTextWork {
    QString m_str;
    tagDVT2D m_pt{0.0, 0.0};
};

// What the text page needs of its command.
class CKSelTextEdit {
public:
    virtual ~CKSelTextEdit() = default;
    // The work text, rebuilt from the selection when it changed (or when forced); null without
    // a selected text.
    virtual CKSelTextWork* ckGetSelTextEnt(BOOL force) = 0;
    // The edit mode 0-5.
    virtual int ckGetEditMode() const = 0;
    // Sets the mode (0 while several entities are selected).
    virtual void ckSetEditMode(int mode) = 0;
    // 1 when every selected text has the first one's string.
    virtual int ckIsSameStr() = 0;
    // Replaces the string of every selected text whose string differs by the work text's, as
    // one undoable step; FALSE when nothing changed.
    virtual BOOL ckApplyEdit(int arg) = 0;
};

// The same over an entity group's selection of texts.
class CKSelTextCache : public CKSelTextEdit {
public:
    explicit CKSelTextCache(CZlEntGrp* group) : m_pGroup(group) {}
    CKSelTextWork* ckGetSelTextEnt(BOOL force) override;
    int ckGetEditMode() const override { return m_nMode; }
    void ckSetEditMode(int mode) override;
    int ckIsSameStr() override;
    BOOL ckApplyEdit(int arg) override;
    int ckIsSelChanged(int force) { return m_sel.ckIsSelChanged(m_pGroup, force); }

private:
    CZlEntGrp* m_pGroup;
    CKSelTextWork m_work;
    int m_nMode = 0;
    CKSelSnapshot m_sel;
    bool m_bHasWork = false;
};

class CKPropPgTvText : public CKPropPage {
public:
    static constexpr int IDC_TEXT = 6891, IDC_POS_X = 6827, IDC_POS_Y = 6830, IDC_TEXT_EDIT = 6698,
                         IDC_MODE = 6763;

    CKPropPgTvText();

    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    BOOL ckIsNeedApplyButton() override { return TRUE; }
    void DoEditCheck(UINT id, int how) override;
    void ckUpdatePage(int mode) override;
    BOOL ckApplyPage(int id) override;
    BOOL OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) override;

    double m_dPosX = 0.0;
    double m_dPosY = 0.0;
    QString m_csText;
    int m_nMode = 0;
    int m_nSelCount = 0;
    // The string shown has more than 254 units.
    BOOL m_bLongText = FALSE;

protected:
    void BuildTemplate() override;
    void OnSelchangeMode();
    void OnChangeText();
    void OnKillfocusText();
    void OnTextEdit();

private:
    CKSelTextEdit* textEdit() const;
    int selectionCount() const;
    void setChanged();

    CqnEditML* m_edText = nullptr;
    CqnEditP* m_edPosX = nullptr;
    CqnEditP* m_edPosY = nullptr;
    CqnComboBox* m_cbMode = nullptr;
    bool m_bInited = false;
};
