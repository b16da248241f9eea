#include "platform/pdispatch.h"

#include <cstring>
#include <limits>
#include <utility>

namespace plat {

PDispRef::PDispRef(PDispatch* p) : m_p(p) {
    if (m_p)
        m_p->AddRef();
}

PDispRef PDispRef::adopt(PDispatch* p) {
    PDispRef r;
    r.m_p = p;
    return r;
}

PDispRef::PDispRef(const PDispRef& o) : m_p(o.m_p) {
    if (m_p)
        m_p->AddRef();
}

PDispRef::~PDispRef() {
    if (m_p)
        m_p->Release();
}

PVariant PVariant::fromBool(bool v) {
    PVariant r;
    r.vt = PVt::Bool;
    r.b = v;
    return r;
}
PVariant PVariant::fromShort(int16_t v) {
    PVariant r;
    r.vt = PVt::I2;
    r.i2 = v;
    return r;
}
PVariant PVariant::fromLong(int32_t v) {
    PVariant r;
    r.vt = PVt::I4;
    r.i4 = v;
    return r;
}
PVariant PVariant::fromDouble(double v) {
    PVariant r;
    r.vt = PVt::R8;
    r.r8 = v;
    return r;
}
PVariant PVariant::fromString(const QString& v) {
    PVariant r;
    r.vt = PVt::Bstr;
    r.str = v;
    return r;
}
PVariant PVariant::fromObject(PDispRef v) {
    PVariant r;
    r.vt = PVt::Dispatch;
    r.obj = std::move(v);
    return r;
}
PVariant PVariant::refShort(int16_t* p) {
    PVariant r;
    r.vt = PVt::ByRefI2;
    r.pI2 = p;
    return r;
}
PVariant PVariant::refDouble(double* p) {
    PVariant r;
    r.vt = PVt::ByRefR8;
    r.pR8 = p;
    return r;
}
PVariant PVariant::refString(QString* p) {
    PVariant r;
    r.vt = PVt::ByRefBstr;
    r.pStr = p;
    return r;
}
PVariant PVariant::refArray(std::vector<double>* p) {
    PVariant r;
    r.vt = PVt::ArrayR8ByRef;
    r.pArr = p;
    return r;
}

double* pPointArg(const PVariant& v, size_t count) {
    if (v.vt != PVt::ArrayR8ByRef || !v.pArr || v.pArr->size() < count)
        return nullptr;
    return v.pArr->data();
}

namespace {

int g_pLockCount = 0;

std::function<void()>& pLastUnlockHook() {
    static std::function<void()> hook;
    return hook;
}

} // namespace

void pLockApp() { ++g_pLockCount; }

void pUnlockApp() {
    if (g_pLockCount > 0)
        --g_pLockCount;
    if (g_pLockCount == 0 && pLastUnlockHook())
        pLastUnlockHook()();
}

int pLockCount() { return g_pLockCount; }

std::function<void()> pSetLastUnlockHook(std::function<void()> hook) {
    return std::exchange(pLastUnlockHook(), std::move(hook));
}

PDispatch::~PDispatch() = default;

void PDispatch::OnFinalRelease() { delete this; }

ULONG PDispatch::AddRef() { return ++m_refs; }

ULONG PDispatch::Release() {
    const ULONG left = --m_refs;
    if (left == 0)
        OnFinalRelease();
    return left;
}

const PMember* PDispatch::ckMember(const PClassInfo& info, LONG dispid) {
    if (dispid < 1 || size_t(dispid) > info.members.size())
        return nullptr;
    return &info.members[size_t(dispid) - 1];
}

LONG PDispatch::GetIDsOfNames(const QString& name) const {
    const PClassInfo& info = ckClassInfo();
    for (size_t i = 0; i < info.members.size(); ++i) {
        if (name.compare(QLatin1String(info.members[i].name), Qt::CaseInsensitive) == 0)
            return LONG(i + 1);
    }
    return P_DISPID_UNKNOWN;
}

bool PDispatch::ckIsKindOf(const char* className) const {
    for (const PClassInfo* c = &ckClassInfo(); c; c = c->base) {
        if (std::strcmp(c->className, className) == 0)
            return true;
    }
    return false;
}

namespace {

bool pdIntegerOf(const PVariant& v, int64_t& out) {
    switch (v.vt) {
    case PVt::I2: out = v.i2; return true;
    case PVt::I4: out = v.i4; return true;
    default: return false;
    }
}

// The argument converted to a parameter's kind; false when the kinds do not match.
bool pdConvertArg(const PVariant& in, const PParam& p, PVariant& out) {
    int64_t n = 0;
    switch (p.kind) {
    case PKind::Bool:
        if (in.vt == PVt::Bool) {
            out = PVariant::fromBool(in.b);
            return true;
        }
        if (pdIntegerOf(in, n)) {
            out = PVariant::fromBool(n != 0);
            return true;
        }
        return false;
    case PKind::Short:
        if (!pdIntegerOf(in, n) || n < std::numeric_limits<int16_t>::min() || n > std::numeric_limits<int16_t>::max())
            return false;
        out = PVariant::fromShort(int16_t(n));
        return true;
    case PKind::Long:
        if (!pdIntegerOf(in, n))
            return false;
        out = PVariant::fromLong(int32_t(n));
        return true;
    case PKind::Double:
        if (in.vt == PVt::R8) {
            out = PVariant::fromDouble(in.r8);
            return true;
        }
        if (pdIntegerOf(in, n)) {
            out = PVariant::fromDouble(double(n));
            return true;
        }
        return false;
    case PKind::String:
        if (in.vt != PVt::Bstr)
            return false;
        out = in;
        return true;
    case PKind::Object:
        if (in.vt != PVt::Dispatch)
            return false;
        if (p.className && (!in.obj || !in.obj->ckIsKindOf(p.className)))
            return false;
        out = in;
        return true;
    case PKind::OutShort:
        if (in.vt != PVt::ByRefI2 || !in.pI2)
            return false;
        out = in;
        return true;
    case PKind::OutDouble:
        if (in.vt != PVt::ByRefR8 || !in.pR8)
            return false;
        out = in;
        return true;
    case PKind::OutString:
        if (in.vt != PVt::ByRefBstr || !in.pStr)
            return false;
        out = in;
        return true;
    case PKind::Point:
    case PKind::Variant:
        out = in;
        return true;
    case PKind::Void:
        return false;
    }
    return false;
}

} // namespace

PHResult PDispatch::invoke(LONG dispid, PInvokeKind kind, PArgs args, PVariant* result) {
    const PMember* m = ckMember(ckClassInfo(), dispid);
    if (!m)
        return P_E_MEMBERNOTFOUND;
    PVariant scratch;
    PVariant& res = result ? *result : scratch;
    res = PVariant();
    // The object stays alive while its member runs, whatever the member releases.
    PDispRef keep(this);
    switch (kind) {
    case PInvokeKind::Method: {
        if (m->access != PAccess::Method)
            return P_E_MEMBERNOTFOUND;
        if (args.size() != m->paramCount)
            return args.size() < m->paramCount ? P_E_PARAMNOTOPTIONAL : P_E_BADPARAMCOUNT;
        std::vector<PVariant> conv(args.size());
        for (size_t i = 0; i < args.size(); ++i) {
            if (!pdConvertArg(args[i], m->params[i], conv[i]))
                return P_E_TYPEMISMATCH;
        }
        return m->call(*this, PArgs(conv), res);
    }
    case PInvokeKind::Get:
        if (m->access == PAccess::Method)
            return P_E_MEMBERNOTFOUND;
        if (!args.empty())
            return P_E_BADPARAMCOUNT;
        return m->call(*this, PArgs(), res);
    case PInvokeKind::Put: {
        if (m->access != PAccess::GetPut || !m->put)
            return P_E_MEMBERNOTFOUND;
        if (args.size() != 1)
            return P_E_BADPARAMCOUNT;
        PVariant v;
        if (!pdConvertArg(args[0], PParam{m->result}, v))
            return P_E_TYPEMISMATCH;
        return m->put(*this, v);
    }
    }
    return P_E_MEMBERNOTFOUND;
}

PHResult PDispatch::invoke(const QString& name, PInvokeKind kind, PArgs args, PVariant* result) {
    const LONG id = GetIDsOfNames(name);
    if (id == P_DISPID_UNKNOWN)
        return P_E_UNKNOWNNAME;
    return invoke(id, kind, args, result);
}

} // namespace plat
