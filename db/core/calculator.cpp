/*
 * Computes formulas straight from the text by recursive descent, keeping no tree: expr handles the
 * operators by precedence, operand the power chains, and token the numbers and names. They share
 * one read position, which moves only forward, and a status that the innermost failure sets while
 * its callers just return false. With evaluation off the same parser serves to collect names or
 * check syntax, and names then count as 0. A parser serves one run over a zero-terminated text,
 * which it reads in place.
 */
#include "db/core/calculator.h"

#include <QChar>

#include <charconv>
#include <cmath>
#include <string>

namespace {

// Nesting of expressions and operands beyond this is refused, so that no input can
// exhaust the stack.
constexpr int kMaxDepth = 256;
// Longest operand token.
constexpr int kMaxToken = 79;

bool isBlank(char16_t c) { return c == u' ' || c == u'\t'; }

bool endsToken(char16_t c) {
    switch (c) {
    case 0: case u' ': case u'\t': case u'(': case u')': case u'^':
    case u'+': case u'-': case u'*': case u'/': case u',':
        return true;
    default:
        return false;
    }
}

bool isNameStart(char16_t c) { return QChar(c).isLetter(); }
bool isNamePart(char16_t c) { return QChar(c).isLetterOrNumber(); }

// One run of the recursive-descent parser over a formula.
class Parser {
public:
    Parser(const char16_t* text, bool evaluate, KCalcVarProc proc, void* context)
        : m_p(text), m_eval(evaluate), m_proc(proc), m_ctx(context) {}

    // Parses one expression whose operators must bind tighter than minPrec.
    bool expr(int minPrec, double& out);
    // Parses an operand with its power chain.
    bool operand(double& out);
    // Result code of the last failure: 0 syntax or variable, -1 division by zero.
    int status() const { return m_status; }
    const char16_t* pos() const { return m_p; }
    void skipBlanks() {
        while (isBlank(*m_p)) ++m_p;
    }

private:
    // Counts nesting for the duration of one call.
    class Depth {
    public:
        // A call of expr and a call of operand each count one level, so ((1)) reaches depth 4:
        // three calls of expr and one of operand. The destructor takes the level back on every
        // return path.
        explicit Depth(Parser& p) : m_parser(p) { ++m_parser.m_depth; }
        ~Depth() { --m_parser.m_depth; }
        bool tooDeep() const { return m_parser.m_depth > kMaxDepth; }

    private:
        Parser& m_parser;
    };

    bool fail(int status = 0) {
        m_status = status;
        return false;
    }
    bool token(double& out);

