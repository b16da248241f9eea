#pragma once
// CKPropPgDoc: the document page (kind 10001, template 6001, tab "図面"), shown when the
// operation names no pages. Its file data and dates come with the document page itself; until
// then the page is empty.

#include "cmd/pages/prop_page.h"

class CKPropPgDoc : public CKPropPage {
public:
    CKPropPgDoc();

protected:
    void BuildTemplate() override;
};
