#pragma once
// The base of every interactive command: its data, every virtual operation in slot order with
// the base behaviour, and the life cycle the document drives (create, ckInitialize, ckRestart,
// events, ckEndOperate). The bodies live in three files: the life cycle, steps, undo, prompts
// and remembered values in operate.cpp; pointer and key input, snapping, navigation, typed
// coordinates and the view's text edit box in operate_input.cpp; the rubber band, the overlay,
// its capture and the redraw requests in operate_draw.cpp.

#include "db/geom/dvt2d.h"
#include "db/select/nav_state.h"
#include "platform/win_types.h"
#include "ui/frame/cmd_target.h"

#include <QPointer>
#include <QString>

#include <memory>
#include <cstdint>
#include <vector>

class CCmdUI;
class CKOpMsgMap;
class MCOLOR;
class CKDC;
class CZlEnt;
class QStatusBar;
class CKDReg2D;
class CKPropSheet;
class CZilDoc;
class CZilView;
class CZlBase;
class CZlEntGrp;
class _CZlEntAttr;
class _CZlHintRegs;
class QWidget;
struct CKCmdPack;
struct CKRBarExchange;
// One record of an option bar item table (a table ends with code 0).
struct CKRBarItemDef;

// Bits of CKOperate::m_uState.
enum : unsigned {
    OPST_RUBBER = 0x1,        // the exclusive-or rubber band is drawn
    OPST_CAPTURED = 0x2,      // the overlay has been captured by the view
    OPST_SKIPCAPTURE = 0x4,   // ignore the next capture notification
    OPST_INITIALIZED = 0x10,  // ckInitialize succeeded
    OPST_STARTED = 0x20,      // ckRestart ran since the last reset
    OPST_INC = 0x40,          // a point given by value is being entered
    OPST_OVERLAY = 0x10000,   // overlay mode
    OPST_SELEDIT = 0x20000,   // select-and-modify flag
    OPST_VALUEEDIT = 0x40000, // value-edit flag of the dimension modify command
    OPST_SELFLAG = 0x80000,   // selection flag of the selection commands
    OPST_NOCHECKMARK = 0x10000000 // menus and bars show no check mark of the current command
};

// Bits of CKOperate::m_uAutoFlags (automation).
enum : unsigned {
    OPAUTO_MSGSTEP = 0x01000000u,   // the step prompt is the automation's text
    OPAUTO_PROMPT = 0x02000000u,    // the automation's custom text is offered
    OPAUTO_MSGCMD = 0x04000000u,    // the command name is the automation's text
    OPAUTO_MSGSCMD = 0x08000000u,   // the mode name is the automation's text
    OPAUTO_KEEPSEL = 0x10000000u,   // keep the selection when the command ends or undoes
    OPAUTO_STARTED = 0x40000000u,   // started by an automation call (ends its wait)
    OPAUTO_OWNDOCPT = 0x80000000u,  // point request: points of other documents are ignored
    OPAUTO_MODEMASK = 0x0000FFFFu   // mode of the automation point request
};

// Cursor ids of an operation before and after its first point.
enum : int { OPCURSOR_FIRST = 7013, OPCURSOR_NEXT = 7015 };

// Click flag: a finished command does not return to the default command by itself.
enum : UINT { OPFLAG_NOTOOLDEFAULT = 0x2000 };

// Texts, switches and points the automation objects hand to the commands (process-wide).
class CKOxDa {
public:
    // Text switches OR-ed into the flags of every command a document object starts.
    static unsigned sm_uAttrMsgX;
    // Operation switches OR-ed into the same flags.
    static unsigned sm_uAttrOpX;
    // Step prompt, custom text, command name and mode name used while their switches are set.
    static QString sm_csMsgSTEP;
    static QString sm_csMsgPROMPT;
    static QString sm_csMsgCMD;
    static QString sm_csMsgSCMD;
    // Input points of the point request and the point it delivers.
    static tagDVT2D sm_vtsIn[4];
    static tagDVT2D sm_vtOut;
};

class CKOperate : public CKCmdTarget {
public:
    CKOperate();
    // Frees the point buffer; an automation command ends the wait it belongs to.
    ~CKOperate() override;
    CKOperate(const CKOperate&) = delete;
    CKOperate& operator=(const CKOperate&) = delete;

