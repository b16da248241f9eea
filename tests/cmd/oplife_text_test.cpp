// Names, prompts and the custom text with the automation's replacements, and remembered option
// values: stored when a command ends, loaded when the next one starts, and the option requests
// of the drag menu and the value commands.

#include "oplife_support.h"

#include "cmd/app/cmd_ids.h"
#include "cmd/app/cmd_strings.h"
#include "ui/kit/kit_res.h"

#include <QString>

using namespace oplifetest;

namespace {

// The automation texts are process-wide: each test puts them back.
struct AutomationTexts {
    AutomationTexts() {
        CKOxDa::sm_csMsgCMD = QStringLiteral("自動コマンド");
        CKOxDa::sm_csMsgSCMD = QStringLiteral("自動モード");
        CKOxDa::sm_csMsgSTEP = QStringLiteral("自動ステップ");
        CKOxDa::sm_csMsgPROMPT = QStringLiteral("自動入力");
    }
    ~AutomationTexts() {
        CKOxDa::sm_csMsgCMD.clear();
        CKOxDa::sm_csMsgSCMD.clear();
        CKOxDa::sm_csMsgSTEP.clear();
        CKOxDa::sm_csMsgPROMPT.clear();
    }
};

} // namespace

TEST_F(OpLifeTest, TextsComeFromTheAutomationWhileTheirBitsAreSet) {
    AutomationTexts texts;
    // A string resource the command library has, and its text.
    ckRegisterCmdStrings();
    const UINT id = 1011;
    QString resource;
    ASSERT_TRUE(tvui::LoadResString(id, resource));
    ASSERT_FALSE(resource.isEmpty());
    using Getter = void (CKOperate::*)(QString&);
    struct Case {
        const char* name;
        Getter get;
        unsigned bit;
        const QString* automation;
    };
    for (const Case c : {Case{"command", &CKOperate::ckGetCmdName, OPAUTO_MSGCMD, &CKOxDa::sm_csMsgCMD},
                         Case{"mode", &CKOperate::ckGetModeName, OPAUTO_MSGSCMD, &CKOxDa::sm_csMsgSCMD},
                         Case{"step", &CKOperate::ckGetStepMessage, OPAUTO_MSGSTEP, &CKOxDa::sm_csMsgSTEP}}) {
        for (const unsigned flags : {0u, c.bit, unsigned(OPAUTO_MSGSTEP | OPAUTO_MSGCMD | OPAUTO_MSGSCMD | OPAUTO_PROMPT) & ~c.bit}) {
            for (const UINT resId : {0u, id}) {
                LifeOp* op = start(C, new LifeOp, 1091, flags);
                op->cmdNameId = op->modeNameId = op->stepMsgId = resId;
                QString text = QStringLiteral("stale");
                (op->*c.get)(text);
                const QString expected = (flags & c.bit) ? *c.automation : (resId ? resource : QString());
                EXPECT_EQ(text, expected) << c.name << " " << flags << " " << resId;
            }
        }
    }
    // The custom text is offered only with its bit.
    for (const unsigned flags : {0u, unsigned(OPAUTO_PROMPT)}) {
        LifeOp* op = start(C, new LifeOp, 1091, flags);
        QString text;
        EXPECT_EQ(op->ckGetCustomText(text) != 0, flags != 0);
        EXPECT_EQ(text, flags ? CKOxDa::sm_csMsgPROMPT : QString());
    }
    // The prompt of the status bar is the step message while no intersection pick runs.
    LifeOp* op = start(C, new LifeOp, 1091, OPAUTO_MSGSTEP);
    QString prompt;
    op->ckGetStatusMessage(prompt);
    EXPECT_EQ(prompt, CKOxDa::sm_csMsgSTEP);
}

