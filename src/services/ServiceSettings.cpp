#include "services/ServiceSettings.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace dolljar {

namespace {

using nlohmann::json;

struct FieldError {
    std::string path;
    std::string what;
};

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

// Reads one object of the file, remembering where it is so errors can name the field. The values of
// secret fields never reach an error message.
class Section {
public:
    Section(const json& node, std::string path) : _node(node), _path(std::move(path)) {}

    const json* Find(const char* key) const {
        auto it = _node.find(key);
        return it == _node.end() ? nullptr : &*it;
    }
    std::string PathOf(const char* key) const { return _path + "." + key; }

    Section Child(const char* key) const {
        const json* child = Find(key);
        if (!child) return Section(Empty(), PathOf(key));
        if (!child->is_object()) throw FieldError{PathOf(key), "must be an object"};
        return Section(*child, PathOf(key));
    }

    void Text(const char* key, std::string& out, size_t length, bool (*accept)(char),
              const char* form) const {
        const json* v = Find(key);
        if (!v) return;
        if (!v->is_string()) throw FieldError{PathOf(key), std::string("must be a string of ") + form};
        const std::string s = v->get<std::string>();
        if ((length != 0 && s.size() != length) || !AllOf(s, accept))
            throw FieldError{PathOf(key), std::string("must be ") + form};
        out = s;
    }

    void Number(const char* key, float& out, float min, float max) const {
        const json* v = Find(key);
        if (!v) return;
        if (!v->is_number() || v->get<double>() < min || v->get<double>() > max) {
            std::ostringstream what;
            what << "must be a number from " << min << " to " << max;
            throw FieldError{PathOf(key), what.str()};
        }
        out = v->get<float>();
    }

    void Unsigned(const char* key, uint64_t& out) const {
        const json* v = Find(key);
        if (!v) return;
        if (!v->is_number_unsigned()) throw FieldError{PathOf(key), "must be a whole number of 0 or more"};
        out = v->get<uint64_t>();
    }

private:
    static const json& Empty() {
        static const json empty = json::object();
        return empty;
    }
    const json& _node;
    std::string _path;
};

void Read(const json& root, ServiceSettings& s) {
    Section top(root, "$");
    Section ads = top.Child("ads");
    ads.Text("sdkKey", s.sdkKey, 86, IsKeyChar, "86 characters of letters, digits, '-' and '_'");
    const char* unitForm = "16 lower-case hexadecimal digits";
    ads.Text("bannerAdUnitId", s.bannerAdUnitId, 16, IsLowerHex, unitForm);
    ads.Text("interstitialAdUnitId", s.interstitialAdUnitId, 16, IsLowerHex, unitForm);
    ads.Text("rewardedAdUnitId", s.rewardedAdUnitId, 16, IsLowerHex, unitForm);

    Section retry = ads.Child("retry");
    retry.Number("firstDelaySeconds", s.retry.firstDelaySeconds, 0.1f, 60.0f);
    retry.Number("maxDelaySeconds", s.retry.maxDelaySeconds, s.retry.firstDelaySeconds, 3600.0f);

    Section net = ads.Child("localNetwork");
    LocalAdNetworkSettings& n = s.localNetwork;
    net.Number("fillRate", n.fillRate, 0.0f, 1.0f);
    net.Number("loadDelayMinSeconds", n.loadDelayMinSeconds, 0.0f, 30.0f);
    net.Number("loadDelayMaxSeconds", n.loadDelayMaxSeconds, n.loadDelayMinSeconds, 30.0f);
    net.Number("interstitialSeconds", n.interstitialSeconds, 0.0f, 60.0f);
    net.Number("rewardedSeconds", n.rewardedSeconds, 0.1f, 120.0f);
    net.Unsigned("seed", n.seed);

    top.Child("analytics").Text("trackerKey", s.trackerKey, 20, IsDigit, "20 decimal digits");

    Section review = top.Child("review");
    review.Text(
        "storePageUrl", s.storePageUrl, 0, [](char c) { return c > ' ' && c != '"' && c != '\\'; },
        "an http or https address without spaces");
    if (s.storePageUrl.rfind("https://", 0) != 0 && s.storePageUrl.rfind("http://", 0) != 0)
        throw FieldError{review.PathOf("storePageUrl"), "must be an http or https address"};
}

}  // namespace

ServiceSettingsResult LoadServiceSettings(const std::filesystem::path& file) {
    ServiceSettingsResult result;
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        result.error = file.string() + ": cannot be opened";
        return result;
    }
    json root = json::parse(in, nullptr, /*allow_exceptions=*/false);
    if (root.is_discarded() || !root.is_object()) {
        result.error = file.string() + ": $: not a JSON object (malformed file?)";
        return result;
    }
    try {
        Read(root, result.settings);
    } catch (const FieldError& e) {
        result.error = file.string() + ": " + e.path + ": " + e.what;
        result.settings = ServiceSettings{};
        return result;
    }
    result.ok = true;
    return result;
}

}  // namespace dolljar
