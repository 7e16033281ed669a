#pragma once
#include "comm/tavix_plugin.h"

#include <QObject>
#include <QPointer>

#include <atomic>
#include <cstdint>
#include <functional>

// Carries the addresses a plug-in's search reports, from any of its threads, to a receiver on the
// main thread, in the order reported; reports for a receiver that no longer exists are dropped.
class SearchHandOver : public QObject
{
public:
    using Handler = std::function<void(int32_t address)>;

    // Lives on the application's main thread, whichever thread creates it.
    explicit SearchHandOver(QObject *parent = nullptr);

    // Starts a new search: later reports reach `handler` on the main thread while `receiver`
    // exists. Reports still queued from an earlier search are dropped. [main]
    void begin(QObject *receiver, Handler handler);
    // Ends the search for the receiver: reports still queued are dropped. [main]
    void end();

    // The SearchCallback handed to StartSearch, with `context` = the SearchHandOver. Only queues.
    static void callback(void *context, int32_t address);

    // The function to hand to StartSearch together with this object as context.
    static SearchCallback function() { return &SearchHandOver::callback; }

private:
    void deliver(uint64_t generation, int32_t address);

    std::atomic<uint64_t> m_generation{0};
    QPointer<QObject> m_receiver;
    Handler m_handler;
};
