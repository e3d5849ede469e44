/*
 * Collects a line byte by byte; in_line_ and length_ carry an unfinished line from one call to the
 * next.
 */
#include "gpstime/nmea_line_reader.h"

namespace tvn::gpstime {

bool NmeaLineReader::Take(uint8_t byte, std::string_view& line) {
    if (byte == '\r' || byte == '\n') {
        // After CR LF the LF finds in_line_ cleared, so the line is reported once.
        const bool complete = in_line_ && length_ > 0;
        in_line_ = false;
        // The view points into line_, so it must be used before further bytes overwrite it.
        if (complete) line = std::string_view(line_.data(), length_);
        length_ = 0;
        return complete;
    }
    if (byte == '$') {
        in_line_ = true;
        length_ = 0;
    } else if (!in_line_) {
        return false;
    } else if (byte < 0x20 || byte > 0x7E || length_ == line_.size()) {
        in_line_ = false;  // binary or overlong: skipped to the line's end
        length_ = 0;
        return false;
    }
    line_[length_++] = static_cast<char>(byte);
    return false;
}

}  // namespace tvn::gpstime
