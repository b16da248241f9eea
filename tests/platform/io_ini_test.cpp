#include "platform/codepage.h"
#include "platform/ini.h"
#include "tests/support/test_env.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <random>
#include <vector>

using namespace plat;

namespace {

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void saveFile(const QString& path, const QByteArray& bytes) {
    QSaveFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    ASSERT_TRUE(f.commit());
}

QByteArray utf16le(const QString& s) {
    QByteArray out;
    for (QChar c : s) {
        out += char(c.unicode() & 0xFF);
        out += char(c.unicode() >> 8);
    }
    return out;
}

QByteArray bomFile(const QString& text) {
    return QByteArray("\xFF\xFE", 2) + utf16le(text);
}

// A null-separated list from a Windows buffer.
QStringList splitList(const char16_t* buf, DWORD n) {
    QStringList out;
    QString cur;
    for (DWORD i = 0; i < n; ++i) {
        if (buf[i] == 0) {
            out << cur;
            cur.clear();
        } else {
            cur += QChar(buf[i]);
        }
    }
    return out;
}

class Ini : public ::testing::Test {
protected:
    tvtest::ScopedTempHome home;
    QString file = home.path() + "/Test.ini";
};

} // namespace

TEST_F(Ini, NewFileIsUtf16WithMarkAndCrLf) {
    ASSERT_TRUE(iniWriteString(file, "Sec", "Key", QStringLiteral("値")));
    ASSERT_TRUE(iniWriteString(file, "Sec", "Two", "2"));
    ASSERT_TRUE(iniWriteString(file, "Other", "K", ""));
    EXPECT_EQ(readFile(file), bomFile(QStringLiteral("[Sec]\r\nKey=値\r\nTwo=2\r\n[Other]\r\nK=\r\n")));
    EXPECT_EQ(iniReadString(file, "Sec", "Key"), QStringLiteral("値"));
    // The same through the Windows entry point.
    char16_t buf[16];
    EXPECT_EQ(GetPrivateProfileStringW(u"sec", u"two", u"", buf, 16, file), 1u);
    EXPECT_EQ(QString::fromUtf16(buf), "2");
    // A file that holds only the mark (as the settings layer creates it) is filled the same way.
    const QString marked = home.path() + "/Marked.ini";
    saveFile(marked, QByteArray("\xFF\xFE", 2));
    ASSERT_TRUE(iniWriteString(marked, "S", "k", "v"));
    EXPECT_EQ(readFile(marked), bomFile("[S]\r\nk=v\r\n"));
}

TEST_F(Ini, AbsentKeyIsToldFromEmptyValue) {
    saveFile(file, bomFile("[S]\r\nEmpty=\r\n  Spaced  =  a b  \r\nQuoted=\"  q  \"\r\nSingle='x'\r\n"
                           "Mixed=\"x'\r\nBare\r\n;Comment=1\r\n"));
    struct Case {
        const char* key;
        bool found;
        QString value;
    } cases[] = {
        {"Empty", true, ""},         {"spaced", true, "a b"},    {"Quoted", true, "  q  "},
        {"Single", true, "x"},       {"Mixed", true, "\"x'"},    {"Bare", false, "dflt"},
        {";Comment", false, "dflt"}, {"Missing", false, "dflt"},
    };
    for (const Case& c : cases) {
        bool found = !c.found;
        EXPECT_EQ(iniReadString(file, "S", c.key, "dflt  ", &found), c.value) << c.key;
        EXPECT_EQ(found, c.found) << c.key;
    }
    char16_t buf[8];
    bool found = true;
    EXPECT_EQ(GetPrivateProfileStringW(u"S", u"Empty", u"d", buf, 8, file, &found), 0u);
    EXPECT_TRUE(found);
    EXPECT_EQ(GetPrivateProfileStringW(u"S", u"None", nullptr, buf, 8, file, &found), 0u);
    EXPECT_FALSE(found);
    // A long value is cut to the buffer, as Windows does.
    EXPECT_EQ(GetPrivateProfileStringW(u"S", u"Spaced", nullptr, buf, 3, file), 2u);
    EXPECT_EQ(QString::fromUtf16(buf), "a ");
}

