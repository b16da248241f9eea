// The file chooser hook and the open and save dialog on it: answers are cleaned, the filter
// text becomes Qt name filters, and a saved name without an extension takes its kind's.

#include "platform/dialogs.h"
#include "ui/files/file_dialog.h"
#include "ui/kit/win_msg.h"

#include <QDir>
#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

// Installs an answer for the life of the object and records the requests.
class ChooserAnswer {
public:
    // The handler captures this, so the object must stay where it was built. It returns the same
    // answer to each request, whatever the request holds.
    explicit ChooserAnswer(std::optional<plat::FileChooseAnswer> answer) : m_answer(std::move(answer)) {
        m_previous = plat::setFileChooseHandler([this](const plat::FileChooseRequest& r) {
            requests.push_back(r);
            return m_answer;
        });
    }
    // Puts back the handler found at construction, so objects that are nested must end in reverse
    // order of their creation.
    ~ChooserAnswer() { plat::setFileChooseHandler(std::move(m_previous)); }
    std::vector<plat::FileChooseRequest> requests;

private:
    std::optional<plat::FileChooseAnswer> m_answer;
    plat::FileChooseHandler m_previous;
};

// Labels and patterns alternate between single bars, and a double bar closes the text. Counted
// from 1, the entries are Drawing, DXF and All.
const QString kTwoKinds = QStringLiteral("Drawing (*.tvg)|*.tvg|DXF (*.dxf)|*.dxf|All (*.*)|*.*||");

TEST(FileChooser, HeadlessCancelsAndAnswersAreCleaned) {
    // Holds only if no earlier test left a handler installed; the request after it then comes back
    // without a value.
    EXPECT_FALSE(plat::hasFileChooseHandler());
    plat::FileChooseRequest single;
    EXPECT_FALSE(plat::chooseFiles(single).has_value());
    struct Case {
        QStringList given;
        bool multiple;
        QStringList expected; // empty: cancelled
    } cases[] = {
        {{}, false, {}},
        {{QString()}, false, {}},
        {{QString(), QStringLiteral("/a.tvg")}, false, {QStringLiteral("/a.tvg")}},
        {{QStringLiteral("/a.tvg"), QStringLiteral("/b.tvg")}, false, {QStringLiteral("/a.tvg")}},
        {{QStringLiteral("/a.tvg"), QStringLiteral("/b.tvg")}, true, {QStringLiteral("/a.tvg"), QStringLiteral("/b.tvg")}},
    };
    for (const Case& c : cases) {
        // The filter index is 2 in each row, so the check below shows that it passes through
        // unchanged while the file list is being cleaned.
        ChooserAnswer answer(plat::FileChooseAnswer{c.given, 2});
        plat::FileChooseRequest r;
        r.multiple = c.multiple;
        const std::optional<plat::FileChooseAnswer> got = plat::chooseFiles(r);
        // An empty expected list stands for a cancel: no names at all, or only an empty name,
        // gives no value. An empty name beside a real one is just dropped.
        EXPECT_EQ(got.has_value(), !c.expected.isEmpty()) << c.given.join(',').toStdString();
        if (got) {
            EXPECT_EQ(got->files, c.expected);
            EXPECT_EQ(got->filterIndex, 2);
        }
    }
    // The last ChooserAnswer went with its loop pass, so the state without a handler is back.
    EXPECT_FALSE(plat::hasFileChooseHandler());
}

