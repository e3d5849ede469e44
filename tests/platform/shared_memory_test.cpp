/*
 * Checks how named shared memory is created, opened, mapped and released, within one process and
 * between two. Objects are found by name alone, and bytes written through one view are looked for
 * through another. Two registered child roles take the other side: one opens an object and answers
 * through its exit code, the other creates an object and holds it. The holder signals through a
 * ready file, and the test must wait for that before it opens the name.
 */
#include "platform/shared_memory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "child_process_helpers.h"
#include "support/test_environment.h"

namespace tvn::platform {
namespace {

constexpr std::size_t kSize = 4096;

// Opens the object and reports its first byte as the exit code, after writing 0x5A to byte 1.
const bool kCheckRegistered = test::RegisterChild("shm-check", [](const auto& arguments) {
    // The codes 100 and 101 mark a failed open or map. They share the exit code with the byte
    // reported below, so the test has to use a different byte value; it uses 42.
    auto memory = SharedMemory::OpenExisting(arguments.at(0));
    if (!memory) return 100;
    auto view = memory->Map(kSize);
    if (!view) return 101;
    view->data()[1] = 0x5A;
    return static_cast<int>(view->data()[0]);
});

// Creates the object, writes 7 to byte 0, signals and holds it until killed.
const bool kHoldRegistered = test::RegisterChild("shm-hold", [](const auto& arguments) {
    auto memory = SharedMemory::Create(arguments.at(0), kSize);
    if (!memory) return 100;
    auto view = memory->Map(kSize);
    if (!view) return 101;
    // Written before the signal, so a test that has seen the ready file can rely on finding the 7.
    // The handle and the view stay alive as locals, since the wait below does not return.
    view->data()[0] = 7;
    test::SignalReady(arguments.at(1));
    test::WaitUntilKilled();
});

TEST(SharedMemoryTest, CreatesZeroFilledAndOpensTheSameObject) {
    const std::string name = test::UniqueObjectName("shm");
    auto created = SharedMemory::Create(name, kSize);
    ASSERT_NE(created, nullptr);
    EXPECT_TRUE(created->created());
    auto view = created->Map(kSize);
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(std::all_of(view->data(), view->data() + kSize, [](uint8_t b) { return b == 0; }));
    // Marks the last byte, so that the later views have to reach the full 4096 bytes of the same
    // object.
    view->data()[kSize - 1] = 0xAB;

    auto again = SharedMemory::Create(name, kSize);
    ASSERT_NE(again, nullptr);
    // Create also succeeds for an existing name; created() is what tells the two cases apart.
    EXPECT_FALSE(again->created());
    auto opened = SharedMemory::OpenExisting(name);
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(again->Map(kSize)->data()[kSize - 1], 0xAB);
    EXPECT_EQ(opened->Map(kSize)->data()[kSize - 1], 0xAB);
}

TEST(SharedMemoryTest, OpenExistingFailsForAMissingObject) {
    EXPECT_EQ(SharedMemory::OpenExisting(test::UniqueObjectName("shm")), nullptr);
}

TEST(SharedMemoryTest, ObjectIsGoneAfterTheLastHandleCloses) {
    const std::string name = test::UniqueObjectName("shm");
    auto memory = SharedMemory::Create(name, kSize);
    ASSERT_NE(memory, nullptr);
    // The view is a temporary that is gone at the end of this statement, so the reset below
    // releases the last use of the object.
    memory->Map(kSize)->data()[0] = 0xAB;
    memory.reset();
    EXPECT_EQ(SharedMemory::OpenExisting(name), nullptr);
    auto fresh = SharedMemory::Create(name, kSize);
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(fresh->created());
    // A zero instead of 0xAB shows that this is a new object and not the old content under the
    // same name.
    EXPECT_EQ(fresh->Map(kSize)->data()[0], 0);
}

TEST(SharedMemoryTest, ViewStaysValidAfterTheHandleCloses) {
    auto memory = SharedMemory::Create(test::UniqueObjectName("shm"), kSize);
    ASSERT_NE(memory, nullptr);
    auto view = memory->Map(kSize);
    ASSERT_NE(view, nullptr);
    // The view has to keep the memory mapped by itself; the write below would otherwise touch
    // unmapped memory.
    memory.reset();
    view->data()[kSize - 1] = 0x11;
    EXPECT_EQ(view->data()[kSize - 1], 0x11);
}

TEST(SharedMemoryTest, ViewLargerThanTheObjectIsRefused) {
    auto memory = SharedMemory::Create(test::UniqueObjectName("shm"), 512);
    ASSERT_NE(memory, nullptr);
    // 8192 bytes exceed the 512-byte object even when its size is rounded up to a 4096-byte page.
    EXPECT_EQ(memory->Map(2 * kSize), nullptr);
    EXPECT_NE(memory->Map(512), nullptr);
}

TEST(SharedMemoryTest, SecondProcessSeesTheObject) {
    const std::string name = test::UniqueObjectName("shm");
    auto memory = SharedMemory::Create(name, kSize);
    ASSERT_NE(memory, nullptr);
    auto view = memory->Map(kSize);
    view->data()[0] = 42;
    auto child = test::StartChild("shm-check", {name});
    ASSERT_NE(child, nullptr);
    // 42 travels from the test to the child and back as the exit code, and 0x5A in byte 1 travels
    // the other way, so sharing is shown in both directions.
    EXPECT_EQ(child->Wait(test::kChildTimeout), 42);
    EXPECT_EQ(view->data()[1], 0x5A);
}

TEST(SharedMemoryTest, KilledHolderDoesNotKeepTheObjectAlive) {
    const std::string name = test::UniqueObjectName("shm");
    const std::string ready = test::ScratchPath("ready");
    auto child = test::StartChild("shm-hold", {name, ready});
    ASSERT_NE(child, nullptr);
    ASSERT_TRUE(test::WaitForReady(ready));
    {
        // The inner scope closes this handle and its view again, which leaves the child as the
        // only holder.
        auto opened = SharedMemory::OpenExisting(name);
        ASSERT_NE(opened, nullptr);
        EXPECT_EQ(opened->Map(kSize)->data()[0], 7);
    }
    EXPECT_NE(SharedMemory::OpenExisting(name), nullptr);  // the child still holds it
    child->Kill();
    // The object can be expected to be gone only once the child has really ended, so the wait must
    // come before the last check.
    ASSERT_TRUE(child->Wait(test::kChildTimeout).has_value());
    EXPECT_EQ(SharedMemory::OpenExisting(name), nullptr);
}

}  // namespace
}  // namespace tvn::platform
