// Registration of the search filter in the class registry: the filter class, a persistent
// handler naming it as its filter add-in, and the handler links of the drawing extension,
// its ProgID and the ProgID's class.

#include "searchfilter/tvg_filter.h"

#include "platform/registry.h"

#include <QFileInfo>

#include <dlfcn.h>

#include <atomic>
#include <optional>

namespace tvgfilt {

namespace {

using plat::RegKey;
using plat::RegRoot;
using plat::RegType;

constexpr RegRoot kRoot = RegRoot::ClassesRoot;
const QString kFilterClsid = QStringLiteral("{3D4DAA40-8B2B-11d1-8FC3-3168F3B8A533}");
const QString kFilterDesc = QStringLiteral("Vorne TVG IFilter");
const QString kHandlerClsid = QStringLiteral("{3D4DAA43-8B2B-11d1-8FC3-3168F3B8A533}");
const QString kHandlerDesc = QStringLiteral("TvgFilt Persistent Handler");
const QString kFilterIid = QStringLiteral("{89BCB740-6119-101A-BCB7-00DD010655AF}");
const QString kAddins = QStringLiteral("PersistentAddinsRegistered");
const QString kHandler = QStringLiteral("PersistentHandler");
const QString kInproc = QStringLiteral("InprocServer32");
const QString kClsidKey = QStringLiteral("CLSID");
constexpr int kPathMax = 260;

// DllRegisterServer tests only for kOk, so its caller sees SELFREG_E_CLASS whichever of the other
// values a step returned.
enum Err : HRESULT { kOk = 0, kBufferTooSmall = 122, kMissing = 2, kFailed = HRESULT(0x80004005) };

struct DocClass {
    QString ext, progId, progDesc, clsid, clsDesc;
};
// The registration steps loop over this table, while DllUnregisterServer takes the extension from
// row 0 directly.
const DocClass kDocClasses[] = {{QStringLiteral(".tvg"), QStringLiteral("DUdavUda.Document"),
                                  QStringLiteral("T-Vane Celest 図面"),
                                  QStringLiteral("{3D4DAA41-8B2B-4D4A-8FC3-3168F3B8A533}"),
                                  QStringLiteral("T-Vane Celest 図面")}};

std::atomic<int> g_platform{-1}; // -1 ask the system; 0 older, 1 new

// Both -1 and 1 count as new; only an explicit 0 selects the older behaviour.
bool newPlatform() { return g_platform.load() != 0; }

// Callers that create the key must ask this first, because afterwards the answer is true in any
// case.
bool keyExists(const QString& path) {
    RegKey k;
    return k.open(kRoot, path);
}

// Creates each key of the chain below "CLSID", setting the given default values.
HRESULT createChain(const std::vector<std::pair<QString, std::optional<QString>>>& chain) {
    QString path = kClsidKey;
    for (const auto& [name, value] : chain) {
        // The path grows with each pair, so the names nest: A and B give CLSID\A and then
        // CLSID\A\B. A pair without a value leaves the key's default value as it is. A failure
        // keeps the keys already made.
        path += u'\\' + name;
        RegKey k;
        if (!k.create(kRoot, path)) return kFailed;
        if (value && !k.setString(QString(), *value)) return kFailed;
    }
    return kOk;
}

// The default value: a string, another type (E_FAIL) or none.
HRESULT defaultString(RegKey& k, std::optional<QString>& out) {
    out.reset();
    const RegType t = k.valueType(QString());
    // No value is a success with out empty, so callers can tell an unset default from one of the
    // wrong type.
    if (t == RegType::None) return kOk;
    if (t != RegType::String) return kFailed;
    out = k.queryString(QString());
    return kOk;
}

HRESULT registerClass(const DocClass& e, const QString* clsid, bool isNew, bool descriptions) {
    // A null clsid means the class of the table row; otherwise the class is one found through a
    // ProgID.
    const QString id = clsid ? *clsid : e.clsid;
    const QString path = kClsidKey + u'\\' + id;
    RegKey k;
    if (isNew) {
        // On a new platform a class that is not there is left alone, and that is no error.
        if (!k.open(kRoot, path)) return kOk;
    } else {
        const bool existed = keyExists(path);
        if (!k.create(kRoot, path)) return kFailed;
        // The description goes only to a key made just now for the table's own class, so the text
        // of an existing class is not overwritten.
        if (!existed && !clsid && descriptions && !k.setString(QString(), e.clsDesc)) return kFailed;
    }
    RegKey h;
    if (!h.create(kRoot, path + u'\\' + kHandler) || !h.setString(QString(), kHandlerClsid)) return kFailed;
    return kOk;
}

HRESULT registerProgId(const DocClass& e, const QString* progId, bool isNew) {
    const QString name = progId ? *progId : e.progId;
    // A name of 259 characters passes, one of 260 is refused.
    if (name.size() >= kPathMax) return kBufferTooSmall;
    RegKey k;
    if (isNew) {
        if (!k.open(kRoot, name)) return kOk;
    } else {
        const bool existed = keyExists(name);
        if (!k.create(kRoot, name)) return kFailed;
        if (!existed && !progId && !k.setString(QString(), e.progDesc)) return kFailed;
    }
    RegKey c;
    const QString cpath = name + u'\\' + kClsidKey;
    // The CLSID subkey is only looked up on a new platform, where its absence ends the work with
    // success; on an older one it is created, and failing to do so is an error.
    if (isNew ? !c.open(kRoot, cpath) : !c.create(kRoot, cpath)) return isNew ? kOk : kFailed;
    std::optional<QString> value;
    if (defaultString(c, value) != kOk) return kFailed;
    // A class the ProgID already names wins over the one in the table, so the handler link is put
    // on the class in use.
    if (value) return registerClass(e, &*value, isNew, true);
    if (isNew) return kOk;
    if (!c.setString(QString(), e.clsid)) return kFailed;
    // Passing the id explicitly suppresses the description; the first loop of DllRegisterServer
    // has already dealt with this class under a null id.
    return registerClass(e, &e.clsid, isNew, true);
}

HRESULT registerExtension(const DocClass& e, bool isNew) {
    if (e.ext.isEmpty()) return registerProgId(e, nullptr, isNew);
    if (e.ext.size() >= kPathMax) return kBufferTooSmall;
    // Asked before the create below. Only a key that was there before can bring its own ProgID;
    // for a fresh one progId stays empty.
    const bool existed = keyExists(e.ext);
    RegKey k;
    if (!k.create(kRoot, e.ext)) return kFailed;
    std::optional<QString> progId;
    if (existed && defaultString(k, progId) != kOk) return kFailed;
    if (!isNew && !progId && !k.setString(QString(), e.progId)) return kFailed;
    RegKey h;
    if (!h.create(kRoot, e.ext + u'\\' + kHandler) || !h.setString(QString(), kHandlerClsid)) return kFailed;
    // A ProgID already set for the extension is followed instead of the table's. Without one, an
    // older platform goes on to the table's ProgID, which was just written as the default, and a
    // new platform stops at the handler link.
    if (progId) return registerProgId(e, &*progId, isNew);
    if (!isNew) return registerProgId(e, nullptr, isNew);
    return kOk;
}

// Deletes the key name below parent when it has no subkey; false otherwise or when missing.
bool deleteKey(const QString& parent, const QString& name) {
    RegKey p;
    if (!p.open(kRoot, parent)) return false;
    RegKey c;
    // A key that still has subkeys is kept, so entries made by others below it survive. The child
    // is closed before its parent deletes it.
    if (!c.open(kRoot, parent + u'\\' + name) || !c.subKeys().isEmpty()) return false;
    c.close();
    return p.deleteSubTree(name);
}

bool sameId(const std::optional<QString>& a, const QString& b) {
    return a && a->compare(b, Qt::CaseInsensitive) == 0;
}

void removeProgId(const QString& progId) {
    // After the ProgID itself, top-level keys whose default value names it, such as extensions,
    // lose that value. A key left without subkeys is deleted as well; one that has some stays.
    plat::regDeleteTree(kRoot, progId);
    RegKey root;
    if (!root.open(kRoot, QString())) return;
    bool again = true;
    while (again) {
        again = false;
        for (const QString& top : root.subKeys()) {
            RegKey k;
            if (!k.open(kRoot, top) || k.valueType(QString()) != RegType::String ||
                !sameId(k.queryString(QString()), progId))
                continue;
            k.deleteValue(QString());
            if (k.subKeys().isEmpty()) {
                k.close();
                plat::regDeleteTree(kRoot, top);
                // The list being walked was taken before the deletion, so the scan starts over
                // with a fresh one.
                again = true;
                break;
            }
        }
    }
}

void removeClass(const QString& clsid) {
    // After the class itself, ProgIDs whose CLSID subkey names it lose that subkey. A ProgID with
    // nothing left below it goes through removeProgId, which also clears the extensions pointing
    // to it.
    plat::regDeleteTree(kRoot, kClsidKey + u'\\' + clsid);
    RegKey root;
    if (!root.open(kRoot, QString())) return;
    bool again = true;
    while (again) {
        again = false;
        for (const QString& top : root.subKeys()) {
            RegKey c;
            if (!c.open(kRoot, top + u'\\' + kClsidKey) || c.valueType(QString()) != RegType::String ||
                !sameId(c.queryString(QString()), clsid))
                continue;
            c.close();
            RegKey k;
            k.open(kRoot, top);
            k.deleteSubTree(kClsidKey);
            if (k.subKeys().isEmpty()) {
                k.close();
                removeProgId(top);
            }
            again = true;
            break;
        }
    }
}

// The handler keys and every class's link to the handler.
bool removeHandler() {
    const QString handler = kClsidKey + u'\\' + kHandlerClsid;
    // Deleted from the inside out, since deleteKey refuses a key with subkeys. The first refusal
    // stops the chain: with a second add-in registered, the add-ins key and the handler both stay.
    bool ok = deleteKey(handler + u'\\' + kAddins, kFilterIid) && deleteKey(handler, kAddins) &&
              deleteKey(kClsidKey, kHandlerClsid);
    RegKey classes;
    if (!classes.open(kRoot, kClsidKey)) return false;
    bool again = true;
    while (again) {
        again = false;
        for (const QString& cls : classes.subKeys()) {
            RegKey h;
            if (!h.open(kRoot, kClsidKey + u'\\' + cls + u'\\' + kHandler) ||
                h.valueType(QString()) != RegType::String || !sameId(h.queryString(QString()), kHandlerClsid))
                continue;
            h.close();
            RegKey c;
            const bool deleted = c.open(kRoot, kClsidKey + u'\\' + cls) && c.deleteSubTree(kHandler);
            if (!deleted) {
                // No restart here: a new scan would meet the same link again and might never end.
                ok = false;
                continue;
            }
            // A class that held nothing but the handler link is removed along with the ProgIDs
            // that name it.
            if (c.subKeys().isEmpty()) {
                c.close();
                removeClass(cls);
            }
            again = true;
            break;
        }
    }
    return ok;
}

// The absolute path of this library: a bare name would load whichever library of that name
// the loader finds first.
QString libraryPath() {
    // The address of this very function identifies the module it was loaded from. If the lookup
    // fails the path is empty, which DllRegisterServer treats as an error.
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&libraryPath), &info) && info.dli_fname)
        return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absoluteFilePath();
    return QString();
}

} // namespace

