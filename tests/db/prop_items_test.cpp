// Property items: editing a list, its label text and its stored forms at every revision.

#include "db/core/prop.h"
#include "platform/codepage.h"
#include "platform/file.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using Pairs = std::vector<std::pair<QString, QString>>;

// Reads through the public index interface, so every comparison made with it also checks that
// ckGetItem succeeds for each index below ckGetCn. A failed read is reported but does not stop the
// loop, and whatever n and v hold is still appended.
Pairs pairsOf(const CZlProp& p) {
    Pairs out;
    for (int i = 0; i < p.ckGetCn(); ++i) {
        QString n, v;
        EXPECT_EQ(p.ckGetItem(i, n, v), 1);
        out.emplace_back(n, v);
    }
    return out;
}

// The pointer borrows the string's own zero-terminated buffer: it holds only while that QString
// lives unchanged. A temporary passed here lasts to the end of the full expression, long enough
// for the call it feeds.
const char16_t* u(const QString& s) { return reinterpret_cast<const char16_t*>(s.utf16()); }

// Leaves the file position at the end of the data, so a caller that goes on to read the same file
// must seek back to the start first.
QByteArray memBytes(plat::CMemFile& f) {
    const uint64_t n = f.GetLength();
    QByteArray b(qsizetype(n), '\0');
    f.SeekToBegin();
    f.Read(b.data(), UINT(n));
    return b;
}

// Empties f before writing, so a reused file keeps no old bytes, and rewinds it for the reader.
// The result is the address of the caller's f, which lets the call sit inside the argument list of
// ckRead.
plat::CMemFile* fileOf(const QByteArray& b, plat::CMemFile& f) {
    f.SetLength(0);
    f.Write(b.constData(), UINT(b.size()));
    f.SeekToBegin();
    return &f;
}

} // namespace

// All steps run on one list, so each expected state builds on the one before it: a step added or
// removed in the middle changes the expectations of those that follow. Refused steps repeat the
// previous state to show that a refusal changes nothing.
TEST(PropItems, EditingOperationsKeepNamesUniqueAndOrderStable) {
    enum Op { ADD, INS, CHX, REN, DEL };
    // The index matters to INS and CHX alone. For REN, a is the old name and b the new one; DEL
    // reads a alone.
    struct Step {
        Op op;
        int index;
        const char16_t* a;
        const char16_t* b;
        int result;
        Pairs after;
    };
    const Step steps[] = {
        {ADD, 0, u"A", u"1", 1, {{"A", "1"}}},
        {ADD, 0, u"A", u"2", 0, {{"A", "1"}}},           // duplicate name refused
        {ADD, 0, u"", u"x", 0, {{"A", "1"}}},            // empty name
        {ADD, 0, nullptr, u"x", 0, {{"A", "1"}}},
        {ADD, 0, u"B", nullptr, 0, {{"A", "1"}}},
        {ADD, 0, u"B", u"", 1, {{"A", "1"}, {"B", ""}}},  // an empty value is allowed
        {INS, 0, u"C", u"3", 1, {{"C", "3"}, {"A", "1"}, {"B", ""}}},
        {INS, 2, u"D", u"4", 1, {{"C", "3"}, {"A", "1"}, {"D", "4"}, {"B", ""}}},
        {INS, 99, u"E", u"5", 1, {{"C", "3"}, {"A", "1"}, {"D", "4"}, {"B", ""}, {"E", "5"}}}, // past the end: appended
        {INS, 1, u"E", u"6", 0, {{"C", "3"}, {"A", "1"}, {"D", "4"}, {"B", ""}, {"E", "5"}}},
        {CHX, 1, u"A", u"9", 1, {{"C", "3"}, {"A", "9"}, {"D", "4"}, {"B", ""}, {"E", "5"}}},  // its own name
        {CHX, 1, u"C", u"9", 0, {{"C", "3"}, {"A", "9"}, {"D", "4"}, {"B", ""}, {"E", "5"}}},  // another's name
        {CHX, 1, u"F", u"7", 1, {{"C", "3"}, {"F", "7"}, {"D", "4"}, {"B", ""}, {"E", "5"}}},
        {CHX, 5, u"G", u"7", 0, {{"C", "3"}, {"F", "7"}, {"D", "4"}, {"B", ""}, {"E", "5"}}},  // out of range
        {CHX, 0, u"", u"7", 0, {{"C", "3"}, {"F", "7"}, {"D", "4"}, {"B", ""}, {"E", "5"}}},
        {REN, 0, u"D", u"H", 1, {{"C", "3"}, {"F", "7"}, {"H", "4"}, {"B", ""}, {"E", "5"}}},
        {REN, 0, u"H", u"C", 0, {{"C", "3"}, {"F", "7"}, {"H", "4"}, {"B", ""}, {"E", "5"}}},  // new name present
        {REN, 0, u"Z", u"Y", 0, {{"C", "3"}, {"F", "7"}, {"H", "4"}, {"B", ""}, {"E", "5"}}},  // old name absent
        {REN, 0, u"H", u"", 0, {{"C", "3"}, {"F", "7"}, {"H", "4"}, {"B", ""}, {"E", "5"}}},
        {DEL, 0, u"F", nullptr, 1, {{"C", "3"}, {"H", "4"}, {"B", ""}, {"E", "5"}}},
        {DEL, 0, u"F", nullptr, 0, {{"C", "3"}, {"H", "4"}, {"B", ""}, {"E", "5"}}},
        {DEL, 0, u"c", nullptr, 0, {{"C", "3"}, {"H", "4"}, {"B", ""}, {"E", "5"}}},  // names are case-sensitive
    };
    CZlProp p;
    int k = 0;
    for (const Step& s : steps) {
        // Starts at a value no step expects, so an operation missing from the switch shows up as a
        // mismatch.
        int r = -1;
        switch (s.op) {
        case ADD: r = p.ckAddItem(s.a, s.b); break;
        case INS: r = p.ckInsItem(s.index, s.a, s.b); break;
        case CHX: r = p.ckChxItem(s.index, s.a, s.b); break;
        case REN: r = p.ckChxName(s.a, s.b); break;
        case DEL: r = p.ckDelItem(s.a); break;
        }
        EXPECT_EQ(r, s.result) << "step " << k;
        EXPECT_EQ(pairsOf(p), s.after) << "step " << k;
        ++k;
    }
    // Four items remain after the last step, so -1 and 4 are the nearest indices outside the valid
    // range 0 to 3.
    QString n, v;
    EXPECT_EQ(p.ckGetItem(-1, n, v), 0);
    EXPECT_EQ(p.ckGetItem(4, n, v), 0);
}

