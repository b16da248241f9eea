// The hand-over between a running instance and a later start over the local socket.

#include "appshell_support.h"
#include "cmd/app/instance_link.h"
#include "tests/support/test_env.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Reply = CZilInstanceLink::Reply;
using tvtest::sendServed;

// Runs the listening side and the sending side of CZilInstanceLink in one process and checks the
// reply and what the handler got. The fixture listens under a temporary home and appends each
// handled command to m_received. sendServed sends from a second thread while the test thread turns
// the event loop that answers, and joins the sender before it returns. The stale-socket test does
// without the fixture because it must begin with nobody listening, and the last test forks a child
// that connects under another user id.
class InstanceLinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can count on a
        // listening link.
        ASSERT_TRUE(m_link.listen());
        m_link.setHandler([this](const QString& c) { m_received.push_back(c); });
    }
    // Declared before m_link so that the home exists before the link is made and is removed after
    // the link has gone.
    tvtest::ScopedTempHome m_home;
    CZilInstanceLink m_link;
    std::vector<QString> m_received;
};

TEST_F(InstanceLinkTest, SocketLivesInAFolderClosedToOthers) {
    const QString path = CZilInstanceLink::socketPath();
    ASSERT_TRUE(path.startsWith(m_home.path()));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(QFileInfo(path).path()).constData(), &st), 0);
    // The mask drops the file type bits of st_mode and leaves the permissions: all rights for the
    // owner, none for group and others.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(st.st_uid, ::getuid());
}

TEST_F(InstanceLinkTest, ShellCommandsReachTheRunningInstance) {
    const QString open = QStringLiteral("[open(\"/home/a/図面 1.tvg\")]");
    EXPECT_EQ(sendServed(open), Reply::Ack);
    EXPECT_EQ(sendServed(QString()), Reply::Ack); // come forward
    // Fatal, because the next lines index both elements.
    ASSERT_EQ(m_received.size(), 2u);
    EXPECT_EQ(m_received[0], open);
    EXPECT_TRUE(m_received[1].isEmpty());
}

TEST_F(InstanceLinkTest, LongCommandsAreRefusedWithoutRunning) {
    // Lengths count characters, not bytes: each of these takes three bytes in UTF-8.
    struct Case {
        int chars;
        // The boundary lies between the first two cases: 519 characters are accepted, 520 are not.
        Reply reply;
    } cases[] = {{519, Reply::Ack}, {520, Reply::Refused}, {600, Reply::Refused}, {5000, Reply::Refused}};
    for (const Case& c : cases) {
        m_received.clear();
        // The prefix has 7 characters and the suffix 3, hence the 10 taken off. For 519 that makes
        // 509 ideographs, or 1537 bytes in UTF-8, and the command is still accepted.
        const QString text = QStringLiteral("[open(\"") + QString(c.chars - 10, QChar(u'図')) +
                             QStringLiteral("\")]");
        ASSERT_EQ(text.size(), c.chars);
        EXPECT_EQ(sendServed(text), c.reply) << c.chars;
        EXPECT_EQ(m_received.size(), c.reply == Reply::Ack ? 1u : 0u) << c.chars;
    }
}

TEST_F(InstanceLinkTest, OnlyOneInstanceListens) {
    EXPECT_TRUE(CZilInstanceLink::isRunning());
    CZilInstanceLink second;
    EXPECT_FALSE(second.listen());
    // The failed second listen must leave the first socket in place: the command is still
    // acknowledged and handled once.
    EXPECT_EQ(sendServed(QStringLiteral("[new]")), Reply::Ack);
    EXPECT_EQ(m_received.size(), 1u);
}

TEST(InstanceLinkAlone, NoInstanceAndStaleSocket) {
    tvtest::ScopedTempHome home;
    EXPECT_FALSE(CZilInstanceLink::isRunning());
    EXPECT_EQ(CZilInstanceLink::send(QStringLiteral("[new]"), 500), Reply::NoInstance);

    // A socket file that nobody listens on, as a crashed instance leaves it.
    const QByteArray path = QFile::encodeName(CZilInstanceLink::socketPath());
    // bind creates the socket file and close does not remove it. As listen is never called on this
    // descriptor, a file remains that refuses connections.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr {};
    addr.sun_family = AF_UNIX;
    // Strictly less, so that a zero byte of the cleared address still ends the path.
    ASSERT_LT(size_t(path.size()), sizeof(addr.sun_path));
    memcpy(addr.sun_path, path.constData(), size_t(path.size()));
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
    ::close(fd);
    ASSERT_TRUE(QFileInfo::exists(QFile::decodeName(path)));
    EXPECT_FALSE(CZilInstanceLink::isRunning());

    CZilInstanceLink link;
    // Binding to an existing path fails, so listen has to get the dead file out of the way first.
    EXPECT_TRUE(link.listen());
    EXPECT_TRUE(CZilInstanceLink::isRunning());
}

// A program of another user is refused even when the folder and socket are opened to it.
TEST_F(InstanceLinkTest, PeerOfAnotherUserIsRefused) {
    if (::getuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    const passwd* nobody = ::getpwnam("nobody");
    if (!nobody) GTEST_SKIP() << "no user nobody";
    const QByteArray path = QFile::encodeName(CZilInstanceLink::socketPath());
    ::chmod(QFile::encodeName(QFileInfo(QFile::decodeName(path)).path()).constData(), 0755);
    ::chmod(QFile::encodeName(m_home.path()).constData(), 0755);
    ::chmod((QFile::encodeName(m_home.path()) + "/tmp").constData(), 0755);
    ::chmod(path.constData(), 0777);

    const uid_t uid = nobody->pw_uid;
    // The child changes its group before its user: once setuid has given up root, setgid to
    // another group would be refused.
    const gid_t gid = nobody->pw_gid;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Plain system calls only in the child.
        if (::setgid(gid) != 0 || ::setuid(uid) != 0) ::_exit(10);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr {};
        addr.sun_family = AF_UNIX;
        memcpy(addr.sun_path, path.constData(), size_t(path.size()));
        // Exit codes keep the outcomes apart: 10 no change of user, 11 no connection, 3 no answer
        // within three seconds, 2 refused, 0 acknowledged.
        if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) ::_exit(11);
        const char request[] = "[open(\"/tmp/x.tvg\")]\n";
        // The listener may already have closed the connection. MSG_NOSIGNAL turns that into an
        // error and exit code 2, where SIGPIPE would kill the child.
        if (::send(fd, request, sizeof(request) - 1, MSG_NOSIGNAL) < 0) ::_exit(2);
        pollfd p {fd, POLLIN, 0};
        char reply[8] = {};
        // poll also wakes up when the other side hangs up; read then returns 0 bytes, which ends
        // in exit code 2 like a reply other than ACK.
        if (::poll(&p, 1, 3000) <= 0) ::_exit(3);
        const ssize_t n = ::read(fd, reply, sizeof(reply));
        ::_exit(n == 4 && memcmp(reply, "ACK\n", 4) == 0 ? 0 : 2);
    }
    int status = 0;
    const QDeadlineTimer deadline(10000);
    // The link is served by this thread's event loop, so a blocking waitpid would leave the child
    // without an answer.
    while (::waitpid(child, &status, WNOHANG) == 0 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2) << "the child reached the socket and got no ACK";
    EXPECT_TRUE(m_received.empty());
}

} // namespace
