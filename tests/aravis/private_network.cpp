// Every process of the Aravis tests runs in a network namespace of its own, entered before
// main while the process has a single thread: its loopback interface, its fake cameras and the
// discovery of its factories are seen by no other process (a second checkout's tests, a user's
// arv-fake-gv-camera), so the tests run side by side. The tvnhost processes a test starts
// inherit the namespace.

#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "private_network.h"

namespace tvn::aravis::test {
namespace {

// The loopback interface of a new namespace is down.
bool BringLoopbackUp() {
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    bool up = ioctl(fd, SIOCGIFFLAGS, &request) == 0;
    if (up) {
        request.ifr_flags = static_cast<short>(request.ifr_flags | IFF_UP | IFF_RUNNING);
        up = ioctl(fd, SIOCSIFFLAGS, &request) == 0;
    }
    close(fd);
    return up;
}

// Root (as CI runs) enters a new network namespace directly; anyone else through a user
// namespace of their own, where the kernel allows it.
const char* EnterPrivateNetwork() {
    if (unshare(CLONE_NEWNET) != 0 && unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0) {
        // Before main, on the process's only thread.
        return std::strerror(errno);  // NOLINT(concurrency-mt-unsafe)
    }
    return BringLoopbackUp() ? nullptr : "the loopback interface cannot be brought up";
}

const char* const g_failure = EnterPrivateNetwork();

}  // namespace

const char* PrivateNetworkFailure() {
    return g_failure;
}

}  // namespace tvn::aravis::test
