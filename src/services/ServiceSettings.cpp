/*
 * Turns a JSON settings file into a ServiceSettings by starting from the defaults and overwriting
 * a field once its value has been accepted. Read walks the tree section by section and passes the
 * values to small helpers, which report a bad one through the JSON value itself.
 * LoadServiceSettings asks the reader for the verdict only at the end, so the caller gets either
 * the file's values merged over the defaults or the plain defaults with the errors.
 */
#include "services/ServiceSettings.h"

#include "engine/core/JsonReader.h"

namespace dolljar {

namespace {

constexpr size_t kMaxUrlLength = 2048;

// An empty string passes, so a fixed-length field relies on the size check in Text to reject it.
bool AllOf(const std::string& s, bool (*accept)(char)) {
    for (char c : s)
        if (!accept(c)) return false;
    return true;
}
bool IsLowerHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsKeyChar(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '_';
}

// An optional object of the file: absent is fine (defaults stay), anything but an object is not.
bool Section(const engine::JsonValue& v, std::initializer_list<std::string_view> known) {
    // True for an absent section as well, so the caller goes on to look up its fields and each of
    // them keeps its default.
    return !v.Present() || v.Object(known);
}

// A text field of a fixed form. The values of secret fields never reach an error message.
void Text(const engine::JsonValue& v, std::string& out, size_t length, bool (*accept)(char),
          const char* form) {
    if (!v.Present()) return;
    if (!v.IsString()) return v.Fail(std::string("must be a string of ") + form);
    const std::string s = v.Text(kMaxUrlLength, true);
    if (v.Failed()) return;
    // A length of 0 means any length is accepted. A tracker key of 19 digits fails on its size
    // before its characters are looked at.
    if ((length != 0 && s.size() != length) || !AllOf(s, accept))
        return v.Fail(std::string("must be ") + form);
    // Assigned only after the checks have passed, so a rejected value leaves the default in place.
    out = s;
}

// The current value is passed as the fallback, which is how an absent number keeps its default.
void Number(const engine::JsonValue& v, float& out, float min, float max) { out = v.FloatOr(out, min, max); }

void Read(const engine::JsonValue& root, ServiceSettings& s) {
    if (!root.Object({"ads", "analytics", "review"})) return;
    const engine::JsonValue ads = root["ads"];
    if (!Section(ads, {"sdkKey", "bannerAdUnitId", "interstitialAdUnitId", "rewardedAdUnitId", "retry",
                       "localNetwork"}))
        return;
    Text(ads["sdkKey"], s.sdkKey, 86, IsKeyChar, "86 characters of letters, digits, '-' and '_'");
    const char* unitForm = "16 lower-case hexadecimal digits";
    Text(ads["bannerAdUnitId"], s.bannerAdUnitId, 16, IsLowerHex, unitForm);
    Text(ads["interstitialAdUnitId"], s.interstitialAdUnitId, 16, IsLowerHex, unitForm);
    Text(ads["rewardedAdUnitId"], s.rewardedAdUnitId, 16, IsLowerHex, unitForm);

    const engine::JsonValue retry = ads["retry"];
    if (Section(retry, {"firstDelaySeconds", "maxDelaySeconds"})) {
        Number(retry["firstDelaySeconds"], s.retry.firstDelaySeconds, 0.1f, 60.0f);
        // The lower bound is the delay read just above, so the order of these two lines matters: a
        // first delay of 5 allows 5 to 3600 here. The first delay stops at 60, below the default
        // maximum of 64, so a file that sets only the first keeps the pair in order.
        Number(retry["maxDelaySeconds"], s.retry.maxDelaySeconds, s.retry.firstDelaySeconds, 3600.0f);
    }

    const engine::JsonValue net = ads["localNetwork"];
    LocalAdNetworkSettings& n = s.localNetwork;
    if (Section(net, {"fillRate", "loadDelayMinSeconds", "loadDelayMaxSeconds", "interstitialSeconds",
                      "rewardedSeconds", "seed"})) {
        Number(net["fillRate"], n.fillRate, 0.0f, 1.0f);
        Number(net["loadDelayMinSeconds"], n.loadDelayMinSeconds, 0.0f, 30.0f);
        Number(net["loadDelayMaxSeconds"], n.loadDelayMaxSeconds, n.loadDelayMinSeconds, 30.0f);
        Number(net["interstitialSeconds"], n.interstitialSeconds, 0.0f, 60.0f);
        Number(net["rewardedSeconds"], n.rewardedSeconds, 0.1f, 120.0f);
        n.seed = net["seed"].UnsignedOr(n.seed);
    }

    const engine::JsonValue analytics = root["analytics"];
    if (Section(analytics, {"trackerKey"}))
        Text(analytics["trackerKey"], s.trackerKey, 20, IsDigit, "20 decimal digits");

    const engine::JsonValue review = root["review"];
    if (Section(review, {"storePageUrl"})) {
        const engine::JsonValue url = review["storePageUrl"];
        Text(
            url, s.storePageUrl, 0, [](char c) { return c > ' ' && c != '"' && c != '\\'; },
            "an http or https address without spaces");
        if (s.storePageUrl.rfind("https://", 0) != 0 && s.storePageUrl.rfind("http://", 0) != 0)
            url.Fail("must be an http or https address");
    }
}

}  // namespace

ServiceSettingsResult LoadServiceSettings(const std::filesystem::path& file) {
    engine::JsonReader reader(file.string());
    ServiceSettings settings;
    if (reader.ParseFile()) Read(reader.Root(), settings);
    return reader.Result(reader.Ok() ? settings : ServiceSettings{});
}

}  // namespace dolljar
