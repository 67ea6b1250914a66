// Test entry for programs whose tests need a silent name server: the program
// enters a mount namespace of its own while it still has a single thread.
#include <gtest/gtest.h>

#include "tests/support/silent_name_server.h"

int main(int argc, char** argv) {
    testsupport::EnterPrivateMountNamespace();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
