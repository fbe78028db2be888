// ads.cpp - the facade.
#include "game/services/ads/ads.h"

#include "engine/log/log.h"
#include "engine/object/world.h"
#include "engine/platform/device.h"
#include "game/services/ads/house_ad_network.h"

namespace game {

// Passes ad requests on to the one mediation registered for a world and settles what happens when
// there is none. Of makes the facade on first use, while Find only looks and may give null. Init
// has to come before Show can display anything, and MakeNetwork supplies the network for the
// mediation being built.
Ads& Ads::Of(engine::World& world) {
  if (Ads* ads = world.FindService<Ads>()) return *ads;
  return *world.SetService(std::make_unique<Ads>(world));
}

Ads* Ads::Find(const engine::World& world) { return world.FindService<Ads>(); }

void Ads::Init(std::unique_ptr<IAdsMediation> mediation) {
  if (mediation_) {
    engine::Log::Info("Ads: a mediation is registered already; the new one is dropped");
    return;
  }
  mediation_ = std::move(mediation);
}

void Ads::Show(AdType adType) {
  if (mediation_) mediation_->Show(adType);
}

// With no onClosed to call, a caller of this form hears nothing when no mediation is registered.
void Ads::Show(AdType adType, Action onCompleted) { Show(adType, std::move(onCompleted), nullptr); }

void Ads::Show(AdType adType, Action onCompleted, Action onClosed) {
  if (!mediation_) {
    // Nothing will ever show: the caller hears the end now, so nothing waits for good.
    if (onClosed) onClosed();
    return;
  }
  mediation_->Show(adType, std::move(onCompleted), std::move(onClosed));
}

void Ads::HideBanner() {
  if (mediation_) mediation_->HideBanner();
}

void Ads::ShowDebug() {
  if (mediation_) mediation_->ShowDebug();
}

bool Ads::Loaded(AdType adType) const {
  // Reachability is asked first, so even a loaded ad counts as not loaded while offline.
  const engine::Device* device = world_.FindService<engine::Device>();
  if (!device || !device->IsNetworkReachable()) return false;
  return mediation_ && mediation_->Loaded(adType);
}

std::unique_ptr<AdNetwork> Ads::MakeNetwork() {
  // A factory may return null; the house network then steps in, so the result is never null.
  if (networkFactory_)
    if (std::unique_ptr<AdNetwork> network = networkFactory_(world_)) return network;
  return std::make_unique<HouseAdNetwork>(world_);
}

}  // namespace game
