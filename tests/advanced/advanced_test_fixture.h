/*
 * Reads the host's advanced page as a host would, asking for a count and then for each index, and
 * turns the answers into plain vectors and strings that tests can compare. The constructor gets
 * the interface from the base fixture's object, and the helpers all go through that one pointer.
 * Groups come first, since a group's key is needed to list its features, and both keys are needed
 * to list an enumeration's entries. A failed call is recorded as a test failure and the helper
 * carries on.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "host/advance_settings_prop.h"
#include "settings/settings_test_fixture.h"

namespace tvn::advanced_test {

// The numbers start at -1, so an output the page leaves unfilled shows up in a comparison.
struct Feature {
    LONG key = -1;
    std::string name;
    LONG kind = -1;
    LONG visibility = -1;
    bool operator==(const Feature&) const = default;
};

// Both stay -1 when Find has no match, after it has recorded the failure.
struct Keys {
    LONG group = -1;
    LONG feature = -1;
};

// The settings fixture with the host's advanced page beside the other two.
class AdvancedTest : public settings_test::SettingsTest {
protected:
    AdvancedTest() {
        unknown_->QueryInterface(IID_ITavrinAdvanceSettingsProp,
                                 reinterpret_cast<void**>(advanced_.Receive()));
    }

    std::vector<std::pair<LONG, std::string>> Groups() {
        // If the call fails without writing, count stays -1 and the loop below does not run.
        LONG count = -1;
        EXPECT_EQ(advanced_->GetGroupCount(&count), S_OK);
        std::vector<std::pair<LONG, std::string>> groups;
        for (LONG i = 0; i < count; ++i) {
            LONG key = -1;
            com::ScopedBstr name;
            EXPECT_EQ(advanced_->GetGroup(i, &key, name.Receive()), S_OK);
            groups.emplace_back(key, platform::Utf16ToAnsi(name.ToU16String()));
        }
        return groups;
    }
    std::vector<Feature> Features(LONG group) {
        LONG count = -1;
        EXPECT_EQ(advanced_->GetFeatureCount(group, &count), S_OK);
        std::vector<Feature> features;
        for (LONG i = 0; i < count; ++i) {
            Feature f;
            com::ScopedBstr name;
            EXPECT_EQ(
                advanced_->GetFeature(i, group, &f.key, name.Receive(), &f.kind, &f.visibility),
                S_OK);
            f.name = platform::Utf16ToAnsi(name.ToU16String());
            features.push_back(f);
        }
        return features;
    }
    // The keys of a feature found by its group's and its own name, as a host finds them.
    Keys Find(const std::string& group_name, const std::string& feature_name) {
        // A group that matches by name but lacks the feature does not end the search; later groups
        // are still tried.
        for (const auto& [group, name] : Groups()) {
            if (name != group_name) continue;
            for (const Feature& f : Features(group)) {
                if (f.name == feature_name) return {group, f.key};
            }
        }
        ADD_FAILURE() << group_name << "/" << feature_name << " is not in the catalogue";
        return {};
    }
    std::vector<std::pair<LONG, std::string>> Entries(Keys keys) {
        LONG count = -1;
        EXPECT_EQ(advanced_->GetEnumEntryCount(keys.group, keys.feature, &count), S_OK);
        std::vector<std::pair<LONG, std::string>> entries;
        for (LONG i = 0; i < count; ++i) {
            // This is the index the page reports for the entry, kept in the result instead of the
            // loop position i.
            LONG index = -1;
            com::ScopedBstr name;
            EXPECT_EQ(advanced_->GetEnumEntry(i, keys.group, keys.feature, name.Receive(), &index),
                      S_OK);
            entries.emplace_back(index, platform::Utf16ToAnsi(name.ToU16String()));
        }
        return entries;
    }

    com::ComPtr<ITavrinAdvanceSettingsProp> advanced_;
};

}  // namespace tvn::advanced_test
