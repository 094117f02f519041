#include "app/run.h"

#include "app/application_icon.h"
#include "app/fonts.h"
#include "app/platform_random.h"
#include "app/program.h"
#include "app/qt_translations.h"
#include "app/single_program.h"
#include "app/utf8_locale.h"
#include "cli/commands.h"
#include "cli/locale_text.h"
#include "cli/parse.h"
#include "printing/print_task.h"

#include <QApplication>
#include <QFileInfo>
#include <QHashFunctions>
#include <QRegularExpression>
#include <QStringList>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

namespace app {

namespace {

constexpr const char* offscreen = "offscreen";

// The platforms Qt would try, with the offscreen one behind them: landing
// there unasked means no display could be opened, where Qt itself would abort.
class PlatformChoice {
public:
    PlatformChoice(int argc, char** argv) : arguments_(argv, argv + argc)
    {
        arguments_.push_back(nullptr);
        int valueIndex = -1;
        for (int i = 1; i + 1 < argc; ++i)
            if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
                valueIndex = i + 1;
        const std::string requested =
            valueIndex > 0 ? std::string(argv[valueIndex]) : qEnvironmentVariable("QT_QPA_PLATFORM").toStdString();
        if (QString::fromStdString(requested).split(u';').contains(QLatin1String(offscreen)))
            return;
        guarded_ = true;
        list_ = (requested.empty() ? defaultPlatforms() : requested) + ';' + offscreen;
        if (valueIndex > 0)
            arguments_[static_cast<std::size_t>(valueIndex)] = list_.data();
        else
            qputenv("QT_QPA_PLATFORM", QByteArray::fromStdString(list_));
    }

    int& argc() { return argc_; }
    char** argv() { return arguments_.data(); }
    bool landedOffscreenUnasked() const
    {
        return guarded_ && QGuiApplication::platformName() == QLatin1String(offscreen);
    }

private:
    static std::string defaultPlatforms()
    {
        const bool wayland =
            qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland")
            || (qEnvironmentVariableIsEmpty("DISPLAY") && !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"));
        return wayland ? "wayland;xcb" : "xcb";
    }

    std::vector<char*> arguments_;
    int argc_ = static_cast<int>(arguments_.size()); // before the terminating null
    std::string list_;
    bool guarded_ = false;
};

// What Qt says while it looks for a display. Held back, and given on only once
// a display has opened, without Qt's notes on what it worked around: the
// platform plugins' complaints on the way to a working one, and the run-time
// folder it makes up when the session names none.
class StartupMessages {
public:
    StartupMessages() { previous_ = qInstallMessageHandler(&StartupMessages::hold); }
    ~StartupMessages() { qInstallMessageHandler(previous_); }

    void replay()
    {
        qInstallMessageHandler(previous_);
        for (const Held& message : held_)
            if (!workedAround(message))
                previous_(message.type, QMessageLogContext(nullptr, 0, nullptr, message.category.constData()),
                          message.text);
        held_.clear();
    }

private:
    struct Held {
        QtMsgType type;
        QByteArray category;
        QString text;
    };

    static bool workedAround(const Held& message)
    {
        return message.category.startsWith("qt.qpa.")
               || message.text.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set"));
    }

    static void hold(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        if (type == QtFatalMsg)
            previous_(type, context, text);
        else
            held_.append({type, QByteArray(context.category), text});
    }

