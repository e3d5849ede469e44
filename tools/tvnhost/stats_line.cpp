/*
 * Turns one camera's figures into a single line of JSON text. The members that are always present
 * go in first and the conditional ones are appended after them. The dump is compact, without line
 * breaks of its own, so the newline added at the end is what separates records.
 */
#include "stats_line.h"

#include <nlohmann/json.hpp>

namespace tvnhost {

std::string StatsLine(const CameraFigures& figures) {
    // ordered_json keeps the members in the order of insertion; the plain json type would sort
    // them by name.
    nlohmann::ordered_json line = {{"camera", figures.serial},
                                   {"model", figures.model},
                                   {"elapsed_s", figures.elapsed_seconds},
                                   {"frames", figures.frames},
                                   {"fps", figures.frames_per_second},
                                   {"lost_frames", figures.lost_frames},
                                   {"overruns_queueing", figures.queue_overruns},
                                   {"overruns_reading", figures.read_overruns},
                                   {"dropped", figures.dropped},
                                   {"buffers_filled", figures.buffers_filled},
                                   {"buffers", figures.buffers},
                                   {"bytes_written", figures.bytes_written}};
    if (figures.free_disk_bytes) line["free_disk_bytes"] = *figures.free_disk_bytes;
    if (figures.device_temperature) line["device_temperature"] = *figures.device_temperature;
    // Written only when true, so a reader takes its absence as false.
    if (figures.final) line["final"] = true;
    // Invalid UTF-8 in a camera's texts is replaced rather than thrown about.
    return line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

}  // namespace tvnhost
