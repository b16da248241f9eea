/*
 * Implements a C-style interface that reads and writes SXF feature files, one open file at a time,
 * with all progress held in g_state. Opening for reading parses the whole file into tables and
 * assemblies, and the read calls then step through them with cursors. When writing, each call
 * turns its record into instance text in memory, and the file's contents are produced only at
 * close. Features belong to the current assembly, so an assembly must be read or written before
 * its features. Failures return -1 and leave their cause in g_message for SXFPopMsg.
 */
#include "outside/sxf/common_lib.h"

#include "outside/sxf/feature_form.h"
#include "outside/sxf/part21.h"
#include "outside/sxf/sxf_records.h"
#include "platform/atomic_file.h"
#include "platform/codepage.h"
#include "platform/file_stamp.h"

#include <QFile>
#include <QFileInfo>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace sxf;
using form::Category;
using form::Kind;
using form::Record;

namespace {

// Files are read piece by piece, but every record stays in memory until close: about as many
// bytes as the file. Larger files are refused before anything is read.
constexpr qint64 kMaxFileBytes = qint64(4) << 30;
// Longest path accepted, without the terminator; the four header texts are cut to the same limit.
constexpr size_t kMaxPathBytes = 259;
// Written instances are numbered 10, 20, 30 and so on through the whole file.
constexpr int kInstanceStep = 10;

// FILE_NAME of a written file: the four header texts of open are, in order, the author, the
// organization, the originating system and the authorization.
constexpr const char* kPreprocessor = "T-Vane LT common_lib 1.0";

using form::TableEntry;
using form::tableRecordSize;

// Instance texts one after another in a block that is never moved once filled, so writing
// many features copies each text once.
struct TextChunk {
    static constexpr size_t kBytes = size_t(1) << 20;
    std::string text;
    // End offset of each text, which is also the start of the next: ends of 40 and 95 mean texts
    // at 0 to 40 and 40 to 95.
    std::vector<uint32_t> ends;
};

// One assembly in either mode; code is its 1-based place among the assemblies of its type. The
// reading and the writing fields are not filled together.
struct Assembly {
    int code = 0;
    std::unique_ptr<Record> header;                // reading
    std::vector<std::unique_ptr<Record>> features; // reading
    std::string headerText;                        // writing
    std::vector<TextChunk> featureTexts;           // writing: the members' texts in order
};

struct Message {
    int code = 0;
    std::string text1, text2;
};

// Records handed out and not given back yet: callers give each back before they take the
// next, so the last one is looked for first.
class Handed {
public:
    void add(void* p, Kind kind) { m_items.emplace_back(p, kind); }
    // The kind of a record handed out (Kind::Count when it was not).
    Kind find(void* p) const {
        for (auto it = m_items.rbegin(); it != m_items.rend(); ++it)
            if (it->first == p) return it->second;
        return Kind::Count;
    }
    // The last item fills the gap, so removal moves no other entries but does not keep the order.
    void remove(void* p) {
        for (size_t i = m_items.size(); i-- > 0;)
            if (m_items[i].first == p) {
                m_items[i] = m_items.back();
                m_items.pop_back();
                return;
            }
    }
    void clear() { m_items.clear(); }

private:
    std::vector<std::pair<void*, Kind>> m_items;
};

struct State {
    bool open = false;
    int mode = 0;
    std::string path;
    QString filePath;
    std::array<std::string, 4> headers;
    std::unique_ptr<plat::AtomicFile> out;
    plat::FileStamp stamp; // reading: the version read
    uint64_t digest = 0;   // reading: of all its bytes (0: none)

    // Indexed by table number - 1. These are filled when writing as well, since the code of a new
    // entry depends on the ones entered before it.
    std::array<std::vector<TableEntry>, 7> tables;
    std::array<size_t, 7> tableCursor{};
    std::array<std::vector<Assembly>, 3> assemblies; // by type - 1
    std::array<size_t, 3> assemblyCursor{};
    // Points into one of the assembly lists. Adding to a list can move its elements, so the
    // pointer has to be taken again after each addition.
    Assembly* current = nullptr;
    size_t featureCursor = 0;

