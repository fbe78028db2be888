// cross_promo_classes.h - what the promotion server says, and the checks its values pass
// before the game acts on them.
//
//   std::optional<AdPreset> ad = ParseAdPreset(body);      // nothing for a body that isn't one
//   ad->CampaignID();  ad->TargetAppURL();                 // from the query strings of its URLs
//   IsAllowedTargetUrl(ad->TargetAppURL());                // http and https only
//   VideoFileName(videoAddress);                           // a safe local name for the clip
//
// Wire records (JSON): AdPreset {"success", "impUrl", "clickUrl", "data": AdDataPreset
// {"videoUrl", "adTitle", "adButton"}}, GeoData {"status", "countryCode", "query"}. A member
// that is missing or of the wrong type reads as its empty value.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "game/services/service_endpoints.h"  // AllowedEndpoint, PercentEncode

namespace game {

enum class CrossPromoStatus : int32_t { Offline = 0, Loading = 1, Playing = 2 };

struct AdDataPreset {
  std::string VideoURL;     // "videoUrl": a path on the promotion server
  std::string GameTitle;    // "adTitle"
  std::string ButtonTitle;  // "adButton"
};

struct AdPreset {
  bool Success = false;       // "success"
  std::string ImpressionURL;  // "impUrl": its query carries "campaignId"
  std::string ClickURL;       // "clickUrl": its query carries "to", the store page
  AdDataPreset Content;       // "data"

  std::string CampaignID() const;
  std::string TargetAppURL() const;
};

struct GeoData {
  std::string Status;       // "status"
  std::string CountryCode;  // "countryCode"
  std::string IpAddress;    // "query": the device's public address; sent, never logged

  // What requests carry when the lookup failed.
  static GeoData Fallback() { return {"Error", "None", "0.0.0.0"}; }
};

std::optional<AdPreset> ParseAdPreset(std::string_view body);
std::optional<GeoData> ParseGeoData(std::string_view body);

// The value of `key` in the query string of `url` (after the first "?", or the whole text
// when it has none; pairs split at "&" and "=", percent- and plus-decoded). Empty when absent.
std::string QueryValue(std::string_view url, std::string_view key);

// "?k1=v1&k2=v2", keys and values percent-encoded; empty for no pairs.
std::string BuildQuery(const std::vector<std::pair<std::string, std::string>>& pairs);

// A link the game may hand to the browser: http or https with a host, no blanks or control
// characters.
bool IsAllowedTargetUrl(std::string_view url);
// A video path the server may name: it starts with "/" and stays on the server (no "..", no
// "@", no back slashes, no query tricks, no control characters).
bool IsAllowedVideoPath(std::string_view path);
// The clip's file name in the cache: a hash of its whole address (so two campaigns never share
// a file and no server text picks a path), with the address's extension when it is a short
// run of letters and digits ("4f1c...e2.mp4").
std::string VideoFileName(std::string_view videoAddress);

// The operating system the game runs on, as the promotion server hears it.
std::string_view OsName();

// Server texts are shown as plain text: markup tags (and stray brackets and control
// characters) are taken out, so a campaign can't put links or styles into our labels.
std::string PlainText(std::string_view text);

}  // namespace game
