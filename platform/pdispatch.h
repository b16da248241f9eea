#pragma once
// Late-bound automation objects. Each class has one static member table of
// {name, access, parameter kinds, result kind}; a member's dispatch id is its 1-based position in
// the table, names match without regard to case, and the argument kinds are checked before the
// member runs. In-process callers use invoke(); the session-bus bridge calls the same entry.

#include "platform/win_types.h"

#include <QString>
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace plat {

// Results of the dispatch entry, with the values automation clients know.
using PHResult = int32_t;
inline constexpr PHResult P_S_OK = 0;
inline constexpr PHResult P_E_FAIL = int32_t(0x80004005u);
inline constexpr PHResult P_E_INVALIDARG = int32_t(0x80070057u);
inline constexpr PHResult P_E_OUTOFMEMORY = int32_t(0x8007000Eu);
inline constexpr PHResult P_E_MEMBERNOTFOUND = int32_t(0x80020003u);
inline constexpr PHResult P_E_TYPEMISMATCH = int32_t(0x80020005u);
inline constexpr PHResult P_E_UNKNOWNNAME = int32_t(0x80020006u);
inline constexpr PHResult P_E_BADPARAMCOUNT = int32_t(0x8002000Eu);
inline constexpr PHResult P_E_PARAMNOTOPTIONAL = int32_t(0x8002000Fu);
inline constexpr LONG P_DISPID_UNKNOWN = -1;

class PDispatch;

// A counted reference to a dispatch object (AddRef on copy, Release on drop).
class PDispRef {
public:
    PDispRef() = default;
    explicit PDispRef(PDispatch* p); // adds a reference
    static PDispRef adopt(PDispatch* p); // takes over a reference the caller holds
    PDispRef(const PDispRef& o);
    PDispRef(PDispRef&& o) noexcept : m_p(o.m_p) { o.m_p = nullptr; }
    PDispRef& operator=(PDispRef o) noexcept {
        std::swap(m_p, o.m_p);
        return *this;
    }
    ~PDispRef();
    PDispatch* get() const { return m_p; }
    PDispatch* operator->() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }
    // Hands the reference to the caller.
    PDispatch* detach() {
        PDispatch* p = m_p;
        m_p = nullptr;
        return p;
    }

private:
    PDispatch* m_p = nullptr;
};

// Variant types, numbered as automation numbers them.
enum class PVt : uint16_t {
    Empty = 0,
    I2 = 2,
    I4 = 3,
    R8 = 5,
    Bstr = 8,
    Dispatch = 9,
    Bool = 11,
    ByRefI2 = 0x4002,
    ByRefR8 = 0x4005,
    ByRefBstr = 0x4008,
    ArrayR8ByRef = 0x6005, // an array of doubles by reference, written back to the caller
};

// One argument or result. By-reference kinds point at storage the caller keeps alive for the call.
struct PVariant {
    PVt vt = PVt::Empty;
    bool b = false;
    int16_t i2 = 0;
    int32_t i4 = 0;
    double r8 = 0.0;
    QString str;
    PDispRef obj;
    int16_t* pI2 = nullptr;
    double* pR8 = nullptr;
    QString* pStr = nullptr;
    std::vector<double>* pArr = nullptr;

    PVariant() = default;
    static PVariant fromBool(bool v);
    static PVariant fromShort(int16_t v);
    static PVariant fromLong(int32_t v);
    static PVariant fromDouble(double v);
    static PVariant fromString(const QString& v);
    static PVariant fromObject(PDispRef v);
    static PVariant refShort(int16_t* p);
    static PVariant refDouble(double* p);
    static PVariant refString(QString* p);
    static PVariant refArray(std::vector<double>* p);
};

// Parameter and result kinds of a member.
enum class PKind : uint8_t {
    Void,      // no result
    Bool,
    Short,
    Long,
    Double,
    String,
    Object,    // a dispatch object; as a parameter of the class named in PParam::className
    OutShort,  // by reference, written by the member
    OutDouble,
    OutString,
    Point,     // point argument: any variant is accepted; one that is not an array of doubles
               // by reference, or too short, counts as missing
    Variant,   // any variant, interpreted by the member (entity arguments)
};

struct PParam {
    PKind kind = PKind::Void;
    const char* className = nullptr; // Object parameters: the class (or a base) the object must be
};

