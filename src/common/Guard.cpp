/*
 * Delivers error messages to a replaceable reporter and turns the exception in flight into text
 * for the user. report() moves to the application's thread when called from another one. It falls
 * back to the debug log when no reporter is set or when the reporter itself throws.
 */
#include "Guard.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>

namespace
{
QMutex reporterMutex;
Guard::Reporter &reporterSlot()
{
    static Guard::Reporter reporter;
    return reporter;
}
} // namespace

namespace Guard
{

void setReporter(Reporter reporter)
{
    QMutexLocker lock(&reporterMutex);
    reporterSlot() = std::move(reporter);
}

void report(const QString &message)
{
    // The reporter shows a message box: off the main thread it is queued there.
    QCoreApplication *app = QCoreApplication::instance();
    if (app && QThread::currentThread() != app->thread()) {
        QMetaObject::invokeMethod(
            app, [message] { report(message); }, Qt::QueuedConnection);
        return;
    }
    Reporter reporter;
    {
        QMutexLocker lock(&reporterMutex);
        // Copied under the lock and called outside it, so a reporter may call setReporter or
        // report without blocking on the mutex.
        reporter = reporterSlot();
    }
    try {
        if (reporter)
            reporter(message);
        else
            qWarning().noquote() << message;
    } catch (...) {
        qWarning().noquote() << message;
    }
}

QString currentExceptionText()
{
    try {
        throw;
    } catch (const UserError &e) {
        return e.message();
    } catch (const std::bad_alloc &) {
        return QStringLiteral("Memória insuficiente.");
    } catch (const std::exception &e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return QStringLiteral("Erro desconhecido.");
    }
}

} // namespace Guard
