#include "platform/nesting.hpp"

#include <algorithm>
#include <utility>
#include <vector>

namespace korvo::platform {

namespace {

// Walks groups with an explicit stack: the lists handed in are untrusted.
template <class F>
void walk_groups(const TokenList& tokens, F&& visit) {
  // Each entry: a list and the next index in it; the list's groups sit at
  // depth stack.size().
  std::vector<std::pair<const TokenList*, size_t>> stack{{&tokens, 0}};
  while (!stack.empty()) {
    auto& [list, index] = stack.back();
    if (index == list->size()) {
      stack.pop_back();
      continue;
    }
    const TokenNode& node = (*list)[index++];
    if (!node.is_group()) continue;
    if (!visit(node, stack.size())) return;
    stack.emplace_back(&node.children, 0);
  }
}

}  // namespace

size_t group_depth(const TokenList& tokens) {
  size_t deepest = 0;
  walk_groups(tokens, [&](const TokenNode&, size_t depth) {
    deepest = std::max(deepest, depth);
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
