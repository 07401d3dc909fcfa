/*
 * Defines the two globals declared in ccTypes.h with their starting values.
 */
#include "ccTypes.h"

float ccSharedScaleFactor = 1.0f;
unsigned int ccDrawCallCount = 0;
