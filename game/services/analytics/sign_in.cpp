// sign_in.cpp - the unavailable and scripted providers.
#include "game/services/analytics/sign_in.h"

#include <memory>

#include "engine/object/world.h"

namespace game {

// Gives a world without a sign-in provider the unavailable one, and lets the scripted one hold its
// callbacks until FinishInit, ShowOwnScreens or AnswerLogin runs them.
SignInProvider& SignInProvider::Of(engine::World& world) {
  if (auto* provider = world.FindService<SignInProvider>()) return *provider;
  return *world.SetService<SignInProvider>(std::make_unique<UnavailableSignIn>());
}

void ScriptedSignIn::Init(InitCallback onInitialized, ShownCallback onShown) {
  onInitialized_ = std::move(onInitialized);
  onShown_ = std::move(onShown);
}

void ScriptedSignIn::LogIn(const std::vector<std::string>& permissions, LoginCallback callback) {
  askedPermissions = permissions;
  pendingLogin_ = std::move(callback);
}

void ScriptedSignIn::FinishInit(bool succeeded) {
  initialized_ = succeeded;
  if (onInitialized_) onInitialized_(succeeded);
}

void ScriptedSignIn::ShowOwnScreens(bool gameShown) {
  if (onShown_) onShown_(gameShown);
}

void ScriptedSignIn::AnswerLogin(const SignInResult& result) {
  loggedIn_ = result.loggedIn;
  // Taken out before the call, so a callback that asks for another login keeps its new pending
  // one, and a repeated answer finds nothing to run.
  LoginCallback callback = std::move(pendingLogin_);
  pendingLogin_ = nullptr;
  if (callback) callback(result);
}

}  // namespace game
