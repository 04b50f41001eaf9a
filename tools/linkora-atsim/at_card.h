// The card behind the AT port: the simulated card of velkdev (started in
// this process on the "sim" backend, so its PIN counters, stores, network
// and calls are the same model Linkora's own simulated card uses), the
// command table every session runs, and the card-wide state the AT face
// adds: what the TE has defined (PDP contexts), the USSD network, the
// message references and captured PDUs, and the quirks switched on for tests.
//
// Card events come from the library thread as callbacks and posted
// messages; AtCard turns them, on its own thread, into unsolicited results
// for every session (the topic files define the handlers).
#pragma once

#include <QObject>
#include <QTimer>

#include <QMetaObject>

#include <atomic>
#include <deque>
#include <memory>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/winmsg.h"
#include "tools/linkora-atsim/at_session.h"
#include "velkdev/velkdev.h"

namespace atsim {

struct Reading;  // at_network.cpp

using Handler = void (*)(AtSession&, const AtCommand&, Answer&);
using CommandTable = std::map<std::string, Handler>;
// Every command the card knows, by upper-case name ("+CPIN", "E", "D").
const CommandTable& Commands();
void AddBasicCommands(CommandTable& table);    // at_basic.cpp
void AddSimCommands(CommandTable& table);      // at_sim.cpp
void AddNetworkCommands(CommandTable& table);  // at_network.cpp
void AddSmsCommands(CommandTable& table);      // at_sms.cpp
void AddVoiceCommands(CommandTable& table);    // at_voice.cpp
void AddUssdCommands(CommandTable& table);     // at_ussd.cpp

// Real-world behaviour switched on from the control channel.
struct Quirks {
    bool urcInside = false;  // unsolicited results come before a command's final result
    int simBusy = 0;         // the next n SIM commands answer +CME ERROR: 14
};

struct PdpContext {
    std::string type, apn;
};

class AtCard : public QObject, public MessageTarget {
    Q_OBJECT
public:
    explicit AtCard(QObject* parent = nullptr);
    ~AtCard() override;

    // Starts the library on the simulated card in the current program folder.
    VELK_RESULT start();
    void stop();
    bool present() const { return present_; }

    void attach(AtSession* session);
    void detach(AtSession* session);
    // Sends an unsolicited result to every session; lineFor may return ""
    // for a session that did not ask for it.
    template <class LineFor>
    void broadcast(LineFor lineFor) {
        for (AtSession* s : sessions_) {
            const std::pair<std::string, std::string> urc = lineFor(*s);
            if (!urc.first.empty()) s->unsolicited(urc.first, urc.second);
        }
    }

    Quirks& quirks() { return quirks_; }
    std::map<int, PdpContext>& contexts() { return contexts_; }
    // Runs work (a call that blocks, such as a network search) on a thread of
    // its own, then done(session, result) here, if the session still exists.
    template <class Work, class Done>
    void runAside(AtSession& session, Work work, Done done) {
        pruneWorkers();
        auto finished = std::make_shared<std::atomic<bool>>(false);
        workers_.push_back({std::thread([this, alive = session.aliveToken(), s = &session, work, done, finished] {
                                auto result = work();
                                QMetaObject::invokeMethod(this, [alive, s, done, result] {
                                    if (alive.lock()) done(*s, result);
                                }, Qt::QueuedConnection);
                                *finished = true;
                            }),
                            finished});
    }

    // SMS: the TP-MR of the next submitted message, the SUBMIT PDUs the
    // network took (hex, in order), and the references awaiting a report.
    int nextMessageReference() { return mr_ = (mr_ + 1) & 0xFF; }
    std::vector<std::string>& sentPdus() { return sentPdus_; }
    void expectReport(const std::string& number, int reference) { reports_[number].push_back(reference); }
    // The reference of the oldest report awaited for number, or -1.
    int takeReport(const std::string& number);
    // Whether a message written with +CMGW asked for a report (for +CMSS).
    void rememberReportRequest(std::uint8_t storage, int index, bool requested) {
        reportRequests_[{storage, index}] = requested;
    }
    bool reportRequested(std::uint8_t storage, int index) const {
        auto it = reportRequests_.find({storage, index});
        return it != reportRequests_.end() && it->second;
    }

    // Where the network's messages go (+CPMS <mem3>): 0 SIM, 1 card.
    std::uint8_t receiveStore = 0;
    // Class-0 messages are stored and indicated like any other (TS 27.005
    // <mt> 1); the card remembers which stored ones were class 0, so that
    // reading them gives the TE the class back.
    void rememberClass0(std::uint8_t storage, int index);
    bool isClass0(const _VELK_MESSAGE_RECORD& r) const;

    // Calls: the session whose ATD waits for the outcome.
    AtSession* dialler = nullptr;
    // The TE wants the card registered (+COPS=0 or a chosen operator).
    bool wantRegistered = true;
    // Registration status and network last reported (+CREG stat), to report
    // changes only.
    int lastRegistration = -1;
    std::string lastNetwork;

    // Events, on this object's thread. Defined in the topic files.
    void cardEvent(std::uint8_t event);                                           // at_card.cpp
    void networkChanged();                                                        // at_network.cpp
    void smsArrived(std::uint8_t storage, std::uint32_t index);                   // at_sms.cpp
    void smsReport(std::uint8_t status, const std::string& number, const std::string& time);
    void smsClass0(const std::string& sender, const std::string& text);
    void callComing(const std::string& caller);                                   // at_voice.cpp
    void callMessage(UINT msg, WPARAM wParam);
    void ussdAnswer(const _VELK_USSD_RESPONSE& answer);                            // at_ussd.cpp

signals:
    void presenceChanged(bool present);

protected:
    LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    void keepRegistered();
    void report(const Reading& r, bool lasting = false);

    std::set<AtSession*> sessions_;
    bool present_ = false;
    bool started_ = false;
    Quirks quirks_;
    std::map<int, PdpContext> contexts_;
    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> finished;
    };
    void pruneWorkers();  // joins the workers that are done
    std::vector<Worker> workers_;
    int mr_ = 0;
    std::vector<std::string> sentPdus_;
    std::map<std::string, std::deque<int>> reports_;
    std::map<std::pair<int, int>, bool> reportRequests_;
    std::map<std::pair<int, int>, std::string> class0_;  // (storage, index): what was stored there
    QTimer registrar_;

};

// Maps a library result onto a +CME ERROR number.
int CmeFor(VELK_RESULT r);
// Maps a library result onto a +CMS ERROR number.
int CmsFor(VELK_RESULT r);
// Answers a library result: OK, or the +CME error for it.
void AnswerResult(Answer& a, VELK_RESULT r);
// True (and the answer set to +CME ERROR: 14) while the SIM-busy quirk runs.
bool SimBusyQuirk(AtSession& s, Answer& a);

}  // namespace atsim
