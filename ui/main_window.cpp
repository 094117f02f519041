#include "ui/main_window.h"

#include "ui/forest_scene.h"
#include "ui/form_kit.h"

#include <QBitmap>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>

#include <array>

namespace ui {

namespace {

constexpr FontStyle buttonFont{"Times New Roman", 9.75, true};

// The picture, Image1 at -2400, -2760 (650 x 1000 pixels), is made before
// these so that it lies under everything else.
constexpr QRect pictureTwips(-2400, -2760, 9750, 15000);
constexpr std::array<ControlRow, 9> form1Controls{{
    {"Label3", Kind::Label, "KYR", 360, 0, 975, 375, {"Times New Roman", 15.75, true}, FixedCaption},
    {"Label4", Kind::Label, "TOLEM", 1200, 0, 1335, 375, {"Times New Roman", 14.25, true}, FixedCaption},
    {"Text1", Kind::TextBox, "<Jméno>", 240, 360, 1215, 285, {}, None, {}, "Jméno"},
    {"Combo1", Kind::ComboBox, "<Rasa>", 240, 720, 1215, 315, {}, None,
     "Elf\nHobit\nKudůk\nKroll\nČlověk\nBarbar\nTrpaslík", "Rasa"},
    {"Combo3", Kind::ComboBox, "Úroveň", 1560, 720, 975, 315, {}, None, "1.úroveň\n6.úroveň", "Úroveň"},
    {"Combo2", Kind::ComboBox, "<Povolání>", 240, 1080, 1215, 315, {}, None,
     "Válečník\nHraničář\nKouzelník\nAlchymista\nZloděj", "Povolání"},
    {"Command1", Kind::Button, "Generuj", 120, 1680, 1215, 375, buttonFont, FixedCaption},
    {"Command2", Kind::Button, "O Programu", 1440, 1680, 1215, 375, buttonFont, FixedCaption},
    {"Command3", Kind::Button, "Konec", 960, 2160, 735, 375, buttonFont, FixedCaption},
}};

constexpr QSize clientSize(px(2700), px(2715));

// The icon pointer: a small square inside a square, black on white.
QCursor iconPointer()
{
    QBitmap shape(32, 32);
    QBitmap mask(32, 32);
    shape.fill(Qt::color0);
    mask.fill(Qt::color0);
    {
        QPainter painter(&mask);
        painter.fillRect(8, 8, 16, 16, Qt::color1);
    }
    {
        QPainter painter(&shape);
        painter.setPen(Qt::color1);
        painter.drawRect(8, 8, 15, 15);
        painter.drawRect(13, 13, 5, 5);
    }
    return QCursor(shape, mask, 16, 16);
}

void setTextColour(QWidget* widget, QColor colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}

} // namespace

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent)
{
    setObjectName("Form1");
    setWindowFlags(fixedWindowFlags(false));
    setWindowTitle("Tolem 1.0");

    auto* client = new QWidget(this);
    client->setFixedSize(clientSize);
    // The classic dialog font: the placeholders fit their boxes in it.
    client->setFont(fontFor({"MS Sans Serif", 8.25, false}, client->font()));
    setCentralWidget(client);
    auto* picture = new ForestPicture(client);
    picture->setObjectName("Image1");
    picture->setAccessibleName("Les se starým stromem");
    picture->move(twipsRect(pictureTwips.x(), pictureTwips.y(), pictureTwips.width(), pictureTwips.height()).topLeft());
    const QHash<QString, QWidget*> controls = buildControls(client, form1Controls);

    setTextColour(controls["Label3"], Qt::white);
    setTextColour(controls["Label4"], QColor(224, 224, 224));

    name_ = static_cast<QLineEdit*>(controls["Text1"]);
    race_ = static_cast<QComboBox*>(controls["Combo1"]);
    profession_ = static_cast<QComboBox*>(controls["Combo2"]);
    level_ = static_cast<QComboBox*>(controls["Combo3"]);
    // The line edit inside an editable list brings its own I-beam.
    const QCursor pointer = iconPointer();
    profession_->setCursor(pointer);
    profession_->lineEdit()->setCursor(pointer);

    auto* generate = static_cast<QPushButton*>(controls["Command1"]);
    auto* about = static_cast<QPushButton*>(controls["Command2"]);
    auto* quit = static_cast<QPushButton*>(controls["Command3"]);
    connect(generate, &QPushButton::clicked, this, &MainWindow::generateClicked);
    connect(about, &QPushButton::clicked, this, &MainWindow::aboutClicked);
    connect(quit, &QPushButton::clicked, this, &MainWindow::quitClicked);

    const std::array<QWidget*, 7> tabOrder{race_, profession_, generate, about, quit, name_, level_};
    for (std::size_t i = 1; i < tabOrder.size(); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);
    race_->setFocus();

    buildMenus();
    // Fixed at the client area plus whatever height the menu bar takes; worked
    // out now, so that the window can be centred before it is first shown.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    layout()->activate();
}

void MainWindow::buildMenus()
{
    QMenu* tools = menuBar()->addMenu("&Nástroje");
    tools->setObjectName("mnuNastroje");
    const auto addItem = [this](QWidget* menu, const char* name, const QString& text, void (MainWindow::*signal)()) {
        auto* action = new QAction(text, menu);
        action->setObjectName(name);
        menu->addAction(action);
        connect(action, &QAction::triggered, this, signal);
    };
    addItem(tools, "mnuKostka", "&Kostka", &MainWindow::diceRequested);
    addItem(tools, "mnuTabulka", "&Tabulka zkušeností", &MainWindow::experienceTableRequested);
    addItem(tools, "mnuVZN", "&Výpočet životů nestvůr", &MainWindow::monsterRequested);
    // A top-level entry without items: choosing it acts at once.
    addItem(menuBar(), "mnuHelp", "&Help", &MainWindow::helpRequested);
}

rules::RunInput MainWindow::runInput() const
{
    return {name_->text().toStdString(), race_->currentText().toStdString(),
            profession_->currentText().toStdString(), level_->currentText().toStdString()};
}

void MainWindow::setRunInput(const rules::RunInput& input)
{
    name_->setText(QString::fromStdString(input.name));
    race_->setEditText(QString::fromStdString(input.race));
    profession_->setEditText(QString::fromStdString(input.profession));
    level_->setEditText(QString::fromStdString(input.level));
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // Alt+F4 or the end of the session: the same as "Konec".
    event->ignore();
    emit quitClicked();
}

} // namespace ui
