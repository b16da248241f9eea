#pragma once
// From the instance graph of an AP202 structure to the tables, assemblies and features of the
// SXF libraries: the records the calls hand out, as the feature-comment form holds them.

#include "outside/sxf/common_lib_AP202_graph.h"
#include "outside/sxf/feature_form.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace sxf::ap202 {

using form::TableEntry;

struct Assembly {
    int code = 0;
    std::unique_ptr<form::Record> header;
    std::vector<std::unique_ptr<form::Record>> features;
};

struct Contents {
    std::array<std::vector<TableEntry>, 7> tables;
    std::array<std::vector<Assembly>, 3> assemblies; // by type - 1
};

// Fills *out from the graph; 0, or an error code with the place in *where.
int mapGraph(const Graph& graph, Contents* out, std::string* where);

} // namespace sxf::ap202
