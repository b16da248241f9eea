#pragma once
// The style pages of the select-and-modify commands: the attributes every entity has (colour,
// virtual-line colour, pen, real or construction entity, line type, layer and, for some kinds,
// a second colour and pen), shown for the selection with an undefined state where the selected
// entities differ, and handed to the command, which changes the selection as one undoable
// edit. CKPropPgStyleB (kind 10002, template 6025) and the pages that add the attributes of
// holes (CKPropPgStyleH, 10015, template 6027), leader pointers (CKPropPgStyleM, 10017, 6030)
// and texts (CKPropPgStyleT, 10020, 6025); the dimension page (10016, 6028) builds on the same
// base in prop_pg_style_dim.h.
//
// Shared here as well: the check maps that the pages and the modify commands share (one each
// for the program), the saved copies a page takes at opening and puts back on "元に戻す", the
// style-file read by family and the style context menus 504 and 509.

#include "cmd/ops/core/operate.h"
#include "cmd/pages/prop_page.h"
#include "cmd/pages/sel_curve_cache.h"
#include "db/core/ent_attr.h"
#include "db/core/ent_attr_map.h"
#include "db/draw/mcolor.h"
#include "db/text/dim_attr.h"
#include "db/text/font.h"
#include "db/text/ptr_attr.h"

#include <QPoint>
#include <QString>

#include <initializer_list>

class CZlDef;
class CZlBase;
class CZlEntGrp;
class QGridLayout;

// ---- the shared check maps ----
// The attribute map of the select-and-modify commands (CKOpSelect::ckSharedAttrMap).
_CZlEntAttrMAP& ckStyleAttrMap();
// The font map of texts, of dimensions and of leader pointers.
_CZlFontMap& ckTextFontMap();
_CZlFontMap& ckDimFontMap();
_CZlFontMap& ckPtrFontMap();
// The dimension check map and the pointer check map.
_CZlDimExMap& ckDimExMap();
_CZlPointerMap& ckPointerMap();

// Copies of the shared maps taken when a page opens, put back by "元に戻す".
class CKSavedStyleMaps {
public:
    enum : unsigned { kAttr = 0x01, kTextFont = 0x02, kDimFont = 0x04, kDimEx = 0x08, kPointer = 0x10, kPtrFont = 0x20 };
    // Copies the maps named by which (the others are no longer restored).
    void ckSave(unsigned which);
    // Puts the saved maps back.
    void ckRestore() const;
    unsigned ckSaved() const { return m_uWhich; }
    _CZlEntAttrMAP m_attr;
    _CZlFontMap m_textFont;
    _CZlFontMap m_dimFont;
    _CZlFontMap m_ptrFont;
    _CZlDimExMap m_dimEx;
    _CZlPointerMap m_pointer;

private:
    unsigned m_uWhich = 0;
};

// ---- what the style pages need of a modify command beyond its common attribute ----
// A command that edits fonts, pointer or dimension attributes implements the parts it has;
// the pages find it by dynamic_cast of their command.
class CKSelStyleEdit {
public:
    virtual ~CKSelStyleEdit() = default;
    // The font record of the selection (texts: the work text's font; leader pointers, dimensions
    // and strings: their common font), its map refreshed when the selection changed or force;
    // the font index is global. Null when there is none.
    virtual _CZlFont* ckGetSelFont(BOOL force) { (void)force; return nullptr; }
    // The pointer attributes of the selection (map: ckPointerMap), same rule.
    virtual _CZlPointrerAttr* ckGetSelPtrAttr(BOOL force) { (void)force; return nullptr; }
    // The dimension attributes of the selection (map: ckDimExMap), same rule.
    virtual CZlDimExAttr* ckGetSelDimAttr(BOOL force) { (void)force; return nullptr; }
    // Changes the selected entities for the marked entries of the command's maps (the font
    // localised for the call) as one undoable step; FALSE when nothing changed.
    virtual BOOL ckApplyStyle() { return FALSE; }
    // The selection holds an entity that is not a leader line (type 21).
    virtual BOOL ckSelHasNonLeader() { return TRUE; }
    // The dimension command's typed value: its mark, the value handed over, and the apply of
    // its cached modify values.
    virtual BOOL ckIsValueEditFlag() { return FALSE; }
    virtual void ckSetValueEditFlag(BOOL on) { (void)on; }
    virtual void ckSetEditValue(double value) { (void)value; }
    virtual void ckApplyEditValues() {}
};

