// Builds without Wayland's client library: no Wayland presenter.
#include "presenter.h"

namespace presenter {

Presenter* NewWaylandPresenter(SDL_Window*) { return nullptr; }
bool WaylandPresenterBuilt() { return false; }
bool PaintBlack(SDL_Window*) { return false; }
void ForgetBlack(SDL_Window*) {}

}  // namespace presenter
