// The parts-list form dialog as a caller runs it: forms read from and saved to the forms file,
// rows extracted from a drawing (its filters the same afterwards), the table sorted by header
// clicks, and the CSV export read back by a parser of the test's own in both encodings.

#include "seldlg_support.h"
#include "settings_test_env.h"

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/filter_state.h"
#include "db/core/line.h"
#include "db/core/prop.h"
#include "db/select/filter.h"
#include "platform/codepage.h"
#include "platform/dialogs.h"
#include "platform/msgbox.h"
#include "ui/dialogs/pdlg_plist.h"
#include "ui/kit/edit_list.h"
#include "ui/kit/qn_combo.h"
#include "ui/settings/profile_small.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>

namespace seldlgplist {

using PlistDlg = CPdlgPlist;

// RFC 4180 reading, written apart from the program: fields separated by ",", records by CR LF
// (a final CR LF ends the last record), quoted fields with doubled quotes inside.
std::vector<QStringList> parseCsv(const QString& text, bool* ok) {
    // One pass over the text with two flags as its state: inQuotes says that i stands between
    // quotes, quoted says that the current field had an opening quote. Nothing stops the loop on
    // bad input. It clears *ok and reads on, so a failing test still shows the records it got.
    std::vector<QStringList> records;
    QStringList record;
    QString field;
    bool quoted = false, inQuotes = false;
    *ok = true;
    qsizetype i = 0;
    const qsizetype n = text.size();
    // Clearing quoted here matters as much as clearing the field: left set, it would make the
    // first plain character of the next field count as text after a closing quote.
    auto endField = [&] {
        record << field;
        field.clear();
        quoted = false;
    };
    while (i < n) {
        const QChar c = text[i];
        if (inQuotes) {
            if (c == u'"') {
                // A pair of quotes inside a quoted field stands for one quote character, so both
                // are consumed together. For "say ""hi""" the field becomes say "hi", and the last
                // quote, which has no partner, ends the quoting.
                if (i + 1 < n && text[i + 1] == u'"') {
                    field += u'"';
                    i += 2;
                    continue;
                }
                inQuotes = false;
                ++i;
                continue;
            }
            field += c;
            ++i;
            continue;
        }
        if (c == u'"') {
            // A quote may open a field only at its very start. Both ab"c" and a second opening
            // after a closed quote are marked as malformed.
            if (!field.isEmpty() || quoted) *ok = false;
            inQuotes = quoted = true;
            ++i;
        } else if (c == u',') {
            endField();
            ++i;
        } else if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n') {
            // Only the pair CR LF outside quotes ends a record. Inside quotes the branch above has
            // already taken both characters as cell text, which lets a cell hold line breaks.
            endField();
            records.push_back(record);
            record.clear();
            i += 2;
        } else {
            // After a closing quote only a comma or CR LF may follow, so "a"b fails here. A lone
            // CR or LF outside quotes fails too, because a writer has to quote cells that contain
            // one.
            if (quoted || c == u'\r' || c == u'\n') *ok = false;
            field += c;
            ++i;
        }
    }
    if (inQuotes) *ok = false;
    // A text that ends in CR LF leaves both field and record empty. Something left over means that
    // the last record had no line end; it is still returned so that it can be compared.
    if (!field.isEmpty() || !record.isEmpty()) {
        *ok = false; // no final line end
        endField();
        records.push_back(record);
    }
    return records;
}

// Replaces the message box and the file chooser for the length of a test, so that no dialog waits
// for a person. A test sets answer, chosen and chosenFilter beforehand, drives the dialog through
// run(), and then looks at messages, last and lastName.
class PlistDialogTest : public tvtest::SettingsTest {
protected:
    void SetUp() override {
        tvtest::SettingsTest::SetUp();
        // The handlers capture this and outlive the call, so TearDown has to put the old ones back
        // before the fixture is destroyed. Texts are appended in the order shown; tests that
        // compare the whole list clear it first.
        m_oldBox = plat::setMessageBoxHandler([this](const plat::MessageBoxRequest& r) {
            messages << r.text;
            return answer;
        });
        m_oldChooser = plat::setFileChooseHandler([this](const plat::FileChooseRequest&) -> std::optional<plat::FileChooseAnswer> {
            // An empty path plays the user cancelling the chooser. That is the default, so a test
            // that exports must set chosen.
            if (chosen.isEmpty()) return std::nullopt;
            return plat::FileChooseAnswer{{chosen}, chosenFilter};
        });
    }
    void TearDown() override {
        plat::setMessageBoxHandler(std::move(m_oldBox));
        plat::setFileChooseHandler(std::move(m_oldChooser));
        tvtest::SettingsTest::TearDown();
    }

