// The facade's FindEntAll and SelOnArray over 100,000 lines, called by name as a client calls
// them, each beside the group's own search and selection called directly (the floor).

#include "automation/base_x.h"
#include "automation/ent_attr_x.h"
#include "automation/int_ar_x.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/line.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// Runs one search and one selection over a shared drawing, each through the facade and directly on
// the group. The rig is built on first use and kept for all four benchmarks, so a benchmark that
// changes it must put it back. Each pass checks the resulting count, so a call that did nothing
// cannot pass as a fast one.
constexpr int kCount = 100000;

// 100,000 lines, every other one on layer 2; a facade over them.
struct SelRig {
    std::unique_ptr<CZlBase> db = std::make_unique<CZlBase>(1);
    CTvBaseX* facade = new CTvBaseX;
    CxEntAttr* attr = new CxEntAttr;
    CXIntAr* list = new CXIntAr;

    SelRig() {
        for (int i = 0; i < kCount; ++i) {
            auto* l = new CZlLine(_CZlEntAttr(), tagDVT2D{0.0, double(i)}, tagDVT2D{100.0, double(i)});
            // Even i go on layer 1 and odd i on layer 2, which leaves 50,000 lines for the search
            // to find.
            l->m_wLayer = WORD(1 + i % 2);
            db->thisEntGrp()->ckInc(l, 1, 0, nullptr);
        }
        facade->SetZlBase(db.get());
        attr->thisAttr().m_wLayer = 2;
        // Marks the layer as an attribute to compare; the value 2 set above is what it is compared
        // with.
        attr->thisMap().m_by[_CZlEntAttrMAP::LAYER] |= ZLMAP_CHECKED;
        // Puts in the 50,000 even indexes, which are the lines on layer 1, so the list is not
        // empty when the first search receives it.
        for (int i = 0; i < kCount; i += 2) list->thisArray().Add(UINT(i));
    }
    // Releases the objects made with new. The drawing is a member and is destroyed after this
    // body, so it outlives the facade that points to it.
    ~SelRig() {
        list->Release();
        attr->Release();
        facade->Release();
    }
    // args is the function's own copy and lives until invoke returns, as PArgs is made over it.
    // Callers judge success by the value returned.
    plat::PVariant call(const char* name, std::vector<plat::PVariant> args) {
        plat::PVariant r;
        facade->invoke(QString::fromLatin1(name), plat::PInvokeKind::Method, plat::PArgs(args), &r);
        return r;
    }
};

SelRig& rig() {
    static SelRig r;
    return r;
}

void BM_FacadeFindEntAll100k(benchmark::State& state) {
    SelRig& r = rig();
    for (auto _ : state) {
        const plat::PVariant n =
            r.call("FindEntAll", {plat::PVariant::fromObject(plat::PDispRef(r.list)),
                                  plat::PVariant::fromObject(plat::PDispRef(r.attr)), plat::PVariant::fromShort(0)});
        if (n.i4 != kCount / 2) state.SkipWithError("wrong count");
    }
}
BENCHMARK(BM_FacadeFindEntAll100k)->Unit(benchmark::kMillisecond);

void BM_GroupFindEntAll100k(benchmark::State& state) {
    SelRig& r = rig();
    CKUIntArray out;
    for (auto _ : state)
        if (r.db->thisEntGrp()->ckFindEntAll(out, r.attr->thisAttr(), r.attr->thisMap(), 0) != kCount / 2)
            state.SkipWithError("wrong count");
}
BENCHMARK(BM_GroupFindEntAll100k)->Unit(benchmark::kMillisecond);

void BM_FacadeSelOnArray100k(benchmark::State& state) {
    SelRig& r = rig();
    // Sets the rig's list aside and puts it back at the end, so the search benchmark meets its own
    // list and the destructor releases the right object.
    CXIntAr* list = r.list;
    r.list = new CXIntAr;
    // Fills in every index from the highest down, 99999 to 0; the direct benchmark uses the same
    // order.
    for (int i = 0; i < kCount; ++i) r.list->thisArray().Add(UINT(kCount - 1 - i));
    for (auto _ : state) {
        const plat::PVariant ok = r.call(
            "SelOnArray", {plat::PVariant::fromObject(plat::PDispRef(r.list)), plat::PVariant::fromBool(false)});
        if (!ok.b || r.db->thisEntGrp()->ckGetSelCn() != kCount) state.SkipWithError("not all selected");
    }
    r.list->Release();
    r.list = list;
}
BENCHMARK(BM_FacadeSelOnArray100k)->Unit(benchmark::kMillisecond);

void BM_GroupSelOnArray100k(benchmark::State& state) {
    SelRig& r = rig();
    std::vector<int> list;
    for (int i = 0; i < kCount; ++i) list.push_back(kCount - 1 - i);
    for (auto _ : state)
        if (!r.db->thisEntGrp()->ckSelOnArray(kCount, list.data(), 1) ||
            r.db->thisEntGrp()->ckGetSelCn() != kCount)
            state.SkipWithError("not all selected");
}
BENCHMARK(BM_GroupSelOnArray100k)->Unit(benchmark::kMillisecond);

} // namespace
