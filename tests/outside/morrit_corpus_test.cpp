// The record engine over the corpus of outside DXF files: every file loads, and the records of
// the model space and of each block match, kind by kind, what ezdxf reads from the same file.

#include "tests/outside/morrit_fixture.h"
#include "tests/support/test_env.h"

#include "platform/codepage.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QRegularExpression>

#include <map>

using namespace morrit;
using namespace morrit_test;

namespace {

// Per-kind counts of the ENTITIES section (model space and the active paper space) and of each
// block; the linked ATTRIB and VERTEX records are counted too, SEQEND is not.
const char kPeerScript[] = R"PY(
import sys, collections
try:
    import ezdxf
    from ezdxf import recover
except Exception:
    sys.exit(77)
def counts(path):
    try:
        doc = ezdxf.readfile(path)
    except Exception:
        try:
            doc, auditor = recover.readfile(path)
        except Exception:
            return None
    # Blocks the file itself holds (ezdxf adds arrow blocks of its own while loading).
    import io
    from ezdxf.lldxf.tagger import ascii_tags_loader, binary_tags_loader
    data = open(path, 'rb').read()
    if data.startswith(b'AutoCAD Binary DXF'):
        tags = binary_tags_loader(data)
    else:
        tags = ascii_tags_loader(io.StringIO(data.decode('cp1252', errors='replace')))
    in_file = set()
    section, want = None, False
    for t in tags:
        value = t.value.rstrip('\r') if isinstance(t.value, str) else t.value
        if t.code == 2 and section is None:
            section = value
        elif t.code == 0 and value == 'ENDSEC':
            section = None
        elif t.code == 0:
            want = section == 'BLOCKS' and value == 'BLOCK'
        elif t.code == 2 and want:
            in_file.add(value.upper())
            want = False
    out = collections.Counter()
    def add(prefix, entities):
        for e in entities:
            t = e.dxftype()
            out[(prefix, t)] += 1
            if t == 'INSERT':
                out[(prefix, 'ATTRIB')] += len(e.attribs)
            if t == 'POLYLINE':
                out[(prefix, 'VERTEX')] += len(e.vertices)
    add('E', doc.modelspace())
    add('E', doc.layouts.active_layout())
    for b in doc.blocks:
        if b.name.upper() in ('*MODEL_SPACE', '*PAPER_SPACE', '$MODEL_SPACE', '$PAPER_SPACE'):
            continue
        if b.name.upper() in in_file:
            add('B:' + b.name.upper(), b)
    return out

for path in sys.argv[1:]:
    print('FILE\t' + path)
    out = counts(path)
    if out is None:
        print('UNREADABLE')
        continue
    for (p, t), c in sorted(out.items()):
        if c:
            print(p + '\t' + t + '\t' + str(c))
)PY";

using Counts = std::map<std::pair<std::string, std::string>, int>;

// Engine text (code page 932 with \U+XXXX) as UTF-16.
QString decode(std::string_view bytes) {
    // Every byte is read as code page 932 first, and the escapes, being plain ASCII, come through
    // that step unchanged and are replaced afterwards.
    QString s = plat::toUnicode(QByteArrayView(bytes.data(), qsizetype(bytes.size())), plat::CP_SJIS);
    static const QRegularExpression esc(QStringLiteral("\\\\U\\+([0-9A-Fa-f]{4})"));
    QString out;
    qsizetype last = 0;
    // Copies the text between matches and puts one UTF-16 unit in place of each escape. For
    // "A\U+039BB" the match starts at 1 and ends at 8, so the result is "A", U+039B and then "B"
    // from the tail. Text without an escape leaves last at 0 and comes back whole.
    for (auto it = esc.globalMatch(s); it.hasNext();) {
        const auto m = it.next();
        out += s.mid(last, m.capturedStart() - last);
        out += QChar(char16_t(m.captured(1).toUShort(nullptr, 16)));
        last = m.capturedEnd();
    }
    return out + s.mid(last);
}

