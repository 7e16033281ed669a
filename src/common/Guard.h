#pragma once
#include "UserError.h"

#include <QString>
#include <exception>
#include <functional>
#include <utility>

// Every user-interface entry point and worker body runs through Guard::run, so no
// exception unwinds the event loop or terminates a thread. The application installs
// the reporter (a message box on the main thread); workers install none and read
// the text from Guard::run's result instead.
namespace Guard
{
using Reporter = std::function<void(const QString &)>;

void setReporter(Reporter reporter);
// Calls the reporter on the main thread (queued when called from another thread).
void report(const QString &message);

// Text of the exception in flight; call only inside a catch block.
QString currentExceptionText();

// Runs f; on an exception hands its text to the reporter and returns false.
template <class F> bool run(F &&f) noexcept
{
    try {
        std::forward<F>(f)();
        return true;
    } catch (...) {
        report(currentExceptionText());
        return false;
    }
}

// Runs f; on an exception stores its text in *error (no reporter) and returns false.
template <class F> bool capture(F &&f, QString *error) noexcept
{
    try {
        std::forward<F>(f)();
        return true;
    } catch (...) {
        if (error) *error = currentExceptionText();
        return false;
    }
}
} // namespace Guard
