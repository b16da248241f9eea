// The exchange-structure layer: numbers and texts of the clear-text encoding, the tokenizer and
// the section reader, each against the cases where a careless reader goes wrong.

#include "outside/sxf/part21.h"
#include "outside/sxf/sxf_records.h"
#include "platform/codepage.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <algorithm>
#include <cstring>
#include <limits>
#include <random>

namespace {

using namespace sxf;

// parseInt and parseReal report success through their return value and hand the number back
// through the pointer. The whole text has to be the number: a blank on either side, a trailing
// letter or a hexadecimal prefix refuses it.
TEST(SxfNumbers, ParsesOnlyWholeDecimalNumbers) {
    struct IntCase {
        const char* text;
        bool ok;
        int value;
    };
    // The two long entries straddle the int limit: 2147483647 is INT32_MAX and parses, while
    // 2147483648 is one more and must be refused rather than wrapped to a negative value.
    for (const IntCase& c : {IntCase{"0", true, 0},
                             {"-17", true, -17},
                             {"+5", true, 5},
                             {"2147483647", true, INT32_MAX},
                             {"2147483648", false, 0},
                             {"1.0", false, 0},
                             {"", false, 0},
                             {" 1", false, 0},
                             {"1 ", false, 0},
                             {"++1", false, 0},
                             {"0x10", false, 0},
                             {"abc", false, 0}}) {
        int v = 0;
        EXPECT_EQ(p21::parseInt(c.text, &v), c.ok) << c.text;
        // The value is compared after a success alone, so these cases demand nothing of what a
        // refused text leaves in v.
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
    struct RealCase {
        const char* text;
        bool ok;
        double value;
    };
    // The two extremes are treated differently. 1e-400 is too small for a double and is accepted
    // as 0.0, whereas 1e400 is too large and is refused, so a parser that treats both range errors
    // alike fails here.
    for (const RealCase& c : {RealCase{"0.130000", true, 0.13},
                              {"1.", true, 1.0},
                              {"1.E-06", true, 1e-6},
                              {"-3.5e+2", true, -350},
                              {"44.9999999999995", true, 44.9999999999995},
                              {"12", true, 12},
                              {".5", true, 0.5},
                              {"1e-400", true, 0.0},
                              {"1e400", false, 0},
                              {"nan", false, 0},
                              {"inf", false, 0},
                              {"1.5x", false, 0},
                              {"", false, 0},
                              {"-", false, 0},
                              {"1e", false, 0},
                              {"0x1p3", false, 0},
                              {"1,5", false, 0}}) {
        // Starting from -1 makes the 1e-400 case meaningful: its expected 0.0 has to be written by
        // parseReal and cannot be a leftover initial value.
        double v = -1;
        EXPECT_EQ(p21::parseReal(c.text, &v), c.ok) << c.text;
        if (c.ok) {
            // The comparison is exact on purpose. The compiler rounds each literal to the nearest
            // double, so parseReal has to round the same way, down to the last bit of
            // 44.9999999999995.
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
}

TEST(SxfNumbers, RealsReadBackAsTheSameDoubleAtEveryScale) {
    // The fixed seed gives the same sequence in each run, so a failing value can be reproduced.
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> mantissa(1.0, 10.0);
    // These are the values that break shortened output: both zeros, the largest and smallest
    // magnitudes (5e-324 is the smallest subnormal), and direct neighbours of 1 and 360, which a
    // printer with too few digits would merge with 1 and 360 themselves.
    std::vector<double> values = {0.0,
                                  -0.0,
                                  0.1,
                                  1.0 / 3,
                                  2.0 / 3 * 1e7,
                                  1e-5,
                                  9.99999999999e-6,
                                  1e16,
                                  1e15 + 0.5,
                                  DBL_MAX,
                                  -DBL_MAX,
                                  DBL_MIN,
                                  5e-324,
                                  std::nextafter(1.0, 2.0),
                                  std::nextafter(360.0, 0.0),
                                  57.29577951308232};
    // Adds 11 decades of 200 values, 2200 in total, with k's parity alternating the sign.
    for (int e = -3; e <= 7; ++e)
        for (int k = 0; k < 200; ++k)
            values.push_back((k % 2 ? -1 : 1) * mantissa(rng) * std::pow(10.0, e));
    for (double v : values) {
        std::string text;
        p21::appendReal(text, v);
        // The decimal point is what marks a real in the clear text; the lexer takes a bare 42 as
        // an integer. A whole number therefore needs one too, as 841 shows below by becoming
        // 841.0.
        EXPECT_NE(text.find('.'), std::string::npos) << text;
        // Starts at 1 so that the zeros in the list cannot pass on an untouched variable.
        double back = 1;
        ASSERT_TRUE(p21::parseReal(text, &back)) << text;
        EXPECT_EQ(back, v) << text;
        // -0.0 == 0.0 holds, so the equality above would accept a lost minus sign; signbit tells
        // the two apart.
        EXPECT_EQ(std::signbit(back), std::signbit(v)) << text;
    }
    std::string text;
    p21::appendReal(text, 841);
    EXPECT_EQ(text, "841.0");
    // appendReal adds to the end of the string, so without the clear the result would be
    // 841.00.13.
    text.clear();
    p21::appendReal(text, 0.13);
    EXPECT_EQ(text, "0.13");
}

// cutLength gives the longest prefix of at most max bytes that ends between characters. It has to
// walk from the start, because a byte such as 0x5C may be a character of its own or the second
// half of one.
TEST(SxfTexts, CutNeverSplitsADoubleByteCharacter) {
    const std::string kanji = "\x95\x5C"; // a character whose second byte is a backslash
    struct Case {
        std::string text;
        size_t max, length;
    };
    // In the first case 255 letters and a two-byte character make 257 bytes; 256 would keep half
    // the character, so the cut falls back to 255. In the last, 83 5C takes two bytes and B1 one,
    // and the next character would need bytes 4 and 5, so a limit of 4 yields 3.
    const Case cases[] = {
        {std::string(255, 'a') + kanji, 256, 255},
        {std::string(254, 'a') + kanji, 256, 256},
        {kanji + kanji, 3, 2},
        {kanji + kanji, 4, 4},
        {"ab\x95", 256, 3}, // a lead byte at the very end counts alone
        {std::string(300, 'x'), 256, 256},
        {"", 256, 0},
        {std::string("\x83\x5C", 2) + "\xB1" + kanji, 4, 3}, // half-width kana is one byte
    };
    for (const Case& c : cases)
        EXPECT_EQ(p21::cutLength(c.text.data(), c.text.size(), c.max), c.length) << c.text;

    char field[kTextBytes];
    std::string longText(255, 'q');
    longText += kanji;
    p21::copyToField(longText, field, sizeof field);
    // The text is 257 bytes long, and its last character does not fit whole into 256, so both of
    // its bytes are dropped and 255 letters remain.
    EXPECT_EQ(std::string(field), std::string(255, 'q'));
    EXPECT_EQ(field[256], 0);
    char unterminated[kTextBytes];
    // A field filled to the brim has no terminating zero, so fieldText must stop by the size it is
    // given instead of searching on past the array.
    std::memset(unterminated, 'z', sizeof unterminated);
    EXPECT_EQ(p21::fieldText(unterminated, sizeof unterminated).size(), 256u);
}

TEST(SxfTexts, StandardStringsRoundTripEveryByte) {
    std::string all;
    // Zero is left out; the other 255 byte values are covered, control characters and both halves
    // of the code page included.
    for (int b = 1; b < 256; ++b)
        all.push_back(char(b));
    // Appends two quotes, two backslashes, an X and a backslash. Quotes could end the string
    // early, and the X between backslashes looks like an escape directive unless the backslashes
    // themselves are escaped.
    all += "''\\\\X\\";
    std::string quoted;
    p21::appendString(quoted, all);
    ASSERT_EQ(quoted.front(), '\'');
    ASSERT_EQ(quoted.back(), '\'');
    // The bounds skip the enclosing quotes. What lies between must be printable ASCII, so bytes
    // outside that range have to appear as escapes.
    for (size_t k = 1; k + 1 < quoted.size(); ++k) {
        const unsigned char b = (unsigned char)quoted[k];
        EXPECT_TRUE(b >= 0x20 && b < 0x7F) << k;
    }
    // Reading goes through both stages: the lexer finds where the literal ends, and its token text
    // is still encoded until decodeString turns it back into bytes.
    p21::Lexer lex(quoted);
    const p21::Token t = lex.next();
    ASSERT_EQ(t.kind, p21::Tok::String);
    std::string back;
    ASSERT_TRUE(p21::decodeString(t.text, &back));
    EXPECT_EQ(back, all);
    // G is not a hexadecimal digit, so the whole string is refused instead of being decoded in
    // part.
    EXPECT_FALSE(p21::decodeString("\\X\\G1", &back));
}

TEST(SxfLexer, FeatureCommentsEndOnlyOutsideTheirStrings) {
    // "*/" inside a feature string, and a double-byte character ending in a backslash just
    // before the closing quote, do not end the comment early.
    const std::string data = "/*SXF #1 = f(\\'a*/b\x83\x5C\\') SXF*/ /* plain \\' */ ;";
    p21::Lexer lex(data);
    p21::Token t = lex.next();
    ASSERT_EQ(t.kind, p21::Tok::Comment);
    // The token text runs from just after the opening mark, at offset 2, through the closing SXF.
    // Its end is the found position plus 3, and subtracting the start of 2 gives the length.
    EXPECT_EQ(t.text, data.substr(2, data.find("SXF*/") + 3 - 2));
    t = lex.next();
    ASSERT_EQ(t.kind, p21::Tok::Comment);
    // In a plain comment the same escaped quote opens no string, so the comment ends at the first
    // closing mark and the semicolon after it is still found.
    EXPECT_EQ(t.text, " plain \\' ");
    EXPECT_EQ(lex.next().kind, p21::Tok::Semicolon);
    EXPECT_EQ(lex.next().kind, p21::Tok::End);

    struct Bad {
        std::string text;
        int code;
    };
    // The error code depends on what was left open. A feature comment that ends inside its string
    // reports ErrNotString, like a bare open string, while a plain comment without an end reports
    // ErrInstance.
    for (const Bad& b : {Bad{"/*SXF #1 = f(\\'abc", ErrNotString}, Bad{"/* never closed", ErrInstance},
                         Bad{"'open string", ErrNotString}, Bad{"#x", ErrBadChar}, Bad{"\x81", ErrBadChar},
                         Bad{"\"12G\"", ErrBadChar}}) {
        p21::Lexer bad(b.text);
        const p21::Token bt = bad.next();
        EXPECT_EQ(bt.kind, p21::Tok::Bad) << b.text;
        EXPECT_EQ(bt.error, b.code) << b.text;
    }
}

TEST(SxfLexer, TokenKinds) {
    const std::string data = "ISO-10303-21; #12=ENTITY(.T.,$,*,-1.5E3,42,\"0F\",'x''y',(#3));";
    p21::Lexer lex(data);
    std::vector<p21::Tok> kinds;
    for (p21::Token t = lex.next(); t.kind != p21::Tok::End; t = lex.next())
        kinds.push_back(t.kind);
    using T = p21::Tok;
    // Some tokens are wider than they look: ISO-10303-21 is one keyword despite its hyphens and
    // digits, #12 is one reference, and the doubled quote in 'x''y' continues the same string.
    const std::vector<T> expected = {T::Keyword, T::Semicolon, T::Ref,    T::Equals,  T::Keyword,
                                     T::LParen,  T::Enum,      T::Comma,  T::Omitted, T::Comma,
                                     T::Derived, T::Comma,     T::Real,   T::Comma,   T::Integer,
                                     T::Comma,   T::Binary,    T::Comma,  T::String,  T::Comma,
                                     T::LParen,  T::Ref,       T::RParen, T::RParen,  T::Semicolon};
    EXPECT_EQ(kinds, expected);
}

// Keeps what the reader reports, in order of arrival, and returns true each time so that reading
// goes on. Bodies, names and parameters arrive as views and are copied into strings, so the record
// does not depend on the reader's buffer.
class Recorder : public p21::Handler {
public:
    bool headerEntity(const p21::HeaderEntity& e, p21::Error*) override {
        headers.push_back(e);
        return true;
    }
    bool dataComment(std::string_view body, size_t, p21::Error*) override {
        comments.emplace_back(body);
        return true;
    }
    bool dataInstance(int64_t id, std::string_view name, std::string_view params, size_t,
                      p21::Error*) override {
        // Flattens an instance into one comparable text: id 1, name A and its parameter list
        // become "1 A((1,2),'x')".
        instances.push_back(std::to_string(id) + " " + std::string(name) + std::string(params));
        return true;
    }
    std::vector<p21::HeaderEntity> headers;
    std::vector<std::string> comments, instances;
};

// Stops after the header's ENDSEC, so each test adds its own DATA section and closing line.
const char* kHead =
    "ISO-10303-21;\nHEADER;\nFILE_DESCRIPTION(('a','b'),'2;1');\n/* c */FILE_SCHEMA(('S'));\nENDSEC;\n";

TEST(SxfExchange, ReadsSectionsInstancesAndComments) {
    const std::string data =
        std::string(kHead) +
        "DATA;\n#1=A((1,2),'x');/*SXF note SXF*/\n#2=(B(1)C(.T.));\nENDSEC;\nDATA;ENDSEC;\n"
        "END-ISO-10303-21;\n";
    Recorder r;
    p21::Error e;
    ASSERT_TRUE(p21::readExchange(data, r, &e)) << e.code;
    ASSERT_EQ(r.headers.size(), 2u);
    EXPECT_EQ(r.headers[0].name, "FILE_DESCRIPTION");
    ASSERT_EQ(r.headers[0].params.size(), 2u);
    EXPECT_EQ(r.headers[0].params[0].items.size(), 2u);
    EXPECT_EQ(r.headers[0].params[0].items[1].text, "b");
    EXPECT_EQ(r.headers[0].params[1].text, "2;1");
    // The comment inside the header is absent here: dataComment hears of comments in a DATA
    // section.
    EXPECT_EQ(r.comments, std::vector<std::string>{"SXF note SXF"});
    EXPECT_EQ(r.instances, (std::vector<std::string>{"1 A((1,2),'x')", "2 (B(1)C(.T.))"}));

    // Every prefix fails cleanly, and so does deep nesting.
    for (size_t n = 0; n < data.size(); ++n) {
        Recorder pr;
        p21::Error pe;
        const bool ok = p21::readExchange(std::string_view(data).substr(0, n), pr, &pe);
        // True when nothing but the final newline is missing. Cutting one byte more removes the
        // closing semicolon, so of these prefixes just the one of size - 1 may succeed.
        const bool onlyBlanksCut = data.find_first_not_of("\n", n) == std::string::npos;
        EXPECT_EQ(ok, onlyBlanksCut) << n;
        EXPECT_EQ(pe.code != 0, !onlyBlanksCut) << n;
    }
    // Opens 10000 parentheses, once in an instance and once in a header entity, since header
    // parameters are built into nested items. A reader that recursed without a limit could exhaust
    // the stack, so an error code is required.
    for (const std::string& deep :
         {std::string(kHead) + "DATA;#1=A" + std::string(10000, '(') + ";ENDSEC;END-ISO-10303-21;",
          std::string("ISO-10303-21;HEADER;FILE_DESCRIPTION(") + std::string(10000, '(') + ";ENDSEC;"}) {
        Recorder dr;
        p21::Error de;
        EXPECT_FALSE(p21::readExchange(deep, dr, &de));
        EXPECT_NE(de.code, 0);
    }
}

TEST(SxfExchange, HeaderIsWrittenAsTheSampleLaysItOut) {
    p21::HeaderFields h;
    h.description = {"SCADEC level2 feature_mode"};
    h.implementationLevel = "2;1";
    h.name = "A.SFC";
    h.timeStamp = "2009-02-25T20:50:53";
    h.author = {"\x93\x63\x92\x86"}; // a name in code page 932
    // A list with one empty string is written as (''), which differs from an empty list.
    h.organization = {""};
    h.preprocessorVersion = "pre";
    h.originatingSystem = "it's";
    h.authorization = "";
    h.schema = {"ASSOCIATIVE_DRAUGHTING"};
    const std::string text = p21::headerText(h);
    EXPECT_EQ(
        text,
        "ISO-10303-21;\r\nHEADER;\r\nFILE_DESCRIPTION(('SCADEC level2 feature_mode'),\r\n        '2;1');\r\n"
        "FILE_NAME('A.SFC',\r\n        '2009-02-25T20:50:53',\r\n        ('\\X2\\75304E2D\\X0\\'),\r\n"
        "        (''),\r\n        'pre',\r\n        'it''s',\r\n        '');\r\n"
        "FILE_SCHEMA(('ASSOCIATIVE_DRAUGHTING'));\r\nENDSEC;\r\n");
    Recorder r;
    p21::Error e;
    // The text ends after the header, so the read fails, but the header entities were handed to
    // the recorder before that and can still be checked.
    ASSERT_FALSE(p21::readExchange(text, r, &e)); // no DATA section
    ASSERT_EQ(r.headers.size(), 3u);
    EXPECT_EQ(r.headers[1].params[2].items[0].text, h.author[0]);
    EXPECT_EQ(r.headers[1].params[5].text, "it's");
}

} // namespace

namespace {

using namespace sxf;

// A text handed out piece by piece, at most step bytes a read.
class Pieces : public p21::Source {
public:
    // Holds a view, so the text passed in must outlive the object.
    Pieces(std::string_view data, size_t step) : m_data(data), m_step(step) {}
    // Once the text is used up n is 0, which signals the end; a negative result, as in Broken
    // below, signals a failed read.
    long long read(char* buffer, size_t size) override {
        const size_t n = std::min({size, m_step, m_data.size() - m_at});
        std::memcpy(buffer, m_data.data() + m_at, n);
        m_at += n;
        return (long long)n;
    }

private:
    std::string_view m_data;
    size_t m_step;
    size_t m_at = 0;
};

std::string sjisOf(const char16_t* text) {
    return plat::fromUnicode(QString::fromUtf16(text)).toStdString();
}

// Every token cut from a stream, whatever the size of its reads and of the window, is the
// token cut from the whole text: kind, text and offset.
TEST(SxfLexer, AStreamCutsTheSameTokensAsTheWholeText) {
    // Puts the awkward spots into one text: a feature comment over several lines with a closing
    // mark inside its string, a two-byte character ending in a backslash, and 300 blanks, more
    // than the largest read size of 100.
    const std::string data =
        std::string(kHead) +
        "DATA;\r\n/*SXF\r\n#10 = text_string_feature('1','2','0',\\'a*/b\x95\x5C\\','1.5E-3')\r\nSXF*/\r\n"
        "#1=A((1,2),'x''y',.T.,\"0F\",$,*,-12.5E+3,#77);/* plain */\r\n" +
        std::string(300, ' ') + "ENDSEC;\r\nEND-ISO-10303-21;\r\n";
    std::vector<p21::Token> whole;
    p21::Lexer all(data);
    for (p21::Token t = all.next(); t.kind != p21::Tok::End; t = all.next()) {
        ASSERT_NE(t.kind, p21::Tok::Bad) << t.offset;
        whole.push_back(t);
    }
    // Guards against a comparison that passes because the reference list came out nearly empty.
    ASSERT_GT(whole.size(), 40u);
    // With one byte per read, input breaks inside two-character marks, between the halves of a
    // double-byte character and in the middle of numbers, so the lexer must ask for more before it
    // decides where a token ends.
    for (size_t step : {1, 2, 3, 7, 64, 4096})
        for (size_t read : {1, 5, 100}) {
            Pieces src(data, step);
            p21::Lexer lex(src, 1 << 20, read);
            for (const p21::Token& want : whole) {
                const p21::Token got = lex.next();
                ASSERT_EQ(got.kind, want.kind) << step << " " << read << " at " << want.offset;
                EXPECT_EQ(got.text, want.text) << step << " " << read;
                EXPECT_EQ(got.offset, want.offset) << step << " " << read;
            }
            EXPECT_EQ(lex.next().kind, p21::Tok::End);
        }
}

// Reading from a stream finds what reading the whole text finds, and every prefix fails there
// with the same code.
TEST(SxfExchange, AStreamReadsLikeTheWholeText) {
    const std::string data = std::string(kHead) +
                             "DATA;\n#1=A((1,2),'x');/*SXF note SXF*/\n#2 = B /* c */ (C(.T.));\nENDSEC;\n"
                             "END-ISO-10303-21;\n";
    // Unlike the prefix test above, n also reaches the full size, so the successful read is
    // compared as well.
    for (size_t n = 0; n <= data.size(); ++n) {
        const std::string_view text = std::string_view(data).substr(0, n);
        Recorder a, b;
        p21::Error ea, eb;
        const bool okA = p21::readExchange(text, a, &ea);
        Pieces src(text, 3);
        const bool okB = p21::readExchange(src, b, &eb, 1 << 20, 2);
        ASSERT_EQ(okA, okB) << n;
        EXPECT_EQ(ea.code, eb.code) << n;
        // The offset must count from the start of the stream, not from the start of the current
        // window.
        EXPECT_EQ(ea.offset, eb.offset) << n;
        EXPECT_EQ(a.comments, b.comments) << n;
        EXPECT_EQ(a.instances, b.instances) << n;
    }
}

// A token larger than the window is refused with its size, not read without end; a stream
// that fails is refused too.
TEST(SxfExchange, AStreamRefusesATokenBeyondItsWindowAndAFailedRead) {
    const std::string big = std::string(kHead) + "DATA;/*" + std::string(5000, 'c') + "*/ENDSEC;END-ISO-10303-21;";
    Pieces src(big, 100);
    Recorder r;
    p21::Error e;
    EXPECT_FALSE(p21::readExchange(src, r, &e, 1024, 16));
    EXPECT_EQ(e.code, ErrOpen);
    // tooLarge tells this refusal apart from a failed read, which shares the code ErrOpen but
    // leaves tooLarge at 0.
    EXPECT_GE(e.tooLarge, 1024u);
    // A source is used up as it is read, so the second attempt needs a new one. Its window of 8192
    // bytes holds the comment of just over 5000, which 1024 could not.
    Pieces fits(big, 100);
    Recorder r2;
    p21::Error e2;
    EXPECT_TRUE(p21::readExchange(fits, r2, &e2, 8192, 16)) << e2.code;

    class Broken : public p21::Source {
    public:
        long long read(char*, size_t) override { return -1; }
    } broken;
    Recorder r3;
    p21::Error e3;
    EXPECT_FALSE(p21::readExchange(broken, r3, &e3));
    EXPECT_EQ(e3.code, ErrOpen);
    EXPECT_EQ(e3.tooLarge, 0u);
}

// Header strings carry characters other than ASCII as UTF-16 runs (\X2\), which a reader of
// the format decodes to the same characters; \X2\ and \X4\ runs are read into code page 932.
TEST(SxfTexts, HeaderStringsCarryCharactersAsUnicode) {
    // Every character of the code page (one and two bytes) written and read back.
    std::string all = "A";
    // These 63 values are the half-width katakana, one byte each.
    for (int b = 0xA1; b <= 0xDF; ++b)
        all.push_back(char(b));
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
        if (!p21::isLeadByte((unsigned char)lead)) continue;
        for (int trail = 0x40; trail <= 0xFC; ++trail) {
            const char two[2] = {char(lead), char(trail)};
            const QByteArrayView ch(two, 2);
            const QString u = plat::toUnicode(ch);
            // Keeps pairs that survive the trip through Unicode. Code page 932 encodes some
            // characters twice, and such a duplicate would come back as the other pair, through no
            // fault of the string functions.
            if (u.size() == 1 && plat::fromUnicode(u) == ch) all.append(two, 2);
        }
    }
    // Ensures that the loop gathered nearly 7000 double-byte characters; a codec that rejected
    // them would otherwise leave little to test.
    ASSERT_GT(all.size(), 14000u);
    std::string quoted;
    p21::appendString(quoted, all);
    EXPECT_EQ(quoted.find("\\X\\"), std::string::npos); // no byte written as ISO 8859-1
    std::string back;
    // decodeString takes the body without its quotes, which the lexer strips elsewhere and substr
    // strips here.
    ASSERT_TRUE(p21::decodeString(std::string_view(quoted).substr(1, quoted.size() - 2), &back));
    EXPECT_EQ(back, all);

    std::string out;
    p21::appendString(out, sjisOf(u"田中 it's"));
    // The run closes before the blank, because ASCII is written directly, and the quote is doubled
    // outside it.
    EXPECT_EQ(out, "'\\X2\\75304E2D\\X0\\ it''s'");

    // U+20BB7 is tried in both forms. Less 0x10000 it leaves 0x10BB7, whose upper and lower ten
    // bits give the pair D842 DFB7, so the two units are one character and yield one question
    // mark, not two.
    const struct {
        const char* raw;
        std::string text;
    } cases[] = {
        {"\\X2\\75304E2D\\X0\\", sjisOf(u"田中")},
        {"A\\X2\\00E9\\X0\\B", "A?B"},                     // a character the code page lacks
        {"\\X4\\00007530\\X0\\", sjisOf(u"田")},           // four-byte form
        {"\\X4\\00020BB7\\X0\\x", "?x"},                   // beyond the first plane
        {"\\X2\\D842DFB7\\X0\\", "?"},                     // the same as a surrogate pair
        {"\\X2\\\\X0\\", ""},                              // an empty run
        {"\\X\\93c\\X\\92\\X\\86", "\x93\x63\x92\x86"},    // single bytes stay bytes
    };
    for (const auto& c : cases) {
        std::string got;
        ASSERT_TRUE(p21::decodeString(c.raw, &got)) << c.raw;
        EXPECT_EQ(got, c.text) << c.raw;
    }
    // In order: three digits where groups of four are needed, a run without its end mark, a value
    // above the Unicode limit 10FFFF, four digits in the eight-digit form, and a digit that is not
    // hexadecimal.
    for (const char* bad : {"\\X2\\753\\X0\\", "\\X2\\7530", "\\X4\\00110000\\X0\\", "\\X4\\7530\\X0\\",
                            "\\X2\\75G0\\X0\\"}) {
        std::string got;
        EXPECT_FALSE(p21::decodeString(bad, &got)) << bad;
    }
}

} // namespace
