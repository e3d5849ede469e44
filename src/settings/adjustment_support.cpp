/*
 * Keeps the ordered list of numeric adjustments and routes the host's get, set, aux and execute
 * calls to whatever serves a key. Entries are appended by the two add methods and described to the
 * host by position. The other calls go by key: FindAdjustment picks the entry and Dispatch then
 * chooses between its adjustment object and the virtual feature operation. The list holds plain
 * pointers and deletes none of them, so an adjustment object must outlive its entry.
 */
#include "settings/adjustment_support.h"

#include <algorithm>
#include <utility>

#include "com/scoped_bstr.h"
#include "settings/adjustment.h"

void CAdjustmentSupport::ClearAdjustments() {
    adjustments_.clear();
}

// A key already in the list is not rejected: the new entry is counted and can be described by
// position, but calls by key keep reaching the earlier one.
void CAdjustmentSupport::AddIntegerAdjustment(int32_t key, std::u16string name, int32_t minimum,
                                              int32_t maximum, int32_t attribute1,
                                              int32_t attribute2, int32_t attribute3,
                                              int32_t command_flag, CAdjustment* adjustment) {
    AdjustmentDescriptor entry;
    entry.key = key;
    entry.name = std::move(name);
    entry.minimum = minimum;
    entry.maximum = maximum;
    entry.attribute1 = attribute1;
    entry.attribute2 = attribute2;
    entry.attribute3 = attribute3;
    entry.command_flag = command_flag;
    // Marks the integer pair of bounds as the one in use; the double pair keeps the descriptor's
    // initial values.
    entry.integer_flag = 1;
    entry.adjustment = adjustment;
    adjustments_.push_back(std::move(entry));
}

void CAdjustmentSupport::AddDoubleAdjustment(int32_t key, std::u16string name, double minimum,
                                             double maximum, int32_t attribute1, int32_t attribute2,
                                             int32_t attribute3, int32_t command_flag,
                                             CAdjustment* adjustment) {
    AdjustmentDescriptor entry;
    entry.key = key;
    entry.name = std::move(name);
    entry.minimum_double = minimum;
    entry.maximum_double = maximum;
    entry.attribute1 = attribute1;
    entry.attribute2 = attribute2;
    entry.attribute3 = attribute3;
    entry.command_flag = command_flag;
    // Here the double bounds are the ones filled in, and the integer pair is left as the
    // descriptor initialises it.
    entry.integer_flag = 0;
    entry.adjustment = adjustment;
    adjustments_.push_back(std::move(entry));
}

void CAdjustmentSupport::GetAdjustmentCount(int32_t* count) const {
    *count = static_cast<int32_t>(adjustments_.size());
}

void CAdjustmentSupport::GetAdjustmentInfo(int32_t position, int32_t* key, BSTR* name,
                                           int32_t* minimum, int32_t* maximum,
                                           double* minimum_double, double* maximum_double,
                                           int32_t* integer_flag, int32_t* attribute1,
                                           int32_t* attribute2, int32_t* attribute3,
                                           int32_t* command_flag) const {
    // The test precedes the first write, so a call fills either all outputs or none. With three
    // entries, positions 0 to 2 pass and 3 returns.
    if (position < 0 || static_cast<size_t>(position) >= adjustments_.size()) return;
    const AdjustmentDescriptor& entry = adjustments_[static_cast<size_t>(position)];
    *key = entry.key;
    tvn::com::ReplaceBstr(name, entry.name);
    *minimum = entry.minimum;
    *maximum = entry.maximum;
    *minimum_double = entry.minimum_double;
    *maximum_double = entry.maximum_double;
    *integer_flag = entry.integer_flag;
    *attribute1 = entry.attribute1;
    *attribute2 = entry.attribute2;
    *attribute3 = entry.attribute3;
    *command_flag = entry.command_flag;
}

// The result points into the vector, so adding or clearing entries can invalidate it. Use it at
// once and don't store it.
const AdjustmentDescriptor* CAdjustmentSupport::FindAdjustment(int32_t key) const {
    const auto found = std::find_if(adjustments_.begin(), adjustments_.end(),
                                    [key](const AdjustmentDescriptor& a) { return a.key == key; });
    return found == adjustments_.end() ? nullptr : &*found;
}

namespace {

// The entry's adjustment object serves the call, or, without one, the feature operation of the
// key. A key no entry has is served by neither.
template <typename OnAdjustment, typename OnFeature>
void Dispatch(const AdjustmentDescriptor* entry, OnAdjustment on_adjustment, OnFeature on_feature) {
    // Nothing is called for an unknown key: setters and execute have no effect, and getters keep
    // the zero stored beforehand.
    if (!entry) return;
    if (entry->adjustment) {
        on_adjustment(*entry->adjustment);
    } else {
        on_feature();
    }
}

}  // namespace

// Zeroing first matters beyond unknown keys, because the card's GetFeatureInt leaves the output
// alone when its read fails. Key 8 goes through the packet size object to GetPacketSize; an extra
// integer feature at key 21 has no object and goes to GetFeatureInt.
void CAdjustmentSupport::GetAdjustmentInt(int32_t key, int32_t* value) {
    *value = 0;
    Dispatch(
        FindAdjustment(key), [&](CAdjustment& a) { a.GetInt(value); },
        [&] { GetFeatureInt(key, value); });
}

void CAdjustmentSupport::SetAdjustmentInt(int32_t key, int32_t value) {
    Dispatch(
        FindAdjustment(key), [&](CAdjustment& a) { a.SetInt(value); },
        [&] { SetFeatureInt(key, value); });
}

void CAdjustmentSupport::GetAdjustmentDouble(int32_t key, double* value) {
    *value = 0.0;
    Dispatch(
        FindAdjustment(key), [&](CAdjustment& a) { a.GetDouble(value); },
        [&] { GetFeatureDouble(key, value); });
}

void CAdjustmentSupport::SetAdjustmentDouble(int32_t key, double value) {
    Dispatch(
        FindAdjustment(key), [&](CAdjustment& a) { a.SetDouble(value); },
        [&] { SetFeatureDouble(key, value); });
}

void CAdjustmentSupport::GetAdjustmentAux(int32_t key, int32_t* value) {
    *value = 0;
    Dispatch(
        FindAdjustment(key), [&](CAdjustment& a) { a.GetAux(value); },
        [&] { GetFeatureAux(key, value); });
}

void CAdjustmentSupport::SetAdjustmentAux(int32_t key, int32_t value) {
    Dispatch(
        FindAdjustment(key), [&](CAdjustment& a) { a.SetAux(value); },
        [&] { SetFeatureAux(key, value); });
}

// An extra command feature is listed without an object, so its key ends in ExecuteFeature. An
// adjustment object gets Execute, which runs its Run method.
void CAdjustmentSupport::ExecuteAdjustment(int32_t key) {
    Dispatch(
        FindAdjustment(key), [](CAdjustment& a) { a.Execute(); }, [&] { ExecuteFeature(key); });
}
