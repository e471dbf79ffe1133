/*
 * Defines one exception type that carries an HTTP status and a JSON `errors` value beside the
 * message. The helpers only build and return the error; the caller has to throw it.
 */
#pragma once
// A refusal that becomes an envelope reply: {success:false, message, data:null, errors}.
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

namespace vessra {

struct ApiError : std::runtime_error {
  int status;
  nlohmann::json errors;
  // Parentheses matter for errors: with braces, nlohmann::json may wrap the value in a one-element
  // array.
  ApiError(int status_, const std::string& message, nlohmann::json errors_ = nullptr)
      : std::runtime_error(message), status(status_), errors(std::move(errors_)) {}
};

inline ApiError badRequest(const std::string& message) { return ApiError(400, message); }
inline ApiError unauthorized(const std::string& message = "Unauthenticated.") { return ApiError(401, message); }
inline ApiError notFound(const std::string& message = "Not found") { return ApiError(404, message); }
inline ApiError insufficientPermissions(const std::string& key) {
  return ApiError(403, "Insufficient permissions", {{"required_permissions", nlohmann::json::array({key})}});
}
// 422 with one field's message; FieldReader collects several.
inline ApiError invalidField(const std::string& field, const std::string& message) {
  // The text appears twice: as the message and as {field: [text]} in errors.
  return ApiError(422, message, {{field, nlohmann::json::array({message})}});
}

}  // namespace vessra
