/*
 * Builds a checked graph of instances from the text of an exchange structure. Graph::read gathers
 * the instances as views into the caller's text, sorts them by number, refuses duplicates and
 * passes on to link, which resolves the references, marks what is referred to and refuses cycles.
 * Parameters stay text until params, part or has lexes them, anew on each call. After a successful
 * read, find can search by halves and callers can follow references without guarding against
 * loops.
 */
#include "outside/sxf/common_lib_AP202_graph.h"

#include "outside/sxf/sxf_records.h"

#include <algorithm>
#include <charconv>
#include <iterator>

namespace sxf::ap202 {

using p21::Lexer;
using p21::Tok;
using p21::Token;

namespace {

std::string placeOf(const Instance& inst) {
    return "#" + std::to_string(inst.id) + (inst.name.empty() ? "" : " " + std::string(inst.name));
}

Token nextToken(Lexer& lex) {
    Token t = lex.next();
    while (t.kind == Tok::Comment)
        t = lex.next();
    return t;
}

// Values of a list after its "(" up to its ")". In a complex instance the parts follow one
// another without commas. Depth is bounded by the reader's check of every instance.
bool parseList(Lexer& lex, std::vector<Value>* out, int depth, size_t* count, bool complex) {
    if (depth > p21::kMaxDepth + 1) return false;
    Token t = nextToken(lex);
    // An empty list is accepted here alone. After a comma the loop needs a value, so "(1,)" fails
    // at the ")".
    if (t.kind == Tok::RParen) return true;
    for (;;) {
        // The count is shared by all levels and a list counts besides its items: "(1,(2,3))" makes
        // 4. The limit thus holds for the instance as a whole.
        if (++*count > kMaxValues) return false;
        Value v;
        static const std::pair<Tok, Value::Kind> plain[] = {
            {Tok::Integer, Value::Integer}, {Tok::Real, Value::Real},       {Tok::Enum, Value::Enum},
            {Tok::Ref, Value::Ref},         {Tok::Omitted, Value::Omitted}, {Tok::Derived, Value::Derived},
            {Tok::Binary, Value::Binary}};
        const auto* simple =
            std::find_if(std::begin(plain), std::end(plain), [&](const auto& p) { return p.first == t.kind; });
        if (simple != std::end(plain)) {
            v.kind = simple->second;
            v.text = std::string(t.text);
        } else if (t.kind == Tok::String) {
            v.kind = Value::String;
            if (!p21::decodeString(t.text, &v.text)) return false;
        } else if (t.kind == Tok::LParen || t.kind == Tok::Keyword) {
            // a list, or a typed value: a keyword and its list
            v.kind = t.kind == Tok::LParen ? Value::List : Value::Typed;
            if (v.kind == Value::Typed) {
                v.text = std::string(t.text);
                if (nextToken(lex).kind != Tok::LParen) return false;
            }
            // Nested lists get complex = false, since the parts of a complex instance stand at its
            // first level, and deeper lists need their commas.
            if (!parseList(lex, &v.items, depth + 1, count, false)) return false;
        } else {
            return false;
        }
        const bool typed = v.kind == Value::Typed;
        out->push_back(std::move(v));
        t = nextToken(lex);
        if (t.kind == Tok::RParen) return true;
        // After a comma the next value is read. Between the parts of a complex instance t already
        // holds the next keyword and must not be read over: "(A(1)B(2))" gives two Typed values.
        if (t.kind == Tok::Comma) {
            t = nextToken(lex);
        } else if (!(complex && typed && t.kind == Tok::Keyword)) {
            return false;
        }
    }
}

} // namespace

// Keeps every instance of the DATA section; the header's description is taken on the way.
class GraphReader final : public p21::Handler {
public:
    explicit GraphReader(Graph& g) : m_g(g) {}
    bool headerEntity(const p21::HeaderEntity& e, p21::Error* error) override {
        // The first header entity must be the FILE_DESCRIPTION with a list in front; later ones
        // pass unread.
        if (m_headers++ > 0) return true;
        if (e.name != "FILE_DESCRIPTION" || e.params.empty() || e.params[0].kind != Value::List) {
            error->code = ErrHeader;
            return false;
        }
        for (const Value& v : e.params[0].items)
            if (v.kind == Value::String) m_g.m_description.push_back(v.text);
        return true;
    }
    bool dataComment(std::string_view, size_t, p21::Error*) override { return true; }
    bool dataInstance(int64_t id, std::string_view name, std::string_view params, size_t offset,
                      p21::Error* error) override {
        Instance inst{id, name, params};
        // Numbers must be above 0 because refOf returns 0 for "no reference". The instance limit
        // also keeps the indexes link stores within 32 bits.
        if (m_g.m_insts.size() >= kMaxInstances || params.size() > kMaxParamBytes || id <= 0) {
            error->code = ErrInstance;
            error->where = placeOf(inst);
            error->offset = offset;
            return false;
        }
        m_g.m_insts.push_back(inst);
        return true;
    }

private:
    Graph& m_g;
    int m_headers = 0;
};

bool Graph::read(std::string_view data, p21::Error* error) {
    m_insts.clear();
    m_description.clear();
    GraphReader reader(*this);
    if (!p21::readExchange(data, reader, error)) return false;
    // Sorting puts equal numbers side by side for the check below and must come before link, whose
    // find needs the order. Being stable, it makes the error name the later duplicate in the text.
    std::stable_sort(m_insts.begin(), m_insts.end(),
                     [](const Instance& a, const Instance& b) { return a.id < b.id; });
    for (size_t k = 1; k < m_insts.size(); ++k)
        if (m_insts[k].id == m_insts[k - 1].id) {
            error->code = ErrInstance;
            error->where = placeOf(m_insts[k]);
            return false;
        }
    return link(error);
}

const Instance* Graph::find(int64_t id) const {
    auto it = std::lower_bound(m_insts.begin(), m_insts.end(), id,
                               [](const Instance& a, int64_t v) { return a.id < v; });
    return it != m_insts.end() && it->id == id ? &*it : nullptr;
}

// Every reference must name an instance, and following references never leads back: the
// graph is walked depth first with a stack of its own.
bool Graph::link(p21::Error* error) {
    // The edges lie in one array: those of instance k are targets[first[k]] up to, not including,
    // targets[first[k + 1]]. With 2, 0 and 1 references, first is 0, 2, 2, 3.
    const size_t n = m_insts.size();
    std::vector<uint32_t> first(n + 1, 0);
    std::vector<uint32_t> targets;
    for (size_t k = 0; k < n; ++k) {
        first[k] = uint32_t(targets.size());
        Lexer lex(m_insts[k].params);
        for (Token t = lex.next(); t.kind != Tok::End; t = lex.next()) {
            if (t.kind != Tok::Ref) continue;
            int64_t id = 0;
            // A number too large for int64_t leaves id at 0, which no instance has, so it is
            // reported as missing.
            std::from_chars(t.text.data(), t.text.data() + t.text.size(), id);
            const Instance* to = find(id);
            if (!to) {
                error->code = ErrInstance;
                error->where = placeOf(m_insts[k]) + " #" + std::string(t.text);
                return false;
            }
            targets.push_back(uint32_t(to - m_insts.data()));
        }
    }
    first[n] = uint32_t(targets.size());
    m_referenced.assign(n, false);
    for (uint32_t t : targets)
        m_referenced[t] = true;
    // 0 not seen, 1 on the path, 2 done
    std::vector<uint8_t> state(n, 0);
    std::vector<std::pair<uint32_t, uint32_t>> stack; // instance, next edge
    for (size_t root = 0; root < n; ++root) {
        if (state[root]) continue;
        stack.emplace_back(uint32_t(root), first[root]);
        state[root] = 1;
        while (!stack.empty()) {
            // Both names refer into the stack's last element. The edge is advanced before
            // emplace_back, which may move the elements, and neither name is used after it.
            auto& [node, edge] = stack.back();
            if (edge == first[node + 1]) {
                state[node] = 2;
                stack.pop_back();
                continue;
            }
            const uint32_t to = targets[edge++];
            // Meeting an instance still on the path closes a cycle, a reference to itself
            // included. State 2 is skipped, so shared instances are walked once.
            if (state[to] == 1) {
                error->code = ErrInstance;
                error->where = placeOf(m_insts[to]);
                return false;
            }
            if (state[to] == 0) {
                state[to] = 1;
                stack.emplace_back(to, first[to]);
            }
        }
    }
    return true;
}

bool Graph::params(const Instance& inst, std::vector<Value>* out) const {
    out->clear();
    Lexer lex(inst.params);
    if (nextToken(lex).kind != Tok::LParen) return false;
    size_t count = 0;
    if (!parseList(lex, out, 0, &count, inst.name.empty())) return false;
    return nextToken(lex).kind == Tok::End;
}

// For a complex instance the first part of that name is taken; if there is none, out is left as it
// was.
bool Graph::part(const Instance& inst, std::string_view name, std::vector<Value>* out) const {
    if (!inst.name.empty()) return inst.name == name && params(inst, out);
    std::vector<Value> parts;
    if (!params(inst, &parts)) return false;
    for (Value& v : parts)
        if (v.kind == Value::Typed && v.text == name) {
            *out = std::move(v.items);
            return true;
        }
    return false;
}

bool Graph::has(const Instance& inst, std::string_view name) const {
    if (!inst.name.empty()) return inst.name == name;
    // The parts' keywords are the only keywords at the first level of a complex instance.
    Lexer lex(inst.params);
    int depth = 0;
    for (Token t = lex.next(); t.kind != Tok::End && t.kind != Tok::Bad; t = lex.next()) {
        if (t.kind == Tok::LParen) ++depth;
        else if (t.kind == Tok::RParen) --depth;
        else if (t.kind == Tok::Keyword && depth == 1 && t.text == name) return true;
    }
    return false;
}

// Zero cannot be mistaken for an instance, since dataInstance admits positive numbers only.
int64_t refOf(const Value& v) {
    if (v.kind != Value::Ref) return 0;
    int64_t id = 0;
    std::from_chars(v.text.data(), v.text.data() + v.text.size(), id);
    return id;
}

// A typed value with one item is unwrapped, so LENGTH_MEASURE(0.25) gives 0.25. An integer is
// accepted where a real is due.
bool realOf(const Value& v, double* out) {
    if (v.kind == Value::Typed && v.items.size() == 1) return realOf(v.items[0], out);
    if (v.kind != Value::Real && v.kind != Value::Integer) return false;
    return p21::parseReal(v.text, out) || (v.kind == Value::Integer && [&] {
               int i = 0;
               if (!p21::parseInt(v.text, &i)) return false;
               *out = i;
               return true;
           }());
}

} // namespace sxf::ap202
