/*
 * Keeps one static factory for each creatable class and puts them on the session-bus bridge.
 * RegisterAll starts the bridge first, because Register refuses while it is not running. Each
 * registration hands the bridge a callback into the factory's ckCreateObject, which runs the
 * matching create function above.
 */
#include "app/automation_factories.h"

#include "app/automation_app.h"
#include "app/automation_bus.h"
#include "app/program_doc.h"
#include "automation/vector_x.h"
#include "cmd/app/app.h"

namespace {

plat::PDispatch* duCreateApplication() { return new CDUdavUdaAppObj; }

// A new drawing of the running program, handed out with a reference of its own.
plat::PDispatch* duCreateDocument() {
    CZilApp* app = ckGetZilApp();
    // With no application object, or a new document of another class, the client's request yields
    // null.
    auto* doc = app ? dynamic_cast<CDudavUdaDoc*>(app->ckNewDocment()) : nullptr;
    if (!doc)
        return nullptr;
    // The document's first reference belongs to the program until ckDestroy releases it, so the
    // caller needs a second one; otherwise a client's release would use up the program's.
    doc->AddRef();
    return doc;
}

plat::PDispatch* duCreateVector() { return new Vector; }

CDudavUdaClassFactory g_applicationFactory(QUuid(QStringLiteral("{452991ed-7bd2-41bb-bfae-a637ad18236b}")),
                                           QStringLiteral("TvaneLt.Application"), duCreateApplication);
CDudavUdaClassFactory g_documentFactory(QUuid(QStringLiteral("{e538d32d-6e02-41fb-b450-579cc2e5a6d2}")),
                                        QStringLiteral("TvaneLt.Document"), duCreateDocument);
CDudavUdaClassFactory g_vectorFactory(QUuid(QStringLiteral("{D39EA3A9-2A07-4CC5-9AB2-285ED6ECFA20}")),
                                      QStringLiteral("TvaneLt.Vector"), duCreateVector);

} // namespace

CDudavUdaClassFactory::CDudavUdaClassFactory(const QUuid& clsid, const QString& progId, Creator creator)
    : m_clsid(clsid), m_strProgId(progId), m_create(std::move(creator)) {}

BOOL CDudavUdaClassFactory::Register() {
    CDudavUdaBusBridge& bridge = CDudavUdaBusBridge::instance();
    if (!bridge.ckIsRunning()) {
        // Clearing the flag matters on a repeated call: IsRegistered then reports the latest
        // attempt, not an earlier success.
        m_bRegistered = FALSE;
        return FALSE;
    }
    bridge.ckRegisterClass(m_strProgId, [this] { return ckCreateObject(); });
    m_bRegistered = TRUE;
    return TRUE;
}

BOOL CDudavUdaClassFactory::RegisterAll() {
    CDudavUdaBusBridge::instance().ckStart();
    CDudavUdaBusBridge::instance().ckSetIdleHook([] { duOleCheckEnd(); });
    // Each result is stored before the && so that one failed factory does not keep the later ones
    // from registering.
    const BOOL application = duApplicationFactory().Register();
    const BOOL document = duDocumentFactory().Register();
    const BOOL vector = duVectorFactory().Register();
    return application && document && vector;
}

CDudavUdaClassFactory& duApplicationFactory() { return g_applicationFactory; }

CDudavUdaClassFactory& duDocumentFactory() { return g_documentFactory; }

CDudavUdaClassFactory& duVectorFactory() { return g_vectorFactory; }
