/*
 * Declares the commands' entry points. Each takes its Arguments by value, so taking options out
 * changes only its own copy, and returns the exit status; failures leave as the exceptions of
 * Cli.h.
 */
#pragma once

// The commands of verlindo-cli, one file each; verlindo-cli.cpp lists them.

#include "tools/cli/Cli.h"

namespace cli {

int searchCommand(Arguments args);
int importCommand(Arguments args);
int checkUpdateCommand(Arguments args);
int addCommand(Arguments args);
int statsCommand(Arguments args);
int listCommand(Arguments args);
int deleteCommand(Arguments args);
int retitleCommand(Arguments args);
int exportCommand(Arguments args);
int duplicatesCommand(Arguments args);
int whichDiscCommand(Arguments args);
int drivesCommand(Arguments args);
int tagsCommand(Arguments args);
int readTagsCommand(Arguments args);
int forgetUnreadableCommand(Arguments args);

} // namespace cli
