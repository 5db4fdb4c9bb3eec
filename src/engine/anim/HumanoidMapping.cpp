/*
 * Works out which skeleton bone plays which humanoid bone, first from names and then from the
 * shape of the hierarchy. GuessBoneName reduces a name to a side, a body part and a reason to skip
 * it; Mapper turns these into candidates, checks them against parent links and fills gaps by
 * position in the chain. Limbs are settled first, because the hips and the spine are found from
 * where the legs and the arms meet. Mapping files and JSON text then change the finished
 * description through one shared routine that applies all entries or none.
 */
#include "engine/anim/HumanoidMapping.h"

#include "engine/core/JsonReader.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <glm/geometric.hpp>
#include <map>
#include <sstream>

namespace engine {

namespace {

using B = HumanBone;
using Side = BoneNameGuess::Side;

// Splits a name into lower-case words: at separators, at lower-to-upper and letter-digit changes
// ("mixamorig:LeftUpLeg" -> left up leg once the namespace is gone, "Bip01 L Thigh" -> bip 01 l thigh).
std::vector<std::string> Words(const std::string& name) {
    // Separators end a word and are dropped. Flushing an empty word does nothing, so a run of
    // separators leaves no blank entries.
    std::vector<std::string> words;
    std::string word;
    auto flush = [&] {
        if (!word.empty()) words.push_back(word);
        word.clear();
    };
    for (size_t i = 0; i < name.size(); ++i) {
        // The character functions need an unsigned value: a negative char, as in UTF-8 names,
        // would be undefined behaviour.
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (!std::isalnum(c)) {
            flush();
            continue;
        }
        // A word in progress means the previous character was a letter or digit, so `i - 1` is in
        // range and belongs to this word.
        if (!word.empty()) {
            const unsigned char p = static_cast<unsigned char>(name[i - 1]);
            const bool caseStep = std::isupper(c) && std::islower(p);
            // Cuts before the last capital of a run when a lower-case letter follows: "LThigh"
            // becomes "l", "thigh", so the side marker stands alone.
            const bool acronymEnd = std::isupper(c) && std::isupper(p) && i + 1 < name.size() &&
                                    std::islower(static_cast<unsigned char>(name[i + 1]));
            // Cuts between letters and digits both ways: "Spine1" becomes "spine", "1", and the
            // number no longer hides the word.
            const bool digitStep = (std::isdigit(c) != 0) != (std::isdigit(p) != 0);
            if (caseStep || acronymEnd || digitStep) flush();
        }
        word += static_cast<char>(std::tolower(c));
    }
    flush();
    return words;
}

bool IsNumber(const std::string& w) { return !w.empty() && std::all_of(w.begin(), w.end(), ::isdigit); }

// Compares whole words, so "forearm" does not count as "arm".
bool Has(const std::vector<std::string>& words, std::initializer_list<const char*> any) {
    for (const std::string& w : words)
        for (const char* a : any)
            if (w == a) return true;
    return false;
}

// The body parts a name can say, before the skeleton's shape settles the ambiguous ones.
enum class Part {
    // Also given to names with a skip reason, which keeps them from being candidates for a
    // humanoid bone by name.
    None,
    Hips,
    Spine,
    Chest,
    UpperChest,
    Neck,
    Head,
    Jaw,
    Eye,
    Clavicle,      // shoulder girdle: clavicle, collar
    ShoulderWord,  // "shoulder": the girdle, or the upper arm in joint-named rigs
    UpperArm,      // upper arm, up arm, bicep
    ArmWord,       // "arm" alone: the upper arm unless another bone says so
    LowerArm,      // forearm, lower arm, elbow
    Hand,
    HipWord,   // a sided "hip": the thigh in joint-named rigs
    UpperLeg,  // up leg, upper leg, thigh
    LegWord,   // "leg" alone: the lower leg when an upper leg is named, else the upper leg
    LowerLeg,  // lower leg, calf, shin, knee
    Foot,      // foot, ankle
    Toes,
};

// The first match wins, so specific terms must be tested before the general words they contain.
// "LeftForeArm" arrives as "fore arm" and must meet the forearm test before the one for "arm"; "up
// leg" likewise comes before "leg". Numbers are ignored, so "spine 2" is still a spine.
Part PartOf(const BoneNameGuess& g) {
    if (!g.skip.empty()) return Part::None;
    std::vector<std::string> w;
    std::istringstream in(g.part);
    for (std::string s; in >> s;) w.push_back(s);
    // True when the two words stand side by side in this order.
    auto seq = [&](const char* a, const char* b) {
        for (size_t i = 0; i + 1 < w.size(); ++i)
            if (w[i] == a && w[i + 1] == b) return true;
        return false;
    };
    const bool sided = g.side != Side::Center;
    if (seq("upper", "chest") || Has(w, {"upperchest"})) return Part::UpperChest;
    if (Has(w, {"chest", "thorax", "ribcage"})) return Part::Chest;
    if (Has(w, {"spine", "abdomen", "torso", "waist", "belly"})) return Part::Spine;
    if (Has(w, {"neck"})) return Part::Neck;
    if (Has(w, {"jaw"})) return Part::Jaw;
    if (Has(w, {"eye"})) return Part::Eye;
    if (Has(w, {"head"})) return Part::Head;
    // An unsided "hip" is the pelvis. A sided one falls through to HipWord further down, where
    // MapLimbs may take it as the thigh.
    if (Has(w, {"pelvis"}) || (!sided && Has(w, {"hips", "hip"}))) return Part::Hips;
    if (Has(w, {"clavicle", "collar", "collarbone", "clav"})) return Part::Clavicle;
    if (seq("upper", "arm") || seq("up", "arm") || Has(w, {"upperarm", "uparm", "bicep", "humerus"}))
        return Part::UpperArm;
    if (seq("lower", "arm") || seq("fore", "arm") || seq("lo", "arm") ||
        Has(w, {"forearm", "lowerarm", "elbow", "radius", "ulna"}))
        return Part::LowerArm;
    if (Has(w, {"shoulder", "shldr"})) return Part::ShoulderWord;
    if (Has(w, {"arm"})) return Part::ArmWord;
    if (Has(w, {"hand", "wrist", "palm"})) return Part::Hand;
    if (seq("up", "leg") || seq("upper", "leg") || Has(w, {"upleg", "upperleg", "thigh", "femur"}))
        return Part::UpperLeg;
    if (seq("lower", "leg") || Has(w, {"lowerleg", "calf", "shin", "knee", "tibia", "crus"}))
        return Part::LowerLeg;
    if (Has(w, {"toe", "toes", "toebase", "ball"})) return Part::Toes;
    if (Has(w, {"foot", "ankle"})) return Part::Foot;
    if (sided && Has(w, {"hip", "hips"})) return Part::HipWord;
    if (Has(w, {"leg"})) return Part::LegWord;
    return Part::None;
}

// The tolerance grows with the skeleton, so units do not matter: at a size of 2 it is 0.0002, at a
// size of 200 it is 0.02.
bool Near(const glm::vec3& a, const glm::vec3& b, float scale) { return glm::length(a - b) <= 1e-4f * scale; }

// One mapping run over one skeleton. It works on indices into the skeleton, with -1 for none, and
// each step reads what earlier steps stored in `_map` and `_used`.
class Mapper {
public:
    // Reads each name once and measures the skeleton. The box starts at the origin and so includes
    // it, and the lower bound keeps the scale above zero when all bones sit there.
    Mapper(const std::vector<SkeletonBone>& skeleton, MappingReport* report)
        : _bones(skeleton), _report(report) {
        _guess.resize(_bones.size());
        _part.resize(_bones.size(), Part::None);
        glm::vec3 lo(0.0f), hi(0.0f);
        for (const SkeletonBone& b : _bones) lo = glm::min(lo, b.position), hi = glm::max(hi, b.position);
        _scale = std::max(glm::length(hi - lo), 1e-3f);
        for (size_t i = 0; i < _bones.size(); ++i) {
            _guess[i] = GuessBoneName(_bones[i].name);
            _part[i] = PartOf(_guess[i]);
            if (!_guess[i].skip.empty()) Skip(static_cast<int>(i), _guess[i].skip);
        }
        // Index 0 is a real bone, so the zero-initialised array has to be set to -1 before any
        // step asks what is mapped.
        _map.fill(-1);
        _how.fill("");
    }

