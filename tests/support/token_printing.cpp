// How GoogleTest prints a token's text in a failure: the core declares the
// operator but leaves it to the tests, so it never parses <ostream>.
#include <ostream>

#include "platform/token_text.hpp"

namespace korvo::platform {

std::ostream& operator<<(std::ostream& out, const TokenText& text) {
  return out << text.view();
}

}  // namespace korvo::platform
