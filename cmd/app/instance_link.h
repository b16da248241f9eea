#pragma once
// The link between a running instance of the program and a later start: the first normal
// start listens on a local socket in the user's private temporary folder (mode 0700); a
// later start hands it its shell command and ends. Only peers running as the same user are
// served. One request per connection: the command text in UTF-8 and a line feed; the answer
// is "ACK\n" (taken) or "NAK\n" (refused). An empty command asks the running instance to
// come forward.

#include "platform/win_types.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QLocalServer;
class QLocalSocket;

class CZilInstanceLink : public QObject {
public:
    // Command texts of this many characters or more are refused without running.
    static constexpr int kMaxCommandChars = 520;
    // The most bytes read of one request before it is refused.
    static constexpr qsizetype kMaxRequestBytes = 8192;
    // How long a connection may stay silent, and how long a sender waits for the answer.
    static constexpr int kTimeoutMs = 5000;

    // Runs one request (empty text: come forward); the sender gets "ACK" whatever it returns.
    using Handler = std::function<void(const QString& command)>;

    enum class Reply { NoInstance, Ack, Refused };

    explicit CZilInstanceLink(QObject* parent = nullptr);
    ~CZilInstanceLink() override;

    // The socket's full name inside the private temporary folder; empty when that folder
    // cannot be made safe.
    static QString socketPath();

    // Starts serving. False when another instance already answers on the socket or the
    // socket cannot be made; a socket left by a dead instance is replaced.
    bool listen();
    bool isListening() const;
    void setHandler(Handler handler) { m_handler = std::move(handler); }

    // Sender side: hands a command to the running instance and waits for its answer.
    static Reply send(const QString& command, int timeoutMs = kTimeoutMs);
    // True when an instance answers on the socket (nothing is sent).
    static bool isRunning();

    // The user id of the peer of a connected local socket, or -1 when it cannot be told.
    static long peerUid(qintptr socketDescriptor);

private:
    void onNewConnection();
    void onReadyRead(QLocalSocket* socket);
    void answer(QLocalSocket* socket, bool ack);

    std::unique_ptr<QLocalServer> m_server;
    Handler m_handler;
};
