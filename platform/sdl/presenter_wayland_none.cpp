// Builds without Wayland's client library: no Wayland presenter.
#include "presenter.h"

namespace sdlpresent {

Presenter* NewWaylandPresenter(SDL_Window*) { return nullptr; }

}  // namespace sdlpresent
