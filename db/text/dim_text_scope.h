#pragma once
// While a scope lives, the display text of the dimension it names is worked out once per group
// and selector and reused: measuring a dimension asks for it several times, and nothing in
// between may change the dimension's value, texts or attributes.

class CZlDim;

class CZlDimTextScope {
public:
    explicit CZlDimTextScope(const CZlDim* dim);
    ~CZlDimTextScope();
    CZlDimTextScope(const CZlDimTextScope&) = delete;
    CZlDimTextScope& operator=(const CZlDimTextScope&) = delete;

private:
    const CZlDim* m_outer;
};
