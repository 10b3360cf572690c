// Runs whole-program case files; see cases/README.md. (Being written.)
#include <gtest/gtest.h>
int main(int argc, char** argv) { ::testing::InitGoogleTest(&argc, argv); return RUN_ALL_TESTS(); }
