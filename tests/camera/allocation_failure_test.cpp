// A card whose construction fails at any allocation from its camera's mark on gives back the
// mark, the camera and the factory. Allocations of the test's thread fail on request: this
// executable replaces the global allocation functions.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include "camera_test_fixture.h"
#include "platform/debug_output.h"
#include "platform/shared_memory.h"

namespace {

thread_local bool t_counting = false;
thread_local int64_t t_allocations = 0;
thread_local int64_t t_failing = 0;  // the allocation that fails; 0: none

void* Allocate(std::size_t size) {
    if (t_counting && ++t_allocations == t_failing) throw std::bad_alloc();
    void* memory = std::malloc(size == 0 ? 1 : size);  // NOLINT(cppcoreguidelines-no-malloc)
    if (memory == nullptr) throw std::bad_alloc();
    return memory;
}

}  // namespace

void* operator new(std::size_t size) {
    return Allocate(size);
}
void* operator new[](std::size_t size) {
    return Allocate(size);
}
void operator delete(void* memory) noexcept {
    std::free(memory);  // NOLINT(cppcoreguidelines-no-malloc)
}
void operator delete[](void* memory) noexcept {
    std::free(memory);  // NOLINT(cppcoreguidelines-no-malloc)
}
void operator delete(void* memory, std::size_t /*size*/) noexcept {
    std::free(memory);  // NOLINT(cppcoreguidelines-no-malloc)
}
void operator delete[](void* memory, std::size_t /*size*/) noexcept {
    std::free(memory);  // NOLINT(cppcoreguidelines-no-malloc)
}

namespace tvn::camera_test {
namespace {

// Counts this thread's allocations while alive, and fails the one numbered `failing` (from 1).
class CountedAllocations {
public:
    explicit CountedAllocations(int64_t failing = 0) {
        t_allocations = 0;
        t_failing = failing;
        t_counting = true;
    }
    ~CountedAllocations() {
        t_counting = false;
        t_failing = 0;
    }
    CountedAllocations(const CountedAllocations&) = delete;
    CountedAllocations& operator=(const CountedAllocations&) = delete;
    int64_t count() const { return t_allocations; }
};

std::string SharedInUseText() {
    const auto object =
        platform::SharedMemory::OpenExisting("ZENDRILUX_JAI_GIGE_FILEMAPPING_OBJCT");
    if (!object) return "<no table>";
    const auto view = object->Map(512);
    if (!view) return "<no view>";
    return {reinterpret_cast<const char*>(view->data())};
}

using AllocationFailureTest = CameraTest;

TEST_F(AllocationFailureTest, AConstructionFailingAfterTheMarkGivesTheCameraBack) {
    platform::DebugCapture capture;
    // The first card fills the camera table and the remembered camera; every later one takes
    // the same steps.
    MakeCard().reset();
    std::unique_ptr<CJAICard> card;
    int64_t allocations = 0;
    {
        const CountedAllocations counted;
        card = MakeCard();
        allocations = counted.count();
    }
    const std::string marked = "JAI GigE- After SetInUseCamera " + SharedInUseText();
    card.reset();
    ASSERT_TRUE(capture.Contains(marked));

    // From the last allocation back to the first one whose failure comes before the mark.
    int failed_after_the_mark = 0;
    for (int64_t failing = allocations; failing > 0; --failing) {
        capture.Clear();
        bool threw = false;
        {
            const CountedAllocations counted(failing);
            try {
                card = MakeCard();
            } catch (...) {
                threw = true;
            }
        }
        // Some failures are met on the way (a debug line that is not written): the card is made.
        card.reset();
        if (!threw) continue;
        EXPECT_EQ(SharedInUseText(), "") << "allocation " << failing;
        EXPECT_EQ(directory_.factory_open_count(), 0) << "allocation " << failing;
        EXPECT_EQ(sim::Control::Calls("J_Camera_Close"), sim::Control::Calls("J_Camera_Open"))
            << "allocation " << failing;
        if (!capture.Contains(marked)) break;
        ++failed_after_the_mark;
    }
    EXPECT_GT(failed_after_the_mark, 0);

    // The camera is free: the next card takes it.
    card = MakeCard();
    EXPECT_NE(card->camera_handle(), nullptr);
}

}  // namespace
}  // namespace tvn::camera_test
