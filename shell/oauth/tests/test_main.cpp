#include <QCoreApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
  // The sign-in code runs Qt networking on worker threads, which needs an application object.
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
