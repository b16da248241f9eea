#pragma once
// The class factories of the program's two automation classes, "TvaneLt.Application" and
// "TvaneLt.Document", each with its fixed class identifier. Serving clients needs an automation
// transport, which the program does not have yet: registering a factory fails.

#include "platform/win_types.h"

#include <QString>
#include <QUuid>

class CDudavUdaClassFactory {
public:
    CDudavUdaClassFactory(const QUuid& clsid, const QString& progId);
    CDudavUdaClassFactory(const CDudavUdaClassFactory&) = delete;
    CDudavUdaClassFactory& operator=(const CDudavUdaClassFactory&) = delete;

    const QUuid& GetClassID() const { return m_clsid; }
    const QString& GetProgID() const { return m_strProgId; }
    // Makes the class reachable by clients, one running program serving every creation
    // request. FALSE: there is no transport to register with.
    BOOL Register();
    BOOL IsRegistered() const { return m_bRegistered; }

    // Registers both factories; FALSE when one failed.
    static BOOL RegisterAll();

private:
    QUuid m_clsid;
    QString m_strProgId;
    BOOL m_bRegistered = FALSE;
};

// The factories, made at static initialisation: Application first, then Document.
CDudavUdaClassFactory& duApplicationFactory();
CDudavUdaClassFactory& duDocumentFactory();
