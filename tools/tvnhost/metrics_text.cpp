/*
 * Turns the figures of the cameras into one text page. A static table pairs each metric's name,
 * type and help with a function that picks its value out of a CameraFigures. MetricsText walks
 * that table on the outside and the cameras on the inside, so the samples of a metric stay
 * together under one header. An absent value travels as an empty optional and yields no line.
 */
#include "metrics_text.h"

#include <cstdint>
#include <functional>
#include <optional>

#include "fixed_text.h"

namespace tvnhost {
namespace {

// A label value with backslash, double quote and line feed escaped as the format asks.
std::string LabelValue(const std::string& text) {
    std::string escaped;
    // Goes character by character, so an added backslash is not escaped again: a"b becomes a\"b.
    for (const char c : text) {
        if (c == '\\' || c == '"') {
            escaped += '\\';
            escaped += c;
        } else if (c == '\n') {
            // Two characters, a backslash and an n; a raw line feed would end the sample line
            // early.
            escaped += "\\n";
        } else {
            escaped += c;
        }
    }
    return escaped;
}

struct Metric {
    const char* name;
    const char* type;  // "counter" or "gauge"
    // Written out unescaped, so it must hold no line feed or backslash.
    const char* help;
    // An empty result means the camera has no such value, which differs from a value of zero.
    std::function<std::optional<std::string>(const CameraFigures&)> value;
};

template <typename Number>
std::optional<std::string> Whole(Number value) {
    return std::to_string(value);
}

std::optional<std::string> Real(double value) {
    return Shortest(value);
}

// Built on the first call and shared by later ones; C++ makes that initialisation thread-safe. The
// order of the entries is the order on the page, and a new metric needs just a new entry.
const std::vector<Metric>& Metrics() {
    static const std::vector<Metric> metrics = {
        {"tvnhost_frames_total", "counter", "Images read from the camera.",
         [](const CameraFigures& f) { return Whole(f.frames); }},
        {"tvnhost_lost_frames_total", "counter",
         "Frames the camera sent while no buffer was queued (while grabbing: missing between "
         "the time stamps).",
         [](const CameraFigures& f) { return Whole(f.lost_frames); }},
        {"tvnhost_queue_overruns_total", "counter",
         "Buffer queueings that had to wait for a free buffer.",
         [](const CameraFigures& f) { return Whole(f.queue_overruns); }},
        {"tvnhost_read_overruns_total", "counter", "Image reads that had to wait for an image.",
         [](const CameraFigures& f) { return Whole(f.read_overruns); }},
        {"tvnhost_dropped_frames_total", "counter", "Images read but not saved.",
         [](const CameraFigures& f) { return Whole(f.dropped); }},
        {"tvnhost_written_bytes_total", "counter", "Bytes of image files written.",
         [](const CameraFigures& f) { return Whole(f.bytes_written); }},
        {"tvnhost_frames_per_second", "gauge", "Images read per second, over the last second.",
         [](const CameraFigures& f) { return Real(f.frames_per_second); }},
        {"tvnhost_buffers_filled", "gauge", "Filled images waiting for the reader.",
         [](const CameraFigures& f) { return Whole(f.buffers_filled); }},
        {"tvnhost_buffers", "gauge", "Image buffers of the grab.",
         [](const CameraFigures& f) { return Whole(f.buffers); }},
        {"tvnhost_free_disk_bytes", "gauge", "Free space where the images are written.",
         [](const CameraFigures& f) -> std::optional<std::string> {
             // Tests for presence, not for zero: a full disk with 0 bytes free is still reported
             // as 0. The return type is spelled out because the two returns differ in type.
             if (!f.free_disk_bytes) return std::nullopt;
             return Whole(*f.free_disk_bytes);
         }},
        {"tvnhost_device_temperature_celsius", "gauge", "The camera's DeviceTemperature.",
         [](const CameraFigures& f) -> std::optional<std::string> {
             if (!f.device_temperature) return std::nullopt;
             return Real(*f.device_temperature);
         }},
        {"tvnhost_elapsed_seconds", "gauge", "Time since the grab started.",
         [](const CameraFigures& f) { return Real(f.elapsed_seconds); }},
    };
    return metrics;
}

}  // namespace

std::string MetricsText(const std::vector<CameraFigures>& cameras) {
    std::string text;
    // The format wants all lines of a metric in one group, hence metrics outside and cameras
    // inside.
    for (const Metric& metric : Metrics()) {
        std::string samples;
        for (const CameraFigures& camera : cameras) {
            const std::optional<std::string> value = metric.value(camera);
            if (!value) continue;
            // Gives a line such as tvnhost_frames_total{camera="A1",model="M2"} 120, ended by a
            // line feed as the format requires.
            samples += std::string(metric.name) + "{camera=\"" + LabelValue(camera.serial) +
                       "\",model=\"" + LabelValue(camera.model) + "\"} " + *value + "\n";
        }
        // Leaves out the header of a metric without samples. With two cameras of which one reports
        // a temperature, that metric has its header and one sample; with no cameras the whole text
        // is empty.
        if (samples.empty()) continue;
        text += std::string("# HELP ") + metric.name + " " + metric.help + "\n# TYPE " +
                metric.name + " " + metric.type + "\n" + samples;
    }
    return text;
}

}  // namespace tvnhost