// The peer's counts of every file (none for a file it cannot read); none at all without it.
std::optional<std::map<QString, std::optional<Counts>>> peerCounts(const QStringList& files, QString* why) {
    // A missing peer is no failure: each early return fills why and gives nullopt, and the caller
    // then still checks that the files load.
    if (!QFile::exists("/usr/bin/python3")) {
        *why = "no /usr/bin/python3";
        return std::nullopt;
    }
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The script echoes each path, and that echo becomes a map key. Python has to write UTF-8
    // because the output is decoded as UTF-8 below; otherwise a path with non-ASCII letters would
    // not be found again.
    env.insert("PYTHONIOENCODING", "utf-8");
    p.setProcessEnvironment(env);
    p.start("/usr/bin/python3", QStringList{"-c", QString::fromUtf8(kPeerScript)} + files);
    // One process reads the whole list, so the limit of 300000 ms (five minutes) covers all files
    // together. The wait also returns false when the process could not start.
    if (!p.waitForFinished(300000) || p.exitStatus() != QProcess::NormalExit) {
        *why = "peer did not finish";
        return std::nullopt;
    }
    // The script exits with 77 when its import of ezdxf fails, which tells a missing package from
    // a crash of the script.
    if (p.exitCode() != 0) {
        *why = p.exitCode() == 77 ? "python3-ezdxf is not installed" : "peer failed";
        return std::nullopt;
    }
    std::map<QString, std::optional<Counts>> out;
    // Points at the entry of the file whose lines are being read. Entries of a std::map do not
    // move on insertion, so the pointer stays valid while the map grows.
    std::optional<Counts>* current = nullptr;
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)) {
        // The number of tab-separated fields tells the lines apart: two for FILE and its path, one
        // for UNREADABLE, three for a count. "E", "LINE", "3" stores 3 under the key (E, LINE).
        const QStringList f = line.split('\t');
        if (f.size() == 2 && f[0] == "FILE") {
            // Starts as an empty set of counts, so a readable file without records differs from an
            // unreadable one, whose entry is reset to nullopt.
            current = &out[f[1]];
            *current = Counts();
        } else if (current && f.size() == 1 && f[0] == "UNREADABLE") {
            current->reset();
        } else if (current && *current && f.size() == 3) {
            (**current)[{f[0].toStdString(), f[1].toStdString()}] = f[2].toInt();
        }
    }
    return out;
}

// Counts what the engine holds at the moment of the call, so it has to run after the load of a
// file and before the next one.
Counts engineCounts() {
    Counts c;
    const Space* sp = engGetRoot().space(1);
    // The parameter from is the index of the first record that counts. Keys come into being only
    // by ++, so no kind is stored with a count of zero; the script drops zeros as well, and the
    // two maps can be compared with ==.
    auto add = [&c](const QString& prefix, const RecordList& list, size_t from) {
        for (size_t i = from; i < list.count(); ++i) {
            const std::string_view t = list.at(i).typeName();
            if (t != "SEQEND") ++c[{prefix.toStdString(), std::string(t)}];
        }
    };
    add("E", sp->modelSpace, 0);
    for (const BlockEntry& b : sp->blocks) {
        // Names are upper-cased here as in the script, so that spelling in another case does not
        // split a block into two keys.
        const QString name = decode(*engGetText(1, b.name)).toUpper();
        if (name == "*MODEL_SPACE" || name == "*PAPER_SPACE" || name == "$MODEL_SPACE" || name == "$PAPER_SPACE")
            continue;
        // Counting starts at 1: the record at index 0 of a block's list is not among the entities
        // the peer counts for that block.
        add("B:" + name, b.records, 1);
    }
    return c;
}

// Gives full paths in name order. The list is empty when there is no corpus or it has no dxf
// directory, and the tests take that as a reason to skip.
QStringList corpusFiles() {
    const QString dir = tvtest::corpusDir();
    if (dir.isEmpty() || !QDir(dir + "/dxf").exists()) return {};
    QStringList out;
    for (const QString& f : QDir(dir + "/dxf").entryList({"*.dxf", "*.DXF"}, QDir::Files, QDir::Name))
        out << dir + "/dxf/" + f;
    return out;
}

// Flattens the counts to one line for the failure message, for example "E LINE=3; E TEXT=1; ".
QString describe(const Counts& c) {
    QString s;
    for (const auto& [k, n] : c) s += QString::fromStdString(k.first + " " + k.second + "=" + std::to_string(n) + "; ");
    return s;
}

} // namespace

