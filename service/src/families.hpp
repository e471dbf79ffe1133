#pragma once
// Every resource family's contributions in one list: its routes, its schema steps and its
// portfolio figures. The route table, the migrations and the portfolio stats read this list
// and nothing else; a new family appends one entry (service/README.md, "Adding a resource
// family").
#include <string>
#include <vector>

#include "domain/portfolios.hpp"
#include "store/migrations.hpp"

namespace vessra {

class RouteTable;

struct Family {
  std::string name;
  std::vector<void (*)(RouteTable&)> routes;
  // Appended to the schema in list order. Never edit or reorder a step that has shipped.
  std::vector<Migration> migrations;
  // Adds this family's figures to a portfolio's `stats`; empty when it has none.
  portfolios::StatsContributor stats;
};

const std::vector<Family>& families();

// The full ordered schema: every family's steps, in the order of families().
const std::vector<Migration>& migrations();

// Every family's portfolio figures, in list order (given to portfolios at start).
std::vector<portfolios::StatsContributor> portfolioStatsContributors();

}  // namespace vessra
