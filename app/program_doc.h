#pragma once
// The program's document: every drawing of the program is one. It is the library's document and
// the automation Document object handed to clients.

#include "cmd/app/doc.h"
#include "platform/pdispatch.h"

class CTvBaseX;

class CDudavUdaDoc : public CZilDoc, public plat::PDispatch {
public:
    static const plat::PClassInfo s_info;

    CDudavUdaDoc();
    ~CDudavUdaDoc() override;
    const plat::PClassInfo& ckClassInfo() const override { return s_info; }

    // The facade of the scratch database (null until WorkDB is first read) and of the
    // document's own database (null until DB is first read). The document holds one reference
    // of each.
    CTvBaseX* ckGetWorkX() const { return m_pWorkX; }
    CTvBaseX* ckGetDbX() const { return m_pDbX; }
    CTvBaseX* ckMakeWorkX();
    CTvBaseX* ckMakeDbX();

    // Closed: clients lose their paths and the program its reference; a call still running on
    // the document (or an in-process holder) keeps it until its reference goes.
    void ckDestroy() override;
    bool ckIsReleased() const override { return m_bClosed; }

protected:
    // The program holds the document's own reference until the close; clients' releases
    // never close it.
    void OnFinalRelease() override {
        if (m_bClosed) delete this;
    }

private:
    bool m_bClosed = false;
    CTvBaseX* m_pWorkX = nullptr;
    CTvBaseX* m_pDbX = nullptr;
};
