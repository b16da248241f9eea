#pragma once
// The items of the command input bar: one object per record of an option bar table, owning
// one flat control of the UI kit. _ckNewRBarItem makes the item of a code; the bar creates its
// control (ckCreate) and destroys it (ckDestroy). Each item carries the value range that the
// command's exchange checks.

#include "cmd/ops/bars/rbar_item_def.h"
#include "platform/geometry.h"
#include "ui/kit/or_btn_family.h"
#include "ui/kit/or_button.h"
#include "ui/kit/or_combo.h"
#include "ui/kit/or_combo_family.h"
#include "ui/kit/or_edit.h"
#include "ui/kit/win_msg.h"

#include <QFrame>
#include <QString>
#include <QStringList>

class CZilDoc;
class QFont;

class CRBI_Base {
public:
    CRBI_Base(double minimum = 0.0, double maximum = 0.0) : m_dMin(minimum), m_dMax(maximum) {}
    virtual ~CRBI_Base() = default;
    CRBI_Base(const CRBI_Base&) = delete;
    CRBI_Base& operator=(const CRBI_Base&) = delete;

    // Creates the control as a child of parent in rect (bar coordinates) with the id; an item
    // may widen rect, and the bar goes on after its right edge. 0 when no control was made.
    virtual BOOL ckCreate(CZilDoc* doc, const CKRBarItemDef& def, const QFont* font, QWidget* parent, CRect& rect,
                          UINT id) = 0;
    virtual QWidget* ckGetWnd() = 0;
    // Destroys the control and deletes the item.
    virtual void ckDestroy() { delete this; }

    // The item's value range; minimum equal to maximum means none.
    bool ckHasRange() const { return m_dMin != m_dMax; }
    double m_dMin;
    double m_dMax;
};

// The item that owns a control (null for a widget that is not an item).
CRBI_Base* _ckRBarItemOf(QWidget* control);
// A new item for the code (low 12 bits), or null for a code without a control.
CRBI_Base* _ckNewRBarItem(UINT code);
// The default tool tip of a code; with flags 0x0020 the value items add ": 右ボタンで確定".
QString _ckGetItemTipText(UINT code, UINT flags);
// The bitmap number an item loads for a record's number: + 500 with large toolbar buttons.
UINT _ckRBarBitmapId(UINT id);
// True while a box left by the person reports its changed text (as its Enter does): the
// handler takes the value but leaves the focus where the person put it.
bool _ckIsLeavingRBarBox();

// ---- the family -------------------------------------------------------------------------

// An item on a control class: the control is the item's window.
template <class Ctrl>
class CRBI_Ctrl : public CRBI_Base, public Ctrl {
public:
    explicit CRBI_Ctrl(double minimum = 0.0, double maximum = 0.0) : CRBI_Base(minimum, maximum), Ctrl(nullptr) {}
    QWidget* ckGetWnd() override { return this; }
};

class CRBI_SepLin : public CRBI_Base, public QFrame {
public:
    CRBI_SepLin() : QFrame(nullptr) {}
    BOOL ckCreate(CZilDoc*, const CKRBarItemDef&, const QFont*, QWidget* parent, CRect& rect, UINT) override;
    QWidget* ckGetWnd() override { return this; }
};

class CRBI_Label : public CRBI_Ctrl<CorLabel> {
public:
    BOOL ckCreate(CZilDoc*, const CKRBarItemDef& def, const QFont* font, QWidget* parent, CRect& rect, UINT id) override;
};

class CRBI_Button : public CRBI_Ctrl<CorButton> {
public:
    BOOL ckCreate(CZilDoc*, const CKRBarItemDef& def, const QFont* font, QWidget* parent, CRect& rect, UINT id) override;
};

class CRBI_CheckBox : public CRBI_Ctrl<CorButton> {
public:
    BOOL ckCreate(CZilDoc*, const CKRBarItemDef& def, const QFont* font, QWidget* parent, CRect& rect, UINT id) override;
};

class CRBI_BtnBmp : public CRBI_Ctrl<CorBtnBmp> {
public:
    BOOL ckCreate(CZilDoc*, const CKRBarItemDef& def, const QFont* font, QWidget* parent, CRect& rect, UINT id) override;
    // The bitmap number asked for (0: none) and whether it loaded.
    UINT m_nBitmapAsked = 0;
    bool m_bBitmapLoaded = false;

protected:
    virtual UINT bitmapOf(const CKRBarItemDef& def) const { return def.data.bitmap; }
    virtual DWORD buttonStyle() const { return BS_PUSHBUTTON; }
    virtual void fitWidth(CRect& rect) const;
};

class CRBI_ChkBmp : public CRBI_BtnBmp {
protected:
    DWORD buttonStyle() const override { return BS_AUTOCHECKBOX; }
};

