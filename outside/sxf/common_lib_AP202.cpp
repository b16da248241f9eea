/*
 * Reads and writes SXF drawings in AP202 form through C-style calls that share one global state,
 * so one file is open at a time. Opening for reading loads and maps the whole file at once; the
 * table, assembly and feature reads then only move cursors over the mapped contents. Opening for
 * writing prepares a writer, the write calls check each record and pass it on, and close puts the
 * collected text on disk. Features belong to the assembly last read or started, so an assembly
 * call must come first. A failing call returns -1 and leaves its code and texts to be fetched by
 * SXFPopMsg_AP202.
 */
#include "outside/sxf/common_lib_AP202.h"

#include "outside/sxf/common_lib_AP202_map.h"
#include "outside/sxf/common_lib_AP202_write.h"
#include "outside/sxf/part21.h"
#include "outside/sxf/sxf_records.h"
#include "platform/atomic_file.h"
#include "platform/codepage.h"
#include "platform/regular_file.h"

#include <QByteArray>
#include <QFileInfo>
#include <QString>

#include <array>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

using namespace sxf;
using ap202::Assembly;
using ap202::TableEntry;
using form::Kind;

namespace {

// The whole file is held while its graph is resolved.
constexpr qint64 kMaxFileBytes = qint64(512) << 20;
// Longest accepted path in bytes, without the terminator; the header texts are cut with the same
// limit.
constexpr size_t kMaxPathBytes = 259;
constexpr int kLevel = 2;
constexpr int kForm = 2; // AP202 instances
constexpr const char* kPreprocessor = "T-Vane LT common_lib_AP202 1.0";


struct Message {
    int code = 0;
    std::string text1, text2;
};

// Everything that belongs to the open file. It is replaced as a whole by State() on close and on a
// failed open, so a new field needs a default that means "nothing open".
struct State {
    bool open = false;
    int mode = 0;
    std::string path;
    QString filePath;
    std::string headers[4];
    ap202::Contents contents;
    // Index of the next record to read; table n uses element n - 1, and assembly types are mapped
    // the same way.
    std::array<size_t, 7> tableCursor{};
    std::array<size_t, 3> assemblyCursor{};
    // Points into contents.assemblies, so those lists must not grow or move while a file is open.
    Assembly* current = nullptr;
    size_t featureCursor = 0;
    // Records handed out and not given back yet.
    std::vector<std::pair<void*, Kind>> handedFeatures, handedAssemblies;

    // writing
    std::unique_ptr<plat::AtomicFile> out;
    std::unique_ptr<ap202::Writer> writer;
    // Definitions gathered from the table records entered so far; form::writeInstance gets them to
    // check what later records refer to.
    form::DefinedCodes codes;
    std::array<std::vector<TableEntry>, 7> written; // table records entered, with their codes
    std::array<int, 3> assemblyCount{};
    bool inAssembly = false;
};

State g_state;
Message g_message;

// Replaces any earlier message and returns -1, so callers can record a failure and return in one
// statement.
int failWith(int code, std::string text1 = {}, std::string text2 = {}) {
    g_message.code = code;
    g_message.text1 = std::move(text1);
    g_message.text2 = std::move(text2);
    return -1;
}

// Keeps std::bad_alloc from leaving the C interface. If the failure hits during open, the
// half-filled state is dropped; a file already open stays open. ErrMemory is recorded without
// texts, so that step needs no new memory.
template <class F> int guarded(F body) {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        if (!g_state.open) g_state = State();
        return failWith(ErrMemory);
    }
}


// Finds the kind under which a pointer was handed out; Kind::Count means it is not in the list.
// The pointer is only compared, not followed, so a foreign one does no harm here.
Kind handedKind(const std::vector<std::pair<void*, Kind>>& list, void* p) {
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (it->first == p) return it->second;
    return Kind::Count;
}

// Fills the gap with the last element, so the list does not keep the order of handing out.
void giveBack(std::vector<std::pair<void*, Kind>>& list, void* p) {
    for (size_t i = list.size(); i-- > 0;)
        if (list[i].first == p) {
            list[i] = list.back();
            list.pop_back();
            return;
        }
}

