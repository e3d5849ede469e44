// The card's settings list, rebuilt from the camera at every opening and after every change of
// a setting: the camera list, the image format, the mode settings, the fixed adjustments, the
// extra features, then the advanced page's catalogue.

#include "advanced/feature_tree_walk.h"
#include "camera/jai_card.h"
#include "settings/feature_node.h"
#include "settings/mode_settings.h"
#include "settings/settings_texts.h"

using tvn::settings::FeatureNode;

void CJAICard::RebuildSettings() {
    ClearSettings();
    // Without a camera in the table nothing else is offered, and the adjustments stay.
    if (!BuildCameraList()) return;
    OfferImageFormatSetting();
    mode_settings_.OfferAll(*this);
    OfferFixedAdjustments();
    extra_.OfferAll(*this, *this);
    FillGigEVisionStruct();
}

void CJAICard::OfferImageFormatSetting() {
    // The pixel format node's access mode is not asked: a camera may report it read-only
    // while it still takes a new format.
    FeatureNode node = FindNode("PixelFormat");
    AddSetting(tvn::settings::texts::kImageFormatName, 1, &geometry_);
    if (node.found()) OfferChoices(node, 1, false);
}

void CJAICard::OfferFixedAdjustments() {
    ClearAdjustments();
    fixed_adjustments_.OfferAll(*this);
}

void CJAICard::OfferChoices(FeatureNode& node, int32_t key, bool writable_entries_only) {
    OfferNodeChoices(node, *this, key, writable_entries_only);
}

void CJAICard::BuildExtraFeatureList() {
    directory_.LoadAddedFeatures(*this);
    extra_.Assign(tvn::advanced::PickExtraFeatures(session_.handle(), added_features_));
    directory_.ClearAddedFeatures(*this);
}

void CJAICard::FillGigEVisionStruct() {
    tvn::advanced::FillCatalogue(session_.handle(), *this);
}
