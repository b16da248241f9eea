#include "app/program_doc.h"

// The Document object's members come with the document's automation slice.
const plat::PClassInfo CDudavUdaDoc::s_info{"CDudavUdaDoc", nullptr, {}};

CDudavUdaDoc::CDudavUdaDoc() = default;

CDudavUdaDoc::~CDudavUdaDoc() = default;
