#pragma once
// The search filter of native drawing and symbol files: a filter object that hands an
// indexer one text chunk per file (file attributes, drawing properties, entity properties,
// symbol and block names), its class object and the library's exports.

#include "searchfilter/com_types.h"

#include <QString>

#include <atomic>
#include <memory>
#include <vector>

namespace plat {
class CFile;
}

namespace tvgfilt {

// The text buffer: UTF-16 strings, each appended with its terminating zero; the separator
// of a later string replaces the zero before it. It grows geometrically.
class CKeyStrArray {
public:
    // Nothing happens for an empty string.
    void append(const QString& s, char16_t separator = u' ');
    void clear() { m_units.clear(); }
    size_t size() const { return m_units.size(); }
    const char16_t* data() const { return m_units.data(); }

private:
    std::vector<char16_t> m_units;
};

// The texts of a native drawing or symbol file into out (emptied first). false when the file
// cannot be read up to and including its entity count, or when it holds no file attributes.
bool ckExtractTvgText(plat::CFile* file, bool symbolFile, CKeyStrArray& out);
// Symbol files: longer than four characters and ending in ".syd" or ".syw", any case.
bool ckIsSymbolPath(const QString& path);

// The live filter and class objects and the server locks of the process.
LONG objectCount();

class CTvgFilter final : public IFilter, public IPersistFile {
public:
    CTvgFilter();
    CTvgFilter(const CTvgFilter&) = delete;
    CTvgFilter& operator=(const CTvgFilter&) = delete;

    // IFilter side (and the object's own reference counting).
    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT Init(ULONG grfFlags, ULONG cAttributes, const FULLPROPSPEC* aAttributes, ULONG* pFlags) override;
    HRESULT GetChunk(STAT_CHUNK* pStat) override;
    HRESULT GetText(ULONG* pcwcBuffer, WCHAR* awcBuffer) override;
    HRESULT GetValue(void** ppPropValue) override;
    HRESULT BindRegion(FILTERREGION origPos, REFIID riid, void** ppunk) override;
    // IPersistFile side.
    HRESULT GetClassID(CLSID* pClassID) override;
    HRESULT IsDirty() override;
    HRESULT Load(const WCHAR* pszFileName, DWORD dwMode) override;
    HRESULT Save(const WCHAR* pszFileName, int fRemember) override;
    HRESULT SaveCompleted(const WCHAR* pszFileName) override;
    HRESULT GetCurFile(WCHAR** ppszFileName) override;

    IFilter* asFilter() { return this; }
    IPersistFile* asPersistFile() { return this; }

private:
    ~CTvgFilter();

    std::unique_ptr<plat::CFile> m_file;
    CKeyStrArray m_text;
    std::atomic<LONG> m_refs{1};
    std::unique_ptr<QString> m_path;
    ULONG m_textLen = 0;
    ULONG m_delivered = 0;
    ULONG m_nextChunk = 1;
    bool m_contents = false;
    bool m_textEmpty = false;
};

class CTvgFilterCF final : public IClassFactory {
public:
    CTvgFilterCF();
    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override;
    HRESULT LockServer(int lock) override;

private:
    ~CTvgFilterCF();
    std::atomic<LONG> m_refs{1};
};

// The system default locale a chunk reports.
DWORD systemDefaultLocale();
// Tests: registration as on a new platform (1: only links to existing ProgIDs and classes),
// an older one (0: creates them), or as the system says (-1: new).
void setRegisterPlatformForTests(int newPlatformOrMinus1);

} // namespace tvgfilt

extern "C" {
tvgfilt::HRESULT DllGetClassObject(tvgfilt::REFCLSID rclsid, tvgfilt::REFIID riid, void** ppv);
tvgfilt::HRESULT DllCanUnloadNow();
tvgfilt::HRESULT DllRegisterServer();
tvgfilt::HRESULT DllUnregisterServer();
}
