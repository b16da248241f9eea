/*
 * Serves the automation objects over D-Bus. A virtual object passes each message to the bridge,
 * which checks that the sender runs under the same user and then either creates an object, at the
 * root path, or looks up a name, invokes a member or releases a reference, at an object path.
 * Objects handed out sit in a table under a number, with their client and a reference count, and
 * the path is built from that number. Arguments are unpacked into storage that lasts through the
 * call, so outputs written there can go back with the result. Entries go when a client releases
 * them or leaves the bus.
 */
#include "app/automation_bus.h"

#include "app/automation_app.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QDBusVirtualObject>

#include <set>

#include <unistd.h>

using plat::PDispRef;
using plat::PKind;
using plat::PVariant;
using plat::PVt;

// Every path under the root goes to the bridge.
class CDudavUdaBusObject : public QDBusVirtualObject {
public:
    // The answer depends on the path alone: an object path is not looked up, so an unknown number
    // gets the dispatch interface too. The signatures given here must stay in step with the checks
    // in ckHandleMessage.
    QString introspect(const QString& path) const override {
        if (path == QLatin1String(tvbus::kRootPath))
            return QStringLiteral("<interface name=\"%1\"><method name=\"Create\"><arg name=\"progId\" type=\"s\" "
                                  "direction=\"in\"/><arg type=\"o\" direction=\"out\"/></method></interface>")
                .arg(QLatin1String(tvbus::kServerInterface));
        return QStringLiteral(
                   "<interface name=\"%1\"><method name=\"GetIDsOfNames\"><arg type=\"s\" direction=\"in\"/>"
                   "<arg type=\"i\" direction=\"out\"/></method><method name=\"Invoke\"><arg type=\"i\" "
                   "direction=\"in\"/><arg type=\"i\" direction=\"in\"/><arg type=\"av\" direction=\"in\"/>"
                   "<arg type=\"v\" direction=\"out\"/><arg type=\"av\" direction=\"out\"/></method>"
                   "<method name=\"Release\"><arg type=\"u\" direction=\"out\"/></method></interface>")
            .arg(QLatin1String(tvbus::kDispatchInterface));
    }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        return CDudavUdaBusBridge::instance().ckHandleMessage(message, connection);
    }
};