// Previous and next: bitmaps 9024 and 9025, two thirds as wide as high, frameless.
class CRBI_BtnPrev : public CRBI_BtnBmp {
protected:
    UINT bitmapOf(const CKRBarItemDef&) const override { return 9024; }
    void fitWidth(CRect& rect) const override;
};
class CRBI_BtnNext : public CRBI_BtnPrev {
protected:
    UINT bitmapOf(const CKRBarItemDef&) const override { return 9025; }
};

class CRBI_BtnBmpList : public CRBI_Ctrl<CorBtnBmpList> {
public:
    BOOL ckCreate(CZilDoc*, const CKRBarItemDef& def, const QFont* font, QWidget* parent, CRect& rect, UINT id) override;
    // The bitmap numbers asked for, entry by entry (0: none loaded).
    std::vector<UINT> m_aLoaded;
};

class CRBI_BtnMenu : public CRBI_Ctrl<CorBtnMenu> {
public:
    BOOL ckCreate(CZilDoc*, const CKRBarItemDef& def, const QFont* font, QWidget* parent, CRect& rect, UINT id) override;
};

// Colour buttons: face type (-1 the control's own face) and colour information.
class CRBI_BtnColor : public CRBI_Ctrl<CorBtnColor> {
public:
    explicit CRBI_BtnColor(int faceType = 0, int colorInf = 0) : m_nFaceType(faceType), m_nColorInf(colorInf) {}
    BOOL ckCreate(CZilDoc*, const CKRBarItemDef& def, const QFont* font, QWidget* parent, CRect& rect, UINT id) override;

private:
    int m_nFaceType;
    int m_nColorInf;
};
class CRBI_BtnColorC : public CRBI_BtnColor {
public:
    CRBI_BtnColorC() : CRBI_BtnColor(1, 1) {}
};
class CRBI_BtnColorPen : public CRBI_BtnColor {
public:
    CRBI_BtnColorPen() : CRBI_BtnColor(-1, 1) {}
};
class CRBI_BtnColorT : public CRBI_BtnColor {
public:
    CRBI_BtnColorT() : CRBI_BtnColor(2, 0) {}
};
class CRBI_BtnColorPt : public CRBI_BtnColor {
public:
    CRBI_BtnColorPt() : CRBI_BtnColor(3, 0) {}
};
class CRBI_BtnColorDim : public CRBI_BtnColor {
public:
    CRBI_BtnColorDim() : CRBI_BtnColor(4, 0) {}
};

class CRBI_BtnRCMode : public CRBI_Ctrl<CorBtnRCMode> {
public:
    BOOL ckCreate(CZilDoc*, const CKRBarItemDef& def, const QFont* font, QWidget* parent, CRect& rect, UINT id) override;
};
class CRBI_BtnLinType : public CRBI_Ctrl<CorBtnLinType> {
public:
    BOOL ckCreate(CZilDoc*, const CKRBarItemDef& def, const QFont* font, QWidget* parent, CRect& rect, UINT id) override;
};
class CRBI_BtnPen : public CRBI_Ctrl<CorBtnLinPen> {
public:
    BOOL ckCreate(CZilDoc* doc, const CKRBarItemDef& def, const QFont* font, QWidget* parent, CRect& rect, UINT id) override;
};
class CRBI_BtnLayer : public CRBI_Ctrl<CorBtnLayer> {
public:
    BOOL ckCreate(CZilDoc*, const CKRBarItemDef& def, const QFont* font, QWidget* parent, CRect& rect, UINT id) override;
};
class CRBI_BtnXYMode : public CRBI_Ctrl<CorBtnXYMode> {
public:
    BOOL ckCreate(CZilDoc*, const CKRBarItemDef& def, const QFont* font, QWidget* parent, CRect& rect, UINT id) override;
};

// Edits: Enter posts notification 5 with the item's id to the bar; leaving the edit with a
// changed text sends it at once.
class CRBI_Edit : public CRBI_Ctrl<CorEdit> {
public:
    using CRBI_Ctrl<CorEdit>::CRBI_Ctrl;
    BOOL ckCreate(CZilDoc*, const CKRBarItemDef& def, const QFont* font, QWidget* parent, CRect& rect, UINT id) override;

protected:
    void focusOutEvent(QFocusEvent* e) override;
    // Value edits: lock mode 2 unless the record names one, the input method always off.
    virtual bool isValueEdit() const { return false; }
};
class CRBI_EditValue : public CRBI_Edit {
public:
    using CRBI_Edit::CRBI_Edit;

protected:
    bool isValueEdit() const override { return true; }
};
class CRBI_EditR : public CRBI_EditValue {
public:
    CRBI_EditR() : CRBI_EditValue(1e-6, 1e15) {}
};
class CRBI_EditLen : public CRBI_EditValue {
public:
    CRBI_EditLen() : CRBI_EditValue(1e-6, 1e15) {}
};
class CRBI_EditAngle : public CRBI_EditValue {
public:
    CRBI_EditAngle() : CRBI_EditValue(-360.0, 360.0) {}
};

