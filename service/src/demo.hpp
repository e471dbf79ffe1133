#pragma once
namespace vessra {
struct App;
// Creates demo@vessra.local and its business on first start. The password is
// VESSRA_DEMO_PASSWORD, else generated and printed once (it is never stored in the clear).
void seedDemo(App& app);
}  // namespace vessra
