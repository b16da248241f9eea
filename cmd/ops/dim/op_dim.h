#pragma once
// The base of the dimension input commands: the kind with its mode name, the shared
// placement steps after a subclass's measuring steps, the one-step creation of the work
// dimension with chaining, direction modes, value positions, Ctrl snap of the value, the
// picking inside blocks, and the declarations of the value texts and symbols
// (op_dim_text*.cpp) and the option bars, remembered values and option string
// (op_dim_opt*.cpp).
//
// Step counter: 0..S-1 are the subclass's measuring steps (S = ckGetMeasureStepCount), S..S+8
// the placement steps 0..8.

#include "cmd/ops/core/operate.h"
#include "db/text/dim_attr.h"
#include "db/text/font.h"

#include <QString>

#include <memory>

class CZlDef;
class CZlDim;
class CZlEnt;
class CZlEntGrp;

// The foot point of a measuring direction mode from p1 towards p2: 0 (p2.x, p1.y); 1 (p1.x,
// p2.y); 2 p2, with the smaller coordinate difference below 1e-6 taken from p1; 3 (4) the
// projection of p1 on the line through p2 parallel (perpendicular) to line[0]..line[1]
// (direction from line[1] to line[0]). Modes 3 and 4 without a line, or with a line of no
// length, give p2.
tagDVT2D kDimDirPoint(const tagDVT2D& p1, const tagDVT2D& p2, int mode, const tagDVT2D* line);
// The projection of p on the line through q along the direction from line[0] to line[1]; q
// when that line has no length.
tagDVT2D kDimProjectOnDir(const tagDVT2D& p, const tagDVT2D& q, const tagDVT2D* line);

class CKOpDim : public CKOperate {
public:
    // Placement steps (the step counter minus S).
    enum : int {
        PS_REFPOINT = 0,  // reference point
        PS_DIMLINE = 1,   // dimension line position
        PS_VALUE = 2,     // value position
        PS_BEND = 3,      // leader bend point
        PS_LEADDIR = 4,   // leader direction
        PS_SHOWPOS = 5,   // display position
        PS_LEVELDIR = 6,  // level direction
        PS_CONFIRM = 7,   // confirmation of a continued chain
        PS_SLANT = 8,     // slant angle
        PS_COUNT = 9
    };
    // Direction modes.
    enum : int { DIR_HORZ = 0, DIR_VERT = 1, DIR_POINTS = 2, DIR_REFPARA = 3, DIR_REFPERP = 4 };
    // Value-position modes.
    enum : int { VP_NORMAL = 0, VP_FREE = 1, VP_FREELEADER = 2, VP_PARALEADER = 3 };

    // kind 1-10 (1 length, 3 progressive, 4 one arrow, 5 oblique, 6 mould, 7 radius, 8
    // diameter, 9 chamfer, 10 angle).
    explicit CKOpDim(int kind);
    ~CKOpDim() override;

    const char* ckClassName() const override { return "CKOpDim"; }

