#pragma once
// The document of one open drawing: it owns the drawing database (through the document
// base), its current operation and property sheet, routes the input of its views to the
// operation, turns redraw requests into view updates and answers the questions of its views
// and frames. Each group of members below is defined in the file named in its heading.

#include "db/core/doc_base.h"
#include "db/geom/dvt2d.h"
#include "db/geom/scan_crs.h"
#include "platform/file.h"
#include "platform/file_lock.h"
#include "platform/geometry.h"
#include "ui/frame/cmd_target.h"
#include "ui/settings/autosave_man.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class CCmdUI;
class CKDC;
class CKDReg2D;
class CKOperate;
class CKOpInterupt;
class CKSheetFrame;
class CMainFrame;
class CZilSrvrItem;
class CZilView;
class CZlBase;
class CZlDef;
class CZlEnt;
class CZlProp;
class CZlEnv;
class QStatusBar;
class QWidget;
class _CZlHintRegs;
struct CKCmdPack;

// The view state kept for the previous-zoom command.
struct CZilSavedViewState {
    double sx = 1.0, sy = 1.0; // scale
    double ox = 0.0, oy = 0.0; // origin
    tagDVT2D centre{0.0, 0.0};
    int valid = 0;
};

class _CZlFilterECPLLG;

class CorBlockRBar;
class CZilDoc : public CZilDocBase, public CKCmdTarget, public CqnAutoSaveDocument {
public:
    CZilDoc();
    ~CZilDoc() override;

    // ---- members (doc.cpp) ----
    // Set by the save command while it saves.
    int m_bSaving = 0;
    // The command most recently started here (interrupting ones too) and the last finished
    // one with its display text.
    UINT m_nCurrCmdID = 0;
    UINT m_nPrevCmdID = 0;
    QString m_strPrevCmd;
    // The modeless property sheet shared by the operations of this document.
    CKSheetFrame* m_pSheetFrame = nullptr;
    // The current operation, owned.
    CKOperate* m_pOperate = nullptr;
    // Commands are locked (the document is closing).
    int m_bCmdLock = 0;
    // The save command uses the save-as dialog.
    int m_bSaveAs = 0;
    // The first view's frame was sized to the drawing.
    int m_bViewSizedByDoc = 0;
    // Read and written by the current operation and the selection commands.
    int m_nOpState[8] = {};
    // The selection command's dragged nodes.
    CKVt2DMNAr m_dragNodes;
    // Delayed off-screen drawing.
    int m_bDelayOffDraw = 0;
    // The view state kept for the previous-zoom command, owned.
    std::unique_ptr<CZilSavedViewState> m_pSavedView;
    // Set while the insert-object command starts the selection command.
    int m_bInsertObject = 0;
    // Non-zero while this is a child document (4: a symbol opened for base-point change).
    int m_nChildStatus = 0;
    // 2081 or 2082 once the child document is being closed with that result.
    int m_nChildResult = 0;
    // The screen rectangle the open-options dialog covered.
    RECT m_rcOpenOpt{};
    // The open options the database reader takes: environment flags (bit 0 the environment,
    // bit 1 the line styles), take initial values, take layer settings.
    int m_nReadOpt[3] = {3, 1, 1};
    // The printer paper (-1: not set) and its orientation.
    short m_nPaperSize = -1;
    short m_nPaperOrient = 0;
    // Used by operations.
    QStringList m_nameList;
    // The extra file streams held across a save: piece sizes and owned buffers.
    std::vector<DWORD> m_holdSizes;
    std::vector<QByteArray> m_holdBuffers;
    // Option switches shared by the operations of the document.
    int m_nOpSwitch[5] = {1, 1, 1, 1, 1};
    int m_nOpCounter = 0;

    // ---- the framework document (doc.cpp) ----
    // The title: without a path name the given text; with one, file name and extension,
    // a blank, then the folder (the text is ignored).
    virtual void SetTitle(const QString& title);
    QString GetTitle() const { return m_strTitle; }
    // Sets the path and the title it gives.
    void SetPathName(const QString& path);
    QString GetPathName() const { return m_strPathName; }
    QString ckGetDocPathName() const override { return m_strPathName; }
    // 0 for a child document, else the modified flag.
    BOOL IsModified() override;
    // Stores the flag and adds or cuts the " [更新]" mark of the title.
    void SetModifiedFlag(BOOL modified = 1) override;
    // Shows or removes the title mark only; the modified flag stays.
    void ckShowModifiedMark(BOOL on);
    // The database was changed while it was read: the document becomes modified.
    void SetModifiedFlag_EndFileOpen();
    // ---- the autosave's document (doc_autosave.cpp) ----
    // GetPathName, GetTitle, IsModified and SetModifiedFlag above serve it too.
    void ClearModified() override;
    // The native file written whole through the atomic writer (private to the user).
    BOOL SaveToPath(const QString& path) override;
    // The native file read into this drawing.
    BOOL LoadFromPath(const QString& path) override;
    void SetPathName(const QString& path, BOOL addToRecent) override;
    void ShowFirstView() override;
    // Around a temporary copy: the first four text fields of the file attributes and the
    // properties are kept in the holder and emptied; the end puts them back.
    struct TempSaveHold {
        QString texts[4];
        QStringList names, values;
    };
    void ckBeginTempSave(TempSaveHold& hold);
    void ckEndTempSave(const TempSaveHold& hold);

