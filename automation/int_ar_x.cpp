/*
 * Lets automation clients build a list of unsigned integers and lets C++ callers take it as entity
 * indexes. A client call reaches a handler through the member table; the handler casts the
 * dispatch object back to its class and works on the one array inside it. Allocation failures in
 * the growing calls are turned into an error code, so they do not leave a handler as an exception.
 * The index-list functions read that same array, sort a copy and check it against an entity count.
 */
#include "automation/int_ar_x.h"

#include <algorithm>
#include <new>

using plat::PArgs;
using plat::PDispatch;
using plat::PHResult;
using plat::PKind;
using plat::PVariant;

namespace {

CKUIntArray& xiAr(PDispatch& self) { return static_cast<CXIntAr&>(self).thisArray(); }

PHResult xiGetSize(PDispatch& self, PArgs, PVariant& r) {
    r = PVariant::fromLong(xiAr(self).GetSize());
    return plat::P_S_OK;
}

PHResult xiSetSize(PDispatch& self, PArgs a, PVariant&) {
    if (a[0].i4 < 0)
        return plat::P_E_INVALIDARG;
    try {
        xiAr(self).SetSize(a[0].i4);
    } catch (const std::bad_alloc&) {
        return plat::P_E_OUTOFMEMORY;
    }
    return plat::P_S_OK;
}

PHResult xiRemoveAll(PDispatch& self, PArgs, PVariant&) {
    xiAr(self).RemoveAll();
    return plat::P_S_OK;
}

// An index outside the array answers -1 with a success status, so a client cannot tell it from a
// stored 4294967295, which also reads back as -1.
PHResult xiGetAt(PDispatch& self, PArgs a, PVariant& r) {
    const CKUIntArray& ar = xiAr(self);
    const int i = a[0].i4;
    r = PVariant::fromLong(i >= 0 && i < ar.GetSize() ? int32_t(ar.GetAt(i)) : -1);
    return plat::P_S_OK;
}

// An index outside the array is ignored and still reported as success; SetAtGrow is the call that
// enlarges.
PHResult xiSetAt(PDispatch& self, PArgs a, PVariant&) {
    CKUIntArray& ar = xiAr(self);
    const int i = a[0].i4;
    if (i >= 0 && i < ar.GetSize())
        ar[i] = UINT(a[1].i4);
    return plat::P_S_OK;
}

PHResult xiSetAtGrow(PDispatch& self, PArgs a, PVariant&) {
    CKUIntArray& ar = xiAr(self);
    const int i = a[0].i4;
    if (i < 0)
        return plat::P_E_INVALIDARG;
    try {
        if (i >= ar.GetSize())
            ar.SetSize(i + 1);
    } catch (const std::bad_alloc&) {
        return plat::P_E_OUTOFMEMORY;
    }
    ar[i] = UINT(a[1].i4);
    return plat::P_S_OK;
}

PHResult xiAdd(PDispatch& self, PArgs a, PVariant& r) {
    try {
        r = PVariant::fromLong(xiAr(self).ckAdd(UINT(a[0].i4)));
    } catch (const std::bad_alloc&) {
        return plat::P_E_OUTOFMEMORY;
    }
    return plat::P_S_OK;
}

PHResult xiMakeArrayMinMax(PDispatch& self, PArgs a, PVariant& r) {
    // Counted in 64 bits because the span of two longs can exceed an int: -2000000000 to
    // 2000000000 gives 4000000001, which is refused with 0. A reversed range such as 7 to 3 gives
    // -3 and is refused too.
    const int64_t n = int64_t(a[1].i4) - int64_t(a[0].i4) + 1;
    int made = 0;
    if (n > 0 && n <= 0x7FFFFFFF) {
        // Built aside, so a failed or empty result leaves the client's array as it was.
        CKUIntArray next;
        try {
            made = next.MakeArrayMinMax(a[0].i4, a[1].i4);
        } catch (const std::bad_alloc&) {
            return plat::P_E_OUTOFMEMORY;
        }
        if (made > 0)
            xiAr(self) = std::move(next);
    }
    r = PVariant::fromLong(made);
    return plat::P_S_OK;
}

const plat::PMember kXiMembers[] = {
    plat::pMethod("GetSize", PKind::Long, {}, xiGetSize),
    plat::pMethod("SetSize", PKind::Void, {{PKind::Long}}, xiSetSize),
    plat::pMethod("RemoveAll", PKind::Void, {}, xiRemoveAll),
    plat::pMethod("GetAt", PKind::Long, {{PKind::Long}}, xiGetAt),
    plat::pMethod("SetAt", PKind::Void, {{PKind::Long}, {PKind::Long}}, xiSetAt),
    plat::pMethod("SetAtGrow", PKind::Void, {{PKind::Long}, {PKind::Long}}, xiSetAtGrow),
    plat::pMethod("Add", PKind::Long, {{PKind::Long}}, xiAdd),
    plat::pMethod("MakeArrayMinMax", PKind::Long, {{PKind::Long}, {PKind::Long}}, xiMakeArrayMinMax),
};

} // namespace

const plat::PClassInfo CXIntAr::s_info{"CXIntAr", nullptr, kXiMembers};

CXIntAr::CXIntAr() = default;

bool CXIntAr::ckToIndexList(long entCount, std::vector<int>& out) const {
    out.clear();
    const int n = m_ar.GetSize();
    if (n <= 0)
        return false;
    out.reserve(size_t(n));
    for (int i = 0; i < n; ++i)
        out.push_back(int(m_ar.GetAt(i)));
    // After sorting, the two ends decide for the whole list: 7, 2, 2 becomes 2, 2, 7, which passes
    // for 10 entities and fails for 7. Duplicates stay in.
    std::sort(out.begin(), out.end());
    if (out.front() < 0 || out.back() >= entCount) {
        out.clear();
        return false;
    }
    return true;
}

bool CXIntAr::ckToIndexList(long entCount, CKIntAr& out) const {
    std::vector<int> list;
    // On failure the caller's list is not touched, unlike the vector form, which empties it.
    if (!ckToIndexList(entCount, list))
        return false;
    out.kCopy(int(list.size()), list.data());
    return true;
}

bool CXIntAr::s_ckIndexListOf(const plat::PVariant& v, long entCount, std::vector<int>& out) {
    const auto* list = dynamic_cast<const CXIntAr*>(v.obj.get());
    out.clear();
    if (!list || !list->ckToIndexList(entCount, out)) return false;
    // unique drops neighbouring repeats, which is enough because the list is sorted: 2, 2, 7
    // becomes 2, 7.
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return true;
}