    // The order matters: MapHips needs both thighs, MapSpine needs the Hips and the arms, and
    // MapHeadExtras needs the Head.
    HumanDescription Run() {
        MapLimbs(Side::Left);
        MapLimbs(Side::Right);
        MapHips();
        MapSpine();
        MapHeadExtras();
        HumanDescription out;
        // Walking the enum gives records in HumanBone order and puts each bone in exactly one of
        // the report's two lists.
        for (int b = 0; b < kHumanBoneCount; ++b) {
            const HumanBone bone = static_cast<HumanBone>(b);
            if (_map[static_cast<size_t>(b)] >= 0) {
                HumanBoneRecord r;
                r.boneName = _bones[static_cast<size_t>(_map[static_cast<size_t>(b)])].name;
                r.humanName = std::string(HumanBoneName(bone));
                out.human.push_back(r);
                if (_report) _report->mapped.push_back({bone, r.boneName, _how[static_cast<size_t>(b)]});
            } else if (_report) {
                _report->unmapped.push_back({bone, WhyMissing(bone)});
            }
        }
        return out;
    }

private:
    void Skip(int i, const std::string& why) {
        if (_report) _report->skipped.push_back(_bones[static_cast<size_t>(i)].name + ": " + why);
    }
    // A negative index leaves the bone unmapped, so callers pass search results straight in. Only
    // the pointer `how` is kept, so it must be a string literal or live as long.
    void Set(HumanBone bone, int i, const char* how) {
        if (i < 0) return;
        _map[static_cast<size_t>(Index(bone))] = i;
        _how[static_cast<size_t>(Index(bone))] = how;
        _used.push_back(i);
    }
    bool Used(int i) const { return std::find(_used.begin(), _used.end(), i) != _used.end(); }
    int Parent(int i) const { return i >= 0 ? _bones[static_cast<size_t>(i)].parent : -1; }
    // Counts the steps to the root. The bound ends the count if the parent links form a cycle.
    int Depth(int i) const {
        int d = 0;
        for (int p = Parent(i); p >= 0 && d <= static_cast<int>(_bones.size()); p = Parent(p)) ++d;
        return d;
    }
    bool IsAncestor(int a, int b) const {  // a strictly above b
        int guard = 0;
        for (int p = Parent(b); p >= 0 && guard++ <= static_cast<int>(_bones.size()); p = Parent(p))
            if (p == a) return true;
        return false;
    }
    // A segment that adds no length (a bone sitting on its parent) or a twist helper: chains pass it by.
    bool Passable(int i) const {
        // Any skip reason counts here, not just twists. A root has no parent to sit on, so only
        // its name can make it passable.
        const int p = Parent(i);
        return !_guess[static_cast<size_t>(i)].skip.empty() ||
               (p >= 0 && Near(_bones[static_cast<size_t>(i)].position,
                               _bones[static_cast<size_t>(p)].position, _scale));
    }
    // The shallowest bone with this part on this side that no other id took.
    int Find(Part part, Side side) const {
        // Equal depths go to the lower index, because the comparison is strict. The shallowest
        // match is the start of a split limb, so "spine" style numbering does not matter.
        int best = -1;
        for (size_t i = 0; i < _bones.size(); ++i)
            if (_part[i] == part && _guess[i].side == side && !Used(static_cast<int>(i)) &&
                (best < 0 || Depth(static_cast<int>(i)) < Depth(best)))
                best = static_cast<int>(i);
        return best;
    }
    // Climbs from `a` until it reaches `b` or something above it, so if one bone is above the
    // other the upper one is the answer. Gives -1 when either is missing or they share no root.
    int Lca(int a, int b) const {
        if (a < 0 || b < 0) return -1;
        for (int x = a; x >= 0; x = Parent(x))
            if (x == b || IsAncestor(x, b)) return x;
        return -1;
    }
    // The nearest ancestor a chain may use (passing twist and zero-length segments).
    int ChainParent(int i) const {
        // Gives -1 when nothing usable is left up to the root.
        int p = Parent(i);
        while (p >= 0 && Passable(p)) p = Parent(p);
        return p;
    }

