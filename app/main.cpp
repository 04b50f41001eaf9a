// Linkora: the connection manager of a 3G data card.
//
// Start-up: the single-instance lock, the splash, the long-lived windows in
// their order (the main window's creation step starts the library and posts
// the first device state), then the message loop. The main window appears
// when Timer_Start fires or earlier, when the SIM asks for its PIN or PUK.
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWindow>
#include <cstdio>
#include <exception>
#include <malloc.h>

#include "app/mainform.h"
#include "app/messagebox.h"
#include "app/startform.h"
#include "app/simcontrol_server.h"
#include "app/startup.h"
#include "widgets/skin.h"
#include "platform/endsession.h"
#include "platform/instance.h"
#include "platform/paths.h"
#include "platform/power.h"
#include "platform/starttrace.h"

namespace {
// The plain box of a second start. With LINKORA_ANSWER_BOXES set (tests of
// the running program) the text goes to standard output and is answered OK.
void plainBox(const QString& text, const QString& caption) {
    if (!qEnvironmentVariableIsEmpty("LINKORA_ANSWER_BOXES")) {
        std::printf("%s\n", text.toLocal8Bit().constData());
        std::fflush(stdout);
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok);
    box.exec();
}
}  // namespace

int main(int argc, char** argv) {
    starttrace::Mark("main");
    QApplication app(argc, argv);
    skin::ApplyToApplication();

    // 1. One instance only: the lock is held until the process ends.
    platform::SingleInstance instance(QString::fromLatin1(startup::kMutexName));
    if (instance.AlreadyExists()) {
        plainBox(QString::fromLatin1(startup::kAlreadyOpen), QString::fromLatin1(startup::kTitle));
        return 0;
    }

    QString error;
    if (!paths::InitProgramFolder(app.arguments(), &error)) {
        std::fprintf(stderr, "Linkora: %s\n", qPrintable(error));
        return 1;
    }

    starttrace::Mark("folder-ready");

    // --device NAME chooses the card's backend over LINKORA_DEVICE and
    // device.conf: "sim", "mm" (ModemManager) or "auto".
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        const QString device = args[i] == QLatin1String("--device") && i + 1 < args.size() ? args[i + 1]
                               : args[i].startsWith(QLatin1String("--device=")) ? args[i].mid(9)
                                                                                 : QString();
        if (!device.isEmpty()) qputenv("LINKORA_DEVICE", device.toLocal8Bit());
    }

    // The end of the session or SIGTERM: the card goes offline, the library
    // stops and the settings are written, without asking. Installed before
    // the windows exist; the signal is handled once the message loop runs.
    TMainform* main = nullptr;
    platform::OnEndSession([&main] {
        if (main) main->PrepareExit();
        QCoreApplication::exit(0);
    });

    // 2. The splash, painted at once.
    auto* splash = new TStartForm();
    QPointer<TStartForm> splashAlive(splash);
    splash->show();
    // The windows take a moment to make: the splash is to be on the screen
    // meanwhile, so wait (briefly) for the display to map it, then paint.
    QElapsedTimer mapping;
    mapping.start();
    while (splash->windowHandle() && !splash->windowHandle()->isExposed() && mapping.elapsed() < 250)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 25);
    splash->repaint();
    QCoreApplication::processEvents();

    // 3. The main window is shown by its own timer; the tray keeps the
    // program alive while no window is visible.
    app.setQuitOnLastWindowClosed(false);
    QApplication::setApplicationName(QString::fromLatin1(startup::kTitle));
    QApplication::setApplicationDisplayName(QString::fromLatin1(startup::kTitle));

    // 4. The windows, in order.
    std::vector<QWidget*> windows = startup::CreateWindows();
    starttrace::Mark("windows-created");
    // Making the windows leaves much freed memory in the allocator's pools:
    // give it back once the first round of events has run.
    QTimer::singleShot(0, [] { malloc_trim(0); });
    main = static_cast<TMainform*>(windows.front());
    main->OnClosed = [] { QCoreApplication::exit(0); };
    platform::PowerWatcher power(main->Handle());
    // linkora-sim drives the simulated card through this socket; without it
    // the program runs all the same.
    TSimControlServer simControl;
    simControl.Listen(paths::ProgramFolder());

    // 5. The message loop; 6. an error escaping it is shown and ends the run.
    try {
        app.exec();
    } catch (const std::exception& e) {
        ShowMessageBox(nullptr, QString::fromLocal8Bit(e.what()), 2);
    } catch (...) {
        ShowMessageBox(nullptr, QString(), 2);
    }

    // The main window's destruction step: tray icon, library, "allconfig.ran".
    main = nullptr;
    startup::DestroyWindows(windows);
    delete splashAlive.data();
    return 0;
}
