#pragma once
// The attribute filter: CDlgFilterSheet, the modal sheet "フィルタ" with its one page
// CPagFiltAttr (template 6100), which edits the drawing's stored selection filter by entity
// kind, colour, pen, line type, layer range and group. The kind, colour, pen and line-type
// lists and their mapping to a filter record are shared with the display filter dialog; the
// page's fields and record logic (CFiltAttrForm) with the stand-alone attribute dialog.

#include "platform/win_types.h"
#include "ui/kit/check_list.h"
#include "ui/kit/prop_sheet.h"
#include "ui/kit/qn_page.h"

#include <QLabel>
#include <QString>

#include <functional>
#include <vector>

class CZlBase;
class CZlEnt;
class CZlEntGrp;
class CqnEdit;
class QEventLoop;
class QBoxLayout;
class QGridLayout;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class _CZlFilterECPLLG;
class _CZlFilterEV;
class _CZlFilterProp;

namespace tvfilt {

inline constexpr int kKindRows = 20;
inline constexpr int kColours = 263;

// Caption of kind row r (0-19).
QString kindCaption(int row);
// 1 when every kind byte of the row is on.
int kindRowOn(const _CZlFilterECPLLG& f, int row);
// Sets every kind byte of the row to on (1) or off (0).
void setKindRow(_CZlFilterECPLLG& f, int row, int on);
// The kind row an entity is a guide for, -1 for none.
int kindRowOfEnt(CZlEnt* e);
// The colour flag (palette index - 1) of each row of the colour list filled from the used
// map: 1-8, 256-263, then each used colour 9-255.
std::vector<int> colourRowFlags(const BYTE* used);
// The row of colour flag c in that list, -1 when it has none.
int colourRowOf(int flag, const BYTE* used);

// A check list of the filters: a press on a row's check box turns it (and, when the row is
// selected, every selected enabled row) to the next state; Space does the same for the
// current row. Rows may be disabled. The owner hears of each change through onCheckChange.
class CFiltCheckList : public CkCheckboxListCtrl {
public:
    explicit CFiltCheckList(QWidget* parent = nullptr);
    // Three states (checked, indeterminate, unchecked) instead of two.
    void SetThreeState(bool on) { m_bThree = on; }
    void EnableRow(int row, bool enable);
    bool IsRowEnabled(int row) const;
    // Every row checked (1) or unchecked (0).
    void SetAllChecks(int check);
    bool AllChecked() const;
    // The items keep their check states, but only this list changes them.
    void TakeChecks();
    // The row's check box rectangle in viewport coordinates.
    QRect CheckRect(int row) const;
    // Clears the selection and selects the row (no change when row < 0).
    void SelectOnly(int row);

    std::function<void()> onCheckChange;

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void Toggle(int row);
    bool m_bThree = false;
};

// The four lists of a filter dialog: the 20 kind captions, the colours with the used map, the
// 8 pens and the 16 line types, whose checks only the lists themselves change.
void fillLists(const BYTE* used, CFiltCheckList* kind, CFiltCheckList* colour, CFiltCheckList* pen,
               CFiltCheckList* ltype);
// Checks the rows from the record (a null list is left alone).
void loadLists(const _CZlFilterECPLLG& f, const BYTE* used, CFiltCheckList* kind, CFiltCheckList* colour,
               CFiltCheckList* pen, CFiltCheckList* ltype);
// Writes every row into its bytes (a null list writes nothing); colour flags without a row
// are left as they are.
void storeLists(_CZlFilterECPLLG& f, const BYTE* used, CFiltCheckList* kind, CFiltCheckList* colour,
                CFiltCheckList* pen, CFiltCheckList* ltype);

// One column of a filter dialog's template: the clickable label over its check list.
CFiltCheckList* addListColumn(QWidget* owner, QGridLayout* grid, int col, UINT labelId, const QString& label,
                              UINT listId, DWORD style, QSize size);

// A label that reports a press as STN_CLICKED to its owner (SS_NOTIFY).
class CFiltLabel : public QLabel {
public:
    CFiltLabel(const QString& text, QWidget* parent);

protected:
    void mousePressEvent(QMouseEvent* e) override;
};

} // namespace tvfilt

