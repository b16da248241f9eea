// Opening one file from the application: the password gate on every path, symbol files
// appended into a new drawing, the empty earlier drawing, the command lock and the open
// dialog.

#include "cmd/app/child_frame.h"
#include "cmd/app/cmd_ids.h"
#include "cmd/pages/open_doc_dialog.h"
#include "db/special/symb.h"
#include "tests/cmd/appopen_support.h"
#include "ui/files/file_dialog.h"
#include "ui/files/pwd_check.h"

#include <QLineEdit>

#include <map>
#include <random>
#include <set>

namespace {

using appopen::AppOpenTest;
using appopen::ModalAnswer;
using appopen::writeDrawing;

// The password dialog answered with a typed text (OK), or cancelled (null text); the
// open-options dialog answered OK.
int answerPassword(const plat::ModalDialogRequest& r, const QString* typed) {
    if (dynamic_cast<CDlgOpenDoc*>(r.dialog)) return IDOK;
    auto* d = dynamic_cast<CDlgFilePwdCheck*>(r.dialog);
    if (!d || !typed) return IDCANCEL;
    if (auto* edit = qobject_cast<QLineEdit*>(d->GetDlgItem(CDlgFilePwdCheck::IDC_PASSWORD))) edit->setText(*typed);
    return IDOK;
}

// A line and a symbol entity alternately, n of each, added to the database's root.
int addLinesAndSymbols(CZlBase* base, int n) {
    CZlEntGrp* root = base->thisEntGrpRoot();
    for (int i = 0; i < n; ++i) {
        auto* line = new CZlLine();
        line->vs() = {double(i), 0.0};
        line->ve() = {double(i), 5.0};
        root->ckInc(line, 1, 0, nullptr);
        root->ckInc(new CZlSymb(), 1, 0, nullptr);
    }
    root->ckReBuildGrpCnAr(1);
    return 2 * n;
}

TEST_F(AppOpenTest, OpeningClosesTheEmptyEarlierDrawingOnly) {
    for (const bool earlierHasEntities : {false, true}) {
        m_app->OnFileNew();
        ASSERT_EQ(docCount(), 1);
        CZilDoc* earlier = m_app->ckGetDocument(0);
        if (earlierHasEntities) addLinesAndSymbols(earlier->ckGetDBase(), 1);
        const QString path = file(QStringLiteral("x%1.tvg").arg(earlierHasEntities));
        ASSERT_TRUE(writeDrawing(path, 3, 1e3));
        ModalAnswer answer([](const plat::ModalDialogRequest& r) { return answerPassword(r, nullptr); });
        CZilDoc* doc = m_app->OpenDocumentFile(path);
        ASSERT_NE(doc, nullptr);
        appopen::spin();
        EXPECT_EQ(entCount(doc), 3);
        EXPECT_EQ(doc->GetPathName(), path);
        EXPECT_EQ(m_frame->ckGetActiveDocument(), doc);
        EXPECT_EQ(docCount(), earlierHasEntities ? 2 : 1);
        EXPECT_EQ(m_app->ckGetDocIndex(earlier) >= 0, earlierHasEntities);
        EXPECT_EQ(m_app->ckGetRecentFiles().value(0), path);
        if (earlierHasEntities) earlier->SetModifiedFlag(FALSE);
        m_app->CloseAllDocuments(FALSE);
        appopen::spin();
    }
}

// Every way of opening asks for the password of a protected drawing: a wrong or cancelled
// password opens nothing, the right one (case counts) opens; no password, no prompt.
TEST_F(AppOpenTest, PasswordGateOnEveryPath) {
    const QString right = QStringLiteral("ABC"), wrong = QStringLiteral("abc");
    struct Case {
        const QString* typed;
        const char* password;
        bool opens;
        bool prompted;
    };
    const Case cases[] = {
        {nullptr, "ABC", false, true}, {&wrong, "ABC", false, true}, {&right, "ABC", true, true}, {nullptr, "", true, false}};
    enum Path { Open, DoOpen, DoOpenDialog };
    int n = 0;
    for (const Case& c : cases) {
        for (const bool symbol : {false, true}) {
            for (const Path how : {Open, DoOpen, DoOpenDialog}) {
                const QString path = file(QStringLiteral("p%1.%2").arg(++n).arg(symbol ? "syd" : "tvg"));
                ASSERT_TRUE(writeDrawing(path, 2, 1.0, QString::fromLatin1(c.password)));
                m_app->append = [](CZlBase* base) { return addLinesAndSymbols(base, 1); };
                m_app->appended.clear();
                CKFileDialog::ckSetTestAnswer([&](CKFileDialog& d) {
                    d.ckChoose(path, 1);
                    return int(IDOK);
                });
                ModalAnswer answer([&](const plat::ModalDialogRequest& r) { return answerPassword(r, c.typed); });
                const int before = docCount();
                bool opened = false;
                if (how == Open) opened = m_app->OpenDocumentFile(path) != nullptr;
                else if (how == DoOpen) opened = m_app->DoFileOpen(path) == 1;
                else opened = m_app->DoFileOpen(QString()) == 1;
                CKFileDialog::ckSetTestAnswer({});
                appopen::spin();
                const std::string what = path.toStdString();
                EXPECT_EQ(opened, c.opens) << what;
                EXPECT_EQ(docCount() > before, c.opens) << what;
                EXPECT_EQ(m_app->appended.size(), size_t(c.opens && symbol ? 1 : 0)) << what;
                const bool prompted = std::count(answer.templates.begin(), answer.templates.end(), CDlgFilePwdCheck::IDD) > 0;
                EXPECT_EQ(prompted, c.prompted) << what;
            }
        }
    }
}

// Without a stand-in the symbol file is read by the database's append: every line of the
// file, in its place, in a new untitled drawing.
TEST_F(AppOpenTest, SymbolFileReadThroughTheDatabaseAppend) {
    const QString path = file(QStringLiteral("real.syd"));
    ASSERT_TRUE(writeDrawing(path, 4, 2.5));
    m_app->append = nullptr;
    CZilDoc* doc = m_app->OpenDocumentFile(path);
    appopen::spin();
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(doc->GetPathName().isEmpty());
    ASSERT_EQ(entCount(doc), 4);
    auto* last = dynamic_cast<CZlLine*>(doc->ckGetDBase()->thisEntGrpRoot()->ckGetEntAt(3));
    ASSERT_NE(last, nullptr);
    EXPECT_DOUBLE_EQ(last->vt[0].y, 7.5);
    EXPECT_DOUBLE_EQ(last->vt[1].x, 25.0);
}

// A symbol file gives a new untitled drawing with its contents and without symbol entities;
// symbols stay symbols while the file is read.
TEST_F(AppOpenTest, SymbolFileIntoNewUntitledDrawing) {
    const QString path = file(QStringLiteral("S.SYD"));
    ASSERT_TRUE(writeDrawing(path, 1));
    m_app->append = [](CZlBase* base) { return addLinesAndSymbols(base, 3); };
    for (const bool throughDoFileOpen : {false, true}) {
        m_app->notConvDuringAppend.clear();
        const int before = docCount();
        CZilDoc* doc = nullptr;
        if (throughDoFileOpen) {
            ASSERT_EQ(m_app->DoFileOpen(path), 1);
            doc = m_frame->ckGetActiveDocument();
        } else {
            doc = m_app->OpenDocumentFile(path);
        }
        appopen::spin();
        ASSERT_NE(doc, nullptr);
        EXPECT_EQ(docCount(), before + 1);
        EXPECT_TRUE(doc->GetPathName().isEmpty());
        CZlBase* base = doc->ckGetDBase();
        ASSERT_EQ(entCount(doc), 3);
        for (int i = 0; i < 3; ++i) {
            auto* line = dynamic_cast<CZlLine*>(base->thisEntGrpRoot()->ckGetEntAt(i));
            ASSERT_NE(line, nullptr);
            EXPECT_EQ(line->vs().x, double(i));
        }
        EXPECT_EQ(base->ckGetSymbCn(), 0);
        EXPECT_EQ(m_app->notConvDuringAppend, std::vector<int>{1});
        EXPECT_EQ(_CKMVar::sm_bNotConvSymb2Block, 0);
        // Symbol files are not listed among the recent files.
        EXPECT_FALSE(m_app->ckGetRecentFiles().contains(path));
    }
}

// The application's own append reads a symbol file into the new drawing once.
TEST_F(AppOpenTest, SymbolFileAppendedByTheApplication) {
    const QString path = file(QStringLiteral("e.syd"));
    ASSERT_TRUE(writeDrawing(path, 1));
    CZilDoc* doc = m_app->OpenDocumentFile(path);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(entCount(doc), 1);
    EXPECT_EQ(m_app->appended.size(), 1u);
}

// Deleting the symbol entities keeps the other entities in order and their extent, at every
// scale and with symbols first, last or only.
TEST(AppOpenSymbols, DeleteSymbolsKeepsOrderAndExtent) {
    std::mt19937 rng(1234);
    for (const double scale : {1e-3, 1.0, 1e3, 1e7}) {
        for (int round = 0; round < 20; ++round) {
            CZlBase db(1);
            CZlEntGrp* root = db.thisEntGrpRoot();
            const int n = int(rng() % 12);
            std::vector<double> kept;
            double minX = 1e300, maxX = -1e300;
            for (int i = 0; i < n; ++i) {
                if (rng() % 2) {
                    root->ckInc(new CZlSymb(), 1, 0, nullptr);
                    continue;
                }
                const double x = scale * (double(rng() % 1000) - 500.0);
                auto* line = new CZlLine();
                line->vs() = {x, 0.0};
                line->ve() = {x + scale, scale};
                root->ckInc(line, 1, 0, nullptr);
                kept.push_back(x);
                minX = std::min(minX, x);
                maxX = std::max(maxX, x + scale);
            }
            root->ckReBuildGrpCnAr(1);
            const int symbols = n - int(kept.size());
            EXPECT_EQ(CZilApp::ckDeleteSymbEnts(root), symbols);
            ASSERT_EQ(root->ckGetEntCn(), int(kept.size()));
            EXPECT_EQ(root->ckGetSymbCn(), 0);
            for (size_t i = 0; i < kept.size(); ++i)
                EXPECT_EQ(static_cast<CZlLine*>(root->ckGetEntAt(int(i)))->vs().x, kept[i]);
            if (kept.empty()) continue;
            CKDReg2D reg;
            ASSERT_TRUE(root->ckReGetReg2D(&reg, 1));
            EXPECT_NEAR(reg.vmin.x, minX, 1e-9 * scale * 1e3);
            EXPECT_NEAR(reg.vmax.x, maxX, 1e-9 * scale * 1e3);
        }
    }
    EXPECT_EQ(CZilApp::ckDeleteSymbEnts(nullptr), 0);
}

// While a command is locked nothing opens and nothing is asked.
TEST_F(AppOpenTest, LockedCommandRefusesSilently) {
    m_app->OnFileNew();
    CZilDoc* active = m_frame->ckGetActiveDocument();
    ASSERT_NE(active, nullptr);
    active->m_bCmdLock = 1;
    const QString path = file(QStringLiteral("l.tvg"));
    ASSERT_TRUE(writeDrawing(path, 1, 1.0, QStringLiteral("pw")));
    ModalAnswer answer([](const plat::ModalDialogRequest&) { return int(IDCANCEL); });
    EXPECT_EQ(m_app->OpenDocumentFile(path), nullptr);
    EXPECT_TRUE(answer.templates.empty());
    EXPECT_EQ(docCount(), 1);
    EXPECT_TRUE(m_boxes.requests().empty());
    active->m_bCmdLock = 0;
}

// The open dialog: "*.tvg", several files, the filter index it last ended with (cancelled or
// not); Cancel opens nothing.
TEST_F(AppOpenTest, OpenDialogRequestAndFilterIndex) {
    const QString path = file(QStringLiteral("d.tvg"));
    ASSERT_TRUE(writeDrawing(path, 2));
    std::vector<int> indexes;
    int answerButton = IDCANCEL;
    CKFileDialog::ckSetTestAnswer([&](CKFileDialog& d) {
        EXPECT_EQ(d.IsOpen(), 1);
        EXPECT_EQ(d.GetDefExt(), QStringLiteral("*.tvg"));
        EXPECT_EQ(d.GetPathType(), 0);
        indexes.push_back(d.GetFilterIndex());
        d.ckChoose(path, int(indexes.size()) + 2);
        return answerButton;
    });
    ModalAnswer answer([](const plat::ModalDialogRequest& r) { return answerPassword(r, nullptr); });
    EXPECT_EQ(m_app->DoFileOpen(QString()), 0);
    EXPECT_EQ(docCount(), 0);
    answerButton = IDOK;
    m_app->OnCmdMsg(ID_FILE_OPEN, CN_COMMAND, nullptr);
    EXPECT_EQ(docCount(), 1);
    m_app->DoFileOpen(QString());
    ASSERT_EQ(indexes.size(), 3u);
    EXPECT_EQ(indexes[1], 3);
    EXPECT_EQ(indexes[2], 4);
    CKFileDialog::ckSetTestAnswer({});
}

// A file that cannot be opened stops the open and shows why.
TEST_F(AppOpenTest, MissingFileOpensNothing) {
    const QString path = file(QStringLiteral("gone.tvg"));
    EXPECT_EQ(m_app->DoFileOpen(path), 0);
    EXPECT_EQ(m_app->OpenDocumentFile(path), nullptr);
    EXPECT_EQ(docCount(), 0);
    EXPECT_EQ(boxCount(3034), 2);
}

} // namespace