TEST(PropItems, LongTextsAreCutAndPrefixFindDiffersFromExactLookup) {
    // Twenty and seventy characters are beyond the 16 and 64 that an item keeps, so both texts
    // lose their ends when stored.
    const QString name20 = "ABCDEFGHIJKLMNOPQRST";
    const QString value70 = QString(70, u'v');
    CZlProp p;
    ASSERT_EQ(p.ckAddItem(u(name20), u(value70)), 1);
    EXPECT_EQ(pairsOf(p), (Pairs{{name20.left(16), value70.left(64)}}));
    // The whole item is zeroed beyond the texts.
    const ZlPropItem* it = p.ckGetItemI(0);
    EXPECT_EQ(it->m_szName[16], 0);
    EXPECT_EQ(it->m_szValue[64], 0);
    // Found by its long name; the exact look-up wants the stored name.
    EXPECT_EQ(p.ckFindName(u(name20)), 0);
    // Unlike ckFindName, ckGetValue does not shorten its argument: the 20-character name differs
    // from the 16 stored characters and gives null.
    EXPECT_EQ(p.ckGetValue(u(name20)), nullptr);
    ASSERT_NE(p.ckGetValue(u"ABCDEFGHIJKLMNOP"), nullptr);
    EXPECT_EQ(QString::fromUtf16(p.ckGetValue(u"ABCDEFGHIJKLMNOP")), value70.left(64));
    EXPECT_EQ(p.ckGetValue(u"abcdefghijklmnop"), nullptr);
    EXPECT_EQ(p.ckGetValue(nullptr), nullptr);
    // A second long name with the same first 16 characters counts as present.
    EXPECT_EQ(p.ckAddItem(u"ABCDEFGHIJKLMNOPxyz", u"2"), 0);
    // Renaming cuts the new name in the same way as adding: of its 19 characters the first 16 are
    // kept, and the terminator stays in place behind them.
    EXPECT_EQ(p.ckChxName(u"ABCDEFGHIJKLMNOP", u"0123456789abcdefXYZ"), 1);
    EXPECT_EQ(pairsOf(p)[0].first, QStringLiteral("0123456789abcdef"));
    EXPECT_EQ(p.ckGetItemI(0)->m_szName[16], 0);
}

