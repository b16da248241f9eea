/*
 * Lets a second start of the program hand its command to the running instance over a local socket.
 * The sender writes one UTF-8 line and waits for ACK or NAK; the listening side checks the peer's
 * user, reads the line, answers and then calls m_handler. Both sides find each other through
 * socketPath, and listen uses isRunning to tell a live instance from a leftover socket.
 */
#include "cmd/app/instance_link.h"

#include "platform/paths.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// send compares the whole reply with kAck, newline included, so both ends must agree on these
// bytes.
const QByteArray kAck = QByteArrayLiteral("ACK\n");
const QByteArray kNak = QByteArrayLiteral("NAK\n");

} // namespace

CZilInstanceLink::CZilInstanceLink(QObject* parent) : QObject(parent) {}

CZilInstanceLink::~CZilInstanceLink() {
    if (m_server) m_server->close();
}

// Empty when there is no private folder; listen then fails and send reports NoInstance.
QString CZilInstanceLink::socketPath() {
    const QString folder = plat::privateTempDir();
    if (folder.isEmpty()) return {};
    return QDir(folder).filePath(QStringLiteral("instance.sock"));
}

// The kernel records this uid when the connection is made, so it does not depend on what the peer
// sends. A failed query gives -1, which onNewConnection treats as another user.
long CZilInstanceLink::peerUid(qintptr socketDescriptor) {
    if (socketDescriptor < 0) return -1;
    struct ucred cred {};
    socklen_t len = sizeof(cred);
    if (::getsockopt(int(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 ||
        len != sizeof(cred))
        return -1;
    return long(cred.uid);
}

bool CZilInstanceLink::isListening() const { return m_server && m_server->isListening(); }

bool CZilInstanceLink::listen() {
    if (isListening()) return true;
    const QString path = socketPath();
    if (path.isEmpty()) return false;
    // The folder is closed to others; the socket is bound in place (an option that binds
    // elsewhere and renames would silently replace a running instance's socket).
    m_server = std::make_unique<QLocalServer>();
    m_server->setMaxPendingConnections(8);
    if (!m_server->listen(path)) {
        // A socket that nobody answers on is what a dead instance left behind.
        if (m_server->serverError() != QAbstractSocket::AddressInUseError || isRunning()) {
            m_server.reset();
            return false;
        }
        // Reached only when the address is in use and the probe could not connect. After a crash,
        // for example, the socket file remains, the first listen fails, the file is removed here
        // and the second listen binds.
        QLocalServer::removeServer(path);
        if (!m_server->listen(path)) {
            m_server.reset();
            return false;
        }
    }
    ::chmod(QFile::encodeName(path).constData(), S_IRUSR | S_IWUSR);
    connect(m_server.get(), &QLocalServer::newConnection, this, [this] { onNewConnection(); });
    return true;
}

void CZilInstanceLink::onNewConnection() {
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (peerUid(socket->socketDescriptor()) != long(::getuid())) {
            socket->abort(); // another user's program: nothing read, nothing answered
            socket->deleteLater();
            continue;
        }
        // Started once and not restarted by incoming data, so it limits the whole connection, not
        // the gap between bytes. As a child of the socket it is deleted with it.
        auto* timer = new QTimer(socket);
        timer->setSingleShot(true);
        connect(timer, &QTimer::timeout, socket, [socket] { socket->abort(); });
        timer->start(kTimeoutMs);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        // Bytes that came before readyRead was connected raise no new signal, so they are handled
        // here.
        if (socket->bytesAvailable() > 0) onReadyRead(socket);
    }
}

void CZilInstanceLink::answer(QLocalSocket* socket, bool ack) {
    // Disconnected first, so that further bytes cannot bring a second answer or run a second
    // command.
    disconnect(socket, &QLocalSocket::readyRead, this, nullptr);
    socket->write(ack ? kAck : kNak);
    socket->flush();
    socket->disconnectFromServer();
}

void CZilInstanceLink::onReadyRead(QLocalSocket* socket) {
    if (!socket->canReadLine()) {
        // Without a newline the data stays buffered for the next readyRead, until it reaches the
        // limit and is refused.
        if (socket->bytesAvailable() >= kMaxRequestBytes) answer(socket, false);
        return;
    }
    const QByteArray line = socket->readLine(kMaxRequestBytes + 1);
    if (!line.endsWith('\n')) {
        answer(socket, false);
        return;
    }
    const QString command = QString::fromUtf8(line.left(line.size() - 1));
    // This limit counts UTF-16 units after decoding, the earlier one bytes: 図 is three bytes but
    // one unit. A command of exactly kMaxCommandChars is refused.
    if (command.size() >= kMaxCommandChars) {
        answer(socket, false);
        return;
    }
    // Answer first: the handler may open dialogs, and the sender must not wait on them.
    answer(socket, true);
    if (m_handler) m_handler(command);
}

// NoInstance means that no connection was made; any later failure is Refused. Ack says that the
// line was accepted, not that the command succeeded. The timeout applies to each wait, so the
// whole call can take longer.
CZilInstanceLink::Reply CZilInstanceLink::send(const QString& command, int timeoutMs) {
    const QString path = socketPath();
    if (path.isEmpty()) return Reply::NoInstance;
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(timeoutMs)) return Reply::NoInstance;
    QByteArray request = command.toUtf8();
    // A newline ends the request, so one inside the command would cut it short: "a\nb" goes out as
    // "a b\n".
    request.replace('\n', ' ');
    request.append('\n');
    socket.write(request);
    if (!socket.waitForBytesWritten(timeoutMs)) return Reply::Refused;
    QByteArray reply;
    // The reply may come in pieces; reading stops at a newline, at 16 bytes or when a wait fails.
    // A partial "ACK" does not equal kAck and counts as Refused.
    while (!reply.contains('\n') && reply.size() < 16) {
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(timeoutMs)) break;
        reply += socket.read(16 - reply.size());
    }
    return reply == kAck ? Reply::Ack : Reply::Refused;
}

// A connection alone counts as running; no request is sent, and the other side drops its socket on
// the disconnect.
bool CZilInstanceLink::isRunning() {
    const QString path = socketPath();
    if (path.isEmpty()) return false;
    QLocalSocket socket;
    socket.connectToServer(path);
    const bool up = socket.waitForConnected(1000);
    socket.abort();
    return up;
}
