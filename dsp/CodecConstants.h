// The constants of the AM-stereo encoder, shared by the engine and the builds of its kernels.
#pragma once

namespace j294::core::codec
{
constexpr double pilotLevel = 0.05;
constexpr double stereoSpan = 5.7;
constexpr double inverseStereoSpan = 1.0 / stereoSpan;
constexpr double differenceShare = 0.955;
constexpr double turnCos = 0.99966; // the difference vector turned by 1.5 degrees
constexpr double turnSin = 0.02617;
constexpr double carrierFloor = 1e-6;
constexpr double kneeHalfWidth = 0.02;
} // namespace j294::core::codec
