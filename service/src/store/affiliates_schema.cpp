/*
 * Supplies the SQL statements that create the affiliate tables and their indexes, as a list in the
 * order they have to run. The chain goes from link to referral to earning, with charges feeding
 * the earnings, and payouts hang directly off the user. The function only returns text and touches
 * no database itself.
 */
#include "store/migrations.hpp"

namespace vessra {

// Referral links, the accounts they brought, charges recorded against accounts, the
// commission earned on them and payouts. Everything belongs to a user, not a portfolio.
// A user has at most one pending payout: the partial unique index holds that even when
// two requests race.
std::vector<std::string> affiliatesSchema() {
  // Each table comes after those it references here, so reordering can break creation; users is
  // not created here. {{id}} is a placeholder, not SQL, and has to be replaced before a statement
  // runs. UNIQUE on referred_user_id lets an account be referred once, and on charge_id lets a
  // charge earn commission once, so a repeated insert fails. Deletes cascade: removing a link
  // removes its referrals and, through them, their earnings. The last index covers pending rows
  // only, so a user can have many payouts in other states.
  return {
      R"(CREATE TABLE affiliate_links (
        id {{id}},
        user_id BIGINT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
        code VARCHAR(32) NOT NULL UNIQUE,
        destination_url TEXT,
        active INTEGER NOT NULL DEFAULT 1,
        clicks BIGINT NOT NULL DEFAULT 0,
        created_at TEXT NOT NULL,
        updated_at TEXT NOT NULL))",
      "CREATE INDEX affiliate_links_user ON affiliate_links (user_id)",
      R"(CREATE TABLE affiliate_referrals (
        id {{id}},
        link_id BIGINT NOT NULL REFERENCES affiliate_links(id) ON DELETE CASCADE,
        referrer_user_id BIGINT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
        referred_user_id BIGINT NOT NULL UNIQUE REFERENCES users(id) ON DELETE CASCADE,
        created_at TEXT NOT NULL,
        updated_at TEXT NOT NULL))",
      "CREATE INDEX affiliate_referrals_referrer ON affiliate_referrals (referrer_user_id)",
      R"(CREATE TABLE account_charges (
        id {{id}},
        user_id BIGINT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
        amount_cents BIGINT NOT NULL,
        currency VARCHAR(3) NOT NULL,
        description TEXT NOT NULL DEFAULT '',
        created_at TEXT NOT NULL,
        updated_at TEXT NOT NULL))",
      "CREATE INDEX account_charges_user ON account_charges (user_id)",
      R"(CREATE TABLE affiliate_earnings (
        id {{id}},
        user_id BIGINT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
        referral_id BIGINT NOT NULL REFERENCES affiliate_referrals(id) ON DELETE CASCADE,
        charge_id BIGINT NOT NULL UNIQUE REFERENCES account_charges(id) ON DELETE CASCADE,
        type VARCHAR(32) NOT NULL,
        amount_cents BIGINT NOT NULL,
        status VARCHAR(16) NOT NULL,
        created_at TEXT NOT NULL,
        updated_at TEXT NOT NULL))",
      "CREATE INDEX affiliate_earnings_user ON affiliate_earnings (user_id, created_at)",
      R"(CREATE TABLE affiliate_payouts (
        id {{id}},
        user_id BIGINT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
        amount_cents BIGINT NOT NULL,
        currency VARCHAR(3) NOT NULL,
        method VARCHAR(16) NOT NULL,
        destination TEXT NOT NULL DEFAULT '',
        status VARCHAR(16) NOT NULL,
        requested_at TEXT NOT NULL,
        processed_at TEXT,
        created_at TEXT NOT NULL,
        updated_at TEXT NOT NULL))",
      "CREATE INDEX affiliate_payouts_user ON affiliate_payouts (user_id)",
      "CREATE UNIQUE INDEX affiliate_payouts_one_pending ON affiliate_payouts (user_id) WHERE status = 'pending'",
  };
}

}  // namespace vessra
