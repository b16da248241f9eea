#include "platform/registry.h"

#include "platform/atomic_file.h"
#include "platform/file_lock.h"
#include "platform/file_stamp.h"
#include "platform/paths.h"
#include "platform/regular_file.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <unistd.h>
#include <vector>

namespace plat {
namespace {

struct RegValue {
    QString name;
    RegType type = RegType::None;
    QString str;
    DWORD dword = 0;
    QByteArray bin;
};

// One key: subkeys and values kept in creation order.
struct RegNode {
    QString name;
    std::vector<std::unique_ptr<RegNode>> children;
    std::vector<RegValue> values;

    RegNode* child(const QString& n) const {
        for (const auto& c : children)
            if (c->name.compare(n, Qt::CaseInsensitive) == 0) return c.get();
        return nullptr;
    }
    RegValue* value(const QString& n) {
        for (auto& v : values)
            if (v.name.compare(n, Qt::CaseInsensitive) == 0) return &v;
        return nullptr;
    }
};

// One root (HKCU, HKLM, HKCR) with its file.
struct RegStore {
    QString filePath;
    FileStamp stamp;
    RegNode root;
    bool unreadable = false; // the file is there but is not read: it must not be replaced
};

std::mutex g_mutexRegistry;
std::map<RegRoot, std::unique_ptr<RegStore>> g_stores;

const char* fileNameOf(RegRoot root) {
    switch (root) {
    case RegRoot::CurrentUser:
        return "registry-hkcu.json";
    case RegRoot::LocalMachine:
        return "registry-hklm.json";
    case RegRoot::ClassesRoot:
        return "registry-hkcr.json";
    }
    return "registry-other.json";
}

QString typeName(RegType t) {
    switch (t) {
    case RegType::String:
        return QStringLiteral("string");
    case RegType::Dword:
        return QStringLiteral("dword");
    case RegType::Binary:
        return QStringLiteral("binary");
    case RegType::None:
        break;
    }
    return QStringLiteral("none");
}

RegType typeFromName(const QString& s) {
    if (s == QLatin1String("string")) return RegType::String;
    if (s == QLatin1String("dword")) return RegType::Dword;
    if (s == QLatin1String("binary")) return RegType::Binary;
    return RegType::None;
}

QJsonObject toJson(const RegNode& node) {
    QJsonObject o;
    o.insert(QStringLiteral("name"), node.name);
    QJsonArray values;
    for (const RegValue& v : node.values) {
        QJsonObject jv;
        jv.insert(QStringLiteral("name"), v.name);
        jv.insert(QStringLiteral("type"), typeName(v.type));
        switch (v.type) {
        case RegType::String:
            jv.insert(QStringLiteral("data"), v.str);
            break;
        case RegType::Dword:
            jv.insert(QStringLiteral("data"), double(v.dword));
            break;
        case RegType::Binary:
            jv.insert(QStringLiteral("data"), QString::fromLatin1(v.bin.toBase64()));
            break;
        case RegType::None:
            break;
        }
        values.append(jv);
    }
    o.insert(QStringLiteral("values"), values);
    QJsonArray keys;
    for (const auto& c : node.children)
        keys.append(toJson(*c));
    o.insert(QStringLiteral("keys"), keys);
    return o;
}

void fromJson(const QJsonObject& o, RegNode& node, int depth) {
    node.name = o.value(QStringLiteral("name")).toString();
    if (depth > 512) return; // a hand-made file nesting without end
    for (const QJsonValue& x : o.value(QStringLiteral("values")).toArray()) {
        const QJsonObject jv = x.toObject();
        RegValue v;
        v.name = jv.value(QStringLiteral("name")).toString();
        v.type = typeFromName(jv.value(QStringLiteral("type")).toString());
        const QJsonValue data = jv.value(QStringLiteral("data"));
        switch (v.type) {
        case RegType::String:
            v.str = data.toString();
            break;
        case RegType::Dword: {
            const double d = data.toDouble();
            v.dword = (d >= 0 && d <= 4294967295.0) ? DWORD(d) : 0;
            break;
        }
        case RegType::Binary:
            v.bin = QByteArray::fromBase64(data.toString().toLatin1());
            break;
        case RegType::None:
            continue;
        }
        if (!node.value(v.name)) node.values.push_back(std::move(v));
    }
    for (const QJsonValue& x : o.value(QStringLiteral("keys")).toArray()) {
        auto child = std::make_unique<RegNode>();
        fromJson(x.toObject(), *child, depth + 1);
        // A name no path can address (paths split at "\\" and trim blanks) would alias its
        // parent: opening or deleting it by name would reach the parent instead.
        if (child->name.isEmpty() || child->name.contains(QLatin1Char('\\')) ||
            child->name.trimmed() != child->name || node.child(child->name))
            continue;
        node.children.push_back(std::move(child));
    }
}

// Reads the store's file. A file that is not valid JSON reads as an empty store, with its
// bytes in *damaged (when given) so they can be kept before the file is replaced.
void loadStore(RegStore& s, QByteArray* damaged = nullptr) {
    s.root = RegNode{};
    s.unreadable = false;
    if (damaged) damaged->clear();
    QByteArray bytes;
    const ReadStatus status = readRegularFile(s.filePath, kMaxRegistryFileSize, &bytes, &s.stamp);
    if (status == ReadStatus::Missing || s.filePath.isEmpty()) return;
    if (status != ReadStatus::Ok) {
        s.stamp = fileStampOf(s.filePath);
        s.unreadable = true;
        qWarning("registry: %s is %s; it is neither read nor replaced", qUtf8Printable(s.filePath),
                 status == ReadStatus::TooLarge     ? "larger than a registry file can be"
                 : status == ReadStatus::NotRegular ? "not a regular file"
                                                    : "unreadable");
        return;
    }
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject()) {
        if (damaged) *damaged = bytes;
        return;
    }
    fromJson(doc.object(), s.root, 0);
    s.root.name.clear();
}

QString storePathOf(RegRoot root) {
    const QString dir = userConfigDir();
    return dir.isEmpty() ? QString() : dir + QLatin1Char('/') + QLatin1String(fileNameOf(root));
}

// A root whose changes are held in memory (RegWriteHold): its cross-process lock, taken when
// the first hold began, and the bytes of a damaged file read then.
struct RegHeld {
    int count = 0;
    std::unique_ptr<FileLock> lock;
    QByteArray damaged;
    bool dirty = false;
};
std::map<RegRoot, RegHeld> g_regHeld;

// The store of a root, re-read when its file changed (another process, another home).
RegStore& storeOf(RegRoot root) {
    auto& slot = g_stores[root];
    if (slot && g_regHeld.count(root)) return *slot;
    const QString path = storePathOf(root);
    if (!slot) {
        slot = std::make_unique<RegStore>();
        slot->filePath = path;
        loadStore(*slot);
    } else if (slot->filePath != path || (!path.isEmpty() && !(fileStampOf(path) == slot->stamp))) {
        slot->filePath = path;
        loadStore(*slot);
    }
    return *slot;
}

bool writeAll(int fd, const QByteArray& bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t w = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        done += w;
    }
    return true;
}

