#pragma once
#include <QString>
#include <functional>

// Model code tells the user something through here instead of showing a window.
// The application installs the handler; it always runs on the main thread: a notice
// raised on another thread is queued to the main thread, or dropped when there is
// no application object.
namespace Notifier
{
using Handler = std::function<void(const QString &)>;

void setHandler(Handler handler);
void notify(const QString &message);
} // namespace Notifier
