// A camera node read as text, in the room its caller gives.

#include "settings/feature_node.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "sdk/sdk_test_support.h"

namespace tvn::settings_test {
namespace {

using settings::FeatureNode;

struct TextRoom {
    uint32_t capacity;
    std::optional<std::string> text;
    J_Status result;
};

void PrintTo(const TextRoom& room, std::ostream* out) {
    *out << "capacity " << room.capacity;
}

class FeatureNodeText : public ::testing::TestWithParam<TextRoom> {
protected:
    sim::ScopedWorld world_;
    sim::test::Factory factory_;
    sim::test::Camera camera_{factory_, sim::kDefaultCameraA};
};

TEST_P(FeatureNodeText, IsReadWithinItsRoom) {
    FeatureNode node = FeatureNode::Find(camera_.get(), "DeviceModelName");
    ASSERT_TRUE(node.found());
    EXPECT_EQ(node.ReadText(GetParam().capacity), GetParam().text);
    EXPECT_EQ(node.result(), GetParam().result);
}

INSTANTIATE_TEST_SUITE_P(
    Rooms, FeatureNodeText,
    testing::Values(TextRoom{0, std::nullopt, J_ERR_INVALID_PARAMETER},  // no room at all
                    TextRoom{512, "CM-080GE", J_OK},
                    TextRoom{100000, "CM-080GE", J_OK}));  // more than any text read

}  // namespace
}  // namespace tvn::settings_test
