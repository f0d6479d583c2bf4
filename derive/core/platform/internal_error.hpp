// Internal failures: conditions that are faults of this library rather than of
// the user's input. They unwind to the entry point, which hands the message to
// the compiler as a failed derive; they never cross the C boundary.
#pragma once

#include <stdexcept>
#include <string>

namespace korvo::platform {

class InternalError : public std::runtime_error {
 public:
  explicit InternalError(const std::string& message) : std::runtime_error(message) {}
};

// Throws InternalError with `message` unless `condition` holds.
inline void internal_assert(bool condition, const char* message) {
  if (!condition) throw InternalError(message);
}

}  // namespace korvo::platform
