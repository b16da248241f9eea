// Drawing placement through the main frame's command road: the file dialog answered by the
// platform hook, placements clicked into the view, the option bar typed into, and the
// drawing, its undo steps, the message boxes and the conversion log checked.

#include "opmove_support.h"
#include "tests/db/file_oldv_support.h"
#include "tests/support/test_env.h"

#include "cmd/app/cmd_ids.h"
#include "cmd/ops/edit/op_add_file.h"
#include "db/core/env.h"
#include "db/core/file_hooks.h"
#include "db/special/ref_ent.h"
#include "db/special/rpict.h"
#include "cmd/app/menu_keys_res.h"
#include "platform/file.h"
#include "platform/msgbus.h"
#include "ui/frame/cmd_pack.h"
#include "ui/frame/frame_msgs.h"
#include "ui/kit/ctrl_id.h"
#include "ui/settings/conv_settings.h"
#include "ui/settings/ui_paths.h"

#include <QAction>
#include <QDateTime>
#include <QMenu>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

namespace {

constexpr UINT kAddFileCmd = 1001, kAddRefCmd = 1002;

// Messages to the main frame looked at (answered when tap returns a value) before the frame
// gets them, for the scope of the object.
class FrameTap {
public:
    explicit FrameTap(std::function<std::optional<LRESULT>(const plat::BusMessage&)> tap) {
        m_previous = plat::setMainFrameHandler([this, tap = std::move(tap)](const plat::BusMessage& m) -> LRESULT {
            if (std::optional<LRESULT> answer = tap(m)) return *answer;
            return m_previous ? m_previous(m) : 0;
        });
    }
    ~FrameTap() { plat::setMainFrameHandler(std::move(m_previous)); }

private:
    plat::BusHandler m_previous;
};

// The native drawing a DXF stands for while a test converts.
QString s_converted;

struct PlacedLine {
    tagDVT2D a, b;
};

class AddFilePlace : public movetest::MoveTest {
protected:
    void SetUp() override {
        MoveTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(m_dir.isValid());
        setScale(4.0);
        answerBoxes(IDOK);
        m_chooser = plat::setFileChooseHandler([this](const plat::FileChooseRequest& r) {
            titles.push_back(r.title);
            if (answers.empty()) return std::optional<plat::FileChooseAnswer>();
            const QString path = answers.front();
            answers.erase(answers.begin());
            if (path.isEmpty()) return std::optional<plat::FileChooseAnswer>();
            return std::optional<plat::FileChooseAnswer>(plat::FileChooseAnswer{{path}, 0});
        });
    }
    void TearDown() override {
        plat::setFileChooseHandler(std::move(m_chooser));
        MoveTest::TearDown();
    }

    // A native drawing of the lines with its base point and extent, written for the revision.
    QString writeDrawing(const QString& name, const std::vector<PlacedLine>& lines, tagDVT2D basePt,
                         int revision = 20, double pscale = 0.0) {
        CZlBase db(1);
        CKDReg2D reg;
        reg.kPreReg();
        for (const PlacedLine& l : lines) {
            _CZlEntAttr at;
            at.m_wLayer = 1;
            db.thisEntGrpRoot()->ckInc(new CZlLine(at, l.a, l.b), 1, 0, nullptr);
            reg.kExpand(l.a);
            reg.kExpand(l.b);
        }
        if (lines.empty()) {
            reg.kExpand(tagDVT2D{0, 0});
            reg.kExpand(tagDVT2D{1, 1});
        }
        db.m_ref.m_vtBase = basePt;
        db.m_ref.m_reg = reg;
        db.m_iRevTarget = revision;
        if (pscale > 0.0) db.m_env.ckSetPScaleEx(pscale);
        plat::CMemFile f(1 << 16);
        {
            plat::CArchive ar(&f, plat::CArchive::store);
            db.ckWrite(ar);
            ar.Close();
        }
        return put(name, QByteArray(reinterpret_cast<const char*>(f.data()), qsizetype(f.GetLength())));
    }
    QString put(const QString& name, const QByteArray& bytes) {
        const QString p = m_dir.path() + u'/' + name;
        QFile f(p);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
        return p;
    }
    // Starts the command with the file as the dialog's first answer.
    CKOpAddFile* place(UINT id, const QString& path) {
        answers = {path};
        run<CKOpAddFile>(id);
        spin(30);
        return dynamic_cast<CKOpAddFile*>(current());
    }
    // Message ids of the boxes shown from the first'th on.
    std::vector<UINT> messageIds(size_t first = 0) const {
        std::vector<UINT> out;
        for (size_t i = first; i < boxes().size(); ++i) out.push_back(boxes()[i].messageId);
        return out;
    }
    // Remembered values of the command (slots 1-3: layer compression, scale, angle).
    void remember(UINT id, double compress, double scale, double angle) {
        CKCmdPrmValue v;
        v.m_nCmdID = int(id);
        v.ckSetValue(0, 0.0);
        v.ckSetValue(1, compress);
        v.ckSetValue(2, scale);
        v.ckSetValue(3, angle);
        CKCmdPack seed(CKCmdPack::kStore, -1, int(id));
        *seed.m_pValues = v;
        doc->ckCommandParam(id, &seed);
    }

