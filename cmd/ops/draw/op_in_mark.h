#pragma once
// The annotation-mark commands. CKOpInMark holds what the four share: the pointer points with
// their angle constraint, the placement point, a one- or two-line text (typed in the view's
// in-place edit, from the text dialogs or numbered), the automatic terminator kind, the common
// bar controls and the numbering kept right by undo and redo inside the command. The balloon
// (1273), marker (1274), leader line (1272) and leader text (1271, markup 1289) derive from it.

#include "cmd/ops/core/operate.h"
#include "cmd/ops/draw/mark_number.h"
#include "db/core/ent_attr.h"
#include "db/text/baln2.h"
#include "db/text/llin.h"
#include "db/text/ltext.h"
#include "db/text/marker2.h"

#include <QString>

class CKDReg2D;
class CZlDef;
class _CZlFont;

// Controls of the marks' option bars.
enum CKMarkItem : int {
    kMarkItemPrev = 5,
    kMarkItemNext = 6,
    kMarkItemFinish = 7,
    kMarkItemHeight = 31,    // outline height; a leader's terminator size
    kMarkItemWidth = 32,     // outline width
    kMarkItemBalnTerm = 33,  // the balloon's terminator size; the marker's clearance
    kMarkItemBalnClear = 34, // the balloon's clearance
    kMarkItemTextWidth = 35,
    kMarkItemCharPitch = 36,
    kMarkItemLinePitch = 37,
    kMarkItemSlant = 38,
    kMarkItemColourTarget = 41,
    kMarkItemTermKind = 42,
    kMarkItemAngleMode = 46,
    kMarkItemTextDlg = 52,
    kMarkItemStyle = 53,
    kMarkItemBold = 55,
    kMarkItemItalic = 56,
    kMarkItemMode = 61,
    kMarkItemShape = 62,
    kMarkItemMultiLine = 71,
    kMarkItemColour = 103,
    kMarkItemPen = 108,
    kMarkItemFont = 144,
    kMarkItemTextHeight = 171,
    kMarkItemAngle = 174
};
// Notifications of the bar: a choice in a list or combo, a committed edit.
constexpr int kMarkCmdChange = 1;
constexpr int kMarkCmdCommit = 5;

class CKOpInMark : public CKOperate {
public:
    CKOpInMark();
    // Closes the in-place edit without taking its text.
    ~CKOpInMark() override;

