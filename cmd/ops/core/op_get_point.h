#pragma once
// Command 1701: one point asked of the user for a program that drives the drawing. The
// request's mode (low 16 bits of the automation flags) chooses a snapped point (0), the free
// pointer position (1), an automatic point (2, snapped as 0), the second corner of a rectangle
// (3) or the end of a line (4) from the first input point of CKOxDa. The point goes to
// CKOxDa::sm_vtOut and the waiting call gets 1; a right click gives 0.

#include "cmd/ops/core/operate.h"

class CXOpGetPoint : public CKOperate {
public:
    CXOpGetPoint() { ckSetOverlayMode(1); }

    const char* ckClassName() const override { return "CXOpGetPoint"; }
    // Modes 3 and 4 start from the caller's first point.
    BOOL ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                      unsigned autoFlags) override;
    // Reports the point to the waiting call (clicks of other documents are ignored in modes
    // 3 and 4 and when the request asks for its own document's points).
    int ckOnStep() override;
    // Cancels the request (result 0); the command stays current.
    int ckBackStep(int n) override;
    UINT ckGetCmdNameID() override { return 10271; }
    UINT ckGetModeNameID() override { return 10271; }
    int ckGetCursorID() override;
    BOOL ckIsPmodeEnabled() override { return ckGetMode() != 1; }
    UINT ckGetStepMessageID() override { return ckGetMode() == 3 ? 10752 : 10770; }
    tagDVT2D* ckGetStepBasePointPtr() override { return nullptr; }
    void ckOnDrawOpe(CKDC& dc) override;
    BOOL ckGetOpeReg2D(CKDReg2D& region) override;
    const CKRBarItemDef* ckGetRBarDef() override { return nullptr; }

    int ckGetMode() const { return int(m_uAutoFlags & OPAUTO_MODEMASK); }
    // A click of this view would be ignored.
    bool ckIgnoresClick();
};

// The plain request a document object makes: the mode, whether only the document's own
// clicks count, the first point of modes 3 and 4 and the caller's point, which stays when no
// point is given. Mode 2 snaps as 0; setting the automatic point mode is the caller's part.
struct CXPointRequest {
    int mode = 0;
    bool ownDocOnly = false;
    tagDVT2D start{0.0, 0.0};
    tagDVT2D current{0.0, 0.0};
};
// status 1 with the point, 0 cancelled (right click or quit), 2 another command replaced the
// request, -1 the document is locked or has no application. The point becomes the drawing's
// current point in every case.
struct CXPointResult {
    int status = 0;
    tagDVT2D point{0.0, 0.0};
};
// Runs command 1701 in the document and waits (nested event loop) until it reports.
CXPointResult cxRequestPoint(CZilDoc& doc, const CXPointRequest& request);
