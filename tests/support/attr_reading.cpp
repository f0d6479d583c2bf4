/*
 * Reads the attributes of one Rust item and reports recorded messages with the source text they
 * point at. The text is turned into tokens with known positions and parsed; container, variants
 * and fields are then read into one shared error context. Renaming follows once reading is done,
 * and the context is checked at the end.
 */
#include "support/attr_reading.hpp"

#include "platform/internal_error.hpp"
#include "platform/parser.hpp"
#include "src/internals/ctxt.hpp"

namespace korvo::testing {

namespace attr = internals::attr;

namespace {

std::string covered(const SpannedSource& source, std::string_view text, platform::SourceSpan start,
                    platform::SourceSpan end) {
  // Span indexes are 1-based, with 0 for the call site, so positions are found at index - 1.
  if (start.index == 0 || end.index == 0) {
    return start.index == end.index ? "<call-site>" : "<mixed call-site>";
  }
  const auto& a = source.positions.at(start.index - 1);
  const auto& b = source.positions.at(end.index - 1);
  // This keeps the length below from going under zero. For a start at offset 4 and an end token at
  // offset 10 of length 3, the text is 10 + 3 - 4 = 9 bytes long.
  if (b.offset + b.length < a.offset) return "<reversed>";
  return std::string(text.substr(a.offset, b.offset + b.length - a.offset));
}

}  // namespace

std::vector<Located> locate(const platform::Status& status, const SpannedSource& source,
                            std::string_view text) {
  std::vector<Located> out;
  if (status.ok()) return out;
  for (const auto& m : status.error().messages()) {
    out.push_back(Located{m.message, covered(source, text, m.start, m.end)});
  }
  return out;
}

AttrsRead read_attrs(std::string_view text) {
  SpannedSource source = spanned(text);
  auto parsed = platform::parse_item(source.tokens);
  if (!parsed.ok()) {
    throw platform::InternalError("test item does not parse: " + parsed.error().text());
  }
  const platform::ItemSyntax& item = *parsed;
  AttrsRead out;
  internals::ctxt::Ctxt cx;
  out.container = attr::Container::from_ast(cx, item);
  // Refers into out.container, which must not be replaced while fields are being read.
  const attr::Default& container_default = out.container->default_();
  auto read_fields = [&](const platform::FieldsSyntax& fields, const attr::Variant* variant) {
    std::vector<attr::Field> list;
    size_t i = 0;
    for (const auto& f : fields.fields) {
      list.push_back(attr::Field::from_ast(cx, i++, f, variant, container_default));
    }
    return list;
  };
  if (item.body.kind == platform::ItemBodySyntax::Kind::Enum) {
    for (const auto& v : item.body.variants) {
      out.variants.push_back(attr::Variant::from_ast(cx, v));
      // The pointer to the newest variant is good until the next push_back, which may move the
      // elements.
      out.fields.push_back(read_fields(v.fields, &out.variants.back()));
    }
    for (size_t i = 0; i < out.variants.size(); ++i) {
      auto& variant = out.variants[i];
      variant.rename_by_rules(out.container->rename_all_rules());
      // Variant fields do not use the container's rename_all; that applies to variant names and to
      // struct fields.
      auto rules = variant.rename_all_rules().or_(out.container->rename_all_fields_rules());
      for (auto& f : out.fields[i]) f.rename_by_rules(rules);
    }
  } else {
    out.fields.push_back(read_fields(item.body.fields, nullptr));
    for (auto& f : out.fields[0]) f.rename_by_rules(out.container->rename_all_rules());
  }
  platform::Status status = cx.check();
  out.messages = locate(status, source, text);
  if (!status.ok()) out.raw = status.error().messages();
  return out;
}

std::vector<Located> attr_messages(std::string_view text) {
  return read_attrs(text).messages;
}

void expect_messages(const std::vector<MessageCase>& cases) {
  for (const MessageCase& c : cases) EXPECT_EQ(attr_messages(c.item), c.expected) << c.item;
}

}  // namespace korvo::testing
