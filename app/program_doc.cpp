#include "app/program_doc.h"

#include "app/automation_bus.h"

// The Document object's members come with the document's automation slice.
const plat::PClassInfo CDudavUdaDoc::s_info{"CDudavUdaDoc", nullptr, {}};

CDudavUdaDoc::CDudavUdaDoc() = default;

// Clients' paths to the document go with it.
CDudavUdaDoc::~CDudavUdaDoc() { CDudavUdaBusBridge::instance().ckForget(this); }
