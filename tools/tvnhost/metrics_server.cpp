/*
 * Serves the page published last over HTTP by way of libmicrohttpd. The constructor turns the
 * address text into a socket address, binds and listens on it, records the port really bound and
 * then starts the daemon, which takes over the descriptor. From then on Publish and the request
 * callback meet in the page string, which a mutex guards. Builds without the library get a
 * constructor that throws.
 */
#include "metrics_server.h"

#include "host_error.h"

#if TVNHOST_HAVE_MICROHTTPD
#include <arpa/inet.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <mutex>
#include <system_error>
#include <utility>
#endif

namespace tvnhost {

#if TVNHOST_HAVE_MICROHTTPD
namespace {

// Sent with the 404 and 405 answers as well, since one path builds each response.
constexpr const char* kContentType = "text/plain; version=0.0.4; charset=utf-8";

struct ListenAddress {
    std::string host;  // as given, for the URL
    sockaddr_storage socket_address{};
    socklen_t length = 0;
};

HostError BadAddress(const std::string& text, const std::string& why) {
    return HostError(ExitCode::kUsage,
                     "--metrics: " + why + ", got '" + text + "' (PORT, IPV4:PORT or [IPV6]:PORT)");
}

// Splits the text into host and port, then fills the socket address of the matching family.
// "[::1]:9100" finds "]:" at index 4, so the host is "::1" and the port text "9100". Text with no
// colon is a port on 127.0.0.1.
ListenAddress ParseAddress(const std::string& text) {
    std::string host = "127.0.0.1";
    std::string port_text = text;
    bool six = false;
    if (text.starts_with("[")) {
        const std::size_t close = text.find("]:");
        if (close == std::string::npos) throw BadAddress(text, "an IPv6 address needs its port");
        host = text.substr(1, close - 1);
        port_text = text.substr(close + 2);
        six = true;
    } else if (const std::size_t colon = text.rfind(':'); colon != std::string::npos) {
        // Splitting at the last colon makes an unbracketed "::1:9100" the host "::1", which the
        // IPv4 parse below refuses. ":9100" leaves an empty host and is refused there too.
        host = text.substr(0, colon);
        port_text = text.substr(colon + 1);
    }
    uint16_t port = 0;
    const char* end = port_text.data() + port_text.size();
    // Parsing into a uint16_t makes 65536 a range error, and a minus sign does not parse.
    // Comparing next with end refuses trailing characters, as in "80x".
    const auto [next, error] = std::from_chars(port_text.data(), end, port);
    if (port_text.empty() || error != std::errc() || next != end) {
        throw BadAddress(text, "the port must be a whole number from 0 to 65535");
    }
    ListenAddress address;
    address.host = six ? "[" + host + "]" : host;
    if (six) {
        auto* v6 = reinterpret_cast<sockaddr_in6*>(&address.socket_address);
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(port);
        if (inet_pton(AF_INET6, host.c_str(), &v6->sin6_addr) != 1) {
            throw BadAddress(text, "not an IPv6 address");
        }
        address.length = sizeof(sockaddr_in6);
    } else {
        auto* v4 = reinterpret_cast<sockaddr_in*>(&address.socket_address);
        v4->sin_family = AF_INET;
        v4->sin_port = htons(port);
        if (inet_pton(AF_INET, host.c_str(), &v4->sin_addr) != 1) {
            throw BadAddress(text, "not an IPv4 address (a host name is not taken)");
        }
        address.length = sizeof(sockaddr_in);
    }
    return address;
}

// A socket that owns its descriptor until the HTTP library takes it.
class ListeningSocket {
public:
    ListeningSocket(const ListenAddress& address, const std::string& text) {
        const auto fail = [&](const char* what) {
            // Saved first, because building the message may change errno.
            const int error = errno;
            throw HostError(ExitCode::kMetrics, "--metrics: cannot " + std::string(what) + " " +
                                                    text + ": " +
                                                    std::generic_category().message(error));
        };
        // Close-on-exec keeps a program started by this process from inheriting the port.
        descriptor_ = socket(address.socket_address.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (descriptor_ < 0) fail("open a socket for");
        const int yes = 1;
        // Lets a restarted host bind again while connections of the previous run are still in
        // TIME_WAIT.
        setsockopt(descriptor_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        if (bind(descriptor_, reinterpret_cast<const sockaddr*>(&address.socket_address),
                 address.length) != 0) {
            // The destructor does not run for an object whose constructor throws, so the
            // descriptor is closed here.
            Close();
            fail("listen at");
        }
        if (listen(descriptor_, 16) != 0) {
            Close();
            fail("listen at");
        }
    }
    ~ListeningSocket() { Close(); }
    ListeningSocket(const ListeningSocket&) = delete;
    ListeningSocket& operator=(const ListeningSocket&) = delete;

    int get() const { return descriptor_; }
    int Release() { return std::exchange(descriptor_, -1); }
    // Asks the system for the bound port, since port 0 in the address lets the kernel choose one.
    uint16_t Port() const {
        sockaddr_storage bound{};
        socklen_t length = sizeof bound;
        getsockname(descriptor_, reinterpret_cast<sockaddr*>(&bound), &length);
        return ntohs(bound.ss_family == AF_INET6
                         ? reinterpret_cast<const sockaddr_in6*>(&bound)->sin6_port
                         : reinterpret_cast<const sockaddr_in*>(&bound)->sin_port);
    }

private:
    void Close() {
        if (descriptor_ >= 0) close(descriptor_);
        // Makes a second call harmless.
        descriptor_ = -1;
    }
    int descriptor_ = -1;
};

}  // namespace

// The lock guards page alone. The constructor sets host and port before the daemon starts, and
// they stay unchanged afterwards. Until the first Publish, a request gets status 200 with an empty
// body.
struct MetricsServer::Impl {
    std::mutex lock;
    std::string page;
    std::string host;
    uint16_t port = 0;
    MHD_Daemon* daemon = nullptr;

