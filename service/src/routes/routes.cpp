#include "routes/routes.hpp"

namespace vessra {

void registerAllRoutes(RouteTable& routes) {
  registerHealthRoutes(routes);
  registerAuthRoutes(routes);
  registerHandshakeRoutes(routes);
  registerProfileRoutes(routes);
  registerPortfolioRoutes(routes);
  registerPublicFileRoutes(routes);
  registerClientRoutes(routes);
  registerTaxRateRoutes(routes);
  registerCatalogueRoutes(routes);
}

}  // namespace vessra
