#pragma once

// An optional value kept on the heap. Records hold their large, mostly absent
// parts this way so that the record itself stays small and cheap to move;
// otherwise it reads like std::optional and copies and compares by value.
// Copies share one value until one of them is changed: the servers of one
// provider mostly carry equal parts, and thousands of them stay resident.

#include <QSharedData>
#include <optional>
#include <utility>

namespace davad {

template <typename T>
class Boxed {
 public:
  Boxed() = default;
  Boxed(std::nullopt_t) {}
  Boxed(const T& value) : m_node(new Node(std::in_place, value)) {}
  Boxed(T&& value) : m_node(new Node(std::in_place, std::move(value))) {}
  Boxed(const Boxed&) = default;
  Boxed(Boxed&&) noexcept = default;
  ~Boxed() = default;

  Boxed& operator=(const Boxed&) = default;
  Boxed& operator=(Boxed&&) noexcept = default;
  Boxed& operator=(std::nullopt_t) {
    reset();
    return *this;
  }
  Boxed& operator=(const T& value) {
    if (isOwnValue())
      m_node->value = value;
    else
      m_node.reset(new Node(std::in_place, value));
    return *this;
  }
  Boxed& operator=(T&& value) {
    if (isOwnValue())
      m_node->value = std::move(value);
    else
      m_node.reset(new Node(std::in_place, std::move(value)));
    return *this;
  }

  bool has_value() const { return bool(m_node); }
  explicit operator bool() const { return has_value(); }

  // Access for writing first takes a value of its own.
  T& operator*() { return own(); }
  const T& operator*() const { return m_node->value; }
  T* operator->() { return &own(); }
  const T* operator->() const { return &m_node->value; }

  T& value() {
    if (!m_node)
      throw std::bad_optional_access();
    return own();
  }
  const T& value() const {
    if (!m_node)
      throw std::bad_optional_access();
    return m_node->value;
  }
  template <typename U>
  T value_or(U&& fallback) const {
    return m_node ? m_node->value : T(std::forward<U>(fallback));
  }

  template <typename... Args>
  T& emplace(Args&&... args) {
    m_node.reset(new Node(std::in_place, std::forward<Args>(args)...));
    return m_node->value;
  }
  void reset() { m_node.reset(); }

  friend bool operator==(const Boxed& a, const Boxed& b) {
    if (a.m_node == b.m_node)
      return true;
    if (!a.m_node || !b.m_node)
      return false;
    return a.m_node->value == b.m_node->value;
  }
  friend bool operator==(const Boxed& a, std::nullopt_t) { return !a.m_node; }

 private:
  struct Node : QSharedData {
    // Tagged, so that copying a node never reads as building a value from it.
    template <typename... Args>
    explicit Node(std::in_place_t, Args&&... args) : value(std::forward<Args>(args)...) {}
    Node(const Node& other) : QSharedData(other), value(other.value) {}

    T value;
  };

  bool isOwnValue() const { return m_node && m_node->ref.loadRelaxed() == 1; }
  T& own() {
    m_node.detach();
    return m_node->value;
  }

  QExplicitlySharedDataPointer<Node> m_node;
};

}  // namespace davad
