#pragma once
// HR documents: templates, employer signatures, drafting, contracts and public signing.
#include "http/route_table.hpp"

namespace vessra {

void registerHrTemplateRoutes(RouteTable& routes);  // templates, employer signatures, drafting
void registerHrContractRoutes(RouteTable& routes);  // contracts, signing links, PDFs, public signing
// policies, warnings, terminations, acknowledgement links
void registerHrDocumentationRoutes(RouteTable& routes);

}  // namespace vessra
