#include "host/sdl/controllers.hpp"

#include <algorithm>
#include <optional>

namespace host::sdl {
namespace {

// While a controller is open, SDL looks at it this often: a controller's
// buttons do not wake the window as the mouse's do.
constexpr Nanos kPadLook = 4 * kMillisecond;
// After the system's input devices changed, SDL looks for controllers this
// often for a while: a device is usable a moment after it appears.
constexpr Nanos kDeviceLook = 100 * kMillisecond;
constexpr Nanos kDeviceLookTime = 3 * kSecond;

// An SDL button as the front ends name it; none for those the game does not use.
std::optional<ControllerButton> padButton(int button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_A:
      return ControllerButton::a;
    case SDL_CONTROLLER_BUTTON_B:
      return ControllerButton::b;
    case SDL_CONTROLLER_BUTTON_X:
      return ControllerButton::x;
    case SDL_CONTROLLER_BUTTON_Y:
      return ControllerButton::y;
    case SDL_CONTROLLER_BUTTON_BACK:
      return ControllerButton::back;
    case SDL_CONTROLLER_BUTTON_START:
      return ControllerButton::start;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
      return ControllerButton::leftShoulder;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
      return ControllerButton::rightShoulder;
    case SDL_CONTROLLER_BUTTON_LEFTSTICK:
      return ControllerButton::leftStick;
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK:
      return ControllerButton::rightStick;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
      return ControllerButton::dpadUp;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
      return ControllerButton::dpadDown;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
      return ControllerButton::dpadLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
      return ControllerButton::dpadRight;
    default:
      return std::nullopt;
  }
}

}  // namespace

Controllers::Controllers(PointerMoves& moves, const ButtonUses& uses, std::function<void(Key)> type)
    : input_(moves, std::move(type)) {
  input_.setButtonUses(uses);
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
  input_.gone(id);
  SDL_GameControllerClose(pad->controller);
  pads_.erase(pad);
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
    case SDL_CONTROLLERBUTTONUP: {
      const SDL_JoystickID id = event.cbutton.which;
      const bool known =
          std::any_of(pads_.begin(), pads_.end(), [id](const Pad& p) { return p.id == id; });
      const auto button = padButton(event.cbutton.button);
      if (known && button) input_.button(id, *button, event.type == SDL_CONTROLLERBUTTONDOWN);
      return true;
    }
    case SDL_CONTROLLERAXISMOTION:
      readSticks();
      return true;
    case SDL_CONTROLLERDEVICEREMAPPED:
      return true;
    default:
      return false;
  }
}

void Controllers::readSticks() {
  for (const Pad& pad : pads_) {
    input_.stick(pad.id,
                 SDL_GameControllerGetAxis(pad.controller, SDL_CONTROLLER_AXIS_LEFTX) / 32767.0,
                 SDL_GameControllerGetAxis(pad.controller, SDL_CONTROLLER_AXIS_LEFTY) / 32767.0);
  }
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
  readSticks();
  input_.tick(wall, still);
}

}  // namespace host::sdl
