#pragma once
// Reading a bank statement file into lines: the layouts of the South African banks' exports,
// a general delimited file with a column mapping, OFX/QFX and QIF. No database: the caller
// stages what this returns.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vessra::bank_readers {

// "fnb", "absa", "standard_bank", "nedbank", "capitec", "csv", "ofx", "qif".
const std::vector<std::string>& layouts();
bool isLayout(const std::string& layout);

// The columns of a delimited file by role, each naming a header as the file writes it:
// date, description, reference, amount (signed), money_in, money_out, fees, balance, dr_cr.
using Mapping = std::map<std::string, std::string>;
const std::vector<std::string>& roles();

struct Options {
  std::string layout;              // "" recognise
  std::string encoding;            // "" detect
  std::optional<int> headerRow;    // index of the header record; -1: the file has none
  std::string dateOrder;           // "" decide from the file's dates; "dmy" or "mdy"
  std::optional<Mapping> mapping;  // delimited files: replaces the columns found by their names
};

struct Line {
  int rowNo = 0;  // the record of the file it came from, from 1
  std::string date;
  std::int64_t amountCents = 0;
  std::string description, reference;
  std::optional<std::int64_t> balanceCents;
  std::string problem;  // empty when the line reads
};

struct Statement {
  std::string layout, encoding;
  bool encodingCertain = true;
  std::string delimiter;  // "," ";" "\t" "|"; empty for OFX and QIF
  int headerRow = -1;
  std::vector<std::string> headers;
  Mapping mapping;
  std::string dateOrder;
  bool dateOrderConflict = false;                        // dates of both orders: the user chooses
  std::string accountNumber;                             // as the file states it, when it does
  std::vector<std::vector<std::string>> leadingRecords;  // the first records, to choose the header from
  int skippedRows = 0;  // titles, balances brought or carried forward, opening and closing balances
  std::vector<Line> lines;
};

Statement read(const std::string& bytes, const Options& options = {});

}  // namespace vessra::bank_readers
