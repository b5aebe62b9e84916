#pragma once

#include <cstdint>
#include <cstring>

/** A float's bit pattern, so that comparisons tell -0 from 0 and one NaN from another. */
inline std::uint32_t bitsOf (float value)
{
    std::uint32_t bits;
    std::memcpy (&bits, &value, sizeof (bits));
    return bits;
}
