#pragma once
// Symbol placement: 1181 places a symbol file as a block named after the file, 1182 the same
// after a new base point was picked in a separate document (command 1184 there), 1183 places
// a symbol-file reference, and 1623 a work database handed over by automation as a symbol.
// The drawing placement's steps, preview, scale and angle and its work in other documents are
// the base's: 0 the file, 1 the base point (1182, while the base-point document is open), 2
// the placement.

#include "cmd/ops/edit/op_add_file.h"

#include <QString>

class CKOpAddSymb : public CKOpAddFile {
public:
    CKOpAddSymb();
    ~CKOpAddSymb() override;
    const char* ckClassName() const override { return "CKOpAddSymb"; }

    enum : int { kStepFile = 0, kStepBase = 1, kStepPlace = 2 };

    // ---- operations of the framework and the drawing placement ----
    BOOL ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                      unsigned autoFlags) override;
    UINT ckGetCmdNameID() override;
    UINT ckGetModeNameID() override;
    UINT ckGetPopupMenuID() override;
    UINT ckGetStepMessageID() override;
    void ckOnAbortChildDoc() override;
    void ckOnFinishChildDoc() override;
    void ckOnKeyDown(UINT key, BOOL down, CZilView* view, UINT modifiers) override;
    BOOL ckIsNeedExecKeyProc(UINT key, UINT modifiers) override;
    void ckOnOpecmdInc(int kind, const tagDVT2D* point) override;
    // The base point the base-point document appends the symbol at.
    tagDVT2D* ckGetStepBasePointPtr() override;
    void ckChxAllOpeDocSrc(CZilDoc* doc) override;
    int ckOnCmdParam(CKCmdPack* pack) override;
    void ckSetCmdValue(int index, double value, int mode) override;
    void ckUpdateCmdUI(int index, CCmdUI* cmdUI) override;
    const CKRBarItemDef* ckGetRBarDef() override;
    void ckDoRBarExchange(CKRBarExchange* ex) override;
    // With "反複なし" the back step from the placement of 1182 ends the command.
    int ckBackStepMove(int n) override;
    int ckGetDragFlags() override { return 1; }
    // The file dialog and the chosen file's head; with "反複なし" only once.
    BOOL ckSelectFile() override;
    // 1182 opens the base-point document.
    void ckOnFileSelected() override;
    // Places at the point; FALSE when the placement failed (a message was shown).
    BOOL ckPlaceAt(const tagDVT2D& point) override;

    // F7: the angle turned by the angle step (up to 360 taken off once).
    void ckRotateByStep();

    // Handlers of the bar.
    void ckOnBarSymbMode();
    void ckOnBarMirrorX();
    void ckOnBarMirrorY();
    void ckOnBarContinuous();
    void ckOnBarNoRepeat();
    void ckOnBarExplode();
    void ckOnBarAngleStep();

    // The block name of a symbol file name: the text before the last "." (the whole name when
    // the "." comes first or is missing).
    static QString s_ckSymbNameOf(const QString& fileName);
    // Block mode bits of a placement mode index (0 up, 1 none, 2 down).
    static DWORD s_ckModeBitsOf(int index);

    // ---- data (the rest is the drawing placement's) ----
    QString m_strSymbName;
    int m_nSymbMode = 1;
    tagDVT2D m_vtBaseOffset{0.0, 0.0};
    tagDVT2D m_vtFileBase{0.0, 0.0};
    int m_bNoRepeat = 0;
    int m_bExplode = 0;
    double m_dAngleStep = 0.0;
    // A file was chosen in this command.
    int m_bChosen = 0;

protected:
    void ckBuildMsgMap(CKOpMsgMap& map) override;

private:
    // The copy of this command in the source document (this one when it is the source).
    CKOpAddSymb* ckSource();
    // Takes this class's own part of the source command's state.
    void ckTakeSymbState();
    // The angle set (sine and cosine with it), copied into the source command, repainted.
    void ckApplyAngle(double degrees);
    // The check box with the id as read (current when it cannot be read).
    int ckReadCheck(int id, int current);
    // Takes the first view of the document back when the command has none.
    void ckTakeViewBack();
    BOOL ckPlaceFile(const tagDVT2D& point);
    BOOL ckPlaceWorkDB(const tagDVT2D& point);
};
