/*
 * Runs a world's interface: canvases register here, and one recursive walk, VisitTree, serves
 * layout, hit testing and painting with a different visitor for each. At frame start the pointer
 * is tested against the immediate rects kept from the last frame, then against the screen-space
 * canvases from front to back, and the result drives hover, press, selection and clicks. Draw
 * refreshes the layout again and paints world-space canvases before screen-space ones. The end of
 * a frame turns the rects gathered during it into those the next frame tests.
 */
#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/vec4.hpp>
#include <map>
#include <set>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Text.h"
#include "engine/ui/internal/Font.h"
#include "engine/ui/internal/Paint.h"
#include "engine/ui/internal/WidgetTree.h"

namespace engine {

using namespace engine::ui;

// Canvases and the pressed button are held through handles, so each use has to check for null
// before touching the object.
struct UiSystem::Impl {
    std::vector<Handle<Canvas>> canvases;
    TextureSource textureSource;
    std::map<std::string, UiTexture> textures;
    Handle<Button> pressedButton;
    UiRect pressRect;  // the immediate rect that owns the current press
    // Scratch lists reused by the tree walks, so a frame allocates nothing per widget. A walk's visitor
    // finishes with them before it moves on to the children.
    std::vector<LayoutGroup*> groups;
    std::vector<Button*> buttons;
    std::vector<Graphic*> graphics;
};

namespace {

// Visits an object and its active descendants in drawing order (parents under children, earlier siblings
// under later ones) with the mapping and size of each one's layout space.
template <class Fn>
void VisitTree(SceneObject& object, const Mapping& m, glm::vec2 size, bool withDrawScale, Fn& fn) {
    // The visitor runs before any child rect is read, so a layout group that moves its children
    // here is already reflected in the rects computed below.
    fn(object, m, size);
    for (const auto& child : object.Children()) {
        // Testing the child's own flag is enough: an inactive object ends the walk there, so its
        // descendants are not reached.
        if (!child->ActiveSelf()) continue;
        const UiRect local = ChildRect(*child, size);
        // The child's children are laid out in its unscaled size; scale travels in the mapping
        // alone.
        VisitTree(*child, ChildMapping(*child, m, local, withDrawScale), local.Size(), withDrawScale, fn);
    }
}

// The first enabled button at or above the widget that was hit: the one a press on it belongs to.
Button* ButtonOf(Graphic* hit) {
    // A label or icon nested in a button resolves to that button, and a disabled button is passed
    // over in favour of one further up.
    for (SceneObject* o = hit ? &hit->sceneObject() : nullptr; o; o = o->Parent())
        if (auto* b = o->GetComponent<Button>(); b && b->IsActiveAndEnabled()) return b;
    return nullptr;
}

// Largest rect with the texture's proportions that fits, centred. A 50x50 texture in a 200x100
// rect gets scale min(4, 2) = 2, so it becomes 100x100 with 50 to spare on the left and right.
UiRect FitAspect(const UiRect& rect, glm::vec2 textureSize) {
    // A texture without a size, such as one that failed to load, has no proportions to keep and
    // would divide by zero below.
    if (textureSize.x <= 0.0f || textureSize.y <= 0.0f) return rect;
    const glm::vec2 size = rect.Size();
    const float scale = std::min(size.x / textureSize.x, size.y / textureSize.y);
    const glm::vec2 fitted = textureSize * scale;
    const glm::vec2 min = rect.min + (size - fitted) * 0.5f;
    return {min, min + fitted};
}

}  // namespace

UiSystem& UiSystem::Of(World& world) {
    if (auto* existing = world.GetSubsystem<UiSystem>()) return *existing;
    Input::Of(world);  // input first: its OnFrameStart must run before ours
    return world.AddSubsystem<UiSystem>(world);
}

UiSystem::UiSystem(World& world)
    : _world(world), _events(new EventSystem(world)), _impl(std::make_unique<Impl>()) {}

// Defined here because unique_ptr needs the complete types of Impl and EventSystem to delete them,
// and the header only declares both.
UiSystem::~UiSystem() = default;

glm::vec2 UiSystem::ScreenSize() const { return Input::Of(_world).ScreenSize(); }

// Adding a canvas twice keeps its first place in the list, which decides ties between equal sort
// orders.
void UiSystem::AddCanvas(Canvas& canvas) {
    for (const auto& c : _impl->canvases)
        if (c.Get() == &canvas) return;
    _impl->canvases.push_back(&canvas);
}

// Also sweeps out handles whose canvas is gone, so the list doesn't grow with dead entries.
void UiSystem::RemoveCanvas(Canvas& canvas) {
    auto& list = _impl->canvases;
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const Handle<Canvas>& c) { return !c || c.Get() == &canvas; }),
               list.end());
}

