// Items: attributes, visibility, struct / enum / union bodies, fields and
// variants.
#include "platform/parse_grammar.hpp"

namespace korvo::platform::grammar {

namespace {

// `#` `[` path (nothing | group | `=` expr) `]`, into `attr`.
// A `$m:meta` fragment arrives as one invisible group inside the brackets;
// its contents are the attribute (the group itself is not kept).
Status parse_attribute(ParseCursor& c, AttributeSyntax& attr) {
  // Both tokens are taken unchecked: parse_outer_attrs_into has already seen `#` and a bracket
  // group at these positions.
  attr.pound = c.next();
  const TokenNode& bracket = c.next();
  attr.bracket = Delim::of(bracket);
  const TokenNode* body = &bracket;
  if (bracket.children.size() == 1 && bracket.children[0].is_group(GroupDelimiter::None)) {
    body = &bracket.children[0];
  }
  ParseCursor inner = c.enter(*body);
  // Mod style reads no arguments after a segment, so in `#[a(b)]` the path ends at `a` and `(b)`
  // is left for the branches below. Type style would take `(b)` as the path's own parenthesized
  // arguments.
  KORVO_CHECK(parse_path_into(inner, PathStyle::Mod, attr.path));
  if (inner.at_end()) {
    // `args` starts out as NoArgs.
  } else if (inner.peek()->is_group() && !inner.peek()->is_group(GroupDelimiter::None)) {
    // The group is kept whole and its contents stay unparsed here; parse_meta_list walks them
    // later.
    attr.args.emplace<AttributeSyntax::List>().group = inner.next();
  } else if (inner.peek_punct('=')) {
    auto& nv = attr.args.emplace<AttributeSyntax::NameValue>();
    nv.eq = inner.next();
    KORVO_TRY(nv.value, parse_expr(inner));
  }
  return inner.expect_end();
}

// The group after `pub` is a restriction only for `(crate)`, `(self)`,
// `(super)` and `(in path)`; otherwise it is a tuple field's type.
bool is_restriction(const TokenNode& group) {
  // `()` after `pub` is the unit type of a tuple field. The test for it also guards the access to
  // the first child below.
  if (!group.is_group(GroupDelimiter::Parenthesis) || group.children.empty()) return false;
  const TokenNode& first = group.children[0];
  if (first.is_ident("in")) return true;
  // The size matters: `(crate)` restricts, while `(crate::A, B)` also begins with `crate` but is a
  // tuple type.
  return group.children.size() == 1 &&
         (first.is_ident("crate") || first.is_ident("self") || first.is_ident("super"));
}

// Checks the inside of a group that is_restriction has accepted, which is why the branch without
// `in` can take its one word unchecked. The parsed path is dropped and `outer` does not move; the
// caller then keeps the whole group as a token.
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
Status parse_named_field(ParseCursor& c, FieldSyntax& field) {
  KORVO_CHECK(parse_outer_attrs_into(c, field.attrs));
  KORVO_CHECK(parse_visibility_into(c, field.vis));
  KORVO_TRY(const TokenNode* ident, c.expect_name());
  field.ident = *ident;
  KORVO_TRY(const TokenNode* colon, c.expect_punct(':'));
  field.colon = *colon;
  return parse_type_into(c, field.ty);
}

// attrs vis type
Status parse_unnamed_field(ParseCursor& c, FieldSyntax& field) {
  KORVO_CHECK(parse_outer_attrs_into(c, field.attrs));
  KORVO_CHECK(parse_visibility_into(c, field.vis));
  return parse_type_into(c, field.ty);
}

// The fields inside `group`, into `fields` (which has none).
Status parse_fields_group(const ParseCursor& c, const TokenNode& group, FieldsSyntax& fields) {
  fields.delim = Delim::of(group);
  ParseCursor inner = c.enter(group);
  // The delimiter alone picks the form, and whatever is not a brace is read as a tuple list, so
  // callers pass only brace or parenthesis groups.
  if (group.is_group(GroupDelimiter::Brace)) {
    fields.kind = FieldsSyntax::Kind::Named;
    return parse_terminated_into(inner, ',', fields.fields, parse_named_field);
  }
  fields.kind = FieldsSyntax::Kind::Unnamed;
  return parse_terminated_into(inner, ',', fields.fields, parse_unnamed_field);
}

// attrs name (`{..}` | `(..)`)? (`=` expr)?
Status parse_variant(ParseCursor& c, VariantSyntax& variant) {
  KORVO_CHECK(parse_outer_attrs_into(c, variant.attrs));
  KORVO_TRY(const TokenNode* ident, c.expect_name());
  variant.ident = *ident;
  // With neither group next, `fields` is left untouched, as for a plain `A`. A discriminant is
  // accepted after each of the three forms.
  if (c.peek_group(GroupDelimiter::Brace) || c.peek_group(GroupDelimiter::Parenthesis)) {
    const TokenNode& group = c.next();
    KORVO_CHECK(parse_fields_group(c, group, variant.fields));
  }
  if (const TokenNode* eq = c.eat_punct('=')) {
    variant.eq = *eq;
    KORVO_TRY(variant.discriminant, parse_expr(c));
  }
  return ok_status();
}

// where? `{..}` | `(..)` where? `;` | where? `;`
Status parse_struct_body(ParseCursor& c, ItemSyntax& item) {
  ItemBodySyntax& body = item.body;
  // Parentheses are tested before any where clause because a tuple struct has its clause behind
  // the fields: `struct S<T>(T) where T: Copy;` against `struct S<T> where T: Copy { .. }`.
  if (c.peek_group(GroupDelimiter::Parenthesis)) {
    const TokenNode& group = c.next();
    KORVO_CHECK(parse_fields_group(c, group, body.fields));
    // This records where a clause belongs, and is set even when none follows.
    item.where_after_fields = true;
    KORVO_TRY(item.generics.where_clause, parse_where_clause(c));
    KORVO_TRY(const TokenNode* semi, c.expect_punct(';'));
    body.semi = *semi;
    return ok_status();
  }
  KORVO_TRY(item.generics.where_clause, parse_where_clause(c));
  if (c.peek_group(GroupDelimiter::Brace)) {
    const TokenNode& group = c.next();
    return parse_fields_group(c, group, body.fields);
  }
  if (c.peek_punct(';')) {
    item.where_after_fields = true;
    body.semi = c.next();
    return ok_status();
  }
  // Once a where clause has been read, neither a second one nor a tuple body can follow, so the
  // message offers only what is still possible.
  return c.error_expected(item.generics.where_clause ? "`{` or `;`" : "`where`, `{`, `(` or `;`");
}

// The where clause comes before the braces. The delimiter goes into the body itself, since each
// variant has its own `fields`.
Status parse_enum_body(ParseCursor& c, ItemSyntax& item) {
  KORVO_TRY(item.generics.where_clause, parse_where_clause(c));
  KORVO_TRY(const TokenNode* group, c.expect_group(GroupDelimiter::Brace));
  item.body.brace = Delim::of(*group);
  ParseCursor inner = c.enter(*group);
  return parse_terminated_into(inner, ',', item.body.variants, parse_variant);
}

// Requiring a brace group here means parse_fields_group reads named fields, so a tuple form is
// refused.
Status parse_union_body(ParseCursor& c, ItemSyntax& item) {
  KORVO_TRY(item.generics.where_clause, parse_where_clause(c));
  KORVO_TRY(const TokenNode* group, c.expect_group(GroupDelimiter::Brace));
  return parse_fields_group(c, *group, item.body.fields);
}

}  // namespace

// Appends to `attrs`, keeping what is there. The attributes are counted ahead before any is read:
// for `#[a] #[b] pub` offsets 0 and 1 match, then 2 and 3, and offset 4 stops at count 2. A `#`
// without a bracket group behind it ends the count and stays unread for the caller.
Status parse_outer_attrs_into(ParseCursor& c, std::vector<AttributeSyntax>& attrs) {
  size_t count = 0;
  while (c.peek_punct('#', 2 * count) && c.peek_group(GroupDelimiter::Bracket, 2 * count + 1)) {
    ++count;
  }
  if (count == 0) return ok_status();
  attrs.reserve(attrs.size() + count);
  // Each attribute is two tokens, so the count found above is exact.
  for (size_t i = 0; i < count; ++i) KORVO_CHECK(parse_attribute(c, attrs.emplace_back()));
  return ok_status();
}

Result<std::vector<AttributeSyntax>> parse_outer_attrs(ParseCursor& c) {
  std::vector<AttributeSyntax> attrs;
  KORVO_CHECK(parse_outer_attrs_into(c, attrs));
  return attrs;
}

// A `$vis:vis` fragment: an invisible group holding a visibility, possibly
// none. No type begins with `pub`, and none is empty.
static bool is_visibility_group(const ParseCursor& c) {
  if (!c.peek_group(GroupDelimiter::None)) return false;
  const TokenList& inside = c.peek()->children;
  // An empty group must count too: a fragment that matched nothing still leaves its group in the
  // list, and unless it is consumed here the field name or keyword would not come next.
  return inside.empty() || inside[0].is_ident("pub");
}

// Success with `vis.tokens` still empty means that no visibility was written. Otherwise the tokens
// are kept as they came: one invisible group, or `pub` with its restriction group if there is one.
Status parse_visibility_into(ParseCursor& c, VisibilitySyntax& vis) {
  if (is_visibility_group(c)) {
    ParseCursor inner = c.enter(*c.peek());
    // `inside` serves only to check the contents; the result is the outer group, pushed whole
    // below.
    VisibilitySyntax inside;
    KORVO_CHECK(parse_visibility_into(inner, inside));
    KORVO_CHECK(inner.expect_end());
    vis.tokens.push_back(c.next());
    return ok_status();
  }
  if (!c.peek_ident("pub")) return ok_status();
  vis.tokens.push_back(c.next());
  // In `struct S(pub (A, B))` the group after `pub` is no restriction, so it stays unread and
  // parse_unnamed_field goes on to read it as the type.
  if (c.peek() != nullptr && is_restriction(*c.peek())) {
    KORVO_CHECK(check_restriction(c, *c.peek()));
    vis.tokens.push_back(c.next());
  }
  return ok_status();
}

// attrs vis (`struct` | `enum` | `union`) name generics body, into `item`.
Status parse_item_into(ParseCursor& c, ItemSyntax& item) {
  KORVO_CHECK(parse_outer_attrs_into(c, item.attrs));
  KORVO_CHECK(parse_visibility_into(c, item.vis));
  if (c.peek_ident("struct")) {
    item.body.kind = ItemBodySyntax::Kind::Struct;
  } else if (c.peek_ident("enum")) {
    item.body.kind = ItemBodySyntax::Kind::Enum;
  } else if (c.peek_ident("union") && c.peek_any_ident(1)) {
    // `union` is an ordinary identifier elsewhere, so it counts as the keyword only when a name
    // follows.
    item.body.kind = ItemBodySyntax::Kind::Union;
  } else {
    return c.error_expected("`struct`, `enum` or `union`");
  }
  item.keyword = c.next();
  KORVO_TRY(const TokenNode* ident, c.expect_name());
  item.ident = *ident;
  // This assigns `generics` as a whole, so it has to run before the body parsers, which store the
  // where clause inside it.
  KORVO_TRY(item.generics, parse_generics(c));
  switch (item.body.kind) {
    case ItemBodySyntax::Kind::Struct:
      return parse_struct_body(c, item);
    case ItemBodySyntax::Kind::Enum:
      return parse_enum_body(c, item);
    case ItemBodySyntax::Kind::Union:
      return parse_union_body(c, item);
  }
  return ok_status();
}

Result<ItemSyntax> parse_item(ParseCursor& c) {
  ItemSyntax item;
  KORVO_CHECK(parse_item_into(c, item));
  return item;
}

}  // namespace korvo::platform::grammar