void setRegisterPlatformForTests(int newPlatformOrMinus1) { g_platform = newPlatformOrMinus1; }

} // namespace tvgfilt

using namespace tvgfilt;

extern "C" HRESULT DllRegisterServer() {
    // Gives CLSID\handler\PersistentAddinsRegistered\interface, whose default value is the
    // filter's class. A later failure leaves the keys written up to then.
    const HRESULT handler = createChain({{kHandlerClsid, kHandlerDesc}, {kAddins, std::nullopt}, {kFilterIid, kFilterClsid}});
    const bool isNew = newPlatform();
    if (handler != kOk) return SELFREG_E_CLASS;
    const QString server = libraryPath();
    if (server.isEmpty() || createChain({{kFilterClsid, kFilterDesc}, {kInproc, server}}) != kOk) return SELFREG_E_CLASS;
    RegKey inproc;
    if (!inproc.open(kRoot, kClsidKey + u'\\' + kFilterClsid + u'\\' + kInproc) ||
        !inproc.setString(QStringLiteral("ThreadingModel"), QStringLiteral("Both")))
        return SELFREG_E_CLASS;
    for (const DocClass& e : kDocClasses)
        if (registerClass(e, nullptr, isNew, true) != kOk) return SELFREG_E_CLASS;
    for (const DocClass& e : kDocClasses)
        if (registerProgId(e, nullptr, isNew) != kOk) return SELFREG_E_CLASS;
    for (const DocClass& e : kDocClasses)
        if (registerExtension(e, isNew) != kOk) return SELFREG_E_CLASS;
    return S_OK;
}

extern "C" HRESULT DllUnregisterServer() {
    // The steps are independent: a failed one turns the result into S_FALSE but the rest still
    // run.
    bool ok = removeHandler();
    const QString filter = kClsidKey + u'\\' + kFilterClsid;
    if (!deleteKey(filter, kInproc) || !deleteKey(kClsidKey, kFilterClsid)) ok = false;
    RegKey ext;
    // removeHandler may have taken the extension's default value, but it spares keys with subkeys,
    // so the handler link is still there to delete. The extension key itself stays.
    if (!ext.open(kRoot, kDocClasses[0].ext) || !ext.deleteSubTree(kHandler)) ok = false;
    return ok ? S_OK : S_FALSE;
}
