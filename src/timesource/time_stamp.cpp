/*
 * Loads a plug-in library, resolves its entry points by name into one table of pointers, and
 * forwards each operation to the matching pointer through CallGuarded. The constructor does all
 * the loading: it checks the path, loads the module, then fills the table, and only a full set of
 * required entries sets the loaded flag. The forwarding methods do not consult that flag. Each
 * tests its own pointer instead, so on an object whose load failed they do nothing or return false
 * or zero.
 */
#include "timesource/time_stamp.h"

#include "platform/debug_output.h"
#include "platform/guarded_call.h"
#include "platform/outside_file.h"
#include "timesource/timesource_texts.h"

using tvn::platform::CallGuarded;

namespace texts = tvn::timesource::texts;

namespace {

// The cast takes its type from the field passed in, so the field's declared type must match the
// signature the library exports under that name.
template <typename Function>
void Find(const tvn::platform::DynamicLibrary& library, const char* name, Function& entry) {
    entry = reinterpret_cast<Function>(library.FindSymbol(name));
}

}  // namespace

// The path is stored before it is checked, so Path() also answers after a failed load. A path of
// 259 characters is tried; one of 260 leaves module_ null.
CTimeStamp::CTimeStamp(std::u16string_view path) : path_(path) {
    // A longer path is not shortened: that would name another file. Only a regular file is
    // handed to the loader, which would wait for good on a FIFO's writer; a bare file name that
    // names nothing here is left to the loader's search.
    const auto kind = tvn::platform::KindOfOutsideFile(path_);
    // A path refused here produces two debug lines: this one and, because module_ stays null, the
    // general one below.
    if (kind == tvn::platform::OutsideFileKind::kOther) {
        tvn::platform::DebugOutputWide(texts::kPlugInPathStem + path_ +
                                       texts::kPlugInNotRegularFile);
    } else if (path_.size() <= kMaxPathLength) {
        module_ = tvn::platform::DynamicLibrary::LoadWide(path_);
    }
    // Reached with null by a refused kind, an overlong path or a failed load. Returning here keeps
    // loaded_ false and the whole table null.
    if (!module_) {
        // Composed, not formatted: a wide "%s" reads a narrow text on some C libraries.
        tvn::platform::DebugOutputWide(texts::kPlugInNotLoaded + path_);
        return;
    }
    loaded_ = FindEntryPoints();
}

CTimeStamp::~CTimeStamp() = default;

// Needs a non-null module_, which it dereferences unchecked. The lookups do not stop at a missing
// name, so the entries that were found stay callable even when the result is false. Of the 18
// names, 15 are required.
bool CTimeStamp::FindEntryPoints() {
    const auto& library = *module_;
    EntryPoints& e = entries_;
    Find(library, "GetName", e.get_name);
    Find(library, "GetInfo", e.get_info);
    Find(library, "Initialize", e.initialize);
    Find(library, "MicroSecond", e.micro_second);
    Find(library, "Uninitialize", e.uninitialize);
    Find(library, "ClearEvents", e.clear_events);
    Find(library, "SetDroppedFrames", e.set_dropped_frames);
    Find(library, "SetReference", e.set_reference);
    Find(library, "GetReference", e.get_reference);
    Find(library, "GetSynchronizationStatus", e.get_synchronization_status);
    Find(library, "IsGPSSupported", e.is_gps_supported);
    Find(library, "GetGPSData", e.get_gps_data);
    Find(library, "StopReadingGPSData", e.stop_reading_gps_data);
    Find(library, "GetReference_timeb", e.get_reference_timeb);
    Find(library, "GetCurrentTimeStamp", e.get_current_time_stamp);
    Find(library, "GetRelativeTimeStamp", e.get_relative_time_stamp);
    Find(library, "ProcessImageData", e.process_image_data);
    Find(library, "SetRegistryBasePath", e.set_registry_base_path);
    // MicroSecond and SetDroppedFrames are optional.
    return e.get_name && e.get_info && e.initialize && e.uninitialize && e.clear_events &&
           e.set_reference && e.get_reference && e.get_synchronization_status &&
           e.is_gps_supported && e.get_gps_data && e.stop_reading_gps_data &&
           e.get_reference_timeb && e.get_current_time_stamp && e.get_relative_time_stamp &&
           e.process_image_data;
}

void CTimeStamp::SetRegistryBasePath(const std::string& path) {
    auto call = [&] { entries_.set_registry_base_path(path.c_str()); };
    if (entries_.set_registry_base_path != nullptr) CallGuarded(call);
}

// False covers three cases: no entry point, a call that failed, and a plug-in that answered zero.
bool CTimeStamp::Initialize() {
    uint8_t ready = 0;
    auto call = [&] { ready = entries_.initialize(); };
    return entries_.initialize != nullptr && CallGuarded(call) && ready != 0;
}

void CTimeStamp::Uninitialize() {
    auto call = [&] { entries_.uninitialize(); };
    if (entries_.uninitialize != nullptr) CallGuarded(call);
}

void CTimeStamp::ClearEvents() {
    auto call = [&] { entries_.clear_events(); };
    if (entries_.clear_events != nullptr) CallGuarded(call);
}

// The entry point returns nothing, so true means only that the call ended normally. Changes made
// to the header before a failure are not undone here.
bool CTimeStamp::ProcessImageData(ImageHeader* header) {
    auto call = [&] { entries_.process_image_data(header); };
    return entries_.process_image_data != nullptr && CallGuarded(call);
}

// Zero is ambiguous: it stands for a missing entry point, a failed call, or a status of zero from
// the plug-in.
int32_t CTimeStamp::GetSynchronizationStatus() {
    int32_t status = 0;
    auto call = [&] { status = entries_.get_synchronization_status(); };
    if (entries_.get_synchronization_status != nullptr && !CallGuarded(call)) return 0;
    return status;
}

bool CTimeStamp::IsGPSSupported() {
    uint8_t supported = 0;
    auto call = [&] { supported = entries_.is_gps_supported(); };
    if (entries_.is_gps_supported != nullptr && !CallGuarded(call)) return false;
    return supported != 0;
}

void CTimeStamp::GetGPSData(int32_t value, uint8_t flag) {
    auto call = [&] { entries_.get_gps_data(value, flag); };
    if (entries_.get_gps_data != nullptr) CallGuarded(call);
}

uint8_t CTimeStamp::StopReadingGPSData() {
    uint8_t result = 0;
    auto call = [&] { result = entries_.stop_reading_gps_data(); };
    if (entries_.stop_reading_gps_data != nullptr && !CallGuarded(call)) return 0;
    return result;
}