    // Names come first; a named bone that is not above the next one down the limb is then replaced
    // by that bone's chain parent. A limb with no hand or foot keeps what its names gave.
    void MapLimbs(Side side) {
        const bool left = side == Side::Left;
        // Arm. Joint-named rigs call the upper arm "shoulder" and the girdle "clavicle" or nothing.
        int clavicle = Find(Part::Clavicle, side);
        // The word is ambiguous. In Shoulder, Arm, ForeArm, Hand it is the girdle, since "arm"
        // takes the upper arm; in Shoulder, Elbow, Wrist it is the upper arm, and the girdle stays
        // empty.
        int shoulderWord = Find(Part::ShoulderWord, side);
        int upper = Find(Part::UpperArm, side);
        if (upper < 0) upper = Find(Part::ArmWord, side);
        int lower = Find(Part::LowerArm, side);
        int hand = Find(Part::Hand, side);
        const char* byName = "by name";
        // Clearing the word once it is used keeps the next line from making the same bone the
        // clavicle too.
        if (upper < 0 && shoulderWord >= 0) upper = shoulderWord, shoulderWord = -1;
        if (clavicle < 0) clavicle = shoulderWord;
        // Fill the gaps of the chain from the hand upward when the names leave them.
        const char* byPlace = "by its place in the skeleton";
        const char* lowerHow = byName;
        const char* upperHow = byName;
        // The lower arm is settled before the upper arm, which is checked against it. With only a
        // hand named, its chain parent becomes the lower arm and that bone's chain parent the
        // upper arm.
        if (hand >= 0 && (lower < 0 || !IsAncestor(lower, hand)))
            lower = ChainParent(hand), lowerHow = byPlace;
        if (lower >= 0 && (upper < 0 || !IsAncestor(upper, lower)))
            upper = ChainParent(lower), upperHow = byPlace;
        // A girdle bone that does not carry the upper arm is dropped, not replaced, since
        // LeftShoulder and RightShoulder are optional.
        if (clavicle >= 0 && upper >= 0 && !IsAncestor(clavicle, upper)) clavicle = -1;
        Set(left ? B::LeftHand : B::RightHand, hand, byName);
        Set(left ? B::LeftLowerArm : B::RightLowerArm, lower, lowerHow);
        Set(left ? B::LeftUpperArm : B::RightUpperArm, upper, upperHow);
        Set(left ? B::LeftShoulder : B::RightShoulder, clavicle, byName);

        // Leg. A sided "hip" is the thigh in joint-named rigs; "leg" alone is the shin when a thigh is named.
        int thigh = Find(Part::UpperLeg, side);
        if (thigh < 0) thigh = Find(Part::HipWord, side);
        int shin = Find(Part::LowerLeg, side);
        // Takes whichever part is still open: UpLeg and Leg make it the shin, Leg and Knee make it
        // the thigh. With neither named it becomes the thigh, and the shin is left to the foot's
        // place below.
        const int legWord = Find(Part::LegWord, side);
        if (thigh < 0 && shin >= 0 && legWord >= 0)
            thigh = legWord;
        else if (thigh >= 0 && shin < 0)
            shin = legWord;
        else if (thigh < 0 && shin < 0)
            thigh = legWord;
        int foot = Find(Part::Foot, side);
        int toes = Find(Part::Toes, side);
        const char* shinHow = byName;
        const char* thighHow = byName;
        // Works upward from the foot as the arm does from the hand, so the thigh is checked
        // against the shin as finally chosen.
        if (foot >= 0 && (shin < 0 || !IsAncestor(shin, foot))) shin = ChainParent(foot), shinHow = byPlace;
        if (shin >= 0 && (thigh < 0 || !IsAncestor(thigh, shin)))
            thigh = ChainParent(shin), thighHow = byPlace;
        // Toes outside the foot's own branch are dropped; they are optional.
        if (toes >= 0 && foot >= 0 && !IsAncestor(foot, toes)) toes = -1;
        Set(left ? B::LeftFoot : B::RightFoot, foot, byName);
        Set(left ? B::LeftLowerLeg : B::RightLowerLeg, shin, shinHow);
        Set(left ? B::LeftUpperLeg : B::RightUpperLeg, thigh, thighHow);
        Set(left ? B::LeftToes : B::RightToes, toes, byName);
    }

