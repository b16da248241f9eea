#include "app/program_doc.h"

#include "app/automation_bus.h"
#include "automation/base_x.h"

CDudavUdaDoc::CDudavUdaDoc() = default;

// Clients' paths to the document go with it; a facade a client still holds keeps no pointer
// to the document's database, and its work database is freed.
CDudavUdaDoc::~CDudavUdaDoc() {
    CDudavUdaBusBridge::instance().ckForget(this);
    if (m_pDbX) {
        m_pDbX->SetZlBase(nullptr);
        m_pDbX->Release();
    }
    if (m_pWorkX) {
        // The work database points at this document: it goes now, whoever holds the facade.
        m_pWorkX->Init(nullptr);
        m_pWorkX->Release();
    }
}

void CDudavUdaDoc::ckDestroy() {
    if (m_bClosed) return;
    const plat::PDispRef keep(this);
    m_bClosed = true;
    CDudavUdaBusBridge::instance().ckDrop(this);
    Release();
}

CTvBaseX* CDudavUdaDoc::ckMakeWorkX() {
    if (!m_pWorkX) m_pWorkX = new CTvBaseX;
    return m_pWorkX;
}

CTvBaseX* CDudavUdaDoc::ckMakeDbX() {
    if (!m_pDbX) m_pDbX = new CTvBaseX;
    return m_pDbX;
}
