#pragma once
// The outside Python package ezdxf for tests that compare with an independent DXF writer or
// reader; the tests skip when it is not installed. Scripts run in one Python per test program.

#include <QByteArray>
#include <QDeadlineTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tvtest {

// A Python that has ezdxf, or empty; asked once per test program.
inline QString ezdxfPython() {
    static const QString found = [] {
        for (const QString& py : {QStringLiteral("/usr/bin/python3"), QStringLiteral("python3")}) {
            QProcess p;
            p.start(py, {QStringLiteral("-c"), QStringLiteral("import ezdxf")});
            if (p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0) return py;
        }
        return QString();
    }();
    return found;
}

// That Python kept running for the whole test program with ezdxf imported once: each script
// comes over a pipe and runs as `python -c script args...` would (a fresh namespace, sys.argv,
// its standard output and error captured, the exit code of SystemExit or 1 for an exception).
// The pipes are file descriptors 3 and 4 of the child, so nothing the script prints can
// reach them. A script that runs past its time ends the server; the next one starts a new one.
class EzdxfServer {
public:
    static EzdxfServer& instance() {
        static EzdxfServer s;
        return s;
    }
    ~EzdxfServer() { stop(); }

    // Runs script with args; false when it could not be run or it ended with a nonzero code.
    bool run(const QString& python, const QString& script, const QStringList& args, QByteArray* out,
             QByteArray* err, int timeoutMs) {
        if (m_pid <= 0 && !start(python)) {
            if (err) *err = "could not start " + python.toUtf8();
            return false;
        }
        QJsonArray a;
        for (const QString& s : args) a.append(s);
        QJsonObject req{{QStringLiteral("script"), script}, {QStringLiteral("args"), a}};
        const QByteArray line = QJsonDocument(req).toJson(QJsonDocument::Compact) + '\n';
        QByteArray reply;
        if (!writeAll(line) || !readLine(&reply, timeoutMs)) {
            if (err) *err = "the ezdxf server did not answer";
            stop(true);
            return false;
        }
        const QJsonObject r = QJsonDocument::fromJson(reply).object();
        if (out) *out = QByteArray::fromBase64(r.value(QStringLiteral("out")).toString().toLatin1());
        if (err) *err = QByteArray::fromBase64(r.value(QStringLiteral("err")).toString().toLatin1());
        return r.contains(QStringLiteral("code")) && r.value(QStringLiteral("code")).toInt(-1) == 0;
    }

private:
    static constexpr const char* kServer =
        "import base64, builtins, io, json, os, sys, traceback\n"
        "import ezdxf\n"
        "rd = os.fdopen(3, 'rb')\n"
        "wr = os.fdopen(4, 'wb')\n"
        "for line in rd:\n"
        "    req = json.loads(line)\n"
        "    ob, eb = io.BytesIO(), io.BytesIO()\n"
        "    so, se = io.TextIOWrapper(ob, encoding='utf-8', newline=''), io.TextIOWrapper(eb, encoding='utf-8', newline='')\n"
        "    sys.stdout, sys.stderr = so, se\n"
        "    sys.argv = ['-c'] + req['args']\n"
        "    code = 0\n"
        "    try:\n"
        "        exec(compile(req['script'], '<string>', 'exec'), {'__name__': '__main__', '__builtins__': builtins})\n"
        "    except SystemExit as e:\n"
        "        if e.code is None: code = 0\n"
        "        elif isinstance(e.code, int): code = e.code\n"
        "        else: print(e.code, file=se); code = 1\n"
        "    except BaseException:\n"
        "        traceback.print_exc(file=se); code = 1\n"
        "    for f in (so, se):\n"
        "        try: f.flush()\n"
        "        except Exception: pass\n"
        "    sys.stdout, sys.stderr = sys.__stdout__, sys.__stderr__\n"
        "    wr.write(json.dumps({'code': code, 'out': base64.b64encode(ob.getvalue()).decode(),\n"
        "                         'err': base64.b64encode(eb.getvalue()).decode()}).encode() + b'\\n')\n"
        "    wr.flush()\n";

    bool start(const QString& python) {
        int toChild[2], fromChild[2];
        if (::pipe2(toChild, O_CLOEXEC) != 0) return false;
        if (::pipe2(fromChild, O_CLOEXEC) != 0) {
            ::close(toChild[0]);
            ::close(toChild[1]);
            return false;
        }
        const QByteArray prog = QFile::encodeName(python);
        const pid_t pid = ::fork();
        if (pid == 0) {
            // fds 3 and 4 of the child, above anything they may clash with first.
            const int in = ::fcntl(toChild[0], F_DUPFD_CLOEXEC, 10), outFd = ::fcntl(fromChild[1], F_DUPFD_CLOEXEC, 10);
            if (in < 0 || outFd < 0 || ::dup2(in, 3) < 0 || ::dup2(outFd, 4) < 0) ::_exit(127);
            const int devnull = ::open("/dev/null", O_RDWR);
            if (devnull >= 0) {
                ::dup2(devnull, 0);
                ::dup2(devnull, 1);
            }
            const char* argv[] = {prog.constData(), "-c", kServer, nullptr};
            ::execvp(prog.constData(), const_cast<char* const*>(argv));
            ::_exit(127);
        }
        ::close(toChild[0]);
        ::close(fromChild[1]);
        if (pid < 0) {
            ::close(toChild[1]);
            ::close(fromChild[0]);
            return false;
        }
        m_pid = pid;
        m_to = toChild[1];
        m_from = fromChild[0];
        m_buffer.clear();
        return true;
    }

