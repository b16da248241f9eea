#pragma once
// The growable array under the point and crossing lists: a count below an allocated
// capacity, a growth step, zero-filled new elements and bounds-checked element access,
// as the framework's template array behaves. Copies are real copies of the elements.

#include <algorithm>
#include <vector>

namespace tvdb {
// Element access outside an array is a caller's error: stops the program rather than touch
// other memory.
[[noreturn]] void arrayIndexFault(int i, int n);
} // namespace tvdb

// A growable array of plain records.
template <class T>
class TKArray {
public:
    // Number of elements.
    int GetSize() const { return m_nSize; }
    // Number of elements allocated.
    int GetMaxSize() const { return int(m_buf.size()); }
    // Address of the first element (null when nothing is allocated).
    T* GetData() { return m_buf.empty() ? nullptr : m_buf.data(); }
    const T* GetData() const { return m_buf.empty() ? nullptr : m_buf.data(); }
    // Element i; i must lie below the count.
    T& ElementAt(int i) {
        if (i < 0 || i >= m_nSize) tvdb::arrayIndexFault(i, m_nSize);
        return m_buf[size_t(i)];
    }
    const T& GetAt(int i) const {
        if (i < 0 || i >= m_nSize) tvdb::arrayIndexFault(i, m_nSize);
        return m_buf[size_t(i)];
    }
    T& operator[](int i) { return ElementAt(i); }
    const T& operator[](int i) const { return GetAt(i); }

    // Sets the count; elements that become visible are zero. growBy -1 keeps the step.
    void SetSize(int n, int growBy = -1) {
        if (growBy != -1) m_nGrowBy = growBy;
        if (n < 0) n = 0;
        if (n > int(m_buf.size())) grow(n);
        if (n > m_nSize) std::fill(m_buf.begin() + m_nSize, m_buf.begin() + n, T{});
        m_nSize = n;
    }
    // Removes all elements and frees the storage.
    void RemoveAll() {
        m_buf.clear();
        m_buf.shrink_to_fit();
        m_nSize = 0;
    }
    // Frees the capacity beyond the count.
    void FreeExtra() {
        m_buf.resize(size_t(m_nSize));
        m_buf.shrink_to_fit();
    }
    // Appends an element; returns its index.
    int Add(const T& v) {
        const T tmp = v; // v may lie in this array
        const int i = m_nSize;
        SetSize(i + 1);
        m_buf[size_t(i)] = tmp;
        return i;
    }
    // Inserts an element before index i (i = count appends).
    void InsertAt(int i, const T& v) {
        const T tmp = v; // v may lie in this array
        if (i < 0) i = 0;
        if (i >= m_nSize) {
            SetSize(i + 1);
            m_buf[size_t(i)] = tmp;
            return;
        }
        SetSize(m_nSize + 1);
        std::move_backward(m_buf.begin() + i, m_buf.begin() + m_nSize - 1, m_buf.begin() + m_nSize);
        m_buf[size_t(i)] = tmp;
    }
    // Removes n elements from index i.
    void RemoveAt(int i, int n = 1) {
        if (i < 0 || n < 0 || i + n > m_nSize) tvdb::arrayIndexFault(i + n - 1, m_nSize);
        std::move(m_buf.begin() + i + n, m_buf.begin() + m_nSize, m_buf.begin() + i);
        m_nSize -= n;
    }

protected:
    // Reserves room for at least n elements by the growth rule (without changing the count).
    void grow(int n) {
        int step = m_nGrowBy;
        if (step <= 0) step = std::min(1024, std::max(4, m_nSize / 8));
        size_t cap = m_buf.size();
        if (size_t(n) > cap) cap = std::max(size_t(n), cap + size_t(step));
        m_buf.resize(cap);
    }
    // Makes room for n elements exactly when fewer are allocated.
    void reserveExact(int n) {
        if (n > int(m_buf.size())) m_buf.resize(size_t(n));
    }
    // The array becomes the n given elements (which may lie in this array).
    void assignData(int n, const T* p) {
        const std::vector<T> tmp(p, p + (n > 0 ? n : 0));
        SetSize(int(tmp.size()));
        std::copy(tmp.begin(), tmp.end(), m_buf.begin());
    }
    // When the count is below cap: room for cap elements and, unless growBy is -1, the
    // growth step. Returns the count.
    int setMaxSize(int cap, int growBy) {
        if (m_nSize < cap) {
            reserveExact(cap);
            if (growBy != -1) m_nGrowBy = growBy;
        }
        return m_nSize;
    }

    std::vector<T> m_buf; // the allocated elements; the first m_nSize are in use
    int m_nSize = 0;
    int m_nGrowBy = -1; // -1: the default step
};
