#pragma once
// Statement imports staged on the service: the uploaded file is read into a batch of rows
// with their problems and duplicate flags, read again when the user changes how it is read,
// previewed by pages, and committed once, in one transaction, as the bank account's lines.
#include "store/soci.hpp"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "domain/bank_readers.hpp"
#include "domain/paging.hpp"

namespace vessra::bank_imports {

using nlohmann::json;

struct Batch {
  std::int64_t id = 0, portfolioId = 0, bankAccountId = 0;
  std::string fileName, content, layout, encoding;
  bool encodingCertain = true;
  std::int64_t headerRow = -1;
  std::string dateOrder;
  std::optional<std::string> columnMapping, details;
  std::string status;  // staged, committed, discarded
  std::int64_t lineCount = 0, problemCount = 0, duplicateCount = 0, committedCount = 0, readyCount = 0;
  std::optional<std::int64_t> createdBy;
  std::optional<std::string> committedAt;
  std::int64_t version = 1;
  std::string createdAt, updatedAt;
};

json toJson(const Batch& b);

// How the file is read; each given field replaces the detected one.
struct Reading {
  std::optional<std::string> layout, encoding, dateOrder;
  std::optional<std::int64_t> headerRow;
  std::optional<bank_readers::Mapping> mapping;
};

// Without a bank account, the account whose number the file states (422 when none does).
Batch stage(soci::session& sql, std::int64_t portfolioId, std::int64_t userId,
            std::optional<std::int64_t> bankAccountId, const std::string& fileName, const std::string& bytes,
            const Reading& reading);
Batch require(soci::session& sql, std::int64_t portfolioId, std::int64_t batchId);
// Reads the stored file again with the changes (and onto another bank account when given);
// the user's choices per row start afresh. 409 when stale or no longer staged.
Batch reread(soci::session& sql, std::int64_t portfolioId, std::int64_t batchId, std::optional<std::int64_t> version,
             std::optional<std::int64_t> bankAccountId, const Reading& changes);

// filter: "" every row, "problems", "duplicates", "ready" (to be imported).
json rows(soci::session& sql, std::int64_t portfolioId, std::int64_t batchId, const std::string& filter,
          const paging::Page& page);

struct RowChange {
  std::int64_t id = 0;
  std::optional<bool> accepted;
  std::optional<std::int64_t> allocateAccountId;
  bool clearAllocation = false;
};
// 422 when a row is not the batch's, a row with a problem is accepted, or an account is not
// an active account of the business; 409 when the batch is no longer staged.
void changeRows(soci::session& sql, std::int64_t portfolioId, std::int64_t batchId,
                const std::vector<RowChange>& changes);

// Writes every accepted row without a problem as an unmatched line of the bank account (rows
// that became duplicates of lines committed since staging are left out), allocates those given
// an account, remembers how the file was read, and marks the batch committed. 409 when stale
// or already committed. {batch, committed, allocated, skipped_duplicates}.
json commit(soci::session& sql, std::int64_t portfolioId, std::int64_t userId, std::int64_t batchId,
            std::optional<std::int64_t> version);

// A staged batch set aside; 409 once committed.
Batch discard(soci::session& sql, std::int64_t portfolioId, std::int64_t batchId, std::optional<std::int64_t> version);

}  // namespace vessra::bank_imports