    // Runs on the daemon's thread. It is static because the library takes a plain function
    // pointer; self is the Impl given to MHD_start_daemon.
    static MHD_Result Answer(void* self, MHD_Connection* connection, const char* url,
                             const char* method, const char* /*version*/,
                             const char* /*upload_data*/, size_t* /*upload_size*/,
                             void** /*state*/) {
        auto* impl = static_cast<Impl*>(self);
        unsigned int status = MHD_HTTP_OK;
        std::string body;
        // HEAD goes through the same path as GET; the library sends its headers without the body.
        if (std::strcmp(method, "GET") != 0 && std::strcmp(method, "HEAD") != 0) {
            status = MHD_HTTP_METHOD_NOT_ALLOWED;
            body = "only GET\n";
        } else if (std::strcmp(url, "/metrics") != 0 && std::strcmp(url, "/") != 0) {
            status = MHD_HTTP_NOT_FOUND;
            body = "the figures are at /metrics\n";
        } else {
            // Held just for the copy, so a slow client cannot hold up Publish.
            std::lock_guard<std::mutex> guard(impl->lock);
            body = impl->page;
        }
        // The library may still be sending after this function returns and body is gone, hence its
        // own copy.
        MHD_Response* response =
            MHD_create_response_from_buffer(body.size(), body.data(), MHD_RESPMEM_MUST_COPY);
        if (response == nullptr) return MHD_NO;
        MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, kContentType);
        const MHD_Result queued = MHD_queue_response(connection, status, response);
        // Gives up this function's reference; a queued response keeps its own until it is sent.
        MHD_destroy_response(response);
        return queued;
    }
};

MetricsServer::MetricsServer(const std::string& address) : impl_(std::make_unique<Impl>()) {
    const ListenAddress parsed = ParseAddress(address);
    ListeningSocket socket(parsed, address);
    impl_->host = parsed.host;
    impl_->port = socket.Port();
    const unsigned int flags = MHD_USE_INTERNAL_POLLING_THREAD |
                               (parsed.socket_address.ss_family == AF_INET6 ? MHD_USE_IPv6 : 0);
    // The port argument is 0 because the daemon uses the socket passed in the options. Connections
    // idle for 10 seconds are closed.
    impl_->daemon = MHD_start_daemon(flags, 0, nullptr, nullptr, &Impl::Answer, impl_.get(),
                                     MHD_OPTION_LISTEN_SOCKET, socket.get(),
                                     MHD_OPTION_CONNECTION_TIMEOUT, 10U, MHD_OPTION_END);
    if (impl_->daemon == nullptr) {
        throw HostError(ExitCode::kMetrics,
                        "--metrics: the HTTP server cannot be started at " + address);
    }
    // Must follow the successful start: until here a throw leaves the descriptor to the
    // ListeningSocket destructor, and afterwards two owners would close it.
    socket.Release();  // the daemon closes it
}

MetricsServer::~MetricsServer() {
    // Stopping waits for the daemon's thread, so no callback uses the Impl when impl_ is destroyed
    // after this body.
    if (impl_->daemon != nullptr) MHD_stop_daemon(impl_->daemon);
}

void MetricsServer::Publish(std::string page) {
    std::lock_guard<std::mutex> guard(impl_->lock);
    impl_->page = std::move(page);
}

std::string MetricsServer::url() const {
    return "http://" + impl_->host + ":" + std::to_string(impl_->port) + "/metrics";
}

uint16_t MetricsServer::port() const {
    return impl_->port;
}

#else

// Empty, but defined so that unique_ptr can destroy it in this build.
struct MetricsServer::Impl {};

MetricsServer::MetricsServer(const std::string& /*address*/) {
    // No object ever comes to exist here, so the members below serve to satisfy the linker.
    throw HostError(ExitCode::kMetrics,
                    "--metrics: this build of tvnhost has no metrics endpoint (it is built "
                    "where libmicrohttpd is, on Linux)");
}

MetricsServer::~MetricsServer() = default;

void MetricsServer::Publish(std::string /*page*/) {}

std::string MetricsServer::url() const {
    return {};
}

uint16_t MetricsServer::port() const {
    return 0;
}

#endif

}  // namespace tvnhost
