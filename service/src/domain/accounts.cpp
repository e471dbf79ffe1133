/*
 * Turns proofs of identity (password, Google identity, reset link, refresh token) into token
 * pairs, and ends them again. A session is a family of rows in refresh_tokens: issueTokens adds a
 * row, rotation marks the old row used and adds the next under the same family, and ending a
 * session sets revoked_at on its rows. The sign-in paths meet in signInPayload, which picks the
 * portfolio and calls issueTokens inside the caller's transaction. Access tokens are checked by
 * authenticateClaims against a per-thread cache and those same rows. The cache depends on one
 * order: commit a revocation first, then bump the shared counter.
 */
#include "domain/accounts.hpp"

#include <atomic>
#include <cctype>
#include <chrono>
#include <ctime>
#include <unordered_map>

#include "config.hpp"
#include "core/api_error.hpp"
#include "core/text.hpp"
#include "core/utf8.hpp"
#include "domain/affiliates.hpp"
#include "domain/audit_events.hpp"
#include "domain/email_links.hpp"
#include "domain/portfolios.hpp"
#include "security/crypto.hpp"
#include "security/jwt.hpp"
#include "store/bound_query.hpp"
#include "store/rows.hpp"
#include "store/store.hpp"

namespace vessra::accounts {

json userJson(soci::session& sql, std::int64_t userId, const std::string& portfolioRole) {
  soci::rowset<soci::row> rows =
      (sql.prepare << "SELECT id, email, first_name, last_name, phone, profile_image, global_role, password_hash, "
                      "google_sub, created_at, updated_at FROM users WHERE id = :id",
       soci::use(userId));
  for (const auto& r : rows) {
    std::string first = colText(r, "first_name"), last = colText(r, "last_name");
    // The space goes in only when both names are present: "Ada" and "Lovelace" give "Ada
    // Lovelace", while "Ada" and "" give "Ada" with no trailing blank.
    std::string name = first + (first.empty() || last.empty() ? "" : " ") + last;
    std::string image = colText(r, "profile_image");
    json image_json = image.empty() ? json(nullptr) : json(image);
    auto address = email_links::state(sql, userId);
    // The front end learns whether a password and a Google link exist, not the hash or the subject
    // themselves.
    return {{"id", colInt(r, "id")},
            {"email_verified", address.verified},
            {"pending_email", address.pendingEmail.empty() ? json(nullptr) : json(address.pendingEmail)},
            {"email", colText(r, "email")},
            {"first_name", first},
            {"last_name", last},
            {"name", name},
            {"phone", colText(r, "phone")},
            {"profile_image", image_json},
            {"avatar_url", image_json},
            {"role", portfolioRole.empty() ? json(nullptr) : json(portfolioRole)},
            {"portfolio_role", portfolioRole.empty() ? json(nullptr) : json(portfolioRole)},
            {"global_role", colText(r, "global_role")},
            {"has_password", !colText(r, "password_hash").empty()},
            {"google_linked", !colNull(r, "google_sub")},
            {"created_at", colText(r, "created_at")},
            {"updated_at", colText(r, "updated_at")}};
  }
  return nullptr;
}

// The row is written through the caller's session, so it belongs to the caller's transaction. If
// that rolls back, the pair is worthless: the refresh token has no row, and an access token of a
// new family fails sessionOpen.
json issueTokens(const Services& app, soci::session& sql, std::int64_t userId, const std::string& family) {
  long long now = std::time(nullptr);
  // An empty family starts a new session; a rotation passes the old one, so the access tokens of
  // one session keep the same sid.
  std::string fam = family.empty() ? crypto::randomHex(16) : family;
  // sid names the refresh family, so signing out with just an access token can end it.
  json claims = {{"sub", std::to_string(userId)},
                 {"sid", fam},
                 {"typ", "access"},
                 {"iat", now},
                 {"exp", now + app.config.accessTtlSeconds},
                 {"jti", crypto::randomHex(8)}};
  std::string access = jwt::signHs256(claims, app.jwtSecret);
  std::string refresh = crypto::randomToken(32);
  // The plain token exists just in the reply. Each later lookup hashes what the client sends and
  // searches by that hash.
  std::string hash = crypto::sha256Hex(refresh);
  std::string created = nowIso();
  // The lifetime starts afresh with each pair, so a session that keeps renewing stays open, and
  // one left idle for the whole refresh lifetime can no longer be renewed.
  std::string expires = isoAfter(std::chrono::seconds(app.config.refreshTtlSeconds));
  sql << "INSERT INTO refresh_tokens (user_id, family_id, token_hash, expires_at, created_at) VALUES (:u, :f, :h, "
         ":e, :c)",
      soci::use(userId), soci::use(fam), soci::use(hash), soci::use(expires), soci::use(created);
  return {{"access_token", access},
          {"refresh_token", refresh},
          {"token_type", "Bearer"},
          {"expires_in", app.config.accessTtlSeconds}};
}

namespace {

// Bumped after every committed revocation in this process: access-token checks cached
// before it are made again.
std::atomic<std::uint64_t> revocations{0};
// Call this after the commit, not inside the transaction. Bumped earlier, another thread could
// read the new count, still find the session open in the database, and cache that answer as
// current.
void forgetCheckedSessions() { revocations.fetch_add(1, std::memory_order_acq_rel); }

// Runs in the caller's transaction; the caller bumps the counter once that has committed. Rows
// already revoked keep their first revocation time.
void revokeAllRefreshTokens(soci::session& sql, std::int64_t userId) {
  std::string now = nowIso();
  sql << "UPDATE refresh_tokens SET revoked_at = :t WHERE user_id = :u AND revoked_at IS NULL", soci::use(now),
      soci::use(userId);
}

// Covers used rows of the family as well as the current one, because sessionOpen accepts a session
// as long as one unrevoked row is left.
void revokeFamilyIn(soci::session& sql, const std::string& family) {
  std::string now = nowIso();
  sql << "UPDATE refresh_tokens SET revoked_at = :t WHERE family_id = :f AND revoked_at IS NULL", soci::use(now),
      soci::use(family);
}

}  // namespace

// Looks the token up by hash, decides on a verdict inside one write transaction, and turns that
// verdict into a reply or a 401 outside it.
json rotateRefreshToken(const Services& app, const std::string& refreshToken) {
  if (refreshToken.empty() || refreshToken.size() > 256) throw unauthorized("Invalid refresh token.");
  std::string hash = crypto::sha256Hex(refreshToken);
  // Times are compared as text here, which gives time order only while nowIso and isoAfter write
  // the same sortable format.
  std::string now = nowIso();
  // Several requests of one client that failed together each renew with the same token: a
  // use within the grace period after the rotation gets its own new pair. Any later use is
  // reuse of a stolen token, and ends the whole family. The grace counts from the first
  // rotation only, so renewing within it does not make the token usable for longer.
  std::string graceStart = isoAfter(std::chrono::seconds(-app.config.refreshGraceSeconds));
  // With a grace of 10 seconds and a token used at 12:00:00, a renewal at 12:00:08 has graceStart
  // 11:59:58 and passes; one at 12:00:15 has 12:00:05 and does not. A setting of 0 switches the
  // grace off, even for a use in the same second.
  auto withinGrace = [&](const std::string& usedAt) {
    return app.config.refreshGraceSeconds > 0 && usedAt >= graceStart;
  };
  // A reused token revokes its family inside the transaction; the refusal is thrown only
  // after the commit, so that revocation is kept.
  enum class Verdict { Ok, Unknown, Reused, Expired };
  // Stays Unknown when no row has this hash, which ends in the default case of the switch below.
  Verdict verdict = Verdict::Unknown;
  json tokens = app.store->write([&](soci::session& sql) -> json {
    std::int64_t id = 0, userId = 0;
    std::string family, expiresAt, usedAt;
    bool revoked = false;
    soci::rowset<soci::row> rows =
        (sql.prepare << "SELECT id, user_id, family_id, expires_at, used_at, revoked_at FROM refresh_tokens WHERE "
                        "token_hash = :h",
         soci::use(hash));
    for (const auto& r : rows) {
      id = colInt(r, "id"), userId = colInt(r, "user_id");
      family = colText(r, "family_id"), expiresAt = colText(r, "expires_at"), usedAt = colText(r, "used_at");
      revoked = !colNull(r, "revoked_at");
    }
    if (id == 0) return nullptr;
    // The ordinary case: a token not yet used, not revoked and still in date.
    if (!revoked && usedAt.empty() && expiresAt > now) {
      // Marking and checking in one statement: of two renewals racing, exactly one rotates.
      soci::statement claim = (sql.prepare << "UPDATE refresh_tokens SET used_at = :t WHERE id = :id AND used_at IS "
                                              "NULL AND revoked_at IS NULL",
                               soci::use(now), soci::use(id));
      claim.execute(true);
      // Zero rows means that another transaction used or revoked the token after the SELECT above,
      // so the values read there are out of date and are read again below.
      if (claim.get_affected_rows() == 1) {
        verdict = Verdict::Ok;
        return issueTokens(app, sql, userId, family);
      }
      // Another renewal won: this one is judged by the time of that rotation.
      soci::indicator usedInd = soci::i_null, revokedInd = soci::i_null;
      std::string revokedAt;
      sql << "SELECT used_at, revoked_at FROM refresh_tokens WHERE id = :id", soci::use(id),
          soci::into(usedAt, usedInd), soci::into(revokedAt, revokedInd);
      // Empty text stands for "not used" in the tests below, so a NULL column has to leave the
      // string empty.
      if (usedInd != soci::i_ok) usedAt.clear();
      revoked = revokedInd == soci::i_ok;
    }
    // Reached both by a token that was already used when first read and by one that just lost the
    // claim. used_at is left as it is, which keeps the grace tied to the first rotation.
    // Revocation and expiry still count within the grace.
    if (!revoked && !usedAt.empty() && withinGrace(usedAt) && expiresAt > now) {
      verdict = Verdict::Ok;
      return issueTokens(app, sql, userId, family);
    }
    // Tested before plain expiry: a token that was used and has since run out still counts as
    // reuse and ends its family. So does a revoked token, used or not.
    if (!usedAt.empty() || revoked) {
      revokeFamilyIn(sql, family);
      verdict = Verdict::Reused;
      return nullptr;
    }
    // What is left is a token that simply ran out unused. Its family is not revoked, as nothing
    // points to a second holder.
    verdict = Verdict::Expired;
    return nullptr;
  });
  switch (verdict) {
    case Verdict::Ok: return tokens;
    case Verdict::Expired: throw unauthorized("The refresh token has expired.");
    // The write has committed by now, so threads that see the new count also find the family
    // revoked.
    case Verdict::Reused: forgetCheckedSessions(); throw unauthorized("The refresh token has already been used.");
    default: throw unauthorized("Invalid refresh token.");
  }
}

// Finds the family through the hash without asking whether that row is used or expired, so signing
// out works with an older token of the session too. Empty and overlong input is ignored without an
// error.
void revokeRefreshToken(const Services& app, const std::string& refreshToken) {
  if (refreshToken.empty() || refreshToken.size() > 256) return;
  std::string hash = crypto::sha256Hex(refreshToken);
  std::string now = nowIso();
  app.store->write([&](soci::session& sql) {
    sql << "UPDATE refresh_tokens SET revoked_at = :t WHERE revoked_at IS NULL AND family_id IN (SELECT family_id "
           "FROM refresh_tokens WHERE token_hash = :h)",
        soci::use(now), soci::use(hash);
  });
  forgetCheckedSessions();
}

void revokeFamily(const Services& app, const std::string& family) {
  // An empty family means there is no session to end; the database and the cached checks are left
  // alone.
  if (family.empty()) return;
  app.store->write([&](soci::session& sql) { revokeFamilyIn(sql, family); });
  forgetCheckedSessions();
}

std::int64_t userByPassword(const Services& app, const std::string& email, const std::string& password) {
  std::string address = lower(email);
  std::int64_t userId = 0;
  std::string hash;
  app.store->read([&](soci::session& sql) {
    soci::rowset<soci::row> rows =
        (sql.prepare << "SELECT id, password_hash FROM users WHERE email = :e", soci::use(address));
    for (const auto& r : rows) userId = colInt(r, "id"), hash = colText(r, "password_hash");
  });
  // Hashed once, on the first call, and with the same fastHash setting as real passwords, so that
  // checking against it costs about the same as checking against a stored hash.
  static const std::string decoy = crypto::hashPassword("decoy-password", app.config.fastHash);
  // verifyPassword has to stand first: && stops at the first false operand, so testing userId or
  // hash before it would skip the costly step for unknown addresses. The later tests refuse a
  // match with the decoy, which also stands in for accounts without a password.
  bool ok = crypto::verifyPassword(password, hash.empty() ? decoy : hash) && userId > 0 && !hash.empty();
  return ok ? userId : 0;
}

// The token is made up front, but it is returned only if the transaction stored its hash.
std::optional<ResetLink> startPasswordReset(const Services& app, const std::string& email) {
  ResetLink link{crypto::randomToken(32), ""};
  std::string hash = crypto::sha256Hex(link.token);
  bool made = app.store->write([&](soci::session& sql) {
    std::int64_t userId = 0;
    soci::rowset<soci::row> rows =
        (sql.prepare << "SELECT id, first_name FROM users WHERE email = :e", soci::use(email));
    for (const auto& r : rows) userId = colInt(r, "id"), link.firstName = colText(r, "first_name");
    if (userId == 0) return false;
    // Takes the account's row lock (PostgreSQL), so two requests at once cannot both find
    // the cooldown over.
    sql << "UPDATE users SET updated_at = updated_at WHERE id = :u", soci::use(userId);
    // Read after the row lock is taken: a request that had to wait for another one measures its
    // cooldown from the moment it goes on, and then sees the link the other one made.
    std::string now = nowIso(), expires = isoAfter(kResetLinkLifetime);
    std::string cooldownStart = isoAfter(std::chrono::seconds(-app.config.resetMailCooldownSeconds));
    int recent = 0;
    sql << "SELECT COUNT(*) FROM password_resets WHERE user_id = :u AND created_at > :s", soci::use(userId),
        soci::use(cooldownStart), soci::into(recent);
    // Used links count as well, since the query does not look at used_at. With a cooldown of 60
    // seconds and a link made at 12:00:00, a request at 12:00:40 counts from 11:59:40, finds it
    // and stops; at 12:01:30 it counts from 12:00:30 and finds none.
    if (recent > 0) return false;
    // Only the newest link works.
    sql << "UPDATE password_resets SET used_at = :t WHERE user_id = :u AND used_at IS NULL", soci::use(now),
        soci::use(userId);
    // Must follow the update above, which would otherwise close the new link together with the old
    // ones.
    sql << "INSERT INTO password_resets (user_id, token_hash, expires_at, created_at) VALUES (:u, :h, :e, :c)",
        soci::use(userId), soci::use(hash), soci::use(expires), soci::use(now);
    return true;
  });
  // An unknown address and a running cooldown give the same answer, so the caller cannot tell them
  // apart.
  if (!made) return std::nullopt;
  return link;
}

// The stored hash is read, the current password checked and the new one hashed before the write
// transaction opens, so the slow hashing does not hold it up.
void changePassword(const Services& app, std::int64_t userId, const std::string& current, const std::string& password,
                    const std::string& keepFamily) {
  std::string stored = app.store->read([&](soci::session& sql) {
    std::string hash;
    std::vector<SqlSlot> into(1);
    selectInto(sql, "SELECT password_hash FROM users WHERE id = :u", {userId}, into, [&] { hash = into[0].text; });
    return hash;
  });
  // An account made through Google has no password yet: it sets its first one without one.
  if (!stored.empty() && !crypto::verifyPassword(current, stored))
    throw invalidField("current_password", "The current password is not right.");
  if (auto problem = passwordProblem(password); !problem.empty()) throw invalidField("password", problem);
  const std::string newHash = crypto::hashPassword(password, app.config.fastHash);
  app.store->write([&](soci::session& sql) {
    const std::string now = nowIso();
    execute(sql, "UPDATE users SET password_hash = :p, updated_at = :t WHERE id = :u", {newHash, now, userId});
    // Leaves out the session that asks, so its tokens go on working. An empty keepFamily matches
    // no session's family, and then every session of the user ends.
    execute(sql,
            "UPDATE refresh_tokens SET revoked_at = :t WHERE user_id = :u AND revoked_at IS NULL AND family_id <> :f",
            {now, userId, keepFamily});
    // An empty stored hash means this was the account's first password, which the audit trail
    // records as a separate event.
    audit_events::account(sql, userId, stored.empty() ? "password_set" : "password_changed");
  });
  forgetCheckedSessions();
}

// The inner query picks families with at least one token that can still be renewed; the outer one
// then groups all rows of those families, used ones included. A session begun at 09:00 and renewed
// at 10:00 and 11:00 therefore shows 09:00 as created_at and 11:00 as last_used_at. MAX(device)
// finds the name given to one row of the family, as issueTokens does not copy it to the rows that
// follow.
json openSessions(soci::session& sql, std::int64_t userId, const std::string& currentFamily) {
  json list = json::array();
  std::vector<SqlSlot> into(4);
  selectInto(sql,
             "SELECT family_id, MIN(created_at), MAX(created_at), MAX(device) FROM refresh_tokens WHERE user_id = :u "
             "AND family_id IN (SELECT family_id FROM refresh_tokens WHERE user_id = :u2 AND revoked_at IS NULL AND "
             "used_at IS NULL AND expires_at > :t) GROUP BY family_id ORDER BY MAX(created_at) DESC",
             {userId, userId, nowIso()}, into, [&] {
               list.push_back({{"id", into[0].text},
                               {"created_at", into[1].text},
                               {"last_used_at", into[2].text},
                               {"device", into[3].text},
                               {"current", into[0].text == currentFamily}});
             });
  return list;
}

std::int64_t endSessions(const Services& app, std::int64_t userId, const std::string& keepFamily) {
  auto ended = app.store->write([&](soci::session& sql) {
    const std::string open =
        " FROM refresh_tokens WHERE user_id = :u AND revoked_at IS NULL AND used_at IS NULL AND expires_at > :t AND "
        "family_id <> :f";
    const std::string now = nowIso();
    // Counted before the update, because afterwards none of these rows would be open. The count
    // takes only sessions that could still be renewed, while the update also revokes used and
    // expired rows: sessionOpen accepts any unrevoked row, so leaving those would keep access
    // tokens working.
    std::int64_t families = selectNumber(sql, "SELECT COUNT(DISTINCT family_id)" + open, {userId, now, keepFamily});
    execute(sql,
            "UPDATE refresh_tokens SET revoked_at = :t WHERE user_id = :u AND revoked_at IS NULL AND family_id <> :f",
            {now, userId, keepFamily});
    return families;
  });
  forgetCheckedSessions();
  return ended;
}

// The user id is part of the condition, so a family belonging to someone else changes no row and
// gives the same 404 as one that does not exist or has already been revoked.
void endSession(const Services& app, std::int64_t userId, const std::string& family) {
  auto changed = app.store->write([&](soci::session& sql) {
    return execute(sql,
                   "UPDATE refresh_tokens SET revoked_at = :t WHERE user_id = :u AND family_id = :f AND revoked_at IS "
                   "NULL",
                   {nowIso(), userId, family});
  });
  if (changed == 0) throw notFound("Session not found");
  forgetCheckedSessions();
}

// Call it after issueTokens in the same session, since it finds the row by the token's hash; a
// token without a row changes nothing. The device text is cut to its first 200 bytes.
void nameSession(soci::session& sql, const std::string& refreshToken, const std::string& device) {
  execute(sql, "UPDATE refresh_tokens SET device = :d WHERE token_hash = :h",
          {device.substr(0, 200), crypto::sha256Hex(refreshToken)});
}

// Works in three steps: look the link up, hash the password outside any transaction, then claim
// the link and change the account in one transaction.
bool resetPassword(const Services& app, const std::string& token, const std::string& password) {
  std::string hash = crypto::sha256Hex(token);
  std::string now = nowIso();
  // The cheap check first: an invalid link must not cost a password hash.
  std::int64_t resetId = app.store->read([&](soci::session& sql) {
    std::int64_t id = 0;
    soci::rowset<soci::row> rows =
        (sql.prepare << "SELECT id FROM password_resets WHERE token_hash = :h AND used_at IS NULL AND expires_at > :n",
         soci::use(hash), soci::use(now));
    for (const auto& r : rows) id = colInt(r, "id");
    return id;
  });
  // No usable link; the caller gets the same false as when the claim below fails.
  if (resetId == 0) return false;
  std::string newHash = crypto::hashPassword(password, app.config.fastHash);
  bool done = app.store->write([&](soci::session& sql) {
    // A fresh time instead of the one taken before hashing, so a link that ran out in the meantime
    // fails the claim.
    std::string at = nowIso();
    // Claiming and checking in one statement: of two resets racing, one wins.
    soci::statement claim = (sql.prepare << "UPDATE password_resets SET used_at = :t WHERE id = :id AND used_at IS "
                                            "NULL AND expires_at > :n",
                             soci::use(at), soci::use(resetId), soci::use(at));
    claim.execute(true);
    if (claim.get_affected_rows() != 1) return false;
    long long userId = 0;
    sql << "SELECT user_id FROM password_resets WHERE id = :id", soci::use(resetId), soci::into(userId);
    // Closes the account's other open links too, so an older mail cannot change the password
    // again.
    sql << "UPDATE password_resets SET used_at = :t WHERE user_id = :u AND used_at IS NULL", soci::use(at),
        soci::use(userId);
    sql << "UPDATE users SET password_hash = :p, updated_at = :t WHERE id = :u", soci::use(newHash), soci::use(at),
        soci::use(userId);
    // Whoever knew the old password is signed out everywhere.
    revokeAllRefreshTokens(sql, userId);
    audit_events::account(sql, userId, "password_reset");
    return true;
  });
  // A lost claim has revoked nothing, so the cached checks may stay.
  if (done) forgetCheckedSessions();
  return done;
}

// Tries the Google subject first, then the address, then creates an account. All of it runs in one
// write transaction, so user, portfolio, referral and tokens are stored together.
json signInWithGoogle(const Services& app, const GoogleIdentity& id, const std::string& image,
                      const std::string& referralCode) {
  std::string email = lower(id.email);
  bool tookOver = false;
  json payload = app.store->write([&](soci::session& sql) {
    std::int64_t userId = 0;
    std::string current;
    // The subject comes before the address because it stays the same when the Google account's
    // e-mail address changes.
    soci::rowset<soci::row> bySub =
        (sql.prepare << "SELECT id, profile_image FROM users WHERE google_sub = :s", soci::use(id.subject));
    for (const auto& r : bySub) userId = colInt(r, "id"), current = colText(r, "profile_image");
    std::string now = nowIso();
    if (userId == 0) {
      bool linkedElsewhere = false;
      soci::rowset<soci::row> byEmail =
          (sql.prepare << "SELECT id, profile_image, google_sub FROM users WHERE email = :e", soci::use(email));
      for (const auto& r : byEmail) {
        userId = colInt(r, "id"), current = colText(r, "profile_image");
        // The subject search found nothing, so a google_sub on this row belongs to a different
        // Google account.
        linkedElsewhere = !colNull(r, "google_sub");
      }
      if (linkedElsewhere)
        throw ApiError(409,
                       "This email address is already linked to a different Google account. Sign in with that "
                       "Google account.");
      if (userId != 0) {
        // Google vouches for the address; the password was chosen by whoever registered it,
        // who never proved it was theirs. The owner can set a password again by e-mail.
        sql << "UPDATE users SET google_sub = :s, password_hash = NULL, updated_at = :t WHERE id = :u",
            soci::use(id.subject), soci::use(now), soci::use(userId);
        // Has to come before signInPayload at the end of this transaction; run after it, this
        // would revoke the new session as well.
        revokeAllRefreshTokens(sql, userId);
        email_links::markVerified(sql, userId);
        tookOver = true;
      }
    }
    if (userId == 0) {
      std::string first = id.givenName.empty() ? email.substr(0, email.find('@')) : id.givenName;
      userId = insertReturningId(sql, "users",
                                 {{"email", email},
                                  {"first_name", utf8Prefix(first, 100)},
                                  {"last_name", utf8Prefix(id.familyName, 100)},
                                  {"google_sub", id.subject},
                                  {"profile_image", image},
                                  {"created_at", now},
                                  {"updated_at", now}});
      email_links::markVerified(sql, userId);
      portfolios::create(sql, userId, {{"name", defaultPortfolioName(utf8Prefix(first, 100))}});
      affiliates::recordConversion(sql, userId, referralCode);
    } else if (current.empty() && !image.empty()) {
      // Fills in a picture only where the account has none, so one already stored is not replaced
      // at each sign-in.
      sql << "UPDATE users SET profile_image = :i WHERE id = :u", soci::use(image), soci::use(userId);
    }
    // No preferred portfolio is passed, so the first one listed becomes the current one.
    return signInPayload(app, sql, userId, {});
  });
  // Only a takeover revokes sessions here; an ordinary sign-in leaves the cached checks alone.
  if (tookOver) forgetCheckedSessions();
  return payload;
}

// Compares the address exactly as given, so the caller passes it in the form in which it is
// stored.
bool emailTaken(soci::session& sql, const std::string& email) {
  int taken = 0;
  sql << "SELECT COUNT(*) FROM users WHERE email = :e", soci::use(email), soci::into(taken);
  return taken > 0;
}

json registerAccount(const Services& app, const Registration& r) {
  return app.store->write([&](soci::session& sql) {
    // Asked inside the transaction that inserts the user; throwing here leaves before anything is
    // written.
    if (emailTaken(sql, r.email)) throw invalidField("email", "The email has already been taken.");
    std::string now = nowIso();
    std::int64_t userId = insertReturningId(sql, "users",
                                            {{"email", r.email},
                                             {"password_hash", r.passwordHash},
                                             {"first_name", r.firstName},
                                             {"last_name", r.lastName},
                                             {"phone", r.phone},
                                             {"company_size", r.companySize},
                                             {"created_at", now},
                                             {"updated_at", now}});
    portfolios::PortfolioFields fields = {
        {"name", r.companyName.empty() ? defaultPortfolioName(r.firstName) : r.companyName}};
    // A company name serves as both name and trading name. Without one, trading_name is not set
    // and the portfolio takes the default name.
    if (!r.companyName.empty()) fields.emplace_back("trading_name", r.companyName);
    affiliates::recordConversion(sql, userId, r.referralCode);
    // The id of the portfolio just created is passed as the preferred one, so the reply opens on
    // it.
    return signInPayload(app, sql, userId, portfolios::create(sql, userId, fields));
  });
}

std::string defaultPortfolioName(const std::string& firstName) {
  // "Ada" gives "Ada's business", and an empty name gives "My business".
  return (firstName.empty() ? std::string("My") : firstName + "'s") + " business";
}

json signInPayload(const Services& app, soci::session& sql, std::int64_t userId,
                   std::optional<std::int64_t> preferred) {
  json list = portfolios::listFor(sql, userId);
  // The list is read again after creating, so that the new portfolio arrives with its role and the
  // other listed fields.
  if (list.empty()) {
    json user = userJson(sql, userId);
    portfolios::create(sql, userId, {{"name", defaultPortfolioName(user.value("first_name", ""))}});
    list = portfolios::listFor(sql, userId);
  }
  // Index 0 is the fallback when nothing is preferred or the user does not belong to the preferred
  // portfolio. The list cannot be indexed while empty, which is why the block above comes first.
  std::size_t current = 0;
  for (std::size_t i = 0; preferred && i < list.size(); ++i)
    if (list[i]["id"] == *preferred) current = i;
  // Overwrites the flag in the reply so that exactly one entry has 1: with three portfolios and
  // the second preferred, the flags read 0, 1, 0. This must precede the copy below, which takes
  // the flag along.
  for (std::size_t i = 0; i < list.size(); ++i) list[i]["is_default"] = i == current ? 1 : 0;
  json portfolio = list[current];
  std::string role = portfolio["role"].get<std::string>();
  return {{"user", userJson(sql, userId, role)},
          {"portfolio", portfolio},
          {"tokens", issueTokens(app, sql, userId)},
          {"available_portfolios", list}};
}

std::string passwordProblem(const std::string& password) {
  bool lowerCase = false, upperCase = false, digit = false, other = false;
  std::size_t chars = 0;
  for (unsigned char c : password) {
    // Counts characters, not bytes: UTF-8 continuation bytes have the form 10xxxxxx and are
    // skipped. "é" is the bytes C3 A9 and counts once.
    if ((c & 0xC0) != 0x80) ++chars;
    if (std::islower(c)) lowerCase = true;
    else if (std::isupper(c)) upperCase = true;
    else if (std::isdigit(c)) digit = true;
    else other = true;  // any other character, including non-ASCII letters
  }
  // "Passw0rd!" passes with nine characters and all four kinds; "Password1" is refused because it
  // has no character of the last kind.
  if (chars < 8 || !lowerCase || !upperCase || !digit || !other)
    return "The password must be at least 8 characters and contain at least one uppercase letter, one lowercase "
           "letter, one number, and one special character.";
  if (password.size() > 256) return "The password may not be greater than 256 characters.";
  return "";
}

std::int64_t authenticate(const Services& app, const std::string& header) {
  return authenticateClaims(app, header).first;
}

namespace {

// Access tokens already verified by this thread: a client sends the same token on every
// request until it expires, and decoding plus the HMAC was a large part of a request.
// The key is the whole signed token (and the secret it was checked with), so only a
// byte-identical token hits; its expiry is still checked on every use, and whether its
// session is open at most every kSessionRecheck or after any revocation in this process.
struct VerifiedToken {
  // Kept so that an entry checked with a different secret is thrown out instead of being accepted.
  std::string secret;
  std::int64_t userId = 0;
  std::string sid;
  long long exp = 0;
  bool sessionChecked = false;
  // The value of the revocation counter when the session was last found open; a different value
  // now forces a new check.
  std::uint64_t checkedGeneration = 0;
  // Taken from the steady clock, so setting the system time cannot stretch or shorten the recheck
  // interval.
  std::chrono::steady_clock::time_point checkedAt;
};
constexpr std::size_t kMaxVerifiedTokens = 256;
// Bounds how long a session revoked by another process (sharing the database) still works.
constexpr auto kSessionRecheck = std::chrono::seconds(5);

// Counts used and expired rows too, since only revoked_at is tested. That way an access token
// issued before a rotation stays good until its own expiry.
bool sessionOpen(const Services& app, std::int64_t userId, const std::string& sid) {
  return app.store->read([&](soci::session& sql) {
    int open = 0;
    sql << "SELECT COUNT(*) FROM refresh_tokens WHERE family_id = :f AND user_id = :u AND revoked_at IS NULL",
        soci::use(sid), soci::use(userId), soci::into(open);
    return open > 0;
  });
}

// Does the full check for a token this thread has not cached: signature, expiry, and the claims
// the cache entry is built from. It does not ask whether the session is open; authenticateClaims
// does that next.
VerifiedToken verifyAccessToken(const Services& app, const std::string& token, long long now) {
  auto v = jwt::verifyHs256(token, app.jwtSecret, now);
  if (v.verdict == jwt::Verdict::Expired) throw unauthorized("Token has expired.");
  const json& c = v.claims;
  // A token without an expiry or a session could never be ended: refused.
  if (v.verdict != jwt::Verdict::Valid || c.value("typ", "") != "access" || !c.contains("sub") ||
      !c["sub"].is_string() || !c.contains("exp") || !c.contains("sid") || !c["sid"].is_string() ||
      c["sid"].get<std::string>().empty())
    throw unauthorized("Invalid token.");
  std::int64_t id = 0;
  try {
    id = std::stoll(c["sub"].get<std::string>());
  } catch (...) {
  }
  // A sub that is not a number makes stoll throw, which leaves id at 0, so it is refused here
  // together with zero and negative ids.
  if (id <= 0) throw unauthorized("Invalid token.");
  // verifyHs256 has checked that exp is a number.
  VerifiedToken out;
  out.secret = app.jwtSecret;
  out.userId = id;
  out.sid = c["sid"].get<std::string>();
  out.exp = c["exp"].get<long long>();
  return out;
}

}  // namespace

std::pair<std::int64_t, std::string> authenticateClaims(const Services& app, const std::string& header) {
  static const std::string scheme = "Bearer ";
  if (header.empty()) throw unauthorized("Unauthenticated.");
  // The scheme is matched in any letter case. The size test uses <= so that "Bearer " with nothing
  // after it is refused too.
  if (header.size() <= scheme.size() || lower(header.substr(0, scheme.size())) != "bearer ")
    throw unauthorized("Unauthenticated.");
  // One map per thread, so lookups need no lock; the price is that each thread verifies a token
  // for itself once.
  thread_local std::unordered_map<std::string, VerifiedToken> verified;
  std::string token = header.substr(scheme.size());
  long long now = std::time(nullptr);
  auto hit = verified.find(token);
  if (hit != verified.end() && hit->second.secret != app.jwtSecret) {
    verified.erase(hit);
    hit = verified.end();
  }
  if (hit == verified.end()) {
    // Throws before anything is stored, so rejected tokens take no place in the cache.
    VerifiedToken fresh = verifyAccessToken(app, token, now);
    // A full cache is emptied as a whole, which costs no more than verifying the live tokens
    // again. It happens before the insert, so hit stays valid.
    if (verified.size() >= kMaxVerifiedTokens) verified.clear();
    hit = verified.emplace(token, std::move(fresh)).first;
  }
  VerifiedToken& entry = hit->second;
  // verifyHs256 tests the expiry only on a cache miss, so a cached token has to be tested here on
  // each use.
  if (now >= entry.exp) {
    verified.erase(hit);
    throw unauthorized("Token has expired.");
  }
  // The generation is read before the database: a revocation committed after this read
  // bumps it, so a stale answer is not kept.
  std::uint64_t generation = revocations.load(std::memory_order_acquire);
  auto steadyNow = std::chrono::steady_clock::now();
  // Three reasons to ask the database: a new entry, a revocation in this process since the last
  // check, or a check that is 5 seconds old or more. A token used at 0, 2 and 6 seconds with no
  // revocation is looked up at 0 and 6.
  if (!entry.sessionChecked || entry.checkedGeneration != generation ||
      steadyNow - entry.checkedAt >= kSessionRecheck) {
    if (!sessionOpen(app, entry.userId, entry.sid)) {
      // The reference to the entry is invalid from here on, so nothing may read it before the
      // throw.
      verified.erase(hit);
      throw unauthorized("The session has ended. Please sign in again.");
    }
    entry.sessionChecked = true;
    entry.checkedGeneration = generation;
    entry.checkedAt = steadyNow;
  }
  return {entry.userId, entry.sid};
}

}  // namespace vessra::accounts
