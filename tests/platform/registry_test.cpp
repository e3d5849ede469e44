/*
 * Exercises registry keys through their public interface: values written through one handle are
 * read back through another, by other spellings of the names, and after child processes have
 * written to the same key. The fixture opens a key under a path of its own for each test, and
 * tests open further handles on that path to show that the store, not the handle, holds the
 * values. Two registered child roles supply the writers: one stops after a given count, the other
 * runs until it is killed. Both report failures through their exit codes.
 */
#include "platform/registry.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "child_process_helpers.h"
#include "support/test_environment.h"

namespace tvn::platform {
namespace {

using Key = std::unique_ptr<RegistryKey>;

// Creates the key when it is missing. The result can be null, so callers check it before use.
Key OpenForWriting(const std::string& path) {
    return RegistryKey::CreateOrOpen(RegistryRoot::kCurrentUser, path, RegistryAccess::kReadWrite);
}

// Writes `count` DWORD values <prefix><i> = i into one key; 0 when every write succeeded.
const bool kWriterRegistered = test::RegisterChild("registry-writer", [](const auto& arguments) {
    // The arguments are the key path, the name prefix and the count. Exit code 100 means that the
    // key could not be opened and 101 that a write failed, so a failing test shows which step went
    // wrong.
    auto key = OpenForWriting(arguments.at(0));
    if (!key) return 100;
    const int count = std::stoi(arguments.at(2));
    for (int i = 0; i < count; ++i) {
        if (!key->WriteDword(arguments.at(1) + std::to_string(i), static_cast<uint32_t>(i))) {
            return 101;
        }
    }
    return 0;
});

// Writes DWORD values <prefix><i> = i into one key, one after another, until killed; creates the
// ready file once `count` are written.
const bool kEndlessWriterRegistered =
    test::RegisterChild("registry-writer-until-killed", [](const auto& arguments) {
        auto key = OpenForWriting(arguments.at(0));
        if (!key) return 100;
        const int count = std::stoi(arguments.at(2));
        for (int i = 0;; ++i) {
            if (!key->WriteDword(arguments.at(1) + std::to_string(i), static_cast<uint32_t>(i))) {
                return 101;
            }
            // With a count of 20 this signals right after A19 is written. The equality holds for
            // one value of i only, so the ready file is signalled once while the writing goes on.
            if (i + 1 == count) test::SignalReady(arguments.at(3));
        }
    });

// GoogleTest builds a new fixture for each test. path_ has to be declared before key_, because
// members are initialised in the order of declaration and key_ is opened with path_.
class RegistryTest : public testing::Test {
protected:
    const std::string path_ = test::UniqueRegistryPath();
    Key key_ = OpenForWriting(path_);
};

TEST_F(RegistryTest, ValuesRoundTrip) {
    ASSERT_NE(key_, nullptr);
    // The length of 4 is explicit because the first byte is zero; without it the string would be
    // empty.
    const std::string binary("\x00\x01\xFF\x00", 4);
    ASSERT_TRUE(key_->WriteDword("Number", 0xDEADBEEF));
    // The literal is split before the "e" because a hex escape takes in every hex digit that
    // follows it: "\x9Fe" would be read as one escape.
    ASSERT_TRUE(key_->WriteString("Text",
                                  "Gr\xC3\xBC\xC3\x9F"
                                  "e \"quoted\" C:\\path"));
    ASSERT_TRUE(key_->WriteString("Empty", ""));
    ASSERT_TRUE(key_->WriteString("", "default"));
    ASSERT_TRUE(key_->WriteBinary("Bytes", binary.data(), binary.size()));
    ASSERT_TRUE(key_->WriteBinary("NoBytes", nullptr, 0));

    // Opened while key_ is still open, so the reads below go through a second, read-only handle.
    const auto reopened =
        RegistryKey::OpenExisting(RegistryRoot::kCurrentUser, path_, RegistryAccess::kRead);
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->ReadDword("Number"), 0xDEADBEEF);
    EXPECT_EQ(reopened->ReadString("Text"),
              "Gr\xC3\xBC\xC3\x9F"
              "e \"quoted\" C:\\path");
    EXPECT_EQ(reopened->ReadString("Empty"), "");
    EXPECT_EQ(reopened->ReadString(""), "default");
    EXPECT_EQ(reopened->ReadBinary("Bytes"), binary);
    EXPECT_EQ(reopened->ReadBinary("NoBytes"), "");
    EXPECT_EQ(reopened->ReadDword("Missing"), std::nullopt);

