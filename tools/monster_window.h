#pragma once

#include "rules/random_source.h"

#include <QWidget>

class QLabel;
class QLineEdit;

namespace tools {

// Form5: a monster's hit points from its vitality, one draw per press.
class MonsterWindow : public QWidget {
    Q_OBJECT

public:
    explicit MonsterWindow(rules::RandomSource& random, QWidget* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void generate();

    rules::RandomSource& random_;
    QLineEdit* vitality_ = nullptr;
    QLabel* result_ = nullptr;
    QString placeholder_; // what the box holds at first
};

} // namespace tools
