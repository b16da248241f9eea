#pragma once
// The command parameter packet lives in the UI library, which carries it to the main frame.

#include "ui/frame/cmd_pack.h"
