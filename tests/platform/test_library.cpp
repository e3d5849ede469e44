// A library that the dynamic-library tests load by path.
#ifdef _WIN32
#define TVN_TEST_EXPORT __declspec(dllexport)
#else
#define TVN_TEST_EXPORT __attribute__((visibility("default")))
#endif

extern "C" TVN_TEST_EXPORT int tvn_test_library_answer() {
    return 42;
}