    // The class name used by the command table (the run-time class information).
    virtual const char* ckClassName() const { return "CKOperate"; }
    // The command's message map (ckBuildMsgMap, built on first use): option-bar notifications,
    // commands routed to the command and their update requests.
    BOOL OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) override;

    // ---- virtual operations, in slot order ----
    virtual int ckGetCmdID() const { return m_nCmdID; }
    virtual int ckGetSelKind() { return -1; }
    virtual BOOL ckIsReady() const { return (m_pDoc && m_pBase) ? 1 : 0; }
    virtual BOOL ckSetView(CZilView* view);
    virtual int ckGetSelBarState() { return 0; }
    virtual BOOL ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                              unsigned autoFlags);
    // Ends the command and deletes it; the caller must not touch it afterwards.
    virtual BOOL ckEndOperate(CKOperate* next);
    virtual BOOL ckRestart(int flag);
    virtual int ckOnStep();
    virtual int ckBackStep(int n);
    virtual BOOL ckReset(BOOL restart);
    virtual void ckShowOpWindows(BOOL show);
    virtual void ckSetStep(int n, int unused);
    virtual void ckDrawRubber(int arg);
    virtual BOOL ckEraseRubber();
    virtual void ckShowStatus();
    virtual void ckGetCmdName(QString& name);
    virtual UINT ckGetCmdNameID() { return 0; }
    virtual void ckGetModeName(QString& name);
    virtual UINT ckGetModeNameID() { return 0; }
    // The second switch of a coordinate-dimension command (mode 10219): at step 12 it makes the
    // initial-value sample of 1393 the second coordinate kind (26). No command sets it here.
    virtual int ckGetCoordDimSwitch2() { return 0; }
    virtual UINT ckGetPopupMenuID() { return 0; }
    virtual UINT ckGetEndMenuID() { return 0; }
    virtual UINT ckGetPolyEndMenuID() { return 0; }
    virtual UINT ckGetDimLayMenuID() { return 0; }
    // The command's property pages: count, its static table of page ids, the page to show.
    virtual int ckGetPropSheetID(int* count, const int** pageIds, int* show);
    virtual int ckGetCursorID();
    virtual _CZlEntAttr* ckGetEntAttr(int kind);
    virtual BOOL ckDrawOpe(CKDC& dc, int arg);
    virtual BOOL ckIsPmodeEnabled() { return 1; }
    virtual BOOL ckHasPoint() { return m_nPoint > 0 ? 1 : 0; }
    virtual void ckGetStepMessage(QString& text);
    virtual UINT ckGetStepMessageID() { return 0; }
    virtual BOOL ckGetStepBasePoint(tagDVT2D* out);
    virtual int ckGetCmdEntCount() { return -1; }
    virtual void ckOnCmdRedo(int count);
    virtual int ckGetInterruptType() const { return 0; }
    virtual void ckOnCmdUndo(int count);
    virtual BOOL ckIsSelEditOp() { return 0; }
    virtual BOOL ckIsRubberDone(int arg);
    virtual BOOL ckChxSelAttr(int arg);
    virtual int ckDetectOpSelEnt();
    virtual void ckOnDefChange(int arg);
    virtual void ckOnInterrupted() {}
    virtual void ckOnReturnFromChild();
    virtual void ckOnActivate(BOOL ownDoc);
    virtual int ckGetUndoMode() { return 0; }
    virtual BOOL ckIsUndoEnabled();
    virtual BOOL ckIsRedoEnabled() { return ckIsUndoEnabled(); }
    virtual void ckOnEditUndo();
    virtual void ckOnEditRedo();
    virtual BOOL ckIsDbUndoFree() { return 0; }
    // Posts 1601 to the document: back to the default command.
    virtual void ckToolDefault();
    virtual void ckOnAbortChildDoc() {}
    virtual void ckOnFinishChildDoc() {}
    virtual BOOL ckIsCmdLocked() { return 0; }
    virtual int ckGetUndoLimit() { return -1; }
    virtual BOOL ckIsSymbolMode() { return 0; }
    virtual void ckPreLButtonDown();
    virtual void ckPreLButtonUp() {}
    virtual void ckPreRButtonDown() {}
    virtual void ckPreRButtonUp() {}
    virtual void ckPreMouseMove();
    virtual void ckOnLPoint(UINT flags);
    virtual void ckOnLUpPoint(UINT flags);
    virtual void ckOnRPoint(UINT flags);
    virtual void ckOnRUpPoint(UINT flags);
    virtual void ckOnMovePoint(UINT flags);
    virtual void ckOnInputTermpoint(int arg);
    virtual BOOL ckIsEnableTermpoint() { return 0; }
    virtual void ckOnSelPoly(int arg);
    virtual BOOL ckIsEnableSelPoly() { return 0; }
    virtual void ckOnInputDimLay(int cmdId);
    virtual BOOL ckIsEnableDimLay() { return 0; }
    virtual void ckOnInputDimInt(int cmdId);
    virtual BOOL ckIsEnableDimInt(CCmdUI* cmdUI);
    virtual void ckOnInputSkipPoint(int arg);
    virtual void ckOnInputBackPoint(int arg);
    virtual void ckOnSubCmdExec(int cmdId);
    virtual BOOL ckIsEnableSkipPoint() { return 0; }
    virtual BOOL ckIsEnableBackPoint() { return 0; }
    virtual BOOL ckIsEnableSubCmdExec(int cmdId);
    virtual void ckInputPointAt(int kind, const tagDVT2D* point);
    // Mouse events in device coordinates of the view; TRUE when taken.
    virtual BOOL ckOnLButtonDown(UINT flags, int x, int y, CZilView* view);
    virtual BOOL ckOnLButtonUp(UINT flags, int x, int y, CZilView* view);
    virtual BOOL ckOnRButtonDown(UINT flags, int x, int y, CZilView* view);
    virtual BOOL ckOnRButtonUp(UINT flags, int x, int y, CZilView* view);
    virtual BOOL ckOnLButtonDblClk(UINT flags, int x, int y, CZilView* view);
    virtual BOOL ckOnRButtonDblClk(UINT flags, int x, int y, CZilView* view);
    virtual BOOL ckOnMouseMove(UINT flags, int x, int y, CZilView* view);
    virtual void ckOnKeyDown(UINT key, BOOL down, CZilView* view, UINT modifiers);
    virtual BOOL ckIsNeedExecKeyProc(UINT key, UINT modifiers);
    virtual void ckOnOpecmdInc(int kind, const tagDVT2D* point);
    virtual int ckOnEditStepBack(int n);
    virtual BOOL ckGetCurPoint(tagDVT2D* out, BOOL inputUnits);
    virtual BOOL ckGetCurPointXY(double* x, double* y, BOOL inputUnits);
    virtual BOOL ckGetPointCoord(int index, double* x, double* y, BOOL rounded);
    virtual BOOL ckGetPointCoordAbs(int index, double* x, double* y, BOOL rounded);
    virtual int ckInputCoord(double a, double b);
    virtual int ckInputPolar(double length, double angle);
    virtual void ckSetModifiedFlag(BOOL modified);
    virtual int ckSnapCursor(tagDVT2D* point, BOOL snap);
    virtual void ckSetCursor(int cursorId);
    virtual BOOL ckIsDragDraw() { return 0; }
    virtual tagDVT2D* ckGetStepBasePointPtr();
    virtual void ckDrawNavi(CKDC& dc);
    virtual void ckOnDrawCapture(CKDC& dc);
    // 0 when ckOnDrawCapture draws nothing (the view then sets no device context up for it); a
    // class answering 0 answers 1 again where it or a subclass draws a captured figure.
    virtual BOOL ckDrawsCapture() { return 1; }
    virtual void ckOnDrawOpe(CKDC& dc);
    virtual BOOL ckGetOpeReg2D(CKDReg2D& region);
    virtual BOOL ckGetNaviReg2D(CKDReg2D& region);
    virtual BOOL ckIsDispNavi();
    virtual unsigned ckGetPmodeFlags() { return 0x201; }
    virtual void ckUpdateNavi(UINT flags, CZilView* view, int postCursor);
    virtual void ckGetPmode(UINT flags, int* mode, unsigned* autoOpt, unsigned* extra);
    virtual BOOL ckSnapClickPoint(UINT flags, int x, int y, int setCursor);
    virtual BOOL ckSnapNaviPoint(UINT flags, int x, int y);
    virtual BOOL ckCalcNaviDir(tagDVT2D* dir);
    virtual BOOL ckSnapRoundPoint(tagDVT2D* point);
    virtual BOOL ckIsPmodeRegOff();
    virtual double ckGetNaviLength(double anglePitch);
    virtual BOOL ckIsNaviFree();
    virtual void ckClearNaviState();
    virtual BOOL ckIsNaviClickOK();
    virtual BOOL ckIsNaviPointValid();
    virtual BOOL ckIsNaviTermOK();
    virtual void ckOnSetNaviCursor(CZilView* view);
    virtual BOOL ckGetCustomText(QString& text);
    virtual CKOperate* ckGetSourceOperate();
    virtual int ckGetSourceStep();
    virtual int ckGetSourceState() { return 0; }
    virtual int ckGetSourceStateIf();
    virtual BOOL ckIsOtherDoc() { return m_pSrcDoc != m_pDoc ? 1 : 0; }
    virtual void ckChxAllOpeDocSrc(CZilDoc* doc);
    virtual BOOL ckOnTextEdit(const CKDReg2D* region, const QString& text);
    virtual void ckRequestMeasure(int ctrl, int notify, int angle, int kind);
    virtual void ckApplyMeasureValue();
    // Remembered option values: direction -1 loads, 1 stores.
    virtual int ckLoadCmdParam(int direction, int refresh);
    virtual BOOL ckGetOptionString(QString& text);
    virtual void ckSetOptionString(const QString& text, int keepEnv, int refresh);
    virtual int ckOnCmdParam(CKCmdPack* pack);
    virtual void ckSetCmdValue(int index, double value, int mode);
    virtual void ckUpdateCmdUI(int index, CCmdUI* cmdUI);
    virtual void ckSetBarFocus(int forget);
    // The option bar's item tables (null: no bar, no selection items).
    virtual const CKRBarItemDef* ckGetRBarDef();
    virtual const CKRBarItemDef* ckGetSelRBarDef();
    // Exchanges the option values with the bar: save 0 writes the controls, 1 reads them; item
    // 0 means all.
    virtual BOOL ckUpdateRBar(int save, int item);
    virtual void ckDoRBarExchange(CKRBarExchange* exchange);
    // Hooks after the bar's layout and before its items are destroyed.
    virtual void ckReserved172() {}
    virtual void ckReserved173() {}

    // ---- pointer input, typed coordinates and the text edit box (operate_input.cpp) ----
    // Values shown to the user for a drawing point in a coordinate mode (0 absolute, 1
    // relative to the current coordinate, 2 to the relative origin, 3 polar), in input units.
    void ckToInputCoord(double x, double y, double* a, double* b, int mode, BOOL rounded);
    // The inverse: the drawing point of two input values in a coordinate mode.
    void ckFromInputCoord(double a, double b, tagDVT2D* out, int mode);
    // The coordinate mode of the option bar's mode combo (-1 or none: the last mode used).
    int ckGetCoordMode(int comboId);
    // The view's in-place text edit box (null view: the command's view). Opening takes the
    // four corners of the text's box (null keeps the last region), at most lineLimit lines
    // (0: any) and width as the cap of the character width in drawing units.
    BOOL ckActiveTextEdit(const tagDVT2D* corners, const QString& text, CZilView* view, int lineLimit,
                          double width);
    void ckShowTextEdit(const QString* text, CZilView* view);
    void ckGetTextEditText(QString& text, CZilView* view);
    BOOL ckIsTextEditShown(CZilView* view);
    void ckEndTextEdit(QString& text, CZilView* view);

    // ---- rubber band, overlay, capture and redraw requests (operate_draw.cpp) ----
    // The band put back into a repainted view (ckDrawOpe with 1).
    void ckDrawRubberDC(CKDC& dc);
    // The command's part of a view's paint: navigation and overlay, or the band.
    void ckOnDrawOpeDC(CKDC& dc, CZilView* view);
    // Adds the overlay region (unless flags bit 0x1) and the navigation region.
    void ckAddOpeRegs(_CZlHintRegs& regs, UINT flags);
    // Repaints (hint 0x10007) or erases the overlay of the regions (null: all of it).
    void ckUpdateOpeDraw(_CZlHintRegs* regs);
    BOOL ckClearOpeDraw(_CZlHintRegs* regs);
    // Repaints drawing and overlay of the regions.
    void ckUpdateDbOpDraw(_CZlHintRegs* regs);
    // The command's view (or the given one) releases its overlay capture.
    void ckClearCapture(CZilView* view);
    // The command's view (or the given one) captures its overlay.
    void ckDrawCapture(CZilView* view);
    // Empties the navigation, erases the overlay and releases the capture (not while dragging).
    void ckRedrawOpe(int flags);
    // Adds the overlay region and, with a live view, the navigation region; returns the view.
    CZilView* ckOnEditUndoRedoRegs(_CZlHintRegs& regs);
    // Empties the navigation (flags bit 0x1 keeps a held first pick).
    void ckEmptyNavi(UINT flags);
    // Bit 0x4: TRUE when set (cleared when asked).
    BOOL ckTestClearCaptureFlag(BOOL clear);
    // The view released the capture: the captured figure is drawn once more (removed).
    void ckOnDrawCaptureClear(CKDC& dc);
    // Redraw requests: hint 3 for an entity, 0x10000004 for a region, 0x10000006 for an
    // entity, and hint 16 (entities first..last of the edited group) to every view.
    void ckUpdateDrawHint3(CZlEnt* ent);
    void ckUpdateDrawHint4(const CKDReg2D* region);
    void ckUpdateDrawHint6(CZlEnt* ent);
    void ckUpdateViewsHint16(int first, int last, int flag);

    // ---- non-virtual services (operate.cpp) ----
    // Finish button of the option bar (controls 23, 189 or one of a command's map):
    // ckOnInputTermpoint(0); enabled while ckIsEnableTermpoint.
    void OnBarExec();
    void OnUpdateBarExec(CCmdUI* cmdUI);
    // The document's status bar; the main frame's pane 14 (null without a main frame).
    QStatusBar* ckGetStatusBar() const;
    QWidget* ckGetPane14() const;
    // The current command of the drawing view under the pointer, else this command.
    CKOperate* ckGetOpUnderCursor();
    // Two points with the unit factor in the status bar.
    void ckShowDistance(const tagDVT2D& a, const tagDVT2D& b);
    // Region of the selection: over all views (all 0), else of the edited group.
    BOOL ckGetSelReg2D(CKDReg2D* region, int all);
    // The status prompt: the step message and, during a two-element intersection snap, which
    // element is asked for.
    void ckGetStatusMessage(QString& text);
    // Makes the database and the view's surface current for hit tests, with a pick tolerance
    // of 8 pixels of the view.
    void ckPreparePick(CZilView* view);
    CZilDoc* ckGetDoc() const { return m_pDoc; }
    // The view the operation draws in; null once that view is gone.
    CZilView* ckGetView() const;
    CZlBase* ckGetBase() const { return m_pBase; }
    CZlEntGrp* ckThisEntGrp() const;
    // The source document while the application still knows it, else null.
    CZilDoc* ckGetSrcDoc() const;
    CZlBase* ckGetSrcBase() const;
    // Drawing units per input unit.
    double ckGetUnitScale() const;
    BOOL ckIsInitialized() const { return (m_uState & OPST_INITIALIZED) ? 1 : 0; }
    void ckSetOverlayMode(BOOL on) { setBit(OPST_OVERLAY, on); }
    BOOL ckIsOverlayMode() const { return (m_uState & OPST_OVERLAY) ? 1 : 0; }
    void ckSetCurPoint(const tagDVT2D& point);
    tagDVT2D ckGetHistPoint(int n) const;
    void ckPostCmdMessage(int cmdId);
    void ckSetNaviTouch();
    // Sets the property sheet; null first drops the old sheet's pending messages.
    void ckSetPropSheet(CKPropSheet* sheet);
    // The operation's number, unique in the process (sheet messages name it, not its
    // address).
    uint64_t ckGetSerial() const { return m_nSerial; }
    CKPropSheet* ckGetPropSheet() const { return m_pPropSheet; }
    // Shows the command and mode names as the status bar's command prefix.
    void ckShowTitles();
    void ckRefreshPropSheet(int a, int b);
    // Posts the property sheet code (WM_USER+2040); nothing until the sheet exists.
    void ckPostSheetCode1(int code);
    // Runs an option request of the drag menu or a value command (ids base + index).
    int ckExecCmdPack(int base, CKCmdPack* pack);
    // The key of the remembered values: the command id; for the select command 1899 + the
    // selection kind.
    int ckGetCmdParamKey();
    // ckLoadCmdParam under the given key (a family of commands sharing one set of values).
    int ckLoadCmdParamAs(int key, int direction, int refresh);
    // Writes the unit and paper-scale controls 142, 143 and 141 of the option bar.
    void ckWriteUnitControls();

    // ---- option-bar controls (rbar_exchange.cpp) ----
    // The first (0: the command input bar) or second (1: the selection bar) option container,
    // as the property sheet reports it; null without one.
    QWidget* ckGetRBarContainer(int which);
    // The control with the id (first container, status bar at id + 4096, second container).
    QWidget* ckGetCtrlWnd(int id);
    // Gives the focus to a visible, enabled control unless it already has it and always is 0;
    // 0 when it cannot be used.
    BOOL ckSetFocusCtrl(int id, BOOL always);
    // As ckSetFocusCtrl(id, 0), unless the focus is in an edit or combo box of the first
    // container.
    void ckSetFocusCtrlIfFree(int id);
    void ckEnableCtrl(int id, BOOL on);
    // The range stored with the control (no range unless minimum < maximum).
    void ckSetCtrlRange(int id, double minimum, double maximum);
    // Message n of the message table in the timed message window over the control.
    void ckShowCtrlMessage(UINT messageId, int id);
    // ---- common option-bar controls (operate_bar.cpp) ----
    // Check box 24 is set and the command is not the select command: bar changes of the
    // attributes go to the command's own attribute only.
    BOOL ckIsAttrOnly() const;
    // The index of the line style matching the attributes (undefined colour, pen or line type
    // below 0 and layer below 1 take the drawing's defaults) written into combo 138.
    void ckSelectLStyle(MCOLOR colour, int pen, int ltype, int layer);
    // Posts sheet code 0x20001 when ready, then shows the status.
    void ckPostSheetCode2();
    // Handlers of the common controls (the base message map).
    void OnBarUnitLength();
    void OnBarUnitAngle();
    void OnBarPaperScale();
    void OnBarCoordMode(UINT id);
    void OnBarCoordEnter(UINT id);
    void OnBarLineStyle();
    void OnBarLineType(UINT id);
    void OnBarColor(UINT id);
    void OnBarColorC(UINT id);
    void OnBarLayer(UINT id);
    void OnBarRCMode(UINT id);
    void OnBarPen(UINT id);
    void OnBarMeasure(UINT id);
    void OnBarAttrOnly();
    void OnBarQuickButton(UINT id);
    void OnUpdateBarQuickButton(CCmdUI* cmdUI);
    // Process-wide values of the common controls: the last line style chosen (-1 at start),
    // the state of check box 24, and the kinds chosen for the length and angle measuring
    // (with the second angle switch).
    static int sm_nLineStyle;
    static int sm_bAttrOnly;
    static int sm_nMeasureKindLen;
    static int sm_nMeasureKindAng;
    static int sm_bMeasureAngSw;

    // Moves the mouse pointer over the drawing point in the command's view (QCursor::setPos);
    // 0 without a live view or where the platform leaves the pointer where it was.
    BOOL ckMoveCursorTo(const tagDVT2D& point);

    // Command 1359: the database's last input point as the next click.
    void ckOnPmodePtlast();
    // The wait of the automation this command belongs to (0: none).
    int ckGetAutoWait() const { return m_nAutoWait; }

    // State bits that any command may carry.
    void ckSetSelEditFlag(BOOL on) { setBit(OPST_SELEDIT, on); }
    BOOL ckIsSelEditFlag() const { return (m_uState & OPST_SELEDIT) ? 1 : 0; }
    void ckSetValueEditFlag(BOOL on) { setBit(OPST_VALUEEDIT, on); }
    BOOL ckIsValueEditFlag() const { return (m_uState & OPST_VALUEEDIT) ? 1 : 0; }
    void ckSetSelFlag(BOOL on) { setBit(OPST_SELFLAG, on); }
    BOOL ckIsSelFlag() const { return (m_uState & OPST_SELFLAG) ? 1 : 0; }
    BOOL ckIsFlag40() const { return (m_uState & OPST_INC) ? 1 : 0; }
    void ckSetFlag4(BOOL on) { setBit(OPST_SKIPCAPTURE, on); }

    // Read access for the document and tests.
    int ckGetPoint() const { return m_nPoint; }
    int ckGetPointMax() const { return m_nPointMax; }
    unsigned ckGetState() const { return m_uState; }
    unsigned ckGetAutoFlags() const { return m_uAutoFlags; }
    CZilDoc* ckGetSrcDocRaw() const { return m_pSrcDoc; }
    const std::vector<int>& ckGetStepBaseAr() const { return m_aStepBase; }

    // ---- data ----
    int m_nCmdID = 0;
    CZilDoc* m_pDoc = nullptr;
    CZlBase* m_pBase = nullptr;
    // Guarded: a destroyed view leaves null behind.
    QPointer<CZilView> m_pView;
    unsigned m_uState = 0;
    CKPropSheet* m_pPropSheet = nullptr;
    std::vector<int> m_aStepBase;
    std::vector<tagDVT2D> m_aPointHist;
    int m_nPoint = 0;
    int m_nPointMax = 0;
    tagDVT2D* m_pvtPoint = nullptr;
    tagDVT2D m_vtMouse{0.0, 0.0};
    tagDVT2D m_vtCursor{0.0, 0.0};
    tagDVT2D m_vtInput{0.0, 0.0};
    // Navigation state; its m_iPmode is the point mode of the last move and m_iSnapKind the
    // result of the last navigation snap (mode 5 result 13: the first of two elements found).
    _CZtNavi m_navi;
    int m_nUndoMark = -1;
    tagDVT2D m_vtStepBase{0.0, 0.0};
    unsigned m_uAutoFlags = 0;
    CZilDoc* m_pSrcDoc = nullptr;
    int m_bEditHidden = 0;
    int m_bMeasureReady = 0;
    double m_dMeasure = 0.0;
    QString m_strMeasure;
    int m_nMeasureCtrl = 0;
    int m_nMeasureNotify = 0;
    QPointer<QWidget> m_hFocusCtrl;
    // Set by the document when control came back from an interrupting command.
    int m_bReturned = 0;