// Keeps a damaged file's bytes as the first free one of <file>.damaged, <file>.damaged.1, ...
// Earlier copies are never replaced; past the last name the bytes are not kept. False when a
// copy could not be written: the damaged file must then stay as it is.
bool keepDamagedCopy(const QString& path, const QByteArray& bytes) {
    for (int n = 0; n < kRegMaxDamagedCopies; ++n) {
        QString name = path + QStringLiteral(".damaged");
        if (n > 0) name += QLatin1Char('.') + QString::number(n);
        const QByteArray local = QFile::encodeName(name);
        const int fd = ::open(local.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 && errno == EEXIST) continue;
        const bool ok = fd >= 0 && writeAll(fd, bytes) && ::fsync(fd) == 0;
        if (fd >= 0) ::close(fd);
        if (!ok) {
            if (fd >= 0) ::unlink(local.constData());
            qWarning("registry: %s is damaged and could not be kept as %s; it is not replaced",
                     qUtf8Printable(path), qUtf8Printable(name));
            return false;
        }
        qWarning("registry: %s was damaged; it is kept as %s", qUtf8Printable(path), qUtf8Printable(name));
        return true;
    }
    qWarning("registry: %s was damaged and is replaced; %d copies of earlier damaged files are kept already",
             qUtf8Printable(path), kRegMaxDamagedCopies);
    return true;
}