TEST(FileDialog, FilterTextBecomesNameFiltersAndSuffixes) {
    // The whole label is kept, pattern included, and the pattern is added in its own parentheses,
    // which is why "(*.tvg)" appears twice. Several patterns are separated by a space there
    // instead of a semicolon.
    EXPECT_EQ(CKFileDialog::ckQtNameFilters(kTwoKinds),
              (QStringList{QStringLiteral("Drawing (*.tvg) (*.tvg)"), QStringLiteral("DXF (*.dxf) (*.dxf)"),
                           QStringLiteral("All (*.*) (*.*)")}));
    // Several patterns, no closing bars, nothing at all.
    EXPECT_EQ(CKFileDialog::ckQtNameFilters(QStringLiteral("SXF (*.sfc; *.p21)|*.sfc;*.p21")),
              QStringList{QStringLiteral("SXF (*.sfc; *.p21) (*.sfc *.p21)")});
    EXPECT_TRUE(CKFileDialog::ckQtNameFilters(QString()).isEmpty());
    EXPECT_TRUE(CKFileDialog::ckQtNameFilters(QStringLiteral("||")).isEmpty());
    // The index counts from 1, so 0 and 4 fall outside the three kinds and give no suffix. Of
    // several patterns the first one counts, and an extension with a wildcard in it, such as
    // "t?g", gives none.
    struct Case {
        QString filter;
        int index;
        QString suffix;
    } cases[] = {
        {kTwoKinds, 1, QStringLiteral("tvg")},
        {kTwoKinds, 2, QStringLiteral("dxf")},
        {kTwoKinds, 3, QString()}, // "*.*" names no extension
        {kTwoKinds, 0, QString()},
        {kTwoKinds, 4, QString()},
        {QStringLiteral("SXF|*.sfc;*.p21||"), 1, QStringLiteral("sfc")},
        {QStringLiteral("Any|*||"), 1, QString()},
        {QStringLiteral("Odd|*.t?g||"), 1, QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CKFileDialog::ckFilterSuffix(c.filter, c.index), c.suffix) << c.filter.toStdString() << " " << c.index;
}

TEST(FileDialog, ChosenNamesOfSaveAndOpen) {
    // Only the names matter: the test creates none of these files.
    const QString dir = QDir::tempPath();
    // An index past the end falls back to the last kind. Answer 99 becomes 3, the "*.*" kind,
    // which names no extension, so "/plan" takes "tvg" from the dialog's default pattern.
    struct Case {
        int open;
        QString chosen;
        int filterIndex; // 0-based, as the chooser answers
        QString expected;
        int expectedIndex; // 1-based, as the dialog keeps it
    } cases[] = {
        {0, dir + QStringLiteral("/plan"), 0, dir + QStringLiteral("/plan.tvg"), 1},
        {0, dir + QStringLiteral("/plan"), 1, dir + QStringLiteral("/plan.dxf"), 2},
        {0, dir + QStringLiteral("/plan"), 2, dir + QStringLiteral("/plan.tvg"), 3}, // "*.*": the default
        {0, dir + QStringLiteral("/plan.txt"), 1, dir + QStringLiteral("/plan.txt"), 2},
        {0, dir + QStringLiteral("/plan"), 99, dir + QStringLiteral("/plan.tvg"), 3},
        {1, dir + QStringLiteral("/plan"), 0, dir + QStringLiteral("/plan"), 1}, // open adds nothing
    };
    for (const Case& c : cases) {
        // Must be installed before DoModal, which asks the chooser. As it lives in the loop body,
        // each row starts with an empty request list.
        ChooserAnswer answer(plat::FileChooseAnswer{{c.chosen}, c.filterIndex});
        CKFileDialog dlg(c.open, u"*.tvg", QString(), 0, kTwoKinds);
        // Preselects DXF, a kind that differs from the answer in some rows, so that the index read
        // after DoModal is shown to come from the answer.
        dlg.SetFilterIndex(2);
        ASSERT_EQ(dlg.DoModal(), IDOK) << c.chosen.toStdString();
        EXPECT_EQ(dlg.GetPathName(), c.expected);
        EXPECT_EQ(dlg.GetFilterIndex(), c.expectedIndex);
        // Stops here if the chooser was not asked exactly once, since the next checks read the
        // first request.
        ASSERT_EQ(answer.requests.size(), 1u);
        EXPECT_EQ(answer.requests[0].open, c.open != 0);
        // The request counts from 0 and the dialog from 1: 2 set above arrives as 1, and the
        // suffix sent with it is that of DXF.
        EXPECT_EQ(answer.requests[0].filterIndex, 1);
        EXPECT_EQ(answer.requests[0].defaultSuffix, QStringLiteral("dxf"));
        EXPECT_EQ(answer.requests[0].filters.size(), 3);
    }
    // Several files for a multiple open; a cancelled chooser chooses nothing.
    {
        ChooserAnswer answer(plat::FileChooseAnswer{{dir + QStringLiteral("/a.tvg"), dir + QStringLiteral("/b.dxf")}, 0});
        CKFileDialog dlg(1, u"*.tvg", QString(), 0, kTwoKinds);
        // Has to come before DoModal, because the request's multiple flag is taken from it.
        // Without the flag only the first name would survive the cleaning.
        dlg.SetMultiFile(1);
        ASSERT_EQ(dlg.DoModal(), IDOK);
        EXPECT_TRUE(answer.requests[0].multiple);
        EXPECT_EQ(dlg.GetMultiFile(), (QStringList{dir + QStringLiteral("/a.tvg"), dir + QStringLiteral("/b.dxf")}));
    }
    // An answer without a value is a cancel, which DoModal reports as IDCANCEL.
    ChooserAnswer cancel(std::nullopt);
    CKFileDialog dlg(0, u"*.tvg", QString(), 0, kTwoKinds);
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_TRUE(dlg.GetPathName().isEmpty());
    EXPECT_TRUE(dlg.GetMultiFile().isEmpty());
}

} // namespace
