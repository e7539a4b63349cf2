/*
 * Computes the active cell and the shake offset from their arguments alone, keeping no state
 * between calls.
 */
#include "ui/kit/otp_code_rules.h"

#include "ui/kit/motion_curves.h"
#include "ui/kit/text_input_rules.h"

#include <algorithm>
#include <array>

namespace quillora {

int otpActiveCell(int typedCharacters, bool focused)
{
    if (!focused)
        return -1;
    // With six cells, two typed characters give cell 2 and six give cell 5.
    return std::clamp(typedCharacters, 0, kOtpCodeLength - 1);
}

double otpShakeOffset(double t)
{
    struct Segment {
        double weight, from, to;
    };
    constexpr std::array<Segment, 5> segments{{{1, 0, -8}, {2, -8, 7}, {2, 7, -5}, {2, -5, 3}, {1, 3, 0}}};
    constexpr double total = 8;
    const double eased = curves::easeOut.transform(t);
    double start = 0;
    for (const Segment &segment : segments) {
        const double end = start + segment.weight / total;
        // The last segment takes whatever remains. An eased progress of 0.25 lies halfway through
        // the second segment (0.125 to 0.375), so the offset is −8 + 15 × 0.5 = −0.5.
        if (eased <= end || &segment == &segments.back()) {
            const double local = std::clamp((eased - start) / (end - start), 0.0, 1.0);
            return segment.from + (segment.to - segment.from) * local;
        }
        start = end;
    }
    return 0;
}

} // namespace quillora
