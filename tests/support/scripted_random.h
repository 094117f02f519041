#pragma once

#include "rules/random_source.h"

#include <QTest>

#include <cstddef>
#include <initializer_list>
#include <vector>

// A RandomSource that hands out exactly the draws a test scripts, and fails
// the running test when code takes one more than that.
class ScriptedRandom final : public rules::RandomSource {
public:
    // The largest double below 1.
    static constexpr double top = 0x1.fffffffffffffp-1;

    ScriptedRandom() = default;
    ScriptedRandom(std::initializer_list<double> draws) : draws_(draws) {}
    explicit ScriptedRandom(std::vector<double> draws) : draws_(std::move(draws)) {}

    void script(std::initializer_list<double> more) { draws_.insert(draws_.end(), more); }
    void script(const std::vector<double>& more) { draws_.insert(draws_.end(), more.begin(), more.end()); }

    double draw() override
    {
        if (next_ >= draws_.size()) {
            ++overdrawn_;
            QTest::qFail("more draws taken than scripted", __FILE__, __LINE__);
            return 0.0;
        }
        return draws_[next_++];
    }

    std::size_t taken() const { return next_ + overdrawn_; }
    std::size_t remaining() const { return draws_.size() - next_; }

private:
    std::vector<double> draws_;
    std::size_t next_ = 0;
    std::size_t overdrawn_ = 0;
};
