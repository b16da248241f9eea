#pragma once
// The entity array of a group: a vector of entity pointers that counts its changes. Every way
// to write it (a call that changes it, a writable element, pointer or iterator, the vector
// itself) moves the count on, so a cache keyed on the count sees every change; reading
// through the const interface leaves the count alone.
// A writable element, pointer, iterator or vector counts when it is handed out: a writer that
// keeps one across calls that may look at the count calls touch() after writing through it.

#include "db/core/ent_create_pool.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

class CZlEnt;

class CZlEntArray {
public:
    using Vec = std::vector<CZlEnt*>;
    using value_type = CZlEnt*;
    using size_type = Vec::size_type;
    using iterator = Vec::iterator;
    using const_iterator = Vec::const_iterator;

    CZlEntArray() = default;
    CZlEntArray(const CZlEntArray&) = delete;
    CZlEntArray& operator=(const CZlEntArray&) = delete;
    CZlEntArray& operator=(Vec&& v) {
        m_v = std::move(v);
        touch();
        return *this;
    }
    CZlEntArray& operator=(const Vec& v) {
        m_v = v;
        touch();
        return *this;
    }

    // The number of changes so far (starts at 0, only grows).
    uint64_t changes() const { return m_changes; }
    // Counts a change made through something handed out earlier.
    void touch() { ++m_changes; }

    // ---- reading ----
    size_type size() const { return m_v.size(); }
    bool empty() const { return m_v.empty(); }
    size_type capacity() const { return m_v.capacity(); }
    CZlEnt* operator[](size_type i) const { return m_v[i]; }
    CZlEnt* front() const { return m_v.front(); }
    CZlEnt* back() const { return m_v.back(); }
    CZlEnt* const* data() const { return m_v.data(); }
    const_iterator begin() const { return m_v.begin(); }
    const_iterator end() const { return m_v.end(); }
    const_iterator cbegin() const { return m_v.cbegin(); }
    const_iterator cend() const { return m_v.cend(); }
    const Vec& vec() const { return m_v; }
    operator const Vec&() const { return m_v; }

    // ---- writing ----
    CZlEnt*& operator[](size_type i) {
        touch();
        return m_v[i];
    }
    CZlEnt*& front() {
        touch();
        return m_v.front();
    }
    CZlEnt*& back() {
        touch();
        return m_v.back();
    }
    CZlEnt** data() {
        touch();
        return m_v.data();
    }
    iterator begin() {
        touch();
        return m_v.begin();
    }
    iterator end() {
        touch();
        return m_v.end();
    }
    Vec& vec() {
        touch();
        return m_v;
    }
    operator Vec&() { return vec(); }

    void push_back(CZlEnt* e) {
        m_v.push_back(e);
        touch();
    }
    void pop_back() {
        m_v.pop_back();
        touch();
    }
    iterator insert(const_iterator at, CZlEnt* e) {
        const iterator it = m_v.insert(at, e);
        touch();
        return it;
    }
    template <class It>
    iterator insert(const_iterator at, It first, It last) {
        const iterator it = m_v.insert(at, first, last);
        touch();
        return it;
    }
    iterator erase(const_iterator at) {
        const iterator it = m_v.erase(at);
        touch();
        return it;
    }
    iterator erase(const_iterator first, const_iterator last) {
        const iterator it = m_v.erase(first, last);
        touch();
        return it;
    }
    void resize(size_type n) {
        m_v.resize(n);
        touch();
    }
    void resize(size_type n, CZlEnt* fill) {
        m_v.resize(n, fill);
        touch();
    }
    void clear() {
        m_v.clear();
        touch();
    }
    void swap(Vec& other) {
        m_v.swap(other);
        touch();
    }
    // The room changes, the entries do not; the buffer may move, which counts. A new large
    // buffer is backed by huge pages as it fills.
    void reserve(size_type n) {
        const CZlEnt* const* was = m_v.data();
        m_v.reserve(n);
        if (m_v.data() == was) return;
        touch();
        entpool::adviseHuge(m_v.data() + m_v.size(), (m_v.capacity() - m_v.size()) * sizeof(CZlEnt*));
    }
    void shrink_to_fit() {
        const CZlEnt* const* was = m_v.data();
        m_v.shrink_to_fit();
        if (m_v.data() != was) touch();
    }

private:
    Vec m_v;
    uint64_t m_changes = 0;
};
