/*
 * Turns a finished HTTP response into JSON, folding a failed request and an unparsable body into
 * one outcome: false, one log line and an optional reason.
 */
#include "engine/net/http_client.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "engine/log/log.h"

namespace engine {

// ============================================================================================
// [SECTION] JSON answers
// ============================================================================================

bool ParseJsonBody(const HttpResponse& response, nlohmann::json& out, std::string* error) {
  std::string reason;
  if (!response.ok) {
    reason = fmt::format("request failed ({})", response.error.empty() ? "no answer" : response.error);
  } else {
    try {
      // The assignment happens only after parse returns, so a throw leaves the caller's old value
      // in place.
      out = nlohmann::json::parse(response.body);
      return true;
    } catch (const nlohmann::json::exception& parseError) {  // parse errors, and numbers out of range
      reason = fmt::format("answer body is not JSON ({} bytes): {}", response.body.size(),
                           parseError.what());
    }
  }
  // Logging comes first because the next line moves the reason away.
  Log::Error(fmt::format("HTTP: {}", reason));
  if (error) *error = std::move(reason);
  return false;
}

}  // namespace engine
