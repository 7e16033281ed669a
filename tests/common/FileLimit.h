#pragma once
// Runs a piece of test code in a forked child whose files cannot grow past a size limit, as on
// a full disk: SIGXFSZ is ignored there, so a write past the limit fails with EFBIG.

#include <QByteArray>

#include <functional>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace TavixTest
{

// Returns what fn returned in the child, or "<child failed>".
inline QByteArray withFileSizeLimit(rlim_t limit, const std::function<QByteArray()> &fn)
{
    int fds[2];
    if (pipe(fds) != 0) return "<child failed>";
    const pid_t pid = fork();
    if (pid < 0) return "<child failed>";
    if (pid == 0) {
        close(fds[0]);
        signal(SIGXFSZ, SIG_IGN);
        rlimit lim{};
        getrlimit(RLIMIT_FSIZE, &lim);
        lim.rlim_cur = limit;
        int status = 1;
        if (setrlimit(RLIMIT_FSIZE, &lim) == 0) {
            const QByteArray out = fn();
            status = write(fds[1], out.constData(), size_t(out.size())) == out.size() ? 0 : 1;
        }
        close(fds[1]);
        _exit(status); // no exit handlers, leak checks or Qt teardown in the child
    }
    close(fds[1]);
    QByteArray out;
    char buf[4096];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) != 0;) {
        if (n < 0) break;
        out.append(buf, n);
    }
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? out : QByteArray("<child failed>");
}

} // namespace TavixTest