    // Stores a form through the forms file's own writer.
    static void storeForm(const QString& name, const QStringList& props, const QStringList& titles,
                          const QStringList& all) {
        // The list of form names is written first, then the entries of the one form. The list
        // replaces nothing by itself for the caller: all must name the form too. A failing ASSERT
        // leaves only this helper, not the test that called it.
        CkProfilePListForm profile;
        ASSERT_EQ(profile.WriteSectionList(all), 1);
        // The profile gets a pointer into the string's own buffer, so name must stay alive and
        // unchanged until WriteEntryList has returned.
        profile.m_pszFormName = reinterpret_cast<const char16_t*>(name.utf16());
        int cols = int(props.size());
        ASSERT_EQ(profile.WriteEntryList(props, titles, cols), 1);
    }

    // Puts one line entity with the given properties into the drawing. The geometry and colour are
    // fixed because the tests look only at properties and layer. Layers count from 1 here, while
    // the filter tables are indexed from 0: layer 2 is m_byLayer[1].
    CZlLine* part(std::initializer_list<std::pair<const char16_t*, const char16_t*>> props, int layer = 1) {
        auto* l = new CZlLine();
        l->vt[0] = {0, 0};
        l->vt[1] = {1, 1};
        l->m_wLayer = WORD(layer);
        l->m_mcColor1.setIndex(1);
        l->m_pProp = std::make_unique<CZlProp>();
        for (const auto& p : props) l->m_pProp->ckAddItem(p.first, p.second);
        base.thisEntGrpRoot()->ckInc(l, 1, 0, nullptr);
        return l;
    }

    int run(const std::function<int(PlistDlg&)>& inside, const QString& formName = QString()) {
        PlistDlg dialog;
        dialog.m_pZlBase = &base;
        dialog.m_strFormName = formName;
        const int r = seldlgtest::runDialog<PlistDlg>(dialog, inside);
        // The dialog is a local object, so its form and name are copied out before it goes. This
        // happens after Cancel as well as after OK.
        last = dialog.m_propfm;
        lastName = dialog.m_strFormName;
        return r;
    }

    // Clicks the real button, so the dialog's own signal wiring is exercised. The events are
    // processed afterwards so that queued work is done before the caller looks at the lists.
    static void click(PlistDlg& d, int id) {
        auto* b = qobject_cast<QPushButton*>(d.GetDlgItem(id));
        ASSERT_NE(b, nullptr) << id;
        QTest::mouseClick(b, Qt::LeftButton);
        QApplication::processEvents();
    }

    // A click on the header of the data list over the column (scrolled as the list is).
    static void clickHeader(PlistDlg& d, int col) {
        // Takes the horizontal position from the cell in row 0, so the list must have at least one
        // row. The height of 2 pixels from the top of the list falls on the header and not on the
        // row.
        CkEditListCtrlJ* list = d.GetDataList();
        CRect cell;
        ASSERT_TRUE(list->GetSubItemRect(0, col, &cell));
        QTest::mouseClick(list, Qt::LeftButton, Qt::NoModifier, QPoint((cell.left + cell.right) / 2, 2));
        QApplication::processEvents();
    }

    static QStringList column(PlistDlg& d, int col) {
        QStringList out;
        for (int r = 0; r < d.GetDataList()->GetItemCount(); ++r) out << d.GetDataList()->GetItemText(r, col);
        return out;
    }

    CZlBase base{1};
    QStringList messages;
    int answer = IDOK;
    QString chosen;
    int chosenFilter = 0;
    tyPROPFM last;
    QString lastName;

private:
    plat::MessageBoxHandler m_oldBox;
    plat::FileChooseHandler m_oldChooser;
};