// Loads each file in turn and compares at once, since the engine's space 1 is read directly after
// the load. The ASSERT lines end the whole test at the first file that does not load, while a
// difference in counts is recorded and the loop goes on.
TEST(MorritCorpus, EveryFileLoadsWithThePeersRecordCounts) {
    const QStringList files = corpusFiles();
    if (files.isEmpty()) GTEST_SKIP() << "no DXF corpus";
    QString why;
    const auto peer = peerCounts(files, &why);
    // Both counters are checked after the loop, so that the test cannot pass without having met a
    // binary file or, with a peer, without having compared anything.
    int binary = 0, compared = 0;
    QString skipped;
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        const Loaded l = loadThroughEngine(file);
        ASSERT_GT(l.format, 0);
        ASSERT_EQ(l.status.result, kLoadOk);
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // The signature is 18 characters long, and only the start of the file is read.
        if (f.read(18) == "AutoCAD Binary DXF") ++binary;
        if (!peer) continue;
        const auto it = peer->find(file);
        // A file the peer cannot read is listed in the output and not counted as a failure; the
        // engine has already loaded it by then.
        if (it == peer->end() || !it->second) {
            skipped += QFileInfo(file).fileName() + " ";
            continue;
        }
        ++compared;
        const Counts mine = engineCounts();
        EXPECT_EQ(mine, *it->second) << "engine: " << describe(mine).toStdString()
                                     << "\npeer:   " << describe(*it->second).toStdString();
    }
    EXPECT_GT(binary, 0) << "the corpus has binary files";
    if (!skipped.isEmpty()) std::printf("the peer cannot read: %s\n", skipped.toUtf8().constData());
    // The skip comes only after the loop, so the load checks have run for every file even without
    // a peer.
    if (!peer) GTEST_SKIP() << "every file loads; no peer to compare with: " << why.toStdString();
    EXPECT_GT(compared, 0);
}

TEST(MorritCorpus, EveryFileLoadsWithTheReadPassOptions) {
    const QStringList files = corpusFiles();
    if (files.isEmpty()) GTEST_SKIP() << "no DXF corpus";
    QTemporaryDir dir;
    const QString options = dir.filePath("dxfcv.chg");
    // HATCH_IGNORE_MODE 2 has hatches delivered as other records, which is why no record of kind
    // kHatch may remain below.
    ASSERT_TRUE(writeOptions(options, {{"CMD_ALL", " ---------------"}, {"VER_DOWN", " 4"},
                                       {"DWGCDPG_R14", " ANSI_932"}, {"SPLINE_DECOMP", " 0"},
                                       {"HATCH_IGNORE_MODE", "2"}}));
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        ASSERT_EQ(loadThroughEngine(file, options).status.result, kLoadOk);
        const Space* sp = engGetRoot().space(1);
        // True for an empty list too; the first hatch found ends the search.
        auto noHatch = [](const RecordList& l) {
            for (size_t i = 0; i < l.count(); ++i)
                if (l.kindAt(i) == kHatch) return false;
            return true;
        };
        EXPECT_TRUE(noHatch(sp->modelSpace));
        // Hatches inside block definitions have to be replaced as well, not just those of the
        // model space.
        for (const BlockEntry& b : sp->blocks) EXPECT_TRUE(noHatch(b.records));
    }
}

TEST(MorritCorpus, CodePageOfAFileThatNamesNoneComesFromTheOptionFile) {
    const QString dir = tvtest::corpusDir();
    const QString file = dir + "/dxf/acad_r12_unicode_escapes.dxf";
    if (dir.isEmpty() || !QFile::exists(file)) GTEST_SKIP() << "corpus file missing";
    // Its layer name is "\U+039B\U+0391\U+0393\U+0395\U+03A1" and three bytes C4 DC D6, which
    // code page 932 reads as half-width katakana and code page 1252 as A, U and O umlaut.
    QTemporaryDir tmp;
    const QString latin = tmp.filePath("latin.chg");
    ASSERT_TRUE(writeOptions(latin, {{"DWGCDPG_R14", " ANSI_1252"}}));
    // The same file is loaded twice. Without an option file the three bytes are read as code page
    // 932, and with ANSI_1252 in the option file they become umlauts.
    const struct {
        QString options;
        QString expect;
    } rows[] = {
        {QString(), QString::fromUtf8("ΛΑΓΕΡﾄﾜﾖ")},
        {latin, QString::fromUtf8("ΛΑΓΕΡÄÜÖ")},
    };
    for (const auto& r : rows) {
        ASSERT_EQ(loadThroughEngine(file, r.options).status.result, kLoadOk);
        bool found = false;
        // Looks through all layers for the expected name in group 2, so the test does not depend
        // on the order of the table.
        for (size_t i = 0, n = engGetTableCount(1, kTabLayer); i < n; ++i)
            found |= decode(text(engGetItemText(engGetTableRecordAt(1, kTabLayer, i), 2))) == r.expect;
        EXPECT_TRUE(found) << r.expect.toStdString();
        // Group 8 of the first entity names its layer, so entity text must be converted like table
        // text. As decode reads code page 932 in both rows and that page has no umlauts, the
        // second row matches only if the engine holds them as escapes such as \U+00C4.
        EXPECT_EQ(decode(text(engGetItemText(engGetRoot().space(1)->modelSpace.at(0), 8))), r.expect);
    }
}
