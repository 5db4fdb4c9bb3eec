/*
 * Tests the world's live component lists against a plain walk of the scene tree with casts, which
 * serves as the reference for both content and order. A table of cases changes a small fixed scene
 * step by step: adding, disabling, deactivating, destroying, reparenting and cloning. After the
 * steps, the names from the list and from the walk must be equal. A second test checks single
 * look-ups by type on the same scene, where disabled components do count.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Template.h"
#include "engine/core/World.h"

namespace {

using engine::Component;
using engine::SceneObject;
using engine::World;

// Step length for Tick; the cases use ticks to bring about the end of a frame, where deferred
// destruction takes effect.
constexpr float kFrame = 1.0f / 60.0f;

// The name is what the tests compare, so each component in a scene needs its own for a failure to
// be readable.
struct Named : Component {
    explicit Named(std::string n) : name(std::move(n)) {}
    std::string name;
};
struct Marker : Named {
    // Opts the type into the world's lists. SubMarker inherits the constant, and it is listed both
    // as itself and as a Marker.
    static constexpr bool kListedByScene = true;
    using Named::Named;
};
struct SubMarker : Marker {
    using Marker::Marker;
};
struct Plain : Named {  // not listed: looked up by a cast
    using Named::Named;
};
// Asked about only at the end of a case, after the other lists are kept: its bit is learnt late.
struct LateMarker : Named {
    static constexpr bool kListedByScene = true;
    using Named::Named;
};

// What a walk of the tree with casts finds: the order and the set the lists must keep.
template <class T>
void Walk(const SceneObject& o, std::vector<std::string>& out) {
    // An inactive object hides its whole subtree, so the walk can stop here without looking at the
    // children.
    if (!o.ActiveInHierarchy()) return;
    for (const auto& c : o.Components())
        if (auto* t = dynamic_cast<const T*>(c.get()); t && c->IsActiveAndEnabled()) out.push_back(t->name);
    // Children come after all of the object's own components, which makes the order depth first,
    // parent before child. For the untouched scene, Marker gives a1, a2, b1, c1, d1, e1.
    for (const auto& child : o.Children()) Walk<T>(*child, out);
}
// Roots are visited in world order, so moving an object between roots changes the expected list
// too.
template <class T>
std::vector<std::string> Walked(const World& world) {
    std::vector<std::string> out;
    for (const auto& root : world.Roots()) Walk<T>(*root, out);
    return out;
}
// Live is read through a non-const world, unlike the walk above. The names are copied out at once,
// so nothing here holds on to the list while the scene changes.
template <class T>
std::vector<std::string> Listed(World& world) {
    std::vector<std::string> out;
    for (const T* t : world.Live<T>()) out.push_back(t->name);
    return out;
}

//   a [a1 Marker, ap Plain, a2 Marker, al LateMarker]
//     b [b1 SubMarker]
//       c [c1 Marker]
//     d [d1 Marker]
//   e [e1 Marker]
struct Scene {
    // Must stay first: the references below are initialized from it, in declaration order.
    World world;
    SceneObject& a = world.CreateObject("a");
    SceneObject& b = world.CreateObject("b", &a.transform());
    SceneObject& c = world.CreateObject("c", &b.transform());
    SceneObject& d = world.CreateObject("d", &a.transform());
    SceneObject& e = world.CreateObject("e");
    Marker& a1 = a.AddComponent<Marker>("a1");
    Plain& ap = a.AddComponent<Plain>("ap");
    Marker& a2 = a.AddComponent<Marker>("a2");
    LateMarker& al = a.AddComponent<LateMarker>("al");
    SubMarker& b1 = b.AddComponent<SubMarker>("b1");
    Marker& c1 = c.AddComponent<Marker>("c1");
    Marker& d1 = d.AddComponent<Marker>("d1");
    Marker& e1 = e.AddComponent<Marker>("e1");
};

// The text labels the failure when the lists are read after this step.
struct Step {
    const char* what;
    std::function<void(Scene&)> apply;
};
struct Case {
    const char* name;
    std::vector<Step> steps;
};

// The steps of a case build on each other within one scene. Many of them change the middle of a
// list, where appending would give the wrong order: c2, added to c, belongs after c1 but before d1
// and e1.
const std::vector<Case> kCases = {
    {"added to an earlier object",
     {{"add to c", [](Scene& s) { s.c.AddComponent<Marker>("c2"); }},
      {"add to a new child of a",
       [](Scene& s) { s.world.CreateObject("f", &s.a.transform()).AddComponent<SubMarker>("f1"); }}}},
    {"disabled and enabled again",
     {{"disable a2 and b1",
       [](Scene& s) {
           // Disabling b1 hides only that component. Its object b stays active, so c1 below it
           // must remain listed: a1, c1, d1, e1.
           s.a2.SetEnabled(false);
           s.b1.SetEnabled(false);
       }},
      {"enable a2", [](Scene& s) { s.a2.SetEnabled(true); }},
      {"enable b1", [](Scene& s) { s.b1.SetEnabled(true); }}}},
    {"parent deactivated and activated",
     {{"deactivate b", [](Scene& s) { s.b.SetActive(false); }},
      {"deactivate c under the inactive b", [](Scene& s) { s.c.SetActive(false); }},
      {"activate b, c stays off", [](Scene& s) { s.b.SetActive(true); }},
      {"activate c", [](Scene& s) { s.c.SetActive(true); }},
      {"deactivate the root a", [](Scene& s) { s.a.SetActive(false); }},
      {"activate the root a", [](Scene& s) { s.a.SetActive(true); }}}},
    {"changed while its object is inactive",
     {{"deactivate d", [](Scene& s) { s.d.SetActive(false); }},
      {"disable and enable d1 meanwhile",
       [](Scene& s) {
           // Enabling d1 again must not list it while d is inactive; it returns only when d is
           // activated.
           s.d1.SetEnabled(false);
           s.d1.SetEnabled(true);
       }},
      {"add to the inactive d", [](Scene& s) { s.d.AddComponent<Marker>("d2"); }},
      {"activate d", [](Scene& s) { s.d.SetActive(true); }}}},
    {"component destroyed",
     {{"destroy a1 and b1 (still live until the frame ends)",
       [](Scene& s) {
           s.world.Destroy(s.a1);
           s.world.Destroy(s.b1);
       }},
      {"end of frame", [](Scene& s) { s.world.Tick(kFrame); }}}},
    {"object destroyed",
     {{"destroy b with its child", [](Scene& s) { s.world.Destroy(s.b); }},
      {"end of frame", [](Scene& s) { s.world.Tick(kFrame); }},
      {"destroy e at once", [](Scene& s) { s.world.DestroyImmediate(s.e); }}}},
    {"reparented and reordered",
     {{"c under e", [](Scene& s) { s.c.transform().SetParent(&s.e.transform()); }},
      {"d to the front of a's children", [](Scene& s) { s.d.transform().SetSiblingIndex(0); }},
      {"e to be a child of d", [](Scene& s) { s.e.transform().SetParent(&s.d.transform()); }},
      {"b out to be a root", [](Scene& s) { s.b.transform().SetParent(nullptr); }},
      {"d made the last root", [](Scene& s) { s.d.transform().SetParent(nullptr); }}}},
    {"reparented under an inactive parent",
     {{"deactivate e", [](Scene& s) { s.e.SetActive(false); }},
      {"b under the inactive e", [](Scene& s) { s.b.transform().SetParent(&s.e.transform()); }},
      {"b back under a", [](Scene& s) { s.b.transform().SetParent(&s.a.transform()); }},
      {"activate e", [](Scene& s) { s.e.SetActive(true); }}}},
    {"cloned in a creation batch",
     {{"clone under a",
       [](Scene& s) {
           // The child is made between t1 and t3, so creation order is t1, t2, t3. The list must
           // still read t1, t3, t2, as an object's own components come before those of its
           // children.
           engine::Template recipe("t", [](SceneObject& root) {
               root.AddComponent<Marker>("t1");
               root.world().CreateObject("t-child", &root.transform()).AddComponent<SubMarker>("t2");
               root.AddComponent<Marker>("t3");
           });
           recipe.Clone(s.world, &s.b.transform());
       }}}},
    {"frames pass without changes", {{"tick", [](Scene& s) { s.world.Tick(kFrame); }}}},
};

// Each case runs twice: with the lists read after every step (kept as things change) and read only at
// the end (built by one walk over the changed scene).
TEST(LiveComponents, ListsMatchAWalkOfTheSceneAsComponentsComeAndGo) {
    for (const Case& test : kCases) {
        for (const bool readEachStep : {true, false}) {
            SCOPED_TRACE(std::string(test.name) + (readEachStep ? ", read every step" : ", read at the end"));
            // A new scene for each run, because the steps leave the old one changed.
            Scene s;
            auto check = [&](const char* after) {
                SCOPED_TRACE(after);
                // Compares whole vectors, so a wrong order, a duplicate or a missing entry all
                // fail.
                EXPECT_EQ(Listed<Marker>(s.world), Walked<Marker>(s.world));
                EXPECT_EQ(Listed<SubMarker>(s.world), Walked<SubMarker>(s.world));
            };
            if (readEachStep) check("the start");
            for (const Step& step : test.steps) {
                step.apply(s);
                if (readEachStep) check(step.what);
            }
            check("the end");
            // The first time this type's list is asked for in the run, even when the other lists
            // were read at every step.
            EXPECT_EQ(Listed<LateMarker>(s.world), Walked<LateMarker>(s.world));
        }
    }
}

TEST(LiveComponents, LookUpsByTypeBitFindWhatACastFinds) {
    Scene s;
    EXPECT_EQ(s.a.GetComponent<Marker>(), &s.a1);
    EXPECT_EQ(s.a.GetComponent<SubMarker>(), nullptr) << "a base type is not its derived one";
    EXPECT_EQ(s.b.GetComponent<Marker>(), &s.b1) << "a derived type is its base type";
    EXPECT_EQ(s.a.GetComponent<Plain>(), &s.ap);
    EXPECT_EQ(s.a.GetComponent<LateMarker>(), &s.al);
    EXPECT_TRUE(s.b1.Is<Marker>() && s.b1.Is<SubMarker>() && !s.a1.Is<SubMarker>() && !s.ap.Is<Marker>());

    s.a1.SetEnabled(false);  // disabled components are still found, as before
    EXPECT_EQ(s.a.GetComponent<Marker>(), &s.a1);
    // Disabled a1 is included here, unlike in the live lists. The search covers a itself and
    // everything below it; e1 is absent because e is a separate root.
    std::vector<Marker*> inChildren;
    s.a.GetComponentsInChildren(inChildren);
    EXPECT_EQ(inChildren, (std::vector<Marker*>{&s.a1, &s.a2, &s.b1, &s.c1, &s.d1}));

    // Destroy is deferred, so the tick is needed before the look-up moves on to a2.
    s.world.Destroy(s.a1);
    s.world.Tick(kFrame);
    EXPECT_EQ(s.a.GetComponent<Marker>(), &s.a2);
}

}  // namespace