    // ---- CKOperate operations overridden (op_dim.cpp unless noted) ----
    BOOL ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                      unsigned autoFlags) override;
    BOOL ckRestart(int flag) override;
    int ckOnStep() override;
    int ckBackStep(int n) override;
    BOOL ckReset(BOOL restart) override;
    UINT ckGetCmdNameID() override { return 10013; }
    UINT ckGetModeNameID() override;
    UINT ckGetPopupMenuID() override { return 455; }
    UINT ckGetDimLayMenuID() override { return 0; }
    _CZlEntAttr* ckGetEntAttr(int kind) override;
    BOOL ckIsPmodeEnabled() override;
    UINT ckGetStepMessageID() override;
    void ckOnDefChange(int all) override;
    BOOL ckIsDbUndoFree() override { return ckIsUndoEnabled(); }
    void ckOnLPoint(UINT flags) override;
    void ckOnMovePoint(UINT flags) override;
    BOOL ckOnLButtonDown(UINT flags, int x, int y, CZilView* view) override;
    void ckOnKeyDown(UINT key, BOOL down, CZilView* view, UINT modifiers) override;
    BOOL ckIsNeedExecKeyProc(UINT key, UINT modifiers) override;
    // Options (op_dim_option.cpp).
    int ckLoadCmdParam(int direction, int refresh) override;
    BOOL ckGetOptionString(QString& text) override;
    void ckSetOptionString(const QString& text, int keepEnv, int refresh) override;
    int ckOnCmdParam(CKCmdPack* pack) override;
    void ckSetCmdValue(int index, double value, int mode) override;
    void ckUpdateCmdUI(int index, CCmdUI* cmdUI) override;
    const CKRBarItemDef* ckGetRBarDef() override;
    void ckDoRBarExchange(CKRBarExchange* exchange) override;

    // ---- virtual operations added, in slot order ----
    // The value text decorated with the chosen symbol once measured (op_dim_text.cpp).
    virtual BOOL ckGetSymbolValueText(QString& out);
    // After a dimension entered the database; cmdCount: the undo-command count before it.
    virtual void ckOnDimAdded(int cmdCount) { (void)cmdCount; }
    // S: the number of measuring steps (-1 in the base).
    virtual int ckGetMeasureStepCount() { return -1; }
    virtual BOOL ckIsMeasured();
    virtual BOOL ckIsAtStart() { return m_nPoint == 0 ? 1 : 0; }
    virtual BOOL ckIsMeasuringFirst();
    virtual BOOL ckIsBeforeDimLine();
    // Value texts (op_dim_text.cpp). which 0: the user's value text, else the work
    // dimension's; which 1: the second text, else the work dimension's second value text.
    // Null (and the text asked for dropped) before the measuring is complete.
    virtual const QString* ckGetValueText(int which);
    // Automatic value number which of the work dimension as text (at most 254 characters),
    // formatted with the full-width conversion off.
    virtual void ckGetAutoValueText(QString& out, int which);
    virtual double ckGetAutoValue(int which);
    // Replaces the user's value text by a copy (null removes it).
    virtual void ckSetValueText(const QString* text);
    // Sets the direction mode (and its copy) when 0-4.
    virtual void ckSetDirMode(int mode);
    // Sets the value-position mode (0-3) and the leader kind of the extended attribute.
    virtual void ckSetValuePosMode(int mode);
    virtual void ckOnSpacingLockChanged() {}
    virtual int ckReserved1() { return 0; }
    // Whether the next-level command is offered; the next level (with redraw).
    virtual BOOL ckCanNextLevel() { return 0; }
    virtual void ckNextLevel(BOOL redraw) { (void)redraw; }
    virtual int ckReserved2() { return 0; }
    virtual BOOL ckCanInsertDim() { return 0; }
    virtual int ckInsertDim(int side, int arg) {
        (void)side;
        (void)arg;
        return 1;
    }
    // Recomputes the work dimension from the points; whether it is valid.
    virtual BOOL ckUpdateWorkDim() { return 0; }
    // Copies the work dimension into the drawing as one undo step; 1 when it was added.
    virtual int ckCreateDim();
    virtual double ckGetMeasuredValue() { return 0.0; }
    // Writes the decorated or the user's value text into the work dimension (op_dim_text.cpp).
    virtual void ckApplyValueText();
    virtual void ckOnOneArrowChanged() {}
    virtual void ckOnValueShiftChanged() {}
    // The zero dimension to enter first (a new entity the caller owns), or null.
    virtual CZlDim* ckGetZeroDim() { return nullptr; }
    virtual void ckOnShapeChanged() {}
    virtual void ckOnLineRangeChanged() {}
    // Shows automatic value 0 in the measured-value field (op_dim_text.cpp).
    virtual void ckShowMeasuredValue();
    virtual void ckOnMeasureTargetChanged() {}
    virtual void ckOnMeasureObjChanged() {}
    virtual BOOL ckIsExtSwitchEnabled() { return 0; }
    virtual BOOL ckIsCtrl168Enabled() { return 0; }
    virtual BOOL ckIsSlantAccepted() { return 0; }
    // A style file of another dimension kind was read.
    virtual void ckApplyReadStyle(CZlDef* def) { (void)def; }
    virtual void ckOnEndButton() {}
    // Reads the level list (control 73) into the level mode (op_dim_option.cpp).
    virtual void ckExLevelMode();
    virtual int ckReserved3() { return 0; }
    // Marks the items of the shared extended-attribute map the style dialog may not change.
    virtual void ckMarkStyleMap() {}

    // ---- placement (op_dim.cpp) ----
    // The placement step n (0..8) of the current step counter, or -1 while measuring.
    int ckGetPlacementStep();
    // Whether the step counter equals S+n; whether it lies between S+2 and S+5.
    BOOL ckIsPlacementStep(int n);
    BOOL ckIsPlacementMid();
    // Records the current step counter for placement step n, sets the counter to S+n and
    // updates the work dimension.
    void ckGoPlacement(int n);
    // Chaining switch set and no dimension made yet in the run.
    BOOL ckIsChainFirst() { return (m_bChaining && m_nChainCount == 0) ? 1 : 0; }
    // Finishes a placement: the named next step or -1.
    int ckFinishPlacement();
    // Create followed by value-position mode 0; a failed creation keeps the mode. 0 on failure.
    BOOL ckCreateAndReset();
    // Direction from the list: applies the direction index (control 61).
    void ckApplyDirectionIndex();
    // Keeps the distance from base to point and turns the direction to the nearest multiple
    // of step degrees (0: 180); below 1e-6 the point stays.
    static tagDVT2D ckSnapDirection(const tagDVT2D& base, const tagDVT2D& point, double step);
    // The work dimension is of a kind whose value snaps to its line (type code 12, 20, 13,
    // 14 or 19).
    BOOL ckIsValueSnapKind();
    // Moves point onto the line (or circle) of the work dimension's value.
    void ckSnapValueToLine(tagDVT2D* point);
    // The shared extended-attribute and font item maps set for the work dimension; the
    // command's extended attribute and the work dimension's font.
    CZlDimExAttr* ckGetDimExAttr();
    _CZlFont* ckGetDimFont();
    // Adjacent dimensions of a run with the joined-terminator default: when either needs
    // outside terminators (work is the new one), the first meeting of prev's ends (start, end)
    // with the new ones (end with start, start with end, start with start, end with end,
    // within 1e-6) gives both the outside-terminator kind there; prev's change (entity index)
    // becomes the pending change. The new end met (0 start, 1 end), or -1.
    // Adds a work dimension's value box (with a margin) and its own extent to a redraw region.
    static void ckExpandByWorkDim(CKDReg2D& region, CZlDim& dim);
    int ckJoinAdjacentTerminals(CZlDim* prev, int index, const tagDVT2D* prevEnds, CZlDim* work,
                                const tagDVT2D* workEnds);
    // Picks in the drawing or inside blocks under point: type 1 arcs and circles, 2 arcs,
    // circles and holes, 3 lines; wanted (when not null) is the entity looked for. The entity
    // or null; index receives its index in the group it lies in.
    CZlEnt* ckPickInBlock(const tagDVT2D& point, int type, CZlEnt* wanted, int* index);
    // Returns from entered blocks to the group recorded at initialisation.
    void ckLeaveBlockEdit();

    // ---- value texts and symbols (op_dim_text.cpp) ----
    // The symbol code of the symbol index for the command's kind (0 outside the table).
    int ckSymbolCode();
    static int ckSymbolCodeOf(int kind, int index);
    // Composes the value text with the chosen symbol; false for code 0 or when the
    // automatic value occurs again outside the value part.
    virtual BOOL ckMakeSymbolText(QString& out);
    // The text without brackets, prefixes, exact-value box and user symbols.
    QString ckStripValueText(const QString& text);
    // Brings the user-defined symbols of the drawing defaults into the symbol lists.
    void ckLoadUserSymbols();
    // Index of the first user-defined entry in the kind's symbol list, -1 when none.
    int ckGetFirstUserSymbol();
    // The value dialog, the dimension style dialog and the style read.
    void OnBarValueEdit();
    void OnBarDimStyle();
    void OnBarStyleRead();

    // ---- option-bar handlers (op_dim_option.cpp) ----
    void OnBarSymbol();
    void OnBarDimColor();
    void OnBarDimPen();
    void OnBarDirection();
    void OnBarValueShift();
    void OnBarZeroDim();
    void OnBarChainMode();
    void OnBarSpacingText();
    void OnBarSpacingCheck();
    void OnBarSlantText();
    void OnBarSlantCheck();
    void OnBarShape();
    void OnBarLineRange();
    void OnBarMeasureTarget();
    void OnBarMeasureObj();
    void OnBarExtension();
    void OnBarValuePos();
    void OnBarMultiLevel();
    void OnBarLevel();
    void OnUpdateBarDirection(CCmdUI* cmdUI);
    void OnUpdateBarValueEdit(CCmdUI* cmdUI);
    void OnUpdateBarSlant(CCmdUI* cmdUI);
    void OnUpdateBarValuePos(CCmdUI* cmdUI);
    void OnUpdateBarLevel(CCmdUI* cmdUI);
    void OnUpdateBarLineRange(CCmdUI* cmdUI);
    void OnUpdateBarExtension(CCmdUI* cmdUI);

    // The shared extended-attribute and font item maps (set by ckGetDimExAttr and
    // ckGetDimFont for the bar and the dialogs).
    static _CZlDimExMap sm_dimExMap;
    static _CZlFontMap sm_fontMap;

    // ---- read access ----
    int ckGetKind() const { return m_nKind; }
    CZlDim* ckGetWorkDim() const { return m_pWorkDim; }
    int ckGetChainCount() const { return m_nChainCount; }

    // ---- data ----
    int m_nKind = 0;
    // The subclass's work dimension (owned by the subclass).
    CZlDim* m_pWorkDim = nullptr;
    // 1 by default; 2 chamfer, 3 angle, 4 progressive and one-arrow.
    int m_nDimFamily = 1;
    int m_bChaining = 0;
    int m_nChainCount = 0;
    int m_nDirMode = DIR_POINTS;
    int m_nDirModeCopy = DIR_POINTS;
    int m_bFixedDir = 0;
    int m_nDirIndex = 0;
    int m_nValuePosMode = VP_NORMAL;
    int m_nLevelMode = 0;
    int m_nSymbolIndex = 0;
    int m_nChainMode = 0;
    int m_nValueShift = 0;
    int m_bZeroDim = 1;
    int m_nShape = 0;
    int m_nLineRange = 0;
    int m_nMeasureTarget = 0;
    int m_nMeasureObj = 2;
    int m_nMultiLevel = 0;
    int m_bExtension = 0;
    double m_dSpacing = 5.0;
    int m_bSpacingLock = 0;
    double m_dSlantAngle = 0.0;
    int m_bSlantLock = 0;
    // The user's value text (none: the automatic text) and the second text.
    std::unique_ptr<QString> m_pValueText;
    QString m_strValueText2;
    int m_bValueIsText = 0;
    CZlDimExAttr m_dimExAttr;
    // Pending change of an existing dimension made with the new one.
    int m_bPendingChange = 0;
    int m_nPendingIndex = -1;
    CZlDimExAttr m_pendingAttr;
    _CZlDimExMap m_pendingMap;
    // Placement points.
    tagDVT2D m_vtRef{0.0, 0.0};
    tagDVT2D m_vtDimLine{0.0, 0.0};
    tagDVT2D m_vtValue{0.0, 0.0};
    tagDVT2D m_vtBend{0.0, 0.0};
    tagDVT2D m_vtLeadEnd{0.0, 0.0};
    tagDVT2D m_vtLevelDir{0.0, 0.0};
    tagDVT2D m_vtSlantBase{0.0, 0.0};
    // Angle (0..pi) and distance of the measured line taken for the slant step.
    double m_dSlantLineAngle = 0.0;
    double m_dSlantLineDist = 0.0;
    // For each placement step the step counter it was entered from.
    int m_aStepFrom[PS_COUNT] = {};
    int m_bBlockEntered = 0;
    CZlEntGrp* m_pInitGrp = nullptr;
    int m_bClickAccepted = 0;
    int m_bRestoreExt = 0;
    // The drawing defaults' automatic revision setting, taken at initialisation.
    int m_bAutoRev = 0;

protected:
    // Handlers of the bar (op_dim_option.cpp).
    void ckBuildMsgMap(CKOpMsgMap& map) override;
    // The step counter as the placement step n.
    int ckStepOf(int n) { return ckGetMeasureStepCount() + n; }
    // The placement steps' input; q the input point.
    void ckOnPlacementStep(const tagDVT2D& q);
    // Dimension-line step (1) input.
    void ckOnDimLineStep(const tagDVT2D& q);
};
