#pragma once
// Group tokens of an ASCII or binary DXF stream, read through a bounded buffer.

#include "outside/morrit/morrit.h"

#include <QString>

#include <cstring>

#include <initializer_list>
#include <memory>

#include <string>
#include <vector>

namespace morrit {

struct Token {
    int code = 0;
    ItemType type = ItemType::Text;
    double real = 0.0;
    int64_t integer = 0;  // Int; Handle (value)
    std::string_view text; // Text: raw bytes, valid until the next token
    bool binaryChunk = false; // Text holds raw chunk bytes (binary files), not hex
};

struct PipeFill;

class Tokenizer {
public:
    enum class Next { Token, End, Error };

    static constexpr size_t kBufferBytes = size_t(1) << 20; // also the longest line or string

    Tokenizer();
    ~Tokenizer();
    Tokenizer(const Tokenizer&) = delete;
    Tokenizer& operator=(const Tokenizer&) = delete;

    // A regular file of at most maxBytes; false (with the reason) otherwise.
    bool openFile(const QString& path, int64_t maxBytes, LoadResult* why = nullptr);
    // Bytes in memory (kept by the caller).
    void openMemory(const char* data, size_t size);

    // The next group; End at the end of the data (only between groups), Error for anything
    // malformed: a cut group, a bad code, a number that is not finite, a count past the data.
    Next next(Token& t);

    bool binary() const { return m_binary; }
    // Bytes consumed so far.
    int64_t offset() const { return m_consumed; }
    int64_t size() const { return m_size; }
    const std::string& error() const { return m_error; }
    // True when an ASCII stream may start a section of one of the names (upper case) after
    // byte `from`: a line "SECTION" with such a name two lines on. Reads ahead without moving
    // the stream; anything it cannot tell (binary data, a read error, lines cut at its window)
    // answers true.
    bool sectionAhead(int64_t from, std::initializer_list<std::string_view> names) const;

private:
    friend struct PipeFill; // the token pipe reads an ASCII stream's groups straight
    bool fill();                  // more bytes into the buffer; false at the end
    bool ensure(size_t n);        // at least n bytes after m_pos
    bool readLine(std::string_view& line, bool& atEnd);
    Next fail(const char* why);
    Next nextAscii(Token& t);
    // nextAscii handing the group to out: real, integer, handle or text (code, value).
    template <class Out>
    Next nextAsciiTo(Out& out);
    Next nextBinary(Token& t);
    bool detect();

    int m_fd = -1;
    const char* m_mem = nullptr;
    std::vector<char> m_buf;
    const char* m_data = nullptr; // current window
    size_t m_pos = 0;
    size_t m_end = 0;
    bool m_eof = false;
    bool m_detected = false;
    bool m_binary = false;
    bool m_twoByteCodes = false;
    int64_t m_size = 0;
    int64_t m_consumed = 0;
    std::string m_error;
};

// The groups of a tokenizer read in batches on a worker thread a few thousand ahead of the
// reader, for readers that do much with each group; a reader that finds no batch ready while
// the worker is not filling one fills the next itself. It gives what the tokenizer gives, in
// order; a text stays valid until the next call. Small streams, and a process that cannot
// start a thread, are read on the caller's thread. The tokenizer must not be used otherwise
// meanwhile.
class TokenPipe {
public:
    static constexpr int64_t kWorkerBytes = int64_t(4) << 20; // smallest stream read ahead

    // Who fills batches ahead: a worker (and the reader when none is ready), or only the
    // reader, when it needs the next one (tests).
    enum class Ahead { Worker, Reader };
    explicit TokenPipe(Tokenizer& tk, Ahead ahead = Ahead::Worker);
    ~TokenPipe();
    TokenPipe(const TokenPipe&) = delete;
    TokenPipe& operator=(const TokenPipe&) = delete;

    // A group as handed over: its number, or where its text is in the batch's texts (a 4-byte
    // length, the bytes, and for a handle its value).
    struct Group {
        union {
            double real;
            int64_t integer;
            uint64_t textAt;
        };
        int16_t code;
        ItemType type;
        bool binaryChunk;
    };

    // As Tokenizer::next; memory running out on the worker throws std::bad_alloc here.
    Tokenizer::Next next(Token& t) {
        if (m_at == m_end) return refill(t);
        toToken(*m_at++, t);
        return Tokenizer::Next::Token;
    }
    // The next group straight from the batch being read, without making a token; null when the
    // batch is used up (or there are none), and next() reads on. Valid as a token's text.
    const Group* take() { return m_at != m_end ? m_at++ : nullptr; }
    // A group taken, as next() gives it.
    void toToken(const Group& g, Token& t) const {
        t.code = g.code;
        t.type = g.type;
        t.binaryChunk = g.binaryChunk;
        switch (g.type) {
        case ItemType::Real: t.real = g.real; break;
        case ItemType::Int: t.integer = g.integer; break;
        case ItemType::Text: t.text = textOf(g); break;
        case ItemType::Handle:
            t.text = textOf(g);
            std::memcpy(&t.integer, t.text.data() + t.text.size(), sizeof t.integer);
            break;
        }
    }
    const std::string& error() const;
    bool binary() const;
    // Tokenizer::sectionAhead for what follows the last group given.
    bool sectionAhead(std::initializer_list<std::string_view> names);

private:
    struct Shared;
    void work(Shared& sh);
    Tokenizer::Next refill(Token& t);
    std::string_view textOf(const Group& g) const {
        uint32_t n;
        std::memcpy(&n, m_texts + g.textAt, sizeof n);
        return std::string_view(m_texts + g.textAt + sizeof n, n);
    }
    Tokenizer& m_tk;
    std::unique_ptr<Shared> m_shared; // none: read on the caller's thread
    // The groups of the batch being read, from the next one on.
    const Group* m_at = nullptr;
    const Group* m_end = nullptr;
    const char* m_texts = nullptr;
};

// Parses a DXF number value (blanks around allowed); false when it is not a finite number.
bool parseReal(std::string_view s, double* out);
bool parseInt(std::string_view s, int64_t* out);
bool parseHex(std::string_view s, uint64_t* out);

} // namespace morrit
