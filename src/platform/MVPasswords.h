#pragma once

// Password generation: random characters and word-list passwords.
#include "platform/passwords/MVPasswordGenerator.h"
