#pragma once
// Rules of the one-time-code field: which of its six cells is active and how far the field is
// moved while it shakes.

namespace quillora {

inline constexpr int kOtpShakeMs = 360;

// The active cell: the next empty one (the last when all six are filled) while the field has
// focus; -1 without focus.
int otpActiveCell(int typedCharacters, bool focused);

// The shake's horizontal offset at animation progress `t` (0 to 1): the whole sequence eased
// out, then five segments of weights 1, 2, 2, 2, 1 going 0 → −8 → 7 → −5 → 3 → 0 px.
double otpShakeOffset(double t);

} // namespace quillora