// Top-level canvases of one mode that are shown, lowest sort order first (ties keep registration order).
static std::vector<Canvas*> ShownCanvases(const std::vector<Handle<Canvas>>& all, CanvasMode mode) {
    std::vector<Canvas*> shown;
    for (const auto& handle : all) {
        Canvas* c = handle.Get();
        // A canvas nested under another enabled one is left out, since the walk from the outer
        // canvas already visits it; listing it would draw it twice.
        if (c && c->mode == mode && c->IsActiveAndEnabled() && TopCanvas(c->sceneObject()) == c)
            shown.push_back(c);
    }
    std::stable_sort(shown.begin(), shown.end(),
                     [](Canvas* a, Canvas* b) { return a->sortOrder < b->sortOrder; });
    return shown;
}

// Parents come before children in the walk, so a group settles its children's rects before the
// groups inside them measure their own area.
void UiSystem::UpdateLayout() {
    Impl& s = *_impl;
    auto refresh = [&s](SceneObject& o, const Mapping&, glm::vec2) {
        s.groups.clear();
        o.GetComponents(s.groups);
        for (LayoutGroup* g : s.groups) g->LayOutIfDirty();
        s.buttons.clear();
        o.GetComponents(s.buttons);
        for (Button* b : s.buttons)
            if (b->IsActiveAndEnabled()) b->RefreshLook();
    };
    // The visitor ignores the mapping, so a default one will do, and world-space canvases are laid
    // out even when they can't be projected.
    for (CanvasMode mode : {CanvasMode::ScreenSpace, CanvasMode::WorldSpace})
        for (Canvas* canvas : ShownCanvases(_impl->canvases, mode))
            VisitTree(canvas->sceneObject(), Mapping{}, CanvasSize(*canvas, *this), false, refresh);
}

// Goes from the front canvas to the back and stops at the first one that has a graphic under the
// point or is modal. A modal canvas with nothing there returns a null graphic with caught set,
// which is how it blocks the canvases below.
UiSystem::CanvasHit UiSystem::HitCanvases(glm::vec2 screenPoint) {
    UpdateLayout();
    const std::vector<Canvas*> shown = ShownCanvases(_impl->canvases, CanvasMode::ScreenSpace);
    for (auto it = shown.rbegin(); it != shown.rend(); ++it) {
        Mapping m;
        glm::vec2 size;
        if (!CanvasRoot(**it, *this, m, size)) continue;
        Graphic* hit = nullptr;
        auto test = [&](SceneObject& o, const Mapping& om, glm::vec2 osize) {
            std::vector<Graphic*>& graphics = _impl->graphics;
            graphics.clear();
            o.GetComponents(graphics);
            // The walk goes on after a match, so the last match in drawing order, the one seen on
            // top, is what remains in hit.
            for (Graphic* g : graphics) {
                if (!g->raycastTarget || !g->IsActiveAndEnabled()) continue;
                UiRect rect = ScreenRectOf(om, osize);
                // A partly filled image catches the pointer on its filled part alone.
                if (g->Is<Image>()) rect = static_cast<Image*>(g)->FilledRect(rect);
                if (rect.Contains(screenPoint)) hit = g;  // later ones are drawn on top
            }
        };
        // The draw scale is left out, so a button squeezed while held keeps its full catching area
        // and a release near its edge still counts.
        VisitTree((*it)->sceneObject(), m, size, false, test);
        if (hit || (*it)->modal) return {hit, true};
    }
    return {};
}

Graphic* UiSystem::Raycast(glm::vec2 screenPoint) { return HitCanvases(screenPoint).graphic; }

// Searches backwards because later rects are drawn over earlier ones.
int UiSystem::TopImmediateRect(glm::vec2 screenPoint) const {
    for (int i = static_cast<int>(_lastImmediateRects.size()) - 1; i >= 0; --i)
        if (_lastImmediateRects[i].Contains(screenPoint)) return i;
    return -1;
}

bool UiSystem::IsOverInterface(glm::vec2 screenPoint) {
    return TopImmediateRect(screenPoint) >= 0 || HitCanvases(screenPoint).caught;
}

void UiSystem::SetViewProjection(const glm::mat4& viewProjection) {
    _viewProjection = viewProjection;
    _hasViewProjection = true;
}