    int Mapped(HumanBone b) const { return _map[static_cast<size_t>(Index(b))]; }

    void MapHips() {
        // The bone where both thighs meet, or -1 if either thigh is missing. In that case a named
        // Hips is taken without a check.
        const int legs = Lca(Mapped(B::LeftUpperLeg), Mapped(B::RightUpperLeg));
        int hips = Find(Part::Hips, Side::Center);
        if (hips >= 0 && legs >= 0 && hips != legs && !IsAncestor(hips, legs))
            hips = -1;  // a "hip" elsewhere
        // Example: Hips, then Pelvis, then both thighs. If Pelvis sits exactly on Hips, the climb
        // passes it and the named Hips stays; if it lies some distance away, the climb stops
        // there.
        if (hips >= 0 && legs >= 0 && hips != legs) {
            // Named Hips above where the legs meet: the legs' meeting point is the real pelvis unless
            // the bones between add no length.
            int at = legs;
            while (at != hips && Passable(at)) at = Parent(at);
            // Stopping short of the named bone means some length lies between it and the legs, so
            // the meeting point is used.
            if (at != hips) hips = legs;
        }
        if (hips >= 0)
            Set(B::Hips, hips, "by name");
        else
            Set(B::Hips, legs, "by its place in the skeleton");
    }