    const char* ckClassName() const override { return "CKOpInMark"; }
    BOOL ckSetView(CZilView* view) override;
    BOOL ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                      unsigned autoFlags) override;
    // flag 1: a mark was just made (the next number is shown at once).
    BOOL ckRestart(int flag) override;
    int ckOnStep() override;
    int ckBackStep(int n) override;
    BOOL ckReset(BOOL restart) override;
    UINT ckGetCmdNameID() override { return 10014; }
    UINT ckGetPopupMenuID() override { return 458; }
    BOOL ckIsPmodeEnabled() override;
    UINT ckGetStepMessageID() override;
    void ckOnDefChange(int arg) override;
    void ckOnEditUndo() override;
    void ckOnEditRedo() override;
    BOOL ckIsDbUndoFree() override { return 1; }
    void ckOnMovePoint(UINT flags) override;
    tagDVT2D* ckGetStepBasePointPtr() override;
    void ckOnDrawOpe(CKDC& dc) override;
    BOOL ckGetOpeReg2D(CKDReg2D& region) override;
    void ckUpdateNavi(UINT flags, CZilView* view, int postCursor) override;
    BOOL ckSnapClickPoint(UINT flags, int x, int y, int setCursor) override;
    double ckGetNaviLength(double anglePitch) override;
    BOOL ckGetOptionString(QString& text) override;
    void ckSetOptionString(const QString& text, int keepEnv, int refresh) override;
    int ckOnCmdParam(CKCmdPack* pack) override;
    // The value commands the derived class accepts (ckIsMarkCmdValue) run the common actions.
    void ckSetCmdValue(int index, double value, int mode) override;
    void ckUpdateCmdUI(int index, CCmdUI* cmdUI) override;
    void ckDoRBarExchange(CKRBarExchange* ex) override;

    // ---- added operations ----
    virtual int ckMarkReserved() { return 0; }
    // The template of the current input mode; null here.
    virtual CZlEnt* ckGetMarkEnt() { return nullptr; }
    // The other template of balloon and marker (the one the input mode does not use); null
    // for the others.
    virtual CZlEnt* ckGetMarkEnt2() { return nullptr; }
    // Font records of the one-line and two-line templates; null here.
    virtual _CZlFont* ckGetMarkFont() { return nullptr; }
    virtual _CZlFont* ckGetMarkFont2() { return nullptr; }
    // The constraint angle (degrees) and angle mode; returns whether the constraint is on.
    virtual BOOL ckGetAngleConstraint(double* angle, int* mode);
    // The placement point (index pointer count); height serves the leader text.
    virtual void ckGetMarkPoint(tagDVT2D* out, double height);
    // Builds and adds the mark; 1 when added.
    virtual int ckMakeMarkEnt() { return 0; }
    // Sets the templates' terminator kind; 1 when it changed.
    virtual int ckSetTermKindBySnap(int termKind) {
        (void)termKind;
        return 0;
    }
    // The outline shape of balloons and markers (-1: none), and its change (both templates).
    virtual int ckGetShape() { return -1; }
    virtual void ckSetShape(int shape) { (void)shape; }
    // Whether the command understands value command index (and its bar shows the control).
    virtual bool ckIsMarkCmdValue(int index) const {
        (void)index;
        return false;
    }

    // ---- services ----
    // The numbering step: the counter moves by k increments, the text of the number is
    // returned and the counter advances.
    QString ckNextMarkNumber(int k);
    // Input mode 0 numbering, 1 free text, 2 two lines.
    void ckSetMarkMode(int mode);
    // The angle constraint applied to p (flags: the event's modifier flags).
    void ckConstrainAngle(UINT flags, tagDVT2D& p);
    // The terminator kind of a pointer start at p: 1 on an entity, 2 elsewhere (with click,
    // fills, paints and images count as elsewhere).
    int ckTermKindAt(const tagDVT2D& p, bool click);
    // The in-place text edit over the trial mark's text box.
    void ckOpenMarkTextEdit();
    // Closes the edit of view (null: the command's and, discarding theirs, the other views');
    // with apply its text becomes the mark text.
    void ckCloseMarkTextEdit(BOOL apply, CZilView* view);
    // First line up to the first LF (a CR before it dropped), second line after it (a CR
    // right after it dropped).
    static void ckSplitMarkText(const QString& text, QString& first, QString& second);
    // The texts' 254-unit limit (message 2165).
    void ckClipMarkText();
    // Button 52: the numbering dialog, or the one- or two-line text dialog by input mode.
    void ckOpenMarkTextDlg();
    // Button 53: the mark family's initial-value file into the command.
    void ckLoadMarkStyle();
    // The file's leader and outline values into the templates (the style load's own part).
    virtual void ckApplyMarkStyle(CZlDef& def);
    // Adds the mark with its fonts as one undo step, then the modified flag, a new start, the
    // redraw, the text history and the count of marks made; 0 (ent deleted) when it failed.
    int ckAddMarkEnt(CZlEnt* ent, const QString& text);
    // Marks made in this run (undo and redo inside the command move it).
    int ckGetMadeCount() const { return m_nMadeCount; }
    // The plot scale of the drawing (1 without one).
    double ckPlotScale() const;
    // Text to the font controls, font controls to both records.
    void ckRefreshMarkText();

    // Handlers of the common controls.
    void OnBarPage(int page);
    void OnBarColour();
    void OnBarPen();
    void OnBarColourTarget();
    void OnBarMode();
    void OnBarAngleMode();
    void OnBarAngle();
    void OnBarBold();
    void OnBarItalic();
    void OnBarFont();
    void OnBarTextHeight();
    void OnBarTextValue(int id);

    QString m_strText1;
    QString m_strText2;
    int m_nInputMode = 0;
    int m_nPointerCount = 1;
    int m_bTextStep = 1;
    double m_dConstAngle = 45.0;
    int m_bConstOn = 0;
    int m_nBarPage = 0;
    int m_nColourTarget = 0;
    CKMarkNumbering m_num;
    double m_dClearance = 0.0;
    int m_nTermOnEnt = 1;
    int m_nTermFree = 1;
    int m_bTermChosen = 0;
    int m_nMultiLine = 1; // 0 "ON", 1 "OFF"
    int m_nAngleMode = 0; // 0 step angle, 1 given angle
    int m_nMadeCount = 0;

