/*
 * Holds the shared parts of the dial-up layer: an auto-reset event, link byte counters, the choice
 * of the current service, the shared error texts and the lookup of the card modem's name. Counters
 * turn a link's growing 64-bit totals into 32-bit figures counted from the last clear. Current and
 * SetService share one atomic pointer; when it is null, Current returns the simulated service.
 */
#include "platform/dialup.h"

#include <atomic>
#include <chrono>

#include "platform/dialup_sim.h"
#include "platform/registry.h"

namespace dialup {

// The flag is set under the lock and the waiter is notified after the lock is released. A Set with
// no waiter stays pending for the next Wait.
void Event::Set() {
    {
        std::lock_guard g(m_);
        signalled_ = true;
    }
    cv_.notify_one();
}

bool Event::Wait(int timeoutMs) {
    std::unique_lock g(m_);
    if (timeoutMs < 0) {
        cv_.wait(g, [this] { return signalled_; });
    } else if (!cv_.wait_for(g, std::chrono::milliseconds(timeoutMs), [this] { return signalled_; })) {
        return false;
    }
    // Clearing the flag on a successful wait makes the event auto-reset: one Set releases one
    // Wait.
    signalled_ = false;
    return true;
}

void Counters::Update(std::uint64_t tx, std::uint64_t rx) {
    // A device that was reset counts again from zero: so does the link.
    if (tx < tx_ || rx < rx_) baseTx_ = baseRx_ = 0;
    tx_ = tx;
    rx_ = rx;
}

void Counters::Clear() {
    baseTx_ = tx_;
    baseRx_ = rx_;
}

Stats Counters::Read() const {
    Stats s;
    // The difference is cut to its low 32 bits, so more than 4 GiB since the clear wraps around.
    s.bytesSent = static_cast<std::uint32_t>(tx_ - baseTx_);
    s.bytesReceived = static_cast<std::uint32_t>(rx_ - baseRx_);
    return s;
}

namespace {
std::atomic<Service*> g_service{nullptr};
}

Service& Current() {
    Service* s = g_service.load();
    return s ? *s : dialup_sim::Service();
}

void SetService(Service* service) { g_service.store(service); }

const char* StandardErrorText(std::uint32_t code) {
    static const struct {
        std::uint32_t code;
        const char* text;
    } kTexts[] = {
        {ERR_ACCESS_DENIED, "The dial-up service refused the request: permission denied."},
        {ERR_INVALID_HANDLE, "The connection handle is not valid."},
        {ERR_INVALID_PARAMETER, "The connection's settings are not valid."},
        {ERR_INVALID_NAME, "The connection name is not valid."},
        {ERR_PORT_ALREADY_OPEN, "The modem is already in use by another connection."},
        {ERR_CANNOT_FIND_ENTRY, "The connection entry could not be found."},
        {ERR_PORT_DISCONNECTED, "The connection was closed."},
        {ERR_PORT_NOT_AVAILABLE, "The modem is not available or is being used by another program."},
        {ERR_FROM_DEVICE, "The modem reported an error."},
        {ERR_LINE_BUSY, "The line is busy."},
        {ERR_NO_ANSWER, "The network did not answer."},
        {ERR_NO_CARRIER, "No carrier was detected: the network did not take the call."},
        {ERR_AUTHENTICATION_FAILURE, "The network refused the user name or password."},
        {ERR_SERVICE_UNAVAILABLE, "The dial-up service is not available on this computer."},
        {ERR_PPP_TIMEOUT, "The network did not answer the link negotiation in time."},
        {ERR_PPP_UNAVAILABLE, "This computer cannot make PPP links: the kernel lacks PPP support."},
        {ERR_PPP_LCP_TERMINATED, "The PPP link with the network could not be set up."},
    };
    for (const auto& t : kTexts)
        if (t.code == code) return t.text;
    return nullptr;
}

std::uint32_t Service::GetErrorString(std::uint32_t code, std::string* text) {
    const char* known = StandardErrorText(code);
    if (!known) return ERR_NO_TEXT;
    *text = known;
    return OK;
}

// Reads the Count of the driver's enumerated instances, takes the last instance (Count - 1) and
// reads that device's FriendlyName. A missing value or a count of zero gives an empty string.
std::string CardModemName() {
    const QString service = QStringLiteral("HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Services\\QELusbmdm6k\\Enum");
    const auto count = registry::GetDword(service, QStringLiteral("Count"));
    if (!count || *count == 0) return {};
    const auto instance = registry::GetString(service, QString::number(*count - 1));
    if (!instance) return {};
    const auto name = registry::GetString(QStringLiteral("HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Enum\\") + *instance,
                                          QStringLiteral("FriendlyName"));
    return name ? name->toStdString() : std::string();
}

Backend ChooseBackend(bool simulatedCard, bool networkManagerOnBus) {
    // The simulated card wins whatever the bus offers.
    if (simulatedCard) return Backend::Sim;
    return networkManagerOnBus ? Backend::Nm : Backend::Pppd;
}

}  // namespace dialup
