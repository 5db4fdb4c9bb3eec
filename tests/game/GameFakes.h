#pragma once
// Small spies for the services the game flow calls.
#include <functional>
#include <string>
#include <vector>

#include "services/AdMediation.h"
#include "services/AnalyticsService.h"

namespace game_test {

// Records every show; has an ad ready (unless told otherwise) so the manager's own rules decide.
class ShowRecorder : public dolljar::AdMediation {
public:
    bool rewardedReady = true;  // false: the next rewarded ad is still loading
    struct Shown {
        dolljar::AdFormat format;
        int storedLevel;  // the game's stored level at the moment of the show
    };
    std::vector<Shown>* shown = nullptr;
    std::function<int()> storedLevel;

    void SetEventHandler(EventHandler) override {}
    void SetSdkKey(const std::string&) override {}
    void SetUserId(const std::string&) override {}
    void Initialize() override {}
    void CreateBanner(const std::string&, dolljar::BannerPosition) override {}
    void SetBannerExtraParameter(const std::string&, const std::string&, const std::string&) override {}
    void SetBannerBackgroundColor(const std::string&, const glm::vec4&) override {}
    void ShowBanner(const std::string&) override {}
    void HideBanner(const std::string&) override {}
    void Load(dolljar::AdFormat, const std::string&) override {}
    bool IsReady(dolljar::AdFormat format, const std::string&) const override {
        return format != dolljar::AdFormat::Rewarded || rewardedReady;
    }
    void Show(dolljar::AdFormat format, const std::string&) override {
        if (shown) shown->push_back({format, storedLevel ? storedLevel() : -1});
    }
};

// Keeps the progression and named events in order, as "start Level 1", "fail Level 1", "ADS …".
class EventRecorder : public dolljar::AnalyticsService {
public:
    explicit EventRecorder(std::vector<std::string>& out) : _out(out) {}
    void InitializeTracker(const std::string&) override {}
    void InitializeProgression() override {}
    void SendProgression(dolljar::ProgressionStatus status, const std::string& progression) override {
        const char* word = status == dolljar::ProgressionStatus::Start      ? "start"
                           : status == dolljar::ProgressionStatus::Complete ? "finish"
                                                                            : "fail";
        _out.push_back(std::string(word) + " " + progression);
    }
    void SendEvent(const std::string& name, const dolljar::AnalyticsParams&) override {
        _out.push_back(name);
    }

private:
    std::vector<std::string>& _out;
};

}  // namespace game_test
