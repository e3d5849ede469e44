#pragma once

#include "com/com.h"

namespace tvnhost {

// COM for the calling thread for as long as this lives (Windows): a thread that has no
// apartment joins the multithreaded one; a thread that has one keeps it as it is.
class ThreadCom {
public:
    ThreadCom() : result_(CoInitializeEx(nullptr, COINIT_MULTITHREADED)) {}
    ~ThreadCom() {
        if (SUCCEEDED(result_)) CoUninitialize();
    }
    ThreadCom(const ThreadCom&) = delete;
    ThreadCom& operator=(const ThreadCom&) = delete;

private:
    HRESULT result_;
};

}  // namespace tvnhost
