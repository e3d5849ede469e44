#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "host/image_header.h"
#include "platform/dynamic_library.h"
#include "timesource/time_source_entry_points.h"

// A loaded time-source plug-in: an optional library that delivers an external time reference
// (GPS, linear time code) and may rework each image's time record. The frame buffer list owns
// at most one and calls it at the start and stop of acquisition and once per image; the host's
// queries reach it from other threads.
//
// Every call into the plug-in is guarded: an exception or a fault inside it ends that call
// only, and the call reports the failure. The operations are virtual so that tests can stand
// in for a plug-in.
class CTimeStamp {
public:
    // The longest path that is loaded: 260 characters with the terminating zero.
    static constexpr std::size_t kMaxPathLength = 259;

    // Loads the library at `path` and looks up its entry points; IsLoaded tells whether it can
    // be used. A failed load is reported in the debug output.
    explicit CTimeStamp(std::u16string_view path);
    // Frees the library; does not uninitialise the plug-in.
    virtual ~CTimeStamp();
    CTimeStamp(const CTimeStamp&) = delete;
    CTimeStamp& operator=(const CTimeStamp&) = delete;

    // The library was loaded and has every required entry point.
    bool IsLoaded() const { return loaded_; }
    const std::u16string& Path() const { return path_; }

    // Hands the plug-in the host's registry base path, when it takes one.
    virtual void SetRegistryBasePath(const std::string& path);
    // True when the plug-in reports that it is ready.
    virtual bool Initialize();
    virtual void Uninitialize();
    virtual void ClearEvents();
    // Lets the plug-in rework the header; false when the plug-in failed doing so.
    virtual bool ProcessImageData(ImageHeader* header);
    virtual int32_t GetSynchronizationStatus();
    virtual bool IsGPSSupported();
    virtual void GetGPSData(int32_t value, uint8_t flag);
    virtual uint8_t StopReadingGPSData();

protected:
    // No library: for stand-ins.
    CTimeStamp() = default;

private:
    // In the order the library is searched.
    struct EntryPoints {
        tvn::timesource::UncalledFunction get_name = nullptr;
        tvn::timesource::UncalledFunction get_info = nullptr;
        tvn::timesource::InitializeFunction initialize = nullptr;
        tvn::timesource::UncalledFunction micro_second = nullptr;
        tvn::timesource::NotifyFunction uninitialize = nullptr;
        tvn::timesource::NotifyFunction clear_events = nullptr;
        tvn::timesource::UncalledFunction set_dropped_frames = nullptr;
        tvn::timesource::UncalledFunction set_reference = nullptr;
        tvn::timesource::UncalledFunction get_reference = nullptr;
        tvn::timesource::GetSynchronizationStatusFunction get_synchronization_status = nullptr;
        tvn::timesource::ByteQueryFunction is_gps_supported = nullptr;
        tvn::timesource::GetGPSDataFunction get_gps_data = nullptr;
        tvn::timesource::ByteQueryFunction stop_reading_gps_data = nullptr;
        tvn::timesource::UncalledFunction get_reference_timeb = nullptr;
        tvn::timesource::UncalledFunction get_current_time_stamp = nullptr;
        tvn::timesource::UncalledFunction get_relative_time_stamp = nullptr;
        tvn::timesource::ProcessImageDataFunction process_image_data = nullptr;
        // Optional, beyond the 17.
        tvn::timesource::SetRegistryBasePathFunction set_registry_base_path = nullptr;
    };

    bool FindEntryPoints();

    std::unique_ptr<tvn::platform::DynamicLibrary> module_;
    std::u16string path_;
    bool loaded_ = false;
    EntryPoints entries_;
};
