#pragma once
// The program's document: every drawing of the program is one. It is the library's document and
// the automation Document object handed to clients.

#include "cmd/app/doc.h"
#include "platform/pdispatch.h"

class CDudavUdaDoc : public CZilDoc, public plat::PDispatch {
public:
    static const plat::PClassInfo s_info;

    CDudavUdaDoc();
    ~CDudavUdaDoc() override;
    const plat::PClassInfo& ckClassInfo() const override { return s_info; }

protected:
    // The program holds the document's own reference; clients' releases never close it.
    void OnFinalRelease() override {}
};
