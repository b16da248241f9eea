// Markup erase (1286): while it runs every layer is display-only and only markups can be
// picked; saving, autosaving, a DXF export and the layer dialog see the user's own layer flags;
// restarts and the end give them back exactly.

#include "opreshape_support.h"

#include "cmd/ops/edit/op_del_markup.h"
#include "db/core/pic_info.h"
#include "platform/dialogs.h"
#include "ui/dialogs/layer_filter_dialog.h"
#include "ui/kit/kit_wnd.h"

#include <QAbstractButton>
#include <QFile>

#include <array>

namespace {

using reshapetest::ReshapeTest;
using reshapetest::kPi;

// Sets up one plain line and one markup over a mix of layer flags, and records those flags before
// a command can change them. The tests then start the erase command, let files, restarts or the
// layer dialog look at the flags, and compare what they saw with the record.
class MarkupTest : public ReshapeTest {
protected:
    void SetUp() override {
        ReshapeTest::SetUp();
        // A fatal failure in the base set-up only returns from that function, so it has to be
        // checked here before the drawing is touched.
        if (HasFatalFailure()) return;
        CZlPicInfo* pic = base()->ckGetCZlPicInfo();
        // The user's flags: layer 2 hidden, 3 in the background, 4 display-only, 5 hidden and
        // in the background; the lock colour off.
        pic->m_layers[1].m_byStatus = CZlLayer::ST_HIDDEN;
        pic->m_layers[2].m_byStatus = CZlLayer::ST_BACK;
        pic->m_layers[3].m_byStatus = CZlLayer::ST_ONLY;
        pic->m_layers[4].m_byStatus = CZlLayer::ST_HIDDEN | CZlLayer::ST_BACK;
        base()->ckGetCZlEnv()->m_byOnlySSw = 0;
        // Taken before any command starts, because the running command overwrites these very
        // flags. The four marked layers differ from each other, so flags that come back cleared or
        // shifted by a layer show up.
        user = flags(*base());
        plain = addLine({0, 0}, {10, 0});
        // Lies 3 above the plain line, so that a click at (5, 0) or at (5, 3) meets only one of
        // the two.
        auto* mark = new CZlLine(_CZlEntAttr(), {0, 3}, {10, 3});
        mark->m_wLayer = 1;
        mark->m_byLType = 1;
        mark->SetMarkupBit();
        markup = addEnt(mark);
    }
    // Packs the layer flags and the lock-colour switch into one array so that a single comparison
    // covers both. Slot 255 holds the switch, which works only while kLayerCn is at most 255. The
    // database is a parameter so that a drawing read back from a file can be packed the same way.
    static std::array<BYTE, 256> flags(CZlBase& b) {
        std::array<BYTE, 256> out{};
        for (int i = 0; i < CZlPicInfo::kLayerCn; ++i) out[size_t(i)] = b.ckGetCZlPicInfo()->m_layers[i].m_byStatus;
        out[255] = b.ckGetCZlEnv()->m_byOnlySSw;
        return out;
    }
    // Tests the display-only bit alone, so a layer may keep its other bits. The switch must read
    // 1, which the set-up left at 0.
    bool allDisplayOnly() {
        for (int i = 0; i < CZlPicInfo::kLayerCn; ++i)
            if (!(base()->ckGetCZlPicInfo()->m_layers[i].m_byStatus & CZlLayer::ST_ONLY)) return false;
        return base()->ckGetCZlEnv()->m_byOnlySSw == 1;
    }
    // A file that cannot be opened reads as empty, so a comparison means something only once both
    // saves have reported success.
    static QByteArray bytes(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    std::array<BYTE, 256> user{};
    int plain = -1, markup = -1;
};

TEST_F(MarkupTest, OnlyMarkupsArePickedAndEachIsOneStep) {
    auto* op = startRow<CKOpDelMarkup>(ID_DEL_MARKUP);
    ASSERT_NE(op, nullptr);
    EXPECT_TRUE(allDisplayOnly());
    const int steps = undoSteps();
    keepViewPng("reshape_markup_erase_running.png");
    // The plain line lies under this click but cannot be picked, so neither the entity count nor
    // the undo count may move.
    clickAt({5, 0});
    EXPECT_EQ(entityCount(), 2);
    EXPECT_EQ(undoSteps(), steps);
    clickAt({5, 3});
    ASSERT_EQ(entityCount(), 1);
    EXPECT_FALSE(entity(0)->IsMarkuped());
    EXPECT_EQ(undoSteps(), steps + 1);
    // One undo must be enough to bring the markup back beside the plain line.
    undo();
    EXPECT_EQ(entityCount(), 2);
}

TEST_F(MarkupTest, WritersSeeTheUserFlagsAndTheCommandGoesOn) {
    // The files written before the command starts are the reference for those written while it
    // runs.
    const QString before = tempFile(QStringLiteral("before.tvg")), during = tempFile(QStringLiteral("during.tvg"));
    const QString dxfBefore = tempFile(QStringLiteral("before.dxf")), dxfDuring = tempFile(QStringLiteral("during.dxf"));
    const QString autosave = tempFile(QStringLiteral("auto.tvg"));
    ASSERT_TRUE(doc->OnSaveDocument(before));
    // Kept as a value and not asserted: the DXF part below runs only when this first export
    // succeeds.
    const bool dxfWritten = doc->OnSaveDocument(dxfBefore);
    auto* op = startRow<CKOpDelMarkup>(ID_DEL_MARKUP);
    ASSERT_NE(op, nullptr);
    ASSERT_TRUE(allDisplayOnly());

    ASSERT_TRUE(doc->OnSaveDocument(during));
    EXPECT_TRUE(allDisplayOnly());
    // Takes another entry point than the save above, so the flags are checked again after it.
    ASSERT_TRUE(doc->SaveToPath(autosave));
    EXPECT_TRUE(allDisplayOnly());
    // The file saved before the command is read back too. It shows that the format carries the
    // flags by itself, so a mismatch in the other two points to the running command.
    for (const QString& path : {before, during, autosave}) {
        SCOPED_TRACE(path.toStdString());
        std::unique_ptr<CZlBase> back = readDrawing(path);
        ASSERT_NE(back, nullptr);
        std::array<BYTE, 256> got = flags(*back);
        // The lock-colour switch is an environment value the file does not hold.
        got[255] = user[255];
        EXPECT_EQ(got, user);
    }
    if (dxfWritten) {
        EXPECT_TRUE(doc->OnSaveDocument(dxfDuring));
        // The drawing is the same at both exports, so a differing byte would come from the
        // command's temporary flags.
        EXPECT_EQ(bytes(dxfDuring), bytes(dxfBefore));
        EXPECT_TRUE(allDisplayOnly());
    }
    // Still running: the markup is erased by a click.
    clickAt({5, 3});
    EXPECT_EQ(group()->ckGetMarkupCn(), 0);
}

TEST_F(MarkupTest, RestartsAndTheEndGiveTheUserFlagsBack) {
    auto* op = startRow<CKOpDelMarkup>(ID_DEL_MARKUP);
    ASSERT_NE(op, nullptr);
    // Restarted twice in a row: a restart that recorded the display-only state as the user's own
    // would lose the real flags, and the comparison at the end would show it.
    op->ckRestart(0);
    op->ckRestart(0);
    EXPECT_TRUE(allDisplayOnly());
    command(ID_TOOL_DEFAULT);
    spin(0);
    // The old pointer is only compared, not followed, since the command has ended by now.
    EXPECT_NE(doc->ckGetOperate(), op);
    EXPECT_EQ(flags(*base()), user);
}

TEST_F(MarkupTest, LayerDialogShowsTheUserFlags) {
    auto* op = startRow<CKOpDelMarkup>(ID_DEL_MARKUP);
    ASSERT_NE(op, nullptr);
    int shown = 0;
    std::array<BYTE, 256> seen{};
    // Answers in place of a person: it copies the flags while the dialog is up and then cancels,
    // so the test neither waits nor takes over a choice.
    const plat::ModalDialogHandler old = plat::setModalDialogHandler([&](const plat::ModalDialogRequest& r) {
        auto* d = dynamic_cast<CDlgLayerFilter*>(r.dialog);
        if (!d) return IDCANCEL;
        ++shown;
        // The layer flags come from the dialog's own list, but the lock-colour switch from the
        // live environment, so both must show the user's state at that moment.
        for (int i = 0; i < CZlPicInfo::kLayerCn; ++i) seen[size_t(i)] = d->m_pLayers[i].m_byStatus;
        seen[255] = base()->ckGetCZlEnv()->m_byOnlySSw;
        return IDCANCEL;
    });
    command(ID_SET_LAYER);
    plat::setModalDialogHandler(old);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(seen, user);
    // The dialog must not end the erase command, and the layers must be display-only again once it
    // closes.
    EXPECT_EQ(doc->ckGetOperate(), op);
    EXPECT_TRUE(allDisplayOnly());
}

// The layer command: OK takes the active layer and the active-only switch, marks the drawing
// modified and remembers the dialog's view; cancel changes nothing.
TEST_F(ReshapeTest, LayerCommandTakesTheDialogsChoice) {
    CZlPicInfo* pic = base()->ckGetCZlPicInfo();
    pic->ckSetCurLayer(1);
    pic->m_bOneLayerDisp = 0;
    doc->SetModifiedFlag(FALSE);
    // Cancel goes first because it must leave layer 1 active and the switch off. The OK round
    // relies on that start: after an OK, the dialog would open with layer 7 and the click would
    // turn the switch off again.
    for (int button : {IDCANCEL, IDOK}) {
        SCOPED_TRACE(button);
        int shown = 0;
        const plat::ModalDialogHandler old = plat::setModalDialogHandler([&](const plat::ModalDialogRequest& r) {
            auto* d = dynamic_cast<CDlgLayerFilter*>(r.dialog);
            if (!d) return IDCANCEL;
            ++shown;
            // The 255 layers and the dialog's own row of markups.
            EXPECT_EQ(d->m_nLayerCount, 256);
            EXPECT_EQ(d->m_nActiveLayer, 1);
            d->m_nActiveLayer = 7;
            if (auto* images = qobject_cast<QAbstractButton*>(tvui::GetDlgItem(d, CDlgLayerFilter::IDC_VIEW_IMG)))
                QTest::mouseClick(images, Qt::LeftButton, {}, QPoint(6, images->height() / 2));
            // The active-only box clicked, as a person does.
            auto* only = qobject_cast<QAbstractButton*>(tvui::GetDlgItem(d, CDlgLayerFilter::IDC_ACTIVE_ONLY));
            EXPECT_NE(only, nullptr);
            if (only) QTest::mouseClick(only, Qt::LeftButton, {}, QPoint(6, only->height() / 2));
            return button;
        });
        command(ID_SET_LAYER);
        plat::setModalDialogHandler(old);
        EXPECT_EQ(shown, 1);
        EXPECT_EQ(pic->ckGetCurLayer(), button == IDOK ? 7 : 1);
        EXPECT_EQ(pic->m_bOneLayerDisp, button == IDOK ? 1 : 0);
        EXPECT_EQ(doc->IsModified() != 0, button == IDOK);
    }
    // The view chosen comes back the next time.
    int view = -1;
    // A third opening only reads the view and cancels. The view starts at -1, so a dialog that
    // never appears fails the check as well.
    const plat::ModalDialogHandler old = plat::setModalDialogHandler([&](const plat::ModalDialogRequest& r) {
        if (auto* d = dynamic_cast<CDlgLayerFilter*>(r.dialog)) view = d->m_nView;
        return IDCANCEL;
    });
    command(ID_SET_LAYER);
    plat::setModalDialogHandler(old);
    EXPECT_EQ(view, 1);
}

} // namespace
