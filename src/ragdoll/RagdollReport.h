#pragma once
#include <string>
#include <vector>

#include "ragdoll/CharacterRagdoll.h"

namespace dolljar {

// What the builder makes of a humanoid model, for checking it offline: every body with its mass and
// colliders, every joint with its axes and limits, and warnings where a build is likely to misbehave.
struct RagdollReport {
    std::string model;
    CharacterRagdoll ragdoll;
    std::vector<std::string> warnings;
};

// A joint whose two bodies differ in mass by more than this factor is warned about.
constexpr float kExtremeMassRatio = 10.0f;
// A range narrower than this (degrees, full width) but not zero is warned about.
constexpr float kTinyRangeDegrees = 5.0f;

std::vector<std::string> RagdollWarnings(const CharacterRagdoll& ragdoll);

struct RagdollReportResult {
    RagdollReport report;
    std::string error;  // names the model and what is wrong; empty on success
    explicit operator bool() const { return error.empty(); }
};
// Loads the model, builds its ragdoll in a world of its own through the same builder and control a
// scene uses, and reads back the description the control instantiated.
[[nodiscard]] RagdollReportResult BuildRagdollReport(const std::string& modelPath);

std::string ReportText(const RagdollReport& report);
// Numbers rounded to 4 decimals, keys in a fixed order, for golden files.
std::string ReportJson(const RagdollReport& report);

}  // namespace dolljar