namespace tvfilt {

// The fields of template 6100 and the record they edit, shared by the sheet's page and the
// stand-alone attribute dialog; the host is the page or dialog that shows them.
class CFiltAttrForm {
public:
    enum : UINT {
        IDC_SIMILAR = 7008, IDC_ALLON = 7009, IDC_ALLOFF = 7010,
        IDC_LAYER_ON = 7111, IDC_GROUP_ON = 7112, IDC_SYMB_MEMBER = 7113,
        IDC_LAYER = 7219, IDC_GROUP = 7220,
        IDC_KIND = 7302, IDC_COLOR = 7303, IDC_PEN = 7304, IDC_LTYPE = 7305,
        IDC_KIND_LABEL = 7399, IDC_COLOR_LABEL = 7400, IDC_PEN_LABEL = 7401, IDC_LTYPE_LABEL = 7402
    };
    // The kind row of the symbols (the only one offered in symbol-only mode).
    static constexpr int kSymbolRow = 12;

    explicit CFiltAttrForm(CqnDlgBase& host) : m_host(host) {}
    virtual ~CFiltAttrForm() = default;

    // Guide group = 1 + the lowest set bit of the group bits, 0 without one.
    void ckSetSimilarGroup(DWORD groupBits);

    // The controls from the record; the guides are highlighted and override the layer text
    // and group number shown.
    void InitData();
    // All On / All Off: every list (the kinds not in symbol-only mode) and the three switches.
    void OnButtonAllon() { setAll(1); }
    void OnButtonAlloff() { setAll(0); }
    // The guide rows checked, the layer switch (and with a guide group the group switch) on.
    void OnButtonSelSimilar();
    void OnCheckLayer();
    void OnCheckGroup();
    // A list's selection changed: its guide row stays the only highlighted one.
    void OnSelChangeObj() { keepGuide(m_lstKind, m_nSimKind); }
    void OnSelChangeColor() { keepGuide(m_lstColor, m_nSimColor); }
    void OnSelChangePen() { keepGuide(m_lstPen, m_nSimPen); }
    void OnSelChangeLine() { keepGuide(m_lstLType, m_nSimLType); }

    QLineEdit* m_edLayer = nullptr;
    CqnEdit* m_edGroup = nullptr;
    int m_bGroup = 0;
    int m_bLayer = 0;
    UINT m_nGroup = 1;
    int m_bSymbMember = 0;
    QString m_strLayer = QStringLiteral("1");
    CFiltCheckList* m_lstKind = nullptr;
    CFiltCheckList* m_lstColor = nullptr;
    CFiltCheckList* m_lstPen = nullptr;
    CFiltCheckList* m_lstLType = nullptr;
    _CZlFilterECPLLG* m_pFilter = nullptr;
    BYTE m_abColorUsed[kColours] = {};
    int m_bSymbolOnly = 0;
    int m_bHasSimilar = 0;
    int m_nSimKind = -1;
    int m_nSimColor = -1;
    int m_nSimPen = -1;
    int m_nSimLType = -1;
    int m_nSimLayer = 0;
    int m_bOffsetKinds = 0;
    int m_nSimGroup = 0;

protected:
    // The four labelled lists, the hidden symbol-components check and the layer and group
    // row, added to column; the row is returned for the host's own buttons.
    QHBoxLayout* buildForm(QWidget* owner, QBoxLayout* column);
    void exchange(CDataExchange* pDX);
    // Fills the lists (with the offset switch only rows 1-3 of the kinds stay enabled) and
    // loads the controls from the members and the record.
    void initForm();
    // Takes and checks the controls and writes the record; false (record untouched) on a kit
    // input error, a group number outside 1-10 with the switch on (message 2030) or a bad
    // layer text.
    bool storeRecord();
    void setAll(int check);
    // A click on one of the form's buttons or switches; false for other ids.
    bool onFormClick(UINT id);
    // The guide row stays the only highlighted row of the list.
    void keepGuide(CFiltCheckList* list, int guide);
    int guideOf(const CFiltCheckList* list) const;

private:
    CqnDlgBase& m_host;
};

} // namespace tvfilt

