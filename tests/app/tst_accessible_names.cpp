// What assistive technology is told: every control of every window has a
// name to be found and read by, and a result says what it shows.
#include "app/fonts.h"
#include "formkit/form_kit.h"
#include "tests/app/program_windows.h"
#include "tools/tool_windows.h"

#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QMenuBar>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

namespace {

QAccessibleInterface* accessible(QObject* object)
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(object);
    if (!face)
        qFatal("no accessible interface for %s", qPrintable(object->objectName()));
    return face;
}

// The controls a layout table made, in `window` itself.
QList<QWidget*> controlsOf(QWidget* window)
{
    static const QRegularExpression control("^(Text|Combo|Command|Label|Image)\\d+$");
    QList<QWidget*> controls;
    for (QWidget* widget : window->findChildren<QWidget*>())
        if (widget->window() == window && control.match(widget->objectName()).hasMatch())
            controls << widget;
    return controls;
}

// A screen reader lands on the editable part of a list; on Linux the list
// itself goes by its text.
QString spokenName(QWidget* control)
{
    if (auto* list = qobject_cast<QComboBox*>(control))
        return accessible(list->lineEdit())->text(QAccessible::Name);
    return accessible(control)->text(QAccessible::Name);
}

bool clean(const QString& name)
{
    return !name.isEmpty() && name == name.simplified() && !name.contains('&');
}

} // namespace

class AccessibleNamesTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { app::registerFontSubstitutes(); }

    // clang-format off
    void spokenCaption_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("spoken");
        QTest::newRow("plain") << "Konec" << "Konec";
        QTest::newRow("access key") << "&Tisk" << "Tisk";
        QTest::newRow("access key inside") << "O &Programu" << "O Programu";
        QTest::newRow("literal ampersand") << "Tom && Jerry" << "Tom & Jerry";
        QTest::newRow("ampersand at the end") << "Konec&" << "Konec";
        QTest::newRow("padding") << "      UČ" << "UČ";
        QTest::newRow("run of spaces") << "Zde napiš povolání tvého     hrdiny" << "Zde napiš povolání tvého hrdiny";
        QTest::newRow("empty") << "" << "";
    }
    // clang-format on

    void spokenCaption()
    {
        QFETCH(QString, caption);
        QFETCH(QString, spoken);
        QCOMPARE(formkit::spokenCaption(caption), spoken);
    }

    void everyControlHasAName_data()
    {
        QTest::addColumn<QString>("form");
        for (const QString& form : ProgramWindows::forms())
            QTest::newRow(qPrintable(form)) << form;
    }

    // Named, without access-key marks or padding; boxes and pictures each by
    // a name of their own, so that one can be told from the other.
    void everyControlHasAName()
    {
        QFETCH(QString, form);
        ProgramWindows windows;
        QWidget* window = windows.open(form);
        const QList<QWidget*> controls = controlsOf(window);
        QVERIFY(!controls.isEmpty());
        QSet<QString> boxNames;
        for (QWidget* control : controls) {
            const QString name = spokenName(control);
            QVERIFY2(clean(name), qPrintable(QString("%1: \"%2\"").arg(control->objectName(), name)));
            // Captions may repeat ("náhodný", "k%"), and speak for themselves.
            if (control->objectName().startsWith("Label") || control->objectName().startsWith("Command"))
                continue;
            QVERIFY2(!boxNames.contains(name),
                     qPrintable(QString("%1: \"%2\" twice").arg(control->objectName(), name)));
            boxNames.insert(name);
        }
        // Menu entries speak their text, without the access-key mark.
        for (QMenuBar* bar : window->findChildren<QMenuBar*>()) {
            QAccessibleInterface* menu = accessible(bar);
            QCOMPARE(menu->childCount(), bar->actions().size());
            for (int i = 0; i < menu->childCount(); ++i)
                QCOMPARE(menu->child(i)->text(QAccessible::Name), formkit::spokenCaption(bar->actions().at(i)->text()));
        }
    }

    // clang-format off
    void resultNamedAndDescribed_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("vitality"); // empty: the dice window
        QTest::addColumn<double>("draw");
        QTest::addColumn<QString>("shown");
        QTest::newRow("die") << "Form9" << "" << 0.5 << "4";
        QTest::newRow("monster") << "Form5" << "3" << 0.0 << "3";
        QTest::newRow("monster, no number") << "Form5" << "tři" << 0.0 << "";
    }
    // clang-format on

    // The name says what the label is; the description carries what it shows
    // now, and follows every new result.
    void resultNamedAndDescribed()
    {
        QFETCH(QString, form);
        QFETCH(QString, vitality);
        QFETCH(double, draw);
        QFETCH(QString, shown);
        ScriptedRandom random{0.0, draw};
        tools::ToolWindows tools(random);
        QWidget* window = nullptr;
        if (form == "Form9") {
            tools.showDice();
            window = tools.dice();
        } else {
            tools.showMonster();
            window = tools.monster();
            child<QLineEdit>(window, "Text1")->setText("1");
        }
        auto* result = child<QLabel>(window, "Label1");
        QAccessibleInterface* face = accessible(result);
        QCOMPARE(face->text(QAccessible::Name), "Výsledek");
        QCOMPARE(face->text(QAccessible::Description), "");

        child<QPushButton>(window, "Command1")->click(); // draw 0: the lowest result
        QCOMPARE(face->text(QAccessible::Description), result->text());
        QCOMPARE(result->text(), "1");
        if (!vitality.isEmpty())
            child<QLineEdit>(window, "Text1")->setText(vitality);
        child<QPushButton>(window, "Command1")->click();
        QCOMPARE(result->text(), shown);
        QCOMPARE(face->text(QAccessible::Description), shown);
        QCOMPARE(face->text(QAccessible::Name), "Výsledek");
    }
};

QTEST_MAIN(AccessibleNamesTest)
#include "tst_accessible_names.moc"
