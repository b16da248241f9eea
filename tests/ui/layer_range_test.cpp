/*
 * Checks the conversion between layer texts such as "1-3,5" and an array holding one flag per
 * layer, in both directions. Texts run through the whole parser, which either gives flags or
 * reports a message by its id, and through the item parser, which moves a shared position forward.
 * A handler hooked into the message box call records those ids, so the tests run without a dialog.
 */
#include "ui/dialogs/layer_range.h"

#include "platform/msgbox.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using tvan::layer_range::Flags;

// Must stay alive and in place while the parser runs, since the handler captures this. The
// destructor puts the earlier handler back.
struct MessageLog {
    std::vector<UINT> ids;
    plat::MessageBoxHandler previous;
    MessageLog() {
        previous = plat::setMessageBoxHandler([this](const plat::MessageBoxRequest& r) {
            ids.push_back(r.messageId);
            return IDOK;
        });
    }
    ~MessageLog() { plat::setMessageBoxHandler(previous); }
};

std::set<int> layersOf(const Flags& f) {
    std::set<int> out;
    for (int i = 0; i < tvan::layer_range::kLayers; ++i)
        if (f[size_t(i)]) out.insert(i + 1);
    return out;
}

std::set<int> span(int a, int b) {
    std::set<int> out;
    for (int i = a; i <= b; ++i) out.insert(i);
    return out;
}

TEST(LayerRangeText, TextsGiveTheirLayersOrTheirMessage) {
    struct Case {
        const char* text;
        int result;
        UINT message; // 0: none
        std::set<int> layers;
    };
    const Case cases[] = {
        {"1-255", 1, 0, span(1, 255)},
        {"3", 1, 0, {3}},
        {"-5", 1, 0, span(1, 5)},
        {"250-", 1, 0, span(250, 255)},
        {"1,3-4,7", 1, 0, {1, 3, 4, 7}},
        {"5-,7", 1, 0, span(5, 7)},
        {"9-2", 1, 0, {}},
        {"1 2", 0, 2028, {}},
        {"--5", 0, 2028, {}},
        {"1-2-3", 0, 2028, {}},
        {",5", 0, 2028, {}},
        {"a", 0, 2028, {}},
        {"0", 0, 2029, {}},
        {"256", 0, 2029, {}},
        {"1234567890123456789012345678901234567890", 0, 2029, {}},
        {"", 0, 2031, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        MessageLog log;
        Flags flags;
        // Starts with every flag set, so "9-2" only passes if the parser clears what was there
        // before.
        flags.fill(1);
        EXPECT_EQ(_kLayerTextToFlags(QString::fromUtf8(c.text), flags), c.result);
        if (c.message) {
            ASSERT_EQ(log.ids.size(), 1u);
            EXPECT_EQ(log.ids[0], c.message);
        } else {
            EXPECT_TRUE(log.ids.empty());
            EXPECT_EQ(layersOf(flags), c.layers);
        }
    }
}

TEST(LayerRangeText, FlagsToTextJoinsRunsAndRoundTrips) {
    Flags f{};
    EXPECT_EQ(_kLayerFlagsToText(f), "1");
    // Flag i stands for layer i + 1: 0 to 2 join into "1-3", 4 gives "5" and 254 gives "255".
    f[0] = f[1] = f[2] = f[4] = f[254] = 1;
    EXPECT_EQ(_kLayerFlagsToText(f), "1-3,5,255");
    Flags back;
    MessageLog log;
    ASSERT_EQ(_kLayerTextToFlags(_kLayerFlagsToText(f), back), 1);
    EXPECT_EQ(back, f);
    f.fill(1);
    EXPECT_EQ(_kLayerFlagsToText(f), "1-255");
}

TEST(LayerRangeText, ParseStepsItemByItem) {
    const QString text = QStringLiteral("-5,7,9-2");
    int pos = 0, a = 0, b = 0;
    ASSERT_TRUE(_kParseLayerRange(text, pos, a, b));
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 5);
    ASSERT_TRUE(_kParseLayerRange(text, pos, a, b));
    EXPECT_EQ(a, 7);
    EXPECT_EQ(b, 7);
    // A reversed item is no parse error: it comes back as 9 and 2, an empty range that sets no
    // layer.
    ASSERT_TRUE(_kParseLayerRange(text, pos, a, b));
    EXPECT_EQ(a, 9);
    EXPECT_EQ(b, 2);
    EXPECT_EQ(pos, text.size());
}

} // namespace