    ASSERT_TRUE(key_->WriteDword("Number", 7));  // overwrites
    // The handle opened before the overwrite must see the new value, so a handle may not keep
    // values it read earlier.
    EXPECT_EQ(reopened->ReadDword("Number"), 7u);
}

// Texts beyond any one code page (a path with Cyrillic and CJK letters) are kept as they are
// when written and read as UTF-16; a value of another type reads as missing.
TEST_F(RegistryTest, WideTextsRoundTripWithoutLoss) {
    ASSERT_NE(key_, nullptr);
    // The escapes are Cyrillic and CJK letters, given as UTF-16 units so that the source file's
    // encoding has no influence.
    const std::u16string text = u"C:\\Zendrilux \u041F\u0443\u0442\u044C \u6620\u50CF\\TvnJAI.dll";
    ASSERT_TRUE(key_->WriteWideString("Path", text));
    ASSERT_TRUE(key_->WriteWideString("Empty", u""));
    ASSERT_TRUE(key_->WriteDword("Number", 1));
    const auto reopened =
        RegistryKey::OpenExisting(RegistryRoot::kCurrentUser, path_, RegistryAccess::kRead);
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->ReadWideString("Path"), text);
    EXPECT_EQ(reopened->ReadWideString("Empty"), u"");
    EXPECT_EQ(reopened->ReadWideString("Number"), std::nullopt);
    EXPECT_EQ(reopened->ReadWideString("Missing"), std::nullopt);
    ASSERT_TRUE(key_->WriteString("Narrow", "plain"));
    // Text written as a narrow string is readable as UTF-16 too; both calls share one string type.
    EXPECT_EQ(reopened->ReadWideString("Narrow"), u"plain");
}

TEST_F(RegistryTest, NamesCompareWithoutCaseAndEmptyComponentsAreIgnored) {
    ASSERT_NE(key_, nullptr);
    // The doubled and trailing backslashes produce empty components. The path built below has no
    // separator before "CAMERA", so both name the same key only if path_ itself ends in a
    // backslash.
    auto nested = OpenForWriting(path_ + "\\Camera\\\\Settings\\");
    ASSERT_NE(nested, nullptr);
    ASSERT_TRUE(nested->WriteDword("ExposureTime", 1));

    std::string upper = path_ + "CAMERA\\settings";
    // The cast to unsigned char is needed because toupper is undefined for negative values other
    // than EOF, and char may be signed.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const auto same =
        RegistryKey::OpenExisting(RegistryRoot::kCurrentUser, upper, RegistryAccess::kReadWrite);
    ASSERT_NE(same, nullptr);
    EXPECT_EQ(same->ReadDword("EXPOSURETIME"), 1u);
    // Writing under another spelling must update the existing value instead of adding a second
    // one, which the read through nested proves.
    ASSERT_TRUE(same->WriteDword("exposuretime", 2));
    EXPECT_EQ(nested->ReadDword("ExposureTime"), 2u);
}

TEST_F(RegistryTest, ValueOfAnotherTypeReadsAsMissing) {
    ASSERT_NE(key_, nullptr);
    const char bytes[] = {'a', 'b', '\0'};
    ASSERT_TRUE(key_->WriteString("Text", "12"));
    ASSERT_TRUE(key_->WriteDword("Number", 12));
    ASSERT_TRUE(key_->WriteBinary("Bytes", bytes, sizeof bytes));
    EXPECT_EQ(key_->ReadDword("Text"), std::nullopt);
    EXPECT_EQ(key_->ReadDword("Bytes"), std::nullopt);
    EXPECT_EQ(key_->ReadString("Number"), std::nullopt);
    EXPECT_EQ(key_->ReadString("Bytes"), std::nullopt);  // zero-terminated, but binary
    EXPECT_EQ(key_->ReadBinary("Text"), std::nullopt);
    EXPECT_EQ(key_->ReadBinary("Number"), std::nullopt);
}

TEST_F(RegistryTest, StringMustFitWithItsZero) {
    ASSERT_NE(key_, nullptr);
    ASSERT_TRUE(key_->WriteString("Text", "abc"));
    // "abc" takes 3 characters plus its terminating zero, so a limit of 4 is just enough. With 3
    // the read yields nothing rather than a shortened text.
    EXPECT_EQ(key_->ReadString("Text", 4), "abc");
    EXPECT_EQ(key_->ReadString("Text", 3), std::nullopt);
}

TEST_F(RegistryTest, OpeningAndCreatingKeys) {
    const std::string missing = path_ + "Missing";
    EXPECT_EQ(RegistryKey::OpenExisting(RegistryRoot::kCurrentUser, missing, RegistryAccess::kRead),
              nullptr);
    // Creating with read access creates the key, as RegCreateKeyEx does, but refuses writes.
    auto read_only =
        RegistryKey::CreateOrOpen(RegistryRoot::kCurrentUser, missing, RegistryAccess::kRead);
    ASSERT_NE(read_only, nullptr);
    EXPECT_FALSE(read_only->WriteDword("Value", 1));
    EXPECT_NE(RegistryKey::OpenExisting(RegistryRoot::kCurrentUser, missing, RegistryAccess::kRead),
              nullptr);
    // The two roots are separate stores.
    EXPECT_EQ(RegistryKey::OpenExisting(RegistryRoot::kClassesRoot, missing, RegistryAccess::kRead),
              nullptr);
}

