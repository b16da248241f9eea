#pragma once
// The automation list of integers (entity indexes).

#include "db/core/int_array.h"
#include "platform/pdispatch.h"

#include <vector>

class CXIntAr : public plat::PDispatch {
public:
    static const plat::PClassInfo s_info;

    CXIntAr();
    const plat::PClassInfo& ckClassInfo() const override { return s_info; }

    CKUIntArray& thisArray() { return m_ar; }
    const CKUIntArray& thisArray() const { return m_ar; }

    // The values as an index list of a group of entCount entities: sorted ascending; false
    // (out empty) when the list is empty, or a value is negative or not below entCount.
    bool ckToIndexList(long entCount, std::vector<int>& out) const;
    // The same into the database's index list.
    bool ckToIndexList(long entCount, CKIntAr& out) const;
    // The index list of an argument holding a CXIntAr, each index once; false for any other
    // argument or a list ckToIndexList refuses.
    static bool s_ckIndexListOf(const plat::PVariant& v, long entCount, std::vector<int>& out);

private:
    CKUIntArray m_ar;
};
