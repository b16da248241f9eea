#pragma once
// The automation objects on the user's session bus. The program owns one well-known name; a
// client creates an object by its ProgID at the root path and gets one object path per
// handed-out object, on which it calls GetIDsOfNames, Invoke and Release. References are
// counted per client connection and dropped when the client leaves the bus. Only callers
// running under the program's own user id are served (checked on every call). Nothing listens
// on the network: the program is a client of the bus.
//
// Wire form (interface kDispatchInterface):
//   Create(s progId) -> o                         at kRootPath (interface kServerInterface)
//   GetIDsOfNames(s name) -> i                    -1 for an unknown name
//   Invoke(i dispid, i kind, av args) -> (v, av)  kind 1 method, 2 get, 4 put; the result and
//                                                 the arguments after the call (outputs and
//                                                 point arrays written back)
//   Release() -> u                                the client's references left on the path
// Values: b BOOL, n short, i long, d double, s string, o object ("/" for none), ad an array of
// doubles (a point argument); an empty av is the empty value. An output parameter is sent with
// its initial value (n, d or s) and comes back written. Interactive members wait inside the
// call: clients call without a reply time-out.

#include "platform/pdispatch.h"

#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>

class QDBusConnection;
class QDBusMessage;
class QDBusServiceWatcher;

namespace tvbus {
inline constexpr const char* kServiceName = "org.tvane.TvaneLt";
inline constexpr const char* kRootPath = "/org/tvane/TvaneLt";
inline constexpr const char* kObjectPathPrefix = "/org/tvane/TvaneLt/obj/";
inline constexpr const char* kServerInterface = "org.tvane.TvaneLt.Server";
inline constexpr const char* kDispatchInterface = "org.tvane.TvaneLt.Dispatch";
inline constexpr const char* kErrorAccessDenied = "org.freedesktop.DBus.Error.AccessDenied";
inline constexpr const char* kErrorUnknownObject = "org.freedesktop.DBus.Error.UnknownObject";
inline constexpr const char* kErrorDispatch = "org.tvane.TvaneLt.Error.Dispatch";
inline constexpr const char* kErrorCreate = "org.tvane.TvaneLt.Error.CannotCreate";
} // namespace tvbus

class CDudavUdaBusBridge : public QObject {
public:
    // Makes a new object with one reference for the caller; null when it cannot.
    using Creator = std::function<plat::PDispatch*()>;
    // The user id of a bus peer (by its unique name); none when the bus cannot tell.
    using PeerUidProc = std::function<std::optional<uint>(const QDBusConnection& bus, const QString& sender)>;

    static CDudavUdaBusBridge& instance();

    // Connects to the bus (empty address: the user's session bus), serves the objects and owns
    // the well-known name. FALSE when there is no bus or the name is owned by another program.
    BOOL ckStart(const QString& address = QString());
    // Drops every client's references, gives up the name and disconnects.
    void ckStop();
    BOOL ckIsRunning() const { return m_bRunning; }

    void ckRegisterClass(const QString& progId, Creator creator);
    BOOL ckIsClassRegistered(const QString& progId) const;

    // Handed-out paths alive (all clients) and clients holding any.
    int ckHandleCount() const { return int(m_handles.size()); }
    int ckClientCount() const;
    // A document about to be destroyed: paths to it are dropped without releasing it.
    void ckForget(plat::PDispatch* obj);
    // A closed document: clients' paths to it are dropped and their references released.
    void ckDrop(plat::PDispatch* obj);

    // Called whenever the last handed-out path of the last client is gone (released, dropped
    // with its client or its document); the program then ends when nobody controls it.
    void ckSetIdleHook(std::function<void()> hook) { m_idle = std::move(hook); }

    // Replaces the credential check's source (tests); an empty one restores the bus's answer.
    static PeerUidProc setPeerUidProc(PeerUidProc proc);

    // Handles one call; TRUE when it was ours (a reply was sent).
    bool ckHandleMessage(const QDBusMessage& message, const QDBusConnection& bus);

private:
    CDudavUdaBusBridge();
    ~CDudavUdaBusBridge() override;

    struct Handle {
        QString client;
        plat::PDispRef obj;
        uint refs = 0;
    };
    // The path of an object for a client, counting one more reference.
    QString pathFor(const QString& client, const plat::PDispRef& obj);
    // The id of an object path; 0 for none.
    static quint64 idOf(const QString& path);
    Handle* handleOf(const QString& client, const QString& path);
    void dropClient(const QString& client);
    // Runs the idle hook when no path is left.
    void checkIdle();
    bool peerAllowed(const QDBusConnection& bus, const QString& sender);

    BOOL m_bRunning = FALSE;
    QString m_strConnection;
    quint64 m_nextId = 1;
    std::map<quint64, Handle> m_handles;
    std::map<QString, Creator> m_creators; // by ProgID in lower case
    std::map<QString, bool> m_peers;       // unique names already checked
    std::unique_ptr<QDBusServiceWatcher> m_watcher;
    std::unique_ptr<class CDudavUdaBusObject> m_object;
    std::function<void()> m_idle;
    QMetaObject::Connection m_quitHook;
};
