#pragma once
// The class factories of the program's creatable automation classes, "TvaneLt.Application",
// "TvaneLt.Document" and "TvaneLt.Vector", each with its fixed class identifier. Registering a
// factory makes its class reachable by clients through the session-bus bridge
// (app/automation_bus.h): one running program serves every creation request, each request
// making a new object in it.

#include "platform/pdispatch.h"
#include "platform/win_types.h"

#include <QString>
#include <QUuid>

#include <functional>

class CDudavUdaClassFactory {
public:
    // Makes a new object with one reference for the caller; null when it cannot.
    using Creator = std::function<plat::PDispatch*()>;

    CDudavUdaClassFactory(const QUuid& clsid, const QString& progId, Creator creator);
    CDudavUdaClassFactory(const CDudavUdaClassFactory&) = delete;
    CDudavUdaClassFactory& operator=(const CDudavUdaClassFactory&) = delete;

    const QUuid& GetClassID() const { return m_clsid; }
    const QString& GetProgID() const { return m_strProgId; }
    // A new object of the class (with one reference), as a client's creation request makes it.
    plat::PDispatch* ckCreateObject() const { return m_create ? m_create() : nullptr; }
    // Makes the class reachable by clients on the bridge. FALSE while the bridge is not
    // serving (no session bus, or the name is owned by another program).
    BOOL Register();
    BOOL IsRegistered() const { return m_bRegistered; }

    // Starts the bridge on the user's session bus when it is not serving, then registers every
    // factory; FALSE when one failed.
    static BOOL RegisterAll();

private:
    QUuid m_clsid;
    QString m_strProgId;
    Creator m_create;
    BOOL m_bRegistered = FALSE;
};

// The factories, made at static initialisation: Application, Document, then Vector.
CDudavUdaClassFactory& duApplicationFactory();
CDudavUdaClassFactory& duDocumentFactory();
CDudavUdaClassFactory& duVectorFactory();