// The style side of a modify command over an entity group's selection: the selection's font
// (slot 0, global font index) under the font map it is given, and with pointers its pointer
// attributes under ckPointerMap; each re-read when the selection changed or a read is forced,
// applied to the selection as one undoable step.
class CKSelStyleCache : public CKSelStyleEdit {
public:
    CKSelStyleCache(CZlEntGrp* group, _CZlFontMap* fontMap, bool pointers)
        : m_pGroup(group), m_pFontMap(fontMap), m_bPointers(pointers) {}
    _CZlFont* ckGetSelFont(BOOL force) override;
    _CZlPointrerAttr* ckGetSelPtrAttr(BOOL force) override;
    BOOL ckApplyStyle() override;
    BOOL ckSelHasNonLeader() override;

private:
    CZlEntGrp* m_pGroup;
    _CZlFontMap* m_pFontMap;
    bool m_bPointers;
    _CZlFont m_font;
    _CZlPointrerAttr m_attr;
    CKSelSnapshot m_selFont, m_selAttr;
    bool m_bFont = false, m_bAttr = false;
};

// ---- style files and menus ----
// Lets the user choose a setting file of the family (0 all items, 1 holes, 4 texts, 5
// dimensions, 7 pointers; allItems also offers the all-items kind) and reads it into def: the
// family read (0: an all-items file), -1 when cancelled or unreadable.
int ckReadStyleFile(CZlBase* base, QWidget* parent, int family, int allItems, CZlDef& def);
// The style menu (504: "ｽﾀｲﾙ読込", "元に戻す"; 509: "ｽﾀｲﾙ全読込" first) tracked at the screen
// point for the page; the command chosen (0: none).
UINT ckTrackStyleMenu(QWidget* page, UINT menuId, const QPoint& screenPos);

// The undefined state of a kit edit or combo (a flat combo's too); false for other widgets.
bool ckIsCtrlUndef(QWidget* control);
void ckSetCtrlUndef(QWidget* control, bool undefined);

// Builds a style page's controls: label and control rows down the first column, then the next,
// fitted into the page (ckFitStyleRows) by finish.
class CKStyleRows {
public:
    CKStyleRows(QWidget* page, int rowsPerColumn);
    // The control with its id and label; the control.
    QWidget* add(const char16_t* label, QWidget* control, int id);
    void list(const char16_t* label, int id, std::initializer_list<const char16_t*> items);
    void onoff(const char16_t* label, int id);
    void edit(const char16_t* label, int id);
    void font(const char16_t* label, int id);
    void finish();
    QGridLayout* grid() const { return m_pGrid; }

private:
    QWidget* m_pPage;
    QGridLayout* m_pGrid;
    int m_nRows;
    int m_nRow = 0, m_nCol = 0;
};

// Lays out a style page's grid of label and control rows within the page's fixed template size:
// narrow margins, the rows sharing the height, the controls sharing the width of their columns.
void ckFitStyleRows(QWidget* page, QGridLayout* grid, int rows);

// Indexes from the stored values and back: pens, line types and layers count from 1, the
// virtual-line colour codes from 17; construction mode 2 is a construction entity.
constexpr int kStyleColorCBase = 17;

// ---- the pages with the style menu ----
// A page whose right button shows the style menu (504 or 509): "ｽﾀｲﾙ全読込" runs
// ckLoadAllStyle, "ｽﾀｲﾙ読込" OnStyleLoad, "元に戻す" ckRevertStyle.
class CKPropPgStyleMenu : public CKPropPage {
public:
    static constexpr UINT ID_STYLE_LOADALL = 1551, ID_STYLE_LOAD = 1552, ID_STYLE_REVERT = 1553;

