// Weak handles to scene objects and components: a handle reads as empty once
// its target has been destroyed, so no raw pointer outlives its target.
#pragma once

#include <memory>
#include <type_traits>

namespace engine {

// Base of everything a handle can point at. The token dies with the target.
// It is made when the first handle asks for it: most objects are never
// pointed at, and a scene of them is made and ended without one.
class Trackable {
public:
  Trackable() = default;
  Trackable(const Trackable&) = delete;
  Trackable& operator=(const Trackable&) = delete;
  virtual ~Trackable() = default;

  std::weak_ptr<void> token() const {
    if (!token_ && !dead_) token_ = std::make_shared<char>(0);
    return token_;
  }
  bool alive() const { return !dead_; }

protected:
  void killToken() {
    token_.reset();
    dead_ = true;
  }

private:
  mutable std::shared_ptr<void> token_;
  bool dead_ = false;
};

template <class T>
class Handle {
public:
  Handle() = default;
  Handle(std::nullptr_t) {}
  Handle(T* target) { reset(target); }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Handle(const Handle<U>& other) {
    reset(other.get());
  }

  void reset(T* target = nullptr) {
    ptr_ = target;
    token_ = target ? static_cast<const Trackable*>(target)->token() : std::weak_ptr<void>{};
  }
  T* get() const { return ptr_ && !token_.expired() ? ptr_ : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Handle& o) const { return get() == o.get(); }
  bool operator==(const T* p) const { return get() == p; }

private:
  T* ptr_ = nullptr;
  std::weak_ptr<void> token_;
};

class Object;
class Transform;

// Transforms are parts of objects: a handle to one follows its object.
template <>
class Handle<Transform> {
public:
  Handle() = default;
  Handle(std::nullptr_t) {}
  Handle(Transform* t);
  void reset(Transform* t = nullptr);
  Transform* get() const;
  Transform* operator->() const { return get(); }
  Transform& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Handle& o) const { return get() == o.get(); }
  Object* object() const { return obj_.get(); }

private:
  Handle<Object> obj_;
};

}  // namespace engine
