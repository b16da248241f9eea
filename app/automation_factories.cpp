#include "app/automation_factories.h"

namespace {

CDudavUdaClassFactory g_applicationFactory(QUuid(QStringLiteral("{452991ed-7bd2-41bb-bfae-a637ad18236b}")),
                                           QStringLiteral("TvaneLt.Application"));
CDudavUdaClassFactory g_documentFactory(QUuid(QStringLiteral("{e538d32d-6e02-41fb-b450-579cc2e5a6d2}")),
                                        QStringLiteral("TvaneLt.Document"));

} // namespace

CDudavUdaClassFactory::CDudavUdaClassFactory(const QUuid& clsid, const QString& progId)
    : m_clsid(clsid), m_strProgId(progId) {}

BOOL CDudavUdaClassFactory::Register() {
    m_bRegistered = FALSE;
    return FALSE;
}

BOOL CDudavUdaClassFactory::RegisterAll() {
    const BOOL application = duApplicationFactory().Register();
    const BOOL document = duDocumentFactory().Register();
    return application && document;
}

CDudavUdaClassFactory& duApplicationFactory() { return g_applicationFactory; }

CDudavUdaClassFactory& duDocumentFactory() { return g_documentFactory; }
