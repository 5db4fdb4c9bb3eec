/*
 * Reads BVH text into joints and a flat table of channel values, and retargets such a motion onto
 * a glTF character as a clip. Parsing goes word by word: the hierarchy settles how many channels a
 * frame has, then the motion section fills the table. Offsets and values stay as the file gives
 * them, and x is mirrored when rotations, positions or the skeleton are asked for. Retargeting
 * pairs the humanoid bones mapped on both sides, composes the source's world turns for each frame,
 * and converts them into local rotations for the target plus a scaled hips movement.
 */
#include "engine/anim/BvhMotion.h"

#include <cmath>
#include <map>

#include "engine/anim/Character.h"
#include "engine/core/ContentFile.h"
#include "engine/core/ContentPath.h"

namespace engine {

namespace {

// Reads whitespace-separated words and counts lines, for errors that say where.
class Words {
public:
    explicit Words(const std::string& text) : _text(text) {}
    bool Next(std::string& word) {
        // Only line breaks in front of a word are counted, so after a successful read Line() gives
        // the line of the word just returned.
        while (_at < _text.size() && std::isspace(static_cast<unsigned char>(_text[_at]))) {
            if (_text[_at] == '\n') ++_line;
            ++_at;
        }
        if (_at >= _text.size()) return false;
        const size_t start = _at;
        while (_at < _text.size() && !std::isspace(static_cast<unsigned char>(_text[_at]))) ++_at;
        word = _text.substr(start, _at - start);
        return true;
    }
    bool Number(float& out) {
        std::string w;
        if (!Next(w)) return false;
        char* end = nullptr;
        out = std::strtof(w.c_str(), &end);
        // strtof stops at the first character it can't use, so the word counts as a number only if
        // that is the terminator: "1.5x" fails. It also accepts words for infinity and NaN, which
        // isfinite refuses.
        return end && *end == '\0' && std::isfinite(out);
    }
    int Line() const { return _line; }

private:
    // A reference, not a copy: the text must outlive the reader.
    const std::string& _text;
    size_t _at = 0;
    int _line = 1;
};

glm::quat AxisTurn(int axis, float degrees) {
    glm::vec3 a(0.0f);
    a[axis] = 1.0f;
    return glm::angleAxis(glm::radians(degrees), a);
}

// Mirroring x turns a rotation about (x, y, z) by a into one about (x, -y, -z) by a.
glm::quat MirrorX(const glm::quat& q) { return glm::quat(q.w, q.x, -q.y, -q.z); }
glm::vec3 MirrorX(const glm::vec3& v) { return {-v.x, v.y, v.z}; }

// Both limits are also written out in the parser's error texts, so change them together.
constexpr int kMaxJoints = 512;
constexpr int kMaxFrames = 200000;

}  // namespace

glm::quat BvhMotion::LocalRotation(int joint, int frame) const {
    const Joint& j = joints[static_cast<size_t>(joint)];
    glm::quat q(1.0f, 0.0f, 0.0f, 0.0f);
    // Each frame is one row of channelCount values. With 60 channels, frame 2 starts at entry 120,
    // and a joint whose firstChannel is 6 reads from entry 126. The caller must pass a joint and
    // frame within the motion's counts.
    const float* row = values.data() + static_cast<size_t>(frame) * static_cast<size_t>(channelCount);
    // Each turn multiplies on the right in file order, so channels Z, X, Y give Z * X * Y, and the
    // Y turn acts on a vector first.
    for (size_t c = 0; c < j.channels.size(); ++c) {
        const float v = row[j.firstChannel + static_cast<int>(c)];
        switch (j.channels[c]) {
            case Channel::Xrotation:
                q = q * AxisTurn(0, v);
                break;
            case Channel::Yrotation:
                q = q * AxisTurn(1, v);
                break;
            case Channel::Zrotation:
                q = q * AxisTurn(2, v);
                break;
            default:
                break;
        }
    }
    return MirrorX(glm::normalize(q));
}

glm::vec3 BvhMotion::LocalPosition(int joint, int frame) const {
    const Joint& j = joints[static_cast<size_t>(joint)];
    glm::vec3 p = j.offset;
    bool moved = false;
    const float* row = values.data() + static_cast<size_t>(frame) * static_cast<size_t>(channelCount);
    // Axes without a position channel stay 0. With an offset of (0, 5, 0) and a Yposition of 2, a
    // child joint ends at height 7 and a root at height 2.
    glm::vec3 channel(0.0f);
    for (size_t c = 0; c < j.channels.size(); ++c) {
        const float v = row[j.firstChannel + static_cast<int>(c)];
        switch (j.channels[c]) {
            case Channel::Xposition:
                channel.x = v, moved = true;
                break;
            case Channel::Yposition:
                channel.y = v, moved = true;
                break;
            case Channel::Zposition:
                channel.z = v, moved = true;
                break;
            default:
                break;
        }
    }
    // A root's position channels are its place; a joint's, added to its offset.
    if (moved) p = j.parent < 0 ? channel : j.offset + channel;
    return MirrorX(p);
}

std::vector<SkeletonBone> BvhMotion::Skeleton() const {
    std::vector<SkeletonBone> out(joints.size());
    for (size_t i = 0; i < joints.size(); ++i) {
        out[i].name = joints[i].name;
        out[i].parent = joints[i].parent;
        const glm::vec3 offset = MirrorX(joints[i].offset);
        // Joints are stored parents first, so the parent's position is already final here. Offsets
        // are summed without any rotation, which gives the rest skeleton in mirrored space.
        out[i].position =
            joints[i].parent < 0 ? offset : out[static_cast<size_t>(joints[i].parent)].position + offset;
    }
    return out;
}

// Stops at the first error. The motion is handed to the result only after the last value is read,
// so a failure returns an error and no partly filled motion.
BvhLoadResult ParseBvh(const std::string& text, const std::string& source) {
    BvhLoadResult result;
    auto motion = std::make_shared<BvhMotion>();
    Words in(text);
    std::string w;
    auto fail = [&](const std::string& what) {
        result.error = source + ":" + std::to_string(in.Line()) + ": " + what;
        return result;
    };
    if (!in.Next(w) || w != "HIERARCHY") return fail("expected HIERARCHY");
    std::vector<int> stack;  // open joints; -1 for an end site
    bool sawRoot = false;
    while (in.Next(w)) {
        if (w == "ROOT" || w == "JOINT") {
            // The word and the stack must agree: ROOT needs no open joint and JOINT needs one. A
            // second ROOT after the first has closed passes this test and is caught by the next.
            if ((w == "ROOT") != stack.empty())
                return fail(w == "ROOT" ? "a second ROOT inside a joint" : "JOINT outside ROOT");
            if (w == "ROOT" && sawRoot) return fail("only one ROOT is read");
            if (!stack.empty() && stack.back() < 0) return fail("JOINT inside an End Site");
            sawRoot = true;
            BvhMotion::Joint joint;
            if (!in.Next(joint.name)) return fail("a joint without a name");
            joint.parent = stack.empty() ? -1 : stack.back();
            if (motion->joints.size() >= static_cast<size_t>(kMaxJoints)) return fail("more than 512 joints");
            if (!in.Next(w) || w != "{") return fail("expected { after " + joint.name);
            // The parent was pushed earlier, so its index is lower than this joint's. Skeleton()
            // and the world rotations in RetargetBvh rely on this order to finish in one pass.
            motion->joints.push_back(joint);
            stack.push_back(static_cast<int>(motion->joints.size() - 1));
        } else if (w == "End") {
            if (stack.empty()) return fail("End Site outside a joint");
            if (!in.Next(w) || w != "Site" || !in.Next(w) || w != "{") return fail("expected End Site {");
            // The marker lets the closing brace of an End Site pop the stack as a joint's does.
            stack.push_back(-1);
        } else if (w == "OFFSET") {
            if (stack.empty()) return fail("OFFSET outside a joint");
            glm::vec3 offset;
            for (int i = 0; i < 3; ++i)
                if (!in.Number(offset[i])) return fail("OFFSET needs three numbers");
            // An End Site's offset is read to get past its numbers but not kept; it must not
            // overwrite the offset of the joint around it.
            if (stack.back() >= 0) motion->joints[static_cast<size_t>(stack.back())].offset = offset;
        } else if (w == "CHANNELS") {
            if (stack.empty() || stack.back() < 0) return fail("CHANNELS outside a joint");
            float count = 0;
            // Number() reads floats, so a fraction such as 2.5 has to be refused before the count
            // is cast.
            if (!in.Number(count) || count < 0 || count > 6 || count != std::floor(count))
                return fail("CHANNELS needs a count of 0 to 6");
            BvhMotion::Joint& joint = motion->joints[static_cast<size_t>(stack.back())];
            // The running total is this joint's place in a row. Joints declaring 6, 3 and 3
            // channels start at 0, 6 and 9, and a row then holds 12 values.
            joint.firstChannel = motion->channelCount;
            static const std::map<std::string, BvhMotion::Channel> kNames = {
                {"Xposition", BvhMotion::Channel::Xposition}, {"Yposition", BvhMotion::Channel::Yposition},
                {"Zposition", BvhMotion::Channel::Zposition}, {"Xrotation", BvhMotion::Channel::Xrotation},
                {"Yrotation", BvhMotion::Channel::Yrotation}, {"Zrotation", BvhMotion::Channel::Zrotation}};
            for (int c = 0; c < static_cast<int>(count); ++c) {
                if (!in.Next(w) || !kNames.count(w))
                    return fail("unknown channel \"" + w + "\" of " + joint.name);
                joint.channels.push_back(kNames.at(w));
            }
            motion->channelCount += static_cast<int>(count);
        } else if (w == "}") {
            if (stack.empty()) return fail("a } without its {");
            stack.pop_back();
        } else if (w == "MOTION") {
            break;
        } else {
            return fail("unexpected \"" + w + "\"");
        }
    }
    // The loop also ends when the text runs out. A failed Next leaves w as it was, so w tells the
    // two endings apart.
    if (w != "MOTION") return fail("expected MOTION");
    if (!stack.empty()) return fail("the hierarchy is not closed");
    if (motion->joints.empty()) return fail("no joints");
    float frames = 0, frameTime = 0;
    if (!in.Next(w) || w != "Frames:" || !in.Number(frames) || frames < 0 || frames != std::floor(frames))
        return fail("expected Frames: and a count");
    // Tested before the cast and the resize, so an oversized count is refused before any memory is
    // taken for it.
    if (frames > kMaxFrames) return fail("more than 200000 frames");
    if (!in.Next(w) || w != "Frame" || !in.Next(w) || w != "Time:" || !in.Number(frameTime) ||
        !(frameTime > 0.0f))
        return fail("expected Frame Time: and a positive number of seconds");
    motion->frameCount = static_cast<int>(frames);
    motion->frameTime = frameTime;
    // The table is sized from the header and filled in file order, so line breaks between frames
    // carry no meaning. A count of 0 frames is accepted and leaves the table empty.
    motion->values.resize(static_cast<size_t>(motion->frameCount) *
                          static_cast<size_t>(motion->channelCount));
    for (float& v : motion->values)
        if (!in.Number(v)) return fail("frame values end early or hold something that is not a number");
    result.motion = std::move(motion);
    return result;
}

BvhLoadResult LoadBvh(const std::string& path) {
    const std::string file = ContentPath(path);
    if (file.empty()) return {nullptr, path + ": not a path inside the content folder"};
    LoadResult<std::string> text = ReadRegularFile(file, kMaxMediaFileBytes);
    if (!text) return {nullptr, text.error};
    return ParseBvh(text.value, file);
}

// Writes one rotation channel per paired target bone and a translation channel for paired hips,
// with a key for each frame. The target must have both a model and a description. A motion without
// frames gives a clip without channels.
std::shared_ptr<AnimationClip> RetargetBvh(const BvhMotion& motion, const Character& target,
                                           std::string clipName, MappingReport* report) {
    auto clip = std::make_shared<AnimationClip>();
    clip->name = std::move(clipName);
    const std::vector<SkeletonBone> sourceSkeleton = motion.Skeleton();
    const HumanDescription source = MapHumanoid(sourceSkeleton, report);
    const GltfModel& model = *target.model;

    // The first joint wins when a name is repeated, and -1 means there is none.
    auto sourceIndex = [&](const std::string& name) {
        for (size_t i = 0; i < motion.joints.size(); ++i)
            if (motion.joints[i].name == name) return static_cast<int>(i);
        return -1;
    };
    auto targetIndex = [&](const std::string& name) {
        for (size_t i = 0; i < model.nodes.size(); ++i)
            if (model.nodes[i].name == name) return static_cast<int>(i);
        return -1;
    };
    // World rotations of a chain of local rotations, parents first (both lists are parent-ordered
    // for BVH; glTF nodes are resolved by walking up).
    auto targetWorldRest = [&](int node) {
        // Each step up multiplies the parent's rotation on the left, giving root * ... * node. The
        // guard ends the walk if the parent links form a loop.
        glm::quat q(1.0f, 0.0f, 0.0f, 0.0f);
        for (int n = node, guard = 0; n >= 0 && guard <= static_cast<int>(model.nodes.size());
             n = model.nodes[static_cast<size_t>(n)].parent, ++guard)
            q = model.nodes[static_cast<size_t>(n)].rotation * q;
        return q;
    };
    std::vector<glm::quat> sourceWorld(motion.joints.size());
    struct Pair {
        int source, target;
        HumanBone bone;
    };
    std::vector<Pair> pairs;
    // A bone is paired only when both sides map it and both names are found. Other target nodes
    // get no channel, so the clip leaves them alone.
    for (const HumanBoneRecord& record : target.description->human) {
        const auto bone = HumanBoneFromName(record.humanName);
        const HumanBoneRecord* match = bone ? source.Find(*bone) : nullptr;
        if (!match) continue;
        const int s = sourceIndex(match->boneName), t = targetIndex(record.boneName);
        if (s >= 0 && t >= 0) pairs.push_back({s, t, *bone});
    }
    // The hips' travel is scaled by the ratio of the hips' heights: the motion's in its first frame,
    // the target's above its parent in the rest pose (in the parent's units, as the clip writes it).
    int sourceHips = -1;
    if (const HumanBoneRecord* sh = source.Find(HumanBone::Hips)) sourceHips = sourceIndex(sh->boneName);
    const glm::vec3 sourceHipsRest =
        sourceHips >= 0 && motion.frameCount > 0 ? motion.LocalPosition(sourceHips, 0) : glm::vec3(0.0f);
    // The scale stays 1 if either side lacks hips or the motion's hips start at no more than 1e-5
    // high, which also avoids dividing by zero. A target height of 0.9 over a source height of 90
    // gives 0.01, so a walk of 50 units becomes 0.5.
    float hipsScale = 1.0f;
    if (const HumanBoneRecord* th = target.description->Find(HumanBone::Hips); th && sourceHipsRest.y > 1e-5f)
        if (const int t = targetIndex(th->boneName); t >= 0)
            hipsScale = model.nodes[static_cast<size_t>(t)].translation.y / sourceHipsRest.y;

    // Rest rotations are all identity in a BVH, so a bone's world rotation in a frame is its turn
    // away from the rest.
    std::map<int, ClipChannel> rotations;
    ClipChannel hipsMove;
    for (int f = 0; f < motion.frameCount; ++f) {
        const float time = static_cast<float>(f) * motion.frameTime;
        for (size_t j = 0; j < motion.joints.size(); ++j) {
            const int parent = motion.joints[j].parent;
            const glm::quat local = motion.LocalRotation(static_cast<int>(j), f);
            sourceWorld[j] = parent < 0 ? local : sourceWorld[static_cast<size_t>(parent)] * local;
        }
        // Target world rotations of the humanoid bones this frame; a bone's target parent is the
        // nearest ancestor node, which turns as its own humanoid bone does or stays at rest.
        std::map<int, glm::quat> targetWorld;
        // Filled for all pairs before the next loop, which looks up ancestors in it. The source's
        // turn goes on the left of the rest rotation, so an identity turn leaves the target bone
        // in its rest orientation.
        for (const Pair& p : pairs)
            targetWorld[p.target] = sourceWorld[static_cast<size_t>(p.source)] * targetWorldRest(p.target);
        for (const Pair& p : pairs) {
            const int parent = model.nodes[static_cast<size_t>(p.target)].parent;
            glm::quat parentWorld(1.0f, 0.0f, 0.0f, 0.0f);
            if (parent >= 0) {
                // The nearest humanoid ancestor's turn carries the unmapped nodes between.
                glm::quat chain(1.0f, 0.0f, 0.0f, 0.0f);
                // Climbs to the nearest node with a known world rotation, gathering rest rotations
                // on the way. For a hand under an unmapped twist node under a mapped forearm,
                // parentWorld is the forearm's rotation times the twist node's rest. With no
                // mapped ancestor, the chain runs up to the root.
                int n = parent;
                while (n >= 0 && !targetWorld.count(n)) {
                    chain = model.nodes[static_cast<size_t>(n)].rotation * chain;
                    n = model.nodes[static_cast<size_t>(n)].parent;
                }
                parentWorld = (n >= 0 ? targetWorld[n] : glm::quat(1.0f, 0.0f, 0.0f, 0.0f)) * chain;
            }
            // The map creates the channel on the first frame and returns the same one afterwards,
            // so its keys gather in ascending time.
            ClipChannel& channel = rotations[p.target];
            channel.bone = model.nodes[static_cast<size_t>(p.target)].name;
            channel.property = ClipChannel::Property::Rotation;
            channel.times.push_back(time);
            // A world rotation is parentWorld * local, so the parent's inverse leaves the local
            // rotation that Animator writes to the bone.
            channel.values.push_back(
                ToVec4(glm::normalize(glm::inverse(parentWorld) * targetWorld[p.target])));
            if (p.bone != HumanBone::Hips) continue;
            // Hips travel: the motion's displacement from its first frame, scaled.
            const GltfModel::Node& hips = model.nodes[static_cast<size_t>(p.target)];
            const glm::vec3 move = (motion.LocalPosition(p.source, f) - sourceHipsRest) * hipsScale;
            const glm::quat parentRest =
                parent >= 0 ? targetWorldRest(parent) : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
            hipsMove.bone = hips.name;
            hipsMove.property = ClipChannel::Property::Translation;
            hipsMove.times.push_back(time);
            // The displacement is treated as lying in world axes, and the inverse of the parent's
            // rest rotation turns it into the parent's axes. In frame 0 it is zero, so the hips
            // start at their rest translation.
            hipsMove.values.push_back(glm::vec4(hips.translation + glm::inverse(parentRest) * move, 0.0f));
        }
    }
    // Rotation channels come out in order of node index, with the hips' translation last. It is
    // left out when it has no keys, because a channel is expected to hold at least one.
    for (auto& [node, channel] : rotations) clip->channels.push_back(std::move(channel));
    if (!hipsMove.times.empty()) clip->channels.push_back(std::move(hipsMove));
    return clip;
}

}  // namespace engine