    // writing
    std::array<std::vector<std::string>, 7> tableTexts;
    // The assemblies in the order they were begun, across types. Indexes are stored because they
    // stay valid when a list grows.
    std::vector<std::pair<int, size_t>> writeOrder; // assembly type, index in its list
    form::DefinedCodes codes;
    int userColours = 0, userLineTypes = 0, userWidths = 0, preColours = 0, preLineTypes = 0;

    // Pointers given to the caller, against which the delete calls check what they get back.
    Handed handedFeatures, handedAssemblies;
};

State g_state;
// Kept apart from g_state so that the cause of a failure outlives resetState, as when a close
// fails and still closes.
Message g_message;

// The records of the file read last, kept at its close for the next open of the same unchanged
// file: a reader that goes through a file several times parses it once.
struct Kept {
    QString path;
    plat::FileStamp stamp;
    uint64_t digest = 0;
    std::array<std::vector<TableEntry>, 7> tables;
    std::array<std::vector<Assembly>, 3> assemblies;
};
std::optional<Kept> g_kept;

// Replaces any earlier message and returns -1, so that callers can report and leave in one
// statement. Successful calls do not clear the message.
int failWith(int code, std::string text1 = {}, std::string text2 = {}) {
    g_message.code = code;
    g_message.text1 = std::move(text1);
    g_message.text2 = std::move(text2);
    return -1;
}

void resetState() {
    // An output file still held is cancelled before its owner is overwritten, so an unfinished
    // write does not replace the target.
    if (g_state.out) g_state.out->cancelWriting();
    g_state = State();
}

// Keeps what the file being closed after reading holds.
void keepParsed(State& s) {
    g_kept.reset();
    // A zero digest means the file could not be read through to its end, so a later open would
    // have nothing to compare with.
    if (!s.digest) return;
    Kept k;
    k.path = s.filePath;
    k.stamp = s.stamp;
    k.digest = s.digest;
    // The records are moved, not copied, which empties the state; the caller must reset it
    // afterwards.
    k.tables = std::move(s.tables);
    k.assemblies = std::move(s.assemblies);
    for (auto& list : k.assemblies)
        for (Assembly& a : list)
            a.featureTexts.clear();
    g_kept = std::move(k);
}

using form::recordName;

// The code a table record takes, given the records entered before it.
int tableCode(State& s, Kind kind, const void* rec, int* error) {
    // Only widths need the count of user-defined entries so far, told by their code being at or
    // above kFirstUserWidth; for other kinds it stays 0. A result of 0 means the record was
    // refused and error holds the reason.
    int users = 0;
    if (kind == Kind::Width)
        for (const TableEntry& e : s.tables[TableWidth - 1])
            users += e.code >= form::kFirstUserWidth;
    return form::tableCode(kind, rec, s.tables[size_t(form::info(kind).type - 1)].size(), users, error);
}

// ---- reading ----
class FileReader final : public p21::Handler {
public:
    explicit FileReader(State& s) : m_s(s) {}

    bool headerEntity(const p21::HeaderEntity& e, p21::Error* error) override {
        // Only the first header entity is judged; later ones pass unread.
        if (m_headerCount++ > 0) return true;
        if (e.name != "FILE_DESCRIPTION" || e.params.empty() || e.params[0].kind != p21::Value::List) {
            error->code = ErrHeader;
            return false;
        }
        // The first string that mentions either word decides: feature_mode accepts the file, AP202
        // refuses it with its own code. A list with neither is not a feature file.
        for (const p21::Value& v : e.params[0].items) {
            if (v.kind != p21::Value::String) continue;
            if (v.text.find("feature_mode") != std::string::npos) return true;
            if (v.text.find("AP202") != std::string::npos) {
                error->code = ErrAp202File;
                return false;
            }
        }
        error->code = ErrNotFeatureFile;
        return false;
    }

