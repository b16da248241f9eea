#include "db/dxf/bridge/bridge.h"

#include "db/dxf/bridge/kervun.h"
#include "db/dxf/read/text_codes.h"
#include "db/geom/mvar.h"

#include "platform/atomic_file.h"
#include "platform/codepage.h"
#include "platform/msgbox.h"
#include "platform/paths.h"

#include <QFile>
#include <QHash>
#include <QIODevice>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include <map>

namespace {

const QString kNoBlockName = QStringLiteral("::::::::::");

// Decoded texts of the root's database by their engine text, the last few in front of the hash.
struct DecodedTexts {
    static constexpr unsigned kRecent = 16;
    struct Recent {
        morrit::TextId id = 0;
        QString text;
    };
    QHash<morrit::TextId, QString> all;
    Recent recent[kRecent];
    void clear() {
        all.clear();
        for (Recent& r : recent) r = Recent();
    }
};

struct BridgeState {
    morrit::Root root;
    int format = morrit::kFmtNotAnalysed;
    const morrit::BlockEntry* currentBlock = nullptr;
    QString currentBlockName = kNoBlockName;
    std::map<QString, size_t> blockIndex;
    DecodedTexts decoded;
    QString failure;                        // why the last read pass failed
    // Table records by decoded name with ASCII letters upper-cased, per table kind, made on the
    // first name the engine's own index does not find.
    std::map<int, QHash<QString, morrit::Record>> decodedTables;
};

// Inlined: the readers ask for it a few times per record.
[[gnu::always_inline]] inline BridgeState& stateBridge() {
    static BridgeState s;
    return s;
}

const morrit::Space* drawingSpace(int space) {
    return space == 1 ? stateBridge().root.space(1) : nullptr;
}

QString inFolder(const QString& folder, const QString& name) {
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/'))) return folder + name;
    return folder + QLatin1Char('/') + name;
}

// The extension of the path's file name, with its point; empty when it has none.
QString extensionOf(const QString& path) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    return dot > slash ? path.mid(dot) : QString();
}

// The work name of a read pass: a hard link "INWORK#####…" with the source's extension in the
// private temporary folder, removed when the pass ends. A link costs nothing whatever the size
// of the file and keeps the file the passes read even when its name is replaced meanwhile;
// where no link can be made (another file system) the source is read in place.
class WorkLink {
public:
    explicit WorkLink(const QString& source) {
        const QString temp = plat::privateTempDir();
        if (temp.isEmpty() || source.isEmpty()) return;
        const QByteArray from = QFile::encodeName(source);
        for (int attempt = 0; attempt < 16; ++attempt) {
            const QString name = temp + QStringLiteral("/INWORK#####") +
                                 QString::number(QRandomGenerator::global()->generate64(), 36) + extensionOf(source);
            const QByteArray to = QFile::encodeName(name);
            if (::linkat(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), AT_SYMLINK_FOLLOW) == 0) {
                m_path = name;
                return;
            }
            if (errno != EEXIST) return;
        }
    }
    ~WorkLink() {
        if (!m_path.isEmpty()) ::unlink(QFile::encodeName(m_path).constData());
    }
    WorkLink(const WorkLink&) = delete;
    WorkLink& operator=(const WorkLink&) = delete;
    // The link, or empty when none could be made.
    QString path() const { return m_path; }

private:
    QString m_path;
};

// Control characters would split a value line of the option file.
QByteArray narrowLine(const QString& text) {
    QByteArray b = plat::fromUnicode(text);
    for (char& c : b)
        if (uchar(c) < 0x20 || c == 0x7F) c = '?';
    return b;
}

class OptionText {
public:
    void entry(const char* key, const QByteArray& value, bool blank = true) {
        m_bytes += key;
        m_bytes += "\r\n";
        if (blank) m_bytes += ' ';
        m_bytes += value;
        m_bytes += "\r\n";
    }
    void entry(const char* key, int value, bool blank = true) {
        entry(key, QByteArray::number(value), blank);
    }
    const QByteArray& bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

} // namespace

bool brUseLibrary() {
    if (_CKMVar::sm_bUseOpenDirectIF != 1) return false;
    kervun::bindWrite();
    kervun::bindRead();
    return true;
}

// ---- option file

