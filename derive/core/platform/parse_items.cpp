// Items: attributes, visibility, struct / enum / union bodies, fields and
// variants.
#include "platform/parse_grammar.hpp"

namespace korvo::platform::grammar {

namespace {

// `#` `[` path (nothing | group | `=` expr) `]`
// A `$m:meta` fragment arrives as one invisible group inside the brackets;
// its contents are the attribute (the group itself is not kept).
Result<AttributeSyntax> parse_attribute(ParseCursor& c) {
  AttributeSyntax attr;
  // parse_outer_attrs has already peeked both `#` and the bracket group, so the two next() calls
  // need no checks.
  attr.pound = c.next();
  const TokenNode& bracket = c.next();
  attr.bracket = Delim::of(bracket);
  const TokenNode* body = &bracket;
  // Only a lone invisible group is unwrapped. If other tokens stand beside it, the bracket's own
  // contents are parsed. The recorded delimiter is that of the outer bracket in both cases.
  if (bracket.children.size() == 1 && bracket.children[0].is_group(GroupDelimiter::None)) {
    body = &bracket.children[0];
  }
  ParseCursor inner = c.enter(*body);
  // Mod style never takes arguments, so in `derive(Debug)` the parentheses are left for the list
  // branch below.
  KORVO_TRY(attr.path, parse_path(inner, PathStyle::Mod));
  if (inner.at_end()) {
    // The end must be tested first, since the next branch dereferences peek(), which is null at
    // the end.
    attr.args = AttributeSyntax::NoArgs{};
  } else if (inner.peek()->is_group() && !inner.peek()->is_group(GroupDelimiter::None)) {
    attr.args = AttributeSyntax::List{inner.next()};
  } else if (inner.peek_punct('=')) {
    AttributeSyntax::NameValue nv;
    nv.eq = inner.next();
    KORVO_TRY(nv.value, parse_expr(inner));
    attr.args = std::move(nv);
  }
  // Anything that matched no branch is still unread and fails here, as `b` does in `#[a b]`. So do
  // tokens after a group or value.
  KORVO_CHECK(inner.expect_end());
  return attr;
}

// The group after `pub` is a restriction only for `(crate)`, `(self)`,
// `(super)` and `(in path)`; otherwise it is a tuple field's type.
bool is_restriction(const TokenNode& group) {
  if (!group.is_group(GroupDelimiter::Parenthesis) || group.children.empty()) return false;
  const TokenNode& first = group.children[0];
  if (first.is_ident("in")) return true;
  // The size test separates `pub (crate)` from a type such as `(crate::A)`, which also begins with
  // `crate` but has four tokens.
  return group.children.size() == 1 &&
         (first.is_ident("crate") || first.is_ident("self") || first.is_ident("super"));
}

// Works on its own cursor over the group's contents, so outer does not move and the caller can
// still store the group as one token. The group must have passed is_restriction: that is why the
// single word in the second branch is skipped without a look.
Status check_restriction(const ParseCursor& outer, const TokenNode& group) {
  ParseCursor inner = outer.enter(group);
  if (inner.eat_ident("in")) {
    KORVO_CHECK(parse_path(inner, PathStyle::Mod));
  } else {
    inner.next();
  }
  return inner.expect_end();
}

// attrs vis name `:` type
Result<FieldSyntax> parse_named_field(ParseCursor& c) {
  FieldSyntax field;
  KORVO_TRY(field.attrs, parse_outer_attrs(c));
  // A private field needs no special case: parse_visibility returns an empty visibility and
  // consumes nothing.
  KORVO_TRY(field.vis, parse_visibility(c));
  KORVO_TRY(field.ident, c.expect_name());
  KORVO_TRY(field.colon, c.expect_punct(':'));
  KORVO_TRY(field.ty, parse_type(c));
  return field;
}

// attrs vis type
Result<FieldSyntax> parse_unnamed_field(ParseCursor& c) {
  FieldSyntax field;
  KORVO_TRY(field.attrs, parse_outer_attrs(c));
  // In `pub (A, B)` only `pub` is taken here. The group is not a restriction, so it is left for
  // parse_type as a tuple.
  KORVO_TRY(field.vis, parse_visibility(c));
  KORVO_TRY(field.ty, parse_type(c));
  return field;
}

// The caller has already consumed the group; c serves only to open a cursor inside it. The
// delimiter alone picks the kind, so `{}` gives Named with no fields and `()` gives Unnamed with
// no fields.
Result<FieldsSyntax> parse_fields_group(const ParseCursor& c, const TokenNode& group) {
  FieldsSyntax fields;
  fields.delim = Delim::of(group);
  ParseCursor inner = c.enter(group);
  if (group.is_group(GroupDelimiter::Brace)) {
    fields.kind = FieldsSyntax::Kind::Named;
    KORVO_TRY(fields.fields, parse_terminated<FieldSyntax>(inner, ',', parse_named_field));
  } else {
    fields.kind = FieldsSyntax::Kind::Unnamed;
    KORVO_TRY(fields.fields, parse_terminated<FieldSyntax>(inner, ',', parse_unnamed_field));
  }
  return fields;
}

// attrs name (`{..}` | `(..)`)? (`=` expr)?
Result<VariantSyntax> parse_variant(ParseCursor& c) {
  VariantSyntax variant;
  KORVO_TRY(variant.attrs, parse_outer_attrs(c));
  KORVO_TRY(variant.ident, c.expect_name());
  // A variant with neither group keeps its default fields. The discriminant is tested separately,
  // so both `A = 1` and `B(u8) = 2` are accepted.
  if (c.peek_group(GroupDelimiter::Brace) || c.peek_group(GroupDelimiter::Parenthesis)) {
    const TokenNode& group = c.next();
    KORVO_TRY(variant.fields, parse_fields_group(c, group));
  }
  if (auto eq = c.eat_punct('=')) {
    variant.eq = *eq;
    KORVO_TRY(variant.discriminant, parse_expr(c));
  }
  return variant;
}

// where? `{..}` | `(..)` where? `;` | where? `;`
Status parse_struct_body(ParseCursor& c, ItemSyntax& item) {
  ItemBodySyntax& body = item.body;
  // Tuple fields stand before the where clause, as in `struct S<T>(T) where T: A;`, so this form
  // is tested before any clause is read. The flag records that order, and the closing `;` is
  // required.
  if (c.peek_group(GroupDelimiter::Parenthesis)) {
    const TokenNode& group = c.next();
    KORVO_TRY(body.fields, parse_fields_group(c, group));
    item.where_after_fields = true;
    KORVO_TRY(item.generics.where_clause, parse_where_clause(c));
    KORVO_TRY(body.semi, c.expect_punct(';'));
    return ok_status();
  }
  KORVO_TRY(item.generics.where_clause, parse_where_clause(c));
  if (c.peek_group(GroupDelimiter::Brace)) {
    const TokenNode& group = c.next();
    KORVO_TRY(body.fields, parse_fields_group(c, group));
    return ok_status();
  }
  if (c.peek_punct(';')) {
    // A unit struct has no field group, but its clause stands directly before the `;` just as in a
    // tuple struct, so the same flag is set.
    item.where_after_fields = true;
    body.semi = c.next();
    return ok_status();
  }
  // Once a clause has been read, neither `where` nor `(` can follow, so the shorter message is
  // used.
  return c.error_expected(item.generics.where_clause ? "`{` or `;`" : "`where`, `{`, `(` or `;`");
}

// parse_where_clause stops in front of a brace group without taking it, so the group is still
// there for expect_group. An empty group gives an enum without variants.
Status parse_enum_body(ParseCursor& c, ItemSyntax& item) {
  KORVO_TRY(item.generics.where_clause, parse_where_clause(c));
  KORVO_TRY(TokenNode group, c.expect_group(GroupDelimiter::Brace));
  item.body.brace = Delim::of(group);
  ParseCursor inner = c.enter(group);
  KORVO_TRY(item.body.variants, parse_terminated<VariantSyntax>(inner, ',', parse_variant));
  return ok_status();
}

// Only a brace group is accepted, so parse_fields_group always takes its named branch here.
Status parse_union_body(ParseCursor& c, ItemSyntax& item) {
  KORVO_TRY(item.generics.where_clause, parse_where_clause(c));
  KORVO_TRY(TokenNode group, c.expect_group(GroupDelimiter::Brace));
  KORVO_TRY(item.body.fields, parse_fields_group(c, group));
  return ok_status();
}

}  // namespace

// Both `#` and a bracket group directly after it are needed, so `#![..]` is not matched. With no
// attributes the cursor stays put and the result is empty.
Result<std::vector<AttributeSyntax>> parse_outer_attrs(ParseCursor& c) {
  std::vector<AttributeSyntax> attrs;
  while (c.peek_punct('#') && c.peek_group(GroupDelimiter::Bracket, 1)) {
    KORVO_TRY(AttributeSyntax attr, parse_attribute(c));
    attrs.push_back(std::move(attr));
  }
  return attrs;
}

// A `$vis:vis` fragment: an invisible group holding a visibility, possibly
// none. No type begins with `pub`, and none is empty.
static bool is_visibility_group(const ParseCursor& c) {
  if (!c.peek_group(GroupDelimiter::None)) return false;
  const TokenList& inside = c.peek()->children;
  return inside.empty() || inside[0].is_ident("pub");
}

// A missing visibility is not an error: the result has no tokens and the cursor stays where it
// was, so callers invoke this unconditionally. `pub(crate)` gives two tokens, the word and the
// group.
Result<VisibilitySyntax> parse_visibility(ParseCursor& c) {
  VisibilitySyntax vis;
  if (is_visibility_group(c)) {
    ParseCursor inner = c.enter(*c.peek());
    // The contents are parsed only to validate them. The invisible group itself is then stored as
    // a single token, in contrast to parse_attribute, which drops such a group.
    auto inside = parse_all(inner, parse_visibility);
    if (!inside.ok()) return inside;
    vis.tokens.push_back(c.next());
    return vis;
  }
  if (!c.peek_ident("pub")) return vis;
  vis.tokens.push_back(c.next());
  // `pub` may be the last token, so peek() is tested for null. The restriction is checked while
  // the group is still ahead, and only then taken.
  if (c.peek() != nullptr && is_restriction(*c.peek())) {
    KORVO_CHECK(check_restriction(c, *c.peek()));
    vis.tokens.push_back(c.next());
  }
  return vis;
}

// attrs vis (`struct` | `enum` | `union`) name generics body
Result<ItemSyntax> parse_item(ParseCursor& c) {
  ItemSyntax item;
  KORVO_TRY(item.attrs, parse_outer_attrs(c));
  KORVO_TRY(item.vis, parse_visibility(c));
  if (c.peek_ident("struct")) {
    item.body.kind = ItemBodySyntax::Kind::Struct;
  } else if (c.peek_ident("enum")) {
    item.body.kind = ItemBodySyntax::Kind::Enum;
  } else if (c.peek_ident("union") && c.peek_any_ident(1)) {
    item.body.kind = ItemBodySyntax::Kind::Union;
  } else {
    return c.error_expected("`struct`, `enum` or `union`");
  }
  item.keyword = c.next();
  KORVO_TRY(item.ident, c.expect_name());
  // Must come before the body: this assigns the whole generics object, and the body parsers then
  // fill in its where_clause. In the other order the clause would be overwritten.
  KORVO_TRY(item.generics, parse_generics(c));
  switch (item.body.kind) {
    case ItemBodySyntax::Kind::Struct:
      KORVO_CHECK(parse_struct_body(c, item));
      break;
    case ItemBodySyntax::Kind::Enum:
      KORVO_CHECK(parse_enum_body(c, item));
      break;
    case ItemBodySyntax::Kind::Union:
      KORVO_CHECK(parse_union_body(c, item));
      break;
  }
  return item;
}

}  // namespace korvo::platform::grammar
