// A character's link on the desktop: the sheet's two link items where the
// site's address is known, the QR window whose code a real decoder reads as
// the link, and a link dropped or pasted on either window opening the character.

#include "app/fonts.h"
#include "character/link.h"
#include "character/link_deflate.h"
#include "rules/character_run.h"
#include "rules/mersenne_source.h"
#include "sharing/character_sharing.h"
#include "sharing/link_window.h"
#include "tests/support/flow_session.h"

#include <QAction>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

Q_DECLARE_METATYPE(rules::RunInput)

namespace {

const QString address = QStringLiteral("https://tolem.example.org/");

character::SavedCharacter finished(const rules::RunInput& input, std::uint64_t seed)
{
    rules::MersenneSource random(seed);
    return {rules::runCharacter(input, std::nullopt, random).postava, input};
}

// Sixty characters of four bytes each, which compress worst: the longest link.
std::string longestName()
{
    std::string name;
    for (char32_t c = 0x1F600; c < 0x1F600 + 60; ++c)
        name += QString::fromUcs4(&c, 1).toStdString();
    return name;
}

// A session showing `saved` on its sheet, with the address set or not.
void show(FlowSession& session, const character::SavedCharacter& saved, const QString& siteAddress)
{
    session.program->sharing().setSiteAddress(siteAddress);
    session.flow().takeCharacter(saved.postava, saved.run);
    session.sheet().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&session.sheet()));
}

QString linkOf(const character::SavedCharacter& saved)
{
    return QString::fromStdString(character::characterLink(address.toStdString(), saved));
}

// What zbarimg reads in the picture; empty when it finds no code.
QString decoded(const QImage& picture)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("kod.png");
    if (!picture.save(path))
        return {};
    QProcess zbar;
    zbar.start("zbarimg", {"--raw", "-q", path});
    if (!zbar.waitForFinished(30000))
        return {};
    return QString::fromUtf8(zbar.readAllStandardOutput()).trimmed();
}

QMessageBox* note()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->objectName() == "sharingProblemBox" && window->isVisible())
            return static_cast<QMessageBox*>(window);
    return nullptr;
}

} // namespace

class LinkSharingTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void linkItemsNeedTheAddress_data();
    void linkItemsNeedTheAddress();
    void qrWindowShowsAndCopiesTheLink_data();
    void qrWindowShowsAndCopiesTheLink();
    void qrWindowFollowsTheCharacter();
    void qrCodeHoldsTheLongestLink();
    void linkTooLongForQrIsNoted();
    void linkOpensWhereverItComes_data();
    void linkOpensWhereverItComes();
    void refusedLinkChangesNothing_data();
    void refusedLinkChangesNothing();
};

void LinkSharingTest::initTestCase()
{
    app::registerFontSubstitutes();
}

void LinkSharingTest::init()
{
    QApplication::clipboard()->clear();
}

void LinkSharingTest::linkItemsNeedTheAddress_data()
{
    QTest::addColumn<QString>("siteAddress");
    QTest::newRow("known") << address;
    QTest::newRow("none") << QString();
}

// Without an address nothing on the sheet offers a link, neither the menu nor a key.
void LinkSharingTest::linkItemsNeedTheAddress()
{
    QFETCH(QString, siteAddress);
    FlowSession session;
    const character::SavedCharacter saved = finished({"Jan", "Elf", "Kouzelník", "1.úroveň"}, 3);
    show(session, saved, siteAddress);
    auto* menu = session.sheet().findChild<QMenu*>("sheetMenu");
    QVERIFY(menu);
    for (const char* name : {"mnuKopirovatOdkaz", "mnuUkazatKodQr"}) {
        QAction* item = session.sheet().findChild<QAction*>(name);
        QVERIFY(item);
        QCOMPARE(menu->actions().contains(item), !siteAddress.isEmpty());
    }
    session.sheet().findChild<QAction*>("mnuKopirovatOdkaz")->trigger();
    QCOMPARE(QApplication::clipboard()->text(), siteAddress.isEmpty() ? QString() : linkOf(saved));
}

void LinkSharingTest::qrWindowShowsAndCopiesTheLink_data()
{
    QTest::addColumn<rules::RunInput>("input");
    QTest::newRow("short name") << rules::RunInput{"Jan", "Elf", "Kouzelník", "1.úroveň"};
    QTest::newRow("longest link") << rules::RunInput{longestName(), "Trpaslík", "Válečník", "6.úroveň"};
}

