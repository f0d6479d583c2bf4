// Internal failures: conditions that are faults of this library rather than of
// the user's input. They unwind to the entry point, which hands the message to
// the compiler as a failed derive; they never cross the C boundary.
#pragma once

#include <exception>
#include <string>

namespace korvo::platform {

// Holds its own message, so that the headers naming it need not parse
// <stdexcept>.
class InternalError : public std::exception {
 public:
  explicit InternalError(const std::string& message) : message_(message) {}
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string message_;
};

// Throws InternalError with `message` unless `condition` holds.
inline void internal_assert(bool condition, const char* message) {
  if (!condition) throw InternalError(message);
}

}  // namespace korvo::platform