// Replaces the file atomically by a new one readable by its owner only.
bool writePrivateFile(const QString& path, const QByteArray& bytes) {
    AtomicFile file(path, 0600);
    file.setModeAlways(true);
    const bool ok = file.open() && file.write(bytes) == bytes.size() && file.commit();
    if (!ok)
        qWarning("registry: %s could not be written (%s); it is as it was", qUtf8Printable(path),
                 qUtf8Printable(file.errorText()));
    return ok;
}

// Writes the store; on failure the cached copy is dropped so memory never claims what disk lacks.
bool saveStore(RegRoot root, RegStore& s) {
    bool ok = false;
    if (!s.filePath.isEmpty()) {
        QByteArray text = QJsonDocument(toJson(s.root)).toJson(QJsonDocument::Indented);
        // Qt's reader drops a U+FEFF that starts a string; written as an escape it stays.
        // (EF BB BF in UTF-8 output is always that character.)
        text.replace("\xEF\xBB\xBF", "\\ufeff");
        if (text.size() > kMaxRegistryFileSize)
            qWarning("registry: %s would grow larger than a registry file can be; the change is not made",
                     qUtf8Printable(s.filePath));
        else
            ok = writePrivateFile(s.filePath, text);
    }
    if (ok) {
        s.stamp = fileStampOf(s.filePath);
    } else {
        g_stores.erase(root);
    }
    return ok;
}

enum class Change { Failed, None, Save };

// Runs a change of a root's store on its file as it is now, under the file's cross-process
// lock, and saves the result (under a hold, in memory only). The caller holds g_mutex.
template <typename F> bool changeStore(RegRoot root, F change) {
    const QString path = storePathOf(root);
    if (path.isEmpty()) return false;
    if (auto h = g_regHeld.find(root); h != g_regHeld.end()) {
        // Held: the store in memory is the file as it will be written when the hold ends.
        auto& slot = g_stores[root];
        if (!slot) return false;
        const Change c = change(*slot);
        if (c == Change::Save) h->second.dirty = true;
        return c != Change::Failed;
    }
    FileLock lock(lockPathOf(path), storeLockTimeoutMs(), 0600);
    if (!lock.locked()) {
        if (lock.state() == FileLock::State::TimedOut)
            qWarning("registry: %s stayed locked by another process for %d ms; the change is not made",
                     qUtf8Printable(path), storeLockTimeoutMs());
        return false;
    }
    auto& slot = g_stores[root];
    if (!slot) slot = std::make_unique<RegStore>();
    slot->filePath = path;
    QByteArray damaged;
    loadStore(*slot, &damaged);
    if (slot->unreadable) return false;
    const Change c = change(*slot);
    if (c != Change::Save) return c == Change::None;
    if (!damaged.isEmpty() && !keepDamagedCopy(path, damaged)) {
        g_stores.erase(root);
        return false;
    }
    return saveStore(root, *slot);
}

QStringList splitPath(const QString& path) {
    QStringList parts = path.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    for (QString& p : parts)
        p = p.trimmed();
    parts.removeAll(QString());
    return parts;
}

RegNode* findNode(RegNode& root, const QStringList& parts) {
    RegNode* n = &root;
    for (const QString& p : parts) {
        n = n->child(p);
        if (!n) return nullptr;
    }
    return n;
}

// Finds the key, creating what is missing; reports whether anything was created.
RegNode* makeNode(RegNode& root, const QStringList& parts, bool& created) {
    RegNode* n = &root;
    for (const QString& p : parts) {
        RegNode* c = n->child(p);
        if (!c) {
            auto fresh = std::make_unique<RegNode>();
            fresh->name = p;
            c = fresh.get();
            n->children.push_back(std::move(fresh));
            created = true;
        }
        n = c;
    }
    return n;
}

