// The automation objects over a private session bus started by the test: a second process
// creates the Application object, calls members with arrays written back and releases what it
// got; a client killed while holding objects loses them; a peer of another user is refused.

#include "start_support.h"

#include "app/automation_app.h"
#include "app/automation_bus.h"
#include "app/automation_factories.h"
#include "cmd/app/doc.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/line.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QMap>
#include <QMessageBox>
#include <QTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cmath>

#include <unistd.h>

using tvtest::StartApp;
using tvtest::StartTest;

namespace {

// Gives each test its own bus daemon, so the program's classes are served to real client processes
// without touching the user's session. The usual order is to create the app if the test needs one,
// then call serve(), then run or start a client, because serve() needs m_address and a client
// needs the service name to exist. The bridge is a process-wide singleton, so TearDown must reset
// it or its state would carry over to the next test.
class BusTest : public StartTest {
protected:
    // A missing daemon skips the test instead of failing it. gtest still calls TearDown after a
    // skip, which is why TearDown checks the daemon's state before killing it.
    void SetUp() override {
        StartTest::SetUp();
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty())
            GTEST_SKIP() << "dbus-daemon is not installed";
        ASSERT_TRUE(m_dir.isValid());
        m_daemon.setProgram(daemon);
        // --nofork keeps the daemon as the direct child, so killing m_daemon really ends the bus.
        // --print-address=1 writes the address to standard output, where it can be read. The dir=
        // form lets the daemon choose its own socket name inside the temporary directory, so runs
        // in parallel do not collide.
        m_daemon.setArguments({QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1"),
                               QStringLiteral("--address=unix:dir=") + m_dir.path()});
        m_daemon.start();
        ASSERT_TRUE(m_daemon.waitForStarted(5000));
        // A started process is not yet a listening bus. The printed address line is what shows
        // that it is ready, and the wait for it is limited to ten seconds.
        const QDeadlineTimer d(10000);
        while (!m_daemon.canReadLine() && !d.hasExpired()) m_daemon.waitForReadyRead(100);
        // readLine keeps the newline, and trimming it matters because the address is passed on
        // unchanged both to the bridge and to the client's command line.
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
        ASSERT_FALSE(m_address.isEmpty()) << "the private bus did not start";
    }
    // The bridge is stopped while the daemon still runs, so that it leaves a live bus. Clearing
    // the peer check also drops a lambda that a test installed, which would otherwise decide about
    // clients of later tests.
    void TearDown() override {
        CDudavUdaBusBridge::instance().ckStop();
        CDudavUdaBusBridge::setPeerUidProc({});
        if (m_daemon.state() != QProcess::NotRunning) {
            m_daemon.kill();
            m_daemon.waitForFinished(5000);
        }
        StartTest::TearDown();
    }
    // Serves the program's classes on the private bus.
    void serve() {
        // The bridge has to be connected before the factories register. A failed ASSERT here
        // returns from serve() only; the calling test goes on and fails at its own checks.
        ASSERT_TRUE(CDudavUdaBusBridge::instance().ckStart(m_address));
        ASSERT_TRUE(CDudavUdaClassFactory::RegisterAll());
        EXPECT_TRUE(duApplicationFactory().IsRegistered());
        EXPECT_TRUE(duDocumentFactory().IsRegistered());
    }
    // Runs the client while the event loop serves it; its "key=value" lines.
    QMap<QString, QString> runClient(const QString& mode) {
        // The client's calls are answered by this same thread, so a blocking waitForFinished would
        // leave both processes waiting for each other. Short rounds of processEvents serve the
        // calls and also let QProcess notice the client's exit. A client still running after 60
        // seconds is reported, and whatever it printed is returned.
        QProcess client;
        client.start(QStringLiteral(TVAN_BUS_CLIENT), {mode, m_address});
        EXPECT_TRUE(client.waitForStarted(5000));
        const QDeadlineTimer d(60000);
        while (client.state() != QProcess::NotRunning && !d.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        EXPECT_EQ(client.state(), QProcess::NotRunning) << "the client did not end";
        return lines(client.readAllStandardOutput());
    }
    static QMap<QString, QString> lines(const QByteArray& text) {
        QMap<QString, QString> out;
        for (const QByteArray& line : text.split('\n')) {
            // Only the first '=' separates key from value, so "a=b=c" gives key "a" and value
            // "b=c". Lines without '=' or with an empty key are dropped, and a repeated key keeps
            // its last value.
            const int eq = line.indexOf('=');
            if (eq > 0) out.insert(QString::fromUtf8(line.left(eq)), QString::fromUtf8(line.mid(eq + 1)));
        }
        return out;
    }
    // Serves until the condition holds or the time is up.
    static bool spinUntil(const std::function<bool()>& done, int ms = 10000) {
        const QDeadlineTimer d(ms);
        while (!done() && !d.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // The condition is evaluated once more after the loop, so a change made by the last round
        // of events still counts. Conditions passed in must therefore tolerate being called again
        // after they have held.
        return done();
    }

    // Declared before m_daemon, so it is destroyed after it and the socket's directory outlives
    // the process that uses it.
    QTemporaryDir m_dir;
    QProcess m_daemon;
    QString m_address;
};

} // namespace

TEST_F(BusTest, SecondProcessDrivesTheApplication) {
    StartApp app;
    fastClock(app);
    ASSERT_TRUE(app.InitInstance());
    serve();
    const QMap<QString, QString> got = runClient(QStringLiteral("script"));
    EXPECT_TRUE(got.value(QStringLiteral("app")).startsWith(QLatin1String(tvbus::kObjectPathPrefix)));
    EXPECT_EQ(got.value(QStringLiteral("doc-count")), QStringLiteral("1"));
    EXPECT_EQ(got.value(QStringLiteral("circ")), QStringLiteral("1"));
    EXPECT_EQ(got.value(QStringLiteral("centre")), QStringLiteral("1,2"));
    EXPECT_EQ(got.value(QStringLiteral("radius")), QStringLiteral("5"));
    EXPECT_TRUE(got.value(QStringLiteral("wrong-kind")).startsWith(QLatin1String(tvbus::kErrorDispatch)))
        << got.value(QStringLiteral("wrong-kind")).toStdString();
    EXPECT_TRUE(got.value(QStringLiteral("doc")).startsWith(QLatin1String(tvbus::kObjectPathPrefix)));
    // The count is the same as before the client received its document, so handing that object out
    // left no extra document open.
    EXPECT_EQ(got.value(QStringLiteral("doc-count-after")), QStringLiteral("1"));
    // A save that put nothing on disk reaches the script as an error saying why.
    EXPECT_TRUE(got.value(QStringLiteral("save")).startsWith(QLatin1String(tvbus::kErrorDispatch)))
        << got.value(QStringLiteral("save")).toStdString();
    EXPECT_TRUE(got.value(QStringLiteral("save")).contains(QStringLiteral("保存できませんでした")))
        << got.value(QStringLiteral("save")).toStdString();
    // Its database facade is handed out as an object of its own and released.
    EXPECT_TRUE(got.value(QStringLiteral("db")).startsWith(QLatin1String(tvbus::kObjectPathPrefix)))
        << got.value(QStringLiteral("db")).toStdString();
    EXPECT_EQ(got.value(QStringLiteral("db-release")), QStringLiteral("0"));
    EXPECT_EQ(got.value(QStringLiteral("doc-release")), QStringLiteral("0"));
    EXPECT_EQ(got.value(QStringLiteral("app-release")), QStringLiteral("0"));
    // A path is dead once its count reaches 0: releasing it a second time yields the
    // unknown-object error and not another count.
    EXPECT_EQ(got.value(QStringLiteral("released-again")), QLatin1String(tvbus::kErrorUnknownObject));
    EXPECT_EQ(CDudavUdaBusBridge::instance().ckHandleCount(), 0);
    // The handle count and the lock count are checked separately, since a dropped handle that kept
    // its lock would still hold the program open.
    EXPECT_EQ(duOleLockCount(), 0);
    EXPECT_EQ(app.ckGetDocCn(), 1); // the document stays the program's
    CDudavUdaBusBridge::instance().ckStop();
    finish(app);
}

// A second process selects through an index list the database made, is refused a list that
// names a position past the end, and reads areas back through its arrays.
TEST_F(BusTest, SelectionByIndexListAndAreasWrittenBack) {
    StartApp app;
    fastClock(app);
    ASSERT_TRUE(app.InitInstance());
    const std::vector<CZilDoc*> open = docs(app);
    ASSERT_FALSE(open.empty());
    CZlEntGrp* grp = open[0]->thisDbBase()->thisEntGrp();
    const tagDVT2D sq[] = {{10, 20}, {50, 20}, {50, 60}, {10, 60}};
    // The modulo closes the square: for i = 3 the line runs from (10,60) back to sq[0] at (10,20).
    // The sides are 40 long, which gives the area 1600 and the centroid (30,40) expected below.
    for (int i = 0; i < 4; ++i) grp->ckInc(new CZlLine(_CZlEntAttr(), sq[i], sq[(i + 1) % 4]), 1, 0, nullptr);
    // A fifth line outside the square. It shows that the index list decides what is selected: the
    // count stays 4 and the extent begins at 10,20 instead of 0,0.
    grp->ckInc(new CZlLine(_CZlEntAttr(), tagDVT2D{0, 0}, tagDVT2D{5, 5}), 1, 0, nullptr);
    serve();
    const QMap<QString, QString> got = runClient(QStringLiteral("sel"));
    EXPECT_EQ(got.value(QStringLiteral("sel-on")), QStringLiteral("1"));
    EXPECT_EQ(got.value(QStringLiteral("sel-count")), QStringLiteral("4"));
    EXPECT_EQ(got.value(QStringLiteral("sel-bad")), QStringLiteral("0"));
    // The refused list must leave the earlier selection untouched, neither cleared nor partly
    // replaced.
    EXPECT_EQ(got.value(QStringLiteral("sel-count-after")), QStringLiteral("4"));
    EXPECT_EQ(got.value(QStringLiteral("loop-area")), QStringLiteral("1"));
    EXPECT_EQ(got.value(QStringLiteral("area")), QStringLiteral("1600"));
    EXPECT_EQ(got.value(QStringLiteral("centroid")), QStringLiteral("30,40"));
    const QStringList moments = got.value(QStringLiteral("moments")).split(QLatin1Char(','));
    ASSERT_EQ(moments.size(), 2);
    // The moment of a square about an axis through its centroid is side^4 / 12, here 2560000 / 12,
    // about 213333.33.
    EXPECT_NEAR(moments[0].toDouble(), 40.0 * 40 * 40 * 40 / 12, 1e-6);
    EXPECT_EQ(got.value(QStringLiteral("extent")), QStringLiteral("10,20 50,60"));
    EXPECT_EQ(got.value(QStringLiteral("outline-area")), QStringLiteral("1"));
    // Half a disc of radius 2 has the area pi * 4 / 2 = 2 * pi.
    EXPECT_NEAR(got.value(QStringLiteral("outline-size")).toDouble(), 2 * M_PI, 1e-9);
    const QStringList c = got.value(QStringLiteral("outline-centroid")).split(QLatin1Char(','));
    ASSERT_EQ(c.size(), 2);
    EXPECT_NEAR(c[0].toDouble(), 1.0, 1e-9);
    // The centroid of half a disc lies 4r / (3 * pi) from the straight edge, about 0.849 for r =
    // 2. The absolute difference from y = 1 accepts either half, above or below the edge.
    EXPECT_NEAR(std::fabs(c[1].toDouble() - 1.0), 8.0 / (3 * M_PI), 1e-9) << "the centroid of half a disc";
    EXPECT_EQ(grp->ckGetSelCn(), 4);
    // The client's exit and the bridge's clean-up are separate events, so the count is polled
    // while the loop runs instead of being read once.
    EXPECT_TRUE(spinUntil([] { return CDudavUdaBusBridge::instance().ckHandleCount() == 0; }));
    CDudavUdaBusBridge::instance().ckStop();
    finish(app);
}

// Works without an application object, since the bridge alone keeps count of clients, handles and
// locks. The counts are first checked at 1, so that the later zeros prove a clean-up and not an
// object that was never made.
TEST_F(BusTest, KilledClientLosesItsObjects) {
    serve();
    QProcess client;
    client.start(QStringLiteral(TVAN_BUS_CLIENT), {QStringLiteral("hold"), m_address});
    ASSERT_TRUE(client.waitForStarted(5000));
    // The printed line tells that the client already holds its object; killing it earlier would
    // test nothing.
    ASSERT_TRUE(spinUntil([&] { return client.canReadLine(); }));
    EXPECT_TRUE(QString::fromUtf8(client.readLine()).startsWith(QLatin1String("app=")));
    EXPECT_EQ(CDudavUdaBusBridge::instance().ckHandleCount(), 1);
    EXPECT_EQ(CDudavUdaBusBridge::instance().ckClientCount(), 1);
    EXPECT_EQ(duOleLockCount(), 1);
    client.kill();
    client.waitForFinished(5000);
    // waitForFinished does not serve the bus, so the bridge learns of the lost client only once
    // the event loop runs again here.
    EXPECT_TRUE(spinUntil([] { return CDudavUdaBusBridge::instance().ckHandleCount() == 0; }));
    EXPECT_EQ(duOleLockCount(), 0);
    EXPECT_EQ(CDudavUdaBusBridge::instance().ckClientCount(), 0);
}

TEST_F(BusTest, PeerOfAnotherUserIsRefused) {
    serve();
    int asked = 0;
    CDudavUdaBusBridge::setPeerUidProc([&](const QDBusConnection&, const QString&) {
        ++asked;
        // Adding one to the test's own user id gives a different user whoever runs the test, with
        // no second account needed.
        return std::optional<uint>(uint(::getuid()) + 1);
    });
    const QMap<QString, QString> got = runClient(QStringLiteral("script"));
    EXPECT_EQ(got.value(QStringLiteral("create-error")), QLatin1String(tvbus::kErrorAccessDenied));
    EXPECT_FALSE(got.contains(QStringLiteral("app")));
    // Proves that the refusal came after the installed check was asked, and not from some earlier
    // failure with the same error.
    EXPECT_GE(asked, 1);
    EXPECT_EQ(CDudavUdaBusBridge::instance().ckHandleCount(), 0);
    EXPECT_EQ(duOleLockCount(), 0);
    // A bus that cannot tell the peer's user refuses too.
    CDudavUdaBusBridge::setPeerUidProc([](const QDBusConnection&, const QString&) { return std::optional<uint>(); });
    EXPECT_EQ(runClient(QStringLiteral("script")).value(QStringLiteral("create-error")),
              QLatin1String(tvbus::kErrorAccessDenied));
}

TEST_F(BusTest, SecondProgramCannotTakeTheName) {
    serve();
    // Another connection asking for the same name is refused while the program owns it.
    QDBusConnection other = QDBusConnection::connectToBus(m_address, QStringLiteral("second-program"));
    ASSERT_TRUE(other.isConnected());
    EXPECT_FALSE(other.registerService(QLatin1String(tvbus::kServiceName)));
    EXPECT_TRUE(other.interface()->isServiceRegistered(QLatin1String(tvbus::kServiceName)));
    QDBusConnection::disconnectFromBus(QStringLiteral("second-program"));
}

// A document made by a client and then closed in the program: the client's path goes with it.
TEST_F(BusTest, ClosedDocumentLeavesNoPathBehind) {
    StartApp app;
    fastClock(app);
    ASSERT_TRUE(app.InitInstance());
    serve();
    const int before = app.ckGetDocCn();
    QProcess client;
    client.start(QStringLiteral(TVAN_BUS_CLIENT), {QStringLiteral("document"), m_address});
    ASSERT_TRUE(client.waitForStarted(5000));
    ASSERT_TRUE(spinUntil([&] { return client.canReadLine(); }));
    EXPECT_TRUE(QString::fromUtf8(client.readLine()).startsWith(QLatin1String("doc=")));
    EXPECT_EQ(app.ckGetDocCn(), before + 1);
    EXPECT_EQ(CDudavUdaBusBridge::instance().ckHandleCount(), 1);
    // Clearing the modified flags first lets the documents close without a question about saving,
    // which nobody would answer here.
    for (CZilDoc* doc : docs(app)) doc->SetModifiedFlag(FALSE);
    app.CloseAllDocuments(FALSE);
    spin();
    EXPECT_EQ(app.ckGetDocCn(), 0);
    EXPECT_EQ(CDudavUdaBusBridge::instance().ckHandleCount(), 0);
    // The client still remembers the path, so its release now has to meet the unknown-object error
    // instead of reaching a deleted document.
    client.write("release\n");
    EXPECT_TRUE(spinUntil([&] { return client.state() == QProcess::NotRunning; }));
    EXPECT_EQ(lines(client.readAllStandardOutput()).value(QStringLiteral("release")),
              QLatin1String(tvbus::kErrorUnknownObject));
    CDudavUdaBusBridge::instance().ckStop();
    finish(app);
}

// A hidden program started for automation lives while a client holds an object, whatever
// other windows close (a message box), and ends by itself when the client lets go: by
// releasing its last object, or by leaving the bus while it holds one.
TEST_F(BusTest, HiddenAutomationProgramEndsWithItsClients) {
    struct Case {
        const char* mode;
        bool kill; // leaves the bus instead of releasing
    };
    // Each round builds a fresh app and serves again on the same bus, so the ckStop at the end of
    // the round is needed before the next serve().
    for (const Case& c : {Case{"document", false}, Case{"hold", true}}) {
        SCOPED_TRACE(c.mode);
        StartApp app({QStringLiteral("/Automation")});
        fastClock(app);
        ASSERT_TRUE(app.InitInstance());
        // A QPointer, because the frame may be deleted while the program ends; it then reads as
        // null and the last visibility check stays valid.
        QPointer<CMainFrame> frame = app.ckGetMainFrame();
        ASSERT_TRUE(frame && !frame->isVisible());
        serve();
        QProcess client;
        client.start(QStringLiteral(TVAN_BUS_CLIENT), {QString::fromLatin1(c.mode), m_address});
        ASSERT_TRUE(client.waitForStarted(5000));
        ASSERT_TRUE(spinUntil([&] { return client.canReadLine(); }));
        EXPECT_EQ(CDudavUdaBusBridge::instance().ckHandleCount(), 1);

        bool boxClosed = false, aliveAfterBox = false;
        // The timers run inside app.Run(): the box opens at once and closes 20 ms later, and at
        // 400 ms the client is told to let go. If closing the box ended the loop, the 400 ms timer
        // would not fire and aliveAfterBox would stay false.
        QTimer::singleShot(0, [&] {
            auto* box = new QMessageBox(QMessageBox::Information, QStringLiteral("t"), QStringLiteral("box"));
            box->setAttribute(Qt::WA_DeleteOnClose);
            box->show();
            QTimer::singleShot(20, box, [&, box] {
                box->close();
                boxClosed = true;
            });
        });
        QTimer::singleShot(400, [&] {
            aliveAfterBox = boxClosed;
            if (c.kill) client.kill();
            else client.write("release\n");
        });
        QTimer guard;
        guard.setSingleShot(true);
        // Turns a program that never ends into a failure: after 30 seconds the loop is left with
        // code 99, which the check below recognises.
        QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
        guard.start(30000);
        const int code = app.Run();
        guard.stop();
        EXPECT_TRUE(aliveAfterBox) << "closing the box ended the program";
        EXPECT_NE(code, 99) << "the program did not end after its client let go";
        EXPECT_EQ(CDudavUdaBusBridge::instance().ckHandleCount(), 0);
        EXPECT_TRUE(!frame || !frame->isVisible());
        client.waitForFinished(5000);
        CDudavUdaBusBridge::instance().ckStop();
    }
}

// A client creates a Vector by its ProgID in a program started for automation and calls its
// members by name; the Vector holds the application lock, and the program ends after its
// release.
TEST_F(BusTest, VectorKeepsTheAutomationProgramAlive) {
    StartApp app({QStringLiteral("/Automation")});
    fastClock(app);
    ASSERT_TRUE(app.InitInstance());
    serve();
    EXPECT_TRUE(duVectorFactory().IsRegistered());
    EXPECT_EQ(duVectorFactory().GetClassID(), QUuid(QStringLiteral("{D39EA3A9-2A07-4CC5-9AB2-285ED6ECFA20}")));
    // Taken after serving has begun, so locks already held by then do not count as the Vector's.
    const int locksBefore = duOleLockCount();
    QProcess client;
    client.start(QStringLiteral(TVAN_BUS_CLIENT), {QStringLiteral("vector"), m_address});
    ASSERT_TRUE(client.waitForStarted(5000));
    QByteArray seen;
    ASSERT_TRUE(spinUntil([&] {
        // Output can arrive in pieces, so it is collected across calls. The values are parsed as
        // soon as "vector=" appears, which relies on the client printing put, x and y before it.
        seen += client.readAll();
        return seen.contains("vector=");
    }));
    const QMap<QString, QString> got = lines(seen);
    EXPECT_EQ(got.value(QStringLiteral("put")), QStringLiteral("ok"));
    EXPECT_EQ(got.value(QStringLiteral("x")), QStringLiteral("-25000000"));
    EXPECT_EQ(got.value(QStringLiteral("y")), QStringLiteral("0"));
    EXPECT_EQ(duOleLockCount(), locksBefore + 1);

    // Sent from a timer so that the release arrives while app.Run() is running and can be what
    // ends it.
    QTimer::singleShot(200, [&] { client.write("release\n"); });
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    guard.start(30000);
    const int code = app.Run();
    guard.stop();
    EXPECT_NE(code, 99) << "the program did not end after the Vector was released";
    EXPECT_EQ(duOleLockCount(), locksBefore);
    client.waitForFinished(5000);
    seen += client.readAll();
    EXPECT_EQ(lines(seen).value(QStringLiteral("release")), QStringLiteral("0"));
}

// An entity object handed out over the bus comes back as an entity argument of another member.
TEST_F(BusTest, EntityObjectsComeBackAsArguments) {
    StartApp app;
    fastClock(app);
    ASSERT_TRUE(app.InitInstance());
    const std::vector<CZilDoc*> open = docs(app);
    ASSERT_FALSE(open.empty());
    CZlEntGrp* grp = open[0]->thisDbBase()->thisEntGrp();
    grp->ckInc(new CZlLine(_CZlEntAttr(), tagDVT2D{0, 0}, tagDVT2D{100, 0}), 1, 0, nullptr);
    grp->ckInc(new CZlLine(_CZlEntAttr(), tagDVT2D{0, 0}, tagDVT2D{0, 100}), 1, 0, nullptr);
    serve();
    const QMap<QString, QString> got = runClient(QStringLiteral("entity"));
    const QStringList paths = got.value(QStringLiteral("entities")).split(QLatin1Char(' '));
    ASSERT_EQ(paths.size(), 2);
    for (const QString& p : paths) EXPECT_TRUE(p.startsWith(QLatin1String(tvbus::kObjectPathPrefix))) << p.toStdString();
    // D-Bus has no empty object path, so "/" stands for no object when the index is past the last
    // entity.
    EXPECT_EQ(got.value(QStringLiteral("past-the-end")), QStringLiteral("/"));
    EXPECT_EQ(got.value(QStringLiteral("tangent")), QStringLiteral("1"));
    // The two lines lie on the axes and meet at the origin, so a circle centred at (5,5) is 5 away
    // from both and touches each with radius 5.
    EXPECT_EQ(got.value(QStringLiteral("centre")), QStringLiteral("5,5"));
    EXPECT_TRUE(spinUntil([] { return CDudavUdaBusBridge::instance().ckHandleCount() == 0; }));
    CDudavUdaBusBridge::instance().ckStop();
    finish(app);
}

// Lines added over the bus through the document's database facade land in the drawing, which
// is then modified; a line too short to draw is refused.
TEST_F(BusTest, PutLineThroughTheDocumentFacade) {
    StartApp app;
    fastClock(app);
    ASSERT_TRUE(app.InitInstance());
    const std::vector<CZilDoc*> open = docs(app);
    ASSERT_FALSE(open.empty());
    CZlEntGrp* grp = open[0]->thisDbBase()->thisEntGrp();
    // Starting from an empty drawing makes the returned values 0 and 1 the positions of the two
    // added lines.
    ASSERT_EQ(grp->ckGetEntCn(), 0);
    serve();
    const QMap<QString, QString> got = runClient(QStringLiteral("putline"));
    EXPECT_EQ(got.value(QStringLiteral("put-long")), QStringLiteral("0"));
    EXPECT_EQ(got.value(QStringLiteral("put-short")), QStringLiteral("1"));
    // The refused line returns -1 and adds nothing, so the count stays at 2.
    EXPECT_EQ(got.value(QStringLiteral("put-zero")), QStringLiteral("-1"));
    EXPECT_EQ(got.value(QStringLiteral("count")), QStringLiteral("2"));
    ASSERT_EQ(grp->ckGetEntCn(), 2);
    auto* line = dynamic_cast<CZlLine*>(grp->ckGetEntAt(0));
    ASSERT_NE(line, nullptr);
    // Exact comparison is fine here: both numbers are whole and well within what a double holds
    // exactly, so any difference means that the value changed on its way over the bus.
    EXPECT_EQ(line->vs().x, -1e7);
    EXPECT_EQ(line->ve().y, 5e6);
    EXPECT_TRUE(open[0]->IsModified());
    EXPECT_TRUE(spinUntil([] { return CDudavUdaBusBridge::instance().ckHandleCount() == 0; }));
    CDudavUdaBusBridge::instance().ckStop();
    finish(app);
}
