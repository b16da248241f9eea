#pragma once
// Shared set-up of the command-dispatch tests: the application of the service tests with its
// three drawings, and recording operations made for every class of the command table, which
// note their class, constructor arguments and how they were started.

#include "appsvc_support.h"

#include "cmd/app/cmd_table.h"
#include "cmd/ops/core/op_interupt.h"
#include "cmd/ops/core/op_select.h"
#include "cmd/ops/core/operate.h"
#include "cmd/pages/sheet_frame.h"
#include "db/core/ent_grp.h"
#include "db/core/line.h"

#include <QCoreApplication>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace dispatchtest {

using tvtest::spin;

// What one recording operation saw.
struct Made {
    std::string cls;
    std::vector<int> args;
    // ckInitialize's arguments (cmdId 0 until it ran).
    CZilDoc* doc = nullptr;
    CZilDoc* srcDoc = nullptr;
    CZlBase* base = nullptr;
    int cmdId = 0;
    int pointMax = 0;
    unsigned autoFlags = 0;
    // Life-cycle calls in order: 'i' initialise, 'r' restart, 'a' activate, 'e' end,
    // 'n' interrupted, 'c' back from a child, 'd' destroyed.
    std::string calls;
};

inline std::vector<Made>& made() {
    static std::vector<Made> m;
    return m;
}

// The behaviour shared by the two recording operations.
template <class Base>
class Recording : public Base {
public:
    Recording(std::string cls, std::vector<int> args) : m_index(made().size()) {
        Made m;
        m.cls = std::move(cls);
        m.args = std::move(args);
        made().push_back(std::move(m));
    }
    ~Recording() override { rec().calls += 'd'; }
    const char* ckClassName() const override { return made()[m_index].cls.c_str(); }
    BOOL ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                      unsigned autoFlags) override {
        Made& r = rec();
        r.doc = doc;
        r.srcDoc = srcDoc;
        r.base = base;
        r.cmdId = cmdId;
        r.pointMax = pointMax;
        r.autoFlags = autoFlags;
        r.calls += 'i';
        return Base::ckInitialize(doc, srcDoc, base, cmdId, pointMax, autoFlags);
    }
    BOOL ckRestart(int flag) override {
        rec().calls += 'r';
        return Base::ckRestart(flag);
    }
    void ckOnActivate(BOOL own) override { rec().calls += own ? 'A' : 'a'; }
    BOOL ckEndOperate(CKOperate* next) override {
        rec().calls += 'e';
        return Base::ckEndOperate(next);
    }
    void ckOnInterrupted() override { rec().calls += 'n'; }
    void ckOnReturnFromChild() override { rec().calls += 'c'; }
    size_t index() const { return m_index; }

private:
    Made& rec() { return made()[m_index]; }
    size_t m_index;
};

using RecOp = Recording<CKOperate>;
// A recording operation that works on the selection (as the move and mirror commands do).
using RecEdit = Recording<CKOpSeledEdit>;

// An interrupting recording operation of a given level.
class RecIntr : public Recording<CKOpInterupt> {
public:
    RecIntr(std::string cls, std::vector<int> args, int level) : Recording(std::move(cls), std::move(args)), m_level(level) {}
    int ckGetInterruptType() const override { return m_level; }

private:
    int m_level;
};

// The interrupt level of a class: scroll 3, zoom 4, the others 1.
inline int levelOf(const std::string& cls) {
    if (cls == "CKOpScroll") return 3;
    if (cls == "CKOpZoom") return 4;
    return 1;
}

// The application of the service tests (three drawings A, B, C, C active, a main frame that
// records its commands) with recording makers for every class of the command table; the
// makers the classes had before are put back afterwards.
class DispatchTest : public tvtest::AppSvcTest {
protected:
    void SetUp() override {
        AppSvcTest::SetUp();
        for (const CKCmdRow& row : ckCmdRows()) {
            if (!row.className || m_saved.count(row.className)) continue;
            const std::string cls = row.className;
            CKOpMaker maker;
            if (row.action == CKCmdAction::Interrupt)
                maker = [cls](const std::vector<int>& a) -> CKOperate* { return new RecIntr(cls, a, levelOf(cls)); };
            else
                maker = [cls](const std::vector<int>& a) -> CKOperate* { return new RecOp(cls, a); };
            m_saved[cls] = ckRegisterOpMaker(cls, maker);
        }
        m_app->ckGetCmdPrmList().clear();
        made().clear();
        m_frame->commands.clear();
    }
    void TearDown() override {
        for (auto& [cls, maker] : m_saved) ckRegisterOpMaker(cls, maker);
        // The recording operations still alive end with the application.
        AppSvcTest::TearDown();
        made().clear();
    }

    std::vector<CZilDoc*> docs() const { return {A, B, C}; }
    // The recording operation current in doc, null for another operation.
    static const Made* current(const CZilDoc* doc) {
        CKOperate* op = doc->ckGetOperate();
        if (auto* r = dynamic_cast<RecOp*>(op)) return &made()[r->index()];
        if (auto* r = dynamic_cast<RecIntr*>(op)) return &made()[r->index()];
        if (auto* r = dynamic_cast<RecEdit*>(op)) return &made()[r->index()];
        return nullptr;
    }
    // Runs the posted commands.
    static void drain() {
        for (int i = 0; i < 4; ++i) QCoreApplication::processEvents();
    }
    // A line in doc, selected when asked.
    static CZlEnt* addLine(CZilDoc* doc, double s, bool select) {
        CZlEntGrp* grp = doc->thisEntGrp();
        auto* line = new CZlLine(_CZlEntAttr(), {0.0, 0.0}, {s, s});
        grp->ckInc(line, 1, 0, nullptr);
        if (select) grp->ckIncSel(grp->ckGetEntCn() - 1);
        return line;
    }

    std::map<std::string, CKOpMaker> m_saved;
};

} // namespace dispatchtest