    // The records are carried in comments of the data section. A comment without the feature
    // marker is skipped, while one that comes before any header entity is an error.
    bool dataComment(std::string_view body, size_t offset, p21::Error* error) override {
        if (!m_headerCount) {
            error->code = ErrHeader;
            return false;
        }
        if (!body.starts_with(p21::kFeatureMarker)) return true;
        // The vector is a member so that its storage serves again for the next comment.
        m_block.clear();
        if (!form::parseBlock(body, m_block, error)) {
            // The parser counts from the start of the body, so the comment's own offset and the
            // two characters that open it are added.
            error->offset += offset + 2;
            return false;
        }
        for (form::Instance& inst : m_block)
            if (!take(inst, error)) return false;
        return true;
    }

    // Plain instances are ignored, since the feature comments hold all that is read.
    bool dataInstance(int64_t, std::string_view, std::string_view, size_t, p21::Error*) override {
        return true;
    }

    // Features after the last assembly belong to none.
    bool finish(p21::Error* error) {
        // To be called once the whole file has been parsed, as only then is it certain that no
        // assembly follows to claim the pending features.
        if (m_pending.empty()) return true;
        error->code = ErrInstance;
        error->where = m_firstPending;
        return false;
    }

private:
    // Files one record by category. Members come before their assembly in the file, so features
    // wait in m_pending until an assembly instance arrives and takes all of them.
    bool take(form::Instance& inst, p21::Error* error) {
        const form::KindInfo& k = *inst.kind;
        auto where = [&] { return "#" + std::to_string(inst.id) + " " + k.instance; };
        switch (k.category) {
        case Category::Table: {
            int err = 0;
            // Computed before the entry is added, because the code depends on how many entries the
            // table already holds.
            const int code = tableCode(m_s, k.kind, inst.record->data(), &err);
            if (!code) {
                error->code = err;
                error->where = where();
                return false;
            }
            m_s.tables[size_t(k.type - 1)].push_back({code, std::move(inst.record)});
            return true;
        }
        case Category::Assembly: {
            auto& list = m_s.assemblies[size_t(k.type - 1)];
            Assembly a;
            a.code = int(list.size()) + 1;
            a.header = std::move(inst.record);
            a.features = std::move(m_pending);
            // A moved-from vector is valid but its content is unspecified; the clear makes sure
            // the next assembly starts with no members.
            m_pending.clear();
            list.push_back(std::move(a));
            return true;
        }
        case Category::Feature:
            // Remembered so that finish can name the first feature left without an assembly.
            if (m_pending.empty()) m_firstPending = where();
            m_pending.push_back(std::move(inst.record));
            return true;
        }
        return true;
    }

