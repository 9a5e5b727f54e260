// A reference to a callable that runs while the call that gets it lasts:
// neither copied nor put on the heap (as a std::function holding a lambda
// with several captures would be, at every call).
#pragma once

#include <memory>
#include <type_traits>
#include <utility>

namespace zarudevo {

template <typename Signature>
class CallRef;
template <typename R, typename... Args>
class CallRef<R(Args...)> {
 public:
  template <typename F, typename = std::enable_if_t<!std::is_same_v<std::decay_t<F>, CallRef>>>
  CallRef(F &&f)  // NOLINT: converts from any callable, as std::function does
      : object_(const_cast<void *>(static_cast<const void *>(std::addressof(f)))),
        invoke_([](void *o, Args... args) -> R {
          return (*static_cast<std::remove_reference_t<F> *>(o))(std::forward<Args>(args)...);
        }) {}
  R operator()(Args... args) const { return invoke_(object_, std::forward<Args>(args)...); }

 private:
  void *object_;
  R (*invoke_)(void *, Args...);
};

}  // namespace zarudevo