    const char16_t* m_p;
    bool m_eval;
    KCalcVarProc m_proc;
    void* m_ctx;
    int m_depth = 0;
    int m_status = 1;
};

// Precedence climbing: the right side of an operator is read with that operator's own level as
// minPrec. In 2+3*4 the call for + takes 3*4 and returns 12; in 10-4-3 it stops at the second
// minus, so the result is (10-4)-3 = 3.
bool Parser::expr(int minPrec, double& out) {
    const Depth depth(*this);
    if (depth.tooDeep()) return fail();
    // Starting from 0 makes a leading sign work: -3+5 is computed as 0-3+5 = 2.
    double acc = 0.0;
    skipBlanks();
    if (*m_p == 0) return fail();
    for (;;) {
        skipBlanks();
        const char16_t c = *m_p;
        if (c == 0 || c == u')' || c == u',') break;
        if (c == u'(') {
            ++m_p;
            double v = 0.0;
            if (!expr(0, v)) return false;
            skipBlanks();
            if (*m_p != u')') return fail();
            ++m_p;
            acc = v;
            continue;
        }
        const int prec = (c == u'+' || c == u'-') ? 1 : (c == u'*' || c == u'/') ? 2 : 0;
        if (prec == 0) {
            double v = 0.0;
            if (!operand(v)) return false;
            acc = v;
            continue;
        }
        if (prec <= minPrec) break;
        ++m_p;
        double r = 0.0;
        if (!expr(prec, r)) return false;
        switch (c) {
        case u'+': acc += r; break;
        case u'-': acc -= r; break;
        case u'*': acc *= r; break;
        default:
            // Without evaluation names have the value 0, so a formula such as 1/a must not be
            // tested for a zero divisor.
            if (!m_eval) break;
            if (r == 0.0) return fail(-1);
            acc /= r;
            break;
        }
    }
    out = acc;
    return true;
}

bool Parser::token(double& out) {
    const char16_t* start = m_p;
    while (!endsToken(*m_p)) ++m_p;
    const std::ptrdiff_t len = m_p - start;
    if (len == 0 || len > kMaxToken) return fail();
    // Digits and points alone make a number; 2a or 1e5 is not one and then fails as a name too,
    // for lack of a leading letter.
    bool number = true;
    for (const char16_t* q = start; q < m_p; ++q)
        if (!((*q >= u'0' && *q <= u'9') || *q == u'.')) number = false;
    if (number) {
        // The leading decimal number of the token, as the runtime's conversion reads it.
        std::string s(start, m_p);
        if (s[0] == '.') s.insert(s.begin(), '0');
        double v = 0.0;
        std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::fixed);
        out = v;
        return true;
    }
    if (!isNameStart(*start)) return fail();
    for (const char16_t* q = start + 1; q < m_p; ++q)
        if (!isNamePart(*q)) return fail();
    const std::u16string name(start, m_p);
    double v = 0.0;
    if (m_eval) {
        if (!m_proc || !m_proc(name.c_str(), v, m_ctx)) return fail();
    } else if (m_proc) {
        // Here the callback is called for the name alone; the scratch value is dropped and the
        // operand counts as 0.
        double scratch = 0.0;
        if (!m_proc(name.c_str(), scratch, m_ctx)) return fail();
    }
    out = v;
    return true;
}

bool Parser::operand(double& out) {
    const Depth depth(*this);
    if (depth.tooDeep()) return fail();
    skipBlanks();
    double v = 0.0;
    if (*m_p == u'(') {
        // A parenthesised operand (an exponent such as 2^(1+1)) may hold a whole expression.
        ++m_p;
        if (!expr(0, v)) return false;
        skipBlanks();
        if (*m_p != u')') return fail();
        ++m_p;
    } else if (!token(v)) {
        return false;
    }
    skipBlanks();
    if (*m_p == u'^') {
        ++m_p;
        double e = 0.0;
        // Recursing for the exponent makes powers group from the right: 2^3^2 is 2^9 = 512.
        if (!operand(e)) return false;
        if (v == 0.0 && e < 0.0) {
            if (!m_eval) return fail();
            // The value stays 0.
        } else {
            v = std::pow(v, e);
        }
    }
    out = v;
    return true;
}

} // namespace

int kCalculator(double& result, const char16_t* formula, KCalcVarProc proc, void* context) {
    result = 0.0;
    if (!formula || !proc) return 0;
    Parser parser(formula, true, proc, context);
    double v = 0.0;
    if (!parser.expr(0, v)) return parser.status();
    // An overflow or an undefined power gives no usable number.
    if (!std::isfinite(v)) return 0;
    result = v;
    return 1;
}

// A name that occurs twice is handed over twice, and names before a syntax error have already
// reached proc when 0 is returned.
int kGetVarNmLst(const char16_t* formula, KCalcVarProc proc, void* context) {
    if (!formula || !proc) return 0;
    Parser parser(formula, false, proc, context);
    double v = 0.0;
    return parser.expr(0, v) ? 1 : 0;
}

// With no callback, names after the equals sign are checked for form only. A name and an equals
// sign with nothing behind them fail, because expr refuses an empty text.
int kCheckFormula(const char16_t* text) {
    if (!text) return 0;
    const char16_t* p = text;
    while (isBlank(*p)) ++p;
    if (!isNameStart(*p)) return 0;
    ++p;
    while (*p && isNamePart(*p)) ++p;
    while (isBlank(*p)) ++p;
    if (*p == 0) return 1;
    if (*p != u'=') return 0;
    Parser parser(p + 1, false, nullptr, nullptr);
    double v = 0.0;
    return parser.expr(0, v) ? 1 : 0;
}