    State& m_s;
    int m_headerCount = 0;
    std::vector<form::Instance> m_block;
    std::vector<std::unique_ptr<Record>> m_pending;
    std::string m_firstPending;
};

// A digest of a byte stream, the same whatever pieces it comes in (never 0). The 8-byte words
// are mixed into four lanes by their place in the stream, so that a run of words does not
// wait on one chain of multiplications.
class StreamDigest {
public:
    // Takes the input in stages so that cuts between calls leave no trace. For 20 bytes given as 3
    // and 17, the 3 wait in m_word, 5 more complete the first word, the next 8 are mixed as the
    // second, and the last 4 wait again.
    void add(const char* p, size_t n) {
        m_count += n;
        for (; n > 0 && m_have != 0; --n)
            take(uint8_t(*p++));
        // Words go singly until the count is a multiple of 4, so that the unrolled loop below
        // starts at lane 0. After 5 words, three more are mixed here.
        for (; n >= 8 && (m_words & 3) != 0; p += 8, n -= 8)
            mix(load(p));
        for (; n >= 32; p += 32, n -= 32) {
            m_h[0] = step(m_h[0], load(p));
            m_h[1] = step(m_h[1], load(p + 8));
            m_h[2] = step(m_h[2], load(p + 16));
            m_h[3] = step(m_h[3], load(p + 24));
            m_words += 4;
        }
        for (; n >= 8; p += 8, n -= 8)
            mix(load(p));
        for (; n > 0; --n)
            take(uint8_t(*p++));
    }
    // Changes nothing, so more data may follow. Waiting bytes and the total length are mixed in:
    // one zero byte and two zero bytes leave the same m_word but differ in m_count. A result of 0
    // becomes 1 because 0 stands for no digest.
    uint64_t value() const {
        uint64_t h = m_h[0];
        for (int i = 1; i < 4; ++i) h = step(h, m_h[i]);
        h ^= (m_word * 0xC2B2AE3D27D4EB4FULL) ^ m_count;
        h = (h ^ (h >> 31)) * 0x9E3779B97F4A7C15ULL;
        return h ? h : 1;
    }

private:
    // Copied with memcpy because p may have any alignment.
    static uint64_t load(const char* p) {
        uint64_t w;
        std::memcpy(&w, p, 8);
        return w;
    }
    static uint64_t step(uint64_t h, uint64_t w) {
        h = (h ^ w) * 0x9E3779B97F4A7C15ULL;
        return h ^ (h >> 29);
    }
    void mix(uint64_t w) {
        uint64_t& h = m_h[m_words & 3];
        h = step(h, w);
        ++m_words;
    }
    // The first byte goes into the lowest bits, which matches what load gives on a little-endian
    // machine. The two must agree, or the digest would depend on how the stream was cut.
    void take(uint8_t b) {
        m_word |= uint64_t(b) << (8 * m_have);
        if (++m_have == 8) {
            mix(m_word);
            m_word = 0;
            m_have = 0;
        }
    }
    uint64_t m_h[4] = {0x243F6A8885A308D3ULL, 0x13198A2E03707344ULL, 0xA4093822299F31D0ULL, 0x082EFA98EC4E6C89ULL};
    uint64_t m_word = 0, m_count = 0, m_words = 0;
    int m_have = 0;
};

// A regular file read piece by piece, with the digest of what was read.
class FileSource final : public p21::Source {
public:
    // Closes the descriptor on each way out of openForReading.
    ~FileSource() override {
        if (fd >= 0) ::close(fd);
    }
    // Each byte handed to the parser also enters the digest, so parsing and digesting need one
    // pass. A call interrupted by a signal is repeated; 0 means the end and a negative value an
    // error.
    long long read(char* buffer, size_t size) override {
        for (;;) {
            const ssize_t n = ::read(fd, buffer, size);
            if (n < 0 && errno == EINTR) continue;
            if (n > 0) digest.add(buffer, size_t(n));
            return n;
        }
    }
    // Reads on to the end: the digest of the whole file, or 0 after a read error.
    uint64_t wholeDigest() {
        // Continues from the current position, so it gives the digest of the whole file only if
        // reading began at the start with a fresh digest.
        std::vector<char> buf(size_t(1) << 16);
        long long n;
        while ((n = read(buf.data(), buf.size())) > 0) {
        }
        return n < 0 ? 0 : digest.value();
    }
    int fd = -1;
    StreamDigest digest;
};

// The code-page-932 text of a size refusal.
std::string tooLargeText(qint64 bytes, qint64 limit, bool token) {
    // The actual size is shown with one decimal and the limit in whole MiB: the 4 GiB file limit
    // appears as 4096.
    const QString mib = QString::number(double(bytes) / double(1 << 20), 'f', 1);
    const QString text = token ? QStringLiteral("ファイル内の1つの記述が大きすぎます（%1 MiB、上限 %2 MiB）。")
                                 : QStringLiteral("ファイルが大きすぎます（%1 MiB、上限 %2 MiB）。");
    return plat::fromUnicode(text.arg(mib).arg(limit >> 20)).toStdString();
}

int openForReading(State& s) {
    FileSource src;
    const QByteArray local = QFile::encodeName(s.filePath);
    do {
        // O_NONBLOCK: opening a pipe without a writer would otherwise wait for one.
        src.fd = ::open(local.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    } while (src.fd < 0 && errno == EINTR);
    if (src.fd < 0) return failWith(errno == ENOENT || errno == ENOTDIR ? ErrNotFound : ErrOpen, s.path);
    struct stat st {};
    // Asked of the open descriptor, not the path, so the type, size and times belong to the very
    // file that is read. Directories and pipes are refused here.
    if (::fstat(src.fd, &st) != 0 || !S_ISREG(st.st_mode)) return failWith(ErrOpen, s.path);
    s.stamp.exists = true;
    s.stamp.dev = st.st_dev;
    s.stamp.ino = st.st_ino;
    s.stamp.size = st.st_size;
    s.stamp.mtimeNs = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    // The records kept from the last read serve when the file is the same, to the byte.
    if (g_kept && g_kept->path == s.filePath && g_kept->stamp == s.stamp) {
        // The stamp comparison above is cheap and comes first; this one reads the whole file but
        // saves parsing it again.
        if (src.wholeDigest() == g_kept->digest) {
            s.digest = g_kept->digest;
            // The records move back into the state and are kept again at the next close.
            s.tables = std::move(g_kept->tables);
            s.assemblies = std::move(g_kept->assemblies);
            g_kept.reset();
            return 0;
        }
        // The comparison has read to the end, so both the position and the digest must start
        // afresh before parsing.
        if (::lseek(src.fd, 0, SEEK_SET) != 0) return failWith(ErrOpen, s.path);
        src.digest = StreamDigest();
    }
    // Freed before parsing so that the records of two files are not in memory together.
    g_kept.reset();
    if (st.st_size > kMaxFileBytes) return failWith(ErrOpen, s.path, tooLargeText(st.st_size, kMaxFileBytes, false));
    FileReader reader(s);
    p21::Error error;
    if (!p21::readExchange(src, reader, &error) || !reader.finish(&error)) {
        if (error.tooLarge)
            return failWith(ErrOpen, s.path, tooLargeText(qint64(error.tooLarge), qint64(p21::kMaxTokenBytes), true));
        return failWith(error.code, error.where.empty() ? s.path : error.where);
    }
    // Reads whatever the parser left unread, so that the digest covers the whole file. A read
    // error here does not fail the open; it only stops the records from being kept.
    s.digest = src.wholeDigest();
    return 0;
}

int openForWriting(State& s) {
    g_kept.reset();
    const QFileInfo fi(s.filePath);
    // An existing directory or device is refused; a missing file or an existing regular one may be
    // written.
    if (fi.exists() && !fi.isFile()) return failWith(ErrOpen, s.path);
    s.out = std::make_unique<plat::AtomicFile>(s.filePath);
    // Opened now, though nothing is written before close, so that an unusable target is reported
    // at once.
    if (!s.out->open(QIODevice::WriteOnly)) return failWith(ErrOpen, s.path);
    return 0;
}

// Writes the whole file: header, tables, then each assembly's members and its own instance.
bool writeFile(const State& s, plat::AtomicFile& file) {
    std::string buf;
    // The spare 4096 bytes let the instance that passes the flush limit usually fit without a
    // reallocation.
    buf.reserve(TextChunk::kBytes + 4096);
    bool ok = true;
    auto flush = [&] {
        // After one failed write ok stays false and later flushes only empty the buffer, so the
        // loops below need no checks.
        ok = ok && file.write(buf.data(), qint64(buf.size())) == qint64(buf.size());
        buf.clear();
    };
    const std::string headers[4] = {s.headers[0], s.headers[1], s.headers[2], s.headers[3]};
    buf += form::writtenHeader("SCADEC level2 feature_mode",
                               plat::fromUnicode(QFileInfo(s.filePath).fileName()).toStdString(), headers,
                               kPreprocessor);
    buf += "DATA;\r\n";
    int id = 0;
    auto instance = [&](std::string_view text) {
        // Numbers are given only here, so they follow the order in the file and not the order of
        // the calls.
        id += kInstanceStep;
        buf += "\r\n/*SXF\r\n#";
        buf += std::to_string(id);
        buf += " = ";
        buf += text;
        buf += "\r\nSXF*/\r\n";
        if (buf.size() >= TextChunk::kBytes) flush();
    };
    // All tables come before the assemblies, whatever order the caller wrote them in.
    for (const auto& table : s.tableTexts)
        for (const std::string& t : table)
            instance(t);
    for (const auto& [type, index] : s.writeOrder) {
        const Assembly& a = s.assemblies[size_t(type - 1)][index];
        // Members go out before their assembly's own instance, the order on which FileReader
        // relies to assign features.
        for (const TextChunk& c : a.featureTexts) {
            size_t begin = 0;
            for (uint32_t end : c.ends) {
                instance(std::string_view(c.text).substr(begin, end - begin));
                begin = end;
            }
        }
        instance(a.headerText);
    }
    buf += "ENDSEC;\r\nEND-ISO-10303-21;\r\n";
    flush();
    return ok;
}

// Common checks of the calls made while a file is open in one mode.
int needOpen(int mode) {
    // A nonzero result means the message is already set, so callers just return -1.
    if (!g_state.open) return failWith(ErrNotOpen);
    if (g_state.mode != mode) return failWith(ErrOpenMode, g_state.path);
    return 0;
}

// Turns running out of memory into an error code, so that this exception does not reach the
// caller. A file that was already open stays open and can still be closed.
template <class F> int guarded(F body) {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        if (!g_state.open) resetState(); // an open that ran out of memory keeps nothing
        return failWith(ErrMemory);
    }
}

} // namespace