class CPagFiltAttr : public CqnPropertyPage, public tvfilt::CFiltAttrForm {
public:
    enum : UINT { IDD = 6100 };

    explicit CPagFiltAttr(QWidget* parent = nullptr);
    ~CPagFiltAttr() override;

    void ckSetDlgData(int symbolOnly, CZlEnt* guide, int offsetKinds);
    void ckClearChkObj();

    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnSetActive() override;
    void OnChxCheckObj();
    void OnStnClickedEntity();
    void OnStnClickedColor();
    void OnStnClickedPen();
    void OnStnClickedLType();

    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) override;

    tvfilt::CFiltCheckList* KindList() const { return m_lstKind; }
    tvfilt::CFiltCheckList* ColorList() const { return m_lstColor; }
    tvfilt::CFiltCheckList* PenList() const { return m_lstPen; }
    tvfilt::CFiltCheckList* LTypeList() const { return m_lstLType; }

    int m_bError = 0;

protected:
    void BuildTemplate() override;

private:
    void toggleList(tvfilt::CFiltCheckList* list);
};

class CDlgFilterSheet : public CkPropertySheetVarFont {
public:
    enum : UINT { IDC_ONALL = 21, IDC_OFFALL = 22 };

    CDlgFilterSheet(UINT captionId, QWidget* parent = nullptr, UINT selectPage = 0);
    CDlgFilterSheet(const QString& caption, QWidget* parent = nullptr, UINT selectPage = 0);
    ~CDlgFilterSheet() override;

    // The drawing whose filter the sheet edits.
    static CZlBase* sm_pcZlBase;
    static int sm_bModify;

    // Symbols only, the guide entity (null: none), the offset command's kinds, the edited
    // group (not used).
    void ckSetDlgData(int symbolOnly, CZlEnt* guide, int offsetKinds, CZlEntGrp* grp);
    // What the last ckSetDlgData handed over: the guide entity, symbols only, the offset kinds.
    CZlEnt* ckGetTemplateEnt() const { return m_pTemplateEnt; }
    int ckIsSymbolMode() const { return AttrPage() ? AttrPage()->m_bSymbolOnly : 0; }
    int ckGetOffsetMode() const { return AttrPage() ? AttrPage()->m_bOffsetKinds : 0; }
    void ckSetAttrFilter(_CZlFilterECPLLG* filter);
    void SetHelpID(int id) { m_nHelpID = id; }
    int GetHelpID() const { return m_nHelpID; }
    void coOnSetActivePage(int index);
    void ckSetFilterEV(_CZlFilterEV*) {}
    void ckSetPropFilter(_CZlFilterProp*) {}
    void coOnClearFilterEV() {}
    CPagFiltAttr* AttrPage() const { return m_arPages.empty() ? nullptr : static_cast<CPagFiltAttr*>(m_arPages[0]); }

    // The modal run: the sheet's window, then IDOK or IDCANCEL. With a modal-dialog handler
    // the handler answers the button to press, and a sheet still open then cancels.
    int DoModal();

    BOOL OnInitDialog() override;
    void OnOk();
    void OnHelp();
    void OnBtnOnAll();
    void OnBtnOffAll();
    void OnCancel() override;
    BOOL OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) override;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void InitPages();
    void EndSheet(int code);

    int m_nUnused = 0;
    std::vector<CqnPropertyPage*> m_arPages;
    int m_nHelpID = 0;
    QPushButton* m_btnOnAll = nullptr;
    QPushButton* m_btnOffAll = nullptr;
    QEventLoop* m_pLoop = nullptr;
    CZlEnt* m_pTemplateEnt = nullptr;
};
