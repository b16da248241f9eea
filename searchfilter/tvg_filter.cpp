/*
 * Turns a drawing or symbol file into one run of UTF-16 text and serves it to an indexer through
 * COM-style objects. DllGetClassObject makes the class object, whose CreateInstance makes a
 * filter; on that filter Load stores the path, Init opens the file, GetChunk extracts the whole
 * text into m_text and GetText hands it out in pieces. The calls must come in that order, since
 * each relies on what the one before left in the object. The live objects and server locks share
 * g_objects, from which DllCanUnloadNow tells whether the library is in use.
 */
#include "searchfilter/tvg_filter.h"

#include "db/core/ent_attr.h"
#include "db/core/head.h"
#include "db/core/prop.h"
#include "db/core/str_field.h"
#include "db/file/native/bytes_file.h"
#include "db/file/native/record_walk.h"
#include "db/file/records/rec_io.h"
#include "platform/file.h"

#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <cstdlib>
#include <new>

namespace tvgfilt {

namespace {

using zlnative::BytesFile;
using zlnative::skipBytes;

std::atomic<LONG> g_objects{0};

constexpr int kTypeSymbol = 27;
constexpr int kTypeBlock = 99;

// Types 30 to 42, 50 to 52, 59 and 63 to 98 give no text. kTypeSymbol, 27, passes through the
// first range, while kTypeBlock lies outside the ranges and needs its own test.
bool emitsRecord(int t) {
    return (t >= 1 && t <= 29) || (t >= 43 && t <= 49) || (t >= 53 && t <= 58) || (t >= 60 && t <= 62) ||
           t == kTypeBlock;
}

// Names and values alternate in the text; append drops empty ones, so an item without a value adds
// only its name.
void appendProps(const CZlProp& prop, CKeyStrArray& out) {
    for (int i = 0; i < prop.ckGetCn(); ++i) {
        QString n, v;
        prop.ckGetItem(i, n, v);
        out.append(n);
        out.append(v);
    }
}

// One entity record's texts.
void recordTexts(const BYTE* body, uint32_t len, int type, int rev, bool commonOnly, CKeyStrArray& out) {
    BytesFile f(body, len);
    BYTE flag = 0;
    // The record is read strictly in sequence, so the parts before a wanted one must be read or
    // skipped. A short read returns and keeps the texts already appended.
    if (!skipBytes(&f, uint64_t(_CZlEntAttr::coSize(rev)) + 1) || !zlrec::readU8(&f, flag)) return;
    if (flag & 0x1) {
        CZlProp prop;
        if (!prop.ckRead(&f, rev)) return;
        appendProps(prop, out);
    }
    // This list adds nothing to the text but lies before the name, so it must be stepped over: a
    // count of 3 skips 24 bytes.
    if (flag & 0x2) {
        uint16_t n = 0;
        if (!zlrec::readU16(&f, n) || !skipBytes(&f, 8ull * n)) return;
    }
    if (commonOnly) return;
    QString name;
    if (type == kTypeSymbol) {
        if (!skipBytes(&f, rev < 4 ? 42 : 36)) return;
        muReadStr(&f, name, rev, 0);
        // Before revision 4 the name can be a path. Backslashes become slashes so that QFileInfo
        // finds the last part, and only the last suffix goes: parts\bolt.m6.syd gives bolt.m6.
        if (rev < 4 && !name.isEmpty()) name = QFileInfo(QString(name).replace(u'\\', u'/')).completeBaseName();
        out.append(name);
    } else if (type == kTypeBlock) {
        if (!skipBytes(&f, 36)) return;
        muReadStr(&f, name, rev, 0);
        out.append(name);
    }
}

} // namespace

// A block from here goes back through CoTaskMemFree; GetCurFile hands one to its caller.
void* CoTaskMemAlloc(size_t bytes) { return std::malloc(bytes); }
void CoTaskMemFree(void* p) { std::free(p); }

LONG objectCount() { return g_objects.load(); }

// Only the language counts, not the country, so British and American systems both give 0x0409.
DWORD systemDefaultLocale() {
    switch (QLocale::system().language()) {
    case QLocale::Japanese: return 0x0411;
    case QLocale::English: return 0x0409;
    default: return 0x0800;
    }
}

void CKeyStrArray::append(const QString& s, char16_t separator) {
    if (s.isEmpty()) return;
    // After "ab" and "c" the buffer holds a, b, space, c, 0: five units with a single zero at the
    // end. A separator of 0 leaves the earlier zero in place.
    if (separator && !m_units.empty() && m_units.back() == 0) m_units.back() = separator;
    // Doubling growth: the vector's own.
    m_units.insert(m_units.end(), s.utf16(), s.utf16() + s.size());
    m_units.push_back(0);
}

bool ckIsSymbolPath(const QString& path) {
    return path.size() > 4 && (path.endsWith(QStringLiteral(".syd"), Qt::CaseInsensitive) ||
                               path.endsWith(QStringLiteral(".syw"), Qt::CaseInsensitive));
}

bool ckExtractTvgText(plat::CFile* file, bool symbolFile, CKeyStrArray& out) {
    out.clear();
    bool walking = false;
    try {
        // The same open file can be read twice: a GetChunk that ended without a chunk extracts
        // again on the next call.
        file->SeekToBegin();
        CZlHead head;
        if (!head.m_tag.ckRead(file)) return false;
        char revText[CZlHead::kRevisionTextMax + 1];
        const int revLen = CZlHead::s_ckRead_Revision(file, head.m_tag, revText);
        if (revLen <= 0) return false;
        // A revision text of no known revision is read with the rules of the first ones.
        int rev = CZlHead::s_ckRevisionStrToNum(std::string_view(revText, size_t(revLen)));
        if (rev < 1) rev = 1;
        CZlFileAtt att;
        if (!att.ckRead(file, rev, &head)) return false;
        out.append(QString::fromUtf16(att.m_szProject));
        out.append(QString::fromUtf16(att.m_szName));
        out.append(QString::fromUtf16(att.m_szComment));
        CZlProp drawProps;
        if (!drawProps.ckReadH(file, rev, &head)) return false;
        appendProps(drawProps, out);
        ZlFileTag item;
        // A file without an entity table is still a success, with the attribute and property texts
        // gathered so far.
        if (!head.m_tag.ckGetTagItem(CZlTag::TAG_ENTITY, &item) || !head.m_tag.ckSeekTag(file, CZlTag::TAG_ENTITY))
            return true;
        // The count does not limit the walk; it is read to move the file past it, and the walk is
        // bounded by end instead.
        uint32_t count = 0;
        if (!zlrec::readU32(file, count)) return false;
        // The sum is formed in 64 bits so that it cannot wrap, and the file length caps it, so a
        // cut-off file ends the walk at its real end.
        const uint64_t end = std::min<uint64_t>(uint64_t(item.m_dwOffset) + item.m_dwLength, file->GetLength());
        // From here on an exception no longer fails the call: both handlers return this flag, and
        // the texts collected before it stay in out.
        walking = true;
        zlnative::EntRecordWalk walk(file, end, rev);
        for (uint64_t index = 0; walk.next(); ++index) {
            const int type = walk.type();
            // The leading symbol record of a symbol file gives its properties but not its name.
            // The index counts skipped records too, so a symbol behind another record is treated
            // as an ordinary one.
            const bool firstSymbol = symbolFile && index == 0 && type == kTypeSymbol;
            if (!firstSymbol && !emitsRecord(type)) continue;
            const BYTE* body = walk.body();
            if (!body) break;
            recordTexts(body, walk.length(), type, rev, firstSymbol, out);
        }
        return true;
    } catch (const plat::CException&) {
        // Reads after the entity count only shorten the text.
        return walking;
    } catch (const std::bad_alloc&) {
        return walking;
    }
}

// ---------------------------------------------------------------- filter object

CTvgFilter::CTvgFilter() { ++g_objects; }

CTvgFilter::~CTvgFilter() { --g_objects; }

// IUnknown is answered through the IPersistFile base, since both bases lead to one and COM clients
// compare IUnknown pointers for identity. Success adds a reference that the caller must release.
HRESULT CTvgFilter::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_INVALIDARG;
    if (riid == IID_IFilter) {
        *ppv = static_cast<IFilter*>(this);
    } else if (riid == IID_IPersistFile || riid == IID_IPersist || riid == IID_IUnknown) {
        *ppv = static_cast<IPersistFile*>(this);
    } else {
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

ULONG CTvgFilter::AddRef() { return ULONG(++m_refs); }

ULONG CTvgFilter::Release() {
    // The count is kept in a local because the member is gone after the delete.
    const LONG n = --m_refs;
    if (n == 0) delete this;
    return ULONG(n);
}

HRESULT CTvgFilter::Init(ULONG grfFlags, ULONG cAttributes, const FULLPROPSPEC* aAttributes, ULONG* pFlags) {
    // An attribute list overrides the flags: text is served only if the list names the storage
    // contents property. Without a list, flags of 0 or the index attributes flag ask for the text.
    if (cAttributes > 0) {
        if (!aAttributes) return E_INVALIDARG;
        m_contents = false;
        for (ULONG i = 0; i < cAttributes; ++i) {
            const FULLPROPSPEC& a = aAttributes[i];
            if (a.guidPropSet == FMTID_Storage && a.psProperty.propid == PID_STG_CONTENTS) m_contents = true;
        }
    } else {
        m_contents = grfFlags == 0 || (grfFlags & IFILTER_INIT_APPLY_INDEX_ATTRIBUTES);
    }
    m_textEmpty = false;
    if (!m_path) return E_FAIL;
    // The old file goes before the checks, so an Init that fails from here on leaves m_file empty
    // and GetChunk answers FILTER_E_ACCESS.
    m_file.reset();
    // Regular files only: a pipe or a device would block or never end.
    if (!QFileInfo(*m_path).isFile()) return FILTER_E_ACCESS;
    auto file = std::make_unique<plat::CFile>();
    if (!file->Open(*m_path, plat::CFile::modeRead | plat::CFile::shareDenyNone)) return FILTER_E_ACCESS;
    m_file = std::move(file);
    if (pFlags) *pFlags = IFILTER_FLAGS_OLE_PROPERTIES;
    m_nextChunk = 1;
    m_delivered = 0;
    return S_OK;
}

HRESULT CTvgFilter::GetChunk(STAT_CHUNK* pStat) {
    if (!m_file) return FILTER_E_ACCESS;
    if (m_nextChunk > 1) return FILTER_E_END_OF_CHUNKS;
    // Extraction comes before the look at m_contents, so an unreadable file is reported as such
    // even when no text was asked for.
    if (!ckExtractTvgText(m_file.get(), ckIsSymbolPath(*m_path), m_text)) return FILTER_E_ACCESS;
    if (m_text.size() == 0) m_textEmpty = true;
    if (!m_contents || m_textEmpty) return FILTER_E_END_OF_CHUNKS;
    m_textLen = ULONG(m_text.size());
    if (m_textLen == 0) return E_FAIL;
    if (pStat) {
        pStat->idChunk = m_nextChunk;
        pStat->breakType = CHUNK_NO_BREAK;
        pStat->flags = CHUNK_TEXT;
        pStat->locale = systemDefaultLocale();
        pStat->attribute.guidPropSet = FMTID_Storage;
        pStat->attribute.psProperty.ulKind = PRSPEC_PROPID;
        pStat->attribute.psProperty.propid = PID_STG_CONTENTS;
        pStat->idChunkSource = m_nextChunk;
        pStat->cwcStartSource = 0;
        pStat->cwcLenSource = 0;
    }
    // The next call sees 2 and answers FILTER_E_END_OF_CHUNKS until Init sets the number back to
    // 1.
    ++m_nextChunk;
    m_delivered = 0;
    return S_OK;
}

HRESULT CTvgFilter::GetText(ULONG* pcwcBuffer, WCHAR* awcBuffer) {
    if (!pcwcBuffer) return E_INVALIDARG;
    if (m_contents && m_textLen != 0 && m_delivered < m_textLen && m_textLen <= m_text.size()) {
        // The length includes the final zero. With 5000 units and a buffer of 4096, the first call
        // gives 4096 and S_OK, the second 904 and FILTER_S_LAST_TEXT, the third 0 and
        // FILTER_E_NO_MORE_TEXT.
        const ULONG n = std::min<ULONG>(*pcwcBuffer, m_textLen - m_delivered);
        if (n > 0 && !awcBuffer) return E_INVALIDARG;
        std::copy_n(m_text.data() + m_delivered, n, awcBuffer);
        m_delivered += n;
        *pcwcBuffer = n;
        if (m_delivered == m_textLen) {
            m_delivered = 0;
            m_textLen = 0;
            return FILTER_S_LAST_TEXT;
        }
        return S_OK;
    }
    *pcwcBuffer = 0;
    return FILTER_E_NO_MORE_TEXT;
}

HRESULT CTvgFilter::GetValue(void** ppPropValue) {
    if (ppPropValue) *ppPropValue = nullptr;
    return FILTER_E_NO_VALUES;
}

HRESULT CTvgFilter::BindRegion(FILTERREGION, REFIID, void** ppunk) {
    if (ppunk) *ppunk = nullptr;
    return E_NOTIMPL;
}

HRESULT CTvgFilter::GetClassID(CLSID* pClassID) {
    if (!pClassID) return E_INVALIDARG;
    *pClassID = CLSID_TvgFilter;
    return S_OK;
}

HRESULT CTvgFilter::IsDirty() { return S_FALSE; }

HRESULT CTvgFilter::Load(const WCHAR* pszFileName, DWORD) {
    try {
        // A null name is stored as an empty path, so a later Init fails with FILTER_E_ACCESS and
        // not with the E_FAIL of a missing Load.
        m_path = std::make_unique<QString>(pszFileName ? QString::fromUtf16(pszFileName) : QString());
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

HRESULT CTvgFilter::Save(const WCHAR*, int) { return E_FAIL; }

HRESULT CTvgFilter::SaveCompleted(const WCHAR*) { return S_OK; }

HRESULT CTvgFilter::GetCurFile(WCHAR** ppszFileName) {
    if (!ppszFileName) return E_INVALIDARG;
    *ppszFileName = nullptr;
    if (!m_path) return E_FAIL;
    const size_t n = size_t(m_path->size());
    // One unit more than the path's length, for the terminating zero. The caller owns the copy.
    auto* copy = static_cast<WCHAR*>(CoTaskMemAlloc((n + 1) * sizeof(WCHAR)));
    if (!copy) return E_OUTOFMEMORY;
    std::copy_n(m_path->utf16(), n, copy);
    copy[n] = 0;
    *ppszFileName = copy;
    return S_OK;
}

// ---------------------------------------------------------------- class object

CTvgFilterCF::CTvgFilterCF() { ++g_objects; }

CTvgFilterCF::~CTvgFilterCF() { --g_objects; }

HRESULT CTvgFilterCF::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_INVALIDARG;
    if (riid == IID_IClassFactory || riid == IID_IUnknown) {
        *ppv = static_cast<IClassFactory*>(this);
        AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

ULONG CTvgFilterCF::AddRef() { return ULONG(++m_refs); }

ULONG CTvgFilterCF::Release() {
    const LONG n = --m_refs;
    if (n == 0) delete this;
    return ULONG(n);
}

HRESULT CTvgFilterCF::CreateInstance(IUnknown* outer, REFIID riid, void** ppv) {
    if (ppv) *ppv = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    auto* filter = new (std::nothrow) CTvgFilter();
    if (!filter) return E_OUTOFMEMORY;
    // The new filter starts with one reference. A successful query adds the caller's, and the
    // Release below drops the first; after a failed query the same Release deletes the filter. The
    // exact error of the query is lost: the caller sees E_UNEXPECTED.
    const HRESULT hr = filter->QueryInterface(riid, ppv);
    filter->asFilter()->Release();
    return hr == S_OK ? S_OK : E_UNEXPECTED;
}

HRESULT CTvgFilterCF::LockServer(int lock) {
    if (lock) ++g_objects;
    else --g_objects;
    return S_OK;
}

} // namespace tvgfilt

using namespace tvgfilt;

extern "C" HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid, void** ppv) {
    if (ppv) *ppv = nullptr;
    if (!(rclsid == CLSID_TvgFilter)) return CLASS_E_CLASSNOTAVAILABLE;
    auto* cf = new (std::nothrow) CTvgFilterCF();
    if (!cf) return E_OUTOFMEMORY;
    // The reference counting is that of CreateInstance: the class object survives the Release only
    // if the query gave the caller a reference.
    const HRESULT hr = cf->QueryInterface(riid, ppv);
    cf->Release();
    return hr == S_OK ? S_OK : E_UNEXPECTED;
}

extern "C" HRESULT DllCanUnloadNow() { return g_objects.load() > 0 ? S_FALSE : S_OK; }
