// Reading a file that a user names: only a regular file, within the bound, without waiting.
#include "platform/outside_file.h"

#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

#include <filesystem>
#include <fstream>
#include <string>

#include "child_process_helpers.h"

namespace tvn::platform {
namespace {

using Result = OutsideFile::Result;

// The stream is a temporary that is destroyed at the end of its statement, so the file is flushed
// and closed before its path is returned. Binary mode keeps the bytes, and so the size that the
// bounds are measured against, unchanged on every platform.
std::string WriteScratchFile(const std::string& stem, const std::string& content) {
    std::string path = test::ScratchPath(stem);
    std::ofstream(path, std::ios::binary) << content;
    return path;
}

TEST(OutsideFile, ReadsARegularFileUpToTheBound) {
    // The length is given because the text holds a zero byte: 4 + 1 + 16 = 21. Built from the
    // literal alone, the string would end after "text" and the zero byte would go untested.
    const std::string content("text\0with a zero byte", 21);
    const std::string path = WriteScratchFile("regular", content);
    // The bounds are 21, 22 and 1048576 bytes, so a file that exactly fills its bound still has to
    // be read.
    for (const std::size_t bound : {content.size(), content.size() + 1, std::size_t{1} << 20}) {
        const OutsideFile file = ReadOutsideFile(path, bound);
        EXPECT_EQ(file.result, Result::kRead) << bound;
        EXPECT_EQ(file.content, content) << bound;
    }
    // An empty file fits even a bound of 0 and counts as read, not as missing.
    const OutsideFile empty = ReadOutsideFile(WriteScratchFile("empty", ""), 0);
    EXPECT_EQ(empty.result, Result::kRead);
    EXPECT_EQ(empty.content, "");
}

TEST(OutsideFile, RefusesAFileBeyondTheBoundWithoutReadingIt) {
    const std::string path = WriteScratchFile("large", "");
    std::filesystem::resize_file(path, std::uintmax_t{8} << 30);  // sparse: takes no disk
    // 8 GiB against a bound of 1 MiB: the content must stay empty rather than hold the first part
    // of the file.
    const OutsideFile file = ReadOutsideFile(path, 1 << 20);
    EXPECT_EQ(file.result, Result::kTooLarge);
    EXPECT_TRUE(file.content.empty());
    // The smallest excess, 5 bytes against a bound of 4.
    EXPECT_EQ(ReadOutsideFile(WriteScratchFile("one-more", "12345"), 4).result, Result::kTooLarge);
    EXPECT_EQ(DescribeOutsideFileResult(Result::kTooLarge, 4), "is larger than 4 bytes");
}

TEST(OutsideFile, RefusesWhatIsNoRegularFile) {
    const std::string folder = test::ScratchPath("folder");
    std::filesystem::create_directories(folder);
    std::vector<std::string> paths = {folder};
#if defined(_WIN32)
    paths.emplace_back("NUL");
#else
    const std::string fifo = test::ScratchPath("fifo");
    // Without the FIFO the path would be missing rather than not regular, so the test stops here
    // if it cannot be made.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    paths.push_back(fifo);  // no writer: opening it must not wait for one
    if (std::filesystem::exists("/dev/zero")) paths.emplace_back("/dev/zero");
#endif
    for (const std::string& path : paths) {
        const OutsideFile file = ReadOutsideFile(path, 1 << 20);
        EXPECT_EQ(file.result, Result::kNotRegular) << path;
        EXPECT_TRUE(file.content.empty()) << path;
    }
    EXPECT_EQ(DescribeOutsideFileResult(Result::kNotRegular, 1), "is not a regular file");
}

TEST(OutsideFile, TellsAMissingFile) {
    EXPECT_EQ(ReadOutsideFile(test::ScratchPath("missing"), 10).result, Result::kMissing);
    // Here the parent folder is missing too, which must give the same result as a missing last
    // component.
    EXPECT_EQ(ReadOutsideFile(test::ScratchPath("missing") + "/below", 10).result,
              Result::kMissing);
}

}  // namespace
}  // namespace tvn::platform
