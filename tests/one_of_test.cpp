// The tagged union of the syntax tree: every value made is destroyed exactly
// once, a throwing copy or construction keeps the old value, and a value may
// be given a part of itself.
#include "platform/one_of.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <type_traits>

#include "platform/box.hpp"

namespace korvo::platform {
namespace {

// Counts the live copies of itself in `*live`; copying throws when asked to.
struct Tracked {
  explicit Tracked(int* l, int v = 0, bool throw_on_copy = false)
      : live(l), value(v), throws(throw_on_copy) {
    ++*live;
  }
  Tracked(const Tracked& o) : live(o.live), value(o.value), throws(o.throws) {
    if (throws) throw std::runtime_error("copy");
    ++*live;
  }
  Tracked(Tracked&& o) noexcept : live(o.live), value(o.value), throws(o.throws) { ++*live; }
  Tracked& operator=(const Tracked&) = delete;
  ~Tracked() { --*live; }

  int* live;
  int value;
  bool throws;
};

using Value = OneOf<std::string, Tracked, int>;

TEST(OneOf, MakesAndDestroysEachValueOnce) {
  int live = 0;
  {
    Value a;
    EXPECT_EQ(a.index(), 0u);
    EXPECT_EQ(get<std::string>(a), "");
    a = Tracked(&live, 1);
    EXPECT_EQ(live, 1);
    Value b = a;
    Value c = std::move(a);
    EXPECT_EQ(live, 3);
    b = 7;
    EXPECT_EQ(live, 2);
    c.emplace<std::string>("text");
    EXPECT_EQ(live, 1);
    a = c;
    EXPECT_EQ(get<std::string>(a), "text");
    EXPECT_EQ(get<int>(b), 7);
    EXPECT_TRUE(holds_alternative<int>(b));
    EXPECT_EQ(get_if<Tracked>(&b), nullptr);
    EXPECT_EQ(live, 0);
    c = Tracked(&live, 2);
    a.emplace<Tracked>(&live, 3);
    EXPECT_EQ(live, 2);
  }
  EXPECT_EQ(live, 0);
}

TEST(OneOf, AThrowingCopyKeepsTheOldValue) {
  int live = 0;
  {
    Value source = Tracked(&live, 1, true);
    Value target = std::string("kept");
    EXPECT_THROW(target = source, std::runtime_error);
    EXPECT_EQ(get<std::string>(target), "kept");
    EXPECT_THROW(Value copy(source), std::runtime_error);
    const Tracked& thrower = get<Tracked>(source);
    EXPECT_THROW(target.emplace<Tracked>(thrower), std::runtime_error);
    EXPECT_EQ(get<std::string>(target), "kept");
    EXPECT_EQ(live, 1);
  }
  EXPECT_EQ(live, 0);
}

TEST(OneOf, VisitsTheHeldValueAndRefusesAnother) {
  const Value v = 5;
  int seen = 0;
  visit(
      [&](const auto& x) {
        if constexpr (std::is_same_v<std::decay_t<decltype(x)>, int>) seen = x;
      },
      v);
  EXPECT_EQ(seen, 5);
  EXPECT_THROW((void)get<std::string>(v), InternalError);
}

struct Node {
  OneOf<int, Box<Node>> v;
};

TEST(OneOf, TakesAPartOfItself) {
  Node n{Box<Node>(Node{Box<Node>(Node{3})})};
  n.v = get<Box<Node>>(n.v)->v;  // copy from the child it replaces
  n.v = std::move(get<Box<Node>>(n.v)->v);
  EXPECT_EQ(get<int>(n.v), 3);
}

}  // namespace
}  // namespace korvo::platform
