#include "SearchHandOver.h"

#include "common/Guard.h"

#include <QCoreApplication>
#include <QThread>

SearchHandOver::SearchHandOver(QObject *parent) : QObject(parent)
{
    if (!parent && QCoreApplication::instance() && thread() != QCoreApplication::instance()->thread())
        moveToThread(QCoreApplication::instance()->thread());
}

void SearchHandOver::begin(QObject *receiver, Handler handler)
{
    m_generation.fetch_add(1);
    m_receiver = receiver;
    m_handler = std::move(handler);
}

void SearchHandOver::end()
{
    m_generation.fetch_add(1);
    m_receiver = nullptr;
    m_handler = nullptr;
}

void SearchHandOver::callback(void *context, int32_t address)
{
    auto *self = static_cast<SearchHandOver *>(context);
    if (!self) return;
    const uint64_t generation = self->m_generation.load();
    // Queued even on the main thread, so the receiver never runs inside a plug-in call;
    // events posted to one object are delivered in the order posted.
    QMetaObject::invokeMethod(
        self, [self, generation, address] { self->deliver(generation, address); }, Qt::QueuedConnection);
}

void SearchHandOver::deliver(uint64_t generation, int32_t address)
{
    if (generation != m_generation.load() || !m_receiver || !m_handler) return;
    const Handler handler = m_handler; // the handler may start a new search
    Guard::run([&] { handler(address); });
}
