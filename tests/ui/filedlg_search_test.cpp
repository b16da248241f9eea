// The drawing search of the drawing-file window: missing conditions, the row limit, the
// remembered settings, the month entry, nothing found, a damaged file among good ones, and the
// found file ending the window.

#include "tests/ui/filedlg_support.h"

#include "db/core/ent_grp.h"
#include "db/text/atext.h"
#include "res/zil_res.h"
#include "ui/files/file_dialog.h"
#include "ui/files/file_search_dialog.h"
#include "ui/kit/ddx.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

namespace {

using fdtest::Boxes;
using fdtest::Dialogs;

// Plays the user in the drawing search: drawings go into a temporary folder, a handler stands in
// for the modal loop, and clicks and keys fill the controls before the handler's return value
// answers the dialog. runSearch opens the search dialog directly, while the last test reaches it
// through the file window and goes on to the result list. Answering IDOK runs the search, and the
// hits are read back from the dialog afterwards. Profile settings outlive a dialog within a test,
// so what one run leaves behind shapes the next and the order of runs matters.
class SearchTest : public fdtest::FileDialogFixture {
protected:
    // Writes a drawing holding one text at the origin. The created value is (year - 1900) * 10000
    // + month * 100 + day, so 15 December 2013 is 1131215; the default 0 serves tests that do not
    // search by date.
    QString textDrawing(const QString& name, const QString& text, int created = 0) {
        return putDrawing(name, 20, [&](CZlBase& b) {
            b.thisEntGrpRoot()->ckInc(new CZlAText(_CZlEntAttr(), {0, 0}, _CZlFont(), text), 1, 0, nullptr);
            b.theZlFileAtt().m_iCreated = created;
        });
    }
    // Toggles rather than sets: a box that comes up ticked from remembered settings is cleared by
    // this call. The click lands near the left edge because a check box ignores clicks beyond its
    // indicator and label. A failed assertion leaves only this helper, not the calling test.
    static void tick(CDlgFileSearch& d, int id) {
        auto* b = qobject_cast<QCheckBox*>(d.GetDlgItem(id));
        ASSERT_TRUE(b);
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
    }
    // Selecting first makes the keys replace the old contents; an empty text sends no keys and
    // leaves them standing.
    static void type(CDlgFileSearch& d, int id, const QString& text) {
        auto* e = qobject_cast<QLineEdit*>(d.GetDlgItem(id));
        ASSERT_TRUE(e);
        e->selectAll();
        QTest::keyClicks(e, text);
    }
    // A control that is missing or is no check box counts as not ticked.
    static bool isTicked(CDlgFileSearch& d, int id) {
        auto* b = qobject_cast<QCheckBox*>(d.GetDlgItem(id));
        return b && b->isChecked();
    }
    // Runs the search dialog over the folder's drawings with the answer; returns its result.
    int runSearch(const std::function<int(CDlgFileSearch&)>& answer, QStringList* hits = nullptr) {
        // Must be in place before DoModal, which is answered by the installed handler; the
        // destructor puts the previous handler back when the run ends.
        Dialogs dialogs;
        dialogs.on<CDlgFileSearch>(answer);
        CDlgFileSearch dlg;
        dlg.m_strBase = m_dir.path();
        // Plain names relative to m_strBase, taken from that folder alone and not from its
        // sub-folders.
        dlg.m_candidates = QDir(m_dir.path()).entryList({QStringLiteral("*.tvg")}, QDir::Files, QDir::Name);
        dlg.m_strPattern = QStringLiteral("*.tvg");
        const int result = dlg.DoModal();
        // One member takes the candidates in and gives the hits out, so it has to be read after
        // DoModal.
        if (hits) *hits = dlg.m_candidates;
        return result;
    }
};

TEST_F(SearchTest, MissingConditionsKeepTheDialog) {
    textDrawing(QStringLiteral("a.tvg"), QStringLiteral("HELLO"));
    struct Case {
        const char* name;
        std::function<void(CDlgFileSearch&)> fill;
    };
    // Remember is no search condition, so ticking it alone is refused like a target without words.
    // That case comes last: a ticked Remember survives Cancel and would carry over into a
    // following case.
    const Case cases[] = {{"target without words", [](CDlgFileSearch& d) { tick(d, CDlgFileSearch::IDC_TEXTS); }},
                          {"only remember", [](CDlgFileSearch& d) { tick(d, CDlgFileSearch::IDC_REMEMBER); }}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Boxes boxes;
        bool stayed = false;
        runSearch([&](CDlgFileSearch& d) {
            c.fill(d);
            // OK is clicked inside the handler instead of being returned, so that the refusal can
            // be observed while the dialog is still open.
            QTest::mouseClick(d.GetDlgItem(IDOK), Qt::LeftButton);
            stayed = d.isVisible();
            return int(IDCANCEL);
        });
        EXPECT_TRUE(stayed);
        // Boxes is new for each case, so this demands exactly one message per refused OK.
        EXPECT_EQ(boxes.ids, std::vector<UINT>{2108});
    }
}

TEST_F(SearchTest, TheRowLimitAndTheRememberedSettings) {
    {
        // 255 remembered rows: a 256th is refused.
        CkProfileWorkMemo memo;
        QStringList names, values;
        for (int i = 0; i < 255; ++i) {
            names << QStringLiteral("n%1").arg(i);
            values << QString();
        }
        memo.WriteFileSearchProp(names, values);
        // The high bit is Remember, as the check after the second run shows; with it off the
        // stored rows and texts would not be brought back.
        memo.WriteFileSearchOpt(0x8000000 | 0x100);
        Boxes boxes;
        int rows = 0;
        bool texts = false;
        runSearch([&](CDlgFileSearch& d) {
            texts = isTicked(d, CDlgFileSearch::IDC_TEXTS);
            QTest::mouseClick(d.GetDlgItem(CDlgFileSearch::IDC_ADD), Qt::LeftButton);
            rows = d.ckRowCount();
            return int(IDCANCEL);
        });
        EXPECT_TRUE(texts);
        EXPECT_EQ(rows, 255);
        EXPECT_EQ(boxes.ids, std::vector<UINT>{2141});
    }
    // Remember switched off, then Cancel: the next opening starts with nothing ticked and no
    // texts, though the texts stay stored.
    runSearch([&](CDlgFileSearch& d) {
        type(d, CDlgFileSearch::IDC_PROJECT, QStringLiteral("PRJ"));
        // Remember comes up ticked from the options written above, so this click switches it off.
        tick(d, CDlgFileSearch::IDC_REMEMBER);
        return int(IDCANCEL);
    });
    EXPECT_EQ(CkProfileWorkMemo().ReadFileSearchOpt() & 0x8000000, 0u);
    // Both start values are the opposite of what is expected, so a handler that never ran would
    // fail the checks.
    bool anyTicked = true;
    QString project = QStringLiteral("?");
    runSearch([&](CDlgFileSearch& d) {
        anyTicked = isTicked(d, CDlgFileSearch::IDC_TEXTS) || isTicked(d, CDlgFileSearch::IDC_REMEMBER);
        project = tvui::GetCtrlText(d.GetDlgItem(CDlgFileSearch::IDC_PROJECT));
        return int(IDCANCEL);
    });
    EXPECT_FALSE(anyTicked);
    EXPECT_TRUE(project.isEmpty());
    // Remembered on Cancel: the texts come back.
    runSearch([&](CDlgFileSearch& d) {
        // The last run left Remember off, so the same click now switches it on.
        tick(d, CDlgFileSearch::IDC_REMEMBER);
        type(d, CDlgFileSearch::IDC_PROJECT, QStringLiteral("PRJ"));
        return int(IDCANCEL);
    });
    runSearch([&](CDlgFileSearch& d) {
        project = tvui::GetCtrlText(d.GetDlgItem(CDlgFileSearch::IDC_PROJECT));
        return int(IDCANCEL);
    });
    EXPECT_EQ(project, QStringLiteral("PRJ"));
}

TEST_F(SearchTest, MonthThirteenIsDecemberAndNothingFoundSaysSo) {
    // The dates become 1131215 and 1140115. Month 13 read as December gives the limit 1131231,
    // which takes in the first and not the second; rolled over into January 2014 it would be
    // 1140131 and take in both.
    textDrawing(QStringLiteral("dec.tvg"), QStringLiteral("x"), 113 * 10000 + 12 * 100 + 15);
    textDrawing(QStringLiteral("jan.tvg"), QStringLiteral("x"), 114 * 10000 + 1 * 100 + 15);
    QStringList hits;
    Boxes boxes;
    EXPECT_EQ(runSearch(
                  [&](CDlgFileSearch& d) {
                      type(d, CDlgFileSearch::IDC_CT_Y, QStringLiteral("2013"));
                      type(d, CDlgFileSearch::IDC_CT_M, QStringLiteral("13"));
                      type(d, CDlgFileSearch::IDC_CT_D, QStringLiteral("31"));
                      return int(IDOK);
                  },
                  &hits),
              IDOK);
    EXPECT_EQ(hits, QStringList{QStringLiteral("dec.tvg")});
    EXPECT_TRUE(boxes.ids.empty());
    // A search without hits still ends with IDOK and an empty list; only the message tells the
    // user. The recorder is shared with the first run, which left it empty.
    EXPECT_EQ(runSearch(
                  [&](CDlgFileSearch& d) {
                      type(d, CDlgFileSearch::IDC_PROJECT, QStringLiteral("NOWHERE"));
                      return int(IDOK);
                  },
                  &hits),
              IDOK);
    EXPECT_TRUE(hits.isEmpty());
    EXPECT_EQ(boxes.ids, std::vector<UINT>{2164});
}

TEST_F(SearchTest, ADamagedFileAmongGoodOnesIsNoHitAndTheOthersAreFound) {
    textDrawing(QStringLiteral("good1.tvg"), QStringLiteral("HELLO"));
    textDrawing(QStringLiteral("good2.tvg"), QStringLiteral("HELLO there"));
    // Built by hand because putDrawing writes the file at once, and the bytes have to be spoiled
    // before they are stored.
    CZlBase db(1);
    db.thisEntGrpRoot()->ckInc(new CZlAText(_CZlEntAttr(), {0, 0}, _CZlFont(), QStringLiteral("HELLO")), 1, 0, nullptr);
    QByteArray damaged = tvtest::nativeBytes(db, 20);
    // The first half stays intact, so the file still begins like a real drawing; with 1400 bytes,
    // those at 700, 707 and so on up to 1393 become FF.
    for (qsizetype i = damaged.size() / 2; i < damaged.size(); i += 7) damaged[i] = char(0xFF);
    put(QStringLiteral("bad.tvg"), damaged);
    QStringList hits;
    // By name order bad.tvg is the first candidate, so the good files are found only if the search
    // carries on past it.
    runSearch(
        [&](CDlgFileSearch& d) {
            tick(d, CDlgFileSearch::IDC_TEXTS);
            type(d, CDlgFileSearch::IDC_WORDS, QStringLiteral("HELLO"));
            return int(IDOK);
        },
        &hits);
    EXPECT_TRUE(hits.contains(QStringLiteral("good1.tvg")));
    EXPECT_TRUE(hits.contains(QStringLiteral("good2.tvg")));
}

TEST_F(SearchTest, AFoundFileInASubFolderEndsTheFileWindow) {
    // Opening a file for writing does not create its folder, so the folder has to exist first.
    QDir(m_dir.path()).mkdir(QStringLiteral("sub"));
    const QString deep = textDrawing(QStringLiteral("sub/deep.tvg"), QStringLiteral("HELLO"));
    textDrawing(QStringLiteral("top.tvg"), QStringLiteral("other"));
    Boxes boxes;
    Dialogs dialogs;
    int searches = 0;
    QStringList shown;
    dialogs.on<CKFileDialogCore>([&](CKFileDialogCore& core) {
        // The click returns only after the search and result dialogs have been answered. By then
        // the found file has ended the window with IDOK, and the IDCANCEL returned next no longer
        // counts.
        QTest::mouseClick(core.GetDlgItem(CKFileDialogCore::IDC_SEARCH), Qt::LeftButton);
        return int(IDCANCEL);
    });
    dialogs.on<CDlgFileSearch>([&](CDlgFileSearch& d) {
        // A second search would mean the result was not taken.
        if (++searches > 1) return int(IDCANCEL);
        tick(d, CDlgFileSearch::IDC_SUBDIR);
        tick(d, CDlgFileSearch::IDC_TEXTS);
        type(d, CDlgFileSearch::IDC_WORDS, QStringLiteral("HELLO"));
        return int(IDOK);
    });
    dialogs.on<CDlgFileSearchResult>([&](CDlgFileSearchResult& r) {
        EXPECT_EQ(r.windowTitle(), QStringLiteral("ファイル検索結果"));
        for (int i = 0; i < r.ckList()->count(); ++i) shown << r.ckList()->item(i)->text();
        // The selection decides which file is taken on OK; the count guards against a null item
        // when nothing was found.
        if (r.ckList()->count() > 0) r.ckList()->item(0)->setSelected(true);
        keepPicture(r, QStringLiteral("filedlg_search_result.png"));
        return int(IDOK);
    });
    CKFileDialog dlg(1, u"*.tvg", QString(), 0x1000 | 0x4 | 0x2, _ZilGetFileType(2));
    dlg.SetPathType(0);
    // The window reads its start folder from the work memo, so this has to be written before
    // DoModal.
    rememberFolder(u"DataPath");
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(searches, 1);
    EXPECT_TRUE(boxes.ids.empty()) << (boxes.texts.empty() ? std::string() : boxes.texts.front().toStdString());
    // Hits from sub-folders are listed relative to the searched folder, while GetPathName gives
    // the full path.
    EXPECT_EQ(shown, QStringList{QStringLiteral("sub/deep.tvg")});
    EXPECT_EQ(dlg.GetPathName(), deep);
}

} // namespace
