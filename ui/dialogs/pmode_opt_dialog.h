#pragma once
// The auto-recognition options dialog: seven switches of the automatic point mode. Its window
// is not built yet: DoModal shows nothing and answers IDCANCEL, so no switch changes.

class CDlgPmodeOpt {
public:
    int m_bFree = 0;     // free points are taken
    int m_bOnEntity = 0; // points on entities are taken
    int m_bOld = 0;      // old-style recognition
    int m_bDual = 0;     // two direction guides combined
    int m_bExCross = 0;  // crossings
    int m_bExExist = 0;  // existing points
    int m_bExMiddle = 0; // middle points
    unsigned m_nHelpId = 0;

    int DoModal();
};
