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

protected:
    // The program holds the document's own reference; clients' releases never close it.
    void OnFinalRelease() override {}

private:
    CTvBaseX* m_pWorkX = nullptr;
    CTvBaseX* m_pDbX = nullptr;
};
