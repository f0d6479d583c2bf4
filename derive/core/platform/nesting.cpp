#include "platform/nesting.hpp"

#include <utility>
#include <vector>

namespace korvo::platform {

namespace {

// Walks groups with an explicit stack: the lists handed in are untrusted. The
// first levels live on the call's own stack; only deeper nesting allocates.
template <class F>
void walk_groups(const TokenList& tokens, F&& visit) {
  // Entry i: a list and the next index in it; the list's groups sit at depth
  // i + 1. Entries from k_inline_depth on are in `deeper`.
  using Entry = std::pair<const TokenList*, size_t>;
  constexpr size_t k_inline_depth = 32;
  Entry inline_entries[k_inline_depth];
  std::vector<Entry> deeper;
  auto at = [&](size_t i) -> Entry& {
    return i < k_inline_depth ? inline_entries[i] : deeper[i - k_inline_depth];
  };
  size_t depth = 1;
  inline_entries[0] = {&tokens, 0};
  while (depth > 0) {
    auto& [list, index] = at(depth - 1);
    if (index == list->size()) {
      --depth;
      if (depth >= k_inline_depth) deeper.pop_back();
      continue;
    }
    const TokenNode& node = (*list)[index++];
    if (!node.is_group()) continue;
    if (!visit(node, depth)) return;
    if (depth >= k_inline_depth) {
      deeper.emplace_back(&node.children, 0);
    } else {
      inline_entries[depth] = {&node.children, 0};
    }
    ++depth;
  }
}

}  // namespace

size_t group_depth(const TokenList& tokens) {
  size_t deepest = 0;
  walk_groups(tokens, [&](const TokenNode&, size_t depth) {
    if (depth > deepest) deepest = depth;
    return true;
  });
  return deepest;
}

const TokenNode* first_group_deeper_than(const TokenList& tokens, size_t max_depth) {
  const TokenNode* found = nullptr;
  walk_groups(tokens, [&](const TokenNode& group, size_t depth) {
    if (depth > max_depth) found = &group;
    return found == nullptr;
  });
  return found;
}

}  // namespace korvo::platform