int readFile(State& s) {
    QByteArray bytes;
    const QString file = plat::toUnicode(QByteArrayView(s.path.data(), qsizetype(s.path.size())));
    switch (plat::readRegularFile(file, kMaxFileBytes, &bytes)) {
    case plat::ReadStatus::Ok:
        break;
    case plat::ReadStatus::Missing:
        return failWith(ErrNotFound, s.path);
    case plat::ReadStatus::TooLarge: {
        // The shift turns bytes back into MiB: 512 << 20 bytes is shown as 512.
        const QString text = QStringLiteral("ファイルが大きすぎます（上限 %1 MiB）。").arg(kMaxFileBytes >> 20);
        return failWith(ErrOpen, s.path, plat::fromUnicode(text).toStdString());
    }
    default:
        return failWith(ErrOpen, s.path);
    }
    // A view into bytes, which is declared before graph and therefore outlives it.
    const std::string_view data(bytes.constData(), size_t(bytes.size()));
    ap202::Graph graph;
    p21::Error error;
    // A failure without a place of its own is reported against the file path.
    if (!graph.read(data, &error)) return failWith(error.code, error.where.empty() ? s.path : error.where);
    // A file of feature comments is the other library's.
    for (const std::string& d : graph.description())
        if (d.find("feature_mode") != std::string::npos)
            return failWith(ErrModeMismatch, s.path,
                            plat::fromUnicode(QStringLiteral("AP202形式のファイルではありません。")).toStdString());
    std::string where;
    // mapGraph returns 0 on success, otherwise the error code. What it puts into s.contents is all
    // that later reads use; graph and bytes end with this function.
    if (const int code = ap202::mapGraph(graph, &s.contents, &where)) return failWith(code, where);
    return 0;
}

// Returns 0 when a file is open; otherwise the failure is already recorded and the caller only has
// to return -1.
int needOpen() {
    return g_state.open ? 0 : failWith(ErrNotOpen);
}

// Common checks of the calls made while a file is open in one mode.
int needMode(int mode) {
    if (!g_state.open) return failWith(ErrNotOpen);
    if (g_state.mode != mode) return failWith(ErrOpenMode, g_state.path);
    return 0;
}

int openForWriting(State& s) {
    const QFileInfo fi(s.filePath);
    // A path that exists but is not a regular file, such as a directory, is refused before
    // anything is created.
    if (fi.exists() && !fi.isFile()) return failWith(ErrOpen, s.path);
    s.out = std::make_unique<plat::AtomicFile>(s.filePath);
    if (!s.out->open(QIODevice::WriteOnly)) return failWith(ErrOpen, s.path);
    s.writer = std::make_unique<ap202::Writer>();
    return 0;
}

// The whole file through the atomic writer: header, the instances, the end.
bool writeFile(const State& s, plat::AtomicFile& file) {
    // A short write counts as a failure, not only an error result.
    auto put = [&](std::string_view text) {
        return file.write(text.data(), qint64(text.size())) == qint64(text.size());
    };
    const std::string header =
        form::writtenHeader("SCADEC level2 AP202_mode",
                            plat::fromUnicode(QFileInfo(s.filePath).fileName()).toStdString(), s.headers, kPreprocessor);
    if (!put(header) || !put("DATA;\r\n")) return false;
    for (const std::string& chunk : s.writer->chunks())
        if (!put(chunk)) return false;
    return put("ENDSEC;\r\nEND-ISO-10303-21;\r\n");
}

} // namespace

int SXFopen_AP202(const char* path, int mode, double, double, double, int level, int form, const char* header1,
                  const char* header2, const char* header3, const char* header4) {
    return guarded([&] {
        if (g_state.open)
            return failWith(ErrAlreadyOpen, path ? std::string(p21::fieldText(path, kMaxPathBytes)) : "");
        if (mode != 0 && mode != 1) return failWith(ErrReadWriteFlag);
        if (level != kLevel) return failWith(ErrLevel);
        // Values outside 0 to 2 are invalid as such; 0 and 1 are known forms that do not belong
        // here. So form 3 gives ErrModeValue and form 1 gives ErrModeMismatch.
        if (form != kForm) return failWith(form < 0 || form > 2 ? ErrModeValue : ErrModeMismatch);
        if (!path || !*path) return failWith(ErrNotFound);
        // Looks at no more than 260 bytes, so a result of 260 means too long, while a path of
        // exactly 259 bytes passes.
        const size_t n = strnlen(path, kMaxPathBytes + 1);
        if (n > kMaxPathBytes) return failWith(ErrOpen, std::string(p21::fieldText(path, kMaxPathBytes)));
        State& s = g_state;
        s.path.assign(path, n);
        s.filePath = plat::toUnicode(QByteArrayView(path, qsizetype(n)));
        s.mode = mode;
        const char* headers[] = {header1, header2, header3, header4};
        for (int k = 0; k < 4; ++k)
            s.headers[k] = headers[k] ? std::string(p21::fieldText(headers[k], kMaxPathBytes)) : "";
        // The open flag is still false here, so a failure clears the partly filled state and the
        // next open starts afresh.
        if ((mode == 0 ? readFile(s) : openForWriting(s)) < 0) {
            const Message m = g_message;
            g_state = State();
            g_message = m;
            return -1;
        }
        s.open = true;
        return 0;
    });
}

