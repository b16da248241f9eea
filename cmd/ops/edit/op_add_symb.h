#pragma once
// Symbol placement: 1181 places a symbol file as a block named after the file, 1182 the same
// after a new base point was picked in a separate document (command 1184 there), 1183 places
// a symbol-file reference, and 1623 a work database handed over by automation as a symbol.
// Steps: 0 the file, 1 the base point (1182, while the base-point document is open), 2 the
// placement, which follows the cursor as a frame of the symbol's extent.

#include "cmd/ops/core/operate.h"
#include "db/geom/reg2d.h"
#include "db/geom/vt2d.h"

#include <QString>

#include <memory>

class CZlBase;
class CZlProp;

class CKOpAddSymb : public CKOperate {
public:
    CKOpAddSymb();
    ~CKOpAddSymb() override;
    const char* ckClassName() const override { return "CKOpAddSymb"; }

    enum : int { kStepFile = 0, kStepBase = 1, kStepPlace = 2 };

    // ---- operations of CKOperate ----
    BOOL ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                      unsigned autoFlags) override;
    int ckOnStep() override;
    int ckBackStep(int n) override;
    UINT ckGetCmdNameID() override;
    UINT ckGetModeNameID() override;
    UINT ckGetPopupMenuID() override { return 464; }
    UINT ckGetStepMessageID() override;
    BOOL ckHasPoint() override { return m_nPoint > kStepFile ? 1 : 0; }
    void ckOnAbortChildDoc() override;
    void ckOnFinishChildDoc() override;
    void ckOnKeyDown(UINT key, BOOL down, CZilView* view, UINT modifiers) override;
    BOOL ckIsNeedExecKeyProc(UINT key, UINT modifiers) override;
    void ckOnOpecmdInc(int kind, const tagDVT2D* point) override;
    void ckOnMovePoint(UINT flags) override;
    void ckOnDrawOpe(CKDC& dc) override;
    BOOL ckGetOpeReg2D(CKDReg2D& region) override;
    // The base point the base-point document appends the symbol at.
    tagDVT2D* ckGetStepBasePointPtr() override;
    void ckChxAllOpeDocSrc(CZilDoc* doc) override;
    int ckOnCmdParam(CKCmdPack* pack) override;
    void ckSetCmdValue(int index, double value, int mode) override;
    void ckUpdateCmdUI(int index, CCmdUI* cmdUI) override;
    const CKRBarItemDef* ckGetRBarDef() override;
    void ckDoRBarExchange(CKRBarExchange* ex) override;

    // ---- the placement ----
    // The back step of the move family: -1 ends the command; otherwise the new step (the file
    // dialog or the base-point document opened again).
    int ckOnMoveBack(int n);
    // The file dialog and the chosen file's head; 0 when nothing can be placed.
    int ckSelectFile();
    // 1182 opens the base-point document; 1 when the placement may go on.
    int ckOnFileSelected();
    // Places at the point; 0 when the placement failed (a message was shown).
    int ckPlaceAt(const tagDVT2D& point);
    // F7: the angle turned by the angle step (up to 360 taken off once).
    void ckRotateByStep();
    // The four corners of the placed extent for a cursor at point.
    void ckGetFrameCorners(const tagDVT2D& point, tagDVT2D corners[4]) const;

    // Handlers of the bar.
    void ckOnBarSymbMode();
    void ckOnBarMirrorX();
    void ckOnBarMirrorY();
    void ckOnBarContinuous();
    void ckOnBarNoRepeat();
    void ckOnBarExplode();
    void ckOnBarAngleStep();
    void ckOnBarScale();
    void ckOnBarLayerCompress();

    // The block name of a symbol file name: the text before the last "." (the whole name when
    // the "." comes first or is missing).
    static QString s_ckSymbNameOf(const QString& fileName);
    // Block mode bits of a placement mode index (0 up, 1 none, 2 down).
    static DWORD s_ckModeBitsOf(int index);

    // ---- data ----
    QString m_strPath;
    QString m_strSymbName;
    int m_nSymbMode = 1;
    tagDVT2D m_vtBaseOffset{0.0, 0.0};
    tagDVT2D m_vtFileBase{0.0, 0.0};
    tagDVT2D m_vtBase{0.0, 0.0};
    int m_bNoRepeat = 0;
    int m_bExplode = 0;
    int m_bMirrorX = 0;
    int m_bMirrorY = 0;
    int m_bContinuous = 0;
    int m_bNewBase = 0;
    int m_bLayerCompress = 0;
    double m_dAngleStep = 0.0;
    double m_dAngle = 0.0;
    double m_dSin = 0.0;
    double m_dCos = 1.0;
    double m_dScale = 1.0;
    CKDReg2D m_rgExtent;
    std::unique_ptr<CZlProp> m_prop;
    // A file was chosen in this command.
    int m_bChosen = 0;
    // 1623: the work database handed over (owned).
    std::unique_ptr<CZlBase> m_pWorkDB;

protected:
    void ckBuildMsgMap(CKOpMsgMap& map) override;

private:
    // The copy of this command in the source document (this one when it is the source).
    CKOpAddSymb* ckSource();
    void ckSetAngle(double degrees);
    // Erases and repaints the overlay.
    void ckRefreshOverlay();
    // The check box with the id as read (current when it cannot be read).
    int ckReadCheck(int id, int current);
    // Takes the first view of the document back when the command has none.
    void ckTakeViewBack();
    // Posts the step trigger, which reopens the file dialog at step 0.
    void ckPostStepTrigger();
    int ckPlaceFile(const tagDVT2D& point);
    int ckPlaceReference(const tagDVT2D& point);
    int ckPlaceWorkDB(const tagDVT2D& point);
};