    // Finds the bone where the arms branch off and shares out the bones between it and the Hips by
    // position. Names affect only the reason given for the spine bones, not which bones are
    // chosen.
    void MapSpine() {
        const int hips = Mapped(B::Hips);
        // The topmost mapped bone of an arm: the shoulder, or the upper arm in rigs without one.
        auto armRoot = [&](HumanBone shoulder, HumanBone upper) {
            return Mapped(shoulder) >= 0 ? Mapped(shoulder) : Mapped(upper);
        };
        int branch =
            Lca(armRoot(B::LeftShoulder, B::LeftUpperArm), armRoot(B::RightShoulder, B::RightUpperArm));
        int head = Find(Part::Head, Side::Center);
        if (hips < 0) return;
        // The test is strict, so arms that meet at the Hips themselves or outside their branch
        // give no usable meeting point.
        if (branch < 0 || !IsAncestor(hips, branch)) branch = -1;
        // A head that does not hang above the arms' meeting point is not trusted to be this body's
        // head.
        if (head >= 0 && branch >= 0 && !IsAncestor(branch, head)) head = -1;
        if (branch < 0) {
            // No arms to go by: the spine runs toward the head.
            if (head < 0) return;
            branch = ChainParent(head);
        }
        // The spine chain: from above the Hips up to the branch, passing empty and twist segments.
        std::vector<int> chain;
        // The branch bone is kept even if it adds no length, because the arms hang from it. The
        // walk goes downward, hence the reversal after it.
        for (int b = branch; b >= 0 && b != hips; b = Parent(b))
            if (!Passable(b) || b == branch) chain.push_back(b);
        std::reverse(chain.begin(), chain.end());
        const char* how = "by its place in the skeleton";
        // The lowest bone is the Spine and the top one the UpperChest, with the Chest just below
        // it. Two bones give Spine and Chest; three give one each; with five, bones 0, 3 and 4 are
        // used and 1 and 2 stay unmapped. A single bone gives no Chest, which is a required bone.
        const size_t n = chain.size();
        if (n >= 1) Set(B::Spine, chain[0], NamedAs(chain[0], Part::Spine) ? "by name" : how);
        if (n >= 2) Set(B::Chest, chain[n >= 3 ? n - 2 : 1], "by its place in the skeleton");
        if (n >= 3) Set(B::UpperChest, chain[n - 1], "by its place in the skeleton");
        // Changes just the reason in the report; the bone was already chosen by its place.
        if (n >= 2 && NamedAs(chain[n >= 3 ? n - 2 : 1], Part::Chest))
            _how[static_cast<size_t>(Index(B::Chest))] = "by name";
        if (n >= 3 && NamedAs(chain[n - 1], Part::UpperChest))
            _how[static_cast<size_t>(Index(B::UpperChest))] = "by name";
        if (head < 0) return;
        Set(B::Head, head, "by name");
        // The neck: the first bone that adds length between the branch and the head.
        std::vector<int> neck;
        // Collected from the head down, so the last entry is nearest the chest. With two neck
        // bones the lower one becomes the Neck; a head directly on the branch leaves the list
        // empty.
        for (int b = ChainParent(head); b >= 0 && b != branch; b = ChainParent(b)) neck.push_back(b);
        if (!neck.empty()) Set(B::Neck, neck.back(), NamedAs(neck.back(), Part::Neck) ? "by name" : how);
    }
    // The index must be a real bone; -1 is not checked for.
    bool NamedAs(int i, Part p) const { return _part[static_cast<size_t>(i)] == p; }

