// The shared repository helpers over a real SQLite file: the patch writes only what changed
// and stays inside its portfolio, and a stored image is replaced without losing either file
// when the row cannot be written.
#include <gtest/gtest.h>

#include <filesystem>

#include "domain/repository.hpp"
#include "files/images.hpp"
#include "security/crypto.hpp"
#include "store/record.hpp"
#include "store/store.hpp"

namespace vessra {
namespace {

// A small record with one field for each kind of column the helpers handle here: integer, text,
// boolean and nullable.
struct Note {
  std::int64_t id = 0;
  std::int64_t portfolioId = 0;
  std::string body;
  bool pinned = false;
  std::optional<std::int64_t> parent;
  std::string updatedAt;
};

// Ties each column name to the member it fills. The list is built once, and reads through it leave
// created_at out although the table has it.
const RecordColumns<Note>& noteColumns() {
  static const RecordColumns<Note> c = {{"id", &Note::id},         {"portfolio_id", &Note::portfolioId},
                                        {"body", &Note::body},     {"pinned", &Note::pinned},
                                        {"parent", &Note::parent}, {"updated_at", &Note::updatedAt}};
  return c;
}

std::filesystem::path freshDir(const std::string& name) {
  auto dir = std::filesystem::temp_directory_path() / ("vessra-" + name + "-" + crypto::randomHex(6));
  std::filesystem::create_directories(dir);
  return dir;
}

// The tests run on a small notes table created here and not on the migrated schema, so the helpers
// are exercised without any domain table.
class Repository : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { crypto::init(); }
  void SetUp() override {
    dir_ = freshDir("repository");
    store_ = std::make_unique<Store>((dir_ / "t.db").string(), 1);
    store_->write([](soci::session& sql) {
      // created_at and updated_at are NOT NULL without a default, and the insert in the test does
      // not name them, so insertRecord has to supply both. pinned may be left out because it
      // defaults to 0.
      sql << "CREATE TABLE notes (id INTEGER PRIMARY KEY AUTOINCREMENT, portfolio_id BIGINT NOT NULL, body TEXT NOT "
             "NULL, pinned INTEGER NOT NULL DEFAULT 0, parent BIGINT, created_at TEXT NOT NULL, updated_at TEXT NOT "
             "NULL)";
    });
  }
  void TearDown() override {
    store_.reset();
    std::filesystem::remove_all(dir_);
  }
  // Looks the row up by id alone, whatever its portfolio, so a check can see the row even after a
  // patch under the wrong portfolio. A missing row becomes an ApiError, which statusOf turns into
  // its status.
  Note find(std::int64_t id) {
    return store_->read([&](soci::session& sql) {
      return requireRow(noteColumns().one(sql, " FROM notes WHERE id = :id", {id}), "Note not found");
    });
  }
  std::filesystem::path dir_;
  std::unique_ptr<Store> store_;
};

// Gives the status of an ApiError, or 200 when fn finishes. Other exceptions pass through and fail
// the test.
int statusOf(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const ApiError& e) {
    return e.status;
  }
  return 200;
}