TEST_F(PlistDialogTest, ExportIsReadBackCellForCellInEitherEncoding) {
    storeForm(QStringLiteral(u"標準"), {"NAME", "NOTE"}, {QStringLiteral(u"品名"), QStringLiteral(u"備考")},
              {QStringLiteral(u"標準")});
    part({{u"NAME", u"bolt"}, {u"NOTE", u"M6"}});
    // Three of the 2000 characters are replaced by the three characters "," and so the length
    // stays 2000. If the export failed to double the quotes, this cell would break into two fields
    // in the middle.
    const QString longCell = QString(2000, QChar(u'長')).replace(1000, 3, QStringLiteral("\",\""));
    // Each row holds something that a careless writer would damage: the separator, quotes, a tab,
    // CR LF, a lone LF, a lone CR, a very long text, an empty cell, and a cell that is a single
    // quote.
    const std::vector<QStringList> cells = {
        {QStringLiteral("a,b"), QStringLiteral("say \"hi\"")},
        {QStringLiteral("tab\there"), QStringLiteral("line1\r\nline2")},
        {QStringLiteral("lf\nonly"), QStringLiteral("cr\ronly")},
        {longCell, QString()},
        {QStringLiteral(u"ボルト"), QStringLiteral("\"")},
    };
    const QTemporaryDir dir;
    struct Case {
        int filter; // 0-based entry of the chooser
        bool unicode;
    };
    // The first two chooser entries write code page 932 and the last two write UTF-16 with a byte
    // order mark. Each case gets its own file name, so an earlier export cannot stand in for a
    // missing one.
    for (const Case c : {Case{0, false}, Case{1, false}, Case{2, true}, Case{3, true}}) {
        SCOPED_TRACE(c.filter);
        chosen = dir.filePath(QStringLiteral("out%1.csv").arg(c.filter));
        chosenFilter = c.filter;
        messages.clear();
        run([&](PlistDlg& d) {
            // A title with a comma typed into the form: the table is built again for it.
            CkEditListCtrlJ* form = d.GetFormList();
            // Row 1, column 1 of the form list is the title of NOTE. The text is committed through
            // an input method event, the way Japanese text arrives, and not set directly in the
            // cell.
            EXPECT_TRUE(form->EditItem(1, 1));
            if (CItemEdit* edit = form->GetEdit()) {
                edit->selectAll();
                QInputMethodEvent commit;
                commit.setCommitString(QStringLiteral(u"備考, 注"));
                QApplication::sendEvent(edit, &commit);
            }
            form->GetModify();
            QApplication::processEvents();
            CkEditListCtrlJ* list = d.GetDataList();
            // The single row is the part in the drawing. It shows that rebuilding the table for
            // the new title kept the extracted data and both columns.
            EXPECT_EQ(list->GetItemCount(), 1);
            EXPECT_EQ(list->GetHeaderCount(), 2);
            for (const QStringList& row : cells) {
                click(d, PlistDlg::IDC_ADDA);
                // The button appends its row at the end, so the new row is always the last one:
                // index 1 for the first set of cells, since the part has index 0.
                const int r = list->GetItemCount() - 1;
                // What the in-place editor stores.
                list->GetModify();
                for (int k = 0; k < 2; ++k) list->SetItemText(r, k, row[k]);
            }
            click(d, PlistDlg::IDC_SAVE);
            return int(IDCANCEL);
        });
        // A successful export shows no message. Any text here is printed, joined by bars, to
        // explain a failure.
        EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
        const QByteArray bytes = tvtest::readBytes(chosen);
        ASSERT_FALSE(bytes.isEmpty());
        QString text;
        if (c.unicode) {
            ASSERT_TRUE(bytes.startsWith("\xFF\xFE"));
            // After the two mark bytes each UTF-16 unit takes two bytes, so the total must be
            // even. The units are copied as they are, which relies on a little-endian host.
            ASSERT_EQ(bytes.size() % 2, 0);
            text.resize((bytes.size() - 2) / 2);
            std::memcpy(text.data(), bytes.constData() + 2, size_t(bytes.size() - 2));
        } else {
            ASSERT_FALSE(bytes.startsWith("\xFF\xFE"));
            text = plat::toUnicode(bytes, plat::CP_SJIS);
            // Two bytes per Japanese character in code page 932.
            EXPECT_NE(bytes.indexOf(plat::fromUnicode(QStringLiteral(u"品名"), plat::CP_SJIS)), -1);
        }
        bool ok = false;
        const std::vector<QStringList> records = parseCsv(text, &ok);
        EXPECT_TRUE(ok);
        // The header, the extracted part and the five typed rows make seven records.
        ASSERT_EQ(records.size(), 2 + cells.size());
        EXPECT_EQ(records[0], (QStringList{QStringLiteral(u"品名"), QStringLiteral(u"備考, 注")}));
        EXPECT_EQ(records[1], (QStringList{"bolt", "M6"}));
        for (size_t i = 0; i < cells.size(); ++i) EXPECT_EQ(records[2 + i], cells[i]) << i;
    }
    // A file that cannot be written: message 2026.
    chosen = dir.filePath(QStringLiteral("missing/x.csv"));
    messages.clear();
    // The folder in the path does not exist, so opening the file fails. The chooser itself
    // succeeds, which separates this message from the silent cancel.
    run([&](PlistDlg& d) {
        click(d, PlistDlg::IDC_SAVE);
        return int(IDCANCEL);
    });
    EXPECT_EQ(messages, QStringList{QStringLiteral(u"部品表：\n指定ファイルがオープンできません！")});
}