// On failure neither screen nor depth is written, so callers must check the result before using
// them.
bool UiSystem::WorldToScreen(const glm::vec3& world, glm::vec2& screen, float* depth) const {
    if (!_hasViewProjection) return false;
    const glm::vec4 clip = _viewProjection * glm::vec4(world, 1.0f);
    // A point at or behind the camera plane has no usable projection: dividing by a negative w
    // would mirror it onto the screen, and by zero would give no finite position.
    if (clip.w <= 1e-6f) return false;
    const glm::vec3 ndc = glm::vec3(clip) / clip.w;
    const glm::vec2 size = ScreenSize();
    // NDC runs from -1 to 1 with y up, window pixels from the top-left with y down. In an 800x600
    // window, NDC (0.5, 0.5) lands at (0.75 * 800, 0.25 * 600) = (600, 150).
    screen = {(ndc.x * 0.5f + 0.5f) * size.x, (0.5f - ndc.y * 0.5f) * size.y};
    if (depth) *depth = clip.w;
    return true;
}

void UiSystem::SetTextureSource(TextureSource source) {
    _impl->textureSource = std::move(source);
    // Results from the former source, failures included, are dropped so that each path is asked
    // for again.
    _impl->textures.clear();
}

UiTexture UiSystem::TextureFor(const std::string& path) {
    if (path.empty()) return {};
    auto found = _impl->textures.find(path);
    if (found != _impl->textures.end()) return found->second;
    UiTexture texture;
    if (_impl->textureSource) texture = _impl->textureSource(path);
    if (texture.id == 0 && _impl->textureSource)
        LogWarning() << "interface picture \"" << path << "\" could not be loaded; drawn as plain colour";
    // Failures are stored too, which keeps the warning to one per path and spares a load attempt
    // every frame. An empty result stored while no source is installed lasts until
    // SetTextureSource clears the map.
    _impl->textures[path] = texture;
    return texture;
}

namespace {
bool SameRect(const UiRect& a, const UiRect& b) {
    constexpr float kSlack = 0.5f;  // pixels: the same button laid out again from the same numbers
    return std::abs(a.min.x - b.min.x) <= kSlack && std::abs(a.min.y - b.min.y) <= kSlack &&
           std::abs(a.max.x - b.max.x) <= kSlack && std::abs(a.max.y - b.max.y) <= kSlack;
}
}  // namespace

// Takes back the newest match from this frame's list; an older rect in the same place stays.
void UiSystem::RemoveImmediateRect(const UiRect& rect) {
    for (auto it = _immediateRects.rbegin(); it != _immediateRects.rend(); ++it)
        if (SameRect(*it, rect)) {
            // A reverse iterator's base() points one past its element, so stepping on once first
            // gives the forward iterator to the element itself.
            _immediateRects.erase(std::next(it).base());
            return;
        }
}

// The rect is compared by position, as immediate widgets have no identity between frames. It stays
// true through the release frame, since OnFrameStart clears the press target later.
bool UiSystem::PressBelongsTo(const UiRect& rect) const {
    return _events->_press == EventSystem::PressTarget::Overlay && SameRect(_impl->pressRect, rect);
}

// The pointer is hit-tested once, before any press or click changes state, and both blocks below
// use that result. Press is handled before release, so a tap that goes down and up within one
// frame still clicks.
void UiSystem::OnFrameStart(const FrameTime&) {
    using Target = EventSystem::PressTarget;
    Input& input = Input::Of(_world);
    const glm::vec2 pointer = input.PointerPosition();
    const int overlay = TopImmediateRect(pointer);
    // An immediate rect covers every canvas, so under one nothing is hovered and no button can be
    // pressed or clicked.
    const CanvasHit canvas = overlay >= 0 ? CanvasHit{} : HitCanvases(pointer);
    _events->_hovered = canvas.graphic ? &canvas.graphic->sceneObject() : nullptr;
    _events->_pointerOverUI = overlay >= 0 || canvas.caught;
    // The press target is cleared on the first frame with no pointer activity, not on release, so
    // code running in the release frame can still ask whose press it was.
    if (!input.PointerHeld() && !input.PointerWentDown() && !input.PointerWentUp())
        _events->_press = Target::None;
    if (input.PointerWentDown()) {
        // A press that went down without the last one coming up (a lost release) ends that one first.
        if (Button* stale = _impl->pressedButton.Get()) stale->SetPressed(false);
        _impl->pressedButton.Reset();
        Button* button = canvas.caught ? ButtonOf(canvas.graphic) : nullptr;
        if (overlay >= 0) {
            _events->_press = Target::Overlay;
            _impl->pressRect = _lastImmediateRects[overlay];
        } else {
            _events->_press = canvas.caught ? Target::Widget : Target::PlayField;
        }
        // A press on a button that isn't interactable still belongs to the interface, but it
        // presses nothing and clears the selection like a press on empty space.
        if (button && button->interactable) {
            button->SetPressed(true);
            _impl->pressedButton = button;
            _events->SetSelected(&button->sceneObject());
        } else {
            _events->ClearSelection();
        }
    }
    if (input.PointerWentUp()) {
        Button* pressed = _impl->pressedButton.Get();
        // Cleared before Click, so its listeners already find no press in progress.
        _impl->pressedButton.Reset();
        if (pressed) {
            pressed->SetPressed(false);
            // Released on the same button, with nothing come up over it meanwhile.
            if (overlay < 0 && ButtonOf(canvas.graphic) == pressed) pressed->Click();
        }
    }
}