bool brWriteOptionFile(const QString& path, int format, int mode, int flag, int passFlags,
                       int stage, int polylineMode, int paperSpace) {
    OptionText t;
    const int F = format, M = mode, D = flag, P = passFlags, L = polylineMode, W = paperSpace;
    if (M < 0) {
        t.entry("ORG_VER", F == 0 ? -1 : (M == -2 ? 4 : F));
        t.entry("CNV_VER", F == 0 ? -1 : F);
        t.entry("VER_DOWN", 4);
        if (F == 0) t.entry("VAR_MEASUREMENT", 1);
        t.entry("NEWLINE_MODE", 0);
        t.entry("KANJI_MODE", 0);
        t.entry("LTYPE_REPAIR_ID", 1);
        t.entry("DWGCDPG_R14", "ANSI_932");
        t.entry("DWGCDPG_R13J", "dos932");
        t.entry("DECIMAL_NUM", 10, false);
        t.entry("OEMSPEC", (M < -100 || M == -2) ? 1 : (D != 0 ? -3 : -2));
        t.entry("OEMFUNC", 1);
    } else {
        t.entry("CMD_ALL", "---------------");
        if ((D != 0 && F > 4) || (D == 0 && F > 3)) {
            t.entry("VER_DOWN", 4);
            t.entry("VER_CNV", 1);
            t.entry("ORG_VER", F);
            t.entry("CNV_VER", F);
        } else {
            t.entry("ORG_VER", -1);
            t.entry("CNV_VER", -1);
            t.entry("VER_DOWN", 4);
        }
        t.entry("LTYPE_REPAIR_ID", 1);
        t.entry("DWGCDPG_R14", "ANSI_932");
        t.entry("DWGCDPG_R13J", "dos932");
        t.entry("NEWLINE_MODE", 1);
        t.entry("KANJI_MODE", 0);
        t.entry("FILTER_POLICY", 1);
        t.entry("ADJ_FIX_FULL_D", 1);
        t.entry("ADJ_FIX_HALF_D", 1);
        t.entry("ADJ_EACH_FONT", 2);
        t.entry("ACADFONT_DEF", "TXT");
        t.entry("ADJUST_TEXTLEN", (M & 1) ? 1 : 0);
        t.entry("OEMSPEC", D != 0 ? 3 : 0);
        t.entry("OEMFUNC", 1);
    }
    t.entry("RTH_PATH", narrowLine(path.left(path.lastIndexOf(QLatin1Char('/')) + 1)), false);
    if (W == 1) {
        t.entry("SPACE_CNV", 2);
        t.entry("SPACE_COMBINE", -1, false);
    }
    t.entry("SPLINE_DECOMP", (P & 2) ? 0 : 1);
    t.entry("DK_FAST_MODE", (P & 1) ? 1 : 0);
    t.entry("DK_FAST_MODE_1", 1);
    t.entry("DK_STAGE_INFO", stage);
    if (L > 0) t.entry("POLYLINE_CNV", L, false);
    if ((P & 0xFF) != 0) t.entry("HATCH_IGNORE_MODE", 2, false);

    return plat::writeFileAtomic(path, t.bytes());
}

// ---- read pass

namespace {
// The engine's reason for the pass that just failed.
QString engineMessage() {
    morrit::Status st;
    morrit::engPollStatus(&st);
    return QString::fromStdString(st.message);
}
} // namespace

int brWaitEngine(bool wantResult, int* result) {
    morrit::Status st;
    do {
        morrit::engPollStatus(&st);
    } while (!st.finished);
    if (st.stopped) {
        plat::messageBox(QStringLiteral("stopEngine() によるプロセス中止"), MB_OK);
        return 0;
    }
    if (wantResult && result) *result = st.result;
    return 1;
}

int brLayoutsApply() {
    const int f = stateBridge().format;
    if (f == morrit::kFmtUnknown || f == morrit::kFmtReserved || f == morrit::kFmtNotAnalysed) return 0;
    return morrit::engQueryFormat(f, 6) == 1 ? 0 : 1;
}

int brFormatCode() {
    return stateBridge().format;
}

