/*
 * Checks what the grabber object answers to its host: the HRESULT, the out-values and the COM
 * error information of each call. Some tests load the real card on the simulated cameras, others
 * attach a ScriptedCard whose fields force a count, a wait, an image or an exception. A text
 * thrown by the card is expected back as DISP_E_EXCEPTION with a description, and a wait as
 * S_FALSE with "overrun". A script field has to be set before the grabber call it is meant to
 * steer.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <exception>
#include <new>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "grabber_test_fixture.h"
#include "host_support/grabber_module.h"
#include "platform/clock.h"
#include "platform/text.h"
#include "platform/thread.h"

namespace tvn::grabber_test {
namespace {

using host_support::TakeErrorInfo;
using GenericGrabberTest = GrabberTest;

// Zero means that the camera never filled the buffer, which the stop test relies on. The copy
// through memcpy works at whatever alignment the counter has inside the image data.
uint64_t FrameCounter(const ImageHeader& image) {
    uint64_t counter = 0;
    std::memcpy(&counter, image.data + sim::kFrameCounterOffset, sizeof(counter));
    return counter;
}

// The sevens are markers: a call that fails has to leave its out-value as it was, so they must
// still be there afterwards.
TEST_F(GenericGrabberTest, EveryMethodThatNeedsACardFailsBeforeLoad) {
    SHORT count = 7;
    ImageHeader* image = nullptr;
    LONG value = 7;
    EXPECT_EQ(grabber_->AllocateBuffers(1), E_FAIL);
    EXPECT_EQ(grabber_->GetBufferCount(&count), E_FAIL);
    EXPECT_EQ(count, 7);
    EXPECT_EQ(grabber_->QueueNextBuffer(), E_FAIL);
    EXPECT_EQ(grabber_->GetNextImage(&image), E_FAIL);
    EXPECT_EQ(grabber_->StartGrab(), E_FAIL);
    EXPECT_EQ(grabber_->WakeReader(), E_FAIL);
    EXPECT_EQ(grabber_->GetROI(&value, &value, &value, &value), E_FAIL);
    EXPECT_EQ(grabber_->GetCurrentUsage(&value), E_FAIL);
    EXPECT_EQ(value, 7);
    // The interfaces of the other subsystems answer as their own rules say.
    EXPECT_EQ(grabber_->GetSettingCount(&value), E_FAIL);
    EXPECT_EQ(grabber_->GetAdjustmentCount(&value), E_FAIL);
    EXPECT_EQ(grabber_->GetGroupCount(&value), E_FAIL);
    // Succeeds without a card and still leaves the value at 7.
    EXPECT_EQ(grabber_->QuerySyncStatus(&value), S_OK);
    EXPECT_EQ(value, 7);
    // A non-null start value that is never dereferenced here; the null found afterwards shows that
    // the method wrote the pointer.
    CInputSupport* support = reinterpret_cast<CInputSupport*>(&value);
    EXPECT_EQ(grabber_->GetInputSupport(&support), S_OK);
    EXPECT_EQ(support, nullptr);
}

TEST_F(GenericGrabberTest, LoadLetsEveryCardFailureTextThrough) {
    struct Case {
        const char* function;
        int32_t count;
        const char* node;
        const char* text;
    };
    // The texts are compared whole, so a changed letter in a card message fails the case.
    const Case cases[] = {
        {"J_Factory_Open", 1, "", "JAI Factory Initializztion Failed!"},
        {"J_Camera_Open", TVN_SIM_ALWAYS, "", "Could not find any free camera!"},
        {"J_Camera_GetNodeByName", TVN_SIM_ALWAYS, "PixelFormat", "Fail to initialize camera!"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(sim::Control::Fail(c.function, J_ERR_ERROR, c.count, {}, c.node), J_OK);
#if defined(__MINGW32__)
        // No exception can leave this DLL: the text arrives as error information.
        EXPECT_EQ(Load(), DISP_E_EXCEPTION) << c.function;
        const auto error = TakeErrorInfo();
        ASSERT_TRUE(error) << c.function;
        EXPECT_EQ(platform::Utf16ToUtf8(error->description), c.text) << c.function;
#else
        // Stays empty when Load returns normally, so a missing exception fails the comparison
        // below.
        std::string thrown;
        try {
            Load();
        } catch (const char* text) {
            thrown = text;
        }
        EXPECT_EQ(thrown, c.text) << c.function;
#endif
        EXPECT_EQ(grabber_->card(), nullptr);
        EXPECT_EQ(grabber_->AllocateBuffers(1), E_FAIL);
        // A failure set with TVN_SIM_ALWAYS would otherwise last into the next case and into the
        // final Load.
        sim::Control::ClearFailures();
    }
    // The object stayed without a card, so it can still be loaded.
    EXPECT_EQ(Load(), S_OK);
    EXPECT_NE(grabber_->card(), nullptr);
}

// The card throws a plain character pointer; the grabber turns it into DISP_E_EXCEPTION and puts
// the text, its own name as source and a null GUID into the error information.
TEST_F(GenericGrabberTest, AThrownTextBecomesErrorInformation) {
    ScriptedCard& card = LoadScripted();
    card.allocate_text = "Not Enough memory";
    EXPECT_EQ(grabber_->AllocateBuffers(4), DISP_E_EXCEPTION);
    const auto error = TakeErrorInfo();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->description, u"Not Enough memory");
    EXPECT_EQ(error->source, u"JAI.TavrinJAI.1");
    EXPECT_EQ(error->guid, GUID_NULL);
}

#if !defined(_WIN32)
// The two bytes C3 A4 have to become the one character U+00E4; widening byte by byte would give
// two characters.
TEST_F(GenericGrabberTest, TheDescriptionIsConvertedFromTheAnsiCodePage) {
    ScriptedCard& card = LoadScripted();
    card.allocate_text = "Kamera \xC3\xA4 fehlt";  // UTF-8, the code page here
    EXPECT_EQ(grabber_->AllocateBuffers(1), DISP_E_EXCEPTION);
    const auto error = TakeErrorInfo();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->description, u"Kamera \u00E4 fehlt");
}
#endif

// No exception leaves a host method: the host could not catch it, and the Windows module would
// end the host's process with it.
TEST_F(GenericGrabberTest, OtherExceptionsEndAtTheHostMethod) {
    // The integer stands for exceptions not derived from std::exception, which a handler for that
    // base class alone would let through.
    const std::pair<std::exception_ptr, HRESULT> cases[] = {
        {std::make_exception_ptr(std::bad_alloc()), E_OUTOFMEMORY},
        {std::make_exception_ptr(std::system_error(std::make_error_code(std::errc::io_error))),
         E_UNEXPECTED},
        {std::make_exception_ptr(std::runtime_error("not a message text")), E_UNEXPECTED},
        {std::make_exception_ptr(42), E_UNEXPECTED}};
    ScriptedCard& card = LoadScripted();
    for (const auto& [exception, expected] : cases) {
        card.allocate_exception = exception;
        HRESULT result = S_OK;
        EXPECT_NO_THROW(result = grabber_->AllocateBuffers(1));
        EXPECT_EQ(result, expected);
        // Only a thrown text carries a description; these cases leave no error information behind.
        EXPECT_FALSE(TakeErrorInfo());
    }
}

// Null out-pointers are refused as COM methods refuse them, before and after Load.
TEST_F(GenericGrabberTest, NullOutPointersGiveEPointer) {
    // Calls the getters anew each time it is invoked, so one list serves the object both without
    // and with a card.
    const auto every_getter = [this] {
        LONG value = 0;
        std::vector<std::pair<const char*, HRESULT>> results{
            {"GetBufferCount", grabber_->GetBufferCount(nullptr)},
            {"GetNextImage", grabber_->GetNextImage(nullptr)},
            {"GetImageSize", grabber_->GetImageSize(nullptr)},
            {"GetBitsPerPixel", grabber_->GetBitsPerPixel(nullptr)},
            {"GetBitDepth", grabber_->GetBitDepth(nullptr)},
            {"GetImageFormat", grabber_->GetImageFormat(nullptr)},
            {"GetCurrentUsage", grabber_->GetCurrentUsage(nullptr)},
            {"GetMaximumUsage", grabber_->GetMaximumUsage(nullptr)},
            {"GetBufferTotal", grabber_->GetBufferTotal(nullptr)}};
        // One null at a time: with missing at 2 the call gets two valid pointers, a null and a
        // valid one, so a check of the first pointer alone would not pass.
        for (int missing = 0; missing < 4; ++missing) {
            LONG* out[4] = {&value, &value, &value, &value};
            out[missing] = nullptr;
            results.emplace_back("GetROI", grabber_->GetROI(out[0], out[1], out[2], out[3]));
        }
        return results;
    };
    // The unloaded pass has to come first. There a valid pointer would give E_FAIL, so E_POINTER
    // shows that the pointer is checked before the card.
    for (const bool loaded : {false, true}) {
        if (loaded) {
            ASSERT_EQ(Load(), S_OK);
        }
        for (const auto& [method, result] : every_getter()) {
            EXPECT_EQ(result, E_POINTER) << method << (loaded ? " after Load" : " before Load");
        }
    }
}

TEST_F(GenericGrabberTest, BufferCountIsTheLowerSixteenBitsAndWrittenOnlyOnSuccess) {
    ScriptedCard& card = LoadScripted();
    // 70000 - 65536 leaves 4464. The low half of 0x18000 is 0x8000, which as a signed 16-bit
    // number is -32768, while 0x7FFF is still 32767.
    const std::pair<int32_t, SHORT> cases[] = {
        {5, 5}, {70000, 4464}, {65536, 0}, {0x18000, -32768}, {0x17FFF, 32767}};
    for (const auto& [buffers, expected] : cases) {
        card.buffer_count = buffers;
        SHORT count = 1;
        EXPECT_EQ(grabber_->GetBufferCount(&count), S_OK);
        EXPECT_EQ(count, expected) << buffers;
    }
    // The scripted card looks at this text before its buffer count, so the count left from the
    // last case does not hide the exception.
    card.count_text = "no count";
    SHORT count = 99;
    EXPECT_EQ(grabber_->GetBufferCount(&count), DISP_E_EXCEPTION);
    EXPECT_EQ(count, 99);
}

// S_FALSE is still a success code, so a host that tests only for failure goes on; the overrun is
// told by the exact code and the error information.
TEST_F(GenericGrabberTest, QueueNextBufferReportsOverrunOnlyWhenTheCardWaited) {
    ScriptedCard& card = LoadScripted();
    card.queue_waited = false;
    EXPECT_EQ(grabber_->QueueNextBuffer(), S_OK);
    EXPECT_FALSE(TakeErrorInfo());
    card.queue_waited = true;
    EXPECT_EQ(grabber_->QueueNextBuffer(), S_FALSE);
    const auto error = TakeErrorInfo();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->description, u"overrun");
    EXPECT_EQ(error->source, u"JAI.TavrinJAI.1");
}

TEST_F(GenericGrabberTest, WakeReaderEndsAWaitingGetNextImageWithANullImage) {
    ASSERT_EQ(Load(), S_OK);
    ASSERT_EQ(grabber_->AllocateBuffers(2), S_OK);
    // Nothing is grabbing, so the reader waits until it is woken.
    HRESULT result = E_FAIL;
    // Starts non-null, so the null after the call shows that GetNextImage wrote it.
    ImageHeader* image = reinterpret_cast<ImageHeader*>(&result);
    std::u16string description;
    // COM keeps error information per thread, so the reader has to fetch it itself; the main
    // thread would not find it.
    auto reader = platform::Thread::Create([&] {
        result = grabber_->GetNextImage(&image);
        if (const auto error = TakeErrorInfo()) description = error->description;
    });
    ASSERT_TRUE(reader);
    // One wake-up ends the call, whether it comes while the reader waits or before it does:
    // either way an overrun, since S_OK carries an image.
    ASSERT_EQ(grabber_->WakeReader(), S_OK);
    // The reader writes the result, the image and the description without a lock, so they may be
    // read only after the join.
    ASSERT_TRUE(reader->Join(platform::kInfinite));
    EXPECT_EQ(image, nullptr);
    EXPECT_EQ(result, S_FALSE);
    EXPECT_EQ(description, u"overrun");
}

// The card ends two waits without an image and delivers the header on the third call, with waited
// set to false. The result is S_FALSE all the same: an earlier wait is remembered across the
// repeated calls.
TEST_F(GenericGrabberTest, AWaitThatEndsEarlyWithoutWakeReaderWaitsAgain) {
    ScriptedCard& card = LoadScripted();
    ImageHeader header{};
    card.early_wakes = 2;
    card.next_image = &header;
    ImageHeader* image = nullptr;
    EXPECT_EQ(grabber_->GetNextImage(&image), S_FALSE);
    EXPECT_EQ(image, &header);
    EXPECT_EQ(card.early_wakes, 0);
    const auto error = TakeErrorInfo();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->description, u"overrun");
}

// Milliseconds count only within the same second: 10 s 900 ms is not after 11 s 100 ms, although
// 900 is more than 100.
bool NotAfter(const ImageHeader& a, const platform::WallClock& b) {
    return a.seconds < b.seconds || (a.seconds == b.seconds && a.milliseconds <= b.milliseconds);
}

// With the camera paused, only StopGrab can complete the three queued buffers, so the count going
// from 0 to 3 and the time stamps are its work.
TEST_F(GenericGrabberTest, StopGrabCommitsQueuedBuffersWithTheStopTime) {
    ASSERT_EQ(sim::Control::Pause(), J_OK);  // the camera fills nothing
    ASSERT_EQ(Load(), S_OK);
    ASSERT_EQ(grabber_->AllocateBuffers(3), S_OK);
    ASSERT_EQ(grabber_->StartGrab(), S_OK);
    for (int i = 0; i < 3; ++i) ASSERT_EQ(grabber_->QueueNextBuffer(), S_OK);
    SHORT count = -1;
    ASSERT_EQ(grabber_->GetBufferCount(&count), S_OK);
    EXPECT_EQ(count, 0);  // queued buffers are not counted

    platform::WallClock before = platform::ReadWallClock();
    before.seconds -= 1;  // the shared timebase may stand a little apart from the wall clock
    ASSERT_EQ(grabber_->StopGrab(), S_OK);
    platform::WallClock after = platform::ReadWallClock();
    after.seconds += 1;

    ASSERT_EQ(grabber_->GetBufferCount(&count), S_OK);
    EXPECT_EQ(count, 3);
    LONG usage = 0;
    ASSERT_EQ(grabber_->GetCurrentUsage(&usage), S_OK);
    EXPECT_EQ(usage, 3);
    for (int i = 0; i < 3; ++i) {
        ImageHeader* image = nullptr;
        ASSERT_EQ(grabber_->GetNextImage(&image), S_OK);  // no wait: the images are there
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(FrameCounter(*image), 0u);  // never filled by the camera
        // The negation makes this strictly later than the lower bound; together with the next
        // check the stamp lies between the two widened clock readings.
        EXPECT_FALSE(NotAfter(*image, before));
        EXPECT_TRUE(NotAfter(*image, after));
        // Each image is handed back before the next is asked for, and all three before
        // FreeBuffers.
        ASSERT_EQ(grabber_->ReleaseCurrentImage(), S_OK);
    }
    EXPECT_FALSE(TakeErrorInfo());
    EXPECT_EQ(grabber_->FreeBuffers(), S_OK);
}

}  // namespace
}  // namespace tvn::grabber_test