void UiSystem::OnEndOfFrame(const FrameTime&) {
    _lastImmediateRects = std::move(_immediateRects);
    // A moved-from vector has unspecified contents, so it is emptied explicitly before the next
    // frame's rects go in.
    _immediateRects.clear();
}

void UiSystem::Draw() {
    if (!ImGui::GetCurrentContext()) return;
    ImFont* font = UiFont();
    ImDrawList& list = *ImGui::GetBackgroundDrawList();
    UpdateLayout();
    auto paint = [&](SceneObject& o, const Mapping& m, glm::vec2 size) {
        std::vector<Graphic*>& graphics = _impl->graphics;
        graphics.clear();
        o.GetComponents(graphics);
        const UiRect rect = ScreenRectOf(m, size);
        // The absolute value keeps font size and corner radius positive when a negative scale
        // mirrors the widget.
        const float pixelsPerUnit = std::abs(m.scale.y);
        for (Graphic* g : graphics) {
            if (!g->IsActiveAndEnabled()) continue;
            if (g->Is<Image>()) {
                const auto* image = static_cast<const Image*>(g);
                const glm::vec4 color = image->DrawnColor();
                // Tested before TextureFor, so a fully transparent image doesn't cause its picture
                // to be loaded.
                if (color.a <= 0.0f) continue;
                const UiTexture texture = TextureFor(image->sprite);
                const UiRect full = image->preserveAspect ? FitAspect(rect, texture.size) : rect;
                const UiRect shown = image->FilledRect(full);
                const glm::vec2 extent = shown.Size();
                if (extent.x <= 0.0f || extent.y <= 0.0f) continue;
                // The radius is capped at half the shorter side: a 100x40 image can be rounded by
                // 20 pixels at most, which gives it semicircular ends.
                const float rounding =
                    std::min(image->cornerRadius * pixelsPerUnit, 0.5f * std::min(extent.x, extent.y));
                const ImVec2 a(shown.min.x, shown.min.y), b(shown.max.x, shown.max.y);
                if (texture.id != 0) {
                    // Texture coordinates follow the filled part, so the picture is cropped and
                    // not squashed. With the full rect from x = 100 to 300 and the fill ending at
                    // 200, uvMax.x is 0.5.
                    const glm::vec2 uvMin = (shown.min - full.min) / full.Size();
                    const glm::vec2 uvMax = (shown.max - full.min) / full.Size();
                    list.AddImageRounded(reinterpret_cast<ImTextureID>(texture.id), a, b,
                                         ImVec2(uvMin.x, uvMin.y), ImVec2(uvMax.x, uvMax.y), ToImColor(color),
                                         rounding);
                } else {
                    list.AddRectFilled(a, b, ToImColor(color), rounding);
                }
            } else if (g->Is<Text>() && font) {
                const auto& text = static_cast<const Text&>(*g);
                PaintLabel(list, *font, rect, text.text, StyleOf(text, pixelsPerUnit));
            }
        }
    };
    // World-space labels belong to the scene, so they go under the screen's widgets, far ones first.
    struct Placed {
        Canvas* canvas;
        Mapping mapping;
        glm::vec2 size;
        float depth;
    };
    std::vector<Placed> placed;
    for (Canvas* canvas : ShownCanvases(_impl->canvases, CanvasMode::WorldSpace)) {
        Placed p{canvas, {}, {}, 0.0f};
        glm::vec2 at;
        if (!CanvasRoot(*canvas, *this, p.mapping, p.size) ||
            !WorldToScreen(canvas->transform().Position(), at, &p.depth))
            continue;
        placed.push_back(p);
    }
    // Sort order decides first; depth matters between equal orders, where a canvas at depth 20 is
    // painted before one at depth 5 and ends up beneath it.
    std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
        return a.canvas->sortOrder != b.canvas->sortOrder ? a.canvas->sortOrder < b.canvas->sortOrder
                                                          : a.depth > b.depth;
    });
    for (const Placed& p : placed) VisitTree(p.canvas->sceneObject(), p.mapping, p.size, true, paint);
    for (Canvas* canvas : ShownCanvases(_impl->canvases, CanvasMode::ScreenSpace)) {
        Mapping m;
        glm::vec2 size;
        if (CanvasRoot(*canvas, *this, m, size)) VisitTree(canvas->sceneObject(), m, size, true, paint);
    }
}

}  // namespace engine
