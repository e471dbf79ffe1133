#include "routes/routes.hpp"

namespace vessra {

void registerAllRoutes(RouteTable& routes) {
  registerHealthRoutes(routes);
  registerAuthRoutes(routes);
  registerHandshakeRoutes(routes);
  registerProfileRoutes(routes);
  registerPortfolioRoutes(routes);
  registerPublicFileRoutes(routes);
}

}  // namespace vessra
