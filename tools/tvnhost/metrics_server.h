#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace tvnhost {

// The HTTP endpoint of a grab's figures in Prometheus text, served on a thread of the HTTP
// library's own. The grab's threads never meet it: the host publishes a finished page, and
// a request takes a copy of the page published last.
class MetricsServer {
public:
    // Listens at "PORT" (on 127.0.0.1), "IPV4:PORT" or "[IPV6]:PORT"; port 0 takes a free one.
    // Throws HostError: kUsage for a text that is no such address, kMetrics when the address
    // cannot be listened on (a port taken, an address of another machine), or on a build
    // without the HTTP library.
    explicit MetricsServer(const std::string& address);
    ~MetricsServer();
    MetricsServer(const MetricsServer&) = delete;
    MetricsServer& operator=(const MetricsServer&) = delete;

    // The page served from now on at /metrics.
    void Publish(std::string page);
    // Where it listens, e.g. "http://127.0.0.1:9100/metrics".
    std::string url() const;
    uint16_t port() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace tvnhost
