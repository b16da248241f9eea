#pragma once
// The registration command's and the partial saves' fixture: lines drawn as undoable steps,
// the selection made by clicks of the select command, the file dialogs answered from a queue
// of paths, and symbol files read back.

#include "opcurve_support.h"

#include "cmd/app/cmd_ids.h"
#include "cmd/app/doc.h"
#include "cmd/ops/edit/op_save_symb.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/file/native/file_att.h"
#include "db/geom/mvar.h"
#include "db/special/block.h"
#include "db/special/symb.h"
#include "platform/dialogs.h"
#include "platform/file.h"
#include "ui/kit/frame_ids.h"
#include "ui/kit/kit_wnd.h"
#include "ui/kit/win_msg.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

namespace symbtest {

// Answers the file dialogs with the queued paths and filter indexes (0-based), then cancels.
class FileAnswers {
public:
    FileAnswers() {
        m_previous = plat::setFileChooseHandler([this](const plat::FileChooseRequest& r) {
            requests.push_back(r);
            if (onAsk) onAsk();
            if (queue.empty()) return std::optional<plat::FileChooseAnswer>();
            const auto next = queue.front();
            queue.pop_front();
            return std::optional<plat::FileChooseAnswer>(plat::FileChooseAnswer{{next.first}, next.second});
        });
    }
    ~FileAnswers() { plat::setFileChooseHandler(std::move(m_previous)); }
    void add(const QString& path, int filter = 0) { queue.emplace_back(path, filter); }
    std::deque<std::pair<QString, int>> queue;
    std::vector<plat::FileChooseRequest> requests;
    // Run while each dialog is open (what a save or an autosave meanwhile would see).
    std::function<void()> onAsk;

private:
    plat::FileChooseHandler m_previous;
};

// A symbol file read back: its drawing (symbol records kept as symbols) and head.
struct SymbFileBack {
    std::unique_ptr<CZlBase> db;
    CZlSymb* symb = nullptr;
    int members = 0;
};

// Writes the drawing to the file; false on any failure.
inline bool writeDrawingFile(CZlBase& db, const QString& path) {
    plat::CFile f;
    if (!f.Open(path, plat::CFile::modeCreate | plat::CFile::modeWrite)) return false;
    try {
        db.ckWrite(&f);
        f.Close();
    } catch (const plat::CException&) {
        return false;
    }
    return true;
}

inline SymbFileBack readSymbFile(const QString& path) {
    SymbFileBack out;
    CZlBase reader(1);
    const int kept = _CKMVar::sm_bNotConvSymb2Block;
    _CKMVar::sm_bNotConvSymb2Block = 1;
    plat::CFile file;
    if (file.Open(path, plat::CFile::modeRead)) out.db.reset(reader.cxLoadFile(&file));
    _CKMVar::sm_bNotConvSymb2Block = kept;
    if (!out.db) return out;
    CZlEntGrp& g = *out.db->thisEntGrpRoot();
    for (int i = 0; i < g.ckGetEntCn(); ++i) {
        CZlEnt* e = g.ckGetEntAt(i);
        if (e->ckType() == 27 && !out.symb) out.symb = static_cast<CZlSymb*>(e);
        else ++out.members;
    }
    return out;
}

class SymbTest : public curvetest::CurveTest {
protected:
    void SetUp() override {
        CurveTest::SetUp();
        if (HasFatalFailure()) return;
        setScale(10.0);
        ASSERT_TRUE(dir.isValid());
    }
    // Selects the entities at the points with clicks of the select command.
    void selectAt(std::initializer_list<tagDVT2D> points) {
        command(ID_SELECT);
        for (const tagDVT2D& p : points) clickAt(p);
        spin(0);
    }
    // The command of the row.
    CKOpSaveSymb* startSymb(UINT id) {
        dropBar();
        EXPECT_TRUE(doc->ckNewOpCommand(id, doc, 0));
        spin(0);
        return dynamic_cast<CKOpSaveSymb*>(current());
    }
    // The bar of the current command exists only while the test types or picks in it: the
    // command may end on what the bar sends, and the bar must not outlive it.
    void dropBar() {
        if (bar) {
            bar->m_pOperate = nullptr;
            delete bar.data();
        }
        commandBar() = nullptr;
    }
    bool typeBar(int id, const QString& text) {
        showBar(current());
        auto* edit = qobject_cast<QLineEdit*>(ctrl(id));
        if (!edit) {
            dropBar();
            return false;
        }
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        // The field is left when the name is complete.
        edit->clearFocus();
        // Only what the edit sent to the bar runs while the bar is there.
        QCoreApplication::sendPostedEvents(edit->parentWidget());
        QCoreApplication::sendPostedEvents(bar.data());
        dropBar();
        spin(0);
        return true;
    }
    bool pickBar(int id, int index) {
        showBar(current());
        auto* combo = qobject_cast<QComboBox*>(ctrl(id));
        const bool ok = combo && index < combo->count();
        if (ok) {
            // As a pick from the list: the entry, then the combo's activation.
            combo->setCurrentIndex(index);
            emit combo->activated(index);
        }
        QCoreApplication::sendPostedEvents(bar.data());
        dropBar();
        spin(0);
        return ok;
    }
    void TearDown() override {
        dropBar();
        CurveTest::TearDown();
    }
    QString file(const QString& name) const { return dir.filePath(name); }
    // A square of four lines with the corner at (x, y) and side s.
    void square(double x, double y, double s) {
        addLine({x, y}, {x + s, y});
        addLine({x + s, y}, {x + s, y + s});
        addLine({x + s, y + s}, {x, y + s});
        addLine({x, y + s}, {x, y});
    }
    QTemporaryDir dir;
};

} // namespace symbtest
