#pragma once

#include <QWidget>

namespace tools {

// Form6: the experience table as one fixed picture.
class ExperienceTableWindow : public QWidget {
    Q_OBJECT

public:
    explicit ExperienceTableWindow(QWidget* parent = nullptr);
};

} // namespace tools
