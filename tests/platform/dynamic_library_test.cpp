/*
 * Loads a small library built for the tests, calls a function in it and asks which module file an
 * address belongs to. Failed lookups are covered too: an unknown symbol and a missing library both
 * give nullptr.
 */
#include "platform/dynamic_library.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/current_process.h"

namespace tvn::platform {
namespace {

// The test library is built beside the test executable.
std::string LibraryPath(const std::string& name) {
    return (std::filesystem::path(CurrentExecutablePath()).parent_path() / name).string();
}

TEST(DynamicLibraryTest, LoadsALibraryAndFindsItsFunction) {
    const auto library = DynamicLibrary::Load(LibraryPath(TVN_TEST_LIBRARY_NAME));
    ASSERT_NE(library, nullptr);
    // The template argument is the function's type, so the result can be called directly;
    // FindSymbol gives an untyped address.
    const auto answer = library->Find<int()>("tvn_test_library_answer");
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(), 42);
    EXPECT_EQ(library->FindSymbol("tvn_no_such_function"), nullptr);
}

TEST(DynamicLibraryTest, TellsTheFullPathOfTheModuleThatHoldsAnAddress) {
    const auto library = DynamicLibrary::Load(LibraryPath(TVN_TEST_LIBRARY_NAME));
    ASSERT_NE(library, nullptr);
    const std::u16string in_library =
        LoadedModulePath(library->FindSymbol("tvn_test_library_answer"));
    ASSERT_FALSE(in_library.empty());
    EXPECT_TRUE(std::filesystem::path(in_library).is_absolute());
    // Compares the files themselves rather than their spelling, since two different paths can name
    // one file. Both must exist, or equivalent() throws.
    EXPECT_TRUE(std::filesystem::equivalent(std::filesystem::path(in_library),
                                            LibraryPath(TVN_TEST_LIBRARY_NAME)));
    // LibraryPath is compiled into the test executable, so its address must lead to the executable
    // and not to a library.
    const std::u16string in_executable =
        LoadedModulePath(reinterpret_cast<const void*>(&LibraryPath));
    EXPECT_TRUE(
        std::filesystem::equivalent(std::filesystem::path(in_executable), CurrentExecutablePath()));
}

TEST(DynamicLibraryTest, MissingLibraryIsNotLoaded) {
    EXPECT_EQ(DynamicLibrary::Load(LibraryPath("tvn-no-such-library.dll")), nullptr);
}

}  // namespace
}  // namespace tvn::platform
