#pragma once
// The look every window shares: a SimSun-like Chinese face at 14 pixels.

#include <QFont>

QFont ScreenFont();