TEST(PropItems, LabelTextPadsNamesToEighteen) {
    CZlProp p;
    QString out = "head:";
    // An empty list returns 0 and leaves the caller's text alone; otherwise the label is appended
    // to what is already there.
    EXPECT_EQ(p._ckGetDrawCZlProp(out), 0);
    EXPECT_EQ(out, QStringLiteral("head:"));
    p.ckAddItem(u"A", u"1");
    p.ckAddItem(u"0123456789", u"x");
    EXPECT_EQ(p._ckGetDrawCZlProp(out), 1);
    // Names are filled with blanks to 18 characters before the colon: 1 + 17 for the first and 10
    // + 8 for the second. The line break stands between items, with none after the last.
    EXPECT_EQ(out, "head:A" + QString(17, u' ') + ": 1\r\n0123456789" + QString(8, u' ') + ": x");
}

TEST(PropItems, GrowthFailureLeavesTheListAsItWas) {
    CZlProp p;
    // Fills the list to 0xFFFF items, the largest number the two-byte count of the stored form can
    // hold, so that each attempt to grow it by one more must fail.
    ASSERT_EQ(p.ckSetCn(0xFFFF, 1), 1);
    const ZlPropItem it{};
    EXPECT_EQ(p.ckInc(it), 0);
    EXPECT_EQ(p.ckIns(0, it), 0);
    EXPECT_EQ(p.ckAddItem(u"new", u"1"), 0);
    EXPECT_EQ(p.ckGetCn(), 0xFFFF);
    // The index equal to the count is already out of range, for setting as well as for deleting.
    EXPECT_EQ(p.ckSet(0xFFFF, it), 0);
    EXPECT_EQ(p.ckDel(-1), 0);
    EXPECT_EQ(p.ckDel(0xFFFF), 0);
    EXPECT_EQ(p.ckDel(0), 1);
    EXPECT_EQ(p.ckGetCn(), 0xFFFE);
}

TEST(PropItems, RoundTripsAtEveryRevision) {
    // Japanese, full-length and empty texts.
    const Pairs items = {
        {QString::fromUtf8("材質"), QString::fromUtf8("ＳＳ４００")},
        {"ABCDEFGHIJKLMNOP", QString(64, u'z')},
        {QString::fromUtf8("品番"), ""},
        {QString::fromUtf8("ｱｲｳｴｵ"), QString::fromUtf8("半角ｶﾅと漢字")},
    };
    CZlProp p;
    for (const auto& [n, v] : items) ASSERT_EQ(p.ckAddItem(u(n), u(v)), 1);
    // 19 and 20 lie on either side of the change of form: below 20 texts are stored in code page
    // 932, from 20 on as 16-bit characters.
    for (int rev : {4, 13, 19, 20}) {
        plat::CMemFile f;
        EXPECT_EQ(p.ckWrite(&f, rev), 1);
        // An item is a name field of 17 units and a value field of 65, terminators included: 17 +
        // 65 = 82 bytes in the narrow form and 34 + 130 = 164 in the wide one. A two-byte count
        // precedes the items, so the four items here take 330 or 658 bytes.
        const uint64_t itemSize = rev >= 20 ? 164 : 82;
        EXPECT_EQ(f.GetLength(), 2 + items.size() * itemSize) << rev;
        // Bytes after the list show that reading and skipping stop at the list's own end and not
        // at the end of the file.
        f.Write("tail", 4);
        f.SeekToBegin();
        CZlProp q;
        // An item already in the target must be gone after the read: ckRead replaces the list and
        // does not add to it.
        q.ckAddItem(u"stale", u"s");
        ASSERT_EQ(q.ckRead(&f, rev), 1) << rev;
        EXPECT_EQ(pairsOf(q), items) << rev;
        EXPECT_EQ(f.GetPosition(), 2 + items.size() * itemSize) << rev;
        // Skipping lands on the same place.
        f.SeekToBegin();
        EXPECT_EQ(CZlProp::ckSeek(&f, rev), 1);
        EXPECT_EQ(f.GetPosition(), 2 + items.size() * itemSize) << rev;
    }
    // An empty list is its count alone.
    plat::CMemFile f;
    CZlProp().ckWrite(&f, 20);
    // The length is given because the zeros would otherwise end the literal and leave an empty
    // array.
    EXPECT_EQ(memBytes(f), QByteArray("\0\0", 2));
    f.SeekToBegin();
    CZlProp q;
    EXPECT_EQ(q.ckRead(&f, 20), 1);
    EXPECT_EQ(q.ckGetCn(), 0);
}

