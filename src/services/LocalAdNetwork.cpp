/*
 * Simulates an ad network on timers: Load gives a unit a due time, Update advances the clock and
 * hands due loads to the worker, and Show turns a filled slot into the overlay that DrawGui paints
 * until PressClose removes it. All state sits in one shared Core, which queued jobs hold by their
 * own pointers. Calls that raise events change that state under the lock, release it, then post a
 * job that emits. The job posted by Initialize must have run before Load is accepted, and loads
 * fall due only as Update is called.
 */
#include "services/LocalAdNetwork.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <vector>

#include "engine/core/FrameTime.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/ui/ImmediateButton.h"
#include "engine/ui/UiSystem.h"

namespace dolljar {

namespace {

// One line centred on `centre`, shrunk to `maxWidth` pixels when it would not fit.
void CentredText(ImDrawList& draw, ImVec2 centre, float pixels, float maxWidth, const char* text) {
    ImFont* font = ImGui::GetFont();
    ImVec2 size = font->CalcTextSizeA(pixels, 1e9f, 0.0f, text);
    // Text measuring 500 pixels wide at size 40 with a limit of 400 is drawn at size 32. It is
    // measured again because the centring below needs the shrunken size.
    if (size.x > maxWidth && size.x > 0.0f) {
        pixels *= maxWidth / size.x;
        size = font->CalcTextSizeA(pixels, 1e9f, 0.0f, text);
    }
    draw.AddText(font, pixels, {centre.x - size.x * 0.5f, centre.y - size.y * 0.5f},
                 IM_COL32(230, 230, 230, 255), text);
}

}  // namespace

// Everything the worker's jobs touch. The lock guards it; events are raised with the lock released, so a
// handler that queues work (and the main thread that drains that queue while calling us) never meets a
// second lock held the other way round.
struct LocalAdNetwork::Core {
    // One slot per pair of format and unit id. Load sets `loading` and Update clears it when the
    // time comes; the worker's answer sets `ready` and Show clears it, so one filled load pays for
    // one showing.
    struct Slot {
        AdFormat format;
        std::string adUnitId;
        bool loading = false;
        double dueAt = 0.0;  // unscaled seconds on `now`
        bool ready = false;
    };
    // Present only while an ad covers the screen, which is how Show knows that the screen is
    // taken. With a duration of 5 seconds, an elapsed time of 4.99995 already counts as over.
    struct Shown {
        AdFormat format;
        std::string adUnitId;
        double elapsed = 0.0;  // unscaled seconds on screen
        double duration = 0.0;
        bool rewardSent = false;
        // Frame deltas do not sum exactly; a countdown that is a rounding error short has run out.
        bool CountdownOver() const { return elapsed + 1e-4 >= duration; }
    };
    struct Banner {
        std::string adUnitId;
        bool created = false;
        bool visible = false;
        glm::vec4 color{0.0f, 0.0f, 0.0f, 1.0f};
    };

    LocalAdNetworkSettings settings;
    JobPoster post;
    mutable std::mutex lock;
    EventHandler handler;
    engine::Random random;
    bool initialized = false;
    // The sum of real frame times, advanced in Update; due times are points on this clock.
    double now = 0.0;
    std::vector<Slot> slots;
    std::optional<Shown> shown;
    Banner banner;

    // Finds the slot or adds an empty one. The caller holds the lock and must not keep the
    // reference across another call, since push_back may move the slots.
    Slot& SlotFor(AdFormat format, const std::string& adUnitId) {
        for (Slot& s : slots)
            if (s.format == format && s.adUnitId == adUnitId) return s;
        slots.push_back(Slot{format, adUnitId});
        return slots.back();
    }

