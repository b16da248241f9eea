// Messages by number: refused numbers, missing texts, formatting and message boxes.

#include "res/zil_res.h"
#include "tests/res/qstring_print.h"
#include "tests/support/test_env.h"

#include "platform/msgbox.h"

#include <gtest/gtest.h>

namespace {

// _ZilGetMessage answers a refused number such as 0 or 1000 with one blank and a number without a
// text such as 1004 with two, so the length tells the two cases apart.
const QString kOneBlank = QStringLiteral(" ");
const QString kTwoBlanks = QStringLiteral("  ");
// What message 2101 holds after its path argument. The expected text is always the path followed
// by this tail.
const QString k2101Tail = QStringLiteral("\nこのﾌｧｲﾙが見つかりません。\n\nﾊﾟｽとﾌｧｲﾙ名を確認してください。");

TEST(Messages, RefusedAndMissingNumbers) {
    EXPECT_EQ(_ZilGetMessage(0), kOneBlank);
    EXPECT_EQ(_ZilGetMessage(1000), kOneBlank);
    EXPECT_EQ(_ZilGetMessage(1004), kTwoBlanks);
    // In 32 bits the sum is 29999, and the number counts as missing, not as refused.
    EXPECT_EQ(_ZilGetMessage(0xFFFFFFFFu), kTwoBlanks); // n + 30000 wraps around
    EXPECT_EQ(_ZilGetMessageEx(0), kOneBlank);
    EXPECT_EQ(_ZilGetMessageEx(1000), kOneBlank);
    // The Ex variant differs here: a missing text gives an empty string, not two blanks.
    EXPECT_EQ(_ZilGetMessageEx(1004), QString());
    EXPECT_EQ(_ZilGetMessage(1001), QStringLiteral("Windows ｿｹｯﾄの初期化に失敗しました。"));
}

TEST(Messages, FormatsTheArguments) {
    EXPECT_EQ(_ZilGetMessageEx(2101, u"C:\\a.tvg"), QStringLiteral("C:\\a.tvg") + k2101Tail);
    EXPECT_EQ(_ZilGetMessageEx(2119, u"/x", 3),
              QStringLiteral("/x\nパスが存在しません。\nﾌｫﾙﾀﾞ設定3の設定を確認して下さい。"));
    // The exponent is expected with three digits, 1e+015, where a two-digit exponent would read
    // 1e+15.
    EXPECT_EQ(_ZilGetMessageEx(3059, 0.5, 1e15), QStringLiteral("数値の入力範囲は0.5≦ｎ≦1e+015 です。"));
    EXPECT_EQ(_ZilGetMessageEx(2168, 1, 20), QStringLiteral("入力文字列は1から20文字(半角)までです。"));
    // A text without placeholders comes back unchanged.
    EXPECT_EQ(_ZilGetMessageEx(3014), QStringLiteral("実行エラー"));
    // A long argument is kept whole.
    const QString path = QStringLiteral("/d/") + QString(3000, u'p');
    // Only the first 3003 units are compared, because the message's own words follow the path.
    EXPECT_EQ(_ZilGetMessageEx(3034, qUtf16Printable(path)).left(path.size()), path);
}

TEST(MessageBoxes, RefusedNumbersShowNothing) {
    // The recorder would answer IDOK, so an IDCANCEL below can only come from the refusal itself.
    tvtest::MessageBoxRecorder boxes(IDOK);
    EXPECT_EQ(_ZilMessageBox(1000, MB_OK), IDCANCEL);
    EXPECT_EQ(_ZilMessageBox(0, MB_YESNO), IDCANCEL);
    EXPECT_EQ(_ZilMessageBoxEx(1000, MB_OK, u"x"), IDCANCEL);
    EXPECT_TRUE(boxes.requests().empty());
}

TEST(MessageBoxes, ResponderSeesNumberFlagsTextAndTitle) {
    tvtest::MessageBoxRecorder boxes(IDNO);
    const UINT flags = MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2;
    EXPECT_EQ(_ZilMessageBox(1001, flags), IDNO);
    ASSERT_EQ(boxes.requests().size(), 1u);
    const plat::MessageBoxRequest& r = boxes.requests()[0];
    EXPECT_EQ(r.messageId, 1001u);
    EXPECT_EQ(r.type, flags);
    EXPECT_EQ(r.text, QStringLiteral("Windows ｿｹｯﾄの初期化に失敗しました。"));
    EXPECT_EQ(r.caption, QStringLiteral("T-Vane LT 2013"));
}

TEST(MessageBoxes, MissingTexts) {
    tvtest::MessageBoxRecorder boxes(IDOK);
    // Unlike a refused number, a missing text still opens a box, and the answer is the
    // responder's.
    EXPECT_EQ(_ZilMessageBox(1004, MB_OK), IDOK);
    EXPECT_EQ(_ZilMessageBoxEx(1004, MB_OKCANCEL), IDOK);
    ASSERT_EQ(boxes.requests().size(), 2u);
    EXPECT_EQ(boxes.requests()[0].text, kTwoBlanks);
    EXPECT_EQ(boxes.requests()[1].text, QString());
    EXPECT_EQ(boxes.requests()[1].messageId, 1004u);
    EXPECT_EQ(boxes.requests()[1].type, MB_OKCANCEL);
}

TEST(MessageBoxes, LongPathIsShownWhole) {
    tvtest::MessageBoxRecorder boxes(IDYES);
    QString path = QStringLiteral("/home/user/");
    // From 11 units the loop adds 4 at a time and stops at 1999. Cutting to 1996 and adding the 4
    // units of the extension gives exactly 2000.
    while (path.size() < 1996)
        path += QStringLiteral("dir/");
    path = path.left(1996) + QStringLiteral(".tvg");
    ASSERT_EQ(path.size(), 2000);
    // IDYES is no button of an MB_OK box, which shows that the responder's answer is passed on
    // unchanged.
    EXPECT_EQ(_ZilMessageBoxEx(2101, MB_OK | MB_ICONEXCLAMATION, qUtf16Printable(path)), IDYES);
    ASSERT_EQ(boxes.requests().size(), 1u);
    EXPECT_EQ(boxes.requests()[0].text, path + k2101Tail);
    EXPECT_EQ(boxes.requests()[0].messageId, 2101u);
    EXPECT_EQ(boxes.requests()[0].type, MB_OK | MB_ICONEXCLAMATION);
}

} // namespace
