// linkora-sim: drives the simulated card of the running Linkora from the
// command line, e.g. `linkora-sim deliver 13800138000 "Hello"`. It finds the
// program by the socket in its program folder ($XDG_DATA_HOME/linkora, or
// --folder DIR as given to linkora).
#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>
#include <cstdio>

namespace {
constexpr int kWaitMs = 5000;

QString defaultFolder() {
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    if (data.isEmpty()) data = QDir::home().filePath(QStringLiteral(".local/share"));
    return QDir(data).filePath(QStringLiteral("linkora"));
}
}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList words = app.arguments().mid(1);
    QString folder = defaultFolder();
    if (words.size() >= 2 && words[0] == QLatin1String("--folder")) {
        folder = words[1];
        words = words.mid(2);
    }
    QLocalSocket socket;
    socket.connectToServer(QDir(folder).filePath(QStringLiteral("linkora-sim.sock")));
    if (!socket.waitForConnected(kWaitMs)) {
        std::fprintf(stderr, "linkora-sim: no running Linkora with a simulated card in %s (%s)\n",
                     qPrintable(QDir::toNativeSeparators(folder)), qPrintable(socket.errorString()));
        return 2;
    }
    {
        QDataStream out(&socket);
        out << words;
    }
    socket.flush();
    QDataStream in(&socket);
    bool ok = false;
    QString text;
    for (;;) {
        in.startTransaction();
        in >> ok >> text;
        if (in.commitTransaction()) break;
        if (!socket.waitForReadyRead(kWaitMs)) {
            std::fprintf(stderr, "linkora-sim: no answer\n");
            return 2;
        }
    }
    std::fprintf(ok ? stdout : stderr, "%s\n", qPrintable(text));
    return ok ? 0 : 1;
}