Change deleteBelow(RegStore& s, const QStringList& parts) {
    if (parts.isEmpty()) {
        s.root.children.clear();
        s.root.values.clear();
        return Change::Save;
    }
    RegNode* parent = findNode(s.root, parts.mid(0, parts.size() - 1));
    if (!parent) return Change::Failed;
    auto& ch = parent->children;
    for (auto it = ch.begin(); it != ch.end(); ++it) {
        if ((*it)->name.compare(parts.last(), Qt::CaseInsensitive) == 0) {
            ch.erase(it);
            return Change::Save;
        }
    }
    return Change::Failed;
}

} // namespace

struct RegKey::Impl {
    RegRoot root;
    QStringList parts;
};

RegKey::RegKey() = default;
RegKey::~RegKey() = default;
RegKey::RegKey(RegKey&&) noexcept = default;
RegKey& RegKey::operator=(RegKey&&) noexcept = default;

bool RegKey::open(RegRoot root, const QString& path) {
    close();
    std::lock_guard lock(g_mutexRegistry);
    const QStringList parts = splitPath(path);
    if (!findNode(storeOf(root).root, parts)) return false;
    d = std::make_unique<Impl>(Impl{root, parts});
    return true;
}

bool RegKey::create(RegRoot root, const QString& path) {
    close();
    std::lock_guard lock(g_mutexRegistry);
    const QStringList parts = splitPath(path);
    const bool exists = findNode(storeOf(root).root, parts) != nullptr;
    if (!exists && !changeStore(root, [&](RegStore& s) {
            bool created = false;
            makeNode(s.root, parts, created);
            return created ? Change::Save : Change::None;
        }))
        return false;
    d = std::make_unique<Impl>(Impl{root, parts});
    return true;
}

bool RegKey::isOpen() const {
    return d != nullptr;
}

void RegKey::close() {
    d.reset();
}

RegType RegKey::valueType(const QString& name) const {
    if (!d) return RegType::None;
    std::lock_guard lock(g_mutexRegistry);
    RegNode* n = findNode(storeOf(d->root).root, d->parts);
    const RegValue* v = n ? n->value(name) : nullptr;
    return v ? v->type : RegType::None;
}

std::optional<QString> RegKey::queryString(const QString& name) const {
    if (!d) return std::nullopt;
    std::lock_guard lock(g_mutexRegistry);
    RegNode* n = findNode(storeOf(d->root).root, d->parts);
    const RegValue* v = n ? n->value(name) : nullptr;
    if (!v || v->type != RegType::String) return std::nullopt;
    return v->str;
}

std::optional<DWORD> RegKey::queryDword(const QString& name) const {
    if (!d) return std::nullopt;
    std::lock_guard lock(g_mutexRegistry);
    RegNode* n = findNode(storeOf(d->root).root, d->parts);
    const RegValue* v = n ? n->value(name) : nullptr;
    if (!v || v->type != RegType::Dword) return std::nullopt;
    return v->dword;
}

std::optional<QByteArray> RegKey::queryBinary(const QString& name) const {
    if (!d) return std::nullopt;
    std::lock_guard lock(g_mutexRegistry);
    RegNode* n = findNode(storeOf(d->root).root, d->parts);
    const RegValue* v = n ? n->value(name) : nullptr;
    if (!v || v->type != RegType::Binary) return std::nullopt;
    return v->bin;
}

namespace {
// Sets one value of the key at `parts`; the value keeps its position and the case it was made with.
bool setValue(RegRoot root, const QStringList& parts, RegValue nv) {
    std::lock_guard lock(g_mutexRegistry);
    return changeStore(root, [&](RegStore& s) {
        RegNode* n = findNode(s.root, parts);
        if (!n) return Change::Failed;
        if (RegValue* v = n->value(nv.name)) {
            nv.name = v->name;
            *v = std::move(nv);
        } else {
            n->values.push_back(std::move(nv));
        }
        return Change::Save;
    });
}
} // namespace

bool RegKey::setString(const QString& name, const QString& value) {
    if (!d) return false;
    RegValue v;
    v.name = name;
    v.type = RegType::String;
    v.str = value;
    return setValue(d->root, d->parts, std::move(v));
}

bool RegKey::setDword(const QString& name, DWORD value) {
    if (!d) return false;
    RegValue v;
    v.name = name;
    v.type = RegType::Dword;
    v.dword = value;
    return setValue(d->root, d->parts, std::move(v));
}