TEST_F(Repository, PatchChangesOnlyTheGivenColumnsOfItsPortfolio) {
  std::int64_t id = store_->write([](soci::session& sql) {
    return insertRecord(sql, "notes", Columns().set("portfolio_id", std::int64_t{1}).set("body", std::string("first")));
  });
  Note created = find(id);
  EXPECT_EQ(created.body, "first");
  EXPECT_FALSE(created.pinned);
  EXPECT_FALSE(created.parent);
  // Plants a value no clock would give, so the new timestamp shows even if insert and patch fall
  // within the same instant.
  store_->write([&](soci::session& sql) { execute(sql, "UPDATE notes SET updated_at = 'old' WHERE id = :id", {id}); });

  std::optional<std::string> noBody;
  RowRef mine{"notes", id, 1, "Note not found"};
  store_->write([&](soci::session& sql) {
    // An empty optional passed to setIf leaves its column out of the patch, so body keeps its text
    // while pinned is written.
    applyPatch(sql, mine, Columns().setIf("body", noBody).setIf("pinned", std::optional<bool>(true)));
  });
  Note patched = find(id);
  EXPECT_EQ(patched.body, "first");
  EXPECT_TRUE(patched.pinned);
  EXPECT_NE(patched.updatedAt, "old");
  store_->write([&](soci::session& sql) { applyPatch(sql, mine, Columns().set("parent", std::int64_t{7})); });
  EXPECT_EQ(find(id).parent, 7);
  // A nullptr given to set writes NULL, unlike the empty optional in setIf, which leaves the
  // stored value alone.
  store_->write([&](soci::session& sql) { applyPatch(sql, mine, Columns().set("parent", nullptr)); });
  EXPECT_FALSE(find(id).parent);

  // Another portfolio's row, or none at all: 404 with the family's message, nothing written.
  for (const RowRef& other : {RowRef{"notes", id, 2, "Note not found"}, RowRef{"notes", id + 1, 1, "Note not found"}}) {
    // The first reference has the right id under the wrong portfolio, the second an id that does
    // not exist. Both give the same 404, so the answer does not tell whether the row exists
    // elsewhere.
    EXPECT_EQ(
        statusOf([&] {
          store_->write([&](soci::session& sql) { applyPatch(sql, other, Columns().set("body", std::string("x"))); });
        }),
        404);
    EXPECT_EQ(statusOf([&] { store_->write([&](soci::session& sql) { deleteRecord(sql, other); }); }), 404);
  }
  // The body is unchanged and the row is still there, so neither the refused patches nor the
  // refused deletes took effect.
  EXPECT_EQ(find(id).body, "first");
  store_->write([&](soci::session& sql) { deleteRecord(sql, mine); });
  EXPECT_EQ(statusOf([&] { find(id); }), 404);
}

TEST_F(Repository, ReplacingAStoredImageKeepsOneFile) {
  // The length is passed because the data contains zero bytes. Without it the string would end at
  // the first one.
  const std::string png = std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\x01\x00\0\0\0\x80", 24);
  // Counts the files on disk. The iterator throws when the folder is missing, so this can run only
  // after the first replaceStored has created it.
  auto files = [&] {
    std::size_t n = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir_ / "uploads" / "logos"))
      n += entry.is_regular_file();
    return n;
  };
  // The callback stands in for the row update and returns the path the row held before. An empty
  // string means there was no earlier file to remove.
  std::string current = images::replaceStored(dir_, "logos", &png, "logo", [](const std::string&) { return ""; });
  ASSERT_EQ(files(), 1u);

  // The row cannot be written: the new file goes, the current one stays.
  EXPECT_THROW(images::replaceStored(dir_, "logos", &png, "logo",
                                     [](const std::string&) -> std::string { throw std::runtime_error("locked"); }),
               std::runtime_error);
  EXPECT_EQ(files(), 1u);
  // The count alone could be met by the wrong file surviving, so this looks up the current one by
  // the name after the last slash.
  EXPECT_TRUE(images::resolvePublic(dir_, "logos", current.substr(current.rfind('/') + 1)));

  // A refused image never reaches the row.
  bool swapped = false;
  // The 422 must come before the callback runs, and swapped records whether it did.
  const std::string text = "not an image";
  EXPECT_EQ(statusOf([&] {
              images::replaceStored(dir_, "logos", &text, "logo", [&](const std::string&) {
                swapped = true;
                return std::string();
              });
            }),
            422);
  EXPECT_FALSE(swapped);

  // Success: the row's old file is removed; removing without a new image works the same way.
  std::string next = images::replaceStored(dir_, "logos", &png, "logo", [&](const std::string&) { return current; });
  // A new name together with a count of one shows that the old file went and the new one stayed.
  EXPECT_NE(next, current);
  EXPECT_EQ(files(), 1u);
  // A null image means removal: the callback hands back the stored path, its file is deleted, and
  // the new value for the row is empty.
  EXPECT_EQ(images::replaceStored(dir_, "logos", nullptr, "logo", [&](const std::string&) { return next; }), "");
  EXPECT_EQ(files(), 0u);
}

}  // namespace
}  // namespace vessra
