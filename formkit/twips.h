#pragma once

namespace formkit {

// 1440 twips to the inch, 15 to a pixel at 96 dpi.
constexpr int twipsPerPixel = 15;
constexpr int px(int twips)
{
    return twips / twipsPerPixel;
}

} // namespace formkit