TEST_F(PlistDialogTest, HeaderClicksSortThroughTheTotalOrder) {
    storeForm(QStringLiteral("F"), {"V", "K"}, {"Value", "Key"}, {"F"});
    for (const auto& [v, k] : {std::pair{u"10", u"a"}, {u"9", u"b"}, {u"abc", u"c"}, {u"", u"d"}, {u"-1", u"e"}})
        part({{u"V", v}, {u"K", k}});
    run([&](PlistDlg& d) {
        // Before any sorting the rows stand in the order in which the parts were added to the
        // drawing.
        EXPECT_EQ(column(d, 0), (QStringList{"10", "9", "abc", "", "-1"}));
        clickHeader(d, 0);
        // Numbers by value (an empty cell is 0), then the texts; the rows move whole.
        EXPECT_EQ(column(d, 0), (QStringList{"-1", "", "9", "10", "abc"}));
        EXPECT_EQ(column(d, 1), (QStringList{"e", "d", "b", "a", "c"}));
        EXPECT_TRUE(d.grab().save(tvtest::artifactPath(QStringLiteral("plist_dialog_sorted.png"))));
        // A second click on the same header reverses the order.
        clickHeader(d, 0);
        EXPECT_EQ(column(d, 0), (QStringList{"abc", "10", "9", "", "-1"}));
        EXPECT_TRUE(d.GetDataList()->GetModify());
        // The other column sorts ascending first.
        clickHeader(d, 1);
        EXPECT_EQ(column(d, 1), (QStringList{"a", "b", "c", "d", "e"}));
        // Scrolled sideways, a click over the second column still sorts the second column.
        d.GetDataList()->Scroll(CSize(d.GetDataList()->GetColumnWidth(0) / 2 + 1, 0));
        // With two columns of equal width w, the middle of the second column is now at about w - 1
        // in the window, which would belong to the first column if the scroll offset were ignored.
        // The column is already ascending, so this click turns it round.
        clickHeader(d, 1);
        EXPECT_EQ(column(d, 1), (QStringList{"e", "d", "c", "b", "a"}));
        return int(IDOK);
    }, QStringLiteral("F"));
    // The sorted rows reach the caller.
    EXPECT_EQ(last.saRows.first(), QStringLiteral("-1\te"));
}

