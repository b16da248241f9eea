#include "app/program_doc.h"

CDudavUdaDoc::CDudavUdaDoc() = default;

CDudavUdaDoc::~CDudavUdaDoc() = default;
