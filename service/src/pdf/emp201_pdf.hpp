#pragma once
// The monthly employer return as a printable A4 form: the business, the month, and its
// PAYE, SDL, UIF and incentive figures with the amount payable and the payments recorded.
#include <nlohmann/json.hpp>
#include <string>

namespace vessra::pdf {

// `detail` as emp201::detail gives it; `portfolio` as portfolios::brief gives it, with the
// employer's `trading_name` and `paye_reference`, `sdl_reference`, `uif_reference` where saved.
std::string emp201Pdf(const nlohmann::json& detail, const nlohmann::json& portfolio);

}  // namespace vessra::pdf
