// A client of the program's automation objects on a session bus, run by the bus tests as a
// second process:
//   tvan_bus_client script <bus address>   creates "TvaneLt.Application", calls a few members,
//                                          releases everything and prints what it saw
//   tvan_bus_client hold <bus address>     creates the object, prints its path and waits to be killed
//   tvan_bus_client document <bus address> creates "TvaneLt.Document", prints its path, releases it
//                                          when a line arrives on its input and prints the answer
//   tvan_bus_client vector <bus address>   creates "TvaneLt.Vector", writes and reads x and y by
//                                          name, then releases it as "document" does
//   tvan_bus_client sel <bus address>      selects through an index list of the active drawing's
//                                          database and measures the selection and an outline
// Output lines are "key=value".

#include "app/automation_bus.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QTextStream>

#include <cstdio>
#include <limits>

namespace {

constexpr int kNoTimeout = std::numeric_limits<int>::max();

QTextStream& out() {
    static QTextStream s(stdout);
    return s;
}

void say(const QString& key, const QString& value) {
    out() << key << '=' << value << '\n';
    out().flush();
}

QDBusMessage callAt(QDBusConnection& bus, const QString& path, const char* iface, const char* member,
                    const QVariantList& args) {
    QDBusMessage m = QDBusMessage::createMethodCall(QLatin1String(tvbus::kServiceName), path,
                                                    QLatin1String(iface), QLatin1String(member));
    m.setArguments(args);
    // Interactive members wait inside the call: no reply time-out.
    return bus.call(m, QDBus::Block, kNoTimeout);
}

QString create(QDBusConnection& bus, const char* progId) {
    const QDBusMessage r = callAt(bus, QLatin1String(tvbus::kRootPath), tvbus::kServerInterface, "Create",
                                  {QString::fromLatin1(progId)});
    if (r.type() == QDBusMessage::ErrorMessage) {
        say(QStringLiteral("create-error"), r.errorName());
        return {};
    }
    return r.arguments().value(0).value<QDBusObjectPath>().path();
}

// Unwraps one value of a reply: a variant's content, arrays of doubles as lists.
QVariant plain(const QVariant& v) {
    QVariant q = v;
    if (q.metaType() == QMetaType::fromType<QDBusVariant>())
        q = q.value<QDBusVariant>().variant();
    if (q.metaType() == QMetaType::fromType<QDBusArgument>()) {
        const QDBusArgument a = q.value<QDBusArgument>();
        if (a.currentSignature() == QLatin1String("ad")) {
            QList<double> l;
            a >> l;
            return QVariant::fromValue(l);
        }
        if (a.currentSignature() == QLatin1String("av")) {
            QVariantList l;
            a >> l;
            return l;
        }
    }
    return q;
}

struct Result {
    bool ok = false;
    QString error;
    QVariant value;
    QVariantList args;
};

Result invoke(QDBusConnection& bus, const QString& path, const char* name, int kind, const QVariantList& args) {
    Result res;
    const QDBusMessage id = callAt(bus, path, tvbus::kDispatchInterface, "GetIDsOfNames", {QString::fromLatin1(name)});
    const int dispid = id.arguments().value(0).toInt();
    const QDBusMessage r =
        callAt(bus, path, tvbus::kDispatchInterface, "Invoke", {dispid, kind, QVariant::fromValue(args)});
    if (r.type() == QDBusMessage::ErrorMessage) {
        res.error = r.errorName() + QLatin1Char(' ') + r.errorMessage();
        return res;
    }
    res.ok = true;
    res.value = plain(r.arguments().value(0));
    const QVariant back = plain(r.arguments().value(1));
    for (const QVariant& a : back.toList())
        res.args.push_back(plain(a));
    return res;
}

uint release(QDBusConnection& bus, const QString& path) {
    return callAt(bus, path, tvbus::kDispatchInterface, "Release", {}).arguments().value(0).toUInt();
}

QString doubles(const QVariant& v) {
    QStringList parts;
    for (double d : v.value<QList<double>>())
        parts << QString::number(d, 'g', 12);
    return parts.join(QLatin1Char(','));
}

int runScript(QDBusConnection& bus) {
    const QString app = create(bus, "TvaneLt.Application");
    if (app.isEmpty())
        return 2;
    say(QStringLiteral("app"), app);
    say(QStringLiteral("doc-count"), QString::number(invoke(bus, app, "DocCount", 2, {}).value.toInt()));
    // A circle through three points about (1, 2) of radius 5.
    const Result c = invoke(bus, app, "CalCirc3P", 1,
                            {QVariant::fromValue(QList<double>{6, 2}), QVariant::fromValue(QList<double>{1, 7}),
                             QVariant::fromValue(QList<double>{-2, -2}), QVariant::fromValue(QList<double>{0, 0}),
                             QVariant(0.0)});
    say(QStringLiteral("circ"), c.ok ? QString::number(c.value.toInt()) : c.error);
    if (c.args.size() == 5) {
        say(QStringLiteral("centre"), doubles(c.args[3]));
        say(QStringLiteral("radius"), QString::number(c.args[4].toDouble(), 'g', 12));
    }
    const Result wrong = invoke(bus, app, "SetStatLine", 1, {QVariant(1.5)});
    say(QStringLiteral("wrong-kind"), wrong.ok ? QStringLiteral("accepted") : wrong.error);
    const Result doc = invoke(bus, app, "ActiveDocument", 2, {});
    const QString docPath = doc.value.value<QDBusObjectPath>().path();
    say(QStringLiteral("doc"), docPath);
    say(QStringLiteral("doc-count-after"), QString::number(invoke(bus, app, "DocCount", 2, {}).value.toInt()));
    if (!docPath.isEmpty() && docPath != QLatin1String("/")) {
        // A save that writes nothing (a new drawing whose name nobody gives) is an error.
        const Result save = invoke(bus, docPath, "Save", 1, {});
        say(QStringLiteral("save"), save.ok ? QStringLiteral("saved") : QString(save.error).replace(QLatin1Char('\n'), QLatin1Char(' ')));
        // The document's database facade, and a call on it.
        const Result db = invoke(bus, docPath, "DB", 2, {});
        const QString dbPath = db.value.value<QDBusObjectPath>().path();
        say(QStringLiteral("db"), db.ok ? dbPath : db.error);
        if (db.ok && !dbPath.isEmpty() && dbPath != QLatin1String("/"))
            say(QStringLiteral("db-release"), QString::number(release(bus, dbPath)));
        say(QStringLiteral("doc-release"), QString::number(release(bus, docPath)));
    }
    say(QStringLiteral("app-release"), QString::number(release(bus, app)));
    const QDBusMessage gone = callAt(bus, app, tvbus::kDispatchInterface, "Release", {});
    say(QStringLiteral("released-again"), gone.errorName());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication qapp(argc, argv);
    qDBusRegisterMetaType<QList<double>>();
    if (argc < 3)
        return 2;
    const QString mode = QString::fromLocal8Bit(argv[1]);
    QDBusConnection bus = QDBusConnection::connectToBus(QString::fromLocal8Bit(argv[2]), QStringLiteral("client"));
    if (!bus.isConnected()) {
        say(QStringLiteral("connect-error"), bus.lastError().message());
        return 2;
    }
    if (mode == QLatin1String("script"))
        return runScript(bus);
    if (mode == QLatin1String("hold")) {
        const QString app = create(bus, "TvaneLt.Application");
        if (app.isEmpty())
            return 2;
        say(QStringLiteral("app"), app);
        return qapp.exec(); // until killed
    }
    if (mode == QLatin1String("putline")) {
        // Lines added through the active document's database facade: a long one, a short one
        // and one too short to add; then the entity count.
        const QString app = create(bus, "TvaneLt.Application");
        if (app.isEmpty())
            return 2;
        const QString doc = invoke(bus, app, "ActiveDocument", 2, {}).value.value<QDBusObjectPath>().path();
        const QString db = invoke(bus, doc, "DB", 2, {}).value.value<QDBusObjectPath>().path();
        const auto put = [&](double x1, double y1, double x2, double y2) {
            const Result r = invoke(bus, db, "putLine", 1, {QVariant(x1), QVariant(y1), QVariant(x2), QVariant(y2)});
            return r.ok ? QString::number(r.value.toInt()) : r.error;
        };
        say(QStringLiteral("put-long"), put(-1e7, 0, 1e7, 5e6));
        say(QStringLiteral("put-short"), put(0, 0, 1e-3, 1e-3));
        say(QStringLiteral("put-zero"), put(1, 1, 1.0000005, 1));
        say(QStringLiteral("count"), QString::number(invoke(bus, db, "EntCount", 2, {}).value.toInt()));
        for (const QString& path : {db, doc, app})
            if (!path.isEmpty() && path != QLatin1String("/"))
                release(bus, path);
        return 0;
    }
    if (mode == QLatin1String("entity")) {
        // Two entity objects of the drawing handed back as the entities of a tangent circle.
        const QString app = create(bus, "TvaneLt.Application");
        if (app.isEmpty())
            return 2;
        const QString doc = invoke(bus, app, "ActiveDocument", 2, {}).value.value<QDBusObjectPath>().path();
        const QString db = invoke(bus, doc, "DB", 2, {}).value.value<QDBusObjectPath>().path();
        const QString e1 = invoke(bus, db, "GetEntObjAt", 1, {QVariant(0)}).value.value<QDBusObjectPath>().path();
        const QString e2 = invoke(bus, db, "GetEntObjAt", 1, {QVariant(1)}).value.value<QDBusObjectPath>().path();
        const QString none = invoke(bus, db, "GetEntObjAt", 1, {QVariant(2)}).value.value<QDBusObjectPath>().path();
        say(QStringLiteral("entities"), e1 + QLatin1Char(' ') + e2);
        say(QStringLiteral("past-the-end"), none);
        const Result c = invoke(bus, app, "CalCirc2TR", 1,
                                {QVariant::fromValue(QList<double>{10, 0}), QVariant::fromValue(QDBusObjectPath(e1)),
                                 QVariant::fromValue(QList<double>{0, 10}), QVariant::fromValue(QDBusObjectPath(e2)),
                                 QVariant(5.0), QVariant::fromValue(QList<double>{0, 0})});
        say(QStringLiteral("tangent"), c.ok ? QString::number(c.value.toInt()) : c.error);
        if (c.args.size() == 6)
            say(QStringLiteral("centre"), doubles(c.args[5]));
        for (const QString& path : {e1, e2, db, doc, app})
            if (!path.isEmpty() && path != QLatin1String("/"))
                release(bus, path);
        return 0;
    }
    if (mode == QLatin1String("sel")) {
        // An index list made by the database, handed back to select; then the area of the
        // selection and of an outline, each with its arrays written back.
        const QString app = create(bus, "TvaneLt.Application");
        if (app.isEmpty())
            return 2;
        const QString doc = invoke(bus, app, "ActiveDocument", 2, {}).value.value<QDBusObjectPath>().path();
        const QString db = invoke(bus, doc, "DB", 2, {}).value.value<QDBusObjectPath>().path();
        const QString list = invoke(bus, db, "NewIndexArray", 2, {}).value.value<QDBusObjectPath>().path();
        for (int i : {3, 0, 2, 1})
            invoke(bus, list, "Add", 1, {QVariant(i)});
        const Result on = invoke(bus, db, "SelOnArray", 1, {QVariant::fromValue(QDBusObjectPath(list)), QVariant(false)});
        say(QStringLiteral("sel-on"), on.ok ? QString::number(on.value.toBool()) : on.error);
        say(QStringLiteral("sel-count"), QString::number(invoke(bus, db, "GetSelCount", 1, {}).value.toInt()));
        // A list holding the entity count is refused and the selection stays.
        const int count = invoke(bus, db, "EntCount", 2, {}).value.toInt();
        invoke(bus, list, "Add", 1, {QVariant(count)});
        const Result bad = invoke(bus, db, "SelOnArray", 1, {QVariant::fromValue(QDBusObjectPath(list)), QVariant(true)});
        say(QStringLiteral("sel-bad"), bad.ok ? QString::number(bad.value.toBool()) : bad.error);
        say(QStringLiteral("sel-count-after"), QString::number(invoke(bus, db, "GetSelCount", 1, {}).value.toInt()));
        const QVariant pt = QVariant::fromValue(QList<double>{0, 0});
        const Result area = invoke(bus, db, "CalSLoopArea", 1, {QVariant(0.0), pt, pt, pt, pt});
        say(QStringLiteral("loop-area"), area.ok ? QString::number(area.value.toInt()) : area.error);
        if (area.args.size() == 5) {
            say(QStringLiteral("area"), QString::number(area.args[0].toDouble(), 'g', 12));
            say(QStringLiteral("centroid"), doubles(area.args[1]));
            say(QStringLiteral("moments"), doubles(area.args[2]));
            say(QStringLiteral("extent"), doubles(area.args[3]) + QLatin1Char(' ') + doubles(area.args[4]));
        }
        // An outline of two lines and an arc round half a disc of radius 2 about (1, 1).
        const QString sub = invoke(bus, db, "NewSubEntGrp", 2, {}).value.value<QDBusObjectPath>().path();
        auto p = [](double x, double y) { return QVariant::fromValue(QList<double>{x, y}); };
        invoke(bus, sub, "AddLine", 1, {p(-1, 1), p(3, 1)});
        invoke(bus, sub, "AddArc", 1, {p(1, 1), p(3, 1), p(-1, 1), QVariant(2.0), QVariant(false)});
        const Result half = invoke(bus, sub, "CalArea", 1, {QVariant(0.0), pt, pt, pt, pt});
        say(QStringLiteral("outline-area"), half.ok ? QString::number(half.value.toInt()) : half.error);
        if (half.args.size() == 5) {
            say(QStringLiteral("outline-size"), QString::number(half.args[0].toDouble(), 'g', 12));
            say(QStringLiteral("outline-centroid"), doubles(half.args[1]));
        }
        for (const QString& path : {sub, list, db, doc, app})
            if (!path.isEmpty() && path != QLatin1String("/"))
                release(bus, path);
        return 0;
    }
    if (mode == QLatin1String("vector")) {
        const QString v = create(bus, "TvaneLt.Vector");
        if (v.isEmpty())
            return 2;
        const Result put = invoke(bus, v, "x", 4, {QVariant(-2.5e7)});
        say(QStringLiteral("put"), put.ok ? QStringLiteral("ok") : put.error);
        say(QStringLiteral("x"), QString::number(invoke(bus, v, "X", 2, {}).value.toDouble(), 'g', 12));
        say(QStringLiteral("y"), QString::number(invoke(bus, v, "y", 2, {}).value.toDouble(), 'g', 12));
        say(QStringLiteral("vector"), v);
        QTextStream in(stdin);
        in.readLine();
        say(QStringLiteral("release"), QString::number(release(bus, v)));
        return 0;
    }
    if (mode == QLatin1String("document")) {
        const QString doc = create(bus, "TvaneLt.Document");
        if (doc.isEmpty())
            return 2;
        say(QStringLiteral("doc"), doc);
        QTextStream in(stdin);
        in.readLine();
        const QDBusMessage r = callAt(bus, doc, tvbus::kDispatchInterface, "Release", {});
        say(QStringLiteral("release"), r.type() == QDBusMessage::ErrorMessage ? r.errorName()
                                                                             : r.arguments().value(0).toString());
        return 0;
    }
    return 2;
}
