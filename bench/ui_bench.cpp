// Layout and batching of a HUD-sized interface: about 300 controls and 2,000 glyphs.
//
// Reported per frame: time, draw commands, vertices, and heap allocations (counted by the
// replaced global operator new). Goals: at most 1 ms, at most 20 draw commands, and no
// allocation in a frame in which no text changed.
#include <benchmark/benchmark.h>

#include <string>

#include <fmt/format.h>

#include "engine/log/log.h"
#include "engine/object/world.h"
#include "engine/ui/ui_components.h"
#include "tests/support/allocation_counter.h"

namespace engine {
namespace {

// ---- the interface -----------------------------------------------------------------------

struct Hud {
  World world;
  // Bound to the world above, so world must stay declared first: members are initialised in
  // declaration order.
  UiSystem& ui = UiSystem::Get(world);
  SceneObject* canvas = nullptr;
  std::vector<Label*> counters;  // the wallet numbers that change every frame in play
  std::vector<Slider*> bars;
  Image* dial = nullptr;
  // Filled by Text with each label it makes; the four in counters are in here as well.
  std::vector<Label*> labels;
  // Counted by Node, plus one for the canvas, which is made without it. A row calls Node nine
  // times, directly or through Text, so the 30 rows bring 270 of the 307 controls.
  int controls = 0;

  // Visible characters in all labels.
  int Glyphs() {
    // Works on the parsed code points rather than the source string, so a character of several
    // bytes counts once.
    int n = 0;
    for (Label* label : labels)
      for (uint32_t cp : label->Parsed().codepoints)
        if (cp != ' ' && cp != '\n') ++n;
    return n;
  }

