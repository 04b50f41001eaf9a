// linkora-atsim: the simulated card behind a 3GPP AT-command port, for
// ModemManager (and anything else that speaks AT) to drive.
//
//   linkora-atsim --socket NAME [--pty LINK] [--control NAME] [--folder DIR]
//                 [--pin PIN] [--instant]
//
// NAME is an abstract Unix socket name (ModemManager's "abstract:NAME");
// LINK becomes a symbolic link to a pseudo-terminal. The control channel
// (default NAME-control) takes the commands of at_control.h. DIR holds the
// card's memory (default: a fresh temporary folder). --pin makes the SIM ask
// for that PIN (PUK 12345678); --instant takes every card delay as 0.
#include <QCoreApplication>
#include <QTemporaryDir>

#include <QSocketNotifier>

#include <unistd.h>

#include <csignal>
#include <cstdio>

#include "platform/paths.h"
#include "tools/linkora-atsim/at_control.h"
#include "tools/linkora-atsim/at_server.h"
#include "velkdev/sim/control.h"

namespace {

int g_quitPipe[2] = {-1, -1};

// Only writes a byte: the event loop quits when it reads it.
void quit(int) {
    const char b = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_quitPipe[1], &b, 1);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QString socketName, ptyLink, controlName, folder, pin;
    bool instant = false;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == QLatin1String("--socket") && hasValue) socketName = args[++i];
        else if (a == QLatin1String("--pty") && hasValue) ptyLink = args[++i];
        else if (a == QLatin1String("--control") && hasValue) controlName = args[++i];
        else if (a == QLatin1String("--folder") && hasValue) folder = args[++i];
        else if (a == QLatin1String("--pin") && hasValue) pin = args[++i];
        else if (a == QLatin1String("--instant")) instant = true;
        else {
            std::fprintf(stderr,
                         "usage: linkora-atsim --socket NAME [--pty LINK] [--control NAME] [--folder DIR] "
                         "[--pin PIN] [--instant]\n");
            return 2;
        }
    }
    if (socketName.isEmpty() && ptyLink.isEmpty()) {
        std::fprintf(stderr, "linkora-atsim: give --socket NAME or --pty LINK\n");
        return 2;
    }
    if (controlName.isEmpty()) controlName = (socketName.isEmpty() ? QStringLiteral("linkora-atsim") : socketName) +
                                             QStringLiteral("-control");
    QTemporaryDir scratch;
    if (folder.isEmpty()) folder = scratch.path();
    QString error;
    if (!paths::UseProgramFolder(folder, &error)) {
        std::fprintf(stderr, "linkora-atsim: %s\n", qPrintable(error));
        return 2;
    }
    qputenv("LINKORA_DEVICE", "sim");
    velk_sim::SetInstantTiming(instant);
    if (::pipe(g_quitPipe) != 0) return 1;
    QSocketNotifier quitter(g_quitPipe[0], QSocketNotifier::Read);
    QObject::connect(&quitter, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    std::signal(SIGTERM, quit);
    std::signal(SIGINT, quit);

    atsim::AtCard card;
    if (VELK_RESULT r = card.start()) {
        std::fprintf(stderr, "linkora-atsim: the card did not start (%u)\n", r);
        return 1;
    }
    if (!pin.isEmpty()) velk_sim::RequirePin(pin.toLocal8Bit().constData(), "12345678");
    atsim::AtServer server(card, socketName, ptyLink);
    atsim::ControlServer control(card, controlName);
    std::printf("linkora-atsim: socket %s, control %s\n", qPrintable(socketName), qPrintable(controlName));
    std::fflush(stdout);
    const int rc = app.exec();
    card.stop();
    return rc;
}
