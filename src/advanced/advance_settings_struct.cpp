/*
 * Holds the catalogue as two levels of key-ordered maps, groups and the features inside them, and
 * answers queries from memory without talking to the camera. Filling goes from the top down: a
 * group, then its features, then their entries or ranges, since an addition whose parent is absent
 * is dropped. A reader walks positions to learn the keys and uses the keys for everything else.
 * Both lookups by key share one helper, and the records they return belong to the maps.
 */
#include "advanced/advance_settings_struct.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "com/scoped_bstr.h"
#include "platform/text.h"

namespace {

// The record at a position of a key-ordered table; nullptr outside it.
template <typename Table>
const typename Table::mapped_type::element_type* AtPosition(const Table& table, int32_t position) {
    // A position equal to the size is already outside, so an empty table refuses every position.
    if (position < 0 || static_cast<size_t>(position) >= table.size()) return nullptr;
    // The position is a rank in ascending key order, not a key: with keys 2, 5 and 9, position 1
    // gives the record of key 5. Map iterators advance one by one, so the cost grows with the
    // position.
    return std::next(table.begin(), position)->second.get();
}

// Copies as much of the text as the buffer holds and terminates it.
void CopyBounded(const std::string& text, char* buffer, size_t size) {
    // The size must be at least 1, or size - 1 wraps around; GetFeatureNames checks that first. A
    // text of 300 characters in a buffer of 256 is cut to 255, with the zero at index 255.
    const size_t length = std::min(text.size(), size - 1);
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
}

// The feature of the group; nullptr when either is missing. The groups own their features, so
// the one lookup serves the const and the filling side.
CAdvanceFeature* FeatureIn(const std::map<int32_t, std::unique_ptr<CAdvanceGroup>>& groups,
                           int32_t group, int32_t feature) {
    const auto found = groups.find(group);
    if (found == groups.end()) return nullptr;
    const auto feature_found = found->second->features.find(feature);
    // A const unique_ptr still hands out a pointer to a mutable record, which is what lets a const
    // map serve the filling side.
    return feature_found == found->second->features.end() ? nullptr : feature_found->second.get();
}

}  // namespace

void CAdvanceSettingsStruct::Clear() {
    // Destroys the groups together with their features, so pointers obtained from FindFeature end
    // here.
    groups_.clear();
}

void CAdvanceSettingsStruct::SetStoreName(std::u16string_view name) {
    store_name_ = name;
    // Separates a name that was set to empty text from one never set; GetStoreName answers the two
    // differently.
    store_named_ = true;
}

void CAdvanceSettingsStruct::AddGroup(std::u16string_view name, int32_t group) {
    auto record = std::make_unique<CAdvanceGroup>();
    record->key = group;
    record->name = name;
    // Adding a key again replaces the whole group, and the features added under it go too.
    groups_.insert_or_assign(group, std::move(record));
}

void CAdvanceSettingsStruct::AddGroupFeature(int32_t group, int32_t feature,
                                             std::u16string_view name, FeatureKind kind,
                                             int32_t visibility) {
    const auto found = groups_.find(group);
    if (found == groups_.end()) return;
    auto record = std::make_unique<CAdvanceFeature>();
    record->key = feature;
    record->visibility = visibility;
    record->name = name;
    record->kind = kind;
    // A repeated key starts the feature afresh, without its earlier entries and range.
    found->second->features.insert_or_assign(feature, std::move(record));
}

void CAdvanceSettingsStruct::AddEnumEntry(int32_t group, int32_t feature,
                                          std::u16string_view display_name, int32_t entry_index) {
    CAdvanceFeature* record = FindMutableFeature(group, feature);
    if (!record || record->kind != FeatureKind::kEnumeration) return;
    // Entries keep the order of the calls, and the list position may differ from entry_index: if
    // only node entries 0 and 2 are added, list position 1 holds entry_index 2.
    record->entries.push_back(CAdvanceEntry{entry_index, std::u16string(display_name)});
}

void CAdvanceSettingsStruct::SetIntegerRange(int32_t group, int32_t feature, int32_t minimum,
                                             int32_t maximum, uint8_t flag) {
    CAdvanceFeature* record = FindMutableFeature(group, feature);
    // The kind given to AddGroupFeature decides which range may be stored, so a feature of another
    // kind keeps its zeros.
    if (!record || record->kind != FeatureKind::kInteger) return;
    record->range_flag = flag;
    record->integer_minimum = minimum;
    record->integer_maximum = maximum;
}

void CAdvanceSettingsStruct::SetDoubleRange(int32_t group, int32_t feature, double minimum,
                                            double maximum, uint8_t flag) {
    CAdvanceFeature* record = FindMutableFeature(group, feature);
    if (!record || record->kind != FeatureKind::kFloat) return;
    record->range_flag = flag;
    record->float_minimum = minimum;
    record->float_maximum = maximum;
}

