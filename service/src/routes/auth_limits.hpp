#pragma once
// The attempt limits of the sign-in family, shared by every route a stranger could use to try
// secrets (passwords, links) or to make the service send mail.
#include <string>

#include "app.hpp"
#include "core/api_error.hpp"
#include "http/request.hpp"

namespace vessra::auth_limits {

inline std::string client(const RequestContext& ctx) { return clientAddress(ctx.http, ctx.app.config.trustedProxies); }

// 429 while this client address (or the named account from it) has to wait for `purpose`.
inline void refuseWhileThrottled(RequestContext& ctx, AuthPurpose purpose, const std::string& account = "") {
  long long wait = ctx.app.signInThrottle->secondsUntilAllowed(purpose, client(ctx), account);
  if (wait == 0) return;
  ctx.res.set_header("Retry-After", std::to_string(wait));
  long long minutes = (wait + 59) / 60;
  std::string when = wait < 60 ? std::to_string(wait) + (wait == 1 ? " second" : " seconds")
                               : std::to_string(minutes) + (minutes == 1 ? " minute" : " minutes");
  throw ApiError(429, "Too many attempts. Please try again in " + when + ".");
}

inline void countFailure(RequestContext& ctx, AuthPurpose purpose, const std::string& account = "") {
  ctx.app.signInThrottle->recordFailure(purpose, client(ctx), account);
}

}  // namespace vessra::auth_limits