TEST(PropItems, NarrowFieldsEndInAZeroWithoutSplittingACharacter) {
    // Name of 17 bytes in code page 932 (8 double-byte characters and one more), one whose
    // 17th byte would be the lead byte of the 9th character, and values of 65 bytes.
    const QString kana8 = QString::fromUtf8("あいうえおかきく");
    // A narrow name has room for 16 bytes. Eight kana fill it, so the A behind them is dropped;
    // with the A in front, seven kana make 15 bytes and the eighth would need two more, so it goes
    // entirely. Values follow the same rule at 64 bytes: 32 kanji fit, but only 31 after a C.
    // Half-width kana take one byte each, so 16 of them survive.
    struct Case {
        QString name, value;
        QString nameBack, valueBack;
    } cases[] = {
        {kana8 + "A", QString(32, QChar(0x6f22)) + "B", kana8, QString(32, QChar(0x6f22))},
        {"A" + kana8, "C" + QString(32, QChar(0x6f22)), "A" + kana8.left(7), "C" + QString(31, QChar(0x6f22))},
        {"ABCDEFGHIJKLMNOP", QString(64, u'x'), "ABCDEFGHIJKLMNOP", QString(64, u'x')},
        {QString::fromUtf8("ｱｲｳｴｵｶｷｸｹｺｻｼｽｾｿﾀ"), "1", QString::fromUtf8("ｱｲｳｴｵｶｷｸｹｺｻｼｽｾｿﾀ"), "1"},
    };
    for (const Case& c : cases) {
        CZlProp p;
        // In memory the texts are limited by characters, not bytes, so these cases are held whole
        // here and lose their ends only in ckWrite.
        ASSERT_EQ(p.ckAddItem(u(c.name), u(c.value)), 1);
        for (int rev : {13, 19}) {
            plat::CMemFile f;
            p.ckWrite(&f, rev);
            const QByteArray b = memBytes(f);
            ASSERT_EQ(b.size(), 2 + 82);
            // Each field holds a zero before its end.
            EXPECT_GE(b.mid(2, 17).indexOf('\0'), 0) << c.name.toStdString();
            EXPECT_GE(b.mid(2 + 17, 65).indexOf('\0'), 0) << c.name.toStdString();
            CZlProp q;
            f.SeekToBegin();
            ASSERT_EQ(q.ckRead(&f, rev), 1);
            EXPECT_EQ(pairsOf(q), (Pairs{{c.nameBack, c.valueBack}})) << rev << " " << c.name.toStdString();
        }
    }
}

TEST(PropItems, ShortOrOversizedReadsFail) {
    CZlProp p;
    p.ckAddItem(u"A", u"1");
    p.ckAddItem(u"B", u"2");
    for (int rev : {13, 20}) {
        plat::CMemFile f;
        p.ckWrite(&f, rev);
        const QByteArray whole = memBytes(f);
        // Tries every shorter length, including a missing or half count and a cut exactly between
        // the items. At revision 13 the first 84 bytes hold one complete item, yet the read fails
        // because the count says two.
        for (qsizetype cut = 0; cut < whole.size(); ++cut) {
            plat::CMemFile g;
            CZlProp q;
            EXPECT_EQ(q.ckRead(fileOf(whole.left(cut), g), rev), 0) << rev << " cut " << cut;
        }
        // A count far beyond the bytes present is refused before anything is allocated.
        plat::CMemFile g;
        CZlProp q;
        EXPECT_EQ(q.ckRead(fileOf(QByteArray("\xff\xff", 2) + whole.mid(2), g), rev), 0);
        // Skipping never passes the end.
        g.SeekToBegin();
        // The count still claims 65535 items here, yet skipping reports success and stops at the
        // end of the file.
        EXPECT_EQ(CZlProp::ckSeek(&g, rev), 1);
        EXPECT_EQ(g.GetPosition(), g.GetLength());
    }
    // A stored field without terminator is read as 16 and 64 characters.
    QByteArray raw("\x01\x00", 2);
    // Each character is two bytes, low byte first, and the loops fill all 17 and 65 places so that
    // neither field has room for a zero.
    for (int i = 0; i < 17; ++i) raw += QByteArray("N\0", 2);
    for (int i = 0; i < 65; ++i) raw += QByteArray("V\0", 2);
    plat::CMemFile g;
    CZlProp q;
    ASSERT_EQ(q.ckRead(fileOf(raw, g), 20), 1);
    EXPECT_EQ(pairsOf(q), (Pairs{{QString(16, u'N'), QString(64, u'V')}}));
}

