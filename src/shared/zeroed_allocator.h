#pragma once
// An allocator for std::vector that takes its storage from calloc and leaves
// value-initialised numbers as calloc gave them (zero), instead of writing every
// element. A large block of zeros then costs nothing until it is used: fresh pages
// come zeroed from the system and are touched only when first written or read.
// Elements constructed from a value (copies, fill values) are written as usual.
// Only for vectors sized once, when made (never shrunk and grown again in place, which
// would leave earlier values where zeros belong).
#include <complex>
#include <cstdlib>
#include <new>
#include <type_traits>
#include <utility>

namespace tavrin {

template <class U>
inline constexpr bool kZeroIsAllZeroBytes = std::is_arithmetic_v<U>;
template <class U>
inline constexpr bool kZeroIsAllZeroBytes<std::complex<U>> = std::is_floating_point_v<U>;

template <class T>
struct ZeroedAllocator {
    using value_type = T;

    ZeroedAllocator() = default;
    template <class U>
    ZeroedAllocator(const ZeroedAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        void* p = std::calloc(n, sizeof(T));
        if (!p) throw std::bad_alloc();
        return static_cast<T*>(p);
    }
    void deallocate(T* p, std::size_t) noexcept { std::free(p); }

    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        if constexpr (sizeof...(Args) == 0 && kZeroIsAllZeroBytes<U>) {
            // Already zero: the storage came from calloc.
        } else {
            ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
        }
    }

    template <class U>
    bool operator==(const ZeroedAllocator<U>&) const noexcept {
        return true;
    }
};

}  // namespace tavrin
