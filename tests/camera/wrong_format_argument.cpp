// Compiled by a test that expects the compiler to refuse it: a format string of the texts
// headers is an array, and the compiler's printf checking reads it still, so an argument that
// does not fit its placeholder fails the build.

#include "camera/camera_texts.h"
#include "platform/debug_log.h"

void LogsFittingArguments(int cameras, const char* mac) {
    tvn::platform::LogPrefixed(tvn::camera::texts::kNumberOfCameras, cameras);
    tvn::platform::LogPrefixed(tvn::camera::texts::kBeforeMarking, mac);
}

void LogsATextForANumber(const char* mac) {
    tvn::platform::LogPrefixed(tvn::camera::texts::kNumberOfCameras, mac);
}
