#pragma once
// Recovery code that turns "any recoverable failure" into its own failure lets programming errors
// pass: broken invariants (std::logic_error and its kin), a JSON value of the wrong type
// (TypeError) and exhausted memory.

namespace quillora {

// Call inside a catch block: rethrows the exception being handled when it is a programming
// error, returns otherwise.
void rethrowIfProgrammingError();

} // namespace quillora