namespace {

// A static inside a function is made on first use, so it is ready whatever order the program's
// other statics start in. An empty procedure means that the bus itself is asked.
CDudavUdaBusBridge::PeerUidProc& peerUidProc() {
    static CDudavUdaBusBridge::PeerUidProc proc;
    return proc;
}

// Asks the bus for the user id behind a sender. No interface or a failed reply gives no value,
// which peerAllowed treats as a refusal.
std::optional<uint> busPeerUid(const QDBusConnection& bus, const QString& sender) {
    QDBusConnectionInterface* iface = bus.interface();
    if (!iface)
        return std::nullopt;
    const QDBusReply<uint> reply = iface->serviceUid(sender);
    if (!reply.isValid())
        return std::nullopt;
    return reply.value();
}

// No member takes more arguments, nor a point list this long.
constexpr int kBusMaxArgs = 32;
// That is 1048576 doubles, or 8 MiB, for one argument.
constexpr size_t kBusMaxDoubles = size_t(1) << 20;

// Storage of one argument while the member runs: outputs and arrays written there.
struct BusArg {
    // May point into the other fields of this same struct, so an argument must not be moved or
    // copied once this is set.
    PVariant v;
    int16_t i2 = 0;
    double r8 = 0;
    QString str;
    std::vector<double> arr;
    bool isArray = false;
};

// A list of doubles may arrive already converted or still packed as a D-Bus argument with the
// signature "ad"; both are accepted. On false nothing has been written to out.
bool busDoubles(const QVariant& q, std::vector<double>& out) {
    if (q.metaType() == QMetaType::fromType<QList<double>>()) {
        const QList<double> l = q.value<QList<double>>();
        out.assign(l.begin(), l.end());
        return true;
    }
    if (q.metaType() != QMetaType::fromType<QDBusArgument>())
        return false;
    const QDBusArgument a = q.value<QDBusArgument>();
    if (a.currentSignature() != QLatin1String("ad"))
        return false;
    QList<double> l;
    a >> l;
    out.assign(l.begin(), l.end());
    return true;
}

// D-Bus has no null value, so an empty list of variants stands for one. It may arrive converted or
// packed, and busEncode sends the empty value in the same form.
bool busIsEmpty(const QVariant& q) {
    if (q.metaType() == QMetaType::fromType<QVariantList>())
        return q.toList().isEmpty();
    if (q.metaType() != QMetaType::fromType<QDBusArgument>())
        return false;
    const QDBusArgument a = q.value<QDBusArgument>();
    if (a.currentSignature() != QLatin1String("av"))
        return false;
    QVariantList l;
    a >> l;
    return l.isEmpty();
}

// By-reference kinds send the value they point to, as the member left it. Encoding an object is
// not free of effects: pathOf enters it in the handle table or adds a reference for the client, so
// an object should be encoded once for each time it is sent.
QVariant busEncode(const PVariant& v, const std::function<QString(const PDispRef&)>& pathOf) {
    switch (v.vt) {
    case PVt::Bool: return QVariant(v.b);
    case PVt::I2: return QVariant::fromValue<short>(v.i2);
    case PVt::I4: return QVariant::fromValue<int>(v.i4);
    case PVt::R8: return QVariant(v.r8);
    case PVt::Bstr: return QVariant(v.str);
    // An empty reference goes out as "/", the same path that the argument decoding takes as no
    // object.
    case PVt::Dispatch: return QVariant::fromValue(QDBusObjectPath(v.obj ? pathOf(v.obj) : QStringLiteral("/")));
    case PVt::ByRefI2: return QVariant::fromValue<short>(*v.pI2);
    case PVt::ByRefR8: return QVariant(*v.pR8);
    case PVt::ByRefBstr: return QVariant(*v.pStr);
    case PVt::ArrayR8ByRef: return QVariant::fromValue(QList<double>(v.pArr->begin(), v.pArr->end()));
    case PVt::Empty: break;
    }
    return QVariant::fromValue(QVariantList());
}

QString busErrorText(plat::PHResult hr) {
    const char* what = "automation error";
    switch (hr) {
    case plat::P_E_MEMBERNOTFOUND: what = "member not found"; break;
    case plat::P_E_TYPEMISMATCH: what = "type mismatch"; break;
    case plat::P_E_UNKNOWNNAME: what = "unknown name"; break;
    case plat::P_E_BADPARAMCOUNT: what = "bad parameter count"; break;
    case plat::P_E_PARAMNOTOPTIONAL: what = "parameter not optional"; break;
    default: break;
    }
    // The code is padded to eight hexadecimal digits. A code of 5, not being in the list, would
    // read "0x00000005 automation error".
    return QStringLiteral("0x%1 %2").arg(uint(hr), 8, 16, QLatin1Char('0')).arg(QLatin1String(what));
}

} // namespace

CDudavUdaBusBridge& CDudavUdaBusBridge::instance() {
    static CDudavUdaBusBridge bridge;
    return bridge;
}

CDudavUdaBusBridge::CDudavUdaBusBridge() = default;

CDudavUdaBusBridge::~CDudavUdaBusBridge() {
    // At process exit the objects' owners and Qt may be gone: forget, never release or unhook.
    for (auto& [id, h] : m_handles)
        h.obj.detach();
    (void)m_watcher.release();
    (void)m_object.release();
}

// Hands back the procedure that was set before, so that a caller can restore it. Setting an empty
// one returns to asking the bus.
CDudavUdaBusBridge::PeerUidProc CDudavUdaBusBridge::setPeerUidProc(PeerUidProc proc) {
    PeerUidProc old = std::move(peerUidProc());
    peerUidProc() = std::move(proc);
    return old;
}