protected:
    // Adds the class's handlers, then its base's (the base: the common controls).
    virtual void ckBuildMsgMap(CKOpMsgMap& map);
    // The right click's back step with its redraw; TRUE when the step fell below 0 (the
    // command is to finish).
    BOOL ckRUpBackStep();
    // Sets m_aStepBase[n], growing the table.
    void setStepBase(int n, int value);
    void setBit(unsigned bit, BOOL on) { m_uState = on ? (m_uState | bit) : (m_uState & ~bit); }

private:
    int m_nAutoWait = 0;
    std::unique_ptr<CKOpMsgMap> m_pMsgMap;
    uint64_t m_nSerial;
};

// ---- keys held now, snap cursors, the last coordinate mode (operate_input.cpp) ----
BOOL kIsCtrlDown();
BOOL kIsShiftDown();
// The snap-area cursor for the region switch and size in force: 7014, 7018 and (with
// noPoint) 7032 become their small (size 0) or large (size 2) variants; other ids stay.
int ckPmodeRegCursorID(int cursorId, BOOL noPoint);
// The coordinate mode typed values use when a command names no combo (0-3).
int ckGetLastCoordMode();
void ckSetLastCoordMode(int mode);
// The value of a paper-scale text (1/value becomes the scale); FALSE when it cannot be read,
// is 0 or not finite.
BOOL ckPaperScaleValue(const QString& text, double* value);
