// sign_in.h - the optional social sign-in, behind a small interface.
//
//   SignInProvider& provider = SignInProvider::Of(world);   // the desktop's: not available
//   provider.Init(onInitialized, onGameShown);
//   provider.LogIn({"public_profile", "email", "user_friends"}, [](const SignInResult& r) {...});
//
// The phone's sign-in SDK is not here. UnavailableSignIn is this machine's answer: it never
// initialises, and a login ends at once as cancelled. ScriptedSignIn lets a test answer every
// step by hand: the initialisation, the service's own screens hiding the game, the login.
// A test puts its provider in the world before the analytics handler is made:
//   world.SetService<SignInProvider>(std::make_unique<ScriptedSignIn>());
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class World;
}

namespace game {

struct SignInResult {
  bool loggedIn = false;
  std::string userId;                    // personal: never logged
  std::vector<std::string> permissions;  // granted ones
};

class SignInProvider {
 public:
  using InitCallback = std::function<void(bool succeeded)>;
  // The service's screens hide the game (false) and show it again (true).
  using ShownCallback = std::function<void(bool gameShown)>;
  using LoginCallback = std::function<void(const SignInResult& result)>;

  virtual ~SignInProvider() = default;

  // The world's provider; made (UnavailableSignIn) on first use.
  static SignInProvider& Of(engine::World& world);

  virtual bool Available() const = 0;
  virtual bool IsInitialized() const = 0;
  virtual void Init(InitCallback onInitialized, ShownCallback onShown) = 0;
  virtual void ActivateApp() = 0;
  virtual void LogIn(const std::vector<std::string>& permissions, LoginCallback callback) = 0;
  virtual void LogOut() = 0;
};

class UnavailableSignIn final : public SignInProvider {
 public:
  bool Available() const override { return false; }
  bool IsInitialized() const override { return false; }
  void Init(InitCallback, ShownCallback) override {}
  void ActivateApp() override {}
  // Cancelled at once: there is nobody to ask.
  void LogIn(const std::vector<std::string>&, LoginCallback callback) override {
    if (callback) callback(SignInResult{});
  }
  void LogOut() override {}
};

class ScriptedSignIn final : public SignInProvider {
 public:
  bool Available() const override { return true; }
  bool IsInitialized() const override { return initialized_; }
  void Init(InitCallback onInitialized, ShownCallback onShown) override;
  void ActivateApp() override { ++activations; }
  void LogIn(const std::vector<std::string>& permissions, LoginCallback callback) override;
  void LogOut() override { ++logouts; loggedIn_ = false; }

  // ---- the test's hand ----
  void FinishInit(bool succeeded);
  void ShowOwnScreens(bool gameShown);
  void AnswerLogin(const SignInResult& result);
  void SetInitialized(bool initialized) { initialized_ = initialized; }

  std::vector<std::string> askedPermissions;
  int activations = 0;
  int logouts = 0;

 private:
  bool initialized_ = false;
  bool loggedIn_ = false;
  InitCallback onInitialized_;
  ShownCallback onShown_;
  LoginCallback pendingLogin_;
};

}  // namespace game
