#include "timesource/time_source_manager.h"

#include <string>
#include <utility>

#include "platform/debug_output.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "timesource/time_code.h"
#include "timesource/timesource_texts.h"

using tvn::platform::CriticalSectionLock;
using tvn::platform::DebugOutput;
using tvn::platform::RegistryKey;

namespace texts = tvn::timesource::texts;

namespace {

// The registry value's size, with its terminating zero.
constexpr std::size_t kTimeSourceNameBytes = 260;

int32_t ReadNumber(const RegistryKey* key, const char* name) {
    if (key == nullptr) return 0;
    return static_cast<int32_t>(key->ReadDword(name).value_or(0));
}

int32_t TimeCodeFrameRateOf(int32_t mode) {
    switch (mode) {
        case 0:
            return 30;
        case 1:
            return 20;
        default:
            return 24;
    }
}

}  // namespace

TimeSourceManager::TimeSourceManager() {
    timebase_.AttachSharedTimebase();
}

TimeSourceManager::~TimeSourceManager() {
    Drop();
}

void TimeSourceManager::Load() {
    std::string choice = texts::kSystemClock;
    const auto key = RegistryKey::CreateOrOpen(tvn::platform::RegistryRoot::kCurrentUser,
                                               tvn::platform::Utf16ToAnsi(registry_base_path_),
                                               tvn::platform::RegistryAccess::kReadWrite);
    if (!key) {
        DebugOutput(texts::kNoTimeSourceKey);
    } else if (auto name = key->ReadExpandedString(texts::kTimeSourceValue, kTimeSourceNameBytes);
               name && !name->empty()) {
        choice = std::move(*name);
        DebugOutput(texts::kTimeSourceNamed + choice);
    }

    // A plug-in of an earlier start goes (uninitialised first) before the new one is
    // initialised; the new one is loaded before that, so that the same library stays loaded and
    // keeps its state across the swap. Back to "System", nothing is left of the earlier one.
    std::shared_ptr<CTimeStamp> source;
    if (choice != texts::kSystemClock) {
        source = std::make_shared<CTimeStamp>(tvn::platform::AnsiToUtf16(choice));
    }
    Drop();
    if (source && !source->IsLoaded()) {
        DebugOutput(texts::kTimeSourceNotLoaded);
    } else if (source) {
        source->SetRegistryBasePath(tvn::platform::Utf16ToAnsi(registry_base_path_));
        if (source->Initialize()) {
            Replace(std::move(source), true);
        } else {
            DebugOutput(texts::kTimeSourceNotInitialised);
        }
    }

    time_offset_ = ReadNumber(key.get(), texts::kTimeOffsetValue);
    time_code_offset_ = ReadNumber(key.get(), texts::kTimeCodeOffsetValue);
    time_code_frame_rate_ = TimeCodeFrameRateOf(ReadNumber(key.get(), texts::kTimeCodeModeValue));
}

CTimeStamp* TimeSourceManager::TimeSource() const {
    CriticalSectionLock lock(time_source_lock_);
    return time_source_.get();
}

std::shared_ptr<CTimeStamp> TimeSourceManager::Current() const {
    CriticalSectionLock lock(time_source_lock_);
    return time_source_;
}

void TimeSourceManager::Replace(std::shared_ptr<CTimeStamp> next, bool initialised) {
    std::shared_ptr<CTimeStamp> previous;
    bool previous_initialised = false;
    {
        CriticalSectionLock lock(time_source_lock_);
        previous = std::exchange(time_source_, std::move(next));
        previous_initialised = std::exchange(time_source_initialised_, initialised);
    }
    if (previous && previous_initialised) previous->Uninitialize();
    // `previous` is released here; a query that still holds it destroys it when done.
}

void TimeSourceManager::Uninitialize() {
    std::shared_ptr<CTimeStamp> source;
    {
        CriticalSectionLock lock(time_source_lock_);
        source = time_source_;
        time_source_initialised_ = false;
    }
    if (source) source->Uninitialize();
}

void TimeSourceManager::ClearEvents() {
    if (const auto source = Current()) source->ClearEvents();
}

void TimeSourceManager::Stamp(ImageHeader& header, uint8_t* data) {
    StampWithTimebase(header);
    ProcessWithTimeSource(&header);
    if (const int32_t offset = time_offset_; offset != 0) ApplyTimeOffset(header, offset);
    if (const int32_t offset = time_code_offset_; offset != 0) {
        AdjustTimeCode(data, offset, time_code_frame_rate_);
    }
}

bool TimeSourceManager::StampWithTimebase(ImageHeader& header) {
    return timebase_.GetTimebaseStamp(header.seconds, header.milliseconds, header.microseconds);
}

bool TimeSourceManager::ProcessWithTimeSource(ImageHeader* header) {
    std::shared_ptr<CTimeStamp> failed;
    bool failed_initialised = false;
    {
        CriticalSectionLock lock(time_source_lock_);
        if (!time_source_) return false;
        bool processed = false;
        try {
            processed = time_source_->ProcessImageData(header);
        } catch (...) {  // a stand-in of this runtime; a plug-in's failures end in false
        }
        if (processed) return true;
        failed = std::move(time_source_);
        failed_initialised = std::exchange(time_source_initialised_, false);
    }
    DebugOutput(texts::kTimeSourceFailed);
    if (failed_initialised) failed->Uninitialize();
    return false;
}

int32_t TimeSourceManager::GetTimeSourceSyncStatus() const {
    const auto source = Current();
    return source ? source->GetSynchronizationStatus() : 0;
}

int32_t TimeSourceManager::IsTimeSourceGPSSupported() const {
    const auto source = Current();
    return source && source->IsGPSSupported() ? 1 : 0;
}

bool TimeSourceManager::ReadTimeSourceGPSData(int32_t value, bool flag) const {
    if (const auto source = Current()) source->GetGPSData(value, flag ? 1 : 0);
    return true;
}

uint8_t TimeSourceManager::StopTimeSourceGPSData() const {
    const auto source = Current();
    return source ? source->StopReadingGPSData() : 0;
}
