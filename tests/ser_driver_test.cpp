#include <gtest/gtest.h>

#include "support/expansion.hpp"
#include "support/ser_expansion.hpp"

namespace korvo::ser {
namespace {

using korvo::testing::expand_serialize_ok;
using korvo::testing::same_tokens;
using korvo::testing::wrapped_code;

TEST(SerDriverTest, PointExpandsToTheWholeImpl) {
  EXPECT_TRUE(same_tokens(
      expand_serialize_ok("struct Point { x: i32, #[korvo(rename = \"yy\")] y: i32 }"),
      "#[doc(hidden)] #[allow(non_upper_case_globals, unused_attributes, unused_qualifications, "
      "clippy::absolute_paths,)] const _: () = { #[allow(unused_extern_crates, "
      "clippy::useless_attribute)] extern crate korvo as _korvo; "
      "#[automatically_derived] impl _korvo::Serialize for Point { "
      "fn serialize<__S>(&self, __serializer: __S) -> _korvo::__private::Result<__S::Ok, "
      "__S::Error> where __S: _korvo::Serializer, { "
      "let mut __korvo_state = _korvo::Serializer::serialize_struct(__serializer, \"Point\", "
      "false as usize + 1 + 1)?; "
      "_korvo::ser::SerializeStruct::serialize_field(&mut __korvo_state, \"x\", &self.x)?; "
      "_korvo::ser::SerializeStruct::serialize_field(&mut __korvo_state, \"yy\", &self.y)?; "
      "_korvo::ser::SerializeStruct::end(__korvo_state) } } };"));
}

}  // namespace
}  // namespace korvo::ser
