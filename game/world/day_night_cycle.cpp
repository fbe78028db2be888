// day_night_cycle.cpp - the 200 s day and night cycle of a location.
#include "game/world/day_night_cycle.h"

#include <cmath>

#include <fmt/format.h>
#include <glm/glm.hpp>

#include "engine/log/log.h"
#include "engine/object/world.h"
#include "engine/render/palette.h"
#include "engine/render/render_settings.h"
#include "engine/scene/fields.h"
#include "engine/sky/sky.h"
#include "game/core/event_handler.h"
#include "game/core/feature_operations.h"
#include "game/core/game_controller.h"

namespace game {

namespace {

constexpr double kDayEventDelay = 1.0;    // after a change to day, the day check
constexpr double kNightEventDelay = 1.5;  // after a change to night, the night check
constexpr float kDayHour = 13.5f;         // where the sky's transition goes for day and for night
constexpr float kNightHour = 24.0f;

void SetFogColor(engine::World& world, int r, int g, int b) {
  engine::RenderSettings* settings = world.FindService<engine::RenderSettings>();
  if (!settings || !settings->fogEnabled) return;
  settings->fogColor = engine::SrgbToLinear(glm::vec3(r, g, b) / 255.0f);
}

GameUIOperations* HudOf(const engine::Handle<GameController>& controller) {
  const GameController* game = controller.Get();
  return game ? game->UI() : nullptr;
}

}  // namespace

void DayNightCycle::Load(engine::Fields& f) {
  f.Ref("sky", _skyController);
  f.Ref("gameController", gameController);
}

void DayNightCycle::OnCreate() {
  engine::World& world = GetWorld();
  if (!_skyController)
    if (auto* sky = world.FindFirst<engine::Sky>(true)) _skyController = sky->HandleAs<engine::Sky>();
  if (!gameController)
    if (auto* game = world.FindFirst<GameController>(true)) gameController = game->HandleAs<GameController>();
}

void DayNightCycle::OnStart() {
  const DeveloperPanel* panel = FindFeature<DeveloperPanel>(GetWorld());
  if (!panel || !panel->IsOn()) _dayTimer = InvokeRepeating(kDayLength, kDayLength, [this] { ChangeTimeOfDay(); });
  if (GameUIOperations* ui = HudOf(gameController)) ui->DoDayTimeSlider(kDayLength, isDay);
}

void DayNightCycle::ChangeTimeOfDay() {
  if (!needChangingDay) return;
  isDay = !isDay;
  if (GameUIOperations* ui = HudOf(gameController)) ui->DoDayTimeSlider(kDayLength, isDay);
  // The sky turns twice as fast as the check that follows, so the check finds the new hour.
  if (engine::Sky* sky = _skyController.Get())
    sky->TransitionOver(isDay ? kDayHour : kNightHour,
                        static_cast<float>((isDay ? kDayEventDelay : kNightEventDelay) / 2.0));
  if (isDay)
    Invoke(kDayEventDelay, [this] { OnDayStartEvent(); });
  else
    Invoke(kNightEventDelay, [this] { OnNightStartEvent(); });
}

void DayNightCycle::JumpToHour(float hour) {
  if (!std::isfinite(hour)) {
    engine::Log::Error(fmt::format("DayNightCycle: can't jump to the hour {}", hour));
    return;
  }
  const float wrapped = engine::WrapHour(hour);
  isDay = IsDayHour(wrapped);
  if (engine::Sky* sky = _skyController.Get()) sky->SetHour(wrapped);
  if (GameUIOperations* ui = HudOf(gameController)) ui->DoDayTimeSlider(kDayLength, isDay);
  if (isDay)
    OnDayStartEvent();
  else
    OnNightStartEvent();
}

void DayNightCycle::OnDayStartEvent() {
  if (const engine::Sky* sky = _skyController.Get(); sky && (sky->Hour() < 6.0f || sky->Hour() > 17.0f)) return;
  SetFogColor(GetWorld(), 109, 242, 253);
  EventHandler::Of(GetWorld()).OnDayEvent();
}

void DayNightCycle::OnNightStartEvent() {
  if (const engine::Sky* sky = _skyController.Get(); sky && sky->Hour() < 18.0f && sky->Hour() > 5.0f) return;
  SetFogColor(GetWorld(), 23, 134, 191);
  EventHandler::Of(GetWorld()).OnNightEvent();
}

}  // namespace game
