// production_bars_controller.h - makes, places and picks the production bars of a location.
//
// The economy core reaches it through the ProductionBars seam (game/core/feature_operations.h):
// a hand-collected group with a level asks for its bar at load and after each level-up
// (InstantiateUIInfo, which also refreshes the payout shown), collects once at once after
// buying automatic collection (TakeReward), and the controller's skip schedule asks for an
// offer (StartShowSkipLevel).
//
// A bar is made from the group's "_productionBarPrefab", or this component's "barTemplate"
// when the group names none, and named "ProductionBar" + the group's name without spaces
// ("ProductionBarShamanhut"). It goes under this object when it is a canvas (location 1 gives
// it one beneath the HUD, so a bar never covers the interface), else under the screen-space
// canvas's island labels (SSCScript). Each frame it sits over the group's
// _forNonAutoColectingPoint (the group itself when that is not authored), hidden while the
// point is behind the camera or off the screen.
//
// The skip offer goes to a bar picked uniformly among the groups that have one and a level
// (automatic groups have no bar, so they are never asked); when the pick can't offer it, the
// call says so and the controller waits again.
//
// Authored fields: "barTemplate" (default "ui/ProductionBar").
#pragma once

#include <string>
#include <vector>

#include "engine/core/handle.h"
#include "engine/object/component.h"
#include "game/core/feature_operations.h"

namespace game {

class ProductionUIHandler;

class ProductionBarsController : public engine::Component, public ProductionBars {
 public:
  std::string barTemplate = "ui/ProductionBar";

  // ---- ProductionBars ----
  void InstantiateUIInfo(GroupHandler& group) override;
  void TakeReward(GroupHandler& group, bool withEffect) override;
  bool StartShowSkipLevel(float duration) override;

  // The group's bar; null before its first stage (or for an automatic group).
  ProductionUIHandler* BarOf(const GroupHandler& group) const;
  size_t BarCount() const { return _bars.size(); }

  void Load(engine::Fields& fields) override;

 protected:
  void OnLateFrame() override;

 private:
  struct Bar {
    engine::Handle<GroupHandler> group;
    engine::Handle<ProductionUIHandler> bar;
  };
  ProductionUIHandler* MakeBar(GroupHandler& group);

  std::vector<Bar> _bars;
  std::vector<ProductionUIHandler*> _candidates;  // reused by each skip pick
};

}  // namespace game