// A second start while running succeeds without doing anything. An empty address means the session
// bus. Each failure undoes the steps taken so far, so that a later start can try again.
BOOL CDudavUdaBusBridge::ckStart(const QString& address) {
    if (m_bRunning)
        return TRUE;
    // Qt must know this list type before a reply can carry one, and busEncode sends arrays in it.
    qDBusRegisterMetaType<QList<double>>();
    m_strConnection = QStringLiteral("tvane-automation");
    QDBusConnection bus = address.isEmpty() ? QDBusConnection::connectToBus(QDBusConnection::SessionBus, m_strConnection)
                                            : QDBusConnection::connectToBus(address, m_strConnection);
    if (!bus.isConnected()) {
        QDBusConnection::disconnectFromBus(m_strConnection);
        return FALSE;
    }
    m_object = std::make_unique<CDudavUdaBusObject>();
    // The object is registered before the service name, so a client that sees the name already
    // finds something answering behind it.
    if (!bus.registerVirtualObject(QLatin1String(tvbus::kRootPath), m_object.get(), QDBusConnection::SubPath) ||
        !bus.registerService(QLatin1String(tvbus::kServiceName))) {
        // Runs for either failure. The object is deleted last, when the connection no longer
        // refers to it.
        bus.unregisterObject(QLatin1String(tvbus::kRootPath), QDBusConnection::UnregisterTree);
        QDBusConnection::disconnectFromBus(m_strConnection);
        m_object.reset();
        return FALSE;
    }
    // Starts without watching anybody; pathFor and peerAllowed add the names of clients as they
    // turn up. A name that leaves the bus ends in dropClient.
    m_watcher = std::make_unique<QDBusServiceWatcher>();
    m_watcher->setConnection(bus);
    m_watcher->setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
    QObject::connect(m_watcher.get(), &QDBusServiceWatcher::serviceUnregistered, this,
                     [this](const QString& name) { dropClient(name); });
    // The clients' objects go before the program's own shut-down.
    QObject::disconnect(m_quitHook);
    if (QCoreApplication::instance())
        m_quitHook = QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, [this] { ckStop(); });
    m_bRunning = TRUE;
    return TRUE;
}

void CDudavUdaBusBridge::ckStop() {
    if (!m_bRunning)
        return;
    // Cleared before anything is released, so that a stop called again from within a release
    // returns at once.
    m_bRunning = FALSE;
    QObject::disconnect(m_quitHook);
    // The table is emptied by the swap before the first release, so a final release that calls
    // back into the bridge finds it empty and not half cleared.
    std::map<quint64, Handle> gone;
    gone.swap(m_handles);
    gone.clear(); // releases every client's references
    m_peers.clear();
    m_watcher.reset();
    // The service name is given up first, then the object tree, then the connection. The object
    // itself must outlive its registration and is deleted after that.
    QDBusConnection bus(m_strConnection);
    bus.unregisterService(QLatin1String(tvbus::kServiceName));
    bus.unregisterObject(QLatin1String(tvbus::kRootPath), QDBusConnection::UnregisterTree);
    QDBusConnection::disconnectFromBus(m_strConnection);
    m_object.reset();
}

void CDudavUdaBusBridge::ckRegisterClass(const QString& progId, Creator creator) {
    // Names are kept in lower case and each lookup lowers its own, so case does not matter.
    // Registering a name again replaces its creator.
    m_creators[progId.toLower()] = std::move(creator);
}

BOOL CDudavUdaBusBridge::ckIsClassRegistered(const QString& progId) const {
    return m_creators.count(progId.toLower()) ? TRUE : FALSE;
}

// Counts distinct owners, not handles: a client holding three objects counts once, and one that
// holds nothing is not counted.
int CDudavUdaBusBridge::ckClientCount() const {
    std::set<QString> clients;
    for (const auto& [id, h] : m_handles)
        clients.insert(h.client);
    return int(clients.size());
}

// Removes the object from the table for all clients without releasing it: detach lets go of the
// reference and leaves the object's count alone. ckDrop is the counterpart that does release.
void CDudavUdaBusBridge::ckForget(plat::PDispatch* obj) {
    bool had = false;
    for (auto it = m_handles.begin(); it != m_handles.end();) {
        if (it->second.obj.get() == obj) {
            it->second.obj.detach();
            it = m_handles.erase(it);
            had = true;
        } else {
            ++it;
        }
    }
    if (had)
        checkIdle();
}

void CDudavUdaBusBridge::ckDrop(plat::PDispatch* obj) {
    // The references are moved out and released after the loop, because a final release may run
    // code that changes the table and would spoil the iterator.
    std::vector<PDispRef> released;
    for (auto it = m_handles.begin(); it != m_handles.end();) {
        if (it->second.obj.get() == obj) {
            released.push_back(std::move(it->second.obj));
            it = m_handles.erase(it);
        } else {
            ++it;
        }
    }
    const bool had = !released.empty();
    released.clear();
    if (had)
        checkIdle();
}

void CDudavUdaBusBridge::checkIdle() {
    if (m_handles.empty() && m_idle)
        m_idle();
}