TEST_F(Ini, NamesMatchWithoutCaseAndKeepTheirSpelling) {
    saveFile(file, bomFile("; header comment\r\n[Window]\r\nLeft=1\r\n\r\n[ＡＢ]\r\nX=1\r\n"));
    EXPECT_EQ(iniReadString(file, "WINDOW", "left"), "1");
    EXPECT_EQ(iniReadString(file, QStringLiteral("ａｂ"), "x"), "1");
    ASSERT_TRUE(iniWriteString(file, "window", "LEFT", "5"));
    ASSERT_TRUE(iniWriteString(file, "WINDOW", "Top", "7"));
    EXPECT_EQ(
        readFile(file),
        bomFile(QStringLiteral("; header comment\r\n[Window]\r\nLeft=5\r\nTop=7\r\n\r\n[ＡＢ]\r\nX=1\r\n")));
}

TEST_F(Ini, EnumeratesSectionsAndKeysInFileOrder) {
    saveFile(file, bomFile("[B]\r\nz=1\r\na=2\r\nZ=3\r\n[A]\r\n[b]\r\nlater=1\r\n"));
    EXPECT_EQ(iniSectionNames(file), (QStringList{"B", "A"}));
    EXPECT_EQ(iniKeyNames(file, "b"), (QStringList{"z", "a"}));
    EXPECT_EQ(iniReadString(file, "B", "Z"), "1");               // first of duplicates wins
    EXPECT_FALSE(iniReadString(file, "B", "later").has_value()); // the duplicate section is not read
    EXPECT_EQ(iniReadSection(file, "B"), (QStringList{"z=1", "a=2", "Z=3"}));

    char16_t buf[64];
    DWORD n = GetPrivateProfileStringW(nullptr, nullptr, nullptr, buf, 64, file);
    EXPECT_EQ(n, 4u);
    EXPECT_EQ(splitList(buf, n + 1), (QStringList{"B", "A", ""}));
    n = GetPrivateProfileStringW(u"B", nullptr, nullptr, buf, 64, file);
    EXPECT_EQ(splitList(buf, n + 1), (QStringList{"z", "a", ""}));
    // Cut lists return size - 2 and stay double-null terminated.
    n = GetPrivateProfileStringW(u"B", nullptr, nullptr, buf, 4, file);
    EXPECT_EQ(n, 2u);
    EXPECT_EQ(buf[2], 0);
    EXPECT_EQ(buf[3], 0);
    n = GetPrivateProfileSectionW(u"b", buf, 64, file);
    EXPECT_EQ(splitList(buf, n + 1), (QStringList{"z=1", "a=2", "Z=3", ""}));
}

TEST_F(Ini, CodePage932FileStaysCodePage932) {
    // [設定] / Name=図面 / a line with an IBM extension character (ED40) that does not
    // round-trip through Unicode byte for byte, so it must be kept as it was.
    const QByteArray original("[\x90\xDD\x92\xE8]\r\nName=\x90\x7D\x96\xCA\r\nOld=\xED\x40\r\n");
    saveFile(file, original);
    EXPECT_EQ(iniReadString(file, QStringLiteral("設定"), "name"), QStringLiteral("図面"));
    ASSERT_TRUE(iniWriteString(file, QStringLiteral("設定"), "New", QStringLiteral("面")));
    EXPECT_EQ(readFile(file), original + QByteArray("New=\x96\xCA\r\n"));
    ASSERT_TRUE(
        iniWriteString(file, QStringLiteral("設定"), "Name", QStringLiteral("図€"))); // € is not in 932
    EXPECT_EQ(iniReadString(file, QStringLiteral("設定"), "Name"), QStringLiteral("図?"));
    EXPECT_FALSE(readFile(file).startsWith("\xFF\xFE"));
}

TEST_F(Ini, Utf8FileWithMarkIsReadAndKept) {
    saveFile(file, QByteArray("\xEF\xBB\xBF[S]\nk=") + QStringLiteral("値").toUtf8() + "\n");
    EXPECT_EQ(iniReadString(file, "S", "k"), QStringLiteral("値"));
    ASSERT_TRUE(iniWriteString(file, "S", "n", "1"));
    EXPECT_EQ(readFile(file), QByteArray("\xEF\xBB\xBF[S]\nk=") + QStringLiteral("値").toUtf8() + "\nn=1\n");
}

