#pragma once
// The small set of component-object types the search filter speaks: identifiers, result
// codes, reference-counted interfaces and the filter's chunk and attribute records.

#include "platform/win_types.h"

#include <cstdint>
#include <cstring>

namespace tvgfilt {

using HRESULT = int32_t;

struct GUID {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
    bool operator==(const GUID& o) const { return std::memcmp(this, &o, sizeof(GUID)) == 0; }
};
using IID = GUID;
using CLSID = GUID;
using REFIID = const IID&;
using REFCLSID = const CLSID&;

// Result codes.
constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = HRESULT(0x80004001);
constexpr HRESULT E_NOINTERFACE = HRESULT(0x80004002);
constexpr HRESULT E_FAIL = HRESULT(0x80004005);
constexpr HRESULT E_UNEXPECTED = HRESULT(0x8000FFFF);
constexpr HRESULT E_OUTOFMEMORY = HRESULT(0x8007000E);
constexpr HRESULT E_INVALIDARG = HRESULT(0x80070057);
constexpr HRESULT CLASS_E_NOAGGREGATION = HRESULT(0x80040110);
constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = HRESULT(0x80040111);
constexpr HRESULT SELFREG_E_CLASS = HRESULT(0x80040201);
constexpr HRESULT FILTER_E_END_OF_CHUNKS = HRESULT(0x80041700);
constexpr HRESULT FILTER_E_NO_MORE_TEXT = HRESULT(0x80041701);
constexpr HRESULT FILTER_E_ACCESS = HRESULT(0x80041703);
constexpr HRESULT FILTER_E_NO_VALUES = HRESULT(0x80041706);
constexpr HRESULT FILTER_S_LAST_TEXT = HRESULT(0x00041709);

// Init flags and answers.
constexpr ULONG IFILTER_INIT_APPLY_INDEX_ATTRIBUTES = 0x10;
constexpr ULONG IFILTER_FLAGS_OLE_PROPERTIES = 1;

// Chunk description.
enum CHUNK_BREAKTYPE { CHUNK_NO_BREAK = 0, CHUNK_EOW = 1, CHUNK_EOS = 2, CHUNK_EOP = 3, CHUNK_EOC = 4 };
enum CHUNKSTATE { CHUNK_TEXT = 1, CHUNK_VALUE = 2, CHUNK_FILTER_OWNED_VALUE = 4 };
constexpr ULONG PRSPEC_LPWSTR = 0;
constexpr ULONG PRSPEC_PROPID = 1;

struct PROPSPEC {
    ULONG ulKind = PRSPEC_PROPID;
    union {
        uint32_t propid;
        const WCHAR* lpwstr;
    };
};
struct FULLPROPSPEC {
    GUID guidPropSet;
    PROPSPEC psProperty;
};
struct STAT_CHUNK {
    ULONG idChunk;
    CHUNK_BREAKTYPE breakType;
    CHUNKSTATE flags;
    DWORD locale;
    FULLPROPSPEC attribute;
    ULONG idChunkSource;
    ULONG cwcStartSource;
    ULONG cwcLenSource;
};
struct FILTERREGION {
    ULONG idChunk;
    ULONG cwcStart;
    ULONG cwcExtent;
};

// Identifiers.
constexpr GUID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
constexpr GUID IID_IClassFactory = {0x00000001, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
constexpr GUID IID_IPersist = {0x0000010C, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
constexpr GUID IID_IPersistFile = {0x0000010B, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
constexpr GUID IID_IFilter = {0x89BCB740, 0x6119, 0x101A, {0xBC, 0xB7, 0x00, 0xDD, 0x01, 0x06, 0x55, 0xAF}};
constexpr GUID FMTID_Storage = {0xB725F130, 0x47EF, 0x101A, {0xA5, 0xF1, 0x02, 0x60, 0x8C, 0x9E, 0xEB, 0xAC}};
constexpr uint32_t PID_STG_CONTENTS = 19;
// The filter's class.
constexpr GUID CLSID_TvgFilter = {0x3D4DAA40, 0x8B2B, 0x11D1, {0x8F, 0xC3, 0x31, 0x68, 0xF3, 0xB8, 0xA5, 0x33}};

// Reference-counted interfaces, in their slot order.
struct IUnknown {
    virtual HRESULT QueryInterface(REFIID riid, void** ppv) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    ~IUnknown() = default;
};

struct IClassFactory : IUnknown {
    virtual HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) = 0;
    virtual HRESULT LockServer(int lock) = 0;

protected:
    ~IClassFactory() = default;
};

struct IFilter : IUnknown {
    virtual HRESULT Init(ULONG grfFlags, ULONG cAttributes, const FULLPROPSPEC* aAttributes, ULONG* pFlags) = 0;
    virtual HRESULT GetChunk(STAT_CHUNK* pStat) = 0;
    virtual HRESULT GetText(ULONG* pcwcBuffer, WCHAR* awcBuffer) = 0;
    virtual HRESULT GetValue(void** ppPropValue) = 0;
    virtual HRESULT BindRegion(FILTERREGION origPos, REFIID riid, void** ppunk) = 0;

protected:
    ~IFilter() = default;
};

struct IPersist : IUnknown {
    virtual HRESULT GetClassID(CLSID* pClassID) = 0;

protected:
    ~IPersist() = default;
};

struct IPersistFile : IPersist {
    virtual HRESULT IsDirty() = 0;
    virtual HRESULT Load(const WCHAR* pszFileName, DWORD dwMode) = 0;
    virtual HRESULT Save(const WCHAR* pszFileName, int fRemember) = 0;
    virtual HRESULT SaveCompleted(const WCHAR* pszFileName) = 0;
    virtual HRESULT GetCurFile(WCHAR** ppszFileName) = 0;

protected:
    ~IPersistFile() = default;
};

// The task allocator of returned strings.
void* CoTaskMemAlloc(size_t bytes);
void CoTaskMemFree(void* p);

} // namespace tvgfilt
