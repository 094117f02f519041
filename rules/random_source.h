#pragma once

namespace rules {

// The one source of chance: every roll takes exactly one draw, 0 <= r < 1.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual double draw() = 0;
};

// One draw; one of base ... base + span - 1, each equally likely.
int rollSpan(RandomSource& random, int span, int base);

} // namespace rules