protected:
    void ckBuildMsgMap(CKOpMsgMap& map) override;
    // The attributes the colour, pen and attribute controls edit.
    _CZlEntAttr* markAttr() { return ckGetEntAttr(0); }
    // Clearance and both terminator kinds from the drawing's mark defaults.
    void loadMarkDefaults();
    // Runs the action of value command index.
    void runMarkCmdValue(int index, double value);
    // Redraws the overlay.
    void redrawMark();
};

// ---- what balloon and marker share ----
// A one-line and a two-line template (the input mode picks one) whose outline height, width,
// shape and terminator are kept equal, the attribute record of the marks made, and the outline
// controls: shape 62, height 31, width 32 and the clearance field.
template <class One, class Two>
class CKOpInMarkOutline : public CKOpInMark {
public:
    BOOL ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                      unsigned autoFlags) override;
    _CZlEntAttr* ckGetEntAttr(int kind) override {
        (void)kind;
        return &m_attr;
    }
    void ckOnDefChange(int arg) override;
    BOOL ckOnTextEdit(const CKDReg2D* region, const QString& text) override;
    void ckDoRBarExchange(CKRBarExchange* ex) override;
    CZlEnt* ckGetMarkEnt() override { return m_nInputMode == 2 ? static_cast<CZlEnt*>(&m_two) : &m_one; }
    CZlEnt* ckGetMarkEnt2() override { return m_nInputMode == 2 ? static_cast<CZlEnt*>(&m_one) : &m_two; }
    _CZlFont* ckGetMarkFont() override { return &m_one.m_font; }
    _CZlFont* ckGetMarkFont2() override { return &m_two.m_font; }
    int ckGetShape() override { return m_one.m_byKind; }
    // Shape, height and width into both templates (the width at least the height).
    void ckSetShape(int shape) override;
    void ckSetSize(double height, double width);

    One m_one;  // the one-line template
    Two m_two;  // the two-line template
    _CZlEntAttr m_attr;

protected:
    void ckBuildMsgMap(CKOpMsgMap& map) override;
    // Puts the placement (and pointer) points into a trial copy of a template.
    virtual void ckPlaceTrial(One& trial) = 0;
    // The control of the clearance field.
    int m_nClearanceId = 0;
    // A full defaults change keeps the attribute record (the marker's rule).
    bool m_bFullKeepsAttr = false;
};

// ---- the balloon (1273) ----
class CKOpInMarkBaln : public CKOpInMarkOutline<CZlBaln, CZlBaln2> {
public:
    CKOpInMarkBaln();
    const char* ckClassName() const override { return "CKOpInMarkBaln"; }
    UINT ckGetModeNameID() override { return 10244; }
    UINT ckGetStepMessageID() override;
    const CKRBarItemDef* ckGetRBarDef() override;
    void ckDoRBarExchange(CKRBarExchange* ex) override;
    int ckMakeMarkEnt() override;
    int ckSetTermKindBySnap(int termKind) override;
    bool ckIsMarkCmdValue(int index) const override;

protected:
    void ckBuildMsgMap(CKOpMsgMap& map) override;
    void ckPlaceTrial(CZlBaln& trial) override;
};

// ---- the marker (1274) ----
class CKOpInMarker : public CKOpInMarkOutline<CZlMarker, CZlMarker2> {
public:
    CKOpInMarker();
    const char* ckClassName() const override { return "CKOpInMarker"; }
    UINT ckGetModeNameID() override { return 10245; }
    UINT ckGetStepMessageID() override;
    const CKRBarItemDef* ckGetRBarDef() override;
    int ckMakeMarkEnt() override;
    bool ckIsMarkCmdValue(int index) const override;

protected:
    void ckPlaceTrial(CZlMarker& trial) override;
};

