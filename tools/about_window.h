#pragma once

#include <QWidget>

namespace tools {

// Form3: name, version and credits; only "OK" or Enter puts it away.
class AboutWindow : public QWidget {
    Q_OBJECT

public:
    explicit AboutWindow(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace tools
