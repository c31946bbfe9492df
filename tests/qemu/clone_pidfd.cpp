// Starts a child with clone(CLONE_PIDFD), as Qt 6's QProcess does on Linux, and reports whether
// that works. qemu-user 7.2 (Debian 12) refuses the flag with EINVAL, so under it no QProcess
// starts anything; scripts/cross-test.sh runs this through the emulator to tell.
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

int child(void*) {
    _exit(0);
}

}  // namespace

int main() {
    alignas(16) static char stack[64 * 1024];
    int pidfd = -1;
    const int pid = clone(child, stack + sizeof stack, CLONE_PIDFD | SIGCHLD, nullptr, &pidfd);
    if (pid < 0) {
        std::printf("clone(CLONE_PIDFD) fails: %s\n", std::strerror(errno));
        return 1;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    close(pidfd);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
}
