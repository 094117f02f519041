// The page's unseeded source on its own, for the tests: the rolls clamp what
// they get, so only the raw draws show a source that returns 0, or 1 and more.
// Never shipped.
#include "web/crypto_source.h"

#include <emscripten/bind.h>
#include <emscripten/val.h>

namespace {

emscripten::val draws(int count)
{
    web::CryptoSource source;
    emscripten::val values = emscripten::val::array();
    for (int i = 0; i < count; ++i)
        values.call<void>("push", source.draw());
    return values;
}

} // namespace

EMSCRIPTEN_BINDINGS(tolem_crypto_draws)
{
    emscripten::function("draws", &draws);
}
