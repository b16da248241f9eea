#pragma once
// The instance graph of an AP202 exchange structure held in memory: every DATA instance by its
// number, its parameters parsed on demand into values. References are checked once, with
// explicit stacks: a reference to a missing instance or a cycle of references fails with a code.

#include "outside/sxf/part21.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sxf::ap202 {

// A sheet or layer lists every item it holds in one instance: a million at most.
constexpr size_t kMaxInstances = size_t(8) << 20;
constexpr size_t kMaxParamBytes = size_t(64) << 20; // parameter text of one instance
constexpr size_t kMaxValues = size_t(1) << 20;      // values of one instance

struct Instance {
    int64_t id = 0;
    std::string_view name;   // empty for a complex instance
    std::string_view params; // from "(" to ")"
};

// One parameter value: plain values keep their text (strings decoded to code page 932), a
// typed value or a part of a complex instance its keyword and its parameters as items.
using Value = p21::Value;

class Graph {
public:
    // Reads the whole structure of data (which must outlive the graph). False with *error set.
    bool read(std::string_view data, p21::Error* error);
    // The header's FILE_DESCRIPTION texts.
    const std::vector<std::string>& description() const { return m_description; }
    const std::vector<Instance>& instances() const { return m_insts; }
    const Instance* find(int64_t id) const;
    // The parameters of an instance: those of a simple instance, or for a complex one a Typed
    // value per part. False for a malformed text or one past the limits.
    bool params(const Instance& inst, std::vector<Value>* out) const;
    // The part of a complex instance (or the simple instance itself) called name.
    bool part(const Instance& inst, std::string_view name, std::vector<Value>* out) const;
    bool has(const Instance& inst, std::string_view name) const;
    // Whether any instance refers to the instance at this index.
    bool referenced(size_t index) const { return m_referenced[index]; }
    size_t indexOf(const Instance* inst) const { return size_t(inst - m_insts.data()); }

private:
    friend class GraphReader;
    bool link(p21::Error* error);
    std::vector<Instance> m_insts; // sorted by id
    std::vector<bool> m_referenced;
    std::vector<std::string> m_description;
};

// The instance number of a reference value; 0 when the value is no reference.
int64_t refOf(const Value& v);
bool realOf(const Value& v, double* out);

} // namespace sxf::ap202