TEST_F(RegistryTest, DeletesValuesAndKeyTrees) {
    ASSERT_NE(key_, nullptr);
    ASSERT_TRUE(key_->WriteDword("Value", 1));
    EXPECT_TRUE(key_->DeleteValue("VALUE"));
    EXPECT_EQ(key_->ReadDword("Value"), std::nullopt);
    // Deleting a value that is already gone reports false, unlike the deletion of a missing key
    // tree at the end of this test, which reports true.
    EXPECT_FALSE(key_->DeleteValue("Value"));

    auto child = OpenForWriting(path_ + "Child\\Grandchild");
    ASSERT_NE(child, nullptr);
    ASSERT_TRUE(child->WriteString("Name", "x"));
    // key_ and child are still open here; open handles must not stop the tree from being removed.
    EXPECT_TRUE(DeleteRegistryKeyTree(RegistryRoot::kCurrentUser, path_));
    EXPECT_EQ(RegistryKey::OpenExisting(RegistryRoot::kCurrentUser, path_ + "Child",
                                        RegistryAccess::kRead),
              nullptr);
    EXPECT_EQ(RegistryKey::OpenExisting(RegistryRoot::kCurrentUser, path_, RegistryAccess::kRead),
              nullptr);
    EXPECT_TRUE(DeleteRegistryKeyTree(RegistryRoot::kCurrentUser, path_));  // already gone
}

TEST_F(RegistryTest, ConcurrentWritersOfOneKeyLoseNothing) {
    ASSERT_NE(key_, nullptr);
    constexpr int kCount = 40;
    // The writers share the key but use different prefixes, so neither overwrites the other's
    // values. If one rewrote the store from an outdated copy, values of the other would be missing
    // below.
    auto first = test::StartChild("registry-writer", {path_, "A", std::to_string(kCount)});
    auto second = test::StartChild("registry-writer", {path_, "B", std::to_string(kCount)});
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->Wait(test::kChildTimeout), 0);
    EXPECT_EQ(second->Wait(test::kChildTimeout), 0);
    // Exit code 0 says only that the writes were accepted; this loop checks that all 80 values are
    // still there.
    for (int i = 0; i < kCount; ++i) {
        EXPECT_EQ(key_->ReadDword("A" + std::to_string(i)), static_cast<uint32_t>(i)) << i;
        EXPECT_EQ(key_->ReadDword("B" + std::to_string(i)), static_cast<uint32_t>(i)) << i;
    }
}

// A writer killed in the middle of its writes leaves a whole store: every value it wrote before
// the one it was writing is there, none after a gap, and the others write on.
TEST_F(RegistryTest, AWriterKilledWhileWritingLeavesAWholeStore) {
    ASSERT_NE(key_, nullptr);
    ASSERT_TRUE(key_->WriteString("Before", "kept"));
    constexpr int kReady = 20;
    const std::string ready = test::ScratchPath("writer");
    auto writer = test::StartChild("registry-writer-until-killed",
                                   {path_, "A", std::to_string(kReady), ready});
    ASSERT_NE(writer, nullptr);
    // The kill must not come before the first 20 values are written, or the lower limit checked
    // below would not hold.
    ASSERT_TRUE(test::WaitForReady(ready));
    writer->Kill();
    // Waits for the child to end, so that nothing is still being written while the values are
    // counted.
    writer->Wait(test::kChildTimeout);

    const Key reread =
        RegistryKey::OpenExisting(RegistryRoot::kCurrentUser, path_, RegistryAccess::kReadWrite);
    ASSERT_NE(reread, nullptr);
    EXPECT_EQ(reread->ReadString("Before"), "kept");
    int written = 0;
    // A missing value reads as nullopt, which equals no number, so the count stops at the first
    // gap. If A0 to A24 are there, written ends as 25.
    while (reread->ReadDword("A" + std::to_string(written)) == static_cast<uint32_t>(written)) {
        ++written;
    }
    EXPECT_GE(written, kReady);
    // With written at 25 this looks at A26 to A34. A25 is left out because the loop above has
    // already stopped at it. Anything found here would mean that a later write survived while an
    // earlier one was lost.
    for (int i = written + 1; i < written + 10; ++i) {
        EXPECT_EQ(reread->ReadDword("A" + std::to_string(i)), std::nullopt) << "after a gap: " << i;
    }
    // The killed writer must not leave a lock or a damaged store that blocks later writers.
    ASSERT_TRUE(reread->WriteDword("After", 7));
    EXPECT_EQ(key_->ReadDword("After"), 7U);
}

}  // namespace
}  // namespace tvn::platform