    CKPropPgStyleMenu(UINT templateId, UINT captionId) : CKPropPage(templateId, captionId) {}
    BOOL OnCommand(UINT id, UINT code, QWidget* control) override;
    // The context menu at a point of the page (nothing without a command).
    virtual void OnStyleMenu(const QPoint& pos);
    // "元に戻す" and "ｽﾀｲﾙ全読込" (nothing here).
    virtual void ckRevertStyle() {}
    virtual void ckLoadAllStyle() {}

protected:
    virtual UINT ckStyleMenuID() const { return 509; }
    // The right button shows the style menu on release, not the command's menu.
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    // The command's style side, or null.
    CKSelStyleEdit* styleEdit() const { return dynamic_cast<CKSelStyleEdit*>(m_pOpe); }
    // The number of selected entities of the command's drawing.
    int selectionCount() const;
    // The command is the select command (1011).
    bool inSelectCommand() const;
    // Sets the changed flag and the Apply state.
    void setChanged();
    // The document shows the sheet of the current command again.
    void reshowSheet();
    // After the maps were put back: the page refreshed from the command with the changed flag
    // clear (a refresh while it is set would store the page's values and check the map bytes
    // just restored), the Apply state, the sheet re-shown.
    void refreshRestored();
    // The Apply and style-load buttons of the font pages: Apply shown for a command that waits
    // for it; enabled by the changed flag in the select command, always elsewhere; the style
    // load for a command that applies at once (not the select command).
    BOOL fontPageNeedsApply() { return m_pOpe ? m_pOpe->ckIsSelFlag() : FALSE; }
    BOOL fontPageEnablesApply() { return !m_pOpe ? FALSE : inSelectCommand() ? m_bChanged : TRUE; }
    BOOL fontPageNeedsStyLoad() { return (!m_pOpe || inSelectCommand() || fontPageNeedsApply()) ? FALSE : TRUE; }
};

// ---- the attribute style page ----
class CKPropPgStyleB : public CKPropPgStyleMenu {
public:
    static constexpr int IDC_COLOR1 = 6738, IDC_COLORC = 6741, IDC_PEN1 = 6739, IDC_MODE = 6742, IDC_LTYPE = 6740,
                         IDC_LAYER = 6749, IDC_COLOR2 = 6752, IDC_PEN2 = 6756;
    static constexpr UINT kLayerRangeMsg = 2116;

    CKPropPgStyleB();
    ~CKPropPgStyleB() override;

    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    // CKOpSelK::ckIsSelFlag of the command; FALSE without one.
    BOOL ckIsNeedApplyButton() override;
    // FALSE without a command or in the select command; else TRUE when the command is not 1006
    // and the page needs no Apply button.
    BOOL ckIsNeedStyLoadButton() override;
    BOOL ckIsEnableStyLoadButton() override { return ckIsNeedStyLoadButton(); }
    // "ｽﾀｲﾙ読込": the all-items defaults for the applicable general attributes.
    void OnStyleLoad() override;
    // The kit's Enter handling, then a value change of the layer field.
    void DoEditEntkey(UINT id) override;
    // The changed flag and the Apply state.
    void DoCombChxState(UINT id) override;
    BOOL ckIsUpdateOnShow() override { return FALSE; }
    void ckUpdatePage(int mode) override;
    // FALSE on an input error; the display filter after a layer choice; the checked attributes
    // applied (Apply button, or a control when the command does not wait for Apply).
    BOOL ckApplyPage(int id) override;
    BOOL OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) override;
    // "元に戻す": the maps as at opening, the page refreshed from the command.
    void ckRevertStyle() override;

    // ---- helpers ----
    // Between the members and an attribute record under a map: load (save FALSE) sets the
    // undefined and disabled states from the map, save writes every applicable, defined member
    // and checks its byte. TRUE.
    BOOL ckExchangeAttr(BOOL save, _CZlEntAttr* attr, _CZlEntAttrMAP* map);
    // The command's common attribute with the shared map (nothing without one).
    void ckLoadAttr(BOOL save);
    // Construction entities: colours, pens and line type disabled, virtual-line colour enabled;
    // real entities the reverse. Controls whose attribute does not apply stay as they are.
    void ckEnableByMode();
    // Whether the template has the control.
    bool ckHasCtrl(int id) const;

    MCOLOR m_mcColor1{0};
    int m_nColorC = 0;
    int m_nPen1 = 0;
    int m_nMode = 0;
    int m_nLType = 0;
    int m_nLayer = 0;
    MCOLOR m_mcColor2{0};
    int m_nPen2 = 0;
    int m_nSelCount = 0;
    BOOL m_bLayerChanged = FALSE;
    CKSavedStyleMaps m_saved;

