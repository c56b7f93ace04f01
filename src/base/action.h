#pragma once
// A move-only callable with no arguments and no result: a job's action owns what it captured.

#include <memory>
#include <type_traits>
#include <utility>

namespace qor {

class Action {
 public:
  Action() = default;

  template <typename F, typename = std::enable_if_t<!std::is_same_v<std::decay_t<F>, Action>>>
  Action(F&& function)  // NOLINT: implicit, so lambdas pass straight in
      : body_(std::make_unique<Body<std::decay_t<F>>>(std::forward<F>(function))) {}

  void operator()() { body_->run(); }
  explicit operator bool() const { return body_ != nullptr; }

 private:
  struct Base {
    virtual ~Base() = default;
    virtual void run() = 0;
  };
  template <typename F>
  struct Body final : Base {
    explicit Body(F&& f) : function(std::move(f)) {}
    explicit Body(const F& f) : function(f) {}
    void run() override { function(); }
    F function;
  };

  std::unique_ptr<Base> body_;
};

}  // namespace qor