// The code on screen, at the size the window shows it, reads as the link,
// which the window shows and copies, and which opens the same character.
void LinkSharingTest::qrWindowShowsAndCopiesTheLink()
{
    QFETCH(rules::RunInput, input);
    const character::SavedCharacter saved = finished(input, 5);
    FlowSession session;
    show(session, saved, address);
    session.sheet().findChild<QAction*>("mnuUkazatKodQr")->trigger();
    sharing::LinkWindow* window = nullptr;
    QTRY_VERIFY((window = session.program->sharing().linkWindow()) && window->isVisible());

    const QString link = linkOf(saved);
    QVERIFY(link.size() <= 1000);
    QCOMPARE(window->link(), link);
    QCOMPARE(window->findChild<QLineEdit*>("txtOdkaz")->text(), link);
    QCOMPARE(decoded(window->code()->grab().toImage()), link);
    QVERIFY(!window->code()->accessibleName().isEmpty());
    QCOMPARE(window->code()->accessibleDescription(), link);

    QTest::mouseClick(window->findChild<QPushButton*>("btnKopirovatOdkaz"), Qt::LeftButton);
    QCOMPARE(QApplication::clipboard()->text(), link);
    QApplication::clipboard()->clear();
    session.sheet().findChild<QAction*>("mnuKopirovatOdkaz")->trigger();
    QCOMPARE(QApplication::clipboard()->text(), link);

    const character::ReadResult read = character::readCharacterLink(link.toStdString());
    QVERIFY(read.character);
    COMPARE_POSTAVA(read.character->postava, saved.postava);
}

// A window left open shows the link of the character on the sheet, not of an older one.
void LinkSharingTest::qrWindowFollowsTheCharacter()
{
    FlowSession session;
    show(session, finished({"Jan", "Elf", "Kouzelník", "1.úroveň"}, 3), address);
    session.sheet().findChild<QAction*>("mnuUkazatKodQr")->trigger();
    QTRY_VERIFY(session.program->sharing().linkWindow());
    const character::SavedCharacter next = finished({"Eva", "Hobit", "Zloděj", "1.úroveň"}, 4);
    session.flow().takeCharacter(next.postava, next.run);
    QCOMPARE(session.program->sharing().linkWindow()->link(), linkOf(next));
}

// The one constant the front ends test against: a link of that length makes a
// code, one byte more makes none, and neither throws.
void LinkSharingTest::qrCodeHoldsTheLongestLink()
{
    sharing::QrCodeView view;
    const QString longest = address + "#p2." + QString(int(character::qrLongestLink) - address.size() - 4, u'A');
    QVERIFY(view.setText(longest));
    QVERIFY(!view.modules().empty());
    QVERIFY(!view.setText(longest + u'A'));
    QVERIFY(view.modules().empty());
}

// A name of a thousand four-byte letters (made before names had a limit):
// the window notes that the character is too long for a QR code and still
// shows and copies the link; a paste of such a link while it is open too.
void LinkSharingTest::linkTooLongForQrIsNoted()
{
    std::string name;
    for (char32_t c = 0x10000; c < 0x10000 + 1000; ++c)
        name += QString::fromUcs4(&c, 1).toStdString();
    const character::SavedCharacter saved = finished({name, "Elf", "Hraničář", "6.úroveň"}, 5);
    const QString link = linkOf(saved);
    QVERIFY(std::size_t(link.size()) > character::qrLongestLink);
    FlowSession session;
    show(session, finished({"Jan", "Elf", "Kouzelník", "1.úroveň"}, 3), address);
    session.sheet().findChild<QAction*>("mnuUkazatKodQr")->trigger();
    sharing::LinkWindow* window = nullptr;
    QTRY_VERIFY((window = session.program->sharing().linkWindow()) && window->isVisible());
    QVERIFY(window->code()->isVisible());
    QVERIFY(!window->note()->isVisible());

    QApplication::clipboard()->setText(link);
    session.sheet().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&session.sheet()));
    QTest::keyClick(&session.sheet(), Qt::Key_V, Qt::ControlModifier);
    COMPARE_POSTAVA(session.postava(), saved.postava);
    QCOMPARE(window->link(), link);
    QVERIFY(window->note()->isVisible());
    QCOMPARE(window->note()->text(),
             QString::fromUtf8(character::qrTooLong.data(), qsizetype(character::qrTooLong.size())));
    QVERIFY(!window->code()->isVisible());
    QApplication::clipboard()->clear();
    QTest::mouseClick(window->findChild<QPushButton*>("btnKopirovatOdkaz"), Qt::LeftButton);
    QCOMPARE(QApplication::clipboard()->text(), link);
}

