#pragma once

#include "rules/random_source.h"

#include <QWidget>

class QLabel;

namespace tools {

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