TEST_F(PlistDialogTest, OrderIsTotalAndStableAtEveryScale) {
    // A fixed seed makes every run draw the same texts, so a failure can be repeated.
    std::mt19937 rng(129);
    // These are the awkward texts: empty, several spellings of zero, a sign or point without
    // digits, two cases of one word, an exponent and a doubled point.
    std::vector<QString> texts = {QString(), "0", "-0", "+0", "0.0", ".", "-", "abc", "ABC", "1e5", "1..2"};
    for (double scale : {1e-3, 1.0, 1e3, 1e7}) {
        std::uniform_real_distribution<double> d(-scale, scale);
        for (int i = 0; i < 30; ++i) {
            const double v = d(rng);
            texts.push_back(QString::number(v, 'f', 6));
            texts.push_back(QString::number(v + scale * 1e-9, 'f', 9)); // nearly equal
        }
    }
    for (const QString& a : texts) {
        EXPECT_EQ(_kComparePlistCells(a, a), 0);
        for (const QString& b : texts) {
            const int ab = _kComparePlistCells(a, b);
            // Zero is allowed only for identical texts. The spellings 0, -0 and 0.0 have one value
            // but must still be put in a fixed order, otherwise the result of a sort would depend
            // on where the rows started.
            ASSERT_EQ(ab == 0, a == b) << a.toStdString() << " " << b.toStdString();
            ASSERT_EQ(ab < 0, _kComparePlistCells(b, a) > 0);
            // Trying every third text would take about 251 cubed comparisons. Three stand in for
            // all: the empty text, a word, and a number of the smallest scale, one from each kind
            // that could break transitivity.
            for (const QString& c : {texts[0], texts[7], texts[20]})
                if (ab < 0 && _kComparePlistCells(b, c) < 0) ASSERT_LT(_kComparePlistCells(a, c), 0);
        }
    }
    // The table sorts by that order, stably: random cells with repeats, each row numbered.
    storeForm(QStringLiteral("R"), {"V", "I"}, {"V", "I"}, {"R"});
    // There are 300 rows drawn from 251 texts, so repeats are certain. The second column carries
    // the original row number, which is what makes stability visible among equal cells.
    std::vector<std::pair<QString, QString>> rows;
    std::uniform_int_distribution<size_t> pick(0, texts.size() - 1);
    for (int i = 0; i < 300; ++i) {
        rows.emplace_back(texts[pick(rng)], QString::number(i));
        part({{u"V", reinterpret_cast<const char16_t*>(rows.back().first.utf16())},
              {u"I", reinterpret_cast<const char16_t*>(rows.back().second.utf16())}});
    }
    std::vector<std::pair<QString, QString>> expected = rows;
    std::stable_sort(expected.begin(), expected.end(),
                     [](const auto& a, const auto& b) { return _kComparePlistCells(a.first, b.first) < 0; });
    run([&](PlistDlg& d) {
        EXPECT_EQ(d.GetDataList()->GetItemCount(), 300);
        // Sorts without a header click, so this part depends on the comparison and the sort alone
        // and not on mouse positions.
        d.DoSortColumn(0);
        for (int r = 0; r < 300; ++r) {
            EXPECT_EQ(d.GetDataList()->GetItemText(r, 0), expected[size_t(r)].first) << r;
            EXPECT_EQ(d.GetDataList()->GetItemText(r, 1), expected[size_t(r)].second) << r;
        }
        return int(IDCANCEL);
    }, QStringLiteral("R"));

    // Two numbers compare as numbers, an empty text as 0 against one, texts as texts.
    EXPECT_LT(_kComparePlistCells("9", "10"), 0);
    EXPECT_LT(_kComparePlistCells("10", "abc"), 0);
    EXPECT_LT(_kComparePlistCells("", "5"), 0);
    EXPECT_GT(_kComparePlistCells("", "-5"), 0);
    // An empty text counts as numeric, which places it among the numbers. The exponent form does
    // not, so 1e5 sorts with the words.
    EXPECT_TRUE(_IsNumericText(QString()));
    EXPECT_FALSE(_IsNumericText("1e5"));
}

