// Which statement lines a bank rule meets, and how it divides a line between accounts.
#include <gtest/gtest.h>

#include "domain/bank_rules.hpp"

namespace vessra {
namespace {

// The sign carries the direction: negative cents are money out, positive cents money in.
bank_lines::Line lineOf(std::int64_t cents, const std::string& description, const std::string& reference = "") {
  bank_lines::Line l;
  l.amountCents = cents;
  l.description = description;
  l.reference = reference;
  return l;
}

// A condition the rule leaves at its default does not restrict anything, so most rules here set a
// single condition and test it alone.
TEST(BankRules, ConditionsMustAllHold) {
  struct Case {
    const char* what;
    bank_rules::Rule rule;
    bank_lines::Line line;
    bool meets;
  };
  // Starts from a default rule and lets the caller change only the fields the case is about.
  auto rule = [](auto change) {
    bank_rules::Rule r;
    r.action = "allocate";
    change(r);
    return r;
  };
  auto contains = rule([](bank_rules::Rule& r) {
    r.descriptionMatch = "contains";
    r.descriptionText = "Fee";
  });
  auto startsWith = rule([](bank_rules::Rule& r) {
    r.descriptionMatch = "starts_with";
    r.descriptionText = "pos purchase";
  });
  auto reference = rule([](bank_rules::Rule& r) { r.referenceText = "inv-"; });
  // The bounds apply to the size of the amount without its sign, so −10000 meets a minimum of
  // 10000 just as +50000 meets the maximum.
  auto range = rule([](bank_rules::Rule& r) {
    r.minCents = 10000;
    r.maxCents = 50000;
  });
  auto out = rule([](bank_rules::Rule& r) { r.direction = "out"; });
  auto in = rule([](bank_rules::Rule& r) { r.direction = "in"; });
  // Each failing case for this rule breaks one condition only: −1001 is one cent over the maximum,
  // and +850 has the right size but the wrong direction.
  auto both = rule([](bank_rules::Rule& r) {
    r.descriptionMatch = "contains";
    r.descriptionText = "fee";
    r.direction = "out";
    r.maxCents = 1000;
  });
  const std::vector<Case> cases = {
      {"contains, any letter case", contains, lineOf(-500, "MONTHLY ACCOUNT FEE"), true},
      {"does not contain", contains, lineOf(-500, "Interest"), false},
      {"starts with", startsWith, lineOf(-9900, "POS Purchase Spar"), true},
      {"contains but does not start with", startsWith, lineOf(-9900, "Reversal POS purchase"), false},
      {"reference contains", reference, lineOf(115000, "Deposit", "Ref INV-0042"), true},
      {"reference absent", reference, lineOf(115000, "Deposit INV-0042"), false},
      {"lowest bound included", range, lineOf(-10000, "x"), true},
      {"highest bound included, money in", range, lineOf(50000, "x"), true},
      {"below the range", range, lineOf(-9999, "x"), false},
      {"above the range", range, lineOf(50001, "x"), false},
      {"money out", out, lineOf(-1, "x"), true},
      {"money in is not out", out, lineOf(1, "x"), false},
      {"money in", in, lineOf(1, "x"), true},
      {"every condition holds", both, lineOf(-850, "Cash fee"), true},
      {"one condition fails (size)", both, lineOf(-1001, "Cash fee"), false},
      {"one condition fails (direction)", both, lineOf(850, "Cash fee refund"), false},
  };
  for (const auto& c : cases) EXPECT_EQ(bank_rules::meets(c.rule, c.line), c.meets) << c.what;
}

// All three rules would meet money out, so only the active flag and the order in the list can
// decide.
TEST(BankRules, FirstActiveRuleInOrderWins) {
  bank_rules::Rule off, first, second;
  off.id = 1;
  off.isActive = false;
  off.direction = "out";
  first.id = 2;
  first.direction = "out";
  second.id = 3;
  second.direction = "out";
  // The inactive rule stands first, so getting id 2 proves both that it is passed over and that
  // the search stops before id 3.
  auto chosen = bank_rules::firstFor({off, first, second}, lineOf(-100, "x"));
  ASSERT_TRUE(chosen);
  EXPECT_EQ(chosen->id, 2);
  EXPECT_FALSE(bank_rules::firstFor({off, first}, lineOf(100, "x")));
}

TEST(BankRules, PercentagesRoundHalfUpAndTheLastSplitTakesTheRest) {
  bank_rules::Rule r;
  r.action = "split";
  r.splitMode = "percent";
  // Each split holds an account, fixed cents, a percentage in hundredths and a VAT code, so 3333
  // is 33.33 %. In percent mode the cents stay 0.
  r.splits = {{1, 0, 3333, ""}, {2, 0, 3333, "S"}, {3, 0, 3334, ""}};
  // R 1 000.01: 33.33% is 33 330.333 cents, so 33 330 each; the last takes 100 001 − 66 660.
  auto shares = bank_rules::sharesOf(r, 100001);
  ASSERT_EQ(shares.size(), 3U);
  EXPECT_EQ(shares[0].cents, 33330);
  EXPECT_EQ(shares[1].cents, 33330);
  EXPECT_EQ(shares[1].vatCode, "S");
  // Rounding 33.34 % by itself would give 33340 and leave the three shares one cent short of the
  // line. Taking the remainder makes them add up exactly.
  EXPECT_EQ(shares[2].cents, 33341);
  // R 0.15 at 50/50: 7.5 cents rounds up to 8 on the first; the last gets 7.
  r.splits = {{1, 0, 5000, ""}, {2, 0, 5000, ""}};
  // 15 × 5000 / 10000 is 7.5. Rounding both halves up would give 16, one cent more than the line.
  shares = bank_rules::sharesOf(r, 15);
  ASSERT_EQ(shares.size(), 2U);
  EXPECT_EQ(shares[0].cents, 8);
  EXPECT_EQ(shares[1].cents, 7);
}

TEST(BankRules, FixedAmountsLeaveTheRestToTheLastSplit) {
  bank_rules::Rule r;
  r.action = "split";
  r.splitMode = "amount";
  // The last split's own 0 is not used as its amount; it receives 100000 − 25000 = 75000.
  r.splits = {{1, 25000, 0, ""}, {2, 0, 0, ""}};
  auto shares = bank_rules::sharesOf(r, 100000);
  ASSERT_EQ(shares.size(), 2U);
  EXPECT_EQ(shares[0].cents, 25000);
  EXPECT_EQ(shares[1].cents, 75000);
  // An empty result means the rule cannot divide this line: here the remainder is 0, and in the
  // next check it would be −5000.
  EXPECT_TRUE(bank_rules::sharesOf(r, 25000).empty()) << "nothing left for the last split";
  EXPECT_TRUE(bank_rules::sharesOf(r, 20000).empty());
}

}  // namespace
}  // namespace vessra