void LinkSharingTest::linkOpensWhereverItComes_data()
{
    QTest::addColumn<QString>("how");    // "drop" (as an address) or "drop text" or "paste"
    QTest::addColumn<QString>("target"); // "main" or "sheet", then the control
    QTest::newRow("dropped on the main window") << "drop"
                                                << "main Form1";
    QTest::newRow("dropped on the name box") << "drop"
                                             << "main Text1";
    QTest::newRow("dropped as text on the sheet") << "drop text"
                                                  << "sheet clientArea";
    QTest::newRow("pasted in the name box") << "paste"
                                            << "main Text1";
    QTest::newRow("pasted on a button") << "paste"
                                        << "main Command1";
    QTest::newRow("pasted on a sheet box") << "paste"
                                           << "sheet Text1";
    QTest::newRow("pasted as a mail program wrapped it, with a full stop") << "paste wrapped"
                                                                           << "main Command1";
}

void LinkSharingTest::linkOpensWhereverItComes()
{
    QFETCH(QString, how);
    QFETCH(QString, target);
    const character::SavedCharacter saved = finished({"Ďobřinka z Lhoty", "Kudůk", "Alchymista", "6.úroveň"}, 9);
    const QString link = linkOf(saved);
    FlowSession session;
    show(session, finished({"Jan", "Elf", "Kouzelník", "1.úroveň"}, 3), QString());

    const QStringList parts = target.split(' ');
    QWidget* window = parts[0] == "main" ? static_cast<QWidget*>(&session.main()) : &session.sheet();
    QWidget* control = window->objectName() == parts[1] ? window : window->findChild<QWidget*>(parts[1]);
    QVERIFY(control);
    if (how.startsWith("paste")) {
        QApplication::clipboard()->setText(how == "paste" ? link : link.left(60) + "\r\n" + link.mid(60) + ".");
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        control->setFocus();
        QTest::keyClick(control, Qt::Key_V, Qt::ControlModifier);
    } else {
        QMimeData data;
        if (how == "drop")
            data.setUrls({QUrl(link)});
        data.setText(link);
        const QPoint at = control->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(control, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(control, &drop);
    }
    QVERIFY(!note());
    COMPARE_POSTAVA(session.postava(), saved.postava);
    QCOMPARE(session.main().runInput().name, saved.run.name);
    QVERIFY(session.sheet().isVisible());
}

void LinkSharingTest::refusedLinkChangesNothing_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("control"); // where it is pasted on the main window
    QTest::addColumn<QString>("message"); // empty: no note, the text is pasted as text
    const QString foreign = QStringLiteral("Odkaz nelze otevřít: není to odkaz na postavu.");
    QTest::newRow("damaged") << address + "#p1.AAAA"
                             << "Text1"
                             << "Odkaz nelze otevřít: je poškozený nebo neúplný.";
    QTest::newRow("damaged, #P in capitals") << address + "#P2.AAAA"
                                             << "Text1"
                                             << "Odkaz nelze otevřít: je poškozený nebo neúplný.";
    QTest::newRow("newer") << address + "#p3.AAAA"
                           << "Text1"
                           << "Odkaz nelze otevřít: je z novější verze programu (verze odkazu 3, tento program zná "
                              "nejvýše 2).";
    QTest::newRow("another address, in the name box") << "https://example.org/"
                                                      << "Text1" << QString();
    QTest::newRow("another address, on a button") << "https://example.org/#napoveda"
                                                  << "Command1" << foreign;
    QTest::newRow("a word, on a button") << "Ahoj"
                                         << "Command1" << foreign;
    QTest::newRow("a name longer than a name may be") << QString(61, u'a') << "Text1" << QString();
}

// A paste into the name box: a damaged character link is refused with the
// reason, a plain address is pasted as the text it is. A paste on a control
// that takes no text is refused with the reason when it is no link.
void LinkSharingTest::refusedLinkChangesNothing()
{
    QFETCH(QString, text);
    QFETCH(QString, control);
    QFETCH(QString, message);
    FlowSession session;
    const character::SavedCharacter shown = finished({"Jan", "Elf", "Kouzelník", "1.úroveň"}, 3);
    show(session, shown, address);
    QApplication::clipboard()->setText(text);
    auto* name = session.main().findChild<QLineEdit*>("Text1");
    auto* target = session.main().findChild<QWidget*>(control);
    session.main().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&session.main()));
    name->selectAll();
    target->setFocus();
    QTest::keyClick(target, Qt::Key_V, Qt::ControlModifier);

    COMPARE_POSTAVA(session.postava(), shown.postava);
    if (message.isEmpty()) {
        QVERIFY(!note());
        // Whatever the name box takes, up to the longest name.
        QCOMPARE(name->text(), text.size() > 60 ? QString("Jan") : text);
        return;
    }
    QTRY_VERIFY(note());
    QCOMPARE(note()->text(), message);
    QCOMPARE(name->text(), QString("Jan"));
}

QTEST_MAIN(LinkSharingTest)
#include "tst_links.moc"
