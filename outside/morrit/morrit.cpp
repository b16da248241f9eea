/*
 * Runs the analyse and load passes over a DXF or DWG source and answers queries about the drawing
 * they leave. Both passes work on the one shared Engine: a DWG is first converted to a temporary
 * DXF, a tokenizer reads that, and the outcome goes into the engine's status and the log. A load
 * that succeeds moves its Store into the engine, where the query functions reach it through store1
 * and give empty or default answers when there is none. Analysis clears the selected layout and a
 * load uses it up, so a layout has to be selected between the two.
 */
#include "outside/morrit/morrit.h"

#include "outside/morrit/dwg_convert.h"
#include "outside/morrit/engine.h"
#include "outside/morrit/loader.h"

#include "platform/atomic_file.h"
#include "platform/paths.h"
#include "platform/regular_file.h"

#include <QFile>
#include <QFileInfo>

#include <cstring>
#include <new>
#include <sys/stat.h>

namespace morrit {

namespace {

struct FormatRow {
    int code;
    const char* version;
};
// Searched in both directions, by version string and by code, so each string and each code may
// stand in one row only.
constexpr FormatRow kFormats[] = {
    {kFmtAC1006, "AC1006"}, {kFmtAC1009, "AC1009"}, {kFmtAC1012, "AC1012"}, {kFmtAC1014, "AC1014"},
    {kFmtAC1015, "AC1015"}, {kFmtAC1018, "AC1018"}, {kFmtAC1021, "AC1021"}, {kFmtAC1024, "AC1024"},
    {kFmtAC1027, "AC1027"}, {kFmtAC1032, "AC1032"},
};

// The finished store wins over the one still loading, so the same queries also work while a load
// is under way. Any space other than 1 has no store.
const Store* store1(int space) {
    if (space != 1) return nullptr;
    const Engine& e = engine();
    return e.store ? e.store.get() : e.loading;
}

bool interruptSet() {
    return engineInterrupted();
}

// Writes the pass and source, the numeric result and, when there is one, the message, each on its
// own line. An empty path means no log is wanted.
void writeLog(const QString& logPath, const QString& source, const char* pass, int result,
              const std::string& message) {
    if (logPath.isEmpty()) return;
    QByteArray log = QByteArray(pass) + ": " + QFile::encodeName(source) + "\n";
    log += "result: " + QByteArray::number(result) + "\n";
    if (!message.empty()) log += QByteArray::fromStdString(message) + "\n";
    plat::writeFileAtomic(logPath, log);
}

bool isDwgPath(const QString& path) {
    return QFileInfo(path).suffix().compare(QLatin1String("dwg"), Qt::CaseInsensitive) == 0;
}

// Format code of a DWG by its first six bytes; -1 for anything before AC1012 or unknown.
int dwgFormat(const QString& path) {
    char head[6] = {};
    if (plat::readRegularFileHead(path, head, sizeof head) != qint64(sizeof head)) return kFmtUnknown;
    const int f = formatFromVersion(std::string_view(head, sizeof head));
    // Relies on the format codes rising with the version: a head of "AC1009" is in the table but
    // lies below kFmtAC1012, so it is refused like an unknown one.
    return f >= kFmtAC1012 ? f : kFmtUnknown;
}

constexpr const char* kNoMemory = "not enough memory to read the file";

// Why a file could not be opened for reading.
std::string openFailure(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return "the file cannot be opened";
    if (!S_ISREG(st.st_mode)) return "not a regular file";
    // The shift by 20 turns bytes into MiB for the message.
    if (st.st_size > kMaxFileBytes)
        return "the file is larger than " + std::to_string(kMaxFileBytes >> 20) + " MiB, the largest that is read";
    return "the file cannot be read";
}

// The engine owns the converted file. Path and source are cleared together because dxfFor reuses a
// conversion only when both fit.
void dropConvertedDwg() {
    Engine& e = engine();
    if (!e.dwgDxf.isEmpty()) QFile::remove(e.dwgDxf);
    e.dwgDxf.clear();
    e.dwgSource.clear();
}

// The DXF to read for a source: the source itself, or the DWG's converted DXF (none on failure,
// with the reason in message).
std::optional<QString> dxfFor(const QString& source, int* dwgFmt, std::string* message) {
    *dwgFmt = 0;
    if (!isDwgPath(source)) {
        dropConvertedDwg();
        return source;
    }
    Engine& e = engine();
    *dwgFmt = dwgFormat(source);
    if (*dwgFmt < 0) {
        *message = "not a DWG file of release 13 or later";
        return std::nullopt;
    }
    // An analyse pass leaves its converted DXF in place, so a load of the same path can take it
    // without converting again. The existence test covers a temporary file removed in the
    // meantime.
    if (e.dwgSource == source && !e.dwgDxf.isEmpty() && QFileInfo::exists(e.dwgDxf)) return e.dwgDxf;
    dropConvertedDwg();
    const QString temp = plat::privateTempDir();
    if (temp.isEmpty()) {
        *message = "no private temporary folder";
        return std::nullopt;
    }
    QString why;
    const std::optional<QString> dxf = convertDwg(source, temp, &why);
    if (!dxf) {
        *message = why.toStdString();
        return std::nullopt;
    }
    // Recorded only once the conversion has succeeded; after a failure both fields stay empty and
    // the next pass converts afresh.
    e.dwgSource = source;
    e.dwgDxf = *dxf;
    return dxf;
}

// A pass without a source acts on the database being built: the format the option file's
// CNV_VER names (AC1015 when it names none) becomes the one the database is written in, and
// the analyse pass answers it. 1 when no database is being built.
int passOverBuilt(const QString& logPath, const QString& optionFile, bool load) {
    Engine& e = engine();
    if (!e.write || !e.store) return 1;
    Options opt;
    loadOptions(optionFile, &opt);
    e.status = Status{};
    const int format = opt.cnvVer > 0 ? opt.cnvVer : kFmtAC1015;
    e.write->targetFormat = format;
    if (interruptSet()) e.status.stopped = true;
    e.status.finished = true;
    // A load answers with a load code, an analyse pass with the format code, as the passes over a
    // file do.
    e.status.result = load ? kLoadOk : format;
    writeLog(logPath, QStringLiteral("(built database)"), load ? "load" : "analyse", e.status.result, {});
    return 0;
}

} // namespace

// Process-wide engine state: one drawing at a time, used from one thread.
Engine& engine() {
    static Engine e;
    return e;
}

bool engineInterrupted() {
    const std::atomic<int>* f = engine().interrupt;
    // No flag set means never interrupted. Relaxed order is enough because only the flag's own
    // value is read and no other data depends on it.
    return f && f->load(std::memory_order_relaxed) != 0;
}

int formatFromVersion(std::string_view acadver) {
    for (const FormatRow& r : kFormats)
        if (acadver == r.version) return r.code;
    return kFmtUnknown;
}

std::string_view versionOfFormat(int format) {
    for (const FormatRow& r : kFormats)
        if (format == r.code) return r.version;
    return {};
}

// Keeps the pointer, not the value, so the flag must outlive its use here or be replaced with null
// first.
void engSetInterruptFlag(const std::atomic<int>* flag) {
    engine().interrupt = flag;
}

// With a source the return value is 0 even when the file cannot be read; callers learn the outcome
// from engPollStatus. Only a pass without a source can return 1.
int engAnalyseFile(const QString& logPath, const QString& source, const QString& optionFile) {
    if (source.isEmpty()) return passOverBuilt(logPath, optionFile, false);
    Engine& e = engine();
    e.write.reset();
    // Records handed out earlier point into this store and must not be used after it is dropped.
    e.store.reset();
    e.layout.clear();
    e.status = Status{};
    int result = kFmtUnknown;
    std::string message;
    try {
        Options opt;
        loadOptions(optionFile, &opt);
        int dwgFmt = 0;
        if (interruptSet()) {
            e.status.stopped = true;
        } else if (const std::optional<QString> dxf = dxfFor(source, &dwgFmt, &message)) {
            Tokenizer tk;
            LoadResult why = kLoadOk;
            if (tk.openFile(*dxf, kMaxFileBytes, &why)) {
                const HeadInfo head = analyseStream(tk);
                result = head.format;
                // A DWG is reported by its own version, not by that of the DXF it was converted
                // to. A DXF that was not recognised keeps its failure code.
                if (dwgFmt > 0 && result > 0) result = dwgFmt;
                if (result == kFmtUnknown) message = "not a DXF file of a known version";
            } else {
                message = openFailure(*dxf);
            }
        }
    } catch (const std::bad_alloc&) {
        result = kFmtUnknown;
        message = kNoMemory;
    }
    if (interruptSet()) e.status.stopped = true;
    e.status.finished = true;
    e.status.result = result;
    e.status.message = message;
    writeLog(logPath, source, "analyse", result, message);
    return 0;
}

int engLoadFile(const QString& logPath, const QString& source, const QString& optionFile) {
    if (source.isEmpty()) return passOverBuilt(logPath, optionFile, true);
    Engine& e = engine();
    e.write.reset();
    e.store.reset();
    e.status = Status{};
    LoadInput in;
    loadOptions(optionFile, &in.options);
    in.layout = e.layout;
    in.interrupt = e.interrupt;
    in.sink = e.sink;
    // Sink and layout serve one load: both are taken into the input and cleared before reading
    // starts, so a failed or stopped load uses them up as well.
    e.sink = nullptr;
    e.layout.clear();
    LoadOutput out;
    int dwgFmt = 0;
    try {
        if (interruptSet()) {
            out.result = kLoadStopped;
        } else if (const std::optional<QString> dxf = dxfFor(source, &dwgFmt, &out.message)) {
            // analyseStream moves through the tokens it reads, so the load gets a second tokenizer
            // that still stands at the start of the file.
            Tokenizer headTk, tk;
            LoadResult why = kLoadOk;
            if (!headTk.openFile(*dxf, kMaxFileBytes, &why) || !tk.openFile(*dxf, kMaxFileBytes, &why)) {
                out.result = why;
                out.message = openFailure(*dxf);
            } else {
                const HeadInfo head = analyseStream(headTk);
                // ORG_VER names the DWG's version; the converted DXF may be written in another.
                if (dwgFmt > 0 && in.options.orgVer == dwgFmt) in.options.orgVer = -1;
                out = loadStream(tk, head, in);
            }
        } else {
            out.result = kLoadDwgFailed;
        }
    } catch (const std::bad_alloc&) {
        // Whatever was built is dropped with the output.
        out = LoadOutput();
        out.result = kLoadNoMemory;
        out.message = kNoMemory;
    }
    // The store being built is about to be moved or dropped, so store1 must no longer find it
    // through this pointer.
    e.loading = nullptr;
    if (isDwgPath(source)) dropConvertedDwg();
    if (out.result == kLoadStopped || interruptSet()) {
        e.status.stopped = true;
        out.store.reset();
        // An interrupt that arrives after the last record still discards the store and turns
        // success into kLoadStopped. Another failure keeps its own code, with the stopped mark
        // beside it.
        if (out.result == kLoadOk) out.result = kLoadStopped;
    }
    e.store = std::move(out.store);
    e.status.finished = true;
    e.status.result = out.result;
    // Status carries a message only for a failure, while the log gets whatever text the load left.
    if (out.result != kLoadOk) e.status.message = out.message;
    writeLog(logPath, source, "load", out.result, out.message);
    return 0;
}

void engSetModelSink(ModelSink* sink) {
    engine().sink = sink;
}

void engPollStatus(Status* status) {
    if (status) *status = engine().status;
}

// Only query 6 is answered from the format: 0 inside the two ranges, 1 outside them, which
// includes kFmtUnknown. Other queries give 0.
int engQueryFormat(int format, int query) {
    if (query != 6) return 0;
    return (format >= kFmtAC1012 && format <= kFmtAC1021) ||
                   (format >= kFmtAC1024 && format <= kFmtAC1032)
               ? 0
               : 1;
}

void engSelectLayout(int space, std::string_view layoutName) {
    if (space == 1) engine().layout = std::string(layoutName);
}

// The root points into the store, so it goes stale with the next pass over a file. Without a store
// its pointer keeps its default.
Root engGetRoot() {
    Root r;
    if (const Store* s = store1(1)) r.m_space1 = &s->space1;
    return r;
}

std::optional<Item> engGetHeaderVar(int space, std::string_view name, int group) {
    const Store* s = store1(space);
    if (!s) return std::nullopt;
    // Header names are looked up in upper case, so the caller may use any case.
    const auto it = s->header.find(upperAscii(name));
    if (it == s->header.end()) return std::nullopt;
    return s->first(it->second, group);
}

Record engFindTableRecord(int space, int kind, std::string_view name) {
    const Store* s = store1(space);
    // Kinds start at 1; slot 0 is never a table, and an empty name never matches.
    if (!s || kind <= 0 || kind >= int(s->tableNames.size()) || name.empty()) return Record();
    const auto& names = s->tableNames[size_t(kind)];
    const auto it = names.find(upperAscii(name));
    return it == names.end() ? Record() : Record(s, it->second);
}

Record engFindTableRecordEx(int space, int kind, std::string_view name) {
    return engFindTableRecord(space, kind, name);
}

// The handle is hexadecimal, so "1F" looks up 31. Zero counts as no handle, and a handle that
// belongs to a table of another kind gives an empty record. The last argument is ignored.
Record engGetTableRecord(int space, int kind, std::string_view hexHandle, int) {
    const Store* s = store1(space);
    uint64_t h = 0;
    if (!s || !parseHex(hexHandle, &h) || h == 0) return Record();
    const auto it = s->tableHandles.find(h);
    if (it == s->tableHandles.end() || s->info(it->second).kind != kind) return Record();
    return Record(s, it->second);
}

size_t engGetTableCount(int space, int kind) {
    const Store* s = store1(space);
    if (!s || kind <= 0 || kind >= int(s->tables.size())) return 0;
    return s->tables[size_t(kind)].size();
}

Record engGetTableRecordAt(int space, int kind, size_t index) {
    const Store* s = store1(space);
    if (!s || kind <= 0 || kind >= int(s->tables.size())) return Record();
    const auto& t = s->tables[size_t(kind)];
    return index < t.size() ? Record(s, t[index]) : Record();
}

std::optional<std::string_view> engGetText(int space, TextId text) {
    const Store* s = store1(space);
    if (!s) return std::nullopt;
    return s->texts().get(text);
}

// The id belongs to the current store's texts and means nothing once another drawing is loaded; 0
// stands for no text.
TextId engMakeText(int space, std::string_view text) {
    const Store* s = store1(space);
    return s ? s->texts().intern(text) : 0;
}

double engGetItemReal(const Record& record, int group, double def) {
    if (!record) return def;
    return engItemReal(record.store()->first(record.index(), group), def);
}

int64_t engGetItemInt(const Record& record, int group, int64_t def) {
    if (!record) return def;
    return engItemInt(record.store()->first(record.index(), group), def);
}

TextId engGetItemText(const Record& record, int group) {
    if (!record) return 0;
    const auto it = record.store()->first(record.index(), group);
    if (!it) return 0;
    if (it->type == ItemType::Text) return it->text;
    if (it->type == ItemType::Handle) {
        // A 64-bit handle needs at most 16 hex digits and the terminator, which fits. Handle 255
        // becomes "FF" and is interned, so the caller gets an id like that of any other text.
        char buf[20];
        const int n = std::snprintf(buf, sizeof buf, "%llX", static_cast<unsigned long long>(it->integer));
        return record.store()->texts().intern(std::string_view(buf, size_t(n)));
    }
    return 0;
}

// Gives every item of a repeated group in record order, where the single-item getters stop at the
// first.
std::vector<Item> engGetItemList(const Record& record, int group) {
    std::vector<Item> out;
    if (!record) return out;
    const size_t n = record.itemCount();
    for (size_t i = 0; i < n; ++i)
        if (record.store()->codeAt(record.index(), i) == group) out.push_back(record.item(i));
    return out;
}

GroupIndex::GroupIndex(const Record& record) : m_record(record) {
    if (!record) return;
    const Store* st = record.store();
    const RecInfo& info = st->info(record.index());
    m_count = info.count;
    m_xdata = info.xdata;
    m_codes = st->codesOf(record.index());
    m_vals = st->valuesOf(record.index());
    m_fiveIsText = st->fiveIsText(record.index());
    // Positions must fit the table; a longer record is searched each time.
    if (m_count >= 0xFFFF) return;
    std::memset(m_seen, 0, sizeof m_seen);
    // From the last item back, so that the first of a group is the position left.
    for (size_t i = m_count; i-- > 0;) {
        const int code = m_codes[i];
        if (code < 0 || code >= kCodes) continue;
        // One bit per group code, 64 to a word: code 70 sets bit 6 of word 1. Only m_seen is
        // cleared above, so a position in m_pos counts only when its bit is set.
        m_seen[code >> 6] |= uint64_t(1) << (code & 63);
        m_pos[code] = uint16_t(i);
    }
    m_indexed = true;
}

// Returns m_count, one past the last position, when the group is absent. Like the table, it yields
// the first match.
size_t GroupIndex::scan(int group) const {
    for (size_t i = 0; i < m_count; ++i)
        if (m_codes[i] == group) return i;
    return m_count;
}

} // namespace morrit
