#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "platform/printer.hpp"
#include "platform/syntax.hpp"

namespace {

using korvo::platform::make_ident;
using korvo::platform::PathSegmentSyntax;
using korvo::platform::PathSyntax;

PathSyntax path_of(std::initializer_list<const char*> words) {
  PathSyntax path;
  for (const char* word : words) path.segments.push(PathSegmentSyntax{make_ident(word), {}}, "::");
  return path;
}

std::string text(const PathSyntax& path) {
  return korvo::platform::to_string(korvo::platform::to_tokens(path));
}

// A path keeps its first segment in itself and the rest on the heap: copies,
// moves and growth must carry every segment across both places.
TEST(InlineSegments, CopyMoveAndGrowKeepEverySegment) {
  for (auto words : {std::initializer_list<const char*>{"a"}, {"a", "b"}, {"a", "b", "c"}}) {
    PathSyntax path = path_of(words);
    const std::string expected = text(path);
    PathSyntax copy = path;
    EXPECT_EQ(text(copy), expected);
    PathSyntax moved = std::move(copy);
    EXPECT_EQ(text(moved), expected);
    EXPECT_TRUE(copy.segments.empty());  // NOLINT(bugprone-use-after-move): moved-from is empty
    for (auto other : {std::initializer_list<const char*>{"x"}, {"x", "y", "z"}}) {
      PathSyntax target = path_of(other);
      target = moved;
      EXPECT_EQ(text(target), expected);
      PathSyntax taken = path_of(other);
      taken = std::move(target);
      EXPECT_EQ(text(taken), expected);
    }
    moved = *&moved;
    EXPECT_EQ(text(moved), expected);
  }
}

// The new segment is made before the old ones move out of the object, so it
// may be a copy of one of them.
TEST(InlineSegments, GrowingFromOwnSegment) {
  PathSyntax path = path_of({"a"});
  for (int i = 0; i < 4; ++i) {
    path.segments.push_trailing("::");
    path.segments.emplace_value(path.segments.first());
  }
  EXPECT_EQ(path.segments.size(), 5u);
  for (const PathSegmentSyntax& segment : path.segments) EXPECT_EQ(segment.ident.text, "a");
}

}  // namespace
