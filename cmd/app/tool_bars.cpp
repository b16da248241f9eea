#include "cmd/app/tool_bars.h"

CZilToolBars::CZilToolBars() = default;

CZilToolBars::~CZilToolBars() = default;

BOOL CZilToolBars::ckCreateBars(CkExMDIFrameWnd* frame, UINT changeMessage) {
    (void)frame;
    (void)changeMessage;
    return FALSE;
}
