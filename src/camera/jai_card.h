#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "advanced/advance_settings_struct.h"
#include "advanced/advanced_values.h"
#include "buffers/triple_list.h"
#include "camera/camera_directory.h"
#include "camera/camera_index.h"
#include "camera/camera_lines.h"
#include "camera/camera_session.h"
#include "camera/camera_user.h"
#include "com/com.h"
#include "io/input_support.h"
#include "io/io_module.h"
#include "platform/event.h"
#include "platform/thread.h"
#include "sdk/jai_factory.h"
#include "settings/adjustment.h"
#include "settings/adjustment_support.h"
#include "settings/extra_features.h"
#include "settings/feature_node.h"
#include "settings/feature_writes.h"
#include "settings/fixed_adjustments.h"
#include "settings/image_geometry.h"
#include "settings/mode_settings.h"
#include "settings/settings_store.h"
#include "settings/settings_struct.h"

// The camera driver object, one per grabber object. It joins every card-side class into one
// object, so that each host interface implementation holds a pointer to its own base while all
// of them act on one camera, one set of image buffers and one set of cached settings. The
// constructor chooses and opens a camera (and throws a message text when none can be opened);
// the destructor gives it back. Each operation is defined in the folder of its subsystem.
class CJAICard : public CTripleList,
                 public CAdjustmentSupport,
                 public SettingsStore,
                 public CSettingsStruct,
                 public CAdvanceSettingsStruct,
                 public CCameraIndex,
                 public CIOModule,
                 public CInputSupport,
                 public CameraUser {
public:
    static constexpr size_t kCameraIdSize = CameraSession::kCameraIdSize;

    // registry_path: the host's registry path below HKEY_CURRENT_USER, ending in a backslash.
    // Every card of the process shares the process's directory; tests may give one of their own.
    explicit CJAICard(const std::u16string& registry_path,
                      CameraDirectory& directory = CameraDirectory::Process());
    ~CJAICard() override;
    CJAICard(const CJAICard&) = delete;
    CJAICard& operator=(const CJAICard&) = delete;

    // Frame buffers of the image size, queued to the stream (camera/card_buffers.cpp). While
    // grabbing, a reallocation waits for the next StartGrab: the stream holds the buffers.
    void AllocateBuffers(int32_t count) override;
    void ReallocateBuffers() override;
    bool QueueNextBuffer() override;

    // Acquisition (camera/card_stream.cpp).
    void StartGrab() override;
    void StopGrab() override;

    // The image geometry the host's image interface reaches (settings/image_geometry.h).
    virtual void GetROI(int32_t* width, int32_t* height, int32_t* offset_x, int32_t* offset_y) {
        geometry_.GetROI(width, height, offset_x, offset_y);
    }
    virtual void SetROI(int32_t width, int32_t height, int32_t offset_x, int32_t offset_y) {
        geometry_.SetROI(width, height, offset_x, offset_y);
    }
    virtual int32_t GetBitsPerPixel() { return geometry_.GetBitsPerPixel(); }
    virtual int32_t GetBitDepth() { return geometry_.GetBitDepth(); }
    virtual int32_t GetImageFormat() { return geometry_.GetImageFormat(); }
    int32_t GetImageSize() const { return geometry_.GetImageSize(); }
    ImageGeometry& image_geometry() { return geometry_; }

    // Feature operations on the extra features, by key (settings/extra_features.h).
    void GetFeatureInt(int32_t key, int32_t* value) override { extra_.GetInt(key, value); }
    void SetFeatureInt(int32_t key, int32_t value) override { extra_.SetInt(key, value); }
    void GetFeatureDouble(int32_t key, double* value) override { extra_.GetDouble(key, value); }
    void SetFeatureDouble(int32_t key, double value) override { extra_.SetDouble(key, value); }
    void ExecuteFeature(int32_t key) override { extra_.Execute(key); }
    int32_t GetFeatureChoice(int32_t key) override { return extra_.GetChoice(key); }
    void SetFeatureChoice(int32_t key, int32_t index) override { extra_.SetChoice(key, index); }

    // The fixed adjustments of the adjustment list (settings/fixed_adjustments.h).
    void OfferFixedAdjustments();
    FixedAdjustments& fixed_adjustments() { return fixed_adjustments_; }

    // Settings lists (camera/card_settings.cpp).
    void RebuildSettings() override;
    void OfferImageFormatSetting();
    // The mode settings of the settings list (settings/mode_settings.h).
    ModeSettings& mode_settings() { return mode_settings_; }

    // Camera selection list (camera/card_camera_list.cpp).
    bool BuildCameraList();
    int32_t GetCameraIndex() override;
    void SetCameraIndex(int32_t position) override;

    // The advanced page's values (advanced/advanced_values.h).
    int32_t GetAdvanceSettingsIntegerValue(int32_t group, int32_t feature) override {
        return advanced_.GetAdvanceSettingsIntegerValue(group, feature);
    }
    void SetAdvanceSettingsIntegerValue(int32_t group, int32_t feature, int32_t value) override {
        advanced_.SetAdvanceSettingsIntegerValue(group, feature, value);
    }
    double GetAdvanceSettingsDoubleValue(int32_t group, int32_t feature) override {
        return advanced_.GetAdvanceSettingsDoubleValue(group, feature);
    }
    void SetAdvanceSettingsDoubleValue(int32_t group, int32_t feature, double value) override {
        advanced_.SetAdvanceSettingsDoubleValue(group, feature, value);
    }
    int32_t GetAdvanceSettingsEnumValue(int32_t group, int32_t feature) override {
        return advanced_.GetAdvanceSettingsEnumValue(group, feature);
    }
    void SetAdvanceSettingsEnumValue(int32_t group, int32_t feature, int32_t index) override {
        advanced_.SetAdvanceSettingsEnumValue(group, feature, index);
    }
    bool GetAdvanceSettingsBoolValue(int32_t group, int32_t feature) override {
        return advanced_.GetAdvanceSettingsBoolValue(group, feature);
    }
    void SetAdvanceSettingsBoolValue(int32_t group, int32_t feature, bool value) override {
        advanced_.SetAdvanceSettingsBoolValue(group, feature, value);
    }
    void ExecuteAdvanceSettingsCommand(int32_t group, int32_t feature) override {
        advanced_.ExecuteAdvanceSettingsCommand(group, feature);
    }
    bool IsAdvanceSettingsWritable(int32_t group, int32_t feature) override {
        return advanced_.IsAdvanceSettingsWritable(group, feature);
    }
    // The feature tree walk run when a camera is opened, and the catalogue's refill, over the
    // walks of advanced/feature_tree_walk.h (camera/card_settings.cpp).
    void BuildExtraFeatureList();
    void FillGigEVisionStruct();

    // The camera's lines, for the I/O module and the input support (camera/camera_lines.h).
    int32_t GetModuleCount() override { return lines_.GetModuleCount(); }
    int32_t GetModuleName(char* name) override { return lines_.GetModuleName(name); }
    int32_t GetModuleID(int32_t* id) override { return lines_.GetModuleID(id); }
    int32_t InitModule(int32_t /*value*/) override { return lines_.InitModule(); }
    int32_t GetInputLineCount() override { return lines_.GetInputLineCount(); }
    int32_t GetInputLineInfo(int32_t index, char* name, uint32_t* line_mask) override {
        return lines_.GetInputLineInfo(index, name, line_mask);
    }
    int32_t ReadInputState(int32_t /*module*/, uint32_t* state) override {
        return lines_.ReadInputState(InputLine(), state);
    }
    int32_t ApplyInputLine(uint32_t /*line*/) override { return lines_.ApplyInputLine(); }
    int32_t ApplyOutputLine(uint32_t /*line*/) override { return lines_.ApplyOutputLine(); }
    int32_t GetOutputLineCount() override { return lines_.GetOutputLineCount(); }
    int32_t GetOutputLineInfo(int32_t /*first*/, int32_t /*second*/, int32_t /*third*/) override {
        return lines_.GetOutputLineInfo();
    }
    int32_t GetInputLevel(uint32_t /*source*/, uint32_t line) override {
        return lines_.GetInputLevel(line);
    }
    TableBool IsInputSupportReady() override { return lines_.IsInputSupportReady(); }
    TableBool GetInputSupportName(char16_t* name) override {
        return lines_.GetInputSupportName(name);
    }
    TableBool GetSourceName(int32_t /*index*/, char16_t* name) override {
        return lines_.GetSourceName(name);
    }
    int32_t GetSourceCount() override { return lines_.GetSourceCount(); }
    TableBool OpenSource(int32_t /*value*/) override { return lines_.OpenSource(); }
    TableBool CloseSource(int32_t /*value*/) override { return lines_.CloseSource(); }
    int32_t GetLineCount(int32_t /*source*/) override { return lines_.GetLineCount(); }
    TableBool GetLineInfo(int32_t /*source*/, int32_t index, uint32_t* line,
                          char16_t* name) override {
        return lines_.GetLineInfo(index, line, name);
    }
    // The state of a grabber input line.
    int32_t GetInputLineState(int32_t /*line*/, int32_t* state) {
        return lines_.GetInputLineState(state);
    }
    CameraLines& lines() { return lines_; }
    // Saved settings (camera/card_saved_settings.cpp).
    void LoadCameraSettings();

    // What the camera directory needs of the card (camera/camera_configuration.cpp).
    CameraSession& camera_session() override { return session_; }
    SettingsStore& settings_store() override { return *this; }
    std::map<std::string, std::vector<std::string>>& added_features() override {
        return added_features_;
    }
    void ApplyDefaultGeometry() override;
    void LoadSettingsOfCamera() override;

    // The opened camera and its stream, for the subsystems and white-box tests.
    J_CameraHandle camera_handle() const { return session_.handle(); }
    J_StreamHandle data_stream_handle() const { return data_stream_handle_; }
    const char* camera_id() const { return session_.camera_id(); }
    const std::vector<std::string>& extra_features() const { return extra_.names(); }
    const std::map<std::string, std::vector<std::string>>& added_features() const {
        return added_features_;
    }

private:
    // The camera's node of that name, looked up into a handle of its own.
    tvn::settings::FeatureNode FindNode(const char* name) const { return session_.FindNode(name); }
    // Adds the choices of an enumeration node to the setting of the key.
    void OfferChoices(tvn::settings::FeatureNode& node, int32_t key, bool writable_entries_only);
    // A data stream is open: its buffers must not be freed under it.
    bool IsAcquiring() const { return data_stream_handle_ != nullptr; }

    // The stream (camera/card_stream.cpp).
    bool CreateStream(uint32_t stream_index, uint32_t buffer_size);
    bool TerminateStream();
    // False when the SDK refused: the stream then stays open, to be closed later.
    bool CloseStream();
    bool AnnounceBuffers(uint32_t buffer_size);
    // False when the stream kept a buffer.
    bool RevokeBuffers();
    void StreamImageThread();
    // Frees the buffers and makes as many at the current image size (camera/card_buffers.cpp).
    void RemakeBuffers();

    CameraSession session_;
    ImageGeometry geometry_{session_, *this, [this] { ReallocateBuffers(); }};
    CameraLines lines_{session_};
    ModeSettings mode_settings_{session_, *this};
    FixedAdjustments fixed_adjustments_{session_, *this};
    FeatureWrites feature_writes_{*this, [this] { geometry_.RefreshImageGeometry(); }};
    ExtraFeatures extra_{session_, feature_writes_};
    AdvancedValues advanced_{session_, *this, feature_writes_};
    J_StreamHandle data_stream_handle_ = nullptr;
    std::unique_ptr<tvn::platform::Thread> stream_thread_;
    std::unique_ptr<tvn::platform::ManualResetEvent> stop_event_;
    // Set by the stream thread once it started the stream's acquisition.
    std::unique_ptr<tvn::platform::ManualResetEvent> stream_started_;
    // Orders starting and stopping against remaking the buffers; guards the two flags.
    tvn::platform::CriticalSection acquisition_lock_;
    bool acquiring_ = false;
    bool reallocation_pending_ = false;
    // Feature category -> the only features of it that the feature tree walk takes.
    std::map<std::string, std::vector<std::string>> added_features_;
    CameraDirectory& directory_;
};