    QTemporaryDir m_dir;
    std::vector<QString> answers;
    std::vector<QString> titles;
    plat::FileChooseHandler m_chooser;
};

void expectLineAt(CZlEnt* e, tagDVT2D a, tagDVT2D b, double tol) {
    auto* l = dynamic_cast<CZlLine*>(e);
    ASSERT_NE(l, nullptr);
    EXPECT_NEAR(l->vt[0].x, a.x, tol);
    EXPECT_NEAR(l->vt[0].y, a.y, tol);
    EXPECT_NEAR(l->vt[1].x, b.x, tol);
    EXPECT_NEAR(l->vt[1].y, b.y, tol);
}

// Scale 2 and angle 90 typed into the bar: each click adds the file's entities carried from
// its base point to the click, turned and scaled about it, as one undo step; the command
// stays at the placement step.
TEST_F(AddFilePlace, NativeDrawingPlacedScaledAndTurnedAsOneUndoStep) {
    const QString p = writeDrawing(QStringLiteral("two.tvg"), {{{10, 0}, {12, 0}}, {{10, 0}, {10, 1}}}, {10, 0});
    CKOpAddFile* op = place(kAddFileCmd, p);
    ASSERT_NE(op, nullptr);
    ASSERT_EQ(titles.size(), 1u);
    EXPECT_EQ(titles[0], QStringLiteral("図面の追加 - 通常配置"));
    EXPECT_EQ(op->m_nPoint, 2);
    ASSERT_TRUE(typeBar(140, QStringLiteral("2")));
    ASSERT_TRUE(typeBar(174, QStringLiteral("90")));
    EXPECT_DOUBLE_EQ(op->m_dScale, 2.0);
    EXPECT_DOUBLE_EQ(op->m_dAngle, 90.0);
    const int steps = undoSteps();
    clickAt({20, 10});
    ASSERT_EQ(entityCount(), 2);
    EXPECT_EQ(undoSteps(), steps + 1);
    // (2, 0) scaled 2 and turned 90 degrees: (0, 4); (0, 1): (-2, 0).
    expectLineAt(entity(0), {20, 10}, {20, 14}, 0.3);
    expectLineAt(entity(1), {20, 10}, {18, 10}, 0.3);
    clickAt({-5, -5});
    EXPECT_EQ(entityCount(), 4);
    EXPECT_EQ(undoSteps(), steps + 2);
    EXPECT_EQ(current(), op);
    EXPECT_TRUE(boxes().empty());
    // A picture of the two placements.
    view->update();
    spin(30);
    EXPECT_TRUE(view->grab().save(tvtest::artifactDir() + QStringLiteral("/opaddfile_placed.png")));
}

// Files that cannot be placed: the old revision ends without a message and without an undo
// step, an empty drawing and a damaged one show their message with the step aborted.
TEST_F(AddFilePlace, UnplaceableFilesEndTheCommandWithNothingAdded) {
    const QString good = writeDrawing(QStringLiteral("good.tvg"), {{{0, 0}, {5, 0}}, {{0, 0}, {0, 5}}}, {0, 0});
    QFile in(good);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    QByteArray damaged = in.readAll();
    // The entity section is the last: cut into its records.
    damaged.chop(24);
    struct Case {
        const char* name;
        QString path;
        std::vector<UINT> messages;
        bool reachesPlacement;
    };
    const std::vector<Case> cases = {
        {"revision 10", writeDrawing(QStringLiteral("rev10.tvg"), {{{0, 0}, {1, 0}}}, {0, 0}, 10), {}, false},
        {"no entities", writeDrawing(QStringLiteral("empty.tvg"), {}, {0, 0}), {3042}, true},
        {"damaged", put(QStringLiteral("damaged.tvg"), damaged), {3041}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t shown = boxes().size();
        const int steps = undoSteps();
        const int before = entityCount();
        CKOpAddFile* op = place(kAddFileCmd, c.path);
        if (c.reachesPlacement) {
            ASSERT_NE(op, nullptr);
            EXPECT_EQ(op->m_nPoint, 2);
            clickAt({3, 3});
            spin(30);
        }
        EXPECT_EQ(dynamic_cast<CKOpAddFile*>(current()), nullptr);
        EXPECT_EQ(messageIds(shown), c.messages);
        EXPECT_EQ(entityCount(), before);
        EXPECT_EQ(undoSteps(), steps);
    }
}

// A right click at the placement step reopens the dialog; cancelling it ends the command.
TEST_F(AddFilePlace, RightClickAtPlacementReopensTheDialog) {
    const QString p = writeDrawing(QStringLiteral("one.tvg"), {{{0, 0}, {1, 0}}}, {0, 0});
    CKOpAddFile* op = place(kAddFileCmd, p);
    ASSERT_NE(op, nullptr);
    answers = {p};
    clickAt({1, 1}, Qt::RightButton);
    spin(30);
    ASSERT_EQ(titles.size(), 2u);
    ASSERT_EQ(current(), op);
    EXPECT_EQ(op->m_nPoint, 2);
    clickAt({2, 2});
    EXPECT_EQ(entityCount(), 1);
    answers.clear();
    clickAt({1, 1}, Qt::RightButton);
    spin(30);
    EXPECT_EQ(titles.size(), 3u);
    EXPECT_EQ(dynamic_cast<CKOpAddFile*>(current()), nullptr);
}

// Remembered values out of their ranges are replaced by the defaults; values inside stay.
TEST_F(AddFilePlace, RememberedScaleAndAngleOutOfRangeAreReplaced) {
    const QString p = writeDrawing(QStringLiteral("r.tvg"), {{{0, 0}, {1, 0}}}, {0, 0});
    struct Case {
        double scale, angle;
        double wantScale, wantAngle;
    };
    const Case cases[] = {{0.0, 45.0, 1.0, 45.0}, {2e15, -400.0, 1.0, 0.0}, {1e-3, 361.0, 1e-3, 0.0},
                          {1e7, -360.0, 1e7, -360.0}, {-1.0, 360.0, 1.0, 360.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        remember(kAddFileCmd, 0, c.scale, c.angle);
        CKOpAddFile* op = place(kAddFileCmd, p);
        ASSERT_NE(op, nullptr);
        EXPECT_DOUBLE_EQ(op->m_dScale, c.wantScale);
        EXPECT_DOUBLE_EQ(op->m_dAngle, c.wantAngle);
        answers.clear();
        clickAt({1, 1}, Qt::RightButton);
        spin(30);
    }
}

// The reference placement stores the path, the file's time and scales by the file's paper
// scale; the bar has no layer compression.
TEST_F(AddFilePlace, ReferenceStoresPathTimeAndFileScale) {
    const QString p = writeDrawing(QStringLiteral("ref.tvg"), {{{0, 0}, {4, 0}}}, {0, 0}, 20, 0.5);
    double current = 1.0;
    base()->ckGetCZlEnv()->ckGetPScale(&current, nullptr);
    CKOpAddFile* op = place(kAddRefCmd, p);
    ASSERT_NE(op, nullptr);
    ASSERT_EQ(titles.size(), 1u);
    EXPECT_EQ(titles[0], QStringLiteral("図面の追加 - 参照配置"));
    EXPECT_DOUBLE_EQ(op->m_dFileScale, 0.5);
    EXPECT_DOUBLE_EQ(op->m_dScale, current / 0.5);
    EXPECT_EQ(ctrl(25), nullptr);
    const int steps = undoSteps();
    clickAt({8, 4});
    ASSERT_EQ(entityCount(), 1);
    EXPECT_EQ(undoSteps(), steps + 1);
    auto* ref = dynamic_cast<CZlRpict*>(entity(0));
    ASSERT_NE(ref, nullptr);
    EXPECT_EQ(ref->coGetStoredPath(), p);
    EXPECT_EQ(ref->coGetFileTime(), QFileInfo(p).lastModified().toSecsSinceEpoch());
    EXPECT_DOUBLE_EQ(ref->m_dScale, current / 0.5);
    EXPECT_NEAR(ref->m_vtIns.x, 8, 0.3);
    EXPECT_NEAR(ref->m_vtIns.y, 4, 0.3);
    EXPECT_EQ(ref->m_byLType, 0);
}

// The other product's file references its native twin: when the twin is missing the
// conversion request goes to the main frame with both paths (once, from the command), and the
// reference points at the twin all the same; a twin present is referenced with its time.
TEST_F(AddFilePlace, ArchivedDrawingReferencesItsTwinAndRequestsItsConversionWhenMissing) {
    const QString dwg = put(QStringLiteral("other.dwg"), QByteArray("!<arch>\nnothing else", 20));
    const QString twin = m_dir.path() + QStringLiteral("/other.tvg");
    std::vector<std::pair<QString, QString>> requests;
    FrameTap tap([&](const plat::BusMessage& m) -> std::optional<LRESULT> {
        if (m.message == zilmsg::GetCvtQuorin::kMessage)
            if (auto* const* r = std::any_cast<zilmsg::GetCvtQuorin*>(&m.payload))
                requests.emplace_back((*r)->source, (*r)->destination);
        return std::nullopt;
    });
    for (bool twinThere : {false, true}) {
        SCOPED_TRACE(twinThere);
        if (twinThere) writeDrawing(QStringLiteral("other.tvg"), {{{0, 0}, {1, 0}}}, {0, 0});
        requests.clear();
        const int before = entityCount();
        CKOpAddFile* op = place(kAddRefCmd, dwg);
        ASSERT_NE(op, nullptr);
        clickAt({0, 0});
        const auto toTwin = std::count(requests.begin(), requests.end(), std::make_pair(dwg, twin));
        EXPECT_EQ(toTwin, twinThere ? 0 : 1);
        if (!twinThere && !requests.empty()) {
            EXPECT_EQ(requests.back(), std::make_pair(dwg, twin));
        }
        ASSERT_EQ(entityCount(), before + 1);
        auto* ref = dynamic_cast<CZlRpict*>(entity(before));
        ASSERT_NE(ref, nullptr);
        EXPECT_EQ(ref->coGetStoredPath(), twin);
        EXPECT_EQ(ref->coGetFileTime(), twinThere ? QFileInfo(twin).lastModified().toSecsSinceEpoch() : 0);
        answers.clear();
        clickAt({1, 1}, Qt::RightButton);
        spin(30);
    }
}

// A DXF placed with the conversion log on writes the start, the result and the end time;
// with the log off the log does not change.
TEST_F(AddFilePlace, DxfPlacementWritesTheConversionLogOnlyWhenOn) {
    // The conversion is stood in for at the database's name hook: the DXF reads as a native
    // drawing of one line.
    const QString dxf = put(QStringLiteral("in.dxf"), QByteArray("0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n"));
    s_converted = writeDrawing(QStringLiteral("converted.tvg"), {{{0, 0}, {3, 0}}}, {0, 0});
    struct Resolver {
        KReadNameResolver previous = kSetReadNameResolver([](const QString& path) {
            return path.endsWith(u".dxf") ? s_converted : path;
        });
        int mode = std::exchange(CZlBase::sm_bConvertMode, 0);
        ~Resolver() {
            kSetReadNameResolver(previous);
            CZlBase::sm_bConvertMode = mode;
        }
    } resolver;
    const QString log = Zilui_GetStylePath() + QStringLiteral("Convert.Log");
    ASSERT_FALSE(Zilui_GetStylePath().isEmpty());
    const int was = Zilui_GetCnvLog();
    tvui::setConvLogClockForTests([] { return QDateTime(QDate(2013, 5, 1), QTime(9, 8, 7)); });
    const auto logText = [&] {
        QFile f(log);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    };
    for (int on : {1, 0}) {
        SCOPED_TRACE(on);
        Zilui_SetCnvLog(on);
        const QString before = logText();
        const int count = entityCount();
        CKOpAddFile* op = place(kAddFileCmd, dxf);
        ASSERT_NE(op, nullptr);
        clickAt({0, 0});
        spin(30);
        EXPECT_EQ(entityCount(), count + 1);
        const QString added = logText().mid(before.size());
        if (on) {
            EXPECT_TRUE(added.contains(QStringLiteral("DXF入力　開始日時　2013.05.01 09:08:07"))) << added.toStdString();
            EXPECT_TRUE(added.contains(dxf + QStringLiteral(" 読み込みは正常終了しました。\n"))) << added.toStdString();
            EXPECT_TRUE(added.endsWith(QStringLiteral("終了日時　2013.05.01 09:08:07\n\n"))) << added.toStdString();
        } else {
            EXPECT_TRUE(added.isEmpty()) << added.toStdString();
        }
        if (dynamic_cast<CKOpAddFile*>(current())) {
            answers.clear();
            clickAt({1, 1}, Qt::RightButton);
            spin(30);
        }
    }
    Zilui_SetCnvLog(was);
    tvui::setConvLogClockForTests({});
}

} // namespace

namespace {

// The work database handed over by automation: no dialog, each click places its entities
// carried from the handed base point as one undo step, and a right click ends the command.
TEST_F(AddFilePlace, WorkDatabaseFromAutomationPlacedUntilRightClick) {
    auto* work = new CZlBase(1);
    _CZlEntAttr at;
    at.m_wLayer = 1;
    work->thisEntGrpRoot()->ckInc(new CZlLine(at, {1, 1}, {3, 1}), 1, 0, nullptr);
    work->thisEntGrpRoot()->ckInc(new CZlLine(at, {1, 1}, {1, 2}), 1, 0, nullptr);
    ASSERT_EQ(doc->cmdAppendWorkDB(work, 0, 1.0, 1.0, QStringLiteral("work"), 1), 1);
    spin(30);
    auto* op = dynamic_cast<CKOpAddFile*>(current());
    ASSERT_NE(op, nullptr);
    EXPECT_TRUE(titles.empty());
    EXPECT_EQ(op->m_nPoint, 2);
    EXPECT_EQ(op->m_pWorkBase, work);
    const int steps = undoSteps();
    clickAt({10, 10});
    ASSERT_EQ(entityCount(), 2);
    EXPECT_EQ(undoSteps(), steps + 1);
    expectLineAt(entity(0), {10, 10}, {12, 10}, 0.3);
    expectLineAt(entity(1), {10, 10}, {10, 11}, 0.3);
    clickAt({1, 1}, Qt::RightButton);
    spin(30);
    EXPECT_EQ(dynamic_cast<CKOpAddFile*>(current()), nullptr);
    EXPECT_TRUE(titles.empty());
}

// Drag drawing of the work database: with the switch on, its entities follow the cursor
// (transformed to it); with it off only the frame shows.
TEST_F(AddFilePlace, WorkDatabaseIsDrawnAtTheCursorWhileDragging) {
    auto* work = new CZlBase(1);
    _CZlEntAttr at;
    at.m_wLayer = 1;
    work->thisEntGrpRoot()->ckInc(new CZlLine(at, {0, 0}, {8, 8}), 1, 0, nullptr);
    ASSERT_EQ(doc->cmdAppendWorkDB(work, 0, 0.0, 0.0, QStringLiteral("work"), 1), 1);
    spin(30);
    auto* op = dynamic_cast<CKOpAddFile*>(current());
    ASSERT_NE(op, nullptr);
    // Whether any pixel around the drawing point differs from the background.
    const auto marked = [this](const QImage& image, tagDVT2D p) {
        const QPoint c = toView(p);
        const QRgb background = image.pixel(2, 2);
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                if (image.pixel(c.x() + dx, c.y() + dy) != background) return true;
        return false;
    };
    for (int drag : {1, 0}) {
        SCOPED_TRACE(drag);
        _CKMVar::sm_bDragDraw = drag;
        EXPECT_EQ(op->ckIsDragDraw(), drag);
        moveTo({10, 10});
        moveTo({12, 12});
        spin(30);
        const QImage image = view->grab().toImage();
        if (drag) EXPECT_TRUE(image.save(tvtest::artifactDir() + QStringLiteral("/opaddfile_drag.png")));
        // The line's middle (16, 16) inside the frame (12, 12)-(20, 20); (18, 14) is off it.
        EXPECT_EQ(marked(image, {16, 16}), drag != 0);
        EXPECT_FALSE(marked(image, {18, 14}));
    }
    clickAt({1, 1}, Qt::RightButton);
    spin(30);
}

// The command runs in every open drawing: a click in the second one takes the first one's
// file, scale and angle over and places into the second drawing.
TEST_F(AddFilePlace, PlacementIntoAnotherDrawingTakesTheSourceState) {
    openSecond();
    ASSERT_FALSE(HasFatalFailure());
    useWindow(viewA);
    const QString p = writeDrawing(QStringLiteral("cross.tvg"), {{{0, 0}, {2, 0}}}, {0, 0});
    CKOpAddFile* src = place(kAddFileCmd, p);
    ASSERT_NE(src, nullptr);
    ASSERT_TRUE(typeBar(140, QStringLiteral("3")));
    useWindow(viewB);
    auto* other = dynamic_cast<CKOpAddFile*>(docB->ckGetOperate());
    ASSERT_NE(other, nullptr);
    const int inA = docA->ckGetDBase()->thisEntGrpRoot()->ckGetEntCn();
    clickAt({5, 5});
    CZlEntGrp* grpB = docB->ckGetDBase()->thisEntGrpRoot();
    ASSERT_EQ(grpB->ckGetEntCn(), 1);
    expectLineAt(grpB->ckGetEntAt(0), {5, 5}, {11, 5}, 0.6);
    EXPECT_EQ(docA->ckGetDBase()->thisEntGrpRoot()->ckGetEntCn(), inA);
}

} // namespace

namespace {

// An old-version picture goes through the old-version append whatever the case of its
// extension: its line is placed as the native drawing's would be.
TEST_F(AddFilePlace, OldVersionPictureUsesTheOldVersionAppend) {
    oldvtest::Head h;
    h.base = {10, 20};
    h.entities = 1;
    QByteArray bytes = oldvtest::head(h) + oldvtest::record(oldvtest::rec(0, oldvtest::lineBody(10, 20, 12, 20)));
    bytes += '\xFF';
    for (const char* name : {"old.pi3", "X.PI3"}) {
        SCOPED_TRACE(name);
        const QString p = put(QString::fromLatin1(name), bytes);
        const size_t shown = boxes().size();
        const int before = entityCount();
        CKOpAddFile* op = place(kAddFileCmd, p);
        ASSERT_NE(op, nullptr);
        clickAt({0, 0});
        EXPECT_EQ(messageIds(shown), std::vector<UINT>{});
        ASSERT_EQ(entityCount(), before + 1);
        expectLineAt(entity(before), {0, 0}, {2, 0}, 0.3);
        answers.clear();
        clickAt({1, 1}, Qt::RightButton);
        spin(30);
    }
}

} // namespace

namespace {

// The popup menu of the command: the file commands, the placement among them.
TEST_F(AddFilePlace, PopupMenuHoldsTheFileCommands) {
    const QString p = writeDrawing(QStringLiteral("m.tvg"), {{{0, 0}, {1, 0}}}, {0, 0});
    CKOpAddFile* op = place(kAddFileCmd, p);
    ASSERT_NE(op, nullptr);
    std::unique_ptr<QMenu> menu(ckLoadMenu(op->ckGetPopupMenuID(), FALSE));
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 1);
    QMenu* file = menu->actions()[0]->menu();
    ASSERT_NE(file, nullptr);
    std::vector<int> ids;
    const std::function<void(QMenu*)> collect = [&](QMenu* m) {
        for (QAction* a : m->actions()) {
            if (a->menu()) collect(a->menu());
            else ids.push_back(tvui::GetDlgCtrlID(a));
        }
    };
    collect(file);
    EXPECT_EQ(ids, (std::vector<int>{57600, 57601, 1001, 57603, 57604, 2002, 2003, 57602, 2006}));
}

} // namespace
