// register_features_components.cpp - each feature directory's components, under the names
// scene files give them. A feature adds its own registration function here as it arrives.
#include "game/features/battle_pass/register_battle_pass_components.h"
#include "game/features/boosters/register_boosters_components.h"
#include "game/features/clock/register_clock_components.h"
#include "game/features/daily_rewards/register_daily_rewards_components.h"
#include "game/features/hidden_objects/register_hidden_objects_components.h"
#include "game/features/locations/register_locations_components.h"
#include "game/features/production/register_production_components.h"
#include "game/features/random_rewards/register_random_rewards_components.h"
#include "game/features/random_tasks/register_random_tasks_components.h"
#include "game/features/register_features_components.h"
#include "game/features/review/register_review_components.h"
#include "game/features/saves/register_saves_components.h"
#include "game/features/settings/register_settings_components.h"
#include "game/features/shop/register_shop_components.h"
#include "game/features/skins/register_skins_components.h"
#include "game/features/spinner/register_spinner_components.h"
#include "game/features/statistics/register_statistics_components.h"
#include "game/features/tasks/register_tasks_components.h"
#include "game/features/time_travel/register_time_travel_components.h"
#include "game/features/treasure/register_treasure_components.h"
#include "game/features/tutorial/register_tutorial_components.h"

#include "engine/scene/component_registry.h"

namespace game {

// Gathers the component types of the feature directories by handing one registry reference to a
// function per feature, in turn. Nothing is returned or kept here: the registry is the sole state
// the calls share. The random tasks, review and saves functions do no more than pair scene-file
// names with classes. A feature whose call is left out of the list has its names unknown to the
// registry, however complete its own directory is.
void RegisterFeaturesComponents(engine::ComponentRegistry& registry) {
  RegisterLocationsComponents(registry);
  RegisterClockComponents(registry);
  RegisterShopComponents(registry);
  RegisterDailyRewardsComponents(registry);
  RegisterTasksComponents(registry);
  // One call may bring several names: this one registers both the handler and the window of its
  // feature. A new component in an existing directory therefore belongs in that directory's own
  // function and needs no new line here.
  RegisterRandomTasksComponents(registry);
  RegisterSpinnerComponents(registry);
  RegisterBoostersComponents(registry);
  RegisterTimeTravelComponents(registry);
  RegisterProductionComponents(registry);
  RegisterRandomRewardsComponents(registry);
  RegisterTreasureComponents(registry);
  RegisterBattlePassComponents(registry);
  RegisterHiddenObjectsComponents(registry);
  RegisterSkinsComponents(registry);
  RegisterSettingsComponents(registry);
  RegisterTutorialComponents(registry);
  RegisterReviewComponents(registry);
  RegisterSavesComponents(registry);
  RegisterStatisticsComponents(registry);
}

}  // namespace game
