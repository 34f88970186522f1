// The one thing web/feu_web.cpp takes from emscripten, for its native
// build in the page's fuzz target: nothing to keep, natively.
#pragma once
#define EMSCRIPTEN_KEEPALIVE