int SXFclose_AP202() {
    return guarded([&] {
        if (needOpen()) return -1;
        int result = 0;
        if (g_state.mode == 1) {
            std::string where;
            // A non-zero code from finish means the drawing cannot be completed; nothing has been
            // written to the output by then, and commit is not reached.
            if (const int code = g_state.writer->finish(&where)) {
                result = failWith(code, where, g_state.path);
            } else {
                plat::AtomicFile& f = *g_state.out;
                // commit runs only after the header, all chunks and the end were written in full.
                if (!writeFile(g_state, f) || !f.commit()) result = failWith(ErrDiskWrite, g_state.path);
            }
        }
        // Runs after a failure too: a failed close still closes, and the call cannot be repeated
        // for the same drawing. The message lies outside the state and survives.
        g_state = State();
        return result;
    });
}

int SXFread_table_AP202(int table, void* record, int* end) {
    return guarded([&] {
        if (needMode(0)) return -1;
        const form::KindInfo* k = form::tableKind(table);
        if (!k) return failWith(ErrTableType);
        if (!record || !end) return failWith(ErrUnexpected);
        auto& list = g_state.contents.tables[size_t(table - 1)];
        size_t& cursor = g_state.tableCursor[size_t(table - 1)];
        // Each table has its own code, in table order: table 3 gives ErrNoLayer + 2. An empty
        // table fails on the first call, without setting *end.
        if (cursor >= list.size()) return failWith(ErrNoLayer + table - 1);
        // The cursor moves on before the end test below. With two records, the first call leaves
        // it at 1 with *end 0, the second at 2 with *end 1, and the third fails.
        const TableEntry& e = list[cursor++];
        // The caller's buffer must hold the full record size of this table's kind.
        std::memcpy(record, e.record->data(), form::tableRecordSize(k->kind));
        *end = cursor == list.size() ? 1 : 0;
        return e.code;
    });
}

int SXFwrite_table_AP202(int table, const void* record) {
    return guarded([&] {
        if (needMode(1)) return -1;
        const form::KindInfo* k = form::tableKind(table);
        if (!k || !record) return failWith(ErrTableType);
        State& s = g_state;
        std::string text, where;
        int err = 0;
        // Checks the record and assigns its code; 0 means refused, with the reason in err. The
        // text it produces is not used in this form.
        const int code = form::enterTable(k->kind, record, s.written[size_t(table - 1)], s.codes, &text, &err, &where);
        if (!code) return failWith(err, where);
        // The writer gets the same code the caller receives, so later references to it agree.
        s.writer->table(k->kind, code, record);
        return code;
    });
}

int SXFread_assembly_name_AP202(int type, void** record, int* end) {
    return guarded([&] {
        if (needMode(0)) return -1;
        const form::KindInfo* k = form::assemblyKind(type);
        if (!k) return failWith(ErrAssemblyType);
        if (!record || !end) return failWith(ErrUnexpected);
        auto& list = g_state.contents.assemblies[size_t(type - 1)];
        size_t& cursor = g_state.assemblyCursor[size_t(type - 1)];
        // Running out leaves the current assembly and its feature position as they were.
        if (cursor >= list.size()) return failWith(ErrNoAssemblyLeft);
        Assembly& a = list[cursor++];
        *record = form::handOut(*a.header);
        g_state.handedAssemblies.emplace_back(*record, k->kind);
        *end = cursor == list.size() ? 1 : 0;
        // Features of the previous assembly not yet read are skipped for good, since the cursors
        // only move forward.
        g_state.current = &a;
        g_state.featureCursor = 0;
        return a.code;
    });
}

int SXFwrite_assembly_name_AP202(int type, const void* record) {
    return guarded([&] {
        if (needMode(1)) return -1;
        const form::KindInfo* k = form::assemblyKind(type);
        if (!k || !record) return failWith(ErrAssemblyType);
        State& s = g_state;
        int& count = s.assemblyCount[size_t(type - 1)];
        // A drawing has a single sheet, so a second one is refused before anything is counted or
        // written.
        if (type == AssemblySheet && count > 0) return failWith(ErrOneSheet, k->instance);
        if (const int err = form::checkAssembly(k->kind, record)) return failWith(err, k->instance);
        std::string text;
        s.codes.inCurve = false;
        // Called for its checks only; text is dropped, and the AP202 instances come from the
        // writer below.
        if (const int err = form::writeInstance(k->kind, record, s.codes, text)) return failWith(err, k->instance);
        // Counted only once the checks have passed, so a refused assembly uses up no code: after
        // figure 1 and a refused one, the next is 2.
        const int code = ++count;
        s.writer->assembly(k->kind, code, record);
        s.inAssembly = true;
        // Tells the checks of the following features whether they stand inside a composite curve.
        s.codes.inCurve = type == AssemblyCurve;
        return code;
    });
}

