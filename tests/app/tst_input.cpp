// What the user's keys and clicks do in every window, and that what the lists
// offer can be read in their boxes. Run at one and at two device pixels to the
// logical one.
#include "app/fonts.h"
#include "tests/app/program_windows.h"
#include "tools/tool_windows.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyleHints>
#include <QStyleOptionComboBox>
#include <QTest>

namespace {

// QLineEdit's own space between its edges and its text, each side.
constexpr int lineEditMargin = 2;

// The buttons a window's layout table made, by name.
QStringList buttonsOf(QWidget* window)
{
    QStringList names;
    for (QPushButton* button : window->findChildren<QPushButton*>())
        if (button->window() == window)
            names << button->objectName();
    names.sort();
    return names;
}

QWidgetList visibleWindows()
{
    QWidgetList shown;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible())
            shown << window;
    return shown;
}

// The room a list leaves its text: the style's edit field less the line
// edit's own margins.
int textRoom(QComboBox* list)
{
    QStyleOptionComboBox option;
    option.initFrom(list);
    option.editable = true;
    option.subControls = QStyle::SC_All;
    const QRect field = list->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, list);
    const QMargins text = list->lineEdit()->textMargins();
    return field.width() - 2 * lineEditMargin - text.left() - text.right();
}

} // namespace

class InputTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { app::registerFontSubstitutes(); }

    void listEntriesFitTheirBoxes_data();
    void listEntriesFitTheirBoxes();
    void enterPressesTheFocusedButton_data();
    void enterPressesTheFocusedButton();
    void enterInATextBoxDoesNothing_data();
    void enterInATextBoxDoesNothing();
    void noDefaultButtons();
    void hastyClicksOnANewWindowAreIgnored_data();
    void hastyClicksOnANewWindowAreIgnored();
    void confirmationFocusesPodivatEachTime();
};

void InputTest::listEntriesFitTheirBoxes_data()
{
    QTest::addColumn<QString>("list");
    QTest::newRow("race") << "Combo1";
    QTest::newRow("level") << "Combo3";
    QTest::newRow("profession") << "Combo2";
}

// Every entry and the placeholder wholly inside the box, in the box's
// specified size.
void InputTest::listEntriesFitTheirBoxes()
{
    QFETCH(QString, list);
    ProgramWindows windows;
    QWidget* main = windows.open("Form1");
    auto* combo = child<QComboBox>(main, qPrintable(list));
    const QSize specified = combo->size();
    QStringList texts{combo->currentText()};
    for (int i = 0; i < combo->count(); ++i)
        texts << combo->itemText(i);

    const int room = textRoom(combo);
    QCOMPARE(combo->lineEdit()->width(), room + 2 * lineEditMargin);
    const QFontMetrics metrics(combo->lineEdit()->font());
    for (const QString& text : texts)
        QVERIFY2(metrics.horizontalAdvance(text) <= room, qPrintable(QString("\"%1\" needs %2 px, the box has %3")
                                                                         .arg(text)
                                                                         .arg(metrics.horizontalAdvance(text))
                                                                         .arg(room)));

    QCOMPARE(combo->size(), specified);
}

void InputTest::enterPressesTheFocusedButton_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    for (const char* form : {"Form1", "Form4", "Form7", "Form9", "Form5", "Form3"}) {
        QTest::addRow("%s Return", form) << form << int(Qt::Key_Return) << int(Qt::NoModifier);
        QTest::addRow("%s keypad Enter", form) << form << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
    }
}

void InputTest::enterPressesTheFocusedButton()
{
    QFETCH(QString, form);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    const QStringList buttons = buttonsOf(ProgramWindows().open(form));
    QVERIFY(!buttons.isEmpty());
    for (const QString& name : buttons) {
        // Pressing may hide the window or open others: each press afresh.
        ProgramWindows windows;
        QWidget* window = windows.open(form);
        auto* button = child<QPushButton>(window, qPrintable(name));
        QSignalSpy clicked(button, &QPushButton::clicked);
        button->setFocus();
        QCOMPARE(window->focusWidget(), button);
        QTest::keyClick(button, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QVERIFY2(clicked.count() == 1, qPrintable(name));
    }
}

// clang-format off
void InputTest::enterInATextBoxDoesNothing_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("box");
    QTest::newRow("name") << "Form1" << "Text1";
    QTest::newRow("race") << "Form1" << "Combo1";
    QTest::newRow("level") << "Form1" << "Combo3";
    QTest::newRow("profession") << "Form1" << "Combo2";
    QTest::newRow("vitality") << "Form5" << "Text1";
}
// clang-format on

