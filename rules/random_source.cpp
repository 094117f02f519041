#include "rules/random_source.h"

#include <cmath>

namespace rules {

int rollSpan(RandomSource& random, int span, int base)
{
    const double r = random.draw();
    if (span < 1)
        return base;
    const int top = base + span - 1;
    if (!(r >= 0.0)) // also NaN from a broken source
        return base;
    // span * r + base rounds up to base + span for the largest draws below 1.
    const double value = std::floor(static_cast<double>(span) * r + base);
    return value >= top ? top : static_cast<int>(value);
}

} // namespace rules