// The three double arguments are unnamed and have no effect. Arguments are checked before the
// state is touched, so a refused call, including one made while a file is open, leaves everything
// as it was.
int SXFopen_part21(const char* path, int mode, double, double, double, int level, int form,
                   const char* header1, const char* header2, const char* header3, const char* header4) {
    return guarded([&] {
        if (g_state.open)
            return failWith(ErrAlreadyOpen, path ? std::string(path, strnlen(path, kMaxPathBytes)) : "");
        if (mode != 0 && mode != 1) return failWith(ErrReadWriteFlag);
        if (level != 2) return failWith(ErrLevel);
        // Only form 1 is handled: 0 and 2 give ErrModeMismatch, and values outside 0 to 2 give
        // ErrModeValue.
        if (form != 1) return failWith(form < 0 || form > 2 ? ErrModeValue : ErrModeMismatch);
        if (!path || !*path) return failWith(ErrNotFound);
        // Looks one byte past the limit to tell a path of exactly 259 bytes, which is accepted,
        // from a longer one.
        const size_t n = strnlen(path, kMaxPathBytes + 1);
        if (n > kMaxPathBytes) return failWith(ErrOpen, std::string(p21::fieldText(path, kMaxPathBytes)));
        State& s = g_state;
        s.path.assign(path, n);
        s.filePath = plat::toUnicode(QByteArrayView(path, qsizetype(n)));
        s.mode = mode;
        const char* headers[] = {header1, header2, header3, header4};
        for (int k = 0; k < 4; ++k)
            s.headers[size_t(k)] = headers[k] ? std::string(p21::fieldText(headers[k], kMaxPathBytes)) : "";
        const int r = mode == 0 ? openForReading(s) : openForWriting(s);
        if (r < 0) {
            // The state was partly filled before the open failed, so it is emptied, and the
            // message is carried across the reset.
            const Message m = g_message;
            resetState();
            g_message = m;
            return r;
        }
        // Set last: until then guarded takes the open as unfinished and discards the state if
        // memory runs out.
        s.open = true;
        return 0;
    });
}