int brReadDxfFile(const QString& source, const QString& styleFolder, const QString& /*tempFolder*/,
                  int modeBits, int logSwitch, int /*ignored*/, int passFlags, int polylineMode,
                  int paperSpace, const QString* layoutName) {
    if (brUseLibrary()) return 0;
    BridgeState& s = stateBridge();
    s.failure.clear();
    const auto failed = [&s](const QString& why) {
        s.failure = why;
        return 0;
    };
    morrit::engSetInterruptFlag(&_CKMVar::sm_bDxfInterrupt);

    const WorkLink work(source);
    const QString src = work.path().isEmpty() ? source : work.path();
    const QByteArray layout = layoutName ? plat::fromUnicode(*layoutName) : QByteArray();
    brSetCurrentBlock(nullptr, kNoBlockName);
    s.format = morrit::kFmtNotAnalysed;
    // The engine drops its database with the next pass: nothing may point into it.
    s.root = morrit::Root();
    s.blockIndex.clear();
    s.decoded.clear();
    s.decodedTables.clear();

    const QString optionFile = inFolder(styleFolder, QStringLiteral("dxfcv.chg"));
    brWriteOptionFile(optionFile, 0, -1, 1, passFlags, 0, polylineMode, paperSpace);
    QString log = logSwitch == 1 ? inFolder(styleFolder, QStringLiteral("analyze.log")) : QString();
    if (morrit::engAnalyseFile(log, src, optionFile) != 0) return failed(QStringLiteral("no file was named"));
    int format = morrit::kFmtUnknown;
    if (!brWaitEngine(true, &format)) return failed(QString());
    s.format = format;
    // A file the engine cannot read would otherwise load as an empty drawing.
    if (format == morrit::kFmtUnknown) return failed(engineMessage());

    int mode = modeBits;
    if (brLayoutsApply() == 1) {
        if (mode & (1 << 2)) mode |= 1 << 8;
        if (layoutName) morrit::engSelectLayout(1, std::string_view(layout.constData(), size_t(layout.size())));
    }
    brWriteOptionFile(optionFile, format, mode & 0xFF, 1, passFlags, 0, polylineMode, paperSpace);
    log = logSwitch == 1 ? inFolder(styleFolder, QStringLiteral("dxfread.log")) : QString();
    if (morrit::engLoadFile(log, src, optionFile) != 0) return failed(QStringLiteral("no file was named"));
    int loaded = morrit::kLoadBadFormat;
    if (!brWaitEngine(true, &loaded)) return failed(QString());
    // A failed load leaves no database; it is a failed pass, not an empty drawing.
    if (loaded == morrit::kLoadSinkStopped) return failed(QString());
    if (loaded != morrit::kLoadOk) return failed(engineMessage());

    brGetEngineRoot();
    brBuildBlockIndex();
    return 1;
}

void brSetModelSink(morrit::ModelSink* sink) {
    morrit::engSetModelSink(brUseLibrary() ? nullptr : sink);
}

QString brReadFailure() {
    return stateBridge().failure;
}

// ---- the loaded database

morrit::Root brGetEngineRoot() {
    stateBridge().root = brUseLibrary() ? morrit::Root() : morrit::engGetRoot();
    stateBridge().decoded.clear();
    stateBridge().decodedTables.clear();
    return stateBridge().root;
}

const morrit::Root& brEngineRoot() {
    return stateBridge().root;
}

void brBuildBlockIndex() {
    BridgeState& s = stateBridge();
    s.blockIndex.clear();
    if (brUseLibrary()) return;
    const morrit::Space* sp = drawingSpace(1);
    if (!sp) return;
    for (size_t i = 0; i < sp->blocks.size(); ++i) {
        QString name = brGetText(1, sp->blocks[i].name);
        brUpperAscii(name);
        s.blockIndex.insert_or_assign(name, i);
    }
}

const morrit::BlockEntry* brFindBlock(int space, QString& name) {
    if (brUseLibrary()) return nullptr;
    brUpperAscii(name);
    const morrit::Space* sp = drawingSpace(space);
    if (!sp) return nullptr;
    const auto it = stateBridge().blockIndex.find(name);
    if (it == stateBridge().blockIndex.end() || it->second >= sp->blocks.size()) return nullptr;
    return &sp->blocks[it->second];
}

int brSelectBlock(const QString* name) {
    if (brUseLibrary()) return 0;
    if (!name) {
        const morrit::Space* sp = drawingSpace(1);
        return sp ? int(sp->modelSpace.count()) : 0;
    }
    if (name->isEmpty()) return 0;
    QString key = *name;
    const morrit::BlockEntry* block = brFindBlock(1, key);
    if (!block) return 0;
    brSetCurrentBlock(block, *name);
    return int(block->records.count());
}

const morrit::BlockEntry* brCurrentBlock() {
    return stateBridge().currentBlock;
}

const QString& brCurrentBlockName() {
    return stateBridge().currentBlockName;
}

void brSetCurrentBlock(const morrit::BlockEntry* block, const QString& name) {
    stateBridge().currentBlock = block;
    stateBridge().currentBlockName = name;
}

// ---- texts

QString brGetText(int space, morrit::TextId handle) {
    if (brUseLibrary()) return {};
    const std::optional<std::string_view> t = morrit::engGetText(space, handle);
    if (!t || t->empty()) return {};
    return plat::toUnicode(QByteArrayView(t->data(), qsizetype(t->size())));
}