// Point entry: Enter in the X field posts id + 1, in the Y field id + 2.
class CRBI_EditXY : public CRBI_Ctrl<CorEditXY> {
public:
    BOOL ckCreate(CZilDoc*, const CKRBarItemDef& def, const QFont* font, QWidget* parent, CRect& rect, UINT id) override;
    void DoEnter(BOOL fromY) override;
    void DoNotifyLocked(BOOL notify) override;

private:
    void post(UINT id, UINT code);
    UINT m_nCode = 0;
};

// Drop-down list: the record's "\n"-separated entries, the first selected.
class CRBI_ComboBox : public CRBI_Ctrl<CorComboBox> {
public:
    BOOL ckCreate(CZilDoc*, const CKRBarItemDef& def, const QFont* font, QWidget* parent, CRect& rect, UINT id) override;
};

// Lists of the kit's combo family.
class CRBI_CmbColor : public CRBI_Ctrl<CorCmbColor> {
public:
    BOOL ckCreate(CZilDoc*, const CKRBarItemDef& def, const QFont* font, QWidget* parent, CRect& rect, UINT id) override;
};
class CRBI_CmbLinType : public CRBI_Ctrl<CorCmbLinType> {
public:
    BOOL ckCreate(CZilDoc*, const CKRBarItemDef& def, const QFont* font, QWidget* parent, CRect& rect, UINT id) override;
};
// Layers 1-255 of the drawing, the current layer selected; the selection variant keeps the
// current layer fixed and skips the recomputation of the layer states.
class CRBI_CmbLayer : public CRBI_Ctrl<CorCmbLayer> {
public:
    explicit CRBI_CmbLayer(int variant = 0) : CRBI_Ctrl<CorCmbLayer>(1.0, 255.0), m_nVariant(variant) {}
    BOOL ckCreate(CZilDoc* doc, const CKRBarItemDef& def, const QFont* font, QWidget* parent, CRect& rect, UINT id) override;

private:
    int m_nVariant;
};
class CRBI_CmbLayerSel : public CRBI_CmbLayer {
public:
    CRBI_CmbLayerSel() : CRBI_CmbLayer(1) {}
};
class CRBI_CmbLinStyle : public CRBI_Ctrl<CorCmbLinSty> {
public:
    BOOL ckCreate(CZilDoc* doc, const CKRBarItemDef& def, const QFont* font, QWidget* parent, CRect& rect, UINT id) override;
};
class CRBI_ComboFont : public CRBI_Ctrl<CorCmbFont> {
public:
    BOOL ckCreate(CZilDoc*, const CKRBarItemDef& def, const QFont* font, QWidget* parent, CRect& rect, UINT id) override;
};

// An editable combo that keeps the typed text across its drop-down list.
class CorComboBoxEx : public CorComboBox {
public:
    explicit CorComboBoxEx(QWidget* parent = nullptr) : CorComboBox(parent) {}
    BOOL OnChildNotify(UINT code) override;
    QString m_strSaved;
};

// Remembered-value lists, stored under their name in the value lists ("ZilVList.ini"). Enter
// posts notification 1 (a change); leaving the box with a changed text sends it at once.
class CRBI_ComboR : public CRBI_Base, public CorComboBoxEx {
public:
    CRBI_ComboR(const char16_t* name = u"Radius", double minimum = 1e-6, double maximum = 1e15);
    // Saves the list without measuring.
    ~CRBI_ComboR() override;
    BOOL ckCreate(CZilDoc*, const CKRBarItemDef& def, const QFont* font, QWidget* parent, CRect& rect, UINT id) override;
    QWidget* ckGetWnd() override { return this; }
    void ckLoadValList();
    void ckSaveValList(BOOL measure);
    // EM_SETMODIFY 0 (the exchange read the field): the typed value enters the list.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    const char16_t* m_lpszName;
    int m_nLimit;

protected:
    void focusOutEvent(QFocusEvent* e) override;

private:
    void takeValue();
    void measureDropWidth(const QStringList& texts);
    bool m_bCreated = false;
};
class CRBI_ComboDiameter : public CRBI_ComboR {
public:
    CRBI_ComboDiameter() : CRBI_ComboR(u"Diameter") {}
};
class CRBI_ComboLength : public CRBI_ComboR {
public:
    CRBI_ComboLength() : CRBI_ComboR(u"Length") {}
};
class CRBI_ComboDistPN : public CRBI_ComboR {
public:
    CRBI_ComboDistPN() : CRBI_ComboR(u"DistPN", -1e15, 1e15) {}
};
class CRBI_ComboAngle : public CRBI_ComboR {
public:
    CRBI_ComboAngle() : CRBI_ComboR(u"Angle", -360.0, 360.0) {}
};
class CRBI_ComboScale : public CRBI_ComboR {
public:
    CRBI_ComboScale() : CRBI_ComboR(u"Scale") {}
};
