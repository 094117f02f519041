#pragma once

#include "rules/random_source.h"

#include <QWidget>

#include <array>

class QLabel;

namespace tools {

// What each of the window's buttons throws: one die of so many sides.
struct DieButton {
    const char* control;
    int sides;
};
inline constexpr std::array<DieButton, 2> dieButtons{{{"Command1", 6}, {"Command2", 10}}};

// Form9: throws a six- or ten-sided die, one draw per press.
class DiceWindow : public QWidget {
    Q_OBJECT

public:
    explicit DiceWindow(rules::RandomSource& random, QWidget* parent = nullptr);

private:
    void throwDie(int sides);

    rules::RandomSource& random_;
    QLabel* result_ = nullptr;
};

} // namespace tools
