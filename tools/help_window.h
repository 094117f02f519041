#pragma once

#include <QWidget>

namespace tools {

// Form8: a picture of the main window with captioned arrows at its parts.
class HelpWindow : public QWidget {
    Q_OBJECT

public:
    explicit HelpWindow(QWidget* parent = nullptr);
};

} // namespace tools
