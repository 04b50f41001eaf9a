// Lets a person drive the simulated card of the running program: the
// linkora-sim tool sends a command's words over a local socket in the
// program folder that only the owner may use, and hears what happened.
#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

class TSimControlServer : public QObject {
    Q_OBJECT
public:
    explicit TSimControlServer(QObject* parent = nullptr);
    ~TSimControlServer() override;
    // Listens at <folder>/linkora-sim.sock; false with a reason when it cannot.
    bool Listen(const QString& folder, QString* error = nullptr);
    QString SocketPath() const;
    static QString SocketName(const QString& folder);

private:
    void serve();
    QLocalServer* server_;
};