    // Jaw and eyes count only below the mapped head, so a like-named bone elsewhere in the file is
    // left out.
    void MapHeadExtras() {
        const int head = Mapped(B::Head);
        if (head < 0) return;
        auto below = [&](int i) { return i >= 0 && IsAncestor(head, i) ? i : -1; };
        Set(B::Jaw, below(Find(Part::Jaw, Side::Center)), "by name");
        Set(B::LeftEye, below(Find(Part::Eye, Side::Left)), "by name");
        Set(B::RightEye, below(Find(Part::Eye, Side::Right)), "by name");
    }

    // The text depends on the bone alone, not on which step of the search gave up.
    std::string WhyMissing(HumanBone bone) const {
        std::string why;
        switch (bone) {
            case B::UpperChest:
                why = "the spine has no third bone before the arms branch off";
                break;
            case B::Neck:
                why = "no bone lies between the chest and the head";
                break;
            case B::LeftShoulder:
            case B::RightShoulder:
                why = "the upper arm hangs straight from the spine";
                break;
            case B::LeftToes:
            case B::RightToes:
                why = "the foot has no toe bone";
                break;
            default:
                why = "no bone is named or placed like it";
                break;
        }
        return (IsRequiredBone(bone) ? "required, missing: " : "optional, absent: ") + why;
    }

