#pragma once
#include "http/route_table.hpp"

namespace vessra {

void registerPayrollRunRoutes(RouteTable& routes);         // runs, processing, payslips, PDFs, sending
void registerPayrollRunPaymentRoutes(RouteTable& routes);  // paying a processed run

}  // namespace vessra
