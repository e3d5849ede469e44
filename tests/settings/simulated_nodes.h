#pragma once

#include "sdk/jai_factory.h"
#include "settings/feature_node.h"

namespace tvn::settings_test {

// The simulated camera's nodes, looked up as the card's camera session does, for a settings
// part tested without a card.
class SimulatedNodes final : public tvn::settings::FeatureSource {
public:
    explicit SimulatedNodes(J_CameraHandle camera) : camera_(camera) {}
    tvn::settings::FeatureNode FindNode(const char* name) const override {
        return tvn::settings::FeatureNode::Find(camera_, name);
    }

private:
    J_CameraHandle camera_;
};

}  // namespace tvn::settings_test
