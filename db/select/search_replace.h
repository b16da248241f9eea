#pragma once
// The search-and-replace job of a drawing. So far only the object the database holds; its
// contents come with search and replace.

// A search-and-replace job.
class _CZlSR {
public:
    _CZlSR() = default;
};
