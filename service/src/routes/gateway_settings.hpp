#pragma once
// The gateway settings of this service (public address, its own address, gateway API bases),
// for the routes that reach a gateway.
#include "app.hpp"
#include "domain/gateways.hpp"

namespace vessra {

gateways::Settings gatewaySettings(const App& app);

}  // namespace vessra
