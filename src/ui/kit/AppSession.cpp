/*
 * Keeps one file-local Session; the setter overwrites it and the getter returns a reference to it.
 */
#include "AppSession.h"

namespace {
Session g_session;
}

const Session &CurrentSession()
{
    return g_session;
}

void SetCurrentSession(const Session &who)
{
    g_session = who;
}