extern template class CKOpInMarkOutline<CZlBaln, CZlBaln2>;
extern template class CKOpInMarkOutline<CZlMarker, CZlMarker2>;

// ---- the leader line (1272) ----
class CKOpInMarkLline : public CKOpInMark {
public:
    CKOpInMarkLline();
    const char* ckClassName() const override { return "CKOpInMarkLline"; }
    BOOL ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                      unsigned autoFlags) override;
    int ckOnStep() override;
    UINT ckGetModeNameID() override { return 10243; }
    UINT ckGetEndMenuID() override { return 402; }
    _CZlEntAttr* ckGetEntAttr(int kind) override;
    UINT ckGetStepMessageID() override;
    void ckOnDefChange(int arg) override;
    void ckOnInputTermpoint(int arg) override;
    BOOL ckIsEnableTermpoint() override { return m_nPoint > 1 ? 1 : 0; }
    const CKRBarItemDef* ckGetRBarDef() override;
    void ckDoRBarExchange(CKRBarExchange* ex) override;
    CZlEnt* ckGetMarkEnt() override { return &m_llin; }
    int ckMakeMarkEnt() override;
    int ckSetTermKindBySnap(int termKind) override;
    bool ckIsMarkCmdValue(int index) const override;

    CZlLlin m_llin;

protected:
    void ckBuildMsgMap(CKOpMsgMap& map) override;
};

// ---- the leader text (1271; 1289 the markup variant) ----
class CKOpInMarkLtext : public CKOpInMark {
public:
    explicit CKOpInMarkLtext(int markup);
    const char* ckClassName() const override { return "CKOpInMarkLtext"; }
    BOOL ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                      unsigned autoFlags) override;
    UINT ckGetModeNameID() override { return 10242; }
    _CZlEntAttr* ckGetEntAttr(int kind) override;
    BOOL ckIsPmodeEnabled() override;
    UINT ckGetStepMessageID() override;
    void ckOnDefChange(int arg) override;
    BOOL ckOnTextEdit(const CKDReg2D* region, const QString& text) override;
    int ckOnCmdParam(CKCmdPack* pack) override;
    void ckSetCmdValue(int index, double value, int mode) override;
    void ckUpdateCmdUI(int index, CCmdUI* cmdUI) override;
    const CKRBarItemDef* ckGetRBarDef() override;
    void ckDoRBarExchange(CKRBarExchange* ex) override;
    CZlEnt* ckGetMarkEnt() override { return &m_ltext; }
    _CZlFont* ckGetMarkFont() override { return &m_ltext.m_font; }
    BOOL ckGetAngleConstraint(double* angle, int* mode) override;
    void ckGetMarkPoint(tagDVT2D* out, double height) override;
    int ckMakeMarkEnt() override;
    int ckSetTermKindBySnap(int termKind) override;
    bool ckIsMarkCmdValue(int index) const override;

    // The leader text's text rules: a blank for an empty text, and the first full-width full
    // stop wrapped in its marks when the drawing asks for it.
    QString ckLtextString(const QString& text) const;

    CZlLtext m_ltext;
    int m_bMarkup = 0;

protected:
    void ckBuildMsgMap(CKOpMsgMap& map) override;
};

// The marks' text clearance fitting: the text box (four corners, drawing units) of a mark
// with outline height H and width W (paper) at plot scale S, clearance c (-1 to 1, not 0) and
// shape. triangleFactor: the part of H a triangle's text may reach (1/3 balloon, 2/3 marker);
// byCorners: the triangle measures the largest corner distance from centre (balloon), else
// the larger box side (marker). Returns the text factor (1: no shrink) and updates H and W.
double ckFitMarkClearance(const tagDVT2D* box4, const tagDVT2D& centre, double S, double c, int shape,
                          double triangleFactor, bool byCorners, double& H, double& W);
