#pragma once
// The operator logged in at this program for the whole run. Only the screens know it; they
// hand it to the core operations that stamp or check a maker.

#include "Session.h"

const Session &CurrentSession();
// Set by a successful log-in (and by screen tests).
void SetCurrentSession(const Session &who);
