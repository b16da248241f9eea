// The facade's ownership of work databases, entity objects that hold only while their entity
// stands at its index, and property lists.

#include "automation/base_x.h"
#include "automation/entity_x.h"
#include "automation/prop_ar_x.h"

#include "db/core/base.h"
#include "db/core/base_life.h"
#include "db/core/doc_base.h"
#include "db/core/ent_grp.h"
#include "db/core/int_array.h"
#include "db/core/line.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

CZlLine* modelLine(double x0, double y0, double x1, double y1) {
    auto* l = new CZlLine();
    l->vs() = {x0, y0};
    l->ve() = {x1, y1};
    l->m_wLayer = 1;
    return l;
}

// A database of n lines at the given scale.
void fillLines(CZlBase& db, int n, double s) {
    for (int i = 0; i < n; ++i)
        db.thisEntGrp()->ckInc(modelLine(0, i * s, s, i * s), 1, 0, nullptr);
}

} // namespace

TEST(AutomationFacade, OwnsOnlyWorkDatabases) {
    CZilDocBase doc;
    CZlBase own;
    own.ckSetDbDoc(&doc);
    auto* facade = new CTvBaseX;
    EXPECT_EQ(facade->GetZlBase(), nullptr);
    EXPECT_EQ(facade->thisEntGrp(), nullptr);
    facade->SetModifiedFlag(1); // nothing attached: nothing happens
    facade->Init(&own);
    EXPECT_EQ(facade->thisDbBase(), &own);
    EXPECT_EQ(facade->thisEntGrp(), own.thisEntGrp());
    facade->SetModifiedFlag(1);
    EXPECT_TRUE(doc.IsModified());
    // Work databases replace one another; each is freed by the next Init (LeakSanitizer checks).
    CZlBase* first = own._czNewWorkBb();
    facade->Init(first);
    facade->Init(first); // the same one again is kept
    EXPECT_EQ(facade->GetZlBase(), first);
    fillLines(*first, 3, 1.0);
    CZlBase* second = own._czNewWorkBb();
    facade->Init(second);
    EXPECT_EQ(facade->GetZlBase(), second);
    // Handed over: the facade no longer frees it.
    facade->SetZlBase(nullptr);
    EXPECT_EQ(facade->GetZlBase(), nullptr);
    facade->Init(&own);
    facade->Release(); // own database: not freed
    EXPECT_EQ(own.thisEntGrp()->ckGetEntCn(), 0);
    delete second;
    // A facade dropped while holding a work database frees it.
    auto* other = new CTvBaseX;
    other->Init(own._czNewWorkBb());
    other->Release();
}

TEST(AutomationEntity, ValidOnlyAtItsIndex) {
    for (double s : {1e-3, 1.0, 1e7}) {
        CZlBase db;
        fillLines(db, 3, s);
        EXPECT_EQ(CxEntity::s_ckCreateRefObj(&db, -1), nullptr);
        EXPECT_EQ(CxEntity::s_ckCreateRefObj(&db, 3), nullptr);
        EXPECT_EQ(CxEntity::s_ckCreateRefObj(nullptr, 0), nullptr);
        auto* unbound = new CxEntity;
        EXPECT_FALSE(unbound->_ckIsEntSafe());
        unbound->Release();

        plat::PDispRef obj = plat::PDispRef::adopt(CxEntity::s_ckCreateRefObj(&db, 1));
        auto* ent = static_cast<CxEntity*>(obj.get());
        ASSERT_NE(ent, nullptr);
        EXPECT_TRUE(ent->ckIsKindOf("CxEntity"));
        EXPECT_EQ(ent->ckGetEnt(), db.ckGetEntAt(1));
        EXPECT_TRUE(ent->_ckIsEntSafe());
        // Deleting the entity before it moves it to index 0: no longer valid, although it exists.
        CKIntAr first;
        first.kInc(0);
        ASSERT_EQ(db.thisEntGrp()->ckCmdDel(&first, 0, nullptr, 0), 1);
        EXPECT_EQ(db.ckGetEntAt(0), ent->ckGetEnt());
        EXPECT_FALSE(ent->_ckIsEntSafe());
        // Undone, it stands at its index again.
        USHORT type = 0;
        db.ckOnEditUndo(type);
        EXPECT_TRUE(ent->_ckIsEntSafe());
        // Its own deletion.
        CKIntAr self;
        self.kInc(1);
        ASSERT_EQ(db.thisEntGrp()->ckCmdDel(&self, 0, nullptr, 0), 1);
        EXPECT_FALSE(ent->_ckIsEntSafe());
    }
}

TEST(AutomationPropList, StartsEmptyAndHoldsItems) {
    plat::PDispRef obj = plat::PDispRef::adopt(new CxPropAr);
    auto* props = static_cast<CxPropAr*>(obj.get());
    EXPECT_EQ(props->thisProp().ckGetCn(), 0);
    EXPECT_EQ(props->thisProp().ckAddItem(u"名前", u"値"), 1);
    EXPECT_EQ(props->thisProp().ckAddItem(u"名前", u"x"), 0);
    EXPECT_EQ(props->thisProp().ckGetCn(), 1);
    EXPECT_TRUE(props->ckIsKindOf("CxPropAr"));
    EXPECT_FALSE(props->ckIsKindOf("CxEntity"));
}

TEST(AutomationFacade, WeakDatabaseHandleEndsWithTheDatabase) {
    CZlBaseWeak weak;
    EXPECT_EQ(weak.get(), nullptr);
    uint64_t firstSerial = 0;
    {
        auto db = std::make_unique<CZlBase>();
        weak.reset(db.get());
        firstSerial = ckBaseSerial(db.get());
        EXPECT_NE(firstSerial, 0u);
        EXPECT_EQ(weak.get(), db.get());
    }
    EXPECT_EQ(weak.get(), nullptr);
    // A later database, even at the same address, is not the one the handle named.
    for (int i = 0; i < 8; ++i) {
        auto db = std::make_unique<CZlBase>();
        EXPECT_GT(ckBaseSerial(db.get()), firstSerial);
        EXPECT_EQ(weak.get(), nullptr);
    }
}
