// The card's AT port as the host sees it: an abstract Unix socket named
// "abstract:<name>" (what ModemManager's test profiles open for the port
// "abstract:<name>") and/or a
// pseudo-terminal. The port exists only while the card is present, as a USB
// card's port does: removing the card closes every connection.
#pragma once

#include <QLocalServer>
#include <QObject>
#include <QSocketNotifier>

#include <memory>
#include <vector>

#include "tools/linkora-atsim/at_card.h"

namespace atsim {

class AtServer : public QObject {
    Q_OBJECT
public:
    AtServer(AtCard& card, QString socketName, QString ptyLink, QObject* parent = nullptr);
    ~AtServer() override;
    // The pseudo-terminal's slave path, empty when none.
    QString ptyPath() const { return ptyPath_; }
    bool listening() const;

private:
    void cardPresence(bool present);
    void openPort();
    void closePort();
    void acceptSockets();
    bool openPty();
    void closePty();

    AtCard& card_;
    QString socketName_, ptyLink_, ptyPath_;
    Settings socketSettings_, ptySettings_;
    QLocalServer server_;
    struct Connection;
    std::vector<std::unique_ptr<Connection>> connections_;
    int ptyMaster_ = -1, ptySlave_ = -1;
    std::unique_ptr<QSocketNotifier> ptyNotifier_;
    std::unique_ptr<AtSession> ptySession_;
};

}  // namespace atsim