// Parameter kinds of the member tables.
namespace pk {
inline constexpr PParam kS{PKind::Short};
inline constexpr PParam kL{PKind::Long};
inline constexpr PParam kB{PKind::Bool};
inline constexpr PParam kD{PKind::Double};
inline constexpr PParam kT{PKind::String};
inline constexpr PParam kO{PKind::Object}; // any object: the member checks its class
inline constexpr PParam kV{PKind::Point};  // an array of doubles by reference
inline constexpr PParam kVar{PKind::Variant};
inline constexpr PParam kOutS{PKind::OutShort};
inline constexpr PParam kOutD{PKind::OutDouble};
inline constexpr PParam kOutT{PKind::OutString};
} // namespace pk

enum class PAccess : uint8_t { Method, Get, GetPut };

// What invoke() asks of a member.
enum class PInvokeKind : uint8_t { Method = 1, Get = 2, Put = 4 };

using PArgs = std::span<PVariant>;
// A method or a property read. The arguments have the kinds of the table (converted where a
// number of another width was given); result is set to the result kind before the call.
using PCallFn = PHResult (*)(PDispatch& self, PArgs args, PVariant& result);
// A property write; the value has the property's kind.
using PPutFn = PHResult (*)(PDispatch& self, const PVariant& value);

struct PMember {
    const char* name;
    PAccess access;
    PKind result;        // result of a method or the type of a property
    std::array<PParam, 16> params{};
    uint8_t paramCount = 0;
    PCallFn call = nullptr;
    PPutFn put = nullptr;
};

// A member table, with the class name used to check object parameters.
struct PClassInfo {
    const char* className;
    const PClassInfo* base; // for object checks: an object is also of its base classes
    std::span<const PMember> members;
};

// Builds a table row: PMember{...} with the parameter list written inline.
constexpr PMember pMethod(const char* name, PKind result, std::initializer_list<PParam> params, PCallFn call) {
    PMember m{name, PAccess::Method, result, {}, 0, call, nullptr};
    for (const PParam& p : params)
        m.params[m.paramCount++] = p;
    return m;
}
constexpr PMember pGet(const char* name, PKind type, PCallFn get) {
    return PMember{name, PAccess::Get, type, {}, 0, get, nullptr};
}
constexpr PMember pGetPut(const char* name, PKind type, PCallFn get, PPutFn put) {
    return PMember{name, PAccess::GetPut, type, {}, 0, get, put};
}

class PDispatch {
public:
    PDispatch() = default;
    PDispatch(const PDispatch&) = delete;
    PDispatch& operator=(const PDispatch&) = delete;

    virtual const PClassInfo& ckClassInfo() const = 0;

    ULONG AddRef();
    // Drops a reference; the last one calls OnFinalRelease (by default the object deletes itself).
    ULONG Release();
    ULONG ckRefCount() const { return m_refs.load(); }

    // The dispatch id of a member name (case-insensitive), or P_DISPID_UNKNOWN.
    LONG GetIDsOfNames(const QString& name) const;
    // Runs member `dispid` after checking the access and the arguments. Arguments are given in
    // the member's order. A by-reference argument is written through its pointer.
    PHResult invoke(LONG dispid, PInvokeKind kind, PArgs args, PVariant* result);
    // The same by name.
    PHResult invoke(const QString& name, PInvokeKind kind, PArgs args, PVariant* result);

    // Whether the object is of the named class or one of its bases.
    bool ckIsKindOf(const char* className) const;

    // The table's entry for an id, or null.
    static const PMember* ckMember(const PClassInfo& info, LONG dispid);

protected:
    virtual ~PDispatch();
    virtual void OnFinalRelease();

private:
    std::atomic<ULONG> m_refs{1};
};

// The doubles of a point argument: null unless the variant is an array of doubles by reference
// holding at least `count` values.
double* pPointArg(const PVariant& v, size_t count);

// The process-wide lock count of live automation objects that keep the program running. The
// unlock that brings it to 0 calls the hook the program installed (it may end the program).
void pLockApp();
void pUnlockApp();
int pLockCount();
// Installs the last-unlock hook; returns the previous one.
std::function<void()> pSetLastUnlockHook(std::function<void()> hook);

} // namespace plat
