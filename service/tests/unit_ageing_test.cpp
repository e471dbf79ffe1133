// Ageing buckets by days past the due date: each edge of each bucket.
#include <gtest/gtest.h>

#include "domain/ageing.hpp"

namespace vessra {
namespace {

TEST(Ageing, EachDayFallsInOneBucket) {
  const struct {
    int days;
    const char* bucket;
  } cases[] = {{-10, "current"},    {0, "current"},       {1, "days_1_30"},       {30, "days_1_30"},
               {31, "days_31_60"},  {60, "days_31_60"},   {61, "days_61_90"},     {90, "days_61_90"},
               {91, "days_91_120"}, {120, "days_91_120"}, {121, "days_over_120"}, {4000, "days_over_120"}};
  for (const auto& c : cases) EXPECT_STREQ(ageing::kBucketKeys[ageing::bucketOf(c.days)], c.bucket) << c.days;
}

TEST(Ageing, BucketsAddUpToTheirTotal) {
  ageing::Buckets b;
  b.add(0, 10000);  // R 100.00 current
  b.add(45, 2550);  // R 25.50 in 31-60
  b.add(45, 50);    // R 0.50 more in 31-60
  b.add(200, 1);    // R 0.01 over 120
  auto j = b.toJson();
  EXPECT_EQ(j["current"], "100.00");
  EXPECT_EQ(j["days_31_60"], "26.00");
  EXPECT_EQ(j["days_over_120"], "0.01");
  EXPECT_EQ(j["days_1_30"], "0.00");
  EXPECT_EQ(j["total"], "126.01");
}

}  // namespace
}  // namespace vessra
