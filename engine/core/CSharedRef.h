#pragma once
// Intrusive pointer to a counted object. Constructing from a raw pointer adopts
// the creator's reference; copies grab, destruction drops.
// As safe across threads as the object's count, which is atomic.
#include "engine/core/IReferenceCounted.h"

#include <utility>

namespace corvado {

template <class T>
class CSharedRef {
public:
    CSharedRef() : ptr(nullptr) {}
    CSharedRef(std::nullptr_t) : ptr(nullptr) {}
    explicit CSharedRef(T* adopted) : ptr(adopted) {}

    CSharedRef(const CSharedRef& other) : ptr(other.ptr) { grabPtr(); }
    CSharedRef(CSharedRef&& other) noexcept : ptr(other.ptr) { other.ptr = nullptr; }

    template <class U>
    CSharedRef(const CSharedRef<U>& other) : ptr(other.get()) { grabPtr(); }

    ~CSharedRef() { reset(); }

    CSharedRef& operator=(const CSharedRef& other)
    {
        if (ptr == other.ptr)
            return *this;
        // Grab before drop: the old object may own the new one.
        T* old = ptr;
        ptr = other.ptr;
        grabPtr();
        if (old)
            old->drop();
        return *this;
    }

    CSharedRef& operator=(CSharedRef&& other) noexcept
    {
        if (this != &other) {
            T* old = ptr;
            ptr = other.ptr;
            other.ptr = nullptr;
            if (old)
                old->drop();
        }
        return *this;
    }

    // Takes a new reference to an object someone else owns.
    static CSharedRef share(T* object)
    {
        if (object)
            object->grab();
        return CSharedRef(object);
    }

    void reset()
    {
        T* old = ptr;
        ptr = nullptr;
        if (old)
            old->drop();
    }

    // Hands the reference to the caller, who must drop it.
    T* release()
    {
        T* out = ptr;
        ptr = nullptr;
        return out;
    }

    T* get() const { return ptr; }
    T* operator->() const { return ptr; }
    T& operator*() const { return *ptr; }
    explicit operator bool() const { return ptr != nullptr; }
    bool isNull() const { return ptr == nullptr; }

    friend bool operator==(const CSharedRef& a, const CSharedRef& b) { return a.ptr == b.ptr; }
    friend bool operator!=(const CSharedRef& a, const CSharedRef& b) { return a.ptr != b.ptr; }

private:
    void grabPtr()
    {
        if (ptr)
            ptr->grab();
    }

    T* ptr;
};

} // namespace corvado
