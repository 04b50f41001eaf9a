// Lets a person drive the simulated card of the running program: the
// linkora-sim tool sends a command's words over a local socket in the
// program folder that only the owner may use, and hears what happened.
// A plain Unix socket watched by the event loop: Qt's socket classes would
// load the whole network library into every start for this one job.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <memory>
#include <vector>

class QSocketNotifier;

class TSimControlServer : public QObject {
    Q_OBJECT
public:
    explicit TSimControlServer(QObject* parent = nullptr);
    ~TSimControlServer() override;
    // Listens at <folder>/linkora-sim.sock; false with a reason when it cannot.
    bool Listen(const QString& folder, QString* error = nullptr);
    QString SocketPath() const { return path_; }
    static QString SocketName(const QString& folder);

private:
    struct Client;
    void accept();
    void read(Client* client);
    void drop(Client* client);

    int fd_ = -1;
    QString path_;
    QSocketNotifier* listener_ = nullptr;
    std::vector<std::unique_ptr<Client>> clients_;
};
