#pragma once
// The program's document: every drawing of the program is one. It is the library's document;
// its automation interface (the Document object) comes with the automation transport.

#include "cmd/app/doc.h"

class CDudavUdaDoc : public CZilDoc {
public:
    CDudavUdaDoc();
    ~CDudavUdaDoc() override;
};
