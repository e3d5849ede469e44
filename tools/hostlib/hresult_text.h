#pragma once

#include <string>

#include "com/com.h"

namespace tvnhost {

// "0x80004005" and, for the results tvnhost meets, their name: "0x80004005 E_FAIL".
std::string HresultText(HRESULT result);

// What a failed call of a grabber interface tells: the description of the thread's error
// information when the grabber set one, else the result's text.
std::string DescribeFailure(HRESULT result);

// Empties the calling thread's error information.
void DiscardErrorInfo();

}  // namespace tvnhost
