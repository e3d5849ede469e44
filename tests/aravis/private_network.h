#pragma once

namespace tvn::aravis::test {

// Why this process could not enter a network namespace of its own; nullptr when it did.
const char* PrivateNetworkFailure();

}  // namespace tvn::aravis::test