TEST_F(OpLifeTest, OptionValuesAreStoredAtTheEndAndLoadedAtTheStart) {
    auto& list = m_app->ckGetCmdPrmList();
    const auto entry = [&list](int key) {
        return std::find_if(list.begin(), list.end(), [key](const CKCmdPrmValue& v) { return v.m_nCmdID == key; });
    };
    // Nothing stored: the start loads nothing.
    LifeOp* first = start(C, new LifeOp, 1091);
    EXPECT_TRUE(first->seen.empty());
    // (The command it replaced may have stored its own values under its own key.)
    list.clear();
    // Values of slots the command does not write survive its store.
    CKCmdPrmValue stored;
    stored.m_nCmdID = 1091;
    stored.ckSetValue(0, 1.0);
    stored.ckSetValue(2, -7.5e6);
    list.push_back(stored);
    first->option = 2.5e-3;
    // Starting the next command ends the first one, which stores its values.
    LifeOp* second = start(C, new LifeOp, 1091);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(entry(1091)->ckGetValue(0), 2.5e-3);
    EXPECT_EQ(entry(1091)->ckGetValue(2), -7.5e6);
    EXPECT_EQ(entry(1091)->m_nCount, 3);
    // The next command of the id loads them as a whole packet (index -1).
    ASSERT_EQ(second->seen.size(), 1u);
    EXPECT_EQ(second->seen[0].m_nMode, CKCmdPack::kLoad);
    EXPECT_EQ(second->seen[0].m_nIndex, -1);
    EXPECT_EQ(second->option, 2.5e-3);
    // A load in direction 0 passes index 0.
    second->seen.clear();
    EXPECT_EQ(second->ckLoadCmdParam(0, 1), 1);
    ASSERT_EQ(second->seen.size(), 1u);
    EXPECT_EQ(second->seen[0].m_nIndex, 0);

    // The select command keeps one set per selection kind.
    list.clear();
    for (const int kind : {2, 5}) {
        LifeOp* sel = start(C, new LifeOp, 1011);
        sel->selKind = kind;
        sel->option = 100.0 + kind;
        start(C, new LifeOp, 1092);
    }
    for (const int kind : {2, 5}) {
        const auto it = entry(1899 + kind);
        ASSERT_NE(it, list.end()) << kind;
        EXPECT_EQ(it->ckGetValue(0), 100.0 + kind);
    }
}

TEST_F(OpLifeTest, OptionRequestsByMode) {
    LifeOp* op = start(C, new LifeOp, 1091);
    op->option = 42.0;
    struct Case {
        int mode;
        int index;
        int result;
        size_t exchanges;  // calls of ckOnCmdParam
        int setIndex;      // -99: ckSetCmdValue not called
        double setValue;
        int setMode;
    };
    for (const Case c : {Case{0, -1, 1, 1, -99, 0.0, -1}, Case{2, 3, 1, 1, 3, 0.0, 1}, Case{3, 1, 1, 1, -99, 0.0, -1},
                         Case{5, 1, 1, 1, -99, 0.0, -1}, Case{7, 1, 1, 0, 1, 9.5, 0}, Case{7, 30, 1, 0, 30, 0.0, 0},
                         Case{6, 4, 1, 0, -99, 0.0, -1}, Case{1, 0, 0, 0, -99, 0.0, -1}, Case{8, 0, 0, 0, -99, 0.0, -1}}) {
        op->seen.clear();
        op->setValueIndex = -99;
        op->setValueMode = -1;
        CKCmdPack pack(c.mode, c.index, 1091);
        pack.m_pValues->ckSetValue(0, 8.0);
        pack.m_pValues->ckSetValue(1, 9.5);
        EXPECT_EQ(op->ckExecCmdPack(ID_EDDIM_BASE, &pack), c.result) << c.mode;
        EXPECT_EQ(op->seen.size(), c.exchanges) << c.mode;
        EXPECT_EQ(op->setValueIndex, c.setIndex) << c.mode;
        if (c.setIndex != -99) {
            EXPECT_EQ(op->setValue, c.setValue) << c.mode;
            EXPECT_EQ(op->setValueMode, c.setMode) << c.mode;
        }
        if (c.mode == 0) {
            // Described: the packet holds the command's values and is back in mode 0.
            EXPECT_EQ(pack.m_nMode, 0);
            EXPECT_EQ(op->seen[0].m_nMode, CKCmdPack::kStore);
            EXPECT_EQ(pack.m_pValues->ckGetValue(0), 42.0);
        }
        if (c.mode == 6) {
            EXPECT_EQ(pack.m_nIndex, 1); // the base enables every element
        }
    }
    EXPECT_EQ(op->ckExecCmdPack(ID_EDDIM_BASE, nullptr), 0);
}