bool RegKey::setBinary(const QString& name, const QByteArray& value) {
    if (!d) return false;
    RegValue v;
    v.name = name;
    v.type = RegType::Binary;
    v.bin = value;
    return setValue(d->root, d->parts, std::move(v));
}

bool RegKey::deleteValue(const QString& name) {
    if (!d) return false;
    std::lock_guard lock(g_mutexRegistry);
    return changeStore(d->root, [&](RegStore& s) {
        RegNode* n = findNode(s.root, d->parts);
        if (!n) return Change::Failed;
        for (auto it = n->values.begin(); it != n->values.end(); ++it) {
            if (it->name.compare(name, Qt::CaseInsensitive) == 0) {
                n->values.erase(it);
                return Change::Save;
            }
        }
        return Change::Failed;
    });
}

QStringList RegKey::subKeys() const {
    QStringList out;
    if (!d) return out;
    std::lock_guard lock(g_mutexRegistry);
    if (RegNode* n = findNode(storeOf(d->root).root, d->parts))
        for (const auto& c : n->children)
            out << c->name;
    return out;
}

QStringList RegKey::valueNames() const {
    QStringList out;
    if (!d) return out;
    std::lock_guard lock(g_mutexRegistry);
    if (RegNode* n = findNode(storeOf(d->root).root, d->parts))
        for (const auto& v : n->values)
            out << v.name;
    return out;
}

bool RegKey::deleteSubTree(const QString& subKey) {
    if (!d) return false;
    std::lock_guard lock(g_mutexRegistry);
    const QStringList rel = splitPath(subKey);
    return changeStore(d->root, [&](RegStore& s) {
        RegNode* n = findNode(s.root, d->parts);
        if (!n) return Change::Failed;
        if (rel.isEmpty()) {
            // As on Windows, no subkey name empties the key itself but keeps it.
            n->children.clear();
            n->values.clear();
            return Change::Save;
        }
        return deleteBelow(s, d->parts + rel);
    });
}

bool regDeleteTree(RegRoot root, const QString& path) {
    std::lock_guard lock(g_mutexRegistry);
    const QStringList parts = splitPath(path);
    return changeStore(root, [&](RegStore& s) { return deleteBelow(s, parts); });
}

RegWriteHold::RegWriteHold(RegRoot root) : m_root(root) {
    std::lock_guard lock(g_mutexRegistry);
    if (auto h = g_regHeld.find(root); h != g_regHeld.end()) {
        ++h->second.count;
        m_active = true;
        return;
    }
    const QString path = storePathOf(root);
    if (path.isEmpty()) return;
    auto fileLock = std::make_unique<FileLock>(lockPathOf(path), storeLockTimeoutMs(), 0600);
    if (!fileLock->locked()) return; // the changes go to the file one by one (and fail as they would)
    auto& slot = g_stores[root];
    if (!slot) slot = std::make_unique<RegStore>();
    slot->filePath = path;
    RegHeld held;
    loadStore(*slot, &held.damaged);
    if (slot->unreadable) return;
    held.count = 1;
    held.lock = std::move(fileLock);
    g_regHeld.emplace(root, std::move(held));
    m_active = true;
}

RegWriteHold::~RegWriteHold() { release(); }

bool RegWriteHold::release() {
    if (!m_active) return true;
    m_active = false;
    std::lock_guard lock(g_mutexRegistry);
    auto h = g_regHeld.find(m_root);
    if (h == g_regHeld.end()) return false;
    if (--h->second.count > 0) return true;
    RegHeld held = std::move(h->second);
    g_regHeld.erase(h);
    if (!held.dirty) return true;
    auto it = g_stores.find(m_root);
    if (it == g_stores.end() || !it->second) return false;
    if (!held.damaged.isEmpty() && !keepDamagedCopy(it->second->filePath, held.damaged)) {
        g_stores.erase(m_root);
        return false;
    }
    return saveStore(m_root, *it->second);
}

void regResetForTests() {
    std::lock_guard lock(g_mutexRegistry);
    g_stores.clear();
}

} // namespace plat
