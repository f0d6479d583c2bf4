#include "src/fragment.hpp"

#include <string>

#include "platform/internal_error.hpp"

namespace korvo::fragment {

using platform::GroupDelimiter;
using platform::TokenList;

namespace {

TokenList braced(TokenList tokens) {
  TokenList out;
  out.push_back(platform::make_group(GroupDelimiter::Brace, std::move(tokens)));
  return out;
}

}  // namespace

TokenList Expr(Fragment fragment) {
  if (fragment.is_block()) return braced(std::move(fragment).take_tokens());
  return std::move(fragment).take_tokens();
}

platform::TemplateArg ExprArg(Fragment fragment) {
  if (fragment.is_block()) {
    return platform::make_group(GroupDelimiter::Brace, std::move(fragment).take_tokens());
  }
  return std::move(fragment).take_tokens();
}

ExprValue::ExprValue(Fragment fragment) : is_block_(fragment.is_block()) {
  if (is_block_) {
    group_ = platform::make_group(GroupDelimiter::Brace, std::move(fragment).take_tokens());
  } else {
    tokens_ = std::move(fragment).take_tokens();
  }
}

TokenList Stmts(Fragment fragment) {
  return std::move(fragment).take_tokens();
}

TokenList Match(Fragment fragment) {
  // A braced arm body needs no comma after it, while a bare expression does: `x` becomes `x,`.
  if (fragment.is_block()) return braced(std::move(fragment).take_tokens());
  TokenList out = std::move(fragment).take_tokens();
  out.push_back(platform::make_punct(','));
  return out;
}

TokenList frozen(std::string_view text) {
  TokenList tokens = platform::TokenTemplate(text).expand({});
  tokens.freeze();
  return tokens;
}

namespace {

constexpr std::string_view k_marker = "__korvo_hole_";

// The hole a marker stands for, or -1.
int marker_hole(const platform::TokenNode& node) {
  if (!node.is_ident() || !node.text.view().starts_with(k_marker)) return -1;
  return std::stoi(std::string(node.text.view().substr(k_marker.size())));
}

bool has_marker(const TokenList& list) {
  for (const platform::TokenNode& node : list) {
    if (marker_hole(node) >= 0 || (node.is_group() && has_marker(node.children))) return true;
  }
  return false;
}

}  // namespace

Shape::Shape(const platform::TokenTemplate& tmpl, std::initializer_list<std::string_view> holes) {
  if (tmpl.hole_names().size() != holes.size()) {
    throw platform::InternalError("a shape names " + std::to_string(holes.size()) +
                                  " holes of a template with " +
                                  std::to_string(tmpl.hole_names().size()));
  }
  std::vector<platform::TemplateBinding> markers;
  for (std::string_view hole : holes) {
    markers.push_back(
        {hole, platform::make_ident(std::string(k_marker) + std::to_string(markers.size()))});
  }
  proto_ = tmpl.expand(markers);
  pieces_ = pieces_of(proto_);
  // Fixed groups are copied on every filling; frozen, they are shared instead.
  proto_.freeze();
  std::vector<uint32_t> uses(holes.size(), 0);
  auto count = [&](auto& self, const std::vector<Piece>& pieces) -> void {
    for (const Piece& piece : pieces) {
      if (piece.kind == Piece::Value) ++uses[piece.first];
      self(self, piece.inner);
    }
  };
  count(count, pieces_);
  for (uint32_t n : uses) single_use_.push_back(n == 1);
}

std::vector<Shape::Piece> Shape::pieces_of(const TokenList& list) const {
  std::vector<Piece> out;
  for (uint32_t i = 0; i < list.size(); ++i) {
    const platform::TokenNode& node = list[i];
    Piece piece;
    if (const int hole = marker_hole(node); hole >= 0) {
      piece.kind = Piece::Value;
      piece.first = static_cast<uint32_t>(hole);
    } else if (node.is_group() && has_marker(node.children)) {
      piece.kind = Piece::Group;
      piece.first = i;
      piece.inner = pieces_of(node.children);
      for (const Piece& inner : piece.inner) {
        if (inner.kind == Piece::Fixed) piece.last += inner.last - inner.first;
        if (inner.kind == Piece::Group) ++piece.last;
        if (inner.kind == Piece::Value) piece.inner_holes.push_back(inner.first);
      }
    } else if (!out.empty() && out.back().kind == Piece::Fixed) {
      out.back().last = i + 1;
      continue;
    } else {
      piece.first = i;
      piece.last = i + 1;
    }
    out.push_back(std::move(piece));
  }
  return out;
}

void Shape::append_to(TokenList& out, std::span<const Value> values,
                      platform::SourceSpan path_span) const {
  if (values.size() != single_use_.size()) {
    throw platform::InternalError("a shape with " + std::to_string(single_use_.size()) +
                                  " holes given " + std::to_string(values.size()) + " values");
  }
  const size_t at = out.size();
  append(out, proto_, pieces_, values);
  if (path_span == platform::SourceSpan::call_site()) return;
  for (size_t i = at; i < out.size() && !out[i].is_group(); ++i) out[i].set_span(path_span);
}

void Shape::append(TokenList& out, const TokenList& src, const std::vector<Piece>& pieces,
                   std::span<const Value> values) const {
  for (const Piece& piece : pieces) {
    switch (piece.kind) {
      case Piece::Fixed:
        // One token (a `,` or `.` between values, mostly) is cheaper pushed.
        if (piece.last - piece.first == 1) {
          out.push_back(src[piece.first]);
        } else {
          out.append(src.data() + piece.first, src.data() + piece.last);
        }
        break;
      case Piece::Value: {
        const Value& value = values[piece.first];
        const bool move = single_use_[piece.first];
        if (value.node != nullptr) {
          if (move) {
            out.push_back(std::move(*value.node));
          } else {
            out.push_back(*value.node);
          }
        } else if (value.list != nullptr) {
          if (move) {
            out.append(std::move(*value.list));
          } else {
            out.append(*value.list);
          }
        } else if (value.kept != nullptr) {
          out.append(*value.kept);
        }
        break;
      }
      case Piece::Group: {
        const platform::TokenNode& node = src[piece.first];
        // Built in place: nothing else is appended to `out` until it is done.
        platform::TokenNode& group = out.emplace_back();
        group.kind = platform::TokenKind::Group;
        group.delimiter = node.delimiter;
        group.span = node.span;
        group.span_open = node.span_open;
        group.span_close = node.span_close;
        // A list that alone fills the group becomes its children as it is.
        if (piece.inner.size() == 1 && piece.inner[0].kind == Piece::Value &&
            values[piece.inner[0].first].list != nullptr && single_use_[piece.inner[0].first]) {
          group.children = std::move(*values[piece.inner[0].first].list);
          break;
        }
        size_t size = piece.last;
        for (uint32_t hole : piece.inner_holes) {
          const Value& value = values[hole];
          if (value.node != nullptr) {
            ++size;
          } else if (value.list != nullptr) {
            size += value.list->size();
          } else if (value.kept != nullptr) {
            size += value.kept->size();
          }
        }
        group.children.reserve(size);
        append(group.children, node.children, piece.inner, values);
        break;
      }
    }
  }
}

}  // namespace korvo::fragment
