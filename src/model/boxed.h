#pragma once

// An optional value kept on the heap. Records hold their large, mostly absent
// parts this way so that the record itself stays small and cheap to move;
// otherwise it reads like std::optional and copies and compares by value.

#include <memory>
#include <optional>
#include <utility>

namespace davad {

template <typename T>
class Boxed {
 public:
  Boxed() = default;
  Boxed(std::nullopt_t) {}
  Boxed(const T& value) : m_value(std::make_unique<T>(value)) {}
  Boxed(T&& value) : m_value(std::make_unique<T>(std::move(value))) {}
  Boxed(const Boxed& other) : m_value(other.m_value ? std::make_unique<T>(*other.m_value) : nullptr) {}
  Boxed(Boxed&&) noexcept = default;
  ~Boxed() = default;

  Boxed& operator=(const Boxed& other) {
    if (this == &other)
      return *this;
    if (!other.m_value)
      reset();
    else
      *this = *other.m_value;
    return *this;
  }
  Boxed& operator=(Boxed&&) noexcept = default;
  Boxed& operator=(std::nullopt_t) {
    reset();
    return *this;
  }
  Boxed& operator=(const T& value) {
    if (m_value)
      *m_value = value;
    else
      m_value = std::make_unique<T>(value);
    return *this;
  }
  Boxed& operator=(T&& value) {
    if (m_value)
      *m_value = std::move(value);
    else
      m_value = std::make_unique<T>(std::move(value));
    return *this;
  }

  bool has_value() const { return m_value != nullptr; }
  explicit operator bool() const { return has_value(); }

  T& operator*() { return *m_value; }
  const T& operator*() const { return *m_value; }
  T* operator->() { return m_value.get(); }
  const T* operator->() const { return m_value.get(); }

  T& value() {
    if (!m_value)
      throw std::bad_optional_access();
    return *m_value;
  }
  const T& value() const {
    if (!m_value)
      throw std::bad_optional_access();
    return *m_value;
  }
  template <typename U>
  T value_or(U&& fallback) const {
    return m_value ? *m_value : T(std::forward<U>(fallback));
  }

  template <typename... Args>
  T& emplace(Args&&... args) {
    m_value = std::make_unique<T>(std::forward<Args>(args)...);
    return *m_value;
  }
  void reset() { m_value.reset(); }

  friend bool operator==(const Boxed& a, const Boxed& b) {
    if (!a.m_value || !b.m_value)
      return !a.m_value && !b.m_value;
    return *a.m_value == *b.m_value;
  }
  friend bool operator==(const Boxed& a, std::nullopt_t) { return !a.m_value; }

 private:
  std::unique_ptr<T> m_value;
};

}  // namespace davad