    // A reference, not a copy: the skeleton must outlive the mapper.
    const std::vector<SkeletonBone>& _bones;
    // Null when the caller wants no report; each use checks for it.
    MappingReport* _report;
    std::vector<BoneNameGuess> _guess;
    std::vector<Part> _part;
    // Skeleton index for each humanoid bone, -1 while unmapped. `_how` runs parallel to it.
    std::array<int, kHumanBoneCount> _map{};
    std::array<const char*, kHumanBoneCount> _how{};
    // Skeleton bones already given out, which Find passes over. Set is the one place that adds to
    // it.
    std::vector<int> _used;
    float _scale = 1.0f;
};

// Reads {"bones": {"<humanoid bone>": "<skeleton bone>" | null | {"bone", "min", "max", "useDefaultValues"}}}
// and applies it only when every entry is sound, so a bad file changes nothing.
LoadResult<> ApplyMapping(JsonReader& reader, const std::vector<SkeletonBone>& skeleton,
                          HumanDescription& description, MappingReport* report) {
    const JsonValue root = reader.Root();
    root.Object({"bones"});
    const JsonValue bones = root["bones"];
    if (!bones.IsObject())
        bones.Fail(bones.Present() ? "must be an object of humanoid bone names" : "missing");
    // Changes are staged here and not written to the description yet. An empty optional means the
    // bone is to be unmapped, which differs from a bone the file does not mention.
    std::map<HumanBone, std::optional<HumanBoneRecord>> changes;
    for (const std::string& key : bones.Keys()) {
        if (!reader.Ok()) break;
        const JsonValue value = bones[key];
        const auto bone = HumanBoneFromName(key);
        if (!bone) {
            value.Fail("not a humanoid bone name");
            break;
        }
        if (value.IsNull()) {
            changes[*bone] = std::nullopt;
            continue;
        }
        HumanBoneRecord record;
        record.humanName = key;
        // Starting from the present record lets an entry change only part of it: a plain name
        // keeps the limits, and an object without "bone" keeps the skeleton bone.
        if (const HumanBoneRecord* old = description.Find(*bone)) record = *old;
        if (value.IsString()) {
            record.boneName = value.Text();
        } else if (value.IsObject()) {
            value.Object({"bone", "min", "max", "useDefaultValues"});
            if (value["bone"].Present()) record.boneName = value["bone"].Text();
            const JsonValue min = value["min"], max = value["max"];
            // Only one of the two would leave the other at an old or zero value, so that is an
            // error.
            if (min.Present() != max.Present()) value.Fail("min and max come together");
            if (min.Present() && max.Present() && min.Array(3, 3) == 3 && max.Array(3, 3) == 3) {
                for (size_t i = 0; i < 3; ++i) {
                    record.limit.min[static_cast<glm::length_t>(i)] = min[i].Float(-180.0f, 180.0f);
                    record.limit.max[static_cast<glm::length_t>(i)] = max[i].Float(-180.0f, 180.0f);
                }
                for (int i = 0; i < 3; ++i)
                    if (record.limit.min[i] > record.limit.max[i]) value.Fail("min is above max");
                // Giving limits implies they are meant to be used, so the defaults are switched
                // off.
                record.limit.useDefaultValues = false;
            }
            // Must come after the limits, because its fallback is the value they just set. An
            // explicit true still keeps the defaults in force beside given limits.
            record.limit.useDefaultValues = value["useDefaultValues"].BoolOr(record.limit.useDefaultValues);
        } else {
            value.Fail("must be a bone name, an object or null");
        }
        // Stops before the checks below can add a second complaint about the same entry.
        if (!reader.Ok()) break;
        // Happens when an object gives no "bone" and the humanoid bone had no record to inherit
        // one from.
        if (record.boneName.empty()) {
            value.Fail("no skeleton bone given");
            break;
        }
        // The name must match the skeleton exactly, including any namespace such as "mixamorig:".
        const bool exists = std::any_of(skeleton.begin(), skeleton.end(),
                                        [&](const SkeletonBone& b) { return b.name == record.boneName; });
        if (!exists) {
            value.Fail("the skeleton has no bone \"" + record.boneName + "\"");
            break;
        }
        changes[*bone] = record;
    }
    // The last exit on error. From here on nothing fails, so the description and the report change
    // together or not at all.
    if (!reader.Ok()) return reader.Result();
    for (const auto& change : changes) {
        const HumanBone bone = change.first;  // named, not bound: lambdas below capture it
        const std::optional<HumanBoneRecord>& record = change.second;
        auto& human = description.human;
        // Removing the old record first covers both cases: a replacement is appended again, an
        // unmapped bone simply stays out.
        human.erase(
            std::remove_if(human.begin(), human.end(),
                           [&](const HumanBoneRecord& r) { return r.humanName == HumanBoneName(bone); }),
            human.end());
        if (record) human.push_back(*record);
        if (!report) continue;
        report->mapped.erase(std::remove_if(report->mapped.begin(), report->mapped.end(),
                                            [&](const MappingReport::Mapped& m) { return m.bone == bone; }),
                             report->mapped.end());
        // The bone leaves both lists before it enters one, so it is not reported as mapped and
        // unmapped at once.
        report->unmapped.erase(
            std::remove_if(report->unmapped.begin(), report->unmapped.end(),
                           [&](const MappingReport::Unmapped& u) { return u.bone == bone; }),
            report->unmapped.end());
        if (record)
            report->mapped.push_back({bone, record->boneName, "from " + reader.File()});
        else
            report->unmapped.push_back({bone, "unmapped by " + reader.File()});
    }
    // Keep records and report in humanoid bone order, as the automatic mapping gives them.
    std::stable_sort(description.human.begin(), description.human.end(),
                     [](const HumanBoneRecord& a, const HumanBoneRecord& b) {
                         // The dereference relies on each record carrying a valid humanoid name.
                         // Records from the automatic mapping and from the keys checked above do.
                         return Index(*HumanBoneFromName(a.humanName)) <
                                Index(*HumanBoneFromName(b.humanName));
                     });
    if (report) {
        auto byBone = [](const auto& a, const auto& b) { return Index(a.bone) < Index(b.bone); };
        std::stable_sort(report->mapped.begin(), report->mapped.end(), byBone);
        std::stable_sort(report->unmapped.begin(), report->unmapped.end(), byBone);
    }
    return LoadResult<>::Success();
}

}  // namespace

// Example: "Bip01 L Thigh" splits into bip, 01, l, thigh; "l" sets the side, "bip" and "01" are
// stripped, and the part is "thigh". "mixamorig:LeftForeArm" gives the left side and "fore arm".
BoneNameGuess GuessBoneName(const std::string& name) {
    BoneNameGuess g;
    // Namespaces and path prefixes: "mixamorig:Hips", "Armature|Hips".
    std::string base = name;
    // Cuts after the last separator, so several nested prefixes go at once.
    if (const size_t at = base.find_last_of(":|"); at != std::string::npos) base = base.substr(at + 1);
    std::vector<std::string> w = Words(base);
    // Side markers: a word of its own (Left, L, l, lf, Right, R, rt), also as ".L"/"_r" suffixes.
    std::vector<std::string> kept;
    // Side words are taken out wherever they stand. If a name holds several, the last one decides.
    for (const std::string& word : w) {
        if (word == "left" || word == "l" || word == "lf" || word == "lft")
            g.side = Side::Left;
        else if (word == "right" || word == "r" || word == "rt" || word == "rgt")
            g.side = Side::Right;
        else
            kept.push_back(word);
    }
    // Prefixes that name a rig's bone set, not the body: "Bip01", "DEF-", "Armature", "Root"-less.
    while (!kept.empty() && (kept.front() == "bip" || kept.front() == "biped" || kept.front() == "def" ||
                             kept.front() == "armature" || kept.front() == "skeleton" ||
                             kept.front() == "jnt" || kept.front() == "bone" || IsNumber(kept.front())))
        kept.erase(kept.begin());
    // The control test looks at the first word of the unstripped name, the others at any remaining
    // word. They keep derived bones from posing as the body part they mention: "HeadTop_End" is
    // not a second head, and "LeftHandIndex1" is not a hand.
    if (!w.empty() && (w.front() == "org" || w.front() == "mch" || w.front() == "ctrl" || w.front() == "ik" ||
                       w.front() == "fk" || w.front() == "pole" || w.front() == "target"))
        g.skip = "a control bone, not a deforming one";
    else if (Has(kept, {"twist", "roll", "tw"}))
        g.skip = "a twist segment";
    else if (Has(kept, {"end", "nub", "tip", "top", "site"}))
        g.skip = "an end marker";
    else if (Has(kept, {"thumb", "index", "middle", "ring", "pinky", "little", "finger", "fingers", "digit"}))
        g.skip = "a finger";
    // Joined with single blanks, which PartOf splits on again.
    for (size_t i = 0; i < kept.size(); ++i) g.part += (i ? " " : "") + kept[i];
    return g;
}

// The report is cleared first because the mapper only appends to it; old entries would otherwise
// mix with the new ones.
HumanDescription MapHumanoid(const std::vector<SkeletonBone>& skeleton, MappingReport* report) {
    if (report) *report = MappingReport{};
    return Mapper(skeleton, report).Run();
}

// Looks only at the unmapped list, so the answer means something only after a mapping has filled
// the report.
bool MappingReport::Usable() const {
    for (const Unmapped& u : unmapped)
        if (IsRequiredBone(u.bone)) return false;
    return true;
}

// Goes bone by bone in enum order, whatever the order of the lists, with lines such as "Hips =
// mixamorig:Hips (by name)". Skipped skeleton bones follow at the end.
std::string MappingReport::Text() const {
    std::ostringstream out;
    for (int b = 0; b < kHumanBoneCount; ++b) {
        const HumanBone bone = static_cast<HumanBone>(b);
        for (const Mapped& m : mapped)
            if (m.bone == bone) out << HumanBoneName(bone) << " = " << m.boneName << " (" << m.how << ")\n";
        for (const Unmapped& u : unmapped)
            if (u.bone == bone) out << HumanBoneName(bone) << ": " << u.why << "\n";
    }
    for (const std::string& s : skipped) out << "skipped " << s << "\n";
    return out.str();
}

// A file that cannot be read or parsed returns its error before the description is touched.
LoadResult<> ApplyMappingFile(const std::string& path, const std::vector<SkeletonBone>& skeleton,
                              HumanDescription& description, MappingReport* report) {
    JsonReader reader(path);
    if (!reader.ParseFile()) return reader.Result();
    return ApplyMapping(reader, skeleton, description, report);
}

// The same for JSON already in memory, as LoadCharacter uses it for a model's embedded mapping.
// `source` stands in for the file path.
LoadResult<> ApplyMappingJson(const std::string& text, const std::string& source,
                              const std::vector<SkeletonBone>& skeleton, HumanDescription& description,
                              MappingReport* report) {
    JsonReader reader(source);
    if (!reader.Parse(text)) return reader.Result();
    return ApplyMapping(reader, skeleton, description, report);
}

}  // namespace engine
