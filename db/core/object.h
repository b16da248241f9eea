#pragma once
// The root of every object that lives in a drawing database.

// An object with a type code.
class _CKObject {
public:
    _CKObject() = default;
    _CKObject(const _CKObject&) = default;
    _CKObject& operator=(const _CKObject&) = default;
    virtual ~_CKObject() = default;
    // The type code of the object's class.
    virtual int ckType() = 0;
};
