#include "google_sign_in.h"

namespace vessra::shell {

// Placeholder until the loopback sign-in lands: both commands exist and answer with an error.
void registerGoogleSignInCommands(CommandRegistry& registry, GoogleSignInDeps) {
  for (const char* name : {"oauth_google_desktop", "open_google_login"}) {
    registry.add(name, [](const QJsonObject&, CommandReply reply) { reply.reject("Not available yet"); });
  }
}

}  // namespace vessra::shell
