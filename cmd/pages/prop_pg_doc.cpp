#include "cmd/pages/prop_pg_doc.h"

CKPropPgDoc::CKPropPgDoc() : CKPropPage(6001, 0) {}

void CKPropPgDoc::BuildTemplate() {
    SetCaption(QStringLiteral(u"図面"));
    ckSetTemplateSize(202, 76);
}
