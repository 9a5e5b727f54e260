// Whether this build runs under AddressSanitizer: memory the code would keep
// in blocks of its own is then left to the heap, whose bounds, uses after
// release and leaks the sanitizer checks.
#pragma once

namespace hbacore {
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif
#else
inline constexpr bool kAddressSanitizer = false;
#endif
}  // namespace hbacore