TEST(PropItems, RandomEditsFollowAPlainModel) {
    // Lists of several sizes edited at random against a vector of pairs.
    const char16_t pool[] = u"AB\u3042\u30a2\uff71Z";
    for (int size : {1, 8, 64, 400}) {
        // Seeding with the size gives each size its own sequence, the same on every run, so a
        // reported step can be reproduced.
        std::mt19937 rng{unsigned(size)};
        auto text = [&](int maxLen) {
            QString s;
            const int n = std::uniform_int_distribution<int>(0, maxLen)(rng);
            for (int i = 0; i < n; ++i) s += QChar(pool[std::uniform_int_distribution<int>(0, 5)(rng)]);
            return s;
        };
        CZlProp p;
        Pairs model;
        // Looks names up as the list does, by their first 16 characters: two long names that
        // differ only later count as the same.
        auto find = [&](const QString& n) {
            for (size_t i = 0; i < model.size(); ++i)
                if (model[i].first == n.left(16)) return int(i);
            return -1;
        };
        for (int step = 0; step < size * 4; ++step) {
            // Small lists use names of at most 3 characters to provoke clashes and empty names;
            // larger ones go to 20 so that cutting at 16 is exercised too.
            const QString n = text(size > 8 ? 20 : 3), v = text(70);
            const int op = std::uniform_int_distribution<int>(0, 4)(rng);
            // The position may equal the number of items: an insertion there appends, while a
            // change there must be refused.
            const int at = std::uniform_int_distribution<int>(0, int(model.size()))(rng);
            const bool ok = !n.isEmpty();
            const int f = ok ? find(n) : -1;
            if (op == 0) {
                const int expect = ok && f < 0;
                ASSERT_EQ(p.ckAddItem(u(n), u(v)), expect);
                if (expect) model.emplace_back(n.left(16), v.left(64));
            } else if (op == 1) {
                const int expect = ok && f < 0;
                ASSERT_EQ(p.ckInsItem(at, u(n), u(v)), expect);
                if (expect) model.insert(model.begin() + at, {n.left(16), v.left(64)});
            } else if (op == 2) {
                // A changed item may keep its own name, hence f == at, but may not take that of
                // another item.
                const int expect = ok && (f < 0 || f == at) && at < int(model.size());
                ASSERT_EQ(p.ckChxItem(at, u(n), u(v)), expect);
                if (expect) model[size_t(at)] = {n.left(16), v.left(64)};
            } else if (op == 3 && !model.empty()) {
                // The remainder brings a position one past the end back to a real item, so the old
                // name exists and the outcome depends on the new name alone. Renaming an item to
                // its present name is refused as well.
                const QString old = model[size_t(at % model.size())].first;
                const int expect = ok && f < 0;
                ASSERT_EQ(p.ckChxName(u(old), u(n)), expect);
                if (expect) model[size_t(at % model.size())].first = n.left(16);
            } else if (op == 4) {
                // Deletion finds a long name by its first 16 characters, so n need not equal the
                // stored name in full.
                const int expect = ok && f >= 0;
                ASSERT_EQ(p.ckDelItem(u(n)), expect);
                if (expect) model.erase(model.begin() + f);
            }
            ASSERT_EQ(pairsOf(p), model) << "size " << size << " step " << step;
        }
        // And the list survives both stored forms (code page 932 holds every character used).
        for (int rev : {19, 20}) {
            plat::CMemFile f;
            p.ckWrite(&f, rev);
            f.SeekToBegin();
            CZlProp q;
            ASSERT_EQ(q.ckRead(&f, rev), 1);
            Pairs expect = model;
            if (rev < 20)
                for (auto& [n, v] : expect) {
                    // Cut to 16 and 64 bytes at whole characters.
                    auto cut = [](const QString& s, int max) {
                        QString r;
                        for (QChar c : s) {
                            // Measures the encoded text with the next character included and stops
                            // before the limit is passed: nine two-byte characters would take 18
                            // bytes, so a name of such characters keeps eight.
                            if (plat::fromUnicode(r + c).size() > max) break;
                            r += c;
                        }
                        return r;
                    };
                    n = cut(n, 16);
                    v = cut(v, 64);
                }
            EXPECT_EQ(pairsOf(q), expect) << "size " << size << " rev " << rev;
        }
    }
}
