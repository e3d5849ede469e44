// The store file on POSIX: its format and a damaged file. (The Windows registry has no file
// that a test could write or damage.)
#ifndef _WIN32

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>

#include "child_process_helpers.h"
#include "platform/debug_output.h"
#include "platform/process.h"
#include "platform/registry.h"

namespace tvn::platform {
namespace {

// Points the store at a file of the test's own, restoring the process's store afterwards.
class RegistryFileTest : public testing::Test {
protected:
    RegistryFileTest() { SetEnvironment("TVN_REGISTRY", path_); }
    ~RegistryFileTest() override { SetEnvironment("TVN_REGISTRY", saved_); }

    void WriteStoreFile(const std::string& content) const {
        std::ofstream(path_, std::ios::binary) << content;
    }
    static std::unique_ptr<RegistryKey> Open(const std::string& path) {
        return RegistryKey::OpenExisting(RegistryRoot::kCurrentUser, path,
                                         RegistryAccess::kReadWrite);
    }

    const std::optional<std::string> saved_ = GetEnvironment("TVN_REGISTRY");
    const std::string path_ = test::ScratchPath("store") + ".reg";
};

TEST_F(RegistryFileTest, WritesRegedit4Text) {
    auto key = RegistryKey::CreateOrOpen(RegistryRoot::kCurrentUser, "Software\\Tavrin",
                                         RegistryAccess::kReadWrite);
    ASSERT_NE(key, nullptr);
    const unsigned char bytes[] = {0x00, 0xAB, 0x10};
    ASSERT_TRUE(key->WriteDword("Number", 42));
    ASSERT_TRUE(key->WriteString("Text", "a\\b \"c\""));
    ASSERT_TRUE(key->WriteString("", "default"));
    ASSERT_TRUE(key->WriteBinary("Bytes", bytes, sizeof bytes));
    ASSERT_NE(
        RegistryKey::CreateOrOpen(RegistryRoot::kClassesRoot, "CLSID\\{X}", RegistryAccess::kRead),
        nullptr);
    EXPECT_EQ(test::ReadFile(path_),
              "REGEDIT4\n\n"
              "[HKEY_CURRENT_USER\\Software]\n\n"
              "[HKEY_CURRENT_USER\\Software\\Tavrin]\n"
              "@=\"default\"\n"
              "\"Bytes\"=hex:00,ab,10\n"
              "\"Number\"=dword:0000002a\n"
              "\"Text\"=\"a\\\\b \\\"c\\\"\"\n\n"
              "[HKEY_CLASSES_ROOT\\CLSID]\n\n"
              "[HKEY_CLASSES_ROOT\\CLSID\\{X}]\n\n");
}

TEST_F(RegistryFileTest, ReadsTheFormsRegeditWrites) {
    WriteStoreFile(
        "REGEDIT4\r\n\r\n"
        "; a comment\r\n"
        "[hkey_current_user\\Software\\Tavrin]\r\n"
        "\"Expand\"=hex(2):47,00,fc,00,00,00\r\n"
        "\"Wide\"=hex(1):61,00,62,00,00,00\r\n"
        "\"Unterminated\"=hex(1):61,00,62,00\r\n"
        "\"Long\"=hex:01,02,\\\r\n"
        "  03,04\r\n"
        "\"Number\"=dword:FFFFFFFF\r\n");
    auto key = Open("Software\\Tavrin");
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->ReadString("Expand"), "G\xC3\xBC");
    EXPECT_EQ(key->ReadString("Wide"), "ab");
    EXPECT_EQ(key->ReadString("Unterminated"), std::nullopt);  // no terminating zero
    EXPECT_EQ(key->ReadBinary("Long"), std::string("\x01\x02\x03\x04"));
    EXPECT_EQ(key->ReadDword("Number"), 0xFFFFFFFFu);
}

TEST_F(RegistryFileTest, DamagedFileIsReadWithoutItsDamagedEntries) {
    WriteStoreFile(
        "REGEDIT4\n\n"
        "[HKEY_CURRENT_USER\\Software\\Tavrin]\n"
        "\"Before\"=dword:00000001\n"
        "\"Broken\"=dword:zz\n"
        "garbage without meaning\n"
        "\"After\"=\"intact\"\n\n"
        "[HKEY_CURRENT_USER\\Software\\Unclosed\n"
        "\"Lost\"=dword:00000003\n\n"
        "[HKEY_CURRENT_USER\\Software\\Other]\n"
        "\"Kept\"=dword:00000004\n");
    const DebugCapture capture;
    auto key = Open("Software\\Tavrin");
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->ReadDword("Before"), 1u);
    EXPECT_EQ(key->ReadDword("Broken"), std::nullopt);
    EXPECT_EQ(key->ReadString("After"), "intact");
    EXPECT_EQ(Open("Software\\Other")->ReadDword("Kept"), 4u);
    EXPECT_EQ(Open("Software\\Unclosed"), nullptr);

    const std::string report = "Registry file " + path_ +
                               " is damaged at line 5 (3 lines in all): the entries there that "
                               "cannot be read count as missing";
    EXPECT_EQ(capture.Lines(), std::vector<std::string>{report});  // once, however often read

    // A writer keeps every intact value and leaves the damaged content beside the store.
    ASSERT_TRUE(key->WriteDword("New", 5));
    EXPECT_EQ(key->ReadDword("Before"), 1u);
    EXPECT_EQ(key->ReadString("After"), "intact");
    EXPECT_EQ(Open("Software\\Other")->ReadDword("Kept"), 4u);
    EXPECT_EQ(key->ReadDword("New"), 5u);
    EXPECT_NE(test::ReadFile(path_ + ".damaged").find("garbage without meaning"),
              std::string::npos);
}

TEST_F(RegistryFileTest, MissingOrEmptyFileIsAnEmptyStore) {
    EXPECT_EQ(Open("Software"), nullptr);
    WriteStoreFile("");
    const DebugCapture capture;
    EXPECT_EQ(Open("Software"), nullptr);
    EXPECT_TRUE(capture.Lines().empty());
}

}  // namespace
}  // namespace tvn::platform

#endif  // _WIN32