    // Takes the lock itself to copy the handler, so call it with the lock released: a std::mutex
    // must not be locked twice by one thread.
    void Emit(const AdEvent& event) {
        EventHandler h;
        {
            std::lock_guard<std::mutex> guard(lock);
            h = handler;
        }
        if (h) h(event);
    }
};

LocalAdNetwork::JobPoster LocalAdNetwork::PostTo(engine::Worker& worker) {
    return [&worker](std::function<void()> job) { worker.Post(std::move(job)); };
}

LocalAdNetwork::LocalAdNetwork(LocalAdNetworkSettings settings, JobPoster post)
    : _core(std::make_shared<Core>()) {
    _core->settings = settings;
    _core->post = std::move(post);
    _core->random.Seed(settings.seed);
}

// Queued jobs may outlive this object, because they share the core. One that emits after this
// point finds an empty handler and reports to nobody.
LocalAdNetwork::~LocalAdNetwork() { SetEventHandler({}); }

// Without a poster the job runs inside this call, and the jobs take the core's lock, so callers
// must have let go of it first.
void LocalAdNetwork::Post(std::function<void()> job) {
    if (_core->post)
        _core->post(std::move(job));
    else
        job();
}

void LocalAdNetwork::SetEventHandler(EventHandler handler) {
    std::lock_guard<std::mutex> guard(_core->lock);
    _core->handler = std::move(handler);
}

// Any key of the right form works locally; the network never echoes it.
void LocalAdNetwork::SetSdkKey(const std::string&) {}
void LocalAdNetwork::SetUserId(const std::string&) {}

void LocalAdNetwork::Initialize() {
    auto core = _core;
    Post([core] {
        {
            std::lock_guard<std::mutex> guard(core->lock);
            core->initialized = true;
        }
        // The flag is set before the event goes out, so a handler may call Load straight away. The
        // format is only a filler here, as the event concerns no ad unit.
        core->Emit({AdEventType::Initialized, AdFormat::Banner, {}, {}});
    });
}

// The state changes at once, so ShowBanner may follow directly without waiting for the Loaded
// event. There is a single banner: a second call changes its unit id but keeps its visibility and
// colour.
void LocalAdNetwork::CreateBanner(const std::string& adUnitId, BannerPosition) {
    {
        std::lock_guard<std::mutex> guard(_core->lock);
        _core->banner.adUnitId = adUnitId;
        _core->banner.created = true;
    }
    auto core = _core;
    Post([core, adUnitId] { core->Emit({AdEventType::Loaded, AdFormat::Banner, adUnitId, {}}); });
}

void LocalAdNetwork::SetBannerExtraParameter(const std::string&, const std::string&, const std::string&) {}

// A colour for a unit other than the current banner's is dropped, so CreateBanner comes first.
void LocalAdNetwork::SetBannerBackgroundColor(const std::string& adUnitId, const glm::vec4& color) {
    std::lock_guard<std::mutex> guard(_core->lock);
    if (_core->banner.adUnitId == adUnitId) _core->banner.color = color;
}

void LocalAdNetwork::ShowBanner(const std::string& adUnitId) {
    std::lock_guard<std::mutex> guard(_core->lock);
    if (_core->banner.created && _core->banner.adUnitId == adUnitId) _core->banner.visible = true;
}

void LocalAdNetwork::HideBanner(const std::string& adUnitId) {
    std::lock_guard<std::mutex> guard(_core->lock);
    if (_core->banner.adUnitId == adUnitId) _core->banner.visible = false;
}

// Only refusals raise an event from here; an accepted load is answered later, by way of Update. A
// unit that is already loading or ready is left as it is, with no new delay and no event.
void LocalAdNetwork::Load(AdFormat format, const std::string& adUnitId) {
    std::string failure;
    {
        std::lock_guard<std::mutex> guard(_core->lock);
        Core::Slot& slot = _core->SlotFor(format, adUnitId);
        if (format == AdFormat::Banner) {
            failure = "banners load when created";
        } else if (!_core->initialized) {
            failure = "the network is not initialised";
        } else if (!slot.loading && !slot.ready) {
            const LocalAdNetworkSettings& s = _core->settings;
            slot.loading = true;
            // With the clock at 10.0 and a drawn delay of 1.5, the load falls due at 11.5, in the
            // first Update that reaches that time.
            slot.dueAt = _core->now + _core->random.Range(s.loadDelayMinSeconds, s.loadDelayMaxSeconds);
        }
    }
    if (failure.empty()) return;
    auto core = _core;
    Post([core, format, adUnitId, failure] {
        core->Emit({AdEventType::LoadFailed, format, adUnitId, failure});
    });
}

// Searches by hand instead of using SlotFor, because a question about an unknown unit should not
// add a slot.
bool LocalAdNetwork::IsReady(AdFormat format, const std::string& adUnitId) const {
    std::lock_guard<std::mutex> guard(_core->lock);
    for (const Core::Slot& s : _core->slots)
        if (s.format == format && s.adUnitId == adUnitId) return s.ready;
    return false;
}

// The event starts as Displayed and is replaced when the ad cannot be shown. Each refusal leaves
// `ready` untouched, so an ad turned away because another is on screen can still be shown later.
void LocalAdNetwork::Show(AdFormat format, const std::string& adUnitId) {
    AdEvent event{AdEventType::Displayed, format, adUnitId, {}};
    {
        std::lock_guard<std::mutex> guard(_core->lock);
        Core::Slot& slot = _core->SlotFor(format, adUnitId);
        if (format == AdFormat::Banner) {
            event = {AdEventType::DisplayFailed, format, adUnitId, "banners are shown with ShowBanner"};
        } else if (_core->shown) {
            event = {AdEventType::DisplayFailed, format, adUnitId, "another ad is on screen"};
        } else if (!slot.ready) {
            event = {AdEventType::DisplayFailed, format, adUnitId, "no ad loaded"};
        } else {
            // The loaded ad is used up here; the unit needs another Load before its next showing.
            slot.ready = false;
            const LocalAdNetworkSettings& s = _core->settings;
            const float duration = format == AdFormat::Rewarded ? s.rewardedSeconds : s.interstitialSeconds;
            _core->shown = Core::Shown{format, adUnitId, 0.0, duration, false};
        }
    }
    auto core = _core;
    Post([core, event] { core->Emit(event); });
}

void LocalAdNetwork::Update(const engine::FrameTime& time) {
    // Results are gathered as copies under the lock and posted after it is released. A job may run
    // at once inside Post, where it takes the lock and may lead a handler to add slots, which
    // would upset a loop over the live vector.
    std::vector<Core::Slot> due;
    std::optional<AdEvent> reward;
    {
        std::lock_guard<std::mutex> guard(_core->lock);
        // Real seconds, as a network's own clock would count them: not the game's clock, which slow
        // frames clip.
        const double real = time.realDelta;
        _core->now += real;
        for (Core::Slot& s : _core->slots) {
            if (s.loading && _core->now + 1e-9 >= s.dueAt) {
                s.loading = false;
                due.push_back(s);
            }
        }
        if (auto& shown = _core->shown) {
            shown->elapsed += real;
            // `rewardSent` keeps later frames from paying again. An ad closed before its countdown
            // ends is gone from `shown`, so this test never sees it finish.
            if (shown->format == AdFormat::Rewarded && !shown->rewardSent && shown->CountdownOver()) {
                shown->rewardSent = true;
                reward = AdEvent{AdEventType::RewardReceived, shown->format, shown->adUnitId, {}};
            }
        }
    }
    auto core = _core;
    for (const Core::Slot& s : due) {
        const AdFormat format = s.format;
        const std::string unit = s.adUnitId;
        // The fill is decided on the worker, like a network answering there.
        Post([core, format, unit] {
            bool filled = false;
            {
                std::lock_guard<std::mutex> guard(core->lock);
                const float rate = core->settings.fillRate;
                // A rate of 1 or more fills and a rate of 0 or less does not, both without drawing
                // a number; 0.25 fills when the draw is below 0.25.
                filled = rate >= 1.0f || (rate > 0.0f && core->random.Value() < rate);
                // The slot is looked up again by its key, since the vector may have grown
                // meanwhile. `ready` is written before Loaded is emitted, so a handler that calls
                // Show finds the ad.
                core->SlotFor(format, unit).ready = filled;
            }
            if (filled)
                core->Emit({AdEventType::Loaded, format, unit, {}});
            else
                core->Emit({AdEventType::LoadFailed, format, unit, "no fill"});
        });
    }
    if (reward) Post([core, event = *reward] { core->Emit(event); });
}

std::optional<LocalAdNetwork::ShownAd> LocalAdNetwork::Showing() const {
    std::lock_guard<std::mutex> guard(_core->lock);
    if (!_core->shown) return std::nullopt;
    const Core::Shown& s = *_core->shown;
    ShownAd ad;
    ad.format = s.format;
    ad.secondsLeft = static_cast<float>(std::max(0.0, s.duration - s.elapsed));
    ad.rewardEarned = s.rewardSent;
    // A rewarded ad may be left at any time (without its reward); an interstitial after its countdown.
    ad.closable = s.format == AdFormat::Rewarded || s.CountdownOver();
    return ad;
}

bool LocalAdNetwork::BannerVisible() const {
    std::lock_guard<std::mutex> guard(_core->lock);
    return _core->banner.visible;
}

// Does nothing without an ad or while an interstitial is still counting down. The format and unit
// are copied out before the reset, as the Hidden event needs them afterwards.
void LocalAdNetwork::PressClose() {
    AdEvent event{AdEventType::Hidden, AdFormat::Interstitial, {}, {}};
    {
        std::lock_guard<std::mutex> guard(_core->lock);
        auto& shown = _core->shown;
        if (!shown) return;
        if (shown->format != AdFormat::Rewarded && !shown->CountdownOver()) return;
        event.format = shown->format;
        event.adUnitId = shown->adUnitId;
        shown.reset();
    }
    auto core = _core;
    Post([core, event] { core->Emit(event); });
}

int LocalAdNetwork::PendingLoads() const {
    std::lock_guard<std::mutex> guard(_core->lock);
    int n = 0;
    for (const Core::Slot& s : _core->slots) n += s.loading;
    return n;
}

void LocalAdNetwork::DrawGui() {
    ImGuiContext* context = ImGui::GetCurrentContext();
    if (!context || !engine::World::HasCurrent()) return;
    const ImVec2 screen = ImGui::GetIO().DisplaySize;
    ImDrawList& draw = *ImGui::GetForegroundDrawList();
    engine::UiSystem& ui = engine::UiSystem::Of(engine::World::Current());
    glm::vec4 bannerColor;
    // The banner's state is copied in a short locked block that must end before Showing and
    // PressClose, which take the same lock.
    bool bannerVisible = false;
    {
        std::lock_guard<std::mutex> guard(_core->lock);
        bannerVisible = _core->banner.visible;
        bannerColor = _core->banner.color;
    }
    if (bannerVisible) {
        // A screen 1000 pixels high gives a strip of 70; below about 714 the minimum of 50 takes
        // over.
        const float height = std::max(50.0f, screen.y * 0.07f);  // pixels; a phone banner's share
        const ImVec2 top{0.0f, screen.y - height};
        draw.AddRectFilled(
            top, screen,
            ImGui::ColorConvertFloat4ToU32({bannerColor.r, bannerColor.g, bannerColor.b, bannerColor.a}));
        CentredText(draw, {screen.x * 0.5f, top.y + height * 0.5f}, height * 0.4f, screen.x * 0.9f,
                    "Ad - local test banner");
        ui.AddImmediateRect({{0.0f, top.y}, {screen.x, screen.y}});  // a tap on the banner is not a throw
    }

    const std::optional<ShownAd> ad = Showing();
    if (!ad) return;
    // Full screen and opaque enough to hide the jar; it takes every tap while it is up.
    draw.AddRectFilled({0.0f, 0.0f}, screen, IM_COL32(16, 16, 24, 245));
    const engine::ui::UiRect fullScreen{{0.0f, 0.0f}, {screen.x, screen.y}};
    ui.AddImmediateRect(fullScreen);
    const bool rewarded = ad->format == AdFormat::Rewarded;
    const float line = std::max(24.0f, screen.y * 0.04f);  // pixels
    CentredText(draw, {screen.x * 0.5f, screen.y * 0.42f}, line, screen.x * 0.9f,
                rewarded ? "Rewarded ad - local test network" : "Ad - local test network");
    char countdown[48] = "";
    // Rounded up, so 2.3 seconds left reads as 3 and the count does not show 0 while time remains.
    // The text stays empty for an interstitial that can be closed.
    const int seconds = static_cast<int>(std::ceil(ad->secondsLeft));
    if (rewarded && ad->rewardEarned)
        std::snprintf(countdown, sizeof countdown, "Reward earned");
    else if (rewarded)
        std::snprintf(countdown, sizeof countdown, "Reward in %d s", seconds);
    else if (!ad->closable)
        std::snprintf(countdown, sizeof countdown, "Close in %d s", seconds);
    CentredText(draw, {screen.x * 0.5f, screen.y * 0.42f + line * 1.5f}, line, screen.x * 0.9f, countdown);
    if (ad->closable) {
        // On a screen 1080 pixels wide the button is 108 across and starts at 956, leaving 16 to
        // the right edge.
        const float side = std::max(48.0f, screen.x * 0.1f);  // a finger-sized target
        const engine::ui::UiRect close =
            engine::ui::UiRect::FromPositionSize({screen.x - side - 16.0f, 16.0f}, {side, side});
        if (engine::ui::ImmediateButton(close, "X")) {
            PressClose();
            // The ad has just gone, so its claim on taps is withdrawn now instead of lasting after
            // the overlay closes.
            ui.RemoveImmediateRect(fullScreen);
            ui.RemoveImmediateRect(close);
        }
    }
}

}  // namespace dolljar
