// The line-style command (no item of the standard menus; a tool button the user adds sends it)
// through the real main window's command routing while a command runs: a style renamed in its
// dialog reaches the drawing's environment on OK only.

#include "input_support.h"

#include "cmd/app/cmd_ids.h"
#include "cmd/app/doc.h"
#include "db/core/base.h"
#include "db/core/env.h"
#include "platform/dialogs.h"
#include "ui/dialogs/set_lstyle_dialog.h"
#include "ui/kit/edit_list.h"

#include <QInputMethodEvent>
#include <QTest>

namespace {

using tvtest::InputTest;

TEST_F(InputTest, LineStyleCommandRenamesAStyleOfTheDrawingOnOk) {
    CZilDoc* doc = activeDoc();
    ASSERT_NE(doc, nullptr);
    CZlEnv* env = doc->ckGetDBase()->ckGetCZlEnv();
    ASSERT_GE(env->kGetLStyleNum(), 2);
    const QString second = env->kGetLStyle(1)->m_strName;
    ASSERT_TRUE(clickMenu(ID_LINE_CONTINUE));
    spin(50);

    int runs = 0;
    int answer = IDCANCEL;
    auto old = plat::setModalDialogHandler([&](const plat::ModalDialogRequest& r) -> int {
        auto* d = dynamic_cast<CPdlgSetLStyle*>(r.dialog);
        if (!d) return IDCANCEL;
        ++runs;
        EXPECT_EQ(d->GetList()->GetItemCount(), env->kGetLStyleNum());
        d->GetList()->EditItem(0, 0);
        if (CItemEdit* edit = d->GetList()->GetEdit()) {
            edit->selectAll();
            QInputMethodEvent commit;
            commit.setCommitString(QStringLiteral(u"太線A"));
            QApplication::sendEvent(edit, &commit);
        }
        d->GetList()->GetModify();
        return answer;
    });
    frame()->OnCommand(ID_SET_LINSTY, 0, nullptr);
    spin();
    EXPECT_EQ(runs, 1);
    EXPECT_NE(env->kGetLStyle(0)->m_strName, QStringLiteral(u"太線A"));
    answer = IDOK;
    frame()->OnCommand(ID_SET_LINSTY, 0, nullptr);
    spin();
    plat::setModalDialogHandler(std::move(old));
    EXPECT_EQ(runs, 2);
    spin(50);
    EXPECT_EQ(env->kGetLStyle(0)->m_strName, QStringLiteral(u"太線A"));
    EXPECT_EQ(env->kGetLStyle(1)->m_strName, second);
}

} // namespace
