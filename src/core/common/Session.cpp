/*
 * Global current-operator number and name, separate from Session.
 */
#include "Session.h"

QString CurOperNo;
QString CurOperName;
