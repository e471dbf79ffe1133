#pragma once
// Operator commands of the referral programme, run against the service's own database:
//   vessra-service charge --account EMAIL --amount 199.00 --description TEXT [--db ... --data ...]
//   vessra-service payouts --list [--status pending] | --pay ID | --reject ID [--db ... --data ...]

namespace vessra {

int runChargeCommand(int argc, char** argv);
int runPayoutsCommand(int argc, char** argv);

}  // namespace vessra
