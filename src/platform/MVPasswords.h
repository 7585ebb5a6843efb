#pragma once

// Password generation: random characters and word-list passwords.
#include "passwords/MVPasswordGenerator.h"
