#pragma once
// Texts of a file into the engine's code page 932: by the drawing's code page before AC1021,
// UTF-8 from AC1021. Characters code page 932 lacks become "\U+XXXX".

#include <string>
#include <string_view>

namespace morrit {

class TextCodec {
public:
    // The code page named by $DWGCODEPAGE ("ANSI_1252", "dos850", ...); false when the name is
    // unknown here (the codec is left as it was).
    bool setCodePage(std::string_view name);
    void setUtf8() { m_utf8 = true; }
    bool utf8() const { return m_utf8; }
    int codePage() const { return m_codePage; }

    // Code page 932 bytes of a raw text: the text itself when nothing changes, else `scratch`.
    std::string_view toSjis(std::string_view raw, std::string& scratch) const;

private:
    void appendCodePoint(char32_t c, std::string& out) const;

    bool m_utf8 = false;
    int m_codePage = 932;
    const char32_t* m_single = nullptr; // single-byte code pages: byte -> character
};

// Code page number of a $DWGCODEPAGE name (932 for "ANSI_932" and "dos932"); 0 when unknown.
int codePageOfName(std::string_view name);

} // namespace morrit