void InputTest::enterInATextBoxDoesNothing()
{
    QFETCH(QString, form);
    QFETCH(QString, box);
    ProgramWindows windows;
    QWidget* window = windows.open(form);
    QWidget* control = child(window, qPrintable(box));
    QLineEdit* edit = qobject_cast<QLineEdit*>(control);
    if (auto* list = qobject_cast<QComboBox*>(control)) {
        edit = list->lineEdit();
        // A text that is one of the entries, but for case.
        edit->setText(list->count() ? list->itemText(0).toLower() : QString("x"));
    }
    QVERIFY(edit);
    QList<QSignalSpy*> spies;
    for (QWidget* top : QApplication::topLevelWidgets())
        for (QPushButton* button : top->findChildren<QPushButton*>())
            spies << new QSignalSpy(button, &QPushButton::clicked);
    const QString text = edit->text();
    const QWidgetList shown = visibleWindows();

    edit->setFocus();
    for (auto [key, modifiers] : {std::pair{Qt::Key_Return, Qt::NoModifier}, {Qt::Key_Enter, Qt::KeypadModifier}})
        QTest::keyClick(edit, key, modifiers);
    QApplication::processEvents();
    QCOMPARE(edit->text(), text);
    QCOMPARE(visibleWindows(), shown);
    for (QSignalSpy* spy : spies)
        QCOMPARE(spy->count(), 0);
    qDeleteAll(spies);
}

// Enter and Escape act on the focused control only; the About window's OK is
// the one default button.
void InputTest::noDefaultButtons()
{
    for (const QString& form : ProgramWindows::forms()) {
        ProgramWindows windows;
        QWidget* window = windows.open(form);
        for (QPushButton* button : window->findChildren<QPushButton*>()) {
            const bool aboutOk = form == "Form3" && button->objectName() == "Command1";
            QVERIFY2(button->isDefault() == aboutOk, qPrintable(form + " " + button->objectName()));
            QVERIFY2(!button->autoDefault(), qPrintable(form + " " + button->objectName()));
        }
    }
}

// clang-format off
void InputTest::hastyClicksOnANewWindowAreIgnored_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("button");
    QTest::newRow("sub-profession, upper") << "Form4" << "Command1";
    QTest::newRow("sub-profession, lower") << "Form4" << "Command2";
    QTest::newRow("confirmation, Podívat") << "Form7" << "Command1";
    QTest::newRow("confirmation, Zpět") << "Form7" << "Command2";
}
// clang-format on

// A second click meant for "Generuj" lands on the window it opened: that
// window lets clicks through only after a double click's time; keys at once.
void InputTest::hastyClicksOnANewWindowAreIgnored()
{
    QFETCH(QString, form);
    QFETCH(QString, button);
    const int interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
    QVERIFY(interval > 0);

    for (const char* how : {"mouse", "keyboard", "mouse later"}) {
        ProgramWindows windows;
        QWidget* main = windows.open("Form1");
        child<QComboBox>(main, "Combo3")->setEditText(form == "Form4" ? "6.úroveň" : "1.úroveň");
        child<QComboBox>(main, "Combo2")->setEditText("Válečník");
        QTest::mouseClick(child<QPushButton>(main, "Command1"), Qt::LeftButton);
        QWidget* window = form == "Form4" ? static_cast<QWidget*>(&windows.program().flow().subpovolaniWindow())
                                          : windows.program().flow().confirmationWindow();
        QVERIFY(window && window->isVisible());
        auto* target = child<QPushButton>(window, qPrintable(button));
        QSignalSpy clicked(target, &QPushButton::clicked);
        if (how == QLatin1String("mouse")) {
            QTest::mouseClick(target, Qt::LeftButton);
            QTest::mouseDClick(target, Qt::LeftButton);
            QCOMPARE(clicked.count(), 0);
            QVERIFY(window->isVisible());
        } else if (how == QLatin1String("keyboard")) {
            target->setFocus();
            QTest::keyClick(target, Qt::Key_Space);
            QCOMPARE(clicked.count(), 1);
        } else {
            QTest::qWait(interval + 50);
            QTest::mouseClick(target, Qt::LeftButton);
            QCOMPARE(clicked.count(), 1);
        }
    }
}

// Dismissed with the keyboard from "Zpět", it comes back with "Podívat" in
// focus, so that Space shows the sheet rather than dismissing it again.
void InputTest::confirmationFocusesPodivatEachTime()
{
    ProgramWindows windows;
    QWidget* main = windows.open("Form1");
    child<QComboBox>(main, "Combo3")->setEditText("1.úroveň");
    auto* generate = child<QPushButton>(main, "Command1");
    for (int round = 0; round < 2; ++round) {
        generate->click();
        QWidget* window = windows.program().flow().confirmationWindow();
        QVERIFY(window && window->isVisible());
        QCOMPARE(window->focusWidget(), child(window, "Command1"));
        QTest::keyClick(window->focusWidget(), Qt::Key_Tab);
        QCOMPARE(window->focusWidget(), child(window, "Command2"));
        QTest::keyClick(window->focusWidget(), Qt::Key_Space);
        QVERIFY(!window->isVisible());
    }
    generate->click();
    QWidget* window = windows.program().flow().confirmationWindow();
    QTest::keyClick(window->focusWidget(), Qt::Key_Space);
    QVERIFY(windows.program().sheetWindow().isVisible());
}

QTEST_MAIN(InputTest)
#include "tst_input.moc"