int SXFclose_part21() {
    return guarded([&] {
        if (!g_state.open) {
            // A close with no file open still returns an error, but it frees the records kept from
            // the last read.
            g_kept.reset();
            return failWith(ErrNotOpen);
        }
        int result = 0;
        if (g_state.mode == 1) {
            plat::AtomicFile& f = *g_state.out;
            // The commit is reached only when each write succeeded; otherwise resetState cancels
            // the output. The file counts as closed in either case.
            if (!writeFile(g_state, f) || !f.commit()) result = failWith(ErrDiskWrite, g_state.path);
        } else {
            keepParsed(g_state);
        }
        resetState();
        return result;
    });
}

// Copies the next record of the table into the caller's buffer and returns its code, so there is
// nothing to give back. end becomes 1 together with the last record, not one call later.
int SXFread_table(int table, void* record, int* end) {
    return guarded([&] {
        if (needOpen(0)) return -1;
        const form::KindInfo* k = form::tableKind(table);
        if (!k) return failWith(ErrTableType);
        if (!record || !end) return failWith(ErrUnexpected);
        auto& list = g_state.tables[size_t(table - 1)];
        size_t& cursor = g_state.tableCursor[size_t(table - 1)];
        // Each table has its own code for having nothing left, in table order: table 3 gives
        // ErrNoLayer + 2. An empty table gives it on the first call.
        if (cursor >= list.size()) return failWith(ErrNoLayer + table - 1);
        const TableEntry& e = list[cursor++];
        std::memcpy(record, e.record->data(), tableRecordSize(k->kind));
        *end = cursor == list.size() ? 1 : 0;
        return e.code;
    });
}