int32_t CAdvanceSettingsStruct::GetGroupCount() const {
    return static_cast<int32_t>(groups_.size());
}

bool CAdvanceSettingsStruct::GetGroup(int32_t position, int32_t* group, BSTR* name) const {
    // Takes a position and gives back the key that the other calls expect. The outputs are written
    // only once the record is found.
    const CAdvanceGroup* record = AtPosition(groups_, position);
    if (!record) return false;
    *group = record->key;
    tvn::com::ReplaceBstr(name, record->name);
    return true;
}

int32_t CAdvanceSettingsStruct::GetFeatureCount(int32_t group) const {
    const auto found = groups_.find(group);
    // An unknown group and a group without features both count 0.
    return found == groups_.end() ? 0 : static_cast<int32_t>(found->second->features.size());
}

bool CAdvanceSettingsStruct::GetFeature(int32_t position, int32_t group, int32_t* feature,
                                        BSTR* name, int32_t* kind, int32_t* visibility) const {
    const auto found = groups_.find(group);
    if (found == groups_.end()) return false;
    // The position counts within this group only, in ascending order of feature keys.
    const CAdvanceFeature* record = AtPosition(found->second->features, position);
    if (!record) return false;
    *feature = record->key;
    tvn::com::ReplaceBstr(name, record->name);
    *kind = static_cast<int32_t>(record->kind);
    *visibility = record->visibility;
    return true;
}

int32_t CAdvanceSettingsStruct::GetEnumEntryCount(int32_t group, int32_t feature) const {
    const CAdvanceFeature* record = FindFeature(group, feature);
    return record ? static_cast<int32_t>(record->entries.size()) : 0;
}

bool CAdvanceSettingsStruct::GetEnumEntry(int32_t index, int32_t group, int32_t feature,
                                          BSTR* display_name, int32_t* entry_index) const {
    const CAdvanceFeature* record = FindFeature(group, feature);
    // The negative test must come before the cast, which would turn -1 into a huge unsigned
    // number.
    if (!record || index < 0 || static_cast<size_t>(index) >= record->entries.size()) {
        return false;
    }
    const CAdvanceEntry& entry = record->entries[static_cast<size_t>(index)];
    tvn::com::ReplaceBstr(display_name, entry.display_name);
    *entry_index = entry.entry_index;
    return true;
}

void CAdvanceSettingsStruct::GetIntegerRange(int32_t group, int32_t feature, int32_t* minimum,
                                             int32_t* maximum, int32_t* flag) const {
    const CAdvanceFeature* record = FindFeature(group, feature);
    // There is no result to signal an unknown feature, so a caller should set the outputs
    // beforehand to recognise that case.
    if (!record) return;
    *minimum = record->integer_minimum;
    *maximum = record->integer_maximum;
    *flag = record->range_flag;
}

void CAdvanceSettingsStruct::GetDoubleRange(int32_t group, int32_t feature, double* minimum,
                                            double* maximum, int32_t* flag) const {
    const CAdvanceFeature* record = FindFeature(group, feature);
    if (!record) return;
    *minimum = record->float_minimum;
    *maximum = record->float_maximum;
    *flag = record->range_flag;
}

bool CAdvanceSettingsStruct::GetFeatureNames(int32_t group, int32_t feature, char* group_name,
                                             size_t group_size, char* feature_name,
                                             size_t feature_size) const {
    const auto found = groups_.find(group);
    // All checks, including the feature lookup below, come before the first copy; that keeps both
    // buffers untouched on failure.
    if (found == groups_.end() || group_size == 0 || feature_size == 0) return false;
    const CAdvanceFeature* record = FindFeature(group, feature);
    if (!record) return false;
    CopyBounded(tvn::platform::Utf16ToAnsi(found->second->name), group_name, group_size);
    CopyBounded(tvn::platform::Utf16ToAnsi(record->name), feature_name, feature_size);
    return true;
}

void CAdvanceSettingsStruct::GetStoreName(BSTR* name) const {
    if (!name) return;
    if (!store_named_) {
        // The caller's string is released here, so it must be null, which SysFreeString accepts,
        // or a valid BSTR the caller owns. Setting it to null afterwards keeps the caller from
        // freeing it twice.
        SysFreeString(*name);
        *name = nullptr;
        return;
    }
    tvn::com::ReplaceBstr(name, store_name_);
}

const CAdvanceFeature* CAdvanceSettingsStruct::FindFeature(int32_t group, int32_t feature) const {
    // The record is only lent: it lasts until Clear, or until its group or feature is added again.
    return FeatureIn(groups_, group, feature);
}

CAdvanceFeature* CAdvanceSettingsStruct::FindMutableFeature(int32_t group, int32_t feature) {
    return FeatureIn(groups_, group, feature);
}
