/*
 * Builds the menu windows, the lucky box screen and the level backdrop in code. The two pop-ups
 * are templates whose builder adds the controller, has PopUpWindow make the shared frame and then
 * fills the content area; the lucky box and the backdrop are built straight into the given parent.
 * Builders store the parts in the controllers' fields, and titles, click actions and skin pictures
 * follow when those controllers are initialized or first enabled. Offsets run from the anchor with
 * y growing downwards, so a bottom anchor (y = 1) takes negative ones.
 */
#include "ui/MenuTemplates.h"

#include "engine/core/Localization.h"
#include "engine/core/World.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/VerticalLayoutGroup.h"
#include "ui/BackgroundManager.h"
#include "ui/ChestAnimation.h"
#include "ui/DollSkinShop.h"
#include "ui/DollSkinShopPopUp.h"
#include "ui/DollSkinSlot.h"
#include "ui/LuckyBoxOffer.h"
#include "ui/PopUp.h"
#include "ui/SettingsMenu.h"
#include "ui/UIBounce.h"
#include "ui/UiKit.h"

namespace dolljar::menus {
namespace {

using engine::SceneObject;
namespace ui = engine::ui;
using namespace uikit;

constexpr int kPopUpSortOrder = 20;  // above the level's screens (10), below the developer tools
constexpr glm::vec2 kSettingsSize{940.0f, 1120.0f};
constexpr glm::vec2 kShopSize{940.0f, 1320.0f};

std::string T(const char* term) { return engine::Localization::Instance().Translate(term); }

// Alpha is kept and nothing is clamped; with f = 0.7 a channel of 0.5 becomes 0.35.
glm::vec4 Darker(const glm::vec4& c, float f) { return {c.x * f, c.y * f, c.z * f, c.w}; }

// A picture filling its object, tinted `color` (white keeps the picture's own colours).
ui::Image& Picture(SceneObject& object, const std::string& sprite, const glm::vec4& color = kWhite,
                   bool catchesPointer = false) {
    ui::Image& image = Panel(object, color, 0.0f, catchesPointer);
    image.sprite = sprite;
    image.preserveAspect = true;
    return image;
}

// A round button showing `icon` on a coloured disc; the icon is the button's own image.
ui::Button& IconButton(SceneObject& parent, const std::string& name, const std::string& icon,
                       glm::vec2 anchor, glm::vec2 position, float diameter, const glm::vec4& color) {
    SceneObject& disc = Widget(parent, name + "Disc", anchor, position, {diameter, diameter});
    // Made before the face so it lies underneath; set 8 units lower, it shows as a darker rim
    // below the disc.
    SceneObject& lip = Widget(disc, "Lip", {0.5f, 0.5f}, {0.0f, 8.0f}, {diameter, diameter});
    Panel(lip, Darker(color, 0.7f), diameter * 0.5f);
    SceneObject& face = FullScreen(disc, "Face");
    Panel(face, color, diameter * 0.5f);
    SceneObject& object =
        Widget(disc, name, {0.5f, 0.5f}, {0.0f, 0.0f}, {diameter * 0.72f, diameter * 0.72f});
    // Image and Button must share one object: SettingsMenu finds the picture to swap by asking the
    // button's object for its Image. For a diameter of 140 the icon is 100.8 wide.
    ui::Image& image = Picture(object, icon, kWhite, true);
    auto& button = object.AddComponent<ui::Button>();
    button.targetGraphic = &image;
    return button;
}

// A bottom-anchored button that plays a rewarded ad: the ad mark on the left, the label beside it.
ui::Button& AdButton(SceneObject& parent, const std::string& name, const std::string& label,
                     glm::vec2 position, float width, float fontSize) {
    ui::Button& button =
        PushButton(parent, name, label, {0.5f, 1.0f}, position, {width, 160.0f}, kMint, fontSize);
    Picture(Widget(button.sceneObject(), "AdIcon", {0.0f, 0.5f}, {90.0f, -4.0f}, {96.0f, 96.0f}),
            "ui/ad.png");
    // Relies on PushButton naming its caption object "Label". Stretched, narrowed by 170 and moved
    // 60 to the right, the caption of a 700-wide button covers 145 to 675 from the left edge,
    // while the mark ends at 90 + 48 = 138.
    auto* text = button.sceneObject().FindDescendant("Label")->GetComponent<ui::RectTransform>();
    text->Stretch();
    text->sizeDelta = {-170.0f, 0.0f};  // clear of the mark
    text->anchoredPosition = {60.0f, 0.0f};
    return button;
}

struct Window {
    SceneObject* root = nullptr;
    SceneObject* card = nullptr;
    SceneObject* content = nullptr;
};

// A window of its own canvas: a dimmed backdrop that takes every tap, a card with a title ribbon and a
// close cross, and a content area.
Window PopUpWindow(SceneObject& root, PopUp& popUp, const glm::vec4& ribbonColor, glm::vec2 size) {
    root.AddComponent<ui::Canvas>().sortOrder = kPopUpSortOrder;
    SceneObject& backdrop = FullScreen(root, "Backdrop");
    Panel(backdrop, kDim, 0.0f, true);
    SceneObject& card = Widget(root, "Window", {0.5f, 0.5f}, {0.0f, 0.0f}, size);
    Panel(card, kCream, 64.0f, true);
    SceneObject& ribbon = Widget(card, "Ribbon", {0.5f, 0.0f}, {0.0f, 10.0f}, {780.0f, 150.0f});
    Panel(ribbon, ribbonColor, 75.0f);
    // The title stays empty until PopUp::Initialize fills it; that call also hooks the cross below
    // to OnClose.
    popUp.TitleText = &Label(FullScreen(ribbon, "Title"), "", 80.0f);
    popUp.Cross = &IconButton(card, "Cross", "ui/cross.png", {1.0f, 0.0f}, {-20.0f, 20.0f}, 130.0f, kPink);
    SceneObject& content = Widget(card, "Content", {0.5f, 0.0f}, {0.0f, 0.0f}, {860.0f, 900.0f});
    // With the pivot on the top edge, the area hangs 190 below the card's top and a change of
    // height moves only its lower edge. In the settings card it ends at 190 + 900 = 1090 of 1120.
    content.GetComponent<ui::RectTransform>()->pivot = {0.5f, 0.0f};
    content.GetComponent<ui::RectTransform>()->anchoredPosition = {0.0f, 190.0f};
    popUp.Content = &content;
    return {&root, &card, &content};
}

// One settings line: a switch or link on the left, its name on the right.
SceneObject& SettingsRow(SceneObject& content, const std::string& name, const std::string& label) {
    SceneObject& row = Widget(content, name, {0.0f, 0.0f}, {0.0f, 0.0f}, {760.0f, 150.0f});
    // The centre lies 270 from the right edge, half the width of 540, so the caption ends flush
    // with the row and starts at 220; the 140-wide switch centred at 80 ends at 150.
    SceneObject& caption = Widget(row, "Caption", {1.0f, 0.5f}, {-270.0f, 0.0f}, {540.0f, 120.0f});
    ui::Text& text = Label(caption, label, 62.0f, kInk, false);
    text.horizontalAlignment = ui::HorizontalAlignment::Left;
    return row;
}

}  // namespace

engine::Template SettingsPopUpTemplate(const std::string& storeUrl) {
    // storeUrl is captured by copy, so the builder does not depend on the caller's string staying
    // alive.
    return engine::Template("SettingsPopUp", [storeUrl](SceneObject& root) {
        auto& popUp = root.AddComponent<SettingsPopUp>();
        const Window w = PopUpWindow(root, popUp, kPurple, kSettingsSize);
        // PopUp::Initialize looks for a layout group on the content object, so it has to sit here.
        // Five rows of 150 with four gaps of 28 take 862 of the 900 units.
        auto& list = w.content->AddComponent<ui::VerticalLayoutGroup>();
        list.spacing = 28.0f;
        list.childAlignment = ui::ChildAlignment::UpperCenter;
        auto& menu = w.content->AddComponent<SettingsMenu>();
        menu._storeURL = storeUrl;
        // Each switch is built with the picture for a stored 0; SettingsMenu::ShowIcons picks the
        // right one from the preferences when the menu is first enabled.
        menu._soundsButton = &IconButton(SettingsRow(*w.content, "SoundRow", T("Sound")), "SoundButton",
                                         menu.soundOn, {0.0f, 0.5f}, {80.0f, 0.0f}, 140.0f, kPurple);
        menu._vibrationsButton =
            &IconButton(SettingsRow(*w.content, "VibrationRow", T("Vibration")), "VibrationButton",
                        menu.vibrationsOn, {0.0f, 0.5f}, {80.0f, 0.0f}, 140.0f, kPink);
        menu._reducedMotionButton =
            &IconButton(SettingsRow(*w.content, "MotionRow", T("Calm effects")), "MotionButton",
                        menu.motionFull, {0.0f, 0.5f}, {80.0f, 0.0f}, 140.0f, kMint);
        SceneObject& rateRow = Widget(*w.content, "RateRow", {0.0f, 0.0f}, {0.0f, 0.0f}, {760.0f, 150.0f});
        menu._rateUsButton = &PushButton(rateRow, "RateUsButton", T("RATE US"), {0.5f, 0.5f}, {0.0f, 0.0f},
                                         {560.0f, 140.0f}, kYellow, 60.0f);
        SceneObject& exitRow = Widget(*w.content, "ExitRow", {0.0f, 0.0f}, {0.0f, 0.0f}, {760.0f, 150.0f});
        // With no level in play SettingsMenu hides this button but not its row; as the row comes
        // last, the gap falls at the bottom of the list.
        menu._exitToMenuButton = &PushButton(exitRow, "ExitToMenuButton", T("EXIT LEVEL"), {0.5f, 0.5f},
                                             {0.0f, 0.0f}, {560.0f, 140.0f}, kPink, 60.0f);
    });
}

namespace {

// One skin: a cream card with the skin's picture, a yellow ring while it is active, a lock until owned.
engine::Template DollSkinSlotTemplate() {
    return engine::Template("DollSkinSlot", [](SceneObject& root) {
        root.AddComponent<ui::RectTransform>().Place({0.0f, 0.0f}, {0.0f, 0.0f}, {250.0f, 290.0f});
        auto& slot = root.AddComponent<DollSkinSlot>();
        Panel(root, glm::vec4(0.0f), 40.0f, true);  // the hit area
        // Built before the card, so it lies behind it. The card is 28 smaller each way, which
        // leaves a yellow border 14 wide once the image is enabled.
        SceneObject& ring = FullScreen(root, "Highlight");
        slot._activateImage = &Panel(ring, kYellow, 44.0f);
        slot._activateImage->SetEnabled(false);
        SceneObject& card = Widget(root, "Card", {0.5f, 0.5f}, {0.0f, 0.0f}, {222.0f, 262.0f});
        ui::Image& cardImage = Panel(card, kWhite, 34.0f);
        SceneObject& picture = Widget(card, "Picture", {0.5f, 0.5f}, {0.0f, 0.0f}, {200.0f, 240.0f});
        // No sprite yet; DollSkinSlot::Initialize sets the skin's own.
        slot.ItemImage = &Picture(picture, "");
        SceneObject& lock = FullScreen(card, "Lock");
        Panel(lock, glm::vec4(kInk.x, kInk.y, kInk.z, 0.62f), 34.0f);
        Picture(Widget(lock, "LockIcon", {0.5f, 0.5f}, {0.0f, 0.0f}, {120.0f, 120.0f}), "ui/lock.png");
        slot._lockImage = &lock;
        auto& button = root.AddComponent<ui::Button>();
        button.targetGraphic = &cardImage;
        // Slots start locked; DollSkinSlot::Initialize calls Unlock for the skins the catalogue
        // reports as opened.
        button.interactable = false;
    });
}

}  // namespace

engine::Template DollSkinShopPopUpTemplate() {
    return engine::Template("DollSkinShopPopUp", [](SceneObject& root) {
        auto& popUp = root.AddComponent<DollSkinShopPopUp>();
        // Must sit on the root beside the pop-up, since DollSkinShopPopUp::Initialize looks for
        // the shop on its own object.
        auto& shop = root.AddComponent<DollSkinShop>();
        shop._dollSkinSlotPrefab = DollSkinSlotTemplate();
        const Window w = PopUpWindow(root, popUp, kYellow, kShopSize);
        // Holds two rows of three: 3 × 250 + 2 × 30 = 810 of 840 across and 2 × 290 + 30 = 610 of
        // 640 down. A third row would need 930. The cell size set below matches the slot
        // template's, so change both together.
        w.content->GetComponent<ui::RectTransform>()->sizeDelta = {840.0f, 640.0f};
        auto& grid = w.content->AddComponent<ui::GridLayoutGroup>();
        grid.cellSize = {250.0f, 290.0f};
        grid.spacing = {30.0f, 30.0f};
        grid.constraint = ui::GridConstraint::FixedColumnCount;
        grid.constraintCount = 3;
        grid.childAlignment = ui::ChildAlignment::UpperCenter;
        ui::Button& reward =
            AdButton(*w.card, "RandomSkinButton", T("RANDOM SKIN"), {0.0f, -170.0f}, 700.0f, 62.0f);
        reward.sceneObject().AddComponent<UIBounce>().scaleValue = 1.06f;
        shop._rewardButton = &reward;
    });
}

SceneObject& BuildLuckyBoxScreen(SceneObject& canvas) {
    SceneObject& screen = FullScreen(canvas, "LuckyBoxScreen");
    Panel(screen, kDim, 0.0f, true);
    auto& offer = screen.AddComponent<LuckyBoxOffer>();
    SceneObject& card = Widget(screen, "Card", {0.5f, 0.5f}, {0.0f, -40.0f}, {900.0f, 1180.0f});
    Panel(card, kCream, 64.0f, true);

    // Offer and result fill the same card, and LuckyBoxOffer::ShowWinScreen swaps them, so the
    // result view is switched off once built.
    SceneObject& offerView = FullScreen(card, "Offer");
    SceneObject& ribbon = Widget(offerView, "Ribbon", {0.5f, 0.0f}, {0.0f, 10.0f}, {780.0f, 150.0f});
    Panel(ribbon, kPurple, 75.0f);
    Label(FullScreen(ribbon, "Title"), T("LUCKY BOX!"), 82.0f);
    Label(Widget(offerView, "Text", {0.5f, 0.0f}, {0.0f, 250.0f}, {780.0f, 90.0f}), T("A new skin is inside"),
          58.0f, kInk, false);
    SceneObject& chest = Widget(offerView, "Chest", {0.5f, 0.0f}, {0.0f, 560.0f}, {460.0f, 460.0f});
    auto& spin = chest.AddComponent<ChestAnimation>();
    spin._spinsAmount = 3;
    spin.spinOnEnable = 1.4f;
    SceneObject& face = FullScreen(chest, "ChestFace");
    Picture(face, "ui/chest.png");
    spin._face = &face;
    // Centred 260 above the card's bottom and 160 high, it reaches down to 180; the button below,
    // centred at 100 and 110 high, reaches up to 155, leaving 25 between them.
    offer._openButton = &AdButton(offerView, "OpenButton", T("OPEN"), {0.0f, -260.0f}, 560.0f, 72.0f);
    offer._openButton->sceneObject().AddComponent<UIBounce>();
    offer._noThanksButton = &PushButton(offerView, "NoThanksButton", T("NO, THANKS"), {0.5f, 1.0f},
                                        {0.0f, -100.0f}, {420.0f, 110.0f}, kPurple, 48.0f);
    offer._offerComponents = &offerView;

    SceneObject& resultView = FullScreen(card, "Result");
    SceneObject& resultRibbon = Widget(resultView, "Ribbon", {0.5f, 0.0f}, {0.0f, 10.0f}, {780.0f, 150.0f});
    Panel(resultRibbon, kMint, 75.0f);
    Label(FullScreen(resultRibbon, "Title"), T("NEW SKIN!"), 82.0f);
    SceneObject& frame = Widget(resultView, "Frame", {0.5f, 0.0f}, {0.0f, 580.0f}, {500.0f, 500.0f});
    Panel(frame, kYellow, 70.0f);
    SceneObject& won = Widget(frame, "WonSkin", {0.5f, 0.5f}, {0.0f, 0.0f}, {440.0f, 440.0f});
    // Uses Panel because Picture passes a corner radius of 0 and this one is rounded. It has no
    // sprite until ShowWinScreen sets the active skin's.
    offer._winImage = &Panel(won, kWhite, 50.0f);
    offer._winImage->preserveAspect = true;
    offer._continueButton = &PushButton(resultView, "ContinueButton", T("CONTINUE"), {0.5f, 1.0f},
                                        {0.0f, -150.0f}, {560.0f, 160.0f}, kMint, 68.0f);
    offer._continueButton->sceneObject().AddComponent<UIBounce>();
    resultView.SetActive(false);
    offer._resultComponents = &resultView;

    screen.SetActive(false);
    return screen;
}

namespace {

// Soft colour pairs (top, bottom) that sit behind the dolls without matching any doll level's colour, so
// the dolls and their level badges keep standing out; all light, so the dark rims stay readable.
constexpr glm::vec4 kLookColors[] = {
    {1.0f, 0.83f, 0.9f, 1.0f},  {0.72f, 0.8f, 1.0f, 1.0f},    // candy: pink over periwinkle
    {0.86f, 0.95f, 1.0f, 1.0f}, {0.78f, 0.93f, 0.86f, 1.0f},  // sky: pale blue over sea-foam
    {1.0f, 0.93f, 0.8f, 1.0f},  {1.0f, 0.8f, 0.78f, 1.0f},    // peach: cream over coral blush
    {0.9f, 0.86f, 1.0f, 1.0f},  {0.8f, 0.9f, 0.98f, 1.0f},    // lilac: lavender over ice
};
constexpr const char* kPatterns[] = {"ui/pattern_dots.png", "ui/pattern_hearts.png", "ui/pattern_stars.png",
                                     "ui/pattern_waves.png"};
constexpr glm::vec2 kBackdropSize{90.0f, 120.0f};
constexpr float kPatternTile = 9.0f;  // world units per pattern tile

// Repeats the texture by scaling the quad's coordinates: 90 × 120 at 9 per tile gives 10 tiles
// across and 13.33 down, so one row is cut. The texture has to repeat beyond 1 for this to work.
std::shared_ptr<engine::Mesh> TiledQuad(glm::vec2 size, float tile) {
    std::shared_ptr<engine::Mesh> quad = engine::Mesh::Quad(size);
    for (glm::vec2& uv : quad->uvs) uv *= size / tile;
    quad->Changed();
    return quad;
}

}  // namespace

SceneObject& BuildBackground(SceneObject& levelRoot) {
    SceneObject& backdrop = levelRoot.world().CreateObject("Backdrop", &levelRoot.transform());
    backdrop.transform().SetPosition(glm::vec3(0.0f, 9.0f, 30.0f));
    // Starts with the first look. The colour list is flat, with pair n at 2n and 2n + 1, and the
    // loop below hands it to the manager in that same order.
    backdrop.AddComponent<engine::MeshRenderer>(engine::Mesh::Quad(kBackdropSize),
                                                engine::Material::Backdrop(kLookColors[0], kLookColors[1]));
    SceneObject& plane = levelRoot.world().CreateObject("Pattern", &backdrop.transform());
    // Half a unit apart, the two parallel planes do not share a depth.
    plane.transform().SetLocalPosition(glm::vec3(0.0f, 0.0f, -0.5f));
    auto& manager = backdrop.AddComponent<BackgroundManager>();
    for (const glm::vec4& c : kLookColors) manager.colors.push_back(c);
    for (const char* pattern : kPatterns) {
        // At alpha 0.55 the gradient shows through the pattern, which is why the blend mode below
        // has to be transparent.
        auto material = engine::Material::Unlit(glm::vec4(1.0f, 1.0f, 1.0f, 0.55f));
        material->SetTexture(pattern);
        material->SetBlend(engine::BlendMode::Transparent);
        material->renderQueue = -900;  // just in front of the gradient, behind everything else
        manager.patterns.push_back(material);
    }
    // Comes after the loop because it takes patterns[0] as the starting material, which must exist
    // by then.
    manager._plane = &plane.AddComponent<engine::MeshRenderer>(TiledQuad(kBackdropSize, kPatternTile),
                                                               manager.patterns[0]);
    return backdrop;
}

}  // namespace dolljar::menus