QString brGetDecodedText(int space, morrit::TextId handle) {
    if (space != 1 || handle == 0) return brDecodeDxfText(brGetText(space, handle));
    DecodedTexts& cache = stateBridge().decoded;
    DecodedTexts::Recent& slot = cache.recent[handle % DecodedTexts::kRecent];
    if (slot.id == handle) return slot.text;
    if (const auto it = cache.all.constFind(handle); it != cache.all.constEnd()) {
        slot = {handle, *it};
        return *it;
    }
    const QString text = brDecodeDxfText(brGetText(space, handle));
    // Only names are asked for; a bound keeps a file of unique names from piling them up.
    if (cache.all.size() < 65536) cache.all.insert(handle, text);
    slot = {handle, text};
    return text;
}

morrit::TextId brMakeText(int space, const QString& text) {
    if (brUseLibrary() || text.isEmpty()) return 0;
    const QByteArray b = plat::fromUnicode(text);
    return morrit::engMakeText(space, std::string_view(b.constData(), size_t(b.size())));
}

// The engine's bytes of a table name given decoded: characters code page 932 lacks are kept
// in the engine as "\U+" escapes, not as the "?" they would narrow to.
static QByteArray tableNameBytes(const QString& name) {
    for (const QChar c : name)
        if (c.unicode() >= 0x80 && !brIsCp932Char(c.unicode())) return plat::fromUnicode(brEncodeDxfText(name));
    return plat::fromUnicode(name);
}

// The same name with every character from U+0080 in its "\U+" form: how a file written in
// another code page keeps characters that code page 932 has too.
static QByteArray escapedNameBytes(const QString& name) {
    QString s;
    for (const QChar c : name) {
        if (c.unicode() < 0x80) s += c;
        else s += QStringLiteral("\\U+") + QString::number(c.unicode(), 16).toUpper().rightJustified(4, QLatin1Char('0'));
    }
    return s.toLatin1();
}

// A table record by its decoded name: names whose stored bytes mix raw characters with "\U+"
// escapes cannot be rebuilt from the decoded form, so the table's own names are decoded.
static morrit::Record findDecodedTableName(int space, int kind, const QString& name) {
    if (space != 1) return {};
    BridgeState& s = stateBridge();
    auto [it, made] = s.decodedTables.try_emplace(kind);
    QHash<QString, morrit::Record>& byName = it->second;
    if (made) {
        const size_t n = morrit::engGetTableCount(space, kind);
        for (size_t i = 0; i < n; ++i) {
            const morrit::Record r = morrit::engGetTableRecordAt(space, kind, i);
            if (!r) continue;
            QString key = brDecodeDxfText(brGetText(space, morrit::engGetItemText(r, 2)));
            brUpperAscii(key);
            if (!key.isEmpty() && !byName.contains(key)) byName.insert(key, r); // the first of a name wins
        }
    }
    QString key = name;
    brUpperAscii(key);
    return byName.value(key);
}

// Looks a table name up in its narrowed form, then, for a name beyond ASCII, escaped, then by
// the decoded names of the table.
template <class Find>
static morrit::Record findTableName(int space, int kind, const QString& name, Find find) {
    const QByteArray b = tableNameBytes(name);
    morrit::Record r = find(std::string_view(b.constData(), size_t(b.size())));
    if (r) return r;
    const QByteArray e = escapedNameBytes(name);
    if (e != b) r = find(std::string_view(e.constData(), size_t(e.size())));
    return r ? r : findDecodedTableName(space, kind, name);
}

morrit::Record brFindTableRecord(int space, int kind, const QString& name) {
    if (brUseLibrary() || name.isEmpty()) return {};
    return findTableName(space, kind, name,
                         [&](std::string_view n) { return morrit::engFindTableRecord(space, kind, n); });
}

morrit::Record brFindTableRecordEx(int space, int kind, const QString& name) {
    if (brUseLibrary() || name.isEmpty()) return {};
    return findTableName(space, kind, name,
                         [&](std::string_view n) { return morrit::engFindTableRecordEx(space, kind, n); });
}

bool brWriteNarrow(QIODevice& file, const QString& text) {
    const QByteArray b = plat::fromUnicode(text);
    return file.write(b) == b.size();
}

bool brUpperAscii(QString& text) {
    bool changed = false;
    for (QChar& c : text) {
        const char16_t u = c.unicode();
        if (u >= u'a' && u <= u'z') {
            c = QChar(char16_t(u - 0x20));
            changed = true;
        }
    }
    return changed;
}