#ifdef TVAN_SAMPLE_DRAWING
namespace {

// The sample drawing written at build time opens in a drawing window: lines, arcs and circles
// on its named layers.
TEST_F(AppOpenTest, SampleDrawingOpens) {
    ModalAnswer answer([](const plat::ModalDialogRequest& r) { return answerPassword(r, nullptr); });
    CZilDoc* doc = m_app->OpenDocumentFile(QStringLiteral(TVAN_SAMPLE_DRAWING));
    ASSERT_NE(doc, nullptr);
    EXPECT_NE(doc->ckGetFirstView(), nullptr);
    CZlEntGrp* root = doc->ckGetDBase()->thisEntGrpRoot();
    std::map<int, int> kinds;
    std::set<int> layers;
    for (int i = 0; i < root->ckGetEntCn(); ++i) {
        ++kinds[root->ckGetEntAt(i)->ckType()];
        layers.insert(root->ckGetEntAt(i)->m_wLayer);
    }
    EXPECT_GE(kinds.size(), 3u);
    EXPECT_GE(layers.size(), 3u);
    EXPECT_GT(root->ckGetEntCn(), 30);
}

} // namespace
#endif

namespace {

// A new drawing takes the show command of the active drawing window; the first one that of the
// stored placement.
TEST_F(AppOpenTest, NewDrawingTakesTheActiveWindowsShowCommand) {
    m_app->OnFileNew();
    auto* first = dynamic_cast<CZilChildFrame*>(m_frame->MDIGetActive());
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(first->isMaximized());
    first->showMaximized();
    appopen::spin();
    CZilDoc* doc = m_app->ckNewDocment();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc, m_frame->ckGetActiveDocument());
    auto* second = dynamic_cast<CZilChildFrame*>(m_frame->MDIGetActive());
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_TRUE(second->isMaximized());
    EXPECT_EQ(docCount(), 2);
}

} // namespace
