#pragma once

#include <QWidget>

class QPushButton;

namespace tools {

// Form3: name, version and credits; only "OK" or Enter puts it away.
class AboutWindow : public QWidget {
    Q_OBJECT

public:
    explicit AboutWindow(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QPushButton* ok_ = nullptr;
};

} // namespace tools
