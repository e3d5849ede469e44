#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "com/com.h"
#include "host/advance_settings_prop.h"

// One offered entry of an enumeration: its position among all entries of the node (the value
// the enumeration operations take) and its display name.
struct CAdvanceEntry {
    int32_t entry_index = 0;
    std::u16string display_name;
};

struct CAdvanceFeature {
    int32_t key = 0;
    int32_t visibility = 0;
    uint8_t range_flag = 0;
    std::u16string name;  // the node name the value operations look the node up by
    FeatureKind kind = FeatureKind::kUnsupported;
    std::vector<CAdvanceEntry> entries;
    int32_t integer_minimum = 0;
    int32_t integer_maximum = 0;
    double float_minimum = 0.0;
    double float_maximum = 0.0;
};

struct CAdvanceGroup {
    int32_t key = 0;
    std::u16string name;
    std::map<int32_t, std::unique_ptr<CAdvanceFeature>> features;
};

// The catalogue of the camera's feature tree (groups of features) offered to the host. Groups
// and features are addressed by keys, their positions in the camera's tree, which stay the same
// from one fill to the next while the tree does. The value operations talk to the camera and
// are implemented by the card. Names are handed out as fresh copies, so they stay the caller's
// after a refill; positions and indexes outside the lists, negative ones included, leave the
// outputs alone.
class CAdvanceSettingsStruct {
public:
    virtual int32_t GetAdvanceSettingsIntegerValue(int32_t group, int32_t feature) = 0;
    virtual void SetAdvanceSettingsIntegerValue(int32_t group, int32_t feature, int32_t value) = 0;
    virtual double GetAdvanceSettingsDoubleValue(int32_t group, int32_t feature) = 0;
    virtual void SetAdvanceSettingsDoubleValue(int32_t group, int32_t feature, double value) = 0;
    virtual int32_t GetAdvanceSettingsEnumValue(int32_t group, int32_t feature) = 0;
    virtual void SetAdvanceSettingsEnumValue(int32_t group, int32_t feature, int32_t index) = 0;
    virtual bool GetAdvanceSettingsBoolValue(int32_t group, int32_t feature) = 0;
    virtual void SetAdvanceSettingsBoolValue(int32_t group, int32_t feature, bool value) = 0;
    virtual void ExecuteAdvanceSettingsCommand(int32_t group, int32_t feature) = 0;
    virtual bool IsAdvanceSettingsWritable(int32_t group, int32_t feature) = 0;

    // Filling. The store name stays across Clear.
    void Clear();
    void SetStoreName(std::u16string_view name);
    void AddGroup(std::u16string_view name, int32_t group);
    void AddGroupFeature(int32_t group, int32_t feature, std::u16string_view name, FeatureKind kind,
                         int32_t visibility);
    void AddEnumEntry(int32_t group, int32_t feature, std::u16string_view display_name,
                      int32_t entry_index);
    void SetIntegerRange(int32_t group, int32_t feature, int32_t minimum, int32_t maximum,
                         uint8_t flag);
    void SetDoubleRange(int32_t group, int32_t feature, double minimum, double maximum,
                        uint8_t flag);

    // Queries.
    int32_t GetGroupCount() const;
    bool GetGroup(int32_t position, int32_t* group, BSTR* name) const;
    int32_t GetFeatureCount(int32_t group) const;
    bool GetFeature(int32_t position, int32_t group, int32_t* feature, BSTR* name, int32_t* kind,
                    int32_t* visibility) const;
    int32_t GetEnumEntryCount(int32_t group, int32_t feature) const;
    bool GetEnumEntry(int32_t index, int32_t group, int32_t feature, BSTR* display_name,
                      int32_t* entry_index) const;
    // The range queries do not check the kind: another kind reports the start values 0.
    void GetIntegerRange(int32_t group, int32_t feature, int32_t* minimum, int32_t* maximum,
                         int32_t* flag) const;
    void GetDoubleRange(int32_t group, int32_t feature, double* minimum, double* maximum,
                        int32_t* flag) const;
    // The names as narrow texts, cut to the buffers and always zero-terminated; false, buffers
    // untouched, for an unknown group or feature or a buffer of no size.
    bool GetFeatureNames(int32_t group, int32_t feature, char* group_name, size_t group_size,
                         char* feature_name, size_t feature_size) const;
    void GetStoreName(BSTR* name) const;

    // The feature's record; nullptr when the store holds no such group or feature.
    const CAdvanceFeature* FindFeature(int32_t group, int32_t feature) const;

protected:
    CAdvanceSettingsStruct() = default;
    // Not virtual: the store is destroyed only as a part of the card.
    ~CAdvanceSettingsStruct() = default;
    CAdvanceSettingsStruct(const CAdvanceSettingsStruct&) = delete;
    CAdvanceSettingsStruct& operator=(const CAdvanceSettingsStruct&) = delete;

private:
    CAdvanceFeature* FindMutableFeature(int32_t group, int32_t feature);

    std::map<int32_t, std::unique_ptr<CAdvanceGroup>> groups_;
    std::u16string store_name_;
    bool store_named_ = false;
};