  // Places one rectangle by anchors, pivot, position and size, and counts it. Where the two
  // anchors differ on an axis, the size is added to the stretched span: {-80, 0} between {0, 0}
  // and {1, 1} means 80 narrower than the parent.
  SceneObject* Node(const std::string& name, SceneObject* parent, glm::vec2 anchorMin, glm::vec2 anchorMax,
                    glm::vec2 position, glm::vec2 size, glm::vec2 pivot = {0.0f, 0.0f}) {
    SceneObject* object = world.CreateObject(name, parent);
    UiTransform& t = UiTransform::Of(*object);
    t.SetAnchors(anchorMin, anchorMax);
    t.SetPivot(pivot);
    t.SetAnchoredPosition(position);
    t.SetSizeDelta(size);
    ++controls;
    return object;
  }
  Image* Picture(SceneObject* object, glm::vec4 color, float radius = 0.0f) {
    Image* image = object->AddComponent<Image>();
    image->SetColor(color);
    image->SetCornerRadius(radius);
    return image;
  }
  // The label gets a node of its own, stretched over the parent with 8 units free at the left and
  // right. With fit the font may shrink to half the given size, so a counter asked for at 44
  // ranges from 22 to 44.
  Label* Text(SceneObject* parent, const std::string& text, float size, UiAlignment alignment, bool fit = false) {
    SceneObject* object = Node("Text", parent, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    UiTransform::Of(*object).Stretch({8, 0}, {-8, 0});
    Label* label = object->AddComponent<Label>();
    label->SetText(text);
    label->SetFontSize(size);
    label->SetAlignment(alignment);
    label->SetAutoSize(fit);
    label->SetSizeRange(size * 0.5f, size);
    labels.push_back(label);
    return label;
  }

  // Builds the whole tree and steps it twice. The benchmarks construct a Hud before they read the
  // allocation count and start their loop, so none of this setup is measured.
  explicit Hud(glm::vec2 screen) {
    Log::SetStandardErrorEnabled(false);
    ui.SetScreenSize(screen);
    canvas = world.CreateObject("Canvas");
    canvas->AddComponent<Canvas>();
    ++controls;

    // Top bar: four counters with an icon each, a progress bar with the year, a day dial.
    SceneObject* top = Node("Top", canvas, {0, 0}, {1, 0}, {0, 0}, {0, 220});
    Picture(top, {0.1f, 0.12f, 0.16f, 0.85f});
    const char* names[] = {"Coins", "Diamonds", "Tickets", "NoAds"};
    for (int i = 0; i < 4; ++i) {
      // Chips start 260 apart and are 240 wide, which leaves gaps of 20.
      SceneObject* chip = Node(names[i], top, {0, 0}, {0, 0}, {20.0f + 260 * i, 20}, {240, 80});
      Picture(chip, {0, 0, 0, 0.4f}, 40);
      // Anchor and pivot both at half height centre the icon vertically in the chip. The radius of
      // 30 is half of its 60, which makes it a circle.
      Picture(Node("Icon", chip, {0, 0.5f}, {0, 0.5f}, {10, 0}, {60, 60}, {0, 0.5f}), {1, 0.8f, 0.2f, 1}, 30);
      SceneObject* value = Node("Value", chip, {0, 0}, {1, 1}, {40, 0}, {-80, 0});
      counters.push_back(Text(value, "1.25M", 44, UiAlignment::Right, true));
    }
    SceneObject* year = Node("Year", top, {0, 0}, {1, 0}, {0, 120}, {-40, 60}, {0.5f, 0});
    UiTransform::Of(*year).SetAnchoredPosition({0, 120});
    Picture(year, {0, 0, 0, 0.5f}, 30);
    bars.push_back(year->AddComponent<Slider>());
    SceneObject* yearFill = Node("Fill", year, {0, 0}, {0.5f, 1}, {0, 0}, {0, 0});
    // back() is the slider pushed just above, so the fill must be attached before another bar is
    // added.
    bars.back()->SetFillImage(Picture(yearFill, {0.3f, 0.8f, 0.4f, 1}, 30));
    Text(year, "Year 476 BC, Stone Age", 36, UiAlignment::Center);
    dial = Picture(Node("Dial", top, {1, 0}, {1, 0}, {-20, 20}, {90, 90}, {1, 0}), {1, 0.9f, 0.4f, 1}, 45);
    dial->SetFillMethod(FillMethod::Radial);

    // The upgrade list: 30 rows in a scroll view, each with ten controls and 60 glyphs.
    SceneObject* list = Node("List", canvas, {0, 0}, {1, 1}, {0, 240}, {0, -480});
    // These offsets settle the final rectangle: at 720 x 1280 it is 680 wide and 800 high, between
    // the 220 high top bar and the 200 high tabs.
    UiTransform::Of(*list).SetOffsets({20, 240}, {-20, -240});
    Picture(list, {0.95f, 0.93f, 0.88f, 1}, 24);
    list->AddComponent<ScrollView>();
    SceneObject* content = Node("Content", list, {0, 0}, {1, 0}, {0, 0}, {0, 0});
    VerticalLayout* layout = content->AddComponent<VerticalLayout>();
    // The content node starts with height 0 and takes its height from its rows: 30 of 42, 29 gaps
    // of 4 and 20 of padding make 1396, more than the 800 of the list, so there is something to
    // scroll.
    layout->SetFitHeight(true);
    layout->SetSpacing(4);
    layout->SetPadding({10, 10, 10, 10});
    for (int i = 0; i < 30; ++i) {
      SceneObject* row = Node(fmt::format("Row{}", i), content, {0, 0}, {0, 0}, {0, 0}, {0, 42});
      Picture(row, {1, 1, 1, 1}, 12);
      Picture(Node("Icon", row, {0, 0.5f}, {0, 0.5f}, {6, 0}, {34, 34}, {0, 0.5f}), {0.4f, 0.6f, 0.9f, 1}, 8);
      SceneObject* name = Node("Name", row, {0, 0}, {0.6f, 1}, {44, 0}, {-44, 0});
      Text(name, fmt::format("<b>Fishing hut {}</b> earns 1.2K/sec<br>Next upgrade: <color=#208020>2.4K/sec</color> at level {}", i,
                             i % 50 + 1),
           17, UiAlignment::Left);
      SceneObject* buy = Node("Buy", row, {1, 0}, {1, 1}, {-4, 0}, {180, -6}, {1, 0.5f});
      Picture(buy, {0.9f, 0.7f, 0.1f, 1}, 16);
      buy->AddComponent<Button>();
      // The price is padded to five characters, so 100 in row 0 and 1173 in row 29 give strings of
      // equal length.
      Text(buy, fmt::format("Buy {:5}", 100 + i * 37), 20, UiAlignment::Center);
      SceneObject* level = Node("Level", row, {0.6f, 0.2f}, {1, 0.8f}, {0, 0}, {-200, 0});
      Picture(level, {0.85f, 0.85f, 0.85f, 1}, 10);
      bars.push_back(level->AddComponent<Slider>());
      bars.back()->SetFillImage(Picture(Node("Fill", level, {0, 0}, {0.5f, 1}, {0, 0}, {0, 0}), {0.2f, 0.7f, 0.3f, 1}, 10));
      Text(level, fmt::format("Lv {}/25", i % 25), 16, UiAlignment::Center);
    }

    // Bottom tabs.
    SceneObject* tabs = Node("Tabs", canvas, {0, 1}, {1, 1}, {0, 0}, {0, 200}, {0.5f, 1});
    Picture(tabs, {0.1f, 0.12f, 0.16f, 0.9f});
    GridLayout* grid = tabs->AddComponent<GridLayout>();
    grid->SetCellSize({170, 170});
    grid->SetSpacing({8, 0});
    grid->SetColumns(6);
    grid->SetChildAlignment(UiAlignment::Center);
    for (int i = 0; i < 6; ++i) {
      // Position and size stay zero because the grid places its children by cell size.
      SceneObject* tab = Node(fmt::format("Tab{}", i), tabs, {0, 0}, {0, 0}, {0, 0}, {0, 0});
      Picture(tab, {0.25f, 0.3f, 0.4f, 1}, 20);
      tab->AddComponent<Button>();
      Text(tab, "Island", 30, UiAlignment::Bottom);
    }
    world.Step(1.0 / 60);  // first layout and glyph baking
    world.Step(1.0 / 60);
  }
};

// Reads the draw list left by the last step, so commands and vertices describe the final frame,
// not an average. Allocations are divided by the iterations: 500 over 100 frames show as 5. The
// caller takes the difference before this body runs, so allocations made here for the counters are
// not included.
void Report(benchmark::State& state, Hud& hud, long long allocationsMeasured) {
  const UiDrawList& list = hud.ui.DrawList();
  state.counters["controls"] = hud.controls;
  state.counters["glyphs"] = hud.Glyphs();
  state.counters["draw_commands"] = static_cast<double>(list.commands.size());
  state.counters["vertices"] = static_cast<double>(list.vertices.size());
  state.counters["allocs_per_frame"] =
      benchmark::Counter(static_cast<double>(allocationsMeasured), benchmark::Counter::kAvgIterations);
}

// Nothing changes: layout is skipped everywhere, the draw list is rebuilt from caches.
void BM_SteadyFrame(benchmark::State& state) {
  Hud hud({720, 1280});
  const long long before = support::AllocationCount();
  for (auto _ : state) hud.world.Step(1.0 / 60);
  Report(state, hud, support::AllocationCount() - before);
}
BENCHMARK(BM_SteadyFrame)->Unit(benchmark::kMicrosecond);

// A frame of play: the four counters count up, the bars and the dial move, a row pops.
void BM_FrameWithChangingNumbers(benchmark::State& state) {
  Hud hud({720, 1280});
  std::string text;
  text.reserve(32);
  long long frame = 0;
  const long long before = support::AllocationCount();
  for (auto _ : state) {
    ++frame;
    for (size_t i = 0; i < hud.counters.size(); ++i) {
      // Frame 1 gives "101.1K" to "104.1K". The whole part runs from 100 to 999 and then wraps, so
      // the text keeps its length. Formatting is inside the loop, so its time and any allocation
      // count towards the frame.
      text = fmt::format("{}.{}K", 100 + (frame + i) % 900, frame % 10);
      hud.counters[i]->SetText(text);
    }
    // Neighbouring bars are 0.01 apart and wrap from 0.99 to 0.
    for (size_t i = 0; i < hud.bars.size(); ++i) hud.bars[i]->SetNormalizedValue(((frame + i) % 100) / 100.0f);
    hud.dial->SetFillAmount((frame % 200) / 200.0f);
    // The scale climbs from 1.00 to 1.09 and starts over every ten frames. The path lookup is
    // repeated each time and is part of the measured cost.
    hud.canvas->Find("List/Content/Row3")->SetLocalScale(1.0f + (frame % 10) * 0.01f);
    hud.world.Step(1.0 / 60);
  }
  Report(state, hud, support::AllocationCount() - before);
}
BENCHMARK(BM_FrameWithChangingNumbers)->Unit(benchmark::kMicrosecond);

// The window is resized every frame: every rectangle and every text is laid out again.
void BM_FullRelayout(benchmark::State& state) {
  Hud hud({720, 1280});
  bool wide = false;
  const long long before = support::AllocationCount();
  for (auto _ : state) {
    // The Hud was built at 720 wide, so flipping first makes the very first measured frame 760 and
    // every later one a change too.
    wide = !wide;
    hud.ui.SetScreenSize(wide ? glm::vec2(760, 1280) : glm::vec2(720, 1280));
    hud.world.Step(1.0 / 60);
  }
  Report(state, hud, support::AllocationCount() - before);
}
BENCHMARK(BM_FullRelayout)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace engine