    static inline QtMessageHandler previous_ = nullptr;
    static inline QList<Held> held_;
};

// The program's name as the user typed it, ready to paste into a shell.
QString shellWord(const char* typed)
{
    const QString word = QString::fromLocal8Bit(typed);
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_./+-]+$"));
    if (plain.match(word).hasMatch())
        return word;
    return QStringLiteral("'%1'").arg(QString(word).replace(u'\'', QStringLiteral("'\\''")));
}

int noDisplay(const char* typedName, const cli::LocaleText& localeText)
{
    QStringList tried;
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"})
        if (!qEnvironmentVariableIsEmpty(variable))
            tried.append(QStringLiteral("%1=%2").arg(QLatin1String(variable), qEnvironmentVariable(variable)));
    const QString where = tried.isEmpty()
                              ? QStringLiteral("proměnná DISPLAY není nastavena")
                              : QStringLiteral("nelze se připojit: %1").arg(tried.join(QStringLiteral(", ")));
    const QString program = shellWord(typedName);
    QByteArray message =
        QStringLiteral(
            "tolem: okna nemají kde se zobrazit, žádnou obrazovku nelze otevřít (%1).\n"
            "Spusťte program v grafickém prostředí, nebo bez obrazovky přes xvfb-run z balíčku xvfb:\n"
            "    xvfb-run -a %2\n"
            "Příkazy generuj, export, odkaz, kostka, zivoty, druzina a stul obrazovku nepotřebují: %2 --help\n")
            .arg(where, program)
            .toUtf8();
    message = localeText(message);
    std::fwrite(message.constData(), 1, static_cast<std::size_t>(message.size()), stderr);
    return cli::exitUsage;
}

int runWindows(int argc, char** argv, const cli::OpenWindows& request, const cli::LocaleText& localeText)
{
    PlatformChoice platform(argc, argv);
    std::optional<StartupMessages> startup(std::in_place);
    QApplication application(platform.argc(), platform.argv());
    if (platform.landedOffscreenUnasked())
        return noDisplay(argv[0], localeText);
    startup->replay();
    startup.reset();

    installCzechQtTexts(application);
    registerFontSubstitutes();
    setApplicationIcon();

    SingleProgram single(SingleProgram::currentPlace());
    Handover what{request.file, request.link};
    if (what.file)
        what.file = QFileInfo(*what.file).absoluteFilePath();
    if (single.handOver(what))
        return 0;

    int code = 0;
    {
        PlatformRandom random;
        Program program(random);
        QObject::connect(&single, &SingleProgram::handedOver, &program, [&program](const Handover& later) {
            if (later.file)
                program.openCharacterFile(*later.file);
            else if (later.link)
                program.openCharacterLink(*later.link);
            else
                program.bringForward();
        });
        // "Konec" ends at once: no window gets asked whether it may close.
        QObject::connect(&program, &Program::quitRequested, &application, [] { QCoreApplication::exit(0); });
        program.start();
        // A refused file or link leaves the windows as they start, with a note that says why.
        if (request.file)
            program.openCharacterFile(*request.file);
        if (request.link)
            program.openCharacterLink(*request.link);
        code = application.exec();
    }
    // The windows are gone; a print still under way gets a moment to be withdrawn.
    printing::PrintTask::settleAbandoned();
    return code;
}

// The sheet window draws the PDF pages; it needs an application, never a display.
int runCommandWithWidgets(const cli::Request& request, char** argv, const cli::LocaleText& localeText)
{
    qputenv("QT_QPA_PLATFORM", offscreen);
    // The pages depend on the character alone: no screen's scale or font
    // resolution (they move a line of text by a pixel), and the creation date
    // in one form ("Z", not "+01'00'") whatever the time zone.
    for (const char* screenSetting :
         {"QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_FONT_DPI", "QT_USE_PHYSICAL_DPI",
          "QT_ENABLE_HIGHDPI_SCALING", "QT_SCALE_FACTOR_ROUNDING_POLICY"})
        qunsetenv(screenSetting);
    qputenv("TZ", "UTC");
    tzset();
    // The PDF writer keeps its fonts in a hash: one order in every run, so the same seed gives the same file.
    QHashSeed::setDeterministicGlobalSeed();
    int argc = 1;
    std::optional<StartupMessages> startup(std::in_place);
    QApplication application(argc, argv);
    startup.reset();
    registerFontSubstitutes();
    PlatformRandom random;
    return cli::execute(request, random, localeText);
}

} // namespace

int run(int argc, char** argv)
{
    // Past a file size limit a write fails and is reported like any other,
    // instead of the signal ending the program without a word.
    std::signal(SIGXFSZ, SIG_IGN);
    const QByteArray argumentEncoding = cli::environmentEncoding();
    ensureUtf8CharacterType();
    const cli::LocaleText localeText(argumentEncoding);
    const cli::Request request = cli::parse(argc, argv, argumentEncoding);
    if (const auto* windows = std::get_if<cli::OpenWindows>(&request))
        return runWindows(argc, argv, *windows, localeText);
    if (cli::needsWidgets(request))
        return runCommandWithWidgets(request, argv, localeText);
    PlatformRandom random;
    return cli::execute(request, random, localeText);
}

} // namespace app