protected:
    // A page of another template (6027, 6028, 6030).
    explicit CKPropPgStyleB(UINT templateId);
    void BuildTemplate() override;

    // The controls of a style template with the labels of its eight rows (6738, 6741, 6739,
    // 6742, 6740, 6749, 6752, 6756; null: the row is absent); the grid for further controls.
    QGridLayout* buildStyleTemplate(const char16_t* const labels[8]);
    // The menu of the page's context menu (504; the dimension, pointer and text pages 509).
    UINT ckStyleMenuID() const override { return 504; }
    // The help topic's command (6025; 6027, 6028, 6030 on the other pages).
    virtual UINT ckHelpCommand() const { return 6025; }
    // The line-type combo's last initialisation option (the hole page 0).
    virtual int ckLineTypeOption() const { return 1; }
    // Dimension page: its dialogs made at initialisation, and a value typed in its detail
    // dialog handed to the command on apply.
    virtual void ckCreateDialogs() {}
    virtual void ckHandTypedValue() {}
    // Whether colour 2 and pen 2 can be enabled for the selection.
    virtual bool ckSecondApplies() { return true; }

    // The combo leaves its undefined state (the style loads).
    void leaveUndef(int id);
    // The general defaults of def into the members whose attributes apply: colour 1, pen and
    // line type (real entities' attributes) when real, virtual-line colour and real/virtual.
    void takeGeneralDefaults(const CZlDef& def, bool colourPenLType, bool lineType);
    // After a style load: the changed flag, the controls loaded, the page applied when it has
    // the style-load button, the enable rules and the sheet re-shown.
    void finishStyleLoad();
    // A value change of a control: the changed flag, then ckApplyPage(id).
    void onValueChange(int id);
    // The layer field's text: the layer selected, or message 2116 and the previous layer;
    // FALSE when refused.
    BOOL onLayerChoice();
    // The help topic for the selection (after a load).
    void chooseHelp(const _CZlEntAttrMAP& map);
};

// The hole style page: centre-line colour and pen.
class CKPropPgStyleH : public CKPropPgStyleB {
public:
    CKPropPgStyleH();
    BOOL OnInitDialog() override;
    // A hole file: the centre-line colour and pen; an all-items file: the general attributes.
    void OnStyleLoad() override;

protected:
    void BuildTemplate() override;
    UINT ckHelpCommand() const override { return 6027; }
    int ckLineTypeOption() const override { return 0; }
};

// The leader pointer style page: pointer colour and pen, text colour and pen.
class CKPropPgStyleM : public CKPropPgStyleB {
public:
    CKPropPgStyleM();
    BOOL OnInitDialog() override;
    void OnStyleLoad() override;
    // The pointer defaults into the command's pointer attributes and font, their map bytes
    // checked.
    void ckLoadAllStyle() override;

protected:
    void BuildTemplate() override;
    UINT ckStyleMenuID() const override { return 509; }
    UINT ckHelpCommand() const override { return 6030; }
    // Not for a selection of leader lines alone.
    bool ckSecondApplies() override;
    // The pointer style load: the family read (-1: nothing), the defaults in def.
    int loadPointerStyle(CZlDef& def);
};

// The text style bar page: the attribute page whose "ｽﾀｲﾙ全読込" takes the text defaults
// into the work text's font.
class CKPropPgStyleT : public CKPropPgStyleB {
public:
    CKPropPgStyleT();
    BOOL OnInitDialog() override;
    void ckLoadAllStyle() override;
    void ckRevertStyle() override;

protected:
    UINT ckStyleMenuID() const override { return 509; }

private:
    CKSavedStyleMaps m_savedFont;
};

// The text defaults of def into a font record (global font index through the drawing);
// the map bytes 0-5 and 8-12 checked when map is given.
void ckTextDefaultsToFont(CZlBase* base, const CZlDef& def, _CZlFont& font, _CZlFontMap* map);
// The pointer defaults of def into pointer attributes and a font; the pointer map bytes 0-4
// and the font map bytes 1-5, 8 and 10-12 checked when the maps are given.
void ckPointerDefaultsToStyle(CZlBase* base, const CZlDef& def, _CZlPointrerAttr& attr, _CZlFont& font,
                              _CZlPointerMap* attrMap, _CZlFontMap* fontMap);
