/*
 * Sends notices for the user to one handler, held in a function-local static and guarded by a
 * mutex. notify() delivers on the main thread and queues a call through the application object
 * when raised on any other thread. Without an application, with no handler set, or when the
 * handler throws, the message goes to qWarning.
 */
#include "Notifier.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>

namespace
{
QMutex handlerMutex;
Notifier::Handler &handlerSlot()
{
    static Notifier::Handler handler;
    return handler;
}

void deliver(const QString &message)
{
    // Copied under the lock and called outside it, so a handler may call setHandler without
    // deadlocking.
    Notifier::Handler handler;
    {
        QMutexLocker lock(&handlerMutex);
        handler = handlerSlot();
    }
    try {
        if (handler)
            handler(message);
        else
            qWarning().noquote() << message;
    } catch (...) {
        qWarning().noquote() << message;
    }
}
} // namespace

namespace Notifier
{

void setHandler(Handler handler)
{
    QMutexLocker lock(&handlerMutex);
    handlerSlot() = std::move(handler);
}

void notify(const QString &message)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app) {
        // No main thread to hand it to: never call the handler from an unknown thread.
        qWarning().noquote() << message;
        return;
    }
    if (QThread::currentThread() != app->thread()) {
        QMetaObject::invokeMethod(
            app, [message] { deliver(message); }, Qt::QueuedConnection);
        return;
    }
    deliver(message);
}

} // namespace Notifier
