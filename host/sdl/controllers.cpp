#include "host/sdl/controllers.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace host::sdl {
namespace {

// The pointer moves this often while a stick is pushed.
constexpr Nanos kTickPeriod = kSecond / 60;
// A stall of the wall clock moves it no further than this.
constexpr Nanos kLongestTick = 50 * kMillisecond;
// While a controller is open, SDL looks at it this often: a controller's
// buttons do not wake the window as the mouse's do.
constexpr Nanos kPadLook = 4 * kMillisecond;
// After the system's input devices changed, SDL looks for controllers this
// often for a while: a device is usable a moment after it appears.
constexpr Nanos kDeviceLook = 100 * kMillisecond;
constexpr Nanos kDeviceLookTime = 3 * kSecond;
// The settable buttons in SDL's terms, by ControllerButton.
constexpr std::array<SDL_GameControllerButton, kControllerButtons> kSdlButtons{
    SDL_CONTROLLER_BUTTON_A,
    SDL_CONTROLLER_BUTTON_B,
    SDL_CONTROLLER_BUTTON_X,
    SDL_CONTROLLER_BUTTON_Y,
    SDL_CONTROLLER_BUTTON_BACK,
    SDL_CONTROLLER_BUTTON_START,
    SDL_CONTROLLER_BUTTON_LEFTSHOULDER,
    SDL_CONTROLLER_BUTTON_RIGHTSHOULDER,
    SDL_CONTROLLER_BUTTON_LEFTSTICK,
    SDL_CONTROLLER_BUTTON_RIGHTSTICK};

}  // namespace

Controllers::Controllers(PointerMoves& moves, const ButtonUses& uses, std::function<void(Key)> type)
    : moves_(moves), type_(std::move(type)) {
  for (const std::string& use : uses) actions_.push_back(buttonAction(use));
  // Told when devices come and go, SDL need not look for them on its own.
  if (devices_.watching()) SDL_SetHint(SDL_HINT_AUTO_UPDATE_JOYSTICKS, "0");
  ready_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
  if (!ready_) return;
  for (int i = 0; i < SDL_NumJoysticks(); ++i) open(i);
}

Controllers::~Controllers() {
  for (const Pad& pad : pads_) SDL_GameControllerClose(pad.controller);
  if (ready_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void Controllers::open(int deviceIndex) {
  if (!SDL_IsGameController(deviceIndex)) return;
  const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
  for (const Pad& pad : pads_) {
    if (pad.id == id) return;  // told again, as SDL does for those present at start
  }
  SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
  if (controller != nullptr) pads_.push_back(Pad{controller, id});
}

void Controllers::close(SDL_JoystickID id) {
  const auto pad =
      std::find_if(pads_.begin(), pads_.end(), [id](const Pad& p) { return p.id == id; });
  if (pad == pads_.end()) return;
  if (pad->clicking) moves_.release();
  SDL_GameControllerClose(pad->controller);
  pads_.erase(pad);
}

void Controllers::button(SDL_JoystickID id, int button, bool down) {
  const auto pad =
      std::find_if(pads_.begin(), pads_.end(), [id](const Pad& p) { return p.id == id; });
  if (pad == pads_.end()) return;
  // The D-pad moves a cell a press.
  if (down) {
    switch (button) {
      case SDL_CONTROLLER_BUTTON_DPAD_UP:
        return moves_.step(0, -1);
      case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
        return moves_.step(0, 1);
      case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
        return moves_.step(-1, 0);
      case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
        return moves_.step(1, 0);
      default:
        break;
    }
  }
  const auto settable = std::find(kSdlButtons.begin(), kSdlButtons.end(), button);
  if (settable == kSdlButtons.end()) return;
  const ButtonAction& action = actions_[static_cast<std::size_t>(settable - kSdlButtons.begin())];
  if (action.click) {
    if (down == pad->clicking) return;
    pad->clicking = down;
    if (down) {
      moves_.press();
    } else {
      moves_.release();
    }
  } else if (action.key && down) {
    type_(*action.key);
  }
}

bool Controllers::handle(const SDL_Event& event) {
  if (devices_.tells(event)) {
    devicesChanged_ = true;
    return true;
  }
  switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED:
      open(event.cdevice.which);
      return true;
    case SDL_CONTROLLERDEVICEREMOVED:
      close(event.cdevice.which);
      return true;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      button(event.cbutton.which, event.cbutton.button, event.type == SDL_CONTROLLERBUTTONDOWN);
      return true;
    case SDL_CONTROLLERAXISMOTION: {
      // A stick pushed from its middle starts its moves at the next tick.
      double x = 0, y = 0;
      const bool pushed = speed(x, y);
      starting_ = starting_ || (pushed && !moving_);
      moving_ = pushed;
      return true;
    }
    case SDL_CONTROLLERDEVICEREMAPPED:
      return true;
    default:
      return false;
  }
}

bool Controllers::speed(double& x, double& y) const {
  x = y = 0;
  for (const Pad& pad : pads_) {
    const double sx =
        SDL_GameControllerGetAxis(pad.controller, SDL_CONTROLLER_AXIS_LEFTX) / 32767.0;
    const double sy =
        SDL_GameControllerGetAxis(pad.controller, SDL_CONTROLLER_AXIS_LEFTY) / 32767.0;
    const StickSpeed v = stickSpeed(sx, sy);
    x += v.x;
    y += v.y;
  }
  return x != 0 || y != 0;
}

void Controllers::look(Nanos wall) {
  if (!ready_) return;
  if (devicesChanged_) {
    devicesChanged_ = false;
    lookUntil_ = wall + kDeviceLookTime;
  } else if (pads_.empty() && lastLook_ >= lookUntil_) {
    return;
  }
  lastLook_ = wall;
  // Controllers' events go into SDL's queue; the sticks' state is read below.
  SDL_JoystickUpdate();
}

Nanos Controllers::nextLook() const {
  if (devicesChanged_) return lastLook_;
  if (!pads_.empty()) return lastLook_ + kPadLook;
  // Once more at the end of the while.
  return lastLook_ < lookUntil_ ? std::min(lastLook_ + kDeviceLook, lookUntil_) : kForever;
}

void Controllers::tick(Nanos wall, bool still) {
  look(wall);
  double x = 0, y = 0;
  const bool wasMoving = moving_ && !starting_;
  moving_ = speed(x, y);
  starting_ = false;
  if (!moving_ || !wasMoving || still) {
    lastTick_ = wall;
    return;
  }
  if (wall - lastTick_ < kTickPeriod) return;
  const double seconds =
      static_cast<double>(std::min(wall - lastTick_, kLongestTick)) / static_cast<double>(kSecond);
  lastTick_ = wall;
  moves_.moveBy(x * seconds, y * seconds);
}

Nanos Controllers::nextTick() const {
  return moving_ ? lastTick_ + kTickPeriod : kForever;
}

}  // namespace host::sdl
