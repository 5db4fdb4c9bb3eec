#include "engine/render/ResolutionScale.h"

#include <algorithm>

namespace engine {

namespace {
constexpr float kSmoothing = 0.15f;  // weight of the newest frame in the average
constexpr float kOverBudget = 1.2f;  // average above this share of the budget: step down
constexpr float kRoom = 0.75f;       // average below this share: step up
constexpr float kOnBudget = 1.05f;   // at most this share counts as a steady frame
constexpr int kMaxProbeFrames = 1920;
constexpr float kMaxPixelRatio = 2.0f;
constexpr float kMinPixelRatio = 0.75f;
}  // namespace

ResolutionScale::ResolutionScale(Settings settings) : _settings(settings), _scale(settings.maxScale) {
    _settings.minScale = std::min(_settings.minScale, _settings.maxScale);
}

ResolutionScale::Settings ResolutionScale::ForPixelRatio(float devicePixelRatio, float budgetSeconds) {
    const float dpr = std::max(devicePixelRatio, 0.25f);
    Settings s;
    s.budgetSeconds = budgetSeconds;
    s.maxScale = std::min(1.0f, kMaxPixelRatio / dpr);
    s.minScale = std::min(s.maxScale, kMinPixelRatio / dpr);
    return s;
}

float ResolutionScale::Update(float frameSeconds) {
    if (frameSeconds <= 0.0f) return _scale;
    _smoothed = _smoothed <= 0.0f ? frameSeconds : _smoothed + (frameSeconds - _smoothed) * kSmoothing;
    ++_sinceChange;
    const float budget = _settings.budgetSeconds;
    _steady = _smoothed <= budget * kOnBudget ? _steady + 1 : 0;
    if (_sinceChange < kSettleFrames) return _scale;

    if (_smoothed > budget * kOverBudget && _scale > _settings.minScale) {
        // A try that ran long makes the next one wait longer.
        if (_probing) _probeAfter = std::min(_probeAfter * 2, kMaxProbeFrames);
        _scale = std::max(_settings.minScale, _scale * kStepDown);
        _probing = false;
        _sinceChange = 0;
        _steady = 0;
        return _scale;
    }
    if (_scale < _settings.maxScale && (_smoothed < budget * kRoom || _steady >= _probeAfter)) {
        _probing = _smoothed >= budget * kRoom;
        _scale = std::min(_settings.maxScale, _scale * kStepUp);
        _sinceChange = 0;
        _steady = 0;
        return _scale;
    }
    if (_probing && _sinceChange >= kSettleFrames * 3) _probing = false;  // the try held
    return _scale;
}

}  // namespace engine