    // Closing its input ends a waiting server; one still running a script (after a timeout) is
    // killed first.
    void stop(bool kill = false) {
        if (m_pid <= 0) return;
        if (kill) ::kill(m_pid, SIGKILL);
        ::close(m_to);
        ::close(m_from);
        int status = 0;
        while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
        }
        m_pid = -1;
    }

    bool writeAll(const QByteArray& data) {
        struct sigaction old = {};
        struct sigaction ign = {};
        ign.sa_handler = SIG_IGN;
        ::sigaction(SIGPIPE, &ign, &old); // a dead server must not end the test program
        qsizetype done = 0;
        while (done < data.size()) {
            const ssize_t n = ::write(m_to, data.constData() + done, size_t(data.size() - done));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            done += n;
        }
        ::sigaction(SIGPIPE, &old, nullptr);
        return done == data.size();
    }

    bool readLine(QByteArray* line, int timeoutMs) {
        QDeadlineTimer deadline(timeoutMs);
        for (;;) {
            const qsizetype nl = m_buffer.indexOf('\n');
            if (nl >= 0) {
                *line = m_buffer.left(nl);
                m_buffer.remove(0, nl + 1);
                return true;
            }
            pollfd p{m_from, POLLIN, 0};
            const int r = ::poll(&p, 1, int(std::min<qint64>(deadline.remainingTime(), 1 << 30)));
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) return false;
            char buf[65536];
            const ssize_t n = ::read(m_from, buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            m_buffer.append(buf, n);
        }
    }

    pid_t m_pid = -1;
    int m_to = -1, m_from = -1;
    QByteArray m_buffer;
};

// Runs script with args under that Python; its error output (empty on success) in error.
inline bool runEzdxfScript(const QString& script, const QStringList& args, QString* error = nullptr) {
    const QString python = ezdxfPython();
    if (python.isEmpty()) {
        if (error) *error = QStringLiteral("python3 ezdxf not available");
        return false;
    }
    QByteArray err;
    const bool ok = EzdxfServer::instance().run(python, script, args, nullptr, &err, 120000);
    if (error) *error = ok ? QString() : QString::fromUtf8(err);
    return ok;
}

// Runs script with args under that Python and gives its standard output; false as above.
inline bool ezdxfScriptOutput(const QString& script, const QStringList& args, QByteArray* out,
                              QString* error = nullptr) {
    const QString python = ezdxfPython();
    if (python.isEmpty()) {
        if (error) *error = QStringLiteral("python3 ezdxf not available");
        return false;
    }
    QByteArray err;
    const bool ok = EzdxfServer::instance().run(python, script, args, out, &err, 120000);
    if (error) *error = ok ? QString() : QString::fromUtf8(err);
    return ok;
}

// A DXF as ezdxf reads it, as JSON: "version", the audit's "errors" and "fixes", the header
// variables asked for ("header"), the layer, line-type and text-style records and the model
// space's entity types.
inline bool ezdxfInspect(const QString& path, const QStringList& headerVars, QByteArray* json,
                         QString* error = nullptr) {
    return ezdxfScriptOutput(
        QStringLiteral("import sys, json, ezdxf\n"
                       "doc = ezdxf.readfile(sys.argv[1])\n"
                       "a = doc.audit()\n"
                       "h = {}\n"
                       "for v in sys.argv[2:]:\n"
                       "    if v in doc.header: h[v] = doc.header[v] if not isinstance(doc.header[v], tuple) else list(doc.header[v])\n"
                       "out = {'version': doc.dxfversion, 'acadver': doc.header.get('$ACADVER', ''),\n"
                       "       'errors': [e.message for e in a.errors], 'fixes': [e.message for e in a.fixes],\n"
                       "       'header': h,\n"
                       "       'layers': [{'name': l.dxf.name, 'color': l.dxf.color, 'flags': l.dxf.flags,\n"
                       "                   'linetype': l.dxf.linetype} for l in doc.layers],\n"
                       "       'ltypes': [{'name': t.dxf.name, 'desc': t.dxf.description,\n"
                       "                   'pattern': [g.value for g in t.pattern_tags.tags if g.code in (40, 49)]}\n"
                       "                  for t in doc.linetypes],\n"
                       "       'styles': [s.dxf.name for s in doc.styles],\n"
                       "       'entities': [e.dxftype() for e in doc.modelspace()]}\n"
                       "print(json.dumps(out))\n"),
        QStringList{path} + headerVars, json, error);
}

// 1 when GDAL's ogr2ogr converts the DXF to GeoJSON, 0 when it fails, -1 when it is absent.
inline int ogrConverts(const QString& path, const QString& outJson) {
    QProcess p;
    p.start(QStringLiteral("ogr2ogr"), {QStringLiteral("-f"), QStringLiteral("GeoJSON"), outJson, path});
    if (!p.waitForStarted(30000)) return -1;
    const bool ok = p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    return ok ? 1 : 0;
}

// Writes a DXF with a circle in model space and the named paper-space layouts (the default
// one removed), layout i holding i + 1 horizontal lines: the first layout is the active one,
// kept in the entity section, the others in blocks of their own.
inline bool writeLayoutsDxf(const QString& path, const QStringList& names, QString* error = nullptr) {
    return runEzdxfScript(QStringLiteral("import sys, ezdxf\n"
                                         "doc = ezdxf.new('R2010')\n"
                                         "doc.modelspace().add_circle((0, 0), 1)\n"
                                         "for i, n in enumerate(sys.argv[2:]):\n"
                                         "    lay = doc.layouts.new(n)\n"
                                         "    for k in range(i + 1):\n"
                                         "        lay.add_line((0, k), (10, k))\n"
                                         "doc.layouts.delete('Layout1')\n"
                                         "doc.saveas(sys.argv[1])\n"),
                          QStringList{path} + names, error);
}

} // namespace tvtest