// A client sees one object under one path, however often it receives it; each further time only
// raises the count. An object handed out twice has refs 2, so the first Release answers 1 and the
// second answers 0 and removes the entry. Another client gets an entry and path of its own.
QString CDudavUdaBusBridge::pathFor(const QString& client, const PDispRef& obj) {
    for (auto& [id, h] : m_handles) {
        if (h.client == client && h.obj.get() == obj.get()) {
            ++h.refs;
            return QLatin1String(tvbus::kObjectPathPrefix) + QString::number(id);
        }
    }
    // The numbers count upward, so the path of a released object does not come to mean a newer
    // one.
    const quint64 id = m_nextId++;
    m_handles[id] = Handle{client, obj, 1};
    if (m_watcher)
        m_watcher->addWatchedService(client);
    return QLatin1String(tvbus::kObjectPathPrefix) + QString::number(id);
}

// Gives 0 for a path without the prefix or with a tail that is not a number, so 0 must not be used
// as the number of a handle.
quint64 CDudavUdaBusBridge::idOf(const QString& path) {
    const QString prefix = QLatin1String(tvbus::kObjectPathPrefix);
    if (!path.startsWith(prefix))
        return 0;
    bool ok = false;
    const quint64 id = path.mid(prefix.size()).toULongLong(&ok);
    return ok ? id : 0;
}

// The pointer leads into the map. It stays good while other entries come and go, and ends when its
// own entry is erased.
CDudavUdaBusBridge::Handle* CDudavUdaBusBridge::handleOf(const QString& client, const QString& path) {
    auto it = m_handles.find(idOf(path));
    // A client reaches only the objects handed to it.
    if (it == m_handles.end() || it->second.client != client)
        return nullptr;
    return &it->second;
}

void CDudavUdaBusBridge::dropClient(const QString& client) {
    m_peers.erase(client);
    if (m_watcher)
        m_watcher->removeWatchedService(client);
    std::vector<PDispRef> released;
    for (auto it = m_handles.begin(); it != m_handles.end();) {
        if (it->second.client == client) {
            released.push_back(std::move(it->second.obj));
            it = m_handles.erase(it);
        } else {
            ++it;
        }
    }
    // Released after the table is consistent: a final release may call back.
    const bool had = !released.empty();
    released.clear();
    if (had)
        checkIdle();
}

// An installed procedure is asked on every message and its answer is not stored. Otherwise the bus
// is asked once for each sender, and refusals are remembered as well as permissions. A sender
// whose user cannot be found is refused.
bool CDudavUdaBusBridge::peerAllowed(const QDBusConnection& bus, const QString& sender) {
    if (peerUidProc()) {
        const std::optional<uint> uid = peerUidProc()(bus, sender);
        return uid && *uid == uint(::getuid());
    }
    auto it = m_peers.find(sender);
    if (it != m_peers.end())
        return it->second;
    const std::optional<uint> uid = busPeerUid(bus, sender);
    const bool allowed = uid && *uid == uint(::getuid());
    m_peers[sender] = allowed;
    // The answer is kept while the peer is on the bus.
    if (m_watcher)
        m_watcher->addWatchedService(sender);
    return allowed;
}