int SXFread_next_feature_AP202(char* name, void** record, int* end) {
    return guarded([&] {
        if (needMode(0)) return -1;
        if (!name || !record || !end) return failWith(ErrUnexpected);
        Assembly* a = g_state.current;
        if (!a) return failWith(ErrNoAssembly);
        // An assembly without features fails here on the first call, so *end alone does not tell a
        // caller that there is nothing to read.
        if (g_state.featureCursor >= a->features.size()) return failWith(ErrNoFeature);
        form::Record& r = *a->features[g_state.featureCursor++];
        // Clears the full kNameBytes, which the caller's buffer must provide; copying at most one
        // byte less keeps the terminator.
        std::memset(name, 0, kNameBytes);
        std::strncpy(name, form::info(r.kind).handed, kNameBytes - 1);
        *record = form::handOut(r);
        g_state.handedFeatures.emplace_back(*record, r.kind);
        *end = g_state.featureCursor == a->features.size() ? 1 : 0;
        return 0;
    });
}

int SXFwrite_next_feature_AP202(const char* name, const void* record) {
    return guarded([&] {
        if (needMode(1)) return -1;
        // A null name becomes an empty view, and a name without terminator is read no further than
        // kNameBytes.
        const std::string_view n = name ? std::string_view(name, strnlen(name, kNameBytes)) : std::string_view();
        const form::KindInfo* k = form::byHandedName(n);
        if (!k || !k->writable || !record) return failWith(ErrFeatureType, std::string(n));
        State& s = g_state;
        if (!s.inAssembly) return failWith(ErrNoAssembly, std::string(n));
        // The checks of the feature-comment form: codes defined, lists as long as their counts.
        std::string text;
        if (const int err = form::writeInstance(k->kind, record, s.codes, text)) return failWith(err, std::string(n));
        std::string where;
        int code = 0;
        try {
            code = s.writer->feature(k->kind, record, &where);
        } catch (const std::out_of_range&) {
            // guarded catches only std::bad_alloc, so this exception is turned into an error code
            // here.
            code = ErrInstance;
        }
        if (code == ErrFeatureType)
            return failWith(code, std::string(n),
                            plat::fromUnicode(QStringLiteral("AP202形式で書き出せない図形です。")).toStdString());
        return code ? failWith(code, std::string(n)) : 0;
    });
}

int SXFdelete_feature_AP202(const char* name, void** record) {
    return guarded([&] {
        if (needOpen()) return -1;
        const std::string_view n = name ? std::string_view(name, strnlen(name, kNameBytes)) : std::string_view();
        if (!record || !*record) return failWith(ErrFeatureType, std::string(n));
        const Kind kind = handedKind(g_state.handedFeatures, *record);
        // The name must match the kind noted at handing out. On a mismatch the record stays listed
        // and *record is unchanged, so the call can be repeated with the right name.
        if (kind == Kind::Count || n != form::info(kind).handed) return failWith(ErrFeatureType, std::string(n));
        giveBack(g_state.handedFeatures, *record);
        *record = nullptr;
        return 0;
    });
}

int SXFdelete_assembly_AP202(int type, void** record) {
    return guarded([&] {
        if (needOpen()) return -1;
        const form::KindInfo* k = form::assemblyKind(type);
        if (!k || !record || !*record) return failWith(ErrAssemblyType);
        // An unlisted pointer comes back as Kind::Count and fails this test, as does a header of
        // another type.
        if (handedKind(g_state.handedAssemblies, *record) != k->kind) return failWith(ErrAssemblyType);
        // The current assembly is left alone, so its features can still be read after its header
        // is given back.
        giveBack(g_state.handedAssemblies, *record);
        *record = nullptr;
        return 0;
    });
}

// Works with no file open, so the reason for a failed open or close can still be fetched. The
// message is cleared even when an argument is null, so a part not asked for is lost.
int SXFPopMsg_AP202(char* text1, int* code, char* text2) {
    if (code) *code = g_message.code;
    if (text1) p21::copyToField(g_message.text1, text1, kTextBytes);
    if (text2) p21::copyToField(g_message.text2, text2, kTextBytes);
    g_message = Message();
    return 0;
}