int SXFwrite_table(int table, const void* record) {
    return guarded([&] {
        if (needOpen(1)) return -1;
        const form::KindInfo* k = form::tableKind(table);
        if (!k || !record) return failWith(ErrTableType);
        State& s = g_state;
        std::string text, where;
        int err = 0;
        // A code of 0 means the record was refused, and then no text is stored for it.
        const int code = form::enterTable(k->kind, record, s.tables[size_t(table - 1)], s.codes, &text, &err, &where);
        if (!code) return failWith(err, where);
        s.tableTexts[size_t(table - 1)].push_back(std::move(text));
        return code;
    });
}

// Hands out the next assembly of the type and makes it current. It is also registered, so that
// SXFdelete_assembly can recognise the pointer.
int SXFread_assembly_name(int type, void** record, int* end) {
    return guarded([&] {
        if (needOpen(0)) return -1;
        const form::KindInfo* k = form::assemblyKind(type);
        if (!k) return failWith(ErrAssemblyType);
        if (!record || !end) return failWith(ErrUnexpected);
        auto& list = g_state.assemblies[size_t(type - 1)];
        size_t& cursor = g_state.assemblyCursor[size_t(type - 1)];
        if (cursor >= list.size()) return failWith(ErrNoAssemblyLeft);
        Assembly& a = list[cursor++];
        *record = form::handOut(*a.header);
        g_state.handedAssemblies.add(*record, k->kind);
        *end = cursor == list.size() ? 1 : 0;
        g_state.current = &a;
        // Features are read from the first one again for each assembly; any left unread in the
        // previous one are passed over.
        g_state.featureCursor = 0;
        return a.code;
    });
}

int SXFwrite_assembly_name(int type, const void* record) {
    return guarded([&] {
        if (needOpen(1)) return -1;
        const form::KindInfo* k = form::assemblyKind(type);
        if (!k || !record) return failWith(ErrAssemblyType);
        State& s = g_state;
        auto& list = s.assemblies[size_t(type - 1)];
        // A file holds at most one sheet, while the other assembly types may repeat.
        if (type == AssemblySheet && !list.empty()) return failWith(ErrOneSheet, k->instance);
        if (const int err = form::checkAssembly(k->kind, record)) return failWith(err, k->instance);
        Assembly a;
        // The assembly's own text is written with the flag off; it is switched on below only for
        // the features of a curve.
        s.codes.inCurve = false;
        if (const int err = form::writeInstance(k->kind, record, s.codes, a.headerText))
            return failWith(err, k->instance);
        a.code = int(list.size()) + 1;
        list.push_back(std::move(a));
        s.writeOrder.emplace_back(type, list.size() - 1);
        // Taken after the addition, which may have moved the list's elements.
        s.current = &list.back();
        s.codes.inCurve = type == AssemblyCurve;
        return s.current->code;
    });
}

