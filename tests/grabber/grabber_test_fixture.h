#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "camera/jai_card.h"
#include "com/com_ptr.h"
#include "com/scoped_bstr.h"
#include "grabber/tavrin_jai.h"
#include "platform/text.h"
#include "sdk/sim/sim_control.h"
#include "support/test_environment.h"

namespace tvn::grabber_test {

// A camera card whose buffer operations can be told what to do, for the grabber's own handling
// of what the card reports; whatever is not set runs the real card.
class ScriptedCard : public CJAICard {
public:
    using CJAICard::CJAICard;

    void AllocateBuffers(int32_t count) override {
        if (allocate_text) throw allocate_text;
        if (allocate_exception) std::rethrow_exception(allocate_exception);
        CJAICard::AllocateBuffers(count);
    }
    int32_t GetBufferCount() override {
        if (count_text) throw count_text;
        return buffer_count ? *buffer_count : CJAICard::GetBufferCount();
    }
    bool QueueNextBuffer() override {
        return queue_waited ? *queue_waited : CJAICard::QueueNextBuffer();
    }
    // Waits that end without an image, as a signal for an image already taken ends them.
    ImageHeader* GetNextImage(bool& waited) override {
        if (early_wakes > 0) {
            --early_wakes;
            waited = true;
            return nullptr;
        }
        if (next_image) {
            waited = false;
            return next_image;
        }
        return CJAICard::GetNextImage(waited);
    }

    const char* allocate_text = nullptr;
    std::exception_ptr allocate_exception;
    const char* count_text = nullptr;
    std::optional<int32_t> buffer_count;
    std::optional<bool> queue_waited;
    int early_wakes = 0;
    ImageHeader* next_image = nullptr;
};

// A grabber object made the way the class factory makes it, on a fresh simulated world.
class GrabberTest : public ::testing::Test {
protected:
    GrabberTest() {
        void* object = nullptr;
        EXPECT_EQ(CTavrinJAI::CreateInstance(nullptr, IID_IUnknown, &object), S_OK);
        unknown_ = com::ComPtr<IUnknown>::Adopt(static_cast<IUnknown*>(object));
        grabber_ = static_cast<CTavrinJAI*>(static_cast<ITavrinJAI*>(unknown_.Get()));
        SetErrorInfo(0, nullptr);
    }

    HRESULT Load() {
        com::ScopedBstr path(platform::AnsiToUtf16(registry_path_));
        return grabber_->Load(path.Get());
    }
    // Loads a scripted card instead of the real one.
    ScriptedCard& LoadScripted() {
        auto card = std::make_unique<ScriptedCard>(platform::AnsiToUtf16(registry_path_));
        ScriptedCard& scripted = *card;
        grabber_->AttachCard(std::move(card));
        return scripted;
    }

    sim::ScopedWorld world_;
    std::string registry_path_ = test::UniqueRegistryPath();
    com::ComPtr<IUnknown> unknown_;
    CTavrinJAI* grabber_ = nullptr;
};

}  // namespace tvn::grabber_test
