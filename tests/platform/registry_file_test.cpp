// The store file on POSIX: its format and a damaged file. (The Windows registry has no file
// that a test could write or damage.)
#ifndef _WIN32

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "child_process_helpers.h"
#include "platform/current_process.h"
#include "platform/debug_output.h"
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

// A store reached through a symbolic link stays a link: the file it leads to is written,
// also when it does not exist yet, and other processes reading the target see the values.
TEST_F(RegistryFileTest, SymbolicLinkIsFollowedAndItsTargetWritten) {
    const std::string folder = test::ScratchPath("linked");
    std::filesystem::create_directories(folder + "/real");
    for (const std::string& target : {folder + "/real/absolute.reg", std::string("real/rel.reg")}) {
        const std::string link = folder + "/link-" + std::to_string(target.size()) + ".reg";
        std::filesystem::create_symlink(target, link);
        SetEnvironment("TVN_REGISTRY", link);
        auto key = RegistryKey::CreateOrOpen(RegistryRoot::kCurrentUser, "Software\\Tavrin",
                                             RegistryAccess::kReadWrite);
        ASSERT_NE(key, nullptr) << target;
        ASSERT_TRUE(key->WriteDword("LastCamera", 7));
        ASSERT_TRUE(key->WriteString("Model", "CM-080GE"));  // the target exists now
        EXPECT_TRUE(std::filesystem::is_symlink(link)) << target;
        const std::string resolved =
            target.front() == '/' ? target : (std::filesystem::path(folder) / target).string();
        EXPECT_NE(test::ReadFile(resolved).find("\"LastCamera\"=dword:00000007"), std::string::npos)
            << target;
        SetEnvironment("TVN_REGISTRY", resolved);
        EXPECT_EQ(Open("Software\\Tavrin")->ReadString("Model"), "CM-080GE") << target;
    }
}

// A store path that is no regular file (a FIFO, a folder, a device, a link to one) is left as
// it is: one debug line, reads find nothing, writes fail, and nothing waits for a FIFO's writer.
TEST_F(RegistryFileTest, PathThatIsNoRegularFileIsRefusedAndLeftAlone) {
    const std::string folder = test::ScratchPath("special");
    std::filesystem::create_directories(folder + "/a-folder");
    ASSERT_EQ(mkfifo((folder + "/fifo").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/null", folder + "/to-null");
    std::filesystem::create_symlink(folder + "/fifo", folder + "/to-fifo");
    std::filesystem::create_symlink("loop", folder + "/loop");
    for (const std::string name : {"fifo", "a-folder", "to-null", "to-fifo", "loop"}) {
        const std::string path = (std::filesystem::path(folder) / name).string();
        const auto type = std::filesystem::symlink_status(path).type();
        SetEnvironment("TVN_REGISTRY", path);
        const DebugCapture capture;
        EXPECT_EQ(Open("Software"), nullptr) << name;
        EXPECT_EQ(RegistryKey::CreateOrOpen(RegistryRoot::kCurrentUser, "Software\\Tavrin",
                                            RegistryAccess::kReadWrite),
                  nullptr)
            << name;
        const auto lines = capture.Lines();
        ASSERT_EQ(lines.size(), 1u) << name;
        EXPECT_EQ(lines.front().find("Registry file " + path + " "), 0u) << lines.front();
        EXPECT_TRUE(lines.front().ends_with(": no registry store is used")) << lines.front();
        EXPECT_EQ(std::filesystem::symlink_status(path).type(), type) << name;
    }
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
}

// A store bigger than the bound is not read (a runaway file must not fill the memory).
TEST_F(RegistryFileTest, FileBeyondTheBoundIsRefused) {
    WriteStoreFile("REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Tavrin]\n\"A\"=dword:00000001\n");
    std::filesystem::resize_file(
        path_, std::uintmax_t{16} * 1024 * 1024 + 1);  // zero bytes after the text
    const DebugCapture capture;
    EXPECT_EQ(Open("Software\\Tavrin"), nullptr);
    EXPECT_EQ(capture.Lines(), std::vector<std::string>{"Registry file " + path_ +
                                                        " is larger than 16777216 bytes: no "
                                                        "registry store is used"});
    std::filesystem::resize_file(path_, std::uintmax_t{16} * 1024 * 1024);
    EXPECT_NE(Open("Software\\Tavrin"), nullptr) << "the bound itself is allowed";
}

// Names with line breaks (legal in the Windows registry) read back as they were written, and
// the entries around them are not lost.
TEST_F(RegistryFileTest, NamesWithLineBreaksReadBackUnchanged) {
    auto tavrin = RegistryKey::CreateOrOpen(RegistryRoot::kCurrentUser, "Software\\Tavrin",
                                            RegistryAccess::kReadWrite);
    ASSERT_NE(tavrin, nullptr);
    ASSERT_TRUE(tavrin->WriteString("LastCamera", "CM-080GE U305120"));
    // A text with a line break and a byte that is no UTF-8 stays as it was written.
    ASSERT_TRUE(tavrin->WriteString("Raw", "\xff\nbyte"));
    const std::string names[] = {"line\nbreak", "carriage\rreturn", "\r\n",
                                 "tail\n",      "quote\"]",         "back\\n"};
    for (const std::string& name : names) {
        const std::string path = "Software\\Tavrin\\" + name;
        auto key =
            RegistryKey::CreateOrOpen(RegistryRoot::kCurrentUser, path, RegistryAccess::kReadWrite);
        ASSERT_NE(key, nullptr);
        ASSERT_TRUE(key->WriteString(name, name));
    }
    const DebugCapture capture;
    WriteStoreFile(test::ReadFile(path_));  // read again from the file, not from this process
    for (const std::string& name : names) {
        auto key = Open("Software\\Tavrin\\" + name);
        ASSERT_NE(key, nullptr);
        EXPECT_EQ(key->ReadString(name), name);
    }
    EXPECT_EQ(Open("Software\\Tavrin")->ReadString("LastCamera"), "CM-080GE U305120");
    EXPECT_EQ(Open("Software\\Tavrin")->ReadString("Raw"), "\xff\nbyte");
    EXPECT_TRUE(capture.Lines().empty()) << capture.Lines().front();
}

// Another process's rewrite that keeps the file's size, time stamp and inode is still seen.
TEST_F(RegistryFileTest, RewriteOfTheSameSizeAndTimeIsSeen) {
    const std::string text = "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software]\n\"N\"=dword:0000000";
    WriteStoreFile(text + "1\n");
    struct stat before {};
    ASSERT_EQ(stat(path_.c_str(), &before), 0);
    EXPECT_EQ(Open("Software")->ReadDword("N"), 1u);
    {
        std::fstream file(path_, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(static_cast<std::streamoff>(text.size()));
        file << '2';
    }
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(utimensat(AT_FDCWD, path_.c_str(), times, 0), 0);
    struct stat after {};
    ASSERT_EQ(stat(path_.c_str(), &after), 0);
    ASSERT_EQ(after.st_ino, before.st_ino);
    ASSERT_EQ(after.st_size, before.st_size);
    EXPECT_EQ(Open("Software")->ReadDword("N"), 2u);
}

}  // namespace
}  // namespace tvn::platform

#endif  // _WIN32