int SXFread_next_feature(char* name, void** record, int* end) {
    return guarded([&] {
        if (needOpen(0)) return -1;
        if (!name || !record || !end) return failWith(ErrUnexpected);
        Assembly* a = g_state.current;
        if (!a) return failWith(ErrNoAssembly);
        if (g_state.featureCursor >= a->features.size()) return failWith(ErrNoFeature);
        Record& r = *a->features[g_state.featureCursor++];
        // The whole field is zeroed and at most kNameBytes - 1 characters are copied, so the name
        // always ends in a zero.
        std::memset(name, 0, kNameBytes);
        std::strncpy(name, form::info(r.kind).handed, kNameBytes - 1);
        *record = form::handOut(r);
        g_state.handedFeatures.add(*record, r.kind);
        *end = g_state.featureCursor == a->features.size() ? 1 : 0;
        return 0;
    });
}

int SXFwrite_next_feature(const char* name, const void* record) {
    return guarded([&] {
        if (needOpen(1)) return -1;
        // The length is bounded because a name that fills its field may have no terminator.
        const std::string_view n =
            name ? std::string_view(name, strnlen(name, kNameBytes)) : std::string_view();
        const form::KindInfo* k = form::byHandedName(n);
        if (!k || !k->writable || !record) return failWith(ErrFeatureType, std::string(n));
        State& s = g_state;
        if (!s.current) return failWith(ErrNoAssembly, std::string(n));
        auto& chunks = s.current->featureTexts;
        // A new chunk starts when fewer than 4096 bytes remain: a chunk holding 1044480 bytes
        // still takes a feature, one holding 1044481 does not.
        if (chunks.empty() || chunks.back().text.size() + 4096 > TextChunk::kBytes) {
            // Most assemblies (composite curves, figures) hold a few features: their first chunk
            // grows as it fills; a chunk after a full one is taken whole.
            const bool first = chunks.empty();
            chunks.emplace_back();
            if (!first) chunks.back().text.reserve(TextChunk::kBytes);
        }
        TextChunk& c = chunks.back();
        if (const int err = form::writeInstance(k->kind, record, s.codes, c.text))
            return failWith(err, std::string(n));
        // Recorded only after success, since writeFile finds the texts by these offsets alone.
        c.ends.push_back(uint32_t(c.text.size()));
        return 0;
    });
}

int SXFdelete_feature(const char* name, void** record) {
    return guarded([&] {
        if (!g_state.open) return failWith(ErrNotOpen);
        const std::string_view n =
            name ? std::string_view(name, strnlen(name, kNameBytes)) : std::string_view();
        if (!record || !*record) return failWith(ErrFeatureType, std::string(n));
        // The pointer is looked up before use, and the name must match the kind it was handed out
        // as. This works in both modes, as only an open file is required.
        const Kind kind = g_state.handedFeatures.find(*record);
        if (kind == Kind::Count || n != form::info(kind).handed) return failWith(ErrFeatureType, std::string(n));
        // Setting the caller's pointer to null makes a second call with the same variable fail
        // with ErrFeatureType.
        g_state.handedFeatures.remove(*record);
        *record = nullptr;
        return 0;
    });
}

int SXFdelete_assembly(int type, void** record) {
    return guarded([&] {
        if (!g_state.open) return failWith(ErrNotOpen);
        const form::KindInfo* k = form::assemblyKind(type);
        if (!k || !record || !*record) return failWith(ErrAssemblyType);
        // An unknown pointer gives Kind::Count, which is no assembly kind, so one comparison
        // covers both a foreign pointer and a wrong type.
        if (g_state.handedAssemblies.find(*record) != k->kind) return failWith(ErrAssemblyType);
        g_state.handedAssemblies.remove(*record);
        *record = nullptr;
        return 0;
    });
}

// Gives the last failure and clears it, so a second call returns code 0 and empty texts. Null
// arguments are skipped, and each text buffer must have room for kTextBytes.
int SXFPopMsg(char* text1, int* code, char* text2) {
    if (code) *code = g_message.code;
    if (text1) p21::copyToField(g_message.text1, text1, kTextBytes);
    if (text2) p21::copyToField(g_message.text2, text2, kTextBytes);
    g_message = Message();
    return 0;
}
