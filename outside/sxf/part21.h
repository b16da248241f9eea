#pragma once
// Exchange-structure (ISO 10303-21) layer shared by the SXF libraries: numbers and texts of
// the clear-text encoding, a bounded tokenizer, the reader of the HEADER and DATA sections and
// the writer of the header. Nothing here allocates in proportion to nesting, and the tree of
// parameter values is built for header entities only (with a cap on its size); data instances
// are checked and handed on as the span of their text.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sxf::p21 {

constexpr int kMaxDepth = 32; // nesting of parameter lists
constexpr size_t kMaxHeaderValues = 4096;
constexpr size_t kMaxTextBytes = 256; // texts handed to records

// A failure: an error code of sxf_records.h and the place (instance or entity), possibly empty.
// tooLarge is the size of a token that did not fit the reading window (0 for other failures).
struct Error {
    int code = 0;
    std::string where;
    size_t offset = 0;
    size_t tooLarge = 0;
};

// ---- numbers: C locale, whatever the process locale ----
bool parseInt(std::string_view text, int* value);     // optional sign and digits, in range
bool parseReal(std::string_view text, double* value); // decimal with optional fraction and exponent
void appendInt(std::string& out, int value);
// The shortest text that reads back as the same double, always with a decimal point.
// Only finite values have such a text: the caller refuses the others.
void appendReal(std::string& out, double value);

// ---- code page 932 texts ----
bool isLeadByte(unsigned char b);
// Length of the longest prefix of at most max bytes that does not split a double-byte character.
size_t cutLength(const char* bytes, size_t length, size_t max = kMaxTextBytes);
// Bytes of a text field up to its terminator (at most size bytes), cut as above.
std::string_view fieldText(const char* field, size_t size);
// Copies a text into a field of size bytes: cut as above, terminated, the rest zero.
void copyToField(std::string_view text, char* field, size_t size);

// ---- standard strings 'text': '' for a quote, \\ for a backslash ----
// The text is code page 932; characters other than printable ASCII are written as UTF-16 runs
// \X2\hhhh...\X0\ (a byte that is no character of the code page as \X\hh).
void appendString(std::string& out, std::string_view bytes);
// Decodes the text between the quotes of a standard string into code page 932: \X2\ (UTF-16)
// and \X4\ (UTF-32) runs become their characters ("?" for one the code page lacks), \X\hh
// and \S\c the byte they name. False when an escape is malformed.
bool decodeString(std::string_view raw, std::string* out);

// ---- tokens ----
enum class Tok {
    End,
    Keyword,
    Ref,
    Equals,
    LParen,
    RParen,
    Comma,
    Semicolon,
    String,
    Integer,
    Real,
    Enum,
    Omitted,
    Derived,
    Binary,
    Comment,
    Bad
};

struct Token {
    Tok kind = Tok::End;
    std::string_view text; // keyword, number, string body (still escaped), comment body
    size_t offset = 0;
    int error = 0; // for Tok::Bad
};

// Comments whose body begins with this marker hold the feature-comment form; their strings are
// written \'...\'. Files of other writers may hold "*/" inside them, so the tokenizer skips them
// while it looks for the end (ours write that "/" as \X\2F).
constexpr std::string_view kFeatureMarker = "SXF";

// Skips a feature-form string whose opening \' ends just before pos: returns the position after
// its closing \', or npos when the text ends first. The body is every byte in between, where a
// double-byte character is taken whole and \\ stands for one backslash.
size_t skipFeatureString(std::string_view data, size_t pos);

// Where the bytes of a structure read piece by piece come from.
class Source {
public:
    virtual ~Source() = default;
    // Reads up to size bytes into buffer: the count, 0 at the end, -1 after a read error.
    virtual long long read(char* buffer, size_t size) = 0;
};

constexpr size_t kReadBytes = size_t(1) << 20;       // the smallest read of a stream
constexpr size_t kMaxTokenBytes = size_t(256) << 20; // one token (a comment) of a stream

// Tokens of a whole text in memory, or of a stream held in a window that keeps only the token
// being cut (and a pinned span). Offsets count from the start of the structure; a token's text
// stays valid until the next call of next().
class Lexer {
public:
    explicit Lexer(std::string_view data) : m_view(data), m_eof(true) {}
    explicit Lexer(Source& source, size_t maxToken = kMaxTokenBytes, size_t readBytes = kReadBytes)
        : m_src(&source), m_max(maxToken), m_read(readBytes) {}
    // A token of kind Bad with error ErrOpen when the stream failed or a token outgrew the window.
    Token next();
    size_t position() const { return m_pos; }
    // Keeps the bytes from offset on in the window until unpin, so span can hand them out.
    void pin(size_t offset) { m_pin = offset; }
    void unpin() { m_pin = kNone; }
    std::string_view span(size_t begin, size_t end) const { return m_view.substr(begin - m_base, end - begin); }
    // The size of the token that did not fit the window; 0 when none.
    size_t tooLarge() const { return m_tooLarge; }
    // Whether the stream failed (a read error, or a token too large).
    bool streamFailed() const { return m_failed || m_tooLarge != 0; }

private:
    static constexpr size_t kNone = ~size_t(0);
    Token scan(bool* more);
    // More bytes into the window; false after a read error or when the window is full.
    bool refill();
    std::string_view m_view;
    std::string m_buf;
    size_t m_base = 0; // offset of the window's first byte
    size_t m_pos = 0;
    size_t m_pin = kNone;
    bool m_eof = false;
    Source* m_src = nullptr;
    size_t m_max = kMaxTokenBytes;
    size_t m_read = kReadBytes;
    size_t m_tooLarge = 0;
    bool m_failed = false;
};

// ---- parameter values of header entities ----
struct Value {
    enum Kind { Integer, Real, String, Enum, Ref, Omitted, Derived, Binary, List, Typed } kind = Omitted;
    std::string text;         // decoded string, number text, enum or keyword of a typed value
    std::vector<Value> items; // list items, or the one parameter of a typed value
};

struct HeaderEntity {
    std::string name;
    std::vector<Value> params;
};

// Receives what the reader finds; returning false stops the reading (the handler's own error
// is then in *error).
class Handler {
public:
    virtual ~Handler() = default;
    virtual bool headerEntity(const HeaderEntity& entity, Error* error) = 0;
    // A comment of the DATA section; body excludes "/*" and "*/", offset is that of "/*".
    virtual bool dataComment(std::string_view body, size_t offset, Error* error) = 0;
    // An instance of the DATA section; params is its text from "(" to ")", checked for balance.
    virtual bool dataInstance(int64_t id, std::string_view name, std::string_view params, size_t offset,
                              Error* error) = 0;
};

// Reads a whole exchange structure: "ISO-10303-21;", HEADER, one or more DATA sections and
// "END-ISO-10303-21;". Comments in the header are skipped. True when it reached the end.
bool readExchange(std::string_view data, Handler& handler, Error* error);
// The same from a stream, holding only a window of it in memory (a token of at most maxToken
// bytes; reads of at least readBytes).
bool readExchange(Source& source, Handler& handler, Error* error, size_t maxToken = kMaxTokenBytes,
                  size_t readBytes = kReadBytes);

// ---- writing ----
struct HeaderFields {
    std::vector<std::string> description;
    std::string implementationLevel;
    std::string name, timeStamp;
    std::vector<std::string> author, organization;
    std::string preprocessorVersion, originatingSystem, authorization;
    std::vector<std::string> schema;
};
// "ISO-10303-21;" and the HEADER section, lines ended by CR LF.
std::string headerText(const HeaderFields& fields);

} // namespace sxf::p21