bool CDudavUdaBusBridge::ckHandleMessage(const QDBusMessage& m, const QDBusConnection& bus) {
    // False hands the message back to Qt as not handled. True means that a reply was sent here,
    // and an error reply counts as one.
    if (m.type() != QDBusMessage::MethodCallMessage)
        return false;
    const QString member = m.member();
    const QString path = m.path();
    const QString sender = m.service();
    const QString iface = m.interface();
    const bool root = path == QLatin1String(tvbus::kRootPath);
    // A D-Bus call may leave out its interface, and such a call is accepted. A named interface
    // must be the one that belongs to the kind of path.
    if (!iface.isEmpty() && iface != QLatin1String(root ? tvbus::kServerInterface : tvbus::kDispatchInterface))
        return false;
    // Comes before the arguments are read or a creator is run, so a refused sender causes no
    // further work.
    if (!peerAllowed(bus, sender)) {
        bus.send(m.createErrorReply(QLatin1String(tvbus::kErrorAccessDenied),
                                    QStringLiteral("the program serves only its own user")));
        return true;
    }
    const QVariantList in = m.arguments();
    // Returns true because an error reply is an answer too, which lets each check below end in a
    // single return.
    auto bad = [&](const char* name, const QString& text) {
        bus.send(m.createErrorReply(QLatin1String(name), text));
        return true;
    };

    if (root) {
        if (member != QLatin1String("Create") || in.size() != 1 || in[0].metaType() != QMetaType::fromType<QString>())
            return bad("org.freedesktop.DBus.Error.UnknownMethod", QStringLiteral("Create(s) only"));
        auto it = m_creators.find(in[0].toString().toLower());
        if (it == m_creators.end())
            return bad(tvbus::kErrorCreate, QStringLiteral("no class %1").arg(in[0].toString()));
        // The creator's object is held here until the reply is sent; the handle made by pathFor
        // keeps a reference of its own for the client.
        PDispRef obj = PDispRef::adopt(it->second());
        if (!obj)
            return bad(tvbus::kErrorCreate, QStringLiteral("the object could not be made"));
        const QString p = pathFor(sender, obj);
        bus.send(m.createReply(QVariant::fromValue(QDBusObjectPath(p))));
        return true;
    }

    Handle* h = handleOf(sender, path);
    if (!h)
        return bad(tvbus::kErrorUnknownObject, QStringLiteral("no such object for this client"));

    if (member == QLatin1String("Release")) {
        const uint left = --h->refs;
        PDispRef gone;
        if (left == 0) {
            // The reference is moved out before the erase, because h points into the erased entry
            // and must not be used after it.
            gone = std::move(h->obj);
            m_handles.erase(idOf(path));
        }
        bus.send(m.createReply(QVariant::fromValue(left)));
        if (gone) {
            gone = PDispRef(); // a last reference goes after the reply is queued
            checkIdle();
        }
        return true;
    }

    PDispRef obj = h->obj; // the object lives through the call whatever the client releases
    if (member == QLatin1String("GetIDsOfNames")) {
        if (in.size() != 1 || in[0].metaType() != QMetaType::fromType<QString>())
            return bad("org.freedesktop.DBus.Error.InvalidArgs", QStringLiteral("GetIDsOfNames(s)"));
        bus.send(m.createReply(QVariant::fromValue<int>(obj->GetIDsOfNames(in[0].toString()))));
        return true;
    }
    if (member != QLatin1String("Invoke"))
        return bad("org.freedesktop.DBus.Error.UnknownMethod", QStringLiteral("no method %1").arg(member));
    if (in.size() != 3 || in[0].metaType() != QMetaType::fromType<int>() || in[1].metaType() != QMetaType::fromType<int>())
        return bad("org.freedesktop.DBus.Error.InvalidArgs", QStringLiteral("Invoke(i, i, av)"));
    const LONG dispid = in[0].toInt();
    const int kindValue = in[1].toInt();
    if (kindValue != 1 && kindValue != 2 && kindValue != 4)
        return bad("org.freedesktop.DBus.Error.InvalidArgs", QStringLiteral("kind 1, 2 or 4"));
    const auto kind = plat::PInvokeKind(kindValue);
    QVariantList raw;
    // Qt may deliver the variant list packed or already converted, so both forms are unpacked into
    // raw.
    if (in[2].metaType() == QMetaType::fromType<QDBusArgument>())
        in[2].value<QDBusArgument>() >> raw;
    else
        raw = in[2].toList();
    if (raw.size() > kBusMaxArgs)
        return bad(tvbus::kErrorDispatch, busErrorText(plat::P_E_BADPARAMCOUNT));

    // The parameter kinds decide how outputs and arrays are held.
    const plat::PMember* mem = plat::PDispatch::ckMember(obj->ckClassInfo(), dispid);
    // Sized once and not grown afterwards, because the variants set below point into these
    // elements.
    std::vector<BusArg> args(raw.size());
    for (int i = 0; i < raw.size(); ++i) {
        BusArg& a = args[size_t(i)];
        const QVariant& q = raw[i];
        PKind k = PKind::Variant;
        // For a put the value must match the member's own type, which the table holds as its
        // result. Arguments beyond the declared parameters count as plain variants, and judging
        // their number is left to invoke.
        if (mem)
            k = kind == plat::PInvokeKind::Put ? mem->result : (size_t(i) < mem->paramCount ? mem->params[size_t(i)].kind : PKind::Variant);
        const int type = q.metaType().id();
        if (busDoubles(q, a.arr)) {
            if (a.arr.size() > kBusMaxDoubles)
                return bad(tvbus::kErrorDispatch, busErrorText(plat::P_E_TYPEMISMATCH));
            a.isArray = true;
            // A client may pass an output double as an array. The first element is taken, so [2.5,
            // 7] gives 2.5, and a single double goes back. An empty array has no first element and
            // is passed on as an array.
            if (k == PKind::OutDouble && !a.arr.empty()) {
                a.r8 = a.arr[0];
                a.v = PVariant::refDouble(&a.r8);
            } else {
                // The member writes into arr itself, and the whole array goes back to the client
                // afterwards. This is how calculated points are returned.
                a.v = PVariant::refArray(&a.arr);
            }
            continue;
        }
        if (busIsEmpty(q))
            continue; // the empty value
        // An argument goes by reference only when the member declares an output there and the type
        // sent fits it. Otherwise it is passed by value under the rules further down.
        if (k == PKind::OutShort && (type == QMetaType::Short || type == QMetaType::Int)) {
            a.i2 = int16_t(q.toInt());
            a.v = PVariant::refShort(&a.i2);
        } else if (k == PKind::OutDouble && (type == QMetaType::Double || type == QMetaType::Int)) {
            a.r8 = q.toDouble();
            a.v = PVariant::refDouble(&a.r8);
        } else if (k == PKind::OutString && type == QMetaType::QString) {
            a.str = q.toString();
            a.v = PVariant::refString(&a.str);
        } else if (type == QMetaType::Bool) {
            a.v = PVariant::fromBool(q.toBool());
        } else if (type == QMetaType::Short || type == QMetaType::UChar) {
            a.v = PVariant::fromShort(int16_t(q.toInt()));
        } else if (type == QMetaType::Int) {
            a.v = PVariant::fromLong(q.toInt());
        } else if (type == QMetaType::UShort || type == QMetaType::UInt) {
            // An unsigned value keeps its bits and changes its meaning: 4294967295 arrives as -1.
            a.v = PVariant::fromLong(int32_t(q.toUInt()));
        } else if (type == QMetaType::Double) {
            a.v = PVariant::fromDouble(q.toDouble());
        } else if (type == QMetaType::QString) {
            a.v = PVariant::fromString(q.toString());
        } else if (q.metaType() == QMetaType::fromType<QDBusObjectPath>()) {
            const QString p = q.value<QDBusObjectPath>().path();
            if (p == QLatin1String("/")) {
                a.v = PVariant::fromObject(PDispRef());
            } else {
                // Resolved among the sender's own handles, so a client cannot pass an object that
                // was handed only to another. The error text counts arguments from 1.
                Handle* other = handleOf(sender, p);
                if (!other)
                    return bad(tvbus::kErrorUnknownObject, QStringLiteral("argument %1: no such object").arg(i + 1));
                a.v = PVariant::fromObject(other->obj);
            }
        } else {
            return bad(tvbus::kErrorDispatch, busErrorText(plat::P_E_TYPEMISMATCH));
        }
    }
    // These are copies, but the by-reference ones still point into args, so what the member writes
    // lands there.
    std::vector<PVariant> call;
    call.reserve(args.size());
    for (BusArg& a : args)
        call.push_back(a.v);
    PVariant result;
    (void)duTakeAutomationError();
    // A text left by an earlier call was dropped just above, so one found after a failure belongs
    // to this call.
    const plat::PHResult hr = obj->invoke(dispid, kind, call, &result);
    if (hr != plat::P_S_OK) {
        // The member's own words, when it left any, follow the code.
        const QString why = duTakeAutomationError();
        return bad(tvbus::kErrorDispatch, why.isEmpty() ? busErrorText(hr) : busErrorText(hr) + QStringLiteral(": ") + why);
    }
    auto pathOf = [&](const PDispRef& o) { return pathFor(sender, o); };
    QVariantList back;
    for (size_t i = 0; i < args.size(); ++i) {
        // Written-back values come from the storage; other arguments are echoed as sent.
        const PVariant& v = args[i].v;
        // Encoding an object argument would go through pathFor and add a reference the client does
        // not expect, so its path is sent back as it came.
        if (v.vt == PVt::Dispatch)
            back.push_back(raw[int(i)]);
        else
            back.push_back(busEncode(v, pathOf));
    }
    QDBusMessage reply = m.createReply();
    // The result comes first, wrapped as a variant, then the list of all arguments in their order.
    // For CalCirc2PR that is the short 1 or 0, then four values of which the last is the centre.
    reply << QVariant::fromValue(QDBusVariant(busEncode(result, pathOf))) << QVariant::fromValue(back);
    bus.send(reply);
    return true;
}