TEST_F(Ini, AWrittenValueReadsBackAsTheFileHoldsIt) {
    // What the encoding cannot hold is read back as another process would read it.
    const struct {
        const char* name;
        QByteArray start;
        QString written, stored;
    } cases[] = {
        {"UTF-8, lone surrogate", "\xEF\xBB\xBF[S]\r\n", QString("a") + QChar(0xDC00) + "b", "a?b"},
        {"code page 932, euro sign", "[S]\r\n", QStringLiteral("図€"), QStringLiteral("図?")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        saveFile(file, c.start);
        ASSERT_TRUE(iniWriteString(file, "S", "k", c.written));
        EXPECT_EQ(iniReadString(file, "S", "k"), c.stored);
        saveFile(file, readFile(file)); // the same bytes, a new file: read afresh
        EXPECT_EQ(iniReadString(file, "S", "k"), c.stored);
    }
}

TEST_F(Ini, DeletesKeysAndSectionsKeepingOtherLines) {
    saveFile(file, bomFile(";top\r\n[A]\r\nx=1\r\n;about y\r\ny=2\r\n[B]\r\nz=3\r\n[a]\r\nw=4"));
    EXPECT_EQ(WritePrivateProfileStringW(u"a", u"X", nullptr, file), TRUE);
    EXPECT_EQ(readFile(file), bomFile(";top\r\n[A]\r\n;about y\r\ny=2\r\n[B]\r\nz=3\r\n[a]\r\nw=4"));
    EXPECT_EQ(WritePrivateProfileStringW(u"A", nullptr, nullptr, file), TRUE); // both copies go
    EXPECT_EQ(readFile(file), bomFile(";top\r\n[B]\r\nz=3\r\n"));
    EXPECT_TRUE(iniDeleteKey(file, "B", "missing"));
    EXPECT_TRUE(iniDeleteSection(file, "missing"));
    // Appending after a last line without a line end gives it one.
    saveFile(file, bomFile("[B]\r\nz=3"));
    ASSERT_TRUE(iniWriteString(file, "C", "k", "v"));
    EXPECT_EQ(readFile(file), bomFile("[B]\r\nz=3\r\n[C]\r\nk=v\r\n"));
    // Deleting in a file that does not exist creates nothing.
    EXPECT_TRUE(iniDeleteKey(home.path() + "/none.ini", "S", "k"));
    EXPECT_FALSE(QFile::exists(home.path() + "/none.ini"));
}

TEST_F(Ini, WritingASectionReplacesItsLines) {
    saveFile(file, bomFile("[A]\r\nold=1\r\n; note\r\n\r\n[B]\r\nb=1\r\n"));
    EXPECT_EQ(WritePrivateProfileSectionW(u"a", u"n1=1\0n2=2\0", file), TRUE);
    EXPECT_EQ(readFile(file), bomFile("[A]\r\nn1=1\r\nn2=2\r\n\r\n[B]\r\nb=1\r\n"));
    EXPECT_FALSE(iniWriteSection(file, "B", {"[Evil]"}));
}

TEST_F(Ini, IntegersAsWindowsReadsThem) {
    saveFile(file, bomFile("[N]\r\na=42\r\nb= -7 \r\nc=0x1F\r\nd=12abc\r\ne=abc\r\nf=\r\ng=\"8\"\r\n"));
    struct Case {
        const char16_t* key;
        UINT expected;
    } cases[] = {{u"a", 42}, {u"b", UINT(-7)}, {u"c", 31}, {u"d", 12},
                 {u"e", 0},  {u"f", 99},       {u"g", 8},  {u"zz", 99}};
    for (const Case& c : cases)
        EXPECT_EQ(GetPrivateProfileIntW(u"N", c.key, 99, file), c.expected)
            << QString::fromUtf16(c.key).toStdString();
}

TEST_F(Ini, StructsCarryAChecksum) {
    const BYTE data[3] = {0x01, 0xAB, 0xFF};
    ASSERT_EQ(WritePrivateProfileStructW(u"S", u"Blob", data, 3, file), TRUE);
    EXPECT_EQ(iniReadString(file, "S", "Blob"), "01ABFFAB"); // checksum 0x1AB -> AB
    BYTE back[3] = {};
    EXPECT_EQ(GetPrivateProfileStructW(u"S", u"Blob", back, 3, file), TRUE);
    EXPECT_EQ(std::vector<BYTE>(back, back + 3), std::vector<BYTE>(data, data + 3));
    EXPECT_EQ(GetPrivateProfileStructW(u"S", u"Blob", back, 2, file), FALSE); // other size
    ASSERT_TRUE(iniWriteString(file, "S", "Blob", "01ABFFAC"));
    EXPECT_EQ(GetPrivateProfileStructW(u"S", u"Blob", back, 3, file), FALSE); // bad checksum
    EXPECT_EQ(WritePrivateProfileStructW(u"S", u"Blob", nullptr, 0, file), TRUE);
    EXPECT_FALSE(iniReadString(file, "S", "Blob").has_value());
}

TEST_F(Ini, TextStartingWithAByteOrderMarkCharacterIsKept) {
    // Arguments of the Windows functions: U+FFFE must not swap the text's bytes, and U+FEFF
    // must not be dropped (a list would then be split at the wrong places).
    const QString bom(QChar(0xFEFF)), swapped(QChar(0xFFFE));
    ASSERT_TRUE(WritePrivateProfileStringW(u"s", u"k", u"\uFFFEab", file));
    EXPECT_EQ(iniReadString(file, "s", "k"), swapped + "ab");
    ASSERT_TRUE(WritePrivateProfileSectionW(u"t", u"\uFEFF=1\0b=2\0", file));
    EXPECT_EQ(iniReadSection(file, "t"), (QStringList{bom + "=1", "b=2"}));
    char16_t buf[16];
    EXPECT_EQ(GetPrivateProfileStringW(u"t", u"\uFEFF", u"", buf, 16, file), 1u);
    EXPECT_EQ(buf[0], u'1');
    // A UTF-8 file: a line may start with U+FEFF.
    saveFile(file, QByteArray("\xEF\xBB\xBF[S]\n\xEF\xBB\xBFk=1\n"));
    EXPECT_EQ(iniKeyNames(file, "S"), QStringList{bom + "k"});
}

TEST_F(Ini, WritesCannotInjectLines) {
    ASSERT_TRUE(iniWriteString(file, "S", "k", "v\r\n[Evil]\r\nx=1"));
    EXPECT_EQ(iniReadString(file, "S", "k"), "v");
    EXPECT_EQ(iniSectionNames(file), QStringList{"S"});
    EXPECT_FALSE(iniWriteString(file, "S]x", "k", "v"));
    EXPECT_FALSE(iniWriteString(file, "S", "a=b", "v"));
    EXPECT_FALSE(iniWriteString(file, "S", "[T]", "v"));
}

TEST_F(Ini, SeesChangesMadeByOthers) {
    ASSERT_TRUE(iniWriteString(file, "S", "k", "1"));
    EXPECT_EQ(iniReadString(file, "S", "k"), "1");
    saveFile(file, bomFile("[S]\r\nk=2\r\n")); // same size, new content
    EXPECT_EQ(iniReadString(file, "S", "k"), "2");
    // A file named in another case is found.
    EXPECT_EQ(iniReadString(home.path() + "/TEST.INI", "s", "K"), "2");
}

TEST_F(Ini, FilesUpToTheLimitAreReadAndNeverWrittenPastIt) {
    // [S] k=v and a comment that brings the file to the limit exactly.
    QString text = "[S]\r\nk=v\r\n;";
    text += QString(qsizetype((kMaxIniFileSize - 2) / 2) - text.size(), QLatin1Char('x'));
    const QByteArray full = bomFile(text);
    ASSERT_EQ(full.size(), kMaxIniFileSize);
    saveFile(file, full);
    EXPECT_EQ(iniReadString(file, "S", "k"), "v");
    ASSERT_TRUE(iniWriteString(file, "S", "k", "w")); // same size
    EXPECT_EQ(QFileInfo(file).size(), kMaxIniFileSize);
    // One byte more would not be read back: the write fails and the file stays as it was.
    const QByteArray before = readFile(file);
    EXPECT_FALSE(iniWriteString(file, "S", "k", "ww"));
    EXPECT_FALSE(iniWriteString(file, "T", "k", "v"));
    EXPECT_EQ(readFile(file), before);
    EXPECT_EQ(iniReadString(file, "S", "k"), "w");
}

namespace {

// A random ini file and what the lookup rules make of it: the first of duplicate sections and
// keys wins, names match without regard to case, lines before the first section are not read.
struct RandomIni {
    QStringList lines, eols;
    QStringList sectionOrder;                     // first spellings
    QHash<QString, QStringList> keyOrder;         // folded section -> first key spellings
    QHash<QString, std::optional<QString>> value; // folded section + '\0' + folded key
    QList<int> keyLines;                          // lines of keys that are read (first occurrences with '=')

    static QString slot(const QString& s, const QString& k) {
        return s.toCaseFolded() + QChar(0) + k.toCaseFolded();
    }

    RandomIni(int keys, const QStringList& alphabet, std::mt19937& rng) {
        auto pick = [&](int n) { return int(rng() % uint32_t(n)); };
        auto word = [&](int minLen, int maxLen) {
            QString w;
            for (int i = minLen + pick(maxLen - minLen + 1); i > 0; --i)
                w += alphabet[pick(int(alphabet.size()))];
            return w;
        };
        auto anyCase = [&](const QString& s) {
            const int c = pick(3);
            return c == 0 ? s.toUpper() : c == 1 ? s.toLower() : s;
        };
        const int sectionPool = keys / 8 + 1, keyPool = keys / 2 + 2;
        QStringList sections, names;
        for (int i = 0; i < sectionPool; ++i)
            sections << word(1, 2) + QString::number(i);
        for (int i = 0; i < keyPool; ++i)
            names << word(1, 3) + QString::number(i);
        const QStringList ends{"\r\n", "\n", "\r"};
        QString current; // folded name of the section being read, empty when it is not read
        bool inSection = false;
        for (int written = 0; written < keys;) {
            const int kind = pick(20);
            QString line;
            if (kind == 0) {
                line = ";" + word(0, 6);
            } else if (kind == 1) {
                line = pick(2) ? QString() : QStringLiteral("  ");
            } else if (kind <= 3) {
                const QString name = anyCase(sections[pick(sectionPool)]);
                line = pick(2) ? "[" + name + "]" : "[ " + name + " ]";
                inSection = true;
                const QString folded = name.toCaseFolded();
                const bool first = std::none_of(sectionOrder.begin(), sectionOrder.end(),
                                                [&](const QString& s) { return s.toCaseFolded() == folded; });
                if (first) sectionOrder << name;
                current = first ? folded : QString();
            } else {
                const QString name = anyCase(names[pick(keyPool)]);
                const bool bare = pick(25) == 0;
                const QString v = word(0, 8);
                line = bare ? name : pick(4) ? name + "=" + v : "  " + name + " = " + v + " ";
                ++written;
                if (inSection && !current.isEmpty() && !value.contains(slot(current, name))) {
                    value.insert(slot(current, name), bare ? std::nullopt : std::optional<QString>(v));
                    keyOrder[current] << name;
                    if (!bare) keyLines << int(lines.size());
                }
            }
            lines << line;
            eols << ends[pick(3)];
        }
        if (pick(2)) eols.back().clear(); // the last line may lack its end
    }

    QString text() const {
        QString t;
        for (qsizetype i = 0; i < lines.size(); ++i)
            t += lines[i] + eols[i];
        return t;
    }
};

} // namespace

TEST_F(Ini, LookupsFollowTheRulesAtEverySize) {
    // Names with case in every plane: Latin, full-width, Greek with its final sigma, and a
    // letter beyond the first plane (U+10400, folded U+10428); code page 932 holds kana instead.
    const QString deseret = QString::fromUcs4(U"\U00010400");
    const struct {
        const char* name;
        std::function<QByteArray(const QString&)> encode;
        QStringList alphabet;
    } encodings[] = {
        {"UTF-16LE",
         [](const QString& t) { return bomFile(t); },
         {"a", "B", QStringLiteral("Ｑ"), QStringLiteral("ｚ"), QStringLiteral("Σ"), QStringLiteral("ς"),
          deseret, "_"}},
        {"UTF-8",
         [](const QString& t) { return QByteArray("\xEF\xBB\xBF") + t.toUtf8(); },
         {"a", "B", QStringLiteral("Ｑ"), QStringLiteral("σ"), deseret}},
        {"code page 932",
         [](const QString& t) { return fromUnicode(t, CP_SJIS); },
         {"a", "B", QStringLiteral("Ｑ"), QStringLiteral("ｚ"), QStringLiteral("ア"), QStringLiteral("図")}},
    };
    for (const auto& enc : encodings) {
        for (int keys : {5, 400, 20000}) {
            SCOPED_TRACE(std::string(enc.name) + ", " + std::to_string(keys) + " keys");
            std::mt19937 rng{uint32_t(keys)};
            RandomIni model(keys, enc.alphabet, rng);
            saveFile(file, enc.encode(model.text()));

            EXPECT_EQ(iniSectionNames(file), model.sectionOrder);
            int wrong = 0;
            for (const QString& s : model.sectionOrder) {
                const QString folded = s.toCaseFolded();
                if (iniKeyNames(file, s.toUpper()) != model.keyOrder.value(folded)) ++wrong;
                for (const QString& k : model.keyOrder.value(folded))
                    if (iniReadString(file, s.toLower(), " " + k.toUpper()) !=
                        model.value.value(RandomIni::slot(s, k)))
                        ++wrong;
                if (iniReadString(file, s, "absent-key").has_value()) ++wrong;
            }
            EXPECT_EQ(wrong, 0);

            // Rewriting a key in the middle changes its line alone.
            if (model.keyLines.isEmpty()) continue;
            const int at = model.keyLines[model.keyLines.size() / 2];
            const QString line = model.lines[at];
            const QString key = line.left(line.indexOf('=')).trimmed();
            QString section; // the section the line lies in
            for (int i = at; i >= 0 && section.isEmpty(); --i)
                if (model.lines[i].trimmed().startsWith('['))
                    section = model.lines[i].trimmed().mid(1).chopped(1).trimmed();
            ASSERT_TRUE(iniWriteString(file, section, key.toLower(), "new value"));
            model.lines[at] = key + "=new value";
            EXPECT_TRUE(readFile(file) == enc.encode(model.text())); // (no dump of the whole file)
            EXPECT_EQ(iniReadString(file, section, key), "new value");
        }
    }
}

// Writes under a hold are read back at once but reach the file only when the last (nested)
// hold ends, in one whole-file write equal to the writes made one by one; a final write that
// fails says so and leaves the old file intact.
TEST_F(Ini, HeldWritesReachTheFileOnceWhenTheHoldEnds) {
    const QString plain = home.path() + "/Plain.ini";
    ASSERT_TRUE(iniWriteString(file, "Old", "k", "v"));
    ASSERT_TRUE(iniWriteString(plain, "Old", "k", "v"));
    const QByteArray before = readFile(file);
    {
        IniWriteHold outer(file);
        ASSERT_TRUE(outer.holding());
        {
            IniWriteHold inner(home.path() + "/./Test.ini"); // the same file by another name
            for (int i = 0; i < 200; ++i) {
                const QString sec = QStringLiteral("S%1").arg(i % 7), key = QStringLiteral("K%1").arg(i);
                ASSERT_TRUE(iniWriteString(file, sec, key, QString::number(i * 3)));
                ASSERT_TRUE(iniWriteString(plain, sec, key, QString::number(i * 3)));
            }
            ASSERT_TRUE(iniDeleteKey(file, "S3", "K10"));
            ASSERT_TRUE(iniDeleteKey(plain, "S3", "K10"));
            EXPECT_EQ(iniReadString(file, "S6", "K6"), QStringLiteral("18"));
            EXPECT_TRUE(inner.release());
        }
        EXPECT_EQ(readFile(file), before);
        EXPECT_EQ(iniSectionNames(file).size(), 8);
    }
    EXPECT_EQ(readFile(file), readFile(plain));
    EXPECT_FALSE(iniReadString(file, "S3", "K10"));

    // The folder is moved away while held: the final write fails and says so.
    const QString dir = home.path() + "/gone";
    ASSERT_TRUE(QDir().mkpath(dir));
    const QString locked = dir + "/L.ini";
    ASSERT_TRUE(iniWriteString(locked, "A", "k", "1"));
    const QByteArray old = readFile(locked);
    {
        IniWriteHold hold(locked);
        ASSERT_TRUE(hold.holding());
        ASSERT_TRUE(iniWriteString(locked, "A", "k", "2"));
        ASSERT_TRUE(QDir().rename(dir, dir + "2"));
        EXPECT_FALSE(hold.release());
    }
    EXPECT_EQ(readFile(dir + "2/L.ini"), old);
    EXPECT_FALSE(QFileInfo::exists(locked));
}