    // Writes the drawing to the path by its kind (doc_save.cpp): 1 saved, 0 not.
    virtual BOOL OnSaveDocument(const QString& path);
    virtual BOOL DoFileSave();
    // Whether the frame may close (1) and the work before it closes.
    virtual BOOL CanCloseFrame(QWidget* frame);
    virtual BOOL SaveModified();
    virtual void PreCloseFrame(QWidget* frame);
    // In-place editing ends.
    virtual void OnDeactivateUI(BOOL undoable);
    virtual void OnFrameWindowActivate(BOOL activate);
    // The drawing's picture renderer (cmd/app/srvr_item.h), made on first use and owned here.
    virtual CZilSrvrItem* OnGetEmbeddedItem();
    CZilSrvrItem* GetEmbeddedItem() { return OnGetEmbeddedItem(); }
    std::unique_ptr<CZilSrvrItem> m_pSrvrItem;
    // 1 while the document has an in-place frame (never here).
    int ckIsInPlace() const { return 0; }

    // The document's commands, through one handler table built once.
    BOOL OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) override;

    // ---- accessors ----
    CKOperate* ckGetOperate() const { return m_pOperate; }
    int ckGetChildStatus() const { return m_nChildStatus; }
    int ckIsViewSizedByDoc() const { return m_bViewSizedByDoc; }
    CKSheetFrame* ckGetSheetFrame() const { return m_pSheetFrame; }
    UINT ckGetCurrCmdID() const { return m_nCurrCmdID; }

    // ---- views and frames (doc.cpp) ----
    int ckIsValidView(const CZilViewBase* view) const;
    CZilView* ckGetFirstView() const;
    int ckGetViewCount() const;
    QWidget* ckGetMainFrameWnd() const;
    // The active drawing window's view when it is one of this document's views, else null.
    CZilView* ckGetActiveView() const;
    // The main frame's status bar; null before the bars exist.
    QStatusBar* ckGetStatusBar() const;
    // The status bar shows the drawing's scale text and its length and angle units.
    void ckShowEnvInStatusBar();
    // The item position when in place (1); 0 otherwise.
    int ckGetPlaceFrameRect(CRect* rect) const;
    // A minimised or maximised window is restored to its normal placement.
    static void ckSetNormalSizeWin(QWidget* window);
    // The document of the application's active view, null without one.
    static CZilDoc* s_ckGetActiveDocument();
    // The process-wide block-edit bar: made (in the main window's pane 12) when create is set
    // and there is none yet; null when there is none.
    static CorBlockRBar* s_ckGetBlockBar(BOOL create);
    // The document becomes active (1) or inactive (0).
    void ckOnActivateDoc(BOOL activate);

    // ---- drawing services (doc.cpp) ----
    // The zoom-all extent: 0 for an empty drawing unless forced; root (1) or edited group.
    int coGetReg2D(CKDReg2D* reg, int root, int zoomOpt, int force);
    int ckPrint(CKDC* dc);
    void ckUpdatePaperSize();
    int ckIsEnableOleIVerbOpen();
    // The characters not allowed in file names become their full-width forms.
    static QString ckToFileNameChars(const QString& text);
    // The revision of a save-dialog file type index.
    static int ckGetFilterRevision(int index);
    // The folders of the database's path record from a saved or a read file's path.
    void _ckSet_TvBaseSavePath(const QString& path);
    void _ckSet_TvBaseLoadPath(const QString& path);
    // 57612 (send mail) and 57665 (exit).
    void ckOnUpdateFileSendMail(CCmdUI* cmdUI);
    void ckOnUpdateFileExit(CCmdUI* cmdUI);
    // 2061: nothing.
    void OnEditQReplace() {}
    // 1 while the command lock is set, else the operation's lock, else 0 (the frames ask it
    // too, so it lives here rather than with the command dispatch).
    int ckIsCmdLocked() const;

    // ---- opening drawings (doc_open.cpp) ----
    // A new drawing seeded from the current setting files, with the default tool; FALSE when
    // the framework step fails.
    BOOL OnNewDocument() override;
    // Reads a drawing file into this document by its kind (empty path: the embedded or
    // linked document's own contents). FALSE with the document left to be discarded.
    virtual BOOL OnOpenDocument(const QString& path);
    // The open options for a file (dialog or remembered values); 0 when the user cancelled.
    // Each out pointer may be null.
    int ckGetLoadHeaderFlg(const QString& path, int* envFlags, int* initVal, int* layers);
    // Locks the file against writers while the document is open (empty: the own path).
    // Nothing is locked when another program holds the file.
    void ckShareLockFile(const QString& path = QString());
    void ckShareReleaseFile();
    int ckIsShareLocked() const { return m_shareLock.held() ? 1 : 0; }
    // An SXF raster folder made while the append-file commands read an SXF file.
    void ckSetManageSXFFiles(const QString& folder);
    // A new database read from the file (the caller owns it); null on failure.
    CZlBase* cxLoadFile(const QString& path);
    // Reads a native drawing file through the archive; 0 when it cannot be opened or read,
    // -1 when memory ran out while reading it.
    int ckReadNativeFile(const QString& file);
    // After symbol blocks were exploded on reading without the open options being asked: the
    // notice, unless the user chose not to see it again (remembered with command 57601).
    void ckShowSepSymbNotice();
    // The default line style after an open (not built yet: nothing).
    void ckOnDefComStyleChx(int mode);
    // The SXF raster folders managed for this document while it is read.
    QStringList m_manageSxfFiles;
    // The share lock on the drawing file.
    plat::ShareLock m_shareLock;

    // ---- placing files and child documents (doc_symb.cpp) ----
    // The append and add-symbol file choices with the head of the chosen file read for its
    // placement: non-zero when a file was chosen and prepared (the result of ckAppendPre).
    int _ckFileAppendPre(const QString& title, const QString& filter, QString* path, QString* name,
                         tagDVT2D* basePt, int* paramCn, CZlProp* props, CKDReg2D* extents, double* pscale);
    int _ckFileAddSymbPre(const QString& title, const QString& filter, QString* path, QString* name,
                          tagDVT2D* basePt, int* paramCn, CZlProp* props, CKDReg2D* extents);
    // The filter indexes the two choices remember while the program runs.
    static int s_nAppendFilterIndex;
    static int s_nAddSymbFilterIndex;
    // A child document for base-point-change placement: the symbol file appended at the
    // source's current command's point, then command 1184 started; 1, or 0.
    int ckOnAppendSymbDocument(const QString& file, CZilDoc* source);
    // A child document for a parametric picture (kind 1) or symbol (2), or a symbol (4): the
    // file read, markups removed; 1 (or the parametric execution's result), or 0.
    int ckOnOpenParamDocument(const QString& file, int kind);
    // A child document for a pattern's outline: nothing is read; 0.
    int ckOnAppendPatternDocument(const QString& file, CZilDoc* source);

    // ---- partial saves (doc_partsave.cpp) ----
    // Command 1004: the base-point operation, which then calls _OnFileSavesel.
    void OnFileSavesel();
    void OnUpdateFileSavesel(CCmdUI* cmdUI);
    // The selection saved as a drawing of its own; the document keeps its title, path and
    // modified state. 1 saved, 0 not.
    int _OnFileSavesel();
    // Automation: a picture of the selection (selOnly) or of the whole drawing, and the
    // selection as a symbol file; basePt (may be null) becomes the file's base point, ask
    // asks before overwriting. 1 saved, 0 not.
    int ckSavePicEx(const QString& file, const tagDVT2D* basePt, int selOnly, int ask);
    int ckSaveSymbEx(const QString& file, const tagDVT2D* basePt, int ask);
    // Tests: the symbol write fails with this errno after half the bytes (0: real writes).
    static int s_nSymbWriteErrorForTests;

    // ---- saving (doc_save.cpp, doc_streams.cpp, doc_savecmd.cpp) ----
    // (OnSaveDocument and DoFileSave, declared with the framework document above, are
    // defined in doc_save.cpp and doc_savecmd.cpp.)
    // The native file through an archive: storing writes the drawing (blocks exploded for the
    // old layouts), loading reads it with the open options.
    virtual void Serialize(plat::CArchive& ar);
    // Marks the drawing's window information changed and lets the active view (else the
    // first) store it; nothing without a view.
    void _ckSet_TvBaseInfo(int selOnly, int second);
    // The file's own extra data (its "user." attributes) held across a save: backup 1 when
    // the file was read (also with nothing to hold), 0 when nothing was done (pieces already
    // held, or the file cannot be opened); restore 1 when the pieces were written onto the
    // file, 0 otherwise (the pieces stay when it cannot be opened); clear frees them.
    int ckBackupStream(const QString& path);
    int ckRestoreStream(const QString& path);
    void ckClearStream();
    // The file commands: 57603 save, 57604 save as, 57610 update of an embedded drawing,
    // 57602 and 2007 close.
    void OnFileSave();
    void OnFileSaveAs();
    void OnFileUpdate();
    void OnFileClose();
    // The save dialog and the save: 1 saved, 0 not.
    int _OnFileSaveAs();
    // Runs the save-as command and waits for it: its result, 0 when none could start.
    int _OnFileSaveLoop();
    // For an embedded drawing: the container is brought up to date.
    void ckOnFileUpdate(int mode);
    // The close processing; the document is deleted by the template's close.
    virtual void OnCloseDocument();
    // The template lets the document go: by default it is deleted at once; a document that
    // others hold references to goes when the last one is dropped.
    virtual void ckDestroy() { delete this; }
    // Let go by the template but still held: no command starts in it.
    virtual bool ckIsReleased() const { return false; }
    // The version name message 3040 shows for a revision.
    static QString ckGetRevisionName(int revision);
    // Marks a closing message (a window close, 57602, 2006) while it is handled: the save of a
    // titled drawing then goes without the dialog.
    class CloseMessageScope {
    public:
        CloseMessageScope() { ++s_nCloseMessage; }
        ~CloseMessageScope() { --s_nCloseMessage; }
        CloseMessageScope(const CloseMessageScope&) = delete;
        CloseMessageScope& operator=(const CloseMessageScope&) = delete;
    };
    static int s_nCloseMessage;
    // The filter index last chosen in the save dialog (0 until one was chosen).
    static int s_nSaveAsFilterIndex;
    // Set once the close processing started.
    int m_bClosing = 0;
    // Selection settings of the selecting commands and their bar: kind 0 normal, 1 cross, 2
    // multi-point, 3 symbol (4-7 the same, set by the automation select request); pick-only
    // with kind 0; real/construction filter 0-2; the remove, filter, include-crossing and
    // invert-range switches; the filter switch and the entity-kind flags saved while the
    // symbol kind is in force.
    int m_nSelKind = 0;
    int m_bSelPickOnly = 0;
    int m_nSelRealVirtual = 0;
    int m_bSelRemove = 0;
    int m_bSelFilter = 0;
    int m_bSelCross = 0;
    int m_bSelInvert = 0;
    int m_bSelFilterSaved = 0;
    std::unique_ptr<_CZlFilterECPLLG> m_pSelFilterSaved;
    // Tests: the "BackUpSw" option the save uses (-1: read it from the settings).
    static int s_nBackUpSwForTests;
    // Tests: the system error moving the previous file aside fails with (0: the real move).
    static int s_nBackupErrorForTests;
    // The writers of a save into the working file: the native file through Serialize, and
    // the DXF/DWG writer (target: the file the user named). TRUE when written.
    BOOL ckSaveNative(const QString& target, const QString& written);
    BOOL ckSaveDxf(const QString& target, const QString& written);

    // ---- opening from the application (app_open.cpp) ----

    // ---- input routing to the operation (doc_input.cpp) ----
    // Each tells the operation the view, then calls its slot; 0 without an operation.
    int ckOnLButtonDown(UINT flags, int x, int y, CZilView* view);
    int ckOnLButtonUp(UINT flags, int x, int y, CZilView* view);
    int ckOnRButtonDown(UINT flags, int x, int y, CZilView* view);
    int ckOnRButtonUp(UINT flags, int x, int y, CZilView* view);
    int ckOnLButtonDblClk(UINT flags, int x, int y, CZilView* view);
    int ckOnRButtonDblClk(UINT flags, int x, int y, CZilView* view);
    int ckOnMouseMove(UINT flags, int x, int y, CZilView* view);
    // Modifier: 4 Alt, else 2 Ctrl, else 1 Shift, else 0.
    void ckOnKeyDown(UINT vk, int down, CZilView* view, int modifier);
    int ckIsNeedExecKeyProc(UINT vk, int modifier);
    void ckSetOpeView(CZilView* view);
    void ckSetOpeDocSrc(CZilDoc* doc);
    void ckOnActivateView(BOOL activate, CZilView* view, CZilView* deactiveView);
    void ckShowStepMessage();
    void ckOnSysDefChx();
    void cxUpdateOpeByDef();
    // Point-input commands 1900-1999 and their update handlers.
    void OnInputTermpoint(UINT id);
    void OnUpdateInputTermpoint(CCmdUI* cmdUI);
    void OnSubCmdExec(UINT id);
    void OnUpdateSubCmdExec(CCmdUI* cmdUI);
    void OnSelPoly(UINT id);
    void OnUpdateSelPoly(CCmdUI* cmdUI);
    void OnInputDimInt(UINT id);
    void OnUpdateInputDimInt(CCmdUI* cmdUI);
    void OnInputDimLay(UINT id);
    void OnUpdateInputDimLay(CCmdUI* cmdUI);
    void OnInputSkipPoint(UINT id);
    void OnUpdateInputSkipPoint(CCmdUI* cmdUI);
    void OnInputBackPoint(UINT id);
    void OnUpdateInputBackPoint(CCmdUI* cmdUI);
    // 1018, 2092.
    void OnEditStepBack();
    void OnOpecmdInc();
    void ckOnEscape();

    // ---- redraw requests and direct drawing (doc_draw.cpp) ----
    void czUpdateDraw(CZilViewBase* view, LPARAM hint, void* object);
    // The member just added at index of grp: drawn onto the picture of each view where that
    // equals a redraw, its region repainted (hint 3) elsewhere.
    void czUpdateDrawAdded(CZilViewBase* view, CZlEntGrp* grp, int index);
    void czUpdateOpeDraw(CZilViewBase* view, _CZlHintRegs* regs);
    void czClearOpeDraw(CZilViewBase* view, _CZlHintRegs* regs);
    void czUpdateDbOpDraw(CZilViewBase* view, _CZlHintRegs* regs);
    void czInvalidDBDraw();
    // Both points: hint 1 with their region; either null: hint 0.
    void ckReDrawReg(const tagDVT2D* a, const tagDVT2D* b);
    void ckReDrawViews();
    void ckDirectDrawAs(CZlEnt* ent, int mode);
    void ckDirectDrawAs(int count, const int* list, int mode);
    void ckDirectDrawAs(int first, int last, int mode);
    // The per-surface forms the views call: current point, entities, current point.
    void _ckDirectDrawAs(CKDC* dc, CZlEnt* ent, int mode);
    void _ckDirectDrawAs(CKDC* dc, int count, const int* list, int mode);
    void _ckDirectDrawAs(CKDC* dc, int first, int last, int mode);
    // Each view draws the print-sheet frame (corner sets as CZilView::ckDrawPaper takes them).
    void ckDrawPaperAllView(const tagDVT2D* corners, const tagDVT2D* corners2, int flag);
    void ckOnDrawDB(CKDC* dc);
    void ckOnDrawOpe(CKDC* dc, CZilView* view);
    void czOnDrawCapture(CKDC* dc);
    void czOnDrawCaptureClear(CKDC* dc);
    void czEmptyNavi(int flags);
    // The current point marks (two crosses, drawn twice they are gone).
    void ckDrawVtCurr(CKDC* dc);
    // The relative origin's plus mark, and the current point's cross with withCurrent, in the
    // inverting mode of ckDrawVtCurr.
    void ckDrawVtMarks(CKDC* dc, int withCurrent);
    void ckChangeVtCurr(const tagDVT2D& p);
    void ckGetVtCurr(tagDVT2D& p) const;

    // ---- command dispatch and the current operation (doc_cmd.cpp) ----
    void OnOpeCommand(UINT id);
    // The update rule of 1000-1899: a command whose row starts nothing (its operation class
    // has no maker yet) is disabled; a command the document handles on its own, or the
    // active view handles, keeps the rule of its own handlers; an id without a row is
    // disabled unless a later target on the road enables it.
    void OnUpdateOpeCommand(CCmdUI* cmdUI);
    int OnOpeCmdActiveX(UINT id, UINT flags);
    // Virtual: the document's table of virtual operations needs its definition to link.
    virtual void OnOpeCommandParent();
    // TRUE when the identifier's row started an operation or ran a handler.
    BOOL ckNewOpCommand(UINT id, CZilDoc* origin, UINT autoFlags);
    // Ends the current operation and starts op (owned from here); FALSE for a null op.
    BOOL ckNewOperate(CKOperate* op, UINT id, CZilDoc* origin, int clearSel, int sheetMode, UINT autoFlags);
    void _ckNewOperate(CKOperate* op);
    // Starts op on top of the current operation (the default command first when there is
    // none); FALSE, op deleted, when there is still nothing to interrupt.
    BOOL ckNewOpInterupt(CKOpInterupt* op, UINT id, CZilDoc* origin, int clearSel, int ignored, UINT cursorId);
    void ckParentOperate(CZilDoc* origin);
    // 1085: the active document's interrupting operation returns to its parent at once.
    void OnCLineRoot();
    void OnToolDefault(CZilDoc* origin);
    void ckCmdToolDefault();
    void ckOpeCommandEx(int kind);
    void ckPostCmdMessage(UINT id);
    void ckBackupPrevCmdInfo(UINT newId);
    int ckCommandParam(UINT id, CKCmdPack* pack);
    void OnUpdateCmdLocked(CCmdUI* cmdUI);
    void ckAbortChildDoc();
    void ckFinishChildDoc();
    void OnAbortChildDoc();
    void OnFinshChildDoc();
    int ckChildParamExec();
    // 1011 and 1047, 1027: the selection command (origin document only for select-all).
    void OnEditSelect(CZilDoc* origin, UINT autoFlags);
    void OnEditSelectAll(CZilDoc* origin, UINT autoFlags);
    // The cursor of the document's views.
    void kSetCursor(UINT cursorId);
    // 1381: the drawing origin (doc_level.cpp).
    void OnSetOrgpoint(CZilDoc* origin);

    // ---- selection commands (doc_select.cpp) ----
    void OnSelectAll();
    void OnSelectReverse();
    void OnSelectClear();
    void OnSelectRestore();
    void OnSelectNext();
    void OnEditDelete();
    void ckOnEditDelete() { OnEditDelete(); }
    // Joining touching curves of the selection (doc_merge.cpp): 1314 only where the
    // attributes allow it, 1315 whatever they are.
    void OnMergeEnt();
    void OnMergeAttr();
    void OnChxSelOperate();
    void ckChxSelOperate();
    void OnUpdateEditPaste(CCmdUI* cmdUI);
    void ckExClearSel(int a, int b, int c);
    void ckClearClipSel();
    void ckEmptySelNextAr();
    void ckDisableEditTextAll();
    void ckSetSelEntStyleBarState() {}

    // ---- undo, redo and the property sheet (doc_undo.cpp) ----
    void ckOnEditUndo(int* stepType);
    void ckOnEditRedo(int* count, int* stepType);
    void OnEditUndo();
    void OnEditRedo();
    void OnUpdateEditUndo(CCmdUI* cmdUI);
    void OnUpdateEditRedo(CCmdUI* cmdUI);
    void ckChangePropSheet(int show, int reserved);
    void ckShowPropSheet();
    void ckHidePropSheet(int withBars);
    void ckDestroyPropSheet();
    void ckRestorePropSheet();
    int ckIsForcePropShfVisible();
    int ckGetPropSheetID();
    void OnkProperties();
    void OnkProperties1();
    void OnkProperties2();
    void OnkHideProp();
    void OnkRestoreProperty();
    void OnPropertyApply();
    void OnUpdatekProperties(CCmdUI* cmdUI);
    void OnUpdatekProperties1(CCmdUI* cmdUI);
    void OnUpdatekProperties2(CCmdUI* cmdUI);

    // ---- command enabling rules (doc_enable.cpp) ----
    // Selection-edit tests: an operation that edits the selection, with something selected.
    int ckIsEnableSelEdit();
    int ckIsEnableSelEditSymb();
    int ckIsEnableCheckMdfAnnotate();
    // The rule of one command of 1000-1899: 1 enabled; markable 1 when the item may carry
    // the check mark of the current command.
    int ckOpeCommandRule(UINT id, int* markable);
    void OnUpdateSelectAll(CCmdUI* cmdUI);
    void OnUpdateSelectNext(CCmdUI* cmdUI);
    void OnUpdateSelectClear(CCmdUI* cmdUI);
    void OnUpdateSelectRestore(CCmdUI* cmdUI);
    void OnUpdateEditDelete(CCmdUI* cmdUI);
    void OnUpdateSymbDel(CCmdUI* cmdUI);
    void OnUpdateBlockSeparate(CCmdUI* cmdUI);
    void OnUpdateBlockEdit(CCmdUI* cmdUI);
    void OnUpdateBlockEditBack(CCmdUI* cmdUI);
    void OnUpdateChxOrderUpMost(CCmdUI* cmdUI);
    void OnUpdateChxOrderDownMost(CCmdUI* cmdUI);
    void OnUpdateMergeEnt(CCmdUI* cmdUI);
    void OnUpdateInterpolateArc(CCmdUI* cmdUI);
    void OnUpdatePlistSplit(CCmdUI* cmdUI);
    void OnUpdateSetLayer(CCmdUI* cmdUI);
    void OnUpdateClineRoot(CCmdUI* cmdUI);
    void OnUpdateClineAllDel(CCmdUI* cmdUI);
    void OnUpdateClineAllDelB(CCmdUI* cmdUI);
    void OnUpdateFileSave(CCmdUI* cmdUI);
    void OnUpdateNabiCacheClear(CCmdUI* cmdUI);
    // For the view and the frames: quick replace (the selection command, not locked) and PDF
    // output (figures, not locked, no block edit, printable).
    void OnUpdateQReplace(CCmdUI* cmdUI);
    void OnUpdatePdfOutput(CCmdUI* cmdUI);

    // ---- point modes, navigation cache, dynamic drag, quick-button state (doc_pmode.cpp) ----
    // The common switch of the point-mode commands.
    void _OnPmodeChx(int mode);
    void OnPmodeGrid();
    void OnPmodeCr2Obj();
    void OnPmodePtlast();
    // 1362: the auto-recognition options dialog.
    void OnPmodeAutoext();
    // 2025 and 2026.
    void OnNabiCacheClear();
    void OnDynamicDragSw();
    void ckChangeDynamicDragSw();
    // The pressed state of quick button 0-7 (0 for any other index).
    int ckGetQBtnState(int index);

    // ---- quick buttons and small operations (doc_qbtn.cpp) ----
    // Runs quick button 0-7.
    void ckOnQBtnExec(int index);
    // With a selection: deselects everything and redraws its region (hint 1).
    void ckClearSel(int a, int b, int c);
    // Set while the print preview is open: quick buttons do not update the entities.
    static bool s_bPrintPreviewOpen;
    // The program's private characters U+E082-U+E090 except U+E08D.
    static bool s_ckIsPrivateChar(char16_t c);

    // ---- printing and PDF output (doc_print.cpp) ----
    // The paper of the document and the application's printer settings: read set copies their
    // paper and orientation into the document, else the document's (when known) into them.
    void ckSetPaperInfo(int read);
    // The print sheet of a drawing just opened against the printer's papers and margins: 1
    // the sheet is kept, 0 it was switched off (messages unless "PrnSheetMsg" is 0).
    int ckChkPrnSheetSetting();
    // The print-sheet frame drawn or erased in every view, when the sheet is shown.
    void ckDrawPaperAllView(int sw);
    void ckClearPaperAllView(int sw);
    // 2008: the drawing as a PDF file the user names.
    void OnPdfOutput();
    // Writes the drawing to a PDF file: 1 written, 0 failed (the settings are put back).
    int WriteAbcPdf(const QString& path);

    // ---- drawing-level commands (doc_level.cpp) ----
    // The selection's region with every view's surface collecting; empty without a selection.
    CKDReg2D ckGetSelRegAllViews(CZlEntGrp* grp);
    // 1520-1522: every layer shown; every layer but the active one hidden or inverted.
    void ckSetLayerVisibility(UINT id);
    // 1086, 1087: every construction line deleted (1087 inside blocks too).
    void ckDeleteAllCLines(UINT id);
    // 1025, 1046: the selected blocks split one level or completely (nested 1).
    void ckSepBlock(int nested);
    // 1028 enters the selected block; 1029 (back 0) ends block editing, 1030 (back 1) goes
    // back one level.
    void OnBlockEdit();
    void ckLeaveBlockEdit(int back);
    // 1066 (down 0) and 1067 (down 1): the selection to the top or bottom of the order.
    void ckChxOrderMost(int down);
    // 1316, 1292.
    void OnInterpolateArc();
    void OnPlistSplit();
    // 1223 deletes the selected symbols, 1221 splits the first one.
    void ckSymbDelOrSplit(UINT id);
    // 1451-1483, 1486-1493, 1496-1503: value 0 of a dimension command, then the command.
    void OnDimSub(UINT id);
    // 2201-2212: the dimension edit values of the current operation.
    void OnEditDim(UINT id);
    void OnUpdateEdDim(CCmdUI* cmdUI);
    // The rule of ckOpeCommandRule for a command the document handles itself.
    void OnUpdateLevelOpe(CCmdUI* cmdUI);
    // The insert-object command of the view: no object kinds exist, so message 3052.
    void ckOnInsertObject(CZilView* view);
    // A changed print layout: printer pixels, paper size, the sheet frame redrawn.
    void ckOnChxPrintLayout(BOOL redraw);
    // Print sheet display and print origin off, paper not set, orientation 0.
    void cxClearPrnSheet();
    void ckAddLevelHandlers(CKCmdMap& m);

    // ---- settings commands, option values and outside commands (doc_settings.cpp) ----
    // The settings sheets (the environment sheet, the initial-value sheet). A runner set here
    // takes a sheet's place (tests): it edits the working copy and answers IDOK or IDCANCEL.
    using EnvSheetRunner = std::function<int(CZlEnv& work, int startPage)>;
    using InitSheetRunner = std::function<int(CZlDef& work, int mode, CZlEnt* sample)>;
    static EnvSheetRunner s_envSheetRunner;
    static InitSheetRunner s_initSheetRunner;
    // 1374: the environment sheet; on OK the drawing follows the changed text offset and
    // paper scale (print scale kept in proportion). 1 when applied.
    int ckDoSetZilEnv(int startPage);
    // The status bar's scale text.
    void cxUpdateBarScale();
    // 1391 (mode 1, no sample) and 1393 (mode 2 with a sample of the running command's kind).
    void OnSetIniValue();
    // 1371: the display filter dialog on the drawing's display filter; on OK the display state
    // and the entities' regions are recomputed and every view redrawn.
    void OnSetShowfilt();
    // 1372: the layer dialog on the drawing's layers, active layer and active-only switch; on
    // OK the document is marked modified when something changed, the display state recomputed
    // and every view redrawn. A running markup erase shows the user's own layer flags in it.
    void OnSetLayer();
    // 1396: the line-style dialog on the drawing's environment and layers; on OK the property
    // sheet is switched so that the option bar lists the new styles.
    void OnSetLinSty();
    // 1564: the drawing's lines, circles and arcs to the solid modeller.
    void OnBrandelSolid();
    void OnSetExevalue();
    int ckRunInitSheet(int mode, CZlEnt* sample);
    // The entity type of the sample for a command name and mode name identifier (0: none);
    // dimKind receives the coordinate dimension's kind (26 with coordSecond, else 25).
    static int ckSampleEntType(UINT nameId, UINT modeId, int coordSecond, int* dimKind);
    // Sets option value index (0-23; any other index changes nothing) of a command.
    void valueSet(UINT command, int index, double value);
    // 2900-2999: outside command n = id - 2900 started as its own process, never through a shell.
    void OnOutsideCmd(UINT id);
    void OnUpdateOutsideCmd(CCmdUI* cmdUI);
    // A command line as program and arguments (double quotes group, three of them are a quote).
    static QStringList s_ckSplitCommandLine(const QString& line);
    void ckAddSettingsHandlers(CKCmdMap& m);

    // ---- automation operations (doc_auto.cpp) ----
    // Each starts its command and waits for its operation: -1 commands locked, 0 the program
    // is quitting, 1 completed, 2 ended without completing, or what the operation reports.
    // 1701: with status 1 the picked point into x and y; the point then in x and y becomes
    // the current point in every case.
    int XOpGetPoint(UINT flags, double* x, double* y);
    int XOpSelect(UINT flags);
    int XOpSelLoop(UINT flags);
    int XOpSelOutline(UINT flags);
    int XOpExecParam(UINT flags);
    int XOpExecParamEx(UINT flags, const QString& paramFile, int option);
    int XOpExecPattern(UINT flags);
    // Not provided: always -1.
    int XOpGetText(UINT flags, QString* text);
    // Closes the document (2007 posted to its first view); keep 0 first drops the modified flag.
    void cxQuitDB(int keep);
    // A work database to place (mode 0: drawing placement 1622, else symbol placement 1623),
    // kept for the placement operations; issued as a command (asCommand) or waited for.
    struct AppendWorkDB {
        CZlBase* base = nullptr;
        int mode = 0;
        double value1 = 0.0, value2 = 0.0;
        QString name;
    };
    static AppendWorkDB s_appendWorkDB;
    int cmdAppendWorkDB(CZlBase* work, int mode, double value1, double value2, const QString& name, int asCommand);

    // The windows of the document's views get the title, numbered ":1", ":2", ... while there
    // are several; the main window's title follows.
    void updateWindowTitles();

private:
    // The handler table of OnCmdMsg.
    const CKCmdMap& cmdMap();
    // The enabling and point-mode handlers of the command map.
    void ckAddEnableHandlers(CKCmdMap& m);
    void ckAddPmodeHandlers(CKCmdMap& m);
    // Enabled when the rule holds and something handles the command.
    void ckEnableHandled(CCmdUI* cmdUI, bool on);
    void ckRedrawAllViews(LPARAM hint);
    // 1360 and 1361: the grid points go when leaving the grid mode with the grid off.
    void ckPmodeLeavingGrid(int mode);
    void ckClearSelWithHint(int a, int b, int c, LPARAM hint);

    QString m_strTitle;
    QString m_strPathName;
    // The handler table, built on first use.
    std::unique_ptr<CKCmdMap> m_pCmdMap;
};
