#pragma once

namespace app {

// Makes the locale's character type UTF-8 for Qt and every library under it,
// whatever the environment says, keeping the other categories as chosen. Works
// through the environment, so it must run before Qt reads it.
void ensureUtf8CharacterType();

} // namespace app