TEST_F(PlistDialogTest, FormsAreReadEditedSavedAndDeleted) {
    // A stored form counting more columns than it names reads only the columns it has.
    tvtest::writeBytes(Zilui_GetStylePath() + QStringLiteral("ZilPList.ini"),
                       tvtest::utf16File(QStringLiteral(u"[FormList]\r\nForms=2,長い,短い\r\n"
                                                        u"[長い]\r\nNumCols=5\r\nValueProp=A,B,C\r\n"
                                                        u"TitleName=ta,tb,tc,td\r\n"
                                                        u"[短い]\r\nNumCols=1\r\nValueProp=A\r\nTitleName=ta\r\n")));
    part({{u"A", u"1"}, {u"B", u"2"}, {u"C", u"3"}});
    tyPROPFM form;
    const QString name = QStringLiteral(u"長い");
    EXPECT_EQ(PlistDlg::ReadPropForm(&base, &name, form, 0, 0, nullptr, nullptr, nullptr), 1);
    // The file says five columns, but gives three properties and four titles. The smallest of
    // these wins, and the title td is dropped because it has no property.
    EXPECT_EQ(form.nNumCols, 3);
    EXPECT_EQ(form.saRows, QStringList{"1\t2\t3"});
    // Without a drawing the columns are still read, but there are no rows. The earlier row must
    // also vanish from the reused form.
    EXPECT_EQ(PlistDlg::ReadPropForm(nullptr, &name, form, 0, 0, nullptr, nullptr, nullptr), 1);
    EXPECT_TRUE(form.saRows.isEmpty());
    const QString none = QStringLiteral("none");
    EXPECT_EQ(PlistDlg::ReadPropForm(&base, &none, form, 0, 0, nullptr, nullptr, nullptr), 0);
    QString csv;
    EXPECT_EQ(PlistDlg::CvtToCsvString(form, csv), 0);

    // The dialog opens on the named form (prefix), edits a column and saves it with OK.
    EXPECT_EQ(run([&](PlistDlg& d) {
                  EXPECT_EQ(d.GetFormList()->GetItemCount(), 3);
                  EXPECT_EQ(d.GetDataList()->GetHeaderCount(), 3);
                  // The new row has index 3 and is still blank, so OK has something to refuse. The
                  // same property B may then be used a second time under another title.
                  click(d, PlistDlg::IDC_ADDF);
                  // An incomplete row keeps the dialog open with message 2024.
                  d.OnOK();
                  EXPECT_EQ(messages, QStringList{QStringLiteral(u"部品表：\nプロパティ名又は表題名が定義されていません!")});
                  CkEditListCtrlJ* list = d.GetFormList();
                  list->GetModify();
                  list->SetItemText(3, 0, "B");
                  list->SetItemText(3, 1, QStringLiteral(u"再B"));
                  return int(IDOK);
              }, QStringLiteral(u"長")),
              IDOK);
    // The dialog was opened with only the first character; the caller gets back the full stored
    // name.
    EXPECT_EQ(lastName, name);
    EXPECT_EQ(last.nNumCols, 4);
    form = tyPROPFM();
    EXPECT_EQ(PlistDlg::ReadPropForm(&base, &name, form, 0, 0, nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(form.saTitleName, (QStringList{"ta", "tb", "tc", QStringLiteral(u"再B")}));
    EXPECT_EQ(form.saRows, QStringList{"1\t2\t3\t2"});
    ASSERT_EQ(PlistDlg::CvtToCsvString(form, csv), 1);
    // The converted text is separated by tabs, begins with the titles, and has no line end after
    // the last row.
    EXPECT_EQ(csv, QStringLiteral(u"ta\ttb\ttc\t再B\r\n1\t2\t3\t2"));

    // Typing another stored form's name saves the edits of the current form under its own name
    // and loads the other; deleting it (Yes) leaves the first. A new name starts an empty form,
    // which OK refuses with message 2027.
    messages.clear();
    answer = IDYES;
    run([&](PlistDlg& d) {
        CkEditListCtrlJ* form = d.GetFormList();
        EXPECT_TRUE(form->EditItem(0, 1));
        if (CItemEdit* edit = form->GetEdit()) {
            edit->selectAll();
            QInputMethodEvent commit;
            commit.setCommitString(QStringLiteral(u"品番"));
            QApplication::sendEvent(edit, &commit);
        }
        form->GetModify();
        QApplication::processEvents();
        CqnComboBox* combo = d.GetFormCombo();
        // Setting the text alone does not switch forms. The switch happens when the combo loses
        // focus, so that handler is called directly here.
        combo->setEditText(QStringLiteral(u"短い"));
        d.OnKillfocusCbPlstformname();
        EXPECT_EQ(d.m_strFormName, QStringLiteral(u"短い"));
        EXPECT_EQ(d.GetFormList()->GetItemCount(), 1);
        click(d, PlistDlg::IDC_DELFORM);
        // After the deletion the dialog falls back to the remaining form. It has four rows, so it
        // was loaded from the file as saved earlier.
        EXPECT_EQ(d.m_strFormName, name);
        EXPECT_EQ(d.GetFormList()->GetItemCount(), 4);
        combo->setEditText(QStringLiteral(u"新"));
        d.OnKillfocusCbPlstformname();
        EXPECT_EQ(d.GetFormList()->GetItemCount(), 0);
        d.OnOK();
        EXPECT_TRUE(d.isVisible());
        return int(IDCANCEL);
    });
    // Exactly two messages: switching forms saves without asking.
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[0], QStringLiteral(u"部品表：\nこのフォームを削除します。よろしいですか？"));
    EXPECT_EQ(messages[1], QStringLiteral(u"部品表：\n指定ファイルにはデータがありません"));
    form = tyPROPFM();
    ASSERT_EQ(PlistDlg::ReadPropForm(&base, &name, form, 0, 0, nullptr, nullptr, nullptr), 1);
    // The dialog ended with Cancel, yet the new title is in the file, because the switch to the
    // other form had already stored it. The unsaved new name, by contrast, does not appear in the
    // list below.
    EXPECT_EQ(form.saTitleName.first(), QStringLiteral(u"品番"));
    QStringList forms;
    CkProfilePListForm profile;
    profile.ReadSectionList(forms);
    EXPECT_EQ(forms, QStringList{name});
    const QString gone = QStringLiteral(u"短い");
    EXPECT_EQ(PlistDlg::ReadPropForm(&base, &gone, form, 0, 0, nullptr, nullptr, nullptr), 0);
}

TEST_F(PlistDialogTest, FilteredExtractionPutsTheDrawingsFiltersBack) {
    storeForm(QStringLiteral(u"標準"), {"P"}, {"T"}, {QStringLiteral(u"標準")});
    part({{u"P", u"one"}}, 1);
    part({{u"P", u"two"}}, 2);
    // The drawing's own filters: layer 2 only, a property entry.
    _CZlFilterECPLLG& own = base.theFilterSel();
    own.m_byLayerOn = 1;
    own.m_byLayer[1] = 1;
    base.theFilterSelProp().ckAddSFilterProp(u"X", u"y");
    base.ckSetFilterSel();
    // A copy, not a reference: the extraction works on the same filter object, and a reference
    // would only compare the object with itself.
    const _CZlFilterECPLLG before = base.theFilterSel();
    const auto onBefore = base.m_bFilterSelOn;
    const QStringList keysBefore = base.theFilterSelProp().m_keys;
    // The caller's filter: layer 1 only.
    _CZlFilterECPLLG mine;
    mine.m_byLayerOn = 1;
    mine.m_byLayer[0] = 1;
    mine.ckDetectSelcFilter();
    tyPROPFM form;
    // The local name hides the namespace in ordinary lookup, but a name before :: is looked up
    // only among namespaces and types, so std::memcmp further down still compiles.
    const QString std = QString();
    ASSERT_EQ(PlistDlg::ReadPropForm(&base, &std, form, 0, 1, &mine, nullptr, nullptr), 1);
    EXPECT_EQ(form.saRows, QStringList{"one"});
    // With the fifth argument 0 the passed filter is not applied, and neither is the drawing's own
    // filter for layer 2: both parts come back.
    ASSERT_EQ(PlistDlg::ReadPropForm(&base, &std, form, 0, 0, &mine, nullptr, nullptr), 1);
    EXPECT_EQ(form.saRows, (QStringList{"one", "two"}));
    const _CZlFilterECPLLG& after = base.theFilterSel();
    EXPECT_EQ(after.m_byLayerOn, before.m_byLayerOn);
    EXPECT_EQ(std::memcmp(after.m_byLayer, before.m_byLayer, sizeof before.m_byLayer), 0);
    EXPECT_EQ(base.m_bFilterSelOn, onBefore);
    EXPECT_EQ(base.theFilterSelProp().m_keys, keysBefore);
}

TEST_F(PlistDialogTest, EnterKeyMessageComesBackAfterTheDialog) {
    const UINT before = CqnEditMsg::sm_MsgEntKey;
    {
        // Constructing the dialog is enough to set the shared value to 0, and the end of the scope
        // is enough to restore it; the dialog is never run.
        PlistDlg d;
        EXPECT_EQ(CqnEditMsg::sm_MsgEntKey, 0u);
    }
    EXPECT_EQ(CqnEditMsg::sm_MsgEntKey, before);
}

} // namespace seldlgplist
