/*
 * Holds back termination signals by counting live guards: the handler either remembers the signal
 * or lets it through, and the last guard to go delivers what was remembered.
 */
#include "platform/Termination.h"

#include <atomic>
#include <csignal>
#include <mutex>

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

std::atomic<int> deferring{0};
std::atomic<int> pending{0};

void endAsAsked(int signal)
{
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void onSignal(int signal)
{
    // One signal is kept at a time: a later one replaces it.
    if (deferring.load() > 0)
        pending.store(signal);
    else
        endAsAsked(signal);
}

// Once per process, and only for the signals that would end it as they stand.
void installHandlers()
{
    static std::once_flag once;
    std::call_once(once, [] {
        for (const int signal : kSignals) {
            struct sigaction current = {};
            if (::sigaction(signal, nullptr, &current) != 0 || current.sa_handler != SIG_DFL)
                continue;
            struct sigaction deferred = {};
            deferred.sa_handler = onSignal;
            sigemptyset(&deferred.sa_mask);
            deferred.sa_flags = SA_RESTART;
            ::sigaction(signal, &deferred, nullptr);
        }
    });
}

} // namespace

DeferTermination::DeferTermination()
{
    installHandlers();
    deferring.fetch_add(1);
}

DeferTermination::~DeferTermination()
{
    // fetch_sub gives the count before the decrement, so 1 means no guard is left; exchange also
    // clears the slot for the next guard.
    if (deferring.fetch_sub(1) == 1) {
        if (const int signal = pending.exchange(0))
            endAsAsked(signal);
    }
}
