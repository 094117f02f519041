#include "ui/main_window.h"

#include "character/name.h"
#include "forest/forest_scene.h"
#include "forest/main_window_geometry.h"
#include "formkit/font_styles.h"
#include "formkit/form_kit.h"
#include "rules/vocabulary.h"

#include <QBitmap>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QValidator>

#include <array>

namespace ui {

namespace {

// Stops taking characters at the longest name, counted in code points as
// every front end counts them (a line edit's own limit counts UTF-16 units).
class NameLength final : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override
    {
        return character::nameProblem(input.toStdString()).empty() ? Acceptable : Invalid;
    }
};

using formkit::ControlRow;
using formkit::Kind;
using enum formkit::Option;
namespace font = formkit::font;

// The picture, Image1, is made before these so that it lies under everything else.
constexpr std::array<ControlRow, 9> form1Controls{{
    {"Label3", Kind::Label, "KYR", 360, 0, 975, 375, {"Times New Roman", 15.75, true}, FixedCaption},
    {"Label4", Kind::Label, "TOLEM", 1200, 0, 1335, 375, {"Times New Roman", 14.25, true}, FixedCaption},
    {"Text1", Kind::TextBox, rules::noName, 240, 360, 1215, 285, {}, {}, {}, "Jméno"},
    {"Combo1", Kind::ComboBox, "<Rasa>", 240, 720, 1215, 315, {}, {}, &rules::raceNames, "Rasa"},
    {"Combo3", Kind::ComboBox, "Úroveň", 1560, 720, 975, 315, {}, {}, &rules::levelNames, "Úroveň"},
    {"Combo2", Kind::ComboBox, "<Povolání>", 240, 1080, 1215, 315, {}, {}, &rules::professionNames, "Povolání"},
    {"Command1", Kind::Button, "Generuj", 120, 1680, 1215, 375, font::serifButton, FixedCaption},
    {"Command2", Kind::Button, "O Programu", 1440, 1680, 1215, 375, font::serifButton, FixedCaption},
    {"Command3", Kind::Button, "Konec", 960, 2160, 735, 375, font::serifButton, FixedCaption},
}};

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
    setWindowFlags(formkit::fixedWindowFlags(false));
    // A fixed text of the window as designed, not the program's version.
    setWindowTitle("Tolem 1.0");

    auto* client = new QWidget(this);
    client->setFixedSize(forest::mainClientSize);
    // The classic dialog font: the placeholders fit their boxes in it.
    client->setFont(formkit::fontFor(font::sans, client->font()));
    setCentralWidget(client);
    auto* picture = new forest::ForestPicture(client);
    picture->setObjectName("Image1");
    picture->setAccessibleName("Les se starým stromem");
    picture->move(forest::forestPictureOffset);
    const formkit::Controls controls = formkit::buildControls(client, form1Controls);

    setTextColour(controls.get<QLabel>("Label3"), Qt::white);
    setTextColour(controls.get<QLabel>("Label4"), QColor(224, 224, 224));

    name_ = controls.get<QLineEdit>("Text1");
    name_->setValidator(new NameLength(name_));
    race_ = controls.get<QComboBox>("Combo1");
    profession_ = controls.get<QComboBox>("Combo2");
    level_ = controls.get<QComboBox>("Combo3");
    // The line edit inside an editable list brings its own I-beam.
    const QCursor pointer = iconPointer();
    profession_->setCursor(pointer);
    profession_->lineEdit()->setCursor(pointer);

    auto* generate = controls.get<QPushButton>("Command1");
    auto* about = controls.get<QPushButton>("Command2");
    auto* quit = controls.get<QPushButton>("Command3");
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
    return {name_->text().toStdString(), race_->currentText().toStdString(), profession_->currentText().toStdString(),
            level_->currentText().toStdString()};
}

void MainWindow::setRunInput(const rules::RunInput& input)
{
    name_->setText(QString::fromStdString(input.name));
    race_->setEditText(QString::fromStdString(input.race));
    profession_->setEditText(QString::fromStdString(input.profession));
    level_->setEditText(QString::fromStdString(input.level));
    // A text longer than its box shows its beginning, as on the sheet.
    for (QLineEdit* box : {name_, race_->lineEdit(), profession_->lineEdit(), level_->lineEdit()})
        box->setCursorPosition(0);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // Alt+F4 or the end of the session: the same as "Konec".
    event->ignore();
    emit quitClicked();
}

} // namespace ui
